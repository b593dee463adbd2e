// Side files of the Liberty build: check waivers, observable ports, logical
// ports and the timing-derate report. Each is read line by line; the readers
// of waivers, logical ports and derates skip empty lines and every line
// holding a "#". A malformed line posts READ_FAILED with its file and line,
// then stops with the internal error of the failed condition.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_bcm_timing_builder.h"
#include "ddb/dcalc/dcalc_bcm_timing_common.h"
#include "ddb/dcalc/dcalc_msgs.h"
#include "ddb/dcalc/dcalc_timing_modules.h"
#include "ktl/ktl_regexp.h"
#include "platform/msg/msg.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/msg/msg_vdebug_impl.h"

namespace {

constexpr const char* UNIT = "ddb/dcalc/dcalc_bcm_timing_builder";

// Posts the read error of one line, then the internal error of `condition`.
[[noreturn]] void line_error(const char* file_name, int line, const char* condition, int source_line) {
    msg_post(MSG_DCALC::E::READ_FAILED(file_name, line, condition), nullptr);
    MSG_INTERNAL_ERROR::report(condition, "DCALC", UNIT, source_line);
}

bool is_comment_or_empty(const std::string& line) { return line.empty() || line.find('#') != std::string::npos; }

// Calls `body(line, number)` for every line of the file, numbered from 1;
// false when the file cannot be opened (callers that read such a file as
// empty ignore it).
template <class BODY>
bool for_each_line(const char* file_name, BODY&& body) {
    std::ifstream in(file_name);
    if (!in) return false;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) body(line, number);
    return true;
}

}  // namespace

void DCALC_TIMING_NETLIST_LIB_DB::split(const std::string& text, char delimiter, std::vector<std::string>& fields) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        const std::size_t end = text.find(delimiter, begin);
        if (end == std::string::npos) {
            fields.push_back(text.substr(begin));
            return;
        }
        fields.push_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
}

// ---------------------------------------------------------------- waivers

bool DCALC_TIMING_NETLIST_LIB_DB::create_check_waiver(const char* file_name) {
    std::printf("Reading error checks to be waived from: %s\n", file_name);
    std::printf("--- Following error checks will be waived ---\n");
    bool clean = true;
    for_each_line(file_name, [&](const std::string& line, int number) {
        if (is_comment_or_empty(line)) return;
        std::printf("%s\n", line.c_str());
        // A repeated line is read once; the lines after it still count, and
        // the false result tells the caller that the file was not clean.
        if (m_timing_modules->get_check_waivers().contains(line)) {
            std::printf("%s:%d: waiver repeated, read once: %s\n", file_name, number, line.c_str());
            clean = false;
            return;
        }
        // waive_check takes every waiver as a regular expression; one that
        // does not compile never matches, so say so now. It stays as text
        // for get_waiver_args.
        if (!KTL_REGEXP(line, true).is_valid()) {
            std::printf("%s:%d: waiver is no valid regular expression and matches no check, kept as text: %s\n",
                        file_name, number, line.c_str());
        }
        m_timing_modules->add_check_waiver(line);
    });
    std::printf("--- End of waive list ---\n");
    return clean;
}

void DCALC_TIMING_NETLIST_LIB_DB::get_waiver_args(const char* check_name, std::vector<std::string>& args) const {
    m_timing_modules->get_waiver_args(check_name, args);
}

// ---------------------------------------------------------------- observable ports

void DCALC_TIMING_NETLIST_LIB_DB::add_observable_ports(const char* file_name) {
    for_each_line(file_name, [&](const std::string& line, int number) {
        m_observable_port_lines.push_back(line);
        m_observable_port_sources.emplace_back(file_name, number);
    });
}

bool DCALC_TIMING_NETLIST_LIB_DB::parse_observable_ports() {
    std::vector<std::string> fields;
    for (std::size_t i = 0; i < m_observable_port_lines.size(); ++i) {
        const std::string& line = m_observable_port_lines[i];
        if (line.find('#') != std::string::npos) continue;
        fields.clear();
        split(line, ',', fields);
        if (fields.size() != 3) {
            if (i < m_observable_port_sources.size()) {
                const auto& [file, number] = m_observable_port_sources[i];
                line_error(file.c_str(), number, "s.size() == 3", __LINE__);
            }
            MSG_INTERNAL_ERROR::report("s.size() == 3", "DCALC", UNIT, __LINE__);
        }
        const DCALC_PORT_ID port = m_timing_modules->get_pin_inst_id_if_exists(fields[0]);
        if (!port.is_valid()) continue;
        const DCALC_SPECIAL_PORT_TYPE_ENUM type = get_special_port_type_from_string(fields[2].c_str());
        const auto& ports = m_timing_modules->get_observable_ports();
        if (ports.find(port.get_int_data()) != ports.end()) return false;
        m_timing_modules->add_observable_port(port, fields[1], type);
    }
    return true;
}

bool DCALC_TIMING_NETLIST_LIB_DB::dump_observable_ports(const char* file_name) const {
    return m_timing_modules->dump_observable_ports(file_name);
}

// ---------------------------------------------------------------- logical ports

bool DCALC_TIMING_NETLIST_LIB_DB::load_logical_ports_string(const char* file_name) {
    // A loaded common model has its logical ports already.
    if (m_common_model_loaded) return true;
    std::vector<std::string> fields;
    for_each_line(file_name, [&](const std::string& line, int number) {
        if (is_comment_or_empty(line)) return;
        fields.clear();
        split(line, ',', fields);
        if (fields.size() != 1) line_error(file_name, number, "s.size() == 1", __LINE__);
        m_timing_modules->load_logical_ports_string(fields[0]);
    });
    return true;
}

// ---------------------------------------------------------------- derates

bool DCALC_TIMING_NETLIST_LIB_DB::load_derate_report(const char* file_name) {
    if (m_common_model_loaded) return true;
    return for_each_line(file_name, [&](const std::string& line, int number) {
        if (is_comment_or_empty(line)) return;
        // set_timing_derate -aocvm_guardband -data|-clock <derate> -cell_delay [ get_cells <cell> ] -late
        std::istringstream words(line);
        std::string tmp;
        char c = 0;
        const auto next_word = [&] {
            tmp.clear();
            words >> tmp;
        };
        const auto expect = [&](bool holds, const char* condition, int source_line) {
            if (!holds) line_error(file_name, number, condition, source_line);
        };
        next_word();
        expect(tmp == "set_timing_derate", "tmp == \"set_timing_derate\"", __LINE__);
        next_word();
        expect(tmp == "-aocvm_guardband", "tmp == \"-aocvm_guardband\"", __LINE__);
        next_word();
        expect(tmp == "-data" || tmp == "-clock", "tmp == \"-data\" || tmp == \"-clock\"", __LINE__);
        DCALC_TIMING_MODULES::DIR_DERATE derate;
        // The clock flag rides in the record's marker: 1 for a clock derate.
        derate.m_marker = tmp == "-clock" ? 1 : 0;
        // A word that is no number fails the stream, so the next check fails.
        words >> derate.m_derate;
        next_word();
        expect(tmp == "-cell_delay", "tmp == \"-cell_delay\"", __LINE__);
        c = 0;
        words >> c;
        expect(c == '[', "c == '['", __LINE__);
        next_word();
        expect(tmp == "get_cells", "tmp == \"get_cells\"", __LINE__);
        next_word();
        std::string cell = tmp;
        if (!cell.empty() && cell.back() == ']') {
            cell.pop_back();
        } else {
            c = 0;
            words >> c;
            expect(c == ']', "c == ']'", __LINE__);
        }
        next_word();
        expect(tmp == "-late", "tmp == \"-late\"", __LINE__);
        derate.m_instance_path = cell;
        if (are_debug_functions_enabled()) {
            msg_vdebug_impl(MSG_D_LEVEL_2, "Got derate: %s (%g %d)\n", cell.c_str(),
                            static_cast<double>(derate.m_derate), derate.m_marker != 0 ? 1 : 0);
        }
        m_timing_modules->get_dir_derates().push_back(derate);
    });
}

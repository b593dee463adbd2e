// Side files of the Liberty build: check waivers, observable ports, logical
// ports and the timing-derate report. Each is read line by line (through
// FIO_TEXT_FILE: a regular file, lines of at most 1 MiB); the readers of
// waivers, logical ports and derates skip empty lines and every line holding
// a "#". A file that is missing or cannot be read to its end, and a
// malformed line, are the read failure of the file naming the line and the
// failed condition or the system's reason
// (dcalc_read_failed); every line is checked before the model takes any, so a
// refused file leaves nothing in it.
#include <cstdio>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ddb/dcalc/dcalc_bcm_timing_builder.h"
#include "ddb/dcalc/dcalc_bcm_timing_common.h"
#include "ddb/dcalc/dcalc_msgs.h"
#include "ddb/dcalc/dcalc_timing_modules.h"
#include "ktl/ktl_regexp.h"
#include "platform/fio/fio_text_file.h"
#include "platform/msg/msg.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/msg/msg_read_error.h"
#include "platform/msg/msg_vdebug_impl.h"

namespace {

constexpr const char* UNIT = "ddb/dcalc/dcalc_bcm_timing_builder";

// The read failure of one line: the file, the line and the failed condition.
[[noreturn]] void line_error(const char* file_name, int line, const char* condition) {
    dcalc_read_failed(file_name == nullptr ? "" : file_name, line, condition);
}

bool is_comment_or_empty(const std::string& line) { return line.empty() || line.find('#') != std::string::npos; }

// Calls `body(line, number)` for every line of the file once the whole file
// is read (read_side_file).
template <class BODY>
void for_each_line(const char* file_name, BODY&& body, const std::string& missing = {}) {
    std::vector<std::pair<std::string, int>> lines;
    DCALC_TIMING_NETLIST_LIB_DB::read_side_file(file_name, lines, missing);
    for (const auto& [line, number] : lines) body(line, number);
}

// The special-port type named exactly by `text`, or false.
bool special_port_type(const std::string& text, DCALC_SPECIAL_PORT_TYPE_ENUM& type) {
    for (const DCALC_SPECIAL_PORT_TYPE_ENUM t :
         {DCALC_SPECIAL_PORT_PRESERVE, DCALC_SPECIAL_PORT_DONT_TOUCH, DCALC_SPECIAL_PORT_RETIMER,
          DCALC_SPECIAL_PORT_PULSE_PORT, DCALC_SPECIAL_PORT_CARRY_SKIP}) {
        if (text == get_special_port_type_string(t)) {
            type = t;
            return true;
        }
    }
    return false;
}

}  // namespace

void DCALC_TIMING_NETLIST_LIB_DB::read_side_file(const char* file_name, std::vector<std::pair<std::string, int>>& lines,
                                                 const std::string& missing) {
    // Lines as read (a CR of a CRLF line end stays, as a line read as text
    // keeps it).
    FIO_TEXT_FILE in{FIO_PATH(file_name == nullptr ? "" : file_name)};
    if (!in.is_open()) {
        if (in.state() == FIO_TEXT_FILE::STATE::MISSING && !missing.empty())
            msg_read_failed(missing + ": " + in.reason());
        dcalc_read_failed(in.path(), 0, in.reason());
    }
    std::string_view line;
    while (in.read_line(line)) lines.emplace_back(std::string(line), static_cast<int>(in.line_number()));
    if (!in.ok()) dcalc_read_failed(in.path(), static_cast<int>(in.line_number()), in.reason());
}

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
    // The file is read whole before a line is printed: a file that cannot be
    // read fails with its reason and no waiver list.
    std::vector<std::pair<std::string, int>> lines;
    read_side_file(file_name, lines, {});
    std::printf("Reading error checks to be waived from: %s\n", file_name);
    std::printf("--- Following error checks will be waived ---\n");
    bool clean = true;
    for (const auto& [line, number] : lines) {
        if (is_comment_or_empty(line)) continue;
        std::printf("%s\n", line.c_str());
        // A repeated line is read once; the lines after it still count, and
        // the false result tells the caller that the file was not clean.
        if (m_timing_modules->get_check_waivers().contains(line)) {
            std::printf("%s:%d: waiver repeated, read once: %s\n", file_name, number, line.c_str());
            clean = false;
            continue;
        }
        // waive_check takes every waiver as a regular expression; one that
        // does not compile never matches, so say so now. It stays as text
        // for get_waiver_args.
        if (!KTL_REGEXP(line, true).is_valid()) {
            std::printf("%s:%d: waiver is no valid regular expression and matches no check, kept as text: %s\n",
                        file_name, number, line.c_str());
        }
        m_timing_modules->add_check_waiver(line);
    }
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
    // Every line is checked before the first port is entered.
    struct PORT {
        DCALC_PORT_ID m_port;
        std::string m_name;
        DCALC_SPECIAL_PORT_TYPE_ENUM m_type;
    };
    std::vector<PORT> ports;
    std::vector<std::string> fields;
    for (std::size_t i = 0; i < m_observable_port_lines.size(); ++i) {
        const std::string& line = m_observable_port_lines[i];
        if (line.find('#') != std::string::npos) continue;
        const auto fail = [&](const char* condition) {
            if (i < m_observable_port_sources.size()) {
                const auto& [file, number] = m_observable_port_sources[i];
                line_error(file.c_str(), number, condition);
            }
            MSG_INTERNAL_ERROR::report(condition, "DCALC", UNIT, __LINE__);
        };
        fields.clear();
        split(line, ',', fields);
        if (fields.size() != 3) fail("s.size() == 3");
        DCALC_SPECIAL_PORT_TYPE_ENUM type = DCALC_SPECIAL_PORT_PRESERVE;
        if (!special_port_type(fields[2], type)) fail("INVALID SPECIAL PORT TYPE");
        const DCALC_PORT_ID port = m_timing_modules->get_pin_inst_id_if_exists(fields[0]);
        if (port.is_valid()) ports.push_back({port, fields[1], type});
    }
    for (const PORT& port : ports) {
        const auto& known = m_timing_modules->get_observable_ports();
        if (known.find(port.m_port.get_int_data()) != known.end()) return false;
        m_timing_modules->add_observable_port(port.m_port, port.m_name, port.m_type);
    }
    return true;
}

bool DCALC_TIMING_NETLIST_LIB_DB::dump_observable_ports(const char* file_name, std::string* failure) const {
    return m_timing_modules->dump_observable_ports(file_name == nullptr ? "" : file_name, failure);
}

// ---------------------------------------------------------------- logical ports

bool DCALC_TIMING_NETLIST_LIB_DB::load_logical_ports_string(const char* file_name) {
    // A loaded common model has its logical ports already.
    if (m_common_model_loaded) return true;
    std::vector<std::string> fields;
    std::vector<std::string> names;
    for_each_line(file_name, [&](const std::string& line, int number) {
        if (is_comment_or_empty(line)) return;
        fields.clear();
        split(line, ',', fields);
        if (fields.size() != 1) line_error(file_name, number, "s.size() == 1");
        names.push_back(fields[0]);
    });
    for (const std::string& name : names) m_timing_modules->load_logical_ports_string(name);
    return true;
}

// ---------------------------------------------------------------- derates

bool DCALC_TIMING_NETLIST_LIB_DB::load_derate_report(const char* file_name) {
    if (m_common_model_loaded) return true;
    std::vector<DCALC_TIMING_MODULES::DIR_DERATE> derates;
    for_each_line(
        file_name,
        [&](const std::string& line, int number) {
            if (is_comment_or_empty(line)) return;
            // set_timing_derate -aocvm_guardband -data|-clock <derate> -cell_delay [ get_cells <cell> ] -late
            std::istringstream words(line);
            std::string tmp;
            char c = 0;
            const auto next_word = [&] {
                tmp.clear();
                words >> tmp;
            };
            const auto expect = [&](bool holds, const char* condition) {
                if (!holds) line_error(file_name, number, condition);
            };
            next_word();
            expect(tmp == "set_timing_derate", "tmp == \"set_timing_derate\"");
            next_word();
            expect(tmp == "-aocvm_guardband", "tmp == \"-aocvm_guardband\"");
            next_word();
            expect(tmp == "-data" || tmp == "-clock", "tmp == \"-data\" || tmp == \"-clock\"");
            DCALC_TIMING_MODULES::DIR_DERATE derate;
            // The clock flag rides in the record's marker: 1 for a clock derate.
            derate.m_marker = tmp == "-clock" ? 1 : 0;
            // A word that is no number fails the stream, so the next check fails.
            words >> derate.m_derate;
            next_word();
            expect(tmp == "-cell_delay", "tmp == \"-cell_delay\"");
            c = 0;
            words >> c;
            expect(c == '[', "c == '['");
            next_word();
            expect(tmp == "get_cells", "tmp == \"get_cells\"");
            next_word();
            std::string cell = tmp;
            if (!cell.empty() && cell.back() == ']') {
                cell.pop_back();
            } else {
                c = 0;
                words >> c;
                expect(c == ']', "c == ']'");
            }
            next_word();
            expect(tmp == "-late", "tmp == \"-late\"");
            derate.m_instance_path = cell;
            if (are_debug_functions_enabled()) {
                msg_vdebug_impl(MSG_D_LEVEL_2, "Got derate: %s (%g %d)\n", cell.c_str(),
                                static_cast<double>(derate.m_derate), derate.m_marker != 0 ? 1 : 0);
            }
            derates.push_back(derate);
        },
        std::string("Derate report file ") + (file_name == nullptr ? "" : file_name) +
            " cannot be found or read properly");
    std::vector<DCALC_TIMING_MODULES::DIR_DERATE>& list = m_timing_modules->get_dir_derates();
    list.insert(list.end(), derates.begin(), derates.end());
    return true;
}

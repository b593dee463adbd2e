// The record text store (see dcalc_netlist_parser.h).
#include "ddb/dcalc/dcalc_netlist_parser.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <istream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <utility>

#include "ddb/dcalc/dcalc_msgs.h"
#include "ddb/dcalc/dcalc_output_file.h"
#include "platform/fio/fio_text_file.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg_vdebug_impl.h"

namespace {

// Splits comma-separated lines into a keyword and its fields and files them by keyword. Text lines
// lose their comment and outer spaces in add_text_line, then go through split_line to file_record,
// where records pushed directly also arrive. Each keyword keeps its records in arrival order with
// a parallel list of line numbers, 0 standing for a record that came from no numbered line. The
// dumps write the records back grouped by keyword.
MEM_INITIALIZER s_mem_initializer("DCALC");

// The line of one record: the keyword, then a comma and each field.
std::string record_line(const std::string& keyword, const DCALC_NETLIST_PARSER::RECORD& fields) {
    std::string line = keyword;
    for (const std::string& field : fields) {
        line += ',';
        line += field;
    }
    return line;
}

// Line numbers as records keep them (a file of more lines than that names
// its last lines as the largest number).
int line_number_of(std::size_t number) { return static_cast<int>(std::min<std::size_t>(number, INT_MAX)); }

}  // namespace

bool DCALC_NETLIST_PARSER::parse_file(const std::string& path) {
    // Read into a store of its own: a file refused half-way adds nothing.
    DCALC_NETLIST_PARSER read;
    FIO_TEXT_FILE file(path);
    std::string_view line;
    while (file.read_line(line)) read.add_text_line(line, line_number_of(file.line_number()));
    // The loop also ends when reading fails, so the state is checked before the records are handed
    // over.
    if (!file.ok()) dcalc_text_file_failed(file);
    append(std::move(read));
    return true;
}

bool DCALC_NETLIST_PARSER::parse_stream(std::istream& in) {
    std::size_t number = 0;
    // Lines go straight into this store and count from 1; blank and comment lines advance the
    // number too.
    for (std::string line; std::getline(in, line);) add_text_line(line, line_number_of(++number));
    return true;
}

void DCALC_NETLIST_PARSER::add_text_line(std::string_view line, int line_number) {
    // Without a '#', find gives npos and the whole line is kept. "  PIN,a b  # note" becomes
    // "PIN,a b": only spaces at the ends go, inner ones are data.
    line = line.substr(0, line.find('#'));
    const std::string_view::size_type last = line.find_last_not_of(' ');
    if (last == std::string_view::npos) return;
    line = line.substr(0, last + 1);
    // The line goes on with its length: a NUL byte in it is data, not its end.
    split_line(line.substr(line.find_first_not_of(' ')), line_number);
}

void DCALC_NETLIST_PARSER::push_unparsed_line(const char* line) {
    // No trimming or comment removal happens on this path, so a '#' stays part of the field.
    if (line != nullptr) split_line(line, 0);
}

void DCALC_NETLIST_PARSER::split_line(std::string_view text, int line_number) {
    std::vector<std::string_view> pieces;
    // Runs of commas act as one separator, so empty fields do not exist: ",,PIN,,a,b," gives
    // keyword PIN with fields a and b. The pieces are views into `text` and are copied before it
    // goes away.
    std::string_view::size_type begin = text.find_first_not_of(',');
    while (begin != std::string_view::npos) {
        const std::string_view::size_type comma = text.find(',', begin);
        if (comma == std::string_view::npos) {
            pieces.push_back(text.substr(begin));
            break;
        }
        pieces.push_back(text.substr(begin, comma - begin));
        begin = text.find_first_not_of(',', comma);
    }
    // A line of commas alone files nothing; this test also keeps size() - 1 below from wrapping.
    if (pieces.empty()) return;
    RECORD fields;
    fields.reserve(pieces.size() - 1);
    for (std::size_t i = 1; i < pieces.size(); ++i) fields.emplace_back(pieces[i]);
    file_record(std::string(pieces[0]), std::move(fields), line_number);
}

void DCALC_NETLIST_PARSER::push_line(const std::string& keyword, const RECORD& fields) {
    // The explicit copy is a temporary, which selects the moving overload instead of calling this
    // one again.
    push_line(keyword, RECORD(fields));
}

void DCALC_NETLIST_PARSER::push_line(const std::string& keyword, RECORD&& fields) {
    file_record(keyword, std::move(fields), 0);
}

void DCALC_NETLIST_PARSER::file_record(const std::string& keyword, RECORD&& fields, int line_number) {
    auto it = m_records.find(keyword);
    if (it == m_records.end()) it = m_records.emplace(keyword, FILED()).first;
    // Both lists grow together, so entry i of m_lines belongs to entry i of m_records.
    it->second.m_records.push_back(std::move(fields));
    it->second.m_lines.push_back(line_number);
}

void DCALC_NETLIST_PARSER::append(DCALC_NETLIST_PARSER&& other) {
    // An empty store takes over the whole map, leaving `other` empty as the longer path does.
    if (m_records.empty()) {
        m_records.swap(other.m_records);
        return;
    }
    for (auto& [keyword, filed] : other.m_records) {
        FILED& into = m_records[keyword];
        // Existing records stay ahead of the appended ones, and the line numbers follow in the
        // same order.
        into.m_records.insert(into.m_records.end(), std::make_move_iterator(filed.m_records.begin()),
                              std::make_move_iterator(filed.m_records.end()));
        into.m_lines.insert(into.m_lines.end(), filed.m_lines.begin(), filed.m_lines.end());
    }
    other.m_records.clear();
}

// The span views the stored vector, so filing more records under the keyword may invalidate it. An
// unknown keyword gives an empty span.
std::span<const DCALC_NETLIST_PARSER::RECORD> DCALC_NETLIST_PARSER::get_data(std::string_view keyword) const {
    const auto it = m_records.find(keyword);
    if (it == m_records.end()) return {};
    return it->second.m_records;
}

std::span<const int> DCALC_NETLIST_PARSER::get_lines(std::string_view keyword) const {
    const auto it = m_records.find(keyword);
    if (it == m_records.end()) return {};
    return it->second.m_lines;
}

bool DCALC_NETLIST_PARSER::dump_to_stream(std::ostream& out) const {
    for (const auto& [keyword, filed] : m_records) {
        for (const RECORD& fields : filed.m_records) out << record_line(keyword, fields) << '\n';
    }
    return true;
}

bool DCALC_NETLIST_PARSER::dump_to_file(const std::string& path, std::string* failure) const {
    // A write that fails on the way (a full disk) is no success either.
    return dcalc_write_output_file(path, failure, [this](std::FILE* out) {
        std::ostringstream text;
        dump_to_stream(text);
        const std::string bytes = text.str();
        // Written by length, so NUL bytes inside fields reach the file.
        std::fwrite(bytes.data(), 1, bytes.size(), out);
    });
}

bool DCALC_NETLIST_PARSER::dump_to_debug() const {
    msg_vdebug_impl(MSG_D_LEVEL_2, "DCALC Netlist info:");
    for (const auto& [keyword, filed] : m_records) {
        for (const RECORD& fields : filed.m_records)
            msg_vdebug_impl(MSG_D_LEVEL_2, "\t%s", record_line(keyword, fields).c_str());
    }
    return true;
}

// The record text store (see dcalc_netlist_parser.h).
#include "ddb/dcalc/dcalc_netlist_parser.h"

#include <cstdio>
#include <fstream>
#include <istream>
#include <ostream>
#include <utility>

#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/msg/msg_vdebug_impl.h"

namespace {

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

}  // namespace

bool DCALC_NETLIST_PARSER::parse_file(const std::string& path) {
    std::ifstream in(path, std::ios::in | std::ios::binary);
    if (!in.is_open()) {
        MSG_INTERNAL_ERROR::report("can't open file: " + path, "DCALC", "ddb/dcalc/dcalc_netlist_parser", __LINE__);
    }
    return parse_stream(in);
}

bool DCALC_NETLIST_PARSER::parse_stream(std::istream& in) {
    std::string line;
    while (std::getline(in, line)) {
        const std::string::size_type comment = line.find('#');
        if (comment != std::string::npos) line.erase(comment);
        const std::string::size_type last = line.find_last_not_of(' ');
        if (last == std::string::npos) continue;
        line.erase(last + 1);
        push_unparsed_line(line.c_str() + line.find_first_not_of(' '));
    }
    return true;
}

void DCALC_NETLIST_PARSER::push_unparsed_line(const char* line) {
    if (line == nullptr) return;
    const std::string_view text(line);
    std::vector<std::string_view> pieces;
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
    if (pieces.empty()) return;
    RECORD fields;
    fields.reserve(pieces.size() - 1);
    for (std::size_t i = 1; i < pieces.size(); ++i) fields.emplace_back(pieces[i]);
    push_line(std::string(pieces[0]), std::move(fields));
}

void DCALC_NETLIST_PARSER::push_line(const std::string& keyword, const RECORD& fields) {
    push_line(keyword, RECORD(fields));
}

void DCALC_NETLIST_PARSER::push_line(const std::string& keyword, RECORD&& fields) {
    auto it = m_records.find(keyword);
    if (it == m_records.end()) it = m_records.emplace(keyword, RECORDS()).first;
    it->second.push_back(std::move(fields));
}

std::span<const DCALC_NETLIST_PARSER::RECORD> DCALC_NETLIST_PARSER::get_data(std::string_view keyword) const {
    const auto it = m_records.find(keyword);
    if (it == m_records.end()) return {};
    return it->second;
}

bool DCALC_NETLIST_PARSER::dump_to_stream(std::ostream& out) const {
    for (const auto& [keyword, records] : m_records) {
        for (const RECORD& fields : records) out << record_line(keyword, fields) << '\n';
    }
    return true;
}

bool DCALC_NETLIST_PARSER::dump_to_file(const std::string& path) const {
    std::ofstream out(path, std::ios::out | std::ios::binary | std::ios::trunc);
    if (!out.is_open()) {
        std::printf(" could not open file %s\n", path.c_str());
        return false;
    }
    dump_to_stream(out);
    // A write that fails on the way (a full disk) is no success either.
    out.close();
    return !out.fail();
}

bool DCALC_NETLIST_PARSER::dump_to_debug() const {
    msg_vdebug_impl(MSG_D_LEVEL_2, "DCALC Netlist info:");
    for (const auto& [keyword, records] : m_records) {
        for (const RECORD& fields : records)
            msg_vdebug_impl(MSG_D_LEVEL_2, "\t%s", record_line(keyword, fields).c_str());
    }
    return true;
}

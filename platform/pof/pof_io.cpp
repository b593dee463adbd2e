// The programming-file layer stand-in: the SOF description from JSON text.
#include "platform/pof/pof_io.h"

#include <algorithm>
#include <climits>
#include <initializer_list>
#include <nlohmann/json.hpp>

namespace {

using JSON = nlohmann::json;

[[noreturn]] void refuse(const std::string& reason, std::size_t line = 0) {
    throw POF_DECODE_ERROR("Unable to decode the SOF description: " + reason, line);
}

// The 1-based line of the parser's position `byte` (the characters it read,
// as its own message counts them).
std::size_t line_at(const std::string& text, std::size_t byte) {
    const std::size_t end = std::min(byte, text.size());
    return std::size_t(std::count(text.begin(), text.begin() + std::ptrdiff_t(end), '\n')) + 1;
}

// The object at `where`, holding exactly the keys `keys`.
const JSON& object(const JSON& value, const char* where, std::initializer_list<const char*> keys) {
    if (!value.is_object()) refuse(std::string(where) + " is not an object");
    for (const char* key : keys)
        if (!value.contains(key)) refuse(std::string(where) + " has no \"" + key + "\"");
    for (auto it = value.begin(); it != value.end(); ++it) {
        bool known = false;
        for (const char* key : keys) known = known || it.key() == key;
        if (!known) refuse(std::string(where) + " has the unknown key \"" + it.key() + "\"");
    }
    return value;
}

int integer(const JSON& value, const std::string& where) {
    if (!value.is_number_integer()) refuse(where + " is not an integer");
    if (value.is_number_unsigned()) {
        const unsigned long long number = value.get<unsigned long long>();
        if (number > static_cast<unsigned long long>(INT_MAX)) refuse(where + " is out of range");
        return int(number);
    }
    const long long number = value.get<long long>();
    if (number < INT_MIN || number > INT_MAX) refuse(where + " is out of range");
    return int(number);
}

std::string text(const JSON& value, const std::string& where) {
    if (!value.is_string()) refuse(where + " is not a string");
    return value.get<std::string>();
}

const JSON& array(const JSON& value, const std::string& where) {
    if (!value.is_array()) refuse(where + " is not an array");
    return value;
}

void decode(const std::string& input, POF_SOF_DESCRIPTION& sof) {
    JSON root;
    try {
        root = JSON::parse(input);
    } catch (const JSON::parse_error& e) {
        refuse(e.what(), line_at(input, e.byte));
    } catch (const JSON::exception& e) {
        refuse(e.what());
    }
    object(root, "the description", {"sectors", "counts", "sections"});
    for (const JSON& entry : array(root["sectors"], "\"sectors\"")) {
        object(entry, "a sector", {"type_name", "id"});
        const JSON& id = object(entry["id"], "a sector id", {"type", "x0", "x1", "name"});
        POF_SOF_SECTOR sector;
        sector.type_name = text(entry["type_name"], "\"type_name\"");
        sector.id.type = integer(id["type"], "\"type\"");
        sector.id.x0 = integer(id["x0"], "\"x0\"");
        sector.id.x1 = integer(id["x1"], "\"x1\"");
        sector.id.name = text(id["name"], "\"name\"");
        sof.m_sectors.push_back(std::move(sector));
    }
    for (const JSON& entry : array(root["counts"], "\"counts\"")) {
        object(entry, "a count", {"code", "x0", "x1"});
        sof.m_counts[integer(entry["code"], "\"code\"")] = {integer(entry["x0"], "\"x0\""),
                                                            integer(entry["x1"], "\"x1\"")};
    }
    for (const JSON& entry : array(root["sections"], "\"sections\"")) {
        object(entry, "a section", {"name", "codes", "layout"});
        const JSON& layout = object(entry["layout"], "a layout", {"first", "second", "subsections"});
        POF_SOF_SECTION section;
        section.name = text(entry["name"], "\"name\"");
        for (const JSON& code : array(entry["codes"], "\"codes\"")) section.codes.insert(integer(code, "a code"));
        section.layout.first = integer(layout["first"], "\"first\"");
        section.layout.second = integer(layout["second"], "\"second\"");
        for (const JSON& size : array(layout["subsections"], "\"subsections\""))
            section.layout.subsections.push_back(integer(size, "a subsection size"));
        sof.m_sections.push_back(std::move(section));
    }
}

}  // namespace

POF_DECODE_ERROR::~POF_DECODE_ERROR() = default;

int POF_SOF_DESCRIPTION::get_count_x0(int code) const {
    const auto found = m_counts.find(code);
    return found == m_counts.end() ? 0 : found->second.first;
}

int POF_SOF_DESCRIPTION::get_count_x1(int code) const {
    const auto found = m_counts.find(code);
    return found == m_counts.end() ? 0 : found->second.second;
}

POF_TEXT_INPUT* POF_IO_FACTORY::create_text_input(std::string text, bool flag) {
    m_input = std::make_unique<POF_TEXT_INPUT>(std::move(text), flag);
    return m_input.get();
}

POF_FILE* POF_IO_FACTORY::read(POF_TEXT_INPUT* input) {
    auto file = std::make_unique<POF_FILE>();
    try {
        decode(input->get_text(), file->m_description);
    } catch (const POF_DECODE_ERROR&) {
        if (input == m_input.get()) m_input.reset();  // the refused text goes with it
        throw;
    }
    m_file = std::move(file);
    return m_file.get();
}

POF_IO_FACTORY* pof_get_io_factory() {
    static POF_IO_FACTORY s_factory;
    return &s_factory;
}

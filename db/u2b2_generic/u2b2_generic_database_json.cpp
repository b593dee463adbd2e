// DATABASE_IMPL_IOSS::read_from_json: a JSON atom-to-configuration map into
// the archive form of the mapping database.
//
// The document is parsed by the property tree's JSON reader, which recurses
// once per nesting level; a document nested deeper than the map format can
// use is refused before parsing with the reader's own parse error, naming
// the file and the line of the bracket that goes too deep.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include "db/u2b2_generic/u2b2_generic_check.h"
#include "db/u2b2_generic/u2b2_generic_convert.h"
#include "db/u2b2_generic/u2b2_generic_database_impl.h"
#include "db/u2b2_generic/u2b2_generic_utils.h"
#include "platform/msg/msg_vdebug_impl.h"

#define U2B2_GENERIC_SOURCE_UNIT "db/u2b2_generic/u2b2_generic_database_impl"

namespace U2B2_GENERIC {

namespace {

using PTREE = boost::property_tree::ptree;

// The deepest nesting of objects and lists a map may have (the format uses 5).
constexpr int MAX_JSON_DEPTH = 64;

// Refuses a document whose objects and lists nest deeper than MAX_JSON_DEPTH
// (brackets inside strings do not count).
void check_json_depth(const std::string& text, const std::string& path) {
    int depth = 0;
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        const char c = *p;
        if (c == '"') {
            // To the closing quote; an escaped character is skipped whole.
            for (++p; p < end && *p != '"'; ++p) {
                if (*p == '\\' && ++p == end) break;
            }
            if (p < end) ++p;
            continue;
        }
        if (c == '[' || c == '{') {
            if (++depth > MAX_JSON_DEPTH) {
                // The line of the bracket is counted only for the message.
                const std::size_t line = 1 + static_cast<std::size_t>(std::count(text.data(), p, '\n'));
                throw boost::property_tree::json_parser::json_parser_error(
                    "nesting deeper than " + std::to_string(MAX_JSON_DEPTH) + " levels", path, line);
            }
        } else if (c == ']' || c == '}') {
            --depth;
        }
        ++p;
    }
}

// All of `in`: a regular file in one read of its size, then (a file that
// grew, or a FIFO, which has no size to ask for) in blocks to its end.
std::string read_all(std::ifstream& in, const std::string& path) {
    std::string text;
    std::error_code error;
    if (std::filesystem::is_regular_file(path, error)) {
        const std::uintmax_t size = std::filesystem::file_size(path, error);
        if (!error && size < text.max_size()) {
            text.resize(static_cast<std::size_t>(size));
            in.read(text.data(), static_cast<std::streamsize>(text.size()));
            text.resize(static_cast<std::size_t>(in.gcount()));
        }
    }
    char block[1 << 14];
    while (in.read(block, sizeof block) || in.gcount() > 0) text.append(block, static_cast<std::size_t>(in.gcount()));
    return text;
}

// The text of the child `key` of `node`, as node.get<std::string>(key)
// answers it for a key of one step, found without making a path of it; a
// missing child is get_child's error, the one get throws.
const std::string& text_at(const PTREE& node, const std::string& key) {
    const auto found = node.find(key);
    return found != node.not_found() ? found->second.data() : node.get_child(key).data();
}

// The child `key` of `node`, as node.get_child(key) answers it for a key of
// one step.
const PTREE& child_at(const PTREE& node, const std::string& key) {
    const auto found = node.find(key);
    return found != node.not_found() ? found->second : node.get_child(key);
}

KSYM bcm_symbol(const std::string& text) { return KSYM::use(KSYM::from_id(KSYM_NAMESPACE_BCM), text); }

KSYM_PATH block_path(const std::string& text) { return UTILS::read_path(text, "/"); }

// The value of a setting of type `type` ("enum" or "bitvec").
FULL_BCM_SETTING::VALUE setting_value(const std::string& type, const std::string& value) {
    if (type == "enum") return FULL_BCM_SETTING::VALUE(BCM_SYMBOL(value));
    if (type == "bitvec") {
        KTL_BOOL_VECTOR bits;
        bits = value.c_str();
        return FULL_BCM_SETTING::VALUE(std::move(bits));
    }
    U2B2_GENERIC_FAIL("Invalid bcm attribute type '" + type + "'");
}

}  // namespace

void DATABASE_IMPL_IOSS::read_from_json(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in.good()) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "failed to read json file '%s'", path.c_str());
        return;
    }
    std::string text = read_all(in, path);
    check_json_depth(text, path);
    PTREE root;
    {
        std::istringstream stream(std::move(text));
        try {
            boost::property_tree::read_json(stream, root);
        } catch (const boost::property_tree::json_parser::json_parser_error& e) {
            // A stream has no name: the error names the file.
            throw boost::property_tree::json_parser::json_parser_error(e.message(), path, e.line());
        }
    }

    m_bcm_type = bcm_symbol(text_at(root, "bcm_name"));
    m_atom_type =
        KSYM::use(KSYM::from_id(KSYM_NAMESPACE_CDB_ATOM_TYPE), to_upper(std::string(text_at(root, "atom_type"))));
    const std::string basic_type = to_upper(std::string(text_at(root, "atom_basic_type")));
    m_atom_basic_type = KSYM::use(KSYM::from_id(KSYM_NAMESPACE_CDB_ATOM_BASIC_TYPE), basic_type);
    const bool short_names = basic_type == "IO_PAD" || basic_type == "VORNIM_IO_IBUF" || basic_type == "VORNIM_IO_OBUF";

    KSYM param_namespace;
    bool have_param_namespace = false;
    for (const auto& [unused_name, entry] : child_at(root, "parameters")) {
        // "atom.x" and "bcm.x" are read through their objects, found once.
        const KSYM top = bcm_symbol(text_at(entry, "top_level_bcm"));
        const PTREE& atom = child_at(entry, "atom");
        const std::string& location = text_at(atom, "location");
        const std::string name = to_upper(std::string(text_at(atom, "name")));
        const std::string type = to_upper(std::string(text_at(atom, "type")));
        const std::string param_text = short_names ? type + "_" + name : type + "_" + basic_type + "_" + name;
        // The parameter namespace is looked up by its name once, at the first entry.
        if (!have_param_namespace) {
            param_namespace = KSYM::use_namespace(ksym_get_debug_string(KSYM_NAMESPACE_CGA_PARAM));
            have_param_namespace = true;
        }
        const KSYM param = KSYM::use(param_namespace, param_text);
        const std::string& atom_value = text_at(atom, "value");
        const PTREE& bcm = child_at(entry, "bcm");
        PATH_AND_NAME attribute;
        attribute.sub_path = block_path(text_at(bcm, "block"));
        attribute.name = BCM_SYMBOL(text_at(bcm, "name"));
        const std::string& bcm_value = text_at(bcm, "value");
        const std::string& bcm_type = text_at(bcm, "type");
        ATTRIBUTE_VALUES& values = m_attributes[top][location][param];
        values[std::string()] = FULL_BCM_SETTING(attribute);
        values[atom_value] = FULL_BCM_SETTING(std::move(attribute), setting_value(bcm_type, bcm_value));
    }

    for (const auto& [unused_name, entry] : child_at(root, "ports")) {
        const KSYM top = bcm_symbol(text_at(entry, "top_level_bcm"));
        const PTREE& atom = child_at(entry, "atom");
        const std::string& location = text_at(atom, "location");
        const std::string& direction = text_at(atom, "direction");
        const std::string& name = text_at(atom, "name");
        KSYM port;
        if (direction == "in") {
            port = KSYM::use(KSYM::from_id(KSYM_NAMESPACE_DB_INPUT_PORT_TYPE), "DB_IPORT_" + name);
        } else if (direction == "out") {
            port = KSYM::use(KSYM::from_id(KSYM_NAMESPACE_DB_OUTPUT_PORT_TYPE), "DB_OPORT_" + name);
        } else {
            U2B2_GENERIC_FAIL("Invalid port direction '" + direction + "'");
        }
        const auto index = atom.get<std::uint16_t>("index");
        const PTREE& timing_map = child_at(entry, "timing");
        PATH_AND_NAME timing;
        timing.name = BCM_SYMBOL(text_at(timing_map, "name"));
        timing.sub_path = block_path(text_at(timing_map, "block"));
        PORT_KINDS& kinds = m_ports[top][location][port][index];
        kinds[U2B2_PORT_MAP_TYPE_TIMING] = timing;
        if (const auto top_level_map = entry.find("top_level"); top_level_map != entry.not_found()) {
            PATH_AND_NAME top_level;
            top_level.name = BCM_SYMBOL(text_at(top_level_map->second, "name"));
            top_level.sub_path = timing.sub_path;
            kinds[static_cast<U2B2_PORT_MAP_TYPE_ENUM>(1)] = top_level;
        }
    }

    for (const auto& [unused_name, group] : child_at(root, "unused")) {
        const KSYM top = bcm_symbol(text_at(group, "top_level_bcm"));
        const std::string& location = text_at(group, "atom_location");
        for (const auto& [unused_setting_name, setting] : child_at(group, "bcm")) {
            PATH_AND_NAME attribute;
            attribute.sub_path = block_path(text_at(setting, "block"));
            attribute.name = BCM_SYMBOL(text_at(setting, "name"));
            const std::string& type = text_at(setting, "type");
            const std::string& value = text_at(setting, "value");
            m_unused_attributes[top][location].emplace_back(attribute, setting_value(type, value));
        }
    }

    for (const auto& [unused_name, group] : child_at(root, "blocks_to_solve")) {
        const KSYM top = bcm_symbol(text_at(group, "top_level_bcm"));
        std::vector<KSYM_PATH> blocks;
        for (const auto& [unused_block_name, block] : child_at(group, "blocks")) {
            blocks.push_back(block_path(block.get_value<std::string>()));
        }
        m_blocks[top] = std::move(blocks);
    }
}

}  // namespace U2B2_GENERIC

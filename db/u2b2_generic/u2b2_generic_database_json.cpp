// DATABASE_IMPL_IOSS::read_from_json: a JSON atom-to-configuration map into
// the archive form of the mapping database.
//
// The document is parsed by the property tree's JSON reader, which recurses
// once per nesting level; a document nested deeper than the map format can
// use is refused before parsing with the reader's own parse error, naming
// the file and the line of the bracket that goes too deep.
#include <cstddef>
#include <cstdint>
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
    std::size_t line = 1;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n') ++line;
        if (in_string) {
            if (c == '\\') {
                ++i;  // an escaped character, never a newline in valid text
                if (i < text.size() && text[i] == '\n') ++line;
            } else if (c == '"') {
                in_string = false;
            }
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > MAX_JSON_DEPTH) {
                throw boost::property_tree::json_parser::json_parser_error(
                    "nesting deeper than " + std::to_string(MAX_JSON_DEPTH) + " levels", path, line);
            }
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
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
    std::ifstream in(path);
    if (!in.good()) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "failed to read json file '%s'", path.c_str());
        return;
    }
    // Read in blocks (a FIFO has no size to ask for).
    std::string text;
    std::vector<char> block(std::size_t(1) << 16);
    while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0) {
        text.append(block.data(), static_cast<std::size_t>(in.gcount()));
    }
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

    m_bcm_type = bcm_symbol(root.get<std::string>("bcm_name"));
    m_atom_type = KSYM::use(KSYM::from_id(KSYM_NAMESPACE_CDB_ATOM_TYPE), to_upper(root.get<std::string>("atom_type")));
    const std::string basic_type = to_upper(root.get<std::string>("atom_basic_type"));
    m_atom_basic_type = KSYM::use(KSYM::from_id(KSYM_NAMESPACE_CDB_ATOM_BASIC_TYPE), basic_type);
    const bool short_names = basic_type == "IO_PAD" || basic_type == "VORNIM_IO_IBUF" || basic_type == "VORNIM_IO_OBUF";

    for (const auto& [unused_name, entry] : root.get_child("parameters")) {
        // "atom.x" and "bcm.x" are read through their objects, found once.
        const KSYM top = bcm_symbol(entry.get<std::string>("top_level_bcm"));
        const PTREE& atom = entry.get_child("atom");
        const std::string location = atom.get<std::string>("location");
        const std::string name = to_upper(atom.get<std::string>("name"));
        const std::string type = to_upper(atom.get<std::string>("type"));
        const std::string param_text = short_names ? type + "_" + name : type + "_" + basic_type + "_" + name;
        const KSYM param = KSYM::use(KSYM::use_namespace(ksym_get_debug_string(KSYM_NAMESPACE_CGA_PARAM)), param_text);
        const std::string atom_value = atom.get<std::string>("value");
        const PTREE& bcm = entry.get_child("bcm");
        PATH_AND_NAME attribute;
        attribute.sub_path = block_path(bcm.get<std::string>("block"));
        attribute.name = BCM_SYMBOL(bcm.get<std::string>("name"));
        const std::string bcm_value = bcm.get<std::string>("value");
        const std::string bcm_type = bcm.get<std::string>("type");
        ATTRIBUTE_VALUES& values = m_attributes[top][location][param];
        values[std::string()] = FULL_BCM_SETTING(attribute);
        values[atom_value] = FULL_BCM_SETTING(std::move(attribute), setting_value(bcm_type, bcm_value));
    }

    for (const auto& [unused_name, entry] : root.get_child("ports")) {
        const KSYM top = bcm_symbol(entry.get<std::string>("top_level_bcm"));
        const PTREE& atom = entry.get_child("atom");
        const std::string location = atom.get<std::string>("location");
        const std::string direction = atom.get<std::string>("direction");
        const std::string name = atom.get<std::string>("name");
        KSYM port;
        if (direction == "in") {
            port = KSYM::use(KSYM::from_id(KSYM_NAMESPACE_DB_INPUT_PORT_TYPE), "DB_IPORT_" + name);
        } else if (direction == "out") {
            port = KSYM::use(KSYM::from_id(KSYM_NAMESPACE_DB_OUTPUT_PORT_TYPE), "DB_OPORT_" + name);
        } else {
            U2B2_GENERIC_FAIL("Invalid port direction '" + direction + "'");
        }
        const auto index = atom.get<std::uint16_t>("index");
        const PTREE& timing_map = entry.get_child("timing");
        PATH_AND_NAME timing;
        timing.name = BCM_SYMBOL(timing_map.get<std::string>("name"));
        timing.sub_path = block_path(timing_map.get<std::string>("block"));
        PORT_KINDS& kinds = m_ports[top][location][port][index];
        kinds[U2B2_PORT_MAP_TYPE_TIMING] = timing;
        if (const auto top_level_map = entry.find("top_level"); top_level_map != entry.not_found()) {
            PATH_AND_NAME top_level;
            top_level.name = BCM_SYMBOL(top_level_map->second.get<std::string>("name"));
            top_level.sub_path = timing.sub_path;
            kinds[static_cast<U2B2_PORT_MAP_TYPE_ENUM>(1)] = top_level;
        }
    }

    for (const auto& [unused_name, group] : root.get_child("unused")) {
        const KSYM top = bcm_symbol(group.get<std::string>("top_level_bcm"));
        const std::string location = group.get<std::string>("atom_location");
        for (const auto& [unused_setting_name, setting] : group.get_child("bcm")) {
            PATH_AND_NAME attribute;
            attribute.sub_path = block_path(setting.get<std::string>("block"));
            attribute.name = BCM_SYMBOL(setting.get<std::string>("name"));
            const std::string type = setting.get<std::string>("type");
            const std::string value = setting.get<std::string>("value");
            m_unused_attributes[top][location].emplace_back(attribute, setting_value(type, value));
        }
    }

    for (const auto& [unused_name, group] : root.get_child("blocks_to_solve")) {
        const KSYM top = bcm_symbol(group.get<std::string>("top_level_bcm"));
        std::vector<KSYM_PATH> blocks;
        for (const auto& [unused_block_name, block] : group.get_child("blocks")) {
            blocks.push_back(block_path(block.get_value<std::string>()));
        }
        m_blocks[top] = std::move(blocks);
    }
}

}  // namespace U2B2_GENERIC

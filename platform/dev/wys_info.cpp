// WYSIWYG type names, lowered once from the WYSIWYG table.
#include "platform/dev/wys_info.h"

#include <cctype>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/dev/cdb_atom_db_view.h"
#include "platform/dev/dbs_translator.h"
#include "platform/dev/dev_atom_tables.h"
#include "platform/dev/dev_name_rows.h"

namespace {

// Maps the number of a WYSIWYG type to its lower-case name. The static's initializer runs once
// even when threads arrive together, and the map does not change afterwards, so the c_str()
// pointers that get_string_name hands out stay valid.
const std::unordered_map<int, std::string>& names() {
    // Never destroyed: static destructors of other libraries may still ask.
    static const auto* s_names = [] {
        auto* map = new std::unordered_map<int, std::string>();
        for (const DEV_NAME_ROW& row : dev_wysiwyg_type_rows) {
            std::string name = row.text;
            // tolower needs a value in the range of unsigned char; a negative plain char would be
            // undefined behaviour.
            for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            // If two rows share a value, emplace keeps the name of the first.
            map->emplace(row.value, std::move(name));
        }
        return map;
    }();
    return *s_names;
}

// Names of primitives that stand for the atom itself, not for a terminal.
struct ATOM_PORT_NAME {
    CDB_WYSIWYG_TYPE type;
    CDB_PORT_TYPE direction;
    const char* name;
};
constexpr ATOM_PORT_NAME s_atom_port_names[] = {
    {CDB_WYSIWYG_WYVERNEL_IO_OBUF_ENUM, CDB_PORT_OUTPUT, "pad"},
};

// Compares without regard to case. The loop stops as soon as b runs out, and the final test
// rejects a longer b: "pad" matches "PAD", fails on "pa" at i = 2, and fails on "pads" because i
// ends at 3 while b.size() is 4.
bool same_name(const char* a, const std::string& b) {
    std::size_t i = 0;
    for (; a[i] != '\0'; ++i) {
        if (i == b.size() ||
            std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return i == b.size();
}

// The WYSIWYG name of a port of an atom type; "" when the type has none.
const char* port_name(CDB_ATOM_TYPE atom_type, bool input, std::int32_t port) {
    // The first row that matches atom type, direction and port number decides. The direction must
    // be part of the test because input and output port types are separate enumerations whose
    // numbers may coincide.
    for (const DEV_ATOM_PORT_ROW& row : dev_get_atom_port_rows()) {
        if (row.m_atom_type == atom_type && row.m_is_input == input && row.m_port_type == port)
            return row.m_wysiwyg_name != nullptr ? row.m_wysiwyg_name : "";
    }
    return "";
}

// The port maps, built once for all types: every physical implementation
// has the same ports.
const std::vector<WYS_PORT_MAP_ENTRY>& port_map_of(CDB_WYSIWYG_TYPE type) {
    // call_once makes concurrent first callers wait until the map is filled. After that it is only
    // read, so no lock is needed and references to its vectors stay valid.
    static std::once_flag s_once;
    static std::unordered_map<CDB_ATOM_TYPE, std::vector<WYS_PORT_MAP_ENTRY>> s_by_atom_type;
    std::call_once(s_once, [] {
        // Two passes put the inputs first and keep table order within each direction: rows out X,
        // in A, in B become A, B, X.
        for (const bool input : {true, false}) {
            for (const DEV_ATOM_PORT_ROW& row : dev_get_atom_port_rows()) {
                if (row.m_is_input != input) continue;
                s_by_atom_type[row.m_atom_type].push_back(
                    {row.m_port_type, input ? WYS_PORT_MAP_DIRECTION_INPUT : WYS_PORT_MAP_DIRECTION_OUTPUT,
                     row.m_ordered ? 1u : 32u});
            }
        }
    });
    static const std::vector<WYS_PORT_MAP_ENTRY> s_empty;
    // The lists are keyed by atom type, so WYSIWYG types that translate to the same atom type
    // share one list.
    const auto it = s_by_atom_type.find(DBS_TRANSLATOR().get_atom_type_by_wysiwyg_type(type));
    return it != s_by_atom_type.end() ? it->second : s_empty;
}

}  // namespace

// Points into the static vector that port_map_of returns. For a type without ports the pointer
// must not be dereferenced, so take the length from get_port_map_size.
const WYS_PORT_MAP_ENTRY* WYS_INFO::get_port_map(CDB_WYSIWYG_TYPE type, DEV_PHYS_IMPL_ENUM) {
    return port_map_of(type).data();
}

std::size_t WYS_INFO::get_port_map_size(CDB_WYSIWYG_TYPE type, DEV_PHYS_IMPL_ENUM) { return port_map_of(type).size(); }

// Searches the atom's own names before the port table, and the first match wins. "PAD" with
// CDB_PORT_OUTPUT on the type listed in s_atom_port_names gives WYS_PORT_MAP_ATOM with port type
// -1; with CDB_PORT_INPUT the same name goes on to the port table.
WYS_PORT_MAP_VALUE WYS_INFO::get_port_map_value(const std::string& port, CDB_WYSIWYG_TYPE type, CDB_PORT_TYPE direction,
                                                DEV_PHYS_IMPL_ENUM) {
    for (const ATOM_PORT_NAME& row : s_atom_port_names) {
        if (row.type == type && row.direction == direction && same_name(row.name, port)) {
            return WYS_PORT_MAP_VALUE(WYS_PORT_MAP_ATOM, -1);
        }
    }
    const CDB_ATOM_TYPE atom_type = DBS_TRANSLATOR().get_atom_type_by_wysiwyg_type(type);
    // A direction other than CDB_PORT_INPUT is looked up among the outputs.
    const bool input = direction == CDB_PORT_INPUT;
    for (const DEV_ATOM_PORT_ROW& row : dev_get_atom_port_rows()) {
        if (row.m_atom_type == atom_type && row.m_is_input == input && same_name(row.m_wysiwyg_name, port)) {
            return WYS_PORT_MAP_VALUE(WYS_PORT_MAP_PORT, row.m_port_type);
        }
    }
    return WYS_PORT_MAP_VALUE();
}

const char* WYS_INFO::get_string_name(CDB_WYSIWYG_TYPE type, DEV_PHYS_IMPL_ENUM) {
    const auto it = names().find(static_cast<int>(type));
    return it != names().end() ? it->second.c_str() : "";
}

WYS_INPUT_PORT_MAP_VALUE WYS_INFO::get_input_port_map_value(CDB_WYSIWYG_TYPE type, DB_INPUT_PORT_TYPE port,
                                                            DEV_PHYS_IMPL_ENUM) {
    const CDB_ATOM_TYPE atom_type = DBS_TRANSLATOR().get_atom_type_by_wysiwyg_type(type);
    const CDB_ATOM_DB_CDB_VIEW_PORT_TABLE table(atom_type);
    // The slot order decides both whether the port exists and how wide it is. An illegal order
    // gives width 0 and the name ""; with 4 ordered inputs, order 3 gives width 1 and order 4
    // gives width 32.
    const int order = table.get_iport_order(port);
    if (!cdb_atom_db_port_order_is_legal(order)) return WYS_INPUT_PORT_MAP_VALUE(0);
    // Ordered slots hold single-bit ports; the unordered ones are buses.
    return WYS_INPUT_PORT_MAP_VALUE(static_cast<unsigned>(order) < table.get_num_ordered_iports() ? 1u : 32u,
                                    port_name(atom_type, true, port));
}

// Unlike the input variant, this takes the width straight from the ordered flag of the matching
// row, with no port table view in between.
WYS_OUTPUT_PORT_MAP_VALUE WYS_INFO::get_output_port_map_value(CDB_WYSIWYG_TYPE type, DB_OUTPUT_PORT_TYPE port,
                                                              DEV_PHYS_IMPL_ENUM) {
    const CDB_ATOM_TYPE atom_type = DBS_TRANSLATOR().get_atom_type_by_wysiwyg_type(type);
    for (const DEV_ATOM_PORT_ROW& row : dev_get_atom_port_rows()) {
        if (row.m_atom_type == atom_type && !row.m_is_input && row.m_port_type == port)
            return WYS_OUTPUT_PORT_MAP_VALUE(row.m_ordered ? 1u : 32u, row.m_wysiwyg_name);
    }
    return WYS_OUTPUT_PORT_MAP_VALUE(0);
}

const char* WYS_INFO::get_port_type_debug_string(DB_INPUT_PORT_TYPE port) {
    return DBS_TRANSLATOR().get_debug_string_name(port);
}

const char* WYS_INFO::get_port_type_debug_string(DB_OUTPUT_PORT_TYPE port) {
    return DBS_TRANSLATOR().get_debug_string_name(port);
}

const char* WYS_INFO::get_port_type_debug_string(DB_BURIED_PORT_TYPE port) {
    // No buried port types are defined: every value spells its number.
    static const std::string s_none = "BURIED_PORT_" + std::to_string(static_cast<int>(DB_MAX_BURIED_PORT_TYPE));
    // The text lives in a static string so that the returned pointer outlasts the call; the
    // enumerator is 0, so it reads "BURIED_PORT_0".
    return port == DB_MAX_BURIED_PORT_TYPE ? s_none.c_str() : "BURIED_PORT_UNKNOWN";
}

// WYSIWYG type names, lowered once from the WYSIWYG table.
#include "platform/dev/wys_info.h"

#include <cctype>
#include <string>
#include <unordered_map>

#include "platform/dev/cdb_atom_db_view.h"
#include "platform/dev/dbs_translator.h"
#include "platform/dev/dev_name_rows.h"

namespace {

const std::unordered_map<int, std::string>& names() {
    // Never destroyed: static destructors of other libraries may still ask.
    static const auto* s_names = [] {
        auto* map = new std::unordered_map<int, std::string>();
        for (const DEV_NAME_ROW& row : dev_wysiwyg_type_rows) {
            std::string name = row.text;
            for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            map->emplace(row.value, std::move(name));
        }
        return map;
    }();
    return *s_names;
}

}  // namespace

const char* WYS_INFO::get_string_name(CDB_WYSIWYG_TYPE type, DEV_PHYS_IMPL_ENUM) {
    const auto it = names().find(static_cast<int>(type));
    return it != names().end() ? it->second.c_str() : "";
}

WYS_INPUT_PORT_MAP_VALUE WYS_INFO::get_input_port_map_value(CDB_WYSIWYG_TYPE type, DB_INPUT_PORT_TYPE port,
                                                            DEV_PHYS_IMPL_ENUM) {
    const CDB_ATOM_DB_CDB_VIEW_PORT_TABLE table(DBS_TRANSLATOR().get_atom_type_by_wysiwyg_type(type));
    const int order = table.get_iport_order(port);
    if (!cdb_atom_db_port_order_is_legal(order)) return WYS_INPUT_PORT_MAP_VALUE(0);
    // Ordered slots hold single-bit ports; the unordered ones are buses.
    return WYS_INPUT_PORT_MAP_VALUE(static_cast<unsigned>(order) < table.get_num_ordered_iports() ? 1u : 32u);
}

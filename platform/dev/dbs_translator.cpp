// Debug names and type mappings from the device tables.
#include "platform/dev/dbs_translator.h"

#include "platform/dev/dev_atom_tables.h"
#include "platform/dev/dev_name_rows.h"

namespace {

constexpr const char* UNKNOWN = "<unknown>";

// The tables are short; a scan is as fast as an index here.
template <std::size_t N>
const char* find_name(const DEV_NAME_ROW (&rows)[N], int value) {
    for (const DEV_NAME_ROW& row : rows) {
        if (row.value == value) return row.text;
    }
    return UNKNOWN;
}

}  // namespace

const char* DBS_TRANSLATOR::get_debug_string_name(DB_INPUT_PORT_TYPE port_type) const {
    return find_name(dev_input_port_type_rows, port_type);
}

const char* DBS_TRANSLATOR::get_debug_string_name(DB_OUTPUT_PORT_TYPE port_type) const {
    return find_name(dev_output_port_type_rows, port_type);
}

const char* DBS_TRANSLATOR::get_debug_string_name(CDB_ATOM_TYPE atom_type) const {
    const DEV_ATOM_TYPE_INFO& info = dev_get_atom_type_info(atom_type);
    return info.m_known ? info.m_text : UNKNOWN;
}

const char* DBS_TRANSLATOR::get_user_string_name(CDB_ATOM_TYPE atom_type) const {
    return get_debug_string_name(atom_type);
}

const char* DBS_TRANSLATOR::get_debug_string_name(CDB_ATOM_BASIC_TYPE basic_type) const {
    return find_name(dev_atom_basic_type_rows, basic_type);
}

const char* DBS_TRANSLATOR::get_debug_string_name(CDB_WYSIWYG_TYPE wysiwyg_type) const {
    return find_name(dev_wysiwyg_type_rows, wysiwyg_type);
}

CDB_ATOM_TYPE DBS_TRANSLATOR::get_atom_type_by_wysiwyg_type(CDB_WYSIWYG_TYPE wysiwyg_type) const {
    if (wysiwyg_type == CDB_WYSIWYG_MAX_ENUM) return CDB_ATOM_MAX_ENUM;
    for (CDB_ATOM_TYPE type : dev_get_atom_types()) {
        if (dev_get_atom_type_info(type).m_wysiwyg_type == wysiwyg_type) return type;
    }
    return CDB_ATOM_MAX_ENUM;
}

CDB_WYSIWYG_TYPE DBS_TRANSLATOR::get_wysiwyg_type_by_atom_type(CDB_ATOM_TYPE atom_type) const {
    return dev_get_atom_type_info(atom_type).m_wysiwyg_type;
}

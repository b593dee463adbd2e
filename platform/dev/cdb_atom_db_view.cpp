// The atom database view over the built-in atom-type records.
#include "platform/dev/cdb_atom_db_view.h"

#include "platform/dev/dev_atom_tables.h"

// Keeps the address of the record that the lookup returns by reference, so the record must outlive
// the table and all its copies.
CDB_ATOM_DB_CDB_VIEW_PORT_TABLE::CDB_ATOM_DB_CDB_VIEW_PORT_TABLE(CDB_ATOM_TYPE atom_type)
    : m_atom_type(atom_type), m_info(&dev_get_atom_type_info(atom_type)) {}

// Input and output orders are numbered separately, so an order from here means nothing to
// get_oport_type.
int CDB_ATOM_DB_CDB_VIEW_PORT_TABLE::get_iport_order(DB_INPUT_PORT_TYPE port_type) const {
    return m_info->m_inputs.order_of(port_type);
}

int CDB_ATOM_DB_CDB_VIEW_PORT_TABLE::get_oport_order(DB_OUTPUT_PORT_TYPE port_type) const {
    return m_info->m_outputs.order_of(port_type);
}

DB_INPUT_PORT_TYPE CDB_ATOM_DB_CDB_VIEW_PORT_TABLE::get_iport_type(int order) const {
    // The record works with plain integers for both directions; the second argument is the value
    // handed back when no port has this order, and the cast restores the direction's own enum.
    return static_cast<DB_INPUT_PORT_TYPE>(m_info->m_inputs.port_of(order, DB_MAX_INPUT_PORT_TYPE));
}

DB_OUTPUT_PORT_TYPE CDB_ATOM_DB_CDB_VIEW_PORT_TABLE::get_oport_type(int order) const {
    return static_cast<DB_OUTPUT_PORT_TYPE>(m_info->m_outputs.port_of(order, DB_MAX_OUTPUT_PORT_TYPE));
}

const char* CDB_ATOM_DB_CDB_VIEW_PORT_TABLE::get_iport_name(DB_INPUT_PORT_TYPE port_type) const {
    return m_info->m_inputs.name_of(port_type);
}

const char* CDB_ATOM_DB_CDB_VIEW_PORT_TABLE::get_oport_name(DB_OUTPUT_PORT_TYPE port_type) const {
    return m_info->m_outputs.name_of(port_type);
}

// Orders from 0 up to this count less one are the ordered slots; unordered ports start at the
// count itself.
unsigned CDB_ATOM_DB_CDB_VIEW_PORT_TABLE::get_num_ordered_iports() const { return m_info->m_inputs.m_num_ordered; }

unsigned CDB_ATOM_DB_CDB_VIEW_PORT_TABLE::get_num_ordered_oports() const { return m_info->m_outputs.m_num_ordered; }

unsigned CDB_ATOM_DB_CDB_VIEW_PORT_TABLE::get_num_iports() const {
    // The by-order list holds ordered and unordered ports together, so its size less m_num_ordered
    // is the number of unordered ones.
    return static_cast<unsigned>(m_info->m_inputs.m_port_by_order.size());
}

unsigned CDB_ATOM_DB_CDB_VIEW_PORT_TABLE::get_num_oports() const {
    return static_cast<unsigned>(m_info->m_outputs.m_port_by_order.size());
}

// Static, and reads the type's record directly, so no port table has to be made first.
bool CDB_ATOM_DB_CDB_VIEW::atom_type_is_peripheral(CDB_ATOM_TYPE atom_type) {
    return dev_get_atom_type_info(atom_type).m_peripheral;
}

CDB_ATOM_BASIC_TYPE CDB_ATOM_DB_CDB_VIEW::get_atom_basic_type(CDB_ATOM_TYPE atom_type) {
    return dev_get_atom_type_info(atom_type).m_basic_type;
}

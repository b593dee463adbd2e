// The port properties and atom answers shared by the blackbox and the
// boundary port.
#include "db/cdb_atom/cdb_atom_port_base.h"

#include "db/cdb_atom/cdb_atom_check.h"
#include "platform/dev/dsym.h"

// Answers the atom queries with constants. The static port functions hold the per-port answers,
// and the const overrides forward to them, so code that has just a port type and code that holds
// an atom get the same result. A changed answer therefore belongs in the static function, not in
// the override. The remaining operations return their constants directly, and no function here
// reads or changes per-object state.
#define CDB_ATOM_SOURCE_UNIT "db/cdb_atom/cdb_atom_port_base"

// These four vectors are const and defined empty, so the getters below can hand out references
// that stay valid until exit. They must agree with the two zero counts in the class, which are
// separate constants and are not computed from the vectors.
const std::vector<DB_INPUT_PORT_TYPE> CDB_ATOM_PORT_BASE::s_shareable_input_ports;
const std::vector<DB_OUTPUT_PORT_TYPE> CDB_ATOM_PORT_BASE::s_shareable_output_ports;
const std::vector<CDB_ATOM_NODE::INPUT_PORT_SYMBOL> CDB_ATOM_PORT_BASE::s_shareable_iport_symbols;
const std::vector<CDB_ATOM_NODE::OUTPUT_PORT_SYMBOL> CDB_ATOM_PORT_BASE::s_shareable_oport_symbols;

// ---------------------------------------------------------------- port properties
bool CDB_ATOM_PORT_BASE::port_is_active_high(DB_INPUT_PORT_TYPE) { return true; }
bool CDB_ATOM_PORT_BASE::port_has_tie_off_vcc(DB_INPUT_PORT_TYPE) { return false; }
bool CDB_ATOM_PORT_BASE::port_has_tie_off_gnd(DB_INPUT_PORT_TYPE) { return false; }
bool CDB_ATOM_PORT_BASE::port_has_programmable_invert(DB_INPUT_PORT_TYPE) { return false; }
bool CDB_ATOM_PORT_BASE::port_floats_high(DB_INPUT_PORT_TYPE) { return true; }
// The one answer that depends on the port type: DB_IPORT_DATAIN gives false, every other type
// true. It concerns a floating input, so it can be true for a type whose
// port_has_programmable_invert is false.
bool CDB_ATOM_PORT_BASE::port_float_has_programmable_invert(DB_INPUT_PORT_TYPE type) { return type != DB_IPORT_DATAIN; }
bool CDB_ATOM_PORT_BASE::port_is_observable(DB_OUTPUT_PORT_TYPE) { return false; }

// ---------------------------------------------------------------- the atom interface
bool CDB_ATOM_PORT_BASE::is_oterm_registered(const CDB_ATOM_OTERM* oterm) const {
    // The terminal is needed just for this check; the answer does not depend on it, nor is it
    // tested whether it belongs to this atom.
    CDB_ATOM_CHECK(oterm != nullptr, "atom_oterm != NULL");
    return false;
}

bool CDB_ATOM_PORT_BASE::is_active_high(DB_INPUT_PORT_TYPE type) const { return port_is_active_high(type); }
bool CDB_ATOM_PORT_BASE::has_tie_off_vcc(DB_INPUT_PORT_TYPE type) const { return port_has_tie_off_vcc(type); }
bool CDB_ATOM_PORT_BASE::has_tie_off_gnd(DB_INPUT_PORT_TYPE type) const { return port_has_tie_off_gnd(type); }
bool CDB_ATOM_PORT_BASE::has_programmable_invert(DB_INPUT_PORT_TYPE type) const {
    return port_has_programmable_invert(type);
}
bool CDB_ATOM_PORT_BASE::floats_high(DB_INPUT_PORT_TYPE type) const { return port_floats_high(type); }
bool CDB_ATOM_PORT_BASE::float_has_programmable_invert(DB_INPUT_PORT_TYPE type) const {
    return port_float_has_programmable_invert(type);
}
bool CDB_ATOM_PORT_BASE::is_observable(DB_OUTPUT_PORT_TYPE type) const { return port_is_observable(type); }

// Fixed values, independent of the input and output counts given to the constructor.
int CDB_ATOM_PORT_BASE::get_max_input_type() const { return 1; }
int CDB_ATOM_PORT_BASE::get_max_output_type() const { return 1; }
DEV_ELEMENT_ENUM CDB_ATOM_PORT_BASE::get_default_dev_element() const { return dsym_get_generic_dev_element_enum(); }
bool CDB_ATOM_PORT_BASE::need_to_route(DB_OUTPUT_PORT_TYPE) const { return false; }
bool CDB_ATOM_PORT_BASE::oterm_depends_on_iterm(CDB_ATOM_OTERM*, CDB_ATOM_ITERM*) { return false; }

// ---------------------------------------------------------------- shareable ports
const std::vector<DB_INPUT_PORT_TYPE>& CDB_ATOM_PORT_BASE::get_shareable_input_ports() const {
    return s_shareable_input_ports;
}
const std::vector<DB_OUTPUT_PORT_TYPE>& CDB_ATOM_PORT_BASE::get_shareable_output_ports() const {
    return s_shareable_output_ports;
}
const std::vector<CDB_ATOM_NODE::INPUT_PORT_SYMBOL>& CDB_ATOM_PORT_BASE::get_shareable_iport_symbols() const {
    return s_shareable_iport_symbols;
}
const std::vector<CDB_ATOM_NODE::OUTPUT_PORT_SYMBOL>& CDB_ATOM_PORT_BASE::get_shareable_oport_symbols() const {
    return s_shareable_oport_symbols;
}
// Returned by value, so the in-class initialiser is enough; binding the constant to a reference
// would need a definition in this unit.
int CDB_ATOM_PORT_BASE::get_num_shareable_input_ports() const { return s_num_shareable_input_ports; }
int CDB_ATOM_PORT_BASE::get_num_shareable_output_ports() const { return s_num_shareable_output_ports; }

// CDB_ATOM_SGATE_CALLBACK: how the gate-level netlist (platform/sgate) reaches
// atoms.
//
// The gate-level component does not link this library; it calls the atom
// interface it was given (cdb_sgate_atom_interface.h). This library's one
// implementation, CDB_ATOM_SGATE_CALLBACK_INSTANCE, is installed when the
// library is loaded, so gates moved into an atom (set_containing_atom) land
// in its gate list and gate code can ask about atom ports:
//
//     CDB_SGATE_ATOM_INTERFACE* atoms = cdb_sgate_get_atom_interface();
//     unsigned short n = atoms->get_input_port_number(CDB_WYSIWYG_WYVERNEL_FF_ENUM, DB_IPORT_DATAIN);  // 1
//
// The object has no state; at exit it is destroyed after it uninstalls
// itself (when it is still the installed interface).
#pragma once

#include "db/cdb_atom/cdb_atom_fwd.h"
#include "platform/sgate/cdb_sgate_atom_interface.h"

class CDB_ATOM_SGATE_CALLBACK : public CDB_SGATE_ATOM_INTERFACE {
  public:
    ~CDB_ATOM_SGATE_CALLBACK() override;

    // The atom's insert_gate / remove_gate (a null atom is an internal error).
    void insert_gate(CDB_ATOM_NODE* atom, CDB_SGATE_NODE* gate) override;
    void remove_gate(CDB_ATOM_NODE* atom, CDB_SGATE_NODE* gate) override;
    // The terminal's instance name and its atom's (null for a null terminal
    // or a terminal without atom).
    HDB_INSTANCE_NAME* get_instance_name(CDB_ATOM_OTERM* oterm) override;
    HDB_INSTANCE_NAME* get_node_instance_name(CDB_ATOM_OTERM* oterm) override;
    // Port tables of the atom type of a WYSIWYG type (cdb_get_atom_type).
    DB_INPUT_PORT_TYPE get_input_port_enum(CDB_WYSIWYG_TYPE wysiwyg_type, unsigned position) override;
    DB_OUTPUT_PORT_TYPE get_output_port_enum(CDB_WYSIWYG_TYPE wysiwyg_type, unsigned position) override;
    unsigned short get_input_port_number(CDB_WYSIWYG_TYPE wysiwyg_type, DB_INPUT_PORT_TYPE type) override;
    unsigned short get_output_port_number(CDB_WYSIWYG_TYPE wysiwyg_type, DB_OUTPUT_PORT_TYPE type) override;
    bool is_peripheral(CDB_WYSIWYG_TYPE wysiwyg_type) override;
    // False for null, else the terminal's is_connected(raw).
    bool is_connected(CDB_ATOM_ITERM* iterm, bool raw) override;
};

// The library's callback, installed with cdb_sgate_set_atom_interface at load.
extern CDB_ATOM_SGATE_CALLBACK CDB_ATOM_SGATE_CALLBACK_INSTANCE;

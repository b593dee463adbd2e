// The atom callback of the gate-level netlist.
//
// Synthesis gates (cdb_sgate_node.h) sit inside atoms of the atom netlist, a
// library that is built on top of this one. The gate-level code never links
// it: the atom library implements CDB_SGATE_ATOM_INTERFACE and installs one
// object of it when it is loaded,
//
//     static MY_CALLBACK s_callback;
//     cdb_sgate_set_atom_interface(&s_callback);
//
// and the gate-level code reaches atoms only through that object:
//
//     if (CDB_SGATE_ATOM_INTERFACE* atoms = cdb_sgate_get_atom_interface())
//         atoms->insert_gate(atom, gate);
//
// Until an interface is installed the hook is null; the gate operations that
// need it then leave the atoms alone (see cdb_sgate_node.h). The hook does
// not own the installed object. It is written while libraries are loaded
// and unloaded and read afterwards; reads and writes are atomic.
#pragma once

#include "platform/dev/dev_fwd.h"
#include "platform/hdb/hdb_fwd.h"

class CDB_ATOM_NODE;
class CDB_ATOM_ITERM;
class CDB_ATOM_OTERM;
class CDB_SGATE_NODE;

class CDB_SGATE_ATOM_INTERFACE {
  public:
    virtual ~CDB_SGATE_ATOM_INTERFACE();

    // Adds `gate` to the gate list of `atom` / removes every entry of it.
    virtual void insert_gate(CDB_ATOM_NODE* atom, CDB_SGATE_NODE* gate) = 0;
    virtual void remove_gate(CDB_ATOM_NODE* atom, CDB_SGATE_NODE* gate) = 0;
    // The instance name of an atom output terminal, and of its atom.
    virtual HDB_INSTANCE_NAME* get_instance_name(CDB_ATOM_OTERM* oterm) = 0;
    virtual HDB_INSTANCE_NAME* get_node_instance_name(CDB_ATOM_OTERM* oterm) = 0;
    // The port type at `position` of the port table of the atom type of a
    // WYSIWYG type.
    virtual DB_INPUT_PORT_TYPE get_input_port_enum(CDB_WYSIWYG_TYPE wysiwyg_type, unsigned position) = 0;
    virtual DB_OUTPUT_PORT_TYPE get_output_port_enum(CDB_WYSIWYG_TYPE wysiwyg_type, unsigned position) = 0;
    // The position of a port type in that table; 65535 when the type has no
    // such port.
    virtual unsigned short get_input_port_number(CDB_WYSIWYG_TYPE wysiwyg_type, DB_INPUT_PORT_TYPE type) = 0;
    virtual unsigned short get_output_port_number(CDB_WYSIWYG_TYPE wysiwyg_type, DB_OUTPUT_PORT_TYPE type) = 0;
    // Whether atoms of the WYSIWYG type's atom type sit in the periphery.
    virtual bool is_peripheral(CDB_WYSIWYG_TYPE wysiwyg_type) = 0;
    // Whether an atom input terminal counts as connected (false for null);
    // `raw` as the atom library defines it for its terminals.
    virtual bool is_connected(CDB_ATOM_ITERM* iterm, bool raw) = 0;
};

// Installs the atom interface, replacing any earlier one (null uninstalls).
void cdb_sgate_set_atom_interface(CDB_SGATE_ATOM_INTERFACE* atom_interface);
// The installed interface; null when none is.
CDB_SGATE_ATOM_INTERFACE* cdb_sgate_get_atom_interface();

// CDB_ATOM_TEST_FACTORY: builds small atom netlists programmatically.
//
// A factory holds one netlist and its namespace. It creates what it is not
// given and deletes what it created: a netlist it made, and a namespace it
// made (namespace last). A netlist or namespace handed in is borrowed and
// never deleted. orphan_netlist() hands the netlist over to the caller.
//
//     CDB_ATOM_TEST_FACTORY factory;                      // new netlist, new namespace ("top")
//     factory.set_create_atom_fn(&make_my_atom);          // needed by add_new_atom(type, name)
//     CDB_ATOM_NODE* reg = factory.add_new_atom(CDB_ATOM_WYVERNEL_FF_ENUM, "reg");
//     CDB_ATOM_BLACKBOX* bb = factory.add_new_blackbox("sub", "sub_block");
//     factory.create_port_on_blackbox(bb, "d", CDB_ATOM_TEST_FACTORY::INPUT);
//     factory.connect_to_blackbox_input(reg, 0, bb, "d");  // reg's output 0 drives port "d"
//     CDB_ATOM_BOUNDARY_PORT* p = factory.add_new_boundary_port("p", CDB_ATOM_TEST_FACTORY::INPUT);
//
// Terminals the factory makes for hierarchy atoms: a blackbox port has an
// input terminal (DB_IPORT_DATAIN) and/or an output terminal
// (DB_OPORT_DATAOUT), with literal indices counting the ports of each side; a
// boundary port has its output terminal (input port), its input terminal
// (output port) or both (bidirectional) in slot 0. Wiring that cannot be
// made is answered with false; other misuse is an internal error.
#pragma once

#include <cstdint>

#include "db/cdb_atom/cdb_atom_fwd.h"
#include "platform/dev/dev_fwd.h"
#include "platform/hdb/hdb_fwd.h"

class CDB_ATOM_TEST_FACTORY {
  public:
    enum IO_DIRECTION { INPUT = 0, OUTPUT = 1, BIDIR = 2 };
    // Makes a new atom of the given atom type (passed as its 16-bit value).
    using CREATE_ATOM_FN = CDB_ATOM_NODE* (*)(std::int16_t atom_type);

    // A new netlist unless `netlist` is given, a new namespace ("test_rev",
    // "top") unless `name_space` is given or the netlist brings its own;
    // owns what it creates.
    explicit CDB_ATOM_TEST_FACTORY(CDB_ATOM_NETLIST* netlist = nullptr, HDB_NAMESPACE* name_space = nullptr);
    // A new netlist in `name_space` (which must not be null); the factory
    // owns both and deletes the namespace too.
    explicit CDB_ATOM_TEST_FACTORY(HDB_NAMESPACE* name_space);
    ~CDB_ATOM_TEST_FACTORY();
    CDB_ATOM_TEST_FACTORY(const CDB_ATOM_TEST_FACTORY&) = delete;
    CDB_ATOM_TEST_FACTORY& operator=(const CDB_ATOM_TEST_FACTORY&) = delete;

    CDB_ATOM_NETLIST* get_netlist() const { return m_test_netlist; }
    // Hands the netlist to the caller; the factory then deletes nothing.
    CDB_ATOM_NETLIST* orphan_netlist();
    bool owns_netlist() const { return m_own_netlist; }
    bool owns_namespace() const { return m_own_namespace; }

    // The creator add_new_atom(type, name) uses.
    void set_create_atom_fn(CREATE_ATOM_FN fn) { m_create_atom_fn = fn; }

    // ---- atoms
    // Adds a non-null atom to the netlist; null is ignored.
    void add_node(CDB_ATOM_NODE* atom);
    // Adds the atom, names it `name` in the netlist's namespace and creates
    // its atom information. Returns the atom (null for a null atom).
    CDB_ATOM_NODE* add_new_atom(CDB_ATOM_NODE* atom, const char* name);
    // The same with a new atom made by the creator.
    CDB_ATOM_NODE* add_new_atom(CDB_ATOM_TYPE type, const char* name);
    // The name `name` in the netlist's namespace or, without a netlist, in
    // the current name manager's namespace; null when there is none.
    HDB_INSTANCE_NAME* create_hdb_name(const char* name) const;

    // ---- terminals
    // A new input (output) terminal without port type in slot 0 of `atom`.
    static CDB_ATOM_ITERM* create_default_iterm(CDB_ATOM_NODE* atom);
    static CDB_ATOM_OTERM* create_default_oterm(CDB_ATOM_NODE* atom);
    // The input terminal in slot `slot` (which must exist), made without
    // port type when the slot is empty.
    static CDB_ATOM_ITERM* get_or_create_ordered_iterm(CDB_ATOM_NODE* atom, unsigned slot);

    // ---- hierarchy
    // A new blackbox named `name` (not null), with `block_name` when given.
    CDB_ATOM_BLACKBOX* add_new_blackbox(const char* name, const char* block_name);
    // Creates port `port_name` on `bb` with the terminals of `direction`;
    // the port must not exist yet. Nothing happens for a null bb or name.
    void create_port_on_blackbox(CDB_ATOM_BLACKBOX* bb, const char* port_name, IO_DIRECTION direction);
    CDB_ATOM_BOUNDARY_PORT* add_new_boundary_port(const char* name, IO_DIRECTION direction);
    // Connects output slot `oterm_slot` of `source` to the input of port
    // `port_name` of `bb`; false when either terminal does not exist.
    bool connect_to_blackbox_input(CDB_ATOM_NODE* source, unsigned oterm_slot, CDB_ATOM_BLACKBOX* bb,
                                   const char* port_name);
    // Connects the output of port `port_name` of `bb` to input slot
    // `iterm_index` of `dest`; false when either terminal does not exist.
    bool connect_to_blackbox_output(CDB_ATOM_BLACKBOX* bb, const char* port_name, CDB_ATOM_NODE* dest,
                                    unsigned iterm_index);
    // The input (output) terminal of port `port_name`, or null.
    static CDB_ATOM_ITERM* get_blackbox_iterm(CDB_ATOM_BLACKBOX* bb, const char* port_name);
    static CDB_ATOM_OTERM* get_blackbox_oterm(CDB_ATOM_BLACKBOX* bb, const char* port_name);

  private:
    void init(CDB_ATOM_NETLIST* netlist, HDB_NAMESPACE* name_space);

    CDB_ATOM_NETLIST* m_test_netlist = nullptr;
    bool m_own_netlist = true;
    bool m_own_namespace = true;
    CREATE_ATOM_FN m_create_atom_fn = nullptr;
};

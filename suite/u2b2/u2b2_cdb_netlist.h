// The configuration-translation core's netlist abstraction over an atom
// netlist (CDB_NETLIST_ABSTRACTION, also the bridge), and its NETLIST of
// elements by id.
//
// NETLIST answers, for an element id, the configuration-block (BCM) type of
// the element and its location: the BCM type and the map name of an atom come
// from process-wide tables keyed by atom type, which the core (or a test)
// fills; the location is the atom's location index, the placement gid at
// which the device configuration model places its instances.
//
//     U2B2_NETLIST::set_atom_type_bcm_type(CDB_ATOM_HD_ZOLPE3_HIP_ENUM, BCM_SYMBOL("hip"));
//     U2B2_NETLIST::NETLIST netlist(&atoms);
//     netlist.get_bcm_type(atom_id, true);                      // "hip"
//     device->get_instance_id_at(netlist.get_location(atom_id, true));
//     U2B2_NETLIST::CDB_NETLIST_ABSTRACTION abstraction(&atoms);
//     abstraction.get_node(atom_id)->get_type();                // the atom's map name
//
// Header-only; the tables are changed by one thread at a time.
#pragma once

#include <cstdint>
#include <map>

#include "db/cdb_atom/cdb_atom_netlist.h"
#include "platform/cga/cga_interface.h"
#include "platform/dev/dbs_translator.h"
#include "platform/dev/dsym.h"
#include "platform/ksym/ksym.h"
#include "platform/msg/msg_internal_error.h"
#include "suite/u2b2/u2b2_netlist.h"

namespace U2B2_NETLIST {

using BCM_TYPE_SYMBOL = KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>;

// The process-wide tables of atom type -> BCM type and atom type -> map name.
inline std::map<CDB_ATOM_TYPE, BCM_TYPE_SYMBOL>& atom_type_bcm_types() {
    static std::map<CDB_ATOM_TYPE, BCM_TYPE_SYMBOL> s_table;
    return s_table;
}
inline std::map<CDB_ATOM_TYPE, KSYM>& atom_type_map_names() {
    static std::map<CDB_ATOM_TYPE, KSYM> s_table;
    return s_table;
}
inline void set_atom_type_bcm_type(CDB_ATOM_TYPE type, BCM_TYPE_SYMBOL bcm_type) {
    atom_type_bcm_types()[type] = bcm_type;
}
inline void set_atom_type_map_name(CDB_ATOM_TYPE type, KSYM map_name) { atom_type_map_names()[type] = map_name; }
inline void clear_atom_type_tables() {
    atom_type_bcm_types().clear();
    atom_type_map_names().clear();
}
// The BCM type of atoms of `type`; the null symbol when none is set.
inline BCM_TYPE_SYMBOL get_atom_type_bcm_type(CDB_ATOM_TYPE type) {
    const auto it = atom_type_bcm_types().find(type);
    return it == atom_type_bcm_types().end() ? BCM_TYPE_SYMBOL() : it->second;
}
// The map name of atoms of `type`; the atom-type symbol of the type's debug
// name when none is set.
inline KSYM get_atom_type_map_name(CDB_ATOM_TYPE type) {
    const auto it = atom_type_map_names().find(type);
    if (it != atom_type_map_names().end()) return it->second;
    return KSYM_SCOPED_SYMBOL<CDB_ATOM_TYPE_NAMESPACE>(DBS_TRANSLATOR().get_debug_string_name(type));
}

// The node of one atom of an atom netlist.
class CDB_NODE final : public NODE {
  public:
    explicit CDB_NODE(const CDB_ATOM_NODE* atom) : m_atom(atom) {}
    KSYM_SCOPED_SYMBOL<CDB_ATOM_BASIC_TYPE_NAMESPACE> get_basic_type() const override {
        return m_atom->get_basic_type_sym();
    }
    const CDB_ATOM_NODE* get_atom() const override { return m_atom; }
    KSYM get_type() const override { return get_atom_type_map_name(m_atom->get_atom_type()); }
    // The atom's parameters through the current parameter accessor; false
    // and 0 for a parameter the atom does not carry.
    bool get_bool_parameter(int param_id) const override {
        bool value = false;
        return cga_current_interface()->get_bool_data(m_atom, static_cast<CGA_BOOL_DATA_ENUM>(param_id), &value) &&
               value;
    }
    int get_enum_parameter(int param_id) const override {
        KTL_ENUM_BASE value(0);
        if (!cga_current_interface()->get_enum_data(m_atom, static_cast<CGA_ENUM_DATA_ENUM>(param_id), &value))
            return 0;
        return value.get_value();
    }

  private:
    const CDB_ATOM_NODE* m_atom;
};

// The abstraction and bridge over an atom netlist (not owned): a node is
// made per call, owned by the pointer; an id of no atom is an internal error.
class CDB_NETLIST_ABSTRACTION final : public ATOM_NETLIST_ABSTRACTION, public ATOM_ROUTE_NETLIST_BRIDGE {
  public:
    explicit CDB_NETLIST_ABSTRACTION(const CDB_ATOM_NETLIST* atoms) : m_atoms(atoms) {}
    U2B2_AUTO_PTR<NODE> get_node(unsigned atom_id) const override {
        const CDB_ATOM_NODE* atom = m_atoms->get_atom_by_id(atom_id);
        if (atom == nullptr) MSG_INTERNAL_ERROR::report("atom", "U2B2_NETLIST", "suite/u2b2/u2b2_netlist", __LINE__);
        return {new CDB_NODE(atom), true};
    }
    ATOM_NETLIST_ABSTRACTION* get_atom_netlist() const override { return const_cast<CDB_NETLIST_ABSTRACTION*>(this); }
    const CDB_ATOM_NETLIST* get_cdb_netlist() const { return m_atoms; }

  private:
    const CDB_ATOM_NETLIST* m_atoms;
};

// The core's views of an atom's terminals (not owned): an input's
// connection (a terminal tied to a constant is connected) and port-type
// symbol, an output's fanout and port-type symbol.
class ATOM_ITERM_ABSTRACTION {
  public:
    explicit ATOM_ITERM_ABSTRACTION(const CDB_ATOM_ITERM* iterm) : m_iterm(iterm) {}
    bool is_connected() const { return m_iterm->is_connected(false); }
    KSYM get_type() const { return dsym_enum_to_symbol(m_iterm->get_port_type()); }

  private:
    const CDB_ATOM_ITERM* m_iterm;
};
class ATOM_OTERM_ABSTRACTION {
  public:
    explicit ATOM_OTERM_ABSTRACTION(const CDB_ATOM_OTERM* oterm) : m_oterm(oterm) {}
    // Traversal 0: the fanout in the output's own netlist; any other: the
    // flattened fanout.
    bool has_fanout(int traversal) const {
        return m_oterm->get_first_fanout(traversal == 0 ? CDB_TRAVERSE::LOCAL : CDB_TRAVERSE::FLATTEN) != nullptr;
    }
    KSYM get_type() const { return dsym_enum_to_symbol(m_oterm->get_port_type()); }

  private:
    const CDB_ATOM_OTERM* m_oterm;
};

// The core's netlist: elements by id, over an atom netlist (not owned).
class NETLIST {
  public:
    explicit NETLIST(const CDB_ATOM_NETLIST* atoms) : m_atoms(atoms) {}

    // The BCM type of the element; the null symbol for an id of no atom or
    // an atom type without one. `atoms_only` is kept for the core's callers:
    // every element here is an atom.
    BCM_TYPE_SYMBOL get_bcm_type(unsigned id, bool /*atoms_only*/) const {
        const CDB_ATOM_NODE* atom = m_atoms->get_atom_by_id(id);
        return atom == nullptr ? BCM_TYPE_SYMBOL() : get_atom_type_bcm_type(atom->get_atom_type());
    }
    // The element's location: the atom's location index; all ones for an id
    // of no atom.
    std::uint32_t get_location(unsigned id, bool /*atoms_only*/) const {
        const CDB_ATOM_NODE* atom = m_atoms->get_atom_by_id(id);
        return atom == nullptr ? ~std::uint32_t{0} : atom->get_location_index();
    }
    // The element's location kind: the location-element symbol of the
    // atom's placement location; the null symbol for an id of no atom.
    KSYM_SCOPED_SYMBOL<DEV_LOCATION_ELEMENT_NAMESPACE> get_location_type(unsigned id, bool /*atoms_only*/) const {
        const CDB_ATOM_NODE* atom = m_atoms->get_atom_by_id(id);
        return atom == nullptr ? KSYM_SCOPED_SYMBOL<DEV_LOCATION_ELEMENT_NAMESPACE>()
                               : dsym_enum_to_symbol(atom->get_location_element());
    }
    const CDB_ATOM_NETLIST* get_cdb_netlist() const { return m_atoms; }

  private:
    const CDB_ATOM_NETLIST* m_atoms;
};

}  // namespace U2B2_NETLIST

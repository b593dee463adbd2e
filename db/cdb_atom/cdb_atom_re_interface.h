// The routing-element hook: the way the atom netlist and the atom queries
// reach routing-element data without linking the routing library.
//
// The routing library implements CDB_ATOM_RE_INTERFACE and installs it from
// its static initialiser; until then the hook is null:
//
//     if (const CDB_ATOM_RE_INTERFACE* re = cdb_atom_get_re_interface()) {
//         const CDB_RE_OBJECT* equivalent = re->get_equivalent_re_iterm(iterm);
//         ...
//     }
//
// The hook is written while libraries are loaded, before any reader runs,
// and only read afterwards, so it takes no lock. The library does not own
// the installed object.
#pragma once

#include "db/cdb_atom/cdb_atom_fwd.h"
#include "db/cdb_atom/cdb_atom_platform.h"

#include <string>

class CDB_RE_TERM_ITERATOR;  // routing-element terminal iterator (of the routing library)

class CDB_ATOM_RE_INTERFACE {
  public:
    virtual ~CDB_ATOM_RE_INTERFACE();

    // The routing-element terminals equivalent to an atom terminal.
    virtual const CDB_RE_OBJECT* get_equivalent_re_iterm(const CDB_ATOM_ITERM* iterm) const = 0;
    virtual const CDB_RE_OBJECT* get_equivalent_re_oterm(const CDB_ATOM_OTERM* oterm) const = 0;
    // The node's text id.
    virtual std::string get_node_id(const CDB_RE_NODE* node) = 0;
    virtual CDB_RE_NODE* get_my_node(const CDB_RE_OBJECT* object) = 0;
    virtual unsigned get_port_index(const CDB_RE_OBJECT* object) const = 0;
    // The port type's value (input or output port type, by the object's kind).
    virtual int get_port_type(const CDB_RE_OBJECT* object) const = 0;
    virtual unsigned get_literal_index(const CDB_RE_OBJECT* object) const = 0;
    virtual bool is_iterm(const CDB_RE_OBJECT* object) const = 0;
    virtual bool is_oterm(const CDB_RE_OBJECT* object) const = 0;
    virtual bool is_connected(const CDB_RE_OBJECT* object) const = 0;
    // The terminal ranges of a routing-element node.
    virtual CDB_RE_TERM_ITERATOR begin_iterm(const CDB_RE_NODE* node) const = 0;
    virtual CDB_RE_TERM_ITERATOR end_iterm(const CDB_RE_NODE* node) const = 0;
    virtual CDB_RE_TERM_ITERATOR begin_oterm(const CDB_RE_NODE* node) const = 0;
    virtual CDB_RE_TERM_ITERATOR end_oterm(const CDB_RE_NODE* node) const = 0;
};

// Installs the interface, replacing any earlier one.
void cdb_atom_set_re_interface(CDB_ATOM_RE_INTERFACE* re_interface);
// The installed interface; null when no routing library was loaded.
CDB_ATOM_RE_INTERFACE* cdb_atom_get_re_interface();

// CDB_RE_ATOM_CALLBACK: the routing-element library's implementation of the
// atom netlist's hook interface (db/cdb_atom/cdb_atom_re_interface.h).
//
// One instance, CDB_RE_ATOM_CALLBACK_INSTANCE, is installed with
// cdb_atom_set_re_interface while the library is loaded and never withdrawn.
// Every operation forwards to the routing-element object or node it is given
// (whose own checks apply); it holds no state. The two lookups from an atom
// terminal to a routing-element terminal are retired and report an internal
// error.
#pragma once

#include <string>

#include "db/cdb_atom/cdb_atom_re_interface.h"
#include "db/cdb_re/cdb_re_sys.h"

class CDB_RE_ATOM_CALLBACK : public CDB_ATOM_RE_INTERFACE {
  public:
    ~CDB_RE_ATOM_CALLBACK() override;

    const CDB_RE_OBJECT* get_equivalent_re_iterm(const CDB_ATOM_ITERM* iterm) const override;
    const CDB_RE_OBJECT* get_equivalent_re_oterm(const CDB_ATOM_OTERM* oterm) const override;
    // The number the script queries gave the node; empty when not numbered.
    std::string get_node_id(const CDB_RE_NODE* node) override;
    CDB_RE_NODE* get_my_node(const CDB_RE_OBJECT* object) override;
    unsigned get_port_index(const CDB_RE_OBJECT* object) const override;
    // An output terminal's output port type, an input terminal's input port
    // type; any other object is the internal error "Unexpected RE object".
    int get_port_type(const CDB_RE_OBJECT* object) const override;
    unsigned get_literal_index(const CDB_RE_OBJECT* object) const override;
    bool is_iterm(const CDB_RE_OBJECT* object) const override;
    bool is_oterm(const CDB_RE_OBJECT* object) const override;
    // False for no object.
    bool is_connected(const CDB_RE_OBJECT* object) const override;
    CDB_RE_TERM_ITERATOR begin_iterm(const CDB_RE_NODE* node) const override;
    CDB_RE_TERM_ITERATOR end_iterm(const CDB_RE_NODE* node) const override;
    CDB_RE_TERM_ITERATOR begin_oterm(const CDB_RE_NODE* node) const override;
    CDB_RE_TERM_ITERATOR end_oterm(const CDB_RE_NODE* node) const override;
};

extern CDB_RE_ATOM_CALLBACK CDB_RE_ATOM_CALLBACK_INSTANCE;

// The gate-level netlist as the atom netlist sees it: synthesis gates inside
// atoms (CDB_SGATE_NODE), their inputs (CDB_SGATE_ITERM) and outputs
// (CDB_SGATE_OTERM).
//
// The gate-level netlist is a component of its own; this library only keeps
// an atom's list of owned gates (deleting them with their virtual destructor)
// and the child output of each atom output. Until the gate-level component
// is present these are the bare records those two uses need: atoms in
// atom-info mode, which keep their own names, have no gates at all.
#pragma once

#include "db/cdb_atom/cdb_atom_fwd.h"

class CDB_SGATE_NODE {
  public:
    CDB_SGATE_NODE() = default;
    CDB_SGATE_NODE(const CDB_SGATE_NODE&) = delete;
    CDB_SGATE_NODE& operator=(const CDB_SGATE_NODE&) = delete;
    virtual ~CDB_SGATE_NODE() = default;

    // The atom this gate sits in (not owned), or null.
    CDB_ATOM_NODE* get_containing_atom() const { return m_containing_atom; }
    void set_containing_atom(CDB_ATOM_NODE* atom) { m_containing_atom = atom; }

  private:
    CDB_ATOM_NODE* m_containing_atom = nullptr;
};

class CDB_SGATE_OTERM {
  public:
    explicit CDB_SGATE_OTERM(CDB_SGATE_NODE* node = nullptr) : m_node(node) {}
    CDB_SGATE_NODE* get_node() const { return m_node; }

  private:
    CDB_SGATE_NODE* m_node;
};

class CDB_SGATE_ITERM {
  public:
    explicit CDB_SGATE_ITERM(CDB_SGATE_NODE* node = nullptr) : m_node(node) {}
    CDB_SGATE_NODE* get_node() const { return m_node; }

  private:
    CDB_SGATE_NODE* m_node;
};

// The atom visitor: double dispatch over the atom classes of this library.
//
// An atom's accept_visitor calls the visit operation of its class (a blackbox
// calls visit_atom_blackbox, a boundary port visit_atom_boundary_port, a
// dynamic atom visit_atom_dynamic). Each of them falls back on default_visit,
// which every visitor supplies:
//
//     struct COUNT_BOXES : CDB_ATOM_VISITOR {
//         int boxes = 0;
//         void visit_atom_blackbox(CDB_ATOM_BLACKBOX*) override { ++boxes; }
//         void default_visit(CDB_ATOM_NODE*) override {}
//     };
#pragma once

#include "db/cdb_atom/cdb_atom_fwd.h"

class CDB_ATOM_DYNAMIC;

class CDB_ATOM_VISITOR {
  public:
    virtual ~CDB_ATOM_VISITOR() = default;

    virtual void visit_atom_blackbox(CDB_ATOM_BLACKBOX* atom);
    virtual void visit_atom_boundary_port(CDB_ATOM_BOUNDARY_PORT* atom);
    virtual void visit_atom_dynamic(CDB_ATOM_DYNAMIC* atom);
    virtual void default_visit(CDB_ATOM_NODE* atom) = 0;
};

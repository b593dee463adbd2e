// The persistence base.
//
// PDB_OBJECT is the base of every persisted class. It carries nothing and has
// no virtual operations: a plain record (a logical port, a synthesis-info
// record) derives from it and stays a plain record. A persisted class with
// virtual operations declares, as its own first virtual operations after its
// destructor, the three that the persistence service calls:
//
//     virtual void serialize(PDB_SEGMENT& segment);                      // its serialiser, both directions
//     virtual const PDB_VIRTUAL_THUNK_INFO* pdb_thunk_info() const;       // its class's persistence entry
//     virtual const void* pdb_this_ptr() const;                          // the start of the object
//
// The segment (PDB_SEGMENT) and the persistence entries (PDB_THUNK_INFO and its
// class templates, PDB_VIRTUAL_THUNK_INFO being what an object reports) come
// with the archive writer and reader; until then they are only declared.
#pragma once

#include "platform/pdb/pdb_fwd.h"

class PDB_OBJECT {};

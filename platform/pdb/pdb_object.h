// The persistence bases.
//
// PDB_OBJECT is the base of every persisted plain record. It carries nothing
// and has no virtual operations: a logical port or a synthesis-info record
// derives from it and stays a plain record, stored through its class's
// persistence entry (platform/pdb/pdb_thunk.h).
//
// A persisted class with virtual operations declares, as its first virtual
// operations after its destructor, the three that the persistence service
// calls, so that an object reached through a base-class pointer is stored as
// its own class:
//
//     virtual void serialize(PDB_SEGMENT& segment);                      // its serialiser, both directions
//     virtual const PDB_VIRTUAL_THUNK_INFO* pdb_thunk_info() const;       // its class's persistence entry
//     virtual const void* pdb_this_ptr() const;                          // the start of the object
//
// PDB_VIRTUAL_OBJECT declares exactly these (after the two destructors) for
// the classes that take them from the service; other families (the
// configurable objects, the atoms) declare them themselves.
//
//     class ROUTE_STEP : public PDB_VIRTUAL_OBJECT {
//     public:
//         void serialize(PDB_SEGMENT& segment) override { *this << segment; }
//         const PDB_VIRTUAL_THUNK_INFO* pdb_thunk_info() const override { return &s_thunk; }
//         const void* pdb_this_ptr() const override { return this; }
//         void operator<<(PDB_SEGMENT_TEMPLATE<PDB_ANY_SEG_BASE>& segment);
//         static const PDB_CLASS_THUNK<ROUTE_STEP> s_thunk;
//     };
#pragma once

#include "platform/pdb/pdb_fwd.h"

class PDB_OBJECT_BASE {};

class PDB_OBJECT : public PDB_OBJECT_BASE {};

class PDB_VIRTUAL_OBJECT_BASE {
  public:
    virtual ~PDB_VIRTUAL_OBJECT_BASE() = default;
    virtual void serialize(PDB_SEGMENT& segment) = 0;
    virtual const PDB_VIRTUAL_THUNK_INFO* pdb_thunk_info() const = 0;
    virtual const void* pdb_this_ptr() const = 0;

  protected:
    PDB_VIRTUAL_OBJECT_BASE() = default;
    PDB_VIRTUAL_OBJECT_BASE(const PDB_VIRTUAL_OBJECT_BASE&) = default;
    PDB_VIRTUAL_OBJECT_BASE& operator=(const PDB_VIRTUAL_OBJECT_BASE&) = default;
};

class PDB_VIRTUAL_OBJECT : public PDB_VIRTUAL_OBJECT_BASE, public PDB_OBJECT_BASE {};

// The reduced routing graph of the routing-element classification: its
// records are registered for the archives that refer to them, and store
// nothing of their own here.
#pragma once

#include "platform/pdb/pdb_fwd.h"
#include "platform/pdb/pdb_object.h"

class DSPF_RE_REDUCED_GRAPH : public PDB_OBJECT {
  public:
    class CIRCUIT : public PDB_OBJECT {
      public:
        void operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>&) {}
        static const PDB_CLASS_THUNK<CIRCUIT> s_thunk;
    };
    class NODE : public PDB_OBJECT {
      public:
        void operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>&) {}
        static const PDB_CLASS_THUNK<NODE> s_thunk;
    };

    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>&) {}
    static const PDB_CLASS_THUNK<DSPF_RE_REDUCED_GRAPH> s_thunk;
};

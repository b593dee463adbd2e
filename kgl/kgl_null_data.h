// KGL::NULL_DATA and KGL::NULL_COORD: the empty payload and the empty
// coordinate of the graph templates, for graphs whose nodes or edges carry
// nothing and whose nodes have no place.
//
// Both are persisted as plain classes that store nothing; their entries
// s_thunk (class id 0x813c9dc5 each) are defined by the library that stores
// such graphs.
#pragma once

#include "platform/pdb/pdb_fwd.h"
#include "platform/pdb/pdb_stl.h"

namespace KGL {

struct NULL_DATA {
    template <PDB_SEGMENT_VIEW SEG>
    void operator<<(SEG&) {}
    static const PDB_CLASS_THUNK<NULL_DATA> s_thunk;
};

struct NULL_COORD {
    template <PDB_SEGMENT_VIEW SEG>
    void operator<<(SEG&) {}
    static const PDB_CLASS_THUNK<NULL_COORD> s_thunk;
};

}  // namespace KGL

// The element entry of stored arrays of routing-element object pointers (the
// terminal lists of CDB_RE_ATOM): each element is one object reference
// through the CDB_RE_OBJECT entry, null allowed.
//
//     segment.set_member("m_iterm_list", __LINE__);
//     segment.xfr_int16(&count);
//     segment.xfr_array(m_iterm_list, count, CDB_RE_OBJECT_PTR_THUNK::s_thunk);
//
// The entry is a template static of the persistence service (a collection
// entry, class id 0, its own parent): reading makes an array of null
// elements and fills each through the element form below.
#pragma once

#include "db/cdb_re/cdb_re_sys.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/pdb_thunk.h"

// One element: the reference through the CDB_RE_OBJECT entry.
inline void operator<<(CDB_RE_OBJECT*& element, PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>& segment) {
    segment.xfr_ptr(element, CDB_RE_OBJECT::s_thunk);
}

using CDB_RE_OBJECT_PTR_THUNK = PDB_STL_CLASS_THUNK<CDB_RE_OBJECT*, PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>>;

// KTL_HASH_SET<K>: the general chained set, for keys such as terminal
// pointers that only need insertion and lookup. It is the chained set of
// ktl/ktl_hash_set_lite.h (61 buckets at first, growing by half when four
// fifths full).
//
//     KTL_HASH_SET<CDB_ATOM_ITERM*> visited;
//     if (!visited.insert(iterm).second) ...;   // seen before
//     if (visited.exists(iterm)) ...;
#pragma once

#include "ktl/ktl_hash_set_lite.h"

template <typename K>
using KTL_HASH_SET = KTL_HASH_SET_LITE<K>;

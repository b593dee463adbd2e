// The stored form of KTL::DENSE_HASH_SET, beside the chained map's
// (KTL_HASH_LITE::operator<<, ktl/ktl_hash_lite_sys.h).
//
// Form: the element count as a collection count, then, inside the
// collection, every key in the set's slot order, each in its element form (a
// 32-bit key as a 32-bit value). Reading replaces the content: the set's
// storage is released, the count is checked against the collection limit
// and the bytes left before anything is inserted, and a key stored twice
// ends the read through pdb_internal_error ("size == _dense_hash_set.size()"):
// the archive does not hold the set it claims.
//
//     segment.set_member("m_found_dspf_wires", __LINE__);
//     m_found_dspf_wires << segment;
#pragma once

#include <cstdint>

#include "ktl/ktl_dense_hash_set.h"
#include "ktl/ktl_hash_lite_sys.h"
#include "platform/pdb/pdb_errc.h"
#include "platform/pdb/pdb_stl.h"

namespace KTL {

template <PDB_SEGMENT_VIEW SEG, typename K, typename OPS>
PDB_STL_LOCAL void operator<<(DENSE_HASH_SET<K, OPS>& set, SEG& segment) {
    if (segment.is_reading()) {
        DENSE_HASH_SET<K, OPS> fresh;
        set.swap(fresh);
    }
    const std::uint32_t size =
        pdb_stl_detail::begin_collection(segment, set.size(), KTL::DETAIL::hash_lite_least_stored_bytes<K>());
    const int outer = segment.m_element_index2;
    segment.m_element_index2 = segment.m_element_index;
    segment.m_element_index = 0;
    if (segment.is_writing()) {
        int index = 0;
        for (auto it = set.begin(); it != set.end(); ++it) {
            segment.m_element_index = index++;
            segment.set_member("const_cast<Key&>( *itr )", __LINE__);
            K key = *it;
            pdb_stl_detail::xfr_element(segment, key);
        }
    } else {
        for (std::uint32_t i = 0; i < size; ++i) {
            segment.m_element_index = static_cast<int>(i);
            segment.set_member("key1", __LINE__);
            K key{};
            pdb_stl_detail::xfr_element(segment, key);
            if (!set.insert(std::move(key)).second) pdb_internal_error("%s", "size == _dense_hash_set.size()");
        }
        if (size != set.size()) pdb_internal_error("%s", "size == _dense_hash_set.size()");
    }
    segment.m_element_index = -1;
    segment.m_element_index2 = outer;
    segment.end_group();
}

}  // namespace KTL

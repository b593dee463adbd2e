// The stored form of KTL_BOOL_VECTOR, one for every archive that keeps bit
// vectors (the routing store's, the delay-calculation models', the
// route-info archive's).
//
// Form: the size in bits as a collection count, then, inside the collection,
// the (size + 31) / 32 storage words as 32-bit values, word 0 first; bit k is
// bit k mod 32 of word k / 32. Reading resizes the vector to the stored size
// (the bits beyond it cleared, new words zeroed) and then overwrites every
// word; the count is checked against the bytes left (four a word) before the
// vector is sized, and the bits beyond the size stay clear whatever the last
// stored word held. `word_line` is the source line the words' transfers
// name in diagnostics (a stored form that keeps fixed positions passes its own).
//
//     segment.set_member("m_elem_is_dspf_type", __LINE__);
//     ktl_bool_vector_xfr(segment, m_elem_is_dspf_type);
#pragma once

#include <cstdint>

#include "ktl/ktl_bool_vector.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/pdb_stl.h"

PDB_STL_LOCAL inline void ktl_bool_vector_xfr(PDB_BASE_SEGMENT& segment, KTL_BOOL_VECTOR& vec,
                                              int word_line = __LINE__) {
    const std::uint32_t size = pdb_stl_detail::begin_collection(segment, vec.size(), 0);
    const std::uint32_t words = static_cast<std::uint32_t>((static_cast<std::uint64_t>(size) + 31u) / 32u);
    if (segment.is_reading()) {
        segment.check_collection_size(words, sizeof(std::uint32_t));
        vec.resize(size, false);
    }
    const int outer = segment.m_element_index2;
    segment.m_element_index2 = segment.m_element_index;
    segment.set_member("Val", __LINE__);
    for (std::uint32_t w = 0; w < words; ++w) {
        segment.m_element_index = static_cast<int>(w);
        segment.set_member("(vec.get_store(store_idx))", word_line);
        segment.xfr_int32(&vec.get_store(w));
    }
    if (segment.is_reading() && (size & 31u) != 0) vec.get_store(words - 1) &= (1u << (size & 31u)) - 1u;
    segment.m_element_index = -1;
    segment.m_element_index2 = outer;
    segment.end_group();
}

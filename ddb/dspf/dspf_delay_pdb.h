// Stored forms of the routing-delay tables that the persistence service's
// container forms (platform/pdb/pdb_stl.h) do not give:
//
//   pair set      a KTL_HASH_SET_LITE of (32-bit, 32-bit) pairs: the count,
//                 then in one group each pair as a group of its two parts,
//                 in iteration order; reading empties the set first, and a
//                 pair stored twice ends the read ("size == (UINT)_hash_set.size()")
//   owned set     an optional owned pair set: a presence byte (1: a set
//                 follows), then the set; reading replaces (and frees) the
//                 set held before
//
// Every count is checked against the bytes left before anything is sized.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "ktl/ktl_hash_set_lite.h"
#include "platform/pdb/pdb_errc.h"
#include "platform/pdb/pdb_stl.h"

// A pair of gids hashed as 7 x first + second.
struct DSPF_GID_PAIR_OPS {
    static std::uint32_t hash(const std::pair<unsigned, unsigned>& p) noexcept { return p.first * 7u + p.second; }
    static bool equal(const std::pair<unsigned, unsigned>& a, const std::pair<unsigned, unsigned>& b) noexcept {
        return a == b;
    }
};
using DSPF_GID_PAIR_SET = KTL_HASH_SET_LITE<std::pair<unsigned, unsigned>, DSPF_GID_PAIR_OPS>;

template <PDB_SEGMENT_VIEW SEG>
PDB_STL_LOCAL void dspf_xfr_pair_set(SEG& segment, DSPF_GID_PAIR_SET& set) {
    constexpr std::size_t least_element_bytes = 8;  // two 32-bit parts
    const std::uint32_t size = pdb_stl_detail::begin_collection(segment, set.size(), least_element_bytes);
    const int outer = segment.m_element_index2;
    segment.m_element_index2 = segment.m_element_index;
    segment.m_element_index = 0;
    if (segment.is_writing()) {
        int index = 0;
        for (const std::pair<unsigned, unsigned>& element : set) {
            segment.m_element_index = index++;
            segment.set_member("const_cast<Key&>( *itr )", __LINE__);
            std::pair<unsigned, unsigned> value = element;
            pdb_stl_detail::xfr_element(segment, value);
        }
    } else {
        set.clear(false, false);
        for (std::uint32_t i = 0; i < size; ++i) {
            segment.m_element_index = static_cast<int>(i);
            segment.set_member("key1", __LINE__);
            std::pair<unsigned, unsigned> value{};
            pdb_stl_detail::xfr_element(segment, value);
            set.insert(value);
        }
        if (size != set.size()) pdb_internal_error("%s", "size == (UINT)_hash_set.size()");
    }
    segment.m_element_index = -1;
    segment.m_element_index2 = outer;
    segment.end_group();
}

template <PDB_SEGMENT_VIEW SEG>
PDB_STL_LOCAL void dspf_xfr_owned_pair_set(SEG& segment, std::unique_ptr<DSPF_GID_PAIR_SET>& set) {
    std::uint8_t present = set != nullptr ? 1 : 0;
    segment.xfr_int8(&present);
    if (segment.is_reading()) {
        if (present > 1) pdb_internal_error("a presence flag of %u", static_cast<unsigned>(present));
        std::unique_ptr<DSPF_GID_PAIR_SET> fresh;
        if (present != 0) {
            fresh = std::make_unique<DSPF_GID_PAIR_SET>();
            dspf_xfr_pair_set(segment, *fresh);
        }
        set = std::move(fresh);
    } else if (present != 0) {
        dspf_xfr_pair_set(segment, *set);
    }
}

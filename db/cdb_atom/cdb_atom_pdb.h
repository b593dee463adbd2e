// The stored form of the atom netlist's own containers, and what the
// persistence units of the atom netlist share.
//
// Atoms keep their terminal slots in KTL_SMALL_VECTORs of terminal pointers
// and terminals their A2C mapping in a KTL_TINY_VECTOR of symbols. Both are
// stored as a sequence: a count, then a group of the elements in order, each
// named "val" (the sequence itself "Val"); a slot is an object reference
// through the terminal class's entry (null for an empty slot), a symbol goes
// through the symbol's own stored form. Reading checks the count (below
// PDB_MAX_COLLECTION_SIZE, then against the bytes left), resizes the
// container once to it and fills it:
//
//     PDB_XFR_MEMBER(segment, m_fanin);          // KTL_SMALL_VECTOR<CDB_ATOM_ITERM*>
//     PDB_XFR_MEMBER(segment, m_a2c_mapping);    // KTL_TINY_VECTOR<KSYM>
//
// The atom bits' entry is a template static of CDB_GEN_BIG_ENUM_FLAG; its one
// persisted instance is defined by the registration unit (db_cdb_atom__pdb).
#pragma once

#include <climits>
#include <cstdint>
#include <type_traits>

#include "db/cdb_atom/cdb_atom_fwd.h"
#include "db/cdb_atom/cdb_atom_platform.h"
#include "ktl/ktl_small_vector.h"
#include "ktl/ktl_tiny_vector_sys.h"
#include "platform/ksym/ksym.h"
#include "platform/pdb/pdb_errc.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/pdb_thunk.h"

// A member stored by a scalar transfer other than its type's own (`kind` is
// int32, int64, enum32, ...: an integer kept as an enumeration), named after
// the member for the diagnostics; any other member goes through
// PDB_XFR_MEMBER.
#define CDB_ATOM_PDB_XFR(segment, kind, member) \
    (segment).set_member(#member, __LINE__);    \
    (segment).xfr_##kind(&(member))

// A bit-field member: its value goes out, the answer comes back into it.
#define CDB_ATOM_PDB_BITFIELD(segment, member, width) \
    (segment).set_member(#member, __LINE__);          \
    (member) = (segment).xfr_bitfield((member), (width))

template <>
const PDB_CLASS_THUNK<CDB_GEN_BIG_ENUM_FLAG<CDB_ATOM_BITS_ENUM, 56>>
    CDB_GEN_BIG_ENUM_FLAG<CDB_ATOM_BITS_ENUM, 56>::s_thunk;
template <>
void CDB_GEN_BIG_ENUM_FLAG<CDB_ATOM_BITS_ENUM, 56>::operator<<(PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>& segment);

namespace cdb_atom_pdb_detail {

// Steps 1 to 4 and 6 of a sequence: the checked count, the group's begin and
// the element context. Reading resizes to the count through `resize`.
template <class SEG, class C, class RESIZE, class ELEMENT>
void xfr_sequence(SEG& segment, C& container, RESIZE&& resize, ELEMENT&& element) {
    const std::size_t stsize = container.size();
    if (segment.is_writing() && !(stsize <= UINT_MAX)) pdb_internal_error("stsize <= UINT_MAX");
    std::uint32_t size = static_cast<std::uint32_t>(stsize);
    segment.xfr_enum32(&size);
    segment.check_collection_size(size, 1);
    segment.begin_group();
    if (segment.is_reading()) resize(size);
    const int outer = segment.m_element_index2;
    segment.m_element_index2 = segment.m_element_index;
    segment.m_element_index = 0;
    segment.set_member("Val", __LINE__);
    for (std::uint32_t i = 0; i < size; ++i) {
        segment.m_element_index = static_cast<int>(i);
        segment.set_member("val", __LINE__);
        element(container[i]);
    }
    segment.m_element_index = -1;
    segment.m_element_index2 = outer;
    segment.end_group();
}

}  // namespace cdb_atom_pdb_detail

// Terminal slots: object references through T::s_thunk.
template <class SEG, class T>
requires std::is_base_of_v<PDB_BASE_SEGMENT, SEG>
void operator<<(KTL_SMALL_VECTOR<T*>& slot_list, SEG& segment) {
    cdb_atom_pdb_detail::xfr_sequence(
        segment, slot_list, [&slot_list](std::uint32_t size) { slot_list.resize(size, nullptr); },
        [&segment](T*& slot) { segment.xfr_ptr(slot, T::s_thunk); });
}

// A2C mapping symbols.
template <class SEG>
requires std::is_base_of_v<PDB_BASE_SEGMENT, SEG>
void operator<<(KTL_TINY_VECTOR<KSYM>& symbols, SEG& segment) {
    auto& any = segment.template as<PDB_SEGMENT_TEMPLATE<PDB_ANY_SEG_BASE>>();
    cdb_atom_pdb_detail::xfr_sequence(
        segment, symbols, [&symbols](std::uint32_t size) { symbols.resize(size); },
        [&any](KSYM& symbol) { symbol << any; });
}

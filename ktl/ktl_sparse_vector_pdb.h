// The stored form of KTL_SPARSE_VECTOR (ktl/ktl_sparse_vector.h), both
// directions:
//
//   vector  begin object; "m_size" (32-bit); "m_pages": the slot count, then
//           in one group each slot as an owned object reference through the
//           page's entry (null for an empty slot); "m_defaultvalue" (32-bit);
//           end object
//   page    begin object; "m_values": a group of one raw block of
//           2^BITS x 4 bytes (no count); end object
//
// Reading replaces the pages the vector held. A stored size that the stored
// slots do not cover is refused before any element can be read past the
// slots, and a page that two slots would share is refused by the owned
// reference, so a damaged archive cannot make a vector that reads out of
// bounds or frees a page twice.
#pragma once

#include "ktl/ktl_sparse_vector.h"
#include "platform/pdb/pdb_errc.h"
#include "platform/pdb/pdb_stl.h"

template <class T, unsigned BITS>
template <class SEG>
void KTL_SPARSE_VECTOR<T, BITS>::PAGE::operator<<(SEG& segment) {
    segment.begin_object(s_thunk, this);
    segment.set_member("m_values", __LINE__);
    segment.begin_group();
    const int outer = segment.m_element_index;
    segment.set_member("Val", __LINE__);
    segment.m_element_index = 0;
    segment.xfr_bytes(m_values, sizeof m_values);
    segment.m_element_index = -1;
    segment.end_group();
    segment.m_element_index = outer;
    segment.end_object();
}

template <class T, unsigned BITS>
template <class SEG>
void KTL_SPARSE_VECTOR<T, BITS>::operator<<(SEG& segment) {
    segment.begin_object(s_thunk, this);
    segment.set_member("m_size", __LINE__);
    std::uint32_t size = m_size;
    segment.xfr_int32(&size);
    segment.set_member("m_pages", __LINE__);
    const std::uint32_t slot_count = pdb_stl_detail::begin_collection(segment, m_pages.size(), 1);
    if (segment.is_reading()) {
        if ((static_cast<std::uint64_t>(slot_count) << BITS) < size) {
            pdb_internal_error("a sparse vector of %u elements has %u page slots", size, slot_count);
        }
        clear();
        m_pages.resize(slot_count, nullptr);
        m_size = size;
    }
    const int outer = segment.m_element_index2;
    segment.m_element_index2 = segment.m_element_index;
    segment.set_member("Val", __LINE__);
    for (std::uint32_t i = 0; i < slot_count; ++i) {
        segment.m_element_index = static_cast<int>(i);
        segment.set_member("val", __LINE__);
        segment.xfr_owned_ptr(m_pages[i], PAGE::s_thunk);
    }
    segment.m_element_index = -1;
    segment.m_element_index2 = outer;
    segment.end_group();
    segment.set_member("m_defaultvalue", __LINE__);
    segment.xfr_int32(&m_defaultvalue);
    segment.end_object();
}

// The placement records of the routing graph that other libraries' archives
// store by value: a placement block's stored form, a rectangle and a
// back-bias region, with their stored forms (both directions).
//
// The records are plain structures of the routing graph and carry no
// persistence entry of their own: each library that stores them registers a
// private entry per record and names it here once, at load, with
// dygr_pdb_set_entry (as platform/kspc/kspc_values_pdb.h does for the delay
// engine's records). The forms and the entry pointers have hidden visibility,
// so every library keeps its own copy:
//
//     static const PDB_CLASS_THUNK<DYGR_RECTANGLE> s_rectangle_thunk(...);
//     ... dygr_pdb_set_entry<DYGR_RECTANGLE>(s_rectangle_thunk);
//     rectangle << segment;                      // begin object, m_bbox x 4, end
//
// Member order (kinds in brackets):
//   DYGR_PLACE_BLOCK_PDB        m_phys_impl_index, m_x, m_y, m_z (16-bit),
//                               m_container_blk_id (32-bit), m_level (16-bit)
//   DYGR_RECTANGLE              m_bbox: four 32-bit values, all under that name
//   DYGR_BACK_BIAS_REGION_INFO  m_nx, m_ny, m_max_tile_id (32-bit), m_tile_ids
//                               (count, one raw block)
// DYGR_PLACE_BLOCK and DYGR_PLACE_INFO store nothing at all, not even the
// object brackets.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/msg/msg_internal_error.h"
#include "platform/pdb/pdb_stl.h"
#include "platform/pdb/pdb_thunk_info.h"

class DYGR_PLACE_BLOCK;

// The stored form of a placement block: where it is and what holds it.
struct DYGR_PLACE_BLOCK_PDB {
    std::int16_t m_phys_impl_index = 0;
    std::int16_t m_x = 0;
    std::int16_t m_y = 0;
    std::int16_t m_z = 0;
    std::int32_t m_container_blk_id = -1;  // no container
    std::int16_t m_level = 0;
    bool operator==(const DYGR_PLACE_BLOCK_PDB&) const = default;
};

// A rectangle of tiles (x0, y0, x1, y1), inclusive; the default one,
// (0, 0, -1, -1), covers nothing.
struct DYGR_RECTANGLE {
    std::int32_t m_bbox[4] = {0, 0, -1, -1};
    bool is_empty() const { return m_bbox[2] < m_bbox[0] || m_bbox[3] < m_bbox[1]; }
    bool operator==(const DYGR_RECTANGLE&) const = default;
};

// The back-bias regions of a die: an nx by ny grid of regions, the tile id
// of each region (m_tile_ids) and the largest tile id (all ones: none).
struct DYGR_BACK_BIAS_REGION_INFO {
    std::int32_t m_nx = 0;
    std::int32_t m_ny = 0;
    std::uint32_t m_max_tile_id = 0xFFFFFFFFu;
    std::vector<std::int32_t> m_tile_ids;
    bool operator==(const DYGR_BACK_BIAS_REGION_INFO&) const = default;
};

// The entry this library registered for a record type; null until set.
template <class T>
__attribute__((visibility("hidden"))) inline const PDB_THUNK_INFO* g_dygr_pdb_entry = nullptr;

template <class T>
__attribute__((visibility("hidden"))) inline void dygr_pdb_set_entry(const PDB_THUNK_INFO& entry) {
    g_dygr_pdb_entry<T> = &entry;
}

// Names the entries a library registered for the three stored records, in one
// call at load; answers true, for a static initialiser.
__attribute__((visibility("hidden"))) inline bool dygr_pdb_set_place_record_entries(
    const PDB_THUNK_INFO& place_block, const PDB_THUNK_INFO& rectangle, const PDB_THUNK_INFO& back_bias_region) {
    dygr_pdb_set_entry<DYGR_PLACE_BLOCK_PDB>(place_block);
    dygr_pdb_set_entry<DYGR_RECTANGLE>(rectangle);
    dygr_pdb_set_entry<DYGR_BACK_BIAS_REGION_INFO>(back_bias_region);
    return true;
}

namespace dygr_pdb_detail {
template <class T>
__attribute__((visibility("hidden"))) inline const PDB_THUNK_INFO& entry_of() {
    if (g_dygr_pdb_entry<T> == nullptr) {
        MSG_INTERNAL_ERROR::report("g_dygr_pdb_entry<T> != nullptr", PDB_STL_MODULE_TAG,
                                   "platform/dygr/dygr_place_records", __LINE__);
    }
    return *g_dygr_pdb_entry<T>;
}
}  // namespace dygr_pdb_detail

template <PDB_SEGMENT_VIEW SEG>
PDB_STL_LOCAL void operator<<(DYGR_PLACE_BLOCK_PDB& block, SEG& segment) {
    segment.begin_object(dygr_pdb_detail::entry_of<DYGR_PLACE_BLOCK_PDB>(), &block);
    segment.set_member("m_phys_impl_index", __LINE__);
    segment.xfr_int16(&block.m_phys_impl_index);
    segment.set_member("m_x", __LINE__);
    segment.xfr_int16(&block.m_x);
    segment.set_member("m_y", __LINE__);
    segment.xfr_int16(&block.m_y);
    segment.set_member("m_z", __LINE__);
    segment.xfr_int16(&block.m_z);
    segment.set_member("m_container_blk_id", __LINE__);
    segment.xfr_int32(&block.m_container_blk_id);
    segment.set_member("m_level", __LINE__);
    segment.xfr_int16(&block.m_level);
    segment.end_object();
}

template <PDB_SEGMENT_VIEW SEG>
PDB_STL_LOCAL void operator<<(DYGR_RECTANGLE& rectangle, SEG& segment) {
    segment.begin_object(dygr_pdb_detail::entry_of<DYGR_RECTANGLE>(), &rectangle);
    for (std::int32_t& corner : rectangle.m_bbox) {
        segment.set_member("m_bbox", __LINE__);
        segment.xfr_int32(&corner);
    }
    segment.end_object();
}

template <PDB_SEGMENT_VIEW SEG>
PDB_STL_LOCAL void operator<<(DYGR_BACK_BIAS_REGION_INFO& info, SEG& segment) {
    segment.begin_object(dygr_pdb_detail::entry_of<DYGR_BACK_BIAS_REGION_INFO>(), &info);
    segment.set_member("m_nx", __LINE__);
    segment.xfr_int32(&info.m_nx);
    segment.set_member("m_ny", __LINE__);
    segment.xfr_int32(&info.m_ny);
    segment.set_member("m_max_tile_id", __LINE__);
    segment.xfr_int32(&info.m_max_tile_id);
    segment.set_member("m_tile_ids", __LINE__);
    info.m_tile_ids << segment;
    segment.end_object();
}

// A placement block is device data: its stored form is empty.
template <PDB_SEGMENT_VIEW SEG>
PDB_STL_LOCAL void operator<<(DYGR_PLACE_BLOCK&, SEG&) {}

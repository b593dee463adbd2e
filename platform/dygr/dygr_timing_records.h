// Two small records of the routing graph that other libraries' archives
// store by value: a pair of element kinds (DYGR_ELEM_PAIR) and the load
// record of a route timing node (DYGR_TIMING_NODE_LOAD_INFO), with their
// stored forms (both directions).
//
// Like the placement records (dygr_place_records.h) they carry no entry of
// their own: a library that stores them registers a private entry and names
// it once at load with dygr_pdb_set_entry; the forms have hidden visibility.
//
// Stored forms:
//   DYGR_ELEM_PAIR               one group "pair< DEV_ELEMENT_ENUM, DEV_ELEMENT_ENUM >"
//                                of obj_ref.first, obj_ref.second (16-bit kinds);
//                                no object brackets
//   DYGR_TIMING_NODE_LOAD_INFO   object: sram1_index, sram2_index (8-bit),
//                                load_position (16-bit)
#pragma once

#include <cstdint>

#include "platform/dev/dev_fwd.h"
#include "platform/dygr/dygr_place_records.h"

struct DYGR_ELEM_PAIR {
    DEV_ELEMENT_ENUM first = DEV_ELEMENT_INVALID;
    DEV_ELEMENT_ENUM second = DEV_ELEMENT_INVALID;
    bool operator==(const DYGR_ELEM_PAIR&) const = default;
};

// Where a load sits on its driving wire, and the two configuration bits
// that select it.
struct DYGR_TIMING_NODE_LOAD_INFO {
    std::uint8_t sram1_index = 0;
    std::uint8_t sram2_index = 0;
    std::int16_t load_position = -1;  // none
    bool operator==(const DYGR_TIMING_NODE_LOAD_INFO&) const = default;
};

template <PDB_SEGMENT_VIEW SEG>
PDB_STL_LOCAL void operator<<(DYGR_ELEM_PAIR& pair, SEG& segment) {
    segment.set_member("pair< DEV_ELEMENT_ENUM, DEV_ELEMENT_ENUM >", __LINE__);
    segment.begin_group();
    segment.set_member("obj_ref.first", __LINE__);
    segment.xfr_enum16(&pair.first);
    segment.set_member("obj_ref.second", __LINE__);
    segment.xfr_enum16(&pair.second);
    segment.end_group();
}

template <PDB_SEGMENT_VIEW SEG>
PDB_STL_LOCAL void operator<<(DYGR_TIMING_NODE_LOAD_INFO& info, SEG& segment) {
    segment.begin_object(dygr_pdb_detail::entry_of<DYGR_TIMING_NODE_LOAD_INFO>(), &info);
    segment.set_member("sram1_index", __LINE__);
    segment.xfr_int8(&info.sram1_index);
    segment.set_member("sram2_index", __LINE__);
    segment.xfr_int8(&info.sram2_index);
    segment.set_member("load_position", __LINE__);
    segment.xfr_int16(&info.load_position);
    segment.end_object();
}

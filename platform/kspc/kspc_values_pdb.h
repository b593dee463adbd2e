// Stored forms of the delay engine's value records (KSPC_WAVE_POINT,
// KSPC_DELAY_SLEW, KSPC_SCALE_FACTOR), both directions, for the libraries
// whose models embed them.
//
// The records are plain structures of the delay engine and carry no
// persistence entry of their own: each library that stores them registers
// private entries (one per record) and names them here once, at load, with
// kspc_pdb_set_entry. The forms and the entry pointers have hidden
// visibility, so every library keeps its own copy:
//
//     static const PDB_CLASS_THUNK<KSPC_WAVE_POINT> s_wave_point_thunk(...);
//     ... kspc_pdb_set_entry(s_wave_point_thunk);
//     point << segment;                       // begin object, time, value, end
//
// Member order: KSPC_WAVE_POINT time, value; KSPC_DELAY_SLEW delay, slew
// (floats); KSPC_SCALE_FACTOR max_rise, min_rise, max_fall, min_fall
// (doubles; not the order of the timing database's slews).
#pragma once

#include "platform/kspc/kspc_values.h"
#include "platform/pdb/pdb_stl.h"
#include "platform/pdb/pdb_thunk_info.h"

// The entry this library registered for a record type; null until set.
template <class T>
__attribute__((visibility("hidden"))) inline const PDB_THUNK_INFO* g_kspc_pdb_entry = nullptr;

template <class T>
__attribute__((visibility("hidden"))) inline void kspc_pdb_set_entry(const PDB_THUNK_INFO& entry) {
    g_kspc_pdb_entry<T> = &entry;
}

namespace kspc_pdb_detail {
template <class T>
__attribute__((visibility("hidden"))) inline const PDB_THUNK_INFO& entry() {
    if (g_kspc_pdb_entry<T> == nullptr) {
        MSG_INTERNAL_ERROR::report("g_kspc_pdb_entry<T> != nullptr", PDB_STL_MODULE_TAG,
                                   "platform/kspc/kspc_values_pdb", __LINE__);
    }
    return *g_kspc_pdb_entry<T>;
}
}  // namespace kspc_pdb_detail

template <PDB_SEGMENT_VIEW SEG>
PDB_STL_LOCAL void operator<<(KSPC_WAVE_POINT& point, SEG& segment) {
    segment.begin_object(kspc_pdb_detail::entry<KSPC_WAVE_POINT>(), &point);
    segment.set_member("time", __LINE__);
    segment.xfr_float(&point.time);
    segment.set_member("value", __LINE__);
    segment.xfr_float(&point.value);
    segment.end_object();
}

template <PDB_SEGMENT_VIEW SEG>
PDB_STL_LOCAL void operator<<(KSPC_DELAY_SLEW& value, SEG& segment) {
    segment.begin_object(kspc_pdb_detail::entry<KSPC_DELAY_SLEW>(), &value);
    segment.set_member("delay", __LINE__);
    segment.xfr_float(&value.delay);
    segment.set_member("slew", __LINE__);
    segment.xfr_float(&value.slew);
    segment.end_object();
}

template <PDB_SEGMENT_VIEW SEG>
PDB_STL_LOCAL void operator<<(KSPC_SCALE_FACTOR& factor, SEG& segment) {
    segment.begin_object(kspc_pdb_detail::entry<KSPC_SCALE_FACTOR>(), &factor);
    segment.set_member("max_rise", __LINE__);
    segment.xfr_double(&factor.max_rise);
    segment.set_member("min_rise", __LINE__);
    segment.xfr_double(&factor.min_rise);
    segment.set_member("max_fall", __LINE__);
    segment.xfr_double(&factor.max_fall);
    segment.set_member("min_fall", __LINE__);
    segment.xfr_double(&factor.min_fall);
    segment.end_object();
}

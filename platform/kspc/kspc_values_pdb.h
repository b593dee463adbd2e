// Stored forms of the delay engine's value records (KSPC_WAVE_POINT,
// KSPC_DELAY_SLEW, KSPC_SCALE_FACTOR) and of its waveform tables
// (KSPC_NLDM_TABLE with its entries and their KSPC_WAVEFORM), both
// directions, for the libraries whose models embed them.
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
//
// Waveform tables (each of the three an object with its own entry, named
// like the records above; KSPC_NLDM_TABLE_ENTRY is KSPC_NLDM_TABLE::TABLE_ENTRY):
//   KSPC_NLDM_TABLE        m_index_1, m_index_2 (float arrays: count, one raw
//                          block), m_2d_table (count, then each entry)
//   TABLE_ENTRY            m_time_50, m_slew (floats), m_waveform,
//                          m_kind (32-bit), m_level_times (float array),
//                          m_first_value, m_last_value (floats)
//   KSPC_WAVEFORM          m_rising (bool), m_points (count, then each
//                          KSPC_WAVE_POINT by its form)
// Writing a table with a missing entry is refused. Reading refuses what the
// engine could not have built: axes that are not finite and strictly
// ascending, an entry count other than the product of the axis sizes (an
// empty table has neither axes nor entries), a level grid of another size
// than 0 or KSPC_NLDM_LEVEL_COUNT + 1, non-finite values and waveform times
// that go back.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/kspc/kspc_nldm_table.h"
#include "platform/kspc/kspc_values.h"
#include "platform/kspc/kspc_waveform.h"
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
__attribute__((visibility("hidden"))) inline const PDB_THUNK_INFO& entry_of() {
    if (g_kspc_pdb_entry<T> == nullptr) {
        MSG_INTERNAL_ERROR::report("g_kspc_pdb_entry<T> != nullptr", PDB_STL_MODULE_TAG,
                                   "platform/kspc/kspc_values_pdb", __LINE__);
    }
    return *g_kspc_pdb_entry<T>;
}
}  // namespace kspc_pdb_detail

template <PDB_SEGMENT_VIEW SEG>
PDB_STL_LOCAL void operator<<(KSPC_WAVE_POINT& point, SEG& segment) {
    segment.begin_object(kspc_pdb_detail::entry_of<KSPC_WAVE_POINT>(), &point);
    segment.set_member("time", __LINE__);
    segment.xfr_float(&point.time);
    segment.set_member("value", __LINE__);
    segment.xfr_float(&point.value);
    segment.end_object();
}

template <PDB_SEGMENT_VIEW SEG>
PDB_STL_LOCAL void operator<<(KSPC_DELAY_SLEW& value, SEG& segment) {
    segment.begin_object(kspc_pdb_detail::entry_of<KSPC_DELAY_SLEW>(), &value);
    segment.set_member("delay", __LINE__);
    segment.xfr_float(&value.delay);
    segment.set_member("slew", __LINE__);
    segment.xfr_float(&value.slew);
    segment.end_object();
}

template <PDB_SEGMENT_VIEW SEG>
PDB_STL_LOCAL void operator<<(KSPC_SCALE_FACTOR& factor, SEG& segment) {
    segment.begin_object(kspc_pdb_detail::entry_of<KSPC_SCALE_FACTOR>(), &factor);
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

namespace kspc_pdb_detail {

// A float array: its count, then one raw block of count x 4 bytes.
template <PDB_SEGMENT_VIEW SEG>
PDB_STL_LOCAL void xfr_floats(SEG& segment, std::vector<float>& values) {
    const std::uint32_t size = pdb_stl_detail::begin_collection(segment, values.size(), sizeof(float));
    if (segment.is_reading()) values.assign(size, 0.0f);
    const int index = segment.m_element_index;
    segment.m_element_index = 0;
    segment.set_member("Val", __LINE__);
    segment.xfr_bytes(values.data(), static_cast<std::size_t>(size) * sizeof(float));
    segment.m_element_index = index;
    segment.end_group();
}

PDB_STL_LOCAL inline bool all_finite(const std::vector<float>& values) {
    for (const float v : values) {
        if (!std::isfinite(v)) return false;
    }
    return true;
}

}  // namespace kspc_pdb_detail

template <class SEG>
void KSPC_WAVEFORM::operator<<(SEG& segment) {
    segment.begin_object(kspc_pdb_detail::entry_of<KSPC_WAVEFORM>(), this);
    PDB_XFR_MEMBER(segment, m_rising);
    PDB_XFR_MEMBER(segment, m_points);
    segment.end_object();
    if (segment.is_reading()) {
        for (std::size_t i = 0; i < m_points.size(); ++i) {
            const KSPC_WAVE_POINT& p = m_points[i];
            if (!std::isfinite(p.time) || !std::isfinite(p.value) || (i > 0 && p.time < m_points[i - 1].time)) {
                pdb_internal_error("waveform point %zu is not finite or goes back in time", i);
            }
        }
    }
}

template <PDB_SEGMENT_VIEW SEG>
PDB_STL_LOCAL void operator<<(KSPC_NLDM_TABLE::TABLE_ENTRY& entry, SEG& segment) {
    segment.begin_object(kspc_pdb_detail::entry_of<KSPC_NLDM_TABLE::TABLE_ENTRY>(), &entry);
    segment.set_member("m_time_50", __LINE__);
    segment.xfr_float(&entry.m_time_50);
    segment.set_member("m_slew", __LINE__);
    segment.xfr_float(&entry.m_slew);
    segment.set_member("m_waveform", __LINE__);
    entry.m_waveform << segment;
    segment.set_member("m_kind", __LINE__);
    segment.xfr_int32(&entry.m_kind);
    segment.set_member("m_level_times", __LINE__);
    kspc_pdb_detail::xfr_floats(segment, entry.m_level_times);
    segment.set_member("m_first_value", __LINE__);
    segment.xfr_float(&entry.m_first_value);
    segment.set_member("m_last_value", __LINE__);
    segment.xfr_float(&entry.m_last_value);
    segment.end_object();
    if (segment.is_reading()) {
        if (entry.m_level_times.size() != 0 && entry.m_level_times.size() != KSPC_NLDM_LEVEL_COUNT + 1) {
            pdb_internal_error("a waveform table entry holds %zu level times", entry.m_level_times.size());
        }
        if (!std::isfinite(entry.m_time_50) || !std::isfinite(entry.m_slew) ||
            !kspc_pdb_detail::all_finite(entry.m_level_times) || !std::isfinite(entry.m_first_value) ||
            !std::isfinite(entry.m_last_value)) {
            pdb_internal_error("%s", "a waveform table entry holds a value that is not finite");
        }
    }
}

template <class SEG>
void KSPC_NLDM_TABLE::operator<<(SEG& segment) {
    segment.begin_object(kspc_pdb_detail::entry_of<KSPC_NLDM_TABLE>(), this);
    segment.set_member("m_index_1", __LINE__);
    kspc_pdb_detail::xfr_floats(segment, m_index_1);
    segment.set_member("m_index_2", __LINE__);
    kspc_pdb_detail::xfr_floats(segment, m_index_2);
    segment.set_member("m_2d_table", __LINE__);
    if (segment.is_writing()) {
        for (const ENTRY_HANDLE& entry : m_2d_table) {
            if (!entry) pdb_internal_error("%s", "a waveform table entry is missing");
        }
    }
    const std::uint32_t size = pdb_stl_detail::begin_collection(segment, m_2d_table.size(), 1);
    if (segment.is_reading()) {
        const bool empty = m_index_1.empty() && m_index_2.empty() && size == 0;
        if (!empty && (!usable_indices(m_index_1) || !usable_indices(m_index_2) ||
                       std::uint64_t(size) != std::uint64_t(m_index_1.size()) * m_index_2.size())) {
            pdb_internal_error("a waveform table of %zu by %zu breakpoints holds %u entries", m_index_1.size(),
                               m_index_2.size(), size);
        }
        m_2d_table.clear();
        m_2d_table.resize(size);
        for (ENTRY_HANDLE& entry : m_2d_table) entry = std::make_unique<TABLE_ENTRY>();
    }
    const int outer = segment.m_element_index2;
    segment.m_element_index2 = segment.m_element_index;
    segment.set_member("Val", __LINE__);
    for (std::uint32_t i = 0; i < size; ++i) {
        segment.m_element_index = static_cast<int>(i);
        segment.set_member("val", __LINE__);
        *m_2d_table[i] << segment;
    }
    segment.m_element_index = -1;
    segment.m_element_index2 = outer;
    segment.end_group();
    segment.end_object();
}

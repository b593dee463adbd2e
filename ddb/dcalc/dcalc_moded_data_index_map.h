// DCALC_MODED_DATA_INDEX_MAP<T>: slot numbers of moded data.
//
// Model
// -----
// Every (element, mode) pair that has data of its own gets a slot in a flat
// data vector. T is the element's id type (DCALC_TIMING_PIN_ID for pin data,
// DCALC_TIMING_EDGE_ID for edge delay data): a 32-bit id whose value indexes
// the element lists.
// - m_elem_to_mode_list[e]: the (mode, slot) pairs of element e in order of
//   registration; empty for elements without moded data.
// - Slots are given out densely in order of first request, across all
//   elements and modes; m_index_size counts them. Every slot belongs to
//   exactly one pair.
// - After setup_mode_to_data_index_mapping(mode count): the pairs of mode m
//   are m_mode_to_index_mapping[m_mode_offset[m] .. m_mode_offset[m + 1]),
//   grouped by ascending mode, within a mode by ascending element and within
//   an element in registration order, so all slots of one mode are read as
//   one contiguous range.
//
//     DCALC_MODED_DATA_INDEX_MAP<DCALC_TIMING_PIN_ID> map;
//     int slot = map.register_index(DCALC_TIMING_PIN_ID(7), 1);   // 0; lists 0..7 now exist
//     map.get_index(DCALC_TIMING_PIN_ID(7), 1);                   // 0; -1 for an unknown pair
//     map.setup_mode_to_data_index_mapping(2);
//
// The members are persisted under their names. No lock: a map is filled
// while its model is built, set up once, and only read afterwards. An invalid
// element id given to register_index, and a mode id at or beyond the mode
// count of the setup, are internal errors of module "DCALC".
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "ddb/dcalc/dcalc_fwd.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/pdb/pdb_fwd.h"

template <typename T>
class DCALC_MODED_DATA_INDEX_MAP {
  public:
    struct MODE_INDEX_PAIR {
        int mode_id;
        int index;
        void operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment);
        static const PDB_CLASS_THUNK<MODE_INDEX_PAIR> s_thunk;
    };
    struct ELEM_INDEX_PAIR {
        T elem_id;
        int index;
        void operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment);
        static const PDB_CLASS_THUNK<ELEM_INDEX_PAIR> s_thunk;
    };

    // The slot of (element, mode), given out on first request.
    int register_index(T elem, int mode_id) {
        if (element_value(elem) < 0) [[unlikely]] {
            MSG_INTERNAL_ERROR::report("elem.is_valid()", "DCALC", "ddb/dcalc/dcalc_timing_arcs", __LINE__);
        }
        const std::size_t e = element_index(elem);
        if (e < m_elem_to_mode_list.size()) {
            for (const MODE_INDEX_PAIR& pair : m_elem_to_mode_list[e]) {
                if (pair.mode_id == mode_id) return pair.index;
            }
        } else {
            m_elem_to_mode_list.resize(e + 1);
        }
        const int index = static_cast<int>(m_index_size++);
        m_elem_to_mode_list[e].push_back(MODE_INDEX_PAIR{mode_id, index});
        return index;
    }

    // The slot of (element, mode), or -1 when the pair has none.
    int get_index(T elem, int mode_id) const {
        const std::size_t e = element_index(elem);
        if (e >= m_elem_to_mode_list.size()) return -1;
        for (const MODE_INDEX_PAIR& pair : m_elem_to_mode_list[e]) {
            if (pair.mode_id == mode_id) return pair.index;
        }
        return -1;
    }

    // Builds the per-mode view of the pairs registered so far.
    void setup_mode_to_data_index_mapping(int mode_count) {
        std::vector<std::vector<ELEM_INDEX_PAIR>> per_mode(static_cast<std::size_t>(mode_count < 0 ? 0 : mode_count));
        for (std::size_t e = 0; e < m_elem_to_mode_list.size(); ++e) {
            for (const MODE_INDEX_PAIR& pair : m_elem_to_mode_list[e]) {
                if (pair.mode_id < 0 || pair.mode_id >= mode_count) [[unlikely]] {
                    MSG_INTERNAL_ERROR::report("mode_id < mode_count", "DCALC", "ddb/dcalc/dcalc_timing_arcs",
                                               __LINE__);
                }
                per_mode[pair.mode_id].push_back(ELEM_INDEX_PAIR{T(static_cast<int>(e)), pair.index});
            }
        }
        m_mode_offset.assign(1, 0);
        m_mode_to_index_mapping.clear();
        for (const std::vector<ELEM_INDEX_PAIR>& pairs : per_mode) {
            m_mode_to_index_mapping.insert(m_mode_to_index_mapping.end(), pairs.begin(), pairs.end());
            m_mode_offset.push_back(static_cast<int>(m_mode_to_index_mapping.size()));
        }
    }

    std::vector<std::vector<MODE_INDEX_PAIR>> m_elem_to_mode_list;
    std::vector<int> m_mode_offset;
    std::vector<ELEM_INDEX_PAIR> m_mode_to_index_mapping;
    std::uint32_t m_index_size = 0;

    // Stored form: the four members in order; pairs are objects of their own.
    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<DCALC_MODED_DATA_INDEX_MAP> s_thunk;

  private:
    // The element's id value: an id's value, or the integer itself.
    static std::int64_t element_value(T elem) {
        if constexpr (std::is_integral_v<T>) {
            return static_cast<std::int64_t>(elem);
        } else {
            return elem.get_int_data();
        }
    }
    // The element's position in the lists (an invalid id is past every list).
    static std::size_t element_index(T elem) {
        return static_cast<std::size_t>(static_cast<std::uint32_t>(element_value(elem)));
    }
};

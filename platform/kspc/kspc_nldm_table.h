// KSPC_NLDM_TABLE: a two-dimensional table of output waveforms of a cell arc,
// indexed by input transition (index 1) and output load (index 2), as
// current-source cell models describe them.
//
// The table holds two breakpoint vectors and, row-major (index 1 selects the
// row), one entry per breakpoint pair. An entry carries the waveform of that
// pair (times in seconds, values in volts), its 50 % time and slew, and a kind
// code the table's builder sets. Each breakpoint vector is finite and
// strictly ascending: a table's builder that meets its breakpoints in another
// order (a library may list them so) sorts them, or has check_indices refuse
// them, before it stores them.
//
// Filling a table:
//
//     KSPC_NLDM_TABLE table;
//     KSPC_NLDM_TABLE::check_indices(transitions);     // internal error if unusable
//     table.set_index_1(transitions);                  // ns
//     table.set_index_2(loads);                        // pF
//     table.init_2d_table(transitions.size() * loads.size());
//     KSPC_NLDM_TABLE::TABLE_ENTRY& e = *table.get_2d_table()[k];
//     ... fill e.m_waveform, e.m_time_50, e.m_slew ...
//     KSPC_NLDM_TABLE::prepare_waveform_for_interpolation(e, swing);
//
// Interpolation (interpolate<KSPC_WAVEFORM>) works on the times at which the
// neighbouring entries reach common levels, not on values at common times,
// so that the edge moves with transition and load instead of blurring into
// two steps. prepare_waveform_for_interpolation records, per entry, the times
// at which its waveform first reaches each of KSPC_NLDM_LEVEL_COUNT + 1 levels
// spread evenly from its first to its last value. A query between
// breakpoints weighs the four neighbouring entries bilinearly (linearly
// beyond the outer breakpoints) and combines their level times and levels
// with those weights. A query at a breakpoint pair returns that entry's own
// waveform unchanged.
//
// A table is read-only once filled: interpolation is const and may run from
// several threads at once. Copies are deep.
//
// Stored form: `table << segment` (platform/kspc/kspc_values_pdb.h, both
// directions) stores the axes, then every entry with its waveform, level
// times and ends, so that a table read back interpolates as the one written.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/kspc/kspc_waveform.h"
#include "platform/msg/msg_internal_error.h"

// Intervals of the level grid of a prepared entry.
constexpr int KSPC_NLDM_LEVEL_COUNT = 100;

class KSPC_NLDM_TABLE {
  public:
    struct TABLE_ENTRY {
        float m_time_50 = 0.0f;  // seconds
        float m_slew = 0.0f;     // seconds
        KSPC_WAVEFORM m_waveform;
        int m_kind = 32;
        // Set by prepare_waveform_for_interpolation: the times (seconds) at
        // which the waveform first reaches each level of its grid, and the
        // grid's two ends.
        std::vector<float> m_level_times;
        float m_first_value = 0.0f;
        float m_last_value = 0.0f;
    };
    using ENTRY_HANDLE = std::unique_ptr<TABLE_ENTRY>;

    KSPC_NLDM_TABLE() = default;
    KSPC_NLDM_TABLE(const KSPC_NLDM_TABLE& other);
    KSPC_NLDM_TABLE& operator=(const KSPC_NLDM_TABLE& other);
    KSPC_NLDM_TABLE(KSPC_NLDM_TABLE&&) noexcept = default;
    KSPC_NLDM_TABLE& operator=(KSPC_NLDM_TABLE&&) noexcept = default;
    ~KSPC_NLDM_TABLE() = default;

    // Accepts a breakpoint vector: at least one value, all finite, strictly
    // ascending. Anything else is an internal error with the failed condition.
    static void check_indices(const std::vector<float>& breakpoints);
    // As check_indices, but a refused vector is the internal error
    // `description` (the includer's module tag), so that the caller can name
    // the table it was building.
    static void check_indices(const std::vector<float>& breakpoints, const std::string& description) {
        if (!usable_indices(breakpoints)) {
#ifdef DD_MODULE_TAG
            MSG_INTERNAL_ERROR::report(description, DD_MODULE_TAG, "h/kspc_nldm_table_sys", __LINE__);
#else
            MSG_INTERNAL_ERROR::report(description, "KSPC", "h/kspc_nldm_table_sys", __LINE__);
#endif
        }
    }
    // Whether check_indices accepts the vector.
    static bool usable_indices(const std::vector<float>& breakpoints);

    // Store a breakpoint vector (checked as check_indices does).
    void set_index_1(std::vector<float> breakpoints);
    void set_index_2(std::vector<float> breakpoints);
    const std::vector<float>& get_index_1() const { return m_index_1; }
    const std::vector<float>& get_index_2() const { return m_index_2; }

    // Sizes an empty table to `count` fresh entries. A table that has entries
    // already is an internal error (the includer's module tag).
    void init_2d_table(std::size_t count) {
        if (!m_2d_table.empty()) {
#ifdef DD_MODULE_TAG
            MSG_INTERNAL_ERROR::report("m_2d_table.empty()", DD_MODULE_TAG, "h/kspc_nldm_table_sys", __LINE__);
#else
            MSG_INTERNAL_ERROR::report("m_2d_table.empty()", "KSPC", "h/kspc_nldm_table_sys", __LINE__);
#endif
        }
        m_2d_table.resize(count);
        for (ENTRY_HANDLE& entry : m_2d_table) entry = std::make_unique<TABLE_ENTRY>();
    }
    std::vector<ENTRY_HANDLE>& get_2d_table() { return m_2d_table; }
    const std::vector<ENTRY_HANDLE>& get_2d_table() const { return m_2d_table; }

    // Readies an entry whose waveform is complete: records its level times and
    // sets the waveform's direction from its first and last values. `swing`
    // (the full voltage swing, positive) bounds what counts as a change: a
    // waveform whose values change by less than 1e-6 of it is an internal error.
    static void prepare_waveform_for_interpolation(TABLE_ENTRY& entry, double swing);

    // The waveform at (transition, load), in the units of index 1 and index 2.
    // Internal errors: an argument that is not finite, an empty axis, an entry count that is
    // not the product of the axis sizes, a needed entry missing or unprepared.
    template <class RESULT>
    RESULT interpolate(double transition, double load) const;

    // The stored form, both directions; defined in platform/kspc/kspc_values_pdb.h.
    template <class SEG>
    __attribute__((visibility("hidden"))) void operator<<(SEG& segment);

  private:
    std::vector<float> m_index_1;
    std::vector<float> m_index_2;
    std::vector<ENTRY_HANDLE> m_2d_table;
};

template <>
KSPC_WAVEFORM KSPC_NLDM_TABLE::interpolate<KSPC_WAVEFORM>(double transition, double load) const;

// Delay values of a block timing model: what a timing edge stores for one
// transition and one component (delay, output transition, ...).
//
// Model
// -----
// DCALC_TIMING_DELAY_TYPE is a persistent polymorphic value with three kinds:
// - DCALC_TIMING_DELAY_FLOAT: one number, whatever the transition and load;
// - DCALC_TIMING_DELAY_LIB_ARRAY: a lookup table of one or two dimensions,
//   index 1 the input transition (ns), index 2 the output load (pF),
//   evaluated by piecewise-linear interpolation and linear extrapolation;
// - DCALC_TIMING_DELAY_WAVEFORM_ARRAY: a table of current waveforms over
//   (transition, load), read only through interpolate_waveform.
// The casts cast2float and cast2libarray are the kind test. An operation a
// kind does not have is the internal error "function not supported" (get,
// interpolate_waveform) or "function not supported\n" (the others).
//
// Equal values are stored once per corner model: hash and equal find them
// (DCALC_DELAY_OPS for a KTL_HASH_SET_LITE of value pointers). Numbers are
// equal within the relative tolerance 1e-5; hashes use the exact bits, so two
// values equal within the tolerance may still be stored twice.
//
// A table is one flat float vector: the index-1 breakpoints, the index-2
// breakpoints, then the values row by row (a row per index-1 breakpoint):
//
//     shape                  m_dimension_2_offset  m_data_offset
//     two-dimensional        N1                    N1 + N2
//     one-dim. over index 1  N                     N
//     one-dim. over index 2  0                     N
//     empty                  0                     0
//
//     DCALC_TIMING_DELAY_LIB_ARRAY t;
//     t.set_lib_delay({0.1f, 0.2f}, {0.01f, 0.02f, 0.04f}, {1, 2, 3, 4, 5, 6});
//     float d;
//     t.get(d, 0.15f, 0.03f, DCALC_MAX, DCALC_RISE, DELAY_COMPONENT_DELAY);
//
// An axis evaluates at a coordinate x in the first segment whose upper
// breakpoint is not below x (the last one when there is none); the fraction
// is negative left of the axis and above 1 right of it, and exactly 1 in a
// segment of two equal breakpoints. Evaluating a table whose axes do not all
// have two breakpoints or more (the empty table left by the reduction
// included) is the internal error "table has an axis with fewer than two
// breakpoints": the check is made once per content change, the evaluation
// pays one comparison for it.
//
// Tables whose evaluation is traced (debug dump level 3 or more, or tracking
// of extrapolations or negative values, decided when the table is made)
// write a text report of each evaluation to the shared debug file and the
// extrapolations they make to the shared extrapolation file.
//
// Statistics and reduction: while collection is on (a process-wide mode of
// one thread), every evaluation of a table records the smallest and largest
// transition and load it was evaluated at; the reduction then cuts the table
// down to the segments that hold them, and a table never evaluated becomes
// empty.
//
// Internal errors carry module "DCALC" and unit
// "ddb/dcalc/dcalc_timing_delay_type".
#pragma once

#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

#include "ddb/dcalc/dcalc_fwd.h"
#include "ddb/dcalc/dcalc_timing_data.h"
#include "ktl/ktl_hash_lite_sys.h"
#include "platform/kspc/kspc_nldm_table.h"
#include "platform/kspc/kspc_waveform.h"
#include "platform/pdb/pdb_object.h"

class JSON_WRITER;
class JSON_PARSER;
class PDB_SEGMENT;
class PDB_VIRTUAL_THUNK_INFO;
class DCALC_TIMING_DELAY_FLOAT;
class DCALC_TIMING_DELAY_LIB_ARRAY;

class DCALC_TIMING_DELAY_TYPE : public PDB_VIRTUAL_OBJECT {
  public:
    // The value-sharing policy: hash by value, equal when the same pointer or
    // when the stored value's `equal` accepts the sought one.
    struct DCALC_DELAY_OPS {
        static std::uint32_t hash(const DCALC_TIMING_DELAY_TYPE* value) { return value->hash(); }
        static bool equal(const DCALC_TIMING_DELAY_TYPE* stored, const DCALC_TIMING_DELAY_TYPE* sought) {
            return stored == sought || stored->equal(sought);
        }
    };

    ~DCALC_TIMING_DELAY_TYPE() override = default;
    void serialize(PDB_SEGMENT& segment) override;
    const PDB_VIRTUAL_THUNK_INFO* pdb_thunk_info() const override;
    static const PDB_CLASS_THUNK<DCALC_TIMING_DELAY_TYPE> s_thunk;
    const void* pdb_this_ptr() const override { return this; }

    virtual void get(float& value, DCALC_TRANSITION_TIME_NS transition, DCALC_CAPACITANCE_PF load,
                     DCALC_MIN_MAX_ENUM mm, DCALC_WAVEFORM_TYPE_ENUM rf, DCALC_DELAY_COMPONENT_ENUM comp) const;
    virtual void interpolate_waveform(KSPC_WAVEFORM& waveform, DCALC_TRANSITION_TIME_NS transition,
                                      DCALC_CAPACITANCE_PF load) const;
    virtual void propagate_waveforms(std::vector<KSPC_WAVEFORM>& out, const std::vector<KSPC_WAVEFORM>& in,
                                     DCALC_MIN_MAX_ENUM mm, float value) const;
    virtual std::size_t get_memory_usage() const;
    virtual std::uint32_t hash() const;
    virtual bool equal(const DCALC_TIMING_DELAY_TYPE* other) const;
    // (less, greater): this value is below the other somewhere, above it
    // somewhere; (true, true) also for values that cannot be compared.
    virtual std::pair<bool, bool> compare(const DCALC_TIMING_DELAY_TYPE* other) const;
    virtual void invert();
    // A new value the caller owns.
    virtual DCALC_TIMING_DELAY_TYPE* copy() const;
    virtual void add_offset(float offset);
    virtual const DCALC_TIMING_DELAY_FLOAT* cast2float() const { return nullptr; }
    virtual const DCALC_TIMING_DELAY_LIB_ARRAY* cast2libarray() const { return nullptr; }
    // The value as one JSON object at the writer's position: {"data" : x} for
    // a number; "index1" and/or "index2" and "lookup_table" for a table.
    virtual void dump(JSON_WRITER& writer) const;
    // Reads one such object: a table when an index has points, a number for
    // exactly one value and no index, else null. A number outside the float
    // range is the reader's error "line %d: parse error, number out of range".
    // The caller owns the result.
    static DCALC_TIMING_DELAY_TYPE* parse(JSON_PARSER& parser);

    // The base value stores nothing; its entry builds one when an archive names it.
    DCALC_TIMING_DELAY_TYPE() = default;

  protected:
    DCALC_TIMING_DELAY_TYPE(const DCALC_TIMING_DELAY_TYPE&) = default;
    DCALC_TIMING_DELAY_TYPE& operator=(const DCALC_TIMING_DELAY_TYPE&) = default;
};

class DCALC_TIMING_DELAY_FLOAT final : public DCALC_TIMING_DELAY_TYPE {
  public:
    explicit DCALC_TIMING_DELAY_FLOAT(float value = 0.0f) : m_data(value) {}

    void serialize(PDB_SEGMENT& segment) override;
    const PDB_VIRTUAL_THUNK_INFO* pdb_thunk_info() const override;
    static const PDB_CLASS_THUNK<DCALC_TIMING_DELAY_FLOAT> s_thunk;

    void get(float& value, DCALC_TRANSITION_TIME_NS, DCALC_CAPACITANCE_PF, DCALC_MIN_MAX_ENUM, DCALC_WAVEFORM_TYPE_ENUM,
             DCALC_DELAY_COMPONENT_ENUM) const override {
        value = m_data;
    }
    std::size_t get_memory_usage() const override { return sizeof(*this); }
    std::uint32_t hash() const override;
    bool equal(const DCALC_TIMING_DELAY_TYPE* other) const override;
    std::pair<bool, bool> compare(const DCALC_TIMING_DELAY_TYPE* other) const override;
    void invert() override { m_data = -m_data; }
    DCALC_TIMING_DELAY_TYPE* copy() const override { return new DCALC_TIMING_DELAY_FLOAT(m_data); }
    void add_offset(float offset) override { m_data += offset; }
    const DCALC_TIMING_DELAY_FLOAT* cast2float() const override { return this; }
    void dump(JSON_WRITER& writer) const override;

    float get_value() const { return m_data; }

  private:
    float m_data;
};

class DCALC_TIMING_DELAY_LIB_ARRAY final : public DCALC_TIMING_DELAY_TYPE {
  public:
    // An empty table; whether its evaluations are traced comes from the
    // settings (debug dump level 3, tracking of extrapolations or negative values).
    DCALC_TIMING_DELAY_LIB_ARRAY();
    DCALC_TIMING_DELAY_LIB_ARRAY(const DCALC_TIMING_DELAY_LIB_ARRAY& other);
    DCALC_TIMING_DELAY_LIB_ARRAY& operator=(const DCALC_TIMING_DELAY_LIB_ARRAY&) = delete;

    void serialize(PDB_SEGMENT& segment) override;
    const PDB_VIRTUAL_THUNK_INFO* pdb_thunk_info() const override;
    static const PDB_CLASS_THUNK<DCALC_TIMING_DELAY_LIB_ARRAY> s_thunk;

    // One-dimensional: breakpoints of index 1 (on_index_1) or index 2, and one
    // value per breakpoint. Internal error "index1.size() == values.size()".
    void set_lib_delay(const std::vector<float>& index1, const std::vector<float>& values, bool on_index_1);
    // Two-dimensional, values row by row (index 1 selects the row). Internal
    // error "index1.size() * index2.size() == values.size()".
    void set_lib_delay(const std::vector<float>& index1, const std::vector<float>& index2,
                       const std::vector<float>& values);

    void get(float& value, DCALC_TRANSITION_TIME_NS transition, DCALC_CAPACITANCE_PF load, DCALC_MIN_MAX_ENUM,
             DCALC_WAVEFORM_TYPE_ENUM, DCALC_DELAY_COMPONENT_ENUM) const override {
        if (s_is_collecting_nldm_table_statistics_enabled) [[unlikely]]
            const_cast<DCALC_TIMING_DELAY_LIB_ARRAY*>(this)->collect_nldm_table_statistics(transition, load);
        if (m_evaluation != EVALUATION::PLAIN) [[unlikely]] {
            value = evaluate_checked(transition, load);
            return;
        }
        if (m_dimension_2_offset == 0) {
            value = evaluate_1d<false>(load);
        } else if (m_dimension_2_offset == m_data_offset) {
            value = evaluate_1d<true>(transition);
        } else {
            value = evaluate_2d(transition, load);
        }
    }
    std::size_t get_memory_usage() const override { return sizeof(*this) + m_flat_data.capacity() * sizeof(float); }
    std::uint32_t hash() const override;
    bool equal(const DCALC_TIMING_DELAY_TYPE* other) const override;
    std::pair<bool, bool> compare(const DCALC_TIMING_DELAY_TYPE* other) const override;
    void invert() override;
    DCALC_TIMING_DELAY_TYPE* copy() const override { return new DCALC_TIMING_DELAY_LIB_ARRAY(*this); }
    void add_offset(float offset) override;
    const DCALC_TIMING_DELAY_LIB_ARRAY* cast2libarray() const override { return this; }
    void dump(JSON_WRITER& writer) const override;

    // The segment of coordinate x on index 1 (ON_INDEX_1) or index 2 (the
    // segment counted from the first index-2 breakpoint) and the fraction.
    template <bool ON_INDEX_1>
    void get_index_and_fraction(float x, unsigned int& index, float& fraction) const {
        const unsigned first = ON_INDEX_1 ? 0u : m_dimension_2_offset;
        const unsigned count = ON_INDEX_1 ? m_dimension_2_offset : m_data_offset - m_dimension_2_offset;
        const float* b = m_flat_data.data() + first;
        unsigned i = 0;
        while (i + 2 < count && x > b[i + 1]) ++i;
        // The position of the segment's upper breakpoint lies inside the vector.
        if (!(first + i + 1 < m_flat_data.size())) [[unlikely]]
            fail("i < m_flat_data.size()-1", __LINE__);
        index = i;
        fraction = b[i + 1] == b[i] ? 1.0f : (x - b[i]) / (b[i + 1] - b[i]);
    }
    // Traced evaluations: the result of get plus the debug and extrapolation reports.
    template <bool TRACED, bool ON_INDEX_1>
    float evaluate_1d_lookup_table(float x) const;
    template <bool TRACED>
    float evaluate_2d_lookup_table(float transition, float load) const;
    void dump_1d_lookup_table(bool, float x, unsigned int i, float fraction, float y0, float y1, float result,
                              std::FILE* file) const;
    void dump_2d_lookup_table(float transition, unsigned int i, float f1, float load, unsigned int j, float f2,
                              float y10, float y11, float y00, float y01, float result, std::FILE* file) const;

    // Same shape and breakpoints equal within the tolerance.
    bool indexes_equal(const DCALC_TIMING_DELAY_LIB_ARRAY* other) const;
    // This table's values against the other evaluated at this table's breakpoints.
    std::pair<bool, bool> compare_unaligned_domain(const DCALC_TIMING_DELAY_LIB_ARRAY* other) const;

    // Statistics of the evaluations (one thread at a time while on).
    static void enable_collecting_nldm_table_statistics() { s_is_collecting_nldm_table_statistics_enabled = true; }
    // Turns collection off and frees every record.
    static void disable_collecting_nldm_table_statistics();
    static bool is_collecting_nldm_table_statistics_enabled() { return s_is_collecting_nldm_table_statistics_enabled; }
    void collect_nldm_table_statistics(float transition, float load);
    // Cuts the table to the segments its record covers; empties a table without one.
    void reduce_nldm_table_based_on_statistics();
    // The record of this table ([min, max] per used axis), null when none.
    static const std::vector<float>* get_nldm_table_statistics(const DCALC_TIMING_DELAY_LIB_ARRAY* table);

    std::uint32_t get_dimension_2_offset() const { return m_dimension_2_offset; }
    std::uint32_t get_data_offset() const { return m_data_offset; }
    const std::vector<float>& get_flat_data() const { return m_flat_data; }
    bool is_traced() const { return m_trace_evaluation; }
    // Whether get evaluates the table: each axis it uses has two breakpoints
    // or more and the vector holds exactly its breakpoints and values.
    bool is_evaluable() const { return m_evaluation != EVALUATION::REFUSED; }

  private:
    // What get does beyond the plain evaluation, fixed when the content or the
    // tracing changes.
    enum class EVALUATION : std::uint8_t { PLAIN, TRACED, REFUSED };

    [[noreturn]] static void fail(const char* text, int line);
    void update_evaluation();
    float evaluate_checked(float transition, float load) const;

    template <bool ON_INDEX_1>
    float evaluate_1d(float x) const {
        unsigned i;
        float f;
        get_index_and_fraction<ON_INDEX_1>(x, i, f);
        const float y0 = m_flat_data[m_data_offset + i];
        const float y1 = m_flat_data[m_data_offset + i + 1];
        return (y1 - y0) * f + y0;
    }
    float evaluate_2d(float transition, float load) const {
        unsigned i, j;
        float f1, f2;
        get_index_and_fraction<true>(transition, i, f1);
        get_index_and_fraction<false>(load, j, f2);
        const unsigned n2 = m_data_offset - m_dimension_2_offset;
        const float* base = m_flat_data.data() + m_data_offset + n2 * i + j;
        const float r0 = (base[1] - base[0]) * f2 + base[0];
        const float r1 = (base[n2 + 1] - base[n2]) * f2 + base[n2];
        return (r1 - r0) * f1 + r0;
    }
    // The value of the other table at (transition, load) on the axes this
    // table uses, by the plain evaluation.
    float evaluate_like_this(const DCALC_TIMING_DELAY_LIB_ARRAY* other, float transition, float load) const;
    void report_traced(bool two_d, float x, float load, unsigned i, float f1, unsigned j, float f2, float y0, float y1,
                       float y10, float y11, float result) const;

    std::uint32_t m_dimension_2_offset = 0;
    std::uint32_t m_data_offset = 0;
    std::vector<float> m_flat_data;
    bool m_trace_evaluation = false;
    EVALUATION m_evaluation = EVALUATION::REFUSED;

    static bool s_is_collecting_nldm_table_statistics_enabled;
};

class DCALC_TIMING_DELAY_WAVEFORM_ARRAY final : public DCALC_TIMING_DELAY_TYPE {
  public:
    DCALC_TIMING_DELAY_WAVEFORM_ARRAY() = default;
    explicit DCALC_TIMING_DELAY_WAVEFORM_ARRAY(KSPC_NLDM_TABLE table) : m_table(std::move(table)) {}

    void serialize(PDB_SEGMENT& segment) override;
    const PDB_VIRTUAL_THUNK_INFO* pdb_thunk_info() const override;
    static const PDB_CLASS_THUNK<DCALC_TIMING_DELAY_WAVEFORM_ARRAY> s_thunk;

    // The table's waveform at (transition, load), replacing the former content of `waveform`.
    void interpolate_waveform(KSPC_WAVEFORM& waveform, DCALC_TRANSITION_TIME_NS transition,
                              DCALC_CAPACITANCE_PF load) const override;
    // The object alone; the table's storage is not counted.
    std::size_t get_memory_usage() const override { return sizeof(*this); }
    // By address: waveform tables are never shared.
    std::uint32_t hash() const override;
    bool equal(const DCALC_TIMING_DELAY_TYPE*) const override { return false; }
    DCALC_TIMING_DELAY_TYPE* copy() const override { return new DCALC_TIMING_DELAY_WAVEFORM_ARRAY(m_table); }

    KSPC_NLDM_TABLE& get_table() { return m_table; }
    const KSPC_NLDM_TABLE& get_table() const { return m_table; }

  private:
    KSPC_NLDM_TABLE m_table;
};

// Delay values: numbers, lookup tables and waveform tables (see
// dcalc_timing_delay_type.h).
#include "ddb/dcalc/dcalc_timing_delay_type.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "ddb/dcalc/dcalc_bcm_timing_common.h"
#include "ddb/dcalc/dcalc_pdb_forms.h"
#include "ddb/dcalc/json_writer_sys.h"
#include "ddb/tbld/json_parser_sys.h"
#include "platform/gen/gen_number.h"
#include "platform/kspc/kspc_values_pdb.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/pdb_stl.h"
#include "platform/pdb/pdb_thunk.h"
#include "ddb/dcalc/dcalc_check.h"

#define DCALC_SOURCE_UNIT "ddb/dcalc/dcalc_timing_delay_type"

namespace {

// The tolerance of `equal` and `indexes_equal` of tables: the single-precision 1e-5.
const double s_table_equal_tolerance = static_cast<double>(1e-5f);
constexpr double TOLERANCE = 1e-5;

int compare_numbers(double a, double b, double tolerance) {
    return gen_compare_with_specified_relative_error(a, b, tolerance);
}

std::uint32_t hash_combine(std::uint32_t h, std::uint32_t x) { return h ^ (x + 0x9E3779B9u + (h << 6) + (h >> 2)); }

// Sets less or greater from one comparison; true when both are set.
bool note(int order, std::pair<bool, bool>& flags) {
    if (order < 0) flags.first = true;
    if (order > 0) flags.second = true;
    return flags.first && flags.second;
}

// The values' float arrays: the count, then the floats as one block. The
// count is checked against the bytes left (each float takes four) before the
// array is sized from it.
void xfr_float_array(PDB_SEGMENT& segment, std::vector<float>& values) {
    const std::uint32_t size = pdb_stl_detail::begin_collection(segment, values.size(), sizeof(float));
    if (segment.is_reading()) values.resize(size);
    segment.m_element_index = 0;
    segment.set_member("Val", __LINE__);
    if (segment.is_writing()) dcalc_pdb_check_bounds(values.data(), values.size());
    segment.xfr_bytes(values.data(), std::size_t(size) * sizeof(float));
    if (segment.is_reading()) dcalc_pdb_check_bounds(values.data(), values.size());
    segment.m_element_index = -1;
    segment.end_group();
}

// The base part of every value: an object of the base class with no members.
void xfr_base(PDB_SEGMENT& segment, DCALC_TIMING_DELAY_TYPE& value) {
    segment.set_member("DCALC_TIMING_DELAY_TYPE", __LINE__);
    value.DCALC_TIMING_DELAY_TYPE::serialize(segment);
}

// The process-wide records of the table statistics, by table identity.
using USED_VALUES = KTL_HASH_LITE<const DCALC_TIMING_DELAY_LIB_ARRAY*, std::vector<float>>;
USED_VALUES& used_values() {
    static USED_VALUES s_used_nldm_table_values_hash;
    return s_used_nldm_table_values_hash;
}

bool traced_by_settings() {
    return is_debug_dump_level_enabled(DEBUG_DUMP_LEVEL_DETAILED) || track_extrapolations() || track_negative_delays();
}

}  // namespace

// ---------------------------------------------------------------- base
// The base class stores nothing and opens no object.
void DCALC_TIMING_DELAY_TYPE::serialize(PDB_SEGMENT&) {}
const PDB_VIRTUAL_THUNK_INFO* DCALC_TIMING_DELAY_TYPE::pdb_thunk_info() const { return &s_thunk; }
void DCALC_TIMING_DELAY_TYPE::get(float&, DCALC_TRANSITION_TIME_NS, DCALC_CAPACITANCE_PF, DCALC_MIN_MAX_ENUM,
                                  DCALC_WAVEFORM_TYPE_ENUM, DCALC_DELAY_COMPONENT_ENUM) const {
    DCALC_FAIL("function not supported");
}
void DCALC_TIMING_DELAY_TYPE::interpolate_waveform(KSPC_WAVEFORM&, DCALC_TRANSITION_TIME_NS,
                                                   DCALC_CAPACITANCE_PF) const {
    DCALC_FAIL("function not supported");
}
void DCALC_TIMING_DELAY_TYPE::propagate_waveforms(std::vector<KSPC_WAVEFORM>&, const std::vector<KSPC_WAVEFORM>&,
                                                  DCALC_MIN_MAX_ENUM, float) const {}
std::size_t DCALC_TIMING_DELAY_TYPE::get_memory_usage() const { DCALC_FAIL("function not supported\n"); }
std::uint32_t DCALC_TIMING_DELAY_TYPE::hash() const { DCALC_FAIL("function not supported\n"); }
bool DCALC_TIMING_DELAY_TYPE::equal(const DCALC_TIMING_DELAY_TYPE*) const { DCALC_FAIL("function not supported\n"); }
std::pair<bool, bool> DCALC_TIMING_DELAY_TYPE::compare(const DCALC_TIMING_DELAY_TYPE*) const { return {true, true}; }
void DCALC_TIMING_DELAY_TYPE::invert() { DCALC_FAIL("function not supported\n"); }
DCALC_TIMING_DELAY_TYPE* DCALC_TIMING_DELAY_TYPE::copy() const { DCALC_FAIL("function not supported\n"); }
void DCALC_TIMING_DELAY_TYPE::add_offset(float) { DCALC_FAIL("function not supported\n"); }
void DCALC_TIMING_DELAY_TYPE::dump(JSON_WRITER&) const { DCALC_FAIL("function not supported\n"); }

// ---------------------------------------------------------------- number
void DCALC_TIMING_DELAY_FLOAT::serialize(PDB_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    xfr_base(segment, *this);
    if (segment.is_writing()) dcalc_pdb_check_bounds(&m_data, 1);
    PDB_XFR_MEMBER(segment, m_data);
    if (segment.is_reading()) dcalc_pdb_check_bounds(&m_data, 1);
    segment.end_object();
}
const PDB_VIRTUAL_THUNK_INFO* DCALC_TIMING_DELAY_FLOAT::pdb_thunk_info() const { return &s_thunk; }
std::uint32_t DCALC_TIMING_DELAY_FLOAT::hash() const { return std::bit_cast<std::uint32_t>(m_data); }

bool DCALC_TIMING_DELAY_FLOAT::equal(const DCALC_TIMING_DELAY_TYPE* other) const {
    const DCALC_TIMING_DELAY_FLOAT* number = other->cast2float();
    return number != nullptr && compare_numbers(number->m_data, m_data, TOLERANCE) == 0;
}

std::pair<bool, bool> DCALC_TIMING_DELAY_FLOAT::compare(const DCALC_TIMING_DELAY_TYPE* other) const {
    const DCALC_TIMING_DELAY_FLOAT* number = other->cast2float();
    if (number == nullptr) return {true, true};
    const int order = compare_numbers(m_data, number->m_data, TOLERANCE);
    return {order<0, order> 0};
}

// ---------------------------------------------------------------- table
bool DCALC_TIMING_DELAY_LIB_ARRAY::s_is_collecting_nldm_table_statistics_enabled = false;

void DCALC_TIMING_DELAY_LIB_ARRAY::fail(const char* text, int line) {
    MSG_INTERNAL_ERROR::report(text, "DCALC", DCALC_SOURCE_UNIT, line);
}

DCALC_TIMING_DELAY_LIB_ARRAY::DCALC_TIMING_DELAY_LIB_ARRAY() : m_trace_evaluation(traced_by_settings()) {
    update_evaluation();
}

DCALC_TIMING_DELAY_LIB_ARRAY::DCALC_TIMING_DELAY_LIB_ARRAY(const DCALC_TIMING_DELAY_LIB_ARRAY& other)
    : DCALC_TIMING_DELAY_TYPE(other),
      m_dimension_2_offset(other.m_dimension_2_offset),
      m_data_offset(other.m_data_offset),
      m_flat_data(other.m_flat_data),
      m_trace_evaluation(traced_by_settings()) {
    update_evaluation();
}

void DCALC_TIMING_DELAY_LIB_ARRAY::serialize(PDB_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    xfr_base(segment, *this);
    PDB_XFR_MEMBER(segment, m_dimension_2_offset);
    PDB_XFR_MEMBER(segment, m_data_offset);
    segment.set_member("m_flat_data", __LINE__);
    xfr_float_array(segment, m_flat_data);
    segment.end_object();
    update_evaluation();
}
const PDB_VIRTUAL_THUNK_INFO* DCALC_TIMING_DELAY_LIB_ARRAY::pdb_thunk_info() const { return &s_thunk; }

// A table is evaluated only when every axis it uses has two breakpoints or
// more and the vector holds exactly its breakpoints and values; anything
// else (the empty table of the reduction, a stored or read table of another
// shape) is refused by get instead of reading past the vector.
void DCALC_TIMING_DELAY_LIB_ARRAY::update_evaluation() {
    const std::size_t n1 = m_dimension_2_offset;
    const std::size_t n2 = m_data_offset >= m_dimension_2_offset ? m_data_offset - m_dimension_2_offset : 0;
    bool evaluable;
    if (m_data_offset < m_dimension_2_offset) {
        evaluable = false;
    } else if (n1 == 0 || n2 == 0) {
        const std::size_t n = n1 + n2;
        evaluable = n >= 2 && m_flat_data.size() == 2 * n;
    } else {
        evaluable = n1 >= 2 && n2 >= 2 && m_flat_data.size() == n1 + n2 + n1 * n2;
    }
    m_evaluation = !evaluable ? EVALUATION::REFUSED : m_trace_evaluation ? EVALUATION::TRACED : EVALUATION::PLAIN;
}

float DCALC_TIMING_DELAY_LIB_ARRAY::evaluate_checked(float transition, float load) const {
    if (m_evaluation == EVALUATION::REFUSED) fail("table has an axis with fewer than two breakpoints", __LINE__);
    if (m_dimension_2_offset == 0) return evaluate_1d_lookup_table<true, false>(load);
    if (m_dimension_2_offset == m_data_offset) return evaluate_1d_lookup_table<true, true>(transition);
    return evaluate_2d_lookup_table<true>(transition, load);
}

void DCALC_TIMING_DELAY_LIB_ARRAY::set_lib_delay(const std::vector<float>& index1, const std::vector<float>& values,
                                                 bool on_index_1) {
    if (index1.size() != values.size()) fail("index1.size() == values.size()", __LINE__);
    const std::size_t n = index1.size();
    m_flat_data.clear();
    m_flat_data.reserve(2 * n);
    m_data_offset = static_cast<std::uint32_t>(n);
    m_flat_data.insert(m_flat_data.end(), index1.begin(), index1.end());
    m_flat_data.insert(m_flat_data.end(), values.begin(), values.end());
    m_dimension_2_offset = on_index_1 ? static_cast<std::uint32_t>(n) : 0u;
    update_evaluation();
}

void DCALC_TIMING_DELAY_LIB_ARRAY::set_lib_delay(const std::vector<float>& index1, const std::vector<float>& index2,
                                                 const std::vector<float>& values) {
    if (index1.size() * index2.size() != values.size())
        fail("index1.size() * index2.size() == values.size()", __LINE__);
    m_flat_data.clear();
    m_flat_data.reserve(index1.size() + index2.size() + values.size());
    m_flat_data.insert(m_flat_data.end(), index1.begin(), index1.end());
    m_dimension_2_offset = static_cast<std::uint32_t>(index1.size());
    m_flat_data.insert(m_flat_data.end(), index2.begin(), index2.end());
    m_data_offset = static_cast<std::uint32_t>(index1.size() + index2.size());
    m_flat_data.insert(m_flat_data.end(), values.begin(), values.end());
    update_evaluation();
}

template <bool TRACED, bool ON_INDEX_1>
float DCALC_TIMING_DELAY_LIB_ARRAY::evaluate_1d_lookup_table(float x) const {
    if (m_evaluation == EVALUATION::REFUSED) fail("table has an axis with fewer than two breakpoints", __LINE__);
    unsigned i;
    float f;
    get_index_and_fraction<ON_INDEX_1>(x, i, f);
    const float y0 = m_flat_data[m_data_offset + i];
    const float y1 = m_flat_data[m_data_offset + i + 1];
    const float result = (y1 - y0) * f + y0;
    if constexpr (TRACED) report_traced(false, x, 0.0f, i, f, 0, 0.0f, y0, y1, 0.0f, 0.0f, result);
    return result;
}

template <bool TRACED>
float DCALC_TIMING_DELAY_LIB_ARRAY::evaluate_2d_lookup_table(float transition, float load) const {
    if (m_evaluation == EVALUATION::REFUSED) fail("table has an axis with fewer than two breakpoints", __LINE__);
    unsigned i, j;
    float f1, f2;
    get_index_and_fraction<true>(transition, i, f1);
    get_index_and_fraction<false>(load, j, f2);
    const unsigned n2 = m_data_offset - m_dimension_2_offset;
    const float* base = m_flat_data.data() + m_data_offset + n2 * i + j;
    const float y00 = base[0], y01 = base[1], y10 = base[n2], y11 = base[n2 + 1];
    const float r0 = (y01 - y00) * f2 + y00;
    const float r1 = (y11 - y10) * f2 + y10;
    const float result = (r1 - r0) * f1 + r0;
    if constexpr (TRACED) report_traced(true, transition, load, i, f1, j, f2, y00, y01, y10, y11, result);
    return result;
}

template float DCALC_TIMING_DELAY_LIB_ARRAY::evaluate_1d_lookup_table<true, true>(float) const;
template float DCALC_TIMING_DELAY_LIB_ARRAY::evaluate_1d_lookup_table<true, false>(float) const;
template float DCALC_TIMING_DELAY_LIB_ARRAY::evaluate_2d_lookup_table<true>(float, float) const;
template float DCALC_TIMING_DELAY_LIB_ARRAY::evaluate_2d_lookup_table<false>(float, float) const;

// The debug report (debug level 3) and the extrapolation report of one
// evaluation. For one dimension y0, y1 are the segment's values; for two,
// (y0, y1) the row i and (y10, y11) the row i + 1.
void DCALC_TIMING_DELAY_LIB_ARRAY::report_traced(bool two_d, float x, float load, unsigned i, float f1, unsigned j,
                                                 float f2, float y0, float y1, float y10, float y11,
                                                 float result) const {
    auto write_report = [&](std::FILE* file) {
        if (two_d) {
            dump_2d_lookup_table(x, i, f1, load, j, f2, y10, y11, y0, y1, result, file);
        } else {
            dump_1d_lookup_table(true, x, i, f1, y0, y1, result, file);
        }
    };
    if (is_debug_dump_level_enabled(DEBUG_DUMP_LEVEL_DETAILED)) {
        if (std::FILE* file = get_dcalc_debug_file_exclusive()) {
            std::fputs("\n#######################START#######################\n", file);
            write_report(file);
            std::fputs("########################END########################\n", file);
        }
        release_dcalc_debug_file();
    }
    const bool extrapolations = track_extrapolations();
    if (!extrapolations && !track_negative_delays()) return;
    std::FILE* file = get_dcalc_extrapolations_file_exclusive();
    if (file == nullptr) {
        release_dcalc_extrapolations_file();
        return;
    }
    bool warned = false;
    if (extrapolations) {
        if (!two_d) {
            if (f1 < 0.0f || f1 > 1.0f) {
                std::fprintf(
                    file,
                    f1 < 0.0f
                        ? "\nWARNING: Extrapolating: Parameter for Index1 (%e) is out of range on the LEFT of table.\n"
                        : "\nWARNING: Extrapolating: Parameter for Index1 (%e) is out of range on the RIGHT of "
                          "table.\n",
                    static_cast<double>(x));
                warned = true;
            }
        } else {
            if (f1 < 0.0f || f1 > 1.0f) {
                std::fprintf(
                    file,
                    f1 < 0.0f
                        ? "\nWARNING: Extrapolating: Parameter for Index1 (%e) is out of range on the TOP of table.\n"
                        : "\nWARNING: Extrapolating: Parameter for Index1 (%e) is out of range on the BOTTOM of "
                          "table.\n",
                    static_cast<double>(x));
                warned = true;
            }
            if (f2 < 0.0f || f2 > 1.0f) {
                std::fprintf(
                    file,
                    f2 < 0.0f
                        ? "\nWARNING: Extrapolating: Parameter for Index2 (%e) is out of range on the LEFT of table.\n"
                        : "\nWARNING: Extrapolating: Parameter for Index2 (%e) is out of range on the RIGHT of "
                          "table.\n",
                    static_cast<double>(load));
                warned = true;
            }
        }
    } else if (result < 0.0f) {
        std::fputs("\nWARNING: Extrapolated to negative value!\n", file);
        warned = true;
    }
    if (warned) {
        msg_vdebug_impl(MSG_D_LEVEL_2,
                        "TIMING CHECK FAILED: EXTRAPOLATED OUTSIDE THE NLDM LUT RANGE, SEE FILE "
                        "dcalc_extrapolate_dump*.txt FOR MORE DETAILS");
        write_report(file);
    }
    release_dcalc_extrapolations_file();
}

void DCALC_TIMING_DELAY_LIB_ARRAY::dump_1d_lookup_table(bool, float x, unsigned int i, float fraction, float y0,
                                                        float y1, float result, std::FILE* file) const {
    const unsigned n = m_data_offset;
    std::fputs("1-D Lookup-Table\n", file);
    std::fputs(
        m_dimension_2_offset != 0 ? "Using Parameter 1 for Calculation\n" : "Using Parameter 2 for Calculation\n",
        file);
    std::fprintf(file, "Parameter for Index1: %e\n", static_cast<double>(x));
    std::fputs("Lookup-Table Contents:\n", file);
    std::fputs("Index1\n", file);
    for (unsigned k = 0; k < n; ++k)
        std::fprintf(file, "%e\t%e\n", static_cast<double>(m_flat_data[k]),
                     static_cast<double>(m_flat_data[m_data_offset + k]));
    std::fprintf(file, "Chosen Index1 Range: %d - %d\n", static_cast<int>(i), static_cast<int>(i + 1));
    std::fprintf(file, "Index1 Fraction: %e\n", static_cast<double>(fraction));
    std::fputs("Chosen part of the table:\n", file);
    std::fputs("Index1\n", file);
    std::fprintf(file, "%e\t%e\n", static_cast<double>(m_flat_data[i]), static_cast<double>(y0));
    std::fprintf(file, "%e\t%e\n", static_cast<double>(m_flat_data[i + 1]), static_cast<double>(y1));
    std::fprintf(file, "FINAL VALUE: %e\n", static_cast<double>(result));
}

void DCALC_TIMING_DELAY_LIB_ARRAY::dump_2d_lookup_table(float transition, unsigned int i, float f1, float load,
                                                        unsigned int j, float f2, float y10, float y11, float y00,
                                                        float y01, float result, std::FILE* file) const {
    const unsigned n1 = m_dimension_2_offset;
    const unsigned n2 = m_data_offset - m_dimension_2_offset;
    const float* index2 = m_flat_data.data() + n1;
    std::fputs("2-D Lookup-Table\n", file);
    std::fprintf(file, "Parameter for Index1: %e\n", static_cast<double>(transition));
    std::fprintf(file, "Parameter for Index2: %e\n", static_cast<double>(load));
    std::fputs("Lookup-Table Contents:\n", file);
    std::fputs("Index1/Index2", file);
    for (unsigned k = 0; k < n2; ++k) std::fprintf(file, "\t%e", static_cast<double>(index2[k]));
    std::fputs("\n", file);
    for (unsigned r = 0; r < n1; ++r) {
        std::fprintf(file, "%e\t", static_cast<double>(m_flat_data[r]));
        for (unsigned k = 0; k < n2; ++k)
            std::fprintf(file, "%e\t", static_cast<double>(m_flat_data[m_data_offset + r * n2 + k]));
        std::fputs("\n", file);
    }
    std::fprintf(file, "Chosen Index1 Range: %d - %d\n", static_cast<int>(i), static_cast<int>(i + 1));
    std::fprintf(file, "Chosen Index2 Range: %d - %d\n", static_cast<int>(j), static_cast<int>(j + 1));
    std::fprintf(file, "Index1 Fraction: %e\n", static_cast<double>(f1));
    std::fprintf(file, "Index2 Fraction: %e\n", static_cast<double>(f2));
    std::fputs("Chosen part of the table:\n", file);
    std::fputs("Index1/Index2", file);
    std::fprintf(file, "\t%e\t%e\n", static_cast<double>(index2[j]), static_cast<double>(index2[j + 1]));
    std::fprintf(file, "%e\t%e\t%e\n", static_cast<double>(m_flat_data[i]), static_cast<double>(y00),
                 static_cast<double>(y01));
    std::fprintf(file, "%e\t%e\t%e\n", static_cast<double>(m_flat_data[i + 1]), static_cast<double>(y10),
                 static_cast<double>(y11));
    std::fprintf(file, "FINAL VALUE: %e\n", static_cast<double>(result));
}

std::uint32_t DCALC_TIMING_DELAY_LIB_ARRAY::hash() const {
    std::uint32_t h = 0;
    for (std::size_t k = m_data_offset; k < m_flat_data.size(); ++k)
        h = hash_combine(h, std::bit_cast<std::uint32_t>(m_flat_data[k]));
    return h;
}

bool DCALC_TIMING_DELAY_LIB_ARRAY::equal(const DCALC_TIMING_DELAY_TYPE* other) const {
    const DCALC_TIMING_DELAY_LIB_ARRAY* table = other->cast2libarray();
    if (table == nullptr || table->m_dimension_2_offset != m_dimension_2_offset ||
        table->m_data_offset != m_data_offset)
        return false;
    if (table->m_flat_data.size() != m_flat_data.size()) fail("fd->m_flat_data.size() == m_flat_data.size()", __LINE__);
    for (std::size_t k = 0; k < m_flat_data.size(); ++k) {
        if (compare_numbers(m_flat_data[k], table->m_flat_data[k], s_table_equal_tolerance) != 0) return false;
    }
    return true;
}

bool DCALC_TIMING_DELAY_LIB_ARRAY::indexes_equal(const DCALC_TIMING_DELAY_LIB_ARRAY* other) const {
    if (other == nullptr || other->m_dimension_2_offset != m_dimension_2_offset ||
        other->m_data_offset != m_data_offset)
        return false;
    for (std::size_t k = 0; k < m_data_offset && k < m_flat_data.size() && k < other->m_flat_data.size(); ++k) {
        if (compare_numbers(m_flat_data[k], other->m_flat_data[k], s_table_equal_tolerance) != 0) return false;
    }
    if (other->m_flat_data.size() != m_flat_data.size()) fail("fd->m_flat_data.size() == m_flat_data.size()", __LINE__);
    return true;
}

std::pair<bool, bool> DCALC_TIMING_DELAY_LIB_ARRAY::compare(const DCALC_TIMING_DELAY_TYPE* other) const {
    const DCALC_TIMING_DELAY_LIB_ARRAY* table = other->cast2libarray();
    if (table == nullptr) return {true, true};
    if (indexes_equal(table)) {
        std::pair<bool, bool> flags{false, false};
        for (std::size_t k = m_data_offset; k < m_flat_data.size(); ++k) {
            if (note(compare_numbers(m_flat_data[k], table->m_flat_data[k], TOLERANCE), flags)) return flags;
        }
        return flags;
    }
    const std::pair<bool, bool> a = compare_unaligned_domain(table);
    const std::pair<bool, bool> b = table->compare_unaligned_domain(this);
    return {a.first || b.second, a.second || b.first};
}

float DCALC_TIMING_DELAY_LIB_ARRAY::evaluate_like_this(const DCALC_TIMING_DELAY_LIB_ARRAY* other, float transition,
                                                       float load) const {
    if (m_dimension_2_offset == 0) return other->evaluate_1d<false>(load);
    if (m_dimension_2_offset == m_data_offset) return other->evaluate_1d<true>(transition);
    return other->evaluate_2d(transition, load);
}

// Tables of different shapes (or a table that cannot be evaluated) are not
// comparable: (true, true), without evaluating anything.
std::pair<bool, bool> DCALC_TIMING_DELAY_LIB_ARRAY::compare_unaligned_domain(
    const DCALC_TIMING_DELAY_LIB_ARRAY* other) const {
    auto shape = [](const DCALC_TIMING_DELAY_LIB_ARRAY* t) {
        return t->m_dimension_2_offset == 0 ? 1 : t->m_dimension_2_offset == t->m_data_offset ? 2 : 3;
    };
    if (other == nullptr || m_evaluation == EVALUATION::REFUSED || other->m_evaluation == EVALUATION::REFUSED ||
        shape(this) != shape(other))
        return {true, true};
    std::pair<bool, bool> flags{false, false};
    if (shape(this) != 3) {
        for (unsigned k = 0; k < m_data_offset; ++k) {
            const float x = m_flat_data[k];
            const float there = evaluate_like_this(other, x, x);
            if (note(compare_numbers(m_flat_data[m_data_offset + k], there, TOLERANCE), flags)) return flags;
        }
        return flags;
    }
    const unsigned n1 = m_dimension_2_offset;
    const unsigned n2 = m_data_offset - m_dimension_2_offset;
    for (unsigned r = 0; r < n1; ++r) {
        for (unsigned c = 0; c < n2; ++c) {
            const float there = other->evaluate_2d(m_flat_data[r], m_flat_data[n1 + c]);
            if (note(compare_numbers(m_flat_data[m_data_offset + r * n2 + c], there, TOLERANCE), flags)) return flags;
        }
    }
    return flags;
}

void DCALC_TIMING_DELAY_LIB_ARRAY::invert() {
    for (std::size_t k = m_data_offset; k < m_flat_data.size(); ++k) m_flat_data[k] = -m_flat_data[k];
}

void DCALC_TIMING_DELAY_LIB_ARRAY::add_offset(float offset) {
    for (std::size_t k = m_data_offset; k < m_flat_data.size(); ++k) m_flat_data[k] += offset;
}

// ---------------------------------------------------------------- statistics and reduction
void DCALC_TIMING_DELAY_LIB_ARRAY::disable_collecting_nldm_table_statistics() {
    s_is_collecting_nldm_table_statistics_enabled = false;
    used_values().clear();
}

const std::vector<float>* DCALC_TIMING_DELAY_LIB_ARRAY::get_nldm_table_statistics(
    const DCALC_TIMING_DELAY_LIB_ARRAY* table) {
    const USED_VALUES& values = used_values();
    const auto it = values.find(table);
    return it == values.end() ? nullptr : &it->second;
}

void DCALC_TIMING_DELAY_LIB_ARRAY::collect_nldm_table_statistics(float transition, float load) {
    USED_VALUES& values = used_values();
    auto it = values.find(this);
    if (it == values.end()) {
        if (m_dimension_2_offset == 0) {
            values.insert_impl(this, {load, load});
        } else if (m_dimension_2_offset == m_data_offset) {
            values.insert_impl(this, {transition, transition});
        } else {
            values.insert_impl(this, {transition, transition, load, load});
        }
        return;
    }
    std::vector<float>& record = it->second;
    auto widen = [&](float x, std::size_t slot) {
        if (compare_numbers(x, record[slot], TOLERANCE) < 0) record[slot] = x;
        if (compare_numbers(x, record[slot + 1], TOLERANCE) > 0) record[slot + 1] = x;
    };
    if (m_dimension_2_offset == 0) {
        widen(load, 0);
    } else if (m_dimension_2_offset == m_data_offset) {
        widen(transition, 0);
    } else {
        widen(transition, 0);
        widen(load, 2);
    }
}

void DCALC_TIMING_DELAY_LIB_ARRAY::reduce_nldm_table_based_on_statistics() {
    const std::vector<float>* record = get_nldm_table_statistics(this);
    if (record == nullptr) {
        set_lib_delay({}, {}, true);
        return;
    }
    unsigned lo, hi;
    float f;
    if (m_dimension_2_offset == 0 || m_dimension_2_offset == m_data_offset) {
        const bool on_index_1 = m_dimension_2_offset != 0;
        if (on_index_1) {
            get_index_and_fraction<true>((*record)[0], lo, f);
            get_index_and_fraction<true>((*record)[1], hi, f);
        } else {
            get_index_and_fraction<false>((*record)[0], lo, f);
            get_index_and_fraction<false>((*record)[1], hi, f);
        }
        if (!(hi < m_data_offset - 1)) fail("max_value < m_data_offset-1", __LINE__);
        const std::vector<float> index(m_flat_data.begin() + lo, m_flat_data.begin() + hi + 2);
        const std::vector<float> values(m_flat_data.begin() + m_data_offset + lo,
                                        m_flat_data.begin() + m_data_offset + hi + 2);
        set_lib_delay(index, values, on_index_1);
        return;
    }
    unsigned j_lo, j_hi;
    get_index_and_fraction<true>((*record)[0], lo, f);
    get_index_and_fraction<true>((*record)[1], hi, f);
    if (!(hi < m_dimension_2_offset - 1)) fail("index1_max_value < m_dimension_2_offset-1", __LINE__);
    get_index_and_fraction<false>((*record)[2], j_lo, f);
    get_index_and_fraction<false>((*record)[3], j_hi, f);
    if (!(j_hi < m_data_offset - m_dimension_2_offset - 1))
        fail("index2_max_value < m_data_offset - m_dimension_2_offset - 1", __LINE__);
    const unsigned n2 = m_data_offset - m_dimension_2_offset;
    const std::vector<float> index1(m_flat_data.begin() + lo, m_flat_data.begin() + hi + 2);
    const std::vector<float> index2(m_flat_data.begin() + m_dimension_2_offset + j_lo,
                                    m_flat_data.begin() + m_dimension_2_offset + j_hi + 2);
    std::vector<float> values;
    values.reserve(index1.size() * index2.size());
    for (unsigned r = lo; r <= hi + 1; ++r) {
        for (unsigned k = j_lo; k <= j_hi + 1; ++k) values.push_back(m_flat_data[m_data_offset + r * n2 + k]);
    }
    set_lib_delay(index1, index2, values);
}

// ---------------------------------------------------------------- waveform table
// The table travels in place by the delay engine's own form, on the shared
// segment view.
void DCALC_TIMING_DELAY_WAVEFORM_ARRAY::serialize(PDB_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    xfr_base(segment, *this);
    PDB_XFR_MEMBER(segment.as<PDB_SEGMENT_TEMPLATE<PDB_ANY_SEG_BASE>>(), m_table);
    // The build readies every entry for interpolation: an archive holding
    // one without its level grid is damaged, and refused as such rather than
    // met by the calculation.
    if (segment.is_reading()) {
        for (const KSPC_NLDM_TABLE::ENTRY_HANDLE& entry : m_table.get_2d_table()) {
            if (entry->m_level_times.size() != KSPC_NLDM_LEVEL_COUNT + 1)
                pdb_internal_error("%s", "a waveform table entry is not prepared for interpolation");
        }
    }
    segment.end_object();
}
const PDB_VIRTUAL_THUNK_INFO* DCALC_TIMING_DELAY_WAVEFORM_ARRAY::pdb_thunk_info() const { return &s_thunk; }

void DCALC_TIMING_DELAY_WAVEFORM_ARRAY::interpolate_waveform(KSPC_WAVEFORM& waveform,
                                                             DCALC_TRANSITION_TIME_NS transition,
                                                             DCALC_CAPACITANCE_PF load) const {
    waveform = m_table.interpolate<KSPC_WAVEFORM>(transition, load);
}

std::uint32_t DCALC_TIMING_DELAY_WAVEFORM_ARRAY::hash() const {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(this) / 8);
}

// ---------------------------------------------------------------- JSON form
void DCALC_TIMING_DELAY_FLOAT::dump(JSON_WRITER& writer) const {
    writer.start_object();
    writer.write_keyword("data");
    writer.write_value(m_data);
    writer.end_scope();
}

void DCALC_TIMING_DELAY_LIB_ARRAY::dump(JSON_WRITER& writer) const {
    auto write_array = [&](std::size_t from, std::size_t to) {
        writer.start_array(JSON_ELEMENT_MULTI_LINE);
        for (std::size_t k = from; k < to; ++k) writer.write_value(m_flat_data[k]);
        writer.end_scope();
    };
    const std::size_t size = m_flat_data.size();
    writer.start_object();
    if (m_dimension_2_offset > 0 && m_dimension_2_offset < m_data_offset) {
        writer.write_keyword("index1");
        write_array(0, m_dimension_2_offset);
        writer.write_keyword("index2");
        write_array(m_dimension_2_offset, m_data_offset);
        writer.write_keyword("lookup_table");
        writer.start_array(JSON_ELEMENT_MULTI_LINE);
        const std::size_t n2 = m_data_offset - m_dimension_2_offset;
        for (std::size_t row = m_data_offset; row < size; row += n2) {
            writer.start_array(JSON_ELEMENT_SINGLE_LINE);
            for (std::size_t k = row; k < row + n2 && k < size; ++k) writer.write_value(m_flat_data[k]);
            writer.end_scope();
        }
        writer.end_scope();
    } else {
        writer.write_keyword(m_dimension_2_offset != 0 ? "index1" : "index2");
        write_array(0, std::min<std::size_t>(m_data_offset, size));
        writer.write_keyword("lookup_table");
        writer.start_array(JSON_ELEMENT_MULTI_LINE);
        writer.start_array(JSON_ELEMENT_SINGLE_LINE);
        for (std::size_t k = m_data_offset; k < size; ++k) writer.write_value(m_flat_data[k]);
        writer.end_scope();
        writer.end_scope();
    }
    writer.end_scope();
}

namespace {

// The number at the parser's position as a float. A value beyond the float
// range is refused with the reader's error; one too small for a normal float
// becomes a subnormal or zero.
float parse_float(JSON_PARSER& parser) {
    const std::string_view text = parser.parse_number_string();
    const GEN_NUMBER<float> number = gen_parse_number<float>(text, gen_number_rules_strtod());
    const float value = number.m_value;
    if (std::isinf(value) && number.m_status == GEN_NUMBER_STATUS::OUT_OF_RANGE)
        MSG_FAIL(ZOLTRA::fmt_sprintf("line %d: parse error, number out of range", parser.line_number()),
                 JSON_PARSER_MODULE_TAG, "h/json_parser_sys");
    return value;
}

void parse_number_array(JSON_PARSER& parser, std::vector<float>& out) {
    for (JSON_ARRAY_PARSER array(parser); !array.at_end(); array.next()) out.push_back(parse_float(parser));
}

}  // namespace

DCALC_TIMING_DELAY_TYPE* DCALC_TIMING_DELAY_TYPE::parse(JSON_PARSER& parser) {
    std::vector<float> index1, index2, values;
    for (JSON_OBJECT_PARSER object(parser); !object.at_end(); object.next()) {
        const std::string_view key = object.key();
        if (key == "index1") {
            parse_number_array(parser, index1);
        } else if (key == "index2") {
            parse_number_array(parser, index2);
        } else if (key == "lookup_table") {
            for (JSON_ARRAY_PARSER rows(parser); !rows.at_end(); rows.next()) {
                parser.skip_whitespace();
                parse_number_array(parser, values);
            }
        } else if (key == "data") {
            values.push_back(parse_float(parser));
        }
    }
    if (!index1.empty() || !index2.empty()) {
        auto table = std::make_unique<DCALC_TIMING_DELAY_LIB_ARRAY>();
        if (!index1.empty() && !index2.empty()) {
            table->set_lib_delay(index1, index2, values);
        } else if (!index1.empty()) {
            table->set_lib_delay(index1, values, true);
        } else {
            table->set_lib_delay(index2, values, false);
        }
        return table.release();
    }
    if (values.size() == 1) return new DCALC_TIMING_DELAY_FLOAT(values[0]);
    return nullptr;
}

/*
 * Stores, compares and hashes the circuits of nets and their resistors and capacitors, and guards
 * reads from database files mapped into memory. RC data is filled in a heap object, then copied
 * into one block of a shared segment; circuits and templates are built from TEMPORARY keys, which
 * can be ordered and compared. A circuit points to a shared template by offset and reaches its RC
 * data by index. DSPF_MAPPED_TEMPLATES registers each mapped file in a global slot table, and the
 * accessors look up their own address there to decide whether stored offsets and counts must be
 * tested against the file. Registration must therefore come before a mapped circuit is read.
 */
#include "ddb/dspf/dspf_circuit.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <ostream>
#include <set>
#include <stdexcept>
#include <tuple>

#include "ddb/dspf/dspf_check.h"
#include "ddb/dspf/dspf_wire_info.h"
#include "platform/cfg/cfg.h"

#define DSPF_SOURCE_UNIT "ddb/dspf/dspf_circuit"

struct DSPF_CIRCUIT_LAYOUT {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    static_assert(sizeof(DSPF_RC_DATA) == 32 && alignof(DSPF_RC_DATA) == 8);
    static_assert(offsetof(DSPF_RC_DATA, m_allocator) == 0);
    static_assert(offsetof(DSPF_RC_DATA, m_number_of_nodes) == 8);
    static_assert(offsetof(DSPF_RC_DATA, m_number_of_resistors) == 10);
    static_assert(offsetof(DSPF_RC_DATA, m_is_autofilled) == 12);
    static_assert(offsetof(DSPF_RC_DATA, m_resistors) == 16);
    static_assert(offsetof(DSPF_RC_DATA, m_capacitors) == 24);
    static_assert(sizeof(DSPF_CIRCUIT_TEMPLATE) == 40 && alignof(DSPF_CIRCUIT_TEMPLATE) == 8);
    static_assert(offsetof(DSPF_CIRCUIT_TEMPLATE, m_circuit_node_and_kspc_switch_model_ids) == 0);
    static_assert(offsetof(DSPF_CIRCUIT_TEMPLATE, m_num_dygr_matched_loads) == 32);
    static_assert(offsetof(DSPF_CIRCUIT_TEMPLATE, m_num_internal_loads) == 34);
    static_assert(offsetof(DSPF_CIRCUIT_TEMPLATE, m_total_num_physical_loads) == 36);
    // The size follows from the parts: 8 bytes of template offset, 32 of gid list and two 4-byte
    // indices give 48, with no padding.
    static_assert(sizeof(DSPF_CIRCUIT) == 48 && alignof(DSPF_CIRCUIT) == 8);
    static_assert(offsetof(DSPF_CIRCUIT, m_template) == 0);
    static_assert(offsetof(DSPF_CIRCUIT, m_non_dygr_matched_load_gids) == 8);
    static_assert(offsetof(DSPF_CIRCUIT, m_rc_data_index) == 40);
    static_assert(offsetof(DSPF_CIRCUIT, m_sram_indices_index) == 44);
    static_assert(sizeof(DSPF_COMPRESSED_CIRCUITS) == 160);
    static_assert(offsetof(DSPF_COMPRESSED_CIRCUITS, m_circuit_mapping) == 32);
    static_assert(offsetof(DSPF_COMPRESSED_CIRCUITS, m_is_from_mcf) == 64);
    static_assert(offsetof(DSPF_COMPRESSED_CIRCUITS, m_rpi_circuit_index) == 96);
#pragma GCC diagnostic pop
};

// ---------------------------------------------------------------- heap RC data

DSPF_TRANSIENT_RC_DATA::DSPF_TRANSIENT_RC_DATA(DSPF_TRANSIENT_RC_DATA const& other)
    : m_number_of_nodes(other.m_number_of_nodes),
      m_number_of_resistors(other.m_number_of_resistors),
      m_is_autofilled(other.m_is_autofilled),
      m_reserved_resistors(other.m_number_of_resistors) {
    // The copy reserves just the resistors in use, so it is full at once: a source with 5 reserved
    // and 3 added yields 3 of 3, and a further add_resistor fails its check. With a count of 0 the
    // array stays null, which set_number_of_resistors requires.
    if (m_number_of_resistors != 0) {
        m_resistors.reset(new DSPF_RESISTOR[m_number_of_resistors]);
        std::copy_n(other.m_resistors.get(), m_number_of_resistors, m_resistors.get());
    }
    if (m_number_of_nodes != 0) {
        m_capacitors.reset(new float[m_number_of_nodes]);
        std::copy_n(other.m_capacitors.get(), m_number_of_nodes, m_capacitors.get());
    }
}

// The counts are zeroed along with the moved arrays, so the source is back in the state that
// set_number_of_resistors and set_number_of_nodes demand and can be filled anew.
DSPF_TRANSIENT_RC_DATA::DSPF_TRANSIENT_RC_DATA(DSPF_TRANSIENT_RC_DATA&& other) noexcept
    : m_number_of_nodes(std::exchange(other.m_number_of_nodes, 0)),
      m_number_of_resistors(std::exchange(other.m_number_of_resistors, 0)),
      m_is_autofilled(std::exchange(other.m_is_autofilled, false)),
      m_resistors(std::move(other.m_resistors)),
      m_capacitors(std::move(other.m_capacitors)),
      m_reserved_resistors(std::exchange(other.m_reserved_resistors, 0)) {}

DSPF_TRANSIENT_RC_DATA& DSPF_TRANSIENT_RC_DATA::operator=(DSPF_TRANSIENT_RC_DATA const& other) {
    // The copy is completed in a temporary before this object changes, so an allocation that
    // throws leaves the old contents in place.
    if (this != &other) *this = DSPF_TRANSIENT_RC_DATA(other);
    return *this;
}

DSPF_TRANSIENT_RC_DATA& DSPF_TRANSIENT_RC_DATA::operator=(DSPF_TRANSIENT_RC_DATA&& other) noexcept {
    if (this != &other) {
        m_number_of_nodes = std::exchange(other.m_number_of_nodes, 0);
        m_number_of_resistors = std::exchange(other.m_number_of_resistors, 0);
        m_is_autofilled = std::exchange(other.m_is_autofilled, false);
        m_resistors = std::move(other.m_resistors);
        m_capacitors = std::move(other.m_capacitors);
        m_reserved_resistors = std::exchange(other.m_reserved_resistors, 0);
    }
    return *this;
}

// Reserves room but leaves m_number_of_resistors at 0; add_resistor raises it one at a time. A
// second call fails even before the first resistor is added, because the array is no longer null.
// A count of 0 reserves nothing and leaves the object open to another call.
void DSPF_TRANSIENT_RC_DATA::set_number_of_resistors(std::uint16_t count) {
    DSPF_CHECK(m_number_of_resistors == 0, "m_number_of_resistors == 0");
    DSPF_CHECK(m_resistors == nullptr, "m_resistors == nullptr");
    if (count == 0) return;
    m_resistors.reset(new DSPF_RESISTOR[count]());
    m_reserved_resistors = count;
}

void DSPF_TRANSIENT_RC_DATA::add_resistor(DSPF_RESISTOR const& resistor) {
    // The reserved room is the bound: past it the write would leave the
    // array (or go through the null array of a count of 0).
    DSPF_CHECK(m_number_of_resistors < m_reserved_resistors, "m_number_of_resistors < m_reserved_resistors");
    m_resistors[m_number_of_resistors++] = resistor;
}

// Unlike the resistors, the nodes count as present at once. The trailing parentheses zero the
// floats, which add_capacitor needs because it adds to what is there.
void DSPF_TRANSIENT_RC_DATA::set_number_of_nodes(std::uint16_t count) {
    DSPF_CHECK(m_number_of_nodes == 0, "m_number_of_nodes == 0");
    DSPF_CHECK(m_capacitors == nullptr, "m_capacitors == nullptr");
    if (count == 0) return;
    m_number_of_nodes = count;
    m_capacitors.reset(new float[count]());
}

// Accumulates, so several capacitors may land on one node, and returns the node's new sum: 0.5 and
// then 0.25 on node 2 return 0.5 and then 0.75. The node count must have been set first, since
// with 0 nodes every id is refused.
float DSPF_TRANSIENT_RC_DATA::add_capacitor(float value, std::int16_t node_id) {
    DSPF_CHECK(0 <= node_id && node_id < m_number_of_nodes, "0 <= node_id && node_id < m_number_of_nodes");
    return m_capacitors[node_id] += value;
}

// ---------------------------------------------------------------- stored RC data

DSPF_RC_DATA::DSPF_RC_DATA(shm_allocator_t<char> const& allocator, DSPF_TRANSIENT_RC_DATA const& heap)
    : m_allocator(allocator),
      m_number_of_nodes(heap.m_number_of_nodes),
      m_number_of_resistors(heap.m_number_of_resistors),
      m_is_autofilled(heap.m_is_autofilled ? 1 : 0) {
    // Both arrays in one block of the segment, the capacitors right after
    // the resistors: one allocation header per circuit instead of two, and
    // the two arrays a reader walks side by side.
    std::size_t const resistor_bytes = std::size_t{m_number_of_resistors} * sizeof(DSPF_RESISTOR);
    // With 2 resistors and 3 nodes the block is two DSPF_RESISTOR records followed by 12 bytes of
    // floats. Widening the 16-bit counts to size_t first keeps the products from being computed in
    // a narrower type.
    std::size_t const bytes = resistor_bytes + std::size_t{m_number_of_nodes} * sizeof(float);
    // Lets the floats start right behind any number of resistors without padding;
    // free_res_and_cap_arrays relies on that exact adjacency.
    static_assert(sizeof(DSPF_RESISTOR) % alignof(float) == 0);
    char* const block = bytes == 0 ? nullptr : static_cast<char*>(m_allocator.get_segment_manager()->allocate(bytes));
    DSPF_RESISTOR* const resistors = m_number_of_resistors == 0 ? nullptr : reinterpret_cast<DSPF_RESISTOR*>(block);
    // Without resistors resistor_bytes is 0, so the capacitors start the block themselves and are
    // later freed as a block of their own. An absent array is stored as null, not as a pointer to
    // its empty place.
    float* const capacitors = m_number_of_nodes == 0 ? nullptr : reinterpret_cast<float*>(block + resistor_bytes);
    if (resistors != nullptr) std::copy_n(heap.m_resistors.get(), m_number_of_resistors, resistors);
    if (capacitors != nullptr) std::copy_n(heap.m_capacitors.get(), m_number_of_nodes, capacitors);
    m_resistors = resistors;
    m_capacitors = capacitors;
}

// Takes over the arrays without freeing those this object holds, so the caller must have none or
// have released them. Nulling the source leaves each block with one owner; otherwise both objects
// would deallocate it. The allocator is not touched.
void DSPF_RC_DATA::take(DSPF_RC_DATA& other) noexcept {
    m_number_of_nodes = std::exchange(other.m_number_of_nodes, 0);
    m_number_of_resistors = std::exchange(other.m_number_of_resistors, 0);
    m_is_autofilled = std::exchange(other.m_is_autofilled, 0);
    m_resistors = other.m_resistors;
    m_capacitors = other.m_capacitors;
    other.m_resistors = nullptr;
    other.m_capacitors = nullptr;
}

DSPF_RC_DATA::DSPF_RC_DATA(DSPF_RC_DATA&& other) noexcept : m_allocator(other.m_allocator) { take(other); }

DSPF_RC_DATA& DSPF_RC_DATA::operator=(DSPF_RC_DATA&& other) {
    // The arrays go back to the segment manager of the object's own allocator, so they may change
    // hands only within one segment. The check stands before the self-assignment test and before
    // anything is freed.
    DSPF_CHECK(m_allocator == other.m_allocator, "m_allocator == rc_data.m_allocator");
    if (this != &other) {
        free_res_and_cap_arrays();
        take(other);
    }
    return *this;
}

void DSPF_RC_DATA::free_res_and_cap_arrays() {
    // Capacitors right after the resistors share their block (as the
    // constructor stores them); elsewhere they are a block of their own (two
    // blocks are never adjacent without an allocation header between them).
    char* const resistors = reinterpret_cast<char*>(m_resistors.get());
    // The test for a shared block uses m_number_of_resistors, so it must run before the counts are
    // cleared. In a shared block, the capacitor pointer lies inside the allocation and must not be
    // passed to deallocate; freeing the resistors releases both. If there are no resistors, the
    // capacitors are freed alone.
    char* const capacitors = reinterpret_cast<char*>(m_capacitors.get());
    bool const shared =
        resistors != nullptr && capacitors == resistors + std::size_t{m_number_of_resistors} * sizeof(DSPF_RESISTOR);
    if (capacitors != nullptr && !shared) m_allocator.get_segment_manager()->deallocate(capacitors);
    if (resistors != nullptr) m_allocator.get_segment_manager()->deallocate(resistors);
    m_number_of_nodes = 0;
    m_number_of_resistors = 0;
    m_is_autofilled = 0;
    m_resistors = nullptr;
    m_capacitors = nullptr;
}

// The target must be fresh, because both set_number_of calls refuse one that is already filled.
// Each capacitor is added to a zeroed float, so the sum is the stored value.
void DSPF_RC_DATA::get_transient_data(DSPF_TRANSIENT_RC_DATA& out) const {
    out.set_number_of_resistors(m_number_of_resistors);
    for (unsigned k = 0; k < m_number_of_resistors; ++k) out.add_resistor(m_resistors[k]);
    out.set_number_of_nodes(m_number_of_nodes);
    for (unsigned n = 0; n < m_number_of_nodes; ++n) out.add_capacitor(m_capacitors[n], static_cast<std::int16_t>(n));
    out.m_is_autofilled = m_is_autofilled != 0;
}

bool DSPF_RC_DATA::equal(DSPF_RC_DATA const& other) const {
    // Counts and flag come first, so one loop bound fits both sides below.
    if (m_number_of_nodes != other.m_number_of_nodes || m_number_of_resistors != other.m_number_of_resistors ||
        m_is_autofilled != other.m_is_autofilled)
        return false;
    // The arrays are tested against the mapped file before the loops follow their pointers. The
    // comparison is by position: the same resistors in another order are unequal. There is no
    // shortcut for comparing an object with itself, so a NaN capacitor or resistance makes it
    // unequal even to itself.
    dspf_check_rc_arrays(*this);
    dspf_check_rc_arrays(other);
    for (unsigned n = 0; n < m_number_of_nodes; ++n)
        if (!(m_capacitors[n] == other.m_capacitors[n])) return false;
    for (unsigned k = 0; k < m_number_of_resistors; ++k) {
        DSPF_RESISTOR const& a = m_resistors[k];
        DSPF_RESISTOR const& b = other.m_resistors[k];
        if (!(a.m_res_value == b.m_res_value) || a.m_node_1 != b.m_node_1 || a.m_node_2 != b.m_node_2 ||
            a.m_temp_coef_index != b.m_temp_coef_index)
            return false;
    }
    return true;
}

// Adds in single precision and in node order, so the rounding depends on that order. No nodes give
// 0.
float DSPF_RC_DATA::get_total_cap() const {
    float total = 0.0f;
    for (unsigned n = 0; n < m_number_of_nodes; ++n) total += m_capacitors[n];
    return total;
}

// Two RC data match if their resistors agree index by index, either with the same node numbers or
// under a one-to-one renumbering of nodes. node_map must come in empty. It stays empty for the
// plain match and otherwise receives the nodes whose numbers differ, from rc1 to rc2. After a
// false result it may hold a partial renumbering and should be ignored.
bool DSPF_RC_DATA::compare_rc_data(unsigned /*gid*/, DSPF_WIRE_INFO const& db1, DSPF_RC_DATA const& rc1,
                                   DSPF_WIRE_INFO const& db2, DSPF_RC_DATA const& rc2,
                                   std::map<std::int16_t, std::int16_t>& node_map) {
    if (rc1.m_is_autofilled != rc2.m_is_autofilled || rc1.m_number_of_nodes != rc2.m_number_of_nodes ||
        rc1.m_number_of_resistors != rc2.m_number_of_resistors)
        return false;
    dspf_check_rc_arrays(rc1);
    dspf_check_rc_arrays(rc2);
    // A resistor's coefficient index past its database's coefficients is a
    // damaged file.
    auto coefficients = [](DSPF_WIRE_INFO const& db, DSPF_RC_DATA const& rc, DSPF_RESISTOR const& r) -> auto const& {
        if (r.m_temp_coef_index >= db.m_resistor_temperature_coefficients.size()) [[unlikely]]
            dspf_refuse_record(&rc, "a resistor's coefficient index is past the coefficients", DSPF_SOURCE_UNIT);
        return db.m_resistor_temperature_coefficients.data()[r.m_temp_coef_index];
    };
    // Coefficients are compared by value, since each database has its own list: index 3 in one and
    // index 7 in the other match if tc1 and tc2 are equal.
    auto same_value = [&](DSPF_RESISTOR const& a, DSPF_RESISTOR const& b) {
        DSPF_RESISTOR_TEMPERATURE_COEFFICIENTS const& ta = coefficients(db1, rc1, a);
        DSPF_RESISTOR_TEMPERATURE_COEFFICIENTS const& tb = coefficients(db2, rc2, b);
        return a.m_res_value == b.m_res_value && ta.m_tc1 == tb.m_tc1 && ta.m_tc2 == tb.m_tc2;
    };
    unsigned const count = rc1.m_number_of_resistors;
    bool same_positions = true;
    // First pass without any renumbering. It stops at the first difference, and only then are the
    // sets and maps of the second pass built.
    for (unsigned k = 0; k < count && same_positions; ++k) {
        DSPF_RESISTOR const& a = rc1.m_resistors[k];
        DSPF_RESISTOR const& b = rc2.m_resistors[k];
        same_positions = a.m_node_1 == b.m_node_1 && a.m_node_2 == b.m_node_2 && same_value(a, b);
    }
    if (!same_positions) {
        std::map<std::int16_t, std::int16_t> reverse;
        std::set<std::int16_t> fixed;
        // Keeps the renumbering one-to-one. Resistors (1,2), (2,3) against (1,5), (5,3) fix node
        // 1, map 2 to 5, confirm that pair and fix node 3. A later pair (4,5) is refused because 5
        // already belongs to 2, which the reverse map shows. A fixed node stands for itself and
        // may not take part in a mapping, nor may a mapped one become fixed.
        auto pair_agrees = [&](std::int16_t a, std::int16_t b) {
            if (a == b) {
                if (node_map.count(a) != 0 || reverse.count(a) != 0) return false;
                fixed.insert(a);
                return true;
            }
            if (fixed.count(a) != 0 || fixed.count(b) != 0) return false;
            auto const forward = node_map.find(a);
            auto const backward = reverse.find(b);
            if (forward == node_map.end() && backward == reverse.end()) {
                node_map[a] = b;
                reverse[b] = a;
                return true;
            }
            return forward != node_map.end() && forward->second == b && backward != reverse.end() &&
                   backward->second == a;
        };
        // Resistors are still paired by index and their ends in stored order. A reordered list, or
        // a resistor with swapped ends, matches only if a consistent renumbering happens to
        // explain it.
        for (unsigned k = 0; k < count; ++k) {
            DSPF_RESISTOR const& a = rc1.m_resistors[k];
            DSPF_RESISTOR const& b = rc2.m_resistors[k];
            if (!same_value(a, b)) return false;
            if (!pair_agrees(a.m_node_1, b.m_node_1) || !pair_agrees(a.m_node_2, b.m_node_2)) return false;
        }
    }
    // Capacitors are compared through the renumbering: with 2 mapped to 5, node 2 of rc1 is held
    // against node 5 of rc2. Nodes absent from the map keep their number.
    for (unsigned n = 0; n < rc1.m_number_of_nodes; ++n) {
        unsigned m = n;
        if (!node_map.empty()) {
            auto const found = node_map.find(static_cast<std::int16_t>(n));
            if (found != node_map.end()) m = static_cast<std::uint16_t>(found->second);
        }
        // The mapped number comes from a stored resistor and was not tested before, so it is
        // bounded here. Through the unsigned cast above, a negative node such as -1 becomes 65535,
        // which no 16-bit node count exceeds, and the match fails.
        if (m >= rc2.m_number_of_nodes || !(rc1.m_capacitors[n] == rc2.m_capacitors[m])) return false;
    }
    return true;
}

// ---------------------------------------------------------------- templates

bool DSPF_CIRCUIT_TEMPLATE::TEMPORARY::operator<(TEMPORARY const& other) const {
    // The counts decide before the word list is walked. The order looks at the same four fields as
    // operator==, so two keys of which neither is less are equal; a field added to one must be
    // added to the other.
    if (m_num_dygr_matched_loads != other.m_num_dygr_matched_loads)
        return m_num_dygr_matched_loads < other.m_num_dygr_matched_loads;
    if (m_num_internal_loads != other.m_num_internal_loads) return m_num_internal_loads < other.m_num_internal_loads;
    if (m_total_num_physical_loads != other.m_total_num_physical_loads)
        return m_total_num_physical_loads < other.m_total_num_physical_loads;
    return m_circuit_node_and_kspc_switch_model_ids < other.m_circuit_node_and_kspc_switch_model_ids;
}

bool DSPF_CIRCUIT_TEMPLATE::TEMPORARY::operator==(TEMPORARY const& other) const {
    return m_num_dygr_matched_loads == other.m_num_dygr_matched_loads &&
           m_num_internal_loads == other.m_num_internal_loads &&
           m_total_num_physical_loads == other.m_total_num_physical_loads &&
           m_circuit_node_and_kspc_switch_model_ids == other.m_circuit_node_and_kspc_switch_model_ids;
}

DSPF_CIRCUIT_TEMPLATE::DSPF_CIRCUIT_TEMPLATE(shm_allocator_t<char> const& allocator, TEMPORARY const& temp)
    : m_circuit_node_and_kspc_switch_model_ids(allocator),
      m_num_dygr_matched_loads(temp.m_num_dygr_matched_loads),
      m_num_internal_loads(temp.m_num_internal_loads),
      m_total_num_physical_loads(temp.m_total_num_physical_loads) {
    // The list was constructed with the segment's allocator, so this assignment places the words
    // in the segment although the key lives elsewhere.
    m_circuit_node_and_kspc_switch_model_ids = temp.m_circuit_node_and_kspc_switch_model_ids;
}

// Overwrites every field and replaces the word list, so one key object can be reused for many
// templates.
void DSPF_CIRCUIT_TEMPLATE::get_temp(TEMPORARY& out) const {
    out.m_circuit_node_and_kspc_switch_model_ids.assign(m_circuit_node_and_kspc_switch_model_ids.begin(),
                                                        m_circuit_node_and_kspc_switch_model_ids.end());
    out.m_num_dygr_matched_loads = m_num_dygr_matched_loads;
    out.m_num_internal_loads = m_num_internal_loads;
    out.m_total_num_physical_loads = m_total_num_physical_loads;
}

// Compares contents, so equal templates at different addresses match. Two nulls are equal through
// the first test; a single null must not be passed.
bool DSPF_CIRCUIT_TEMPLATE::equal(DSPF_CIRCUIT_TEMPLATE const* a, DSPF_CIRCUIT_TEMPLATE const* b) {
    if (a == b) return true;
    return a->m_num_dygr_matched_loads == b->m_num_dygr_matched_loads &&
           a->m_num_internal_loads == b->m_num_internal_loads &&
           a->m_total_num_physical_loads == b->m_total_num_physical_loads &&
           std::equal(
               a->m_circuit_node_and_kspc_switch_model_ids.begin(), a->m_circuit_node_and_kspc_switch_model_ids.end(),
               b->m_circuit_node_and_kspc_switch_model_ids.begin(), b->m_circuit_node_and_kspc_switch_model_ids.end());
}

// ---------------------------------------------------------------- circuits

bool operator<(KTL_SMALL_VECTOR<std::uint32_t> const& a, KTL_SMALL_VECTOR<std::uint32_t> const& b) {
    // Element by element, with a prefix first: {3} before {3, 1} before {4}.
    // DSPF_CIRCUIT::TEMPORARY::operator< uses it for the gid lists.
    return std::lexicographical_compare(a.data(), a.data() + a.size(), b.data(), b.data() + b.size());
}

bool DSPF_CIRCUIT::TEMPORARY::operator<(TEMPORARY const& other) const {
    // Addresses are compared as integers because the built-in order of pointers to unrelated
    // objects is not specified. The resulting order holds for the current mapping alone and must
    // not be relied on once the segment lies elsewhere.
    auto const address = [](DSPF_CIRCUIT_TEMPLATE const* t) { return reinterpret_cast<std::uintptr_t>(t); };
    if (m_template != other.m_template) return address(m_template) < address(other.m_template);
    if (m_rc_data_index != other.m_rc_data_index) return m_rc_data_index < other.m_rc_data_index;
    if (m_sram_indices_index != other.m_sram_indices_index) return m_sram_indices_index < other.m_sram_indices_index;
    return m_non_dygr_matched_load_gids < other.m_non_dygr_matched_load_gids;
}

bool DSPF_CIRCUIT::TEMPORARY::operator==(TEMPORARY const& other) const {
    // The template is compared by address: keys naming two separate templates with equal contents
    // are different. DSPF_CIRCUIT::equal looks at the contents instead.
    return m_template == other.m_template && m_rc_data_index == other.m_rc_data_index &&
           m_sram_indices_index == other.m_sram_indices_index &&
           std::equal(m_non_dygr_matched_load_gids.begin(), m_non_dygr_matched_load_gids.end(),
                      other.m_non_dygr_matched_load_gids.begin(), other.m_non_dygr_matched_load_gids.end());
}

DSPF_CIRCUIT::DSPF_CIRCUIT(shm_allocator_t<char> const& allocator)
    : m_template(nullptr),
      m_non_dygr_matched_load_gids(allocator),
      m_rc_data_index(DSPF_CIRCUIT_ID::INVALID_VALUE),
      m_sram_indices_index(DSPF_CIRCUIT_ID::INVALID_VALUE) {}

namespace {

// The copy of a key's gids, out of line: most circuits have none, and
// their construction stays a few stores.
[[gnu::noinline]] void copy_gids(SHM_MMAP_VECTOR<std::uint32_t>& to, KTL_SMALL_VECTOR<std::uint32_t> const& from) {
    to.assign(from.data(), from.data() + from.size());
}

}  // namespace

DSPF_CIRCUIT::DSPF_CIRCUIT(shm_allocator_t<char> const& allocator, TEMPORARY const& temp)
    : m_template(temp.m_template),
      m_non_dygr_matched_load_gids(allocator),
      m_rc_data_index(temp.m_rc_data_index),
      m_sram_indices_index(temp.m_sram_indices_index) {
    // Most circuits have no such loads: their list stays as made, empty.
    if (!temp.m_non_dygr_matched_load_gids.empty())
        copy_gids(m_non_dygr_matched_load_gids, temp.m_non_dygr_matched_load_gids);
}

// The template is passed as a plain address because the new circuit must store an offset from its
// own position. The gids are copied with the source's allocator and so stay in its segment, while
// the template is shared.
DSPF_CIRCUIT::DSPF_CIRCUIT(DSPF_CIRCUIT const& other)
    : m_template(other.m_template.get()),
      m_non_dygr_matched_load_gids(other.m_non_dygr_matched_load_gids.begin(), other.m_non_dygr_matched_load_gids.end(),
                                   other.m_non_dygr_matched_load_gids.get_stored_allocator()),
      m_rc_data_index(other.m_rc_data_index),
      m_sram_indices_index(other.m_sram_indices_index) {}

DSPF_CIRCUIT::DSPF_CIRCUIT(DSPF_CIRCUIT&& other) noexcept
    : m_template(other.m_template.get()),
      m_non_dygr_matched_load_gids(other.m_non_dygr_matched_load_gids.get_stored_allocator()),
      m_rc_data_index(other.m_rc_data_index),
      m_sram_indices_index(other.m_sram_indices_index) {
    // The swap trades with a list made empty from the same allocator, so nothing is allocated and
    // the constructor can be noexcept. The source ends with no gids but keeps its template and
    // indices.
    m_non_dygr_matched_load_gids.swap(other.m_non_dygr_matched_load_gids);
}

DSPF_CIRCUIT& DSPF_CIRCUIT::operator=(DSPF_CIRCUIT const& other) {
    if (this == &other) return *this;
    m_template = other.m_template.get();
    m_non_dygr_matched_load_gids.assign(other.m_non_dygr_matched_load_gids.begin(),
                                        other.m_non_dygr_matched_load_gids.end());
    m_rc_data_index = other.m_rc_data_index;
    m_sram_indices_index = other.m_sram_indices_index;
    return *this;
}

DSPF_CIRCUIT& DSPF_CIRCUIT::operator=(DSPF_CIRCUIT&& other) {
    if (this == &other) return *this;
    m_template = other.m_template.get();
    // Storage can be swapped only between lists of one segment; across segments the gids are
    // copied, which may allocate and throw. After a swap the source holds this circuit's former
    // gids.
    if (m_non_dygr_matched_load_gids.get_stored_allocator() ==
        other.m_non_dygr_matched_load_gids.get_stored_allocator())
        m_non_dygr_matched_load_gids.swap(other.m_non_dygr_matched_load_gids);
    else
        m_non_dygr_matched_load_gids.assign(other.m_non_dygr_matched_load_gids.begin(),
                                            other.m_non_dygr_matched_load_gids.end());
    m_rc_data_index = other.m_rc_data_index;
    m_sram_indices_index = other.m_sram_indices_index;
    return *this;
}

void DSPF_CIRCUIT::get_temp(TEMPORARY& out) const {
    out.m_template = m_template.get();
    out.m_rc_data_index = m_rc_data_index;
    out.m_sram_indices_index = m_sram_indices_index;
    // The output may be a reused key, so old gids are dropped before the new ones are appended.
    out.m_non_dygr_matched_load_gids.clear();
    for (std::uint32_t gid : m_non_dygr_matched_load_gids) out.m_non_dygr_matched_load_gids.push_back(gid);
}

bool DSPF_CIRCUIT::equal(DSPF_CIRCUIT const* a, DSPF_CIRCUIT const* b) {
    if (a == b) return true;
    // RC data and SRAM indices are compared as numbers, which says something only when both
    // circuits index the same lists. The template is compared by contents, after the cheaper
    // fields.
    return a->m_rc_data_index == b->m_rc_data_index && a->m_sram_indices_index == b->m_sram_indices_index &&
           DSPF_CIRCUIT_TEMPLATE::equal(a->m_template.get(), b->m_template.get()) &&
           std::equal(a->m_non_dygr_matched_load_gids.begin(), a->m_non_dygr_matched_load_gids.end(),
                      b->m_non_dygr_matched_load_gids.begin(), b->m_non_dygr_matched_load_gids.end());
}

namespace {

// The 64-bit combining step of the hashes.
void hash_combine(std::uint64_t& h, std::uint64_t v) {
    // The result depends on the order of the values. The constant added at the end makes a zero
    // count as well: from h = 0, a v of 0 leaves h at 0xe6546b64 and not at 0, so lists of zeros
    // of different lengths go on to different states.
    constexpr std::uint64_t MUL = 0xc6a4a7935bd1e995ull;
    std::uint64_t k = v * MUL;
    k ^= k >> 47;
    k *= MUL;
    h ^= k;
    h *= MUL;
    h += 0xe6546b64ull;
}

// Extends the sign: -1 becomes 0xffffffffffffffff, not 0x000000000000ffff.
std::uint64_t widen(std::int16_t v) { return static_cast<std::uint64_t>(static_cast<std::int64_t>(v)); }

// The terminals of a circuit in the order both equalities and hashes walk
// them: drivers, routing-graph loads, other loads.
struct TERMINALS {
    // A template's words hold the routing-graph loads, then the other loads, with the drivers
    // starting at m_total_num_physical_loads. With 5 words, 3 physical loads and 1 routing-graph
    // load, a circuit with 2 gids has loads 0 and 1 to 2, and drivers at words 3 and 4. The number
    // of other loads comes from the circuit, not from the template, so the sum is tested against
    // the words.
    explicit TERMINALS(DSPF_CIRCUIT const& c)
        : m_template(c.get_template()),
          m_drivers(c.get_num_drivers()),
          m_dygr(m_template.m_num_dygr_matched_loads),
          m_others(c.get_num_non_dygr_matched_loads()) {
        // A damaged template may count more loads than it has words.
        if (std::uint64_t{m_dygr} + m_others > m_template.m_circuit_node_and_kspc_switch_model_ids.size()) [[unlikely]]
            dspf_refuse_record(&c, "a template counts more loads than it holds", DSPF_SOURCE_UNIT);
        // hash_except_rc and compare_circuits index the gids directly after building this object,
        // so the list's storage is tested here once for them.
        SHM_MMAP_VECTOR<std::uint32_t> const& gids = c.m_non_dygr_matched_load_gids;
        if (!dspf_mapped_holds(&c, gids.data(), gids.size(), sizeof(std::uint32_t), alignof(std::uint32_t)))
            [[unlikely]]
            dspf_refuse_record(&c, "a circuit's load gids lie outside the file", DSPF_SOURCE_UNIT);
    }
    DSPF_NODE_AND_MODEL driver(unsigned i) const {
        return m_template.m_circuit_node_and_kspc_switch_model_ids[m_template.m_total_num_physical_loads + i];
    }
    DSPF_NODE_AND_MODEL load(unsigned i) const { return m_template.m_circuit_node_and_kspc_switch_model_ids[i]; }
    // Must stay the first member: members are initialised in order of declaration, and m_dygr is
    // read through it. It is a reference, so the template must outlive this object.
    DSPF_CIRCUIT_TEMPLATE const& m_template;
    unsigned m_drivers;
    unsigned m_dygr;
    unsigned m_others;
};

// Whether `same` holds for every terminal pair, the counts agreeing.
template <class SAME>
bool terminals_agree(TERMINALS const& a, TERMINALS const& b, SAME const& same) {
    // Each count is compared before its walk, because the index bounds are taken from a alone.
    if (a.m_drivers != b.m_drivers) return false;
    for (unsigned i = 0; i < a.m_drivers; ++i)
        if (!same(a.driver(i), b.driver(i))) return false;
    if (a.m_dygr != b.m_dygr) return false;
    for (unsigned i = 0; i < a.m_dygr; ++i)
        if (!same(a.load(i), b.load(i))) return false;
    if (a.m_others != b.m_others) return false;
    for (unsigned i = 0; i < a.m_others; ++i)
        if (!same(a.load(a.m_dygr + i), b.load(b.m_dygr + i))) return false;
    return true;
}

}  // namespace

bool DSPF_CIRCUIT::equal_except_rc(DSPF_CIRCUIT const* a, DSPF_CIRCUIT const* b) {
    if (a == b) return true;
    // Circuit nodes are left out because they number the nodes of the RC data; models, SRAM index
    // and gids must agree. A shared template settles the terminals without a walk. Whatever
    // hash_except_rc mixes in must be compared here too, or equal circuits could hash apart.
    if (a->m_sram_indices_index != b->m_sram_indices_index) return false;
    if (a->m_template != b->m_template &&
        !terminals_agree(TERMINALS(*a), TERMINALS(*b),
                         [](DSPF_NODE_AND_MODEL x, DSPF_NODE_AND_MODEL y) { return x.second == y.second; }))
        return false;
    return std::equal(a->m_non_dygr_matched_load_gids.begin(), a->m_non_dygr_matched_load_gids.end(),
                      b->m_non_dygr_matched_load_gids.begin(), b->m_non_dygr_matched_load_gids.end());
}

bool DSPF_CIRCUIT::equal_topology(DSPF_CIRCUIT const* a, DSPF_CIRCUIT const* b) {
    if (a == b || a->m_template == b->m_template) return true;
    // Only whether a terminal has a node matters, -1 meaning none: nodes 4, -1 agree with 7, -1
    // but not with 4, 2.
    return terminals_agree(TERMINALS(*a), TERMINALS(*b), [](DSPF_NODE_AND_MODEL x, DSPF_NODE_AND_MODEL y) {
        return (x.first == -1) == (y.first == -1);
    });
}

std::uint64_t DSPF_CIRCUIT::hash_topology() const {
    TERMINALS const t(*this);
    std::uint64_t h = 0;
    // Mixes in 1 for a terminal without a node and 0 otherwise, drivers first. The counts are not
    // mixed in, so one driver with two loads can hash like two drivers with one load; a hit must
    // be confirmed by equal_topology.
    for (unsigned i = 0; i < t.m_drivers; ++i) hash_combine(h, t.driver(i).first == -1 ? 1 : 0);
    for (unsigned i = 0; i < t.m_dygr + t.m_others; ++i) hash_combine(h, t.load(i).first == -1 ? 1 : 0);
    return h;
}

std::uint64_t DSPF_CIRCUIT::hash_except_rc() const {
    TERMINALS const t(*this);
    std::uint64_t h = 0;
    hash_combine(h, m_sram_indices_index);
    // Hashes the models, not the nodes, in line with equal_except_rc. The gid of each other load
    // follows that load's model.
    for (unsigned i = 0; i < t.m_drivers; ++i) hash_combine(h, widen(t.driver(i).second));
    for (unsigned i = 0; i < t.m_dygr; ++i) hash_combine(h, widen(t.load(i).second));
    for (unsigned i = 0; i < t.m_others; ++i) {
        hash_combine(h, widen(t.load(t.m_dygr + i).second));
        hash_combine(h, m_non_dygr_matched_load_gids[i]);
    }
    return h;
}

// Returns 0 for an exact match, 1 for a fuzzy one and 2 for a difference, writing the reason to
// out behind the id. An exact match writes nothing. The circuits' SRAM lists and their RC data may
// come from different databases, hence the four database arguments. The tests run from cheap to
// costly, and the RC comparison must precede the terminals because it yields their renumbering.
int DSPF_CIRCUIT::compare_circuits(unsigned id, DSPF_WIRE_INFO const& circuits1, DSPF_WIRE_INFO const& rc1,
                                   DSPF_CIRCUIT const& c1, DSPF_WIRE_INFO const& circuits2, DSPF_WIRE_INFO const& rc2,
                                   DSPF_CIRCUIT const& c2, std::ostream& out) {
    auto report = [&](char const* what) { out << id << what << "\n"; };
    // A difference that ends the comparison.
    auto differ = [&](char const* what) {
        report(what);
        return 2;
    };
    TERMINALS const a(c1);
    TERMINALS const b(c2);
    unsigned const internal = a.m_template.m_num_internal_loads;
    if (a.m_dygr != b.m_dygr) return differ(": different num_dygr_matched_loads");
    if (internal != b.m_template.m_num_internal_loads) return differ(": different num_internal_loads");
    if (a.m_others != b.m_others) return differ(": different num_non_dygr_matched_loads");
    if (a.m_drivers != b.m_drivers) return differ(": different num_drivers");

    bool fuzzy = false;
    // The SRAM lists are looked up unless both circuits lack an index; if just one lacks it, the
    // loads are still compared.
    bool const no_sram = c1.m_sram_indices_index == DSPF_CIRCUIT_ID::INVALID_VALUE &&
                         c2.m_sram_indices_index == DSPF_CIRCUIT_ID::INVALID_VALUE;
    if (!no_sram) {
        for (unsigned i = 0; i < a.m_dygr; ++i) {
            int const load = static_cast<int>(i);
            if (circuits1.get_fanout_sram_indices(c1.m_sram_indices_index, load) ==
                circuits2.get_fanout_sram_indices(c2.m_sram_indices_index, load))
                continue;
            report(": different sram_indices");
            // The first differing load settles the question, so it is reported once. With the
            // setting on, the comparison goes on, and circuit 12 may write "12: different
            // sram_indices" and later "12: fuzzy match".
            if (!cfg_is_on("dspf_ignore_sram_indices_differences", false)) return 2;
            fuzzy = true;
            break;
        }
    }

    auto rc_data_of = [](DSPF_WIRE_INFO const& db, DSPF_CIRCUIT const& c) -> DSPF_RC_DATA const& {
        if (c.m_rc_data_index >= db.m_rc_data_vector.size())
            dspf_refuse_index(&c, "a circuit's RC-data index is past the RC data", "vector::at out of range");
        return db.m_rc_data_vector[c.m_rc_data_index];
    };
    std::map<std::int16_t, std::int16_t> node_map;
    if (!DSPF_RC_DATA::compare_rc_data(id, rc1, rc_data_of(rc1, c1), rc2, rc_data_of(rc2, c2), node_map))
        return differ(": different rc_data");
    // A non-empty map means that the RC data agreed only after renumbering, so the match can no
    // longer be exact.
    if (!node_map.empty()) fuzzy = true;
    // Translates a word of the first circuit into the second's node numbers: with 2 mapped to 5,
    // (2, 7) becomes (5, 7). It must not be applied to words of the second circuit. Unmapped nodes
    // pass unchanged.
    auto mapped = [&](DSPF_NODE_AND_MODEL word) {
        auto const found = node_map.find(word.first);
        if (found != node_map.end()) word.first = found->second;
        return word;
    };

    for (unsigned i = 0; i < a.m_dygr; ++i)
        if (mapped(a.load(i)) != b.load(i)) return differ(": different dygr_matched_loads");

    // Two lists equal in order, or else equal once sorted (a fuzzy match).
    auto same_up_to_order = [&](auto& first, auto& second) {
        if (first == second) return true;
        // Sorts the caller's lists in place, which is fine for the local copies passed below.
        // Drivers (1,3), (4,3) against (4,3), (1,3) thus match and set fuzzy.
        std::sort(first.begin(), first.end());
        std::sort(second.begin(), second.end());
        if (first != second) return false;
        fuzzy = true;
        return true;
    };
    std::vector<DSPF_NODE_AND_MODEL> drivers1;
    std::vector<DSPF_NODE_AND_MODEL> drivers2;
    for (unsigned i = 0; i < a.m_drivers; ++i) {
        drivers1.push_back(mapped(a.driver(i)));
        drivers2.push_back(b.driver(i));
    }
    if (!same_up_to_order(drivers1, drivers2)) return differ(": different models in dygr_matched_loads");

    using LOAD = std::tuple<std::int16_t, std::int16_t, std::uint32_t>;
    // Compares the other loads in [from, to). The gid travels in the tuple with its node and
    // model, so sorting cannot pair a load with another load's gid.
    auto loads_agree = [&](unsigned from, unsigned to) {
        std::vector<LOAD> loads1;
        std::vector<LOAD> loads2;
        for (unsigned i = from; i < to; ++i) {
            DSPF_NODE_AND_MODEL const w1 = mapped(a.load(a.m_dygr + i));
            DSPF_NODE_AND_MODEL const w2 = b.load(b.m_dygr + i);
            loads1.emplace_back(w1.first, w1.second, c1.m_non_dygr_matched_load_gids[i]);
            loads2.emplace_back(w2.first, w2.second, c2.m_non_dygr_matched_load_gids[i]);
        }
        return same_up_to_order(loads1, loads2);
    };
    // A damaged template may count more internal loads than it has others.
    unsigned const internal_end = std::min(internal, a.m_others);
    // Internal loads come first in the list and are compared apart from the rest, so reordering
    // cannot match an internal load with an extra one. With 5 other loads of which 2 are internal,
    // the ranges are [0, 2) and [2, 5).
    if (!loads_agree(0, internal_end)) return differ(": different internal loads");
    if (!loads_agree(internal_end, a.m_others)) return differ(": different extra loads");

    if (!fuzzy) return 0;
    report(": fuzzy match");
    return 1;
}

DSPF_CIRCUIT_TEMPLATE const& DSPF_CIRCUIT::get_template() const {
    // A circuit of a file the cache mapped follows its template only when the
    // offset names one of that file's templates: a damaged offset may land
    // anywhere inside the mapping. The mapping is found from the circuit's
    // own address, never from what its containers store.
    if (DSPF_MAPPED_TEMPLATES const* mapping = DSPF_MAPPED_TEMPLATES::find_mapping(this)) {
        // Tests membership among the file's listed templates, not just the address range, before
        // the offset is followed.
        if (!mapping->names_template(m_template.get())) [[unlikely]]
            dspf_refuse_record(this, "a circuit's template is none of its templates", DSPF_SOURCE_UNIT);
        return *m_template;
    }
    // A database being built: the template must be a whole object of the
    // segment this circuit's storage comes from (an offset into another
    // mapping means nothing once the file is mapped again).
    auto const* segment = m_non_dygr_matched_load_gids.get_stored_allocator().get_segment_manager();
    auto const begin = reinterpret_cast<std::uintptr_t>(segment);
    auto const end = begin + segment->get_size();
    auto const at = reinterpret_cast<std::uintptr_t>(m_template.get());
    // The comparison at <= end stands before end - at, which would otherwise wrap to a huge value
    // for an address past the segment and pass the size test.
    DSPF_CHECK(m_template != nullptr && at >= begin && at <= end && end - at >= sizeof(DSPF_CIRCUIT_TEMPLATE) &&
                   at % alignof(DSPF_CIRCUIT_TEMPLATE) == 0,
               "m_template lies inside the segment");
    return *m_template;
}

DSPF_NODE_AND_MODEL DSPF_CIRCUIT::get_load_circuit_node_and_switch_model(int i) const {
    DSPF_CIRCUIT_TEMPLATE const& t = get_template();
    DSPF_CHECK(i >= 0 && i < t.m_total_num_physical_loads, "0 <= i && i < m_total_num_physical_loads");
    // A damaged template may count more loads than it has words.
    if (static_cast<unsigned>(i) >= t.m_circuit_node_and_kspc_switch_model_ids.size()) [[unlikely]]
        dspf_refuse_record(this, "a template counts more loads than it holds", DSPF_SOURCE_UNIT);
    // The index i runs over all physical loads, routing-graph loads first and the others after
    // them.
    return t.m_circuit_node_and_kspc_switch_model_ids[static_cast<unsigned>(i)];
}

DSPF_NODE_AND_MODEL DSPF_CIRCUIT::get_driver_circuit_node_and_switch_model(int i) const {
    DSPF_CIRCUIT_TEMPLATE const& t = get_template();
    DSPF_CHECK(i >= 0, "i >= 0");
    // Drivers follow the physical loads: with 3 loads and 5 words, driver 0 is word 3 and driver 1
    // is word 4. The caller keeps i below get_num_drivers().
    return t.m_circuit_node_and_kspc_switch_model_ids[t.m_total_num_physical_loads + static_cast<unsigned>(i)];
}

std::uint32_t DSPF_CIRCUIT::get_non_dygr_matched_load_gid(int i) const {
    // The index counts the other loads from 0, so for a load number taken over all loads, the
    // number of routing-graph loads has to be subtracted first.
    DSPF_CHECK(i >= 0, "i >= 0");
    SHM_MMAP_VECTOR<std::uint32_t> const& gids = m_non_dygr_matched_load_gids;
    if (!dspf_mapped_holds(this, gids.data(), gids.size(), sizeof(std::uint32_t), alignof(std::uint32_t))) [[unlikely]]
        dspf_refuse_record(this, "a circuit's load gids lie outside the file", DSPF_SOURCE_UNIT);
    // Counts of a damaged template (its internal loads) may ask past the list.
    if (static_cast<unsigned>(i) >= gids.size()) [[unlikely]]
        dspf_refuse_record(this, "a circuit has fewer load gids than its template counts", DSPF_SOURCE_UNIT);
    return gids.data()[static_cast<unsigned>(i)];
}

unsigned DSPF_CIRCUIT::get_num_drivers() const {
    DSPF_CIRCUIT_TEMPLATE const& t = get_template();
    std::size_t const words = t.m_circuit_node_and_kspc_switch_model_ids.size();
    // A list no longer than the load count gives 0 drivers; the plain subtraction would wrap to a
    // huge number.
    return words > t.m_total_num_physical_loads ? static_cast<unsigned>(words - t.m_total_num_physical_loads) : 0u;
}

DSPF_COMPRESSED_CIRCUITS::DSPF_COMPRESSED_CIRCUITS(shm_allocator_t<char> const& allocator)
    : m_compressed_dspf_circuits(allocator),
      m_circuit_mapping(allocator),
      m_is_from_mcf(allocator),
      m_rpi_circuit_index(allocator) {}

// ---------------------------------------------------------------- mapped templates

namespace {

// One registration of a mapped database. A writer (under s_slot_writers)
// makes the sequence odd, changes the fields and makes it even again; a
// reader takes the fields only between two equal even sequence values.
// The order comes from the atomics themselves, not from fences: each field
// is stored with release, so a reader that sees a new field value also sees
// the odd sequence stored before it, and each field is loaded with acquire,
// so the second sequence load cannot move ahead of the fields. On the
// machines we build for these are the same plain moves as relaxed accesses,
// and ThreadSanitizer, which does not model fences, follows them.
struct MAPPING_SLOT {
    std::atomic<std::uint32_t> m_sequence{0};
    std::atomic<std::uintptr_t> m_begin{0};
    std::atomic<std::uintptr_t> m_end{0};
    // Null marks a free slot: the constructor of DSPF_MAPPED_TEMPLATES looks for it and
    // find_mapping passes over it.
    std::atomic<DSPF_MAPPED_TEMPLATES const*> m_templates{nullptr};
};

// Bounds the databases registered at one time, not over the life of the process, since slots are
// reused. The fixed array lets readers walk it without a lock while slots are being claimed.
constexpr unsigned MAPPING_SLOTS = 256;
// Constant-initialised: usable from any static initialiser.
MAPPING_SLOT s_slots[MAPPING_SLOTS];
// One more than the highest slot ever used.
std::atomic<unsigned> s_slots_used{0};
// Serialises the registering and unregistering of mappings. Readers do not take it and rely on
// each slot's sequence.
std::mutex s_slot_writers;

// The caller must hold s_slot_writers; two writers at once could leave an even sequence over mixed
// fields. A sequence of 4 goes to 5 during the change and 6 after it, so a reader that saw 4 finds
// a different value and tries again. Wrapping at 32 bits keeps the parity.
void write_slot(MAPPING_SLOT& slot, std::uintptr_t begin, std::uintptr_t end, DSPF_MAPPED_TEMPLATES const* t) {
    std::uint32_t const sequence = slot.m_sequence.load(std::memory_order_relaxed);
    slot.m_sequence.store(sequence + 1, std::memory_order_relaxed);
    slot.m_begin.store(begin, std::memory_order_release);
    slot.m_end.store(end, std::memory_order_release);
    slot.m_templates.store(t, std::memory_order_release);
    slot.m_sequence.store(sequence + 2, std::memory_order_release);
}

// Whether [at, at + bytes) lies inside [begin, end).
bool inside(std::uintptr_t begin, std::uintptr_t end, std::uintptr_t at, std::uint64_t bytes) {
    // Compares the length with the room left, because at + bytes could overflow. In [100, 200),
    // address 190 with 10 bytes passes and with 11 fails; address 200 passes with 0 bytes.
    return at >= begin && at <= end && bytes <= end - at;
}

// Templates are 8-byte aligned, so the low three bits carry nothing and are dropped. The
// multiplication spreads the rest into the high bits, which is why callers take the place from the
// top with a shift by m_shift.
std::uint64_t place_hash(std::uintptr_t at) { return (std::uint64_t{at} >> 3) * 0x9E3779B97F4A7C15ull; }

}  // namespace

DSPF_MAPPED_TEMPLATES::DSPF_MAPPED_TEMPLATES(void const* begin, std::size_t size, DSPF_WIRE_INFO const* root,
                                             std::string file_name)
    : m_begin(reinterpret_cast<std::uintptr_t>(begin)),
      m_end(m_begin + size),
      m_file_name(std::move(file_name)),
      m_root(root),
      m_slot(0) {
    // The lock covers both the search for a free slot and the write, so two databases cannot claim
    // the same one. The object's address is published here, so it must stay where it is until its
    // destructor clears the slot.
    std::lock_guard<std::mutex> const lock(s_slot_writers);
    while (m_slot < MAPPING_SLOTS && s_slots[m_slot].m_templates.load(std::memory_order_relaxed) != nullptr) ++m_slot;
    DSPF_CHECK(m_slot < MAPPING_SLOTS, "fewer open databases than mapping slots");
    write_slot(s_slots[m_slot], m_begin, m_end, this);
    // Raised after the slot is written and with release, so a reader that sees the larger count
    // also sees the filled slot. The count does not shrink when databases close.
    if (s_slots_used.load(std::memory_order_relaxed) <= m_slot)
        s_slots_used.store(m_slot + 1, std::memory_order_release);
}

DSPF_MAPPED_TEMPLATES::~DSPF_MAPPED_TEMPLATES() {
    // Frees the slot for a later database. The lock holds back other writers, not readers: a
    // pointer obtained from find_mapping must no longer be in use when the object goes away.
    std::lock_guard<std::mutex> const lock(s_slot_writers);
    write_slot(s_slots[m_slot], 0, 0, nullptr);
}

// Returns the mapping whose [begin, end) contains the address, or null for anything else, such as
// heap objects or a database being built. It searches linearly over the slots ever used.
DSPF_MAPPED_TEMPLATES const* DSPF_MAPPED_TEMPLATES::find_mapping(void const* at) {
    std::uintptr_t const address = reinterpret_cast<std::uintptr_t>(at);
    unsigned const used = s_slots_used.load(std::memory_order_acquire);
    for (unsigned i = 0; i < used; ++i) {
        MAPPING_SLOT const& slot = s_slots[i];
        std::uintptr_t begin = 0;
        std::uintptr_t end = 0;
        DSPF_MAPPED_TEMPLATES const* templates = nullptr;
        for (;;) {
            std::uint32_t const before = slot.m_sequence.load(std::memory_order_acquire);
            begin = slot.m_begin.load(std::memory_order_acquire);
            end = slot.m_end.load(std::memory_order_acquire);
            templates = slot.m_templates.load(std::memory_order_acquire);
            // An odd value means a write is under way, and a changed one means the fields may be
            // mixed; either way all three are read again.
            if ((before & 1u) == 0 && slot.m_sequence.load(std::memory_order_relaxed) == before) break;
        }
        if (templates != nullptr && begin <= address && address < end) return templates;
    }
    return nullptr;
}

void DSPF_MAPPED_TEMPLATES::build() const {
    // Only what lies inside the mapping is read: the list's storage, each
    // template and each template's words.
    auto const& list = m_root->m_dspf_circuit_templates;
    // A list that does not fit in the mapping counts as empty, so every template is refused later.
    // Dividing the range first makes sure that count * sizeof(ENTRY) cannot overflow in the second
    // test.
    std::uint64_t count = list.size();
    using ENTRY = boost::interprocess::offset_ptr<DSPF_CIRCUIT_TEMPLATE const>;
    if (count != 0 && (count > (m_end - m_begin) / sizeof(ENTRY) ||
                       !inside(m_begin, m_end, reinterpret_cast<std::uintptr_t>(list.data()), count * sizeof(ENTRY))))
        count = 0;
    // Picks a power of two of at least 8 places and at least twice the count: 5 templates give 16
    // places, bits 4 and a shift of 60. The table is at most half full, so a probe always meets an
    // empty place; the endless loop in names_template depends on that.
    unsigned bits = 3;
    while ((std::uint64_t{1} << bits) < 2 * count) ++bits;
    m_places.assign(std::size_t{1} << bits, 0);
    m_shift = 64 - bits;
    std::size_t const mask = m_places.size() - 1;
    for (std::uint64_t k = 0; k < count; ++k) {
        // A damaged offset can yield any address, so it is handled as a number until alignment and
        // range have been tested.
        std::uintptr_t const at = reinterpret_cast<std::uintptr_t>(list.data()[k].get());
        if (at % alignof(DSPF_CIRCUIT_TEMPLATE) != 0 || !inside(m_begin, m_end, at, sizeof(DSPF_CIRCUIT_TEMPLATE)))
            continue;
        auto const& words =
            reinterpret_cast<DSPF_CIRCUIT_TEMPLATE const*>(at)->m_circuit_node_and_kspc_switch_model_ids;
        std::uint64_t const size = words.size();
        // The word list's own pointer and size are stored data too. A template whose words do not
        // fit is left out of the table, so a circuit naming it is refused.
        if (size != 0 && (size > (m_end - m_begin) / sizeof(DSPF_NODE_AND_MODEL) ||
                          reinterpret_cast<std::uintptr_t>(words.data()) % alignof(DSPF_NODE_AND_MODEL) != 0 ||
                          !inside(m_begin, m_end, reinterpret_cast<std::uintptr_t>(words.data()),
                                  size * sizeof(DSPF_NODE_AND_MODEL))))
            continue;
        // Linear probing that wraps through the mask. It also stops at an equal address, so a
        // template listed twice takes one place.
        std::size_t place = static_cast<std::size_t>(place_hash(at) >> m_shift);
        while (m_places[place] != 0 && m_places[place] != at) place = (place + 1) & mask;
        m_places[place] = at;
    }
}

bool DSPF_MAPPED_TEMPLATES::names_template(void const* t) const {
    // The table is built at the first question, not when the file is registered. Threads arriving
    // together wait for the one that builds, and afterwards the table is just read.
    std::call_once(m_built, [this] { build(); });
    std::uintptr_t const at = reinterpret_cast<std::uintptr_t>(t);
    // Zero marks an empty place, so without this test a null template would match the first empty
    // place it met and be accepted.
    if (at == 0) return false;
    std::size_t const mask = m_places.size() - 1;
    for (std::size_t place = static_cast<std::size_t>(place_hash(at) >> m_shift);; place = (place + 1) & mask) {
        if (m_places[place] == at) return true;
        if (m_places[place] == 0) return false;
    }
}

void dspf_refuse_record(void const* at, char const* what, char const* source_unit) {
    // The address given must lie in the record itself, not come from a pointer stored in it, so
    // that the right file is named. Callers go on to use the refused data right after this call,
    // so it must not return.
    if (DSPF_MAPPED_TEMPLATES const* mapping = DSPF_MAPPED_TEMPLATES::find_mapping(at))
        dspf_refuse_database(mapping->file_name(), what);
    DSPF_FAIL_IN(source_unit, what);
}

DSPF_CIRCUIT_TEMPLATE const& dspf_listed_template(void const* list, DSPF_CIRCUIT_TEMPLATE const* t) {
    // The mapping is found from the list's address, never from the stored
    // offset: a damaged entry may point anywhere.
    if (DSPF_MAPPED_TEMPLATES const* mapping = DSPF_MAPPED_TEMPLATES::find_mapping(list)) {
        // Covers a null entry too, since names_template refuses it. For a list outside any
        // mapping, null is the one thing tested.
        if (!mapping->names_template(t)) [[unlikely]]
            dspf_refuse_record(list, "a template of the template list is none of its templates", DSPF_SOURCE_UNIT);
        return *t;
    }
    DSPF_CHECK(t != nullptr, "m_template lies inside the segment");
    return *t;
}

void dspf_check_rc_arrays(DSPF_RC_DATA const& data) {
    if (DSPF_MAPPED_TEMPLATES const* mapping = DSPF_MAPPED_TEMPLATES::find_mapping(&data)) {
        // Runs before the comparison loops follow the stored pointers. RC data outside any mapping
        // passes untested, and an array with a count of 0 passes whatever its pointer holds.
        if (!mapping->holds(data.resistors(), data.m_number_of_resistors, sizeof(DSPF_RESISTOR),
                            alignof(DSPF_RESISTOR)) ||
            !mapping->holds(data.capacitors(), data.m_number_of_nodes, sizeof(float), alignof(float))) [[unlikely]]
            dspf_refuse_record(&data, "an RC data's arrays lie outside the file", DSPF_SOURCE_UNIT);
    }
}

void dspf_refuse_index(void const* at, char const* what, char const* out_of_range_text) {
    // For data outside a mapping this ends in the out_of_range exception with the caller's text,
    // so such callers can catch a bad index, while a mapped file is refused by name.
    if (DSPF_MAPPED_TEMPLATES const* mapping = DSPF_MAPPED_TEMPLATES::find_mapping(at))
        dspf_refuse_database(mapping->file_name(), what);
    throw std::out_of_range(out_of_range_text);
}

bool DSPF_MAPPED_TEMPLATES::holds(void const* data, std::uint64_t count, std::size_t size, std::size_t align) const {
    if (count == 0) return true;
    std::uintptr_t const at = reinterpret_cast<std::uintptr_t>(data);
    // Places the start first, then divides the remaining room, so a huge stored count cannot
    // overflow a product. With 40 bytes left and records of 16, a count of 2 passes and 3 fails.
    // The pointer of an empty array is not looked at.
    return at % align == 0 && inside(m_begin, m_end, at, 0) && count <= (m_end - at) / size;
}

bool dspf_mapped_holds(void const* owner, void const* data, std::uint64_t count, std::size_t size, std::size_t align) {
    if (count == 0) return true;
    // The owner's address selects the mapping, because the data pointer is what is in doubt and
    // could point into another file. An owner outside any mapping passes, there being no file
    // range to test against.
    DSPF_MAPPED_TEMPLATES const* mapping = DSPF_MAPPED_TEMPLATES::find_mapping(owner);
    return mapping == nullptr || mapping->holds(data, count, size, align);
}

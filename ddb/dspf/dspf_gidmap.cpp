// The gid map of a circuit database (see dspf_gidmap.h).
#include "ddb/dspf/dspf_gidmap.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <ostream>

#include "ddb/dspf/dspf_check.h"
#include "ddb/dspf/dspf_circuit.h"
#include "ddb/dspf/dspf_lookup_by_node.h"
#include "ktl/ktl_hash_lite_sys.h"
#include "ktl/ktl_md5.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/thr/thr.h"

// Passed to dspf_refuse_record() below to name the source of a refusal.
#define DSPF_SOURCE_UNIT "ddb/dspf/dspf_gidmap"

// The stored layout of the map: the circuit database's format depends on it.
struct DSPF_GIDMAP_LAYOUT {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    // The offsets fit together without gaps after m_physical_ids: 48 + 32 = 80, 80 + 72 = 152, and
    // 152 + 32 = 184. Any member added, resized or moved trips one of these checks.
    static_assert(sizeof(DSPF_GIDMAP) == 184 && alignof(DSPF_GIDMAP) == 8);
    static_assert(offsetof(DSPF_GIDMAP, m_linker_signature) == 0);
    static_assert(offsetof(DSPF_GIDMAP, m_autofill_threshold) == 32);
    static_assert(offsetof(DSPF_GIDMAP, m_min_gid) == 36);
    static_assert(offsetof(DSPF_GIDMAP, m_max_gid) == 40);
    static_assert(offsetof(DSPF_GIDMAP, m_physical_ids) == 48);
    static_assert(offsetof(DSPF_GIDMAP, m_lookup_by_node) == 80);
    static_assert(offsetof(DSPF_GIDMAP::LOOKUP_STORAGE, m_values) == 0);
    static_assert(offsetof(DSPF_GIDMAP::LOOKUP_STORAGE, m_entries) == 32);
    static_assert(offsetof(DSPF_GIDMAP::LOOKUP_STORAGE, m_x_start) == 64);
    static_assert(sizeof(DSPF_GIDMAP::LOOKUP_STORAGE) == 72);
    static_assert(offsetof(DSPF_GIDMAP, m_old_to_new_circuit) == 152);
#pragma GCC diagnostic pop
};
static_assert(sizeof(DSPF_PHYSICAL_ID) == 4 && sizeof(DSPF_CIRCUIT_ID) == 4);

namespace {

// All ones, the same value a default ID_WRAPPER holds, so raw and typed ids agree on what "no id"
// is.
constexpr unsigned s_invalid = DSPF_PHYSICAL_ID::INVALID_VALUE;

// The routing template graph of the device current at the first lookup-form
// read of the process; never refreshed. The fetch of a conversion takes the
// graph of the device current then.
UDM_ROUTING::GRAPH const* dspf_current_routing_graph() {
    DEV_DEVICE const* device = DMGR_UTILITY::get_current_device();
    DSPF_CHECK(device != nullptr, "dev_device");
    UDM_DB const* udm_db = device->get_udm_db();
    DSPF_CHECK(udm_db != nullptr, "udm_db");
    UDM_ROUTING::GRAPH const* graph = udm_db->get_routing_template_graph();
    DSPF_CHECK(graph != nullptr, "graph");
    return graph;
}

// Constant-initialised: reading it needs no guard.
std::atomic<UDM_ROUTING::GRAPH const*> s_graph{nullptr};

// Double-checked caching: the acquire load pairs with the release store below, so a thread that
// sees the pointer also sees what was written before it was published. Once the pointer is set,
// calls return without taking the mutex.
UDM_ROUTING::GRAPH const* dspf_cached_routing_graph() {
    UDM_ROUTING::GRAPH const* graph = s_graph.load(std::memory_order_acquire);
    if (graph != nullptr) return graph;
    static THR_MUTEX* const s_mutex = thr_mutex_create();
    thr_mutex_lock(s_mutex);
    // Another thread may have stored the graph while this one waited. A relaxed load is enough
    // here because the mutex already orders the two threads.
    graph = s_graph.load(std::memory_order_relaxed);
    if (graph == nullptr) {
        try {
            graph = dspf_current_routing_graph();
        } catch (...) {
            // The mutex must be released before the exception leaves, or the next caller would
            // block forever. s_graph stays null, so a later call tries again.
            thr_mutex_unlock(s_mutex);
            throw;
        }
        s_graph.store(graph, std::memory_order_release);
    }
    thr_mutex_unlock(s_mutex);
    return graph;
}

// Writes the low byte first whatever the machine's byte order, so a digest is the same everywhere:
// 0x01020304 is fed as 04 03 02 01.
void dspf_md5_word(KTL_MD5& md5, unsigned word) {
    unsigned char const bytes[4] = {static_cast<unsigned char>(word), static_cast<unsigned char>(word >> 8),
                                    static_cast<unsigned char>(word >> 16), static_cast<unsigned char>(word >> 24)};
    md5.update(bytes, sizeof bytes);
}

}  // namespace

// A new map has illegal bounds and empty tables, which initialize() demands. After that come
// set_physical_id() for the gids, then set_autofill_threshold() and calculate_signature(), which
// need the flat table m_physical_ids, and only then convert_to_udm_trg(), which replaces that
// table by m_lookup_by_node.
DSPF_GIDMAP::DSPF_GIDMAP(shm_segment_manager_t* segment)
    : m_linker_signature(segment),
      m_min_gid(DEV_ILLEGAL_GLOBAL_ID),
      m_max_gid(DEV_ILLEGAL_GLOBAL_ID),
      m_physical_ids(segment),
      m_lookup_by_node(segment),
      m_old_to_new_circuit(segment) {}

// Copies elements by range, so each container keeps the allocator it was built with instead of
// taking over the other map's. The self test is needed because assigning a container from its own
// iterators is not allowed.
DSPF_GIDMAP& DSPF_GIDMAP::operator=(DSPF_GIDMAP const& other) {
    if (this == &other) return *this;
    m_linker_signature.assign(other.m_linker_signature.begin(), other.m_linker_signature.end());
    m_autofill_threshold = other.m_autofill_threshold;
    m_min_gid = other.m_min_gid;
    m_max_gid = other.m_max_gid;
    m_physical_ids.assign(other.m_physical_ids.begin(), other.m_physical_ids.end());
    m_lookup_by_node.m_values.assign(other.m_lookup_by_node.m_values.begin(), other.m_lookup_by_node.m_values.end());
    m_lookup_by_node.m_entries.assign(other.m_lookup_by_node.m_entries.begin(), other.m_lookup_by_node.m_entries.end());
    m_lookup_by_node.m_x_start = other.m_lookup_by_node.m_x_start;
    m_old_to_new_circuit.assign(other.m_old_to_new_circuit.begin(), other.m_old_to_new_circuit.end());
    return *this;
}

// Compares contents and lengths, not allocators, so maps in different segments can be equal. A
// flat map and its converted form differ, because their ids sit in different members.
bool DSPF_GIDMAP::operator==(DSPF_GIDMAP const& other) const {
    auto same = [](auto const& a, auto const& b) { return std::equal(a.begin(), a.end(), b.begin(), b.end()); };
    return same(m_linker_signature, other.m_linker_signature) && m_autofill_threshold == other.m_autofill_threshold &&
           m_min_gid == other.m_min_gid && m_max_gid == other.m_max_gid && same(m_physical_ids, other.m_physical_ids) &&
           same(m_lookup_by_node.m_values, other.m_lookup_by_node.m_values) &&
           same(m_lookup_by_node.m_entries, other.m_lookup_by_node.m_entries) &&
           m_lookup_by_node.m_x_start == other.m_lookup_by_node.m_x_start &&
           same(m_old_to_new_circuit, other.m_old_to_new_circuit);
}

std::uint64_t DSPF_GIDMAP::range_size() const {
    // A map never initialised has the range DEV_ILLEGAL_GLOBAL_ID ..
    // DEV_ILLEGAL_GLOBAL_ID, whose successor wraps to 0: treated as empty.
    if (m_min_gid == DEV_ILLEGAL_GLOBAL_ID || m_max_gid < m_min_gid) return 0;
    // Widening before the subtraction keeps the + 1 from wrapping: bounds 0 and 0xFFFFFFFF give
    // 2^32, not 0. Bounds 10 and 14 give 5.
    return std::uint64_t{m_max_gid} - m_min_gid + 1;
}

// Works once, on a map that is still empty; a second call fails the first check.
void DSPF_GIDMAP::initialize(unsigned min_gid, unsigned max_gid) {
    DSPF_CHECK(m_min_gid == DEV_ILLEGAL_GLOBAL_ID, "m_min_gid == DEV_ILLEGAL_GLOBAL_ID");
    DSPF_CHECK(m_max_gid == DEV_ILLEGAL_GLOBAL_ID, "m_max_gid == DEV_ILLEGAL_GLOBAL_ID");
    DSPF_CHECK(m_physical_ids.empty(), "m_physical_ids.empty()");
    DSPF_CHECK(m_lookup_by_node.empty(), "m_lookup_by_node.empty()");
    DSPF_CHECK(m_old_to_new_circuit.empty(), "m_old_to_new_circuit.empty()");
    DSPF_CHECK(min_gid != DEV_ILLEGAL_GLOBAL_ID, "min_gid != DEV_ILLEGAL_GLOBAL_ID");
    DSPF_CHECK(max_gid != DEV_ILLEGAL_GLOBAL_ID, "max_gid != DEV_ILLEGAL_GLOBAL_ID");
    DSPF_CHECK(max_gid >= min_gid, "max_gid >= min_gid");
    m_max_gid = max_gid;
    m_min_gid = min_gid;
    // One invalid entry per gid, indexed by gid minus the lower bound: bounds 100 and 103 give
    // four entries, and gid 102 sits at index 2. The + 1u cannot wrap, as the illegal id was ruled
    // out above.
    m_physical_ids.resize(max_gid + 1u - min_gid, DSPF_PHYSICAL_ID());
}

// Fills one entry of the flat table, so it is refused once the map is converted or has its circuit
// table. An invalid id is ignored and leaves the entry as it was; an entry that holds an id cannot
// be set again, even to the same value.
void DSPF_GIDMAP::set_physical_id(unsigned gid, DSPF_PHYSICAL_ID id) {
    DSPF_CHECK(gid_in_range(gid), "gid_in_range(gid)");
    DSPF_CHECK(m_lookup_by_node.empty(), "m_lookup_by_node.empty()");
    DSPF_CHECK(m_old_to_new_circuit.empty(), "m_old_to_new_circuit.empty()");
    if (!id.valid()) return;
    // Bound-checked: a map never initialised has no entry for the one gid
    // its range holds.
    DSPF_PHYSICAL_ID& entry = m_physical_ids[gid - min_gid()];
    DSPF_CHECK(!entry.valid(), "!m_physical_ids[gid - min_gid()].valid()");
    entry = id;
}

// Sets the threshold one past the largest id present: ids 0, 4 and 7 give 8. Ids set afterwards at
// or above it are treated alike by calculate_signature().
void DSPF_GIDMAP::set_autofill_threshold() {
    DSPF_CHECK(m_lookup_by_node.empty(), "m_lookup_by_node.empty()");
    // Tells a map without ids, whose threshold is 0, from one whose largest id is 0, whose
    // threshold is 1.
    bool any = false;
    unsigned largest = 0;
    for (DSPF_PHYSICAL_ID const& entry : m_physical_ids) {
        if (!entry.valid()) continue;
        largest = any ? std::max(largest, entry.value()) : entry.value();
        any = true;
    }
    m_autofill_threshold = DSPF_PHYSICAL_ID(any ? largest + 1u : 0u);
}

// Hashes the lower bound and then each entry in gid order; the upper bound counts through the
// number of entries. It reads the flat table, hence the check that no conversion has taken place.
std::string DSPF_GIDMAP::calculate_signature() const {
    DSPF_CHECK(m_lookup_by_node.empty(), "m_lookup_by_node.empty()");
    KTL_MD5 md5;
    dspf_md5_word(md5, m_min_gid);
    for (DSPF_PHYSICAL_ID const& entry : m_physical_ids) {
        unsigned word = entry.value();
        // With a threshold of 8, ids 8 and 9 both hash as DSPF_EMPTY_BUT_EXPECTED while 7 hashes
        // as itself, so the digest does not depend on which numbers were given out past the
        // threshold. The valid() test keeps "no id" entries, which are all ones, from being folded
        // in with them.
        if (entry.valid() && m_autofill_threshold.valid() && word >= m_autofill_threshold.value())
            word = DSPF_EMPTY_BUT_EXPECTED;
        dspf_md5_word(md5, word);
    }
    md5.finalize();
    std::string text;
    md5.hex_digest(text);
    return text;
}

// Answers from the lookup form only. A gid outside the bounds is an ordinary miss and gives the
// invalid value, whereas a map in the wrong form is refused.
unsigned DSPF_GIDMAP::get_raw_physical_id_slow(unsigned gid) const {
    if (gid == DEV_ILLEGAL_GLOBAL_ID || gid < m_min_gid || gid > m_max_gid) return s_invalid;
    // A table shorter than its range, or a range without a table: in a
    // mapped file a damaged map (its read error), else a broken build.
    if (!m_physical_ids.empty()) dspf_refuse_record(this, "m_physical_ids.empty()", DSPF_SOURCE_UNIT);
    if (m_lookup_by_node.empty()) dspf_refuse_record(this, "bad dspf_gidmap", DSPF_SOURCE_UNIT);
    // The graph numbers its nodes without the top bit: gid 0x80000005 asks for node 5. get_data()
    // in convert_to_udm_trg() puts the bit back, so the two must change together.
    UDM_ROUTING::NODE const node(*dspf_cached_routing_graph(), gid & 0x7FFFFFFFu);
    // A position past its table is a damaged map.
    return dspf_lookup_by_node(node, m_lookup_by_node,
                               [this](char const* what) { dspf_refuse_record(this, what, DSPF_SOURCE_UNIT); });
}

void DSPF_GIDMAP::fail_old_to_new_index() const {
    dspf_refuse_record(this, "index < m_old_to_new_circuit.size()", DSPF_SOURCE_UNIT);
}

// Accepts one entry per physical id from 0 to the largest in the map: a largest id of 4 needs
// exactly five. The table is stored only after all checks, and only once. A map with neither form
// of id table returns without storing anything.
void DSPF_GIDMAP::setup_old_to_new_circuit_lookup_table(std::vector<DSPF_CIRCUIT_ID> const& old_to_new) {
    DSPF_CHECK(m_old_to_new_circuit.empty(), "m_old_to_new_circuit.empty()");
    if (m_physical_ids.empty() && m_lookup_by_node.empty()) return;
    DSPF_PHYSICAL_ID min_phys_id;
    DSPF_PHYSICAL_ID max_phys_id;
    std::uint64_t const count = range_size();
    for (std::uint64_t i = 0; i < count; ++i) {
        DSPF_PHYSICAL_ID const id = get_physical_id(static_cast<unsigned>(m_min_gid + i));
        if (!id.valid()) continue;
        if (!min_phys_id.valid() || id < min_phys_id) min_phys_id = id;
        // The valid() test is needed because the invalid start value is all ones, and no id would
        // ever compare greater than it.
        if (!max_phys_id.valid() || id > max_phys_id) max_phys_id = id;
    }
    DSPF_CHECK(min_phys_id.valid(), "min_phys_id.valid()");
    DSPF_CHECK(max_phys_id.valid(), "max_phys_id.valid()");
    DSPF_CHECK(min_phys_id.value() == 0, "min_phys_id.value() == 0");
    DSPF_CHECK(min_phys_id < max_phys_id, "min_phys_id < max_phys_id");
    DSPF_CHECK(old_to_new.size() == std::uint64_t{max_phys_id.value()} + 1,
               "old_to_new.size() == max_phys_id.value() + 1");
    for (DSPF_CIRCUIT_ID const& circuit_id : old_to_new) DSPF_CHECK(circuit_id.valid(), "circuit_id.valid()");
    m_old_to_new_circuit = old_to_new;
}

// Copies the ids into a hash, drops the flat table, lets the factory build the lookup form from
// the hash, then reads each gid back and compares.
void DSPF_GIDMAP::convert_to_udm_trg() {
    // The data source: physical ids by graph gid.
    class DATAMAP : public LOOKUP_FACTORY::GET_DATA_FROM_GID {
      public:
        void insert(unsigned gid, unsigned value) {
            auto [it, inserted] = m_hash.insert_impl(gid, value);
            unsigned const stored_value = it->second;
            // A gid inserted twice must carry the same value.
            DSPF_CHECK(inserted || value == stored_value, "value == stored_value");
        }
        unsigned lookup(unsigned gid) const {
            auto it = m_hash.find(gid);
            return it == m_hash.end() ? s_invalid : it->second;
        }
        // Called with the graph's gids, which lack the top bit that the hash keys carry: 5 is
        // looked up as 0x80000005. A gid the map does not cover gives the invalid value.
        unsigned get_data(UDM_ROUTING::GID gid) const override {
            if (m_hash.size() == 0) return s_invalid;
            return lookup(gid | 0x80000000u);
        }

      private:
        KTL_HASH_LITE<unsigned, unsigned> m_hash;
    };
    DATAMAP datamap;
    std::uint64_t const count = range_size();
    for (std::uint64_t i = 0; i < count; ++i) {
        unsigned const gid = static_cast<unsigned>(m_min_gid + i);
        datamap.insert(gid, get_physical_id(gid).value());
    }
    // Fetched before the flat table is dropped, so a missing device or graph fails while the ids
    // are still in place.
    UDM_ROUTING::GRAPH const* graph = dspf_current_routing_graph();
    // The table must be empty before the read-back below, since get_raw_physical_id_slow() refuses
    // a map whose flat table has entries. clear() alone would keep the capacity, so
    // shrink_to_fit() asks for the memory back.
    m_physical_ids.clear();
    m_physical_ids.shrink_to_fit();
    LOOKUP_FACTORY(datamap).populate_internal_storage_custom_alloc(*graph, m_lookup_by_node);
    for (std::uint64_t i = 0; i < count; ++i) {
        unsigned const gid = static_cast<unsigned>(m_min_gid + i);
        DSPF_CHECK(datamap.lookup(gid) == get_physical_id(gid).value(),
                   "datamap.lookup(gid) == get_physical_id(gid).value()");
    }
}

// Counts gids by their circuit id, not their physical id, and writes the waste figures only for
// the flat form. The result covers the heap capacity of the tables, not the map object itself.
std::uint64_t DSPF_GIDMAP::report_usage(std::ostream& out, DSPF_ROUTE_INFO_MANAGER const*) const {
    std::uint64_t const range = range_size();
    unsigned valid = 0;
    for (std::uint64_t i = 0; i < range; ++i)
        if (get_circuit_id(static_cast<unsigned>(m_min_gid + i)).valid()) ++valid;
    out << "  Number of GIDs pointing to valid circuit IDs: " << valid << "\n";
    if (!m_physical_ids.empty()) {
        DSPF_CHECK(m_lookup_by_node.empty(), "m_lookup_by_node.empty()");
        unsigned const missing = static_cast<unsigned>(m_physical_ids.size()) - valid;
        out << "  Number of GIDs not pointing to valid circuit IDs: " << missing << "\n";
        // With 200 entries of which 150 are valid, 50 are missing and the waste is 25%.
        out << "  GID offset vector waste: " << missing * 100.0 / static_cast<double>(m_physical_ids.size()) << "%"
            << "\n";
    } else if (range != 0) {
        // A map that has a range must hold its ids in one of the two forms.
        DSPF_CHECK(!m_lookup_by_node.empty(), "!m_lookup_by_node.empty()");
    }
    // Four bytes per value and eight per entry, by capacity: 100 values and 50 entries count as
    // 800 bytes.
    std::uint64_t const lookup_bytes =
        4 * (m_lookup_by_node.m_values.capacity() + 2 * m_lookup_by_node.m_entries.capacity());
    if (!m_lookup_by_node.empty()) out << "  TRG GID lookup table size: " << lookup_bytes << std::endl;
    std::uint64_t const bytes = 4 * (m_physical_ids.capacity() + m_old_to_new_circuit.capacity()) +
                                m_linker_signature.capacity() + lookup_bytes;
    // Whole mebibytes, rounded down: 3,500,000 bytes give 3, and anything below 1,048,576 gives 0.
    return bytes >> 20;
}

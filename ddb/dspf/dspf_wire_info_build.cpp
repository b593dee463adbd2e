// The builder of a circuit database: RC data, temperature coefficients and
// the circuits of each routing element, shared wherever an equal record is
// already stored.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <type_traits>

#include "ddb/dspf/dspf_check.h"
#include "ddb/dspf/dspf_transient_circuit.h"
#include "ddb/dspf/dspf_wire_info.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/mem/mem_huge_pages.h"
#include "platform/mem/mem_initializer.h"

#define DSPF_SOURCE_UNIT "ddb/dspf/dspf_wire_info"

namespace bip = boost::interprocess;

namespace {

MEM_INITIALIZER s_mem_initializer("DSPF");

// The key of a coefficient pair: exact float equality of both, so the two
// zeros are one key.
std::uint64_t coefficient_key(float tc1, float tc2) {
    if (tc1 == 0.0f) tc1 = 0.0f;
    if (tc2 == 0.0f) tc2 = 0.0f;
    return (static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(tc1)) << 32) | std::bit_cast<std::uint32_t>(tc2);
}

void check_element(DYGR_ROUTE_ELEMENT const* element) {
    DSPF_CHECK(element != nullptr, "dygr_route_element != nullptr");
    DYGR_ROUTE_INFO_SINGLETON_MANAGER::get_instance().check_active();
}

// The element's fanout gids in the graph's order, asked once per element
// and read from the graph in one pass.
std::vector<unsigned> const& fanouts_of(DSPF_BUILDER_TRANSIENT_DATA& builder, DYGR_ROUTE_ELEMENT const* element) {
    if (builder.m_fanouts_of != element) {
        builder.m_fanouts_of = nullptr;
        element->get_fanouts_incl_purely_redundant_edges(builder.m_fanout_gids);
        builder.m_fanouts_of = element;
    }
    return builder.m_fanout_gids;
}

// The per-RC-data list heads, one per RC data of the database.
void size_rc_data_lists(DSPF_BUILDER_TRANSIENT_DATA& builder, std::size_t count) {
    if (builder.m_first_circuit_by_rc_data_index.size() < count) {
        builder.m_first_circuit_by_rc_data_index.resize(count, DSPF_BUILDER_TRANSIENT_DATA::NONE);
        builder.m_first_template_link_by_rc_data_index.resize(count, DSPF_BUILDER_TRANSIENT_DATA::NONE);
    }
}

// Records that `t` matched a circuit of the RC data.
void link_template(DSPF_BUILDER_TRANSIENT_DATA& builder, unsigned rc_data_index, DSPF_CIRCUIT_TEMPLATE const* t) {
    unsigned& first = builder.m_first_template_link_by_rc_data_index[rc_data_index];
    builder.m_template_links.push_back({t, first});
    first = static_cast<unsigned>(builder.m_template_links.size() - 1);
}

std::uint32_t mix(std::uint32_t h, std::uint32_t v) {
    h ^= v + 0x9e3779b9u + (h << 6) + (h >> 2);
    return h;
}

template <class PAIRS>
std::uint32_t template_hash(PAIRS const& pairs, std::uint16_t matched, std::uint16_t internal, std::uint16_t total) {
    std::uint32_t h = mix(mix(mix(0, matched), internal), total);
    for (DSPF_NODE_AND_MODEL const& p : pairs)
        h = mix(h, (static_cast<std::uint32_t>(static_cast<std::uint16_t>(p.first)) << 16) |
                       static_cast<std::uint16_t>(p.second));
    return h;
}

// Appends a load's SRAM indices at position `position` of the list, padding
// with empty pairs; only a pair of positive indices is stored. Most loads
// have none: that test stays in the caller's loop, the storing is out of line.
[[gnu::noinline]] void append_sram_indices(std::vector<DSPF_SRAM_INDICES>& list, std::size_t position,
                                           DSPF_SRAM_INDICES sram) {
    list.resize(position, DSPF_SRAM_INDICES(-1, -1));
    list.push_back(sram);
}
inline void store_sram_indices(std::vector<DSPF_SRAM_INDICES>& list, std::size_t position, DSPF_SRAM_INDICES sram) {
    if (sram.get_sram_index1() <= 0 || sram.get_sram_index2() <= 0) return;
    append_sram_indices(list, position, sram);
}

constexpr std::size_t PREPARE_FIRST_STEP = std::size_t(64) << 10;
constexpr std::size_t PREPARE_LAST_STEP = std::size_t(4) << 20;

// The first write into a page of a new database file is a page fault (the
// file is sparse); made writable in one call per step, just ahead of the
// writes, the pages cost about half. The pages of a block from `written` on
// are made writable in steps that double from 64 KiB to 4 MiB and never
// pass the block's end, so no page is prepared that the block does not
// hold. Only the pages change: the bytes stay zero. A system without the
// call, or one that cannot make the pages writable (a full disk), stops the
// preparation for the build, and the writes fault their pages in one by one
// as they did without it.
[[gnu::noinline]] void prepare_more_pages(DSPF_BUILDER_TRANSIENT_DATA& builder, std::uintptr_t from,
                                          std::uintptr_t to) {
#ifdef MADV_POPULATE_WRITE
    if (builder.m_prepare_stopped) return;
    // A block other than the one prepared starts over.
    if (builder.m_prepared_end < from || builder.m_prepared_end > to) {
        builder.m_prepared_end = from;
        if (builder.m_prepare_step == 0) builder.m_prepare_step = PREPARE_FIRST_STEP;
    }
    if (builder.m_prepared_end == to || builder.m_prepared_end - from > PREPARE_FIRST_STEP / 2) return;
    auto const page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    std::uintptr_t const begin = (builder.m_prepared_end + page - 1) / page * page;
    std::uintptr_t const end = (begin + std::min<std::uintptr_t>(to - begin, builder.m_prepare_step)) / page * page;
    if (end <= begin) {
        builder.m_prepared_end = to;
        return;
    }
    if (mem_populate_pages(reinterpret_cast<void const*>(begin), end - begin) != 0) {
        builder.m_prepare_stopped = true;
        return;
    }
    builder.m_prepared_end = end;
    builder.m_prepare_step = std::min(2 * builder.m_prepare_step, PREPARE_LAST_STEP);
#else
    (void)builder;
    (void)from;
    (void)to;
#endif
}

// Inline, the test that the pages are ready well past the write (nearly
// every write); the preparation itself out of line.
inline void prepare_pages_ahead(DSPF_BUILDER_TRANSIENT_DATA& builder, void const* written, void const* block_end) {
    auto const from = reinterpret_cast<std::uintptr_t>(written);
    auto const to = reinterpret_cast<std::uintptr_t>(block_end);
    std::uintptr_t const prepared = builder.m_prepared_end;
    if (prepared >= from && prepared <= to && (prepared == to || prepared - from > PREPARE_FIRST_STEP / 2)) return;
    prepare_more_pages(builder, from, to);
}

}  // namespace

std::uint32_t DSPF_TEMPLATE_CONTENT_OPS::hash(DSPF_CIRCUIT_TEMPLATE const* t) {
    return template_hash(t->m_circuit_node_and_kspc_switch_model_ids, t->m_num_dygr_matched_loads,
                         t->m_num_internal_loads, t->m_total_num_physical_loads);
}

std::uint32_t DSPF_TEMPLATE_CONTENT_OPS::hash(DSPF_CIRCUIT_TEMPLATE::TEMPORARY const& t) {
    return template_hash(t.m_circuit_node_and_kspc_switch_model_ids, t.m_num_dygr_matched_loads, t.m_num_internal_loads,
                         t.m_total_num_physical_loads);
}

bool DSPF_TEMPLATE_CONTENT_OPS::equal(DSPF_CIRCUIT_TEMPLATE const* a, DSPF_CIRCUIT_TEMPLATE const* b) {
    return DSPF_CIRCUIT_TEMPLATE::equal(a, b);
}

unsigned DSPF_WIRE_INFO::add_dspf_rc_data(DSPF_BUILDER_TRANSIENT_DATA& builder, DSPF_TRANSIENT_RC_DATA const& rc_data) {
    unsigned const index = static_cast<unsigned>(m_rc_data_vector.size());
    m_rc_data_vector.emplace_back(get_allocator(), rc_data);
    size_rc_data_lists(builder, m_rc_data_vector.size());
    return index;
}

unsigned DSPF_WIRE_INFO::map_res_temperature_coefficients_to_index(DSPF_BUILDER_TRANSIENT_DATA& builder, float tc1,
                                                                   float tc2) {
    std::uint64_t const key = coefficient_key(tc1, tc2);
    auto const found = builder.m_temperature_coefficient_indices.find(key);
    if (found != builder.m_temperature_coefficient_indices.end()) return found->second;
    unsigned const index = static_cast<unsigned>(m_resistor_temperature_coefficients.size());
    m_resistor_temperature_coefficients.push_back(DSPF_RESISTOR_TEMPERATURE_COEFFICIENTS{tc1, tc2});
    builder.m_temperature_coefficient_indices.insert_impl(key, index);
    return index;
}

DSPF_CIRCUIT_TEMPLATE const* DSPF_WIRE_INFO::search_for_matching_template(DSPF_BUILDER_TRANSIENT_DATA& builder,
                                                                          DSPF_CIRCUIT_TEMPLATE const* temp,
                                                                          unsigned rc_data_index) {
    size_rc_data_lists(builder, m_rc_data_vector.size());
    unsigned const first = builder.m_first_template_link_by_rc_data_index.at(rc_data_index);
    for (unsigned k = first; k != DSPF_BUILDER_TRANSIENT_DATA::NONE; k = builder.m_template_links[k].m_next) {
        if (DSPF_CIRCUIT_TEMPLATE::equal(builder.m_template_links[k].m_template, temp))
            return builder.m_template_links[k].m_template;
    }
    for (auto const& stored : m_dspf_circuit_templates) {
        DSPF_CIRCUIT_TEMPLATE const* t = stored.get();
        if (DSPF_CIRCUIT_TEMPLATE::equal(t, temp)) {
            link_template(builder, rc_data_index, t);
            return t;
        }
    }
    return nullptr;
}

namespace {

bool same_template(DSPF_CIRCUIT_TEMPLATE const& stored, DSPF_CIRCUIT_TEMPLATE::TEMPORARY const& temp) {
    auto const& words = stored.m_circuit_node_and_kspc_switch_model_ids;
    auto const& heap = temp.m_circuit_node_and_kspc_switch_model_ids;
    // The pairs are two 16-bit integers without padding: equal bytes are
    // equal pairs.
    static_assert(sizeof(DSPF_NODE_AND_MODEL) == 2 * sizeof(std::int16_t));
    std::size_t const count = heap.size();
    if (words.size() != count) return false;
    // A template holds a few pairs: compared here a pair (four bytes) at a
    // time, which costs less than a call of memcmp. Both starts are read
    // once, the stored one as a plain pointer (an iterator of the mapped
    // vector is itself an offset, made and resolved again at each use).
    DSPF_NODE_AND_MODEL const* const a = words.data();
    DSPF_NODE_AND_MODEL const* const b = heap.data();
    for (std::size_t k = 0; k < count; ++k) {
        std::uint32_t x;
        std::uint32_t y;
        std::memcpy(&x, a + k, sizeof x);
        std::memcpy(&y, b + k, sizeof y);
        if (x != y) return false;
    }
    // The counts last: the template's maker has just stored them, one by
    // one, and a read of all three at once (as the compiler merges the
    // three tests) waits until those stores are written through.
    return stored.m_num_dygr_matched_loads == temp.m_num_dygr_matched_loads &&
           stored.m_num_internal_loads == temp.m_num_internal_loads &&
           stored.m_total_num_physical_loads == temp.m_total_num_physical_loads;
}

}  // namespace

bool DSPF_TEMPLATE_CONTENT_OPS::equal(DSPF_CIRCUIT_TEMPLATE const* a, DSPF_CIRCUIT_TEMPLATE::TEMPORARY const& b) {
    return same_template(*a, b);
}

DSPF_CIRCUIT_TEMPLATE const* DSPF_WIRE_INFO::find_template(DSPF_BUILDER_TRANSIENT_DATA& builder,
                                                           DSPF_CIRCUIT_TEMPLATE::TEMPORARY const& temp,
                                                           unsigned rc_data_index) {
    DSPF_CHECK(rc_data_index < m_rc_data_vector.size(), "DSPF_CIRCUIT has an invalid RC data index.");
    // The full list through an index of its templates, the first of equal
    // ones kept; templates listed since the last look are indexed first.
    // The templates a search of the RC data found are the index's answers
    // too (the first of equal ones), so the index alone answers.
    for (; builder.m_templates_indexed < m_dspf_circuit_templates.size(); ++builder.m_templates_indexed)
        builder.m_template_index.insert_impl(m_dspf_circuit_templates[builder.m_templates_indexed].get(), 0);
    auto const found = builder.m_template_index.find_as(temp);
    if (found == builder.m_template_index.end()) return nullptr;
    return found->first;
}

DSPF_CIRCUIT_TEMPLATE* DSPF_WIRE_INFO::process_transient_driver_and_load_information(
    DSPF_BUILDER_TRANSIENT_DATA& builder, DYGR_ROUTE_ELEMENT const* dygr_route_element,
    DSPF_TRANSIENT_CIRCUIT& transient_circuit, std::vector<std::uint32_t>& non_dygr_matched_fanout_gids,
    KTL_HASH_SET_LITE<unsigned>& remaining_fanouts) {
    DSPF_CIRCUIT_TEMPLATE::TEMPORARY temp;
    make_template(builder, dygr_route_element, transient_circuit, non_dygr_matched_fanout_gids, remaining_fanouts,
                  temp);
    return get_allocator().get_segment_manager()->construct<DSPF_CIRCUIT_TEMPLATE>(bip::anonymous_instance)(
        get_allocator(), temp);
}

namespace {

// How a template records the element's fanouts that its loads claim: by
// erasing them from a set of the unclaimed ones, or by flagging their
// positions in the element's fanout list (one flag per position) and
// counting the positions flagged.
struct CLAIMS_IN_SET {
    KTL_HASH_SET_LITE<unsigned>& m_unclaimed;
    void claim(std::size_t, unsigned gid) const { m_unclaimed.erase(gid); }
};
struct CLAIMS_BY_POSITION {
    using CLAIM = DSPF_BUILDER_TRANSIENT_DATA::CLAIM;
    CLAIM* m_claimed;
    std::size_t& m_count;
    void claim(std::size_t position, unsigned) const {
        m_count += m_claimed[position] == CLAIM::NO;
        m_claimed[position] = CLAIM::YES;
    }
};

template <class CLAIMS>
void fill_template(DSPF_WIRE_INFO& db, DSPF_BUILDER_TRANSIENT_DATA& builder,
                   DYGR_ROUTE_ELEMENT const* dygr_route_element, DSPF_TRANSIENT_CIRCUIT& transient_circuit,
                   std::vector<std::uint32_t>& non_dygr_matched_fanout_gids, CLAIMS const& claims,
                   DSPF_CIRCUIT_TEMPLATE::TEMPORARY& temp) {
    // add_dspf_circuit, which claims by position, has checked the element
    // before its first circuit.
    if constexpr (!std::is_same_v<CLAIMS, CLAIMS_BY_POSITION>) check_element(dygr_route_element);
    non_dygr_matched_fanout_gids.clear();
    // The output's storage is reused: it is emptied, not replaced.
    auto& pairs = temp.m_circuit_node_and_kspc_switch_model_ids;
    pairs.clear();
    temp.m_num_dygr_matched_loads = 0;
    temp.m_num_internal_loads = 0;
    temp.m_total_num_physical_loads = 0;
    std::vector<DSPF_SRAM_INDICES>& sram = builder.m_sram_indices;
    sram.clear();

    // The routing graph's fanouts of the element, in the graph's order. The
    // loops below read their count and start once: their stores (flags,
    // pointers) could otherwise alias the vector's own pointers for the
    // compiler, which would read them again at every step.
    std::vector<unsigned> const& fanouts = fanouts_of(builder, dygr_route_element);
    std::size_t const num_fanouts = fanouts.size();
    unsigned const* const fanout_gids = fanouts.data();
    pairs.reserve(num_fanouts + transient_circuit.m_internal_loads_hash.size() + transient_circuit.m_drivers.size());
    // The gids whose last load record this loop takes: when that is every
    // gid of the record, no record is left for the other loads below.
    std::size_t exhausted = 0;
    // One lookup per position, all of them before any record is used: the
    // lookups do not depend on each other, so their reads of the record's
    // table (memory the front end wrote a while ago) overlap rather than
    // wait one after the other. A gid listed twice finds the same list. Each
    // list's records are fetched as soon as its lookup answers, while the
    // next lookups go on.
    builder.m_fanout_records.resize(num_fanouts);
    auto** const records = builder.m_fanout_records.data();
    for (std::size_t position = 0; position < num_fanouts; ++position) {
        auto const found = transient_circuit.m_fanouts_hash.find(fanout_gids[position]);
        if (found == transient_circuit.m_fanouts_hash.end()) {
            records[position] = nullptr;
            continue;
        }
        records[position] = &found->second;
        __builtin_prefetch(found->second.data());
    }
    for (std::size_t position = 0; position < num_fanouts; ++position) {
        unsigned const gid = fanout_gids[position];
        DSPF_NODE_AND_MODEL pair(-1, -1);
        DSPF_SRAM_INDICES indices(-1, -1);
        // The first load record of the gid not yet used.
        if (auto* const list = records[position]; list != nullptr) {
            for (auto& info : *list) {
                if (info.m_used) continue;
                info.m_used = true;
                if (&info == &list->back()) ++exhausted;
                pair = DSPF_NODE_AND_MODEL(info.m_circuit_node, info.m_switch_model);
                indices = info.m_sram_indices;
                claims.claim(position, gid);
                break;
            }
        }
        pairs.push_back(pair);
        store_sram_indices(sram, pairs.size() - 1, indices);
    }
    std::size_t const num_dygr_matched = pairs.size();

    // The internal buffers it drives.
    std::size_t num_internal = 0;
    for (auto& [gid, info] : transient_circuit.m_internal_loads_hash) {
        DSPF_CHECK(!info.m_processed, "Internal load should not already have been processed.");
        non_dygr_matched_fanout_gids.push_back(gid);
        pairs.emplace_back(info.m_circuit_node, info.m_switch_model);
        info.m_processed = true;
        ++num_internal;
    }

    // Its other loads, which are no fanouts of the element.
    std::size_t num_other = 0;
    if (exhausted != transient_circuit.m_fanouts_hash.size()) {
        for (auto& [gid, list] : transient_circuit.m_fanouts_hash) {
            for (auto& info : list) {
                if (info.m_used) continue;
                non_dygr_matched_fanout_gids.push_back(gid);
                pairs.emplace_back(info.m_circuit_node, info.m_switch_model);
                store_sram_indices(sram, pairs.size() - 1, info.m_sram_indices);
                info.m_used = true;
                ++num_other;
            }
        }
    }

    if (sram.empty()) {
        transient_circuit.m_sram_indices_index = DSPF_CIRCUIT_ID::INVALID_VALUE;
    } else {
        auto const found = builder.m_sram_indices_to_index.find(sram);
        if (found != builder.m_sram_indices_to_index.end()) {
            transient_circuit.m_sram_indices_index = found->second;
        } else {
            unsigned const index = static_cast<unsigned>(db.m_unique_sram_indices.size());
            SHM_MMAP_VECTOR<DSPF_SRAM_INDICES> stored(db.get_allocator());
            stored = sram;
            db.m_unique_sram_indices.push_back(stored);
            builder.m_sram_indices_to_index.emplace(sram, index);
            transient_circuit.m_sram_indices_index = index;
        }
    }

    for (auto const& driver : transient_circuit.m_drivers)
        pairs.emplace_back(driver.m_circuit_node, driver.m_switch_model);
    std::size_t const num_drivers = transient_circuit.m_drivers.size();

    // The counts are 16-bit in the stored template.
    temp.m_num_dygr_matched_loads = static_cast<std::uint16_t>(num_dygr_matched);
    temp.m_num_internal_loads = static_cast<std::uint16_t>(num_internal);
    temp.m_total_num_physical_loads = static_cast<std::uint16_t>(num_dygr_matched + num_internal + num_other);
    DSPF_CHECK(temp.m_total_num_physical_loads + num_drivers == pairs.size(),
               "temp_template.m_total_num_physical_loads + num_drivers == circuit_node_and_kspc_model_ids.size()");
    DSPF_CHECK(num_internal + num_other == non_dygr_matched_fanout_gids.size(),
               "num_internal_loads + num_non_dygr_matched_loads_excl_internal_loads == "
               "non_dygr_matched_fanout_gids.size()");
}

}  // namespace

void DSPF_WIRE_INFO::make_template(DSPF_BUILDER_TRANSIENT_DATA& builder, DYGR_ROUTE_ELEMENT const* dygr_route_element,
                                   DSPF_TRANSIENT_CIRCUIT& transient_circuit,
                                   std::vector<std::uint32_t>& non_dygr_matched_fanout_gids,
                                   KTL_HASH_SET_LITE<unsigned>& remaining_fanouts,
                                   DSPF_CIRCUIT_TEMPLATE::TEMPORARY& temp) {
    fill_template(*this, builder, dygr_route_element, transient_circuit, non_dygr_matched_fanout_gids,
                  CLAIMS_IN_SET{remaining_fanouts}, temp);
}

namespace {

// Steps shared by the main and the internal circuits: the template, shared
// when an equal one is stored, then the circuit, shared when an equal one
// of the same RC data is stored. Answers the circuit id.
template <class CLAIMS>
DSPF_CIRCUIT_ID add_one_circuit(DSPF_WIRE_INFO& db, DSPF_BUILDER_TRANSIENT_DATA& builder,
                                DYGR_ROUTE_ELEMENT const* element, DSPF_TRANSIENT_CIRCUIT& record,
                                CLAIMS const& claims) {
    DSPF_CHECK(record.m_rc_data_index < db.m_rc_data_vector.size(), "DSPF_CIRCUIT has an invalid RC data index.");
    // RC data stored without add_dspf_rc_data have their lists made here.
    size_rc_data_lists(builder, db.m_rc_data_vector.size());
    std::vector<std::uint32_t>& gids = builder.m_non_dygr_matched_fanout_gids;
    DSPF_CIRCUIT_TEMPLATE::TEMPORARY& temp = builder.m_template;
    fill_template(db, builder, element, record, gids, claims, temp);
    // The stored template equal to the new one, else the new one stored: as
    // search_for_matching_template answers, without making the new one in
    // the segment first.
    // Neighbouring elements are often alike: the template found last, when
    // equal, is the index's answer (the first stored of its content).
    DSPF_CIRCUIT_TEMPLATE const* used = builder.m_last_template;
    if (used == nullptr || !same_template(*used, temp)) used = db.find_template(builder, temp, record.m_rc_data_index);
    if (used == nullptr) {
        shm_segment_manager_t* segment = db.get_allocator().get_segment_manager();
        DSPF_CIRCUIT_TEMPLATE* fresh =
            segment->construct<DSPF_CIRCUIT_TEMPLATE>(bip::anonymous_instance)(db.get_allocator(), temp);
        DSPF_CHECK(fresh != nullptr, "temp_circuit.m_template != nullptr");
        try {
            db.m_dspf_circuit_templates.push_back(fresh);
        } catch (...) {
            segment->destroy_ptr(fresh);
            throw;
        }
        used = fresh;
    }
    builder.m_last_template = used;

    unsigned& first = builder.m_first_circuit_by_rc_data_index[record.m_rc_data_index];
    for (unsigned c = first; c != DSPF_BUILDER_TRANSIENT_DATA::NONE; c = builder.m_next_circuit_of_same_rc_data[c]) {
        DSPF_CIRCUIT const& stored = db.m_unique_dspf_circuits[c];
        if (stored.m_sram_indices_index == record.m_sram_indices_index &&
            DSPF_CIRCUIT_TEMPLATE::equal(stored.m_template.get(), used) &&
            std::equal(stored.m_non_dygr_matched_load_gids.begin(), stored.m_non_dygr_matched_load_gids.end(),
                       gids.begin(), gids.end()))
            return DSPF_CIRCUIT_ID(c);
    }
    DSPF_CIRCUIT::TEMPORARY key;
    key.m_template = used;
    key.m_rc_data_index = record.m_rc_data_index;
    key.m_sram_indices_index = record.m_sram_indices_index;
    for (std::uint32_t gid : gids) key.m_non_dygr_matched_load_gids.push_back(gid);
    DSPF_CIRCUIT_ID const id(static_cast<unsigned>(db.m_unique_dspf_circuits.size()));
    DSPF_CHECK(id.valid(), "m_unique_dspf_circuits.size() < DSPF_CIRCUIT_ID::INVALID_VALUE");
    SHM_MMAP_VECTOR<DSPF_CIRCUIT>& list = db.m_unique_dspf_circuits;
    // A front end that adds its RC data first adds about one circuit per
    // RC data: the list is made that long at once rather than grown step by
    // step, every grown copy a new run of pages of the file.
    if (list.size() == list.capacity() && db.m_rc_data_vector.size() > list.capacity() + list.capacity() / 2 + 1)
        list.reserve(db.m_rc_data_vector.size());
    list.emplace_back(db.get_allocator(), key);
    DSPF_CIRCUIT const* const stored = list.data();
    prepare_pages_ahead(builder, stored + list.size(), stored + list.capacity());
    // One link per circuit: room for as many as the list holds, rather
    // than a copy of the links at every doubling. The ids are dense, so the
    // new link is nearly always appended.
    std::vector<unsigned>& next = builder.m_next_circuit_of_same_rc_data;
    if (next.size() <= id.value()) {
        if (next.capacity() < list.capacity()) next.reserve(list.capacity());
        next.resize(id.value(), DSPF_BUILDER_TRANSIENT_DATA::NONE);
        next.push_back(first);
    } else {
        next[id.value()] = first;
    }
    first = id.value();
    return id;
}

// A circuit behind an internal buffer of the element, under the buffer's gid.
template <class CLAIMS>
void add_internal_circuit(DSPF_WIRE_INFO& db, DSPF_BUILDER_TRANSIENT_DATA& builder, DYGR_ROUTE_ELEMENT const* element,
                          DSPF_TRANSIENT_CIRCUIT& record, CLAIMS const& claims) {
    unsigned const gid = record.m_gid;
    if (gid >= db.m_internal_gid_to_dspf_circuit_index_vector.size())
        db.m_internal_gid_to_dspf_circuit_index_vector.resize(static_cast<std::size_t>(gid) + 1, DSPF_CIRCUIT_ID());
    DSPF_CIRCUIT_ID const id = add_one_circuit(db, builder, element, record, claims);
    db.m_internal_gid_to_dspf_circuit_index_vector[gid] = id;
}

}  // namespace

void DSPF_WIRE_INFO::add_dspf_circuit(DSPF_BUILDER_TRANSIENT_DATA& builder,
                                      DYGR_ROUTE_ELEMENT const* dygr_route_element,
                                      std::vector<DSPF_TRANSIENT_CIRCUIT>& vector_of_transient_circuits) {
    DSPF_CHECK(dygr_route_element != nullptr, "dygr_route_element != nullptr");
    DSPF_CHECK(vector_of_transient_circuits.size() > 0, "vector_of_transient_circuits.size() > 0");
    DSPF_TRANSIENT_CIRCUIT& main = vector_of_transient_circuits.front();
    DSPF_CHECK(m_gidmap.gid_in_range(main.m_gid), "Could not add DSPF_CIRCUIT. The circuit's GID is out of range.");
    DSPF_CHECK(main.m_rc_data_index < m_rc_data_vector.size(), "DSPF_CIRCUIT has an invalid RC data index.");
    check_element(dygr_route_element);

    // A new build of the same element object asks the graph again.
    builder.m_fanouts_of = nullptr;
    std::vector<unsigned> const& fanouts = fanouts_of(builder, dygr_route_element);
    std::vector<DSPF_BUILDER_TRANSIENT_DATA::CLAIM>& claimed = builder.m_claimed_fanouts;
    claimed.assign(fanouts.size(), DSPF_BUILDER_TRANSIENT_DATA::CLAIM::NO);
    std::size_t num_claimed = 0;
    CLAIMS_BY_POSITION const claims{claimed.data(), num_claimed};

    DSPF_CIRCUIT_ID const id = add_one_circuit(*this, builder, dygr_route_element, main, claims);
    m_gidmap.set_physical_id(main.m_gid, DSPF_PHYSICAL_ID(id.value()));
    for (std::size_t k = 1; k < vector_of_transient_circuits.size(); ++k)
        add_internal_circuit(*this, builder, dygr_route_element, vector_of_transient_circuits[k], claims);
    // Every fanout gid is claimed by a load of one of the circuits (at any
    // of its positions, should the graph list a gid twice).
    if (num_claimed == fanouts.size()) return;
    for (std::size_t p = 0; p < fanouts.size(); ++p) {
        if (claimed[p] == DSPF_BUILDER_TRANSIENT_DATA::CLAIM::YES) continue;
        bool elsewhere = false;
        for (std::size_t q = 0; q < fanouts.size() && !elsewhere; ++q)
            elsewhere = claimed[q] == DSPF_BUILDER_TRANSIENT_DATA::CLAIM::YES && fanouts[q] == fanouts[p];
        DSPF_CHECK(elsewhere, "Missing connectivity information.");
    }
}

void DSPF_WIRE_INFO::add_internal_dspf_circuit(DSPF_BUILDER_TRANSIENT_DATA& builder,
                                               DYGR_ROUTE_ELEMENT const* dygr_route_element,
                                               DSPF_TRANSIENT_CIRCUIT& transient_circuit,
                                               KTL_HASH_SET_LITE<unsigned>& remaining_fanouts) {
    add_internal_circuit(*this, builder, dygr_route_element, transient_circuit, CLAIMS_IN_SET{remaining_fanouts});
}

// The builder of a circuit database: RC data, temperature coefficients and
// the circuits of each routing element, shared wherever an equal record is
// already stored.
#include <algorithm>
#include <bit>
#include <cstring>

#include "ddb/dspf/dspf_check.h"
#include "ddb/dspf/dspf_transient_circuit.h"
#include "ddb/dspf/dspf_wire_info.h"
#include "platform/dygr/dygr_route_info.h"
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

// The element's fanout gids in the graph's order, asked once per element.
std::vector<unsigned> const& fanouts_of(DSPF_BUILDER_TRANSIENT_DATA& builder, DYGR_ROUTE_ELEMENT const* element) {
    if (builder.m_fanouts_of != element) {
        builder.m_fanouts_of = nullptr;
        builder.m_fanout_gids.clear();
        unsigned const count = element->get_fanout_size_incl_purely_redundant_edges();
        for (unsigned i = 0; i < count; ++i)
            builder.m_fanout_gids.push_back(element->get_fanout_incl_purely_redundant_edges(i));
        builder.m_fanouts_of = element;
    }
    return builder.m_fanout_gids;
}

// Appends a load's SRAM indices at position `position` of the list, padding
// with empty pairs; only a pair of positive indices is stored.
void store_sram_indices(std::vector<DSPF_SRAM_INDICES>& list, std::size_t position, DSPF_SRAM_INDICES sram) {
    if (sram.get_sram_index1() <= 0 || sram.get_sram_index2() <= 0) return;
    list.resize(position, DSPF_SRAM_INDICES(-1, -1));
    list.push_back(sram);
}

}  // namespace

unsigned DSPF_WIRE_INFO::add_dspf_rc_data(DSPF_BUILDER_TRANSIENT_DATA& builder, DSPF_TRANSIENT_RC_DATA const& rc_data) {
    unsigned const index = static_cast<unsigned>(m_rc_data_vector.size());
    m_rc_data_vector.emplace_back(get_allocator(), rc_data);
    builder.m_circuit_ids_by_rc_data_index.resize(m_rc_data_vector.size());
    builder.m_templates_by_rc_data_index.resize(m_rc_data_vector.size());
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
    auto& seen = builder.m_templates_by_rc_data_index.at(rc_data_index);
    for (DSPF_CIRCUIT_TEMPLATE const* t : seen) {
        if (DSPF_CIRCUIT_TEMPLATE::equal(t, temp)) return t;
    }
    for (auto const& stored : m_dspf_circuit_templates) {
        DSPF_CIRCUIT_TEMPLATE const* t = stored.get();
        if (DSPF_CIRCUIT_TEMPLATE::equal(t, temp)) {
            seen.push_back(t);
            return t;
        }
    }
    return nullptr;
}

namespace {

bool same_template(DSPF_CIRCUIT_TEMPLATE const& stored, DSPF_CIRCUIT_TEMPLATE::TEMPORARY const& temp) {
    auto const& words = stored.m_circuit_node_and_kspc_switch_model_ids;
    auto const& heap = temp.m_circuit_node_and_kspc_switch_model_ids;
    return stored.m_num_dygr_matched_loads == temp.m_num_dygr_matched_loads &&
           stored.m_num_internal_loads == temp.m_num_internal_loads &&
           stored.m_total_num_physical_loads == temp.m_total_num_physical_loads &&
           std::equal(words.begin(), words.end(), heap.begin(), heap.end());
}

}  // namespace

DSPF_CIRCUIT_TEMPLATE const* DSPF_WIRE_INFO::find_template(DSPF_BUILDER_TRANSIENT_DATA& builder,
                                                           DSPF_CIRCUIT_TEMPLATE::TEMPORARY const& temp,
                                                           unsigned rc_data_index) {
    auto& seen = builder.m_templates_by_rc_data_index.at(rc_data_index);
    for (DSPF_CIRCUIT_TEMPLATE const* t : seen) {
        if (same_template(*t, temp)) return t;
    }
    // The full list through an index of its templates, the first of equal
    // ones kept; templates listed since the last look are indexed first.
    for (; builder.m_templates_indexed < m_dspf_circuit_templates.size(); ++builder.m_templates_indexed) {
        DSPF_CIRCUIT_TEMPLATE const* t = m_dspf_circuit_templates[builder.m_templates_indexed].get();
        DSPF_CIRCUIT_TEMPLATE::TEMPORARY key;
        t->get_temp(key);
        builder.m_template_index.emplace(std::move(key), t);
    }
    auto const found = builder.m_template_index.find(temp);
    if (found == builder.m_template_index.end()) return nullptr;
    seen.push_back(found->second);
    return found->second;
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

void DSPF_WIRE_INFO::make_template(DSPF_BUILDER_TRANSIENT_DATA& builder, DYGR_ROUTE_ELEMENT const* dygr_route_element,
                                   DSPF_TRANSIENT_CIRCUIT& transient_circuit,
                                   std::vector<std::uint32_t>& non_dygr_matched_fanout_gids,
                                   KTL_HASH_SET_LITE<unsigned>& remaining_fanouts,
                                   DSPF_CIRCUIT_TEMPLATE::TEMPORARY& temp) {
    check_element(dygr_route_element);
    non_dygr_matched_fanout_gids.clear();
    temp = DSPF_CIRCUIT_TEMPLATE::TEMPORARY();
    auto& pairs = temp.m_circuit_node_and_kspc_switch_model_ids;
    std::vector<DSPF_SRAM_INDICES> sram;

    // The routing graph's fanouts of the element, in the graph's order.
    for (unsigned const gid : fanouts_of(builder, dygr_route_element)) {
        DSPF_NODE_AND_MODEL pair(-1, -1);
        DSPF_SRAM_INDICES indices(-1, -1);
        // One lookup: the first load record of the gid not yet used.
        auto const found = transient_circuit.m_fanouts_hash.find(gid);
        if (found != transient_circuit.m_fanouts_hash.end()) {
            for (auto& info : found->second) {
                if (info.m_used) continue;
                info.m_used = true;
                pair = DSPF_NODE_AND_MODEL(info.m_circuit_node, info.m_switch_model);
                indices = info.m_sram_indices;
                remaining_fanouts.erase(gid);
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

    if (sram.empty()) {
        transient_circuit.m_sram_indices_index = DSPF_CIRCUIT_ID::INVALID_VALUE;
    } else {
        auto const found = builder.m_sram_indices_to_index.find(sram);
        if (found != builder.m_sram_indices_to_index.end()) {
            transient_circuit.m_sram_indices_index = found->second;
        } else {
            unsigned const index = static_cast<unsigned>(m_unique_sram_indices.size());
            SHM_MMAP_VECTOR<DSPF_SRAM_INDICES> stored(get_allocator());
            stored = sram;
            m_unique_sram_indices.push_back(stored);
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

namespace {

// Steps shared by the main and the internal circuits: the template, shared
// when an equal one is stored, then the circuit, shared when an equal one
// of the same RC data is stored. Answers the circuit id.
DSPF_CIRCUIT_ID add_one_circuit(DSPF_WIRE_INFO& db, DSPF_BUILDER_TRANSIENT_DATA& builder,
                                DYGR_ROUTE_ELEMENT const* element, DSPF_TRANSIENT_CIRCUIT& record,
                                KTL_HASH_SET_LITE<unsigned>& remaining_fanouts) {
    DSPF_CHECK(record.m_rc_data_index < db.m_rc_data_vector.size(), "DSPF_CIRCUIT has an invalid RC data index.");
    // RC data stored without add_dspf_rc_data have their lists made here.
    if (builder.m_circuit_ids_by_rc_data_index.size() < db.m_rc_data_vector.size()) {
        builder.m_circuit_ids_by_rc_data_index.resize(db.m_rc_data_vector.size());
        builder.m_templates_by_rc_data_index.resize(db.m_rc_data_vector.size());
    }
    std::vector<std::uint32_t> gids;
    DSPF_CIRCUIT_TEMPLATE::TEMPORARY temp;
    db.make_template(builder, element, record, gids, remaining_fanouts, temp);
    // The stored template equal to the new one, else the new one stored: as
    // search_for_matching_template answers, without making the new one in
    // the segment first.
    DSPF_CIRCUIT_TEMPLATE const* used = db.find_template(builder, temp, record.m_rc_data_index);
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

    auto& candidates = builder.m_circuit_ids_by_rc_data_index[record.m_rc_data_index];
    for (DSPF_CIRCUIT_ID id : candidates) {
        DSPF_CIRCUIT const& stored = db.m_unique_dspf_circuits[id.value()];
        if (stored.m_sram_indices_index == record.m_sram_indices_index &&
            DSPF_CIRCUIT_TEMPLATE::equal(stored.m_template.get(), used) &&
            std::equal(stored.m_non_dygr_matched_load_gids.begin(), stored.m_non_dygr_matched_load_gids.end(),
                       gids.begin(), gids.end()))
            return id;
    }
    DSPF_CIRCUIT::TEMPORARY key;
    key.m_template = used;
    key.m_rc_data_index = record.m_rc_data_index;
    key.m_sram_indices_index = record.m_sram_indices_index;
    for (std::uint32_t gid : gids) key.m_non_dygr_matched_load_gids.push_back(gid);
    DSPF_CIRCUIT_ID const id(static_cast<unsigned>(db.m_unique_dspf_circuits.size()));
    DSPF_CHECK(id.valid(), "m_unique_dspf_circuits.size() < DSPF_CIRCUIT_ID::INVALID_VALUE");
    db.m_unique_dspf_circuits.emplace_back(db.get_allocator(), key);
    candidates.push_back(id);
    return id;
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

    KTL_HASH_SET_LITE<unsigned>& remaining_fanouts = builder.m_remaining_fanouts;
    remaining_fanouts.clear(true, true);
    // A new build of the same element object asks the graph again.
    builder.m_fanouts_of = nullptr;
    for (unsigned const gid : fanouts_of(builder, dygr_route_element)) remaining_fanouts.insert(gid);

    DSPF_CIRCUIT_ID const id = add_one_circuit(*this, builder, dygr_route_element, main, remaining_fanouts);
    m_gidmap.set_physical_id(main.m_gid, DSPF_PHYSICAL_ID(id.value()));
    for (std::size_t k = 1; k < vector_of_transient_circuits.size(); ++k)
        add_internal_dspf_circuit(builder, dygr_route_element, vector_of_transient_circuits[k], remaining_fanouts);
    DSPF_CHECK(remaining_fanouts.empty(), "Missing connectivity information.");
}

void DSPF_WIRE_INFO::add_internal_dspf_circuit(DSPF_BUILDER_TRANSIENT_DATA& builder,
                                               DYGR_ROUTE_ELEMENT const* dygr_route_element,
                                               DSPF_TRANSIENT_CIRCUIT& transient_circuit,
                                               KTL_HASH_SET_LITE<unsigned>& remaining_fanouts) {
    unsigned const gid = transient_circuit.m_gid;
    if (gid >= m_internal_gid_to_dspf_circuit_index_vector.size())
        m_internal_gid_to_dspf_circuit_index_vector.resize(static_cast<std::size_t>(gid) + 1, DSPF_CIRCUIT_ID());
    DSPF_CIRCUIT_ID const id =
        add_one_circuit(*this, builder, dygr_route_element, transient_circuit, remaining_fanouts);
    m_internal_gid_to_dspf_circuit_index_vector[gid] = id;
}

/*
 * Keeps the load records of one circuit, a vector per fanout gid and a single record per
 * internal-load gid. Loads are added first and then fetched by mutable reference, so the used and
 * processed marks are set by the caller and not here. The two existence queries read those marks
 * in opposite senses.
 */
#include "ddb/dspf/dspf_transient_circuit.h"

#include <algorithm>

#include "ddb/dspf/dspf_check.h"
#include "platform/mem/mem_initializer.h"

#define DSPF_SOURCE_UNIT "ddb/dspf/dspf_transient_circuit"

namespace {

MEM_INITIALIZER s_mem_initializer("DSPF");

}  // namespace

void DSPF_TRANSIENT_CIRCUIT::add_fanout(unsigned fanout_gid, short circuit_node, short switch_model,
                                        DSPF_SRAM_INDICES sram_indices) {
    auto found = m_fanouts_hash.find(fanout_gid);
    // The empty vector is inserted only for a gid's first load; adding gid 9 twice leaves one
    // entry with two records.
    if (found == m_fanouts_hash.end()) found = m_fanouts_hash.insert_impl(fanout_gid, {}).first;
    found->second.push_back(FANOUT_INFO{circuit_node, switch_model, sram_indices, false});
}

unsigned DSPF_TRANSIENT_CIRCUIT::get_total_num_fanouts() const {
    unsigned total = 0;
    // Used records count too, so the total does not fall as loads are consumed.
    for (auto const& entry : m_fanouts_hash) total += static_cast<unsigned>(entry.second.size());
    return total;
}

bool DSPF_TRANSIENT_CIRCUIT::fanout_info_exists(unsigned fanout_gid) const {
    auto const found = m_fanouts_hash.find(fanout_gid);
    if (found == m_fanouts_hash.end()) return false;
    return std::any_of(found->second.begin(), found->second.end(), [](FANOUT_INFO const& f) { return !f.m_used; });
}

std::vector<DSPF_TRANSIENT_CIRCUIT::FANOUT_INFO>& DSPF_TRANSIENT_CIRCUIT::get_fanout_info(unsigned fanout_gid) {
    auto const found = m_fanouts_hash.find(fanout_gid);
    DSPF_CHECK(found != m_fanouts_hash.end(), "m_fanouts_hash.exists(fanout_gid)");
    return found->second;
}

void DSPF_TRANSIENT_CIRCUIT::add_internal_load(unsigned internal_load_gid, short circuit_node, short switch_model) {
    // Unlike a fanout gid, an internal load cannot be added twice; the check stops the second add.
    DSPF_CHECK(!m_internal_loads_hash.contains(internal_load_gid),
               "Attempted to add two internal loads with the same internal GID.");
    m_internal_loads_hash.insert_impl(internal_load_gid, INTERNAL_LOAD_INFO{circuit_node, switch_model});
}

bool DSPF_TRANSIENT_CIRCUIT::internal_load_info_exists(unsigned internal_load_gid) const {
    auto const found = m_internal_loads_hash.find(internal_load_gid);
    // A load that was added but not yet processed gives false, though get_internal_load_info would
    // return it.
    return found != m_internal_loads_hash.end() && found->second.m_processed;
}

DSPF_TRANSIENT_CIRCUIT::INTERNAL_LOAD_INFO& DSPF_TRANSIENT_CIRCUIT::get_internal_load_info(unsigned internal_load_gid) {
    auto const found = m_internal_loads_hash.find(internal_load_gid);
    DSPF_CHECK(found != m_internal_loads_hash.end(), "m_internal_loads_hash.exists(internal_load_gid)");
    return found->second;
}

// The builder's steps that no operation of the delay table performs, for the
// tests, the user path, the fuzz seeds and the benchmark: a table over a
// list of wires, finished as the device-data builder finishes one (the
// temporary gid index sized, the physical-id index filled, the common
// archive's name and the crosstalk flag set), and the linker signature
// written into a test circuit database's gid map.
//
//     DSPF_DELAY_TEST::PLAN plan;
//     plan.m_min_gid = M; plan.m_max_gid = M + 9;
//     plan.m_wires = {{M, "a", {DSPF_DELAY(1, 2, 3, 4)}}, {M + 1, "a", {}}};   // M + 1 shares M's net
//     plan.m_physical_ids = {{M, 0}, {M + 1, 1}};
//     DSPF_DELAY_INFO table;
//     DSPF_DELAY_TEST::build(table, plan);
#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "ddb/dspf/dspf_delay_info.h"
#include "ddb/dspf/dspf_gidmap.h"
#include "platform/shm/shm_mmap_containers.h"

namespace DSPF_DELAY_TEST {

// One wire: its gid, its representative-net key (wires of one key share a
// net: the first of them gives the delays), the delays of its fanouts.
struct WIRE {
    unsigned m_gid;
    std::string m_net;
    std::vector<DSPF_DELAY> m_delays;
};

struct PLAN {
    unsigned m_min_gid = 0x80000000u;
    unsigned m_max_gid = 0x80000000u;
    std::vector<WIRE> m_wires;
    // gid -> physical id of the linker table (sparse form).
    std::map<unsigned, unsigned> m_physical_ids;
    DSPF_DATA_MODE m_mode = DSPF_DATA_MODE_XTALK;
    std::string m_linker_signature = "signature";
    std::string m_common_db_filename = "xtalk_common";
    std::string m_random_corner_name = "slow";
    bool m_has_xtalk_data = false;
};

inline void build(DSPF_DELAY_INFO& table, const PLAN& plan) {
    DSPF_DELAY_INFO_COMMON& common = *table.m_common;
    common.m_mode = plan.m_mode;
    common.m_mode_valid = true;
    common.m_min_gid = plan.m_min_gid;
    common.m_max_gid = plan.m_max_gid;
    common.m_linker_signature = plan.m_linker_signature;
    common.m_random_corner_name = plan.m_random_corner_name;
    DSPF_LINKER_TABLE& linker = common.m_trd_gidmap;
    linker.m_min_gid = plan.m_min_gid;
    linker.m_max_gid = plan.m_max_gid;
    linker.m_sparse_table.resize(plan.m_max_gid - plan.m_min_gid + 1);
    unsigned max_physid = 0;
    for (const auto& [gid, physid] : plan.m_physical_ids) {
        linker.m_sparse_table.set(gid - plan.m_min_gid, physid);
        if (physid != DSPF_EMPTY_BUT_EXPECTED) max_physid = std::max(max_physid, physid);
    }
    linker.m_max_physid = DSPF_PHYSICAL_ID(max_physid);
    linker.m_has_expected_gid_data = true;

    table.m_temporary_gid_to_circuit.resize(plan.m_max_gid - plan.m_min_gid + 1);
    std::map<std::string, const WIRE*> first_of_net;
    for (const WIRE& wire : plan.m_wires) {
        auto [it, is_new] = first_of_net.emplace(wire.m_net, &wire);
        if (is_new) {
            table.add_rep_net(wire.m_gid, REP_NET{wire.m_net, {}, {}});
        } else {
            table.add_equiv_net(wire.m_gid, it->second->m_gid);
        }
    }
    for (const auto& [net, wire] : first_of_net) {
        table.add_wire(static_cast<int>(table.get_repnet_index(wire->m_gid)), wire->m_delays);
    }
    table.finalize();

    for (std::uint64_t g = plan.m_min_gid; g <= plan.m_max_gid; ++g) {
        const auto gid = static_cast<unsigned>(g);
        const unsigned physid = common.get_physical_id(gid);
        if (physid == DSPF_PHYSICAL_ID::INVALID_VALUE || physid == DSPF_EMPTY_BUT_EXPECTED) continue;
        const unsigned circuit = table.m_temporary_gid_to_circuit.get(gid - plan.m_min_gid);
        if (table.m_physid_to_circuit_index.size() <= physid) table.m_physid_to_circuit_index.resize(physid + 1, 0);
        table.m_physid_to_circuit_index[physid] = circuit == 0xFFFFFFFFu ? 0 : static_cast<std::int32_t>(circuit);
    }
    table.m_common_db_filename = plan.m_common_db_filename;
    table.m_has_xtalk_data = plan.m_has_xtalk_data;
}

// Writes `signature` as the linker signature of a circuit database's gid map
// (the text member at the start of the map).
inline void set_linker_signature(DSPF_GIDMAP& map, const std::string& signature) {
    reinterpret_cast<shm_string_t*>(&map)->assign(signature.begin(), signature.end());
}

}  // namespace DSPF_DELAY_TEST

// Small circuit databases built by hand through the records, for the tests
// of the database, its cache and its reader (and the fuzz harness's seeds).
//
// The circuit database over the gids M .. M + 3:
//   circuit 0: template T0 (one routing-graph load on node 2 model 5, one
//              driver on node 0 model 7), RC data 0, SRAM list 0; gid M and
//              the internal buffer "buf" (internal gid 0);
//   circuit 1: template T1 (one internal load, the buffer, on node 1 model
//              3; one driver on node 0 model 4), RC data 0; gid M + 1;
//   gid M + 2 has no circuit, gid M + 3 is expected but empty.
// RC data 0: resistors 100 (nodes 0-1, coefficients 0) and 300 (nodes 1-2,
// coefficients 1 = tc1 0.001), capacitances (0, 2e-15, 1e-15).
// SRAM: one list ((1, 2), (-1, -1)); base table (0, 3, 5).
//
// `walk` reads every net and circuit of a wrapper through the read view, as
// the bad-input tests and the whole-file fuzz harness do; `report` writes
// the reports of the whole database (signature, gid listings, statistics,
// raw dump, the comparison with itself), as the records harness does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "ddb/dspf/dspf_net.h"
#include "ddb/dspf/dspf_wire_info.h"

namespace DSPF_MDB_TEST {

inline constexpr unsigned M = 0x80000000u;

struct DB_PLAN {
    bool m_circuits = true;           // false: RC data only (a split corner)
    bool m_rc_data = true;            // false: circuits only (a common database)
    bool m_compressed = false;        // add "COMPRESSED_CIRCUITS" (circuit 1 from switch models)
    bool m_buffer_to_itself = false;  // the buffer's circuit is circuit 1: a cyclic chain
};

inline DSPF_TRANSIENT_RC_DATA rc_data_0() {
    DSPF_TRANSIENT_RC_DATA heap;
    heap.set_number_of_resistors(2);
    heap.add_resistor(DSPF_RESISTOR{100.0f, 0, 1, 0});
    heap.add_resistor(DSPF_RESISTOR{300.0f, 1, 2, 1});
    heap.set_number_of_nodes(3);
    heap.add_capacitor(2e-15f, 1);
    heap.add_capacitor(1e-15f, 2);
    return heap;
}

inline void fill_circuits(DSPF_WIRE_INFO& db, DB_PLAN const& plan) {
    if (db.m_gidmap.min_gid() == DEV_ILLEGAL_GLOBAL_ID) db.m_gidmap.initialize(M, M + 3);
    shm_allocator_t<char> const alloc = db.get_allocator();
    shm_segment_manager_t* segment = alloc.get_segment_manager();
    DSPF_CIRCUIT_TEMPLATE::TEMPORARY t0;
    t0.m_circuit_node_and_kspc_switch_model_ids = {{2, 5}, {0, 7}};
    t0.m_num_dygr_matched_loads = 1;
    t0.m_total_num_physical_loads = 1;
    DSPF_CIRCUIT_TEMPLATE::TEMPORARY t1;
    t1.m_circuit_node_and_kspc_switch_model_ids = {{1, 3}, {0, 4}};
    t1.m_num_internal_loads = 1;
    t1.m_total_num_physical_loads = 1;
    DSPF_CIRCUIT_TEMPLATE const* s0 =
        segment->construct<DSPF_CIRCUIT_TEMPLATE>(boost::interprocess::anonymous_instance)(alloc, t0);
    DSPF_CIRCUIT_TEMPLATE const* s1 =
        segment->construct<DSPF_CIRCUIT_TEMPLATE>(boost::interprocess::anonymous_instance)(alloc, t1);
    db.m_dspf_circuit_templates.push_back(s0);
    db.m_dspf_circuit_templates.push_back(s1);
    unsigned const buffer = db.insert_unique_internal_gid("buf", DSPF_CIRCUIT_ID(plan.m_buffer_to_itself ? 1 : 0));
    DSPF_CIRCUIT::TEMPORARY c0;
    c0.m_template = s0;
    c0.m_rc_data_index = 0;
    c0.m_sram_indices_index = 0;
    DSPF_CIRCUIT::TEMPORARY c1;
    c1.m_template = s1;
    c1.m_rc_data_index = 0;
    c1.m_non_dygr_matched_load_gids.push_back(buffer);
    db.m_unique_dspf_circuits.emplace_back(alloc, c0);
    db.m_unique_dspf_circuits.emplace_back(alloc, c1);
    db.m_gidmap.set_physical_id(M, DSPF_PHYSICAL_ID(0));
    db.m_gidmap.set_physical_id(M + 1, DSPF_PHYSICAL_ID(1));
    db.m_gidmap.set_physical_id(M + 3, DSPF_PHYSICAL_ID(DSPF_EMPTY_BUT_EXPECTED));
    SHM_MMAP_VECTOR<DSPF_SRAM_INDICES> list(alloc);
    list.push_back(DSPF_SRAM_INDICES(1, 2));
    list.push_back(DSPF_SRAM_INDICES(-1, -1));
    db.m_unique_sram_indices.push_back(list);
    db.set_base_sram_index_vector({0, 3, 5});
}

inline void write_db(std::string const& path, DB_PLAN const& plan = DB_PLAN()) {
    DSPF_WIRE_INFO* db = nullptr;
    DSPF_WIRE_INFO::CREATED_FILE file = DSPF_WIRE_INFO::create_database(path, db, {M, M + 1, M + 3}, 1 << 20);
    if (plan.m_rc_data) {
        db->m_resistor_temperature_coefficients.push_back({0.0f, 0.0f});
        db->m_resistor_temperature_coefficients.push_back({0.001f, 0.0f});
        db->m_rc_data_vector.emplace_back(db->get_allocator(), rc_data_0());
    }
    if (plan.m_circuits) fill_circuits(*db, plan);
    if (plan.m_compressed) {
        auto* compressed = file->construct<DSPF_COMPRESSED_CIRCUITS>("COMPRESSED_CIRCUITS")(db->get_allocator());
        compressed->m_compressed_dspf_circuits.push_back(db->m_unique_dspf_circuits[0]);
        compressed->m_circuit_mapping = std::vector<DSPF_CIRCUIT_ID>{DSPF_CIRCUIT_ID(0), DSPF_CIRCUIT_ID(0)};
        compressed->m_is_from_mcf = std::vector<std::uint8_t>{0, 1};
        compressed->m_rpi_circuit_index.emplace(M, DSPF_CIRCUIT_ID(0));
        compressed->m_rpi_circuit_index.emplace(M + 2, DSPF_CIRCUIT_ID());
    }
}

// Bounds on the walk, so that a count grown by damage is not walked for
// ever (each element is still checked where it is read).
inline constexpr unsigned WALK_MAX_GIDS = 256;
inline constexpr std::size_t WALK_MAX_CIRCUITS = 1024;
inline constexpr unsigned WALK_MAX_TERMINALS = 64;

// Every query of one view; `with_rc` for a wrapper that reads RC data.
inline void walk_net(DSPF_NET const& net, bool with_rc) {
    (void)net.has_internal_loads();
    if (net.get_circuit() == nullptr) return;
    (void)net.get_num_dygr_matched_loads();
    (void)net.get_num_internal_loads();
    for (unsigned i = 0; i < net.get_num_drivers() && i < WALK_MAX_TERMINALS; ++i)
        (void)net.get_driver_circuit_node_and_switch_model(static_cast<int>(i));
    for (unsigned i = 0; i < net.get_total_num_physical_loads() && i < WALK_MAX_TERMINALS; ++i) {
        (void)net.get_load_circuit_node_and_switch_model(static_cast<int>(i));
        (void)net.get_load_sram_indices(static_cast<int>(i));
    }
    for (unsigned i = 0; i < net.get_num_non_dygr_matched_loads() && i < WALK_MAX_TERMINALS; ++i)
        (void)net.get_non_dygr_matched_load_gid(static_cast<int>(i));
    if (!with_rc) return;
    (void)net.get_resistors(85);
    (void)net.get_capacitors();
    (void)net.get_number_of_nodes();
    (void)net.get_total_cap();
    (void)net.is_rc_data_for_dspf_net_autofilled();
}

// Every gid of the map's range (the first WALK_MAX_GIDS), every internal
// buffer among them, every circuit and compressed circuit by index; returns
// the number of views with a circuit.
inline std::size_t walk(DSPF_WRAPPER const& wrapper) {
    DSPF_WIRE_INFO const* db = wrapper.get_circuit_wire_info();
    bool const with_rc = wrapper.get_rcdata_wire_info() != nullptr;
    std::size_t circuits = 0;
    auto const visit = [&](DSPF_NET const& net) {
        walk_net(net, with_rc);
        if (net.get_circuit() != nullptr) ++circuits;
    };
    unsigned const first = db->m_gidmap.min_gid();
    for (unsigned k = 0; k < WALK_MAX_GIDS; ++k) {
        unsigned const gid = first + k;
        visit(wrapper.get_dspf_net(gid));
        visit(wrapper.get_compressed_dspf_net(gid));
        visit(wrapper.get_rpi_dspf_net(gid));
        visit(wrapper.get_non_mcf_dspf_net(gid));
        (void)wrapper.is_from_mcf(gid);
        // Internal-buffer gids are small numbers.
        if (wrapper.is_internal_buffer_gid(k)) {
            std::string name;
            wrapper.get_internal_buffer_string_representation(k, name);
            visit(wrapper.get_dspf_net(k));
        }
        if (gid == db->m_gidmap.max_gid()) break;
    }
    for (std::size_t c = 0; c < wrapper.get_num_dspf_nets() && c < WALK_MAX_CIRCUITS; ++c)
        visit(wrapper.get_dspf_net_by_index(DSPF_CIRCUIT_ID(static_cast<unsigned>(c))));
    if (DSPF_COMPRESSED_CIRCUITS const* compressed = wrapper.get_compressed_circuits()) {
        for (std::size_t c = 0; c < compressed->m_compressed_dspf_circuits.size() && c < WALK_MAX_CIRCUITS; ++c)
            visit(wrapper.get_compressed_dspf_net_by_index(DSPF_CIRCUIT_ID(static_cast<unsigned>(c))));
    }
    (void)wrapper.get_num_srams();
    return circuits;
}

// The reports of a wrapper's database that reads RC data (none otherwise);
// the comparison's console lines are kept off standard output.
inline void report(DSPF_WRAPPER const& wrapper) {
    DSPF_WIRE_INFO const* db = wrapper.get_circuit_wire_info();
    DSPF_WIRE_INFO const* rc = wrapper.get_rcdata_wire_info();
    if (rc == nullptr) return;
    std::ostringstream out;
    (void)db->signature();
    (void)db->equal(*db);
    std::vector<std::uint32_t> gids;
    db->get_vector_of_all_gids_in_dspf(gids);
    db->get_vector_of_all_re_gids_in_dspf_with_autofill_only(gids, *rc);
    db->data_structure_statistics(nullptr, *rc, out);
    db->raw_dump(out, *rc, wrapper.get_compressed_circuits(), 0, nullptr);
    std::ostringstream console;
    std::streambuf* const previous = std::cout.rdbuf(console.rdbuf());
    try {
        (void)DSPF_WIRE_INFO::compare_databases(*db, *rc, *db, *rc, out);
    } catch (...) {
        std::cout.rdbuf(previous);
        throw;
    }
    std::cout.rdbuf(previous);
}

}  // namespace DSPF_MDB_TEST

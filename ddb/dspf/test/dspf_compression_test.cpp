// The delay-based compression: the bisection and representatives on chosen
// fingerprints, and whole compressions of a small base database.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ddb/dspf/dspf_wire_info.h"
#include "platform/cfg/cfg.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/msg/msg_internal_error.h"

namespace {

std::string internal_error_of(std::function<void()> const& action) {
    try {
        action();
    } catch (MSG_INTERNAL_ERROR_EXCEPTION const& e) {
        return e.get_condition_text();
    }
    return "";
}

std::vector<CIRCUIT_DELAYS> records_of(std::vector<std::vector<double>> const& vectors) {
    std::vector<CIRCUIT_DELAYS> records;
    for (std::size_t i = 0; i < vectors.size(); ++i) records.push_back({vectors[i], static_cast<unsigned>(i)});
    return records;
}

std::vector<unsigned> order_of(std::vector<CIRCUIT_DELAYS> const& records) {
    std::vector<unsigned> order;
    for (auto const& r : records) order.push_back(r.circuit_index);
    return order;
}

TEST(DspfPartitionDelays, BisectsAtTheWidestElementAndPicksTheNearestToTheMean) {
    double const t = 1.0;
    std::vector<CIRCUIT_DELAYS> r = records_of({{1.2 * t}, {0.0}, {0.6 * t}});
    partition_delays(r.begin(), r.end());
    EXPECT_EQ(order_of(r), (std::vector<unsigned>{1, 2, 0}));
    // The mean of the first two is equally far from both: the first wins.
    EXPECT_EQ(find_repr(r, 0, 2), 0);
    EXPECT_EQ(find_repr(r, 2, 1), 2);
    EXPECT_EQ(find_repr(r, 1, 0), 1);

    // A skewed group (each bisection splits off one record) of many records
    // is ordered without deep calls.
    std::vector<std::vector<double>> skewed;
    for (int i = 0; i < 20000; ++i) skewed.push_back({std::ldexp(1.0, (i * 7) % 1000)});
    std::vector<CIRCUIT_DELAYS> many = records_of(skewed);
    partition_delays(many.begin(), many.end());
    EXPECT_TRUE(std::is_sorted(many.begin(), many.end(), [](CIRCUIT_DELAYS const& a, CIRCUIT_DELAYS const& b) {
        return a.delays[0] < b.delays[0];
    }));

    std::vector<CIRCUIT_DELAYS> ragged = records_of({{1.0}, {1.0, 2.0}});
    EXPECT_EQ(internal_error_of([&] { partition_delays(ragged.begin(), ragged.end()); }),
              "delays.delays.size() == s->delays.size()");
}

TEST(DspfClusterDelays, RunsAndGreedyClustersStayWithinTheTolerance) {
    // Binary-exact values, so that "exactly t" is exact.
    double const t = 0.5;
    struct CASE {
        std::vector<std::vector<double>> vectors;  // already in bisection order
        std::vector<int> starts;                   // of the partitions
        std::vector<int> representatives;
    };
    std::vector<CASE> const cases{
        {{{1.0, 0.0}, {1.0 + t, 0.0}}, {0}, {0}},
        {{{1.0, 0.0}, {1.0 + t * 1.0001, 0.0}}, {0, 1}, {0, 1}},
        {{{0.0}, {0.6 * t}, {1.2 * t}}, {0, 2}, {0, 2}},
        {{{2.0}, {2.0}, {2.0}}, {0}, {0}},
        {{{}, {}}, {0}, {0}},
    };
    for (bool greedy : {false, true}) {
        for (std::size_t c = 0; c < cases.size(); ++c) {
            std::vector<CIRCUIT_DELAYS> records = records_of(cases[c].vectors);
            std::vector<unsigned> indices(records.size(), 99);
            std::vector<DSPF_WIRE_INFO::PARTITION> parts;
            DSPF_WIRE_INFO::cluster_delays(records, indices, parts, t, greedy);
            std::vector<int> starts, reps;
            for (auto const& p : parts) {
                starts.push_back(p.start);
                reps.push_back(p.representative);
            }
            EXPECT_EQ(starts, cases[c].starts) << c << (greedy ? " greedy" : " runs");
            EXPECT_EQ(reps, cases[c].representatives) << c << (greedy ? " greedy" : " runs");
            EXPECT_EQ(indices, order_of(records)) << c;
        }
    }
    // Greedy takes a later record that fits back into the first cluster.
    std::vector<CIRCUIT_DELAYS> records = records_of({{0.0}, {2 * t}, {0.5 * t}});
    std::vector<unsigned> indices(3);
    std::vector<DSPF_WIRE_INFO::PARTITION> parts;
    DSPF_WIRE_INFO::cluster_delays(records, indices, parts, t, true);
    EXPECT_EQ(indices, (std::vector<unsigned>{0, 2, 1}));
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].count, 2);
}

// Base circuits over RC data 0 = 1 (the same network) and 2 (ten times the
// resistance):
//   0: load node 2, driver node 0, RC 0        1: the same over RC 1
//   2: the same over RC 2                      3: the load alone, no driver
//   4: a load and the internal buffer "b" (driving circuit 5), RC 0
//   5: two loads, RC 0 (compressed after 4 is first met)
class DspfCompressionTest : public ::testing::Test {
  protected:
    DspfCompressionTest() {
        m_file = DSPF_WIRE_INFO::create_database(m_dir.path().string() + "/db", m_db, {}, 4 << 20);
        m_db->m_resistor_temperature_coefficients.push_back({0.0f, 0.0f});
        for (float scale : {1.0f, 1.0f, 10.0f}) {
            DSPF_TRANSIENT_RC_DATA heap;
            heap.set_number_of_resistors(2);
            heap.add_resistor({100.0f * scale, 0, 1, 0});
            heap.add_resistor({300.0f * scale, 1, 2, 0});
            heap.set_number_of_nodes(3);
            heap.add_capacitor(2e-15f, 1);
            heap.add_capacitor(1e-15f, 2);
            m_db->m_rc_data_vector.emplace_back(m_db->get_allocator(), heap);
        }
        unsigned const buffer = m_db->insert_unique_internal_gid("b", DSPF_CIRCUIT_ID(5));
        add({{2, 1}, {0, 2}}, 1, 0, 0);
        add({{2, 1}, {0, 2}}, 1, 0, 1);
        add({{2, 1}, {0, 2}}, 1, 0, 2);
        add({{2, 1}}, 1, 0, 0);
        add({{2, 1}, {1, 3}, {0, 2}}, 1, 1, 0, {buffer});
        add({{2, 1}, {1, 4}, {0, 2}}, 2, 0, 0);
    }
    ~DspfCompressionTest() override {
        cfg_clear_value("dspf_rc_compression_parallel");
        cfg_clear_value("dspf_rc_compression_slow_clustering");
    }
    void add(std::vector<DSPF_NODE_AND_MODEL> const& words, std::uint16_t dygr, std::uint16_t internal, unsigned rc,
             std::vector<unsigned> const& gids = {}) {
        DSPF_CIRCUIT_TEMPLATE::TEMPORARY t;
        t.m_circuit_node_and_kspc_switch_model_ids = words;
        t.m_num_dygr_matched_loads = dygr;
        t.m_num_internal_loads = internal;
        t.m_total_num_physical_loads = static_cast<std::uint16_t>(dygr + gids.size());
        DSPF_CIRCUIT::TEMPORARY c;
        c.m_template = m_db->insert_unique_circuit_template(m_base_templates, t);
        c.m_rc_data_index = rc;
        for (unsigned g : gids) c.m_non_dygr_matched_load_gids.push_back(g);
        m_db->m_unique_dspf_circuits.emplace_back(m_db->get_allocator(), c);
    }
    struct RESULT {
        std::vector<DSPF_CIRCUIT_ID> old_to_new;
        std::size_t circuits = 0;
    };
    RESULT compress() {
        DSPF_COMPRESSED_CIRCUITS out(m_db->get_allocator());
        DSPF_WIRE_INFO::TEMPLATE_MAP templates;
        RESULT r;
        m_db->compress_dspf_circuits(*m_db, {m_db}, out.m_compressed_dspf_circuits, r.old_to_new, templates, 0.5,
                                     "ibuf_");
        r.circuits = out.m_compressed_dspf_circuits.size();
        if (r.circuits > 0) m_last_rc = out.m_compressed_dspf_circuits[r.old_to_new[2].value()].m_rc_data_index;
        return r;
    }

    FIO_TEMP_DIR m_dir{"dspf_compression"};
    DSPF_WIRE_INFO* m_db = nullptr;
    DSPF_WIRE_INFO::CREATED_FILE m_file;
    DSPF_WIRE_INFO::TEMPLATE_MAP m_base_templates;
    unsigned m_last_rc = 0;
};

TEST_F(DspfCompressionTest, EqualDelaysMergeAndDependenciesWaitForTheirBuffer) {
    RESULT const r = compress();
    auto id = [&](int i) { return r.old_to_new[static_cast<std::size_t>(i)].value(); };
    ASSERT_EQ(r.old_to_new.size(), 6u);
    for (DSPF_CIRCUIT_ID c : r.old_to_new) EXPECT_TRUE(c.valid());
    // 0 and 1 differ only in RC data of equal delays: one circuit.
    EXPECT_EQ(id(0), id(1));
    EXPECT_NE(id(0), id(2));
    EXPECT_EQ(m_last_rc, 2u);
    EXPECT_EQ(r.circuits, 5u);
    // 4 waits for 5, so 5 is numbered first; 4's buffer is renamed after it.
    EXPECT_LT(id(5), id(4));
    unsigned const renamed = m_db->m_internal_buffer_gid_hash.find("ibuf_" + std::to_string(id(5)))->second;
    EXPECT_EQ(m_db->m_internal_gid_to_dspf_circuit_index_vector[renamed], DSPF_CIRCUIT_ID(5));
}

// With loading on and a device current, loads take their switch models'
// input capacitances from the engine: every group's lists fit its circuits,
// and circuits of equal RC data still merge.
TEST_F(DspfCompressionTest, LoadCapacitancesFromTheEngine) {
    DYGR_SCOPED_DEVICE device;
    cfg_set_value("dspf_rc_compression_enable_loading", "1");
    RESULT const r = compress();
    cfg_clear_value("dspf_rc_compression_enable_loading");
    ASSERT_EQ(r.old_to_new.size(), 6u);
    for (DSPF_CIRCUIT_ID c : r.old_to_new) EXPECT_TRUE(c.valid());
    EXPECT_EQ(r.old_to_new[0], r.old_to_new[1]);
    EXPECT_NE(r.old_to_new[0], r.old_to_new[2]);
}

// Members of one partition over one representative still keep their own
// other-load gids, SRAM lists and switch models.
TEST_F(DspfCompressionTest, AlikeMembersMergeOnlyWithEqualLoadGidsSramListsAndModels) {
    std::vector<DSPF_NODE_AND_MODEL> const words{{2, 1}, {1, 3}, {0, 2}};
    SHM_MMAP_VECTOR<DSPF_SRAM_INDICES> sram(m_db->get_allocator());
    sram.push_back(DSPF_SRAM_INDICES(1, 2));
    m_db->m_unique_sram_indices.push_back(sram);
    for (unsigned gid : {100u, 100u, 101u, 101u}) add(words, 1, 0, 0, {gid});
    m_db->m_unique_dspf_circuits.back().m_sram_indices_index = 0;
    // As 9 but for the first load's switch model, which the delays ignore.
    add({{2, 4}, {1, 3}, {0, 2}}, 1, 0, 0, {101u});
    m_db->m_unique_dspf_circuits.back().m_sram_indices_index = 0;
    RESULT const r = compress();
    ASSERT_EQ(r.old_to_new.size(), 11u);
    EXPECT_EQ(r.old_to_new[6], r.old_to_new[7]);
    EXPECT_NE(r.old_to_new[7], r.old_to_new[8]);
    EXPECT_NE(r.old_to_new[8], r.old_to_new[9]);
    EXPECT_NE(r.old_to_new[6], r.old_to_new[9]);
    EXPECT_NE(r.old_to_new[9], r.old_to_new[10]);
}

TEST_F(DspfCompressionTest, GroupsArePermutationsOfTheirCircuitsAndIdenticalInParallel) {
    std::vector<DSPF_WIRE_INFO::PARTITION> parts;
    std::vector<unsigned> group{2, 0, 1};
    m_db->partition_circuits_by_delay(parts, group, *m_db, {m_db}, 0.5);
    std::vector<unsigned> sorted = group;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<unsigned>{0, 1, 2}));
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].start, 0);
    EXPECT_EQ(parts[0].count, 2);
    EXPECT_EQ(group[static_cast<std::size_t>(parts[0].representative)], group[0]);  // identical: the first
    EXPECT_EQ(group[2], 2u);

    // No drivers: empty fingerprints, one partition led by its first circuit.
    std::vector<DSPF_WIRE_INFO::PARTITION> bare;
    std::vector<unsigned> driverless{3, 3};
    m_db->partition_circuits_by_delay(bare, driverless, *m_db, {m_db}, 0.5);
    ASSERT_EQ(bare.size(), 1u);
    EXPECT_EQ(bare[0].count, 2);
    EXPECT_EQ(bare[0].representative, 0);
    std::vector<unsigned> none;
    EXPECT_EQ(internal_error_of([&] { m_db->partition_circuits_by_delay(bare, none, *m_db, {m_db}, 0.5); }),
              "!circuit_indices.empty()");

    std::vector<DSPF_CIRCUIT_ID> const serial = compress().old_to_new;
    for (char const* setting : {"dspf_rc_compression_parallel", "dspf_rc_compression_slow_clustering"}) {
        cfg_set_value(setting, "on");
        EXPECT_EQ(compress().old_to_new, serial) << setting;
    }
}

TEST_F(DspfCompressionTest, RcDataFollowTheCompressedCircuitsIntoEveryTarget) {
    DSPF_WIRE_INFO* cmp = nullptr;
    DSPF_WIRE_INFO::CREATED_FILE cmp_file =
        DSPF_WIRE_INFO::create_database(m_dir.path().string() + "/cmp", cmp, {}, 4 << 20);
    SHM_MMAP_VECTOR<DSPF_SRAM_INDICES> list(m_db->get_allocator());
    list.push_back(DSPF_SRAM_INDICES(1, 2));
    m_db->m_unique_sram_indices.push_back(list);
    auto* out = cmp_file->construct<DSPF_COMPRESSED_CIRCUITS>("COMPRESSED_CIRCUITS")(cmp->get_allocator());
    // Corner 2's target is its source: it keeps its coefficients.
    m_db->m_resistor_temperature_coefficients.push_back({0.5f, 0.0f});
    cmp->compress_rc_data(*m_db, {m_db, m_db}, {cmp, m_db}, *out);

    EXPECT_EQ(cmp->m_unique_dspf_circuits.size(), 5u);
    // RC 0 (used by 0, 1, 3, 4, 5) and RC 2, renumbered by first use.
    ASSERT_EQ(cmp->m_rc_data_vector.size(), 2u);
    EXPECT_EQ(m_db->m_rc_data_vector.size(), 5u);
    std::vector<unsigned> rc;
    for (DSPF_CIRCUIT const& c : cmp->m_unique_dspf_circuits) rc.push_back(c.m_rc_data_index);
    EXPECT_EQ(rc, (std::vector<unsigned>{0, 1, 0, 0, 0}));
    EXPECT_EQ(cmp->m_resistor_temperature_coefficients.size(), 2u);
    EXPECT_EQ(m_db->m_resistor_temperature_coefficients.size(), 2u);
    // The SRAM lists are copies in the compressed file's own segment.
    ASSERT_EQ(cmp->m_unique_sram_indices.size(), 1u);
    EXPECT_EQ(cmp->m_unique_sram_indices[0].get_allocator().get_segment_manager(),
              cmp->get_allocator().get_segment_manager());
    // Buffer ids now name compressed circuits.
    for (DSPF_CIRCUIT_ID id : cmp->m_internal_gid_to_dspf_circuit_index_vector) {
        ASSERT_TRUE(id.valid());
        EXPECT_LT(id.value(), cmp->m_unique_dspf_circuits.size());
    }
    // Every compressed circuit has its sub-compressed one; 0 and 2 are far
    // apart even at the coarse tolerance.
    ASSERT_EQ(out->m_circuit_mapping.size(), 5u);
    for (DSPF_CIRCUIT_ID id : out->m_circuit_mapping) EXPECT_LT(id.value(), out->m_compressed_dspf_circuits.size());
    EXPECT_EQ(out->m_compressed_dspf_circuits.size(), 5u);
}

TEST_F(DspfCompressionTest, ABufferWithoutACircuitIsReportedByName) {
    m_db->m_internal_gid_to_dspf_circuit_index_vector[0] = DSPF_CIRCUIT_ID();
    EXPECT_EQ(internal_error_of([&] { compress(); }), "Circuit 4 drives internal buffer 0, which has no circuit.");
}

}  // namespace

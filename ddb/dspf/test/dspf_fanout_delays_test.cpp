// The fingerprints of the delay-based compression on small hand-made RC
// networks whose Elmore delays are known.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ddb/dspf/dspf_wire_info.h"
#include "platform/cfg/cfg.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/msg/msg_internal_error.h"

namespace {

// Runs the action and returns the condition text of the internal error it raises, or an empty
// string when nothing is thrown. Other exception types pass through. The tests compare this text
// exactly, so rewording a checked condition in the engine also means changing it here.
std::string internal_error_of(std::function<void()> const& action) {
    try {
        action();
    } catch (MSG_INTERNAL_ERROR_EXCEPTION const& e) {
        return e.get_condition_text();
    }
    return "";
}

// A network 0 -100- 1 -300- 2 with 2 fF at node 1 and 1 fF at node 2; node
// 3 hangs loose. Circuits are made over it with the given loads and drivers.
class DspfFanoutDelaysTest : public ::testing::Test {
  protected:
    DspfFanoutDelaysTest() {
        m_file = DSPF_WIRE_INFO::create_database(m_dir.path().string() + "/db", m_db, {}, 1 << 20);
        // Entry 0 has no temperature effect. The last field of a resistor picks its entry, so the
        // default network gives the same delays in both temperature blocks.
        m_db->m_resistor_temperature_coefficients.push_back({0.0f, 0.0f});
        m_db->m_rc_data_vector.emplace_back(m_db->get_allocator(), network({{100.0f, 0, 1, 0}, {300.0f, 1, 2, 0}}));
    }
    // The setting lives outside the fixture; left set, it would change the result sizes that later
    // tests expect.
    ~DspfFanoutDelaysTest() override { cfg_clear_value("dspf_rc_compression_order"); }

    static DSPF_TRANSIENT_RC_DATA network(std::vector<DSPF_RESISTOR> const& resistors, std::uint16_t nodes = 4) {
        DSPF_TRANSIENT_RC_DATA heap;
        heap.set_number_of_resistors(static_cast<std::uint16_t>(resistors.size()));
        for (DSPF_RESISTOR const& r : resistors) heap.add_resistor(r);
        heap.set_number_of_nodes(nodes);
        // With fewer than three nodes there is no node 1 and 2 to hold the capacitors.
        if (nodes < 3) return heap;
        heap.add_capacitor(2e-15f, 1);
        heap.add_capacitor(1e-15f, 2);
        return heap;
    }
    // Loads and drivers share one vector, loads first, and only the loads are counted. The result
    // refers to the newest circuit in the database; the callers here use it before they add
    // another.
    DSPF_CIRCUIT const& circuit(std::vector<std::int16_t> const& loads, std::vector<std::int16_t> const& drivers) {
        DSPF_CIRCUIT_TEMPLATE::TEMPORARY t;
        for (std::int16_t node : loads) t.m_circuit_node_and_kspc_switch_model_ids.emplace_back(node, 1);
        for (std::int16_t node : drivers) t.m_circuit_node_and_kspc_switch_model_ids.emplace_back(node, 2);
        t.m_num_dygr_matched_loads = static_cast<std::uint16_t>(loads.size());
        t.m_total_num_physical_loads = static_cast<std::uint16_t>(loads.size());
        DSPF_CIRCUIT::TEMPORARY c;
        c.m_template = m_db->insert_unique_circuit_template(m_templates, t);
        // Stays 0 even for tests that add a second network, because delays() passes the RC data to
        // the engine itself.
        c.m_rc_data_index = 0;
        m_db->m_unique_dspf_circuits.emplace_back(m_db->get_allocator(), c);
        return m_db->m_unique_dspf_circuits[m_db->m_unique_dspf_circuits.size() - 1];
    }
    // The result holds one block for each of the two temperatures: the terms of the loads, then
    // four values for the driver. Two loads at one term each give 2 x (2 + 4) = 12 values. The
    // vectors a and b are the load and extra capacitances.
    std::vector<double> delays(DSPF_CIRCUIT const& c, std::vector<double> const& a = {},
                               std::vector<double> const& b = {}, std::size_t rc = 0) {
        // The stale value shows that the engine replaces the contents: appending would break the
        // size checks and the test for an empty result.
        std::vector<double> out{42.0};
        get_fanout_delays_for_circuit(out, c, m_db->m_rc_data_vector[rc], *m_db, a, b, 0.5e-12);
        return out;
    }

    // Declared before m_file, so it is destroyed after it.
    FIO_TEMP_DIR m_dir{"dspf_fanout_delays"};
    DSPF_WIRE_INFO* m_db = nullptr;
    DSPF_WIRE_INFO::CREATED_FILE m_file;
    DSPF_WIRE_INFO::TEMPLATE_MAP m_templates;
};

TEST_F(DspfFanoutDelaysTest, OneDriverTwoLoadsGiveTheElmoreDelaysAtBothTemperatures) {
    std::vector<double> const v = delays(circuit({1, 2}, {0}));
    ASSERT_EQ(v.size(), 12u);
    // 5 fF on each load: node 1 sees 100 x 13 fF, node 2 adds 300 x 6 fF.
    for (std::size_t block : {0u, 6u}) {
        // Node 1 carries 2 + 1 + 5 + 5 = 13 fF through 100 ohms, 1.3 ps; node 2 adds 300 x (1 + 5)
        // fF = 1.8 ps, which makes 3.1 ps.
        EXPECT_NEAR(v[block + 0], 1.3e-12, 1e-18);
        EXPECT_NEAR(v[block + 1], 3.1e-12, 1e-18);
        EXPECT_GT(v[block + 2], 0.0);  // r x c1
    }
    EXPECT_TRUE(delays(circuit({1, 2}, {})).empty());

    // tc1 = 0.01 scales the first resistor by 0.75 at 0 and 1.75 at 100 degrees.
    m_db->m_resistor_temperature_coefficients.push_back({0.01f, 0.0f});
    m_db->m_rc_data_vector.emplace_back(m_db->get_allocator(), network({{100.0f, 0, 1, 1}, {300.0f, 1, 2, 0}}));
    std::vector<double> const warm = delays(circuit({1, 2}, {0}), {}, {}, 1);
    ASSERT_EQ(warm.size(), 12u);
    // The factor is 1 + 0.01 x (T - 25), so 1.3 ps becomes 0.975 ps at 0 degrees and 2.275 ps at
    // 100.
    EXPECT_NEAR(warm[0], 0.975e-12, 1e-17);
    EXPECT_NEAR(warm[6], 2.275e-12, 1e-17);
}

TEST_F(DspfFanoutDelaysTest, UnreachedAndMissingLoadsAndTheirTerms) {
    cfg_set_value("dspf_rc_compression_order", "2");
    // Node 3 is reached by nothing: two zeros; node -1 adds nothing.
    std::vector<double> const v = delays(circuit({3, -1, 2}, {0}));
    // In each block, two terms for node 3, two for node 2, none for node -1, and the four driver
    // values.
    ASSERT_EQ(v.size(), 2u * (2 + 2 + 4));
    EXPECT_EQ(v[0], 0.0);
    EXPECT_EQ(v[1], 0.0);
    EXPECT_GT(v[2] + v[3], 0.0);
    // The sum of a load's terms is its Elmore delay (300 x 6 fF + 100 x 8 fF).
    EXPECT_NEAR(v[2] + v[3], 2.6e-12, 1e-16);

    // A driver with nothing to drive: c1 = 0 and r = 0 give the floors.
    m_db->m_rc_data_vector.emplace_back(m_db->get_allocator(), network({}, 1));
    std::vector<double> const bare = delays(circuit({}, {0}), {}, {}, 1);
    ASSERT_EQ(bare.size(), 8u);
    // The 0.5e-12 is the last argument that delays() passes. The logarithms below show the floors:
    // 1e-15 for the capacitance and 0.1 for the resistance.
    double const s = 0.5e-12 / 0.1;
    EXPECT_EQ(bare[0], 0.0);
    EXPECT_DOUBLE_EQ(bare[2], std::log(1e-15) * s);
    EXPECT_DOUBLE_EQ(bare[3], std::log(0.1) * s);
}

TEST_F(DspfFanoutDelaysTest, TheOrderIsClampedToTheEngineTerms) {
    struct CASE {
        char const* setting;
        int order;
    };
    for (CASE const c : {CASE{"0", 1}, CASE{"-4", 1}, CASE{"3", 3}, CASE{"5", 5}, CASE{"9", 5}}) {
        // The setting is changed between rounds and takes effect at the next call. With one load,
        // order 3 gives 2 x (3 + 4) = 14 values.
        cfg_set_value("dspf_rc_compression_order", c.setting);
        EXPECT_EQ(dspf_rc_compression_order(), c.order) << c.setting;
        EXPECT_EQ(delays(circuit({2}, {0})).size(), 2u * (static_cast<std::size_t>(c.order) + 4)) << c.setting;
    }
}

TEST_F(DspfFanoutDelaysTest, LoadCapacitancesAddOnTheirNodeAndExtrasOnlyWhileMeasured) {
    // Both loads on node 2: 3 fF there while preparing, 4 fF more for load 0.
    std::vector<double> const v = delays(circuit({2, 2}, {0}), {1e-15, 2e-15}, {4e-15, 0.0});
    ASSERT_EQ(v.size(), 12u);
    // Load 0 is measured with 1 + 3 + 4 = 8 fF on node 2: 300 x 8 fF + 100 x 10 fF = 3.4 ps.
    EXPECT_NEAR(v[0], 3.4e-12, 1e-18);
    // Load 1 has no extra, so node 2 falls back to 4 fF: 300 x 4 fF + 100 x 6 fF = 1.8 ps.
    EXPECT_NEAR(v[1], 1.8e-12, 1e-18);
    EXPECT_EQ(internal_error_of([&] {
                  delays(circuit({2, 2}, {0}), {1e-15}, {0.0});
              }),
              "load_caps.size() == num_loads && extra_caps.size() == num_loads");
}

TEST_F(DspfFanoutDelaysTest, NodesOutsideTheRcDataAreInternalErrors) {
    m_db->m_rc_data_vector.emplace_back(m_db->get_allocator(), network({{100.0f, 0, 7, 0}}));
    struct CASE {
        std::vector<std::int16_t> loads, drivers;
        std::size_t rc;
    };
    // The network has nodes 0 to 3. In turn: a driver on node 4, a load on node 4, a load on -2
    // (only -1 means a missing load), and a resistor that ends on node 7.
    for (CASE const& c : {CASE{{2}, {4}, 0}, CASE{{4}, {0}, 0}, CASE{{-2}, {0}, 0}, CASE{{2}, {0}, 1}}) {
        DSPF_CIRCUIT const& bad = circuit(c.loads, c.drivers);
        EXPECT_EQ(internal_error_of([&] { delays(bad, {}, {}, c.rc); }), "node < elems.size()");
    }
}

}  // namespace

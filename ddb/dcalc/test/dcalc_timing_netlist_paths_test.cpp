// Detailed timing paths of the timing netlist: the delay slots a step's
// delays go to, the nodes and labels of steps, start nodes, and the delay
// dump record.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "ddb/dcalc/dcalc_timing_netlist_impl.h"
#include "ddb/dcalc/test/dcalc_test_util.h"
#include "ddb/dcalc/test/dcalc_timing_netlist_test_model.h"

namespace {

using T = TAPI_TIMING_EDGE_TRANSITIONS;
using D = TAPI_TIMING_EDGE_DELAYS;
const float X = DCALC_TIMING_DATA_INVALID_VALUE;

DCALC_DETAILED_TIMING_INFO step(DCALC_PORT_ID pin, std::uint8_t type, std::uint8_t transitions) {
    DCALC_DETAILED_TIMING_INFO info;
    info.m_pin = pin;
    info.m_timing_type = type;
    info.m_transitions = T(transitions);
    info.m_delays = dcalc_pdb_test::quad(0.5f, 0.25f, 1.0f, X);  // min rise, min fall, max rise, max fall
    info.m_transition_times = dcalc_pdb_test::quad(0.01f, 0.02f, 0.1f, 0.2f);
    info.m_capacitance = dcalc_pdb_test::quad(1, 2, 3, 4);
    return info;
}

}  // namespace

// Rise and fall delays go to the slots the arc's transitions select, in
// seconds; an invalid delay stays invalid.
TEST(DcalcNetlistPaths, DelaysGoToTheSlotsOfTheArcsTransitions) {
    struct CASE {
        std::uint8_t type, transitions;
        std::size_t rise_slot, fall_slot;
    } const cases[] = {
        {DCALC_TIMING_TYPE_TCO, T::FR | T::FF, D::MIN_FR, D::MIN_FF},  // falling clock edge
        {DCALC_TIMING_TYPE_TCO, T::RR | T::RF, D::MIN_RR, D::MIN_RF},
        {DCALC_TIMING_TYPE_SETUP_HOLD, T::FR, D::MIN_FR, D::MIN_FF},
        {DCALC_TIMING_TYPE_COMBINATIONAL, T::RR | T::FF, D::MIN_RR, D::MIN_FF},
        {DCALC_TIMING_TYPE_COMBINATIONAL, T::RF | T::FR, D::MIN_FR, D::MIN_RF},  // negative
        {DCALC_TIMING_TYPE_NET_RC, 0, D::MIN_RR, D::MIN_FF},
        {DCALC_TIMING_POINT::INVALID_TIMING_TYPE, T::FR, D::MIN_FR, D::MIN_RF},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(int(c.type) * 100 + c.transitions);
        D delays;
        DCALC_TIMING_NETLIST_IMPL::set_detailed_delays(delays, step(DCALC_PORT_ID(0), c.type, c.transitions));
        EXPECT_FLOAT_EQ(delays[c.rise_slot], 5e-10f);
        EXPECT_FLOAT_EQ(delays[c.fall_slot], 2.5e-10f);
        EXPECT_FLOAT_EQ(delays[c.rise_slot + 4], 1e-9f);
        EXPECT_EQ(delays[c.fall_slot + 4], X);
        int set = 0;
        for (std::size_t k = 0; k < D::NUM_DELAYS; ++k) set += delays[k] != X;
        EXPECT_EQ(set, 3);
    }
}

// A step appends a node and a labelled arc; the node names the pin, its
// module and its mode, asked once per instance and run.
TEST(DcalcNetlistPaths, StepsAppendNodesAndLabelledArcs) {
    DCALC_NETLIST_FIXTURE f;
    auto netlist = f.make_netlist();
    netlist->set_uid("blk");
    const DCALC_INSTANCE_ID u1 = f.inst("top/u1");
    ASSERT_TRUE(netlist->set_bcm_attribute(dcalc_bcm_sym("speed"), dcalc_bcm_sym("fast"), u1));
    ASSERT_TRUE(netlist->set_bcm_attribute(dcalc_bcm_sym("ctl"), std::uint64_t{1}, u1));

    DCALC_TIMING_POINT::POOL pool(1);
    DCALC_TIMING_POINT pt(f.pin("top/in"), &pool, 0.0f);
    pt.m_corners[0].m_out_transition = dcalc_pdb_test::quad(0.01f, 0.02f, 0.1f, 0.2f);
    DCALC_DETAILED_TIMING_PARMS off;
    netlist->initialize_detailed_timing(pt, off);
    netlist->push_detailed_arc_info(step(f.pin("top/u1/a"), DCALC_TIMING_TYPE_NET_RC, T::RR | T::FF), pt, off, 0);
    EXPECT_EQ(pt.m_corners[0].m_detailed_graph.m_graph.get(), nullptr);  // switched off: no graph

    DCALC_DETAILED_TIMING_PARMS parms;
    parms.m_detailed = true;
    netlist->initialize_detailed_timing(pt, parms);
    const auto& internal = *pt.m_corners[0].m_detailed_graph.m_graph;
    EXPECT_EQ(internal.m_instance_uid, "blk");
    const TAPI_DETAILED_TIMING_NODE& start = internal.m_graph.get_nodes().at(0);
    EXPECT_EQ(start.m_name, "top/in");
    EXPECT_EQ(start.m_module, "top");
    EXPECT_FLOAT_EQ(start.m_transitions[TAPI_DETAILED_TIMING_NODE::MAX_FALL].m_transition_time_ns, 0.2f);
    EXPECT_FLOAT_EQ(start.m_transitions[TAPI_DETAILED_TIMING_NODE::MIN_RISE].m_c1_pf, 0.0f);
    EXPECT_EQ(start.m_transitions[0].m_rd, X);

    DCALC_DETAILED_TIMING_INFO net = step(f.pin("top/u1/a"), DCALC_TIMING_TYPE_NET_RC, T::RR | T::FF);
    net.m_driver_resistance = dcalc_pdb_test::quad(0.5f, X, 2.0f, 3.0f);
    netlist->push_detailed_arc_info(net, pt, parms, 0);
    // The mode is cached: a changed configuration does not show in this run.
    ASSERT_TRUE(netlist->set_bcm_attribute(dcalc_bcm_sym("speed"), dcalc_bcm_sym("slow"), u1));
    netlist->push_detailed_arc_info(step(f.pin("top/u1/z"), DCALC_TIMING_TYPE_COMBINATIONAL, T::RR), pt, parms, 0);
    netlist->push_detailed_arc_info(step(f.pin("top/out"), DCALC_TIMING_TYPE_SETUP_HOLD, T::RR), pt, parms, 0);
    netlist->push_detailed_arc_info(step(f.pin("top/out"), DCALC_TIMING_TYPE_PRESET, T::RR), pt, parms, 0);

    const auto& graph = pt.m_corners[0].m_detailed_graph.get_graph();
    ASSERT_EQ(graph.get_nodes().size(), 5u);
    const TAPI_DETAILED_TIMING_NODE& a = graph.get_nodes()[1];
    EXPECT_EQ(a.m_name, "top/u1/a");
    EXPECT_EQ(a.m_module, "cell");
    EXPECT_EQ(a.m_mode, "m_fast");
    EXPECT_FLOAT_EQ(a.m_transitions[TAPI_DETAILED_TIMING_NODE::MAX_RISE].m_rd, 2000.0f);
    EXPECT_EQ(a.m_transitions[TAPI_DETAILED_TIMING_NODE::MIN_FALL].m_rd, X);
    EXPECT_FLOAT_EQ(a.m_transitions[TAPI_DETAILED_TIMING_NODE::MIN_FALL].m_c1_pf, 2.0f);
    EXPECT_EQ(graph.get_nodes()[2].m_mode, "m_fast");
    const char* labels[] = {"NET_RC", "COMB", "CONSTRAINT", "TCO"};
    ASSERT_EQ(graph.get_edges().size(), 4u);
    for (std::size_t e = 0; e < 4; ++e) EXPECT_EQ(graph.get_edges()[e].m_data.m_type, labels[e]) << e;
    EXPECT_FLOAT_EQ(graph.get_edges()[0].m_data.m_delays[D::MAX_RR], 1e-9f);
}

// The dump record is written only at dump level 3 or with extrapolation
// tracking; by default no file is made.
TEST(DcalcNetlistPaths, DumpRecordNeedsTheDumpSwitches) {
    DCALC_NETLIST_FIXTURE f;
    auto netlist = f.make_netlist();
    const FIO_TEMP_WORKING_DIR dir;
    netlist->dump_debug_information_to_file(f.pin("top/u1/a"), f.pin("top/u1/z"), DCALC_MAX, DCALC_RISE, DCALC_FALL,
                                            T(T::RR | T::FF), DCALC_TIMING_TYPE_COMBINATIONAL, 0.1f, 0.2f);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

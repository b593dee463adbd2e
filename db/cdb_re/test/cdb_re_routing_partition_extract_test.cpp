// Partition extraction: the routing each partition netlist of a small
// hierarchical design sees of the chip store, with and without owned wires,
// excluded stubs and forced paths, and the debug output.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "db/cdb_re/cdb_re_routing_state_sys.h"
#include "db/cdb_re/test/cdb_re_routing_partition_fixture.h"
#include "db/cdb_re/test/cdb_re_routing_test_util.h"
#include "platform/cfg/cfg.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/msg/msg.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

using STRINGS = std::vector<std::string>;

class CdbReRoutingPartitionExtractTest : public CDB_RE_ROUTING_PARTITION_FIXTURE {
  protected:
    void SetUp() override {
        CDB_RE_ROUTING_PARTITION_FIXTURE::SetUp();
        m_echo = msg_set_stderr_echo(false);
    }
    void TearDown() override {
        cfg_clear_value("msg_debug_level_CDB_RE");
        cfg_clear_value("cdb_re_routing_debug_extract_partition");
        msg_set_stderr_echo(m_echo);
        CDB_RE_ROUTING_PARTITION_FIXTURE::TearDown();
    }

    // The level-2 debug lines of this module that start with `prefix`,
    // written while `run` runs.
    template <typename RUN>
    STRINGS debug_lines(const std::string& prefix, RUN run) {
        cfg_set_value("msg_debug_level_CDB_RE", "2");
        CDB_RE_ROUTING_INI::debug_mode();  // its first call writes a line of its own
        msg_debug_capture_clear();
        run();
        STRINGS lines;
        for (const MSG_DEBUG_LINE& line : msg_debug_capture_lines())
            if (line.module_tag == "CDB_RE" && line.text.rfind(prefix, 0) == 0) lines.push_back(line.text);
        return lines;
    }

    STRINGS extracted(CDB_ATOM_NETLIST* partition, const KTL_HASH_SET_LITE<unsigned int>* owned_wires,
                      const KTL_HASH_SET_LITE<int>* excluded = nullptr,
                      const KTL_HASH_SET_LITE<int>* forced = nullptr) {
        CDB_RE_ROUTING result;
        extract_with(partition, result, owned_wires, excluded, forced);
        return describe(result);
    }

  private:
    bool m_echo = true;
};

TEST_F(CdbReRoutingPartitionExtractTest, ChipStoreIsTheFixtureRouting) {
    EXPECT_EQ(describe(chip),
              (STRINGS{"t_src.q(N1_TOP(N1_CROSS(N1_P1(a.d)),N1_STUB))", "a.q(N2_P1(N2_CROSS1(N2_CROSS2(N2_P2(b.d)))))",
                       "b.q(N3_A(N3_REG(N3_B(c.d))))", "c.q(N4_A(N4_B(t_sink.d)))"}));
    EXPECT_EQ(chip.get_num_hipi_registers(), 1u);
    EXPECT_EQ(chip.size(), 21u);
}

// Each partition with the owned wires: nets start and end at terminals of
// the partition; the top keeps the cross-partition paths down to the owned
// wire nearest the child, a child keeps the owned wires above its sinks.
TEST_F(CdbReRoutingPartitionExtractTest, EveryPartitionWithOwnedWires) {
    // In the order of partitions(): top, p1, p2.
    const STRINGS expected[] = {
        {"t_src.q(N1_TOP(N1_STUB,N1_CROSS(p1.in)))", "p1.out(N2_P1(N2_CROSS1(N2_CROSS2(p2.in))))",
         "p2.out(N4_A(N4_B(t_sink.d)))"},
        {"p1/in.q(N1_CROSS(N1_P1(a.d)))", "a.q(p1/out.d)"},
        {"b.q(N3_A(N3_REG(N3_B(c.d))))", "p2/in.q(N2_CROSS1(N2_CROSS2(N2_P2(b.d))))", "c.q(p2/out.d)"},
    };
    cdb_re_routing_state(chip).m_count = 7;
    const std::vector<std::unique_ptr<CDB_RE_ROUTING>> stores = extract_all();
    ASSERT_EQ(stores.size(), 3u);
    for (std::size_t i = 0; i < stores.size(); ++i) {
        const CDB_RE_ROUTING& result = *stores[i];
        EXPECT_EQ(describe(result), expected[i]) << "partition " << i;
        EXPECT_EQ(result.get_count(), 7u);
        EXPECT_EQ(result.get_num_hipi_registers(), 0u);
        EXPECT_EQ(result.get_num_hipi_sinks(), 0u);
        EXPECT_EQ(result.get_atom_netlist(), partitions()[i]);
    }
    // The source is only read.
    EXPECT_EQ(chip.size(), 21u);
    EXPECT_EQ(chip.get_num_hipi_registers(), 1u);
}

// Without owned wires the top's paths into a child are not cut and a child
// keeps only the element directly above its sink.
TEST_F(CdbReRoutingPartitionExtractTest, WithoutOwnedWires) {
    const KTL_HASH_SET_LITE<unsigned int> none;
    for (const KTL_HASH_SET_LITE<unsigned int>* owned_wires : {&none, static_cast<decltype(&none)>(nullptr)}) {
        EXPECT_EQ(extracted(top, owned_wires),
                  (STRINGS{"t_src.q(N1_TOP(N1_STUB,N1_CROSS(N1_P1(p1.in))))",
                           "p1.out(N2_P1(N2_CROSS1(N2_CROSS2(N2_P2(p2.in)))))", "p2.out(N4_A(N4_B(t_sink.d)))"}));
        EXPECT_EQ(extracted(p2, owned_wires),
                  (STRINGS{"b.q(N3_A(N3_REG(N3_B(c.d))))", "p2/in.q(N2_P2(b.d))", "c.q(p2/out.d)"}));
    }
}

TEST_F(CdbReRoutingPartitionExtractTest, ExcludedStubsAndForcedPaths) {
    KTL_HASH_SET_LITE<int> stub;
    stub.insert(static_cast<int>(index_of(N1_STUB)));
    EXPECT_EQ(extracted(top, &owned, &stub)[0], "t_src.q(N1_TOP(N1_CROSS(p1.in)))");

    // An inner element with no partition sink below is copied with its path
    // from the net's source; a forced leaf is not.
    KTL_HASH_SET_LITE<int> forced;
    forced.insert(static_cast<int>(index_of(N2_CROSS1)));
    forced.insert(static_cast<int>(index_of(N1_STUB)));
    EXPECT_EQ(extracted(p1, &owned, nullptr, &forced),
              (STRINGS{"p1/in.q(N1_CROSS(N1_P1(a.d)))", "a.q(p1/out.d,N2_P1(N2_CROSS1))"}));
    // An empty set forces nothing.
    const KTL_HASH_SET_LITE<int> empty;
    EXPECT_EQ(extracted(p1, &owned, nullptr, &empty), (STRINGS{"p1/in.q(N1_CROSS(N1_P1(a.d)))", "a.q(p1/out.d)"}));
}

// A sink without a local driver whose net comes from outside the partition
// enters through the terminal that feeds the atom's other input from the
// same driver; without such an input the entry is missing.
TEST_F(CdbReRoutingPartitionExtractTest, UndrivenSinkEntersThroughTheSameDriversInput) {
    CDB_ATOM_ITERM* a_clk = cdb_atom_test::add_input(a, DB_IPORT_CLK);
    add_label(a_clk, "a.clk");
    const CDB_RE_ROUTING_HIPI_SKIP skip;
    const int a_sink = chip.get_iterm_mappings(d(a), CDB_ATOM_LOGICAL_PORT(d(a)), skip)[0];
    chip.insert_sink(chip.get_parent(chip.get_parent(a_sink, skip), skip), a_clk);  // below N1_CROSS
    // A sink right under the net's root has no element to bring along.
    CDB_ATOM_ITERM* a_ena = cdb_atom_test::add_input(a, DB_IPORT_ENA);
    add_label(a_ena, "a.ena");
    chip.insert_sink(chip.get_oterm_mapping(q(t_src), CDB_ATOM_LOGICAL_PORT(q(t_src)), skip), a_ena);
    EXPECT_EQ(extracted(p1, &owned), (STRINGS{"p1/in.q(N1_CROSS(a.clk),a.ena,N1_CROSS(N1_P1(a.d)))", "a.q(p1/out.d)"}));

    q(t_src)->delete_fanout(box1_in, CDB_NET_ITERM::CONNECT_STATE_UNCONNECTED);
    CDB_RE_ROUTING result;
    result.attach_atom_netlist(p1, CDB_TRAVERSE::LOCAL);
    MSG_EXPECT_INTERNAL_ERROR(chip.extract_partition(p1, result, &owned, nullptr, nullptr), "CDB_RE", "bp");
}

// An output port driven by an atom whose net the atom pass copied hangs
// under that net's root.
TEST_F(CdbReRoutingPartitionExtractTest, OutputPortJoinsTheDriversTree) {
    CDB_ATOM_BOUNDARY_PORT* out2 = cdb_atom_test::HIER_BUILDER::add_output_port(p2, "out2");
    add_label(cdb_atom_test::port_in(out2), "p2/out2.d");
    q(b)->insert_fanout(cdb_atom_test::port_in(out2));
    EXPECT_EQ(extracted(p2, &owned)[0], "b.q(N3_A(N3_REG(N3_B(c.d))),p2/out2.d)");
}

// A dangling end of a net that leaves a child blackbox is copied under the
// box output, also when the output drives nothing in the partition.
TEST_F(CdbReRoutingPartitionExtractTest, BlackboxOutputCopiesDanglingEnds) {
    const CDB_RE_ROUTING_HIPI_SKIP skip;
    const int n2_p1 = chip.get_first_child(chip.get_oterm_mapping(q(a), CDB_ATOM_LOGICAL_PORT(q(a)), skip), skip);
    chip.append_child(n2_p1, 7);
    EXPECT_EQ(extracted(top, &owned)[1], "p1.out(N2_P1(re7,N2_CROSS1(N2_CROSS2(p2.in))))");
    box1_out->delete_fanout(box2_in, CDB_NET_ITERM::CONNECT_STATE_UNCONNECTED);
    EXPECT_EQ(extracted(top, &owned)[1], "p1.out(N2_P1(re7))");
}

TEST_F(CdbReRoutingPartitionExtractTest, NonEmptyResultFailsAndEmptyPartitionCopiesNothing) {
    CDB_RE_ROUTING result;
    extract(p1, result);
    MSG_EXPECT_INTERNAL_ERROR(chip.extract_partition(p1, result, &owned, nullptr, nullptr), "CDB_RE",
                              "result.size() == 0");

    CDB_ATOM_NETLIST empty;
    CDB_RE_ROUTING empty_result;
    const STRINGS lines = debug_lines("extract_partition:", [&] { extract(&empty, empty_result); });
    EXPECT_EQ(empty_result.get_forest().num_nodes(), 0);
    EXPECT_EQ(lines, (STRINGS{"extract_partition: 0 nodes in routing for netlist ? (total design routing=21)"}));
    CDB_RE_ROUTING p2_result;
    EXPECT_EQ(debug_lines("extract_partition:", [&] { extract(p2, p2_result); }),
              (STRINGS{"extract_partition: 12 nodes in routing for netlist top|p2 (total design routing=21)"}));
}

TEST_F(CdbReRoutingPartitionExtractTest, CrossPartitionDebugLines) {
    CDB_RE_ROUTING quiet;
    EXPECT_TRUE(debug_lines("DX: ", [&] { extract(top, quiet); }).empty());

    cfg_set_value("cdb_re_routing_debug_extract_partition", "on");
    CDB_RE_ROUTING result;
    const STRINGS lines = debug_lines("DX: ", [&] { extract(top, result); });
    const std::string top_gid = std::to_string(gid_of(N1_TOP));
    const std::string cross_gid = std::to_string(gid_of(N1_CROSS));
    const STRINGS first_path(lines.begin(), lines.begin() + std::min<std::size_t>(lines.size(), 12));
    EXPECT_EQ(first_path,
              (STRINGS{"DX: cross partition path to box " + std::to_string(box1->get_id()),
                       "DX: found gid " + std::to_string(gid_of(N1_P1)), "DX: adding node 3 to full_path",
                       "DX: found gid " + cross_gid, "DX: found entry in owned_cross_partition_wires " + cross_gid,
                       "DX: adding node 2 to full_path", "DX: found gid " + top_gid, "DX: found branch id 1",
                       "DX: found gid 0", "DX: Consider node 3 (is_routing_element=1)",
                       "DX: Consider node 2 (is_routing_element=1)",
                       "DX: Added node 2 with gid " + cross_gid + " to full_path"}));
    EXPECT_NE(std::find(lines.begin(), lines.end(), "DX: Filtered path size=1 (original=2), need_to_filter_path=1"),
              lines.end());
}

// The debug mode is read once per process: the dumps are checked in a child
// process of their own.
TEST_F(CdbReRoutingPartitionExtractTest, DebugModeDumpsChildAndParentNumbered) {
    cdb_re_routing_test::expect_in_debug_child([this] {
        CDB_RE_ROUTING first;
        extract(p1, first);
        CDB_RE_ROUTING second;
        extract(p2, second);
        const auto holds = [](const std::string& name, const CDB_RE_ROUTING& routing) {
            std::ostringstream expected;
            routing.debug_dump(expected, CDB_RE_ROUTING_HIPI_SKIP());
            return cdb_re_routing_test::dump_file_holds(name, expected.str());
        };
        const bool all = holds("extract_partition.0.child.rt", first) & holds("extract_partition.0.parent.rt", chip) &
                         holds("extract_partition.1.child.rt", second) & holds("extract_partition.1.parent.rt", chip);
        return all ? 0 : 1;
    });
}

// An input port that feeds a child blackbox: connected directly without
// owned wires; with them, the path into the box keeps only owned wires.
TEST_F(CdbReRoutingPartitionExtractTest, InputPortFeedingAChildBlackbox) {
    // p1 gets a nested box q holding register z, fed from p1's port "in".
    CDB_ATOM_BLACKBOX* inner = cdb_atom_test::HIER_BUILDER::add_blackbox(p1, "q");
    CDB_ATOM_ITERM* inner_in = cdb_atom_test::HIER_BUILDER::add_bb_input(inner, "i");
    CDB_ATOM_NETLIST* q_netlist = hier.add_child(inner);
    CDB_ATOM_BOUNDARY_PORT* q_port = cdb_atom_test::HIER_BUILDER::add_input_port(q_netlist, "i");
    CDB_ATOM_NODE* z = cdb_atom_test::HIER_BUILDER::add_ff(q_netlist, "z");
    cdb_atom_test::port_out(p1_in)->insert_fanout(inner_in);
    cdb_atom_test::port_out(q_port)->insert_fanout(d(z));
    add_label(inner_in, "q.i");
    // In the chip, z hangs below N1_P1 through element 5.
    const CDB_RE_ROUTING_HIPI_SKIP skip;
    const int n1_p1 = chip.get_parent(chip.get_iterm_mappings(d(a), CDB_ATOM_LOGICAL_PORT(d(a)), skip)[0], skip);
    chip.insert_sink(chip.append_child(n1_p1, 5), d(z));

    EXPECT_EQ(extracted(p1, nullptr), (STRINGS{"p1/in.q(N1_P1(a.d),q.i)", "a.q(p1/out.d)"}));
    // Owned wires: the element directly above the box input is kept only
    // when owned; otherwise the box input hangs under the net's root.
    KTL_HASH_SET_LITE<unsigned int> owned_wires;
    owned_wires.insert(gid_of(N1_CROSS));
    EXPECT_EQ(extracted(p1, &owned_wires), (STRINGS{"p1/in.q(N1_CROSS(N1_P1(a.d)),q.i)", "a.q(p1/out.d)"}));
    owned_wires.insert(5u | 0x80000000u);
    EXPECT_EQ(extracted(p1, &owned_wires), (STRINGS{"p1/in.q(N1_CROSS(N1_P1(a.d,re5(q.i))))", "a.q(p1/out.d)"}));
}

}  // namespace

// Without a device: unit-test mode fetches nothing and writes no statistics
// line; outside it the device is required.
TEST(CdbReRoutingPartitionExtract, DeviceOnlyOutsideUnitTestMode) {
    const bool saved = l_unit_test_mode;
    const bool echo = msg_set_stderr_echo(false);
    cfg_set_value("msg_debug_level_CDB_RE", "2");
    CDB_RE_ROUTING_INI::debug_mode();
    CDB_ATOM_NETLIST netlist;
    CDB_RE_ROUTING source;
    source.attach_atom_netlist(&netlist, CDB_TRAVERSE::FLATTEN);
    {
        l_unit_test_mode = true;
        msg_debug_capture_clear();
        CDB_RE_ROUTING result;
        source.extract_partition(&netlist, result, nullptr, nullptr, nullptr);
        EXPECT_TRUE(msg_debug_capture_lines().empty());
    }
    ASSERT_EQ(DMGR_UTILITY::get_current_device(), nullptr);
    l_unit_test_mode = false;
    CDB_RE_ROUTING result;
    MSG_EXPECT_INTERNAL_ERROR(source.extract_partition(&netlist, result, nullptr, nullptr, nullptr), "CDB_RE",
                              "dev_device");
    l_unit_test_mode = saved;
    cfg_clear_value("msg_debug_level_CDB_RE");
    msg_set_stderr_echo(echo);
}

// The block-specific tests of the route-info manager (UFI crossings, DIB and
// VIO/CT chains, tied-off SDM outputs), the clock switch block rules and the
// 3VIO bridges, on small listed dies.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ddb/dspf/dspf_route_info_manager.h"
#include "ddb/dspf/test/dspf_route_info_access.h"
#include "platform/clk/clk_block_db.h"
#include "platform/dev/dev_element_desc.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

// Source unit that the macro below hands to each expected refusal, together with the DSPF tag, so
// a test states just the statement and the text of the failed check.
constexpr const char* UNIT = "ddb/dspf/dspf_route_info_manager";
#define DSPF_EXPECT_INTERNAL_ERROR(statement, text) MSG_EXPECT_INTERNAL_ERROR_IN(statement, "DSPF", text, UNIT)

// Lets the tables name a kind by its number where they use no enumerator for it.
constexpr DEV_ELEMENT_ENUM K(unsigned value) { return static_cast<DEV_ELEMENT_ENUM>(value); }
constexpr DEV_ELEMENT_ENUM CSB = DEV_ELEMENT_CLOCK_SEGMENT_MUX;
// Turns a position in a listed die into a gid. Router ids are not gids: position 0 becomes
// 2147483648 and position 1 becomes 2147483649, the numbers that the expected messages further
// down spell out.
unsigned G(unsigned i) { return dygr_make_gid_from_router_id(static_cast<DYGR_ROUTE_GRAPH_ID>(i)); }

// A listed die made current on `device`, and a manager of `mode` bound to it.
struct BLOCKS_DIE {
    // The order matters. The scoped device has to be current and the mode set before load_helpers
    // runs, because loading binds the manager to the current device and prepares the clock data in
    // clock mode alone. A refusal raised while loading therefore comes out of this constructor.
    BLOCKS_DIE(std::vector<DYGR_TEST_ELEMENT> elements, std::vector<DYGR_TEST_EDGE> edges,
               DEV_DEVICE_ENUM device = DEV_DEVICE_SYN_J300, DSPF_DATA_MODE mode = DSPF_DATA_MODE_CLOCKS) {
        DYGR_DIE_PARAMS p;
        p.m_test_elements = std::move(elements);
        p.m_test_edges = std::move(edges);
        m_device = std::make_unique<DYGR_SCOPED_DEVICE>(p, device);
        DSPF_ACCESS::mode(m_manager) = mode;
        m_manager.load_helpers(true);
    }
    // Live routing data of the die, so a test can add ports, names and drivers after the manager
    // has been bound and still have the queries see them.
    DYGR_ROUTE_INFO& ri() { return *m_device->get_die().get_route_info(); }
    // Dereferences the manager's database pointer, which stays null outside clock mode, so this
    // and node() are for dies built with DSPF_DATA_MODE_CLOCKS.
    CLK::BLOCK_DB& clk() { return *m_manager.get_clk_db(); }
    // Node facts of listed element i (which must be a clock node).
    void node(unsigned i, int type, std::int16_t plane, int direction = 0) {
        // The setters take node ids, not gids, so the list position goes through two translations:
        // position to gid, then gid to node.
        const int n = clk().get_node_id(G(i));
        clk().set_node_type(n, type);
        clk().set_node_plane(n, plane);
        // Written even when the caller leaves the direction out, so a second call without it puts
        // the node back to 0.
        clk().set_node_direction(n, direction);
    }
    // Copies the hashed arcs into an ordered map, which gives comparisons and failure output a
    // fixed order. The lists are copied as they are, so their order and their duplicates count in
    // a comparison.
    std::map<unsigned, std::vector<unsigned>> arcs() {
        std::map<unsigned, std::vector<unsigned>> out;
        for (const auto& [from, to] : DSPF_ACCESS::invalid_arcs(m_manager)) out[from] = to;
        return out;
    }
    // Declared before the manager so that it is destroyed after it: members go in reverse order,
    // and the manager holds pointers into this device.
    std::unique_ptr<DYGR_SCOPED_DEVICE> m_device;
    DSPF_ROUTE_INFO_MANAGER m_manager;
};

// A row of `n` switch blocks, column i at x = i.
std::vector<DYGR_TEST_ELEMENT> csb_columns(int n) {
    std::vector<DYGR_TEST_ELEMENT> out;
    // List position and column coincide, so G(6) is the switch block at x = 6. The tests below
    // rely on this when they pair a gid with a column set.
    for (int i = 0; i < n; ++i) out.push_back({CSB, i, 0, 0});
    return out;
}

// Building a die in clock mode is what fills the sets. The two ten-column devices get the same
// columns at top and bottom, J701 gets bottom columns only, and J597 gets neither columns nor
// planes. The tied-off names do not depend on the device: each of the four has 11.
TEST(DspfBlocks, ClockModeLoadFillsTheUfiSetsOfItsDevices) {
    using SET = std::unordered_set<int>;
    const std::vector<int> all_planes = {0, 5, 8, 13, 21, 24, 27, 30};
    struct CASE {
        DEV_DEVICE_ENUM device;
        // Has to fit the device: J660 and J696 are given ten columns and J701 eight. Another count
        // on J696 or J701 is an internal error, as the next test shows.
        int columns;
        SET p2c_top, p2c_bot, c2p_top, c2p_bot;
        bool planes;
    };
    const SET p2c = {0, 6}, c2p = {1, 3, 5, 7, 9};
    for (const CASE& c : std::vector<CASE>{{DEV_DEVICE_SYN_J660, 10, p2c, p2c, c2p, c2p, true},
                                           {DEV_DEVICE_SYN_J696, 10, p2c, p2c, c2p, c2p, true},
                                           {DEV_DEVICE_SYN_J701, 8, {}, {4}, {}, {1, 3, 5, 7}, true},
                                           {DEV_DEVICE_SYN_J597, 3, {}, {}, {}, {}, false}}) {
        BLOCKS_DIE die(csb_columns(c.columns), {}, c.device);
        DSPF_ROUTE_INFO_MANAGER& m = die.m_manager;
        EXPECT_EQ(DSPF_ACCESS::p2c_top(m), c.p2c_top) << c.device;
        EXPECT_EQ(DSPF_ACCESS::p2c_bot(m), c.p2c_bot) << c.device;
        EXPECT_EQ(DSPF_ACCESS::c2p_top(m), c.c2p_top) << c.device;
        EXPECT_EQ(DSPF_ACCESS::c2p_bot(m), c.c2p_bot) << c.device;
        EXPECT_EQ(DSPF_ACCESS::p2c_planes(m), c.planes ? SET(all_planes.begin(), all_planes.end()) : SET()) << c.device;
        EXPECT_EQ(DSPF_ACCESS::tied_off(m).size(), 11u);
        EXPECT_EQ(DSPF_ACCESS::tied_off(m).count("por_fpga_vccl_n"), 1u);
        // Filled sets are kept: a second call changes nothing.
        DSPF_ACCESS::c2p_bot(m) = {42};
        // The 42 planted above is no column that loading produced, so a refill would show up as a
        // replaced or a longer set. The same holds for J597, whose set was empty before.
        m.determine_uib_esram_csb_connectivity();
        m.determine_br_sdm_tied_off_outputs();
        EXPECT_EQ(DSPF_ACCESS::c2p_bot(m), SET{42});
        EXPECT_EQ(DSPF_ACCESS::tied_off(m).size(), 11u);
    }
    // Another mode prepares none of them.
    BLOCKS_DIE xtalk(csb_columns(10), {}, DEV_DEVICE_SYN_J660, DSPF_DATA_MODE_XTALK);
    EXPECT_TRUE(DSPF_ACCESS::p2c_planes(xtalk.m_manager).empty());
    EXPECT_TRUE(DSPF_ACCESS::tied_off(xtalk.m_manager).empty());
}

TEST(DspfBlocks, UfiColumnListsOfTheWrongShapeAreInternalErrors) {
    std::vector<DYGR_TEST_ELEMENT> gap = csb_columns(10);
    // Replacing the block instead of erasing it keeps the other columns at their positions, so x =
    // 4 is the one column without a switch block.
    gap[4] = {DEV_ELEMENT_H_WIRE, 4, 0, 0};
    const struct {
        std::vector<DYGR_TEST_ELEMENT> elements;
        DEV_DEVICE_ENUM device;
        const char* text;
    } cases[] = {{csb_columns(9), DEV_DEVICE_SYN_J696, "x_re_coords.size() == 10"},
                 {csb_columns(10), DEV_DEVICE_SYN_J701, "x_re_coords.size() == 8"},
                 {gap, DEV_DEVICE_SYN_J660, "!node_ids.empty()"}};
    // The die is built inside the expectation because the checks run in load_helpers, which the
    // constructor calls.
    for (const auto& c : cases) DSPF_EXPECT_INTERNAL_ERROR(BLOCKS_DIE(c.elements, {}, c.device), c.text);
}

// On J660 the P2C columns are 0 and 6 and the C2P columns are the odd ones. A wire is expected
// when the switch block it feeds is a P2C crossing for its kind and that block's plane is one of
// the listed planes, so both conditions are varied here.
TEST(DspfBlocks, UfiCrossingsAndUfiWires) {
    // Ten switch blocks (0 .. 9), then UFI wires and a plain wire.
    std::vector<DYGR_TEST_ELEMENT> e = csb_columns(10);
    e.push_back({K(302), 0, 1, 0});              // 10: feeds CSB 0 (P2C bottom), plane 5
    e.push_back({K(302), 0, 1, 1});              // 11: feeds CSB 1 (C2P column)
    e.push_back({K(302), 0, 1, 2});              // 12: feeds CSB 6, plane 6
    e.push_back({K(303), 0, 1, 0});              // 13: a wire, then CSB 1, then CSB 0
    e.push_back({K(303), 0, 1, 1});              // 14: no fanout
    e.push_back({DEV_ELEMENT_H_WIRE, 0, 1, 0});  // 15: no switch block fanout
    // Fanout order is the order of this list. Wire 13 reaches the plain wire 15 first, then block
    // 1, then block 0. The wire is passed over and block 1, a C2P column, decides, so 13 is not
    // expected although block 0 alone would have made it so.
    BLOCKS_DIE die(e, {{10, 0}, {11, 1}, {12, 6}, {13, 15}, {13, 1}, {13, 0}, {15, 13}}, DEV_DEVICE_SYN_J660);
    DSPF_ROUTE_INFO_MANAGER& m = die.m_manager;
    // Plane 5 is in the plane set and plane 6 is not. That separates wire 10 (expected) from wire
    // 12, which crosses P2C at column 6 but on the wrong plane.
    die.node(0, 0, 5);
    die.node(6, 0, 6);
    // Kind and column must both fit. Kind 2897 at column 0 crosses neither way although the column
    // is a P2C one, and kind 302 at column 2 crosses neither way because the column is in neither
    // set. The tests take a bare kind, so no element of kind 2889 or 2908 has to be on the die.
    const struct {
        unsigned kind;
        unsigned csb;
        bool p2c, c2p;
    } crossings[] = {{302, 0, true, false},  {303, 0, true, false},   {2889, 6, true, false}, {303, 1, false, true},
                     {2908, 9, false, true}, {2897, 0, false, false}, {5, 0, false, false},   {302, 2, false, false}};
    for (const auto& c : crossings) {
        EXPECT_EQ(m.is_ufi_p2c_re(K(c.kind), m.get_dygr_route_element(G(c.csb))), c.p2c) << c.kind << " " << c.csb;
        EXPECT_EQ(m.is_ufi_c2p_re(K(c.kind), m.get_dygr_route_element(G(c.csb))), c.c2p) << c.kind << " " << c.csb;
    }
    const struct {
        unsigned gid;
        bool expected;
    } wires[] = {{10, true}, {11, false}, {12, false}, {13, false}};
    for (const auto& w : wires) {
        EXPECT_EQ(m.ufi_expected_dspf_gids(G(w.gid), die.ri().get_dev_element_from_gid(G(w.gid))), w.expected) << w.gid;
    }
    // Wire 14 has no fanout at all, so no gid is found. Wire 15 does have one, the UFI wire 13,
    // but that is not a switch block, so the later check on the kind refuses it.
    DSPF_EXPECT_INTERNAL_ERROR(m.ufi_expected_dspf_gids(G(14), K(303)), "csb_fanout_gid != DEV_ILLEGAL_GLOBAL_ID");
    DSPF_EXPECT_INTERNAL_ERROR(m.ufi_expected_dspf_gids(G(15), K(302)),
                               "csb_element_enum == DEV_ELEMENT_CLOCK_SEGMENT_MUX");
    // Outside the clock mode there is no clock-block database to ask.
    BLOCKS_DIE xtalk(e, {{10, 0}}, DEV_DEVICE_SYN_J660, DSPF_DATA_MODE_XTALK);
    DSPF_EXPECT_INTERNAL_ERROR(xtalk.m_manager.ufi_expected_dspf_gids(G(10), K(302)), "m_clk_db != nullptr");
}

// The output tests walk from element 0 against the edges through fanins, the input tests along
// them through fanouts. An edge is {from, to}, so {{2, 1}, {1, 0}} is the chain 2 to 1 to 0,
// walked from its end. A single candidate is followed; several stop the walk as a branch.
TEST(DspfBlocks, ChainTestsEndAtBranchesEndsAndPorts) {
    using TEST_FN = bool (DSPF_ROUTE_INFO_MANAGER::*)(unsigned) const;
    // Member pointers let one table and one loop drive the four chain tests, which share a
    // signature.
    const TEST_FN dib_out = &DSPF_ROUTE_INFO_MANAGER::dib_expected_output_dspf_gids;
    const TEST_FN dib_in = &DSPF_ROUTE_INFO_MANAGER::dib_expected_input_dspf_gids;
    const TEST_FN vio_out = &DSPF_ROUTE_INFO_MANAGER::vioct_expected_output_dspf_gids;
    // The input walk is true at an input port and false when the chain ends without one. A branch
    // counts as true, with one exception: an element of kind 3286 whose fanouts are of kinds 677
    // and 267 gives false. One fanout of another kind beside them, such as 294, makes it true
    // again.
    const TEST_FN vio_in = &DSPF_ROUTE_INFO_MANAGER::vioct_expected_input_dspf_gids;
    const DEV_ELEMENT_ENUM W = DEV_ELEMENT_V4;
    // Static so that the captureless lambdas below may take the addresses. The category of the
    // last element decides the DIB input test: 3 gives true, while 5, no category and no
    // description give false. A kind-1544 fanout is left out before fanouts are counted, so one
    // real fanout beside it is still followed.
    static const DEV_ELEMENT_DESC s_category_3(W, "V4", 3);
    static const DEV_ELEMENT_DESC s_category_5(W, "V4", 5);
    // Elements 0 .. 3 of kinds `kinds`; the chain test starts at 0.
    struct CASE {
        const char* name;
        TEST_FN test;
        std::vector<unsigned> kinds;
        std::vector<DYGR_TEST_EDGE> edges;
        std::function<void(DYGR_ROUTE_INFO&, DYGR_DIE_INFO&)> setup;
        bool expected;
    };
    // For cases where the edges alone decide the result.
    const auto none = [](DYGR_ROUTE_INFO&, DYGR_DIE_INFO&) {};
    // For DIB outputs the end of the chain decides. A source whose driver name contains
    // LOGICAL_ZERO or LOGICAL_ONE gives false, and the text may sit inside a longer name. A loop
    // or a branch gives true before such a driver counts, hence the true result with LOGICAL_ZERO
    // on a looped element or on the branching one. A kind-1545 fanin is dropped first: of fanins 1
    // and 2 just 2 remains, and its LOGICAL_ZERO gives false.
    const std::vector<CASE> cases = {
        {"dib out: end without driver", dib_out, {294, 294, 294}, {{2, 1}, {1, 0}}, none, true},
        {"dib out: LOGICAL_ZERO source",
         dib_out,
         {294, 294, 294},
         {{2, 1}, {1, 0}},
         [](DYGR_ROUTE_INFO& ri, DYGR_DIE_INFO&) { ri.set_driver_info(W, 2, 0, "d", "vcc_LOGICAL_ZERO_x"); },
         false},
        {"dib out: LOGICAL_ONE source",
         dib_out,
         {294, 294},
         {{1, 0}},
         [](DYGR_ROUTE_INFO& ri, DYGR_DIE_INFO&) { ri.set_driver_info(W, 1, 0, "d", "LOGICAL_ONE"); },
         false},
        {"dib out: back to a visited element",
         dib_out,
         {294, 294},
         {{1, 0}, {0, 1}},
         [](DYGR_ROUTE_INFO& ri, DYGR_DIE_INFO&) { ri.set_driver_info(W, 1, 0, "d", "LOGICAL_ZERO"); },
         true},
        {"dib out: a kind-1545 fanin is not followed",
         dib_out,
         {294, 1545, 294},
         {{1, 0}, {2, 0}},
         [](DYGR_ROUTE_INFO& ri, DYGR_DIE_INFO&) { ri.set_driver_info(W, 2, 0, "d", "LOGICAL_ZERO"); },
         false},
        {"dib out: two fanins branch",
         dib_out,
         {294, 294, 294},
         {{1, 0}, {2, 0}},
         [](DYGR_ROUTE_INFO& ri, DYGR_DIE_INFO&) { ri.set_driver_info(W, 0, 0, "d", "LOGICAL_ZERO"); },
         true},
        {"dib in: end of category 3",
         dib_in,
         {294, 294},
         {{0, 1}},
         [](DYGR_ROUTE_INFO&, DYGR_DIE_INFO& die) { die.set_element_desc(G(1), &s_category_3); },
         true},
        {"dib in: end of category 5",
         dib_in,
         {294, 294},
         {{0, 1}},
         [](DYGR_ROUTE_INFO&, DYGR_DIE_INFO& die) { die.set_element_desc(G(1), &s_category_5); },
         false},
        {"dib in: end without a description",
         dib_in,
         {294, 294},
         {{0, 1}},
         [](DYGR_ROUTE_INFO&, DYGR_DIE_INFO& die) { die.set_element_desc(G(1), nullptr); },
         false},
        {"dib in: end without a category", dib_in, {294, 294}, {{0, 1}}, none, false},
        {"dib in: a kind-1544 fanout is not followed",
         dib_in,
         {294, 1544, 294},
         {{0, 1}, {0, 2}},
         [](DYGR_ROUTE_INFO&, DYGR_DIE_INFO& die) { die.set_element_desc(G(2), &s_category_3); },
         true},
        {"vioct out: output port named dft_out_spare_out",
         vio_out,
         {294, 294},
         {{1, 0}},
         [](DYGR_ROUTE_INFO& ri, DYGR_DIE_INFO&) {
             // The port ends the walk at element 1, and the name recorded next is then looked at.
             ri.set_output_port(G(1), 7, "o", 0);
             // Recorded by kind and index, not by gid. The name is recognised inside a hierarchy
             // prefix and a bit index, so a comparison of whole names would miss it and turn this
             // result into true.
             ri.set_port_name(W, 1, "u0|dft_out_spare_out[3]");
         },
         false},
        {"vioct out: output port of another name",
         vio_out,
         {294, 294},
         {{1, 0}},
         [](DYGR_ROUTE_INFO& ri, DYGR_DIE_INFO&) {
             ri.set_output_port(G(1), 7, "o", 0);
             // Same chain and same port as the case before, so the name alone flips the result.
             // The next case records no name at all and is true as well: a missing name does not
             // rule a port out.
             ri.set_port_name(W, 1, "sdm2fpga_ar_qos[0]");
         },
         true},
        {"vioct out: output port without a port name",
         vio_out,
         {294, 294},
         {{1, 0}},
         [](DYGR_ROUTE_INFO& ri, DYGR_DIE_INFO&) { ri.set_output_port(G(1), 7, "o", 0); },
         true},
        {"vioct out: the chain ends before a port", vio_out, {294, 294}, {{1, 0}}, none, false},
        {"vioct in: input port",
         vio_in,
         {294, 294},
         {{0, 1}},
         [](DYGR_ROUTE_INFO& ri, DYGR_DIE_INFO&) { ri.set_input_port(G(1), 3, "i", 0); },
         true},
        {"vioct in: kind 3286 to kinds 677 and 267 only",
         vio_in,
         {294, 3286, 677, 267},
         {{0, 1}, {1, 2}, {1, 3}},
         none,
         false},
        {"vioct in: kind 3286 to one more kind", vio_in, {294, 3286, 677, 294}, {{0, 1}, {1, 2}, {1, 3}}, none, true},
        {"vioct in: other kinds branch", vio_in, {294, 294, 677, 267}, {{0, 1}, {1, 2}, {1, 3}}, none, true},
        {"vioct in: the chain ends before a port", vio_in, {294, 294}, {{0, 1}}, none, false},
    };
    for (const CASE& c : cases) {
        std::vector<DYGR_TEST_ELEMENT> elements;
        // The last field gives each element its own index. That is how facts recorded by kind and
        // index, such as driver 2 or port name 1, reach the element at that position.
        for (std::size_t i = 0; i < c.kinds.size(); ++i) elements.push_back({K(c.kinds[i]), 0, 0, int(i)});
        BLOCKS_DIE die(elements, c.edges);
        // Runs after the manager is loaded, which works because the chain tests read ports,
        // drivers and descriptions when they are called.
        c.setup(die.ri(), die.m_device->get_die());
        // The outer parentheses are needed because a call binds tighter than the member-pointer
        // operator.
        EXPECT_EQ((die.m_manager.*c.test)(G(0)), c.expected) << c.name;
    }
}

TEST(DspfBlocks, VioctGidsOfVioBuffersAndRpis) {
    const DEV_ELEMENT_ENUM W = DEV_ELEMENT_V4;
    // 0: VIO buffer with fanins 1 (tied-off SDM output), 2 (another SDM
    // output), 3 (a wire whose chain ends without a port).
    BLOCKS_DIE vio({{DEV_ELEMENT_VIO_BUFFER, 0, 0, 0}, {K(321), 0, 0, 0}, {K(321), 0, 0, 1}, {W, 0, 0, 0}},
                   {{1, 0}, {2, 0}, {3, 0}}, DEV_DEVICE_SYN_B200);
    // Fanin 3 gets no port, so its output chain ends without one and it adds nothing.
    for (const unsigned i : {1u, 2u}) vio.ri().set_output_port(G(i), i, "o", 0);
    // Names go by index within the kind: element 1 is index 0 of kind 321 and element 2 is index
    // 1. This name is in the tied-off set, which drops fanin 1 although it is an output port.
    vio.ri().set_port_name(K(321), 0, "por_fpga_vccl_n");
    vio.ri().set_port_name(K(321), 1, "sdm2fpga_user[9]");
    // What is appended is the fanin, not the buffer passed in. Of fanins 1, 2 and 3 just G(2)
    // survives, and the second call appends it again, so at this stage the list may hold
    // duplicates.
    vio.m_manager.add_vioct_dspf_gid(G(0), DEV_ELEMENT_VIO_BUFFER);
    vio.m_manager.add_vioct_dspf_gid(G(0), DEV_ELEMENT_VIO_TO_CORE);
    EXPECT_EQ(DSPF_ACCESS::expected(vio.m_manager), (std::vector<unsigned>{G(2), G(2)}));
    // The kind argument is checked against the three accepted ones, whatever the element is
    // connected to.
    DSPF_EXPECT_INTERNAL_ERROR(vio.m_manager.add_vioct_dspf_gid(G(3), W),
                               "(element_enum == DEV_ELEMENT_VIO_BUFFER) || (element_enum == DEV_ELEMENT_RPI) || "
                               "(element_enum == dsym_symbol_to_enum(LOCATION_ELEMENT_SYMBOL(\"VIO_TO_CORE\")))");

    // An RPI at row y, on a die of rows 0 .. 5, fanning out to a VIO element
    // that is an input port; first fanout of kind 677 decides alone.
    const struct {
        int y;
        // Puts a kind-677 fanout in front of the VIO element.
        bool through_677;
        bool appended;
        bool fails;
    } rpis[] = {{0, false, true, false},
                {1, false, true, false},
                {5, false, true, false},
                {2, false, false, true},
                {0, true, false, false}};
    for (const auto& r : rpis) {
        // The element at y = 5 fixes the top row. Rows 0, 1 and 5 are accepted as bottom or top
        // and row 2 is refused, so the bottom edge covers more than row 0.
        std::vector<DYGR_TEST_ELEMENT> e = {{DEV_ELEMENT_RPI, 0, r.y, 0}, {W, 0, 5, 0}, {K(677), 0, 4, 0}};
        std::vector<DYGR_TEST_EDGE> edges = {{0, 1}};
        // Inserted at the front because the first fanout decides. The input port on the second
        // fanout is still there, yet nothing is appended and no error is raised.
        if (r.through_677) edges.insert(edges.begin(), DYGR_TEST_EDGE{0, 2});
        BLOCKS_DIE die(e, edges, DEV_DEVICE_SYN_B200);
        die.ri().set_input_port(G(1), 1, "i", 0);
        if (r.fails) {
            // Both gids are in the text: 2147483648 is the RPI, element 0, and 2147483649 the VIO
            // element it feeds.
            DSPF_EXPECT_INTERNAL_ERROR(die.m_manager.add_vioct_dspf_gid(G(0), DEV_ELEMENT_RPI),
                                       "2147483648 RPI:X0Y2Z0I0 fans out to VIO 2147483649 V4:X0Y5Z0I0 but is not "
                                       "at the top or bottom of the chip");
            continue;
        }
        die.m_manager.add_vioct_dspf_gid(G(0), DEV_ELEMENT_RPI);
        EXPECT_EQ(DSPF_ACCESS::expected(die.m_manager).size(), r.appended ? 1u : 0u) << r.y;
    }
}

// An empty collection writes nothing, not even its heading. With nine values the line breaks after
// the eighth, with no space before the break, and the ninth gets its own indented line.
TEST(DspfBlocks, ShowCollectionWritesEightToALine) {
    const struct {
        std::vector<int> values;
        const char* text;
    } cases[] = {{{}, ""},
                 {{1, 5}, "p2c_top_ufi_x_re_indicies:\n  1 5\n"},
                 {{1, 2, 3, 4, 5, 6, 7, 8, -9}, "p2c_top_ufi_x_re_indicies:\n  1 2 3 4 5 6 7 8\n  -9\n"}};
    for (const auto& c : cases) {
        std::ostringstream out;
        show_collection(out, "p2c_top_ufi_x_re_indicies", c.values);
        EXPECT_EQ(out.str(), c.text);
    }
}

// Family 48 switch blocks on a die of rows 0 (bottom) .. 2 (top). Element 0
// is the block under test; its fanouts and fanins are listed per case.
TEST(DspfBlocks, Family48SwitchBlocks) {
    struct CASE {
        const char* name;
        int y;
        int type, plane, direction;
        std::vector<unsigned> fanout_kinds;  // elements 1 .. n, fanouts of 0 in order
        unsigned fanin_kind;                 // 0: none; else one fanin of this kind
        // Passed to the method on its own and not derived from the edges: the first row lists one
        // fanout but claims 4, which is enough to steer the count-dependent rules.
        unsigned fanout_count;
        bool expected;
        // What is recorded depends on the crossing. With fanouts {294, 302} on plane 5 it is the
        // P2C fanout itself, position 2. With {303, CSB, 302, CSB} the C2P kind comes first and
        // the switch block fanouts are recorded, positions 2 and 4. The same P2C fanouts on plane
        // 6 record nothing and the block is not expected.
        std::vector<unsigned> invalid;  // fanouts (positions 1 ..) recorded invalid from 0
        // The default lets the other rows leave the column out. Column 1 lies outside the sets
        // given below, which hold column 0 alone.
        int x = 0;                      // the block's column
    };
    // Kind 302 (bottom group) at column 0 crosses P2C, kind 303 (top group) C2P.
    const std::vector<CASE> cases = {
        {"count 4, type 2", 1, 2, 0, 0, {294}, 0, 4, false, {}},
        {"count 4, type 1, top, direction 0, no UFI fanout", 2, 1, 0, 0, {294, 294}, 0, 4, true, {}},
        {"middle row skips the fanout scan", 1, 1, 6, 2, {302, 2895}, 0, 2, true, {}},
        {"bottom, low plane, fanin of kind 319", 0, 1, 5, 2, {302}, 319, 2, false, {}},
        {"P2C crossing on plane 5", 0, 1, 5, 2, {294, 302}, 0, 2, true, {2}},
        {"P2C crossing on plane 6", 0, 1, 6, 2, {294, 302}, 0, 2, false, {}},
        {"C2P before a P2C off the planes", 0, 1, 6, 2, {303, CSB, 302, CSB}, 0, 4, false, {2, 4}},
        {"a UFI kind that crosses neither way", 2, 1, 0, 0, {2895}, 0, 1, false, {}, 1},
        {"single fanout of type 0 into kind 320", 1, 0, 0, 0, {CSB}, 0, 1, false, {}},
    };
    for (const CASE& c : cases) {
        // Element 1 does two jobs: at y = 2 it makes row 2 the top of the die, and it serves as
        // the block's ordinary fanin. The listed fanouts therefore start at element 2.
        std::vector<DYGR_TEST_ELEMENT> e = {{CSB, c.x, c.y, 0}, {DEV_ELEMENT_V4, 1, 2, 9}};
        std::vector<DYGR_TEST_EDGE> edges;
        for (std::size_t i = 0; i < c.fanout_kinds.size(); ++i) {
            e.push_back({K(c.fanout_kinds[i]), 0, c.y, int(i) + 1});
            edges.push_back({0, std::uint32_t(i) + 2});
        }
        if (c.fanin_kind != 0) {
            // Appended after the fanouts so that their positions do not shift, hence the index
            // taken from the current size.
            e.push_back({K(c.fanin_kind), 0, 0, 0});
            edges.push_back({std::uint32_t(e.size() - 1), 0});
        }
        // The single-fanout case: its switch block fanout feeds kind 320.
        if (c.fanout_kinds == std::vector<unsigned>{CSB}) {
            // Element 2 is the sole fanout, so the path is block 0, switch block 2, then kind 320.
            // The method has to look one step beyond its own fanout to return false.
            e.push_back({K(320), 1, 0, 0});
            edges.push_back({2, std::uint32_t(e.size() - 1)});
        }
        edges.push_back({1, 0});  // the block has a fanin
        BLOCKS_DIE die(e, edges);
        // Set after construction because loading is what prepares these sets. Column 0 becomes a
        // crossing in both directions, and the kind's group picks which one applies.
        DSPF_ACCESS::p2c_bot(die.m_manager) = {0};
        DSPF_ACCESS::c2p_top(die.m_manager) = {0};
        DSPF_ACCESS::p2c_planes(die.m_manager) = {0, 5, 8, 13, 21, 24, 27, 30};
        die.node(0, c.type, std::int16_t(c.plane), c.direction);
        EXPECT_EQ(die.m_manager.clock_switch_block_expected_dspf_gids(G(0), c.fanout_count), c.expected) << c.name;
        std::vector<unsigned> invalid;
        // Position i of the fanout list is element i + 1, because element 1 is the extra fanin.
        for (const unsigned i : c.invalid) invalid.push_back(G(i + 1));
        const auto arcs = die.arcs();
        // A block with nothing recorded has no entry in the map, which is read here as an empty
        // list.
        EXPECT_EQ(arcs.count(G(0)) ? arcs.at(G(0)) : std::vector<unsigned>(), invalid) << c.name;
    }
}

// The node type picks the side examined: type 0 is turned down by its fanouts, type 2 by its
// fanins. In the top row a fanin of kind 320 rules out plane 16 but not plane 15, which puts the
// limit between them. A type-1 block in the middle row passes despite both neighbours.
TEST(DspfBlocks, Family28SwitchBlocks) {
    struct CASE {
        const char* name;
        int y;
        int type, plane;
        std::vector<DYGR_TEST_EDGE> edges;  // element 0 is the block; 1: kind 319, 2: 320, 3: 2883, 4: 321
        bool expected;
    };
    const std::vector<CASE> cases = {
        {"type 0, fanout of kind 319", 1, 0, 0, {{0, 1}}, false},
        {"type 1 after the row test", 1, 1, 0, {{0, 1}, {2, 0}}, true},
        {"top, high plane, fanin of kind 320", 2, 1, 16, {{2, 0}}, false},
        {"top, low plane, fanin of kind 320", 2, 1, 15, {{2, 0}}, true},
        {"type 0, VIO/CT fanout whose input chain ends", 1, 0, 0, {{0, 3}}, false},
        {"type 2, VIO/CT fanin whose output chain ends", 1, 2, 0, {{3, 0}}, false},
        {"type 2, a kind-321 fanin is not asked", 1, 2, 0, {{4, 0}}, true},
    };
    for (const CASE& c : cases) {
        // The five elements are listed in each case, connected or not, so the one at y = 2 keeps
        // the die three rows high and y = 1 stays a middle row.
        BLOCKS_DIE die({{CSB, 0, c.y, 0}, {K(319), 1, 0, 0}, {K(320), 1, 1, 0}, {K(2883), 1, 1, 0}, {K(321), 1, 2, 0}},
                       c.edges, DEV_DEVICE_SYN_B200);
        die.node(0, c.type, std::int16_t(c.plane));
        // The same count, 0, is passed throughout, so the differing results come from the row, the
        // node facts and the edges.
        EXPECT_EQ(die.m_manager.clock_switch_block_expected_dspf_gids_br(G(0), 0), c.expected) << c.name;
    }
    BLOCKS_DIE xtalk({{CSB, 0, 0, 0}}, {}, DEV_DEVICE_SYN_B200, DSPF_DATA_MODE_XTALK);
    // Without the clock mode there is no database to read node types from, so both family variants
    // refuse at once.
    DSPF_EXPECT_INTERNAL_ERROR(xtalk.m_manager.clock_switch_block_expected_dspf_gids_br(G(0), 0), "m_clk_db");
    DSPF_EXPECT_INTERNAL_ERROR(xtalk.m_manager.clock_switch_block_expected_dspf_gids(G(0), 0), "m_clk_db");
}

// A bottom block 0 with kind-320 fanouts 1 and 2 and fanins 3 and 4; fanin 3
// has fanins 5 (node type 2) and 6 (node type 1).
TEST(DspfBlocks, SwitchBlockEdgesIntoTheTypeZeroFanin) {
    // Element 7 is unconnected at first and becomes the third fanin further down. Element 8 has no
    // edges; it keeps row 0 from being anything but the bottom of a taller die.
    const std::vector<DYGR_TEST_ELEMENT> e = {{CSB, 0, 0, 0}, {K(320), 0, 1, 0}, {K(320), 0, 1, 1},
                                              {CSB, 1, 0, 0}, {CSB, 2, 0, 0},    {CSB, 3, 0, 0},
                                              {CSB, 4, 0, 0}, {CSB, 5, 0, 0},    {DEV_ELEMENT_V4, 0, 2, 0}};
    const std::vector<DYGR_TEST_EDGE> edges = {{0, 1}, {0, 2}, {3, 0}, {4, 0}, {5, 3}, {6, 3}};
    struct CASE {
        const char* name;
        int type_3, type_4;
        // The block's own kind-320 fanouts are recorded in both cases. With fanin 3 of type 0, the
        // step goes one level further back: of its fanins, 5 has type 2 and is passed over, while
        // 6 has type 1 and gets the arc to 3. That arc appears twice, as many times as the block
        // has kind-320 fanouts.
        std::map<unsigned, std::vector<unsigned>> arcs;
    };
    const std::vector<CASE> cases = {
        {"fanin 3 has type 0", 0, 1, {{G(0), {G(1), G(2)}}, {G(6), {G(3), G(3)}}}},
        {"neither fanin has type 0", 1, 1, {{G(0), {G(1), G(2)}}}},
    };
    for (const CASE& c : cases) {
        BLOCKS_DIE die(e, edges);
        die.node(3, c.type_3, 0);
        die.node(4, c.type_4, 0);
        die.node(5, 2, 0);
        die.node(6, 1, 0);
        die.m_manager.set_clock_switch_block_invalid_fanout(G(0));
        EXPECT_EQ(die.arcs(), c.arcs) << c.name;
    }
    // A third fanin: an internal error in family 48, skipped in family 28.
    std::vector<DYGR_TEST_EDGE> three = edges;
    three.push_back({7, 0});
    BLOCKS_DIE jadeon(e, three);
    DSPF_EXPECT_INTERNAL_ERROR(jadeon.m_manager.set_clock_switch_block_invalid_fanout(G(0)), "num_fanin == 2");
    BLOCKS_DIE brambleridge(e, three, DEV_DEVICE_SYN_B200);
    // The family-28 device records the block's own two arcs and leaves the fanins alone, where
    // family 48 insists on exactly two of them.
    brambleridge.m_manager.set_clock_switch_block_invalid_fanout(G(0));
    EXPECT_EQ(brambleridge.arcs(), (std::map<unsigned, std::vector<unsigned>>{{G(0), {G(1), G(2)}}}));
}

TEST(DspfBlocks, ThreeVioBridgesAndTheBoundedSearch) {
    const DEV_ELEMENT_ENUM W = DEV_ELEMENT_V4;
    // 0 -> 1 -> 2 -> 3 (3VIO); 4 (DUNMIST kind) -> 3; 5 (kind 2465) -> 0; 3 -> 6 -> 7.
    const std::vector<DYGR_TEST_ELEMENT> e = {{W, 0, 0, 0},       {W, 0, 0, 1},       {W, 0, 0, 2}, {K(2019), 0, 0, 0},
                                              {K(2466), 0, 0, 0}, {K(2465), 0, 0, 0}, {W, 0, 0, 3}, {W, 0, 0, 4}};
    // The tail 3 to 6 to 7 lies behind the 3VIO element and the rest leads to it, so one die
    // serves forward and backward searches.
    const std::vector<DYGR_TEST_EDGE> edges = {{0, 1}, {1, 2}, {2, 3}, {4, 3}, {5, 0}, {3, 6}, {6, 7}};
    BLOCKS_DIE die(e, edges, DEV_DEVICE_SYN_J300, DSPF_DATA_MODE_DUNMIST);
    const DSPF_ROUTE_INFO_MANAGER& m = die.m_manager;
    const struct {
        unsigned start;
        bool backward;
        // Counts steps away from the start. From 0 the 3VIO element is three steps ahead, so 2
        // misses it and 3 finds it; backward from 7 it is two steps, so 1 misses and 2 finds.
        unsigned limit;
        bool found;
    } searches[] = {{0, false, 0, false}, {0, false, 1, false}, {0, false, 2, false}, {0, false, 3, true},
                    {2, false, 1, true},  {7, true, 2, true},   {7, true, 1, false},  {4, false, 10, true}};
    for (const auto& s : searches) {
        EXPECT_EQ(m.traverse_to_dev_elem(G(s.start), s.backward, K(2019), s.limit), s.found)
            << s.start << " " << s.limit;
    }
    using BRIDGE = std::pair<unsigned, DEV_ELEMENT_ENUM>;
    EXPECT_EQ(m.get_3vio_vexl_bridge_gid(G(0), W), BRIDGE(G(5), K(2465)));  // feeds 3VIO through 1 and 2
    EXPECT_EQ(m.get_3vio_vexl_bridge_gid(G(7), W), BRIDGE(G(7), W));        // fed by 3VIO through 6
    // Element 1 leads to 3VIO too, but its one fanin is element 0. The kind-2465 element sits two
    // steps back, and just direct fanins are accepted as a bridge.
    DSPF_EXPECT_INTERNAL_ERROR(m.get_3vio_vexl_bridge_gid(G(1), W),
                               "GID 2147483649 with element type V4 that feeds 3VIO output doesn't have W2200 RE "
                               "connected to it");
    // Nothing within ten taken elements: no bridge.
    std::vector<DYGR_TEST_ELEMENT> chain;
    std::vector<DYGR_TEST_EDGE> links;
    for (int i = 0; i < 13; ++i) chain.push_back({W, 0, 0, i});
    chain.push_back({K(2019), 0, 0, 0});
    // Links 0 to 12 join thirteen wires to the 3VIO element at position 13, thirteen steps from
    // the start and beyond the limit.
    for (std::uint32_t i = 0; i < 13; ++i) links.push_back({i, i + 1});
    BLOCKS_DIE far(chain, links, DEV_DEVICE_SYN_J300, DSPF_DATA_MODE_DUNMIST);
    // Finding no 3VIO element is not an error, so a caller has to check the gid for
    // DEV_ILLEGAL_GLOBAL_ID.
    EXPECT_EQ(far.m_manager.get_3vio_vexl_bridge_gid(G(0), W), BRIDGE(DEV_ILLEGAL_GLOBAL_ID, DEV_ELEMENT_INVALID));
}

}  // namespace

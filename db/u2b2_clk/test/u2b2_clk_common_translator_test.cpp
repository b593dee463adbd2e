// The JD common clock translator's port mapping (atom terminals to the BLC
// ports their routing reaches in top-level graph 1) and its clock-element
// translations (gate, divider, burst, row clock mux, 5:1 mux).
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "db/cdb_atom/cdb_atom_netlist.h"
#include "db/cdb_atom/test/cdb_atom_test_atoms.h"
#include "db/cdb_re/cdb_re_routing_sys.h"
#include "db/u2b2/u2b2_config.h"
#include "db/u2b2_clk/clk_jd_common_translator.h"
#include "db/u2b2_clk/test/u2b2_clk_jd_fixture.h"
#include "db/u2b2_clk/u2b2_clk_ksym_auto.h"
#include "platform/dbcm/dbcm_chip.h"
#include "platform/cga/cga_interface.h"
#include "platform/dbcm/dbcm_device.h"
#include "platform/dev/dev_clk_burst_conf.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/msg/msg.h"
#include "platform/msg/test/msg_expect_internal_error.h"
#include "platform/u2b2/u2b2_port_map_db.h"
#include "platform/u2b2/u2b2_re_to_tree_id_cache.h"
#include "suite/u2b2/u2b2_cdb_netlist.h"

namespace {

using BCM_SYMBOL = KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>;
namespace B = U2B2_CLK_SYMBOLS::BCM;

// Passed as the last argument of each MSG_EXPECT_INTERNAL_ERROR_IN below, so the expected source
// unit is spelled in one place.
constexpr const char* k_unit = "db/u2b2_clk/clk_jd_common_translator";
// These four ids repeat values that u2b2_clk_jd_fixture.h also defines; k_gate_block equals
// k_clock_gate_block there.
constexpr auto k_inclk = static_cast<DB_INPUT_PORT_TYPE>(3614);
constexpr auto k_enable = static_cast<DB_INPUT_PORT_TYPE>(179);
constexpr auto k_outclk = static_cast<DB_OUTPUT_PORT_TYPE>(4546);
constexpr auto k_gate_block = static_cast<DEV_ELEMENT_ENUM>(1850);
constexpr auto k_mux_re = static_cast<DEV_ELEMENT_ENUM>(1860);

// Sets the top bit, so index 2 becomes 0x80000002. Even gid(0) is therefore nonzero, which lets
// SCOPED_CACHE use a plain 0 for "skip nothing".
constexpr std::uint32_t gid(std::uint32_t index) { return index | 0x80000000u; }
KSYM bcm(const char* text) { return KSYM::use(KSYM::from_id(KSYM_NAMESPACE_BCM), text); }

// Publishes a cache of the routing-element nodes of `routing` (all but
// `skip`); clears it on destruction.
class SCOPED_CACHE {
  public:
    // Leaving one element out makes it look unrouted to the translator while the routing itself
    // stays whole. The cache stores node ids of `routing`, so it is meaningful only for a
    // configuration that uses that same routing.
    explicit SCOPED_CACHE(const CDB_RE_ROUTING& routing, std::uint32_t skip = 0) {
        auto cache = std::make_shared<U2B2_RE_TO_TREE_ID_CACHE>();
        const auto& forest = routing.get_forest();
        for (int id = 0; id < forest.num_node_ids(); ++id) {
            // The free check comes first so that the payload is read only for ids in use; nodes
            // that are not routing elements have no place in a gid-keyed map.
            if (forest.is_free(id) || !routing.get_payload(id).is_routing_element()) continue;
            if (routing.get_payload(id).get_gid() != skip) cache->add(routing.get_payload(id).get_gid(), id);
        }
        // The cache is process-wide state, not an argument, so it must be published before the
        // translator call that depends on it.
        u2b2_set_blc_re_gid_to_cdb_re_routing_id_cache(cache);
    }
    // Resets to null instead of to an earlier cache. Two overlapping instances would leave none
    // published once the inner one ends, so the tests create one per scope or loop pass.
    ~SCOPED_CACHE() { u2b2_set_blc_re_gid_to_cdb_re_routing_id_cache(nullptr); }
    // A copy would clear the published cache when it died, while the original was still in use.
    SCOPED_CACHE(const SCOPED_CACHE&) = delete;
    SCOPED_CACHE& operator=(const SCOPED_CACHE&) = delete;
};

// Wires of tile (0, 0), by index:
//   0 "CLK_SRC" (BLC) -> 1 -> 2 the gate's INCLK pin
//   9 (no BLC) -> 8 the gate's ENABLE pin
//   3 the gate's OUTCLK pin -> 4 "INNER" (BLC) -> {5 "SINK_A", 6 "SINK_B"}, 3 -> 7 "SINK_C",
//   4 -> 10 "SINK_X" outside graph 1
//   11 "CLKIN2" (a row clock mux input element, kind 1860) -> 12 the mux's element
// every edge but 4 -> 10 in graph 1. The gate atom sits on placement block 0.
struct PORT_MAP_FIXTURE {
    // Builds the die. `mux_input` becomes the port name of element 11, the driver of the mux
    // element, which lets tests choose the name the translator has to parse.
    static DYGR_DIE_PARAMS params(const std::string& mux_input) {
        DYGR_DIE_PARAMS p;
        // An element's position in this list is the number that edges, routing nodes and gid()
        // use. The eleven wires take 0 to 10, the mux input becomes 11 and the last wire 12, so
        // inserting an entry shifts everything after it.
        for (int i = 0; i <= 10; ++i) p.m_test_elements.push_back({DEV_ELEMENT_H_WIRE, 0, 0, i});
        p.m_test_elements.push_back({k_mux_re, 0, 0, 0});
        p.m_test_elements.push_back({DEV_ELEMENT_H_WIRE, 0, 0, 12});
        constexpr auto BLC = DYGR_GRAPH_TYPE_BLC;
        // Pairs are driver, then driven element. The edge 4 -> 10 is the one placed in another
        // graph, so SINK_X is present in the routing yet must not be reported as a sink.
        p.m_test_edges = {
            {0, 1, false, BLC},  {1, 2, false, BLC}, {9, 8, false, BLC}, {3, 4, false, BLC},
            {4, 5, false, BLC},  {4, 6, false, BLC}, {3, 7, false, BLC}, {4, 10, false, DYGR_GRAPH_TYPE_CRF},
            {11, 12, false, BLC}};
        // A throwaway die built from the half-filled parameters, used just to read the kind of
        // placement block 0. The template needs that kind before it can be attached to the block
        // below.
        const DYGR_DIE_INFO probe(p);
        auto t = std::make_shared<DYGR_BLOCK_TEMPLATE>();
        t->m_block_kind = probe.get_place_info()->get_block(0)->get_element_enum();
        // INNER is a named port in the middle of the OUTCLK route, so a walk that reported every
        // port it passes, instead of the ends, would be caught.
        t->m_ports = {{"CLK_SRC", BLC_PORT_TYPE_IN, DEV_ELEMENT_H_WIRE, 0, true},
                      {"INNER", BLC_PORT_TYPE_OUT, DEV_ELEMENT_H_WIRE, 4, false},
                      {"SINK_A", BLC_PORT_TYPE_OUT, DEV_ELEMENT_H_WIRE, 5, true},
                      {"SINK_B", BLC_PORT_TYPE_OUT, DEV_ELEMENT_H_WIRE, 6, true},
                      {"SINK_C", BLC_PORT_TYPE_OUT, DEV_ELEMENT_H_WIRE, 7, true},
                      {"SINK_X", BLC_PORT_TYPE_OUT, DEV_ELEMENT_H_WIRE, 10, true},
                      {mux_input, BLC_PORT_TYPE_IN, k_mux_re, 0, false}};
        // Attaches the template to placement block 0, the block on which the gate atom is placed.
        p.m_block_instances = {{t, 0}};
        return p;
    }

    // Builds the die first, then the atoms with their connections, the routing, and last a
    // one-node model with its configuration. A test still has to publish a SCOPED_CACHE before
    // anything can map.
    explicit PORT_MAP_FIXTURE(const std::string& mux_input = "CLKIN2") : m_dygr(params(mux_input)) {
        DYGR_ROUTE_INFO* ri = m_dygr.get_die().get_route_info();
        // Ties the gate's ports on block 0 to elements 2, 8 and 3. Block 1 gets no entry here, and
        // the missing-element test relies on that.
        ri->set_iport_gid(0, k_inclk, 0, gid(2));
        ri->set_iport_gid(0, k_enable, 0, gid(8));
        ri->set_oport_gid(0, k_outclk, 0, gid(3));
        // The gate: INCLK and ENABLE driven, OUTCLK fanning out.
        m_driver = new cdb_atom_test::TEST_ATOM(CDB_ATOM_JADEON_CLK_GATE_ENUM);
        m_atoms.add_node(m_driver);
        m_gate = new cdb_atom_test::TEST_ATOM(CDB_ATOM_JADEON_CLK_GATE_ENUM);
        m_atoms.add_node(m_gate);
        m_gate->set_location(k_gate_block, 0);
        // One driver output feeds both INCLK and ENABLE. The connections matter because an input
        // terminal without a fanin is not mapped.
        CDB_ATOM_OTERM* drive = m_driver->create_output_term(k_outclk);
        m_driver->set_output_term_by_type(drive, k_outclk, 0);
        m_inclk = cdb_atom_test::add_input(m_gate, k_inclk);
        m_enable = cdb_atom_test::add_input(m_gate, k_enable);
        m_inclk->insert_fanin(drive);
        m_enable->insert_fanin(drive);
        m_outclk = m_gate->create_output_term(k_outclk);
        m_gate->set_output_term_by_type(m_outclk, k_outclk, 0);
        // Gives OUTCLK its single fanout, without which the output terminal would not be mapped.
        // The loop back into the driver has no other role.
        cdb_atom_test::add_input(m_driver, k_inclk)->insert_fanin(m_outclk);

        const KSYM port = KSYM_SCOPED_SYMBOL<DB_OUTPUT_PORT_TYPE_NAMESPACE>("DB_OPORT_DATAOUT");
        // The INCLK route is the chain 0 -> 1 -> 2 below its source, so climbing from pin element
        // 2 ends at element 0, the CLK_SRC port.
        m_routing.append_child(
            m_routing.append_child(m_routing.append_child(m_routing.insert_source(1, port, 0), 0), 1), 2);
        // The ENABLE route 9 -> 8 tops out at an element with no port in the template.
        m_routing.append_child(m_routing.append_child(m_routing.insert_source(2, port, 0), 9), 8);
        // The ids of the OUTCLK node and of the inner node are kept because both branch.
        const int out = m_routing.append_child(m_routing.insert_source(3, port, 0), 3);
        const int inner = m_routing.append_child(out, 4);
        // The order of the children fixes the expected result: post order visits 5, 6, 10, then 4,
        // then 7, which gives SINK_A, SINK_B, SINK_C once 10 and 4 are dropped. Appending 7 before
        // the inner node would change that order.
        m_routing.append_child(inner, 5);
        m_routing.append_child(inner, 6);
        m_routing.append_child(inner, 10);
        m_routing.append_child(out, 7);
        // A separate route 11 -> 12 for the mux tests: element 12 is the mux's own element and its
        // parent 11 carries the input name.
        m_routing.append_child(m_routing.append_child(m_routing.insert_source(4, port, 0), 11), 12);

        // The port-map tests need just one instance, whose ports are looked up by name.
        // ELEMENT_FIXTURE later replaces this model with a fuller one.
        DBCM_DEVICE_BUILDER b;
        m_instance = b.add_node(-1, BCM_SYMBOL(bcm("blk_type")), BCM_SYMBOL(bcm("blk")));
        m_device = b.build();
        m_chip = std::make_unique<DBCM_CHIP>(m_device.get());
        // The configuration is told which instance it describes and is handed a pointer to the
        // routing whose node ids the cache holds.
        m_config.set_instance_id(m_instance);
        m_config.set_routing(&m_routing);
        // Done once here, before any test calls a translation or mapping method on m_common.
        m_common.initialize_serial_data();
    }

    // Tests pass lower-case names although the template spells the ports in capitals, so a match
    // also shows that the translator lowers them.
    std::int64_t port(const char* name) const { return m_device->get_port_id(m_instance, bcm(name)); }
    // Reads back what was mapped for a terminal, input or output alike. Entries of several
    // containers are joined in database order, so callers can check order as well as content; no
    // mapping gives an empty vector.
    template <class TERM>
    std::vector<std::int64_t> mapped(const TERM* term, int type) const {
        U2B2_LOGICAL_PORT key;
        // Atom id, port symbol and literal index together form the key. It must be built from the
        // same three values the translator writes under, or the lookup finds nothing.
        key.m_atom_id = static_cast<std::uint32_t>(term->get_my_node()->get_id());
        key.m_port_id = term->get_port_symbol().get_symbol();
        key.m_port_offset = term->get_literal_index();
        std::vector<std::int64_t> out;
        for (const U2B2_PORT_MAP_CONTAINER& c : m_db.get(key, type)) {
            for (const auto v : c)
                out.push_back(static_cast<std::int64_t>(U2B2_PORT_MAP_CONTAINER::storage_to_value(v)));
        }
        return out;
    }

    // Declared first, so the die exists before the other members and is destroyed after them.
    DYGR_SCOPED_DEVICE m_dygr;
    CDB_ATOM_NETLIST m_atoms;
    // Plain pointers to atoms and terminals that were added to m_atoms; the fixture does not
    // delete them itself.
    cdb_atom_test::TEST_ATOM* m_driver = nullptr;
    cdb_atom_test::TEST_ATOM* m_gate = nullptr;
    CDB_ATOM_ITERM* m_inclk = nullptr;
    CDB_ATOM_ITERM* m_enable = nullptr;
    CDB_ATOM_OTERM* m_outclk = nullptr;
    CDB_RE_ROUTING m_routing;
    std::int32_t m_instance = -1;
    std::unique_ptr<DBCM_DEVICE> m_device;
    // Built on the raw pointer held by m_device, so it is declared after it and destroyed before
    // it.
    std::unique_ptr<DBCM_CHIP> m_chip;
    U2B2_CONFIG m_config;
    U2B2_PORT_MAP_DB m_db;
    CLK_JD_COMMON_TRANSLATOR m_common;
};

// Maps the whole atom in one call, then repeats INCLK alone with the other flag value to show that
// the two types are stored apart.
TEST(U2B2ClkCommonPortMap, GateMapsItsInputOnceAndItsOutputToEachSinkInGraphOne) {
    PORT_MAP_FIXTURE f;
    const SCOPED_CACHE cache(f.m_routing);
    const U2B2_NETLIST::CDB_NODE node(f.m_gate);
    // The final `true` selects type 1. INCLK climbs 2 -> 1 -> 0, ENABLE climbs 8 -> 9, and OUTCLK
    // fans out from element 3.
    f.m_common.port_map_atom(node, &f.m_db, &f.m_config, f.m_chip.get(), true);
    // The top of the INCLK routing, lowered; the ENABLE top is no BLC port.
    EXPECT_EQ(f.mapped(f.m_inclk, 1), std::vector<std::int64_t>{f.port("clk_src")});
    EXPECT_TRUE(f.mapped(f.m_enable, 1).empty());
    // Post order of the sinks; the inner BLC node and the sink outside graph 1 never.
    EXPECT_EQ(f.mapped(f.m_outclk, 1),
              (std::vector<std::int64_t>{f.port("sink_a"), f.port("sink_b"), f.port("sink_c")}));
    // The atom call wrote type 1 alone, so type 0 must still be empty at this point.
    EXPECT_TRUE(f.mapped(f.m_outclk, 0).empty());
    // The timing flag writes type 0.
    f.m_common.port_map_iterm(f.m_inclk, &f.m_db, &f.m_config, f.m_chip.get(), false);
    EXPECT_EQ(f.mapped(f.m_inclk, 0), std::vector<std::int64_t>{f.port("clk_src")});
}

// Each scope takes away one precondition and keeps the others, so an empty result can be put down
// to the missing one.
TEST(U2B2ClkCommonPortMap, NothingMapsWithoutConnectionFanoutOrRouting) {
    {
        SCOPED_TRACE("unconnected, no fanout");
        PORT_MAP_FIXTURE f;
        const SCOPED_CACHE cache(f.m_routing);
        // Cuts both netlist connections while the routing and the cache stay complete. Routing
        // alone must not produce a mapping.
        f.m_inclk->remove_fanin();
        f.m_outclk->get_first_fanout(CDB_TRAVERSE::RAW)->remove_fanin();
        f.m_common.port_map_iterm(f.m_inclk, &f.m_db, &f.m_config, f.m_chip.get(), true);
        f.m_common.port_map_oterm(f.m_outclk, &f.m_db, &f.m_config, f.m_chip.get(), true);
        EXPECT_TRUE(f.mapped(f.m_inclk, 1).empty());
        EXPECT_TRUE(f.mapped(f.m_outclk, 1).empty());
    }
    {
        SCOPED_TRACE("elements the cache lacks");
        PORT_MAP_FIXTURE f;
        // Each pass hides one pin element and both passes write to the same database. With 2
        // hidden OUTCLK alone maps; with 3 hidden INCLK alone does. The totals after the loop are
        // thus one input port and three sinks.
        for (const std::uint32_t missing : {gid(2), gid(3)}) {
            const SCOPED_CACHE cache(f.m_routing, missing);
            f.m_common.port_map_iterm(f.m_inclk, &f.m_db, &f.m_config, f.m_chip.get(), true);
            f.m_common.port_map_oterm(f.m_outclk, &f.m_db, &f.m_config, f.m_chip.get(), true);
        }
        EXPECT_EQ(f.mapped(f.m_inclk, 1), std::vector<std::int64_t>{f.port("clk_src")}) << "mapped with 3 missing";
        EXPECT_EQ(f.mapped(f.m_outclk, 1).size(), 3u) << "mapped with 2 missing";
    }
    {
        SCOPED_TRACE("a port without a routing element");
        // An internal error is provoked on purpose, so its echo is turned off and the earlier
        // setting restored afterwards, in case it was already off.
        const bool echo = msg_set_stderr_echo(false);
        PORT_MAP_FIXTURE f;
        const SCOPED_CACHE cache(f.m_routing);
        // Block 1 has no INCLK element in this fixture. Unlike an element that is merely unrouted,
        // which maps nothing quietly, a missing element is an internal error.
        f.m_gate->set_location(k_gate_block, 1);
        MSG_EXPECT_INTERNAL_ERROR_IN(f.m_common.port_map_iterm(f.m_inclk, &f.m_db, &f.m_config, f.m_chip.get(), true),
                                     "U2B2_CLK", "re_gid != DEV_ILLEGAL_GLOBAL_ID", k_unit);
        msg_set_stderr_echo(echo);
    }
}

// ---------------------------------------------------------------- clock elements

using u2b2_clk_test::PARAM_NETLIST;

// A periphery-to-core block "blk" with the test block (and its burst
// counter and clock gate), the divider, a 4:1 row clock mux of stages and a
// 5:1 mux; placement blocks 0 (gate, burst) and 1 (divider) have INCLK
// elements 2 (routed) and 9 (routed) of the port-map die. Row clock mux
// element 12 is routed from "CLKIN2".
struct ELEMENT_FIXTURE : PORT_MAP_FIXTURE {
    // The base constructor supplies die, atoms and routing; this one swaps in a fuller model. The
    // two flags leave out one attribute each, so that the translator has to cope with a type that
    // lacks it.
    explicit ELEMENT_FIXTURE(bool with_clkmux_dft = true, bool with_clkdiv_pd = true,
                             const std::string& mux_input = "CLKIN2")
        : PORT_MAP_FIXTURE(mux_input), m_netlist(&m_atoms) {
        DBCM_DEVICE_BUILDER b;
        const auto type = [](const char* t) { return BCM_SYMBOL(bcm(t)); };
        // The first value listed is the default. An attribute nobody has set still reads back as a
        // null symbol through get(), which is how the tests tell "not touched" from "written with
        // the default".
        const auto attr = [&b](const char* t, KSYM name, std::vector<KSYM> values) {
            std::vector<BCM_SYMBOL> legal;
            for (const KSYM v : values) legal.push_back(BCM_SYMBOL(v));
            b.add_custom_attribute(BCM_SYMBOL(bcm(t)), name, legal, legal.front());
        };
        m_block = b.add_node(-1, type("blk_t"), type("blk"));
        // The burst counter, the gate and burstout_int sit below the test block, while the divider
        // and both muxes sit directly below the outer block. The translator is handed the block
        // and has to find them by these names.
        m_test = b.add_node(m_block, type("test_t"), BCM_SYMBOL(B::cc_dcm_test));
        m_cnt = b.add_node(m_test, type("cnt_t"), BCM_SYMBOL(B::cc_burst_cnt));
        m_gate_inst = b.add_node(m_test, type("gate_t"), BCM_SYMBOL(B::cc_clk_gate));
        m_burst_out = b.add_node(m_test, type("bo_t"), BCM_SYMBOL(B::burstout_int));
        m_div = b.add_node(m_block, type("div_t"), BCM_SYMBOL(B::mdcm_clkdiv));
        m_mux = b.add_node(m_block, type("mux41_t"), BCM_SYMBOL(bcm("clock_int0")));
        // The order matters to the tests: entries 0 and 1 of m_stages are the input stages, entry
        // 2 is the output stage.
        for (const KSYM stage :
             {B::mux0_dolsgn_dcm_dolsgn_1, B::mux1_dolsgn_dcm_dolsgn_1, B::outmux_dolsgn_dcm_dolsgn_0}) {
            m_stages.push_back(b.add_node(m_mux, type("stage_t"), BCM_SYMBOL(stage)));
        }
        m_mux51 = b.add_node(m_block, type("mux51_t"), BCM_SYMBOL(bcm("clock_int1")));
        // These children get a power attribute but no select of their own; the select of the 5:1
        // mux is on its parent instance.
        for (const KSYM child : {B::mux_001_dolsgn_dcm_dolsgn_2, B::mux_010_dolsgn_dcm_dolsgn_2,
                                 B::mux_011_dolsgn_dcm_dolsgn_1, B::mux_111_dolsgn_dcm_dolsgn_0}) {
            m_mux51_children.push_back(b.add_node(m_mux51, type("stage51_t"), BCM_SYMBOL(child)));
        }
        for (const char* t :
             {"blk_t", "test_t", "cnt_t", "gate_t", "bo_t", "div_t", "mux41_t", "stage_t", "mux51_t", "stage51_t"}) {
            attr(t, B::powermode_dc, {B::POWERUP, B::POWERDOWN});
        }
        // Without clkmux_dft the test block cannot select the burst clock, and the select on
        // burstout_int takes over.
        if (with_clkmux_dft) attr("test_t", B::clkmux_dft, {B::CLKOFF, B::CLKGATE, B::CLKBURST});
        attr("bo_t", B::dcm41_sel, {B::CLKIN0, B::CLKIN1});
        attr("cnt_t", B::burst_on, {B::BURST_ON, B::BURST_OFF});
        attr("cnt_t", B::burst_inv, {B::BURST_INV_ON, B::BURST_INV_OFF});
        const KSYM confs[] = {B::burstconf0, B::burstconf1, B::burstconf2, B::burstconf3,
                              B::burstconf4, B::burstconf5, B::burstconf6, B::burstconf7};
        // Builds the pairs by name, for instance BURST_CONF3_H and BURST_CONF3_L for burstconf3.
        // The high value comes first and is the default, so a low reading must come from the
        // translator.
        for (int k = 0; k < 8; ++k) {
            attr("cnt_t", confs[k],
                 {bcm(("BURST_CONF" + std::to_string(k) + "_H").c_str()),
                  bcm(("BURST_CONF" + std::to_string(k) + "_L").c_str())});
        }
        attr("gate_t", B::clkgate_dft, {B::TEST_OFF});
        attr("gate_t", B::clkgate_cfg, {B::COMB, B::NOGATING, B::LATCH});
        attr("div_t", B::test_mode, {B::TEST_OFF});
        if (with_clkdiv_pd) attr("div_t", B::clkdiv_pd, {B::POWER_UP, B::POWER_DOWN});
        attr("stage_t", B::sel, {B::CLK1, B::CLK2});
        attr("mux51_t", B::sel, {B::CLKIN0, B::CLKIN1, B::CLKIN2, B::CLKIN3, B::CLKIN4});
        // Replaces the base's one-node model. The chip is rebuilt straight after because it works
        // on the device it was given, and the instance ids stored above belong to this new model.
        m_device = b.build();
        m_chip = std::make_unique<DBCM_CHIP>(m_device.get());
        // From here on atom parameters are answered by m_netlist, which returns 0 for a parameter
        // the test did not set.
        m_config.set_netlist_bridge(&m_netlist);
        DYGR_ROUTE_INFO* ri = m_dygr.get_die().get_route_info();
        // Element 9 is the routed top of the ENABLE chain. Using it for block 1 lets a test hide
        // the divider's clock without touching the gate's and burst's element 2.
        ri->set_iport_gid(1, k_inclk, 0, gid(9));
    }
    // m_netlist belongs to the derived part and is destroyed before the base's m_config, so the
    // configuration must drop its pointer first.
    ~ELEMENT_FIXTURE() { m_config.set_netlist_bridge(nullptr); }

    DBCM_INSTANCE instance(std::int32_t id) const { return m_chip->get_instance(id); }
    KSYM get(std::int32_t id, KSYM name) const { return instance(id).get_symbol(name); }
    // A new atom of `type` at placement block `block`, in the configuration.
    unsigned add_atom(CDB_ATOM_TYPE type, unsigned block) {
        auto* atom = new cdb_atom_test::TEST_ATOM(type);
        m_atoms.add_node(atom);
        // The same block kind is used whatever the atom type, so a gate and a burst atom can both
        // be placed on block 0.
        atom->set_location(static_cast<DEV_ELEMENT_ENUM>(1850), block);
        const auto id = static_cast<unsigned>(atom->get_id());
        // Registering the atom matters as much as placing it: the translations look for their atom
        // in the configuration.
        m_config.add_atom(id);
        return id;
    }

    PARAM_NETLIST m_netlist;
    std::int32_t m_block = -1, m_test = -1, m_cnt = -1, m_gate_inst = -1, m_burst_out = -1, m_div = -1, m_mux = -1,
                 m_mux51 = -1;
    std::vector<std::int32_t> m_stages, m_mux51_children;
};

// No cache is published in this test, so whether the gate counts as used rests on an atom being
// placed on the requested block, not on routing.
TEST(U2B2ClkCommonElements, ClockGateModesAndPlacement) {
    struct CASE {
        const char* name;
        bool with_atom;
        unsigned block;
        int mode;
        KSYM cfg;
        bool used;
    };
    // Mode 3 and the unused gate both give NOGATING, so the return value and the power mode are
    // what tell them apart. "Other block" has an atom, but on block 1 while block 0 is translated.
    for (const CASE& c : std::vector<CASE>{{"no atom", false, 0, 0, B::NOGATING, false},
                                           {"other block", true, 1, 0, B::NOGATING, false},
                                           {"mode 0", true, 0, 0, B::COMB, true},
                                           {"mode 3", true, 0, 3, B::NOGATING, true},
                                           {"mode 4", true, 0, 4, B::LATCH, true}}) {
        SCOPED_TRACE(c.name);
        ELEMENT_FIXTURE f;
        // Parameter 42 carries the gate mode.
        if (c.with_atom) f.m_netlist.set(f.add_atom(CDB_ATOM_JADEON_CLK_GATE_ENUM, c.block), 42, c.mode);
        DBCM_INSTANCE gate = f.instance(f.m_gate_inst);
        EXPECT_EQ(f.m_common.translate_clkgate(&f.m_config, 0, gate), c.used);
        EXPECT_EQ(f.get(f.m_gate_inst, B::clkgate_dft), B::TEST_OFF);
        EXPECT_EQ(f.get(f.m_gate_inst, B::clkgate_cfg), c.cfg);
        EXPECT_EQ(f.get(f.m_gate_inst, B::powermode_dc), c.used ? B::POWERUP : B::POWERDOWN);
    }
    const bool echo = msg_set_stderr_echo(false);
    ELEMENT_FIXTURE f;
    // The atom is found this time but its mode is none of the accepted 0, 3 and 4; the translator
    // must stop instead of choosing a setting.
    f.m_netlist.set(f.add_atom(CDB_ATOM_JADEON_CLK_GATE_ENUM, 0), 42, 1);
    DBCM_INSTANCE gate = f.instance(f.m_gate_inst);
    MSG_EXPECT_INTERNAL_ERROR_IN(f.m_common.translate_clkgate(&f.m_config, 0, gate), "U2B2_CLK",
                                 "Unable to configure clkgate in mode 1", k_unit);
    msg_set_stderr_echo(echo);
}

// The burst counts as used only with both an atom on the block and a routed INCLK. The first loop
// removes one of the two at a time, the second has both.
TEST(U2B2ClkCommonElements, BurstFollowsItsAtomAndRouting) {
    const KSYM low[] = {B::BURST_CONF0_L, B::BURST_CONF1_L, B::BURST_CONF2_L, B::BURST_CONF3_L,
                        B::BURST_CONF4_L, B::BURST_CONF5_L, B::BURST_CONF6_L, B::BURST_CONF7_L};
    const KSYM confs[] = {B::burstconf0, B::burstconf1, B::burstconf2, B::burstconf3,
                          B::burstconf4, B::burstconf5, B::burstconf6, B::burstconf7};
    struct CASE {
        const char* name;
        bool with_atom;
        bool routed;
    };
    for (const CASE& c : std::vector<CASE>{{"no atom, routed", false, true}, {"atom, unrouted", true, false}}) {
        SCOPED_TRACE(c.name);
        ELEMENT_FIXTURE f;
        if (c.with_atom) f.add_atom(CDB_ATOM_JADEON_CLK_BURST_ENUM, 0);
        // Hiding element 2, the INCLK of block 0, makes the burst unrouted although its atom is
        // present.
        const SCOPED_CACHE cache(f.m_routing, c.routed ? 0 : gid(2));
        DBCM_INSTANCE block = f.instance(f.m_block);
        f.m_common.translate_clkburst(&f.m_config, 0, block);
        EXPECT_EQ(f.get(f.m_cnt, B::powermode_dc), B::POWERDOWN);
        EXPECT_EQ(f.get(f.m_cnt, B::burst_on), B::BURST_OFF);
        EXPECT_EQ(f.get(f.m_cnt, B::burst_inv), B::BURST_INV_OFF);
        for (int k = 0; k < 8; ++k) EXPECT_EQ(f.get(f.m_cnt, confs[k]), low[k]) << k;
        EXPECT_TRUE(f.get(f.m_test, B::clkmux_dft).is_null()) << "the test block is not touched";
    }
    // Runs the used case on both model variants; they differ in where the burst clock gets
    // selected, not in how the counter is set.
    for (const bool with_dft : {true, false}) {
        SCOPED_TRACE(with_dft ? "used, clkmux_dft" : "used, burstout_int");
        ELEMENT_FIXTURE f(with_dft);
        const unsigned burst = f.add_atom(CDB_ATOM_JADEON_CLK_BURST_ENUM, 0);
        // The expectations show where each parameter lands: 964 in burst_inv, 1830 in burstconf0
        // and 1832 in burstconf2. Nothing is set for burstconf1, which therefore reads 0 and stays
        // low between two high neighbours.
        f.m_netlist.set(burst, 964, 1);
        f.m_netlist.set(burst, 1830, CDB_CLK_BURST_CNT_BURSTCONF_HIGH);
        f.m_netlist.set(burst, 1832, CDB_CLK_BURST_CNT_BURSTCONF_HIGH);
        const SCOPED_CACHE cache(f.m_routing);
        DBCM_INSTANCE block = f.instance(f.m_block);
        f.m_common.translate_clkburst(&f.m_config, 0, block);
        EXPECT_EQ(f.get(f.m_block, B::powermode_dc), B::POWERUP);
        EXPECT_EQ(f.get(f.m_cnt, B::powermode_dc), B::POWERUP);
        EXPECT_EQ(f.get(f.m_cnt, B::burst_on), B::BURST_ON);
        EXPECT_EQ(f.get(f.m_cnt, B::burst_inv), B::BURST_INV_ON);
        EXPECT_EQ(f.get(f.m_cnt, B::burstconf0), B::BURST_CONF0_H);
        EXPECT_EQ(f.get(f.m_cnt, B::burstconf1), B::BURST_CONF1_L);
        EXPECT_EQ(f.get(f.m_cnt, B::burstconf2), B::BURST_CONF2_H);
        if (with_dft) {
            EXPECT_EQ(f.get(f.m_test, B::clkmux_dft), B::CLKBURST);
            // With clkmux_dft present the fallback select must stay unwritten.
            EXPECT_TRUE(f.get(f.m_burst_out, B::dcm41_sel).is_null());
        } else {
            EXPECT_EQ(f.get(f.m_burst_out, B::dcm41_sel), B::CLKIN1);
            EXPECT_EQ(f.get(f.m_burst_out, B::powermode_dc), B::POWERUP);
        }
    }
}

// On the core's own netlist abstraction the gate mode and the burst bits
// are the atoms' parameters in the parameter accessor, not defaults.
TEST(U2B2ClkCommonElements, GateModeAndBurstBitsComeFromTheAtomsParameters) {
    // Replaces PARAM_NETLIST by the real abstraction, so values travel through the CGA interface
    // and a wrong parameter id would show up as a default.
    ELEMENT_FIXTURE f;
    U2B2_NETLIST::CDB_NETLIST_ABSTRACTION netlist(&f.m_atoms);
    f.m_config.set_netlist_bridge(&netlist);
    CGA_PARAMETER_STORE store;
    // The current interface is global, so the previous one is kept to be put back before the local
    // store goes away.
    CGA_INTERFACE* const previous = cga_set_current_interface(&store);
    CDB_ATOM_NODE* const gate = f.m_atoms.get_atom_by_id(f.add_atom(CDB_ATOM_JADEON_CLK_GATE_ENUM, 0));
    CDB_ATOM_NODE* const burst = f.m_atoms.get_atom_by_id(f.add_atom(CDB_ATOM_JADEON_CLK_BURST_ENUM, 0));
    // Mode 4 is chosen because it yields LATCH, whereas an unread mode of 0 would yield COMB.
    store.set_enum_data(gate, CGA_ENUM_CLK_GATE_MODE, KTL_ENUM_BASE(4));
    store.set_bool_data(burst, CGA_BOOL_CLK_BURST_INV, true);
    // Sets one bit alone; checking 5 high and 4 low afterwards rules out a conf bit read from its
    // neighbour.
    store.set_enum_data(burst, CGA_ENUM_CLK_BURST_CONF5, KTL_ENUM_BASE(CDB_CLK_BURST_CNT_BURSTCONF_HIGH));
    const SCOPED_CACHE cache(f.m_routing);
    DBCM_INSTANCE gate_instance = f.instance(f.m_gate_inst);
    DBCM_INSTANCE block = f.instance(f.m_block);
    EXPECT_TRUE(f.m_common.translate_clkgate(&f.m_config, 0, gate_instance));
    f.m_common.translate_clkburst(&f.m_config, 0, block);
    // Both globals and pointers are restored before the checks: the interface must not outlive
    // `store`, nor the bridge the local `netlist`.
    cga_set_current_interface(previous);
    f.m_config.set_netlist_bridge(&f.m_netlist);
    EXPECT_EQ(f.get(f.m_gate_inst, B::clkgate_cfg), B::LATCH);
    EXPECT_EQ(f.get(f.m_cnt, B::burst_inv), B::BURST_INV_ON);
    EXPECT_EQ(f.get(f.m_cnt, B::burstconf5), B::BURST_CONF5_H);
    EXPECT_EQ(f.get(f.m_cnt, B::burstconf4), B::BURST_CONF4_L);
    // Checks the name of the last conf value too, since the translations above do not depend on
    // names.
    EXPECT_EQ(ktl_get_translator<CGA_ENUM_DATA_ENUM>().get_string(CGA_ENUM_CLK_BURST_CONF7), "CLK_BURST_CONF7");
}

// No atom is added and no configuration is passed: the routing of the divider's INCLK decides
// alone.
TEST(U2B2ClkCommonElements, DividerFollowsItsClockRoutingAlone) {
    struct CASE {
        const char* name;
        bool routed;
        bool with_pd;
    };
    for (const CASE& c :
         std::vector<CASE>{{"routed", true, true}, {"unrouted", false, true}, {"no clkdiv_pd", true, false}}) {
        SCOPED_TRACE(c.name);
        ELEMENT_FIXTURE f(true, c.with_pd);
        // Element 9 is the INCLK of block 1, the block translated here.
        const SCOPED_CACHE cache(f.m_routing, c.routed ? 0 : gid(9));
        DBCM_INSTANCE block = f.instance(f.m_block);
        f.m_common.translate_clkdiv(1, block);
        EXPECT_EQ(f.get(f.m_div, B::test_mode), B::TEST_OFF);
        EXPECT_EQ(f.get(f.m_div, B::powermode_dc), c.routed ? B::POWERUP : B::POWERDOWN);
        // When the type has no clkdiv_pd the attribute must read back null, while test_mode and
        // powermode_dc are still written.
        EXPECT_EQ(f.get(f.m_div, B::clkdiv_pd), c.with_pd ? (c.routed ? B::POWER_UP : B::POWER_DOWN) : KSYM());
    }
}

// Both translations write clkmux_dft of the same test block, so the order of the calls counts: the
// gate leaves CLKGATE, then the used burst replaces it with CLKBURST.
TEST(U2B2ClkCommonElements, P2cGateThenBurstOwnTheTestMux) {
    ELEMENT_FIXTURE f;
    f.m_netlist.set(f.add_atom(CDB_ATOM_JADEON_CLK_GATE_ENUM, 0), 42, 4);
    f.add_atom(CDB_ATOM_JADEON_CLK_BURST_ENUM, 0);
    const SCOPED_CACHE cache(f.m_routing);
    DBCM_INSTANCE block = f.instance(f.m_block);
    f.m_common.translate_p2c_clkgate(&f.m_config, 0, block);
    EXPECT_EQ(f.get(f.m_gate_inst, B::clkgate_cfg), B::LATCH);
    EXPECT_EQ(f.get(f.m_block, B::powermode_dc), B::POWERUP);
    EXPECT_EQ(f.get(f.m_test, B::powermode_dc), B::POWERUP);
    EXPECT_EQ(f.get(f.m_test, B::clkmux_dft), B::CLKGATE);
    f.m_common.translate_clkburst(&f.m_config, 0, block);
    EXPECT_EQ(f.get(f.m_test, B::clkmux_dft), B::CLKBURST);
}

TEST(U2B2ClkCommonElements, RowClockMuxInputsAndUnused) {
    // Stage selects (first, second, output) by input; 4 and -1 are no input.
    struct CASE {
        int input;
        KSYM first, out;
    };
    // The input stages carry the low bit and the output stage the high bit, with CLK2 for 0 and
    // CLK1 for 1. Input 2 is binary 10, hence CLK2 in front and CLK1 at the output. Input 4 gives
    // the same selects as 3.
    for (const CASE& c : std::vector<CASE>{{0, B::CLK2, B::CLK2},
                                           {1, B::CLK1, B::CLK2},
                                           {2, B::CLK2, B::CLK1},
                                           {3, B::CLK1, B::CLK1},
                                           {4, B::CLK1, B::CLK1}}) {
        SCOPED_TRACE(c.input);
        ELEMENT_FIXTURE f;
        DBCM_INSTANCE mux = f.instance(f.m_mux);
        f.m_common.translate_rowclkmux_input(c.input, mux);
        EXPECT_EQ(f.get(f.m_mux, B::powermode_dc), B::POWERUP);
        EXPECT_EQ(f.get(f.m_stages[0], B::sel), c.first);
        // Both input stages receive the same select; the output stage decides which of them
        // passes.
        EXPECT_EQ(f.get(f.m_stages[1], B::sel), c.first);
        EXPECT_EQ(f.get(f.m_stages[2], B::sel), c.out);
        for (const std::int32_t s : f.m_stages) EXPECT_EQ(f.get(s, B::powermode_dc), B::POWERUP);
    }
    {
        SCOPED_TRACE("routed from CLKIN2");
        ELEMENT_FIXTURE f;
        const SCOPED_CACHE cache(f.m_routing);
        DBCM_INSTANCE mux = f.instance(f.m_mux), block = f.instance(f.m_block);
        // Element 12 is driven by element 11, named "CLKIN2", so the name yields input 2 and the
        // selects of that row in the table above.
        EXPECT_TRUE(f.m_common.translate_rowclkmux(&f.m_config, gid(12), mux, block));
        EXPECT_EQ(f.get(f.m_block, B::powermode_dc), B::POWERUP);
        EXPECT_EQ(f.get(f.m_stages[0], B::sel), B::CLK2);
        EXPECT_EQ(f.get(f.m_stages[2], B::sel), B::CLK1);
    }
    {
        SCOPED_TRACE("unused");
        ELEMENT_FIXTURE f;
        // Hiding the mux's own element is what makes it unused; the fixture's routing is
        // unchanged.
        const SCOPED_CACHE cache(f.m_routing, gid(12));
        DBCM_INSTANCE mux = f.instance(f.m_mux), block = f.instance(f.m_block);
        EXPECT_FALSE(f.m_common.translate_rowclkmux(&f.m_config, gid(12), mux, block));
        // An unused mux must leave the enclosing block's power mode unwritten, because that block
        // also holds the other clock elements.
        EXPECT_TRUE(f.get(f.m_block, B::powermode_dc).is_null());
        EXPECT_EQ(f.get(f.m_mux, B::powermode_dc), B::POWERDOWN);
        for (const std::int32_t s : f.m_stages) {
            // The parked selects equal those of input 0, so it is the power mode that marks the
            // mux as unused.
            EXPECT_EQ(f.get(s, B::sel), B::CLK2);
            EXPECT_EQ(f.get(s, B::powermode_dc), B::POWERDOWN);
        }
    }
}

// Uses the same route as the 4:1 mux, but the result is a single select on the mux instance, with
// the children merely powered along with it.
TEST(U2B2ClkCommonElements, FiveToOneMuxInputAndUnused) {
    {
        ELEMENT_FIXTURE f;
        const SCOPED_CACHE cache(f.m_routing);
        DBCM_INSTANCE mux = f.instance(f.m_mux51), block = f.instance(f.m_block);
        EXPECT_TRUE(f.m_common.translate_clkmux51(&f.m_config, gid(12), mux, block));
        EXPECT_EQ(f.get(f.m_mux51, B::sel), B::CLKIN2);
        EXPECT_EQ(f.get(f.m_block, B::powermode_dc), B::POWERUP);
        for (const std::int32_t c : f.m_mux51_children) EXPECT_EQ(f.get(c, B::powermode_dc), B::POWERUP);
    }
    {
        // No cache is published in this scope, so element 12 counts as unrouted.
        ELEMENT_FIXTURE f;
        DBCM_INSTANCE mux = f.instance(f.m_mux51), block = f.instance(f.m_block);
        EXPECT_FALSE(f.m_common.translate_clkmux51(&f.m_config, gid(12), mux, block));
        // The unused mux is parked on CLKIN4, a value no routed input can give, since the index
        // taken from the driver's name must lie in 0 to 3.
        EXPECT_EQ(f.get(f.m_mux51, B::sel), B::CLKIN4);
        for (const std::int32_t c : f.m_mux51_children) EXPECT_EQ(f.get(c, B::powermode_dc), B::POWERDOWN);
    }
}

// The mux's driver must be a kind-1860 element named "clkin<0..3>" joined in graph 1.
TEST(U2B2ClkCommonElements, MuxInputFaultsAreInternalErrors) {
    const bool echo = msg_set_stderr_echo(false);
    // In the second loop `name` is also the port name handed to the fixture, and mux_gid is not
    // read because element 12 is used throughout.
    struct CASE {
        const char* name;
        std::uint32_t mux_gid;
        const char* text;
    };
    // Element 0 is the top of its route and has no parent. Element 1 has element 0 as its parent,
    // which is a wire and not a row clock mux element.
    for (const CASE& c : std::vector<CASE>{
             {"no view parent", gid(0), "parent_id != KGL::INVALID_ID"},
             {"parent of another kind", gid(1), "parent_re_type == DEV_ELEMENT_CC_ROWCLKMUX41_RE"},
         }) {
        SCOPED_TRACE(c.name);
        ELEMENT_FIXTURE f;
        const SCOPED_CACHE cache(f.m_routing);
        DBCM_INSTANCE mux = f.instance(f.m_mux), block = f.instance(f.m_block);
        MSG_EXPECT_INTERNAL_ERROR_IN(f.m_common.translate_rowclkmux(&f.m_config, c.mux_gid, mux, block), "U2B2_CLK",
                                     c.text, k_unit);
    }
    // "CLKOUT" lacks the expected prefix, while "CLKIN7" has it but yields index 7, above the
    // limit of 3. The two names therefore fail at successive checks.
    for (const CASE& c : std::vector<CASE>{{"CLKOUT", 0, "parent_re_name.find(input_re_prefix) != STL_STRING::npos"},
                                           {"CLKIN7", 0, "0 <= clk_input_idx && clk_input_idx <= 3"}}) {
        SCOPED_TRACE(c.name);
        ELEMENT_FIXTURE f(true, true, c.name);
        const SCOPED_CACHE cache(f.m_routing);
        DBCM_INSTANCE mux = f.instance(f.m_mux51), block = f.instance(f.m_block);
        MSG_EXPECT_INTERNAL_ERROR_IN(f.m_common.translate_clkmux51(&f.m_config, gid(12), mux, block), "U2B2_CLK",
                                     c.text, k_unit);
        // The index is checked before any select: only the parent was powered up.
        EXPECT_TRUE(f.get(f.m_mux51, B::sel).is_null());
    }
    msg_set_stderr_echo(echo);
}

}  // namespace

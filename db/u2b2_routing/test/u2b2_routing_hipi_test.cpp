// The JD translator's hyper-register builders and the removal of
// hyper-register settings after a routing change.
#include <gtest/gtest.h>
#include <tbb/global_control.h>

#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "db/cdb_re/cdb_re_routing_incremental_db.h"
#include "db/cdb_atom/cdb_atom_blackbox.h"
#include "db/cdb_atom/cdb_atom_netlist.h"
#include "db/cdb_atom/test/cdb_atom_minimal_atom.h"
#include "db/cdb_re/cdb_re_routing_sys.h"
#include "db/u2b2_routing/u2b2_jd_routing.h"
#include "db/u2b2_routing/u2b2_routing_hipi_work.h"
#include "db/u2b2_routing/u2b2_routing_ksym_auto.h"
#include "platform/cmp/a2c_interface.h"
#include "platform/u2b2/u2b2_port_map_db.h"
#include "suite/cut/cut_atom_util.h"
#include "platform/cfg/cfg.h"
#include "platform/cga/cga_interface.h"
#include "platform/dbcm/dbcm_chip.h"
#include "platform/dbcm/dbcm_device.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dygr/dygr_kdl.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

using BCM = KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>;
using HIPI_RECORDS = std::vector<U2B2_JD_ROUTING::HIPI_BCM_ATTRIBUTE>;
namespace HS = U2B2_ROUTING_SYMBOLS::HIPI_SYM;

// Passed as the last argument of the internal-error checks below, after the subsystem name and the
// message text, so the expected origin of an error is spelled in one place.
constexpr const char* UNIT = "db/u2b2_routing/u2b2_jd_routing";

// Makes the configuration-model symbol for a run-time string. Besides shortening the tree
// builders, it is called for its effect alone in SameAtOneThreadAndAtAllCores, where the symbol
// for a port name has to exist before the runs.
BCM bcm(const std::string& text) { return BCM(text); }

// Top-level block "hb" of hand-made hyper-register muxes (see HIPI_TEST);
// the root node.
std::int32_t add_hipi_blocks(DBCM_DEVICE_BUILDER& b, std::map<std::string, std::int32_t>& ids) {
    // Four leaf types carry the settings under test: two latch types for the power-up value, the
    // pulse generator for the width and rpi for the clock polarity. The blocks added further down
    // without these types are just the tree around them.
    const BCM latch("rt_hipi_latch"), latch_red("rt_hipi_latch_red"), pg("rt_p_mux_pulse_gen"), rpi("rt_p_mux_rpi");
    for (const BCM& type : {latch, latch_red}) {
        // The power-up value that append_hipi_ff_attribute writes. Its default, INIT_ZERO, matters
        // to the removal test: it is what a latch reads after the power-down.
        b.add_custom_attribute(type, bcm("a_hipi_init"), {HS::INIT_ONE, HS::INIT_ZERO}, HS::INIT_ZERO);
        // No builder is expected to write "keep". It lets RemovalResetsTheLatchesAndPowersThemDown
        // tell a reset of the whole instance, which clears it, from a mere rewrite of a_hipi_init.
        b.add_custom_attribute(type, bcm("keep"), {bcm("A"), bcm("B")}, bcm("A"));
    }
    // A declared default is not what an untouched instance reads back.
    // EveryPulseGeneratorGetsTheWidth finds a null symbol at pm3/pg although PW0 is the default
    // here, so the tests can tell "not written" from "written with the default".
    b.add_custom_attribute(pg, bcm("sel"), {HS::PW0, HS::PW1, HS::PW2}, HS::PW0);
    b.add_custom_attribute(rpi, HS::rpi_sel, {HS::INV, HS::NON_INV}, HS::NON_INV);
    const std::int32_t root = b.add_node(-1, bcm("chip_t"), bcm("chip"));
    const std::int32_t hb = b.add_node(root, bcm("tile"), bcm("hb"));
    // The map records the instances whose ids a test needs later; the others are reached through
    // the path strings of mux configurations. "hb" itself is recorded because the thread test
    // hangs its own latches and P-muxes below it.
    ids["hb"] = hb;
    // This block is the latch itself and of the second latch type, while "sub" and "two" hold
    // latches of the first type one level down. Together they cover both types and both depths.
    ids["latch"] = b.add_node(hb, latch_red, bcm("latch"));
    const std::int32_t sub = b.add_node(hb, bcm("rt_mux"), bcm("sub"));
    // A sibling that is no latch, added before "lat", so taking the first sub-block would not find
    // the latch; the search has to go by type.
    b.add_node(sub, bcm("stage"), bcm("st0"));
    ids["sub/lat"] = b.add_node(sub, latch, bcm("lat"));
    // Two latches below one mux make the choice ambiguous. LatchInitialValue expects the builder
    // to stop with "found 2 instead" here and not to pick one.
    const std::int32_t two = b.add_node(hb, bcm("rt_mux"), bcm("two"));
    b.add_node(two, latch, bcm("l0"));
    b.add_node(two, latch, bcm("l1"));
    b.add_node(hb, bcm("rt_mux"), bcm("plain"));
    // The regular P-mux shape: pg directly below the mux, rpi one level deeper under x_inmux. A
    // pulse record therefore names pmux/pg and a polarity record pmux/x_inmux/rpi, although the
    // map key for the latter is the shorter "pmux/rpi".
    const std::int32_t pmux = b.add_node(hb, bcm("rt_p_mux_cmos_inmux"), bcm("pmux"));
    ids["pmux/pg"] = b.add_node(pmux, pg, HS::pg);
    const std::int32_t xin = b.add_node(pmux, bcm("inmux"), HS::x_inmux);
    ids["pmux/rpi"] = b.add_node(xin, rpi, HS::rpi);
    // Here the P-mux is the inner node rpim, and pg is its sibling under pm_pair. The search for
    // pg must fall back to the parent of the configured instance, while rpi sits directly below
    // rpim with no x_inmux between.
    const std::int32_t pm2 = b.add_node(hb, bcm("pm_pair"), bcm("pm2"));
    ids["pm2/pg"] = b.add_node(pm2, pg, HS::pg);
    const std::int32_t rpim = b.add_node(pm2, bcm("rt_p_mux_cmos_inmux"), bcm("rpim"));
    ids["pm2/rpi"] = b.add_node(rpim, rpi, HS::rpi);
    // This P-mux has its pg, but its x_inmux is empty. A request for pulse and polarity then
    // yields the pulse record alone, without an error.
    const std::int32_t pm3 = b.add_node(hb, bcm("rt_p_mux_cmos_inmux"), bcm("pm3"));
    ids["pm3/pg"] = b.add_node(pm3, pg, HS::pg);
    b.add_node(pm3, bcm("inmux"), HS::x_inmux);
    // A second latch directly below "hb". HIPI_SET_TEST puts the sister location of a register on
    // it, apart from "latch", so that both settings can be read separately.
    ids["sis"] = b.add_node(hb, latch, bcm("sis"));
    // The root is returned so that callers can add blocks beside "hb" before they call build();
    // HIPI_SET_TEST adds its LAB and tile instances that way.
    return root;
}

// For tests that need no blocks besides "hb". The entries of ids are assigned, not inserted, so a
// map used for several devices in turn holds the ids of the latest one.
std::unique_ptr<DBCM_DEVICE> build_hipi_blocks(std::map<std::string, std::int32_t>& ids) {
    DBCM_DEVICE_BUILDER b;
    add_hipi_blocks(b, ids);
    return b.build();
}

// Top-level block "hb" of hand-made hyper-register muxes, each configured
// on one edge w -> wires[i] of the jadeon synthetic die:
//   latch   a rt_hipi_latch_red itself
//   sub     a mux whose one latch is its sub-block "lat" (beside "st0")
//   two     a mux with two latch sub-blocks
//   plain   a mux without sub-blocks
//   pmux    a P-mux: pg and x_inmux/rpi below it
//   pm2/rpim  a P-mux whose pg sits beside it, its rpi below itself
//   pm3     a P-mux whose x_inmux has no rpi
class HIPI_TEST : public ::testing::Test {
  protected:
    // Indices into m_wires, one for each mux configured in SetUp. NUM_EDGES is no configured edge
    // but the index of the first spare wire, which the removal test configures itself. The edge at
    // NUM_EDGES - 1, which is PM3, is configured anew by LatchInitialValue.
    enum EDGE { LATCH, SUB, TWO, PLAIN, PMUX, PM2, PM3, NUM_EDGES };

    // Picks the wires first, then builds the configuration tree, ties the edges to its blocks in
    // the emulator, and last creates the translator and an empty chip over that tree. The order
    // follows the data: the mux configurations need the wire ids, and translator and chip need the
    // built tree.
    void SetUp() override {
        m_device = DMGR_UTILITY::create_device(DEV_PART_SYN_J300_C1, {}, "PART_INFO");
        ASSERT_NE(m_device, nullptr);
        m_ri = dygr_get_route_info(m_device);
        ASSERT_NE(m_ri, nullptr);
        // A wire with enough wire fanouts, from the top of the id range so the
        // traversal tests' generated configurations stay untouched.
        for (std::size_t id = m_ri->get_num_elements(); id-- > 0 && m_wires.empty();) {
            // The loop condition compares before it decrements, so the unsigned id never wraps
            // inside the body: with three elements the body sees 2, 1 and 0. The first wire that
            // qualifies fills m_wires, and that ends the search.
            const DEV_GLOBAL_ID w = dygr_make_gid_from_router_id(static_cast<DYGR_ROUTE_GRAPH_ID>(id));
            if (m_ri->get_role(w) != DYGR_ROLE_WIRE) continue;
            std::vector<DEV_GLOBAL_ID> wires;
            for (auto it = m_ri->begin_fanout_gids(w); it != m_ri->end_fanout_gids(w); ++it) {
                if (m_ri->get_role(*it) == DYGR_ROLE_WIRE) wires.push_back(*it);
                if (m_ri->get_role(*it) == DYGR_ROLE_LCELL_INPUT) m_pin = *it;
            }
            // The comparison is strict because one wire more than the configured edges is needed.
            // With seven edges at least eight wires must be there, so that m_wires[NUM_EDGES],
            // index 7, exists for the removal test.
            if (wires.size() > NUM_EDGES && m_pin != 0) {
                m_w = w;
                m_wires = wires;
            }
        }
        // Without a suitable wire the indexing by EDGE below would read past an empty vector, so
        // the fixture stops here.
        ASSERT_FALSE(m_wires.empty());
        build_device();
        auto emulator = DYGR_KDL::EMULATOR::obtain(m_device, false);
        const auto config = [](const char* path) { return DYGR_KDL::CONFIG_DATA{bcm("hb"), path, "x"}; };
        // Sub-block entries name the child alone, such as "lat", and not the path "sub/lat"; the
        // mux's own entry passed beside them supplies the rest.
        const auto sub = [](const char* path) { return DYGR_KDL::CONFIG_DATA{bcm("hb"), path, "y"}; };
        DYGR_KDL::MODEL& model = emulator->get_model();
        model.set_mux_config(m_w, m_wires[LATCH], config("latch"));
        model.set_mux_config(m_w, m_wires[SUB], config("sub"), {sub("st0"), sub("lat")});
        model.set_mux_config(m_w, m_wires[TWO], config("two"), {sub("l0"), sub("l1")});
        model.set_mux_config(m_w, m_wires[PLAIN], config("plain"));
        model.set_mux_config(m_w, m_wires[PMUX], config("pmux"));
        // The configured path may lead below a top-level child: it names the inner node rpim,
        // which is what makes pm2/pg a neighbour of the P-mux and not its child.
        model.set_mux_config(m_w, m_wires[PM2], config("pm2/rpim"));
        model.set_mux_config(m_w, m_wires[PM3], config("pm3"));
        m_t = std::make_unique<U2B2_JD_ROUTING>(m_ri, *m_dbcm);
        // The fixtures whose muxes have emulator configurations load the translation before they
        // call a builder. The LAB fixture and the clock-path tests, which configure no mux, do
        // without it.
        m_t->load_translation();
        m_chip = std::make_unique<DBCM_CHIP>(m_dbcm.get());
    }

    // Fills m_ids as well as m_dbcm, so rec() and the instance lookups work only after this call.
    void build_device() { m_dbcm = build_hipi_blocks(m_ids); }

    // The returned reference points into m_edge and is valid until the next call, which replaces
    // the object. A test can therefore hold one edge at a time. The edge is fetched anew on each
    // call, after any change the test made to the mux configuration.
    DYGR_KDL::EDGE_API& edge_to(EDGE e) {
        auto emulator = DYGR_KDL::EMULATOR::obtain(m_device, false);
        m_edge = emulator->get_edge_api(m_w, m_wires[e]);
        return *m_edge;
    }

    // "<instance id> <attribute>=<value>" per record.
    static std::vector<std::string> texts(const HIPI_RECORDS& records) {
        // The records keep their order, so comparing the lists also checks the sequence in which a
        // builder appends: for a P-mux, the pulse generator's record comes before the polarity's.
        // An instance with id 5 gives a line such as "5 sel=PW1".
        std::vector<std::string> out;
        for (const auto& r : records) {
            out.push_back(std::to_string(r.m_instance.get_id()) + " " + r.m_attribute.get_symbol().cname() + "=" +
                          r.m_value.get_symbol().cname());
        }
        return out;
    }
    // Builds the text that texts() gives for the same setting. The lookup uses at(), so an
    // instance that add_hipi_blocks did not record throws instead of quietly yielding id 0.
    std::string rec(const char* instance, const char* attribute, const char* value) {
        return std::to_string(m_ids.at(instance)) + " " + attribute + "=" + value;
    }

    const DEV_DEVICE* m_device = nullptr;
    const DYGR_ROUTE_INFO* m_ri = nullptr;
    // Zero means "not found yet"; the search in SetUp tests m_pin against it before it accepts a
    // wire.
    DEV_GLOBAL_ID m_w = 0, m_pin = 0;
    // Wire fan-outs of m_w in the order the route info lists them. The vector is empty until the
    // search succeeds, and the loop in SetUp uses that as its end condition.
    std::vector<DEV_GLOBAL_ID> m_wires;
    std::map<std::string, std::int32_t> m_ids;
    // Declared before the translator, which gets a reference to it, and before the chip, which
    // gets its plain pointer. Members are destroyed in reverse order, so both users are gone
    // before the tree is.
    std::unique_ptr<DBCM_DEVICE> m_dbcm;
    std::unique_ptr<U2B2_JD_ROUTING> m_t;
    std::unique_ptr<DBCM_CHIP> m_chip;
    std::unique_ptr<DYGR_KDL::EDGE_API> m_edge;
    // Handed to every append call of the fixture's tests; no test looks at it afterwards.
    DYGR_KDL::CONFIG_DATA m_config;
};

// Each edge leads to a different latch layout: the configured instance is the latch, holds one,
// holds two, or has no sub-blocks. The first two give a single record that carries the power-up
// value. After the loop come two configurations that cannot be resolved to an instance at all.
TEST_F(HIPI_TEST, LatchInitialValue) {
    // A case expects either records or an internal error; a null error pointer selects the first.
    struct CASE {
        EDGE edge;
        bool power_up;
        std::vector<std::string> expected;  // empty: the error
        const char* error;
    };
    const std::vector<CASE> cases = {
        {LATCH, true, {rec("latch", "a_hipi_init", "INIT_ONE")}, nullptr},
        {LATCH, false, {rec("latch", "a_hipi_init", "INIT_ZERO")}, nullptr},
        {SUB, true, {rec("sub/lat", "a_hipi_init", "INIT_ONE")}, nullptr},
        {TWO, false, {}, "Expected to find exactly 1 rt_hipi_latch under instance /hb/two, but found 2 instead"},
        {PLAIN, false, {}, "Expected sub-bcms under instance /hb/plain"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.edge);
        // The builder appends, so each case starts with an empty list; with a shared one, the
        // second case would also see the first one's record.
        HIPI_RECORDS records;
        if (c.error == nullptr) {
            m_t->append_hipi_ff_attribute(*m_chip, edge_to(c.edge), m_config, c.power_up, records);
            EXPECT_EQ(texts(records), c.expected);
        } else {
            MSG_EXPECT_INTERNAL_ERROR_IN(
                m_t->append_hipi_ff_attribute(*m_chip, edge_to(c.edge), m_config, c.power_up, records), "U2B2_ROUTING",
                c.error, UNIT);
        }
    }
    // A mux of no block of the chip, and of a missing instance in a block that exists.
    auto emulator = DYGR_KDL::EMULATOR::obtain(m_device, false);
    // Takes over the last edge by overwriting PM3's configuration with a block the tree does not
    // have. PM3 is not used again in this test, and SetUp writes its configuration anew for the
    // next one.
    emulator->get_model().set_mux_config(m_w, m_wires[NUM_EDGES - 1], DYGR_KDL::CONFIG_DATA{bcm("nb"), "m", "x"});
    HIPI_RECORDS records;
    MSG_EXPECT_INTERNAL_ERROR_IN(
        m_t->append_hipi_ff_attribute(*m_chip, edge_to(static_cast<EDGE>(NUM_EDGES - 1)), m_config, false, records),
        "U2B2_ROUTING",
        "Top level BCM nb doesn't even exist.\nPossible causes (in order of decreasing likelihood):\n1. The .bcm.xml "
        "files were not checked into one of the p4/velmora/icd_data/<family>/<device>/... directories\n2. There was "
        "a mismatch between KDL and DBCM\n",
        UNIT);
    // Now the block exists and only the path below it does not, which is a different message. The
    // expected text joins block and path without a separator, so "hb" and "nope" appear as
    // "hbnope".
    emulator->get_model().set_mux_config(m_w, m_wires[NUM_EDGES - 1], DYGR_KDL::CONFIG_DATA{bcm("hb"), "nope", "x"});
    MSG_EXPECT_INTERNAL_ERROR_IN(
        m_t->append_hipi_ff_attribute(*m_chip, edge_to(static_cast<EDGE>(NUM_EDGES - 1)), m_config, false, records),
        "U2B2_ROUTING",
        "Cannot find BCM instance hbnope but top level block exists.\nPossibly caused by a mismatch between KDL and "
        "DBCM\n",
        UNIT);
    // Both failing calls got the same list, so this shows that neither left a record behind before
    // it stopped.
    EXPECT_TRUE(records.empty());
}

TEST_F(HIPI_TEST, PulseAndClockPolarity) {
    // The synthetic part is no VID part: width 0 becomes PW1.
    ASSERT_FALSE(U2B2_JD_ROUTING::current_part_can_use_pw0());
    // The pulse flag switches the pulse generator's record on or off; the polarity is asked for in
    // either case. That is why width 3 passes in the case with the flag off, though it is refused
    // below with the flag on.
    struct CASE {
        EDGE edge;
        int width;
        bool inverted;
        bool pulse;
        std::vector<std::string> expected;
    };
    const std::vector<CASE> cases = {
        {PMUX, 0, false, true, {rec("pmux/pg", "sel", "PW1"), rec("pmux/rpi", "rpi_sel", "NON_INV")}},
        {PMUX, 1, true, true, {rec("pmux/pg", "sel", "PW1"), rec("pmux/rpi", "rpi_sel", "INV")}},
        {PMUX, 2, false, true, {rec("pmux/pg", "sel", "PW2"), rec("pmux/rpi", "rpi_sel", "NON_INV")}},
        {PMUX, 3, true, false, {rec("pmux/rpi", "rpi_sel", "INV")}},
        // pg beside the P-mux; the polarity goes below the P-mux itself.
        {PM2, 2, true, true, {rec("pm2/pg", "sel", "PW2"), rec("pm2/rpi", "rpi_sel", "INV")}},
        // No rpi below x_inmux: only the pulse.
        {PM3, 1, true, true, {rec("pm3/pg", "sel", "PW1")}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::to_string(c.edge) + " width " + std::to_string(c.width));
        HIPI_RECORDS records;
        // Traced for PMUX with width 1 and an inverted clock: pg is found below the mux and gets
        // sel=PW1, then rpi below x_inmux gets rpi_sel=INV. With width 0 the first record is PW1
        // too, because this part may not use PW0.
        m_t->append_pulse_and_invert(*m_chip, edge_to(c.edge), m_config, static_cast<TDC_PULSE_WIDTH_ENUM>(c.width),
                                     c.inverted, records, c.pulse);
        EXPECT_EQ(texts(records), c.expected);
    }
    HIPI_RECORDS records;
    // The latch width has no pulse generator setting. The message prints the enum as a number, 3.
    MSG_EXPECT_INTERNAL_ERROR_IN(
        m_t->append_pulse_and_invert(*m_chip, edge_to(PMUX), m_config, TDC_PULSE_WIDTH_LATCH, false, records, true),
        "U2B2_ROUTING", "Possibly invalid pulse width enum passed in: 3", UNIT);
    // A latch has no pg here nor beside it.
    MSG_EXPECT_INTERNAL_ERROR_IN(
        m_t->append_pulse_and_invert(*m_chip, edge_to(LATCH), m_config, TDC_PULSE_WIDTH_LONG, false, records, true),
        "U2B2_ROUTING", "Could not find valid BCM instance for pg under DBCM_INSTANCEs /hb/latch or its parent\n",
        UNIT);
}

// Four registers cut in below w: above wires[LATCH], wires[SUB], wires[7]
// (whose mux shares the LATCH latch) and an input pin (no CRF edge).
TEST_F(HIPI_TEST, RemovalResetsTheLatchesAndPowersThemDown) {
    m_t->unset_hipi(*m_chip, nullptr);  // nothing to do
    auto emulator = DYGR_KDL::EMULATOR::obtain(m_device, false);
    // The spare edge is tied to the same block as the LATCH edge, so two of the four removed
    // registers lead to one instance. The removal must cope with meeting it twice.
    emulator->get_model().set_mux_config(m_w, m_wires[NUM_EDGES], DYGR_KDL::CONFIG_DATA{bcm("hb"), "latch", "x"});
    CDB_ATOM_NETLIST netlist;
    CDB_ATOM_NODE* src = cdb_atom_test::make_ff();
    netlist.add_node(src);
    std::vector<CDB_ATOM_NODE*> registers;
    // Each register gets the global id of the wire w as its location.
    for (int i = 0; i < 4; ++i) {
        registers.push_back(cdb_atom_test::make_ff());
        netlist.add_node(registers.back());
        registers.back()->set_location(registers.back()->get_location_element(), m_w);
    }
    CDB_RE_ROUTING routing;
    routing.attach_atom_netlist(&netlist, CDB_TRAVERSE::LOCAL);
    const int s = routing.insert_source(src->get_output_term_by_type(DB_OPORT_REGOUT, 0)).first;
    // The wire w is the common parent; the four entries of "below" become its children. Each
    // register is then cut in above one of them, so the edge from w to that child tells which mux
    // held the register.
    const int w = routing.append_child(s, static_cast<int>(m_w));
    const DEV_GLOBAL_ID below[] = {m_wires[LATCH], m_wires[SUB], m_wires[NUM_EDGES], m_pin};
    std::vector<int> nodes;
    for (const DEV_GLOBAL_ID gid : below) nodes.push_back(routing.append_child(w, static_cast<int>(gid)));
    // The pairing goes by position: register 0 above the LATCH wire, 1 above the SUB wire, 2 above
    // the spare wire and 3 above the pin.
    for (std::size_t i = 0; i < nodes.size(); ++i) routing.split_at_routing_register(registers[i], nodes[i]);
    CDB_RE_ROUTING_INCREMENTAL_DB diff(&routing);
    // Each call must mark exactly one register; a count of 0 would leave the removal with less to
    // do than the checks below assume.
    for (CDB_ATOM_NODE* r : registers) ASSERT_EQ(diff.mark_hipi_register_to_be_unplaced(r), 1u);
    DBCM_INSTANCE latch = m_chip->get_instance(m_ids.at("latch"));
    DBCM_INSTANCE lat = m_chip->get_instance(m_ids.at("sub/lat"));
    DBCM_INSTANCE pg = m_chip->get_instance(m_ids.at("pmux/pg"));
    // Both attributes get values other than their defaults, INIT_ONE against INIT_ZERO and B
    // against A, so that any reset shows.
    for (DBCM_INSTANCE* i : {&latch, &lat}) {
        ASSERT_TRUE(i->set_symbol(bcm("a_hipi_init"), HS::INIT_ONE));
        ASSERT_TRUE(i->set_symbol(bcm("keep"), bcm("B")));
    }
    // The control value: the PMUX edge carries none of the removed registers, so its pulse
    // generator must still read PW2 after the call.
    ASSERT_TRUE(pg.set_symbol(bcm("sel"), HS::PW2));
    m_t->unset_hipi(*m_chip, &diff);
    // Reset, then the power-down gives a_hipi_init its default; the other
    // setting is gone and instances of no edge keep theirs.
    for (DBCM_INSTANCE* i : {&latch, &lat}) {
        EXPECT_EQ(std::string(i->get_symbol(bcm("a_hipi_init")).cname()), "INIT_ZERO");
        // A null symbol, not the default A: the reset clears the setting, and the power-down gives
        // back a value to a_hipi_init only.
        EXPECT_TRUE(i->get_symbol(bcm("keep")).is_null());
    }
    EXPECT_EQ(std::string(pg.get_symbol(bcm("sel")).cname()), "PW2");

    // A difference without register edges changes nothing.
    ASSERT_TRUE(latch.set_symbol(bcm("keep"), bcm("B")));
    // A new difference over the same routing, with no register marked. The registers are still cut
    // into the routing, so what counts for the removal is the marks, not the cuts.
    const CDB_RE_ROUTING_INCREMENTAL_DB none(&routing);
    m_t->unset_hipi(*m_chip, &none);
    EXPECT_EQ(std::string(latch.get_symbol(bcm("keep")).cname()), "B");
}

// Behind P-mux p: p -> e -> h1.d, p -> h2.d, e -> plain.d (no
// hyper-register). The widths come from the PULSE_WIDTH parameter, or are 3
// for a latch-marked register.
TEST_F(HIPI_TEST, PulseWidthsBehindOnePmuxMustAgree) {
    CDB_ATOM_NETLIST netlist;
    CDB_ATOM_NODE* src = cdb_atom_test::make_ff();
    CDB_ATOM_NODE* h1 = cdb_atom_test::make_ff();
    CDB_ATOM_NODE* h2 = cdb_atom_test::make_ff();
    CDB_ATOM_NODE* plain = cdb_atom_test::make_ff();
    for (CDB_ATOM_NODE* atom : {src, h1, h2, plain}) netlist.add_node(atom);
    // A wire's global id as location makes h1 and h2 hyper-registers. The atom "plain" gets no
    // location, so its missing width parameter must not raise an error.
    h1->set_location(h1->get_location_element(), m_wires[0]);
    h2->set_location(h2->get_location_element(), m_wires[1]);
    // The data input serves as the routed sink in this test; these flip-flops are not given a
    // clock input of their own.
    const auto d = [](CDB_ATOM_NODE* atom) { return atom->get_input_term_by_type(DB_IPORT_DATAIN, 0); };
    CDB_RE_ROUTING routing;
    routing.attach_atom_netlist(&netlist, CDB_TRAVERSE::LOCAL);
    const int s = routing.insert_source(src->get_output_term_by_type(DB_OPORT_REGOUT, 0)).first;
    const int p = routing.append_child(s, static_cast<int>(m_w));
    // The registers hang at different depths below p: h1 under the child e, h2 on p itself. The
    // check has to look through the whole subtree to compare them.
    const int e = routing.append_child(p, static_cast<int>(m_wires[2]));
    routing.insert_sink(e, d(h1));
    routing.insert_sink(p, d(h2));
    routing.insert_sink(e, d(plain));
    CGA_PARAMETER_STORE store;
    CGA_PARAMETER_STORE* cga = &store;
    // Makes the local store the one that the width lookup reads. The interface it replaces is
    // kept, to be put back at the end of the test.
    CGA_INTERFACE* const previous = cga_set_current_interface(&store);
    struct CASE {
        int w1, w2;  // -1: no parameter; 3 for h1: marked as a latch
        const char* error;
    };
    // Kept in a named string because the case table stores just its c_str() pointer; a temporary
    // would be gone before the loop reads it.
    const std::string mismatch = "P mux " + std::to_string(m_w) +
                                 " drives hipi registers with different pulse width requirements:\n\thipi atom " +
                                 std::to_string(h1->get_id()) + ", pulse width 1\n\thipi atom " +
                                 std::to_string(h2->get_id()) + ", pulse width 2\n";
    // In the case 3/3 the two widths come from different places: h1 has the latch mark and no
    // parameter, h2 has a parameter of 3. They still count as equal. In the last case h2 has
    // neither, and the lookup itself fails.
    const std::vector<CASE> cases = {
        {1, 1, nullptr},
        {3, 3, nullptr},
        {1, 2, mismatch.c_str()},
        {1, -1, "Could not retrieve CGA pulse width parameter"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::to_string(c.w1) + "/" + std::to_string(c.w2));
        // Drops what the previous case stored. Without it, the last case would still find the
        // width 2 that the case before gave to h2, and no error about a missing parameter would
        // come.
        cga->erase_atom(h1);
        cga->erase_atom(h2);
        // Set in both directions, so that the mark from the 3/3 case is taken off again for the
        // cases after it.
        CUT_ATOM_UTIL::set_latch_mark(h1, c.w1 == 3);
        if (c.w1 != 3) {
            ASSERT_TRUE(cga->set_enum_data(h1, CGA_ENUM_PULSE_WIDTH, KTL_ENUM_BASE(c.w1)));
        }
        if (c.w2 >= 0) {
            ASSERT_TRUE(cga->set_enum_data(h2, CGA_ENUM_PULSE_WIDTH, KTL_ENUM_BASE(c.w2)));
        }
        if (c.error == nullptr) {
            m_t->check_pmux_pulse_width(routing, p, m_w);
            // For a marked register this must give 3 although the store holds nothing for it.
            EXPECT_EQ(U2B2_JD_ROUTING::get_hipi_pulse_width(h1), c.w1);
        } else {
            MSG_EXPECT_INTERNAL_ERROR_IN(m_t->check_pmux_pulse_width(routing, p, m_w), "U2B2_ROUTING", c.error, UNIT);
        }
    }
    CUT_ATOM_UTIL::set_latch_mark(h1, false);
    EXPECT_FALSE(CUT_ATOM_UTIL::is_latch_marked_reg(plain));
    // The store is a local object, so the current interface must not go on pointing at it after
    // the test.
    cga_set_current_interface(previous);
}

// Clock paths on a listed die (ids in brackets; fan-ins counted in the die):
//   a: [0] -> [1] LAB wire -> [2] two fan-ins -> clock       the wire [1]
//   b: [0] -> [1] -> [4] three fan-ins -> clock               none
//   c: [6] -> [7] two fan-ins -> clock, [6] no LAB wire       none
//   d: [0] -> [1] -> [2] -> [8] one fan-in -> clock           the wire [1]
//   e: [0] -> [1] -> clock, the walk reaches the net's source none
TEST(HIPI_LAB_CLOCK_WIRE_TEST, OnlyDirectlyAboveATwoInputNode) {
    constexpr auto LAB_WIRE = static_cast<DEV_ELEMENT_ENUM>(282);
    DYGR_DIE_PARAMS params;
    // An element's position in this list is its router id, which gid() turns into a global id.
    // Position 1 alone gets the LAB wire kind.
    for (int i = 0; i < 9; ++i) params.m_test_elements.push_back({i == 1 ? LAB_WIRE : DEV_ELEMENT_H_WIRE, i, 0, 0});
    // Each pair is {from, to}. Elements 3 and 5 lie on no tested path; as extra drivers they raise
    // the fan-in counts, to two at [2] and [7] and to three at [4].
    params.m_test_edges = {{0, 1}, {1, 2}, {3, 2}, {1, 4}, {3, 4}, {5, 4}, {6, 7}, {3, 7}, {2, 8}};
    DYGR_SCOPED_DEVICE device(params, DEV_DEVICE_SYN_J300);
    DBCM_DEVICE_BUILDER b;
    // The constructor wants a configuration tree, but the walk goes over routing and route info,
    // so a lone root is enough.
    b.add_node(-1, bcm("chip_t"), bcm("chip"));
    std::unique_ptr<DBCM_DEVICE> dbcm = b.build();
    U2B2_JD_ROUTING t(device.get_die().get_route_info(), *dbcm);
    const auto gid = [](std::uint32_t id) { return dygr_make_gid_from_router_id(id); };
    struct CASE {
        std::vector<std::uint32_t> path;
        DEV_GLOBAL_ID expected;
    };
    // For {0, 1, 2, 8} the walk starts at [8], whose single fan-in does not decide anything, and
    // goes on to [2]. That one has two fan-ins and the LAB wire [1] as its parent, so [1] is the
    // answer. For {0, 1, 4} it ends at [4] without a result, although the same wire lies directly
    // above.
    const std::vector<CASE> cases = {
        {{0, 1, 2}, gid(1)},    {{0, 1, 4}, DEV_ILLEGAL_GLOBAL_ID}, {{6, 7}, DEV_ILLEGAL_GLOBAL_ID},
        {{0, 1, 2, 8}, gid(1)}, {{0, 1}, DEV_ILLEGAL_GLOBAL_ID},
    };
    CDB_ATOM_NETLIST netlist;
    CDB_RE_ROUTING routing;
    routing.attach_atom_netlist(&netlist, CDB_TRAVERSE::LOCAL);
    for (const CASE& c : cases) {
        // Each case builds a net of its own with a new source and register, because the paths use
        // the same elements again and must not share routing nodes.
        CDB_ATOM_NODE* src = cdb_atom_test::make_ff();
        CDB_ATOM_NODE* reg = cdb_atom_test::make_ff();
        netlist.add_node(src);
        netlist.add_node(reg);
        int node = routing.insert_source(src->get_output_term_by_type(DB_OPORT_REGOUT, 0)).first;
        for (const std::uint32_t id : c.path) node = routing.append_child(node, static_cast<int>(gid(id)));
        const CDB_ATOM_ITERM* clock = reg->get_input_term_by_type(DB_IPORT_DATAIN, 0);
        routing.insert_sink(node, clock);
        EXPECT_EQ(t.find_lab_clock_wire(routing, clock), c.expected) << c.path.size();
    }
    // A terminal without routing.
    CDB_ATOM_NODE* alone = cdb_atom_test::make_ff();
    netlist.add_node(alone);
    // Missing routing is an ordinary result here, the illegal id. find_hipi_clock_path treats the
    // same situation as an internal error.
    EXPECT_EQ(t.find_lab_clock_wire(routing, alone->get_input_term_by_type(DB_IPORT_DATAIN, 0)), DEV_ILLEGAL_GLOBAL_ID);
}

// The clock path from the clock terminal up to the element that clocks it,
// over the clock-path kinds; a path that ends early is an internal error.
TEST(HIPI_CLOCK_PATH_TEST, WalksOverTheClockPathKinds) {
    // The three kinds the walk tells apart from a plain wire: one where it ends and two that it
    // passes over.
    constexpr auto PG_MUX = static_cast<DEV_ELEMENT_ENUM>(1929);
    constexpr auto PASS_A = static_cast<DEV_ELEMENT_ENUM>(2909);
    constexpr auto PASS_B = static_cast<DEV_ELEMENT_ENUM>(2890);
    DYGR_DIE_PARAMS params;
    // [0] driver, [1] P-mux, [2] and [3] clock-path elements, [4] clock wire.
    for (const DEV_ELEMENT_ENUM kind : {DEV_ELEMENT_H_WIRE, PG_MUX, PASS_A, PASS_B, DEV_ELEMENT_H_WIRE}) {
        // The size before the push gives the x coordinate, so the five elements lie at x = 0 to 4,
        // the same as their list positions.
        params.m_test_elements.push_back({kind, static_cast<int>(params.m_test_elements.size()), 0, 0});
    }
    params.m_test_edges = {{0, 1}, {1, 2}, {2, 3}, {3, 4}};
    DYGR_SCOPED_DEVICE device(params, DEV_DEVICE_SYN_J300);
    DBCM_DEVICE_BUILDER b;
    b.add_node(-1, bcm("chip_t"), bcm("chip"));
    std::unique_ptr<DBCM_DEVICE> dbcm = b.build();
    U2B2_JD_ROUTING t(device.get_die().get_route_info(), *dbcm);
    const auto gid = [](std::uint32_t id) { return dygr_make_gid_from_router_id(id); };
    CDB_ATOM_NETLIST netlist;
    CDB_RE_ROUTING routing;
    routing.attach_atom_netlist(&netlist, CDB_TRAVERSE::LOCAL);
    // Builds one net along the given elements, ends it at a new register and returns that
    // terminal. The routing nodes are collected on the side, in path order from the source down,
    // because the results are compared by node as well as by global id.
    const auto net = [&](const std::vector<std::uint32_t>& path, std::vector<int>* nodes) {
        CDB_ATOM_NODE* src = cdb_atom_test::make_ff();
        CDB_ATOM_NODE* reg = cdb_atom_test::make_ff();
        netlist.add_node(src);
        netlist.add_node(reg);
        int node = routing.insert_source(src->get_output_term_by_type(DB_OPORT_REGOUT, 0)).first;
        for (const std::uint32_t id : path) {
            node = routing.append_child(node, static_cast<int>(gid(id)));
            nodes->push_back(node);
        }
        const CDB_ATOM_ITERM* clock = reg->get_input_term_by_type(DB_IPORT_DATAIN, 0);
        routing.insert_sink(node, clock);
        return clock;
    };
    std::vector<int> nodes;
    const CDB_ATOM_ITERM* clock = net({0, 1, 2, 3, 4}, &nodes);
    // From the clock terminal the walk takes [4] as the clock element, passes [3] and [2] by their
    // kinds and stops at the P-mux [1]. The number 77 is the register's global id as the error
    // messages print it; nothing on this die has to match it.
    const U2B2_JD_ROUTING::HIPI_CLOCK_PATH path = t.find_hipi_clock_path(routing, clock, 77);
    EXPECT_EQ(path.m_clock_node, nodes[4]);
    EXPECT_EQ(path.m_clock_gid, gid(4));
    EXPECT_EQ(path.m_pmux_node, nodes[1]);
    EXPECT_EQ(path.m_pmux_gid, gid(1));
    // Clock-path elements right below the source: no P-mux.
    std::vector<int> short_nodes;
    clock = net({2, 3, 4}, &short_nodes);
    // With no P-mux on the path, the walk climbs from [2] to the node of the net's source, which
    // has no element of its own. The message quotes that node's id, so the test has to look it up.
    const int source = routing.get_parent(short_nodes[0], CDB_RE_ROUTING_HIPI_SPLIT());
    MSG_EXPECT_INTERNAL_ERROR_IN(t.find_hipi_clock_path(routing, clock, 77), "U2B2_ROUTING",
                                 "Routing id " + std::to_string(source) +
                                     " is invalid or is not a routing node, could not find GID of P-mux for HiPI "
                                     "GID 77",
                                 UNIT);
    // A clock terminal without routing.
    CDB_ATOM_NODE* alone = cdb_atom_test::make_ff();
    netlist.add_node(alone);
    // An unrouted terminal has no node at all, which the message shows as routing id -1.
    MSG_EXPECT_INTERNAL_ERROR_IN(
        t.find_hipi_clock_path(routing, alone->get_input_term_by_type(DB_IPORT_DATAIN, 0), 77), "U2B2_ROUTING",
        "Routing id -1 or is not a routing node, likely HiPI at GID 77 has no clock routing", UNIT);
}

TEST(HIPI_PULSE_PHASE_TEST, GlobalWidthFromTheSettings) {
    // A default-made symbol is null and stands for "no global width". With none of the three
    // settings on, that is the expected result, and widths are then taken per register.
    const BCM none;
    // s, m and l are the short, medium and long settings, in the order of the function's
    // parameters.
    struct CASE {
        bool s, m, l;
        BCM width;
        const char* error;
    };
    // At most one setting may be on. The error text names the two settings that had to be off:
    // with short and medium both on it lists medium and long, so it comes from the check for
    // short. With medium and long on it comes from the check for medium.
    const std::vector<CASE> cases = {
        {false, false, false, none, nullptr},
        {true, false, false, HS::PW0, nullptr},
        {false, true, false, HS::PW1, nullptr},
        {false, false, true, HS::PW2, nullptr},
        {true, false, true, none, "!s_use_medium_pulse_width_for_pmux && !s_use_long_pulse_width_for_pmux"},
        {true, true, false, none, "!s_use_medium_pulse_width_for_pmux && !s_use_long_pulse_width_for_pmux"},
        {false, true, true, none, "!s_use_short_pulse_width_for_pmux && !s_use_long_pulse_width_for_pmux"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::to_string(c.s) + std::to_string(c.m) + std::to_string(c.l));
        if (c.error == nullptr) {
            EXPECT_EQ(U2B2_JD_ROUTING::select_global_pmux_pulse_width(c.s, c.m, c.l), c.width);
        } else {
            MSG_EXPECT_INTERNAL_ERROR_IN(U2B2_JD_ROUTING::select_global_pmux_pulse_width(c.s, c.m, c.l), "U2B2_ROUTING",
                                         c.error, UNIT);
        }
    }
}

// Every kind-1929 P-mux's pulse generator gets the width, below the mux or
// beside it; a kind-3120 P-mux is left alone.
TEST(HIPI_PULSE_PHASE_TEST, EveryPulseGeneratorGetsTheWidth) {
    constexpr auto PG_MUX = static_cast<DEV_ELEMENT_ENUM>(1929);
    constexpr auto PLAIN_PMUX = static_cast<DEV_ELEMENT_ENUM>(3120);
    // One P-mux to put on the die. The path decides which block of the tree its driver edge is
    // tied to, and so where its pulse generator is looked for.
    struct PMUX {
        DEV_ELEMENT_ENUM kind;
        bool driven;
        const char* path;  // the configuration of the driver -> mux edge; null: none
    };
    // Builds a die, a tree and a translator for the listed P-muxes and hands translator and chip
    // to the callback. Everything lives inside this call, so the callback has to do its checks
    // before it returns and may keep no reference.
    const auto run = [](const std::vector<PMUX>& pmuxes, std::map<std::string, std::int32_t>& ids,
                        const std::function<void(U2B2_JD_ROUTING&, DBCM_CHIP&)>& check) {
        DYGR_DIE_PARAMS params;
        for (std::size_t i = 0; i < pmuxes.size(); ++i) {
            const int x = static_cast<int>(i);
            params.m_test_elements.push_back({pmuxes[i].kind, x, 0, 0});
            if (pmuxes[i].driven) {
                params.m_test_elements.push_back({DEV_ELEMENT_H_WIRE, x, 0, 1});
                // At this point the driver was pushed last and its mux just before it. For the
                // second driven mux the list has four elements, so the edge is {3, 2}.
                params.m_test_edges.push_back({static_cast<std::uint32_t>(params.m_test_elements.size() - 1),
                                               static_cast<std::uint32_t>(params.m_test_elements.size() - 2)});
            }
        }
        DYGR_SCOPED_DEVICE device(params, DEV_DEVICE_SYN_J300);
        const DYGR_ROUTE_INFO* ri = device.get_die().get_route_info();
        std::unique_ptr<DBCM_DEVICE> dbcm = build_hipi_blocks(ids);
        U2B2_JD_ROUTING t(ri, *dbcm);
        t.load_translation();
        auto emulator = DYGR_KDL::EMULATOR::obtain(device.get_device(), false);
        for (const auto& e : params.m_test_edges) {
            // The list position of a mux is not its index in pmuxes once drivers lie between: the
            // second mux is at position 2. Its x coordinate was set to the index, so it leads back
            // to the entry.
            const PMUX& p = pmuxes[static_cast<std::size_t>(params.m_test_elements[e.m_to].m_x)];
            // Leaves the edge on the die but without a configuration, which the second error case
            // needs.
            if (p.path == nullptr) continue;
            emulator->get_model().set_mux_config(dygr_make_gid_from_router_id(e.m_from),
                                                 dygr_make_gid_from_router_id(e.m_to),
                                                 DYGR_KDL::CONFIG_DATA{bcm("hb"), p.path, ""});
        }
        DBCM_CHIP chip(dbcm.get());
        check(t, chip);
    };
    std::map<std::string, std::int32_t> ids;
    run({{PG_MUX, true, "pmux"}, {PG_MUX, true, "pm2/rpim"}, {PLAIN_PMUX, true, "pm3"}}, ids,
        [&](U2B2_JD_ROUTING& t, DBCM_CHIP& c) {
            // Gives one generator another width beforehand, so the check shows that an existing
            // value is replaced and not just an empty one filled.
            ASSERT_TRUE(c.get_instance(ids.at("pmux/pg")).set_symbol(bcm("sel"), HS::PW1));
            t.set_global_pmux_pulse_width(c, HS::PW2);
            EXPECT_EQ(c.get_instance(ids.at("pmux/pg")).get_symbol(bcm("sel")), HS::PW2);
            EXPECT_EQ(c.get_instance(ids.at("pm2/pg")).get_symbol(bcm("sel")), HS::PW2);
            // This P-mux has a pulse generator in the tree too. It stays unset because of the
            // mux's kind on the die, not because pg is missing.
            EXPECT_TRUE(c.get_instance(ids.at("pm3/pg")).get_symbol(bcm("sel")).is_null());
        });
    struct ERROR_CASE {
        PMUX pmux;
        std::string error;
    };
    // Three ways to miss the generator: the mux has no driver, so there is no edge to look up; the
    // edge has no configuration, so there is no instance; or the instance is "latch", where
    // neither it nor its parent "hb" has a pg. The lone mux is at list position 0, hence the
    // router id 0 in the first text.
    const std::vector<ERROR_CASE> errors = {
        {{PG_MUX, false, nullptr}, "Found no drivers for P-mux GID " + std::to_string(dygr_make_gid_from_router_id(0))},
        {{PG_MUX, true, nullptr}, "instance.is_valid()"},
        {{PG_MUX, true, "latch"},
         "Could not find valid BCM instance for pg under DBCM_INSTANCEs /hb/latch or its parent\n"},
    };
    for (const ERROR_CASE& c : errors) {
        SCOPED_TRACE(c.error);
        run({c.pmux}, ids, [&](U2B2_JD_ROUTING& t, DBCM_CHIP& chip) {
            MSG_EXPECT_INTERNAL_ERROR_IN(t.set_global_pmux_pulse_width(chip, HS::PW2), "U2B2_ROUTING", c.error, UNIT);
        });
    }
}

// Many kind-1929 P-muxes whose pulse generator is the one beside their
// instance: the pulse phase writes that one generator in turn (under
// ThreadSanitizer, unserialised writes of it are a race).
TEST(HIPI_PULSE_PHASE_TEST, PulseMuxesSharingOneGeneratorWriteItInTurn) {
    constexpr auto PG_MUX = static_cast<DEV_ELEMENT_ENUM>(1929);
    constexpr int COUNT = 2048;
    DYGR_DIE_PARAMS params;
    // The columns run up to COUNT - 1, so the die has to be that wide.
    params.m_x_extent = COUNT;
    // Each column adds a mux at an even position and its driver right after it: for x = 3 they are
    // 6 and 7, and the edge is {7, 6}.
    for (int x = 0; x < COUNT; ++x) {
        params.m_test_elements.push_back({PG_MUX, x, 0, 0});
        params.m_test_elements.push_back({DEV_ELEMENT_H_WIRE, x, 0, 1});
        params.m_test_edges.push_back({static_cast<std::uint32_t>(2 * x + 1), static_cast<std::uint32_t>(2 * x)});
    }
    DYGR_SCOPED_DEVICE device(params, DEV_DEVICE_SYN_J300);
    std::map<std::string, std::int32_t> ids;
    std::unique_ptr<DBCM_DEVICE> dbcm = build_hipi_blocks(ids);
    U2B2_JD_ROUTING t(device.get_die().get_route_info(), *dbcm);
    t.load_translation();
    auto emulator = DYGR_KDL::EMULATOR::obtain(device.get_device(), false);
    for (const auto& e : params.m_test_edges) {
        // All edges get the same path, so every mux resolves to rpim and from there to the one
        // generator beside it, pm2/pg.
        emulator->get_model().set_mux_config(dygr_make_gid_from_router_id(e.m_from),
                                             dygr_make_gid_from_router_id(e.m_to),
                                             DYGR_KDL::CONFIG_DATA{bcm("hb"), "pm2/rpim", ""});
    }
    DBCM_CHIP chip(dbcm.get());
    t.set_global_pmux_pulse_width(chip, HS::PW2);
    EXPECT_EQ(chip.get_instance(ids.at("pm2/pg")).get_symbol(bcm("sel")), HS::PW2);
}

// The LAB at tile (1, 0) with its two hyper-register clock wires (kind 282,
// indices 5 = HIPICLK0 and 6 = HIPICLK1) and a third kind-282 wire.
class HIPI_LAB_TEST : public ::testing::Test {
  protected:
    // Builds a die with just the three clock wires and a tree with one LAB. No mux is configured:
    // the builder gets a wire and must reach the clock instance through the LAB's place on the
    // die.
    void SetUp() override {
        constexpr auto CLK_WIRE = static_cast<DEV_ELEMENT_ENUM>(282);
        DYGR_DIE_PARAMS params;
        // The last number is the element's index. The tests pass 5 and 6 as the indices of the two
        // clocks, which leaves index 7 as the wire that is neither.
        params.m_test_elements = {{CLK_WIRE, 1, 0, 5}, {CLK_WIRE, 1, 0, 6}, {CLK_WIRE, 1, 0, 7}};
        m_device = std::make_unique<DYGR_SCOPED_DEVICE>(params, DEV_DEVICE_SYN_J300);
        ASSERT_FALSE(U2B2_JD_ROUTING::current_part_can_use_pw0());
        DBCM_DEVICE_BUILDER b;
        const BCM clk_type("lab_hipi_clk");
        // The four delays answer to the pulse widths: small, medium and long for the pulses, no
        // delay for a latch.
        b.add_custom_attribute(clk_type, HS::pulgen_del_setting,
                               {HS::SMALL_PULSE, HS::MEDIUM_PULSE, HS::LONG_PULSE, HS::NO_DELAY}, HS::NO_DELAY);
        // GND is a legal value here but has no row clock to invert, which one of the error cases
        // uses. An unset attribute is a further error case of its own.
        b.add_custom_attribute(clk_type, HS::smxclk_inputs, {HS::ROWCLK2, HS::ROWCLK2_INV, HS::ROWCLK3_INV, bcm("GND")},
                               bcm("GND"));
        const std::int32_t root = b.add_node(-1, bcm("chip_t"), bcm("chip"));
        const std::int32_t lab = b.add_node(root, bcm("lab_t"), bcm("lab"));
        // Puts the LAB on tile (1, 0), where the clock wires lie. Without the placement nothing
        // would connect a wire to this instance.
        b.place_instance_at(lab, 1, 0, 0);
        // The inner add_node runs first and gives the parent for the outer one. The clock
        // instances thus end up at /lab/xsecmux/xlabclk, the path that an error message below
        // quotes.
        const std::int32_t xlabclk =
            b.add_node(b.add_node(lab, bcm("secmux"), HS::xsecmux), bcm("labclk"), HS::xlabclk);
        id0 = b.add_node(xlabclk, clk_type, HS::xhipi_clk0);
        id1 = b.add_node(xlabclk, clk_type, HS::xhipi_clk1);
        m_dbcm = b.build();
        m_t = std::make_unique<U2B2_JD_ROUTING>(m_device->get_die().get_route_info(), *m_dbcm);
        m_chip = std::make_unique<DBCM_CHIP>(m_dbcm.get());
    }
    // Same form as in HIPI_TEST: instance id, attribute and value, in the order of the records.
    static std::vector<std::string> texts(const HIPI_RECORDS& records) {
        std::vector<std::string> out;
        for (const auto& r : records) {
            out.push_back(std::to_string(r.m_instance.get_id()) + " " + r.m_attribute.get_symbol().cname() + "=" +
                          r.m_value.get_symbol().cname());
        }
        return out;
    }

    // Computed from list positions when the fixture object is made, before SetUp creates the
    // device. They must stay in step with the order of m_test_elements.
    const DEV_GLOBAL_ID clk0 = dygr_make_gid_from_router_id(0), clk1 = dygr_make_gid_from_router_id(1),
                        other = dygr_make_gid_from_router_id(2);
    std::int32_t id0 = -1, id1 = -1;
    // Declared first and so destroyed last: the translator works on the route info of this device.
    std::unique_ptr<DYGR_SCOPED_DEVICE> m_device;
    std::unique_ptr<DBCM_DEVICE> m_dbcm;
    std::unique_ptr<U2B2_JD_ROUTING> m_t;
    std::unique_ptr<DBCM_CHIP> m_chip;
};

// Two attributes of the clock instance are involved. The delay follows from the width alone, while
// the clock input is rewritten only for an inverted clock and starts from the value the chip
// already has.
TEST_F(HIPI_LAB_TEST, LabClockSettings) {
    DBCM_CHIP& chip = *m_chip;
    U2B2_JD_ROUTING& t = *m_t;
    struct CASE {
        DEV_GLOBAL_ID clock;
        int width;
        bool inverted;
        const char* preset;  // smxclk_inputs before; null: unset
        std::vector<std::string> expected;
    };
    const std::string c0 = std::to_string(id0) + " ", c1 = std::to_string(id1) + " ";
    // An inverted clock turns ROWCLK2 into ROWCLK2_INV, while ROWCLK3_INV is inverted already and
    // stays as it is. Without inversion no record for smxclk_inputs is made and the attribute may
    // be unset.
    const std::vector<CASE> cases = {
        {clk0, 2, false, nullptr, {c0 + "pulgen_del_setting=LONG_PULSE"}},
        {clk1, 0, false, nullptr, {c1 + "pulgen_del_setting=MEDIUM_PULSE"}},  // no PW0 on this part
        {clk1, 3, false, nullptr, {c1 + "pulgen_del_setting=NO_DELAY"}},
        {clk0, 1, true, "ROWCLK2", {c0 + "pulgen_del_setting=MEDIUM_PULSE", c0 + "smxclk_inputs=ROWCLK2_INV"}},
        {clk1, 2, true, "ROWCLK3_INV", {c1 + "pulgen_del_setting=LONG_PULSE", c1 + "smxclk_inputs=ROWCLK3_INV"}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.expected.front());
        DBCM_INSTANCE clock = chip.get_instance(c.clock == clk0 ? id0 : id1);
        // All cases share one chip, so a preset from an earlier case has to be cleared before the
        // next one starts.
        clock.reset_all();
        if (c.preset != nullptr) {
            ASSERT_TRUE(clock.set_symbol(HS::smxclk_inputs, bcm(c.preset)));
        }
        HIPI_RECORDS records;
        t.append_lab_hipi_settings(chip, nullptr, c.clock, static_cast<TDC_PULSE_WIDTH_ENUM>(c.width), c.inverted, 5, 6,
                                   records);
        EXPECT_EQ(texts(records), c.expected);
    }
    struct ERROR_CASE {
        DEV_GLOBAL_ID clock;
        int width;
        const char* preset;
        std::string error;
    };
    // The first wire has index 7, which matches neither clock. The second width lies outside 0 to
    // 3. The last two get as far as the inversion and fail there, once because there is no input
    // to invert and once because GND has no inverted partner.
    const std::vector<ERROR_CASE> errors = {
        {other, 1, nullptr, "xhipi_clk_sym"},
        {clk0, 4, nullptr, "Possibly invalid pulse width enum passed in: 4"},
        {clk0, 1, nullptr, "smxclk_inputs attribute not set on instance /lab/xsecmux/xlabclk/xhipi_clk0"},
        {clk0, 1, "GND", "Symbol not found in rowclk map: GND"},
    };
    for (const ERROR_CASE& c : errors) {
        SCOPED_TRACE(c.error);
        DBCM_INSTANCE clock = chip.get_instance(id0);
        clock.reset_all();
        if (c.preset != nullptr) {
            ASSERT_TRUE(clock.set_symbol(HS::smxclk_inputs, bcm(c.preset)));
        }
        HIPI_RECORDS records;
        // The clock is inverted in all of these calls; otherwise smxclk_inputs would not be read
        // and the last two cases would pass.
        MSG_EXPECT_INTERNAL_ERROR_IN(
            t.append_lab_hipi_settings(chip, nullptr, c.clock, static_cast<TDC_PULSE_WIDTH_ENUM>(c.width), true, 5, 6,
                                       records),
            "U2B2_ROUTING", c.error, UNIT);
    }
}

// The pulse settings are read at load: each combination runs the test
// program again with a settings file, restricted to the child test below,
// which reads the expected delay (or "!" and the internal error) from
// HIPI_LAB_CHILD_EXPECT.
constexpr const char* s_lab_child = "HIPI_LAB_CHILD_EXPECT";

TEST_F(HIPI_LAB_TEST, PulseSettingsOverrideTheWidth) {
    // Keeps a process that was itself started as a child from starting children in turn.
    if (std::getenv(s_lab_child) != nullptr) GTEST_SKIP() << "run by the parent only";
    struct CASE {
        const char* settings;
        std::string expect;
    };
    // An expectation that starts with "!" means an internal error, and the rest is its text. Since
    // the texts themselves begin with a negation, they show two marks. In the first case both LAB
    // settings are on and short wins; short for the LAB together with medium for all P-muxes is
    // refused.
    const std::vector<CASE> cases = {
        {"use_short_pulse_width_for_lab_pmux = on\nuse_medium_pulse_width_for_lab_pmux = on\n", "SMALL_PULSE"},
        {"use_short_pulse_width_for_lab_pmux = on\nuse_medium_pulse_width_for_pmux = on\n",
         "!!s_use_medium_pulse_width_for_pmux && !s_use_long_pulse_width_for_pmux && !s_use_no_pulse_for_lab_pmux"},
        {"use_medium_pulse_width_for_lab_pmux = on\n", "MEDIUM_PULSE"},
        {"use_medium_pulse_width_for_lab_pmux = on\nuse_no_pulse_for_lab_pmux = on\n",
         "!!s_use_short_pulse_width_for_pmux && !s_use_long_pulse_width_for_pmux && !s_use_no_pulse_for_lab_pmux"},
        {"use_long_pulse_width_for_lab_pmux = on\nuse_no_pulse_for_lab_pmux = on\n",
         "!!s_use_short_pulse_width_for_pmux && !s_use_medium_pulse_width_for_pmux && !s_use_no_pulse_for_lab_pmux"},
        {"use_no_pulse_for_lab_pmux = on\n", "NO_DELAY"},
    };
    const FIO_TEMP_DIR dir("u2b2_routing_hipi_lab");
    // The link leads to the running executable, so the child is the same program whatever the
    // working directory or the name it was started by.
    const std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].settings);
        const std::string ini = dir.at("s" + std::to_string(i) + ".ini");
        // The stream is a temporary and closes at the end of the statement, so the settings are on
        // disk before the child is started.
        std::ofstream(ini) << cases[i].settings;
        const std::string out = dir.at("child" + std::to_string(i) + ".txt");
        // The values go in single quotes because the expected texts hold "!" and "&&", which the
        // shell would otherwise interpret.
        const std::string command = std::string(s_lab_child) + "='" + cases[i].expect + "' DD_SETTINGS_FILE='" + ini +
                                    "' '" + exe + "' --gtest_filter=HIPI_LAB_TEST.PulseSettingsChild > '" + out +
                                    "' 2>&1";
        const int status = std::system(command.c_str());
        const std::string output = FIO_TEMP_DIR::read_file(out);
        // system() returns a wait status, not an exit code. WEXITSTATUS has a meaning only after
        // WIFEXITED has confirmed a normal end, so this check is fatal and comes first.
        ASSERT_TRUE(WIFEXITED(status)) << output;
        EXPECT_EQ(WEXITSTATUS(status), 0) << output;
        // An exit code of 0 is not enough: a child whose filter matches nothing, or whose test is
        // skipped, ends with 0 as well. The summary line shows that one test really ran and
        // passed.
        EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
    }
}

TEST_F(HIPI_LAB_TEST, PulseSettingsChild) {
    const char* expect = std::getenv(s_lab_child);
    if (expect == nullptr) GTEST_SKIP() << "runs in its own process (PulseSettingsOverrideTheWidth)";
    HIPI_RECORDS records;
    const auto call = [&] {
        // The request is for a long pulse, which gives LONG_PULSE without any setting. None of the
        // parent's cases expects that value, so a match proves that the setting replaced the
        // requested width.
        m_t->append_lab_hipi_settings(*m_chip, nullptr, clk0, TDC_PULSE_WIDTH_LONG, false, 5, 6, records);
    };
    if (expect[0] == '!') {
        // Skips the leading mark; what follows is the message text itself.
        MSG_EXPECT_INTERNAL_ERROR_IN(call(), "U2B2_ROUTING", std::string(expect + 1), UNIT);
    } else {
        call();
        EXPECT_EQ(texts(records), std::vector<std::string>{std::to_string(id0) + " pulgen_del_setting=" + expect});
    }
}

// Two hyper-registers on a listed die (list positions in brackets):
//   h1 at [2], fed by [1] (mux "hb/sub", its latch sub-block "lat"),
//      clocked [3] -> [4] P-mux -> [5] clock-path element -> [6] -> h1.clk;
//      it powers up to 1, its clock is inverted, it needs pulse width 1;
//   h2 at [8] and its sister [9], both fed by [7] (muxes "hb/latch" and
//      "hb/sis"), clocked [14] -> [10] LAB wire -> [12] (two fan-ins) ->
//      h2.clk; it carries the PMUX mark, drives one LUT input and needs
//      pulse width 2.
// The port maps go to the tile instances "/top/x<x>y0".
class HIPI_SET_TEST : public ::testing::Test {
  protected:
    // Sets up the whole chain that set_hipi walks: die, configuration tree, emulator
    // configurations and finally the routed netlist. The x coordinate of an element decides the
    // tile instance that receives its port map, so the data paths go to x0y0, the clock of h1 to
    // x1y0 and that of h2 to x2y0.
    void SetUp() override {
        constexpr auto PG_MUX = static_cast<DEV_ELEMENT_ENUM>(1929);
        constexpr auto PASS = static_cast<DEV_ELEMENT_ENUM>(2909);
        constexpr auto LAB_WIRE = static_cast<DEV_ELEMENT_ENUM>(282);
        const DEV_ELEMENT_ENUM W = DEV_ELEMENT_H_WIRE;
        DYGR_DIE_PARAMS params;
        // Each entry is {kind, x, y, index}. The indices are unique per kind within a tile, which
        // port() relies on when it builds a name from them.
        params.m_test_elements = {{W, 0, 0, 0},      {W, 0, 0, 1},    {W, 0, 0, 2},        {W, 1, 0, 0},
                                  {PG_MUX, 1, 0, 0}, {PASS, 1, 0, 0}, {W, 1, 0, 1},        {W, 0, 0, 3},
                                  {W, 0, 0, 4},      {W, 0, 0, 5},    {LAB_WIRE, 2, 0, 5}, {LAB_WIRE, 2, 0, 6},
                                  {W, 2, 0, 0},      {W, 2, 0, 1},    {W, 2, 0, 2}};
        params.m_test_edges = {{0, 1}, {1, 2}, {3, 4}, {4, 5}, {5, 6}, {7, 8}, {7, 9}, {14, 10}, {10, 12}, {13, 12}};
        // [15] -> [16], a latch's edge beside the others.
        params.m_test_elements.push_back({W, 0, 0, 6});
        // This extra pair at [15] and [16] is used by TheLastRegisterBehindAPmuxSetsItsPolarity.
        // The design that all tests share does not route over it.
        params.m_test_elements.push_back({W, 0, 0, 7});
        params.m_test_edges.push_back({15, 16});
        m_device = std::make_unique<DYGR_SCOPED_DEVICE>(params, DEV_DEVICE_SYN_J300);
        DYGR_ROUTE_INFO& ri = *m_device->get_die().get_route_info();
        // These names give the translator the indices of the two LAB clocks. HIPI_LAB_TEST passes
        // 5 and 6 by hand; set_hipi gets no such arguments.
        ri.set_port_name(DYGR_ELEMENT_LOGIC_GROUP, 5, "HIPICLK0");
        ri.set_port_name(DYGR_ELEMENT_LOGIC_GROUP, 6, "HIPICLK1");
        // Ties data input 0 at the LUT's location to element [13], which is the second fan-in of
        // [12].
        ri.set_iport_gid(LUT_LOCATION, DB_IPORT_DATAIN, 0, gid(13));

        DBCM_DEVICE_BUILDER b;
        const std::int32_t root = add_hipi_blocks(b, m_ids);
        const BCM clk_type("lab_hipi_clk");
        b.add_custom_attribute(clk_type, HS::pulgen_del_setting,
                               {HS::SMALL_PULSE, HS::MEDIUM_PULSE, HS::LONG_PULSE, HS::NO_DELAY}, HS::NO_DELAY);
        const std::int32_t lab = b.add_node(root, bcm("lab_t"), bcm("lab"));
        // Tile (2, 0) is where the LAB wires [10] and [11] lie.
        b.place_instance_at(lab, 2, 0, 0);
        const std::int32_t xlabclk =
            b.add_node(b.add_node(lab, bcm("secmux"), HS::xsecmux), bcm("labclk"), HS::xlabclk);
        // The clock of h2 runs over [10], which has index 5 and so belongs to HIPICLK0. The other
        // clock instance must exist, but no test reads it.
        m_ids["clk0"] = b.add_node(xlabclk, clk_type, HS::xhipi_clk0);
        b.add_node(xlabclk, clk_type, HS::xhipi_clk1);
        const std::int32_t top = b.add_node(root, bcm("top_t"), bcm("top"));
        // The port maps look for a tile instance by its coordinates, so each column with a mapped
        // element needs one.
        for (const char* tile : {"x0y0", "x1y0", "x2y0"}) m_ids[tile] = b.add_node(top, bcm("tile_t"), bcm(tile));
        m_dbcm = b.build();

        auto emulator = DYGR_KDL::EMULATOR::obtain(m_device->get_device(), false);
        const auto config = [](const char* path) { return DYGR_KDL::CONFIG_DATA{bcm("hb"), path, "x"}; };
        const auto sub = [](const char* path) { return DYGR_KDL::CONFIG_DATA{bcm("hb"), path, "y"}; };
        DYGR_KDL::MODEL& model = emulator->get_model();
        // Ties the edges that hold registers, and the one into the P-mux, to blocks of the tree.
        // The LAB wire has no entry, since its clock instance is found by the LAB's place.
        model.set_mux_config(gid(1), gid(2), config("sub"), {sub("st0"), sub("lat")});
        model.set_mux_config(gid(3), gid(4), config("pmux"));
        model.set_mux_config(gid(7), gid(8), config("latch"));
        model.set_mux_config(gid(7), gid(9), config("sis"));
        model.set_mux_config(gid(15), gid(16), config("latch"));
        m_t = std::make_unique<U2B2_JD_ROUTING>(&ri, *m_dbcm);
        m_t->load_translation();
        m_chip = std::make_unique<DBCM_CHIP>(m_dbcm.get());
        // Comes last, when die, tree, translator and chip are complete.
        build_design();
    }
    // The metadata interface is fetched by get_or_create_instance and is not owned by the fixture,
    // so the mark on m_h2 has to be taken off by hand. The previous parameter interface goes back
    // in place because m_cga ends with the fixture.
    void TearDown() override {
        for (CDB_ATOM_NODE* h : {m_h1, m_h2}) m_cga.erase_atom(h);
        A2C_INTERFACE::get_or_create_instance()->set_atom_metadata(m_h2, HS::PMUX, 0);
        cga_set_current_interface(m_previous_cga);
    }

    static DEV_GLOBAL_ID gid(std::uint32_t id) {
        return dygr_make_gid_from_router_id(static_cast<DYGR_ROUTE_GRAPH_ID>(id));
    }

    // Makes a flip-flop with a clock input, which make_ff alone does not supply in the form needed
    // here. Location 0 means "leave it unplaced"; a wire's global id makes the atom a
    // hyper-register at that wire.
    CDB_ATOM_NODE* add_register(DEV_GLOBAL_ID location) {
        CDB_ATOM_NODE* ff = cdb_atom_test::make_ff();
        CDB_ATOM_ITERM* clk = ff->create_input_term(DB_IPORT_CLK);
        clk->set_usage_as(DB_IPORT_CLK);
        ff->set_input_term_by_type(clk, DB_IPORT_CLK, 0);
        m_netlist.add_node(ff);
        if (location != 0) ff->set_location(ff->get_location_element(), location);
        return ff;
    }
    // The nodes of the listed path below a new source atom; the last one's node.
    int add_path(const std::vector<std::uint32_t>& path, std::vector<int>* nodes = nullptr) {
        // Every path gets its own source atom, and so its own net. Branches of one net are added
        // by hand with append_child, as build_design does for [9].
        CDB_ATOM_NODE* src = add_register(0);
        int node = m_routing.insert_source(src->get_output_term_by_type(DB_OPORT_REGOUT, 0)).first;
        for (const std::uint32_t id : path) {
            node = m_routing.append_child(node, static_cast<int>(gid(id)));
            if (nodes != nullptr) nodes->push_back(node);
        }
        return node;
    }

    // The two registers differ in every setting, so a value that lands on the wrong one shows: h1
    // powers up to 1 with an inverted clock and width 1, h2 keeps the power-up value 0 and a plain
    // clock and has width 2.
    void build_design() {
        m_previous_cga = cga_set_current_interface(&m_cga);
        m_routing.attach_atom_netlist(&m_netlist, CDB_TRAVERSE::LOCAL);
        m_h1 = add_register(gid(2));
        m_h2 = add_register(gid(8));
        m_h1->set_powers_up(true);
        m_h1->get_input_term_by_type(DB_IPORT_CLK, 0)->set_invert();
        ASSERT_TRUE(m_cga.set_enum_data(m_h1, CGA_ENUM_PULSE_WIDTH, KTL_ENUM_BASE(1)));
        ASSERT_TRUE(m_cga.set_enum_data(m_h2, CGA_ENUM_PULSE_WIDTH, KTL_ENUM_BASE(2)));
        A2C_INTERFACE::get_or_create_instance()->set_atom_metadata(m_h2, HS::PMUX, 1);
        // A flip-flop atom plays the LUT. Its location is a small number and not a wire's global
        // id, so it does not count as a hyper-register.
        m_lut = add_register(0);
        m_lut->set_location(m_lut->get_location_element(), LUT_LOCATION);
        m_lut->get_input_term_by_type(DB_IPORT_DATAIN, 0)
            ->insert_fanin(m_h2->get_output_term_by_type(DB_OPORT_REGOUT, 0));

        const int l1 = add_path({0, 1, 2});
        m_routing.split_at_routing_register(m_h1, l1);
        // The nodes of this clock path are kept so that tests can hang further registers behind
        // the same P-mux. Index 2 is the node of element [5], below the P-mux [4].
        m_routing.insert_sink(add_path({3, 4, 5, 6}, &m_clock_nodes), m_h1->get_input_term_by_type(DB_IPORT_CLK, 0));
        std::vector<int> nodes;
        add_path({7, 8}, &nodes);
        // A second branch below [7]. Splitting h2 into both branches gives one register two
        // locations, its own at [8] and the sister's at [9], and both latches need the same
        // power-up value.
        const int m2 = m_routing.append_child(nodes[0], static_cast<int>(gid(9)));
        m_routing.split_at_routing_register(m_h2, nodes[1]);
        m_routing.split_at_routing_register(m_h2, m2);
        m_routing.insert_sink(add_path({14, 10, 12}), m_h2->get_input_term_by_type(DB_IPORT_CLK, 0));
    }

    // Returns "-" for an attribute that was never written, so tests can tell that from a written
    // default.
    std::string value(const char* instance, const char* attribute) const {
        const KSYM v = m_chip->get_instance(m_ids.at(instance)).get_symbol(bcm(attribute));
        return v.is_null() ? "-" : v.cname();
    }
    // The emulator's name of element [id] in its tile's port names.
    std::string port(std::uint32_t id, const char* suffix) const {
        // Takes the element name up to the colon, in lower case, and adds the index and the
        // suffix. Element [2] is a horizontal wire with index 2, so its data input is
        // "h_wire_2_i0".
        std::string name = m_device->get_die().get_route_info()->get_element_name(gid(id));
        name = name.substr(0, name.find(':'));
        // The cast to unsigned char is required: tolower is undefined for negative values other
        // than EOF.
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const DYGR_ROUTE_ELEMENT* re = m_device->get_die().get_route_info()->get_route_element(gid(id));
        return name + "_" + std::to_string(re->get_index()) + suffix;
    }
    // The configuration ports a logical port was mapped to (type 0).
    static std::vector<std::int64_t> mapped(const U2B2_PORT_MAP_DB& db, const U2B2_LOGICAL_PORT& port) {
        // Flattens all containers of the port into one list. The entries are kept in a stored form
        // and have to be converted back before they can be compared with port ids. A port without
        // a map gives an empty list.
        std::vector<std::int64_t> out;
        for (const U2B2_PORT_MAP_CONTAINER& c : db.get(port, 0)) {
            for (const auto stored : c) out.push_back(static_cast<std::int64_t>(c.storage_to_value(stored)));
        }
        return out;
    }
    // Gets the id from the tree, and on the way makes the symbol for the name.
    // TheLastRegisterBehindAPmuxSetsItsPolarity calls it for that effect and drops the result.
    std::int64_t port_id(const char* tile, const std::string& name) const {
        return m_dbcm->get_port_id(m_ids.at(tile), bcm(name));
    }

    static constexpr std::int32_t LUT_LOCATION = 3;
    std::unique_ptr<DYGR_SCOPED_DEVICE> m_device;
    std::map<std::string, std::int32_t> m_ids;
    std::unique_ptr<DBCM_DEVICE> m_dbcm;
    std::unique_ptr<U2B2_JD_ROUTING> m_t;
    std::unique_ptr<DBCM_CHIP> m_chip;
    CDB_ATOM_NETLIST m_netlist;
    CDB_RE_ROUTING m_routing;
    CGA_PARAMETER_STORE m_cga;
    CGA_INTERFACE* m_previous_cga = nullptr;
    CDB_ATOM_NODE* m_h1 = nullptr;
    CDB_ATOM_NODE* m_h2 = nullptr;
    CDB_ATOM_NODE* m_lut = nullptr;
    std::vector<int> m_clock_nodes;  // of h1: [3] [4] [5] [6]
};

TEST_F(HIPI_SET_TEST, SettingsAndPortMaps) {
    // The port names exist in the configuration model before the run.
    const std::int64_t h1_d = port_id("x0y0", port(2, "_i0")), h1_q = port_id("x0y0", port(2, "_o")),
                       h1_clk = port_id("x1y0", port(4, "_i0")), h2_d = port_id("x0y0", port(8, "_i0")),
                       h2_q = port_id("x0y0", port(8, "_o")), h2_clk = port_id("x2y0", port(12, "_i0"));
    // The clock ports expected here are not on the registers' own wires. That of h1 is the input
    // of the P-mux [4] in the next tile; that of h2 is the input of [12], the node with two
    // fan-ins below the LAB wire.
    U2B2_PORT_MAP_DB db;
    // An empty map of atoms means no restriction: all hyper-registers of the netlist are handled.
    m_t->set_hipi(*m_chip, &m_netlist, &m_routing, &db, {}, true, true);
    EXPECT_EQ(value("sub/lat", "a_hipi_init"), "INIT_ONE");
    EXPECT_EQ(value("pmux/pg", "sel"), "PW1");
    EXPECT_EQ(value("pmux/rpi", "rpi_sel"), "INV");
    EXPECT_EQ(value("latch", "a_hipi_init"), "INIT_ZERO");
    EXPECT_EQ(value("sis", "a_hipi_init"), "INIT_ZERO");  // the sister
    EXPECT_EQ(value("clk0", "pulgen_del_setting"), "LONG_PULSE");
    const auto logical = [](CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE type) {
        return U2B2_LOGICAL_PORT_FACTORY::create(atom->get_input_term_by_type(type, 0));
    };
    const auto q = [](CDB_ATOM_NODE* atom) {
        return U2B2_LOGICAL_PORT_FACTORY::create(atom->get_output_term_by_type(DB_OPORT_REGOUT, 0));
    };
    // Besides its terminals, a register has a port of its own, made from its id. It maps to the
    // same place as the clock.
    const auto reg = [](CDB_ATOM_NODE* atom) {
        return U2B2_LOGICAL_PORT_FACTORY::create_register_port(atom->get_id(), "", 0);
    };
    using IDS = std::vector<std::int64_t>;
    EXPECT_EQ(mapped(db, logical(m_h1, DB_IPORT_DATAIN)), IDS{h1_d});
    EXPECT_EQ(mapped(db, q(m_h1)), IDS{h1_q});
    EXPECT_EQ(mapped(db, logical(m_h1, DB_IPORT_CLK)), IDS{h1_clk});
    EXPECT_EQ(mapped(db, reg(m_h1)), IDS{h1_clk});
    EXPECT_EQ(mapped(db, logical(m_h2, DB_IPORT_DATAIN)), IDS{h2_d});
    EXPECT_EQ(mapped(db, q(m_h2)), IDS{h2_q});
    EXPECT_EQ(mapped(db, logical(m_h2, DB_IPORT_CLK)), IDS{h2_clk});
    EXPECT_EQ(mapped(db, reg(m_h2)), IDS{h2_clk});
}

// h1 is left out, so its latch and its P-mux must stay untouched and its register port unmapped.
// The LUT is in the map although it is no hyper-register; it must be passed over without an error.
TEST_F(HIPI_SET_TEST, AtomsByIdRestrictTheWork) {
    U2B2_PORT_MAP_DB db;
    const std::map<std::uint32_t, CDB_ATOM_NODE*> only_h2 = {{m_h2->get_id(), m_h2}, {m_lut->get_id(), m_lut}};
    m_t->set_hipi(*m_chip, &m_netlist, &m_routing, &db, only_h2, true, true);
    EXPECT_EQ(value("latch", "a_hipi_init"), "INIT_ZERO");
    EXPECT_EQ(value("sub/lat", "a_hipi_init"), "-");
    EXPECT_EQ(value("pmux/pg", "sel"), "-");
    EXPECT_TRUE(mapped(db, U2B2_LOGICAL_PORT_FACTORY::create_register_port(m_h1->get_id(), "", 0)).empty());
}

TEST_F(HIPI_SET_TEST, Failures) {
    U2B2_PORT_MAP_DB db;
    // Each of the two strict flags is switched off in turn, and either one alone must stop the
    // call.
    for (const auto& [strict_ports, strict_instances] : {std::pair{false, true}, std::pair{true, false}}) {
        MSG_EXPECT_INTERNAL_ERROR_IN(
            m_t->set_hipi(*m_chip, &m_netlist, &m_routing, &db, {}, strict_ports, strict_instances), "U2B2_ROUTING",
            "Jadeon does not support no error mode!", UNIT);
    }
    MSG_EXPECT_INTERNAL_ERROR_IN(m_t->set_hipi(*m_chip, &m_netlist, &m_routing, nullptr, {}, true, true),
                                 "U2B2_ROUTING", "port_map_db != nullptr", UNIT);
    // The two registers behind one P-mux need different widths.
    CDB_ATOM_NODE* h3 = add_register(gid(6));
    ASSERT_TRUE(m_cga.set_enum_data(h3, CGA_ENUM_PULSE_WIDTH, KTL_ENUM_BASE(2)));
    // Hangs h3 on element [5], behind the P-mux that also clocks h1. Its width 2 then conflicts
    // with the width 1 of h1.
    m_routing.insert_sink(m_clock_nodes[2], h3->get_input_term_by_type(DB_IPORT_CLK, 0));
    // Only h1 is asked for, yet the conflict is reported: the check goes over the routing below
    // the P-mux and also sees registers that are not part of the work.
    const std::map<std::uint32_t, CDB_ATOM_NODE*> only_h1 = {{m_h1->get_id(), m_h1}};
    MSG_EXPECT_INTERNAL_ERROR_IN(m_t->set_hipi(*m_chip, &m_netlist, &m_routing, &db, only_h1, true, true),
                                 "U2B2_ROUTING",
                                 "P mux " + std::to_string(gid(4)) +
                                     " drives hipi registers with different pulse width requirements:\n\thipi atom " +
                                     std::to_string(m_h1->get_id()) + ", pulse width 1\n\thipi atom " +
                                     std::to_string(h3->get_id()) + ", pulse width 2\n",
                                 UNIT);
    // TearDown clears just h1 and h2, so the test removes its own register's parameter.
    m_cga.erase_atom(h3);
}

// The registers behind one P-mux each ask for its polarity; the last one's
// stays, whether it differs from the earlier one's or repeats it.
TEST_F(HIPI_SET_TEST, TheLastRegisterBehindAPmuxSetsItsPolarity) {
    (void)port_id("x0y0", port(16, "_i0"));
    (void)port_id("x0y0", port(16, "_o"));
    // h3 on wire [16] beside h1 (inverted, width 1) behind the P-mux [4].
    CDB_ATOM_NODE* h3 = add_register(gid(16));
    // The same width as h1, so the check for equal widths passes and only the polarity can differ.
    ASSERT_TRUE(m_cga.set_enum_data(h3, CGA_ENUM_PULSE_WIDTH, KTL_ENUM_BASE(1)));
    m_routing.split_at_routing_register(h3, add_path({15, 16}));
    m_routing.insert_sink(m_clock_nodes[2], h3->get_input_term_by_type(DB_IPORT_CLK, 0));
    // The order matters because the inversion is set once and not taken back. First h3 has a plain
    // clock against the inverted one of h1, and the result is NON_INV; then both are inverted and
    // it is INV.
    for (const bool inverted : {false, true}) {
        SCOPED_TRACE(inverted);
        if (inverted) h3->get_input_term_by_type(DB_IPORT_CLK, 0)->set_invert();
        // With a single thread the registers are handled one after the other. The limit holds as
        // long as this object lives, which is one pass of the loop.
        const tbb::global_control one_thread(tbb::global_control::max_allowed_parallelism, 1);
        // A new chip for each pass, so that the second result cannot be left over from the first.
        m_chip = std::make_unique<DBCM_CHIP>(m_dbcm.get());
        U2B2_PORT_MAP_DB db;
        m_t->set_hipi(*m_chip, &m_netlist, &m_routing, &db, {}, true, true);
        EXPECT_EQ(value("pmux/rpi", "rpi_sel"), inverted ? "INV" : "NON_INV");
        EXPECT_EQ(value("pmux/pg", "sel"), "PW1");
    }
    m_cga.erase_atom(h3);
}

// The global pulse width is read at load: each case runs the test program
// again with a settings file, restricted to the child test below, which
// reads the expected width of h1's pulse generator (or "!" and the internal
// error) from HIPI_PHASE_CHILD_EXPECT.
constexpr const char* s_phase_child = "HIPI_PHASE_CHILD_EXPECT";

TEST_F(HIPI_SET_TEST, GlobalPulseWidthReplacesThePerAtomOne) {
    // As in the LAB test, this keeps a child process from starting further ones.
    if (std::getenv(s_phase_child) != nullptr) GTEST_SKIP() << "run by the parent only";
    struct CASE {
        const char* settings;
        std::string expect;
    };
    // The width of h1 itself is 1, which gives PW1 without a setting. PW2 therefore shows that the
    // global width took the place of the register's own.
    const std::vector<CASE> cases = {
        {"use_long_pulse_width_for_pmux = on\n", "PW2"},
        {"use_short_pulse_width_for_pmux = on\nuse_long_pulse_width_for_pmux = on\n",
         "!!s_use_medium_pulse_width_for_pmux && !s_use_long_pulse_width_for_pmux"},
    };
    const FIO_TEMP_DIR dir("u2b2_routing_hipi_phase");
    const std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].settings);
        const std::string ini = dir.at("s" + std::to_string(i) + ".ini");
        std::ofstream(ini) << cases[i].settings;
        const std::string out = dir.at("child" + std::to_string(i) + ".txt");
        // Quoted like the command of the LAB test, since the expected error text contains
        // characters the shell would act on.
        const std::string command = std::string(s_phase_child) + "='" + cases[i].expect + "' DD_SETTINGS_FILE='" + ini +
                                    "' '" + exe + "' --gtest_filter=HIPI_SET_TEST.GlobalPulseWidthChild > '" + out +
                                    "' 2>&1";
        const int status = std::system(command.c_str());
        const std::string output = FIO_TEMP_DIR::read_file(out);
        ASSERT_TRUE(WIFEXITED(status)) << output;
        EXPECT_EQ(WEXITSTATUS(status), 0) << output;
        // Also rules out a child that skipped its test, which would end with 0 all the same.
        EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
    }
}

// Runs set_hipi under the settings file that the parent named in the environment, and compares
// with the value or error text from there. Without that variable it is skipped, so a normal run of
// the program does not fail on it.
TEST_F(HIPI_SET_TEST, GlobalPulseWidthChild) {
    const char* expect = std::getenv(s_phase_child);
    if (expect == nullptr) GTEST_SKIP() << "runs in its own process (GlobalPulseWidthReplacesThePerAtomOne)";
    U2B2_PORT_MAP_DB db;
    // h1 alone: the LAB builder of h2 checks the same settings first.
    const std::map<std::uint32_t, CDB_ATOM_NODE*> only_h1 = {{m_h1->get_id(), m_h1}};
    const auto call = [&] { m_t->set_hipi(*m_chip, &m_netlist, &m_routing, &db, only_h1, true, true); };
    if (expect[0] == '!') {
        MSG_EXPECT_INTERNAL_ERROR_IN(call(), "U2B2_ROUTING", std::string(expect + 1), UNIT);
    } else {
        call();
        EXPECT_EQ(value("pmux/pg", "sel"), expect);
        // The global width replaces the pulse setting only; the power-up value of h1 is still
        // written.
        EXPECT_EQ(value("sub/lat", "a_hipi_init"), "INIT_ONE");
    }
}

// Many hyper-registers (a few runs' worth), ten per P-mux, each tile with its own power-up
// value, clock polarity and pulse width: the chip and the port maps are the
// same at one thread and at all cores.
TEST(HIPI_SET_THREADS_TEST, SameAtOneThreadAndAtAllCores) {
    constexpr int TILES = 120, PER_TILE = 10;
    const auto gid = [](std::uint32_t id) {
        return dygr_make_gid_from_router_id(static_cast<DYGR_ROUTE_GRAPH_ID>(id));
    };
    DYGR_DIE_PARAMS params;
    // Adds an element and returns its list position, which is also its router id.
    const auto add = [&](DEV_ELEMENT_ENUM kind, int x, int index) {
        params.m_test_elements.push_back({kind, x, 0, index});
        return static_cast<std::uint32_t>(params.m_test_elements.size() - 1);
    };
    // The elements of one tile by router id: clock driver d, P-mux p and the clock wire c below
    // it, then a source and location pair for each register.
    struct TILE {
        std::uint32_t d, p, c;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> regs;  // (source, location)
    };
    std::vector<TILE> tiles(TILES);
    for (int t = 0; t < TILES; ++t) {
        TILE& tile = tiles[static_cast<std::size_t>(t)];
        tile.d = add(DEV_ELEMENT_H_WIRE, t, 0);
        tile.p = add(static_cast<DEV_ELEMENT_ENUM>(1929), t, 0);
        tile.c = add(DEV_ELEMENT_H_WIRE, t, 1);
        params.m_test_edges.push_back({tile.d, tile.p});
        params.m_test_edges.push_back({tile.p, tile.c});
        for (int i = 0; i < PER_TILE; ++i) {
            // Wire indices 0 and 1 belong to d and c, so the register pairs start at 2: register 0
            // uses 2 and 3, register 9 uses 20 and 21. The locations are thus the odd indices, and
            // the port names made below are built from those.
            const std::uint32_t src = add(DEV_ELEMENT_H_WIRE, t, 2 + 2 * i),
                                loc = add(DEV_ELEMENT_H_WIRE, t, 3 + 2 * i);
            params.m_test_edges.push_back({src, loc});
            tile.regs.emplace_back(src, loc);
        }
    }
    DYGR_SCOPED_DEVICE device(params, DEV_DEVICE_SYN_J300);
    const DYGR_ROUTE_INFO* ri = device.get_die().get_route_info();
    // The mapped port names exist in the configuration model before the runs.
    for (int i = 0; i < PER_TILE; ++i) {
        for (const char* suffix : {"_i0", "_o"}) (void)bcm("h_wire_" + std::to_string(3 + 2 * i) + suffix);
    }
    // Derives the P-mux's port name from its element name the way port() does in HIPI_SET_TEST.
    // All P-muxes have index 0 and so share one name across the tiles.
    std::string pmux_port = ri->get_element_name(gid(tiles[0].p));
    pmux_port = pmux_port.substr(0, pmux_port.find(':'));
    for (char& c : pmux_port) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    (void)bcm(pmux_port + "_0_i0");
    DBCM_DEVICE_BUILDER b;
    std::map<std::string, std::int32_t> ids;
    const std::int32_t root = add_hipi_blocks(b, ids);
    const std::int32_t hb = ids.at("hb");
    const std::int32_t top = b.add_node(root, bcm("top_t"), bcm("top"));
    auto emulator = DYGR_KDL::EMULATOR::obtain(device.get_device(), false);
    CGA_PARAMETER_STORE cga;
    CGA_INTERFACE* const previous = cga_set_current_interface(&cga);
    CDB_ATOM_NETLIST netlist;
    CDB_RE_ROUTING routing;
    routing.attach_atom_netlist(&netlist, CDB_TRAVERSE::LOCAL);
    // The same steps as add_register in HIPI_SET_TEST: a flip-flop with a clock input, placed only
    // if a location is given.
    const auto make = [&](DEV_GLOBAL_ID location) {
        CDB_ATOM_NODE* ff = cdb_atom_test::make_ff();
        CDB_ATOM_ITERM* clk = ff->create_input_term(DB_IPORT_CLK);
        clk->set_usage_as(DB_IPORT_CLK);
        ff->set_input_term_by_type(clk, DB_IPORT_CLK, 0);
        netlist.add_node(ff);
        if (location != 0) ff->set_location(ff->get_location_element(), location);
        return ff;
    };
    std::vector<CDB_ATOM_NODE*> hipis;
    const BCM latch("rt_hipi_latch"), pg("rt_p_mux_pulse_gen"), rpi("rt_p_mux_rpi");
    for (int t = 0; t < TILES; ++t) {
        const TILE& tile = tiles[static_cast<std::size_t>(t)];
        b.add_node(top, bcm("tile_t"), bcm("x" + std::to_string(t) + "y0"));
        const std::string p_name = "p" + std::to_string(t);
        // Each tile gets a P-mux of the regular shape, with pg below it and rpi below x_inmux. No
        // two tiles write to the same P-mux, but the ten registers of one tile do.
        const std::int32_t pmux = b.add_node(hb, bcm("rt_p_mux_cmos_inmux"), bcm(p_name));
        b.add_node(pmux, pg, HS::pg);
        b.add_node(b.add_node(pmux, bcm("inmux"), HS::x_inmux), rpi, HS::rpi);
        emulator->get_model().set_mux_config(gid(tile.d), gid(tile.p), DYGR_KDL::CONFIG_DATA{bcm("hb"), p_name, "x"});
        // Two nets per tile. The data net branches at its source into one path per register; the
        // clock net is a single path whose last node, the wire c, feeds all ten clock inputs.
        int data = routing.insert_source(make(0)->get_output_term_by_type(DB_OPORT_REGOUT, 0)).first;
        int clock = routing.insert_source(make(0)->get_output_term_by_type(DB_OPORT_REGOUT, 0)).first;
        for (const std::uint32_t e : {tile.d, tile.p, tile.c})
            clock = routing.append_child(clock, static_cast<int>(gid(e)));
        for (const auto& [src, loc] : tile.regs) {
            // Some latches' RTL names hold characters the configuration
            // tree's names spell out.
            const std::string l_name = "l" + std::to_string(hipis.size());
            // True for registers 3, 10, 17 and so on. For register 3 the tree has
            // "l3_dot_q_br0_rb" while the emulator's configuration says "l3.q[0]", and the lookup
            // must bring the two together.
            const bool spelled = hipis.size() % 7 == 3;
            b.add_node(hb, latch, bcm(spelled ? l_name + "_dot_q_br0_rb" : l_name));
            emulator->get_model().set_mux_config(
                gid(src), gid(loc), DYGR_KDL::CONFIG_DATA{bcm("hb"), spelled ? l_name + ".q[0]" : l_name, "x"});
            CDB_ATOM_NODE* h = make(gid(loc));
            // The power-up value changes from register to register, in a period of three that does
            // not fit the ten of a tile, so a mix-up between registers or tiles shows in the
            // result.
            h->set_powers_up(hipis.size() % 3 == 0);
            if (t % 2 == 1) h->get_input_term_by_type(DB_IPORT_CLK, 0)->set_invert();
            // The width depends on the tile alone, because registers behind one P-mux must agree
            // on it. The values 0, 1 and 2 take turns.
            ASSERT_TRUE(cga.set_enum_data(h, CGA_ENUM_PULSE_WIDTH, KTL_ENUM_BASE(t % 3)));
            const int s = routing.append_child(data, static_cast<int>(gid(src)));
            routing.split_at_routing_register(h, routing.append_child(s, static_cast<int>(gid(loc))));
            routing.insert_sink(clock, h->get_input_term_by_type(DB_IPORT_CLK, 0));
            hipis.push_back(h);
        }
    }
    std::unique_ptr<DBCM_DEVICE> dbcm = b.build();
    U2B2_JD_ROUTING t(ri, *dbcm);
    t.load_translation();
    // Runs set_hipi on a fresh chip and port map and turns everything it wrote into sorted text
    // lines, so that two runs can be compared as a whole.
    const auto run = [&](bool one_thread, U2B2_JD_ROUTING& translator) {
        std::unique_ptr<tbb::global_control> limit;
        // The limit has to be an object that outlives the call, so it is held by pointer and made
        // only for the one-thread run; otherwise the default parallelism applies.
        if (one_thread) limit = std::make_unique<tbb::global_control>(tbb::global_control::max_allowed_parallelism, 1);
        DBCM_CHIP chip(dbcm.get());
        U2B2_PORT_MAP_DB db;
        translator.set_hipi(chip, &netlist, &routing, &db, {}, true, true);
        std::vector<std::string> state;
        // Goes over all instances, not just the expected ones, so a setting written to a wrong
        // place shows up as an extra line.
        for (std::int32_t id = 0; id < dbcm->get_num_instances(); ++id) {
            const DBCM_INSTANCE instance = chip.get_instance(id);
            for (const KSYM attribute : {KSYM(bcm("a_hipi_init")), KSYM(bcm("sel")), KSYM(HS::rpi_sel)}) {
                const KSYM v = instance.get_symbol(attribute);
                if (!v.is_null()) state.push_back(std::to_string(id) + " " + attribute.cname() + "=" + v.cname());
            }
        }
        for (const CDB_ATOM_NODE* h : hipis) {
            // Four ports per register: data input, output, clock input and the register's own
            // port. A port without a map still gives a line, one with nothing after the arrow.
            for (const U2B2_LOGICAL_PORT& port :
                 {U2B2_LOGICAL_PORT_FACTORY::create(h->get_input_term_by_type(DB_IPORT_DATAIN, 0)),
                  U2B2_LOGICAL_PORT_FACTORY::create(h->get_output_term_by_type(DB_OPORT_REGOUT, 0)),
                  U2B2_LOGICAL_PORT_FACTORY::create(h->get_input_term_by_type(DB_IPORT_CLK, 0)),
                  U2B2_LOGICAL_PORT_FACTORY::create_register_port(h->get_id(), "", 0)}) {
                std::string line = std::to_string(port.m_atom_id) + ":" + std::to_string(port.m_port_id.get_id()) +
                                   (port.m_is_register ? "r" : "") + " ->";
                for (const U2B2_PORT_MAP_CONTAINER& c : db.get(port, 0)) {
                    for (const auto stored : c) line += " " + std::to_string(c.storage_to_value(stored));
                }
                state.push_back(line);
            }
        }
        std::sort(state.begin(), state.end());
        return state;
    };
    const std::vector<std::string> one = run(true, t);
    // 1200 registers give five lines each, one power-up value and four ports, and 120 P-muxes give
    // two each, width and polarity: 6000 + 240 = 6240. The blocks from add_hipi_blocks add none,
    // since unset attributes read as null.
    EXPECT_EQ(one.size(), static_cast<std::size_t>(TILES * PER_TILE * 5 + TILES * 2));
    EXPECT_EQ(run(false, t), one);
    // The debug form finds every instance and port name the long way,
    // keeping nothing from one register for the next: the same records.
    cfg_set_value("u2b2_routing_debug", "on");
    U2B2_JD_ROUTING debug(ri, *dbcm);
    // The setting is on just while the translator is constructed, so that is when the object takes
    // it over. The translator t made earlier is not affected.
    cfg_set_value("u2b2_routing_debug", "off");
    debug.load_translation();
    // Keeps the debug form's output out of the test log; the captured text is thrown away.
    testing::internal::CaptureStdout();
    const std::vector<std::string> slow = run(true, debug);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(slow, one);
    // A register in the middle without its pulse width stops the run at all
    // cores with the error it gives at one thread.
    cga.erase_atom(hipis[hipis.size() / 2]);
    for (const bool one_thread : {true, false}) {
        std::unique_ptr<tbb::global_control> limit;
        if (one_thread) limit = std::make_unique<tbb::global_control>(tbb::global_control::max_allowed_parallelism, 1);
        DBCM_CHIP chip(dbcm.get());
        U2B2_PORT_MAP_DB db;
        // Chip and port map are made anew for each pass, so the failed run at one thread cannot
        // influence the one at all cores.
        MSG_EXPECT_INTERNAL_ERROR_IN(t.set_hipi(chip, &netlist, &routing, &db, {}, true, true), "U2B2_ROUTING",
                                     "Could not retrieve CGA pulse width parameter", UNIT);
    }
    for (const CDB_ATOM_NODE* h : hipis) cga.erase_atom(h);
    // The store is local to the test, so the previous interface is put back before it goes out of
    // scope.
    cga_set_current_interface(previous);
}

}  // namespace

namespace {

// The atoms set_hipi works on: the hyper-registers of the flattened netlist
// in its order (virtual ones and plain registers left out), with and without
// a blackbox whose child netlist holds one.
TEST(HipiWorkList, HyperRegistersOfTheFlattenedNetlistInItsOrder) {
    for (const bool with_box : {false, true}) {
        SCOPED_TRACE(with_box);
        // Declared before the top netlist, whose blackbox holds a pointer to it.
        CDB_ATOM_NETLIST child;
        auto top = std::make_unique<CDB_ATOM_NETLIST>();
        std::vector<const CDB_ATOM_NODE*> expected;
        for (std::uint32_t i = 0; i < 10000; ++i) {
            CDB_ATOM_NODE* ff = cdb_atom_test::make_ff();
            top->add_node(ff);
            // Two of three flip-flops get a location with the top bit set, which makes them
            // hyper-registers. The others stay plain and must not appear in the list.
            if (i % 3 != 0) ff->set_location(ff->get_location_element(), 0x80000000u + i);
            if (i % 7 == 0) ff->set_is_virtual(true);
            // The atoms that are placed and not virtual: 5 is in, 6 has no location, and 7 has one
            // but is virtual.
            if (i % 3 != 0 && i % 7 != 0) expected.push_back(ff);
            // The box follows flip-flop 5000, so its inner register is expected between that one
            // and flip-flop 5002, the next that qualifies. An inner register appended at the end
            // of the list would fail the comparison.
            if (with_box && i == 5000) {
                auto* box = new CDB_ATOM_BLACKBOX();
                top->add_node(box);
                CDB_ATOM_NODE* inner = cdb_atom_test::make_ff();
                // The offset 20000 lies beyond those of the loop, which end at 9999, so no two
                // atoms share a location.
                inner->set_location(inner->get_location_element(), 0x80000000u + 20000);
                child.add_node(inner);
                box->set_child_netlist(&child);
                expected.push_back(inner);
            }
        }
        // The empty map means no restriction by atom id, as in the calls of set_hipi. The vectors
        // are compared element by element, so the order counts as well as the content.
        EXPECT_EQ(u2b2_hipi_atoms(top.get(), {}), expected);
        // Drops the top netlist, and the box with it, while the child netlist it refers to still
        // exists.
        top.reset();
    }
}

}  // namespace

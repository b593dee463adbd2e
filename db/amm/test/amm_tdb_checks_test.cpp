// The timing-netlist rules on small timing netlists: registers feeding output
// pins, clock drivers and sources, clock-domain crossings, synchronizers,
// assignments and constraints, the incremental update, and walks through
// logic far deeper than a thread's stack would allow a recursion.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "db/amm/amm_atom_mod_tdb_checks.h"
#include "db/amm/test/amm_test_fixture.h"
#include "platform/cdb_constraints/cdb_constraints_mgr.h"
#include "platform/cmp/cmp_facade.h"
#include "platform/hdb/hdb_name_mgr.h"
#include "platform/khd/cdb_chip_db_entry.h"
#include "platform/msg/msg_internal_error.h"
#include "suite/tdc/tdc_accessories.h"
#include "tsm/tdb/tdb_manager.h"
#include "tsm/tdb/tdb_netlist.h"

namespace amm_test {
namespace {

class AmmTdbChecks : public AmmFixture {
  protected:
    AmmTdbChecks() {
        TDB_MANAGER::get().create_empty_tdb_netlist("top", "", false);
        tnl = TDB_MANAGER::get().get_tdb_netlist();
        accessories.set_tdb_netlist(tnl);
        tdc_set_accessories(&accessories);
        tdc_set_clock_util(&clocks);
    }
    void TearDown() override {
        tdc_set_accessories(nullptr);
        tdc_set_clock_util(nullptr);
        TDB_MANAGER::get().delete_tdb_netlist_in_memory();
        AmmFixture::TearDown();
    }

    TDB_NODE* node(TDB_NODE_OBJ_TYPE type, const CDB_ATOM_NODE* atom, TDB_NODE_INFO* info = nullptr) {
        return tnl->create_node(type, info, static_cast<int>(atom->get_id()), false, -1);
    }
    // A register node standing for the atom's (registered) output.
    TDB_NODE* reg(ATOM* ff) { return node(TDB_NODE_OBJ_REG, ff, new STA_OPIN_NODE_INFO(out(ff))); }
    TDB_NODE* output_pin(ATOM* obuf) {
        TDB_NODE* pin = node(TDB_NODE_OBJ_PIN, obuf);
        pin->set_flags(TDB_OUTPUT_FLAG);
        return pin;
    }
    // A node that carries the atom's input terminal of `type`.
    TDB_NODE* ipin(ATOM* atom, DB_INPUT_PORT_TYPE type) {
        TDB_NODE* n = node(TDB_NODE_OBJ_COMB, atom, new STA_IPIN_NODE_INFO(in(atom, type)));
        n->set_flags(TDB_IPIN_FLAG);
        return n;
    }
    TDB_EDGE* edge(TDB_NODE* src, TDB_NODE* dst, TDB_EDGE_FANIN_TYPE type = TDB_EDGE_FANIN_SYNCH) {
        return tnl->create_edge_internal(src, dst, type, -1);
    }
    bool has(AMM_ATOM_MOD_MANAGER_IMPL* amm, CDB_ATOM_NODE* atom, e_AMM_ATOM_MOD_FLAG flag) {
        return amm->get_atom_mod_result(out(atom)).test(static_cast<unsigned>(flag));
    }
    // The atoms of `atoms` that carry `flag`, by name.
    std::vector<std::string> flagged(AMM_ATOM_MOD_MANAGER_IMPL* amm, const std::vector<ATOM*>& atoms,
                                     e_AMM_ATOM_MOD_FLAG flag) {
        std::vector<std::string> names;
        for (ATOM* atom : atoms) {
            if (has(amm, atom, flag)) names.push_back(atom->get_hpath());
        }
        return names;
    }

    TDB_NETLIST* tnl = nullptr;
    TDC_ACCESSORIES accessories;
    TDC_CLOCK_UTIL clocks;
};

template <typename FN>
std::string internal_error_of(FN&& fn) {
    try {
        fn();
    } catch (const MSG_INTERNAL_ERROR_EXCEPTION& e) {
        return e.get_condition_text();
    }
    return "(none)";
}

using V = std::vector<std::string>;

// A register reaches an output pin through the pin's own atom, output
// buffers and clock buffers, or from inside the one further atom in front
// of them; not from behind that atom, and not over an excluded edge.
TEST_F(AmmTdbChecks, RegistersFeedingOutputPinsDriveIo) {
    ATOM* ff_direct = add(KIND::FF, "ff_direct");
    ATOM* ob_direct = add(KIND::OBUF, "ob_direct");
    ATOM* ff_buffered = add(KIND::FF, "ff_buffered");
    ATOM* clkbuf = add(KIND::CLKBUF, "clkbuf");
    ATOM* ob_buffered = add(KIND::OBUF, "ob_buffered");
    ATOM* ff_behind = add(KIND::FF, "ff_behind");
    ATOM* logic = add(KIND::FF, "logic");  // a register atom with logic in front of its register
    ATOM* ob_logic = add(KIND::OBUF, "ob_logic");
    ATOM* ff_excluded = add(KIND::FF, "ff_excluded");
    ATOM* ob_excluded = add(KIND::OBUF, "ob_excluded");

    TDB_NODE* b = node(TDB_NODE_OBJ_COMB, ob_direct);
    edge(reg(ff_direct), b);
    edge(b, output_pin(ob_direct));

    TDB_NODE* cb = node(TDB_NODE_OBJ_COMB, clkbuf);
    TDB_NODE* b2 = node(TDB_NODE_OBJ_COMB, ob_buffered);
    edge(reg(ff_buffered), cb);
    edge(cb, b2);
    edge(b2, output_pin(ob_buffered));

    TDB_NODE* logic_comb = node(TDB_NODE_OBJ_COMB, logic);
    edge(reg(ff_behind), logic_comb);
    edge(reg(logic), logic_comb);
    edge(logic_comb, output_pin(ob_logic));

    accessories.exclude_edge(edge(reg(ff_excluded), output_pin(ob_excluded)));

    AMM_ATOM_MOD_MANAGER_IMPL* amm = create_built();
    AMM_ATOM_MOD_TDB_CHECKS checks(amm, &netlist);
    checks.init_atom_hash();
    checks.process_registers_directly_feeding_outputs();
    EXPECT_EQ(flagged(amm,
                      {ff_direct, ob_direct, ff_buffered, clkbuf, ob_buffered, ff_behind, logic, ob_logic, ff_excluded,
                       ob_excluded},
                      AMM_FLAG_DRIVES_IO),
              (V{"top|ff_direct", "top|ff_buffered", "top|logic"}));
}

// The fan-in cone of a clock input: every node of another atom than the
// node it was reached from drives the clock; logic of the register's own
// atom does not, and a register driving a clock ends the walk. Clock sources
// drive their clock.
TEST_F(AmmTdbChecks, ClockDriversAndClockSources) {
    ATOM* ff = add(KIND::FF, "ff");
    ATOM* gate = add(KIND::LUT, "gate");
    ATOM* pad = add(KIND::LUT, "pad");
    ATOM* divider = add(KIND::FF, "divider");
    ATOM* behind_divider = add(KIND::LUT, "behind_divider");
    ATOM* source = add(KIND::LUT, "source");

    TDB_NODE* r = reg(ff);
    TDB_NODE* own = node(TDB_NODE_OBJ_COMB, ff);
    TDB_NODE* gate_out = node(TDB_NODE_OBJ_COMB, gate);
    TDB_NODE* gate_in = node(TDB_NODE_OBJ_COMB, gate);
    TDB_NODE* pin = node(TDB_NODE_OBJ_PIN, pad);
    edge(own, r, TDB_EDGE_FANIN_CLOCK);
    edge(gate_out, own);
    edge(gate_in, gate_out);
    edge(pin, gate_in);
    TDB_NODE* div = reg(divider);
    edge(div, reg(ff), TDB_EDGE_FANIN_CLOCK);
    edge(node(TDB_NODE_OBJ_COMB, behind_divider), div);
    clocks.add_clock(7, {node(TDB_NODE_OBJ_PIN, source)});

    AMM_ATOM_MOD_MANAGER_IMPL* amm = create_built();
    const std::vector<ATOM*> all{ff, gate, pad, divider, behind_divider, source};
    {
        AMM_ATOM_MOD_TDB_CHECKS checks(amm, &netlist);
        checks.init_atom_hash();
        checks.process_atoms_that_drive_clocks();
    }
    EXPECT_EQ(flagged(amm, all, AMM_FLAG_DRIVES_CLOCK), (V{"top|gate", "top|pad", "top|divider"}));
    AMM_ATOM_MOD_TDB_CHECKS checks(amm, &netlist);
    checks.init_atom_hash();
    checks.process_atoms_that_are_clocks();
    EXPECT_EQ(flagged(amm, all, AMM_FLAG_DRIVES_CLOCK), (V{"top|gate", "top|pad", "top|divider", "top|source"}));
}

// Clocks 1 and 2 cross, 3 crosses neither. Registers of clock 2 reaching a
// register of clock 1 through logic are flagged with the logic; a register
// of clock 3, one clocked from the same clock net, a combinational loop and
// the destination register are not.
TEST_F(AmmTdbChecks, ClockDomainCrossings) {
    ATOM* clk_a = add(KIND::LUT, "clk_a");
    ATOM* clk_b = add(KIND::LUT, "clk_b");
    ATOM* clk_c = add(KIND::LUT, "clk_c");
    ATOM* dest = add(KIND::FF, "dest", {DB_IPORT_CLK, DB_IPORT_DATAIN});
    ATOM* same_net = add(KIND::FF, "same_net", {DB_IPORT_CLK});
    ATOM* crossing = add(KIND::FF, "crossing", {DB_IPORT_CLK});
    ATOM* crossing_too = add(KIND::FF, "crossing_too", {DB_IPORT_CLK});
    ATOM* other = add(KIND::FF, "other", {DB_IPORT_CLK});
    ATOM* logic = add(KIND::LUT, "logic");
    ATOM* loop_a = add(KIND::LUT, "loop_a");
    ATOM* loop_b = add(KIND::LUT, "loop_b");
    connect(clk_a, dest, DB_IPORT_CLK);
    connect(clk_a, same_net, DB_IPORT_CLK);
    connect(clk_b, crossing, DB_IPORT_CLK);
    connect(clk_b, crossing_too, DB_IPORT_CLK);
    connect(clk_c, other, DB_IPORT_CLK);

    auto clocked_reg = [&](ATOM* ff, int clock) {
        TDB_NODE* r = reg(ff);
        edge(ipin(ff, DB_IPORT_CLK), r, TDB_EDGE_FANIN_CLOCK);
        clocks.set_register_clocks(r, {clock});
        return r;
    };
    TDB_NODE* r_dest = clocked_reg(dest, 1);
    TDB_NODE* m = node(TDB_NODE_OBJ_COMB, logic);
    // Fan-in lists run newest first: crossing_too is walked after crossing
    // has already answered true.
    edge(clocked_reg(crossing_too, 2), m);
    edge(clocked_reg(same_net, 2), m);
    edge(clocked_reg(crossing, 2), m);
    edge(clocked_reg(other, 3), m);
    edge(m, r_dest);
    TDB_NODE* la = node(TDB_NODE_OBJ_COMB, loop_a);
    TDB_NODE* lb = node(TDB_NODE_OBJ_COMB, loop_b);
    edge(la, lb);
    edge(lb, la);
    edge(la, r_dest);

    const std::vector<ATOM*> all{dest, same_net, crossing, crossing_too, other, logic, loop_a, loop_b};
    AMM_ATOM_MOD_MANAGER_IMPL* amm = create_built();
    // One clock: nothing can cross.
    clocks.add_clock(1, {});
    AMM_ATOM_MOD_TDB_CHECKS single(amm, &netlist);
    single.work();
    EXPECT_EQ(flagged(amm, all, AMM_FLAG_DRIVES_OTHER_CLOCK_DOMAIN), V{});

    clocks.add_clock(2, {});
    clocks.add_clock(3, {});
    clocks.set_clocks_cross_domains(1, 2);
    AMM_ATOM_MOD_TDB_CHECKS checks(amm, &netlist);
    checks.work();
    EXPECT_EQ(flagged(amm, all, AMM_FLAG_DRIVES_OTHER_CLOCK_DOMAIN),
              (V{"top|crossing", "top|crossing_too", "top|logic"}));
    const std::vector<std::uint8_t>& marks = checks.get_node_marks();
    EXPECT_TRUE(std::all_of(marks.begin(), marks.end(), [](std::uint8_t m) { return m == 0; }));
}

// One chain of 300,000 combinational nodes of one atom, far deeper than a
// recursion could go on the thread's stack, between a register of a crossing
// clock, an output pin, a register's clock and a register of the other clock.
TEST_F(AmmTdbChecks, WalksThroughDeepLogic) {
    ATOM* source = add(KIND::FF, "source");
    ATOM* chain = add(KIND::LUT, "chain");
    ATOM* dest = add(KIND::FF, "dest");
    ATOM* clocked = add(KIND::FF, "clocked");
    TDB_NODE* r_source = reg(source);
    TDB_NODE* r_dest = reg(dest);
    clocks.set_register_clocks(r_source, {2});
    clocks.set_register_clocks(r_dest, {1});
    clocks.add_clock(1, {});
    clocks.add_clock(2, {});
    clocks.set_clocks_cross_domains(1, 2);

    constexpr int DEPTH = 300000;
    TDB_NODE* previous = r_source;
    for (int i = 0; i < DEPTH; ++i) {
        TDB_NODE* n = node(TDB_NODE_OBJ_COMB, chain);
        edge(previous, n);
        previous = n;
    }
    edge(previous, r_dest);
    edge(previous, reg(clocked), TDB_EDGE_FANIN_CLOCK);
    edge(previous, output_pin(chain));

    AMM_ATOM_MOD_MANAGER_IMPL* amm = create();
    amm->build_atom_mod_info(true);
    EXPECT_TRUE(amm->aware_of_tdb_netlist_rules());
    const std::vector<ATOM*> all{source, chain, dest, clocked};
    EXPECT_EQ(flagged(amm, all, AMM_FLAG_DRIVES_IO), V{"top|source"});
    EXPECT_EQ(flagged(amm, all, AMM_FLAG_DRIVES_CLOCK), (V{"top|source", "top|chain"}));
    EXPECT_EQ(flagged(amm, all, AMM_FLAG_DRIVES_OTHER_CLOCK_DOMAIN), (V{"top|source", "top|chain"}));
}

// The reported synchronizers: on a family without trait 136 only the marked
// entries, on one with it every entry; none with the break setting; none
// and no error without synchronizer data. Entries naming no node are skipped.
TEST_F(AmmTdbChecks, SynchronizationRegisters) {
    ATOM* plain = add(KIND::FF, "plain");
    ATOM* marked = add(KIND::FF, "marked");
    const int plain_id = reg(plain)->m_id;
    const int marked_id = reg(marked)->m_id;
    const std::vector<ATOM*> all{plain, marked};

    struct CASE {
        const char* name;
        bool with_data;
        DEV_FAMILY_ENUM family;
        bool break_detection;
        V expected;
    };
    const CASE cases[] = {
        {"no data", false, DEV_FAMILY_JADEON, false, {}},
        {"family without the trait", true, DEV_FAMILY_WYVERNEL, false, {"top|marked"}},
        {"family with the trait", true, DEV_FAMILY_JADEON, false, {"top|plain", "top|marked"}},
        {"break setting", true, DEV_FAMILY_JADEON, true, {}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        accessories.set_synchronizer_data(
            c.with_data ? std::optional<TDC_SYNCHRONIZER_LIST>({{plain_id, false}, {marked_id, true}, {9999, true}})
                        : std::nullopt);
        CDB_DB_ENTRIES entries;
        CDB_CHIP_DB_ENTRY chip("top", "SYN_J300_C1");
        chip.set_base_family_enum(c.family);
        entries.set_chip_db_entry(&chip);
        HDB_NAME_MGR mgr(ns.get());
        HDB_NAME_MGR::set_current(&mgr);
        CDB_CMP_ENTRY::set_db_entries_of(ns.get(), &entries);
        if (c.break_detection) cfg_set_value("amm_break_sync_reg_detection", "on");

        AMM_ATOM_MOD_MANAGER_IMPL* amm = create_built();
        AMM_ATOM_MOD_TDB_CHECKS checks(amm, &netlist);
        checks.init_atom_hash();
        checks.process_atoms_that_are_synchronization_registers();
        EXPECT_EQ(flagged(amm, all, AMM_FLAG_IS_SYNCHRONIZATION_REGISTER_STA_ONLY), c.expected);

        CDB_CMP_ENTRY::set_db_entries_of(ns.get(), nullptr);
        HDB_NAME_MGR::set_current(nullptr);
        AMM_ATOM_MOD_MANAGER::destroy();
        cfg_clear_all();
    }
}

// Timing assignments of nodes and constraints on atoms and terminals give
// HAS_TIMING_ASSIGNMENT (through the manager's refresh); after a build with
// the timing netlist, the incremental update flags only new clock buffers.
TEST_F(AmmTdbChecks, AssignmentsConstraintsAndTheIncrementalUpdate) {
    ATOM* ff = add(KIND::FF, "ff");
    ATOM* lut = add(KIND::LUT, "lut");
    ATOM* constrained_atom = add(KIND::LUT, "constrained_atom");
    ATOM* constrained_in = add(KIND::LUT, "constrained_in", {DB_IPORT_DATAIN});
    ATOM* constrained_clock = add(KIND::LUT, "constrained_clock");
    ATOM* old_clkbuf = add(KIND::CLKBUF, "old_clkbuf");
    accessories.set_node_timing_assignment(reg(ff));
    accessories.set_node_timing_assignment(node(TDB_NODE_OBJ_COMB, lut));  // no terminal of its own

    CDB_CONSTRAINTS store;
    CDB_CONSTRAINTS_MGR::set_current(&store);
    CDB_CONSTRAINT constraint = store.create_constraint(KSYM(), {"targets"});
    constraint.add_target(0, static_cast<const CDB_ATOM_NODE*>(constrained_atom));
    constraint.add_target(0, static_cast<const CDB_ATOM_ITERM*>(in(constrained_in, DB_IPORT_DATAIN)));
    int clock_object = 0;
    constraint.add_target(0, reinterpret_cast<const CDB_CONSTRAINTS_CLK*>(&clock_object));

    AMM_ATOM_MOD_MANAGER_IMPL* amm = create_built();
    amm->update_atom_mod_tdb_info();
    CDB_CONSTRAINTS_MGR::set_current(nullptr);
    EXPECT_EQ(flagged(amm, {ff, lut, constrained_atom, constrained_in, constrained_clock, old_clkbuf},
                      AMM_FLAG_HAS_TIMING_ASSIGNMENT),
              (V{"top|ff", "top|lut", "top|constrained_atom", "top|constrained_in"}));
    AMM_ATOM_MOD_MANAGER::destroy();

    amm = create();
    amm->build_atom_mod_info(true);
    ATOM* new_clkbuf = add(KIND::CLKBUF, "new_clkbuf");
    ATOM* new_lut = add(KIND::LUT, "new_lut");
    {
        AMM_ATOM_MOD_TDB_CHECKS checks(amm, &netlist);
        checks.update(0);  // no bound: nothing is new
    }
    EXPECT_FALSE(has(amm, new_clkbuf, AMM_FLAG_DRIVES_CLOCK));
    amm->update_atom_mod_lite_info();
    EXPECT_EQ(flagged(amm, {old_clkbuf, new_clkbuf, new_lut}, AMM_FLAG_DRIVES_CLOCK), V{"top|new_clkbuf"});
}

TEST_F(AmmTdbChecks, IgnoreMaskMustHoldEveryTimingFlag) {
    const AMM_FLAGS timing = AMM_ATOM_MOD_TDB_CHECKS::get_timing_mask();
    EXPECT_EQ(timing, flags({6, 8, 10, 35, 37}));
    AMM_FLAGS all_and_more = timing | flags({2, 3});
    EXPECT_TRUE(AMM_ATOM_MOD_TDB_CHECKS::check_ignore_mask(&all_and_more));
    for (int missing : {6, 8, 10, 35, 37}) {
        AMM_FLAGS four = timing;
        four.clear(static_cast<unsigned>(missing));
        EXPECT_FALSE(AMM_ATOM_MOD_TDB_CHECKS::check_ignore_mask(&four)) << missing;
    }
}

// The walks need their services: a missing clock utility or accessories
// object is an internal error naming it.
TEST_F(AmmTdbChecks, WalksNeedTheirServices) {
    add(KIND::FF, "ff");
    AMM_ATOM_MOD_MANAGER_IMPL* amm = create_built();
    AMM_ATOM_MOD_TDB_CHECKS checks(amm, &netlist);
    checks.init_atom_hash();
    tdc_set_clock_util(nullptr);
    EXPECT_EQ(internal_error_of([&] { checks.process_atoms_that_drive_clocks(); }), "m_tdc_clk_util");
    checks.process_atoms_that_are_clocks();  // quietly nothing
    EXPECT_EQ(internal_error_of([&] { AMM_CROSS_CLOCK_DOMAIN_CHECK(&checks, 0); }), "m_tdc_clk_util");
    tdc_set_clock_util(&clocks);
    EXPECT_EQ(internal_error_of([&] { AMM_CROSS_CLOCK_DOMAIN_CHECK(&checks, 0); }), "m_max_tdb_id > 0");
    tdc_set_accessories(nullptr);
    EXPECT_EQ(internal_error_of([&] { checks.process_atoms_that_are_synchronization_registers(); }), "tdc");
    EXPECT_EQ(internal_error_of([&] { checks.get_registered_oterm(nullptr, 2); }), "tdb_node");
}

}  // namespace
}  // namespace amm_test

namespace amm_test {
namespace {

// Settings the rules read once per process: this suite runs in a process of
// its own with amm_read_once_settings.ini (db/amm/test/CMakeLists.txt).
class AmmReadOnceSettings : public AmmTdbChecks {
  protected:
    void SetUp() override {
        if (!cfg_is_on("amm_assert_all_tdb_rules_for_new_atoms", false))
            GTEST_SKIP() << "runs with amm_read_once_settings.ini";
    }
};

// New atoms get the whole timing mask; clock buffers get nothing more of
// their own (their setting is off). A lenient manager built without the
// timing netlist answers operations that need timing flags.
TEST_F(AmmReadOnceSettings, NewAtomsTakeTheTimingMaskAndLenientDecisionsAnswer) {
    add(KIND::LUT, "first");  // the bound of the update is the largest id, 0 would stand for none
    ATOM* old_lut = add(KIND::LUT, "old_lut");
    AMM_ATOM_MOD_MANAGER_IMPL* amm = create();
    amm->build_atom_mod_info(true);
    ATOM* new_lut = add(KIND::LUT, "new_lut");
    ATOM* new_clkbuf = add(KIND::CLKBUF, "new_clkbuf");
    amm->update_atom_mod_lite_info();
    const AMM_FLAGS timing = AMM_ATOM_MOD_TDB_CHECKS::get_timing_mask();
    EXPECT_EQ(amm->get_atom_mod_result(out(old_lut)) & timing, AMM_FLAGS());
    EXPECT_EQ(amm->get_atom_mod_result(out(new_lut)) & timing, timing);
    EXPECT_EQ(amm->get_atom_mod_result(out(new_clkbuf)) & timing, timing);
    AMM_ATOM_MOD_MANAGER::destroy();

    amm = create_built();  // without the timing netlist
    EXPECT_TRUE(amm->atom_mod_allowed_for_operation(old_lut, AMM_OP_DEBUG_DUPLICATE, nullptr, nullptr, nullptr, true));
}

}  // namespace
}  // namespace amm_test

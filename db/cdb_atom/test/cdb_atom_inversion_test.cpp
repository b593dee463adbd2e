// Inversion and global-signal flags: moving an output's inversion into its
// fanout, the global flags of outputs and the global types of their sinks,
// LUT-mask absorption of input inversions, registered outputs and message
// locations.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "db/cdb_atom/test/cdb_atom_event_log.h"
#include "db/cdb_atom/test/cdb_atom_test_atoms.h"
#include "platform/cfg/cfg.h"
#include "platform/hdb/hdb_instance_name.h"
#include "platform/hdb/hdb_namespace.h"
#include "platform/hdb/hut_util.h"
#include "platform/msg/msg.h"
#include "platform/msg/msg_debug.h"
#include "platform/pdb/kdb_model.h"

namespace {

using namespace cdb_atom_test;
using LINES = std::vector<std::string>;

// A register driving three registers (d0, d1, d2) and the clock input of a
// fourth atom.
class CdbAtomInversion : public ::testing::Test {
  protected:
    // Nothing is connected here: each test wires the sinks it needs, so it can invert one or make
    // it virtual first. The names given to the log are the ones that appear in expected event
    // lines such as "INVERSION_CHANGED s0".
    void SetUp() override {
        netlist.set_kdb_model(&model);
        src = make_ff();
        netlist.add_node(src);
        log.name(src, "src");
        q = out(src);
        for (int i = 0; i < 3; ++i) {
            sinks[i] = make_ff();
            netlist.add_node(sinks[i]);
            log.name(sinks[i], "s" + std::to_string(i));
            d[i] = in(sinks[i], DB_IPORT_DATAIN);
        }
        // This atom gets its clock input through add_input, which gives the tests one sink whose
        // usage differs from the DATAIN of the other three.
        clocked = make_ff(false);
        netlist.add_node(clocked);
        log.name(clocked, "clocked");
        clk = add_input(clocked, DB_IPORT_CLK);
    }
    // Some tests end with the model read-only. The members are destroyed after TearDown, so the
    // flag is dropped first and the netlist is torn down with a writable model.
    void TearDown() override { model.set_read_only(false); }

    // The three data sinks go in first and the clock last, so q ends up with fanouts of two
    // usages: DB_IPORT_DATAIN three times and DB_IPORT_CLK once.
    void connect_all() {
        for (CDB_ATOM_ITERM* i : d) q->insert_fanout(i);
        q->insert_fanout(clk);
    }

    // The netlist is given a pointer to this model, so the model is declared before it: members
    // are destroyed in reverse order, and the model outlives the netlist.
    KDB_MODEL model;
    CDB_ATOM_NETLIST netlist;
    EVENT_LOG log;
    TEST_ATOM* src = nullptr;
    TEST_ATOM* sinks[3] = {};
    TEST_ATOM* clocked = nullptr;
    CDB_ATOM_OTERM* q = nullptr;
    CDB_ATOM_ITERM* d[3] = {};
    CDB_ATOM_ITERM* clk = nullptr;
};

TEST_F(CdbAtomInversion, InversionsMoveToFanouts) {
    // One sink starts out inverted so that the test can tell toggling from setting: after the move
    // d[1] must be back to not inverted, while d[0] and d[2] become inverted.
    d[1]->invert();
    d[2]->set_is_virtual(true);  // virtual sinks take the inversion too
    for (CDB_ATOM_ITERM* i : d) q->insert_fanout(i);
    log.take();

    // With no inversion on the output there is nothing to move: the call returns false, logs no
    // event and leaves the inversion d[1] already had.
    EXPECT_FALSE(q->move_invert_to_fanouts());
    EXPECT_TRUE(log.take().empty());
    EXPECT_FALSE(d[0]->is_inverted());
    EXPECT_TRUE(d[1]->is_inverted());

    q->set_invert();
    // Drops whatever set_invert logged itself, so that the list compared below holds the events of
    // the move alone.
    log.take();
    EXPECT_TRUE(q->move_invert_to_fanouts());
    EXPECT_FALSE(q->is_inverted());
    EXPECT_TRUE(d[0]->is_inverted());
    EXPECT_FALSE(d[1]->is_inverted());
    EXPECT_TRUE(d[2]->is_inverted());
    // The order is part of the check: the sinks report in the order they were connected, and the
    // driving atom comes last, once its own inversion is gone.
    EXPECT_EQ(log.take(),
              (LINES{"INVERSION_CHANGED s0", "INVERSION_CHANGED s1", "INVERSION_CHANGED s2", "INVERSION_CHANGED src"}));

    // A read-only netlist refuses before anything changes.
    q->set_invert();
    model.set_read_only(true);
    CDB_ATOM_EXPECT_INTERNAL_ERROR(q->move_invert_to_fanouts(), "CDB Atom is read-only.");
    // Both flags are still those from before the call. A move that got as far as the first sink
    // would have toggled d[0] back to false.
    EXPECT_TRUE(q->is_inverted());
    EXPECT_TRUE(d[0]->is_inverted());
}

TEST_F(CdbAtomInversion, AutoGlobalMarksTheSinksOfOneUsage) {
    connect_all();
    // Being connected to a sink of this usage is not enough; without a mark on the output the
    // answer is false, even with virtual sinks counted.
    EXPECT_FALSE(q->is_global(DB_IPORT_DATAIN, true));

    // No sink used as the port: refused after the walk, nothing marked.
    CDB_ATOM_EXPECT_INTERNAL_ERROR(q->set_auto_global(DB_IPORT_ENA), "found_fanout");
    EXPECT_FALSE(q->is_auto_global());

    q->set_auto_global(DB_IPORT_DATAIN);
    // The call touches the sinks of the named usage alone: the three data inputs go from 0 to 2,
    // and the clock input on the same output stays at 0.
    for (const CDB_ATOM_ITERM* i : d) EXPECT_EQ(i->get_global_type(), 2u);
    EXPECT_EQ(clk->get_global_type(), 0u);
    EXPECT_TRUE(q->is_auto_global());
    // The automatic mark is enough for the plain is_global query; set_global has not been called
    // on this output.
    EXPECT_TRUE(q->is_global());
    EXPECT_TRUE(q->is_global(DB_IPORT_DATAIN, false));
    // The query for one usage also looks at the sinks: the output carries the mark, but its clock
    // sink still has global type 0.
    EXPECT_FALSE(q->is_global(DB_IPORT_CLK, false));

    // The symbol form; then clearing one usage keeps the mark while the
    // other sinks stay global, and clearing the last one drops it.
    q->set_auto_global(dsym_enum_to_symbol(DB_IPORT_CLK));
    EXPECT_EQ(clk->get_global_type(), 2u);
    q->clear_auto_global(DB_IPORT_CLK);
    EXPECT_EQ(clk->get_global_type(), 0u);
    EXPECT_TRUE(q->is_auto_global());
    q->clear_auto_global(dsym_enum_to_symbol(DB_IPORT_DATAIN));
    for (const CDB_ATOM_ITERM* i : d) EXPECT_EQ(i->get_global_type(), 0u);
    EXPECT_FALSE(q->is_auto_global());
    EXPECT_FALSE(q->is_global());
    // Clearing is not idempotent. Once the last global sink is cleared and the mark is gone,
    // another clear is an internal error, so callers must check is_auto_global first.
    CDB_ATOM_EXPECT_INTERNAL_ERROR(q->clear_auto_global(DB_IPORT_DATAIN), "m_is_auto_global");

    // A symbol can be built from a name that is no port type. It then counts as uninitialized, and
    // both symbol overloads refuse it when they need its value.
    const KSYM_SCOPED_SYMBOL<DB_INPUT_PORT_TYPE_NAMESPACE> bogus("NOT_A_PORT_TYPE");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(q->set_auto_global(bogus), "this->is_initialized()");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(q->clear_auto_global(bogus), "this->is_initialized()");
}

TEST_F(CdbAtomInversion, GlobalForAUsageNeedsTheOutputsMark) {
    // A sink keeps its global type when it moves to another output.
    connect_all();
    q->set_auto_global(DB_IPORT_DATAIN);
    // The second output sits on one of the sink registers and starts with no mark of its own, so
    // what it reports later can come just from its own calls and from the sink moved to it.
    CDB_ATOM_OTERM* q2 = out(sinks[0]);
    d[1]->disconnect(CDB_NET_ITERM::CONNECT_STATE_UNCONNECTED);
    q2->insert_fanout(d[1]);
    EXPECT_EQ(d[1]->get_global_type(), 2u);
    // The moved sink still has type 2, yet the answer is false: a usage is global when the output
    // has a mark and a sink of that usage has a global type. Either one alone does not do.
    EXPECT_FALSE(q2->is_global(DB_IPORT_DATAIN, true));

    // Marks the output by hand. The type that d[1] brought along from q now completes the pair, so
    // the query for DATAIN turns true although q2 never had an automatic mark.
    q2->set_global();
    EXPECT_TRUE(q2->is_global());
    EXPECT_FALSE(q2->is_auto_global());
    EXPECT_TRUE(q2->is_global(DB_IPORT_DATAIN, false));
    // The argument decides about the sinks: false drops the mark of the output and leaves d[1] at
    // 2, true also resets the sinks to 0.
    q2->clear_global(false);
    EXPECT_FALSE(q2->is_global());
    EXPECT_EQ(d[1]->get_global_type(), 2u);
    CDB_ATOM_EXPECT_INTERNAL_ERROR(q2->clear_global(true), "m_is_global");
    // The mark has to be set again because clear_global insists on it, whatever the argument; the
    // call just before failed for want of it.
    q2->set_global();
    q2->clear_global(true);
    EXPECT_EQ(d[1]->get_global_type(), 0u);

    // An output can carry both marks at once. While the automatic one is there, clear_global(true)
    // is refused; here q still has it from set_auto_global at the start of the test.
    q->set_global();
    CDB_ATOM_EXPECT_INTERNAL_ERROR(q->clear_global(true), "!m_is_auto_global");
    model.set_read_only(true);
    CDB_ATOM_EXPECT_INTERNAL_ERROR(q2->set_global(), "CDB Atom is read-only.");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(q->clear_auto_global(DB_IPORT_DATAIN), "CDB Atom is read-only.");
    // The sink still has its type, so neither the refused clear_global nor the refused
    // clear_auto_global got as far as the fanouts.
    EXPECT_EQ(d[0]->get_global_type(), 2u);
}

TEST_F(CdbAtomInversion, VirtualSinksCountOnlyThroughVirtual) {
    // The one data sink of q is virtual, so the second argument of is_global alone decides the
    // answer: true counts virtual sinks, false passes over them. The clock sink is real but has
    // another usage and cannot help.
    d[0]->set_is_virtual(true);
    q->insert_fanout(d[0]);
    q->insert_fanout(clk);
    q->set_auto_global(DB_IPORT_DATAIN);
    // Marking does not skip virtual sinks: set_auto_global accepts this one as its found fanout
    // and gives it type 2.
    EXPECT_EQ(d[0]->get_global_type(), 2u);
    EXPECT_TRUE(q->is_global(DB_IPORT_DATAIN, true));
    EXPECT_FALSE(q->is_global(DB_IPORT_DATAIN, false));
}

// An atom that answers is_oterm_registered from the gates inside.
class GATE_STYLE_ATOM : public TEST_ATOM {
  public:
    GATE_STYLE_ATOM() : TEST_ATOM(CDB_ATOM_WYVERNEL_LCELL_COMB_ENUM) {}
    // TEST_ATOM leaves this query unimplemented, and asking it is an internal error, as the plain
    // register in the next test shows. This override passes the question on to the gate-based
    // answer so that it can be tested.
    bool is_oterm_registered(const CDB_ATOM_OTERM* oterm) const override {
        return old_sgate_style_is_oterm_registered(oterm);
    }
};

TEST(CdbAtomRegistered, OutputsAskTheirAtom) {
    // An output with no atom has nobody to ask, so the missing atom is caught before any query is
    // made.
    CDB_ATOM_OTERM lone(nullptr, DB_OPORT_REGOUT);
    CDB_ATOM_EXPECT_INTERNAL_ERROR(lone.is_registered(), "atom_node != 0");
    std::unique_ptr<TEST_ATOM> plain(make_ff());
    CDB_ATOM_EXPECT_INTERNAL_ERROR(out(plain.get())->is_registered(),
                                   "is_oterm_registered() not implemented for this atom type");
    // The atom-wide query asks about its outputs one by one, so it runs into the same error as
    // soon as there is an output to ask about. With no outputs, as below, it simply answers false.
    CDB_ATOM_EXPECT_INTERNAL_ERROR(plain->has_registered_oterm(),
                                   "is_oterm_registered() not implemented for this atom type");

    GATE_STYLE_ATOM atom;
    EXPECT_FALSE(atom.has_registered_oterm());  // no outputs
    CDB_ATOM_OTERM* comb = atom.create_output_term(DB_OPORT_COMBOUT);
    CDB_ATOM_OTERM* sum = atom.create_output_term(DB_OPORT_SUMOUT);
    atom.set_unordered_output_term(comb, 0);
    // The gap makes the walk over the outputs step past an empty slot: the output that later turns
    // registered lies behind it, in slot 2.
    atom.set_unordered_output_term(sum, 2);  // slot 1 stays empty
    auto* logic = new CDB_SGATE_NODE(CDB_SGATE_TYPE_GENERIC, 0, 1);
    auto* reg = new CDB_SGATE_NODE(CDB_SGATE_TYPE_REGISTER, 0, 1);
    logic->set_containing_atom(&atom);
    reg->set_containing_atom(&atom);
    // Both outputs first lead to the generic gate, so nothing is registered. Moving just sum to
    // the register gate changes the answer for sum and for the atom but not for comb: the gate
    // behind an output decides, not its port type.
    comb->set_child_output(logic->get_output(0));
    sum->set_child_output(logic->get_output(0));
    EXPECT_FALSE(atom.has_registered_oterm());
    sum->set_child_output(reg->get_output(0));
    EXPECT_TRUE(sum->is_registered());
    EXPECT_FALSE(comb->is_registered());
    EXPECT_TRUE(atom.has_registered_oterm());
}

TEST(CdbAtomMsgLocation, AddsTheLocationsOfTheOutputsName) {
    std::unique_ptr<HDB_NAMESPACE> ns(HDB_NAMESPACE::create("rev", "top"));
    HDB_SOURCE_COMPONENTS* sources = ns->get_source_components();
    // The index returned here is what ties the instance name to its source file; create_name takes
    // it along with the same source table.
    const unsigned file = sources->add_source_file("/src/top.v", false);
    HDB_INSTANCE_NAME* name =
        HDB_INSTANCE_NAME::create_name(ns->get_action_pt_tree(), "u1|reg", 0, file, sources, true);
    std::unique_ptr<TEST_ATOM> atom(make_ff());
    auto* gate = new CDB_SGATE_NODE(CDB_SGATE_TYPE_REGISTER, 0, 1);
    gate->set_containing_atom(atom.get());

    MSG_W msg;
    // A null output and an output without a name are both accepted and add nothing, so callers can
    // pass on what they have without checking.
    cdb_add_msg_location(&msg, nullptr);
    cdb_add_msg_location(&msg, out(atom.get()));  // no name yet
    EXPECT_TRUE(HUT_UTIL::get_msg_locations(&msg).empty());
    // The name is put on the gate's output, not on the atom's. The atom's output finds it through
    // its child output, which is why the same call now adds locations.
    gate->get_output(0)->set_instance_name(name);
    out(atom.get())->set_child_output(gate->get_output(0));
    cdb_add_msg_location(&msg, out(atom.get()));
    // One name gives a location for each level, innermost first: the register "top|u1|reg", then
    // the instance around it, "top|u1". The top level by itself is not listed.
    EXPECT_EQ(HUT_UTIL::get_msg_locations(&msg),
              (std::vector<HUT_MSG_LOCATION>{{"/src/top.v", "top|u1|reg"}, {"/src/top.v", "top|u1"}}));
    HUT_UTIL::clear_msg_locations(&msg);
}

TEST(CdbLutmask, InvertingAnInputMirrorsTheMask) {
    struct CASE {
        unsigned inputs;
        std::uint64_t value;
        unsigned input;
        std::uint64_t expected;
    };
    // Bit m of a mask is the function's value when the inputs spell m in binary, input 0 lowest.
    // Inverting input k therefore moves bit m to m with bit k flipped: 0x8 is bit 3, which goes to
    // bit 2 (0x4) for input 0 and to bit 1 (0x2) for input 1. In the last row bits 63 and 0 go to
    // 62 and 1.
    const CASE cases[] = {
        {2, 0x8, 0, 0x4},                                      // a AND b -> !a AND b
        {2, 0x8, 1, 0x2},                                      // -> a AND !b
        {2, 0x8, 5, 0x8},                                      // an input the function does not have
        {4, 0xF00FF, 3, 0xFF00},                               // bits above 2^4 are dropped
        {5, 0xFFFF0000, 4, 0x0000FFFF},                        //
        {6, 0xFFFFFFFF00000000ull, 5, 0x00000000FFFFFFFFull},  //
        {6, 0x8000000000000001ull, 0, 0x4000000000000002ull},  //
    };
    for (const CASE& c : cases) {
        CDB_LUTMASK mask(c.inputs);
        mask.set_value(c.value);
        mask.invert_input(c.input);
        EXPECT_EQ(mask.get_value(), c.expected) << c.inputs << " inputs, input " << c.input;
    }
}

// ---------------------------------------------------------------- LUT-mask absorption
// The masks of the six-input functions "input k".
constexpr std::uint64_t X0 = 0xAAAAAAAAAAAAAAAAull;
// Bit m of such a mask is bit k of m; here bits 2, 3, 6, 7 and so on are set. Inverting input k
// turns its mask into the complement, and inverting a different input leaves it as it is, so a
// partly inverted mask shows exactly which region was touched.
constexpr std::uint64_t X1 = 0xCCCCCCCCCCCCCCCCull;
constexpr std::uint64_t X2 = 0xF0F0F0F0F0F0F0F0ull;
constexpr std::uint64_t X3 = 0xFF00FF00FF00FF00ull;
constexpr std::uint64_t X4 = 0xFFFF0000FFFF0000ull;
constexpr std::uint64_t X5 = 0xFFFFFFFF00000000ull;

// A combinational cell of the given type with all its data inputs.
class LCELL_ATOM : public TEST_ATOM {
  public:
    explicit LCELL_ATOM(CDB_ATOM_TYPE type) : TEST_ATOM(type) {}
    // The absorb functions check this along with the atom type, so the type given to the
    // constructor decides which of the two functions accepts the cell.
    bool is_lcell_comb() const override { return true; }
};

// Which outputs of the cell have a fanout.
enum USE : unsigned { NO_USE = 0, COMB = 1, SUM = 2, CARRY = 4 };

class CdbAtomAbsorb : public ::testing::Test {
  protected:
    // A cell of `type` whose outputs in `use` drive a register, with
    // `bits` set; returns the input used as `input`.
    CDB_ATOM_ITERM* make_cell(CDB_ATOM_TYPE type, unsigned use, std::vector<CDB_ATOM_BITS_ENUM> bits,
                              DB_INPUT_PORT_TYPE input) {
        auto* cell = new LCELL_ATOM(type);
        netlist.add_node(cell);
        CDB_ATOM_ITERM* result = nullptr;
        // The ordered inputs depend on the atom type, so the slots are asked for their port
        // instead of using a fixed list.
        for (unsigned slot = 0; slot < cell->get_ordered_input_count(); ++slot) {
            const DB_INPUT_PORT_TYPE port = cell->get_input_port_enum(slot);
            CDB_ATOM_ITERM* i = add_input(cell, port);
            if (port == input) result = i;
        }
        // A port with no ordered slot on this type still has to be testable, so an unconnected
        // unordered input stands in for it and is given the usage below. This is how the misuse
        // tests get an input used as DB_IPORT_CIN.
        if (result == nullptr) result = cell->insert_unordered_fanin(nullptr, false);
        result->set_usage_as(input);
        const std::pair<unsigned, DB_OUTPUT_PORT_TYPE> outputs[] = {
            {COMB, DB_OPORT_COMBOUT}, {SUM, DB_OPORT_SUMOUT}, {CARRY, DB_OPORT_COUT}};
        // All three outputs are created for every cell, but just those flagged in `use` get a
        // fanout: COMB | SUM is 3 and connects the first two. The code under test must thus judge
        // use by fanouts, not by whether an output exists.
        for (const auto& [flag, port] : outputs) {
            CDB_ATOM_OTERM* o = cell->create_output_term(port);
            cell->set_output_term_by_type(o, port, 0);
            if ((use & flag) != 0) sink->insert_unordered_fanin(o, false);
        }
        for (CDB_ATOM_BITS_ENUM bit : bits) cell->set_bit(bit);
        return result;
    }

    void SetUp() override {
        sink = make_ff(false);
        netlist.add_node(sink);
        // The wanted warnings are debug lines, so the level is raised for the length of each test.
        // TearDown removes the setting again so that it does not carry over into other tests.
        cfg_set_value("msg_debug_level", "2");
    }
    void TearDown() override { cfg_clear_value("msg_debug_level"); }

    // The debug lines of this library since the last call.
    LINES take_debug_lines() {
        LINES lines;
        // Lines of other modules are passed over, but the clear below empties the whole capture,
        // theirs included.
        for (const MSG_DEBUG_LINE& line : msg_debug_capture_lines()) {
            if (line.module_tag == "CDB_ATOM") lines.push_back(line.text);
        }
        msg_debug_capture_clear();
        return lines;
    }

    CDB_ATOM_NETLIST netlist;
    TEST_ATOM* sink = nullptr;
};

constexpr CDB_ATOM_BITS_ENUM SHARED = CDB_ATOM_BITS_SHARED_ARITH;
constexpr CDB_ATOM_BITS_ENUM EXTENDED = CDB_ATOM_BITS_EXTENDED_LUT_MODE;

// One call of an absorb function. `mask` goes in and `expected` must come out; when `absorbed` is
// false the two are equal, since a refusal leaves the mask alone. `swap` is the flag after the
// call, and `name` labels a failure.
struct ABSORB_CASE {
    const char* name;
    std::vector<CDB_ATOM_BITS_ENUM> bits;
    unsigned use;
    DB_INPUT_PORT_TYPE input;
    std::uint64_t mask;
    bool absorbed;
    std::uint64_t expected;  // the mask afterwards
    bool swap;
    const char* debug_line;  // null: none
};

TEST_F(CdbAtomAbsorb, CombinationalCell) {
    // Quarter by quarter from the top this is 1234, FF00, 5678, FF00. Inverting input 3 of a
    // four-input mask swaps its bytes, FF00 to 00FF. In the arithmetic rows D does this to bits
    // 0-15 and F to bits 32-47, while 1234 and 5678 must come through unchanged.
    const std::uint64_t M = 0x1234FF005678FF00ull;  // bits 0-15 and 32-47 hold x3 as a four-input mask
    // In extended mode input 4 (E) selects the quarters: with E at 0, bits 0-15 and 32-47 apply
    // and input 2 is C; with E at 1, the other two apply and input 2 is G. So inverting C or G
    // changes just its own quarters of X2. Inverting E exchanges the quarters, which puts C's
    // logic where G's was, and the caller is told to swap the two.
    const ABSORB_CASE cases[] = {
        {"plain, A", {}, COMB, DB_DATA_A, X0, true, ~X0, false, nullptr},
        {"arith and comb, F refused", {}, COMB | SUM, DB_DATA_F, X5, false, X5, false, nullptr},
        {"plain, F", {}, COMB, DB_DATA_F, X5, true, ~X5, false, nullptr},
        {"plain, G lies outside the mask", {}, COMB, DB_DATA_G, M, true, M, false, nullptr},
        {"free cell", {}, NO_USE, DB_DATA_A, X0, false, X0, false, "WARNING !!!  Atom appears to be fo free?"},
        {"shared arith, B",
         {SHARED},
         SUM,
         DB_DATA_B,
         0xFFFFCCCCFFFFCCCCull,
         true,
         0x0000333300003333ull,
         false,
         nullptr},
        {"shared arith, comb used",
         {SHARED},
         COMB | SUM,
         DB_DATA_A,
         X0,
         false,
         X0,
         false,
         "UHOH: Shared arith cell is also using comb out?"},
        {"shared arith, extended",
         {SHARED, EXTENDED},
         SUM,
         DB_DATA_A,
         X0,
         false,
         X0,
         false,
         "UHOH: Shared arith cell is also using extended mode?"},
        {"shared arith, E",
         {SHARED},
         SUM,
         DB_DATA_E,
         X4,
         false,
         X4,
         false,
         "UHOH: Non ABCD data on shared arith cell?"},
        {"extended, D", {EXTENDED}, COMB, DB_DATA_D, X3, true, ~X3, false, nullptr},
        {"extended, E swaps C and G", {EXTENDED}, COMB, DB_DATA_E, X4, true, ~X4, true, nullptr},
        {"extended, C", {EXTENDED}, COMB, DB_DATA_C, X2, true, 0xF0F00F0FF0F00F0Full, false, nullptr},
        {"extended, G", {EXTENDED}, COMB, DB_DATA_G, X2, true, 0x0F0FF0F00F0FF0F0ull, false, nullptr},
        {"extended, arithmetic used",
         {EXTENDED},
         COMB | CARRY,
         DB_DATA_A,
         X0,
         false,
         X0,
         false,
         "UHOH: Extended cell is also using arithmetic"},
        {"arith and comb, C", {}, COMB | SUM, DB_DATA_C, X2, true, ~X2, false, nullptr},
        {"arith, A", {}, SUM, DB_DATA_A, 0xFFFFAAAAFFFFAAAAull, true, 0x0000555500005555ull, false, nullptr},
        {"arith, D", {}, CARRY, DB_DATA_D, M, true, 0x1234FF00567800FFull, false, nullptr},
        {"arith, F", {}, SUM, DB_DATA_F, M, true, 0x123400FF5678FF00ull, false, nullptr},
        {"arith, E", {}, SUM, DB_DATA_E, M, false, M, false, "UHOH: Vanilla arith port is not ABCD-F ?"},
    };
    for (const ABSORB_CASE& c : cases) {
        SCOPED_TRACE(c.name);
        CDB_ATOM_ITERM* iterm = make_cell(CDB_ATOM_WYVERNEL_LCELL_COMB_ENUM, c.use, c.bits, c.input);
        bool swap = true;  // cleared on entry
        std::uint64_t mask = c.mask;
        // Empties the capture after the cell is built, so the lines compared below stem from the
        // absorb call alone.
        msg_debug_capture_clear();
        EXPECT_EQ(cdb_atom_absorb_iterm_inv(iterm, &swap, &mask), c.absorbed);
        EXPECT_EQ(mask, c.expected);
        EXPECT_EQ(swap, c.swap);
        // The comparison is exact: a case without a debug line demands silence, so a refusal with
        // no message, such as F with comb also in use, is told apart from one that warns.
        EXPECT_EQ(take_debug_lines(), c.debug_line != nullptr ? LINES{c.debug_line} : LINES{});
    }
}

TEST_F(CdbAtomAbsorb, CombinationalCellMisuse) {
    bool swap = false;
    std::uint64_t mask = 0;
    CDB_ATOM_ITERM* a = make_cell(CDB_ATOM_WYVERNEL_LCELL_COMB_ENUM, COMB, {}, DB_DATA_A);
    // The pointers are mandatory, and the expected texts are the conditions that fail. Unlike a
    // cell that cannot absorb, which yields false, a wrong call is an internal error.
    CDB_ATOM_EXPECT_INTERNAL_ERROR(cdb_atom_absorb_iterm_inv(nullptr, &swap, &mask), "aiterm");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(cdb_atom_absorb_iterm_inv(a, nullptr, &mask), "swap_c_and_g");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(cdb_atom_absorb_iterm_inv(a, &swap, nullptr), "lut_mask_value");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(
        cdb_atom_absorb_iterm_inv(make_cell(CDB_ATOM_WYVERNEL_LCELL_COMB_ENUM, COMB, {}, DB_IPORT_CIN), &swap, &mask),
        "in_index >= 0 && in_index < 7");
    // One condition covers both wrong atoms: the Jadeon cell passes the first half and fails on
    // its type, the register fails the first half already.
    const char* wrong_atom = "atom->is_lcell_comb() && atom->get_atom_type() != CDB_ATOM_JADEON_LCELL_COMB_ENUM";
    CDB_ATOM_EXPECT_INTERNAL_ERROR(
        cdb_atom_absorb_iterm_inv(make_cell(CDB_ATOM_JADEON_LCELL_COMB_ENUM, COMB, {}, DB_DATA_A), &swap, &mask),
        wrong_atom);
    std::unique_ptr<TEST_ATOM> ff(make_ff());
    CDB_ATOM_EXPECT_INTERNAL_ERROR(cdb_atom_absorb_iterm_inv(in(ff.get(), DB_IPORT_DATAIN), &swap, &mask), wrong_atom);
}

TEST_F(CdbAtomAbsorb, JadeonCombinationalCell) {
    // Here the halves are split by input 5. In arithmetic mode A and D act on the low 32 bits: X0
    // becomes 0xAAAAAAAA55555555. In extended mode C and D are inputs 2 and 3 of the low half, F
    // and G are inputs 2 and 3 of the high half, and H is input 5. Inverting H exchanges the
    // halves, so C and D must trade places with F and G, which the swap flag reports.
    const ABSORB_CASE cases[] = {
        {"arith, A: low half", {}, SUM, DB_DATA_A, X0, true, 0xAAAAAAAA55555555ull, false, nullptr},
        {"arith, D: low half", {}, CARRY, DB_DATA_D, X3, true, 0xFF00FF0000FF00FFull, false, nullptr},
        {"plain, F", {}, COMB, DB_DATA_F, X5, true, ~X5, false, nullptr},
        {"extended, A", {EXTENDED}, COMB, DB_DATA_A, X0, true, ~X0, false, nullptr},
        {"extended, B", {EXTENDED}, COMB, DB_DATA_B, X1, true, ~X1, false, nullptr},
        {"extended, E", {EXTENDED}, COMB, DB_DATA_E, X4, true, ~X4, false, nullptr},
        {"extended, C: low half", {EXTENDED}, COMB, DB_DATA_C, X2, true, 0xF0F0F0F00F0F0F0Full, false, nullptr},
        {"extended, D: low half", {EXTENDED}, COMB, DB_DATA_D, X3, true, 0xFF00FF0000FF00FFull, false, nullptr},
        {"extended, F: input 2, high half",
         {EXTENDED},
         COMB,
         DB_DATA_F,
         X2,
         true,
         0x0F0F0F0FF0F0F0F0ull,
         false,
         nullptr},
        {"extended, G: input 3, high half",
         {EXTENDED},
         COMB,
         DB_DATA_G,
         X3,
         true,
         0x00FF00FFFF00FF00ull,
         false,
         nullptr},
        {"extended, H: input 5, swaps", {EXTENDED}, COMB, DB_DATA_H, X5, true, ~X5, true, nullptr},
    };
    for (const ABSORB_CASE& c : cases) {
        SCOPED_TRACE(c.name);
        CDB_ATOM_ITERM* iterm = make_cell(CDB_ATOM_JADEON_LCELL_COMB_ENUM, c.use, c.bits, c.input);
        // Starts out true so that the rows expecting false also prove that the function resets the
        // flag itself.
        bool swap = true;
        std::uint64_t mask = c.mask;
        EXPECT_EQ(cdb_atom_absorb_iterm_inv_jd(iterm, &swap, &mask), c.absorbed);
        EXPECT_EQ(mask, c.expected);
        EXPECT_EQ(swap, c.swap);
    }
}

TEST_F(CdbAtomAbsorb, JadeonCombinationalCellMisuse) {
    struct CASE {
        std::vector<CDB_ATOM_BITS_ENUM> bits;
        unsigned use;
        DB_INPUT_PORT_TYPE input;
        const char* error;
    };
    // Condition for a cell whose sum or carry output is used: no comb output, no extended mode,
    // and an input from A to D. The first three rows each break one part of it.
    const char* arith = "!real_comb_out && !is_extended_mode && iterm_type <= DB_DATA_D";
    // Condition for the remaining cells. G needs extended mode, so the plain cell fails on it, and
    // a cell with no used output fails because its comb output is not in use. The other function
    // answers false with a warning for such a free cell; this one treats it as an error.
    const char* comb = "real_comb_out && (is_extended_mode || iterm_type <= DB_DATA_F)";
    const CASE cases[] = {
        {{}, SUM | COMB, DB_DATA_A, arith},
        {{}, SUM, DB_DATA_E, arith},
        {{EXTENDED}, CARRY, DB_DATA_A, arith},
        {{}, COMB, DB_DATA_G, comb},
        {{}, NO_USE, DB_DATA_A, comb},
        {{SHARED}, SUM, DB_DATA_A, "!atom->test_bit(CDB_ATOM_BITS_SHARED_ARITH)"},
        {{}, COMB, DB_IPORT_CIN, "iterm_type >= DB_DATA_A && iterm_type <= DB_DATA_H"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.error);
        bool swap = true;
        std::uint64_t mask = X0;
        CDB_ATOM_EXPECT_INTERNAL_ERROR(
            cdb_atom_absorb_iterm_inv_jd(make_cell(CDB_ATOM_JADEON_LCELL_COMB_ENUM, c.use, c.bits, c.input), &swap,
                                         &mask),
            c.error);
        // The checks come before any write, so the caller's mask survives a failed call.
        EXPECT_EQ(mask, X0);
    }
    bool swap = false;
    std::uint64_t mask = 0;
    CDB_ATOM_ITERM* a = make_cell(CDB_ATOM_JADEON_LCELL_COMB_ENUM, COMB, {}, DB_DATA_A);
    CDB_ATOM_EXPECT_INTERNAL_ERROR(cdb_atom_absorb_iterm_inv_jd(nullptr, &swap, &mask), "iterm");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(cdb_atom_absorb_iterm_inv_jd(a, nullptr, &mask), "swap_cd_with_fg");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(cdb_atom_absorb_iterm_inv_jd(a, &swap, nullptr), "lut_mask_value");
    // The two functions divide the cell types between them: this one takes the Jadeon type alone,
    // which is the very type the other one rejects.
    CDB_ATOM_EXPECT_INTERNAL_ERROR(
        cdb_atom_absorb_iterm_inv_jd(make_cell(CDB_ATOM_WYVERNEL_LCELL_COMB_ENUM, COMB, {}, DB_DATA_A), &swap, &mask),
        "atom->is_lcell_comb() && atom->get_atom_type() == CDB_ATOM_JADEON_LCELL_COMB_ENUM");
}

}  // namespace

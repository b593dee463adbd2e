// The base block-model builder and the Liberty builder object: modules,
// instances and pins, the arc direction check, the rule table, the library
// temperature and the unit scalers.
#include "ddb/dcalc/dcalc_bcm_timing_builder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_bcm_timing_common.h"
#include "ddb/dcalc/dcalc_per_corner_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_arcs.h"
#include "ddb/dcalc/dcalc_timing_modules.h"
#include "ddb/dcalc/test/dcalc_liberty_test_util.h"
#include "platform/dev/udm_report.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

// The expected-error checks name the unit that raises the stop as well as its text. A failed
// module lookup belongs to MODULES_UNIT even when the call went through the builder, so the two
// names are not interchangeable.
constexpr const char* UNIT = "ddb/dcalc/dcalc_bcm_timing_builder";
constexpr const char* MODULES_UNIT = "ddb/dcalc/dcalc_timing_modules";

// A common model, its per-corner model and a Liberty builder over them.
struct BUILDER_FIXTURE {
    // With common_model_loaded false the builder may create modules in the common model; with true
    // it checks them against what is already there. The default suits tests that build from
    // nothing.
    explicit BUILDER_FIXTURE(bool common_model_loaded = false, const char* sw_atom_type = "block")
        : modules(sw_atom_type, "rel", DEV_FAMILY_ENUM{}, "key") {
        // The common model is linked before the builder is constructed, because the builder keeps
        // the same pointer in its own m_timing_modules.
        pcm.m_timing_modules = &modules;
        builder = std::make_unique<DCALC_TIMING_NETLIST_LIB_DB>(&pcm, DEV_FAMILY_ENUM{}, common_model_loaded);
    }
    // Declaration order matters: members are destroyed in reverse, so the builder goes before the
    // models it works on. As pcm holds the address of modules and the builder is given the address
    // of pcm, a fixture must stay where it was constructed.
    DCALC_TIMING_MODULES modules;
    DCALC_PER_CORNER_TIMING_MODULES pcm;
    std::unique_ptr<DCALC_TIMING_NETLIST_LIB_DB> builder;

    // Pin and instance names share one string table, so equal names give equal numbers. The
    // wrapper type alone tells a pin id from a sub-instance id.
    DCALC_TIMING_PIN_ID pin(const char* name) const { return DCALC_TIMING_PIN_ID(modules.get_str_id(name)); }
    DCALC_TIMING_SUBINSTANCE_ID sub(const char* name) const {
        return DCALC_TIMING_SUBINSTANCE_ID(modules.get_str_id(name));
    }
};

TEST(DcalcTimingNetlistBuilder, ModulesInstancesAndPins) {
    BUILDER_FIXTURE f;
    // A null per-corner model is refused in the constructor itself, and the message is the text of
    // the failed condition.
    MSG_EXPECT_INTERNAL_ERROR_IN(DCALC_TIMING_NETLIST_LIB_DB(nullptr, DEV_FAMILY_ENUM{}, false), "DCALC",
                                 "timing_model!=NULL", UNIT);

    // A second add_module keeps one block and takes the last liberty flag;
    // every module gets its per-corner entry.
    f.builder->add_module("cell", true);
    // The pointer is kept so that the comparison after the second add_module shows the block was
    // neither replaced nor moved.
    DCALC_TIMING_BLOCK_INFO* cell = f.builder->get_module("cell");
    f.builder->add_module("cell", false);
    EXPECT_EQ(f.builder->get_module("cell"), cell);
    EXPECT_FALSE(cell->is_liberty_module());
    EXPECT_EQ(f.modules.get_bcm_timing_modules().size(), 1u);
    EXPECT_EQ(f.builder->get_module(cell->get_id()), cell);
    // Emptying the per-corner map while the block stays in the common model separates the two
    // effects of add_module: the entry must come back although no new block is created.
    f.pcm.m_per_corner_timing_arcs.clear();
    f.builder->add_module("cell", true);
    EXPECT_TRUE(f.pcm.m_per_corner_timing_arcs.contains(cell->get_id().get_int_data()));

    // Directions: "internal" in any case is a wire pin.
    f.builder->add_pin("cell", "a", "input", true, false);
    f.builder->add_pin("cell", "w", "INTERNAL", true, false);
    EXPECT_EQ(cell->find_pin(f.pin("a"))->m_pin_type, DCALC_PIN_TYPE_INPUT);
    EXPECT_EQ(cell->find_pin(f.pin("w"))->m_pin_type, DCALC_PIN_TYPE_WIRE);
    EXPECT_TRUE(cell->find_pin(f.pin("w"))->m_liberty_pin);
    MSG_EXPECT_INTERNAL_ERROR(f.builder->add_pin("cell", "x", "sideways", true, false), "DCALC",
                              "UNDEFINED PIN MAPPING FOUND, PIN STRING: sideways");

    // Instance names go to the model's string table; the instantiated module
    // is looked up first.
    f.builder->add_module("top", false);
    f.builder->add_instance("top", "u1", "cell");
    const DCALC_TIMING_BLOCK_INFO* top = f.builder->get_module("top");
    ASSERT_TRUE(top->get_sub_instances().contains(f.sub("u1").get_int_data()));
    // Both names are unknown here, yet the error names ghost, which fixes the lookup order. With
    // cell as the instantiated module, the next call gets past that lookup and stops on nowhere.
    MSG_EXPECT_INTERNAL_ERROR_IN(f.builder->add_instance("nowhere", "u2", "ghost"), "DCALC",
                                 "Module ghost does not exist. Did you add it as a timing module?\n", MODULES_UNIT);
    MSG_EXPECT_INTERNAL_ERROR_IN(f.builder->add_instance("nowhere", "u2", "cell"), "DCALC",
                                 "Module nowhere does not exist. Did you add it as a timing module?\n", MODULES_UNIT);

    // The vector starts non-empty to show that the pieces are appended and earlier content is
    // kept. The leading, doubled and trailing slashes yield no empty names, so "/a//b/c/" adds
    // just a, b and c.
    std::vector<std::string> names{"keep"};
    f.builder->get_instance_hierarchy("/a//b/c/", names);
    EXPECT_EQ(names, (std::vector<std::string>{"keep", "a", "b", "c"}));

    DCALC_TIMING_ARCS& arcs = cell->get_timing_arcs();
    // Called twice on purpose: creating the mode again must not stop. The mode's name is the cell
    // name followed by _dcalc_all_modes, and -1 is the id that would mean it was not found.
    create_dcalc_all_modes(arcs, "cell");
    create_dcalc_all_modes(arcs, "cell");
    EXPECT_NE(arcs.get_mode_id("cell_dcalc_all_modes"), -1);
}

TEST(DcalcTimingNetlistBuilder, LoadedCommonModelIsCheckedNotChanged) {
    BUILDER_FIXTURE f(true);
    // The module is put into the common model directly, since a builder told that the model is
    // loaded refuses to create one.
    f.modules.create_module("cell")->set_liberty_module(true);
    // The flag passed here contradicts the stored one, and the stored one wins, unlike in a model
    // still being built. The per-corner entry is made all the same.
    f.builder->add_module("cell", false);
    EXPECT_TRUE(f.builder->get_module("cell")->is_liberty_module());
    EXPECT_TRUE(f.pcm.m_per_corner_timing_arcs.contains(f.modules.get_str_id("cell")));
    MSG_EXPECT_INTERNAL_ERROR_IN(f.builder->add_module("other", true), "DCALC",
                                 "Multicorner check failed - module other doesn't exist in common model", UNIT);
    // The refusal must come before any change, so the failed call leaves no module behind.
    EXPECT_FALSE(f.modules.has_module("other"));
}

// A module with input pins a and b, output z, and a sub-instance u of itself.
struct EDGE_FIXTURE : BUILDER_FIXTURE {
    // Passes false for the loaded flag, because the calls below create both modules. Each module
    // has to exist before its pins are added, and both must exist before u is placed.
    explicit EDGE_FIXTURE(const char* sw_atom_type = "block") : BUILDER_FIXTURE(false, sw_atom_type) {
        builder->add_module("cell", true);
        builder->add_pin("cell", "a", "input", true, false);
        builder->add_pin("cell", "b", "input", true, false);
        builder->add_pin("cell", "z", "output", true, false);
        builder->add_pin("cell", "io", "inout", true, false);
        builder->add_module("top", false);
        builder->add_pin("top", "a", "input", false, false);
        builder->add_pin("top", "z", "output", false, false);
        // The instance u of cell sits inside top. Top's own ports and the pins of u share the
        // names a and z, so an edge within top needs the sub-instance part of the pin id to tell
        // them apart.
        builder->add_instance("top", "u", "cell");
        block = builder->get_module("cell");
        top = builder->get_module("top");
    }
    // A default sub-instance id marks a pin of the block itself, while inner() names the same pin
    // on instance u. Ids from inner() make sense only against top, the block that contains u.
    DCALC_TIMING_EDGE_PIN_ID port(const char* name) const { return {DCALC_TIMING_SUBINSTANCE_ID(), pin(name)}; }
    DCALC_TIMING_EDGE_PIN_ID inner(const char* name) const { return {sub("u"), pin(name)}; }
    const DCALC_TIMING_BLOCK_INFO* block;
    const DCALC_TIMING_BLOCK_INFO* top;
};

TEST(DcalcTimingNetlistBuilder, CheckEdgeJudgesPinDirections) {
    EDGE_FIXTURE f;
    // dcalc_test_internal_error returns this text when nothing stopped, so accepted and refused
    // edges go through a single string comparison.
    const std::string no_error = "<no internal error>";
    struct CASE {
        // Chooses the block handed to check_edge: top for net arcs that touch u, cell for arcs
        // between a cell's own pins.
        bool in_top;
        DCALC_TIMING_EDGE_PIN_ID from, to;
        DCALC_TIMING_TYPE_ENUM type;
        std::string error;
    };
    // Inside top a port's role is reversed: input port a drives the net, so a to u/a is legal
    // although both are inputs, and u/z to z is legal although both are outputs. A pin may feed
    // itself for a minimum pulse width but not for a combinational or setup/hold arc, not even the
    // inout pin io. Rows marked soft look the same as accepted ones, because a warning does not
    // reach the returned text.
    const std::vector<CASE> cases = {
        {false, f.port("a"), f.port("z"), DCALC_TIMING_TYPE_COMBINATIONAL, no_error},
        {false, f.port("z"), f.port("a"), DCALC_TIMING_TYPE_COMBINATIONAL, no_error},  // soft: warns only
        {false, f.port("a"), f.port("b"), DCALC_TIMING_TYPE_SETUP_HOLD, no_error},
        {false, f.port("a"), f.port("z"), DCALC_TIMING_TYPE_SETUP_HOLD, no_error},
        {false, f.port("a"), f.port("a"), DCALC_TIMING_TYPE_MIN_PULSE_WIDTH, no_error},
        {false, f.port("a"), f.port("b"), DCALC_TIMING_TYPE_MIN_PULSE_WIDTH, no_error},  // soft
        {false, f.port("z"), f.port("a"), DCALC_TIMING_TYPE_SETUP_HOLD,
         "TIMING CHECK FAILED: FOUND AN UNEXPECTED SETUP_HOLD EDGE IN cell BETWEEN z (output) AND a (input)"},
        {false, f.port("a"), f.port("a"), DCALC_TIMING_TYPE_COMBINATIONAL,
         "Unexpected self feeding COMBINATIONAL edge in cell pin a"},
        {false, f.port("io"), f.port("io"), DCALC_TIMING_TYPE_SETUP_HOLD,
         "Unexpected self feeding SETUP_HOLD edge in cell pin io"},
        {true, f.port("a"), f.inner("a"), DCALC_TIMING_TYPE_NET_RC, no_error},
        {true, f.inner("z"), f.port("z"), DCALC_TIMING_TYPE_NET_RC, no_error},
        {true, f.inner("z"), f.inner("a"), DCALC_TIMING_TYPE_NET_RC, no_error},
        {true, f.inner("a"), f.inner("z"), DCALC_TIMING_TYPE_NET_RC, no_error},  // soft
    };
    for (const CASE& c : cases) {
        // The block must match the row's pin ids, both for the check and for the pin names printed
        // on failure.
        const DCALC_TIMING_BLOCK_INFO* block = c.in_top ? f.top : f.block;
        EXPECT_EQ(dcalc_test_internal_error([&] { f.builder->check_edge(block, c.from, c.to, c.type); }), c.error)
            << block->get_pin_str(c.from) << " -> " << block->get_pin_str(c.to) << " "
            << get_timing_type_string(c.type);
    }

    // The waiver lets a self-feeding arc through.
    f.modules.add_check_waiver("test_self_feeding_edge");
    EXPECT_EQ(dcalc_test_internal_error(
                  [&] { f.builder->check_edge(f.block, f.port("a"), f.port("a"), DCALC_TIMING_TYPE_COMBINATIONAL); }),
              no_error);

    // A top-level block model takes a misdirected check arc as a warning.
    EDGE_FIXTURE soc("soc_top");
    // The same z to a setup/hold edge stops in the table above, where the model's type is "block".
    // The type string given to the fixture is the one difference.
    EXPECT_EQ(dcalc_test_internal_error([&] {
                  soc.builder->check_edge(soc.block, soc.port("z"), soc.port("a"), DCALC_TIMING_TYPE_SETUP_HOLD);
              }),
              no_error);
}

TEST(DcalcTimingNetlistBuilder, RuleStatusFailsForGoodAndSendsFailuresWhenAsked) {
    UDM_DI_DASHBOARD& dashboard = UDM_REPORT::get_di_dashboard();
    // The dashboard is reached through UDM_REPORT and outlives the builder, so it is cleared
    // before and after. Otherwise rules and results would carry over into other tests.
    dashboard.clear();
    dashboard.register_rule("LIB_A");
    dashboard.register_rule("LIB_B");
    BUILDER_FIXTURE f;
    // A rule's statuses combine like a logical and: true, false, true ends as false, so a later
    // pass cannot hide a failure. The last argument asks for sending; the first call asks for it,
    // but at that point there is no failure to send.
    f.builder->set_di_rule_status(true, "LIB_A", true);
    f.builder->set_di_rule_status(false, "LIB_A", false);
    f.builder->set_di_rule_status(true, "LIB_A", false);
    EXPECT_FALSE(f.builder->get_di_rule_status().find("LIB_A")->second);
    EXPECT_EQ(dashboard.get_rule_status("LIB_A"), -1);  // recorded, not sent

    f.builder->set_di_rule_status(true, "LIB_B", true);
    // Sending covers the failures recorded so far, not just the rule named in the call: LIB_A
    // failed earlier without being sent and now reads 1. LIB_B passed, so it keeps -1. A rule the
    // dashboard has not registered must not cause a stop.
    f.builder->set_di_rule_status(false, "LIB_UNREGISTERED", true);  // sends the failures at once
    EXPECT_EQ(dashboard.get_rule_status("LIB_A"), 1);
    EXPECT_EQ(dashboard.get_rule_status("LIB_B"), -1);
    dashboard.clear();
}

TEST(DcalcTimingNetlistBuilder, ReportsAndDumps) {
    BUILDER_FIXTURE f;
    FIO_TEMP_DIR dir;
    // The dot graph of the top instance: here a top module wired in -> out.
    DCALC_TIMING_BLOCK_INFO* top = f.modules.create_module("top");
    top->create_pin(DCALC_TIMING_PIN_ID(top->create_str_id("in")), DCALC_PIN_TYPE_INPUT, false);
    top->create_pin(DCALC_TIMING_PIN_ID(top->create_str_id("out")), DCALC_PIN_TYPE_OUTPUT, false);
    // Expansion comes first because it creates the pin instances. The graph below is sized by
    // their number, and the lookup of "top/in" and "top/out" needs their hierarchical names.
    f.modules.expand_hierarchy(top, "top");
    // The graph is replaced by an edgeless one with a node for each pin instance, so a pin
    // instance id can serve directly as a node index.
    f.modules.get_full_graph() = DCALC_TIMING_MODULES::FULL_GRAPH(f.modules.get_num_pin_instances(), KGL::NULL_DATA{});
    f.modules.get_full_graph().add_edge(f.modules.get_pin_inst_id("top/in").get_int_data(),
                                        f.modules.get_pin_inst_id("top/out").get_int_data(),
                                        DCALC_TIMING_EDGE_RELATIVE_HANDLE{});
    // The whole file is compared as one string, so any change to the header, the spacing or the
    // edge colour of the dump shows up here.
    EXPECT_TRUE(f.builder->dump_dot_file(dir.at("g.dot").c_str()));
    std::ifstream dot(dir.at("g.dot"));
    std::stringstream text;
    text << dot.rdbuf();
    EXPECT_EQ(text.str(),
              "digraph bcm {\ncenter = true\nsize=\"7.5,10\"\nfontsize=30\n\"top/in\" -> \"top/out\" "
              "[color=gray];\n}\n");
    // An unopenable output file is said and fails.
    EXPECT_FALSE(f.builder->dump_nets(dir.at("no/such/dir/nets.txt").c_str()));
    EXPECT_FALSE(f.builder->report_annotated_parasitics_pt(dir.at("no/such/dir/pt.txt").c_str()));
    EXPECT_TRUE(f.builder->dump_nets(dir.at("nets.txt").c_str()));

    // No nets read and none annotated: the alignment rule passes.
    testing::internal::CaptureStdout();
    // The report is written to standard output, so it runs between the start of the capture and
    // its collection. The checks look for the opening and closing banners, which shows that it ran
    // to its end.
    EXPECT_TRUE(f.builder->report_annotated_parasitics(false));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("---------------- annotated parasitics report ------------------\n"), std::string::npos);
    EXPECT_NE(out.find("---------------- end of connection section report ------------------\n"), std::string::npos);
    EXPECT_TRUE(f.builder->get_di_rule_status().find("LIB_SPEF_FILE_SHOULD_ALIGN_WITH_LIB_AND_VERILOG_FILE")->second);
}

// ---------------------------------------------------------------- Liberty builder

TEST(DcalcTimingNetlistLibDb, ObjectStateAndLoading) {
    DCALC_TIMING_MODULES modules("block", "rel", DEV_FAMILY_ENUM{}, "key");
    DCALC_PER_CORNER_TIMING_MODULES pcm;
    pcm.m_timing_modules = &modules;
    // The family given to the constructor sets the flag without a call to set_family. The values
    // checked below are the starting state; 25 is also what remains when no library states a
    // temperature.
    DCALC_TIMING_NETLIST_LIB_DB wyvernel(&pcm, DEV_FAMILY_WYVERNEL_II, false);
    EXPECT_TRUE(wyvernel.m_wyvernel_family);
    EXPECT_EQ(wyvernel.m_timing_modules, &modules);
    EXPECT_EQ(wyvernel.m_delay_type, "max");
    EXPECT_EQ(wyvernel.m_liberty_temperature, 25);
    // The comparison ignores case but takes the whole name, so "wyvernel2" does not match. The
    // false rows follow the true ones, so they also show that set_family clears the flag and does
    // not just set it.
    for (const auto& [name, expected] : std::vector<std::pair<const char*, bool>>{
             {"WyVeRnEl", true}, {"wyvernel", true}, {"wyvernel2", false}, {"", false}}) {
        wyvernel.set_family(name);
        EXPECT_EQ(wyvernel.m_wyvernel_family, expected) << name;
    }

    UDM_DI_DASHBOARD& dashboard = UDM_REPORT::get_di_dashboard();
    FIO_TEMP_DIR dir;
    DCALC_TIMING_NETLIST_LIB_DB builder(&pcm, DEV_FAMILY_ENUM{}, false);
    const char* rule = "LIB_LIBERTY_FILE_SYNTAX_SHOULD_FOLLOW_SYNOPSYS_LIBERTY_FILE_SPEC";
    // The outcome of a load is both returned and recorded under the syntax rule. The later failure
    // on a missing file turns the recorded pass into a failure, but the dashboard still reads -1
    // afterwards.
    EXPECT_TRUE(builder.load_liberty(dir.write("a.lib", "library (a) { cell (c) { } }\n").c_str()));
    EXPECT_TRUE(builder.get_di_rule_status().find(rule)->second);
    EXPECT_FALSE(builder.load_liberty(dir.at("missing.lib").c_str()));
    EXPECT_FALSE(builder.get_di_rule_status().find(rule)->second);
    EXPECT_EQ(dashboard.get_rule_status(rule), -1);

    // Bit blasting ends the loading phase, and repeating it is harmless. The file refused
    // afterwards is the one that loaded well above, so the stop is due to the order of calls and
    // not to the file's content.
    builder.bit_blast_liberty();
    EXPECT_TRUE(builder.m_bit_blasted);
    builder.bit_blast_liberty();
    MSG_EXPECT_INTERNAL_ERROR_IN(builder.load_liberty(dir.at("a.lib").c_str()), "DCALC",
                                 "Liberty files must be loaded before verilog", UNIT);
}

// The walk positioned on the first `library` group of the tree.
DCALC_LIBERTY_DFS_ITERATOR library_walk(const DCALC_LIBERTY_DB_MGR& db) {
    DCALC_LIBERTY_DFS_ITERATOR keys(db);
    // The end test comes first and the null test precedes get_string, because a position of the
    // walk may have no key. Without a library group the returned walk is at its end.
    while (!keys.at_end() && !(keys.current_key() != nullptr && keys.current_key()->get_string() == "library")) {
        keys.advance();
    }
    return keys;
}

TEST(DcalcTimingNetlistLibDb, UnitScalers) {
    // Valid slew attributes shared by the rows that test other units. They give a transition scale
    // of 1 * 100 / (80 - 20), about 1.667.
    const std::string units_ok =
        "  slew_derate_from_library : 1 ; slew_lower_threshold_pct_rise : 20 ; slew_upper_threshold_pct_rise : 80 ;\n";
    struct CASE {
        std::string attributes;
        // Expected scales relative to ns, pf and full-swing transition time. The scalers run in
        // the order time, capacitance, current, transition, so those after a stop keep their
        // starting 0. With the unit PF, for example, time is 1 while the other two are 0.
        float time, cap, transition;
        std::string error;  // of the first scaler that stops
        // Relative to mA: 1uA gives 0.001 and 1A gives 1000. The default of 1 also covers
        // libraries without a current_unit, which is optional, unlike the time and capacitance
        // units.
        float current = 1.0f;
    };
    const std::string none = "<no internal error>";
    // The transition scale is derate * 100 / (upper - lower), so the second row gives 0.5 * 100 /
    // (70 - 30) = 1.25. Equal thresholds would divide by zero and a zero derate would wipe out
    // each slew, so both stop. Units are matched as text, not as numbers: "1.0ns" is refused
    // although it equals 1ns, and PF is refused because case counts.
    const std::vector<CASE> cases = {
        {"time_unit : \"1ns\" ; capacitive_load_unit (1, ff) ;" + units_ok, 1.0f, 0.001f, 100.0f / 60.0f, none},
        {"time_unit : \"1ps\" ; capacitive_load_unit (1,pf) ; current_unit : \"1mA\" ;"
         "slew_derate_from_library : 0.5 ; slew_lower_threshold_pct_rise : 30 ; slew_upper_threshold_pct_rise : 70 ;",
         0.001f, 1.0f, 1.25f, none},
        // Every time and current unit the format allows has its scale.
        {"time_unit : \"10ps\" ; capacitive_load_unit (1,pf) ;" + units_ok, 0.01f, 1.0f, 100.0f / 60.0f, none},
        {"time_unit : \"100ps\" ; capacitive_load_unit (1,ff) ;" + units_ok, 0.1f, 0.001f, 100.0f / 60.0f, none},
        {"time_unit : \"1ns\" ; capacitive_load_unit (1,ff) ; current_unit : \"1uA\" ;" + units_ok, 1.0f, 0.001f,
         100.0f / 60.0f, none, 0.001f},
        {"time_unit : \"1ns\" ; capacitive_load_unit (1,ff) ; current_unit : \"100uA\" ;" + units_ok, 1.0f, 0.001f,
         100.0f / 60.0f, none, 0.1f},
        {"time_unit : \"1ns\" ; capacitive_load_unit (1,ff) ; current_unit : \"1A\" ;" + units_ok, 1.0f, 0.001f,
         100.0f / 60.0f, none, 1000.0f},
        // A unit the library states wrongly is the read error of its file.
        {"time_unit : \"20ps\" ;", 0, 0, 0, "time_unit is 20ps instead of ps or ns in the library L: in library (L)"},
        {"time_unit : \"1.0ns\" ;", 0, 0, 0, "time_unit is 1.0ns instead of ps or ns in the library L: in library (L)"},
        {"capacitive_load_unit (1,pf) ;", 0, 0, 0, "time_unit specifier is missing in the library L: in library (L)"},
        {"time_unit : 1ns ; capacitive_load_unit (1,PF) ;", 1.0f, 0, 0,
         "capacitive_load_unit is PF instead of pf or ff in the library L: in library (L)"},
        {"time_unit : 1ns ; capacitive_load_unit : 1 ;", 1.0f, 0, 0,
         "capacitive load unit specifier has fewer than 2 entries in the library L: capacitive_load_unit holds 1 "
         "entry, not a number and a unit; give both, such as capacitive_load_unit (1, ff): in library (L)"},
        {"time_unit : 1ns ;", 1.0f, 0, 0, "capacitive_load_unit specifier is missing in the library L: in library (L)"},
        {"time_unit : 1ns ; capacitive_load_unit (0,pf) ;", 1.0f, 0, 0,
         "!DCALC_FLOAT_COMPARE::is_equal(unit, 0): capacitive_load_unit scale 0 reads as 0, not a positive number, "
         "in the library L: every capacitance of the library would be 0; give a positive number and pf or ff, such "
         "as capacitive_load_unit (1, ff): capacitive_load_unit of library (L)"},
        {"time_unit : 1ns ; capacitive_load_unit (1,pf) ; current_unit : \"2mA\" ;", 1.0f, 1.0f, 0,
         "Unrecognized current unit 2mA in library L: in library (L)"},
        {"time_unit : 1ns ; capacitive_load_unit (1,pf) ; slew_derate_from_library : 1 ;", 1.0f, 1.0f, 0,
         "slew_lower_threshold_pct_rise does not exist in the library L: in library (L)"},
        {"time_unit : 1ns ; capacitive_load_unit (1,pf) ; slew_derate_from_library : 0 ;"
         "slew_lower_threshold_pct_rise : 20 ; slew_upper_threshold_pct_rise : 80 ;",
         1.0f, 1.0f, 0, "gen_compare_floats(slew_derate_from_library, 0.0): slew_derate_from_library of library (L)"},
        {"time_unit : 1ns ; capacitive_load_unit (1,pf) ; slew_derate_from_library : 1 ;"
         "slew_lower_threshold_pct_rise : 50 ; slew_upper_threshold_pct_rise : 50 ;",
         1.0f, 1.0f, 0,
         "gen_compare_floats(double(slew_upper_threshold_pct_rise - slew_lower_threshold_pct_rise), (double)0.0): "
         "in library (L)"},
    };
    FIO_TEMP_DIR dir;
    for (const CASE& c : cases) {
        // New models and a new builder for each row keep a single library in the tree. A shared
        // builder would let library_walk find the first row's library again.
        DCALC_TIMING_MODULES modules("block", "rel", DEV_FAMILY_ENUM{}, "key");
        DCALC_PER_CORNER_TIMING_MODULES pcm;
        pcm.m_timing_modules = &modules;
        DCALC_TIMING_NETLIST_LIB_DB builder(&pcm, DEV_FAMILY_ENUM{}, false);
        // Loading succeeds for the rows with bad units too: the parser accepts the attributes, and
        // the scalers are what judges them.
        ASSERT_TRUE(builder.load_liberty(dir.write("u.lib", "library (L) {\n" + c.attributes + "\n}\n").c_str()));
        const DCALC_LIBERTY_DFS_ITERATOR keys = library_walk(builder.m_liberty_db);
        float time = 0, cap = 0, transition = 0;
        const std::string error = dcalc_test_library_stop([&] {
            time = builder.find_time_unit_scaler(keys);
            cap = builder.find_capacitance_unit_scaler(keys);
            // Compared inside the lambda, so a row with a bad current_unit stops here before the
            // comparison, and the transition scaler is not reached.
            EXPECT_EQ(builder.find_current_unit_scaler(keys), c.current) << c.attributes;
            transition = builder.find_transition_time_scaler(keys);
        });
        EXPECT_EQ(error, c.error) << c.attributes;
        // Time and capacitance must equal the expected float exactly. The transition scale comes
        // from a division, so it is compared with a small rounding tolerance.
        EXPECT_EQ(time, c.time) << c.attributes;
        EXPECT_EQ(cap, c.cap) << c.attributes;
        EXPECT_FLOAT_EQ(transition, c.transition) << c.attributes;
    }

    // Outside a library every scaler stops first.
    BUILDER_FIXTURE f;
    ASSERT_TRUE(f.builder->load_liberty(dir.write("c.lib", "cell (c) { time_unit : 1ns ; }\n").c_str()));
    // This walk is not advanced, so it stands at the file's top level. The time_unit inside the
    // cell does not help, because the scaler first requires an enclosing library.
    const DCALC_LIBERTY_DFS_ITERATOR keys(f.builder->m_liberty_db);
    EXPECT_EQ(dcalc_test_library_stop([&] { f.builder->find_time_unit_scaler(keys); }),
              "keys.exists(\"library\"): in the file's top level");
}

TEST(DcalcTimingNetlistLibDb, UnitRuleFailuresAreSentBeforeTheStop) {
    UDM_DI_DASHBOARD& dashboard = UDM_REPORT::get_di_dashboard();
    dashboard.clear();
    const char* rule = "LIB_TIME_UNIT_SPECIFIER_SHOULD_EITHER_BE_NS_OR_PS";
    // The rule has to be registered for the dashboard to hold a status for it.
    dashboard.register_rule(rule);
    BUILDER_FIXTURE f;
    FIO_TEMP_DIR dir;
    ASSERT_TRUE(f.builder->load_liberty(dir.write("u.lib", "library (L) { time_unit : 1s ; }\n").c_str()));
    const DCALC_LIBERTY_DFS_ITERATOR keys = library_walk(f.builder->m_liberty_db);
    // Any stop will do here, as the wording is covered by the table of unit scalers. Status 1
    // afterwards shows that the failure was sent before the stop ended the scaler; sending it
    // later would lose it.
    EXPECT_NE(dcalc_test_library_stop([&] { f.builder->find_time_unit_scaler(keys); }), "<no internal error>");
    EXPECT_EQ(dashboard.get_rule_status(rule), 1);
    dashboard.clear();
}

TEST(DcalcTimingNetlistLibDb, TemperatureFromLibraries) {
    // The second argument is the whole body of the operating condition, so a caller can also leave
    // the temperature out by passing another attribute.
    const auto library = [](const char* name, const char* temperature) {
        return std::string("library (") + name + ") { operating_conditions (tt) { " + temperature + " } }\n";
    };
    struct CASE {
        std::vector<std::string> files;
        std::string waiver;
        bool found;
        // Checked even when the row ends in a stop, so it also fixes what the builder holds after
        // a failure.
        int temperature;
        std::string error;
    };
    const std::string none = "<no internal error>";
    // Temperatures become whole degrees by dropping the fraction: 25.9 agrees with 25, and -40.5
    // becomes -40, not -41. The first library's value is kept, so 25 stands after the clash with
    // 100, with or without the waiver. A library without operating conditions is passed over, but
    // a condition that lacks a temperature stops the read.
    const std::vector<CASE> cases = {
        {{"library (a) { cell (c) { } }\n"}, "", false, 25, none},
        {{library("a", "temperature : 25 ;"), library("b", "temperature : 25.9 ;")}, "", true, 25, none},
        {{library("a", "temperature : -40.5 ;")}, "", true, -40, none},
        {{library("a", "temperature : 25 ;"), library("b", "temperature : 100 ;")},
         "",
         true,
         25,
         "Inconsistent temperatures in loaded libraries b - temperature:100 | a - temperature:25; the line "
         "allow_inconsistent_temperatures:true in a check waiver file given to load_check_waiver_file before "
         "link_design reads libraries of different temperatures together: temperature of library (b) / "
         "operating_conditions (tt)"},
        {{library("a", "temperature : 25 ;"), library("b", "temperature : 100 ;")},
         "allow_inconsistent_temperatures:true",
         true,
         25,
         none},
        {{library("a", "temperature : 25 ;"), library("b", "temperature : 100 ;")},
         "allow_inconsistent_temperatures:true,false",
         true,
         25,
         "waiver.size() == 1: the check waiver allow_inconsistent_temperatures takes one value, true or false, not "
         "true,false (load_check_waiver_file)"},
        {{library("a", "temperature : 25 ;"), library("b", "process : 1 ;")},
         "",
         true,
         25,
         "Temperature attribute does not exist in b: in library (b) / operating_conditions (tt)"},
    };
    FIO_TEMP_DIR dir;
    for (const CASE& c : cases) {
        BUILDER_FIXTURE f;
        // Waivers have to be in the model before the temperatures are read. The text is a name, a
        // colon and comma-separated values, so "true,false" counts as two values and is refused.
        if (!c.waiver.empty()) f.modules.add_check_waiver(c.waiver);
        // Each library gets its own file name, and the files go into one builder in order, which
        // decides whose temperature comes first.
        for (std::size_t i = 0; i < c.files.size(); ++i) {
            ASSERT_TRUE(f.builder->load_liberty(dir.write("t" + std::to_string(i) + ".lib", c.files[i]).c_str()));
        }
        // Starts as the opposite of the expected answer, so a result that was not assigned cannot
        // pass. After a stop it keeps this value, which is why it is compared only for rows
        // without an error.
        bool found = !c.found;
        EXPECT_EQ(dcalc_test_library_stop([&] { found = f.builder->load_temperature_from_liberty(); }), c.error)
            << c.files.back();
        if (c.error == none) {
            EXPECT_EQ(found, c.found) << c.files.back();
        }
        EXPECT_EQ(f.builder->m_liberty_temperature, c.temperature) << c.files.back();
    }
}

// The record of the first pin group of the tree.
DCALC_TIMING_NETLIST_LIB_DB::DCALC_BCM_PIN_INFO pin_record_of(const DCALC_LIBERTY_DB_MGR& db) {
    // The tree must hold a pin group, because the loop ends only on finding one.
    DCALC_LIBERTY_DFS_ITERATOR keys(db);
    while (!(keys.current_key() != nullptr && keys.current_key()->get_string() == "pin")) keys.advance();
    return DCALC_TIMING_NETLIST_LIB_DB::DCALC_BCM_PIN_INFO(keys);
}

TEST(DcalcTimingNetlistLibDb, PinRecordsFromTheWalk) {
    BUILDER_FIXTURE f;
    FIO_TEMP_DIR dir;
    ASSERT_TRUE(f.builder->load_liberty(dir.write("p.lib",
                                                  "library (L) { cell (c) {\n"
                                                  "  pin (a) { direction : input ; }\n"
                                                  "  pin (t) { direction : output ; constant : true ; }\n"
                                                  "  pin (f) { direction : output ; constant : false ; }\n"
                                                  "} }\n")
                                            .c_str()));
    // The module is created before the walk, so that initialize_pin has a block to put the pins
    // in.
    f.builder->add_module("c", true);
    // Collects records and stop messages in walk order, so one comparison checks the content, the
    // sequence and the place of the error.
    std::vector<std::string> seen;
    for (DCALC_LIBERTY_DFS_ITERATOR keys(f.builder->m_liberty_db); !keys.at_end(); keys.advance()) {
        if (keys.current_key() == nullptr || keys.current_key()->get_string() != "pin") continue;
        const std::string error = dcalc_test_library_stop([&] {
            // Constructing the record reads the enclosing cell's name as well as the pin's
            // attributes. For pin f the constructor itself stops on constant : false, so no "c/f"
            // entry is pushed and initialize_pin is not reached.
            const DCALC_TIMING_NETLIST_LIB_DB::DCALC_BCM_PIN_INFO pin(keys);
            seen.push_back(pin.m_cell_name + "/" + pin.m_pin_name + ":" + pin.m_direction +
                           (pin.m_constant ? ":constant" : ""));
            f.builder->initialize_pin(pin, true);
        });
        // The text returned when nothing stopped begins with "<no"; anything else is a real
        // message and is kept.
        if (!error.starts_with("<no")) seen.push_back(error);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"c/a:input", "c/t:output:constant",
                                              "!strcmp(keys[\"constant\"].c_str(), \"true\"): a constant pin's "
                                              "constant is true: constant of library (L) / cell (c) / pin (f)"}));
    const DCALC_TIMING_BLOCK_INFO* cell = f.builder->get_module("c");
    EXPECT_EQ(cell->find_pin(f.pin("t"))->m_pin_type, DCALC_PIN_TYPE_OUTPUT);
    EXPECT_TRUE(cell->find_pin(f.pin("a"))->m_liberty_pin);

    // A record of an unused cell is passed over before any check.
    f.modules.add_unused_liberty_cell("gone");
    // Starts from a valid record and spoils the direction, which would stop add_pin. Having no
    // error therefore shows that the unused-cell test comes first, and the last check shows that
    // no module is created for the cell.
    DCALC_TIMING_NETLIST_LIB_DB::DCALC_BCM_PIN_INFO unused = pin_record_of(f.builder->m_liberty_db);
    unused.m_cell_name = "gone";
    unused.m_direction = "sideways";
    EXPECT_EQ(dcalc_test_internal_error([&] { f.builder->initialize_pin(unused, true); }), "<no internal error>");
    EXPECT_FALSE(f.modules.has_module("gone"));
}

TEST(DcalcTimingNetlistLibDb, BuildStopsOnMissingTopOrOperatingCondition) {
    BUILDER_FIXTURE f;
    MSG_EXPECT_INTERNAL_ERROR_IN(f.builder->build(nullptr), "DCALC", "top_level_module != NULL", UNIT);
    // No module named top exists either, yet the stop is about the operating condition, so that is
    // checked before the top module is looked up. The fixture sets no condition, which leaves
    // m_op_cond empty.
    MSG_EXPECT_INTERNAL_ERROR_IN(f.builder->build("top"), "DCALC", "!m_op_cond.empty()", UNIT);
    EXPECT_FALSE(f.builder->m_bit_blasted);  // stopped before any step
}

}  // namespace

// The skeleton steps of the Liberty builder: modules, pins, instances and
// modes from small Liberty and netlist texts, the trait file, and the
// classifiers of table groups.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "ddb/dcalc/dcalc_bcm_timing_common.h"
#include "ddb/dcalc/dcalc_bcm_type_traits.h"
#include "ddb/dcalc/test/dcalc_bcm_liberty_fixture.h"
#include "ddb/dcalc/test/dcalc_liberty_test_util.h"
#include "ddb/dcalc/test/dcalc_read_error_test_util.h"
#include "platform/msg/test/msg_expect_internal_error.h"
#include "platform/msg/test/msg_test_scope.h"

namespace {

constexpr const char* UNIT = "ddb/dcalc/dcalc_bcm_timing_builder";

bool in_default_process() { return std::getenv("DD_SETTINGS_FILE") == nullptr; }

// "name:type" of each pin of the module, in pin ordinal order.
std::string pins_of(const DCALC_TIMING_MODULES& model, const char* module) {
    std::vector<std::pair<int, std::string>> pins;
    for (const auto& [id, entry] : model.get_module_info(module)->get_pin_table())
        pins.emplace_back(entry.first,
                          model.get_string_database().get_string(id) + ":" + get_pin_type_str(entry.second.m_pin_type));
    std::sort(pins.begin(), pins.end());
    std::string out;
    for (const auto& [ordinal, text] : pins) out += (out.empty() ? "" : " ") + text;
    return out;
}

// "instance:module" of each sub-instance, in ordinal order.
std::string instances_of(const DCALC_TIMING_MODULES& model, const char* module) {
    std::vector<std::pair<int, std::string>> subs;
    for (const auto& [id, entry] : model.get_module_info(module)->get_sub_instances())
        subs.emplace_back(entry.first,
                          model.get_string_database().get_string(id) + ":" + entry.second->get_module_name());
    std::sort(subs.begin(), subs.end());
    std::string out;
    for (const auto& [ordinal, text] : subs) out += (out.empty() ? "" : " ") + text;
    return out;
}

// Two cells listed with their pins out of name order, a bus whose pins take
// its direction, a pin without any direction, a cell the netlist leaves
// unused, and a second operating condition that is not the default.
const char* const CELLS = R"(
  operating_conditions (ss) { process : 1.3; }
  cell (INV) {
    pin (Y) { direction : output; }
    pin (A) { direction : input; capacitance : 0.01; }
  }
  cell (BUF) {
    bus (D) {
      direction : input;
      capacitance : 0.02;
      pin (D[1]) { }
      pin (D[0]) { }
    }
    pin (Z) { direction : output; }
    pin (NC) { }
    pin (I) { direction : internal; }
  }
  cell (SPARE) { pin (A) { direction : input; capacitance : 0.01; } }
)";

// A top module with two ports, two leaf instances and one edge (whose
// `pin` group carries no direction), and a netlist port of a leaf cell that
// conflicts with its Liberty direction.
const char* const NETLIST =
    "{module={m0}}{leaf_cell={c0}}{leaf_cell={c1}}\n"
    "{_KEY_=m0}{cell=top}{port={p1}}{port={p0}}{instance={i0}}{instance={i1}}{edge={e0}}\n"
    "{_KEY_=p0}{pin=a}{direction=input}\n"
    "{_KEY_=p1}{pin=y}{direction=output}\n"
    "{_KEY_=i0}{cell=top}{instance=u2}{instance_type=BUF}\n"
    "{_KEY_=i1}{cell=top}{instance=u1}{instance_type=INV}\n"
    "{_KEY_=e0}{pin=A}{related_pin=Z}{pin_instance=u1}{related_instance=u2}\n"
    "{_KEY_=c0}{cell=INV}{port={p2}}\n"
    "{_KEY_=p2}{pin=Y}{direction=input}\n"
    "{_KEY_=c1}{cell=BUF}\n";

class DcalcBuilderModules : public MSG_TEST_SCOPE {
  protected:
    DCALC_BCM_LIBERTY_FIXTURE m_fixture;
    DCALC_TIMING_NETLIST_LIB_DB& m_builder = *m_fixture.m_builder;
    DCALC_TIMING_MODULES& m_model = m_fixture.m_modules;
};

TEST_F(DcalcBuilderModules, ModulesPinsAndInstancesOfBothTrees) {
    m_fixture.read_liberty(dcalc_test_library("lib1", CELLS));
    m_fixture.read_netlist(NETLIST);
    m_model.add_unused_liberty_cell("SPARE");

    ASSERT_TRUE(m_builder.build_modules());
    EXPECT_TRUE(m_model.get_module_info("INV")->is_liberty_module());
    EXPECT_TRUE(m_model.get_module_info("BUF")->is_liberty_module());
    EXPECT_FALSE(m_model.get_module_info("top")->is_liberty_module());
    EXPECT_FALSE(m_model.has_module("SPARE"));
    EXPECT_EQ(m_fixture.m_per_corner->m_per_corner_timing_arcs.size(), 3u);
    EXPECT_FLOAT_EQ(m_fixture.m_per_corner->m_vcc, 0.9f);
    // The default operating condition matches; "ss" does not and its
    // process is not 1.0: one failure fails each rule.
    const auto& rules = m_builder.get_di_rule_status();
    EXPECT_FALSE(rules.find("LIB_DEFAULT_OPERATING_CONDITIONS_SHOULD_MATCH_OPERATING_CONDITIONS")->second);
    EXPECT_FALSE(rules.find("LIB_PROCESS_AND_NOM_PROCESS_SPECIFIER_UNDER_OPERATING_CONDITIONS_SHOULD_BE_1.0")->second);

    ASSERT_TRUE(m_builder.build_pins());
    // Sorted by pin name, not file order; bus bits take the bus direction,
    // "internal" is a wire, a pin without direction is left out, and the
    // netlist's conflicting "Y" keeps the Liberty definition.
    EXPECT_EQ(pins_of(m_model, "INV"), "A:input Y:output");
    EXPECT_EQ(pins_of(m_model, "BUF"), "D[0]:input D[1]:input I:wire Z:output");
    EXPECT_EQ(pins_of(m_model, "top"), "a:input y:output");
    EXPECT_FALSE(m_model.get_module_info("top")->find_pin(DCALC_TIMING_PIN_ID(m_model.get_str_id("a")))->m_liberty_pin);
    EXPECT_TRUE(m_model.get_module_info("INV")->find_pin(DCALC_TIMING_PIN_ID(m_model.get_str_id("A")))->m_liberty_pin);

    ASSERT_TRUE(m_builder.build_instances());
    EXPECT_EQ(instances_of(m_model, "top"), "u2:BUF u1:INV");
}

TEST_F(DcalcBuilderModules, OperatingConditionsRulesPassOnAMatchingLibrary) {
    m_fixture.read_liberty(dcalc_test_library("lib1", "cell (INV) { }"));
    ASSERT_TRUE(m_builder.build_modules());
    const auto& rules = m_builder.get_di_rule_status();
    EXPECT_TRUE(rules.find("LIB_DEFAULT_OPERATING_CONDITIONS_SHOULD_MATCH_OPERATING_CONDITIONS")->second);
    EXPECT_TRUE(rules.find("LIB_PROCESS_AND_NOM_PROCESS_SPECIFIER_UNDER_OPERATING_CONDITIONS_SHOULD_BE_1.0")->second);
}

TEST_F(DcalcBuilderModules, UnknownPinDirectionStopsTheBuild) {
    m_fixture.read_liberty("cell (X) { pin (A) { direction : sideways; } }");
    ASSERT_TRUE(m_builder.build_modules());
    MSG_EXPECT_INTERNAL_ERROR(m_builder.build_pins(), "DCALC", "UNDEFINED PIN MAPPING FOUND, PIN STRING: sideways");
}

TEST(DcalcBuilderMulticorner, LoadedCommonModelMustCoverEveryLibertyModule) {
    DCALC_BCM_LIBERTY_FIXTURE fixture(true);
    fixture.m_modules.create_module("OLD")->set_liberty_module(true);
    fixture.m_modules.create_module("netlist_only");
    MSG_EXPECT_INTERNAL_ERROR_IN(fixture.m_builder->build_modules(), "DCALC",
                                 "Multicorner check failed - module OLD missing in corner", UNIT);
    fixture.m_per_corner->m_per_corner_timing_arcs[fixture.m_modules.get_str_id("OLD")];
    EXPECT_TRUE(fixture.m_builder->build_modules());
}

// ---------------------------------------------------------------- modes

// "attribute=value" of every condition of a mode, in order.
std::string conditions_of(const DCALC_TIMING_ARCS& arcs, const char* mode) {
    std::vector<std::pair<KSYM, std::string>> conditions;
    arcs.get_conditions_in_mode(mode, conditions);
    std::string out;
    for (const auto& [attribute, value] : conditions)
        out += (out.empty() ? "" : " ") + std::string(attribute.cname()) + "=" + value;
    return out;
}

TEST_F(DcalcBuilderModules, AttributeInfoRegistersModesWithSortedSettings) {
    m_fixture.read_liberty(dcalc_test_library("lib1", R"(
      cell (C) {
        bcm_attribute_info (m1) { speed : fast; attribute_setting : "a/b"; }
        bcm_attribute_info (m2) { }
      }
      cell (SPARE) { bcm_attribute_info (m3) { } })"));
    m_model.add_unused_liberty_cell("SPARE");
    ASSERT_TRUE(m_builder.build_modules());
    ASSERT_TRUE(m_builder.build_attribute_info());
    const DCALC_TIMING_ARCS& arcs = m_model.get_module_info("C")->get_timing_arcs();
    std::vector<std::string> modes;
    arcs.get_mode_list(modes);
    std::sort(modes.begin(), modes.end());
    EXPECT_EQ(modes, (std::vector<std::string>{"C_dcalc_all_modes", "m1", "m2"}));
    EXPECT_EQ(conditions_of(arcs, "m1"), "a=b speed=fast");
    EXPECT_EQ(conditions_of(arcs, "m2"), "");
}

TEST_F(DcalcBuilderModules, ModeNamesMayNotRepeatUnderOneOperatingCondition) {
    // Two files whose libraries share their default operating conditions.
    m_fixture.read_liberty(dcalc_test_library("lib1", "cell (C) { bcm_attribute_info (m1) { } }"));
    m_fixture.read_liberty(dcalc_test_library("lib2", "cell (D) { bcm_attribute_info (m1) { } }"));
    ASSERT_TRUE(m_builder.build_modules());
    const std::string error = dcalc_test_read_error([&] { m_builder.build_attribute_info(); });
    EXPECT_NE(error.find(": library lib2 with operating conditions tt already has mode_name m1, Can't allow "
                         "duplicate mode name definitions: in library (lib2) / cell (D) / bcm_attribute_info (m1)"),
              std::string::npos)
        << error;
}

TEST_F(DcalcBuilderModules, SubBlockSettingsAreRecordedInTheParent) {
    struct CASE {
        const char* setting;
        const char* error;  // null: well formed
    };
    for (const CASE& c : {CASE{"x//y", nullptr}, CASE{"x/", "x/"}, CASE{"a/b/c", "a/b/c"}}) {
        SCOPED_TRACE(c.setting);
        DCALC_BCM_LIBERTY_FIXTURE fixture;
        fixture.read_liberty(dcalc_test_library(
            "lib1",
            std::string("cell (P) { } cell (S) { bcm_name : P; bcm_attribute_info (m1) { attribute_setting : \"") +
                c.setting + "\"; } }"));
        DCALC_TIMING_NETLIST_LIB_DB& builder = *fixture.m_builder;
        ASSERT_TRUE(builder.build_modules());
        const char* rule = "LIB_BCM_ATTRIBUTES_FORMAT_UNDER_BCM_ATTRIBUTE_INFO_SECTION";
        if (c.error == nullptr) {
            ASSERT_TRUE(builder.build_attribute_info());
            const auto& attributes = fixture.m_modules.get_module_info("P")->get_attribute_to_sub_module_set();
            ASSERT_TRUE(attributes.contains("x"));
            EXPECT_EQ(attributes.find("x")->second, std::set<int>{fixture.m_modules.get_str_id("S")});
            EXPECT_TRUE(builder.get_di_rule_status().find(rule)->second);
        } else {
            const std::string error = dcalc_test_read_error([&] { builder.build_attribute_info(); });
            EXPECT_NE(error.find(std::string(": Expect attributes in the form attribute_setting : "
                                             "<attr_name>/<value> -> found: ") +
                                 c.error + ": in library (lib1) / cell (S) / bcm_attribute_info (m1)"),
                      std::string::npos)
                << error;
            EXPECT_FALSE(builder.get_di_rule_status().find(rule)->second);
        }
    }
}

TEST_F(DcalcBuilderModules, ExtractModeIdsOfTimingGroups) {
    m_fixture.read_liberty(dcalc_test_library("lib1", R"(
      cell (C) {
        bcm_attribute_info (m2) { speed : fast; }
        pin (Y) {
          timing () { related_pin : A; mode (modes, "m1  m2"); mode (single); }
        }
        pin (Z) { timing () { related_pin : A; } }
      })"));
    ASSERT_TRUE(m_builder.build_modules());
    ASSERT_TRUE(m_builder.build_attribute_info());
    DCALC_TIMING_ARCS& arcs = m_model.get_module_info("C")->get_timing_arcs();
    const int m2 = arcs.get_mode_id("m2");

    std::vector<std::int32_t> ids;
    DCALC_LIBERTY_DFS_ITERATOR moded = m_fixture.walk_to("C", "timing");
    m_builder.extract_mode_ids(ids, moded, arcs, "C");
    // m1 is new and registered; m2 keeps the settings it was defined with.
    EXPECT_EQ(ids, (std::vector<std::int32_t>{arcs.get_mode_id("m1"), m2}));
    EXPECT_GE(ids[0], 0);
    EXPECT_EQ(conditions_of(arcs, "m2"), "speed=fast");

    DCALC_LIBERTY_DFS_ITERATOR plain = moded;
    for (plain.advance(); plain.current_key() == nullptr || plain.current_key()->get_string() != "timing";)
        plain.advance();
    ids.clear();
    m_builder.extract_mode_ids(ids, plain, arcs, "C");
    EXPECT_EQ(ids, (std::vector<std::int32_t>{arcs.get_mode_id("C_dcalc_all_modes")}));

    // Over a loaded common model unknown names are not registered.
    DCALC_BCM_LIBERTY_FIXTURE loaded(true);
    loaded.read_liberty(dcalc_test_library("lib1", "cell (C) { timing () { mode (modes, \"m7\"); } }"));
    DCALC_TIMING_ARCS fresh;
    ids.clear();
    loaded.m_builder->extract_mode_ids(ids, loaded.walk_to("C", "timing"), fresh, "C");
    EXPECT_EQ(ids, (std::vector<std::int32_t>{-1}));
    EXPECT_EQ(fresh.get_mode_count(), 0);
}

// ---------------------------------------------------------------- traits

TEST_F(DcalcBuilderModules, TraitFileSetsEveryNamedTrait) {
    m_builder.add_bcm_traits(m_fixture.m_dir.write("t1", "io_48\nlab").c_str());
    EXPECT_TRUE(m_model.get_bcm_traits().has_trait(DCALC_TRAIT_IO_48));
    EXPECT_TRUE(m_model.get_bcm_traits().has_trait(DCALC_TRAIT_LAB));
    const std::string missing = m_fixture.m_dir.at("missing");
    EXPECT_EQ(dcalc_test_read_error([&] { m_builder.add_bcm_traits(missing.c_str()); }),
              "Cannot read " + missing + ": No such file or directory");

    // A line naming no trait fails the read at its line, before the model
    // takes any trait of the file.
    struct CASE {
        const char* text;
        int number;        // of the line refused
        const char* line;  // the line refused
    };
    for (const CASE& c :
         {CASE{"jd_clock\n\nio_48\n", 2, ""}, CASE{"jd_clock\nlab \n", 2, "lab "}, CASE{"lab\r\n", 1, "lab\r"}}) {
        SCOPED_TRACE(c.text);
        const std::string path = m_fixture.m_dir.write("t2", c.text);
        EXPECT_EQ(dcalc_test_read_error([&] { m_builder.add_bcm_traits(path.c_str()); }),
                  "Cannot read " + path + " at line " + std::to_string(c.number) + ": Unrecognized trait " + c.line);
        EXPECT_FALSE(m_model.get_bcm_traits().has_trait(DCALC_TRAIT_JD_CLOCK));
    }
}

// ---------------------------------------------------------------- table groups

TEST_F(DcalcBuilderModules, TableGroupsAreClassifiedByTheirKind) {
    m_fixture.read_liberty(dcalc_test_library("lib1", R"(
      cell (C) { pin (Y) { timing () {
        cell_rise (t_cr) { } fall_transition (t_ft) { } rise_constraint (t_rc) { }
        receiver_capacitance1_fall (t_r1) { } receiver_capacitance2_rise (t_r2) { }
        output_current_fall () { } mystery () { }
      } } })"));
    struct CASE {
        const char* group;
        const char* table_type;  // null: not asked (no template name)
        int wave;
        int component;
    };
    for (const CASE& c : {CASE{"cell_rise", "t_cr", DCALC_RISE, DELAY_COMPONENT_DELAY},
                          CASE{"fall_transition", "t_ft", DCALC_FALL, DELAY_COMPONENT_SLEW},
                          CASE{"rise_constraint", "t_rc", DCALC_RISE, DELAY_COMPONENT_DELAY},
                          CASE{"receiver_capacitance1_fall", "t_r1", DCALC_FALL, DELAY_COMPONENT_RECEIVER_CAP1},
                          CASE{"receiver_capacitance2_rise", "t_r2", DCALC_RISE, DELAY_COMPONENT_RECEIVER_CAP2},
                          CASE{"output_current_fall", nullptr, DCALC_FALL, DELAY_COMPONENT_OUTPUT_CURRENT},
                          CASE{"mystery", nullptr, 0xFF, DELAY_COMPONENT_DELAY}}) {
        SCOPED_TRACE(c.group);
        const DCALC_LIBERTY_DFS_ITERATOR keys = m_fixture.walk_to("C", c.group);
        if (c.table_type != nullptr) {
            EXPECT_EQ(get_delay_table_type(keys), c.table_type);
        }
        EXPECT_EQ(static_cast<int>(get_wave_type(keys)), c.wave);
        EXPECT_EQ(static_cast<int>(get_component_type(keys)), c.component);
    }
    std::string text;
    m_fixture.walk_to("C", "mystery").current_group()->get_string(text);
    // The group's empty name is GS.
    const std::string note = "(GS stands for an empty value: nothing, or \"\", where a value or a name goes)";
    const std::string error = dcalc_test_read_error([&] { get_delay_table_type(m_fixture.walk_to("C", "mystery")); });
    EXPECT_NE(error.find(": UNKNOWN TRANSITION TYPE: " + text + " " + note + ": in library (lib1) / cell (C)"),
              std::string::npos)
        << error;
}

// ---------------------------------------------------------------- checks under settings

// Runs with enable_strict_timing_checks on (dcalc_bcm_builder_strict.ini).
class DcalcBuilderStrictChecks : public DcalcBuilderModules {
  protected:
    void SetUp() override {
        DcalcBuilderModules::SetUp();
        if (in_default_process() || !enable_strict_timing_checks()) GTEST_SKIP() << "runs with the strict settings";
    }
};

TEST_F(DcalcBuilderStrictChecks, InputPinsNeedACapacitance) {
    m_fixture.read_liberty(dcalc_test_library("lib1", R"(
      cell (U) { pin (L) { direction : Input; } }
      cell (C) {
        bus (D) { capacitance : 0.1; pin (D[0]) { direction : input; } }
        pin (O) { direction : output; }
        pin (B) { direction : inout; }
      })"));
    // U's pin is not checked (the direction differs in letter case), and as
    // an unused cell it gets no pin.
    m_model.add_unused_liberty_cell("U");
    ASSERT_TRUE(m_builder.build_modules());
    if (bypass_ie_on_timing_checks()) {
        testing::internal::CaptureStdout();
        EXPECT_TRUE(m_builder.build_pins());
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "TIMING CHECK FAILED: capacitance specifier is missing in the pin B in the cell C\n");
        return;
    }
    // The read error of the library, its reason first.
    EXPECT_EQ(dcalc_test_library_stop([&] {
                  m_builder.build_pins();
              }).rfind("capacitance specifier is missing in the pin B in the cell C", 0),
              0u);
    m_model.add_check_waiver("test_pin_capacitance:C:B");
    EXPECT_TRUE(m_builder.build_pins());
}

TEST_F(DcalcBuilderStrictChecks, AttributeInfoPresenceChecks) {
    // A mode group outside any cell: with the bypass, the presence message
    // and then the soft failure; modes registered before stay.
    m_fixture.read_liberty(
        dcalc_test_library("lib1", "cell (C) { bcm_attribute_info (m1) { } } bcm_attribute_info (m9) { }"));
    ASSERT_TRUE(m_builder.build_modules());
    if (!bypass_ie_on_timing_checks()) {
        // The read error of the library, its reason first.
        EXPECT_EQ(dcalc_test_library_stop([&] {
                      m_builder.build_attribute_info();
                  }).rfind("cell specifier is missing in the library lib1", 0),
                  0u);
    } else {
        testing::internal::CaptureStdout();
        EXPECT_FALSE(m_builder.build_attribute_info());
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "TIMING CHECK FAILED: cell specifier is missing in the library lib1\n"
                  "BCM_ATTRIBUTES entry must contain cell and bcm_attribute_info entries");
        EXPECT_GE(m_model.get_module_info("C")->get_timing_arcs().get_mode_id("m1"), 0);
    }

    // A library without default operating conditions: with the bypass the
    // read of the missing value still stops.
    DCALC_BCM_LIBERTY_FIXTURE bare;
    bare.read_liberty("library (lib2) { cell (D) { bcm_attribute_info (m1) { } } }");
    DCALC_TIMING_NETLIST_LIB_DB::DCALC_MODES_SEEN modes;
    const DCALC_LIBERTY_DFS_ITERATOR keys = bare.walk_to("D", "bcm_attribute_info");
    const char* missing = "default_operating_conditions specifier is missing in the library lib2";
    if (!bypass_ie_on_timing_checks()) {
        // The read error of the library, its reason first.
        EXPECT_EQ(dcalc_test_library_stop([&] { bare.m_builder->test_attribute_info(keys, modes); }).rfind(missing, 0),
                  0u);
        return;
    }
    testing::internal::CaptureStdout();
    // The read error of the library, its reason first.
    EXPECT_EQ(dcalc_test_library_stop([&] {
                  bare.m_builder->test_attribute_info(keys, modes);
              }).rfind("No matching string value was found", 0),
              0u);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string("TIMING CHECK FAILED: ") + missing + "\n");
}

}  // namespace

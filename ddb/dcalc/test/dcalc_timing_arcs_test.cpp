/*
 * Drives the parser of bit-vector conditions, the catalogue of modes built on it, and the
 * four-element timing data, by direct calls with small literal inputs. Modes enter the catalogue
 * through register_attribute_settings, which splits "attribute/value" texts and hands bit-vector
 * values to the parser; a mode's id is its place in the order of registration. An instance
 * configuration then looks up its attributes in that catalogue, so modes have to be registered
 * before values are set. The configuration's two settings vectors go back to the catalogue, which
 * answers with mode ids or a joined name. Bad input is expected to raise internal errors with
 * exact texts.
 */
#include "ddb/dcalc/dcalc_timing_arcs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_bcm_timing_common.h"
#include "ddb/dcalc/dcalc_instance_config.h"
#include "ddb/dcalc/dcalc_netlist_parser.h"
#include "ddb/dcalc/dcalc_timing_data.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

// Passed with each internal error expected in this file, as the unit it has to come from.
constexpr const char* ARCS_UNIT = "ddb/dcalc/dcalc_timing_arcs";

// Symbols are compared with those the catalogue stores, so they have to come from the same
// namespace.
KSYM sym(const char* name) { return KSYM::use(bcm_namespace(), name); }

// Also checks that the expression keeps its whole source text, including a tail the parser does
// not read, as in "(b1) and more".
DCALC_DISJ_EXPRESSION parse(const std::string& text) {
    DCALC_DISJ_EXPRESSION e;
    EXPECT_TRUE(DCALC_EXPRESSION_PARSER::parse_expression(text, e));
    EXPECT_EQ(e.m_debug_str, text);
    return e;
}

// Terms as (mask, values) pairs, in text order.
std::vector<std::pair<std::uint64_t, std::uint64_t>> terms(const DCALC_DISJ_EXPRESSION& e) {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> out;
    for (const DCALC_CONJ_EXPRESSION& t : e.m_expressions) out.emplace_back(t.m_mask, t.m_values);
    return out;
}

// A term's mask holds the bits it tests and its values the bits that have to be 1. For "(!b0 &
// b2)" the mask is 1 + 4 = 5 and the values are 4, since b0 has to be 0.
TEST(DcalcExpressionParser, AcceptedExpressions) {
    using TERMS = std::vector<std::pair<std::uint64_t, std::uint64_t>>;
    // Bit 63 is the highest index accepted. The one has to be a 64-bit unsigned value, because
    // shifting a plain int that far is undefined.
    const std::uint64_t top = std::uint64_t{1} << 63;
    struct CASE {
        const char* text;
        TERMS expected;
    };
    // A "b" without digits counts as bit 0, and blanks may stand between any two tokens.
    // Parentheses are not balanced: "((b0)" and "(b0))" both give the term {1, 1}. After a term
    // the parser goes on just for a "|", so other trailing text is dropped. In the last row the
    // middle term has mask 2 + 4 = 6 and values 4.
    const CASE cases[] = {
        {"(b3)", {{8, 8}}},
        {"(!b0 & b2)", {{5, 4}}},
        {"((b1)) | (b2)", {{2, 2}, {4, 4}}},
        {"(b)", {{1, 1}}},
        {"( ! b 3 )", {{8, 0}}},
        {"(b63)", {{top, top}}},
        {"(b1&!b1)", {{2, 2}}},  // a negation never clears a bit
        {"(b1) and more", {{2, 2}}},
        {"((b0)", {{1, 1}}},
        {"(b0))", {{1, 1}}},
        {"(b0)|((!b1&b2))|(b5)", {{1, 1}, {6, 4}, {32, 32}}},
    };
    for (const CASE& c : cases) EXPECT_EQ(terms(parse(c.text)), c.expected) << c.text;
}

// The index in a message is the zero-based position where the expected character was missing. In
// "(b1&)" that is 4, the closing parenthesis; in "(b1" it is 3, one past the end. A tab does not
// count as a blank. An index too large for an int gives the same message as b64, so it must not
// wrap round into the valid range.
TEST(DcalcExpressionParser, MalformedExpressionsNameTextPositionAndCharacter) {
    struct CASE {
        const char* text;
        const char* message;
    };
    const CASE cases[] = {
        {"b1", "Invalid DNF algabraic expression in b1 index 0 expecting ("},
        {"(b1", "Invalid DNF algabraic expression in (b1 index 3 expecting )"},
        {"x|y", "Invalid DNF algabraic expression in x|y index 0 expecting ("},
        {"(\tb1)", "Invalid DNF algabraic expression in (\tb1) index 1 expecting b"},
        {"(b1&)", "Invalid DNF algabraic expression in (b1&) index 4 expecting b"},
        {"(b1)|", "Invalid DNF algabraic expression in (b1)| index 5 expecting ("},
        {"", "Invalid DNF algabraic expression in  index 0 expecting ("},
        {"(b64)", "Currently we only support conditional expressions on bit vectors up to 64 bits"},
        {"(b99999999999)", "Currently we only support conditional expressions on bit vectors up to 64 bits"},
    };
    for (const CASE& c : cases) {
        // A new expression for each text, so nothing that a failed parse left behind reaches the
        // next one.
        DCALC_DISJ_EXPRESSION e;
        MSG_EXPECT_INTERNAL_ERROR_IN(DCALC_EXPRESSION_PARSER::parse_expression(c.text, e), "DCALC", c.message,
                                     ARCS_UNIT);
    }
}

// The helpers share one convention: a position of -1 means an earlier step found nothing, and they
// pass it through instead of reading the text.
TEST(DcalcExpressionParser, Primitives) {
    int pos = -1;
    // The last argument says whether the character is required, yet a start of -1 returns -1
    // without an error even then. On success the result is the position after the character: in "
    // (" it stands at 2, so 3 comes back.
    EXPECT_EQ(DCALC_EXPRESSION_PARSER::slurp("(", -1, '(', true), -1);
    EXPECT_EQ(DCALC_EXPRESSION_PARSER::slurp("  (", 0, '(', true), 3);
    EXPECT_EQ(DCALC_EXPRESSION_PARSER::slurp("  x", 0, '(', false), -1);
    // With the position still at -1 the index is 0, and the digits of "b12" are not read.
    EXPECT_EQ(DCALC_EXPRESSION_PARSER::get_bit_index("b12", pos), 0);
    // Starts behind the "b", skips the blank, reads 12 and stops at 4, on the parenthesis that the
    // caller still has to consume.
    pos = 1;
    EXPECT_EQ(DCALC_EXPRESSION_PARSER::get_bit_index("b 12)", pos), 12);
    EXPECT_EQ(pos, 4);
    pos = 0;
    // False stands for a negated bit. The call consumes the "b" too, so the position ends at 4,
    // where the digits would start.
    EXPECT_FALSE(DCALC_EXPRESSION_PARSER::get_bit_value(" ! b", pos));
    EXPECT_EQ(pos, 4);
}

// A module with three attributes: "speed" (basic), "ctl" (bit vector) and
// "sel" (basic), and the modes of the selection table below.
class DcalcTimingArcsModes : public ::testing::Test {
  protected:
    // The order of these calls fixes the ids 0 to 6 that the tests below spell out, so a new mode
    // belongs at the end.
    void SetUp() override {
        // Without settings there is nothing to fail, so id 0 turns up in each selection below. It
        // is left out of the names built from a configuration.
        arcs.register_attribute_settings("cell_dcalc_all_modes", {});
        arcs.register_attribute_settings("fast", {"speed/fast"});
        arcs.register_attribute_settings("slow", {"speed/slow"});
        // Basic settings of a mode have to hold together, but two expressions on the same
        // attribute are alternatives: ctl may satisfy either "(b0&!b2)" or "(b5)".
        arcs.register_attribute_settings("fast_ctl", {"speed/fast", "ctl/(b0&!b2)", "ctl/(b5)"});
        // One attribute has one value in a configuration, so x and y cannot both hold and this
        // mode is not selected by sel=x or sel=y.
        arcs.register_attribute_settings("impossible", {"sel/x", "sel/y"});
        // The repeated setting files the mode twice under x, and sel=x has to satisfy both entries
        // for the mode to be selected.
        arcs.register_attribute_settings("twice", {"sel/x", "sel/x"});
        arcs.register_attribute_settings("ctl_only", {"ctl/(b1)"});
    }

    // A configuration: basic values of speed and sel (nullptr: unset), ctl's value (-1: unset).
    DCALC_INSTANCE_CONFIG config(const char* speed, const char* sel, long long ctl) {
        DCALC_INSTANCE_CONFIG c;
        if (speed) {
            EXPECT_TRUE(c.set_value(&arcs, sym("speed"), sym(speed)));
        }
        if (sel) {
            EXPECT_TRUE(c.set_value(&arcs, sym("sel"), sym(sel)));
        }
        // Zero is a real value of ctl and differs from leaving it unset; a negative argument is
        // what skips the call.
        if (ctl >= 0) {
            EXPECT_TRUE(c.set_value(&arcs, sym("ctl"), static_cast<std::uint64_t>(ctl)));
        }
        return c;
    }

    // GoogleTest builds a new fixture object for each test, so modes registered in one test do not
    // reach another.
    DCALC_TIMING_ARCS arcs;
};

TEST_F(DcalcTimingArcsModes, CatalogueAndIds) {
    EXPECT_EQ(arcs.get_mode_count(), 7);
    EXPECT_EQ(arcs.get_mode_id("fast_ctl"), 3);
    EXPECT_EQ(arcs.get_mode_id("unknown"), -1);
    // speed and sel are basic, ctl a bit-vector attribute; one parsed
    // expression per distinct text.
    ASSERT_EQ(arcs.get_basic_attributes().size(), 2u);
    // Attributes stand in the order of their first mention: speed comes with mode 1, sel with mode
    // 4.
    EXPECT_EQ(arcs.get_basic_attributes()[0].m_sym, sym("speed"));
    EXPECT_EQ(arcs.get_basic_attributes()[0].m_values.size(), 2u);
    // Each value lists the ids of the modes that ask for it: speed/fast occurs in modes 1 and 3.
    EXPECT_EQ(arcs.get_basic_attributes()[0].m_values[0].second, (std::vector<int>{1, 3}));
    // Mode 4 asks for sel/x once and mode 5 twice, and the duplicate is kept.
    EXPECT_EQ(arcs.get_basic_attributes()[1].m_values[0].second, (std::vector<int>{4, 5, 5}));
    EXPECT_EQ(arcs.get_bitvec_attributes(), std::vector<KSYM>{sym("ctl")});
    EXPECT_EQ(arcs.get_expression_count(), 3u);

    // Setting a value of the wrong kind, or of an unknown attribute, is reported by a false result
    // and not by an internal error.
    DCALC_INSTANCE_CONFIG c;
    EXPECT_FALSE(c.set_value(&arcs, sym("ctl"), sym("fast")));         // no basic index
    EXPECT_FALSE(c.set_value(&arcs, sym("speed"), std::uint64_t{1}));  // no bit-vector index
    EXPECT_FALSE(c.set_value(&arcs, sym("unknown"), sym("x")));

    std::vector<std::string> names;
    arcs.get_mode_list(names);
    EXPECT_EQ(names.size(), 7u);

    DCALC_TIMING_ARCS empty;
    EXPECT_EQ(empty.get_mode_id("fast"), -1);
}

// Which modes a configuration selects, and the name it gets.
TEST_F(DcalcTimingArcsModes, ConfigurationSelectsModes) {
    struct CASE {
        const char* speed;
        const char* sel;
        long long ctl;
        std::vector<int> modes;
        const char* name;
        bool named;
    };
    // In the fourth row ctl has b0 and b2 set. "(b0&!b2)" has mask 5 and values 1, and 5 & 5 is 5,
    // so it fails; b5 is clear as well, which leaves modes 0 and 1. In the last two rows ctl is 0,
    // a set value that satisfies none of the expressions.
    const CASE cases[] = {
        // ctl_only has no basic condition, so every configuration here sets ctl.
        {"slow", nullptr, 0b000010, {0, 2, 6}, "slow,ctl_only", true},
        {"fast", nullptr, 0b000001, {0, 1, 3}, "fast,fast_ctl", true},
        {"fast", nullptr, 0b100100, {0, 1, 3}, "fast,fast_ctl", true},  // second condition holds
        {"fast", nullptr, 0b000101, {0, 1}, "fast", true},
        {nullptr, "x", 0, {0, 5}, "twice", true},
        {nullptr, "y", 0, {0}, "INVALID_MODE", false},
    };
    for (const CASE& c : cases) {
        const DCALC_INSTANCE_CONFIG cfg = config(c.speed, c.sel, c.ctl);
        // Filled with ids that do not exist, more than any row expects, to show that the call
        // replaces the contents instead of appending.
        std::vector<int> modes = {99, 98, 97, 96, 95};
        arcs.get_condition_sets_for_config(cfg.m_symbol_settings, cfg.m_bitvec_settings, modes);
        EXPECT_EQ(modes, c.modes) << (c.speed ? c.speed : "-") << " " << (c.sel ? c.sel : "-") << " " << c.ctl;
        std::string name;
        // When mode 0 is the only one selected there is no name to give: the result is false and
        // the text is INVALID_MODE.
        EXPECT_EQ(arcs.get_mode_name_from_config(cfg.m_symbol_settings, cfg.m_bitvec_settings, name), c.named);
        EXPECT_EQ(name, c.name);
    }

    // Both vectors empty: "MODELESS?", whatever the modes.
    std::string name;
    EXPECT_TRUE(arcs.get_mode_name_from_config({}, {}, name));
    EXPECT_EQ(name, "MODELESS?");
}

// Bit-vector conditions are evaluated only for modes whose basic conditions
// hold: a configuration that fails fast_ctl's basic part need not set ctl.
TEST(DcalcTimingArcs, BitvecConditionsOnlyOfModesWhoseBasicPartHolds) {
    DCALC_TIMING_ARCS arcs;
    arcs.register_attribute_settings("fast", {"speed/fast"});
    arcs.register_attribute_settings("fast_ctl", {"speed/fast", "ctl/(b0)"});
    DCALC_INSTANCE_CONFIG slow;
    // No mode mentions speed/slow, but the attribute itself is known, so the value is accepted and
    // matches nothing.
    ASSERT_TRUE(slow.set_value(&arcs, sym("speed"), sym("slow")));
    std::vector<int> modes;
    arcs.get_condition_sets_for_config(slow.m_symbol_settings, slow.m_bitvec_settings, modes);
    EXPECT_TRUE(modes.empty());

    // A mode whose basic part holds needs the value.
    DCALC_INSTANCE_CONFIG fast;
    ASSERT_TRUE(fast.set_value(&arcs, sym("speed"), sym("fast")));
    MSG_EXPECT_INTERNAL_ERROR_IN(
        arcs.get_condition_sets_for_config(fast.m_symbol_settings, fast.m_bitvec_settings, modes), "DCALC",
        "Expected bitvec attribute value for ctl", ARCS_UNIT);
}

TEST_F(DcalcTimingArcsModes, ConditionsOfAMode) {
    // The entry already present has to survive, because the call appends to the caller's list.
    std::vector<std::pair<KSYM, std::string>> conditions = {{sym("kept"), "kept"}};
    arcs.get_conditions_in_mode("fast_ctl", conditions);
    ASSERT_EQ(conditions.size(), 4u);
    EXPECT_EQ(conditions[0].second, "kept");
    EXPECT_EQ(conditions[1], std::make_pair(sym("speed"), std::string("fast")));
    // The text has 64 characters with bit 63 first. "(b0&!b2)" gives 61 X for bits 63 to 3, then 0
    // for b2, X for the untested b1 and 1 for b0.
    EXPECT_EQ(conditions[2], std::make_pair(sym("ctl"), std::string(61, 'X') + "0X1"));
    // The alternative expression becomes an entry of its own under the same attribute: 58 X, a 1
    // for b5 and five X.
    EXPECT_EQ(conditions[3], std::make_pair(sym("ctl"), std::string(58, 'X') + "1XXXXX"));
    // An unknown mode is an internal error here, whereas get_mode_id answers -1 for one.
    MSG_EXPECT_INTERNAL_ERROR_IN(arcs.get_conditions_in_mode("nope", conditions), "DCALC",
                                 "nope does not exist in mode library", ARCS_UNIT);
}

TEST(DcalcTimingArcs, RegistrationErrors) {
    DCALC_TIMING_ARCS arcs;
    // Leading and repeated slashes are skipped, so this is the setting attr/value.
    arcs.register_attribute_settings("m", {"//attr//value"});
    EXPECT_EQ(arcs.get_condition_set(0).m_basic_set, (std::vector<std::pair<KSYM, KSYM>>{{sym("attr"), sym("value")}}));
    MSG_EXPECT_INTERNAL_ERROR_IN(arcs.register_attribute_settings("m", {"//attr//value"}), "DCALC",
                                 "Mode m is already defined. bcm_attribute_info cannot define duplicate modes",
                                 ARCS_UNIT);
    // Exactly two non-empty parts are required: "attr/" has one, "a/b/c" has three.
    for (const char* setting : {"attr", "attr/", "a/b/c"}) {
        MSG_EXPECT_INTERNAL_ERROR_IN(
            arcs.register_attribute_settings(std::string("bad_") + setting, {setting}), "DCALC",
            std::string("Expect attributes in the form attribute_setting : <attr_name>/<value> -> found: ") + setting,
            ARCS_UNIT);
    }
    // A failed registration leaves no mode behind; a malformed expression
    // leaves no library entry, so the same text fails again.
    EXPECT_EQ(arcs.get_mode_count(), 1);
    // The second round also shows that the name "e" was not taken by the first, or the
    // duplicate-mode error would come instead.
    for (int attempt = 0; attempt < 2; ++attempt) {
        MSG_EXPECT_INTERNAL_ERROR_IN(arcs.register_attribute_settings("e", {"v/x|y"}), "DCALC",
                                     "Invalid DNF algabraic expression in x|y index 0 expecting (", ARCS_UNIT);
    }
    EXPECT_EQ(arcs.get_expression_count(), 0u);
}

// The text up to the first comma is dropped and the rest is split at blanks, so a later comma
// stays part of a name, as in ",m2". Without a comma nothing is added, and names already in the
// list are kept.
TEST(DcalcTimingArcs, SplitModeList) {
    struct CASE {
        const char* text;
        std::vector<std::string> expected;
    };
    const CASE cases[] = {
        {"group,m1  m2", {"pre", "m1", "m2"}},
        {"m1 m2", {"pre"}},
        {"g, m1 ,m2", {"pre", "m1", ",m2"}},
        {"g,", {"pre"}},
    };
    for (const CASE& c : cases) {
        std::vector<std::string> names = {"pre"};
        DCALC_TIMING_ARCS::split_mode_list(names, c.text);
        EXPECT_EQ(names, c.expected) << c.text;
    }
}

TEST(DcalcTimingArcs, SettingsThatEnableAnEdge) {
    DCALC_TIMING_ARCS arcs;
    arcs.register_attribute_settings("all", {});
    arcs.register_attribute_settings("ab", {"a/1", "b/2"});
    arcs.register_attribute_settings("bits", {"c/(b0)"});
    arcs.register_attribute_settings("a3", {"a/3"});
    // A reference into the catalogue: the indexes registered through it are what the lookups below
    // read. The first argument is the edge, the second the mode id.
    auto& map = arcs.get_edge_data_map();
    map.register_index(2, 3);  // edge 2 under a3, then all, ab and bits
    map.register_index(2, 0);
    map.register_index(2, 1);
    map.register_index(2, 2);
    map.register_index(0, 2);  // edge 0 only under bits
    // Comes after the last index is registered and before the first lookup.
    arcs.setup_mode_to_data_index_mapping();

    using SETTING = DCALC_TIMING_MODULES_INTERFACE::ATTRIBUTE_SETTING;
    auto texts = [](const std::vector<std::vector<SETTING>>& alternatives) {
        std::vector<std::string> out;
        for (const auto& list : alternatives) {
            std::string text;
            for (const SETTING& s : list) {
                text += std::string(s.m_attribute.cname()) + "=" + s.m_value.cname() + "@" +
                        std::to_string(s.m_instance_id) + " ";
            }
            out.push_back(text);
        }
        return out;
    };
    std::vector<std::vector<SETTING>> alternatives;
    arcs.find_attributes_to_enable_timing_arc(2, alternatives);
    // Alternatives follow the order in which the edge's modes were registered, so a3 precedes ab.
    // The modes "all" and "bits" have no basic setting and add no alternative.
    EXPECT_EQ(texts(alternatives), (std::vector<std::string>{"a=3@-1 ", "a=1@-1 b=2@-1 "}));
    // Emptied so that the final check sees just what the next three calls add.
    alternatives.clear();
    arcs.find_attributes_to_enable_timing_arc(0, alternatives);  // bit-vector conditions only
    arcs.find_attributes_to_enable_timing_arc(1, alternatives);  // no moded data
    arcs.find_attributes_to_enable_timing_arc(9, alternatives);  // beyond the map
    EXPECT_TRUE(alternatives.empty());
}

// Basic attributes give a record per distinct value, grouped by attribute: mode/a is written once
// though both modes use it, and mode/b comes before speed/s though it was registered later.
// Bit-vector attributes give one record each, whatever the number of expressions, after the basic
// ones.
TEST(DcalcTimingArcs, DescriptionRecords) {
    DCALC_TIMING_ARCS arcs;
    arcs.register_attribute_settings("m1", {"mode/a", "ctl/(b0)", "speed/s"});
    arcs.register_attribute_settings("m2", {"mode/b", "mode/a", "ctl/(b1)", "aux/(b2)"});
    DCALC_NETLIST_PARSER parser;
    arcs.dump_description(parser, "cell");
    std::ostringstream out;
    ASSERT_TRUE(parser.dump_to_stream(out));
    EXPECT_EQ(out.str(),
              "BASIC,cell,mode/a\nBASIC,cell,mode/b\nBASIC,cell,speed/s\n"
              "BITVEC,cell,ctl\nBITVEC,cell,aux\n");
}

TEST(DcalcTimingData, UnsetValuesPropagate) {
    using DATA = DCALC_TIMING_DATA<DCALC_DELAY_NS>;
    DATA unset;
    EXPECT_FALSE(unset.is_valid(DCALC_MIN, DCALC_RISE));
    EXPECT_EQ(unset.to_string(), "(INVALID, INVALID, INVALID, INVALID)");
    std::uint32_t bits;
    // Compares the exact bit pattern of the unset marker; copying the bytes reads it without
    // breaking the aliasing rules.
    std::memcpy(&bits, &unset[0], sizeof bits);
    EXPECT_EQ(bits, 0xFF61B1E6u);

    DATA d(0.5f);
    EXPECT_TRUE(d.all_transitions_are_valid());
    d.get(DCALC_MAX, DCALC_FALL) = 1.25f;
    // Elements run minimum rise, minimum fall, maximum rise, maximum fall, so (DCALC_MAX,
    // DCALC_FALL) is index 3.
    EXPECT_EQ(d[3], 1.25f);
    DATA other(1.0f);
    other.get(DCALC_MIN, DCALC_FALL) = DATA::invalid_value();
    d += other;
    // Addition goes element by element, and an invalid operand makes that sum invalid instead of
    // adding the marker as a number: 0.5 + 1.0 gives 1.5 twice, and the maximum fall is 1.25 + 1.0
    // = 2.25.
    EXPECT_EQ(d.to_string(), "(1.500000, INVALID, 1.500000, 2.250000)");
    EXPECT_FALSE(d.all_transitions_are_valid());
}

}  // namespace

// The parasitics reader: what a file becomes (units, name map under a
// hierarchy mapping and a drop list, coupling factors, sensitivities), the
// sections it may skip, CRLF ends, what is refused with which text and line,
// and the real files of the shared data.
#include "ddb/dcalc/dcalc_spef_parser.h"

#include <gtest/gtest.h>

#include <boost/iostreams/filter/bzip2.hpp>
#include <boost/iostreams/filtering_stream.hpp>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_bounds.h"
#include "ddb/dcalc/dcalc_timing_liberty_db.h"
#include "ddb/dcalc/test/dcalc_liberty_test_util.h"
#include "ktl/ktl_regexp.h"
#include "ktl/ktl_zstream.h"
#include "platform/fio/test/fio_hostile_files.h"
#include "platform/msg/msg.h"
#include "platform/msg/msg_read_error.h"
#include "platform/msg/test/msg_test_scope.h"

namespace {

// A group as text: its attributes, then its children in parentheses.
std::string render(const DCALC_LIBERTY_LEAF_STRING& group) {
    std::string out;
    group.get_string(out);
    // The recursion goes depth first, so a root comes out as its header groups, each holding its
    // nets, each holding its entries. The key under which a child is stored is not part of the
    // text; only its value group is.
    for (const DCALC_LIBERTY_KEY_CHILD& child : group.m_children) out += "(" + render(*child.m_value) + ")";
    return out;
}

// The reason of that read error, after "Cannot read <file> at line <n>: "
// (or "Cannot read <file>: " for a fault of no line).
template <typename CALL>
std::string spef_read_reason(CALL&& call) {
    return dcalc_test_read_reason(dcalc_test_read_error(call));
}

// Puts a '\r' before every '\n', so the input must have plain LF ends; a text that already has
// CRLF ends would get two '\r' per line.
std::string crlf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// With 1 FF and 1 OHM, capacitances and resistances written after this header reach the tree
// divided by 1000, in pF and kΩ: a total of 2.5 becomes 0.0025. The header takes eight lines and
// ends in a newline, so a section can be appended directly.
const char* const HEADER =
    "*SPEF \"IEEE 1481-1998\"\n"
    "*DESIGN \"top_x\"\n"
    "*DIVIDER /\n"
    "*DELIMITER :\n"
    "*BUS_DELIMITER [ ]\n"
    "*T_UNIT 1 PS\n"
    "*C_UNIT 1 FF\n"
    "*R_UNIT 1 OHM\n";

// All reads of one test share m_mgr, so its roots pile up and the newest is the last one. The
// parser is given pointers to the tables below; a test fills them before it calls parse() or
// setup(), and the fixture outlives the parsers that use them.
class DcalcSpefParser : public MSG_TEST_SCOPE {
  protected:
    // Reads `text` as a file with the parser's side tables set as the
    // builder sets them; renders the new root group.
    std::string parse(const std::string& text, const char* name = "f.spef") {
        // With the default name, a second parse() in one test writes to the same path again, so at
        // most one text is on disk under it at a time.
        const std::string path = m_dir.write(name, text);
        DCALC_SPEF_PARSER parser(path.c_str(), m_default_factor, m_op_cond, m_delay_type);
        setup(parser);
        // A gtest ASSERT returns without a value and cannot stand in a function that returns a
        // string, so a failed read only marks the test and goes on. The text returned may then be
        // that of a root left by an earlier read.
        EXPECT_TRUE(parser.parse_file(m_mgr));
        // The parser ends with this function, so the size of its map is copied out for the test to
        // check afterwards.
        m_name_map_size = parser.name_map_size();
        return m_mgr.m_roots.empty() ? "" : render(*m_mgr.m_roots.back());
    }
    // An empty list is passed as a null pointer, which is how a test asks for no hierarchy mapping
    // or no drop list at all. The factor table is always attached, even when it holds nothing.
    void setup(DCALC_SPEF_PARSER& parser) {
        parser.m_decoupling_factors = &m_factors;
        parser.m_spef_hierarchy = m_hierarchy.empty() ? nullptr : &m_hierarchy;
        parser.m_spef_droplist = m_droplist.empty() ? nullptr : &m_droplist;
    }

    FIO_TEMP_DIR m_dir;
    DCALC_LIBERTY_DB_MGR m_mgr;
    // The factor table is keyed by this name followed by a colon: the tests store under "OC:" to
    // reach this condition, and an entry "other:" has no effect on it.
    std::string m_op_cond = "OC";
    std::string m_delay_type = "max";
    // A factor of 1 leaves coupling capacitances as the file gives them, so only tests that set a
    // factor see them change.
    float m_default_factor = 1.0f;
    KTL_HASH_LITE<std::string, float> m_factors;
    std::vector<std::string> m_hierarchy;
    std::vector<std::string> m_droplist;
    std::size_t m_name_map_size = 0;
};

// One file goes through every section at once. Names are mapped and stripped of their prefix,
// values are scaled, and nets without a name in the mapped block disappear together with their
// entries.
TEST_F(DcalcSpefParser, WholeFileUnderHierarchyMappingAndDropList) {
    // The first entry becomes the cell name, in place of the file's top_x. The third is the
    // instance prefix taken off mapped names, so top/u1/w1 becomes w1. The fourth is a name that
    // is kept although it lies outside that prefix.
    m_hierarchy = {"blockA", "top", "top/u1/", "keep_me"};
    // The name is given in full, as the name map writes it, and not as it would read after the
    // prefix is taken off.
    m_droplist = {"top/u1/dropped"};
    // Only the coupling entry feels this factor: 0.2 FF is 0.0002 pF and is halved to 0.0001,
    // while the ground capacitance 0.5 FF stays 0.0005.
    m_factors["OC:"] = 0.5f;
    const std::string text = std::string(HEADER) +
                             "*L_UNIT 1 HENRY\n"
                             "\n"
                             "*NAME_MAP\n"
                             "*1 top/u1/w1\n"
                             "*2 top/u1/w2\n"
                             "*3 top/u1/dropped\n"
                             "*7 other/w4\n"
                             "*8 keep_me\n"
                             "*PORTS\n"
                             "in1 I\n"
                             "*VARIATION_PARAMETERS\n"
                             "0 CRT1 0\n"
                             "1 CRT2 25\n"
                             "*D_NET *1 2.5 // comment\n"
                             "*CONN\n"
                             "*I u1:A I *D INVX1\n"
                             "*P in1 O\n"
                             "*N *1:9 B\n"
                             "*CAP\n"
                             "1 *1:1 0.5\n"
                             "2 *1:2 *2:1 0.2\n"
                             "*RES\n"
                             "1 *1:1 *1:2 2500 *SC 1:0.01 2:0.002\n"
                             "2 *1:2 u@1:A 500\n"
                             "*END\n"
                             "*D_NET *3 1.0\n"  // dropped: not named, not recorded
                             "*CAP\n"
                             "1 *3:1 0.5\n"
                             "*END\n"
                             "*D_NET *7 1.0\n"  // outside the prefix: not named
                             "*END\n"
                             "*D_NET *8 1.0\n"
                             "*END\n";
    // In an entry with two nodes the file's second node becomes node and its first becomes
    // related_node, so "*1:2 *2:1" gives node=w2:1 and related_node=w1:2. The '@' of u@1:A becomes
    // an underscore. The resistance 2500 OHM is scaled to 2.5, but the *SC coefficients are stored
    // as written.
    EXPECT_EQ(parse(text),
              "({SPEF=IEEE 1481-1998}{cell=blockA}{default_operating_conditions=OC}{delay_type=max}"
              "({net=w1}{total_capacitance=0.0025}"
              "({internal_connection=u1:A}{direction=input}{driver=INVX1})"
              "({pexternal_connection=in1}{direction=output})"
              "({internal_pnode_name=w1:9}{direction=inout})"
              "({cap_id=1}{node=w1:1}{capacitance=0.0005})"
              "({cap_id=2}{node=w2:1}{related_node=w1:2}{capacitance=0.0001})"
              "({res_id=1}{node=w1:2}{related_node=w1:1}{resistance=2.5}{sc_1=0.01}{sc_2=0.002})"
              "({res_id=2}{node=u_1:A}{related_node=w1:2}{resistance=0.5}))"
              "({net=keep_me}{total_capacitance=0.001}))");
    // Indices *1, *2 and *8 are counted. The dropped *3 and the *7 outside the prefix take no
    // place in the map.
    EXPECT_EQ(m_name_map_size, 3u);
}

// Follows the same four numbers through different unit lines, up to the text stored in the tree.
// With 10 FF, a total of 2 is 20 fF, or 0.02 pF; with 1 MOHM, 2.5 is 2.5 milliohm, or 2.5e-06 kΩ.
TEST_F(DcalcSpefParser, UnitsScaleValues) {
    struct CASE {
        const char* units;
        const char* values;  // total capacitance, ground cap, coupling cap, resistance
    } const cases[] = {
        {"*C_UNIT 1 PF\n*R_UNIT 1 KOHM\n", "2 0.5 0.25 2.5"},
        {"*C_UNIT 1 FF\n*R_UNIT 1 OHM\n", "0.002 0.0005 0.00025 0.0025"},
        {"*C_UNIT 10 FF\n*R_UNIT 1 MOHM\n", "0.02 0.005 0.0025 2.5e-06"},  // 'm' is milli
        {"*C_UNIT 1 pf\n*R_UNIT 1 kOhm\n", "2 0.5 0.25 2.5"},              // any letter case
        {"*C_UNIT 1e-6 F\n*R_UNIT 1e3 OHM\n", "2e+06 500000 250000 2.5"},  // the bare unit is the base unit
        {"*C_UNIT 1e-15 F\n*R_UNIT 0.5KOHM\n", "0.002 0.0005 0.00025 1.25"},
    };
    for (const CASE& c : cases) {
        // A fresh manager for each case makes m_roots[0] below the root of this case and not that
        // of an earlier one.
        DCALC_LIBERTY_DB_MGR mgr;
        const std::string path = m_dir.write(
            "u.spef", std::string("*SPEF \"x\"\n") + c.units +
                          "*PORTS\n*D_NET n 2\n*CAP\n1 n:1 0.5\n2 n:1 m:1 0.25\n*RES\n1 n:1 n:2 2.5\n*END\n");
        // The default factor 1 and the empty factor table leave the coupling capacitance to the
        // unit alone, so 0.25 PF must come out as 0.25.
        DCALC_SPEF_PARSER parser(path.c_str(), 1.0f, m_op_cond, m_delay_type);
        setup(parser);
        // This has to stop the test on failure, because the next line indexes into the root
        // without checking that there is one.
        ASSERT_TRUE(parser.parse_file(mgr)) << c.units;
        // The root's first child is the group of the *SPEF header, and that group's first child is
        // the net.
        const DCALC_LIBERTY_LEAF_STRING& net = *mgr.m_roots[0]->m_children[0].m_value->m_children[0].m_value;
        std::string got = net.get_leaf("total_capacitance")->get_only_leaf().m_value->get_string();
        // Entries keep the order of the file: children 0 and 1 are the ground and the coupling
        // capacitance, child 2 is the resistance. The leaf to read is chosen by that position.
        for (std::size_t i = 0; i < 3; ++i) {
            const DCALC_LIBERTY_LEAF_STRING& entry = *net.m_children[i].m_value;
            got += " " + entry.get_leaf(i < 2 ? "capacitance" : "resistance")->get_only_leaf().m_value->get_string();
        }
        EXPECT_EQ(got, c.values) << c.units;
    }
}

// Each unit line's multiplier to ns, pF, kΩ and H: the quantity's base unit
// alone (S, F, OHM, H, HENRY) or after a prefix letter, times the line's
// number in any of its forms (integer, fraction, exponent, run into the unit).
TEST_F(DcalcSpefParser, UnitLinesGiveTheirMultipliers) {
    using MEMBER = float DCALC_SPEF_PARSER::*;
    // Pointers to members let one table check four different multipliers; each row names the one
    // its unit line must set.
    const MEMBER time = &DCALC_SPEF_PARSER::m_time_unit_multiplier;
    const MEMBER cap = &DCALC_SPEF_PARSER::m_capacitance_unit_multiplier;
    const MEMBER res = &DCALC_SPEF_PARSER::m_resistance_unit_multiplier;
    const MEMBER ind = &DCALC_SPEF_PARSER::m_inductance_unit_multiplier;
    // The factor is the written number times the prefix, relative to the unit the tree uses:
    // 2.5E+2 PS is 250 ps, so 0.25 for ns; 1 F is 1e12 pF; 2 MH is 2e-3 H, as M means milli here
    // too.
    struct CASE {
        const char* line;
        MEMBER member;
        float multiplier;
    } const cases[] = {
        {"*T_UNIT 1 S", time, 1e9f},      {"*T_UNIT 1 NS", time, 1.0f},    {"*T_UNIT 2.5E+2 PS", time, 0.25f},
        {"*T_UNIT 1PS", time, 0.001f},    {"*C_UNIT 1 F", cap, 1e12f},     {"*C_UNIT 1 f", cap, 1e12f},
        {"*C_UNIT 1e-15 F", cap, 0.001f}, {"*C_UNIT 1e-15F", cap, 0.001f}, {"*C_UNIT .5 PF", cap, 0.5f},
        {"*C_UNIT 3. FF", cap, 0.003f},   {"*R_UNIT 1 OHM", res, 0.001f},  {"*R_UNIT 1 KOHM", res, 1.0f},
        {"*R_UNIT 1e3 OHM", res, 1.0f},   {"*L_UNIT 1 H", ind, 1.0f},      {"*L_UNIT 1 HENRY", ind, 1.0f},
        {"*L_UNIT 1 UH", ind, 1e-6f},     {"*L_UNIT 2 MH", ind, 2e-3f},
    };
    for (const CASE& c : cases) {
        DCALC_LIBERTY_DB_MGR mgr;
        // The net's total is 0 because most rows declare no capacitance unit, and a value other
        // than 0 without its unit line is refused. The net and its *END are needed as well, since
        // a file that stops after its header counts as truncated.
        const std::string path =
            m_dir.write("m.spef", std::string("*SPEF \"x\"\n") + c.line + "\n*PORTS\n*D_NET n 0\n*END\n");
        DCALC_SPEF_PARSER parser(path.c_str(), 1.0f, m_op_cond, m_delay_type);
        ASSERT_TRUE(parser.parse_file(mgr)) << c.line;
        // The multiplier is a product of float factors, so the comparison allows the last few bits
        // of rounding.
        EXPECT_FLOAT_EQ(parser.*c.member, c.multiplier) << c.line;
    }
}

// The same text is read three times while the factor table grows. Each read adds a root, and
// parse() returns the newest.
TEST_F(DcalcSpefParser, DecouplingFactorOfTheOperatingConditionElseTheDefault) {
    const std::string text = "*SPEF \"x\"\n*C_UNIT 1 PF\n*PORTS\n*D_NET n 1\n*CAP\n3 *1:2 *5:1 0.2\n*END\n";
    // The first two lines take 23 characters, so offset 22 is the newline that ends the unit line.
    // The rest therefore starts with an empty line, which falls between the last name map entry
    // and *PORTS and must be passed over.
    const std::string mapped = "*SPEF \"x\"\n*C_UNIT 1 PF\n*NAME_MAP\n*1 a\n*5 b\n" + text.substr(22);
    // With no entry in the table the default applies: 0.2 times 2 gives 0.4.
    m_default_factor = 2.0f;
    EXPECT_EQ(parse(mapped),
              "({SPEF=x}({net=n}{total_capacitance=1}({cap_id=3}{node=b:1}{related_node=a:2}{capacitance=0.4})))");
    // An entry for another operating condition must not be picked up, so the result stays 0.4.
    m_factors["other:"] = 3.0f;
    EXPECT_EQ(parse(mapped),
              "({SPEF=x}({net=n}{total_capacitance=1}({cap_id=3}{node=b:1}{related_node=a:2}{capacitance=0.4})))");
    // The factor of the condition replaces the default and is not multiplied with it: 0.2 times
    // 0.5 gives 0.1, where using both would give 0.2.
    m_factors["OC:"] = 0.5f;
    EXPECT_EQ(parse(mapped),
              "({SPEF=x}({net=n}{total_capacitance=1}({cap_id=3}{node=b:1}{related_node=a:2}{capacitance=0.1})))");
}

// *PORTS is optional: a net may follow the header or the name map directly.
// Without a hierarchy mapping an empty instance-prefix pattern strips nothing.
TEST_F(DcalcSpefParser, SectionsThatMayBeMissing) {
    const std::string net = "*D_NET *1 1\n*CONN\n*I *1:A I\n*END\n";
    // The net group expected in every case below, whether its name comes through the map or is
    // written out, so the cases differ only in the sections around it.
    const std::string recorded = "({net=w}{total_capacitance=0.001}({internal_connection=w:A}{direction=input}))";
    struct CASE {
        const char* name;
        std::string text;
        std::vector<std::string> hierarchy;
        std::string tree;
    } const cases[] = {
        {"no ports",
         std::string(HEADER) + "*NAME_MAP\n*1 w\n" + net,
         {},
         "({SPEF=IEEE 1481-1998}{cell=top_x}{default_operating_conditions=OC}{delay_type=max}" + recorded + ")"},
        {"no name map, no ports",
         std::string(HEADER) + "*D_NET w 1\n*CONN\n*I w:A I\n*END\n",
         {},
         "({SPEF=IEEE 1481-1998}{cell=top_x}{default_operating_conditions=OC}{delay_type=max}" + recorded + ")"},
        {"ports",
         std::string(HEADER) + "*NAME_MAP\n*1 w\n*PORTS\n" + net,
         {},
         "({SPEF=IEEE 1481-1998}{cell=top_x}{default_operating_conditions=OC}{delay_type=max}" + recorded + ")"},
        {"empty prefix",
         std::string(HEADER) + "*NAME_MAP\n*1 w\n*PORTS\n" + net,
         {"blk", "nomatch", ""},
         "({SPEF=IEEE 1481-1998}{cell=top_x}{default_operating_conditions=OC}{delay_type=max}" + recorded + ")"},
        {"blank keyword ends",
         std::string(HEADER) + "*NAME_MAP \n*1 w\n*PORTS\t\n" + net,
         {},
         "({SPEF=IEEE 1481-1998}{cell=top_x}{default_operating_conditions=OC}{delay_type=max}" + recorded + ")"},
    };
    for (const CASE& c : cases) {
        // setup() looks at whether this list is empty when parse() builds the parser, so it has to
        // be assigned first. In the "empty prefix" case the second entry does not fit the design
        // name top_x, and the cell keeps that name instead of becoming blk.
        m_hierarchy = c.hierarchy;
        EXPECT_EQ(parse(c.text), c.tree) << c.name;
        // The CR must end up in no keyword, name or value. The case with blanks after the keywords
        // is the tightest, since there the line ends in a blank followed by a CR.
        EXPECT_EQ(parse(crlf(c.text)), c.tree) << c.name << " with CRLF ends";
    }
}

TEST_F(DcalcSpefParser, NameResolution) {
    // ‹*99› alone is not mapped: a warning and no name, so the net is not recorded.
    EXPECT_EQ(parse(std::string(HEADER) + "*NAME_MAP\n*12 w5\n*D_NET *99 1\n*CAP\n1 *12:3 1\n*END\n"
                                          "*D_NET *12 1\n*CAP\n1 *12:3 1\n2 w7 1\n3 *12[2]/x 1\n*END\n"),
              "({SPEF=IEEE 1481-1998}{cell=top_x}{default_operating_conditions=OC}{delay_type=max}"
              "({net=w5}{total_capacitance=0.001}({cap_id=1}{node=w5:3}{capacitance=0.001})"
              "({cap_id=2}{node=w7}{capacitance=0.001})({cap_id=3}{node=w5[2]/x}{capacitance=0.001})))");
    // Under a hierarchy mapping an unmapped index is dropped without a message.
    m_hierarchy = {"blk", "zzz", "top/"};
    // The prefix top/ is taken off top/w1. The unmapped *99 resolves to nothing, but the entry
    // stays: only the delimiter and the node number are left, hence node=:3, with the file's first
    // node as related_node.
    EXPECT_EQ(parse(std::string(HEADER) + "*NAME_MAP\n*1 top/w1\n*D_NET *1 1\n*CAP\n1 *1:3 *99:3 1\n*END\n"),
              "({SPEF=IEEE 1481-1998}{cell=top_x}{default_operating_conditions=OC}{delay_type=max}"
              "({net=w1}{total_capacitance=0.001}({cap_id=1}{node=:3}{related_node=w1:3}{capacitance=0.001})))");
}

// Names reach the tree in one syntax ('/' divides, ':' delimits, '[' ']'
// delimit bus bits) whatever the header declares; escapes stay, and a ':'
// that delimits nothing in the file is escaped. A file of the tree's own
// syntax keeps its names as they are.
TEST_F(DcalcSpefParser, NamesReachTheTreeInOneSyntax) {
    // The names cover an escaped divider, a plain one, a bus bit, a ':' inside a name, and an
    // escaped ':'. Both reads below use this text, so the difference between their trees comes
    // from the declared syntax.
    const std::string nets =
        "*NAME_MAP\n*1 u\\/x\n*2 n\\.1\n*PORTS\n*D_NET *2 1\n*CAP\n1 *1|A 1\n2 a.b|Y *2|3 1\n3 q<0> 1\n4 c:d|Z 1\n"
        "5 x\\:y|A 1\n*END\n";
    const std::string syntax = "*SPEF \"x\"\n*DIVIDER .\n*DELIMITER |\n*BUS_DELIMITER < >\n*C_UNIT 1 PF\n";
    // Here '.' divides, so a.b|Y becomes a/b:Y, and q<0> becomes q[0]. The ':' in c:d|Z is an
    // ordinary character in this file and must be escaped, or it would look like the delimiter
    // before Z. The escaped forms u\/x, n\.1 and x\:y pass unchanged.
    EXPECT_EQ(parse(syntax + nets),
              "({SPEF=x}({net=n\\.1}{total_capacitance=1}({cap_id=1}{node=u\\/x:A}{capacitance=1})"
              "({cap_id=2}{node=n\\.1:3}{related_node=a/b:Y}{capacitance=1})({cap_id=3}{node=q[0]}{capacitance=1})"
              "({cap_id=4}{node=c\\:d:Z}{capacitance=1})({cap_id=5}{node=x\\:y:A}{capacitance=1})))");
    std::string own = nets;
    // Only the delimiter and the bus brackets are rewritten; the dots stay. In this second text
    // a.b is therefore a plain name, since '/' is now the divider.
    for (char& c : own) c = c == '|' ? ':' : c == '<' ? '[' : c == '>' ? ']' : c;
    // Nothing is translated this time: a.b keeps its dot, and c:d:Z gets no escape because ':'
    // does delimit in this file. The bus delimiters are written without a blank between them here,
    // and both spellings must be understood.
    EXPECT_EQ(parse("*SPEF \"x\"\n*DIVIDER /\n*DELIMITER :\n*BUS_DELIMITER []\n*C_UNIT 1 PF\n" + own),
              "({SPEF=x}({net=n\\.1}{total_capacitance=1}({cap_id=1}{node=u\\/x:A}{capacitance=1})"
              "({cap_id=2}{node=n\\.1:3}{related_node=a.b:Y}{capacitance=1})({cap_id=3}{node=q[0]}{capacitance=1})"
              "({cap_id=4}{node=c:d:Z}{capacitance=1})({cap_id=5}{node=x\\:y:A}{capacitance=1})))");
}

// Indices of every form find the name stored last for exactly their text:
// a replaced entry, a number far past the others, a leading zero, a word
// index, "*0"; a dropped name keeps the earlier entry; a second "*SPEF"
// starts a new map (the units carry over).
TEST_F(DcalcSpefParser, IndicesFindTheLatestNameOfTheirText) {
    // The drop list decides what the third *5 line does: it is ignored and does not erase the
    // index, so *5 still means b.
    m_droplist = {"gone"};
    // The indices *012 and *12 have the same number but different texts, and must lead to zero and
    // twelve. A lookup by number alone would merge them.
    const std::string file_one = std::string(HEADER) +
                                 "*NAME_MAP\n*5 a\n*5 b\n*5 gone\n*987654321 far\n*012 zero\n*12 twelve\n"
                                 "*ab word\n*0 nought\n*PORTS\n*D_NET *5 1\n*CAP\n"
                                 "1 *987654321:1 *5:1 1\n2 *012:1 *12:1 1\n3 *ab:1 *0:1 1\n4 *ab *5 1\n*END\n";
    // This part names no *C_UNIT, yet its value 1 must come out as 0.001, by the unit of the first
    // part. The index *ab belongs to the first part's map and must no longer be known here.
    const std::string file_two =
        "*SPEF \"two\"\n*DELIMITER :\n*NAME_MAP\n*5 c\n*PORTS\n*D_NET *5 1\n*CAP\n"
        "1 *5:1 *ab:1 1\n*END\n";
    // The empty third entry takes no prefix off, so the names stay whole, and "zzz" does not fit
    // the design name, so the cell stays top_x.
    m_hierarchy = {"blk", "zzz", ""};  // unmapped indices resolve silently
    // Both parts land in one root, as two header groups side by side. In the second, *ab resolves
    // to nothing and leaves node=:1, which shows that the map was started anew.
    EXPECT_EQ(
        parse(file_one + file_two),
        "({SPEF=IEEE 1481-1998}{cell=top_x}{default_operating_conditions=OC}{delay_type=max}"
        "({net=b}{total_capacitance=0.001}"
        "({cap_id=1}{node=b:1}{related_node=far:1}{capacitance=0.001})"
        "({cap_id=2}{node=twelve:1}{related_node=zero:1}{capacitance=0.001})"
        "({cap_id=3}{node=nought:1}{related_node=word:1}{capacitance=0.001})"
        "({cap_id=4}{node=b}{related_node=word}{capacitance=0.001})))"
        "({SPEF=two}({net=c}{total_capacitance=0.001}({cap_id=1}{node=:1}{related_node=c:1}{capacitance=0.001})))");
}

// An index stored while its number is past the bound that the map's size
// sets, then reached by the bound as the map grows: its later lookup finds
// that name, its later entry replaces it, and the map counts it once.
TEST_F(DcalcSpefParser, IndicesPastTheBoundKeepTheirNamesAsTheMapGrows) {
    // Both large indices are stored while the map is still nearly empty. One of them is never
    // written again and the other is, so the lookup and the replacement are both checked after the
    // growth.
    std::string text = std::string(HEADER) + "*NAME_MAP\n*2000 old\n*2100 first\n";
    // Adds *1 to *600 one after the other, which is what makes the map grow past its first size.
    for (int i = 1; i <= 600; ++i) text += "*" + std::to_string(i) + " n" + std::to_string(i) + "\n";
    // Written after the growth: *2100 must replace its early entry rather than stand beside it,
    // and *7 replaces an ordinary one.
    text += "*2100 second\n*7 seventh\n*D_NET *1 1\n*CAP\n1 *2000:1 1\n2 *2100:1 1\n3 *7 *600 1\n*END\n";
    EXPECT_EQ(parse(text),
              "({SPEF=IEEE 1481-1998}{cell=top_x}{default_operating_conditions=OC}{delay_type=max}"
              "({net=n1}{total_capacitance=0.001}({cap_id=1}{node=old:1}{capacitance=0.001})"
              "({cap_id=2}{node=second:1}{capacitance=0.001})"
              "({cap_id=3}{node=n600}{related_node=seventh}{capacitance=0.001})))");
    // The 600 indices of the loop plus *2000 and *2100. The second lines for *2100 and *7 must not
    // add to the count.
    EXPECT_EQ(m_name_map_size, 602u);
}

// Far more names and values than the reader keeps at hand, each name and
// each value met several times: every entry keeps its own name and value.
TEST_F(DcalcSpefParser, ManyNamesAndValuesKeepTheirOwnTexts) {
    // Values repeat every 1000 nodes and ids every 7, while node names are distinct within a net.
    // A text that is kept and reused wrongly would show up as an entry carrying the name or value
    // of another.
    std::string text = std::string(HEADER) + "*NAME_MAP\n*1 a\n*2 b\n";
    for (int net = 1; net <= 2; ++net) {
        text += "*D_NET *" + std::to_string(net) + " 1\n*CAP\n";
        for (int node = 0; node < 6000; ++node)
            text += std::to_string(node % 7) + " *" + std::to_string(net) + ":" + std::to_string(node) + " " +
                    std::to_string(node % 1000) + "\n";
        text += "*RES\n";
        // Goes back to the nodes of the capacitances, two at a time, with the higher one written
        // first. The tree swaps the pair, so the even node is expected as node and the odd one as
        // related_node.
        for (int node = 0; node < 6000; node += 2)
            text += "1 *" + std::to_string(net) + ":" + std::to_string(node + 1) + " *" + std::to_string(net) + ":" +
                    std::to_string(node) + " " + std::to_string(node % 1000) + "\n";
        text += "*END\n";
    }
    // The returned text is not compared, as 18000 entries in one string would tell little on
    // failure. The checks walk the tree instead.
    parse(text);
    const DCALC_LIBERTY_LEAF_STRING& header = *m_mgr.m_roots.back()->m_children.at(0).m_value;
    ASSERT_EQ(header.m_children.size(), 2u);
    for (int net = 0; net < 2; ++net) {
        const std::string name = net == 0 ? "a" : "b";
        const auto& entries = header.m_children[static_cast<std::size_t>(net)].m_value->m_children;
        // Each net has 6000 capacitances followed by 3000 resistances.
        ASSERT_EQ(entries.size(), 9000u);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const auto& leaves = entries[i].m_value->m_key_values;
            // Turns the position back into the node written there. Up to 5999 the two are equal;
            // after that each entry stands for two nodes, so position 6001 is the resistance that
            // starts at node 2.
            const int node = i < 6000 ? static_cast<int>(i) : 2 * static_cast<int>(i - 6000);
            char value[32];
            // Goes through float and %g because the tree holds such texts: node 1250 has the value
            // 250, which is 0.25 in pF.
            std::snprintf(value, sizeof value, "%g", static_cast<double>(static_cast<float>((node % 1000) * 1e-3)));
            if (i < 6000) {
                // A ground capacitance has three leaves in a fixed order: id, node and value. The
                // checks below address them by position, so the count is asserted first.
                ASSERT_EQ(leaves.size(), 3u);
                EXPECT_EQ(leaves[0].m_value->get_string(), std::to_string(node % 7)) << i;
                EXPECT_EQ(leaves[1].m_value->get_string(), name + ":" + std::to_string(node)) << i;
                EXPECT_EQ(leaves[2].m_value->get_string(), value) << i;
            } else {
                // A resistance has a second node, so it has four leaves: id, node, related_node
                // and value.
                ASSERT_EQ(leaves.size(), 4u);
                EXPECT_EQ(leaves[1].m_value->get_string(), name + ":" + std::to_string(node)) << i;
                EXPECT_EQ(leaves[2].m_value->get_string(), name + ":" + std::to_string(node + 1)) << i;
            }
        }
    }
}

TEST_F(DcalcSpefParser, SeveralFilesJoinedAndCompressedForms) {
    // The capacitances are 0, so neither part needs a unit line. Both parts use the index *1,
    // which must mean n1 in the first net and n2 in the second.
    const std::string one = "*SPEF \"a\"\n*NAME_MAP\n*1 n1\n*PORTS\n*D_NET *1 0\n*END\n";
    const std::string two = "*SPEF \"b\"\n*NAME_MAP\n*1 n2\n*PORTS\n*D_NET *1 0\n*END\n";
    const std::string tree = "({SPEF=a}({net=n1}{total_capacitance=0}))({SPEF=b}({net=n2}{total_capacitance=0}))";
    EXPECT_EQ(parse(one + two), tree);
    {
        KTL_ZOFSTREAM out;
        ASSERT_TRUE(out.open(m_dir.at("c.spef.gz"), true));
        out << one + two;
        ASSERT_TRUE(out.close());
    }
    {
        // The file is declared before the filter stream, so it is destroyed after it. The end of
        // this block flushes the compressor into the file while it is still open; without the
        // block, the file read below could be incomplete.
        std::ofstream file(m_dir.at("c.spef.bz2"), std::ios::binary);
        boost::iostreams::filtering_ostream out;
        out.push(boost::iostreams::bzip2_compressor());
        out.push(file);
        out << one + two;
    }
    for (const char* name : {"c.spef.gz", "c.spef.bz2"}) {
        const std::string path = m_dir.at(name);
        DCALC_SPEF_PARSER parser(path.c_str(), 1.0f, m_op_cond, m_delay_type);
        setup(parser);
        ASSERT_TRUE(parser.parse_file(m_mgr)) << name;
        EXPECT_EQ(render(*m_mgr.m_roots.back()), tree) << name;
        const std::string bytes = FIO_TEMP_DIR::read_file(path);
        // The last six bytes lie in the closing part of a gzip or bzip2 file, where the checksum
        // is. The text may thus be unpacked almost whole, and the file must still be refused.
        const std::string cut = m_dir.write(std::string("cut_") + name, bytes.substr(0, bytes.size() - 6));
        DCALC_SPEF_PARSER cut_parser(cut.c_str(), 1.0f, m_op_cond, m_delay_type);
        EXPECT_EQ(spef_read_reason([&] { cut_parser.parse_file(m_mgr); }),
                  "damaged or truncated compressed file: " + cut);
    }
    const std::string missing = m_dir.at("missing.spef");
    DCALC_SPEF_PARSER parser(missing.c_str(), 1.0f, m_op_cond, m_delay_type);
    // Taken after the refused reads above, so the check below measures only what the attempt on
    // the absent file leaves behind.
    const std::size_t groups = m_mgr.m_strings.size();
    // The truncated files have already posted messages in this test, so the count is compared with
    // this value and not with zero.
    const std::size_t posted_before = msg_capture_messages().size();
    // An absent plain file is answered with false and a posted message, whereas the absent .bz2
    // file at the end of this test makes the call throw.
    EXPECT_FALSE(parser.parse_file(m_mgr));
    EXPECT_EQ(m_mgr.m_strings.size(), groups);
    const auto posted = msg_capture_messages();
    ASSERT_EQ(posted.size(), posted_before + 1);
    EXPECT_EQ(posted.back().user_text,
              "Cannot read " + missing + ": can't open file: " + missing + ": No such file or directory");
    const std::string missing_bz2 = m_dir.at("missing.spef.bz2");
    DCALC_SPEF_PARSER bz2_parser(missing_bz2.c_str(), 1.0f, m_op_cond, m_delay_type);
    EXPECT_EQ(dcalc_test_read_error([&] { bz2_parser.parse_file(m_mgr); }),
              "Cannot read " + missing_bz2 + ": Failed to open " + missing_bz2);
}

// Files far larger than the reader's blocks, with a line longer than a block:
// every line keeps its text and its number, a last line without "\n" is
// still read, and the compressed forms read the same.
TEST_F(DcalcSpefParser, LinesAcrossBlocksKeepTheirTextsAndNumbers) {
    // Long enough to cross the reader's blocks, yet below the 1048576 bytes at which a line is
    // refused.
    const std::string flow(700000, 'f');
    // The line ends are mixed on purpose: CRLF and plain LF occur in one file, and neither may
    // shift a line's text or its number.
    std::string text = "*SPEF \"x\"\r\n*DESIGN_FLOW \"" + flow + "\"\r\n*DELIMITER :\n*C_UNIT 1 PF\n*NAME_MAP\n";
    const int names = 60000;
    for (int i = 1; i <= names; ++i) text += "*" + std::to_string(i) + " name_" + std::to_string(i) + "@x\r\n";
    text += "*PORTS\n*D_NET *" + std::to_string(names) + " 2\n*CAP\n1 *" + std::to_string(names) + ":1 3\n";
    // Five lines up to and including *NAME_MAP, one for each name, then *PORTS, *D_NET, *CAP and
    // the entry: 60009 in all.
    const int lines = 5 + names + 4;  // up to the capacitance line
    // The '@' in the mapped name becomes an underscore on its way into the tree.
    const std::string last = "name_" + std::to_string(names) + "_x";
    std::string tree = parse(text + "*END");
    // Kept before the long word is cut out of the tree, because the compressed files must give the
    // complete text.
    const std::string plain = tree;
    const std::size_t at = tree.find(flow);
    ASSERT_NE(at, std::string::npos);
    // Shortens the 700000 characters to one letter, once it is known that they arrived unbroken,
    // so a failing comparison stays readable.
    tree.replace(at, flow.size(), "F");
    EXPECT_EQ(tree, "({SPEF=x}{DESIGN_FLOW=F}({net=" + last + "}{total_capacitance=2}({cap_id=1}{node=" + last +
                        ":1}{capacitance=3})))");
    EXPECT_EQ(m_name_map_size, static_cast<std::size_t>(names));
    // The compressed forms read the same.
    {
        std::ofstream file(m_dir.at("big.spef.bz2"), std::ios::binary);
        boost::iostreams::filtering_ostream out;
        out.push(boost::iostreams::bzip2_compressor());
        out.push(file);
        out << text + "*END";
    }
    {
        KTL_ZOFSTREAM out;
        ASSERT_TRUE(out.open(m_dir.at("big.spef.gz"), true));
        out << text + "*END";
        ASSERT_TRUE(out.close());
    }
    for (const char* name : {"big.spef.bz2", "big.spef.gz"}) {
        const std::string path = m_dir.at(name);
        DCALC_SPEF_PARSER parser(path.c_str(), 1.0f, m_op_cond, m_delay_type);
        setup(parser);
        ASSERT_TRUE(parser.parse_file(m_mgr)) << name;
        // Compared inside EXPECT_TRUE because EXPECT_EQ would print both texts, of more than
        // 700000 characters each, on failure.
        EXPECT_TRUE(render(*m_mgr.m_roots.back()) == plain) << name;
    }

    const std::string path = m_dir.write("late.spef", text + "2 *1:1\n*END\n");
    // Makes posted[0] below the message of this read.
    msg_capture_clear();
    DCALC_SPEF_PARSER parser(path.c_str(), 1.0f, m_op_cond, m_delay_type);
    setup(parser);
    EXPECT_EQ(spef_read_reason([&] { parser.parse_file(m_mgr); }),
              "Expected 3 or 4 parameters for capacitance entry, got 2");
    const auto posted = msg_capture_messages();
    ASSERT_GE(posted.size(), 1u);
    EXPECT_NE(posted[0].user_text.find(" at line " + std::to_string(lines + 1) + ": "), std::string::npos)
        << posted[0].user_text;
}

// Every form of a value reads as strtod reads the whole word: plain and
// exponent forms, many digits, exponents at and past the exact range, and
// forms only strtod takes (the words it does not read whole, and values
// past the float range or the calculation's bounds, are refused: see the
// refusals).
TEST_F(DcalcSpefParser, ValuesReadAsStrtodReadsThem) {
    // The fixed words sit where a quicker conversion could go astray. Powers of ten are exact in a
    // double up to 1e22, so there are words on both sides of that exponent; 9007199254740993 is
    // the first whole number a double cannot hold; 0x1p3 is a hexadecimal form; 1.5e-400 is too
    // small for a double.
    std::vector<std::string> words = {"0",
                                      "-0",
                                      "1.",
                                      ".5",
                                      "-.5",
                                      "+2",
                                      "1e8",
                                      "0.00000000000001e22",
                                      "0.000000000000001e23",
                                      "3e-22",
                                      "3e-23",
                                      "2.5E+3",
                                      "9007199254740993e-9",
                                      "123456789012345678901e-12",
                                      "0x1p3",
                                      "1.5e-400",
                                      "0.0000000000000000000000001234",
                                      "-1e-5",
                                      "4.9e-324",
                                      "00012.500"};
    // A fixed seed gives the same words on every run with the same C library, so a failure can be
    // repeated.
    std::srand(7);
    for (int i = 0; i < 3000; ++i) {
        std::string word = std::rand() % 4 == 0 ? "-" : "";
        // The countdown includes zero, so at least one digit is written and at most twenty.
        for (int d = std::rand() % 20; d >= 0; --d) word += static_cast<char>('0' + std::rand() % 10);
        if (std::rand() % 2 == 0) {
            word += '.';
            for (int d = std::rand() % 20; d >= 0; --d) word += static_cast<char>('0' + std::rand() % 10);
        }
        // One word in three on average gets an exponent, from -30 to 30.
        if (std::rand() % 3 == 0) word += "e" + std::to_string(std::rand() % 61 - 30);
        // Larger values are refused by the reader, and one such word would end the read of the
        // whole file. The test for them is in the table of refusals.
        if (std::fabs(std::strtod(word.c_str(), nullptr)) <= DCALC_MAX_MAGNITUDE) words.push_back(word);
    }
    // Resistances, which are not negative: a word of a negative value is
    // read without its sign (one that reads as zero keeps it).
    for (std::string& word : words)
        if (word[0] == '-' && std::strtod(word.c_str(), nullptr) < 0.0) word.erase(0, 1);
    // With KOHM the multiplier is 1, so the tree must show the number itself, and a difference can
    // only come from reading the word.
    std::string text = "*SPEF \"x\"\n*R_UNIT 1 KOHM\n*PORTS\n*D_NET n 0\n*RES\n";
    // The word's position in the list is the node number, and entries keep the file's order, so
    // entry i below belongs to word i.
    for (std::size_t i = 0; i < words.size(); ++i) text += "1 n:" + std::to_string(i) + " n:0 " + words[i] + "\n";
    parse(text + "*END\n");
    const auto& entries = m_mgr.m_roots.back()->m_children.at(0).m_value->m_children.at(0).m_value->m_children;
    ASSERT_EQ(entries.size(), words.size());
    for (std::size_t i = 0; i < words.size(); ++i) {
        char expected[32];
        // The value is narrowed to float before it is printed, as in the reader, so both texts
        // round at the same places.
        std::snprintf(expected, sizeof expected, "%g",
                      static_cast<double>(static_cast<float>(std::strtod(words[i].c_str(), nullptr))));
        // Leaf 3 is the resistance, after the id and the two nodes.
        EXPECT_EQ(entries[i].m_value->m_key_values.at(3).m_value->get_string(), expected) << words[i];
    }
}

TEST_F(DcalcSpefParser, VariationParameters) {
    const std::string path =
        m_dir.write("v.spef",
                    "*SPEF \"x\"\n*PORTS\n*VARIATION_PARAMETERS\n0 CRT1 0\n1 CRT2 25\n1 CRT2 25\n12 OTHER 3\n"
                    "3 OTHER\n*D_NET n 0\n*END\n");
    DCALC_SPEF_PARSER parser(path.c_str(), 1.0f, m_op_cond, m_delay_type);
    // A parameter that was never declared answers -1, before any read as well as after one; a
    // declared one whose value is 0 answers 0, so the two can be told apart.
    EXPECT_EQ(parser.test_get_variation_parameter("CRT2"), -1.0f);
    ASSERT_TRUE(parser.parse_file(m_mgr));
    EXPECT_EQ(parser.test_get_variation_parameter("CRT1"), 0.0f);
    EXPECT_EQ(parser.test_get_variation_parameter("CRT2"), 25.0f);  // declared twice, kept once
    // The value comes from the later line "3 OTHER", which names the parameter without a number
    // and so counts as 0.
    EXPECT_EQ(parser.test_get_variation_parameter("OTHER"), 0.0f);  // "12 OTHER 3" does not match
    EXPECT_EQ(parser.test_get_variation_parameter("never"), -1.0f);
}

// Every refusal of a file, one table: the format's own refusals, damaged
// numbers, a net given twice, cut files, and paths that are no file to read
// (a folder, a FIFO, a device, a 2 GiB sparse file, a line past 1 MiB). Each
// posts the read error naming the file and the line; a file that cannot be
// opened answers false, any other refusal throws the read error's text. A
// file read before stays as it was and nothing of the refused one is kept.
TEST_F(DcalcSpefParser, RefusalsNameTheFileTheReasonAndTheLine) {
    // The part these refusals share; the keyword that stood outside a net is put in front of it.
    const std::string OUTSIDE_A_NET =
        " outside a net: no *D_NET line opens the net it belongs to (a net's *CONN, *CAP, *RES and *END lines "
        "follow its *D_NET <net> <total capacitance> line)";
    const std::string units = "*SPEF \"x\"\n*C_UNIT 1 PF\n*R_UNIT 1 KOHM\n";
    const std::string variation = units + "*PORTS\n*VARIATION_PARAMETERS\n";
    const std::string net = units + "*PORTS\n*D_NET n 1\n";
    const std::string cap = "*SPEF \"x\"\n*C_UNIT 1 PF\n*R_UNIT 1 KOHM\n*PORTS\n*D_NET n 1\n*CAP\n";
    const std::string crt = variation + "0 CRT1 0\n1 CRT2 25\n*D_NET n 1\n*RES\n";
    // The units a unit line takes, after its quantity's own.
    const std::string prefixed = " alone or after one of the prefixes F, P, N, U, M, K, in any letter case";
    const FIO_HOSTILE_FILES hostile(m_dir.at("hostile"));
    const std::string long_after_header =
        hostile.with_line_past_limit("long_after_header", "*SPEF \"x\"\n*DATE \"d\"\n");
    // A folder whose name ends like a compressed file, so that it is handed to the bzip2 reader,
    // whose refusal reads differently from that of a plain file.
    std::filesystem::create_directories(m_dir.at("folder.spef.bz2"));
    struct CASE {
        std::string text;    // the file's bytes, or
        std::string path;    // a path to read as it is
        std::string reason;  // %F stands for the file name
        int line;
        bool opens = true;  // false: parse_file answers false
    };
    // A cut file is reported at its last line. The case with a NUL byte passes its length of 22,
    // because a string built from the literal alone would end at that byte. Cases with two faults
    // expect the line of the earlier one.
    std::vector<CASE> cases = {
        // The format's refusals.
        {"*SPEF \"x\"\n*DATE \"d\"\nfoo bar\n", "", "Invalid header line: foo bar", 3},
        // A net's lines outside a net (its *D_NET line missing), and nets of
        // the forms the reader does not read.
        {"*SPEF \"x\"\n*NAME_MAP\n*1 a\n*CONN\n", "", "*CONN" + OUTSIDE_A_NET, 4},
        {"*SPEF \"x\"\n*PORTS\n*CAP\n1 n:1 1\n*END\n", "", "*CAP" + OUTSIDE_A_NET, 3},
        {"*SPEF \"x\"\n*PORTS\n*D_NET n 0\n*END\n\n*RES\n", "", "*RES" + OUTSIDE_A_NET, 6},
        {"*SPEF \"x\"\n*PORTS\n*VARIATION_PARAMETERS\n*END\n", "", "*END" + OUTSIDE_A_NET, 4},
        {"*SPEF \"x\"\n*PORTS\n*D_NET n 0\n*END\n*D_PNET p 1\n", "",
         "*D_PNET: this reader reads the detailed nets of *D_NET lines only; the net would be lost (write the file "
         "with detailed nets)",
         5},
        // A value other than 0 in a file without its unit line.
        {"*SPEF \"x\"\n*R_UNIT 1 KOHM\n*PORTS\n*D_NET n 2\n", "",
         "total capacitance \"2\" has no unit: the file names no *C_UNIT in its header (such as *C_UNIT 1 FF)", 4},
        {"*SPEF \"x\"\n*R_UNIT 1 KOHM\n*PORTS\n*D_NET n 0\n*CAP\n1 n:1 0\n2 n:1 m:1 0.25\n", "",
         "coupling capacitance \"0.25\" has no unit: the file names no *C_UNIT in its header (such as *C_UNIT 1 FF)",
         7},
        {"*SPEF \"x\"\n*C_UNIT 1 PF\n*PORTS\n*D_NET n 2\n*RES\n1 n:1 n:2 0\n2 n:1 n:2 2.5\n", "",
         "resistance \"2.5\" has no unit: the file names no *R_UNIT in its header (such as *R_UNIT 1 KOHM)", 7},
        {"*SPEF \"x\"\n*DATE \"\"\n", "", "string[0] != 0: the header line *DATE gives an empty value", 2},
        {"*SPEF \"x\"\n*X_UNIT 1 PF\n", "", "Unknown measurement type: *X_UNIT", 2},
        // A unit that is not its quantity's would scale its values by 1.
        {"*SPEF \"x\"\n*T_UNIT 1 HZ\n", "",
         "unknown unit \"HZ\" of *T_UNIT (a time unit: NS or PS, or S" + prefixed + ")", 2},
        {"*SPEF \"x\"\n*DATE \"d\"\n*C_UNIT 1 XF\n", "",
         "unknown unit \"XF\" of *C_UNIT (a capacitance unit: PF or FF, or F" + prefixed + ")", 3},
        {"*SPEF \"x\"\n*R_UNIT 1 KF\n", "",
         "unknown unit \"KF\" of *R_UNIT (a resistance unit: OHM or KOHM, or OHM" + prefixed + ")", 2},
        {"*SPEF \"x\"\n*L_UNIT 1 PS\n", "",
         "unknown unit \"PS\" of *L_UNIT (an inductance unit: HENRY, MH or UH, or H or HENRY" + prefixed + ")", 2},
        // A unit line is a positive number and a unit, nothing more.
        {"*SPEF \"x\"\n*T_UNIT 100 \t\n", "",
         "Could not find numerical value and a metric unit in: 100: *T_UNIT 100 names no unit: a unit line holds a "
         "positive "
         "number and a time unit: NS or PS, or S" +
             prefixed,
         2},
        {"*SPEF \"x\"\n*C_UNIT PF\n", "",
         "Could not find numerical value and a metric unit in: PF: *C_UNIT PF gives no number: a unit line holds a "
         "positive "
         "number and a capacitance unit: PF or FF, or F" +
             prefixed,
         2},
        {"*SPEF \"x\"\n*T_UNIT 1 NS PS\n", "",
         "*T_UNIT 1 NS PS holds more than a number and a unit: a unit line holds a positive number and a time unit: "
         "NS or PS, or S" +
             prefixed,
         2},
        {"*SPEF \"x\"\n*R_UNIT 0 KOHM\n", "",
         "unit value \"0\" of *R_UNIT is zero: a unit line holds a positive number and a resistance unit: OHM or "
         "KOHM, or OHM" +
             prefixed,
         2},
        {"*SPEF \"x\"\n*DATE \"d\"\n*R_UNIT -1 KOHM\n", "", "unit value \"-1\" of *R_UNIT is negative", 3},
        {"*SPEF \"x\"\n*C_UNIT -1 FF\n*PORTS\n*D_NET n 1\n*END\n", "", "unit value \"-1\" of *C_UNIT is negative", 2},
        {"*SPEF \"x\"\n*C_UNIT 1e-50 FF\n", "", "unit value \"1e-50\" of *C_UNIT is out of range", 2},
        {"*SPEF \"x\"\n*C_UNIT 1e30 F\n", "", "unit value \"1e30\" of *C_UNIT is out of range", 2},
        {"*SPEF \"x\"\n*C_UNIT 1e F\n", "", "unit value \"1e\" of *C_UNIT is not a number", 2},
        {net + "*CAP\n1 n:1\n", "", "Expected 3 or 4 parameters for capacitance entry, got 2", 7},
        {net + "*CAP\n1 n:1 a b c\n", "", "Expected 3 or 4 parameters for capacitance entry, got 5", 7},
        {net + "*RES\n1 n:1 n:2 1 *SC 1:2\n", "",
         "declaration_parameters.size() == 4: a *RES line holds an id, two nodes and a resistance and nothing more", 7},
        {crt + "1 n:1 n:2\n", "",
         "declaration_parameters.size() >= 4: a *RES line holds an id, two nodes and a resistance, then its *SC "
         "coefficients",
         10},
        {crt + "1 n:1 n:2 1 SC 1:2\n", "",
         "declaration_parameters[4] == \"*SC\": the words after a *RES line's resistance start with *SC", 10},
        {crt + "1 n:1 n:2 1 *SC 12\n", "",
         "delimeter_position != std::string::npos: a sensitivity coefficient is written index:value", 10},
        {crt + "1 n:1 n:2 1 *SC 1:\n", "", "string[0] != 0: the sensitivity coefficient 1 has no value after its ':'",
         10},
        {variation + "0 CRT1 1\n", "",
         "Nominal temperature specified in VARIATION_PARAMETERS (1.000000) does not match DCALC expected value "
         "(0.0), for parameter CRT1",
         6},
        {variation + "1 CRT2 20\n", "",
         "Nominal temperature specified in VARIATION_PARAMETERS (20.000000) does not match DCALC expected value "
         "(25.000000), for parameter CRT2",
         6},
        {net + "*CONN\n*X a:b I\n", "", "Can't determine if connection is internal node (*I) or external pin (*P): *X",
         7},
        {net + "*CONN\n*I a\n", "",
         "declaration_parameters.size() >= 3: a *CONN line holds the kind (*P, *I or *N), the pin or node and its "
         "direction",
         7},
        {"*SPEF \"x\"\n*PORTS\n*D_NET n\n", "",
         "declaration_parameters.size() >= 3: a *D_NET line holds the net and its total capacitance", 3},
        {"*SPEF \"x\"\n*DELIMITER :\n*NAME_MAP\n*1 a\n*PORTS\n*D_NET *1 0\n*CAP\n1 *99:3 1\n", "",
         "[ERROR] Could not resolve keyword '*99' in '*99:3'\n", 8},
        {"*D_NET n 0\n*END\n", "",
         "!m_current_strings.empty(): the file holds no *SPEF header line: it is empty or not a SPEF file", 2},
        {"*C_UNIT 1 PF\n*D_NET n 1\n*END\n", "",
         "!m_current_strings.empty(): the file holds no *SPEF header line: it is empty or not a SPEF file", 2},
        {"", "", "!m_current_strings.empty(): the file holds no *SPEF header line: it is empty or not a SPEF file", 0},
        {std::string("*SPEF \"x\"\n*DATE \"a\0b\"\n", 22), "", "NUL byte in the line", 2},
        // Cut files.
        {net + "*CAP\n1 n:1 1\n", "", "Possibly truncated SPEF file?", 7},
        {"*SPEF \"x\"\n*DATE \"d\"\n", "", "Possibly truncated SPEF file?", 2},
        // Damaged numbers and values out of their range, with their quantity.
        {cap + "1 n:1 0.0d73\n", "", "capacitance \"0.0d73\" is not a number", 7},
        {cap + "1 n:1 n:2 1e\n", "", "coupling capacitance \"1e\" is not a number", 7},
        {cap + "1 n:1 -0.5\n", "", "capacitance \"-0.5\" is negative", 7},
        {cap + "1 n:1 n:2 -2e-3\n", "", "coupling capacitance \"-2e-3\" is negative", 7},
        {cap + "1 n:1 1e999\n", "", "capacitance \"1e999\" is out of range", 7},
        {cap + "1 n:1 5e38\n", "", "capacitance \"5e38\" is out of range", 7},
        {cap + "1 n:1 inf\n", "", "capacitance \"inf\" is out of range", 7},
        {cap + "1 n:1 nan\n", "", "capacitance \"nan\" is not a number", 7},
        // Values and units within the float range but beyond the calculation's bounds.
        {cap + "1 n:1 2e9\n", "",
         "capacitance \"2e9\" of net n gives 2e+09 pF in the file's units, beyond 1e9 pF (the delay calculation takes "
         "values within 1e9 of 0)",
         7},
        {cap + "*RES\n1 n:1 n:2 1e29\n", "",
         "resistance \"1e29\" of net n gives 1e+29 kOhm in the file's units, beyond 1e9 kOhm (the delay calculation "
         "takes values within 1e9 of 0)",
         8},
        {"*SPEF \"x\"\n*C_UNIT 1e29 FF\n", "",
         "*C_UNIT 1e29 FF gives 1e+26 pF, outside 1e-18 to 1e18 (the delay calculation takes scales from 1e-18 to "
         "1e18)",
         2},
        {"*SPEF \"x\"\n*T_UNIT 1e-30 NS\n", "",
         "*T_UNIT 1e-30 NS gives 1e-30 ns, outside 1e-18 to 1e18 (the delay calculation takes scales from 1e-18 to "
         "1e18)",
         2},
        {cap + "*RES\n1 n:1 n:2 0.005e\n", "", "resistance \"0.005e\" is not a number", 8},
        {cap + "*RES\n1 n:1 n:2 -1e999\n", "", "resistance \"-1e999\" is out of range", 8},
        {cap + "*RES\n1 n:1 n:2 NaN\n", "", "resistance \"NaN\" is not a number", 8},
        {cap + "*RES\n1 n:1 n:2 -0.5\n", "", "resistance \"-0.5\" is negative", 8},
        {"*SPEF \"x\"\n*C_UNIT 1 PF\n*PORTS\n*D_NET n 0.005e\n", "", "total capacitance \"0.005e\" is not a number", 4},
        {"*SPEF \"x\"\n*C_UNIT 1 PF\n*PORTS\n*D_NET n -1\n", "", "total capacitance \"-1\" is negative", 4},
        {"*SPEF \"x\"\n*C_UNIT 1.0.0 PF\n", "", "unit value \"1.0.0\" of *C_UNIT is not a number", 2},
        {crt + "1 n:1 n:2 1 *SC 1:0.0d7\n", "", "sensitivity coefficient \"0.0d7\" is not a number", 10},
        {variation + "2 OTHER 1x\n", "", "variation parameter value \"1x\" is not a number", 6},
        // An entry's fault is reported at its own line, before that of the
        // line after it, whatever ends the entry's net.
        {cap + "1 1,,2 1\n1 n:1 x\n", "", "float array \"1,,2\" contains characters that are not floats", 7},
        {cap + "1 n:1 1\n*RES\n1 n:1 1,,2 1\n*END\n", "",
         "float array \"1,,2\" contains characters that are not floats", 9},
        {cap + "1 n:1 n:2 1\n1 1,,2 1\n", "", "float array \"1,,2\" contains characters that are not floats", 8},
        // A net given twice under one cell.
        {"*SPEF \"x\"\n*DESIGN \"top\"\n*PORTS\n*D_NET n 0\n*END\n*D_NET m 0\n*END\n*D_NET n 0\n*END\n", "",
         "net n is given twice (first at line 4)", 8},
        // Paths that are no file to read to its end.
        {"", long_after_header, "line longer than 1048576 bytes", 3},
        {"", m_dir.at("folder.spef.bz2"), "Failed to open %F", 0},
    };
    for (const FIO_HOSTILE_FILE& f : hostile.all()) {
        const bool regular = f.open_refusal.empty();
        cases.push_back({"", f.path,
                         regular ? "line longer than 1048576 bytes" : "can't open file: %F: " + f.open_refusal,
                         regular ? 1 : 0, regular});
    }
    // This read gives the manager something to lose: its one root and its groups must survive
    // every refusal below.
    const std::string good = m_dir.write("good.spef", units + "*PORTS\n*D_NET n 1\n*CAP\n1 n:1 1\n*END\n");
    DCALC_SPEF_PARSER first(good.c_str(), 1.0f, m_op_cond, m_delay_type);
    ASSERT_TRUE(first.parse_file(m_mgr));
    const std::size_t groups = m_mgr.m_strings.size();
    for (const CASE& c : cases) {
        const std::string path = c.path.empty() ? m_dir.write("bad.spef", c.text) : c.path;
        // Labels a failure with the start of the text only, so that a long case does not flood the
        // output.
        const std::string what = c.path.empty() ? c.text.substr(0, 200) : c.path;
        std::string reason = c.reason;
        // The path is known only now, so it is filled in here. Only the first %F is replaced, and
        // no reason holds more than one.
        if (const std::size_t at = reason.find("%F"); at != std::string::npos) reason.replace(at, 2, path);
        const std::string expected = dcalc_test_read_failed(path, c.line, reason);
        // Without this the messages of earlier cases would be counted below, where exactly one is
        // expected.
        msg_capture_clear();
        DCALC_SPEF_PARSER parser(path.c_str(), 1.0f, m_op_cond, m_delay_type);
        setup(parser);
        if (c.opens) {
            EXPECT_EQ(dcalc_test_read_error([&] { parser.parse_file(m_mgr); }), expected) << what;
        } else {
            // Here the reason is checked through the posted message alone, as there is no
            // exception whose text could be compared.
            EXPECT_FALSE(parser.parse_file(m_mgr)) << what;
        }
        const auto posted = msg_capture_messages();
        // The exception and the log carry the same text, and one fault may be posted only once.
        ASSERT_EQ(posted.size(), 1u) << what;
        EXPECT_EQ(posted[0].user_text, expected);
        EXPECT_EQ(m_mgr.m_roots.size(), 1u) << what;
        // The number of roots alone would not show groups that the refused read had created and
        // left in the manager, so those are counted too.
        EXPECT_EQ(m_mgr.m_strings.size(), groups) << what;
    }
}

TEST_F(DcalcSpefParser, DumpPrintsStateAndTables) {
    // The file stops after *PORTS without a net, so the read is refused, but by then the header
    // and the name map have been taken in, and the parser still holds them for the dump.
    const std::string path = m_dir.write("d.spef", "*SPEF \"x\"\n*DIVIDER /\n*T_UNIT 1 PS\n*NAME_MAP\n*1 a\n*PORTS\n");
    DCALC_SPEF_PARSER parser(path.c_str(), 1.0f, m_op_cond, m_delay_type);
    EXPECT_EQ(spef_read_reason([&] { parser.parse_file(m_mgr); }), "Possibly truncated SPEF file?");
    // Capturing starts after the read, so only what the dump prints is searched.
    testing::internal::CaptureStdout();
    parser.dump_parser();
    const std::string out = testing::internal::GetCapturedStdout();
    // The lines are looked for one by one, so their order is not checked. The capacitance
    // multiplier is 0 because the file has no *C_UNIT, while 1 PS gives 0.001 for the time.
    for (const std::string& line :
         {"PARSER FOR \"" + path + "\":\n", std::string("PARSER_GLOBAL_STATE: 3\n"), std::string("\t/ : 2\n"),
          std::string("\t* : 0\n"), std::string("PARSER TIME UNIT MULTIPLIER: 0.001\n"),
          std::string("PARSER CAPACITANCE UNIT MULTIPLIER: 0\n"), std::string("\t*1 : a\n")})
        EXPECT_NE(out.find(line), std::string::npos) << line << " in\n" << out;
}

// The entry search answers as the pattern "(\*\w+)\s+(.*)\s*" does.
TEST(DcalcSpefEntry, MatchesThePattern) {
    KTL_REGEXP pattern("(\\*\\w+)\\s+(.*)\\s*", true);
    // The lines probe the edges of the pattern. "*NAME_MAP" has no blank after the word and does
    // not match, while "*NAME_MAP " matches with an empty value. The word may start anywhere, as
    // in "x *D_NET *1 2". Bytes above 127 check that both sides class them alike as word or blank.
    const std::string lines[] = {
        "*SPEF \"x\"",   "*NAME_MAP", "*NAME_MAP ", "*NAME_MAP\t\v", "*1 a b  ", "  *12\tw",
        "x *D_NET *1 2", "**1 a",     "*",          "* a",           "*a",       "*\xe9 a",
        "a*b* c*d e",    "*1 a\rb",   "*A\x85 b",   "*x_9  \x85",    "",         "*DESIGN\f\"d\""};
    for (const std::string& line : lines) {
        // The start values are neither empty nor taken from a line, so a match that fails to set
        // one of them is noticed.
        std::string key = "k";
        std::string value = "v";
        const bool matched = spef_match_entry(line, key, value);
        ASSERT_EQ(matched, pattern.search(line, 0, line.size()) != KTL_REGEXP::not_found()) << line;
        // The pattern has groups to compare only after a match.
        if (!matched) continue;
        EXPECT_EQ(key, pattern.group_text(1)) << line;
        EXPECT_EQ(value, pattern.group_text(2)) << line;
    }
}

// ---------------------------------------------------------------- real files

std::size_t count_nets(const DCALC_LIBERTY_LEAF_STRING& root) {
    // Nets sit two levels below the root, under the header groups, and a file may hold several of
    // those. A child counts only if it has a net leaf.
    std::size_t nets = 0;
    for (const DCALC_LIBERTY_KEY_CHILD& header : root.m_children)
        for (const DCALC_LIBERTY_KEY_CHILD& net : header.m_value->m_children) nets += net.m_value->leaf_exists("net");
    return nets;
}

TEST_F(DcalcSpefParser, RealFiles) {
    const std::string data = dcalc_test_shared_data();
    struct CASE {
        const char* file;
        std::size_t nets;
        std::size_t name_map;
        const char* first_net;  // the first net group as text, up to its first child
    } const cases[] = {
        {"designs/gcd_sky130hd.spef.gz", 288, 10889, "{net=_000_}{total_capacitance=0.00"},
        {"designs/reg1_asap7.spef", 10, 0, "{net=in1}{total_capacitance=0.0134}"},
        {"designs/reg1_asap7_ss.spef", 10, 0, "{net=in1}{total_capacitance=0.0134}"},
        {"spef/c17.spef", 11, 0, "{net=net_1}{total_capacitance=0.0003387}"},
    };
    // The files there are read (the repository carries c17); the others are named in the skip.
    std::vector<std::string> absent;
    for (const CASE& c : cases) {
        // An absent file is noted and passed over, so the files that are there are still checked
        // in full before the test reports itself as skipped.
        if (!dcalc_test_missing_data({c.file}).empty()) {
            absent.emplace_back(c.file);
            continue;
        }
        const std::string path = data + "/" + c.file;
        DCALC_LIBERTY_DB_MGR mgr;
        DCALC_SPEF_PARSER parser(path.c_str(), 1.0f, m_op_cond, m_delay_type);
        // Neither a hierarchy nor a drop list is set here, so the counts are those of the whole
        // file.
        setup(parser);
        ASSERT_TRUE(parser.parse_file(mgr)) << c.file;
        EXPECT_EQ(count_nets(*mgr.m_roots[0]), c.nets) << c.file;
        EXPECT_EQ(parser.name_map_size(), c.name_map) << c.file;
        std::string first;
        // Gives the net's own attributes without its children, which is why the expected texts end
        // before the first entry.
        mgr.m_roots[0]->m_children[0].m_value->m_children[0].m_value->get_string(first);
        // rfind with position 0 tests whether the text starts with the expected one. For the first
        // file that is cut inside the number, so its remaining digits are not compared.
        EXPECT_EQ(first.rfind(c.first_net, 0), 0u) << c.file << ": " << first;
    }
    // The skip comes last because it leaves the test at once.
    if (!absent.empty()) GTEST_SKIP() << dcalc_test_missing_data(absent);
}

TEST_F(DcalcSpefParser, RealFileScaling) {
    const std::string data = dcalc_test_shared_data();
    if (const std::string why = dcalc_test_missing_data({"designs/reg1_asap7.spef", "designs/reg1_asap7_ss.spef"});
        !why.empty())
        GTEST_SKIP() << why;
    // reg1: 1 FF and 1 KOHM, so ‹1 in1 6.7› is 0.0067 pF and ‹3 in1 r1:D 2.42› stays 2.42 kΩ.
    struct CASE {
        const char* file;
        const char* cap;
        const char* res;
    } const cases[] = {
        {"designs/reg1_asap7.spef", "{cap_id=1}{node=in1}{capacitance=0.0067}",
         "{res_id=3}{node=r1:D}{related_node=in1}{resistance=2.42}"},
        {"designs/reg1_asap7_ss.spef", "{cap_id=1}{node=in1}{capacitance=0.0081}",
         "{res_id=3}{node=r1:D}{related_node=in1}{resistance=2.7}"},
    };
    for (const CASE& c : cases) {
        const std::string path = data + "/" + c.file;
        DCALC_LIBERTY_DB_MGR mgr;
        DCALC_SPEF_PARSER parser(path.c_str(), 1.0f, m_op_cond, m_delay_type);
        // This parser runs without setup(), so no factor table, hierarchy or drop list is attached
        // and the values depend on the units alone.
        ASSERT_TRUE(parser.parse_file(mgr));
        // PS to ns and FF to pF both give 0.001, and KOHM is the tree's own resistance unit, which
        // gives 1.
        EXPECT_FLOAT_EQ(parser.m_time_unit_multiplier, 0.001f);
        EXPECT_FLOAT_EQ(parser.m_capacitance_unit_multiplier, 0.001f);
        EXPECT_FLOAT_EQ(parser.m_resistance_unit_multiplier, 1.0f);
        const DCALC_LIBERTY_LEAF_STRING& net = *mgr.m_roots[0]->m_children[0].m_value->m_children[0].m_value;
        std::string text;
        // get_string appends to the text it is given, so this loop collects all entries of the
        // first net, and the searches below need not know their positions.
        for (const DCALC_LIBERTY_KEY_CHILD& entry : net.m_children) entry.m_value->get_string(text);
        EXPECT_NE(text.find(c.cap), std::string::npos) << text;
        EXPECT_NE(text.find(c.res), std::string::npos) << text;
    }
}

// The same file with CRLF ends reads the same.
TEST_F(DcalcSpefParser, RealFileWithCrlfEnds) {
    const std::string data = dcalc_test_shared_data();
    if (const std::string why = dcalc_test_missing_data({"designs/gcd_sky130hd.spef.gz"}); !why.empty())
        GTEST_SKIP() << why;
    // Reads the compressed file line by line and joins the lines again with plain LF, so that the
    // two variants below differ only in their line ends.
    KTL_ZIFSTREAM in;
    ASSERT_TRUE(in.open(data + "/designs/gcd_sky130hd.spef.gz"));
    std::string text;
    std::string line;
    while (in.getline(line)) text += line + "\n";
    // Written without the .gz ending, since the text is now uncompressed.
    const std::string lf = parse(text, "gcd_lf.spef");
    EXPECT_EQ(m_name_map_size, 10889u);
    EXPECT_EQ(parse(crlf(text), "gcd_crlf.spef"), lf);
    // The second read has set the size again, so this checks the map of the CRLF file and not that
    // of the first.
    EXPECT_EQ(m_name_map_size, 10889u);
    EXPECT_EQ(count_nets(*m_mgr.m_roots.back()), 288u);
}

}  // namespace

// Read once at load, in the process of delay_calc_load_settings: a missing
// name mapping is a warning, and connections record no pin names.
TEST(DcalcLoadSettings, MissingSpefNameMappingWarnsAndConnectionsStayUnnamed) {
    // The settings take effect when the process loads, so they cannot be switched on from inside
    // the test; without the variable there is nothing to check.
    if (std::getenv("DD_SETTINGS_FILE") == nullptr) GTEST_SKIP() << "runs with dcalc_load_settings.ini";
    FIO_TEMP_DIR dir;
    const std::string path =
        dir.write("s.spef",
                  "*SPEF \"x\"\n*DELIMITER :\n*C_UNIT 1 PF\n*NAME_MAP\n*1 a\n*PORTS\n*D_NET *1 0\n*CONN\n*I *1:A I *D "
                  "INV\n*CAP\n1 *99:3 1\n*END\n");
    std::string op_cond = "OC";
    std::string delay_type = "max";
    DCALC_LIBERTY_DB_MGR mgr;
    DCALC_SPEF_PARSER parser(path.c_str(), 1.0f, op_cond, delay_type);
    // Capturing has to begin before the read, because the warning is printed while the file is
    // being parsed.
    testing::internal::CaptureStdout();
    ASSERT_TRUE(parser.parse_file(mgr));
    // The same unmapped *99 refuses the file in the table of refusals. Under these settings it
    // only warns, and the read goes on. The entry with *99 is the eleventh line of the text above.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[WARNING] Could not resolve keyword '*99' in '*99:3': " + path +
                                                          " at line 11: the name map holds no *99, and what the name "
                                                          "stands for is left out\n");
    // The connection keeps its direction and driver but has no internal_connection leaf. The
    // capacitance entry stays as well, with node=:3, because only the unresolved name is left out.
    EXPECT_EQ(render(*mgr.m_roots[0]),
              "({SPEF=x}({net=a}{total_capacitance=0}({direction=input}{driver=INV})({cap_id=1}{node=:3}"
              "{capacitance=1})))");
}

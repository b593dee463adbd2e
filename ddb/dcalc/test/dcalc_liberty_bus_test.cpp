// Bus bit-blasting and spaced pin names: what each form becomes, that split
// groups share their sub-groups and still get their own split timing groups,
// and that running the whole sequence again changes nothing.
#include <gtest/gtest.h>

#include <string>

#include "ddb/dcalc/dcalc_liberty_parser.h"
#include "ddb/dcalc/dcalc_timing_liberty_db.h"
#include "ddb/dcalc/test/dcalc_liberty_test_util.h"
#include "platform/msg/test/msg_test_scope.h"

namespace {

// The builder's sequence.
void blast(DCALC_LIBERTY_DB_MGR& mgr) {
    EXPECT_TRUE(mgr.populate_spaced_token_name("pin"));
    EXPECT_TRUE(mgr.populate_spaced_token_name("related_pin"));
    EXPECT_TRUE(mgr.bit_blast_and_expand_buses());
}

class DcalcLibertyBus : public MSG_TEST_SCOPE {
  protected:
    // Reads `cell_body` as the body of cell C, blasts twice and renders the
    // cell after each run.
    std::pair<std::string, std::string> run(const std::string& cell_body) {
        DCALC_LIBERTY_PARSER parser;
        EXPECT_TRUE(
            parser.parse_lib_file(m_mgr, m_dir.write("b.lib", "cell (C) {\n" + cell_body + "\n}\n").c_str(), false));
        const DCALC_LIBERTY_LEAF_STRING* root = m_mgr.m_roots.back();
        blast(m_mgr);
        const std::string once = dcalc_liberty_render(*root->m_children[0].m_value);
        blast(m_mgr);
        return {once, dcalc_liberty_render(*root->m_children[0].m_value)};
    }

    FIO_TEMP_DIR m_dir;
    DCALC_LIBERTY_DB_MGR m_mgr;
};

TEST_F(DcalcLibertyBus, FormsAndWhatTheyBecome) {
    struct CASE {
        const char* body;
        const char* cell;
    } const cases[] = {
        {"pin (\"A B\") { direction : input ; timing () { t : 1 ; } }\npin (Z) { }",
         "{cell=C} pin:({pin=Z}) pin:({pin=A}{direction=input} timing:({timing=GS}{t=1}))"
         " pin:({pin=B}{direction=input} timing:({timing=GS}{t=1}))"},
        {"pin (\"A  B\") { }", "{cell=C} pin:({pin=A}) pin:({pin=B})"},
        {"pin (A) { }", "{cell=C} pin:({pin=A})"},
        {"pin (Q) { timing () { related_pin : \"CK EN\" ; s : 1 ; } }",
         "{cell=C} pin:({pin=Q} timing:({related_pin=CK}{timing=GS}{s=1}) timing:({related_pin=EN}{timing=GS}{s=1}))"},
        {"pin (\"D[3:0]\") { d : 1 ; }",
         "{cell=C} pin:({pin=D[0]}{d=1}) pin:({pin=D[1]}{d=1}) pin:({pin=D[2]}{d=1}) pin:({pin=D[3]}{d=1})"},
        {"pin (\"D[0:3]\") { }", "{cell=C} pin:({pin=D[0]}) pin:({pin=D[1]}) pin:({pin=D[2]}) pin:({pin=D[3]})"},
        {"pin (Q) { timing () { related_pin : \"A[1:0]\" ; } }",
         "{cell=C} pin:({pin=Q} timing:({related_pin=A[0]}{timing=GS}) timing:({related_pin=A[1]}{timing=GS}))"},
        {"pin (\"S[2]\") { }\npin (S) { }", "{cell=C} pin:({pin=S[2]}) pin:({pin=S})"},
        {"pin (\"A[1:0] B[1:0]\") { }", "{cell=C} pin:({pin=A[0]}) pin:({pin=A[1]}) pin:({pin=B[0]}) pin:({pin=B[1]})"},
        {"pin (\"u1/D[1:0]\") { }\npin (\"x_D[1:0]\") { }",
         "{cell=C} pin:({pin=D[0]}) pin:({pin=D[1]}) pin:({pin=x_D[0]}) pin:({pin=x_D[1]})"},
        // A bound beyond 32 bits is left as written.
        {"pin (\"D[4294967296:0]\") { }", "{cell=C} pin:({pin=D[4294967296:0]})"},
        // Bus-level timing groups move into every pin group of the bus.
        {"bus (D) { timing () { a : 1 ; } timing () { b : 2 ; } pin (D0) { } pin (D1) { } pin (D2) { x : 1 ; } }",
         "{cell=C} bus:({bus=D} pin:({pin=D0} timing:({timing=GS}{a=1}) timing:({timing=GS}{b=2}))"
         " pin:({pin=D1} timing:({timing=GS}{a=1}) timing:({timing=GS}{b=2}))"
         " pin:({pin=D2}{x=1} timing:({timing=GS}{a=1}) timing:({timing=GS}{b=2})))"},
        {"bus (D) { timing () { a : 1 ; } }", "{cell=C} bus:({bus=D})"},
        // Split pins share their timing group; each still gets its own split of it.
        {"pin (\"A B\") { timing () { related_pin : \"X Y\" ; } }",
         "{cell=C} pin:({pin=A} timing:({related_pin=X}{timing=GS}) timing:({related_pin=Y}{timing=GS}))"
         " pin:({pin=B} timing:({related_pin=X}{timing=GS}) timing:({related_pin=Y}{timing=GS}))"},
        {"pin (\"A B\") { timing () { related_pin : \"K[1:0]\" ; } }",
         "{cell=C} pin:({pin=A} timing:({related_pin=K[0]}{timing=GS}) timing:({related_pin=K[1]}{timing=GS}))"
         " pin:({pin=B} timing:({related_pin=K[0]}{timing=GS}) timing:({related_pin=K[1]}{timing=GS}))"},
    };
    for (const CASE& c : cases) {
        const auto [once, twice] = run(c.body);
        EXPECT_EQ(once, c.cell) << c.body;
        EXPECT_EQ(twice, once) << c.body;
    }
}

TEST_F(DcalcLibertyBus, SplitGroupsShareSubGroups) {
    run("pin (\"A B\") { timing () { t : 1 ; } }\nbus (\"D[1:0]\") { }");
    const DCALC_LIBERTY_LEAF_STRING& cell = *m_mgr.m_roots.back()->m_children[0].m_value;
    // Only "pin" and "related_pin" carry ranges: a bus name is not expanded.
    EXPECT_EQ(dcalc_liberty_render(cell),
              "{cell=C} bus:({bus=D[1:0]}) pin:({pin=A} timing:({timing=GS}{t=1}))"
              " pin:({pin=B} timing:({timing=GS}{t=1}))");
    EXPECT_EQ(cell.m_children[1].m_value->m_children[0].m_value, cell.m_children[2].m_value->m_children[0].m_value);
}

// What the expansions cannot make from a file is the read error naming it
// and the group (the tree keeps no lines): a part of a name list that is no
// name, a pin named twice with different numbers, more groups in all than
// the expansions may make (counted before any is made).
TEST_F(DcalcLibertyBus, RefusalsNameTheFileAndTheGroup) {
    std::string wide;
    for (int i = 0; i < 5; ++i) wide += "pin (\"D" + std::to_string(i) + "[1048575:0]\") { }\n";
    struct CASE {
        std::string body;
        std::string error;
    } const cases[] = {
        {"pin (\"A ,\") { }",
         "float array \",\" contains characters that are not floats: pin list of pin (A ,) in cell (C)"},
        {"pin (1) { pin : 2 ; }", "Found multiple string values: 1 2 for key: pin: pin (1) in cell (C)"},
        {wide,
         "expanding pin name lists and bus ranges makes more than 4194304 groups: pin (D4[1048575:0]) in cell (C)"},
    };
    for (const CASE& c : cases) {
        DCALC_LIBERTY_DB_MGR mgr;
        DCALC_LIBERTY_PARSER parser;
        const std::string path = m_dir.write("r.lib", "cell (C) {\n" + c.body + "\n}\n");
        ASSERT_TRUE(parser.parse_lib_file(mgr, path.c_str(), false));
        const std::size_t groups = mgr.m_strings.size();
        EXPECT_EQ(dcalc_test_read_error([&] { blast(mgr); }), "Cannot read " + path + ": " + c.error) << c.body;
        EXPECT_EQ(mgr.m_strings.size(), groups) << c.body;
    }
}

// Roots read after a run are handled by the next run; earlier ones stay.
TEST_F(DcalcLibertyBus, LaterRootsAreHandledByTheNextRun) {
    const std::string first = run("pin (\"A B\") { }").first;
    DCALC_LIBERTY_PARSER parser;
    ASSERT_TRUE(parser.parse_lib_file(m_mgr, m_dir.write("c.lib", "cell (E) { pin (\"P[1:0]\") { } }").c_str(), false));
    blast(m_mgr);
    EXPECT_EQ(dcalc_liberty_render(*m_mgr.m_roots[0]->m_children[0].m_value), first);
    EXPECT_EQ(dcalc_liberty_render(*m_mgr.m_roots[1]->m_children[0].m_value),
              "{cell=E} pin:({pin=P[0]}) pin:({pin=P[1]})");
}

}  // namespace

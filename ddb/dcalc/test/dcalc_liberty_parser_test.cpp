// The Liberty file reader: what each form becomes, what is refused with which
// text and line, and that a refused file leaves the store as it was.
#include "ddb/dcalc/dcalc_liberty_parser.h"

#include <gtest/gtest.h>

#include <boost/iostreams/filter/bzip2.hpp>
#include <boost/iostreams/filtering_stream.hpp>
#include <fstream>
#include <string>
#include <vector>

#include "ddb/dcalc/test/dcalc_liberty_test_util.h"
#include "ktl/ktl_zstream.h"
#include "platform/cfg/cfg.h"
#include "platform/fio/fio_text_file.h"
#include "platform/fio/test/fio_hostile_files.h"
#include "platform/msg/msg.h"
#include "platform/msg/test/msg_test_scope.h"

namespace {

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

class DcalcLibertyParser : public MSG_TEST_SCOPE {
  protected:
    // Reads `text` as a file and renders the file's root group.
    std::string parse(const std::string& text, bool replace = false) {
        DCALC_LIBERTY_DB_MGR mgr;
        DCALC_LIBERTY_PARSER parser;
        EXPECT_TRUE(parser.parse_lib_file(mgr, m_dir.write("f.lib", text).c_str(), replace));
        EXPECT_EQ(mgr.m_roots.size(), 1u);
        return mgr.m_roots.empty() ? "" : dcalc_liberty_render(*mgr.m_roots.back());
    }

    FIO_TEMP_DIR m_dir;
};

TEST_F(DcalcLibertyParser, FormsAndWhatTheyBecome) {
    struct CASE {
        const char* text;
        const char* tree;
        bool replace = false;
    } const cases[] = {
        {"direction : input ;", "{direction=input}"},
        {"cell (INV1) { area : 1.5 ; }", " cell:({cell=INV1}{area=1.5})"},
        {"timing () { }", " timing:({timing=GS})"},
        {"ff (IQ, IQN) { }", " ff:({ff=IQ,IQN})"},
        {"{ a : b ; }", " GS:({a=b})"},
        {"capacitive_load_unit (1, pf) ;", "{capacitive_load_unit=1,pf}"},
        {"values (\"1, 2\", \\\n  \"3, 4\") ;", "{values=1, 2,3, 4}"},
        {"function : \"A & B\" ;", "{function=A & B}"},
        {"function : A & B ;", "{function=A&B}"},
        {"a/*x*/b ;", "{ab=GS}"},
        {"a /* x */ b ;", "{ab=GS}"},
        {"s : \"a/*x*/b\" ;", "{s=ab}"},       // comments are removed inside quotes too
        {"s : a/*/b ;", "{s=ab}"},             // the opening '*' counts
        {"s : a/* x *\n/ y */b ;", "{s=ab}"},  // '*' and '/' across a line end do not close
        {"s : a/*x*/*y*/b ;", "{s=ab}"},       // a '*' right after "*/" opens another comment
        {"s : \"ab\ncd\" ;", "{s=abcd}"},      // a line break in quotes joins the texts
        {"cell (X) {\r\n  a : b ;\r\n}\r\n", " cell:({cell=X}{a=b})"},
        {"/* only */\n\n  /* comments\n */\n", ""},
        {"pin (\"A[3:0]\") { }", " pin:({pin=A[3:0]})"},
        {"a : \"x\\\"y\" ;\n\" ;", "{a=xy ;}"},  // a backslash does not escape
        {"mode : \"m/*x*/y\" ;", "{mode=my}"},
        {"mode : \"m/\"\"*y\" ;", "{mode=m/*y}"},
        {"mode : a/b ;", "{mode=a_b}"},
        {"bcm_attribute_info : \"x/y\" ;", "{bcm_attribute_info=x_y}"},
        {"pin (a/b@c) { }", " pin:({pin=a/b@c})"},
        {"pin (a/b@c) { related_pin : \"d/e\" ; }", " pin:({pin=a_b_c}{related_pin=d_e})", true},
        {"name : caf\xe9\xff ;", "{name=caf\xe9\xff}"},  // bytes from 128 up are plain bytes
        {"x : y", ""},                                   // a word not ended at the end of the file
        // A statement not ended by ';' before '}' belongs to the group closed.
        {"cell (X) { pin (A) { direction : input } values (\"1, 2\") }",
         " cell:({cell=X}{values=1, 2} pin:({pin=A}{direction=input}))"},
        {"cell (X) { pin (A) { direction : input ; } values (\"1, 2\") ; }",
         " cell:({cell=X}{values=1, 2} pin:({pin=A}{direction=input}))"},
        {"g () { a }", " g:({g=GS}{a=GS})"},
    };
    for (const CASE& c : cases) EXPECT_EQ(parse(c.text, c.replace), c.tree) << c.text;
}

// Long quoted texts with a comment, a backslash, a line end or the closing
// quote at every place across several sixteen-byte spans give the text
// without them; names that differ only inside keep tokens of their own.
TEST_F(DcalcLibertyParser, LongQuotedTextsAndNamesAlikeButInside) {
    const std::string body(40, 'x');
    for (std::size_t at = 0; at <= body.size(); ++at) {
        const std::string head = body.substr(0, at);
        const std::string tail = body.substr(at);
        for (const char* cut : {"/*c*/", "\\", "\n", "/*\n*/"})
            EXPECT_EQ(parse("s : \"" + head + cut + tail + "\" ;"), "{s=" + body + "}") << at << " " << cut;
        EXPECT_EQ(parse("s : \"" + head + "\"" + tail + " ;"), "{s=" + body + "}") << at;
        EXPECT_EQ(parse("s : \"" + head + "/" + tail + "\" ;"), "{s=" + head + "/" + tail + "}") << at;
    }
    DCALC_LIBERTY_DB_MGR mgr;
    DCALC_LIBERTY_PARSER parser;
    std::string text;
    for (int i = 0; i < 50; ++i) text += "n : abcdefgh_" + std::to_string(i) + "_12345678 ;\n";
    ASSERT_TRUE(parser.parse_lib_file(mgr, m_dir.write("alike.lib", text).c_str(), false));
    const auto& values = mgr.m_roots[0]->m_key_values;
    ASSERT_EQ(values.size(), 50u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(values[static_cast<std::size_t>(i)].m_value->get_string(),
                  "abcdefgh_" + std::to_string(i) + "_12345678");
}

TEST_F(DcalcLibertyParser, DeepNestingIsRead) {
    std::string text;
    for (int i = 0; i < 200000; ++i) text += "g () {\n";
    text += "a : b ;\n";
    for (int i = 0; i < 200000; ++i) text += "}\n";
    DCALC_LIBERTY_DB_MGR mgr;
    DCALC_LIBERTY_PARSER parser;
    ASSERT_TRUE(parser.parse_lib_file(mgr, m_dir.write("deep.lib", text).c_str(), false));
    EXPECT_EQ(mgr.m_strings.size(), 200001u);
}

TEST_F(DcalcLibertyParser, NumberListsBecomeOneToken) {
    DCALC_LIBERTY_DB_MGR mgr;
    DCALC_LIBERTY_PARSER parser;
    ASSERT_TRUE(parser.parse_lib_file(
        mgr,
        m_dir.write("t.lib", "index_1 (\"0.1, 0.2, 0.4\") ;\nvalues (\"1, 2\", \\\n\"3, 4\") ;\ncap : 0.5 ;").c_str(),
        false));
    const DCALC_LIBERTY_LEAF_STRING& root = *mgr.m_roots[0];
    EXPECT_EQ(root.get_leaf("index_1")->get_only_leaf().m_value->get_float_array(),
              (std::vector<float>{0.1f, 0.2f, 0.4f}));
    EXPECT_EQ(root.get_leaf("values")->get_only_leaf().m_value->get_float_array(), (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ(root.get_leaf("cap")->get_only_leaf().m_value->get_type(), 1u);
}

TEST_F(DcalcLibertyParser, EqualNumberListsShareOneToken) {
    DCALC_LIBERTY_DB_MGR mgr;
    DCALC_LIBERTY_PARSER parser;
    // The same table text written as one word and as rows, a different one,
    // and equal single numbers (which stay tokens of their own).
    ASSERT_TRUE(parser.parse_lib_file(mgr,
                                      m_dir
                                          .write("s.lib",
                                                 "t (a) { v (\"1, 2\", \"3, 4\") ; w : 0.5 ; }\n"
                                                 "t (b) { v (\"1, 2\", \"3, 4\") ; w : 0.5 ; }\n"
                                                 "t (c) { v (\"1, 2,3, 4\") ; }\n"
                                                 "t (d) { v (\"1, 2, 3, 5\") ; }")
                                          .c_str(),
                                      false));
    const auto& tables = mgr.m_roots[0]->m_children;
    ASSERT_EQ(tables.size(), 4u);
    auto value = [&](std::size_t i, const char* name) {
        return tables[i].m_value->get_leaf(name)->get_only_leaf().m_value;
    };
    EXPECT_EQ(value(0, "v"), value(1, "v"));
    EXPECT_EQ(value(0, "v")->get_string(), "1, 2,3, 4");
    EXPECT_EQ(value(2, "v"), value(0, "v"));
    EXPECT_NE(value(3, "v"), value(0, "v"));
    EXPECT_EQ(value(3, "v")->get_float_array(), (std::vector<float>{1, 2, 3, 5}));
    EXPECT_NE(value(0, "w"), value(1, "w"));
    // A second read makes its own tokens.
    ASSERT_TRUE(parser.parse_lib_file(mgr, m_dir.at("s.lib").c_str(), false));
    EXPECT_NE(mgr.m_roots[1]->m_children[0].m_value->get_leaf("v")->get_only_leaf().m_value, value(0, "v"));
}

// Every refusal of the reader, in one table: bytes not allowed where they
// stand, unbalanced braces, bad number lists, paths that are no file to read
// to its end, lines and words past the limit, a cut compressed file, numbers
// the store cannot hold and bus ranges too wide to expand. Each is the read
// error naming the file (and the line: 0 for a refused open), and leaves the
// store as it was.
TEST_F(DcalcLibertyParser, RefusalsNameTheFileAndTheLine) {
    const FIO_HOSTILE_FILES hostile(m_dir.at("hostile"));
    std::string cut_gz;
    {
        KTL_ZOFSTREAM out;
        ASSERT_TRUE(out.open(m_dir.at("whole.lib.gz"), true));
        for (int i = 0; i < 2000; ++i)
            out << "cell (C" + std::to_string(i) + ") { area : " + std::to_string(i) + " ; }\n";
        ASSERT_TRUE(out.close());
        const std::string bytes = FIO_TEMP_DIR::read_file(m_dir.at("whole.lib.gz"));
        cut_gz = m_dir.write("cut.lib.gz", bytes.substr(0, bytes.size() / 2));
    }
    const std::string past_limit(FIO_HOSTILE_FILES::k_long_line_bytes, ' ');
    const std::string limit = std::to_string(FIO_TEXT_FILE::k_default_max_line_bytes);
    struct CASE {
        std::string what;   // the text of bad.lib, or the path itself with `path`
        std::string error;  // %F stands for the file name
        int line;           // -1: where the decompressor stopped
        bool path = false;
    };
    std::vector<CASE> cases = {
        {"cell (X) {\n  a (b : c) ;\n}", "Current parse location %F:2, Unexpected character : in string b", 2},
        {"a ) ;", "Current parse location %F:1, Unexpected character ) in string a", 1},
        {"pin (A[3:0]) {", "Current parse location %F:1, Unexpected character : in string A[3", 1},
        {"a : b ;\n}\n", "Mis-matching brackets. Current parse location %F:2, token_buffer=", 2},
        {"a : b ;\n} x", "Mis-matching brackets. Current parse location %F:2, token_buffer=", 2},
        {"cell (X) {\n  a : b ;\n", "Mis-matching brackets. Current parse location %F:2, token_buffer=", 2},
        {"cell (X) {\n  a : b", "Mis-matching brackets. Current parse location %F:2, token_buffer=b", 2},
        {std::string("a : b\0c ;", 9), "Current parse location %F:1, Unexpected character \\0 in string b", 1},
        {std::string("x ;\na : \"b\0\" ;", 14), "Current parse location %F:2, Unexpected character \\0 in string b", 2},
        {std::string("a (\0) ;", 7), "Current parse location %F:1, Unexpected character \\0 in string ", 1},
        {"\n\nvalues (\"1, ,2\") ;", "float array \"1, ,2\" contains characters that are not floats", 3},
        {"values (\"1,\", \"2\") ;", "float array \"1,,2\" contains characters that are not floats", 1},
        // Lines and words past the limit, however they are made.
        {"a : b ;\nc : d ;" + past_limit + "\n", "line longer than " + limit + " bytes", 2},
        {"/*" + past_limit + "*/\n", "line longer than " + limit + " bytes", 1},
        {"a : \"" + std::string(FIO_HOSTILE_FILES::k_long_line_bytes / 4, 'x') + "\n" +
             std::string(FIO_HOSTILE_FILES::k_long_line_bytes / 4, 'x') + "\n" +
             std::string(FIO_HOSTILE_FILES::k_long_line_bytes / 4, 'x') + "\n" +
             std::string(FIO_HOSTILE_FILES::k_long_line_bytes / 4, 'x') + "\n" +
             std::string(FIO_HOSTILE_FILES::k_long_line_bytes / 4, 'x') + "\" ;\n",
         "token longer than " + limit + " bytes", 3},
        {cut_gz, "damaged or truncated compressed file: %F", -1, true},
        // Numbers the store cannot hold, or the build cannot use.
        {"cell (X) {\n  cell_rise (t) { values (\"1, 1e999\") ; }\n}", "values value 1e999 is out of the float range",
         2},
        {"values (\"0.5, 1e39\") ;", "values value 1e39 is out of the float range", 1},
        {"values (\"1, -inf\") ;", "values value -inf is out of the float range", 1},
        {"index_1 (\"NaN, 1\") ;", "index_1 value NaN is not a number", 1},
        {"area : 1e999 ;", "area value 1e999 is out of the float range", 1},
        {"pin (A) {\n  capacitance : -0.002 ;\n}", "capacitance value -0.002 is a negative capacitance", 2},
        {"rise_capacitance_range (0.1, -0.2) ;", "rise_capacitance_range value -0.2 is a negative capacitance", 1},
        // A bus range of more than 2^20 bits.
        {"cell (X) {\n  pin (\"D[2000000000:0]\") { }\n}",
         "bus range D[2000000000:0] spans 2000000001 bits, more than 1048576: pin D[2000000000:0]", 2},
        {"related_pin : \"A B[0:1048576]\" ;",
         "bus range B[0:1048576] spans 1048577 bits, more than 1048576: related_pin A B[0:1048576]", 1},
    };
    for (const FIO_HOSTILE_FILE& f : hostile.all()) {
        if (f.what == "a 2 GiB sparse file") {
            cases.push_back({f.path, "Current parse location %F:1, Unexpected character \\0 in string ", 1, true});
        } else if (f.what == "a line past 1 MiB") {
            cases.push_back({f.path, "line longer than " + limit + " bytes", 1, true});
        } else {
            cases.push_back({f.path, "can't open file: %F: " + f.open_refusal, 0, true});
        }
    }
    for (const CASE& c : cases) {
        const std::string shown = c.path ? c.what : c.what.substr(0, 40);
        DCALC_LIBERTY_DB_MGR mgr;
        DCALC_LIBERTY_PARSER parser;
        ASSERT_TRUE(parser.parse_lib_file(mgr, m_dir.write("ok.lib", "library (l) { cell (a) { } }").c_str(), false));
        const std::string path = c.path ? c.what : m_dir.write("bad.lib", c.what);
        msg_capture_clear();
        const std::string reason = replace_all(c.error, "%F", path);
        const std::string error = dcalc_test_read_error([&] { parser.parse_lib_file(mgr, path.c_str(), false); });
        const auto posted = msg_capture_messages();
        ASSERT_GE(posted.size(), 1u) << shown;
        EXPECT_EQ(posted[0].user_text, error) << shown;
        if (c.line >= 0) {
            EXPECT_EQ(error, dcalc_test_read_failed(path, c.line, reason)) << shown;
        } else {
            EXPECT_EQ(error.rfind("Cannot read " + path, 0), 0u) << error;
            EXPECT_TRUE(error.ends_with(": " + reason)) << error;
        }
        // What the failed read made is gone; the earlier file is untouched.
        EXPECT_EQ(mgr.m_roots.size(), 1u) << shown;
        EXPECT_EQ(mgr.m_strings.size(), 3u) << shown;
    }
}

// What the refusals above leave legal: negative delays, numbers that only
// underflow, a text beside numbers, the widest bus, a bound beyond 32 bits.
TEST_F(DcalcLibertyParser, ValuesAtTheEdgesAreRead) {
    EXPECT_EQ(parse("values (\"-1, -0.5\") ;\nindex_1 (\"1e-999, 1\") ;\ncapacitance : 0 ;\n"
                    "pin (\"D[1048575:0]\") { }\nrelated_pin : \"A[99999999999:0]\" ;\nsdf_cond : \"x nan\" ;\n"),
              "{values=-1, -0.5}{index_1=1e-999, 1}{capacitance=0}{related_pin=A[99999999999:0]}{sdf_cond=x nan}"
              " pin:({pin=D[1048575:0]})");
}

TEST_F(DcalcLibertyParser, CompressedAndMissingFiles) {
    const std::string text = "library (l) {\n  cell (INV1) { area : 1 ; }\n}\n";
    const std::string expected = " library:({library=l} cell:({cell=INV1}{area=1}))";
    {
        KTL_ZOFSTREAM out;
        ASSERT_TRUE(out.open(m_dir.at("c.lib.gz"), true));
        out << text;
        ASSERT_TRUE(out.close());
    }
    {
        std::ofstream file(m_dir.at("c.lib.bz2"), std::ios::binary);
        boost::iostreams::filtering_ostream out;
        out.push(boost::iostreams::bzip2_compressor());
        out.push(file);
        out << text;
    }
    DCALC_LIBERTY_DB_MGR mgr;
    DCALC_LIBERTY_PARSER parser;
    ASSERT_TRUE(parser.parse_lib_file(mgr, m_dir.at("c.lib.gz").c_str(), false));
    ASSERT_TRUE(parser.parse_lib_file(mgr, m_dir.at("c.lib.bz2").c_str(), false));
    ASSERT_EQ(mgr.m_roots.size(), 2u);
    EXPECT_EQ(dcalc_liberty_render(*mgr.m_roots[0]), expected);
    EXPECT_EQ(dcalc_liberty_render(*mgr.m_roots[1]), expected);

    const std::string missing = m_dir.at("missing.lib");
    const std::size_t posted_before = msg_capture_messages().size();
    EXPECT_FALSE(parser.parse_lib_file(mgr, missing.c_str(), false));
    const auto posted = msg_capture_messages();
    ASSERT_EQ(posted.size(), posted_before + 1);
    EXPECT_EQ(posted.back().user_text,
              "Cannot read " + missing + ": can't open file: " + missing + ": No such file or directory");
    const std::string missing_bz2 = m_dir.at("missing.lib.bz2");
    EXPECT_EQ(dcalc_test_read_error([&] { parser.parse_lib_file(mgr, missing_bz2.c_str(), false); }),
              "Cannot read " + missing_bz2 + ": can't open file: " + missing_bz2 + ": No such file or directory");
    EXPECT_EQ(mgr.m_roots.size(), 2u);

    // A truncated compressed file is refused, never read as a shorter file.
    for (const char* name : {"c.lib.gz", "c.lib.bz2"}) {
        const std::string bytes = FIO_TEMP_DIR::read_file(m_dir.at(name));
        const std::string cut = m_dir.write(std::string("cut_") + name, bytes.substr(0, bytes.size() - 6));
        // The line is where the decompressor stopped (none before the first).
        const std::string error = dcalc_test_read_error([&] { parser.parse_lib_file(mgr, cut.c_str(), false); });
        EXPECT_EQ(error.rfind("Cannot read " + cut, 0), 0u) << error;
        EXPECT_TRUE(error.ends_with(": damaged or truncated compressed file: " + cut)) << error;
        EXPECT_EQ(mgr.m_roots.size(), 2u);
    }
}

}  // namespace

// Run with dcalc_load_settings.ini (dcalc_compare_paths_check on).
TEST(DcalcLoadSettings, ComparePathsCheckKeepsValuesAsWritten) {
    if (!cfg_is_on("dcalc_compare_paths_check", false)) GTEST_SKIP() << "needs dcalc_compare_paths_check on at load";
    FIO_TEMP_DIR dir;
    DCALC_LIBERTY_DB_MGR mgr;
    DCALC_LIBERTY_PARSER parser;
    ASSERT_TRUE(parser.parse_lib_file(
        mgr, dir.write("m.lib", "mode : a/b ;\nbcm_attribute_info : c/d ;\npin (e/f@g) { }\n").c_str(), true));
    EXPECT_EQ(dcalc_liberty_render(*mgr.m_roots[0]), "{mode=a/b}{bcm_attribute_info=c/d} pin:({pin=e/f@g})");
}

// The Liberty database's stored tree text and listing: groups and references,
// line counts, refusals with their texts, the file reader, and the listing.
#include <gtest/gtest.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "ddb/dcalc/dcalc_custom_buffer.h"
#include "ddb/dcalc/dcalc_liberty_parser.h"
#include "ddb/dcalc/dcalc_timing_liberty_db.h"
#include "ddb/dcalc/test/dcalc_read_error_test_util.h"
#include "ddb/dcalc/test/dcalc_liberty_test_util.h"
#include "platform/cfg/cfg.h"
#include "platform/fio/test/fio_hostile_files.h"
#include "platform/msg/msg.h"
#include "platform/msg/msg_read_error.h"
#include "platform/msg/test/msg_expect_internal_error.h"
#include "platform/msg/test/msg_test_scope.h"

namespace {

using DcalcStoredText = MSG_TEST_SCOPE;

// Reads `text` into `mgr`; the "Processed N lines" count, or -1.
int load(DCALC_LIBERTY_DB_MGR& mgr, std::string text) {
    testing::internal::CaptureStdout();
    mgr.load_parsed_verilog(text);
    const std::string out = testing::internal::GetCapturedStdout();
    int lines = -1;
    std::sscanf(out.c_str(), "Processed %d lines of data", &lines);
    return lines;
}

// The read error of `read` (its text, which is also the message posted
// first), or "<no read error>"; stdout is swallowed.
template <class READ>
std::string read_error(READ&& read) {
    testing::internal::CaptureStdout();
    msg_capture_clear();
    std::string error = "<no read error>";
    try {
        read();
    } catch (const MSG_READ_ERROR_EXCEPTION& e) {
        error = e.what();
        const auto posted = msg_capture_messages();
        EXPECT_TRUE(!posted.empty() && posted[0].user_text == error) << error;
    }
    testing::internal::GetCapturedStdout();
    return error;
}

// The read error of reading `text` into `mgr`.
std::string refusal(DCALC_LIBERTY_DB_MGR& mgr, std::string text) {
    return read_error([&] { mgr.load_parsed_verilog(text); });
}

std::string attributes(const DCALC_LIBERTY_LEAF_STRING* group) {
    std::string out;
    group->get_string(out);
    return out;
}

TEST_F(DcalcStoredText, ReferencesLinkKeyedGroups) {
    DCALC_LIBERTY_DB_MGR mgr;
    EXPECT_EQ(load(mgr, "{_KEY_=top}{u1={inv}}\n{_KEY_=inv}{cell=INV1}\n{design={top}}\n"), 4);
    ASSERT_EQ(mgr.m_strings.size(), 3u);
    ASSERT_EQ(mgr.m_roots.size(), 1u);
    const DCALC_LIBERTY_LEAF_STRING* root = mgr.m_roots[0];
    EXPECT_EQ(root, mgr.m_strings[2]);
    ASSERT_EQ(root->m_children.size(), 1u);
    const DCALC_LIBERTY_KEY_CHILD& design = root->m_children[0];
    EXPECT_EQ(design.m_key->get_string(), "design");
    EXPECT_EQ(design.m_value, mgr.m_strings[0]);
    EXPECT_EQ(design.m_reference->get_string(), "top");  // used, not cleared
    EXPECT_EQ(design.m_value->m_children[0].m_value, mgr.m_strings[1]);
    EXPECT_EQ(attributes(mgr.m_strings[1]), "{_KEY_=inv}{cell=INV1}");

    DCALC_LIBERTY_DB_MGR no_root;
    load(no_root, "{_KEY_=top}{u1={inv}}\n{_KEY_=inv}{cell=INV1}\n");
    EXPECT_TRUE(no_root.m_roots.empty());
}

TEST_F(DcalcStoredText, LinesBecomeGroups) {
    struct CASE {
        const char* text;
        const char* root;  // the attributes of the line's group, the last root
        std::size_t children;
        int lines;
    } const cases[] = {
        {"{a=1}{b=2,3}", "{a=1}{b=2,3}", 0, 1},
        {"{a = 1}", "{a = 1}", 0, 1},  // blanks belong to the tokens
        {"{a:b}", "", 0, 1},           // three tokens: an empty group
        {"{a=b}{c}", "{a=b}", 0, 1},   // trailing tokens too few for an entry
        {"{a=b}\n", "{a=b}", 0, 2},    // a line end at the end counts a line
        {"\n\n{a=b}# note\n", "{a=b}", 0, 4},
        {"{a=b}#c", "{a=b}", 0, 1},
        {"{n={x=1}{y={z=2}}}{w=3}", "{w=3}", 1, 1},
        {"{a=\xff\x80}", "{a=\xff\x80}", 0, 1},
    };
    for (const CASE& c : cases) {
        DCALC_LIBERTY_DB_MGR mgr;
        EXPECT_EQ(load(mgr, c.text), c.lines) << c.text;
        ASSERT_FALSE(mgr.m_roots.empty()) << c.text;
        EXPECT_EQ(attributes(mgr.m_roots.back()), c.root) << c.text;
        EXPECT_EQ(mgr.m_roots.back()->m_children.size(), c.children) << c.text;
    }
    DCALC_LIBERTY_DB_MGR mgr;
    load(mgr, "{a=1}{b=2,3}{c = 1}");
    const DCALC_LIBERTY_LEAF_STRING& g = *mgr.m_roots[0];
    EXPECT_EQ(g.get_leaf("a")->get_only_leaf().m_value->get_type(), 1u);
    EXPECT_EQ(g.get_leaf("b")->get_only_leaf().m_value->get_float_array(), (std::vector<float>{2, 3}));
    EXPECT_TRUE(g.leaf_exists("c "));
    EXPECT_FLOAT_EQ(g.get_leaf("c ")->get_float_value(0), 1.0f);

    DCALC_LIBERTY_DB_MGR nested;
    load(nested, "{n={x=1}{y={z=2}}}{w=3}");
    // Nested groups have no "_KEY_", so they are roots too, made before their parent.
    ASSERT_EQ(nested.m_strings.size(), 3u);
    EXPECT_EQ(attributes(nested.m_strings[0]), "{z=2}");
    EXPECT_EQ(attributes(nested.m_strings[1]), "{x=1}");
    EXPECT_EQ(nested.m_roots.size(), 3u);

    DCALC_LIBERTY_DB_MGR empty;
    EXPECT_EQ(load(empty, ""), 1);
    EXPECT_TRUE(empty.m_strings.empty());
}

TEST_F(DcalcStoredText, RefusalsLeaveTheStoreAsItWas) {
    // A line of about 200 kB is read a stretch at a time: its faults past
    // the first stretch are those of a short line.
    std::string entries;
    for (int i = 0; i < 40000; ++i) entries += "{k=v}";
    struct CASE {
        std::string text;
        const char* reason;  // of the read error
        int line;
    } const cases[] = {
        {"{a=b}\nx{a=b}", "Expecting '{' operator", 2},
        {"{a}b}{c=d}", "Expecting '=' operator", 1},
        {"{a=b{c=d}", "Expecting '}' operator", 1},
        {"{x={nowhere}}", "iter != references.end()", 1},
        {"{_KEY_=a}{_KEY_=b}", "Duplicate Key Definitions in string {_KEY_=a}{_KEY_=b}", 1},
        {"{_KEY_=a}{x={b}}\n{_KEY_=b}{y={a}}\n{top={a}}", "Cyclic reference to a", 3},
        {"{a=1,,2}", "float array \"1,,2\" contains characters that are not floats", 1},
        {std::string("{a=b}\n{c=d\0e}", 13), "NUL byte in stored text at line 2", 2},
        {"{a=b", "the line ends inside a group: it is cut short", 1},
        {"{a=b}\n{x={y=1}{z={", "the line ends inside a group: it is cut short", 2},
        {"{a=" + std::string((1 << 20) + 1, 'x') + "}", "a run of more than 1048576 bytes without '{', '}' or '='", 1},
        {"{a=b}\n" + entries + "{a}b}{c=d}", "Expecting '=' operator", 2},
        {entries + "{a=1,,2}" + entries, "float array \"1,,2\" contains characters that are not floats", 1},
        {entries + "{x={y=1}{z={", "the line ends inside a group: it is cut short", 1},
        {"{top=t}" + entries + "}" + entries + "{a=1,,2}",
         "float array \"1,,2\" contains characters that are not floats", 1},
    };
    for (const CASE& c : cases) {
        DCALC_LIBERTY_DB_MGR mgr;
        load(mgr, "{_KEY_=old}{k=v}\n{top=x}");
        EXPECT_EQ(refusal(mgr, c.text), "Cannot read stored text at line " + std::to_string(c.line) + ": " + c.reason)
            << c.text.substr(0, 40);
        EXPECT_EQ(mgr.m_strings.size(), 2u) << c.text.substr(0, 40);
        EXPECT_EQ(mgr.m_roots.size(), 1u) << c.text.substr(0, 40);
    }
    // Stored text is read into a manager once: the second read finds the
    // first one's links made, the caller's fault and not the text's.
    DCALC_LIBERTY_DB_MGR twice;
    load(twice, "{_KEY_=a}{k=v}\n{top={a}}");
    std::string second = "{_KEY_=b}{k=v}";
    testing::internal::CaptureStdout();
    MSG_EXPECT_INTERNAL_ERROR_IN(twice.load_parsed_verilog(second), "DCALC", "m_value == NULL",
                                 "ddb/dcalc/dcalc_timing_liberty_db");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(twice.m_strings.size(), 2u);
    EXPECT_EQ(twice.m_roots.size(), 1u);
}

TEST_F(DcalcStoredText, DeepNestingIsReadWithoutRecursion) {
    std::string text;
    constexpr int DEPTH = 200000;
    for (int i = 0; i < DEPTH; ++i) text += "{g={a=1}";
    text += std::string(DEPTH, '}');
    DCALC_LIBERTY_DB_MGR mgr;
    load(mgr, text);
    EXPECT_EQ(mgr.m_strings.size(), static_cast<std::size_t>(DEPTH) + 1);
}

TEST_F(DcalcStoredText, FilesReadThroughTheRawBuffer) {
    FIO_TEMP_DIR dir;
    DCALC_LIBERTY_DB_MGR mgr;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(mgr.parse_file(dir.at("missing.txt").c_str()));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Could not open file: " + dir.at("missing.txt") + "\n");

    // A value that starts a refill of the 10,000,000-byte buffer with byte 255.
    std::string text = "#";
    text += std::string(DCALC_CUSTOM_BUFFER::BUFFER_SIZE - 5, 'x');
    text += "\n{a=";
    ASSERT_EQ(text.size(), DCALC_CUSTOM_BUFFER::BUFFER_SIZE);
    text += "\xff}\n{_KEY_=k}{b=c}";
    testing::internal::CaptureStdout();
    EXPECT_TRUE(mgr.parse_file(dir.write("big.txt", text).c_str()));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Processed 3 lines of data\n");
    ASSERT_EQ(mgr.m_roots.size(), 1u);
    EXPECT_EQ(attributes(mgr.m_roots[0]), "{a=\xff}");
}

// Files that cannot be read to an end, cut short or damaged: each is refused
// at once with the file and line named, and the store keeps what it had.
TEST_F(DcalcStoredText, HostileCutAndDamagedFilesAreRefused) {
    FIO_TEMP_DIR dir;
    struct CASE {
        std::string what;
        std::string path;
        std::string error;  // after "Cannot read <path> at line "
    };
    std::vector<CASE> cases;
    const FIO_HOSTILE_FILES hostile(dir.at("hostile"));
    for (const FIO_HOSTILE_FILE& f : hostile.all()) {
        std::string error = "0: " + f.open_refusal;
        if (f.what == "a 2 GiB sparse file") error = "1: NUL byte in " + f.path + " at line 1";
        if (f.what == "a line past 1 MiB") error = "1: a run of more than 1048576 bytes without '{', '}' or '='";
        cases.push_back({f.what, f.path, error});
    }
    cases.push_back({"a text cut in a reference", dir.write("cut.txt", "{_KEY_=a}{k=v}\n{top={a}}{more={"),
                     "2: the line ends inside a group: it is cut short"});
    cases.push_back({"a damaged float array", dir.write("floats.txt", "{_KEY_=a}{k=v}\n{v=1,2,,3}"),
                     "2: float array \"1,2,,3\" contains characters that are not floats"});
    cases.push_back({"a NUL byte", dir.write("nul.txt", std::string("{a=b}\n\n{\0}", 10)),
                     "3: NUL byte in " + dir.at("nul.txt") + " at line 3"});
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        DCALC_LIBERTY_DB_MGR mgr;
        load(mgr, "{_KEY_=old}{k=v}\n{top=x}");
        EXPECT_EQ(read_error([&] { mgr.parse_file(c.path.c_str()); }), dcalc_test_read_failed(c.path, c.error));
        EXPECT_EQ(mgr.m_strings.size(), 2u);
        EXPECT_EQ(mgr.m_roots.size(), 1u);
    }
}

// The groups of `mgr` as text: each group's attributes, then each child's
// key and the position of its group in `m_strings`; then the roots'
// positions.
std::string shape(const DCALC_LIBERTY_DB_MGR& mgr) {
    std::unordered_map<const DCALC_LIBERTY_LEAF_STRING*, std::size_t> at;
    for (std::size_t i = 0; i < mgr.m_strings.size(); ++i) at[mgr.m_strings[i]] = i;
    std::string out;
    for (const DCALC_LIBERTY_LEAF_STRING* group : mgr.m_strings) {
        group->get_string(out);
        for (const DCALC_LIBERTY_KEY_CHILD& child : group->m_children)
            out += " " + child.m_key->get_string() + ":" + std::to_string(at.at(child.m_value));
        out += "\n";
    }
    for (const DCALC_LIBERTY_LEAF_STRING* root : mgr.m_roots) out += std::to_string(at.at(root)) + " ";
    return out;
}

TEST_F(DcalcStoredText, LongTextsReadAsTheirLinesOneByOne) {
    // Lines that blocks of the text cut anywhere, names of 1 to 20 bytes
    // (equal bytes, different lengths), numbers, comments, and one line
    // longer than a block.
    constexpr int GROUPS = 60000;
    std::string text;
    std::vector<std::string> lines;
    for (int i = 0; i < GROUPS; ++i) {
        const std::string name(static_cast<std::size_t>(i % 20 + 1), static_cast<char>('a' + i % 26));
        lines.push_back("{_KEY_=g" + std::to_string(i) + "}{name=" + name + "}{n=7}{v=1,2}{sub={p=x" +
                        std::to_string(i % 37) + "}{q=" + name + "}}");
        text += lines.back() + (i % 1000 == 0 ? "# {note=x}\n" : "\n");
    }
    std::string top = "{top=t}";
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < GROUPS; ++i) top += "{r={g" + std::to_string(i) + "}}";
    ASSERT_GT(top.size(), std::size_t{2} << 20);
    lines.push_back(top);
    text += top;

    DCALC_LIBERTY_DB_MGR oracle;  // line by line, through the line functions
    for (const std::string& line : lines) {
        std::vector<const DCALC_LIBERTY_TOKEN*> tokens;
        oracle.DCALC_LIBERTY_TOKEN_COLLECTION::parse_string(line.c_str(), tokens);
        int position = 0;
        oracle.DCALC_LIBERTY_STRING_COLLECTION::parse_string(tokens, position, 0);
    }
    oracle.resolve_hierarchies();
    const std::string expected = shape(oracle);

    DCALC_LIBERTY_DB_MGR from_string;
    EXPECT_EQ(load(from_string, text), GROUPS + 1);
    EXPECT_EQ(shape(from_string), expected);
    FIO_TEMP_DIR dir;
    DCALC_LIBERTY_DB_MGR from_file;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(from_file.parse_file(dir.write("long.txt", text).c_str()));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(shape(from_file), expected);

    // Numbers are new tokens at every mention; texts are the interned ones.
    const DCALC_LIBERTY_LEAF_STRING* first = from_string.m_strings[1];
    const DCALC_LIBERTY_LEAF_STRING* second = from_string.m_strings[3];
    EXPECT_NE(first->get_leaf("n")->get_only_leaf().m_value, second->get_leaf("n")->get_only_leaf().m_value);
    EXPECT_EQ(second->get_leaf("name")->get_only_leaf().m_value, from_string.find_token("bb"));
}

TEST_F(DcalcStoredText, BufferDeliversEveryByteAndSeeks) {
    FIO_TEMP_DIR dir;
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
    DCALC_CUSTOM_BUFFER buffer(dir.write("bytes", bytes).c_str());
    ASSERT_TRUE(buffer.is_open());
    EXPECT_EQ(buffer.file_size(), 256u);
    std::istream in(&buffer);
    std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(got, bytes);
    EXPECT_FALSE(buffer.failed());
    buffer.seekg(250);
    in.clear();
    got.assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(got, bytes.substr(250));
    EXPECT_FALSE(DCALC_CUSTOM_BUFFER("/dev/zero").is_open());  // never read without end
}

TEST_F(DcalcStoredText, ListingIndentsGroupsByDepth) {
    FIO_TEMP_DIR dir;
    DCALC_LIBERTY_DB_MGR mgr;
    DCALC_LIBERTY_PARSER parser;
    ASSERT_TRUE(parser.parse_lib_file(
        mgr,
        dir.write("l.lib", "library (L) {\n cell (INV1) { area : 1.5 ;\n  pin (A) { timing () { } }\n }\n}\n").c_str(),
        false));
    ASSERT_TRUE(mgr.dump_to_file(dir.at("dump.txt").c_str()));
    EXPECT_EQ(FIO_TEMP_DIR::read_file(dir.at("dump.txt")),
              "GS: \n"
              "\tlibrary: {library=L}\n"
              "\t\tcell: {cell=INV1}{area=1.5}\n"
              "\t\t\tpin: {pin=A}\n"
              "\t\t\t\ttiming: {timing=GS}\n");

    DCALC_LIBERTY_DB_MGR plain;  // no "GS" token: the root line is its attributes
    ASSERT_TRUE(parser.parse_lib_file(plain, dir.write("p.lib", "date : x ;\nlibrary (L) { }\n").c_str(), false));
    ASSERT_TRUE(plain.dump_to_file(dir.at("plain.txt").c_str()));
    EXPECT_EQ(FIO_TEMP_DIR::read_file(dir.at("plain.txt")), "{date=x}\n\tlibrary: {library=L}\n");
    EXPECT_FALSE(plain.dump_to_file(dir.at("no/such/folder/x.txt").c_str()));
}

// Run with dcalc_load_settings.ini (dcalc_sort_verilog on).
TEST(DcalcLoadSettings, SortedStoredTextIsReadInByteOrder) {
    if (!cfg_is_on("dcalc_sort_verilog", false)) GTEST_SKIP() << "needs dcalc_sort_verilog on at load";
    DCALC_LIBERTY_DB_MGR mgr;
    load(mgr, "{b=2}\n{_KEY_=k}{x=1}\n{a=1}\n{c={k}}");
    ASSERT_EQ(mgr.m_strings.size(), 4u);
    EXPECT_EQ(attributes(mgr.m_strings[0]), "{_KEY_=k}{x=1}");
    EXPECT_EQ(attributes(mgr.m_strings[1]), "{a=1}");
    EXPECT_EQ(attributes(mgr.m_strings[2]), "{b=2}");
    ASSERT_EQ(mgr.m_roots.size(), 3u);
    EXPECT_EQ(mgr.m_roots[2]->m_children[0].m_value, mgr.m_strings[0]);
}

}  // namespace

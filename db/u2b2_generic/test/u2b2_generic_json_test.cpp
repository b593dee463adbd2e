// The JSON map reader: what each list fills, the naming rules, and the
// errors it lets pass or raises.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include "db/u2b2_generic/u2b2_generic_convert.h"
#include "db/u2b2_generic/u2b2_generic_database_impl.h"
#include "platform/cfg/cfg.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/msg/msg.h"
#include "platform/msg/msg_debug.h"
#include "platform/msg/msg_read_error.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

using namespace U2B2_GENERIC;

// Checks the reader from outside: small builders paste together a map's text, the fixture writes
// it to a numbered file in a temporary directory, and read_from_json fills a DATABASE_IMPL_IOSS
// whose tables, or whose thrown error, are then compared. The symbol helpers build the keys that
// the tables are looked up with. The tests cover what the lists store, which error wins when a map
// has several, what stays in the database after a failure, and input from a FIFO, from a missing
// file and from two files in a row.
KSYM param(const std::string& text) { return KSYM::use(KSYM::use_namespace("CGA_PARAM"), text); }
KSYM iport(const std::string& text) { return KSYM::use(KSYM::use_namespace("DB_INPUT_PORT_TYPE"), text); }
KSYM bcm(const std::string& text) { return BCM_SYMBOL(text); }

// A map document; each list is given as its JSON text.
std::string map_json(const std::string& parameters, const std::string& ports = "[]", const std::string& unused = "[]",
                     const std::string& blocks = "[]", const std::string& basic_type = "io_pad") {
    // The lists are pasted in as raw JSON, so a caller can pass malformed or deeply nested text,
    // while basic_type lands between quotes. The result is a single line as long as the arguments
    // hold no newline, which the line numbers expected of parse errors rely on.
    return R"({"bcm_name": "Pad_Block", "atom_type": "io_obuf", "atom_basic_type": ")" + basic_type +
           R"(", "parameters": )" + parameters + R"(, "ports": )" + ports + R"(, "unused": )" + unused +
           R"(, "blocks_to_solve": )" + blocks + "}";
}

// All three arguments land between quotes without escaping. The atom's "value" stands before the
// bcm's, so a find for the atom's text meets it first; two tests edit the row that way.
std::string parameter(const std::string& value, const std::string& type = "enum", const std::string& bcm_value = "On") {
    return R"({"top_level_bcm": "Top", "atom": {"location": "X1Y2", "name": "y", "type": "x", "value": ")" + value +
           R"("}, "bcm": {"block": "a/b", "name": "Mode", "value": ")" + bcm_value + R"(", "type": ")" + type +
           R"("}})";
}

// index is pasted without quotes, so the caller chooses between a number (7) and a text ("\"8\"").
// top_level follows the timing object directly and must therefore bring its own leading comma.
std::string port(const std::string& direction, const std::string& index, const std::string& top_level = "") {
    return R"({"top_level_bcm": "Top", "atom": {"location": "L", "direction": ")" + direction +
           R"(", "name": "datain", "index": )" + index + R"(}, "timing": {"name": "t_in", "block": "p/q"})" +
           top_level + "}";
}

// Keeps the messages of expected errors off stderr while a test runs. GoogleTest makes a new
// fixture object for each test, so the directory is new and the file numbers start again at 0.
class U2b2GenericJson : public ::testing::Test {
  protected:
    // The value returned here is handed back in TearDown, so the echo setting does not leak into
    // later tests.
    void SetUp() override { m_echo = msg_set_stderr_echo(false); }
    void TearDown() override { msg_set_stderr_echo(m_echo); }
    // Returns the path for read_from_json. The names count up as map0.json, map1.json and so on,
    // and RefusedMapsPassTheLibrarysErrors expects two of them by number, so an extra write before
    // those checks would break them.
    std::string write(const std::string& text) {
        return m_dir.write("map" + std::to_string(m_files++) + ".json", text);
    }

    FIO_TEMP_DIR m_dir{"u2b2_generic_json_test"};
    int m_files = 0;
    bool m_echo = true;
};

TEST_F(U2b2GenericJson, ListsFillTheirTables) {
    struct CASE {
        const char* name;
        std::string json;
        std::function<void(const DATABASE_IMPL_IOSS&)> check;
    };
    // The block "a/b" and the name "Mode" of parameter() joined into one path.
    const PATH_AND_NAME mode(KSYM_PATH(), "a/b/Mode");
    std::string two_values = parameter("v");
    // The 12 characters of the atom's "value": "v" give way to the same key twice, first with "v",
    // then with "w".
    two_values.replace(two_values.find(R"("value": "v")"), 12, R"("value": "v", "value": "w")");
    const CASE cases[] = {
        {"short parameter names for IO_PAD; names keep their case", map_json("[" + parameter("v") + "]"),
         [&](const DATABASE_IMPL_IOSS& db) {
             EXPECT_EQ(db.m_atom_basic_type, KSYM::use(KSYM::use_namespace("CDB_ATOM_BASIC_TYPE"), "IO_PAD"));
             EXPECT_EQ(db.m_atom_type, KSYM::use(KSYM::use_namespace("CDB_ATOM_TYPE"), "IO_OBUF"));
             EXPECT_EQ(db.m_bcm_type, bcm("Pad_Block"));
             const auto& values = db.m_attributes.at(bcm("Top")).at("X1Y2").at(param("X_Y"));
             // A row with a non-empty atom value stores two entries: under the empty text the
             // setting's name without a value, and under "v" the same name with the value On.
             EXPECT_EQ(values.at(""), FULL_BCM_SETTING(mode));
             EXPECT_EQ(values.at("v"), FULL_BCM_SETTING(mode, FULL_BCM_SETTING::VALUE(BCM_SYMBOL("On"))));
         }},
        {"long parameter names otherwise; an empty value row keeps its value",
         map_json("[" + parameter("", "bitvec", "101") + "]", "[]", "[]", "[]", "lut"),
         [&](const DATABASE_IMPL_IOSS& db) {
             // With a basic type other than IO_PAD its name goes between type and name: x, lut and
             // y become X_LUT_Y, where the case above has X_Y.
             const auto& values = db.m_attributes.at(bcm("Top")).at("X1Y2").at(param("X_LUT_Y"));
             // An empty atom value shares its key with the entry that otherwise has no value, so
             // there is one entry here, and it must carry the bit vector.
             ASSERT_EQ(values.size(), 1u);
             ASSERT_TRUE(values.at("").value.has_value());
             EXPECT_EQ(values.at("").value->index(), 1u);
         }},
        {"an atom with two values: the first is read", map_json("[" + two_values + "]"),
         [](const DATABASE_IMPL_IOSS& db) {
             const auto& values = db.m_attributes.at(bcm("Top")).at("X1Y2").at(param("X_Y"));
             // The two entries are those under the empty text and under "v"; "w" leaves no trace.
             EXPECT_EQ(values.size(), 2u);
             EXPECT_EQ(values.count("v"), 1u);
         }},
        {"empty lists", map_json("[]"),
         [](const DATABASE_IMPL_IOSS& db) {
             EXPECT_TRUE(db.m_attributes.empty() && db.m_ports.empty() && db.m_unused_attributes.empty() &&
                         db.m_blocks.empty());
         }},
        {"in with datain; no top_level object, timing only; 7 and \"7\" alike",
         map_json("[]", "[" + port("in", "7") + ", " + port("in", "\"8\"", R"(, "top_level": {"name": "pad"})") + "]"),
         [](const DATABASE_IMPL_IOSS& db) {
             // The port's name keeps its case behind the prefix DB_IPORT_.
             const auto& ports = db.m_ports.at(bcm("Top")).at("L").at(iport("DB_IPORT_datain"));
             const PATH_AND_NAME timing(KSYM_PATH(), "p/q/t_in");
             ASSERT_EQ(ports.at(7).size(), 1u);
             EXPECT_EQ(ports.at(7).at(U2B2_PORT_MAP_TYPE_TIMING), timing);
             ASSERT_EQ(ports.at(8).size(), 2u);
             // The top_level object gives just a name; its block is taken from the timing object,
             // so "pad" becomes "p/q/pad".
             EXPECT_EQ(ports.at(8).at(U2B2_PORT_MAP_TYPE_TOP_LEVEL), PATH_AND_NAME(KSYM_PATH(), "p/q/pad"));
         }},
        {"the second group of a block replaces the first; an empty bcm list stores nothing",
         map_json("[]", "[]",
                  R"([{"top_level_bcm": "Top", "atom_location": "L", "bcm": []},
                      {"top_level_bcm": "Top", "atom_location": "M",
                       "bcm": [{"block": "a", "name": "n", "type": "enum", "value": "v"}]}])",
                  R"([{"top_level_bcm": "Top", "blocks": ["a/b", "c"]}, {"top_level_bcm": "Top", "blocks": ["d"]},
                      {"top_level_bcm": "Other", "blocks": []}])"),
         [](const DATABASE_IMPL_IOSS& db) {
             const auto& unused = db.m_unused_attributes.at(bcm("Top"));
             // The lookup of "Top" succeeds because of the group at "M"; the empty group at "L"
             // has not made a key of its own.
             EXPECT_EQ(unused.count("L"), 0u);
             EXPECT_EQ(unused.at("M").size(), 1u);
             // The blocks "a/b" and "c" of the first group are gone, not joined by "d".
             ASSERT_EQ(db.m_blocks.at(bcm("Top")).size(), 1u);
             EXPECT_EQ(db.m_blocks.at(bcm("Top"))[0], UTILS::read_path("d", "/"));
             // Unlike an empty bcm list, an empty blocks list does leave an entry: at() would
             // throw if "Other" were not there.
             EXPECT_TRUE(db.m_blocks.at(bcm("Other")).empty());
         }},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        // A database per case, since reads into the same one merge.
        DATABASE_IMPL_IOSS db;
        db.read_from_json(write(c.json));
        c.check(db);
    }
}

// The JSON library's parse errors pass (naming the file and the line); a
// value that does not read is the read error naming the file and the value's
// JSON path (see u2b2_generic_bad_files_test.cpp for the texts).
TEST_F(U2b2GenericJson, RefusedMapsPassTheLibrarysErrors) {
    namespace pt = boost::property_tree;
    // Reduces the outcome of one read to a short text: "parse" with line and file for a syntax
    // error, "path" for a missing member, "data" for a value that is refused, "none" for success.
    // Any other exception escapes and fails the test.
    const auto error_of = [&](const std::string& json) -> std::string {
        DATABASE_IMPL_IOSS db;
        try {
            db.read_from_json(write(json));
        } catch (const pt::json_parser::json_parser_error& e) {
            return "parse:" + std::to_string(e.line()) + ":" + e.filename();
        } catch (const MSG_READ_ERROR_EXCEPTION& e) {
            const std::string text = e.what();
            // "No such node" is the property tree's own wording for a path it does not find.
            return text.find("No such node") != std::string::npos ? "path" : "data";
        }
        return "none";
    };
    EXPECT_EQ(error_of(R"({"bcm_name": "B", "parameters": []})"), "path");
    // 70000 is well-formed JSON, so the parse passes and the index is refused as a value.
    EXPECT_EQ(error_of(map_json("[]", "[" + port("in", "70000") + "]")), "data");
    EXPECT_EQ(error_of("{\n\"bcm_name\": \n}"), "parse:3:" + m_dir.at("map2.json"));
    // Nested past 64 levels: refused before the recursive parser runs.
    EXPECT_EQ(error_of("\n" + std::string(100000, '[') + std::string(100000, ']')), "parse:2:" + m_dir.at("map3.json"));
    // The 60 brackets lie inside the map's object and its parameters list, 62 levels in all, so
    // the depth limit lets them through and the row fails for want of its members.
    EXPECT_EQ(error_of(map_json("[" + std::string(60, '[') + std::string(60, ']') + "]")), "path");
    // Brackets inside texts do not count.
    EXPECT_EQ(error_of(map_json("[]", "[]", "[]", R"([{"top_level_bcm": "[[[[", "blocks": []}])")), "none");
    // A parameter whose atom has no value.
    std::string no_value = parameter("v");
    // The 14 characters are the comma, the space and the atom's value member; the bcm's value
    // stays. A missing value is an error, where an empty one is accepted.
    no_value.replace(no_value.find(R"(, "value": "v")"), 14, "");
    EXPECT_EQ(error_of(map_json("[" + no_value + "]")), "path");

    // Directions are matched with their case, unlike atom_basic_type, where "io_pad" is read as
    // IO_PAD.
    EXPECT_EQ(error_of(map_json("[]", "[" + port("IN", "1") + "]")), "data");
    // The row under the empty value text is stored before the type is read.
    DATABASE_IMPL_IOSS db;
    EXPECT_THROW(db.read_from_json(write(map_json("[" + parameter("v", "word") + "]"))), MSG_READ_ERROR_EXCEPTION);
    // The entry that remains is the one under the empty text; the one under "v" needs the type and
    // was not reached.
    EXPECT_EQ(db.m_attributes.at(bcm("Top")).at("X1Y2").at(param("X_Y")).size(), 1u);
}

// The rows are taken during the parse, but the errors are those of a walk
// of the whole tree after it: a syntax error anywhere comes before a value
// error, the first value error in the walk's order (not the document's) is
// the one reported, posted once, and what the database holds after it is
// what such a walk leaves.
TEST_F(U2b2GenericJson, ErrorsComeInTheWalksOrder) {
    namespace pt = boost::property_tree;
    // Gives the error's text and the number of "Cannot read" messages posted. The capture is
    // cleared first so that earlier reads do not count, and the caller passes the database in so
    // that it can look at what a failed read left there.
    const auto read_errors = [&](const std::string& json, DATABASE_IMPL_IOSS& db) {
        msg_capture_clear();
        std::string thrown = "none";
        try {
            db.read_from_json(write(json));
        } catch (const pt::json_parser::json_parser_error& e) {
            thrown = "parse:" + std::to_string(e.line());
        } catch (const MSG_READ_ERROR_EXCEPTION& e) {
            thrown = e.what();
            // Drops everything up to and including the 7 characters of ".json: ", since the path
            // before them depends on the temporary directory.
            thrown = thrown.substr(thrown.find(".json: ") + 7);
        }
        std::size_t posted = 0;
        for (const MSG_CAPTURED_MESSAGE& m : msg_capture_messages()) {
            if (m.text.find("Cannot read") != std::string::npos) ++posted;
        }
        return thrown + " (" + std::to_string(posted) + " posted)";
    };
    const std::string good = parameter("v");
    const std::string bad_type = parameter("v", "word");
    const std::string bad_port = port("sideways", "1");
    struct CASE {
        const char* what;
        std::string json;
        const char* expected;
    } const cases[] = {
        {"a syntax error after a bad value", map_json("[" + bad_type + "]") + "\n,", "parse:2 (0 posted)"},
        {"ports before parameters",
         R"({"ports": [)" + bad_port + R"(], "bcm_name": "B", "atom_type": "t", "atom_basic_type": "io_pad",
             "parameters": [)" +
             good + "," + bad_type + R"(], "unused": [], "blocks_to_solve": []})",
         "parameters[1].bcm.type: Invalid bcm attribute type 'word' (1 posted)"},
        {"a bad value among good ones", map_json("[" + good + "," + good + "," + bad_type + "," + good + "]"),
         "parameters[2].bcm.type: Invalid bcm attribute type 'word' (1 posted)"},
        {"a missing list after a bad value", R"({"bcm_name": "B", "atom_type": "t", "atom_basic_type": "io_pad",
             "ports": [)" + bad_port + R"(], "parameters": []})",
         "ports[0].atom.direction: Invalid port direction 'sideways' (1 posted)"},
    };
    for (const CASE& c : cases) {
        DATABASE_IMPL_IOSS db;
        EXPECT_EQ(read_errors(c.json, db), c.expected) << c.what;
    }
    // An unused group failing at its second setting leaves its first one, once.
    DATABASE_IMPL_IOSS db;
    const std::string group = R"([{"top_level_bcm": "Top", "atom_location": "L", "bcm": [
        {"block": "a", "name": "n", "type": "enum", "value": "v"},
        {"block": "a", "name": "m", "type": "bitvec", "value": "12"}]}])";
    EXPECT_EQ(read_errors(map_json("[" + good + "]", "[]", group, "[]"), db),
              "unused[0].bcm[1].value: Invalid character seen in bit vector '12' (only 0 and 1) (1 posted)");
    // Setting n was stored before the '2' in "12" was refused, and nothing takes it back.
    EXPECT_EQ(db.m_unused_attributes.at(bcm("Top")).at("L").size(), 1u);
}

// A map from a FIFO, which has no size, reads as from a file.
TEST_F(U2b2GenericJson, FifoReadsLikeAFile) {
    const std::string fifo = m_dir.at("map_fifo.json");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Longer than one block of the reader, so that it reads more than once.
    std::string params = "[" + parameter("v0");
    // A row takes roughly 170 bytes, so 400 of them pass 65536 by a small margin; the assertion
    // below catches a change that makes them too short.
    for (int i = 1; i < 400; ++i) params += "," + parameter("v" + std::to_string(i));
    const std::string text = map_json(params + "]");
    ASSERT_GT(text.size(), std::size_t(1) << 16);
    // Opening a FIFO waits for the other end, so writing and reading need two threads; in one
    // thread the first open would never return.
    std::thread writer([&] { std::ofstream(fifo, std::ios::binary) << text; });
    DATABASE_IMPL_IOSS db;
    // The check does not leave the test when it fails, so join() is still reached; destroying a
    // thread that has not been joined would end the whole program.
    EXPECT_NO_THROW(db.read_from_json(fifo));
    writer.join();
    // 400 values from v0 to v399, and the shared entry under the empty text.
    EXPECT_EQ(db.m_attributes.at(bcm("Top")).at("X1Y2").at(param("X_Y")).size(), 401u);
}

// A file that does not open leaves the database as it was; two files merge.
TEST_F(U2b2GenericJson, MissingFilesReturnAndFilesMerge) {
    // Set before the read so that its debug line is there to be captured.
    cfg_set_value("msg_debug_level_U2B2_GENERIC", "2");
    msg_debug_capture_clear();
    DATABASE_IMPL_IOSS db;
    const std::string missing = m_dir.at("no_such_map.json");
    db.read_from_json(missing);
    // An empty database here also means that the counts at the end come from the two maps alone.
    EXPECT_TRUE(db == DATABASE_IMPL_IOSS());
    bool debug_line = false;
    for (const MSG_DEBUG_LINE& line : msg_debug_capture_lines()) {
        debug_line |= line.module_tag == "U2B2_GENERIC" && line.text == "failed to read json file '" + missing + "'";
    }
    EXPECT_TRUE(debug_line);
    // The setting outlives the test unless it is cleared.
    cfg_clear_value("msg_debug_level_U2B2_GENERIC");
    const std::string group = R"([{"top_level_bcm": "Top", "atom_location": "L",
                                   "bcm": [{"block": "a", "name": "n", "type": "enum", "value": "v"}]}])";
    db.read_from_json(write(map_json("[" + parameter("v") + "]", "[]", group)));
    db.read_from_json(write(map_json("[" + parameter("w") + "]", "[]", group)));
    // The entries are "v", "w" and the one under the empty text, which both files share.
    EXPECT_EQ(db.m_attributes.at(bcm("Top")).at("X1Y2").at(param("X_Y")).size(), 3u);
    // The same group read twice gives two settings: unused settings are appended without a check
    // for duplicates, where a repeated blocks group replaces the earlier one.
    EXPECT_EQ(db.m_unused_attributes.at(bcm("Top")).at("L").size(), 2u);
}

}  // namespace

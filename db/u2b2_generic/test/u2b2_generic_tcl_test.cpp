// The Tcl package ::velmora::u2b2_generic in a real Tcl 8.6 interpreter made
// by the Tcl layer (`load {} U2b2_generic`), in a fresh temporary folder whose
// "ddb" folder is the device-level data folder: the argument tables, the
// mapping databases read_ip_info_file stores, test_u2b2 over a stored
// netlist, and the errors that stop at the layer's command wrapper.
#include <gtest/gtest.h>
#include <tcl.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <cstddef>
#include <filesystem>
#include <set>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "db/cdb_atom/cdb_atom_netlist.h"
#include "db/u2b2_generic/u2b2_generic_atom_database.h"
#include "db/u2b2_generic/u2b2_generic_database_impl.h"
#include "db/u2b2_generic/u2b2_generic_tcl_tcl_args_auto.h"
#include "platform/cfg/cfg.h"
#include "platform/fac/kcu_fake_fitter_environment.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/msg/msg.h"
#include "platform/msg/msg_debug.h"
#include "platform/msg/test/msg_expect_internal_error.h"
#include "platform/tcl/atcl.h"
#include "platform/u2b2/u2b2_director.h"
#include "suite/khd/khd_netlist_store.h"

namespace {

using namespace U2B2_GENERIC;

// The text is a copy of the interpreter's result, so it stays valid after later commands replace
// that result.
struct TCL_RESULT {
    int code;
    std::string text;
};

// A small map of basic type IO_PAD: one parameter, one port.
std::string map_json(std::string const& bcm_type = "enum") {
    // The literal is cut in two only to insert the parameter's BCM type. The default "enum" is
    // accepted; "float" gives a well-formed file whose value the reader refuses.
    return R"({"bcm_name": "Pad_Block", "atom_type": "io_obuf", "atom_basic_type": "io_pad",
  "parameters": [{"top_level_bcm": "Top", "atom": {"location": "X1Y2", "name": "y", "type": "x", "value": "v"},
                  "bcm": {"block": "a/b", "name": "Mode", "value": "On", "type": ")" +
           bcm_type + R"("}}],
  "ports": [{"top_level_bcm": "Top", "atom": {"location": "L", "direction": "in", "name": "datain", "index": 0},
             "timing": {"name": "t_in", "block": "p/q"}}],
  "unused": [], "blocks_to_solve": []})";
}

// Gives each test its own temporary folder and interpreter. The message captures, the driver's run
// list, the environment variable and the configuration value are shared by the process, so SetUp
// clears or sets them before the interpreter runs its first command.
class U2b2GenericTcl : public testing::Test {
  protected:
    void SetUp() override {
        // Returns the former setting, which TearDown puts back.
        m_echo = msg_set_stderr_echo(false);
        // Has to exist before a command stores into it: writing does not create missing folders,
        // as the persistence failure below shows.
        std::filesystem::create_directory(m_ddb);
        setenv("DD_DDB_DATA_DIR", m_ddb.c_str(), 1);
        cfg_set_value("msg_debug_level_U2B2_GENERIC_TCL", "2");
        msg_capture_clear();
        msg_debug_capture_clear();
        U2B2_DIRECTOR::clear_runs();
        m_json = m_cwd.write("pad.json", map_json());
        m_interp = atcl_create_interpreter();
        ASSERT_NE(m_interp, nullptr);
        // With an empty file name, Tcl's load takes a package already linked into the program
        // instead of opening a shared library. The ASSERT below matters because a fatal failure in
        // SetUp keeps the test body from running.
        TCL_RESULT const loaded = eval("load {} U2b2_generic");
        ASSERT_EQ(loaded.code, TCL_OK) << loaded.text;
    }
    void TearDown() override {
        atcl_delete_interpreter(m_interp);
        cfg_clear_value("msg_debug_level_U2B2_GENERIC_TCL");
        unsetenv("DD_DDB_DATA_DIR");
        msg_set_stderr_echo(m_echo);
    }
    TCL_RESULT eval(std::string const& script) {
        // The length -1 makes Tcl read the script up to its terminating zero, and the global flag
        // evaluates it outside any procedure's scope.
        int const code = Tcl_EvalEx(m_interp, script.c_str(), -1, TCL_EVAL_GLOBAL);
        return TCL_RESULT{code, Tcl_GetStringResult(m_interp)};
    }
    // The files below the temporary folder, by their paths relative to it.
    std::set<std::string> files() const {
        std::set<std::string> out;
        for (auto const& entry : std::filesystem::recursive_directory_iterator(m_cwd.path())) {
            // Only regular files count, so folders and the FIFO of a later test don't appear in
            // the set.
            if (entry.is_regular_file()) out.insert(std::filesystem::relative(entry.path(), m_cwd.path()).string());
        }
        return out;
    }
    // The write debug lines of the package, in order.
    static std::vector<std::string> write_lines() {
        std::vector<std::string> out;
        // Collects everything since the last msg_debug_capture_clear, so a test that wants the
        // lines of one command clears the capture first.
        for (MSG_DEBUG_LINE const& line : msg_debug_capture_lines()) {
            if (line.module_tag == "U2B2_GENERIC_TCL") out.push_back(line.text);
        }
        return out;
    }
    static std::string written_line(bool written) {
        // The name that typeid gives differs between compilers, so it is computed here and not
        // spelled out.
        return std::string(typeid(DATABASE_IMPL_IOSS).name()) +
               (written ? ": Successfully wrote object to disk" : ": Could not write object to disk");
    }
    static std::size_t posted_errors() {
        std::size_t n = 0;
        // Counts errors posted since the last msg_capture_clear; messages of other kinds don't add
        // to it.
        for (MSG_CAPTURED_MESSAGE const& m : msg_capture_messages()) n += m.kind == MSG_KIND_ERROR ? 1 : 0;
        return n;
    }

    // Must stay ahead of m_ddb: members are initialized in the order of their declaration, and
    // m_ddb is built from this folder's path.
    FIO_TEMP_WORKING_DIR m_cwd{"u2b2_generic_tcl_test"};
    std::string const m_ddb = m_cwd.at("ddb");
    std::string m_json;
    Tcl_Interp* m_interp = nullptr;
    bool m_echo = true;
};

using PREFIXES = std::set<std::pair<std::string, int>>;

// Adds the proper prefixes of a name, from the given length up to one short of the whole: "part"
// from 1 gives "p", "pa" and "par". The full name is left out because the tables hold
// abbreviations only.
void add_prefixes(PREFIXES& out, std::string const& name, std::size_t from, int value) {
    for (std::size_t n = from; n < name.size(); ++n) out.emplace(name.substr(0, n), value);
}

template <typename TRANSLATOR>
PREFIXES entries_of() {
    PREFIXES p;
    for (auto const& e : TRANSLATOR::get_instance().get_entries()) p.insert(e);
    // A set drops repeated pairs silently, so comparing its size with the table's is what reveals
    // an entry listed twice.
    EXPECT_EQ(p.size(), TRANSLATOR::get_instance().get_entries().size()) << "a prefix entered twice";
    return p;
}

TEST(U2b2GenericTclArgs, AbbreviationTablesFollowThePrefixRule) {
    // "h" is absent because it is an argument of its own, with value 1 in the lookups below;
    // abbreviations of value 2 begin at "he".
    PREFIXES help{{"he", 2}, {"hel", 2}};
    add_prefixes(help, "long_help", 1, 3);
    PREFIXES read = help;
    // One letter is enough for each of these names, since within a command their first letters all
    // differ.
    add_prefixes(read, "device", 1, 4);
    add_prefixes(read, "ip_info_file", 1, 6);
    add_prefixes(read, "output_ddb_file", 1, 8);
    PREFIXES test = help;
    add_prefixes(test, "family", 1, 5);
    add_prefixes(test, "netlist", 1, 7);
    add_prefixes(test, "part", 1, 9);
    // Worked out: "he" and "hel" plus 8 prefixes of long_help make 10, then 5 for device, 11 for
    // ip_info_file and 14 for output_ddb_file give 40.
    EXPECT_EQ(read.size(), 40u);
    // The same 10, plus 5 for family, 6 for netlist and 3 for part.
    EXPECT_EQ(test.size(), 24u);
    EXPECT_EQ(entries_of<U2B2_GENERIC_TCL_AUTO_READ_IP_INFO_FILE_TRANSLATOR>(), read);
    EXPECT_EQ(entries_of<U2B2_GENERIC_TCL_AUTO_TEST_U2B2_TRANSLATOR>(), test);
}

TEST(U2b2GenericTclArgs, LookupsTakeTheCommandsOwnNamesThenPrefixes) {
    using LOOKUP = int (*)(char const*);
    // Each command has its own lookup, so one word can give different answers: "p" is 9 for
    // test_u2b2, but 0 for read_ip_info_file, which has no such option.
    LOOKUP const read = u2b2_generic_tcl_auto_get_read_ip_info_file_argument_enum_by_string;
    LOOKUP const test = u2b2_generic_tcl_auto_get_test_u2b2_argument_enum_by_string;
    struct CASE {
        LOOKUP lookup;
        char const* word;
        int expected;
    } const cases[] = {
        {read, "o", 8},
        {read, "output_ddb", 8},
        {read, "output_ddb_file", 8},
        {read, "d", 4},
        {read, "i", 6},
        {read, "ip_info_file", 6},
        {read, "h", 1},
        {read, "part", 0},
        {read, "netlist", 0},
        {read, "p", 0},
        {test, "f", 5},
        {test, "n", 7},
        {test, "p", 9},
        {test, "part", 9},
        {test, "device", 0},
        {test, "d", 0},
        {test, "output_ddb_file", 0},
    };
    for (CASE const& c : cases) EXPECT_EQ(c.lookup(c.word), c.expected) << c.word;
    for (LOOKUP lookup : {read, test, u2b2_generic_tcl_auto_get_argument_enum_by_string}) {
        // A missing or empty word gives 10, which keeps it apart from the 0 of a word that matches
        // nothing.
        EXPECT_EQ(lookup(nullptr), 10);
        EXPECT_EQ(lookup(""), 10);
    }
    // The lookup that belongs to no single command knows "part", though the one for
    // read_ip_info_file answers 0 for it.
    EXPECT_EQ(u2b2_generic_tcl_auto_get_argument_enum_by_string("part"), 9);
    EXPECT_STREQ(u2b2_generic_tcl_auto_get_string_by_argument_enum(8), "output_ddb_file");
    // These are the two values an unsuccessful lookup returns, so passing such a result on without
    // checking it is caught here.
    for (int bad : {0, 10}) {
        MSG_EXPECT_INTERNAL_ERROR_IN(u2b2_generic_tcl_auto_get_string_by_argument_enum(bad), "U2B2_GENERIC_TCL",
                                     "The calling function has passed an illegal U2B2_GENERIC_TCL_AUTO_ARGUMENT_ENUM",
                                     "db/u2b2_generic/u2b2_generic_tcl_tcl_args_auto");
    }
}

// -output_ddb_file names the archive the atom database reads; -device names
// the device-level file <device>_<BASICTYPE>_u2b2 and wins over it; without
// either nothing is written.
TEST_F(U2b2GenericTcl, ReadIpInfoFileStoresTheMapWhereItsOptionsSay) {
    EXPECT_EQ(eval("package require ::velmora::u2b2_generic").text, "1.0");
    // Read straight from the JSON, without the command, as the reference for what the archive must
    // hold.
    DATABASE_IMPL_IOSS expected;
    expected.read_from_json(m_json);

    TCL_RESULT r =
        eval("read_ip_info_file -ip_info_file " + m_json + " -output_ddb_file " + m_ddb + "/pad_atom2bcm_map");
    EXPECT_EQ(r.code, TCL_OK) << r.text;
    EXPECT_EQ(r.text, "");
    // The option gave no extension; ".ddb" is added on writing.
    EXPECT_EQ(files(), (std::set<std::string>{"pad.json", "ddb/pad_atom2bcm_map.ddb"}));
    EXPECT_EQ(write_lines(), std::vector<std::string>{written_line(true)});
    ATOM_DATABASE atoms(DEV_DEVICE_SYN_J300);
    // The archive is found by its name: "pad" leads to pad_atom2bcm_map in the data folder, which
    // is why the command above was told to write exactly there.
    DATABASE_AND_QUERY const pair = atoms.query(BCM_SYMBOL("pad"), "ioss", false);
    ASSERT_TRUE(pair.has_value());
    EXPECT_TRUE(*pair->first == expected);
    // Guards the comparison above, which two empty databases would pass as well.
    EXPECT_FALSE(expected.m_attributes.empty());

    // Uses one-letter options and a lower-case device, yet the file name has SYN_J300 and IO_PAD
    // in capitals. Nothing called "ignored" may appear, as the device takes precedence.
    r = eval("read_ip_info_file -i " + m_json + " -d syn_j300 -o " + m_cwd.at("ignored"));
    EXPECT_EQ(r.code, TCL_OK) << r.text;
    EXPECT_EQ(files(), (std::set<std::string>{"pad.json", "ddb/pad_atom2bcm_map.ddb", "ddb/SYN_J300_IO_PAD_u2b2.ddb"}));

    // Drops the lines of the two successful writes, so that the check below sees this command
    // alone.
    msg_debug_capture_clear();
    // With no place to store the map the command still succeeds; the file count stays at the three
    // from before.
    r = eval("read_ip_info_file -ip_info_file " + m_json);
    EXPECT_EQ(r.code, TCL_OK) << r.text;
    EXPECT_EQ(r.text, "");
    EXPECT_EQ(files().size(), 3u);
    EXPECT_TRUE(write_lines().empty());

    // A persistence failure (no such folder) is posted and fails the command
    // with the output and the reason.
    msg_capture_clear();
    r = eval("read_ip_info_file -ip_info_file " + m_json + " -output_ddb " + m_cwd.at("no/such/folder/x"));
    EXPECT_EQ(r.code, TCL_ERROR) << r.text;
    // The output is named with its extension, while the reason quotes the archive path as it was
    // given.
    EXPECT_EQ(r.text, "ERROR: Can't write the mapping database " + m_cwd.at("no/such/folder/x") +
                          ".ddb: PDB: Invalid persistence archive path \"" + m_cwd.at("no/such/folder/x") +
                          "\": its directory " + m_cwd.at("no/such/folder") + " does not exist");
    EXPECT_EQ(posted_errors(), 1u);
    // The failed write leaves a debug line too, and it is the only one since the capture was
    // cleared.
    EXPECT_EQ(write_lines(), std::vector<std::string>{written_line(false)});
}

// A JSON file that cannot be read, and an unknown device, are errors naming
// them that write nothing (the reader alone would leave the database empty
// and the command would store that over the output).
TEST_F(U2b2GenericTcl, UnreadableInputAndUnknownDevicesWriteNothing) {
    // Opening a FIFO for reading normally waits until someone writes to it, so the command has to
    // turn it down before opening it or this test would hang.
    ASSERT_EQ(mkfifo(m_cwd.at("fifo.json").c_str(), 0600), 0);
    std::filesystem::create_directory(m_cwd.at("folder.json"));
    std::set<std::string> const before = files();
    // A path that could be written, so an unchanged folder shows that the input or the device
    // stopped the command, not the output.
    std::string const out = " -output_ddb_file " + m_ddb + "/pad_atom2bcm_map";
    struct CASE {
        std::string script;
        std::string text;
    } const cases[] = {
        {"read_ip_info_file -ip_info_file " + m_cwd.at("missing.json") + out,
         "ERROR: Can't read the IP information file " + m_cwd.at("missing.json") +
             ": it does not exist, is not a regular file, or is not readable."},
        {"read_ip_info_file -ip_info_file " + m_cwd.at("fifo.json") + out, m_cwd.at("fifo.json")},
        {"read_ip_info_file -ip_info_file " + m_cwd.at("folder.json") + out, m_cwd.at("folder.json")},
        {"read_ip_info_file -ip_info_file " + m_json + " -device SYN_NOPE" + out, "ERROR: Unknown device: SYN_NOPE."},
    };
    for (CASE const& c : cases) {
        TCL_RESULT const r = eval(c.script);
        EXPECT_EQ(r.code, TCL_ERROR) << c.script;
        // A search, not a comparison, because the FIFO and folder cases state only the path that
        // the message must contain.
        EXPECT_NE(r.text.find(c.text), std::string::npos) << r.text;
    }
    EXPECT_EQ(files(), before);
    EXPECT_TRUE(write_lines().empty());
}

// Exceptions of the reader stop at the layer's command wrapper: a syntax error
// is status 1 with the parser's text, a value that does not read status 1
// with the read error; the interpreter answers the next command.
TEST_F(U2b2GenericTcl, ReaderFailuresStopAtTheLayersCommandWrapper) {
    // The text breaks off after the colon, so parsing fails before any value is read.
    std::string const broken = m_cwd.write("broken.json", "{\"bcm_name\": ");
    TCL_RESULT r = eval("read_ip_info_file -ip_info_file " + broken);
    EXPECT_EQ(r.code, TCL_ERROR);
    EXPECT_NE(r.text.find(broken), std::string::npos) << r.text;
    std::string const bad_type = m_cwd.write("bad_type.json", map_json("float"));
    r = eval("read_ip_info_file -ip_info_file " + bad_type);
    EXPECT_EQ(r.code, TCL_ERROR);
    // The position "parameters[0].bcm.type" leads to the bad value, counting array elements from
    // 0.
    EXPECT_EQ(r.text, "Cannot read " + bad_type + ": parameters[0].bcm.type: Invalid bcm attribute type 'float'");
    // An exception that got past the wrapper would not leave an interpreter able to answer this.
    r = eval("expr {6 * 7}");
    EXPECT_EQ(r.code, TCL_OK);
    EXPECT_EQ(r.text, "42");
}

TEST_F(U2b2GenericTcl, TestU2b2RunsTheDriverOnceOverAStoredNetlist) {
    CDB_ATOM_NETLIST netlist;
    // Written as "sub" and passed to the command as "sub.cdb": the store adds the extension. The
    // netlist is empty, which is enough for the driver to be run.
    ASSERT_TRUE(khd_write_netlist(m_cwd.at("sub"), netlist));
    TCL_RESULT const r = eval("test_u2b2 -f jadeon -n " + m_cwd.at("sub.cdb") + " -p SYN_J300_C1");
    EXPECT_EQ(r.code, TCL_OK) << r.text;
    EXPECT_EQ(r.text, "");
    std::vector<U2B2_DIRECTOR_RUN> const runs = U2B2_DIRECTOR::get_runs();
    // SetUp cleared the run list, so the single entry belongs to this command.
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_NE(runs[0].m_chip, nullptr);
    EXPECT_EQ(runs[0].m_stage, "") << "the driver's own default arguments";
    EXPECT_EQ(kcu_get_fake_fitter_facade(), nullptr) << "the environment is taken down";

    // In each case one argument is bad, and the whole error text must match, so the message has to
    // name the right one.
    struct CASE {
        std::string script;
        std::string text;
    } const cases[] = {
        {"test_u2b2 -family jadeon -netlist " + m_cwd.at("none.cdb") + " -part SYN_J300_C1",
         "Can't read the netlist file " + m_cwd.at("none.cdb")},
        {"test_u2b2 -family nofamily -netlist " + m_cwd.at("sub.cdb") + " -part SYN_J300_C1",
         "Unknown family: nofamily"},
        {"test_u2b2 -family jadeon -netlist " + m_cwd.at("sub") + " -part SYN_NOPE", "Unknown part: SYN_NOPE"},
    };
    for (CASE const& c : cases) {
        TCL_RESULT const failed = eval(c.script);
        EXPECT_EQ(failed.code, TCL_ERROR) << c.script;
        EXPECT_EQ(failed.text, c.text);
    }
    // Still the one run from above: none of the failing commands got as far as the driver.
    EXPECT_EQ(U2B2_DIRECTOR::get_runs().size(), 1u);
    // The fake fitter must be gone after failures as well as after a successful run.
    EXPECT_EQ(kcu_get_fake_fitter_facade(), nullptr);
}

TEST_F(U2b2GenericTcl, BadArgumentsAreTheLayersErrors) {
    // Covers missing, incomplete and unknown options, and options that exist but belong to the
    // other command.
    std::string const scripts[] = {
        "read_ip_info_file",                                        // -ip_info_file is required
        "read_ip_info_file -ip_info_file",                          // without its value
        "read_ip_info_file -ip_info_file " + m_json + " -bogus x",  // unknown option
        "read_ip_info_file -ip_info_file " + m_json + " -part x",   // test_u2b2's option
        "test_u2b2 -family jadeon -netlist x -part y -device z",    // read_ip_info_file's option
        "test_u2b2 -family jadeon -netlist x",                      // -part missing
    };
    for (std::string const& script : scripts) {
        TCL_RESULT const r = eval(script);
        EXPECT_EQ(r.code, TCL_ERROR) << script;
        // The wording is the Tcl layer's own, so only the presence of a message is checked.
        EXPECT_FALSE(r.text.empty()) << script;
    }
    EXPECT_TRUE(U2B2_DIRECTOR::get_runs().empty());
    // Only the map that SetUp wrote is there, so no command stored anything before its arguments
    // were turned down.
    EXPECT_EQ(files(), std::set<std::string>{"pad.json"});
}

}  // namespace

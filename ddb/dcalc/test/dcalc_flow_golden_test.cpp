// The delay-calculation flow's outputs against recorded digests: every line
// each command prints, the listing of each store the readers fill (taken
// before link_design), the builder's net dump and parasitics report, every
// archive save_model, install_model and install_timing_db write, and the arcs
// annotate_timing lists and writes. A change to the readers, the builder or
// the annotation that alters any of them fails here by name.
//
// The flow runs as a script does, through dcalc_tool in the process's Tcl
// interpreter, in a fresh working folder. Printed lines name the input files
// by their folders' placeholders (<fixtures>, <data>, <shared>), so the
// digests do not depend on where the checkout or the temporary folder is.
//
// Cases: the two-cell fixture of this folder; a generated block of 300
// sky130 instances (the benchmarks' generator) with the library the
// repository carries; gcd_sky130hd and reg1_asap7 (current-source tables, a
// SPEF hierarchy line) of the shared data folder, skipped without it.
//
// On a mismatch the test prints the whole table of the run in the form of
// the tables below, to be pasted in when a change of an output is intended.
#include <gtest/gtest.h>
#include <tcl.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_dcalc_block.h"
#include "ddb/dcalc/dcalc_bcm_timing_builder.h"
#include "ddb/dcalc/dcalc_tool_command_context.h"
#include "ddb/dcalc/dcalc_tool_object_netlist_builder.h"
#include "ddb/dcalc/dcalc_tool_object_tracker.h"
#include "ddb/dcalc/dcalc_tool_tcl_api.h"
#include "ddb/dcalc/test/dcalc_liberty_test_util.h"
#include "ddb/dcalc/test/dcalc_tool_test_util.h"
#include "platform/tcl/atcl.h"

namespace {

namespace fs = std::filesystem;

// REPO_DATA is built from FIXTURES and therefore must be defined after it: constants of one source
// file are initialised in order of definition. It also begins with the text of FIXTURES, which
// fixes the order of replacements in normalised.
const std::string FIXTURES = DCALC_TOOL_FIXTURE_DIR;
const std::string REPO_DATA = FIXTURES + "/../../../data";

// FNV-1a (64 bits), as sixteen hex digits.
std::string digest(const std::string& bytes) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    // Bytes are taken as unsigned: a signed char above 0x7f would be sign-extended and change the
    // upper bits of the hash. The multiplication is meant to wrap at 64 bits.
    for (const unsigned char c : bytes) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    // Sixteen digits and the terminator. The padding keeps leading zeros, so all digests have the
    // same length.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

// Every occurrence of `from` in `text` replaced by `to`.
std::string replace_all(std::string text, const std::string& from, const std::string& to) {
    // An empty search text is found at every position, so without this return the loop would not
    // end; an empty folder name then simply replaces nothing.
    if (from.empty()) return text;
    // The search resumes after the inserted text, so a replacement that contains `from` is not
    // replaced again.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// The tests fill this by position, so the order of the fields matters. The last two may be left
// out; a case that needs a hierarchy line without a waived cell passes nullptr in between.
struct FLOW_CASE {
    const char* model;    // the model's name, also the block the corner maps to it
    const char* top;      // the Verilog top module
    const char* op_cond;  // the library's operating condition
    std::string lib, verilog, spef;
    const char* waived_cell = nullptr;  // a cell the check waivers name as a missing module
    const char* hierarchy = nullptr;    // a SPEF hierarchy line
};

using DIGESTS = std::map<std::string, std::string>;

// Fixture that runs the flow in a fresh folder and interpreter, with the two data-folder variables
// pointing into that folder, so installed archives land there and can be digested.
class DcalcFlowGolden : public dcalc_tool_test::DCALC_TOOL_TCL_FIXTURE {
  protected:
    void SetUp() override {
        DCALC_TOOL_TCL_FIXTURE::SetUp();
        // A fatal failure in the base set-up returns from that function alone, so it has to be
        // tested here before folders are made and the environment is changed.
        if (HasFatalFailure()) return;
        fs::create_directories("ddb");
        fs::create_directories("ddb_debug");
        for (const char* name : {"DD_DDB_DATA_DIR", "DD_DEBUG_DDB_DATA_DIR"}) {
            const char* value = std::getenv(name);
            // Saved before the overwrite below. The optional keeps an unset variable apart from
            // one set to empty text, so that TearDown can restore either state.
            m_saved_env.emplace_back(name, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
        }
        ::setenv("DD_DDB_DATA_DIR", fs::absolute("ddb").c_str(), 1);
        ::setenv("DD_DEBUG_DDB_DATA_DIR", fs::absolute("ddb_debug").c_str(), 1);
    }
    void TearDown() override {
        // The environment belongs to the whole process, so tests that run later would otherwise
        // inherit paths into this test's folder.
        for (const auto& [name, value] : m_saved_env) {
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
        DCALC_TOOL_DIR_FIXTURE::TearDown();
    }

    // Runs `script`; its printed lines and its result (an object's id, which
    // counts the objects made before, as "<object>"), with the folders named
    // by their placeholders. A failed call fails the test.
    std::string run(const std::string& script) {
        int code = TCL_OK;
        // Evaluated at global level, so variables such as m and b set by one call are still there
        // for the next.
        std::string printed = dcalc_printed([&] { code = Tcl_EvalEx(m_interp, script.c_str(), -1, TCL_EVAL_GLOBAL); });
        // Copied at once, because the next evaluation replaces the interpreter's result.
        std::string result = Tcl_GetStringResult(m_interp);
        // A failed command is recorded and the flow goes on, so one run can show several
        // differences.
        EXPECT_EQ(code, TCL_OK) << script << ": " << result << "\n" << printed;
        // An id is '&' followed by digits alone: "&12" becomes "<object>", while "&" and "&1x"
        // stay as they are. Without this the digests would change with the number of objects made
        // earlier.
        if (result.size() > 1 && result[0] == '&' && result.find_first_not_of("0123456789", 1) == std::string::npos) {
            result = "<object>";
        }
        // The printed text and the result share one digest, so a change to either shows up.
        return normalised(printed + "\n=> " + result);
    }
    std::string normalised(std::string text) const {
        // REPO_DATA has to be replaced before FIXTURES. In the other order its leading part would
        // become "<fixtures>" and the "<data>" placeholder would not be used.
        text = replace_all(std::move(text), fs::current_path().string(), "<dir>");
        text = replace_all(std::move(text), REPO_DATA, "<data>");
        text = replace_all(std::move(text), FIXTURES, "<fixtures>");
        const std::string shared = dcalc_test_shared_data();
        return replace_all(std::move(text), shared, "<shared>");
    }

    // The whole flow on `c`: the digest of each output by name.
    DIGESTS run_flow(const FLOW_CASE& c) {
        DIGESTS out;
        const std::string model = c.model;
        // Outputs are keyed by name, so a repeated name would overwrite the earlier digest; each
        // step needs its own.
        auto text = [&](const std::string& name, const std::string& bytes) { out[name] = digest(bytes); };
        // Files are digested as raw bytes, without placeholders. A folder path written into an
        // archive would thus make its digest depend on where the test runs.
        auto file = [&](const std::string& path) {
            EXPECT_TRUE(fs::exists(path)) << path;
            text(path, read_file(path));
        };
        run("set m [dcalc_tool -create_timing_manager Jadeon]");
        run("set b [dcalc_tool $m-create_netlist_builder " + model + " " + model + "_common " + c.top + "]");
        // Taken from the interpreter because run has already replaced the id with "<object>", and
        // taken before the next run, which overwrites the result. The value is that of `set b`, so
        // it is the netlist builder's id.
        const std::string id = Tcl_GetStringResult(m_interp);
        run(std::string("dcalc_tool -set_top_module ") + c.top);
        run(std::string("dcalc_tool -set_operating_condition ") + c.op_cond);
        // Loaded before the readers and the link, so the waiver is in place when they run. The
        // form is the waiver's name, a colon and the cell as its argument.
        if (c.waived_cell != nullptr) {
            write_file("waivers.txt", std::string("waived_missing_modules:") + c.waived_cell + "\n");
            text("load_check_waiver_file", run("dcalc_tool -load_check_waiver_file waivers.txt"));
        }
        text("read_lib", run("dcalc_tool -read_lib {" + c.lib + "}"));
        text("read_verilog", run("dcalc_tool -read_verilog {" + c.verilog + "}"));
        // The hierarchy line goes in ahead of read_parasitics, so it is there when the SPEF is
        // read.
        if (c.hierarchy != nullptr) {
            text("load_spef_hierarchy", run(std::string("dcalc_tool -load_spef_hierarchy {") + c.hierarchy + "}"));
        }
        text("read_parasitics", run("dcalc_tool -read_parasitics {" + c.spef + "}"));

        // What the readers stored, before the build takes it.
        auto* object = dynamic_cast<DCALC_TOOL_OBJECT_NETLIST_BUILDER*>(
            DCALC_TIMING_TCL_API::get_singleton().get_command_context()->get_tracker()->get_object(id));
        EXPECT_NE(object, nullptr) << id;
        // The cast gives null for an object of another type as well. EXPECT does not leave the
        // function, so the return is needed before the builder is used; the digests gathered so
        // far are still compared.
        if (object == nullptr) return out;
        const DCALC_TIMING_NETLIST_LIB_DB& builder = object->get_builder();
        // References into the live builder, valid while the tracker keeps the object. All of them
        // must be dumped before link_design below.
        const std::pair<const char*, const DCALC_LIBERTY_DB_MGR*> stores[] = {{"store.liberty", &builder.m_liberty_db},
                                                                              {"store.netlist", &builder.m_netlist_db},
                                                                              {"store.spef", &builder.m_spef_db}};
        for (const auto& [name, store] : stores) {
            const std::string path = std::string(name) + ".txt";
            EXPECT_TRUE(store->dump_to_file(path.c_str())) << name;
            // The listing is normalised before it is digested, then its file is removed; the key
            // is the store's name without ".txt".
            text(name, normalised(read_file(path)));
            fs::remove(path);
        }

        text("link_design", run(std::string("dcalc_tool -link_design ") + c.top));
        // Two digests follow from this command: what it prints, and the file it writes, which is
        // normalised like printed text.
        text("dump_nets", run("dcalc_tool $b-dump_nets nets.txt"));
        text("nets.txt", normalised(read_file("nets.txt")));
        text("report_annotated_parasitics", run("dcalc_tool $b-report_annotated_parasitics"));
        text("save_model", run("dcalc_tool $m-save_model " + model));
        // Installing comes after saving. In the recorded tables each of the three saved archives
        // has the same digest as its installed counterpart, so a difference between such a pair
        // would be new behaviour.
        text("install_model", run("dcalc_tool $m-install_model " + model));
        // The first three archives are in the working folder and the others in the two folders
        // named by the environment variables. A missing file fails the test in the lambda above.
        for (const std::string& path :
             {model + ".ddb", model + "_common.ddb", model + "_debug.ddb", "ddb/ddb_jadeon_" + model + "_model.ddb",
              "ddb/ddb_jadeon_" + model + "_common_model.ddb", "ddb_debug/ddb_jadeon_" + model + "_model_debug.ddb"}) {
            file(path);
        }

        // The first four fields and the letter A are repeated in load_corner below and must agree
        // with it. The last field is the model's name, and the fifth is the block mapped to it.
        write_file("corners.txt", "SYN_J300 C6 1000MV 85 " + model + " default A " + model + "\n");
        // Three commands run as one script: the digest covers the printed lines of all of them but
        // the result of the last one alone.
        text("timing_db", run("dcalc_tool $m-create_timing_db\n"
                              "dcalc_tool -create_corner corners.txt\n"
                              "dcalc_tool $m-install_timing_db"));
        file("ddb/ddb_jadeon_timing_corner_db.ddb");

        // A second manager loads the corner, so the steps from here on go through the installed
        // database rather than the manager that built the model. It must come after
        // install_timing_db.
        text("load_corner", run("set r [dcalc_tool -create_timing_manager Jadeon]\n"
                                "dcalc_tool $r-load_corner SYN_J300 C6 1000MV 85 A"));
        // The pins are registered before annotate_timing works on the netlist. As that is the last
        // command of the script, the new netlist's id does not appear in the digest.
        text("create_netlist", run("set n [dcalc_tool $r-create_netlist " + model +
                                   "]\n"
                                   "dcalc_tool $n-register_all_pins"));
        // The arcs file is named after the model and written to the working folder; the command's
        // own output is digested separately from the file.
        text("annotate_timing", run("set a [dcalc_tool $n-annotate_timing " + model + ".arcs]"));
        file(model + ".arcs");
        // The listed arcs are sorted, so their order does not affect this digest. The .arcs file
        // above is digested as written, so there the order counts. The doubled backslashes leave
        // "\n" for Tcl to read.
        text("get_arcs", run("join [lsort [split [dcalc_tool $a-get_arcs] \\n]] \\n"));
        return out;
    }

    // Compares the run's digests with `expected`; on any difference, prints
    // the run's whole table.
    static void expect_digests(const DIGESTS& got, const std::vector<std::pair<std::string, std::string>>& expected) {
        // A map gives lookup by name and sorted order, so the recorded lists may be written in any
        // order; for a repeated name the first entry counts.
        const DIGESTS want(expected.begin(), expected.end());
        bool same = true;
        for (const auto& [name, value] : want) {
            const auto it = got.find(name);
            // "(absent)" can't equal a recorded digest of sixteen hex digits, so an output that
            // was not produced counts as a difference.
            const std::string actual = it == got.end() ? "(absent)" : it->second;
            EXPECT_EQ(actual, value) << name;
            same = same && actual == value;
        }
        // The first loop can't see outputs missing from the table. This one reports them, so a new
        // step in the flow must be recorded in each case.
        for (const auto& [name, value] : got) {
            EXPECT_TRUE(want.count(name) != 0) << "an output without a recorded digest: " << name;
            same = same && want.count(name) != 0;
        }
        if (!same) {
            std::string table = "this run's digests:\n";
            // The lines follow the map's order, sorted by name like the recorded tables, and end
            // in a comma as list entries do.
            for (const auto& [name, value] : got) table += "        {\"" + name + "\", \"" + value + "\"},\n";
            ADD_FAILURE() << table;
        }
    }

    // Each variable's name with its earlier value, or nothing if it was unset; filled in SetUp and
    // read back in TearDown.
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved_env;
};

TEST_F(DcalcFlowGolden, TwoCellFixture) {
    // Neither a waived cell nor a hierarchy line is given, so those two commands do not run and
    // have no entry in the table.
    const FLOW_CASE c{"two",
                      "top",
                      "tt",
                      FIXTURES + "/dcalc_tool_two_cell.lib",
                      FIXTURES + "/dcalc_tool_two_cell.v",
                      FIXTURES + "/dcalc_tool_two_cell.spef"};
    // Equal digests under different names mean byte-identical text: save_model, install_model,
    // dump_nets, create_netlist and timing_db share one here. If a single one of them changes,
    // that command has begun to print or return something else.
    expect_digests(run_flow(c), {{"annotate_timing", "d73aebf7e19f60b1"},
                                 {"create_netlist", "a6e5b3d30a9970ee"},
                                 {"ddb/ddb_jadeon_timing_corner_db.ddb", "78a9de93eb54b547"},
                                 {"ddb/ddb_jadeon_two_common_model.ddb", "52b76ae25038f075"},
                                 {"ddb/ddb_jadeon_two_model.ddb", "b1b5a25dd33cb706"},
                                 {"ddb_debug/ddb_jadeon_two_model_debug.ddb", "f16bbcda0fbf16a6"},
                                 {"dump_nets", "a6e5b3d30a9970ee"},
                                 {"get_arcs", "87da9e95c222cca9"},
                                 {"install_model", "a6e5b3d30a9970ee"},
                                 {"link_design", "2d9c159c894eb320"},
                                 {"load_corner", "a5257b9a36b7c3d8"},
                                 {"nets.txt", "41fbfa523ff3f4a1"},
                                 {"read_lib", "4a961054ad2e5002"},
                                 {"read_parasitics", "571e9d3c8f7db4f9"},
                                 {"read_verilog", "37be327c2a55f5a6"},
                                 {"report_annotated_parasitics", "bfa179cb195198ec"},
                                 {"save_model", "a6e5b3d30a9970ee"},
                                 {"store.liberty", "0ec2e4102e9026ae"},
                                 {"store.netlist", "26e067c857df2f62"},
                                 {"store.spef", "c464977e234e5471"},
                                 {"timing_db", "a6e5b3d30a9970ee"},
                                 {"two.arcs", "d598397e4d06b0c5"},
                                 {"two.ddb", "b1b5a25dd33cb706"},
                                 {"two_common.ddb", "52b76ae25038f075"},
                                 {"two_debug.ddb", "f16bbcda0fbf16a6"}});
}

TEST_F(DcalcFlowGolden, GeneratedBlock) {
    // The digests rest on the generator as well: it must give the same text for 300 on each run,
    // and changing it changes this table.
    const BENCH_DCALC_BLOCK block = bench_dcalc_block_make(300);
    // The inputs go into the working folder and are named relative to it, so they need no
    // placeholder in the printed lines.
    write_file("block.v", block.verilog);
    write_file("block.spef", block.spef);
    const FLOW_CASE c{"block",   "block",     "tt_025C_1v80", REPO_DATA + "/liberty/sky130hd_tt.lib.gz",
                      "block.v", "block.spef"};
    // The store.liberty digest equals the one in GcdSky130, which reads a library of the same file
    // name from the shared folder; the two cases must change together when the Liberty reader
    // does.
    expect_digests(run_flow(c), {{"annotate_timing", "d73aebf7e19f60b1"},
                                 {"block.arcs", "be85337070c08df8"},
                                 {"block.ddb", "5bbe60b752769503"},
                                 {"block_common.ddb", "26944f255c60cd11"},
                                 {"block_debug.ddb", "d3bb7e2769f4cc17"},
                                 {"create_netlist", "a6e5b3d30a9970ee"},
                                 {"ddb/ddb_jadeon_block_common_model.ddb", "26944f255c60cd11"},
                                 {"ddb/ddb_jadeon_block_model.ddb", "5bbe60b752769503"},
                                 {"ddb/ddb_jadeon_timing_corner_db.ddb", "decc95ec4abb8b64"},
                                 {"ddb_debug/ddb_jadeon_block_model_debug.ddb", "d3bb7e2769f4cc17"},
                                 {"dump_nets", "a6e5b3d30a9970ee"},
                                 {"get_arcs", "b234da39bdc399e2"},
                                 {"install_model", "a6e5b3d30a9970ee"},
                                 {"link_design", "e3b135aa57565c3e"},
                                 {"load_corner", "a5257b9a36b7c3d8"},
                                 {"nets.txt", "0db3fbd159734727"},
                                 {"read_lib", "1388fde9a177889b"},
                                 {"read_parasitics", "254f74a019a3f86f"},
                                 {"read_verilog", "2bbc417e756222ef"},
                                 {"report_annotated_parasitics", "6aa45a276ff81001"},
                                 {"save_model", "a6e5b3d30a9970ee"},
                                 {"store.liberty", "b7be5eb98d615f32"},
                                 {"store.netlist", "ac47b853b186b9ca"},
                                 {"store.spef", "d23e892ca46e9ee3"},
                                 {"timing_db", "a6e5b3d30a9970ee"}});
}

TEST_F(DcalcFlowGolden, GcdSky130) {
    const std::string data = dcalc_test_shared_data();
    // An empty reason means that all the files are there. The skip has to stand in the test body,
    // because it works by returning from the current function.
    if (const std::string why = dcalc_test_missing_data(
            {"liberty/sky130hd_tt.lib.gz", "designs/gcd_sky130hd.v.gz", "designs/gcd_sky130hd.spef.gz"});
        !why.empty())
        GTEST_SKIP() << why;
    // The last argument names the cell to waive as a missing module, which adds the
    // load_check_waiver_file entry to this table.
    const FLOW_CASE c{"gcd",
                      "gcd",
                      "tt_025C_1v80",
                      data + "/liberty/sky130hd_tt.lib.gz",
                      data + "/designs/gcd_sky130hd.v.gz",
                      data + "/designs/gcd_sky130hd.spef.gz",
                      "sky130_fd_sc_hd__tapvpwrvgnd_1"};
    expect_digests(run_flow(c), {{"annotate_timing", "d73aebf7e19f60b1"},
                                 {"create_netlist", "a6e5b3d30a9970ee"},
                                 {"ddb/ddb_jadeon_gcd_common_model.ddb", "c0f9e3118ffd1528"},
                                 {"ddb/ddb_jadeon_gcd_model.ddb", "fd061d08c0dadc54"},
                                 {"ddb/ddb_jadeon_timing_corner_db.ddb", "cf0d001444219d02"},
                                 {"ddb_debug/ddb_jadeon_gcd_model_debug.ddb", "8c43e26448334899"},
                                 {"dump_nets", "a6e5b3d30a9970ee"},
                                 {"gcd.arcs", "a5593bdba7e306c4"},
                                 {"gcd.ddb", "fd061d08c0dadc54"},
                                 {"gcd_common.ddb", "c0f9e3118ffd1528"},
                                 {"gcd_debug.ddb", "8c43e26448334899"},
                                 {"get_arcs", "4ee86846723c3696"},
                                 {"install_model", "a6e5b3d30a9970ee"},
                                 {"link_design", "fbd05d942d056d1d"},
                                 {"load_check_waiver_file", "7a9eb4d46140d99f"},
                                 {"load_corner", "a5257b9a36b7c3d8"},
                                 {"nets.txt", "b514022c01e177ad"},
                                 {"read_lib", "743d60a94a7d696e"},
                                 {"read_parasitics", "6cae06ca3c7ba36f"},
                                 {"read_verilog", "cacb07fbfad553cb"},
                                 {"report_annotated_parasitics", "b9c911a5d2132f68"},
                                 {"save_model", "a6e5b3d30a9970ee"},
                                 {"store.liberty", "b7be5eb98d615f32"},
                                 {"store.netlist", "25ec21b2dfc34a25"},
                                 {"store.spef", "bfa017c2df3e3c85"},
                                 {"timing_db", "a6e5b3d30a9970ee"}});
}

TEST_F(DcalcFlowGolden, Reg1Asap7) {
    const std::string data = dcalc_test_shared_data();
    if (const std::string why = dcalc_test_missing_data(
            {"liberty/asap7_small_ss.lib.gz", "designs/reg1_asap7.v", "designs/reg1_asap7_ss.spef"});
        !why.empty())
        GTEST_SKIP() << why;
    // The model is called reg1 while the Verilog top is "top": archives and arcs are named after
    // the former, set_top_module and link_design take the latter. The nullptr skips the waived
    // cell so that the last text lands in the hierarchy field.
    const FLOW_CASE c{"reg1",
                      "top",
                      "PVT_0P63V_100C",
                      data + "/liberty/asap7_small_ss.lib.gz",
                      data + "/designs/reg1_asap7.v",
                      data + "/designs/reg1_asap7_ss.spef",
                      nullptr,
                      "top,reg1,,"};
    // Has load_spef_hierarchy where the gcd table has load_check_waiver_file, because each case
    // records just the optional step it runs.
    expect_digests(run_flow(c), {{"annotate_timing", "d73aebf7e19f60b1"},
                                 {"create_netlist", "a6e5b3d30a9970ee"},
                                 {"ddb/ddb_jadeon_reg1_common_model.ddb", "7561d2496057959a"},
                                 {"ddb/ddb_jadeon_reg1_model.ddb", "6e60e2d1f9270f54"},
                                 {"ddb/ddb_jadeon_timing_corner_db.ddb", "fec87270b9c74431"},
                                 {"ddb_debug/ddb_jadeon_reg1_model_debug.ddb", "0ee22525193712d1"},
                                 {"dump_nets", "a6e5b3d30a9970ee"},
                                 {"get_arcs", "49b9bec673eb312c"},
                                 {"install_model", "a6e5b3d30a9970ee"},
                                 {"link_design", "2d9c159c894eb320"},
                                 {"load_corner", "a5257b9a36b7c3d8"},
                                 {"load_spef_hierarchy", "e5fdee518f15cb82"},
                                 {"nets.txt", "8551db161082001d"},
                                 {"read_lib", "9c84c57b8e8f506b"},
                                 {"read_parasitics", "c6abd0517de4eee1"},
                                 {"read_verilog", "f2fa37439eb45e22"},
                                 {"reg1.arcs", "e890667725e306ba"},
                                 {"reg1.ddb", "6e60e2d1f9270f54"},
                                 {"reg1_common.ddb", "7561d2496057959a"},
                                 {"reg1_debug.ddb", "0ee22525193712d1"},
                                 {"report_annotated_parasitics", "d0530f37b0aaaa3a"},
                                 {"save_model", "a6e5b3d30a9970ee"},
                                 {"store.liberty", "cb48d68423f6d62d"},
                                 {"store.netlist", "243c7926650258dd"},
                                 {"store.spef", "2d678614fd8bd6e1"},
                                 {"timing_db", "a6e5b3d30a9970ee"}});
}

}  // namespace

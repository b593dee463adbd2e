// design_db_tool as a user runs it: the built program on copies of the sample
// project. Damaged design-database files and bad command lines end in a clear
// error naming the file (and line) and leave the project as it was;
// concurrent updates keep or refuse every commit; the flow options' scripts
// export, import, convert and describe the design; script mode works on the
// opened design. Also the sample opened through the program's own path: its
// netlist finished (every atom found by id, fresh ids for new atoms).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "atm/katm/test/katm_program_run.h"
#include "atm/katm/test/katm_test_fixture.h"
#include "db/cdb_atom/cdb_atom_netlist.h"
#include "suite/fam/fam_ram_atom.h"
#include "suite/khd/khd.h"
#include "platform/thr/thr.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// design_db_tool as the program tests run it: it finds its own installation
// scripts, not the tests' stand-ins, and a hang is a failure, not a stuck test.
KATM_RUN_OPTIONS katm_program_options(std::string const& settings_file) {
    KATM_RUN_OPTIONS options;
    options.m_unset = {"DD_SETTINGS_FILE", "DD_TCL_INTERNAL_DIR"};
    options.m_timeout_seconds = 120;
    if (!settings_file.empty()) options.m_environment.emplace_back("DD_SETTINGS_FILE", settings_file);
    return options;
}

// The regular files below `dir` with their contents (symbolic links are not followed).
std::map<std::string, std::string> katm_tree(fs::path const& dir) {
    std::map<std::string, std::string> files;
    for (auto const& entry : fs::recursive_directory_iterator(dir)) {
        if (entry.is_symlink() || !entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path().lexically_relative(dir).string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

std::string katm_read(fs::path const& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void katm_write(fs::path const& path, std::string const& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// `text` with the first line that starts with `prefix` replaced by `line` ("" drops it).
std::string katm_replace_line(std::string text, std::string const& prefix, std::string const& line) {
    size_t at = 0;
    if (text.compare(0, prefix.size(), prefix) != 0) {
        at = text.find("\n" + prefix);
        if (at == std::string::npos) return text;
        ++at;
    }
    size_t const end = text.find('\n', at);
    return text.replace(at, end == std::string::npos ? std::string::npos : end + 1 - at, line);
}

class KatmProgram : public KatmFixture {
  protected:
    // The sample project "top" written afresh in the test's directory (the
    // build's own copy is the demo's, which updates it).
    fs::path copy_sample(std::string const& name = "proj") {
        fs::path const dir = m_dir / name;
        KATM_PROGRAM_RUN const made = katm_run(
            "katm_make_sample", {(fs::path(KATM_SOURCE_DIR) / "sample/sample_design.txt").string(), dir.string()});
        EXPECT_EQ(made.m_exit_code, 0) << made.m_output;
        return dir;
    }
    KATM_PROGRAM_RUN program(std::vector<std::string> const& words, std::string const& settings_file = "") {
        ++m_runs;
        return katm_run_program(words, katm_program_options(settings_file));
    }
    std::vector<std::string> snapshots(fs::path const& project) {
        std::vector<std::string> lines;
        std::ifstream in(project / "db" / "design.khd");
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    int m_runs = 0;
};

// Every damaged design-database file and every bad command line: exit 1, an
// error naming the file (and the line), no internal error, no update report,
// and the project's files exactly as they were.
TEST_F(KatmProgram, DamagedInputsEndInAnErrorAndChangeNothing) {
    struct CASE {
        const char* name;
        std::function<void(fs::path const&)> damage;  // on the project folder
        std::vector<std::string> words;               // after the project
        const char* expected;                         // a regular expression the output must match
    };
    auto snapshot = [](fs::path const& p) { return p / "db" / "snapshot_1.khd"; };
    auto edit = [snapshot](std::string const& prefix, std::string const& line) {
        return [=](fs::path const& p) {
            katm_write(snapshot(p), katm_replace_line(katm_read(snapshot(p)), prefix, line));
        };
    };
    std::vector<std::string> const update{"--update_mif"};
    std::vector<CASE> const cases = {
        {"snapshot without partition line", edit("partition=", ""), update,
         "snapshot_1\\.khd: it names no top partition"},
        {"top partition without netlist", edit("partition=", "partition=|\t-\n"), update,
         "Error \\(39003\\): Run Analysis and Synthesis \\(velmora_map\\) for top"},
        {"unknown device", edit("device=", "device=NO_SUCH_PART\n"), update,
         "snapshot_1\\.khd:[0-9]+: unknown device \"NO_SUCH_PART\""},
        {"damaged source_file key", edit("source_file=12\t-\t0\tunused.mif", "sourcefile=12\t-\t0\tunused.mif\n"),
         update, "snapshot_1\\.khd:[0-9]+: unknown key \"sourcefile\""},
        {"changed revision", edit("revision=", "revision=other\n"), update,
         "snapshot_1\\.khd:2: the snapshot is of revision \"other\""},
        {"NUL in a file name", edit("source_file=12\t-\t0\tunused.mif", "source_file=12\t-\t0\tun\0used.mif\n"s),
         update, "snapshot_1\\.khd:[0-9]+: control byte 0x00"},
        {"line over 1 MiB", edit("device=", "device=" + std::string(std::size_t(2) << 20, 'X') + "\n"), update,
         "snapshot_1\\.khd:[0-9]+: line longer than 1048576 bytes"},
        {"snapshot is /dev/zero",
         [snapshot](fs::path const& p) {
             fs::remove(snapshot(p));
             fs::create_symlink("/dev/zero", snapshot(p));
         },
         update, "snapshot_1\\.khd': it is not a regular file"},
        {"junk index line",
         [](fs::path const& p) { std::ofstream(p / "db" / "design.khd", std::ios::app) << "junk\n"; }, update,
         "design\\.khd:2: not a key=value line: \"junk\""},
        {"duplicated index line",
         [](fs::path const& p) { std::ofstream(p / "db" / "design.khd", std::ios::app) << "snapshot=1\n"; }, update,
         "design\\.khd:2: snapshot 1 is listed twice"},
        {"index is a folder",
         [](fs::path const& p) {
             fs::remove(p / "db" / "design.khd");
             fs::create_directory(p / "db" / "design.khd");
         },
         update, "design\\.khd': it is a directory"},
        {"revision that does not exist",
         nullptr,
         {"--update_mif", "-c", "nosuch"},
         "Can't open project top.*nosuch\\.ksf"},
        {"empty script name", nullptr, {"--script="}, "Error \\(20002\\): Option --script requires a value"},
    };
    for (CASE const& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path const project = copy_sample(std::string("case_") + std::to_string(m_runs));
        if (c.damage) c.damage(project);
        auto const before = katm_tree(project);
        std::vector<std::string> words{(project / "top").string()};
        words.insert(words.end(), c.words.begin(), c.words.end());
        KATM_PROGRAM_RUN const run = program(words);
        EXPECT_EQ(run.m_exit_code, 1) << run.m_output;
        EXPECT_TRUE(std::regex_search(run.m_output, std::regex(c.expected))) << run.m_output;
        EXPECT_EQ(run.m_output.find("Internal Error"), std::string::npos) << run.m_output;
        EXPECT_EQ(run.m_output.find("Processed"), std::string::npos) << run.m_output;
        auto after = katm_tree(project);
        EXPECT_EQ(after, before);
    }
}

// Six updates of one project at once: each commit is kept (each run then
// loads what the one before it committed), or refused with a message; none is
// lost. A run that cannot have the lock in time names the project.
TEST_F(KatmProgram, ConcurrentUpdatesTakeTurns) {
    fs::path const project = copy_sample();
    std::vector<KATM_CHILD> children;
    for (int i = 0; i < 6; ++i)
        children.push_back(
            katm_start("design_db_tool", {(project / "top").string(), "--update_mif"}, katm_program_options("")));
    katm_finish(children);
    int kept = 0;
    for (KATM_CHILD const& child : children) {
        KATM_PROGRAM_RUN const& run = child.m_run;
        if (run.m_exit_code == 0) {
            ++kept;
            EXPECT_NE(run.m_output.find("Processed Memory Initialization File"), std::string::npos) << run.m_output;
        } else {
            EXPECT_NE(run.m_output.find("Can't lock the design database of project"), std::string::npos)
                << run.m_output;
        }
    }
    EXPECT_EQ(kept, 6);  // the default wait is long enough for all of them
    std::vector<std::string> expected;
    for (int n = 1; n <= 1 + kept; ++n) expected.push_back("snapshot=" + std::to_string(n));
    EXPECT_EQ(snapshots(project), expected);
    // Each run loaded its predecessor's commit: every snapshot is a full design.
    for (int n = 2; n <= 1 + kept; ++n)
        EXPECT_NE(katm_read(project / "db" / ("snapshot_" + std::to_string(n) + ".khd")).find("partition=|\t0"),
                  std::string::npos);

    // A run that waits longer than the setting allows is refused and commits nothing.
    KHD_DATABASE_LOCK held;
    ASSERT_TRUE(held.acquire((project / "db").string(), "test", 0));
    fs::path const settings = m_dir / "short_wait.ini";
    std::ofstream(settings) << "khd_database_lock_timeout = 1\n";
    auto const before = katm_tree(project);
    KATM_PROGRAM_RUN const refused = program({(project / "top").string(), "--update_mif"}, settings.string());
    EXPECT_EQ(refused.m_exit_code, 1);
    EXPECT_NE(refused.m_output.find("Can't lock the design database of project " + (project / "top").string()),
              std::string::npos)
        << refused.m_output;
    EXPECT_EQ(refused.m_output.find("Processed"), std::string::npos);
    EXPECT_EQ(katm_tree(project), before);
}

// Each flow option on a copy of the sample, end to end; and what a stand-in
// script cannot do is a clear error.
TEST_F(KatmProgram, FlowOptionsExportImportConvertAndDescribeTheDesign) {
    fs::path const a = copy_sample("a");
    std::string const top = (a / "top").string();
    KATM_PROGRAM_RUN run = program({top, "--export_design"});
    ASSERT_EQ(run.m_exit_code, 0) << run.m_output;
    EXPECT_EQ(run.m_output.find("16579"), std::string::npos) << run.m_output;  // no "nothing was changed"
    ASSERT_TRUE(fs::exists(a / "top_design.khd"));
    ASSERT_TRUE(fs::exists(a / "top_design_p0.cdb"));

    // The exported design, carried to another copy, is imported as its new
    // snapshot: the same design, and the update works on it.
    fs::path const b = copy_sample("b");
    fs::copy(a / "top_design.khd", b);
    fs::copy(a / "top_design_p0.cdb", b);
    run = program({(b / "top").string(), "--import_design"});
    ASSERT_EQ(run.m_exit_code, 0) << run.m_output;
    EXPECT_EQ(snapshots(b), (std::vector<std::string>{"snapshot=1", "snapshot=2"}));
    auto body = [](std::string text) { return text.substr(text.find('\n') + 1); };  // without the comment line
    EXPECT_EQ(body(katm_read(b / "db" / "snapshot_2.khd")), body(katm_read(a / "db" / "snapshot_1.khd")));
    run = program({(b / "top").string(), "--update_mif"});
    EXPECT_EQ(run.m_exit_code, 0) << run.m_output;
    EXPECT_NE(run.m_output.find("Processed Memory Initialization File"), std::string::npos) << run.m_output;

    // A partition the same way (the top partition is "root_partition").
    run = program({top, "--export_partition=root_partition"});
    ASSERT_EQ(run.m_exit_code, 0) << run.m_output;
    ASSERT_TRUE(fs::exists(a / "top_partition_root_partition.khd"));
    run = program({top, "--import_partition=root_partition"});
    ASSERT_EQ(run.m_exit_code, 0) << run.m_output;
    run = program({top, "--convert_partition"});
    ASSERT_EQ(run.m_exit_code, 0) << run.m_output;
    EXPECT_EQ(snapshots(a), (std::vector<std::string>{"snapshot=1", "snapshot=2", "snapshot=3"}));
    EXPECT_EQ(body(katm_read(a / "db" / "snapshot_3.khd")), body(katm_read(a / "db" / "snapshot_1.khd")));

    // Metadata: the database-information file that is_database_compatible reads.
    run = program({top, "--extract_metadata"});
    ASSERT_EQ(run.m_exit_code, 0) << run.m_output;
    fs::path const script = m_dir / "check.tcl";
    std::ofstream(script) << "load {} Dbm\n"
                             "puts \"compatible=[is_database_compatible [lindex $argv 0]]\"\n"
                             "puts \"importable=[check_netlist_for_import_database -revision top [lindex $argv 1]]\"\n"
                             "puts [catch {check_netlist_for_import_database -revision top [lindex $argv 2]} e]:$e\n";
    run = program({"-t", script.string(), (a / "db" / "top.db_info").string(), top, (m_dir / "none" / "top").string()});
    EXPECT_EQ(run.m_exit_code, 0) << run.m_output;
    for (const char* line :
         {"compatible=1\n", "importable=1\n", "1:ERROR: check_netlist_for_import_database: project "})
        EXPECT_NE(run.m_output.find(line), std::string::npos) << run.m_output;

    // What the stand-ins cannot do, and missing inputs: a Tcl error naming it, nothing written.
    struct FAILURE {
        std::vector<std::string> words;
        const char* expected;
    };
    std::vector<FAILURE> const failures = {
        {{(b / "top").string(), "--import_partition=root_partition"}, "there is no exported partition"},
        {{top, "--export_partition=nosuch"}, "\"nosuch\" is no partition of the design \\(its partitions: \\|\\)"},
        {{top, "--name_obfuscation", "--export_partition=root_partition"}, "--name_obfuscation is not supported"},
        {{"--extract_metadata", top}, "no project: name it before the option"},
        {{(m_dir / "none" / "top").string(), "--export_design"}, "project .*none/top has no readable compiled design"},
        {{top, "--back_annotate="}, "give a demotion type: --back_annotate=pin_device"},
    };
    for (FAILURE const& f : failures) {
        SCOPED_TRACE(f.words.back());
        auto const before_a = katm_tree(a);
        auto const before_b = katm_tree(b);
        run = program(f.words);
        EXPECT_EQ(run.m_exit_code, 1) << run.m_output;
        EXPECT_TRUE(std::regex_search(run.m_output, std::regex(f.expected))) << run.m_output;
        EXPECT_NE(run.m_output.find("Error (20007): Tcl script "), std::string::npos) << run.m_output;
        // The message alone: the call chain of the tool's own script is not the user's.
        EXPECT_EQ(run.m_output.find("while executing"), std::string::npos) << run.m_output;
        EXPECT_EQ(run.m_output.find("invoked from within"), std::string::npos) << run.m_output;
        EXPECT_EQ(katm_tree(a), before_a);
        EXPECT_EQ(katm_tree(b), before_b);
    }
}

// Script mode: with a project the script's update_mif works on the opened
// design; without one it is a Tcl error the script can catch.
TEST_F(KatmProgram, ScriptModeUpdateMifWorksOnTheOpenedProject) {
    fs::path const project = copy_sample();
    fs::path const script = m_dir / "update.tcl";
    std::ofstream(script) << "load {} Dbm\n"
                             "if {[catch {update_mif} e]} { puts \"caught: $e\" } else { puts updated }\n";
    KATM_PROGRAM_RUN run = program({(project / "top").string(), "-t", script.string()});
    EXPECT_EQ(run.m_exit_code, 0) << run.m_output;
    EXPECT_NE(run.m_output.find("Processed Memory Initialization File " + (project / "rom_init.mif").string()),
              std::string::npos)
        << run.m_output;
    EXPECT_NE(run.m_output.find("updated\n"), std::string::npos) << run.m_output;
    EXPECT_EQ(snapshots(project), std::vector<std::string>{"snapshot=1"});  // the command does not commit

    run = program({"-t", script.string()});
    EXPECT_EQ(run.m_exit_code, 0) << run.m_output;
    EXPECT_NE(run.m_output.find("caught: ERROR: update_mif: no project is open -- run the script on a project: "
                                "design_db_tool <project> -t <script>"),
              std::string::npos)
        << run.m_output;

    // A project that cannot be opened ends the run before the script.
    run = program({(m_dir / "none" / "top").string(), "-t", script.string()});
    EXPECT_EQ(run.m_exit_code, 1) << run.m_output;
    EXPECT_EQ(run.m_output.find("caught"), std::string::npos) << run.m_output;
}

// The sample opened through the program's own path (script mode with the
// project, in this process): its stored netlist is finished as it is read.
TEST_F(KatmProgram, OpenedSampleFindsEveryAtomByIdAndHandsOutFreshIds) {
    fs::path const project = copy_sample();
    fs::path const script = m_dir / "nothing.tcl";
    std::ofstream(script) << "set done 1\n";
    ASSERT_EQ(run({(project / "top").string(), "-t", script.string()}), 0);
    CDB_ATOM_NETLIST* const netlist = khd_get_current_root_netlist();
    ASSERT_NE(netlist, nullptr);
    // The root-netlist factory that the placement database loads hands out the same netlist.
    THR_DRL_LIBRARY* const lib = thr_drl_load("design_database_root");
    ASSERT_NE(lib, nullptr);
    auto const factory =
        reinterpret_cast<CDB_ATOM_NETLIST* (*)()>(thr_drl_find_function(lib, "khd_root_netlist_factory"));
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(factory(), netlist);
    thr_drl_unload(lib);

    ASSERT_EQ(netlist->get_node_list().size(), 4u);
    CDB_ATOM_ID highest = 0;
    for (CDB_ATOM_NODE* atom : netlist->get_node_list()) {
        EXPECT_EQ(netlist->get_atom_by_id(atom->get_id()), atom);
        highest = std::max(highest, atom->get_id());
    }
    auto* added = new FAM_RAM_ATOM(false, "extra.mif");
    netlist->add_node(added);
    EXPECT_GT(added->get_id(), highest);
    EXPECT_EQ(netlist->get_atom_by_id(added->get_id()), added);
    CDB_ATOM_ID const removed = netlist->get_node_list().front()->get_id();
    CDB_ATOM_NODE* const leaving = netlist->get_atom_by_id(removed);
    EXPECT_TRUE(netlist->remove_node(*leaving));
    EXPECT_EQ(netlist->get_atom_by_id(removed), nullptr);
    delete leaving;  // a removed atom is the caller's
    EXPECT_EQ(netlist->get_node_list().size(), 4u);
}

}  // namespace

// The tool's own files on bad input, through the path of a dcalc_tool call
// (parse_tcl_command, then process_cmd): tool scripts, the timing-database
// text (load_from_txt of the timing-database object, create_timing_db of the
// manager) and corner summary files (create_corner). Each reader has one
// table: the hostile paths, a missing file, a cut file and damaged records.
// Every row is refused with the read error naming the file and the line, the
// call fails, the next call is answered and nothing of the file is left.
// Then scripts that run themselves, and a replay log that cannot be written.
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_timing_database.h"
#include "ddb/dcalc/dcalc_timing_modifier.h"
#include "ddb/dcalc/dcalc_tool_command_call.h"
#include "ddb/dcalc/dcalc_tool_command_context.h"
#include "ddb/dcalc/dcalc_tool_object_collection.h"
#include "ddb/dcalc/dcalc_tool_object_tracker.h"
#include "ddb/dcalc/dcalc_tool_program_control.h"
#include "ddb/dcalc/test/dcalc_read_error_test_util.h"
#include "ddb/dcalc/test/dcalc_tool_test_util.h"
#include "platform/fio/test/fio_bounded_process.h"
#include "platform/fio/test/fio_hostile_files.h"
#include "platform/msg/msg.h"

namespace {

using dcalc_tool_test::DCALC_TOOL_DIR_FIXTURE;
using dcalc_tool_test::stdout_of;
using STRINGS = std::vector<std::string>;

// A file a reader must refuse, and the whole error of the refusal.
struct BAD_FILE {
    std::string what;
    std::string path;
    std::string error;
};

std::string cannot_open(const std::string& path, const std::string& why) {
    return "Cannot read " + path + ": can't open file: " + path + ": " + why;
}
std::string refused_at(const std::string& path, int line, const std::string& reason) {
    return dcalc_test_read_failed(path, line, reason);
}
const std::string LONG_LINE = "line longer than 1048576 bytes";

// Every hostile path and a missing file, with the refusal each must get.
std::vector<BAD_FILE> hostile_rows(const FIO_HOSTILE_FILES& hostile, const std::string& missing) {
    std::vector<BAD_FILE> rows;
    for (const FIO_HOSTILE_FILE& f : hostile.all()) {
        std::string error =
            f.open_refusal.empty() ? refused_at(f.path, 1, LONG_LINE) : cannot_open(f.path, f.open_refusal);
        rows.push_back({f.what, f.path, std::move(error)});
    }
    rows.push_back({"a missing file", missing, cannot_open(missing, "No such file or directory")});
    return rows;
}

class DcalcToolBadFiles : public DCALC_TOOL_DIR_FIXTURE {
  protected:
    void SetUp() override {
        DCALC_TOOL_DIR_FIXTURE::SetUp();
        // Nothing of these tests is logged to a file but the replay test's own.
        DCALC_TOOL_COMMAND_CONTEXT::s_m_replay_log_file = "";
        m_db.initialize(DEV_FAMILY_JADEON);
        auto* object = new DCALC_TOOL_OBJECT_TIMING_DB(&m_db);
        object->set_id("&tdb");
        ASSERT_TRUE(m_context.add_context(object));
    }

    // One dcalc_tool call of these words (command word first).
    DCALC_TOOL_COMMAND_CALL tool(const STRINGS& words, std::string* printed = nullptr) {
        std::vector<const char*> argv{"dcalc_tool"};
        for (const std::string& word : words) argv.push_back(word.c_str());
        DCALC_TOOL_COMMAND_CALL call;
        call.m_success = false;
        const std::string out = stdout_of([&] {
            m_context.parse_tcl_command(static_cast<int>(argv.size()), argv.data(), call);
            m_context.process_cmd(call, nullptr);
        });
        if (printed != nullptr) *printed = out;
        return call;
    }
    // The call fails with exactly the row's error, what is kept does not
    // change, and the next call is answered; the refused call's stdout.
    std::string expect_refused(const STRINGS& words, const BAD_FILE& row, const std::function<std::string()>& kept) {
        const std::string before = kept();
        std::string printed;
        const DCALC_TOOL_COMMAND_CALL call = tool(words, &printed);
        EXPECT_FALSE(call.m_success) << row.what;
        EXPECT_EQ(call.m_errors, STRINGS{row.error}) << row.what;
        EXPECT_EQ(kept(), before) << row.what;
        const DCALC_TOOL_COMMAND_CALL next = tool({"&0-type"});
        EXPECT_TRUE(next.m_success) << row.what;
        EXPECT_EQ(next.m_outputs, STRINGS{"TOP"}) << row.what;
        return printed;
    }
    // The timing database as text: its corners with their modifiers, and
    // the names of its matchers and modifiers.
    std::string db_text() const {
        STRINGS lines;
        for (const auto& [key, value] : m_db.m_corners) {
            STRINGS texts;
            key.get_strings(texts);
            std::string line = "corner";
            for (const std::string& t : texts) line += " " + t;
            line += " -> " + std::string(value.m_target_model.cname());
            if (value.m_modifiers != nullptr) {
                for (const DCALC_TIMING_MODIFIER* m : value.m_modifiers->m_all_modifiers) line += " " + m->m_name;
            }
            lines.push_back(line);
        }
        for (const auto& entry : m_db.m_modifiers) lines.push_back("modifier " + entry.first);
        for (const auto& entry : m_db.m_matchers) lines.push_back("matcher " + entry.first);
        std::sort(lines.begin(), lines.end());
        std::string text;
        for (const std::string& line : lines) text += line + "\n";
        return text + std::to_string(m_db.m_all_netlist_types.size()) + " types\n";
    }
    // The ids of the tracked objects.
    std::string objects() const {
        STRINGS ids;
        m_context.get_tracker()->get_objects(ids);
        std::string text;
        for (const std::string& id : ids) text += id + " ";
        return text;
    }
    std::string file(const std::string& name, const std::string& text) const {
        const std::string path = m_dir + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // In a process of its own: with a few seconds and 64 MiB more data than
    // the process holds, every reader refuses every hostile path.
    bool all_hostile_refused_within_bounds() {
        const FIO_HOSTILE_FILES hostile(m_dir + "/hostile");
        if (!fio_bound_this_process(10)) return false;
        for (const FIO_HOSTILE_FILE& f : hostile.all()) {
            for (const char* command : {"-script", "&tdb-load_from_txt", "&tdb-create_corner"}) {
                if (tool({command, f.path}).m_success) return false;
            }
        }
        return true;
    }

    DCALC_TIMING_DATABASE m_db;
    DCALC_TOOL_COMMAND_CONTEXT m_context;
};

}  // namespace

TEST_F(DcalcToolBadFiles, ToolScripts) {
    const FIO_HOSTILE_FILES hostile(m_dir + "/hostile");
    std::vector<BAD_FILE> rows = hostile_rows(hostile, m_dir + "/missing.do");
    // A script is read whole before it runs: the commands before a bad line do not run.
    const std::string cut = hostile.with_line_past_limit("cut.do", "-create_timing_manager Jadeon\n-echo ran\n");
    rows.push_back({"a line past 1 MiB after two commands", cut, refused_at(cut, 3, LONG_LINE)});
    for (const BAD_FILE& row : rows) {
        const std::string printed = expect_refused({"-script", row.path}, row, [&] { return objects(); });
        EXPECT_EQ(printed.find("ran"), std::string::npos) << row.what;
        // Tcl reads a Tcl file itself; what cannot be opened as a regular
        // file is refused before it does.
        if (row.error.find(": can't open file: ") != std::string::npos)
            expect_refused({"-tcl_file", row.path}, row, [&] { return objects(); });
    }
    // A good script still runs.
    const DCALC_TOOL_COMMAND_CALL good = tool({"-script", file("good.do", "-echo fine\n")});
    EXPECT_TRUE(good.m_success);
}

TEST_F(DcalcToolBadFiles, TimingDatabaseText) {
    ASSERT_TRUE(tool({"&tdb-load_from_txt", file("db.txt",
                                                 "MODIFIER,SCALE,cell,2,2,2,2\n"
                                                 "CORNER,SYN_W100,C1,1100MV,85,lab,1,A,first\n"
                                                 "SCALING,all,.,cell\n")})
                    .m_success);
    const FIO_HOSTILE_FILES hostile(m_dir + "/hostile");
    std::vector<BAD_FILE> rows = hostile_rows(hostile, m_dir + "/missing.txt");
    const std::string dsp = "CORNER,SYN_W100,C6,1000MV,0,dsp,1,A,dsp\n";
    const auto add = [&](const char* what, const std::string& name, const std::string& text, int line,
                         const std::string& reason) {
        const std::string path = file(name, text);
        rows.push_back({what, path, refused_at(path, line, reason)});
    };
    add("a cut record", "cut.txt", dsp + "MODIFIER,SCALE,more,1,1", 2, "Invalid file format for type (MODIFIER)");
    add("a cut number", "number.txt", dsp + "MODIFIER,CONSTANT,late,1e-10,1e-10,1e-10,1e-\n", 2,
        "Invalid number 1e- in MODIFIER late");
    add("a value that is no number", "word.txt", "MODIFIER,SCALE,odd,1,x1,1,1\n" + dsp, 1,
        "Invalid number x1 in MODIFIER odd");
    add("a value past single precision", "range.txt", dsp + "MODIFIER,WIRE_SCALE,big,1e39,1,1,1\n", 2,
        "Invalid number 1e39 in MODIFIER big");
    add("a name defined twice", "twice.txt", "MATCHER,EDGE,m,a,b\n" + dsp + "MATCHER,EDGE,m,c,d\n", 3,
        "Error: Matcher m already exists");
    add("an unknown kind", "kind.txt", dsp + "MODIFIER,SCALES,s,1,1,1,1\n", 2, "Unkown Modfier type: SCALES");
    const std::string long_line = hostile.with_line_past_limit("long_db.txt", dsp);
    rows.push_back({"a line past 1 MiB after a record", long_line, refused_at(long_line, 2, LONG_LINE)});

    // Into the database that holds the first file.
    for (const BAD_FILE& row : rows) expect_refused({"&tdb-load_from_txt", row.path}, row, [&] { return db_text(); });
    EXPECT_EQ(db_text(), "corner * C1 1100MV 85 lab 1 * -> first cell\nmodifier cell\n1 types\n");

    // As the text of a manager's new database: a refused text leaves the
    // manager without a database, so the call can be given again.
    const DCALC_TOOL_COMMAND_CALL made = tool({"-create_timing_manager", "Jadeon"});
    ASSERT_TRUE(made.m_success);
    ASSERT_EQ(made.m_outputs.size(), 1u);
    const std::string manager = made.m_outputs[0];
    for (const BAD_FILE& row : rows) {
        expect_refused({manager + "-create_timing_db", row.path}, row,
                       [&] { return std::to_string(tool({manager + "-get_timing_db"}).m_success); });
    }
    EXPECT_TRUE(tool({manager + "-create_timing_db", m_dir + "/db.txt"}).m_success);
    EXPECT_EQ(tool({"-get_built_corners"}).m_outputs, STRINGS{"* C1 1100MV 85 lab 0 *"});
}

TEST_F(DcalcToolBadFiles, CornerSummaryFiles) {
    ASSERT_TRUE(tool({"&tdb-create_corner", file("corners.txt", "SYN_W100 C1 1100MV 85 lab 1 A first\n")}).m_success);
    const FIO_HOSTILE_FILES hostile(m_dir + "/hostile");
    std::vector<BAD_FILE> rows = hostile_rows(hostile, m_dir + "/missing_corners.txt");
    const std::string dsp = "SYN_W100 C6 1000MV 0 dsp 1 A dsp\n";
    const auto add = [&](const char* what, const std::string& name, const std::string& text, int line,
                         const std::string& reason) {
        const std::string path = file(name, text);
        rows.push_back({what, path, refused_at(path, line, reason)});
    };
    add("a cut line", "cut.txt", dsp + "SYN_W100 C6 1000MV", 2, "a corner needs eight words");
    add("a corner held already", "again.txt", dsp + "SYN_W100 C1 1100MV 85 lab 1 A again\n", 2,
        "the corner is already in the database");
    add("a corner given twice", "twice.txt", "\n" + dsp + dsp, 3, "the corner is already in the database");
    const std::string long_line = hostile.with_line_past_limit("long_corners.txt", dsp);
    rows.push_back({"a line past 1 MiB after a corner", long_line, refused_at(long_line, 2, LONG_LINE)});
    for (const BAD_FILE& row : rows) expect_refused({"&tdb-create_corner", row.path}, row, [&] { return db_text(); });
    EXPECT_EQ(db_text(), "corner SYN_W100 C1 1100MV 85 lab 1 A -> first\n1 types\n");
}

// The readers refuse every hostile path within bounds: in a process of its
// own, given a few seconds (a reader that blocks on a FIFO fails instead of
// stalling the run) and 64 MiB more data than it holds (one that reads
// /dev/zero or a 2 GiB file into memory fails on the allocation).
TEST_F(DcalcToolBadFiles, HostilePathsAreRefusedWithinBounds) {
    const std::string saved_style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(exit_child(all_hostile_refused_within_bounds()), testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, saved_style);
}

TEST_F(DcalcToolBadFiles, ScriptsNestAtMost64Deep) {
    // A chain of 64 runs is allowed; the 65th run is refused, and no script
    // on the way runs another command.
    for (int i = 1; i <= 65; ++i) {
        file("s" + std::to_string(i) + ".do",
             i < 65 ? "-script s" + std::to_string(i + 1) + ".do\n-echo back_in_" + std::to_string(i) + "\n"
                    : "-echo bottom\n");
    }
    std::string printed;
    EXPECT_TRUE(tool({"-script", "s2.do"}, &printed).m_success);
    EXPECT_NE(printed.find("bottom\n"), std::string::npos);
    EXPECT_NE(printed.find("back_in_2\n"), std::string::npos);

    file("self.do", "-script self.do\n-echo after_self\n");
    file("a.do", "-script b.do\n-echo after_a\n");
    file("b.do", "-script a.do\n-echo after_b\n");
    const std::string too_deep =
        " scripts are already nested 64 deep, the most the tool allows (does a script run "
        "itself?)";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"s1.do", "Cannot run script s65.do:" + too_deep},
        {"self.do", "Cannot run script self.do:" + too_deep},
        {"a.do", "Cannot run script a.do:" + too_deep},  // a, b, a, ... the 65th run is a.do's
    };
    for (const auto& [script, error] : cases) {
        msg_capture_clear();
        const DCALC_TOOL_COMMAND_CALL call = tool({"-script", script}, &printed);
        EXPECT_FALSE(call.m_success) << script;
        EXPECT_EQ(call.m_errors, STRINGS{error}) << script;
        EXPECT_EQ(printed.find("after_"), std::string::npos) << printed;
        EXPECT_EQ(printed.find("back_in_"), std::string::npos) << printed;
        // Posted once, where it was met.
        const auto posted = msg_capture_messages();
        EXPECT_EQ(
            std::count_if(posted.begin(), posted.end(), [](const MSG_CAPTURED_MESSAGE& m) { return m.id == 336030u; }),
            1)
            << script;
        EXPECT_TRUE(tool({"&0-type"}).m_success);
    }
}

TEST_F(DcalcToolBadFiles, AReplayLogThatCannotBeWrittenIsWarnedAboutOnce) {
    const std::string unwritable = m_dir + "/no_such_folder/replay.do";
    const auto warnings = [] {
        const auto posted = msg_capture_messages();
        STRINGS texts;
        for (const MSG_CAPTURED_MESSAGE& m : posted) {
            if (m.id == 336031u) texts.push_back(m.user_text);
        }
        return texts;
    };
    const STRINGS one_warning{"Cannot write the replay log " + unwritable +
                              ": No such file or directory. Commands are kept in the history only until it can be "
                              "written"};
    msg_capture_clear();
    const std::size_t history = dcalc_tool_program_control().get_history().size();
    DCALC_TOOL_COMMAND_CONTEXT::s_m_replay_log_file = unwritable;
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(tool({"&0-type"}).m_success);
    EXPECT_EQ(warnings(), one_warning);
    EXPECT_EQ(dcalc_tool_program_control().get_history().size(), history + 3);

    // A log that can be written takes the commands; set_replay_log refuses
    // the unwritable one, and the log in use takes the later commands.
    const std::string writable = m_dir + "/replay.do";
    EXPECT_TRUE(tool({"-set_replay_log", writable}).m_success);
    EXPECT_TRUE(tool({"&0-name"}).m_success);
    EXPECT_FALSE(tool({"-set_replay_log", unwritable}).m_success);
    EXPECT_TRUE(tool({"&0-id"}).m_success);
    EXPECT_EQ(warnings(), one_warning);
    EXPECT_EQ(read_file(writable), "&0-name\n&0-id\n");
    // A log that becomes unwritable after it was written warns again, once.
    std::filesystem::remove(writable);
    std::filesystem::create_directory(writable);
    EXPECT_TRUE(tool({"&0-id"}).m_success);
    EXPECT_TRUE(tool({"&0-id"}).m_success);
    EXPECT_EQ(warnings().size(), 2u);
}

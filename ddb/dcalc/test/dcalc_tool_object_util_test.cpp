// The utility object's file, directory and system commands, each test in a
// fresh temporary working directory.
#include "ddb/dcalc/dcalc_tool_object_util.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_tool_command_call.h"
#include "ddb/dcalc/dcalc_tool_command_context.h"
#include "ddb/dcalc/test/dcalc_tool_test_util.h"

using dcalc_tool_test::DCALC_TOOL_DIR_FIXTURE;
using dcalc_tool_test::stdout_of;
using STRINGS = std::vector<std::string>;
namespace fs = std::filesystem;

namespace {

class DcalcToolObjectUtil : public DCALC_TOOL_DIR_FIXTURE {
  protected:
    struct RUN {
        bool ok;
        STRINGS outputs;
        STRINGS errors;
    };
    RUN run(const char* name, const char* arg0 = nullptr, const char* arg1 = nullptr) {
        DCALC_TOOL_COMMAND_CALL call(name, arg0, arg1);
        DCALC_TOOL_OBJECT* result = m_util.process_cmd(call, nullptr);
        EXPECT_TRUE(result == nullptr || result == &m_util) << name;
        return {result == &m_util, call.m_outputs, call.m_errors};
    }
    std::string cwd() const { return fs::current_path().filename().string(); }

    DCALC_TOOL_OBJECT_UTIL m_util;
};

TEST_F(DcalcToolObjectUtil, FilesAndDirectories) {
    write_file("a.txt", "l1\nl2\n");
    write_file("b.txt", "");
    struct STEP {
        const char* name;
        const char* arg0;
        const char* arg1;
        bool ok;
        STRINGS outputs;
        STRINGS errors;
    };
    const std::vector<STEP> steps = {
        {"mkdir", "d", nullptr, true, {}, {}},
        {"mkdir", "d", nullptr, false, {}, {"d : Unable to create directory"}},
        {"mkdir", "no/parent", nullptr, false, {}, {"no/parent : Unable to create directory"}},
        {"ls", nullptr, nullptr, true, {"a.txt", "b.txt", "d"}, {}},
        {"ls", "*.txt", nullptr, true, {"a.txt", "b.txt"}, {}},
        {"ls", "*.none", nullptr, true, {}, {}},
        {"read_file", "a.txt", nullptr, true, {"l1", "l2", ""}, {}},
        {"cat", "missing", nullptr, false, {}, {"can't open file: missing: No such file or directory"}},
        {"mv", "a.txt", "d/moved.txt", true, {}, {}},
        {"mv", "a.txt", "d/again.txt", false, {}, {"could not move a.txt to d/again.txt"}},
        {"ls", "d/*", nullptr, true, {"moved.txt"}, {}},
        {"rm", "b.txt", nullptr, true, {}, {}},
        {"rm", "b.txt", nullptr, false, {}, {"could not delete file: b.txt"}},
        {"cd", "missing", nullptr, false, {}, {"missing : The system cannot find the path specified."}},
        {"mcd", "d", nullptr, false, {}, {"d : Unable to create directory"}},
    };
    for (const STEP& s : steps) {
        const RUN r = run(s.name, s.arg0, s.arg1);
        const std::string what = std::string(s.name) + " " + (s.arg0 ? s.arg0 : "") + " " + (s.arg1 ? s.arg1 : "");
        EXPECT_EQ(r.ok, s.ok) << what;
        EXPECT_EQ(r.outputs, s.outputs) << what;
        EXPECT_EQ(r.errors, s.errors) << what;
    }
    const std::string top = cwd();  // the failed cd and mcd stayed here

    EXPECT_TRUE(run("cd", "d").ok);
    EXPECT_EQ(cwd(), "d");
    EXPECT_EQ(run("pwd").outputs, STRINGS{fs::current_path().string()});
    EXPECT_TRUE(run("cd", "..").ok);
    EXPECT_EQ(cwd(), top);
    EXPECT_TRUE(run("mcd", "e").ok);
    EXPECT_EQ(cwd(), "e");
}

// rmdir takes the whole tree, but never follows a link out of it, never
// removes through a link, and refuses the root, the current directory and
// the ones above it.
TEST_F(DcalcToolObjectUtil, RemoveDirectoryTree) {
    fs::create_directories("outside");
    write_file("outside/kept.txt", "kept");
    fs::create_directories("tree/a/b");
    write_file("tree/a/b/f.txt", "x");
    fs::create_directory_symlink(fs::absolute("outside"), "tree/a/link");
    fs::create_directory_symlink(fs::absolute("outside"), "link");

    EXPECT_TRUE(run("rmdir", "tree").ok);
    EXPECT_FALSE(fs::exists("tree"));
    EXPECT_EQ(read_file("outside/kept.txt"), "kept");

    ASSERT_TRUE(run("cd", "outside").ok);
    for (const char* refused : {"", "/", ".", "..", "./", "../", "../link", "kept.txt", "missing"}) {
        const RUN r = run("rmdir", refused);
        EXPECT_FALSE(r.ok) << refused;
        EXPECT_EQ(r.errors, STRINGS{std::string(refused) + " : Unable to delete directory"});
    }
    EXPECT_EQ(read_file("kept.txt"), "kept");
    EXPECT_TRUE(fs::exists("../link"));
}

// The raw status of system(), not the exit code; a ">" word is the call's
// output file and never reaches the shell.
TEST_F(DcalcToolObjectUtil, SystemOutputsTheRawStatus) {
    const RUN three = run("system", "exit", "3");
    ASSERT_EQ(three.outputs.size(), 1u);
    const int status = std::stoi(three.outputs[0]);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    EXPECT_EQ(status, 3 << 8);
    EXPECT_EQ(run("system", "true").outputs, STRINGS{"0"});

    DCALC_TOOL_COMMAND_CONTEXT context;
    stdout_of([&] {
        context.parse_input_line("-system echo hi >status.txt");
        context.execute();
    });
    EXPECT_EQ(read_file("status.txt"), "0\n");
    EXPECT_FALSE(fs::exists("hi"));
}

}  // namespace

// The Tcl package ::velmora::asmdbg in a Tcl layer interpreter, its argument
// tables, and the debug command as users run it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <tcl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>
#include <string>

#include "comp/asmdbg/test/asmdbg_test_project.h"
#include "comp/asmdbg/test/asmdbg_test_util.h"
#include "comp/kdbg/kdbg_tcl_args.h"
#include "comp/kdbg/kdbg_tcl_args_auto.h"
#include "platform/tcl/atcl.h"

#ifndef KDBG_PROGRAM
#error "KDBG_PROGRAM names the built debug command"
#endif
#ifndef ASMDBG_TEST_DIR
#error "ASMDBG_TEST_DIR names the debug flows' test folder"
#endif

namespace {

using asmdbg_test::read_file;

// The text is a copy. Tcl overwrites the interpreter's result at the next evaluation, so a test
// can go on using an earlier answer after it has run more scripts.
struct TCL_RESULT {
    int code;
    std::string text;
};

// Gives each test a fresh Tcl layer interpreter with the package already loaded, on top of the
// base class's temporary folder. The base is set up first and torn down last, so the interpreter
// lives entirely within the folder's lifetime.
class KDBG_TCL_TEST : public asmdbg_test::ASMDBG_TEMP_DIR_TEST {
  public:
    void SetUp() override {
        ASMDBG_TEMP_DIR_TEST::SetUp();
        m_interp = atcl_create_interpreter();
        ASSERT_NE(m_interp, nullptr);
        // An empty file name makes Tcl look for a statically recorded package, here the one
        // kdbg_tcl_args_auto.cpp records at load time. Every new interpreter has to load it again
        // before the asmdbg commands exist in it.
        ASSERT_EQ(eval("load {} Asmdbg").code, TCL_OK) << Tcl_GetStringResult(m_interp);
    }
    void TearDown() override {
        // KdbgTclArgs below asserts that the process has no Tcl layer interpreter, so each test
        // has to give its own back.
        atcl_delete_interpreter(m_interp);
        m_interp = nullptr;
        ASMDBG_TEMP_DIR_TEST::TearDown();
    }
    TCL_RESULT eval(std::string const& script) {
        // Length -1 makes Tcl read up to the terminating null. The global flag keeps the script's
        // variables out of any procedure's scope.
        int const code = Tcl_EvalEx(m_interp, script.c_str(), -1, TCL_EVAL_GLOBAL);
        return TCL_RESULT{code, Tcl_GetStringResult(m_interp)};
    }
    Tcl_Interp* m_interp = nullptr;
};

// The cases go from no project to a compiled one. The compiled project has to stay last, because
// the flow run after the loop uses the environment which that case leaves open.
TEST_F(KDBG_TCL_TEST, PackageAndInitializeDebugEnv) {
    EXPECT_EQ(eval("package require ::velmora::asmdbg").text, "1.0");
    struct CASE {
        const char* what;
        // Prepares the project state for one case. A failed ASSERT inside it returns from the
        // lambda alone, so the command and its checks still run afterwards.
        std::function<void(KDBG_TCL_TEST&)> arrange;
        int code;
        std::string text;
    };
    std::vector<CASE> const cases = {
        {"no project", [](auto&) {}, TCL_ERROR, KDBG_AUTO_ASMDBG_ERROR_NO_OPEN_PROJECT_EXISTS},
        {"no active revision", [](auto& t) { PJC_PROJECT::set_current_project((t.m_dir / "top").string(), ""); },
         TCL_ERROR, KDBG_AUTO_ASMDBG_ERROR_CANNOT_FIND_DEFAULT_REVISION},
        {"nothing compiled",
         [](auto& t) {
             // The temporary stream closes at the end of the statement, so the settings file is
             // complete before the project becomes current. This project has a family but no
             // compiled database.
             std::ofstream(t.m_dir / "top.ksf") << "FAMILY=Jadeon\n";
             PJC_PROJECT::set_current_project((t.m_dir / "top").string(), "top");
         },
         TCL_ERROR, KDBG_AUTO_ASMDBG_ERROR_FAIL_TO_INIT_DEBUG_ENV},
        {"a compiled project",
         [](auto& t) {
             ASSERT_TRUE(asmdbg_test::write_fixture_project(t.m_dir));
             PJC_PROJECT::set_current_project((t.m_dir / "top").string(), "top");
         },
         TCL_OK, ""},
    };
    for (CASE const& c : cases) {
        SCOPED_TRACE(c.what);
        // The reset has to come before arrange, which sets the current project that the command is
        // about to read.
        reset_state();
        c.arrange(*this);
        // The command's printed output is captured and dropped. The capture must be ended in each
        // round, since the test framework allows one stdout capture at a time.
        testing::internal::CaptureStdout();
        TCL_RESULT const r = eval("asmdbg_initialize_debug_env");
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.text, c.text);
        // The environment holds a netlist exactly when the command succeeded, so a failed
        // initialization must not leave one behind.
        EXPECT_EQ(ASMDBG_DEBUG_ENV::get_instance()->m_atom_netlist != nullptr, c.code == TCL_OK);
    }
    // The open project's flows run from Tcl.
    ASSERT_EQ(eval("asmdbg_run_flow fit_dump -fit").code, TCL_OK);
    // With -fit alone the flow writes top.fit, equal to the golden file byte for byte, and no
    // top.ffit.
    EXPECT_EQ(read_file(m_dir / "top.fit"), read_file(std::filesystem::path(ASMDBG_TEST_DIR) / "golden" / "top.fit"));
    EXPECT_FALSE(std::filesystem::exists(m_dir / "top.ffit"));
}

// What the flow run would stop the process for is a Tcl error.
TEST_F(KDBG_TCL_TEST, RunFlowChecksNameAndArgumentsFirst) {
    struct CASE {
        const char* script;
        const char* text;
    };
    // In order: no name, an unknown name, a word without its dash, a dash without a name, and a
    // dash followed by a digit. The last is reported as a value, not as an option, so "-3" reads
    // as a negative number.
    const CASE cases[] = {
        {"asmdbg_run_flow", "Missing the name of the debug flow to run !"},
        {"asmdbg_run_flow fit_dumb -fit", "Could not find a debug flow with the name \"fit_dumb\""},
        {"asmdbg_run_flow fit_dump fit",
         "Value \"fit\" is not associated with any option/argument (did you forget "
         "the \"-\" ? )"},
        {"asmdbg_run_flow fit_dump -", "Unvalid Option \"-\""},
        {"asmdbg_run_flow custom -3", "Value \"-3\" is not associated with any option/argument"},
    };
    for (CASE const& c : cases) {
        SCOPED_TRACE(c.script);
        TCL_RESULT const r = eval(c.script);
        EXPECT_EQ(r.code, TCL_ERROR);
        EXPECT_EQ(r.text, c.text);
    }
    // None of the refused scripts may have added a flow: the count is still 0 here, and the first
    // accepted run brings it to 1.
    EXPECT_EQ(ASMDBG_DEBUG_ENV::get_instance()->get_flow_count(), 0u);
    EXPECT_EQ(eval("asmdbg_run_flow custom -a 1").code, TCL_OK);
    ASSERT_EQ(ASMDBG_DEBUG_ENV::get_instance()->get_flow_count(), 1u);
    // The word after "-a" becomes that option's value, kept as the text "1".
    EXPECT_EQ(ASMDBG_DEBUG_ENV::get_instance()->get_current_flow()->get_options().option_value("a"), "1");
    EXPECT_EQ(eval("asmdbg_dump_ffit out.ffit").code, TCL_OK);
    EXPECT_TRUE(std::filesystem::is_empty(m_dir));
    EXPECT_EQ(eval("asmdbg_dump_ffit").code, TCL_ERROR);  // the file name is required
    // A help request (shortened too) answers the usage and does no work.
    TCL_RESULT const help = eval("asmdbg_run_flow -long");
    EXPECT_EQ(help.code, TCL_OK);
    EXPECT_NE(help.text.find("asmdbg_run_flow"), std::string::npos) << help.text;
    // The count stays at 1: the help request added no flow to the one that "custom" left.
    EXPECT_EQ(ASMDBG_DEBUG_ENV::get_instance()->get_flow_count(), 1u);
}

// An internal error inside a command ends the process (the layer's wrapper).
// A dump it stops leaves its files holding every line written before the
// error and nothing after them. A dump file that cannot be written is the
// command's error instead: without an environment there is no file name.
TEST_F(KDBG_TCL_TEST, InternalErrorInACommandEndsTheProcess) {
    TCL_RESULT const unnamed = eval("asmdbg_run_flow fit_dump -fit");
    EXPECT_EQ(unnamed.code, TCL_ERROR);
    // A search that may start only at position 0 is a prefix test; what follows the prefix in the
    // message is left open.
    EXPECT_EQ(unnamed.text.rfind("Unable to open FIT file! ", 0), 0u) << unnamed.text;
    // An ordinary command error leaves the interpreter usable, in contrast to the internal error
    // provoked below.
    EXPECT_EQ(eval("expr {1 + 1}").text, "2");

    // Declared before the netlist, which holds only a raw pointer to it, so that it is destroyed
    // after the netlist.
    std::unique_ptr<HDB_NAMESPACE> const ns(HDB_NAMESPACE::create("top", "top"));
    CDB_ATOM_NETLIST netlist;
    netlist.set_namespace(ns.get());
    asmdbg_test::PROJECT_WRITER::add_pin(&netlist, "first", asmdbg_test::PIN_KIND::INPUT, 1);
    // The dump gets through "first" and then stops at this pin. Its number, 1050, is what the
    // expected error text names.
    asmdbg_test::PROJECT_WRITER::add_pin(&netlist, "lonely", asmdbg_test::PIN_KIND::INPUT, 1050);  // no pad
    // The current device is shared by the whole process, so the previous one is kept here and put
    // back after the run.
    const DEV_DEVICE* const previous = DMGR_UTILITY::get_current_device();
    const DEV_DEVICE* const device = DMGR_UTILITY::create_device(DEV_PART_SYN_J300_C1);
    DMGR_UTILITY::set_current_device(device);
    ASMDBG_DEBUG_ENV* const env = ASMDBG_DEBUG_ENV::get_instance();
    // The environment is filled by hand instead of from a project. It now points at a local
    // netlist, so the pointer has to be cleared before this test returns.
    env->m_atom_netlist = &netlist;
    env->m_pad_info = device->get_pad_info();
    env->m_pkg_info = device->get_pkg_info();
    env->m_part_name = "SYN_J300_C1";
    env->m_chip_path = FIO_PATH((m_dir / "chip").string());
    // The statement runs in a child process, which has to exit with code 3 and print the text on
    // stderr. The parent keeps its interpreter and environment, and sees the child's work only
    // through the files on disk.
    EXPECT_EXIT(eval("asmdbg_run_flow fit_dump -fit -ffit"), testing::ExitedWithCode(3), "dev_pad for GID: 1050");
    env->m_atom_netlist = nullptr;
    DMGR_UTILITY::set_current_device(previous);
    for (const char* name : {"chip.fit", "chip.ffit"}) {
        std::string const text = read_file(m_dir / name);
        size_t const first = text.find("top|first");
        ASSERT_NE(first, std::string::npos) << name << ": " << text;
        // The first line break after "top|first" must be the last character. In a text of 100
        // characters it has to sit at index 99, which shows both that the line is complete and
        // that nothing follows it.
        EXPECT_EQ(text.find('\n', first), text.size() - 1) << name << ": " << text;
    }
}

TEST(KdbgTclArgs, HelpWordsAndTheirShortForms) {
    using LOOKUP = int (*)(char const*);
    // The three commands must translate words alike, so each row is tried on all of them.
    const LOOKUP lookups[] = {kdbg_auto_get_dump_ffit_argument_enum_by_string,
                              kdbg_auto_get_run_flow_argument_enum_by_string,
                              kdbg_auto_get_initialize_debug_env_argument_enum_by_string};
    struct ROW {
        const char* word;
        int value;
    };
    // An exact name wins over a shortened one: "h" is 1, although it also begins "help", while
    // "he" is 2. Labels of positional arguments give 0 even when spelled in full, and the empty
    // word gives 6.
    const ROW rows[] = {{"h", 1},    {"help", 2},      {"long_help", 3}, {"he", 2},    {"hel", 2},
                        {"l", 3},    {"lo", 3},        {"long", 3},      {"long_", 3}, {"long_hel", 3},
                        {"file", 0}, {"file name", 0}, {"flow", 0},      {"x", 0},     {"", 6}};
    for (LOOKUP lookup : lookups)
        for (ROW const& row : rows) EXPECT_EQ(lookup(row.word), row.value) << row.word;
    // The package-wide lookup works the other way round from the commands' translators: it knows
    // the positional labels but takes no shortened forms, so "he" is 0 here.
    EXPECT_EQ(kdbg_auto_get_argument_enum_by_string("file name"), 4);
    EXPECT_EQ(kdbg_auto_get_argument_enum_by_string("flow name then arguments"), 5);
    EXPECT_EQ(kdbg_auto_get_argument_enum_by_string("he"), 0);
    EXPECT_EQ(kdbg_auto_get_argument_enum_by_string(nullptr), 6);
    EXPECT_TRUE(kdbg_auto_exists_argument_enum_by_string("long_help"));
    EXPECT_FALSE(kdbg_auto_exists_argument_enum_by_string("long"));
    EXPECT_STREQ(kdbg_auto_get_string_by_argument_enum(5), "flow name then arguments");
    // 6 is the end marker, one past the last name, so it has no text although the lookups may
    // answer it.
    ASMDBG_EXPECT_INTERNAL_ERROR(kdbg_auto_get_string_by_argument_enum(6),
                                 "The calling function has passed an illegal KDBG_AUTO_ARGUMENT_ENUM");
    bool stop = false;
    ASMDBG_EXPECT_INTERNAL_ERROR(kdbg_init_dump_ffit(nullptr, &stop, 0, nullptr), "args != 0");
    // Without an interpreter the package can be neither registered nor unregistered.
    ASSERT_EQ(atcl_get_interpreter(), nullptr);
    ASMDBG_EXPECT_INTERNAL_ERROR(kdbg_asmdbg_register_tcl(nullptr),
                                 "A Tcl interpreter must exist before registering ::velmora::asmdbg!");
    ASMDBG_EXPECT_INTERNAL_ERROR(kdbg_asmdbg_unregister_tcl(),
                                 "A Tcl interpreter must exist before unregistering ::velmora::asmdbg!");
}

// ---------------------------------------------------------------- the program
std::string run_program_with(std::string const& command_line, int& status) {
    // In a command of the form "cd folder && program" the redirection belongs to the program
    // alone. Its error output joins the pipe, so callers find messages from either stream in the
    // returned text.
    std::string const command = command_line + " 2>&1";
    FILE* const pipe = ::popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    // Reads until the pipe is drained, before pclose waits for the process; closing early could
    // break off a program that is still writing. Appending by count also keeps null bytes.
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    int const raw = ::pclose(pipe);
    // -1 stands for an abnormal end. An exit status lies between 0 and 255, so it cannot be
    // mistaken for an expected result.
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return out;
}

// The shell splits the arguments, so one string can carry a project, an option and a script path.
std::string run_program(std::string const& arguments, int& status) {
    return run_program_with(std::string(KDBG_PROGRAM) + " " + arguments, status);
}

// The same, run from `folder`.
std::string run_program_in(std::filesystem::path const& folder, std::string const& arguments, int& status) {
    // Quoted so that a space in the folder's path does not split it. Relative paths in the
    // arguments resolve from this folder.
    std::string const quoted = "'" + folder.string() + "'";
    return run_program_with("cd " + quoted + " && " + std::string(KDBG_PROGRAM) + " " + arguments, status);
}

// Needs no interpreter for running the program, which works in a process of its own and sees the
// project only as files in the temporary folder.
class KDBG_PROGRAM_TEST : public asmdbg_test::ASMDBG_TEMP_DIR_TEST {};

TEST_F(KDBG_PROGRAM_TEST, DumpsTheProjectFromAScript) {
    ASSERT_TRUE(asmdbg_test::write_fixture_project(m_dir));
    reset_state();
    std::ofstream(m_dir / "dump.tcl") << "load {} Asmdbg\n"
                                         "asmdbg_initialize_debug_env\n"
                                         "asmdbg_run_flow fit_dump -fit -ffit\n";
    int status = -1;
    std::string const out = run_program((m_dir / "top").string() + " -t " + (m_dir / "dump.tcl").string(), status);
    EXPECT_EQ(status, 0) << out;
    std::filesystem::path const golden = std::filesystem::path(ASMDBG_TEST_DIR) / "golden";
    EXPECT_EQ(read_file(m_dir / "top.fit"), read_file(golden / "top.fit"));
    std::string const ffit = read_file(m_dir / "top.ffit");
    std::string const expected = read_file(golden / "top.ffit");
    // The generation date differs from run to run, so the file is compared in two pieces around
    // it. The label is 16 characters long: if it starts at offset 100, characters 0 to 115 must
    // match, and then everything from the end of that line.
    size_t const date = expected.find("// Generated on ");
    ASSERT_NE(date, std::string::npos);
    size_t const date_end = expected.find('\n', date);
    EXPECT_EQ(ffit.substr(0, date + 16), expected.substr(0, date + 16));
    ASSERT_NE(ffit.find('\n', date), std::string::npos);
    // Each text is cut at its own line break, so dates of different lengths do not shift the
    // comparison.
    EXPECT_EQ(ffit.substr(ffit.find('\n', date)), expected.substr(date_end));
}

// The README's kdbg example, as printed, with the shipped script: the
// project placeholder names the fixture project; the script is found where
// the example names it, from the repository's root or from the folder of
// the program's sources, where it ships.
TEST_F(KDBG_PROGRAM_TEST, ReadmeExampleRunsAsPrinted) {
    std::filesystem::path const source(KDBG_SOURCE_DIR);
    // The opening backquote is part of the pattern, and the script's name runs from its end to the
    // next backquote.
    std::string const example = "`kdbg <project> -t ";
    // The README, or a page of the root it links (the layout table's).
    std::string readme = read_file(source / "README.md");
    // The check comes before the next page is read, so the loop stops with the matching page still
    // in hand. Without a match the last page read fails the assertion below.
    for (auto const& entry : std::filesystem::directory_iterator(source)) {
        if (readme.find(example) != std::string::npos) break;
        if (entry.path().extension() == ".md") readme = read_file(entry.path());
    }
    std::size_t const at = readme.find(example);
    ASSERT_NE(at, std::string::npos) << "no kdbg example in the README";
    std::size_t const end = readme.find('`', at + example.size());
    ASSERT_NE(end, std::string::npos);
    // The pattern has 19 characters. Found at offset 10, with a.tcl behind it, the name starts at
    // 29, the closing backquote is at 34, and 5 characters are taken.
    std::filesystem::path const script = readme.substr(at + example.size(), end - at - example.size());
    std::filesystem::path folder = source;
    if (!std::filesystem::exists(source / script)) folder = source / "comp" / "kdbg";
    ASSERT_TRUE(std::filesystem::is_regular_file(folder / script)) << script;
    ASSERT_TRUE(asmdbg_test::write_fixture_project(m_dir));
    reset_state();
    int status = -1;
    // The script is passed as printed, relative to the folder where it was found.
    std::string const out = run_program_in(folder, (m_dir / "top").string() + " -t " + script.string(), status);
    EXPECT_EQ(status, 0) << out;
    std::filesystem::path const golden = std::filesystem::path(ASMDBG_TEST_DIR) / "golden";
    EXPECT_EQ(read_file(m_dir / "top.fit"), read_file(golden / "top.fit"));
    EXPECT_NE(read_file(m_dir / "top.ffit").find("// END;"), std::string::npos);
}

TEST_F(KDBG_PROGRAM_TEST, OpensAProjectAndPrintsTheBanner) {
    ASSERT_TRUE(asmdbg_test::write_fixture_project(m_dir));
    reset_state();
    int status = -1;
    std::string out = run_program((m_dir / "top").string(), status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find(" _____DBG_____ running asmDBG \n"), std::string::npos) << out;
    // A project that was never compiled: the database line, and failure.
    std::filesystem::create_directories(m_dir / "empty");
    // The uncompiled project gets a subfolder of its own, so that it cannot pick up the compiled
    // one's files.
    std::ofstream(m_dir / "empty" / "top.ksf") << "FAMILY=Jadeon\n";
    out = run_program((m_dir / "empty" / "top").string(), status);
    EXPECT_EQ(status, 1) << out;
    EXPECT_NE(
        out.find("ERROR: Fail to initialize KHD Database - ensure all earlier stages of the compiler have completed"),
        std::string::npos)
        << out;
}

// The project's stored snapshot, damaged or no file at all: the Tcl command
// fails with its text (the reason posted names the file) and the
// interpreter answers the next command; the program ends with exit 1 and
// the message. Each ends within seconds, and the pristine project reads
// again afterwards.
TEST_F(KDBG_PROGRAM_TEST, DamagedSnapshotsFailTheCommandAndTheProgram) {
    ASSERT_TRUE(asmdbg_test::write_fixture_project(m_dir));
    reset_state();
    std::filesystem::path snapshot;
    for (auto const& entry : std::filesystem::recursive_directory_iterator(m_dir))
        if (entry.path().filename().string().rfind("snapshot_", 0) == 0 && entry.path().extension() == ".khd")
            snapshot = entry.path();
    // An empty path would mean that the name pattern no longer matches what the project writer
    // stores, and the cases below would damage nothing.
    ASSERT_FALSE(snapshot.empty());
    std::string const pristine = read_file(snapshot);
    ASSERT_GT(pristine.size(), 16u);
    std::string random(4096, '\0');
    unsigned state = 12345;
    // A generator with a fixed seed, so the bytes are the same in every run. The top byte of each
    // 32-bit state is taken; the first state is 3554416254, which gives 211.
    for (char& c : random) c = static_cast<char>((state = state * 1103515245u + 12345u) >> 24);
    // Creates or truncates the file and closes it at once. It opens whatever stands at the path,
    // so a FIFO or a link has to be removed beforehand.
    const auto write = [&](std::string const& bytes) { std::ofstream(snapshot, std::ios::binary) << bytes; };
    struct CASE {
        const char* what;
        std::function<void()> damage;
    };
    // A reader that opens the path blindly would wait on the FIFO for a writer and never reach the
    // end of /dev/zero. These cases therefore test that it returns at all, not just that it
    // refuses bad content.
    std::vector<CASE> const cases = {
        {"missing", [&] { std::filesystem::remove(snapshot); }},
        {"a folder", [&] { std::filesystem::create_directory(snapshot); }},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(snapshot.c_str(), 0600), 0); }},
        {"/dev/zero", [&] { std::filesystem::create_symlink("/dev/zero", snapshot); }},
        {"a 2 GiB sparse file",
         [&] {
             write("");
             // Extends the empty file without writing data. The size is 2147483648, one more than
             // a signed 32-bit integer holds, which is why the shift is done in off_t.
             ASSERT_EQ(::truncate(snapshot.c_str(), off_t(2) << 30), 0);
         }},
        {"empty", [&] { write(""); }},
        {"cut", [&] { write(pristine.substr(0, pristine.size() / 2)); }},
        {"random bytes", [&] { write(random); }},
    };
    // One interpreter serves all the cases, so each also shows that the failure before it did no
    // lasting harm.
    Tcl_Interp* const interp = atcl_create_interpreter();
    ASSERT_NE(interp, nullptr);
    ASSERT_EQ(Tcl_Eval(interp, "load {} Asmdbg"), TCL_OK);
    for (CASE const& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the path first, because creating a folder, FIFO or link fails where something
        // already exists. In the "missing" case the second removal finds nothing, which is no
        // error.
        std::filesystem::remove(snapshot);
        c.damage();
        reset_state();
        PJC_PROJECT::set_current_project((m_dir / "top").string(), "top");
        testing::internal::CaptureStdout();
        EXPECT_EQ(Tcl_Eval(interp, "asmdbg_initialize_debug_env"), TCL_ERROR);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(std::string(Tcl_GetStringResult(interp)), KDBG_AUTO_ASMDBG_ERROR_FAIL_TO_INIT_DEBUG_ENV);
        std::string posted;
        for (auto const& m : msg_capture_messages()) posted += m.user_text + "\n";
        EXPECT_NE(posted.find(m_dir.string()), std::string::npos) << posted;
        EXPECT_EQ(Tcl_Eval(interp, "expr {1 + 1}"), TCL_OK);
        EXPECT_STREQ(Tcl_GetStringResult(interp), "2");
        reset_state();
        int status = -1;
        std::string const out = run_program((m_dir / "top").string(), status);
        EXPECT_EQ(status, 1) << out;
        EXPECT_NE(out.find(m_dir.string()), std::string::npos) << out;
        std::error_code ec;
        // Must come before the pristine bytes are written back: opening the FIFO for writing would
        // block without a reader, and the link would send the bytes to /dev/zero.
        std::filesystem::remove(snapshot, ec);
        write(pristine);
    }
    reset_state();
    PJC_PROJECT::set_current_project((m_dir / "top").string(), "top");
    testing::internal::CaptureStdout();
    // Shows that the failures above came from the damage and not from the project or from state
    // left over in this process.
    EXPECT_EQ(Tcl_Eval(interp, "asmdbg_initialize_debug_env"), TCL_OK) << Tcl_GetStringResult(interp);
    testing::internal::GetCapturedStdout();
    reset_state();
    atcl_delete_interpreter(interp);
}

TEST(KdbgProgram, HelpListsTheFourTablesOnly) {
    int status = -1;
    std::string const out = run_program("--help", status);
    EXPECT_EQ(status, 0);
    for (const char* option :
         {"--script=<script>", "--help", "--rev=<revision name>", "--read_settings_files[=on|off]"})
        EXPECT_NE(out.find(option), std::string::npos) << option << "\n" << out;
    size_t options = 0;
    // Counts the lines that start with two spaces and "--". The names above may all be present
    // while a fifth option has been added; the count catches that.
    for (size_t at = out.find("\n  --"); at != std::string::npos; at = out.find("\n  --", at + 1)) ++options;
    EXPECT_EQ(options, 4u) << out;
}

}  // namespace

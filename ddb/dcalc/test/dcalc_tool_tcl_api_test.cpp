/*
 * Drives the dcalc_tool Tcl command end to end and checks its return codes, result texts, replay
 * log and process exits. A test puts a widget into the binding's command context, then evaluates
 * scripts in the shared interpreter; the command acts on the current object of that context, and
 * the widget's outputs or errors come back as the Tcl result. Interpreter and context outlive each
 * test, so SetUp empties the object tracker, while the base fixture gives a fresh working
 * directory and restores the log and error switches.
 */
#include <gtest/gtest.h>
#include <tcl.h>

#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_tool_command_context.h"
#include "ddb/dcalc/dcalc_tool_object_tracker.h"
#include "ddb/dcalc/dcalc_tool_program_control.h"
#include "ddb/dcalc/dcalc_tool_tcl_api.h"
#include "ddb/dcalc/test/dcalc_tool_test_util.h"
#include "platform/tcl/atcl.h"

using dcalc_tool_test::DCALC_TEST_TOOL_OBJECT;
using dcalc_tool_test::DCALC_TOOL_DIR_FIXTURE;
using dcalc_tool_test::stdout_of;
using STRINGS = std::vector<std::string>;

namespace {
// Holds a copy of the result text, because the interpreter overwrites its own result at the next
// evaluation.
struct TCL_RESULT {
    int code;
    std::string text;
};

// The binding is set up once per process, on the first interpreter: every
// test of this file shares that interpreter, the Tcl layer's current one
// (made here when no earlier test of the program made it).
class DcalcToolTcl : public DCALC_TOOL_DIR_FIXTURE {
  protected:
    static void SetUpTestSuite() {
        if (s_interp != nullptr) return;
        s_interp = atcl_get_interpreter();
        if (s_interp == nullptr) s_interp = atcl_create_interpreter();
        // An empty file name makes Tcl's load look for a package already linked into the program.
        ASSERT_EQ(Tcl_Eval(s_interp, "load {} Dcalc"), TCL_OK) << Tcl_GetStringResult(s_interp);
    }
    void SetUp() override {
        DCALC_TOOL_DIR_FIXTURE::SetUp();
        ASSERT_NE(s_interp, nullptr);
        context()->get_tracker()->reset();
    }
    static DCALC_TOOL_COMMAND_CONTEXT* context() { return DCALC_TIMING_TCL_API::get_singleton().get_command_context(); }
    static TCL_RESULT eval(const std::string& script) {
        TCL_RESULT result{0, ""};
        testing::internal::CaptureStdout();
        result.code = Tcl_EvalEx(s_interp, script.c_str(), -1, TCL_EVAL_GLOBAL);
        // The printed text is dropped; only one capture of standard output can be open at a time,
        // so it has to be closed here.
        testing::internal::GetCapturedStdout();
        result.text = Tcl_GetStringResult(s_interp);
        return result;
    }
    // A widget made current in the binding's context.
    static DCALC_TEST_TOOL_OBJECT* add_widget(const std::string& name) {
        auto* obj = new DCALC_TEST_TOOL_OBJECT(name);
        obj->set_id("&" + name);
        context()->add_context(obj);
        return obj;
    }

    static inline Tcl_Interp* s_interp = nullptr;
};
}  // namespace

TEST_F(DcalcToolTcl, Package) {
    EXPECT_EQ(eval("package present ::velmora::dcalc").text, "1.0");
    EXPECT_EQ(eval("package present misc").code, TCL_OK);
    EXPECT_EQ(eval("lsort [info commands ::velmora::dcalc::*]").text,
              "::velmora::dcalc::dcalc_tool ::velmora::dcalc::help ::velmora::dcalc::set_dll_loading");
    // Loading again sets nothing up twice.
    EXPECT_EQ(eval("load {} Dcalc").code, TCL_OK);
    EXPECT_EQ(eval("dcalc_tool -type").text, "TOP");
}

TEST_F(DcalcToolTcl, Results) {
    add_widget("w");
    struct CASE {
        std::string script;
        int code;
        std::string text;
    };
    // The object id &no%d holds a printf conversion that must reach the message unchanged.
    const std::vector<CASE> cases = {
        {"dcalc_tool", TCL_ERROR, "Error: Usage: dcalc_tool <command> <arguments>"},
        {"dcalc_tool -out {a b} c", TCL_OK, "{a b}\nc"},
        {"dcalc_tool -out", TCL_OK, ""},
        {"dcalc_tool -fail", TCL_ERROR, "command: fail had 1 errors\nError 1: failed on purpose\n"},
        {"dcalc_tool -exit", TCL_ERROR,
         "command: exit had 1 errors\nError 1: \nError: command (exit) returned NULL\nexit ends the tool script or "
         "the prompt it is given in (dcalc_tool "
         "-script, dcalc_tool -prompt), and the lines after it do not run; given from Tcl there is none to end: "
         "Tcl's own exit ends the interpreter\n"},
        {"dcalc_tool &no%d-name", TCL_ERROR,
         "command: name had 1 errors\nError 1: Object &no%d does not exist in memory. Valid object ids:\n "},
        {"dcalc_tool &a-b-c", TCL_ERROR,
         "command:  had 1 errors\nError 1: command word \"&a-b-c\": invalid command call format. needs to be "
         "&<object_name>-<command> (an object id holds no \"-\"); no object &a exists\n"},
    };
    for (const CASE& c : cases) {
        const TCL_RESULT r = eval(c.script);
        EXPECT_EQ(r.code, c.code) << c.script;
        // Only as many characters as the expected text has are compared, so the unknown-object
        // case need not list the valid ids, and an empty expected text leaves just the code
        // checked.
        EXPECT_EQ(r.text.substr(0, c.text.size()), c.text) << c.script;
    }
}

TEST_F(DcalcToolTcl, OutputsAreQuotedAsListElements) {
    add_widget("w");
    const STRINGS outputs = {"plain", "a b", "x{y", "}", "back\\slash", "two\nlines", "", "$v[cmd]", "\"q\""};
    // Each word goes through Tcl_Merge so that the script parser hands the command the exact text,
    // for example $v[cmd] without substitution.
    std::string script = "dcalc_tool -out";
    for (const std::string& o : outputs)
        script += " " + std::string(Tcl_Merge(1, std::vector<const char*>{o.c_str()}.data()));
    // Tcl_Merge's text is freed with Tcl_Free; the few bytes of a test are left.
    const TCL_RESULT r = eval(script);
    ASSERT_EQ(r.code, TCL_OK) << r.text;
    EXPECT_EQ(r.text.substr(0, 12), "plain\n{a b}\n");
    int count = 0;
    const char** items = nullptr;
    // Newlines between outputs are white space to the list parser, so the whole result splits into
    // nine elements, the empty one included.
    ASSERT_EQ(Tcl_SplitList(nullptr, r.text.c_str(), &count, &items), TCL_OK) << r.text;
    STRINGS back(items, items + count);
    // Tcl_SplitList puts the pointer array and the strings in one block, so a single free is
    // enough, and only after the copy into back.
    Tcl_Free(reinterpret_cast<char*>(items));
    EXPECT_EQ(back, outputs);
}

TEST_F(DcalcToolTcl, ObjectsAndTheReplayLog) {
    add_widget("w");
    // Not the process's first logged command (that one writes the header).
    DCALC_TOOL_COMMAND_CONTEXT::s_m_replay_log_file = "";
    dcalc_tool_program_control().log_command(DCALC_TOOL_COMMAND_CALL("earlier"));
    DCALC_TOOL_COMMAND_CONTEXT::s_m_replay_log_file = "tcl.do";
    const TCL_RESULT made = eval("dcalc_tool -make {child one}");
    ASSERT_EQ(made.code, TCL_OK) << made.text;
    EXPECT_EQ(made.text.substr(0, 1), "&");
    EXPECT_EQ(eval("dcalc_tool -name").text, "{child one}");
    EXPECT_EQ(eval("dcalc_tool " + made.text + "-type").text, "WIDGET");
    // The log holds no line for the earlier command, given while the file name was empty, and it
    // quotes with double quotes where the Tcl result uses braces.
    EXPECT_EQ(read_file("tcl.do"), "-make \"child one\"\n-name\n" + made.text + "-type\n");
}

TEST_F(DcalcToolTcl, ExceptionsBecomeTclErrors) {
    add_widget("w");
    // The widget throws out of its command handler; the call has to come back as TCL_ERROR with
    // the exception's text in the result, since a C++ exception must not unwind through Tcl's C
    // code.
    const TCL_RESULT pdb = eval("dcalc_tool -throw_pdb");
    EXPECT_EQ(pdb.code, TCL_ERROR);
    EXPECT_NE(pdb.text.find("Cannot write persistence archive \"/no/such/dir/model.ddb\""), std::string::npos)
        << pdb.text;
    const TCL_RESULT stof = eval("dcalc_tool -throw_stof");
    EXPECT_EQ(stof.code, TCL_ERROR);
    EXPECT_EQ(stof.text, "stof");
    // The binding still answers.
    EXPECT_EQ(eval("dcalc_tool -type").text, "WIDGET");
}

TEST_F(DcalcToolTcl, InternalErrorsEndTheProcess) {
    add_widget("w");
    write_file("s.do", "-out a\n-fail\n");
    EXPECT_EQ(eval("dcalc_tool -ie_on_error 1").code, TCL_OK);
    // A failed `dcalc_tool` call itself is Tcl's error; a failed command of a
    // run (a script) is the internal error.
    EXPECT_EQ(eval("dcalc_tool -fail").code, TCL_ERROR);
    // The call runs in a child process, so its exit with code 3 leaves this one going; the empty
    // pattern accepts any error output.
    EXPECT_EXIT(eval("dcalc_tool -script s.do"), testing::ExitedWithCode(3), "");
    EXPECT_EXIT(eval("dcalc_tool -die"), testing::ExitedWithCode(3), "");
    EXPECT_EQ(eval("dcalc_tool -ie_on_error off").code, TCL_OK);
}

TEST_F(DcalcToolTcl, TclFiles) {
    add_widget("w");
    write_file("f.tcl", "set ::seen $argv\nset ::made [dcalc_tool -make inner]\n");
    DCALC_TOOL_COMMAND_CONTEXT* const before = context();
    const TCL_RESULT r = eval("dcalc_tool -tcl_file f.tcl a b");
    ASSERT_EQ(r.code, TCL_OK) << r.text;
    // The arguments are joined with a space after each, so argv ends in one.
    EXPECT_EQ(eval("set ::seen").text, "a b ");
    EXPECT_EQ(context(), before);
    // The file ran on the caller's objects: its new object is current here.
    EXPECT_EQ(eval("dcalc_tool -name").text, "inner");
    EXPECT_EQ(eval("dcalc_tool -id").text, eval("set ::made").text);

    write_file("bad.tcl", "error boom");
    std::string errors;
    testing::internal::CaptureStderr();
    const TCL_RESULT bad = eval("dcalc_tool -tcl_file bad.tcl");
    errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(bad.code, TCL_ERROR);
    EXPECT_EQ(errors.find("Error in bad.tcl (line 1)\n------------------------------------------------\nboom"), 0u)
        << errors;

    DCALC_TIMING_TCL_API& api = DCALC_TIMING_TCL_API::get_singleton();
    // Both entry points refuse an empty first argument, although Tcl itself evaluates an empty
    // script with TCL_OK.
    EXPECT_EQ(api.eval_script("", "x"), TCL_ERROR);
    EXPECT_EQ(api.tcl_eval(""), TCL_ERROR);
    EXPECT_EQ(api.tcl_eval("set ::x 1"), TCL_OK);
}

// Helpers of the tool-language tests.
//
// DCALC_TOOL_DIR_FIXTURE runs each test in a fresh temporary working
// directory (every logged command writes the replay log there) and restores
// the process-wide switches of the command context afterwards;
// DCALC_TOOL_TCL_FIXTURE also loads the Tcl binding into the process's one
// interpreter of the Tcl layer (`m_interp`) and empties the object tracker.
//
// DCALC_TEST_TOOL_OBJECT ("WIDGET", named by its constructor) answers:
//   make <name>    a new widget of that name (the command's result)
//   out ...        one output per argument
//   fail           the error "failed on purpose"
//   need <a> [<b> = "dflt"]   a required and a defaulted argument
//   throw_pdb      an archive write failure (a persistence-service exception)
//   throw_stof     a number read from "x" (std::invalid_argument "stof")
// and counts its destructions in `s_destroyed`.
#pragma once

#include <gtest/gtest.h>
#include <tcl.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

#include "ddb/dcalc/dcalc_tool_command_call.h"
#include "ddb/dcalc/dcalc_tool_command_context.h"
#include "ddb/dcalc/dcalc_tool_object.h"
#include "ddb/dcalc/dcalc_tool_object_tracker.h"
#include "ddb/dcalc/dcalc_tool_tcl_api.h"
#include "ddb/dcalc/test/dcalc_test_util.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/pdb/pdb_errc.h"
#include "platform/tcl/atcl.h"

namespace dcalc_tool_test {

class DCALC_TEST_TOOL_OBJECT : public DCALC_TOOL_OBJECT {
  public:
    explicit DCALC_TEST_TOOL_OBJECT(std::string name = "widget") : m_name(std::move(name)) { initialize(); }
    ~DCALC_TEST_TOOL_OBJECT() override { ++s_destroyed; }

    std::string get_name() const override { return m_name; }
    const char* get_object_type() const override { return "WIDGET"; }
    void add_derived_command_options() override {
        m_derived_commands.add_command("make", "a new widget", DCALC_TOOL_COMMAND_ARG("name", nullptr, nullptr));
        m_derived_commands.create_command("out", "one output per argument")->m_more = {"word", DCALC_TOOL_ANY_MORE};
        m_derived_commands.create_command("fail", "fails");
        m_derived_commands.add_command("need", "a required and a defaulted argument",
                                       DCALC_TOOL_COMMAND_ARG("a", nullptr, nullptr),
                                       DCALC_TOOL_COMMAND_ARG("b", nullptr, "dflt"));
        m_derived_commands.create_command("throw_pdb", "an archive write failure");
        m_derived_commands.create_command("throw_stof", "a number that is none");
    }
    DCALC_TOOL_OBJECT* process_derived_cmd(DCALC_TOOL_COMMAND_CALL& call, DCALC_OBJECT_CONTEXT_TRACKER*) override {
        if (call.m_name == "make") return new DCALC_TEST_TOOL_OBJECT(call.get_argument(0));
        if (call.m_name == "out" || call.m_name == "need") {
            call.add_output(call.m_arguments);
            return this;
        }
        if (call.m_name == "fail") {
            call.add_error("failed on purpose");
            return nullptr;
        }
        if (call.m_name == "throw_pdb") {
            pdb_throw(pdb_io_errc(), "write", "/no/such/dir/model.ddb", "No such file or directory");
        }
        if (call.m_name == "throw_stof") call.add_output("%f", std::stof("x"));
        return nullptr;
    }

    static inline int s_destroyed = 0;

  private:
    std::string m_name;
};

class DCALC_TOOL_DIR_FIXTURE : public testing::Test {
  protected:
    void SetUp() override {
        m_cwd.emplace("dcalc_tool");
        m_dir = m_cwd->string();
        m_saved_log = DCALC_TOOL_COMMAND_CONTEXT::s_m_replay_log_file;
        m_saved_ie = DCALC_TOOL_COMMAND_CONTEXT::s_m_ie_on_error;
    }
    void TearDown() override {
        DCALC_TOOL_COMMAND_CONTEXT::s_m_replay_log_file = m_saved_log;
        DCALC_TOOL_COMMAND_CONTEXT::s_m_ie_on_error = m_saved_ie;
        m_cwd.reset();
    }

    // Ends a death test's child with 0 when `ok`, else 1, removing the folder
    // the child's own SetUp made first (the child never reaches TearDown).
    [[noreturn]] void exit_child(bool ok) {
        m_cwd.reset();
        std::_Exit(ok ? 0 : 1);
    }

    static void write_file(const std::string& name, const std::string& text) { FIO_TEMP_DIR::write_file(name, text); }
    static std::string read_file(const std::string& name) { return FIO_TEMP_DIR::read_file(name); }

    std::string m_dir;

  private:
    std::optional<FIO_TEMP_WORKING_DIR> m_cwd;
    std::string m_saved_log;
    bool m_saved_ie = false;
};

class DCALC_TOOL_TCL_FIXTURE : public DCALC_TOOL_DIR_FIXTURE {
  protected:
    void SetUp() override {
        DCALC_TOOL_DIR_FIXTURE::SetUp();
        m_interp = atcl_get_interpreter();
        if (m_interp == nullptr) m_interp = atcl_create_interpreter();
        ASSERT_EQ(Tcl_Eval(m_interp, "load {} Dcalc"), TCL_OK) << Tcl_GetStringResult(m_interp);
        DCALC_TIMING_TCL_API::get_singleton().get_command_context()->get_tracker()->reset();
    }

    Tcl_Interp* m_interp = nullptr;
};

// Standard output of `body` (dcalc_printed: what it printed before a throw
// goes on to standard output).
template <typename BODY>
std::string stdout_of(BODY&& body) {
    return dcalc_printed(std::forward<BODY>(body));
}

// Whether the arc dump `text` has a line starting with `prefix` whose
// maximum delays hold at least one timed value: positive and below a
// millisecond (unset delays print as a marker outside that range).
inline bool has_timed_line(const std::string& text, const std::string& prefix) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(prefix, 0) != 0) continue;
        for (const char* key : {"{max_rr=", "{max_rf=", "{max_fr=", "{max_ff="}) {
            const std::size_t at = line.find(key);
            if (at == std::string::npos) continue;
            const double value = std::strtod(line.c_str() + at + std::strlen(key), nullptr);
            if (value > 0.0 && value < 1e-3) return true;
        }
    }
    return false;
}

}  // namespace dcalc_tool_test

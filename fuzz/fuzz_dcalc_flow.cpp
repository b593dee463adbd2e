// The user's whole timing flow over the two-cell fixture of the delay
// calculation (ddb/dcalc/test/dcalc_tool_two_cell.{lib,v,spef}), given as a
// user gives it: `dcalc_tool` calls, each through the command's own entry
// (dcalc_tool_interface: the words parsed into a call with their argument
// checks, the call run by a command context, its outputs or errors as the
// Tcl result), as the Tcl layer's command wrapper runs it.
//
// Input: the first byte picks the file that the bytes after it stand for
// (its value modulo 3: the library, the netlist, the parasitics); the other
// two files are the fixture's own. A line "@@calls" ends the file's bytes:
// every line after it is one call, the words after `dcalc_tool` as a Tcl
// list ("-read_lib $lib", "&1-link_design top"), where the words $lib,
// $verilog and $spef stand for the three files. Without that line the calls
// are those of the README's flow:
//
//     -create_timing_manager Jadeon
//     &1-create_netlist_builder top top_common top
//     -set_top_module top
//     -set_operating_condition tt
//     -read_lib $lib
//     -read_verilog $verilog
//     -read_parasitics $spef
//     -link_design top
//     &1-get_models
//
// Each input runs in a command context of its own (the objects it makes are
// &1, &2, ... and go with it). Every call runs, whatever the calls before it
// answered, as the lines of a user's script under `catch` do. A call either
// answers TCL_OK or TCL_ERROR with its message (a refused argument or file,
// a command given in the wrong order, an exception the wrapper turns into
// its text); an internal error (which ends the user's process with exit 3),
// a std::logic_error (a checked access or argument check of the code
// itself), a TCL_ERROR without a message and a link_design that succeeded
// but left no model of its top are findings.
//
// The calls are limited to the commands that set up a builder, read its
// files and build its model (COMMANDS); a line naming another command, or
// with a word holding "/" or beginning ">" (an output file), is skipped: the
// harness reads only its own scratch files and writes nothing.
#include <tcl.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "ddb/dcalc/dcalc_tool_command_context.h"
#include "ddb/dcalc/dcalc_tool_program_control.h"
#include "ddb/dcalc/dcalc_tool_tcl_api.h"
#include "fuzz/fuzz_harness.h"
#include "fuzz/fuzz_liberty_text.h"
#include "platform/tcl/atcl.h"

namespace {

const char* const NAMES[3] = {"dcalc_tool_two_cell.lib", "dcalc_tool_two_cell.v", "dcalc_tool_two_cell.spef"};
const char* const VARIABLES[3] = {"$lib", "$verilog", "$spef"};
constexpr std::string_view CALLS_LINE = "\n@@calls\n";

const std::vector<std::vector<std::string>> README_FLOW = {
    {"-create_timing_manager", "Jadeon"},
    {"&1-create_netlist_builder", "top", "top_common", "top"},
    {"-set_top_module", "top"},
    {"-set_operating_condition", "tt"},
    {"-read_lib", "$lib"},
    {"-read_verilog", "$verilog"},
    {"-read_parasitics", "$spef"},
    {"-link_design", "top"},
    {"&1-get_models"},
};

// The commands a call may name: the manager's and the builder's that set up
// a build, read its files and build it, none of which writes a file.
const char* const COMMANDS[] = {
    "create_timing_manager",
    "create_netlist_builder",
    "set_top_module",
    "set_operating_condition",
    "set_reference_operating_condition",
    "set_delay_type",
    "set_family",
    "read_lib",
    "read_verilog",
    "read_parasitics",
    "link_design",
    "add_observable_ports",
    "add_bcm_traits",
    "load_logical_ports",
    "load_derate_report",
    "load_check_waiver_file",
    "load_decoupling_factor_file",
    "load_spef_hierarchy",
    "load_spef_droplist",
    "get_models",
    "remove_model",
    "get_family_name",
    "help",
    "type",
    "id",
    "name",
};

std::string fixture(const char* name) {
    const std::string path = std::string(DD_DCALC_FIXTURE_DIR) + "/" + name;
    std::ifstream in(path, std::ios::binary);
    if (!in) FUZZ::fault("cannot read the fixture " + path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The interpreter the binding is set up in, once per process.
Tcl_Interp* interpreter() {
    static Tcl_Interp* const s_interp = [] {
        Tcl_Interp* interp = atcl_get_interpreter();
        if (interp == nullptr) interp = atcl_create_interpreter();
        if (interp == nullptr || Tcl_Eval(interp, "load {} Dcalc") != TCL_OK)
            FUZZ::fault(std::string("cannot set the dcalc_tool binding up: ") +
                        (interp != nullptr ? Tcl_GetStringResult(interp) : "no interpreter"));
        // The replay log is off: a run would write a line per call.
        DCALC_TOOL_COMMAND_CONTEXT::s_m_replay_log_file.clear();
        return interp;
    }();
    return s_interp;
}

// The command a call's first word names ("-read_lib", "&1-read_lib").
std::string_view command_of(std::string_view word) {
    if (!word.empty() && word[0] == '-') return word.substr(1);
    const std::size_t hyphen = word.find('-');
    return word.empty() || word[0] != '&' || hyphen == std::string_view::npos ? std::string_view()
                                                                              : word.substr(hyphen + 1);
}

// The words of one call line: a Tcl list of a permitted command, with the
// files' variables replaced by their paths; empty for a line to skip.
std::vector<std::string> call_words(const std::string& line, const std::string (&paths)[3]) {
    int count = 0;
    const char** items = nullptr;
    if (Tcl_SplitList(nullptr, line.c_str(), &count, &items) != TCL_OK) return {};
    std::vector<std::string> words(items, items + count);
    Tcl_Free(reinterpret_cast<char*>(items));
    if (words.empty()) return {};
    bool permitted = false;
    for (const char* command : COMMANDS) permitted = permitted || command_of(words[0]) == command;
    if (!permitted) return {};
    for (std::string& word : words) {
        for (int i = 0; i < 3; ++i)
            if (word == VARIABLES[i]) word = paths[i];
        if (word.empty()) continue;
        if (word[0] == '>' ||
            (word.find('/') != std::string::npos && word != paths[0] && word != paths[1] && word != paths[2]))
            return {};
    }
    return words;
}

// Whether the Tcl list `list` holds the element `wanted`.
bool lists(const char* list, const char* wanted) {
    int count = 0;
    const char** items = nullptr;
    if (Tcl_SplitList(nullptr, list, &count, &items) != TCL_OK) return false;
    bool found = false;
    for (int i = 0; i < count; ++i) found = found || std::strcmp(items[i], wanted) == 0;
    Tcl_Free(reinterpret_cast<char*>(items));
    return found;
}

// Runs one call as the Tcl layer's wrapper does; answers its code and
// leaves its message or outputs as the interpreter's result.
int run_call(Tcl_Interp* interp, const std::vector<std::string>& words) {
    std::vector<const char*> argv{"dcalc_tool"};
    for (const std::string& word : words) argv.push_back(word.c_str());
    std::string call;
    for (const std::string& word : words) call += " " + word;
    Tcl_ResetResult(interp);
    try {
        const int code = dcalc_tool_interface(nullptr, interp, static_cast<int>(argv.size()), argv.data());
        if (code != TCL_OK && Tcl_GetStringResult(interp)[0] == '\0')
            FUZZ::fault("dcalc_tool" + call + " failed without a message");
        return code;
    } catch (const MSG_INTERNAL_ERROR_EXCEPTION& e) {
        FUZZ::fault("internal error in dcalc_tool" + call + ": " + e.what());
    } catch (const std::logic_error& e) {
        FUZZ::fault("a logic error in dcalc_tool" + call + ": " + e.what());
    } catch (const std::exception& e) {
        Tcl_SetObjResult(interp, Tcl_NewStringObj(e.what(), -1));  // the wrapper's TCL_ERROR
        return TCL_ERROR;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    FUZZ::quiet();
    FUZZ::quiet_stdout();
    Tcl_Interp* const interp = interpreter();
    static const std::string s_files[3] = {fixture(NAMES[0]), fixture(NAMES[1]), fixture(NAMES[2])};

    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t calls_at = input.find(CALLS_LINE);
    const std::string_view file = input.substr(0, calls_at);
    const int mutated = data[0] % 3;
    std::string paths[3];
    for (int i = 0; i < 3; ++i) {
        paths[i] = (FUZZ::scratch_dir() / NAMES[i]).string();
        FUZZ::write_file(paths[i], i == mutated ? file : std::string_view(s_files[i]));
    }

    std::vector<std::vector<std::string>> calls;
    if (calls_at == std::string_view::npos) {
        for (const std::vector<std::string>& words : README_FLOW) {
            std::string line;
            for (const std::string& word : words) line += (line.empty() ? "" : " ") + word;
            calls.push_back(call_words(line, paths));
        }
    } else {
        std::string_view rest = input.substr(calls_at + CALLS_LINE.size());
        while (!rest.empty()) {
            const std::size_t end = rest.find('\n');
            std::vector<std::string> words = call_words(std::string(rest.substr(0, end)), paths);
            if (!words.empty()) calls.push_back(std::move(words));
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        }
    }

    // A context of this input's own: its objects, and the current one, go with it.
    DCALC_TIMING_TCL_API& api = DCALC_TIMING_TCL_API::get_singleton();
    {
        DCALC_TOOL_COMMAND_CONTEXT context;
        api.set_command_context(&context);
        bool linked = false;
        for (const std::vector<std::string>& words : calls) {
            const int code = run_call(interp, words);
            if (calls_at != std::string_view::npos) continue;
            // The README's flow: a model that link_design built is the manager's.
            if (words[0] == "-link_design") linked = code == TCL_OK;
            if (words[0] == "&1-get_models" && linked && (code != TCL_OK || !lists(Tcl_GetStringResult(interp), "top")))
                FUZZ::fault(std::string("link_design built top, and get_models answers: ") +
                            Tcl_GetStringResult(interp));
        }
        api.set_default_command_context();
    }
    // The process keeps a copy of every call it ran (the `history` command);
    // a fuzzing run makes millions of them.
    const_cast<std::vector<DCALC_TOOL_COMMAND_CALL>&>(dcalc_tool_program_control().get_history()).clear();
    return 0;
}

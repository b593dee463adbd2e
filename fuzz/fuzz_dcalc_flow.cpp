// The user's whole timing flow over the two-cell fixture of the delay
// calculation (ddb/dcalc/test/dcalc_tool_two_cell.{lib,v,spef}), given as a
// user gives it: `dcalc_tool` calls, each through the command's own entry
// (dcalc_tool_interface: the words parsed into a call with their argument
// checks, the call run by a command context, its outputs or errors as the
// Tcl result), as the Tcl layer's command wrapper runs it.
//
// Input: the first byte picks the file that the bytes after it stand for
// (its value modulo 4: the library, the netlist, the parasitics, the
// corners file of the timing database); the other three are the fixture's
// own (the corners file maps corner SYN_J300 C6 1000MV 85 A to model top).
// A line "@@calls" ends the file's bytes: every line after it is one call,
// the words after `dcalc_tool` as a Tcl list ("-read_lib $lib",
// "&1-link_design top"), where the words $lib, $verilog, $spef and $corners
// stand for the four files. Without that line the calls are those of the
// README's flow up to the model's build, and with bit 2 of the first byte
// set on to the arcs (the model installed, not saved; installing
// compresses it strongly, which costs some ten times the build):
//
//     -create_timing_manager Jadeon                   &1
//     &1-create_netlist_builder top top_common top    &2
//     -set_top_module top
//     -set_operating_condition tt
//     -read_lib $lib
//     -read_verilog $verilog
//     -read_parasitics $spef
//     -link_design top
//     &1-get_models
//   on to the arcs:
//     &1-install_model top
//     &1-create_timing_db                             &3
//     -create_corner $corners
//     &1-install_timing_db
//     -create_timing_manager Jadeon                   &4
//     &4-load_corner SYN_J300 C6 1000MV 85 A
//     &4-create_netlist top                           &5
//     &5-register_all_pins
//     &5-annotate_timing                              &6
//     &6-get_arcs
//
// Each input runs in a command context of its own (the objects it makes are
// &1, &2, ... and go with it), and installs into folders of its own. Every
// call runs, whatever the calls before it answered, as the lines of a
// user's script under `catch` do. A call either answers TCL_OK or TCL_ERROR
// with its message (a refused argument or file, a command given in the
// wrong order, an exception the wrapper turns into its text); an internal
// error (which ends the user's process with exit 3), a std::logic_error (a
// checked access or argument check of the code itself), a TCL_ERROR without
// a message, a link_design that succeeded but left no model of its top and
// a get_arcs that answers a delay that is no number (nan, inf) or lies beyond
// the calculation's bounds (1e9 ns: 1e12 of its picoseconds) are findings.
//
// A line "@@numbers" instead (the file's bytes before it) runs the README's
// flow to the arcs, picks a pin, its fan-out arcs and an arc (&pin, &arcs,
// &arc), and then gives each line after it (up to MAX_NUMBER_WORDS of them)
// as the word at every number position of the number-taking commands
// (NUMBER_CALLS: loads, slews, transitions, indices, depths, net ids,
// annotate_timing's options), each annotation followed by get_arcs.
//
// The calls are limited to the commands of that flow and the queries and
// settings of its objects that write no file (COMMANDS); a line naming
// another command, or with a word holding "/" or beginning ">" (an output
// file), is skipped: the harness reads only its own scratch files and
// writes only into its install folders (and, with "@@numbers", the scratch
// file the net dumps name).
#include <tcl.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "ddb/dcalc/dcalc_bounds.h"
#include "ddb/dcalc/dcalc_tool_command_context.h"
#include "ddb/dcalc/dcalc_tool_program_control.h"
#include "ddb/dcalc/dcalc_tool_tcl_api.h"
#include "fuzz/fuzz_harness.h"
#include "fuzz/fuzz_liberty_text.h"
#include "platform/tcl/atcl.h"

namespace {

const char* const NAMES[4] = {"dcalc_tool_two_cell.lib", "dcalc_tool_two_cell.v", "dcalc_tool_two_cell.spef",
                              "corners.txt"};
const char* const VARIABLES[4] = {"$lib", "$verilog", "$spef", "$corners"};
const char* const CORNERS = "SYN_J300 C6 1000MV 85 top default A top\n";
constexpr std::string_view CALLS_LINE = "\n@@calls\n";
constexpr std::string_view NUMBERS_LINE = "\n@@numbers\n";
constexpr std::size_t MAX_NUMBER_WORDS = 8;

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
const std::vector<std::vector<std::string>> README_FLOW_ARCS = {
    {"&1-install_model", "top"},
    {"&1-create_timing_db"},
    {"-create_corner", "$corners"},
    {"&1-install_timing_db"},
    {"-create_timing_manager", "Jadeon"},
    {"&4-load_corner", "SYN_J300", "C6", "1000MV", "85", "A"},
    {"&4-create_netlist", "top"},
    {"&5-register_all_pins"},
    {"&5-annotate_timing"},
    {"&6-get_arcs"},
};

// After the flow to the arcs: the objects the number-taking calls name.
const std::vector<std::vector<std::string>> PICKS = {
    {"&5-get_pin", "top/u1/A"}, {"-set_id", "&pin"},  {"&pin-get_fanout_arcs"},
    {"-set_id", "&arcs"},       {"&arcs-index", "0"}, {"-set_id", "&arc"},
};
// The number-taking calls: "%" stands for the fuzzed word, "$net_file" for
// a file of the scratch folder.
const std::vector<std::vector<std::string>> NUMBER_CALLS = {
    {"&5-set_input_slew", "top/in", "%", "%", "%", "%"},
    {"&5-set_input_slew", "top/in", "%"},
    {"&5-add_cap_to_output_pin", "top/out", "%"},
    {"&5-get_edge_delays", "INV", "INV_dcalc_all_modes", "A", "Y", "%", "0.01", "COMBINATIONAL"},
    {"&5-get_edge_delays", "INV", "INV_dcalc_all_modes", "A", "Y", "1e-10", "%", "COMBINATIONAL"},
    {"&pin-set_input_transition_times", "%"},
    {"&pin-add_output_capacitance", "%"},
    {"&pin-print_all_fanouts_and_fanins", "%"},
    {"&arcs-index", "%"},
    {"&arc-get_delay", "%", "0"},
    {"&arc-get_transition", "0", "%"},
    {"&2-dump_net_rc", "%", "$net_file"},
    {"&2-dump_wire_rc", "%", "$net_file"},
    {"&5-annotate_timing", "show_detailed_timing", "%"},
    {"-get_arcs"},
    {"&5-annotate_timing", "skip_edge_data_reset", "%", "iter_count", "2"},
    {"-get_arcs"},
    {"&5-annotate_timing", "iter_count", "%"},
    {"-get_arcs"},
};

// The calls of NUMBER_CALLS with `word` in every number position. A pass
// count above 2 is left out: it only makes the annotation slower.
void add_number_calls(const std::string& word, std::vector<std::vector<std::string>>& calls) {
    char* end = nullptr;
    const long count = std::strtol(word.c_str(), &end, 10);
    const bool many_passes = end != word.c_str() && count > 2;
    const std::string net_file = (FUZZ::scratch_dir() / "net.dot").string();
    for (const std::vector<std::string>& call : NUMBER_CALLS) {
        if (many_passes && call.size() == 3 && call[1] == "iter_count") continue;
        std::vector<std::string> words = call;
        for (std::string& w : words) {
            if (w == "%") w = word;
            if (w == "$net_file") w = net_file;
        }
        calls.push_back(std::move(words));
    }
}

// The commands a call may name: the flow's, and the queries and settings of
// the manager, builder, timing database, netlist, instances, pins and arcs
// that write no file.
const char* const COMMANDS[] = {
    // manager and builder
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
    "install_model",
    "create_timing_db",
    "get_timing_db",
    "install_timing_db",
    "kload_timing_db",
    "kload_model",
    "load_corner",
    "create_netlist",
    "kcreate_netlist",
    // timing database
    "create_corner",
    "get_built_corners",
    // netlist
    "get_pin",
    "get_instance",
    "get_top_instance",
    "get_top_instance_name",
    "find_connectivity",
    "register_all_pins",
    "register_all_logical_ports",
    "register_pin",
    "annotate_timing",
    "set_input_slew",
    "get_output_slew",
    "add_cap_to_output_pin",
    "get_instances",
    "add_setting",
    "set_mode",
    "get_mode_list",
    "get_edge_delays",
    "get_edge_unateness",
    "get_netlist_type",
    // instances and pins
    "get_pins",
    "get_input_pins",
    "get_output_pins",
    "get_sub_instance",
    "get_sub_instances",
    "get_block_name",
    "get_registered_pins",
    "is_input",
    "is_output",
    "get_fanin_arcs",
    "get_fanout_arcs",
    "get_pin_cap",
    "set_input_transition_times",
    "add_output_capacitance",
    "src",
    "snk",
    "is_enabled",
    "get_delay",
    "get_transition",
    // arcs
    "get_metric",
    "get_summary",
    "get_arcs",
    "get_arc_detail",
    // every object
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

// The folders models and timing databases are installed into (the
// settings DD_DDB_DATA_DIR and DD_DEBUG_DDB_DATA_DIR name them).
const std::vector<std::filesystem::path>& installed() {
    static const std::vector<std::filesystem::path> s_folders{FUZZ::scratch_dir() / "ddb",
                                                              FUZZ::scratch_dir() / "ddb_debug"};
    return s_folders;
}

// The interpreter the binding is set up in, once per process.
Tcl_Interp* interpreter() {
    static Tcl_Interp* const s_interp = [] {
        ::setenv("DD_DDB_DATA_DIR", installed()[0].c_str(), 1);
        ::setenv("DD_DEBUG_DDB_DATA_DIR", installed()[1].c_str(), 1);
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
std::vector<std::string> call_words(const std::string& line, const std::string (&paths)[4]) {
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
        bool file = false;
        for (int i = 0; i < 4; ++i) {
            if (word == VARIABLES[i]) word = paths[i];
            file = file || word == paths[i];
        }
        if (!word.empty() && !file && (word[0] == '>' || word.find('/') != std::string::npos)) return {};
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
    static const std::string s_files[4] = {fixture(NAMES[0]), fixture(NAMES[1]), fixture(NAMES[2]), CORNERS};

    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t calls_at = input.find(CALLS_LINE);
    const std::size_t numbers_at = calls_at == std::string_view::npos ? input.find(NUMBERS_LINE) : calls_at;
    const std::string_view file = input.substr(0, numbers_at);
    const int mutated = data[0] % 4;
    std::string paths[4];
    for (int i = 0; i < 4; ++i) {
        paths[i] = (FUZZ::scratch_dir() / NAMES[i]).string();
        FUZZ::write_file(paths[i], i == mutated ? file : std::string_view(s_files[i]));
    }
    // Nothing an earlier input installed is there to be loaded.
    for (const std::filesystem::path& folder : installed()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        if (!std::filesystem::create_directories(folder, ignored)) FUZZ::fault("cannot make " + folder.string());
    }

    std::vector<std::vector<std::string>> calls;
    const bool numbers = calls_at == std::string_view::npos && numbers_at != std::string_view::npos;
    if (calls_at == std::string_view::npos) {
        const bool arcs = numbers || (data[0] & 4) != 0;
        for (const auto* flow : {&README_FLOW, arcs ? &README_FLOW_ARCS : nullptr}) {
            if (flow == nullptr) continue;
            for (const std::vector<std::string>& words : *flow) {
                std::string line;
                for (const std::string& word : words) line += (line.empty() ? "" : " ") + word;
                calls.push_back(call_words(line, paths));
            }
        }
        // The harness's own calls, run as they are (their files are its scratch files).
        if (numbers) calls.insert(calls.end(), PICKS.begin(), PICKS.end());
        std::string_view rest = numbers ? input.substr(numbers_at + NUMBERS_LINE.size()) : std::string_view();
        for (std::size_t n = 0; numbers && n < MAX_NUMBER_WORDS && (n == 0 || !rest.empty()); ++n) {
            const std::size_t end = rest.find('\n');
            add_number_calls(std::string(rest.substr(0, end)), calls);
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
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
            // No delay that is no number is reported as a result.
            if (code == TCL_OK && command_of(words[0]) == "get_arcs") {
                const std::string_view arcs = Tcl_GetStringResult(interp);
                for (const std::string_view value : {":nan", ":-nan", ":inf", ":-inf"}) {
                    if (arcs.find(value) != std::string_view::npos)
                        FUZZ::fault(std::string("get_arcs answers a delay that is no number: ") + std::string(arcs));
                }
                // Each delay follows its transition's label (RR, rf, ...) and
                // a colon, in picoseconds.
                const std::string text(arcs);
                const auto edge = [&](std::size_t i) {
                    return text[i] != '\0' && std::strchr("RFrf", text[i]) != nullptr;
                };
                for (std::size_t at = text.find(':'); at != std::string::npos; at = text.find(':', at + 1)) {
                    if (at < 2 || !edge(at - 1) || !edge(at - 2)) continue;
                    if (std::fabs(std::strtod(text.c_str() + at + 1, nullptr)) > DCALC_MAX_MAGNITUDE * 1e3)
                        FUZZ::fault("get_arcs answers a delay beyond the bounds: " + text);
                }
            }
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

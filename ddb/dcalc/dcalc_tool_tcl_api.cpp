#include "ddb/dcalc/dcalc_tool_tcl_api.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <string>

#include "ddb/dcalc/dcalc_tool_command_call.h"
#include "ddb/dcalc/dcalc_tool_command_context.h"
#include "ddb/dcalc/dcalc_check.h"
#include "platform/fio/fio_text_file.h"
#include "platform/tcl/atcl.h"
#include "platform/mem/mem_initializer.h"

#define DCALC_SOURCE_UNIT "ddb/dcalc/dcalc_tool_tcl_api"

namespace {

MEM_INITIALIZER s_mem_initializer("DCALC");

ATCL_CALLBACK const dcalc_tcl_callbacks[] = {{dcalc_tool_interface, "dcalc_tool", nullptr},
                                             {atcl_help_cmd, "help", nullptr},
                                             {atcl_set_dll_loading_cmd, "set_dll_loading", nullptr},
                                             {nullptr, nullptr, nullptr}};

// Every text handed to Tcl (outputs and errors, which may quote a file's
// bytes) carries its bytes that are not well-formed UTF-8 as \xNN escapes:
// Tcl would take them as they are, and writing them out (puts) would fail.
//
// The outputs of a call as its Tcl result: each quoted as one list element
// (plain words unchanged, "a b" as {a b}, braces and backslashes escaped),
// joined by line breaks.
std::string tcl_result_text(const std::vector<std::string>& outputs) {
    std::string text;
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        if (i != 0) text += '\n';
        // Most outputs are plain ASCII, escaped as they are: no copy of them.
        const std::string& given = outputs[i];
        const bool plain = std::all_of(given.begin(), given.end(), [](char c) {
            const auto byte = static_cast<unsigned char>(c);
            return byte != 0 && byte < 0x80;
        });
        const std::string escaped = plain ? std::string() : fio_text_utf8_escaped(given);
        const char* output = plain ? given.c_str() : escaped.c_str();
        int flags = 0;
        const std::size_t at = text.size();
        text.resize(at + static_cast<std::size_t>(Tcl_ScanElement(output, &flags)) + 1);
        text.resize(at + static_cast<std::size_t>(Tcl_ConvertElement(output, text.data() + at, flags)));
    }
    return text;
}
}  // namespace

DCALC_TIMING_TCL_API::~DCALC_TIMING_TCL_API() = default;

DCALC_TIMING_TCL_API& DCALC_TIMING_TCL_API::get_singleton() {
    // Destroyed at process exit with the default context and its objects.
    static DCALC_TIMING_TCL_API s_singleton;
    if (!s_singleton.m_initialized) s_singleton.set_up();
    return s_singleton;
}

void DCALC_TIMING_TCL_API::set_up() {
    m_default_command_context = std::make_unique<DCALC_TOOL_COMMAND_CONTEXT>();
    m_command_context = m_default_command_context.get();
    m_tcl_interp = atcl_get_interpreter();
    DCALC_CHECK(m_tcl_interp != nullptr, "m_tcl_interp != NULL");
    atcl_begin_package_setup("::velmora::dcalc", "1.0", nullptr, nullptr, false);
    atcl_register_callbacks(dcalc_tcl_callbacks);
    atcl_end_package_setup();
    Tcl_PkgProvideEx(m_tcl_interp, "::velmora::dcalc", "1.0", nullptr);
    atcl_package_require(m_tcl_interp, "misc", nullptr, true, true);
    m_initialized = true;
}

int DCALC_TIMING_TCL_API::set_variable(const char* name, const char* value) {
    if (m_tcl_interp == nullptr || name == nullptr) return TCL_ERROR;
    return Tcl_SetVar(m_tcl_interp, name, value == nullptr ? "" : value, TCL_GLOBAL_ONLY) == nullptr ? TCL_ERROR
                                                                                                     : TCL_OK;
}

int DCALC_TIMING_TCL_API::tcl_eval(const char* text) {
    if (text == nullptr || text[0] == '\0' || m_tcl_interp == nullptr) return TCL_ERROR;
    return Tcl_Eval(m_tcl_interp, text);
}

int DCALC_TIMING_TCL_API::eval_script(const char* file_name, const char* argument_text) {
    if (file_name == nullptr || file_name[0] == '\0') return TCL_ERROR;
    struct sigaction saved {};
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    sigaction(SIGCHLD, &default_action, &saved);
    if (argument_text != nullptr) Tcl_SetVar(m_tcl_interp, "argv", argument_text, TCL_GLOBAL_ONLY);
    const int code = Tcl_EvalFile(m_tcl_interp, file_name);
    sigaction(SIGCHLD, &saved, nullptr);
    if (code != TCL_ERROR) return code;
    std::fprintf(stderr, "Error in %s (line %d)\n", file_name, Tcl_GetErrorLine(m_tcl_interp));
    std::fprintf(stderr, "------------------------------------------------\n");
    const char* info = Tcl_GetVar(m_tcl_interp, "errorInfo", TCL_GLOBAL_ONLY);
    std::fprintf(stderr, "%s\n", info == nullptr ? "" : info);
    std::fprintf(stderr, "------------------------------------------------\n");
    return TCL_ERROR;
}

int dcalc_tool_interface(ClientData, Tcl_Interp* interp, int argc, const char** argv) {
    if (argc < 2) {
        Tcl_SetResult(interp, const_cast<char*>("Error: Usage: dcalc_tool <command> <arguments>"), TCL_STATIC);
        return TCL_ERROR;
    }
    DCALC_TOOL_COMMAND_CONTEXT* context = DCALC_TIMING_TCL_API::get_singleton().get_command_context();
    DCALC_TOOL_COMMAND_CALL call;
    call.m_success = false;
    context->parse_tcl_command(argc, argv, call);
    context->process_cmd(call, nullptr);
    if (call.m_success) {
        atcl_tcl_output(interp, tcl_result_text(call.m_outputs).c_str(), true);
        return TCL_OK;
    }
    Tcl_SetStringObj(Tcl_GetObjResult(interp), fio_text_utf8_escaped(call.get_errors()).c_str(), -1);
    return TCL_ERROR;
}

extern "C" int Dcalc_Init(Tcl_Interp* interp) {
    if (atcl_adopt_interpreter(interp) != TCL_OK) return TCL_ERROR;
    return atcl_guard(interp, [] {
        DCALC_TIMING_TCL_API::get_singleton();
        return TCL_OK;
    });
}

// Records the package "Dcalc" with the Tcl layer at load, unless the layer is
// loading packages dynamically (then Tcl finds Dcalc_Init by name); no Tcl
// call here, and the binding itself is set up only by Dcalc_Init or a first use.
namespace {
struct DCALC_TOOL_TCL_INIT {
    DCALC_TOOL_TCL_INIT() { atcl_record_static_package("Dcalc", Dcalc_Init, nullptr); }
} const s_dcalc_tool_tcl_init;
}  // namespace

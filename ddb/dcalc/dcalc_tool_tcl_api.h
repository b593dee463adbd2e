// The Tcl binding of the delay-calculation tool: the package
// ::velmora::dcalc 1.0 with the command `dcalc_tool`, beside the suite's
// `help` and `set_dll_loading`; it requires the suite package "misc".
//
//     load libplatform_tcl.so Atcl
//     load libdelay_calc.so Dcalc          ;# sets the binding up
//     dcalc_tool -create_db lib.txt         ;# "&1": the new current object
//     dcalc_tool &1-dump_to_file out.txt
//
// Each `dcalc_tool` call carries one command of the tool language
// (dcalc_tool_command_context.h): word 1 is the command word, the others its
// arguments. A successful call answers its outputs, one per line, each quoted
// as a Tcl list element ("a b" gives {a b}); a failed one answers TCL_ERROR
// with the call's error report ("command: X had N errors\nError 1: ...").
// Exceptions a command throws become TCL_ERROR with their text (the Tcl
// layer's command wrapper); internal errors end the process (code 3).
//
// DCALC_TIMING_TCL_API is the process-wide binding. It is set up on first use
// (`get_singleton`, `dcalc_tool`, the library's Tcl initialiser Dcalc_Init),
// never when the library is loaded; it owns the default command context and
// lets the command context swap in a temporary one while a Tcl file runs.
#pragma once

#include <tcl.h>

#include <memory>

#include "ddb/dcalc/dcalc_tool_fwd.h"

class DCALC_TIMING_TCL_API {
  public:
    ~DCALC_TIMING_TCL_API();

    // The binding, set up on first use.
    static DCALC_TIMING_TCL_API& get_singleton();

    DCALC_TOOL_COMMAND_CONTEXT* get_command_context() const { return m_command_context; }
    void set_command_context(DCALC_TOOL_COMMAND_CONTEXT* context) { m_command_context = context; }
    void set_default_command_context() { m_command_context = m_default_command_context.get(); }
    Tcl_Interp* get_interp() const { return m_tcl_interp; }

    // Sets the global variable; TCL_ERROR without interpreter or name.
    int set_variable(const char* name, const char* value);
    // Evaluates the text; 1 for an empty or null text.
    int tcl_eval(const char* text);
    // Runs a Tcl file with "argv" set to the argument text (unless null); on a
    // Tcl error the file, line and errorInfo go to standard error and the
    // result is 1. An empty file name answers 1 at once.
    int eval_script(const char* file_name, const char* argument_text);

  private:
    DCALC_TIMING_TCL_API() = default;
    void set_up();

    std::unique_ptr<DCALC_TOOL_COMMAND_CONTEXT> m_default_command_context;
    DCALC_TOOL_COMMAND_CONTEXT* m_command_context = nullptr;
    Tcl_Interp* m_tcl_interp = nullptr;
    bool m_initialized = false;
};

// The `dcalc_tool` command.
int dcalc_tool_interface(ClientData client_data, Tcl_Interp* interp, int argc, const char** argv);

// The library's Tcl initialiser (`load libdelay_calc.so Dcalc`): sets the binding up.
extern "C" int Dcalc_Init(Tcl_Interp* interp);

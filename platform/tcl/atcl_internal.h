// Inside the Tcl layer only: the frame of the command that is running, which
// the argument parser and the error reporter use to find the calling
// interpreter and package. Not for users of the layer.
#pragma once

#include <tcl.h>

#include <string>

#define ATCL_HIDDEN __attribute__((visibility("hidden")))

// One running command of the layer's wrapper; frames of nested commands form
// a stack per thread.
struct ATCL_CALL_FRAME {
    Tcl_Interp* m_interp = nullptr;
    std::string const* m_package = nullptr;  // the package's full name
    char const* m_command = nullptr;
    bool m_has_error = false;  // atcl_error_msg_impl set the result
    std::string m_error_text;  // the result it set
    ATCL_CALL_FRAME* m_outer = nullptr;
};

// The innermost running command of this thread, or null.
ATCL_HIDDEN ATCL_CALL_FRAME* atcl_current_frame();
// The interpreter of the running command, else the current interpreter.
ATCL_HIDDEN Tcl_Interp* atcl_calling_interpreter();

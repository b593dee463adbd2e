// The running tool module: which module of a compiler flow the process is
// running at the moment (the fitter, the timing analyser, ...).
//
// The compiler framework of the suite keeps this value; code below it asks
// fstr_get_module_enum() to adapt checks that only matter inside one module.
// This stand-in holds one process-wide value that starts at
// FSTR_MODULE_NONE: processes of this system run no compiler flow. Tests set
// the module they need with fstr_set_module_enum before the code under test
// first asks (some callers keep the first answer for the whole process):
//
//     fstr_set_module_enum(FSTR_MODULE_FITTER);
//     if (fstr_get_module_enum() == FSTR_MODULE_FITTER) ...
//
// Reading and setting are thread-safe.
#pragma once

// Module numbers of the compiler framework; only the ones this system's
// libraries test for are named.
enum FSTR_MODULE_ENUM : int {
    FSTR_MODULE_NONE = 0,     // no module of a compiler flow is running
    FSTR_MODULE_FITTER = 39,  // the fitter
};

// The module running in this process.
FSTR_MODULE_ENUM fstr_get_module_enum();

// Sets the module reported from now on (for tests).
void fstr_set_module_enum(FSTR_MODULE_ENUM module);

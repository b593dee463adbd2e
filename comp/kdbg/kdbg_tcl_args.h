// The Tcl package ::velmora::asmdbg 1.0 (short name asmdbg) of the debug
// command: the debug environment and the debug flows from Tcl.
//
//     load {} Asmdbg                           ;# in kdbg's script mode
//     package require ::velmora::asmdbg        ;# 1.0
//     asmdbg_initialize_debug_env              ;# the current project
//     asmdbg_run_flow fit_dump -fit -ffit      ;# <chip>.fit and <chip>.ffit
//     asmdbg_dump_ffit out.ffit                ;# does nothing
//
// In a plain tclsh: `load libplatform_tcl.so Atcl`, then
// `load libcompile_debug.so Asmdbg`.
//
// asmdbg_initialize_debug_env needs a current project with an active
// revision (PJC_PROJECT::get_current_project) and answers 1 with an error
// text otherwise. asmdbg_run_flow checks the flow's name and arguments
// before it runs the flow, so that a typing error is a Tcl error (result 1)
// rather than an internal error that ends the process.
#pragma once

#include <tcl.h>

#include <list>
#include <string>

#include "platform/tcl/atcl.h"

// The package's entry points, looked up by these names.
extern "C" int Asmdbg_Init(Tcl_Interp* interp);
extern "C" int Asmdbg_Unload(Tcl_Interp* interp, int flags);

// Registers the package in the Tcl layer's interpreter (`interp` is not
// read); the result of Tcl_PkgProvideEx.
int kdbg_asmdbg_register_tcl(Tcl_Interp* interp);
int kdbg_asmdbg_unregister_tcl();

// The commands.
int kdbg_dump_ffit(ClientData client_data, Tcl_Interp* interp, int argc, char const** argv);
int kdbg_run_flow(ClientData client_data, Tcl_Interp* interp, int argc, char const** argv);
int kdbg_initialize_debug_env(ClientData client_data, Tcl_Interp* interp, int argc, char const** argv);

// The forwarders to libasm_debug.
void kdbg_run_debug_flow(std::list<std::string>& list);
void kdbg_dump_ffit_file(const char* file_name);
bool kdbg_init_debug_env(const char* project_name);

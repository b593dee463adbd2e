// Forward declarations of the Tcl layer (platform/tcl): include this from
// headers that only name its types; include atcl.h (interpreter, packages,
// results), atcl_args.h (command definitions and parsed arguments) or
// atcl_args_table.h (the engine of the generated argument tables) to use them.
#pragma once

struct ATCL_CALLBACK;
struct ATCL_ARG_DEFINITION;
struct ATCL_CMD_DEFINITION;
class ATCL_CMD;
class ATCL_ARGS;
struct ATCL_AUTO_PACKAGE;

// Forward declarations of the delay-calculation tool language: command
// calls, command databases, tool objects, their tracker and the command
// context.
#pragma once

class DCALC_TOOL_COMMAND_CALL;
class DCALC_TOOL_COMMAND_ARG;
class DCALC_TOOL_COMMAND;
class DCALC_TOOL_COMMAND_DB;
class DCALC_TOOL_COMMAND_LIST;
class DCALC_TOOL_OBJECT;
class DCALC_TOOL_OBJECT_DUMMY_OBJECT;
class DCALC_TOOL_OBJECT_UTIL;
class DCALC_TOOL_OBJECT_COLLECTION;
class DCALC_TOOL_OBJECT_LIBERTY_DB;
class DCALC_OBJECT_CONTEXT_TRACKER;
class DCALC_TOOL_PROGRAM_CONTROL;
class DCALC_TOOL_COMMAND_CONTEXT;
class DCALC_TIMING_TCL_API;

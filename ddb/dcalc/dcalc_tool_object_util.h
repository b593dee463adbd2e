// DCALC_TOOL_OBJECT_UTIL ("UTIL"): the tool's global commands, those that
// belong to no particular object. Every command context embeds one and
// offers it the calls that the object in context does not declare; it is
// never registered with the tracker. When it answers with itself, the
// context keeps its current object.
//
// Commands: msg, echo (messages); ls, pwd, cd, mcd, mkdir, rmdir, mv, rm
// (files and directories; cd and mcd change the directory of the whole
// process, rmdir removes a whole tree but never the root, the current
// directory or one above it, and never follows a symbolic link); system (a
// shell command line, its raw status as output); parent, top, stack, dump_objects,
// get_objects, get_object, delete (the tracker's objects and stack; delete
// refuses the root and the objects a command under way runs on, naming why);
// create_timing_manager (a new netlist-manager object for a device family);
// create_db, parse_lib (a new Liberty-database object from a text database
// or a Liberty file); read_file, cat (a file's lines as outputs; only a
// regular file is read, so a FIFO or a device is refused at once).
#pragma once

#include "ddb/dcalc/dcalc_tool_object.h"

class DCALC_TOOL_OBJECT_UTIL : public DCALC_TOOL_OBJECT {
  public:
    DCALC_TOOL_OBJECT_UTIL() { initialize(); }

    std::string get_name() const override { return "UTIL"; }
    const char* get_object_type() const override { return "UTIL"; }
    DCALC_TOOL_OBJECT* process_derived_cmd(DCALC_TOOL_COMMAND_CALL& call,
                                           DCALC_OBJECT_CONTEXT_TRACKER* tracker) override;
    void add_derived_command_options() override;

    // The global commands, one row each (dcalc_tool_command_table.h).
    static const DCALC_TOOL_COMMAND_LIST& command_table();
};

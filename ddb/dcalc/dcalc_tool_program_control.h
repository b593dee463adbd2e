// DCALC_TOOL_PROGRAM_CONTROL: the history of the commands the tool ran and
// their replay log.
//
// Every command except the context commands is logged before it runs: a copy
// of its call goes into the history, and its command line is written to the
// replay log file (DCALC_TOOL_COMMAND_CONTEXT::s_m_replay_log_file, default
// "dcalc_tool_replay.do"; the empty name turns the file off). The first
// command the process logs rewrites the file and writes the header
// "### dcalc_netlist v1.0 - Date: NA - NA"; later ones append. The file is
// opened and closed for each command. A file that cannot be written (a
// missing folder, no permission) is posted as the warning
// REPLAY_LOG_NOT_WRITTEN naming it, once: again only after the log was
// written or a file that fails anew is named.
//
// A log line is a command line of the tool language ("-get_pins a b",
// "&net1-get_pins"), commented out with "#" when the call had already failed.
// An argument holding a blank is written between double quotes so that it
// replays as one word. The language cannot carry every argument back: an
// argument holding "#" or a double quote, an argument beginning with "-" or
// "&...-...", and the empty argument replay differently.
//
// One program control serves the process (`dcalc_tool_program_control`);
// it is used by the interpreter's thread only.
#pragma once

#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_tool_command_call.h"

class DCALC_TOOL_PROGRAM_CONTROL {
  public:
    // Writes the call to the replay log and keeps a copy in the history.
    void log_command(const DCALC_TOOL_COMMAND_CALL& call);
    // Every call of the history, as the history command lists it.
    void print_history() const;

    const std::vector<DCALC_TOOL_COMMAND_CALL>& get_history() const { return m_history; }

  private:
    std::vector<DCALC_TOOL_COMMAND_CALL> m_history;
    // The log file last warned about as unwritable; empty once it is written.
    std::string m_unwritable_log;
};

// The process's program control.
DCALC_TOOL_PROGRAM_CONTROL& dcalc_tool_program_control();

// DCALC_TOOL_PROGRAM_CONTROL: the history of the commands the tool ran and
// their replay log.
//
// Every command except the context commands is logged before it runs: a copy
// of its call goes into the history, and its command line is written to the
// replay log file (DCALC_TOOL_COMMAND_CONTEXT::s_m_replay_log_file, default
// "dcalc_tool_replay.do"; the empty name turns the file off). The first
// command the process logs rewrites the file and writes the header
// "### dcalc_netlist v1.0 - Date: NA - NA"; later ones append. The file is
// opened and closed for each command, as the checked output files are (a
// regular file only, opened without waiting). set_replay_log refuses a file
// it cannot write. A file that cannot be written later (its folder removed,
// a full disk) is posted as the warning
// REPLAY_LOG_NOT_WRITTEN naming it, once: again only after the log was
// written or a file that fails anew is named.
//
// A log line is a command line of the tool language ("-get_pins a b",
// "&net1-get_pins"), commented out with "#" when the call had already failed.
// Every argument is written so that it replays as that one argument
// (DCALC_TOOL_COMMAND_CALL::command_line: between double quotes with escapes
// where it holds a blank, a quote or a "#", is empty or begins as a command
// word does).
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
    // Whether the replay log can be written to the file `file_name` (it is
    // opened to append, and made when missing); `failure` says why not.
    bool can_log_to(const std::string& file_name, std::string& failure) const;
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

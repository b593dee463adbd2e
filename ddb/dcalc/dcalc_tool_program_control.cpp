#include "ddb/dcalc/dcalc_tool_program_control.h"

#include <cstdio>

#include "ddb/dcalc/dcalc_tool_command_context.h"
#include "platform/fio/osi_file.h"

void DCALC_TOOL_PROGRAM_CONTROL::log_command(const DCALC_TOOL_COMMAND_CALL& call) {
    const std::string& file_name = DCALC_TOOL_COMMAND_CONTEXT::s_m_replay_log_file;
    if (!file_name.empty()) {
        const bool first = m_history.empty();
        if (std::FILE* file = osi_fopen(file_name.c_str(), first ? "wb" : "ab")) {
            if (first) std::fprintf(file, "### dcalc_netlist v1.0 - Date: %s - %s\n", "NA", "NA");
            call.echo_command(file);
            std::fclose(file);
        }
    }
    m_history.push_back(call);
}

void DCALC_TOOL_PROGRAM_CONTROL::print_history() const {
    for (const DCALC_TOOL_COMMAND_CALL& call : m_history) call.echo_command();
}

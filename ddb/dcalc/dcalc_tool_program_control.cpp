#include "ddb/dcalc/dcalc_tool_program_control.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "ddb/dcalc/dcalc_msgs.h"
#include "ddb/dcalc/dcalc_tool_command_context.h"
#include "platform/fio/osi_file.h"
#include "platform/msg/msg.h"

void DCALC_TOOL_PROGRAM_CONTROL::log_command(const DCALC_TOOL_COMMAND_CALL& call) {
    const std::string& file_name = DCALC_TOOL_COMMAND_CONTEXT::s_m_replay_log_file;
    if (!file_name.empty()) {
        const bool first = m_history.empty();
        std::string failure;
        if (std::FILE* file = osi_fopen(file_name.c_str(), first ? "wb" : "ab")) {
            if (first) std::fprintf(file, "### dcalc_netlist v1.0 - Date: %s - %s\n", "NA", "NA");
            call.echo_command(file);
            const bool written = std::ferror(file) == 0;
            if (std::fclose(file) != 0 || !written) failure = std::strerror(errno);
        } else {
            failure = std::strerror(errno);
        }
        // Said once for a log that cannot be written, not for every command.
        if (failure.empty()) {
            m_unwritable_log.clear();
        } else if (file_name != m_unwritable_log) {
            m_unwritable_log = file_name;
            msg_post(MSG_DCALC::W::REPLAY_LOG_NOT_WRITTEN(file_name, failure), nullptr);
        }
    }
    m_history.push_back(call);
}

void DCALC_TOOL_PROGRAM_CONTROL::print_history() const {
    for (const DCALC_TOOL_COMMAND_CALL& call : m_history) call.echo_command();
}

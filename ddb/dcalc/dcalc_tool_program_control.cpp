#include "ddb/dcalc/dcalc_tool_program_control.h"

#include <cstdio>

#include "ddb/dcalc/dcalc_msgs.h"
#include "ddb/dcalc/dcalc_output_file.h"
#include "ddb/dcalc/dcalc_tool_command_context.h"
#include "platform/msg/msg.h"

namespace {
// Opens the log as the checked output files are (dcalc_output_file.h): a
// regular file only, without waiting (a FIFO that no process reads is
// refused at once rather than blocking every logged command).
bool open_log(DCALC_OUTPUT_FILE& file, const std::string& file_name, bool rewrite) {
    return file.open(file_name, rewrite ? "wb" : "ab", true);
}
}  // namespace

void DCALC_TOOL_PROGRAM_CONTROL::log_command(const DCALC_TOOL_COMMAND_CALL& call) {
    const std::string& file_name = DCALC_TOOL_COMMAND_CONTEXT::s_m_replay_log_file;
    if (!file_name.empty()) {
        const bool first = m_history.empty();
        DCALC_OUTPUT_FILE file;
        if (open_log(file, file_name, first)) {
            if (first) std::fprintf(file.get(), "### dcalc_netlist v1.0 - Date: %s - %s\n", "NA", "NA");
            call.echo_command(file.get());
            file.finish();
        }
        // Said once for a log that cannot be written, not for every command.
        if (file.failure().empty()) {
            m_unwritable_log.clear();
        } else if (file_name != m_unwritable_log) {
            m_unwritable_log = file_name;
            msg_post(MSG_DCALC::W::REPLAY_LOG_NOT_WRITTEN(file_name, file.failure()), nullptr);
        }
    }
    m_history.push_back(call);
}

bool DCALC_TOOL_PROGRAM_CONTROL::can_log_to(const std::string& file_name, std::string& failure) const {
    DCALC_OUTPUT_FILE file;
    if (open_log(file, file_name, false) && file.finish()) return true;
    failure = file.failure();
    return false;
}

void DCALC_TOOL_PROGRAM_CONTROL::print_history() const {
    for (const DCALC_TOOL_COMMAND_CALL& call : m_history) call.echo_command();
}

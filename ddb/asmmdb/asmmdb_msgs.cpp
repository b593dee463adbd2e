// The message functions of MSG_ASMMDB, the registration of their ids, and
// the read and write errors of the module's readers and writers.
#include "ddb/asmmdb/asmmdb_msgs.h"

#include <climits>

#include "ddb/asmmdb/asmmdb_check.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg.h"
#include "platform/msg/msg_internal_error.h"

namespace {

// Failures of the module's readers and writers become exceptions here, either posted first as a
// user message or thrown unposted as a refusal for a caller that knows the file. A per-thread
// count of open event scopes decides how a failed check ends: as a refusal inside a scope, as an
// internal error outside. Message rows and functions expand from one list.
MEM_INITIALIZER s_mem_initializer("ASMMDB");

constexpr MSG_TABLE_ROW s_rows[] = {
#define ASMMDB_MSG MSG_TABLE_ROW_OF
#include "ddb/asmmdb/asmmdb_msgs.def"
#undef ASMMDB_MSG
};
MSG_TABLE_REGISTER(s_rows);

[[noreturn]] void post_and_throw(MSG_POST* message) {
    // Copied before posting, so the throw does not read the message after msg_post has had it.
    const std::string text = message->get_user_text();
    msg_post(message, nullptr);
    throw MSG_READ_ERROR_EXCEPTION(text);
}

// How many event scopes are open on this thread.
thread_local int s_event_depth = 0;

}  // namespace

namespace MSG_ASMMDB {

#define ASMMDB_MSG MSG_TABLE_DEFINE
#include "ddb/asmmdb/asmmdb_msgs.def"
#undef ASMMDB_MSG

}  // namespace MSG_ASMMDB

ASMMDB_READ_REFUSAL::~ASMMDB_READ_REFUSAL() = default;

void asmmdb_refuse(const std::string& reason, std::size_t line) { throw ASMMDB_READ_REFUSAL(reason, line); }

// A count, not a flag: closing an inner scope leaves the outer one in force.
ASMMDB_EVENT_SCOPE::ASMMDB_EVENT_SCOPE() { ++s_event_depth; }

ASMMDB_EVENT_SCOPE::~ASMMDB_EVENT_SCOPE() { --s_event_depth; }

void asmmdb_check_failed(const char* text, const char* source_unit, int line) {
    if (s_event_depth > 0) asmmdb_refuse(text);
    MSG_INTERNAL_ERROR::report(text, ASMMDB_MODULE_TAG, source_unit, line);
}

void asmmdb_check_failed(const std::string& text, const char* source_unit, int line) {
    if (s_event_depth > 0) asmmdb_refuse(text);
    MSG_INTERNAL_ERROR::report(text, ASMMDB_MODULE_TAG, source_unit, line);
}

void asmmdb_read_failed(const std::string& file, std::size_t line, const std::string& reason) {
    if (line == 0) post_and_throw(MSG_ASMMDB::E::READ_FAILED(file, reason));
    const int shown = line > std::size_t(INT_MAX) ? INT_MAX : static_cast<int>(line);
    post_and_throw(MSG_ASMMDB::E::READ_FAILED_AT_LINE(file, shown, reason));
}

void asmmdb_write_failed(const std::string& file, const std::string& reason) {
    post_and_throw(MSG_ASMMDB::E::WRITE_FAILED(file, reason));
}

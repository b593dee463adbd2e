// The message functions of MSG_DCALC and the registration of their ids.
#include "ddb/dcalc/dcalc_msgs.h"

#include <algorithm>
#include <climits>

#include "platform/fio/fio_text_file.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg.h"
#include "platform/msg/msg_read_error.h"

namespace {

// Expands the one table dcalc_msgs.def twice, into rows registered with the message service and
// into the functions that build the messages. The failure helpers all end in dcalc_read_failed,
// which posts the message and throws its text.
MEM_INITIALIZER s_mem_initializer("DCALC");

constexpr MSG_TABLE_ROW s_rows[] = {
#define DCALC_MSG MSG_TABLE_ROW_OF
#include "ddb/dcalc/dcalc_msgs.def"
#undef DCALC_MSG
};
MSG_TABLE_REGISTER(s_rows);

}  // namespace

namespace MSG_DCALC {

#define DCALC_MSG MSG_TABLE_DEFINE
#include "ddb/dcalc/dcalc_msgs.def"
#undef DCALC_MSG

MSG_TABLE_DEFINE_DEBUG_MSG("DCALC")

}  // namespace MSG_DCALC

MSG_POST* dcalc_read_failed_message(const std::string& file, int line, const std::string& reason) {
    // A negative line counts as none too: -1 gives the same message as 0.
    if (line <= 0) return MSG_DCALC::E::READ_FAILED_FILE(file, reason);
    return MSG_DCALC::E::READ_FAILED(file, line, reason.c_str());
}

void dcalc_read_failed(const std::string& file, int line, const std::string& reason) {
    MSG_POST* message = dcalc_read_failed_message(file, line, reason);
    // The text is copied first because msg_post deletes the message.
    const std::string text = message->get_user_text();
    msg_post(message, nullptr);
    throw MSG_READ_ERROR_EXCEPTION(text);
}

void dcalc_open_failed(const std::string& file, const std::string& why) {
    dcalc_read_failed(file, 0, "can't open file: " + file + ": " + why);
}

void dcalc_text_file_failed(const FIO_TEXT_FILE& file) {
    // dcalc_open_failed throws, so the code below sees only opened files.
    if (!file.is_open()) dcalc_open_failed(file.path(), file.reason());
    // Clamped before narrowing: a count above INT_MAX could otherwise turn negative and lose its
    // line in the message.
    const int line = static_cast<int>(std::min<std::size_t>(file.line_number(), INT_MAX));
    if (file.state() == FIO_TEXT_FILE::STATE::READ_FAILED)
        dcalc_read_failed(file.path(), line, "read failed: " + file.reason());
    dcalc_read_failed(file.path(), line, file.reason());
}

// The message functions of MSG_DCALC and the registration of their ids.
#include "ddb/dcalc/dcalc_msgs.h"

#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg.h"
#include "platform/msg/msg_read_error.h"

namespace {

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

void dcalc_read_failed(const std::string& file, int line, const std::string& reason) {
    MSG_POST* message = MSG_DCALC::E::READ_FAILED(file, line, reason.c_str());
    const std::string text = message->get_user_text();
    msg_post(message, nullptr);
    throw MSG_READ_ERROR_EXCEPTION(text);
}

// The message functions of MSG_AMM and the registration of the module's ids.
#include "db/amm/amm_msgs.h"

#include "platform/mem/mem_initializer.h"

namespace {

MEM_INITIALIZER s_mem_initializer("AMM");

constexpr MSG_TABLE_ROW s_rows[] = {
#define AMM_MSG MSG_TABLE_ROW_OF
#include "db/amm/amm_msgs.def"
#undef AMM_MSG
};
MSG_TABLE_REGISTER(s_rows);

}  // namespace

namespace MSG_AMM {

#define AMM_MSG MSG_TABLE_DEFINE
#include "db/amm/amm_msgs.def"
#undef AMM_MSG

MSG_TABLE_DEFINE_DEBUG_MSG("AMM")

MSG_TABLE_REGISTRATION get_registration() { return s_msg_table.registration(); }

}  // namespace MSG_AMM

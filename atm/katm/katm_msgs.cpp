// The message functions of MSG_KATM and the registration of the module's ids,
// expanded from the table atm/katm/katm_msgs.def (platform/msg/msg_table.h).
#include "atm/katm/katm_msgs.h"

#include "platform/mem/mem_initializer.h"

namespace {

MEM_INITIALIZER s_mem_initializer("KATM");

constexpr MSG_TABLE_ROW s_rows[] = {
#define KATM_MSG MSG_TABLE_ROW_OF
#include "atm/katm/katm_msgs.def"
#undef KATM_MSG
};
MSG_TABLE_REGISTER(s_rows);

}  // namespace

namespace MSG_KATM {

#define KATM_MSG MSG_TABLE_DEFINE
#include "atm/katm/katm_msgs.def"
#undef KATM_MSG

MSG_TABLE_DEFINE_DEBUG_MSG("KATM")

REGISTRATION get_registration() { return s_msg_table.registration(); }

}  // namespace MSG_KATM

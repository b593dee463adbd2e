// The user messages of the atom modification manager, module MSG_AMM.
//
// One function per message (table db/amm/amm_msgs.def), named by its kind and
// name; it builds a new, unposted message object with its text and id. The
// caller owns it, posts it and deletes it.
//
//     MSG_E* msg = MSG_AMM::E::AMM_ATOM_MOD_CARRY_CHAIN("register packing", "top|u1|reg");
//
// Information and warning functions answer a null message (MSG_I_NULL,
// MSG_W_NULL) when their id is suppressed. DEBUG_MSG builds a debug message
// of module "AMM" at the given level or at level 2.
#pragma once

#include "platform/msg/msg_table.h"

namespace MSG_AMM {

#define AMM_MSG MSG_TABLE_DECLARE
#include "db/amm/amm_msgs.def"
#undef AMM_MSG

MSG_TABLE_DECLARE_DEBUG_MSG

// The ids as registered at load (ascending) with their kind codes.
MSG_TABLE_REGISTRATION get_registration();

}  // namespace MSG_AMM

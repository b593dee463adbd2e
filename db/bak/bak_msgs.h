// The user messages of the engineering-change fixes, module MSG_BAK.
//
// One function per message (table db/bak/bak_msgs.def), named by its kind and
// name; it builds a new message object, fills its text with the arguments in
// order, gives it its id and returns it. The caller owns it: it may attach
// sub-messages, posts it and deletes it.
//
//     MSG_E* msg = MSG_BAK::E::BAK_DATABASE_VERSION_OUTSIDE_EXPECTED_RANGE("to PCIe IP settings", "16.0.2", "16.1.1");
//     msg->post();
//     delete msg;
//
// - Errors are always built.
// - Information and warning functions first ask the default index
//   (MSG_INDEX::get_default_index()) whether their id is suppressed; a
//   suppressed message comes back as MSG_I_NULL / MSG_W_NULL, which posts
//   nothing and whose text is never filled.
// - DEBUG_MSG builds a debug message of module "BAK" filled printf-style, at
//   the given level or at level 2.
//
// Both libraries of the fixes (libeco, libeco_routing) compile this unit and
// register the nine ids at load, in the table's order.
#pragma once

#include "platform/msg/msg_table.h"

namespace MSG_BAK {

#define BAK_MSG MSG_TABLE_DECLARE
#include "db/bak/bak_msgs.def"
#undef BAK_MSG

MSG_TABLE_DECLARE_DEBUG_MSG

// The ids as registered at load, in registration order, with their kind
// codes (0 error, 1 information, 2 warning).
MSG_TABLE_REGISTRATION get_registration();

}  // namespace MSG_BAK

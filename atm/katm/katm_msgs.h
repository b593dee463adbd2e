// The user messages of design_db_tool, module MSG_KATM.
//
// Every message is one function, named by its kind and its name, that builds
// a new message object and returns it; the caller owns it, may clear its flag,
// posts it and deletes it:
//
//   MSG_E* msg = MSG_KATM::E::INVALID_PROJECT_NAME(project);
//   msg->post();
//   delete msg;
//
//   msg_post(MSG_KATM::I::GENERATED_RCF_FILE(file_name), nullptr);   // the same in one call
//
// - MSG_KATM::E (errors) always builds the message.
// - MSG_KATM::I and MSG_KATM::W first ask the default index
//   (MSG_INDEX::get_default_index()) whether the id is suppressed; a
//   suppressed message comes back as MSG_I_NULL / MSG_W_NULL, which posts
//   nothing and whose text is never built.
// - The arguments are the texts of the placeholders "%1!s!", "%2!s!" in order.
//
// The rows (kind, name, id, argument count, text) are one data table,
// atm/katm/katm_msgs.def; the module's ids are registered with the message
// service at load (katm_msgs.cpp). Both expansions come from
// platform/msg/msg_table.h, which other libraries' message tables share.
//
// MSG_KATM::DEBUG_MSG builds a debug message (printf-style format) of the
// module "KATM", at the given level or at level 2.
#pragma once

#include "platform/msg/msg_table.h"

namespace MSG_KATM {

// MSG_KATM::E::<name>, MSG_KATM::I::<name>, MSG_KATM::W::<name>.
#define KATM_MSG MSG_TABLE_DECLARE
#include "atm/katm/katm_msgs.def"
#undef KATM_MSG

// A debug message of module "KATM": at `level`, or at level 2.
MSG_TABLE_DECLARE_DEBUG_MSG

// The module's registration table (ascending ids, kind codes 0 error,
// 1 information, 2 warning), as registered at load.
using REGISTRATION = MSG_TABLE_REGISTRATION;
REGISTRATION get_registration();

}  // namespace MSG_KATM

// The user messages of the project plug-in, module MSG_MDB.
//
// One function per message (table sys/mdb/mdb_msgs.def) builds a new
// message object without report, with its text and id; the caller posts it
// with no parent, reads a question's answer from the post and deletes it
// (msg_post does all three):
//
//     int const answer = msg_post(MSG_MDB::YN::ORGANIZE_KSF(), nullptr);   // 6, 7, or another number
//
// I::TCL_OUTPUT comes back as the null information message (no text, no
// id, posting shows nothing) while its id is suppressed in the default
// index. MSG_MDB::DEBUG_MSG builds a debug message of module "MDB" filled
// printf-style (level 2 when none is given). Only the ids of E::TCL_OUTPUT
// (296024, error) and I::TCL_OUTPUT (296025, information) are registered
// with the message service at load (mdb_msgs.cpp).
#pragma once

#include "platform/msg/msg_table.h"

#include <string>

namespace MSG_MDB {

#define MDB_MSG MSG_TABLE_DECLARE
#include "sys/mdb/mdb_msgs.def"
#undef MDB_MSG

MSG_TABLE_DECLARE_DEBUG_MSG

}  // namespace MSG_MDB

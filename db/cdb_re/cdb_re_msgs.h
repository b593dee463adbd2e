// The user messages of the routing-element library, module MSG_CDB_RE.
//
// One function per message (table db/cdb_re/cdb_re_msgs.def) builds a new
// message object without report, with its text and id; the caller owns it
// until it posts it:
//
//   msg_post(MSG_CDB_RE::E::BAD_RE_INPUT(location, source1, source2), report);   // posts and deletes
//
// MSG_CDB_RE::DEBUG_MSG builds a debug message of module "CDB_RE" filled
// printf-style, at the given level or at level 2.
//
// Posting: msg_post(MSG_POST*, MSG_REPORT*) (platform/msg/msg.h) attaches the
// report, posts, deletes the message and returns the post's result;
// msg_post<VELMORA_ERRC>(error, flag, report) (platform/msg/velmora_error.h)
// posts an error-code object as a message. The module's ids are registered
// with the message service at load (cdb_re_msgs.cpp).
#pragma once

#include "platform/msg/msg_table.h"
#include "platform/msg/velmora_error.h"

namespace MSG_CDB_RE {

// MSG_CDB_RE::E::BAD_RE_INPUT(location, source1, source2), MSG_CDB_RE::E::BAD_RE_INPUT_NO_LOC().
#define CDB_RE_MSG MSG_TABLE_DECLARE
#include "db/cdb_re/cdb_re_msgs.def"
#undef CDB_RE_MSG

MSG_TABLE_DECLARE_DEBUG_MSG

}  // namespace MSG_CDB_RE

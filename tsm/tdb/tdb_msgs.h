// The user messages of the timing netlist library, module MSG_TDB.
//
// One function per message (table tsm/tdb/tdb_msgs.def) builds a new message
// object without report, with its text and id; the caller owns it until it
// posts it:
//
//   msg_post(MSG_TDB::W::UNSUPPORTED_LATCH_TYPE(count), report);   // posts and deletes
//
// Warnings and infos whose id the default message index suppresses come back
// as null messages, whose posting prints nothing; errors are always built.
// MSG_TDB::DEBUG_MSG builds a debug message of module "TDB" filled
// printf-style, at the given level or at level 2. The ids are registered with
// the message service at load (tdb_msgs.cpp).
#pragma once

#include "platform/msg/msg_table.h"

namespace MSG_TDB {

#define TDB_MSG MSG_TABLE_DECLARE
#include "tsm/tdb/tdb_msgs.def"
#undef TDB_MSG

MSG_TABLE_DECLARE_DEBUG_MSG

}  // namespace MSG_TDB

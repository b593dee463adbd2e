// The user messages of the report-database Python module, module MSG_RDB.
//
//   msg_post(MSG_RDB::E::INVALID_SNAPSHOT_NAME(name), nullptr);   // posts and deletes
//
// MSG_RDB::DEBUG_MSG builds a debug message filled printf-style, at the given
// level or at level 2; the module's debug messages carry the empty module tag.
// Id 19023 is registered with the message service at load (rdb_msgs.cpp).
#pragma once

#include "platform/msg/msg_table.h"

namespace MSG_RDB {

#define RDB_MSG MSG_TABLE_DECLARE
#include "python/report_db/rdb_msgs.def"
#undef RDB_MSG

MSG_TABLE_DECLARE_DEBUG_MSG

}  // namespace MSG_RDB

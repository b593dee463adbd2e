// The message functions of MSG_TDB and the registration of their ids.
#include "tsm/tdb/tdb_msgs.h"

#include "platform/mem/mem_initializer.h"

namespace {

MEM_INITIALIZER s_mem_initializer("TDB");

constexpr MSG_TABLE_ROW s_rows[] = {
#define TDB_MSG MSG_TABLE_ROW_OF
#include "tsm/tdb/tdb_msgs.def"
#undef TDB_MSG
};
MSG_TABLE_REGISTER(s_rows);

}  // namespace

namespace MSG_TDB {

#define TDB_MSG MSG_TABLE_DEFINE
#include "tsm/tdb/tdb_msgs.def"
#undef TDB_MSG

MSG_TABLE_DEFINE_DEBUG_MSG("TDB")

}  // namespace MSG_TDB

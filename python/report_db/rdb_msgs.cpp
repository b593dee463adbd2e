// The message table of the report-database Python module and its registration at load.
#include "python/report_db/rdb_msgs.h"

#include "platform/mem/mem_initializer.h"

namespace {
MEM_INITIALIZER s_mem_initializer("");
constexpr MSG_TABLE_ROW s_rows[] = {
#define RDB_MSG MSG_TABLE_ROW_OF
#include "python/report_db/rdb_msgs.def"
#undef RDB_MSG
};
MSG_TABLE_REGISTER(s_rows);
}  // namespace

namespace MSG_RDB {
#define RDB_MSG MSG_TABLE_DEFINE
#include "python/report_db/rdb_msgs.def"
#undef RDB_MSG
MSG_TABLE_DEFINE_DEBUG_MSG("")
}  // namespace MSG_RDB

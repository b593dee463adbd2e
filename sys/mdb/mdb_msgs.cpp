// The message functions of MSG_MDB and the registration of their ids.
#include "sys/mdb/mdb_msgs.h"

#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg.h"

namespace {

MEM_INITIALIZER s_mem_initializer("MDB");

constexpr MSG_TABLE_ROW s_rows[] = {
#define MDB_MSG MSG_TABLE_ROW_OF
#include "sys/mdb/mdb_msgs.def"
#undef MDB_MSG
};
MSG_TABLE_REGISTER(s_rows);

}  // namespace

namespace MSG_MDB {

#define MDB_MSG MSG_TABLE_DEFINE
#include "sys/mdb/mdb_msgs.def"
#undef MDB_MSG

MSG_TABLE_DEFINE_DEBUG_MSG("MDB")

}  // namespace MSG_MDB

// The message functions of MSG_CDB_RE and the registration of the module's
// ids, expanded from the table db/cdb_re/cdb_re_msgs.def.
#include "db/cdb_re/cdb_re_msgs.h"

#include "platform/mem/mem_initializer.h"

namespace {

MEM_INITIALIZER s_mem_initializer("CDB_RE");

constexpr MSG_TABLE_ROW s_rows[] = {
#define CDB_RE_MSG MSG_TABLE_ROW_OF
#include "db/cdb_re/cdb_re_msgs.def"
#undef CDB_RE_MSG
};
MSG_TABLE_REGISTER(s_rows);

}  // namespace

namespace MSG_CDB_RE {

#define CDB_RE_MSG MSG_TABLE_DEFINE
#include "db/cdb_re/cdb_re_msgs.def"
#undef CDB_RE_MSG

MSG_TABLE_DEFINE_DEBUG_MSG("CDB_RE")

}  // namespace MSG_CDB_RE

// The error-object post is part of the library's message unit.
template bool msg_post<VELMORA_ERRC>(VELMORA_ERROR<VELMORA_ERRC> const& error, bool flag, MSG_REPORT* report);

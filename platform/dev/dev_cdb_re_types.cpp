// Debug names of the routing-element types, from their table.
#include "platform/dev/dbs_translator.h"
#include "platform/dev/dev_name_rows.h"

namespace {

constexpr DEV_NAME_ROW s_cdb_re_type_rows[] = {
#define DEV_CDB_RE_TYPE(name, value, text) {value, text},
#include "platform/dev/dev_cdb_re_types.def"
#undef DEV_CDB_RE_TYPE
};

}  // namespace

const char* DBS_TRANSLATOR::get_debug_string_name(CDB_RE_TYPE re_type) const {
    for (const DEV_NAME_ROW& row : s_cdb_re_type_rows) {
        if (row.value == re_type) return row.text;
    }
    return "<unknown>";
}

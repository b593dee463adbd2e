// The four module functions of report_db_py.
#include "python/report_db/report_db.h"

#include "platform/gen/gen_process.h"
#include "platform/mem/mem_initializer.h"
#include "platform/rdb/rdb_report_gen_json.h"
#include "python/report_db/rdb_msgs.h"

#include <cstring>
#include <utility>

namespace {
MEM_INITIALIZER s_mem_initializer("");
}  // namespace

bool load_report(std::string /*revision_name*/, std::string snapshot_str) {
    if (gen_get_is_velmora_exe()) return true;
    if (!snapshot_str.empty()) {
        for (const char* name : RDB_SNAPSHOT_NAMES) {
            if (snapshot_str == name) return true;
        }
    }
    // The message takes the name as a zero-terminated text.
    msg_post(MSG_RDB::E::INVALID_SNAPSHOT_NAME(std::string(snapshot_str.c_str())), nullptr);
    return false;
}

void unload_report() {}

RDB_JSON_TEXT get_toc_dict(std::string revision_name) {
    const RDB_REPORT_GEN_JSON generator;
    return RDB_JSON_TEXT{generator.get_json_toc(revision_name)};
}

RDB_JSON_TEXT get_panel_dict(std::string revision_name, std::string panel_name) {
    const RDB_REPORT_GEN_JSON generator;
    return RDB_JSON_TEXT{generator.get_json_panel(revision_name, panel_name)};
}

// The report database's path (see rdb_report.h).
#include "platform/rdb/rdb_report.h"

#include <mutex>

namespace {

std::mutex s_mutex;

std::vector<KDB_PATH>& rdb_paths() {
    static std::vector<KDB_PATH> s_paths;
    return s_paths;
}

}  // namespace

void RDB_REPORT::set_kdb_path(const KDB_PATH& path) {
    std::lock_guard lock(s_mutex);
    rdb_paths().push_back(path);
}

std::vector<KDB_PATH> RDB_REPORT::get_kdb_paths_for_test() {
    std::lock_guard lock(s_mutex);
    return rdb_paths();
}

void RDB_REPORT::reset_for_test() {
    std::lock_guard lock(s_mutex);
    rdb_paths().clear();
}

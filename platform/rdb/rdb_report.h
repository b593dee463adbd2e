// The process's report database, as the dialogs that read reports use it:
// the database is pointed at one snapshot of a revision by its path
// (set_kdb_path), after which reports are read from there. Each path set is
// recorded for the tests.
//
//     RDB_REPORT::set_kdb_path(KDB_PATH({"v", "l", "n", "1", "source", "", ""}));
//     RDB_REPORT::get_kdb_paths_for_test().back();
//
// Thread-safe.
#pragma once

#include "platform/pdb/kdb_model.h"

#include <vector>

class RDB_REPORT {
  public:
    static void set_kdb_path(const KDB_PATH& path);

    // Test API: every path set, in order, and a fresh start.
    static std::vector<KDB_PATH> get_kdb_paths_for_test();
    static void reset_for_test();
};

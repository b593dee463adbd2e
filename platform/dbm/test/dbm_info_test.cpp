/*
 * Runs the version queries on real files in a temporary directory. A table pairs file texts with
 * the expected answers, a file from write_current is then read back, and finally files that cannot
 * be read to their end must be refused by both queries.
 */
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/dbm/dbm_info.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/fio/test/fio_hostile_files.h"

namespace {

TEST(DbmInfo, VersionChecksOfDatabaseInformationFiles) {
    const FIO_TEMP_DIR dir("dbm_test");
    struct CASE {
        const char* text;  // null: no file
        bool consistent;
        int index;
    };
    // The two answers are expected separately because an inconsistent file can still have an
    // index: index 2 with version 3.0 yields false and 2.
    CASE const cases[] = {
        {"# written\nversion_index=3\nversion = 3.0\n", true, 3},
        {"version_index=2\nversion=2.0\n", true, 2},   // older, but consistent
        {"version_index=2\nversion=3.0\n", false, 2},  // release text of another index
        {"version_index=9\nversion=9.0\n", false, 9},  // no release had that index
        {"version_index=x3\nversion=3.0\n", false, -1},
        {"version=3.0\n", false, -1},
        {"", false, -1},
        {nullptr, false, -1},
    };
    int n = 0;
    for (auto const& c : cases) {
        // A new name per case keeps the null case from finding an earlier case's file.
        std::string const file = (dir / ("f" + std::to_string(n++) + ".db_info")).string();
        // The temporary stream closes at the end of this statement, so the text is on file before
        // the queries open it.
        if (c.text != nullptr) std::ofstream(file) << c.text;
        SCOPED_TRACE(c.text != nullptr ? c.text : "(no file)");
        EXPECT_EQ(DBM_INFO::is_version_consistent(file, false, false), c.consistent);
        EXPECT_EQ(DBM_INFO::get_version_index(file), c.index);
    }
    std::string const current = (dir / "current.db_info").string();
    // Fatal on failure, since the next two checks read this file.
    ASSERT_TRUE(DBM_INFO::write_current(current));
    EXPECT_TRUE(DBM_INFO::is_version_consistent(current, false, false));
    EXPECT_EQ(DBM_INFO::get_version_index(current), ver_get_current_version_index_number());
    // What cannot be read to its end is no information file, even after
    // good lines.
    const FIO_HOSTILE_FILES hostile((dir / "hostile").string());
    std::vector<FIO_HOSTILE_FILE> files = hostile.all();
    files.push_back({"good lines, then one past 1 MiB",
                     hostile.with_line_past_limit("late", "version_index=3\nversion=3.0\n"), ""});
    for (const FIO_HOSTILE_FILE& file : files) {
        SCOPED_TRACE(file.what);
        EXPECT_FALSE(DBM_INFO::is_version_consistent(file.path, false, false));
        EXPECT_EQ(DBM_INFO::get_version_index(file.path), -1);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace

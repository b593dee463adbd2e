#include "platform/fio/test/fio_temp_dir.h"
#include "platform/dbm/dbm_info.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

TEST(DbmInfo, VersionChecksOfDatabaseInformationFiles) {
    const FIO_TEMP_DIR dir("dbm_test");
    struct CASE {
        const char* text;  // null: no file
        bool consistent;
        int index;
    };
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
        std::string const file = (dir / ("f" + std::to_string(n++) + ".db_info")).string();
        if (c.text != nullptr) std::ofstream(file) << c.text;
        SCOPED_TRACE(c.text != nullptr ? c.text : "(no file)");
        EXPECT_EQ(DBM_INFO::is_version_consistent(file, false, false), c.consistent);
        EXPECT_EQ(DBM_INFO::get_version_index(file), c.index);
    }
    std::string const current = (dir / "current.db_info").string();
    ASSERT_TRUE(DBM_INFO::write_current(current));
    EXPECT_TRUE(DBM_INFO::is_version_consistent(current, false, false));
    EXPECT_EQ(DBM_INFO::get_version_index(current), ver_get_current_version_index_number());
    std::filesystem::remove_all(dir);
}

}  // namespace

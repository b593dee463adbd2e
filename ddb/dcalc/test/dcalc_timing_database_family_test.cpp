// The family whose installed timing models a database reads, and the
// installed archive names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_timing_database.h"
#include "ddb/dcalc/test/dcalc_test_util.h"
#include "platform/msg/msg_debug.h"
#include "platform/msg/test/msg_expect_internal_error.h"
#include "platform/msg/test/msg_test_scope.h"

namespace {

// Plain family numbers cast to the enum; the file names expected below tie 28 to brambleridge and
// 48 to jadeon.
constexpr DEV_FAMILY_ENUM F15 = static_cast<DEV_FAMILY_ENUM>(15), F28 = static_cast<DEV_FAMILY_ENUM>(28),
                          F48 = static_cast<DEV_FAMILY_ENUM>(48), F50 = static_cast<DEV_FAMILY_ENUM>(50);

// Points the installed data folder at `folder` for the scope.
struct DATA_FOLDER {
    // The 1 lets setenv replace an existing value. The destructor removes the variable and does
    // not bring back an earlier folder, so nothing should rely on an outer scope after an inner
    // one has ended.
    explicit DATA_FOLDER(const std::string& folder) { setenv("DD_DDB_DATA_DIR", folder.c_str(), 1); }
    ~DATA_FOLDER() { unsetenv("DD_DDB_DATA_DIR"); }
};

// Counts lines, not occurrences: a line that holds the text twice adds one.
int debug_lines_containing(const std::string& text) {
    int count = 0;
    for (const MSG_DEBUG_LINE& line : msg_debug_capture_lines()) count += line.text.find(text) != std::string::npos;
    return count;
}

using DcalcTimingDatabaseFamily = MSG_TEST_SCOPE;

}  // namespace

TEST_F(DcalcTimingDatabaseFamily, OverriddenFamilies) {
    set("msg_debug_level_DCALC", "2");
    // Declared before the folder scope because that scope takes its path, and it has to exist for
    // the F50 row.
    const DCALC_TEMP_WORKING_DIRECTORY dir;
    const DATA_FOLDER data(dir.path().string());
    struct CASE {
        DEV_FAMILY_ENUM family;
        DCALC_TIMING_DB_VERSION_ENUM version;
        const char* override_text;
        DEV_FAMILY_ENUM expected;
    } const cases[] = {
        {F28, VERSION_FAMILY_OVERRIDE, "", F48},  // brambleridge reads jadeon's models
        {F28, VERSION_FAMILY_OVERRIDE, "wyvernel", F48},
        {F28, VERSION_DEFAULT, "", F28},
        {F50, VERSION_DEFAULT, "", F50},  // its data folder exists
        {F15, VERSION_DEFAULT, "JADEON", F48},
        {F15, VERSION_DEFAULT, "no such family", F15},
    };
    for (const CASE& c : cases) {
        EXPECT_EQ(DCALC_TIMING_DATABASE::get_overridden_family_enum(c.family, c.version, c.override_text), c.expected)
            << c.family << " " << c.override_text;
    }
    // Two rows turn F28 into F48, yet the banner appears a single time.
    EXPECT_EQ(debug_lines_containing("Use Jadeon models for Bramble Ridge"), 1);  // the banner once
    EXPECT_EQ(debug_lines_containing("Warning: Unrecognized family override 'no such family', expected an existing "
                                     "family with name in format such as Jadeon. Ignoring override."),
              1);

    const DATA_FOLDER missing((dir.path() / "missing").string());
    // The same call gave F50 in the table above; with a data folder that does not exist the family
    // falls back to F15.
    EXPECT_EQ(DCALC_TIMING_DATABASE::get_overridden_family_enum(F50, VERSION_DEFAULT, ""), F15);
}

TEST_F(DcalcTimingDatabaseFamily, InstalledModelFiles) {
    const DCALC_TEMP_WORKING_DIRECTORY dir;
    const DATA_FOLDER data(dir.path().string());
    std::string path;
    EXPECT_TRUE(
        DCALC_TIMING_DATABASE::get_default_timing_model_installed_file(F48, "LAB_Cell", path, false, VERSION_DEFAULT));
    // The block type is written in lower case: "LAB_Cell" becomes lab_cell.
    EXPECT_EQ(path, dir.path().string() + "/ddb_jadeon_lab_cell_model");
    DCALC_TIMING_DATABASE::get_default_timing_model_installed_file(F28, "lab", path, false, VERSION_FAMILY_OVERRIDE);
    EXPECT_EQ(path, dir.path().string() + "/ddb_jadeon_lab_model");
    // With the flag set the family keeps its own name, although the version is the one that led to
    // jadeon in the call before.
    DCALC_TIMING_DATABASE::get_default_timing_model_installed_file(F28, "lab", path, true, VERSION_FAMILY_OVERRIDE);
    EXPECT_EQ(path, dir.path().string() + "/ddb_brambleridge_lab_model");
    // An invalid family has no name to build a path from and is an internal error, not a false
    // result.
    MSG_EXPECT_INTERNAL_ERROR_IN(DCALC_TIMING_DATABASE::get_default_timing_model_installed_file(
                                     DEV_FAMILY_INVALID, "lab", path, false, VERSION_DEFAULT),
                                 "DCALC", "family_enum != DEV_FAMILY_INVALID", "ddb/dcalc/dcalc_timing_database");
}

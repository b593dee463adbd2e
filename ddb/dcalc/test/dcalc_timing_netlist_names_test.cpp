// The name tables of timing-corner keys: temperatures and timing-database
// versions both ways, and the invalid value and name of each.
#include <gtest/gtest.h>

#include <string>

#include "ddb/dcalc/dcalc_timing_netlist_names.h"

// Checks each row in both directions. Negative temperatures are spelled with a leading "n", so -40
// is "n40".
TEST(DcalcNetlistNames, Temperatures) {
    const TDB_FSA<std::int32_t>& names = dcalc_temperature_names();
    const struct {
        std::int32_t value;
        const char* name;
    } table[] = {{-55, "n55"}, {-45, "n45"}, {-40, "n40"}, {0, "0"},
                 {85, "85"},   {100, "100"}, {110, "110"}, {125, "125"}};
    for (const auto& row : table) {
        EXPECT_EQ(names.lookup_enum(row.name), row.value) << row.name;
        EXPECT_EQ(std::string(names.lookup_string(row.value)), row.name);
    }
    // Neither a minus sign nor a capital N is accepted; both give the invalid value.
    EXPECT_EQ(names.lookup_enum("-40"), DCALC_INVALID_TEMPERATURE);
    EXPECT_EQ(names.lookup_enum("N40"), DCALC_INVALID_TEMPERATURE);
    // 25 is a plausible temperature but not in the table, so it gets the invalid name.
    EXPECT_EQ(std::string(names.lookup_string(25)), "DCALC_INVALID_TEMPERATURE");
    // The largest 32-bit signed integer, which no row of the table uses.
    EXPECT_EQ(DCALC_INVALID_TEMPERATURE, 2147483647);
}

// VERSION_DEFAULT is both a real entry and the answer for anything unknown, so a caller cannot
// tell the two apart from the result.
TEST(DcalcNetlistNames, Versions) {
    const TDB_FSA<DCALC_TIMING_DB_VERSION_ENUM>& names = dcalc_version_names();
    EXPECT_EQ(names.lookup_enum("1"), VERSION_1);
    EXPECT_EQ(std::string(names.lookup_string(VERSION_1)), "1");
    for (const auto& [value, name] :
         {std::pair{VERSION_HS, "VERSION_HS"}, std::pair{VERSION_LP, "VERSION_LP"},
          std::pair{VERSION_HSSI_LV, "VERSION_HSSI_LV"}, std::pair{VERSION_HSSI_MV, "VERSION_HSSI_MV"},
          std::pair{VERSION_HSSI_HV, "VERSION_HSSI_HV"}, std::pair{VERSION_PROTO, "VERSION_PROTO"},
          std::pair{VERSION_FAMILY_OVERRIDE, "VERSION_FAMILY_OVERRIDE"},
          std::pair{VERSION_DEFAULT, "VERSION_DEFAULT"}}) {
        EXPECT_EQ(names.lookup_enum(name), value) << name;
        EXPECT_EQ(std::string(names.lookup_string(value)), name);
    }
    // VERSION_1 is spelled "1" in the table, so its enumerator name is unknown and falls back to
    // the default, as does a name in lower case.
    EXPECT_EQ(names.lookup_enum("VERSION_1"), VERSION_DEFAULT);
    EXPECT_EQ(names.lookup_enum("version_hs"), VERSION_DEFAULT);
    EXPECT_EQ(std::string(names.lookup_string(static_cast<DCALC_TIMING_DB_VERSION_ENUM>(42))), "VERSION_DEFAULT");
}

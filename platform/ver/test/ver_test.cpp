// The version service: release offsets of version texts and the fields of a version index.
#include "platform/ver/ver.h"

#include <gtest/gtest.h>

namespace {

TEST(Ver, OffsetOfVersionText) {
    struct CASE {
        const char* text;
        int offset;
    };
    const CASE cases[] = {
        {"4.1", 0},   {"4.2", 1},     {"4.3", 255},           {"5.0", 2},     {"16.0", 24},  {"16.1", 25},
        {"17.1", 27}, {"16.0.2", 24}, {"17.1 Build 203", 27}, {"", -1},       {"16", -1},    {"16.", -1},
        {"3.1", -1},  {"16.1a", -1},  {" 16.1", -1},          {"131.1", 255}, {"132.0", -1},
    };
    for (const CASE& c : cases) EXPECT_EQ(ver_get_version_offset(c.text), c.offset) << c.text;
}

TEST(Ver, FieldsOfVersionIndex) {
    int const index = static_cast<int>((25u << 24) | (203u << 8));
    EXPECT_EQ(ver_get_version_offset_from_version_index(index), 25);
    EXPECT_EQ(ver_get_build_number_from_version_index(index), 203);
    // The top byte is read unsigned: -1 has offset 255 and build 65535.
    EXPECT_EQ(ver_get_version_offset_from_version_index(-1), 255);
    EXPECT_EQ(ver_get_build_number_from_version_index(-1), 65535);
    EXPECT_EQ(ver_get_version_offset_from_version_index(0), 0);
}

}  // namespace

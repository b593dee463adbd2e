// Routing-element types: the illegal type lies above every real type and
// every type has a debug name.
#include <gtest/gtest.h>

#include "platform/dev/dbs_translator.h"

TEST(DevCdbReType, illegal_type_and_debug_names) {
    const DBS_TRANSLATOR t;
    EXPECT_EQ(dev_get_illegal_cdb_re_type(), CDB_RE_TYPE_ILLEGAL);
    EXPECT_LT(CDB_RE_TYPE_CLOCK_MUX, dev_get_illegal_cdb_re_type());
    EXPECT_STREQ(t.get_debug_string_name(CDB_RE_TYPE_H_WIRE), "H_WIRE");
    EXPECT_STREQ(t.get_debug_string_name(dev_get_illegal_cdb_re_type()), "ILLEGAL_RE_TYPE");
    EXPECT_STREQ(t.get_debug_string_name(static_cast<CDB_RE_TYPE>(-1)), "<unknown>");
}

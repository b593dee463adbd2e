/*
 * A single check pins the illegal id to minus one.
 */
#include <gtest/gtest.h>

#include "tsm/tdb/tdb_fwd.h"

TEST(TdbFwd, IllegalIdIsMinusOne) { EXPECT_EQ(TDB_ILLEGAL_ID, -1); }

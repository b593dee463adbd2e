// The configuration database's symbol table is interned at load.
#include <gtest/gtest.h>

#include <string>

#include "platform/ksym/ksym.h"

namespace {

struct ROW {
    KSYM ns;
    const char* text;
};

TEST(U2B2CfgKsym, EveryRowIsInternedAtLoad) {
    // Looked up without adding: only the library's load can have made them.
    const ROW rows[] = {
#define U2B2_CFG_KSYM(GROUP, IDENTIFIER, NAMESPACE, TEXT) {KSYM::from_id(NAMESPACE), TEXT},
#define U2B2_CFG_KSYM_NAMED(GROUP, IDENTIFIER, NAMESPACE_NAME, TEXT) {KSYM::use_namespace(NAMESPACE_NAME), TEXT},
#include "db/u2b2/u2b2_cfg_ksym_auto.def"
#undef U2B2_CFG_KSYM_NAMED
#undef U2B2_CFG_KSYM
    };
    EXPECT_EQ(std::size(rows), 288u);
    for (const ROW& row : rows) EXPECT_FALSE(KSYM::get(row.ns, row.text) == KSYM()) << row.text;
    EXPECT_FALSE(KSYM::get(KSYM::from_id(5), "HSLP_TILE_SETTING") == KSYM());
    EXPECT_TRUE(KSYM::get(KSYM::from_id(KSYM_NAMESPACE_BCM), "HSLP_TILE_SETTING") == KSYM());
    EXPECT_FALSE(KSYM::get(KSYM::use_namespace("A2C"), "LUTMASK") == KSYM());
    EXPECT_FALSE(KSYM::get(KSYM::use_namespace("REGISTER"), "c2f_master_reg") == KSYM());
    EXPECT_FALSE(KSYM::get(KSYM::from_id(KSYM_NAMESPACE_BCM), "leima[0]") == KSYM());
}

}  // namespace

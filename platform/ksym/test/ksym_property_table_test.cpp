// Tests of the symbol-valued property tables.
#include "platform/ksym/ksym_property_table.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Takes one table through its whole life in order, so each check rests on the steps before it. Key
// b is set before a, yet the listing must come back in ascending symbol order; std::min and
// std::max keep that expectation independent of which key was interned first. Setting a twice must
// still list it once, and erasing it leaves only b, hence the final size of 1.
TEST(KsymPropertyTable, set_overwrite_and_list_by_selector) {
    const KSYM ns = KSYM::use_namespace("ksym_property_table_test");
    const KSYM a = KSYM::use(ns, "a");
    const KSYM b = KSYM::use(ns, "b");
    const KSYM v1 = KSYM::use(ns, "v1");
    const KSYM v2 = KSYM::use(ns, "v2");
    std::unique_ptr<KSYM_PROPERTY_TABLE> table(KSYM_PROPERTY_TABLE::create());
    EXPECT_FALSE(table->has_value(a));
    EXPECT_TRUE(table->get_symbol_value(a).is_null());

    table->set_symbol_value(b, v1);
    table->set_symbol_value(a, v1);
    table->set_symbol_value(a, v2);  // a later value wins
    EXPECT_TRUE(table->has_value(a));
    EXPECT_EQ(table->get_symbol_value(a), v2);
    EXPECT_EQ(table->get_symbol_value(b), v1);

    std::vector<KSYM> keys{v1};  // appended to, not cleared
    table->get_keys(KSYM_PROPERTY_TABLE::SYMBOL_VALUES, keys);
    std::vector<KSYM> expected{v1, std::min(a, b), std::max(a, b)};
    EXPECT_EQ(keys, expected);
    std::vector<KSYM> none;
    table->get_keys(1, none);
    EXPECT_TRUE(none.empty());

    EXPECT_TRUE(table->erase(a));
    EXPECT_FALSE(table->erase(a));
    EXPECT_EQ(table->size(), 1u);
}

}  // namespace

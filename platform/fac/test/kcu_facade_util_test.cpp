// The current facade and the project options read through it.
#include <gtest/gtest.h>

#include <memory>

#include "platform/fac/kcu_facade_util.h"
#include "platform/hdb/hdb_option.h"

namespace {

TEST(KcuFacadeUtil, CurrentFacadeUntilResetOrDestroyed) {
    KCU_FACADE_UTIL& util = KCU_FACADE_UTIL::get_instance();
    EXPECT_EQ(&util, &KCU_FACADE_UTIL::get_instance());
    EXPECT_EQ(util.get_facade(), nullptr);

    HDB_OPTION_INTERFACE options;
    options.set_option(ACF_VARIABLE_SYNTHESIS_SEED, 7);
    auto facade = std::make_unique<KCU_FACADE>(&options);
    util.set_facade(facade.get());
    ASSERT_EQ(util.get_facade(), facade.get());
    const HDB_DERIVED_OPTION<int>* seed = HDB_DERIVED_OPTION<int>::get_single_option(
        util.get_facade()->get_option_interface(), ACF_VARIABLE_SYNTHESIS_SEED, true);
    ASSERT_NE(seed, nullptr);
    EXPECT_EQ(seed->get_value(), 7);

    util.set_facade(nullptr);
    EXPECT_EQ(util.get_facade(), nullptr);

    // Destroying a facade that is not current leaves the current one alone;
    // destroying the current one leaves none.
    KCU_FACADE other;
    EXPECT_EQ(other.get_option_interface(), nullptr);
    util.set_facade(&other);
    facade.reset();
    EXPECT_EQ(util.get_facade(), &other);
    {
        KCU_FACADE current(&options);
        util.set_facade(&current);
    }
    EXPECT_EQ(util.get_facade(), nullptr);
}

}  // namespace

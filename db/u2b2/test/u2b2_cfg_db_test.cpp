// Tests of the layer configuration store: null configurations, replacing,
// the duplicate and missing-name errors, shared configurations, cleanup by
// type, and concurrent additions and lookups.
#include "db/u2b2/u2b2_cfg_db.h"

#include <gtest/gtest.h>
#include <tbb/parallel_for.h>

#include <atomic>
#include <string>
#include <vector>

#include "db/u2b2/test/u2b2_test_fixture.h"
#include "db/u2b2/u2b2_config.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace u2b2_test {
namespace {

// A configuration that counts its deletions.
class COUNTED_CONFIG : public U2B2_CONFIG {
  public:
    COUNTED_CONFIG(BCM_SYMBOL module_type, BCM_SYMBOL type, int* deleted)
        : U2B2_CONFIG(module_type, type, nullptr), m_deleted(deleted) {}
    ~COUNTED_CONFIG() override { ++*m_deleted; }

  private:
    int* m_deleted;
};

using U2B2CfgDbTest = U2B2Test;

TEST_F(U2B2CfgDbTest, null_replace_and_shared_configurations) {
    int deleted = 0;
    U2B2_CFG_DB db;
    db.add_config(bcm("empty"), nullptr, false);
    EXPECT_TRUE(db.config_exists(bcm("empty")));
    EXPECT_EQ(db.get_config(bcm("empty")), nullptr);
    EXPECT_FALSE(db.has_configs_of_type(BCM_SYMBOL()));

    auto* first = new COUNTED_CONFIG(bcm("mod"), bcm("lab"), &deleted);
    auto* second = new COUNTED_CONFIG(bcm("mod"), bcm("lab"), &deleted);
    db.add_config(bcm("n"), first, false);
    db.add_config(bcm("n"), second, true);  // re-bound; the former is the caller's
    EXPECT_EQ(db.get_config(bcm("n")), second);
    EXPECT_EQ(deleted, 0);
    delete first;
    deleted = 0;

    db.add_config(bcm("alias"), second, false);  // one configuration, two names
    EXPECT_TRUE(db.has_configs_of_type(bcm("mod")));
    EXPECT_FALSE(db.has_configs_of_type(bcm("lab")));  // the module type, not the BCM type
    db.cleanup();
    EXPECT_EQ(deleted, 1);
    for (const char* name : {"empty", "n", "alias"}) EXPECT_FALSE(db.config_exists(bcm(name))) << name;
    EXPECT_FALSE(db.has_configs_of_type(bcm("mod")));
}

TEST_F(U2B2CfgDbTest, duplicate_and_missing_names) {
    U2B2_CFG_DB db;
    db.add_config(bcm("n"), nullptr, false);
    const std::string name = bcm("n").cname();
    MSG_EXPECT_INTERNAL_ERROR_IN(db.add_config(bcm("n"), nullptr, false), "U2B2_CFG",
                                 "Cannot create duplicate config \"" + name + "\"", "db/u2b2/u2b2_cfg_db");
    EXPECT_FALSE(db.config_exists(bcm("absent")));  // asks without inserting
    MSG_EXPECT_INTERNAL_ERROR(db.get_config(bcm("absent")), "U2B2_CFG",
                              "Cannot find config \"" + std::string(bcm("absent").cname()) + "\"");
}

TEST_F(U2B2CfgDbTest, cleanup_by_bcm_type) {
    int deleted = 0;
    U2B2_CFG_DB db;
    auto* lab = new COUNTED_CONFIG(bcm("mod"), bcm("lab"), &deleted);
    auto* io = new COUNTED_CONFIG(bcm("mod"), bcm("io"), &deleted);
    db.add_config(bcm("lab0"), lab, false);
    db.add_config(bcm("io0"), io, false);
    db.add_config(bcm("none"), nullptr, false);

    db.cleanup(bcm("mod"));  // no configuration has that BCM type: the type set loses it all the same
    EXPECT_EQ(deleted, 0);
    EXPECT_FALSE(db.has_configs_of_type(bcm("mod")));
    db.cleanup(bcm("lab"));
    EXPECT_EQ(deleted, 1);
    EXPECT_FALSE(db.config_exists(bcm("lab0")));
    EXPECT_TRUE(db.config_exists(bcm("io0")));
    EXPECT_TRUE(db.config_exists(bcm("none")));  // null is never of a type
}  // the destructor deletes io

TEST_F(U2B2CfgDbTest, concurrent_additions_and_lookups) {
    constexpr int count = 20000;
    std::vector<KSYM> names(count);
    for (int i = 0; i < count; ++i) names[static_cast<std::size_t>(i)] = bcm("c" + std::to_string(i));
    std::vector<U2B2_CONFIG*> configs(count);
    for (auto& c : configs) c = new U2B2_CONFIG(bcm("mod"), bcm("lab"), nullptr);
    const BCM_SYMBOL mod = bcm("mod");
    U2B2_CFG_DB db;
    std::atomic<int> wrong{0};
    tbb::parallel_for(0, count, [&](int i) {
        const auto k = static_cast<std::size_t>(i);
        db.add_config(names[k], configs[k], false);
        if (db.get_config(names[k]) != configs[k]) ++wrong;
        // Names added by other threads are either absent or already theirs.
        const auto j = static_cast<std::size_t>((i * 7919) % count);
        if (db.config_exists(names[j]) && db.get_config(names[j]) != configs[j]) ++wrong;
        if (!db.has_configs_of_type(mod)) ++wrong;
    });
    EXPECT_EQ(wrong.load(), 0);
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(db.get_config(names[static_cast<std::size_t>(i)]), configs[static_cast<std::size_t>(i)]);
    }
}

}  // namespace
}  // namespace u2b2_test

// The configuration database's test fixture: the process-wide manager is
// destroyed after every test, messages are not echoed, and names are BCM
// symbols unique to the test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "db/u2b2/u2b2_cfg_db_manager.h"
#include "platform/ksym/ksym.h"
#include "platform/msg/msg.h"

namespace u2b2_test {

using BCM_SYMBOL = KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>;

class U2B2Test : public ::testing::Test {
  protected:
    void SetUp() override { m_echo = msg_set_stderr_echo(false); }
    void TearDown() override {
        U2B2_CFG_DB_MANAGER::destroy_instance();
        msg_set_stderr_echo(m_echo);
    }

    // A BCM symbol named after the test; names made in one test are made in
    // call order, so their ids ascend in that order.
    static BCM_SYMBOL bcm(const std::string& name) {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        return BCM_SYMBOL(std::string(info->test_suite_name()) + "." + info->name() + "." + name);
    }

    bool m_echo = true;
};

}  // namespace u2b2_test

// The module's messages: the read error takes the file, the line and the
// reason, and its id is registered as an error.
#include <gtest/gtest.h>

#include "ddb/dcalc/dcalc_msgs.h"
#include "platform/msg/msg.h"
#include "platform/msg/test/msg_test_scope.h"

using DcalcMsgs = MSG_TEST_SCOPE;

TEST_F(DcalcMsgs, ReadFailedNamesFileLineAndReason) {
    msg_post(MSG_DCALC::E::READ_FAILED("blocks/lab.txt", 42, "can't open file: blocks/lab.txt"), nullptr);
    const auto posted = msg_capture_messages();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].kind, MSG_KIND_ERROR);
    EXPECT_EQ(posted[0].id, 336000u);
    EXPECT_EQ(posted[0].user_text, "Cannot read blocks/lab.txt at line 42: can't open file: blocks/lab.txt");
    EXPECT_EQ(msg_registered_kind(336000), 0);
}

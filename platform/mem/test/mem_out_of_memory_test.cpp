// mem_out_of_memory ends the process with its message.
#include "platform/mem/mem_out_of_memory.h"

#include <gtest/gtest.h>

TEST(MemOutOfMemoryDeathTest, ReportsTheSizeAndAborts) {
    EXPECT_DEATH(mem_out_of_memory(123456), "Out of memory: could not allocate 123456 bytes");
}

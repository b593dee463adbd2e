// DCALC_OUTPUT_FILE: what a file written for the user tells of a failure.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "ddb/dcalc/dcalc_output_file.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/msg/msg_read_error.h"

namespace {

TEST(DcalcOutputFile, WritesReplacesAndAppends) {
    FIO_TEMP_DIR dir("dcalc_output_file_test");
    const std::string path = dir.write("out.txt", "an older and longer text\n");
    dcalc_write_output_file(path, "new\n");
    EXPECT_EQ(dir.read("out.txt"), "new\n");
    DCALC_OUTPUT_FILE more;
    ASSERT_TRUE(more.open(path, "ab"));
    more.write("more\n");
    EXPECT_TRUE(more.finish());
    EXPECT_EQ(dir.read("out.txt"), "new\nmore\n");
}

// Each failure gives the system's reason: at the open (a missing folder, a
// folder, a FIFO that no process reads, which is refused at once instead of
// blocking, an empty name) or at the flush and close (a full disk); the
// throwing form names the file.
TEST(DcalcOutputFile, FailuresGiveTheSystemsReason) {
    FIO_TEMP_DIR dir("dcalc_output_file_test");
    const std::string fifo = dir.at("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct ROW {
        std::string path;
        const char* reason;
    };
    for (const ROW& row :
         {ROW{dir.at("no/such/folder.txt"), "No such file or directory"}, ROW{dir.string(), "Is a directory"},
          ROW{fifo, "No such device or address"}, ROW{"", "the file name is empty"}}) {
        DCALC_OUTPUT_FILE file;
        EXPECT_FALSE(file.open(row.path)) << row.path;
        EXPECT_EQ(file.failure(), row.reason) << row.path;
        EXPECT_FALSE(file.finish()) << row.path;
    }
    EXPECT_FALSE(dir.exists("no"));
    if (std::filesystem::exists("/dev/full")) {
        DCALC_OUTPUT_FILE full;
        ASSERT_TRUE(full.open("/dev/full"));
        full.write("a line\n");
        EXPECT_FALSE(full.finish());
        EXPECT_EQ(full.failure(), "No space left on device");
        try {
            dcalc_write_output_file("/dev/full", "a line\n");
            ADD_FAILURE() << "/dev/full took the line";
        } catch (const MSG_READ_ERROR_EXCEPTION& e) {
            EXPECT_STREQ(e.what(), "Cannot write /dev/full: No space left on device");
        }
    }
    try {
        DCALC_OUTPUT_FILE missing(dir.at("no/such/folder.txt"));
        ADD_FAILURE() << "a missing folder was written";
    } catch (const MSG_READ_ERROR_EXCEPTION& e) {
        EXPECT_EQ(e.what(), "Cannot write " + dir.at("no/such/folder.txt") + ": No such file or directory");
    }
}

}  // namespace

// Tests of the dump request's text file: head and tail, truncate versus
// append, and the refusals that leave nothing written.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "platform/dump/dump.h"

namespace {

// Returns the whole file as text; a file that does not open gives an empty string.
std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(Dump, PrologueAndEpilogueFrameTheBodyAndModeChoosesTruncateOrAppend) {
    CDB_DUMP_STRUCT request;
    // The process id keeps test processes that run at the same time in one directory off each
    // other's file.
    request.m_text_file_name = "dump_test_" + std::to_string(::getpid()) + ".txt";
    {
        // The inner scope matters: text_epilogue flushes but does not close, and the stream's
        // destructor closes the file before it is read and reopened.
        std::ofstream file;
        ASSERT_TRUE(text_prologue(&request, file, std::ios::trunc));
        file << "body\n";
        text_epilogue(file);
    }
    const std::string once = "/* BEGIN DUMP */\nbody\n/* END DUMP */\n";
    EXPECT_EQ(read_file(request.m_text_file_name), once);
    {
        std::ofstream file;
        // Append keeps the first frame, so the file holds two complete ones; the later truncating
        // open drops both and leaves a frame without a body.
        ASSERT_TRUE(text_prologue(&request, file, std::ios::app));
        file << "body\n";
        text_epilogue(file);
    }
    EXPECT_EQ(read_file(request.m_text_file_name), once + once);
    {
        std::ofstream file;
        ASSERT_TRUE(text_prologue(&request, file, std::ios::trunc));
        text_epilogue(file);
    }
    EXPECT_EQ(read_file(request.m_text_file_name), "/* BEGIN DUMP */\n/* END DUMP */\n");
    std::remove(request.m_text_file_name.c_str());
}

TEST(Dump, PrologueRefusesWithoutRequestNameOrWritableFile) {
    std::ofstream file;
    EXPECT_FALSE(text_prologue(nullptr, file, std::ios::trunc));
    CDB_DUMP_STRUCT request;
    EXPECT_FALSE(text_prologue(&request, file, std::ios::trunc));
    // Opening a file for output does not create missing directories, so the open itself fails
    // here, unlike the null request and the empty name above.
    request.m_text_file_name = "/nonexistent_dir_for_dump_test/x.txt";
    EXPECT_FALSE(text_prologue(&request, file, std::ios::trunc));
    EXPECT_FALSE(file.is_open());
    text_epilogue(file);  // a closed file takes no tail
}

}  // namespace

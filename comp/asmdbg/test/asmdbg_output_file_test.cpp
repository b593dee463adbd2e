// The output file of the fit dump: what a flushed line leaves in the file,
// its exact length at close, the plain stream for what cannot be mapped, and
// a file that runs out of room.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <thread>

#include "comp/asmdbg/asmdbg_output_file.h"
#include "comp/asmdbg/test/asmdbg_test_util.h"

namespace {

using asmdbg_test::ASMDBG_TEMP_DIR_TEST;
using asmdbg_test::read_file;

// Line `i` of a test file; lengths vary so lines straddle every boundary.
std::string line_text(size_t i) { return "pin_" + std::to_string(i) + std::string(i % 29, 'x') + ";"; }

TEST_F(ASMDBG_TEMP_DIR_TEST, FlushedLinesAreInTheFileAndCloseLeavesItsExactLength) {
    std::string const path = (m_dir / "lines.txt").string();
    ASMDBG_OUTPUT_FILE file;
    ASSERT_TRUE(file.open(path));
    std::string expected;
    // Past two mapping windows of 4 MiB, checking what another reader sees
    // after the first line and at a few points on the way.
    size_t const lines = 350000;
    for (size_t i = 0; i < lines; ++i) {
        file.stream() << line_text(i) << std::endl;
        expected += line_text(i) + "\n";
        if (i == 0 || i == 120000 || i == 250000 || i == 340000) {
            // The lines, then zeros to the end of the reservation.
            std::string const seen = read_file(path);
            ASSERT_GT(seen.size(), expected.size()) << i;
            EXPECT_EQ(seen.compare(0, expected.size(), expected), 0) << i;
            EXPECT_EQ(seen.find_first_not_of('\0', expected.size()), std::string::npos) << i;
        }
    }
    ASSERT_GT(expected.size(), size_t(8) << 20);
    file.stream() << "END";
    EXPECT_TRUE(file.close());
    EXPECT_EQ(read_file(path), expected + "END");

    // Opened again, the file starts empty; closed without a write, it stays so.
    std::filesystem::resize_file(path, 100);
    ASSERT_TRUE(file.open(path));
    EXPECT_TRUE(file.close());
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
}

// What is no regular file goes through the plain stream, which opens and
// fails as a file stream does.
TEST_F(ASMDBG_TEMP_DIR_TEST, WhatCannotBeMappedIsWrittenPlainly) {
    ASMDBG_OUTPUT_FILE file;
    EXPECT_FALSE(file.open(m_dir.string()));                          // a folder
    EXPECT_FALSE(file.open((m_dir / "missing" / "x.fit").string()));  // no such folder
    EXPECT_TRUE(file.close());

    ASSERT_TRUE(file.open("/dev/full"));
    file.stream() << "line" << std::endl;
    EXPECT_FALSE(file.close());

    // A FIFO: the open waits for the reader, which reads every line to the end.
    std::string const fifo = (m_dir / "pipe").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    std::thread reader([&] { received = read_file(fifo); });
    ASSERT_TRUE(file.open(fifo));
    for (size_t i = 0; i < 3; ++i) file.stream() << line_text(i) << std::endl;
    EXPECT_TRUE(file.close());
    reader.join();
    EXPECT_EQ(received, line_text(0) + "\n" + line_text(1) + "\n" + line_text(2) + "\n");
}

// A file that may grow no further (here by the file-size limit, as a full
// disk would) fails its stream and its close, and keeps what fit, without
// any of the reservation after it.
TEST_F(ASMDBG_TEMP_DIR_TEST, AFileWithoutRoomFailsAndKeepsWhatFit) {
    std::string const path = (m_dir / "limited.txt").string();
    rlimit previous{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    auto const previous_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = previous;
    limited.rlim_cur = 300000;  // not a multiple of the page
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);

    ASMDBG_OUTPUT_FILE file;
    bool const opened = file.open(path);
    std::string expected;
    for (size_t i = 0; opened && expected.size() < 600000; ++i) {
        file.stream() << line_text(i) << std::endl;
        expected += line_text(i) + "\n";
    }
    bool const stream_failed = file.stream().fail();
    bool const closed = file.close();
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previous_handler);

    ASSERT_TRUE(opened);
    EXPECT_TRUE(stream_failed);
    EXPECT_FALSE(closed);
    std::string const kept = read_file(path);
    EXPECT_LE(kept.size(), limited.rlim_cur);
    EXPECT_GT(kept.size(), limited.rlim_cur - 4096);
    EXPECT_EQ(kept, expected.substr(0, kept.size()));
}

}  // namespace

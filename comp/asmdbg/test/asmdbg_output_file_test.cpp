// The output file of the fit dump: what a flushed line leaves in the file,
// its exact length at close, the refusal of what is no regular file, the
// discard of a failed file, and a file that runs out of room.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>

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

// Only a regular file (or a new one) is written: a folder, a FIFO or a
// device is refused at once with why, before anything is opened, so a FIFO
// without a reader does not block the open and nothing reaches a reader or
// a device. The refusing writer holds nothing open.
TEST_F(ASMDBG_TEMP_DIR_TEST, WhatIsNoRegularFileIsRefusedAtOnce) {
    std::string const fifo = (m_dir / "pipe").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/full", m_dir / "full");
    std::string const not_regular = "it is not a regular file";
    struct CASE {
        std::string path;
        std::string reason;
    } const cases[] = {
        {m_dir.string(), "it is a directory, not a regular file"},
        {(m_dir / "missing" / "x.fit").string(), "No such file or directory"},
        {fifo, not_regular},
        {"/dev/zero", not_regular},
        {(m_dir / "full").string(), not_regular},
        {"", "no file name given"},
    };
    for (CASE const& c : cases) {
        SCOPED_TRACE(c.path);
        ASMDBG_OUTPUT_FILE file;
        std::string reason;
        EXPECT_FALSE(file.open(c.path, &reason));
        EXPECT_EQ(reason, c.reason);
        EXPECT_FALSE(file.is_open());
        file.stream() << "line" << std::endl;
        EXPECT_TRUE(file.stream().fail());
        EXPECT_TRUE(file.close());
        file.discard();
    }
    // The FIFO is still a FIFO, and the folder of the missing file was not made.
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    EXPECT_FALSE(std::filesystem::exists(m_dir / "missing"));
}

// A failed file is removed by discard; a file closed whole stays.
TEST_F(ASMDBG_TEMP_DIR_TEST, DiscardRemovesOnlyWhatWasNotClosedWhole) {
    std::string const path = (m_dir / "dump.txt").string();
    ASMDBG_OUTPUT_FILE file;
    ASSERT_TRUE(file.open(path));
    file.stream() << "kept" << std::endl;
    EXPECT_TRUE(file.close());
    file.discard();
    EXPECT_EQ(read_file(path), "kept\n");
    ASSERT_TRUE(file.open(path));
    file.stream() << "half" << std::endl;
    file.discard();
    EXPECT_FALSE(std::filesystem::exists(path));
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

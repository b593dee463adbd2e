// osi_open and osi_fopen: what opens, what is refused, and that a refusal
// never waits.
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/fio/osi_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// Checks osi_open and osi_fopen on real files in a folder made for each test. One test writes
// through osi_fopen and reads the bytes back through the descriptor from osi_open; the other walks
// a table of paths and flags that must give -1 with errno set, then tries null arguments.
class OsiFile : public ::testing::Test {
  protected:
    std::string at(const std::string& name) const { return m_dir.at(name); }

    FIO_TEMP_DIR m_dir{"osi_file_test"};
};

TEST_F(OsiFile, OpensRegularFilesReadOnlyAndWritesThroughFopen) {
    const std::string path = at("data.txt");
    std::FILE* out = osi_fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fputs("abc\n", out);
    // Closing flushes the buffered text; before that, the read below could find an empty file.
    std::fclose(out);

    const int fd = osi_open(path.c_str(), 0, 0);
    ASSERT_GE(fd, 0);
    // Eight zero bytes with four read into them leave the terminator that std::string(buffer)
    // needs.
    char buffer[8] = {};
    EXPECT_EQ(::read(fd, buffer, sizeof buffer), 4);
    EXPECT_EQ(std::string(buffer), "abc\n");
    EXPECT_EQ(::write(fd, "x", 1), -1);  // read-only
    ::close(fd);
}

TEST_F(OsiFile, RefusesWhatCannotBeReadToAnEnd) {
    const std::string fifo = at("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string regular = at("regular");
    // Creates an empty regular file, so the O_WRONLY and O_RDWR cases can fail only because of
    // their flags.
    std::fclose(osi_fopen(regular.c_str(), "wb"));
    struct CASE {
        std::string path;
        int flags;
    } const cases[] = {
        {at("missing"), 0},  {m_dir.string(), 0}, {fifo, 0}, {"/dev/zero", 0}, {"", 0},
        {regular, O_WRONLY}, {regular, O_RDWR},
    };
    for (const CASE& c : cases) {
        // Reset for each case, or a value left by an earlier failure would satisfy the check
        // below.
        errno = 0;
        EXPECT_EQ(osi_open(c.path.c_str(), c.flags, 0), -1) << c.path << " flags " << c.flags;
        EXPECT_NE(errno, 0) << c.path;
    }
    EXPECT_EQ(osi_open(nullptr, 0, 0), -1);
    EXPECT_EQ(osi_fopen(nullptr, "rb"), nullptr);
    EXPECT_EQ(osi_fopen(regular.c_str(), nullptr), nullptr);
    EXPECT_EQ(osi_fopen(at("no/such/dir").c_str(), "wb"), nullptr);
}

}  // namespace

// FIO_TEXT_FILE, fio_text_excerpt and fio_text_utf8_escaped: line splitting
// across reads, the refusals (not a regular file, a line over the limit,
// missing, unreadable), control bytes, the bounded escaped echo and the
// escapes of a message's ill-formed bytes.
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/fio/fio_text_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Drives FIO_TEXT_FILE and the two escaping functions through tables of inputs with exact expected
// results. Each test gets its own folder, because gtest builds a new fixture object per test;
// write() puts a file there and returns its path, and lines_of() reads an open file until
// read_line() refuses. The state, line number and error text are checked on the same object after
// that drain, since they describe where reading stopped. The excerpt and escape tests at the end
// touch no files.
class FioTextFile : public ::testing::Test {
  protected:
    // Runs after each test and before m_dir is destroyed. Most tests never create locked.txt, so
    // the error_code overload is used: a missing file is then ignored instead of throwing.
    void TearDown() override {
        std::error_code ec;
        fs::permissions(m_dir / "locked.txt", fs::perms::owner_all, ec);
    }
    std::string write(const std::string& name, const std::string& content) { return m_dir.write(name, content); }
    // Puts "\n" back on a line that had its end, so the tables can tell "b=2" at the end of a file
    // from "b=2\n". The text is copied because the one view is refilled by the next read_line().
    static std::vector<std::string> lines_of(FIO_TEXT_FILE& file) {
        std::vector<std::string> lines;
        std::string_view line;
        while (file.read_line(line)) lines.emplace_back(std::string(line) + (file.line_ended() ? "\n" : ""));
        return lines;
    }
    FIO_TEMP_DIR m_dir{"fio_text_test"};
};

TEST_F(FioTextFile, SplitsLinesAsWrittenAcrossReadBuffers) {
    // 200 * 1024 is 204800 bytes, a little over three times 65536, so the line cannot fit in three
    // reads.
    const std::string long_line(200 * 1024, 'a');  // spans several 64 KiB reads
    struct CASE {
        const char* what;
        std::string content;
        std::vector<std::string> lines;
    } const cases[] = {
        {"empty file", "", {}},
        {"one line with its end", "a=1\n", {"a=1\n"}},
        {"last line without its end", "a=1\nb=2", {"a=1\n", "b=2"}},
        {"blank lines kept", "\n\nx\n", {"\n", "\n", "x\n"}},
        {"CR kept for the caller", "a\r\nb\r\n", {"a\r\n", "b\r\n"}},
        {"a line spanning reads", "x\n" + long_line + "\ny", {"x\n", long_line + "\n", "y"}},
        {"a long last line without its end", long_line, {long_line}},
    };
    for (const CASE& c : cases) {
        // The same file name serves each case; write() truncates, so nothing of the case before is
        // left in it.
        FIO_TEXT_FILE file(write("lines.txt", c.content));
        ASSERT_TRUE(file.is_open()) << c.what;
        EXPECT_EQ(lines_of(file), c.lines) << c.what;
        EXPECT_TRUE(file.ok()) << c.what;
        EXPECT_EQ(file.state(), FIO_TEXT_FILE::STATE::END) << c.what;
        // The count includes a last line without its end, and is 0 for the empty file.
        EXPECT_EQ(file.line_number(), c.lines.size()) << c.what;
        EXPECT_EQ(file.error(), "") << c.what;
    }
}

TEST_F(FioTextFile, RefusesALineOverTheLimitNamingFileAndLine) {
    const std::string path = write(
        "big.txt", "ok\n" + std::string(1024 * 1024, 'x') + "\n" + std::string(1024 * 1024 + 1, 'y') + "\nnever\n");
    FIO_TEXT_FILE file(path);
    EXPECT_EQ(lines_of(file).size(), 2u);  // a line of exactly 1 MiB is allowed
    EXPECT_FALSE(file.ok());
    EXPECT_EQ(file.state(), FIO_TEXT_FILE::STATE::LINE_TOO_LONG);
    // The refused line is counted although it was not returned: two lines came back, yet the
    // number is 3, the line the message names.
    EXPECT_EQ(file.line_number(), 3u);
    EXPECT_EQ(file.error(), path + ":3: line longer than 1048576 bytes");
    std::string_view line;
    EXPECT_FALSE(file.read_line(line));  // stays stopped

    // With a limit of 64, 100 bytes without any line end must be refused as well, not handed over
    // as a last line.
    FIO_TEXT_FILE no_end(write("no_end.txt", std::string(100, 'z')), 64);
    EXPECT_EQ(lines_of(no_end).size(), 0u);
    EXPECT_EQ(no_end.error(), no_end.path() + ":1: line longer than 64 bytes");
}

TEST_F(FioTextFile, RefusesWhatCannotBeReadAsAFile) {
    fs::create_directory(m_dir / "dir");
    const std::string fifo = (m_dir / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string locked = write("locked.txt", "a\n");
    fs::permissions(locked, fs::perms::none);
    // Root passes permission checks whatever the mode bits say, so the "Permission denied" case
    // below can be tested only as another user.
    const bool root = ::geteuid() == 0;
    using S = FIO_TEXT_FILE::STATE;
    // The path under locked.txt treats a regular file as a folder. That fails with "Not a
    // directory" for root too, and counts as MISSING rather than UNREADABLE.
    struct CASE {
        std::string path;
        S state;
        std::string error;
    } const cases[] = {
        {"/dev/zero", S::NOT_REGULAR, "cannot open '/dev/zero': it is not a regular file"},
        {fifo, S::NOT_REGULAR, "cannot open '" + fifo + "': it is not a regular file"},  // no writer: must not block
        {(m_dir / "dir").string(), S::NOT_REGULAR,
         "cannot open '" + (m_dir / "dir").string() + "': it is a directory, not a regular file"},
        {(m_dir / "none.txt").string(), S::MISSING,
         "cannot open '" + (m_dir / "none.txt").string() + "': No such file or directory"},
        {locked + "/under", S::MISSING, "cannot open '" + locked + "/under': Not a directory"},
        {"", S::MISSING, "cannot open '': no file name given"},
    };
    for (const CASE& c : cases) {
        FIO_TEXT_FILE file(c.path);
        EXPECT_FALSE(file.is_open()) << c.path;
        EXPECT_EQ(file.state(), c.state) << c.path;
        EXPECT_EQ(file.error(), c.error) << c.path;
        std::string_view line;
        // A file that was refused at opening must still accept read_line() and answer false.
        EXPECT_FALSE(file.read_line(line)) << c.path;
    }
    if (!root) {
        FIO_TEXT_FILE file(locked);
        EXPECT_EQ(file.state(), S::UNREADABLE);
        EXPECT_EQ(file.error(), "cannot open '" + locked + "': Permission denied");
    }
}

TEST_F(FioTextFile, ReportsTheFirstControlByteOfEachLine) {
    static const char k_content[] = "plain\ttab\r\na\0b\nesc\x1b[0m\ndel\x7f\nmid\rcr\n";
    FIO_TEXT_FILE file(write("ctl.txt", std::string(k_content, sizeof k_content - 1)));
    const std::size_t npos = FIO_TEXT_FILE::npos;
    const std::size_t expected[] = {npos, 1, 3, 3, 3};
    for (std::size_t want : expected) {
        std::string_view line;
        ASSERT_TRUE(file.read_line(line));
        EXPECT_EQ(file.control_byte(), want) << file.where();
    }
}

TEST(FioTextExcerpt, EscapesAndBounds) {
    // In the last case the limit of 3 falls inside the two-byte character that starts at offset 2,
    // so the cut moves back to "ab"; the 4 in the echo is the length of the whole line. A tab is
    // escaped here, unlike in fio_text_utf8_escaped.
    struct CASE {
        std::string line;
        std::size_t max;
        std::string echo;
    } const cases[] = {
        {"name = value", 200, "name = value"},
        {std::string("a\0b\tc\x1b", 6), 200, "a\\x00b\\x09c\\x1B"},
        {"caf\xC3\xA9 \xE2\x82\xAC", 200, "caf\xC3\xA9 \xE2\x82\xAC"},  // well-formed UTF-8 kept
        {"bad \xFF \xC3 \xC0\xAF \xED\xA0\x80", 200,
         "bad \\xFF \\xC3 \\xC0\\xAF \\xED\\xA0\\x80"},  // stray, cut, overlong, surrogate
        {std::string(10'000'000, 'q'), 200, std::string(200, 'q') + "... (10000000 bytes)"},
        {"ab\xC3\xA9", 3, "ab... (4 bytes)"},  // a character is not split at the limit
    };
    for (const CASE& c : cases) EXPECT_EQ(fio_text_excerpt(c.line, c.max), c.echo) << c.echo;
}

// Only what is not well-formed UTF-8 (and NUL) is escaped: a message keeps
// its lines and tabs.
TEST(FioTextUtf8Escaped, EscapesOnlyIllFormedBytes) {
    // F4 90 80 80 would decode to 0x110000, one past the last Unicode code point, so its four
    // bytes are escaped one by one. The ESC byte in the first case stays, being well-formed UTF-8.
    struct CASE {
        std::string text;
        std::string escaped;
    } const cases[] = {
        {"line 1\n\tline 2\x1b", "line 1\n\tline 2\x1b"},
        {"caf\xC3\xA9 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xF0\x9F\x98\x80"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"bad \xFF \xC3 \xC0\xAF \xED\xA0\x80 \xF4\x90\x80\x80",
         "bad \\xFF \\xC3 \\xC0\\xAF \\xED\\xA0\\x80 \\xF4\\x90\\x80\\x80"},
        {"end \xE2\x82", "end \\xE2\\x82"},  // a sequence cut by the end of the text
    };
    for (const CASE& c : cases) EXPECT_EQ(fio_text_utf8_escaped(c.text), c.escaped) << c.escaped;
}

}  // namespace

// The message-file reader: a good file keeps its messages in order with their
// fields and escapes; every malformed file is refused whole; re-posting
// shows a stored message as it was issued.
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/msgfile/msg_report_file.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/msg/msg.h"
#include "platform/msg/test/msg_test_scope.h"

namespace {

// Writes small message files into a temporary directory and checks what the reader makes of them:
// messages kept in order, malformed files refused, stored messages posted again. The base fixture
// empties the message capture before each test, so the repost test finds only its own messages
// there. The directory is a fixture member, so each test gets its own object.
class MsgReportFile : public MSG_TEST_SCOPE {
  protected:
    void SetUp() override { MSG_TEST_SCOPE::SetUp(); }
    void TearDown() override { MSG_TEST_SCOPE::TearDown(); }
    std::string write(std::string const& name, std::string const& contents) { return m_dir.write(name, contents); }
    FIO_TEMP_DIR m_dir{"msg_report_file_test"};
};

TEST_F(MsgReportFile, ReadsMessagesInOrderWithTheirFields) {
    // Seven lines give four messages, as the format line, the comment and the empty line yield
    // none. The format line ends in "\r\n" to cover the dropped "\r", and "\\t" in this source is
    // a backslash and a t in the file, which the reader must unescape.
    std::string const path = write("run.kmsg",
                                   "KMSG 1\r\n"
                                   "# a stored run\n"
                                   "\n"
                                   "1\t20030\tIKEXE_START_BANNER_PRODUCT\tRunning design_db_tool\n"
                                   "5\t39023\tWKATM_MIF_NOT_FOUND\tCan't find a\\tb\\\\c\\nd\n"
                                   "0\t4294967295\tEKEXE_ERROR_COUNT\t\n"
                                   "4\t7\tX_Y\ttext with / and \"quotes\"");  // no final line break
    MSG_REPORT_FILE reader("");
    reader.set_file_name(path);
    // Filled by the functor alone, so comparing it below shows that the functor ran once for each
    // message and in file order.
    std::vector<std::string> seen;
    ASSERT_TRUE(reader.read_messages([&](MSG_REPORT_FILE_MESSAGE const& m) { seen.push_back(m.get_help_id()); }))
        << reader.get_error_text();
    EXPECT_TRUE(reader.get_error_text().empty());
    auto const& m = reader.get_messages();
    ASSERT_EQ(m.size(), 4u);
    EXPECT_EQ(m[0].get_post_type(), MSG_POST_TYPE_INFO);
    EXPECT_EQ(m[0].get_id(), 20030u);
    EXPECT_EQ(m[0].get_text(), "Running design_db_tool");
    EXPECT_EQ(m[1].get_post_type(), MSG_POST_TYPE_CRITICAL_WARNING);
    // The three escapes of the second message have become a real tab, one backslash and a line
    // break.
    EXPECT_EQ(m[1].get_text(), "Can't find a\tb\\c\nd");
    // 4294967295 is the largest id that fits in 32 bits; the malformed cases try the next number
    // up.
    EXPECT_EQ(m[2].get_id(), 4294967295u);
    // An empty text is legal as long as the tab before it is present.
    EXPECT_EQ(m[2].get_text(), "");
    EXPECT_EQ(m[3].get_post_type(), MSG_POST_TYPE_EXTRA_INFO);
    EXPECT_EQ(m[3].get_text(), "text with / and \"quotes\"");
    EXPECT_EQ(seen, (std::vector<std::string>{"IKEXE_START_BANNER_PRODUCT", "WKATM_MIF_NOT_FOUND", "EKEXE_ERROR_COUNT",
                                              "X_Y"}));

    // A second read replaces the messages.
    reader.set_file_name(write("empty.kmsg", "KMSG 1\n"));
    // The same reader still held four messages, so an empty list shows that they were replaced. A
    // format line alone is a well-formed file.
    ASSERT_TRUE(reader.read_messages());
    EXPECT_TRUE(reader.get_messages().empty());
}

TEST_F(MsgReportFile, MalformedFilesAreRefusedWhole) {
    struct CASE {
        char const* what;
        char const* contents;
    };
    // The first three cases fail at the format line; the others pass it and break a rule in a
    // later line. Post type 3 is the gap between the legal values 2 and 4, and the binary line
    // fails because it has no tabs. In the case with a good line first, that message must be
    // dropped as well.
    CASE const cases[] = {
        {"empty file", ""},
        {"no format line", "1\t1\tIX_Y\ttext\n"},
        {"other version", "KMSG 2\n1\t1\tIX_Y\ttext\n"},
        {"three fields", "KMSG 1\n1\t1\tIX_Y\n"},
        {"five fields", "KMSG 1\n1\t1\tIX_Y\ttext\tmore\n"},
        {"post type 3", "KMSG 1\n3\t1\tIX_Y\ttext\n"},
        {"post type 6", "KMSG 1\n6\t1\tIX_Y\ttext\n"},
        {"negative post type", "KMSG 1\n-1\t1\tIX_Y\ttext\n"},
        {"post type word", "KMSG 1\ninfo\t1\tIX_Y\ttext\n"},
        {"id too large", "KMSG 1\n1\t4294967296\tIX_Y\ttext\n"},
        {"id with sign", "KMSG 1\n1\t+5\tIX_Y\ttext\n"},
        {"empty id", "KMSG 1\n1\t\tIX_Y\ttext\n"},
        {"empty help id", "KMSG 1\n1\t1\t\ttext\n"},
        {"help id with blank", "KMSG 1\n1\t1\tIX Y\ttext\n"},
        {"unknown escape", "KMSG 1\n1\t1\tIX_Y\tbad \\q\n"},
        {"escape at end", "KMSG 1\n1\t1\tIX_Y\tbad \\"},
        {"good line, then a bad one", "KMSG 1\n1\t1\tIX_Y\tgood\n1\t1\n"},
        {"binary", "KMSG 1\n\x01\x02\x03\xff\n"},
    };
    for (CASE const& c : cases) {
        MSG_REPORT_FILE reader("reader");
        reader.set_file_name(write("bad.kmsg", c.contents));
        EXPECT_FALSE(reader.read_messages()) << c.what;
        EXPECT_TRUE(reader.get_messages().empty()) << c.what;
        // rfind with position 0 can match only at the start, so this tests that the error text
        // begins with the reader's name.
        EXPECT_EQ(reader.get_error_text().rfind("reader: ", 0), 0u) << c.what << ": " << reader.get_error_text();
    }
    MSG_REPORT_FILE reader("");
    reader.set_file_name((m_dir / "missing.kmsg").string());
    EXPECT_FALSE(reader.read_messages());
    // Covers a path that exists but has no file contents to read.
    reader.set_file_name(m_dir.string());  // a directory
    EXPECT_FALSE(reader.read_messages());
    // An empty file name is refused before any attempt to open a file.
    reader.set_file_name("");
    EXPECT_FALSE(reader.read_messages());
}

TEST_F(MsgReportFile, RepostShowsTheStoredMessageAsIssued) {
    MSG_REPORT_FILE reader("");
    reader.set_file_name(write("run.kmsg",
                               "KMSG 1\n"
                               "2\t39023\tWKATM_MIF_NOT_FOUND\tCan't find Memory Initialization File a.mif\n"
                               "5\t11\tCWKEXE_CRITICAL\tcritical\n"));
    ASSERT_TRUE(reader.read_messages());
    // Post type 2 must come back as a warning and 5 as a critical warning; each post answers 1
    // when the message was posted.
    for (MSG_REPORT_FILE_MESSAGE const& m : reader.get_messages()) EXPECT_EQ(m.post(), 1);
    auto const posted = msg_capture_messages();
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].kind, MSG_KIND_WARNING);
    EXPECT_EQ(posted[0].id, 39023u);
    // The captured user text lacks the help identifier, while the full text below still carries it
    // after the slash.
    EXPECT_EQ(posted[0].user_text, "Can't find Memory Initialization File a.mif");
    EXPECT_EQ(posted[0].text, "Can't find Memory Initialization File a.mif/WKATM_MIF_NOT_FOUND");
    EXPECT_EQ(posted[1].kind, MSG_KIND_CRITICAL_WARNING);
}

}  // namespace

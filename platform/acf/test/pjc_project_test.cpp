// The description store: texts of several lines and any bytes come back
// whole; a damaged store names its file and line and stays as it was.
#include "platform/acf/pjc_project.h"

#include <sys/stat.h>

#include "platform/fio/test/fio_temp_dir.h"
#include "platform/msg/msg.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The lines joined with one line feed between two lines, as the dialogs show them.
std::string joined(std::list<std::string> const& lines) {
    std::string text;
    // A flag is needed because testing for empty text would go wrong when the first line is empty:
    // the lines "" and "a" must give a line feed and then "a".
    bool first = true;
    for (std::string const& line : lines) {
        if (!first) text += '\n';
        text += line;
        first = false;
    }
    return text;
}

// Reads in binary mode so that carriage returns and other control bytes are compared as they are
// on disk. An empty file gives an empty text.
std::string file_text(std::string const& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(PjcDescription, TextsComeBackWhole) {
    FIO_TEMP_DIR dir("pjc_description");
    // The last text is a real backslash followed by x41. The writer has to escape that backslash,
    // or the reader would take it for a byte escape.
    std::vector<std::string> const texts = {
        "", "one line", "first\nsecond\n\nlast", "tab\there \\ back\\slash", "cr\r\nbell\x07 end", "\\x41 stays"};
    for (std::string const& text : texts) {
        // The whole text goes in as one list element, line feeds included, and is compared after
        // joining whatever lines come back. The same revision is used each time, so each pass also
        // replaces the earlier description.
        ASSERT_TRUE(PJC_PROJECT::set_description("rev_a", dir.string(), {text})) << text;
        std::list<std::string> lines;
        ASSERT_TRUE(PJC_PROJECT::get_description("rev_a", dir.string(), lines)) << text;
        EXPECT_EQ(joined(lines), text);
    }
    // The old entry shows that the list is cleared even when there is no file to read.
    std::list<std::string> lines{"stale"};
    EXPECT_TRUE(PJC_PROJECT::get_description("rev_b", dir.string(), lines));  // no file: empty
    EXPECT_TRUE(lines.empty());
    // The revision name becomes part of a file path, so a name that leads out of the folder is
    // refused.
    EXPECT_FALSE(PJC_PROJECT::set_description("../escape", dir.string(), {"x"}));
}

TEST(PjcDescription, DamagedStoreNamesFileAndLineAndStays) {
    FIO_TEMP_DIR dir("pjc_description_bad");
    struct ROW {
        std::string text;
        std::string where;
    };
    // The last two escapes are well formed but still refused: a printable byte such as \x41 must
    // stand as itself, and a line feed is written by starting a new line with a bar.
    std::vector<ROW> const rows = {
        {"", ":0: no \"REVISION_DESCRIPTION=1\""},
        {"REVISION_DESCRIPTION=2\n|x\n", ":1: no"},
        {"REVISION_DESCRIPTION=1\n|ok\nno bar\n", ":3: a description line does not start"},
        {"REVISION_DESCRIPTION=1\n|bad \\q\n", ":2: bad escape"},
        {"REVISION_DESCRIPTION=1\n|short \\x4\n", ":2: bad escape"},
        {"REVISION_DESCRIPTION=1\n|printable \\x41\n", ":2: bad escape"},
        {"REVISION_DESCRIPTION=1\n|line break \\x0A\n", ":2: bad escape"},
        {"REVISION_DESCRIPTION=1\n|raw\rcr\n", ":2: raw control byte"},
    };
    std::string const path = PJC_PROJECT::get_description_path("top", dir.string());
    for (ROW const& row : rows) {
        {
            // The inner block closes the stream, so the text is on disk before the read.
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out << row.text;
        }
        msg_capture_clear();
        std::list<std::string> lines;
        EXPECT_FALSE(PJC_PROJECT::get_description("top", dir.string(), lines)) << row.text;
        // Nothing is returned from a damaged store, not even the valid "|ok" line that comes
        // before the bad one in the third row.
        EXPECT_TRUE(lines.empty());
        ASSERT_EQ(msg_capture_messages().size(), 1u) << row.text;
        EXPECT_NE(msg_capture_messages()[0].user_text.find(path + row.where), std::string::npos)
            << msg_capture_messages()[0].user_text;
        EXPECT_EQ(file_text(path), row.text);
    }
    // A folder, a FIFO without a writer or an endless device in the store's
    // place is refused at once, not read, and the refusal names the store.
    auto const folder = [](std::string const& at) { std::filesystem::create_directory(at); };
    // ASSERT_EQ returns from the lambda alone, so if mkfifo fails the failure is recorded and the
    // loop still goes on.
    auto const fifo = [](std::string const& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); };
    auto const zero = [](std::string const& at) { std::filesystem::create_symlink("/dev/zero", at); };
    // Each lambda has a type of its own, and std::function gives them the common type that the
    // list needs.
    for (auto const& make :
         {std::function<void(std::string const&)>(folder), std::function<void(std::string const&)>(fifo),
          std::function<void(std::string const&)>(zero)}) {
        // remove_all also deletes a folder, and for a symbolic link it removes the link and not
        // the device behind it.
        std::filesystem::remove_all(path);
        make(path);
        msg_capture_clear();
        std::list<std::string> lines;
        EXPECT_FALSE(PJC_PROJECT::get_description("top", dir.string(), lines));
        ASSERT_EQ(msg_capture_messages().size(), 1u);
        EXPECT_NE(msg_capture_messages()[0].user_text.find(path), std::string::npos)
            << msg_capture_messages()[0].user_text;
    }
}

}  // namespace

// FIO_FILE_SYSTEM: file operations in a private temporary directory.
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/fio/fio_file_system.h"
#include "platform/fio/fio_folder_status.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Runs the static calls of FIO_FILE_SYSTEM against real files and checks both the returned value
// and what is left on disk afterwards. Tests built on the fixture make their files through
// `write`, look at them through `read`, and name them through `at`, which places a name under the
// temporary directory. Two tests change the current directory, which belongs to the whole process,
// so they save it first and set it back at the end. The last test stands outside the fixture and
// holds one FIO_FOLDER_STATUS to the answers of FIO_FILE_SYSTEM::status over a mixed list of
// paths.
class FioFileSystem : public ::testing::Test {
  protected:
    std::string at(const std::string& name) const { return m_dir.at(name); }

    // Mode "wb" empties an existing file, so a second call replaces the content. The ASSERT
    // returns from this helper alone: after a failed open the calling test is marked failed but
    // carries on with its next line.
    static void write(const std::string& path, const std::string& content) {
        std::FILE* f = FIO_FILE_SYSTEM::fopen(path, "wb");
        ASSERT_NE(f, nullptr) << path;
        std::fwrite(content.data(), 1, content.size(), f);
        std::fclose(f);
    }

    // Gives a marker text when the file cannot be opened, so a missing file fails a comparison
    // visibly instead of passing for an empty one.
    static std::string read(const std::string& path) {
        std::FILE* f = FIO_FILE_SYSTEM::fopen(path, "rb");
        if (f == nullptr) return "<cannot open>";
        std::string content;
        char buffer[256];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) content.append(buffer, n);
        std::fclose(f);
        return content;
    }

    // GoogleTest builds a new fixture object for each TEST_F, so names such as "from.txt" can be
    // used again in another test without meeting the earlier file.
    FIO_TEMP_DIR m_dir{"fio_fs_test"};
};

TEST_F(FioFileSystem, OpenWriteReadExists) {
    const FIO_PATH path(m_dir.string(), "a.txt");
    // Checked before the write, so that the true results below can only come from the file just
    // made.
    EXPECT_FALSE(FIO_FILE_SYSTEM::exists(path));
    write(path.text(), "hello");
    EXPECT_TRUE(FIO_FILE_SYSTEM::exists(path));
    EXPECT_TRUE(FIO_FILE_SYSTEM::exists(path.text().c_str()));
    EXPECT_TRUE(FIO_FILE_SYSTEM::exists(m_dir.string()));
    EXPECT_EQ(read(path.text()), "hello");
}

TEST_F(FioFileSystem, OpenFailsWithNull) {
    EXPECT_EQ(FIO_FILE_SYSTEM::fopen(at("missing.txt"), "rb"), nullptr);
    // A write mode creates a missing file but not the folders above it, so this open has to fail
    // as well.
    EXPECT_EQ(FIO_FILE_SYSTEM::fopen(at("no/such/dir/x.txt"), "wt"), nullptr);
    EXPECT_EQ(FIO_FILE_SYSTEM::fopen(FIO_PATH(), "rb"), nullptr);
    // The C library defines no result for a null mode, so the wrapper's promise of a null stream
    // is checked separately.
    EXPECT_EQ(FIO_FILE_SYSTEM::fopen(at("x.txt"), nullptr), nullptr);
}

TEST_F(FioFileSystem, StatusOfFileDirectoryAndNothing) {
    write(at("sized.bin"), std::string(1234, 'x'));
    const FIO_STATUS file = FIO_FILE_SYSTEM::status(at("sized.bin"));
    EXPECT_TRUE(file.m_exists);
    EXPECT_TRUE(file.m_is_regular_file);
    EXPECT_FALSE(file.m_is_directory);
    EXPECT_EQ(file.m_size, 1234u);
    // A default-constructed time stands for "not filled in", so the modification time has to
    // differ from it.
    EXPECT_NE(file.m_modification_time, fs::file_time_type{});

    const FIO_STATUS dir = FIO_FILE_SYSTEM::status(m_dir.string());
    EXPECT_TRUE(dir.m_exists);
    EXPECT_FALSE(dir.m_is_regular_file);
    EXPECT_TRUE(dir.m_is_directory);
    // stat may give a directory a size of its own. Status reports 0 instead, so m_size counts
    // content for files and says nothing about folders.
    EXPECT_EQ(dir.m_size, 0u);

    const FIO_STATUS none = FIO_FILE_SYSTEM::status(at("none"));
    EXPECT_FALSE(none.m_exists);
    EXPECT_FALSE(none.m_is_regular_file);
    EXPECT_FALSE(none.m_is_directory);
    EXPECT_EQ(none.m_size, 0u);
}

TEST_F(FioFileSystem, Remove) {
    write(at("gone.txt"), "x");
    EXPECT_TRUE(FIO_FILE_SYSTEM::remove(at("gone.txt")));
    EXPECT_FALSE(FIO_FILE_SYSTEM::exists(at("gone.txt")));
    // Removing what is no longer there counts as a failure, so a true result means that this call
    // did the removal.
    EXPECT_FALSE(FIO_FILE_SYSTEM::remove(at("gone.txt")));
    fs::create_directories(m_dir / "full" / "inner");
    EXPECT_FALSE(FIO_FILE_SYSTEM::remove(at("full")));  // not empty
    EXPECT_TRUE(FIO_FILE_SYSTEM::exists(at("full")));
    // An empty directory can be removed like a file; what stopped the call on "full" was the
    // folder inside it.
    EXPECT_TRUE(FIO_FILE_SYSTEM::remove(at("full/inner")));
}

TEST_F(FioFileSystem, Move) {
    write(at("from.txt"), "one");
    EXPECT_TRUE(FIO_FILE_SYSTEM::move(at("from.txt"), at("to.txt")));
    EXPECT_FALSE(FIO_FILE_SYSTEM::exists(at("from.txt")));
    EXPECT_EQ(read(at("to.txt")), "one");

    // An existing destination: refused without overwrite, replaced with it.
    write(at("other.txt"), "two");
    // The third argument allows overwriting and the fourth allows creating missing folders. The
    // lines after it check that a refused move leaves both files as they were.
    EXPECT_FALSE(FIO_FILE_SYSTEM::move(at("other.txt"), at("to.txt"), false, false));
    EXPECT_EQ(read(at("to.txt")), "one");
    EXPECT_TRUE(FIO_FILE_SYSTEM::exists(at("other.txt")));
    EXPECT_TRUE(FIO_FILE_SYSTEM::move(at("other.txt"), at("to.txt"), true, false));
    EXPECT_EQ(read(at("to.txt")), "two");

    // Missing directories: refused unless asked to create them.
    EXPECT_FALSE(FIO_FILE_SYSTEM::move(at("to.txt"), at("new/dir/moved.txt"), true, false));
    // The source must survive a move that fails, even though overwriting was allowed, or its
    // content would be lost.
    EXPECT_TRUE(FIO_FILE_SYSTEM::exists(at("to.txt")));
    EXPECT_TRUE(FIO_FILE_SYSTEM::move(at("to.txt"), at("new/dir/moved.txt"), true, true));
    EXPECT_EQ(read(at("new/dir/moved.txt")), "two");

    // A missing source.
    EXPECT_FALSE(FIO_FILE_SYSTEM::move(at("nothing.txt"), at("x.txt")));
    EXPECT_FALSE(FIO_FILE_SYSTEM::exists(at("x.txt")));
}

TEST_F(FioFileSystem, CopyKeepsTheSourceAndRefusesWhatCannotBeWritten) {
    write(at("from.txt"), "one");
    EXPECT_TRUE(FIO_FILE_SYSTEM::copy(at("from.txt"), at("to.txt"), true, false));
    EXPECT_EQ(read(at("from.txt")), "one");
    EXPECT_EQ(read(at("to.txt")), "one");
    // The source now differs from the earlier copy, so finding "one" in the destination proves the
    // refusal and "two" proves the overwrite.
    write(at("from.txt"), "two");
    EXPECT_FALSE(FIO_FILE_SYSTEM::copy(at("from.txt"), at("to.txt"), false, false));
    EXPECT_EQ(read(at("to.txt")), "one");
    EXPECT_TRUE(FIO_FILE_SYSTEM::copy(at("from.txt"), at("to.txt"), true, false));
    EXPECT_EQ(read(at("to.txt")), "two");
    // A directory in the destination's place (refused for root too), a
    // missing folder, a missing or non-regular source.
    std::filesystem::create_directories(at("dir.txt/inside"));
    // Overwriting covers files, not a folder in the way: the flag is true here and the copy is
    // still refused.
    EXPECT_FALSE(FIO_FILE_SYSTEM::copy(at("from.txt"), at("dir.txt"), true, false));
    EXPECT_FALSE(FIO_FILE_SYSTEM::copy(at("from.txt"), at("new/copy.txt"), true, false));
    EXPECT_TRUE(FIO_FILE_SYSTEM::copy(at("from.txt"), at("new/copy.txt"), true, true));
    EXPECT_FALSE(FIO_FILE_SYSTEM::copy(at("nothing.txt"), at("x.txt"), true, false));
    EXPECT_FALSE(FIO_FILE_SYSTEM::copy(at("dir.txt"), at("x.txt"), true, false));
    // Both refused copies aimed at x.txt, so this also shows that a bad source leaves no empty
    // destination behind.
    EXPECT_FALSE(FIO_FILE_SYSTEM::exists(at("x.txt")));
}

TEST_F(FioFileSystem, Touch) {
    EXPECT_TRUE(FIO_FILE_SYSTEM::touch(at("t.txt")));
    EXPECT_TRUE(FIO_FILE_SYSTEM::exists(at("t.txt")));
    EXPECT_EQ(FIO_FILE_SYSTEM::status(at("t.txt")).m_size, 0u);
    write(at("t.txt"), "keep");
    // Moving the time back an hour makes the later comparison independent of how finely the file
    // system stores times. Without it, two quick writes could carry the same stamp.
    fs::last_write_time(at("t.txt"), fs::file_time_type::clock::now() - std::chrono::hours(1));
    // Read back through status, not computed, so both sides of the comparison carry the same
    // rounding.
    const auto old_time = FIO_FILE_SYSTEM::status(at("t.txt")).m_modification_time;
    EXPECT_TRUE(FIO_FILE_SYSTEM::touch(at("t.txt")));
    // Touching an existing file must change its time and leave its four bytes alone, so it cannot
    // be done by opening with a truncating mode.
    EXPECT_EQ(read(at("t.txt")), "keep");
    EXPECT_GT(FIO_FILE_SYSTEM::status(at("t.txt")).m_modification_time, old_time);
    EXPECT_FALSE(FIO_FILE_SYSTEM::touch(at("no/dir/t.txt")));
}

TEST_F(FioFileSystem, ChangedExtensionIsFound) {
    // read_pdb's check: the path with its extension set to "ddb".
    write(at("device.ddb"), "x");
    FIO_PATH path(at("device"));
    // Must come before the next check, because extension() changes `path` itself: "device" turns
    // into "device.ddb" and the plain name is gone.
    EXPECT_FALSE(FIO_FILE_SYSTEM::exists(path));
    EXPECT_TRUE(FIO_FILE_SYSTEM::exists(path.extension("ddb", "")));
}

TEST_F(FioFileSystem, BadPathsNeverThrow) {
    write(at("plain.txt"), "x");
    // Uses a regular file as if it were a folder. The next two go past the usual Linux limits of
    // 4096 bytes for a path and 255 for one component, and the loop adds the empty path.
    const std::string under_file = at("plain.txt/inner");
    const std::string too_long = at(std::string(5000, 'n'));
    const std::string long_component = at(std::string(300, 'c') + "/x");
    for (const std::string& bad : {under_file, too_long, long_component, std::string()}) {
        // Overloads of std::filesystem without an error_code throw on such paths, so the calls
        // must turn these errors into false or null. The message is cut to 80 characters because
        // one path is over 5000 long.
        EXPECT_NO_THROW({
            EXPECT_FALSE(FIO_FILE_SYSTEM::exists(bad));
            EXPECT_EQ(FIO_FILE_SYSTEM::fopen(bad, "wb"), nullptr);
            EXPECT_FALSE(FIO_FILE_SYSTEM::remove(bad));
            EXPECT_FALSE(FIO_FILE_SYSTEM::touch(bad));
            EXPECT_FALSE(FIO_FILE_SYSTEM::status(bad).m_exists);
            EXPECT_FALSE(FIO_FILE_SYSTEM::move(bad, at("dest")));
            EXPECT_FALSE(FIO_FILE_SYSTEM::move(at("plain.txt"), bad, true, true));
        }) << bad.substr(0, 80);
    }
    // Each round ends by trying to move plain.txt to the bad path with both flags set. The file
    // still being here shows that none of those moves took it away.
    EXPECT_TRUE(FIO_FILE_SYSTEM::exists(at("plain.txt")));
    // The result is not compared; folding an overlong path just has to finish without an
    // exception.
    EXPECT_NO_THROW(FIO_PATH(too_long).fullpath());
}

// All matches of a search, in the order it gives them.
std::vector<std::string> find_all(const std::string& pattern) {
    std::vector<std::string> names;
    FIO_FIND_DATA data;
    // `data` carries the search from one call to the next, so the same object goes to findfirst
    // and then to findnext. A search without matches skips the body and gives an empty list.
    for (bool more = FIO_FILE_SYSTEM::findfirst(pattern, data); more; more = FIO_FILE_SYSTEM::findnext(data))
        names.push_back(data.m_name);
    return names;
}

TEST_F(FioFileSystem, FindWalksTheMatchesByName) {
    // Made out of order, "b.v" before "a.v", so the sorted results below cannot come from creation
    // order.
    for (const char* name : {"b.v", "a.v", "c.txt", ".hidden.v"}) write(at(name), "");
    fs::create_directory(m_dir / "sub.v");
    using NAMES = std::vector<std::string>;
    // Folders match like files, but a name starting with a dot is left out unless the pattern
    // itself starts with one, as two lines below.
    EXPECT_EQ(find_all(at("*.v")), (NAMES{"a.v", "b.v", "sub.v"}));
    // "?" stands for exactly one character, so "sub.v", with three before its dot, does not match.
    EXPECT_EQ(find_all(at("?.*")), (NAMES{"a.v", "b.v", "c.txt"}));
    EXPECT_EQ(find_all(at(".*.v")), (NAMES{".hidden.v"}));
    // A trailing slash limits the matches to directories, and the name comes back without that
    // slash.
    EXPECT_EQ(find_all(at("*/")), (NAMES{"sub.v"}));
    EXPECT_EQ(find_all(at("c.txt")), (NAMES{"c.txt"}));
    for (const std::string& none : {at("*.none"), at("missing/*"), std::string()}) {
        FIO_FIND_DATA data;
        EXPECT_FALSE(FIO_FILE_SYSTEM::findfirst(none, data)) << none;
        // After a failed findfirst, `data` must still be fit for findnext, which reports the end
        // instead of continuing some search.
        EXPECT_FALSE(FIO_FILE_SYSTEM::findnext(data));
    }
}

TEST_F(FioFileSystem, CurrentDirectoryCreateAndChange) {
    const std::string before = FIO_FILE_SYSTEM::current_directory();
    ASSERT_TRUE(FIO_FILE_SYSTEM::create_directory(at("new")));
    // False means "not created by this call", so a caller that accepts an existing folder has to
    // check for it separately.
    EXPECT_FALSE(FIO_FILE_SYSTEM::create_directory(at("new")));
    EXPECT_FALSE(FIO_FILE_SYSTEM::create_directory(at("no/parent")));
    ASSERT_TRUE(FIO_FILE_SYSTEM::change_directory(at("new")));
    // The system reports the current directory with links resolved, so the expected path goes
    // through canonical in case the temporary directory is reached through a link.
    EXPECT_EQ(fs::path(FIO_FILE_SYSTEM::current_directory()), fs::canonical(m_dir / "new"));
    EXPECT_FALSE(FIO_FILE_SYSTEM::change_directory("missing"));
    EXPECT_FALSE(FIO_FILE_SYSTEM::change_directory(""));
    // Both failed changes must leave the process where it was.
    EXPECT_EQ(fs::path(FIO_FILE_SYSTEM::current_directory()), fs::canonical(m_dir / "new"));
    ASSERT_TRUE(FIO_FILE_SYSTEM::change_directory(before));
}

// The tree goes with everything below it; a link inside goes as a link and
// what it points to stays; the current directory, the root and the paths
// above are refused however they are spelt.
TEST_F(FioFileSystem, RemoveDirectoryTree) {
    fs::create_directories(m_dir / "keep");
    write(at("keep/kept.txt"), "kept");
    fs::create_directories(m_dir / "tree/a/b");
    write(at("tree/a/b/f.txt"), "x");
    // This link inside the tree leads to a folder outside it. A removal that followed links would
    // delete kept.txt, which is read again after the tree is gone.
    fs::create_directory_symlink(m_dir / "keep", m_dir / "tree/a/to_keep");
    fs::create_directory_symlink(m_dir / "keep", m_dir / "link_to_keep");

    // A link given as the argument is refused even though it leads to a directory; neither the
    // link nor its target may go.
    EXPECT_FALSE(FIO_FILE_SYSTEM::remove_directory_tree(at("link_to_keep")));
    EXPECT_FALSE(FIO_FILE_SYSTEM::remove_directory_tree(at("keep/kept.txt")));
    EXPECT_FALSE(FIO_FILE_SYSTEM::remove_directory_tree(at("missing")));
    ASSERT_TRUE(FIO_FILE_SYSTEM::remove_directory_tree(at("tree")));
    EXPECT_FALSE(fs::exists(m_dir / "tree"));
    EXPECT_EQ(read(at("keep/kept.txt")), "kept");
    EXPECT_TRUE(fs::is_symlink(m_dir / "link_to_keep"));

    const std::string before = FIO_FILE_SYSTEM::current_directory();
    // Gives the relative spellings below a known meaning: "a/.." and "./" name keep itself,
    // "./../." the folder above it, and "/.." the root.
    ASSERT_TRUE(FIO_FILE_SYSTEM::change_directory(at("keep")));
    for (const char* refused : {"", "/", "//", ".", "./", "..", "../", "../..", "a/..", "/..", "./../."})
        EXPECT_FALSE(FIO_FILE_SYSTEM::remove_directory_tree(refused)) << refused;
    ASSERT_TRUE(FIO_FILE_SYSTEM::change_directory(before));
    EXPECT_EQ(read(at("keep/kept.txt")), "kept");
}

// One reader over paths that move between folders, come back, name folders,
// links, nothing or something unusable answers as the plain call does each time.
TEST(FioFolderStatus, AnswersAsThePlainCallAcrossFolders) {
    FIO_TEMP_WORKING_DIR dir("fio_folder_status");
    fs::create_directories(dir.path() / "sub" / "deeper");
    std::FILE* f = std::fopen(dir.at("a.txt").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // fputs adds no newline, so the file holds exactly 12 bytes, the size checked at the end of
    // the test.
    std::fputs("twelve bytes", f);
    std::fclose(f);
    std::fclose(std::fopen(dir.at("sub/b.bin").c_str(), "wb"));
    f = std::fopen(dir.at("sub/deeper/c").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs(std::string(3000, 'c').c_str(), f);
    std::fclose(f);
    fs::create_symlink(dir.at("a.txt"), dir.at("sub/link_to_a"));
    fs::create_directory_symlink(dir.at("sub/deeper"), dir.at("linked_folder"));
    // The target is never created, so this link exists while following it fails.
    fs::create_symlink(dir.at("missing"), dir.at("sub/dangling"));
    ::mkfifo(dir.at("sub/fifo").c_str(), 0600);

    // The order matters: sub/b.bin and a.txt return after a path in another folder, so an answer
    // kept from the earlier folder would show up. The last entry has 11 characters, a NUL after
    // the first nine; cut at the NUL it would name the existing sub/b.bin.
    std::vector<std::string> const paths = {dir.at("a.txt"),
                                            dir.at("sub/b.bin"),
                                            dir.at("sub/deeper/c"),
                                            dir.at("sub/b.bin"),
                                            dir.at("a.txt"),
                                            dir.at("sub/link_to_a"),
                                            dir.at("linked_folder/c"),
                                            dir.at("sub/dangling"),
                                            dir.at("sub/fifo"),
                                            dir.at("sub/deeper"),
                                            dir.at("sub/deeper/"),
                                            dir.at("sub/../a.txt"),
                                            dir.at("missing/x"),
                                            dir.at("a.txt/inner"),
                                            dir.at("sub/missing"),
                                            dir.at(std::string(300, 'n') + "/x"),
                                            "a.txt",
                                            "sub/b.bin",
                                            "./sub/deeper/c",
                                            "sub/fifo",
                                            "/",
                                            "/tmp",
                                            "",
                                            std::string("sub/b.bin\0x", 11)};
    // Made once outside the loop, so whatever it keeps from one path is still there for the next.
    // A new reader for each path would not test that.
    FIO_FOLDER_STATUS reader;
    for (std::string const& path : paths) {
        FIO_STATUS const expected = FIO_FILE_SYSTEM::status(path);
        FIO_STATUS const got = reader.status(path);
        EXPECT_EQ(got.m_exists, expected.m_exists) << path;
        EXPECT_EQ(got.m_is_regular_file, expected.m_is_regular_file) << path;
        EXPECT_EQ(got.m_is_directory, expected.m_is_directory) << path;
        EXPECT_EQ(got.m_size, expected.m_size) << path;
        EXPECT_EQ(got.m_modification_time, expected.m_modification_time) << path;
    }
    // Fixed sizes guard against the two calls agreeing on a wrong answer, and the reader goes from
    // an absolute path to a relative one.
    EXPECT_EQ(reader.status(dir.at("sub/deeper/c")).m_size, 3000u);
    EXPECT_EQ(reader.status("a.txt").m_size, 12u);
}

}  // namespace

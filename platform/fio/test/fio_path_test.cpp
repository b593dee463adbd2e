// FIO_PATH: parts, folding, changes and comparison of path values.
#include "platform/fio/fio_file_types.h"
#include "platform/fio/fio_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// Checks FIO_PATH as a value: how a text splits into parts, folds to a full path, joins, changes
// and compares, followed by the lookups for file types and extensions. Most rules sit in tables,
// where a row holds an input and its expected results and a parameterised test runs once per row.
// The calls work on text, so the paths named here need not exist and no file is made. The current
// directory is the one outside input, and the tests of relative paths read it while they run.
std::string cwd() { return std::filesystem::current_path().string(); }

// At the root, parent_path gives "/" again, the one result that ends in a slash; callers that
// append to it have to allow for that.
std::string parent_of_cwd() {
    std::string parent = std::filesystem::current_path().parent_path().string();
    return parent;
}

// ---------------------------------------------------------------- parts
struct PARTS_CASE {
    const char* text;
    // Keeps its closing slash and is empty when the text has none, so directory followed by
    // filename gives back the text in each row: "a//" and "b.c" make "a//b.c".
    const char* directory;
    const char* filename;
    // The filename up to its last dot: "b.tar.gz" gives "b.tar".
    const char* base;
    // Written without its dot. It is empty both for a name without an extension and for one that
    // ends in a dot, such as "x.".
    const char* extension;
};

class FioPathParts : public ::testing::TestWithParam<PARTS_CASE> {};

TEST_P(FioPathParts, Parts) {
    const PARTS_CASE& c = GetParam();
    const FIO_PATH path(c.text);
    // The text stays as typed, doubled slashes included; folding is left to fullpath().
    EXPECT_EQ(path.text(), c.text);
    EXPECT_EQ(path.str(), c.text);
    EXPECT_EQ(path.directory(), c.directory);
    EXPECT_EQ(path.filename(), c.filename);
    EXPECT_EQ(path.base(), c.base);
    EXPECT_EQ(path.extension(), c.extension);
    EXPECT_EQ(path.has_extension(), std::string(c.extension) != "");
}

// The last dot of the filename splits it, unless that dot comes first or the name is "." or "..".
// So ".bashrc" is all base, while "..foo" splits at its second dot into "." and "foo". A dot in a
// folder name, as in "/a.b/c", does not count.
INSTANTIATE_TEST_SUITE_P(
    Table, FioPathParts,
    ::testing::Values(PARTS_CASE{"/a/b/c.txt", "/a/b/", "c.txt", "c", "txt"},
                      PARTS_CASE{"c.txt", "", "c.txt", "c", "txt"},
                      PARTS_CASE{"/a/b.tar.gz", "/a/", "b.tar.gz", "b.tar", "gz"},
                      PARTS_CASE{"/a/.bashrc", "/a/", ".bashrc", ".bashrc", ""},
                      PARTS_CASE{"/a/.hidden.txt", "/a/", ".hidden.txt", ".hidden", "txt"},
                      PARTS_CASE{"/a/noext", "/a/", "noext", "noext", ""}, PARTS_CASE{"/a/dir/", "/a/dir/", "", "", ""},
                      PARTS_CASE{"/a.b/c", "/a.b/", "c", "c", ""}, PARTS_CASE{"x.", "", "x.", "x", ""},
                      PARTS_CASE{"", "", "", "", ""}, PARTS_CASE{"/", "/", "", "", ""},
                      PARTS_CASE{".", "", ".", ".", ""}, PARTS_CASE{"..", "", "..", "..", ""},
                      PARTS_CASE{"a/..", "a/", "..", "..", ""}, PARTS_CASE{"a//b.c", "a//", "b.c", "b", "c"},
                      PARTS_CASE{"name with space.v", "", "name with space.v", "name with space", "v"},
                      PARTS_CASE{"/a/..foo", "/a/", "..foo", ".", "foo"}, PARTS_CASE{"...", "", "...", "..", ""},
                      PARTS_CASE{"a..b", "", "a..b", "a.", "b"}, PARTS_CASE{".a.", "", ".a.", ".a", ""}));

// ---------------------------------------------------------------- fullpath folding
struct FULLPATH_CASE {
    std::string text;
    std::string fullpath;
    // The folded folder with a closing slash. For a text that ends in a slash or in "/." this is
    // the path itself, so "/a/b/" gives "/a/b/" and not "/a/".
    std::string full_directory;
};

class FioPathFullpath : public ::testing::TestWithParam<FULLPATH_CASE> {};

TEST_P(FioPathFullpath, Folds) {
    const FULLPATH_CASE& c = GetParam();
    const FIO_PATH path(c.text);
    EXPECT_EQ(path.fullpath(), c.fullpath) << "text: " << c.text;
    EXPECT_EQ(path.full_directory(), c.full_directory) << "text: " << c.text;
}

// A ".." at the root stays at the root: in "/a/b/../../../x/y" the first two remove b and a, the
// third has nothing left to remove, and "/x/y" remains. Empty text stays empty and does not turn
// into the current directory.
INSTANTIATE_TEST_SUITE_P(Absolute, FioPathFullpath,
                         ::testing::Values(FULLPATH_CASE{"/a/b/c.txt", "/a/b/c.txt", "/a/b/"},
                                           FULLPATH_CASE{"/a/./b/../c.txt", "/a/c.txt", "/a/"},
                                           FULLPATH_CASE{"/a//b///c", "/a/b/c", "/a/b/"},
                                           FULLPATH_CASE{"/a/b/", "/a/b", "/a/b/"},
                                           FULLPATH_CASE{"/a/b/.", "/a/b", "/a/b/"}, FULLPATH_CASE{"/", "/", "/"},
                                           FULLPATH_CASE{"/c.txt", "/c.txt", "/"}, FULLPATH_CASE{"/..", "/", "/"},
                                           FULLPATH_CASE{"/../x", "/x", "/"},
                                           FULLPATH_CASE{"/a/b/../../../x/y", "/x/y", "/x/"},
                                           FULLPATH_CASE{"", "", ""}));

// Relative paths are taken against the current directory (read when the case runs).
TEST(FioPathFullpath, Relative) {
    const std::string here = cwd();
    const std::string up = parent_of_cwd();
    EXPECT_EQ(FIO_PATH("rel/x.txt").fullpath(), here + "/rel/x.txt");
    EXPECT_EQ(FIO_PATH("rel/x.txt").full_directory(), here + "/rel/");
    EXPECT_EQ(FIO_PATH("x.txt").full_directory(), here + "/");
    EXPECT_EQ(FIO_PATH(".").fullpath(), here);
    EXPECT_EQ(FIO_PATH("./").fullpath(), here);
    EXPECT_EQ(FIO_PATH("..").fullpath(), up);
    // The first ".." cancels "a" and the second leaves the current directory, so from /w/t the
    // result is /w/b. When the parent is "/", its slash is dropped before "/b" is added, or the
    // expected text would start with two.
    EXPECT_EQ(FIO_PATH("a/../../b").fullpath(), (up == "/" ? std::string() : up) + "/b");
    EXPECT_EQ(FIO_PATH("a/./b//c/").fullpath(), here + "/a/b/c");
}

// ---------------------------------------------------------------- joining
TEST(FioPath, JoinsDirectoryAndName) {
    EXPECT_EQ(FIO_PATH("/a/b", "c.txt").text(), "/a/b/c.txt");
    EXPECT_EQ(FIO_PATH("/a/b/", "c.txt").text(), "/a/b/c.txt");
    // An empty directory adds no separator; a slash here would turn a relative name into an
    // absolute one.
    EXPECT_EQ(FIO_PATH("", "c.txt").text(), "c.txt");
    // An absolute name wins and the directory is dropped.
    EXPECT_EQ(FIO_PATH("/a", "/abs/x").text(), "/abs/x");
    // An empty name still gets the separator, so the result reads as a directory with no filename.
    EXPECT_EQ(FIO_PATH("/a", "").text(), "/a/");
    EXPECT_EQ(FIO_PATH("", "").text(), "");
    EXPECT_EQ(FIO_PATH("rel", "sub/x.y").text(), "rel/sub/x.y");
    EXPECT_EQ(FIO_PATH(std::string("/d"), std::string("n")).fullpath(), "/d/n");
    // The constructor joins the two texts, and fullpath() then lets the ".." remove "y".
    EXPECT_EQ(FIO_PATH("/x/y/", "../z.ddb").fullpath(), "/x/z.ddb");
    // A null pointer counts as empty text on either side. The cast selects the overload that takes
    // C strings.
    EXPECT_EQ(FIO_PATH(static_cast<const char*>(nullptr), "n").text(), "n");
    EXPECT_EQ(FIO_PATH("/d", static_cast<const char*>(nullptr)).text(), "/d/");
}

TEST(FioPath, NullAndEmptyText) {
    const FIO_PATH null_path(static_cast<const char*>(nullptr));
    EXPECT_TRUE(null_path.empty());
    EXPECT_EQ(null_path.text(), "");
    EXPECT_TRUE(FIO_PATH().empty());
    // An empty path has no full path, so a caller can tell "no path" from the current directory.
    EXPECT_EQ(FIO_PATH().fullpath(), "");
    EXPECT_STREQ(FIO_PATH().c_str(), "");
}

// ---------------------------------------------------------------- changes
struct CHANGE_CASE {
    const char* text;
    // The base tests further down reuse this struct and put the new base here.
    const char* new_extension;
    // Goes between the base and the new dot: "c.txt" with "ddb" and "_fdi" becomes "c_fdi.ddb".
    const char* suffix;
    const char* expected;
};

class FioPathExtension : public ::testing::TestWithParam<CHANGE_CASE> {};

TEST_P(FioPathExtension, Replaces) {
    const CHANGE_CASE& c = GetParam();
    FIO_PATH path(c.text);
    FIO_PATH& result = path.extension(c.new_extension, c.suffix);
    // The same address shows that the path is changed in place and that the returned reference
    // allows chained calls.
    EXPECT_EQ(&result, &path);
    EXPECT_EQ(path.text(), c.expected) << c.text << " extension(" << c.new_extension << ", " << c.suffix << ")";
}

// The new extension may come with or without its dot, and an empty one removes the old dot too.
// "/a/.bashrc" has no extension, so "bak" is appended, while "x." reuses its dot and gives "x.y".
// A text without a real filename, such as "/a/dir/", "" or "a/..", stays unchanged.
INSTANTIATE_TEST_SUITE_P(
    Table, FioPathExtension,
    ::testing::Values(CHANGE_CASE{"/a/b/c.txt", "ddb", "", "/a/b/c.ddb"}, CHANGE_CASE{"/a/c", "ddb", "", "/a/c.ddb"},
                      CHANGE_CASE{"/a/c.tar.gz", "x", "", "/a/c.tar.x"},
                      CHANGE_CASE{"/a/c.txt", ".ddb", "", "/a/c.ddb"}, CHANGE_CASE{"/a/c.txt", "", "", "/a/c"},
                      CHANGE_CASE{"/a/c", "", "", "/a/c"}, CHANGE_CASE{"/a/c.txt", "ddb", "_fdi", "/a/c_fdi.ddb"},
                      CHANGE_CASE{"c.txt", "fit", "", "c.fit"}, CHANGE_CASE{"/a.b/c", "ffit", "", "/a.b/c.ffit"},
                      CHANGE_CASE{"/a/.bashrc", "bak", "", "/a/.bashrc.bak"}, CHANGE_CASE{"x.", "y", "", "x.y"},
                      CHANGE_CASE{"/a/dir/", "ddb", "", "/a/dir/"}, CHANGE_CASE{"", "ddb", "", ""},
                      CHANGE_CASE{"/", "ddb", "", "/"}, CHANGE_CASE{"a/..", "ddb", "", "a/.."},
                      CHANGE_CASE{".", "ddb", "", "."}));

TEST(FioPathExtension, StdStringAndNullArguments) {
    FIO_PATH path("/a/c.txt");
    path.extension(std::string("ddb"), std::string());
    EXPECT_EQ(path.text(), "/a/c.ddb");
    // Null acts like an empty extension and strips "ddb". These steps share one path, so each
    // expected text depends on the calls before it.
    path.extension(static_cast<const char*>(nullptr), nullptr);
    EXPECT_EQ(path.text(), "/a/c");
    path.extension("v");
    EXPECT_EQ(path.text(), "/a/c.v");
    EXPECT_EQ(path.extension(), "v");
}

// The path is const and is checked again at the end: unlike extension() with arguments, this call
// leaves its object alone.
TEST(FioPathExtension, NoExtensionIsACopy) {
    const FIO_PATH path("/run/timing_netlist.tdb");
    const FIO_PATH stem = path.no_extension();
    EXPECT_EQ(stem.text(), "/run/timing_netlist");
    EXPECT_EQ(stem.filename(), "timing_netlist");
    EXPECT_EQ(path.text(), "/run/timing_netlist.tdb");
    // One call takes off one extension, so "a.tar.gz" keeps ".tar".
    EXPECT_EQ(FIO_PATH("a.tar.gz").no_extension().text(), "a.tar");
}

class FioPathBase : public ::testing::TestWithParam<CHANGE_CASE> {};

TEST_P(FioPathBase, Replaces) {
    const CHANGE_CASE& c = GetParam();
    FIO_PATH path(c.text);
    // With an argument base() replaces, without one it reads. The old extension stays, so
    // "/a/b.tar.gz" with "z" loses "b.tar" and becomes "/a/z.gz". Unlike extension(), it also
    // gives a name to a path that has none: "/a/dir/" becomes "/a/dir/x".
    FIO_PATH& result = path.base(c.new_extension);
    EXPECT_EQ(&result, &path);
    EXPECT_EQ(path.text(), c.expected) << c.text << " base(" << c.new_extension << ")";
}

// (the `suffix` column is unused here)
INSTANTIATE_TEST_SUITE_P(Table, FioPathBase,
                         ::testing::Values(CHANGE_CASE{"/a/b/c.txt", "d", "", "/a/b/d.txt"},
                                           CHANGE_CASE{"c", "d", "", "d"},
                                           CHANGE_CASE{"/a/b.tar.gz", "z", "", "/a/z.gz"},
                                           CHANGE_CASE{"/a/.bashrc", "y", "", "/a/y"}, CHANGE_CASE{"x.", "y", "", "y."},
                                           CHANGE_CASE{"/a/dir/", "x", "", "/a/dir/x"}, CHANGE_CASE{"", "x", "", "x"},
                                           CHANGE_CASE{"/a/c.txt", "", "", "/a/.txt"},
                                           CHANGE_CASE{"a/..", "x", "", "a/.."}, CHANGE_CASE{".", "x", "", "."}));

TEST(FioPathBase, BaseThenExtensionAsTheChipFilesDo) {
    FIO_PATH chip("/proj/out/design.kpf");
    // The two changes are independent: this gives chip_a.kpf, and the extension call then makes it
    // chip_a.fit in the same folder.
    chip.base("chip_a");
    EXPECT_EQ(chip.base(), "chip_a");
    chip.extension("fit", "");
    EXPECT_EQ(chip.fullpath(), "/proj/out/chip_a.fit");
    FIO_PATH by_string("/p/x.y");
    by_string.base(std::string("q"));
    EXPECT_EQ(by_string.text(), "/p/q.y");
    // A null base leaves just the extension with its dot. By the rule for leading dots, the
    // resulting ".y" would then read as a base without an extension.
    by_string.base(static_cast<const char*>(nullptr));
    EXPECT_EQ(by_string.text(), "/p/.y");
}

// ---------------------------------------------------------------- comparison
TEST(FioPath, ComparesFoldedText) {
    EXPECT_EQ(FIO_PATH("/a/./b"), FIO_PATH("/a/b"));
    // A closing slash makes no difference to equality, although text() and directory() still show
    // it.
    EXPECT_EQ(FIO_PATH("a/b/"), FIO_PATH("a/b"));
    // Both sides fold to a/b: the doubled slash shrinks to one and ".." removes "x".
    EXPECT_EQ(FIO_PATH("a//b"), FIO_PATH("a/x/../b"));
    EXPECT_EQ(FIO_PATH(), FIO_PATH(""));
    EXPECT_NE(FIO_PATH("a"), FIO_PATH("b"));
    EXPECT_NE(FIO_PATH("a"), FIO_PATH("/a"));
    // Case counts, as it does in file names on Linux.
    EXPECT_NE(FIO_PATH("A"), FIO_PATH("a"));
    EXPECT_LT(FIO_PATH("/a/b"), FIO_PATH("/a/c"));
    EXPECT_GT(FIO_PATH("/b"), FIO_PATH("/a/z"));
    // Both sides fold to the same path, so this checks that "less or equal" accepts equality under
    // folding.
    EXPECT_LE(FIO_PATH("/a/./b"), FIO_PATH("/a/b/"));
    // Plain text can stand on the right side of a comparison.
    EXPECT_TRUE(FIO_PATH("x") == "x");
}

TEST(FioPath, AssignsFromText) {
    FIO_PATH path;
    path = "/tmp/x.v";
    EXPECT_EQ(path.extension(), "v");
    path = std::string("y.sv");
    EXPECT_EQ(path.base(), "y");
}

}  // namespace

TEST(FioPathChangeDirectory, KeepsTheFileNameAndTakesTheTypedExtension) {
    FIO_PATH a("a/top.v");
    EXPECT_EQ(a.change_directory("/lib/tcl").text(), "/lib/tcl/top.v");
    EXPECT_EQ(a.change_directory("/lib/x/").text(), "/lib/x/top.v");
    // Works on the result of the line before: an empty folder takes the directory off
    // "/lib/x/top.v" and leaves the bare name.
    EXPECT_EQ(a.change_directory("").text(), "top.v");
    FIO_PATH script;
    // Starting from an empty path, the directory goes in first and base() then supplies the
    // filename. The extension has to come last, since a path without a filename ignores it.
    script.change_directory("/inst/tcl/internal/").base("katm_export_block");
    EXPECT_EQ(script.extension(FIO_EXTENSION_TYPE_TCL).text(), "/inst/tcl/internal/katm_export_block.tcl");
    // Zero is the kind that get_extension_type gives for an unknown extension, and it maps back to
    // empty text, not to a null pointer.
    EXPECT_STREQ(fio_get_extension(FIO_EXTENSION_TYPE(0)), "");
    // A directory path's full directory names the directory with its separator.
    EXPECT_EQ(FIO_PATH("/work/proj/").full_directory() + "x.rcf", "/work/proj/x.rcf");
}

TEST(FioFileTypes, ExtensionKindsAndFilters) {
    struct CASE {
        const char* extension;
        FIO_EXTENSION_TYPE kind;
    } const cases[] = {{"ksf", FIO_EXTENSION_TYPE_KSF},
                       {".KSF", FIO_EXTENSION_TYPE_KSF},
                       {"AcF", FIO_EXTENSION_TYPE_CORVENIL_ACF},
                       {"esf", FIO_EXTENSION_TYPE_ENTITY_SETTINGS},
                       {"csv", FIO_EXTENSION_TYPE_CSV},
                       {"acsv", FIO_EXTENSION_TYPE_ASSIGNMENT_CSV},
                       {"tcl", FIO_EXTENSION_TYPE_TCL},
                       {"", FIO_EXTENSION_TYPE(0)},
                       {".", FIO_EXTENSION_TYPE(0)},
                       {"ksfx", FIO_EXTENSION_TYPE(0)}};
    // Case and a leading dot are ignored, so ".KSF" is found as "ksf". The whole text has to
    // match: "ksfx" gives 0 although it starts with a known extension.
    for (CASE const& c : cases)
        EXPECT_EQ(FIO_EXTENSION_TYPE_INFO::get_extension_type(c.extension), c.kind) << c.extension;
    EXPECT_STREQ(fio_get_extension(FIO_EXTENSION_TYPE_KSF), "ksf");
    EXPECT_STREQ(fio_get_extension(FIO_EXTENSION_TYPE_TEXT), "");
    EXPECT_EQ(fio_get_file_type_trait_string(FIO_FILE_TRAIT_ALL), "All Files (*.*)");
    EXPECT_EQ(fio_get_file_type_trait_string(FIO_FILE_NEW_DEBUG_FILE_FLAG), "Verification/Debugging Files");
    EXPECT_EQ(fio_get_file_type_trait_string(FIO_FILE_NEW_START_FILE_FLAG), "");
    EXPECT_STREQ(fio_get_file_type_extension(FIO_FILE_TYPE_SDC), "sdc");
    EXPECT_STREQ(fio_get_file_type_name(FIO_FILE_TYPE_TCL), "Tcl Script File");
    // A value that belongs to no listed type gives empty text, so callers can print the result
    // without a check.
    EXPECT_STREQ(fio_get_file_type_name(FIO_FILE_TYPE(999)), "");
    // A type has a trait only when it has every bit of it; no type has the empty one.
    EXPECT_TRUE(fio_test_trait_of(FIO_FILE_TYPE_LSS, FIO_FILE_NEW_DEBUG_FILE_FLAG));
    // Combined flags ask for both at once, so a type with just one of them is refused.
    EXPECT_FALSE(fio_test_trait_of(FIO_FILE_TYPE_BDF, FIO_FILE_NEW_DESIGN_FILE_FLAG | FIO_FILE_NEW_OTHER_FILE_FLAG));
    // A plain mask test against 0 would hold for any type, so the empty trait needs its own
    // refusal.
    EXPECT_FALSE(fio_test_trait_of(FIO_FILE_TYPE_BDF, 0));
    EXPECT_FALSE(fio_test_trait_of(FIO_FILE_TYPE(999), FIO_FILE_NEW_DESIGN_FILE_FLAG));
    EXPECT_EQ(fio_get_file_trait_flag(22), FIO_FILE_NEW_DESIGN_FILE_FLAG);
    // An index without a flag gives 0, which the trait test above refuses.
    EXPECT_EQ(fio_get_file_trait_flag(31), 0);
}

TEST(FioPath, RelativeToAFolder) {
    struct CASE {
        const char* path;
        const char* folder;
        const char* relative;
    };
    // Both sides are folded before they are compared, so "/p/a/../b/x.kdb" counts as "/p/b/x.kdb".
    // From "/p/sub/x" to "/p/q/root.kdb" the shared part is "/p": two steps up, then down, give
    // "../../q/root.kdb". A path equal to its folder gives ".", and with an empty folder the path
    // comes back as it is.
    CASE const cases[] = {
        {"/p/db/root.kdb", "/p", "db/root.kdb"},
        {"/p/db/root.kdb", "/p/", "db/root.kdb"},
        {"/p/q/root.kdb", "/p/sub/x", "../../q/root.kdb"},
        {"/p/a/../b/x.kdb", "/p/c", "../b/x.kdb"},
        {"/p", "/p", "."},
        {"/a/x", "/b", "/a/x"},  // only the root shared
        {"/a/x", "", "/a/x"},
    };
    for (CASE const& c : cases) EXPECT_EQ(FIO_PATH(c.path).get_relative_to(c.folder), c.relative) << c.path;
}

// design_db_tool on damaged text inputs: the settings file (DD_SETTINGS_FILE),
// the revision's project settings file (top.ksf) and the memory-initialisation
// files. Each run ends promptly with bounded memory and output, says what is
// wrong naming the file (and the line), and a refused run leaves every file of
// the project as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "atm/katm/test/katm_program_run.h"

namespace {

namespace fs = std::filesystem;

// Removing the path first replaces a link instead of writing through it to its target; a path that
// does not exist is no error. Binary mode keeps control bytes as given, and the temporary stream
// is closed before the function returns.
void write(std::string const& path, std::string const& bytes) {
    fs::remove(path);
    std::ofstream(path, std::ios::binary) << bytes;
}

// The old file has to go first, because create_symlink fails on an existing path.
void replace_with_link(std::string const& path, std::string const& target) {
    fs::remove(path);
    fs::create_symlink(target, path);
}

// Moves on by one character after a match, so overlapping matches count: "aa" occurs twice in
// "aaa". An empty text would match at every position, which is why the caller skips an empty once.
std::size_t count(std::string const& text, std::string const& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// One row of the table. Rows are filled by position, so a new member belongs at the end with a
// default, as the last two have, or every row must be changed.
struct DAMAGE_CASE {
    const char* what;
    // Damages the fresh sample; answers the settings file to name in
    // DD_SETTINGS_FILE, or "" for none.
    std::function<std::string(KATM_SAMPLE_COPY const&)> damage;
    std::vector<std::string> args;  // after the project; {"--update_mif"} when empty
    int exit_code;
    std::vector<std::string> expected;  // each appears in the output; "<dir>" stands for the project folder
    std::vector<std::string> rejected;  // none appears
    bool unchanged;                     // the run writes nothing
    std::string once = "";              // appears exactly once
    bool unprivileged = false;          // run as another user when the test runs as root
};

// Searches from the start after each replacement, so it ends only because the folder path does not
// itself contain "<dir>".
std::string with_dir(std::string text, KATM_SAMPLE_COPY const& sample) {
    for (std::size_t at = text.find("<dir>"); at != std::string::npos; at = text.find("<dir>"))
        text.replace(at, 5, sample.dir().string());
    return text;
}

// Each row damages a new copy of the sample in one way and runs the program on it. The
// DD_SETTINGS_FILE rows all expect exit code 0: a bad settings file is reported and the run goes
// on. A project settings file or memory file that is refused gives 1.
TEST(KatmDamagedInput, EachRunEndsPromptlyNamesTheFileAndKeepsTheProject) {
    // 2 << 20 is 2097152 bytes, twice the limit of 1048576. The lambdas that use it capture it by
    // reference, so it must outlive the table.
    std::string const big_line(2 << 20, 'x');  // over the 1 MiB line limit
    std::vector<DAMAGE_CASE> const cases = {
        // ---- the settings file named by DD_SETTINGS_FILE
        {"settings: a device",
         [](auto&) { return std::string("/dev/zero"); },
         {"--read_settings_files"},
         0,
         {"Settings: cannot read settings file '/dev/zero': it is not a regular file"},
         {},
         true},
        {"settings: a line over 1 MiB",
         [&](auto& s) {
             write(s.path("dd.ini"), "msg_debug_level = 0\n" + big_line + "\n");
             return s.path("dd.ini");
         },
         {"--read_settings_files"},
         0,
         {"Settings: <dir>/dd.ini:2: line longer than 1048576 bytes; the settings file is not used"},
         {},
         true},
        {"settings: a long binary line",
         [](auto& s) {
             // The length 2 is given explicitly for the two raw bytes. The line is 2 + 500000 =
             // 500002 bytes long; the message shows the first 200 of them, the two escaped bytes
             // and 198 times 'b', then the full size.
             write(s.path("dd.ini"), std::string("\x01\xFF", 2) + std::string(500'000, 'b') + "\n");
             return s.path("dd.ini");
         },
         {"--read_settings_files"},
         0,
         {"Settings: <dir>/dd.ini:1: control byte in setting line; line skipped: \\x01\\xFF" + std::string(198, 'b') +
          "... (500002 bytes)"},
         {},
         true},
        {"settings: a bad value",
         [](auto& s) {
             write(s.path("dd.ini"), "# back-annotation\npro_allow_all_back_annotation = perhaps\n");
             return s.path("dd.ini");
         },
         {"--read_settings_files"},
         0,
         {"Settings: <dir>/dd.ini:2: value \"perhaps\" of setting 'pro_allow_all_back_annotation' is not a valid "
          "boolean"},
         {},
         true},

        // ---- the revision's settings file
        {"ksf: a device",
         [](auto& s) {
             // /dev/zero never ends and never holds a newline, so reading even its first line
             // would not finish. The file type has to be checked before any reading. The empty
             // result means that DD_SETTINGS_FILE is not set.
             replace_with_link(s.path("top.ksf"), "/dev/zero");
             return std::string();
         },
         {},
         1,
         {"cannot open '<dir>/top.ksf': it is not a regular file"},
         {"Processed"},
         true},
        {"ksf: a pipe without writer",
         [](auto& s) {
             // Opening a pipe for reading normally blocks until a writer appears, so a type check
             // made after a plain open would come too late; the time limit of the run would show
             // that as a hang.
             fs::remove(s.path("top.ksf"));
             ::mkfifo(s.path("top.ksf").c_str(), 0600);
             return std::string();
         },
         {},
         1,
         {"cannot open '<dir>/top.ksf': it is not a regular file"},
         {"Processed"},
         true},
        {"ksf: a line over 1 MiB",
         [&](auto& s) {
             write(s.path("top.ksf"), "FAMILY=Jadeon\nDEVICE=SYN_J300_C1\n" + big_line + "\n");
             return std::string();
         },
         {},
         1,
         {"<dir>/top.ksf:3: line longer than 1048576 bytes"},
         {"Processed"},
         true},
        {"ksf: a NUL byte, read twice, reported once",
         [](auto& s) {
             // The NUL is added as a character because a literal holding it would be cut off there
             // when converted to a string. The bad line is only reported: the update goes on,
             // exits with 0 and may change the project.
             write(s.path("top.ksf"), std::string("FAMILY=Jadeon\nDEVICE=SYN_J300_C1\nSEED=1") + '\0' + "2\n");
             return std::string();
         },
         {},
         0,
         {"Processed Memory Initialization File"},
         {},
         false,
         "<dir>/top.ksf:3: not a variable=value line"},

        // ---- memory-initialisation files
        {"mif: a device in place of a used file",
         [](auto& s) {
             // A used file that is no regular file is treated like an absent one: a warning, no
             // update for it, and coeff.hex is still processed.
             replace_with_link(s.path("rom_init.mif"), "/dev/zero");
             return std::string();
         },
         {},
         0,
         {"Can't find Memory Initialization File <dir>/rom_init.mif -- skipped updates for this file",
          "Processed Memory Initialization File <dir>/coeff.hex"},
         {"Processed Memory Initialization File <dir>/rom_init.mif"},
         false},
        {"mif: a directory in place of a used file",
         [](auto& s) {
             fs::remove(s.path("rom_init.mif"));
             // The file had to be removed first, since a directory cannot be created over it.
             fs::create_directory(s.path("rom_init.mif"));
             return std::string();
         },
         {},
         0,
         {"Can't find Memory Initialization File <dir>/rom_init.mif -- skipped updates for this file"},
         {"Processed Memory Initialization File <dir>/rom_init.mif"},
         false},
        {"mif: an unreadable used file",
         [](auto& s) {
             // The rights of this one file are taken away last, so opening the tree to the other
             // user cannot give them back. Root reads a file whatever its mode, hence the
             // unprivileged run for this row.
             s.open_to_everyone();
             fs::permissions(s.path("rom_init.mif"), fs::perms::none);
             return std::string();
         },
         {},
         0,
         {"Can't find Memory Initialization File <dir>/rom_init.mif -- skipped updates for this file",
          "Processed Memory Initialization File <dir>/coeff.hex"},
         {"Processed Memory Initialization File <dir>/rom_init.mif"},
         false,
         "",
         true},
        {"mif: a line over 1 MiB",
         [&](auto& s) {
             // Unlike an absent file, one that exists but cannot be read to the end stops the
             // whole run: exit code 1 and nothing written, where skipping would give 0.
             write(s.path("rom_init.mif"), "0:00;\n" + big_line + "\n");
             return std::string();
         },
         {},
         1,
         {"Can't read Memory Initialization File <dir>/rom_init.mif:2: line longer than 1048576 bytes"},
         {"Processed Memory Initialization File <dir>/rom_init.mif"},
         true},
    };

    // Bounded memory: a damaged input may cost at most 256 MiB more than the
    // program's own start (which the sanitizer build makes several times larger).
    long const start_rss_kb = katm_run_program({"--help"}).m_max_rss_kb;
    // Without a real reading the bound below would no longer follow the size of the build under
    // test.
    ASSERT_GT(start_rss_kb, 0);
    long const rss_bound_kb = start_rss_kb + 256 * 1024;

    for (DAMAGE_CASE const& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.unprivileged && !katm_unprivileged_run_possible()) {
            // Reported like a skip: the rest of the table still runs.
            std::printf("[  SKIPPED ] %s: user 65534 cannot reach the program in this checkout\n", c.what);
            continue;
        }
        // Made anew in each pass, so the damage of one row cannot reach the next.
        KATM_SAMPLE_COPY const sample;
        ASSERT_TRUE(sample.made()) << sample.problem();
        std::string const settings = c.damage(sample);
        // Taken after the damage, so the comparison at the end sees just what the program itself
        // wrote, not the damaged file or an added dd.ini.
        KATM_PROJECT_FILES const before = katm_project_files(sample.dir());
        KATM_RUN_OPTIONS options;
        options.m_timeout_seconds = 30;
        options.m_unprivileged = c.unprivileged;
        if (!settings.empty()) options.m_environment.emplace_back("DD_SETTINGS_FILE", settings);
        std::vector<std::string> args{sample.project()};
        if (c.args.empty())
            args.emplace_back("--update_mif");
        else
            args.insert(args.end(), c.args.begin(), c.args.end());

        KATM_PROGRAM_RUN const run = katm_run_program(args, options);
        // A fatal check, because the exit code of a run that was cut off says nothing. It leaves
        // the test, so later rows are not run.
        ASSERT_FALSE(run.m_timed_out) << run.m_output.substr(0, 2000);
        // Signal 0 means that the program ended by itself; a crash would show here even if its
        // output looked right.
        EXPECT_EQ(run.m_signal, 0) << run.m_output.substr(0, 2000);
        EXPECT_EQ(run.m_exit_code, c.exit_code) << run.m_output.substr(0, 2000);
        EXPECT_LT(run.m_max_rss_kb, rss_bound_kb);
        // 16 KiB is far below the 2 MiB line, so a message that echoed the whole line would fail
        // here.
        EXPECT_LT(run.m_output_bytes, 16u * 1024) << "the output is not bounded";
        for (std::string const& e : c.expected)
            EXPECT_NE(run.m_output.find(with_dir(e, sample)), std::string::npos)
                << "missing: " << with_dir(e, sample) << "\n"
                << run.m_output.substr(0, 4000);
        for (std::string const& r : c.rejected)
            EXPECT_EQ(run.m_output.find(with_dir(r, sample)), std::string::npos)
                << "unexpected: " << with_dir(r, sample) << "\n"
                << run.m_output.substr(0, 4000);
        if (!c.once.empty()) {
            // The file is read twice in one run, so a report made on each reading would count 2.
            EXPECT_EQ(count(run.m_output, with_dir(c.once, sample)), 1u) << run.m_output.substr(0, 4000);
        }
        if (c.unchanged) {
            KATM_PROJECT_FILES after = katm_project_files(sample.dir());
            EXPECT_TRUE(after == before) << "the project was changed";
        }
    }
}

}  // namespace

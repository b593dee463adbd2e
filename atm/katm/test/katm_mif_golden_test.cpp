// design_db_tool --update_mif as a user runs it, against the outputs the
// program gave when every file was offered to every RAM atom: on the sample
// project and on generated descriptions (katm_generated_description, the
// benchmark's inputs at its smallest and middle sizes), what the user sees
// (exit code and output) and the committed design (every file of the
// project's database folder: the snapshot texts with the update's time
// stamp masked, the stored netlists by their digest) must be the same, byte
// for byte.
//
// The expected texts are test/golden/update_mif_<case>.txt (small cases in
// full, larger ones as the digest of the text). KATM_WRITE_GOLDEN=1 writes
// them from the program under test instead of comparing; KATM_GOLDEN_LARGE=1
// adds the benchmark's largest input (16,000 RAM atoms, 4,096 files).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "atm/katm/katm_flow_file_util.h"
#include "atm/katm/sample/katm_sample_generator.h"
#include "atm/katm/test/katm_program_run.h"
#include "platform/fio/test/fio_temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::string read_bytes(fs::path const& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every occurrence of `from` in `text` replaced by `to`.
std::string replace_all(std::string text, std::string const& from, std::string const& to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

// A snapshot text with the time stamp of each source-file line
// ("source_file=<type>\t<digest>\t<time>\t<path>") masked when set.
std::string mask_time_stamps(std::string const& text) {
    std::istringstream lines(text);
    std::string out;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("source_file=", 0) == 0) {
            std::size_t const second = line.find('\t', line.find('\t') + 1);
            std::size_t const third = second == std::string::npos ? second : line.find('\t', second + 1);
            if (third != std::string::npos && line.compare(second + 1, third - second - 1, "0") != 0)
                line.replace(second + 1, third - second - 1, "<time>");
        }
        out += line + "\n";
    }
    return out;
}

// What the update shows and commits, with the project folder's path as <project>.
std::string update_outputs(fs::path const& description, fs::path const& dir) {
    KATM_PROGRAM_RUN const made = katm_run("katm_make_sample", {description.string(), dir.string()});
    EXPECT_EQ(made.m_exit_code, 0) << made.m_output;
    KATM_RUN_OPTIONS options;
    options.m_unset = {"DD_SETTINGS_FILE", "DD_TCL_INTERNAL_DIR"};
    options.m_timeout_seconds = 900;
    KATM_PROGRAM_RUN const run = katm_run("design_db_tool", {(dir / "top").string(), "--update_mif"}, options);
    std::string const project = fs::canonical(dir).string();
    std::string text = "exit " + std::to_string(run.m_exit_code) + "\n" + run.m_output;
    std::vector<fs::path> files;
    for (auto const& entry : fs::directory_iterator(dir / "db"))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (fs::path const& file : files) {
        std::string const bytes = read_bytes(file);
        text += "== " + file.filename().string() + "\n";
        if (file.extension() == ".khd")
            text += mask_time_stamps(bytes);
        else
            text += "md5 " + FLOW_FILE_UTIL::get_md5_digest_of_bytes(bytes) + ", " + std::to_string(bytes.size()) +
                    " bytes\n";
    }
    text = replace_all(text, project, "<project>");
    return replace_all(text, dir.string(), "<project>");
}

struct GOLDEN_CASE {
    const char* name;
    std::size_t rams = 0;  // 0: the sample project's own description
    std::size_t files = 0;
    bool in_full = true;  // the golden text in full, else its digest
    bool large = false;   // run only with KATM_GOLDEN_LARGE set (minutes before the index by file)
};

TEST(KatmMifGolden, OutputsAndCommittedDesignsAreTheEarlierOnes) {
    GOLDEN_CASE const cases[] = {{"sample", 0, 0, true},
                                 {"generated_200_50", 200, 50, true},
                                 {"generated_1000_256", 1000, 256, false},
                                 {"generated_4000_1024", 4000, 1024, false},
                                 {"generated_16000_4096", 16000, 4096, false, true}};
    FIO_TEMP_DIR const temp("katm_mif_golden");
    bool const write = std::getenv("KATM_WRITE_GOLDEN") != nullptr;
    bool const large = std::getenv("KATM_GOLDEN_LARGE") != nullptr;
    for (GOLDEN_CASE const& c : cases) {
        if (c.large && !large) continue;
        SCOPED_TRACE(c.name);
        fs::path description = fs::path(KATM_SOURCE_DIR) / "sample/sample_design.txt";
        if (c.rams != 0) {
            description = temp.path() / (std::string(c.name) + ".txt");
            std::ofstream(description, std::ios::binary) << katm_generated_description(c.rams, c.files);
        }
        std::string text = update_outputs(description, temp.path() / c.name);
        if (!c.in_full) text = "md5 " + FLOW_FILE_UTIL::get_md5_digest_of_bytes(text) + "\n";
        fs::path const golden =
            fs::path(KATM_SOURCE_DIR) / "test/golden" / ("update_mif_" + std::string(c.name) + ".txt");
        if (write) {
            fs::create_directories(golden.parent_path());
            std::ofstream(golden, std::ios::binary) << text;
            continue;
        }
        ASSERT_TRUE(fs::exists(golden)) << golden;
        EXPECT_EQ(text, read_bytes(golden));
    }
}

}  // namespace

// Test fixture for archive round trips: a fresh folder per test (removed
// afterwards), transfer kinds recorded while the test runs, and raw access
// to the bytes of archive files for damage tests (cut and flipped copies,
// each refused without a root).
//
//     class MyArchiveTest : public PDB_ARCHIVE_TEST_FIXTURE {
//       protected:
//         MyArchiveTest() : PDB_ARCHIVE_TEST_FIXTURE("my_archive_test") {}
//     };
//     ... write to (m_dir / "design").string(), read back ...
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/cfg/cfg.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/pdb/pdb_archive.h"
#include "platform/pdb/test/pdb_round_trip.h"

class PDB_ARCHIVE_TEST_FIXTURE : public ::testing::Test {
  protected:
    explicit PDB_ARCHIVE_TEST_FIXTURE(std::string prefix) : m_prefix(std::move(prefix)) {}

    void SetUp() override {
        m_temp.emplace(m_prefix);
        m_dir = m_temp->path();
        cfg_set_value("pdb_record_transfer_kinds", "on");
    }
    void TearDown() override {
        cfg_clear_value("pdb_record_transfer_kinds");
        cfg_clear_value("disable_lzma_compression");
        m_temp.reset();
    }

    static std::vector<std::uint8_t> file_bytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    static void set_file_bytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // Copies of `good` cut to each of `keeps` bytes, then copies with a bit
    // flipped at each of `flips`.
    static std::vector<std::vector<std::uint8_t>> damaged_copies(const std::vector<std::uint8_t>& good,
                                                                 std::initializer_list<std::size_t> keeps,
                                                                 std::initializer_list<std::size_t> flips) {
        std::vector<std::vector<std::uint8_t>> files;
        for (const std::size_t keep : keeps) files.emplace_back(good.begin(), good.begin() + std::ptrdiff_t(keep));
        for (const std::size_t at : flips) {
            files.push_back(good);
            files.back()[at] ^= 0x04;
        }
        return files;
    }
    // Each of `files` in place of the archive file `path` is refused as a
    // corrupt archive, and the read leaves the root null.
    template <class T>
    static void expect_files_refused(PDB_ARCHIVE& archive, const char* extension, PDB_XFR_PTR_FUNC xfr, T* root,
                                     const std::string& path, const std::vector<std::vector<std::uint8_t>>& files) {
        for (std::size_t i = 0; i < files.size(); ++i) {
            set_file_bytes(path, files[i]);
            T* copy = root;
            const std::string text = pdb_error_of([&] { pdb_read_ptr(archive, "", extension, xfr, copy); });
            EXPECT_NE(text.find("is corrupt"), std::string::npos) << "file " << i << ": " << text;
            EXPECT_EQ(copy, nullptr) << "file " << i;
        }
    }

    std::filesystem::path m_dir;

  private:
    std::string m_prefix;
    std::optional<FIO_TEMP_DIR> m_temp;
};

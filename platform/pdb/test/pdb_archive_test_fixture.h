// Test fixture for archive round trips: a fresh folder per test (removed
// afterwards), transfer kinds recorded while the test runs, and raw access
// to the bytes of archive files for damage tests.
//
//     class MyArchiveTest : public PDB_ARCHIVE_TEST_FIXTURE {
//       protected:
//         MyArchiveTest() : PDB_ARCHIVE_TEST_FIXTURE("my_archive_test") {}
//     };
//     ... write to (m_dir / "design").string(), read back ...
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/cfg/cfg.h"
#include "platform/fio/test/fio_temp_dir.h"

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

    std::filesystem::path m_dir;

  private:
    std::string m_prefix;
    std::optional<FIO_TEMP_DIR> m_temp;
};

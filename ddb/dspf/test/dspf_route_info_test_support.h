// Test support of the route-info tests: a device with a small die made
// current, a folder of the test's own as the computed-database folder, file
// bytes; access to the manager's record (dspf_route_info_access.h).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unordered_set>
#include <vector>

#include "ddb/dspf/dspf_route_info_manager.h"
#include "ddb/dspf/test/dspf_route_info_access.h"
#include "platform/cfg/cfg.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/msg/test/msg_expect_internal_error.h"

// The bytes of a file, and a file replaced by bytes.
inline std::vector<std::uint8_t> dspf_file_bytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}
inline void dspf_set_file_bytes(const std::string& file, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A device with a 4 x 4 die is current, and DD_DDB_DATA_DIR names a fresh
// folder of the test's own (removed afterwards).
class DSPF_DEVICE_TEST : public ::testing::Test {
  protected:
    void SetUp() override {
        m_dir =
            std::filesystem::temp_directory_path() / ("dspf_test_" + std::to_string(::getpid()) + "_" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_dir);
        ::setenv("DD_DDB_DATA_DIR", m_dir.c_str(), 1);
        m_device = std::make_unique<DYGR_SCOPED_DEVICE>();
    }
    void TearDown() override {
        m_device.reset();
        ::unsetenv("DD_DDB_DATA_DIR");
        cfg_clear_value("disable_lzma_compression");
        std::filesystem::remove_all(m_dir);
    }

    const DYGR_ROUTE_INFO& route_info() const { return *m_device->get_die().get_route_info(); }
    // The i-th element of `kind` in tile (x, y).
    unsigned gid(DEV_ELEMENT_ENUM kind, int x, int y, int index) const {
        return route_info().get_gid(kind, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), 0,
                                    static_cast<std::uint32_t>(index));
    }
    std::string path(const std::string& name) const { return (m_dir / name).string(); }

    std::filesystem::path m_dir;
    std::unique_ptr<DYGR_SCOPED_DEVICE> m_device;
};

// Shared helpers of the timing-builder data tests: a fresh folder per test,
// small tables written into it, settings put back after each test, and the
// expectation of an internal error or a table error.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "ddb/tbld/tbld_constants_interface.h"
#include "ddb/tbld/tbld_corner_mapping.h"
#include "ddb/tbld/tbld_scaling_interface.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/msg/velmora_error.h"
#include "platform/pdb/test/pdb_archive_test_fixture.h"

struct TBLD_TEST_ACCESS {
    static TBLD_SCALING_INTERFACE::DDB_MAP& ddb_scale_map(TBLD_SCALING_INTERFACE& s) { return s.m_ddb_scale_map; }
    static TBLD_CORNER_MAPPING::DDB_MAP& ddb_corner_map(TBLD_CORNER_MAPPING& m) { return m.m_ddb_corner_map; }
};

inline std::string tbld_fixture(const char* name) { return std::string(TBLD_TEST_DATA_DIR) + "/" + name; }

// The device of the fixtures: SYN_W930 (family Wyvernel II); its corner sets
// give (V52|V53, VID2, 100|0, A) and (M47, 900MV, 0, A|B).
inline constexpr TBLD_CORNER_KEY TBLD_HOT{DEV_SPEED_52, DEV_VOLTAGE_VID2, 100, DEV_GRADE_REVISION_A};
inline constexpr TBLD_CORNER_KEY TBLD_FAST_A{DEV_SPEED_47, DEV_VOLTAGE_900MV, 0, DEV_GRADE_REVISION_A};
inline constexpr TBLD_CORNER_KEY TBLD_FAST_B{DEV_SPEED_47, DEV_VOLTAGE_900MV, 0, DEV_GRADE_REVISION_B};

class TBLD_TEST : public PDB_ARCHIVE_TEST_FIXTURE {
  protected:
    TBLD_TEST() : PDB_ARCHIVE_TEST_FIXTURE("tbld_test") {}
    void SetUp() override {
        PDB_ARCHIVE_TEST_FIXTURE::SetUp();
        setenv("DD_DDB_DATA_DIR", m_dir.c_str(), 1);
        // Each test starts from slots that hold no instance of the fixtures' device or family.
        TBLD_SCALING_INTERFACE::obtain_instance(DEV_DEVICE_SYN_B200);
        TBLD_CONSTANTS_INTERFACE::obtain_instance(DEV_DEVICE_SYN_B200);
        TBLD_CORNER_MAPPING::obtain_instance(DEV_FAMILY_JADEON);
    }
    void TearDown() override {
        DMGR_UTILITY::set_current_device(nullptr);
        unsetenv("DD_DDB_DATA_DIR");
        TBLD_SCALING_INTERFACE::s_use_dynamic_scaling.m_value = true;
        TBLD_SCALING_INTERFACE::s_disable_prebuilt_scalings.m_value = false;
        TBLD_SCALING_INTERFACE::s_dynamic_scaling_csv.m_value.clear();
        TBLD_SCALING_INTERFACE::s_dynamic_scaling_ddb.m_value.clear();
        TBLD_CONSTANTS_INTERFACE::s_use_timing_constants.m_value = true;
        TBLD_CONSTANTS_INTERFACE::s_dynamic_constants_csv.m_value.clear();
        TBLD_CONSTANTS_INTERFACE::s_dynamic_constants_ddb.m_value.clear();
        TBLD_CORNER_MAPPING::s_use_corner_mapping.m_value = true;
        TBLD_CORNER_MAPPING::s_dynamic_corners_csv.m_value.clear();
        TBLD_CORNER_MAPPING::s_dynamic_corners_ddb.m_value.clear();
        TBLD_CORNER::s_allow_hidden_speedgrades.m_value = false;
        PDB_ARCHIVE_TEST_FIXTURE::TearDown();
    }
    // Writes `text` to a file of the test folder; its path.
    std::string write(const std::string& name, const std::string& text) const {
        const std::string path = (m_dir / name).string();
        std::ofstream(path) << text;
        return path;
    }
    std::string path(const std::string& name) const { return (m_dir / name).string(); }
    static std::string read(const std::string& path) {
        std::ifstream in(path);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Makes the first part of SYN_W930 (grade revision A, speed V52) current.
    void make_part_current(DEV_PART_ENUM part = DEV_PART_SYN_W930_C1) {
        m_info = std::make_unique<DEV_BASIC_INFO>(DEV_DEVICE_SYN_W930, part);
        m_device = std::make_unique<DEV_DEVICE>(m_info.get());
        DMGR_UTILITY::set_current_device(m_device.get());
    }
    std::unique_ptr<DEV_BASIC_INFO> m_info;
    std::unique_ptr<DEV_DEVICE> m_device;
};

// The internal error's condition text; fails the test when none is reported.
inline std::string tbld_internal_error(const std::function<void()>& body) {
    try {
        body();
    } catch (const MSG_INTERNAL_ERROR_EXCEPTION& e) {
        EXPECT_EQ(e.get_module_tag(), "TBLD");
        return e.get_condition_text();
    }
    ADD_FAILURE() << "no internal error";
    return std::string();
}

// The text of the VELMORA_EXCEPTION the body raises.
inline std::string tbld_velmora_error(const std::function<void()>& body) {
    try {
        body();
    } catch (const VELMORA_EXCEPTION& e) {
        return e.get_error().text();
    }
    ADD_FAILURE() << "no VELMORA_EXCEPTION";
    return std::string();
}

// The settings of the route-info unit: defaults, the settings objects that
// follow the store, and (in a process of its own, DspfLoadSettings with
// dspf_load_settings.ini) the settings the file gives: those read once at
// load, and "disable_lzma_compression" off, which the archive writer reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ddb/dspf/test/dspf_route_info_test_support.h"
#include "platform/cfg/cfg.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/pdb/pdb_archive.h"
#include "platform/pdb/pdb_file.h"

namespace {

TEST(DspfSettings, DefaultsAreOff) {
    if (cfg_has_value("dspf_disable_fail_on_missing_wires")) GTEST_SKIP() << "run with a settings file";
    EXPECT_FALSE(dspf_disable_fail_on_missing_wires());
    EXPECT_FALSE(dspf_zero_delays_allowed_for_clocks());
    EXPECT_FALSE(dspf_empty_expected_gids_for_testing());
}

TEST(DspfSettings, EmptyExpectedGidsForTestingHidesOnlyTheVector) {
    DSPF_ROUTE_INFO_MANAGER m;
    DSPF_ACCESS::expected(m) = {3, 8};
    const bool was_set = cfg_has_value("dspf_empty_expected_gids_for_testing");
    const std::string before = cfg_get_value("dspf_empty_expected_gids_for_testing");
    cfg_set_value("dspf_empty_expected_gids_for_testing", "on");
    cfg_refresh_all();
    EXPECT_TRUE(m.get_vector_of_expected_dspf_gids().empty());
    EXPECT_TRUE(m.is_expected_dspf_wire(8));
    cfg_set_value("dspf_empty_expected_gids_for_testing", "off");
    cfg_refresh_all();
    EXPECT_EQ(m.get_vector_of_expected_dspf_gids().size(), 2u);
    if (was_set) {
        cfg_set_value("dspf_empty_expected_gids_for_testing", before);
    } else {
        cfg_clear_value("dspf_empty_expected_gids_for_testing");
    }
    cfg_refresh_all();
}

TEST(DspfLoadSettings, SettingsFileIsReadAtLoad) {
    if (!cfg_has_value("dspf_disable_fail_on_missing_wires")) GTEST_SKIP() << "run without the settings file";
    EXPECT_TRUE(dspf_disable_fail_on_missing_wires());
    EXPECT_TRUE(dspf_zero_delays_allowed_for_clocks());
    EXPECT_TRUE(dspf_empty_expected_gids_for_testing());
}

// With compression switched on by the settings file, the archive is the one
// the persistence layer writes with LZMA at level 7: byte for byte, and not
// the one of level 6 or 9 (their dictionaries differ), and it reads back.
TEST(DspfLoadSettings, ArchiveIsWrittenWithLzmaAtLevel7) {
    if (cfg_get_value("disable_lzma_compression") != "off") GTEST_SKIP() << "run without the settings file";
    DSPF_ROUTE_INFO_MANAGER m;
    dspf_fill_test_manager(m);
    const FIO_TEMP_DIR dir("dspf_lzma_archive");
    const std::string saved = dir.at("saved");
    m.raw_save_dspf_route_info_manager(saved.c_str());
    const std::vector<std::uint8_t> bytes = dspf_file_bytes(saved + ".ddb");
    ASSERT_GT(bytes.size(), PDB_FILE_HEADER_SIZE);
    EXPECT_EQ(bytes[10], PDB_FILE_XZ);

    const auto written_at = [&](int level) {
        const std::string base = dir.at("level_" + std::to_string(level));
        PDB_ARCHIVE archive;
        archive.open(base.c_str());
        const DSPF_ROUTE_INFO_MANAGER* root = &m;
        pdb_write_ptr(archive, "", ".ddb",
                      &pdb_xfr_ptr_func<PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>, DSPF_ROUTE_INFO_MANAGER>, &root, 0,
                      level, CLW_COMPRESSION_LZMA);
        archive.close();
        return dspf_file_bytes(base + ".ddb");
    };
    EXPECT_EQ(bytes, written_at(7));
    EXPECT_NE(bytes, written_at(6));
    EXPECT_NE(bytes, written_at(9));

    const auto back = DSPF_ROUTE_INFO_MANAGER::raw_load_dspf_route_info_manager(saved.c_str());
    EXPECT_EQ(back->get_mode(), m.get_mode());
    EXPECT_EQ(DSPF_ACCESS::expected(*back), DSPF_ACCESS::expected(m));
}

}  // namespace

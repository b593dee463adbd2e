// One 8-byte damage (0xFF) over every offset of each stored format's fixture
// of the parasitics library, in one process: a route-info archive, a corner
// table and a common part. Every damaged file is accepted or refused with a
// read error, and no read raises the peak memory by more than 64 MiB; a
// signal or a sanitizer report ends the run. And the corner manager's
// archive, found by the device's family, over the bad-file table.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ddb/dcalc/test/dcalc_read_error_test_util.h"
#include "ddb/dspf/dspf_delay_corner_manager.h"
#include "ddb/dspf/dspf_delay_info.h"
#include "ddb/dspf/test/dspf_bad_files.h"
#include "ddb/dspf/test/dspf_delay_test_builder.h"
#include "ddb/dspf/test/dspf_route_info_test_support.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/pdb/pdb_archive.h"

namespace {

using DspfDamageSweep = DSPF_DEVICE_TEST;

// The archive of a manager without expected wires: its parameters' tables
// make most of its half a megabyte, whose every stored byte the archive's
// CRC check refuses the same way; the middle is swept at a stride unless
// DD_DAMAGE_SWEEP_FULL=1.
TEST_F(DspfDamageSweep, RouteInfoArchive) {
    DSPF_ROUTE_INFO_MANAGER m;
    DSPF_ACCESS::mode(m) = DSPF_DATA_MODE_XTALK;
    const std::string good = path("good");
    m.raw_save_dspf_route_info_manager(good.c_str());
    const std::vector<std::uint8_t> bytes = dspf_file_bytes(good + ".ddb");
    const std::string damaged = path("damaged");
    std::vector<std::size_t> over;
    dspf_damage_sweep(
        std::string(bytes.begin(), bytes.end()), damaged + ".ddb",
        [&] {
            return DSPF_ROUTE_INFO_MANAGER::load_dspf_route_info_manager(DSPF_DATA_MODE_XTALK, true, damaged.c_str()) !=
                   nullptr;
        },
        over, 101);
    EXPECT_TRUE(over.empty()) << over.size() << " reads over the bound, first at " << over.front();
}

TEST(DspfDamageSweepDelays, CornerTableAndCommonPart) {
    constexpr unsigned M = 0x80000000u;
    FIO_TEMP_DIR dir("dspf_damage_sweep");
    DSPF_DELAY_TEST::PLAN plan;
    plan.m_min_gid = M;
    plan.m_max_gid = M + 9;
    plan.m_wires = {{M, "a", {DSPF_DELAY(1, 2, 3, 4), DSPF_DELAY(5, 6, 7, 8)}}, {M + 1, "a", {}}, {M + 2, "c", {}}};
    plan.m_physical_ids = {{M, 0}, {M + 1, 1}, {M + 2, 2}};
    plan.m_common_db_filename = "common";
    DSPF_DELAY_INFO table;
    DSPF_DELAY_TEST::build(table, plan);
    table.save_trd_common_db(dir.at("common"), false);
    DSPF_DELAY_INFO::save_dspf_delays(&table, dir.at("table").c_str());
    const struct {
        const char* name;
        bool table;
    } archives[] = {{"table", true}, {"common", false}};
    for (const auto& archive : archives) {
        SCOPED_TRACE(archive.name);
        const std::string pristine = dir.read(std::string(archive.name) + ".ddb");
        // The damaged copy lies beside the pristine common part the table names.
        const std::string damaged = dir.at(std::string("damaged_") + archive.name);
        std::vector<std::size_t> over;
        dspf_damage_sweep(
            pristine, damaged + ".ddb",
            [&] {
                if (archive.table) return DSPF_DELAY_INFO::load_dspf_delays(damaged.c_str()) != nullptr;
                return DSPF_DELAY_INFO_COMMON::load(damaged.c_str()) != nullptr;
            },
            over);
        EXPECT_TRUE(over.empty()) << over.size() << " reads over the bound, first at " << over.front();
        std::printf("%s archive: %zu bytes swept\n", archive.name, pristine.size());
    }
}

// The corner manager's archive lies at a path of the device's family: each
// row of the bad-file table is put there in turn (a link to it), refused with
// the read error naming the archive, and the pristine archive then loads.
TEST_F(DspfDamageSweep, CornerManagerArchiveBadFiles) {
    const DEV_DEVICE_ENUM device = DEV_DEVICE_SYN_W100;
    const std::string none = dcalc_test_read_error([&] { DSPF_DELAY_CORNER_MANAGER::load_corner_manager(device); });
    const std::string head = "Failed to load PDB: ";
    ASSERT_EQ(none.rfind(head, 0), 0u) << none;
    const std::string base = none.substr(head.size(), none.find(": ", head.size()) - head.size());
    EXPECT_EQ(none, head + base + ": Invalid persistence archive path \"" + base + ".ddb\": No such file or directory");
    {
        DSPF_DELAY_CORNER_MANAGER manager;
        const DSPF_DELAY_CORNER_MANAGER* root = &manager;
        PDB_ARCHIVE archive;
        archive.open(path("pristine").c_str());
        pdb_write_ptr(archive, "", ".ddb",
                      &pdb_xfr_ptr_func<PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>, DSPF_DELAY_CORNER_MANAGER>, &root, 0, 9,
                      CLW_COMPRESSION_NONE);
        archive.close();
    }
    const std::vector<std::uint8_t> bytes = dspf_file_bytes(path("pristine") + ".ddb");
    const DSPF_BAD_FILES files(path("bad"), "corners", std::string(bytes.begin(), bytes.end()), 8, ".ddb");
    const std::string file = base + ".ddb";
    for (const DSPF_BAD_FILE& row : files.rows()) {
        SCOPED_TRACE(row.what);
        std::filesystem::remove(file);
        if (row.what != "a missing file") std::filesystem::create_symlink(row.path + ".ddb", file);
        const DSPF_BOUNDED_READ r =
            dspf_bounded_read([&] { delete DSPF_DELAY_CORNER_MANAGER::load_corner_manager(device); });
        EXPECT_TRUE(r.refused) << r.text();
        EXPECT_TRUE(r.within_bounds()) << r.text();
        EXPECT_EQ(r.error.rfind(head + base + ": ", 0), 0u) << r.text();
        std::filesystem::remove(file);
        std::filesystem::copy_file(path("pristine") + ".ddb", file);
        std::unique_ptr<DSPF_DELAY_CORNER_MANAGER> loaded(DSPF_DELAY_CORNER_MANAGER::load_corner_manager(device));
        EXPECT_NE(loaded, nullptr);
    }
}

}  // namespace

#include "suite/khd/khd.h"

#include "db/cdb_atom/cdb_atom_netlist.h"
#include "platform/acf/acf_manager.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/msg/msg.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

class KhdDatabase : public ::testing::Test {
 protected:
  void SetUp() override {
    m_echo = msg_set_stderr_echo(false);
    msg_capture_clear();
    m_dir = std::filesystem::temp_directory_path() / ("khd_test_" + std::to_string(::getpid()));
    std::filesystem::remove_all(m_dir);
    std::filesystem::create_directories(m_dir);
    m_facade = std::make_unique<CMP_FACADE>(m_dir.string(), "top", "top");
    KHD_ROOT::get().reset();
    ASSERT_TRUE(KHD_ROOT::get().bind_facade(m_facade.get()));
  }
  void TearDown() override {
    KHD_ROOT::get().reset();
    DMGR_UTILITY::set_current_device(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
    msg_set_stderr_echo(m_echo);
  }
  KHD_DESIGN* design() { return KHD_ROOT::get().get_design(""); }
  // Forgets the design in memory, as a new process would start.
  void rebind() {
    KHD_ROOT::get().reset();
    ASSERT_TRUE(KHD_ROOT::get().bind_facade(m_facade.get()));
  }

  std::filesystem::path m_dir;
  std::unique_ptr<CMP_FACADE> m_facade;
  bool m_echo = true;
};

TEST_F(KhdDatabase, CommittedSnapshotsLoadBack) {
  KHD_DATABASE* db = design()->get_database();
  EXPECT_EQ(m_facade->get_project_full_path(), m_dir.string() + "/");
  db->set_compiled_for("top", DEV_FAMILY_JADEON, "SYN_J300_C1");
  db->get_current_view()->get_revision_namespace()->set_compile_status(CMP_COMPILE_STATUS_FIT, true);
  KHD_SOURCE_FILE* mif = db->add_source_file("mem/ram a.mif", HDB_SOURCE_FILE_TYPE_MIF);
  db->add_source_file("/abs/rom.hex", HDB_SOURCE_FILE_TYPE_HEX);
  mif->set_md5_digest("0123456789abcdef0123456789abcdef");
  mif->set_time_stamp(1700000000);
  db->get_partition("|");
  ASSERT_TRUE(db->commit());
  ASSERT_TRUE(db->commit());
  EXPECT_EQ(db->get_snapshots(), (std::vector<int>{1, 2}));

  rebind();
  db = design()->get_database();
  ASSERT_TRUE(KHD_DATABASE_UTILS::load_design(db, KHD_DATABASE_UTILS::get_latest_snapshot(), 0, KHD_LOAD_SETTING()));
  EXPECT_EQ(db->get_current_snapshot(), 2);
  CDB_CHIP_DB_ENTRY* chip = db->get_chip_entry();
  ASSERT_NE(chip, nullptr);
  EXPECT_EQ(m_facade->get_chip_entry(), chip);  // handed to the bound facade
  EXPECT_EQ(chip->get_device_name(), "SYN_J300_C1");
  EXPECT_EQ(chip->get_chip()->get_device(), DEV_DEVICE_SYN_J300);
  EXPECT_EQ(chip->get_user_family_enum(), DEV_FAMILY_JADEON);
  ASSERT_NE(DMGR_UTILITY::get_current_device(), nullptr);  // the design's device became current
  EXPECT_EQ(DMGR_UTILITY::get_current_device()->get_basic_info()->get_part_enum(), DEV_PART_SYN_J300_C1);
  CMP_REVISION_NAMESPACE* ns = design()->get_current_view()->get_revision_namespace();
  EXPECT_EQ(ns->get_name(), "top");
  EXPECT_TRUE(ns->test_compile_status(CMP_COMPILE_STATUS_FIT));
  auto const* family = HDB_DERIVED_OPTION<std::string>::get_single_option(ns->get_option_interface(), ACF_VARIABLE_FAMILY, true);
  ASSERT_NE(family, nullptr);
  EXPECT_EQ(family->get_value(), "Jadeon");
  ASSERT_EQ(db->get_source_files().size(), 2u);
  KHD_SOURCE_FILE const& a = *db->get_source_files()[0];
  EXPECT_EQ(a.get_unmodified_filename(), "mem/ram a.mif");
  EXPECT_EQ(a.get_type(), HDB_SOURCE_FILE_TYPE_MIF);
  EXPECT_EQ(a.get_md5_digest(), "0123456789abcdef0123456789abcdef");
  EXPECT_EQ(a.get_time_stamp(), 1700000000);
  EXPECT_EQ(db->get_design_namespace()->get_source_components()->size(), 2u);
  KHD_PARTITION_STATE* top = db->get_partition("|")->get_state(KHD_PARTITION::s_unspecified);
  ASSERT_NE(top, nullptr);
  EXPECT_FALSE(top->has_hdb());
  EXPECT_EQ(db->get_partition("|")->get_state(KHD_PARTITION_STATE_NAME{"other"}), nullptr);

  // A relative source path is found against the project directory.
  std::filesystem::create_directories(m_dir / "mem");
  std::ofstream(m_dir / "mem" / "ram a.mif") << "DEPTH = 1;\n";
  bool found = false;
  EXPECT_EQ(a.get_fullpath(m_dir.string(), found), (m_dir / "mem" / "ram a.mif").string());
  EXPECT_TRUE(found);
  db->get_source_files()[1]->get_fullpath(m_dir.string(), found);
  EXPECT_FALSE(found);
}

TEST_F(KhdDatabase, MissingOrDamagedSnapshotsFailWithAnError) {
  KHD_DATABASE* db = design()->get_database();
  EXPECT_FALSE(KHD_DATABASE_UTILS::load_design(db, KHD_DATABASE_UTILS::get_latest_snapshot(), 0, KHD_LOAD_SETTING()));
  ASSERT_EQ(msg_capture_messages().size(), 1u);
  EXPECT_EQ(msg_capture_messages()[0].kind, MSG_KIND_ERROR);

  db->set_compiled_for("top", DEV_FAMILY_JADEON, "SYN_J300_C1");
  ASSERT_TRUE(db->commit());
  for (const char* damage : {"source_file=12\tx\n", "compile_status=four\n", "garbage line\n",
                             "partition=|\t7\n", "family=Nowhere\n"}) {
    SCOPED_TRACE(damage);
    std::ofstream(m_dir / "db" / "snapshot_1.khd", std::ios::app) << damage;
    msg_capture_clear();
    rebind();
    db = design()->get_database();
    EXPECT_FALSE(db->load(KHD_SNAPSHOT{1, false}));
    EXPECT_FALSE(msg_capture_messages().empty());
    EXPECT_EQ(db->get_current_view(), nullptr);
    std::ofstream(m_dir / "db" / "snapshot_1.khd") << "revision=top\nfamily=Jadeon\ndevice=SYN_J300_C1\n";
  }
  EXPECT_FALSE(db->load(KHD_SNAPSHOT{5, false}));
}

TEST_F(KhdDatabase, SnapshotSelectionAndRereadingAssignments) {
  KHD_DATABASE* db = design()->get_database();
  db->set_compiled_for("top", DEV_FAMILY_JADEON, "SYN_J300_C1");
  ASSERT_TRUE(db->commit());
  KHD_DATABASE_UTILS utils = KHD_DATABASE_UTILS::for_facade(m_facade.get());
  EXPECT_TRUE(utils.set_current_snapshot(KHD_DATABASE_UTILS::get_latest_snapshot(), true, false));
  EXPECT_TRUE(utils.commit_design(true));
  EXPECT_EQ(db->get_current_snapshot(), 2);
  EXPECT_FALSE(KHD_DATABASE_UTILS::for_facade(nullptr).commit_design(true));

  ACF_REVISION_MANAGER* acf = ACF_MANAGER::get_acf_manager();
  acf->close_project();
  EXPECT_FALSE(khd_reread_instance_asgns_from_ksf("design_db_tool", 12, db->get_design_namespace()));
  std::ofstream(m_dir / "top.ksf") << "FAMILY=Jadeon\n";
  ASSERT_TRUE(acf->open_project(m_dir.string(), "top", "top", false, true, true, true, true, true));
  EXPECT_TRUE(khd_reread_instance_asgns_from_ksf("design_db_tool", 12, db->get_design_namespace()));
  EXPECT_FALSE(khd_reread_instance_asgns_from_ksf("design_db_tool", 12, nullptr));
  acf->close_project();
}

// Stores the top partition's netlist through the persistence service.
TEST_F(KhdDatabase, PartitionNetlistsAreStoredAndReadBack) {
  KHD_DATABASE* db = design()->get_database();
  db->get_partition("|")->get_state(KHD_PARTITION::s_unspecified)->set_atom_netlist(std::make_unique<CDB_ATOM_NETLIST>());
  db->set_compiled_for("top", DEV_FAMILY_JADEON, "SYN_J300_C1");
  EXPECT_NE(khd_get_current_root_netlist(), nullptr);
  ASSERT_TRUE(db->commit());
  EXPECT_TRUE(std::filesystem::exists(m_dir / "db" / "snapshot_1_p0.cdb"));
  rebind();
  EXPECT_EQ(khd_get_current_root_netlist(), nullptr);
  db = design()->get_database();
  ASSERT_TRUE(db->load(KHD_DATABASE_UTILS::get_latest_snapshot()));
  CDB_ATOM_NETLIST* netlist = khd_get_current_root_netlist();
  ASSERT_NE(netlist, nullptr);
  EXPECT_EQ(db->get_chip_entry()->get_atom_netlist(), netlist);
  EXPECT_TRUE(netlist->get_node_list().empty());
}

}  // namespace

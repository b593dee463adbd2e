// The configuration archive: the location table through the project
// database, its persistence entries, and refused or damaged archives.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <typeinfo>
#include <vector>

#include "db/cdb_atom/cdb_atom_netlist_core.h"
#include "db/cdb_atom/cdb_atom_synth_data.h"
#include "db/place_db/test/place_db_test_fixture.h"
#include "db/u2b2/u2b2_cfg_db_manager.h"
#include "db/u2b2/test/u2b2_archive_sweep.h"
#include "kgl/kgl_basic_coord.h"
#include "kgl/kgl_null_data.h"
#include "platform/fio/test/fio_bounded_process.h"
#include "platform/dygr/dygr_place_records.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/hdb/hdb_name_mgr.h"
#include "platform/ksym/ksym_path.h"
#include "platform/msg/test/msg_expect_internal_error.h"
#include "platform/pdb/pdb_thunk_info.h"
#include "platform/pdb/test/pdb_round_trip.h"

namespace {

using place_db_test::PlaceDbTest;
using CDB_SEGMENT = PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>;
using COORD_4 = KGL::BASIC_COORD<4, int>;

constexpr const char* UNIT = "db/u2b2/db_u2b2_cfg__pdb";

template <class T>
const PDB_THUNK_INFO* own_entry() {
    for (const PDB_THUNK_INFO* entry : pdb_find_thunks(typeid(T).name())) {
        if (std::string(entry->get_file()) == UNIT) return entry;
    }
    return nullptr;
}

// Each test runs in a fresh working folder under a revision of its own, on
// a small die (locations are read through its placement information).
class U2B2CfgArchiveTest : public PlaceDbTest {
  protected:
    void SetUp() override {
        set_up(DYGR_DIE_PARAMS(), 10);
        m_echo = msg_set_stderr_echo(false);
        HDB_NAME_MGR::set_current(&m_name_mgr);
        m_name_mgr.set_compiler_instance(&m_compiler);
        msg_capture_clear();
    }
    void TearDown() override {
        HDB_NAME_MGR::set_current(nullptr);
        U2B2_CFG_DB_MANAGER::destroy_instance();
        msg_set_stderr_echo(m_echo);
        PlaceDbTest::TearDown();
    }
    static std::vector<std::string> posted() {
        std::vector<std::string> texts;
        for (const MSG_CAPTURED_MESSAGE& m : msg_capture_messages()) texts.push_back(m.user_text);
        return texts;
    }
    std::string archive_file() const { return m_cwd.at("rev_a_u2b2_db_cfg_db.cdb"); }

    bool m_echo = true;
    FIO_TEMP_WORKING_DIR m_cwd{"u2b2_cfg_archive_test"};
    HDB_NAME_MGR m_name_mgr;
    HDB_COMPILER_INSTANCE m_compiler{"rev_a"};
};

TEST_F(U2B2CfgArchiveTest, EntriesAreRegisteredInTableOrder) {
#define ROW(CLASS, ID, VIRTUAL_BASE) {#CLASS, own_entry<CLASS>(), nullptr, ID, VIRTUAL_BASE, sizeof(CLASS)}
    PDB_ENTRY_ROW rows[] = {
        ROW(KGL::NULL_DATA, 0x813C9DC5u, false),      ROW(KGL::NULL_COORD, 0x813C9DC5u, false),
        ROW(U2B2_COORD, 0xDCA06354u, false),          ROW(CDB_ATOM_SYNTH_DATA, 0x1AE47107u, false),
        ROW(CDB_ATOM_REGION, 0x86E197C8u, false),     ROW(DYGR_ROUTE_INFO, 0x3C71AAA7u, true),
        ROW(KSYM_PATH, 0x9968C9D1u, false),           ROW(DYGR_PLACE_BLOCK_PDB, 0x322012AFu, false),
        ROW(DYGR_RECTANGLE, 0xF6335E3Cu, false),      ROW(DYGR_PLACE_BLOCK, 0x813C9DC5u, false),
        ROW(DYGR_PLACE_INFO, 0x3C71AAA7u, true),      ROW(DYGR_BACK_BIAS_REGION_INFO, 0x512D2CBFu, false),
        ROW(U2B2_CFG_DB_MANAGER, 0x6373C104u, false), ROW(COORD_4, 0x7EA4EA37u, false),
    };
#undef ROW
    rows[std::size(rows) - 1].template_static = true;
    pdb_expect_entry_rows(rows, "U2B2_CFG", UNIT);
    EXPECT_EQ(own_entry<U2B2_COORD>(), &U2B2_COORD::s_thunk);
    EXPECT_EQ(own_entry<U2B2_CFG_DB_MANAGER>(), &U2B2_CFG_DB_MANAGER::s_thunk);
    EXPECT_EQ(own_entry<COORD_4>(), &COORD_4::s_thunk);
    EXPECT_EQ(pdb_find_thunks(typeid(COORD_4).name()).size(), 1u);
    // What the entries build before a record is read into it.
    void* coord = U2B2_COORD::s_thunk.allocate(nullptr);
    U2B2_COORD::s_thunk.construct(coord);
    EXPECT_TRUE(static_cast<U2B2_COORD*>(coord)->is_invalid());
    U2B2_COORD::s_thunk.destroy(coord);
    ::operator delete(coord);
}

// An empty table and one of 300 entries, invalid ones among them, come back
// value by value; the read manager has nothing else of the written one.
TEST_F(U2B2CfgArchiveTest, LocationTablesComeBackEqual) {
    for (const unsigned size : {0u, 300u}) {
        SCOPED_TRACE(size);
        msg_capture_clear();
        U2B2_CFG_DB_MANAGER* mgr = U2B2_CFG_DB_MANAGER::get_or_create_instance();
        mgr->set_atom_netlist_size(size);
        std::vector<U2B2_COORD> expected(size);
        for (unsigned id = 0; id < size; ++id) {
            if (id % 7 == 3) continue;
            expected[id] = U2B2_COORD(int(id) - 150, int(id % 13), int(id % 2), int(id % 3));
            mgr->set_location(id, expected[id]);
        }
        mgr->get_or_create(1);
        U2B2_CFG_DB_MANAGER::write_to_pdb();
        U2B2_CFG_DB_MANAGER::destroy_instance();

        U2B2_CFG_DB_MANAGER::read_from_pdb();
        EXPECT_TRUE(posted().empty());
        U2B2_CFG_DB_MANAGER* read = U2B2_CFG_DB_MANAGER::get_instance();
        ASSERT_NE(read, nullptr);
        ASSERT_EQ(read->get_atom_netlist_size(), size);
        for (unsigned id = 0; id < size; ++id) {
            EXPECT_EQ(read->get_location(id, false), expected[id]) << id;
        }
        EXPECT_EQ(read->get_num_layers(), 1);
        EXPECT_EQ(read->get_layer_table_size(), 0u);
        EXPECT_EQ(read->get_atoms_on_layer(0), nullptr);
        // The configuration table is the constructor's 256 entries.
        read->set_config(255, nullptr);
        MSG_EXPECT_INTERNAL_ERROR(read->set_config(256, nullptr), "U2B2_CFG", "atom_id < m_id_to_config.size()");
        U2B2_CFG_DB_MANAGER::destroy_instance();
    }
}

// A missing archive, or one in a missing folder, leaves no manager and is
// posted with the file and why.
TEST_F(U2B2CfgArchiveTest, MissingArchivesLeaveNoManager) {
    U2B2_CFG_DB_MANAGER::read_from_pdb();
    EXPECT_EQ(U2B2_CFG_DB_MANAGER::get_instance(), nullptr);
    EXPECT_EQ(posted(), std::vector<std::string>{"Cannot read rev_a_u2b2_db_cfg_db.cdb: No such file or directory"});
    msg_capture_clear();

    HDB_COMPILER_INSTANCE elsewhere("no_such_folder/rev_a");
    m_name_mgr.set_compiler_instance(&elsewhere);
    U2B2_CFG_DB_MANAGER::read_from_pdb();
    EXPECT_EQ(U2B2_CFG_DB_MANAGER::get_instance(), nullptr);
    ASSERT_EQ(posted().size(), 1u);
    EXPECT_NE(posted()[0].find("no_such_folder"), std::string::npos) << posted()[0];

    // Writing there is posted as well and passes no error on.
    msg_capture_clear();
    U2B2_CFG_DB_MANAGER::get_or_create_instance();
    U2B2_CFG_DB_MANAGER::write_to_pdb();
    EXPECT_EQ(posted().size(), 1u);
    m_name_mgr.set_compiler_instance(&m_compiler);
}

// Refusals come before any file is touched.
TEST_F(U2B2CfgArchiveTest, RefusalsAreInternalErrors) {
    MSG_EXPECT_INTERNAL_ERROR(U2B2_CFG_DB_MANAGER::write_to_pdb(), "U2B2_CFG", "s_instance != NULL");
    U2B2_CFG_DB_MANAGER::get_or_create_instance();
    MSG_EXPECT_INTERNAL_ERROR(U2B2_CFG_DB_MANAGER::read_from_pdb(), "U2B2_CFG", "s_instance == NULL");
    U2B2_CFG_DB_MANAGER::destroy_instance();
    U2B2_CFG_DB_MANAGER::create_instance(true);
    U2B2_CFG_DB_MANAGER::destroy_instance();
    // khd mode outlives its manager and is checked first.
    MSG_EXPECT_INTERNAL_ERROR(U2B2_CFG_DB_MANAGER::write_to_pdb(), "U2B2_CFG", "!s_khd_mode");
    U2B2_CFG_DB_MANAGER::create_instance(false);
    EXPECT_FALSE(std::ifstream(archive_file()).is_open());
}

// A damaged, truncated or foreign archive is a posted persistence error and
// installs no manager.
TEST_F(U2B2CfgArchiveTest, DamagedArchivesArePostedErrors) {
    U2B2_CFG_DB_MANAGER* mgr = U2B2_CFG_DB_MANAGER::get_or_create_instance();
    mgr->set_atom_netlist_size(20);
    for (unsigned id = 0; id < 20; ++id) mgr->set_location(id, U2B2_COORD(1, 2, 3, 0));
    U2B2_CFG_DB_MANAGER::write_to_pdb();
    U2B2_CFG_DB_MANAGER::destroy_instance();
    std::ifstream in(archive_file(), std::ios::binary);
    const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(good.size(), 20u * 16u);

    std::string flipped = good;
    flipped[flipped.size() / 2] ^= 0x10;
    const std::string cases[] = {good.substr(0, good.size() / 2), flipped, "not an archive at all\n", ""};
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(bytes.size());
        std::ofstream(archive_file(), std::ios::binary | std::ios::trunc) << bytes;
        msg_capture_clear();
        U2B2_CFG_DB_MANAGER::read_from_pdb();
        EXPECT_EQ(U2B2_CFG_DB_MANAGER::get_instance(), nullptr);
        EXPECT_EQ(posted().size(), 1u);
    }
}

// A stored count within the collection limit but beyond the bytes left ends
// the read as a corrupt archive before the table is sized from it.
TEST_F(U2B2CfgArchiveTest, DamagedCountIsRefusedBeforeSizing) {
    U2B2_CFG_DB_MANAGER* mgr = U2B2_CFG_DB_MANAGER::get_or_create_instance();
    mgr->set_atom_netlist_size(0x0309);
    std::vector<std::uint8_t> bytes = pdb_write_root<CDB_SEGMENT>(mgr, false, "cdb");
    const std::uint8_t count[] = {0x09, 0x03, 0x00, 0x00};
    const auto at = std::search(bytes.begin(), bytes.end(), std::begin(count), std::end(count));
    ASSERT_NE(at, bytes.end());
    const std::uint32_t damaged = 0x3FFFFFF0u;
    std::memcpy(&*at, &damaged, 4);
    const std::string error =
        pdb_error_of([&] { pdb_read_root<CDB_SEGMENT, U2B2_CFG_DB_MANAGER>(bytes, false, "cdb"); });
    EXPECT_NE(error.find("is corrupt"), std::string::npos) << error;
    EXPECT_NE(error.find("m_id_to_location"), std::string::npos) << error;
}

}  // namespace

namespace {

// In a process of its own: with a few seconds and 64 MiB more data than the
// process holds, `read` answers true.
bool within_bounds(const std::function<bool()>& read) {
    if (!fio_bound_this_process(20)) return false;
    return read();
}

}  // namespace

// The archive's file on bad input: each row leaves no manager and posts one
// message naming the file, within bounds; the pristine archive then reads.
TEST_F(U2B2CfgArchiveTest, BadArchiveFilesArePostedWithTheirFile) {
    U2B2_CFG_DB_MANAGER* mgr = U2B2_CFG_DB_MANAGER::get_or_create_instance();
    mgr->set_atom_netlist_size(20);
    for (unsigned id = 0; id < 20; ++id) mgr->set_location(id, U2B2_COORD(1, 2, 3, 0));
    U2B2_CFG_DB_MANAGER::write_to_pdb();
    U2B2_CFG_DB_MANAGER::destroy_instance();
    const std::string file = archive_file();
    std::ifstream in(file, std::ios::binary);
    const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    std::string magic = good;
    magic[0] ^= 0x5A;
    std::string flipped = good;
    flipped[flipped.size() / 3] ^= 0x01;
    std::mt19937 random(3);
    std::string noise(good.size(), '\0');
    for (char& c : noise) c = static_cast<char>(random() & 0xFFu);
    // Each row puts something at the archive's path.
    struct ROW {
        const char* what;
        std::function<void()> make;
    };
    const auto bytes = [&](const std::string& text) {
        return [&file, text] { std::ofstream(file, std::ios::binary | std::ios::trunc) << text; };
    };
    const std::vector<ROW> rows = {
        {"a missing file", [] {}},
        {"a folder", [&] { std::filesystem::create_directory(file); }},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
        {"/dev/zero", [&] { std::filesystem::create_symlink("/dev/zero", file); }},
        {"a 2 GiB sparse file",
         [&] {
             bytes("")();
             ASSERT_EQ(::truncate(file.c_str(), off_t(2) << 30), 0);
         }},
        {"an empty file", bytes("")},
        {"a cut file", bytes(good.substr(0, good.size() / 2))},
        {"a wrong magic", bytes(magic)},
        {"a flipped byte", bytes(flipped)},
        {"random bytes", bytes(noise)},
    };
    const auto refused = [&](const ROW& row, std::string* posted_text) {
        std::filesystem::remove_all(file);
        row.make();
        msg_capture_clear();
        U2B2_CFG_DB_MANAGER::read_from_pdb();
        const std::vector<std::string> texts = posted();
        const bool ok = U2B2_CFG_DB_MANAGER::get_instance() == nullptr && texts.size() == 1 &&
                        texts[0].find("rev_a_u2b2_db_cfg_db.cdb") != std::string::npos;
        if (posted_text != nullptr) *posted_text = texts.empty() ? "" : texts[0];
        U2B2_CFG_DB_MANAGER::destroy_instance();
        return ok;
    };
    // Each row is refused; the time and memory it may take are bounded in a
    // process of its own (within_bounds), not by the clock of this one.
    for (const ROW& row : rows) {
        std::string text;
        EXPECT_TRUE(refused(row, &text)) << row.what << ": " << text;
    }
    EXPECT_EXIT(std::exit(within_bounds([&] {
                    return std::all_of(rows.begin(), rows.end(), [&](const ROW& row) { return refused(row, nullptr); });
                })
                              ? 0
                              : 1),
                testing::ExitedWithCode(0), "");
    std::filesystem::remove_all(file);
    bytes(good)();
    msg_capture_clear();
    U2B2_CFG_DB_MANAGER::read_from_pdb();
    ASSERT_NE(U2B2_CFG_DB_MANAGER::get_instance(), nullptr);
    EXPECT_EQ(U2B2_CFG_DB_MANAGER::get_instance()->get_location(19, false), U2B2_COORD(1, 2, 3, 0));
    EXPECT_TRUE(posted().empty());
}

// One 8-byte 0xFF over every offset of a stored manager: each read answers
// or is a persistence error, within 64 MiB.
TEST_F(U2B2CfgArchiveTest, DamageSweepIsRefusedOrRead) {
    U2B2_CFG_DB_MANAGER* mgr = U2B2_CFG_DB_MANAGER::get_or_create_instance();
    mgr->set_atom_netlist_size(40);
    for (unsigned id = 0; id < 40; id += 3) mgr->set_location(id, U2B2_COORD(int(id), 2, 1, 0));
    const std::vector<std::uint8_t> stream = pdb_write_root<CDB_SEGMENT>(mgr, false, "cdb");
    U2B2_CFG_DB_MANAGER::destroy_instance();
    const U2B2_SWEEP sweep = u2b2_sweep_ff8(stream, [](const std::vector<std::uint8_t>& bytes) {
        pdb_read_root<CDB_SEGMENT, U2B2_CFG_DB_MANAGER>(bytes, false, "cdb");
    });
    EXPECT_EQ(sweep.reads, stream.size());
    EXPECT_GT(sweep.refused, 0u);
    EXPECT_TRUE(sweep.findings.empty()) << sweep.findings.size() << " findings, first: " << sweep.findings.front();
}

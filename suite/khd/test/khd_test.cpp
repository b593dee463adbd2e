/*
 * Tests the design database on a real project folder: committing snapshots, loading them back,
 * refusing damaged files, locking, and storing partition netlists. The tests share a fixture that
 * binds a facade over a temporary directory to KHD_ROOT, and rebind() drops the design in memory
 * so that a later load has to come from disk. Error texts are read from the message capture, which
 * SetUp clears and which tests clear again before a later failing step, so that the first captured
 * message belongs to that step.
 */
#include "platform/fio/test/fio_temp_dir.h"
#include "suite/khd/khd.h"

#include "db/cdb_atom/cdb_atom_netlist.h"
#include "platform/acf/acf_manager.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/msg/msg.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

class KhdDatabase : public ::testing::Test {
  protected:
    void SetUp() override {
        // The previous echo setting is kept so that TearDown can put it back for the tests that
        // follow.
        m_echo = msg_set_stderr_echo(false);
        msg_capture_clear();
        m_facade = std::make_unique<CMP_FACADE>(m_dir.string(), "top", "top");
        // The root is reached through a static accessor and outlives a single test, so whatever an
        // earlier test left in it is dropped before this facade is bound.
        KHD_ROOT::get().reset();
        ASSERT_TRUE(KHD_ROOT::get().bind_facade(m_facade.get()));
    }
    // The root holds a raw pointer to the facade, so it is reset here, while m_facade still
    // exists. The current device is global too: loading a design sets it, and it must not leak
    // into the next test.
    void TearDown() override {
        KHD_ROOT::get().reset();
        DMGR_UTILITY::set_current_device(nullptr);
        msg_set_stderr_echo(m_echo);
    }
    KHD_DESIGN* design() { return KHD_ROOT::get().get_design(""); }
    // Forgets the design in memory, as a new process would start.
    void rebind() {
        // The facade stays the same and only the design goes. Database pointers taken before this
        // call belong to the old design, so tests fetch them again through design().
        KHD_ROOT::get().reset();
        ASSERT_TRUE(KHD_ROOT::get().bind_facade(m_facade.get()));
    }

    // Members are destroyed in reverse order, so the facade goes before the temporary directory it
    // was opened on. Keep m_dir declared first.
    FIO_TEMP_DIR m_dir{"khd_test"};
    std::unique_ptr<CMP_FACADE> m_facade;
    bool m_echo = true;
};

// Commits twice, forgets everything in memory, loads the latest snapshot and compares each kind of
// stored data with what was set: device, revision, compile status, source files and partition.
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
    // Snapshots are numbered from 1 in commit order, and a second commit adds a snapshot instead
    // of replacing the first.
    EXPECT_EQ(db->get_snapshots(), (std::vector<int>{1, 2}));

    rebind();
    db = design()->get_database();
    ASSERT_TRUE(KHD_DATABASE_UTILS::load_design(db, KHD_DATABASE_UTILS::get_latest_snapshot(), 0, KHD_LOAD_SETTING()));
    // "Latest" has to resolve to 2, the higher of the two numbers; loading snapshot 1 would pass
    // most of the checks below, as both hold the same data.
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
    // The family was given as an enum value, but the revision namespace answers with its option
    // text, "Jadeon".
    auto const* family =
        HDB_DERIVED_OPTION<std::string>::get_single_option(ns->get_option_interface(), ACF_VARIABLE_FAMILY, true);
    ASSERT_NE(family, nullptr);
    EXPECT_EQ(family->get_value(), "Jadeon");
    ASSERT_EQ(db->get_source_files().size(), 2u);
    // Source files keep the order in which they were added, so index 0 is the MIF file. Its name
    // holds a space, which the stored line must carry unchanged.
    KHD_SOURCE_FILE const& a = *db->get_source_files()[0];
    EXPECT_EQ(a.get_unmodified_filename(), "mem/ram a.mif");
    EXPECT_EQ(a.get_type(), HDB_SOURCE_FILE_TYPE_MIF);
    EXPECT_EQ(a.get_md5_digest(), "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(a.get_time_stamp(), 1700000000);
    EXPECT_EQ(db->get_design_namespace()->get_source_components()->size(), 2u);
    // The partition had no netlist when it was committed. Its state still comes back, only without
    // contents, while a state name that was never stored gives null.
    KHD_PARTITION_STATE* top = db->get_partition("|")->get_state(KHD_PARTITION::s_unspecified);
    ASSERT_NE(top, nullptr);
    EXPECT_FALSE(top->has_hdb());
    EXPECT_EQ(db->get_partition("|")->get_state(KHD_PARTITION_STATE_NAME{"other"}), nullptr);

    // A relative source path is found against the project directory.
    std::filesystem::create_directories(m_dir / "mem");
    // The file is created only now, so the lookup below succeeds because of the project directory
    // and not because of anything recorded at commit.
    std::ofstream(m_dir / "mem" / "ram a.mif") << "DEPTH = 1;\n";
    bool found = false;
    EXPECT_EQ(a.get_fullpath(m_dir.string(), found), (m_dir / "mem" / "ram a.mif").string());
    EXPECT_TRUE(found);
    // `found` is still true from the call above, so this also checks that a failed lookup sets it
    // back to false. The second file has an absolute path that is not expected to exist.
    db->get_source_files()[1]->get_fullpath(m_dir.string(), found);
    EXPECT_FALSE(found);
}

// Every file of `dir` below it with its contents.
std::map<std::string, std::string> khd_tree(std::filesystem::path const& dir) {
    // Keys are paths relative to `dir`, so two calls on the same folder compare directly.
    // Directories are left out: a new empty folder would not count as a difference.
    std::map<std::string, std::string> files;
    for (auto const& entry : std::filesystem::recursive_directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        // Binary mode keeps NUL and CR bytes as they are, which the damaged files contain.
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path().lexically_relative(dir).string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

void khd_write_bytes(std::filesystem::path const& path, std::string const& bytes) {
    // The stream is a temporary that closes at the end of this statement, so the bytes are in the
    // file before the caller goes on to load it.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

TEST_F(KhdDatabase, MissingDatabaseFailsWithAnError) {
    KHD_DATABASE* db = design()->get_database();
    EXPECT_FALSE(KHD_DATABASE_UTILS::load_design(db, KHD_DATABASE_UTILS::get_latest_snapshot(), 0, KHD_LOAD_SETTING()));
    // Exactly one message is expected: the failure is reported once, not again by each layer it
    // passes through.
    ASSERT_EQ(msg_capture_messages().size(), 1u);
    EXPECT_EQ(msg_capture_messages()[0].kind, MSG_KIND_ERROR);
    // Asking for a numbered snapshot fails in the same way as asking for the latest one.
    EXPECT_FALSE(db->load(KHD_SNAPSHOT{5, false}));
}

// The index and the snapshot are read strictly: each damaged form is refused
// with an error naming the file and the line, nothing is loaded, and nothing
// on disk changes (a commit on a damaged index writes nothing either).
TEST_F(KhdDatabase, DamagedIndexOrSnapshotIsRefusedNamingFileAndLine) {
    std::string const good_snapshot =
        "# design database snapshot 1\n"
        "revision=top\n"
        "family=Jadeon\n"
        "device=SYN_J300_C1\n"
        "compile_status=4\n"
        "option=599\t3\n"
        "source_file=12\t0123456789abcdef0123456789abcdef\t1700000000\trom.mif\n"
        "partition=|\t-\n";
    std::string const good_index = "snapshot=1\n";
    using namespace std::string_literals;
    struct CASE {
        const char* name;
        bool index;            // damage the index (else the snapshot)
        // A std::string and not a char pointer, because some texts hold a NUL byte. Those literals
        // carry the s suffix, without which the text would end at the NUL.
        std::string text;      // the file's whole new contents
        const char* expected;  // in the error text, after "<file>:"
    };
    // 1 << 20 is 1048576, so the letters alone fill the limit named in the expected message and
    // the key in front of them pushes the line over it.
    std::string const long_line = "source_file=12\t-\t0\t" + std::string(std::size_t(1) << 20, 'a') + "\n";
    std::string const head = "revision=top\nfamily=Jadeon\ndevice=SYN_J300_C1\n";
    // Lines and columns count from 1: "snapshot=1" is 10 bytes, so a NUL after it is at column 11,
    // and the CR after "revision=top" is at column 13. Errors about something absent from the
    // whole file, such as no device, name the file without a line. The repeated source file
    // differs in type, 12 and 13, to show that the name alone makes it a duplicate.
    std::vector<CASE> const cases = {
        {"junk index line", true, "snapshot=1\njunk\n", "design.khd:2: not a key=value line: \"junk\""},
        {"snapshot listed twice", true, "snapshot=1\nsnapshot=1\n", "design.khd:2: snapshot 1 is listed twice"},
        {"snapshots out of order", true, "snapshot=2\nsnapshot=1\n",
         "design.khd:2: snapshot 1 is listed after snapshot 2"},
        {"index number", true, "snapshot=one\n", "design.khd:1: snapshot number \"one\" is not a positive number"},
        {"index key", true, "snapshots=1\n", "design.khd:1: unknown key \"snapshots\""},
        {"index NUL", true, "snapshot=1\0\n"s, "design.khd:1: control byte 0x00 at column 11"},
        {"index blank line", true, "snapshot=1\n\n", "design.khd:2: not a key=value line"},
        {"junk snapshot line", false, head + "partition=|\t-\ngarbage line\n",
         "snapshot_1.khd:5: not a key=value line"},
        {"unknown key", false, head + "colour=red\npartition=|\t-\n", "snapshot_1.khd:4: unknown key \"colour\""},
        {"damaged source_file key", false, head + "sourcefile=12\t-\t0\trom.mif\npartition=|\t-\n",
         "snapshot_1.khd:4: unknown key \"sourcefile\""},
        {"repeated device", false, head + "device=SYN_J300_C1\npartition=|\t-\n",
         "snapshot_1.khd:4: key \"device\" is given twice"},
        {"changed revision", false, "revision=other\nfamily=Jadeon\ndevice=SYN_J300_C1\npartition=|\t-\n",
         "snapshot_1.khd:1: the snapshot is of revision \"other\", not of the revision \"top\" being opened"},
        {"unknown device", false, "revision=top\nfamily=Jadeon\ndevice=NO_SUCH_PART\npartition=|\t-\n",
         "snapshot_1.khd:3: unknown device \"NO_SUCH_PART\""},
        {"unknown family", false, "revision=top\nfamily=Nowhere\ndevice=SYN_J300_C1\npartition=|\t-\n",
         "snapshot_1.khd:2: unknown device family \"Nowhere\""},
        {"NUL in a file name", false, head + "source_file=12\t-\t0\tro\0m.mif\npartition=|\t-\n"s,
         "snapshot_1.khd:4: control byte 0x00 at column 22"},
        {"CRLF line end", false, "revision=top\r\nfamily=Jadeon\ndevice=SYN_J300_C1\npartition=|\t-\n",
         "snapshot_1.khd:1: control byte 0x0D at column 13"},
        {"source file without time", false, head + "source_file=12\t-\trom.mif\npartition=|\t-\n",
         "snapshot_1.khd:4: source file"},
        {"source file type", false, head + "source_file=99\t-\t0\trom.mif\npartition=|\t-\n",
         "snapshot_1.khd:4: source file"},
        {"source file digest", false, head + "source_file=12\tnot-a-digest\t0\trom.mif\npartition=|\t-\n",
         "snapshot_1.khd:4: source file"},
        {"repeated source file", false,
         head + "source_file=12\t-\t0\trom.mif\nsource_file=13\t-\t0\trom.mif\npartition=|\t-\n",
         "snapshot_1.khd:5: source file \"rom.mif\" is given twice"},
        {"compile status", false, head + "compile_status=four\npartition=|\t-\n",
         "snapshot_1.khd:4: compile status \"four\""},
        {"repeated compile status", false, head + "compile_status=4\ncompile_status=4\npartition=|\t-\n",
         "snapshot_1.khd:5: compile status 4 is given twice"},
        {"unknown option", false, head + "option=999\tx\npartition=|\t-\n", "snapshot_1.khd:4: option"},
        {"seed that is no number", false, head + "option=599\tthree\npartition=|\t-\n",
         "snapshot_1.khd:4: synthesis seed \"three\" is not a number"},
        {"no partition line", false, head, "snapshot_1.khd: it names no top partition"},
        {"partition without archive", false, head + "partition=|\n", "snapshot_1.khd:4: partition \"|\" is not"},
        {"repeated partition", false, head + "partition=|\t-\npartition=|\t-\n",
         "snapshot_1.khd:5: partition \"|\" is given twice"},
        {"no device", false, "revision=top\nfamily=Jadeon\npartition=|\t-\n", "snapshot_1.khd: it names no device"},
        {"line over 1 MiB", false, head + long_line, "snapshot_1.khd:4: line longer than 1048576 bytes"},
        {"missing archive", false, head + "partition=|\t7\n", "snapshot_1_p7.cdb"},
    };
    KHD_DATABASE* db = design()->get_database();
    db->set_compiled_for("top", DEV_FAMILY_JADEON, "SYN_J300_C1");
    // One real commit creates the db folder and both files; the loop then only replaces their
    // contents.
    ASSERT_TRUE(db->commit());
    std::filesystem::path const index = m_dir / "db" / "design.khd";
    std::filesystem::path const snapshot = m_dir / "db" / "snapshot_1.khd";
    for (CASE const& c : cases) {
        SCOPED_TRACE(c.name);
        // Both files are written for each case, the undamaged one in its good form, so damage from
        // the previous case cannot cause this one's error.
        khd_write_bytes(index, c.index ? c.text : good_index);
        khd_write_bytes(snapshot, c.index ? good_snapshot : c.text);
        // Taken after the damage is written, so that the comparison at the end sees only what load
        // and commit did.
        auto const before = khd_tree(m_dir);
        msg_capture_clear();
        rebind();
        db = design()->get_database();
        EXPECT_FALSE(db->load(KHD_DATABASE_UTILS::get_latest_snapshot()));
        ASSERT_FALSE(msg_capture_messages().empty());
        // Only the first message is checked, and only for a fragment, so further messages and the
        // folder part of the path do not matter.
        EXPECT_NE(msg_capture_messages()[0].user_text.find(c.expected), std::string::npos)
            << msg_capture_messages()[0].user_text;
        // A refused load must not leave a partly filled design: neither a view nor the source
        // files that were read before the bad line.
        EXPECT_EQ(db->get_current_view(), nullptr);
        EXPECT_TRUE(db->get_source_files().empty());
        if (c.index) {
            // The compile data is set first, because a commit without it fails anyway and would
            // not show that the damaged index is what stops it.
            db->set_compiled_for("top", DEV_FAMILY_JADEON, "SYN_J300_C1");
            EXPECT_FALSE(db->commit());
        }
        // Compares names and contents, so a left-over temporary file would fail the test as well
        // as a changed one.
        EXPECT_EQ(khd_tree(m_dir), before);
    }
    // The good pair loads.
    khd_write_bytes(index, good_index);
    // The same good texts that accompanied the damaged files must load, which shows that the
    // refusals above came from the damage alone.
    khd_write_bytes(snapshot, good_snapshot);
    rebind();
    db = design()->get_database();
    ASSERT_TRUE(db->load(KHD_DATABASE_UTILS::get_latest_snapshot()));
    ASSERT_EQ(db->get_source_files().size(), 1u);

    // What is not a regular file is refused without being read (a FIFO would block).
    for (std::filesystem::path const& path : {index, snapshot}) {
        SCOPED_TRACE(path.string());
        // mkfifo fails on a path that already exists, so the regular file has to go first.
        std::filesystem::remove(path);
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        msg_capture_clear();
        rebind();
        EXPECT_FALSE(design()->get_database()->load(KHD_DATABASE_UTILS::get_latest_snapshot()));
        ASSERT_FALSE(msg_capture_messages().empty());
        EXPECT_NE(msg_capture_messages()[0].user_text.find("it is not a regular file"), std::string::npos)
            << msg_capture_messages()[0].user_text;
        // The good file is put back before the next round. Otherwise the snapshot round would stop
        // at the index and never reach the snapshot.
        std::filesystem::remove(path);
        khd_write_bytes(path, path == index ? good_index : good_snapshot);
    }
}

// What the stored form cannot hold is refused before anything is written.
TEST_F(KhdDatabase, CommitRefusesNamesTheStoredFormCannotHold) {
    using namespace std::string_literals;
    KHD_DATABASE* db = design()->get_database();
    EXPECT_FALSE(db->commit());  // no compiled revision, family and device
    db->set_compiled_for("top", DEV_FAMILY_JADEON, "SYN_J300_C1");
    // Each name breaks a line-based format in its own way: a NUL, a newline that would start a
    // second line, and an empty name.
    for (std::string const& name : {"ro\0m.mif"s, "rom\n.mif"s, ""s}) {
        SCOPED_TRACE(name);
        // A fresh design for each name, so the refusal cannot come from a bad name added in an
        // earlier round.
        rebind();
        db = design()->get_database();
        db->set_compiled_for("top", DEV_FAMILY_JADEON, "SYN_J300_C1");
        db->add_source_file(name, HDB_SOURCE_FILE_TYPE_MIF);
        msg_capture_clear();
        EXPECT_FALSE(db->commit());
        ASSERT_EQ(msg_capture_messages().size(), 1u);
        EXPECT_NE(msg_capture_messages()[0].user_text.find("source file name"), std::string::npos);
        // The check has to come before any file is created, so neither the index nor the snapshot
        // may exist, not even as an empty file.
        EXPECT_FALSE(std::filesystem::exists(m_dir / "db" / "design.khd"));
        EXPECT_FALSE(std::filesystem::exists(m_dir / "db" / "snapshot_1.khd"));
    }
}

// Two holders of one database lock take turns; a wait is bounded and names
// the project. In a project without a database folder, holding the lock and
// being refused it leave the project as it was.
TEST_F(KhdDatabase, DatabaseLockIsExclusiveAndItsWaitBounded) {
    // The project has a folder and a settings file but no db folder, so a lock that created one
    // would show up in the tree comparison.
    std::filesystem::create_directories(m_dir / "src");
    std::ofstream(m_dir / "top.ksf") << "FAMILY=Jadeon\n";
    // Unlike khd_tree, this lists directories too and ignores contents. Sorting is needed because
    // directory iteration has no fixed order.
    auto const tree = [this] {
        std::vector<std::string> paths;
        for (auto const& entry : std::filesystem::recursive_directory_iterator(m_dir))
            paths.push_back(std::filesystem::relative(entry.path(), m_dir).string());
        std::sort(paths.begin(), paths.end());
        return paths;
    };
    auto const before = tree();
    std::string const dir = (m_dir / "db").string();
    KHD_DATABASE_LOCK first;
    // The last argument is the longest wait in seconds; 0 means a single attempt with no waiting.
    ASSERT_TRUE(first.acquire(dir, "top", 0));
    EXPECT_TRUE(first.acquire(dir, "top", 0));  // held already
    EXPECT_EQ(tree(), before);
    msg_capture_clear();
    // A run in another thread is refused after its wait, with nothing written.
    bool refused = false;
    std::chrono::steady_clock::duration waited{};
    // The thread is joined within the same statement, so `refused` and `waited` can be read
    // afterwards without further synchronisation.
    std::thread([&] {
        KHD_DATABASE_LOCK second;
        auto const start = std::chrono::steady_clock::now();
        // The trailing slash spells the same folder differently and must still lead to the same
        // lock.
        refused = !second.acquire(dir + "/", "top", 1);
        waited = std::chrono::steady_clock::now() - start;
    }).join();
    EXPECT_TRUE(refused);
    // 900 ms and not the full second, to leave room for rounding in the wait. No upper limit is
    // checked, since a busy machine may take longer.
    EXPECT_GE(waited, std::chrono::milliseconds(900));
    ASSERT_EQ(msg_capture_messages().size(), 1u);
    // The message names the project folder, not the db folder inside it, which does not exist
    // here.
    EXPECT_EQ(msg_capture_messages()[0].user_text,
              "Can't lock the design database of project top -- another run holds the lock of " + m_dir.string() +
                  " (waited 1 s); run again when it has ended");
    EXPECT_EQ(tree(), before);
    KHD_DATABASE_LOCK second;
    first.release();
    // With a wait of 0 this works only if release() gives the lock up at once, while `first`
    // itself still exists.
    EXPECT_TRUE(second.acquire(dir, "top", 0));
    EXPECT_TRUE(second.is_held());
    EXPECT_EQ(tree(), before);
    // A project folder that is not there is refused, and not made.
    KHD_DATABASE_LOCK missing;
    msg_capture_clear();
    // The folder above "db" is absent here, whereas in the earlier calls only "db" itself was.
    EXPECT_FALSE(missing.acquire((m_dir / "gone" / "db").string(), "gone", 0));
    ASSERT_EQ(msg_capture_messages().size(), 1u);
    EXPECT_NE(msg_capture_messages()[0].user_text.find("cannot open " + (m_dir / "gone").string()), std::string::npos);
    EXPECT_EQ(tree(), before);
}

TEST_F(KhdDatabase, SnapshotSelectionAndRereadingAssignments) {
    KHD_DATABASE* db = design()->get_database();
    db->set_compiled_for("top", DEV_FAMILY_JADEON, "SYN_J300_C1");
    ASSERT_TRUE(db->commit());
    KHD_DATABASE_UTILS utils = KHD_DATABASE_UTILS::for_facade(m_facade.get());
    EXPECT_TRUE(utils.set_current_snapshot(KHD_DATABASE_UTILS::get_latest_snapshot(), true, false));
    EXPECT_TRUE(utils.commit_design(true));
    // The direct commit made snapshot 1, and the commit through the utilities makes 2 and moves
    // the current snapshot along with it.
    EXPECT_EQ(db->get_current_snapshot(), 2);
    EXPECT_FALSE(KHD_DATABASE_UTILS::for_facade(nullptr).commit_design(true));

    ACF_REVISION_MANAGER* acf = ACF_MANAGER::get_acf_manager();
    // Closes whatever project is open, so the reread below has no project to take assignments from
    // and must fail.
    acf->close_project();
    EXPECT_FALSE(khd_reread_instance_asgns_from_ksf("design_db_tool", 12, db->get_design_namespace()));
    std::ofstream(m_dir / "top.ksf") << "FAMILY=Jadeon\n";
    ASSERT_TRUE(acf->open_project(m_dir.string(), "top", "top", false, true, true, true, true, true));
    EXPECT_TRUE(khd_reread_instance_asgns_from_ksf("design_db_tool", 12, db->get_design_namespace()));
    // The project is still open here, so the null namespace is the only thing left that can cause
    // the refusal.
    EXPECT_FALSE(khd_reread_instance_asgns_from_ksf("design_db_tool", 12, nullptr));
    acf->close_project();
}

// Stores the top partition's netlist through the persistence service.
TEST_F(KhdDatabase, PartitionNetlistsAreStoredAndReadBack) {
    KHD_DATABASE* db = design()->get_database();
    // The netlist is handed over by unique_ptr, so the partition state owns it from here on.
    db->get_partition("|")
        ->get_state(KHD_PARTITION::s_unspecified)
        ->set_atom_netlist(std::make_unique<CDB_ATOM_NETLIST>());
    db->set_compiled_for("top", DEV_FAMILY_JADEON, "SYN_J300_C1");
    EXPECT_NE(khd_get_current_root_netlist(), nullptr);
    ASSERT_TRUE(db->commit());
    // The archive's name is built from the snapshot number and a partition number, here 1 and 0.
    EXPECT_TRUE(std::filesystem::exists(m_dir / "db" / "snapshot_1_p0.cdb"));
    rebind();
    // Null here shows that the netlist found after the load was read from the archive and is not
    // the one from memory.
    EXPECT_EQ(khd_get_current_root_netlist(), nullptr);
    db = design()->get_database();
    ASSERT_TRUE(db->load(KHD_DATABASE_UTILS::get_latest_snapshot()));
    CDB_ATOM_NETLIST* netlist = khd_get_current_root_netlist();
    ASSERT_NE(netlist, nullptr);
    // The same pointer, not an equal copy: the chip entry and the partition must share one
    // netlist.
    EXPECT_EQ(db->get_chip_entry()->get_atom_netlist(), netlist);
    // An empty netlist comes back as an existing object without nodes, which differs from a
    // partition that has none.
    EXPECT_TRUE(netlist->get_node_list().empty());
}

}  // namespace

// The timing netlist manager: creation callbacks, binding to the project
// database, and the netlist and corner models written and read back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "db/cdb_atom/cdb_atom_netlist.h"
#include "platform/cmp/cmp_facade.h"
#include "platform/dev/dev_family_manager.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/msg/msg.h"
#include "platform/pdb/kdb_service.h"
#include "suite/khd/khd.h"
#include "tsm/tdb/tdb_corner.h"
#include "tsm/tdb/tdb_corner_manager.h"
#include "tsm/tdb/tdb_manager.h"
#include "tsm/tdb/tdb_models.h"
#include "tsm/tdb/tdb_netlist.h"

namespace fs = std::filesystem;

namespace {

// Returns the condition text of the internal error that call raises, or "no error" if it returns
// normally, so one string comparison catches both a missing and a wrong error. Other exceptions
// pass through and fail the test.
template <class F>
std::string internal_error_of(F&& call) {
    try {
        call();
    } catch (const MSG_INTERNAL_ERROR_EXCEPTION& e) {
        return e.get_condition_text();
    }
    return "no error";
}

// Family and speed are fixed, so the corners of these tests differ only in model type, mv and
// temperature.
TDB_TIMING_MODEL key(dat_timing_models type, int mv, int temperature) {
    return TDB_TIMING_MODEL(DEV_FAMILY_JADEON, DEV_SPEED_1, type, mv, temperature);
}

// Constructing one is enough to have it called for each new netlist, and destroying it ends that;
// the tests make no separate call to register it.
struct RECORDING_CALLBACK final : TDB_NETLIST_CREATE_CALLBACK {
    RECORDING_CALLBACK(std::vector<std::string>* log, std::string name) : m_log(log), m_name(std::move(name)) {}
    ~RECORDING_CALLBACK() = default;
    void netlist_created(TDB_NETLIST* netlist) override {
        // At this point no model holds the netlist and no family is set.
        const bool bound =
            TDB_MANAGER::get().get_tdb_model() != nullptr && TDB_MANAGER::get().get_tdb_model()->m_object == netlist;
        // The suffix tells two paths apart: creating an empty netlist logs "first:top", while
        // reading one from disk logs "read:top:bound", because there the model already holds the
        // netlist.
        m_log->push_back(m_name + ":" + netlist->m_name + (bound ? ":bound" : ""));
    }
    // Not owned, and shared by several callbacks so that one log shows their order. It has to
    // outlive them all.
    std::vector<std::string>* m_log;
    std::string m_name;
};

// A project with a set-up design whose database folder is a fresh directory.
class TdbManager : public ::testing::Test {
  protected:
    TdbManager() : m_facade(m_dir.string(), "proj", "top") {
        // The root is shared by the whole process, so whatever an earlier test left is dropped
        // before this test's facade is bound.
        KHD_ROOT::get().reset();
        KHD_ROOT::get().bind_facade(&m_facade);
        KHD_ROOT::get().get_design("")->get_database()->set_compiled_for("top", DEV_FAMILY_JADEON, "SYN_J300_C1");
        mgr().enable_khd();
    }
    ~TdbManager() override {
        // The netlist goes first, while the design whose state holds its model still exists.
        mgr().delete_tdb_netlist_in_memory();
        KHD_ROOT::get().reset();
    }

    // One manager serves all tests, so a netlist left in memory would make the next creation raise
    // an internal error.
    static TDB_MANAGER& mgr() { return TDB_MANAGER::get(); }
    KDB_SERVICE* service() { return KHD_ROOT::get().get_kdb_service(); }
    KDB_BASIC_STATE* state() { return KHD_ROOT::get().get_design("")->get_state_holder()->get_state(); }
    // Lists the stored model names that match the pattern, which may hold "*". The tests compare
    // the result in order, sorted by name.
    std::vector<std::string> stored(const std::string& pattern) {
        KDB_PATH path = state()->get_path();
        // The pattern goes into a local path, so the state keeps its own.
        path.set_name(pattern);
        return service()->list_model_names(path);
    }
    // Builds the path of a model's file on disk, letting the tests damage or block it. Element 4
    // of the state's path is the snapshot and names the folder; corner models carry the same "tdb"
    // ending as the netlist.
    std::string model_file(const std::string& name) {
        return (fs::path(service()->get_root_directory()) / state()->get_path().get_element(4) / (name + ".tdb"))
            .string();
    }

    // A netlist of two nodes and one edge, in sgate mode (no atom binding on
    // reading), with the corners given; the edge's maximum delay in corner
    // i is 100 + i.
    TDB_NETLIST* make_netlist(const std::vector<TDB_TIMING_MODEL>& corners, bool sgate_mode = true) {
        // Creation is refused while a netlist is in memory, so a test has to delete the old one
        // before calling this again.
        mgr().create_empty_tdb_netlist("top", "SYN_J300_C1", sgate_mode);
        TDB_NETLIST* nl = mgr().get_tdb_netlist();
        TDB_NODE* a = nl->create_node(TDB_NODE_OBJ_COMB, nullptr, -1, false, -1);
        TDB_NODE* b = nl->create_node(TDB_NODE_OBJ_REG, nullptr, -1, false, -1);
        TDB_EDGE* e = nl->create_edge_internal(a, b, TDB_EDGE_FANIN_CLOCK, -1);
        for (std::size_t i = 0; i < corners.size(); ++i) {
            // The corner has to be inserted before its internal corner can be looked up for the
            // delay. For {m_slow, m_fast} the edge gets 100 and 101, so corners mixed up on
            // reading would show.
            nl->get_corner_mgr()->insert_corner(corners[i], *nl);
            e->set_or_add_delay(100 + static_cast<int>(i), TDB_MAX, TDB_UNDEF, false,
                                nl->get_corner_mgr()->get_internal_corner(corners[i]));
        }
        return nl;
    }

    // Declared before m_facade because members are built in declaration order and the facade is
    // given this path. It is also destroyed after the facade.
    FIO_TEMP_DIR m_dir{"tdb_manager"};
    CMP_FACADE m_facade;
    // The two corners differ in type and temperature, which gives them different debug strings and
    // therefore different model names.
    const TDB_TIMING_MODEL m_slow = key(DAT_SLOW_MODEL, 900, 85);
    const TDB_TIMING_MODEL m_fast = key(DAT_FAST_MODEL, 900, 0);
};

}  // namespace

TEST_F(TdbManager, CallbacksRunInOrderBeforeTheModelIsAttached) {
    std::vector<std::string> log;
    auto* first = new RECORDING_CALLBACK(&log, "first");
    auto* second = new RECORDING_CALLBACK(&log, "second");
    auto* third = new RECORDING_CALLBACK(&log, "third");
    delete second;  // the others keep their order
    mgr().create_empty_tdb_netlist("top", "dev", false);
    EXPECT_EQ(log, (std::vector<std::string>{"first:top", "third:top"}));
    TDB_NETLIST* nl = mgr().get_tdb_netlist();
    ASSERT_NE(mgr().get_tdb_model(), nullptr);
    EXPECT_EQ(mgr().get_tdb_model()->m_object, nl);
    EXPECT_EQ(mgr().get_tdb_model()->get_name(), "timing_netlist");
    // Confirms what model_file relies on: element 4 of a model's path is the current snapshot.
    EXPECT_EQ(mgr().get_tdb_model()->get_path().get_element(4), mgr().get_current_snapshot());
    // The manager holds one netlist at a time, and even binding the very netlist it already holds
    // is refused. The texts are compared literally, so NULL and nullptr also tell which of the two
    // checks was hit.
    EXPECT_EQ(internal_error_of([] { mgr().create_empty_tdb_netlist("again", "", false); }), "m_tdb_netlist == NULL");
    EXPECT_EQ(internal_error_of([&] { mgr().bind_tdb_netlist(nl); }), "m_tdb_netlist == nullptr");
    // Left alive, the callbacks would write to log after it is gone, as soon as a later test
    // creates a netlist.
    delete first;
    delete third;
}

TEST_F(TdbManager, ACompiledDesignsNetlistTakesItsNameFamilyAndDevice) {
    m_facade.set_device_family(DEV_FAMILY_JADEON);
    // The cap instance is handed a pointer to this local, so it is set back to null before the
    // test ends.
    CDB_DB_ENTRIES entries;
    m_facade.get_cap_instance()->set_db_entries(&entries);
    // Entries without chip entry.
    EXPECT_EQ(internal_error_of([&] { mgr().create_tdb_netlist(&m_facade); }), "chip != 0");
    // The refused call above must leave no netlist behind, since the loop below creates one
    // straight away.
    entries.set_chip_db_entry(KHD_ROOT::get().get_design("")->get_database()->get_chip_entry());
    struct CASE {
        DEV_PART_ENUM part;
        std::string device;
    };
    // The generic part stands for no chosen device and gives an empty name; a real part gives its
    // user string.
    const CASE cases[] = {{DEV_PART_GENERIC, ""}, {DEV_PART_SYN_J300_C1, dstr_get_user_string(DEV_PART_SYN_J300_C1)}};
    for (const CASE& c : cases) {
        m_facade.set_part(c.part);
        TDB_NETLIST* nl = mgr().create_tdb_netlist(&m_facade);
        EXPECT_EQ(nl->m_name, "top");
        EXPECT_EQ(nl->m_device_name, c.device);
        EXPECT_EQ(nl->m_dev_family_enum, DEV_FAMILY_JADEON);
        EXPECT_EQ(mgr().get_tdb_model()->m_object, nl);
        // Makes room for the netlist of the next case.
        mgr().delete_tdb_netlist_in_memory();
    }
    // Without entries the device name stays empty.
    m_facade.get_cap_instance()->set_db_entries(nullptr);
    // The part is still SYN_J300_C1 from the last case, so the empty name comes from the missing
    // entries and not from the part. Unlike entries without a chip entry, missing entries raise no
    // error.
    EXPECT_EQ(mgr().create_tdb_netlist(&m_facade)->m_device_name, "");
}

TEST_F(TdbManager, NamesOfTheNetlistModel) {
    EXPECT_EQ(mgr().get_netlist_file_name(), "timing_netlist");
    EXPECT_EQ(KDB_PDB_MODEL<TDB_NETLIST>::get_pdb_type_extension(), "tdb");
    std::string name;
    // A null suffix gives the plain model name; a given one is joined with an underscore.
    mgr().get_sgate_sta_file_name(&name, nullptr);
    EXPECT_EQ(name, "timing_netlist");
    const std::string suffix = "p1";
    mgr().get_sgate_sta_file_name(&name, &suffix);
    EXPECT_EQ(name, "timing_netlist_p1");
    EXPECT_EQ(internal_error_of([] { mgr().get_sgate_sta_file_name(nullptr, nullptr); }), "filename != 0");

    // Purely numeric model names are refused; others are kept.
    mgr().create_empty_tdb_netlist("top", "", false);
    // The condition text is here a full message that quotes the refused name.
    for (const char* numeric : {"0", "7", "42"}) {
        EXPECT_EQ(internal_error_of([&] { mgr().change_tdb_model(numeric); }),
                  std::string("Cannot have numeric model: \"") + numeric + "\"");
    }
    // Digits alone do not make a name numeric: "007" is kept although "7" is refused. The empty
    // name and one that only starts with a digit pass as well.
    for (const char* kept : {"007", "", "*", "4a"}) {
        mgr().change_tdb_model(kept);
        EXPECT_EQ(mgr().get_tdb_model()->get_name(), kept);
    }
}

TEST_F(TdbManager, ModelCastsCheckTheType) {
    const std::string ext = KDB_PDB_MODEL<TDB_NETLIST>::get_pdb_type_extension();
    KDB_PDB_MODEL<TDB_CORNER> corner(KDB_PATH(), "tdbc");
    KDB_PDB_MODEL<TDB_NETLIST> netlist(KDB_PATH(), ext);
    // Without a second argument the cast expects the type's own ending, "tdb" for a netlist. The
    // comparison is exact, so "tdbc" does not pass although it starts with "tdb", and a mismatch
    // gives null instead of an error.
    EXPECT_EQ(kdb_pdb_model_cast_to<TDB_NETLIST>(&corner), nullptr);
    EXPECT_EQ(kdb_pdb_model_cast_to<TDB_NETLIST>(&netlist), &netlist);
    // The ending given here decides in place of the type's own, so the right type with the wrong
    // ending is refused too.
    EXPECT_EQ(kdb_pdb_model_cast_to<TDB_CORNER>(&corner, "tdbx"), nullptr);
    EXPECT_EQ(kdb_pdb_model_cast_to<TDB_CORNER>(&corner, "tdbc"), &corner);
    EXPECT_EQ(kdb_pdb_model_cast_to<TDB_NETLIST>(nullptr), nullptr);
}

TEST_F(TdbManager, NetlistAndCornersAreWrittenAndReadBack) {
    make_netlist({m_slow, m_fast});
    // An empty name stands for the default "timing_netlist". Each corner goes into a model of its
    // own, named by the netlist's model name, a dot and the corner's debug string.
    ASSERT_TRUE(mgr().write_sta_netlist_to_disk("", false));
    EXPECT_EQ(stored("timing_netlist*"),
              (std::vector<std::string>{"timing_netlist", "timing_netlist." + m_fast.get_debug_string(),
                                        "timing_netlist." + m_slow.get_debug_string()}));
    EXPECT_TRUE(mgr().sgate_sta_netlist_on_disk(nullptr));

    // Drops the netlist and its model from the state but leaves the stored files. Without this
    // step the read below would not have to go to disk.
    mgr().delete_tdb_netlist_in_memory();
    EXPECT_EQ(state()->find_model("timing_netlist"), nullptr);
    ASSERT_TRUE(mgr().read_sta_netlist_from_disk("", false));
    TDB_NETLIST* nl = mgr().get_tdb_netlist();
    ASSERT_NE(nl, nullptr);
    EXPECT_EQ(nl->m_name, "top");
    EXPECT_EQ(nl->get_num_edges(), 1);
    ASSERT_TRUE(nl->get_corner_mgr()->has_corner(m_slow));
    ASSERT_TRUE(nl->get_corner_mgr()->has_corner(m_fast));
    TDB_EDGE* e = nl->get_edge(0);
    // The internal corners are looked up again in the netlist just read, so the check does not
    // depend on the corners being read in the order they were inserted.
    EXPECT_EQ(e->get_delay(TDB_MAX, TDB_UNDEF, nl->get_corner_mgr()->get_internal_corner(m_slow)), 100);
    EXPECT_EQ(e->get_delay(TDB_MAX, TDB_UNDEF, nl->get_corner_mgr()->get_internal_corner(m_fast)), 101);

    // With the netlist in memory the disk read reads nothing.
    EXPECT_TRUE(mgr().read_tdb_netlist_from_disk(true));
    EXPECT_EQ(mgr().get_tdb_netlist(), nl);

    // Removes the corner models along with the netlist, which the wildcard in the next check
    // covers.
    mgr().delete_tdb_netlist_from_disk();
    EXPECT_TRUE(stored("timing_netlist*").empty());
}

TEST_F(TdbManager, StaleCornersGoOnlyAfterASuccessfulWriteOfTheirName) {
    TDB_NETLIST* nl = make_netlist({m_slow, m_fast});
    ASSERT_TRUE(mgr().write_sta_netlist_to_disk("", false));
    const std::string slow = "timing_netlist." + m_slow.get_debug_string();
    const std::string fast = "timing_netlist." + m_fast.get_debug_string();

    // A copy under another name leaves the main corners alone.
    ASSERT_TRUE(mgr().write_sta_netlist_to_disk("copy", false));
    // The dot in the pattern leaves out the netlist model itself and lists only its corners.
    EXPECT_EQ(stored("timing_netlist.*"), (std::vector<std::string>{fast, slow}));
    // The copy has its own pair of corners, tied to it by the name before the dot.
    EXPECT_EQ(stored("copy.*").size(), 2u);

    // A corner that cannot be written fails the write and keeps the stored ones.
    nl->get_corner_mgr()->erase_corner(m_fast);
    // A directory with something in it takes the file's place, so it can be neither opened for
    // writing nor simply replaced. The fast corner was erased from the netlist just before, which
    // makes its stored model stale: a cleanup that ran in spite of the failure would remove it.
    fs::remove(model_file(slow));
    fs::create_directories(model_file(slow));
    fs::create_directories(fs::path(model_file(slow)) / "blocker");
    // Cleared so that a message found afterwards must come from this write.
    msg_capture_clear();
    EXPECT_FALSE(mgr().write_sta_netlist_to_disk("", false));
    EXPECT_FALSE(msg_capture_messages().empty());
    EXPECT_EQ(stored("timing_netlist.*"), (std::vector<std::string>{fast, slow}));

    // A netlist that cannot be written keeps the stored corners too, though
    // every corner of the run was written.
    fs::remove_all(model_file(slow));
    // The slow corner's place is free again and the block moves to the netlist's own file, so now
    // only the netlist fails. The stale fast corner has to survive this as well.
    const std::string netlist_file = model_file("timing_netlist");
    fs::remove(netlist_file);
    fs::create_directories(fs::path(netlist_file) / "blocker");
    msg_capture_clear();
    EXPECT_FALSE(mgr().write_sta_netlist_to_disk("", false));
    EXPECT_EQ(stored("timing_netlist.*"), (std::vector<std::string>{fast, slow}));
    // Clears the way for the final write, the first one without the fast corner in which nothing
    // is blocked.
    fs::remove_all(netlist_file);

    // Once the netlist and every corner are written, only the corners of this run remain.
    EXPECT_TRUE(mgr().write_sta_netlist_to_disk("", false));
    // The fast corner was no longer in the netlist, so its stored model goes now.
    EXPECT_EQ(stored("timing_netlist.*"), (std::vector<std::string>{slow}));
}

TEST_F(TdbManager, NothingStoredAndDamagedModelsReadAsNoNetlist) {
    msg_capture_clear();
    EXPECT_FALSE(mgr().read_sta_netlist_from_disk("", false));
    EXPECT_EQ(mgr().get_tdb_netlist(), nullptr);
    EXPECT_EQ(mgr().get_tdb_model(), nullptr);
    // Having nothing stored is an ordinary answer: the read returns false without a message,
    // whereas each damaged file below has to produce one.
    EXPECT_TRUE(msg_capture_messages().empty());

    make_netlist({m_slow});
    ASSERT_TRUE(mgr().write_sta_netlist_to_disk("", false));
    mgr().delete_tdb_netlist_in_memory();
    const std::string file = model_file("timing_netlist");
    const std::uintmax_t size = fs::file_size(file);
    struct CASE {
        const char* what;
        std::string content;
    };
    // Holds the exact bytes of a valid file, read in binary mode, so the truncated case starts
    // correctly and merely breaks off halfway.
    std::string original;
    {
        std::ifstream in(file, std::ios::binary);
        original.assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    const CASE cases[] = {
        {"truncated", original.substr(0, size / 2)},
        {"foreign", "not an archive at all"},
        {"empty", ""},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        // The temporary stream closes at the end of the statement, so the content is on disk
        // before the read starts.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.content;
        msg_capture_clear();
        EXPECT_FALSE(mgr().read_tdb_netlist_from_disk(true));
        // No netlist may remain after a failed read, or the next case would find one in memory and
        // never reach its damaged file.
        EXPECT_EQ(mgr().get_tdb_netlist(), nullptr);
        EXPECT_EQ(mgr().get_tdb_model(), nullptr);
        EXPECT_FALSE(msg_capture_messages().empty());
    }
    // The failed read left no empty model behind: the next netlist gets a
    // model of its own, under the netlist file name.
    mgr().create_empty_tdb_netlist("next", "", false);
    ASSERT_NE(mgr().get_tdb_model(), nullptr);
    EXPECT_EQ(mgr().get_tdb_model()->m_object, mgr().get_tdb_netlist());
}

// Without an atom netlist in the design the re-binding is skipped; the read
// still succeeds and announces the netlist.
TEST_F(TdbManager, ANetlistOfAtomsReadsBackWithoutAtomNetlist) {
    // With sgate mode off the read takes the path that would re-bind to atoms, which the other
    // round trip avoids.
    make_netlist({m_slow}, false);
    ASSERT_TRUE(mgr().write_sta_netlist_to_disk("", false));
    mgr().delete_tdb_netlist_in_memory();
    std::vector<std::string> log;
    // Built only now, so the log holds nothing but the read. Being declared after log, it is also
    // destroyed before it.
    RECORDING_CALLBACK callback(&log, "read");
    ASSERT_TRUE(mgr().read_sta_netlist_from_disk("", false));
    EXPECT_EQ(log, (std::vector<std::string>{"read:top:bound"}));
    EXPECT_FALSE(mgr().get_tdb_netlist()->m_in_sgate_mode);
}

// An atom netlist to re-bind to without routing store stops the repair,
// whether the atoms come from the chip entry or from the top partition.
TEST_F(TdbManager, ReBindingNeedsTheRoutingStore) {
    // Written while the design has no atom netlist; one is added afterwards, so that reading has
    // something to re-bind to.
    make_netlist({m_slow}, false);
    ASSERT_TRUE(mgr().write_sta_netlist_to_disk("", false));
    KHD_DATABASE* db = KHD_ROOT::get().get_design("")->get_database();
    db->get_partition("|")
        ->get_state(KHD_PARTITION::s_unspecified)
        ->set_atom_netlist(std::make_unique<CDB_ATOM_NETLIST>());
    CDB_DB_ENTRIES entries;
    entries.set_chip_db_entry(db->get_chip_entry());
    // One atom netlist serves both routes: the partition's state owns it through the unique_ptr,
    // and the chip entry is pointed at the same object.
    db->get_chip_entry()->set_atom_netlist(
        db->get_partition("|")->get_state(KHD_PARTITION::s_unspecified)->get_atom_netlist());
    // Null entries make the read fall back to the top partition. The cast is needed because a bare
    // nullptr beside &entries gives the list no common type.
    for (CDB_DB_ENTRIES* given : {static_cast<CDB_DB_ENTRIES*>(nullptr), &entries}) {
        SCOPED_TRACE(given != nullptr ? "chip entry" : "top partition");
        m_facade.get_cap_instance()->set_db_entries(given);
        // The error of the round before cuts the read short, so whatever it left in memory is
        // dropped before the next try.
        mgr().delete_tdb_netlist_in_memory();
        EXPECT_EQ(internal_error_of([] { mgr().read_sta_netlist_from_disk("", false); }), "re_routing");
    }
    // Both pointers are taken back while their targets still exist: entries is a local, and the
    // atom netlist belongs to the partition's state.
    m_facade.get_cap_instance()->set_db_entries(nullptr);
    db->get_chip_entry()->set_atom_netlist(nullptr);
}

TEST_F(TdbManager, GivenCornersAreReadAndMissingOnesSkipped) {
    make_netlist({m_slow});
    ASSERT_TRUE(mgr().write_sta_netlist_to_disk("", false));
    mgr().delete_tdb_netlist_in_memory();
    ASSERT_TRUE(mgr().read_sta_netlist_from_disk("", false));
    TDB_NETLIST* nl = mgr().get_tdb_netlist();
    // Takes the corner out of memory only. Its stored model stays, so the next call can bring it
    // back.
    nl->get_corner_mgr()->erase_corner(m_slow);
    // m_fast was never written and stands first on purpose: a missing corner must not keep those
    // after it from being read.
    mgr().read_tdb_corners_from_disk({m_fast, m_slow});
    EXPECT_TRUE(nl->get_corner_mgr()->has_corner(m_slow));
    EXPECT_FALSE(nl->get_corner_mgr()->has_corner(m_fast));
}

// Uses no fixture, so no facade is bound and there is no design whose state could hold a model.
TEST(TdbManagerLegacy, WithoutDesignTheNetlistHasNoModelAndCannotBeWritten) {
    KHD_ROOT::get().reset();
    TDB_MANAGER::get().create_empty_tdb_netlist("legacy", "", false);
    EXPECT_NE(TDB_MANAGER::get().get_tdb_netlist(), nullptr);
    EXPECT_EQ(TDB_MANAGER::get().get_tdb_model(), nullptr);
    EXPECT_EQ(TDB_MANAGER::get_tdb_netlist_if_initialized(), nullptr);  // default corner only
    // The manager outlives this test, and no fixture destructor removes the netlist here.
    TDB_MANAGER::get().delete_tdb_netlist_in_memory();
    EXPECT_EQ(TDB_MANAGER::get().get_tdb_netlist(), nullptr);
}

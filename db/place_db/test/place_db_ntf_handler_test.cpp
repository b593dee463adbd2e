// The placement database follows the atom netlist: atoms added, removed,
// deleted and moved, netlists freed; nothing while it is being built or when
// sync_place_db is off.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "db/cdb_atom/cdb_atom_notifier.h"
#include "db/place_db/place_db_ntf_handler.h"
#include "db/place_db/test/place_db_test_fixture.h"
#include "platform/thr/thr.h"

namespace place_db_test {
namespace {

constexpr unsigned ILLEGAL = DEV_ILLEGAL_GLOBAL_ID;

std::size_t node_added_slots() {
    return CDB_ATOM_NETLIST::get_notifier().get_signal<CDB_ATOM_NETLIST_OBS::POST_NODE_ADDED>().num_slots();
}

TEST_F(PlaceDbTest, AddingAndRemovingFollowsTheRootNetlistOnly) {
    std::unique_ptr<CDB_ATOM_NETLIST> child;
    CDB_ATOM_NETLIST* sub = add_child_netlist(child);
    // Placed before the database follows location changes.
    TEST_ATOM* a = make_atom(lcell(1, 1, 0));
    TEST_ATOM* c = make_atom(lcell(2, 2, 0));
    PLACE_DB* db = PLACE_DB::get();
    ASSERT_EQ(db->get_num_atoms(), 0);

    root()->add_node(a);
    EXPECT_EQ(db->get_atom(lcell(1, 1, 0)), a);
    add_atom(ILLEGAL);
    EXPECT_EQ(db->get_num_atoms(), 1);

    // A child netlist's additions are not followed; its atoms' location changes are.
    sub->add_node(c);
    EXPECT_EQ(db->get_atom(lcell(2, 2, 0)), nullptr);
    TEST_ATOM* d = add_atom(ILLEGAL, sub);
    d->set_location(DEV_ELEMENT_LCELL, lcell(3, 3, 0));
    EXPECT_EQ(db->get_atom(lcell(3, 3, 0)), d);

    // Removal from the root unplaces in the index only.
    ASSERT_TRUE(root()->remove_node(*a));
    std::unique_ptr<TEST_ATOM> removed(a);
    EXPECT_EQ(db->get_atom(lcell(1, 1, 0)), nullptr);
    EXPECT_EQ(a->get_location_index(), lcell(1, 1, 0));
    ASSERT_TRUE(sub->remove_node(*c));  // a child's removal: nothing
    std::unique_ptr<TEST_ATOM> removed_c(c);
    EXPECT_EQ(db->get_num_atoms(), 1);
}

TEST_F(PlaceDbTest, DeletingAtoms) {
    std::unique_ptr<CDB_ATOM_NETLIST> child;
    CDB_ATOM_NETLIST* sub = add_child_netlist(child);
    CDB_ATOM_NODE* c = add_atom(lcell(2, 2, 0), sub);
    CDB_ATOM_NODE* unplaced = add_atom(ILLEGAL, sub);
    PLACE_DB* db = PLACE_DB::get();
    ASSERT_EQ(db->get_atom(lcell(2, 2, 0)), c);
    // The child's removal is not followed; the deletion is.
    ASSERT_TRUE(sub->destroy_node(c));
    EXPECT_EQ(db->get_atom(lcell(2, 2, 0)), nullptr);
    EXPECT_EQ(db->get_num_atoms(), 0);
    ASSERT_TRUE(sub->destroy_node(unplaced));
    EXPECT_EQ(db->get_num_atoms(), 0);
}

TEST_F(PlaceDbTest, LocationChanges) {
    TEST_ATOM* a = add_atom(lcell(1, 1, 0));
    TEST_ATOM* b = add_atom(lcell(1, 1, 1));
    PLACE_DB* db = PLACE_DB::get();

    a->set_location(DEV_ELEMENT_LCELL, lcell(4, 4, 0));
    EXPECT_EQ(db->get_atom(lcell(4, 4, 0)), a);
    EXPECT_EQ(db->get_atom(lcell(1, 1, 0)), nullptr);
    a->set_location(DEV_ELEMENT_INVALID, ILLEGAL);
    EXPECT_EQ(db->get_atom(lcell(4, 4, 0)), nullptr);
    EXPECT_EQ(db->get_num_atoms(), 1);

    // Onto b's id: refused, the index keeps b (a's own location is what the netlist says).
    a->set_location(DEV_ELEMENT_LCELL, lcell(1, 1, 1));
    EXPECT_EQ(db->get_atom(lcell(1, 1, 1)), b);

    // A move from an id where the index does not hold the atom.
    a->set_location(DEV_ELEMENT_INVALID, ILLEGAL);
    db->remove_atom_at_gid(lcell(1, 1, 1));
    ASSERT_GT(db->get_num_atoms(), 0);
    MSG_EXPECT_INTERNAL_ERROR(b->set_location(DEV_ELEMENT_LCELL, lcell(1, 1, 3)), "PLACE_DB",
                              "gid == DEV_ILLEGAL_GLOBAL_ID");
}

TEST_F(PlaceDbTest, FreeingAChildNetlistRebuilds) {
    std::unique_ptr<CDB_ATOM_NETLIST> child;
    CDB_ATOM_NETLIST* sub = add_child_netlist(child);
    add_atom(lcell(2, 2, 0), sub);
    TEST_ATOM* a = add_atom(lcell(1, 1, 0));
    PLACE_DB* db = PLACE_DB::get();
    db->place_atom(a, lcell(5, 5, 0), lcell(1, 1, 0), false);  // the index alone moves
    msg_debug_capture_clear();
    child.reset();
    EXPECT_TRUE(has_debug_line("Event atom_netlist_freed"));
    EXPECT_TRUE(has_debug_line(
        "Update PLACE_DB Summary: 2 atoms in place_db, 0 atoms unplaced (0 atoms not placeable by fitter)."));
    EXPECT_EQ(PLACE_DB::get(), db);
    EXPECT_EQ(db->get_atom(lcell(1, 1, 0)), a);        // rebuilt from the netlist
    EXPECT_EQ(db->get_atom(lcell(2, 2, 0)), nullptr);  // the child's atoms went with it
}

TEST_F(PlaceDbTest, FreeingTheRootNetlistDropsTheDatabase) {
    add_atom(lcell(1, 1, 0));
    const std::size_t slots = node_added_slots();
    PLACE_DB::get();
    EXPECT_EQ(node_added_slots(), slots + 1);
    set_root(nullptr);
    EXPECT_FALSE(PLACE_DB::is_initted());
    EXPECT_EQ(g_place_db_ntf_handler_tracker, nullptr);
    EXPECT_EQ(node_added_slots(), slots);

    // The next use builds a new database from the design database's new root netlist.
    set_root(std::make_unique<CDB_ATOM_NETLIST>());
    TEST_ATOM* b = add_atom(lcell(3, 3, 0));
    PLACE_DB* db = PLACE_DB::get();
    EXPECT_EQ(db->get_root_netlist(), root());
    EXPECT_EQ(db->get_atom(lcell(3, 3, 0)), b);
    EXPECT_EQ(node_added_slots(), slots + 1);
}

// The design database may change the netlist while it answers the rebuild's
// request; the handlers then do nothing, and the rebuild sees the atom.
using OBSERVER = void (*)(CDB_ATOM_NETLIST*);
CDB_ATOM_NODE* s_added_while_building = nullptr;
unsigned s_building_gid = DEV_ILLEGAL_GLOBAL_ID;

TEST_F(PlaceDbTest, NotificationsWhileBuildingAreIgnored) {
    THR_DRL_LIBRARY* lib = thr_drl_load("design_database_root");
    ASSERT_NE(lib, nullptr) << thr_drl_get_error();
    auto set_observer =
        reinterpret_cast<void (*)(OBSERVER)>(thr_drl_find_function(lib, "khd_root_netlist_factory_set_observer"));
    ASSERT_NE(set_observer, nullptr) << thr_drl_get_error();
    s_building_gid = lcell(6, 6, 0);
    set_observer([](CDB_ATOM_NETLIST* netlist) {
        if (s_added_while_building == nullptr) s_added_while_building = add_atom(s_building_gid, netlist);
    });
    PLACE_DB* db = PLACE_DB::get();
    set_observer(nullptr);
    thr_drl_unload(lib);
    ASSERT_NE(s_added_while_building, nullptr);
    EXPECT_EQ(db->get_atom(lcell(6, 6, 0)), s_added_while_building);
    EXPECT_EQ(db->get_num_atoms(), 1);
}

// sync_place_db is read at load: the test program runs again with a settings
// file that turns it off, restricted to PlaceDbSyncOff.
constexpr const char* s_sync_off_child = "PLACE_DB_TEST_SYNC_OFF_CHILD";

TEST_F(PlaceDbTest, SyncOffStopsFollowing) {
    if (std::getenv(s_sync_off_child) != nullptr) GTEST_SKIP() << "run by the parent only";
    const std::filesystem::path ini = *m_dir / "sync_off.ini";
    std::ofstream(ini) << "sync_place_db = off\n";
    const std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string command = std::string(s_sync_off_child) + "=1 DD_SETTINGS_FILE='" + ini.string() + "' '" + exe +
                                "' --gtest_filter=PlaceDbSyncOff.* > '" + (*m_dir / "child.txt").string() + "' 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream in(*m_dir / "child.txt");
    const std::string output((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

class PlaceDbSyncOff : public PlaceDbTest {};

TEST_F(PlaceDbSyncOff, NothingIsFollowed) {
    if (std::getenv(s_sync_off_child) == nullptr) GTEST_SKIP() << "runs in its own process (SyncOffStopsFollowing)";
    ASSERT_FALSE(PLACE_DB::enabled());
    TEST_ATOM* a = add_atom(lcell(1, 1, 0));
    const std::size_t slots = node_added_slots();
    PLACE_DB* db = PLACE_DB::get();
    EXPECT_EQ(node_added_slots(), slots);
    ASSERT_NE(g_place_db_ntf_handler_tracker, nullptr);
    EXPECT_FALSE(g_place_db_ntf_handler_tracker->has_handler());
    EXPECT_EQ(db->get_atom(lcell(1, 1, 0)), a);

    TEST_ATOM* b = add_atom(lcell(2, 2, 0));
    a->set_location(DEV_ELEMENT_LCELL, lcell(3, 3, 0));
    EXPECT_EQ(db->get_atom(lcell(2, 2, 0)), nullptr);
    EXPECT_EQ(db->get_atom(lcell(3, 3, 0)), nullptr);
    EXPECT_EQ(db->get_atom(lcell(1, 1, 0)), a);
    ASSERT_TRUE(root()->remove_node(*b));
    delete b;
    std::unique_ptr<CDB_ATOM_NETLIST> child;
    add_child_netlist(child);
    child.reset();
    EXPECT_EQ(PLACE_DB::get(), db);
    EXPECT_EQ(db->get_atom(lcell(1, 1, 0)), a);
    // place_atom still works on request.
    EXPECT_TRUE(db->place_atom(a, lcell(4, 4, 0), lcell(1, 1, 0), false));
    EXPECT_EQ(db->get_atom(lcell(4, 4, 0)), a);
}

}  // namespace
}  // namespace place_db_test

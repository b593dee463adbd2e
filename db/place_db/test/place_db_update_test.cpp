// The placement database's rebuild from the root netlist, its check, the
// placement of one atom and the placement log.
#include <unistd.h>

#include <fstream>

#include "db/place_db/place_db_ntf_handler.h"
#include "platform/gen/gen_process.h"
#include "db/place_db/test/place_db_test_fixture.h"

namespace place_db_test {
namespace {

constexpr unsigned ILLEGAL = DEV_ILLEGAL_GLOBAL_ID;

TEST_F(PlaceDbTest, UpdateIndexesTheFlattenedRootNetlist) {
    TEST_ATOM* a = add_atom(lcell(1, 1, 0));
    add_atom(ILLEGAL);
    std::unique_ptr<CDB_ATOM_NETLIST> child;
    TEST_ATOM* c = add_atom(pin(3, 3), add_child_netlist(child));
    add_blackbox();  // unplaced, not placeable
    PLACE_DB* db = PLACE_DB::get();
    EXPECT_TRUE(db->is_updated());
    EXPECT_EQ(db->get_root_netlist(), root());
    EXPECT_EQ(db->get_atom(lcell(1, 1, 0)), a);
    EXPECT_EQ(db->get_atom(pin(3, 3)), c);
    EXPECT_EQ(db->get_num_atoms(), 2);
    EXPECT_TRUE(has_debug_line(
        "Update PLACE_DB Summary: 2 atoms in place_db, 2 atoms unplaced (1 atoms not placeable by fitter)."));

    // The index moves, the atom's own location stays: a forced rebuild goes by the netlist.
    ASSERT_TRUE(db->place_atom(a, lcell(2, 2, 0), lcell(1, 1, 0), false));
    EXPECT_EQ(db->get_atom(lcell(2, 2, 0)), a);
    db->update(false);
    EXPECT_EQ(db->get_atom(lcell(2, 2, 0)), a);
    db->update(true);
    EXPECT_EQ(db->get_atom(lcell(2, 2, 0)), nullptr);
    EXPECT_EQ(db->get_atom(lcell(1, 1, 0)), a);
    EXPECT_EQ(db->get_num_atoms(), 2);
}

TEST_F(PlaceDbTest, UpdateWithoutPlacedAtoms) {
    add_atom(ILLEGAL);
    PLACE_DB* db = PLACE_DB::get();
    EXPECT_TRUE(db->is_updated());
    EXPECT_EQ(db->get_num_positions(), 0u);
    EXPECT_TRUE(has_debug_line(
        "Update PLACE_DB Summary: 0 atoms in place_db, 1 atoms unplaced (0 atoms not placeable by fitter)."));
    // No design loaded: the factory answers no netlist and the index is empty.
    PLACE_DB::reset();
    set_root(nullptr);
    db = PLACE_DB::get();
    EXPECT_EQ(db->get_root_netlist(), nullptr);
    EXPECT_TRUE(db->is_updated());
    EXPECT_EQ(db->get_num_atoms(), 0);
}

TEST_F(PlaceDbTest, TwoAtomsOnOneIdStopTheRebuild) {
    add_atom(lcell(1, 1, 0));
    add_atom(lcell(1, 1, 0));
    MSG_EXPECT_INTERNAL_ERROR(PLACE_DB::get(), "PLACE_DB", "atom_at_gid == atom");
    EXPECT_FALSE(PLACE_DB::is_initted());
    EXPECT_FALSE(PLACE_DB::is_constructing());
    EXPECT_EQ(g_place_db_ntf_handler_tracker, nullptr);  // the failed instance leaves no handler behind
}

TEST_F(PlaceDbTest, UnplacedAtomDebugLines) {
    cfg_set_value("place_db_debug_unplaced_atom", "on");
    TEST_ATOM* a = add_atom(ILLEGAL);
    add_blackbox();
    PLACE_DB* db = PLACE_DB::get();
    cfg_clear_value("place_db_debug_unplaced_atom");
    const std::vector<std::string> lines = debug_lines();
    int not_placed = 0;
    int not_placeable = 0;
    for (const std::string& line : lines) {
        if (line == "ATOM " + a->get_string_hpath() + " is not placed.") ++not_placed;
        if (line.ends_with(" is not placeable by fitter.")) ++not_placeable;
    }
    EXPECT_EQ(not_placed, 1);
    EXPECT_EQ(not_placeable, 1);
    EXPECT_EQ(db->get_num_atoms(), 0);
}

TEST_F(PlaceDbTest, CheckCountsAtomsMissingAndOverlapping) {
    TEST_ATOM* a = add_atom(lcell(1, 1, 0));
    TEST_ATOM* b = add_atom(lcell(1, 1, 1));
    add_atom(lcell(1, 1, 2));
    add_atom(ILLEGAL);
    PLACE_DB* db = PLACE_DB::get();
    std::unique_ptr<TEST_ATOM> stranger(make_atom(ILLEGAL));
    db->remove_atom_at_gid(lcell(1, 1, 0));  // a is missing
    db->remove_atom_at_gid(lcell(1, 1, 1));
    db->insert_atom_at_gid(stranger.get(), lcell(1, 1, 1));  // b's id holds another atom
    cfg_set_value("debug_place_db", "on");
    msg_debug_capture_clear();
    db->check();
    cfg_clear_value("debug_place_db");
    const std::string a_id = std::to_string(a->get_id());
    const std::string b_id = std::to_string(b->get_id());
    EXPECT_TRUE(has_debug_line("ATOM " + a_id + " at gid " + std::to_string(lcell(1, 1, 0)) + " is not in place_db"));
    EXPECT_TRUE(has_debug_line("ATOM " + b_id + " at gid " + std::to_string(lcell(1, 1, 1)) + " overlaps with ATOM " +
                               std::to_string(stranger->get_id()) + " in place_db."));
    EXPECT_TRUE(has_debug_line(
        "Check PLACE_DB Summary: 1 atoms in place_db, 1 atoms unplaced (0 atoms not placeable by fitter), 2 placed "
        "atoms not in place_db (1 overlap with atoms in place_db)."));
    EXPECT_EQ(db->get_atom(lcell(1, 1, 1)), stranger.get());  // check changes nothing
    db->remove_atom_at_gid(lcell(1, 1, 1));
}

TEST_F(PlaceDbTest, PlaceAtom) {
    TEST_ATOM* a = add_atom(lcell(1, 1, 0));
    TEST_ATOM* b = add_atom(lcell(1, 1, 1));
    PLACE_DB* db = PLACE_DB::get();
    ASSERT_EQ(db->get_num_atoms(), 2);

    // Nothing to do.
    EXPECT_TRUE(db->place_atom(a, lcell(1, 1, 0), ILLEGAL, true));
    EXPECT_EQ(db->get_num_atoms(), 2);

    // A taken id: refused, both stay, the attempt is counted.
    msg_debug_capture_clear();
    EXPECT_FALSE(db->place_atom(a, lcell(1, 1, 1), ILLEGAL, true));
    EXPECT_TRUE(has_debug_line("Can not place ATOM " + std::to_string(a->get_id()) + " at gid " +
                               std::to_string(lcell(1, 1, 1)) + " with existing ATOM " + std::to_string(b->get_id())));
    EXPECT_EQ(db->get_atom(lcell(1, 1, 0)), a);
    EXPECT_EQ(db->get_atom(lcell(1, 1, 1)), b);
    EXPECT_EQ(a->get_location_index(), lcell(1, 1, 0));
    EXPECT_EQ(db->get_num_atoms(), 3);

    // A move by location record sets the atom's own location; the handler
    // does not process that change a second time.
    db->update(true);
    EXPECT_TRUE(db->place_atom(a, PLACE_DB::LOCATION{4, 2, 22, 0xFFFFFFFFu, DEV_ELEMENT_INVALID}));
    EXPECT_EQ(db->get_atom(ram_sub(0)), a);
    EXPECT_EQ(db->get_atom(lcell(1, 1, 0)), nullptr);
    EXPECT_EQ(a->get_location_index(), ram_sub(0));
    EXPECT_EQ(a->get_location_element(), DEV_ELEMENT_RAM_BLOCK);
    EXPECT_EQ(db->get_num_atoms(), 2);
    EXPECT_TRUE(g_place_db_ntf_handler_tracker->m_enabled);

    // A record that names no location unplaces the atom.
    EXPECT_TRUE(db->place_atom(a, PLACE_DB::LOCATION{99, 99, 0, 0xFFFFFFFFu, DEV_ELEMENT_INVALID}));
    EXPECT_EQ(db->get_atom(ram_sub(0)), nullptr);
    EXPECT_EQ(a->get_location_index(), ILLEGAL);
    EXPECT_EQ(a->get_location_element(), DEV_ELEMENT_INVALID);
    EXPECT_EQ(db->get_num_atoms(), 1);

    // A routing element takes its element kind.
    EXPECT_TRUE(db->place_atom(a, h_wire(3, 3, s_east4), ILLEGAL, true));
    EXPECT_EQ(a->get_location_element(), DEV_ELEMENT_H_WIRE);
    EXPECT_EQ(db->get_atom(h_wire(3, 3, s_east4)), a);
}

TEST_F(PlaceDbTest, PlaceAtomWithAnInconsistentPreviousId) {
    TEST_ATOM* a = add_atom(lcell(1, 1, 0));
    TEST_ATOM* b = add_atom(lcell(1, 1, 1));
    PLACE_DB* db = PLACE_DB::get();
    // The index holds b at a's previous id, where b does not stand.
    db->insert_atom_at_gid(b, lcell(5, 5, 5));
    MSG_EXPECT_INTERNAL_ERROR(db->place_atom(a, lcell(2, 2, 0), lcell(5, 5, 5), false), "PLACE_DB",
                              "!prev_atom || prev_atom->get_location_index() == pre_gid");
    // Nothing at a's previous id: a move (not an unplacement) is inconsistent.
    MSG_EXPECT_INTERNAL_ERROR(db->place_atom(a, lcell(2, 2, 1), lcell(6, 6, 6), false), "PLACE_DB",
                              "gid == DEV_ILLEGAL_GLOBAL_ID");
    // An unplacement from such an id is accepted.
    EXPECT_TRUE(db->place_atom(a, ILLEGAL, lcell(6, 6, 6), false));
}

// The placement log: one stream per process, opened in the current directory
// on the first record, so this one test writes all of it.
TEST_F(PlaceDbTest, PlacementLog) {
    const std::filesystem::path cwd = std::filesystem::current_path();
    const std::filesystem::path dir = *m_dir / "log";
    std::filesystem::create_directories(dir);
    ASSERT_EQ(::chdir(dir.c_str()), 0);
    cfg_set_value("place_atom_log", "on");
    cfg_set_value("place_db_update_log", "on");
    TEST_ATOM* a = add_atom(lcell(1, 1, 13));
    TEST_ATOM* b = add_atom(lcell(1, 1, 14));
    PLACE_DB* db = PLACE_DB::get();
    cfg_clear_value("place_atom_log");
    cfg_clear_value("place_db_update_log");

    const std::string a_id = std::to_string(a->get_id());
    const std::string b_id = std::to_string(b->get_id());
    const std::string g = std::to_string(h_wire(3, 4, s_east4));
    EXPECT_TRUE(db->place_atom(a, h_wire(3, 4, s_east4), ILLEGAL, true));  // indexed at (6, 4)
    EXPECT_TRUE(db->place_atom(a, ILLEGAL, ILLEGAL, true));                // unplaced: one line
    root()->remove_node(*b);                                               // reported unplacement: one line
    std::unique_ptr<TEST_ATOM> removed(b);
    ASSERT_EQ(::chdir(cwd.c_str()), 0);

    std::string module = gen_get_module_filename();
    module = module.substr(0, module.find('.'));
    std::ifstream in(dir / ("place_atom_" + module + ".log"));
    ASSERT_TRUE(in.good());
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    const std::string lc = std::to_string(lcell(1, 1, 13));
    const std::string lc_b = std::to_string(lcell(1, 1, 14));
    const std::string tile = std::to_string(tile_block(1, 1));
    const std::vector<std::string> expected = {
        // update, inside its profiling bin
        "ATOM: " + a_id + " PLACED BY: PLACE_DB::update at : " + lc + " (LCELL)",
        "place_block gid " + lc + " X1Y1Z13 level 1",
        "place_block parent_gid " + tile + " X1Y1Z20 level 0",
        "gid " + lc + " has 1 atoms",
        "parent_gid " + tile + " has 1 atoms",
        "gid " + lc + " ALE has 1 atoms",
        "gid " + lc + " HALF_ALE has 1 atoms",
        "Found atom " + a_id + " by x y z",
        "ATOM: " + b_id + " PLACED BY: PLACE_DB::update at : " + lc_b + " (LCELL)",
        "place_block gid " + lc_b + " X1Y1Z14 level 1",
        "place_block parent_gid " + tile + " X1Y1Z20 level 0",
        "gid " + lc_b + " has 1 atoms",
        "parent_gid " + tile + " has 2 atoms",
        "gid " + lc_b + " ALE has 2 atoms",
        "gid " + lc_b + " HALF_ALE has 2 atoms",
        "Found atom " + b_id + " by x y z",
        // place_atom onto a routing element
        "ATOM: " + a_id + " PLACED BY: UNKNOWN at : " + g + " (H_WIRE)",
        "route_element gid " + g + " H_WIRE:X3Y4Z0I4 6 4 0 4",
        "gid " + g + " has 1 atoms",
        "gid " + g + " xy block has 1 atoms",
        // the record of the far end names another wire
        "Fail to find atom by x y z index elem",
        // unplaced by place_atom, and by the removal from the root netlist
        "ATOM: " + a_id + " PLACED BY: UNKNOWN at : 4294967295 (INVALID)",
        "ATOM: " + b_id + " PLACED BY: UNKNOWN at : 4294967295 (LCELL)",
    };
    EXPECT_EQ(lines, expected);
}

}  // namespace
}  // namespace place_db_test

// The placement database's index: positions of location ids, insertion and
// removal, and the x/y, block, logic-element, top-block and
// configuration-block queries on the synthetic die.
#include "db/place_db/test/place_db_test_fixture.h"

namespace place_db_test {
namespace {

using XY = PLACE_DB::XY;
constexpr unsigned ILLEGAL = DEV_ILLEGAL_GLOBAL_ID;
constexpr XY UNKNOWN{0xFFFFFFFFu, 0xFFFFFFFFu};

TEST_F(PlaceDbTest, PositionsOfLocationIds) {
    PLACE_DB* db = PLACE_DB::get();
    const unsigned unknown_route = 0x80000000u | static_cast<unsigned>(route()->get_num_elements());
    struct CASE {
        const char* what;
        unsigned gid;
        XY xy;
        bool composite;
    };
    const CASE cases[] = {
        {"length-4 wire along +x (code 1) is at its far end", h_wire(10, 5, s_east4), {13, 5}, false},
        {"length-4 wire along +y (code 4) is at its far end", v_wire(10, 5, s_north4), {10, 8}, false},
        {"length-4 wire along -x (other code) stays at its start", h_wire(10, 5, s_west4), {10, 5}, false},
        {"length-4 wire along -y (other code) stays at its start", v_wire(10, 5, s_south4), {10, 5}, false},
        {"length-1 wire along +x has d = 0", h_wire(10, 5, s_east1), {10, 5}, false},
        {"a pin stays at its tile", pin(3, 4), {3, 4}, false},
        {"a logic cell is at its block", lcell(2, 3, 7), {2, 3}, false},
        {"a tile block is composite", tile_block(2, 3), {2, 3}, true},
        {"the composite RAM block is at its origin", ram(), {4, 2}, true},
        {"a RAM sub-block is simple", ram_sub(1), {4, 2}, false},
        {"a routing id the graph does not know", unknown_route, UNKNOWN, false},
        {"a placement id the graph does not know", place()->get_num_all_blocks(), UNKNOWN, false},
        {"the illegal id", ILLEGAL, UNKNOWN, false},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        bool composite = !c.composite;
        EXPECT_EQ(db->get_xy_from_gid(c.gid, &composite), c.xy);
        EXPECT_EQ(composite, c.composite);
    }
}

TEST_F(PlaceDbTest, GlobalIdsOfLocations) {
    PLACE_DB* db = PLACE_DB::get();
    EXPECT_EQ(db->get_global_id({2, 3, 7, 0xFFFFFFFFu, DEV_ELEMENT_INVALID}), lcell(2, 3, 7));
    EXPECT_EQ(db->get_global_id({10, 5, 0, s_east4, DEV_ELEMENT_H_WIRE}), h_wire(10, 5, s_east4));
    EXPECT_EQ(db->get_global_id({10, 5, 0, s_east4, DEV_ELEMENT_INVALID}), ILLEGAL);
    EXPECT_EQ(db->get_global_id({99, 5, 0, 0xFFFFFFFFu, DEV_ELEMENT_INVALID}), ILLEGAL);
}

TEST_F(PlaceDbTest, InsertAndRemoveKeepTheirCounts) {
    PLACE_DB* db = PLACE_DB::get();
    ASSERT_EQ(db->get_num_atoms(), 0);
    std::unique_ptr<TEST_ATOM> a(make_atom(ILLEGAL));
    std::unique_ptr<TEST_ATOM> b(make_atom(ILLEGAL));
    const unsigned g = lcell(1, 1, 0);

    EXPECT_EQ(db->insert_atom_at_gid(a.get(), g), a.get());
    EXPECT_EQ(db->insert_atom_at_gid(b.get(), g), a.get());  // taken: the first stays
    EXPECT_EQ(db->get_atom(g), a.get());
    EXPECT_EQ(db->get_num_atoms(), 2);  // the refused insertion counts too

    EXPECT_EQ(db->remove_atom_at_gid(lcell(1, 1, 1)), nullptr);  // same position, id absent
    EXPECT_EQ(db->remove_atom_at_gid(lcell(9, 9, 0)), nullptr);  // no table at the position
    EXPECT_EQ(db->get_num_atoms(), 2);
    EXPECT_EQ(db->remove_atom_at_gid(g), a.get());
    EXPECT_EQ(db->get_num_atoms(), 1);
    EXPECT_EQ(db->get_atom(g), nullptr);
    EXPECT_EQ(db->get_num_positions(), 1u);  // the emptied table stays

    EXPECT_EQ(db->get_atom(ILLEGAL), nullptr);
    MSG_EXPECT_INTERNAL_ERROR(db->insert_atom_at_gid(a.get(), ILLEGAL), "PLACE_DB", "gid != DEV_ILLEGAL_GLOBAL_ID");
}

// Ids the die does not know share one fixed position that no real x/y reaches.
TEST_F(PlaceDbTest, UnknownIdsAgreeAndStayOutOfRealPositions) {
    PLACE_DB* db = PLACE_DB::get();
    std::unique_ptr<TEST_ATOM> a(make_atom(ILLEGAL));
    const unsigned unknown = 0x80000000u | static_cast<unsigned>(route()->get_num_elements() + 5);
    EXPECT_EQ(db->insert_atom_at_gid(a.get(), unknown), a.get());
    EXPECT_EQ(db->get_atom(unknown), a.get());
    ATOMS found;
    for (unsigned x = 0; x < 16; ++x) {
        for (unsigned y = 0; y < 10; ++y) db->get_atoms_at_xy({x, y}, found, PLACE_DB::ALL_ATOMS);
    }
    EXPECT_TRUE(found.empty());
    db->get_atoms_in_bcm(unknown, found);
    EXPECT_TRUE(found.empty());
    EXPECT_EQ(db->remove_atom_at_gid(unknown), a.get());
    EXPECT_EQ(db->get_num_atoms(), 0);
}

TEST_F(PlaceDbTest, AtomsAtXyByFilter) {
    TEST_ATOM* high = add_atom(lcell(2, 3, 5));
    TEST_ATOM* low = add_atom(lcell(2, 3, 1));
    TEST_ATOM* on_wire = add_atom(pin(2, 3));
    add_atom(lcell(2, 4, 0));  // another position
    PLACE_DB* db = PLACE_DB::get();
    struct CASE {
        int type;
        ATOMS expected;
    };
    const CASE cases[] = {
        {PLACE_DB::ALL_ATOMS, {low, high, on_wire}},
        {PLACE_DB::PLACER_ATOMS, {low, high}},
        {PLACE_DB::ROUTE_ELEMENT_ATOMS, {on_wire}},
        {3, {}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.type);
        ATOMS found;
        db->get_atoms_at_xy({2, 3}, found, static_cast<PLACE_DB::ATOM_TYPE>(c.type));
        EXPECT_EQ(found, c.expected);
    }
    ATOMS appended{nullptr};  // queries append, never clear
    db->get_atoms_at_xy({7, 7}, appended, PLACE_DB::ALL_ATOMS);
    EXPECT_EQ(appended, ATOMS{nullptr});
}

TEST_F(PlaceDbTest, AtomsOfABlock) {
    TEST_ATOM* cell = add_atom(lcell(2, 3, 1));
    TEST_ATOM* wire_atom = add_atom(h_wire(0, 3, s_east2));  // indexed at (1, 3)
    TEST_ATOM* ram_atom = add_atom(ram_sub(0));              // at (4, 2)
    TEST_ATOM* in_footprint = add_atom(lcell(5, 4, 0));      // last tile of the RAM's footprint
    TEST_ATOM* footprint_wire = add_atom(pin(4, 3));
    add_atom(lcell(6, 2, 0));  // beside the footprint
    PLACE_DB* db = PLACE_DB::get();

    ATOMS found;
    db->get_atoms_at(lcell(2, 3, 1), found, PLACE_DB::ROUTE_ELEMENT_ATOMS);  // simple block: no filter
    db->get_atoms_at(h_wire(0, 3, s_east2), found, PLACE_DB::PLACER_ATOMS);
    db->get_atoms_at(lcell(2, 3, 2), found, PLACE_DB::ALL_ATOMS);  // empty block
    db->get_atoms_at(ILLEGAL, found, PLACE_DB::ALL_ATOMS);
    EXPECT_EQ(found, (ATOMS{cell, wire_atom}));

    // A composite block: its footprint, columns outer, rows inner, filtered.
    found.clear();
    db->get_atoms_at(ram(), found, PLACE_DB::ALL_ATOMS);
    EXPECT_EQ(found, (ATOMS{ram_atom, footprint_wire, in_footprint}));
    found.clear();
    db->get_atoms_at(ram(), found, PLACE_DB::PLACER_ATOMS);
    EXPECT_EQ(found, (ATOMS{ram_atom, in_footprint}));

    // The table of a composite id's position; the empty table for a simple block.
    EXPECT_EQ(db->get_atom_table_for_composite_gid(tile_block(2, 3)).size(), 1u);
    EXPECT_TRUE(db->get_atom_table_for_composite_gid(lcell(2, 3, 1)).empty());
    EXPECT_TRUE(db->get_atom_table_for_composite_gid(tile_block(9, 9)).empty());
    EXPECT_EQ(db->get_atom_table_for_composite_gid(ram()).size(), 1u);
}

TEST_F(PlaceDbTest, AtomsAtAPositionGoThroughItsTopBlock) {
    TEST_ATOM* cell = add_atom(lcell(2, 3, 1));
    TEST_ATOM* wire_atom = add_atom(pin(2, 3));
    PLACE_DB* db = PLACE_DB::get();
    ATOMS found;
    // (2, 3, z 0) is a logic cell whose top block is the tile block (composite, 1 x 1).
    db->get_atoms_at(XY{2, 3}, found, PLACE_DB::ALL_ATOMS);
    EXPECT_EQ(found, (ATOMS{cell, wire_atom}));
    // No block at the position: its own table (none here).
    found.clear();
    db->get_atoms_at(XY{40, 3}, found, PLACE_DB::ALL_ATOMS);
    EXPECT_TRUE(found.empty());
}

// A die without hierarchy: the block at z 0 is its own top block.
TEST_F(PlaceDbTest, AtomsAtAPositionOfTopBlocks) {
    TearDown();
    DYGR_DIE_PARAMS p;
    p.m_x_extent = 8;
    p.m_y_extent = 8;
    p.m_lcells_per_tile = 0;  // the composite block takes z 0 of its origin
    p.m_composite_blocks.push_back({DEV_ELEMENT_RAM_BLOCK, 2, 2, 0, 2, 2, 1});
    set_up(p, 2);
    const unsigned big = place()->get_block_id(2, 2, 0);
    TEST_ATOM* sub = add_atom(place()->get_block_id(2, 2, 1));
    TEST_ATOM* corner = add_atom(route()->get_gid(DEV_ELEMENT_H_WIRE, 3, 3, 0, 2));  // west wire: stays at (3, 3)
    PLACE_DB* db = PLACE_DB::get();
    ATOMS found;
    db->get_atoms_at(XY{2, 2}, found, PLACE_DB::ALL_ATOMS);  // composite top block: its footprint
    EXPECT_EQ(found, (ATOMS{sub, corner}));
    EXPECT_EQ(db->get_base_gid_from_gid(place()->get_block_id(2, 2, 1)), big);

    TearDown();
    DYGR_DIE_PARAMS simple;
    simple.m_lcells_per_tile = 2;
    set_up(simple, 2);
    TEST_ATOM* a = add_atom(place()->get_block_id(1, 1, 1));
    db = PLACE_DB::get();
    found.clear();
    db->get_atoms_at(XY{1, 1}, found, PLACE_DB::ALL_ATOMS);  // simple top block: the position's atoms
    EXPECT_EQ(found, ATOMS{a});
}

TEST_F(PlaceDbTest, TopBlocks) {
    TEST_ATOM* on_wire = add_atom(h_wire(10, 5, s_east4));  // indexed at (13, 5)
    std::unique_ptr<TEST_ATOM> unplaced(make_atom(ILLEGAL));
    PLACE_DB* db = PLACE_DB::get();
    EXPECT_EQ(db->get_base_gid_from_gid(lcell(2, 3, 4)), tile_block(2, 3));
    EXPECT_EQ(db->get_base_gid_from_gid(tile_block(2, 3)), tile_block(2, 3));
    EXPECT_EQ(db->get_base_gid_from_gid(ram_sub(1)), ram());
    EXPECT_EQ(db->get_base_gid_from_gid(ILLEGAL), ILLEGAL);
    EXPECT_EQ(db->get_base_gid_from_atom(on_wire), tile_block(13, 5));
    EXPECT_EQ(db->get_base_xy_from_atom(on_wire), (XY{13, 5}));
    EXPECT_EQ(db->get_base_xy_from_atom(unplaced.get()), UNKNOWN);
}

TEST_F(PlaceDbTest, LogicElements) {
    std::vector<TEST_ATOM*> by_z(20, nullptr);
    for (unsigned z : {4u, 9u, 10u, 13u, 14u, 15u, 19u}) by_z[z] = add_atom(lcell(2, 3, z));
    add_atom(pin(2, 3));
    TEST_ATOM* other_tile = add_atom(lcell(3, 3, 12));
    TEST_ATOM* ram_atom = add_atom(ram_sub(0));
    PLACE_DB* db = PLACE_DB::get();
    ASSERT_EQ(db->get_ale_size(), 10);

    ATOMS found;
    db->get_ale_atoms_of(lcell(2, 3, 13), found);
    EXPECT_EQ(found, (ATOMS{by_z[10], by_z[13], by_z[14], by_z[15], by_z[19]}));
    found.clear();
    db->get_half_ale_atoms_of(by_z[13], found);
    EXPECT_EQ(found, (ATOMS{by_z[10], by_z[13], by_z[14]}));
    found.clear();
    db->get_ale_atoms_of(by_z[4], found);
    EXPECT_EQ(found, (ATOMS{by_z[4], by_z[9]}));
    found.clear();
    db->get_ale_atoms_of(other_tile, found);
    EXPECT_EQ(found, ATOMS{other_tile});

    // Nothing for a block whose parent is no logic group, a routing id or the illegal id.
    found.clear();
    db->get_ale_atoms_of(ram_atom, found);
    db->get_ale_atoms_of(pin(2, 3), found);
    db->get_ale_atoms_of(ILLEGAL, found);
    db->get_ale_atoms_of(tile_block(2, 3), found);
    EXPECT_TRUE(found.empty());
}

// Logic-element sizes that give no z range append nothing instead of dividing by zero.
TEST_F(PlaceDbTest, SmallLogicElementSizes) {
    struct CASE {
        int size;
        std::size_t full;
        std::size_t half;
    };
    for (const CASE c : {CASE{0, 0, 0}, CASE{1, 1, 0}, CASE{2, 2, 1}, CASE{-4, 0, 0}}) {
        SCOPED_TRACE(c.size);
        TearDown();
        set_up(place_db_test_die(), c.size);
        TEST_ATOM* a = add_atom(lcell(1, 1, 2));
        add_atom(lcell(1, 1, 3));
        PLACE_DB* db = PLACE_DB::get();
        ATOMS full;
        ATOMS half;
        db->get_ale_atoms_of(a, full);
        db->get_half_ale_atoms_of(a, half);
        EXPECT_EQ(full.size(), c.full);
        EXPECT_EQ(half.size(), c.half);
    }
}

// Configuration blocks of the synthetic die are two columns wide and one row
// high; the scan around a routing element covers the column before and after.
TEST_F(PlaceDbTest, ConfigurationBlockOfARoutingElement) {
    // Column 7 (block of columns 6 and 7), row 5; the scan covers columns 6, 7 and 8.
    TEST_ATOM* at7 = add_atom(pin(7, 5));
    TEST_ATOM* at6 = add_atom(lcell(6, 5, 0));
    add_atom(lcell(8, 5, 0));                            // column 8: another block
    TEST_ATOM* into8 = add_atom(h_wire(7, 5, s_east2));  // starts in column 7, indexed at 8
    add_atom(h_wire(6, 5, s_east4));                     // block of column 6, indexed at 9: not scanned
    add_atom(lcell(7, 6, 0));                            // another row
    // Column 0: the scan covers columns 0 and 1.
    TEST_ATOM* at0 = add_atom(pin(0, 2));
    TEST_ATOM* into1 = add_atom(h_wire(0, 2, s_east2));
    add_atom(h_wire(1, 2, s_east2));  // block of columns 0 and 1, indexed at column 2: not scanned
    // The last column: the scan runs one column past the die, where nothing is.
    TEST_ATOM* at15 = add_atom(pin(15, 1));
    TEST_ATOM* at14 = add_atom(lcell(14, 1, 3));
    PLACE_DB* db = PLACE_DB::get();

    ATOMS found;
    db->get_atoms_in_bcm(pin(7, 5), found);
    EXPECT_EQ(found, (ATOMS{at6, at7, into8}));
    found.clear();
    db->get_atoms_in_bcm(pin(0, 2), found);
    EXPECT_EQ(found, (ATOMS{at0, into1}));
    found.clear();
    db->get_atoms_in_bcm(pin(15, 1), found);
    EXPECT_EQ(found, (ATOMS{at14, at15}));
    found.clear();
    db->get_atoms_in_bcm(ILLEGAL, found);
    EXPECT_TRUE(found.empty());

    std::vector<unsigned> ids;
    db->get_atoms_in_bcm(pin(7, 5), ids);
    EXPECT_EQ(ids, (std::vector<unsigned>{at6->get_id(), at7->get_id(), into8->get_id()}));
}

TEST_F(PlaceDbTest, ConfigurationBlockOfAPlacementBlock) {
    TEST_ATOM* cell = add_atom(lcell(2, 3, 4));
    TEST_ATOM* pin_atom = add_atom(pin(2, 3));
    add_atom(lcell(3, 3, 0));  // same configuration block, another tile: outside the tile's footprint
    TEST_ATOM* ram_atom = add_atom(ram_sub(1));
    TEST_ATOM* ram_cell = add_atom(lcell(5, 2, 0));  // in the RAM's footprint and its configuration block
    add_atom(lcell(4, 3, 0));                        // in the footprint, another configuration block
    PLACE_DB* db = PLACE_DB::get();
    ATOMS found;
    db->get_atoms_in_bcm(lcell(2, 3, 0), found);  // the footprint of its top block: the tile
    EXPECT_EQ(found, (ATOMS{cell, pin_atom}));
    found.clear();
    db->get_atoms_in_bcm(ram_sub(0), found);
    EXPECT_EQ(found, (ATOMS{ram_atom, ram_cell}));
}

// Without a configuration model nothing can be matched: no atoms, no crash.
TEST_F(PlaceDbTest, ConfigurationBlockWithoutConfigurationModel) {
    TearDown();
    set_up(place_db_test_die(), 10, false);
    add_atom(pin(7, 5));
    ATOMS found;
    PLACE_DB::get()->get_atoms_in_bcm(pin(7, 5), found);
    EXPECT_TRUE(found.empty());
}

}  // namespace
}  // namespace place_db_test

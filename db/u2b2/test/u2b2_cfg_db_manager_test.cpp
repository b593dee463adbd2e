// Tests of the configuration database manager on a 4 x 4 die with the
// placement database: the layer table, locations and layer sets, placement
// look-ups and their texts, the top-level block's atoms, bounds of the atom
// tables, and the process-wide instance through swaps and teardown.
#include "db/u2b2/u2b2_cfg_db_manager.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "db/place_db/test/place_db_test_fixture.h"
#include "db/u2b2/u2b2_cfg_db.h"
#include "db/u2b2/u2b2_config.h"
#include "platform/acf/acf_manager.h"
#include "platform/hdb/hdb_name_mgr.h"

namespace u2b2_test {
namespace {

using place_db_test::PlaceDbTest;
using place_db_test::TEST_ATOM;

class U2B2CfgDbManagerTest : public PlaceDbTest {
  protected:
    void SetUp() override { set_up(DYGR_DIE_PARAMS(), 10); }  // 4 x 4 tiles of 2 logic cells
    void TearDown() override {
        U2B2_CFG_DB_MANAGER::destroy_instance();
        PlaceDbTest::TearDown();
    }
    static U2B2_CFG_DB_MANAGER* mgr() { return U2B2_CFG_DB_MANAGER::get_or_create_instance(); }
    static KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> bcm(const std::string& name) {
        return KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>("u2b2_cfg_db_manager_test." + name);
    }
    DYGR_PLACE_INFO* place_info() { return m_device->get_die().get_place_info(); }
};

TEST_F(U2B2CfgDbManagerTest, layer_table_grows_by_half) {
    U2B2_CFG_DB_MANAGER* m = mgr();
    EXPECT_EQ(m->get(0), nullptr);
    for (int layer = 0; layer < 3; ++layer) m->get_or_create(layer);
    EXPECT_EQ(m->get_layer_table_size(), 4u);  // 1, 2, then 4 entries
    U2B2_CFG_DB* nine = m->get_or_create(9);
    EXPECT_EQ(m->get_layer_table_size(), 12u);  // 9 + 1 + 4 / 2
    EXPECT_EQ(m->get_or_create(9), nine);
    for (int layer = 3; layer < 13; ++layer) EXPECT_EQ(m->get(layer) != nullptr, layer == 9) << layer;
    EXPECT_EQ(m->get(-1), nullptr);
    MSG_EXPECT_INTERNAL_ERROR(m->get_or_create(-1), "U2B2_CFG", "layer >= 0");
    m->destroy(-1);
    m->destroy(40);  // beyond the table: nothing
    EXPECT_EQ(m->get_layer_table_size(), 12u);
}

TEST_F(U2B2CfgDbManagerTest, locations_move_between_layer_sets) {
    U2B2_CFG_DB_MANAGER* m = mgr();
    EXPECT_EQ(m->get_atom_netlist_size(), 256u);
    EXPECT_EQ(m->get_num_layers(), 1);
    m->set_location(7, U2B2_COORD(1, 2, 0, 3));
    m->set_location(7, U2B2_COORD(1, 2, 1, 1));
    EXPECT_EQ(m->get_num_layers(), 4);
    EXPECT_EQ(m->get_atoms_on_layer(3)->size(), 0u);  // emptied, still allocated
    EXPECT_TRUE(m->get_atoms_on_layer(1)->contains(7));
    EXPECT_EQ(m->get_atoms_on_layer(0), nullptr);
    EXPECT_EQ(m->get_location(7, false), U2B2_COORD(1, 2, 1, 1));
    MSG_EXPECT_INTERNAL_ERROR(m->get_atoms_on_layer(4), "U2B2_CFG", "4 4");
    MSG_EXPECT_INTERNAL_ERROR(m->set_location(8, U2B2_COORD()), "U2B2_CFG", "!location.is_invalid()");
    MSG_EXPECT_INTERNAL_ERROR(m->set_location(8, U2B2_COORD(0, 0, 0, -2)), "U2B2_CFG", "location.get_layer() >= 0");

    m->clear_location(7);
    EXPECT_FALSE(m->has_location(7));
    EXPECT_TRUE(m->get_atoms_on_layer(1)->empty());

    m->reset_design_data();
    EXPECT_EQ(m->get_num_layers(), 1);
    EXPECT_EQ(m->get_atom_netlist_size(), 0u);
    EXPECT_EQ(m->get_atoms_on_layer(0), nullptr);
}

// Runs of locations share a layer set's word; clears, moves, a word that
// empties and a design reset in between leave every layer set as the
// locations say.
TEST_F(U2B2CfgDbManagerTest, runs_of_locations_and_their_layer_sets) {
    U2B2_CFG_DB_MANAGER* m = mgr();
    auto on = [&](unsigned id, int layer) { m->set_location(id, U2B2_COORD(0, 0, 0, layer)); };
    auto members = [&](int layer) {
        const U2B2_ATOM_SET* set = m->get_atoms_on_layer(layer);
        return set == nullptr ? std::vector<unsigned>() : std::vector<unsigned>(set->begin(), set->end());
    };
    for (unsigned id = 0; id < 10; ++id) on(id, 1);
    m->clear_location(3);
    on(3, 1);
    on(5, 2);               // moved: the run's word loses it
    on(6, 1);               // back on layer 1
    on(6, 1);               // located again where it is
    on(70, 1);              // a new word
    m->clear_location(70);  // the word empties
    on(71, 1);
    EXPECT_EQ(members(1), (std::vector<unsigned>{0, 1, 2, 3, 4, 6, 7, 8, 9, 71}));
    EXPECT_EQ(members(2), std::vector<unsigned>{5});
    EXPECT_EQ(m->get_location(5, false), U2B2_COORD(0, 0, 0, 2));

    m->reset_design_data();
    m->set_atom_netlist_size(128);
    on(2, 1);
    on(1, 1);
    EXPECT_EQ(members(1), (std::vector<unsigned>{1, 2}));
    EXPECT_TRUE(m->has_location(1));
    EXPECT_FALSE(m->has_location(0));
}

// A long mixed sequence against a plain model of the tables: runs on one
// layer and across layers within a word, moves, clears, a shrinking and
// growing table (whose dropped ids keep their layer-set bits) and design
// resets (after which the sets' words are made again).
TEST_F(U2B2CfgDbManagerTest, layer_sets_follow_a_plain_model) {
    U2B2_CFG_DB_MANAGER* m = mgr();
    std::vector<int> layer_of(m->get_atom_netlist_size(), -1);  // -1: no location
    std::vector<std::set<unsigned>> sets(1);
    unsigned state = 12345;
    auto next = [&](unsigned bound) {
        state = state * 1103515245u + 12345u;
        return (state >> 8) % bound;
    };
    auto check = [&](int step) {
        SCOPED_TRACE(step);
        ASSERT_EQ(m->get_atom_netlist_size(), layer_of.size());
        ASSERT_EQ(static_cast<std::size_t>(m->get_num_layers()), sets.size());
        for (std::size_t layer = 0; layer < sets.size(); ++layer) {
            const U2B2_ATOM_SET* set = m->get_atoms_on_layer(static_cast<int>(layer));
            const std::set<unsigned> got =
                set == nullptr ? std::set<unsigned>() : std::set<unsigned>(set->begin(), set->end());
            ASSERT_EQ(got, sets[layer]) << "layer " << layer;
        }
        for (unsigned id = 0; id < layer_of.size(); ++id) {
            ASSERT_EQ(m->has_location(id), layer_of[id] != -1) << id;
            if (layer_of[id] != -1) {
                ASSERT_EQ(m->get_location(id, false), U2B2_COORD(int(id), 1, 2, layer_of[id])) << id;
            }
        }
    };
    auto locate = [&](unsigned id, int layer) {
        m->set_location(id, U2B2_COORD(int(id), 1, 2, layer));
        if (layer_of[id] != -1) sets[static_cast<std::size_t>(layer_of[id])].erase(id);
        layer_of[id] = layer;
        if (sets.size() <= static_cast<std::size_t>(layer)) sets.resize(static_cast<std::size_t>(layer) + 1);
        sets[static_cast<std::size_t>(layer)].insert(id);
    };
    for (int step = 0; step < 600; ++step) {
        const unsigned op = next(20);
        const auto size = static_cast<unsigned>(layer_of.size());
        if (op < 12 && size != 0) {  // a run of neighbouring ids on one layer
            const unsigned first = next(size);
            const int layer = static_cast<int>(next(4));
            for (unsigned id = first; id < size && id < first + next(150); id += 1 + next(2)) locate(id, layer);
        } else if (op < 15 && size != 0) {  // single moves
            for (int i = 0; i < 5; ++i) locate(next(size), static_cast<int>(next(4)));
        } else if (op < 17 && size != 0) {
            const unsigned id = next(size);
            m->clear_location(id);
            if (layer_of[id] != -1) sets[static_cast<std::size_t>(layer_of[id])].erase(id);
            layer_of[id] = -1;
        } else if (op < 19) {  // the dropped ids' bits stay in the sets
            const unsigned count = next(400);
            m->set_atom_netlist_size(count);
            layer_of.resize(count, -1);
        } else {
            m->reset_design_data();
            m->set_atom_netlist_size(next(400));
            layer_of.assign(m->get_atom_netlist_size(), -1);
            sets.assign(1, {});
        }
        check(step);
        if (HasFatalFailure()) return;
    }
}

TEST_F(U2B2CfgDbManagerTest, placement_look_ups_and_their_texts) {
    U2B2_CFG_DB_MANAGER* m = mgr();
    ASSERT_EQ(m->get_place_info(), place());
    const unsigned cell = place()->get_block_id(2, 3, 1);
    m->set_location(1, U2B2_COORD(2, 3, 1, 0));
    EXPECT_EQ(m->get_location(1, true), U2B2_COORD(2, 3, 1, 0));
    EXPECT_EQ(m->get_global_id(1, false), static_cast<int>(cell));

    // A mapped block answers the place block of its mapping.
    const unsigned other = place()->get_block_id(0, 1, 0);
    place_info()->set_gid_mapping(cell, other);
    EXPECT_EQ(m->get_location(1, true), U2B2_COORD(0, 1, 0, 0));
    EXPECT_EQ(m->get_global_id(1, true), static_cast<int>(other));
    EXPECT_EQ(m->get_global_id(1, false), static_cast<int>(cell));
    place_info()->set_gid_mapping(cell, 999999);

    // Beyond the table, an empty table, no location, or no block origin: no look-up.
    EXPECT_EQ(m->get_location(300, true), U2B2_COORD());
    EXPECT_FALSE(m->has_location(300));
    m->set_location(2, U2B2_COORD(9, 9, 9, 0));
    EXPECT_EQ(m->get_location(2, false), U2B2_COORD(9, 9, 9, 0));
    EXPECT_EQ(m->get_location(3, true), U2B2_COORD());

    struct CASE {
        unsigned atom;
        bool global_id;
        std::string text;
    };
    const std::vector<CASE> cases = {
        {2, false,
         "Could not get placement GID for atom 2 (9,9,9). Either it doesn't have a GID or it has a routing GID."},
        {1, false, "Could not get place block for GID 999999"},
        {2, true, "Could not get GID for atom 2 at (9,9,9)"},
        {3, true, "Location not found for atom id 3, call set_atom_locations first."},
        {300, true, "atom_id < m_id_to_location.size()"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.global_id) {
            MSG_EXPECT_INTERNAL_ERROR_IN(m->get_global_id(c.atom, false), "U2B2_CFG", c.text,
                                         "db/u2b2/u2b2_cfg_db_manager");
        } else {
            MSG_EXPECT_INTERNAL_ERROR(m->get_location(c.atom, true), "U2B2_CFG", c.text);
        }
    }
    m->reset_design_data();
    EXPECT_EQ(m->get_location(1, true), U2B2_COORD());  // an empty table
}

TEST_F(U2B2CfgDbManagerTest, atoms_of_the_top_level_block) {
    TEST_ATOM* a = add_atom(lcell(1, 1, 0));
    TEST_ATOM* b = add_atom(lcell(1, 1, 1));
    const unsigned gid = lcell(1, 1, 0);
    std::vector<unsigned> expected;
    PLACE_DB::get()->get_atoms_in_bcm(gid, expected);
    ASSERT_FALSE(expected.empty());

    U2B2_CFG_DB_MANAGER* m = mgr();
    m->set_location(a->get_id(), U2B2_COORD(1, 1, 0, 0));
    m->set_location(20, U2B2_COORD(0, 0, 0, 2));
    m->set_location(21, U2B2_COORD(3, 3, 1, 2));
    m->set_location(22, U2B2_COORD(3, 3, 1, 1));
    const auto ids = [](const U2B2_ATOM_SET& set) { return std::vector<unsigned>(set.begin(), set.end()); };
    struct CASE {
        const char* name;
        unsigned atom;
        unsigned bcm_gid;
        std::vector<unsigned> members;
    };
    std::vector<unsigned> sorted = expected;
    std::sort(sorted.begin(), sorted.end());
    const std::vector<CASE> cases = {
        {"all bits set", a->get_id(), 0xFFFFFFFFu, {}},
        {"layer 0 asks the placement database", a->get_id(), gid, sorted},
        {"a routing gid asks the placement database", 20, gid | 0x80000000u, {}},
        {"layer 2 takes the layer's set whatever the gid", 20, gid, {20, 21}},
        {"no location asks the placement database", b->get_id(), gid, sorted},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        U2B2_ATOM_SET out;
        m->get_atoms_in_top_level_bcm(c.atom, c.bcm_gid, out);
        EXPECT_EQ(ids(out), c.members);
    }
}

TEST_F(U2B2CfgDbManagerTest, ids_past_the_tables) {
    U2B2_CFG_DB_MANAGER* m = mgr();
    U2B2_CONFIG* root = new U2B2_CONFIG(bcm("m"), bcm("t"), nullptr);
    m->get_or_create(0)->add_config(bcm("root"), root, false);
    root->add_atom(100);
    m->set_location(100, U2B2_COORD(0, 0, 0, 0));
    m->reset_design_data();  // the store and its configuration survive; the tables are empty

    m->clear_id_to_config(100);
    m->clear_location(100);
    EXPECT_EQ(m->get_config(100), nullptr);
    EXPECT_FALSE(m->has_location(100));
    m->get(0)->cleanup();  // the deleted configuration's atom lies past the table
    EXPECT_EQ(m->get_atom_netlist_size(), 0u);
    MSG_EXPECT_INTERNAL_ERROR(m->set_config(100, nullptr), "U2B2_CFG", "atom_id < m_id_to_config.size()");
    MSG_EXPECT_INTERNAL_ERROR(m->set_location(100, U2B2_COORD(0, 0, 0, 0)), "U2B2_CFG",
                              "atom_id < m_id_to_location.size()");
    m->set_atom_netlist_size(2000);
    EXPECT_EQ(m->get_atom_netlist_size(), 2000u);
    m->set_config(1999, nullptr);
    m->set_location(1999, U2B2_COORD(0, 0, 0, 0));
    EXPECT_TRUE(m->has_location(1999));
    // The next id shares the last one's 64-id word, but lies past the table.
    MSG_EXPECT_INTERNAL_ERROR(m->set_location(2000, U2B2_COORD(0, 0, 0, 0)), "U2B2_CFG",
                              "atom_id < m_id_to_location.size()");
}

TEST_F(U2B2CfgDbManagerTest, destroying_a_layer) {
    U2B2_CFG_DB_MANAGER* m = mgr();
    U2B2_CONFIG* root = new U2B2_CONFIG(bcm("m"), bcm("t"), nullptr);
    auto* child = new U2B2_CONFIG();
    root->add_child(bcm("c"), child);
    m->get_or_create(1)->add_config(bcm("root"), root, false);
    m->get(1)->add_config(bcm("empty"), nullptr, false);
    child->add_blc_re_id(-5);
    m->set_config_for_blc_re_id(-5, child);
    m->set_location(4, U2B2_COORD(1, 1, 0, 1));
    child->add_atom(4);

    m->destroy(1);
    EXPECT_EQ(m->get(1), nullptr);
    EXPECT_EQ(m->get_config(4), nullptr);
    EXPECT_TRUE(m->has_location(4));  // locations and layer sets stay
    EXPECT_TRUE(m->get_atoms_on_layer(1)->contains(4));
    // Detached first, then erased by the child's destructor (the manager is
    // the one its configurations clear from).
    EXPECT_EQ(m->get_config_for_blc_re_id(-5), nullptr);
    EXPECT_FALSE(m->has_blc_re_id(-5));
    MSG_EXPECT_INTERNAL_ERROR(m->destroy(1), "U2B2_CFG", "cfg_db");
}

TEST_F(U2B2CfgDbManagerTest, swapping_and_destroying_the_instance) {
    U2B2_CFG_DB_MANAGER* first = mgr();
    EXPECT_EQ(U2B2_CFG_DB_MANAGER::swap_instance(nullptr), first);
    EXPECT_EQ(U2B2_CFG_DB_MANAGER::get_instance(), nullptr);
    U2B2_CFG_DB_MANAGER* second = mgr();
    EXPECT_NE(second, first);
    MSG_EXPECT_INTERNAL_ERROR(U2B2_CFG_DB_MANAGER::create_instance(false), "U2B2_CFG", "Cannot create singleton twice");

    // The parked manager's configurations clear their atoms from it, not
    // from the one installed, when it destroys or resets its stores.
    U2B2_CONFIG* other = new U2B2_CONFIG(bcm("m"), bcm("t"), nullptr);
    second->get_or_create(0)->add_config(bcm("other"), other, false);
    other->add_atom(5);
    U2B2_CFG_DB_MANAGER::swap_instance(first);
    U2B2_CONFIG* mine = new U2B2_CONFIG(bcm("m"), bcm("t"), nullptr);
    first->get_or_create(0)->add_config(bcm("mine"), mine, false);
    mine->add_atom(5);
    U2B2_CFG_DB_MANAGER::swap_instance(second);
    first->destroy(0);
    EXPECT_EQ(second->get_config(5), other);
    EXPECT_EQ(U2B2_CFG_DB_MANAGER::get_instance(), second);
    delete first;  // taken out by swap_instance: the caller's
    EXPECT_EQ(U2B2_CFG_DB_MANAGER::get_instance(), second);

    // Teardown of the process-wide manager makes no fresh one on the way.
    U2B2_CFG_DB_MANAGER::destroy_instance();
    EXPECT_EQ(U2B2_CFG_DB_MANAGER::get_instance(), nullptr);
    U2B2_CFG_DB_MANAGER* third = U2B2_CFG_DB_MANAGER::create_instance(true);
    EXPECT_TRUE(U2B2_CFG_DB_MANAGER::is_khd_mode());
    EXPECT_EQ(third->get_config(5), nullptr);
}

TEST_F(U2B2CfgDbManagerTest, revision_name) {
    U2B2_CFG_DB_MANAGER* m = mgr();
    ACF_MANAGER::set_unavailable_for_test(true);
    MSG_EXPECT_INTERNAL_ERROR(m->get_revision_name(), "U2B2_CFG", "acf_man");
    ACF_MANAGER::set_unavailable_for_test(false);
    {
        HDB_NAME_MGR name_mgr;
        HDB_NAME_MGR::set_current(&name_mgr);
        MSG_EXPECT_INTERNAL_ERROR(m->get_revision_name(), "U2B2_CFG", "Compiler instance is not available");
        HDB_COMPILER_INSTANCE compiler("rev_b");
        name_mgr.set_compiler_instance(&compiler);
        EXPECT_EQ(m->get_revision_name(), "rev_b");
        HDB_NAME_MGR::set_current(nullptr);
    }
    EXPECT_EQ(m->get_revision_name(), ACF_MANAGER::get_acf_manager()->get_revision_name());
}

// Without a die the manager has no placement information: every location
// look-up fails first, also for an atom without a location.
TEST(U2B2CfgDbManagerNoDie, location_needs_placement_information) {
    const bool echo = msg_set_stderr_echo(false);
    U2B2_CFG_DB_MANAGER* m = U2B2_CFG_DB_MANAGER::get_or_create_instance();
    EXPECT_EQ(m->get_place_info(), nullptr);
    EXPECT_FALSE(m->has_location(1));
    MSG_EXPECT_INTERNAL_ERROR(m->get_location(1, false), "U2B2_CFG", "place_info != nullptr");
    U2B2_CFG_DB_MANAGER::destroy_instance();
    msg_set_stderr_echo(echo);
}

}  // namespace
}  // namespace u2b2_test

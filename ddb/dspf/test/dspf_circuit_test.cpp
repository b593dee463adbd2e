// The records of a circuit database: RC data in both forms, the two
// equalities, circuits and templates, and the root's small queries.
#include "ddb/dspf/dspf_circuit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ddb/dspf/dspf_wire_info.h"
#include "ddb/dspf/test/dspf_mdb_test_support.h"
#include "platform/cfg/cfg.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/msg/msg_internal_error.h"

namespace {

namespace bip = boost::interprocess;
using DSPF_MDB_TEST::M;

// Shared fixture: new_db() creates as many separate database files as a test asks for, and heap()
// builds RC data in ordinary memory. Records live inside mapped files, so a test that needs two
// segments, for instance to check a move from one file to another, calls new_db() twice.
class DspfCircuitTest : public ::testing::Test {
  protected:
    // A fresh root in a file of its own (files are never closed here, so
    // they need no shrinking).
    DSPF_WIRE_INFO& new_db() {
        // The number of files made so far is the name, giving db0.mdb, db1.mdb and so on. Names
        // must not repeat within the directory, because create_only fails on a file that already
        // exists.
        std::string const path = m_dir.path().string() + "/db" + std::to_string(m_files.size()) + ".mdb";
        m_files.push_back(std::make_unique<shm_mapped_file_t>(bip::create_only, path.c_str(), 1 << 20, nullptr,
                                                              shm_file_permissions()));
        // The root object is constructed inside the mapping, so the returned reference stays good
        // as long as the entry in m_files does. Later calls may reallocate the vector, but that
        // moves only the unique_ptrs and not the mapped file objects, so references handed out
        // earlier survive.
        return *m_files.back()->construct<DSPF_WIRE_INFO>("WIREINFO")(m_files.back()->get_allocator<char>());
    }
    // Builds RC data from plain lists. Each count has to be set before the matching add calls,
    // since these refuse anything beyond the reserved room. The position in caps is the node
    // number, so {0.0f, 2e-15f, 1e-15f} gives node 1 the value 2e-15. A resistor is listed as
    // value, first node, second node, temperature coefficient index.
    static DSPF_TRANSIENT_RC_DATA heap(std::vector<DSPF_RESISTOR> const& rs, std::vector<float> const& caps) {
        DSPF_TRANSIENT_RC_DATA h;
        h.set_number_of_resistors(static_cast<std::uint16_t>(rs.size()));
        for (DSPF_RESISTOR const& r : rs) h.add_resistor(r);
        h.set_number_of_nodes(static_cast<std::uint16_t>(caps.size()));
        for (std::size_t n = 0; n < caps.size(); ++n) h.add_capacitor(caps[n], static_cast<std::int16_t>(n));
        return h;
    }

    // Must stay declared before m_files: members are destroyed in reverse order, so the mappings
    // go away before the directory that holds their files.
    FIO_TEMP_DIR m_dir{"dspf_circuit"};
    std::vector<std::unique_ptr<shm_mapped_file_t>> m_files;
};

// The reserved count bounds add_resistor: past it the write would leave the
// heap array, or go through the null array of a count of 0.
TEST_F(DspfCircuitTest, AddResistorStaysInsideTheReservedRoom) {
    DSPF_RESISTOR const r{1.0f, 0, 1, 0};
    DSPF_TRANSIENT_RC_DATA none;
    none.set_number_of_resistors(0);
    EXPECT_EQ(none.m_resistors, nullptr);
    EXPECT_THROW(none.add_resistor(r), MSG_INTERNAL_ERROR_EXCEPTION);
    none.set_number_of_resistors(2);  // a later non-zero count is still accepted
    none.add_resistor(r);
    none.add_resistor(r);
    EXPECT_EQ(none.m_number_of_resistors, 2);
    EXPECT_THROW(none.add_resistor(r), MSG_INTERNAL_ERROR_EXCEPTION);
    // Two resistors are already recorded, so a count of 1 could not hold them. The count of 0 set
    // earlier had reserved nothing and could still be replaced.
    EXPECT_THROW(none.set_number_of_resistors(1), MSG_INTERNAL_ERROR_EXCEPTION);

    DSPF_TRANSIENT_RC_DATA copy(none);  // a copy has exactly the source's room
    EXPECT_THROW(copy.add_resistor(r), MSG_INTERNAL_ERROR_EXCEPTION);
}

TEST_F(DspfCircuitTest, AddCapacitorSumsAndRefusesNodesOutsideTheCount) {
    DSPF_TRANSIENT_RC_DATA h;
    h.set_number_of_nodes(3);
    // The return value is the running sum of the node, not the amount just added: 1.0 first, then
    // 1.0 + 0.5 = 1.5.
    EXPECT_FLOAT_EQ(h.add_capacitor(1.0f, 2), 1.0f);
    EXPECT_FLOAT_EQ(h.add_capacitor(0.5f, 2), 1.5f);
    // With 3 nodes the valid numbers are 0 to 2, so -1 and 3 are the nearest values outside on
    // either side. Node numbers are signed, which is why the lower end needs its own check.
    for (std::int16_t node : {std::int16_t{-1}, std::int16_t{3}})
        EXPECT_THROW(h.add_capacitor(1.0f, node), MSG_INTERNAL_ERROR_EXCEPTION) << node;
    EXPECT_THROW(h.set_number_of_nodes(2), MSG_INTERNAL_ERROR_EXCEPTION);
}

TEST_F(DspfCircuitTest, StoredRcDataRoundTripsAndMovesOnlyWithinItsFile) {
    DSPF_WIRE_INFO& db = new_db();
    // The two resistors differ in value, nodes and coefficient index, and the three capacitances
    // differ as well, so a swapped field or a shifted element shows up in the comparisons below.
    DSPF_TRANSIENT_RC_DATA const original = heap({{100.0f, 0, 1, 0}, {300.0f, 1, 2, 1}}, {0.0f, 2e-15f, 1e-15f});
    DSPF_RC_DATA stored(db.get_allocator(), original);
    DSPF_TRANSIENT_RC_DATA back;
    stored.get_transient_data(back);
    ASSERT_EQ(back.m_number_of_resistors, 2);
    ASSERT_EQ(back.m_number_of_nodes, 3);
    EXPECT_EQ(back.m_is_autofilled, original.m_is_autofilled);
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(back.m_resistors[k].m_res_value, original.m_resistors[k].m_res_value);
        EXPECT_EQ(back.m_resistors[k].m_node_1, original.m_resistors[k].m_node_1);
        EXPECT_EQ(back.m_resistors[k].m_node_2, original.m_resistors[k].m_node_2);
        EXPECT_EQ(back.m_resistors[k].m_temp_coef_index, original.m_resistors[k].m_temp_coef_index);
    }
    for (int n = 0; n < 3; ++n) EXPECT_EQ(back.m_capacitors[n], original.m_capacitors[n]);

    // The move hands the block over and leaves the source with a null array and a count of 0.
    // Without that reset both records would free the same block when they are destroyed.
    DSPF_RC_DATA moved(std::move(stored));
    EXPECT_EQ(stored.m_number_of_resistors, 0);
    EXPECT_EQ(stored.m_resistors, nullptr);
    EXPECT_EQ(moved.m_number_of_resistors, 2);
    DSPF_RC_DATA same_file(db.get_allocator(), DSPF_TRANSIENT_RC_DATA());
    same_file = std::move(moved);
    EXPECT_EQ(same_file.m_number_of_nodes, 3);
    // The arrays lie in the first file's segment. A record of another file could neither keep them
    // in its own segment nor give them back to it, so the move is refused instead of turning into
    // a copy.
    DSPF_RC_DATA other_file(new_db().get_allocator(), DSPF_TRANSIENT_RC_DATA());
    EXPECT_THROW(other_file = std::move(same_file), MSG_INTERNAL_ERROR_EXCEPTION);
}

// The two arrays share one block; freeing gives every byte back, also for
// records whose arrays were stored as two blocks.
TEST_F(DspfCircuitTest, StoredRcDataFreesWhatItHolds) {
    DSPF_WIRE_INFO& db = new_db();
    shm_segment_manager_t* segment = db.get_allocator().get_segment_manager();
    struct CASE {
        unsigned resistors;
        unsigned nodes;
        bool two_blocks;
    } const cases[] = {{2, 3, false}, {0, 3, false}, {2, 0, false}, {0, 0, false}, {2, 3, true}};
    for (CASE const& c : cases) {
        // Read before the inner scope opens and compared after it closes, so that the destructor
        // of the stored record has run by then. The record has to stay inside that scope for the
        // two readings to be comparable.
        std::size_t const free_before = segment->get_free_memory();
        {
            DSPF_RC_DATA stored(db.get_allocator(),
                                heap(std::vector<DSPF_RESISTOR>(c.resistors, DSPF_RESISTOR{1.0f, 0, 1, 0}),
                                     std::vector<float>(c.nodes, 1e-15f)));
            // Rebuilds the record by hand with one block for each array. The contents are copied
            // out before free_res_and_cap_arrays() releases the shared block, and the counts and
            // pointers are set only after it, so that they describe the new blocks whatever the
            // call left in them.
            if (c.two_blocks) {
                auto* resistors = static_cast<DSPF_RESISTOR*>(segment->allocate(c.resistors * sizeof(DSPF_RESISTOR)));
                auto* capacitors = static_cast<float*>(segment->allocate(c.nodes * sizeof(float)));
                std::copy_n(stored.resistors(), c.resistors, resistors);
                std::copy_n(stored.capacitors(), c.nodes, capacitors);
                stored.free_res_and_cap_arrays();
                stored.m_number_of_resistors = static_cast<std::uint16_t>(c.resistors);
                stored.m_number_of_nodes = static_cast<std::uint16_t>(c.nodes);
                stored.m_resistors = resistors;
                stored.m_capacitors = capacitors;
            } else if (c.resistors != 0 && c.nodes != 0) {
                // In the shared block the capacitances start right where the resistors end: with 2
                // resistors, capacitors() is the address of resistors() + 2. The check needs both
                // arrays to be non-empty.
                EXPECT_EQ(static_cast<void const*>(stored.capacitors()),
                          static_cast<void const*>(stored.resistors() + c.resistors));
            }
            EXPECT_EQ(stored.get_total_cap(), static_cast<float>(c.nodes) * 1e-15f);
        }
        EXPECT_EQ(segment->get_free_memory(), free_before) << c.resistors << " " << c.nodes << " " << c.two_blocks;
    }
}

// Sets two notions of sameness against each other. compare_rc_data looks coefficients up in each
// side's own database and accepts renumbered nodes, reporting the renumbering in node_map. equal
// takes the stored numbers as they stand, so it is the stricter of the two in these cases.
TEST_F(DspfCircuitTest, CompareRcDataRenumbersNodesAndRefusesWhatDiffers) {
    DSPF_WIRE_INFO& db1 = new_db();
    DSPF_WIRE_INFO& db2 = new_db();
    db1.m_resistor_temperature_coefficients = std::vector<DSPF_RESISTOR_TEMPERATURE_COEFFICIENTS>{{0.0f, 0.0f}};
    // Rows 0 and 1 hold the same values as the single row of db1, and row 2 does not. Index 1 in
    // the second record therefore matches index 0 in the first by value, while index 2 is a real
    // difference.
    db2.m_resistor_temperature_coefficients =
        std::vector<DSPF_RESISTOR_TEMPERATURE_COEFFICIENTS>{{0.0f, 0.0f}, {0.0f, 0.0f}, {0.001f, 0.0f}};
    DSPF_TRANSIENT_RC_DATA const base = heap({{10.0f, 0, 1, 0}, {20.0f, 0, 2, 0}}, {1.0f, 2.0f, 3.0f});
    struct CASE {
        char const* name;
        DSPF_TRANSIENT_RC_DATA second;
        bool compare;
        bool equal;
        std::map<std::int16_t, std::int16_t> node_map;
    };
    // In the exchanged case the 10 ohm resistor ends at node 1 in the first record and at node 2
    // in the second, which maps 1 to 2, and the 20 ohm one maps 2 to 1. The capacitances then
    // agree: 2.0 at node 1 meets 2.0 at node 2, and 3.0 meets 3.0. Leaving the capacitances in
    // place makes 2.0 meet 3.0, so that case fails. Nodes that keep their number do not appear in
    // the map, hence the empty map for identical records.
    CASE const cases[] = {
        {"same", base, true, true, {}},
        {"nodes 1 and 2 exchanged",
         heap({{10.0f, 0, 2, 0}, {20.0f, 0, 1, 0}}, {1.0f, 3.0f, 2.0f}),
         true,
         false,
         {{1, 2}, {2, 1}}},
        {"other coefficient index, equal values",
         heap({{10.0f, 0, 1, 1}, {20.0f, 0, 2, 1}}, {1.0f, 2.0f, 3.0f}),
         true,
         false,
         {}},
        {"other coefficient values", heap({{10.0f, 0, 1, 2}, {20.0f, 0, 2, 0}}, {1.0f, 2.0f, 3.0f}), false, false, {}},
        {"exchanged nodes, capacitances not",
         heap({{10.0f, 0, 2, 0}, {20.0f, 0, 1, 0}}, {1.0f, 2.0f, 3.0f}),
         false,
         false,
         {}},
        {"other resistance", heap({{11.0f, 0, 1, 0}, {20.0f, 0, 2, 0}}, {1.0f, 2.0f, 3.0f}), false, false, {}},
        {"one node fewer", heap({{10.0f, 0, 1, 0}, {20.0f, 0, 1, 0}}, {1.0f, 2.0f}), false, false, {}},
    };
    DSPF_RC_DATA const first(db1.get_allocator(), base);
    for (CASE const& c : cases) {
        DSPF_RC_DATA const second(db2.get_allocator(), c.second);
        std::map<std::int16_t, std::int16_t> node_map;
        EXPECT_EQ(DSPF_RC_DATA::compare_rc_data(M, db1, first, db2, second, node_map), c.compare) << c.name;
        // The map is checked only after a match; what a failed comparison leaves in it is not part
        // of what this test requires.
        if (c.compare) {
            EXPECT_EQ(node_map, c.node_map) << c.name;
        }
        EXPECT_EQ(first.equal(second), c.equal) << c.name;
    }
    // A resistor from node 3 to itself against one from 3 to 4.
    DSPF_RC_DATA const loop(db1.get_allocator(), heap({{5.0f, 3, 3, 0}}, {0, 0, 0, 0, 0}));
    DSPF_RC_DATA const open(db1.get_allocator(), heap({{5.0f, 3, 4, 0}}, {0, 0, 0, 0, 0}));
    std::map<std::int16_t, std::int16_t> node_map;
    // Counts, resistance and capacitances agree, so only the node mapping can tell the two apart.
    // Node 3 would have to stand for both 3 and 4, and a mapping gives each node one partner.
    EXPECT_FALSE(DSPF_RC_DATA::compare_rc_data(M, db1, loop, db1, open, node_map));
}

TEST_F(DspfCircuitTest, OrderingsCompareCountsFirstThenContents) {
    using T = DSPF_CIRCUIT_TEMPLATE::TEMPORARY;
    T a;
    a.m_circuit_node_and_kspc_switch_model_ids = {{5, 5}};
    a.m_num_dygr_matched_loads = 1;
    T b = a;
    // The first word {-1, 0} is below {5, 5}, so b sorts first although it holds more words.
    // Length matters only when one list is the beginning of the other, as with prefix below.
    b.m_circuit_node_and_kspc_switch_model_ids = {{-1, 0}, {0, 0}};  // smaller first word
    EXPECT_TRUE(b < a);
    b.m_num_dygr_matched_loads = 2;  // the count decides before the words
    EXPECT_TRUE(a < b);
    T prefix = a;
    prefix.m_circuit_node_and_kspc_switch_model_ids.push_back({0, 0});
    EXPECT_TRUE(a < prefix);
    // An element must not sort before itself, as ordered containers require of their comparison.
    EXPECT_FALSE(a < a);

    using C = DSPF_CIRCUIT::TEMPORARY;
    C c;
    c.m_rc_data_index = 1;
    C d = c;
    d.m_rc_data_index = 0;
    // d has the longer gid list but the smaller RC data index, and still sorts first: the index is
    // looked at before the list.
    d.m_non_dygr_matched_load_gids.push_back(9);
    EXPECT_TRUE(d < c);
    C e = c;
    e.m_non_dygr_matched_load_gids.push_back(0x80000000u);  // unsigned elements, prefix smaller
    EXPECT_TRUE(c < e);
    C f = e;
    f.m_non_dygr_matched_load_gids.clear();
    f.m_non_dygr_matched_load_gids.push_back(1);
    // Both lists have one element, 1 against 0x80000000. Compared as signed 32-bit numbers the
    // second would be negative and the order would turn round.
    EXPECT_TRUE(f < e);
}

TEST_F(DspfCircuitTest, CircuitAssignedIntoAnotherDatabaseKeepsItsTemplate) {
    DSPF_WIRE_INFO& source = new_db();
    DSPF_MDB_TEST::fill_circuits(source, DSPF_MDB_TEST::DB_PLAN());
    DSPF_WIRE_INFO& target = new_db();
    DSPF_CIRCUIT copy(target.get_allocator());
    // Assignment copies the gid list into the target's own segment but keeps pointing at the
    // source's template. The copy therefore depends on the source database staying mapped until
    // its template pointer is replaced by one into its own segment.
    copy = source.m_unique_dspf_circuits[1];
    EXPECT_EQ(copy.m_template.get(), source.m_unique_dspf_circuits[1].m_template.get());
    EXPECT_EQ(copy.m_non_dygr_matched_load_gids.get_stored_allocator().get_segment_manager(),
              target.get_allocator().get_segment_manager());
    EXPECT_TRUE(DSPF_CIRCUIT::equal(&copy, &source.m_unique_dspf_circuits[1]));
    DSPF_CIRCUIT moved(target.get_allocator());
    moved = std::move(copy);
    EXPECT_EQ(moved.get_non_dygr_matched_load_gid(0), 0u);
    // Going through a reference gives the assignment the same object on both sides, so the
    // operator has to cope with its source being itself and must not empty the list before reading
    // it.
    DSPF_CIRCUIT& self = moved;
    moved = self;  // unchanged
    EXPECT_EQ(moved.m_rc_data_index, 0u);
    EXPECT_EQ(moved.m_template.get(), source.m_unique_dspf_circuits[1].m_template.get());
    // Read in place, a template outside the circuit's own segment is refused.
    EXPECT_THROW(moved.get_num_drivers(), MSG_INTERNAL_ERROR_EXCEPTION);
    // The same kind of query works on the original circuit, whose template lies in its own
    // segment. Its first driver is at node 0 with switch model 4.
    EXPECT_EQ(source.m_unique_dspf_circuits[1].get_driver_circuit_node_and_switch_model(0),
              (DSPF_NODE_AND_MODEL{0, 4}));
}

TEST_F(DspfCircuitTest, EqualitiesAndTheirHashes) {
    DSPF_WIRE_INFO& db = new_db();
    shm_allocator_t<char> const alloc = db.get_allocator();
    // Each template has one load, so its first word is that load and the second is the driver. The
    // templates are anonymous objects in the segment that nothing destroys singly; they last as
    // long as the mapping, which outlives the circuits pointing at them.
    auto stored_template = [&](std::vector<DSPF_NODE_AND_MODEL> words) {
        DSPF_CIRCUIT_TEMPLATE::TEMPORARY t;
        t.m_circuit_node_and_kspc_switch_model_ids = std::move(words);
        t.m_num_dygr_matched_loads = 1;
        t.m_total_num_physical_loads = 1;
        return alloc.get_segment_manager()->construct<DSPF_CIRCUIT_TEMPLATE>(bip::anonymous_instance)(alloc, t);
    };
    DSPF_CIRCUIT_TEMPLATE const* base = stored_template({{2, 5}, {0, 7}});
    DSPF_CIRCUIT_TEMPLATE const* renumbered = stored_template({{1, 5}, {3, 7}});
    DSPF_CIRCUIT_TEMPLATE const* unreached = stored_template({{-1, 5}, {0, 7}});
    DSPF_CIRCUIT_TEMPLATE const* other_model = stored_template({{2, 6}, {0, 7}});
    auto circuit = [&](DSPF_CIRCUIT_TEMPLATE const* t, unsigned rc, unsigned sram) {
        DSPF_CIRCUIT::TEMPORARY c;
        c.m_template = t;
        c.m_rc_data_index = rc;
        c.m_sram_indices_index = sram;
        return DSPF_CIRCUIT(alloc, c);
    };
    DSPF_CIRCUIT const a = circuit(base, 0, 0);
    // The rows separate the three relations. equal wants every field the same. equal_except_rc
    // overlooks RC data and node numbers, even the -1 of an unreached load, but not switch models
    // or the SRAM list. equal_topology overlooks models, the SRAM list and node numbers, yet tells
    // a reached load from an unreached one. Neither of the last two implies the other.
    struct CASE {
        char const* name;
        DSPF_CIRCUIT b;
        bool equal;
        bool except_rc;
        bool topology;
    } const cases[] = {
        {"same fields", circuit(base, 0, 0), true, true, true},
        {"other nodes and RC data", circuit(renumbered, 4, 0), false, true, true},
        {"a load not reached", circuit(unreached, 0, 0), false, true, false},
        {"another switch model", circuit(other_model, 0, 0), false, false, true},
        {"another SRAM list", circuit(base, 0, 1), false, false, true},
    };
    for (CASE const& c : cases) {
        EXPECT_EQ(DSPF_CIRCUIT::equal(&a, &c.b), c.equal) << c.name;
        EXPECT_EQ(DSPF_CIRCUIT::equal_except_rc(&a, &c.b), c.except_rc) << c.name;
        EXPECT_EQ(DSPF_CIRCUIT::equal_topology(&a, &c.b), c.topology) << c.name;
        // Equal circuits must hash alike, or a hash table would miss them. The converse does not
        // hold in general, since unequal circuits may collide, so hashes are compared here only
        // where the relation is true.
        if (c.except_rc) {
            EXPECT_EQ(a.hash_except_rc(), c.b.hash_except_rc()) << c.name;
        }
        if (c.topology) {
            EXPECT_EQ(a.hash_topology(), c.b.hash_topology()) << c.name;
        }
    }
    // These two pairs differ in just what the respective relation looks at: an unreached load for
    // the topology, a switch model for the other. They show that the hashes take those parts in
    // and are not constant.
    EXPECT_NE(a.hash_topology(), cases[2].b.hash_topology());
    EXPECT_NE(a.hash_except_rc(), cases[3].b.hash_except_rc());
}

TEST_F(DspfCircuitTest, UniqueInsertionSharesWhatTheSameMapSawBefore) {
    DSPF_WIRE_INFO& db = new_db();
    DSPF_WIRE_INFO::TEMPLATE_MAP templates;
    DSPF_CIRCUIT_TEMPLATE::TEMPORARY t;
    t.m_circuit_node_and_kspc_switch_model_ids = {{2, 5}, {0, 7}};
    t.m_num_dygr_matched_loads = 1;
    t.m_total_num_physical_loads = 1;
    // The caller's map is what recognises a repeat, so one map has to be kept across all
    // insertions that should share. The result is the address of the stored template, which lets
    // circuits refer to it directly.
    DSPF_CIRCUIT_TEMPLATE const* const first = db.insert_unique_circuit_template(templates, t);
    EXPECT_EQ(db.insert_unique_circuit_template(templates, t), first);
    DSPF_CIRCUIT_TEMPLATE::TEMPORARY other = t;
    other.m_circuit_node_and_kspc_switch_model_ids[1].second = 8;
    DSPF_CIRCUIT_TEMPLATE const* const second = db.insert_unique_circuit_template(templates, other);
    EXPECT_NE(second, first);
    ASSERT_EQ(db.m_dspf_circuit_templates.size(), 2u);
    EXPECT_EQ(db.m_dspf_circuit_templates[0].get(), first);
    EXPECT_EQ(db.m_dspf_circuit_templates[1].get(), second);
    // The second insertion must leave the first template where it was and as it was, since
    // circuits hold its address.
    EXPECT_EQ(first->m_circuit_node_and_kspc_switch_model_ids[0], (DSPF_NODE_AND_MODEL{2, 5}));

    DSPF_WIRE_INFO::CIRCUIT_MAP circuits;
    DSPF_CIRCUIT::TEMPORARY c;
    c.m_template = first;
    c.m_rc_data_index = 0;
    // An id is the position in m_unique_dspf_circuits: the first circuit gets 0, its repeat gets 0
    // again, and the next different one gets 1.
    EXPECT_EQ(DSPF_WIRE_INFO::insert_unique_circuit(circuits, c, db), DSPF_CIRCUIT_ID(0));
    EXPECT_EQ(DSPF_WIRE_INFO::insert_unique_circuit(circuits, c, db), DSPF_CIRCUIT_ID(0));
    DSPF_CIRCUIT::TEMPORARY with_load = c;
    with_load.m_non_dygr_matched_load_gids.push_back(M + 9);
    EXPECT_EQ(DSPF_WIRE_INFO::insert_unique_circuit(circuits, with_load, db), DSPF_CIRCUIT_ID(1));
    ASSERT_EQ(db.m_unique_dspf_circuits.size(), 2u);
    EXPECT_EQ(db.m_unique_dspf_circuits[1].m_template.get(), first);
    EXPECT_EQ(db.m_unique_dspf_circuits[1].get_non_dygr_matched_load_gid(0), M + 9);
    // Another caller's map knows nothing of these: the circuit is added again.
    DSPF_WIRE_INFO::CIRCUIT_MAP fresh;
    EXPECT_EQ(DSPF_WIRE_INFO::insert_unique_circuit(fresh, c, db), DSPF_CIRCUIT_ID(2));
}

// compare_circuits returns 0 for identical circuits, 1 for a match that is not literal and 2 for a
// difference. Its messages start with the number passed first, here 5. It stops at the first
// difference found, except that an ignored SRAM difference is reported and the comparison goes on.
TEST_F(DspfCircuitTest, CompareCircuitsReportsTheFirstDifference) {
    DSPF_WIRE_INFO& db = new_db();
    DSPF_MDB_TEST::fill_circuits(db, DSPF_MDB_TEST::DB_PLAN());  // SRAM list 0: ((1, 2), (-1, -1))
    db.m_resistor_temperature_coefficients.push_back({0.0f, 0.0f});
    db.m_resistor_temperature_coefficients.push_back({0.001f, 0.0f});
    db.m_rc_data_vector.emplace_back(db.get_allocator(), DSPF_MDB_TEST::rc_data_0());
    // RC data 1: RC data 0 with nodes 1 and 2 swapped; 2: another value.
    db.m_rc_data_vector.emplace_back(db.get_allocator(),
                                     heap({{100.0f, 0, 2, 0}, {300.0f, 2, 1, 1}}, {0.0f, 1e-15f, 2e-15f}));
    db.m_rc_data_vector.emplace_back(db.get_allocator(),
                                     heap({{101.0f, 0, 1, 0}, {300.0f, 1, 2, 1}}, {0.0f, 2e-15f, 1e-15f}));
    SHM_MMAP_VECTOR<DSPF_SRAM_INDICES> other_sram(db.get_allocator());
    other_sram.push_back(DSPF_SRAM_INDICES(3, 4));
    db.m_unique_sram_indices.push_back(other_sram);

    DSPF_WIRE_INFO::TEMPLATE_MAP templates;
    // One routing-graph load, then internal and extra loads, then drivers.
    auto stored_template = [&](std::vector<DSPF_NODE_AND_MODEL> words, unsigned dygr, unsigned internal,
                               unsigned others) {
        DSPF_CIRCUIT_TEMPLATE::TEMPORARY t;
        t.m_circuit_node_and_kspc_switch_model_ids = std::move(words);
        t.m_num_dygr_matched_loads = static_cast<std::uint16_t>(dygr);
        t.m_num_internal_loads = static_cast<std::uint16_t>(internal);
        // others counts internal and extra loads together. The base circuit below has 1 + 2 = 3
        // loads in all, of which one is internal and one extra, so the first 3 of its 5 words are
        // loads and the remaining 2 are drivers.
        t.m_total_num_physical_loads = static_cast<std::uint16_t>(dygr + others);
        return db.insert_unique_circuit_template(templates, t);
    };
    auto circuit = [&](DSPF_CIRCUIT_TEMPLATE const* t, unsigned rc, unsigned sram, std::vector<unsigned> gids) {
        DSPF_CIRCUIT::TEMPORARY c;
        c.m_template = t;
        c.m_rc_data_index = rc;
        c.m_sram_indices_index = sram;
        for (unsigned gid : gids) c.m_non_dygr_matched_load_gids.push_back(gid);
        return DSPF_CIRCUIT(db.get_allocator(), c);
    };
    unsigned const none = DSPF_CIRCUIT_ID::INVALID_VALUE;
    auto const* base = stored_template({{2, 5}, {1, 3}, {0, 9}, {0, 7}, {1, 8}}, 1, 1, 2);
    // The gids belong to the loads outside the routing graph, internal ones first: 7 is the
    // internal load and 8 the extra one. Swapping them is therefore a difference, not a mere
    // reordering.
    DSPF_CIRCUIT const a = circuit(base, 0, 0, {7, 8});
    // Rows change one property at a time and keep the other counts consistent. The renumbered row
    // pairs a template whose nodes 1 and 2 are exchanged with RC data 1, where the same nodes are
    // exchanged, so the load at node 2 meets the one at node 1 and the circuits match. With the
    // SRAM difference ignored the result is 1 and not 0, although everything else is the same.
    struct CASE {
        char const* name;
        DSPF_CIRCUIT b;
        bool ignore_sram;
        int result;
        char const* lines;
    } const cases[] = {
        {"itself", circuit(base, 0, 0, {7, 8}), false, 0, ""},
        {"drivers in another order",
         circuit(stored_template({{2, 5}, {1, 3}, {0, 9}, {1, 8}, {0, 7}}, 1, 1, 2), 0, 0, {7, 8}), false, 1,
         "5: fuzzy match\n"},
        {"nodes renumbered", circuit(stored_template({{1, 5}, {2, 3}, {0, 9}, {0, 7}, {2, 8}}, 1, 1, 2), 1, 0, {7, 8}),
         false, 1, "5: fuzzy match\n"},
        {"fewer routing-graph loads", circuit(stored_template({{1, 3}, {0, 9}, {0, 7}, {1, 8}}, 0, 1, 2), 0, 0, {7, 8}),
         false, 2, "5: different num_dygr_matched_loads\n"},
        {"no internal load", circuit(stored_template({{2, 5}, {1, 3}, {0, 9}, {0, 7}, {1, 8}}, 1, 0, 2), 0, 0, {7, 8}),
         false, 2, "5: different num_internal_loads\n"},
        {"one extra load less", circuit(stored_template({{2, 5}, {1, 3}, {0, 7}, {1, 8}}, 1, 1, 1), 0, 0, {7}), false,
         2, "5: different num_non_dygr_matched_loads\n"},
        {"one driver less", circuit(stored_template({{2, 5}, {1, 3}, {0, 9}, {0, 7}}, 1, 1, 2), 0, 0, {7, 8}), false, 2,
         "5: different num_drivers\n"},
        {"other SRAM indices", circuit(base, 0, 1, {7, 8}), false, 2, "5: different sram_indices\n"},
        {"other SRAM indices, ignored", circuit(base, 0, 1, {7, 8}), true, 1,
         "5: different sram_indices\n5: fuzzy match\n"},
        {"no SRAM list on one side", circuit(base, 0, none, {7, 8}), false, 2, "5: different sram_indices\n"},
        {"other RC data", circuit(base, 2, 0, {7, 8}), false, 2, "5: different rc_data\n"},
        {"another load model",
         circuit(stored_template({{2, 6}, {1, 3}, {0, 9}, {0, 7}, {1, 8}}, 1, 1, 2), 0, 0, {7, 8}), false, 2,
         "5: different dygr_matched_loads\n"},
        {"another driver model",
         circuit(stored_template({{2, 5}, {1, 3}, {0, 9}, {0, 7}, {1, 6}}, 1, 1, 2), 0, 0, {7, 8}), false, 2,
         "5: different models in dygr_matched_loads\n"},
        {"another internal gid", circuit(base, 0, 0, {6, 8}), false, 2, "5: different internal loads\n"},
        {"extra loads swapped with the internal one", circuit(base, 0, 0, {8, 7}), false, 2,
         "5: different internal loads\n"},
        {"another extra gid", circuit(base, 0, 0, {7, 9}), false, 2, "5: different extra loads\n"},
    };
    for (CASE const& c : cases) {
        cfg_set_value("dspf_ignore_sram_indices_differences", c.ignore_sram ? "1" : "0");
        std::ostringstream out;
        EXPECT_EQ(DSPF_CIRCUIT::compare_circuits(5, db, db, a, db, db, c.b, out), c.result) << c.name;
        EXPECT_EQ(out.str(), c.lines) << c.name;
    }
    // The setting is not tied to the fixture, so without this it would still apply to comparisons
    // made later in the process, starting with the ones below.
    cfg_clear_value("dspf_ignore_sram_indices_differences");

    // Across two databases: the same circuit compares identical; an RC-data
    // index past the other side's table is the standard out-of-range error.
    DSPF_WIRE_INFO& copy = new_db();
    DSPF_MDB_TEST::fill_circuits(copy, DSPF_MDB_TEST::DB_PLAN());
    copy.m_resistor_temperature_coefficients =
        std::vector<DSPF_RESISTOR_TEMPERATURE_COEFFICIENTS>{{0.0f, 0.0f}, {0.001f, 0.0f}};
    std::ostringstream out;
    EXPECT_THROW(DSPF_CIRCUIT::compare_circuits(5, db, db, db.m_unique_dspf_circuits[0], copy, copy,
                                                copy.m_unique_dspf_circuits[0], out),
                 std::out_of_range);
    // Adding the one missing RC record makes index 0 valid on this side and the comparison
    // succeeds. The same stream served the failed call too, so the empty text checked below covers
    // both.
    copy.m_rc_data_vector.emplace_back(copy.get_allocator(), DSPF_MDB_TEST::rc_data_0());
    EXPECT_EQ(DSPF_CIRCUIT::compare_circuits(5, db, db, db.m_unique_dspf_circuits[0], copy, copy,
                                             copy.m_unique_dspf_circuits[0], out),
              0);
    EXPECT_EQ(out.str(), "");
}

TEST_F(DspfCircuitTest, RootQueries) {
    DSPF_WIRE_INFO& db = new_db();
    EXPECT_EQ(db.get_sram_index(M, 7), 0u);  // no base table: 0 for anything
    DSPF_MDB_TEST::fill_circuits(db, DSPF_MDB_TEST::DB_PLAN());
    db.set_base_sram_index_vector({0, 0, 0});  // zeros leave the table in place
    // Bits count from 1, and the expected index is the gid's start plus bit - 1. M starts at 0 and
    // has 3 bits, so bit 3 gives 2 and bit 4 is refused. Gid 1 starts at 3 with 2 bits, so bit 2
    // gives 4.
    struct SRAM_CASE {
        unsigned gid;
        int bit;
        long expected;  // -1: refused
    } const sram_cases[] = {{M, 1, 0}, {M, 3, 2}, {M, 4, -1}, {M, 0, -1}, {1, 2, 4}, {1, 3, -1}, {2, 1, -1}};
    for (SRAM_CASE const& c : sram_cases) {
        if (c.expected < 0)
            EXPECT_THROW(db.get_sram_index(c.gid, c.bit), MSG_INTERNAL_ERROR_EXCEPTION) << c.gid << " " << c.bit;
        else
            EXPECT_EQ(db.get_sram_index(c.gid, c.bit), static_cast<unsigned>(c.expected)) << c.gid << " " << c.bit;
    }
    // List 0 holds (1, 2) for load 0 and (-1, -1) for load 1. A load outside the list, or no list
    // at all, also answers -1, so the caller cannot tell these from a stored -1. A list number
    // past the table is refused instead, as the check after the loop shows.
    struct FANOUT_CASE {
        unsigned list;
        int load;
        short index1;
    } const fanout_cases[] = {{0, 0, 1}, {0, 1, -1}, {0, 2, -1}, {0, -1, -1}, {DSPF_CIRCUIT_ID::INVALID_VALUE, 0, -1}};
    for (FANOUT_CASE const& c : fanout_cases)
        EXPECT_EQ(db.get_fanout_sram_indices(c.list, c.load).get_sram_index1(), c.index1) << c.list << " " << c.load;
    EXPECT_THROW(db.get_fanout_sram_indices(1, 0), MSG_INTERNAL_ERROR_EXCEPTION);

    db.m_resistor_temperature_coefficients.push_back({0.0f, 0.0f});
    db.m_resistor_temperature_coefficients.push_back({0.001f, 0.0f});
    DSPF_RC_DATA const rc(db.get_allocator(), DSPF_MDB_TEST::rc_data_0());
    // 25 degrees is the reference point, where the values come back unchanged. At 125 the
    // difference is 100 degrees, so the second resistor becomes 300 * (1 + 0.001 * 100) = 330; it
    // is compared with a margin because 0.001 has no exact float form.
    std::vector<KSPC_RESISTOR> const at25 = db.get_resistors(rc, 25);
    std::vector<KSPC_RESISTOR> const at125 = db.get_resistors(rc, 125);
    ASSERT_EQ(at25.size(), 2u);
    EXPECT_EQ(at25[0].m_value, 100.0f);
    EXPECT_EQ(at25[1].m_value, 300.0f);
    EXPECT_EQ(at125[0].m_value, 100.0f);          // coefficients 0
    EXPECT_NEAR(at125[1].m_value, 330.0f, 1e-3);  // tc1 0.001: a factor 1.1
    EXPECT_EQ(at125[1].m_node_1, 1);
    EXPECT_EQ(at125[1].m_node_2, 2);

    // Internal buffers answer through their own table, everything else
    // through the gid map.
    EXPECT_EQ(db.get_dspf_circuit_index(0), DSPF_CIRCUIT_ID(0));  // "buf"
    EXPECT_EQ(db.get_dspf_circuit_index(M + 1), DSPF_CIRCUIT_ID(1));
    // A gid without a circuit yields an invalid id, or a null pointer from
    // get_dspf_circuit_by_gid, and not an error. Callers have to test the result before using it.
    EXPECT_FALSE(db.get_dspf_circuit_index(M + 2).valid());
    EXPECT_FALSE(db.get_dspf_circuit_index(M + 3).valid());
    EXPECT_EQ(db.get_dspf_circuit_by_gid(M + 2), nullptr);
    // The name is already known, so its existing gid 0 comes back even though another circuit is
    // passed. A new name gets the next number, 1.
    EXPECT_EQ(db.insert_unique_internal_gid("buf", DSPF_CIRCUIT_ID(1)), 0u);
    std::string const long_name(200, 'b');
    EXPECT_EQ(db.insert_unique_internal_gid(long_name, DSPF_CIRCUIT_ID(1)), 1u);
    EXPECT_EQ(db.get_dspf_circuit_index(1), DSPF_CIRCUIT_ID(1));
    std::string name;
    db.get_internal_buffer_string_representation(1, name);
    EXPECT_EQ(name, long_name);
    // Only gids 0 and 1 have been given out. Unlike the circuit lookups above, asking for the name
    // of an unknown buffer is an error.
    EXPECT_THROW(db.get_internal_buffer_string_representation(7, name), MSG_INTERNAL_ERROR_EXCEPTION);
    std::vector<std::uint32_t> gids;
    db.get_vector_of_all_re_gids_in_dspf(gids);
    // Internal buffers 0 and 1 are left out although they have circuits, and so are M + 2 and M +
    // 3, which have none.
    EXPECT_EQ(gids, (std::vector<std::uint32_t>{M, M + 1}));
}

}  // namespace

// The builder of a circuit database: the build-time records, the sharing of
// templates, circuits, SRAM lists and temperature coefficients, and the
// checks that every fanout of an element is placed once.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ddb/dspf/dspf_transient_circuit.h"
#include "ddb/dspf/dspf_wire_info.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/msg/msg_internal_error.h"

namespace {

// Gives the tests the text of the internal error that `action` raises, so a case can pin down
// which check stopped the builder and not merely that one did. An exception of another type is not
// caught here and fails the running test.
std::string internal_error_of(std::function<void()> const& action) {
    try {
        action();
    } catch (MSG_INTERNAL_ERROR_EXCEPTION const& e) {
        return e.get_condition_text();
    }
    return "";
}

using PAIRS = std::vector<DSPF_NODE_AND_MODEL>;

// Copies the pairs out of the stored template so that they can be compared with a literal list.
// The order counts: a slot for each fanout of the element, then the other loads, then the driver.
PAIRS pairs_of(DSPF_CIRCUIT_TEMPLATE const& t) {
    return PAIRS(t.m_circuit_node_and_kspc_switch_model_ids.begin(), t.m_circuit_node_and_kspc_switch_model_ids.end());
}

DSPF_SRAM_INDICES const NO_SRAM(-1, -1);

// A fanout record counts as existing while it is unused, an internal load once it is processed:
// the two queries look at their flags in opposite senses. The two halves of this test pin that
// down.
TEST(DspfTransientCircuit, RecordsPassFromUnusedToUsedOnce) {
    DSPF_TRANSIENT_CIRCUIT c;
    EXPECT_EQ(c.get_total_num_fanouts(), 0u);
    EXPECT_FALSE(c.fanout_info_exists(7));
    c.add_fanout(7, 1, 2, NO_SRAM);
    c.add_fanout(7, 3, 4, DSPF_SRAM_INDICES(1, 2));
    c.add_fanout(9, 5, 6, NO_SRAM);
    // The total counts records, not gids: two records for gid 7 and one for gid 9 make 3.
    EXPECT_EQ(c.get_total_num_fanouts(), 3u);
    // The loop must bind by reference. With copies the flags would be lost and the next check
    // would still find unused records for gid 7.
    for (auto& info : c.get_fanout_info(7)) info.m_used = true;
    EXPECT_FALSE(c.fanout_info_exists(7));
    EXPECT_TRUE(c.fanout_info_exists(9));
    // One fresh record beside the two used ones is enough for gid 7 to exist again.
    c.add_fanout(7, 8, 8, NO_SRAM);
    EXPECT_TRUE(c.fanout_info_exists(7));
    // Asking for the records of a gid that was not added is an internal error, so callers test
    // with fanout_info_exists first.
    EXPECT_EQ(internal_error_of([&] { c.get_fanout_info(8); }), "m_fanouts_hash.exists(fanout_gid)");

    EXPECT_FALSE(c.internal_load_info_exists(3));
    c.add_internal_load(3, 1, 1);
    // The load was added, but it does not exist for this query until the circuit behind it has
    // been processed.
    EXPECT_FALSE(c.internal_load_info_exists(3));
    c.get_internal_load_info(3).m_processed = true;
    EXPECT_TRUE(c.internal_load_info_exists(3));
    // One internal gid takes one load per circuit, and a load already processed is refused a
    // second time as well.
    EXPECT_EQ(internal_error_of([&] { c.add_internal_load(3, 2, 2); }),
              "Attempted to add two internal loads with the same internal GID.");
    EXPECT_EQ(internal_error_of([&] { c.get_internal_load_info(4); }),
              "m_internal_loads_hash.exists(internal_load_gid)");
}

// A listed die: W0 with fanouts F1, F2, F3; W4 -> F5; W6 -> F7.
class DspfBuildTest : public ::testing::Test {
  protected:
    // Sets up eight wires of one kind, the edges between them, a database over their gids and two
    // RC data. Tests name a wire by its position i, which is also its position in m_gids.
    DspfBuildTest() {
        for (int i = 0; i < 8; ++i) m_params.m_test_elements.push_back({DEV_ELEMENT_H_WIRE, 0, 0, i});
        m_params.m_test_edges = {{0, 1}, {0, 2}, {0, 3}, {4, 5}, {6, 7}};
        m_die = std::make_unique<DYGR_DIE_INFO>(m_params);
        for (int i = 0; i < 8; ++i)
            m_gids.push_back(m_die->get_route_info()->get_gid(DEV_ELEMENT_H_WIRE, 0, 0, 0, static_cast<unsigned>(i)));
        // The database gets a sorted copy. m_gids itself must keep the order of the wires, because
        // the tests index it by wire number.
        std::vector<std::uint32_t> sorted = m_gids;
        std::sort(sorted.begin(), sorted.end());
        m_file = DSPF_WIRE_INFO::create_database(m_dir.path().string() + "/db", m_db, sorted, 4 << 20);
        DSPF_TRANSIENT_RC_DATA rc;
        rc.set_number_of_nodes(4);
        // The same data is added twice on purpose: equal RC data still take two indices, so 0 and
        // 1 are valid in the tests and 2 is the first invalid one.
        m_db->add_dspf_rc_data(m_builder, rc);
        m_db->add_dspf_rc_data(m_builder, rc);
    }
    DYGR_ROUTE_ELEMENT const* element(int i) const { return m_die->get_route_info()->get_route_element(m_gids[i]); }
    // A record with one driver and no loads. The driver sits at node 0 with model 9 and shows up
    // as the closing pair {0, 9} in the expected templates. The caller adds the loads.
    DSPF_TRANSIENT_CIRCUIT record(int i, unsigned rc = 0) const {
        DSPF_TRANSIENT_CIRCUIT c;
        c.m_gid = m_gids[i];
        c.m_rc_data_index = rc;
        c.m_drivers.push_back({0, 9, 0});
        return c;
    }
    // Goes from gid to circuit index to circuit, so it needs a gid for which add_dspf_circuit has
    // already succeeded.
    DSPF_CIRCUIT const& circuit_of(int i) const {
        return m_db->m_unique_dspf_circuits[m_db->get_dspf_circuit_index(m_gids[i]).value()];
    }

    // Declared first and therefore destroyed last: the folder is still there when m_file is
    // destroyed.
    FIO_TEMP_DIR m_dir{"dspf_build"};
    DYGR_DIE_PARAMS m_params;
    std::unique_ptr<DYGR_DIE_INFO> m_die;
    std::vector<unsigned> m_gids;
    DSPF_WIRE_INFO* m_db = nullptr;
    DSPF_WIRE_INFO::CREATED_FILE m_file;
    // One builder serves all the calls of a test, so the RC data added in the constructor are
    // known when circuits are added later.
    DSPF_BUILDER_TRANSIENT_DATA m_builder;
};

TEST_F(DspfBuildTest, InternalBufferCircuitPlacesTheThirdFanout) {
    // The buffer's name gets its gid before any circuit exists for it, hence the default circuit
    // id. add_dspf_circuit fills in the real one, which is checked below.
    unsigned const h = m_db->insert_unique_internal_gid("buf", DSPF_CIRCUIT_ID());
    std::vector<DSPF_TRANSIENT_CIRCUIT> records{record(0)};
    records[0].add_fanout(m_gids[1], 1, 5, NO_SRAM);
    records[0].add_fanout(m_gids[2], 2, 5, NO_SRAM);
    records[0].add_internal_load(h, 3, 6);
    // Copied before the build, because add_dspf_circuit changes the records it is given:
    // afterwards the load of records[0] is marked as processed.
    DSPF_TRANSIENT_CIRCUIT without = records[0];
    DSPF_TRANSIENT_CIRCUIT inner = record(0, 1);
    // The gid of the buffer ties this second record to the internal load of the first. Its RC data
    // index 1 lets the test tell the two circuits apart.
    inner.m_gid = h;
    inner.add_fanout(m_gids[3], 2, 7, NO_SRAM);
    records.push_back(inner);
    m_db->add_dspf_circuit(m_builder, element(0), records);

    DSPF_CIRCUIT const& main = circuit_of(0);
    // F1 and F2 are placed at nodes 1 and 2. F3 is not reached here and keeps an empty slot {-1,
    // -1}. Then come the buffer input {3, 6} and the driver {0, 9}.
    EXPECT_EQ(pairs_of(main.get_template()), (PAIRS{{1, 5}, {2, 5}, {-1, -1}, {3, 6}, {0, 9}}));
    // Counts the slots of the element's fanouts, the empty one of F3 included.
    EXPECT_EQ(main.get_num_dygr_matched_loads(), 3u);
    EXPECT_EQ(main.get_num_internal_loads(), 1u);
    ASSERT_EQ(main.get_num_non_dygr_matched_loads(), 1u);
    EXPECT_EQ(main.get_non_dygr_matched_load_gid(0), h);
    EXPECT_TRUE(records[0].internal_load_info_exists(h));
    DSPF_CIRCUIT_ID const inner_id = m_db->m_internal_gid_to_dspf_circuit_index_vector[h];
    ASSERT_TRUE(inner_id.valid());
    DSPF_CIRCUIT const& behind = m_db->m_unique_dspf_circuits[inner_id.value()];
    // The circuit behind the buffer has slots for the same three fanouts of W0: F1 and F2 are
    // empty here and F3 sits at node 2. Over both circuits each fanout is placed once.
    EXPECT_EQ(pairs_of(behind.get_template()), (PAIRS{{-1, -1}, {-1, -1}, {2, 7}, {0, 9}}));
    EXPECT_EQ(behind.m_rc_data_index, 1u);

    // Without the circuit behind the buffer, F3 is placed by nothing.
    std::vector<DSPF_TRANSIENT_CIRCUIT> alone{without};
    // W0 already has a circuit, so the record takes the gid of W4. The element passed stays W0,
    // and its three fanouts are the ones that must be placed.
    alone[0].m_gid = m_gids[4];
    EXPECT_EQ(internal_error_of([&] { m_db->add_dspf_circuit(m_builder, element(0), alone); }),
              "Missing connectivity information.");
}

TEST_F(DspfBuildTest, EqualCircuitsAndTemplatesAreShared) {
    // The circuit of gid `owner` over the fanout of `wire`.
    auto add = [&](int owner, int wire, unsigned rc, short model = 5) {
        // The owner's gid and the element are independent here, so one wire can serve several
        // owners. `wire` must be 4 or 6, whose single fanout is the next wire; W0 would leave two
        // fanouts unplaced.
        std::vector<DSPF_TRANSIENT_CIRCUIT> records{record(owner, rc)};
        records[0].add_fanout(m_gids[wire + 1], 1, model, DSPF_SRAM_INDICES(2, 3));
        m_db->add_dspf_circuit(m_builder, element(wire), records);
    };
    add(4, 4, 0);
    add(6, 6, 0);
    // The two owners drive different wires, W5 and W7, and still share one circuit: matched loads
    // are stored by slot, not by gid.
    EXPECT_EQ(m_db->get_dspf_circuit_index(m_gids[4]), m_db->get_dspf_circuit_index(m_gids[6]));
    EXPECT_EQ(m_db->m_unique_dspf_circuits.size(), 1u);
    EXPECT_EQ(m_db->m_unique_sram_indices.size(), 1u);

    // Another RC data: a circuit of its own over the same template.
    add(5, 6, 1);
    // The RC data index is part of what makes a circuit unique, so the same loads over RC data 1
    // give a second circuit.
    EXPECT_NE(m_db->get_dspf_circuit_index(m_gids[4]), m_db->get_dspf_circuit_index(m_gids[5]));
    EXPECT_EQ(circuit_of(4).m_template, circuit_of(5).m_template);
    EXPECT_EQ(m_db->m_dspf_circuit_templates.size(), 1u);
    EXPECT_EQ(m_db->m_unique_dspf_circuits.size(), 2u);

    // Another template in between: the first one is still found and shared.
    add(7, 4, 0, 6);
    // Model 6 in place of 5 is enough for a template of its own, because the pairs hold the model
    // next to the node.
    EXPECT_NE(circuit_of(7).m_template, circuit_of(4).m_template);
    add(1, 6, 1);
    EXPECT_EQ(circuit_of(1).m_template, circuit_of(4).m_template);
    // Owner 1 repeats the template and the RC data index of owner 5, so it gets that circuit's
    // index and nothing new is stored.
    EXPECT_EQ(m_db->get_dspf_circuit_index(m_gids[1]), m_db->get_dspf_circuit_index(m_gids[5]));
    EXPECT_EQ(m_db->m_dspf_circuit_templates.size(), 2u);

    // A second circuit for a gid that has one is refused by the gid map.
    EXPECT_THROW(add(4, 4, 0), MSG_INTERNAL_ERROR_EXCEPTION);
}

TEST_F(DspfBuildTest, SramListsHoldPositiveIndicesUpToTheLastLoad) {
    struct CASE {
        std::vector<DSPF_SRAM_INDICES> loads;   // of F1, F2, F3
        std::vector<DSPF_SRAM_INDICES> stored;  // empty: no list
    };
    DSPF_SRAM_INDICES const Z(0, 0), S(3, 4);
    // No positive index gives no list. A positive index on F3 keeps the two entries before it as
    // placeholders, since an entry is found by the position of its load. With the positive index
    // on F1 the list ends there.
    std::vector<CASE> const cases{
        {{Z, NO_SRAM, Z}, {}},
        {{NO_SRAM, NO_SRAM, S}, {NO_SRAM, NO_SRAM, S}},
        {{S, Z, NO_SRAM}, {S}},
    };
    for (CASE const& c : cases) {
        DSPF_TRANSIENT_CIRCUIT r = record(0);
        for (int k = 0; k < 3; ++k) r.add_fanout(m_gids[k + 1], static_cast<short>(k + 1), 5, c.loads[k]);
        std::vector<std::uint32_t> gids;
        KTL_HASH_SET_LITE<unsigned> remaining;
        // Called directly, without add_dspf_circuit, so W0 can be used for each case without its
        // gid being taken. The returned template lies in the database's segment and belongs to the
        // caller, who destroys it.
        DSPF_CIRCUIT_TEMPLATE* t =
            m_db->process_transient_driver_and_load_information(m_builder, element(0), r, gids, remaining);
        ASSERT_NE(t, nullptr);
        m_db->get_allocator().get_segment_manager()->destroy_ptr(t);
        if (c.stored.empty()) {
            EXPECT_EQ(r.m_sram_indices_index, DSPF_CIRCUIT_ID::INVALID_VALUE);
            continue;
        }
        ASSERT_LT(r.m_sram_indices_index, m_db->m_unique_sram_indices.size());
        auto const& list = m_db->m_unique_sram_indices[r.m_sram_indices_index];
        EXPECT_EQ(std::vector<DSPF_SRAM_INDICES>(list.begin(), list.end()), c.stored);
    }
    // A list seen before is found again.
    std::size_t const lists = m_db->m_unique_sram_indices.size();
    DSPF_TRANSIENT_CIRCUIT r = record(0);
    r.add_fanout(m_gids[1], 1, 5, S);
    r.add_fanout(m_gids[4], 2, 5, NO_SRAM);  // not a fanout of W0: an other load
    std::vector<std::uint32_t> gids;
    KTL_HASH_SET_LITE<unsigned> remaining;
    m_db->get_allocator().get_segment_manager()->destroy_ptr(
        m_db->process_transient_driver_and_load_information(m_builder, element(0), r, gids, remaining));
    // The entries are {S, NO_SRAM}. The tail is cut, which leaves the {S} stored by the third case
    // above, so the number of lists does not grow.
    EXPECT_EQ(m_db->m_unique_sram_indices.size(), lists);
    // A load that is not a fanout of the element is reported by its gid, in the output list.
    EXPECT_EQ(gids, std::vector<std::uint32_t>{m_gids[4]});
}

TEST_F(DspfBuildTest, BadRecordsAreInternalErrors) {
    std::vector<DSPF_TRANSIENT_CIRCUIT> none;
    EXPECT_EQ(internal_error_of([&] { m_db->add_dspf_circuit(m_builder, element(4), none); }),
              "vector_of_transient_circuits.size() > 0");
    // Index 2 is one past the two RC data of the fixture.
    std::vector<DSPF_TRANSIENT_CIRCUIT> bad_rc{record(4, 2)};
    bad_rc[0].add_fanout(m_gids[5], 1, 1, NO_SRAM);
    EXPECT_EQ(internal_error_of([&] { m_db->add_dspf_circuit(m_builder, element(4), bad_rc); }),
              "DSPF_CIRCUIT has an invalid RC data index.");
    // Behind a buffer too: its RC data index addresses the builder's lists.
    std::vector<DSPF_TRANSIENT_CIRCUIT> bad_inner{record(4), record(4, 7)};
    bad_inner[0].add_fanout(m_gids[5], 1, 1, NO_SRAM);
    // No internal gid has been inserted in this test, yet the RC data index is the error expected.
    bad_inner[1].m_gid = 0;
    EXPECT_EQ(internal_error_of([&] { m_db->add_dspf_circuit(m_builder, element(4), bad_inner); }),
              "DSPF_CIRCUIT has an invalid RC data index.");
    std::vector<DSPF_TRANSIENT_CIRCUIT> out_of_range{record(4)};
    // Gid 1 is outside the range of gids with which the database was created.
    out_of_range[0].m_gid = 1;
    EXPECT_EQ(internal_error_of([&] { m_db->add_dspf_circuit(m_builder, element(4), out_of_range); }),
              "Could not add DSPF_CIRCUIT. The circuit's GID is out of range.");
    // The records are the out-of-range ones from above, so this also shows that the element is
    // checked before the gid.
    EXPECT_EQ(internal_error_of([&] { m_db->add_dspf_circuit(m_builder, nullptr, out_of_range); }),
              "dygr_route_element != nullptr");
}

TEST_F(DspfBuildTest, CoefficientPairsAndInternalNamesAreStoredOnce) {
    unsigned const a = m_db->map_res_temperature_coefficients_to_index(m_builder, 0.001f, 0.0f);
    // -0.0f and 0.0f differ in their bits but count as the same coefficient. A lookup by raw bytes
    // would store a second pair here.
    EXPECT_EQ(m_db->map_res_temperature_coefficients_to_index(m_builder, 0.001f, -0.0f), a);
    EXPECT_NE(m_db->map_res_temperature_coefficients_to_index(m_builder, 0.0f, 0.001f), a);
    EXPECT_EQ(m_db->m_resistor_temperature_coefficients.size(), 2u);

    unsigned const g = m_db->insert_unique_internal_gid("b1", DSPF_CIRCUIT_ID(3));
    // The first registration wins: the repeated name gives the old gid, and the new circuit id 5
    // is dropped in favour of 3.
    EXPECT_EQ(m_db->insert_unique_internal_gid("b1", DSPF_CIRCUIT_ID(5)), g);
    EXPECT_EQ(m_db->m_internal_gid_to_dspf_circuit_index_vector.size(), 1u);
    EXPECT_EQ(m_db->m_internal_gid_to_dspf_circuit_index_vector[g], DSPF_CIRCUIT_ID(3));
}

TEST_F(DspfBuildTest, UniqueCircuitsGoToTheTargetVector) {
    DSPF_COMPRESSED_CIRCUITS compressed(m_db->get_allocator());
    DSPF_WIRE_INFO::TEMPLATE_MAP templates;
    DSPF_CIRCUIT_TEMPLATE::TEMPORARY t;
    // One load at node 1 with model 1, then the driver at node 0 with model 2. The two counts
    // below must agree with this list.
    t.m_circuit_node_and_kspc_switch_model_ids = {{1, 1}, {0, 2}};
    t.m_num_dygr_matched_loads = 1;
    t.m_total_num_physical_loads = 1;
    DSPF_CIRCUIT::TEMPORARY key;
    key.m_template = m_db->insert_unique_circuit_template(templates, t);
    key.m_rc_data_index = 0;
    DSPF_WIRE_INFO::CIRCUIT_MAP circuits;
    // The circuits go to the vector handed in, here the one of the compressed circuits. The last
    // check shows that the database's own vector stays empty.
    auto& target = compressed.m_compressed_dspf_circuits;
    EXPECT_EQ(DSPF_WIRE_INFO::insert_unique_circuit(circuits, key, target), DSPF_CIRCUIT_ID(0));
    EXPECT_EQ(DSPF_WIRE_INFO::insert_unique_circuit(circuits, key, target), DSPF_CIRCUIT_ID(0));
    // The key repeated unchanged gave id 0 twice; a new RC data index gives the next position in
    // the target, 1.
    key.m_rc_data_index = 1;
    EXPECT_EQ(DSPF_WIRE_INFO::insert_unique_circuit(circuits, key, target), DSPF_CIRCUIT_ID(1));
    EXPECT_EQ(target.size(), 2u);
    EXPECT_TRUE(m_db->m_unique_dspf_circuits.empty());
}

}  // namespace

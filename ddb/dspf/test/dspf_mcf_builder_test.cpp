// The switch-model circuit builder on small listed dies.
#include "ddb/dspf/dspf_mcf_builder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ddb/dspf/test/dspf_mdb_test_support.h"
#include "platform/cfg/cfg.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/dygr/dygr_route_timing.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/msg/msg_internal_error.h"

namespace {

using DSPF_MDB_TEST::M;
using PAIRS = std::vector<DSPF_NODE_AND_MODEL>;

std::string internal_error_of(std::function<void()> const& action) {
    try {
        action();
    } catch (MSG_INTERNAL_ERROR_EXCEPTION const& e) {
        return e.get_condition_text();
    }
    return "";
}

PAIRS pairs_of(DSPF_CIRCUIT const& c) {
    auto const& ids = c.get_template().m_circuit_node_and_kspc_switch_model_ids;
    return PAIRS(ids.begin(), ids.end());
}

// The switch models of the synthetic routing-switch data: kind k is timed by
// model k % 6 (the engine's first six models), and kinds with k % 50 == 49
// by none.
std::int16_t model(int kind) { return static_cast<std::int16_t>(kind % 6); }

DYGR_TEST_ELEMENT el(int kind, int index = 0) { return {static_cast<DEV_ELEMENT_ENUM>(kind), 0, 0, index}; }

// A listed die, a source database and a destination with its compressed circuits.
class DspfMcfBuilderTest : public ::testing::Test {
  protected:
    void make_die(std::vector<DYGR_TEST_ELEMENT> elements, std::vector<DYGR_TEST_EDGE> edges) {
        DYGR_DIE_PARAMS params;
        params.m_test_elements = std::move(elements);
        params.m_test_edges = std::move(edges);
        m_device = std::make_unique<DYGR_SCOPED_DEVICE>(params);
        m_builder = std::make_unique<DSPF_MCF_BUILDER>();
        m_timing = m_device->get_die().get_route_timing_info();
    }
    // The source: the hand-built database of dspf_mdb_test_support.h, or
    // an empty one.
    void open_source(bool hand_built) {
        std::string const path = m_dir.path().string() + "/src";
        if (hand_built) {
            DSPF_MDB_TEST::write_db(path);
        } else {
            DSPF_WIRE_INFO* root = nullptr;
            DSPF_WIRE_INFO::create_database(path, root, {M}, 1 << 20);
        }
        m_source_file = DSPF_WIRE_INFO::open_database(path, m_src);
        m_dst_file = DSPF_WIRE_INFO::create_database(m_dir.path().string() + "/dst", m_dst, {}, 4 << 20);
        m_compressed = m_dst_file->construct<DSPF_COMPRESSED_CIRCUITS>("COMPRESSED_CIRCUITS")(m_dst->get_allocator());
    }
    void build() { m_builder->add_mcf_circuits(*m_dst, *m_src, *m_compressed); }
    DSPF_CIRCUIT const& circuit(DSPF_CIRCUIT_ID id) const { return m_dst->m_unique_dspf_circuits[id.value()]; }
    DSPF_CIRCUIT const& circuit_of(unsigned gid) const { return circuit(m_dst->get_dspf_circuit_index(gid)); }
    bool is_mcf(DSPF_CIRCUIT_ID id) const {
        return id.value() < m_compressed->m_is_from_mcf.size() && m_compressed->m_is_from_mcf[id.value()] != 0;
    }

    FIO_TEMP_DIR m_dir{"dspf_mcf"};
    std::unique_ptr<DYGR_SCOPED_DEVICE> m_device;
    std::unique_ptr<DSPF_MCF_BUILDER> m_builder;
    DYGR_ROUTE_TIMING_INFO* m_timing = nullptr;
    std::unique_ptr<shm_mapped_file_t> m_source_file;
    DSPF_WIRE_INFO* m_src = nullptr;
    DSPF_WIRE_INFO::CREATED_FILE m_dst_file;
    DSPF_WIRE_INFO* m_dst = nullptr;
    DSPF_COMPRESSED_CIRCUITS* m_compressed = nullptr;
};

TEST_F(DspfMcfBuilderTest, SwitchKindsAndSequencesFollowTheElementKind) {
    make_die({el(280), el(DEV_ELEMENT_H_WIRE), el(311, 4), el(311, 6), el(311, 0), el(911), el(281)}, {});
    using K = DEV_ROUTING_SWITCH_ENUM;
    EXPECT_EQ(m_builder->get_routing_switch_enum(K(17), M + 1), 17);
    EXPECT_EQ(m_builder->get_routing_switch_enum(K(2), M), 23);
    EXPECT_EQ(m_builder->get_routing_switch_enum(K(0), M + 1), 0);
    EXPECT_EQ(internal_error_of([&] { m_builder->get_routing_switch_enum(K(0), M + 100); }), "fanout_elem_desc");

    struct CASE {
        unsigned gid;
        std::vector<int> main;
        std::vector<int> rpi;
    };
    for (CASE const& c : {CASE{M + 2, {}, {}}, CASE{M + 3, {190, 191}, {}}, CASE{M + 4, {190, 191}, {}},
                          CASE{M + 5, {241, 242, 243, 244, 245}, {241, 243, 244, 245}},
                          CASE{M + 6, {107, 246, 247, 248, 249}, {107, 247, 248, 249}}, CASE{M + 1, {}, {}}}) {
        std::vector<K> main{K(1)};  // the lists are appended to, not cleared
        std::vector<K> rpi;
        m_builder->get_switch_type_vector_for_gid(c.gid, main, rpi);
        std::vector<int> got_main(main.begin() + 1, main.end());
        EXPECT_EQ(got_main, c.main) << c.gid;
        EXPECT_EQ(std::vector<int>(rpi.begin(), rpi.end()), c.rpi) << c.gid;
    }
    std::vector<K> a;
    std::vector<K> b;
    EXPECT_EQ(internal_error_of([&] { m_builder->get_switch_type_vector_for_gid(M + 100, a, b); }), "elem_desc");
}

// Element 0 (kind 911) drives two wires; element 3 (a logic cell without
// edges) has no drivers and no source circuit.
TEST_F(DspfMcfBuilderTest, SwitchModelCircuitsChainsAndRpiVariant) {
    make_die({el(911), el(DEV_ELEMENT_H_WIRE, 0), el(DEV_ELEMENT_H_WIRE, 1), el(DEV_ELEMENT_LCELL)}, {{0, 1}, {0, 2}});
    open_source(false);
    build();

    // The wires: one driver each (model of kind 5), no loads, sharing one circuit.
    DSPF_CIRCUIT_ID const wire = m_dst->get_dspf_circuit_index(M + 1);
    EXPECT_EQ(m_dst->get_dspf_circuit_index(M + 2), wire);
    EXPECT_EQ(pairs_of(circuit(wire)), (PAIRS{{1, model(5)}}));
    EXPECT_EQ(m_dst->m_gidmap.min_gid(), M);
    EXPECT_EQ(m_dst->m_gidmap.max_gid(), M + 2);  // the logic cell does not widen the range

    // The chain of 911: 5 main circuits, 4 buffers; the rpi variant adds one of each.
    DSPF_CIRCUIT const& head = circuit_of(M);
    EXPECT_EQ(pairs_of(head), (PAIRS{{-1, -1}, {-1, -1}, {1, model(242)}, {1, model(241)}}));
    EXPECT_EQ(head.get_num_dygr_matched_loads(), 2u);
    EXPECT_EQ(head.get_num_internal_loads(), 1u);
    EXPECT_EQ(m_dst->m_unique_dspf_circuits.size(), 1u + 5u + 1u);
    EXPECT_EQ(m_dst->m_internal_gid_to_dspf_circuit_index_vector.size(), 4u + 1u);
    // Walk the main chain to its last stage, which drives the real loads.
    DSPF_CIRCUIT const* stage = &head;
    for (int k = 1; k < 5; ++k) {
        unsigned const buffer = stage->get_non_dygr_matched_load_gid(0);
        std::string name;
        m_dst->get_internal_buffer_string_representation(buffer, name);
        DSPF_CIRCUIT_ID const next = m_dst->get_dspf_circuit_index(buffer);
        std::string model_name;
        m_builder->get_engine().get_switch_model_name(model(240 + k), model_name);
        EXPECT_EQ(name, "switch_vec:" + model_name + ":" + std::to_string(next.value()));
        stage = &circuit(next);
    }
    // Its loads are the wires' drivers' models (kind 5), its driver kind 245's model.
    EXPECT_EQ(pairs_of(*stage), (PAIRS{{1, model(5)}, {1, model(5)}, {1, model(245)}}));
    EXPECT_EQ(stage->m_rc_data_index, m_dst->m_rc_data_vector.size() - 1);
    EXPECT_EQ(m_dst->m_rc_data_vector.back().m_number_of_nodes, 2);

    auto const rpi = m_compressed->m_rpi_circuit_index.find(M);
    ASSERT_NE(rpi, m_compressed->m_rpi_circuit_index.end());
    EXPECT_EQ(pairs_of(circuit(rpi->second)), (PAIRS{{-1, -1}, {-1, -1}, {1, model(243)}, {1, model(241)}}));
    for (unsigned c = 0; c < m_dst->m_unique_dspf_circuits.size(); ++c) EXPECT_TRUE(is_mcf(DSPF_CIRCUIT_ID(c))) << c;

    // SRAM: element 0's loads (0, 1, 1) and (1, 2, 1); the wires share the empty list.
    ASSERT_EQ(m_dst->m_unique_sram_indices.size(), 2u);
    EXPECT_EQ(m_dst->m_unique_sram_indices[0][1].get_sram_index1(), 2);
    EXPECT_TRUE(m_dst->m_unique_sram_indices[1].empty());
    EXPECT_EQ(m_dst->m_base_sram_index.size(), 5u);  // four elements and the end entry
}

// Source circuit 0 (gid M, one matched load, driver model 7) under a
// sequence; circuit 1 (gid M + 1) with an internal buffer onto circuit 0.
TEST_F(DspfMcfBuilderTest, SourceCircuitsAreCopiedWithTheirBuffers) {
    make_die({el(911), el(DEV_ELEMENT_H_WIRE, 0), el(DEV_ELEMENT_LCELL)}, {{0, 1}});
    DYGR_ROUTE_TIMING_NODE blc_node;
    blc_node.m_drivers = {DEV_ROUTING_SWITCH_ENUM(5)};
    m_timing->set_timing_node(M + 2, blc_node);  // no loads, known driver, BLC
    m_timing->set_blc(M + 2);
    open_source(true);
    build();

    DSPF_CIRCUIT_ID const head = m_dst->get_dspf_circuit_index(M);
    EXPECT_TRUE(is_mcf(head));
    // Down the chain: the innermost stage is the copied source circuit.
    DSPF_CIRCUIT_ID id = head;
    DSPF_CIRCUIT_ID outer;
    for (int k = 0; k < 4; ++k) {
        outer = id;
        id = m_dst->get_dspf_circuit_index(circuit(id).get_non_dygr_matched_load_gid(0));
    }
    EXPECT_FALSE(is_mcf(id));
    EXPECT_EQ(pairs_of(circuit(id)), (PAIRS{{2, 5}, {0, 7}}));
    EXPECT_EQ(circuit(id).m_rc_data_index, 0u);
    EXPECT_EQ(pairs_of(circuit(outer)), (PAIRS{{-1, -1}, {1, 7}, {1, model(244)}}));

    // Gid M + 1: its buffer is a copy of source circuit 0 under its own SRAM set.
    DSPF_CIRCUIT const& wire = circuit_of(M + 1);
    EXPECT_FALSE(is_mcf(m_dst->get_dspf_circuit_index(M + 1)));
    std::string name;
    m_dst->get_internal_buffer_string_representation(wire.get_non_dygr_matched_load_gid(0), name);
    EXPECT_EQ(name, "buf:" + std::to_string(wire.m_sram_indices_index));

    // The BLC element: no matched loads, the load (1, -1) and the gid 0.
    DSPF_CIRCUIT const& blc = circuit_of(M + 2);
    EXPECT_EQ(pairs_of(blc), (PAIRS{{1, -1}, {1, model(5)}}));
    EXPECT_EQ(blc.get_template().m_total_num_physical_loads, 1u);
    EXPECT_EQ(blc.get_non_dygr_matched_load_gid(0), 0u);
}

// With the sub-compression on, every destination circuit maps to a
// compressed circuit.
TEST_F(DspfMcfBuilderTest, SubCompressionOnRequest) {
    make_die({el(911), el(DEV_ELEMENT_H_WIRE, 0), el(DEV_ELEMENT_H_WIRE, 1)}, {{0, 1}, {0, 2}});
    open_source(true);
    cfg_set_value("dspf_mcf_enable_compression", "on");
    cfg_refresh_all();
    build();
    cfg_clear_value("dspf_mcf_enable_compression");
    cfg_refresh_all();
    ASSERT_EQ(m_compressed->m_circuit_mapping.size(), m_dst->m_unique_dspf_circuits.size());
    for (DSPF_CIRCUIT_ID c : m_compressed->m_circuit_mapping) {
        ASSERT_TRUE(c.valid());
        EXPECT_LT(c.value(), m_compressed->m_compressed_dspf_circuits.size());
    }
}

TEST_F(DspfMcfBuilderTest, RefusedBuilds) {
    struct CASE {
        char const* what;
        std::vector<DYGR_TEST_ELEMENT> elements;
        std::vector<DYGR_TEST_EDGE> edges;
        bool two_drivers;  // element 1 gets two drivers
        std::string error;
    };
    std::vector<CASE> const cases = {
        {"nothing qualifies", {el(DEV_ELEMENT_LCELL)}, {}, false, "min_gid != DEV_ILLEGAL_GLOBAL_ID"},
        {"a driver kind without model",
         {el(49), el(DEV_ELEMENT_H_WIRE)},
         {{0, 1}},
         false,
         "No kspc model found for RE_49:X0Y0Z0I0 0"},
        {"a chain of two drivers",
         {el(DEV_ELEMENT_H_WIRE), el(911)},
         {{0, 1}},
         true,
         "timing_node.get_num_drivers() == 1"},
    };
    for (CASE const& c : cases) {
        m_builder.reset();
        m_device.reset();
        m_dst_file.reset();
        m_source_file.reset();
        make_die(c.elements, c.edges);
        open_source(false);
        if (c.two_drivers) {
            DYGR_ROUTE_TIMING_NODE two;
            two.m_drivers = {DEV_ROUTING_SWITCH_ENUM(5), DEV_ROUTING_SWITCH_ENUM(5)};
            m_timing->set_timing_node(M + 1, two);
        }
        EXPECT_EQ(internal_error_of([&] { build(); }), c.error) << c.what;
    }
}

TEST_F(DspfMcfBuilderTest, SourceCircuitWithTwoInternalLoadsIsRefused) {
    make_die({el(DEV_ELEMENT_H_WIRE), el(DEV_ELEMENT_H_WIRE, 1)}, {});
    std::string const path = m_dir.path().string() + "/src";
    {
        DSPF_WIRE_INFO* db = nullptr;
        auto file = DSPF_WIRE_INFO::create_database(path, db, {M + 1}, 1 << 20);
        DSPF_CIRCUIT_TEMPLATE::TEMPORARY t;
        t.m_circuit_node_and_kspc_switch_model_ids = {{1, 3}, {1, 3}, {0, 4}};
        t.m_num_internal_loads = 2;
        t.m_total_num_physical_loads = 2;
        DSPF_WIRE_INFO::TEMPLATE_MAP templates;
        DSPF_CIRCUIT::TEMPORARY c;
        c.m_template = db->insert_unique_circuit_template(templates, t);
        c.m_rc_data_index = 0;
        c.m_non_dygr_matched_load_gids.push_back(db->insert_unique_internal_gid("a", DSPF_CIRCUIT_ID(0)));
        c.m_non_dygr_matched_load_gids.push_back(db->insert_unique_internal_gid("b", DSPF_CIRCUIT_ID(0)));
        db->m_unique_dspf_circuits.emplace_back(db->get_allocator(), c);
        db->m_gidmap.set_physical_id(M + 1, DSPF_PHYSICAL_ID(0));
    }
    m_source_file = DSPF_WIRE_INFO::open_database(path, m_src);
    m_dst_file = DSPF_WIRE_INFO::create_database(m_dir.path().string() + "/dst", m_dst, {}, 4 << 20);
    m_compressed = m_dst_file->construct<DSPF_COMPRESSED_CIRCUITS>("COMPRESSED_CIRCUITS")(m_dst->get_allocator());
    EXPECT_EQ(internal_error_of([&] { build(); }), "parent_circuit.get_num_internal_loads() == 1");
}

}  // namespace

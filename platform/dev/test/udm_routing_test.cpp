#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/dev/test/udm_scoped_device.h"
#include "platform/dygr/dygr_udm_translator.h"

namespace {

using FACTORY = UDM_ROUTING::LOOKUP_BY_NODE_FACTORY<unsigned>;
constexpr unsigned INVALID = FACTORY::INVALID;

DYGR_DIE_PARAMS die_of(int nx, int ny) {
    DYGR_DIE_PARAMS params;
    params.m_x_extent = nx;
    params.m_y_extent = ny;
    return params;
}

// The node word of every graph gid holds the element's tile and its kind and
// index in the tile, in the documented bit fields.
TEST(UdmRouting, NodeWordOfEveryGid) {
    UDM_SCOPED_DEVICE device(die_of(3, 2));
    UDM_ROUTING::GRAPH const& graph = device.get_graph();
    DYGR_ROUTE_INFO const& die = device.get_route_info();
    ASSERT_EQ(graph.get_nx(), 3u);
    ASSERT_EQ(graph.get_ny(), 2u);
    ASSERT_EQ(graph.get_num_gids(), die.get_num_elements());
    for (UDM_ROUTING::GID gid = 0; gid < graph.get_num_gids(); ++gid) {
        DYGR_ROUTE_ELEMENT const* element = die.get_element_by_id(static_cast<DYGR_ROUTE_GRAPH_ID>(gid));
        UDM_ROUTING::NODE const node(graph, gid);
        std::uint64_t const word = 1u | std::uint64_t(element->get_x()) << 1 | std::uint64_t(element->get_y()) << 13 |
                                   std::uint64_t(element->get_element_enum()) << 25 |
                                   std::uint64_t(element->get_index()) << 40;
        ASSERT_EQ(node.get_word(), word) << gid;
        EXPECT_EQ(node.get_leaf(), unsigned(element->get_index()));
    }
    for (UDM_ROUTING::GID gid : {UDM_ROUTING::GID(graph.get_num_gids()), 0x7FFFFFFFu})
        EXPECT_FALSE(UDM_ROUTING::NODE(graph, gid).is_valid()) << gid;
}

// Only a device with a model and a die has a graph; one graph per die shape,
// the same for every device of that shape.
TEST(UdmRouting, GraphOfTheDeviceDie) {
    UDM_ROUTING::GRAPH const* first = nullptr;
    {
        UDM_SCOPED_DEVICE device(die_of(2, 2));
        first = &device.get_graph();
    }
    UDM_SCOPED_DEVICE again(die_of(2, 2));
    EXPECT_EQ(&again.get_graph(), first);
    UDM_SCOPED_DEVICE other(die_of(2, 3));
    EXPECT_NE(&other.get_graph(), first);
    DEV_BASIC_INFO info(DEV_DEVICE_SYN_W930, DEV_PART_SYN_W930_C1);
    DEV_DEVICE no_die(&info);
    ASSERT_NE(no_die.get_udm_db(), nullptr);
    EXPECT_EQ(no_die.get_udm_db()->get_routing_template_graph(), nullptr);
    DYGR_SCOPED_DEVICE no_model;
    EXPECT_EQ(no_model.get_device()->get_udm_db(), nullptr);
}

// The nodes of one kind, walked whole or split into halves, are every gid
// of that kind once, in ascending order; a node's gid comes back from it.
TEST(UdmRouting, NodesOfOneKindFormASplittableRange) {
    UDM_SCOPED_DEVICE device(die_of(3, 2));
    UDM_ROUTING::GRAPH const& graph = device.get_graph();
    DYGR_ROUTE_INFO const& die = device.get_route_info();
    const DYGR_UDM_TRANSLATOR translator(graph, &die);
    std::size_t seen = 0;
    for (std::uint32_t key = 0; key < graph.get_num_keys(); ++key) {
        std::vector<UDM_ROUTING::GID> expected;
        for (UDM_ROUTING::GID gid = 0; gid < graph.get_num_gids(); ++gid)
            if (die.get_element_by_id(static_cast<DYGR_ROUTE_GRAPH_ID>(gid))->get_element_enum() == key)
                expected.push_back(gid);
        UDM_ROUTING::NODE_ITER_BY_TYPE_RANGE whole = graph.iter_nodes(key);
        ASSERT_EQ(whole.size(), expected.size()) << key;
        std::vector<UDM_ROUTING::GID> walked;
        for (UDM_ROUTING::NODE_ITER_BY_TYPE it = whole.begin(); !(it == whole.end()); ++it) {
            EXPECT_EQ((*it).get_key(), key);
            EXPECT_EQ((*it).get_word(), UDM_ROUTING::NODE(graph, it.gid()).get_word());
            EXPECT_EQ(graph.gid_of(*it), it.gid());
            walked.push_back(it.gid());
            // The template graph's element answers as the die's, at the die's
            // edges too.
            const DYGR_ROUTE_ELEMENT* element = die.get_element_by_id(static_cast<DYGR_ROUTE_GRAPH_ID>(it.gid()));
            for (const DYGR_ROUTE_ELEMENT_UDM_TG& re :
                 {translator.get_route_element(it), translator.get_route_element(*it)}) {
                ASSERT_TRUE(re.is_valid());
                EXPECT_EQ(re.get_gid(), it.gid() | 0x80000000u);
                EXPECT_EQ(re.get_length(), element->get_route_node().get_length()) << it.gid();
                EXPECT_EQ(re.get_fanout_size(), element->get_fanout_size()) << it.gid();
            }
        }
        EXPECT_EQ(walked, expected) << key;
        if (whole.is_divisible()) {
            UDM_ROUTING::NODE_ITER_BY_TYPE_RANGE second(whole, 0);
            EXPECT_FALSE(whole.empty());
            EXPECT_FALSE(second.empty());
            EXPECT_EQ(whole.end(), second.begin());
            EXPECT_EQ(whole.size() + second.size(), expected.size());
        }
        seen += expected.size();
    }
    EXPECT_EQ(seen, graph.get_num_gids());
    EXPECT_TRUE(graph.iter_nodes(graph.get_num_keys() + 5).empty());
    // A die's own template graph is the device model's graph of that shape.
    EXPECT_EQ(udm_get_die_routing_template_graph(die), &graph);
}

class FUNCTION_SOURCE : public FACTORY::GET_DATA_FROM_GID {
  public:
    explicit FUNCTION_SOURCE(std::function<unsigned(UDM_ROUTING::GID)> f) : m_f(std::move(f)) {}
    unsigned get_data(UDM_ROUTING::GID gid) const override { return m_f(gid); }

  private:
    std::function<unsigned(UDM_ROUTING::GID)> m_f;
};

// The tables read back every gid's value through the four-level walk, with
// the x level last; rows equal up to a base are shared.
TEST(UdmRouting, LookupByNodeReadsBackEveryValue) {
    UDM_SCOPED_DEVICE device(die_of(4, 3));
    UDM_ROUTING::GRAPH const& graph = device.get_graph();
    std::uint64_t const slots = graph.get_slots().size();
    struct CASE {
        char const* name;
        std::function<unsigned(UDM_ROUTING::GID)> data;
        std::size_t max_values;  // 0: no bound
    };
    std::vector<CASE> const cases = {
        {"none", [](UDM_ROUTING::GID) { return INVALID; }, 0},
        {"distinct", [](UDM_ROUTING::GID g) { return 3 * g + 1; }, 0},
        // The same circuits in every tile, numbered per tile: one leaf row per key.
        {"per tile", [&](UDM_ROUTING::GID g) { return unsigned(g / slots * 1000 + g % slots); }, slots},
        {"sparse and large",
         [](UDM_ROUTING::GID g) { return g % 7 == 0 ? 0xFFFFFFFDu - g : (g % 7 == 3 ? 0xFFFFFFFEu : INVALID); }, 0},
        {"one gid", [](UDM_ROUTING::GID g) { return g == 100 ? 0u : INVALID; }, 0},
    };
    for (CASE const& c : cases) {
        FUNCTION_SOURCE source(c.data);
        FACTORY factory(source);
        FACTORY::HEAP_STORAGE storage;
        factory.populate_internal_storage_helper(graph, storage);
        FACTORY::HEAP_STORAGE custom;
        factory.populate_internal_storage_custom_alloc(graph, custom);
        EXPECT_EQ(custom.m_x_start, storage.m_entries.size() - graph.get_nx()) << c.name;
        EXPECT_EQ(storage.m_x_start, custom.m_x_start) << c.name;
        EXPECT_FALSE(custom.empty()) << c.name;
        if (c.max_values != 0) {
            EXPECT_LE(storage.m_values.size(), c.max_values) << c.name;
        }
        for (UDM_ROUTING::GID gid = 0; gid < graph.get_num_gids() + 2; ++gid) {
            unsigned const expected = gid < graph.get_num_gids() ? c.data(gid) : INVALID;
            ASSERT_EQ(FACTORY::lookup(UDM_ROUTING::NODE(graph, gid), custom, "UDM_TEST", "udm_routing_test"), expected)
                << c.name << " gid " << gid;
        }
    }
}

// Tables that do not fit the graph are refused, not read past their end.
TEST(UdmRouting, LookupInTablesOfAnotherShapeIsAnInternalError) {
    UDM_SCOPED_DEVICE device(die_of(2, 2));
    UDM_ROUTING::GRAPH const& graph = device.get_graph();
    FUNCTION_SOURCE source([](UDM_ROUTING::GID g) { return g; });
    FACTORY::HEAP_STORAGE storage;
    FACTORY(source).populate_internal_storage_helper(graph, storage);
    UDM_ROUTING::NODE const last(graph, UDM_ROUTING::GID(graph.get_num_gids() - 1));
    FACTORY::HEAP_STORAGE short_values = storage;
    short_values.m_values.clear();
    EXPECT_THROW(FACTORY::lookup(last, short_values, "UDM_TEST", "udm_routing_test"), MSG_INTERNAL_ERROR_EXCEPTION);
    FACTORY::HEAP_STORAGE shifted = storage;
    shifted.m_x_start += 1;
    EXPECT_THROW(FACTORY::lookup(last, shifted, "UDM_TEST", "udm_routing_test"), MSG_INTERNAL_ERROR_EXCEPTION);
}

}  // namespace

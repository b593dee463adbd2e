// The translator between the die's routing graph and the unified device
// model of a device that has one (device trait 44): routing-element gids to
// nodes of the model's routing template graph, and to unfolded nodes with
// their instances, ports and fan-out edges.
//
//     if (auto udm = DYGR_UDM_TRANSLATOR::obtain(device, nullptr)) {
//         const UDM_ROUTING::NODE node = udm->get_udm_routing_node(gid);
//         const UDM_PORT port = udm->get_graph().get_unfolded_inst_port(node, gid & 0x7FFFFFFFu)
//                                   .get_unfolded_port(UDM_VIEW_TYPE_RANK(UDM_VIEW_TYPE_MODULE));
//     }
//
// Unfolded model
// --------------
// An unfolded node stands for a routing element that belongs to an unfolded
// instance (a multiplexer block). The element is the instance's output
// port; the instance's inputs, by index, are the element's fan-ins in the
// die's order, so the edge from a source to a node enters the node's mux at
// the position of the source among the node's fan-ins (255 from position 255
// on). On the synthetic dies the instances come from a test
// (DYGR_UDM_TEST_INSTANCES); an element without one has no unfolded node.
//
//     DYGR_UDM_TEST_INSTANCES instances(route_info);
//     instances.set(gid, UDM_UNFOLDED_INSTANCE("top/ip/mux3", root, {"in0", "in1"}), "out");
//     const UDM_ROUTING::UNFOLDED_NODE node = udm->get_udm_routing_unfolded_node(gid);
//     for (const UDM_ROUTING::EDGE& edge : source.iter_all_fanout())
//         if (edge.get_dest_node() == node) use(edge.get_mux_input());
//
// While the active routing graph is the model's native template graph
// (active kind 2), every device whose die is a grid of alike tiles has a
// translator over the template graph of its die's shape; the nodes of one
// element kind are then walked as
//
//     const UDM_ROUTING::NODE_ITER_BY_TYPE_RANGE nodes = udm->get_graph().iter_nodes(udm->to_udm_dev_element(kind));
//     for (UDM_ROUTING::NODE_ITER_BY_TYPE it = nodes.begin(); !(it == nodes.end()); ++it)
//         use(udm->get_route_element(it).get_fanout_size());
//
// The graph belongs to the device's model, which lives until the process
// exits; a translator is a small handle that callers share. Queries are
// const and thread-safe; the test instances must not change while other
// threads query them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/dev/dev_fwd.h"
#include "platform/dev/udm_db.h"

class DEV_DEVICE;
class DYGR_ROUTE_INFO;
class DYGR_ROUTE_ELEMENT;

// A routing element as a node of the template graph sees it: its length
// and its regular fan-out count, those of the die's element of that gid,
// found from the node's tile and slot.
class DYGR_ROUTE_ELEMENT_UDM_TG {
  public:
    DYGR_ROUTE_ELEMENT_UDM_TG(const DYGR_ROUTE_INFO* info, std::uint32_t x, std::uint32_t y, std::uint32_t slot,
                              std::uint32_t gid)
        : m_info(info), m_x(x), m_y(y), m_slot(slot), m_gid(gid) {}
    bool is_valid() const { return m_info != nullptr; }
    // The element's gid (bit 31 set).
    std::uint32_t get_gid() const { return m_gid; }
    int get_length() const;
    unsigned get_fanout_size() const;

  private:
    const DYGR_ROUTE_INFO* m_info;
    std::uint32_t m_x;
    std::uint32_t m_y;
    std::uint32_t m_slot;
    std::uint32_t m_gid;
};

// The unfolded instances of a die's routing elements, by gid: the instance
// and the name of the instance's output port that the element is.
struct DYGR_UDM_INSTANCE_TABLE {
    struct ENTRY {
        UDM_UNFOLDED_INSTANCE m_instance;
        std::string m_output_port;
    };
    std::map<DEV_GLOBAL_ID, ENTRY> m_entries;
};

namespace UDM_ROUTING {

class EDGE;

// A node of the unfolded routing model; invalid for an element without an
// unfolded instance. Nodes of one element compare equal.
class UNFOLDED_NODE {
  public:
    UNFOLDED_NODE() = default;
    UNFOLDED_NODE(const DYGR_ROUTE_INFO* route_info, std::shared_ptr<const DYGR_UDM_INSTANCE_TABLE> table,
                  DEV_GLOBAL_ID gid);

    bool is_valid() const { return m_entry != nullptr; }
    DEV_GLOBAL_ID get_gid() const { return m_gid; }
    bool operator==(const UNFOLDED_NODE& other) const {
        return m_gid == other.m_gid && m_route_info == other.m_route_info;
    }
    // The routing element's name in the die ("" for none).
    std::string get_name(const UDM_NAME_STYLE& style) const;
    // The edges to the element's regular fan-outs, in the die's order.
    std::vector<EDGE> iter_all_fanout() const;
    // The instance port the node is: its instance and the output port.
    UDM_UNFOLDED_INST_PORT get_unfolded_inst_port() const;

  private:
    const DYGR_ROUTE_INFO* m_route_info = nullptr;
    std::shared_ptr<const DYGR_UDM_INSTANCE_TABLE> m_table;
    const DYGR_UDM_INSTANCE_TABLE::ENTRY* m_entry = nullptr;
    DEV_GLOBAL_ID m_gid = DEV_ILLEGAL_GLOBAL_ID;
};

// A fan-out edge: the destination node and the input of the destination's
// mux it enters (255 for none).
class EDGE {
  public:
    EDGE(UNFOLDED_NODE dest, unsigned mux_input) : m_dest(std::move(dest)), m_mux_input(mux_input) {}
    const UNFOLDED_NODE& get_dest_node() const { return m_dest; }
    unsigned get_mux_input() const { return m_mux_input; }

  private:
    UNFOLDED_NODE m_dest;
    unsigned m_mux_input;
};

}  // namespace UDM_ROUTING

class DYGR_UDM_TRANSLATOR {
  public:
    // The translator of `device`: null when the device has no model with a
    // routing graph and the active routing graph is not the native template
    // graph of a tiled die. `route_info` null means the device's die.
    static std::shared_ptr<const DYGR_UDM_TRANSLATOR> obtain(const DEV_DEVICE* device,
                                                             const DYGR_ROUTE_INFO* route_info);

    explicit DYGR_UDM_TRANSLATOR(const UDM_ROUTING::GRAPH& graph, const DYGR_ROUTE_INFO* route_info = nullptr,
                                 std::shared_ptr<const DYGR_UDM_INSTANCE_TABLE> instances = nullptr)
        : m_graph(&graph), m_route_info(route_info), m_instances(std::move(instances)) {}

    const UDM_ROUTING::GRAPH& get_graph() const { return *m_graph; }
    // The node of routing element `gid` (bit 31 ignored); invalid for a gid
    // outside the graph.
    UDM_ROUTING::NODE get_udm_routing_node(std::uint32_t gid) const {
        return UDM_ROUTING::NODE(*m_graph, gid & 0x7FFFFFFFu);
    }
    // The unfolded node of routing element `gid`; invalid when the element
    // has no unfolded instance.
    UDM_ROUTING::UNFOLDED_NODE get_udm_routing_unfolded_node(DEV_GLOBAL_ID gid) const {
        return UDM_ROUTING::UNFOLDED_NODE(m_route_info, m_instances, gid);
    }

    // The model's element kind (template key) of a die element kind: the
    // same number.
    std::uint32_t to_udm_dev_element(std::uint16_t kind) const { return kind; }
    // The routing element of a valid node; invalid without a die.
    DYGR_ROUTE_ELEMENT_UDM_TG get_route_element(const UDM_ROUTING::NODE& node) const;
    // The same for the node a walk of the graph is at.
    DYGR_ROUTE_ELEMENT_UDM_TG get_route_element(const UDM_ROUTING::NODE_ITER_BY_TYPE& at) const;

  private:
    const UDM_ROUTING::GRAPH* m_graph;
    const DYGR_ROUTE_INFO* m_route_info;
    std::shared_ptr<const DYGR_UDM_INSTANCE_TABLE> m_instances;
};

// Test API: the unfolded instances of `route_info`'s elements while the
// object lives (one object per die at a time; the translators obtained
// meanwhile see later set calls too).
class DYGR_UDM_TEST_INSTANCES {
  public:
    explicit DYGR_UDM_TEST_INSTANCES(const DYGR_ROUTE_INFO* route_info);
    ~DYGR_UDM_TEST_INSTANCES();
    DYGR_UDM_TEST_INSTANCES(const DYGR_UDM_TEST_INSTANCES&) = delete;
    DYGR_UDM_TEST_INSTANCES& operator=(const DYGR_UDM_TEST_INSTANCES&) = delete;

    // Element `gid` is the output port `output_port` of `instance`.
    void set(DEV_GLOBAL_ID gid, const UDM_UNFOLDED_INSTANCE& instance, const std::string& output_port);

  private:
    const DYGR_ROUTE_INFO* m_route_info;
    std::shared_ptr<DYGR_UDM_INSTANCE_TABLE> m_table;
};

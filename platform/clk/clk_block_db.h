// The clock-network service: the clock-block database of a device.
//
// Model
// -----
// CLK::BLOCK_DB lists the clock muxes of the device's die (the routing
// elements of kind FF and of kind CLOCK_SEGMENT_MUX of
// platform/dygr/dygr_route_info.h), in gid order, as its nodes: node i is
// the i-th of them. Each node has a clock plane, a node type and a
// direction, all 0 until a test sets them. The nodes are grouped in blocks:
// block type 0 has one block per column i of the die, placed at (0, i, 1),
// holding the nodes of that column in gid order. The lowest and highest
// routing rows are the die's first and last rows. A test can set every
// answer (nodes, blocks, columns, rows) on the database it holds:
//
//     std::shared_ptr<CLK::BLOCK_DB> clk_db = CLK::obtain_block_db(device, false);
//     const int node = clk_db->get_node_id(gid);          // -1: gid is no node
//     clk_db->set_node_plane(node, 5);
//     for (int n : clk_db->get_node_ids_in_block(clk_db->get_block_at(0, 2, 1))) ...
//
// A node query with an id that names no node is the internal error
// "node is a node of the clock-block database" (module "CLK"). The database
// is read-only once set up; queries are thread-safe.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/dev/dev_fwd.h"

class DEV_DEVICE;
class DYGR_ROUTE_INFO;

namespace CLK {

class BLOCK_DB {
  public:
    // The clock muxes of the die whose routing graph is `route_info`.
    explicit BLOCK_DB(const DYGR_ROUTE_INFO& route_info);

    // The number of block columns (the die's columns).
    int get_nx() const { return m_nx; }
    // Every clock mux of the die, ascending.
    const std::vector<DEV_GLOBAL_ID>& get_clock_mux_gids() const { return m_clock_mux_gids; }
    // The block of type `type` at (i, j); -1 when there is none.
    int get_block_at(int type, int i, int j) const;
    // The nodes of block `block`; empty for no block.
    const std::vector<int>& get_node_ids_in_block(int block) const;
    // The node of `gid`; -1 when the gid is no node.
    int get_node_id(DEV_GLOBAL_ID gid) const;
    DEV_GLOBAL_ID get_node_gid(int node) const;
    std::int16_t get_node_plane(int node) const;
    int get_node_type(int node) const;
    int get_node_direction(int node) const;
    // The lowest and highest rows of the routing elements.
    int get_min_re_y() const { return m_min_re_y; }
    int get_max_re_y() const { return m_max_re_y; }

    // Test API.
    void set_nx(int nx) { m_nx = nx; }
    // A new node of `gid` (which must be no node yet); its id.
    int add_node(DEV_GLOBAL_ID gid, std::int16_t plane, int type, int direction);
    void set_node_plane(int node, std::int16_t plane);
    void set_node_type(int node, int type);
    void set_node_direction(int node, int direction);
    // The block of type `type` at (i, j) holds `nodes` from now on (a new
    // block when there was none); its id.
    int set_block(int type, int i, int j, const std::vector<int>& nodes);
    void set_min_re_y(int y) { m_min_re_y = y; }
    void set_max_re_y(int y) { m_max_re_y = y; }

  private:
    struct NODE {
        DEV_GLOBAL_ID m_gid;
        std::int16_t m_plane;
        int m_type;
        int m_direction;
    };
    const NODE& node_at(int node) const;
    NODE& node_at(int node);

    int m_nx = 0;
    int m_min_re_y = 0;
    int m_max_re_y = 0;
    std::vector<DEV_GLOBAL_ID> m_clock_mux_gids;
    std::vector<NODE> m_nodes;
    std::unordered_map<DEV_GLOBAL_ID, int> m_node_of_gid;
    std::map<std::tuple<int, int, int>, int> m_block_at;
    std::vector<std::vector<int>> m_blocks;
};

// The clock-block database of `device`; null when the device is null or has
// no routing graph. `shared_only` is the service's own option (the synthetic
// service gives every caller a database of its own either way).
std::shared_ptr<BLOCK_DB> obtain_block_db(const DEV_DEVICE* device, bool shared_only);

}  // namespace CLK

// The clock-block database of the synthetic die.
#include "platform/clk/clk_block_db.h"

#include <algorithm>

#include "platform/dygr/dygr_route_info.h"
#include "platform/msg/msg_check.h"

#define CLK_CHECK(condition, text) MSG_CHECK(condition, text, "CLK", "clk/clk_block_db")

namespace CLK {

// Node ids are positions in the sorted gid list, so the steps must run in this order: collect,
// sort, number, then group by column. Rows count from 0, so a die of 3 rows has 2 as its highest.
BLOCK_DB::BLOCK_DB(const DYGR_ROUTE_INFO& route_info)
    : m_nx(route_info.get_x_extent()), m_max_re_y(route_info.get_y_extent() - 1) {
    for (const DEV_ELEMENT_ENUM kind : {DEV_ELEMENT_FF, DEV_ELEMENT_CLOCK_SEGMENT_MUX}) {
        const std::vector<DEV_GLOBAL_ID> of_kind = route_info.gids(kind);
        m_clock_mux_gids.insert(m_clock_mux_gids.end(), of_kind.begin(), of_kind.end());
    }
    // The two kinds were appended one after the other; sorting merges them, so that node ids and
    // each column's list both follow gid order.
    std::sort(m_clock_mux_gids.begin(), m_clock_mux_gids.end());
    std::vector<std::vector<int>> columns(static_cast<std::size_t>(m_nx));
    for (const DEV_GLOBAL_ID gid : m_clock_mux_gids) {
        const int node = add_node(gid, 0, 0, 0);
        const DYGR_ROUTE_ELEMENT* element = route_info.get_route_element(gid);
        // A mux without an element gets column -1: it stays a node, but no column block holds it.
        const int x = element != nullptr ? element->get_x() : -1;
        if (x >= 0 && x < m_nx) columns[static_cast<std::size_t>(x)].push_back(node);
    }
    // A column without muxes still gets a block, an empty one. As no block exists before this
    // loop, column i's block has id i.
    for (int i = 0; i < m_nx; ++i) set_block(0, i, 1, columns[static_cast<std::size_t>(i)]);
}

int BLOCK_DB::get_block_at(int type, int i, int j) const {
    const auto it = m_block_at.find({type, i, j});
    return it != m_block_at.end() ? it->second : -1;
}

// The result refers into m_blocks, so a later set_block that adds a block can invalidate it.
const std::vector<int>& BLOCK_DB::get_node_ids_in_block(int block) const {
    static const std::vector<int> s_none;
    return block >= 0 && static_cast<std::size_t>(block) < m_blocks.size() ? m_blocks[static_cast<std::size_t>(block)]
                                                                           : s_none;
}

int BLOCK_DB::get_node_id(DEV_GLOBAL_ID gid) const {
    const auto it = m_node_of_gid.find(gid);
    return it != m_node_of_gid.end() ? it->second : -1;
}

const BLOCK_DB::NODE& BLOCK_DB::node_at(int node) const {
    CLK_CHECK(node >= 0 && static_cast<std::size_t>(node) < m_nodes.size(),
              "node is a node of the clock-block database");
    return m_nodes[static_cast<std::size_t>(node)];
}
BLOCK_DB::NODE& BLOCK_DB::node_at(int node) {
    return const_cast<NODE&>(static_cast<const BLOCK_DB*>(this)->node_at(node));
}

DEV_GLOBAL_ID BLOCK_DB::get_node_gid(int node) const { return node_at(node).m_gid; }
std::int16_t BLOCK_DB::get_node_plane(int node) const { return node_at(node).m_plane; }
int BLOCK_DB::get_node_type(int node) const { return node_at(node).m_type; }
int BLOCK_DB::get_node_direction(int node) const { return node_at(node).m_direction; }

int BLOCK_DB::add_node(DEV_GLOBAL_ID gid, std::int16_t plane, int type, int direction) {
    // The id is the index the push below fills. The new node joins neither a block nor
    // m_clock_mux_gids.
    const int node = static_cast<int>(m_nodes.size());
    CLK_CHECK(m_node_of_gid.emplace(gid, node).second, "gid is no node yet");
    m_nodes.push_back({gid, plane, type, direction});
    return node;
}

void BLOCK_DB::set_node_plane(int node, std::int16_t plane) { node_at(node).m_plane = plane; }
void BLOCK_DB::set_node_type(int node, int type) { node_at(node).m_type = type; }
void BLOCK_DB::set_node_direction(int node, int direction) { node_at(node).m_direction = direction; }

int BLOCK_DB::set_block(int type, int i, int j, const std::vector<int>& nodes) {
    // Called only for the range check, before the map or the blocks change.
    for (const int node : nodes) node_at(node);
    // The size is the index of the block appended next. When the place is already taken, emplace
    // changes nothing and the old id stays, with its node list replaced.
    const auto [it, added] = m_block_at.emplace(std::make_tuple(type, i, j), static_cast<int>(m_blocks.size()));
    if (added) m_blocks.emplace_back();
    m_blocks[static_cast<std::size_t>(it->second)] = nodes;
    return it->second;
}

// Each call builds a new database, so what one caller sets is not seen by another.
std::shared_ptr<BLOCK_DB> obtain_block_db(const DEV_DEVICE* device, bool /*shared_only*/) {
    const DYGR_ROUTE_INFO* route_info = dygr_get_route_info(device);
    if (route_info == nullptr) return nullptr;
    return std::make_shared<BLOCK_DB>(*route_info);
}

}  // namespace CLK

// Routing usage statistics of a routing network over the device's grid.
#include "db/cdb_re/cdb_re_usage_stats.h"

#include <algorithm>

#include "db/cdb_re/cdb_re_check.h"
#include "kgl/kgl_forest.h"
#include "ktl/ktl_dense_hash.h"
#include "platform/dev/dev_element_desc.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dev/dsym.h"
#include "platform/mem/mem_initializer.h"

// Counts, per element kind and grid cell, what the device's routing graph offers and what a
// network occupies, then serves the counts as cells, sums and ratios. The public constructors
// filter the kinds first, then IMPL marks the hard nodes, reads the wire categories and makes two
// counting passes, one over the device's elements and one over the network's nodes, through one
// shared helper. Grid 0 belongs to no kind: lookups of unlisted kinds land there and both passes
// skip it, so lookups and sums need no special case.
#define CDB_RE_SOURCE_UNIT "db/cdb_re/cdb_re_network_util"

namespace {
// This unit's memory-accounting scope, opened when the library is loaded.
MEM_INITIALIZER s_mem_initializer("CDB_RE");

// Both public constructors come here first, through kinds_with_elements, so a null device is
// reported before the IMPL constructor dereferences it.
const DYGR_ROUTE_INFO* route_info_of(const DEV_DEVICE* device) {
    CDB_RE_CHECK(device != nullptr, "dev_device");
    const DYGR_DIE_INFO* dy = device->get_die_info()->get_dygr_die_info();
    CDB_RE_CHECK(dy != nullptr, "dy");
    const DYGR_ROUTE_INFO* route_info = dy->get_route_info();
    CDB_RE_CHECK(route_info != nullptr, "route_info");
    return route_info;
}

}  // namespace

class CDB_RE_USAGE_STATS::IMPL {
  public:
    IMPL(const DEV_DEVICE* device, const CDB_RE_NETWORK& network, const CDB_RE_NETWORK_NODE_SET& node_set,
         std::vector<DEV_ELEMENT_ENUM> kinds);

    // The 0 for an unlisted kind is a valid position in m_grids, so callers may index with the
    // result directly; the counting passes treat 0 as "skip".
    int grid_index(DEV_ELEMENT_ENUM kind) const {
        const auto it = m_kind_index.find(kind);
        return it == m_kind_index.end() ? 0 : it->second;
    }

    // Order matters: the kind at position p owns grid p + 1.
    std::vector<DEV_ELEMENT_ENUM> m_element_kinds;
    KTL::DENSE_HASH<DEV_ELEMENT_ENUM, int> m_kind_index;
    std::vector<KTL_2D_ARRAY<ENTRY>> m_grids;
};

CDB_RE_USAGE_STATS::IMPL::IMPL(const DEV_DEVICE* device, const CDB_RE_NETWORK& network,
                               const CDB_RE_NETWORK_NODE_SET& node_set, std::vector<DEV_ELEMENT_ENUM> kinds)
    : m_element_kinds(std::move(kinds)) {
    const DYGR_ROUTE_INFO* route_info = route_info_of(device);
    const DEV_BASIC_INFO* basic_info = device->get_basic_info();
    const int cols = route_info->get_x_extent();
    const int rows = route_info->get_y_extent();
    // The extra grid is number 0. With 3 kinds there are 4 grids of rows by cols zeroed entries.
    m_grids.assign(m_element_kinds.size() + 1, KTL_2D_ARRAY<ENTRY>(rows, cols, ENTRY()));
    // For kinds {A, B} this gives A = 1 and B = 2. If a kind is listed twice, the later position
    // wins and the earlier grid stays zero.
    for (std::size_t p = 0; p < m_element_kinds.size(); ++p) m_kind_index[m_element_kinds[p]] = static_cast<int>(p + 1);

    // Hard nodes: every node on the path from a root to a leaf in the set.
    // The climb stops at a node already marked, so shared routes are walked once.
    std::vector<bool> hard(static_cast<std::size_t>(network.num_node_ids()), false);
    for (const int leaf : network.leaf_ids()) {
        // The set holds node values (route-graph ids), not network node ids, so the leaf's value
        // is looked up.
        if (node_set.m_node_values.count(network.get_node(leaf)) == 0) continue;
        // Stopping at a marked node is enough because each climb runs on to a root or to another
        // marked node, so the ancestors of a marked node are marked too.
        for (int id = leaf; id != CDB_RE_NETWORK::invalid_id && !hard[static_cast<std::size_t>(id)];
             id = network.get_parent(id)) {
            hard[static_cast<std::size_t>(id)] = true;
        }
    }

    // Categories by kind, from the device's element descriptions.
    KTL::DENSE_HASH<DEV_ELEMENT_ENUM, int> categories;
    // Without basic info the map stays empty, and every element then counts in its own cell alone,
    // as does a kind that lacks the category datum.
    if (basic_info != nullptr) {
        for (const DEV_ELEMENT_ENUM kind : dsym_get_dev_element_enums()) {
            const DEV_ELEMENT_DESC* desc = basic_info->get_element_by_enum(kind);
            if (desc != nullptr && desc->has_int_data(DEV_ELEMENT_DESC_INT_CATEGORY)) {
                categories[kind] = desc->get_int_data(DEV_ELEMENT_DESC_INT_CATEGORY);
            }
        }
    }

    // Adds `add` to every cell that the element covers, row by row, columns fastest.
    auto count_extent = [&](const DYGR_ROUTE_ELEMENT& element, KTL_2D_ARRAY<ENTRY>& grid, auto add) {
        const DYGR_ROUTE_NODE node = element.get_route_node();
        const auto found = categories.find(node.get_element_enum());
        const int category = found == categories.end() ? 0 : found->second;
        int row_end = node.get_y() + 1;
        int col_end = node.get_x() + 1;
        // The end is exclusive. A horizontal wire at x 5 with length 4 on a 7-column grid gets
        // min(9, 7) = 7 and covers columns 5 and 6.
        if (category == DEV_ELEMENT_CATEGORY_H_WIRE) col_end = std::min(node.get_x() + node.get_length(), cols);
        if (category == DEV_ELEMENT_CATEGORY_V_WIRE) row_end = std::min(node.get_y() + node.get_length(), rows);
        for (int y = node.get_y(); y < row_end; ++y) {
            for (int x = node.get_x(); x < col_end; ++x) add(grid(y, x));
        }
    };

    // Without kinds both passes would skip everything. Returning here also means the nodes'
    // elements are not checked.
    if (m_element_kinds.empty()) return;
    const std::size_t num_elements = route_info->get_num_elements();
    for (std::size_t id = 0; id < num_elements; ++id) {
        const DYGR_ROUTE_ELEMENT* element = route_info->get_element_by_id(static_cast<DYGR_ROUTE_GRAPH_ID>(id));
        // A gap in the device's id range is normal and skipped, while a network node that names no
        // element is an internal error below.
        if (element == nullptr) continue;
        const int i = grid_index(element->get_element_enum());
        if (i == 0) continue;
        count_extent(*element, m_grids[static_cast<std::size_t>(i)], [](ENTRY& e) { ++e.m_available; });
    }
    for (const int id : network.node_ids()) {
        // Two numberings meet here: the node's value selects the device element, while the node id
        // itself indexes `hard`.
        const DYGR_ROUTE_ELEMENT* element = route_info->get_element_by_id(network.get_node(id));
        CDB_RE_CHECK(element != nullptr, "rt_el != NULL");
        const int i = grid_index(element->get_element_enum());
        if (i == 0) continue;
        const bool is_hard = hard[static_cast<std::size_t>(id)];
        count_extent(*element, m_grids[static_cast<std::size_t>(i)], [is_hard](ENTRY& e) {
            // Counted per network node, and a hard node raises both counters, so
            // m_hard_constrained cannot exceed m_used.
            ++e.m_used;
            if (is_hard) ++e.m_hard_constrained;
        });
    }
}

namespace {

// The kinds of the device database of which the device's graph has elements.
std::vector<DEV_ELEMENT_ENUM> kinds_with_elements(const DEV_DEVICE* device, std::vector<DEV_ELEMENT_ENUM> kinds) {
    const DYGR_ROUTE_INFO* route_info = route_info_of(device);
    // remove_if keeps the order of the remaining kinds, which later fixes the grid numbers and the
    // iteration order.
    kinds.erase(std::remove_if(kinds.begin(), kinds.end(),
                               [&](DEV_ELEMENT_ENUM k) { return route_info->get_num_elements_of_kind(k) <= 0; }),
                kinds.end());
    return kinds;
}

}  // namespace

CDB_RE_USAGE_STATS::CDB_RE_USAGE_STATS(const DEV_DEVICE* device, const CDB_RE_NETWORK& network,
                                       const CDB_RE_NETWORK_NODE_SET& node_set)
    : m_impl(new IMPL(device, network, node_set, kinds_with_elements(device, dsym_get_dev_element_enums()))) {}

CDB_RE_USAGE_STATS::CDB_RE_USAGE_STATS(const DEV_DEVICE* device, const CDB_RE_NETWORK& network,
                                       const CDB_RE_NETWORK_NODE_SET& node_set,
                                       std::vector<DEV_ELEMENT_ENUM> element_kinds)
    : m_impl(new IMPL(device, network, node_set, kinds_with_elements(device, std::move(element_kinds)))) {}

// Defined here because unique_ptr needs the complete IMPL to delete it, and the header only
// declares that class.
CDB_RE_USAGE_STATS::~CDB_RE_USAGE_STATS() = default;

const CDB_RE_USAGE_STATS::ENTRY& CDB_RE_USAGE_STATS::get_data(DEV_ELEMENT_ENUM kind, int x, int y) const {
    // The arguments come as x, y but the grid is indexed row first, hence (y, x).
    return m_impl->m_grids[static_cast<std::size_t>(m_impl->grid_index(kind))](y, x);
}

KTL_2D_ARRAY<CDB_RE_USAGE_STATS::ENTRY> CDB_RE_USAGE_STATS::aggregate_data(
    const std::vector<DEV_ELEMENT_ENUM>& element_kinds) const {
    // Copying grid 0 gives a zeroed array of the right size, so an empty kind list yields all
    // zeros.
    KTL_2D_ARRAY<ENTRY> sum = m_impl->m_grids[0];
    for (const DEV_ELEMENT_ENUM kind : element_kinds) {
        sum += m_impl->m_grids[static_cast<std::size_t>(m_impl->grid_index(kind))];
    }
    return sum;
}

KTL_2D_ARRAY<CDB_RE_USAGE_STATS::ENTRY> CDB_RE_USAGE_STATS::aggregate_data() const {
    return aggregate_data(m_impl->m_element_kinds);
}

// The iterators point into this object's own list and must not outlive it; kinds without elements
// are already gone from it.
std::vector<DEV_ELEMENT_ENUM>::const_iterator CDB_RE_USAGE_STATS::begin_element() const {
    return m_impl->m_element_kinds.begin();
}

std::vector<DEV_ELEMENT_ENUM>::const_iterator CDB_RE_USAGE_STATS::end_element() const {
    return m_impl->m_element_kinds.end();
}

namespace {

template <typename FIELD>
KTL_2D_ARRAY<double> ratios(const KTL_2D_ARRAY<CDB_RE_USAGE_STATS::ENTRY>& data, FIELD field) {
    KTL_2D_ARRAY<double> out(data.get_num_rows(), data.get_num_cols(), 0.0);
    for (int y = 0; y < data.get_num_rows(); ++y) {
        for (int x = 0; x < data.get_num_cols(); ++x) {
            const CDB_RE_USAGE_STATS::ENTRY& e = data(y, x);
            // Converting before dividing keeps the fraction: 3 of 4 gives 0.75, not 0. The result
            // is not capped at 1.
            if (e.m_available != 0) out(y, x) = static_cast<double>(field(e)) / static_cast<double>(e.m_available);
        }
    }
    return out;
}

}  // namespace

KTL_2D_ARRAY<double> cdb_re_create_utilization_ratios(const KTL_2D_ARRAY<CDB_RE_USAGE_STATS::ENTRY>& data) {
    return ratios(data, [](const CDB_RE_USAGE_STATS::ENTRY& e) { return e.m_used; });
}

KTL_2D_ARRAY<double> cdb_re_create_hard_constrained_ratios(const KTL_2D_ARRAY<CDB_RE_USAGE_STATS::ENTRY>& data) {
    return ratios(data, [](const CDB_RE_USAGE_STATS::ENTRY& e) { return e.m_hard_constrained; });
}

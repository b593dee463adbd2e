// The clock translators' shared helpers (see the header).
#include "db/u2b2_clk/clk_translator_utils.h"

#include <cctype>
#include <deque>
#include <fstream>
#include <unordered_map>
#include <utility>

#include "db/cdb_re/cdb_re_routing_incremental_db.h"
#include "db/u2b2/u2b2_cfg_db.h"
#include "db/u2b2/u2b2_config.h"
#include "db/u2b2_clk/u2b2_clk_check.h"
#include "platform/dbcm/dbcm_chip.h"
#include "platform/dbcm/dbcm_device.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/mem/mem_initializer.h"
#include "platform/u2b2/u2b2_re_to_tree_id_cache.h"

#define U2B2_CLK_SOURCE_UNIT "db/u2b2_clk/clk_translator_utils"

namespace {

MEM_INITIALIZER s_mem_initializer("U2B2_CLK");

constexpr int k_input_port = 1;

// The walk's view of one routing store: CDB_RE_SPARSE_ROUTING (the removed
// routing, as it was) or CDB_RE_ROUTING with the routing registers skipped
// (the added routing).
struct SNAPSHOT_VIEW {
    const CDB_RE_SPARSE_ROUTING* m_routing;
    std::int32_t payload(int id) const { return m_routing->get_payload(id).m_id; }
    int parent(int id) const { return m_routing->get_parent(id); }
    int first_child(int id) const { return m_routing->get_first_child(id); }
    int next_sibling(int id) const { return m_routing->get_next_sibling(id); }
};
struct CURRENT_VIEW {
    const CDB_RE_ROUTING* m_routing;
    std::int32_t payload(int id) const { return m_routing->get_payload(id).m_id; }
    int parent(int id) const { return m_routing->get_parent(id, CDB_RE_ROUTING_HIPI_SKIP()); }
    int first_child(int id) const { return m_routing->get_first_child(id, CDB_RE_ROUTING_HIPI_SKIP()); }
    int next_sibling(int id) const { return m_routing->get_next_sibling(id, CDB_RE_ROUTING_HIPI_SKIP()); }
};

bool is_routing_element(std::int32_t payload) { return CDB_RE_ROUTING_PAYLOAD(payload).is_routing_element(); }

// Visits the subtree of `root` in pre-order (no explicit stack: the walk
// climbs through the parents), calling visit(node, parent) where the node
// has a parent. The parent is carried down, and asked for only on the way up.
template <typename VIEW, typename VISIT>
void walk_pre_order(const VIEW& view, int root, VISIT&& visit) {
    int node = root;
    int parent = view.parent(root);
    while (true) {
        if (parent != KGL::INVALID_ID) visit(node, parent);
        const int child = view.first_child(node);
        if (child != KGL::INVALID_ID) {
            parent = node;
            node = child;
            continue;
        }
        while (true) {
            if (node == root) return;
            const int sibling = view.next_sibling(node);
            if (sibling != KGL::INVALID_ID) {
                node = sibling;
                break;
            }
            node = parent;
            parent = view.parent(node);
        }
    }
}

}  // namespace

void CLK_TRANSLATOR_UTILS::get_top_level_input_ports(DEV_ELEMENT_ENUM kind, const DYGR_ROUTE_INFO* route_info,
                                                     CLK_TOP_LEVEL_INPUTS_MAP& inputs) {
    for (const DEV_GLOBAL_ID gid : route_info->gids(kind)) {
        const DYGR_ROUTE_ELEMENT* re = route_info->get_route_element(gid);
        U2B2_CLK_CHECK(re != nullptr, "re");
        const int re_index = re->get_index();
        DEV_ELEMENT_ENUM blc_block{};
        BLC_PORT_TYPE re_dir = BLC_PORT_TYPE_UNKNOWN;
        std::string re_name;
        U2B2_CLK_CHECK(route_info->get_blc_identifiers(kind, re_index, &blc_block, &re_dir, &re_name),
                       "route_info->get_blc_identifiers(re_type, re_index, &blc_block, &re_dir, &re_name)");
        if (static_cast<int>(re_dir) != k_input_port) continue;
        inputs[std::make_tuple(re->get_x(), re->get_y(), re->get_z())].push_back(gid);
    }
}

void CLK_TRANSLATOR_UTILS::get_routed_cdb_re_ids(std::shared_ptr<const U2B2_RE_TO_TREE_ID_CACHE> cache,
                                                 const std::vector<unsigned int>& gids, std::vector<int>& routed) {
    if (cache == nullptr) return;
    for (const unsigned int gid : gids) {
        const int id = cache->get_cdb_re_routing_id(gid);
        if (id != KGL::INVALID_ID) routed.push_back(id);
    }
}

int CLK_TRANSLATOR_UTILS::get_port_type(unsigned int gid, const DYGR_ROUTE_INFO* route_info) {
    BLC_PORT_TYPE found = BLC_PORT_TYPE_UNKNOWN;
    if (route_info->get_blc_identifiers_of(gid, nullptr, &found, nullptr)) return static_cast<int>(found);
    // No identifiers: the checks below say why.
    const DYGR_ROUTE_ELEMENT* re = route_info->get_route_element(gid);
    U2B2_CLK_CHECK(re != nullptr, "re");
    DEV_ELEMENT_ENUM blc_block{};
    BLC_PORT_TYPE port_type = BLC_PORT_TYPE_UNKNOWN;
    std::string re_name;
    U2B2_CLK_CHECK(
        route_info->get_blc_identifiers(re->get_element_enum(), re->get_index(), &blc_block, &port_type, &re_name),
        "route_info->get_blc_identifiers(re->get_element_enum(), re->get_index(), &blc_block, &port_type, &re_name)");
    return static_cast<int>(port_type);
}

std::string CLK_TRANSLATOR_UTILS::get_instance_name(unsigned int gid, const DYGR_PLACE_INFO* place_info) {
    const DYGR_PLACE_BLOCK* place_block = place_info->get_place_block(gid);
    U2B2_CLK_CHECK(place_block != nullptr, "place_block");
    if (!place_block->is_contained()) return std::string();
    const DYGR_SUBBLOCK_INFO* subblock_info = place_info->get_subblock_info(gid);
    U2B2_CLK_CHECK(subblock_info != nullptr, "subblock_info");
    std::string name = subblock_info->get_instance_name();
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

void CLK_TRANSLATOR_UTILS::dump_bcm_data(std::string base_name, DBCM_CHIP* chip, int instance_id) {
    std::ofstream out(base_name + ".txt", std::ios::out | std::ios::trunc);
    if (!out) return;
    chip->write_heir_debug_file(out, instance_id);
}

namespace {

// The configuration of the block of `block_kind` that place block
// `place_gid` lies in; null for a block of another kind or no block.
U2B2_CONFIG* config_of_place_block(const DBCM_DEVICE* device, const U2B2_CFG_DB* cfg_db,
                                   const DYGR_PLACE_INFO* place_info, const DYGR_PLACE_HIERARCHY* hier_info,
                                   DEV_ELEMENT_ENUM block_kind, DEV_GLOBAL_ID place_gid) {
    const DYGR_PLACE_BLOCK* block = place_info->get_place_block(hier_info->get_footprint_block_id(place_gid));
    if (block == nullptr || block->get_element_enum() != block_kind) return nullptr;
    const DBCM_INTENT_INSTANCE* instance =
        device->get_intent_instance(device->get_instance_id_at(block->get_x(), block->get_y(), block->get_z()));
    U2B2_CLK_CHECK(instance != nullptr && instance->get_id() != DBCM_TREE::INVALID,
                   "instance.get_instance_id() != DBCM_TREE::INVALID");
    return cfg_db->get_config(instance->get_name());
}

// An element the cache does not hold (removed routing) has no node of the
// current routing: storing -1 would let the configuration's destructor clear
// the manager's entry of another configuration, so it only marks it.
void trigger(U2B2_CONFIG* config, int node_id) {
    if (node_id == KGL::INVALID_ID) {
        config->mark_used();
    } else {
        config->add_blc_re_id(node_id);
    }
}

}  // namespace

void CLK_TRANSLATOR_UTILS::trigger_config_for_gid(const DBCM_DEVICE* device, const U2B2_CFG_DB* cfg_db,
                                                  const DYGR_PLACE_INFO* place_info, const DYGR_ROUTE_INFO* route_info,
                                                  const DYGR_PLACE_HIERARCHY* hier_info, DEV_ELEMENT_ENUM block_kind,
                                                  unsigned int gid, int node_id) {
    U2B2_CONFIG* config = config_of_place_block(device, cfg_db, place_info, hier_info, block_kind,
                                                route_info->get_place_block_for_blc_ports_and_res(gid, false));
    if (config != nullptr) trigger(config, node_id);
}

void CLK_TRANSLATOR_UTILS::detect_blc_routing(const U2B2_RE_TO_TREE_ID_CACHE* cache,
                                              const CDB_RE_ROUTING_INCREMENTAL_DB* diff, const DBCM_DEVICE* device,
                                              const U2B2_CFG_DB* cfg_db, const DYGR_PLACE_INFO* place_info,
                                              const DYGR_ROUTE_INFO* route_info, const DYGR_PLACE_HIERARCHY* hier_info,
                                              DEV_ELEMENT_ENUM block_kind) {
    // Triggering a gid: the configuration of the element's place block,
    // found once per place block of the walk.
    // Nodes of one tree mostly lie in one block: the last block is kept apart.
    std::unordered_map<DEV_GLOBAL_ID, U2B2_CONFIG*> config_of_block;
    bool has_last = false;
    DEV_GLOBAL_ID last_place = DEV_ILLEGAL_GLOBAL_ID;
    U2B2_CONFIG* last_config = nullptr;
    const auto trigger_gid = [&](unsigned int gid, int node_id) {
        const DEV_GLOBAL_ID place_gid = route_info->get_place_block_for_blc_ports_and_res(gid, false);
        if (!has_last || place_gid != last_place) {
            auto [it, added] = config_of_block.try_emplace(place_gid, nullptr);
            if (added) it->second = config_of_place_block(device, cfg_db, place_info, hier_info, block_kind, place_gid);
            has_last = true;
            last_place = place_gid;
            last_config = it->second;
        }
        if (last_config != nullptr) trigger(last_config, node_id);
    };
    if (diff == nullptr) {
        if (cache == nullptr) return;
        for (auto it = cache->cbegin(); it != cache->cend(); ++it) trigger_gid(it->first, it->second);
        return;
    }
    U2B2_CLK_CHECK(cache != nullptr, "routing");
    const std::vector<int>& removed = diff->get_removed_subtree_roots();
    const std::vector<int>& added = diff->get_added_subtree_roots();
    const KTL::DENSE_HASH_SET<std::uint32_t>& kept = diff->get_kept_edge_sinks();
    // The gids that trigger are gathered in small batches and their cache
    // lookups made together: independent lookups overlap their memory
    // latency, where one lookup per visited node waits for each in turn.
    // The triggers then run in the walk's order, so every configuration sees
    // the same calls as with one lookup per node.
    constexpr std::size_t k_batch = 64;
    std::uint32_t batch_gids[k_batch];
    int batch_ids[k_batch];
    std::size_t batch_size = 0;
    const auto flush = [&] {
        const std::size_t count = std::exchange(batch_size, 0);
        for (std::size_t i = 0; i < count; ++i) batch_ids[i] = cache->get_cdb_re_routing_id(batch_gids[i]);
        for (std::size_t i = 0; i < count; ++i) trigger_gid(batch_gids[i], batch_ids[i]);
    };
    const auto edge_rule = [&](std::int32_t node, std::int32_t parent) {
        if (!is_routing_element(node) || !is_routing_element(parent)) return;
        const auto gid = static_cast<std::uint32_t>(node);
        if (kept.contains(gid)) return;
        if (route_info->get_top_level_graph_from_edge(static_cast<std::uint32_t>(parent), gid, 0) != 1) return;
        batch_gids[batch_size++] = gid;
        if (batch_size == k_batch) flush();
    };
    // A walk that stops on an error (an id the snapshot does not hold throws
    // "Key not found") first triggers what was found before it.
    try {
        const SNAPSHOT_VIEW before{&diff->get_pre_diff_routing()};
        for (const int root : removed) {
            before.payload(root);
            walk_pre_order(before, root,
                           [&](int node, int parent) { edge_rule(before.payload(node), before.payload(parent)); });
        }
        const CURRENT_VIEW after{diff->get_routing()};
        for (const int root : added) {
            walk_pre_order(after, root,
                           [&](int node, int parent) { edge_rule(after.payload(node), after.payload(parent)); });
        }
    } catch (...) {
        flush();
        throw;
    }
    flush();
}

void CLK_TRANSLATOR_UTILS::set_if_valid_and_missing_recursive(DBCM_INSTANCE& root, KSYM name, KSYM value) {
    // Both must be BCM-namespace symbols (the symbol service's error otherwise).
    const KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> bcm_name(name);
    const KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> bcm_value(value);
    std::deque<DBCM_INSTANCE> queue{root};
    while (!queue.empty()) {
        DBCM_INSTANCE bcm_instance = queue.front();
        queue.pop_front();
        if (bcm_instance.is_valid()) {
            const DBCM_TREE* tree = bcm_instance.get_chip()->get_device()->get_tree();
            for (const std::int32_t child : tree->get_child_ids(bcm_instance.get_id())) {
                const KSYM child_name = tree->get_symbol(child).get_symbol();
                U2B2_CLK_CHECK(bcm_instance.has_child_instance(child_name),
                               "bcm_instance.has_child_instance(itr->first)");
                queue.push_back(bcm_instance.get_child_instance(child_name));
            }
        }
        bcm_instance.set_symbol_if_valid_and_missing(bcm_name.get_symbol(), bcm_value.get_symbol());
    }
}

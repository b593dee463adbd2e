// Stateless helpers that the BR clock translators and the clock BCM
// translator share: the top-level clock inputs of the clock blocks, the
// routing-store nodes of routing elements, port types and sub-block names
// of the routing and placement graphs, settings dumps, a setting made over
// a whole instance subtree, and the detection of the blocks that (changed)
// BLC routing passes through.
//
//     CLK_TOP_LEVEL_INPUTS_MAP inputs;
//     CLK_TRANSLATOR_UTILS::get_top_level_input_ports(kind, route_info, inputs);
//     std::vector<int> routed;
//     CLK_TRANSLATOR_UTILS::get_routed_cdb_re_ids(cache, inputs.at({x, y, z}), routed);
//     CLK_TRANSLATOR_UTILS::detect_blc_routing(cache, diff, device, cfg_db, place, route, hier, block_kind);
//
// Every failed check is an internal error of "db/u2b2_clk/clk_translator_utils".
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/dev/dev_fwd.h"
#include "platform/ksym/ksym.h"

class CDB_RE_ROUTING_INCREMENTAL_DB;
class DBCM_CHIP;
class DBCM_DEVICE;
class DBCM_INSTANCE;
class DYGR_PLACE_HIERARCHY;
class DYGR_PLACE_INFO;
class DYGR_ROUTE_INFO;
class U2B2_CFG_DB;
class U2B2_RE_TO_TREE_ID_CACHE;

// The seed hash of an (x, y, z) location: from seed 0, for x, y and z in
// turn, seed ^= value + 0x9e3779b9 + (seed << 6) + (seed >> 2) with the value
// sign-extended to 64 bits.
struct CLK_LOCATION_HASH {
    std::size_t operator()(const std::tuple<int, int, int>& key) const noexcept {
        std::uint64_t seed = 0;
        for (const int v : {std::get<0>(key), std::get<1>(key), std::get<2>(key)}) {
            seed ^= static_cast<std::uint64_t>(static_cast<std::int64_t>(v)) + 0x9e3779b9u + (seed << 6) + (seed >> 2);
        }
        return static_cast<std::size_t>(seed);
    }
};

// (x, y, z) of a block -> the gids of the input-port elements found there,
// in the order found.
using CLK_TOP_LEVEL_INPUTS_MAP =
    std::unordered_map<std::tuple<int, int, int>, std::vector<unsigned int>, CLK_LOCATION_HASH>;

class CLK_TRANSLATOR_UTILS {
  public:
    CLK_TRANSLATOR_UTILS() = delete;

    // Appends every element of `kind` that is an input port (port type 1) of
    // a configuration block to the list at its (x, y, z); other port types
    // are passed over. The map is not cleared.
    static void get_top_level_input_ports(DEV_ELEMENT_ENUM kind, const DYGR_ROUTE_INFO* route_info,
                                          CLK_TOP_LEVEL_INPUTS_MAP& inputs);
    // Appends the routing-store node of every gid the cache holds, in input
    // order; gids it does not hold (and every gid, without a cache) are left out.
    static void get_routed_cdb_re_ids(std::shared_ptr<const U2B2_RE_TO_TREE_ID_CACHE> cache,
                                      const std::vector<unsigned int>& gids, std::vector<int>& routed);
    // The block-port type of element `gid` (1 input, 2 output).
    static int get_port_type(unsigned int gid, const DYGR_ROUTE_INFO* route_info);
    // The lower-case instance name of placement block `gid` within its
    // enclosing block; "" for a block no other block contains.
    static std::string get_instance_name(unsigned int gid, const DYGR_PLACE_INFO* place_info);
    // Writes the settings of `instance_id` and below to "<base_name>.txt"
    // (nothing when the file cannot be opened).
    static void dump_bcm_data(std::string base_name, DBCM_CHIP* chip, int instance_id);
    // Marks the configuration of the block that element `gid` belongs to
    // when that block is of `block_kind`: node `node_id` becomes one of its
    // BLC routing ids, or, for -1 (an element the routing-id cache does not
    // hold), it is only marked as having content.
    static void trigger_config_for_gid(const DBCM_DEVICE* device, const U2B2_CFG_DB* cfg_db,
                                       const DYGR_PLACE_INFO* place_info, const DYGR_ROUTE_INFO* route_info,
                                       const DYGR_PLACE_HIERARCHY* hier_info, DEV_ELEMENT_ENUM block_kind,
                                       unsigned int gid, int node_id);
    // Triggers the configurations of the blocks of `block_kind` that BLC
    // routing passes through: without a difference every cached element;
    // with one, each element-to-element edge of top-level graph 1 of the
    // removed routing (in the snapshot), then of the added routing, that is
    // not one of the difference's unchanged edges.
    static void detect_blc_routing(const U2B2_RE_TO_TREE_ID_CACHE* cache, const CDB_RE_ROUTING_INCREMENTAL_DB* diff,
                                   const DBCM_DEVICE* device, const U2B2_CFG_DB* cfg_db,
                                   const DYGR_PLACE_INFO* place_info, const DYGR_ROUTE_INFO* route_info,
                                   const DYGR_PLACE_HIERARCHY* hier_info, DEV_ELEMENT_ENUM block_kind);
    // Sets `name` to `value`, breadth first over `root` and its descendants,
    // wherever the instance has the setting and it holds no value yet.
    static void set_if_valid_and_missing_recursive(DBCM_INSTANCE& root, KSYM name, KSYM value);
};

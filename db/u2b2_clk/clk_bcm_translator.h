// The clock BCM translator: configures the clock multiplexers and the power
// of the configuration-model instances along routed clock trees.
//
// translate_muxes walks the routed clock network breadth first from the
// given routing-store nodes, carrying with every node the instance the walk
// is in and how many entered block levels had no child instance: an input
// port that fails the routing graph's BLC-element test enters the block's
// child instance (or counts a level), an output port that fails it leaves
// again, every instance reached through an input port is powered up, and a
// multiplexer element (two fan-ins or more) not in the skip set selects the
// input the clock arrives through and is powered up with everything below
// it. Where the routing ends in a block holding an atom, the walk goes on
// from the routing of the atom's outputs.
//
//     CLK_BCM_TRANSLATOR::translate_muxes(config, chip, view, roots, top, skip, muxes, power, atoms, cache,
//                                         route_info, place_info);
//
// Beside it: the power pass and the default-value pass over an instance
// tree, and the (place block, instance) pairs of chosen block kinds below a
// block. Every failed check is an internal error of
// "db/u2b2_clk/clk_bcm_translator".
#pragma once

#include <deque>
#include <memory>
#include <queue>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "db/cdb_re/cdb_re_routing_network_view.h"
#include "db/u2b2_clk/clk_bcm_settings_config.h"
#include "platform/dbcm/dbcm_chip.h"
#include "platform/dev/dev_fwd.h"

class DYGR_PLACE_HIERARCHY;
class DYGR_PLACE_INFO;
class DYGR_ROUTE_INFO;
class U2B2_CONFIG;
class U2B2_RE_TO_TREE_ID_CACHE;

class CLK_BCM_TRANSLATOR {
  public:
    CLK_BCM_TRANSLATOR() = delete;

    using VIEW = CDB_RE_NETWORK_VIEW<CDB_RE_ROUTING, CDB_RE_ROUTING::DYGR_SUBGRAPH_PRED>;
    // (entered levels without a child instance, current instance)
    using BCM_INFO = std::pair<int, DBCM_INSTANCE>;
    // (from node, node, BCM info)
    using WALK_ELEMENT = std::tuple<int, int, BCM_INFO>;
    using WALK_QUEUE = std::queue<WALK_ELEMENT, std::deque<WALK_ELEMENT>>;
    using POWER_TABLE = std::vector<CLK_BCM_SETTINGS_CONFIG::BCM_POWER_SETTING>;
    using PAIRS = std::unordered_map<DEV_ELEMENT_ENUM, std::vector<std::pair<unsigned int, DBCM_INSTANCE>>>;

    static void translate_muxes(U2B2_CONFIG* config, DBCM_CHIP* chip, VIEW view, const std::vector<int>& roots,
                                DBCM_INSTANCE& top, const std::unordered_set<unsigned int>& skip,
                                const CLK_BCM_SETTINGS_CONFIG::MUX_INPUT_TO_BCM_SETTINGS_MAP& muxes,
                                const POWER_TABLE& power, const std::unordered_map<unsigned int, unsigned int>& atoms,
                                std::shared_ptr<const U2B2_RE_TO_TREE_ID_CACHE> cache,
                                const DYGR_ROUTE_INFO* route_info, const DYGR_PLACE_INFO* place_info);
    // Queues the view children of `node`, or at a leaf in a block with an
    // atom, the routing of the atom's outputs.
    static void populate_queue(WALK_QUEUE& queue, int node, unsigned int block, BCM_INFO info, const VIEW& view,
                               const std::unordered_map<unsigned int, unsigned int>& atoms,
                               const std::shared_ptr<const U2B2_RE_TO_TREE_ID_CACHE>& cache, U2B2_CONFIG* config,
                               const DYGR_ROUTE_INFO* route_info);
    // Sets the select attribute of `mux` to the input that element `driver` is.
    static void configure_mux(DBCM_INSTANCE& mux, unsigned int driver,
                              const CLK_BCM_SETTINGS_CONFIG::MUX_INPUT_TO_BCM_SETTINGS_MAP& muxes,
                              const DYGR_ROUTE_INFO* route_info);
    // The power rows' up or down values, where the instance has the
    // attribute and it holds no value yet.
    static void set_bcm_power(DBCM_INSTANCE& instance, const POWER_TABLE& power, bool power_up);
    // set_bcm_power over `root` and its descendants, breadth first.
    static void set_power_settings_for_bcms(DBCM_INSTANCE& root, const POWER_TABLE& power, bool power_up);
    // The default values over `root` and its descendants, breadth first.
    static void initialize_bcm_settings(DBCM_INSTANCE& root, bool overwrite);
    // Appends the (place block, instance) pairs of the kinds of interest at
    // and below `gid`, breadth first, following child blocks whose instance
    // names are children of their parent's instance.
    static void get_blc_bcm_pairs_of_interests(PAIRS& pairs, unsigned int gid, DBCM_INSTANCE instance,
                                               const std::unordered_set<DEV_ELEMENT_ENUM>& kinds,
                                               const DYGR_PLACE_HIERARCHY* hier_info,
                                               const DYGR_PLACE_INFO* place_info);
};

// Placement and routing questions about device routing elements: an element
// kind's category, whether a node is global routing, whether an element
// connects blocks (inter-block routing), whether a kind is a routing-register
// (hyper-register) kind, and the element kind of a routing element's gid.
//
// The queries hold no state; they read the device's element descriptions and
// the routing graph only, and may run on any thread that may read those.
//
//     const DEV_BASIC_INFO& info = *device->get_basic_info();
//     DEV_ELEMENT_ENUM kind = CDB_RE_PR_NODE_QUERIES::get_element_enum(*route_info, gid);
//     if (CDB_RE_PR_NODE_QUERIES::is_inter_block_gid(info, &global_nodes, family, kind, gid)) ...
#pragma once

#include <cstdint>

#include "ktl/ktl_dense_hash_set.h"
#include "platform/dev/dev_fwd.h"

class DEV_BASIC_INFO;
class DYGR_ROUTE_INFO;

// The gids of a design's global routing nodes; an element in the set is not
// inter-block routing.
using CDB_RE_GLOBAL_NODE_SET = KTL::DENSE_HASH_SET<std::uint32_t>;

class CDB_RE_PR_NODE_QUERIES {
  public:
    // The category of element kind `kind` (integer datum 20 of its
    // description); 0 for a kind the device describes without one, or does
    // not describe at all.
    static int get_element_category(const DEV_BASIC_INFO& info, DEV_ELEMENT_ENUM kind);

    // Global routing: category 8, or category 9 in family 50.
    static bool get_is_node_global(const DEV_BASIC_INFO& info, DEV_FAMILY_ENUM family, DEV_ELEMENT_ENUM kind);

    // The element kind of the routing element `gid`. A gid the graph does not
    // know is the internal error "rt_el != NULL"; no active routing graph is
    // the graph's "m_active.is_valid()".
    static DEV_ELEMENT_ENUM get_element_enum(const DYGR_ROUTE_INFO& route_info, std::uint32_t gid);

    // Whether element `gid` of kind `kind` is inter-block routing: not for
    // the categories and kinds that stay inside a block, nor for a gid in
    // `global_nodes` (null or empty: no global nodes).
    static bool is_inter_block_gid(const DEV_BASIC_INFO& info, const CDB_RE_GLOBAL_NODE_SET* global_nodes,
                                   DEV_FAMILY_ENUM family, DEV_ELEMENT_ENUM kind, std::uint32_t gid);

    // The routing-register kinds 1929, 1930 and 1931.
    static bool is_hipi_type(DEV_ELEMENT_ENUM kind);

    // False for the routing-register kinds and kinds 270 and 311.
    static bool is_inter_block_element(DEV_ELEMENT_ENUM kind);
};

// A die of `side` x `side` tiles with one logic-cell block in each of the
// first `tiles` tiles, whose `ports` block ports form a binary tree: port 0
// is the tree's input and port k > 0 hangs below port (k - 1) / 2. The
// detection and output-port-map cases route one tree per block over it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "db/cdb_atom/cdb_atom_netlist.h"
#include "db/cdb_atom/test/cdb_atom_test_atoms.h"
#include "db/cdb_re/cdb_re_routing_incremental_db.h"
#include "platform/dygr/dygr_block_ports.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/u2b2/u2b2_re_to_tree_id_cache.h"

inline DYGR_DIE_PARAMS u2b2_clk_port_tree_die(int side, std::size_t tiles, int ports) {
    DYGR_DIE_PARAMS params;
    params.m_x_extent = side;
    params.m_y_extent = side;
    auto block = std::make_shared<DYGR_BLOCK_TEMPLATE>();
    block->m_block_kind = DEV_ELEMENT_LCELL;
    for (int k = 0; k < ports; ++k) {
        block->m_ports.push_back({"n[" + std::to_string(k) + "]", k == 0 ? BLC_PORT_TYPE_IN : BLC_PORT_TYPE_OUT,
                                  DEV_ELEMENT_LCELL, k, true});
        if (k > 0) block->m_edges.emplace_back(static_cast<std::uint32_t>((k - 1) / 2), static_cast<std::uint32_t>(k));
    }
    for (std::size_t t = 0; t < tiles; ++t) {
        params.m_block_instances.push_back({block, static_cast<DEV_GLOBAL_ID>(t * params.m_lcells_per_tile)});
    }
    return params;
}

// The routing over such a die: a flip-flop per tile drives its block's port
// tree, tile t at (t % side, t / side); every tree is changed routing of the
// diff (performed) and the routing-id cache knows each node. `each(t, k,
// node)` sees port k of tile t as routed.
struct U2B2_CLK_PORT_TREE_ROUTING {
    CDB_ATOM_NETLIST atoms;
    CDB_RE_ROUTING routing;
    std::unique_ptr<CDB_RE_ROUTING_INCREMENTAL_DB> diff;
    U2B2_RE_TO_TREE_ID_CACHE cache;

    template <typename EACH>
    U2B2_CLK_PORT_TREE_ROUTING(const DYGR_ROUTE_INFO& ri, int side, std::size_t tiles, int ports, EACH each) {
        routing.attach_atom_netlist(&atoms, CDB_TRAVERSE::LOCAL);
        std::vector<const CDB_ATOM_OTERM*> sources;
        for (std::size_t t = 0; t < tiles; ++t) {
            CDB_ATOM_NODE* ff = cdb_atom_test::make_ff();
            atoms.add_node(ff);
            sources.push_back(ff->get_output_term_by_type(DB_OPORT_REGOUT, 0));
        }
        diff = std::make_unique<CDB_RE_ROUTING_INCREMENTAL_DB>(&routing);
        for (const CDB_ATOM_OTERM* q : sources) diff->mark_oterm_with_changing_routing(q);
        std::vector<int> nodes(static_cast<std::size_t>(ports));
        for (std::size_t t = 0; t < tiles; ++t) {
            const int x = static_cast<int>(t % static_cast<std::size_t>(side));
            const int y = static_cast<int>(t / static_cast<std::size_t>(side));
            const int source = routing.insert_source(sources[t]).first;
            for (int k = 0; k < ports; ++k) {
                const DEV_GLOBAL_ID gid = ri.get_gid(DEV_ELEMENT_LCELL, x, y, 0, k);
                const int parent = k == 0 ? source : nodes[static_cast<std::size_t>((k - 1) / 2)];
                const int node = routing.append_child(parent, gid & 0x7FFFFFFFu);
                nodes[static_cast<std::size_t>(k)] = node;
                cache.add(gid, node);
                each(t, k, node);
            }
        }
        diff->perform_diff();
    }
};

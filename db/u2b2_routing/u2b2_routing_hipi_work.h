// The work lists that both routing translators' hyper-register passes start
// from: the hyper-register atoms that set_hipi translates, and the removed
// hyper-register edges of the core routing fabric that unset_hipi resets.
//
//     for (const CDB_ATOM_NODE* atom : u2b2_hipi_atoms(netlist, atoms_by_id)) ...
//     for (const auto& [src, dst] : u2b2_removed_hipi_edges(*route_info, *diff, debug)) ...
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "db/cdb_atom/cdb_atom_iterators.h"
#include "db/cdb_atom/cdb_atom_node.h"
#include "db/cdb_re/cdb_re_routing_incremental_db.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "suite/cut/cut_atom_util.h"

// The hyper-register atoms of `atoms_by_id` when it names any, else of the
// flattened netlist (none without one), in that order.
inline std::vector<const CDB_ATOM_NODE*> u2b2_hipi_atoms(const CDB_ATOM_NETLIST* netlist,
                                                         const std::map<std::uint32_t, CDB_ATOM_NODE*>& atoms_by_id) {
    std::vector<const CDB_ATOM_NODE*> atoms;
    if (!atoms_by_id.empty()) {
        for (const auto& [id, atom] : atoms_by_id) {
            if (CUT_ATOM_UTIL::is_hipi_marked_reg(atom)) atoms.push_back(atom);
        }
    } else if (netlist != nullptr) {
        // Without blackboxes the flattened walk yields the atoms of the list
        // that are not virtual, in order: the list is read directly. A list
        // holding a null atom takes the walk, which reports it.
        if (netlist->get_blackboxes().empty()) {
            bool has_null = false;
            // The atoms a few places ahead are asked for while the current
            // one is tested, so that their reads overlap.
            const auto& list = netlist->get_node_list();
            auto ahead = list.begin();
            for (int i = 0; i < 8 && ahead != list.end(); ++i) ++ahead;
            for (const CDB_ATOM_NODE* atom : list) {
                if (ahead != list.end()) {
                    if (*ahead != nullptr) (*ahead)->prefetch();
                    ++ahead;
                }
                if (atom == nullptr) {
                    has_null = true;
                    break;
                }
                if (!atom->is_virtual() && CUT_ATOM_UTIL::is_hipi_marked_reg(atom)) atoms.push_back(atom);
            }
            if (!has_null) return atoms;
            atoms.clear();
        }
        for (const CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
            if (CUT_ATOM_UTIL::is_hipi_marked_reg(atom)) atoms.push_back(atom);
        }
    }
    return atoms;
}

// The (source, destination) gids of the difference's unplaced hyper-register
// edges that lie in the core routing fabric, each named in a debug line when
// `debug` is on, then their count.
inline std::vector<std::pair<std::uint32_t, std::uint32_t>> u2b2_removed_hipi_edges(
    const DYGR_ROUTE_INFO& route_info, const CDB_RE_ROUTING_INCREMENTAL_DB& difference, bool debug) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;
    for (const auto& [src, dst] : difference.get_unplaced_routing_hipi_edges()) {
        if (route_info.get_top_level_graph_from_edge(src, dst, 0) != DYGR_GRAPH_TYPE_CRF) continue;
        pairs.emplace_back(src, dst);
        if (debug) msg_vdebug_impl(MSG_D_LEVEL_2, "Removed HiPI edge: src GID: %u, dst GID: %u\n", src, dst);
    }
    msg_vdebug_impl(MSG_D_LEVEL_2, "Number of routing HiPIs removed %llu\n",
                    static_cast<unsigned long long>(pairs.size()));
    return pairs;
}

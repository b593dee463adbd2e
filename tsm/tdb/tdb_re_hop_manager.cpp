// The routing-hop store of a timing netlist: building hops, binding input
// terminals, erasing trees and subtrees, and merging selected trees.
#include "platform/mem/mem_initializer.h"
#include "tsm/tdb/tdb_annotations.h"
#include "tsm/tdb/tdb_corner_manager.h"

#include <vector>

namespace {
MEM_INITIALIZER s_mem_initializer("TDB");
}  // namespace

int TDB_RE_HOP_MANAGER::add_root_hop(const CDB_ATOM_OTERM* oterm, const TDB_GID_UNATENESS_PAIR& hop) {
    TDB_GID_UNATENESS_PAIR root = hop;
    if (root.m_re_xterm_id == TDB_ILLEGAL_ID) root.m_re_xterm_id = m_num_oterm_ids++;
    const int id = m_re_hops.insert_root(root);
    if (oterm != nullptr) m_oterm_to_re_hop[oterm] = id;
    return id;
}

void TDB_RE_HOP_MANAGER::bind_iterm(const CDB_ATOM_ITERM* iterm, int hop) {
    if (m_re_hops.get_node(hop).m_re_xterm_id == TDB_ILLEGAL_ID)
        m_re_hops.get_node(hop).m_re_xterm_id = m_num_iterm_ids++;
    m_iterm_to_re_hop[iterm] = hop;
}

namespace {

// The input terminals bound to hops of a subtree.
std::vector<const CDB_ATOM_ITERM*> iterms_in_subtree(const TDB_RE_HOP_MANAGER& mgr, int root) {
    std::vector<char> in_tree(static_cast<std::size_t>(mgr.get_num_hops()), 0);
    for (int id : mgr.m_re_hops.pre_order_ids(root)) in_tree[static_cast<std::size_t>(id)] = 1;
    std::vector<const CDB_ATOM_ITERM*> iterms;
    for (const auto& [iterm, hop] : mgr.m_iterm_to_re_hop) {
        if (hop >= 0 && hop < mgr.get_num_hops() && in_tree[static_cast<std::size_t>(hop)]) iterms.push_back(iterm);
    }
    return iterms;
}

}  // namespace

void TDB_RE_HOP_MANAGER::erase_iterm_re_hop(const CDB_ATOM_ITERM* iterm) {
    const int hop = get_re_hop_for_iterm(iterm);
    if (hop == TDB_ILLEGAL_ID) return;
    for (const CDB_ATOM_ITERM* bound : iterms_in_subtree(*this, hop)) m_iterm_to_re_hop.erase(bound);
    m_re_hops.erase(hop);
}

void TDB_RE_HOP_MANAGER::delete_re_tree(const CDB_ATOM_OTERM* oterm, TDB_CORNER_MANAGER* corners) {
    auto it = m_oterm_to_re_hop.find(oterm);
    if (it == m_oterm_to_re_hop.end()) return;
    const int root = it->second;
    m_oterm_to_re_hop.erase(it);
    if (!is_live_hop(root)) return;
    std::vector<int> hops;
    for (int id : m_re_hops.pre_order_ids(root)) hops.push_back(id);
    if (corners != nullptr) {
        for (const auto& pair : corners->get_corners())
            for (int id : hops) pair.second->m_re_hop_delays.erase_re_delay(id);
    }
    for (const CDB_ATOM_ITERM* bound : iterms_in_subtree(*this, root)) m_iterm_to_re_hop.erase(bound);
    m_re_hops.erase(root);
}

void TDB_RE_HOP_MANAGER::merge(const TDB_RE_HOP_MANAGER& src,
                               const KTL_INT_SET_T<int, std::map<int, unsigned long long>>& selected,
                               TDB_ID_MAPPER& hops, TDB_ID_MAPPER& iterm_ids, TDB_ID_MAPPER& oterm_ids) {
    // Each selected root is copied in pre-order: a parent before its children.
    for (int root : selected) {
        if (!src.is_live_hop(root) || !src.m_re_hops.is_root(root)) continue;
        for (int old_id : src.m_re_hops.pre_order_ids(root)) {
            TDB_GID_UNATENESS_PAIR hop = src.m_re_hops.get_node(old_id);
            const bool is_root = old_id == root;
            const int old_xterm = hop.m_re_xterm_id;
            if (old_xterm != TDB_ILLEGAL_ID) hop.m_re_xterm_id = is_root ? m_num_oterm_ids++ : m_num_iterm_ids++;
            const int new_id = is_root ? m_re_hops.insert_root(hop)
                                       : m_re_hops.append_child(hops.get_new_id(src.m_re_hops.get_parent(old_id)), hop);
            hops.add_mapping(old_id, new_id);
            if (old_xterm != TDB_ILLEGAL_ID)
                (is_root ? oterm_ids : iterm_ids).add_mapping(old_xterm, hop.m_re_xterm_id);
        }
    }
    // The terminals are the same atoms' in both netlists.
    for (const auto& [oterm, hop] : src.m_oterm_to_re_hop) {
        if (const int new_id = hops.find_new_id(hop); new_id != TDB_ILLEGAL_ID) m_oterm_to_re_hop[oterm] = new_id;
    }
    for (const auto& [iterm, hop] : src.m_iterm_to_re_hop) {
        if (const int new_id = hops.find_new_id(hop); new_id != TDB_ILLEGAL_ID) m_iterm_to_re_hop[iterm] = new_id;
    }
}

void TDB_RE_HOP_MANAGER::update_re_tree(const CDB_ATOM_OTERM* oterm, const TDB_RE_HOP_MANAGER& other,
                                        TDB_CORNER_MANAGER* corners) {
    delete_re_tree(oterm, corners);
    auto it = other.m_oterm_to_re_hop.find(oterm);
    if (it == other.m_oterm_to_re_hop.end() || !other.is_live_hop(it->second)) return;
    KTL_INT_SET_T<int, std::map<int, unsigned long long>> root;
    root.insert(it->second);
    TDB_ID_MAPPER hops;
    TDB_ID_MAPPER iterm_ids;
    TDB_ID_MAPPER oterm_ids;
    // Only the terminals of this tree come along.
    TDB_RE_HOP_MANAGER tree;
    tree.m_re_hops = other.m_re_hops;
    tree.m_oterm_to_re_hop[oterm] = it->second;
    for (const CDB_ATOM_ITERM* iterm : iterms_in_subtree(other, it->second))
        tree.m_iterm_to_re_hop[iterm] = other.get_re_hop_for_iterm(iterm);
    merge(tree, root, hops, iterm_ids, oterm_ids);
}

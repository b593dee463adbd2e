// Hop trees leaving and entering the store: subtree and tree deletion, the
// update of a tree from a fresh store, duplication, and the extraction of
// one driver-to-sink path.
#include <map>
#include <utility>
#include <vector>

#include "db/cdb_atom/cdb_atom_iterm.h"
#include "db/cdb_atom/cdb_atom_logical_port.h"
#include "db/cdb_atom/cdb_atom_node.h"
#include "db/cdb_atom/cdb_atom_oterm.h"
#include "tsm/tdb/tdb_check.h"
#include "platform/u2b2/u2b2_port_map_db.h"
#include "tsm/tdb/tdb_annotations.h"
#include "tsm/tdb/tdb_corner.h"
#include "tsm/tdb/tdb_corner_manager.h"

#define TDB_SOURCE_UNIT "tsm/tdb/tdb_re_hop_manager"

namespace {

using FOREST = TDB_RE_HOP_MANAGER::FOREST;
constexpr int NO_HOP = FOREST::invalid_id;

// The input terminal a non-root hop's term id names in its store, or null.
const CDB_ATOM_ITERM* iterm_of(const TDB_RE_HOP_MANAGER& store, int hop) {
    return store.get_forest().is_root(hop) ? nullptr : store.get_iterm_for_re_hop(hop);
}

}  // namespace

// ---------------------------------------------------------------- deletion
void TDB_RE_HOP_MANAGER::delete_re_subtree(int hop, TDB_CORNER_MANAGER* corners) {
    if (m_callbacks.any()) m_callbacks.deleted_re_tree(*this, hop);
    if (corners != nullptr) {
        for (const auto& entry : corners->get_corners()) entry.second->m_re_hop_delays.delete_re_subtree(*this, hop);
    }
    // Every non-root hop with a term id gives its iterm binding up, inner
    // hops included: an iterm bound to a hop with children (a hyper-register
    // or an unplaced atom) must not keep a binding to an erased hop. The
    // root's oterm binding is its caller's.
    for (int id : m_re_hops.pre_order_ids(hop)) {
        if (m_re_hops.is_root(id)) continue;
        TDB_GID_UNATENESS_PAIR& payload = m_re_hops.get_node(id);
        const int term = payload.m_re_xterm_id;
        if (term == TDB_ILLEGAL_ID) continue;
        if (term >= 0 && static_cast<std::size_t>(term) < m_re_iterm_id_to_iterm.size()) {
            const CDB_ATOM_ITERM*& iterm = m_re_iterm_id_to_iterm[static_cast<std::size_t>(term)];
            if (iterm != nullptr) m_iterm_to_re_hop.erase(iterm);
            iterm = nullptr;
            m_re_iterm_id_free_list.release(term);
        }
        payload.m_re_xterm_id = TDB_ILLEGAL_ID;
    }
    m_re_hops.erase(hop);
}

void TDB_RE_HOP_MANAGER::delete_re_tree(const CDB_ATOM_OTERM* oterm, TDB_CORNER_MANAGER* corners) {
    auto it = m_oterm_to_re_hop.find(oterm);
    if (it == m_oterm_to_re_hop.end()) return;
    const int hop = it->second;
    if (is_live_hop(hop)) {
        const int term = m_re_hops.is_root(hop) ? m_re_hops.get_node(hop).m_re_xterm_id : TDB_ILLEGAL_ID;
        delete_re_subtree(hop, corners);
        if (term >= 0 && static_cast<std::size_t>(term) < m_re_oterm_id_to_oterm.size()) {
            m_re_oterm_id_free_list.release(term);
            m_re_oterm_id_to_oterm[static_cast<std::size_t>(term)] = nullptr;
        }
    }
    m_oterm_to_re_hop.erase(oterm);
}

// ---------------------------------------------------------------- update
namespace {

// Children are matched by gid and, for input-terminal hops, their logical port.
using CHILD_KEY = std::pair<unsigned, U2B2_LOGICAL_PORT>;
struct OLD_NEW_PAIR {
    int m_old = -1;
    int m_new = -1;
};

CHILD_KEY key_of(const TDB_RE_HOP_MANAGER& store, int hop) {
    const CDB_ATOM_ITERM* iterm = iterm_of(store, hop);
    return {store.get_forest().get_node(hop).m_gid,
            iterm != nullptr ? U2B2_LOGICAL_PORT_FACTORY::create(iterm) : U2B2_LOGICAL_PORT{}};
}

}  // namespace

bool TDB_RE_HOP_MANAGER::update_re_tree(const CDB_ATOM_OTERM* oterm, const TDB_RE_HOP_MANAGER& fresh,
                                        TDB_CORNER_MANAGER* corners) {
    const int own = get_re_hop_for_oterm(oterm);
    const int fresh_root = fresh.get_re_hop_for_oterm(oterm);
    if (own != TDB_ILLEGAL_ID && fresh_root != TDB_ILLEGAL_ID &&
        m_re_hops.get_node(own) == fresh.get_forest().get_node(fresh_root)) {
        const bool deleted_none = traverse_changed_re_tree(own, fresh, fresh_root, corners, false);
        const bool added_none = traverse_changed_re_tree(own, fresh, fresh_root, corners, true);
        return deleted_none && added_none;
    }
    delete_re_tree(oterm, corners);
    duplicate_re_tree(fresh, oterm, corners);
    return false;
}

bool TDB_RE_HOP_MANAGER::traverse_changed_re_tree(int old_re_hop_id, const TDB_RE_HOP_MANAGER& new_re_hops,
                                                  int new_re_hop_id, TDB_CORNER_MANAGER* corners, bool add_pass) {
    // Depth-first over an explicit stack: a tree is as deep as its longest
    // route, too deep for the call stack. A frame is a matched pair of hops
    // with their children paired by key (in key order, taken when the pair
    // is entered) and whether everything below matched so far.
    struct FRAME {
        int m_old;
        std::vector<OLD_NEW_PAIR> m_children;
        std::size_t m_next = 0;
        bool m_unchanged = true;
    };
    const FOREST& theirs = new_re_hops.get_forest();
    std::vector<FRAME> stack;
    const auto enter = [&](int old_hop, int new_hop) {
        if (!(m_re_hops.get_node(old_hop) == theirs.get_node(new_hop))) {
            TDB_FAIL("m_re_hops.get_node(old_re_hop_id) == new_re_hops.get_forest().get_node(new_re_hop_id)");
        }
        std::map<CHILD_KEY, OLD_NEW_PAIR> children;
        for (int child = m_re_hops.get_first_child(old_hop); child != NO_HOP;
             child = m_re_hops.get_next_sibling(child)) {
            children[key_of(*this, child)].m_old = child;
        }
        for (int child = theirs.get_first_child(new_hop); child != NO_HOP; child = theirs.get_next_sibling(child)) {
            children[key_of(new_re_hops, child)].m_new = child;
        }
        FRAME frame{old_hop, {}};
        frame.m_children.reserve(children.size());
        for (const auto& [key, pair] : children) frame.m_children.push_back(pair);
        stack.push_back(std::move(frame));
    };
    enter(old_re_hop_id, new_re_hop_id);
    for (;;) {
        FRAME& frame = stack.back();
        if (frame.m_next == frame.m_children.size()) {
            const bool unchanged = frame.m_unchanged;
            stack.pop_back();
            if (stack.empty()) return unchanged;
            stack.back().m_unchanged = unchanged && stack.back().m_unchanged;
            continue;
        }
        const OLD_NEW_PAIR pair = frame.m_children[frame.m_next++];
        if (pair.m_old != -1 && pair.m_new != -1) {
            enter(pair.m_old, pair.m_new);  // may push a frame: `frame` is not used again here
        } else if (pair.m_new != -1 && add_pass) {
            duplicate_re_subtree(frame.m_old, pair.m_new, new_re_hops, corners);
            frame.m_unchanged = false;
        } else if (pair.m_old != -1 && !add_pass) {
            delete_re_subtree(pair.m_old, corners);
            frame.m_unchanged = false;
        }
    }
}

// ---------------------------------------------------------------- duplication
void TDB_RE_HOP_MANAGER::duplicate_re_tree(const TDB_RE_HOP_MANAGER& source, const CDB_ATOM_OTERM* oterm,
                                           TDB_CORNER_MANAGER* corners) {
    const int source_root = source.get_re_hop_for_oterm(oterm);
    if (source_root == TDB_ILLEGAL_ID) return;
    const int root = duplicate_re_subtree(TDB_ILLEGAL_ID, source_root, source, corners);
    m_re_hops.get_node(root).m_re_xterm_id = TDB_ILLEGAL_ID;
    set_oterm_for_re_hop(oterm, root);
}

int TDB_RE_HOP_MANAGER::duplicate_re_subtree(int parent, int source_hop, const TDB_RE_HOP_MANAGER& source,
                                             TDB_CORNER_MANAGER* corners) {
    const int hop = duplicate_re_subtree_recursive(parent, source_hop, source);
    if (corners != nullptr) {
        for (const auto& entry : corners->get_corners()) entry.second->m_re_hop_delays.populate_re_subtree(*this, hop);
    }
    if (m_callbacks.any()) m_callbacks.created_re_tree(*this, hop);
    return hop;
}

int TDB_RE_HOP_MANAGER::duplicate_re_subtree_recursive(int parent, int source_hop, const TDB_RE_HOP_MANAGER& source) {
    // Copies in pre-order with an explicit stack (deep routing does not deepen
    // the call stack): a hop is made when taken off, its children pushed in
    // reverse so that they are made in sibling order. An input-terminal hop
    // is made (or moved) without its children.
    const FOREST& theirs = source.get_forest();
    int first = TDB_ILLEGAL_ID;
    std::vector<std::pair<int, int>> stack{{parent, source_hop}};  // (new parent, source hop)
    std::vector<int> children;
    while (!stack.empty()) {
        const auto [new_parent, from] = stack.back();
        stack.pop_back();
        const TDB_GID_UNATENESS_PAIR& payload = theirs.get_node(from);
        const auto unateness = static_cast<CDB_UNATENESS_ENUM>(payload.m_unateness);
        int hop;
        if (const CDB_ATOM_ITERM* iterm = iterm_of(source, from)) {
            hop = create_or_move_iterm_re_hop(iterm, payload.m_gid, unateness, new_parent);
        } else {
            hop = create_re_hop(payload.m_gid, unateness, new_parent);
            children.clear();
            for (int child = theirs.get_first_child(from); child != NO_HOP; child = theirs.get_next_sibling(child))
                children.push_back(child);
            for (auto it = children.rbegin(); it != children.rend(); ++it) stack.emplace_back(hop, *it);
        }
        if (first == TDB_ILLEGAL_ID) first = hop;
    }
    return first;
}

// ---------------------------------------------------------------- path extraction
void TDB_RE_HOP_MANAGER::extract_oterm_iterm_path(const TDB_RE_HOP_MANAGER& source, const CDB_ATOM_OTERM* oterm,
                                                  const CDB_ATOM_ITERM* iterm) {
    int child_re_hop = source.get_re_hop_for_iterm(iterm);
    if (child_re_hop == TDB_ILLEGAL_ID) TDB_FAIL("child_re_hop != KGL::INVALID_ID");
    const FOREST& theirs = source.get_forest();
    auto copy_of = [&](int hop) {
        TDB_GID_UNATENESS_PAIR payload = theirs.get_node(hop);
        payload.m_re_xterm_id = TDB_ILLEGAL_ID;
        return payload;
    };
    int copy = m_re_hops.insert_root(copy_of(child_re_hop));
    set_re_hop_for_iterm(iterm, copy);
    for (int parent = theirs.get_parent(child_re_hop); parent != NO_HOP; parent = theirs.get_parent(parent)) {
        const int parent_copy = m_re_hops.insert_root(copy_of(parent));
        for (int child = theirs.get_first_child(parent); child != NO_HOP; child = theirs.get_next_sibling(child)) {
            if (child == child_re_hop) {
                m_re_hops.move_tree_under(parent_copy, copy);
            } else if (source.is_live_hop(child) && tdb_is_re_gid(theirs.get_node(child).m_gid)) {
                m_re_hops.append_child(parent_copy, copy_of(child));
            }
        }
        child_re_hop = parent;
        copy = parent_copy;
    }
    if (source.get_oterm_for_re_hop(child_re_hop) != oterm) {
        TDB_FAIL("src.get_oterm_for_re_hop(child_re_hop) == oterm");
    }
    set_oterm_for_re_hop(oterm, copy);
}

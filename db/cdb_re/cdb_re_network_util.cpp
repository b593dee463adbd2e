// The network merger: conflict resolution and the level-by-level merge of
// routing networks (see cdb_re_network_util.h).
#include "db/cdb_re/cdb_re_network_util.h"

#include <map>
#include <utility>
#include <vector>

#include "platform/msg/msg_vdebug_impl.h"
#include "db/cdb_re/cdb_re_check.h"
#include "db/cdb_re/cdb_re_network.h"
#include "kgl/kgl_forest.h"
#include "platform/mem/mem_initializer.h"

#define CDB_RE_SOURCE_UNIT "db/cdb_re/cdb_re_network_util"

namespace {
// This unit's memory-accounting scope, opened when the library is loaded.
MEM_INITIALIZER s_mem_initializer("CDB_RE");
}  // namespace

// The merger behind CDB_RE_NETWORK_MERGER::get(); internal to the library.
class __attribute__((visibility("hidden"))) CDB_RE_NETWORK_UTIL final : public CDB_RE_NETWORK_MERGER {
  public:
    CDB_RE_NETWORK_UTIL() = default;
    ~CDB_RE_NETWORK_UTIL() override = default;

    CDB_RE_NETWORK* get_re_network() const override { return m_re_network; }
    void set_re_network(CDB_RE_NETWORK* re_network) override;
    bool merge(const CDB_RE_NETWORK& network) override;
    const std::vector<int>& get_conflicts() const override { return m_conflicts; }

  private:
    // Value -> lowest node id of the held network carrying it.
    void populate_gid_cache();
    // Erases every held tree in which a value of `network` sits under another
    // chain of ancestor values; records one conflict per erased tree.
    bool check_and_resolve_merge_conflicts(const CDB_RE_NETWORK& network);
    // Whether the ancestor values of incoming node n and held node h agree
    // level by level up to both roots.
    bool ancestors_agree(const CDB_RE_NETWORK& network, int n, int h) const;
    // A new held node carrying the value of incoming node n, with a copy of
    // n's subtree below it; detached.
    int copy_detached(const CDB_RE_NETWORK& network, int n);

    CDB_RE_NETWORK* m_re_network = nullptr;
    std::vector<int> m_conflicts;
    std::map<int, int> m_gid_cache;
};

CDB_RE_NETWORK_MERGER* CDB_RE_NETWORK_MERGER::get() { return new CDB_RE_NETWORK_UTIL(); }

void CDB_RE_NETWORK_UTIL::set_re_network(CDB_RE_NETWORK* re_network) {
    CDB_RE_CHECK(re_network != nullptr, "re_network");
    m_re_network = re_network;
    populate_gid_cache();
}

void CDB_RE_NETWORK_UTIL::populate_gid_cache() {
    m_gid_cache.clear();
    const CDB_RE_NETWORK& held = *m_re_network;
    for (const int id : held.node_ids()) m_gid_cache.emplace(held.get_node(id), id);
}

bool CDB_RE_NETWORK_UTIL::ancestors_agree(const CDB_RE_NETWORK& network, int n, int h) const {
    const CDB_RE_NETWORK& held = *m_re_network;
    int p = network.get_parent(n);
    int q = held.get_parent(h);
    while (true) {
        if (q == KGL::INVALID_ID) return p == KGL::INVALID_ID;
        if (p == KGL::INVALID_ID) return false;
        if (network.get_node(p) != held.get_node(q)) return false;
        p = network.get_parent(p);
        q = held.get_parent(q);
    }
}

bool CDB_RE_NETWORK_UTIL::check_and_resolve_merge_conflicts(const CDB_RE_NETWORK& network) {
    if (network.num_node_ids() == 0) return true;
    CDB_RE_NETWORK& held = *m_re_network;
    for (const int n : network.node_ids()) {
        const int gid = network.get_node(n);
        const auto found = m_gid_cache.find(gid);
        if (found == m_gid_cache.end()) continue;
        const int h = found->second;
        if (ancestors_agree(network, n, h)) continue;

        int root = h;
        while (held.get_parent(root) != KGL::INVALID_ID) root = held.get_parent(root);
        msg_vdebug_impl(MSG_D_LEVEL_2,
                        "CDB_RE_NETWORK_UTIL: Found conflicting GID in RE network -> GID = %d (Id = %d)!", gid, h);
        msg_vdebug_impl(MSG_D_LEVEL_2,
                        "CDB_RE_NETWORK_UTIL: -> Remove nodes from original tree rooted at GID = %d (Id = %d)",
                        held.get_node(root), root);
        for (const int id : held.pre_order_ids(root)) m_gid_cache.erase(held.get_node(id));
        // Children first (first child first, depth first), the root last:
        // the freed ids come back in the reverse of this order.
        held.erase(root);
        m_conflicts.push_back(gid);
    }
    return true;
}

int CDB_RE_NETWORK_UTIL::copy_detached(const CDB_RE_NETWORK& network, int n) {
    CDB_RE_NETWORK& held = *m_re_network;
    const int copy = held.obtain_node(network.get_node(n));
    KGL::DETAIL::recursively_copy_children(network, n, held, copy, KGL::DETAIL::TRUE_FN());
    return copy;
}

bool CDB_RE_NETWORK_UTIL::merge(const CDB_RE_NETWORK& network) {
    CDB_RE_CHECK(m_re_network != nullptr, "m_re_network");
    check_and_resolve_merge_conflicts(network);

    CDB_RE_NETWORK& held = *m_re_network;
    // (held parent, incoming parent); (none, none) stands for the root lists.
    std::vector<std::pair<int, int>> stack{{KGL::INVALID_ID, KGL::INVALID_ID}};
    while (!stack.empty()) {
        const auto [held_parent, parent] = stack.back();
        stack.pop_back();
        int h = held_parent == KGL::INVALID_ID ? held.get_first_root() : held.get_first_child(held_parent);
        int n = parent == KGL::INVALID_ID ? network.get_first_root() : network.get_first_child(parent);
        while (h != KGL::INVALID_ID && n != KGL::INVALID_ID) {
            const int incoming = network.get_node(n);
            const int present = held.get_node(h);
            if (incoming < present) {
                const int copy = copy_detached(network, n);
                const int before = held.get_prev_sibling(h);
                if (before != KGL::INVALID_ID) {
                    held.connect_after(before, copy);
                } else {
                    // h heads its list: place the copy after h, then h after the copy.
                    held.connect_after(h, copy);
                    held.disconnect(h);
                    held.connect_after(copy, h);
                }
                n = network.get_next_sibling(n);
            } else if (incoming == present) {
                stack.emplace_back(h, n);
                h = held.get_next_sibling(h);
                n = network.get_next_sibling(n);
            } else {
                h = held.get_next_sibling(h);
            }
        }
        for (; n != KGL::INVALID_ID; n = network.get_next_sibling(n)) {
            const int copy = held_parent == KGL::INVALID_ID ? held.insert_root(network.get_node(n))
                                                            : held.append_child(held_parent, network.get_node(n));
            KGL::DETAIL::recursively_copy_children(network, n, held, copy, KGL::DETAIL::TRUE_FN());
        }
    }
    return true;
}

// CDB_RE_NETWORK_VIEW: a routing store seen as a network of routing elements.
//
// Model
// =====
// The view reads the store through its skip view (routing registers hidden).
// A store node belongs to the view when it is live, no register port node, a
// routing element accepted by the filter, and it has a routing-element parent
// or at least one routing-element child in the skip view: a routing element
// between two atom ports (oterm -> R -> iterm) carries no network edge and is
// left out. A view node's parent is its skip-view parent when that belongs to
// the view (-1 otherwise: the node is a view root); its children are its
// skip-view children that belong to the view, in order. View roots come in
// the order of a pre-order walk of the skip view.
//
//     store   O ── 5 ── 6 ── I          view   5 ── 6
//                  └─── 7 ── I                 └─── 7
//
// to_forest() (also the conversion operator) makes the view a
// KGL::FOREST<int, int> of router indices (payload & 0x7FFFFFFF) whose node
// ids are the store's node ids: one record per store record, the ids that
// are not in the view free (pushed in ascending order, the highest on top).
//
// The view holds a reference to the store and computes everything on the
// fly; it must not outlive the store, nor be used while the store is edited.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "db/cdb_re/cdb_re_routing_sys.h"
#include "kgl/kgl_forest.h"
#include "ktl/ktl_always_true_fn.h"
#include "platform/dygr/dygr_route_info.h"

// Walks the skip view of `routing` in pre-order from `root` through its
// subtree, calling fn(id, skip-view parent) for every node (-1 as the
// parent of `root`). Iterative: deep routing needs no stack.
template <typename ROUTING, typename FN>
void cdb_re_routing_walk_skip_subtree(const ROUTING& routing, int root, FN&& fn) {
    const CDB_RE_ROUTING_HIPI_SKIP skip;
    int x = root;
    int parent = routing.get_parent(root, skip);
    fn(x, parent);
    for (;;) {
        const int child = routing.get_first_child(x, skip);
        if (child != KGL::INVALID_ID) {
            parent = x;
            x = child;
            fn(x, parent);
            continue;
        }
        for (;;) {
            if (x == root) return;
            const int sibling = routing.get_next_sibling(x, skip);
            if (sibling != KGL::INVALID_ID) {
                x = sibling;
                fn(x, parent);
                break;
            }
            x = parent;
            parent = routing.get_parent(x, skip);
        }
    }
}

// Walks every tree of the skip view (roots that are no register port node,
// in root order) as above.
template <typename ROUTING, typename FN>
void cdb_re_routing_walk_skip_view(const ROUTING& routing, FN&& fn) {
    const auto& forest = routing.get_forest();
    for (int root = forest.get_first_root(); root != KGL::INVALID_ID; root = forest.get_next_sibling(root)) {
        if (routing.is_hipi_node(root)) continue;
        cdb_re_routing_walk_skip_subtree(routing, root, fn);
    }
}

template <typename ROUTING, typename FILTER = KTL::ALWAYS_TRUE_FN>
class CDB_RE_NETWORK_VIEW {
  public:
    using id_type = typename ROUTING::id_type;
    using network_type = KGL::FOREST<int, int>;

    explicit CDB_RE_NETWORK_VIEW(const ROUTING& routing, FILTER filter = FILTER())
        : m_routing(&routing), m_filter(filter) {}

    const ROUTING& get_routing() const noexcept { return *m_routing; }

    // Whether store node id is a node of the view.
    bool contains(id_type id) const {
        if (!is_candidate(id)) return false;
        const CDB_RE_ROUTING_HIPI_SKIP skip;
        if (is_candidate(m_routing->get_parent(id, skip))) return true;
        for (id_type c = m_routing->get_first_child(id, skip); c != KGL::INVALID_ID;
             c = m_routing->get_next_sibling(c, skip)) {
            if (is_candidate(c)) return true;
        }
        return false;
    }
    // The view parent of a view node; -1 for a view root.
    id_type get_parent(id_type id) const {
        const id_type p = m_routing->get_parent(id, CDB_RE_ROUTING_HIPI_SKIP());
        return is_candidate(p) ? p : id_type(KGL::INVALID_ID);
    }
    // The router index of a view node.
    int get_node(id_type id) const { return static_cast<int>(m_routing->get_payload(id).get_router_index()); }

    // The view as a forest of router indices with the store's node ids.
    network_type to_forest() const;
    operator network_type() const { return to_forest(); }  // NOLINT(google-explicit-constructor)

  private:
    // A live routing element, no register port node, accepted by the filter.
    bool is_candidate(id_type id) const {
        if (id == KGL::INVALID_ID) return false;
        const auto& forest = m_routing->get_forest();
        if (forest.is_free(id) || m_routing->is_hipi_node(id)) return false;
        return m_routing->get_payload(id).is_routing_element() && m_filter(id);
    }

    const ROUTING* m_routing;
    FILTER m_filter;
};

// Every store id first becomes a root of its own (ids are handed out in
// order, so they match); the view's edges are then made in skip-view
// pre-order, which gives every view node its children in order; the ids
// outside the view are freed in ascending order; and the view roots are
// chained in pre-order.
template <typename ROUTING, typename FILTER>
typename CDB_RE_NETWORK_VIEW<ROUTING, FILTER>::network_type CDB_RE_NETWORK_VIEW<ROUTING, FILTER>::to_forest() const {
    const auto& forest = m_routing->get_forest();
    const id_type count = forest.num_node_ids();
    network_type out;
    out.reserve(static_cast<std::size_t>(count));
    std::vector<bool> in_view(static_cast<std::size_t>(count), false);
    for (id_type id = 0; id < count; ++id) {
        const bool member = contains(id);
        in_view[static_cast<std::size_t>(id)] = member;
        out.insert_root(member ? get_node(id) : 0);
    }
    std::vector<id_type> roots;
    cdb_re_routing_walk_skip_view(*m_routing, [&](id_type id, id_type parent) {
        if (!in_view[static_cast<std::size_t>(id)]) return;
        if (parent != KGL::INVALID_ID && in_view[static_cast<std::size_t>(parent)]) {
            out.move_tree_under(parent, id);
        } else {
            roots.push_back(id);
        }
    });
    for (id_type id = 0; id < count; ++id) {
        if (!in_view[static_cast<std::size_t>(id)]) out.erase(id);
    }
    for (std::size_t k = 1; k < roots.size(); ++k) out.disconnect(roots[k]);
    for (std::size_t k = 1; k < roots.size(); ++k) out.connect_after(roots[k - 1], roots[k]);
    return out;
}

// ---------------------------------------------------------------- the view of one top-level graph
//
// CDB_RE_NETWORK_VIEW<CDB_RE_ROUTING, CDB_RE_ROUTING::DYGR_SUBGRAPH_PRED>
// keeps the store's edges (skip view) that belong to one top-level graph of
// the routing graph: the edge from node a to node b is a view edge when b is
// a routing-element node and the routing graph files the edge (payload of a,
// payload of b) under the predicate's graph number. A view root is a
// routing-element node with a view child and no view parent.
//
//     const CDB_RE_ROUTING::DYGR_SUBGRAPH_PRED pred{CDB_RE_ROUTING::get_dygr_route_info(), 1};
//     const CDB_RE_NETWORK_VIEW<CDB_RE_ROUTING, CDB_RE_ROUTING::DYGR_SUBGRAPH_PRED> view(routing, pred);
//     using ITER = decltype(view)::post_order_id_iterator;
//     for (ITER it(view, view.get_first_root()); it != ITER(); ++it) use(*it);
//
// Navigation is computed on the fly from the store; the skip view's
// "Key not found" error (a register pair missing from its table) passes
// through. The walks are iterative.

struct CDB_RE_ROUTING::DYGR_SUBGRAPH_PRED {
    const DYGR_ROUTE_INFO* m_route_info = nullptr;
    std::uint32_t m_graph = 1;

    // Whether the store edge parent -> child is an edge of the graph.
    bool operator()(const CDB_RE_ROUTING& routing, int parent, int child) const {
        if (parent == KGL::INVALID_ID || child == KGL::INVALID_ID) return false;
        const CDB_RE_ROUTING_PAYLOAD to = routing.get_payload(child);
        if (!to.is_routing_element()) return false;
        const auto from = static_cast<DEV_GLOBAL_ID>(routing.get_payload(parent).m_id);
        return static_cast<std::uint32_t>(m_route_info->get_top_level_graph_from_edge(from, to.get_gid(), 0)) ==
               m_graph;
    }
};

template <>
class CDB_RE_NETWORK_VIEW<CDB_RE_ROUTING, CDB_RE_ROUTING::DYGR_SUBGRAPH_PRED> {
  public:
    using id_type = CDB_RE_ROUTING::id_type;
    using predicate_type = CDB_RE_ROUTING::DYGR_SUBGRAPH_PRED;
    class post_order_id_iterator;

    CDB_RE_NETWORK_VIEW(const CDB_RE_ROUTING& routing, predicate_type pred) : m_routing(&routing), m_pred(pred) {}

    const CDB_RE_ROUTING& get_routing() const noexcept { return *m_routing; }
    // The edge test: pred(routing, parent, child) holds for a view edge. A
    // walk over a routing-element node's store children (skip view) that
    // keeps those passing it lists the node's view children, testing each
    // edge once.
    const predicate_type& get_predicate() const noexcept { return m_pred; }

    // A routing element's node: payload negative and not -1.
    bool is_routing_element(id_type id) const {
        return id != KGL::INVALID_ID && m_routing->get_payload(id).is_routing_element();
    }
    // The store parent when the edge to it is a view edge; -1 otherwise.
    id_type get_parent(id_type id) const {
        const id_type p = m_routing->get_parent(id, CDB_RE_ROUTING_HIPI_SKIP());
        return is_routing_element(p) && m_pred(*m_routing, p, id) ? p : id_type(KGL::INVALID_ID);
    }
    // The first store child, in sibling order, joined by a view edge; -1 for none.
    id_type get_first_child(id_type id) const {
        const CDB_RE_ROUTING_HIPI_SKIP skip;
        for (id_type c = m_routing->get_first_child(id, skip); c != KGL::INVALID_ID;
             c = m_routing->get_next_sibling(c, skip)) {
            if (m_pred(*m_routing, id, c)) return c;
        }
        return KGL::INVALID_ID;
    }
    // With a view parent: the next store sibling joined to it by a view
    // edge. Without: the next view root in the pre-order of the forest (the
    // subtree of `id` first). -1 for none.
    id_type get_next_sibling(id_type id) const {
        const CDB_RE_ROUTING_HIPI_SKIP skip;
        const id_type parent = get_parent(id);
        if (parent != KGL::INVALID_ID) {
            for (id_type s = m_routing->get_next_sibling(id, skip); s != KGL::INVALID_ID;
                 s = m_routing->get_next_sibling(s, skip)) {
                if (m_pred(*m_routing, parent, s)) return s;
            }
            return KGL::INVALID_ID;
        }
        for (id_type x = next_in_pre_order(id); x != KGL::INVALID_ID; x = next_in_pre_order(x)) {
            if (is_root(x)) return x;
        }
        return KGL::INVALID_ID;
    }
    // Whether `id` is a view root.
    bool is_root(id_type id) const {
        return is_routing_element(id) && get_first_child(id) != KGL::INVALID_ID && get_parent(id) == KGL::INVALID_ID;
    }
    // The first view root of the forest in pre-order, from the first store
    // root that is no register node; -1 for a view without roots.
    id_type get_first_root() const {
        const auto& forest = m_routing->get_forest();
        id_type x = forest.get_first_root();
        while (x != KGL::INVALID_ID && m_routing->is_hipi_node(x)) x = forest.get_next_sibling(x);
        for (; x != KGL::INVALID_ID; x = next_in_pre_order(x)) {
            if (is_root(x)) return x;
        }
        return KGL::INVALID_ID;
    }
    // The leftmost view leaf below `id` (`id` itself without view children).
    id_type get_leftmost_leaf(id_type id) const {
        for (id_type c = get_first_child(id); c != KGL::INVALID_ID; c = get_first_child(id)) id = c;
        return id;
    }

  private:
    // The store's pre-order (skip view) after `id`: first child, next
    // sibling, then the next sibling of the nearest ancestor having one.
    id_type next_in_pre_order(id_type id) const {
        const CDB_RE_ROUTING_HIPI_SKIP skip;
        const id_type child = m_routing->get_first_child(id, skip);
        if (child != KGL::INVALID_ID) return child;
        for (id_type x = id; x != KGL::INVALID_ID; x = m_routing->get_parent(x, skip)) {
            const id_type sibling = m_routing->get_next_sibling(x, skip);
            if (sibling != KGL::INVALID_ID) return sibling;
        }
        return KGL::INVALID_ID;
    }

    const CDB_RE_ROUTING* m_routing;
    predicate_type m_pred;
};

// Post-order over the view from the leftmost view leaf of a start node; it
// runs on into the following view trees (a view root's next sibling is the
// next view root) and ends (equal to the default iterator) after the last.
class CDB_RE_NETWORK_VIEW<CDB_RE_ROUTING, CDB_RE_ROUTING::DYGR_SUBGRAPH_PRED>::post_order_id_iterator {
  public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = id_type;
    using difference_type = std::ptrdiff_t;
    using pointer = const id_type*;
    using reference = id_type;

    post_order_id_iterator() = default;
    // Starts at the leftmost view leaf of `start` (the end for -1).
    post_order_id_iterator(const CDB_RE_NETWORK_VIEW& view, id_type start)
        : m_view(&view), m_id(start == KGL::INVALID_ID ? start : view.get_leftmost_leaf(start)) {}

    id_type operator*() const noexcept { return m_id; }
    post_order_id_iterator& operator++() {
        const id_type sibling = m_view->get_next_sibling(m_id);
        m_id = sibling != KGL::INVALID_ID ? m_view->get_leftmost_leaf(sibling) : m_view->get_parent(m_id);
        return *this;
    }
    post_order_id_iterator operator++(int) {
        post_order_id_iterator old = *this;
        ++*this;
        return old;
    }
    bool operator==(const post_order_id_iterator& o) const noexcept { return m_id == o.m_id; }
    bool operator!=(const post_order_id_iterator& o) const noexcept { return m_id != o.m_id; }

  private:
    const CDB_RE_NETWORK_VIEW* m_view = nullptr;
    id_type m_id = KGL::INVALID_ID;
};

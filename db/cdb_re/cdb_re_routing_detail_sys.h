// The inline and template parts of CDB_RE_ROUTING's views: the view filters,
// the id ranges, the pre-order and leaf iterators in either view, and the
// split-view class. db/cdb_re/cdb_re_routing_sys.h includes it after the
// class; included first, it includes the class itself.
//
// The iterators hold a store pointer and node ids only; each step is a few
// field reads, plus a corresponding-node look-up at register port nodes in
// the skip view (which passes std::out_of_range "Key not found" on).
#pragma once

#include <iterator>

#include "db/cdb_re/cdb_re_routing_sys.h"

// ---------------------------------------------------------------- filters

template <>
struct CDB_RE_ROUTING::VIEW_FILTER<CDB_RE_ROUTING_HIPI_SPLIT> {
    const CDB_RE_ROUTING* m_routing = nullptr;
    bool operator()(int) const noexcept { return true; }
};

// HIPI_SKIP_FILTER: rejects register port nodes.
template <>
struct CDB_RE_ROUTING::VIEW_FILTER<CDB_RE_ROUTING_HIPI_SKIP> {
    const CDB_RE_ROUTING* m_routing = nullptr;
    bool operator()(int id) const noexcept { return !m_routing->is_hipi_node(id); }
};

using CDB_RE_ROUTING_HIPI_SKIP_FILTER = CDB_RE_ROUTING::VIEW_FILTER<CDB_RE_ROUTING_HIPI_SKIP>;

template <typename VIEW>
CDB_RE_ROUTING::node_id_range<VIEW> CDB_RE_ROUTING::node_ids() const {
    return node_id_range<VIEW>(m_forest.node_ids_begin(), m_forest.node_ids_end(), VIEW_FILTER<VIEW>{this});
}

template <typename VIEW>
CDB_RE_ROUTING::root_id_range<VIEW> CDB_RE_ROUTING::root_ids() const {
    return root_id_range<VIEW>(m_forest.root_ids_begin(), m_forest.root_ids_end(), VIEW_FILTER<VIEW>{this});
}

// ---------------------------------------------------------------- pre-order

// {store, current id}; -1 is the end. Increment walks the view in pre-order
// across trees; decrement steps back (from the end: to the last node of the
// view's last tree).
template <typename VIEW>
class CDB_RE_ROUTING::pre_order_id_iterator {
  public:
    using iterator_category = std::bidirectional_iterator_tag;
    using value_type = int;
    using difference_type = std::ptrdiff_t;
    using reference = int;
    using pointer = void;

    pre_order_id_iterator() noexcept = default;
    pre_order_id_iterator(const CDB_RE_ROUTING* routing, int id) noexcept : m_routing(routing), m_id(id) {}

    int operator*() const noexcept { return m_id; }
    pre_order_id_iterator& operator++() {
        const VIEW view;
        int c = m_routing->get_first_child(m_id, view);
        if (c == KGL::INVALID_ID) {
            c = m_routing->get_next_sibling(m_id, view);
            int p = m_routing->get_parent(m_id, view);
            while (c == KGL::INVALID_ID && p != KGL::INVALID_ID) {
                c = m_routing->get_next_sibling(p, view);
                p = m_routing->get_parent(p, view);
            }
        }
        m_id = c;
        return *this;
    }
    pre_order_id_iterator operator++(int) {
        pre_order_id_iterator old = *this;
        ++*this;
        return old;
    }
    pre_order_id_iterator& operator--() {
        const VIEW view;
        int r;
        if (m_id == KGL::INVALID_ID) {
            r = m_routing->last_root_from(m_routing->m_forest.get_last_root(), view);
        } else {
            r = m_routing->get_prev_sibling(m_id, view);
            if (r == KGL::INVALID_ID) {
                m_id = m_routing->get_parent(m_id, view);
                return *this;
            }
        }
        while (r != KGL::INVALID_ID && m_routing->m_forest.get_first_child(r) != KGL::INVALID_ID) {
            r = m_routing->last_child_in_view(r, view);
        }
        m_id = r;
        return *this;
    }
    pre_order_id_iterator operator--(int) {
        pre_order_id_iterator old = *this;
        --*this;
        return old;
    }
    bool operator==(const pre_order_id_iterator& other) const noexcept { return m_id == other.m_id; }

  private:
    const CDB_RE_ROUTING* m_routing = nullptr;
    int m_id = KGL::INVALID_ID;
};

template <typename VIEW>
CDB_RE_ROUTING::pre_order_id_iterator<VIEW> CDB_RE_ROUTING::begin_pre_order_ids(id_type id, VIEW) const {
    return pre_order_id_iterator<VIEW>(this, id);
}

template <typename VIEW>
CDB_RE_ROUTING::pre_order_id_iterator<VIEW> CDB_RE_ROUTING::end_pre_order_ids(id_type id, VIEW) const {
    const VIEW view;
    int e = get_next_sibling(id, view);
    int p = get_parent(id, view);
    while (e == KGL::INVALID_ID && p != KGL::INVALID_ID) {
        e = get_next_sibling(p, view);
        p = get_parent(p, view);
    }
    return pre_order_id_iterator<VIEW>(this, e);
}

template <typename VIEW>
CDB_RE_ROUTING::pre_order_id_iterator<VIEW> CDB_RE_ROUTING::end_pre_order_ids(VIEW) const {
    return pre_order_id_iterator<VIEW>(this, KGL::INVALID_ID);
}

// ---------------------------------------------------------------- leaves

// {store, current leaf, end bound}; -1 is the end. Increment moves to the
// next leaf in the view's pre-order; climbing back to the end bound ends it.
template <typename VIEW>
class CDB_RE_ROUTING::leaf_id_iterator {
  public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = int;
    using difference_type = std::ptrdiff_t;
    using reference = int;
    using pointer = void;

    leaf_id_iterator() noexcept = default;
    leaf_id_iterator(const CDB_RE_ROUTING* routing, int id, int end_bound) noexcept
        : m_routing(routing), m_id(id), m_end_bound(end_bound) {}

    int operator*() const noexcept { return m_id; }
    leaf_id_iterator& operator++() {
        const VIEW view;
        if (m_id == m_end_bound || m_id == KGL::INVALID_ID) {
            m_id = KGL::INVALID_ID;
            return *this;
        }
        const int leaf = descend(m_id);
        int y = m_routing->get_next_sibling(leaf, view);
        y = y != KGL::INVALID_ID ? descend(y) : m_routing->get_parent(leaf, view);
        for (;;) {
            if (y == m_end_bound || y == KGL::INVALID_ID) {
                m_id = KGL::INVALID_ID;
                return *this;
            }
            if (m_routing->get_first_child(y, view) == KGL::INVALID_ID) {
                m_id = y;
                return *this;
            }
            const int z = m_routing->get_next_sibling(y, view);
            y = z != KGL::INVALID_ID ? descend(z) : m_routing->get_parent(y, view);
        }
    }
    leaf_id_iterator operator++(int) {
        leaf_id_iterator old = *this;
        ++*this;
        return old;
    }
    bool operator==(const leaf_id_iterator& other) const noexcept { return m_id == other.m_id; }
    int end_bound() const noexcept { return m_end_bound; }

    // The first leaf at or below id in the view.
    static int descend(const CDB_RE_ROUTING* routing, int id) {
        const VIEW view;
        for (int c = routing->get_first_child(id, view); c != KGL::INVALID_ID; c = routing->get_first_child(id, view)) {
            id = c;
        }
        return id;
    }

  private:
    int descend(int id) const { return descend(m_routing, id); }

    const CDB_RE_ROUTING* m_routing = nullptr;
    int m_id = KGL::INVALID_ID;
    int m_end_bound = KGL::INVALID_ID;
};

template <typename VIEW>
CDB_RE_ROUTING::leaf_id_iterator<VIEW> CDB_RE_ROUTING::begin_leaf_ids(VIEW) const {
    const int root = first_root_from(m_forest.get_first_root(), VIEW());
    if (root == KGL::INVALID_ID) return leaf_id_iterator<VIEW>(this, KGL::INVALID_ID, KGL::INVALID_ID);
    return leaf_id_iterator<VIEW>(this, leaf_id_iterator<VIEW>::descend(this, root), KGL::INVALID_ID);
}

template <typename VIEW>
CDB_RE_ROUTING::leaf_id_iterator<VIEW> CDB_RE_ROUTING::begin_leaf_ids(id_type id, VIEW) const {
    return leaf_id_iterator<VIEW>(this, leaf_id_iterator<VIEW>::descend(this, id), id);
}

template <typename VIEW>
CDB_RE_ROUTING::leaf_id_iterator<VIEW> CDB_RE_ROUTING::end_leaf_ids(VIEW) const {
    return leaf_id_iterator<VIEW>(this, KGL::INVALID_ID, KGL::INVALID_ID);
}

// ---------------------------------------------------------------- split-view class

// The store read as stored: the navigation of the split view as plain
// one-argument calls, for templates that walk a forest-like object.
class CDB_RE_ROUTING_HIPI_SPLIT_VIEW {
  public:
    using id_type = int;
    explicit CDB_RE_ROUTING_HIPI_SPLIT_VIEW(const CDB_RE_ROUTING& routing) noexcept : m_routing(&routing) {}

    const CDB_RE_ROUTING& get_routing() const noexcept { return *m_routing; }
    CDB_RE_ROUTING_PAYLOAD get_node(int id) const noexcept { return m_routing->get_payload(id); }
    int get_parent(int id) const noexcept { return m_routing->get_parent(id, CDB_RE_ROUTING_HIPI_SPLIT()); }
    int get_first_child(int id) const noexcept { return m_routing->get_first_child(id, CDB_RE_ROUTING_HIPI_SPLIT()); }
    int get_next_sibling(int id) const noexcept { return m_routing->get_next_sibling(id, CDB_RE_ROUTING_HIPI_SPLIT()); }
    int get_prev_sibling(int id) const noexcept { return m_routing->get_prev_sibling(id, CDB_RE_ROUTING_HIPI_SPLIT()); }
    int get_first_root() const noexcept { return m_routing->get_forest().get_first_root(); }

  private:
    const CDB_RE_ROUTING* m_routing;
};

// The algorithms of KGL::FOREST (kgl/kgl_forest.h, which includes this
// header at its end; include kgl_forest.h, not this one).
//
// Every walk here is iterative and allocates at most one id per tree level
// (merge) or one id per list node (sort of a list longer than 32 nodes), so
// the depth of a tree never reaches the call stack. Each walk visits nodes,
// frees records and hands out new ids in the order of the recursive
// definition it replaces:
// - erase frees in post-order (children before their parent, first child
//   first), the erased node last;
// - merge unifies equal nodes level by level and frees each dropped node
//   after its children are merged away;
// - the copies and the extraction create nodes in pre-order.
#pragma once

#include <algorithm>
#include <array>
#include <string>

#include "kgl/kgl_forest.h"
#include "ktl/ktl_bool_vector.h"

namespace KGL {

// ---------------------------------------------------------------- records

template <typename ID, typename T>
template <PDB_SEGMENT_VIEW SEG>
void FOREST_NODE_DATA<ID, T>::operator<<(SEG& segment) {
    segment.set_member("node", __LINE__);
    if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>) {
        segment.xfr(node);
    } else {
        node << segment;
    }
    PDB_XFR_MEMBER(segment, first_child);
    PDB_XFR_MEMBER(segment, last_child);
    PDB_XFR_MEMBER(segment, prev_sibling);
    PDB_XFR_MEMBER(segment, next_sibling);
    PDB_XFR_MEMBER(segment, parent);
}

template <typename ID, typename T>
template <PDB_SEGMENT_VIEW SEG>
void FOREST<ID, T>::operator<<(SEG& segment) {
    PDB_XFR_MEMBER(segment, m_data);
    PDB_XFR_MEMBER(segment, m_first_root);
    PDB_XFR_MEMBER(segment, m_last_root);
    PDB_XFR_MEMBER(segment, m_free_list_head);
    PDB_XFR_MEMBER(segment, m_free_list_size);
}

// -------------------------------------------------------------- iterators

template <typename ID, typename T>
typename FOREST<ID, T>::leaf_id_iterator& FOREST<ID, T>::leaf_id_iterator::operator++() noexcept {
    if (m_id == m_stop) {
        m_id = invalid_id;
        return *this;
    }
    ID x = m_id;
    for (;;) {
        const ID sibling = m_forest->get_next_sibling(x);
        if (sibling != invalid_id) {
            const ID leaf = m_forest->get_first_leaf(sibling);
            m_id = leaf == m_stop ? invalid_id : leaf;
            return *this;
        }
        x = m_forest->get_parent(x);
        if (x == invalid_id || x == m_stop) {
            m_id = invalid_id;
            return *this;
        }
    }
}

template <typename ID, typename T>
ID FOREST<ID, T>::get_pre_order_successor(ID id) const noexcept {
    for (ID x = id; x != invalid_id; x = get_parent(x)) {
        const ID sibling = get_next_sibling(x);
        if (sibling != invalid_id) return sibling;
    }
    return invalid_id;
}

template <typename ID, typename T>
ID FOREST<ID, T>::num_roots() const noexcept {
    ID n = 0;
    for (ID r = m_first_root; r != invalid_id; r = get_next_sibling(r)) ++n;
    return n;
}

// ---------------------------------------------------------------- editing

template <typename ID, typename T>
ID FOREST<ID, T>::obtain_node(const T& payload) {
    if (m_free_list_head != invalid_id) {
        const ID id = m_free_list_head;
        node_data_type& r = rec(id);
        r.node = payload;
        m_free_list_head = r.next_sibling;
        r.prev_sibling = invalid_id;
        r.next_sibling = invalid_id;
        --m_free_list_size;
        return id;
    }
    const ID new_id = static_cast<ID>(m_data.size());
    KGL_FOREST_CHECK(m_data.size() < static_cast<std::size_t>(std::numeric_limits<ID>::max()),
                     "new_id != std:: numeric_limits< ID >::max()");
    m_data.emplace_back(payload);
    return new_id;
}

template <typename ID, typename T>
ID FOREST<ID, T>::insert_root(const T& payload) {
    const ID id = obtain_node(payload);
    node_data_type& r = rec(id);
    r.prev_sibling = m_last_root;
    if (m_last_root != invalid_id) {
        rec(m_last_root).next_sibling = id;
    } else {
        m_first_root = id;
    }
    m_last_root = id;
    return id;
}

template <typename ID, typename T>
ID FOREST<ID, T>::append_child(ID parent, const T& payload) {
    const ID id = obtain_node(payload);
    link_before(invalid_id, parent, id);
    return id;
}

template <typename ID, typename T>
void FOREST<ID, T>::connect_after(ID anchor, ID node) noexcept {
    node_data_type& a = rec(anchor);
    const ID next = a.next_sibling;
    const ID parent = a.parent;
    node_data_type& n = rec(node);
    n.prev_sibling = anchor;
    n.next_sibling = next;
    n.parent = parent;
    if (next != invalid_id) {
        rec(next).prev_sibling = node;
    } else if (parent != invalid_id) {
        rec(parent).last_child = node;
    } else {
        m_last_root = node;
    }
    a.next_sibling = node;
}

template <typename ID, typename T>
void FOREST<ID, T>::link_before(ID pos, ID parent, ID node) noexcept {
    const ID prev =
        pos != invalid_id ? rec(pos).prev_sibling : (parent != invalid_id ? rec(parent).last_child : m_last_root);
    node_data_type& n = rec(node);
    n.parent = parent;
    n.prev_sibling = prev;
    n.next_sibling = pos;
    if (prev != invalid_id) {
        rec(prev).next_sibling = node;
    } else if (parent != invalid_id) {
        rec(parent).first_child = node;
    } else {
        m_first_root = node;
    }
    if (pos != invalid_id) {
        rec(pos).prev_sibling = node;
    } else if (parent != invalid_id) {
        rec(parent).last_child = node;
    } else {
        m_last_root = node;
    }
}

template <typename ID, typename T>
void FOREST<ID, T>::unlink(ID id) noexcept {
    node_data_type& n = rec(id);
    if (n.prev_sibling != invalid_id) {
        rec(n.prev_sibling).next_sibling = n.next_sibling;
    } else if (n.parent != invalid_id) {
        rec(n.parent).first_child = n.next_sibling;
    } else {
        m_first_root = n.next_sibling;
    }
    if (n.next_sibling != invalid_id) {
        rec(n.next_sibling).prev_sibling = n.prev_sibling;
    } else if (n.parent != invalid_id) {
        rec(n.parent).last_child = n.prev_sibling;
    } else {
        m_last_root = n.prev_sibling;
    }
    n.prev_sibling = invalid_id;
    n.next_sibling = invalid_id;
    n.parent = invalid_id;
}

template <typename ID, typename T>
void FOREST<ID, T>::disconnect(ID id) noexcept {
    unlink(id);
}

template <typename ID, typename T>
void FOREST<ID, T>::release(ID id) noexcept {
    node_data_type& n = rec(id);
    n.node = T();
    n.first_child = invalid_id;
    n.last_child = invalid_id;
    n.parent = invalid_id;
    n.prev_sibling = ID(FOREST_FREE_MARK);
    n.next_sibling = m_free_list_head;
    m_free_list_head = id;
    ++m_free_list_size;
}

// The recursive definition erases the first child while there is one, then
// unlinks and frees the node. Walking down first children to a leaf, freeing
// it and resuming at its parent visits the records in the same order.
template <typename ID, typename T>
void FOREST<ID, T>::erase(ID id) noexcept {
    ID x = id;
    for (;;) {
        for (ID c = rec(x).first_child; c != invalid_id; c = rec(x).first_child) x = c;
        const ID parent = rec(x).parent;
        unlink(x);
        release(x);
        if (x == id) return;
        x = parent;
    }
}

template <typename ID, typename T>
void FOREST<ID, T>::reparent(ID new_parent, ID old_parent) noexcept {
    if (new_parent == old_parent) return;
    node_data_type& o = rec(old_parent);
    const ID first = o.first_child;
    if (first == invalid_id) return;
    const ID last = o.last_child;
    for (ID c = first; c != invalid_id; c = rec(c).next_sibling) rec(c).parent = new_parent;
    node_data_type& p = rec(new_parent);
    if (p.last_child != invalid_id) {
        rec(p.last_child).next_sibling = first;
        rec(first).prev_sibling = p.last_child;
    } else {
        p.first_child = first;
    }
    p.last_child = last;
    o.first_child = invalid_id;
    o.last_child = invalid_id;
}

template <typename ID, typename T>
void FOREST<ID, T>::move_tree_under(ID new_parent, ID node) noexcept {
    if (node == new_parent || rec(node).parent == new_parent) return;
    unlink(node);
    link_before(invalid_id, new_parent, node);
}

// ------------------------------------------------------------------ reindex

// Every entry is checked, duplicates included, before anything changes, so a
// refused mapping leaves the forest as it was.
template <typename ID, typename T>
void FOREST<ID, T>::reindex(const std::vector<ID>& mapping) {
    KGL_FOREST_CHECK(mapping.size() == m_data.size(), "Mapping vector is not sized correctly");
    if (m_first_root == invalid_id) return;
    const ID n = num_node_ids();
    for (ID i = 0; i < n; ++i) {
        const ID to = mapping[static_cast<std::size_t>(i)];
        const bool live = !rec(i).is_free();
        KGL_FOREST_CHECK(!(live && to == invalid_id), "Must map valid IDs");
        KGL_FOREST_CHECK(!(!live && to != invalid_id), "Cannot map invalid IDs");
        KGL_FOREST_CHECK(!(to != invalid_id && (to < 0 || to >= n)), "Cannot map to an out-of-range ID");
    }
    KTL_BOOL_VECTOR taken(static_cast<std::uint32_t>(n), false);
    ID highest = invalid_id;
    for (ID i = 0; i < n; ++i) {
        const ID to = mapping[static_cast<std::size_t>(i)];
        if (to == invalid_id) continue;
        KGL_FOREST_CHECK(!taken.test(static_cast<std::uint32_t>(to)), "Duplicate entries found in mapping vector");
        taken.set(static_cast<std::uint32_t>(to));
        highest = std::max(highest, to);
    }

    auto translate = [&mapping](ID& link) {
        if (link != invalid_id) link = mapping[static_cast<std::size_t>(link)];
    };
    for (ID i = 0; i < n; ++i) {
        node_data_type& r = rec(i);
        if (r.is_free()) continue;
        translate(r.first_child);
        translate(r.last_child);
        translate(r.prev_sibling);
        translate(r.next_sibling);
        translate(r.parent);
    }
    translate(m_first_root);
    translate(m_last_root);

    // Follow each chain i -> mapping[i] -> ... carrying one record, until it
    // lands on a slot whose original record has left already or never lived.
    KTL_BOOL_VECTOR moved(static_cast<std::uint32_t>(n), false);
    for (ID i = 0; i < n; ++i) {
        if (mapping[static_cast<std::size_t>(i)] == invalid_id || moved.test(static_cast<std::uint32_t>(i))) continue;
        node_data_type carry = std::move(rec(i));
        moved.set(static_cast<std::uint32_t>(i));
        ID dest = mapping[static_cast<std::size_t>(i)];
        while (mapping[static_cast<std::size_t>(dest)] != invalid_id && !moved.test(static_cast<std::uint32_t>(dest))) {
            std::swap(carry, rec(dest));
            moved.set(static_cast<std::uint32_t>(dest));
            dest = mapping[static_cast<std::size_t>(dest)];
        }
        rec(dest) = std::move(carry);
    }

    // Rebuild the free list: every id below the highest new id that took no
    // record, pushed from the top down so that the head is the lowest.
    m_free_list_head = invalid_id;
    m_free_list_size = 0;
    for (ID id = highest; id >= 0; --id) {
        if (taken.test(static_cast<std::uint32_t>(id))) continue;
        node_data_type& r = rec(id);
        r = node_data_type();
        r.prev_sibling = ID(FOREST_FREE_MARK);
        r.next_sibling = m_free_list_head;
        m_free_list_head = id;
        ++m_free_list_size;
    }
    m_data.resize(static_cast<std::size_t>(highest) + 1);
}

// -------------------------------------------------------------------- sort

template <typename ID, typename T>
template <typename CMP>
void FOREST<ID, T>::sort_list(ID first, ID parent, CMP& cmp) {
    if (first == invalid_id) return;
    const ID second = rec(first).next_sibling;
    if (second == invalid_id) return;
    ID& list_first = parent != invalid_id ? rec(parent).first_child : m_first_root;
    if (rec(second).next_sibling == invalid_id) {
        if (cmp(rec(first).node, rec(second).node)) return;
        ID& list_last = parent != invalid_id ? rec(parent).last_child : m_last_root;
        list_first = second;
        list_last = first;
        rec(second).prev_sibling = invalid_id;
        rec(second).next_sibling = first;
        rec(first).prev_sibling = second;
        rec(first).next_sibling = invalid_id;
        return;
    }

    std::size_t count = 0;
    for (ID c = first; c != invalid_id; c = rec(c).next_sibling) ++count;
    std::array<ID, 32> local;
    std::vector<ID> heap;
    ID* ids = local.data();
    if (count > local.size()) {
        heap.reserve(count);
        heap.resize(count);
        ids = heap.data();
    }
    std::size_t k = 0;
    for (ID c = first; c != invalid_id; c = rec(c).next_sibling) ids[k++] = c;
    std::sort(ids, ids + count, DETAIL::COMPARE_FOREST_NODES_WRAPPED_PRED<FOREST, CMP>{this, &cmp});

    // The list ends are referenced again: sorting cannot have moved m_data.
    ID& head = parent != invalid_id ? rec(parent).first_child : m_first_root;
    ID& tail = parent != invalid_id ? rec(parent).last_child : m_last_root;
    head = ids[0];
    tail = ids[count - 1];
    for (std::size_t i = 0; i < count; ++i) {
        node_data_type& r = rec(ids[i]);
        r.prev_sibling = i == 0 ? invalid_id : ids[i - 1];
        r.next_sibling = i + 1 == count ? invalid_id : ids[i + 1];
    }
}

template <typename ID, typename T>
template <typename CMP>
void FOREST<ID, T>::sort(sibling_id_iterator first, sibling_id_iterator end, CMP cmp, bool recursive) {
    (void)end;  // the range is a whole list: it ends where the list ends
    const ID head = *first;
    if (head == invalid_id) return;
    const ID parent = rec(head).parent;
    if (recursive) {
        // Post-order over each top node's subtree: after a node comes the
        // first leaf below its next sibling, or its parent.
        for (ID top = head; top != invalid_id; top = rec(top).next_sibling) {
            ID x = get_first_leaf(top);
            for (;;) {
                sort_list(rec(x).first_child, x, cmp);
                if (x == top) break;
                const ID sibling = rec(x).next_sibling;
                x = sibling != invalid_id ? get_first_leaf(sibling) : rec(x).parent;
            }
        }
    }
    sort_list(parent != invalid_id ? rec(parent).first_child : m_first_root, parent, cmp);
}

// ------------------------------------------------------------------- merge

// The recursive definition merges the child lists of two equal nodes before
// it drops the second one. Each pending unification is one frame: the
// ranges being merged and, while the child lists are merged, the node to
// drop and where both walks resume.
template <typename ID, typename T>
template <typename CMP>
void FOREST<ID, T>::merge(sibling_id_iterator first1, sibling_id_iterator end1, sibling_id_iterator first2,
                          sibling_id_iterator end2, CMP cmp) {
    struct FRAME {
        ID a, end1, parent1, b, end2;
        ID dropped, a_next, b_next;
    };
    if (*first2 == *end2) return;
    std::vector<FRAME> stack;
    stack.push_back(FRAME{*first1, *end1, first1.parent(), *first2, *end2, invalid_id, invalid_id, invalid_id});
    while (!stack.empty()) {
        FRAME& f = stack.back();
        if (f.dropped != invalid_id) {
            // The child lists of f.dropped's twin have been merged.
            erase(f.dropped);
            f.dropped = invalid_id;
            f.a = f.a_next;
            f.b = f.b_next;
        }
        bool descended = false;
        while (f.b != f.end2 && f.a != f.end1) {
            const ID a = f.a;
            const ID b = f.b;
            if (cmp(rec(b).node, rec(a).node)) {
                const ID b_next = rec(b).next_sibling;
                unlink(b);
                link_before(a, rec(a).parent, b);
                f.b = b_next;
            } else if (cmp(rec(a).node, rec(b).node)) {
                f.a = rec(a).next_sibling;
            } else {
                const ID a_next = rec(a).next_sibling;
                const ID b_next = rec(b).next_sibling;
                if (rec(a).first_child == invalid_id) {
                    reparent(a, b);
                } else if (rec(b).first_child != invalid_id) {
                    f.dropped = b;
                    f.a_next = a_next;
                    f.b_next = b_next;
                    const ID a_child = rec(a).first_child;
                    const ID b_child = rec(b).first_child;
                    stack.push_back(
                        FRAME{a_child, invalid_id, a, b_child, invalid_id, invalid_id, invalid_id, invalid_id});
                    descended = true;
                    break;
                }
                erase(b);
                f.a = a_next;
                f.b = b_next;
            }
        }
        if (descended) continue;
        // Step 5: what is left of R2 goes, in order, to the end of R1.
        FRAME& g = stack.back();
        for (ID b = g.b; b != g.end2;) {
            const ID b_next = rec(b).next_sibling;
            unlink(b);
            link_before(g.end1, g.parent1, b);
            b = b_next;
        }
        stack.pop_back();
    }
}

// ----------------------------------------------------------- free functions

template <typename ID, typename T1, typename T2>
bool trees_are_equal(const FOREST<ID, T1>& forest_a, ID a, const FOREST<ID, T2>& forest_b, ID b) {
    constexpr ID none = ID(INVALID_ID);
    ID x = a;
    ID y = b;
    for (;;) {
        if (!(forest_a.get_node(x) == forest_b.get_node(y))) return false;
        const ID xc = forest_a.get_first_child(x);
        const ID yc = forest_b.get_first_child(y);
        if ((xc == none) != (yc == none)) return false;
        if (xc != none) {
            x = xc;
            y = yc;
            continue;
        }
        // Leaves: move on to the next sibling, climbing while there is none.
        for (;;) {
            if (x == a) return true;
            const ID xs = forest_a.get_next_sibling(x);
            const ID ys = forest_b.get_next_sibling(y);
            if ((xs == none) != (ys == none)) return false;
            if (xs != none) {
                x = xs;
                y = ys;
                break;
            }
            x = forest_a.get_parent(x);
            y = forest_b.get_parent(y);
        }
    }
}

namespace DETAIL {

// The pre-order copy walk shared by the copies and the extraction:
// accept(child id) decides whether a child and its subtree are copied, and
// store(new id, child id) sets the new node's payload once it is linked.
template <typename SOURCE, typename TARGET, typename ID, typename ACCEPT, typename STORE>
void copy_children_walk(const SOURCE& source, ID s, TARGET& target, ID t, ACCEPT&& accept, STORE&& store) {
    using TARGET_PAYLOAD = typename TARGET::node_type;
    constexpr ID none = ID(INVALID_ID);
    ID source_parent = s;
    ID target_parent = t;
    ID c = source.get_first_child(s);
    for (;;) {
        if (c != none) {
            if (accept(c)) {
                const ID copy = target.append_child(target_parent, TARGET_PAYLOAD());
                store(copy, c);
                const ID grandchild = source.get_first_child(c);
                if (grandchild != none) {
                    source_parent = c;
                    target_parent = copy;
                    c = grandchild;
                    continue;
                }
            }
            c = source.get_next_sibling(c);
            continue;
        }
        if (source_parent == s) return;
        c = source.get_next_sibling(source_parent);
        source_parent = source.get_parent(source_parent);
        target_parent = target.get_parent(target_parent);
    }
}

template <typename ID, typename T, typename PRED>
void recursively_copy_children(const FOREST<ID, T>& source, ID s, FOREST<ID, T>& target, ID t, PRED predicate) {
    copy_children_walk(
        source, s, target, t, [&](ID c) { return static_cast<bool>(predicate(source.get_node(c))); },
        [&](ID copy, ID c) { target.get_node(copy) = source.get_node(c); });
}

template <typename ID, typename T1, typename T2, typename PRED, typename TRANSFORM>
void recursively_copy_and_transform_children(const FOREST<ID, T1>& source, ID s, FOREST<ID, T2>& target, ID t,
                                             PRED predicate, TRANSFORM transform) {
    copy_children_walk(
        source, s, target, t, [&](ID c) { return static_cast<bool>(predicate(source.get_node(c))); },
        [&](ID copy, ID c) { target.get_node(copy) = transform(source.get_node(c)); });
}

template <typename ID, typename T>
void recursively_extract_partial_forest_from_leaf_nodes(const FOREST<ID, T>& source, ID s, FOREST<ID, T>& target, ID t,
                                                        const KTL_BOOL_VECTOR& marks) {
    copy_children_walk(
        source, s, target, t, [&](ID c) { return marks.test(static_cast<std::uint32_t>(c)); },
        [&](ID copy, ID c) { target.get_node(copy) = source.get_node(c); });
}

}  // namespace DETAIL

template <typename ID, typename T, typename PRED>
void extract_partial_forest_from_leaf_nodes(FOREST<ID, T>& to_forest, const FOREST<ID, T>& from_forest,
                                            PRED predicate) {
    KGL_FOREST_CHECK(to_forest.empty(), "to_forest.empty()");
    constexpr ID none = ID(INVALID_ID);
    KTL_BOOL_VECTOR marks(static_cast<std::uint32_t>(from_forest.num_node_ids()), false);
    std::size_t marked = 0;
    for (auto it = from_forest.leaf_ids_begin(); it != from_forest.leaf_ids_end(); ++it) {
        const ID leaf = *it;
        if (!predicate(leaf, from_forest.get_node(leaf))) continue;
        for (ID x = leaf; x != none && !marks.test(static_cast<std::uint32_t>(x)); x = from_forest.get_parent(x)) {
            marks.set(static_cast<std::uint32_t>(x));
            ++marked;
        }
    }
    if (marked == 0) return;
    to_forest.reserve(static_cast<std::size_t>(to_forest.num_nodes()) + marked);
    for (ID r = from_forest.get_first_root(); r != none; r = from_forest.get_next_sibling(r)) {
        if (!marks.test(static_cast<std::uint32_t>(r))) continue;
        const ID copy = to_forest.insert_root(from_forest.get_node(r));
        DETAIL::recursively_extract_partial_forest_from_leaf_nodes(from_forest, r, to_forest, copy, marks);
    }
}

template <typename STREAM, typename ID, typename T, typename FN>
void export_forest(STREAM& os, const FOREST<ID, T>& forest, FN fn) {
    constexpr ID none = ID(INVALID_ID);
    os << "Num Node IDs: " << forest.num_node_ids() << '\n';
    os << "Num Nodes: " << forest.num_nodes() << '\n';
    os << "Num Roots: " << forest.num_roots() << '\n';
    os << '\n';
    std::size_t k = 0;
    for (ID root = forest.get_first_root(); root != none; root = forest.get_next_sibling(root), ++k) {
        const std::string title = "Root #" + std::to_string(k);
        os << title << '\n' << std::string(title.size(), '=') << '\n';
        ID previous = none;
        const ID end = forest.get_pre_order_successor(root);
        for (ID id = root; id != end;) {
            if (id != root && forest.get_parent(id) != previous) {
                const ID parent = forest.get_parent(id);
                os << "ID " << parent << ": ";
                fn(os, forest, parent);
                os << " [repeat]\n";
            }
            os << "ID " << id << ": ";
            fn(os, forest, id);
            os << '\n';
            previous = id;
            const ID child = forest.get_first_child(id);
            id = child != none ? child : forest.get_pre_order_successor(id);
        }
        os << "\n\n";
    }
}

}  // namespace KGL

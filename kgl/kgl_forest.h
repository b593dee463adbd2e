// KGL::FOREST<ID, T>: the system's forest, an ordered set of ordered trees
// whose nodes carry a payload T and are named by dense integer ids.
//
// Model
// =====
// Every node is one record (KGL::FOREST_NODE_DATA) in a single growable
// array indexed by id; the tree structure is held in five id links per
// record. The roots form one doubly linked list (m_first_root .. m_last_root,
// through prev_sibling / next_sibling, parent INVALID_ID); the children of a
// node form another (first_child .. last_child, each with parent set).
//
//     root 0 ── 1 ── 2          record 0: first_child 1, last_child 3
//           └── 3               record 1: parent 0, next_sibling 3, first_child 2
//                               record 3: parent 0, prev_sibling 1
//
// Erased records are not removed: they wait on a free list (prev_sibling -2
// marks a free record; next_sibling chains the list, most recently freed
// first) and are handed out again before the array grows. Ids therefore stay
// valid until the node is erased or the forest is reindexed, and an erased id
// comes back as the next new node. A node costs no allocation of its own: a
// record is 24 bytes with an int payload.
//
// Invariants
// - Record count = live nodes + free_list_size(). empty() means "no root";
//   records (all free, or detached) may still exist.
// - A free record has payload T(), prev_sibling -2, next_sibling the next free
//   record, the other links INVALID_ID.
// - A detached node (obtain_node, disconnect) is live, keeps its payload and
//   children, has no parent and no siblings and is in no list until
//   connect_after places it.
// - Ids given to any operation name live nodes; they are not checked.
// - A forest is a value: copies copy every record, and ids mean the same
//   nodes in the copy.
//
// Every walk of the container (erase, merge, sort, trees_are_equal, the
// copies, the extraction, the export) is iterative: a chain of a million
// nodes needs no more stack than a single node. The order in which ids are
// freed and handed out is that of the natural recursive definitions
// (erase frees a subtree children first, first child first; copies number
// new nodes in pre-order), since ids show in dumps and in callers' maps.
//
// Usage
// =====
//     KGL::FOREST<int, int> f;
//     const int net = f.insert_root(5);              // id 0
//     const int a = f.append_child(net, 6);          // id 1
//     f.append_child(a, 7);                          // id 2
//     f.append_child(net, 8);                        // id 3
//     for (auto it = f.child_ids_begin(net); it != f.child_ids_end(net); ++it) use(*it);
//     for (int leaf : f.leaf_ids()) use(f.get_node(leaf));           // 2, then 3
//     for (int id : f.pre_order_ids(net)) use(id);                   // 0 1 2 3
//     f.sort(f.root_ids_begin(), f.root_ids_end(), std::less<int>(), true);
//     f.erase(a);                                    // frees 2, then 1
//     KGL::export_forest(std::cout, f);              // text form, see export_forest
//
// Errors
// ======
// Internal errors go through MSG_INTERNAL_ERROR::report under the module tag
// of the library that compiles the template (DD_MODULE_TAG; "KGL" where none
// is defined) from unit "h/kgl_forest_detail_sys": a record count that would
// reach the largest id, a non-empty target of an extraction, and the
// mapping faults of reindex.
//
// Persistence
// ===========
// operator<<(segment) transfers, both directions: "m_data" (the record count,
// then every record in id order, free ones included, each as node,
// first_child, last_child, prev_sibling, next_sibling, parent), then
// "m_first_root", "m_last_root", "m_free_list_head", "m_free_list_size".
// The entries s_thunk of an instance and of its node record (plain classes,
// class ids 0xf23f75ad and 0x0d288191) are defined by the library that stores
// the instance, as template statics registered once per process.
//
// Threads: none of its own; a forest is used by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <iterator>
#include <limits>
#include <type_traits>
#include <utility>
#include <vector>

#include "kgl/kgl_fwd.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/pdb/pdb_fwd.h"
#include "platform/pdb/pdb_stl.h"

#ifdef DD_MODULE_TAG
#define KGL_FOREST_MODULE_TAG DD_MODULE_TAG
#else
#define KGL_FOREST_MODULE_TAG "KGL"
#endif

// The template is compiled into each library that uses it and reports under
// that library's tag, so the functions that report are hidden: each library
// keeps its own copy. The types keep their visibility, so forests pass
// between libraries.
#define KGL_FOREST_LOCAL __attribute__((visibility("hidden")))

#define KGL_FOREST_CHECK(condition, text)                                                                     \
    do {                                                                                                      \
        if (!(condition)) [[unlikely]] {                                                                      \
            ::MSG_INTERNAL_ERROR::report((text), KGL_FOREST_MODULE_TAG, "h/kgl_forest_detail_sys", __LINE__); \
        }                                                                                                     \
    } while (false)

namespace KGL {

// Marks a free record in prev_sibling.
inline constexpr int FOREST_FREE_MARK = -2;

// One node record: the payload, then the five links (INVALID_ID for none).
template <typename ID, typename T>
struct FOREST_NODE_DATA {
    T node{};
    ID first_child = ID(INVALID_ID);
    ID last_child = ID(INVALID_ID);
    ID prev_sibling = ID(INVALID_ID);
    ID next_sibling = ID(INVALID_ID);
    ID parent = ID(INVALID_ID);

    FOREST_NODE_DATA() = default;
    explicit FOREST_NODE_DATA(const T& payload) : node(payload) {}

    bool is_free() const noexcept { return prev_sibling == ID(FOREST_FREE_MARK); }

    template <PDB_SEGMENT_VIEW SEG>
    KGL_FOREST_LOCAL void operator<<(SEG& segment);
    // The persistence entry of an instance, defined by the library that stores it.
    static const PDB_CLASS_THUNK<FOREST_NODE_DATA> s_thunk;
};

namespace DETAIL {
// A range of iterators for range-for.
template <typename IT>
struct ID_RANGE {
    IT m_begin;
    IT m_end;
    IT begin() const { return m_begin; }
    IT end() const { return m_end; }
};
}  // namespace DETAIL

template <typename ID, typename T>
class FOREST {
  public:
    static_assert(std::is_signed_v<ID> && std::is_integral_v<ID>, "forest ids are signed integers");

    using id_type = ID;
    using node_type = T;
    using value_type = T;
    using node_data_type = FOREST_NODE_DATA<ID, T>;

    static constexpr ID invalid_id = ID(INVALID_ID);

    // ------------------------------------------------------------ iterators
    // Every live id in increasing order, skipping free records; the end is
    // the record count.
    class node_id_iterator {
      public:
        using iterator_category = std::bidirectional_iterator_tag;
        using value_type = ID;
        using difference_type = std::ptrdiff_t;
        using reference = ID;
        using pointer = void;

        node_id_iterator() noexcept = default;
        node_id_iterator(const FOREST* forest, ID id) noexcept : m_forest(forest), m_id(id) { skip_free_forward(); }

        ID operator*() const noexcept { return m_id; }
        node_id_iterator& operator++() noexcept {
            ++m_id;
            skip_free_forward();
            return *this;
        }
        node_id_iterator operator++(int) noexcept {
            node_id_iterator old = *this;
            ++*this;
            return old;
        }
        node_id_iterator& operator--() noexcept {
            do {
                --m_id;
            } while (m_id > 0 && m_forest->m_data[static_cast<std::size_t>(m_id)].is_free());
            return *this;
        }
        node_id_iterator operator--(int) noexcept {
            node_id_iterator old = *this;
            --*this;
            return old;
        }
        bool operator==(const node_id_iterator& other) const noexcept { return m_id == other.m_id; }
        const FOREST* forest() const noexcept { return m_forest; }

      private:
        void skip_free_forward() noexcept {
            const ID n = m_forest->num_node_ids();
            while (m_id < n && m_forest->m_data[static_cast<std::size_t>(m_id)].is_free()) ++m_id;
        }
        const FOREST* m_forest = nullptr;
        ID m_id = 0;
    };

    // A position in one sibling list (the children of m_parent, or the roots
    // when m_parent is INVALID_ID). The end is INVALID_ID with the parent kept,
    // so that stepping back from the end reaches the list's last node.
    class sibling_id_iterator {
      public:
        using iterator_category = std::bidirectional_iterator_tag;
        using value_type = ID;
        using difference_type = std::ptrdiff_t;
        using reference = ID;
        using pointer = void;

        sibling_id_iterator() noexcept = default;
        sibling_id_iterator(const FOREST* forest, ID id, ID parent) noexcept
            : m_forest(forest), m_id(id), m_parent(parent) {}

        ID operator*() const noexcept { return m_id; }
        sibling_id_iterator& operator++() noexcept {
            m_id = m_forest->get_next_sibling(m_id);
            return *this;
        }
        sibling_id_iterator operator++(int) noexcept {
            sibling_id_iterator old = *this;
            ++*this;
            return old;
        }
        sibling_id_iterator& operator--() noexcept {
            if (m_id == invalid_id) {
                m_id = m_parent == invalid_id ? m_forest->get_last_root() : m_forest->get_last_child(m_parent);
            } else {
                m_id = m_forest->get_prev_sibling(m_id);
            }
            return *this;
        }
        sibling_id_iterator operator--(int) noexcept {
            sibling_id_iterator old = *this;
            --*this;
            return old;
        }
        bool operator==(const sibling_id_iterator& other) const noexcept {
            return m_id == other.m_id && m_parent == other.m_parent;
        }
        ID parent() const noexcept { return m_parent; }
        const FOREST* forest() const noexcept { return m_forest; }

      private:
        const FOREST* m_forest = nullptr;
        ID m_id = invalid_id;
        ID m_parent = invalid_id;
    };

    // Leaves in depth-first order. Over the whole forest the stop id is
    // INVALID_ID; started at the first leaf below a node with that node as
    // stop id, it visits the leaves of that node's subtree. The end is
    // INVALID_ID.
    class leaf_id_iterator {
      public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = ID;
        using difference_type = std::ptrdiff_t;
        using reference = ID;
        using pointer = void;

        leaf_id_iterator() noexcept = default;
        leaf_id_iterator(const FOREST* forest, ID id, ID stop) noexcept : m_forest(forest), m_id(id), m_stop(stop) {}

        ID operator*() const noexcept { return m_id; }
        leaf_id_iterator& operator++() noexcept;
        leaf_id_iterator operator++(int) noexcept {
            leaf_id_iterator old = *this;
            ++*this;
            return old;
        }
        bool operator==(const leaf_id_iterator& other) const noexcept { return m_id == other.m_id; }
        ID stop() const noexcept { return m_stop; }
        const FOREST* forest() const noexcept { return m_forest; }

      private:
        const FOREST* m_forest = nullptr;
        ID m_id = invalid_id;
        ID m_stop = invalid_id;
    };

    // Pre-order: first child, else next sibling, else the next sibling of the
    // nearest ancestor that has one, else INVALID_ID. The walk runs on into
    // the following trees; pre_order_ids_end(id) is where one subtree ends.
    class pre_order_id_iterator {
      public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = ID;
        using difference_type = std::ptrdiff_t;
        using reference = ID;
        using pointer = void;

        pre_order_id_iterator() noexcept = default;
        pre_order_id_iterator(const FOREST* forest, ID id) noexcept : m_forest(forest), m_id(id) {}

        ID operator*() const noexcept { return m_id; }
        pre_order_id_iterator& operator++() noexcept {
            const ID child = m_forest->get_first_child(m_id);
            m_id = child != invalid_id ? child : m_forest->get_pre_order_successor(m_id);
            return *this;
        }
        pre_order_id_iterator operator++(int) noexcept {
            pre_order_id_iterator old = *this;
            ++*this;
            return old;
        }
        bool operator==(const pre_order_id_iterator& other) const noexcept { return m_id == other.m_id; }
        const FOREST* forest() const noexcept { return m_forest; }

      private:
        const FOREST* m_forest = nullptr;
        ID m_id = invalid_id;
    };

    // Wraps an id iterator to yield payloads (constant or mutable references).
    template <typename ID_ITERATOR, bool IS_CONST>
    class node_iterator_wrapper {
        using FOREST_PTR = std::conditional_t<IS_CONST, const FOREST*, FOREST*>;

      public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using reference = std::conditional_t<IS_CONST, const T&, T&>;
        using pointer = std::conditional_t<IS_CONST, const T*, T*>;

        node_iterator_wrapper() noexcept = default;
        node_iterator_wrapper(FOREST_PTR forest, ID_ITERATOR it) noexcept : m_forest(forest), m_it(it) {}

        reference operator*() const noexcept { return m_forest->get_node(*m_it); }
        pointer operator->() const noexcept { return &m_forest->get_node(*m_it); }
        node_iterator_wrapper& operator++() noexcept {
            ++m_it;
            return *this;
        }
        node_iterator_wrapper operator++(int) noexcept {
            node_iterator_wrapper old = *this;
            ++*this;
            return old;
        }
        bool operator==(const node_iterator_wrapper& other) const noexcept { return m_it == other.m_it; }
        // The id under the wrapper.
        ID id() const noexcept { return *m_it; }
        const ID_ITERATOR& base() const noexcept { return m_it; }

      private:
        FOREST_PTR m_forest = nullptr;
        ID_ITERATOR m_it{};
    };

    // ------------------------------------------------------- construction
    FOREST() = default;
    FOREST(const FOREST&) = default;
    FOREST& operator=(const FOREST&) = default;
    // The moved-from forest is empty.
    FOREST(FOREST&& other)
    noexcept
        : m_data(std::move(other.m_data)),
          m_first_root(std::exchange(other.m_first_root, invalid_id)),
          m_last_root(std::exchange(other.m_last_root, invalid_id)),
          m_free_list_head(std::exchange(other.m_free_list_head, invalid_id)),
          m_free_list_size(std::exchange(other.m_free_list_size, 0)) {
        other.m_data.clear();
    }
    FOREST& operator=(FOREST&& other) noexcept {
        if (this != &other) {
            FOREST moved(std::move(other));
            swap(moved);
        }
        return *this;
    }

    void swap(FOREST& other) noexcept {
        m_data.swap(other.m_data);
        std::swap(m_first_root, other.m_first_root);
        std::swap(m_last_root, other.m_last_root);
        std::swap(m_free_list_head, other.m_free_list_head);
        std::swap(m_free_list_size, other.m_free_list_size);
    }

    // Drops every record: the forest is new again.
    void clear() noexcept {
        m_data.clear();
        m_first_root = m_last_root = m_free_list_head = invalid_id;
        m_free_list_size = 0;
    }
    // Reserves room for n records in total.
    void reserve(std::size_t n) { m_data.reserve(n); }
    // Reallocates the records to exactly their count when there is spare
    // room; when that allocation fails the records stay as they were.
    void shrink_to_fit() noexcept {
        if (m_data.capacity() == m_data.size()) return;
        try {
            std::vector<node_data_type>(m_data.begin(), m_data.end()).swap(m_data);
        } catch (...) {
        }
    }

    // ------------------------------------------------------------ accessors
    T& get_node(ID id) noexcept { return m_data[static_cast<std::size_t>(id)].node; }
    const T& get_node(ID id) const noexcept { return m_data[static_cast<std::size_t>(id)].node; }
    ID get_parent(ID id) const noexcept { return rec(id).parent; }
    ID get_first_child(ID id) const noexcept { return rec(id).first_child; }
    ID get_last_child(ID id) const noexcept { return rec(id).last_child; }
    ID get_prev_sibling(ID id) const noexcept { return rec(id).prev_sibling; }
    ID get_next_sibling(ID id) const noexcept { return rec(id).next_sibling; }
    bool is_leaf(ID id) const noexcept { return rec(id).first_child == invalid_id; }
    bool is_root(ID id) const noexcept { return rec(id).parent == invalid_id; }
    // True for a free record (an erased id not yet handed out again).
    bool is_free(ID id) const noexcept { return rec(id).is_free(); }

    // No root (records may still exist).
    bool empty() const noexcept { return m_first_root == invalid_id; }
    ID get_first_root() const noexcept { return m_first_root; }
    ID get_last_root() const noexcept { return m_last_root; }
    // Record count, free records included.
    ID num_node_ids() const noexcept { return static_cast<ID>(m_data.size()); }
    // Live nodes: record count minus free records.
    ID num_nodes() const noexcept { return static_cast<ID>(m_data.size()) - static_cast<ID>(m_free_list_size); }
    // Number of roots (walks the root list).
    ID num_roots() const noexcept;
    std::int32_t free_list_size() const noexcept { return m_free_list_size; }
    ID free_list_head() const noexcept { return m_free_list_head; }
    // The record array (ids index it), for dumps, copies and checks.
    const std::vector<node_data_type>& get_node_data() const noexcept { return m_data; }

    // The node that follows id's subtree in pre-order: id's next sibling, else
    // the next sibling of its nearest ancestor that has one, else INVALID_ID.
    ID get_pre_order_successor(ID id) const noexcept;
    // The first leaf below id (id itself when it is a leaf).
    ID get_first_leaf(ID id) const noexcept {
        for (ID c = get_first_child(id); c != invalid_id; c = get_first_child(c)) id = c;
        return id;
    }

    // --------------------------------------------------------------- ranges
    node_id_iterator node_ids_begin() const noexcept { return node_id_iterator(this, 0); }
    node_id_iterator node_ids_end() const noexcept { return node_id_iterator(this, num_node_ids()); }
    DETAIL::ID_RANGE<node_id_iterator> node_ids() const noexcept { return {node_ids_begin(), node_ids_end()}; }

    sibling_id_iterator root_ids_begin() const noexcept { return sibling_id_iterator(this, m_first_root, invalid_id); }
    sibling_id_iterator root_ids_end() const noexcept { return sibling_id_iterator(this, invalid_id, invalid_id); }
    DETAIL::ID_RANGE<sibling_id_iterator> root_ids() const noexcept { return {root_ids_begin(), root_ids_end()}; }

    sibling_id_iterator child_ids_begin(ID id) const noexcept {
        return sibling_id_iterator(this, get_first_child(id), id);
    }
    sibling_id_iterator child_ids_end(ID id) const noexcept { return sibling_id_iterator(this, invalid_id, id); }
    DETAIL::ID_RANGE<sibling_id_iterator> child_ids(ID id) const noexcept {
        return {child_ids_begin(id), child_ids_end(id)};
    }
    // The iterator at id within its own sibling list.
    sibling_id_iterator sibling_id_at(ID id) const noexcept { return sibling_id_iterator(this, id, get_parent(id)); }

    // Leaves of the whole forest, trees in root order.
    leaf_id_iterator leaf_ids_begin() const noexcept {
        return leaf_id_iterator(this, m_first_root == invalid_id ? invalid_id : get_first_leaf(m_first_root),
                                invalid_id);
    }
    // Leaves of id's subtree.
    leaf_id_iterator leaf_ids_begin(ID id) const noexcept { return leaf_id_iterator(this, get_first_leaf(id), id); }
    leaf_id_iterator leaf_ids_end() const noexcept { return leaf_id_iterator(this, invalid_id, invalid_id); }
    DETAIL::ID_RANGE<leaf_id_iterator> leaf_ids() const noexcept { return {leaf_ids_begin(), leaf_ids_end()}; }
    DETAIL::ID_RANGE<leaf_id_iterator> leaf_ids(ID id) const noexcept { return {leaf_ids_begin(id), leaf_ids_end()}; }

    // Pre-order from id; pre_order_ids_end(id) stands right after id's subtree.
    pre_order_id_iterator pre_order_ids_begin(ID id) const noexcept { return pre_order_id_iterator(this, id); }
    pre_order_id_iterator pre_order_ids_end(ID id) const noexcept {
        return pre_order_id_iterator(this, get_pre_order_successor(id));
    }
    // Id's subtree in pre-order.
    DETAIL::ID_RANGE<pre_order_id_iterator> pre_order_ids(ID id) const noexcept {
        return {pre_order_ids_begin(id), pre_order_ids_end(id)};
    }
    // The whole forest in pre-order, trees in root order.
    DETAIL::ID_RANGE<pre_order_id_iterator> pre_order_ids() const noexcept {
        return {pre_order_id_iterator(this, m_first_root), pre_order_id_iterator(this, invalid_id)};
    }

    // Payloads of the live nodes in id order, and of id's children.
    using const_node_iterator = node_iterator_wrapper<node_id_iterator, true>;
    using node_iterator = node_iterator_wrapper<node_id_iterator, false>;
    using const_child_iterator = node_iterator_wrapper<sibling_id_iterator, true>;
    using child_iterator = node_iterator_wrapper<sibling_id_iterator, false>;
    DETAIL::ID_RANGE<const_node_iterator> nodes() const noexcept {
        return {const_node_iterator(this, node_ids_begin()), const_node_iterator(this, node_ids_end())};
    }
    DETAIL::ID_RANGE<node_iterator> nodes() noexcept {
        return {node_iterator(this, node_ids_begin()), node_iterator(this, node_ids_end())};
    }
    DETAIL::ID_RANGE<const_child_iterator> children(ID id) const noexcept {
        return {const_child_iterator(this, child_ids_begin(id)), const_child_iterator(this, child_ids_end(id))};
    }
    DETAIL::ID_RANGE<child_iterator> children(ID id) noexcept {
        return {child_iterator(this, child_ids_begin(id)), child_iterator(this, child_ids_end(id))};
    }

    // -------------------------------------------------------------- editing
    // A new node at the end of the root list; returns its id.
    KGL_FOREST_LOCAL ID insert_root(const T& payload);
    // A new node at the end of parent's child list; returns its id.
    KGL_FOREST_LOCAL ID append_child(ID parent, const T& payload);
    // A new detached node; returns its id.
    KGL_FOREST_LOCAL ID obtain_node(const T& payload);
    // Places the detached node (with its subtree) right after anchor, under
    // anchor's parent (or in the root list).
    void connect_after(ID anchor, ID node) noexcept;
    // Takes the node (with its subtree) out of its list; it stays live, detached.
    void disconnect(ID id) noexcept;
    // Removes the node and its subtree; the subtree's records are freed
    // children first (first child first, depth first), the node last.
    void erase(ID id) noexcept;
    // Moves every child of old_parent, in order, to the end of new_parent's
    // child list. Nothing happens when both are the same node or old_parent is a leaf.
    void reparent(ID new_parent, ID old_parent) noexcept;
    // Moves the node with its subtree to the end of new_parent's child list;
    // nothing happens when node is new_parent or already one of its children.
    void move_tree_under(ID new_parent, ID node) noexcept;
    // Renumbers the forest: mapping[old id] = new id of a live record,
    // INVALID_ID for a free record.
    KGL_FOREST_LOCAL void reindex(const std::vector<ID>& mapping);

    // Sorts a whole sibling list [first, end) by payload under cmp; with
    // `recursive`, every child list below the list is sorted first. Only
    // sibling links change.
    template <typename CMP = std::less<T>>
    void sort(sibling_id_iterator first, sibling_id_iterator end, CMP cmp = CMP(), bool recursive = false);

    // Merges the sorted sibling range [first2, end2) into the sorted range
    // [first1, end1): one node per distinct payload survives in R1, equal
    // nodes are unified (R1's node keeps its id and absorbs the other's
    // children, merged level by level; the R2 node is freed).
    template <typename CMP = std::less<T>>
    void merge(sibling_id_iterator first1, sibling_id_iterator end1, sibling_id_iterator first2,
               sibling_id_iterator end2, CMP cmp = CMP());

    // Stored form, both directions (see the header comment).
    template <PDB_SEGMENT_VIEW SEG>
    KGL_FOREST_LOCAL void operator<<(SEG& segment);
    // The persistence entry of an instance, defined by the library that stores it.
    static const PDB_CLASS_THUNK<FOREST> s_thunk;

  private:
    const node_data_type& rec(ID id) const noexcept { return m_data[static_cast<std::size_t>(id)]; }
    node_data_type& rec(ID id) noexcept { return m_data[static_cast<std::size_t>(id)]; }

    // Unlinks id from its sibling list (parent's child list or the root list).
    void unlink(ID id) noexcept;
    // Frees the record of an unlinked node without children.
    void release(ID id) noexcept;
    // Links the unlinked node before `pos` in the list of `parent`
    // (pos INVALID_ID: at the end of that list).
    void link_before(ID pos, ID parent, ID node) noexcept;
    // The non-recursive sort of the whole list of `parent`'s children (the
    // roots when parent is INVALID_ID) that begins at `first`.
    template <typename CMP>
    void sort_list(ID first, ID parent, CMP& cmp);

    std::vector<node_data_type> m_data;
    ID m_first_root = invalid_id;
    ID m_last_root = invalid_id;
    ID m_free_list_head = invalid_id;
    std::int32_t m_free_list_size = 0;
};

// True when a's and b's payloads are equal and their child lists have the
// same length with pairwise equal subtrees, in order.
template <typename ID, typename T1, typename T2>
bool trees_are_equal(const FOREST<ID, T1>& forest_a, ID a, const FOREST<ID, T2>& forest_b, ID b);

// Fills the empty `to_forest` with the nodes of `from_forest` that lie on a
// path from a root to a leaf accepted by predicate(leaf id, leaf payload),
// in the source's root and sibling order. A target with a root is the
// internal error "to_forest.empty()".
template <typename ID, typename T, typename PRED>
KGL_FOREST_LOCAL void extract_partial_forest_from_leaf_nodes(FOREST<ID, T>& to_forest, const FOREST<ID, T>& from_forest,
                                                             PRED predicate);

namespace DETAIL {

// Accepts every payload.
struct TRUE_FN {
    template <typename... ARGS>
    bool operator()(const ARGS&...) const noexcept {
        return true;
    }
};

// Orders ids by their payloads under a payload ordering.
template <typename FOREST_T, typename CMP>
struct COMPARE_FOREST_NODES_WRAPPED_PRED {
    const FOREST_T* m_forest;
    CMP* m_cmp;
    bool operator()(typename FOREST_T::id_type a, typename FOREST_T::id_type b) const {
        return (*m_cmp)(m_forest->get_node(a), m_forest->get_node(b));
    }
};

// The default node text of export_forest: the payload as the stream writes it.
struct DEFAULT_EXPORT_FOREST_FN {
    template <typename STREAM, typename FOREST_T>
    void operator()(STREAM& os, const FOREST_T& forest, typename FOREST_T::id_type id) const {
        os << forest.get_node(id);
    }
};

// Copies the children of source node s, and their subtrees, under target node
// t. A child whose payload the predicate rejects is skipped with its subtree.
// New nodes are numbered in pre-order in a target without free records.
template <typename ID, typename T, typename PRED>
void recursively_copy_children(const FOREST<ID, T>& source, ID s, FOREST<ID, T>& target, ID t, PRED predicate);

// As recursively_copy_children, storing transform(payload); the transform
// runs after the new node is linked.
template <typename ID, typename T1, typename T2, typename PRED, typename TRANSFORM>
void recursively_copy_and_transform_children(const FOREST<ID, T1>& source, ID s, FOREST<ID, T2>& target, ID t,
                                             PRED predicate, TRANSFORM transform);

// The copying step of the extraction: appends the marked children of source
// node s, and their marked descendants, under target node t.
template <typename ID, typename T>
void recursively_extract_partial_forest_from_leaf_nodes(const FOREST<ID, T>& source, ID s, FOREST<ID, T>& target, ID t,
                                                        const KTL_BOOL_VECTOR& marks);

}  // namespace DETAIL

// Writes the forest as text; fn(stream, forest, id) writes one node's text
// without a line end. Format:
//     Num Node IDs: <records>
//     Num Nodes: <live>
//     Num Roots: <roots>
//     <empty>
// then per tree k: "Root #k", a line of '=' as long, the tree in pre-order
// as "ID <id>: <text>" lines (a node whose parent is not the node on the line
// before is preceded by "ID <parent>: <text> [repeat]"), and two empty lines.
template <typename STREAM, typename ID, typename T, typename FN = DETAIL::DEFAULT_EXPORT_FOREST_FN>
void export_forest(STREAM& os, const FOREST<ID, T>& forest, FN fn = FN());

}  // namespace KGL

static_assert(sizeof(KGL::FOREST_NODE_DATA<int, int>) == 24, "a node record is six 32-bit fields");

#include "kgl/kgl_forest_detail_sys.h"

// KGL::COMPRESSED_FOREST<ID, T>: a build-once forest that stores every run of
// single-child nodes (a chain) as a contiguous run of payloads, and
// KGL::DESIRED_ID_FOREST<ID, T, FOREST_T>: such a forest addressed by the ids
// its nodes had in the forest they were copied from.
//
// Compressed forest
// =================
// A node is a KGL::CFID {chain, position}: the index of its chain record and
// the index of its payload. Payloads are kept in pre-order of the whole
// forest, trees in the order they were added. The chain records form a
// KGL::FOREST<ID, ID> whose payload is the chain's start (the position of
// its first node); a chain's child chains are those hanging under its last
// node, the root chains are the trees' roots.
//
//     source            payloads     chains
//     a ── b ── c       0 a 1 b      chain 0: start 0 (a, b)
//          └── d ── e   2 c          chain 1: start 2 (c), parent 0
//                       3 d 4 e      chain 2: start 3 (d, e), parent 0
//
// Invariants
// - Chain records are created in pre-order and never freed, so chain c covers
//   start(c) .. start(c + 1) - 1 (the last chain: .. payload count - 1).
// - Inside a chain, position p + 1 is the only child of p; only a chain's last
//   position has no child or several (the heads of its child chains).
// - Only chain heads have siblings or a parent in another chain.
// The forest only grows, by whole subtrees (compress_subtree); nothing is
// edited or removed. A pre-order walk is a forward scan of the payloads.
//
// Sources are views: any type with
//     T  get_node(ID id) const;           // the payload of id
//     ID get_first_child(ID id) const;    // INVALID_ID for none
//     ID get_next_sibling(ID id) const;   // INVALID_ID for none
// and a payload function fn(source id, source payload) -> T gives what is
// stored; it is called once per node, in pre-order.
//
// Desired-id forest
// =================
// Keeps, beside the compressed forest, the maps id -> forest id and forest id
// -> id (KTL::DENSE_HASH), one entry each per node. A tree is added in two
// steps: compress_tree, then register_tree with the source's ids in the
// source's pre-order. Looking up an id that is not in the forest throws
// std::out_of_range("Key not found"). The desired-id forest is itself a view,
// so trees can be copied from one into another with their ids.
//
//     KGL::DESIRED_ID_FOREST<int, int, KGL::COMPRESSED_FOREST<int, int>> copy;
//     copy.insert_tree(source_view, root, keep_payload, source_pre_order_begin, source_pre_order_end);
//     for (int c = copy.get_first_child(root); c != KGL::INVALID_ID; c = copy.get_next_sibling(c)) use(c);
//
// Errors: internal errors through MSG_INTERNAL_ERROR::report under the
// module tag of the library that compiles the template (DD_MODULE_TAG, else
// "KGL") from unit "h/kgl_desired_id_forest_sys": an id or forest id
// registered twice ("inserted"), and a source pre-order that does not end
// together with the new tree's.
//
// Threads: none of its own; a forest is filled by one thread, and reading a
// filled forest changes nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

#include "kgl/kgl_forest.h"
#include "ktl/ktl_dense_hash.h"
#include "ktl/ktl_ops.h"
#include "platform/msg/msg_internal_error.h"

#ifdef DD_MODULE_TAG
#define KGL_DESIRED_ID_FOREST_MODULE_TAG DD_MODULE_TAG
#else
#define KGL_DESIRED_ID_FOREST_MODULE_TAG "KGL"
#endif

#define KGL_DESIRED_ID_FOREST_CHECK(condition, text)                                                              \
    do {                                                                                                          \
        if (!(condition)) [[unlikely]] {                                                                          \
            ::MSG_INTERNAL_ERROR::report((text), KGL_DESIRED_ID_FOREST_MODULE_TAG, "h/kgl_desired_id_forest_sys", \
                                         __LINE__);                                                               \
        }                                                                                                         \
    } while (false)

namespace KGL {

// A node of a compressed forest: its chain record and its payload position.
// Both fields -1 is the invalid forest id.
template <typename ID>
struct CFID {
    ID chain = ID(INVALID_ID);
    ID position = ID(INVALID_ID);

    static constexpr CFID invalid() noexcept { return CFID{}; }
    constexpr bool is_valid() const noexcept { return !(chain == ID(INVALID_ID) && position == ID(INVALID_ID)); }
    constexpr bool operator==(const CFID& other) const noexcept = default;
};

}  // namespace KGL

// Forest ids hash by their position alone (unique within one forest) and
// compare both fields.
template <typename ID>
struct KTL_OPS<KGL::CFID<ID>, void> {
    static std::uint32_t hash(const KGL::CFID<ID>& id) noexcept { return static_cast<std::uint32_t>(id.position); }
    static bool equal(const KGL::CFID<ID>& a, const KGL::CFID<ID>& b) noexcept { return a == b; }
};

namespace KGL {

template <typename ID, typename T>
class COMPRESSED_FOREST {
  public:
    using id_type = ID;
    using node_type = T;
    using forest_id_type = CFID<ID>;
    using chain_forest_type = FOREST<ID, ID>;

    static constexpr ID invalid_id = ID(INVALID_ID);

    // Pre-order over forest ids; the end holds the invalid forest id.
    class const_pre_order_iterator {
      public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = CFID<ID>;
        using difference_type = std::ptrdiff_t;
        using reference = CFID<ID>;
        using pointer = void;

        const_pre_order_iterator() noexcept = default;
        const_pre_order_iterator(const COMPRESSED_FOREST* forest, CFID<ID> id) noexcept : m_forest(forest), m_id(id) {}

        CFID<ID> operator*() const noexcept { return m_id; }
        const_pre_order_iterator& operator++() noexcept {
            const CFID<ID> child = m_forest->get_first_child(m_id);
            m_id = child.is_valid() ? child : m_forest->get_pre_order_successor(m_id);
            return *this;
        }
        const_pre_order_iterator operator++(int) noexcept {
            const_pre_order_iterator old = *this;
            ++*this;
            return old;
        }
        bool operator==(const const_pre_order_iterator& other) const noexcept { return m_id == other.m_id; }

      private:
        const COMPRESSED_FOREST* m_forest = nullptr;
        CFID<ID> m_id{};
    };

    // Appends the subtree under `id` of `view`: as the new last tree when
    // parent_chain is INVALID_ID, else as the last child subtree of that
    // chain (whose last node becomes the subtree root's parent). Stores
    // fn(source id, source payload) for each node, in pre-order.
    template <typename VIEW, typename FN>
    void compress_subtree(const VIEW& view, ID id, ID parent_chain, FN&& fn);

    // Reserves room for n payloads in total.
    void reserve(std::size_t n) { m_payloads.reserve(n); }
    // Drops the spare capacity of the chain records.
    void shrink_chains_to_fit() {
        chain_forest_type trimmed(m_chains);  // a copy holds exactly its records
        m_chains.swap(trimmed);
    }

    // ------------------------------------------------------------- queries
    const T& get_node(CFID<ID> id) const noexcept { return m_payloads[static_cast<std::size_t>(id.position)]; }
    // Invalid for a node without children.
    CFID<ID> get_first_child(CFID<ID> id) const noexcept {
        if (id.position != chain_last_position(id.chain)) return {id.chain, ID(id.position + 1)};
        return head_of(m_chains.get_first_child(id.chain));
    }
    CFID<ID> get_last_child(CFID<ID> id) const noexcept {
        if (id.position != chain_last_position(id.chain)) return {id.chain, ID(id.position + 1)};
        return head_of(m_chains.get_last_child(id.chain));
    }
    // Siblings exist only for chain heads; the roots are siblings of each other.
    CFID<ID> get_next_sibling(CFID<ID> id) const noexcept {
        if (id.position != chain_start(id.chain)) return CFID<ID>::invalid();
        return head_of(m_chains.get_next_sibling(id.chain));
    }
    // Invalid for a root.
    CFID<ID> get_parent(CFID<ID> id) const noexcept {
        if (id.position != chain_start(id.chain)) return {id.chain, ID(id.position - 1)};
        const ID parent_chain = m_chains.get_parent(id.chain);
        if (parent_chain == invalid_id) return CFID<ID>::invalid();
        return {parent_chain, chain_last_position(parent_chain)};
    }
    bool is_chain_head(CFID<ID> id) const noexcept { return id.position == chain_start(id.chain); }

    // The node that follows id's subtree in pre-order (the next tree's root
    // after a tree), invalid at the end of the forest.
    CFID<ID> get_pre_order_successor(CFID<ID> id) const noexcept {
        for (ID chain = id.chain; chain != invalid_id; chain = m_chains.get_parent(chain)) {
            const ID sibling = m_chains.get_next_sibling(chain);
            if (sibling != invalid_id) return head_of(sibling);
        }
        return CFID<ID>::invalid();
    }
    const_pre_order_iterator begin_pre_order(CFID<ID> id) const noexcept { return const_pre_order_iterator(this, id); }
    // Just past id's subtree.
    const_pre_order_iterator end_pre_order(CFID<ID> id) const noexcept {
        return const_pre_order_iterator(this, get_pre_order_successor(id));
    }
    // The whole forest.
    const_pre_order_iterator begin_pre_order() const noexcept { return begin_pre_order(get_first_root()); }
    const_pre_order_iterator end_pre_order() const noexcept {
        return const_pre_order_iterator(this, CFID<ID>::invalid());
    }

    // Roots in tree order: get_first_root, then get_next_sibling.
    CFID<ID> get_first_root() const noexcept { return head_of(m_chains.get_first_root()); }
    CFID<ID> get_last_root() const noexcept { return head_of(m_chains.get_last_root()); }
    ID num_roots() const noexcept { return m_chains.num_roots(); }
    ID num_nodes() const noexcept { return static_cast<ID>(m_payloads.size()); }
    ID num_chains() const noexcept { return m_chains.num_node_ids(); }
    bool empty() const noexcept { return m_payloads.empty(); }

    // Chain c covers chain_start(c) .. chain_last_position(c).
    ID chain_start(ID chain) const noexcept { return m_chains.get_node(chain); }
    ID chain_last_position(ID chain) const noexcept {
        return chain + 1 < m_chains.num_node_ids() ? ID(m_chains.get_node(chain + 1) - 1) : ID(m_payloads.size() - 1);
    }

    const chain_forest_type& get_chains() const noexcept { return m_chains; }
    const std::vector<T>& get_payloads() const noexcept { return m_payloads; }

  private:
    CFID<ID> head_of(ID chain) const noexcept {
        return chain == invalid_id ? CFID<ID>::invalid() : CFID<ID>{chain, chain_start(chain)};
    }

    chain_forest_type m_chains;
    std::vector<T> m_payloads;
};

template <typename ID, typename T>
template <typename VIEW, typename FN>
void COMPRESSED_FOREST<ID, T>::compress_subtree(const VIEW& view, ID id, ID parent_chain, FN&& fn) {
    // Depth first with an explicit stack of chain heads still to copy, so
    // that deeply branched trees need no call stack. Children are pushed in
    // reverse, so chains (and their payloads) come out in pre-order.
    struct PENDING {
        ID source;
        ID parent_chain;
    };
    std::vector<PENDING> pending{{id, parent_chain}};
    std::vector<ID> children;
    while (!pending.empty()) {
        const PENDING next = pending.back();
        pending.pop_back();
        const ID start = static_cast<ID>(m_payloads.size());
        ID node = next.source;
        m_payloads.push_back(fn(node, view.get_node(node)));
        for (;;) {
            const ID child = view.get_first_child(node);
            if (child == invalid_id || view.get_next_sibling(child) != invalid_id) break;
            node = child;
            m_payloads.push_back(fn(node, view.get_node(node)));
        }
        const ID chain = next.parent_chain != invalid_id ? m_chains.append_child(next.parent_chain, start)
                                                         : m_chains.insert_root(start);
        children.clear();
        for (ID child = view.get_first_child(node); child != invalid_id; child = view.get_next_sibling(child)) {
            children.push_back(child);
        }
        for (auto it = children.rbegin(); it != children.rend(); ++it) pending.push_back({*it, chain});
    }
}

template <typename ID, typename T, typename FOREST_T>
class DESIRED_ID_FOREST {
  public:
    using id_type = ID;
    using node_type = T;
    using forest_type = FOREST_T;
    using forest_id_type = CFID<ID>;

    static constexpr ID invalid_id = ID(INVALID_ID);

    // The ids of a subtree in pre-order (the forest's pre-order mapped back to ids).
    class const_pre_order_id_iterator {
      public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = ID;
        using difference_type = std::ptrdiff_t;
        using reference = ID;
        using pointer = void;

        const_pre_order_id_iterator() noexcept = default;
        const_pre_order_id_iterator(const DESIRED_ID_FOREST* forest, typename FOREST_T::const_pre_order_iterator it)
            : m_forest(forest), m_it(it) {}

        ID operator*() const { return m_forest->get_id(*m_it); }
        const_pre_order_id_iterator& operator++() noexcept {
            ++m_it;
            return *this;
        }
        const_pre_order_id_iterator operator++(int) noexcept {
            const_pre_order_id_iterator old = *this;
            ++*this;
            return old;
        }
        bool operator==(const const_pre_order_id_iterator& other) const noexcept { return m_it == other.m_it; }

      private:
        const DESIRED_ID_FOREST* m_forest = nullptr;
        typename FOREST_T::const_pre_order_iterator m_it{};
    };

    // ---------------------------------------------------------- filling
    // Compresses the subtree under `id` of `view` as a new last tree and
    // returns its root's forest id; its nodes have no ids until register_tree.
    template <typename VIEW, typename FN>
    CFID<ID> compress_tree(const VIEW& view, ID id, FN&& fn) {
        const ID start = m_forest.num_nodes();
        m_forest.compress_subtree(view, id, invalid_id, std::forward<FN>(fn));
        return {m_forest.get_last_root().chain, start};
    }

    // Gives the nodes of the tree at `root` the ids [from, from_end), walking
    // both in pre-order; returns the id of the root. An id or forest id met
    // twice is the internal error "inserted"; the two walks must end
    // together.
    template <typename IT>
    KGL_FOREST_LOCAL ID register_tree(CFID<ID> root, IT from, IT from_end);

    // compress_tree, then register_tree with the source's pre-order ids.
    template <typename VIEW, typename FN, typename IT>
    ID insert_tree(const VIEW& view, ID id, FN&& fn, IT from, IT from_end) {
        return register_tree(compress_tree(view, id, std::forward<FN>(fn)), from, from_end);
    }

    // Copies the subtree under `id` of another desired-id forest, keeping its
    // ids; fn as for compress_subtree. Returns id.
    template <typename FN>
    ID insert_tree(const DESIRED_ID_FOREST& other, ID id, FN&& fn) {
        return insert_tree(other, id, std::forward<FN>(fn), other.begin_pre_order_ids(id), other.end_pre_order_ids(id));
    }

    // ------------------------------------------------------------- queries
    // The forest id of id; std::out_of_range("Key not found") when absent.
    CFID<ID> get_forest_id(ID id) const { return m_id_to_node.at(id); }
    // The id of a forest id; std::out_of_range("Key not found") when absent.
    ID get_id(CFID<ID> forest_id) const { return m_node_to_id.at(forest_id); }
    bool contains(ID id) const { return m_id_to_node.contains(id); }

    const T& get_node(ID id) const { return m_forest.get_node(get_forest_id(id)); }
    ID get_first_child(ID id) const { return to_id(m_forest.get_first_child(get_forest_id(id))); }
    ID get_last_child(ID id) const { return to_id(m_forest.get_last_child(get_forest_id(id))); }
    ID get_next_sibling(ID id) const { return to_id(m_forest.get_next_sibling(get_forest_id(id))); }
    ID get_parent(ID id) const { return to_id(m_forest.get_parent(get_forest_id(id))); }

    // Id's subtree in pre-order, as ids.
    const_pre_order_id_iterator begin_pre_order_ids(ID id) const {
        return const_pre_order_id_iterator(this, m_forest.begin_pre_order(get_forest_id(id)));
    }
    const_pre_order_id_iterator end_pre_order_ids(ID id) const {
        return const_pre_order_id_iterator(this, m_forest.end_pre_order(get_forest_id(id)));
    }

    const FOREST_T& get_forest() const noexcept { return m_forest; }
    ID num_nodes() const noexcept { return m_forest.num_nodes(); }
    bool empty() const noexcept { return m_forest.empty(); }
    const KTL::DENSE_HASH<ID, CFID<ID>>& get_id_to_node_map() const noexcept { return m_id_to_node; }
    const KTL::DENSE_HASH<CFID<ID>, ID>& get_node_to_id_map() const noexcept { return m_node_to_id; }

  private:
    ID to_id(CFID<ID> forest_id) const { return forest_id.is_valid() ? get_id(forest_id) : invalid_id; }

    FOREST_T m_forest;
    KTL::DENSE_HASH<ID, CFID<ID>> m_id_to_node;
    KTL::DENSE_HASH<CFID<ID>, ID> m_node_to_id;
};

template <typename ID, typename T, typename FOREST_T>
template <typename IT>
ID DESIRED_ID_FOREST<ID, T, FOREST_T>::register_tree(CFID<ID> root, IT from, IT from_end) {
    KGL_DESIRED_ID_FOREST_CHECK(from != from_end, "from_pre_order_id_it != end_from_pre_order_id_it");
    const ID root_id = *from;
    const auto end = m_forest.end_pre_order(root);
    for (auto it = m_forest.begin_pre_order(root); it != end; ++it, ++from) {
        // The source ran out before the new tree did.
        KGL_DESIRED_ID_FOREST_CHECK(from != from_end, "from_pre_order_id_it != end_from_pre_order_id_it");
        const ID id = *from;
        const CFID<ID> forest_id = *it;
        bool inserted = m_id_to_node.insert_impl(id, forest_id).second;
        KGL_DESIRED_ID_FOREST_CHECK(inserted, "inserted");
        inserted = m_node_to_id.insert_impl(forest_id, id).second;
        KGL_DESIRED_ID_FOREST_CHECK(inserted, "inserted");
    }
    KGL_DESIRED_ID_FOREST_CHECK(from == from_end, "from_pre_order_id_it == end_from_pre_order_id_it");
    return root_id;
}

}  // namespace KGL

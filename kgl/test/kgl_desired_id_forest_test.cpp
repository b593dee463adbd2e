#include "kgl/kgl_desired_id_forest.h"

#include <gtest/gtest.h>

#include <cctype>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

using SOURCE = KGL::FOREST<int, int>;
using CFOREST = KGL::COMPRESSED_FOREST<int, int>;
using CFID = KGL::CFID<int>;
using DFOREST = KGL::DESIRED_ID_FOREST<int, int, CFOREST>;
constexpr int NONE = KGL::INVALID_ID;

const auto s_keep = [](int, int payload) { return payload; };

// "payload(children...)" of the subtree under node, for any navigation.
template <typename NODE, typename PAYLOAD, typename FIRST, typename NEXT, typename VALID>
std::string render(NODE node, PAYLOAD payload, FIRST first_child, NEXT next_sibling, VALID valid) {
    std::string out = std::to_string(payload(node));
    NODE child = first_child(node);
    if (!valid(child)) return out;
    out += "(";
    for (bool first = true; valid(child); child = next_sibling(child), first = false) {
        if (!first) out += " ";
        out += render(child, payload, first_child, next_sibling, valid);
    }
    return out + ")";
}

std::string render(const SOURCE& f, int id) {
    return render(
        id, [&](int n) { return f.get_node(n); }, [&](int n) { return f.get_first_child(n); },
        [&](int n) { return f.get_next_sibling(n); }, [](int n) { return n != NONE; });
}

std::string render(const CFOREST& f, CFID id) {
    return render(
        id, [&](CFID n) { return f.get_node(n); }, [&](CFID n) { return f.get_first_child(n); },
        [&](CFID n) { return f.get_next_sibling(n); }, [](CFID n) { return n.is_valid(); });
}

std::string render(const DFOREST& f, int id) {
    return render(
        id, [&](int n) { return f.get_node(n); }, [&](int n) { return f.get_first_child(n); },
        [&](int n) { return f.get_next_sibling(n); }, [](int n) { return n != NONE; });
}

// Builds a tree from "payload(children...)" text under parent (a new root when NONE).
int build(SOURCE& f, const std::string& text, std::size_t& at, int parent) {
    std::size_t end = at;
    while (end < text.size() && (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '-')) ++end;
    const int payload = std::stoi(text.substr(at, end - at));
    at = end;
    const int id = parent == NONE ? f.insert_root(payload) : f.append_child(parent, payload);
    if (at < text.size() && text[at] == '(') {
        ++at;
        for (;;) {
            build(f, text, at, id);
            if (text[at] == ' ') {
                ++at;
                continue;
            }
            ++at;  // ')'
            break;
        }
    }
    return id;
}

int build(SOURCE& f, const std::string& text) {
    std::size_t at = 0;
    return build(f, text, at, NONE);
}

std::vector<CFID> pre_order(const CFOREST& f, CFID from) {
    std::vector<CFID> out;
    for (auto it = f.begin_pre_order(from); it != f.end_pre_order(from); ++it) out.push_back(*it);
    return out;
}

TEST(KglCompressedForest, ChainsFollowSingleChildRunsAndKeepTheTree) {
    struct CASE {
        const char* tree;
        int chains;
    };
    const CASE cases[] = {
        {"1", 1},
        {"1(2(3(4)))", 1},              // a single path is one chain
        {"1(2(3 4(5(6))))", 3},         // 1-2 | 3 | 4-5-6
        {"1(2 3 4)", 4},                // a fork ends the chain, each child starts its own
        {"1(2(3(4 5)) 6(7 8(9)))", 7},  // 1 | 2-3 | 4 | 5 | 6 | 7 | 8-9
    };
    for (const CASE& c : cases) {
        SOURCE source;
        const int root = build(source, c.tree);
        CFOREST f;
        f.compress_subtree(source, root, NONE, s_keep);
        SCOPED_TRACE(c.tree);
        EXPECT_EQ(render(f, f.get_first_root()), c.tree);
        EXPECT_EQ(f.num_nodes(), source.num_nodes());
        EXPECT_EQ(f.num_roots(), 1);
        EXPECT_EQ(f.num_chains(), c.chains);
        // Payloads are the pre-order; positions count up along it.
        std::vector<int> source_order;
        for (int id : source.pre_order_ids()) source_order.push_back(source.get_node(id));
        EXPECT_EQ(f.get_payloads(), source_order);
        const std::vector<CFID> walk = pre_order(f, f.get_first_root());
        ASSERT_EQ(walk.size(), source_order.size());
        for (std::size_t i = 0; i < walk.size(); ++i) {
            EXPECT_EQ(walk[i].position, static_cast<int>(i));
            // Parent and child are inverse along the walk.
            const CFID parent = f.get_parent(walk[i]);
            if (i == 0) {
                EXPECT_FALSE(parent.is_valid());
            } else {
                ASSERT_TRUE(parent.is_valid());
                bool found = false;
                for (CFID ch = f.get_first_child(parent); ch.is_valid(); ch = f.get_next_sibling(ch)) {
                    found = found || ch == walk[i];
                }
                EXPECT_TRUE(found) << i;
            }
        }
    }
}

TEST(KglCompressedForest, NavigationInsideAndAcrossChains) {
    SOURCE source;
    const int root = build(source, "1(2(3 4(5(6))))");
    CFOREST f;
    f.compress_subtree(source, root, NONE, s_keep);
    // Chains: 0 = positions 0,1 (1, 2); 1 = position 2 (3); 2 = positions 3..5 (4, 5, 6).
    EXPECT_EQ(f.get_first_root(), (CFID{0, 0}));
    EXPECT_EQ(f.get_first_child({0, 0}), (CFID{0, 1}));
    EXPECT_EQ(f.get_first_child({0, 1}), (CFID{1, 2}));
    EXPECT_EQ(f.get_last_child({0, 1}), (CFID{2, 3}));
    EXPECT_EQ(f.get_next_sibling({1, 2}), (CFID{2, 3}));
    EXPECT_FALSE(f.get_next_sibling({2, 4}).is_valid());  // not a chain head
    EXPECT_EQ(f.get_parent({2, 5}), (CFID{2, 4}));
    EXPECT_EQ(f.get_parent({2, 3}), (CFID{0, 1}));  // a head's parent is the parent chain's last node
    EXPECT_FALSE(f.get_parent({0, 0}).is_valid());
    EXPECT_FALSE(f.get_first_child({2, 5}).is_valid());  // last position, no child chains
    EXPECT_FALSE(f.get_first_child({1, 2}).is_valid());
    // The end of a node inside a chain is that of the chain's head.
    EXPECT_EQ(*f.end_pre_order({1, 2}), (CFID{2, 3}));
    EXPECT_EQ(f.end_pre_order({2, 5}), f.end_pre_order({2, 3}));
    EXPECT_FALSE((*f.end_pre_order({2, 4})).is_valid());
    EXPECT_FALSE((*f.end_pre_order({0, 0})).is_valid());
    auto last = f.begin_pre_order({2, 5});
    EXPECT_EQ(++last, f.end_pre_order());
    EXPECT_FALSE(CFID{}.is_valid());
    EXPECT_TRUE((CFID{-1, 0}).is_valid());
}

TEST(KglCompressedForest, TreesAndChildSubtreesAppendInOrder) {
    SOURCE source;
    const int a = build(source, "1(2 3)");
    const int b = build(source, "7(8)");
    const int c = build(source, "4(5)");
    CFOREST f;
    f.compress_subtree(source, a, NONE, s_keep);
    f.compress_subtree(source, b, NONE, [](int, int p) { return p * 10; });
    // A subtree appended under the chain of "2": 2 gets the child 4(5).
    f.compress_subtree(source, c, f.get_first_child(f.get_first_root()).chain, s_keep);
    EXPECT_EQ(f.num_roots(), 2);
    const CFID second = f.get_next_sibling(f.get_first_root());
    EXPECT_EQ(render(f, f.get_first_root()), "1(2(4(5)) 3)");
    EXPECT_EQ(render(f, second), "70(80)");
    EXPECT_EQ(f.get_last_root(), second);
    // Roots are siblings: the first tree ends at the second tree's root, the last at the end.
    EXPECT_EQ(*f.end_pre_order(f.get_first_root()), second);
    EXPECT_FALSE((*f.end_pre_order(second)).is_valid());
    // The appended subtree's payloads sit after the second tree: positions are append order.
    EXPECT_EQ(f.get_payloads(), (std::vector<int>{1, 2, 3, 70, 80, 4, 5}));

    CFOREST empty;
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(empty.num_roots(), 0);
    EXPECT_EQ(empty.begin_pre_order(), empty.end_pre_order());
}

TEST(KglCompressedForest, DeepBranchingTreeNeedsNoCallStack) {
    // A caterpillar: every spine node has a leaf and the next spine node.
    SOURCE source;
    const int n = 200000;
    int spine = source.insert_root(0);
    const int root = spine;
    for (int i = 1; i < n; ++i) {
        source.append_child(spine, -i);
        spine = source.append_child(spine, i);
    }
    CFOREST f;
    f.compress_subtree(source, root, NONE, s_keep);
    EXPECT_EQ(f.num_nodes(), source.num_nodes());
    EXPECT_EQ(f.num_chains(), source.num_nodes());
    std::size_t count = 0;
    for (auto it = f.begin_pre_order(); it != f.end_pre_order(); ++it) ++count;
    EXPECT_EQ(count, static_cast<std::size_t>(source.num_nodes()));
}

// The source ids of a subtree in the source forest's own pre-order.
std::pair<SOURCE::pre_order_id_iterator, SOURCE::pre_order_id_iterator> ids(const SOURCE& s, int id) {
    return {s.pre_order_ids_begin(id), s.pre_order_ids_end(id)};
}

TEST(KglDesiredIdForest, NodesKeepTheirSourceIds) {
    SOURCE source;
    build(source, "9");
    const int a = build(source, "1(2(3 4(5(6))) 7)");
    source.erase(0);  // ids no longer start at 0
    DFOREST f;
    const auto [from, to] = ids(source, a);
    EXPECT_EQ(f.insert_tree(source, a, s_keep, from, to), a);
    EXPECT_EQ(f.num_nodes(), source.num_nodes());
    EXPECT_EQ(f.get_id_to_node_map().size(), static_cast<std::uint32_t>(source.num_nodes()));
    EXPECT_EQ(f.get_node_to_id_map().size(), static_cast<std::uint32_t>(source.num_nodes()));
    for (int id : source.pre_order_ids(a)) {
        SCOPED_TRACE(id);
        EXPECT_EQ(f.get_node(id), source.get_node(id));
        EXPECT_EQ(f.get_first_child(id), source.get_first_child(id));
        EXPECT_EQ(f.get_last_child(id), source.get_last_child(id));
        EXPECT_EQ(f.get_next_sibling(id), source.get_next_sibling(id));
        EXPECT_EQ(f.get_parent(id), source.get_parent(id));
        EXPECT_EQ(f.get_id(f.get_forest_id(id)), id);
    }
    // Copied on into a fresh forest, every id, payload and link stays.
    DFOREST copy;
    EXPECT_EQ(copy.insert_tree(f, a, s_keep), a);
    EXPECT_EQ(render(copy, a), render(source, a));
    for (int id : source.pre_order_ids(a)) EXPECT_EQ(copy.get_parent(id), source.get_parent(id));
    // A subtree copies on with its own ids, as a tree of its own.
    DFOREST subtree_copy;
    const int two = source.get_first_child(a);
    EXPECT_EQ(subtree_copy.insert_tree(f, two, s_keep), two);
    EXPECT_EQ(render(subtree_copy, two), "2(3 4(5(6)))");
    EXPECT_EQ(subtree_copy.get_parent(two), NONE);
    EXPECT_FALSE(subtree_copy.contains(a));
    EXPECT_THROW(subtree_copy.get_node(a), std::out_of_range);
    EXPECT_THROW(subtree_copy.get_first_child(12345), std::out_of_range);
}

TEST(KglDesiredIdForest, RegistrationFaultsAreInternalErrors) {
    SOURCE source;
    const int a = build(source, "1(2 3)");
    const int b = build(source, "4(5)");
    {
        // The same tree twice registers its ids twice.
        DFOREST f;
        const auto [from, to] = ids(source, a);
        f.insert_tree(source, a, s_keep, from, to);
        MSG_EXPECT_INTERNAL_ERROR_IN(f.insert_tree(source, a, s_keep, from, to), "KGL_TEST", "inserted",
                                     "h/kgl_desired_id_forest_sys");
    }
    {
        // A source walk longer than the tree (it runs on into the next tree).
        DFOREST f;
        MSG_EXPECT_INTERNAL_ERROR_IN(
            f.insert_tree(source, a, s_keep, source.pre_order_ids_begin(a), source.pre_order_ids_end(b)), "KGL_TEST",
            "from_pre_order_id_it == end_from_pre_order_id_it", "h/kgl_desired_id_forest_sys");
    }
    {
        // A source walk shorter than the tree stops before it reads past its end.
        DFOREST f;
        const int three = source.get_last_child(a);
        MSG_EXPECT_INTERNAL_ERROR_IN(
            f.insert_tree(source, a, s_keep, source.pre_order_ids_begin(a), source.pre_order_ids_begin(three)),
            "KGL_TEST", "from_pre_order_id_it != end_from_pre_order_id_it", "h/kgl_desired_id_forest_sys");
    }
}

}  // namespace

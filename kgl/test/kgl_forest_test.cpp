/*
 * Builds small forests by hand and checks ids, links, iteration order, sorting, merging,
 * comparison, copying, export, renumbering and persistence against results worked out in advance.
 * Most tests print a forest with shape and compare the string, then call expect_consistent, which
 * checks the links that the string does not show, such as back links and the free list. The
 * expected ids depend on the order of inserts and erases, because freed records are handed out
 * again, so adding or moving a call in a test shifts the ids after it. The last test runs the
 * operations on a very deep chain in a thread with a small stack and reads the results after the
 * join.
 */
#include "kgl/kgl_forest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/msg/msg_internal_error.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/test/pdb_round_trip.h"
#include "platform/thr/thr.h"

namespace {

using FOREST = KGL::FOREST<int, int>;
// Marks a root's parent, the end of a sibling list and the end of the free list alike, so the
// walks below stop on one comparison.
constexpr int NONE = KGL::INVALID_ID;

// The trees as "id:payload(children...)", roots separated by " | ".
std::string shape(const FOREST& f) {
    std::string out;
    for (int r = f.get_first_root(); r != NONE; r = f.get_next_sibling(r)) {
        if (!out.empty()) out += " | ";
        // Pre-order with explicit closing parentheses.
        const int end = f.get_pre_order_successor(r);
        // Walks without recursion: go down to the first child if there is one, otherwise climb
        // until a node has a next sibling. In "0:1(2:3(3:4))" the climb from 3 writes one
        // parenthesis on reaching 2 and another on reaching 0, then the break ends the tree.
        for (int id = r; id != end;) {
            out += std::to_string(id) + ":" + std::to_string(f.get_node(id));
            const int child = f.get_first_child(id);
            if (child != NONE) {
                out += "(";
                id = child;
                continue;
            }
            int x = id;
            // The test against r comes first, so that a root's own sibling is not taken for a node
            // of this tree.
            while (x != r && f.get_next_sibling(x) == NONE) {
                out += ")";
                x = f.get_parent(x);
            }
            if (x == r) break;
            out += " ";
            id = f.get_next_sibling(x);
        }
    }
    return out;
}

// Every list is doubly linked and names its parent; free records are as
// specified and counted; the free list holds exactly the free records.
void expect_consistent(const FOREST& f) {
    const auto& data = f.get_node_data();
    std::vector<int> reached(data.size(), 0);
    // A std::function because the lambda calls itself. ASSERT_ returns from the current call only,
    // so after a failure in a nested list the outer lists are still checked. The recursion is as
    // deep as the forest, which makes this helper unfit for the chain of 100,000 nodes.
    std::function<void(int, int)> check_list = [&](int parent, int first) {
        int prev = NONE;
        for (int c = first; c != NONE; c = f.get_next_sibling(c)) {
            ASSERT_FALSE(f.is_free(c)) << c;
            ASSERT_EQ(f.get_parent(c), parent) << c;
            ASSERT_EQ(f.get_prev_sibling(c), prev) << c;
            ++reached[static_cast<std::size_t>(c)];
            check_list(c, f.get_first_child(c));
            prev = c;
        }
        // After the loop prev is the last node of the list, or NONE if the list was empty, so this
        // one comparison covers the last link in both cases.
        ASSERT_EQ(parent == NONE ? f.get_last_root() : f.get_last_child(parent), prev);
    };
    check_list(NONE, f.get_first_root());
    int free_count = 0;
    // Free records are chained through next_sibling, so the sibling accessor also walks the free
    // list.
    for (int id = f.free_list_head(); id != NONE; id = f.get_next_sibling(id)) {
        ASSERT_TRUE(f.is_free(id)) << id;
        EXPECT_EQ(f.get_node(id), 0);
        EXPECT_EQ(f.get_parent(id), NONE);
        EXPECT_EQ(f.get_first_child(id), NONE);
        EXPECT_EQ(f.get_last_child(id), NONE);
        ++free_count;
        // A free list cannot hold more nodes than there are records; the bound ends the loop if
        // the chain runs in a circle.
        ASSERT_LE(free_count, static_cast<int>(data.size()));
    }
    EXPECT_EQ(free_count, f.free_list_size());
    EXPECT_EQ(f.num_nodes(), f.num_node_ids() - free_count);
    // Zero is allowed: free records are in no sibling list, and neither is a live node that was
    // obtained but not connected. Two would mean that a node hangs in two places.
    for (std::size_t i = 0; i < data.size(); ++i) EXPECT_LE(reached[i], 1) << i;
}

// Builds a tree: root payload, then (parent index into the returned ids, payload) pairs.
std::vector<int> add_tree(FOREST& f, int root, std::initializer_list<std::pair<int, int>> children) {
    // Index 0 is the root and pair k gets index k + 1, so a parent must be listed before its
    // children. The indices equal the node ids only when the forest was fresh; otherwise go
    // through the returned vector.
    std::vector<int> ids{f.insert_root(root)};
    for (auto [parent, payload] : children)
        ids.push_back(f.append_child(ids[static_cast<std::size_t>(parent)], payload));
    return ids;
}

// Runs fn and requires an internal error whose condition text matches exactly, so rewording a
// condition in the forest code breaks the tests that use it. Other exception types are not caught
// here.
template <typename FN>
void expect_forest_error(FN&& fn, const std::string& text) {
    try {
        fn();
        ADD_FAILURE() << "expected the internal error \"" << text << "\"";
    } catch (const MSG_INTERNAL_ERROR_EXCEPTION& e) {
        EXPECT_EQ(e.get_condition_text(), text);
        EXPECT_EQ(e.get_module_tag(), std::string("KGL_TEST"));
        EXPECT_EQ(e.get_source_unit(), std::string("h/kgl_forest_detail_sys"));
    }
}

// ------------------------------------------------------------ ids and links

TEST(KglForest, NewIdsReuseTheMostRecentlyFreedRecord) {
    FOREST f;
    EXPECT_TRUE(f.empty());
    const int only = f.insert_root(4);
    EXPECT_EQ(f.get_first_root(), only);
    EXPECT_EQ(f.get_last_root(), only);
    f.erase(only);
    EXPECT_TRUE(f.empty());
    EXPECT_EQ(f.num_node_ids(), 1);
    EXPECT_EQ(f.num_nodes(), 0);
    EXPECT_EQ(f.free_list_size(), 1);
    // A free record is recognised by this mark in prev_sibling, while next_sibling holds its
    // free-list link; reuse must reset the mark to NONE, as checked below.
    EXPECT_EQ(f.get_prev_sibling(only), KGL::FOREST_FREE_MARK);
    EXPECT_EQ(f.insert_root(9), only);
    EXPECT_EQ(f.get_node(only), 9);
    EXPECT_EQ(f.get_prev_sibling(only), NONE);

    // Record 0 is in use again, so these roots get new ids 1 to 8. Erasing 5 and then 7 leaves 7
    // at the head of the free list, and once both are reused the next id is 9.
    for (int i = 1; i < 9; ++i) f.insert_root(i);
    f.erase(5);
    f.erase(7);
    expect_consistent(f);
    EXPECT_EQ(f.obtain_node(70), 7);
    EXPECT_EQ(f.append_child(0, 50), 5);
    EXPECT_EQ(f.insert_root(90), 9);
    EXPECT_EQ(f.get_parent(7), NONE);  // detached
    EXPECT_EQ(f.get_next_sibling(7), NONE);
    expect_consistent(f);
}

TEST(KglForest, InsertAppendDisconnectAndConnect) {
    FOREST f;
    const int r0 = f.insert_root(1);
    const int r1 = f.insert_root(2);
    EXPECT_EQ(f.get_first_root(), r0);
    EXPECT_EQ(f.get_last_root(), r1);
    const int leaf = f.append_child(r0, 3);
    EXPECT_EQ(f.get_first_child(r0), leaf);
    EXPECT_EQ(f.get_last_child(r0), leaf);
    const int grandchild = f.append_child(leaf, 4);
    EXPECT_EQ(shape(f), "0:1(2:3(3:4)) | 1:2");

    // Unlike erase, disconnect frees nothing: the id stays valid and the children stay attached,
    // but the node is in no list until it is connected again.
    f.disconnect(r0);
    EXPECT_EQ(f.get_first_root(), r1);
    EXPECT_EQ(f.get_parent(r0), NONE);
    EXPECT_EQ(f.get_first_child(r0), leaf);  // keeps its subtree
    // The node joins the list of its new neighbour and takes over that neighbour's parent; r1 is a
    // root, so r0 becomes one again.
    f.connect_after(r1, r0);
    EXPECT_EQ(shape(f), "1:2 | 0:1(2:3(3:4))");
    f.disconnect(leaf);
    f.connect_after(r1, leaf);  // a former child becomes a root between r1 and r0
    EXPECT_EQ(shape(f), "1:2 | 2:3(3:4) | 0:1");
    EXPECT_TRUE(f.is_leaf(r0));
    EXPECT_TRUE(f.is_root(leaf));
    EXPECT_EQ(f.get_parent(grandchild), leaf);
    expect_consistent(f);
}

// Erase frees the subtree children first, first child first, the node last.
TEST(KglForest, EraseFreesInPostOrder) {
    FOREST f;
    // The tree is 0(1(2 3) 4(5)). Post-order frees 2, 3, 1, 5, 4, 0, and since each freed record
    // goes to the head, the free list reads the other way round.
    const auto t = add_tree(f, 10, {{0, 11}, {1, 12}, {1, 13}, {0, 14}, {4, 15}});
    const int other = f.insert_root(20);
    f.erase(t[0]);
    EXPECT_EQ(shape(f), "6:20");
    std::vector<int> free_order;  // head first = freed last
    for (int id = f.free_list_head(); id != NONE; id = f.get_next_sibling(id)) free_order.push_back(id);
    EXPECT_EQ(free_order, (std::vector<int>{0, 4, 5, 1, 3, 2}));
    EXPECT_EQ(f.get_first_root(), other);
    expect_consistent(f);
}

TEST(KglForest, ReparentAndMoveTreeUnder) {
    FOREST f;
    // Starts as 0:1(1:2(3:4 4:5) 2:3(5:6)). Both operations take the destination first: reparent
    // moves the children of the second node, move_tree_under moves the second node itself with its
    // subtree.
    const auto t = add_tree(f, 1, {{0, 2}, {0, 3}, {1, 4}, {1, 5}, {2, 6}});
    const std::string before = shape(f);
    f.reparent(t[1], t[1]);         // onto itself
    f.reparent(t[2], t[5]);         // from a leaf
    // Node 1 must keep its place before node 2; disconnecting and appending it again would put it
    // last and change the shape.
    f.move_tree_under(t[0], t[1]);  // already a child, not the last
    f.move_tree_under(t[1], t[1]);
    EXPECT_EQ(shape(f), before);

    f.reparent(t[2], t[1]);  // 4 and 5 after 6, in order
    EXPECT_EQ(shape(f), "0:1(1:2 2:3(5:6 3:4 4:5))");
    f.move_tree_under(t[1], t[2]);  // 3 with its subtree under 2
    EXPECT_EQ(shape(f), "0:1(1:2(2:3(5:6 3:4 4:5)))");
    const int root = f.insert_root(7);
    f.move_tree_under(root, t[0]);  // a root under another root
    EXPECT_EQ(shape(f), "6:7(0:1(1:2(2:3(5:6 3:4 4:5))))");
    expect_consistent(f);
}

// ---------------------------------------------------------------- iterators

TEST(KglForest, IteratorsWalkIdsSiblingsLeavesAndPreOrder) {
    FOREST empty;
    EXPECT_EQ(empty.leaf_ids_begin(), empty.leaf_ids_end());
    EXPECT_EQ(empty.node_ids_begin(), empty.node_ids_end());

    FOREST single;
    single.insert_root(3);
    std::vector<int> leaves;
    for (int id : single.leaf_ids()) leaves.push_back(id);
    EXPECT_EQ(leaves, (std::vector<int>{0}));

    FOREST f;
    const auto t = add_tree(f, 1, {{0, 2}, {1, 3}, {1, 4}, {0, 5}});
    const auto u = add_tree(f, 6, {{0, 7}});
    // Leaves 0(1(2) 4) and 5(6). The gap at 3 shows that the id and payload iterators skip free
    // records.
    f.erase(t[3]);  // id 3 is free
    std::vector<int> ids;
    for (int id : f.node_ids()) ids.push_back(id);
    EXPECT_EQ(ids, (std::vector<int>{0, 1, 2, 4, 5, 6}));
    auto back = f.node_ids_end();
    --back;
    EXPECT_EQ(*back, 6);
    std::vector<int> payloads;
    for (int& p : f.nodes()) payloads.push_back(p);
    EXPECT_EQ(payloads, (std::vector<int>{1, 2, 3, 5, 6, 7}));

    leaves.clear();
    for (int id : f.leaf_ids()) leaves.push_back(id);
    EXPECT_EQ(leaves, (std::vector<int>{2, 4, 6}));
    leaves.clear();
    // The range is limited to the subtree of node 1, so leaf 4, which comes next in the forest,
    // must not appear.
    for (int id : f.leaf_ids(t[1])) leaves.push_back(id);
    EXPECT_EQ(leaves, (std::vector<int>{2}));
    leaves.clear();
    for (int id : f.leaf_ids(t[2])) leaves.push_back(id);  // a leaf as its own stop
    EXPECT_EQ(leaves, (std::vector<int>{2}));

    std::vector<int> order;
    for (int id : f.pre_order_ids()) order.push_back(id);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 4, 5, 6}));
    order.clear();
    for (int id : f.pre_order_ids(t[1])) order.push_back(id);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    // The end of a pre-order range is the node that follows the subtree. Nothing follows the last
    // tree, so here it is NONE.
    EXPECT_EQ(*f.pre_order_ids_end(u[0]), NONE);

    // Sibling iterators step back from the end to the list's last node.
    auto end = f.child_ids_end(t[0]);
    // The end position holds no node to step back from, so the iterator has to find the last node
    // through the parent, or through the forest for roots.
    --end;
    EXPECT_EQ(*end, t[4]);
    --end;
    EXPECT_EQ(*end, t[1]);
    auto roots_end = f.root_ids_end();
    EXPECT_EQ(*--roots_end, u[0]);
    payloads.clear();
    for (int p : f.children(t[0])) payloads.push_back(p);
    EXPECT_EQ(payloads, (std::vector<int>{2, 5}));
}

// ---------------------------------------------------------------- sort, merge

TEST(KglForest, SortOrdersSiblingListsByPayload) {
    FOREST f;
    const int r = f.insert_root(0);
    const int a = f.append_child(r, 3);
    const int b = f.append_child(r, 3);
    // The sort is not stable for this pair, and the test pins that down: code that relies on the
    // order of equal payloads would notice a change.
    f.sort(f.child_ids_begin(r), f.child_ids_end(r));
    EXPECT_EQ(f.get_first_child(r), b);  // two equal payloads swap
    EXPECT_EQ(f.get_last_child(r), a);
    const int one = f.append_child(a, 1);
    f.sort(f.child_ids_begin(a), f.child_ids_end(a));
    EXPECT_EQ(f.get_first_child(a), one);
    expect_consistent(f);

    // Recursive sort of the roots, with lists below and above 32 nodes.
    FOREST g;
    const int r1 = g.insert_root(9);
    const int r2 = g.insert_root(4);
    // 17 and 40 have no common factor, so the payloads are 0 to 39, each once, in mixed order;
    // after sorting, position i must hold i.
    for (int i = 0; i < 40; ++i) g.append_child(r1, (i * 17) % 40);
    for (int i = 0; i < 5; ++i) g.append_child(r2, 5 - i);
    // Sorting relinks nodes and leaves their ids and payloads alone, so inner still names the node
    // with payload 5 after it has moved to the end of its list.
    const int inner = g.get_first_child(r2);  // payload 5
    g.append_child(inner, 2);
    g.append_child(inner, 1);
    g.sort(g.root_ids_begin(), g.root_ids_end(), std::less<int>(), true);
    EXPECT_EQ(g.get_first_root(), r2);
    std::vector<int> got;
    for (int p : g.children(r1)) got.push_back(p);
    for (int i = 0; i < 40; ++i) ASSERT_EQ(got[static_cast<std::size_t>(i)], i);
    got.clear();
    for (int p : g.children(r2)) got.push_back(p);
    EXPECT_EQ(got, (std::vector<int>{1, 2, 3, 4, 5}));
    got.clear();
    for (int p : g.children(inner)) got.push_back(p);
    EXPECT_EQ(got, (std::vector<int>{1, 2}));
    expect_consistent(g);

    // Descending order under another ordering.
    g.sort(g.child_ids_begin(r2), g.child_ids_end(r2), std::greater<int>());
    EXPECT_EQ(g.get_node(g.get_first_child(r2)), 5);
}

TEST(KglForest, MergeUnifiesEqualPayloadsLevelByLevel) {
    FOREST f;
    const auto p = add_tree(f, 0, {{0, 1}, {0, 3}, {2, 30}, {2, 32}});  // 0:0(1:1 2:3(3:30 4:32))
    // Gives 5:0(6:2 7:3(9:31 10:32(11:7)) 8:4). Both inputs ascend by payload on each level, and
    // the merged lists below ascend too.
    const auto q = add_tree(f, 0, {{0, 2}, {0, 3}, {0, 4}, {2, 31}, {2, 32}, {5, 7}});
    f.merge(f.child_ids_begin(p[0]), f.child_ids_end(p[0]), f.child_ids_begin(q[0]), f.child_ids_end(q[0]));
    // Payload 3 keeps R1's id (2) with the children of both nodes 3, merged;
    // the two nodes 32 unify and 32's child moves by reparent.
    EXPECT_EQ(shape(f), "0:0(1:1 6:2 2:3(3:30 9:31 4:32(11:7)) 8:4) | 5:0");
    EXPECT_TRUE(f.is_leaf(q[0]));
    // The dropped nodes were freed deepest first: 32 of R2 (10), then 3 of R2 (7).
    EXPECT_EQ(f.free_list_head(), 7);
    EXPECT_EQ(f.get_next_sibling(7), 10);
    EXPECT_EQ(f.free_list_size(), 2);
    expect_consistent(f);

    // Merging roots: two ranges of the root list, a separator between them.
    FOREST g;
    const int x1 = g.insert_root(1);
    g.insert_root(5);
    const int separator = g.insert_root(100);
    const int y = g.insert_root(0);
    g.insert_root(5);
    g.insert_root(9);
    // The ranges hold 1, 5 and 0, 5, 9. The result takes the place of the first range, in front of
    // the separator, and node 4 is freed because its payload 5 unifies with node 1.
    g.merge(g.sibling_id_at(x1), g.sibling_id_at(separator), g.sibling_id_at(y), g.root_ids_end());
    EXPECT_EQ(shape(g), "3:0 | 0:1 | 1:5 | 5:9 | 2:100");
    EXPECT_EQ(g.free_list_head(), 4);
    expect_consistent(g);
}

TEST(KglForest, TreesAreEqualComparesShapeAndPayloadsInOrder) {
    FOREST f;
    const auto a = add_tree(f, 1, {{0, 2}, {0, 3}, {1, 4}});
    const auto b = add_tree(f, 1, {{0, 2}, {0, 3}, {1, 4}});
    // The same payloads with the same parents, but the two children of the root in the other
    // order, which must count as different.
    const auto swapped = add_tree(f, 1, {{0, 3}, {0, 2}, {2, 4}});
    const auto extra = add_tree(f, 1, {{0, 2}, {0, 3}, {1, 4}, {1, 5}});
    const auto fewer = add_tree(f, 1, {{0, 2}, {0, 3}});
    FOREST other;
    const auto c = add_tree(other, 1, {{0, 2}, {0, 3}, {1, 4}});
    EXPECT_TRUE(KGL::trees_are_equal(f, a[0], f, b[0]));
    EXPECT_TRUE(KGL::trees_are_equal(f, a[0], other, c[0]));
    EXPECT_TRUE(KGL::trees_are_equal(f, a[1], other, c[1]));
    EXPECT_FALSE(KGL::trees_are_equal(f, a[0], f, swapped[0]));
    EXPECT_FALSE(KGL::trees_are_equal(f, a[0], f, extra[0]));
    // Compared both ways round, so that a surplus child is noticed whichever side it is on.
    EXPECT_FALSE(KGL::trees_are_equal(f, extra[0], f, a[0]));
    EXPECT_FALSE(KGL::trees_are_equal(f, a[0], f, fewer[0]));
    EXPECT_FALSE(KGL::trees_are_equal(f, a[2], f, a[1]));
}

// -------------------------------------------------------- copies, extraction

TEST(KglForest, CopiesAreNumberedInPreOrderAndSkipRejectedSubtrees) {
    FOREST src;
    const auto t = add_tree(src, 1, {{0, 2}, {1, 3}, {1, -4}, {3, 5}, {0, 6}});
    FOREST dst;
    // The copy functions fill in only what lies below the given root, so the caller inserts the
    // root first and chooses its payload.
    const int root = dst.insert_root(src.get_node(t[0]));
    // The node with -4 is rejected and its child 5 goes with it, although 5 alone would pass.
    // Rejected nodes use up no id, so 6 becomes id 3.
    KGL::DETAIL::recursively_copy_children(src, t[0], dst, root, [](int p) { return p >= 0; });
    EXPECT_EQ(shape(dst), "0:1(1:2(2:3) 3:6)");

    KGL::FOREST<int, std::string> text;
    const int troot = text.insert_root("root");
    KGL::DETAIL::recursively_copy_and_transform_children(src, t[0], text, troot, KGL::DETAIL::TRUE_FN(),
                                                         [](int p) { return std::to_string(p * 10); });
    std::vector<std::string> order;
    for (int id : text.pre_order_ids(troot)) order.push_back(text.get_node(id));
    EXPECT_EQ(order, (std::vector<std::string>{"root", "20", "30", "-40", "50", "60"}));
}

TEST(KglForest, ExtractionKeepsThePathsToAcceptedLeaves) {
    FOREST src;
    add_tree(src, 1, {{0, 2}, {1, 3}, {1, 4}, {0, 5}, {4, 6}});  // 0:1(1:2(2:3 3:4) 4:5(5:6))
    add_tree(src, 7, {{0, 8}});
    add_tree(src, 9, {});
    FOREST to;
    // Only leaves are decided by the predicate: 4, 6 and 8 pass, and their ancestors 5 and 7 are
    // kept although odd. The tree of 9 has no accepted leaf and vanishes.
    KGL::extract_partial_forest_from_leaf_nodes(to, src, [](int, int p) { return p % 2 == 0; });
    EXPECT_EQ(shape(to), "0:1(1:2(2:4) 3:5(4:6)) | 5:7(6:8)");

    // A predicate that accepts nothing leaves the target empty.
    FOREST none;
    KGL::extract_partial_forest_from_leaf_nodes(none, src, [](int, int) { return false; });
    EXPECT_EQ(none.num_node_ids(), 0);

    // A target with records but no root is accepted and its free ids reused.
    FOREST reused;
    reused.erase(reused.insert_root(0));
    KGL::extract_partial_forest_from_leaf_nodes(reused, src, [](int id, int) { return id == 8; });
    EXPECT_EQ(shape(reused), "0:9");
    EXPECT_EQ(reused.num_node_ids(), 1);

    expect_forest_error([&] { KGL::extract_partial_forest_from_leaf_nodes(to, src, KGL::DETAIL::TRUE_FN()); },
                        "to_forest.empty()");
}

// -------------------------------------------------------------------- export

TEST(KglForest, ExportWritesTreesInPreOrderWithRepeatedBranchPoints) {
    FOREST f;
    add_tree(f, 5, {{0, 6}, {1, 7}, {0, 8}});  // 0:5(1:6(2:7) 3:8)
    // Leaves a free record with id 4, so the export reports five node ids but four nodes.
    f.erase(f.insert_root(99));
    std::ostringstream os;
    KGL::export_forest(os, f);
    EXPECT_EQ(os.str(),
              "Num Node IDs: 5\nNum Nodes: 4\nNum Roots: 1\n\n"
              "Root #0\n=======\n"
              "ID 0: 5\nID 1: 6\nID 2: 7\nID 0: 5 [repeat]\nID 3: 8\n\n\n");

    std::ostringstream empty;
    KGL::export_forest(empty, FOREST());
    EXPECT_EQ(empty.str(), "Num Node IDs: 0\nNum Nodes: 0\nNum Roots: 0\n\n");

    // Eleven roots reach a two-digit number, where the underline must grow with the heading from
    // seven to eight characters.
    FOREST eleven;
    for (int i = 0; i < 11; ++i) eleven.insert_root(i);
    std::ostringstream many;
    KGL::export_forest(many, eleven,
                       [](std::ostream& s, const FOREST& g, int id) { s << "<" << g.get_node(id) << ">"; });
    EXPECT_NE(many.str().find("Root #9\n=======\nID 9: <9>\n\n\nRoot #10\n========\nID 10: <10>\n\n\n"),
              std::string::npos);
}

// ------------------------------------------------------------------- reindex

TEST(KglForest, ReindexRenumbersAndRebuildsTheFreeList) {
    FOREST f;
    add_tree(f, 1, {{0, 2}, {0, 3}, {2, 4}});  // 0:1(1:2 2:3(3:4))
    f.insert_root(5);                          // 4
    f.erase(1);
    f.erase(4);
    // Live 0, 2, 3 -> 4, 0, 2: ids 1 and 3 become free, the record array is cut to 5.
    f.reindex({4, NONE, 0, 2, NONE});
    EXPECT_EQ(shape(f), "4:1(0:3(2:4))");
    EXPECT_EQ(f.num_node_ids(), 5);
    EXPECT_EQ(f.free_list_head(), 1);
    EXPECT_EQ(f.get_next_sibling(1), 3);
    EXPECT_EQ(f.get_next_sibling(3), NONE);
    expect_consistent(f);
    f.reindex({1, NONE, 2, NONE, 0});  // densely: the array shrinks to 3
    EXPECT_EQ(shape(f), "0:1(1:3(2:4))");
    EXPECT_EQ(f.num_node_ids(), 3);
    EXPECT_EQ(f.free_list_size(), 0);
    expect_consistent(f);
}

TEST(KglForest, ReindexRefusesBadMappingsAndChangesNothing) {
    FOREST f;
    add_tree(f, 1, {{0, 2}, {0, 3}});
    f.erase(2);  // records: 0, 1 live; 2 free
    const std::string before = shape(f);
    struct CASE {
        std::vector<int> mapping;
        const char* text;
    };
    // There are three records, so the vector needs three entries: live 0 and 1 need distinct
    // targets from 0 to 2, and free 2 needs NONE. A negative value other than NONE counts as out
    // of range.
    const CASE cases[] = {
        {{0, 1}, "Mapping vector is not sized correctly"},
        {{0, 1, NONE, 2}, "Mapping vector is not sized correctly"},
        {{0, NONE, NONE}, "Must map valid IDs"},
        {{0, 1, 2}, "Cannot map invalid IDs"},
        {{0, 3, NONE}, "Cannot map to an out-of-range ID"},
        {{0, -5, NONE}, "Cannot map to an out-of-range ID"},
        {{1, 1, NONE}, "Duplicate entries found in mapping vector"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.text);
        expect_forest_error([&] { f.reindex(c.mapping); }, c.text);
        // The cases share one forest, so a refused mapping must leave no partial change behind.
        EXPECT_EQ(shape(f), before);
        expect_consistent(f);
    }
    // Without a root: the length is still checked, nothing else happens.
    FOREST rootless;
    rootless.erase(rootless.insert_root(1));
    expect_forest_error([&] { rootless.reindex({}); }, "Mapping vector is not sized correctly");
    // With a root present, 7 would be refused, both as out of range and as a target for a free
    // record.
    rootless.reindex({7});
    EXPECT_EQ(rootless.num_node_ids(), 1);
    EXPECT_EQ(rootless.free_list_size(), 1);
}

TEST(KglForest, IdsStopBeforeTheLargestIdValue) {
    KGL::FOREST<std::int8_t, int> f;
    // Uses up ids 0 to 126. The next new id would be 127, the largest std::int8_t value, which is
    // refused; the limit applies to new records, not to reused ones.
    for (int i = 0; i < 127; ++i) f.insert_root(i);
    expect_forest_error([&] { f.insert_root(0); }, "new_id != std:: numeric_limits< ID >::max()");
    EXPECT_EQ(f.num_node_ids(), 127);
    f.erase(std::int8_t{3});
    EXPECT_EQ(f.insert_root(1), 3);  // free records are still handed out
}

// --------------------------------------------------------------- persistence

TEST(KglForestPersistence, RoundTripKeepsRecordsAndFreeList) {
    FOREST f;
    add_tree(f, 1, {{0, 2}, {1, 3}});
    f.insert_root(4);
    f.erase(2);
    const std::vector<std::uint8_t> bytes = pdb_write_value<PDB_SEGMENT>(f, true, "kgl");

    FOREST copy;
    // Old content in the target, which reading must replace rather than add to.
    copy.insert_root(77);
    pdb_read_value<PDB_SEGMENT>(copy, bytes, true, "kgl");
    EXPECT_EQ(shape(copy), shape(f));
    EXPECT_EQ(copy.free_list_head(), 2);
    EXPECT_EQ(copy.num_node_ids(), 4);
    EXPECT_EQ(copy.append_child(0, 8), 2);
    expect_consistent(copy);
}

// ------------------------------------------------------------- deep forests

// A chain of 100,000 nodes walked by every operation on a 256 KiB stack.
struct DEEP_RUN {
    // Filled in by run_deep on its thread and read by the test after the join. If an internal
    // error cuts the run short, the later fields keep these defaults.
    bool died = false;
    bool equal = false;
    std::size_t extracted = 0;
    std::size_t copied = 0;
    std::size_t export_lines = 0;
    int merged_depth = 0;
    int free_after_erase = 0;
    int first_freed = NONE;
};

void run_deep(void* arg) {
    auto* run = static_cast<DEEP_RUN*>(arg);
    constexpr int LENGTH = 100000;
    try {
        FOREST f;
        int x = f.insert_root(0);
        for (int i = 1; i < LENGTH; ++i) x = f.append_child(x, i);
        FOREST g(f);
        run->equal = KGL::trees_are_equal(f, 0, g, 0);

        FOREST copy;
        // The root is inserted while the arguments are evaluated; with the 99,999 nodes below it
        // the copy counts 100,000.
        KGL::DETAIL::recursively_copy_children(f, 0, copy, copy.insert_root(0), KGL::DETAIL::TRUE_FN());
        run->copied = static_cast<std::size_t>(copy.num_nodes());

        FOREST part;
        KGL::extract_partial_forest_from_leaf_nodes(part, f, KGL::DETAIL::TRUE_FN());
        run->extracted = static_cast<std::size_t>(part.num_nodes());

        std::ostringstream os;
        KGL::export_forest(os, f);
        const std::string text = os.str();
        run->export_lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));

        // Each sibling list has a single node, so the order cannot change; what is exercised is
        // the recursive descent through all levels.
        f.sort(f.root_ids_begin(), f.root_ids_end(), std::less<int>(), true);

        // Two equal chains under one parent merge into one.
        FOREST m;
        const int top = m.insert_root(-1);
        const int r1 = m.insert_root(-1);
        int a = top;
        int b = r1;
        for (int i = 0; i < LENGTH; ++i) {
            a = m.append_child(a, i);
            b = m.append_child(b, i);
        }
        m.merge(m.child_ids_begin(top), m.child_ids_end(top), m.child_ids_begin(r1), m.child_ids_end(r1));
        int depth = 0;
        for (int id = top; m.get_first_child(id) != NONE; id = m.get_first_child(id)) ++depth;
        run->merged_depth = depth;

        f.erase(0);
        run->free_after_erase = f.free_list_size();
        // Ids were given out from the top down, so the last record is the deepest node. Freed
        // first, it ends the free list and its link is NONE.
        run->first_freed = f.get_node_data().back().next_sibling;  // the deepest node went first
    } catch (const MSG_INTERNAL_ERROR_EXCEPTION&) {
        run->died = true;
    }
}

TEST(KglForest, DeepChainsNeedNoDeepStack) {
    DEEP_RUN run;
    // 262,144 bytes for 100,000 levels is under three bytes a level, so an operation that used a
    // stack frame per level would overflow.
    THR_THREAD* thread = thr_thread_create(&run_deep, &run, 256 * 1024);
    // The thread writes into run, a local of this function, so the join must come before the
    // checks and before the function returns.
    thr_thread_join(thread);
    EXPECT_FALSE(run.died);
    EXPECT_TRUE(run.equal);
    EXPECT_EQ(run.copied, 100000u);
    EXPECT_EQ(run.extracted, 100000u);
    // Three counts and a blank line, the root heading with its underline, one line per node and
    // two blank lines at the end. A chain has no branch points, so no line is repeated.
    EXPECT_EQ(run.export_lines, 4u + 2u + 100000u + 2u);
    EXPECT_EQ(run.merged_depth, 100000);
    EXPECT_EQ(run.free_after_erase, 100000);
    EXPECT_EQ(run.first_freed, NONE);
}

}  // namespace

// Merging preserved slacks of several partitions over one routing store.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "db/cdb_re/cdb_re_presslack_merge.h"
#include "db/cdb_re/test/cdb_re_routing_test_util.h"
#include "platform/msg/test/msg_expect_internal_error.h"

using namespace cdb_re_routing_test;

namespace {

using RECORD = std::tuple<std::uint32_t, float, float>;

// Checks that merging the slack lists of several partitions carries setup and hold minima from
// each recorded element up the routing to the source. SetUp builds one small routing in the
// fixture's store, merge() turns plain record lists into containers, runs the merge against that
// store and hands back sorted tuples, and the tests compare those with expected lists or expect an
// internal error. Records name an element by its router index with the top bit set, so re(3) is
// 0x80000003. The order in which SetUp adds nodes matters, because element 1 stands in two nets.
constexpr std::uint32_t re(std::uint32_t router_index) { return router_index | 0x80000000u; }

// The routing of the tests (elements by router index):
//
//   q(src) - A(1) - B(2) - C(3) - d(a)
//                 |      + D(4) - d(b)
//                 + E(5) - d(hipi)            register on element 40
//   q(hipi) - H(40) - F(6) - d(c)             the register's output
//   q(b) - X(7) - A(1) again - d(c)           a second node of element A
class CdbRePresslackMerge : public CDB_RE_ROUTING_FIXTURE {
  protected:
    void SetUp() override {
        CDB_RE_ROUTING_FIXTURE::SetUp();
        const int net = add_source(routing, q(src));
        const int a_id = add_element(routing, net, 1);
        const int b_id = add_element(routing, a_id, 2);
        add_sink(routing, add_element(routing, b_id, 3), d(a));
        add_sink(routing, add_element(routing, b_id, 4), d(b));
        // The ids of the register's input sink and output source are kept because pair_hipi_nodes
        // links the two nodes. That link lets a slack at element 6 go on past element 40 to
        // elements 5 and 1.
        const int in = add_sink(routing, add_element(routing, a_id, 5), d(hipi));
        const int out = add_source(routing, q(hipi));
        add_sink(routing, add_element(routing, add_element(routing, out, HIPI_RE), 6), d(c));
        pair_hipi_nodes(routing, out, in);
        // This net is added last so that the first node of element 1 is the one below q(src). A
        // walk from the second node would also reach element 7, which the repeated-element case
        // does not expect.
        const int net2 = add_source(routing, q(b));
        add_sink(routing, add_element(routing, add_element(routing, net2, 7), 1), d(c));
    }

    // The merged records, sorted by id.
    std::vector<RECORD> merge(const std::vector<std::vector<CDB_RE_PRESSLACK>>& partitions) {
        // Sized before any address is taken: the pointers below refer to elements of this vector,
        // and growing it later would leave them dangling.
        std::vector<CDB_RE_PRESSLACK_CONTAINER> containers(partitions.size());
        std::vector<const CDB_RE_PRESSLACK_CONTAINER*> pointers;
        for (std::size_t i = 0; i < partitions.size(); ++i) {
            for (const CDB_RE_PRESSLACK& slack : partitions[i]) containers[i].add(slack);
            pointers.push_back(&containers[i]);
        }
        const CDB_RE_PRESSLACK_CONTAINER merged = CDB_RE_PRESSLACK_UTIL::merge_partition_slacks(pointers, &routing);
        std::vector<RECORD> records;
        for (const CDB_RE_PRESSLACK& s : merged.m_data) records.emplace_back(s.m_gid, s.m_setup_slack, s.m_hold_slack);
        // Tuples compare by id first, so the expected lists can be written in ascending id
        // whatever order the merge produces.
        std::sort(records.begin(), records.end());
        return records;
    }
};

TEST_F(CdbRePresslackMerge, SpreadsTheMinimaAlongTheRoutingToTheSource) {
    constexpr float MAX = std::numeric_limits<float>::max();
    constexpr float INF = std::numeric_limits<float>::infinity();
    struct CASE {
        const char* name;
        std::vector<std::vector<CDB_RE_PRESSLACK>> partitions;
        std::vector<RECORD> expected;
    };
    // Setup and hold are minimised separately. Where elements 3 (-1.0, 0.5) and 4 (-0.5, 0.2) meet
    // at element 2, the result is (-1.0, 0.2), a pair that neither record holds, while 3 and 4
    // keep their own values. In the last case the infinite slacks of element 4 come out as MAX,
    // the smaller of the two, and elements 1 and 2 must still get a record.
    const std::vector<CASE> cases = {
        {"no containers", {}, {}},
        {"only empty containers", {{}, {}}, {}},
        {"one record at a sink-side element",
         {{{re(3), -1.0f, 0.5f}}},
         {{re(1), -1.0f, 0.5f}, {re(2), -1.0f, 0.5f}, {re(3), -1.0f, 0.5f}}},
        {"branches meeting: each minimum on its own",
         {{{re(3), -1.0f, 0.5f}, {re(4), -0.5f, 0.2f}}},
         {{re(1), -1.0f, 0.2f}, {re(2), -1.0f, 0.2f}, {re(3), -1.0f, 0.5f}, {re(4), -0.5f, 0.2f}}},
        {"larger setup, smaller hold: only the hold improves, and further up",
         {{{re(2), -1.0f, 0.5f}, {re(3), 0.0f, 0.1f}}},
         {{re(1), -1.0f, 0.1f}, {re(2), -1.0f, 0.1f}, {re(3), 0.0f, 0.1f}}},
        {"smaller setup keeps the smaller hold already held",
         {{{re(2), 0.0f, 0.1f}, {re(3), -1.0f, 0.5f}}},
         {{re(1), -1.0f, 0.1f}, {re(2), -1.0f, 0.1f}, {re(3), -1.0f, 0.5f}}},
        {"both slacks no smaller: nothing changes",
         {{{re(3), -1.0f, 0.1f}, {re(3), 2.0f, 3.0f}, {re(3), -1.0f, 0.1f}}},
         {{re(1), -1.0f, 0.1f}, {re(2), -1.0f, 0.1f}, {re(3), -1.0f, 0.1f}}},
        {"the same element in two partitions takes the minima of both",
         {{{re(3), -1.0f, 0.5f}}, {{re(3), 0.5f, -0.2f}}},
         {{re(1), -1.0f, -0.2f}, {re(2), -1.0f, -0.2f}, {re(3), -1.0f, -0.2f}}},
        {"through the routing register to the routing that drives it",
         {{{re(6), -2.0f, 0.3f}}},
         {{re(1), -2.0f, 0.3f}, {re(5), -2.0f, 0.3f}, {re(6), -2.0f, 0.3f}, {re(HIPI_RE), -2.0f, 0.3f}}},
        {"a repeated element is walked from its first node", {{{re(1), 1.0f, 1.0f}}}, {{re(1), 1.0f, 1.0f}}},
        {"slacks at the largest float or infinite still reach the source",
         {{{re(3), MAX, MAX}, {re(4), INF, INF}}},
         {{re(1), MAX, MAX}, {re(2), MAX, MAX}, {re(3), MAX, MAX}, {re(4), MAX, MAX}}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        // Exact float comparison works here because a minimum is one of its inputs and no
        // arithmetic rounds it.
        EXPECT_EQ(merge(c.partitions), c.expected);
    }
}

TEST_F(CdbRePresslackMerge, RefusesIdsOutsideTheRoutingAndMissingInput) {
    // Unknown element, and a known router index without the element form.
    for (std::uint32_t gid : {re(99), 3u}) {
        SCOPED_TRACE(gid);
        // The first partition is valid and the bad id sits in the second, so the check has to
        // cover later containers too.
        MSG_EXPECT_INTERNAL_ERROR_IN(merge({{{re(3), 0.0f, 0.0f}}, {{gid, 0.0f, 0.0f}}}), "CDB_RE",
                                     "find_it != global_ids_to_re_ids.end()", "db/cdb_re/cdb_re_presslack_merge");
    }
    CDB_RE_PRESSLACK_CONTAINER slacks;
    MSG_EXPECT_INTERNAL_ERROR_IN(CDB_RE_PRESSLACK_UTIL::merge_partition_slacks({&slacks}, nullptr), "CDB_RE", "routing",
                                 "db/cdb_re/cdb_re_presslack_merge");
    // The null pointer follows a valid container, so looking at the first entry alone would not
    // find it.
    MSG_EXPECT_INTERNAL_ERROR_IN(CDB_RE_PRESSLACK_UTIL::merge_partition_slacks({&slacks, nullptr}, &routing), "CDB_RE",
                                 "partition_slacks", "db/cdb_re/cdb_re_presslack_merge");
}

}  // namespace

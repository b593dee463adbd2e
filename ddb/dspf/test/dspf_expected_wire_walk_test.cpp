// The expected-wire walk on small test dies, one table of cases per data
// mode: the decision tables, the filters, the mode's fallback, the fixed and
// expected-fanout-kind invalid edges, the important fanins and the debug
// lines; the two edge queries; the build driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ddb/dspf/dspf_kdl_translator.h"
#include "ddb/dspf/test/dspf_route_info_test_support.h"
#include "platform/cfg/cfg.h"
#include "platform/clk/clk_block_db.h"
#include "platform/dev/dev_family_manager.h"
#include "platform/dev/dsym.h"
#include "platform/dygr/dygr_kdl.h"
#include "platform/fio/test/fio_temp_dir.h"

namespace {

// Source unit handed to MSG_EXPECT_INTERNAL_ERROR_IN with each expected error, so a check raised
// in another unit does not pass for the one a test is after.
constexpr const char* UNIT = "ddb/dspf/dspf_route_info_manager";

// The two families the tests run in. make_device picks the device with a two-way choice, F48 or
// else, so a third family added here would land on F28's device until that choice is extended.
constexpr DEV_FAMILY_ENUM F48 = DEV_FAMILY_JADEON;
constexpr DEV_FAMILY_ENUM F28 = DEV_FAMILY_BRAMBLERIDGE;

// Lets dies, rules and expectations write element kinds as plain numbers. A rule meets an element
// just by having the same number, so a mistyped kind gives no compile error; the rule simply
// applies to nothing in the die.
constexpr DEV_ELEMENT_ENUM K(unsigned value) { return static_cast<DEV_ELEMENT_ENUM>(value); }

// A die as a case lists it: elements (kind, x, y, index) and edges between
// them by position in the list, regular or purely redundant.
struct ELEM {
    // Held as a plain number and turned into a kind with K when the die is built; a kind known by
    // its enumerator has to be cast to unsigned first.
    unsigned m_kind;
    int m_x;
    int m_y;
    // Tells apart elements of one kind at one place, as the two 502 elements at x 2 of s_fork with
    // indices 0 and 1. make_device looks gids up by kind, x, y and index, so the four together
    // must be unique within a die.
    int m_index;
};
struct EDGE {
    // Positions in m_elements, counted from 0, not gids. Inserting an element in the middle of a
    // die shifts the edges, the expected lists and the m_gids indices that refer to it.
    int m_from;
    int m_to;
    // False by default, so a regular edge is written with two numbers and a redundant one stands
    // out by its third.
    bool m_redundant = false;
};
struct DIE {
    std::vector<ELEM> m_elements;
    std::vector<EDGE> m_edges;
};

using RULES = std::function<void(DSPF_ROUTE_INFO_PARAMETERS&)>;
using ARCS = std::map<int, std::vector<int>>;  // source -> destinations, by element position

// One run of the walk: the die and rules that go in, the gids and invalid edges that must come
// out. Both results are given as element positions, because gids exist only once make_device has
// built the die.
struct WALK_CASE {
    const char* m_name;
    DEV_FAMILY_ENUM m_family;
    // Not owned: the die has to outlive the run_cases call, which the namespace-level dies do.
    const DIE* m_die;
    RULES m_rules;
    // May be listed in any order, since gids_of sorts it. A repeated position counts: {0, 0, 1}
    // asks for the first gid twice.
    std::vector<int> m_expected;  // element positions, listed as often as expected
    // The order of sources is free, the order of the destinations in a list is not: {0, {2, 3}}
    // and {0, {3, 2}} are different expectations.
    ARCS m_invalid;
};

// 0 -> 1 -> {2, 3}, 2 -> 4: a source, a fork, a wire with a dangling fanout,
// a wire without fanout and an end.
const DIE s_fork = {{{500, 0, 0, 0}, {501, 1, 0, 0}, {502, 2, 0, 0}, {502, 2, 0, 1}, {503, 3, 0, 0}},
                    {{0, 1}, {1, 2}, {1, 3}, {2, 4}}};
// A chain of single fanouts ending in a fork: 0 -> 1 -> 2 -> 3 -> {4, 5}.
const DIE s_chain = {{{510, 0, 0, 0}, {511, 1, 0, 0}, {512, 2, 0, 0}, {512, 3, 0, 0}, {513, 4, 0, 0}, {513, 4, 0, 1}},
                     {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {3, 5}}};
// A cycle of three single-fanout elements fed from outside: 0 -> 1 -> 2 -> 3 -> 1.
const DIE s_cycle = {{{510, 0, 0, 0}, {511, 1, 0, 0}, {512, 2, 0, 0}, {512, 3, 0, 0}},
                     {{0, 1}, {1, 2}, {2, 3}, {3, 1}}};
// BLC kind 521: 1 -> 2 of its own kind, 3 -> 4 of another kind, 5 -> 6 of a BLC clock kind (524), 7 alone.
const DIE s_blc = {{{520, 0, 0, 0},
                    {521, 1, 0, 0},
                    {521, 2, 0, 0},
                    {521, 1, 1, 0},
                    {523, 2, 1, 0},
                    {521, 1, 2, 0},
                    {524, 2, 2, 0},
                    {521, 3, 3, 0}},
                   {{0, 1}, {1, 2}, {0, 3}, {3, 4}, {0, 5}, {5, 6}}};
// A fanin of a higher kind than its element: 0 (560) -> 1 (550) -> 2 (551).
const DIE s_reverse = {{{560, 0, 0, 0}, {550, 1, 0, 0}, {551, 2, 0, 0}}, {{0, 1}, {1, 2}}};
// An element whose only fanout is purely redundant: 0 -> 1 =>(redundant) 2; 3 -> 1.
const DIE s_redundant = {{{570, 0, 0, 0}, {571, 1, 0, 0}, {572, 2, 0, 0}, {570, 0, 1, 0}},
                         {{0, 1}, {3, 1}, {1, 2, true}}};
// Fixed invalid edges: 0 (310) -> 1 (279), 2 (3238), 3 (400); 4 (282) -> 5 (282), 6 (283);
// 7 (285) -> 8 (1904), 9 (1916), 10 (1905); 11 (281) -> 7 (285, fanouts), 12 (285, none).
const DIE s_fixed = {{{310, 0, 0, 0},
                      {279, 1, 0, 0},
                      {3238, 1, 0, 1},
                      {400, 1, 0, 2},
                      {282, 0, 1, 0},
                      {282, 1, 1, 0},
                      {283, 1, 1, 1},
                      {285, 0, 2, 0},
                      {1904, 1, 2, 0},
                      {1916, 1, 2, 1},
                      {1905, 1, 2, 2},
                      {281, 0, 3, 0},
                      {285, 1, 3, 0}},
                     {{0, 1}, {0, 2}, {0, 3}, {4, 5}, {4, 6}, {7, 8}, {7, 9}, {7, 10}, {11, 7}, {11, 12}}};

// Sets the kind's bit in each named table.
RULES bits(std::vector<std::pair<const char*, unsigned>> entries) {
    // Captures the entries by value, so the returned rule stays usable after the argument is gone.
    // The extra m_elem_is_dspf_type entry makes the walk visit the kind; without it the named
    // decision table would have nothing to decide. Naming a kind twice, for two tables, just sets
    // that entry again.
    return [entries](DSPF_ROUTE_INFO_PARAMETERS& p) {
        for (const auto& [table, kind] : entries) {
            p.update_parameter("m_elem_is_dspf_type", K(kind));
            p.update_parameter(table, K(kind));
        }
    };
}
// Runs both rules on the same parameters, first and then second, so their entries add up. Used to
// join a classification of kinds (flags) to a decision table (bits).
RULES with(RULES first, RULES second) {
    return [first, second](DSPF_ROUTE_INFO_PARAMETERS& p) {
        first(p);
        second(p);
    };
}
// Unlike bits, sets the named table alone. A kind classified this way, as core or as an illegal
// fanin, is not walked for that reason; passing m_elem_is_dspf_type itself gives a kind that is
// walked but has no decision table.
RULES flags(const char* table, std::vector<unsigned> kinds) {
    return [table, kinds](DSPF_ROUTE_INFO_PARAMETERS& p) {
        for (const unsigned kind : kinds) p.update_parameter(table, K(kind));
    };
}

// Shared steps of the tests, in the order they must run: make_device builds the die and fills
// m_gids, manager creates a manager for that device, then the walk or an edge query is called on
// it. Expectations are translated from positions through m_gids, so they have to be formed while
// the die they belong to is still the current one.
class DspfExpectedWireWalk : public ::testing::Test {
  protected:
    // The die of a case on a device of `family`.
    void make_device(const DIE& die, DEV_FAMILY_ENUM family) {
        DYGR_DIE_PARAMS params;
        // Elements go in in list order, because the edges below name them by position.
        for (const ELEM& e : die.m_elements) params.m_test_elements.push_back({K(e.m_kind), e.m_x, e.m_y, e.m_index});
        for (const EDGE& e : die.m_edges) {
            params.m_test_edges.push_back(
                {static_cast<std::uint32_t>(e.m_from), static_cast<std::uint32_t>(e.m_to), e.m_redundant});
        }
        // Destroys the previous device before the next is constructed. With the assignment alone
        // the new scoped device would be built while the old one still exists, and the old one's
        // destructor would then run after it.
        m_device.reset();
        m_device =
            std::make_unique<DYGR_SCOPED_DEVICE>(params, family == F48 ? DEV_DEVICE_SYN_J300 : DEV_DEVICE_SYN_B200);
        // run_cases calls this once per case on the same fixture; without the clear, position 0
        // would still mean an element of the first die.
        m_gids.clear();
        for (const ELEM& e : die.m_elements) {
            // Asks the die for each gid by the element's attributes, so the tests do not depend on
            // how the die numbers its elements.
            m_gids.push_back(m_device->get_die().get_route_info()->get_gid(
                K(e.m_kind), static_cast<std::uint32_t>(e.m_x), static_cast<std::uint32_t>(e.m_y), 0,
                static_cast<std::uint32_t>(e.m_index)));
        }
    }
    // A manager of `mode` bound to the device, with the case's rules.
    std::unique_ptr<DSPF_ROUTE_INFO_MANAGER> manager(DSPF_DATA_MODE mode, const RULES& rules) {
        // The mode is in place before load_helpers runs, and the rules come after it, so nothing
        // that loading does to the parameters can undo a case's entries. An empty rule, as from
        // nullptr, leaves the parameters as loaded. The true argument asks for the sparse load,
        // which is enough for the walk but which expected_pos_unate refuses.
        auto m = std::make_unique<DSPF_ROUTE_INFO_MANAGER>();
        DSPF_ACCESS::mode(*m) = mode;
        m->load_helpers(true);
        if (rules) rules(DSPF_ACCESS::parameters(*m));
        return m;
    }
    // Sorted but not made unique, so repeats survive. Since run_cases compares this with the
    // manager's vector as it stands, the walk is also held to ascending order. A position outside
    // the die throws from at() instead of reading a wrong gid.
    std::vector<unsigned> gids_of(const std::vector<int>& positions) const {
        std::vector<unsigned> gids;
        for (const int i : positions) gids.push_back(m_gids.at(static_cast<std::size_t>(i)));
        std::sort(gids.begin(), gids.end());
        return gids;
    }
    // Keeps each destination list in the order the case gives. A source with an empty list would
    // still create an entry, and so would ask the manager for one too; a source without invalid
    // edges must be left out.
    std::map<unsigned, std::vector<unsigned>> arcs_of(const ARCS& arcs) const {
        std::map<unsigned, std::vector<unsigned>> gids;
        for (const auto& [from, tos] : arcs) {
            std::vector<unsigned>& list = gids[m_gids.at(static_cast<std::size_t>(from))];
            for (const int to : tos) list.push_back(m_gids.at(static_cast<std::size_t>(to)));
        }
        return gids;
    }
    // Copies the manager's arcs into an ordered map, so the comparison with the other overload
    // does not depend on how the manager's container orders its sources. The destination lists are
    // taken over unsorted.
    static std::map<unsigned, std::vector<unsigned>> arcs_of(const DSPF_ROUTE_INFO_MANAGER& m) {
        std::map<unsigned, std::vector<unsigned>> arcs;
        for (const auto& [from, tos] : m.get_invalid_arcs()) arcs[from] = tos;
        return arcs;
    }
    // Gives each case a device and a manager of its own, so rules and results of one case cannot
    // leak into the next, and names the case in the trace, since a failure is otherwise reported
    // at the same line for all of them.
    void run_cases(DSPF_DATA_MODE mode, const std::vector<WALK_CASE>& cases) {
        for (const WALK_CASE& c : cases) {
            SCOPED_TRACE(c.m_name);
            make_device(*c.m_die, c.m_family);
            const auto m = manager(mode, c.m_rules);
            // A null stream asks for the walk without debug lines.
            m->set_vector_of_expected_dspf_gids(nullptr);
            EXPECT_EQ(m->get_vector_of_expected_dspf_gids(), gids_of(c.m_expected));
            EXPECT_EQ(arcs_of(*m), arcs_of(c.m_invalid));
            // Checks the second result of the walk, the set of included device elements, against
            // the first. It loops over what the walk returned, so a case that expects no gid tests
            // nothing here.
            for (const unsigned gid : m->get_vector_of_expected_dspf_gids()) {
                EXPECT_TRUE(m->get_dev_elems_included().test(
                    m_device->get_die().get_route_info()->get_dev_element_from_gid(gid)));
            }
        }
    }

    // A pointer, so that make_device can end one device and start the next within a single test.
    std::unique_ptr<DYGR_SCOPED_DEVICE> m_device;
    // The gid of each element of the current die, indexed by its position in DIE::m_elements;
    // refilled by each make_device call.
    std::vector<unsigned> m_gids;
};

// The decision tables in the crosstalk mode, and the rules every mode shares.
TEST_F(DspfExpectedWireWalk, CrosstalkDecisionTablesFiltersAndFanins) {
    // Marks kind 502 as core routing without having it walked. In case 4 element 4 (503) is walked
    // and passes because its fanin, element 2, is of this core kind.
    const RULES core_502 = flags("m_core_route_element_types", {502});
    const RULES core_503 = flags("m_core_route_element_types", {503});
    // How expected lists come about: in case 3 element 1 has the fanouts 2 and 3 and passes,
    // element 2 has just 4 and does not. In case 9 element 1's single fanin 0 has no fanin, while
    // element 2's fanin 1 is fed by 0, so {2} remains. For important fanins, s_reverse lists 0
    // twice, once as the fanin of 1 and once from its own walk; in s_fork the unexpected elements
    // 2 and 3 share fanin 1, which is still added once.
    run_cases(DSPF_DATA_MODE_XTALK,
              {
                  {"1: fanin and fanout", F48, &s_fork, bits({{"m_elem_has_fanin_and_fanout", 502}}), {2}, {}},
                  {"2: a fanout",
                   F48,
                   &s_fork,
                   bits({{"m_elem_has_fanout_only", 501}, {"m_elem_has_fanout_only", 503}}),
                   {1},
                   {}},
                  {"3: two fanouts, not one",
                   F48,
                   &s_fork,
                   bits({{"m_elem_has_fanout_only_ignore_single_fanout_case", 501},
                         {"m_elem_has_fanout_only_ignore_single_fanout_case", 502}}),
                   {1},
                   {}},
                  {"4: a core fanin",
                   F48,
                   &s_fork,
                   with(core_502, bits({{"m_elem_has_fanin_from_or_fanout_to_core_routing", 503}})),
                   {4},
                   {}},
                  {"5: core and a fanout",
                   F48,
                   &s_fork,
                   with(core_503, bits({{"m_elem_has_fanin_from_or_fanout_to_core_routing_and_has_fanout", 502},
                                        {"m_elem_has_fanin_from_or_fanout_to_core_routing_and_has_fanout", 503}})),
                   {2},
                   {}},
                  {"6: a core fanin and a fanout",
                   F48,
                   &s_fork,
                   with(flags("m_core_route_element_types", {501}),
                        bits({{"m_elem_has_fanin_from_core_routing_and_fanout", 502}})),
                   {2},
                   {}},
                  {"7: a core fanout",
                   F48,
                   &s_fork,
                   with(core_502, bits({{"m_elem_has_fanout_to_core_routing", 501}})),
                   {1},
                   {}},
                  {"8: no illegal fanin",
                   F48,
                   &s_fork,
                   with(flags("m_core_illegal_fanin_route_element_types", {501}),
                        bits({{"m_elem_has_fanout_and_no_illegal_fanin", 502},
                              {"m_elem_has_fanout_and_no_illegal_fanin", 501}})),
                   {1},
                   {}},
                  {"9: the single fanin has a fanin",
                   F48,
                   &s_fork,
                   bits({{"m_elem_has_fanin_and_fanout_but_single_fanin_has_fanin", 501},
                         {"m_elem_has_fanin_and_fanout_but_single_fanin_has_fanin", 502}}),
                   {2},
                   {}},
                  {"10: a fork, and a single fanout that dangles",
                   F48,
                   &s_fork,
                   bits({{"m_elem_has_fanin_and_fanout_but_single_fanout_does_not_dangle", 501},
                         {"m_elem_has_fanin_and_fanout_but_single_fanout_does_not_dangle", 502}}),
                   {1},
                   {}},
                  {"10: a chain of single fanouts ending in a fork",
                   F48,
                   &s_chain,
                   bits({{"m_elem_has_fanin_and_fanout_but_single_fanout_does_not_dangle", 511}}),
                   {1},
                   {}},
                  {"10: a cycle of three single fanouts ends",
                   F48,
                   &s_cycle,
                   bits({{"m_elem_has_fanin_and_fanout_but_single_fanout_does_not_dangle", 511}}),
                   {1},
                   {}},
                  {"11: BLC fanouts of its own kind, another kind, a BLC clock kind, none",
                   F48,
                   &s_blc,
                   with(flags("m_clock_blc_route_element_types", {524}), bits({{"m_elem_is_blc_type", 521}})),
                   {3},
                   {}},
                  {"the first table with the bit decides",
                   F48,
                   &s_fork,
                   bits({{"m_elem_has_fanout_only", 502}, {"m_elem_has_fanin_and_fanout", 502}}),
                   {2},
                   {}},
                  {"filter: graph fanout count",
                   F48,
                   &s_fork,
                   with(bits({{"m_elem_has_fanout_only", 501}}),
                        [](DSPF_ROUTE_INFO_PARAMETERS& p) {
                            // Element 1 satisfies its decision table but has two fanouts, 2 and 3,
                            // not the one demanded here, so the filter drops it and nothing is
                            // left.
                            p.update_parameter("m_elem_expected_fanout_count", K(501), 1u);
                        }),
                   {},
                   {}},
                  {"filter: expected fanout kinds, a failing gid gets no invalid edge",
                   F48,
                   &s_fork,
                   with(bits({{"m_elem_has_fanout_only", 501}, {"m_elem_has_fanin_and_fanout", 502}}),
                        [](DSPF_ROUTE_INFO_PARAMETERS& p) {
                            // Both fanouts of element 1 are of kind 502, so it passes with no edge
                            // to cut. Kind 600 is absent from the die: a listed kind need not
                            // occur among the fanouts.
                            p.update_parameter("m_elem_expected_fanout_res", K(501), {K(600), K(502)});
                            // Element 2's one fanout, element 4, is of kind 503 and not in this
                            // list. The element fails the filter as a whole, and its edge to 4 is
                            // not recorded as invalid.
                            p.update_parameter("m_elem_expected_fanout_res", K(502), {K(600)});
                        }),
                   {1},
                   {}},
                  {"expected fanout kinds cut the other fanouts",
                   F28,
                   &s_fixed,
                   with(bits({{"m_elem_has_fanout_only", 282}}),
                        [](DSPF_ROUTE_INFO_PARAMETERS& p) {
                            // Element 4 has the fanouts 5 (282) and 6 (283). The second is listed,
                            // so the element is expected, and its edge to 5 is cut. The case runs
                            // in family 28 because family 48 cuts this very edge by its fixed
                            // rule, which would hide what the list does.
                            p.update_parameter("m_elem_expected_fanout_res", K(282), {K(283)});
                        }),
                   {4},
                   {{4, {5}}}},
                  {"filter: banned fanout kinds",
                   F48,
                   &s_fork,
                   with(bits({{"m_elem_has_fanout_only", 501}, {"m_elem_has_fanout_only", 502}}),
                        [](DSPF_ROUTE_INFO_PARAMETERS& p) {
                            // Element 2 passes its decision table but drives element 4 of the
                            // banned kind 503 and is dropped. Element 1 has no entry in this table
                            // and stays.
                            p.update_parameter("m_elem_banned_fanout_res", K(502), {K(503)});
                        }),
                   {1},
                   {}},
                  {"important fanins: appended, and again when walked later",
                   F48,
                   &s_reverse,
                   with(bits({{"m_elem_important_fanin", 550}, {"m_elem_has_fanout_only", 550}}),
                        bits({{"m_elem_has_fanout_only", 560}})),
                   {0, 0, 1},
                   {}},
                  {"a gid that is not expected still gets its important fanins, once",
                   F48,
                   &s_fork,
                   with(bits({{"m_elem_important_fanin", 502}}),
                        bits({{"m_elem_has_fanout_only_ignore_single_fanout_case", 502}})),
                   {1},
                   {}},
                  {"fixed invalid edges of family 48",
                   F48,
                   &s_fixed,
                   bits({{"m_elem_has_fanout_only", 310},
                         {"m_elem_has_fanout_only", 281},
                         {"m_elem_has_fanout_only", 282},
                         {"m_elem_has_fanout_only", 285}}),
                   {0, 4, 7, 11},
                   {{0, {2, 3}}, {4, {5}}, {7, {8, 9}}, {11, {12}}}},
                  {"fixed invalid edges of family 28",
                   F28,
                   &s_fixed,
                   bits({{"m_elem_has_fanout_only", 310}, {"m_elem_has_fanout_only", 282}}),
                   {0, 4},
                   {{0, {3}}}},
              });
}

// In a family with family trait 235 a purely redundant edge is no counted
// fanout; the expected-fanout-count filter never counts one.
TEST_F(DspfExpectedWireWalk, PurelyRedundantEdgesAreCountedByFamily) {
    const auto trait = static_cast<DEV_FAMILY_TRAIT_ENUM>(235);
    for (const DEV_FAMILY_ENUM family : {F48, F28}) {
        // Taken from the family manager, not written down per family, so the expectations follow
        // the trait wherever it is set.
        const bool counted = !DEV_FAMILY_MANAGER::test_trait_of(family, trait);
        // Element 1's one fanout is the redundant edge to 2. Where such edges count it has a fanin
        // and a fanout and is expected; elsewhere it has no fanout and the decision table turns it
        // down.
        run_cases(DSPF_DATA_MODE_XTALK, {{"table 1",
                                          family,
                                          &s_redundant,
                                          bits({{"m_elem_has_fanin_and_fanout", 571}}),
                                          counted ? std::vector<int>{1} : std::vector<int>{},
                                          {}},
                                         {"graph fanout count filter",
                                          family,
                                          &s_redundant,
                                          with(bits({{"m_elem_has_fanin_and_fanout", 571}}),
                                               [](DSPF_ROUTE_INFO_PARAMETERS& p) {
                                                   // Zero is the right count although the die has the
                                                   // edge 1 -> 2, since the filter leaves redundant
                                                   // edges out. Where the decision table counts that
                                                   // edge the element therefore passes both; a filter
                                                   // that counted it would see 1 and drop the element.
                                                   p.update_parameter("m_elem_expected_fanout_count", K(571), 0u);
                                               }),
                                          counted ? std::vector<int>{1} : std::vector<int>{},
                                          {}}});
    }
    make_device(s_redundant, F48);
    const auto m = manager(DSPF_DATA_MODE_XTALK, nullptr);
    // Starts with a stray value to show that the call replaces the contents of the vector instead
    // of appending to them.
    std::vector<unsigned> fanouts = {7};
    m->get_fanouts_incl_purely_redundant_edges(m_gids[1], fanouts);
    EXPECT_EQ(fanouts, (std::vector<unsigned>{m_gids[2]}));
}

// The fallback of each mode for a kind no decision table names.
TEST_F(DspfExpectedWireWalk, FallbackOfEachMode) {
    // Walks 501 and 502 without a decision table, so the mode's fallback has to decide. 502 is
    // also core routing, which the UFICT case below needs: element 1 passes through its core
    // fanouts 2 and 3, while element 2 drives just element 4 of kind 503, which is not core.
    const RULES walked_only = [](DSPF_ROUTE_INFO_PARAMETERS& p) {
        p.update_parameter("m_elem_is_dspf_type", K(501));
        p.update_parameter("m_elem_is_dspf_type", K(502));
        p.update_parameter("m_core_route_element_types", K(502));
    };
    // The modes without a fallback: the walk must stop with an error, not silently leave the wire
    // out.
    for (const DSPF_DATA_MODE mode :
         {DSPF_DATA_MODE_XTALK, DSPF_DATA_MODE_REDUNDANCY, DSPF_DATA_MODE_CHAIN, DSPF_DATA_MODE_CLKREDCT,
          DSPF_DATA_MODE_RED_TAX, DSPF_DATA_MODE_REDUNDANCY_PRINT}) {
        SCOPED_TRACE(get_data_mode_string(mode));
        make_device(s_fork, F48);
        const auto m = manager(mode, walked_only);
        MSG_EXPECT_INTERNAL_ERROR_IN(m->set_vector_of_expected_dspf_gids(nullptr), "DSPF",
                                     "Unspecified fanin/fanout requirements for this wire type.", UNIT);
    }
    // UFICT: a counted fanout and a core fanout.
    run_cases(DSPF_DATA_MODE_UFICT, {{"counted and core fanouts", F48, &s_fork, walked_only, {1}, {}}});
    // DUNMIST: a gid without a bridge adds nothing.
    run_cases(DSPF_DATA_MODE_DUNMIST, {{"no bridge", F48, &s_fork, walked_only, {}, {}}});
}

// The clock mode: a BLC element whose switch-block fanout needs the clock
// database, and family 28's kind 318 (written out, its BRICA fanouts cut).
TEST_F(DspfExpectedWireWalk, ClockModeRules) {
    // A BLC element, 319, whose fanout is a switch block, 315. The manager is one of the crosstalk
    // mode and has no clock database, so the BLC rule has to stop at its check for one.
    const DIE blc_to_csb = {{{510, 0, 0, 0}, {319, 1, 0, 0}, {315, 2, 0, 0}}, {{0, 1}, {1, 2}}};
    make_device(blc_to_csb, F48);
    const auto xtalk = manager(DSPF_DATA_MODE_XTALK, bits({{"m_elem_is_blc_type", 319}}));
    MSG_EXPECT_INTERNAL_ERROR_IN(xtalk->set_vector_of_expected_dspf_gids(nullptr), "DSPF", "m_clk_db != nullptr", UNIT);

    // A switch block without fanin is not expected, without asking its rule;
    // any other kind without a decision table has no clock-mode fallback.
    const DIE lone_csb = {{{315, 0, 0, 0}, {501, 1, 0, 0}}, {{0, 1}}};
    // One die for both managers. The first walks 315, which has a fanout but no fanin, and must
    // finish with an empty result. The second walks 501, for which the clock mode has neither
    // table nor fallback, and must stop with the error.
    make_device(lone_csb, F48);
    const auto csb = manager(DSPF_DATA_MODE_CLOCKS, flags("m_elem_is_dspf_type", {315}));
    csb->set_vector_of_expected_dspf_gids(nullptr);
    EXPECT_TRUE(csb->get_vector_of_expected_dspf_gids().empty());
    const auto other = manager(DSPF_DATA_MODE_CLOCKS, flags("m_elem_is_dspf_type", {501}));
    MSG_EXPECT_INTERNAL_ERROR_IN(other->set_vector_of_expected_dspf_gids(nullptr), "DSPF",
                                 "Unspecified fanin/fanout requirements for this wire type.", UNIT);

    const DEV_ELEMENT_ENUM brica = *dspf_element_kind_by_name("BRICA_WRAPPER_RE");
    // Element 1 of kind 318 drives two elements, one BRICA and one of kind 511, so the test shows
    // both the fanout that is cut and the one that is kept.
    const DIE wrapper = {{{510, 0, 0, 0}, {318, 1, 0, 0}, {static_cast<unsigned>(brica), 2, 0, 0}, {511, 2, 0, 1}},
                         {{0, 1}, {1, 2}, {1, 3}}};
    make_device(wrapper, F28);
    const auto clocks = manager(DSPF_DATA_MODE_CLOCKS, [](DSPF_ROUTE_INFO_PARAMETERS& p) {
        p.update_parameter("m_elem_is_dspf_type", K(318));
    });
    ::testing::internal::CaptureStdout();
    // The walk writes the lines for kind 318 to standard output even though the debug stream is
    // null, hence the capture around the call.
    clocks->set_vector_of_expected_dspf_gids(nullptr);
    const std::string out = ::testing::internal::GetCapturedStdout();
    // One A line with the gid, then a B line for each fanout in edge order. The BRICA fanout is
    // written out as well, although its edge is recorded as invalid below.
    EXPECT_EQ(out, "A " + std::to_string(m_gids[1]) + "\nB " + std::to_string(m_gids[1]) + " " +
                       std::to_string(m_gids[2]) + "\nB " + std::to_string(m_gids[1]) + " " +
                       std::to_string(m_gids[3]) + "\n");
    // Written out is not the same as expected: the gid stays out of the vector, yet its invalid
    // edge is kept. The fanout-kind filter differs here, as a gid that fails it gets no invalid
    // edge.
    EXPECT_TRUE(clocks->get_vector_of_expected_dspf_gids().empty());
    EXPECT_EQ(arcs_of(*clocks), arcs_of(ARCS{{1, {2}}}));
}

// Debug lines: per kind, sorted, equal lines kept; a kind's lines come after
// its walk, before the next kind's.
TEST_F(DspfExpectedWireWalk, DebugLinesAreSortedPerKind) {
    // Kind 502 is walked x3 first, x2 second; its lines come out x2 first.
    const DIE die = {{{501, 0, 0, 0}, {502, 3, 0, 0}, {502, 2, 0, 0}, {503, 4, 0, 0}},
                     {{0, 1}, {0, 2}, {1, 3}, {2, 3}}};
    make_device(die, F48);
    // Kind 503 is given no rule, so element 3 yields no line and three remain: one for 501 and two
    // for 502.
    const auto m =
        manager(DSPF_DATA_MODE_XTALK, bits({{"m_elem_has_fanout_only", 501}, {"m_elem_has_fanin_and_fanout", 502}}));
    std::ostringstream debug;
    m->set_vector_of_expected_dspf_gids(&debug);
    std::vector<std::string> lines;
    std::istringstream in(debug.str());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 3u) << debug.str();
    const std::string k501 = dsym_enum_to_symbol(K(501)).cname();
    const std::string k502 = dsym_enum_to_symbol(K(502)).cname();
    // rfind from position 0 tests for a prefix. The blank after the name keeps a longer kind name
    // with the same beginning from matching.
    EXPECT_EQ(lines[0].rfind(k501 + " ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind(k502 + " ", 0), 0u) << lines[1];
    EXPECT_NE(lines[1].find("x2y0"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find("x3y0"), std::string::npos) << lines[2];
    // 9 is the length of the suffix, its leading blank included.
    for (const std::string& line : lines) EXPECT_EQ(line.substr(line.size() - 9), " EXPECTED") << line;
}

// The two queries on a single edge: zero_delays_are_allowed over family, mode and kinds, then
// expected_pos_unate, which needs a manager loaded in full.
TEST_F(DspfExpectedWireWalk, ZeroDelaysAndUnateness) {
    const DIE edges = {{{315, 0, 0, 0},
                        {315, 1, 0, 0},
                        {302, 2, 0, 0},
                        {314, 3, 0, 0},
                        {3299, 4, 0, 0},
                        {316, 5, 0, 0},
                        {400, 6, 0, 0},
                        {323, 7, 0, 0}},
                       {{0, 1}, {0, 2}, {3, 0}, {4, 0}, {5, 6}, {5, 7}}};
    struct ZERO_CASE {
        DEV_FAMILY_ENUM m_family;
        DSPF_DATA_MODE m_mode;
        // Positions in the die above. The pair need not be an edge of it: 2 -> 0 is queried
        // although the die has just 0 -> 2.
        int m_from;
        int m_to;
        bool m_allowed;
    };
    // The cases come in contrasts. The edge 0 -> 1 between switch blocks may be zero in the
    // crosstalk mode but not in the clock mode; 0 and 2 are allowed in both directions. The edge 3
    // -> 0, from kind 314, is allowed in family 48 and refused in family 28, where 4 -> 0, from
    // kind 3299, is allowed.
    for (const ZERO_CASE& c : std::vector<ZERO_CASE>{{F48, DSPF_DATA_MODE_XTALK, 0, 1, true},
                                                     {F48, DSPF_DATA_MODE_CLOCKS, 0, 1, false},
                                                     {F48, DSPF_DATA_MODE_CLOCKS, 0, 2, true},
                                                     {F48, DSPF_DATA_MODE_CLOCKS, 2, 0, true},
                                                     {F48, DSPF_DATA_MODE_CLOCKS, 3, 0, true},
                                                     {F48, DSPF_DATA_MODE_CLOCKS, 5, 6, false},
                                                     {F28, DSPF_DATA_MODE_CLOCKS, 4, 0, true},
                                                     {F28, DSPF_DATA_MODE_CLOCKS, 3, 0, false}}) {
        SCOPED_TRACE(std::to_string(c.m_from) + " -> " + std::to_string(c.m_to));
        make_device(edges, c.m_family);
        const auto m = manager(c.m_mode, nullptr);
        EXPECT_EQ(m->zero_delays_are_allowed(m_gids[c.m_from], m_gids[c.m_to]), c.m_allowed);
        // Repeats the refused clock edges of family 48, 0 -> 1 and 5 -> 6, with the configuration
        // switch on. The manager is the one created before the switch was set, so the setting must
        // take effect at the query, not at load.
        if (c.m_family == F48 && c.m_mode == DSPF_DATA_MODE_CLOCKS && !c.m_allowed) {
            cfg_set_value("dspf_zero_delays_allowed_for_clocks", "on");
            cfg_refresh_all();
            EXPECT_TRUE(m->zero_delays_are_allowed(m_gids[c.m_from], m_gids[c.m_to]));
            // Cleared and refreshed again within the same pass, since the following cases expect
            // the answers without the switch.
            cfg_clear_value("dspf_zero_delays_allowed_for_clocks");
            cfg_refresh_all();
        }
    }

    make_device(edges, F28);
    DSPF_KDL_TRANSLATOR translator;
    // manager() loads sparsely, and unateness cannot be answered from a sparse load; the query has
    // to refuse before it looks at the edge.
    const auto sparse = manager(DSPF_DATA_MODE_XTALK, nullptr);
    MSG_EXPECT_INTERNAL_ERROR_IN(sparse->expected_pos_unate(m_gids[0], m_gids[1], translator), "DSPF", "!m_sparse_load",
                                 UNIT);
    // Set up by hand because manager() offers no full load. As there, the mode is set first.
    auto full = std::make_unique<DSPF_ROUTE_INFO_MANAGER>();
    DSPF_ACCESS::mode(*full) = DSPF_DATA_MODE_CLOCKS;
    full->load_helpers(false);
    EXPECT_FALSE(full->expected_pos_unate(m_gids[5], m_gids[0], translator));  // 316 -> switch block
    EXPECT_TRUE(full->expected_pos_unate(m_gids[0], m_gids[1], translator));   // switch block -> switch block
    EXPECT_FALSE(full->expected_pos_unate(m_gids[0], m_gids[2], translator));  // switch block -> UFI
    // The die does have the edge 5 -> 6; what is refused is its pair of kinds, 316 to 400. In
    // contrast, 5 -> 0 is answered above without being an edge of the die.
    MSG_EXPECT_INTERNAL_ERROR_IN(full->expected_pos_unate(m_gids[5], m_gids[6], translator), "DSPF", "Unexpected edge",
                                 UNIT);
}

// The clock-divider pairs of family 28: an edge out of kind 312 or 322 is not
// positive unate when pair i's source pattern is in the source's port and the
// same pair's destination pattern in the destination's; the patterns of two
// different pairs do not combine. Both translator modes name the same ports.
TEST_F(DspfExpectedWireWalk, ClockDividerPairsDecideUnateness) {
    // One source of each divider kind, 312 and 322, both driving element 2, the destination in all
    // cases.
    const DIE dividers = {{{312, 0, 0, 0}, {322, 1, 0, 0}, {400, 2, 0, 0}}, {{0, 2}, {1, 2}}};
    struct PAIR_CASE {
        const char* m_name;
        int m_from;
        const char* m_src_port;
        const char* m_dst_port;
        // The expected answer: false when one pair matches at both ends, true otherwise.
        bool m_pos_unate;
    };
    // The two ends are judged together. In the fourth case the source port matches pair 0 and the
    // destination port matches pair 1, so no single pair has both and the edge stays positive
    // unate. The near misses change one detail of a matching port: index 4 where 2 matches, or
    // m4_10 where m4_10_200 matches.
    const std::vector<PAIR_CASE> cases = {
        {"pair 0", 0, "top/x0y0/hssi_clkout_dolsgn_dcm_dolsgn_2/o", "top/x2y0/blk:s07__hssi_clkout/o", false},
        {"pair 1", 1, "top/x1y0/rmux32to1b_dolsgn_dcm_dolsgn_0:clkout", "top/x2y0/hssi_clkout_dolsgn_dcm_dolsgn_3/o",
         false},
        {"pair 2", 0, "top/x0y0/u:m4_10_200__hssi_dcm_a/o", "top/x2y0/hssi_clkout_dolsgn_dcm_dolsgn_0/o", false},
        {"source of pair 0, destination of pair 1", 1, "top/x1y0/hssi_clkout_dolsgn_dcm_dolsgn_1/o",
         "top/x2y0/hssi_clkout_dolsgn_dcm_dolsgn_1/o", true},
        {"index outside [0-3]", 0, "top/x0y0/hssi_clkout_dolsgn_dcm_dolsgn_4/o", "top/x2y0/blk:s07__hssi_clkout/o",
         true},
        {"two numbers after :m", 1, "top/x1y0/u:m4_10__hssi_dcm_a/o", "top/x2y0/hssi_clkout_dolsgn_dcm_dolsgn_0/o",
         true},
        {"no divider port", 0, "top/x0y0/h_wire_0/o", "top/x2y0/h_wire_0/o", true},
    };
    make_device(dividers, F28);
    // Held to the end of the test, because model below is a reference obtained from it.
    const std::shared_ptr<DYGR_KDL::EMULATOR> emulator = DYGR_KDL::EMULATOR::obtain(m_device->get_device(), true);
    DYGR_KDL::MODEL& model = emulator->get_model();
    // Remembered so that the last line of the test can put it back; the loop switches the mode of
    // this emulator.
    const int mode = emulator->get_mode();
    // Reads the element's row, changes the port fields and writes it back; row is a copy, so
    // without set_element the model would not change. The mux flag and the mapping are reset so
    // that the cases differ in their port paths alone.
    const auto set_port = [&](int position, const char* path, bool has_port) {
        DYGR_KDL::ELEMENT_ROW row = model.get_element(m_gids[static_cast<std::size_t>(position)]);
        row.m_port_path = path;
        row.m_has_port = has_port;
        row.m_mux = false;
        row.m_mapping = DYGR_KDL::PORT_MAPPING::NONE;
        model.set_element(m_gids[static_cast<std::size_t>(position)], row);
    };
    // Loaded in full, as expected_pos_unate demands. The one manager serves both translator modes,
    // because the translator is passed with each query.
    auto full = std::make_unique<DSPF_ROUTE_INFO_MANAGER>();
    DSPF_ACCESS::mode(*full) = DSPF_DATA_MODE_CLOCKS;
    full->load_helpers(false);
    for (const bool emulation : {false, true}) {
        // The translator is created after the mode is set, anew in each round, and the assertion
        // confirms that it has taken the mode up before any case is judged by it.
        emulator->set_mode(emulation ? 2 : 0);
        DSPF_KDL_TRANSLATOR translator;
        ASSERT_EQ(translator.is_emulation_mode(), emulation);
        for (const PAIR_CASE& c : cases) {
            SCOPED_TRACE(std::string(c.m_name) + (emulation ? ", emulation" : ""));
            // Both ends are written with a port in each case, so neither the previous case nor the
            // portless rows left at the end of the first round affect the answer.
            set_port(c.m_from, c.m_src_port, true);
            set_port(2, c.m_dst_port, true);
            EXPECT_EQ(full->expected_pos_unate(m_gids[static_cast<std::size_t>(c.m_from)], m_gids[2], translator),
                      c.m_pos_unate);
        }
        // A source or a destination without a port of its own has no port to test.
        set_port(2, "top/x2y0/h_wire_0/o", false);
        // Element 0 still has the port of the last case, so the error can come from the
        // destination alone.
        MSG_EXPECT_INTERNAL_ERROR_IN(full->expected_pos_unate(m_gids[0], m_gids[2], translator), "DSPF", "gid_is_valid",
                                     UNIT);
        // Gives the destination its port back before the source loses its own; otherwise the
        // second error could still be the destination's.
        set_port(2, "top/x2y0/h_wire_0/o", true);
        set_port(1, "top/x1y0/h_wire_0/o", false);
        MSG_EXPECT_INTERNAL_ERROR_IN(full->expected_pos_unate(m_gids[1], m_gids[2], translator), "DSPF", "gid_is_valid",
                                     UNIT);
    }
    // Leaves the emulator in the mode it was obtained in.
    emulator->set_mode(mode);
}

// The build driver: a null path is refused first; the debug text frames the
// walk's lines; the archive reads back with the walk's result.
TEST_F(DspfExpectedWireWalk, BuildDriverWritesTheArchive) {
    make_device(s_fork, F48);
    // Built by a lambda called on the spot, so the parameters can be const. The decision table for
    // 501 also keeps the RED_TAX build below from reaching that mode's fallback error.
    const DSPF_ROUTE_INFO_PARAMETERS rules = [] {
        DSPF_ROUTE_INFO_PARAMETERS p;
        bits({{"m_elem_has_fanout_only", 501}})(p);
        return p;
    }();
    // The debug stream is null as well, which is permitted; the complaint must be about the path.
    MSG_EXPECT_INTERNAL_ERROR_IN(
        DSPF_ROUTE_INFO_MANAGER::create_dspf_route_info_manager_ddb(DSPF_DATA_MODE_XTALK, rules, nullptr, nullptr),
        "DSPF", "PDB filename not specified", UNIT);
    // Has to live until the archive is read back, since the archive is written inside this folder.
    const FIO_TEMP_DIR dir("dspf_walk_build");
    const std::string path = dir.at("route_info");
    std::ostringstream debug;
    ::testing::internal::CaptureStdout();
    // Builds in another mode than the refused call, and that mode must turn up both in the debug
    // text and in the archive.
    DSPF_ROUTE_INFO_MANAGER::create_dspf_route_info_manager_ddb(DSPF_DATA_MODE_RED_TAX, rules, path.c_str(), &debug);
    // With a stream given, the walk's lines go to it and none to standard output.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    const std::string text = debug.str();
    EXPECT_EQ(text.rfind("ROUTE MODE RED_TAX\n", 0), 0u) << text;
    // 11 characters: the 9 of the suffix, the newline that ends the last line, and one more for
    // the blank line that closes the mode's section.
    EXPECT_EQ(text.substr(text.size() - 11), " EXPECTED\n\n") << text;
    const auto loaded = DSPF_ROUTE_INFO_MANAGER::raw_load_dspf_route_info_manager(path.c_str());
    EXPECT_EQ(loaded->get_mode(), DSPF_DATA_MODE_RED_TAX);
    // Element 1 is the one element of kind 501 and has fanouts, so the archive must hold exactly
    // its gid.
    EXPECT_EQ(loaded->get_vector_of_expected_dspf_gids(), (std::vector<unsigned>{m_gids[1]}));
}

}  // namespace

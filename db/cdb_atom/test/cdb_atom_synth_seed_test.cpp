// Synthesis seeds: the byte generator, multipliers and seeded walk orders,
// the project seed read through the current facade (looked up once per
// process, so each project case runs in a process of its own), the parallel
// flag, the synthesis information, and the renumbering of atom ids.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "db/cdb_atom/cdb_atom_blackbox.h"
#include "db/cdb_atom/cdb_atom_netlist_synth_info.h"
#include "db/cdb_atom/cdb_atom_synth_seed.h"
#include "db/cdb_atom/test/cdb_atom_test_atoms.h"
#include "platform/cfg/cfg.h"
#include "platform/fac/kcu_facade_util.h"
#include "platform/hdb/hdb_option.h"
#include "platform/msg/msg_debug.h"

namespace {

using namespace cdb_atom_test;

std::vector<std::string> debug_lines() {
    std::vector<std::string> lines;
    for (const MSG_DEBUG_LINE& line : msg_debug_capture_lines()) {
        if (line.module_tag == "CDB_ATOM" && line.level == MSG_D_LEVEL_2) lines.push_back(line.text);
    }
    return lines;
}
bool has_line(const std::string& text) {
    const std::vector<std::string> lines = debug_lines();
    return std::find(lines.begin(), lines.end(), text) != lines.end();
}

// Debug lines of level 2 are captured while a test runs.
class CdbAtomSynthSeed : public testing::Test {
  protected:
    void SetUp() override {
        cfg_set_value("msg_debug_level_CDB_ATOM", "2");
        msg_debug_capture_clear();
    }
    void TearDown() override { cfg_clear_value("msg_debug_level_CDB_ATOM"); }
};

// Runs `scenario` in a new process, so that it starts from the process's
// first seed lookup and an unkeyed generator; it answers what failed, or "".
void run_in_own_process(const std::function<std::string()>& scenario) {
    // The child runs this test again from its start in a new process.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const std::string failure = scenario();
            if (!failure.empty()) std::fprintf(stderr, "%s\n", failure.c_str());
            std::fflush(stderr);
            std::_Exit(failure.empty() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}

#define CHILD_EXPECT(condition)                                        \
    do {                                                               \
        if (!(condition)) return std::string("failed: ") + #condition; \
    } while (false)

// Makes a facade with the project seed `seed` (none when null) current.
struct PROJECT {
    explicit PROJECT(const int* seed) {
        if (seed != nullptr) options.set_option(ACF_VARIABLE_SYNTHESIS_SEED, *seed);
        KCU_FACADE_UTIL::get_instance().set_facade(&facade);
    }
    HDB_OPTION_INTERFACE options;
    KCU_FACADE facade{&options};
};

// ---------------------------------------------------------------- byte generator
TEST_F(CdbAtomSynthSeed, GeneratorDrawsZerosUntilKeyedThenItsStream) {
    run_in_own_process([] {
        CHILD_EXPECT(cdb_atom_rand_byte(false, nullptr) == 0);
        CHILD_EXPECT(cdb_atom_rand_number() == 0u);
        CHILD_EXPECT(cdb_atom_rand_byte(true, "key") == 0);
        // The stream of the key schedule (j starting at 1, S[i + 2] swapped).
        CHILD_EXPECT(cdb_atom_rand_byte(false, "ignored") == 231);
        CHILD_EXPECT(cdb_atom_rand_byte(false, nullptr) == 34);
        CHILD_EXPECT(cdb_atom_rand_byte(false, nullptr) == 172);
        CHILD_EXPECT(cdb_atom_rand_byte(false, nullptr) == 39);
        CHILD_EXPECT(cdb_atom_rand_number() == 186736954u);  // 11, 33, 97, 58 big-endian
        cdb_atom_rand_byte(true, "key");
        CHILD_EXPECT(cdb_atom_rand_number() == 3877809191u);
        return std::string();
    });
    CDB_ATOM_EXPECT_INTERNAL_ERROR(cdb_atom_rand_byte(true, nullptr), "seed");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(cdb_atom_rand_byte(true, ""), "key_length > 0");
}

// ---------------------------------------------------------------- multipliers
TEST_F(CdbAtomSynthSeed, CoprimeTestAndFirstCoprimeMultiplier) {
    struct COPRIME {
        unsigned a, b;
        bool coprime;
    };
    for (const COPRIME& c : {COPRIME{10, 7, true}, COPRIME{10, 4, false}, COPRIME{1, 0, true}, COPRIME{5, 0, false},
                             COPRIME{0, 0, false}, COPRIME{0, 1, true}}) {
        EXPECT_EQ(cdb_atom_check_coprime(c.a, c.b), c.coprime) << c.a << ", " << c.b;
    }

    struct CASE {
        unsigned n, seed, multiplier;
    };
    const CASE cases[] = {
        {0, 9, 1},          {2, 9, 1},  // below 3: 1
        {10, 4, 7},                     // 4, 5, 6 share a factor with 10
        {10, 25, 7},                    // 25 mod 10 = 5, then 5 and 6 passed over
        {10, 10, 1},                    // 10 mod 10 = 0 starts at 1
        {7, 0, 1},                      // seed 0 starts at 1
        {9, 8, 8},                      // already coprime
        {100000, 3, 3},                 // the bound 42949 does not bite
        {100000, 42950, 1},             // 42950 mod 42949
    };
    for (const CASE& c : cases) {
        EXPECT_EQ(cdb_atom_find_first_coprime_number(c.n, c.seed), c.multiplier) << c.n << ", " << c.seed;
    }
    EXPECT_TRUE(has_line("Modifying max multiplier from 100000 to 42949 because 100000 >= 65536"));
    EXPECT_FALSE(has_line("Modifying max multiplier from 10 to 10 because 10 >= 65536"));
    // From 2^31 on the bound is 1 and no multiplier fits.
    CDB_ATOM_EXPECT_INTERNAL_ERROR(cdb_atom_find_first_coprime_number(0x80000000u, 5), "s < max_multiplier");
}

// ---------------------------------------------------------------- seed and walk orders
TEST_F(CdbAtomSynthSeed, WithoutFacadeSeedOneKeepsTheNaturalOrder) {
    ASSERT_EQ(KCU_FACADE_UTIL::get_instance().get_facade(), nullptr);
    EXPECT_EQ(cdb_atom_get_synth_seed(), 1u);
    EXPECT_TRUE(has_line("Using synthesis seed 1"));
    for (unsigned n : {0u, 1u, 2u, 10u, 100000u}) {
        for (unsigned index : {0u, 1u, 9u}) EXPECT_EQ(cdb_atom_get_seeded_index(index, n), index) << n;
    }
}

TEST_F(CdbAtomSynthSeed, ParallelSynthesisUsesSeedOneAndRefusesTheGenerator) {
    EXPECT_FALSE(cdb_atom_synthesis_is_running_in_parallel());
    cdb_atom_set_synthesis_running_in_parallel();
    EXPECT_TRUE(cdb_atom_synthesis_is_running_in_parallel());
    EXPECT_EQ(cdb_atom_get_synth_seed(), 1u);
    EXPECT_TRUE(has_line("Parallel synthesis is using seed 1"));
    EXPECT_EQ(cdb_atom_get_seeded_index(3, 10), 3u);
    CDB_ATOM_EXPECT_INTERNAL_ERROR(cdb_atom_rand_byte(false, nullptr),
                                   "These statics won't work right with multithreading");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(cdb_atom_rand_number(), "These statics won't work right with multithreading");
    cdb_atom_clear_synthesis_running_in_parallel();
    EXPECT_FALSE(cdb_atom_synthesis_is_running_in_parallel());
}

// The visit positions of 0 .. n - 1.
std::vector<unsigned> walk_order(unsigned n) {
    std::vector<unsigned> order(n);
    for (unsigned i = 0; i < n; ++i) order[i] = cdb_atom_get_seeded_index(i, n);
    return order;
}
bool is_permutation_of_indices(std::vector<unsigned> order) {
    std::sort(order.begin(), order.end());
    for (unsigned i = 0; i < order.size(); ++i) {
        if (order[i] != i) return false;
    }
    return true;
}

TEST_F(CdbAtomSynthSeed, ProjectSeedGivesTheSpecifiedPermutations) {
    run_in_own_process([] {
        cfg_set_value("cdb_atom_scramble_synth_seed", "off");
        const int value = 4;
        PROJECT project(&value);
        CHILD_EXPECT(cdb_atom_get_synth_seed() == 4u);
        CHILD_EXPECT(has_line("Using synthesis seed 4"));
        // n = 10: multiplier 7, ((i + 1) * 7) mod 10.
        CHILD_EXPECT(walk_order(10) == (std::vector<unsigned>{7, 4, 1, 8, 5, 2, 9, 6, 3, 0}));
        CHILD_EXPECT(has_line("Using multiplier 7 for array of length 10"));
        // n = 2: multiplier 1, the two swap; n = 1 and 0 stay.
        CHILD_EXPECT(walk_order(2) == (std::vector<unsigned>{1, 0}));
        CHILD_EXPECT(cdb_atom_get_seeded_index(0, 1) == 0u);
        // A long array: bounded multiplier, still a permutation.
        CHILD_EXPECT(is_permutation_of_indices(walk_order(100000)));
        CHILD_EXPECT(has_line("Modifying max multiplier from 100000 to 42949 because 100000 >= 65536"));
        // Looked up once: a changed option has no effect; multipliers are cached.
        project.options.set_option(ACF_VARIABLE_SYNTHESIS_SEED, 9);
        msg_debug_capture_clear();
        CHILD_EXPECT(cdb_atom_get_synth_seed() == 4u);
        CHILD_EXPECT(cdb_atom_get_seeded_index(9, 10) == 0u);
        CHILD_EXPECT(debug_lines().empty());
        return std::string();
    });
}

TEST_F(CdbAtomSynthSeed, ProjectSeedIsScrambledUnlessOneOrScramblingIsOff) {
    struct CASE {
        const char* what;
        bool has_facade;
        bool has_option;
        int value;
        const char* scramble;
        unsigned seed;
        std::vector<std::string> lines;
    };
    const CASE cases[] = {
        {"no facade", false, false, 0, "on", 1, {"Using synthesis seed 1"}},
        {"no option", true, false, 0, "on", 1, {"Using synthesis seed 1"}},
        {"seed 0", true, true, 0, "on", 1, {"WARNING: Ignoring synthesis seed with value 0", "Using synthesis seed 1"}},
        {"seed -3",
         true,
         true,
         -3,
         "on",
         1,
         {"WARNING: Ignoring synthesis seed with value -3", "Using synthesis seed 1"}},
        {"seed 1 never scrambled", true, true, 1, "on", 1, {"Using synthesis seed 1"}},
        {"seed 7 unscrambled", true, true, 7, "off", 7, {"Using synthesis seed 7"}},
        {"seed 7 scrambled",
         true,
         true,
         7,
         "on",
         996331887u,
         {"Using scrambled synthesis seed 996331887 based on original seed 7", "Using synthesis seed 996331887"}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        run_in_own_process([&c] {
            cfg_set_value("cdb_atom_scramble_synth_seed", c.scramble);
            std::unique_ptr<PROJECT> project;
            if (c.has_facade) project = std::make_unique<PROJECT>(c.has_option ? &c.value : nullptr);
            CHILD_EXPECT(cdb_atom_get_synth_seed() == c.seed);
            CHILD_EXPECT(debug_lines() == c.lines);
            return std::string();
        });
    }

    // Without a facade the lookup waits: the first facade's seed counts.
    run_in_own_process([] {
        cfg_set_value("cdb_atom_scramble_synth_seed", "off");
        CHILD_EXPECT(cdb_atom_get_synth_seed() == 1u);
        const int value = 5;
        PROJECT project(&value);
        CHILD_EXPECT(cdb_atom_get_synth_seed() == 5u);
        return std::string();
    });
}

// ---------------------------------------------------------------- synthesis information
TEST(CdbAtomSynthesisInfo, PreparedOnce) {
    CDB_ATOM_NETLIST netlist;
    EXPECT_EQ(netlist.get_synthesis_info(), nullptr);
    netlist.prepare_synthesis_info(true, 3, 40);
    CDB_ATOM_NETLIST_SYNTH_INFO* info = netlist.get_synthesis_info();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->get_netlist(), &netlist);
    EXPECT_TRUE(info->is_partition());
    EXPECT_EQ(info->get_partition_id(), 3);
    EXPECT_EQ(info->get_debug_counter_start_at(), 40);
    netlist.prepare_synthesis_info(false, 9, 0);
    EXPECT_EQ(netlist.get_synthesis_info(), info);
    EXPECT_EQ(info->get_partition_id(), 3);
}

// ---------------------------------------------------------------- id renumbering
// A dynamic atom with integer parameters; `basic` 202 unless told otherwise.
class DYNAMIC_ATOM : public TEST_ATOM {
  public:
    explicit DYNAMIC_ATOM(CDB_ATOM_BASIC_TYPE basic = CDB_ATOM_BASIC_DYNAMIC_ENUM)
        : TEST_ATOM(CDB_ATOM_WYVERNEL_FF_ENUM, 0, 0), m_basic(basic) {}
    bool is_dynamic() const override { return true; }
    CDB_ATOM_BASIC_TYPE get_basic_type() const override { return m_basic; }
    void set_int_parameter_value(CGA_PARAM_SYMBOL param, int value) override { m_params[param] = value; }
    int get_int_parameter_value(CGA_PARAM_SYMBOL param) const override {
        const auto found = m_params.find(param);
        return found == m_params.end() ? 0 : found->second;
    }

  private:
    CDB_ATOM_BASIC_TYPE m_basic;
    std::map<KSYM, int> m_params;
};

const CDB_ATOM_NODE::CGA_PARAM_SYMBOL& complement() {
    static const CDB_ATOM_NODE::CGA_PARAM_SYMBOL s_param("INT_COMPLEMENT_IO_ID");
    return s_param;
}

std::vector<CDB_ATOM_ID> ids_of(const CDB_ATOM_NETLIST& netlist) {
    std::vector<CDB_ATOM_ID> ids;
    for (const CDB_ATOM_NODE* node : netlist.get_node_list()) ids.push_back(node->get_id());
    return ids;
}

// A start far above every id in use, so no test lowers the process's counter.
CDB_ATOM_ID fresh_start() { return CDB_ATOM_NODE::get_next_id() + 1000; }

using PAIRS = std::vector<std::pair<unsigned, unsigned>>;

TEST(CdbAtomReindexIds, RenumbersInListOrderAndReportsFirst) {
    CDB_ATOM_NETLIST netlist;
    std::vector<TEST_ATOM*> atoms;
    for (int i = 0; i < 3; ++i) {
        atoms.push_back(make_ff());
        netlist.add_node(atoms.back());
    }
    out(atoms[2])->insert_fanout(in(atoms[0], DB_IPORT_DATAIN));
    const std::vector<CDB_ATOM_ID> old_ids = ids_of(netlist);
    const CDB_ATOM_ID start = fresh_start();

    PAIRS reported;
    netlist.reindex_ids(start, [&](unsigned old_id, unsigned new_id) {
        // Every pair comes before any atom changes.
        EXPECT_EQ(ids_of(netlist), old_ids);
        reported.emplace_back(old_id, new_id);
    });
    EXPECT_EQ(reported, (PAIRS{{old_ids[0], start}, {old_ids[1], start + 1}, {old_ids[2], start + 2}}));
    EXPECT_EQ(ids_of(netlist), (std::vector<CDB_ATOM_ID>{start, start + 1, start + 2}));
    EXPECT_EQ(netlist.get_atom_by_id(start + 1), atoms[1]);
    EXPECT_EQ(netlist.get_atom_by_id(old_ids[1]), nullptr);
    EXPECT_EQ(CDB_ATOM_NODE::get_next_id(), start + 3);
    EXPECT_EQ(in(atoms[0], DB_IPORT_DATAIN)->get_source(CDB_TRAVERSE::RAW), out(atoms[2]));

    // Without atoms: no callback (an empty one is fine), the counter at the start.
    CDB_ATOM_NETLIST empty;
    const CDB_ATOM_ID empty_start = fresh_start();
    empty.reindex_ids(empty_start, {});
    EXPECT_EQ(CDB_ATOM_NODE::get_next_id(), empty_start);
    // With atoms an empty callback fails before any atom changes.
    const std::vector<CDB_ATOM_ID> before = ids_of(netlist);
    EXPECT_THROW(netlist.reindex_ids(fresh_start(), {}), std::bad_function_call);
    EXPECT_EQ(ids_of(netlist), before);
    EXPECT_EQ(netlist.get_atom_by_id(before[0]), atoms[0]);
}

TEST(CdbAtomReindexIds, ComplementIdsFollowTheirAtoms) {
    delete make_ff();  // id 0 (no complement) is not the target's
    CDB_ATOM_NETLIST netlist;
    TEST_ATOM* target = make_ff();
    netlist.add_node(target);
    auto* to_target = new DYNAMIC_ATOM();
    auto* to_stranger = new DYNAMIC_ATOM();
    auto* unset = new DYNAMIC_ATOM();
    auto* other_kind = new DYNAMIC_ATOM(CDB_ATOM_DB_CDB_VIEW::get_atom_basic_type(CDB_ATOM_WYVERNEL_FF_ENUM));
    for (CDB_ATOM_NODE* atom : std::vector<CDB_ATOM_NODE*>{to_target, to_stranger, unset, other_kind}) {
        netlist.add_node(atom);
    }
    TEST_ATOM stranger(CDB_ATOM_WYVERNEL_FF_ENUM);
    to_target->set_int_parameter_value(complement(), static_cast<int>(target->get_id()));
    to_stranger->set_int_parameter_value(complement(), static_cast<int>(stranger.get_id()));
    other_kind->set_int_parameter_value(complement(), static_cast<int>(target->get_id()));
    const int other_kind_before = other_kind->get_int_parameter_value(complement());

    // The register (no override of the parameter interface) is skipped.
    const CDB_ATOM_ID start = fresh_start();
    netlist.reindex_ids(start, [](unsigned, unsigned) {});
    EXPECT_EQ(target->get_id(), start);
    EXPECT_EQ(to_target->get_int_parameter_value(complement()), static_cast<int>(start));
    EXPECT_EQ(to_stranger->get_int_parameter_value(complement()), 0);
    EXPECT_EQ(unset->get_int_parameter_value(complement()), 0);
    EXPECT_EQ(other_kind->get_int_parameter_value(complement()), other_kind_before);
}

// A parent netlist with a blackbox whose child netlist holds two registers;
// the child's atoms are made first, the parent's register last of all, so
// one map holds every id and the parent's register has the largest.
class CdbAtomReindexIdsShared : public testing::Test {
  protected:
    CdbAtomReindexIdsShared() {
        // An unused id below the child's atoms.
        TEST_ATOM* unused = make_ff();
        unused_id = unused->get_id();
        delete unused;
        child_a = make_ff();
        child_b = make_ff();
        child.add_node(child_a);
        child.add_node(child_b);
        parent = std::make_unique<CDB_ATOM_NETLIST>();
        box = new CDB_ATOM_BLACKBOX();
        parent->add_node(box);
        parent_ff = make_ff();
        parent->add_node(parent_ff);
        box->set_child_netlist(&child);
    }

    CDB_ATOM_NETLIST child;
    std::unique_ptr<CDB_ATOM_NETLIST> parent;
    TEST_ATOM* child_a = nullptr;
    TEST_ATOM* child_b = nullptr;
    CDB_ATOM_BLACKBOX* box = nullptr;
    TEST_ATOM* parent_ff = nullptr;
    CDB_ATOM_ID unused_id = 0;
};

TEST_F(CdbAtomReindexIdsShared, CollidingIdsAreRefusedBeforeAnyChange) {
    ASSERT_TRUE(child.shares_id_atom_map_with(*parent));
    const std::vector<CDB_ATOM_ID> before = ids_of(child);
    const CDB_ATOM_ID next = CDB_ATOM_NODE::get_next_id();
    // child_b would take the box's id (the second new id).
    int calls = 0;
    CDB_ATOM_EXPECT_INTERNAL_ERROR(child.reindex_ids(box->get_id() - 1, [&](unsigned, unsigned) { ++calls; }),
                                   "!atom_id_is_already_in_map");
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(ids_of(child), before);
    EXPECT_EQ(CDB_ATOM_NODE::get_next_id(), next);
    EXPECT_EQ(parent->get_atom_by_id(before[1]), child_b);
    EXPECT_EQ(parent->get_atom_by_id(box->get_id()), box);
    EXPECT_TRUE(child.sanity_check(1));

    // Its own old ids are free to take: child_b takes child_a's.
    const std::vector<CDB_ATOM_ID> shifted{unused_id, before[0]};
    child.reindex_ids(shifted[0], [](unsigned, unsigned) {});
    EXPECT_EQ(ids_of(child), shifted);
    EXPECT_EQ(parent->get_atom_by_id(shifted[1]), child_b);

    // New ids beyond the largest id are refused too.
    CDB_ATOM_EXPECT_INTERNAL_ERROR(child.reindex_ids(CDB_ATOM_INVALID_ID - 1, [](unsigned, unsigned) {}),
                                   "!is_invalid_id(new_id)");
    EXPECT_EQ(ids_of(child), shifted);
}

TEST_F(CdbAtomReindexIdsShared, CounterStaysAboveTheIdsOfTheWholeHierarchy) {
    const CDB_ATOM_ID next = CDB_ATOM_NODE::get_next_id();
    ASSERT_EQ(next, parent_ff->get_id() + 1);
    // Lower new ids: the counter goes just above the parent's register, not
    // just above the child's new ids.
    child.reindex_ids(unused_id, [](unsigned, unsigned) {});
    EXPECT_EQ(ids_of(child), (std::vector<CDB_ATOM_ID>{unused_id, unused_id + 1}));
    EXPECT_EQ(CDB_ATOM_NODE::get_next_id(), next);
    EXPECT_EQ(parent->get_atom_by_id(unused_id), child_a);
}

TEST_F(CdbAtomReindexIdsShared, PlainListsOfOwnedAtomsAreRefused) {
    // A non-owning list of atoms that an owning netlist holds: renumbering
    // it would leave the owner's id map with the old ids.
    CDB_ATOM_NETLIST view;
    view.set_own_all_nodes(false);
    view.add_node(child_a);
    const CDB_ATOM_ID id = child_a->get_id();
    CDB_ATOM_EXPECT_INTERNAL_ERROR(view.reindex_ids(fresh_start(), [](unsigned, unsigned) {}),
                                   "!node->get_parent_netlist()");
    EXPECT_EQ(child_a->get_id(), id);
    EXPECT_EQ(parent->get_atom_by_id(id), child_a);

    // A list of free atoms is renumbered without a map.
    auto loose = std::unique_ptr<TEST_ATOM>(make_ff());
    CDB_ATOM_NETLIST plain;
    plain.set_own_all_nodes(false);
    plain.add_node(loose.get());
    const CDB_ATOM_ID start = fresh_start();
    plain.reindex_ids(start, [](unsigned, unsigned) {});
    EXPECT_EQ(loose->get_id(), start);
    EXPECT_EQ(CDB_ATOM_NODE::get_next_id(), start + 1);
}

}  // namespace

// The routing-delay tables: building with its three levels of sharing,
// finalising, lookup, the common part (its cache, its linker table in both
// forms, the circuit database's gid map), saving and loading, and the checks
// of a loaded archive's indices.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ddb/dcalc/test/dcalc_read_error_test_util.h"
#include "ddb/dspf/dspf_delay_info.h"
#include "ddb/dspf/dspf_net.h"
#include "ddb/dspf/test/dspf_bad_files.h"
#include "ddb/dspf/test/dspf_delay_test_builder.h"
#include "ddb/dspf/test/dspf_mdb_test_support.h"
#include "platform/dev/test/udm_scoped_device.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

// Adds the component "DSPF" to the shared check; the text is the part of the error that a case is
// about.
#define DSPF_EXPECT_INTERNAL_ERROR(statement, text) MSG_EXPECT_INTERNAL_ERROR(statement, "DSPF", text)

// The messages print gids as unsigned decimals, so M is 2147483648 and M + 2 is the 2147483650 in
// the texts below.
constexpr unsigned M = 0x80000000u;
// A and B differ in each of their values, so a lookup that lands on the wrong record cannot
// compare equal.
const DSPF_DELAY A(1, 2, 3, 4);
const DSPF_DELAY B(5, 6, 7, 8);
const DSPF_DELAY MISSING(DSPF_MISSING_DELAY);

// Wires M (net a: A, B), M + 1 (shares net a), M + 2 (net c: B, A), M + 3
// (net d: only missing delays), M + 4 without physical id, M + 5 with a
// physical id but no wire; M + 6 expected but empty.
DSPF_DELAY_TEST::PLAN small_plan() {
    DSPF_DELAY_TEST::PLAN plan;
    plan.m_min_gid = M;
    // The maximum is itself part of the range, which makes ten gids. M + 7 to M + 9 have neither a
    // wire nor a physical id.
    plan.m_max_gid = M + 9;
    plan.m_wires = {
        {M, "a", {A, B}}, {M + 1, "a", {}}, {M + 2, "c", {B, A}}, {M + 3, "d", {MISSING}}, {M + 4, "e", {A}}};
    plan.m_physical_ids = {{M, 0}, {M + 1, 1}, {M + 2, 2}, {M + 3, 3}, {M + 5, 4}, {M + 6, DSPF_EMPTY_BUT_EXPECTED}};
    // The table stores this bare name, and loading looks for the common part under it beside the
    // table's own archive, so common_path() uses it too.
    plan.m_common_db_filename = "ddb_syn_w100_timing_routing_delays_physrep_delays_xtalk_common";
    return plan;
}

TEST(DspfDelayInfo, building_shares_nets_records_and_vectors) {
    DSPF_DELAY_INFO fresh;
    // Vector 0 is there from construction and stays empty: index 0 stands for a gid without
    // delays.
    EXPECT_EQ(fresh.m_unique_dspf_delay_vectors.size(), 1u);
    EXPECT_TRUE(fresh.m_unique_dspf_delay_vectors[0].empty());
    // Nets are indexed relative to the lowest gid, so it has to be set before the first one is
    // added.
    fresh.m_common->m_min_gid = M;
    EXPECT_EQ(fresh.add_delay_and_get_index(A), 0);
    // An equal record built separately gets the index of the first one; records are shared by
    // value.
    EXPECT_EQ(fresh.add_delay_and_get_index(DSPF_DELAY(1, 2, 3, 4)), 0);
    EXPECT_EQ(fresh.add_delay_and_get_index(B), 1);
    fresh.add_rep_net(M + 2, REP_NET{});  // the empty net: index 0, may be added again
    EXPECT_EQ(fresh.get_repnet_index(M + 2), 0u);
    // Index 0 counts as having no net yet, so the gid can still receive a real one, which becomes
    // index 1.
    fresh.add_rep_net(M + 2, REP_NET{"x", {"p"}, {"q"}});
    EXPECT_EQ(fresh.get_repnet_index(M + 2), 1u);
    // The gid now has a net other than the empty one, and a second is refused rather than
    // replacing it.
    DSPF_EXPECT_INTERNAL_ERROR(fresh.add_rep_net(M + 2, REP_NET{"y", {}, {}}), "Cannot add GID 2147483650 twice.");
    // A gid can only be made equivalent to one that already has a net, and M + 1 has none.
    DSPF_EXPECT_INTERNAL_ERROR(fresh.add_equiv_net(M + 3, M + 1),
                               "Equivalent GID 2147483649 does not have an entry for GID 2147483651 twice.");
    // Releases accumulate, joined by a comma in the order they were set.
    fresh.set_release("A");
    fresh.set_release("B");
    EXPECT_EQ(fresh.get_release(), "A,B");

    DSPF_DELAY_INFO table;
    DSPF_DELAY_TEST::build(table, small_plan());
    EXPECT_EQ(table.get_repnet_index(M), table.get_repnet_index(M + 1));
    // Vectors: 0 empty, {A, B}, {B, A}, {A} (net d is all missing: index 0).
    ASSERT_EQ(table.m_unique_dspf_delay_vectors.size(), 4u);
    // This map is read by physical id, not by gid: 0 and 1 belong to M and M + 1, which share net
    // a.
    EXPECT_EQ(table.m_temporary_gid_to_circuit.get(0), table.m_temporary_gid_to_circuit.get(1));
    EXPECT_NE(table.m_temporary_gid_to_circuit.get(0), table.m_temporary_gid_to_circuit.get(2));
    // Net d has nothing but missing delays, so it gets the empty vector instead of one of its own.
    EXPECT_EQ(table.m_temporary_gid_to_circuit.get(3), 0u);
    // A, B and the missing delay, in order of first appearance.
    ASSERT_EQ(table.m_unique_dspf_delays.size(), 3u);
    // Net a brings A and B as records 0 and 1, net c adds nothing new, and net d brings the
    // missing delay as record 2.
    EXPECT_EQ(table.m_unique_dspf_delays[0], A);
    EXPECT_EQ(table.m_unique_dspf_delays[2], MISSING);

    for (const char* op : {"add_rep_net", "add_equiv_net", "add_wire", "add_delay", "finalize"}) {
        SCOPED_TRACE(op);
        const std::string text = "Cannot modify a finalized DSPF_DELAY_INFO object.";
        const std::string name = op;
        // M + 7 is unused so far, so the refusal comes from the finalised state and not from a gid
        // that is added twice.
        if (name == "add_rep_net") DSPF_EXPECT_INTERNAL_ERROR(table.add_rep_net(M + 7, REP_NET{}), text);
        if (name == "add_equiv_net") DSPF_EXPECT_INTERNAL_ERROR(table.add_equiv_net(M + 7, M), text);
        if (name == "add_wire") DSPF_EXPECT_INTERNAL_ERROR(table.add_wire(1, {A}), text);
        if (name == "add_delay") DSPF_EXPECT_INTERNAL_ERROR(table.add_delay_and_get_index(A), text);
        if (name == "finalize") DSPF_EXPECT_INTERNAL_ERROR(table.finalize(), text);
    }
    // Nothing sets the lowest gid here, so there is no base to index a net from.
    DSPF_DELAY_INFO no_base;
    DSPF_EXPECT_INTERNAL_ERROR(no_base.add_rep_net(M, REP_NET{"a", {}, {}}), "base_gid != DEV_ILLEGAL_GLOBAL_ID");
}

// Hundreds of nets and wires of more fanouts than a delay vector is built
// with on the stack: two lists of seven records, alternating between wires.
TEST(DspfDelayInfo, many_nets_and_long_wires_keep_every_record) {
    constexpr unsigned WIRES = 300;
    constexpr unsigned FANOUTS = 70;
    // The first value runs through 0 to 6 and starts one later on odd wires: fanout 6 gives 6 on
    // wire 0, but (6 + 1) % 7 = 0 on wire 1. That makes seven different records and two different
    // lists.
    const auto record = [](unsigned wire, unsigned k) {
        return DSPF_DELAY(static_cast<float>((k + wire % 2) % 7), 1, 2, 3);
    };
    DSPF_DELAY_TEST::PLAN plan;
    plan.m_min_gid = M;
    plan.m_max_gid = M + WIRES - 1;
    for (unsigned w = 0; w < WIRES; ++w) {
        // Each wire has a net name of its own, so the vectors below are shared because their
        // content is equal and not because the nets are.
        DSPF_DELAY_TEST::WIRE wire{M + w, "n" + std::to_string(w), {}};
        for (unsigned k = 0; k < FANOUTS; ++k) wire.m_delays.push_back(record(w, k));
        plan.m_wires.push_back(std::move(wire));
        plan.m_physical_ids[M + w] = w;
    }
    DSPF_DELAY_INFO table;
    DSPF_DELAY_TEST::build(table, plan);
    // The empty vector, the list of the even wires and that of the odd ones.
    EXPECT_EQ(table.m_unique_dspf_delay_vectors.size(), 3u);
    EXPECT_EQ(table.m_unique_dspf_delays.size(), 7u);
    for (unsigned w = 0; w < WIRES; ++w) {
        SCOPED_TRACE(w);
        // Nets are numbered in the order they are added, from 1, because 0 is the empty net.
        EXPECT_EQ(table.get_repnet_index(M + w), w + 1);
        for (unsigned k = 0; k < FANOUTS; ++k) {
            EXPECT_EQ(table.get_routing_delay_by_dygr_index(M + w, static_cast<int>(k), true), record(w, k));
        }
        // Fanout 70 is the first past the end. The addresses are compared because a miss gives a
        // reference to the table's own missing delay.
        EXPECT_EQ(&table.get_routing_delay_by_dygr_index(M + w, FANOUTS, false), &table.get_missing_delay());
    }
}

TEST(DspfDelayInfo, lookup_gives_the_record_or_the_missing_delay) {
    DSPF_DELAY_INFO table;
    DSPF_DELAY_TEST::build(table, small_plan());
    // A hit refers to the shared record itself, not to a copy; B is record 1.
    EXPECT_EQ(&table.get_routing_delay_by_dygr_index(M, 1, true), &table.m_unique_dspf_delays[1]);
    // M + 1 was planned without delays and answers with those of net a.
    EXPECT_EQ(table.get_routing_delay_by_dygr_index(M + 1, 0, true), A);
    EXPECT_EQ(table.get_routing_delay_by_dygr_index(M + 2, 0, true), B);
    struct CASE {
        const char* name;
        unsigned gid;
        int fanout;
        const char* text;
    };
    // M - 1 and M + 10 are the nearest gids outside the range. The last two rows have a gid with
    // delays but a fanout index outside its two entries, so their message names the index as well.
    const CASE cases[] = {
        {"below the range", M - 1, 0, "No delays found for RE GID 2147483647."},
        {"above the range", M + 10, 0, "No delays found for RE GID 2147483658."},
        {"no physical id", M + 4, 0, "No delays found for RE GID 2147483652."},
        {"index 0", M + 3, 0, "No delays found for RE GID 2147483651."},
        {"no wire", M + 5, 0, "No delays found for RE GID 2147483653."},
        {"expected but empty", M + 6, 0, "No delays found for RE GID 2147483654."},
        {"fanout past the vector", M, 2, "No delays found for fanout index 2 on RE GID 2147483648."},
        {"negative fanout", M, -1, "No delays found for fanout index -1 on RE GID 2147483648."},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        // Each miss is asked for twice. With the flag false it gives the missing delay, and with
        // true it is an internal error.
        const DSPF_DELAY& d = table.get_routing_delay_by_dygr_index(c.gid, c.fanout, false);
        EXPECT_EQ(&d, &table.get_missing_delay());
        EXPECT_EQ(d.get_max_rise(), DSPF_MISSING_DELAY);
        EXPECT_FALSE(d.is_autofilled());
        DSPF_EXPECT_INTERNAL_ERROR(table.get_routing_delay_by_dygr_index(c.gid, c.fanout, true), c.text);
    }
    // A stored missing delay at a fanout index is refused under the flag only.
    DSPF_DELAY_INFO with_missing;
    DSPF_DELAY_TEST::PLAN plan = small_plan();
    // A keeps this list from counting as all missing, so the vector is stored with the missing
    // delay at index 1.
    plan.m_wires = {{M, "a", {A, MISSING}}};
    DSPF_DELAY_TEST::build(with_missing, plan);
    EXPECT_EQ(with_missing.get_routing_delay_by_dygr_index(M, 1, false), MISSING);
    DSPF_EXPECT_INTERNAL_ERROR(with_missing.get_routing_delay_by_dygr_index(M, 1, true),
                               "No delays found for fanout index 1 on RE GID 2147483648.");

    DSPF_DELAY_INFO unfinished;
    // The check for a finalised table comes before the flag matters: false does not turn this into
    // a missing delay.
    DSPF_EXPECT_INTERNAL_ERROR(unfinished.get_routing_delay_by_dygr_index(M, 0, false),
                               "DSPF_DELAY_INFO database is not finalized and cannot be used.");
    // Without limits the range is empty, not an error.
    EXPECT_EQ(unfinished.gid_range(), std::make_pair(0u, 0u));
    // Setting one limit and not the other gives a range that starts after its end.
    unfinished.m_common->m_min_gid = 5;
    DSPF_EXPECT_INTERNAL_ERROR(unfinished.gid_range(), "first <= last");
    // The second value is one past the last gid: the plan's maximum is M + 9.
    EXPECT_EQ(table.gid_range(), std::make_pair(M, M + 10));

    // Eight bits cover the elements 0 to 7, so asking for element 8 is past the vector and has to
    // answer false.
    table.m_common->m_dev_elems_included.resize(8);
    table.m_common->m_dev_elems_included.set(3);
    EXPECT_TRUE(table.is_dev_elem_included(static_cast<DEV_ELEMENT_ENUM>(3)));
    EXPECT_FALSE(table.is_dev_elem_included(static_cast<DEV_ELEMENT_ENUM>(8)));
    EXPECT_TRUE(table.is_loaded());
    // Being loaded depends on the common part's flag as well, not just on the table having been
    // finalised.
    table.m_common->m_mode_valid = false;
    EXPECT_FALSE(table.is_loaded());
}

TEST(DspfDelayInfo, common_part_queries) {
    DSPF_DELAY_INFO table;
    DSPF_DELAY_TEST::build(table, small_plan());
    const DSPF_DELAY_INFO_COMMON& common = *table.m_common;
    EXPECT_EQ(common.get_physical_id(M + 9), DSPF_PHYSICAL_ID::INVALID_VALUE);  // absent page value
    // The marker comes back as it is stored, not turned into the invalid value.
    EXPECT_EQ(common.get_physical_id(M + 6), DSPF_EMPTY_BUT_EXPECTED);
    // M + 5 and M + 6 are expected although neither has delays, while M + 4 is left out although
    // it has a wire. Having an entry in the linker table is what counts.
    EXPECT_EQ(common.get_vector_of_expected_dspf_gids(), (std::vector<unsigned>{M, M + 1, M + 2, M + 3, M + 5, M + 6}));
    // With no linker table and no circuit database, both queries answer as for an unknown gid.
    DSPF_DELAY_INFO_COMMON none;
    EXPECT_TRUE(none.get_vector_of_expected_dspf_gids().empty());
    EXPECT_EQ(none.get_physical_id(M), DSPF_PHYSICAL_ID::INVALID_VALUE);

    DSPF_DELAY_INFO_COMMON arcs;
    // The arcs mean nothing until the mode is valid, so the query is refused before that.
    DSPF_EXPECT_INTERNAL_ERROR(arcs.is_fanout_of_expected_dspf_gid_valid(M, M + 1), "m_mode_valid");
    arcs.m_mode_valid = true;
    // An arc is invalid for its source and fanout together. The same fanout stays valid from M +
    // 1, and a source without an entry has no invalid fanouts.
    arcs.m_invalid_arcs[M] = {M + 1};
    EXPECT_FALSE(arcs.is_fanout_of_expected_dspf_gid_valid(M, M + 1));
    EXPECT_TRUE(arcs.is_fanout_of_expected_dspf_gid_valid(M, M + 2));
    EXPECT_TRUE(arcs.is_fanout_of_expected_dspf_gid_valid(M + 1, M + 1));

    DSPF_GID_PAIR_SET pairs;
    pairs.insert({M, M + 1});
    arcs.set_partial_slew_arcs(pairs);
    // The set can be given once; a second one is refused even though it is equal.
    DSPF_EXPECT_INTERNAL_ERROR(arcs.set_partial_slew_arcs(pairs), "!m_partial_slew_arcs");
    EXPECT_TRUE(arcs.m_partial_slew_arcs->exists({M, M + 1}));
}

// The node form answers as the sparse form it was made from.
TEST(DspfDelayInfo, node_form_answers_as_the_sparse_form) {
    // The node form is tied to the device's layout, so the device stays in place for the
    // conversion and for the lookups after it.
    UDM_SCOPED_DEVICE device;
    DSPF_DELAY_INFO table;
    DSPF_DELAY_TEST::build(table, small_plan());
    DSPF_LINKER_TABLE& linker = table.m_common->m_trd_gidmap;
    std::vector<unsigned> sparse;
    // Collected before the conversion, which drops the sparse form. The loop starts one gid below
    // the range and ends two above it, so misses are compared too.
    for (unsigned g = M - 1; g <= M + 11; ++g) sparse.push_back(linker.lookup(g));
    linker.convert_dspf_linker_table_to_udm_trg();
    ASSERT_TRUE(linker.has_node_form());
    ASSERT_FALSE(linker.has_sparse_form());
    std::vector<unsigned> nodes;
    for (unsigned g = M - 1; g <= M + 11; ++g) nodes.push_back(linker.lookup(g));
    EXPECT_EQ(nodes, sparse);
    // The table's own lookup works through either form: M + 2 has net c, whose second record is A.
    EXPECT_EQ(table.get_routing_delay_by_dygr_index(M + 2, 1, true), A);
    // Drops the node form as well. With no circuit database attached either, there is nothing left
    // to ask.
    linker.clear_gid_lookup();
    EXPECT_TRUE(linker.is_empty());
    DSPF_EXPECT_INTERNAL_ERROR(table.m_common->get_physical_id(M), "No GID lookup table is available");
}

class DspfDelayArchives : public ::testing::Test {
  protected:
    std::string table_path(const std::string& corner) const {
        // The path has no extension; the archive on disk has ".ddb" added, which tests that touch
        // the file itself have to append.
        return m_dir.at("ddb_syn_w100_timing_routing_delays_physrep_delays_" + corner);
    }
    std::string common_path() const { return m_dir.at(small_plan().m_common_db_filename); }
    // Builds the small table, saves its common part and the table of `corner`.
    void save(const std::string& corner, bool clear_gid_lookup = false) {
        DSPF_DELAY_INFO table;
        DSPF_DELAY_TEST::build(table, small_plan());
        table.set_corner(corner);
        // Both corners save their common part to one path, which is what lets the loaded tables
        // share it.
        table.save_trd_common_db(common_path(), clear_gid_lookup);
        DSPF_DELAY_INFO::save_dspf_delays(&table, table_path(corner).c_str());
    }
    FIO_TEMP_DIR m_dir{"dspf_delay_archives"};
};

TEST_F(DspfDelayArchives, tables_share_their_common_part_while_they_live) {
    save("slow");
    save("fast");
    std::shared_ptr<DSPF_DELAY_INFO> slow = DSPF_DELAY_INFO::load_dspf_delays(table_path("slow").c_str());
    std::shared_ptr<DSPF_DELAY_INFO> fast = DSPF_DELAY_INFO::load_dspf_delays(table_path("fast").c_str());
    EXPECT_EQ(slow->get_corner(), "slow");
    EXPECT_TRUE(slow->is_loaded());
    // The same object and not just equal content: the second load found the part that the first
    // table holds.
    EXPECT_EQ(slow->m_common, fast->m_common);
    EXPECT_EQ(slow->get_routing_delay_by_dygr_index(M + 1, 1, true), B);
    EXPECT_EQ(slow->get_routing_delay_by_dygr_index(M + 3, 0, false), MISSING);
    EXPECT_EQ(slow->m_dygr_route_info, nullptr);  // no current device

    // Loading the common part directly by its path goes through the same cache.
    EXPECT_EQ(DSPF_DELAY_INFO_COMMON::load(common_path().c_str()), slow->m_common);
    // While a table holds the common part, the archive is not read again;
    // once the last holder lets it go, the next load reads the archive.
    DSPF_DELAY_INFO changed;
    DSPF_DELAY_TEST::PLAN plan = small_plan();
    // The name serves as a mark that tells the new archive from the one already in memory.
    plan.m_random_corner_name = "fast";
    DSPF_DELAY_TEST::build(changed, plan);
    changed.save_trd_common_db(common_path(), false);
    // The file on disk already says "fast", so "slow" can only come from the part still held by
    // the two tables.
    EXPECT_EQ(DSPF_DELAY_INFO_COMMON::load(common_path().c_str())->m_random_corner_name, "slow");
    // Both have to go, since either of them alone would keep the common part alive.
    slow.reset();
    fast.reset();
    std::shared_ptr<DSPF_DELAY_INFO_COMMON> again = DSPF_DELAY_INFO_COMMON::load(common_path().c_str());
    EXPECT_EQ(again->m_random_corner_name, "fast");
    EXPECT_EQ(again->m_trd_gidmap.lookup(M + 2), 2u);

    DSPF_DELAY_INFO unfinished;
    DSPF_EXPECT_INTERNAL_ERROR(DSPF_DELAY_INFO::save_dspf_delays(&unfinished, table_path("x").c_str()),
                               "Can only write finalized delay_info objects to disk.");
    // The refusal comes before anything is written, so no archive is left behind.
    EXPECT_FALSE(m_dir.exists("ddb_syn_w100_timing_routing_delays_physrep_delays_x.ddb"));
    DSPF_EXPECT_INTERNAL_ERROR(DSPF_DELAY_INFO::load_dspf_delays(nullptr), "PDB filename not specified");
}

// A common part saved without its linker table takes the gids' physical ids
// from the circuit database whose linker signature is its own.
TEST_F(DspfDelayArchives, a_common_part_without_linker_table_attaches_the_circuit_database) {
    const std::string db = m_dir.at("ddb_syn_w100_dspf_routing_models_common");
    {
        // The scope ends the creation of the database, so its file is closed before a table tries
        // to attach it.
        DSPF_WIRE_INFO* root = nullptr;
        DSPF_WIRE_INFO::CREATED_FILE file = DSPF_WIRE_INFO::create_database(db, root, {M, M + 9}, 1 << 20);
        // Physical ids 2 and 3 (M + 2, M + 3) are autofilled: at or above the threshold.
        root->m_gidmap.set_physical_id(M, DSPF_PHYSICAL_ID(0));
        root->m_gidmap.set_physical_id(M + 1, DSPF_PHYSICAL_ID(1));
        // The order matters: the threshold is taken after ids 0 and 1 are assigned, so ids from 2
        // on count as autofilled.
        root->m_gidmap.set_autofill_threshold();
        root->m_gidmap.set_physical_id(M + 2, DSPF_PHYSICAL_ID(2));
        root->m_gidmap.set_physical_id(M + 3, DSPF_PHYSICAL_ID(3));
        root->m_gidmap.set_physical_id(M + 6, DSPF_PHYSICAL_ID(DSPF_EMPTY_BUT_EXPECTED));
        // The signature has to equal the one in the saved common part, or attaching is refused as
        // at the end of the test.
        DSPF_DELAY_TEST::set_linker_signature(root->m_gidmap, "signature");
    }
    // With true the common part is written without its gid lookup, so loading has to turn to the
    // circuit database.
    save("slow", true);
    std::shared_ptr<DSPF_DELAY_INFO> slow = DSPF_DELAY_INFO::load_dspf_delays(table_path("slow").c_str());
    ASSERT_NE(slow->m_common->m_dspf_gidmap, nullptr);
    EXPECT_TRUE(slow->m_common->m_trd_gidmap.is_empty());
    const DSPF_DELAY_INFO_COMMON& common = *slow->m_common;
    EXPECT_EQ(common.get_physical_id(M + 1), 1u);
    // An autofilled id is reported as invalid, and so is the marker for an expected but empty gid.
    // The linker table would have given the marker itself.
    EXPECT_EQ(common.get_physical_id(M + 2), DSPF_PHYSICAL_ID::INVALID_VALUE);
    EXPECT_EQ(common.get_physical_id(M + 6), DSPF_PHYSICAL_ID::INVALID_VALUE);
    // Autofilled and empty gids are still expected. M + 5 is absent because the database, unlike
    // the plan, gives it no id.
    EXPECT_EQ(common.get_vector_of_expected_dspf_gids(), (std::vector<unsigned>{M, M + 1, M + 2, M + 3, M + 6}));
    EXPECT_EQ(slow->get_routing_delay_by_dygr_index(M + 1, 1, true), B);
    // The archive does hold delays for M + 2, but its id is not usable here, so they cannot be
    // reached.
    EXPECT_EQ(slow->get_routing_delay_by_dygr_index(M + 2, 0, false), MISSING);
    // Lets go of the cached common part, so that the next load reads the archive written below.
    slow.reset();

    DSPF_DELAY_INFO other;
    DSPF_DELAY_TEST::PLAN plan = small_plan();
    plan.m_linker_signature = "another";
    DSPF_DELAY_TEST::build(other, plan);
    other.save_trd_common_db(common_path(), true);
    // The corner's table is the one being loaded, but the error names the common part, where the
    // signature that does not match is stored.
    EXPECT_EQ(dcalc_test_read_error([&] { DSPF_DELAY_INFO::load_dspf_delays(table_path("slow").c_str()); }),
              "Failed to load PDB: " + common_path() + ": its linker signature differs from the circuit database " +
                  db + "'s");
}

// A damaged archive, and one whose indices lead out of its vectors, is
// refused with the read error naming the archive and what is wrong.
TEST_F(DspfDelayArchives, damaged_or_inconsistent_archives_are_refused) {
    save("slow");
    const std::string file = table_path("slow") + ".ddb";
    const std::string bytes = FIO_TEMP_DIR::read_file(file);
    const std::string failed = "Failed to load PDB: " + table_path("slow") + ": ";
    // Half of the archive is kept, so the start can still be read and the loss shows when the
    // stored bytes are counted.
    FIO_TEMP_DIR::write_file(file, bytes.substr(0, bytes.size() / 2));
    const auto error_of_table = [&] {
        return dcalc_test_read_error([&] { DSPF_DELAY_INFO::load_dspf_delays(table_path("slow").c_str()); });
    };
    // Both counts leave out 36 bytes of the file. An archive of 1036 bytes cut to 518 would be
    // reported as 482 of 1000.
    EXPECT_EQ(error_of_table(), failed + "Persistence archive \"" + file + "\" is corrupt: it is truncated (" +
                                    std::to_string(bytes.size() / 2 - 36) + " of " + std::to_string(bytes.size() - 36) +
                                    " stored bytes)");

    struct CASE {
        const char* name;
        void (*damage)(DSPF_DELAY_INFO&);
        const char* why;
    };
    // Each index is the first one that is out of range: the small table has four vectors, 0 to 3,
    // and three records, 0 to 2.
    const CASE cases[] = {
        {"negative circuit index", [](DSPF_DELAY_INFO& t) { t.m_physid_to_circuit_index[0] = -1; },
         "a circuit index is past the delay vectors"},
        {"circuit index past the vectors", [](DSPF_DELAY_INFO& t) { t.m_physid_to_circuit_index[0] = 4; },
         "a circuit index is past the delay vectors"},
        {"record index past the records", [](DSPF_DELAY_INFO& t) { t.m_unique_dspf_delay_vectors[1][0] = 3; },
         "a delay index is past the delays"},
        {"vector 0 not empty", [](DSPF_DELAY_INFO& t) { t.m_unique_dspf_delay_vectors[0].push_back(0); },
         "the stored table has no empty delay vector 0"},
        {"no vectors", [](DSPF_DELAY_INFO& t) { t.m_unique_dspf_delay_vectors.clear(); },
         "the stored table has no empty delay vector 0"},
        {"common part named by a path", [](DSPF_DELAY_INFO& t) { t.m_common_db_filename = "../xtalk_common"; },
         "the stored common part's name \"../xtalk_common\" is no file name"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        DSPF_DELAY_INFO table;
        DSPF_DELAY_TEST::build(table, small_plan());
        // The damage is done after finalising, and the save accepts it, so it is the check at
        // loading that has to find it.
        c.damage(table);
        DSPF_DELAY_INFO::save_dspf_delays(&table, table_path("slow").c_str());
        EXPECT_EQ(error_of_table(), failed + c.why);
    }

    const std::string common = FIO_TEMP_DIR::read_file(common_path() + ".ddb");
    FIO_TEMP_DIR::write_file(common_path() + ".ddb", common.substr(0, common.size() - 5));
    // A common part still held by a table would be given out without reading the file. The loads
    // above all failed, so none is held and the shortened archive is read.
    const std::string error = dcalc_test_read_error([&] { DSPF_DELAY_INFO_COMMON::load(common_path().c_str()); });
    // The search may match at position 0 alone, so this tests how the message begins and leaves
    // its end open.
    EXPECT_EQ(error.rfind("Failed to load PDB: " + common_path() + ": Persistence archive", 0), 0u) << error;
}

// A common part whose node-form linker table does not fit the device (its
// tables shorter than the walk of a node needs): the lookup is the read error
// naming the common part, its position check's text kept.
TEST_F(DspfDelayArchives, a_node_form_that_does_not_fit_the_device_is_the_common_parts_read_error) {
    UDM_SCOPED_DEVICE device;
    struct CASE {
        const char* name;
        void (*damage)(DSPF_LINKER_TABLE::LOOKUP_BY_NODE&);
        const char* why;
    };
    // The first case moves the x level to just past the last entry; the second leaves a single
    // value, so a position after 0 is out of range.
    const CASE cases[] = {
        {"x level past the entries", [](DSPF_LINKER_TABLE::LOOKUP_BY_NODE& t) { t.m_x_start = t.m_entries.size(); },
         "position < m_entries.size()"},
        {"values cut", [](DSPF_LINKER_TABLE::LOOKUP_BY_NODE& t) { t.m_values.resize(1); },
         "position < m_values.size()"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        DSPF_DELAY_INFO table;
        DSPF_DELAY_TEST::build(table, small_plan());
        // The conversion needs an undamaged table and creates the arrays that the case then
        // damages.
        table.m_common->m_trd_gidmap.convert_dspf_linker_table_to_udm_trg();
        c.damage(table.m_common->m_trd_gidmap.m_lookup_by_node);
        table.save_trd_common_db(common_path(), false);
        // Loading succeeds, since the misfit shows only when a node is walked. The pointer is
        // dropped at the end of each round, so the next case reads its own archive.
        const std::shared_ptr<DSPF_DELAY_INFO_COMMON> common = DSPF_DELAY_INFO_COMMON::load(common_path().c_str());
        ASSERT_TRUE(common->m_trd_gidmap.has_node_form());
        // Goes through the whole range, because a single gid need not reach the damaged position.
        EXPECT_EQ(dcalc_test_read_error([&] {
                      for (unsigned g = M; g <= M + 9; ++g) (void)common->get_physical_id(g);
                  }),
                  "Failed to load PDB: " + common_path() + ": " + c.why);
    }
    // The same tables built in this process are a broken conversion.
    DSPF_DELAY_INFO table;
    DSPF_DELAY_TEST::build(table, small_plan());
    DSPF_LINKER_TABLE& linker = table.m_common->m_trd_gidmap;
    linker.convert_dspf_linker_table_to_udm_trg();
    linker.m_lookup_by_node.m_x_start = linker.m_lookup_by_node.m_entries.size();
    // The same failed position check, but with no archive behind it to name, so it is an internal
    // error and not a read error.
    DSPF_EXPECT_INTERNAL_ERROR(
        {
            for (unsigned g = M; g <= M + 9; ++g) (void)linker.lookup(g);
        },
        "position < m_entries.size()");
}

// The bad-file table over both archives, a corner table and a common part:
// each row is refused with the read error naming the archive, within a
// second and 64 MiB, and the pristine archive then loads.
TEST_F(DspfDelayArchives, bad_files_are_read_errors_naming_the_archive) {
    save("slow");
    // The intact bytes are kept in memory: the bad files are derived from them, while the
    // originals on disk stay as they are.
    const std::string table = FIO_TEMP_DIR::read_file(table_path("slow") + ".ddb");
    const std::string common = FIO_TEMP_DIR::read_file(common_path() + ".ddb");
    const struct {
        const char* what;
        // A reference to one of the two strings above, which outlive the table of readers.
        const std::string& bytes;
        std::function<void(const std::string&)> load;
    } readers[] = {
        {"table", table, [](const std::string& p) { DSPF_DELAY_INFO::load_dspf_delays(p.c_str()); }},
        {"common", common, [](const std::string& p) { DSPF_DELAY_INFO_COMMON::load(p.c_str()); }},
    };
    for (const auto& reader : readers) {
        // A corner table's common part lies beside it.
        const std::filesystem::path dir = m_dir.path() / reader.what;
        // The bad files go into a folder of their own for each reader, apart from the intact
        // archives.
        const DSPF_BAD_FILES files(dir, "archive", reader.bytes, 8, ".ddb");
        for (const DSPF_BAD_FILE& row : files.rows()) {
            SCOPED_TRACE(std::string(reader.what) + ": " + row.what);
            const DSPF_BOUNDED_READ r = dspf_bounded_read([&] { reader.load(row.path); });
            // A failed check prints the measured read, and the trace above adds which reader and
            // which row it was.
            EXPECT_TRUE(r.refused) << r.text();
            EXPECT_TRUE(r.within_bounds()) << r.text();
            // The error has to begin with the path of this row's file, so a refusal that names
            // another archive does not pass.
            EXPECT_EQ(r.error.rfind("Failed to load PDB: " + row.path + ": ", 0), 0u) << r.text();
            // Loaded after each row and not once at the end, so a refused read that left something
            // behind is caught at the row that caused it.
            EXPECT_NE(DSPF_DELAY_INFO::load_dspf_delays(table_path("slow").c_str()), nullptr);
        }
    }
}

}  // namespace

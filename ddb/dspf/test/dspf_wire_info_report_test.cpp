// The reports of a circuit database: listings, name lists, the description
// of a circuit, the statistics, the equality, the comparison and the
// signature.
#include <gtest/gtest.h>

#include <zlib.h>

#include <boost/interprocess/managed_mapped_file.hpp>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ddb/dspf/dspf_route_info_manager.h"
#include "ddb/dspf/dspf_wire_info.h"
#include "ddb/dspf/test/dspf_mdb_test_support.h"
#include "ddb/dspf/test/dspf_route_info_test_support.h"
#include "platform/kspc/kspc_engine.h"
#include "platform/cfg/cfg.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

namespace bip = boost::interprocess;
using DSPF_MDB_TEST::M;
// The source unit expected with the internal errors of the description. The statistics report its
// errors under another unit, written out at that check.
constexpr char const* UNIT = "ddb/dspf/dspf_wire_info_report";

using GIDS = std::vector<std::uint32_t>;

// Roots in files of their own, never closed (no shrinking needed).
class DB_FILES {
  public:
    // Gives an empty root in a mapped file of its own. The reference points into the mapping and
    // stays good as long as this DB_FILES lives: growing the vector moves the unique_ptrs, not the
    // mappings behind them.
    DSPF_WIRE_INFO& new_db() {
        // The number of files so far makes the name unique: db0.mdb, then db1.mdb. That matters
        // because create_only refuses a file that exists.
        std::string const path = m_dir.path().string() + "/db" + std::to_string(m_files.size()) + ".mdb";
        m_files.push_back(std::make_unique<shm_mapped_file_t>(bip::create_only, path.c_str(), 1 << 20, nullptr,
                                                              shm_file_permissions()));
        return *m_files.back()->construct<DSPF_WIRE_INFO>("WIREINFO")(m_files.back()->get_allocator<char>());
    }
    // The database of dspf_mdb_test_support.h with its RC data; circuit 1
    // takes a second, autofilled RC data when `autofilled` is set.
    DSPF_WIRE_INFO& standard_db(bool autofilled = false) {
        DSPF_WIRE_INFO& db = new_db();
        // Two coefficient pairs, because the resistors of rc_data_0 refer to pairs 0 and 1. They
        // have to be there before a report looks them up.
        db.m_resistor_temperature_coefficients.push_back({0.0f, 0.0f});
        db.m_resistor_temperature_coefficients.push_back({0.001f, 0.0f});
        db.m_rc_data_vector.emplace_back(db.get_allocator(), DSPF_MDB_TEST::rc_data_0());
        DSPF_MDB_TEST::fill_circuits(db, DSPF_MDB_TEST::DB_PLAN());
        if (autofilled) {
            // The same RC data again with the flag set, so circuit 1 differs from the plain
            // database in being autofilled and not in its values.
            DSPF_TRANSIENT_RC_DATA heap = DSPF_MDB_TEST::rc_data_0();
            heap.m_is_autofilled = true;
            db.m_rc_data_vector.emplace_back(db.get_allocator(), heap);
            db.m_unique_dspf_circuits[1].m_rc_data_index = 1;
        }
        return db;
    }

  private:
    // Declared before m_files, so the mappings are gone before the folder is removed.
    FIO_TEMP_DIR m_dir{"dspf_report"};
    std::vector<std::unique_ptr<shm_mapped_file_t>> m_files;
};

class DspfWireInfoReport : public ::testing::Test {
  protected:
    DB_FILES m_files;
};

// The MD5 text of the little-endian words (M, 0, 1, INVALID, empty but
// expected) and (M, 0, empty but expected, INVALID).
constexpr char const* SIGNATURE_OF_STANDARD = "7e95c3cb53903d1f8e6d36dc8025f402";
constexpr char const* SIGNATURE_WITH_AUTOFILL = "7ff6468ff53a5a10bfc28801cc551098";

TEST_F(DspfWireInfoReport, GidListings) {
    DSPF_WIRE_INFO& db = m_files.standard_db(true);
    GIDS gids{42, 43};  // every listing clears its vector first
    db.get_vector_of_all_re_gids_in_dspf(gids);
    EXPECT_EQ(gids, (GIDS{M, M + 1}));  // M + 2 has none, M + 3 is expected but empty
    // The second argument is the database that holds the RC data, where the autofill flag is.
    // Circuits and RC data share one file here, so db is passed for both.
    db.get_vector_of_all_re_gids_in_dspf_without_autofill(gids, db);
    // Circuit 0, behind M, uses the plain RC data. M + 1 uses circuit 1 with the autofilled one
    // and drops out here; the next listing is the counterpart.
    EXPECT_EQ(gids, (GIDS{M}));
    db.get_vector_of_all_re_gids_in_dspf_with_autofill_only(gids, db);
    EXPECT_EQ(gids, (GIDS{M + 1}));
    db.get_vector_of_all_internal_gids_in_dspf(gids);
    EXPECT_EQ(gids, (GIDS{0}));
    db.get_vector_of_all_gids_in_dspf(gids);
    // Internal gids come before the wires, which also keeps the list ascending.
    EXPECT_EQ(gids, (GIDS{0, M, M + 1}));

    // An RC-data index past the RC database's table is the out-of-range error.
    DSPF_WIRE_INFO& circuits_only = m_files.new_db();
    // Only the circuits are filled in, so this database has no RC data and even index 0 is past
    // the end when it is passed as the RC database.
    DSPF_MDB_TEST::fill_circuits(circuits_only, DSPF_MDB_TEST::DB_PLAN());
    EXPECT_THROW(db.get_vector_of_all_re_gids_in_dspf_with_autofill_only(gids, circuits_only), std::out_of_range);
    // Without internal buffers the whole list is the routing-element list.
    DSPF_WIRE_INFO& plain = m_files.new_db();
    // Both ends belong to the range: this map has two entries, and the one for M stays unset and
    // is not listed.
    plain.m_gidmap.initialize(M, M + 1);
    plain.m_gidmap.set_physical_id(M + 1, DSPF_PHYSICAL_ID(0));
    plain.get_vector_of_all_gids_in_dspf(gids);
    EXPECT_EQ(gids, (GIDS{M + 1}));
}

TEST_F(DspfWireInfoReport, StatisticsReport) {
    DSPF_WIRE_INFO& db = m_files.standard_db();
    std::ostringstream out;
    db.data_structure_statistics(nullptr, db, out);
    std::string const text = out.str();
    // rfind with position 0 looks at the start alone, so this checks that the report begins with
    // the text. The size 4 comes from the gids M to M + 3.
    EXPECT_EQ(text.rfind("########## DSPF DATA STRUCTURE STATISTICS ##########\n\n"
                         "GID-to-DSPF_CIRCUIT mapping data structures\n"
                         "  The base GID is: 2147483648\n"
                         "  Size of GID-offset-to-circuit-ID vector: 4\n",
                         0),
              0u);
    // The figures follow from the standard database. Each of the two templates has one load and
    // one driver, which gives 4 connectivity elements. Circuit 1's internal buffer is the one
    // non-DYGR load. Two resistors over two coefficient pairs average 1.
    for (char const* line : {"\n  Size of the internal-GID-to-circuit_ID vector: 1\n"
                             "  Number of internal GIDs pointing to valid circuit IDs: 1\n"
                             "  Number of internal GIDs not pointing to valid circuit IDs: 0\n"
                             "  Internal GID vector waste: 0%\n"
                             "  Memory estimate: 0MB\n\n",
                             "\n  Number of DSPF_CIRCUIT: 2\n  Size of a DSPF_CIRCUIT: 48 bytes\n"
                             "  Total number of non-DYGR matched load vector elements in DSPF_CIRCUITs: 1\n",
                             "\n  Number of DSPF_CIRCUIT_TEMPLATE: 2\n  Size of a DSPF_CIRCUIT_TEMPLATE: 40\n"
                             "  Total number of connectivity vector elements in DSPF_CIRCUIT_TEMPLATEs: 4\n",
                             "\n  Total number of resistors: 2\n  Total number of capacitors: 3\n",
                             "\n  Total number of unique TC1/TC2 value pairs: 2\n"
                             "  Average number of resistors with same TC1/TC2: 1\n",
                             "\n  Number of unique DSPF_SRAM_INDICES vectors: 1\n"
                             "  Number of base sram index entries: 3\n  Total number of DSPF_SRAM_INDICES: 2\n",
                             "\n  Total number of items in internal GID hash: 1\n"
                             "  Total string length in internal GID hash: 3\n",
                             "\n\nTotal memory estimate: ~0MB\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;

    // A database without internal gids and without coefficient pairs: the
    // two ratios without a divisor print 0 and the report goes on.
    DSPF_WIRE_INFO& empty = m_files.new_db();
    empty.m_gidmap.initialize(M, M);
    std::ostringstream empty_out;
    empty.data_structure_statistics(nullptr, empty, empty_out);
    std::string const empty_text = empty_out.str();
    EXPECT_NE(empty_text.find("  Internal GID vector waste: 0%\n"), std::string::npos);
    EXPECT_NE(empty_text.find("  Average number of resistors with same TC1/TC2: 0\n"), std::string::npos);
    EXPECT_NE(empty_text.find("Total memory estimate: ~0MB\n"), std::string::npos);
}

TEST_F(DspfWireInfoReport, EqualityMemberByMember) {
    DSPF_WIRE_INFO& a = m_files.standard_db();
    EXPECT_TRUE(a.equal(a));
    // The same content in another file. The comparison has to go by content, since two files share
    // no addresses.
    DSPF_WIRE_INFO& b = m_files.standard_db();
    EXPECT_TRUE(a.equal(b));
    // An empty base table equals a table of zeros, not one of other values.
    a.m_base_sram_index.clear();
    b.m_base_sram_index = std::vector<std::int32_t>{0, 0, 0};
    EXPECT_TRUE(a.equal(b));
    EXPECT_TRUE(b.equal(a));
    b.m_base_sram_index = std::vector<std::int32_t>{0, 1, 0};
    EXPECT_FALSE(a.equal(b));
    b.m_base_sram_index.clear();
    // Back to equal before the next change, so that each following inequality has one cause. The
    // same check after pop_back serves the same purpose.
    ASSERT_TRUE(a.equal(b));

    // A template no circuit uses makes a difference.
    DSPF_CIRCUIT_TEMPLATE::TEMPORARY extra;
    extra.m_circuit_node_and_kspc_switch_model_ids = {{0, 1}};
    // The allocator has to be b's: a template referred to from b's vector must lie in b's own
    // file.
    shm_allocator_t<char> const alloc = b.get_allocator();
    b.m_dspf_circuit_templates.push_back(
        alloc.get_segment_manager()->construct<DSPF_CIRCUIT_TEMPLATE>(bip::anonymous_instance)(alloc, extra));
    EXPECT_FALSE(a.equal(b));
    b.m_dspf_circuit_templates.pop_back();
    ASSERT_TRUE(a.equal(b));

    // A NaN coefficient is never equal, not even to itself in the other file.
    a.m_resistor_temperature_coefficients[1].m_tc2 = std::nanf("");
    b.m_resistor_temperature_coefficients[1].m_tc2 = std::nanf("");
    EXPECT_FALSE(a.equal(b));
    // The database with the NaN still equals itself, so a comparison of an object with itself is
    // not decided by its values.
    EXPECT_TRUE(a.equal(a));
}

TEST_F(DspfWireInfoReport, ComparisonReportsAndVerdicts) {
    DSPF_WIRE_INFO& a = m_files.standard_db();
    struct RUN {
        bool identical;
        std::string console;
        std::string report;
    };
    // Runs one comparison and keeps its verdict and both outputs: standard output, which also
    // carries the progress, and the report stream. Each database is passed twice, as the holder of
    // the circuits and as the holder of the RC data.
    auto compare = [](DSPF_WIRE_INFO const& x, DSPF_WIRE_INFO const& y) {
        std::ostringstream out;
        ::testing::internal::CaptureStdout();
        bool const identical = DSPF_WIRE_INFO::compare_databases(x, x, y, y, out);
        return RUN{identical, ::testing::internal::GetCapturedStdout(), out.str()};
    };
    RUN const itself = compare(a, a);
    EXPECT_TRUE(itself.identical);
    // The three common gids are the internal gid 0, M and M + 1.
    EXPECT_EQ(itself.console,
              "Get gids from db1...\nGet gids from db2...\nCompare gid lists...\nCompare 3 common gids...\n"
              "databases are identical\n");
    EXPECT_EQ(itself.report, "databases are identical\n");

    // Circuit 1 with its nodes renumbered (0 <-> 2): a fuzzy match only.
    DSPF_WIRE_INFO& fuzzy = m_files.standard_db();
    DSPF_TRANSIENT_RC_DATA renumbered;
    renumbered.set_number_of_resistors(2);
    // The original has 100 ohms between nodes 0 and 1 and 300 between 1 and 2. With 0 and 2
    // exchanged these become 2-1 and 1-0, and the capacitor of node 2 moves to node 0. The
    // coefficient indices stay with their resistors.
    renumbered.add_resistor(DSPF_RESISTOR{100.0f, 2, 1, 0});
    renumbered.add_resistor(DSPF_RESISTOR{300.0f, 1, 0, 1});
    renumbered.set_number_of_nodes(3);
    renumbered.add_capacitor(1e-15f, 0);
    renumbered.add_capacitor(2e-15f, 1);
    fuzzy.m_rc_data_vector.emplace_back(fuzzy.get_allocator(), renumbered);
    DSPF_CIRCUIT_TEMPLATE::TEMPORARY t1;
    // The load stays at node 1, which the renumbering leaves alone. The driver moves from node 0
    // to node 2 along with the RC data. Moving only one of the two would describe another circuit.
    t1.m_circuit_node_and_kspc_switch_model_ids = {{1, 3}, {2, 4}};
    t1.m_num_internal_loads = 1;
    t1.m_total_num_physical_loads = 1;
    shm_allocator_t<char> const alloc = fuzzy.get_allocator();
    auto* stored = alloc.get_segment_manager()->construct<DSPF_CIRCUIT_TEMPLATE>(bip::anonymous_instance)(alloc, t1);
    fuzzy.m_dspf_circuit_templates.push_back(stored);
    // Only circuit 1 is redirected. Circuit 0 is untouched, so M and the internal gid 0 remain
    // identical and M + 1 is the one fuzzy match.
    fuzzy.m_unique_dspf_circuits[1].m_template = stored;
    fuzzy.m_unique_dspf_circuits[1].m_rc_data_index = 1;
    RUN const near = compare(a, fuzzy);
    // A fuzzy match does not spoil the verdict.
    EXPECT_TRUE(near.identical);
    EXPECT_EQ(near.report,
              "2147483649: fuzzy match\nFound 1 fuzzy-matching wires\nFound 2 identical wires\n"
              "databases are identical\n");
    // The console also explains what a fuzzy match means; the report stream leaves that note out.
    EXPECT_NE(near.console.find("Found 1 fuzzy-matching wires\nNOTE: fuzzy-matching means they are functionally "
                                "the same but have different node numbering or non-dygr-load ordering\n"
                                "Found 2 identical wires\ndatabases are identical\n"),
              std::string::npos);

    // A gid only in db2 makes the databases different though every common
    // wire is identical; one only in db1 likewise.
    DSPF_WIRE_INFO& more = m_files.standard_db();
    // M + 2 has no circuit in the standard database. Here it shares circuit 1, so no circuit is
    // added and only the gid map differs.
    more.m_gidmap.set_physical_id(M + 2, DSPF_PHYSICAL_ID(1));
    RUN const extra = compare(a, more);
    EXPECT_FALSE(extra.identical);
    EXPECT_EQ(extra.report, "gids only in db2: 2147483650\ndatabases are different\n");
    EXPECT_NE(extra.console.find("Found 1 gids in db2 only\n"), std::string::npos);
    RUN const fewer = compare(more, a);
    EXPECT_EQ(fewer.report, "gids only in db1: 2147483650\ndatabases are different\n");

    // A wire that differs: its line, the counts and the verdict.
    DSPF_WIRE_INFO& other = m_files.standard_db();
    // Takes the SRAM list away from circuit 0. That circuit serves both M and the internal gid 0,
    // hence two different wires. M + 1 still counts as identical, although circuit 0 sits behind
    // its buffer: each gid is judged by its own circuit.
    other.m_unique_dspf_circuits[0].m_sram_indices_index = DSPF_CIRCUIT_ID::INVALID_VALUE;
    RUN const different = compare(a, other);
    EXPECT_FALSE(different.identical);
    EXPECT_NE(different.report.find("Found 2 completely different wires\nFound 1 identical wires\n"
                                    "databases are different\n"),
              std::string::npos);
}

TEST_F(DspfWireInfoReport, SignatureCoversGidsAndPhysicalIdsOnly) {
    DSPF_WIRE_INFO& a = m_files.standard_db();
    EXPECT_EQ(a.signature(), SIGNATURE_OF_STANDARD);
    // Other circuits over the same physical ids: the same signature.
    DSPF_WIRE_INFO& b = m_files.new_db();
    // Only the gid map is filled; this database has no circuits at all. M + 2 is left unset, as in
    // the standard database, and must enter the signature as such.
    b.m_gidmap.initialize(M, M + 3);
    b.m_gidmap.set_physical_id(M, DSPF_PHYSICAL_ID(0));
    b.m_gidmap.set_physical_id(M + 1, DSPF_PHYSICAL_ID(1));
    b.m_gidmap.set_physical_id(M + 3, DSPF_PHYSICAL_ID(DSPF_EMPTY_BUT_EXPECTED));
    EXPECT_EQ(b.signature(), a.signature());
    // A physical id at or above the autofill threshold counts as empty but
    // expected.
    DSPF_WIRE_INFO& c = m_files.new_db();
    c.m_gidmap.initialize(M, M + 2);
    c.m_gidmap.set_physical_id(M, DSPF_PHYSICAL_ID(0));
    c.m_unique_dspf_circuits.emplace_back(c.get_allocator());
    // The position of this call matters: id 0 is set before it and counts as a circuit, id 1 is
    // set after it and counts as empty but expected. M + 2 stays unset and gives the last word of
    // the signature.
    c.m_gidmap.set_autofill_threshold();
    c.m_gidmap.set_physical_id(M + 1, DSPF_PHYSICAL_ID(1));
    EXPECT_EQ(c.signature(), SIGNATURE_WITH_AUTOFILL);
}

// The load capacitances of a topology group from the circuit-model engine:
// the group's mean of the average rising and falling input loading per load.
TEST_F(DspfWireInfoReport, LoadCapacitancesOfAGroupFromTheEngine) {
    DSPF_WIRE_INFO& db = m_files.standard_db();
    KSPC_ENGINE engine;
    // The two outputs start out different, one with a stale value and one empty, to show that the
    // function sets both size and content.
    std::vector<double> a{9.0};
    std::vector<double> b;
    DSPF_WIRE_INFO::get_load_caps_for_group(a, b, {0}, db, engine);  // data not loaded: zeros
    EXPECT_EQ(a, std::vector<double>{0.0});
    EXPECT_EQ(b, std::vector<double>{0.0});
    // From here on the engine has its models. The call above ran without them and gave zeros, not
    // an error.
    engine.alloc_and_load_data(0, 0, 0);
    // Circuit 0's load is model 5 (2.5 fF), circuit 1's model 3 (4 fF); a
    // falling input sees 1.2 times, mode 2 1.5 times the load.
    struct CASE {
        std::vector<unsigned> group;
        // The expected mean in fF. Model 5 gives (2.5 + 1.2 * 2.5) / 2 = 2.75 and model 3 gives (4
        // + 4.8) / 2 = 4.4, so {0, 1} gives (2.75 + 4.4) / 2 = 3.575, written as 14.3 / 4. A
        // circuit named twice counts twice, which leaves its mean at 2.75.
        double a_ff;
    } const cases[] = {{{0}, 2.75}, {{0, 0}, 2.75}, {{0, 1}, (5.5 + 8.8) / 4}};
    for (CASE const& c : cases) {
        DSPF_WIRE_INFO::get_load_caps_for_group(a, b, c.group, db, engine);
        ASSERT_EQ(a.size(), 1u);
        ASSERT_EQ(b.size(), 1u);
        // The tolerance is a billionth of a femtofarad, far below any difference between the
        // cases.
        EXPECT_NEAR(a[0], c.a_ff * 1e-15, 1e-24) << c.group.size();
        EXPECT_NEAR(b[0], 1.5 * c.a_ff * 1e-15, 1e-24) << c.group.size();
    }
    // A load without a node counts 0 in the mean.
    DSPF_CIRCUIT_TEMPLATE::TEMPORARY unreached;
    // The load has a model but no node, and the second pair is the driver.
    unreached.m_circuit_node_and_kspc_switch_model_ids = {{-1, 5}, {0, 7}};
    unreached.m_num_dygr_matched_loads = 1;
    unreached.m_total_num_physical_loads = 1;
    shm_allocator_t<char> const alloc = db.get_allocator();
    db.m_unique_dspf_circuits[1].m_template =
        alloc.get_segment_manager()->construct<DSPF_CIRCUIT_TEMPLATE>(bip::anonymous_instance)(alloc, unreached);
    // The new template has one matched load and no internal one, so the buffer gid that circuit 1
    // carried has to go, or the lists would not agree.
    db.m_unique_dspf_circuits[1].m_non_dygr_matched_load_gids.clear();
    DSPF_WIRE_INFO::get_load_caps_for_group(a, b, {0, 1}, db, engine);
    // The unreached load adds nothing to the sum but still counts in the divisor: (2.75 + 0) / 2
    // fF.
    EXPECT_NEAR(a[0], 2.75e-15 / 2, 1e-24);
}

// The name lists and the description need the device's routing graph.
class DspfWireInfoReportOnDevice : public DSPF_DEVICE_TEST {
  protected:
    void SetUp() override {
        DSPF_DEVICE_TEST::SetUp();
        // Wire 0 feeds wires 1 and 2, and wire 3 through a purely redundant
        // edge.
        m_device.reset();
        DYGR_DIE_PARAMS params;
        for (int i = 0; i < 4; ++i) params.m_test_elements.push_back({DEV_ELEMENT_H_WIRE, 0, 0, i});
        // The third value of an edge marks it as purely redundant. The fanout count of wire 0 is
        // then 2 or 3, depending on whether such edges are included.
        params.m_test_edges = {{0, 1}, {0, 2}, {0, 3, true}};
        // The base class's device has been released just before, so this one does not overlap with
        // it. The manager comes after the device whose route elements it hands out.
        m_device = std::make_unique<DYGR_SCOPED_DEVICE>(params);
        m_manager = std::make_unique<DSPF_ROUTE_INFO_MANAGER>();
        DSPF_ACCESS::mode(*m_manager) = DSPF_DATA_MODE_XTALK;
        m_manager->load_helpers(false);
    }
    void TearDown() override {
        // The manager goes first, while the device it was set up on still exists; the base class
        // then takes the device down.
        m_manager.reset();
        DSPF_DEVICE_TEST::TearDown();
    }
    std::unique_ptr<DSPF_ROUTE_INFO_MANAGER> m_manager;
    DB_FILES m_files;
};

TEST_F(DspfWireInfoReportOnDevice, NameListsAndCircuitDescription) {
    unsigned const wire = dygr_make_gid_from_router_id(static_cast<DYGR_ROUTE_GRAPH_ID>(0));
    DYGR_ROUTE_ELEMENT const* element = m_manager->get_dygr_route_element(wire);
    unsigned const regular = element->get_fanout_size();
    unsigned const all = element->get_fanout_size_incl_purely_redundant_edges();
    // The description below relies on both counts: slots 0 and 1 are regular fanouts, slot 2 is
    // the redundant one.
    ASSERT_EQ(regular, 2u);
    ASSERT_EQ(all, 3u);

    DSPF_WIRE_INFO& db = m_files.new_db();
    db.m_resistor_temperature_coefficients.push_back({0.0f, 0.0f});
    db.m_resistor_temperature_coefficients.push_back({0.001f, 0.0f});
    DSPF_TRANSIENT_RC_DATA rc = DSPF_MDB_TEST::rc_data_0();
    // Marked as autofilled so that the same wire turns up in the list of autofilled names too.
    rc.m_is_autofilled = true;
    db.m_rc_data_vector.emplace_back(db.get_allocator(), rc);
    // The range reaches one gid past the wire, so wire + 1 is a gid the map knows but has no
    // circuit for. The not-found case further down uses it.
    db.m_gidmap.initialize(wire - 1, wire + 1);
    short const mux = m_manager->get_kspc_model_id("SM_MUX4");
    DSPF_CIRCUIT_TEMPLATE::TEMPORARY t;
    // Covers both gaps a load can have. Slot 0 has node 2 and no model, which prints as none/-1;
    // slots 1 and 2 have a model and no node, which prints as node[-1].
    for (unsigned i = 0; i < all; ++i)  // the first load has no switch model
        t.m_circuit_node_and_kspc_switch_model_ids.push_back(
            {static_cast<std::int16_t>(i == 0 ? 2 : -1), static_cast<std::int16_t>(i == 0 ? -1 : mux)});
    t.m_circuit_node_and_kspc_switch_model_ids.push_back({1, mux});  // the internal buffer
    t.m_circuit_node_and_kspc_switch_model_ids.push_back({0, mux});  // the driver
    // The redundant fanout has a slot as well, so the count is 3. With the internal buffer the
    // physical loads come to 4, and the driver is not among them.
    t.m_num_dygr_matched_loads = static_cast<std::uint16_t>(all);
    t.m_num_internal_loads = 1;
    t.m_total_num_physical_loads = static_cast<std::uint16_t>(all + 1);
    shm_allocator_t<char> const alloc = db.get_allocator();
    auto* stored = alloc.get_segment_manager()->construct<DSPF_CIRCUIT_TEMPLATE>(bip::anonymous_instance)(alloc, t);
    db.m_dspf_circuit_templates.push_back(stored);
    unsigned const buffer = db.insert_unique_internal_gid("wire_buf", DSPF_CIRCUIT_ID(0));
    DSPF_CIRCUIT::TEMPORARY c;
    c.m_template = stored;
    c.m_rc_data_index = 0;
    // Ties the template's single internal load to the buffer's gid. The description takes the name
    // wire_buf from it.
    c.m_non_dygr_matched_load_gids.push_back(buffer);
    db.m_unique_dspf_circuits.emplace_back(alloc, c);
    db.m_gidmap.set_physical_id(wire, DSPF_PHYSICAL_ID(0));

    std::string wire_name;
    m_manager->get_string_representation(wire, wire_name);
    std::ostringstream names;
    db.dump_list_of_names_for_all_wires_in_dspf(m_manager.get(), false, names);
    // Wires come first here and internal buffers last, the other way round from the gid listing.
    EXPECT_EQ(names.str(), std::to_string(wire) + ": " + wire_name + "\n0: wire_buf\n");
    std::ostringstream autofilled;
    db.dump_list_of_names_for_all_autofilled_wires_in_dspf(m_manager.get(), db, false, autofilled);
    // The buffer is left out of this list, although the circuit it points to has autofilled RC
    // data.
    EXPECT_EQ(autofilled.str(), std::to_string(wire) + ": " + wire_name + "\n");

    std::ostringstream unused;
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(db.dump_circuit_description(wire_name, m_manager.get(), db, unused));
    std::string const text = ::testing::internal::GetCapturedStdout();
    // The description goes to standard output, and the stream that was passed in stays empty. That
    // is why the text is captured.
    EXPECT_EQ(unused.str(), "");
    // A device of family 15 has no driver-pin line.
    EXPECT_EQ(text.find("DSPF driver pin: "), std::string::npos);
    std::string const mux_text = "SM_MUX4/" + std::to_string(mux);
    std::string expected = "Circuit name: " + wire_name + "\ndriver[0]\t(" + mux_text + ")->node[0]\n";
    // Builds the load lines from the device itself, so the test does not depend on the order in
    // which the device returns the fanouts. From index 2 on the label carries _is_red.
    for (unsigned i = 0; i < all; ++i) {
        unsigned const fanout = element->get_fanout_incl_purely_redundant_edges(i);
        std::string name;
        m_manager->get_string_representation(fanout, name);
        expected += "dygr_matched_load[" + std::to_string(i) + (i < regular ? "]\t(" : "]_is_red\t(") + name + "/" +
                    std::to_string(fanout) + "," + (i == 0 ? std::string("none/-1") : mux_text) + ")->node[" +
                    (i == 0 ? "2" : "-1") + "]\n";
    }
    expected += "non_dygr_matched_load[0]_internal\t(wire_buf/0," + mux_text + ")->node[1]\n";
    // The temperature coefficients are printed as values, looked up through each resistor's index
    // in the table of pairs.
    expected += "R[0]\tnode[0]\tnode[1]\tR=100\tTC1=0\tTC2=0\nR[1]\tnode[1]\tnode[2]\tR=300\tTC1=0.001\tTC2=0\n";
    // There is one line for each node, each capacitor going to node 0. The 0 of node 0 is printed
    // here, while the statistics do not count it.
    expected += "C[0]\tnode[0]\tnode[0]\tC=0\nC[1]\tnode[1]\tnode[0]\tC=2e-15\nC[2]\tnode[2]\tnode[0]\tC=1e-15\n";
    EXPECT_EQ(text, expected);

    // Gids and names without a circuit: one line, false.
    struct MISSING {
        std::string name;
        unsigned gid;
        std::string line;
    } const missing[] = {{"", wire + 1, std::to_string(wire + 1) + ": wire not found\n"},
                         {"no such wire", 0, "no such wire: wire not found\n"}};
    for (MISSING const& m : missing) {
        ::testing::internal::CaptureStdout();
        // An empty name selects the call by gid, so one loop covers both ways of asking and their
        // shared not-found line.
        bool const found = m.name.empty() ? db.dump_circuit_description(m.gid, m_manager.get(), db, unused)
                                          : db.dump_circuit_description(m.name, m_manager.get(), db, unused);
        EXPECT_FALSE(found);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), m.line);
    }

    // An internal load that names no internal buffer is an internal error.
    db.m_unique_dspf_circuits[0].m_non_dygr_matched_load_gids[0] = 7;
    ::testing::internal::CaptureStdout();
    // Gid 7 was not registered as a buffer. The output stays captured around the check, because
    // the description may have printed some lines before the error.
    MSG_EXPECT_INTERNAL_ERROR_IN(db.dump_circuit_description(wire, m_manager.get(), db, unused), "DSPF",
                                 "is_internal_buffer_gid(load_gid)", UNIT);
    ::testing::internal::GetCapturedStdout();
}

// The lines of the statistics table (after the progress lines).
std::vector<std::string> table_lines(std::string const& text) {
    std::vector<std::string> lines;
    // Starts at the top rule of the table, the first ";-" in the text, which skips the progress
    // lines. Without a table, substr throws and the test fails.
    std::istringstream in(text.substr(text.find(";-")));
    // Reading stops at the first line that does not begin with a semicolon, so messages printed
    // after the table are left out.
    for (std::string line; std::getline(in, line) && line.rfind(";", 0) == 0;) lines.push_back(line);
    return lines;
}

TEST_F(DspfWireInfoReportOnDevice, CircuitStatistics) {
    // The count files are written to the current folder under fixed names, so the test works in a
    // temporary one.
    FIO_TEMP_WORKING_DIR cwd("dspf_rc_statistics");
    // Gid M: circuit 0 alone; gid M + 1: circuit 1, then circuit 0 behind
    // its internal buffer.
    DSPF_WIRE_INFO& db = m_files.standard_db();
    // Asks for the count files. It is cleared right after the call, so the setting does not leak
    // into later tests or into the run without gids below.
    cfg_set_value("dspf_dump_rc_stats", "1");
    std::ostringstream out;
    db.compute_rc_statistics(m_manager.get(), db, out);
    cfg_clear_value("dspf_dump_rc_stats");
    std::string const text = out.str();
    // Two gids, M and M + 1. The buffer's internal gid is not a starting point of its own; its
    // circuit is reached through M + 1.
    EXPECT_EQ(text.rfind("Compute RC statistics...\nProcessing 2 gids...\n\rprocessed  2 gids   \n;-", 0), 0u);
    std::vector<std::string> const lines = table_lines(text);
    std::string const rule = ";-" + std::string(161, '-') + "-;";
    // A title, a heading and two rows between four rules. The rules stand at 0, 2, 4 and 7 because
    // the rows have none between them.
    ASSERT_EQ(lines.size(), 8u);
    for (std::size_t i : {0u, 2u, 4u, 7u}) EXPECT_EQ(lines[i], rule);
    EXPECT_EQ(lines[1], "; DSPF R, C and node count statistics" + std::string(126, ' ') + " ;");
    EXPECT_EQ(lines[3],
              "; Wire Type            ;      Max/Avg/Min # Rs ;      Max/Avg/Min # Cs ;   Max/Avg/Min # Nodes ; "
              "Max/Avg/Min # Fanouts ;   Max/Avg/Min # DYGRs ;   # Wires Analyzed ;");
    // A capacitance of 0 is no capacitor; the average 0.5 prints as 0.
    EXPECT_EQ(lines[5],
              "; H_WIRE               ;         2 /   2 /   2 ;         2 /   2 /   2 ;         3 /   3 /   3 ;"
              "         1 /   1 /   1 ;         1 /   1 /   1 ;                  1 ;");
    // The row for M + 1 covers two circuits. Circuit 1 has only the internal load and so no DYGR
    // fanout, circuit 0 behind the buffer has one: maximum 1, minimum 0, average 0.5.
    EXPECT_EQ(lines[6],
              "; H_WIRE (buffered)    ;         2 /   2 /   2 ;         2 /   2 /   2 ;         3 /   3 /   3 ;"
              "         1 /   1 /   1 ;         1 /   0 /   0 ;                  2 ;");
    for (std::string const& line : lines) EXPECT_EQ(line.size(), 165u) << line;
    for (char const* stem : {"resistor", "capacitor", "node", "fanout"})
        EXPECT_NE(text.find(std::string("Dumping ") + stem + " count statistics to: " + stem + "_count_stats.txt\n"),
                  std::string::npos);
    // One line per count from 0 up to the largest, one column per wire type. Each circuit has 2
    // resistors, so the last line holds 1 for the plain type and 2 for the buffered one.
    EXPECT_EQ(cwd.read("resistor_count_stats.txt"),
              "Num R\tH_WIRE\tH_WIRE (buffered)\t\n0\t0\t0\t\n1\t0\t0\t\n2\t1\t2\t\n");
    EXPECT_EQ(cwd.read("node_count_stats.txt").substr(0, 36), "Num Nodes\tH_WIRE\tH_WIRE (buffered)\t\n");
    // The name log depends on a setting of its own, which the next test switches on.
    EXPECT_FALSE(std::filesystem::exists(cwd.path() / "dspf_name_log.txt.gz"));

    // No gids: zero in both progress lines, the table without rows, W = 11.
    DSPF_WIRE_INFO& empty = m_files.new_db();
    empty.m_gidmap.initialize(M, M);
    std::ostringstream empty_out;
    empty.compute_rc_statistics(m_manager.get(), empty, empty_out);
    EXPECT_EQ(empty_out.str().rfind("Compute RC statistics...\nProcessing 0 gids...\n\rprocessed  0 gids   \n", 0), 0u);
    std::vector<std::string> const empty_lines = table_lines(empty_out.str());
    // Two lines fewer than above: the rows are gone, while the closing rule is still printed.
    ASSERT_EQ(empty_lines.size(), 6u);
    // The name column shrinks from 20 characters to 11, and the other columns keep their width:
    // 165 - 9 = 156.
    for (std::string const& line : empty_lines) EXPECT_EQ(line.size(), 156u) << line;
    EXPECT_EQ(empty_lines[3].substr(0, 15), "; Wire Type   ;");
}

TEST_F(DspfWireInfoReportOnDevice, CircuitStatisticsNameLogAndDamage) {
    FIO_TEMP_WORKING_DIR cwd("dspf_rc_statistics");
    DSPF_WIRE_INFO& db = m_files.standard_db();
    // Switches on the name log, and is cleared right after the call so that the damaged database
    // below runs without it.
    cfg_set_value("dspf_dump_rc_names", "1");
    std::ostringstream out;
    db.compute_rc_statistics(m_manager.get(), db, out);
    cfg_clear_value("dspf_dump_rc_names");
    EXPECT_NE(out.str().find("Open KDL translator...\nDumping names in file: dspf_name_log.txt.gz\n"),
              std::string::npos);
    gzFile log = gzopen((cwd.path() / "dspf_name_log.txt.gz").c_str(), "rb");
    ASSERT_NE(log, nullptr);
    char buffer[512] = {};
    // Reads at most 511 bytes, enough for the starts of the lines checked here. A failed read
    // gives a negative count, which the next lines turn into an empty text, so the checks report
    // it.
    int const read = gzread(log, buffer, sizeof buffer - 1);
    gzclose(log);
    std::string const logged(buffer, read > 0 ? static_cast<std::size_t>(read) : 0u);
    std::string name0;
    std::string name1;
    m_manager->get_string_representation(M, name0);
    m_manager->get_string_representation(M + 1, name1);
    // The log starts with the line for M, which begins with the gid and the wire's name.
    EXPECT_EQ(logged.find(std::to_string(M) + " " + name0 + " "), 0u) << logged;
    // The line break in front makes sure that M + 1 begins a line of its own and is not found
    // inside the first one.
    EXPECT_NE(logged.find("\n" + std::to_string(M + 1) + " " + name1 + " "), std::string::npos) << logged;

    // A damaged file whose internal buffer leads back to its own circuit:
    // the walk stops with an internal error naming the gid.
    DSPF_WIRE_INFO& cyclic = m_files.new_db();
    // The coefficients and the RC data are complete, so the cycle is the damage the walk runs
    // into.
    cyclic.m_resistor_temperature_coefficients.push_back({0.0f, 0.0f});
    cyclic.m_resistor_temperature_coefficients.push_back({0.001f, 0.0f});
    cyclic.m_rc_data_vector.emplace_back(cyclic.get_allocator(), DSPF_MDB_TEST::rc_data_0());
    DSPF_MDB_TEST::DB_PLAN plan;
    // The buffer behind M + 1 leads to the circuit that contains it. A walk that did not remember
    // where it had been would not end.
    plan.m_buffer_to_itself = true;
    DSPF_MDB_TEST::fill_circuits(cyclic, plan);
    std::ostringstream cyclic_out;
    // 2147483649 is M + 1: the error names the wire where the walk began, not the internal gid
    // that closes the cycle.
    MSG_EXPECT_INTERNAL_ERROR_IN(cyclic.compute_rc_statistics(m_manager.get(), cyclic, cyclic_out), "DSPF",
                                 "The internal buffers behind gid 2147483649 form a cycle.",
                                 "ddb/dspf/dspf_wire_info_stats");
}

}  // namespace

/*
 * Checks a map from global ids to physical ids, and on to circuit ids, that lives in a
 * memory-mapped file. A map starts uninitialised, gets a gid range and is filled as a table; it
 * can then be converted to a lookup form built on the routing graph of the current device, and an
 * old-to-new table can be laid over either form. The edge cases pin down the order of these steps
 * by the condition text of each refusal. The last test uses the table form as the reference for
 * the converted one, gid by gid.
 */
#include "ddb/dspf/dspf_gidmap.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dev/test/udm_scoped_device.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/shm/shm_mapped_file.h"

namespace {

namespace bip = boost::interprocess;
namespace fs = std::filesystem;

// Serves both as the value read for a gid without an entry and as the gid that marks a map without
// a range.
constexpr unsigned INVALID = 0xFFFFFFFFu;
constexpr unsigned M = 0x80000010u;  // first gid of the small maps

// Every lookup-form read of the process uses the graph of the device current
// at the first such read, so every test here that converts uses this die.
DYGR_DIE_PARAMS test_die() {
    DYGR_DIE_PARAMS params;
    params.m_x_extent = 5;
    params.m_y_extent = 3;
    return params;
}

// Gives each test its own mapped file in a fresh folder. The maps are built inside that file and
// are not destroyed one by one; references to them end with the file in TearDown.
class DspfGidmapTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::random_device rd;
        // The process id and a random number keep parallel runs apart; create_only below needs a
        // file that does not exist yet.
        m_dir = fs::temp_directory_path() / ("dspf_gidmap_" + std::to_string(::getpid()) + "_" + std::to_string(rd()));
        fs::create_directories(m_dir);
        m_file = std::make_unique<shm_mapped_file_t>(bip::create_only, (m_dir / "gidmap.mdb").c_str(), 8 << 20, nullptr,
                                                     shm_file_permissions());
    }
    void TearDown() override {
        // The file is unmapped before its folder is deleted. The error_code form of remove_all
        // keeps a failed cleanup from throwing.
        m_file.reset();
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    DSPF_GIDMAP& new_map() {
        // An anonymous instance has no name to clash with, so one test can build several maps in
        // the same file. The allocator places the map's own tables in that file too.
        return *m_file->construct<DSPF_GIDMAP>(bip::anonymous_instance)(m_file->get_allocator<char>());
    }
    // A map over the gids M .. M + 3.
    DSPF_GIDMAP& small_map() {
        DSPF_GIDMAP& map = new_map();
        // Both bounds are inclusive, so this range has four gids.
        map.initialize(M, M + 3);
        return map;
    }

    fs::path m_dir;
    std::unique_ptr<shm_mapped_file_t> m_file;
};

// Returns the condition text of the refusal, or an empty string if the steps were accepted. It
// also checks that the error comes from the DSPF module, so a failed check of another module with
// the same text is noticed.
std::string refusal_of(std::function<void()> const& run) {
    try {
        run();
    } catch (MSG_INTERNAL_ERROR_EXCEPTION const& e) {
        EXPECT_EQ(e.get_module_tag(), "DSPF");
        return e.get_condition_text();
    }
    return "";
}

// The edge cases of the map's states, each on a fresh map: an empty refusal
// means the steps are accepted (and check their answers themselves).
TEST_F(DspfGidmapTest, EdgeCases) {
    using P = DSPF_PHYSICAL_ID;
    struct CASE {
        char const* what;
        bool initialised;  // over M .. M + 3
        std::function<void(DSPF_GIDMAP&)> run;
        std::string refusal;
    };
    std::vector<CASE> const cases = {
        {"a map never initialised reads INVALID for every gid", false,
         [](DSPF_GIDMAP& map) {
             // INVALID is itself the one gid that passes the range check of such a map, yet
             // reading it finds no table entry and gives INVALID instead of failing.
             for (unsigned gid : {INVALID, 0u, M, 0x80000000u, 0x7FFFFFFFu}) {
                 EXPECT_EQ(map.get_raw_physical_id(gid), INVALID) << gid;
                 EXPECT_FALSE(map.get_circuit_id(gid).valid()) << gid;
             }
         },
         ""},
        {"a map never initialised: threshold 0, old-to-new table ignored, signature of the range start alone", false,
         [](DSPF_GIDMAP& map) {
             map.set_autofill_threshold();
             EXPECT_EQ(map.get_autofill_threshold(), P(0));
             // The table is dropped silently here, whereas an initialised map without circuits
             // refuses one with "min_phys_id.valid()".
             map.setup_old_to_new_circuit_lookup_table({DSPF_CIRCUIT_ID(0), DSPF_CIRCUIT_ID(1)});
             EXPECT_TRUE(map.get_old_to_new_circuit().empty());
             EXPECT_EQ(map.calculate_signature(), "a54f0041a9e15b050f25c463f1db7449");  // md5 of ff ff ff ff
         },
         ""},
        {"a map never initialised has no entry for its one gid", false,
         [](DSPF_GIDMAP& map) { map.set_physical_id(INVALID, P(1)); }, "this->m_holder.m_size > n"},
        {"a map never initialised refuses other gids", false, [](DSPF_GIDMAP& map) { map.set_physical_id(M, P(1)); },
         "gid_in_range(gid)"},
        {"the gids just outside the range read INVALID", true,
         [](DSPF_GIDMAP& map) {
             for (unsigned gid = M; gid <= M + 3; ++gid) map.set_physical_id(gid, P(gid - M));
             EXPECT_EQ(map.get_raw_physical_id(M - 1), INVALID);
             EXPECT_EQ(map.get_raw_physical_id(M + 4), INVALID);
             EXPECT_EQ(map.get_raw_physical_id(M + 3), 3u);
         },
         ""},
        {"setting INVALID changes nothing", true,
         [](DSPF_GIDMAP& map) {
             // An INVALID value leaves the slot unset, so the later set to 7 does not count as a
             // second write.
             map.set_physical_id(M + 1, P());
             map.set_physical_id(M + 1, P(7));
             EXPECT_EQ(map.get_raw_physical_id(M + 1), 7u);
         },
         ""},
        {"setting a gid twice, even to the same value", true,
         [](DSPF_GIDMAP& map) {
             map.set_physical_id(M + 1, P(7));
             // The check looks only at whether the slot is already valid, not at whether the value
             // differs.
             map.set_physical_id(M + 1, P(7));
         },
         "!m_physical_ids[gid - min_gid()].valid()"},
        {"setting a gid outside the range", true, [](DSPF_GIDMAP& map) { map.set_physical_id(M + 4, P(1)); },
         "gid_in_range(gid)"},
        {"a second initialize", true, [](DSPF_GIDMAP& map) { map.initialize(M, M); },
         "m_min_gid == DEV_ILLEGAL_GLOBAL_ID"},
        {"initialize with the invalid gid", false, [](DSPF_GIDMAP& map) { map.initialize(INVALID, INVALID); },
         "min_gid != DEV_ILLEGAL_GLOBAL_ID"},
        {"initialize with max below min", false, [](DSPF_GIDMAP& map) { map.initialize(M, M - 1); },
         "max_gid >= min_gid"},
        {"the threshold of a table without values is 0, of a largest value 41 is 42", true,
         [](DSPF_GIDMAP& map) {
             // The threshold is one above the largest value. It is computed only on this call: the
             // sets that follow leave it at 0 until the second call finds 41 and gives 42.
             map.set_autofill_threshold();
             EXPECT_EQ(map.get_autofill_threshold(), P(0));
             map.set_physical_id(M, P(41));
             map.set_physical_id(M + 2, P(3));
             map.set_autofill_threshold();
             EXPECT_EQ(map.get_autofill_threshold(), P(42));
         },
         ""},
        {"a largest value DSPF_EMPTY_BUT_EXPECTED gives no threshold", true,
         [](DSPF_GIDMAP& map) {
             // The marker is 0xFFFFFFFE, so one above it is the INVALID pattern.
             map.set_physical_id(M, P(DSPF_EMPTY_BUT_EXPECTED));
             map.set_autofill_threshold();
             EXPECT_FALSE(map.get_autofill_threshold().valid());
         },
         ""},
        {"DSPF_EMPTY_BUT_EXPECTED reads as no circuit, raw as itself", true,
         [](DSPF_GIDMAP& map) {
             map.set_physical_id(M + 2, P(DSPF_EMPTY_BUT_EXPECTED));
             // The raw read keeps the marker, which is how expected but empty gids can be told
             // from unset ones.
             EXPECT_EQ(map.get_raw_physical_id(M + 2), DSPF_EMPTY_BUT_EXPECTED);
             EXPECT_FALSE(map.get_physical_id(M + 2).valid());
             EXPECT_FALSE(map.get_circuit_id(M + 2).valid());
         },
         ""},
        {"an old-to-new table over physical ids 0 to 3", true,
         [](DSPF_GIDMAP& map) {
             // The ids are set in reverse, so that a lookup by position would be noticed: M holds
             // 3 and reads circuit 13, M + 3 holds 0 and reads circuit 10.
             for (unsigned i = 0; i < 4; ++i) map.set_physical_id(M + i, P(3 - i));
             map.setup_old_to_new_circuit_lookup_table(
                 {DSPF_CIRCUIT_ID(10), DSPF_CIRCUIT_ID(11), DSPF_CIRCUIT_ID(12), DSPF_CIRCUIT_ID(13)});
             for (unsigned i = 0; i < 4; ++i) EXPECT_EQ(map.get_circuit_id(M + i), DSPF_CIRCUIT_ID(13 - i));
             // The old-to-new table changes circuit ids only; physical ids read as before.
             EXPECT_EQ(map.get_physical_id(M), P(3));
         },
         ""},
        {"an old-to-new table for a map whose only physical id is 0", true,
         [](DSPF_GIDMAP& map) {
             // Smallest and largest id are both 0 and the comparison is strict, so the map is
             // refused although the table has the right length.
             map.set_physical_id(M, P(0));
             map.setup_old_to_new_circuit_lookup_table({DSPF_CIRCUIT_ID(0)});
         },
         "min_phys_id < max_phys_id"},
        {"an old-to-new table for a map without circuits", true,
         [](DSPF_GIDMAP& map) { map.setup_old_to_new_circuit_lookup_table({}); }, "min_phys_id.valid()"},
        {"an old-to-new table for physical ids not from 0", true,
         [](DSPF_GIDMAP& map) {
             map.set_physical_id(M, P(1));
             map.set_physical_id(M + 1, P(2));
             // Three entries match the largest id 2, so the length is right and only the start at
             // 1 is refused.
             map.setup_old_to_new_circuit_lookup_table({DSPF_CIRCUIT_ID(0), DSPF_CIRCUIT_ID(1), DSPF_CIRCUIT_ID(2)});
         },
         "min_phys_id.value() == 0"},
        {"an old-to-new table of the wrong length", true,
         [](DSPF_GIDMAP& map) {
             map.set_physical_id(M, P(0));
             map.set_physical_id(M + 1, P(1));
             // Ids 0 and 1 need two entries, one for each id up to the largest.
             map.setup_old_to_new_circuit_lookup_table({DSPF_CIRCUIT_ID(0)});
         },
         "old_to_new.size() == max_phys_id.value() + 1"},
        {"an old-to-new table with an INVALID entry", true,
         [](DSPF_GIDMAP& map) {
             map.set_physical_id(M, P(0));
             map.set_physical_id(M + 1, P(1));
             map.setup_old_to_new_circuit_lookup_table({DSPF_CIRCUIT_ID(0), DSPF_CIRCUIT_ID()});
         },
         "circuit_id.valid()"},
        {"setting a gid after the old-to-new table", true,
         [](DSPF_GIDMAP& map) {
             map.set_physical_id(M, P(0));
             map.set_physical_id(M + 1, P(1));
             map.setup_old_to_new_circuit_lookup_table({DSPF_CIRCUIT_ID(0), DSPF_CIRCUIT_ID(1)});
             // The slot is free, the gid is in range and id 1 has an entry, so only the existing
             // old-to-new table can cause the refusal.
             map.set_physical_id(M + 2, P(1));
         },
         "m_old_to_new_circuit.empty()"},
        {"a second old-to-new table", true,
         [](DSPF_GIDMAP& map) {
             map.set_physical_id(M, P(0));
             map.set_physical_id(M + 1, P(1));
             map.setup_old_to_new_circuit_lookup_table({DSPF_CIRCUIT_ID(0), DSPF_CIRCUIT_ID(1)});
             map.setup_old_to_new_circuit_lookup_table({DSPF_CIRCUIT_ID(0), DSPF_CIRCUIT_ID(1)});
         },
         "m_old_to_new_circuit.empty()"},
    };
    for (CASE const& c : cases) {
        // A new map for each case, because a refused step may follow others that have already
        // changed the map.
        DSPF_GIDMAP& map = c.initialised ? small_map() : new_map();
        EXPECT_EQ(refusal_of([&] { c.run(map); }), c.refusal) << c.what;
    }
}

// The signature of a small map, against md5sum over the same bytes:
// 10 00 00 80 | 00 00 00 00 | ff ff ff ff | fe ff ff ff | 29 00 00 00
// (the range start, then physical ids 0, INVALID, 42 at the threshold 42
// written as DSPF_EMPTY_BUT_EXPECTED, 41).
TEST_F(DspfGidmapTest, SignatureOfASmallMap) {
    DSPF_GIDMAP& map = small_map();
    map.set_physical_id(M, DSPF_PHYSICAL_ID(0));
    map.set_physical_id(M + 3, DSPF_PHYSICAL_ID(41));
    // This must come before 42 is set. Computed afterwards, the threshold would be 43 and the
    // value 42 would be hashed as itself, giving another signature.
    map.set_autofill_threshold();  // 42
    map.set_physical_id(M + 2, DSPF_PHYSICAL_ID(42));
    EXPECT_EQ(map.calculate_signature(), "afcd20e3e44642a1655256fc4f373ab6");
}

// report_usage of the table form, and of a map never initialised (whose
// range is empty).
TEST_F(DspfGidmapTest, ReportUsageOfTheTableForm) {
    DSPF_GIDMAP& map = new_map();
    map.initialize(M, M + 9);
    // Four of ten gids get a value, and physical id 0 counts as valid, so six are unused and the
    // waste is 60%.
    for (unsigned i : {0u, 3u, 4u, 9u}) map.set_physical_id(M + i, DSPF_PHYSICAL_ID(i));
    std::ostringstream out;
    EXPECT_EQ(map.report_usage(out, nullptr), 0u);
    EXPECT_EQ(out.str(),
              "  Number of GIDs pointing to valid circuit IDs: 4\n"
              "  Number of GIDs not pointing to valid circuit IDs: 6\n"
              "  GID offset vector waste: 60%\n");
    std::ostringstream empty;
    EXPECT_EQ(new_map().report_usage(empty, nullptr), 0u);
    // For an empty range the report stops after the first line and gives no percentage.
    EXPECT_EQ(empty.str(), "  Number of GIDs pointing to valid circuit IDs: 0\n");
}

// Over a die's gids, the lookup form answers every gid as the table form
// did; a copy in another file is equal and answers alike.
TEST_F(DspfGidmapTest, TableAndLookupFormsAnswerAlike) {
    UDM_SCOPED_DEVICE device(test_die());
    unsigned const count = static_cast<unsigned>(device.get_graph().get_num_gids());
    // Three gids of the die are left out at either end, so the comparison below also covers gids
    // that the graph knows but the map does not.
    unsigned const first = 0x80000000u + 3;
    unsigned const last = 0x80000000u + count - 4;
    DSPF_GIDMAP& table = new_map();
    table.initialize(first, last);
    unsigned next = 0;
    for (unsigned gid = first; gid <= last; ++gid) {
        if (gid % 5 == 1) continue;  // no circuit
        if (gid % 11 == 2) {
            table.set_physical_id(gid, DSPF_PHYSICAL_ID(DSPF_EMPTY_BUT_EXPECTED));
        } else {
            // Mixes unique with shared ids: every third gid takes the next new number, the rest
            // fall on 0 to 16. So 0x80000003 is skipped, 0x80000004 gets 0, 0x80000005 gets 14,
            // and 0x8000000B gets the marker above.
            table.set_physical_id(gid, DSPF_PHYSICAL_ID(gid % 3 == 0 ? next++ : (gid % 17)));
        }
    }
    table.set_autofill_threshold();

    DSPF_GIDMAP& converted = new_map();
    // The conversion works on a copy, so the table form stays available as the reference.
    converted = table;
    EXPECT_TRUE(converted == table);
    converted.convert_to_udm_trg();
    // Equality compares the stored form, not the answers: the two maps differ here although their
    // circuit ids agree below.
    EXPECT_FALSE(converted == table);
    EXPECT_TRUE(converted.get_physical_ids().empty());
    // Zero capacity shows that the table's memory was given back, not just cleared.
    EXPECT_EQ(converted.get_physical_ids().capacity(), 0u);
    // The last get_nx() elements of m_entries start at this index.
    EXPECT_EQ(converted.get_lookup_by_node().m_x_start,
              converted.get_lookup_by_node().m_entries.size() - device.get_graph().get_nx());

    // Circuit ids through an old-to-new table, set on both forms.
    unsigned largest = 0;
    // get_physical_id reads the marker as no circuit. Raw values would make the marker the largest
    // id and the table below impossibly long.
    for (unsigned gid = first; gid <= last; ++gid)
        if (table.get_physical_id(gid).valid()) largest = std::max(largest, table.get_physical_id(gid).value());
    std::vector<DSPF_CIRCUIT_ID> old_to_new;
    // The length must be largest + 1. Since 2p + 1 never equals p, a read that skips the table
    // would be noticed.
    for (unsigned p = 0; p <= largest; ++p) old_to_new.push_back(DSPF_CIRCUIT_ID(2 * p + 1));
    DSPF_GIDMAP& table_with_old_to_new = new_map();
    // Set on a copy, because the plain table is still needed for the comparisons without an
    // old-to-new table.
    table_with_old_to_new = table;
    table_with_old_to_new.setup_old_to_new_circuit_lookup_table(old_to_new);
    DSPF_GIDMAP& converted_with_old_to_new = new_map();
    converted_with_old_to_new = converted;
    converted_with_old_to_new.setup_old_to_new_circuit_lookup_table(old_to_new);

    // Runs from the first gid of the die to two past its last one, so gids unknown to the graph
    // are read too.
    for (unsigned gid = first - 3; gid <= last + 5; ++gid) {
        ASSERT_EQ(converted.get_physical_id(gid), table.get_physical_id(gid)) << gid;
        ASSERT_EQ(converted.get_circuit_id(gid), table.get_circuit_id(gid)) << gid;
        ASSERT_EQ(converted_with_old_to_new.get_circuit_id(gid), table_with_old_to_new.get_circuit_id(gid)) << gid;
        // The lookup form does not keep the marker: the raw read gives INVALID, so expected but
        // empty gids can no longer be told from unset ones.
        if (table.get_raw_physical_id(gid) == DSPF_EMPTY_BUT_EXPECTED) {
            EXPECT_EQ(converted.get_raw_physical_id(gid), INVALID) << gid;
        }
    }

    // A copy of the lookup form in another file.
    shm_mapped_file_t other(bip::create_only, (m_dir / "other.mdb").c_str(), 4 << 20, nullptr, shm_file_permissions());
    DSPF_GIDMAP& copy = *other.construct<DSPF_GIDMAP>("GIDMAP")(other.get_allocator<char>());
    copy = converted;
    EXPECT_TRUE(copy == converted);
    // The values must lie in the destination's own file; a copy that pointed into the source file
    // would break once that is unmapped.
    EXPECT_TRUE(other.belongs_to_segment(copy.get_lookup_by_node().m_values.data()));
    for (unsigned gid = first; gid <= last; ++gid) ASSERT_EQ(copy.get_circuit_id(gid), table.get_circuit_id(gid));

    // What the lookup form refuses, and its usage line.
    EXPECT_EQ(refusal_of([&] { (void)converted.calculate_signature(); }), "m_lookup_by_node.empty()");
    EXPECT_EQ(refusal_of([&] { converted.set_autofill_threshold(); }), "m_lookup_by_node.empty()");
    // The slot of this gid was never set, since 0x80000003 % 5 is 1, so the refusal comes from the
    // form of the map and not from a second write.
    EXPECT_EQ(refusal_of([&] { converted.set_physical_id(first, DSPF_PHYSICAL_ID(1)); }), "m_lookup_by_node.empty()");
    std::ostringstream out;
    converted.report_usage(out, nullptr);
    // Only the start of the line is compared, as the size depends on the graph.
    EXPECT_NE(out.str().find("  TRG GID lookup table size: "), std::string::npos) << out.str();

    // A map never initialised converts as an empty range and still reads INVALID.
    DSPF_GIDMAP& never = new_map();
    never.convert_to_udm_trg();
    EXPECT_EQ(never.get_raw_physical_id(first), INVALID);
    std::ostringstream never_out;
    EXPECT_EQ(never.report_usage(never_out, nullptr), 0u);
}

}  // namespace

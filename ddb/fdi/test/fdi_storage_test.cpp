// The project-database form of a body (written in one process, read in
// another as the loader reads it), its persistence entries, damaged
// archives, and the comparison of two bodies with its tolerances.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ddb/fdi/fdi_timing_model_body.h"
#include "ddb/fdi/test/fdi_sampled_body.h"
#include "ddb/fdi/test/fdi_test_device.h"
#include "platform/cfg/cfg.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/msg/msg_debug.h"
#include "platform/pdb/pdb_archive.h"
#include "platform/pdb/test/pdb_round_trip.h"
#include "platform/zoltra/zoltra_fmt.h"
#include "tsm/tdb/tdb_re_hop_delays.h"

namespace {

using DDB = PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>;
constexpr float PS = 1e-12f;
// The writing test starts this same binary again and passes it two values through the environment:
// the archive's base path and the driver count of the writing process. With the first variable
// unset, as in an ordinary run, the reading test skips itself.
constexpr const char* STORED_BODY_VARIABLE = "FDI_TEST_STORED_BODY";
constexpr const char* STORED_DRIVERS_VARIABLE = "FDI_TEST_STORED_BODY_DRIVERS";

// Gives back what the stored form alone restores. The steps the loader runs after a read are not
// part of it: a flag that is true after the loader's read is expected false in a copy made here.
std::unique_ptr<FDI_TIMING_MODEL_BODY> round_trip(FDI_TIMING_MODEL_BODY& body) {
    return pdb_round_trip<DDB>(&body, false, "fdi");
}

std::vector<std::string> debug_lines() {
    std::vector<std::string> lines;
    for (const MSG_DEBUG_LINE& line : msg_debug_capture_lines()) lines.push_back(line.text);
    return lines;
}

// Matches a whole line, not a part of one, so the expected text must be the complete message.
bool has_line(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& line : lines)
        if (line == text) return true;
    return false;
}

// ---------------------------------------------------------------- entries and the stored form
TEST(FdiStorage, ExportedEntries) {
    // The body is the one row with a base thunk, that of FDI_TIMING_MODEL. Sizes are taken with
    // sizeof and follow a change of layout by themselves, while the hexadecimal numbers are
    // literals that stay as written until edited.
    const PDB_ENTRY_ROW rows[] = {
        {"FDI_DELAY", &FDI_DELAY::s_thunk, nullptr, 0x5E36FCADu, false, sizeof(FDI_DELAY)},
        {"FDI_CELL_DELAY", &FDI_CELL_DELAY::s_thunk, nullptr, 0x05B53F37u, false, sizeof(FDI_CELL_DELAY)},
        {"POSITION_FRAGGING_RATIOS", &POSITION_FRAGGING_RATIOS::s_thunk, nullptr, 0x2DBEAA36u, false,
         sizeof(POSITION_FRAGGING_RATIOS)},
        {"FDI_TIMING_MODEL", &FDI_TIMING_MODEL::s_thunk, nullptr, 0x3C71AAA7u, true, sizeof(FDI_TIMING_MODEL)},
        {"FDI_DRIVER_TYPE_WRAPPER", &FDI_DRIVER_TYPE_WRAPPER::s_thunk, nullptr, 0x7DA714E9u, false,
         sizeof(FDI_DRIVER_TYPE_WRAPPER)},
        {"FDI_SWITCH_ID", &FDI_SWITCH_ID::s_thunk, nullptr, 0xA93FD1CBu, false, sizeof(FDI_SWITCH_ID)},
        {"FDI_WIRE_CLASSIFICATION", &FDI_WIRE_CLASSIFICATION::s_thunk, nullptr, 0x05E0F937u, false,
         sizeof(FDI_WIRE_CLASSIFICATION)},
        {"FDI_WIRE_FRAGGING_CLASSIFICATION", &FDI_WIRE_FRAGGING_CLASSIFICATION::s_thunk, nullptr, 0xC7EFFA30u, false,
         sizeof(FDI_WIRE_FRAGGING_CLASSIFICATION)},
        {"FDI_TIMING_MODEL_BODY", &FDI_TIMING_MODEL_BODY::s_thunk, &FDI_TIMING_MODEL::s_thunk, 0xB26FF32Fu, true,
         sizeof(FDI_TIMING_MODEL_BODY)},
    };
    pdb_expect_entry_rows(rows, "FDI_DATA", "ddb/fdi/ddb_fdi__pdb");
}

// Written here, read by the test binary run again (a fresh process), which
// compares the read body with the same body finished there.
TEST(FdiStorage, FinishedBodyReadInAFreshProcess) {
    FDI_TEST_DEVICE test;
    FDI_SAMPLED_BODY sampled;
    sampled.finish();
    FIO_TEMP_DIR dir("fdi_storage");
    // The base path carries no extension; the writer adds ".ddb", which is why the check below
    // looks for body.ddb.
    const std::string base = dir.at("body");
    fdi_write_pdb_timing_model_body(base, *sampled.body);
    ASSERT_TRUE(dir.exists("body.ddb"));
    // The link names the running executable, so the second run uses the same build whatever the
    // working directory or the way the first was started.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    // The driver count is process-wide and only grows (earlier tests of this
    // process may have raised it); the fresh process builds its body with the same.
    const std::string command = std::string(STORED_BODY_VARIABLE) + "='" + base + "' " + STORED_DRIVERS_VARIABLE + "=" +
                                std::to_string(FDI_DRIVER_TYPE_WRAPPER::get_num_drivers_ref()) + " '" + self +
                                "' --gtest_filter=FdiStorageFreshProcess.* >" + dir.at("log") + " 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << dir.read("log");
    // Exit status zero is not enough, since a run whose only test was skipped, or whose filter
    // matched nothing, also exits with zero. The summary line proves that one test really ran and
    // passed.
    EXPECT_NE(dir.read("log").find("[  PASSED  ] 1 test"), std::string::npos) << dir.read("log");
}

// The suite has a name of its own so that the filter FdiStorageFreshProcess.* selects this test
// and leaves out the one that starts the process, which would otherwise start itself again.
TEST(FdiStorageFreshProcess, ReadsTheStoredBody) {
    const char* base = std::getenv(STORED_BODY_VARIABLE);
    if (base == nullptr) GTEST_SKIP() << "run by FdiStorage.FinishedBodyReadInAFreshProcess";
    FDI_TEST_DEVICE test;
    if (const char* drivers = std::getenv(STORED_DRIVERS_VARIABLE)) {
        const int n = std::atoi(drivers);
        // The count is raised, never lowered, and before either body exists in this process. With
        // 6 handed over and 4 here it becomes 6; with 4 handed over and 6 here it stays 6.
        if (n > FDI_DRIVER_TYPE_WRAPPER::get_num_drivers_ref())
            FDI_DRIVER_TYPE_WRAPPER::set_max_num_drivers(static_cast<std::int16_t>(n));
    }
    // The read comes before the comparison body is built, so nothing that sampling sets up in this
    // process can help it succeed.
    const std::unique_ptr<FDI_TIMING_MODEL_BODY> read = fdi_read_pdb_timing_model_body(base);
    FDI_SAMPLED_BODY original;
    original.finish();
    EXPECT_TRUE(read->operator==(*original.body));
    // Set by the after-load steps, so it shows that the loader's read ran them and did not just
    // fill the members.
    EXPECT_TRUE(read->m_max_rise_upper_bound_for_element_average_is_cached);
    EXPECT_EQ(read->m_wire_class_range_by_dev_element, original.body->m_wire_class_range_by_dev_element);
    EXPECT_STREQ(read->get_fdi_ddb_key(), FDI_TIMING_MODEL_BODY::get_build_key());
    // The maps are there to compare because finish() marks the body fully sampled before
    // finalizing it. The index is the router id, turned into a gid for the lookup; ASSERT ends the
    // loop at the first mismatch instead of reporting one for each element.
    for (std::size_t i = 0; i < original.die->m_gid_index_to_wc_map.size(); ++i) {
        const unsigned gid = dygr_make_gid_from_router_id(static_cast<DYGR_ROUTE_GRAPH_ID>(i));
        ASSERT_EQ(read->get_wire_class_for_gid(gid), original.die->m_gid_index_to_wc_map[i]);
    }
}

TEST(FdiStorage, EmptyTablesAndMembersTheFormDoesNotCarry) {
    FDI_TEST_DEVICE test;
    FDI_TIMING_MODEL_BODY empty;
    const std::unique_ptr<FDI_TIMING_MODEL_BODY> read = round_trip(empty);
    EXPECT_TRUE(read->m_wire_class_info.empty());
    EXPECT_TRUE(read->m_switch_delay.empty());
    EXPECT_TRUE(read->m_fanout_delay.empty());
    EXPECT_TRUE(read->m_scaling_factor_delays[0].empty());
    EXPECT_TRUE(read->m_scaling_factor_delays[1].empty());
    EXPECT_TRUE(read->m_positional_fragging_delays_by_wf_wc.empty());
    EXPECT_TRUE(read->m_cell_delay.empty());
    EXPECT_TRUE(read->operator==(empty));

    // The two scaling lists are two collections; members the form does not
    // carry keep the loading constructor's values.
    FDI_SAMPLED_BODY sampled;
    sampled.finish();
    FDI_TIMING_MODEL_BODY& b = *sampled.body;
    // Both route types were sampled with three ratios. A size of one sets the second list apart,
    // so lists swapped or merged by the stored form would fail the two checks after the copy.
    b.m_scaling_factor_delays[1].resize(1);
    // Filled on purpose: an empty map in the copy then shows that it was not stored, which an
    // empty original could not show.
    b.m_lookahead_local_map = {1, 2};
    b.m_fdi_ddb_key[0] = 'x';
    const std::unique_ptr<FDI_TIMING_MODEL_BODY> copy = round_trip(b);
    EXPECT_EQ(copy->m_scaling_factor_delays[0], b.m_scaling_factor_delays[0]);
    EXPECT_EQ(copy->m_scaling_factor_delays[1].size(), 1u);
    EXPECT_TRUE(copy->m_lookahead_local_map.empty());
    EXPECT_EQ(copy->m_temporary_switch_info.size(), 0u);
    // The finished body went through the round trip, yet the flag is false in the copy: it is
    // rebuilt after a load rather than stored.
    EXPECT_FALSE(copy->m_max_rise_upper_bound_for_element_average_is_cached);
    EXPECT_EQ(copy->m_fdi_ddb_key[0], 'x') << "stored, not checked";
    EXPECT_EQ(copy->m_device_user_family, b.m_device_user_family);
    EXPECT_EQ(copy->m_gid_index_to_wc_map, b.m_gid_index_to_wc_map);
    EXPECT_EQ(copy->m_wire_class_info.size(), b.m_wire_class_info.size());
}

TEST(FdiStorage, HashTablesReadBackWhateverTheirStoredOrder) {
    FDI_TEST_DEVICE test;
    FDI_SAMPLED_BODY sampled;
    sampled.finish();
    FDI_TIMING_MODEL_BODY& b = *sampled.body;
    // The test needs several entries, because with one or none the order in the table could not
    // change.
    ASSERT_GT(b.m_switch_delay.size(), 3u);
    const std::vector<std::uint8_t> stored = pdb_write_root<DDB>(&b, false, "fdi");
    // The same entries in a table of another bucket count: another order.
    FDI_TIMING_MODEL_BODY::SWITCH_DELAY_MAP other(5000);
    for (const auto& entry : b.m_switch_delay) other.insert_impl(entry.first, entry.second);
    // The body now holds the same entries in another order, so the first stream has to be written
    // before this swap.
    b.m_switch_delay.swap(other);
    const std::vector<std::uint8_t> reordered = pdb_write_root<DDB>(&b, false, "fdi");
    // Guards the test itself: if both streams were equal, reading them back would say nothing
    // about order.
    EXPECT_NE(stored, reordered);
    const auto first = pdb_read_root<DDB, FDI_TIMING_MODEL_BODY>(stored, false, "fdi");
    const auto second = pdb_read_root<DDB, FDI_TIMING_MODEL_BODY>(reordered, false, "fdi");
    EXPECT_TRUE(first->operator==(*second));
    // The two plain reads are compared with each other first. The after-load steps are then run on
    // one of them, to bring it to the state of the finished body before the two are compared.
    first->post_pdb_read_operations();
    EXPECT_TRUE(first->operator==(b));
}

TEST(FdiStorage, DamagedAndForeignArchivesAreRefused) {
    FDI_TEST_DEVICE test;
    FDI_SAMPLED_BODY sampled;
    sampled.finish();
    FIO_TEMP_DIR dir("fdi_damaged");
    const std::string base = dir.at("body");
    const std::string file = base + ".ddb";
    fdi_write_pdb_timing_model_body(base, *sampled.body);
    const std::string good = dir.read("body.ddb");
    struct CASE {
        const char* what;
        std::string bytes;
    };
    std::string flipped = good;
    // Inverts a single bit of the middle byte and keeps the length, so this case differs from the
    // truncated one, which loses half of the bytes.
    flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x20);
    const std::vector<CASE> cases = {
        {"truncated", good.substr(0, good.size() / 2)}, {"bit flipped", flipped}, {"empty", ""}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        dir.write("body.ddb", c.bytes);
        // Any error text is accepted here, as the message may depend on where the damage is met;
        // the table cases below pin the full text.
        EXPECT_FALSE(pdb_error_of([&] { fdi_read_pdb_timing_model_body(base); }).empty());
    }
    // Stored tables that disagree, which the after-load steps would meet:
    // the archive's corrupt error naming the file, the check's text kept.
    struct TABLE_CASE {
        const char* what;
        void (*damage)(FDI_TIMING_MODEL_BODY&);
        const char* why;
    };
    const TABLE_CASE table_cases[] = {
        {"classes out of their element order",
         [](FDI_TIMING_MODEL_BODY& b) { std::swap(b.m_wire_class_info.front(), b.m_wire_class_info.back()); },
         "Sorting criteria for 'm_wire_class_info' is not satisfied"},
        {"an element kind past the device's",
         [](FDI_TIMING_MODEL_BODY& b) { b.m_wire_class_info.back().wire_type = static_cast<DEV_ELEMENT_ENUM>(0xFFFF); },
         "wire_type < dev_get_max_element_enum()"},
    };
    for (const TABLE_CASE& c : table_cases) {
        SCOPED_TRACE(c.what);
        // Each case spoils a body of its own, so the damage of one case cannot add to that of the
        // next.
        FDI_SAMPLED_BODY damaged;
        damaged.finish();
        // Swapping the first and last classes breaks the order only if their element kinds differ;
        // with equal kinds the first case would damage nothing.
        ASSERT_NE(damaged.body->m_wire_class_info.front().wire_type, damaged.body->m_wire_class_info.back().wire_type);
        c.damage(*damaged.body);
        // The damaged tables go through the regular writer, so the archive is well formed as a
        // file and the error must come from the checks on its contents.
        fdi_write_pdb_timing_model_body(base, *damaged.body);
        EXPECT_EQ(pdb_error_of([&] { fdi_read_pdb_timing_model_body(base); }),
                  "Persistence archive \"" + file + "\" is corrupt: " + c.why + "/EPDB_CORRUPT_ARCHIVE");
    }
    // A plain stream whose first collection count claims more elements than
    // there are bytes: refused before anything is sized.
    {
        FDI_TIMING_MODEL_BODY empty;
        std::vector<std::uint8_t> stream = pdb_write_root<DDB>(&empty, false, "fdi");
        bool patched = false;
        // The first four zero bytes in a row are taken as the count, zero in an empty body. They
        // become FF FF FF 0F, which read as little-endian is 0x0FFFFFFF, or 268435455 elements,
        // still positive in a signed 32-bit number. Writing the bound as i + 4 keeps the
        // look-ahead inside the stream and avoids the unsigned wrap that size() - 4 would give on
        // a very short one.
        for (std::size_t i = 0; i + 4 <= stream.size() && !patched; ++i) {
            if (stream[i] == 0 && stream[i + 1] == 0 && stream[i + 2] == 0 && stream[i + 3] == 0) {
                stream[i] = stream[i + 1] = stream[i + 2] = 0xFF;
                stream[i + 3] = 0x0F;
                patched = true;
            }
        }
        ASSERT_TRUE(patched);
        EXPECT_FALSE(pdb_error_of([&] { pdb_read_root<DDB, FDI_TIMING_MODEL_BODY>(stream, false, "fdi"); }).empty());
    }
    // Another library's root.
    TDB_RE_MIN_MAX_SPREAD spread;
    PDB_ARCHIVE archive;
    archive.open(base.c_str());
    // Writes a root of another class under the same base path and extension, so the file is found
    // and opened, and only the kind of its root is wrong.
    pdb_write_ptr(archive, "", ".ddb", &pdb_xfr_ptr_func<DDB, TDB_RE_MIN_MAX_SPREAD>, static_cast<const void*>(&spread),
                  32768, -1, CLW_COMPRESSION_DEFAULT);
    archive.close();
    EXPECT_FALSE(pdb_error_of([&] { fdi_read_pdb_timing_model_body(base); }).empty());
}

// ---------------------------------------------------------------- comparison
// A model of another class.
class OTHER_MODEL : public FDI_TIMING_MODEL {
  public:
    // The returned values do not matter to the test; the class exists to be a model whose dynamic
    // type is not FDI_TIMING_MODEL_BODY.
    FDI_DELAY get_delay(const FDI_PATH&) const override { return s_zero_delay; }
    FDI_DELAY get_typical_delay(const FDI_WIRE_DESCRIPTION&, const FDI_WIRE_DESCRIPTION&) const override {
        return s_zero_delay;
    }
    FDI_CELL_DELAY get_cell_delay(FDI_CELL_DELAY_TYPE, FDI_CELL_DELAY_SUBTYPE) const override { return {}; }
};

// Two bodies sampled and finished alike, equal until a test changes one. The device is declared
// before them because sampling reads the current die, and members are destroyed in reverse order,
// so it also outlives them. The debug level is process-wide: an inner COMPARED clears it on
// leaving its scope for an outer one too, so an outer one has to do its line checks first.
struct COMPARED {
    ~COMPARED() { cfg_clear_value("msg_debug_level_FDI_DATA"); }
    FDI_TEST_DEVICE test;
    FDI_SAMPLED_BODY a;
    FDI_SAMPLED_BODY b;
    COMPARED() {
        cfg_set_value("msg_debug_level_FDI_DATA", "2");
        a.finish();
        b.finish();
    }
    // The result and the debug lines of comparing a with b.
    bool compare(std::vector<std::string>* lines = nullptr) {
        // Clearing first leaves only the lines of this comparison in the capture. Body a is the
        // current side and b the other side in the messages.
        msg_debug_capture_clear();
        const bool same = a.body->operator==(*b.body);
        if (lines != nullptr) *lines = debug_lines();
        return same;
    }
};

TEST(FdiCompare, ClassesAndTolerances) {
    COMPARED c;
    EXPECT_TRUE(c.compare());
    OTHER_MODEL other;
    msg_debug_capture_clear();
    EXPECT_FALSE(c.a.body->operator==(other));
    // Comparing the whole list shows that a class mismatch ends the comparison before any member
    // is looked at.
    EXPECT_EQ(debug_lines(), std::vector<std::string>{"Different classes"});

    struct CASE {
        const char* what;
        std::function<void(FDI_TIMING_MODEL_BODY&, FDI_TIMING_MODEL_BODY&)> change;
        bool same;
    };
    // The pairs sit on both sides of each tolerance: 1e-13 is 0.1 ps and passes as equal to zero,
    // 1e-11 is 10 ps and does not; a ratio may be off by 0.00005 but not by 0.0002. The linear
    // cases set both bodies, so the difference is exact whatever was sampled.
    const std::vector<CASE> cases = {
        {"linear 0 vs 1e-13",
         [](auto& x, auto& y) {
             x.m_linear_delay_for_wire_class[0][3] = 0.0f;
             y.m_linear_delay_for_wire_class[0][3] = 1e-13f;
         },
         true},
        {"linear 0 vs 1e-11",
         [](auto& x, auto& y) {
             x.m_linear_delay_for_wire_class[0][3] = 0.0f;
             y.m_linear_delay_for_wire_class[0][3] = 1e-11f;
         },
         false},
        {"ratio by 0.00005", [](auto&, auto& y) { y.m_positional_fragging_delays_by_wc[0].front().rise += 0.00005f; },
         true},
        {"ratio by 0.0002", [](auto&, auto& y) { y.m_positional_fragging_delays_by_wc[0].front().rise += 0.0002f; },
         false},
        {"fake flag only", [](auto&, auto& y) { y.m_is_fake_model = true; }, true},
        {"cell-table sizes", [](auto&, auto& y) { y.m_cell_delay.pop_back(); }, false},
        {"cell entry", [](auto&, auto& y) { y.m_cell_delay[0].m_unateness = 9; }, false},
    };
    for (const CASE& k : cases) {
        SCOPED_TRACE(k.what);
        // A fresh pair for each case, since the change stays in the bodies.
        COMPARED d;
        // Two of the changes call front() on this list, which is undefined on an empty one.
        ASSERT_FALSE(d.a.body->m_positional_fragging_delays_by_wc[0].empty());
        k.change(*d.a.body, *d.b.body);
        EXPECT_EQ(d.compare(), k.same);
    }
}

TEST(FdiCompare, BuildKeyFollowsTheBypassSetting) {
    COMPARED c;
    // Picks a letter that is sure to differ from the one present: 'a' becomes 'b', anything else
    // becomes 'a'.
    c.b.body->m_fdi_ddb_key[3] = c.b.body->m_fdi_ddb_key[3] == 'a' ? 'b' : 'a';
    std::vector<std::string> lines;
    // With the setting at its default the key difference is printed but does not make the bodies
    // unequal; turned off, the same difference decides the result.
    EXPECT_TRUE(c.compare(&lines));
    EXPECT_TRUE(has_line(lines, "Different at m_fdi_ddb_key check"));
    cfg_set_value("fdi_ddb_bypass_key_check", "off");
    EXPECT_FALSE(c.compare());
    cfg_clear_value("fdi_ddb_bypass_key_check");
}

TEST(FdiCompare, EveryDifferingMemberPrintsInOrder) {
    COMPARED c;
    FDI_TIMING_MODEL_BODY& y = *c.b.body;
    y.m_fdi_debug_file_name += "x";
    // Planted before the switch delay but printed after it, so the order checked below is that of
    // the comparison and not of these lines.
    y.m_linear_delay_for_element[y.m_wire_class_info[0].wire_type] = FDI_DELAY(1 * PS);
    y.m_switch_delay.begin()->second[0] += 5 * PS;
    y.m_cell_delay.pop_back();
    std::vector<std::string> lines;
    EXPECT_FALSE(c.compare(&lines));
    const std::vector<std::string> expected = {"Different debug filename", "Different at m_switch_delay check",
                                               "Different at m_linear_delay_for_element"};
    std::size_t at = 0;
    // Finds the expected lines in order and lets others stand between them, moving on only when
    // the next one appears. Had the element line come before the switch line, the count would stop
    // at 2 instead of 3.
    for (const std::string& line : lines)
        if (at < expected.size() && line == expected[at]) ++at;
    EXPECT_EQ(at, expected.size()) << "in the table's order";
    // The entry was removed from b, the other side, so the current side has one more.
    EXPECT_TRUE(has_line(lines, ZOLTRA::fmt_sprintf("m_cell_delay differs in size Other %d Current %d",
                                                    static_cast<int>(y.m_cell_delay.size()),
                                                    static_cast<int>(y.m_cell_delay.size() + 1))));
    bool mismatch = false;
    // A result of 0 from find means the line starts with this text; the details after it are left
    // open.
    for (const std::string& line : lines) mismatch = mismatch || line.find("  Mismatch on switch delay") == 0;
    EXPECT_TRUE(mismatch);
}

}  // namespace

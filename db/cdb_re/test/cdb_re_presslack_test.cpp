// Preserved slacks: the list, its text form, the debug dump file, and the
// stored forms (entries, stored layout, archive round trips, count limits).
#include "db/cdb_re/cdb_re_presslack.h"

#include "platform/cfg/cfg.h"
#include "platform/msg/msg_debug.h"
#include "platform/msg/test/msg_expect_internal_error.h"
#include "platform/msg/velmora_error.h"
#include "platform/pdb/pdb_archive.h"
#include "platform/pdb/pdb_errc.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/pdb_thunk.h"
#include "db/cdb_re/test/cdb_re_pdb_test_util.h"
#include "platform/pdb/test/pdb_archive_test_fixture.h"
#include "platform/pdb/test/pdb_round_trip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

using cdb_re_pdb_test::find_all;
using cdb_re_pdb_test::join;
using cdb_re_pdb_test::kind;
using cdb_re_pdb_test::value;

using SEG = PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>;
// Checks the preserved slack list in its three outer forms: the printed table, the debug dump file
// and the database stream. container_of builds lists through add, table_of gives the text that the
// dump file must equal, and write_direct and read_into move a container to and from raw bytes with
// or without transfer kinds. The stored-form tests then compare exact bytes, send lists through an
// archive and patch the stored count to reach the size checks. UNIT is the source unit that the
// expected internal errors must name.
constexpr const char* UNIT = "db/cdb_re/cdb_re_presslack";
// The archive test hands this one function to both the write and the read, so both sides agree on
// the stored type.
constexpr PDB_XFR_PTR_FUNC CONTAINER_XFR = &pdb_xfr_ptr_func<SEG, CDB_RE_PRESSLACK_CONTAINER>;

std::string table_of(const CDB_RE_PRESSLACK_CONTAINER& slacks) {
    std::ostringstream os;
    os << slacks;
    return os.str();
}

// The columns are 10, 15 and 15 characters wide, padded on the right and parted by tabs; the
// record lines in the tests below follow the same widths.
const char* const HEADER =
    "GID       \tSetup          \tHold           \n"
    "---       \t-----          \t----           \n";

// Goes through add, so order and duplicates are kept, and a record with the illegal id would raise
// add's internal error here.
CDB_RE_PRESSLACK_CONTAINER container_of(const std::vector<CDB_RE_PRESSLACK>& records) {
    CDB_RE_PRESSLACK_CONTAINER slacks;
    for (const CDB_RE_PRESSLACK& r : records) slacks.add(r);
    return slacks;
}

void expect_same_records(const std::vector<CDB_RE_PRESSLACK>& got, const std::vector<CDB_RE_PRESSLACK>& want) {
    // A failed ASSERT leaves this helper but not the calling test; it keeps the loop from indexing
    // past the shorter list.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].m_gid, want[i].m_gid);
        EXPECT_EQ(got[i].m_setup_slack, want[i].m_setup_slack);
        EXPECT_EQ(got[i].m_hold_slack, want[i].m_hold_slack);
    }
}

// The source is taken by non-const reference, which is why callers keep their containers non-const
// even when they just write them.
std::vector<std::uint8_t> write_direct(CDB_RE_PRESSLACK_CONTAINER& source, bool kinds) {
    return pdb_write_value<SEG>(source, kinds, "slacks");
}
void read_into(CDB_RE_PRESSLACK_CONTAINER& target, const std::vector<std::uint8_t>& bytes, bool kinds) {
    pdb_read_value<SEG>(target, bytes, kinds, "slacks");
}

// Gives the float's bit pattern, as the stream stores it: -1.5f becomes 0xBFC00000. A cast to an
// integer would convert the value to -1 instead.
std::uint32_t bits_of(float f) {
    std::uint32_t v;
    std::memcpy(&v, &f, 4);
    return v;
}

class CdbRePresslack : public PDB_ARCHIVE_TEST_FIXTURE {
  protected:
    CdbRePresslack() : PDB_ARCHIVE_TEST_FIXTURE("cdb_re_presslack_test") {}
};

// ---------------------------------------------------------------- list and text form

TEST(CdbRePresslackText, an_empty_container_prints_the_header_and_zero_counts) {
    EXPECT_EQ(table_of(CDB_RE_PRESSLACK_CONTAINER()), std::string(HEADER) + "\nEntries: 0\nMemory : 0\n");
    const CDB_RE_PRESSLACK zero;
    EXPECT_EQ(zero.m_gid, 0u);
    EXPECT_EQ(zero.m_setup_slack, 0.0f);
    EXPECT_EQ(zero.m_hold_slack, 0.0f);
}

// Sorted by id in the table only; duplicates and id 0 are kept and printed.
TEST(CdbRePresslackText, records_print_by_ascending_id_while_the_container_keeps_its_order) {
    // Id 3 appears twice, with setup 1.5 added before setup 4, and the table is expected to show
    // the two in that order.
    const std::vector<CDB_RE_PRESSLACK> records = {
        {7, -0.25f, 0.5f}, {3, 1.5f, -2.0f}, {5, 0.0f, 0.125f}, {3, 4.0f, 8.0f}, {0, -1.0f, 1.0f}};
    const CDB_RE_PRESSLACK_CONTAINER slacks = container_of(records);
    // The memory figure is the record count times 12 bytes, so five records give 60.
    EXPECT_EQ(table_of(slacks), std::string(HEADER) +
                                    "0         \t-1             \t1              \n"
                                    "3         \t1.5            \t-2             \n"
                                    "3         \t4              \t8              \n"
                                    "5         \t0              \t0.125          \n"
                                    "7         \t-0.25          \t0.5            \n"
                                    "\nEntries: 5\nMemory : 60\n");
    // Checked after printing, so a table that sorted the container itself instead of a copy would
    // fail here.
    expect_same_records(slacks.m_data, records);
}

// The line's widths and alignment are fixed; the number format is the
// caller's, and the stream stays left-aligned afterwards.
TEST(CdbRePresslackText, a_record_line_uses_the_callers_number_format_and_leaves_the_stream_left_aligned) {
    std::ostringstream os;
    // The id prints as an unsigned decimal: 0x80000123 is 2147483648 + 291 = 2147483939, whose ten
    // digits fill the first column without padding.
    os << std::fixed << std::setprecision(3) << CDB_RE_PRESSLACK(0x80000123u, -0.25f, 12.5f);
    EXPECT_EQ(os.str(), "2147483939\t-0.250         \t12.500         \n");
    os.str("");
    // A width holds for one output only, so it is set again here; a stream back at its default
    // alignment would give the padding before the 7.
    os << std::setw(4) << 7;
    EXPECT_EQ(os.str(), "7   ");
}

TEST(CdbRePresslackText, add_refuses_the_illegal_id_and_keeps_the_list) {
    CDB_RE_PRESSLACK_CONTAINER slacks;
    // The largest id that is still legal, one below the refused value.
    slacks.add(CDB_RE_PRESSLACK(0xFFFFFFFEu, 1.0f, 2.0f));
    MSG_EXPECT_INTERNAL_ERROR_IN(slacks.add(CDB_RE_PRESSLACK(0xFFFFFFFFu, 1.0f, 2.0f)), "CDB_RE",
                                 "in.m_gid != DEV_ILLEGAL_GLOBAL_ID", UNIT);
    ASSERT_EQ(slacks.m_data.size(), 1u);
    EXPECT_EQ(slacks.m_data[0].m_gid, 0xFFFFFFFEu);
}

// ---------------------------------------------------------------- debug dump

TEST_F(CdbRePresslack, debug_dump_writes_the_table_into_the_file) {
    const CDB_RE_PRESSLACK_CONTAINER slacks = container_of({{9, 1.0f, 2.0f}, {2, -3.0f, 0.5f}});
    const std::string path = (m_dir / "slacks.rt").string();
    {
        // The old text is longer than the table, so a dump that did not truncate the file would
        // leave some of it behind. The inner block closes the stream, and so flushes it, before
        // the dump opens the same path.
        std::ofstream old(path);
        old << "an older, longer file that the dump replaces entirely\n" << std::string(500, 'x');
    }
    CDB_RE_PRESSLACK_UTIL::debug_dump(path, slacks);
    std::ifstream in(path);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, table_of(slacks));
}

// A file that cannot be opened is a debug line naming it; a write that stops
// short and a close that fails (a full device) are internal errors.
TEST_F(CdbRePresslack, debug_dump_reports_a_failed_open_write_or_close) {
    cfg_set_value("msg_debug_level_CDB_RE", "2");
    msg_debug_capture_clear();
    // The directory in this path does not exist, and opening a file for writing does not create
    // directories, so the open fails.
    const std::string missing = (m_dir / "missing" / "slacks.rt").string();
    CDB_RE_PRESSLACK_UTIL::debug_dump(missing, CDB_RE_PRESSLACK_CONTAINER());
    std::vector<std::string> lines;
    // Lines of other modules may be captured as well; just those tagged CDB_RE count.
    for (const MSG_DEBUG_LINE& line : msg_debug_capture_lines()) {
        if (line.module_tag == "CDB_RE") lines.push_back(line.text);
    }
    cfg_set_value("msg_debug_level_CDB_RE", "");
    EXPECT_EQ(lines, std::vector<std::string>{"Unable to open preserved slack dump file " + missing});
    EXPECT_FALSE(std::filesystem::exists(missing));
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    // A table longer than the stream buffer fails within the write; a short
    // one is buffered and fails when the close flushes it.
    CDB_RE_PRESSLACK_CONTAINER large;
    // Each record line is 43 characters (10 + 15 + 15, two tabs and a newline), so 2000 records
    // make 86000 bytes.
    for (std::uint32_t i = 0; i < 2000; ++i) large.add(CDB_RE_PRESSLACK(i, 1.0f, 2.0f));
    MSG_EXPECT_INTERNAL_ERROR_IN(CDB_RE_PRESSLACK_UTIL::debug_dump("/dev/full", large), "CDB_RE",
                                 "written == debug_dump.length()", UNIT);
    // The empty table has 109 bytes, few enough to stay in the buffer, so the write reports its
    // full length and the device's error appears at the close.
    MSG_EXPECT_INTERNAL_ERROR_IN(CDB_RE_PRESSLACK_UTIL::debug_dump("/dev/full", CDB_RE_PRESSLACK_CONTAINER()), "CDB_RE",
                                 "fclose( file ) == 0", UNIT);
}

// ---------------------------------------------------------------- stored forms

TEST_F(CdbRePresslack, entries_are_plain_classes_with_their_format_tags_and_zeroed_objects) {
    struct ROW {
        const char* name;
        const PDB_THUNK_INFO* entry;
        std::uint32_t class_id;
        std::uint64_t size;
    };
    // Class ids are written out as literals, so a changed format tag fails here instead of
    // agreeing with itself. The record's size of 12 is a 4-byte id and two 4-byte floats; the
    // container's size depends on the platform's vector and is taken from sizeof.
    const ROW rows[] = {
        {"CDB_RE_PRESSLACK", &CDB_RE_PRESSLACK::s_thunk, 0x24BAFBABu, 12},
        {"CDB_RE_PRESSLACK_CONTAINER", &CDB_RE_PRESSLACK_CONTAINER::s_thunk, 0xB22786ADu,
         sizeof(CDB_RE_PRESSLACK_CONTAINER)},
    };
    for (const ROW& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.entry->get_parent(), row.entry);
        EXPECT_EQ(row.entry->get_class_id(), row.class_id);
        EXPECT_FALSE(row.entry->is_polymorphic());
        EXPECT_EQ(row.entry->get_size(), row.size);
        EXPECT_STREQ(row.entry->get_module(), "CDB_RE");
        EXPECT_STREQ(row.entry->get_file(), "db/cdb_re/db_cdb_re__pdb");
    }
    alignas(CDB_RE_PRESSLACK) unsigned char storage[sizeof(CDB_RE_PRESSLACK)];
    // The fill makes the check meaningful: zeros read afterwards must have been written by
    // construct and cannot be what the memory happened to hold.
    std::memset(storage, 0x5A, sizeof(storage));
    CDB_RE_PRESSLACK::s_thunk.construct(storage);
    const auto* record = reinterpret_cast<const CDB_RE_PRESSLACK*>(storage);
    EXPECT_EQ(record->m_gid, 0u);
    EXPECT_EQ(record->m_setup_slack, 0.0f);
    EXPECT_EQ(record->m_hold_slack, 0.0f);
    CDB_RE_PRESSLACK::s_thunk.destroy(storage);
    auto* array = static_cast<CDB_RE_PRESSLACK*>(CDB_RE_PRESSLACK::s_thunk.allocate_array(3, nullptr));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(array[i].m_gid, 0u);
    delete[] array;
}

// The stored layout: the container's object, the count, then each record's
// object with id, setup and hold in that order.
TEST_F(CdbRePresslack, the_container_stores_the_count_then_each_record_in_field_order) {
    CDB_RE_PRESSLACK_CONTAINER slacks = container_of({{0x80000007u, -1.5f, 2.0f}, {4, 0.25f, -0.5f}});
    // One record takes 17 bytes: a begin byte, three values of one kind byte and four data bytes
    // each, and an end byte.
    const auto record = [](std::uint32_t gid, float setup, float hold) {
        return join({kind(PDB_XFR_BEGIN_OBJECT), value(PDB_XFR_INT32, gid), value(PDB_XFR_FLOAT, bits_of(setup)),
                     value(PDB_XFR_FLOAT, bits_of(hold)), kind(PDB_XFR_END_OBJECT)});
    };
    const std::vector<std::uint8_t> expected = join(
        {kind(PDB_XFR_BEGIN_OBJECT), value(PDB_XFR_ENUM32, 2), kind(PDB_XFR_BEGIN_GROUP),
         record(0x80000007u, -1.5f, 2.0f), record(4, 0.25f, -0.5f), kind(PDB_XFR_END_GROUP), kind(PDB_XFR_END_OBJECT)});
    // The pattern is searched for and not compared with the whole stream, because other bytes may
    // surround the container; it must stand there exactly once.
    EXPECT_EQ(find_all(write_direct(slacks, true), expected).size(), 1u);
}

// Through an archive the list comes back with the same records in the same
// order, duplicates included; read into a fuller list it holds exactly the
// stored records.
TEST_F(CdbRePresslack, a_container_comes_back_from_an_archive_with_the_same_records_in_order) {
    const std::vector<std::vector<CDB_RE_PRESSLACK>> cases = {
        {},
        {{7, -0.25f, 0.5f}, {3, 1.5f, -2.0f}, {7, 9.0f, -9.0f}, {0, 0.0f, 0.0f}, {0xFFFFFFFEu, -1e30f, 1e-30f}},
    };
    for (const auto& records : cases) {
        SCOPED_TRACE(records.size());
        auto* slacks = new CDB_RE_PRESSLACK_CONTAINER(container_of(records));
        PDB_ARCHIVE archive;
        archive.open((m_dir / "design").string().c_str());
        pdb_write_ptr(archive, "", ".cdb", CONTAINER_XFR, &slacks, 32768, 3, CLW_COMPRESSION_DEFAULT);
        // Starts as null so that the ASSERT below shows the read has set it. The object read back
        // belongs to the test, which deletes it along with the source.
        CDB_RE_PRESSLACK_CONTAINER* copy = nullptr;
        pdb_read_ptr(archive, "", ".cdb", CONTAINER_XFR, copy, nullptr, __FILE__, __LINE__, "CDB_RE");
        archive.close();
        ASSERT_NE(copy, nullptr);
        expect_same_records(copy->m_data, records);
        delete copy;
        delete slacks;
    }
    CDB_RE_PRESSLACK_CONTAINER small = container_of({{5, 1.0f, 2.0f}});
    // Three records are present before one is read. Appending would leave four, and overwriting in
    // place without shrinking would leave three.
    CDB_RE_PRESSLACK_CONTAINER full = container_of({{1, 1.0f, 1.0f}, {2, 2.0f, 2.0f}, {3, 3.0f, 3.0f}});
    read_into(full, write_direct(small, false), false);
    expect_same_records(full.m_data, small.m_data);
}

// The stored count is checked on the count alone first (the largest count
// passes that check, one more is refused), then against the bytes left,
// before the list grows to it.
TEST_F(CdbRePresslack, a_stored_count_is_checked_against_the_limit_then_the_bytes_left) {
    for (const bool kinds : {true, false}) {
        SCOPED_TRACE(kinds ? "with transfer kinds" : "without transfer kinds");
        CDB_RE_PRESSLACK_CONTAINER slacks = container_of({{1, 1.0f, 1.0f}, {2, 2.0f, 2.0f}});
        const std::vector<std::uint8_t> stream = write_direct(slacks, kinds);
        // The count follows the container's begin marker (and its kind).
        const std::size_t at = kinds ? 2 : 1;
        std::uint32_t stored;
        std::memcpy(&stored, stream.data() + at, 4);
        // Confirms that the offset really holds the count of 2 before that place is overwritten;
        // otherwise the patched streams would test some other field.
        ASSERT_EQ(stored, 2u);
        // The first two counts reach the limit of 0x3FFFFFFF and are refused by it. 0x3FFFFFFE and
        // 1000 are below it, but the stream has data for two records, so the check on the bytes
        // left refuses them.
        for (const std::uint32_t count : {0x3FFFFFFFu, 0xFFFFFFFFu, 0x3FFFFFFEu, 1000u}) {
            SCOPED_TRACE(count);
            std::vector<std::uint8_t> crafted = stream;
            std::memcpy(crafted.data() + at, &count, 4);
            CDB_RE_PRESSLACK_CONTAINER target;
            const std::string text = pdb_error_of([&] { read_into(target, crafted, kinds); });
            const char* expected = count >= 0x3FFFFFFFu ? "size < PDB_MAX_COLLECTION_SIZE" : "does not fit in the";
            EXPECT_NE(text.find(expected), std::string::npos) << text;
            // A list that had been resized before the count was checked would not be empty here,
            // and for 0x3FFFFFFE it would have asked for about 12 GB.
            EXPECT_TRUE(target.m_data.empty());
        }
    }
}

}  // namespace

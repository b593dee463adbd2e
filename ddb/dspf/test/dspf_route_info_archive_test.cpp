// The route-info archive: round trips of empty and filled managers, the
// bit-vector form, loading with the default path under the current device,
// the storage choice, and archives that are damaged, foreign or repeat a
// stored element.
#include <gtest/gtest.h>

#include <cstring>
#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <typeinfo>

#include "ddb/dcalc/test/dcalc_read_error_test_util.h"
#include "ddb/dspf/test/dspf_bad_files.h"
#include "ddb/dspf/test/dspf_route_info_test_support.h"
#include "ktl/ktl_bool_vector_pdb.h"
#include "platform/clk/clk_block_db.h"
#include "platform/msg/velmora_error.h"
#include "platform/pdb/pdb_archive.h"
#include "platform/pdb/pdb_file.h"

namespace {

constexpr const char* UNIT = "ddb/dspf/dspf_route_info_manager";

// Copies a hash table into an ordered map, so that two tables with equal content compare equal
// whatever order they iterate in. It uses only begin, end and the pair members, and so serves
// different table classes.
template <class TABLE>
std::map<typename TABLE::key_type, typename TABLE::mapped_type> entries(const TABLE& table) {
    std::map<typename TABLE::key_type, typename TABLE::mapped_type> out;
    for (auto it = table.begin(); it != table.end(); ++it) out.emplace(it->first, it->second);
    return out;
}

// Rounds up to whole words: 33 bits give (33 + 31) / 32 = 2 words, and an empty vector gives none.
// Unused bits of the last word are included, so stray bits there count as a difference.
std::vector<std::uint32_t> words(const KTL_BOOL_VECTOR& bits) {
    return std::vector<std::uint32_t>(bits.words(), bits.words() + (bits.size() + 31) / 32);
}

// Compares two managers member by member with EXPECT checks, so one run reports every difference
// it finds. The managers are not const because the accessors take plain references.
void expect_same_record(DSPF_ROUTE_INFO_MANAGER& a, DSPF_ROUTE_INFO_MANAGER& b) {
    using A = DSPF_ACCESS;
    EXPECT_EQ(a.get_mode(), b.get_mode());
    EXPECT_EQ(A::expected(a), A::expected(b));
    // Going through ordered sets removes the iteration order of the hash sets from the comparison.
    EXPECT_EQ(std::set<unsigned>(A::found(a).begin(), A::found(a).end()),
              std::set<unsigned>(A::found(b).begin(), A::found(b).end()));
    EXPECT_EQ(A::kinds_included(a).size(), A::kinds_included(b).size());
    EXPECT_EQ(words(A::kinds_included(a)), words(A::kinds_included(b)));
    EXPECT_EQ(entries(A::invalid_arcs(a)), entries(A::invalid_arcs(b)));
    EXPECT_EQ(A::p2c_top(a), A::p2c_top(b));
    EXPECT_EQ(A::c2p_bot(a), A::c2p_bot(b));
    EXPECT_EQ(A::tied_off(a), A::tied_off(b));
    EXPECT_EQ(A::device(a), A::device(b));
    EXPECT_EQ(A::family(a), A::family(b));
    const DSPF_ROUTE_INFO_PARAMETERS& p = a.get_parameters();
    const DSPF_ROUTE_INFO_PARAMETERS& q = b.get_parameters();
    // The size is compared as well as the words, because vectors of 33 and 40 bits can hold the
    // same two words.
    for (const auto& [x, y] : {std::pair{&p.m_elem_is_dspf_type, &q.m_elem_is_dspf_type},
                               std::pair{&p.m_elem_important_fanin, &q.m_elem_important_fanin},
                               std::pair{&p.m_elem_use_top_level_name_types, &q.m_elem_use_top_level_name_types}}) {
        EXPECT_EQ(x->size(), y->size());
        EXPECT_EQ(words(*x), words(*y));
    }
    EXPECT_EQ(entries(p.m_elem_expected_fanout_count), entries(q.m_elem_expected_fanout_count));
    EXPECT_EQ(entries(p.m_elem_banned_fanout_res), entries(q.m_elem_banned_fanout_res));
    EXPECT_EQ(entries(p.m_elem_expected_fanout_res), entries(q.m_elem_expected_fanout_res));
    EXPECT_EQ(entries(p.m_core_route_element_types), entries(q.m_core_route_element_types));
    EXPECT_EQ(entries(p.m_clock_blc_route_element_types), entries(q.m_clock_blc_route_element_types));
    EXPECT_EQ(entries(p.m_elem_use_input_mux_name), entries(q.m_elem_use_input_mux_name));
    EXPECT_EQ(entries(p.m_elem_use_top_level_name), entries(q.m_elem_use_top_level_name));
}

using DspfRouteInfoArchive = DSPF_DEVICE_TEST;

TEST_F(DspfRouteInfoArchive, EmptyAndFilledManagersRoundTrip) {
    for (const bool filled : {false, true}) {
        SCOPED_TRACE(filled ? "filled" : "empty");
        DSPF_ROUTE_INFO_MANAGER m;
        // The filled case overwrites this with the RED_TAX mode, so two different modes make the
        // round trip.
        DSPF_ACCESS::mode(m) = DSPF_DATA_MODE_XTALK;
        if (filled) dspf_fill_test_manager(m);
        // The path carries no extension; saving adds .ddb, which is why tests that touch the bytes
        // append it themselves.
        const std::string file = path(filled ? "filled" : "empty");
        m.raw_save_dspf_route_info_manager(file.c_str());
        std::unique_ptr<DSPF_ROUTE_INFO_MANAGER> back =
            DSPF_ROUTE_INFO_MANAGER::raw_load_dspf_route_info_manager(file.c_str());
        ASSERT_NE(back, nullptr);
        expect_same_record(m, *back);
        if (!filled) {
            EXPECT_EQ(DSPF_ACCESS::kinds_included(*back).size(), 0u);
        }
        // Raw loading binds nothing.
        EXPECT_EQ(back->get_clk_db(), nullptr);
    }
}

TEST(DspfRouteInfoArchiveForms, BothClassesAreRegisteredAsTheirOwnParents) {
    // The class ids are written out as numbers instead of being taken from the classes, so a
    // changed id fails here.
    const struct {
        const PDB_THUNK_INFO& entry;
        std::uint32_t class_id;
        const std::type_info& type;
    } entries[] = {{DSPF_ROUTE_INFO_PARAMETERS::s_thunk, 0xA8E0D06Au, typeid(DSPF_ROUTE_INFO_PARAMETERS)},
                   {DSPF_ROUTE_INFO_MANAGER::s_thunk, 0xECE18BEDu, typeid(DSPF_ROUTE_INFO_MANAGER)}};
    for (const auto& e : entries) {
        EXPECT_EQ(e.entry.get_class_id(), e.class_id);
        // A class registered without a base points to itself, so the addresses are compared, not
        // just the contents.
        EXPECT_EQ(e.entry.get_parent(), &e.entry);
        EXPECT_FALSE(e.entry.is_first());
        EXPECT_FALSE(e.entry.is_polymorphic());
        EXPECT_EQ(e.entry.get_type(), e.type);
        EXPECT_STREQ(e.entry.get_module(), "DSPF");
        EXPECT_STREQ(e.entry.get_file(), "ddb/dspf/ddb_dspf__pdb");
    }
}

// A root transfer of a bit vector alone: s_bits (the segment passes no root when reading).
KTL_BOOL_VECTOR* s_bits = nullptr;
// The root function is passed as a plain function pointer and cannot capture anything, so s_bits
// tells it which vector to use. It must be set before each run; the same function writes or reads
// depending on the segment.
void xfr_bits_root(PDB_BASE_SEGMENT& segment, void*&) { ktl_bool_vector_xfr(segment, *s_bits); }

TEST(DspfRouteInfoArchiveForms, ABitVectorIsItsSizeThenItsWords) {
    KTL_BOOL_VECTOR bits(33);
    bits.set(1);
    bits.set(32);
    PDB_SEGMENT writer(false, "bits");
    s_bits = &bits;
    void* root = nullptr;
    writer.run(&xfr_bits_root, root);
    std::vector<std::uint8_t> stream = writer.take_payload();
    // The expected stream form: the size 33, then word 0 with bit 1 set, which is 2, then word 1
    // with bit 32 as its lowest bit, which is 1.
    const std::uint32_t form[3] = {33u, 2u, 1u};
    std::uint8_t pattern[12];
    std::memcpy(pattern, form, 12);
    // Searching for the twelve bytes keeps the test independent of what the segment writes around
    // the vector.
    const auto at = std::search(stream.begin(), stream.end(), pattern, pattern + 12);
    ASSERT_NE(at, stream.end());

    // Reading sizes the vector and clears what the last word holds beyond it.
    at[8] = 0xFF;
    // The changed byte is the low byte of the second word on a little-endian machine, so bits 32
    // to 39 are all set in the stream. Only bit 32 lies within the 33 bits, and the word must read
    // back as 1.
    PDB_SEGMENT reader(stream.data(), stream.size(), false, nullptr, "bits");
    // Starts longer than the stored vector and with all bits set, so a read that fails to shrink
    // it or leaves old bits behind is caught.
    KTL_BOOL_VECTOR back(100, true);
    s_bits = &back;
    reader.run(&xfr_bits_root, root);
    EXPECT_EQ(back.size(), 33u);
    EXPECT_EQ(words(back), (std::vector<std::uint32_t>{2u, 1u}));
}

TEST_F(DspfRouteInfoArchive, LoadingPreparesForTheCurrentDeviceAndKeepsTheStoredMode) {
    DSPF_ROUTE_INFO_MANAGER m;
    dspf_fill_test_manager(m);
    // Replaces the RED_TAX mode of the filled manager, so that the stored mode matches the default
    // path used below.
    DSPF_ACCESS::mode(m) = DSPF_DATA_MODE_CLOCKS;
    // At the current device's default path for the clock mode.
    const std::string file = get_dspf_route_info_manager_path(DSPF_DATA_MODE_CLOCKS);
    m.raw_save_dspf_route_info_manager(file.c_str());
    std::unique_ptr<DSPF_ROUTE_INFO_MANAGER> loaded =
        DSPF_ROUTE_INFO_MANAGER::load_dspf_route_info_manager(DSPF_DATA_MODE_CLOCKS, false, nullptr);
    EXPECT_EQ(loaded->get_mode(), DSPF_DATA_MODE_CLOCKS);
    // The archive was saved with SYN_J300 and its family, so these values show that loading
    // replaces both with the current device's.
    EXPECT_EQ(loaded->get_dev_device_enum(), DEV_DEVICE_SYN_W100);
    EXPECT_EQ(loaded->get_dev_family_enum(), DEV_FAMILY_WYVERNEL);
    EXPECT_NE(loaded->get_clk_db(), nullptr);
    EXPECT_FALSE(loaded->is_sparse_load());
    // This gid comes from the stored expected list: loading rebinds the device but keeps the
    // recorded wires.
    EXPECT_TRUE(loaded->is_expected_dspf_wire(0x80000005u));
    // The mode argument names only the default path: a path given wins.
    std::unique_ptr<DSPF_ROUTE_INFO_MANAGER> by_path =
        DSPF_ROUTE_INFO_MANAGER::load_dspf_route_info_manager(DSPF_DATA_MODE_XTALK, true, file.c_str());
    EXPECT_EQ(by_path->get_mode(), DSPF_DATA_MODE_CLOCKS);
    EXPECT_TRUE(by_path->is_sparse_load());
    // No archive at the default path of another mode: the read error keeps
    // the persistence layer's reason.
    const std::string none = get_dspf_route_info_manager_path(DSPF_DATA_MODE_XTALK);
    // The path appears twice: first as the caller's name without extension, then as the file the
    // persistence layer tried to open, with .ddb added.
    EXPECT_EQ(dcalc_test_read_error(
                  [] { DSPF_ROUTE_INFO_MANAGER::load_dspf_route_info_manager(DSPF_DATA_MODE_XTALK, true, nullptr); }),
              "Failed to load PDB: " + none + ": Invalid persistence archive path \"" + none +
                  ".ddb\": No such file or directory");
}

TEST_F(DspfRouteInfoArchive, StorageIsPlainUnlessLzmaIsSwitchedOn) {
    DSPF_ROUTE_INFO_MANAGER m;
    dspf_fill_test_manager(m);
    // The empty setting leaves the configuration untouched and has to come first, since a value
    // set in one round stays for the next. The switch disables compression, so "off" is the round
    // that compresses.
    for (const char* setting : {"", "on", "off"}) {
        SCOPED_TRACE(setting);
        if (*setting != '\0') cfg_set_value("disable_lzma_compression", setting);
        const std::string file = path(std::string("storage_") + setting);
        m.raw_save_dspf_route_info_manager(file.c_str());
        const std::vector<std::uint8_t> bytes = dspf_file_bytes(file + ".ddb");
        // Stops the test before byte 10 is read from a file too short to have it.
        ASSERT_GT(bytes.size(), PDB_FILE_HEADER_SIZE);
        // Byte 10 of the header tells how the payload is stored. Loading takes no hint about it,
        // so the load below has to recognise both forms by itself.
        EXPECT_EQ(bytes[10], std::strcmp(setting, "off") == 0 ? PDB_FILE_XZ : PDB_FILE_PLAIN);
        std::unique_ptr<DSPF_ROUTE_INFO_MANAGER> back =
            DSPF_ROUTE_INFO_MANAGER::raw_load_dspf_route_info_manager(file.c_str());
        expect_same_record(m, *back);
    }
}

// The archive's stream with the first occurrence of the 32-bit values
// `from` replaced by `to`, packed again with a matching header.
void patch_stream(const std::string& file, const std::vector<std::uint32_t>& from,
                  const std::vector<std::uint32_t>& to) {
    // A failed ASSERT leaves only this helper. The calling case then goes on with an undamaged
    // file and fails again, because the read reports no error.
    std::vector<std::uint8_t> bytes = dspf_file_bytes(file);
    // The values are searched for directly in the payload, which works only when it is stored
    // uncompressed.
    ASSERT_EQ(bytes[10], PDB_FILE_PLAIN);
    std::vector<std::uint8_t> stream(bytes.begin() + PDB_FILE_HEADER_SIZE, bytes.end());
    std::vector<std::uint8_t> pattern(from.size() * 4);
    std::memcpy(pattern.data(), from.data(), pattern.size());
    const auto at = std::search(stream.begin(), stream.end(), pattern.begin(), pattern.end());
    ASSERT_NE(at, stream.end());
    // The new values overwrite the old ones in place, so `to` must not be longer than `from`; the
    // stream keeps its length.
    std::memcpy(&*at, to.data(), to.size() * 4);
    // Packing again makes the header fit the changed payload, so the read gets as far as the
    // damaged values instead of stopping at the header. The lowest bit of byte 11 is carried over
    // from the old header.
    dspf_set_file_bytes(file, pdb_file_pack_plain(stream, (bytes[11] & 1) != 0));
}

// The persistence error of reading the archive at `file` as a manager.
std::string read_error(const std::string& file) {
    // Reads through the persistence layer without the manager's loaders, so the message comes back
    // without their "Failed to load PDB" prefix. An empty result means that the archive was read.
    try {
        PDB_ARCHIVE archive;
        archive.open(file.c_str());
        DSPF_ROUTE_INFO_MANAGER* m = nullptr;
        pdb_read_ptr(archive, "", ".ddb",
                     &pdb_xfr_ptr_func<PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>, DSPF_ROUTE_INFO_MANAGER>, m);
        delete m;
    } catch (const VELMORA_EXCEPTION& e) {
        return e.what();
    }
    return "";
}

TEST_F(DspfRouteInfoArchive, DamagedOrForeignArchivesFailToLoad) {
    // One way to spoil an archive: prepare changes the manager before it is saved, damage changes
    // the file afterwards. A row normally uses one of them and leaves the other as a function that
    // does nothing.
    struct CASE {
        const char* what;
        std::function<void(DSPF_ROUTE_INFO_MANAGER&)> prepare;
        std::function<void(const std::string&)> damage;
        const char* reason;  // in the persistence error; "" when any
    };
    const auto none = [](DSPF_ROUTE_INFO_MANAGER&) {};
    const auto intact = [](const std::string&) {};
    // The patched rows rely on the values of dspf_fill_test_manager. A repeated key or element
    // leaves the rebuilt container one smaller than its stored count, and that is what the quoted
    // size checks notice.
    const std::vector<CASE> cases = {
        {"missing", none, [](const std::string& f) { std::filesystem::remove(f + ".ddb"); }, ""},
        {"truncated", none,
         [](const std::string& f) {
             std::vector<std::uint8_t> b = dspf_file_bytes(f + ".ddb");
             b.resize(b.size() / 2);
             dspf_set_file_bytes(f + ".ddb", b);
         },
         ""},
        {"bit flipped", none,
         [](const std::string& f) {
             std::vector<std::uint8_t> b = dspf_file_bytes(f + ".ddb");
             // The file keeps its length, so the read can notice only that the content has
             // changed.
             b[b.size() - 9] ^= 0x10;
             dspf_set_file_bytes(f + ".ddb", b);
         },
         ""},
        {"a repeated found gid", none,
         [](const std::string& f) { patch_stream(f + ".ddb", {0x22222222u}, {0x11111111u}); },
         "size == _dense_hash_set.size()"},
        {"a repeated invalid arc", none,
         [](const std::string& f) {
             // The pair is the gid of the arc entry with an empty list and its zero count.
             // Renaming it to 0x80000001 gives two entries with the same key.
             patch_stream(f + ".ddb", {0x80000005u, 0u}, {0x80000001u, 0u});
         },
         "size == (UINT)_hash_map.size()"},
        {"a repeated set element", none, [](const std::string& f) { patch_stream(f + ".ddb", {0xFFFFFFFDu}, {12u}); },
         "size == (UINT)_hash_set.size()"},
        {"a gid count beyond the bytes", none,
         [](const std::string& f) {
             // The count 4 in front of the first gid becomes 0x3FFFFFF0, which would need about 4
             // GiB of gids that the stream does not have. The next row goes above the collection
             // limit instead.
             patch_stream(f + ".ddb", {4u, 0x80000001u}, {0x3FFFFFF0u, 0x80000001u});
         },
         ""},
        {"a gid count beyond the limit", none,
         [](const std::string& f) {
             patch_stream(f + ".ddb", {4u, 0x80000001u}, {0x7FFFFFFFu, 0x80000001u});
         },
         "size < PDB_MAX_COLLECTION_SIZE"},
        {"a bit count beyond the bytes", none,
         [](const std::string& f) {
             // 33 and 1 are the size and first word of the included kinds. The new size would need
             // 128 MiB of words.
             patch_stream(f + ".ddb", {33u, 1u}, {0x3FFFFFF0u, 1u});
         },
         ""},
        {"a mode outside the table", [](DSPF_ROUTE_INFO_MANAGER& m) { DSPF_ACCESS::mode(m) = DSPF_DATA_MODE_MAX; },
         intact, "m_mode < DSPF_DATA_MODE_MAX"},
        {"foreign", none,
         [](const std::string& f) {
             // Writes a well-formed archive of another class over the saved one, so only the type
             // of the stored object is wrong.
             DSPF_ROUTE_INFO_PARAMETERS parameters;
             PDB_ARCHIVE archive;
             archive.open(f.c_str());
             pdb_write_ptr(archive, "", ".ddb",
                           &pdb_xfr_ptr_func<PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>, DSPF_ROUTE_INFO_PARAMETERS>,
                           &parameters, 0, 9, CLW_COMPRESSION_NONE);
         },
         ""},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one path. Saving again in each round replaces the file the previous case
        // damaged.
        const std::string file = path("damaged");
        // A new manager for each case keeps what one prepare step changed out of the next.
        DSPF_ROUTE_INFO_MANAGER m;
        dspf_fill_test_manager(m);
        c.prepare(m);
        m.raw_save_dspf_route_info_manager(file.c_str());
        c.damage(file);
        const std::string error = read_error(file);
        EXPECT_NE(error, "");
        // An empty reason is found at position 0 of any text, so such rows require only that there
        // is an error.
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        // The loaders' read error names the file and keeps the reason.
        const std::string raw =
            dcalc_test_read_error([&] { DSPF_ROUTE_INFO_MANAGER::raw_load_dspf_route_info_manager(file.c_str()); });
        // rfind with position 0 matches only at the start, which makes this a prefix check.
        EXPECT_EQ(raw.rfind("Failed to load PDB: " + file + ": ", 0), 0u) << raw;
        EXPECT_NE(raw.find(c.reason), std::string::npos) << raw;
        // The loader that also binds the device must fail with exactly the text of the raw loader,
        // since both fail while reading the archive.
        EXPECT_EQ(dcalc_test_read_error([&] {
                      DSPF_ROUTE_INFO_MANAGER::load_dspf_route_info_manager(DSPF_DATA_MODE_XTALK, true, file.c_str());
                  }),
                  raw);
    }
    // The load lock was released on every failure: a good archive still loads.
    DSPF_ROUTE_INFO_MANAGER m;
    dspf_fill_test_manager(m);
    m.raw_save_dspf_route_info_manager(path("good").c_str());
    EXPECT_NE(DSPF_ROUTE_INFO_MANAGER::load_dspf_route_info_manager(DSPF_DATA_MODE_XTALK, true, path("good").c_str()),
              nullptr);
}

// The bad-file table: every row is refused with the read error naming the
// archive, within a second and 64 MiB, and the pristine archive then loads.
TEST_F(DspfRouteInfoArchive, BadFilesAreReadErrorsNamingTheArchive) {
    DSPF_ROUTE_INFO_MANAGER m;
    dspf_fill_test_manager(m);
    const std::string good = path("good");
    m.raw_save_dspf_route_info_manager(good.c_str());
    // The intact bytes are the base from which the table makes its bad files, so the good archive
    // itself stays unchanged on disk.
    const std::vector<std::uint8_t> bytes = dspf_file_bytes(good + ".ddb");
    // The archive is named by its path without the extension.
    const DSPF_BAD_FILES files(path("bad"), "route_info", std::string(bytes.begin(), bytes.end()), 8, ".ddb");
    for (const DSPF_BAD_FILE& row : files.rows()) {
        SCOPED_TRACE(row.what);
        const std::string& base = row.path;
        // Runs the load and records whether it was refused, with what error, and whether it kept
        // to the bounds. Refusal and bounds are checked separately, so a refusal that is too slow
        // or too large still fails.
        const DSPF_BOUNDED_READ r = dspf_bounded_read(
            [&] { DSPF_ROUTE_INFO_MANAGER::load_dspf_route_info_manager(DSPF_DATA_MODE_XTALK, true, base.c_str()); });
        EXPECT_TRUE(r.refused) << r.text();
        EXPECT_TRUE(r.within_bounds()) << r.text();
        EXPECT_EQ(r.error.rfind("Failed to load PDB: " + base + ": ", 0), 0u) << r.text();
        // Loading the good archive after every row, not just once at the end, shows which bad file
        // left something behind that blocks later loads.
        EXPECT_NE(DSPF_ROUTE_INFO_MANAGER::load_dspf_route_info_manager(DSPF_DATA_MODE_XTALK, true, good.c_str()),
                  nullptr);
    }
}

}  // namespace

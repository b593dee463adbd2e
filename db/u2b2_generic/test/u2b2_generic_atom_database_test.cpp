/*
 * Checks how generic databases compare, are stored and read back, and are loaded by name through
 * the atom database. The function sample builds one filled database that serves both as the value
 * written and as the value expected. The archive fixture directs the data files to a temporary
 * folder, and its helpers put files there under the names the atom database will look for.
 * Messages are captured for the whole process, so a test that counts errors again has to clear the
 * capture first.
 */
#include "db/u2b2_generic/u2b2_generic_atom_database.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "db/u2b2_generic/u2b2_generic_convert.h"
#include "db/u2b2_generic/u2b2_generic_sql_database.h"
#include "platform/cfg/cfg.h"
#include "platform/msg/msg.h"
#include "platform/msg/msg_debug.h"
#include "platform/pdb/pdb_archive.h"
#include "platform/pdb/test/pdb_archive_test_fixture.h"
#include "platform/pdb/test/pdb_round_trip.h"

namespace {

using namespace U2B2_GENERIC;
using SEG = PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>;
// Data file names are derived from the device, so the writing helpers and the atom databases must
// use the same one.
constexpr DEV_DEVICE_ENUM DEVICE = DEV_DEVICE_SYN_J300;

KSYM bcm(const char* name) { return BCM_SYMBOL(name); }
// A symbol outside the BCM namespace. The test of damaged forms also uses it to plant a name of
// the wrong namespace.
KSYM param(const char* name) { return KSYM::use(KSYM::use_namespace("CGA_PARAM"), name); }

// The first in_place builds the optional's content and the index picks the alternative inside it:
// 1 is a bit vector, 0 a symbol.
FULL_BCM_SETTING::VALUE bits(const char* text) {
    KTL_BOOL_VECTOR v;
    v = text;
    return FULL_BCM_SETTING::VALUE(std::in_place, std::in_place_index<1>, std::move(v));
}

// Equality through the base, as callers holding a DATABASE see it.
bool eq(const DATABASE& a, const DATABASE& b) { return a == b; }

// A database with all four maps filled, its hash maps filled in the order
// given or reversed.
std::unique_ptr<DATABASE_IMPL_IOSS> sample(bool reversed) {
    auto db = std::make_unique<DATABASE_IMPL_IOSS>();
    db->m_atom_basic_type = KSYM::use(KSYM::use_namespace("CDB_ATOM_BASIC_TYPE"), "DYNAMIC");
    db->m_atom_type = KSYM::use(KSYM::use_namespace("CDB_ATOM_TYPE"), "IOPLL");
    db->m_bcm_type = bcm("pll");
    std::vector<const char*> names = {"a", "b", "c", "d"};
    if (reversed) std::reverse(names.begin(), names.end());
    // With the zero put in front below, the text has 34 characters, so the value cannot fit in one
    // 32-bit word.
    const std::string bits33(33, '1');
    for (const char* n : names) {
        const KSYM top = bcm(n);
        auto& values = db->m_attributes[top]["X1"][param(n)];
        // The three entries cover the three states of a setting: without value, with a bit vector
        // and with a symbol.
        values[""] = FULL_BCM_SETTING(PATH_AND_NAME(UTILS::read_path("s/t", "/"), n));
        values["33"] = FULL_BCM_SETTING(PATH_AND_NAME(KSYM_PATH(), n), bits(("0" + bits33).c_str()));
        values["FAST"] =
            FULL_BCM_SETTING(PATH_AND_NAME(KSYM_PATH(), n),
                             FULL_BCM_SETTING::VALUE(std::in_place, std::in_place_index<0>, BCM_SYMBOL(n)));
        db->m_unused_attributes[top]["X2"] = {values[""], values["33"]};
        // The constructor splits its text at the last slash, so "p/q" gives the path p and the
        // name q, while "pad" below leaves the path empty.
        db->m_ports[top]["X1"][bcm(n)][7][U2B2_PORT_MAP_TYPE_TIMING] = PATH_AND_NAME(KSYM_PATH(), "p/q");
        db->m_ports[top]["X1"][bcm(n)][7][U2B2_PORT_MAP_TYPE_TOP_LEVEL] = PATH_AND_NAME(KSYM_PATH(), "pad");
        // The two paths differ on purpose: the equality test swaps them and expects the databases
        // to become unequal.
        db->m_blocks[top] = {UTILS::read_path("x/y", "/"), KSYM_PATH()};
    }
    return db;
}

// Equality: forms never equal each other; hash order does not matter,
// vector order does; a value set and one not set differ.
TEST(U2b2GenericDatabase, EqualityComparesFormsAndContents) {
    const auto a = sample(false);
    const auto b = sample(true);
    EXPECT_TRUE(eq(*a, *b));
    DATABASE_IMPL_CDFI lab1, lab2, other;
    lab1.m_name = lab2.m_name = "lab";
    other.m_name = "dsp";
    DATABASE bare;
    // Different forms are compared in both directions, because a comparison that looked only at
    // the left operand's form could pass one way and fail the other.
    EXPECT_FALSE(eq(*a, lab1));
    EXPECT_FALSE(eq(lab1, *a));
    EXPECT_FALSE(eq(bare, *a));
    EXPECT_FALSE(eq(*a, bare));
    EXPECT_FALSE(eq(lab1, bare));
    EXPECT_TRUE(eq(lab1, lab2));
    EXPECT_FALSE(eq(lab1, other));

    std::swap(b->m_blocks[bcm("a")][0], b->m_blocks[bcm("a")][1]);
    EXPECT_FALSE(eq(*a, *b));
    // The swap above has spoiled b, so a fresh sample is taken and differs from a in one missing
    // value only.
    const auto c = sample(false);
    c->m_attributes[bcm("a")]["X1"][param("a")]["33"].value.reset();
    EXPECT_FALSE(eq(*a, *c));

    // The leading elements of the name move to the end of the path: p with "a/b/c" becomes the
    // path p/a/b and the name c. An empty text gives the empty name.
    const PATH_AND_NAME split(UTILS::read_path("p", "/"), "a/b/c");
    EXPECT_EQ(split.sub_path, UTILS::read_path("p/a/b", "/"));
    EXPECT_EQ(split.name, BCM_SYMBOL("c"));
    EXPECT_EQ(PATH_AND_NAME(KSYM_PATH(), "").name, BCM_SYMBOL(""));
}

// Gives each test a data folder and an empty message capture. The static helpers derive their file
// names through the database classes themselves, so they must run after SetUp has set the folder.
class U2b2GenericArchive : public PDB_ARCHIVE_TEST_FIXTURE {
  protected:
    U2b2GenericArchive() : PDB_ARCHIVE_TEST_FIXTURE("u2b2_generic_archive") {}
    void SetUp() override {
        PDB_ARCHIVE_TEST_FIXTURE::SetUp();
        setenv("DD_DDB_DATA_DIR", m_dir.c_str(), 1);
        msg_capture_clear();
    }
    void TearDown() override {
        unsetenv("DD_DDB_DATA_DIR");
        // Settings outlive a test, so they are cleared here rather than at the end of the test
        // that set them; a failed ASSERT leaves the test early and would otherwise pass them on to
        // the next one.
        cfg_clear_value("u2b2_generic_database_force_use_ioss_json_format");
        cfg_clear_value("msg_debug_level_U2B2_GENERIC");
        PDB_ARCHIVE_TEST_FIXTURE::TearDown();
    }
    // Stores db under any name; the name only chooses the file. The archive is opened without the
    // extension, which goes to the write call separately, while archive_file appends it to reach
    // the same file directly.
    static void write_archive(const char* name, DATABASE_IMPL_IOSS* db) {
        PDB_ARCHIVE archive;
        archive.open(DATABASE_IMPL_IOSS::get_pdb_filename(DEVICE, bcm(name)).c_str());
        pdb_write_ptr(archive, "", ".ddb", &pdb_xfr_ptr_func<SEG, DATABASE_IMPL_IOSS>, &db, 32768, 3,
                      CLW_COMPRESSION_DEFAULT);
        archive.close();
    }
    static std::string archive_file(const char* name) {
        return DATABASE_IMPL_IOSS::get_pdb_filename(DEVICE, bcm(name)) + ".ddb";
    }
    // Creates the block table without rows, which is enough for the database to load. A failing
    // ASSERT returns from this helper only, and the calling test goes on.
    static void write_sql_file(const char* name) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(DATABASE_IMPL_CDFI::get_sql_filename(DEVICE, bcm(name)).c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "create table blk_bcm_table (bcm_name text, bcm_type text, bcm_value_off text);",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    // Counts the errors captured since the last msg_capture_clear; messages of other kinds, such
    // as warnings, are left out.
    static std::size_t posted_errors() {
        std::size_t n = 0;
        for (const MSG_CAPTURED_MESSAGE& m : msg_capture_messages()) n += m.kind == MSG_KIND_ERROR ? 1 : 0;
        return n;
    }
};

// The filled database reads back equal through the atom database; a
// 33-bit value stores its count and two words; the CDFI form stores nothing.
TEST_F(U2b2GenericArchive, DatabasesReadBackEqualThroughTheAtomDatabase) {
    const auto db = sample(false);
    write_archive("pll", db.get());
    ATOM_DATABASE atoms(DEVICE);
    const DATABASE_AND_QUERY pair = atoms.query(bcm("pll"), "ioss", false);
    ASSERT_TRUE(pair.has_value());
    ASSERT_NE(pair->first->dynamic_cast_to_DATABASE_IMPL_IOSS(), nullptr);
    // The query object must match the form of the database, so both halves of the pair are
    // checked.
    EXPECT_NE(dynamic_cast<QUERY_IMPL_IOSS*>(pair->second), nullptr);
    EXPECT_TRUE(eq(*pair->first, *db));
    EXPECT_EQ(posted_errors(), 0u);

    // An empty database is four empty collections; a setting without value
    // read over one with a value is left without.
    DATABASE_IMPL_IOSS empty;
    const auto empty_bytes = pdb_write_root<SEG>(&empty, false, "ddb");
    EXPECT_TRUE(eq(*pdb_read_root<SEG, DATABASE_IMPL_IOSS>(empty_bytes, false, "ddb"), empty));
    FULL_BCM_SETTING bare(PATH_AND_NAME(KSYM_PATH(), "x"));
    FULL_BCM_SETTING with_value(PATH_AND_NAME(KSYM_PATH(), "x"), bits("101"));
    using ANY = PDB_SEGMENT_TEMPLATE<PDB_ANY_SEG_BASE>;
    pdb_read_value<ANY>(with_value, pdb_write_value<ANY>(bare, true, "ddb"), true, "ddb");
    EXPECT_FALSE(with_value.value.has_value());

    DATABASE_IMPL_CDFI cdfi;
    // The name is set so that its absence from the copy shows it was not stored.
    cdfi.m_name = "lab";
    const auto cdfi_bytes = pdb_write_root<SEG>(&cdfi, true, "ddb");
    const auto cdfi_copy = pdb_read_root<SEG, DATABASE_IMPL_CDFI>(cdfi_bytes, true, "ddb");
    EXPECT_EQ(cdfi_copy->m_name, "");
    EXPECT_EQ(cdfi_copy->m_sql_db, nullptr);
}

// A 33-bit value stores two words; a stored bit count past the bytes left is
// refused before anything is sized; a repeated key fails the read.
TEST_F(U2b2GenericArchive, DamagedStoredFormsEndTheReadAsCorrupt) {
    DATABASE_IMPL_IOSS db;
    // 1 + 31 + 1 + 258 characters make 291 bits, a length whose stored bytes are easy to find
    // again below.
    const std::string text = "1" + std::string(31, '0') + "1" + std::string(258, '0');  // 291 bits
    db.m_attributes[bcm("t")]["X1"][param("P")]["v"] =
        FULL_BCM_SETTING(PATH_AND_NAME(KSYM_PATH(), "n"), bits(text.c_str()));
    // The two keys differ only in their last letter, so changing one byte later makes a repeated
    // key without disturbing any stored length.
    db.m_blocks[bcm("dupa")];
    db.m_blocks[bcm("dupb")];
    const auto good = pdb_write_root<SEG>(&db, false, "ddb");
    // The unchanged bytes must read first; only then can the failures below be put down to the
    // edited bytes.
    EXPECT_TRUE(eq(*pdb_read_root<SEG, DATABASE_IMPL_IOSS>(good, false, "ddb"), db));

    const auto find = [&](const std::vector<std::uint8_t>& bytes, const std::vector<std::uint8_t>& what) {
        const auto it = std::search(bytes.begin(), bytes.end(), what.begin(), what.end());
        EXPECT_NE(it, bytes.end());
        return static_cast<std::size_t>(it - bytes.begin());
    };
    std::vector<std::uint8_t> count = good;
    // 291 is 0x0123, stored low byte first as 23 01 00 00. The search takes the first match, so
    // nothing stored earlier may hold the same four bytes.
    const std::size_t at = find(count, {0x23, 0x01, 0x00, 0x00});  // 291
    count[at] = 0x00;
    // The bytes are now 00 01 00 3F, a count of 1,056,964,864 bits or 33,030,152 words of 32 bits.
    // The reader has to compare this with the bytes left before it allocates.
    count[at + 3] = 0x3F;  // 0x3F000100 bits, far more words than bytes left
    const std::string count_error = pdb_error_of([&] { pdb_read_root<SEG, DATABASE_IMPL_IOSS>(count, false, "ddb"); });
    EXPECT_NE(count_error.find("is corrupt"), std::string::npos) << count_error;

    // A configuration-block name of another namespace.
    DATABASE_IMPL_IOSS foreign;
    PATH_AND_NAME item(KSYM_PATH(), "n");
    const KSYM other = param("P");
    // The symbol's bytes are copied over the name so that no conversion to a BCM name takes place.
    // This works only while the name begins with a plain KSYM. Writing accepts the result, and the
    // read is what reports the namespace.
    std::memcpy(static_cast<void*>(&item.name), &other, sizeof other);
    foreign.m_ports[bcm("t")]["X1"][bcm("p")][0][U2B2_PORT_MAP_TYPE_TIMING] = item;
    const auto foreign_bytes = pdb_write_root<SEG>(&foreign, false, "ddb");
    const std::string foreign_error =
        pdb_error_of([&] { pdb_read_root<SEG, DATABASE_IMPL_IOSS>(foreign_bytes, false, "ddb"); });
    EXPECT_NE(foreign_error.find("does not belong to namespace BCM"), std::string::npos) << foreign_error;

    std::vector<std::uint8_t> repeated = good;
    const std::size_t name = find(repeated, {'d', 'u', 'p', 'b'});
    // The block map now stores the key "dupa" twice. Its stored size is 2 but the filled map holds
    // 1 entry, which is the condition named in the expected error.
    repeated[name + 3] = 'a';
    const std::string repeated_error =
        pdb_error_of([&] { pdb_read_root<SEG, DATABASE_IMPL_IOSS>(repeated, false, "ddb"); });
    EXPECT_NE(repeated_error.find("size == (UINT)_hash_map.size()"), std::string::npos) << repeated_error;
}

// A damaged archive is a posted persistence error and an unavailable map; a
// missing one is silent apart from the debug line.
TEST_F(U2b2GenericArchive, UnreadableArchivesMakeTheMapUnavailable) {
    cfg_set_value("msg_debug_level_U2B2_GENERIC", "2");
    cfg_set_value("disable_lzma_compression", "on");
    ATOM_DATABASE atoms(DEVICE);
    // The debug lines have a capture of their own, apart from the posted messages, so it is
    // cleared separately.
    msg_debug_capture_clear();
    EXPECT_FALSE(atoms.query(bcm("missing"), "ioss", false).has_value());
    EXPECT_EQ(posted_errors(), 0u);
    bool debug_line = false;
    for (const MSG_DEBUG_LINE& line : msg_debug_capture_lines()) {
        debug_line |= line.module_tag == "U2B2_GENERIC" &&
                      line.text == "U2B2_GENERIC::DATABASE_IMPL_IOSS: Could not read object from database";
    }
    EXPECT_TRUE(debug_line);

    const auto db = sample(false);
    write_archive("pll", db.get());
    const std::vector<std::uint8_t> good = file_bytes(archive_file("pll"));
    const auto damaged = damaged_copies(good, {good.size() / 2, 20}, {good.size() / 3, good.size() - 1});
    for (std::size_t i = 0; i < damaged.size(); ++i) {
        // Every damaged copy gets its own name because an unavailable name stays unavailable in
        // this atom database. Under "pll" again, later copies would be answered from the first
        // failure without being read.
        const std::string name = "pll" + std::to_string(i);
        set_file_bytes(archive_file(name.c_str()), damaged[i]);
        // Cleared for each copy, so that the expected count of one belongs to this read alone.
        msg_capture_clear();
        EXPECT_FALSE(atoms.query(bcm(name.c_str()), "ioss", false).has_value()) << i;
        EXPECT_EQ(posted_errors(), 1u) << i;
    }
    // A foreign file in its place.
    set_file_bytes(archive_file("foreign"), std::vector<std::uint8_t>(64, 'x'));
    msg_capture_clear();
    EXPECT_FALSE(atoms.query(bcm("foreign"), "ioss", false).has_value());
    EXPECT_EQ(posted_errors(), 1u);
}

// Each name loads once, in the form first asked; an unavailable name stays
// so; the setting makes every form but "ioss" the archive form.
TEST_F(U2b2GenericArchive, NamesLoadOnceInTheirFirstForm) {
    // "lab" exists in both forms, so the form of the result shows which request was followed, not
    // which file happened to be there.
    write_sql_file("lab");
    const auto db = sample(false);
    write_archive("lab", db.get());
    write_archive("pll", db.get());
    ATOM_DATABASE atoms(DEVICE);

    // A read-only query neither loads a name nor marks it unavailable, so the full query on the
    // next line still succeeds.
    EXPECT_FALSE(atoms.query_readonly(bcm("lab")).has_value());  // never asked: still loadable
    const DATABASE_AND_QUERY lab = atoms.query(bcm("lab"), "cdfi", true);
    ASSERT_TRUE(lab.has_value());
    const DATABASE_IMPL_CDFI* cdfi = lab->first->dynamic_cast_to_DATABASE_IMPL_CDFI();
    ASSERT_NE(cdfi, nullptr);
    EXPECT_EQ(cdfi->m_name, "lab");
    ASSERT_NE(cdfi->m_sql_db, nullptr);
    EXPECT_TRUE(lab->second->skip_missing());
    // The later request asks for another form and another skip_missing, yet gets the pair of the
    // first load; both arguments count only when a name is first loaded.
    EXPECT_EQ(atoms.query(bcm("lab"), "ioss", false), lab);
    EXPECT_EQ(atoms.query_readonly(bcm("lab")), lab);

    // The archive of "pll" exists, but an empty form loads nothing, and the failure is remembered:
    // asking for "ioss" afterwards fails too.
    EXPECT_FALSE(atoms.query(bcm("pll"), "", false).has_value());  // no form: unavailable
    EXPECT_FALSE(atoms.query(bcm("pll"), "ioss", false).has_value());
    EXPECT_FALSE(atoms.query(bcm("none"), "CDFI", false).has_value());

    cfg_set_value("u2b2_generic_database_force_use_ioss_json_format", "on");
    // A new atom database is needed, since the first one already holds "lab" in its CDFI form and
    // "pll" as unavailable.
    ATOM_DATABASE forced(DEVICE);
    const DATABASE_AND_QUERY as_ioss = forced.query(bcm("lab"), "cdfi", false);
    ASSERT_TRUE(as_ioss.has_value());
    EXPECT_NE(as_ioss->first->dynamic_cast_to_DATABASE_IMPL_IOSS(), nullptr);
    EXPECT_NE(dynamic_cast<QUERY_IMPL_IOSS*>(as_ioss->second), nullptr);
    EXPECT_TRUE(forced.query(bcm("pll"), "", false).has_value());
}

// clear and move assignment destroy the atom database with its SQLite copies.
TEST_F(U2b2GenericArchive, AccessorsReleaseTheirConnections) {
    write_sql_file("lab");
    // SQLite counts the memory in use across the whole process. Returning to this starting value
    // therefore shows that the connection was closed and its memory given back.
    const sqlite3_int64 before = sqlite3_memory_used();
    ATOM_DATABASE_ACCESSOR accessor(DEVICE);
    ASSERT_TRUE(accessor.get_atom_database()->query(bcm("lab"), "cdfi", false).has_value());
    EXPECT_GT(sqlite3_memory_used(), before);
    accessor.clear();
    EXPECT_EQ(accessor.get_atom_database(), nullptr);
    EXPECT_EQ(sqlite3_memory_used(), before);
    // Clearing an accessor that is already empty must do nothing.
    accessor.clear();

    ATOM_DATABASE_ACCESSOR other(DEVICE);
    // After clear the accessor holds no atom database, so it is given a new one, and the query
    // opens a connection that the next move has to release.
    accessor = ATOM_DATABASE_ACCESSOR(DEVICE);
    ASSERT_TRUE(accessor.get_atom_database()->query(bcm("lab"), "cdfi", false).has_value());
    // The address is kept to show that a move hands over the atom database itself and leaves the
    // source empty.
    ATOM_DATABASE* kept = other.get_atom_database();
    accessor = std::move(other);
    EXPECT_EQ(accessor.get_atom_database(), kept);
    EXPECT_EQ(other.get_atom_database(), nullptr);
    EXPECT_EQ(sqlite3_memory_used(), before);
    ATOM_DATABASE_ACCESSOR& self = accessor;
    // Moving an accessor onto itself must keep its atom database; releasing the old one before
    // taking the new one would lose it.
    accessor = std::move(self);
    EXPECT_EQ(accessor.get_atom_database(), kept);
}

// Reads a path from text and joins it again. The leading flag adds one separator in front of the
// first element, but an empty path gives empty text even then, and the joining separator need not
// be the one used for reading.
TEST(U2b2GenericSymbolPath, TextJoinsTheElements) {
    struct CASE {
        const char* path;
        bool leading;
        const char* text;
    };
    const CASE cases[] = {{"a/b/c", false, "a/b/c"}, {"a/b/c", true, "/a/b/c"}, {"a", false, "a"}, {"a", true, "/a"}};
    for (const CASE& c : cases) EXPECT_EQ(UTILS::read_path(c.path, "/").to_string("/", c.leading), c.text);
    EXPECT_EQ(KSYM_PATH().to_string("/", true), "");
    EXPECT_EQ(UTILS::read_path("a/b", "/").to_string("::", false), "a::b");
}

}  // namespace

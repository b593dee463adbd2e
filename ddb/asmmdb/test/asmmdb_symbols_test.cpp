// The symbol table: interning and lookup, names, growth, printing, dumps and
// the stored form through a transport.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ddb/asmmdb/asmmdb.h"
#include "ddb/asmmdb/test/asmmdb_test_read_error.h"
#include "ddb/asmmdb/test/asmmdb_test_transport.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

struct SYMBOLS_FIXTURE : ::testing::Test {
    std::unique_ptr<ASMMDB_ISYMBOLS> m_symbols{db_asmm_create_symbols()};
    ASMMDB_SYMBOLS& table() { return static_cast<ASMMDB_SYMBOLS&>(*m_symbols); }
    ~SYMBOLS_FIXTURE() override { db_asmm_util_set_symbols(nullptr); }
};

TEST_F(SYMBOLS_FIXTURE, InternsSegmentsOncePerParent) {
    EXPECT_EQ(table().get_segments().size(), 1u);
    EXPECT_EQ(m_symbols->get_name(ASMMDB_SYMBOL()), "<DO NOT USE>");
    EXPECT_TRUE(m_symbols->find("a").is_null());

    EXPECT_EQ(m_symbols->insert("a/b/c").get_index(), 3u);
    EXPECT_EQ(m_symbols->find("a/b").get_index(), 2u);
    EXPECT_EQ(m_symbols->find("a").get_index(), 1u);
    EXPECT_EQ(m_symbols->get_name(ASMMDB_SYMBOL(3), "."), "a.b.c");
    EXPECT_EQ(m_symbols->insert("a/b/c").get_index(), 3u);
    EXPECT_EQ(m_symbols->insert("a/b").get_index(), 2u);
    EXPECT_EQ(table().get_segments().size(), 4u);
    EXPECT_TRUE(m_symbols->find("a/b/d").is_null());
    EXPECT_EQ(table().get_segments().size(), 4u);  // find never adds
    // The text of the null entry is an ordinary name.
    EXPECT_FALSE(m_symbols->insert("<DO NOT USE>").is_null());
    // An index not in the table is a range error.
    EXPECT_THROW(m_symbols->get_name(ASMMDB_SYMBOL(99)), std::out_of_range);
}

// Each row inserts a name with a delimiter and expects it to equal the
// symbol of another name (found with its delimiter) and the names of its
// path from the top down.
TEST_F(SYMBOLS_FIXTURE, CutsAtEveryDelimiter) {
    struct CASE {
        const char* name;
        const char* delimiter;
        const char* same_as;  // found with "/"
        std::vector<std::string> path;
    };
    const CASE cases[] = {
        {"x.y", ".", "x/y", {"x", "y"}},              // the delimiter is not stored
        {"p::q::r", "::", "p/q/r", {"p", "q", "r"}},  // a delimiter of several bytes
        {"/a", "/", "/a", {"", "a"}},                 // an empty top-level segment
        {"a/", "/", "a/", {"a", ""}},                 // an empty last segment
        {"m//n", "/", "m//n", {"m", "", "n"}},        // a doubled delimiter
        {"", "/", "", {""}},                          // one empty segment, not the null symbol
        {"u.v", "/", "u.v", {"u.v"}},                 // another delimiter's text is one segment
        // Names longer than a scan step: delimiters at a step's last byte, in
        // the next step, in the overlapping last step and as the last byte.
        {"aaaaaaaaaaaaaaa/bbbbbbbbbbbbbbbb/c",
         "/",
         "aaaaaaaaaaaaaaa/bbbbbbbbbbbbbbbb/c",
         {"aaaaaaaaaaaaaaa", "bbbbbbbbbbbbbbbb", "c"}},
        {"0123456789abcdefghij/", "/", "0123456789abcdefghij/", {"0123456789abcdefghij", ""}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        ASMMDB_SYMBOL const sym = m_symbols->insert(c.name, c.delimiter);
        EXPECT_FALSE(sym.is_null());
        EXPECT_EQ(m_symbols->find(c.same_as), sym);
        EXPECT_EQ(m_symbols->find(c.name, c.delimiter), sym);
        std::vector<std::string> path;
        for (ASMMDB_SYMBOL s = sym; !s.is_null(); s = table().get_segments().at(s).m_parent)
            path.insert(path.begin(), std::string(table().get_segments().at(s).m_name));
        EXPECT_EQ(path, c.path);
    }
    EXPECT_NE(m_symbols->find("u/v"), m_symbols->find("u.v"));
}

// Names around the lengths at which the delimiters are found 16 and 64 bytes
// at a time, with two delimiters each at every pair of places (next to each
// other too): the path is the plain cut of the name, and find gives it.
TEST_F(SYMBOLS_FIXTURE, CutsLongNamesAtEveryPlace) {
    for (std::size_t length : {15u, 16u, 17u, 63u, 64u, 65u, 128u, 130u}) {
        for (std::size_t first = 0; first < length; ++first) {
            for (std::size_t second : {first, first + 1, length - 1, std::size_t(63), std::size_t(64)}) {
                if (second < first || second >= length) continue;
                std::string name(length, 'x');
                for (std::size_t i = 0; i < length; ++i) name[i] = char('a' + (i % 26));
                name[first] = '/';
                name[second] = '/';
                SCOPED_TRACE(name);
                std::vector<std::string> expected;
                for (std::size_t start = 0;;) {
                    std::size_t const cut = name.find('/', start);
                    expected.push_back(name.substr(start, cut == std::string::npos ? std::string::npos : cut - start));
                    if (cut == std::string::npos) break;
                    start = cut + 1;
                }
                ASMMDB_SYMBOL const sym = m_symbols->insert(name);
                std::vector<std::string> path;
                for (ASMMDB_SYMBOL s = sym; !s.is_null(); s = table().get_segments().at(s).m_parent)
                    path.insert(path.begin(), std::string(table().get_segments().at(s).m_name));
                ASSERT_EQ(path, expected);
                ASSERT_EQ(m_symbols->find(name), sym);
            }
        }
    }
}

// The delimiter is not hashed, so names whose segments join to the same text
// share one hash and one chain: only the whole path tells them apart.
TEST_F(SYMBOLS_FIXTURE, TellsApartPathsOfEqualHash) {
    ASMMDB_SYMBOL const ab_c = m_symbols->insert("ab/c");
    EXPECT_TRUE(m_symbols->find("a/bc").is_null());
    EXPECT_TRUE(m_symbols->find("abc").is_null());
    EXPECT_TRUE(m_symbols->find("a/b/c").is_null());
    EXPECT_TRUE(m_symbols->find("c").is_null());
    const char* const names[] = {"a/bc", "abc", "a/b/c", "ab/c", "c", "/abc", "abc/"};
    std::vector<ASMMDB_SYMBOL> syms;
    for (const char* name : names) syms.push_back(m_symbols->insert(name));
    EXPECT_EQ(syms[3], ab_c);
    for (std::size_t i = 0; i < syms.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(m_symbols->find(names[i]), syms[i]);
        EXPECT_EQ(m_symbols->get_name(syms[i]), names[i]);
        for (std::size_t j = 0; j < i; ++j) EXPECT_NE(syms[i], syms[j]);
    }
}

// Two texts of one length and one hash are told apart by their bytes, for
// lengths of each way texts that long are compared (two 4-byte words, two
// 8-byte words, the library compare, a text too long to be held in its
// entry). The pairs are found among texts of random last bytes.
TEST_F(SYMBOLS_FIXTURE, TellsApartTextsOfEqualHash) {
    std::uint64_t state = 77;
    auto next_char = [&state] {
        do state = state * 6364136223846793005u + 1442695040888963407u;
        while (char(state >> 56) == '/');
        return char(state >> 56);
    };
    for (std::size_t length : {6u, 12u, 20u, 24u}) {
        SCOPED_TRACE(length);
        std::unique_ptr<ASMMDB_ISYMBOLS> all(db_asmm_create_symbols());
        auto& table = static_cast<ASMMDB_SYMBOLS&>(*all);
        std::unordered_map<std::uint32_t, std::string> by_hash;
        std::string first, second;
        // About 2^16 texts give a pair; the bound only ends a broken search.
        for (int tries = 0; tries < 1000000 && second.empty(); ++tries) {
            // A shared head and a random tail: the pair differs near its end.
            std::string text(length - 5, 'h');
            for (int i = 0; i < 5; ++i) text += next_char();
            ASMMDB_SYMBOL const symbol = all->insert(text);
            auto const [it, fresh] = by_hash.emplace(table.get_segments()[symbol.get_index()].m_hash, text);
            if (!fresh && it->second != text) {
                first = it->second;
                second = text;
            }
        }
        ASSERT_FALSE(second.empty());
        std::unique_ptr<ASMMDB_ISYMBOLS> one(db_asmm_create_symbols());
        ASMMDB_SYMBOL const kept = one->insert(first);
        EXPECT_EQ(one->find(first), kept);
        EXPECT_TRUE(one->find(second).is_null());
        ASMMDB_SYMBOL const other = one->insert(second);
        EXPECT_NE(other, kept);
        EXPECT_EQ(one->find(second), other);
        EXPECT_EQ(one->find(first), kept);
    }
}

// Names deeper than the walk's window of segments: shared prefixes that end
// before, at and after a window's edge.
TEST_F(SYMBOLS_FIXTURE, InternsDeepNames) {
    auto path = [](int depth, const char* tail) {
        std::string name;
        for (int level = 0; level < depth; ++level) name += "s" + std::to_string(level % 3) + "/";
        return name + tail;
    };
    ASMMDB_SYMBOL const deep = m_symbols->insert(path(40, "leaf"));
    EXPECT_EQ(deep.get_index(), 41u);
    for (int depth : {1, 15, 16, 17, 31, 32, 33, 39}) {
        SCOPED_TRACE(depth);
        std::size_t const before = table().get_segments().size();
        EXPECT_EQ(m_symbols->find(path(depth, "s0")).get_index(), std::uint32_t(depth + 1) * ((depth % 3) == 0));
        ASMMDB_SYMBOL const branch = m_symbols->insert(path(depth, "other"));
        EXPECT_EQ(branch.get_index(), before);  // one new entry under the shared prefix
        EXPECT_EQ(m_symbols->find(path(depth, "other")), branch);
        EXPECT_EQ(m_symbols->get_name(branch), path(depth, "other"));
    }
    EXPECT_EQ(m_symbols->find(path(40, "leaf")), deep);
    EXPECT_TRUE(m_symbols->find(path(41, "leaf")).is_null());
    EXPECT_TRUE(m_symbols->find(path(40, "leag")).is_null());
}

// Interning a list at once numbers its names as inserting them one by one
// does: names repeated within the list and against the table, prefixes of
// later names, names deeper than the look-ahead, and buckets that grow
// while the list is worked through.
TEST_F(SYMBOLS_FIXTURE, InternsAListAsSuccessiveInserts) {
    std::vector<std::string> names = {"a/b", "a", "a/b/c", "a/b", "x", "", "/", "a/b/c/d/e/f/g", "x/y"};
    for (int i = 0; i < 400; ++i) names.push_back("top/g" + std::to_string(i % 7) + "/" + std::to_string(i % 150));
    ASMMDB_SYMBOLS& batched = table();
    batched.insert("x/y/z");  // a name already in the table before the list
    std::unique_ptr<ASMMDB_ISYMBOLS> one_by_one(db_asmm_create_symbols());
    one_by_one->insert("x/y/z");
    std::vector<std::string_view> const views(names.begin(), names.end());
    std::vector<std::uint32_t> symbols(views.size());
    batched.insert_all(views.data(), views.size(), symbols.data());
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(symbols[i], one_by_one->insert(names[i]).get_index());
    }
    EXPECT_EQ(batched.get_segments().size(), static_cast<ASMMDB_SYMBOLS&>(*one_by_one).get_segments().size());
    EXPECT_GT(batched.get_bucket_mask(), 15u);
}

// A table of some hundred thousand entries outgrows heap room into mapped
// room and then grows by moving its pages: every entry keeps its text,
// parent and symbol through each move.
TEST_F(SYMBOLS_FIXTURE, KeepsEveryEntryThroughLargeGrowth) {
    constexpr int k_NAMES = 300000;
    auto name = [](int i) { return "p" + std::to_string(i % 97) + "/leaf_with_a_long_text_" + std::to_string(i); };
    std::vector<ASMMDB_SYMBOL> syms;
    for (int i = 0; i < k_NAMES; ++i) syms.push_back(m_symbols->insert(name(i)));
    EXPECT_EQ(table().get_segments().size(), std::size_t(k_NAMES) + 97 + 1);
    for (int i = 0; i < k_NAMES; i += 1009) {
        EXPECT_EQ(m_symbols->get_name(syms[std::size_t(i)]), name(i));
        EXPECT_EQ(m_symbols->find(name(i)), syms[std::size_t(i)]);
    }
    EXPECT_EQ(m_symbols->get_name(syms.back()), name(k_NAMES - 1));
}

// The 16 buckets of a new table take 16 entries (the null entry and indexes
// 1 to 15); the 17th doubles them, the 33rd again, and every symbol is still
// found after each doubling.
TEST_F(SYMBOLS_FIXTURE, GrowsTheBucketsWhenAsManyAsEntries) {
    std::vector<ASMMDB_SYMBOL> syms;
    const auto add = [&](const std::string& name) { syms.push_back(m_symbols->insert(name)); };
    for (int i = 1; i <= 15; ++i) add("n" + std::to_string(i));
    EXPECT_EQ(syms.back().get_index(), 15u);
    EXPECT_EQ(table().get_bucket_mask(), 15u);
    add("n16");  // the 17th entry
    EXPECT_EQ(table().get_bucket_mask(), 31u);
    for (int i = 17; i <= 31; ++i) add("n" + std::to_string(i));
    EXPECT_EQ(syms.back().get_index(), 31u);
    EXPECT_EQ(table().get_bucket_mask(), 31u);
    add("n32");  // the 33rd entry
    EXPECT_EQ(table().get_bucket_mask(), 63u);
    for (int i = 0; i < 300; ++i) add("top/g" + std::to_string(i % 7) + "/" + std::to_string(i));
    EXPECT_EQ(table().get_segments().size(), 33u + 1 + 7 + 300);
    EXPECT_EQ(table().get_bucket_mask(), 511u);
    for (ASMMDB_SYMBOL s : syms) EXPECT_EQ(m_symbols->find(m_symbols->get_name(s)), s);
}

TEST_F(SYMBOLS_FIXTURE, PrintsSymbolsAndDumps) {
    m_symbols->insert("a/b");
    std::ostringstream plain;
    db_asmm_util_set_symbols(nullptr);
    plain << ASMMDB_SYMBOL(7) << " " << ASMMDB_SYMBOL(0xFFFFFFFFu);
    EXPECT_EQ(plain.str(), "ASMMDB_SYMBOL(7) ASMMDB_SYMBOL(-1)");

    db_asmm_util_set_symbols(m_symbols.get());
    EXPECT_EQ(db_asmm_util_get_symbols(), m_symbols.get());
    std::ostringstream named;
    named << ASMMDB_SYMBOL(2) << " " << ASMMDB_SYMBOL(0);
    EXPECT_EQ(named.str(), "a/b <DO NOT USE>");
    std::ostringstream out_of_table;
    EXPECT_THROW(out_of_table << ASMMDB_SYMBOL(3), std::out_of_range);

    std::ostringstream dump;
    dump << table();
    EXPECT_EQ(dump.str(),
              "{\n"
              "m_symbols.size() = 3\n"
              "{\n"
              "0: <DO NOT USE> 0 <DO NOT USE>\n"
              "1: a 0 a\n"
              "2: b 1 a/b\n"
              "}\n"
              "}\n");
}

TEST_F(SYMBOLS_FIXTURE, DestroyedTableLeavesNoDanglingProcessTable) {
    std::unique_ptr<ASMMDB_ISYMBOLS> other(db_asmm_create_symbols());
    db_asmm_util_set_symbols(other.get());
    other.reset();
    EXPECT_EQ(db_asmm_util_get_symbols(), nullptr);
    // A table that is not the process-wide one leaves the pointer alone.
    db_asmm_util_set_symbols(m_symbols.get());
    other.reset(db_asmm_create_symbols());
    other.reset();
    EXPECT_EQ(db_asmm_util_get_symbols(), m_symbols.get());
}

TEST_F(SYMBOLS_FIXTURE, StoredFormKeepsEveryIndex) {
    std::vector<std::string> names = {"a/b/c", "a/x", "", "/lead", "trail/", "q"};
    // Enough records that the reading runs over several batches.
    for (int i = 0; i < 200; ++i) names.push_back("deep/" + std::to_string(i % 5) + "/" + std::to_string(i));
    for (const std::string& n : names) m_symbols->insert(n);

    ASMMDB_TEST_TRANSPORT transport;
    m_symbols->transport_write(transport);
    EXPECT_EQ(db_asmm_util_get_symbols(), m_symbols.get());
    std::unique_ptr<ASMMDB_ISYMBOLS> read(db_asmm_create_symbols());
    read->transport_read(transport);
    EXPECT_TRUE(transport.m_values.empty());
    EXPECT_EQ(db_asmm_util_get_symbols(), read.get());

    std::ostringstream written, reread;
    m_symbols->write(written);
    read->write(reread);
    EXPECT_EQ(reread.str(), written.str());
    for (const std::string& n : names) EXPECT_EQ(read->find(n), m_symbols->find(n)) << n;

    // An empty stored form (count 1 or 0) reads nothing more.
    for (std::uint32_t count : {0u, 1u}) {
        ASMMDB_TEST_TRANSPORT empty;
        empty.write_uint32(count);
        empty.write_str("not read");
        std::unique_ptr<ASMMDB_ISYMBOLS> fresh(db_asmm_create_symbols());
        fresh->transport_read(empty);
        EXPECT_EQ(empty.m_values.size(), 1u);
    }
}

// A damaged stored form: a forward parent, a duplicate record, and a count
// far beyond the records, which must not be reserved up front and ends in the
// transport's own error once the records run out.
TEST_F(SYMBOLS_FIXTURE, DamagedStoredFormIsRefused) {
    using VALUES = std::deque<ASMMDB_TEST_TRANSPORT::VALUE>;
    struct CASE {
        const char* what;
        VALUES values;
        const char* refusal;  // null: the transport's error
    };
    const CASE cases[] = {
        {"forward parent", VALUES{std::uint32_t(3), ASMMDB_SYMBOL(2), std::string("a")}, "Illegal Usage"},
        {"parent of itself", VALUES{std::uint32_t(2), ASMMDB_SYMBOL(1), std::string("a")}, "Illegal Usage"},
        {"duplicate", VALUES{std::uint32_t(3), ASMMDB_SYMBOL(0), std::string("a"), ASMMDB_SYMBOL(0), std::string("a")},
         "Illegal Usage"},
        {"huge count", VALUES{std::uint32_t(0xFFFFFFFFu), ASMMDB_SYMBOL(0), std::string("a")}, nullptr},
        // The records before a cut are checked first: a duplicate among them is reported.
        {"duplicate then cut",
         VALUES{std::uint32_t(9), ASMMDB_SYMBOL(0), std::string("a"), ASMMDB_SYMBOL(0), std::string("a")},
         "Illegal Usage"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        ASMMDB_TEST_TRANSPORT transport;
        transport.m_values = c.values;
        std::unique_ptr<ASMMDB_ISYMBOLS> read(db_asmm_create_symbols());
        if (c.refusal != nullptr) {
            ASMMDB_EXPECT_READ_ERROR(read->transport_read(transport), c.refusal);
        } else {
            EXPECT_THROW(read->transport_read(transport), std::runtime_error);
            const auto& table = static_cast<const ASMMDB_SYMBOLS&>(*read);
            EXPECT_EQ(table.get_segments().size(), 2u);
            EXPECT_EQ(read->find("a").get_index(), 1u);  // what arrived is in the table
        }
    }
}

}  // namespace

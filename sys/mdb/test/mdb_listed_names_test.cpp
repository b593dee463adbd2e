// MDB_LISTED_NAMES: names compared ignoring case, counted, against a plain map.
#include "sys/mdb/mdb_listed_names.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace {

struct MDB_SAME_CASE {
    const char* a;
    const char* b;
    bool same;
};

// The rows aim at shortcuts that break folding: "@" and "`" differ only in bit 0x20 (0x40 against
// 0x60), as do "[" and "{", yet must stay different, while the final ς of σίσυφος has to fold to
// the same letter as Σ.
TEST(MdbListedNames, NamesAreTheSameExactlyWhenTheirFoldingsAre) {
    MDB_SAME_CASE const cases[] = {
        {"/p/A.V", "/p/a.v", true},
        {"/p/a.v", "/p/a.vh", false},
        {"/p/a.vh", "/p/a.v", false},
        {"", "", true},
        {"x", "", false},
        {"/p/Ünï.v", "/p/üNÏ.V", true},
        {"/p/ü.v", "/p/u.v", false},
        {"/p/a.v", "/p/a.vé", false},
        {"/p/[a]", "/p/{A}", false},
        {"ΣΊΣΥΦΟΣ", "σίσυφος", true},
        {"a\tb", "A\tB", true},
        {"@", "`", false},
    };
    for (MDB_SAME_CASE const& c : cases) {
        QString const a = QString::fromUtf8(c.a);
        QString const b = QString::fromUtf8(c.b);
        // Checks the row itself against Qt's folding, so a wrong expectation shows up apart from a
        // wrong mdb_listed_same.
        EXPECT_EQ(a.toCaseFolded() == b.toCaseFolded(), c.same) << c.a << " / " << c.b;
        EXPECT_EQ(mdb_listed_same(a, b), c.same) << c.a << " / " << c.b;
        EXPECT_EQ(mdb_listed_same(b, a), c.same) << c.b << " / " << c.a;
        // Same names need equal hashes or a lookup would miss them; different names may collide,
        // so nothing is asked of their hashes.
        if (c.same) {
            EXPECT_EQ(mdb_listed_hash(a), mdb_listed_hash(b)) << c.a;
        }
    }
}

TEST(MdbListedNames, InsertAddAndRemoveCountPerFoldedName) {
    MDB_LISTED_NAMES listed;
    EXPECT_FALSE(listed.contains("a.v"));
    listed.remove_one("a.v");  // nothing listed: nothing happens
    EXPECT_TRUE(listed.insert_new("A.v"));
    EXPECT_FALSE(listed.insert_new("a.V"));
    EXPECT_EQ(listed.size(), 1u);
    listed.add("a.v");  // listed twice now
    // The count falls from 2 to 1, so the name stays listed; the next removal takes it to 0 and
    // the name goes.
    listed.remove_one("A.V");
    EXPECT_TRUE(listed.contains("a.v"));
    listed.remove_one("a.v");
    EXPECT_FALSE(listed.contains("A.V"));
    EXPECT_EQ(listed.size(), 0u);
    listed.add("b.v");
    EXPECT_TRUE(listed.contains("B.V"));
    listed.clear();
    EXPECT_FALSE(listed.contains("b.v"));
    EXPECT_TRUE(listed.insert_new("b.v"));
}

// Many names through growth and removals in random order: the table (with
// its probe runs shifted back on removal) answers as a plain map does.
TEST(MdbListedNames, AnswersAsAPlainMapThroughGrowthAndRemovals) {
    MDB_LISTED_NAMES listed;
    std::map<QString, int> reference;
    // The fixed seed repeats the same steps on each run with the same standard library, so a step
    // number printed by a failure can be reached again.
    std::mt19937 random(87);
    std::uniform_int_distribution<int> pick(0, 2999);
    std::uniform_int_distribution<int> action(0, 3);
    auto const name = [](int i, bool upper) {
        QString text = QString("/proj/Src/file_%1.v").arg(i);
        return upper ? text.toUpper() : text;
    };
    for (int step = 0; step < 20000; ++step) {
        int const i = pick(random);
        QString const text = name(i, step % 2 == 0);
        QString const key = text.toCaseFolded();
        switch (action(random)) {
            case 0:
            case 1: {
                // Read before the map changes. A repeated insert_new leaves the count alone,
                // whereas add raises it.
                bool const fresh = reference.count(key) == 0;
                EXPECT_EQ(listed.insert_new(text), fresh) << step;
                if (fresh) reference[key] = 1;
                break;
            }
            case 2:
                listed.add(text);
                ++reference[key];
                break;
            default:
                listed.remove_one(text);
                // Short-circuiting keeps the decrement away from a missing name; a count of 1
                // becomes 0 and the entry is erased, so size() stays a count of distinct names.
                if (auto found = reference.find(key); found != reference.end() && --found->second == 0)
                    reference.erase(found);
                break;
        }
    }
    EXPECT_EQ(listed.size(), reference.size());
    for (int i = 0; i < 3000; ++i)
        EXPECT_EQ(listed.contains(name(i, i % 3 == 0)), reference.count(name(i, false).toCaseFolded()) != 0) << i;
}

}  // namespace

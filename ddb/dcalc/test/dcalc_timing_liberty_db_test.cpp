// The Liberty database's store: token kinds and interning, group lookups and
// single values, structural hash and equality, and the scoped depth-first walk.
#include "ddb/dcalc/dcalc_timing_liberty_db.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "ddb/dcalc/test/dcalc_liberty_test_util.h"

namespace {

using KV = std::pair<const char*, const char*>;

// A group of the given attributes (and children) made in `mgr`.
DCALC_LIBERTY_LEAF_STRING* make_group(DCALC_LIBERTY_DB_MGR& mgr, const std::vector<KV>& attributes,
                                      std::vector<DCALC_LIBERTY_KEY_CHILD> children = {}) {
    std::vector<DCALC_LIBERTY_KEY_VALUE> kvs;
    for (const auto& [key, value] : attributes) kvs.push_back({mgr.create_token(key), mgr.create_token(value)});
    return mgr.create_string(kvs, children);
}

DCALC_LIBERTY_KEY_CHILD child(DCALC_LIBERTY_DB_MGR& mgr, const char* key, DCALC_LIBERTY_LEAF_STRING* group) {
    return {mgr.create_token(key), group, nullptr, false};
}

TEST(DcalcLibertyToken, KindsAndValuesByText) {
    struct CASE {
        const char* text;
        unsigned type;
        std::vector<float> values;  // of a numeric token
    } const cases[] = {
        {"0.5", 1, {0.5f}},
        {"0.5, 1.5", 2, {0.5f, 1.5f}},
        {"0.5,1.5,", 2, {0.5f, 1.5f}},  // a trailing comma ends the list
        {"1 2,3", 2, {1.0f}},           // the list ends at a number no comma follows
        {"0.5 1.5", 1, {0.5f}},         // no comma: one number, the rest unconverted
        {"e", 1, {0.0f}},               // number characters that are no number
        {"-", 1, {0.0f}},
        {"   ", 1, {0.0f}},
        {"1e-3", 1, {0.001f}},
        {"INV1", 0, {}},
        {"1,x", 0, {}},    // x is no number character
        {"\xb5s", 0, {}},  // bytes from 128 up are text
    };
    DCALC_LIBERTY_DB_MGR mgr;
    for (const CASE& c : cases) {
        const DCALC_LIBERTY_TOKEN* token = mgr.create_token(c.text);
        EXPECT_EQ(token->get_type(), c.type) << c.text;
        EXPECT_EQ(token->get_string(), c.text);
        if (c.type == 0) continue;
        std::vector<float> out{9.0f};
        EXPECT_TRUE(token->get_float_array(out));
        EXPECT_EQ(out, c.values) << c.text;
        EXPECT_FLOAT_EQ(token->get_float_value(0), c.values[0]) << c.text;
        if (c.type == 2) {
            EXPECT_EQ(token->get_float_array(), c.values) << c.text;
        }
    }
}

TEST(DcalcLibertyToken, NumbersConvertAsStrtodDoes) {
    const char* const texts[] = {"1e+",   "+.5", "+-1", " 1",           "1e400", "-1e400", "1e-400",
                                 "-0",    "5.",  ".e1", "1.5E3",        "  -2 ", "+ 1",    ".",
                                 "1e5e5", "007", "1-2", "3.4028236e38", "1e-45", "0.1"};
    DCALC_LIBERTY_DB_MGR mgr;
    for (const char* text : texts) {
        const float expected = static_cast<float>(std::strtod(text, nullptr));
        const float got = mgr.create_token(text)->get_float_value(0);
        EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << text << ": " << got << " vs " << expected;
        const std::string list = std::string(text) + ",2";
        std::vector<float> values;
        const bool converts = [&] {
            char* end = nullptr;
            std::strtod(text, &end);
            return end != text;
        }();
        if (!converts) continue;
        ASSERT_TRUE(DCALC_LIBERTY_FLOAT_ARRAY_TOKEN::parse_values(list.c_str(), values)) << list;
        EXPECT_EQ(std::memcmp(&values[0], &expected, sizeof expected), 0) << list;
    }
}

// Decimals at the edges of the short exact conversion (digits up to 2^53,
// powers of ten up to 22 either way) and past them, and a spread of table
// values: each number, alone and in a list, is what strtod gives, bit for
// bit; a list's hash, made on first use, is the text's.
TEST(DcalcLibertyToken, DecimalsAtTheEdgesOfTheShortFormConvertAsStrtodDoes) {
    std::vector<std::string> texts = {"9007199254740992",
                                      "9007199254740993",
                                      "1234567890123456789",
                                      "12345678901234567890",
                                      "0.1234567890123456789",
                                      "1e22",
                                      "1e23",
                                      "1e-22",
                                      "1e-23",
                                      "123.456e-20",
                                      "4503599627370497e-22",
                                      "0.00000000000000000000001",
                                      "2.e-3",
                                      "1.5e",
                                      "-0.0",
                                      "+0.25e+3",
                                      "0.3",
                                      "3.4028235e38",
                                      "1.17549435e-38",
                                      "7.0e-46",
                                      "0.0518516000",
                                      "1e99999999999",
                                      "00000000000000000000000001.5"};
    char text[64];
    for (int i = 0; i < 3000; ++i) {
        std::snprintf(text, sizeof text, "%.*f", i % 13, (i * 7919 % 100003) / 977.0 - 40.0);
        texts.push_back(text);
    }
    DCALC_LIBERTY_DB_MGR mgr;
    for (const std::string& t : texts) {
        const float expected = static_cast<float>(std::strtod(t.c_str(), nullptr));
        const float alone = mgr.create_token(t.c_str())->get_float_value(0);
        EXPECT_EQ(std::memcmp(&alone, &expected, sizeof alone), 0) << t << ": " << alone << " vs " << expected;
        const std::string list = "7, " + t + " ,8";
        const DCALC_LIBERTY_TOKEN* token = mgr.create_token(list.c_str());
        ASSERT_EQ(token->get_type(), 2u) << list;
        const std::vector<float>& values = token->get_float_array();
        ASSERT_EQ(values.size(), t == "1.5e" ? 2u : 3u) << list;  // "1.5e" ends the list at its 'e'
        EXPECT_EQ(std::memcmp(&values[1], &expected, sizeof expected), 0) << list;
        EXPECT_EQ(token->get_hash(), KTL_CSTR_OPS::hash(list.c_str())) << list;
        EXPECT_EQ(token->get_hash(), KTL_CSTR_OPS::hash(list.c_str())) << list;
    }
}

// Texts given by length are read only up to it, whatever bytes follow; with
// a table of shared lists, equal lists give one token and others their own.
TEST(DcalcLibertyToken, TextsByLengthAndSharedLists) {
    DCALC_LIBERTY_DB_MGR mgr;
    std::string error;
    const char buffer[] = "1.5,2.5999 1e4009 INV1x";
    const DCALC_LIBERTY_TOKEN* list = mgr.create_token(buffer, 7, error);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->get_string(), "1.5,2.5");
    EXPECT_EQ(list->get_float_array(), (std::vector<float>{1.5f, 2.5f}));
    const DCALC_LIBERTY_TOKEN* huge = mgr.create_token(buffer + 11, 5, error);  // "1e400", out of range
    ASSERT_NE(huge, nullptr);
    EXPECT_EQ(huge->get_float_value(0), static_cast<float>(std::strtod("1e400", nullptr)));
    EXPECT_EQ(mgr.create_token(buffer + 18, 4, error), mgr.create_token("INV1"));
    EXPECT_EQ(mgr.create_token(buffer, 0, error), nullptr);
    EXPECT_EQ(error, "string[0] != 0");
    EXPECT_EQ(mgr.create_token("1,,2", 4, error), nullptr);
    EXPECT_EQ(error, "float array \"1,,2\" contains characters that are not floats");

    DCALC_LIBERTY_TOKEN_TABLE shared;
    const std::string a = "0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7";
    const std::string b = "0.1, 0.2, 0.3, 0.9, 0.5, 0.6, 0.7";  // differs only in the middle
    const DCALC_LIBERTY_TOKEN* first = mgr.create_token(a.data(), a.size(), error, &shared);
    EXPECT_EQ(mgr.create_token(a.data(), a.size(), error, &shared), first);
    const DCALC_LIBERTY_TOKEN* other = mgr.create_token(b.data(), b.size(), error, &shared);
    EXPECT_NE(other, first);
    EXPECT_EQ(other->get_float_array()[3], 0.9f);
    EXPECT_NE(mgr.create_token(a.data(), a.size(), error), first);  // without the table, a token of its own
    // Texts and single numbers do not join the table.
    EXPECT_EQ(mgr.create_token("1,pf", 4, error, &shared), mgr.create_token("1,pf"));
    EXPECT_NE(mgr.create_token("0.5", 3, error, &shared), mgr.create_token("0.5", 3, error, &shared));
    EXPECT_EQ(shared.size(), 2u);
}

TEST(DcalcLibertyToken, TextsAreInternedNumbersAreNot) {
    DCALC_LIBERTY_DB_MGR mgr;
    EXPECT_EQ(mgr.create_token("INV1"), mgr.create_token("INV1"));
    EXPECT_NE(mgr.create_token("INV1"), mgr.create_token("INV2"));
    EXPECT_NE(mgr.create_token("0.5"), mgr.create_token("0.5"));
    EXPECT_NE(mgr.create_token("1,2"), mgr.create_token("1,2"));
    EXPECT_EQ(mgr.find_token("INV1"), mgr.create_token("INV1"));
    EXPECT_EQ(mgr.find_token("GS"), nullptr);
    EXPECT_EQ(mgr.create_token("{")->get_hash(), 123u);
    EXPECT_EQ(mgr.get_op_token('{')->get_string(), "{");
    EXPECT_EQ(mgr.get_op_token('=')->get_string(), "=");
    EXPECT_EQ(mgr.get_op_token('('), nullptr);
    EXPECT_EQ(mgr.get_op_token(255), nullptr);
    EXPECT_NE(mgr.get_op_token('}'), mgr.create_token("}"));  // operators are not interned
}

// Many names that differ only in a digit or two, across many growths of the
// store's table: each keeps one token, found again by text, with the text's
// hash; a name is never confused with its prefix or extension.
TEST(DcalcLibertyToken, ManyNamesStayInternedAcrossGrowth) {
    DCALC_LIBERTY_DB_MGR mgr;
    std::vector<const DCALC_LIBERTY_TOKEN*> made;
    std::vector<std::string> names;
    for (int net = 0; net < 20000; ++net)
        for (int node = 0; node < 5; ++node) names.push_back("net_" + std::to_string(net) + ":" + std::to_string(node));
    for (const std::string& name : names) made.push_back(mgr.create_token(name.c_str()));
    for (std::size_t i = 0; i < names.size(); ++i) {
        ASSERT_EQ(mgr.create_token(names[i].c_str()), made[i]) << names[i];
        ASSERT_EQ(mgr.find_token(names[i].c_str()), made[i]) << names[i];
        ASSERT_EQ(made[i]->get_string(), names[i]);
        ASSERT_EQ(made[i]->get_hash(), KTL_CSTR_OPS::hash(names[i].c_str())) << names[i];
    }
    EXPECT_EQ(mgr.find_token("net_1"), nullptr);
    EXPECT_EQ(mgr.find_token("net_1:00"), nullptr);
    EXPECT_EQ(mgr.find_token("net_19999:4"), made.back());
}

// Groups made after a truncation take the freed places and stay intact
// beside the groups kept.
TEST(DcalcLibertyLeafString, GroupsAfterATruncationAreNewAndIntact) {
    DCALC_LIBERTY_DB_MGR mgr;
    const DCALC_LIBERTY_TOKEN* key = mgr.create_token("k");
    std::vector<std::string> expected;
    for (int i = 0; i < 3000; ++i) {
        mgr.create_string({{key, mgr.create_token(("v" + std::to_string(i)).c_str())}}, {});
        expected.push_back("{k=v" + std::to_string(i) + "}");
    }
    mgr.truncate_strings(1500, 0);
    expected.resize(1500);
    for (int i = 0; i < 2000; ++i) {
        DCALC_LIBERTY_LEAF_STRING* group =
            mgr.create_string({{key, mgr.create_token(("w" + std::to_string(i)).c_str())}}, {});
        EXPECT_EQ(group, mgr.m_strings.back());
        expected.push_back("{k=w" + std::to_string(i) + "}");
    }
    ASSERT_EQ(mgr.m_strings.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        std::string text;
        mgr.m_strings[i]->get_string(text);
        ASSERT_EQ(text, expected[i]) << i;
    }
}

// A made group's entries sit in room the store lends; changing them moves
// them to room of the group's own, and the store's other groups and copies
// are untouched.
TEST(DcalcLibertyLeafString, EntriesInLentRoomGrowIntoTheirOwn) {
    DCALC_LIBERTY_DB_MGR mgr;
    DCALC_LIBERTY_LEAF_STRING* a = make_group(mgr, {{"x", "1"}, {"y", "2"}});
    DCALC_LIBERTY_LEAF_STRING* b = make_group(mgr, {{"z", "3"}});
    const DCALC_LIBERTY_LEAF_STRING copy = *a;
    auto text = [](const DCALC_LIBERTY_LEAF_STRING& group) {
        std::string out;
        group.get_string(out);
        return out;
    };
    // Appending an entry of the array itself while it moves.
    a->m_key_values.push_back(a->m_key_values[0]);
    a->m_key_values.insert(a->m_key_values.begin() + 1, b->m_key_values.begin(), b->m_key_values.end());
    EXPECT_EQ(text(*a), "{x=1}{z=3}{y=2}{x=1}");
    a->m_key_values.erase(a->m_key_values.begin(), a->m_key_values.begin() + 2);
    EXPECT_EQ(text(*a), "{y=2}{x=1}");
    for (int i = 0; i < 100; ++i) a->m_key_values.push_back(b->m_key_values[0]);
    EXPECT_EQ(a->m_key_values.size(), 102u);
    EXPECT_EQ(text(*b), "{z=3}");
    EXPECT_EQ(text(copy), "{x=1}{y=2}");
    a->m_children.push_back(child(mgr, "c", b));
    a->m_children.clear();
    EXPECT_TRUE(a->m_children.empty());
    EXPECT_THROW(a->m_children.at(0), std::out_of_range);
}

TEST(DcalcLibertyToken, MisuseIsAnInternalError) {
    DCALC_LIBERTY_DB_MGR mgr;
    const DCALC_LIBERTY_TOKEN* text = mgr.create_token("INV1");
    const DCALC_LIBERTY_TOKEN* number = mgr.create_token("0.5");
    const DCALC_LIBERTY_TOKEN* array = mgr.create_token("1,2");
    std::vector<float> out;
    const std::pair<std::function<void()>, std::string> cases[] = {
        {[&] { mgr.create_token(nullptr); }, "string != NULL"},
        {[&] { mgr.create_token(""); }, "string[0] != 0"},
        {[&] { mgr.create_token("1, ,2"); }, "float array \"1, ,2\" contains characters that are not floats"},
        {[&] { mgr.create_token("1,,2"); }, "float array \"1,,2\" contains characters that are not floats"},
        {[&] { text->get_float_value(0); }, "Error trying to convert string INV1 to a float"},
        {[&] { text->get_float_array(); }, "Error trying to convert string INV1 to a float array"},
        {[&] { text->get_float_array(out); }, "Error trying to convert string INV1 to a float array"},
        {[&] { number->get_float_value(1); }, "index == 0"},
        {[&] { number->get_float_array(); }, "Error trying to convert string 0.5 to a float array"},
        {[&] { array->get_float_value(2); }, "Error trying to convert string 1,2 to a float"},
    };
    for (const auto& [call, text_expected] : cases) EXPECT_EQ(dcalc_test_internal_error(call), text_expected);
}

// Small room handed back is handed out again (runs of pages may come from
// another run given back); references read back as the pointers they were
// made of, and a pointer outside the store's range makes no reference.
TEST(DcalcStoreRange, RoomIsReusedAndReferencesReadBack) {
    for (const std::size_t bytes : {std::size_t{24}, DCALC_STORE_SMALL, 3 * DCALC_STORE_SMALL, DCALC_HUGE_BLOCK + 1}) {
        auto* room = static_cast<unsigned char*>(dcalc_store_allocate(bytes));
        room[0] = 1;
        room[bytes - 1] = 2;
        const DCALC_STORE_REF<unsigned char> ref(room + 8);
        EXPECT_EQ(ref.get(), room + 8);
        dcalc_store_free(room, bytes);
        auto* again = static_cast<unsigned char*>(dcalc_store_allocate(bytes));
        if (bytes <= DCALC_STORE_SMALL) {
            EXPECT_EQ(again, room) << bytes;
        }
        again[bytes - 1] = 3;
        dcalc_store_free(again, bytes);
    }
    EXPECT_EQ(DCALC_STORE_REF<int>(nullptr).get(), nullptr);
    int outside = 0;
    EXPECT_EQ(dcalc_test_internal_error([&] { DCALC_STORE_REF<int> ref(&outside); }),
              "the referenced object lies outside the store's range");
}

TEST(DcalcLibertyLeafString, LookupGathersRepeatedNames) {
    DCALC_LIBERTY_DB_MGR mgr;
    const DCALC_LIBERTY_LEAF_STRING* g = make_group(mgr, {{"a", "1"}, {"b", "2"}, {"a", "3"}});
    EXPECT_TRUE(g->leaf_exists("a"));
    EXPECT_TRUE(g->leaf_exists("b"));
    EXPECT_FALSE(g->leaf_exists("c"));
    const DCALC_LIBERTY_LEAF_STRING* a = g->get_leaf("a");
    ASSERT_EQ(a->m_key_values.size(), 2u);
    EXPECT_EQ(a->m_key_values[1].m_value->get_string(), "3");
    EXPECT_EQ(dcalc_test_internal_error([&] { a->get_only_leaf(); }), "Found multiple string values: 1 3 for key: a");
    EXPECT_FLOAT_EQ(g->get_leaf("b")->get_float_value(0), 2.0f);

    // One name repeats, so one absent name gets an empty entry; it does not
    // make the name exist, and a second absent name finds no room.
    const DCALC_LIBERTY_LEAF_STRING* c = g->get_leaf("c");
    EXPECT_TRUE(c->m_key_values.empty());
    EXPECT_EQ(g->get_leaf("c"), c);
    EXPECT_FALSE(g->leaf_exists("c"));
    EXPECT_EQ(dcalc_test_internal_error([&] { c->get_only_leaf(); }), "No matching string value was found");
    EXPECT_EQ(dcalc_test_internal_error([&] { g->get_leaf("d"); }), "m_vec.capacity() > m_vec.size()");
    EXPECT_EQ(a, g->get_leaf("a"));  // entries never move

    const DCALC_LIBERTY_LEAF_STRING* distinct = make_group(mgr, {{"a", "1"}, {"b", "2"}});
    EXPECT_EQ(dcalc_test_internal_error([&] { distinct->get_leaf("c"); }), "m_vec.capacity() > m_vec.size()");
}

TEST(DcalcLibertyLeafString, LookupHoldsOnlyTheEntriesAskedFor) {
    DCALC_LIBERTY_DB_MGR mgr;
    DCALC_LIBERTY_LEAF_STRING* g = make_group(mgr, {{"a", "1"}, {"b", "2"}, {"a", "3"}, {"c", "4"}});
    // Tests for a name read the attributes and make no lookup.
    EXPECT_TRUE(g->leaf_exists("c"));
    EXPECT_FALSE(g->leaf_exists("z"));
    EXPECT_EQ(g->m_lookup, nullptr);
    const DCALC_LIBERTY_LEAF_STRING* a = g->get_leaf("a");
    ASSERT_NE(g->m_lookup, nullptr);
    EXPECT_EQ(g->m_lookup->size(), 1u);
    EXPECT_EQ(a->m_key_values.size(), 2u);

    // The entry of an absent name keeps its own copy of the name.
    std::string absent = "zz";
    const DCALC_LIBERTY_LEAF_STRING* empty = g->get_leaf(absent.c_str());
    absent = "yy";
    EXPECT_EQ(g->get_leaf("zz"), empty);
    EXPECT_EQ(dcalc_test_internal_error([&] { g->get_leaf("yy"); }), "m_vec.capacity() > m_vec.size()");

    // A copy keeps the entries made, answers the names not asked for yet,
    // and has no room for absent names.
    const DCALC_LIBERTY_LEAF_STRING copy = *g;
    EXPECT_EQ(copy.get_leaf("a")->m_key_values.size(), 2u);
    EXPECT_TRUE(copy.get_leaf("zz")->m_key_values.empty());
    EXPECT_FLOAT_EQ(copy.get_leaf("c")->get_float_value(0), 4.0f);
    EXPECT_EQ(dcalc_test_internal_error([&] { copy.get_leaf("x"); }), "m_vec.capacity() > m_vec.size()");

    // The whole lookup at once, entries in order of first appearance.
    DCALC_LIBERTY_LEAF_STRING* whole = make_group(mgr, {{"b", "2"}, {"a", "1"}, {"b", "3"}});
    EXPECT_EQ(dcalc_test_internal_error([&] { whole->create_leaf_lookup(); }), "this->is_initialized()");
    whole->m_lookup.emplace();
    whole->create_leaf_lookup();
    EXPECT_EQ(whole->m_lookup->size(), 2u);
    EXPECT_EQ(whole->get_leaf("b")->m_key_values.size(), 2u);
    EXPECT_EQ(whole->m_lookup->size(), 2u);
    EXPECT_TRUE(whole->get_leaf("q")->m_key_values.empty());  // "b" repeats: room for one absent name
    EXPECT_EQ(dcalc_test_internal_error([&] { whole->get_leaf("r"); }), "m_vec.capacity() > m_vec.size()");
}

TEST(DcalcLibertyLeafString, SingleValueOfRepeatedAttributes) {
    struct CASE {
        const char* first;
        const char* second;
        const char* expected;  // the value returned, or null for the conflict error
    } const cases[] = {
        {"1.0", "1.000001", "1.0"},  // within the relative tolerance
        {"1024.0", "1024.01", "1024.0"},
        {"1.0", "1.1", nullptr},
        {"x", "y", "x"},        // text values never conflict
        {"1,2", "3,4", "1,2"},  // nor float arrays
        {"1.0", "x", "1.0"},
        {"a", "a", "a"},
    };
    for (const CASE& c : cases) {
        DCALC_LIBERTY_DB_MGR mgr;
        const DCALC_LIBERTY_LEAF_STRING* g = make_group(mgr, {{"k", c.first}, {"k", c.second}});
        if (c.expected == nullptr) {
            EXPECT_EQ(dcalc_test_internal_error([&] { g->get_leaf("k")->get_only_leaf(); }),
                      std::string("Found multiple string values: ") + c.first + " " + c.second + " for key: k");
        } else {
            EXPECT_EQ(g->get_leaf("k")->get_only_leaf().m_value->get_string(), c.expected) << c.first;
        }
    }
}

TEST(DcalcLibertyLeafString, TextFormHashAndEquality) {
    DCALC_LIBERTY_DB_MGR mgr;
    DCALC_LIBERTY_LEAF_STRING* pin1 = make_group(mgr, {{"pin", "A"}, {"direction", "input"}});
    DCALC_LIBERTY_LEAF_STRING* pin2 = make_group(mgr, {{"pin", "A"}, {"direction", "input"}});
    DCALC_LIBERTY_LEAF_STRING* swapped = make_group(mgr, {{"direction", "input"}, {"pin", "A"}});
    DCALC_LIBERTY_LEAF_STRING* cap1 = make_group(mgr, {{"cell", "INV"}, {"area", "1.5"}}, {child(mgr, "pin", pin1)});
    DCALC_LIBERTY_LEAF_STRING* cap2 = make_group(mgr, {{"cell", "INV"}, {"area", "1.5"}}, {child(mgr, "pin", pin2)});
    DCALC_LIBERTY_LEAF_STRING* other =
        make_group(mgr, {{"cell", "INV"}, {"area", "1.5"}}, {child(mgr, "pin", swapped)});

    std::string text;
    cap1->get_string(text);
    EXPECT_EQ(text, "{cell=INV}{area=1.5}");  // children are not included
    cap1->get_string(text);
    EXPECT_EQ(text, "{cell=INV}{area=1.5}{cell=INV}{area=1.5}");

    EXPECT_EQ(DCALC_LIBERTY_LEAF_STRING_OPS::hash(pin1), DCALC_LIBERTY_LEAF_STRING_OPS::hash(pin2));
    EXPECT_EQ(DCALC_LIBERTY_LEAF_STRING_OPS::hash(cap1), DCALC_LIBERTY_LEAF_STRING_OPS::hash(cap2));
    EXPECT_TRUE(DCALC_LIBERTY_LEAF_STRING_OPS::equal(cap1, cap2));  // distinct numeric tokens, equal texts
    EXPECT_FALSE(DCALC_LIBERTY_LEAF_STRING_OPS::equal(pin1, swapped));
    EXPECT_FALSE(DCALC_LIBERTY_LEAF_STRING_OPS::equal(cap1, other));
    EXPECT_FALSE(DCALC_LIBERTY_LEAF_STRING_OPS::equal(pin1, cap1));
    EXPECT_EQ(dcalc_test_internal_error([&] { DCALC_LIBERTY_LEAF_STRING_OPS::hash(nullptr); }), "a != NULL");
    EXPECT_EQ(dcalc_test_internal_error([&] { DCALC_LIBERTY_LEAF_STRING_OPS::equal(pin1, nullptr); }), "b!= NULL");

    DCALC_LIBERTY_LEAF_STRING copy = *cap1;  // copies keep the lookup, without spare room
    EXPECT_TRUE(copy.leaf_exists("cell"));
    EXPECT_TRUE(DCALC_LIBERTY_LEAF_STRING_OPS::equal(&copy, cap1));
}

TEST(DcalcLibertyLeafString, DeepTreesHashAndCompareWithoutRecursion) {
    DCALC_LIBERTY_DB_MGR mgr;
    // Two equal chains of nested groups, and one whose innermost group differs.
    auto chain = [&](const char* leaf_value) {
        DCALC_LIBERTY_LEAF_STRING* group = make_group(mgr, {{"v", leaf_value}});
        for (int i = 0; i < 300000; ++i) group = make_group(mgr, {{"g", "x"}}, {child(mgr, "g", group)});
        return group;
    };
    const DCALC_LIBERTY_LEAF_STRING* a = chain("1");
    const DCALC_LIBERTY_LEAF_STRING* b = chain("1");
    const DCALC_LIBERTY_LEAF_STRING* c = chain("2");
    EXPECT_EQ(DCALC_LIBERTY_LEAF_STRING_OPS::hash(a), DCALC_LIBERTY_LEAF_STRING_OPS::hash(b));
    EXPECT_NE(DCALC_LIBERTY_LEAF_STRING_OPS::hash(a), DCALC_LIBERTY_LEAF_STRING_OPS::hash(c));
    EXPECT_TRUE(DCALC_LIBERTY_LEAF_STRING_OPS::equal(a, b));
    EXPECT_FALSE(DCALC_LIBERTY_LEAF_STRING_OPS::equal(a, c));
    EXPECT_EQ(a->m_children[0].hash(), b->m_children[0].hash());
    EXPECT_TRUE(a->m_children[0].equal(b->m_children[0]));
}

// root -> library -> {cell A -> pin X, cell B}, and a second root without children.
struct WALK_FIXTURE {
    DCALC_LIBERTY_DB_MGR mgr;
    DCALC_LIBERTY_LEAF_STRING* pin_x;
    DCALC_LIBERTY_LEAF_STRING* cell_a;
    DCALC_LIBERTY_LEAF_STRING* cell_b;
    DCALC_LIBERTY_LEAF_STRING* library;
    DCALC_LIBERTY_LEAF_STRING* root;
    DCALC_LIBERTY_LEAF_STRING* root2;
    WALK_FIXTURE() {
        pin_x = make_group(mgr, {{"pin", "X"}, {"direction", "output"}, {"area", "2"}});
        cell_a = make_group(mgr, {{"cell", "A"}, {"area", "1"}}, {child(mgr, "pin", pin_x)});
        cell_b = make_group(mgr, {{"cell", "B"}});
        library = make_group(mgr, {{"library", "lib"}}, {child(mgr, "cell", cell_a), child(mgr, "cell", cell_b)});
        root = make_group(mgr, {{"date", "today"}, {"date", "today"}}, {child(mgr, "library", library)});
        root2 = make_group(mgr, {{"cell", "top"}});
        mgr.m_roots = {root, root2};
    }
};

TEST(DcalcLibertyDfsIterator, VisitsEveryGroupInPreOrder) {
    WALK_FIXTURE f;
    DCALC_LIBERTY_DFS_ITERATOR it(f.mgr);
    std::vector<std::pair<const DCALC_LIBERTY_LEAF_STRING*, std::size_t>> seen;
    for (; !it.at_end(); it.advance()) seen.emplace_back(it.current_group(), it.depth());
    const std::vector<std::pair<const DCALC_LIBERTY_LEAF_STRING*, std::size_t>> expected = {
        {f.root, 0}, {f.library, 1}, {f.cell_a, 2}, {f.pin_x, 3}, {f.cell_b, 2}, {f.root2, 0}};
    EXPECT_EQ(seen, expected);

    DCALC_LIBERTY_DB_MGR empty;
    EXPECT_TRUE(DCALC_LIBERTY_DFS_ITERATOR(empty).at_end());
}

TEST(DcalcLibertyDfsIterator, AttributesAreFoundInnermostFirst) {
    WALK_FIXTURE f;
    DCALC_LIBERTY_DFS_ITERATOR it(f.mgr);
    while (it.current_group() != f.pin_x) it.advance();
    EXPECT_EQ(it.current_key()->get_string(), "pin");
    EXPECT_EQ(it["cell"].get_only_leaf().m_value->get_string(), "A");
    EXPECT_EQ(it["pin"].get_only_leaf().m_value->get_string(), "X");
    EXPECT_FLOAT_EQ(it["area"].get_float_value(0), 2.0f);  // the pin's hides the cell's
    EXPECT_EQ(it["date"].get_only_leaf().m_value->get_string(), "today");
    EXPECT_TRUE(it.exists("library"));
    EXPECT_FALSE(it.exists("bus"));
    // An absent name falls back to the root's empty entry, and does not make
    // the name exist for later queries.
    EXPECT_TRUE(it["bus"].m_key_values.empty());
    EXPECT_FALSE(it.exists("bus"));
    EXPECT_FALSE(f.root->leaf_exists("bus"));

    it.advance();
    EXPECT_EQ(it.current_group(), f.cell_b);
    EXPECT_FALSE(it.exists("direction"));
    EXPECT_EQ(it["cell"].get_only_leaf().m_value->get_string(), "B");
}

}  // namespace

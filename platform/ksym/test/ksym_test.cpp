// Tests of the symbol service: interning, namespaces, finalizing, scoped
// symbols, the predefined namespace numbers, and interning from many threads.
#include "platform/ksym/ksym.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "platform/msg/msg_internal_error.h"

namespace {

// A namespace no other test uses.
KSYM fresh_namespace(const std::string& tag) {
    static int s_counter = 0;
    return KSYM::use_namespace("ksym_test_" + tag + "_" + std::to_string(++s_counter));
}

TEST(Ksym, null_symbol) {
    KSYM null;
    EXPECT_TRUE(null.is_null());
    EXPECT_EQ(null.get_id(), 0u);
    EXPECT_EQ(null, KSYM::NULL_VALUE);
    EXPECT_EQ(KSYM::from_id(0), KSYM::NULL_VALUE);
    EXPECT_STREQ(null.cname(), "");
    EXPECT_EQ(null.get_full_name(), "");
    EXPECT_TRUE(null.get_namespace().is_null());
    EXPECT_FALSE(null.is_namespace());
    EXPECT_EQ(std::hash<KSYM>{}(null), 0u);
    // The null symbol is no namespace: interning in it is an internal error.
    EXPECT_THROW(KSYM::use(KSYM::NULL_VALUE, "x"), MSG_INTERNAL_ERROR_EXCEPTION);
    EXPECT_THROW(KSYM::get(KSYM::NULL_VALUE, "x"), MSG_INTERNAL_ERROR_EXCEPTION);
    EXPECT_THROW(KSYM::finalize_namespace(KSYM::NULL_VALUE, true), MSG_INTERNAL_ERROR_EXCEPTION);
}

TEST(Ksym, value_type) {
    static_assert(sizeof(KSYM) == 4);
    static_assert(std::is_trivially_copyable_v<KSYM>);
    KSYM ns = fresh_namespace("value");
    KSYM a = KSYM::use(ns, "a");
    KSYM b = KSYM::use(ns, "b");
    EXPECT_NE(a, b);
    EXPECT_TRUE(a < b);  // ids follow creation order
    EXPECT_EQ(KSYM::from_id(a.get_id()), a);
    EXPECT_EQ(std::hash<KSYM>{}(a), a.get_id());
    std::unordered_set<KSYM> set{a, b, a};
    EXPECT_EQ(set.size(), 2u);
}

TEST(Ksym, use_and_get) {
    KSYM ns = fresh_namespace("use");
    EXPECT_TRUE(KSYM::get(ns, "lab").is_null());
    EXPECT_TRUE(KSYM::get(ns, "lab").is_null());  // get() does not add
    KSYM lab = KSYM::use(ns, "lab");
    EXPECT_FALSE(lab.is_null());
    EXPECT_EQ(KSYM::use(ns, "lab"), lab);
    EXPECT_EQ(KSYM::get(ns, "lab"), lab);
    EXPECT_EQ(KSYM::use(ns, std::string("lab")), lab);
    EXPECT_STREQ(lab.cname(), "lab");
    EXPECT_EQ(lab.cname(), KSYM::use(ns, "lab").cname());  // one stable text per symbol
    EXPECT_EQ(lab.get_namespace(), ns);
    EXPECT_FALSE(lab.is_namespace());
    EXPECT_EQ(lab.get_full_name(), std::string(ns.cname()) + "::lab");
    std::ostringstream os;
    os << lab;
    EXPECT_EQ(os.str(), "lab");
    // Only namespace symbols are namespaces.
    EXPECT_THROW(KSYM::use(lab, "x"), MSG_INTERNAL_ERROR_EXCEPTION);
    EXPECT_THROW(KSYM::get(lab, "x"), MSG_INTERNAL_ERROR_EXCEPTION);
}

TEST(Ksym, get_all_answers_as_get) {
    // Present and absent names, empty and long ones, the same name twice and
    // a name of another namespace, over more names than one batch holds.
    KSYM ns = fresh_namespace("get_all");
    KSYM other = fresh_namespace("get_all_other");
    (void)KSYM::use(other, "elsewhere");
    std::vector<std::string> texts{"", "elsewhere", std::string(300, 'q'), "n7", "n7"};
    for (int i = 0; i < 150; ++i) texts.push_back("n" + std::to_string(i));
    for (std::size_t i = 0; i < texts.size(); i += 3) (void)KSYM::use(ns, texts[i]);
    std::vector<std::string_view> names(texts.begin(), texts.end());
    std::vector<KSYM> symbols(names.size(), KSYM::from_id(1));
    KSYM::get_all(ns, names.data(), names.size(), symbols.data());
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(symbols[i], KSYM::get(ns, names[i])) << texts[i];
    EXPECT_FALSE(symbols[0].is_null());
    EXPECT_TRUE(symbols[1].is_null());
    KSYM::get_all(ns, nullptr, 0, nullptr);
    EXPECT_THROW(KSYM::get_all(symbols[0], names.data(), 1, symbols.data()), MSG_INTERNAL_ERROR_EXCEPTION);
}

TEST(Ksym, empty_and_odd_names) {
    KSYM ns = fresh_namespace("odd");
    KSYM empty = KSYM::use(ns, "");
    EXPECT_FALSE(empty.is_null());
    EXPECT_STREQ(empty.cname(), "");
    EXPECT_EQ(KSYM::get(ns, ""), empty);
    // An empty text without storage (a null SQL column, a default view) is the same name.
    EXPECT_EQ(KSYM::use(ns, std::string_view()), empty);
    std::string long_name(100000, 'x');
    KSYM big = KSYM::use(ns, long_name);
    EXPECT_EQ(big.cname(), long_name);
    EXPECT_EQ(KSYM::use(ns, "b0leout[0]").cname(), std::string("b0leout[0]"));
    EXPECT_NE(KSYM::use(ns, "Lab"), KSYM::use(ns, "lab"));  // case-sensitive
}

TEST(Ksym, namespaces_keep_equal_names_apart) {
    KSYM ns1 = fresh_namespace("apart");
    KSYM ns2 = fresh_namespace("apart");
    KSYM a1 = KSYM::use(ns1, "same");
    KSYM a2 = KSYM::use(ns2, "same");
    EXPECT_NE(a1, a2);
    EXPECT_STREQ(a1.cname(), "same");
    EXPECT_STREQ(a2.cname(), "same");
    EXPECT_EQ(a1.get_namespace(), ns1);
    EXPECT_EQ(a2.get_namespace(), ns2);
    EXPECT_TRUE(KSYM::get(ns2, "only_in_1").is_null());
    KSYM::use(ns1, "only_in_1");
    EXPECT_TRUE(KSYM::get(ns2, "only_in_1").is_null());
    // A namespace named like a symbol is a different symbol, in the root namespace.
    KSYM as_ns = KSYM::use_namespace("same");
    EXPECT_NE(as_ns, a1);
    EXPECT_TRUE(as_ns.is_namespace());
    EXPECT_TRUE(as_ns.get_namespace().is_null());
    EXPECT_EQ(as_ns.get_full_name(), "same");  // a namespace's full name is its name alone
    EXPECT_EQ(KSYM::use_namespace("same"), as_ns);
}

TEST(Ksym, predefined_namespaces) {
    struct ROW {
        KSYM_NAMESPACE_ENUM value;
        std::uint32_t number;
        const char* name;
    };
    const ROW rows[] = {
        {KSYM_NAMESPACE_BCM, 1, "BCM"},
        {KSYM_NAMESPACE_ATOM_METADATA, 4, "ATOM_METADATA"},
        {KSYM_NAMESPACE_U2B, 5, "U2B"},
        {KSYM_NAMESPACE_CGA_PARAM, 7, "CGA_PARAM"},
        {KSYM_NAMESPACE_DB_INPUT_PORT_TYPE, 8, "DB_INPUT_PORT_TYPE"},
        {KSYM_NAMESPACE_DB_OUTPUT_PORT_TYPE, 9, "DB_OUTPUT_PORT_TYPE"},
        {KSYM_NAMESPACE_CDB_ATOM_TYPE, 10, "CDB_ATOM_TYPE"},
        {KSYM_NAMESPACE_CDB_ATOM_BASIC_TYPE, 11, "CDB_ATOM_BASIC_TYPE"},
        {KSYM_NAMESPACE_DEV_LOCATION_ELEMENT, 12, "DEV_LOCATION_ELEMENT"},
        {KSYM_NAMESPACE_FF_IMPLEMENTATION, 13, "FF_IMPLEMENTATION"},
        {KSYM_NAMESPACE_REGISTER, 14, "REGISTER"},
    };
    for (const ROW& row : rows) {
        EXPECT_EQ(static_cast<std::uint32_t>(row.value), row.number);
        EXPECT_STREQ(ksym_get_debug_string(row.value), row.name);
        KSYM ns = KSYM::from_id(row.number);
        EXPECT_TRUE(ns.is_namespace()) << row.name;
        EXPECT_STREQ(ns.cname(), row.name);
        EXPECT_EQ(KSYM::use_namespace(ksym_get_debug_string(row.value)), ns) << row.name;
    }
    // Every number below the count is a namespace, the reserved ones included.
    for (std::uint32_t k = 1; k < KSYM_NAMESPACE_COUNT; ++k) {
        auto value = static_cast<KSYM_NAMESPACE_ENUM>(k);
        EXPECT_EQ(KSYM::use_namespace(ksym_get_debug_string(value)), KSYM::from_id(k));
    }
    EXPECT_THROW(ksym_get_debug_string(static_cast<KSYM_NAMESPACE_ENUM>(0)), MSG_INTERNAL_ERROR_EXCEPTION);
    EXPECT_THROW(ksym_get_debug_string(KSYM_NAMESPACE_COUNT), MSG_INTERNAL_ERROR_EXCEPTION);
    // The atom-parameter namespace as the atom netlist finds it (by the debug string of value 7).
    KSYM cga = KSYM::use_namespace(ksym_get_debug_string(static_cast<KSYM_NAMESPACE_ENUM>(7)));
    KSYM param = KSYM::use(cga, "INT_COMPLEMENT_IO_ID");
    EXPECT_EQ(param, KSYM_SCOPED_SYMBOL<CGA_PARAM_NAMESPACE>("INT_COMPLEMENT_IO_ID").get_symbol());
    EXPECT_EQ(param.get_full_name(), "CGA_PARAM::INT_COMPLEMENT_IO_ID");
}

TEST(Ksym, unknown_id_is_an_internal_error) {
    KSYM bogus = KSYM::from_id(0xfffffff0u);
    EXPECT_THROW(bogus.cname(), MSG_INTERNAL_ERROR_EXCEPTION);
    EXPECT_THROW(bogus.get_namespace(), MSG_INTERNAL_ERROR_EXCEPTION);
    EXPECT_THROW(KSYM::use(bogus, "x"), MSG_INTERNAL_ERROR_EXCEPTION);
}

TEST(Ksym, finalize_rule) {
    KSYM ns = fresh_namespace("final");
    KSYM before = KSYM::use(ns, "before");
    EXPECT_FALSE(KSYM::namespace_is_finalized(ns));
    KSYM::finalize_namespace(ns, true);
    EXPECT_TRUE(KSYM::namespace_is_finalized(ns));
    // Existing names still resolve, through use() and get().
    EXPECT_EQ(KSYM::use(ns, "before"), before);
    EXPECT_EQ(KSYM::get(ns, "before"), before);
    // Looking up an absent name is fine; adding it is not.
    EXPECT_TRUE(KSYM::get(ns, "after").is_null());
    EXPECT_THROW(KSYM::use(ns, "after"), MSG_INTERNAL_ERROR_EXCEPTION);
    EXPECT_TRUE(KSYM::get(ns, "after").is_null());
    // Other namespaces are not affected.
    KSYM other = fresh_namespace("final_other");
    EXPECT_FALSE(KSYM::use(other, "after").is_null());
    // Reopened, the namespace takes new names again.
    KSYM::finalize_namespace(ns, false);
    EXPECT_FALSE(KSYM::namespace_is_finalized(ns));
    KSYM after = KSYM::use(ns, "after");
    EXPECT_EQ(KSYM::get(ns, "after"), after);
    EXPECT_THROW(KSYM::finalize_namespace(before, true), MSG_INTERNAL_ERROR_EXCEPTION);
    EXPECT_THROW(KSYM::namespace_is_finalized(before), MSG_INTERNAL_ERROR_EXCEPTION);
}

TEST(Ksym, scoped_symbol) {
    using IPORT = KSYM_SCOPED_SYMBOL<DB_INPUT_PORT_TYPE_NAMESPACE>;
    using OPORT = KSYM_SCOPED_SYMBOL<DB_OUTPUT_PORT_TYPE_NAMESPACE>;
    static_assert(sizeof(IPORT) == 4);
    static_assert(std::is_trivially_copyable_v<IPORT>);

    IPORT null;
    EXPECT_TRUE(null.is_null());
    EXPECT_EQ(null, IPORT::NULL_VALUE);
    EXPECT_EQ(null, KSYM::NULL_VALUE);
    EXPECT_STREQ(null.cname(), "");

    IPORT dataa("DB_IPORT_DATAA");
    KSYM in_ns = KSYM::from_id(KSYM_NAMESPACE_DB_INPUT_PORT_TYPE);
    EXPECT_EQ(IPORT::get_namespace_symbol(), in_ns);
    EXPECT_EQ(dataa.get_symbol(), KSYM::get(in_ns, "DB_IPORT_DATAA"));  // interned into its namespace
    EXPECT_STREQ(dataa.cname(), "DB_IPORT_DATAA");
    KSYM plain = dataa;
    EXPECT_EQ(plain, dataa);
    EXPECT_EQ(dataa, plain);
    EXPECT_EQ(IPORT(plain), dataa);
    EXPECT_EQ(IPORT(std::string("DB_IPORT_DATAA")), dataa);
    EXPECT_EQ(std::hash<IPORT>{}(dataa), std::hash<KSYM>{}(plain));
    IPORT datab("DB_IPORT_DATAB");
    EXPECT_NE(dataa, datab);
    EXPECT_TRUE(dataa < datab);
    EXPECT_TRUE(plain < datab);

    // Converting a plain symbol is checked; null converts to any namespace.
    EXPECT_NO_THROW(OPORT(KSYM::NULL_VALUE));
    EXPECT_THROW(OPORT{plain}, MSG_INTERNAL_ERROR_EXCEPTION);
    EXPECT_THROW(KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>{in_ns}, MSG_INTERNAL_ERROR_EXCEPTION);  // a namespace symbol
    OPORT same_text("DB_IPORT_DATAA");
    EXPECT_NE(same_text.get_symbol(), plain);  // other namespace, other symbol
    KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> lab("lab");
    EXPECT_EQ(lab.get_symbol(), KSYM::use(KSYM::use_namespace("BCM"), "lab"));
    EXPECT_EQ(lab.get_full_name(), "BCM::lab");
    std::ostringstream os;
    os << lab;
    EXPECT_EQ(os.str(), "lab");
}

TEST(Ksym, scoped_symbol_error_text) {
    KSYM ns = fresh_namespace("text");
    KSYM sym = KSYM::use(ns, "stray");
    try {
        KSYM_SCOPED_SYMBOL<DEV_LOCATION_ELEMENT_NAMESPACE> s(sym);
        FAIL() << "no internal error";
    } catch (const MSG_INTERNAL_ERROR_EXCEPTION& e) {
        std::string text = e.what();
        EXPECT_NE(text.find("Symbol " + sym.get_full_name() + " does not belong to namespace DEV_LOCATION_ELEMENT"),
                  std::string::npos)
            << text;
    }
}

// 8 threads intern the same 10k names, each in its own order: every thread
// must see the same id per name, ids must be distinct per name, and every
// symbol's text must give back its name.
TEST(Ksym, same_ids_from_many_threads) {
    constexpr int THREADS = 8;
    constexpr int NAMES = 10000;
    KSYM ns = fresh_namespace("threads");
    std::vector<std::string> names;
    for (int i = 0; i < NAMES; ++i) names.push_back("name_" + std::to_string(i * 7919));

    std::vector<std::vector<KSYM>> seen(THREADS, std::vector<KSYM>(NAMES));
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([&, t] {
            std::vector<int> order(NAMES);
            for (int i = 0; i < NAMES; ++i) order[i] = i;
            std::mt19937 rng(static_cast<unsigned>(t) * 12345u + 1u);
            if (t != 0) std::shuffle(order.begin(), order.end(), rng);
            for (int i : order) {
                seen[t][i] = KSYM::use(ns, names[i]);
                // A lock-free reader in the middle of the writers.
                if ((i & 63) == 0) {
                    EXPECT_EQ(KSYM::get(ns, names[i]), seen[t][i]);
                }
            }
        });
    }
    for (auto& th : threads) th.join();

    std::unordered_set<KSYM> distinct;
    for (int i = 0; i < NAMES; ++i) {
        for (int t = 1; t < THREADS; ++t) ASSERT_EQ(seen[t][i], seen[0][i]) << names[i];
        EXPECT_EQ(seen[0][i].cname(), names[i]);
        EXPECT_EQ(seen[0][i].get_namespace(), ns);
        EXPECT_EQ(KSYM::get(ns, names[i]), seen[0][i]);
        distinct.insert(seen[0][i]);
    }
    EXPECT_EQ(distinct.size(), static_cast<std::size_t>(NAMES));
}

// Many namespaces and names at once, created from many threads: growth of
// every shard while others read.
TEST(Ksym, concurrent_namespaces_and_growth) {
    constexpr int THREADS = 8;
    constexpr int PER_THREAD = 20000;
    std::vector<std::thread> threads;
    std::vector<std::vector<KSYM>> made(THREADS);
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([&, t] {
            KSYM ns = KSYM::use_namespace("ksym_test_growth_" + std::to_string(t));
            for (int i = 0; i < PER_THREAD; ++i) {
                KSYM s = KSYM::use(ns, "n" + std::to_string(i));
                made[t].push_back(s);
                KSYM shared = KSYM::use(KSYM::from_id(KSYM_NAMESPACE_RESERVED_6), "shared" + std::to_string(i % 500));
                EXPECT_EQ(shared.get_namespace().get_id(), static_cast<std::uint32_t>(KSYM_NAMESPACE_RESERVED_6));
            }
        });
    }
    for (auto& th : threads) th.join();
    for (int t = 0; t < THREADS; ++t) {
        KSYM ns = KSYM::get(KSYM::use_namespace("ksym_test_growth_" + std::to_string(t)), "n0").get_namespace();
        for (int i = 0; i < PER_THREAD; ++i) {
            ASSERT_EQ(KSYM::get(ns, "n" + std::to_string(i)), made[t][i]);
            ASSERT_EQ(made[t][i].cname(), "n" + std::to_string(i));
        }
    }
}

}  // namespace

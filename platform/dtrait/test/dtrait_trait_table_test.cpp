// The process-wide trait table: definitions, typed values, per-object removal,
// bulk removal, copying, threads; and the hybrid mutex's tracker registry.
#include "platform/dtrait/dtrait_trait_table.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "ktl/ktl_hybrid_mutex_registry.h"
#include "platform/msg/msg_internal_error.h"

namespace {

using DTRAIT::TYPE_ENUM;
using DEFINITION = DTRAIT::DETAIL::DEFINITION;

// Each test names its own classes, so tests do not see each other's values.
struct CLASS_A {};
struct CLASS_B {};

// Definitions and values outlive the test that made them, because every call here reaches one
// process-wide object. Tests stay apart only by passing their own class types.
DTRAIT::TRAIT_TABLE& table() { return DTRAIT::GLOBAL_TRAIT_TABLE_ACCESSOR::get(); }

// Looks up or creates the definition for class T, with the kind E fixed at compile time. The bool
// tells whether this call created it. The key is the class plus category, group and name, so a
// repeat call gives the same definition and false.
template <typename T, TYPE_ENUM E>
std::pair<DEFINITION, bool> define(std::string group, std::string name, std::uint32_t category = 1) {
    // The attributes are left at their defaults, and a definition made this way has no default
    // value: default_value_impl gives nullopt for it in EveryKindRoundTrips.
    return table().find_or_create_definition_impl<E>(KTL::CTTI::type_id<T>(),
                                                     DCL_TRAIT_NAME(category, std::move(group), std::move(name)),
                                                     DTRAIT::DEFINITION_ATTRIBUTES{});
}

// Runs fn and turns the internal error it raises into its condition text, so a test can compare
// the exact message. An exception of another type passes through to the test.
std::string internal_error_text(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const MSG_INTERNAL_ERROR_EXCEPTION& e) {
        // EXPECT does not leave the function, so the text is still returned when the tag differs.
        EXPECT_EQ(e.get_module_tag(), "DTRAIT");
        return e.get_condition_text();
    }
    // A marker instead of an empty string: a call that unexpectedly succeeds then shows up plainly
    // in the failed comparison.
    return "(no internal error)";
}

TEST(DtraitTraitTable, OneDefinitionPerClassAndName) {
    struct C {};
    struct D {};
    auto [first, created] = define<C, TYPE_ENUM::STRING>("G", "x");
    EXPECT_TRUE(created);
    // Id 0 is not given to a real definition; MisusedDefinitionsAreInternalErrors relies on this
    // when it uses 0 as an unknown id.
    EXPECT_NE(first.id(), 0u);
    EXPECT_EQ(first.table_id(), DEFINITION::global_table_id());
    EXPECT_EQ(&DTRAIT::GLOBAL_TRAIT_TABLE_ACCESSOR::get(), &table());

    auto again = define<C, TYPE_ENUM::STRING>("G", "x");
    EXPECT_EQ(again.first, first);
    EXPECT_FALSE(again.second);
    // Any part of the name, or the class, makes another definition.
    EXPECT_NE((define<C, TYPE_ENUM::STRING>("G", "y").first), first);
    EXPECT_NE((define<C, TYPE_ENUM::STRING>("H", "x").first), first);
    EXPECT_NE((define<C, TYPE_ENUM::STRING>("G", "x", 7).first), first);
    EXPECT_NE((define<D, TYPE_ENUM::STRING>("G", "x").first), first);

    EXPECT_EQ(first.name(), DCL_TRAIT_NAME(1, "G", "x"));
    EXPECT_EQ(first.name().get_basename_str(), "x");
    EXPECT_EQ(table().definition_type(first), TYPE_ENUM::STRING);

    // Four definitions belong to C: G/x, G/y, H/x, and G/x in category 7. The repeated define
    // added none and the one for D is listed under D. The definition made first comes first.
    const std::vector<DEFINITION> all = table().all_definitions_impl(KTL::CTTI::type_id<C>());
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0], first);
    // Asking about a class that has no definitions is allowed and gives an empty list, not an
    // internal error.
    EXPECT_TRUE(table().all_definitions_impl(KTL::CTTI::type_id<struct NEVER_USED>()).empty());

    // The kind is not part of the key, so this finds the STRING definition and is refused instead
    // of making a second one. The message names the existing kind first, then the requested one.
    EXPECT_THAT(internal_error_text([] { define<C, TYPE_ENUM::LONG>("G", "x"); }),
                ::testing::HasSubstr("has value type STRING, not LONG"))
        << "the same name with another kind";
}

TEST(DtraitTraitTable, EveryKindRoundTrips) {
    struct C {};
    // All seven kinds share one object key, so a value must be found by definition and key
    // together.
    const std::uint64_t key = 0x1000;
    const DEFINITION b = define<C, TYPE_ENUM::BOOL>("K", "bool").first;
    const DEFINITION i = define<C, TYPE_ENUM::INT>("K", "int").first;
    const DEFINITION l = define<C, TYPE_ENUM::LONG>("K", "long").first;
    const DEFINITION f = define<C, TYPE_ENUM::FLOAT>("K", "float").first;
    const DEFINITION d = define<C, TYPE_ENUM::DOUBLE>("K", "double").first;
    const DEFINITION s = define<C, TYPE_ENUM::STRING>("K", "string").first;
    const DEFINITION a = define<C, TYPE_ENUM::BYTE_ARRAY>("K", "bytes").first;
    const std::vector<unsigned char> bytes = {0, 255, 7};
    // The length is passed because construction from a plain C string would stop at the NUL: 4
    // characters, the NUL and 3 more make 8.
    const std::string text("with\0nul", 8);

    table().set_value_impl<TYPE_ENUM::BOOL>(b, key, true);
    table().set_value_impl<TYPE_ENUM::INT>(i, key, -5);
    // All 64 bits are set, so a LONG that went through a narrower type would come back changed.
    table().set_value_impl<TYPE_ENUM::LONG>(l, key, 0xFFFFFFFFFFFFFFFFull);
    // 1.5 and -2.25 are exact in binary floating point, so the reads below may compare with plain
    // equality.
    table().set_value_impl<TYPE_ENUM::FLOAT>(f, key, 1.5f);
    table().set_value_impl<TYPE_ENUM::DOUBLE>(d, key, -2.25);
    table().set_value_impl<TYPE_ENUM::STRING>(s, key, text);
    table().set_value_impl<TYPE_ENUM::BYTE_ARRAY>(a, key, bytes);

    EXPECT_EQ(table().get_value_impl<TYPE_ENUM::BOOL>(b, key), true);
    EXPECT_EQ(table().get_value_impl<TYPE_ENUM::INT>(i, key), -5);
    EXPECT_EQ(table().get_value_impl<TYPE_ENUM::LONG>(l, key), 0xFFFFFFFFFFFFFFFFull);
    EXPECT_EQ(table().get_value_impl<TYPE_ENUM::FLOAT>(f, key), 1.5f);
    EXPECT_EQ(table().get_value_impl<TYPE_ENUM::DOUBLE>(d, key), -2.25);
    EXPECT_EQ(table().get_value_impl<TYPE_ENUM::STRING>(s, key), text);
    EXPECT_EQ(table().get_value_impl<TYPE_ENUM::BYTE_ARRAY>(a, key), bytes);
    EXPECT_EQ(table().get_value_impl<TYPE_ENUM::INT>(i, key + 1), std::nullopt);
    EXPECT_EQ(table().default_value_impl<TYPE_ENUM::INT>(i), std::nullopt);

    // Setting replaces; the object keeps one value per definition, in first-set order.
    table().set_value_impl<TYPE_ENUM::STRING>(s, key, "replaced");
    // The order of setting was b, i, l, f, d, s, a, which puts s at index 5. Setting it again
    // changes the value in place: the size stays 7 and the index stays 5.
    const auto listed = table().object_values_impl(KTL::CTTI::type_id<C>(), key);
    ASSERT_EQ(listed.size(), 7u);
    EXPECT_EQ(listed[5].first, s);
    EXPECT_EQ(std::get<std::string>(listed[5].second), "replaced");
    EXPECT_EQ(listed[0].first, b);

    // The result tells whether a value was there, so the second removal gives false. That leaves 7
    // - 1 = 6 values for reset_values_impl to count, and then 0.
    EXPECT_TRUE(table().reset_value_impl<TYPE_ENUM::INT>(i, key));
    EXPECT_FALSE(table().reset_value_impl<TYPE_ENUM::INT>(i, key));
    EXPECT_EQ(table().reset_values_impl(KTL::CTTI::type_id<C>(), key), 6u);
    EXPECT_EQ(table().reset_values_impl(KTL::CTTI::type_id<C>(), key), 0u);
}

TEST(DtraitTraitTable, MisusedDefinitionsAreInternalErrors) {
    struct C {};
    const DEFINITION s = define<C, TYPE_ENUM::STRING>("M", "s").first;
    EXPECT_EQ(internal_error_text([&] { table().set_value_impl<TYPE_ENUM::LONG>(s, 1, 2); }),
              "Trait definition M/s has value type STRING, used as LONG");
    EXPECT_EQ(internal_error_text([&] { table().get_value_impl<TYPE_ENUM::LONG>(s, 1); }),
              "Trait definition M/s has value type STRING, used as LONG");
    // The id is valid but the table id is not the global one. The reported text is the failed
    // condition itself, so this expectation changes if that condition is reworded.
    EXPECT_EQ(internal_error_text([&] { table().get_value_impl<TYPE_ENUM::STRING>(DEFINITION(s.id(), 99), 1); }),
              "definition.table_id() == DTRAIT::DETAIL::DEFINITION::global_table_id()");
    // One id that is not handed out and one far above any the tests create. Both carry the right
    // table id, so it is the lookup of the id that refuses them.
    for (std::uint64_t bad_id : {std::uint64_t{0}, std::uint64_t{1} << 40}) {
        const DEFINITION unknown(bad_id, DEFINITION::global_table_id());
        // An unknown definition is an error even for a removal, which for a known definition
        // without a value would just return false.
        EXPECT_EQ(internal_error_text([&] { table().reset_value_impl<TYPE_ENUM::STRING>(unknown, 1); }),
                  "Unknown trait definition " + std::to_string(bad_id));
        EXPECT_NE(internal_error_text([&] { (void)unknown.name(); }), "(no internal error)");
    }
}

// Both classes use the same group, name and key 77, so only the class can tell the two values
// apart. Removing the value of CLASS_A must leave the 2 of CLASS_B readable.
TEST(DtraitTraitTable, EqualKeysOfTwoClassesNeverMix) {
    const DEFINITION a = define<CLASS_A, TYPE_ENUM::INT>("X", "v").first;
    const DEFINITION b = define<CLASS_B, TYPE_ENUM::INT>("X", "v").first;
    table().set_value_impl<TYPE_ENUM::INT>(a, 77, 1);
    table().set_value_impl<TYPE_ENUM::INT>(b, 77, 2);
    EXPECT_EQ(table().reset_values_impl(KTL::CTTI::type_id<CLASS_A>(), 77), 1u);
    EXPECT_EQ(table().get_value_impl<TYPE_ENUM::INT>(b, 77), 2);
    EXPECT_EQ(table().reset_values_impl(KTL::CTTI::type_id<CLASS_B>(), 77), 1u);
    EXPECT_EQ(table().reset_values_impl(KTL::CTTI::type_id<struct NO_SUCH_CLASS>(), 77), 0u);
}

TEST(DtraitTraitTable, BulkResetCountsEachValueOnce) {
    struct C {};
    struct OTHER {};
    const DEFINITION x = define<C, TYPE_ENUM::LONG>("B", "x").first;
    const DEFINITION y = define<C, TYPE_ENUM::LONG>("B", "y").first;
    const DEFINITION o = define<OTHER, TYPE_ENUM::LONG>("B", "x").first;
    std::vector<std::uint64_t> keys;
    // Each of the 500 objects gets x and, under the same key for the other class, o; every fifth
    // also gets y. Only the first 400 keys are listed for removal.
    for (std::uint64_t k = 1; k <= 500; ++k) {
        const std::uint64_t key = k * 64;
        table().set_value_impl<TYPE_ENUM::LONG>(x, key, k);
        if (k % 5 == 0) table().set_value_impl<TYPE_ENUM::LONG>(y, key, k);
        table().set_value_impl<TYPE_ENUM::LONG>(o, key, k);
        if (k <= 400) keys.push_back(key);
    }
    keys.push_back(keys.front());  // a key twice
    keys.push_back(99999999);      // a key without values
    // The 400 listed objects hold 400 x values and 400 / 5 = 80 y values. The repeated key finds
    // its values already gone and the unknown key has none, so neither adds to the 480.
    EXPECT_EQ(table().bulk_reset_values_impl(KTL::CTTI::type_id<C>(), keys), 400u + 80u);
    EXPECT_EQ(table().get_value_impl<TYPE_ENUM::LONG>(x, 64), std::nullopt);
    EXPECT_EQ(table().get_value_impl<TYPE_ENUM::LONG>(x, 401 * 64), 401u) << "not listed";
    EXPECT_EQ(table().get_value_impl<TYPE_ENUM::LONG>(o, 64), 1u) << "another class";
    EXPECT_EQ(table().bulk_reset_values_impl(KTL::CTTI::type_id<C>(), std::vector<std::uint64_t>{}), 0u);
}

TEST(DtraitTraitTable, CopyMergesIntoTheDestination) {
    struct C {};
    const DEFINITION x = define<C, TYPE_ENUM::STRING>("C", "x").first;
    const DEFINITION y = define<C, TYPE_ENUM::STRING>("C", "y").first;
    const DEFINITION z = define<C, TYPE_ENUM::STRING>("C", "z").first;
    table().set_value_impl<TYPE_ENUM::STRING>(x, 8, "x8");
    table().set_value_impl<TYPE_ENUM::STRING>(y, 8, "y8");
    table().set_value_impl<TYPE_ENUM::STRING>(y, 16, "y16");
    table().set_value_impl<TYPE_ENUM::STRING>(z, 16, "z16");
    // Object 8 holds x and y, object 16 holds y and z. The copy adds x, overwrites y and leaves z
    // alone. The result counts the values copied, 2, and not just the one that was new to the
    // destination.
    EXPECT_EQ(table().copy_values_impl(KTL::CTTI::type_id<C>(), 8, 16), 2u);
    EXPECT_EQ(table().get_value_impl<TYPE_ENUM::STRING>(x, 16), "x8");
    EXPECT_EQ(table().get_value_impl<TYPE_ENUM::STRING>(y, 16), "y8");
    EXPECT_EQ(table().get_value_impl<TYPE_ENUM::STRING>(z, 16), "z16");
    // Copying an object onto itself still counts its 2 values but must neither duplicate nor drop
    // them.
    EXPECT_EQ(table().copy_values_impl(KTL::CTTI::type_id<C>(), 8, 8), 2u);
    EXPECT_EQ(table().object_values_impl(KTL::CTTI::type_id<C>(), 8).size(), 2u);
    EXPECT_EQ(table().copy_values_impl(KTL::CTTI::type_id<C>(), 24, 8), 0u) << "a source without values";
    EXPECT_EQ(table().object_values_impl(KTL::CTTI::type_id<C>(), 8).size(), 2u);
}

TEST(DtraitTraitTable, RandomSetsAndRemovalsMatchAReference) {
    struct C {};
    const DEFINITION a = define<C, TYPE_ENUM::LONG>("R", "a").first;
    const DEFINITION b = define<C, TYPE_ENUM::LONG>("R", "b").first;
    // Enough objects that every shard's slot array fills, grows, and has
    // long probe runs for removals to shift back across.
    std::map<std::pair<std::uint64_t, int>, std::uint64_t> reference;
    std::uint64_t state = 12345;
    // A linear congruential generator whose unsigned arithmetic wraps modulo 2^64. The fixed seed
    // repeats the same run every time, and the draws below shift down to the high bits because the
    // low bits of such a generator have short periods.
    auto next = [&] { return state = state * 6364136223846793005ull + 1442695040888963407ull; };
    for (int step = 0; step < 100000; ++step) {
        const std::uint64_t key = (next() >> 33) % 20000 * 8;
        const int which = static_cast<int>((next() >> 40) % 2);
        const DEFINITION& def = which == 0 ? a : b;
        // Half of the steps set a value, a quarter remove one value and a quarter remove the whole
        // object, so removals keep hitting a table that is still filling.
        switch ((next() >> 50) % 4) {
            case 0:
            case 1:
                table().set_value_impl<TYPE_ENUM::LONG>(def, key, step);
                reference[{key, which}] = step;
                break;
            case 2:
                // erase by key returns 0 or 1, which matches the bool that tells whether the table
                // held the value.
                EXPECT_EQ(table().reset_value_impl<TYPE_ENUM::LONG>(def, key), reference.erase({key, which}) == 1);
                break;
            default: {
                // Between 0 and 2 values can go. ASSERT ends the test at the first disagreement
                // and prints the step, since table and reference would no longer describe the same
                // state afterwards.
                const std::size_t expected = reference.erase({key, 0}) + reference.erase({key, 1});
                ASSERT_EQ(table().reset_values_impl(KTL::CTTI::type_id<C>(), key), expected) << step;
            }
        }
    }
    std::size_t mismatches = 0;
    for (std::uint64_t key = 0; key < 20000 * 8; key += 8) {
        for (int which = 0; which < 2; ++which) {
            auto it = reference.find({key, which});
            const auto got = table().get_value_impl<TYPE_ENUM::LONG>(which == 0 ? a : b, key);
            // Without a reference entry the table must have no value. With one, comparing the
            // optional to the number also counts an empty optional as a mismatch.
            if (it == reference.end() ? got.has_value() : got != it->second) ++mismatches;
        }
        // Cleaning up comes after both reads of this key, or the second would find nothing. It
        // also means that later keys are checked after the removal of all earlier ones.
        table().reset_values_impl(KTL::CTTI::type_id<C>(), key);
    }
    EXPECT_EQ(mismatches, 0u);
}

TEST(DtraitTraitTable, ThreadsSetAndReadTheirOwnObjects) {
    struct C {};
    const DEFINITION v = define<C, TYPE_ENUM::LONG>("T", "v").first;
    const DEFINITION s = define<C, TYPE_ENUM::STRING>("T", "s").first;
    constexpr int s_threads = 8;
    constexpr std::uint64_t s_objects = 2000;
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < s_threads; ++t) {
        threads.emplace_back([&, t] {
            // Definitions made while others read and write values.
            define<C, TYPE_ENUM::INT>("T", "made by " + std::to_string(t));
            for (std::uint64_t k = 0; k < s_objects; ++k) {
                // Threads get disjoint but interleaved keys: thread 3 at k = 2 uses (2 * 8 + 3) *
                // 16 = 304, and 320 belongs to thread 4.
                const std::uint64_t key = (k * s_threads + t) * 16;
                table().set_value_impl<TYPE_ENUM::LONG>(v, key, key + 1);
                table().set_value_impl<TYPE_ENUM::STRING>(s, key, std::to_string(key));
                // No other thread touches this key, so the value just set must be read back.
                // Failures go into an atomic counter that is checked once after the joins.
                if (table().get_value_impl<TYPE_ENUM::LONG>(v, key) != key + 1) wrong.fetch_add(1);
                // Even objects lose both of their values at once, so the count must be 2; odd
                // objects keep theirs for the final tally.
                if (k % 2 == 0 && table().reset_values_impl(KTL::CTTI::type_id<C>(), key) != 2) wrong.fetch_add(1);
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(wrong.load(), 0);
    // v and s plus one "made by" definition from each of the 8 threads make 10.
    EXPECT_EQ(table().all_definitions_impl(KTL::CTTI::type_id<C>()).size(), 2u + s_threads);
    std::size_t left = 0;
    for (std::uint64_t key = 0; key < s_objects * s_threads * 16; key += 16) {
        left += table().object_values_impl(KTL::CTTI::type_id<C>(), key).size();
    }
    // Each thread leaves its 1000 odd objects with 2 values, which is 2000 per thread and equals
    // s_objects. The INT definitions were given no values and add nothing.
    EXPECT_EQ(left, s_objects * s_threads);
}

TEST(DtraitTraitTable, PermissionCheckIsCountedAndRefusesUnnamedClasses) {
    struct C {};
    const KTL::CTTI::TYPE_INFO& type = KTL::CTTI::type_id<C>();
    EXPECT_EQ(table().permission_check_count(type), 0u);
    DTRAIT::DETAIL::check_permissions_for_enabling_dtrait(type);
    DTRAIT::DETAIL::check_permissions_for_enabling_dtrait(type);
    // The count is kept per class and grows with every check, including repeated ones. C is local
    // to this test, which is why it could start at 0.
    EXPECT_EQ(table().permission_check_count(type), 2u);
    EXPECT_EQ(
        internal_error_text([] { DTRAIT::DETAIL::check_permissions_for_enabling_dtrait(KTL::CTTI::TYPE_INFO{}); }),
        "Dynamic traits cannot be enabled on a class without a name");
}

TEST(KtlHybridMutexRegistry, EndedThreadsFreeTheirSlotsForTheNext) {
    auto& registry = KTL::DETAIL::HYBRID_SHARED_MUTEX_V2_REGISTRY::for_tag("DTRAIT_TEST_REGISTRY");
    EXPECT_EQ(&registry, &KTL::DETAIL::HYBRID_SHARED_MUTEX_V2_REGISTRY::for_tag("DTRAIT_TEST_REGISTRY"));
    // Being thread_local, &t_slot names a different variable in each thread below, and
    // registration fills in the caller's own. Being static, it can be used in the lambdas without
    // a capture.
    static thread_local std::atomic<void*>* t_slot = nullptr;
    int marker = 0;

    std::atomic<void*>* first_slot = nullptr;
    std::thread first([&] {
        first_slot = registry.register_calling_thread(&t_slot);
        EXPECT_EQ(t_slot, first_slot);
        EXPECT_EQ(registry.live_entry_count(), 1u);
        // Ends while still "holding" a mutex: the release must clear the slot.
        first_slot->store(&marker);
    });
    // The thread has fully ended once join returns, so its entry must be released by now. The
    // entry's memory stays with the registry, which is why first_slot can still be read here.
    first.join();
    EXPECT_EQ(registry.live_entry_count(), 0u);
    EXPECT_EQ(first_slot->load(), nullptr);

    std::thread second([&] {
        EXPECT_EQ(registry.register_calling_thread(&t_slot), first_slot) << "the freed entry is reused";
        // The third thread registers while the second is alive and holds the reused entry, so it
        // needs a new one. It is joined inside the second thread, which is then the only live
        // entry.
        std::thread third([&] { EXPECT_NE(registry.register_calling_thread(&t_slot), first_slot); });
        third.join();
        EXPECT_EQ(registry.live_entry_count(), 1u);
    });
    second.join();
    EXPECT_EQ(registry.live_entry_count(), 0u);
    // Three threads registered but at most two lived at once, so two entries were enough.
    EXPECT_EQ(registry.entries().size(), 2u);
}

}  // namespace

// Route-info rule parameters: the default content, the three forms of
// update_parameter with their refusals, copies and the memory estimate.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ddb/dspf/dspf_route_info_parameters.h"
#include "platform/dev/dsym.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

// The refusals are expected under the unit name of the route-info manager, although the parameters
// have a header of their own.
constexpr const char* UNIT = "ddb/dspf/dspf_route_info_manager";

// Turns a plain number into a kind, so the tests can use numbers that need no named enumerator,
// such as 100 + t or the out-of-range 0xFFFF.
DEV_ELEMENT_ENUM kind(unsigned value) { return static_cast<DEV_ELEMENT_ENUM>(value); }
// A list of kinds (a braced list of one kind would choose the count form).
using KINDS = std::vector<DEV_ELEMENT_ENUM>;

// These strings are the exact names handed to update_parameter. Index t here must mean the same
// table as index t in bit_tables: the update test loops over this array and uses t to index the
// other, so an entry added or moved in one list has to be added or moved in the other.
const char* const s_bit_tables[] = {"m_elem_is_dspf_type",
                                    "m_elem_has_fanin_and_fanout",
                                    "m_elem_has_fanout_only",
                                    "m_elem_has_fanout_only_ignore_single_fanout_case",
                                    "m_elem_has_fanin_from_or_fanout_to_core_routing",
                                    "m_elem_has_fanin_from_core_routing_and_fanout",
                                    "m_elem_has_fanin_from_or_fanout_to_core_routing_and_has_fanout",
                                    "m_elem_has_fanout_to_core_routing",
                                    "m_elem_has_fanout_and_no_illegal_fanin",
                                    "m_elem_has_fanin_and_fanout_but_single_fanin_has_fanin",
                                    "m_elem_has_fanin_and_fanout_but_single_fanout_does_not_dangle",
                                    "m_elem_is_blc_type",
                                    "m_elem_important_fanin",
                                    "m_elem_adjust_rtl_type",
                                    "m_elem_use_input_mux_name_types",
                                    "m_elem_use_top_level_name_types"};

// The bit-vector tables in the order of s_bit_tables.
std::vector<const KTL_BOOL_VECTOR*> bit_tables(const DSPF_ROUTE_INFO_PARAMETERS& p) {
    // The result holds pointers into p, so it must not outlive p. Reading through a pointer shows
    // the table's present content, not a snapshot.
    return {&p.m_elem_is_dspf_type,
            &p.m_elem_has_fanin_and_fanout,
            &p.m_elem_has_fanout_only,
            &p.m_elem_has_fanout_only_ignore_single_fanout_case,
            &p.m_elem_has_fanin_from_or_fanout_to_core_routing,
            &p.m_elem_has_fanin_from_core_routing_and_fanout,
            &p.m_elem_has_fanin_from_or_fanout_to_core_routing_and_has_fanout,
            &p.m_elem_has_fanout_to_core_routing,
            &p.m_elem_has_fanout_and_no_illegal_fanin,
            &p.m_elem_has_fanin_and_fanout_but_single_fanin_has_fanin,
            &p.m_elem_has_fanin_and_fanout_but_single_fanout_does_not_dangle,
            &p.m_elem_is_blc_type,
            &p.m_elem_important_fanin,
            &p.m_elem_adjust_rtl_type,
            &p.m_elem_use_input_mux_name_types,
            &p.m_elem_use_top_level_name_types};
}

// Counts by walking the set bits; the second iterator argument selects the start (false) or the
// end (true). Tests compare this count as well as a single bit, so that a stray extra bit is
// noticed.
std::uint32_t set_bits(const KTL_BOOL_VECTOR& bits) {
    std::uint32_t n = 0;
    for (KTL_BOOL_VECTOR::set_bit_iterator it(bits, false), end(bits, true); it != end; ++it) ++n;
    return n;
}

TEST(DspfRouteInfoParameters, DefaultObjectExpectsNothing) {
    const DSPF_ROUTE_INFO_PARAMETERS p;
    for (const KTL_BOOL_VECTOR* bits : bit_tables(p)) {
        // The bit tables have their full size from construction, which is why update_parameter can
        // set a bit without growing them.
        EXPECT_EQ(bits->size(), std::uint32_t(dsym_get_max_dev_element_enum()));
        EXPECT_EQ(set_bits(*bits), 0u);
    }
    // Unlike the clock tables, these two start with an explicit false entry per kind instead of
    // being empty.
    for (const auto* flags : {&p.m_core_route_element_types, &p.m_core_illegal_fanin_route_element_types}) {
        EXPECT_EQ(flags->size(), std::uint32_t(dsym_get_max_dev_element_enum()));
        // Samples the range up to its last kind: with 65535 kinds, 0xFFFE (65534) is present and
        // 0xFFFF (65535) is not. The lookup is asserted first because the next line dereferences
        // it.
        for (unsigned k : {0u, 1u, 300u, 0xFFFEu}) {
            ASSERT_NE(flags->find(kind(k)), flags->end());
            EXPECT_FALSE(flags->find(kind(k))->second);
        }
        EXPECT_EQ(flags->find(kind(0xFFFF)), flags->end());
    }
    // Sizes cannot be negative, so a sum of 0 means that each of the seven tables is empty.
    EXPECT_EQ(p.m_elem_expected_fanout_count.size() + p.m_elem_banned_fanout_res.size() +
                  p.m_elem_expected_fanout_res.size() + p.m_clock_route_element_types.size() +
                  p.m_clock_blc_route_element_types.size() + p.m_elem_use_input_mux_name.size() +
                  p.m_elem_use_top_level_name.size(),
              0u);
}

TEST(DspfRouteInfoParameters, EachFormChangesItsTablesOnly) {
    DSPF_ROUTE_INFO_PARAMETERS p;
    for (std::size_t t = 0; t < std::size(s_bit_tables); ++t) {
        // Each table gets a kind of its own: t = 0 sets bit 100, t = 15 sets bit 115. If an update
        // also reached a table later in the list, that table would count 2 bits instead of 1 when
        // its turn came.
        p.update_parameter(s_bit_tables[t], kind(100 + t));
        const std::vector<const KTL_BOOL_VECTOR*> bits = bit_tables(p);
        EXPECT_TRUE(bits[t]->test(100 + t)) << s_bit_tables[t];
        EXPECT_EQ(set_bits(*bits[t]), 1u) << s_bit_tables[t];
    }
    // The form without a value also serves the flag maps. The clock map starts empty and gains an
    // entry, so the absent kind 316 reads as false. The core map already has an entry for 271, so
    // that one flips to true and the size stays the same.
    p.update_parameter("m_clock_route_element_types", kind(315));
    p.update_parameter("m_core_route_element_types", kind(271));
    EXPECT_TRUE(dspf_kind_flag(p.m_clock_route_element_types, kind(315)));
    EXPECT_FALSE(dspf_kind_flag(p.m_clock_route_element_types, kind(316)));
    EXPECT_FALSE(dspf_kind_flag(p.m_clock_blc_route_element_types, kind(315)));
    EXPECT_TRUE(dspf_kind_flag(p.m_core_route_element_types, kind(271)));
    EXPECT_EQ(p.m_core_route_element_types.size(), std::uint32_t(dsym_get_max_dev_element_enum()));

    // The count form overwrites: after 2 and then 5 there is still one entry, and it holds 5.
    p.update_parameter("m_elem_expected_fanout_count", kind(300), 2u);
    p.update_parameter("m_elem_expected_fanout_count", kind(300), 5u);
    ASSERT_EQ(p.m_elem_expected_fanout_count.size(), 1u);
    EXPECT_EQ(p.m_elem_expected_fanout_count.find(kind(300))->second, 5u);

    // The list form appends and keeps duplicates: {302, 303} followed by {302} gives {302, 303,
    // 302}.
    p.update_parameter("m_elem_banned_fanout_res", kind(301), KINDS{kind(302), kind(303)});
    p.update_parameter("m_elem_banned_fanout_res", kind(301), KINDS{kind(302)});
    // An empty list leaves no entry behind, so the table's size stays 0. The vector type is
    // written out because a bare {} could also stand for a count of zero.
    p.update_parameter("m_elem_expected_fanout_res", kind(9), std::vector<DEV_ELEMENT_ENUM>{});
    EXPECT_EQ(p.m_elem_banned_fanout_res.find(kind(301))->second,
              (std::vector<DEV_ELEMENT_ENUM>{kind(302), kind(303), kind(302)}));
    EXPECT_EQ(p.m_elem_expected_fanout_res.size(), 0u);

    // Copies carry every table.
    const DSPF_ROUTE_INFO_PARAMETERS copy = p;
    // Bit 112 comes from the loop above: m_elem_important_fanin is at index 12 of s_bit_tables,
    // and 100 + 12 = 112. Reordering that list changes the bit to expect here.
    EXPECT_TRUE(copy.m_elem_important_fanin.test(112));
    EXPECT_EQ(copy.m_elem_banned_fanout_res.find(kind(301))->second.size(), 3u);
    EXPECT_TRUE(dspf_kind_flag(copy.m_clock_route_element_types, kind(315)));
}

TEST(DspfRouteInfoParameters, NamesOfNoTableOrOfAnotherFormAreRefused) {
    DSPF_ROUTE_INFO_PARAMETERS p;
    const std::vector<DEV_ELEMENT_ENUM> list{kind(1)};
    // The message repeats the name unchanged, so a trailing blank shows up in it and an empty name
    // leaves nothing after the colon and blank.
    const auto refused = [](const std::string& name) { return "Unrecognized parameter specified: " + name; };
    // A name is looked up only among the tables of the form being called: this table exists, but
    // it takes a count, so the form without a value refuses it.
    MSG_EXPECT_INTERNAL_ERROR_IN(p.update_parameter("m_elem_expected_fanout_count", kind(300)), "DSPF",
                                 refused("m_elem_expected_fanout_count"), UNIT);
    MSG_EXPECT_INTERNAL_ERROR_IN(p.update_parameter("m_elem_banned_fanout_res", kind(300)), "DSPF",
                                 refused("m_elem_banned_fanout_res"), UNIT);
    // This name is a prefix of the bit table m_elem_use_input_mux_name_types, so a match on the
    // beginning of a name would wrongly accept it.
    MSG_EXPECT_INTERNAL_ERROR_IN(p.update_parameter("m_elem_use_input_mux_name", kind(300)), "DSPF",
                                 refused("m_elem_use_input_mux_name"), UNIT);
    // The blank at the end is deliberate: names must match exactly and are not trimmed.
    MSG_EXPECT_INTERNAL_ERROR_IN(p.update_parameter("m_elem_is_dspf_type ", kind(300)), "DSPF",
                                 refused("m_elem_is_dspf_type "), UNIT);
    // The opposite direction: a bit table refuses a count, and below a flag map refuses a list.
    MSG_EXPECT_INTERNAL_ERROR_IN(p.update_parameter("m_elem_is_dspf_type", kind(300), 3u), "DSPF",
                                 refused("m_elem_is_dspf_type"), UNIT);
    MSG_EXPECT_INTERNAL_ERROR_IN(p.update_parameter("m_clock_route_element_types", kind(300), list), "DSPF",
                                 refused("m_clock_route_element_types"), UNIT);
    MSG_EXPECT_INTERNAL_ERROR_IN(p.update_parameter("", kind(300), list), "DSPF", refused(""), UNIT);
    // Nothing was changed by the refused calls.
    EXPECT_EQ(set_bits(p.m_elem_is_dspf_type), 0u);
    EXPECT_EQ(p.m_elem_expected_fanout_count.size(), 0u);
}

TEST(DspfRouteInfoParameters, AKindWithoutABitIsRefusedByTheBitTablesOnly) {
    DSPF_ROUTE_INFO_PARAMETERS p;
    // The 65535 kinds are numbered 0 to 65534, so 0xFFFE owns the last bit and 0xFFFF is the first
    // number without one.
    const DEV_ELEMENT_ENUM last = kind(0xFFFE);
    const DEV_ELEMENT_ENUM beyond = kind(0xFFFF);
    p.update_parameter("m_elem_is_blc_type", last);
    EXPECT_TRUE(p.m_elem_is_blc_type.test(0xFFFE));
    // The bound is checked before a bit is set, and the message gives the kind as a decimal number
    // together with the table's name.
    MSG_EXPECT_INTERNAL_ERROR_IN(p.update_parameter("m_elem_is_blc_type", beyond), "DSPF",
                                 "Element kind 65535 is not below the 65535 kinds of m_elem_is_blc_type", UNIT);
    // The table forms take any kind.
    p.update_parameter("m_clock_blc_route_element_types", beyond);
    // These tables are keyed by kind rather than indexed by it, so 65535 is an ordinary key for
    // them.
    p.update_parameter("m_elem_expected_fanout_count", beyond, 1u);
    p.update_parameter("m_elem_expected_fanout_res", beyond, KINDS{beyond});
    EXPECT_TRUE(dspf_kind_flag(p.m_clock_blc_route_element_types, beyond));
    EXPECT_EQ(p.m_elem_expected_fanout_res.find(beyond)->second.size(), 1u);
}

TEST(DspfRouteInfoParameters, MemoryEstimateCountsWordsBucketsAndEntries) {
    DSPF_ROUTE_INFO_PARAMETERS p;
    const std::size_t before = p.get_memory_usage();
    std::size_t words = 0;
    for (const KTL_BOOL_VECTOR* bits : bit_tables(p)) words += bits->allocated_words();
    // Bucket counts are read from the tables instead of written as numbers, because they depend on
    // the hash table's implementation.
    std::size_t buckets = p.m_elem_expected_fanout_count.bucket_count() + p.m_elem_banned_fanout_res.bucket_count() +
                          p.m_elem_expected_fanout_res.bucket_count() + p.m_core_route_element_types.bucket_count() +
                          p.m_core_illegal_fanin_route_element_types.bucket_count() +
                          p.m_clock_route_element_types.bucket_count() +
                          p.m_clock_blc_route_element_types.bucket_count() +
                          p.m_elem_use_input_mux_name.bucket_count() + p.m_elem_use_top_level_name.bucket_count();
    // The estimate is 4 bytes per allocated word, 8 per bucket and 16 per flag entry. Only the two
    // core maps hold entries by default, one per kind, hence the factor 2: with 65535 kinds that
    // part alone is 2097120 bytes.
    EXPECT_EQ(before, 4 * words + 8 * buckets + 16 * 2 * std::size_t(dsym_get_max_dev_element_enum()));
    p.update_parameter("m_elem_banned_fanout_res", kind(3), KINDS{kind(4), kind(5)});
    p.update_parameter("m_elem_expected_fanout_count", kind(3), 1u);
    // The list entry with two kinds and the count entry add 56 bytes together. There is no bucket
    // term in the sum, so the first insertion into either table must not change its bucket count.
    EXPECT_EQ(p.get_memory_usage(), before + 40 + 16);
}

}  // namespace

// The rule tables of a route-info build: default content, changes by name,
// memory estimate.
#include "ddb/dspf/dspf_route_info_parameters.h"

#include <array>
#include <string_view>

#include "ddb/dspf/dspf_check.h"
#include "platform/dev/dsym.h"
#include "platform/mem/mem_initializer.h"
#include "platform/zoltra/zoltra_fmt.h"

// Three static arrays pair table names with pointers to members, so construction, changes by name
// and the memory estimate can loop over the tables instead of spelling each one out. The
// constructor gives the bit vectors their size, and that size later bounds the kinds
// update_parameter accepts for them. Each update_parameter overload searches only the tables of
// its own form and ends in unrecognized() when the name is not among them. The two gid tables are
// in no array, so they cannot be changed by name.
#define DSPF_SOURCE_UNIT "ddb/dspf/dspf_route_info_manager"

namespace {

MEM_INITIALIZER s_mem_initializer("DSPF");

using PARAMETERS = DSPF_ROUTE_INFO_PARAMETERS;

// The tables update_parameter changes by name, per form.
struct BIT_TABLE {
    std::string_view m_name;
    // A pointer to member rather than to an object, so one constant array serves every instance
    // through this->*.
    KTL_BOOL_VECTOR PARAMETERS::*m_table;
};
// A bit vector missing here would stay unsized, be unknown to update_parameter and be left out of
// the memory estimate. The array size must match the rows: a count too large leaves a last entry
// with a null member pointer, which the constructor would then use.
constexpr std::array<BIT_TABLE, 16> s_bit_tables = {{
    {"m_elem_is_dspf_type", &PARAMETERS::m_elem_is_dspf_type},
    {"m_elem_has_fanin_and_fanout", &PARAMETERS::m_elem_has_fanin_and_fanout},
    {"m_elem_has_fanout_only", &PARAMETERS::m_elem_has_fanout_only},
    {"m_elem_has_fanout_only_ignore_single_fanout_case", &PARAMETERS::m_elem_has_fanout_only_ignore_single_fanout_case},
    {"m_elem_has_fanin_from_or_fanout_to_core_routing", &PARAMETERS::m_elem_has_fanin_from_or_fanout_to_core_routing},
    {"m_elem_has_fanin_from_core_routing_and_fanout", &PARAMETERS::m_elem_has_fanin_from_core_routing_and_fanout},
    {"m_elem_has_fanin_from_or_fanout_to_core_routing_and_has_fanout",
     &PARAMETERS::m_elem_has_fanin_from_or_fanout_to_core_routing_and_has_fanout},
    {"m_elem_has_fanout_to_core_routing", &PARAMETERS::m_elem_has_fanout_to_core_routing},
    {"m_elem_has_fanout_and_no_illegal_fanin", &PARAMETERS::m_elem_has_fanout_and_no_illegal_fanin},
    {"m_elem_has_fanin_and_fanout_but_single_fanin_has_fanin",
     &PARAMETERS::m_elem_has_fanin_and_fanout_but_single_fanin_has_fanin},
    {"m_elem_has_fanin_and_fanout_but_single_fanout_does_not_dangle",
     &PARAMETERS::m_elem_has_fanin_and_fanout_but_single_fanout_does_not_dangle},
    {"m_elem_is_blc_type", &PARAMETERS::m_elem_is_blc_type},
    {"m_elem_important_fanin", &PARAMETERS::m_elem_important_fanin},
    {"m_elem_adjust_rtl_type", &PARAMETERS::m_elem_adjust_rtl_type},
    {"m_elem_use_input_mux_name_types", &PARAMETERS::m_elem_use_input_mux_name_types},
    {"m_elem_use_top_level_name_types", &PARAMETERS::m_elem_use_top_level_name_types},
}};

struct FLAG_TABLE {
    std::string_view m_name;
    PARAMETERS::KIND_FLAGS PARAMETERS::*m_table;
};
// The constructor fills the first two with false entries; the clock tables start empty, which
// dspf_kind_flag reads the same way.
constexpr std::array<FLAG_TABLE, 4> s_flag_tables = {{
    {"m_core_route_element_types", &PARAMETERS::m_core_route_element_types},
    {"m_core_illegal_fanin_route_element_types", &PARAMETERS::m_core_illegal_fanin_route_element_types},
    {"m_clock_route_element_types", &PARAMETERS::m_clock_route_element_types},
    {"m_clock_blc_route_element_types", &PARAMETERS::m_clock_blc_route_element_types},
}};

struct LIST_TABLE {
    std::string_view m_name;
    PARAMETERS::KIND_LISTS PARAMETERS::*m_table;
};
constexpr std::array<LIST_TABLE, 2> s_list_tables = {{
    {"m_elem_banned_fanout_res", &PARAMETERS::m_elem_banned_fanout_res},
    {"m_elem_expected_fanout_res", &PARAMETERS::m_elem_expected_fanout_res},
}};

// Being noreturn, it lets callers go on without a return: code after a failed name test is never
// reached.
[[noreturn]] void unrecognized(const std::string& name) {
    DSPF_FAIL(ZOLTRA::fmt_sprintf("Unrecognized parameter specified: %s", name.c_str()));
}

}  // namespace

DSPF_ROUTE_INFO_PARAMETERS::DSPF_ROUTE_INFO_PARAMETERS() {
    // Every bit vector holds one clear bit per kind below the maximum kind;
    // tables 17 and 18 list every such kind as false.
    const std::uint32_t kinds = dsym_get_max_dev_element_enum();
    for (const BIT_TABLE& table : s_bit_tables) (this->*table.m_table).resize(kinds, false);
    for (KIND_FLAGS* table : {&m_core_route_element_types, &m_core_illegal_fanin_route_element_types}) {
        // These explicit entries change no answer, but they count in get_memory_usage at 16 bytes
        // per kind and table.
        for (std::uint32_t k = 0; k < kinds; ++k) table->insert_impl(static_cast<DEV_ELEMENT_ENUM>(k), false);
    }
}

void DSPF_ROUTE_INFO_PARAMETERS::update_parameter(std::string name, DEV_ELEMENT_ENUM kind) {
    for (const BIT_TABLE& table : s_bit_tables) {
        if (table.m_name != name) continue;
        KTL_BOOL_VECTOR& bits = this->*table.m_table;
        // A kind the vector has no bit for is refused here, before the
        // vector's own range check.
        if (kind >= bits.size()) {
            DSPF_FAIL(ZOLTRA::fmt_sprintf("Element kind %u is not below the %u kinds of %s", unsigned(kind),
                                          unsigned(bits.size()), name.c_str()));
        }
        // With a vector of 3 bits, kinds 0 to 2 reach this line and kind 3 has already failed.
        // Setting a bit twice has no further effect.
        bits.set(kind);
        return;
    }
    // Flag tables are keyed by kind, not indexed, so the size test above has no counterpart here.
    for (const FLAG_TABLE& table : s_flag_tables) {
        if (table.m_name != name) continue;
        (this->*table.m_table)[kind] = true;
        return;
    }
    unrecognized(name);
}

void DSPF_ROUTE_INFO_PARAMETERS::update_parameter(std::string name, DEV_ELEMENT_ENUM kind, unsigned count) {
    // The test comes before the store, so a wrong name leaves the counts untouched.
    if (name != "m_elem_expected_fanout_count") unrecognized(name);
    m_elem_expected_fanout_count[kind] = count;
}

void DSPF_ROUTE_INFO_PARAMETERS::update_parameter(std::string name, DEV_ELEMENT_ENUM kind,
                                                  const std::vector<DEV_ELEMENT_ENUM>& kinds) {
    for (const LIST_TABLE& table : s_list_tables) {
        if (table.m_name != name) continue;
        // Must stay ahead of the operator[] below, which would make an empty entry for the kind.
        if (kinds.empty()) return;
        std::vector<DEV_ELEMENT_ENUM>& list = (this->*table.m_table)[kind];
        // A list holding {5} that is given {7, 5} becomes {5, 7, 5}.
        list.insert(list.end(), kinds.begin(), kinds.end());
        return;
    }
    unrecognized(name);
}

std::size_t DSPF_ROUTE_INFO_PARAMETERS::get_memory_usage() const {
    std::size_t bytes = 0;
    for (const BIT_TABLE& table : s_bit_tables) bytes += 4u * std::size_t((this->*table.m_table).allocated_words());
    // For 60 buckets and 10 entries, a scalar table counts 480 + 160 = 640 bytes and a list table
    // 480 + 400 = 880.
    const auto buckets = [](const auto& table) { return 8u * std::size_t(table.bucket_count()); };
    const auto scalars = [&](const auto& table) { return buckets(table) + 16u * std::size_t(table.size()); };
    const auto lists = [&](const auto& table) { return buckets(table) + 40u * std::size_t(table.size()); };
    bytes += scalars(m_elem_expected_fanout_count);
    bytes += lists(m_elem_banned_fanout_res) + lists(m_elem_expected_fanout_res);
    for (const FLAG_TABLE& table : s_flag_tables) bytes += scalars(this->*table.m_table);
    // The gid tables belong to no array and are added by hand, as any further table outside the
    // arrays must be.
    bytes += scalars(m_elem_use_input_mux_name) + scalars(m_elem_use_top_level_name);
    return bytes;
}

bool dspf_kind_flag(const DSPF_ROUTE_INFO_PARAMETERS::KIND_FLAGS& table, DEV_ELEMENT_ENUM kind) {
    // Uses find because the table is const and a lookup must not add an entry.
    const auto it = table.find(kind);
    return it != table.end() && it->second;
}

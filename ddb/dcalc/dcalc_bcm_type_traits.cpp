// Block type traits and their name table (see dcalc_bcm_type_traits.h).
#include "ddb/dcalc/dcalc_bcm_type_traits.h"

#include <algorithm>
#include <cstdio>

#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "tsm/tdb/tdb_fsa_sys.h"

namespace {

// Translates between trait values and their names, and keeps a model's traits as bits indexed by
// trait value. Both lookups read one constant table, and the dumps share a helper that walks the
// set bits, looks up each name and sorts the result. Objects here are constructed in the order
// they are defined, so the memory initializer comes before the table.
MEM_INITIALIZER s_mem_initializer("DCALC");

// A trait added to the enum needs its pair here too, or both lookups treat it as unknown.
const TDB_FSA<DCALC_TRAIT_ENUM> s_fsa(
    DCALC_TRAIT_INVALID, "INVALID",
    {
        {DCALC_TRAIT_LAB, "lab"},
        {DCALC_TRAIT_CONVERT_PULSED_LATCHES_TO_FLOPS, "convert_pulsed_latches_to_flops"},
        {DCALC_TRAIT_CLOCK_P2C_BLOCK, "clock_p2c_block"},
        {DCALC_TRAIT_ADD_ADDITIONAL_PIN_CAP_FOR_INTERNAL_PINS, "add_additional_pin_cap_for_internal_pins"},
        {DCALC_TRAIT_JD_CLOCK, "jd_clock"},
        {DCALC_TRAIT_ALLOW_MISSING_PHYSICAL_PIN_MAPPINGS, "allow_missing_physical_pin_mappings"},
        {DCALC_TRAIT_POPULATE_SPARSE_EDGE_SPREAD, "populate_sparse_edge_spread"},
        {DCALC_TRAIT_HACK_JD_LAB_LEIM_HIPI_CLKS, "hack_jd_lab_leim_hipi_clks"},
        {DCALC_TRAIT_ALLOW_SLEW_ASSIGNMENT_ON_INTERNAL_PINS, "allow_slew_assignment_on_internal_pins"},
        {DCALC_TRAIT_IO_48, "io_48"},
        {DCALC_TRAIT_BR_IO, "br_io"},
        {DCALC_TRAIT_HSSI, "hssi"},
        {DCALC_TRAIT_WV_PERIPHERY_BLOCK_CAPACITIVE_LOAD, "wv_periphery_block_capacitive_load"},
        {DCALC_TRAIT_REDUCE_NLDM_TABLES, "reduce_nldm_tables"},
        {DCALC_TRAIT_WV_ENABLE_SLEW_PROPAGATION, "wv_enable_slew_propagation"},
        {DCALC_TRAIT_WV_USES_HACKED_LVDS_ATTRIBUTES, "wv_uses_hacked_lvds_attributes"},
        {DCALC_TRAIT_USES_EXTERNAL_PULSE_PROPAGATION, "uses_external_pulse_propagation"},
        {DCALC_TRAIT_SPLIT_ARCS_AT_LOGICAL_PORTS, "split_arcs_at_logical_ports"},
        {DCALC_TRAIT_UIB, "uib"},
        {DCALC_TRAIT_ESRAM, "esram"},
        {DCALC_TRAIT_UFI, "ufi"},
        {DCALC_TRAIT_ALLOW_MISSING_LIBERTY_PINS, "allow_missing_liberty_pins"},
        {DCALC_TRAIT_COMPRESS_INTERNAL_EDGES, "compress_internal_edges"},
        {DCALC_TRAIT_MASTER_SLAVE_TBFF, "master_slave_tbff"},
        {DCALC_TRAIT_SUPPORTS_HIGH_ACCURACY_NET_ANNOTATION, "supports_high_accuracy_net_annotation"},
        {DCALC_TRAIT_IGNORE_SLEW_TABLES, "ignore_slew_tables"},
        {DCALC_TRAIT_PUSHBACK_LEIM_HIPI_CLOCK_MAPS, "pushback_leim_hipi_clock_maps"},
    });

}  // namespace

const char* dcalc_trait_name(DCALC_TRAIT_ENUM trait) { return s_fsa.lookup_string(trait); }

DCALC_TRAIT_ENUM dcalc_get_trait_by_string(const char* name) { return s_fsa.lookup_enum(name); }

void DCALC_BCM_TYPE_TRAITS::add_trait(DCALC_TRAIT_ENUM trait) {
    const std::uint32_t value = trait;
    // The bit must exist before it is set. On an empty set, value 9 grows the length to 10 with
    // bits 0 to 9 false; on a set of length 12 nothing is resized. Adding a trait twice changes
    // nothing.
    if (value >= m_traits.size()) m_traits.resize(value + 1u, false);
    m_traits.set(value);
}

// Walks the set bits of both sides in step instead of comparing the vectors, since trailing false
// bits may make their lengths differ.
bool DCALC_BCM_TYPE_TRAITS::operator==(const DCALC_BCM_TYPE_TRAITS& other) const {
    KTL_BOOL_VECTOR::set_bit_iterator a(m_traits, false), a_end(m_traits, true);
    KTL_BOOL_VECTOR::set_bit_iterator b(other.m_traits, false), b_end(other.m_traits, true);
    for (; a != a_end && b != b_end; ++a, ++b) {
        if (*a != *b) return false;
    }
    // Both walks must have ended: {2, 5} against {2} agrees on 2, then leaves 5 over on one side
    // and gives false. Two empty sets are equal.
    return a == a_end && b == b_end;
}

std::vector<std::string> DCALC_BCM_TYPE_TRAITS::sorted_names() const {
    std::vector<std::string> names;
    for (KTL_BOOL_VECTOR::set_bit_iterator it(m_traits, false), end(m_traits, true); it != end; ++it) {
        // A set bit that the table does not know still yields an entry, "INVALID".
        names.emplace_back(dcalc_trait_name(static_cast<DCALC_TRAIT_ENUM>(*it)));
    }
    // The bits are walked by value, so sorting keeps the output independent of how the enum is
    // numbered.
    std::sort(names.begin(), names.end());
    return names;
}

void DCALC_BCM_TYPE_TRAITS::dump_traits() const {
    // The temporary vector lives until the loop ends; an empty set prints nothing.
    for (const std::string& name : sorted_names()) std::printf("%s\n", name.c_str());
}

void DCALC_BCM_TYPE_TRAITS::debug_dump_traits() const {
    for (const std::string& name : sorted_names()) msg_vdebug_impl(MSG_D_LEVEL_2, "%s", name.c_str());
}

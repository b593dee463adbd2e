// The stored forms of the route-info archive: the member transfers of
// DSPF_ROUTE_INFO_PARAMETERS and DSPF_ROUTE_INFO_MANAGER (one serialiser per
// class for both directions) and the set forms they use.
//
// Forms: bit vectors as ktl/ktl_bool_vector_pdb.h stores them; the found-wire
// set as ktl/ktl_dense_hash_set_pdb.h does; KTL_HASH_LITE tables in their own
// form (kinds as 16-bit values, gids and counts as 32-bit values, lists with
// their count first); gid vectors as one block (platform/pdb/pdb_stl.h);
// integer and string sets as their count, then each element in iteration
// order. Every count is checked against the bytes left before anything is
// sized, and a set or table that repeats an element ends the read.
#include <cstdint>
#include <string>
#include <unordered_set>

#include "ddb/dspf/dspf_route_info_manager.h"
#include "ddb/dspf/dspf_route_info_parameters.h"
#include "ktl/ktl_bool_vector_pdb.h"
#include "ktl/ktl_dense_hash_set_pdb.h"
#include "platform/mem/mem_initializer.h"
#include "platform/pdb/pdb_errc.h"
#include "platform/pdb/pdb_stl.h"

namespace {

MEM_INITIALIZER s_mem_initializer("DSPF");

using SEGMENT = PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>;

// An integer or string set: the count, then, in one collection, each element
// in the set's iteration order. Reading empties the set first; an element
// stored twice leaves the set smaller than its count, which ends the read.
template <class T>
void xfr_set(SEGMENT& segment, std::unordered_set<T>& set) {
    constexpr std::size_t least_element_bytes = 4;  // a 32-bit value, or a string's length
    const std::uint32_t size = pdb_stl_detail::begin_collection(segment, set.size(), least_element_bytes);
    const int outer = segment.m_element_index2;
    segment.m_element_index2 = segment.m_element_index;
    segment.m_element_index = 0;
    if (segment.is_writing()) {
        int index = 0;
        for (const T& element : set) {
            segment.m_element_index = index++;
            segment.set_member("const_cast<Key&>( *itr )", __LINE__);
            T value = element;
            pdb_stl_detail::xfr_element(segment, value);
        }
    } else {
        set.clear();
        for (std::uint32_t i = 0; i < size; ++i) {
            segment.m_element_index = static_cast<int>(i);
            segment.set_member("key1", __LINE__);
            T value{};
            pdb_stl_detail::xfr_element(segment, value);
            set.insert(std::move(value));
        }
        if (size != set.size()) pdb_internal_error("%s", "size == (UINT)_hash_set.size()");
    }
    segment.m_element_index = -1;
    segment.m_element_index2 = outer;
    segment.end_group();
}

}  // namespace

void DSPF_ROUTE_INFO_PARAMETERS::operator<<(SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    const auto bits = [&segment](const char* name, KTL_BOOL_VECTOR& vec) {
        segment.set_member(name, __LINE__);
        ktl_bool_vector_xfr(segment, vec);
    };
    const auto table = [&segment](const char* name, auto& hash) {
        segment.set_member(name, __LINE__);
        hash << segment;
    };
    bits("m_elem_is_dspf_type", m_elem_is_dspf_type);
    bits("m_elem_has_fanin_and_fanout", m_elem_has_fanin_and_fanout);
    bits("m_elem_has_fanout_only", m_elem_has_fanout_only);
    bits("m_elem_has_fanout_only_ignore_single_fanout_case", m_elem_has_fanout_only_ignore_single_fanout_case);
    bits("m_elem_has_fanin_from_or_fanout_to_core_routing", m_elem_has_fanin_from_or_fanout_to_core_routing);
    bits("m_elem_has_fanin_from_core_routing_and_fanout", m_elem_has_fanin_from_core_routing_and_fanout);
    bits("m_elem_has_fanin_from_or_fanout_to_core_routing_and_has_fanout",
         m_elem_has_fanin_from_or_fanout_to_core_routing_and_has_fanout);
    bits("m_elem_has_fanout_to_core_routing", m_elem_has_fanout_to_core_routing);
    bits("m_elem_has_fanout_and_no_illegal_fanin", m_elem_has_fanout_and_no_illegal_fanin);
    bits("m_elem_has_fanin_and_fanout_but_single_fanin_has_fanin",
         m_elem_has_fanin_and_fanout_but_single_fanin_has_fanin);
    bits("m_elem_has_fanin_and_fanout_but_single_fanout_does_not_dangle",
         m_elem_has_fanin_and_fanout_but_single_fanout_does_not_dangle);
    bits("m_elem_is_blc_type", m_elem_is_blc_type);
    bits("m_elem_important_fanin", m_elem_important_fanin);
    table("m_elem_expected_fanout_count", m_elem_expected_fanout_count);
    table("m_elem_banned_fanout_res", m_elem_banned_fanout_res);
    table("m_elem_expected_fanout_res", m_elem_expected_fanout_res);
    table("m_core_route_element_types", m_core_route_element_types);
    table("m_core_illegal_fanin_route_element_types", m_core_illegal_fanin_route_element_types);
    table("m_clock_route_element_types", m_clock_route_element_types);
    table("m_clock_blc_route_element_types", m_clock_blc_route_element_types);
    bits("m_elem_adjust_rtl_type", m_elem_adjust_rtl_type);
    bits("m_elem_use_input_mux_name_types", m_elem_use_input_mux_name_types);
    table("m_elem_use_input_mux_name", m_elem_use_input_mux_name);
    bits("m_elem_use_top_level_name_types", m_elem_use_top_level_name_types);
    table("m_elem_use_top_level_name", m_elem_use_top_level_name);
    segment.end_object();
}

void DSPF_ROUTE_INFO_MANAGER::operator<<(SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    segment.set_member("m_mode", __LINE__);
    segment.xfr_enum32(&m_mode);
    // A mode outside the table names no extraction: the archive is not one
    // this library wrote.
    if (segment.is_reading() && !(m_mode < DSPF_DATA_MODE_MAX)) pdb_internal_error("%s", "m_mode < DSPF_DATA_MODE_MAX");
    segment.set_member("parameters", __LINE__);
    parameters << segment;
    segment.set_member("m_found_dspf_wires", __LINE__);
    m_found_dspf_wires << segment;
    segment.set_member("m_expected_dspf_gids", __LINE__);
    m_expected_dspf_gids << segment;
    segment.set_member("m_dev_elems_included", __LINE__);
    ktl_bool_vector_xfr(segment, m_dev_elems_included);
    segment.set_member("m_invalid_arcs", __LINE__);
    m_invalid_arcs << segment;
    segment.set_member("m_p2c_top_ufi_x_re_indicies", __LINE__);
    xfr_set(segment, m_p2c_top_ufi_x_re_indicies);
    segment.set_member("m_p2c_bot_ufi_x_re_indicies", __LINE__);
    xfr_set(segment, m_p2c_bot_ufi_x_re_indicies);
    segment.set_member("m_p2c_ufi_plane_usage", __LINE__);
    xfr_set(segment, m_p2c_ufi_plane_usage);
    segment.set_member("m_c2p_top_ufi_x_re_indicies", __LINE__);
    xfr_set(segment, m_c2p_top_ufi_x_re_indicies);
    segment.set_member("m_c2p_bot_ufi_x_re_indicies", __LINE__);
    xfr_set(segment, m_c2p_bot_ufi_x_re_indicies);
    segment.set_member("m_tied_off_br_sdm_outputs", __LINE__);
    xfr_set(segment, m_tied_off_br_sdm_outputs);
    segment.set_member("m_dev_device_enum", __LINE__);
    segment.xfr_enum32(&m_dev_device_enum);
    segment.set_member("m_dev_family_enum", __LINE__);
    segment.xfr_enum32(&m_dev_family_enum);
    segment.end_object();
}

// Access to the route-info manager's record for tests, fuzz seeds and
// benchmarks (the view the expected-wire rules have), and a filled manager.
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "ddb/dspf/dspf_route_info_manager.h"

// The functions return references to the manager's own members, so an assignment through them
// changes the manager at once and without any check. That lets a test store values such as the
// out-of-range DSPF_DATA_MODE_MAX. A reference is good only while its manager lives.
struct DSPF_ROUTE_INFO_MANAGER_ACCESS {
    using M = DSPF_ROUTE_INFO_MANAGER;
    static DSPF_DATA_MODE& mode(M& m) { return m.m_mode; }
    static DSPF_ROUTE_INFO_PARAMETERS& parameters(M& m) { return m.parameters; }
    static KTL::DENSE_HASH_SET<unsigned>& found(M& m) { return m.m_found_dspf_wires; }
    static std::vector<unsigned>& expected(M& m) { return m.m_expected_dspf_gids; }
    static KTL_BOOL_VECTOR& kinds_included(M& m) { return m.m_dev_elems_included; }
    static M::INVALID_ARCS& invalid_arcs(M& m) { return m.m_invalid_arcs; }
    static std::unordered_set<int>& p2c_top(M& m) { return m.m_p2c_top_ufi_x_re_indicies; }
    static std::unordered_set<int>& c2p_bot(M& m) { return m.m_c2p_bot_ufi_x_re_indicies; }
    static std::unordered_set<int>& p2c_bot(M& m) { return m.m_p2c_bot_ufi_x_re_indicies; }
    static std::unordered_set<int>& c2p_top(M& m) { return m.m_c2p_top_ufi_x_re_indicies; }
    static std::unordered_set<int>& p2c_planes(M& m) { return m.m_p2c_ufi_plane_usage; }
    static std::unordered_set<std::string>& tied_off(M& m) { return m.m_tied_off_br_sdm_outputs; }
    static DEV_DEVICE_ENUM& device(M& m) { return m.m_dev_device_enum; }
    static DEV_FAMILY_ENUM& family(M& m) { return m.m_dev_family_enum; }
};
using DSPF_ACCESS = DSPF_ROUTE_INFO_MANAGER_ACCESS;

// A manager with every stored member filled, and distinctive gids that
// appear once each in its stream (the archive tests and the fuzz seeds).
inline void dspf_fill_test_manager(DSPF_ROUTE_INFO_MANAGER& m) {
    // Lets plain numbers stand in for element kinds, including values far apart such as 301 and
    // 0xFFFE.
    const auto kind = [](unsigned value) { return static_cast<DEV_ELEMENT_ENUM>(value); };
    DSPF_ACCESS::mode(m) = DSPF_DATA_MODE_RED_TAX;
    DSPF_ROUTE_INFO_PARAMETERS& p = DSPF_ACCESS::parameters(m);
    p.update_parameter("m_elem_is_dspf_type", DEV_ELEMENT_H_WIRE);
    p.update_parameter("m_elem_important_fanin", kind(0xFFFE));
    p.update_parameter("m_elem_expected_fanout_count", DEV_ELEMENT_V_WIRE, 7u);
    // Kind 302 is repeated so that a list with a duplicate goes through the archive.
    p.update_parameter("m_elem_banned_fanout_res", kind(301), {kind(302), kind(303), kind(302)});
    p.m_elem_expected_fanout_res[kind(305)];  // an entry with an empty list
    p.update_parameter("m_clock_blc_route_element_types", kind(315));
    p.m_elem_use_input_mux_name[0x80000010u] = true;
    p.m_elem_use_top_level_name[0x80000011u] = true;
    // Four entries, one of them a duplicate. The archive tests find this list in the stream by its
    // count 4 followed by 0x80000001, so changing its length or first gid breaks their patterns.
    DSPF_ACCESS::expected(m) = {0x80000001u, 0x80000002u, 0x80000002u, 0x80000005u};
    DSPF_ACCESS::found(m).insert(0x11111111u);
    DSPF_ACCESS::found(m).insert(0x22222222u);
    KTL_BOOL_VECTOR& included = DSPF_ACCESS::kinds_included(m);
    // 33 bits need two words. Setting bits 0 and 32 makes both words 1, so losing the second word
    // would show.
    included.resize(33);
    included.set(0);
    included.set(32);
    DSPF_ACCESS::invalid_arcs(m)[0x80000001u] = {0x80000002u, 0x80000005u};
    // An arc entry with an empty list is stored as the gid and a zero count, a pair the archive
    // tests search for.
    DSPF_ACCESS::invalid_arcs(m)[0x80000005u] = {};
    // The archive tests overwrite -3, stored as 0xFFFFFFFD, with 12 to make a repeated element, so
    // both values must stay.
    DSPF_ACCESS::p2c_top(m) = {-3, 0, 12};
    DSPF_ACCESS::c2p_bot(m) = {7};
    DSPF_ACCESS::tied_off(m) = {"dft_out_spare_out", ""};
    // Differs from the device the archive tests run on, so a load that rebinds the manager can be
    // told from one that keeps the stored device.
    DSPF_ACCESS::device(m) = DEV_DEVICE_SYN_J300;
    DSPF_ACCESS::family(m) = DEV_FAMILY_JADEON;
}

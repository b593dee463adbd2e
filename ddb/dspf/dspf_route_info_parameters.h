// DSPF_ROUTE_INFO_PARAMETERS: the rule tables of a route-info build.
//
// Model
// -----
// Element kind by element kind, the tables decide which routing elements of
// a device are expected to carry parasitic (DSPF) data and which of their
// fanout edges count (the expected-wire rules read them while they walk the
// routing graph). The caller of a build fills an object by table name
// through update_parameter and hands it to the build driver, which copies it
// into the new route-info manager; the manager's copy is stored in the
// route-info archive, so a loaded manager still knows the rules it was built
// with.
//
// Tables, in declaration order (which is also the stored order):
//   bit vectors, one bit per element kind (0 up to, not including,
//   dsym_get_max_dev_element_enum() at construction):
//     1-13  m_elem_is_dspf_type .. m_elem_important_fanin
//     21    m_elem_adjust_rtl_type, 22 m_elem_use_input_mux_name_types,
//     24    m_elem_use_top_level_name_types
//   kind tables:
//     14    m_elem_expected_fanout_count: kind -> count
//     15-16 m_elem_banned_fanout_res, m_elem_expected_fanout_res: kind -> list of kinds
//     17-20 m_core_route_element_types, m_core_illegal_fanin_route_element_types,
//           m_clock_route_element_types, m_clock_blc_route_element_types: kind -> flag
//           (an absent kind reads as false)
//   gid tables, filled by the expected-wire rules (never by name):
//     23    m_elem_use_input_mux_name, 25 m_elem_use_top_level_name: gid -> true
//
// A default object expects nothing: every bit is clear, tables 17 and 18
// list every kind as false, the other tables are empty. No change clears a
// bit, sets a flag to false or removes a list entry.
//
//     DSPF_ROUTE_INFO_PARAMETERS parameters;
//     parameters.update_parameter("m_elem_is_dspf_type", DEV_ELEMENT_H_WIRE);
//     parameters.update_parameter("m_elem_expected_fanout_count", DEV_ELEMENT_H_WIRE, 4);
//     parameters.update_parameter("m_elem_banned_fanout_res", DEV_ELEMENT_H_WIRE, {DEV_ELEMENT_FF});
//
// The tables are public members for the expected-wire rules and the archive,
// which read them directly; update_parameter is the checked way to change
// them by name. The object owns its tables and copies member by member.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ddb/dspf/dspf_fwd.h"
#include "ktl/ktl_bool_vector.h"
#include "ktl/ktl_hash_lite_sys.h"
#include "platform/dev/dev_fwd.h"
#include "platform/pdb/pdb_object.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/pdb_thunk.h"

class DSPF_ROUTE_INFO_PARAMETERS : public PDB_OBJECT {
  public:
    using KIND_COUNTS = KTL_HASH_LITE<DEV_ELEMENT_ENUM, unsigned>;
    using KIND_LISTS = KTL_HASH_LITE<DEV_ELEMENT_ENUM, std::vector<DEV_ELEMENT_ENUM>>;
    using KIND_FLAGS = KTL_HASH_LITE<DEV_ELEMENT_ENUM, bool>;
    using GID_FLAGS = KTL_HASH_LITE<unsigned, bool>;

    // The default content (see the overview).
    DSPF_ROUTE_INFO_PARAMETERS();
    DSPF_ROUTE_INFO_PARAMETERS(const DSPF_ROUTE_INFO_PARAMETERS&) = default;
    DSPF_ROUTE_INFO_PARAMETERS& operator=(const DSPF_ROUTE_INFO_PARAMETERS&) = default;
    ~DSPF_ROUTE_INFO_PARAMETERS() = default;

    // Sets the kind's bit of one of the sixteen bit-vector tables, or the
    // kind's flag of one of tables 17 to 20 (the entry made when absent). A
    // kind at or beyond a bit vector's size is the internal error naming the
    // table and the kind; any other name, including a name of another form's
    // table, is "Unrecognized parameter specified: %s".
    void update_parameter(std::string name, DEV_ELEMENT_ENUM kind);
    // m_elem_expected_fanout_count only: the kind's count becomes `count`.
    void update_parameter(std::string name, DEV_ELEMENT_ENUM kind, unsigned count);
    // m_elem_banned_fanout_res and m_elem_expected_fanout_res only: appends
    // the kinds, in order, to the kind's list (no duplicate is removed); an
    // empty vector changes nothing and makes no entry.
    void update_parameter(std::string name, DEV_ELEMENT_ENUM kind, const std::vector<DEV_ELEMENT_ENUM>& kinds);

    // Estimated bytes of the tables: 4 per storage word of each bit vector, 8
    // per bucket of each hash table, 16 per entry of a table of scalars, 40
    // per entry of a table of lists (the lists themselves and the object's
    // own size not counted).
    std::size_t get_memory_usage() const;

    // The stored form, both directions (the route-info archive).
    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<DSPF_ROUTE_INFO_PARAMETERS> s_thunk;

    KTL_BOOL_VECTOR m_elem_is_dspf_type;
    KTL_BOOL_VECTOR m_elem_has_fanin_and_fanout;
    KTL_BOOL_VECTOR m_elem_has_fanout_only;
    KTL_BOOL_VECTOR m_elem_has_fanout_only_ignore_single_fanout_case;
    KTL_BOOL_VECTOR m_elem_has_fanin_from_or_fanout_to_core_routing;
    KTL_BOOL_VECTOR m_elem_has_fanin_from_core_routing_and_fanout;
    KTL_BOOL_VECTOR m_elem_has_fanin_from_or_fanout_to_core_routing_and_has_fanout;
    KTL_BOOL_VECTOR m_elem_has_fanout_to_core_routing;
    KTL_BOOL_VECTOR m_elem_has_fanout_and_no_illegal_fanin;
    KTL_BOOL_VECTOR m_elem_has_fanin_and_fanout_but_single_fanin_has_fanin;
    KTL_BOOL_VECTOR m_elem_has_fanin_and_fanout_but_single_fanout_does_not_dangle;
    KTL_BOOL_VECTOR m_elem_is_blc_type;
    KTL_BOOL_VECTOR m_elem_important_fanin;
    KIND_COUNTS m_elem_expected_fanout_count;
    KIND_LISTS m_elem_banned_fanout_res;
    KIND_LISTS m_elem_expected_fanout_res;
    KIND_FLAGS m_core_route_element_types;
    KIND_FLAGS m_core_illegal_fanin_route_element_types;
    KIND_FLAGS m_clock_route_element_types;
    KIND_FLAGS m_clock_blc_route_element_types;
    KTL_BOOL_VECTOR m_elem_adjust_rtl_type;
    KTL_BOOL_VECTOR m_elem_use_input_mux_name_types;
    GID_FLAGS m_elem_use_input_mux_name;
    KTL_BOOL_VECTOR m_elem_use_top_level_name_types;
    GID_FLAGS m_elem_use_top_level_name;
};

// The flag of `kind` in a kind-to-flag table (tables 17 to 20); false when absent.
bool dspf_kind_flag(const DSPF_ROUTE_INFO_PARAMETERS::KIND_FLAGS& table, DEV_ELEMENT_ENUM kind);

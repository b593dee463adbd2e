// DCALC_PER_CORNER_TIMING_ARCS: one module's arc data in one timing corner.
//
// Model
// -----
// The delay data of a module hang off data slots that the module's
// DCALC_TIMING_ARCS numbers per (edge, mode) (its edge-data map); this object
// holds, for one corner:
// - m_edge_data: the edge data per edge-data slot;
// - m_moded_cap_map / m_moded_cap_data: mode-dependent pin capacitances;
// - m_pin_ccs_map / m_pin_ccs_data: receiver data of current-source pins;
// - m_pin_capacitances: intrinsic pin capacitances by pin id;
// - m_templated_delays: the distinct delay values, found by value, so that
//   equal values given for any slot, transition or wrapper are held once.
// The object owns every value its wrappers refer to and deletes each once.
//
//     DCALC_PER_CORNER_TIMING_ARCS arcs;
//     arcs.set_templated_delay_data(arcs.m_edge_data, slot, table, DCALC_RISE, {DELAY_COMPONENT_DELAY, true, true});
//     arcs.reduce_entry_edge_data();
//     std::uint64_t h = arcs.hash_timing_arcs(module);
//
// The checks stop at the first failure with an internal error (module
// "DCALC", unit "ddb/dcalc/dcalc_per_corner_timing_modules").
#pragma once

#include <functional>
#include <cstdint>
#include <string>

#include "ddb/dcalc/dcalc_moded_data_index_map.h"
#include "ddb/dcalc/dcalc_timing_data.h"
#include "ddb/dcalc/dcalc_timing_edge_data.h"
#include "ddb/dcalc/dcalc_timing_ids.h"
#include "ktl/ktl_hash_lite_sys.h"
#include "ktl/ktl_hash_set_lite.h"

class DCALC_TIMING_ARCS;
class DCALC_TIMING_BLOCK_INFO;

// Sends rule results to the design-intent dashboard of the report database:
// each (rule, passed) entry, the passed ones skipped when `only_failures`,
// sets the status of a rule the dashboard has registered (0 passed, 1
// failed); rules it does not know are ignored.
void send_di_check_results(const KTL_HASH_LITE<std::string, bool>& results, bool only_failures);

class DCALC_PER_CORNER_TIMING_ARCS {
  public:
    // The switches of the single-corner completeness check.
    struct EDGE_DATA_WAIVERS {
        bool check_combinational_delay = true;
        bool check_combinational_slew = true;
        bool check_setup_hold_min_max = true;
        bool check_recovery_removal_min_max = true;
        bool check_constraint_slew = true;
    };

    DCALC_PER_CORNER_TIMING_ARCS() = default;
    // Copies every member; the copy refers to the same value objects, so only
    // an object that holds no values may be copied while the source lives on.
    DCALC_PER_CORNER_TIMING_ARCS(const DCALC_PER_CORNER_TIMING_ARCS&) = default;
    DCALC_PER_CORNER_TIMING_ARCS& operator=(const DCALC_PER_CORNER_TIMING_ARCS&) = delete;
    // Deletes each value the two wrappers refer to once.
    ~DCALC_PER_CORNER_TIMING_ARCS();

    // The intrinsic capacitance of a pin; zero when it has none or all four are unset.
    DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF> get_intrinsic_pin_cap(DCALC_TIMING_PIN_ID pin) const;
    // Adds the value (an equal held value, or a copy that this object keeps)
    // to the slot's delay data of the transition in `wrapper` (one of this
    // object's two wrappers); the wrapper grows to hold the slot.
    void set_templated_delay_data(DCALC_TIMING_EDGE_DATA_WRAPPER& wrapper, int slot,
                                  const DCALC_TIMING_DELAY_TYPE* value, DCALC_WAVEFORM_TYPE_ENUM transition,
                                  const DCALC_USE_FOR_COMP_MIN_MAX& use);
    void set_moded_cap(int slot, const DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF>& cap);
    void setup_mode_to_data_index_mapping(const DCALC_TIMING_ARCS& arcs);
    void reduce_entry_edge_data() { m_edge_data.remove_duplicate_edge_data(); }

    // A 64-bit content hash of the module's edge data in this corner: by edge
    // text order, per (mode, slot) pair; 0 for a module without moded edge data.
    std::uint64_t hash_timing_arcs(const DCALC_TIMING_BLOCK_INFO& module) const;
    // A failed check is given to `refuse` (the module's name and the text),
    // which fails the command whose files made the model; without one, or
    // when it returns, it is an internal error.
    using REFUSAL = std::function<void(const std::string& module_name, const std::string& text)>;
    void verify_edge_data_completeness(const std::string& module_name, const DCALC_TIMING_BLOCK_INFO& module,
                                       const DCALC_TIMING_ARCS& arcs, const EDGE_DATA_WAIVERS& waivers,
                                       const REFUSAL& refuse = {}) const;
    void verify_multicorner_completeness(const std::string& module_name, const DCALC_TIMING_BLOCK_INFO& module,
                                         const DCALC_TIMING_ARCS& arcs, KTL_HASH_LITE<std::string, bool>& results,
                                         const REFUSAL& refuse = {}) const;

    KTL_HASH_SET_LITE<const DCALC_TIMING_DELAY_TYPE*, DCALC_TIMING_DELAY_TYPE::DCALC_DELAY_OPS> m_templated_delays;
    DCALC_TIMING_EDGE_DATA_WRAPPER m_edge_data;
    DCALC_MODED_DATA_INDEX_MAP<DCALC_TIMING_PIN_ID> m_moded_cap_map;
    std::vector<DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF>> m_moded_cap_data;
    DCALC_MODED_DATA_INDEX_MAP<DCALC_TIMING_PIN_ID> m_pin_ccs_map;
    DCALC_TIMING_EDGE_DATA_WRAPPER m_pin_ccs_data;
    KTL_HASH_LITE<int, DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF>> m_pin_capacitances;

    // Stored form: the members from m_edge_data on, in order (the set of
    // shared values is not stored: a loaded object starts with it empty).
    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<DCALC_PER_CORNER_TIMING_ARCS> s_thunk;

    // The edge data of an edge slot, and the current-source receiver data
    // of a pin slot; null for a slot without data.
    const DCALC_TIMING_EDGE_DATA* get_edge_data(int slot) const;
    const DCALC_TIMING_EDGE_DATA* get_pin_ccs_data(int slot) const;

  private:
    // The edge data of a slot; an empty one for a slot this corner does not have.
    const DCALC_TIMING_EDGE_DATA& slot_data(int slot) const;
};

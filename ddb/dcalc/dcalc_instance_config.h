// DCALC_INSTANCE_CONFIG: the configuration of one instance of a common block
// model inside a timing netlist, and what it resolves to.
//
// Model
// -----
// A module's arcs exist in modes; which modes an instance is in depends on
// the values of the module's attributes: one symbol per basic attribute and
// one 64-bit value per bit-vector attribute (a LUT mask, say). The
// configuration stores those values indexed like the module's attribute
// catalogue (DCALC_TIMING_ARCS): m_symbol_settings (null symbol: unset) and
// m_bitvec_settings ((value, set flag)). Both are empty until a first value
// is set and then sized to the whole catalogue.
//
// Resolution (DCALC_TIMING_NETLIST_IMPL::configure_instance) finds the modes
// the values select (all modes when nothing is set) and gathers, per corner,
// the edge data of every module edge, the moded capacitances and the
// current-source receiver data of the module's pins. Where several modes
// give different data for one edge, a merged edge-data object is made and
// kept in m_merged_edge_data; every other pointer points into the corner's
// per-corner model. m_edge_transitions holds two bits per edge e: bit 2e
// when a selected mode has data for a rising output, bit 2e+1 for a falling
// one. Resolved pointers stay valid until reset() or destruction.
//
//     DCALC_INSTANCE_CONFIG config;
//     config.set_value(&arcs, speed_sym, fast_sym);                        // false: no such attribute
//     config.resolve_edge_data(arcs, per_corner_arcs);                      // one entry per corner
//     const DCALC_TIMING_EDGE_DATA* data = config.m_corners[0].m_edge_data[edge];   // may be null
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "ddb/dcalc/dcalc_fwd.h"
#include "ddb/dcalc/dcalc_timing_data.h"
#include "ddb/dcalc/dcalc_timing_ids.h"
#include "ktl/ktl_bool_vector.h"
#include "ktl/ktl_hash_lite_sys.h"
#include "ktl/ktl_small_vector.h"
#include "platform/ksym/ksym.h"

class DCALC_TIMING_ARCS;
class DCALC_PER_CORNER_TIMING_ARCS;
class DCALC_TIMING_EDGE_DATA;

struct DCALC_INSTANCE_CONFIG {
    // What the configuration resolves to in one corner.
    struct CORNER_INFO {
        // One entry per module edge; null when no selected mode has data.
        std::vector<const DCALC_TIMING_EDGE_DATA*> m_edge_data;
        // Moded capacitances of the module's pins, by module pin id.
        KTL_HASH_LITE<DCALC_TIMING_PIN_ID, DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF>, DCALC_TIMING_ID> m_pin_to_moded_cap;
        // Current-source receiver data of the module's pins, by module pin id.
        KTL_HASH_LITE<DCALC_TIMING_PIN_ID, const DCALC_TIMING_EDGE_DATA*, DCALC_TIMING_ID> m_pin_to_pin_ccs;
    };

    std::vector<KSYM> m_symbol_settings;
    std::vector<std::pair<std::uint64_t, bool>> m_bitvec_settings;
    std::vector<CORNER_INFO> m_corners;
    KTL_BOOL_VECTOR m_edge_transitions;
    std::vector<std::shared_ptr<DCALC_TIMING_EDGE_DATA>> m_merged_edge_data;
    bool m_resolved = false;

    // Stores a basic attribute's setting; false, nothing changed, when the
    // module's catalogue has no basic attribute of that name. An index
    // outside the settings is the internal error "attribute id: %d outside
    // of valid range (0 -> %d)".
    bool set_value(const DCALC_TIMING_ARCS* arcs, KSYM attribute, KSYM setting);
    // The same for a bit-vector attribute.
    bool set_value(const DCALC_TIMING_ARCS* arcs, KSYM attribute, std::uint64_t value);

    // Resolves the configuration against the module's arcs, one entry of
    // `per_corner` per corner of the netlist (null where a corner's model
    // has no data for the module).
    void resolve_edge_data(const DCALC_TIMING_ARCS& arcs,
                           const KTL_SMALL_VECTOR<const DCALC_PER_CORNER_TIMING_ARCS*>& per_corner);

    // Unites `incoming` into `current`: takes it when current is null, keeps
    // current when both hold the same data, adds to current when it is a
    // merged object of this configuration (owned), and otherwise makes a
    // merged object of both and sets owned.
    void union_edge_data(const DCALC_TIMING_EDGE_DATA*& current, const DCALC_TIMING_EDGE_DATA* incoming, bool& owned);

    // Drops the resolution (transitions, corner records, merged data) and
    // marks the configuration unresolved; the settings stay.
    void reset();

    // Some value was set.
    bool has_settings() const { return !m_symbol_settings.empty() || !m_bitvec_settings.empty(); }
};

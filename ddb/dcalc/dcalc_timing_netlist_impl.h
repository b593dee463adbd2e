// What the net delay calculation reads of a timing netlist: the two switches
// the netlist fixes when it is created, and its cache of pi models and
// Elmore values per source pin and corner, used for moded nets whose values
// depend on the receivers' capacitances in the netlist's modes.
//
// The timing netlist fills the cache: for every source pin of a moded net
// one record per receiver-capacitance index (0 the ordinary capacitance, 1
// the second capacitance of a current-source receiver model).
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

#include "ddb/dcalc/dcalc_bcm_timing_nets.h"
#include "ddb/dcalc/dcalc_timing_ids.h"

class DCALC_TIMING_NETLIST_IMPL {
  public:
    using PI_MODELS_CACHE = std::vector<DCALC_NET_PI_MODEL_ELMORE_VALUES>;

    DCALC_TIMING_NETLIST_IMPL(bool use_total_capacitance, bool model_transition_time_effect_on_net_delay)
        : m_use_total_capacitance(use_total_capacitance),
          m_model_transition_time_effect_on_net_delay(model_transition_time_effect_on_net_delay) {}

    // The netlist replaces pi models by the net's total capacitance.
    bool use_total_capacitance() const { return m_use_total_capacitance; }
    // Net delays follow the input transition (a ramp through the net) rather
    // than a step.
    bool model_transition_time_effect_on_net_delay() const { return m_model_transition_time_effect_on_net_delay; }

    // The cache entry of the source pin in the corner, created empty on
    // first use. Entries are never removed, so references stay valid.
    PI_MODELS_CACHE& get_or_create_elmore_pi_models_cache(DCALC_PORT_ID src_pin, std::int32_t net_id,
                                                          int corner) const {
        (void)net_id;  // a source pin drives one net
        std::lock_guard<std::mutex> lock(m_cache_mutex);
        return m_pi_models_cache[{corner, src_pin.get_id_in_str_db()}];
    }

  private:
    bool m_use_total_capacitance;
    bool m_model_transition_time_effect_on_net_delay;
    mutable std::mutex m_cache_mutex;
    mutable std::map<std::tuple<int, int>, PI_MODELS_CACHE> m_pi_models_cache;
};

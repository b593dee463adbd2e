// A timing netlist for tests of code that only reads the netlist's
// switches and caches: an empty common model seen through `corners`
// per-corner models without data, with the two net-delay switches set.
//
//     DCALC_TEST_NETLIST ramp(false, true);
//     DCALC_TIMING_DELAY_NET_RC(&manager, &ramp.netlist(), 0, 0, src, dst)...;
#pragma once

#include <memory>
#include <vector>

#include "ddb/dcalc/dcalc_per_corner_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_netlist_impl.h"

class DCALC_TEST_NETLIST {
  public:
    DCALC_TEST_NETLIST(bool total_capacitance, bool model_transition_time_effect_on_net_delay, int corners = 1)
        : m_netlist(DCALC_TIMING_MODULES_INTERFACE(&m_model)) {
        for (int c = 0; c < corners; ++c) {
            m_corners.push_back(std::make_unique<DCALC_PER_CORNER_TIMING_MODULES>());
            m_corners.back()->m_timing_modules = &m_model;
            m_netlist.append_corner(m_corners.back().get(), nullptr);
        }
        m_netlist.set_capacitance_mode(total_capacitance);
        m_netlist.m_model_transition_time_effect_on_net_delay = model_transition_time_effect_on_net_delay;
    }

    DCALC_TIMING_NETLIST_IMPL& netlist() { return m_netlist; }
    const DCALC_TIMING_NETLIST_IMPL& netlist() const { return m_netlist; }

  private:
    DCALC_TIMING_MODULES m_model;
    std::vector<std::unique_ptr<DCALC_PER_CORNER_TIMING_MODULES>> m_corners;
    DCALC_TIMING_NETLIST_IMPL m_netlist;
};

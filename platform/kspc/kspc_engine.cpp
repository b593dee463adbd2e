// The circuit-model engine's built-in switch models and corner map.
#include "platform/kspc/kspc_engine.h"

#include <array>
#include <string_view>

namespace {

// The parasitic-data models ("_dspf") follow the routing models.
constexpr std::array<std::string_view, 11> s_switch_models = {"SM_DRIVER",
                                                              "SM_MUX2",
                                                              "SM_MUX4",
                                                              "SM_MUX8",
                                                              "SM_MUX16",
                                                              "SM_CLOCK_BUFFER",
                                                              "swa_dspf",
                                                              "swb_dspf",
                                                              "sw1_dspf",
                                                              "sw2_dspf",
                                                              "sw_v27_mux_drv_15_6_load_dspf"};
// The input capacitance of each switch model (femtofarads), in model order.
constexpr std::array<double, 11> s_input_caps_ff = {1.0, 2.0, 3.0, 4.0, 5.0, 2.5, 1.5, 1.25, 1.75, 2.25, 3.5};
static_assert(s_input_caps_ff.size() == s_switch_models.size());
constexpr std::array<std::string_view, 2> s_corners = {"SLOW_100C", "FAST_0C"};

}  // namespace

void KSPC_ENGINE::load_corner_map() { m_corner_map.assign(s_corners.begin(), s_corners.end()); }

short KSPC_ENGINE::get_num_switch_models() { return static_cast<short>(s_switch_models.size()); }

void KSPC_ENGINE::get_switch_model_name(short id, std::string& name) const {
    if (id < 0 || id >= get_num_switch_models()) {
        name.clear();
        return;
    }
    name.assign(s_switch_models[static_cast<std::size_t>(id)]);
}

short KSPC_ENGINE::get_switch_model_id(std::string_view name) const {
    for (std::size_t i = 0; i < s_switch_models.size(); ++i) {
        if (s_switch_models[i] == name) return static_cast<short>(i);
    }
    return -1;
}

void KSPC_ENGINE::alloc_and_load_data(int speed, int timing_model, int kind) {
    (void)speed;
    (void)timing_model;
    (void)kind;
    m_data_loaded = true;
}

void KSPC_ENGINE::get_input_loading_for_kspc_driver(short id, KSPC_DRIVER_MODE mode, KSPC_RC_LOAD& rise,
                                                    KSPC_RC_LOAD& fall) const {
    rise = KSPC_RC_LOAD();
    fall = KSPC_RC_LOAD();
    if (!m_data_loaded || id < 0 || id >= get_num_switch_models()) return;
    // Mode 2 sees the input with its second stage: one and a half times the load.
    double const c = s_input_caps_ff[static_cast<std::size_t>(id)] * 1e-15 * (mode == KSPC_DRIVER_MODE_2 ? 1.5 : 1.0);
    rise.c = c;
    fall.c = c * 1.2;  // a falling input sees the larger gate capacitance
}

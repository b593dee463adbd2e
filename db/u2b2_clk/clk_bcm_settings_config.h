// The two fixed tables of the clock BCM translator (clk_bcm_translator.h):
// the attribute that selects the input of each kind of clock-mux block with
// the value that selects each input, and the attributes that make up an
// instance's power state with their powered-up and powered-down values.
// Both operations fill caller-owned containers:
//
//     CLK_BCM_SETTINGS_CONFIG::MUX_INPUT_TO_BCM_SETTINGS_MAP muxes;
//     CLK_BCM_SETTINGS_CONFIG::populate_bcm_settings(muxes);
//     std::vector<CLK_BCM_SETTINGS_CONFIG::BCM_POWER_SETTING> power;
//     CLK_BCM_SETTINGS_CONFIG::populate_power_settings(power);
//
// Every name and value is a symbol of the namespace "BCM".
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ksym/ksym.h"

class CLK_BCM_SETTINGS_CONFIG {
  public:
    CLK_BCM_SETTINGS_CONFIG() = delete;

    struct MUX_INPUT_TO_BCM_SETTINGS_MAP {
        // BCM type of a mux block -> the attribute that selects its input.
        std::unordered_map<KSYM, KSYM> mux_select_attribute;
        // BCM type -> block input port name (exact text) -> select value.
        std::unordered_map<KSYM, std::unordered_map<std::string, KSYM>> input_to_mux_select_settings;
    };

    struct BCM_POWER_SETTING {
        KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> attribute;
        KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> power_up_value;
        KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> power_down_value;
    };

    // Writes the five mux types' entries by key; other keys and other input
    // names stay.
    static void populate_bcm_settings(MUX_INPUT_TO_BCM_SETTINGS_MAP& map);
    // Appends the four power rows in their order of application.
    static void populate_power_settings(std::vector<BCM_POWER_SETTING>& settings);
};

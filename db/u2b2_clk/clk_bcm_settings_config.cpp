// The clock BCM translator's tables (see the header).
#include "db/u2b2_clk/clk_bcm_settings_config.h"

#include "db/u2b2_clk/u2b2_clk_ksym_auto.h"
#include "platform/mem/mem_initializer.h"

namespace {
// Fills the lookup data that CLK_BCM_TRANSLATOR applies to instances. Its configure_mux finds an
// instance's type in both mux maps, then the driving port's name in the inner map, so a type must
// be entered in both.
MEM_INITIALIZER s_mem_initializer("U2B2_CLK");
}  // namespace

void CLK_BCM_SETTINGS_CONFIG::populate_bcm_settings(MUX_INPUT_TO_BCM_SETTINGS_MAP& map) {
    namespace B = U2B2_CLK_SYMBOLS::BCM;
    map.mux_select_attribute[B::ce_cc_bcmmux21] = B::sel;
    map.input_to_mux_select_settings[B::ce_cc_bcmmux21]["CLK0"] = B::CLK0;
    map.input_to_mux_select_settings[B::ce_cc_bcmmux21]["CLK1"] = B::CLK1;
    // These types share one attribute and one set of input names: a ce_cc_clkmux41 driven through
    // "CLKIN2" gets sel = CLKIN2.
    for (const KSYM type :
         {B::ce_cc_clkmux41, B::ce_cc_clkmux41_low, B::ce_cc_clkmux51, B::ce_cc_clkmux41_2beadval_8dg}) {
        map.mux_select_attribute[type] = B::sel;
        std::unordered_map<std::string, KSYM>& inputs = map.input_to_mux_select_settings[type];
        inputs["CLKIN0"] = B::CLKIN0;
        inputs["CLKIN1"] = B::CLKIN1;
        inputs["CLKIN2"] = B::CLKIN2;
        inputs["CLKIN3"] = B::CLKIN3;
    }
}

void CLK_BCM_SETTINGS_CONFIG::populate_power_settings(std::vector<BCM_POWER_SETTING>& settings) {
    namespace B = U2B2_CLK_SYMBOLS::BCM;
    const KSYM bcm = KSYM::use_namespace("BCM");
    const KSYM true_value = KSYM::use(bcm, "TRUE");
    const KSYM false_value = KSYM::use(bcm, "FALSE");
    // The sense is inverted: powered up means FALSE. Filling the same vector twice repeats the
    // rows.
    settings.push_back({B::powerdown_mode, false_value, true_value});
    settings.push_back({B::powermode_dc, B::POWERUP, B::POWERDOWN});
    // Up and down values are equal here and in the next row, so the direction of the power pass
    // makes no difference to them.
    settings.push_back({B::powermode_ac_clock, B::POWERCLOCK, B::POWERCLOCK});
    settings.push_back({B::powermode_ac_data, B::POWERDATA, B::POWERDATA});
}

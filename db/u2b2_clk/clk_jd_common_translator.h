// The JD common clock translator: the clock helper that the JD spine and
// periphery-to-core modules embed by value (and the BR creators use for port
// mapping). It holds the die's routing graph and placement information (not
// owned; null until initialize_serial_data) and the BCM symbols FALSE and
// TRUE, and offers the power helpers that every clock element's translation
// uses:
//
//     CLK_JD_COMMON_TRANSLATOR common;
//     common.initialize_serial_data();          // binds the current device's die
//     DBCM_INSTANCE gate = chip->get_instance(id);
//     common.powerdown(gate);                   // idle first ...
//     common.powerup(gate);                     // ... powered up once in use
//
// powerup / powerdown write what the instance's definition has: powermode_dc
// = POWERUP / POWERDOWN, and powerdown_mode = FALSE / TRUE where that value
// is legal for it, else POWER_UP / POWER_DOWN. An instance with neither
// attribute is left as it is. Copying the object copies two pointers and two
// symbols; after set-up no operation changes it.
//
// The port mapping of clock atoms onto block ports is still to come.
#pragma once

#include "platform/ksym/ksym.h"

class DBCM_INSTANCE;
class DYGR_PLACE_INFO;
class DYGR_ROUTE_INFO;

class CLK_JD_COMMON_TRANSLATOR {
  public:
    CLK_JD_COMMON_TRANSLATOR();

    // Binds the current device's routing graph and placement information
    // where not yet bound; missing ones are internal errors
    // ("m_route_info && m_route_info->is_data_loaded()",
    // "m_place_info && m_place_info->is_data_loaded()").
    void initialize_serial_data();
    const DYGR_ROUTE_INFO* get_route_info() const { return m_route_info; }
    const DYGR_PLACE_INFO* get_place_info() const { return m_place_info; }

    void powerup(DBCM_INSTANCE& instance) const;
    void powerdown(DBCM_INSTANCE& instance) const;
    // The same as powerup.
    void p2c_powerup(DBCM_INSTANCE& instance) const;
    // Powers a periphery-to-core clock block down: the block, its row clock
    // muxes mp2c_mux_top and mp2c_mux_bot, and its test block cc_dcm_test,
    // whose 4:1 mux is switched off through clkmux_dft = CLKOFF or, without
    // that attribute, through its burstout_int child (dcm41_sel = CLKIN0,
    // powered down). A test block with neither is the internal error
    // "Unable to configure the 4:1 mux in the cc_dcm_test".
    void p2c_powerdown(DBCM_INSTANCE& instance) const;

  private:
    const DYGR_ROUTE_INFO* m_route_info = nullptr;
    const DYGR_PLACE_INFO* m_place_info = nullptr;
    KSYM m_false;
    KSYM m_true;
};

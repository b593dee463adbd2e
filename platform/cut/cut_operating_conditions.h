// The operating conditions a compilation runs at: supply voltage in
// millivolts, junction temperature in degrees Celsius and temperature grade.
//
//     CUT_OPERATING_CONDITIONS oc(facade);
//     if (!oc.read_operating_conditions_from_chip_entry() &&
//         !oc.read_and_verify_operating_conditions_from_acf(false))
//         ...                                       // none known
//     DMGR_UTILITY::get_timing_corner_for_operating_conditions(part, kind, oc.get_voltage_mv(),
//                                                              oc.get_temperature(), oc.get_temperature_grade());
//
// The chip entry holds what an earlier step of the compilation read; the
// assignments are the project's (CMP_FACADE::get_assigned_operating_conditions).
// A reader that fails leaves the values as they were.
#pragma once

#include "platform/cmp/cmp_facade.h"

class CUT_OPERATING_CONDITIONS {
  public:
    explicit CUT_OPERATING_CONDITIONS(CMP_FACADE* facade) : m_facade(facade) {}

    // From the chip entry of the facade's cap instance; false without a
    // facade, database entries, chip entry or recorded conditions.
    bool read_operating_conditions_from_chip_entry();
    // From the project's assignments; false when it assigns none, or when the
    // voltage is no voltage of the device database. `post_errors` asks for an
    // error message on failure; the synthetic assignments post none.
    bool read_and_verify_operating_conditions_from_acf(bool post_errors);

    int get_voltage_mv() const { return m_voltage_mv; }
    int get_temperature() const { return m_temperature; }
    int get_temperature_grade() const { return m_temperature_grade; }

  private:
    CMP_FACADE* m_facade;
    int m_voltage_mv = 0;
    int m_temperature = 0;
    int m_temperature_grade = 0;
};

// Operating conditions of the synthetic device: voltages, timing corners
// (a voltage at a temperature) and the corners each part supports.
//
//     DEV_OPERATING_CONDITIONS oc;
//     DEV_VOLTAGE_ENUM v = oc.voltage_mv_to_enum(900);                  // DEV_VOLTAGE_900MV
//     DEV_TIMING_MODEL_ENUM c = oc.get_timing_model_enum_from_vt(v, 85); // DEV_TIMING_MODEL_900MV_85C
//     oc.test_slow_timing_corner_of(DEV_PART_SYN_J300_C1, c);            // true
//
// Tables: dev_voltages.def, dev_timing_models.def, dev_part_timing.def. A
// value object with nothing of its own; every query is a pure lookup and
// thread-safe.
#pragma once

#include "platform/dev/dev_fwd.h"

#include <vector>

class DEV_OPERATING_CONDITIONS {
  public:
    // The voltage of `mv` millivolts; DEV_VOLTAGE_INVALID when no voltage has that value.
    DEV_VOLTAGE_ENUM voltage_mv_to_enum(int mv) const;
    // The millivolts of a voltage; 0 for a value that is no voltage.
    int voltage_enum_to_mv(DEV_VOLTAGE_ENUM voltage) const;
    // The voltage and temperature of a corner. For a value that is no corner
    // (DEV_TIMING_MODEL_INVALID included) neither output changes.
    void get_vt_from_timing_model_enum(DEV_TIMING_MODEL_ENUM corner, DEV_VOLTAGE_ENUM* voltage, int* temperature) const;
    // The corner of a voltage at a temperature; DEV_TIMING_MODEL_INVALID when none.
    DEV_TIMING_MODEL_ENUM get_timing_model_enum_from_vt(DEV_VOLTAGE_ENUM voltage, int temperature) const;
    // Whether the part supports the voltage: a voltage of one of its corners
    // or one its table lists besides.
    bool test_voltage_of(DEV_PART_ENUM part, DEV_VOLTAGE_ENUM voltage) const;
    // The part's slow and fast corners in table order (an entry may be
    // DEV_TIMING_MODEL_INVALID, a corner without voltage).
    std::vector<DEV_TIMING_MODEL_ENUM> get_slow_timing_corner_list(DEV_PART_ENUM part) const;
    std::vector<DEV_TIMING_MODEL_ENUM> get_fast_timing_corner_list(DEV_PART_ENUM part) const;
    // The corners timing closure looks at: of the part's slow (`slow` true)
    // or fast corners, those whose temperature is `max_temperature` or
    // `min_temperature`; with `at_default_voltage` only those at the part's
    // default voltage.
    std::vector<DEV_TIMING_MODEL_ENUM> get_timing_closure_corner_list(DEV_PART_ENUM part, int max_temperature,
                                                                      int min_temperature, bool at_default_voltage,
                                                                      bool slow) const;
    bool test_slow_timing_corner_of(DEV_PART_ENUM part, DEV_TIMING_MODEL_ENUM corner) const;
    bool test_fast_timing_corner_of(DEV_PART_ENUM part, DEV_TIMING_MODEL_ENUM corner) const;
    // The part's default voltage; DEV_VOLTAGE_INVALID for a part without timing data.
    DEV_VOLTAGE_ENUM get_default_voltage(DEV_PART_ENUM part) const;
};

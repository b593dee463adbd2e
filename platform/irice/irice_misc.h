// IRICE_MISC: closed-form delays of simple nets.
//
// get_ramp_delay(elmore, transition): a ramp from 0 to 1 over `transition`
// drives a one-pole net whose time constant is the Elmore value; the result
// is the time from the ramp's 50 % point to the response's 50 % point. It
// lies between elmore * ln 2 (a step, transition 0) and elmore (a ramp much
// slower than the net). Any time unit, the same for both arguments and the
// result. A negative or NaN argument is an internal error (module "IRICE").
#pragma once

class IRICE_MISC {
  public:
    static double get_ramp_delay(double elmore, double transition);
};

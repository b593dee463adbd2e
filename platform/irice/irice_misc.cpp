// Closed-form delays of one-pole nets (see irice_misc.h).
#include "platform/irice/irice_misc.h"

#include <cmath>

#include "platform/irice/irice_numerics_sys.h"
#include "platform/msg/msg_internal_error.h"

double IRICE_MISC::get_ramp_delay(double elmore, double transition) {
    if (!(elmore >= 0.0) || !(transition >= 0.0) || !std::isfinite(elmore) || !std::isfinite(transition))
        MSG_INTERNAL_ERROR::report("elmore >= 0 && transition >= 0 (finite)", "IRICE", "platform/irice/irice_misc",
                                   __LINE__);
    if (elmore == 0.0) return 0.0;
    const double tau = elmore;
    if (transition == 0.0) return tau * std::log(2.0);
    const double x = transition / tau;
    // At the ramp's end the response is 1 - (tau / T)(1 - e^-x); past 0.5 the
    // crossing lies on the ramp and is found numerically, otherwise it follows
    // in closed form from the exponential tail 1 - (tau / T)(e^x - 1) e^(-t / tau).
    const double at_end = 1.0 - (-std::expm1(-x)) / x;
    if (at_end < 0.5) return tau * (std::log(2.0 * std::expm1(x) / x)) - 0.5 * transition;
    const double pole = -1.0 / tau;
    const double residue = 1.0 / tau;
    return irice_response::saturated_ramp_crossing(&pole, &residue, 1, transition, 0.5) - 0.5 * transition;
}

// The settings of the delay corner's routing-delay queries (the corner
// itself follows with the corner lookups), made when the library is loaded
// in this order.
#pragma once

#include "platform/cfg/cfg_ini.h"

// "dspf_delays_return_unscaled_delays" (off): the corner's query returns the
// table delay without the mode and element scale factors.
extern CFG_INI_BOOL dspf_delays_return_unscaled_delays;
// "dspf_delays_verbose_debug" (off): level-2 debug lines of the corner's queries.
extern CFG_INI_BOOL dspf_delays_verbose_debug;
// "dspf_delays_use_simple_redtax" (off): the simple redundancy-tax scaling.
extern CFG_INI_BOOL dspf_delays_use_simple_redtax;

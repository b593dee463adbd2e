// The settings of the delay corner's routing-delay queries (the corner
// itself follows with the corner lookups).
#pragma once

class CFG_INI_BOOL;

// "dspf_delays_return_unscaled_delays": the corner's query returns the table
// delay without the mode and element scale factors.
const CFG_INI_BOOL& dspf_delays_return_unscaled_delays();
// "dspf_delays_verbose_debug": level-2 debug lines of the corner's queries.
const CFG_INI_BOOL& dspf_delays_verbose_debug();
// "dspf_delays_use_simple_redtax": the simple redundancy-tax scaling.
const CFG_INI_BOOL& dspf_delays_use_simple_redtax();

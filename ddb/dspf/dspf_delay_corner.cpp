// The delay corner's unit: its three setting objects, made at load in this order.
#include "ddb/dspf/dspf_delay_corner.h"

#include "platform/mem/mem_initializer.h"

namespace {
MEM_INITIALIZER s_mem_initializer("DSPF");
}  // namespace

CFG_INI_BOOL dspf_delays_return_unscaled_delays("dspf_delays_return_unscaled_delays", false);
CFG_INI_BOOL dspf_delays_verbose_debug("dspf_delays_verbose_debug", false);
CFG_INI_BOOL dspf_delays_use_simple_redtax("dspf_delays_use_simple_redtax", false);

// The crosstalk unit's settings, made at load in this order: the timing mode
// and its scaling factor, the flag of "pti_debug_xtalk", the traced element,
// the flags of "pti_clip_coupling_cap" and "pti_use_trd_xtalk_data".
#include "ddb/dspf/dspf_xtalk_api.h"

#include "platform/cfg/cfg.h"
#include "platform/cfg/cfg_ini.h"
#include "platform/mem/mem_initializer.h"

namespace {
MEM_INITIALIZER s_mem_initializer("DSPF");
CFG_INI_INT s_advanced_timing_mode("pti_advanced_timing_mode", 0);
CFG_INI_DOUBLE s_advanced_timing_scaling_factor("pti_advanced_timing_scaling_factor", 0.8);
const bool s_debug_crosstalk = cfg_is_on("pti_debug_xtalk", false);
CFG_INI_STRING s_debug_crosstalk_for_re("pti_debug_xtalk_for_re");
const bool s_clip_coupling_cap = cfg_is_on("pti_clip_coupling_cap", true);
const bool s_use_trd_xtalk_data = cfg_is_on("pti_use_trd_xtalk_data", true);
}  // namespace

const CFG_INI_INT& dspf_xtalk_advanced_timing_mode() { return s_advanced_timing_mode; }
const CFG_INI_DOUBLE& dspf_xtalk_advanced_timing_scaling_factor() { return s_advanced_timing_scaling_factor; }
double dspf_xtalk_aggressor_weight() {
    return s_advanced_timing_mode.m_value == 1 ? s_advanced_timing_scaling_factor.m_value : 1.0;
}
bool dspf_xtalk_debug_all() { return s_debug_crosstalk; }
const CFG_INI_STRING& dspf_xtalk_debug_for_re() { return s_debug_crosstalk_for_re; }
bool dspf_xtalk_traces(const std::string& name) {
    if (s_debug_crosstalk) return true;
    return !s_debug_crosstalk_for_re.m_value.empty() && s_debug_crosstalk_for_re.m_value == name;
}
bool dspf_xtalk_clip_coupling_cap() { return s_clip_coupling_cap; }
bool dspf_xtalk_use_trd_xtalk_data() { return s_use_trd_xtalk_data; }

// The settings of the crosstalk pushout of victim paths. The pushout
// computation itself is not part of this library (nothing here calls it);
// its unit keeps the settings it reads, made when the library is loaded.
#pragma once

#include <string>

class CFG_INI_INT;
class CFG_INI_DOUBLE;
class CFG_INI_STRING;

// "pti_advanced_timing_mode" (0): 1 weights each aggressor's deviation from a
// scale factor of 1.0 by "pti_advanced_timing_scaling_factor" (0.8).
const CFG_INI_INT& dspf_xtalk_advanced_timing_mode();
const CFG_INI_DOUBLE& dspf_xtalk_advanced_timing_scaling_factor();
// The weight of an aggressor's deviation: the scaling factor in mode 1, else 1.0.
double dspf_xtalk_aggressor_weight();
// "pti_debug_xtalk" (off, read once at load): trace every victim path.
bool dspf_xtalk_debug_all();
// "pti_debug_xtalk_for_re" (empty): the one victim element traced while
// "pti_debug_xtalk" is off.
const CFG_INI_STRING& dspf_xtalk_debug_for_re();
// Whether the victim element named `name` is traced.
bool dspf_xtalk_traces(const std::string& name);
// "pti_clip_coupling_cap" (on, read once at load).
bool dspf_xtalk_clip_coupling_cap();
// "pti_use_trd_xtalk_data" (on, read once at load).
bool dspf_xtalk_use_trd_xtalk_data();

// The builder the Liberty-build harness drives, set up as dcalc_tool's
// netlist builder is before read_lib: a common model and its corner, the
// operating condition "tt" and the top module "top".
#pragma once

#include "ddb/dcalc/dcalc_bcm_timing_builder.h"
#include "ddb/dcalc/dcalc_per_corner_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_modules.h"

namespace FUZZ {

struct DCALC_BUILD {
    explicit DCALC_BUILD(const char* model)
        : modules(model, "rel", DEV_FAMILY_ENUM{}, "key"),
          builder((corner.m_timing_modules = &modules, &corner), DEV_FAMILY_ENUM{}, false) {
        builder.m_op_cond = "tt";
        builder.m_top_module = "top";
    }
    DCALC_BUILD(const DCALC_BUILD&) = delete;
    DCALC_BUILD& operator=(const DCALC_BUILD&) = delete;

    DCALC_TIMING_MODULES modules;
    DCALC_PER_CORNER_TIMING_MODULES corner;
    DCALC_TIMING_NETLIST_LIB_DB builder;
};

}  // namespace FUZZ

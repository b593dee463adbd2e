// Whole Liberty builds of the real open-kit designs of the shared data
// folder, as link_design runs them after read_lib, read_verilog and
// read_parasitics: the library, the Verilog netlist through the front end
// (with the pin table it needs from the library), an optional SPEF
// hierarchy line and the SPEF file, into fresh models or into one more
// corner of a finished common model.
//
//     if (const std::string why = dcalc_gcd_missing(); !why.empty()) GTEST_SKIP() << why;
//     const std::string data = dcalc_test_shared_data();
//     std::unique_ptr<DCALC_REAL_BUILD> gcd = dcalc_gcd_build(data);
//     ASSERT_TRUE(gcd->loaded);
//     ASSERT_TRUE(gcd->build("gcd")) << gcd->tail();
//     auto corner = dcalc_gcd_build(data, &gcd->modules);   // its second corner
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ddb/dcalc/dcalc_bcm_timing_builder.h"
#include "ddb/dcalc/dcalc_per_corner_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_liberty_db.h"
#include "ddb/dcalc/dcalc_tool_verilog_reader.h"
#include "ddb/dcalc/dcalc_timing_modules.h"
#include "ddb/dcalc/test/dcalc_liberty_test_util.h"
#include "ddb/dcalc/test/dcalc_test_util.h"
#include "platform/vfx/vfx_verific_interface.h"

// The pin table the Verilog front end takes, as read_verilog builds it from
// the cell, bus-type and pin groups of a library read by our reader.
inline liberty_cell_pin_hash dcalc_test_pin_table(const DCALC_LIBERTY_DB_MGR& library) {
    DCALC_TOOL_LIBERTY_PIN_TABLES tables;
    dcalc_tool_walk_liberty(library, tables);
    return std::move(tables.m_liberty_cell_pin_hash);
}

// A builder loaded with a real design: over fresh models, or, given a
// finished common model, over a new per-corner model of it.
struct DCALC_REAL_BUILD {
    DCALC_REAL_BUILD(const std::string& library, const std::string& verilog, const char* top, const char* op_cond,
                     const std::vector<std::string>& waived, const char* hierarchy, const std::string& spef,
                     DCALC_TIMING_MODULES* loaded_common_model = nullptr)
        : own_modules("block", "rel", DEV_FAMILY_ENUM{}, "key"),
          modules(loaded_common_model != nullptr ? *loaded_common_model : own_modules) {
        pcm.m_timing_modules = &modules;
        builder =
            std::make_unique<DCALC_TIMING_NETLIST_LIB_DB>(&pcm, DEV_FAMILY_ENUM{}, loaded_common_model != nullptr);
        builder->m_op_cond = op_cond;
        builder->m_top_module = top;
        DCALC_STDOUT_CAPTURE capture;
        loaded = builder->load_liberty(library.c_str());
        builder->bit_blast_liberty();
        std::string text;
        loaded = loaded &&
                 VFX_VERIFIC_INTERFACE::parse_verilog(
                     {verilog.c_str()}, top, text, dcalc_test_pin_table(builder->m_liberty_db), false, false, waived);
        builder->load_parsed_verilog(text);
        if (hierarchy != nullptr) loaded = loaded && builder->initialize_spef_hierarchy(hierarchy);
        loaded = loaded && builder->load_spef(spef.c_str());
    }
    DCALC_REAL_BUILD(const DCALC_REAL_BUILD&) = delete;
    DCALC_REAL_BUILD& operator=(const DCALC_REAL_BUILD&) = delete;

    // Runs the build; its standard output goes to `out`.
    bool build(const char* top) {
        DCALC_STDOUT_CAPTURE capture;
        const bool ok = builder->build(top);
        out = capture.text();
        return ok;
    }
    // The last lines of the build's output, for a failure message.
    std::string tail() const { return out.substr(out.size() > 4000 ? out.size() - 4000 : 0); }
    // Annotated nets of the model.
    int annotated_nets() const {
        int count = 0;
        for (int n = 0; n < static_cast<int>(pcm.m_net_manager.m_nets.size()); ++n) count += pcm.has_wire_rc_info(n);
        return count;
    }

    DCALC_TIMING_MODULES own_modules;
    DCALC_TIMING_MODULES& modules;
    DCALC_PER_CORNER_TIMING_MODULES pcm;
    std::unique_ptr<DCALC_TIMING_NETLIST_LIB_DB> builder;
    bool loaded = false;
    std::string out;
};

// gcd_sky130hd: the typical-corner library, the Verilog with its 1,040 tap
// cells waived, the SPEF; over fresh models or as one more corner of
// `loaded_common_model`. Call only when dcalc_gcd_missing() is "".
inline std::unique_ptr<DCALC_REAL_BUILD> dcalc_gcd_build(const std::string& data,
                                                         DCALC_TIMING_MODULES* loaded_common_model = nullptr) {
    return std::make_unique<DCALC_REAL_BUILD>(data + "/liberty/sky130hd_tt.lib.gz", data + "/designs/gcd_sky130hd.v.gz",
                                              "gcd", "tt_025C_1v80",
                                              std::vector<std::string>{"sky130_fd_sc_hd__tapvpwrvgnd_1"}, nullptr,
                                              data + "/designs/gcd_sky130hd.spef.gz", loaded_common_model);
}

// reg1_asap7 (three flops, a buffer and an AND gate): the library of
// `corner` (asap7_small_<corner>), its operating condition and one of the
// design's SPEF files. The SPEF names the design "reg1", the Verilog top
// module is "top"; the hierarchy line maps one onto the other. Call only
// when dcalc_reg1_missing(corner, spef) is "".
inline std::unique_ptr<DCALC_REAL_BUILD> dcalc_reg1_build(const std::string& data, const char* corner,
                                                          const char* op_cond, const char* spef) {
    return std::make_unique<DCALC_REAL_BUILD>(data + "/liberty/asap7_small_" + corner + ".lib.gz",
                                              data + "/designs/reg1_asap7.v", "top", op_cond,
                                              std::vector<std::string>{}, "top,reg1,,", data + "/designs/" + spef);
}

// Why a test of dcalc_gcd_build skips, or "" when its files are there.
inline std::string dcalc_gcd_missing() {
    return dcalc_test_missing_data(
        {"liberty/sky130hd_tt.lib.gz", "designs/gcd_sky130hd.v.gz", "designs/gcd_sky130hd.spef.gz"});
}

// Why a test of dcalc_reg1_build(data, corner, ..., spef) skips, or "" when
// its files are there.
inline std::string dcalc_reg1_missing(const char* corner, const char* spef) {
    return dcalc_test_missing_data({std::string("liberty/asap7_small_") + corner + ".lib.gz", "designs/reg1_asap7.v",
                                    std::string("designs/") + spef});
}

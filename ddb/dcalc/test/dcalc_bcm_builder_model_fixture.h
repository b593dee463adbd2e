// A Liberty builder over an empty common and per-corner model, with its
// trees filled from texts that the test writes: Liberty files through the
// reader, the netlist as stored tree text.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ddb/dcalc/dcalc_bcm_timing_builder.h"
#include "ddb/dcalc/dcalc_liberty_parser.h"
#include "ddb/dcalc/dcalc_per_corner_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_modules.h"
#include "ddb/dcalc/test/dcalc_liberty_test_util.h"

// A library header that the library checks accept, around `body`; its
// default operating conditions are `op_cond` (an operating_conditions group
// of that name is in the header).
inline std::string dcalc_test_library(const std::string& name, const std::string& body,
                                      const std::string& op_cond = "tt", const std::string& time_unit = "1ns",
                                      const std::string& cap_unit = "pf") {
    return "library (" + name +
           ") {\n"
           "  delay_model : table_lookup;\n"
           "  time_unit : \"" +
           time_unit +
           "\";\n"
           "  voltage_unit : \"1V\";\n"
           "  current_unit : \"1mA\";\n"
           "  pulling_resistance_unit : \"1kohm\";\n"
           "  capacitive_load_unit (1, " +
           cap_unit +
           ");\n"
           "  nom_process : 1.0;\n"
           "  nom_voltage : 0.9;\n"
           "  nom_temperature : 25;\n"
           "  slew_derate_from_library : 1.0;\n"
           "  slew_lower_threshold_pct_rise : 20; slew_lower_threshold_pct_fall : 20;\n"
           "  slew_upper_threshold_pct_rise : 80; slew_upper_threshold_pct_fall : 80;\n"
           "  input_threshold_pct_rise : 50; input_threshold_pct_fall : 50;\n"
           "  output_threshold_pct_rise : 50; output_threshold_pct_fall : 50;\n"
           "  default_operating_conditions : " +
           op_cond +
           ";\n"
           "  operating_conditions (" +
           op_cond + ") { process : 1.0; temperature : 25; voltage : 0.9; }\n" + body + "}\n";
}

// Whether the library checks that `build_modules` runs on every library
// group are in this tree yet (until then they stop as not built).
inline bool dcalc_test_library_checks_built() {
    try {
        DCALC_TIMING_MODULES model("lab", "rel", DEV_FAMILY_ENUM{}, "key");
        DCALC_PER_CORNER_TIMING_MODULES corner;
        corner.m_timing_modules = &model;
        DCALC_TIMING_NETLIST_LIB_DB builder(&corner, DEV_FAMILY_ENUM{}, false);
        builder.m_op_cond = "tt";
        DCALC_TEST_DIR dir;
        DCALC_LIBERTY_PARSER parser;
        if (!parser.parse_lib_file(builder.m_liberty_db, dir.write("l.lib", dcalc_test_library("l", "")).c_str(),
                                   false))
            return false;
        DCALC_LIBERTY_DFS_ITERATOR keys(builder.m_liberty_db);
        while (!keys.at_end() && (keys.current_key() == nullptr || keys.current_key()->get_string() != "library"))
            keys.advance();
        if (keys.at_end()) return false;
        builder.test_library(keys.current_group(), keys);
    } catch (const MSG_INTERNAL_ERROR_EXCEPTION& e) {
        const std::string text = e.get_condition_text();
        const std::string tail = " is not built yet";
        return text.size() < tail.size() || text.compare(text.size() - tail.size(), tail.size(), tail) != 0;
    }
    return true;
}

// Skips a test whose build steps run the library checks while they are
// not in this tree.
#define DCALC_TEST_NEEDS_LIBRARY_CHECKS()                                        \
    do {                                                                         \
        static const bool s_built = dcalc_test_library_checks_built();           \
        if (!s_built) GTEST_SKIP() << "the library checks are not in this tree"; \
    } while (false)

class DCALC_BUILDER_MODEL {
  public:
    explicit DCALC_BUILDER_MODEL(bool common_model_loaded = false) {
        m_corner.m_timing_modules = &m_model;
        m_builder = std::make_unique<DCALC_TIMING_NETLIST_LIB_DB>(&m_corner, DEV_FAMILY_ENUM{}, common_model_loaded);
        m_builder->m_op_cond = "tt";
    }

    DCALC_TIMING_NETLIST_LIB_DB& builder() { return *m_builder; }

    // Reads a Liberty text as one more file of the Liberty tree.
    void read_liberty(const std::string& text) {
        DCALC_LIBERTY_PARSER parser;
        const std::string path = m_dir.write("f" + std::to_string(m_files++) + ".lib", text);
        ASSERT_TRUE(parser.parse_lib_file(m_builder->m_liberty_db, path.c_str(), false));
    }
    void read_netlist(std::string text) { ASSERT_TRUE(m_builder->m_netlist_db.load_parsed_verilog(text)); }

    // The walk standing on the first Liberty group of that type inside the
    // named cell (any cell for an empty name); the test fails when there is none.
    DCALC_LIBERTY_DFS_ITERATOR walk_to(const std::string& cell, const std::string& type) const {
        DCALC_LIBERTY_DFS_ITERATOR keys(m_builder->m_liberty_db);
        for (; !keys.at_end(); keys.advance()) {
            const DCALC_LIBERTY_TOKEN* key = keys.current_key();
            if (key == nullptr || key->get_string() != type) continue;
            if (cell.empty() || (keys.exists("cell") && keys["cell"].get_only_leaf().m_value->get_string() == cell))
                return keys;
        }
        ADD_FAILURE() << "no " << type << " group in cell " << cell;
        return keys;
    }

    DCALC_TIMING_MODULES m_model{"lab", "rel", DEV_FAMILY_ENUM{}, "key"};
    DCALC_PER_CORNER_TIMING_MODULES m_corner;
    DCALC_TEST_DIR m_dir;

  private:
    std::unique_ptr<DCALC_TIMING_NETLIST_LIB_DB> m_builder;
    int m_files = 0;
};

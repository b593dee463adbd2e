// A Liberty builder over a fresh common and per-corner model, for tests of
// single build steps: Liberty text is written to a private folder and read
// into the builder's Liberty tree, stored netlist text into its netlist tree.
//
//     DCALC_BCM_LIBERTY_FIXTURE f;
//     f.read_liberty(dcalc_test_library("lib1", "cell (INV) { }"));
//     ASSERT_TRUE(f.m_builder->build_modules());
//     EXPECT_EQ(f.rule("LIB_DEFAULT_OPERATING_CONDITIONS_SHOULD_BE_IDENTICAL"), "passed");
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ddb/dcalc/dcalc_bcm_timing_builder.h"
#include "ddb/dcalc/dcalc_liberty_parser.h"
#include "ddb/dcalc/dcalc_per_corner_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_modules.h"
#include "ddb/dcalc/test/dcalc_liberty_test_util.h"

struct DCALC_BCM_LIBERTY_FIXTURE {
    // With `common_model_loaded` the builder adds per-corner data to a
    // common model that is taken as finished.
    explicit DCALC_BCM_LIBERTY_FIXTURE(bool common_model_loaded = false)
        : m_modules("lab", "rel", DEV_FAMILY_ENUM{}, "key"),
          m_per_corner(std::make_unique<DCALC_PER_CORNER_TIMING_MODULES>()) {
        m_per_corner->m_timing_modules = &m_modules;
        m_builder =
            std::make_unique<DCALC_TIMING_NETLIST_LIB_DB>(m_per_corner.get(), DEV_FAMILY_ENUM{}, common_model_loaded);
        m_builder->m_op_cond = "tt";
        m_builder->m_top_module = "top";
    }

    // Reads one Liberty file of this text into the builder's Liberty tree.
    void read_liberty(const std::string& text) {
        const std::string path = m_dir.write("lib" + std::to_string(m_files++) + ".lib", text);
        DCALC_LIBERTY_PARSER parser;
        ASSERT_TRUE(parser.parse_lib_file(m_builder->m_liberty_db, path.c_str(), false));
    }
    // Reads stored netlist text into the builder's netlist tree (its line
    // count is swallowed).
    void read_netlist(std::string text) {
        testing::internal::CaptureStdout();
        const bool read = m_builder->m_netlist_db.load_parsed_verilog(text);
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(read);
    }
    // The recorded result of a design-intent rule: "passed", "failed" or "absent".
    std::string rule(const std::string& name) const {
        const auto& rules = m_builder->get_di_rule_status();
        const auto it = rules.find(name);
        return it == rules.end() ? "absent" : it->second ? "passed" : "failed";
    }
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

    FIO_TEMP_DIR m_dir;
    int m_files = 0;
    DCALC_TIMING_MODULES m_modules;
    std::unique_ptr<DCALC_PER_CORNER_TIMING_MODULES> m_per_corner;
    std::unique_ptr<DCALC_TIMING_NETLIST_LIB_DB> m_builder;
};

// A small listed die with a route-info manager and a delay table over it, for
// the tests of the statistics and dumps of both.
//
//   list position  kind    fanouts (incl. purely redundant)
//   0              H_WIRE  4, then 5 purely redundant
//   1              H_WIRE  4 (an invalid arc of the manager)
//   2              V_WIRE  5
//   3              RE_280  4
//   4, 5           LCELL   none
//   6              H_WIRE  none
//
// Expected wires: 0, 1, 2, 3, 6. The XTALK table over gids 0 to 6: gid 0 has
// (A, missing), gid 1 (A), gid 3 (B, autofilled); gids 2 and 6 have none.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "ddb/dspf/dspf_delay_info.h"
#include "ddb/dspf/dspf_route_info_manager.h"
#include "ddb/dspf/test/dspf_delay_test_builder.h"
#include "ddb/dspf/test/dspf_route_info_access.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/msg/test/msg_expect_internal_error.h"

#define DSPF_EXPECT_INTERNAL_ERROR(statement, text) MSG_EXPECT_INTERNAL_ERROR(statement, "DSPF", text)

class DSPF_REPORT_TEST : public ::testing::Test {
  protected:
    static constexpr unsigned G(unsigned i) { return 0x80000000u | i; }
    static DSPF_DELAY autofilled_b() {
        return DSPF_DELAY(0, 0, 0, 0, 5, 6, 7, 8, 1, 1, 1, 1, 0, 0, 0, 0, CDB_POS_UNATE, true);
    }
    const DSPF_DELAY A{1, 2, 3, 4};

    DSPF_REPORT_TEST() {
        if (const char* env = std::getenv("DD_DDB_DATA_DIR")) m_saved_env = env;
        ::setenv("DD_DDB_DATA_DIR", m_dir.path().c_str(), 1);
        DYGR_DIE_PARAMS p;
        p.m_test_elements = {{DEV_ELEMENT_H_WIRE, 0, 0, 0}, {DEV_ELEMENT_H_WIRE, 0, 0, 1},
                             {DEV_ELEMENT_V_WIRE, 0, 0, 0}, {DEV_ELEMENT_RE_280, 0, 0, 0},
                             {DEV_ELEMENT_LCELL, 0, 0, 0},  {DEV_ELEMENT_LCELL, 0, 0, 1},
                             {DEV_ELEMENT_H_WIRE, 0, 0, 2}};
        p.m_test_edges = {{0, 4}, {0, 5, true}, {1, 4}, {2, 5}, {3, 4}};
        m_device = std::make_unique<DYGR_SCOPED_DEVICE>(p);
        DSPF_ACCESS::mode(m_manager) = DSPF_DATA_MODE_XTALK;
        m_manager.load_helpers(true);
        DSPF_ACCESS::expected(m_manager) = {G(0), G(1), G(2), G(3), G(6)};
        DSPF_ACCESS::invalid_arcs(m_manager)[G(1)] = {G(4)};
        KTL_BOOL_VECTOR& kinds = DSPF_ACCESS::kinds_included(m_manager);
        kinds.resize(300);
        kinds.set(DEV_ELEMENT_H_WIRE);
        kinds.set(DEV_ELEMENT_V_WIRE);
        kinds.set(DEV_ELEMENT_RE_280);

        m_plan.m_min_gid = G(0);
        m_plan.m_max_gid = G(6);
        m_plan.m_wires = {
            {G(0), "a", {A, DSPF_DELAY(DSPF_MISSING_DELAY)}}, {G(1), "b", {A}}, {G(3), "c", {autofilled_b()}}};
        m_plan.m_physical_ids = {{G(0), 0}, {G(1), 1}, {G(2), 2}, {G(3), 3}, {G(6), 4}};
        build(m_table);
    }
    ~DSPF_REPORT_TEST() override {
        if (m_saved_env.empty()) {
            ::unsetenv("DD_DDB_DATA_DIR");
        } else {
            ::setenv("DD_DDB_DATA_DIR", m_saved_env.c_str(), 1);
        }
    }

    // A table of the plan, named "slow" on "SYN_W100", with the die attached
    // and the invalid arc of the manager in its common part.
    void build(DSPF_DELAY_INFO& table) const {
        DSPF_DELAY_TEST::build(table, m_plan);
        table.set_device("SYN_W100");
        table.set_corner("slow");
        table.m_common->m_invalid_arcs[G(1)] = {G(4)};
        table.set_m_dygr_route_info();
    }
    const DYGR_ROUTE_INFO& ri() const { return *m_device->get_die().get_route_info(); }

    FIO_TEMP_DIR m_dir{"dspf_report"};
    std::string m_saved_env;
    std::unique_ptr<DYGR_SCOPED_DEVICE> m_device;
    DSPF_ROUTE_INFO_MANAGER m_manager;
    DSPF_DELAY_TEST::PLAN m_plan;
    DSPF_DELAY_INFO m_table;
};

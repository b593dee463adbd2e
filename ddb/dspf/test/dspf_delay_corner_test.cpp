// The delay corner: corners made by the manager from its mapping, their
// scaled and unscaled queries, and the manager's cache of loaded tables.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "ddb/dspf/dspf_delay_corner.h"
#include "ddb/dspf/dspf_delay_corner_manager.h"
#include "ddb/dspf/test/dspf_delay_test_builder.h"
#include "platform/cfg/cfg.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

#define DSPF_EXPECT_INTERNAL_ERROR(statement, text) MSG_EXPECT_INTERNAL_ERROR(statement, "DSPF", text)

constexpr unsigned M = 0x80000000u;
const DSPF_DELAY A(1, 2, 3, 4);

// SYN_W100's tables of the extraction corner "slow" in a scratch data folder;
// gid M has A, gid M + 1 the missing-delay sentinel.
struct CORNER_DATA {
    FIO_TEMP_DIR dir{"dspf_delay_corner"};
    std::string saved_env;
    bool had_env = false;
    DSPF_DELAY_CORNER_MANAGER manager;

    CORNER_DATA() {
        if (const char* env = std::getenv("DD_DDB_DATA_DIR")) {
            had_env = true;
            saved_env = env;
        }
        ::setenv("DD_DDB_DATA_DIR", dir.path().c_str(), 1);
        DSPF_DELAY_TEST::PLAN plan;
        plan.m_min_gid = M;
        plan.m_max_gid = M + 3;
        plan.m_wires = {{M, "a", {A}}, {M + 1, "b", {DSPF_DELAY(DSPF_MISSING_DELAY)}}};
        plan.m_physical_ids = {{M, 0}, {M + 1, 1}};
        plan.m_common_db_filename = "ddb_syn_w100_timing_routing_delays_physrep_delays_xtalk_common";
        DSPF_DELAY_INFO table;
        DSPF_DELAY_TEST::build(table, plan);
        table.set_corner("slow");
        table.save_trd_common_db(dir.at(plan.m_common_db_filename), false);
        DSPF_DELAY_INFO::save_dspf_delays(&table,
                                          dir.at("ddb_syn_w100_timing_routing_delays_physrep_delays_slow").c_str());

        manager.set_device_enum(DEV_DEVICE_SYN_W100);
        DSPF_DELAY_SCALE_FACTOR twice;
        for (int i = 0; i < DSPF_DELAY_SCALE_FACTOR::COUNT; ++i) twice.values()[i] = 2.0f;
        manager.m_velmora_corner_to_ice_corners["SYN_W100"]["XTALK"] = "slow";
        manager.m_velmora_corner_to_scale_factors["SYN_W100"]["XTALK"] = twice;
        manager.m_velmora_corner_to_sigma_factors["SYN_W100"]["XTALK"] = DSPF_SIGMA_FACTOR(0.05f, 3.0f);
        manager.m_velmora_corner_to_ice_corners["SYN_W100 C1 1100MV 25 A"]["XTALK"] = "../slow";
    }
    ~CORNER_DATA() {
        if (had_env) {
            ::setenv("DD_DDB_DATA_DIR", saved_env.c_str(), 1);
        } else {
            ::unsetenv("DD_DDB_DATA_DIR");
        }
    }
};

TEST(DspfDelayCorner, ScaledAndUnscaledQueriesAndSentinels) {
    CORNER_DATA data;
    ASSERT_TRUE(data.manager.check_tblp_corner());
    const std::unique_ptr<DSPF_DELAY_CORNER> corner = data.manager.get_tblp_corner();
    ASSERT_NE(corner->get_mode(DSPF_DATA_MODE_XTALK), nullptr);
    EXPECT_EQ(corner->get_mode(DSPF_DATA_MODE_XTALK)->m_sigma_factor.get_num_sigma(), 3.0f);

    DSPF_DELAY doubled = A;
    DSPF_DELAY_SCALE_FACTOR twice;
    for (int i = 0; i < DSPF_DELAY_SCALE_FACTOR::COUNT; ++i) twice.values()[i] = 2.0f;
    doubled.scale_delays_by_scale_factor(twice);
    const DSPF_DELAY scaled = corner->get_routing_delay_by_dygr_index(M, 0, true, DSPF_DATA_MODE_XTALK);
    EXPECT_EQ(scaled.get_max_rise(), doubled.get_max_rise());
    EXPECT_EQ(scaled.get_max_rise(), 2 * A.get_max_rise());
    EXPECT_EQ(corner->get_unscaled_routing_delay_by_dygr_index(M, 0, true, DSPF_DATA_MODE_XTALK).get_max_rise(),
              A.get_max_rise());
    // The sentinel keeps its value.
    EXPECT_EQ(corner->get_routing_delay_by_dygr_index(M + 1, 0, false, DSPF_DATA_MODE_XTALK).get_max_rise(),
              DSPF_MISSING_DELAY);

    cfg_set_value("dspf_delays_return_unscaled_delays", "on");
    dspf_delays_return_unscaled_delays.refresh();
    EXPECT_EQ(corner->get_routing_delay_by_dygr_index(M, 0, true, DSPF_DATA_MODE_XTALK).get_max_rise(),
              A.get_max_rise());
    cfg_set_value("dspf_delays_return_unscaled_delays", "off");
    dspf_delays_return_unscaled_delays.refresh();

    DSPF_EXPECT_INTERNAL_ERROR(corner->get_routing_delay_by_dygr_index(M, 0, true, DSPF_DATA_MODE_CLOCKS),
                               "No routing-delay table for data mode CLOCKS");
    DSPF_EXPECT_INTERNAL_ERROR(data.manager.get_corner("SYN_W100 C6 1100MV 25 A", ""),
                               "No corner mapping for velmora corner SYN_W100 C6 1100MV 25 A");
    // A stored extraction corner is a file name, never a path.
    DSPF_EXPECT_INTERNAL_ERROR(data.manager.get_corner(DEV_SPEED_1, DEV_VOLTAGE_1100MV, 25, DEV_GRADE_REVISION_A),
                               "Invalid VUZ corner ../slow");
}

TEST(DspfDelayCorner, TablesAreCachedAndFoundAgainThroughTheWeakReference) {
    CORNER_DATA data;
    std::unique_ptr<DSPF_DELAY_CORNER> first = data.manager.get_tblp_corner();
    const std::unique_ptr<DSPF_DELAY_CORNER> second = data.manager.get_tblp_corner();
    const DSPF_DELAY_INFO* table = first->get_mode(DSPF_DATA_MODE_XTALK)->m_table.get();
    EXPECT_EQ(second->get_mode(DSPF_DATA_MODE_XTALK)->m_table.get(), table);
    ASSERT_TRUE(data.manager.m_loaded_corners.contains("slow"));

    data.manager.clear_loaded_corners_internal(false);
    EXPECT_EQ(data.manager.m_loaded_corners.find("slow")->second.first, nullptr);
    const std::unique_ptr<DSPF_DELAY_CORNER> third = data.manager.get_tblp_corner();
    EXPECT_EQ(third->get_mode(DSPF_DATA_MODE_XTALK)->m_table.get(), table);
    EXPECT_NE(data.manager.m_loaded_corners.find("slow")->second.first, nullptr);
}

}  // namespace

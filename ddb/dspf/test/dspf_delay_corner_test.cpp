// The delay corner: corners made by the manager from its mapping, their
// scaled and unscaled queries, and the manager's cache of loaded tables.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "ddb/dspf/dspf_delay_corner.h"
#include "ddb/dspf/dspf_delay_corner_manager.h"
#include "ddb/dspf/test/dspf_delay_test_builder.h"
#include "ddb/tbld/tbld_constants_interface.h"
#include "platform/cfg/cfg.h"
#include "platform/dev/dstr.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/fio/fio_path.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

// The component is fixed to "DSPF" here, so each check below gives just the failing statement and
// the text its error must contain.
#define DSPF_EXPECT_INTERNAL_ERROR(statement, text) MSG_EXPECT_INTERNAL_ERROR(statement, "DSPF", text)

// The top bit is set, so the gid is 2147483648 and does not fit a signed int; gid arithmetic here
// has to stay unsigned.
constexpr unsigned M = 0x80000000u;
// Four different non-zero values: a doubled record cannot equal the original, and a mix-up of
// fields shows.
const DSPF_DELAY A(1, 2, 3, 4);

// Gives each component of the factor the same value, so an expected delay is a plain multiple of A
// whichever component applies to which field.
DSPF_DELAY_SCALE_FACTOR all_of(float value) {
    DSPF_DELAY_SCALE_FACTOR factor;
    for (int i = 0; i < DSPF_DELAY_SCALE_FACTOR::COUNT; ++i) factor.values()[i] = value;
    return factor;
}

// The device's tables of the extraction corner "slow" in a scratch data
// folder (SYN_W100 unless given); gid M has A, gid M + 1 the missing-delay
// sentinel. The default corner maps XTALK to "slow" with the factor 2.
struct CORNER_DATA {
    // Declared first and so destroyed last: the folder still exists while the manager and its
    // tables are torn down.
    FIO_TEMP_DIR dir{"dspf_delay_corner"};
    std::string saved_env;
    // Tells a variable that was unset from one set to an empty string, since saved_env is empty in
    // both cases.
    bool had_env = false;
    DSPF_DELAY_CORNER_MANAGER manager;

    explicit CORNER_DATA(DEV_DEVICE_ENUM device = DEV_DEVICE_SYN_W100) {
        // The value is copied before setenv, which may invalidate the pointer that getenv
        // returned.
        if (const char* env = std::getenv("DD_DDB_DATA_DIR")) {
            had_env = true;
            saved_env = env;
        }
        ::setenv("DD_DDB_DATA_DIR", dir.path().c_str(), 1);
        DSPF_DELAY_TEST::PLAN plan;
        plan.m_min_gid = M;
        // The range is wider than the wires, so M + 2 and M + 3 lie inside it without any delay.
        plan.m_max_gid = M + 3;
        plan.m_wires = {{M, "a", {A}}, {M + 1, "b", {DSPF_DELAY(DSPF_MISSING_DELAY)}}};
        plan.m_physical_ids = {{M, 0}, {M + 1, 1}};
        const std::string common = DSPF_DELAY_INFO_NOCORNER::get_trd_path(device, "xtalk_common");
        // The table keeps the bare file name of its common part, while the save below takes the
        // full path. Both come from one string so that they cannot drift apart.
        plan.m_common_db_filename = FIO_PATH(common).filename();
        DSPF_DELAY_INFO table;
        DSPF_DELAY_TEST::build(table, plan);
        table.set_corner("slow");
        // With false the gid lookup stays in the saved common part, so loading needs no circuit
        // database beside it.
        table.save_trd_common_db(common, false);
        DSPF_DELAY_INFO::save_dspf_delays(&table, DSPF_DELAY_INFO_NOCORNER::get_trd_path(device, "slow").c_str());

        manager.set_device_enum(device);
        // The device's name alone is the key of its default corner, for example "SYN_W100"; a
        // corner of given conditions has them appended, as in the last mapping below.
        const std::string name = dstr_get_debug_string(device);
        manager.m_velmora_corner_to_ice_corners[name]["XTALK"] = "slow";
        manager.m_velmora_corner_to_scale_factors[name]["XTALK"] = all_of(2.0f);
        manager.m_velmora_corner_to_sigma_factors[name]["XTALK"] = DSPF_SIGMA_FACTOR(0.05f, 3.0f);
        // A mapping that has to be refused when it is used. Tests read the resulting error as the
        // sign that this corner was the one picked.
        manager.m_velmora_corner_to_ice_corners[name + " C1 1100MV 25 A"]["XTALK"] = "../slow";
    }
    // The environment belongs to the whole process, so a later test would otherwise look for its
    // data in a folder that is gone.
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
    // The expected value comes from the delay's own scaling. The check against the plain double
    // below keeps a scaling that does nothing from passing.
    doubled.scale_delays_by_scale_factor(all_of(2.0f));
    const DSPF_DELAY scaled = corner->get_routing_delay_by_dygr_index(M, 0, true, DSPF_DATA_MODE_XTALK);
    EXPECT_EQ(scaled.get_max_rise(), doubled.get_max_rise());
    EXPECT_EQ(scaled.get_max_rise(), 2 * A.get_max_rise());
    EXPECT_EQ(corner->get_unscaled_routing_delay_by_dygr_index(M, 0, true, DSPF_DATA_MODE_XTALK).get_max_rise(),
              A.get_max_rise());
    // The sentinel keeps its value.
    EXPECT_EQ(corner->get_routing_delay_by_dygr_index(M + 1, 0, false, DSPF_DATA_MODE_XTALK).get_max_rise(),
              DSPF_MISSING_DELAY);

    // The corner already exists when the setting changes, so the query has to consult the setting
    // itself. The new value takes effect through refresh.
    cfg_set_value("dspf_delays_return_unscaled_delays", "on");
    dspf_delays_return_unscaled_delays.refresh();
    EXPECT_EQ(corner->get_routing_delay_by_dygr_index(M, 0, true, DSPF_DATA_MODE_XTALK).get_max_rise(),
              A.get_max_rise());
    // The setting is shared by the process. The checks in between are EXPECTs, which do not leave
    // the test, so the reset is reached even when one fails.
    cfg_set_value("dspf_delays_return_unscaled_delays", "off");
    dspf_delays_return_unscaled_delays.refresh();

    // The default corner maps XTALK alone, so a query for another mode has no table to fall back
    // on.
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
    // Comparing addresses means something because first holds the table to the end of the test; a
    // freed table's address could be reused by a new one.
    const DSPF_DELAY_INFO* table = first->get_mode(DSPF_DATA_MODE_XTALK)->m_table.get();
    EXPECT_EQ(second->get_mode(DSPF_DATA_MODE_XTALK)->m_table.get(), table);
    ASSERT_TRUE(data.manager.m_loaded_corners.contains("slow"));

    // Drops the manager's owning pointer but keeps the entry. The table lives on through first and
    // second, which is what lets the weak reference find it.
    data.manager.clear_loaded_corners_internal(false);
    EXPECT_EQ(data.manager.m_loaded_corners.find("slow")->second.first, nullptr);
    const std::unique_ptr<DSPF_DELAY_CORNER> third = data.manager.get_tblp_corner();
    EXPECT_EQ(third->get_mode(DSPF_DATA_MODE_XTALK)->m_table.get(), table);
    // Finding the table again also restores the manager's owning pointer.
    EXPECT_NE(data.manager.m_loaded_corners.find("slow")->second.first, nullptr);
}

// The element factor of the gid's kind multiplies after the mode's factor;
// another kind's factor does not apply, nor does either to a sentinel.
TEST(DspfDelayCorner, ElementFactorOfTheGidsKindScalesToo) {
    CORNER_DATA data;
    const DYGR_SCOPED_DEVICE device;  // SYN_W100, its die current
    const DEV_ELEMENT_ENUM kind = device.get_die().get_route_info()->get_dev_element_from_gid(M);
    ASSERT_NE(kind, DEV_ELEMENT_INVALID);
    // If the kind were H_WIRE, the factor 7 below would overwrite the factor 3 and nothing would
    // be left to show that another kind's factor is ignored.
    ASSERT_NE(kind, DEV_ELEMENT_H_WIRE);
    auto& by_kind = data.manager.m_velmora_corner_to_scale_factors_by_dev_elem["SYN_W100"]["XTALK"];
    by_kind[kind] = all_of(3.0f);
    by_kind[DEV_ELEMENT_H_WIRE] = all_of(7.0f);
    const std::unique_ptr<DSPF_DELAY_CORNER> corner = data.manager.get_tblp_corner();

    // The maximum rise becomes 2 * 3 = 6 times A's. Applying the H_WIRE factor as well would give
    // 42 times.
    DSPF_DELAY expected = A;
    expected.scale_delays_by_scale_factor(all_of(2.0f));
    expected.scale_delays_by_scale_factor(all_of(3.0f));
    const DSPF_DELAY scaled = corner->get_routing_delay_by_dygr_index(M, 0, true, DSPF_DATA_MODE_XTALK);
    EXPECT_EQ(scaled, expected);
    EXPECT_EQ(scaled.get_max_rise(), 6 * A.get_max_rise());
    EXPECT_EQ(scaled.get_min_fall(), 6 * A.get_min_fall());
    EXPECT_EQ(corner->get_routing_delay_by_dygr_index(M + 1, 0, false, DSPF_DATA_MODE_XTALK).get_max_rise(),
              DSPF_MISSING_DELAY);

    // A corner filled by hand, without the index, answers the same.
    DSPF_DELAY_CORNER by_hand;
    // Copies just the mode's data, so this corner has to find the element factor without the
    // prepared index.
    by_hand.m_modes[DSPF_DATA_MODE_XTALK] = *corner->get_mode(DSPF_DATA_MODE_XTALK);
    EXPECT_EQ(by_hand.get_routing_delay_by_dygr_index(M, 0, true, DSPF_DATA_MODE_XTALK), expected);
    // A moved corner keeps its index.
    DSPF_DELAY_CORNER moved(std::move(*corner));
    EXPECT_EQ(moved.get_routing_delay_by_dygr_index(M, 0, true, DSPF_DATA_MODE_XTALK), expected);
}

TEST(DspfDelayCorner, AnyCornerIsTheLowestKeyOfTheDevice) {
    CORNER_DATA data;
    // The default corner sorts first; keys of other devices never count.
    data.manager.m_velmora_corner_to_ice_corners["SYN_W10 C1 1100MV 25 A"]["XTALK"] = "../slow";
    // The SYN_W10 key sorts before "SYN_W100", because a space is less than '0', and its device
    // name is a prefix of this one. Taking the lowest key of the whole map would end in the error
    // for "../slow".
    const std::unique_ptr<DSPF_DELAY_CORNER> any = data.manager.get_any_corner();
    ASSERT_NE(any, nullptr);
    EXPECT_EQ(any->get_routing_delay_by_dygr_index(M, 0, true, DSPF_DATA_MODE_XTALK).get_max_rise(),
              2 * A.get_max_rise());

    // Without the default corner the C1 key is the lowest of the device, and its refused mapping
    // shows that it was chosen.
    data.manager.m_velmora_corner_to_ice_corners.erase("SYN_W100");
    DSPF_EXPECT_INTERNAL_ERROR(data.manager.get_any_corner(), "Invalid VUZ corner ../slow");
    // Just the other device's key is left, which gives a null pointer and no error.
    data.manager.m_velmora_corner_to_ice_corners.erase("SYN_W100 C1 1100MV 25 A");
    EXPECT_EQ(data.manager.get_any_corner(), nullptr);
}

// With "dspf_override_cct_corner" on in the settings file (a process of its
// own), the CCT_METAL constant of the conditions names the corner whose
// mapping serves them; conditions without the constant keep their own.
TEST(DspfLoadSettings, CctOverrideNamesTheServingCorner) {
    // Skipping returns before the environment and the static path are touched.
    if (!dspf_override_cct_corner()) GTEST_SKIP() << "run without the settings file";
    CORNER_DATA data(DEV_DEVICE_SYN_W930);  // its family builds corners, so it has timing constants
    // Both rows carry the value cct_slow, but the second under another constant's name, so it is
    // the name CCT_METAL that triggers the override.
    const std::string csv = data.dir.write("constants.csv",
                                           "DEVICE,SPEEDGRADE,VOLTAGE,TEMPERATURE,GRADE REVISION,TYPE,NAME,VALUE\n"
                                           "SYN_W930,V52,VID2,100,.*,STRING,CCT_METAL,cct_slow\n"
                                           "SYN_W930,M47,900MV,0,.*,STRING,OTHER,cct_slow\n");
    TBLD_CONSTANTS_INTERFACE::s_dynamic_constants_csv.m_value = csv;
    // The conditions' own mapping cannot be loaded, so a corner that comes back must have been
    // served by cct_slow.
    data.manager.m_velmora_corner_to_ice_corners["SYN_W930 V52 VID2 100 A"]["XTALK"] = "../slow";
    data.manager.m_velmora_corner_to_ice_corners["SYN_W930 M47 900MV 0 A"]["XTALK"] = "../slow";
    data.manager.m_velmora_corner_to_ice_corners["cct_slow"]["XTALK"] = "slow";
    // A factor other than the default corner's 2, so the result also tells these two corners
    // apart.
    data.manager.m_velmora_corner_to_scale_factors["cct_slow"]["XTALK"] = all_of(4.0f);

    const std::unique_ptr<DSPF_DELAY_CORNER> corner =
        data.manager.get_corner(DEV_SPEED_52, DEV_VOLTAGE_VID2, 100, DEV_GRADE_REVISION_A);
    EXPECT_EQ(corner->get_routing_delay_by_dygr_index(M, 0, true, DSPF_DATA_MODE_XTALK).get_max_rise(),
              4 * A.get_max_rise());
    DSPF_EXPECT_INTERNAL_ERROR(data.manager.get_corner(DEV_SPEED_47, DEV_VOLTAGE_900MV, 0, DEV_GRADE_REVISION_A),
                               "Invalid VUZ corner ../slow");
    // The path is static and points into the scratch folder, which is removed when data goes out
    // of scope.
    TBLD_CONSTANTS_INTERFACE::s_dynamic_constants_csv.m_value.clear();
}

}  // namespace

// The timing-model body: construction and sizing, settings, the setters,
// fragging ratios, and the queries asked through a constant
// FDI_TIMING_MODEL, on a small listed die whose classes and switch records
// the fixture gives.
#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "ddb/dspf/dspf_delay_corner_manager.h"
#include "ddb/dspf/dspf_route_info_manager.h"
#include "ddb/dspf/test/dspf_delay_test_builder.h"
#include "ddb/fdi/fdi_timing_model_body.h"
#include "ddb/fdi/test/fdi_sampled_body.h"
#include "ddb/fdi/test/fdi_test_device.h"
#include "platform/cfg/cfg.h"
#include "platform/dev/dev_operating_conditions.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dev/dsym.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

// Binds the subsystem name, so a call gives the statement and the expected text. Commas in the
// statement have to sit inside parentheses, as in the calls below, or the preprocessor would split
// it into further arguments.
#define FDI_EXPECT_INTERNAL_ERROR(statement, text) MSG_EXPECT_INTERNAL_ERROR(statement, "FDI_DATA", text)

// Seconds per picosecond. The body holds delays in seconds, while the tests write them as small
// whole numbers times PS.
constexpr float PS = 1e-12f;
// The kinds H, V and MUX are constants because wire_class calls put them in braces as
// std::int16_t: such a narrowing conversion compiles for a constant whose value fits and for
// nothing else.
constexpr DEV_ELEMENT_ENUM H = DEV_ELEMENT_H_WIRE;
constexpr DEV_ELEMENT_ENUM V = DEV_ELEMENT_V_WIRE;
// The highest kind on the listed die. The tables indexed by kind end at the highest kind that has
// a class, so a class of this kind gives them 281 entries, the bound that
// FanoutElementClassAndCellQueries steps over.
constexpr DEV_ELEMENT_ENUM MUX = static_cast<DEV_ELEMENT_ENUM>(280);
// The two power settings choose halves of an FDI_DELAY: HIGH fills values 0 to 3 and LOW fills
// values 4 to 7.
const CDB_PWR_TILE_SETTING_ENUM HIGH = static_cast<CDB_PWR_TILE_SETTING_ENUM>(0);
const CDB_PWR_TILE_SETTING_ENUM LOW = static_cast<CDB_PWR_TILE_SETTING_ENUM>(1);

// Without drivers the class has no switch delay by class id, even where a switch record exists.
// The false beside each driver matches the false in the switch keys the tests write; a key with
// another flag would be a different key.
FDI_WIRE_CLASSIFICATION wire_class(DEV_ELEMENT_ENUM kind, int num_nodes, std::vector<std::int16_t> drivers = {},
                                   int length = 0) {
    FDI_WIRE_CLASSIFICATION wc;
    wc.wire_type = kind;
    wc.num_nodes = num_nodes;
    wc.length = length;
    for (std::int16_t d : drivers) wc.drivers.emplace_back(d, false);
    return wc;
}

// Makes one fragging class per wire class under the same id, so one map serves for both gid maps,
// and entry i of the ratios by fragging class belongs to wire class i. The map holds a class id
// per element, -1 for none; left empty, it suits bodies that are not asked by gid. A device must
// be current, since construction reads its family and stops when there is none.
std::unique_ptr<FDI_TIMING_MODEL_BODY> sampling_body(const std::vector<FDI_WIRE_CLASSIFICATION>& classes,
                                                     const std::vector<int>& map = {}) {
    std::vector<FDI_WIRE_FRAGGING_CLASSIFICATION> fragging;
    for (std::size_t i = 0; i < classes.size(); ++i) {
        FDI_WIRE_FRAGGING_CLASSIFICATION wf;
        wf.id = static_cast<int>(i);
        wf.num_nodes = classes[i].num_nodes;
        wf.wire_type = classes[i].wire_type;
        wf.length = classes[i].length;
        // Ties fragging class i to wire class i. ClassRatiosAverageTheLongestFraggingClasses needs
        // several fragging classes under one wire class and therefore builds its body without this
        // helper.
        wf.base_wcid = static_cast<int>(i);
        fragging.push_back(wf);
    }
    return std::make_unique<FDI_TIMING_MODEL_BODY>(classes, map, fragging, map, DAT_SLOW_MODEL);
}

// A listed die: e0 (H, tile 0) drives e1 (H), e2 (V) and the wire mux e3;
// e1 drives e2; e3 and e2 drive e4 (V); e5 has no class. Classes: 0 and 1 of
// kind H (1 and 3 wires), 2 of kind V (2 wires), 3 the mux. The driver of a
// switch is the kind of the element it drives.
struct LISTED_DIE {
    // Static, so that it can run in the initializer of the device member, and so that other tests
    // can put the same elements on a different device.
    static DYGR_DIE_PARAMS params() {
        DYGR_DIE_PARAMS p;
        p.m_test_elements = {{H, 0, 0, 0}, {H, 1, 0, 0}, {V, 1, 0, 0}, {MUX, 1, 0, 0}, {V, 2, 0, 0}, {V, 3, 0, 0}};
        // The order of the edges numbers the fanouts: e1 is fanout 0 of e0, which the queries by
        // fanout index below rely on. Adding an edge ahead of it would shift those indexes.
        p.m_test_edges = {{0, 1}, {0, 2}, {1, 2}, {0, 3}, {3, 4}, {2, 4}};
        return p;
    }
    // Gid of the element at position i of the list: the index with the top bit set, so e(2) is
    // 0x80000002. It holds as long as elements are numbered in list order.
    static unsigned e(int i) { return 0x80000000u + static_cast<unsigned>(i); }

    // Declared before the body, so the device is current when the body is built and goes after the
    // body is destroyed.
    FDI_TEST_DEVICE test{params()};
    std::unique_ptr<FDI_TIMING_MODEL_BODY> body;

    // Passing false leaves the body unfinished, a state in which a path delay comes out as 0
    // whatever the tables hold.
    explicit LISTED_DIE(bool sampled = true) {
        // Elements e2 and e4 share class 2, and e5 has none. Class 1 claims 3 wires though only e1
        // belongs to it: the count serves as a weight in averages and need not match the die.
        body = sampling_body(
            {wire_class(H, 1, {H}), wire_class(H, 3, {H}), wire_class(V, 2, {V}), wire_class(MUX, 1, {MUX})},
            {0, 1, 2, 3, 2, -1});
        // Linear delays of 1, 2, 4 and 8 ps and switch delays from 16 to 256 ps are distinct
        // powers of two, so a sum shows which terms went into it: 19 ps can only be 1 + 2 + 16,
        // both wires and the switch between them.
        for (int c = 0; c < 4; ++c) body->m_linear_delay_for_wire_class[c] = FDI_DELAY(static_cast<float>(1 << c) * PS);
        const auto sw = [&](int from, int to, DEV_ELEMENT_ENUM driver, float ps) {
            body->m_switch_delay[FDI_SWITCH_ID(from, to, FDI_DRIVER_TYPE_WRAPPER(driver, false))] = FDI_DELAY(ps * PS);
        };
        sw(0, 1, H, 16);
        sw(1, 2, V, 32);
        sw(0, 2, V, 64);
        sw(0, 3, MUX, 128);
        // Expected values never contain this 256. The switch behind a wire mux is looked up from
        // the element before the mux, class 0 to class 2 at 64 ps, so a 256 in a result would mean
        // that the mux itself was taken as the source.
        sw(3, 2, V, 256);
        // Comes last, after the direct writes to the delay tables, because it marks the point from
        // which queries answer from them.
        if (sampled) body->set_ddb_is_fully_sampled();
    }
    const FDI_TIMING_MODEL& model() const { return *body; }
};

// Compares the eight values with one number, so it suits delays that are alike for both powers,
// for rise and fall and for maximum and minimum. The tolerance of 1e-16 s is 0.0001 ps;
// neighbouring floats near 300 ps lie about 3e-17 s apart, so sums of a few hundred ps pass.
void expect_delay(const FDI_DELAY& d, float ps, const std::string& what) {
    for (int i = 0; i < FDI_DELAY::NUM_VALUES; ++i) EXPECT_NEAR(d[i], ps * PS, 1e-16) << what << " value " << i;
}

// ---------------------------------------------------------------- construction
TEST(FdiBody, EmptyAndSamplingBodies) {
    FDI_TEST_DEVICE test;
    const FDI_TIMING_MODEL_BODY empty;
    EXPECT_FALSE(empty.is_ddb_fully_sampled());
    EXPECT_FALSE(empty.is_fake_model());
    EXPECT_STREQ(empty.get_fdi_ddb_key(), FDI_BUILD_KEY);
    EXPECT_EQ(std::string(FDI_BUILD_KEY).size(), 40u);
    // Finding no character outside the set gives npos, so together with the length check the key
    // has to be 40 lowercase hexadecimal digits.
    EXPECT_EQ(std::string(FDI_BUILD_KEY).find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_TRUE(empty.m_cell_delay.empty());
    EXPECT_EQ(empty.m_device_user_family, DEV_FAMILY_INVALID);

    // No wire classes: no per-class or per-element tables, cells by family.
    const auto none = sampling_body({});
    EXPECT_TRUE(none->m_linear_delay_for_wire_class.empty());
    EXPECT_TRUE(none->m_linear_delay_for_element.empty());
    EXPECT_TRUE(none->m_wire_class_range_by_dev_element.empty());
    EXPECT_EQ(none->m_cell_delay.size(), 360u);
    EXPECT_EQ(none->m_fdi_debug_file_name, DMGR_UTILITY::get_speed_grade_timing_model_string(
                                               DAT_SLOW_MODEL, DMGR_UTILITY::get_loaded_timing_model_enum(0), false));
    EXPECT_STREQ(none->get_fdi_ddb_key(), FDI_BUILD_KEY);

    // Ten classes of one kind show the starting state: linear delays are missing until set,
    // unateness is positive, and the average fanout delay is zero rather than missing.
    std::vector<FDI_WIRE_CLASSIFICATION> ten(10, wire_class(H, 1));
    const auto body = sampling_body(ten);
    EXPECT_EQ(body->get_max_wire_class_id(), 10);
    EXPECT_EQ(body->m_linear_delay_for_wire_class.size(), 10u);
    EXPECT_TRUE(body->m_linear_delay_for_wire_class[9].is_missing());
    EXPECT_EQ(body->m_unateness_info_for_wc, std::vector<std::uint8_t>(10, CDB_POS_UNATE));
    // This table is indexed by kind and not by class, so it runs to the highest kind present,
    // whatever the number of classes.
    EXPECT_EQ(body->m_linear_delay_for_element.size(), static_cast<std::size_t>(H) + 1);
    EXPECT_EQ(body->m_average_fanout_delay[H], FDI_TIMING_MODEL::s_zero_delay);
    // Both ratio tables by class exist here because the per-class setting is on by default.
    // SettingsAreReadAtConstruction turns it off and finds them empty.
    EXPECT_EQ(body->m_positional_fragging_delays_by_wc.size(), 10u);
    EXPECT_EQ(body->m_positional_fragging_delays_by_wf_wc.size(), 10u);
}

TEST(FdiBody, CellDelaysByFamily) {
    struct ROW {
        DEV_FAMILY_ENUM family;
        int cells;  // 0: the internal error below
        const char* error;
    };
    const ROW rows[] = {
        {DEV_FAMILY_BRAMBLERIDGE, 702, ""},
        {DEV_FAMILY_JADEON, 702, ""},
        {DEV_FAMILY_WYVERNEL, 360, ""},
        {DEV_FAMILY_WYVERNEL_II, 360, ""},
        {DEV_FAMILY_CORVALE, 0, "New family requires an update to fdi_timing_model_body"},
        {DEV_FAMILY_INVALID, 0, "No family detected?"},
    };
    // A row with 0 cells expects construction itself to stop, so no body comes to exist for it.
    for (const ROW& row : rows) {
        FDI_TEST_DEVICE test;
        // Set on the device after FDI_TEST_DEVICE is built and not through its constructor, which
        // takes DEV_FAMILY_INVALID to mean no override; the last row could not be reached that
        // way.
        test.device.get_basic_info()->set_internal_family_for_test(row.family);
        if (row.cells == 0) {
            FDI_EXPECT_INTERNAL_ERROR(sampling_body({wire_class(H, 1)}), row.error);
        } else {
            EXPECT_EQ(sampling_body({wire_class(H, 1)})->m_cell_delay.size(), static_cast<std::size_t>(row.cells))
                << row.family;
        }
    }
}

TEST(FdiBody, WireClassRangesByKind) {
    FDI_TEST_DEVICE test;
    const DEV_ELEMENT_ENUM k3 = static_cast<DEV_ELEMENT_ENUM>(3);
    // Ranges hold the first and last class id, both included. Classes 0 and 1 of kind 3 give (0,
    // 1), and class 2 of kind H, which is 5, gives (2, 2). Kinds without classes get (0, -1),
    // whose last lies below its first, so a loop from first to last runs zero times.
    const auto body = sampling_body({wire_class(k3, 1), wire_class(k3, 1), wire_class(H, 1)});
    EXPECT_EQ(body->m_wire_class_range_by_dev_element[3], std::make_pair(0, 1));
    EXPECT_EQ(body->m_wire_class_range_by_dev_element[5], std::make_pair(2, 2));
    EXPECT_EQ(body->m_wire_class_range_by_dev_element[4], std::make_pair(0, -1));
    EXPECT_EQ(body->m_wire_class_range_by_dev_element[0], std::make_pair(0, -1));
    // Classes have to come in ascending order of kind, because a range can describe a kind only if
    // its classes are neighbours. Here kind 5 stands before kind 3.
    FDI_EXPECT_INTERNAL_ERROR(sampling_body({wire_class(H, 1), wire_class(k3, 1)}),
                              "Sorting criteria for 'm_wire_class_info' is not satisfied");
    // This error is raised by the code for element kinds and not under the FDI_DATA name, so the
    // check spells out the source itself.
    MSG_EXPECT_INTERNAL_ERROR_IN(sampling_body({wire_class(H, 1), wire_class(DEV_ELEMENT_GENERIC, 1)}), nullptr,
                                 "Invalid element " + std::to_string(static_cast<int>(DEV_ELEMENT_GENERIC)),
                                 "h/dsym_dev_element_enum_sys");
}

TEST(FdiBody, SettingsAreReadAtConstruction) {
    FDI_TEST_DEVICE test;
    cfg_set_value("fdi_switch_delay_fdim_lab_weight", "0.25");
    // Empty text counts as not set and gives the default 1.0, unlike the "0" of the next setting,
    // which is taken as a real zero.
    cfg_set_value("fdi_switch_delay_fdim_re_weight", "");
    cfg_set_value("fdi_switch_delay_wf_scale_float", "0");
    cfg_set_value("fdi_wire_fragging_per_wireclass", "off");
    const auto body = sampling_body({wire_class(H, 1)});
    // The settings outlive the body, so they are cleared as soon as it is built. The second body
    // at the end has to see the defaults again.
    cfg_clear_value("fdi_switch_delay_fdim_lab_weight");
    cfg_clear_value("fdi_switch_delay_fdim_re_weight");
    cfg_clear_value("fdi_switch_delay_wf_scale_float");
    cfg_clear_value("fdi_wire_fragging_per_wireclass");
    EXPECT_EQ(body->m_switch_delay_fdim_lab_weight, 0.25f);
    EXPECT_EQ(body->m_switch_delay_fdim_re_weight, 1.0f);
    EXPECT_EQ(body->m_switch_delay_wf_scale, 0.0f);
    EXPECT_FALSE(body->m_wire_fragging_per_wireclass);
    // The binning flag keeps its own default even while the per-class setting is off. The
    // per-class setting alone is enough to leave both ratio tables empty.
    EXPECT_TRUE(body->m_separate_wire_fragging_binning);
    EXPECT_TRUE(body->m_positional_fragging_delays_by_wc.empty());
    EXPECT_TRUE(body->m_positional_fragging_delays_by_wf_wc.empty());
    EXPECT_TRUE(body->m_force_general_load_pos_detection);
    EXPECT_FALSE(body->m_allow_invalid_wireclass_queries);
    // Changing the settings later changes nothing in a built body.
    EXPECT_EQ(sampling_body({wire_class(H, 1)})->m_switch_delay_wf_scale, 1.0f);
}

// ---------------------------------------------------------------- setters
TEST(FdiBody, Setters) {
    FDI_TEST_DEVICE test;
    const auto body = sampling_body({wire_class(H, 1), wire_class(V, 1)});
    // A sample lists minimum rise, minimum fall, maximum rise, maximum fall, while the body stores
    // the maximum pair first. So {9, 10, 11, 12} lands as 11, 12, 9, 10 in the HIGH half. It also
    // replaces the first HIGH sample and leaves the LOW half between them alone.
    body->set_linear_delay(0, HIGH, FDI_TAPI_DELAY{1, 2, 3, 4});
    body->set_linear_delay(0, LOW, FDI_TAPI_DELAY{5, 6, 7, 8});
    body->set_linear_delay(0, HIGH, FDI_TAPI_DELAY{9, 10, 11, 12});
    const float expected[] = {11, 12, 9, 10, 7, 8, 5, 6};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(body->m_linear_delay_for_wire_class[0][i], expected[i]) << i;
    // With two classes, id 2 is the first one past the end. The next check gives the invalid id
    // -1, which the same kind of condition refuses.
    FDI_EXPECT_INTERNAL_ERROR(body->set_linear_delay(2, HIGH, {}),
                              "wcid != FDI_INVALID_WIRE_CLASS_ID && wcid < m_wire_class_info.size()");
    FDI_EXPECT_INTERNAL_ERROR(body->set_unateness(-1, CDB_NEG_UNATE),
                              "iwc != FDI_INVALID_WIRE_CLASS_ID && iwc < m_wire_class_info.size()");
    // A power setting beyond the two halves writes nothing.
    const CDB_PWR_TILE_SETTING_ENUM two = static_cast<CDB_PWR_TILE_SETTING_ENUM>(2);
    FDI_EXPECT_INTERNAL_ERROR(body->set_linear_delay(0, two, {}),
                              "set_linear_delay: power-tile setting 2 is neither 0 nor 1");
    FDI_EXPECT_INTERNAL_ERROR(body->set_fanout_delay(H, V, two, {}),
                              "set_fanout_delay: power-tile setting 2 is neither 0 nor 1");

    // Writing position 5 first grows the table to 6 entries, with -1 marking positions that have
    // no sample. Position 2 is then filled in place and the size stays 6. Rise and fall come from
    // the last two values of the sample, the maximum pair.
    body->set_positional_delay(H, 5, FDI_TAPI_DELAY{0, 0, 0.5f, 0.25f});
    body->set_positional_delay(H, 2, FDI_TAPI_DELAY{0, 0, 0.1f, 0.2f});
    const auto& ratios = body->m_positional_fragging_delays[H];
    ASSERT_EQ(ratios.size(), 6u);
    EXPECT_EQ(ratios[0], (POSITION_FRAGGING_RATIOS{-1.0f, -1.0f}));
    EXPECT_EQ(ratios[2], (POSITION_FRAGGING_RATIOS{0.1f, 0.2f}));
    EXPECT_EQ(ratios[5], (POSITION_FRAGGING_RATIOS{0.5f, 0.25f}));
    // Both ratios of a sample have to be above zero, which keeps real data apart from the -1
    // marker. A fall ratio of 0 stops the setter.
    FDI_EXPECT_INTERNAL_ERROR(body->set_positional_delay(H, 1, FDI_TAPI_DELAY{0, 0, 0.5f, 0.0f}),
                              "ratios.max_rise > 0 && ratios.max_fall > 0");
    // The two setters by class obey flags. With the per-class flag off both drop the sample
    // without an error. With it on but separate binning off, the setter by wire class writes,
    // giving 2 entries for position 1, and the one by fragging class still drops its sample.
    body->m_wire_fragging_per_wireclass = false;
    body->set_positional_delay_per_wc(0, 1, FDI_TAPI_DELAY{0, 0, 0.5f, 0.5f});
    body->set_positional_delay_per_wf_wc(0, 1, FDI_TAPI_DELAY{0, 0, 0.5f, 0.5f}, DEV_DIRECTION_NONE);
    EXPECT_TRUE(body->m_positional_fragging_delays_by_wc[0].empty());
    EXPECT_TRUE(body->m_positional_fragging_delays_by_wf_wc[0].empty());
    body->m_wire_fragging_per_wireclass = true;
    body->m_separate_wire_fragging_binning = false;
    body->set_positional_delay_per_wc(0, 1, FDI_TAPI_DELAY{0, 0, 0.5f, 0.5f});
    body->set_positional_delay_per_wf_wc(0, 1, FDI_TAPI_DELAY{0, 0, 0.5f, 0.5f}, DEV_DIRECTION_NONE);
    EXPECT_EQ(body->m_positional_fragging_delays_by_wc[0].size(), 2u);
    EXPECT_TRUE(body->m_positional_fragging_delays_by_wf_wc[0].empty());

    const auto rt0 = DYGR_FITTER_DELAY_INFO::SCALING_FACTOR_ROUTE_TYPE_0;
    // Setting a count resizes the list: new entries start as missing, and shrinking from 3 to 1
    // keeps the front entry with the ratio added at index 0.
    body->set_scaling_ratio_count(rt0, 3);
    EXPECT_EQ(body->m_scaling_factor_delays[0].size(), 3u);
    EXPECT_TRUE(body->m_scaling_factor_delays[0][2].is_missing());
    body->add_scaling_ratio(rt0, HIGH, FDI_TAPI_DELAY{1, 1, 1, 1}, 0);
    body->set_scaling_ratio_count(rt0, 1);
    ASSERT_EQ(body->m_scaling_factor_delays[0].size(), 1u);
    EXPECT_EQ(body->m_scaling_factor_delays[0][0][0], 1.0f);
    // The MAX value is an exclusive bound, so it is the smallest route type that has to be
    // refused. The highest element kind below is used in the same way.
    const auto rt2 = DYGR_FITTER_DELAY_INFO::SCALING_FACTOR_ROUTE_MAX;
    FDI_EXPECT_INTERNAL_ERROR(body->set_scaling_ratio_count(rt2, 1),
                              "route_type < DYGR_FITTER_DELAY_INFO::SCALING_FACTOR_ROUTE_MAX");
    FDI_EXPECT_INTERNAL_ERROR(body->add_scaling_ratio(rt2, HIGH, {}, 0),
                              "route_type < DYGR_FITTER_DELAY_INFO::SCALING_FACTOR_ROUTE_MAX");

    const DEV_ELEMENT_ENUM max_kind = dsym_get_max_dev_element_enum();
    FDI_EXPECT_INTERNAL_ERROR(body->set_fanout_delay(max_kind, V, HIGH, {}), "from < dev_get_max_element_enum()");
    FDI_EXPECT_INTERNAL_ERROR(body->set_fanout_delay(H, max_kind, HIGH, {}), "to < dev_get_max_element_enum()");

    const FDI_SWITCH_ID id(0, 1, FDI_DRIVER_TYPE_WRAPPER(V, false));
    // Two samples under one switch id share a record. Their delays go to separate halves by power,
    // so the LOW 1 at index 4 outlives the HIGH write of 2 at index 0. The other fields checked
    // below, such as the count 9 and the destination gid 11, are those of the later call.
    body->set_switch_delay(id, LOW, 0, 1, 2, 3, 4, 5, 6, FDI_TAPI_DELAY{1, 1, 1, 1}, 7, 8, DEV_DIRECTION_EAST,
                           DEV_DIRECTION_WEST);
    body->set_switch_delay(id, HIGH, 0, 1, -1, -1, 9, 1, 2, FDI_TAPI_DELAY{2, 2, 2, 2}, 10, 11, DEV_DIRECTION_NONE,
                           DEV_DIRECTION_NONE);
    // Switch samples wait in this temporary map and not in m_switch_delay. Finishing the body is
    // what turns them into switch delays.
    const auto& record = body->m_temporary_switch_info.find(id).m_node->m_value;
    EXPECT_EQ(record.measured_delay[0], 2.0f);
    EXPECT_EQ(record.measured_delay[4], 1.0f);
    EXPECT_EQ(record.sample_count, 9);
    EXPECT_EQ(record.src_wf_wcid, -1);
    EXPECT_EQ(record.dst_gid, 11u);
    EXPECT_EQ(record.src_direction, DEV_DIRECTION_NONE);

    TAPI_TIMING_EDGE_DELAYS edges;
    for (int i = 0; i < 8; ++i) edges[i] = static_cast<float>(i + 1);
    // The cell's index is type times the number of subtypes plus subtype: 2 * 3 + 1 = 7. Of its 16
    // values LOW takes the upper 8, maximums before minimums. The sample lists minimums first, so
    // its first value 1 goes to 8 + 4 and its last value 8 goes to 8 + 3.
    body->set_cell_delay(static_cast<FDI_CELL_DELAY_TYPE>(2), FDI_CELL_DELAY_SUBTYPE_LAB, LOW, edges, CDB_NEG_UNATE);
    const FDI_CELL_DELAY& cell = body->m_cell_delay[7];
    EXPECT_EQ(cell.m_delay_values[8 + 4 + 0], 1.0f);  // minimum rise-rise, low power
    EXPECT_EQ(cell.m_delay_values[8 + 3], 8.0f);      // maximum fall-fall
    EXPECT_EQ(cell.m_unateness, CDB_NEG_UNATE);
    // With 3 subtypes, type 120 starts at index 360, the first one past the table of this family.
    FDI_EXPECT_INTERNAL_ERROR(body->set_cell_delay(static_cast<FDI_CELL_DELAY_TYPE>(120), FDI_CELL_DELAY_SUBTYPE_ALL,
                                                   LOW, edges, CDB_NEG_UNATE),
                              "((int)type * FDI_CELL_DELAY_SUBTYPE_MAX) + (int)subtype < m_cell_delay.size()");
}

// ---------------------------------------------------------------- fragging ratios
TEST(FdiBody, FraggingRatioRepairs) {
    FDI_TEST_DEVICE test;
    const auto body = sampling_body({wire_class(H, 1)});
    // Gaps are filled from the next valid position towards the wire's end, separately for rise and
    // fall. Entry 0 takes its rise 0.2 from entry 1 but its fall 0.5 from entry 2, since the fall
    // of entry 1 is a gap as well.
    std::vector<POSITION_FRAGGING_RATIOS> v = {{-1, -1}, {0.2f, -1}, {-1, 0.5f}, {0.9f, 1.0f}};
    body->fix_up_positional_fragging_ratios(v);
    EXPECT_EQ(v, (std::vector<POSITION_FRAGGING_RATIOS>{{0.2f, 0.5f}, {0.2f, 0.5f}, {0.9f, 0.5f}, {0.9f, 1.0f}}));
    // Filling starts from the end, so the last position must hold both values. Its missing rise
    // leaves nothing to copy from.
    std::vector<POSITION_FRAGGING_RATIOS> unsampled_end = {{0.5f, 0.5f}, {-1, 0.5f}};
    FDI_EXPECT_INTERNAL_ERROR(body->fix_up_positional_fragging_ratios(unsampled_end),
                              "last_valid_value.rise != INVALID_POSITIONAL_FRACTION");

    const auto r = [](float x) { return POSITION_FRAGGING_RATIOS{x, x}; };
    const std::vector<POSITION_FRAGGING_RATIOS> six = {r(0), r(1), r(2), r(3), r(4), r(5)};
    std::vector<POSITION_FRAGGING_RATIOS> out;
    // A wire of length 3 has 4 load positions, 0 to 3. A longer source gives its last 4 entries,
    // which keeps the values near the wire's end. With the last argument true those same 4 are
    // turned round, so the choice of the tail comes before the reversal.
    body->copy_positional_fragging_ratios(out, six, 3, false);
    EXPECT_EQ(out, (std::vector<POSITION_FRAGGING_RATIOS>{r(2), r(3), r(4), r(5)}));
    body->copy_positional_fragging_ratios(out, six, 3, true);
    EXPECT_EQ(out, (std::vector<POSITION_FRAGGING_RATIOS>{r(5), r(4), r(3), r(2)}));
    // A source that is too short is padded at the front by repeating the first entry. When
    // reversed it is turned first and padded afterwards, giving 1, 1, 1, 0.5; padding first would
    // give 1, 0.5, 0.5, 0.5.
    const std::vector<POSITION_FRAGGING_RATIOS> two = {r(0.5f), r(1)};
    out.clear();
    body->copy_positional_fragging_ratios(out, two, 3, false);
    EXPECT_EQ(out, (std::vector<POSITION_FRAGGING_RATIOS>{r(0.5f), r(0.5f), r(0.5f), r(1)}));
    out.clear();
    body->copy_positional_fragging_ratios(out, two, 3, true);
    EXPECT_EQ(out, (std::vector<POSITION_FRAGGING_RATIOS>{r(1), r(1), r(1), r(0.5f)}));

    int errors = 0;
    int all_fixed = 0;
    // A ratio slightly above 1 is pulled back to 1, as 1.005 is here, while 1.2 and -0.1 are too
    // far off and stay. The return value counts the ratios that could not be repaired, hence 2.
    std::vector<POSITION_FRAGGING_RATIOS> bounds = {{1.005f, 0.5f}, {1.2f, -0.1f}};
    EXPECT_EQ(body->check_and_fix_fragging_data_bounds(bounds, H, 0, 0, errors, all_fixed), 2);
    EXPECT_EQ(bounds[0].rise, 1.0f);
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(all_fixed, 0);
    // The two counters run on across calls. errors counts tables in which some ratio was out of
    // bounds, and all_fixed counts those fully repaired. This second table raises errors to 2 and
    // is the first to raise all_fixed.
    std::vector<POSITION_FRAGGING_RATIOS> close = {{1.005f, 1.008f}};
    EXPECT_EQ(body->check_and_fix_fragging_data_bounds(close, H, 0, 0, errors, all_fixed), 0);
    EXPECT_EQ(close[0], r(1));
    EXPECT_EQ(all_fixed, 1);
    EXPECT_EQ(errors, 2);
}

TEST(FdiBody, ClassRatiosAverageTheLongestFraggingClasses) {
    FDI_TEST_DEVICE test;
    // The 6 wires of this class are the 1 + 2 + 3 wires of its three fragging classes, so the
    // weights in the average can be told apart.
    FDI_WIRE_CLASSIFICATION wc = wire_class(H, 6, {H}, 6);
    wc.wire_fragging_classes_list = {0, 1, 2};
    std::vector<FDI_WIRE_FRAGGING_CLASSIFICATION> fragging(3);
    for (int f = 0; f < 3; ++f) {
        fragging[f].id = f;
        fragging[f].num_nodes = f + 1;
        fragging[f].wire_type = H;
        fragging[f].length = 6;
        fragging[f].base_wcid = 0;
    }
    FDI_TIMING_MODEL_BODY body({wc}, {0}, fragging, {0}, DAT_SLOW_MODEL);
    const auto r = [](float x) { return POSITION_FRAGGING_RATIOS{x, x / 2}; };
    // The lists nest by fragging class, then by direction with one entry here, then by load
    // position. The tables have 5, 7 and 7 positions, and only the longest ones enter the average.
    // Counting the short one too would give (0.1 + 0.4 + 2.1) / 6, about 0.43, in place of 0.5.
    body.m_positional_fragging_delays_by_wf_wc = {{std::vector<POSITION_FRAGGING_RATIOS>(5, r(0.1f))},
                                                  {std::vector<POSITION_FRAGGING_RATIOS>(7, r(0.2f))},
                                                  {std::vector<POSITION_FRAGGING_RATIOS>(7, r(0.7f))}};
    body.compute_positional_fragging_ratios_per_wc_from_wf_wc();
    const auto& out = body.m_positional_fragging_delays_by_wc[0];
    ASSERT_EQ(out.size(), 7u);
    // (2 * 0.2 + 3 * 0.7) / 5: the first class is dropped with its wires.
    EXPECT_FLOAT_EQ(out[6].rise, 0.5f);
    EXPECT_FLOAT_EQ(out[0].fall, 0.25f);
    // The averages are written into an empty table once. A second run finds the result of the
    // first and stops instead of mixing with it.
    FDI_EXPECT_INTERNAL_ERROR(body.compute_positional_fragging_ratios_per_wc_from_wf_wc(),
                              "m_positional_fragging_delays_by_wc[iwc].size() == 0");
}

TEST(FdiBody, FraggingRatiosOfFanouts) {
    LISTED_DIE die;
    FDI_TIMING_MODEL_BODY& body = *die.body;
    const POSITION_FRAGGING_RATIOS full{1.0f, 1.0f};
    // Length 0: no table is read.
    EXPECT_EQ(body.get_fragging_ratios(LISTED_DIE::e(0), 0, 0, -1, nullptr), full);
    // Length and ratios go together: with length 0 the table would not be read at all. Its two
    // entries are load positions 0 and 1.
    body.m_wire_class_info[0].length = 1;
    body.m_positional_fragging_delays_by_wf_wc[0] = {{{0.9f, 0.8f}, {0.5f, 0.25f}}};
    // Fanout 0 (e1) is one tile along: load position 1.
    EXPECT_EQ(body.get_fragging_ratios(LISTED_DIE::e(0), 0, 0, -1, nullptr), (POSITION_FRAGGING_RATIOS{0.5f, 0.25f}));
    // A load position beyond the data, or a negative one, is the full delay.
    const std::vector<short> beyond = {7, 7, 7};
    const std::vector<short> negative = {-1, -1, -1};
    EXPECT_EQ(body.get_fragging_ratios(LISTED_DIE::e(0), 0, 0, -1, &beyond), full);
    EXPECT_EQ(body.get_fragging_ratios(LISTED_DIE::e(0), 0, 0, -1, &negative), full);
    // The ratio is asked either by fanout index or by load position. Giving both, as here, or
    // neither, as in the next check, is refused.
    FDI_EXPECT_INTERNAL_ERROR(body.get_load_pos_based_fragging_ratio(LISTED_DIE::e(0), &beyond, 1, 0),
                              "Need to specify a fanout ratio to compute");
    FDI_EXPECT_INTERNAL_ERROR(body.get_load_pos_based_fragging_ratio(LISTED_DIE::e(0), &beyond, -1, -1),
                              "Need to specify a fanout ratio to compute");

    std::vector<std::vector<POSITION_FRAGGING_RATIOS>> ratios;
    std::vector<DEV_DIRECTION_ENUM> directions;
    const FDI_TIMING_MODEL& model = body;
    // The result is the number of directions, and ratios holds for each direction one entry per
    // fanout, so three for e0. An element without a class, such as e5, gives 0 directions and no
    // error.
    EXPECT_EQ(model.get_fragging_ratios_interface(LISTED_DIE::e(0), 0xFFFFFFFFu, ratios, directions), 1);
    EXPECT_EQ(directions, std::vector<DEV_DIRECTION_ENUM>{DEV_DIRECTION_NONE});
    ASSERT_EQ(ratios.size(), 1u);
    ASSERT_EQ(ratios[0].size(), 3u);
    EXPECT_EQ(ratios[0][0], (POSITION_FRAGGING_RATIOS{0.5f, 0.25f}));
    EXPECT_EQ(model.get_fragging_ratios_interface(LISTED_DIE::e(5), 0xFFFFFFFFu, ratios, directions), 0);
}

// ---------------------------------------------------------------- path delays
TEST(FdiBody, PathDelays) {
    struct ROW {
        const char* what;
        // Kinds are stored negated so that one list can mix both sorts of hop. Element 0 counts as
        // an element, so a kind with value 0 could not be written this way.
        std::vector<int> hops;  // >= 0: element e<i>; < 0: kind -hop
        float ps;               // 1e30: missing
    };
    const float missing = 1e30f;
    // Two rows traced: the kind H alone gives (1 * 1 + 2 * 3) / 4 = 1.75 ps. From kind H to e2,
    // class 0 gives 1 + 4 + 64 = 69 with weight 1 and class 1 gives 2 + 4 + 32 = 38 with weight 3,
    // so 183 / 4 = 45.75 ps. The path e1 to e0 has no switch record and comes out missing.
    const ROW rows[] = {
        {"one gid: its class's linear delay", {0}, 1},
        {"one kind: node-weighted average of its classes", {-H}, (1 * 1 + 2 * 3) / 4.0f},
        {"two gids: linear delays and the switch", {0, 1}, 1 + 2 + 16},
        {"three gids: the first is the fanin of the second switch", {0, 1, 2}, 1 + 2 + 4 + 16 + 32},
        {"kind then gid: each class of the kind that connects", {-H, 2}, ((1 + 4 + 64) * 1 + (2 + 4 + 32) * 3) / 4.0f},
        // The mux hop adds the rest of the path unweighted, then as any class;
        // the switch after it is taken from the element before it (64 + 128).
        {"a wire mux in the middle", {0, 3, 4}, 1 + ((4 + 192) + (4 + 192 + 8 + 128)) / 2.0f},
        {"classes that do not connect", {1, 0}, missing},
    };
    LISTED_DIE die;
    for (const ROW& row : rows) {
        FDI_PATH path;
        for (int h : row.hops) {
            // An if and not a conditional expression: the latter would convert the kind to
            // unsigned, the common type of the two, and the path would take it for a gid.
            if (h >= 0)
                path << LISTED_DIE::e(h);
            else
                path << static_cast<DEV_ELEMENT_ENUM>(-h);
        }
        const FDI_DELAY d = die.model().get_delay(path);
        if (row.ps == missing)
            EXPECT_TRUE(d.is_missing()) << row.what;
        else
            expect_delay(d, row.ps, row.what);
    }
    // Either flag turns the missing delay of an unconnected path into zero. The first is cleared
    // before the second is set, so each is shown to be enough alone.
    FDI_PATH unconnected;
    unconnected << LISTED_DIE::e(1) << LISTED_DIE::e(0);
    die.body->m_is_fake_model = true;
    expect_delay(die.model().get_delay(unconnected), 0, "fake model");
    die.body->m_is_fake_model = false;
    die.body->m_allow_invalid_wireclass_queries = true;
    expect_delay(die.model().get_delay(unconnected), 0, "invalid queries allowed");

    // The same two elements give 1 + 2 + 16 = 19 ps in a finished body. Here the result is 0, so
    // callers have to check that a body is fully sampled before they trust a zero.
    LISTED_DIE unfinished(false);
    FDI_PATH two;
    two << LISTED_DIE::e(0) << LISTED_DIE::e(1);
    expect_delay(unfinished.model().get_delay(two), 0, "not fully sampled");
    // An element without a class is an error for a path delay, in contrast to the gid-to-gid and
    // fanout queries, which return a missing delay for it. An empty path is an error too.
    FDI_PATH unclassified;
    unclassified << LISTED_DIE::e(5);
    FDI_EXPECT_INTERNAL_ERROR(die.model().get_delay(unclassified),
                              "Wireclass -1:-1 out of range for " + std::to_string(LISTED_DIE::e(5)));
    FDI_PATH empty;
    FDI_EXPECT_INTERNAL_ERROR(die.model().get_delay(empty), "!data->m_wires.empty()");
}

TEST(FdiBody, LongPathsRunOnExplicitStacks) {
    // A chain of 20000 wires, each driving the next: the walk keeps no frame
    // on the call stack per hop.
    DYGR_DIE_PARAMS p;
    const int n = 20000;
    for (int i = 0; i < n; ++i) p.m_test_elements.push_back({H, i % 100, i / 100, 0});
    // Stops one short of the end, since the last wire has no successor: n wires have n - 1 edges.
    for (int i = 0; i + 1 < n; ++i)
        p.m_test_edges.push_back({static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(i + 1)});
    FDI_TEST_DEVICE test(p);
    auto body = sampling_body({wire_class(H, n, {H})}, std::vector<int>(n, 0));
    body->m_linear_delay_for_wire_class[0] = FDI_DELAY(1 * PS);
    // A record of zero is needed, not just the absence of one: without it each hop would count as
    // unconnected and the whole path would be missing.
    body->m_switch_delay[FDI_SWITCH_ID(0, 0, FDI_DRIVER_TYPE_WRAPPER(H, false))] = FDI_DELAY(0.0f);
    body->set_ddb_is_fully_sampled();
    FDI_PATH path;
    for (int i = 0; i < n; ++i) path << LISTED_DIE::e(i);
    const FDI_DELAY d = static_cast<const FDI_TIMING_MODEL&>(*body).get_delay(path);
    // The sum is 20000 * 1 ps = 20 ns. Adding that many floats one after another drifts, so the
    // tolerance is 0.1 percent, 20 ps, instead of the fixed one in expect_delay.
    EXPECT_NEAR(d[0], n * PS, n * PS * 1e-3);
}

// The gid queries read fanout edges, drivers and load positions from the
// body's routing-graph tables and walk gid paths unrolled: on the sampled
// synthetic die they answer to the bit as the general forms do (the switch
// delay of a fanout number, the walk of get_delay_recursive), under each
// setting and after the delay tables change (settings written directly are
// seen by the queries themselves; tables written directly are announced).
TEST(FdiBody, GidQueriesAnswerAsTheGeneralForms) {
    FDI_TEST_DEVICE test;
    FDI_SAMPLED_BODY sampled;
    sampled.finish();
    FDI_TIMING_MODEL_BODY& b = *sampled.body;
    const FDI_TIMING_MODEL& model = b;
    const DYGR_ROUTE_INFO& ri = test.route_info();
    // Compares bit patterns, which is stricter than comparing floats: 0.0 and -0.0 differ here,
    // and equal NaN patterns match. It shows that the unrolled code adds the terms in the same
    // order as the general form.
    const auto same_bits = [](const FDI_DELAY& x, const FDI_DELAY& y) {
        for (int i = 0; i < FDI_DELAY::NUM_VALUES; ++i) {
            if (std::bit_cast<std::uint32_t>(x[i]) != std::bit_cast<std::uint32_t>(y[i])) return false;
        }
        return true;
    };
    const unsigned no_gid = 0xFFFFFFFFu;

    // Random fanout paths of 1 to 10 elements and their reverses (whose
    // classes mostly do not connect).
    std::mt19937 random(62);
    std::vector<FDI_PATH> paths;
    for (int n = 0; n < 300; ++n) {
        std::vector<unsigned> gids{
            dygr_make_gid_from_router_id(static_cast<DYGR_ROUTE_GRAPH_ID>(random() % ri.get_num_elements()))};
        const std::size_t want = 1 + random() % 10;
        // A walk ends early at an element without fanouts, so a path may be shorter than the
        // length drawn for it but has at least one element.
        while (gids.size() < want) {
            const DYGR_ROUTE_ELEMENT* re = ri.get_route_element(gids.back());
            if (re->get_fanout_size() == 0) break;
            gids.push_back(
                re->get_fanout_incl_purely_redundant_edges(static_cast<unsigned>(random() % re->get_fanout_size())));
        }
        FDI_PATH forward, reverse;
        for (std::size_t i = 0; i < gids.size(); ++i) {
            forward << gids[i];
            reverse << gids[gids.size() - 1 - i];
        }
        paths.push_back(forward);
        paths.push_back(reverse);
    }

    // The entries build on one another, since nothing is reset between them. The
    // position-dependent ratios stay in force to the end, and the scale of 0 still holds under
    // "ratios per class" and "ratios per kind". The last entry puts the three flags back before it
    // removes delays.
    const std::pair<const char*, std::function<void()>> settings[] = {
        {"as finished", [] {}},
        // Ratios that differ by position and edge (the finished ones are 1.0
        // at the wire's end, where the die's fanouts load it).
        {"ratios by position and edge",
         [&] {
             for (auto* table : {&b.m_positional_fragging_delays_by_wc, &b.m_positional_fragging_delays}) {
                 for (auto& v : *table) {
                     // Rise and fall differ, and so do these tables from the one by fragging class
                     // below: position 2 has 0.45 and 0.4 here but 0.4 and 0.45 there. Reading the
                     // wrong table or the wrong edge would change the result.
                     for (std::size_t p = 0; p < v.size(); ++p) v[p] = {0.25f + 0.1f * p, 0.3f + 0.05f * p};
                 }
             }
             for (auto& by_direction : b.m_positional_fragging_delays_by_wf_wc) {
                 for (auto& v : by_direction) {
                     for (std::size_t p = 0; p < v.size(); ++p) v[p] = {0.2f + 0.1f * p, 0.35f + 0.05f * p};
                 }
             }
             // Needed because the ratios were written past the setters, while the query tables
             // keep values derived from them. The entries that change only a flag do without it.
             b.tables_changed();
         }},
        {"switch ratios to the power 0.5", [&] { b.m_switch_delay_wf_scale = 0.5f; }},
        {"switch ratios not applied", [&] { b.m_switch_delay_wf_scale = 0.0f; }},
        {"ratios per class", [&] { b.m_separate_wire_fragging_binning = false; }},
        {"ratios per kind", [&] { b.m_wire_fragging_per_wireclass = false; }},
        {"missing linear delays and switch records",
         [&] {
             b.m_wire_fragging_per_wireclass = true;
             b.m_separate_wire_fragging_binning = true;
             b.m_switch_delay_wf_scale = 1.0f;
             // Blanks every third linear delay and every fourth switch record, so that missing
             // values meet present ones along the same path and both forms have to treat them
             // alike.
             for (std::size_t c = 0; c < b.m_linear_delay_for_wire_class.size(); c += 3)
                 b.m_linear_delay_for_wire_class[c] = FDI_DELAY();
             int n = 0;
             for (auto& [key, delay] : b.m_switch_delay) {
                 if (n++ % 4 == 0) delay = FDI_DELAY();
             }
             b.tables_changed();
         }},
    };
    // Every edge of the die that is its pair's first, as (source, position,
    // destination).
    const auto for_each_edge = [&ri](const auto& check) {
        for (std::size_t id = 0; id < ri.get_num_elements(); ++id) {
            const unsigned gid = dygr_make_gid_from_router_id(static_cast<DYGR_ROUTE_GRAPH_ID>(id));
            const DYGR_ROUTE_ELEMENT* re = ri.get_route_element(gid);
            for (unsigned i = 0; i < re->get_fanout_size(); ++i) {
                const unsigned to = re->get_fanout_incl_purely_redundant_edges(i);
                // Where several edges join the same pair, a query by gids answers for the first of
                // them. Later duplicates are skipped, as the delay of their own position may
                // differ.
                if (re->find_fanout_edge(to) == static_cast<int>(i)) check(gid, static_cast<int>(i), to);
            }
        }
    };
    for (const auto& [what, apply] : settings) {
        apply();
        std::size_t edges = 0;
        for_each_edge([&, what = what](unsigned gid, int i, unsigned to) {
            // The general form takes the fanout's index and the tabled queries take the
            // destination's gid. Both tabled forms have to give the general answer.
            const FDI_DELAY general = model.get_switch_delay(gid, i, 0, -1, nullptr);
            EXPECT_TRUE(same_bits(model.get_gid_to_gid_delta(gid, to, 0), general))
                << what << ": " << gid << " to " << to << " " << general.to_string();
            EXPECT_TRUE(same_bits(model.get_gid_to_gid_delta(gid, to, no_gid, 0, true), general)) << what;
            ++edges;
        });
        // Guards against a comparison over nothing: the die has to supply more than 100 edges, and
        // below more than 100 paths must have a real delay, even after records were blanked.
        EXPECT_GT(edges, 100u) << what;
        int found = 0;
        for (const FDI_PATH& path : paths) {
            FDI_DELAY general = FDI_TIMING_MODEL::s_zero_delay;
            // A false result means that the path does not connect. What is in the accumulated
            // value is then put aside for the missing delay, which is what get_delay returns in
            // that case.
            if (!b.get_delay_recursive(path.m_data, 0, -1, &general)) general = FDI_TIMING_MODEL::s_invalid_delay;
            found += general.is_missing() ? 0 : 1;
            ASSERT_TRUE(same_bits(model.get_delay(path), general)) << what << ": " << general.to_string();
        }
        EXPECT_GT(found, 100) << what;
    }
    EXPECT_GT(b.get_query_table_bytes(), 0u);

    // Flags written directly once the kept switch deltas exist: the query
    // still answers as the general form under each.
    const std::pair<const char*, bool*> flags[] = {{"a fake model", &b.m_is_fake_model},
                                                   {"invalid queries allowed", &b.m_allow_invalid_wireclass_queries}};
    for (const auto& [what, flag] : flags) {
        *flag = true;
        // No tables_changed call comes between setting the flag and asking, so the query has to
        // look at the flag itself before it uses a kept value. The records blanked by the last
        // setting are still blank here.
        for_each_edge([&, what = what](unsigned gid, int i, unsigned to) {
            EXPECT_TRUE(same_bits(model.get_gid_to_gid_delta(gid, to, no_gid, 0, true),
                                  model.get_switch_delay(gid, i, 0, -1, nullptr)))
                << what << ": " << gid << " to " << to;
        });
        *flag = false;
    }
}

// A source with regular edges and a purely redundant one: the tabled switch
// query answers for a regular edge as the general form of its position does,
// and a pair joined only by the redundant edge is no switch (the missing
// delay), as without the tables.
TEST(FdiBody, GidQueriesOnRegularAndRedundantEdges) {
    DYGR_DIE_PARAMS p;
    p.m_test_elements = {{H, 0, 0, 0}, {H, 1, 0, 0}, {V, 1, 0, 0}, {V, 2, 0, 0}};
    // The third value marks the edge to e3 as purely redundant. Regular fanouts are numbered
    // without it, so e2 has index 1 although its edge is listed third.
    p.m_test_edges = {{0, 1}, {0, 3, true}, {0, 2}};
    FDI_TEST_DEVICE test{p};
    // Elements e2 and e3 share class 2, and a switch from class 0 to class 2 exists. The missing
    // delay for e0 to e3 therefore comes from the edge and not from a lack of delay data.
    auto body = sampling_body({wire_class(H, 1, {H}), wire_class(H, 1, {H}), wire_class(V, 2, {V})}, {0, 1, 2, 2});
    for (int c = 0; c < 3; ++c) body->m_linear_delay_for_wire_class[c] = FDI_DELAY(static_cast<float>(1 << c) * PS);
    body->m_switch_delay[FDI_SWITCH_ID(0, 1, FDI_DRIVER_TYPE_WRAPPER(H, false))] = FDI_DELAY(16 * PS);
    body->m_switch_delay[FDI_SWITCH_ID(0, 2, FDI_DRIVER_TYPE_WRAPPER(V, false))] = FDI_DELAY(32 * PS);
    body->set_ddb_is_fully_sampled();
    const FDI_TIMING_MODEL& model = *body;
    const auto e = [](int i) { return 0x80000000u + static_cast<unsigned>(i); };
    const unsigned no_gid = 0xFFFFFFFFu;
    for (const auto& [to, index] : {std::pair{1, 0}, std::pair{2, 1}}) {
        const FDI_DELAY general = model.get_switch_delay(e(0), index, 0, -1, nullptr);
        EXPECT_FALSE(general.is_missing()) << to;
        EXPECT_EQ(model.get_gid_to_gid_delta(e(0), e(to), 0), general) << to;
        EXPECT_EQ(model.get_gid_to_gid_delta(e(0), e(to), no_gid, 0, true), general) << to;
    }
    EXPECT_TRUE(model.get_gid_to_gid_delta(e(0), e(3), 0).is_missing());
    EXPECT_TRUE(model.get_gid_to_gid_delta(e(0), e(3), no_gid, 0, true).is_missing());
    EXPECT_GT(body->get_query_table_bytes(), 0u) << "the answers came from the tables";

    // New delays after the queries, marked by the sampling flow's last
    // step: the next answers follow them.
    const FDI_DELAY before = model.get_gid_to_gid_delta(e(0), e(1), no_gid, 0, true);
    body->m_switch_delay[FDI_SWITCH_ID(0, 1, FDI_DRIVER_TYPE_WRAPPER(H, false))] = FDI_DELAY(48 * PS);
    // Finishing the body again does the work of tables_changed: without a mark of some kind the
    // kept 16 ps would go on being returned in place of the new 48 ps.
    body->set_ddb_is_fully_sampled();
    const FDI_DELAY general = model.get_switch_delay(e(0), 0, 0, -1, nullptr);
    // Makes sure that the new delay really differs from the old one; otherwise the two checks
    // after it would pass on stale tables as well.
    EXPECT_FALSE(general == before);
    EXPECT_EQ(model.get_gid_to_gid_delta(e(0), e(1), no_gid, 0, true), general);
    EXPECT_EQ(model.get_gid_to_gid_delta(e(0), e(1), 0), general);
}

// The tables keep alike fanout lists once: a source with more fanouts than
// one comparison covers, and sources whose edges lie at the same distances
// but join other classes, answer every pair of elements as the general
// forms do (a pair that is no edge: the missing delay).
TEST(FdiBody, GidQueriesOnWideAndAlikeFanouts) {
    DYGR_DIE_PARAMS p;
    const int n = 26;
    for (int i = 0; i < n; ++i) p.m_test_elements.push_back({H, i, 0, 0});
    // Element 0 drives 1 to 20; 21 -> 22 -> 23 -> 24 and 25 -> 24 one and
    // two ids on.
    for (std::uint32_t to = 1; to <= 20; ++to) p.m_test_edges.push_back({0, to});
    p.m_test_edges.push_back({21, 22});
    p.m_test_edges.push_back({22, 23});
    p.m_test_edges.push_back({23, 24});
    p.m_test_edges.push_back({22, 24});
    p.m_test_edges.push_back({25, 24});
    FDI_TEST_DEVICE test{p};
    std::vector<int> map(n, 0);
    map[22] = 1;
    map[23] = 2;
    // Gives elements 5, 10, 15 and 20 another class, so the delays within the wide list of element
    // 0 are not uniform and a wrong position in it can show.
    for (int i = 5; i <= 20; i += 5) map[i] = 3;
    auto body = sampling_body(
        {wire_class(H, 1, {H}), wire_class(H, 1, {H}), wire_class(H, 1, {H}), wire_class(H, 1, {H})}, map);
    for (int c = 0; c < 4; ++c) {
        body->m_linear_delay_for_wire_class[c] = FDI_DELAY(static_cast<float>(1 << c) * PS);
        // Each ordered pair of classes gets its own multiple of 16 ps, from 16 for 0 to 0 up to 16
        // * 16 = 256 for 3 to 3, so an answer taken from another pair is visible.
        for (int d = 0; d < 4; ++d)
            body->m_switch_delay[FDI_SWITCH_ID(c, d, FDI_DRIVER_TYPE_WRAPPER(H, false))] =
                FDI_DELAY(static_cast<float>(16 * (1 + c + 4 * d)) * PS);
    }
    body->set_ddb_is_fully_sampled();
    const FDI_TIMING_MODEL& model = *body;
    const DYGR_ROUTE_INFO& ri = test.route_info();
    const auto e = [](int i) { return 0x80000000u + static_cast<unsigned>(i); };
    const unsigned no_gid = 0xFFFFFFFFu;
    int edges = 0;
    for (int from = 0; from < n; ++from) {
        for (int to = 0; to < n; ++to) {
            const int index = ri.get_route_element(e(from))->find_fanout_edge(e(to));
            const FDI_DELAY tabled = model.get_gid_to_gid_delta(e(from), e(to), 0);
            EXPECT_EQ(model.get_gid_to_gid_delta(e(from), e(to), no_gid, 0, true), tabled) << from << " to " << to;
            // A negative index means that no edge joins the pair. Of the 26 * 26 = 676 pairs 25
            // are edges, 20 from element 0 and 5 from the others, as counted below.
            if (index < 0) {
                EXPECT_TRUE(tabled.is_missing()) << from << " to " << to;
                continue;
            }
            ++edges;
            const FDI_DELAY general = model.get_switch_delay(e(from), index, 0, -1, nullptr);
            EXPECT_FALSE(general.is_missing()) << from << " to " << to;
            EXPECT_EQ(tabled, general) << from << " to " << to;
        }
        EXPECT_TRUE(model.get_gid_to_gid_delta(e(from), no_gid, 0).is_missing()) << from;
    }
    EXPECT_EQ(edges, 25);
    // Records written directly, not announced: every edge still answers the
    // delta its tables keep, so each was found there.
    std::vector<FDI_DELAY> kept;
    for (int from = 0; from < n; ++from) {
        for (int to = 0; to < n; ++to) kept.push_back(model.get_gid_to_gid_delta(e(from), e(to), 0));
    }
    // The records now say 1000 ps, so a query that worked the delta out again would give another
    // value than the kept one. The loop below walks the pairs in the order in which they were
    // stored, with k counting along.
    for (auto& [key, delay] : body->m_switch_delay) delay = FDI_DELAY(1000 * PS);
    for (int from = 0, k = 0; from < n; ++from) {
        for (int to = 0; to < n; ++to, ++k)
            EXPECT_EQ(model.get_gid_to_gid_delta(e(from), e(to), 0), kept[k]) << from << " to " << to;
    }
}

// A die whose fanout lists are all unlike (each element drives one element
// at its own distance): the tables hold more shapes than 16-bit starts
// reach and answer from their 32-bit form as the general form does.
TEST(FdiBody, GidQueriesOnADieOfUnlikeFanouts) {
    DYGR_DIE_PARAMS p;
    const int n = 40000;
    for (int i = 0; i < n; ++i) p.m_test_elements.push_back({H, i % 200, i / 200, 0});
    for (int i = 0; i < n; ++i)
        p.m_test_edges.push_back({static_cast<std::uint32_t>(i), static_cast<std::uint32_t>((2 * i + 1) % n)});
    FDI_TEST_DEVICE test(p);
    auto body = sampling_body({wire_class(H, n, {H})}, std::vector<int>(n, 0));
    body->m_linear_delay_for_wire_class[0] = FDI_DELAY(1 * PS);
    body->m_switch_delay[FDI_SWITCH_ID(0, 0, FDI_DRIVER_TYPE_WRAPPER(H, false))] = FDI_DELAY(2 * PS);
    body->set_ddb_is_fully_sampled();
    const FDI_TIMING_MODEL& model = *body;
    const auto e = [](int i) { return 0x80000000u + static_cast<unsigned>(i); };
    // One value stands for the whole die, since the edges all join class 0 to itself and the wires
    // have length 0.
    const FDI_DELAY general = model.get_switch_delay(e(0), 0, 0, -1, nullptr);
    ASSERT_FALSE(general.is_missing());
    // Mismatches are counted and checked once, so a fault does not print up to 80000 messages.
    int wrong = 0;
    for (int i = 0; i < n; ++i) {
        wrong += model.get_gid_to_gid_delta(e(i), e((2 * i + 1) % n), 0) == general ? 0 : 1;
        // The id next to the real destination is no edge of element i and must be missing. This
        // catches a lookup that lands one place off.
        wrong += model.get_gid_to_gid_delta(e(i), e((2 * i + 2) % n), 0).is_missing() ? 0 : 1;
    }
    EXPECT_EQ(wrong, 0);
    // The 16-bit form would need 2 bytes per element for the starts. More than 4 bytes per element
    // fits the wider form.
    EXPECT_GT(body->get_query_table_bytes(), std::size_t{n} * 4) << "32-bit shape starts";
    // A record written directly, not announced: every edge still answers the
    // delta its tables keep, so each was found there.
    body->m_switch_delay[FDI_SWITCH_ID(0, 0, FDI_DRIVER_TYPE_WRAPPER(H, false))] = FDI_DELAY(3 * PS);
    for (int i = 0; i < n; ++i) wrong += model.get_gid_to_gid_delta(e(i), e((2 * i + 1) % n), 0) == general ? 0 : 1;
    EXPECT_EQ(wrong, 0);
    // Only after the change is announced do the answers move away from the old 2 ps. The edge
    // asked is the one from the last element to itself.
    body->tables_changed();
    EXPECT_FALSE(model.get_gid_to_gid_delta(e(n - 1), e(n - 1), 0) == general);
}

// The first gid queries of a body come from many threads at once: one makes
// the tables, the others wait for them, and every answer is the general one.
TEST(FdiBody, FirstGidQueriesFromManyThreads) {
    FDI_TEST_DEVICE test;
    FDI_SAMPLED_BODY sampled;
    sampled.finish();
    const FDI_TIMING_MODEL& model = *sampled.body;
    const DYGR_ROUTE_INFO& ri = test.route_info();
    std::vector<std::pair<unsigned, unsigned>> edges;
    std::vector<FDI_DELAY> expected;
    for (std::size_t id = 0; id < ri.get_num_elements(); ++id) {
        const unsigned gid = dygr_make_gid_from_router_id(static_cast<DYGR_ROUTE_GRAPH_ID>(id));
        const DYGR_ROUTE_ELEMENT* re = ri.get_route_element(gid);
        for (unsigned i = 0; i < re->get_fanout_size(); ++i) {
            const unsigned to = re->get_fanout_incl_purely_redundant_edges(i);
            if (re->find_fanout_edge(to) != static_cast<int>(i)) continue;
            edges.emplace_back(gid, to);
            // The expected answers come from the general query, which does not make the tables.
            // The check for 0 bytes below confirms that the threads are the first to need them.
            expected.push_back(model.get_switch_delay(gid, static_cast<int>(i), 0, -1, nullptr));
        }
    }
    ASSERT_EQ(sampled.body->get_query_table_bytes(), 0u) << "no gid query yet";
    // Atomic because eight threads may add to it at once. The lists of edges and answers are
    // complete before the threads start and are just read from then on.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (std::size_t k = 0; k < edges.size(); ++k) {
                // Each thread starts 97 edges after the one before it and wraps round, so the
                // first queries ask for different edges while the tables are still being made.
                const std::size_t e = (k + static_cast<std::size_t>(t) * 97) % edges.size();
                if (!(model.get_gid_to_gid_delta(edges[e].first, edges[e].second, 0) == expected[e])) ++wrong;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_GT(sampled.body->get_query_table_bytes(), 0u);
}

// ---------------------------------------------------------------- switch, fanout and class queries
TEST(FdiBody, SwitchQueries) {
    LISTED_DIE die;
    const FDI_TIMING_MODEL& model = die.model();
    FDI_SWITCH_ID key;
    // The order of the classes matters: class 0 connects to class 1 but not the other way round.
    // Class 4 is one past the end and -1 lies before the start, and both are errors rather than a
    // plain false.
    EXPECT_TRUE(model.get_connecting_switch(0, 1, &key));
    EXPECT_EQ(key, FDI_SWITCH_ID(0, 1, FDI_DRIVER_TYPE_WRAPPER(H, false)));
    EXPECT_FALSE(model.get_connecting_switch(1, 0, &key));
    FDI_EXPECT_INTERNAL_ERROR(model.get_connecting_switch(0, 4, &key),
                              "to_wc < static_cast<FDI_WIRE_CLASS_ID>(m_wire_class_info.size())");
    FDI_EXPECT_INTERNAL_ERROR(model.get_connecting_switch(-1, 0, &key), "from_wc >= 0");

    expect_delay(model.get_gid_to_gid_delta(LISTED_DIE::e(0), LISTED_DIE::e(1), 0xFFFFFFFFu, 0, true), 16, "direct");
    // No edge joins e0 and e4; the delta runs through the mux e3. It is 128 into the mux plus 64,
    // the class 0 to class 2 switch, as if e0 drove e4 itself.
    expect_delay(model.get_gid_to_gid_delta(LISTED_DIE::e(0), LISTED_DIE::e(4), 0xFFFFFFFFu, 0, true), 128 + 64,
                 "through the mux");
    // Element e1 reaches e4 through e2, but e2 is an ordinary wire and not a mux, so the pair has
    // no delta. The next check asks from e5, which has no class, and gets a missing delay and no
    // error.
    EXPECT_TRUE(model.get_gid_to_gid_delta(LISTED_DIE::e(1), LISTED_DIE::e(4), 0xFFFFFFFFu, 0, true).is_missing());
    EXPECT_TRUE(model.get_gid_to_gid_delta(LISTED_DIE::e(5), LISTED_DIE::e(4), 0xFFFFFFFFu, 0, true).is_missing());
    // Adds the source's linear delay of 1 to the switch's 16; the 2 ps of the destination wire e1
    // are left out.
    expect_delay(model.get_delay_to_fanout(LISTED_DIE::e(0), LISTED_DIE::e(1)), 1 + 16, "driver, wire and switch");

    // Half way along the source wire: minus half its delay, the raw switch
    // delay scaled by the ratio, or not scaled with a scale of 0.
    die.body->m_wire_class_info[0].length = 1;
    die.body->m_positional_fragging_delays_by_wf_wc[0] = {{{1.0f, 1.0f}, {0.5f, 0.5f}}};
    expect_delay(model.get_switch_delay(LISTED_DIE::e(0), 0, 0, -1, nullptr), -0.5f + 8, "ratio 0.5");
    die.body->m_switch_delay_wf_scale = 0.0f;
    expect_delay(model.get_switch_delay(LISTED_DIE::e(0), 0, 0, -1, nullptr), -0.5f + 16, "scale 0");
    // Without a linear delay there is nothing to take a part of, so the correction drops out. The
    // scale is still 0, which leaves the bare 16 ps.
    die.body->m_linear_delay_for_wire_class[0] = FDI_DELAY();
    expect_delay(model.get_switch_delay(LISTED_DIE::e(0), 0, 0, -1, nullptr), 16, "no linear delay");

    // Starts with five entries to show that the query sets the size itself: none for e4, which
    // drives nothing, and one for e1.
    std::vector<FDI_DELAY> delays(5, FDI_TIMING_MODEL::s_zero_delay);
    model.get_switch_delays(LISTED_DIE::e(4), delays);
    EXPECT_TRUE(delays.empty());
    model.get_switch_delays(LISTED_DIE::e(1), delays);
    ASSERT_EQ(delays.size(), 1u);
    expect_delay(delays[0], 2 * 0 + 32, "e1 to e2 (end of a length-0 wire)");
    std::vector<std::vector<FDI_DELAY>> by_direction;
    std::vector<DEV_DIRECTION_ENUM> directions;
    EXPECT_EQ(model.get_switch_delays(LISTED_DIE::e(1), by_direction, directions), 1);
    EXPECT_EQ(by_direction, std::vector<std::vector<FDI_DELAY>>{delays});
    // A fake model still gives one entry per fanout, three for e0, but fills them with zero.
    die.body->m_is_fake_model = true;
    model.get_switch_delays(LISTED_DIE::e(0), delays);
    EXPECT_EQ(delays, std::vector<FDI_DELAY>(3, FDI_TIMING_MODEL::s_zero_delay));
    die.body->m_is_fake_model = false;
    EXPECT_EQ(die.body->get_wire_direction_based_on_fanin(LISTED_DIE::e(1), LISTED_DIE::e(0)), DEV_DIRECTION_NONE);

    // Class-based switch delays; a destination class without drivers has none.
    expect_delay(model.get_wcid_based_switch_delay(0, 1), 16, "class switch");
    // The class form answers zero where no switch exists, while the gid form answers with a
    // missing delay. Callers cannot tell an absent switch from a free one here.
    EXPECT_EQ(model.get_wcid_based_switch_delay(2, 0), FDI_TIMING_MODEL::s_zero_delay);
    // The record for class 0 to class 1 is still there, yet without drivers no key can be formed
    // to find it.
    die.body->m_wire_class_info[1].drivers.clear();
    EXPECT_EQ(model.get_wcid_based_switch_delay(0, 1), FDI_TIMING_MODEL::s_zero_delay);
    FDI_EXPECT_INTERNAL_ERROR(model.get_wcid_based_switch_delay(-1, 1),
                              "static_cast<unsigned int>(from_wcid) < m_wire_class_info.size()");
    // With this flag on, ids outside the range, -1 and 4 here, give zero instead of the error just
    // checked.
    die.body->m_allow_invalid_wireclass_queries = true;
    EXPECT_EQ(model.get_wcid_based_switch_delay(-1, 4), FDI_TIMING_MODEL::s_zero_delay);
}

TEST(FdiBody, FanoutElementClassAndCellQueries) {
    LISTED_DIE die;
    const FDI_TIMING_MODEL& model = die.model();
    // Index 0 is the maximum rise at high power, the third value of the sample. The entry holds
    // for H to V alone, so the opposite direction is missing.
    die.body->set_fanout_delay(H, V, HIGH, FDI_TAPI_DELAY{1, 2, 3, 4});
    EXPECT_EQ(model.get_fanout_delay(H, V)[0], 3.0f);
    EXPECT_TRUE(model.get_fanout_delay(V, H).is_missing());
    // Asking by gids comes down to the kinds of the two elements, H for e0 and V for e2.
    EXPECT_EQ(model.get_fanout_delay(LISTED_DIE::e(0), LISTED_DIE::e(2))[0], 3.0f);
    // An element without wire class has no fanout data.
    EXPECT_TRUE(model.get_fanout_delay(LISTED_DIE::e(0), LISTED_DIE::e(5)).is_missing());
    // The all-ones value is the illegal gid and is refused outright, unlike a real element without
    // a class just above.
    FDI_EXPECT_INTERNAL_ERROR(model.get_fanout_delay(LISTED_DIE::e(0), 0xFFFFFFFFu),
                              "fanout_gid != DEV_ILLEGAL_GLOBAL_ID");
    EXPECT_TRUE(model.get_re_to_re_switch_delay(H, V).is_missing());
    FDI_EXPECT_INTERNAL_ERROR(model.get_re_to_re_switch_delay(dsym_get_max_dev_element_enum(), V),
                              "src_type < dev_get_max_element_enum()");

    // The listed die sets delays by class, and the table by kind has no data of its own, so the
    // answer is missing. Kind 281 is the first past the table.
    EXPECT_TRUE(model.get_element_delay(H).is_missing());
    FDI_EXPECT_INTERNAL_ERROR(model.get_element_delay(static_cast<DEV_ELEMENT_ENUM>(281)),
                              "type < m_linear_delay_for_element.size()");
    EXPECT_EQ(model.get_average_fanout_delay(H), FDI_TIMING_MODEL::s_zero_delay);
    FDI_EXPECT_INTERNAL_ERROR(model.get_average_fanout_delay(static_cast<DEV_ELEMENT_ENUM>(281)),
                              "Average fanout delay request for type 281 but array has 281 entries)");
    // No wire-fragging class of the kind has a load along the wire: no average.
    EXPECT_TRUE(die.body->compute_average_fanout_wire_delay(DEV_ELEMENT_LCELL).is_missing());

    expect_delay(model.get_wire_class_delay(2), 4, "class 2");
    FDI_EXPECT_INTERNAL_ERROR(model.get_wire_class_delay(4), "wc != FDI_INVALID_WIRE_CLASS_ID && wc < max_wcid");
    EXPECT_EQ(model.get_wire_class_for_gid(LISTED_DIE::e(4)), 2);
    // The gid map has six entries, so e6 is the first gid past it.
    FDI_EXPECT_INTERNAL_ERROR(model.get_wire_class_for_gid(LISTED_DIE::e(6)), "index < m_gid_index_to_wc_map.size()");
    EXPECT_EQ(model.get_unateness(1), CDB_POS_UNATE);
    FDI_EXPECT_INTERNAL_ERROR(model.get_wireclass_info(4), "Wireclass 4 exceeds maximum wireclass id 4");
    DEV_ELEMENT_ENUM kind{};
    short driver = 0;
    short length = 0;
    float rc = 0;
    int index = 0;
    // Fills its results through pointers, and each of them has to be given. The next check passes
    // null for the driver and is stopped.
    model.describe_wire_class_for_vpr(2, &kind, &driver, &length, &rc, &index);
    EXPECT_EQ(kind, V);
    EXPECT_EQ(driver, V);
    FDI_EXPECT_INTERNAL_ERROR(model.describe_wire_class_for_vpr(2, &kind, nullptr, &length, &rc, &index),
                              "driver_type != NULL");
    // The result is indexed by the class's index field and not by its id, and its length is the
    // highest such index plus one. The only H to H switch leads to class 1 with index 2, so entry
    // 2 is true; class 0 with index 0 is not the target of one.
    die.body->m_wire_class_info[0].index = 0;
    die.body->m_wire_class_info[1].index = 2;
    EXPECT_EQ(model.get_wire_class_index_for_connection(H, H), (std::vector<bool>{false, false, true}));

    // Three outcomes for a cell without data: a type beyond the table gives zeros and is not
    // unate, a type within it gives the missing value 1e30, and with invalid queries allowed the
    // latter becomes 1.23e-10.
    const FDI_CELL_DELAY beyond =
        model.get_cell_delay(static_cast<FDI_CELL_DELAY_TYPE>(500), FDI_CELL_DELAY_SUBTYPE_ALL);
    EXPECT_EQ(beyond.m_delay_values[15], 0.0f);
    EXPECT_EQ(beyond.m_unateness, CDB_NON_UNATE);
    EXPECT_TRUE(
        model.get_cell_delay(static_cast<FDI_CELL_DELAY_TYPE>(1), FDI_CELL_DELAY_SUBTYPE_ALL).m_delay_values[0] ==
        1e30f);
    die.body->m_allow_invalid_wireclass_queries = true;
    EXPECT_EQ(model.get_cell_delay(static_cast<FDI_CELL_DELAY_TYPE>(1), FDI_CELL_DELAY_SUBTYPE_ALL).m_delay_values[3],
              1.23e-10f);
    // A subtype outside the range stays an error even though invalid queries are allowed at this
    // point.
    FDI_EXPECT_INTERNAL_ERROR(model.get_cell_delay(static_cast<FDI_CELL_DELAY_TYPE>(1), FDI_CELL_DELAY_SUBTYPE_MAX),
                              "subtype < FDI_CELL_DELAY_SUBTYPE_MAX");
}

TEST(FdiBody, TypicalAndSpecialColumnDelays) {
    LISTED_DIE die;
    const FDI_TIMING_MODEL& model = die.model();
    die.body->m_wire_class_info[0].is_preferred_length = true;
    die.body->m_wire_class_info[1].length = 2;
    // A length of -1 asks for the preferred length. Class 0 alone has that mark, so the answer is
    // its 1 ps and not the 1.75 ps average over both H classes.
    FDI_WIRE_DESCRIPTION any_h{H, 0, -1, -1};
    expect_delay(model.get_typical_delay(any_h, any_h), 1, "preferred length only");
    // A driver of 0xFFFF is -1 as a 16-bit number and matches any driver, as the 0 above does.
    // Driver 7 matches no class and gives a missing delay. A stated length picks class 1 although
    // it is not marked as preferred.
    FDI_WIRE_DESCRIPTION two{H, static_cast<std::int16_t>(0xFFFF), 2, -1};
    expect_delay(model.get_typical_delay(two, two), 2, "exact length");
    FDI_WIRE_DESCRIPTION other_driver{H, 7, 2, -1};
    EXPECT_TRUE(model.get_typical_delay(other_driver, other_driver).is_missing());
    // Ratios for taps 0 and 1. Tap 1 scales the 2 ps to 2 * 0.5 = 1 for rise and 2 * 0.25 = 0.5
    // for fall. Tap 2 lies within the length of the wire but past this table and gives the full
    // delay.
    die.body->m_positional_fragging_delays_by_wc[1] = {{1, 1}, {0.5f, 0.25f}};
    FDI_WIRE_DESCRIPTION tapped{H, 0, 2, 1};
    const FDI_DELAY t = model.get_typical_delay(tapped, tapped);
    EXPECT_NEAR(t[0], 1 * PS, 1e-16);
    EXPECT_NEAR(t[1], 0.5f * PS, 1e-16);
    FDI_WIRE_DESCRIPTION beyond{H, 0, 2, 2};
    expect_delay(model.get_typical_delay(beyond, beyond), 2, "tap beyond the ratios");
    // A class whose adjustment factor is 2 is left out of the typical delay. It was the only match
    // for this length, so nothing remains.
    die.body->m_wire_class_info[1].delay_adjustment_factor = 2.0f;
    EXPECT_TRUE(model.get_typical_delay(two, two).is_missing());
    // A tap cannot lie beyond the wire: position 2 on length 1 is refused.
    FDI_WIRE_DESCRIPTION bad{H, 0, 1, 2};
    FDI_EXPECT_INTERNAL_ERROR(model.get_typical_delay(bad, bad),
                              "wire.length == -1 || wire.length >= wire.tap_position");

    const SPECIAL_COLUMN_WIRES one = static_cast<SPECIAL_COLUMN_WIRES>(1);
    EXPECT_EQ(model.get_typical_special_column_buffer_intrinsic_delay(one, SPECIAL_COLUMN_WIRES_DELAY_MIN),
              FDI_TIMING_MODEL::s_zero_delay);
    FDI_EXPECT_INTERNAL_ERROR(
        model.get_special_columns_delta(SPECIAL_COLUMN_WIRES_NONE, SPECIAL_COLUMN_WIRES_DELAY_MIN),
        "special_wire != NONE");
    FDI_EXPECT_INTERNAL_ERROR(
        model.get_special_columns_delta(static_cast<SPECIAL_COLUMN_WIRES>(5), SPECIAL_COLUMN_WIRES_DELAY_MIN),
        "Unsupported special wire scenario");
    // The die has no kind-274 wires: the typical path of the kind is missing.
    FDI_EXPECT_INTERNAL_ERROR(model.get_typical_special_columns_delay(one, SPECIAL_COLUMN_WIRES_DELAY_MIN, true),
                              "Average delay is not legal");
    cfg_set_value("fdi_gap_crossing_delta_router_mode", "off");
    // No class matches, so the result is still the value from which the search for the maximum
    // starts. In the other mode above, the same lack of wires is an error.
    const FDI_DELAY none = model.get_typical_special_columns_delay(one, SPECIAL_COLUMN_WIRES_DELAY_MAX, false);
    cfg_clear_value("fdi_gap_crossing_delta_router_mode");
    // Dividing by PS cancels the factor that expect_delay applies, so the check is against -999999
    // itself.
    expect_delay(none, -999999.0f / PS, "maximum over no class");
    // Written into the body and not the device: for this family the special columns add nothing,
    // and the delta is zero.
    die.body->m_device_user_family = DEV_FAMILY_JADEON;
    EXPECT_EQ(model.get_special_columns_delta(one, SPECIAL_COLUMN_WIRES_DELAY_AVERAGE), FDI_TIMING_MODEL::s_zero_delay);
}

// ---------------------------------------------------------------- the routing-delay data of the corner
TEST(FdiBody, RoutingDelayDataOfTheCorner) {
    LISTED_DIE die;
    FDI_TIMING_MODEL_BODY& body = *die.body;
    const unsigned m = LISTED_DIE::e(0);
    DSPF_DELAY_TEST::PLAN plan;
    plan.m_min_gid = m;
    plan.m_max_gid = m + 5;
    plan.m_mode = DSPF_DATA_MODE_RED_TAX;
    // One record per fanout of e0: the first with data, the second the sentinel for no data, the
    // third with data. The ids below tie the gid to entry 0 of this list.
    plan.m_wires = {{m, "a", {DSPF_DELAY(100, 90, 80, 70), DSPF_DELAY(DSPF_MISSING_DELAY), DSPF_DELAY(5, 5, 5, 5)}}};
    plan.m_physical_ids = {{m, 0}};
    auto table = std::make_shared<DSPF_DELAY_INFO>();
    DSPF_DELAY_TEST::build(*table, plan);
    // Attached by hand, which leaves the enabling flags as construction set them. The load at the
    // end is what normally sets both the table and the flags.
    body.m_dspf_delay_corner.m_modes[DSPF_DATA_MODE_RED_TAX].m_table = table;
    EXPECT_TRUE(body.m_dspf_delay_corner.is_data_mode_supported(DSPF_DATA_MODE_RED_TAX));
    EXPECT_FALSE(body.m_dspf_delay_corner.is_data_mode_supported(DSPF_DATA_MODE_CLOCKS));
    EXPECT_EQ(body.m_dspf_delay_corner.get_data_mode_by_dygr_index(m, 2), DSPF_DATA_MODE_RED_TAX);
    // DSPF_DATA_MODE_MAX stands for no mode. Index 3 lies past the three records, and e1 has no
    // wire in the table.
    EXPECT_EQ(body.m_dspf_delay_corner.get_data_mode_by_dygr_index(m, 3), DSPF_DATA_MODE_MAX);
    EXPECT_EQ(body.m_dspf_delay_corner.get_data_mode_by_dygr_index(LISTED_DIE::e(1), 0), DSPF_DATA_MODE_MAX);

    // 100 ps maximum rise is 1e-10 s at both powers; a sentinel is 123 ps.
    const FDI_DELAY d = body.get_fdi_delay_from_dspf_or_autofill(m, 0, false, DSPF_DATA_MODE_RED_TAX);
    EXPECT_FLOAT_EQ(d[0], 1e-10f);
    EXPECT_FLOAT_EQ(d[4], 1e-10f);
    EXPECT_FLOAT_EQ(d[3], 70e-12f);
    EXPECT_EQ(body.get_fdi_delay_from_dspf_or_autofill(m, 1, false, DSPF_DATA_MODE_RED_TAX), FDI_DELAY(1.23e-10f));

    // Shared adjustments: off by default; on, the four high-power values in
    // seconds; a record without data adjusts nothing.
    FDI_DELAY adjusted(7.0f);
    EXPECT_FALSE(body.get_shared_adjustments(adjusted, m, 0));
    EXPECT_EQ(adjusted, FDI_DELAY(7.0f));
    body.m_shared_adjustments_enabled = true;
    EXPECT_TRUE(body.get_shared_adjustments(adjusted, m, 0));
    EXPECT_FLOAT_EQ(adjusted[0], 1e-10f);
    EXPECT_FLOAT_EQ(adjusted[3], 70e-12f);
    EXPECT_EQ(adjusted[4], 7.0f);
    FDI_DELAY untouched(7.0f);
    EXPECT_FALSE(body.get_shared_adjustments(untouched, m, 1));
    EXPECT_EQ(untouched, FDI_DELAY(7.0f));
    // The switch from e0 into e1 adds the adjustment: 16 ps + 100 ps.
    EXPECT_NEAR(die.model().get_switch_delay(m, 0, 0, -1, nullptr)[0], 116 * PS, 1e-16);
    // The gid query too, though its tabled deltas were made with the
    // adjustments off; and without them again once they are off.
    const unsigned no_gid = 0xFFFFFFFFu;
    body.m_shared_adjustments_enabled = false;
    // This query makes the tables while the adjustments are off. They are then switched on and off
    // with no tables_changed call, so the adjustment has to be added at the time of the query and
    // must not be kept in the tables.
    EXPECT_NEAR(die.model().get_gid_to_gid_delta(m, LISTED_DIE::e(1), no_gid, 0, true)[0], 16 * PS, 1e-16);
    body.m_shared_adjustments_enabled = true;
    EXPECT_NEAR(die.model().get_gid_to_gid_delta(m, LISTED_DIE::e(1), no_gid, 0, true)[0], 116 * PS, 1e-16);
    body.m_shared_adjustments_enabled = false;
    EXPECT_NEAR(die.model().get_gid_to_gid_delta(m, LISTED_DIE::e(1), no_gid, 0, true)[0], 16 * PS, 1e-16);
    // Switched on once more so that the failed load below can be seen to clear it.
    body.m_shared_adjustments_enabled = true;

    // Without routing-delay data nothing attaches and the caller's delays serve.
    std::vector<FDI_DELAY> result(3);
    EXPECT_FALSE(body.get_trd_switch_delays(m, result));
    EXPECT_FALSE(body.load_dspf_data(DEV_SPEED_1, DAT_SLOW_MODEL, DEV_TIMING_MODEL_900MV_85C));
    EXPECT_FALSE(body.m_trd_delays_enabled);
    EXPECT_FALSE(body.m_shared_adjustments_enabled);
}

}  // namespace

namespace {

// The flow of a model-building tool: classify the die, build the sampling
// body, hand it the samples, mark it fully sampled; programs then ask
// through a pointer to a constant model.
TEST(FdiBodyUserPath, ModelBuildingFlowOnA4x4Die) {
    FDI_TEST_DEVICE test;
    const DYGR_ROUTE_INFO& ri = test.route_info();
    const FDI_FAKE_DIE_INFO die(false, false, false, false);
    auto body = std::make_unique<FDI_TIMING_MODEL_BODY>(die.m_wire_classifications, die.m_gid_index_to_wc_map,
                                                        die.m_wire_fragging_classifications,
                                                        die.m_gid_index_to_wf_wc_id_map, DAT_SLOW_MODEL);
    const auto& classes = die.m_wire_classifications;
    for (std::size_t c = 0; c < classes.size(); ++c) {
        // Class c gets a maximum of c + 1 ps at high power. Minimums are half the maximums, and
        // low power is half of high power, so values 0, 2 and 4 read below show whether a sample
        // went to its place.
        const float d = static_cast<float>(c + 1) * PS;
        body->set_linear_delay(static_cast<int>(c), HIGH, FDI_TAPI_DELAY{d / 2, d / 2, d, d});
        body->set_linear_delay(static_cast<int>(c), LOW, FDI_TAPI_DELAY{d / 4, d / 4, d / 2, d / 2});
        body->set_unateness(static_cast<int>(c), CDB_POS_UNATE);
        // Runs up to and including the length, as a wire of length 4 has the 5 load positions 0 to
        // 4.
        for (int pos = 0; pos <= classes[c].length; ++pos)
            body->set_positional_delay_per_wf_wc(static_cast<int>(c), pos, FDI_TAPI_DELAY{0, 0, 0.5f, 0.5f},
                                                 DEV_DIRECTION_NONE);
    }
    body->set_ddb_is_fully_sampled();
    const FDI_TIMING_MODEL* model = body.get();
    EXPECT_TRUE(model->is_ddb_fully_sampled());

    const DEV_GLOBAL_ID wire = ri.gids(DEV_ELEMENT_H_WIRE).front();
    const int c = model->get_wire_class_for_gid(wire);
    FDI_PATH one;
    one << wire;
    const FDI_DELAY d = model->get_delay(one);
    EXPECT_FLOAT_EQ(d[0], static_cast<float>(c + 1) * PS);
    EXPECT_FLOAT_EQ(d[2], static_cast<float>(c + 1) * PS / 2);
    EXPECT_FLOAT_EQ(d[4], static_cast<float>(c + 1) * PS / 2);
    EXPECT_EQ(model->get_wire_class_delay(c), d);

    // Every class of a kind, weighted by its wires.
    FDI_PATH kind;
    kind << DEV_ELEMENT_V_WIRE;
    // The expected average is built in double, weighted by the wires of each class, so that its
    // rounding does not add to that of the body.
    double sum = 0;
    int nodes = 0;
    for (std::size_t k = 0; k < classes.size(); ++k) {
        if (classes[k].wire_type != DEV_ELEMENT_V_WIRE) continue;
        sum += static_cast<double>(k + 1) * classes[k].num_nodes;
        nodes += classes[k].num_nodes;
    }
    EXPECT_NEAR(model->get_delay(kind)[0], sum / nodes * PS, 1e-15);

    // The preferred-length wires of a kind (length 4 here).
    const FDI_WIRE_DESCRIPTION preferred{DEV_ELEMENT_H_WIRE, 0, -1, -1};
    EXPECT_FALSE(model->get_typical_delay(preferred, preferred).is_missing());
    std::vector<std::vector<POSITION_FRAGGING_RATIOS>> ratios;
    std::vector<DEV_DIRECTION_ENUM> directions;
    // Exactly one direction is returned, which makes the calls to front below valid. The ratios
    // were sampled alike at each position, so they are 0.5 wherever a fanout loads the wire.
    ASSERT_EQ(model->get_fragging_ratios_interface(wire, 0xFFFFFFFFu, ratios, directions), 1);
    EXPECT_FALSE(directions.front() == DEV_DIRECTION_NONE);
    for (const POSITION_FRAGGING_RATIOS& r : ratios.front()) EXPECT_EQ(r, (POSITION_FRAGGING_RATIOS{0.5f, 0.5f}));
    // Switch samples become switch delays when the body is finished; before
    // that no two classes connect.
    const DEV_GLOBAL_ID fanout = *ri.begin_fanout_gids(wire);
    FDI_PATH two;
    two << wire << fanout;
    EXPECT_TRUE(model->get_delay(two).is_missing());
}

}  // namespace

namespace {

// Routing-delay switch delays by element kind: a row clock fills a missing
// output from the model, a redundancy mux with zero, a one-mode kind and
// any other kind leave the element to the model.
TEST(FdiBody, RoutingDelaySwitchDelaysByKind) {
    const DEV_ELEMENT_ENUM one_mode = static_cast<DEV_ELEMENT_ENUM>(301);
    const DEV_ELEMENT_ENUM row_clock = static_cast<DEV_ELEMENT_ENUM>(310);
    const DEV_ELEMENT_ENUM red_mux = static_cast<DEV_ELEMENT_ENUM>(2509);
    DYGR_DIE_PARAMS p;
    p.m_test_elements = {{row_clock, 0, 0, 0}, {red_mux, 0, 0, 0}, {red_mux, 1, 0, 0},
                         {H, 1, 0, 0},         {H, 2, 0, 0},       {one_mode, 0, 1, 0}};
    // Elements 0, 2 and 5 each drive both H wires, so their results have two entries. Element 1 is
    // a redundancy mux that drives nothing.
    p.m_test_edges = {{0, 3}, {0, 4}, {2, 3}, {2, 4}, {5, 3}, {5, 4}};
    FDI_TEST_DEVICE test(p);
    auto body = sampling_body({wire_class(H, 2, {H}), wire_class(one_mode, 1, {one_mode}),
                               wire_class(row_clock, 1, {row_clock}), wire_class(red_mux, 2, {red_mux})},
                              {2, 3, 3, 0, 0, 1});
    // Serves for the second output of the row clock, which has no record in the table. The zero
    // linear delay set next makes sure that no wire term blurs the 7 ps.
    body->m_switch_delay[FDI_SWITCH_ID(2, 0, FDI_DRIVER_TYPE_WRAPPER(H, false))] = FDI_DELAY(7 * PS);
    body->m_linear_delay_for_wire_class[2] = FDI_DELAY(0.0f);

    const unsigned m = LISTED_DIE::e(0);
    DSPF_DELAY_TEST::PLAN plan;
    plan.m_min_gid = m;
    plan.m_max_gid = m + 5;
    plan.m_mode = DSPF_DATA_MODE_CLOCKS;
    // Each of the two wires has a single record for two fanouts, so the second output is the one
    // to be filled. Elements 1, 3, 4 and 5 have no entry.
    plan.m_wires = {{m, "a", {DSPF_DELAY(100, 100, 100, 100)}}, {m + 2, "b", {DSPF_DELAY(50, 50, 50, 50)}}};
    plan.m_physical_ids = {{m, 0}, {m + 2, 1}};
    auto table = std::make_shared<DSPF_DELAY_INFO>();
    DSPF_DELAY_TEST::build(*table, plan);
    body->m_dspf_delay_corner.m_modes[DSPF_DATA_MODE_CLOCKS].m_table = table;
    // Set directly in place of a load; with the flag off the query below would decline each
    // element.
    body->m_trd_delays_enabled = true;

    std::vector<FDI_DELAY> result(2);
    ASSERT_TRUE(body->get_trd_switch_delays(m, result));
    EXPECT_FLOAT_EQ(result[0][0], 1e-10f);
    expect_delay(result[1], 7, "row clock output without data: the model's own switch delay");
    std::vector<FDI_DELAY> none;
    EXPECT_FALSE(body->get_trd_switch_delays(m + 1, none));
    ASSERT_TRUE(body->get_trd_switch_delays(m + 2, result));
    EXPECT_FLOAT_EQ(result[0][4], 5e-11f);
    // The missing output of a redundancy mux is a real zero, so it counts as present and the
    // model's own delay is not asked for.
    EXPECT_EQ(result[1], FDI_TIMING_MODEL::s_zero_delay);
    EXPECT_FALSE(body->get_trd_switch_delays(m + 5, result));
    EXPECT_FALSE(body->get_trd_switch_delays(m + 3, none));
    // The caller sets the size of the result beforehand, one entry per fanout. A vector of one for
    // two fanouts is refused and not resized.
    std::vector<FDI_DELAY> wrong(1);
    FDI_EXPECT_INTERNAL_ERROR(body->get_trd_switch_delays(m, wrong), "result_vec.size() == num_fanouts");
    // A switch-delay query of the element then takes the table's delays.
    std::vector<FDI_DELAY> switches;
    static_cast<const FDI_TIMING_MODEL&>(*body).get_switch_delays(m + 2, switches);
    ASSERT_EQ(switches.size(), 2u);
    EXPECT_FLOAT_EQ(switches[0][0], 5e-11f);
}

}  // namespace

namespace {

// Run with fdi_load_settings.ini (a process of its own).
TEST(FdiLoadSettings, UnatenessAwarePathDelay) {
    if (!use_correct_linear_delays) GTEST_SKIP() << "run without the settings file";
    LISTED_DIE die;
    // Rise and fall have to differ for the swap to show: odd indexes are the fall values and get 3
    // ps, the even ones keep 1 ps.
    FDI_DELAY l0(1 * PS);
    for (int i = 1; i < 8; i += 2) l0[i] = 3 * PS;  // fall values
    die.body->m_linear_delay_for_wire_class[0] = l0;
    die.body->set_unateness(1, CDB_NEG_UNATE);
    FDI_PATH path;
    path << LISTED_DIE::e(0) << LISTED_DIE::e(1);
    // The delay before the negative-unate class has rise and fall swapped.
    const FDI_DELAY d = die.model().get_delay(path);
    EXPECT_NEAR(d[0], (3 + 2 + 16) * PS, 1e-16);
    EXPECT_NEAR(d[1], (1 + 2 + 16) * PS, 1e-16);
    FDI_PATH unconnected;
    unconnected << LISTED_DIE::e(1) << LISTED_DIE::e(0);
    EXPECT_TRUE(die.model().get_delay(unconnected).is_missing());
}

TEST(FdiLoadSettings, RoutingDelaysOffAttachNothing) {
    if (cfg_is_on("fdi_enable_trd_delays", true)) GTEST_SKIP() << "run without the settings file";
    // The Wyvernel II device uses routing-delay tables, but the setting wins.
    FDI_TEST_DEVICE test(LISTED_DIE::params(), DEV_DEVICE_SYN_W930);
    // The classes and map of LISTED_DIE, built by hand because that fixture sits on the default
    // device.
    const auto body =
        sampling_body({wire_class(H, 1, {H}), wire_class(H, 3, {H}), wire_class(V, 2, {V}), wire_class(MUX, 1, {MUX})},
                      {0, 1, 2, 3, 2, -1});
    EXPECT_FALSE(body->load_dspf_data(DEV_SPEED_1, DAT_SLOW_MODEL, DEV_TIMING_MODEL_900MV_85C));
    EXPECT_FALSE(body->m_trd_delays_enabled);
    EXPECT_FALSE(body->m_shared_adjustments_enabled);
    std::vector<FDI_DELAY> result(3);
    EXPECT_FALSE(body->get_trd_switch_delays(LISTED_DIE::e(0), result));
}

}  // namespace

namespace {

// A device that uses routing-delay tables whose corner mapping has no
// mapping for the model's corner: the load stops unless the check is
// bypassed, and then attaches nothing.
TEST(FdiBody, CornerTheManagerCannotServe) {
    FIO_TEMP_DIR dir("fdi_corner_check");
    const char* saved = std::getenv("DD_DDB_DATA_DIR");
    // A copy is taken before the variable is changed, since the text behind the pointer from
    // getenv may not survive a setenv.
    const std::string saved_text = saved != nullptr ? saved : "";
    ::setenv("DD_DDB_DATA_DIR", dir.path().c_str(), 1);
    {
        // The block ends the life of this manager before the body loads, so the load has to read
        // the mapping from the archive.
        DSPF_DELAY_CORNER_MANAGER compiler;
        compiler.parse_velmora_corner_to_ice_corner_mappings_to_ddb(
            dir.write("map.txt", "# no corner\n").c_str(), dir.at("ddb_wyvernel ii_trd_corner_mapping").c_str(),
            "Wyvernel II");
    }
    FDI_TEST_DEVICE test(LISTED_DIE::params(), DEV_DEVICE_SYN_W930);
    const auto body =
        sampling_body({wire_class(H, 1, {H}), wire_class(H, 3, {H}), wire_class(V, 2, {V}), wire_class(MUX, 1, {MUX})},
                      {0, 1, 2, 3, 2, -1});
    FDI_EXPECT_INTERNAL_ERROR(body->load_dspf_data(DEV_SPEED_1, DAT_SLOW_MODEL, DEV_TIMING_MODEL_900MV_85C),
                              "TRD check_corner failed - check traits and TRD data to confirm successful build and "
                              "configuration.To bypass this please use fdi_bypass_dspf_corner_check=on");
    cfg_set_value("fdi_bypass_dspf_corner_check", "on");
    // The bypass takes away the error but does not make the load succeed: the result is false and
    // both flags stay off.
    EXPECT_FALSE(body->load_dspf_data(DEV_SPEED_1, DAT_SLOW_MODEL, DEV_TIMING_MODEL_900MV_85C));
    cfg_clear_value("fdi_bypass_dspf_corner_check");
    EXPECT_FALSE(body->m_trd_delays_enabled);
    EXPECT_FALSE(body->m_shared_adjustments_enabled);
    // An unset variable is removed again and not set to empty text, as the two are different
    // states for whatever reads it next.
    if (saved != nullptr)
        ::setenv("DD_DDB_DATA_DIR", saved_text.c_str(), 1);
    else
        ::unsetenv("DD_DDB_DATA_DIR");
}

}  // namespace

namespace {

// A data folder for the Wyvernel II device: a corner mapping with the
// model's corner (speed 1, routing-delay tables of the modes RED_TAX and
// CLOCKS) and the same corner at speed 6 without RED_TAX, and the tables
// they name. In the RED_TAX table gid e0 has 100 ps at fanout 0 and a
// record without data at fanout 1.
struct SERVED_CORNERS {
    // First member, so it is destroyed last: the destructor drops the manager and restores the
    // variable while the folder still exists.
    FIO_TEMP_DIR dir{"fdi_corner_load"};
    std::string saved_env;
    // Tells an unset variable from one set to empty text, which saved_env alone could not do.
    bool had_env = false;
    FDI_TEST_DEVICE test{LISTED_DIE::params(), DEV_DEVICE_SYN_W930};

    SERVED_CORNERS() {
        if (const char* env = std::getenv("DD_DDB_DATA_DIR")) {
            had_env = true;
            saved_env = env;
        }
        ::setenv("DD_DDB_DATA_DIR", dir.path().c_str(), 1);
        const unsigned m = LISTED_DIE::e(0);
        // Writes one routing-delay table as two archives, the common data and the delays, whose
        // names carry the corner string. That string is also what the mapping below names, so the
        // three uses have to agree for a load to find the files.
        const auto save = [&](DSPF_DATA_MODE mode, const std::string& vuz, std::vector<DSPF_DELAY> delays) {
            DSPF_DELAY_TEST::PLAN plan;
            plan.m_min_gid = m;
            plan.m_max_gid = m + 5;
            plan.m_mode = mode;
            plan.m_wires = {{m, "a", std::move(delays)}};
            plan.m_physical_ids = {{m, 0}};
            // Kept in the plan before the table is built and used again as the file name when
            // saving, so that the table refers to the archive that is really written.
            plan.m_common_db_filename = "ddb_syn_w930_timing_routing_delays_physrep_delays_" + vuz + "_common";
            DSPF_DELAY_INFO table;
            DSPF_DELAY_TEST::build(table, plan);
            table.set_corner(vuz);
            table.save_trd_common_db(dir.at(plan.m_common_db_filename), false);
            DSPF_DELAY_INFO::save_dspf_delays(
                &table, dir.at("ddb_syn_w930_timing_routing_delays_physrep_delays_" + vuz).c_str());
        };
        save(DSPF_DATA_MODE_RED_TAX, "vuz_rt", {DSPF_DELAY(100, 90, 80, 70), DSPF_DELAY(DSPF_MISSING_DELAY)});
        save(DSPF_DATA_MODE_CLOCKS, "vuz_ck", {DSPF_DELAY(50, 50, 50, 50)});

        DSPF_DELAY_CORNER_MANAGER compiler;
        compiler.set_device_enum(DEV_DEVICE_SYN_W930);
        DEV_VOLTAGE_ENUM voltage = DEV_VOLTAGE_INVALID;
        int temperature = 0;
        // Voltage, temperature and revision are derived from the same timing model and slow model
        // that the tests pass to load_dspf_data. The corner string made from them therefore
        // matches the one the load asks for.
        DEV_OPERATING_CONDITIONS().get_vt_from_timing_model_enum(DEV_TIMING_MODEL_900MV_85C, &voltage, &temperature);
        const DEV_GRADE_REVISION_ENUM revision = DMGR_UTILITY::get_grade_revision_enum_for_model(DAT_SLOW_MODEL);
        const std::string red_tax = get_data_mode_string(DSPF_DATA_MODE_RED_TAX);
        const std::string clocks = get_data_mode_string(DSPF_DATA_MODE_CLOCKS);
        const std::string with_red_tax =
            compiler.get_velmora_corner_string_from_enums(DEV_SPEED_1, voltage, temperature, revision);
        const std::string without =
            compiler.get_velmora_corner_string_from_enums(DEV_SPEED_6, voltage, temperature, revision);
        // Maps a corner to one table name per data mode. Both speeds name the same CLOCKS table;
        // the corner at speed 6 has no RED_TAX entry, which is the one difference the tests look
        // for.
        compiler.m_velmora_corner_to_ice_corners[with_red_tax][red_tax] = "vuz_rt";
        compiler.m_velmora_corner_to_ice_corners[with_red_tax][clocks] = "vuz_ck";
        compiler.m_velmora_corner_to_ice_corners[without][clocks] = "vuz_ck";
        // The mapping text adds nothing to the corners set above; the
        // archive holds them.
        compiler.parse_velmora_corner_to_ice_corner_mappings_to_ddb(
            dir.write("map.txt", "# corners set above\n").c_str(), dir.at("ddb_wyvernel ii_trd_corner_mapping").c_str(),
            "Wyvernel II");
        // Drop the process-wide manager (one loaded before, else this
        // archive's), so that the load reads this archive afresh.
        delete DSPF_DELAY_CORNER_MANAGER::get_dspf_delay_corner_manager();
    }
    ~SERVED_CORNERS() {
        // Drop the manager of this folder's archive.
        delete DSPF_DELAY_CORNER_MANAGER::get_dspf_delay_corner_manager();
        if (had_env)
            ::setenv("DD_DDB_DATA_DIR", saved_env.c_str(), 1);
        else
            ::unsetenv("DD_DDB_DATA_DIR");
    }
    // Static, but it needs a SERVED_CORNERS object alive, since building a body reads the current
    // device.
    static std::unique_ptr<FDI_TIMING_MODEL_BODY> body() {
        return sampling_body(
            {wire_class(H, 1, {H}), wire_class(H, 3, {H}), wire_class(V, 2, {V}), wire_class(MUX, 1, {MUX})},
            {0, 1, 2, 3, 2, -1});
    }
};

// The corner the manager serves is loaded through its get_corner: the
// routing-delay data attaches, and the device's detailed redundancy-tax
// trait turns the shared adjustments on where the corner has RED_TAX data.
TEST(FdiBody, CornerTheManagerServesIsLoaded) {
    if (!cfg_is_on("fdi_enable_shared_adjustments", true)) GTEST_SKIP() << "run without the settings file";
    SERVED_CORNERS data;
    const unsigned m = LISTED_DIE::e(0);
    const auto body = SERVED_CORNERS::body();
    // Stops the test on failure, because the checks below read tables that exist only after a
    // successful load.
    ASSERT_TRUE(body->load_dspf_data(DEV_SPEED_1, DAT_SLOW_MODEL, DEV_TIMING_MODEL_900MV_85C));
    EXPECT_TRUE(body->m_trd_delays_enabled);
    EXPECT_TRUE(body->m_shared_adjustments_enabled);
    EXPECT_TRUE(body->m_dspf_delay_corner.is_data_mode_supported(DSPF_DATA_MODE_CLOCKS));

    // 100 ps maximum rise is 1e-10 s at both powers; the record without
    // data gives 123 ps in all eight values.
    const FDI_DELAY d = body->get_fdi_delay_from_dspf_or_autofill(m, 0, false, DSPF_DATA_MODE_RED_TAX);
    EXPECT_FLOAT_EQ(d[0], 1e-10f);
    EXPECT_FLOAT_EQ(d[4], 1e-10f);
    EXPECT_FLOAT_EQ(d[7], 70e-12f);
    EXPECT_EQ(body->get_fdi_delay_from_dspf_or_autofill(m, 1, false, DSPF_DATA_MODE_RED_TAX), FDI_DELAY(1.23e-10f));
    EXPECT_FLOAT_EQ(body->get_fdi_delay_from_dspf_or_autofill(m, 0, false, DSPF_DATA_MODE_CLOCKS)[2], 5e-11f);

    // The 7.0 marks values left alone. Index 1 is the maximum fall, 90 ps in the record of fanout
    // 0.
    FDI_DELAY adjusted(7.0f);
    const FDI_TIMING_MODEL& model = *body;
    EXPECT_TRUE(model.get_shared_adjustments(adjusted, m, 0));
    EXPECT_FLOAT_EQ(adjusted[1], 90e-12f);
    FDI_DELAY untouched(7.0f);
    EXPECT_FALSE(model.get_shared_adjustments(untouched, m, 1));
    EXPECT_EQ(untouched, FDI_DELAY(7.0f));

    // The corner at speed 6 has no RED_TAX data: no shared adjustments.
    const auto other = SERVED_CORNERS::body();
    // The load succeeds on the CLOCKS table alone. Routing delays and shared adjustments are
    // separate: the first flag goes on, the second stays off.
    ASSERT_TRUE(other->load_dspf_data(DEV_SPEED_6, DAT_SLOW_MODEL, DEV_TIMING_MODEL_900MV_85C));
    EXPECT_TRUE(other->m_trd_delays_enabled);
    EXPECT_FALSE(other->m_shared_adjustments_enabled);
    EXPECT_FALSE(static_cast<const FDI_TIMING_MODEL&>(*other).get_shared_adjustments(untouched, m, 0));
}

// Run with fdi_shared_adjustments_off.ini (a process of its own): the
// setting keeps the shared adjustments off on a corner with RED_TAX data.
TEST(FdiSharedAdjustmentsOff, CornerWithRedTaxAdjustsNothing) {
    // The reverse of the condition in CornerTheManagerServesIsLoaded, so a given process runs one
    // of the two and skips the other.
    if (cfg_is_on("fdi_enable_shared_adjustments", true)) GTEST_SKIP() << "run without the settings file";
    SERVED_CORNERS data;
    const auto body = SERVED_CORNERS::body();
    ASSERT_TRUE(body->load_dspf_data(DEV_SPEED_1, DAT_SLOW_MODEL, DEV_TIMING_MODEL_900MV_85C));
    EXPECT_TRUE(body->m_trd_delays_enabled);
    EXPECT_FALSE(body->m_shared_adjustments_enabled);
    // The data is attached, so the setting and not a lack of data is what keeps the adjustments
    // off.
    EXPECT_TRUE(body->m_dspf_delay_corner.is_data_mode_supported(DSPF_DATA_MODE_RED_TAX));
    FDI_DELAY untouched(7.0f);
    EXPECT_FALSE(static_cast<const FDI_TIMING_MODEL&>(*body).get_shared_adjustments(untouched, LISTED_DIE::e(0), 0));
    EXPECT_EQ(untouched, FDI_DELAY(7.0f));
}

}  // namespace

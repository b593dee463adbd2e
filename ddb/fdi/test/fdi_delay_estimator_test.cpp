// The routing delay estimator over a finished sampled body and the fake
// timing analyser of the synthetic die.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>

#include <tbb/task_arena.h>
#include <vector>

#include "ddb/dspf/test/dspf_delay_test_builder.h"
#include "ddb/fdi/fdi_delay_estimator_interface.h"
#include "ddb/fdi/fdi_sys.h"
#include "ddb/fdi/test/fdi_fake_pti_callback.h"
#include "ddb/fdi/test/fdi_sampled_body.h"
#include "ddb/fdi/test/fdi_test_device.h"
#include "platform/cfg/cfg.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dev/dstr.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

// Builds delay estimators over finished sampled bodies and checks their tables and answers against
// figures recomputed from a fake timing analyser. ESTIMATOR_SETUP holds the die, the analyser and
// one estimator built on first use; the analyser must be installed first, because construction
// stops without it. The installed analyser, the settings and the active graph kind are shared by
// the whole process, so scoped objects or explicit calls put them back. Subclasses of the fake
// change single answers to reach one behaviour. Several tests build estimators that differ only in
// a setting, graph kind or thread count and compare their answers.
#define FDI_EXPECT_INTERNAL_ERROR(statement, text) MSG_EXPECT_INTERNAL_ERROR(statement, "FDI_DATA", text)

using RDE = FDI_DELAY_ESTIMATOR_INTERFACE;
// The fake analyser's figures are in picoseconds and the estimator's delays in seconds, so
// expected values are scaled by this: 12 ps becomes 1.2e-11. The usual tolerance of 1e-15 is then
// a thousandth of a picosecond.
constexpr float PS = 1e-12f;
const auto WIRE_MUX = static_cast<DEV_ELEMENT_ENUM>(280);

// Holds a configuration value for one scope. The destructor clears the value and does not bring
// back an earlier one, so two nested objects of the same name would leave it unset after the inner
// scope. Tests open the scope before they build the estimator that is to see the value.
struct SETTING {
    std::string name;
    SETTING(std::string n, const std::string& value) : name(std::move(n)) { cfg_set_value(name.c_str(), value); }
    ~SETTING() { cfg_clear_value(name.c_str()); }
};

// The die, the analyser installed on it and a finished body, wrapped the
// way the loader wraps one.
struct ESTIMATOR_SETUP {
    explicit ESTIMATOR_SETUP(const DYGR_DIE_PARAMS& params = DYGR_DIE_PARAMS()) : test(params) {}
    // A test names a subclass of the fake here to change its answers. The subclass needs a
    // constructor taking the route info. The pointer is kept as the base type, so a test that
    // wants the subclass's own members has to cast it back.
    template <typename PTI = FDI_FAKE_PTI_CALLBACK>
    void install() {
        pti = std::make_unique<PTI>(test.route_info());
        pti->set_callback_pointer(pti.get());
    }
    // The estimator goes first because its destructor returns its annotator to the analyser, which
    // must still exist then. The process-wide pointer is cleared next, before the analyser itself
    // is destroyed with the members. Estimators a test holds in locals declared after the setup
    // are gone by this time too.
    ~ESTIMATOR_SETUP() {
        rde.reset();
        FDI_PTI_CALLBACK_INTERFACE::get_installed();
        if (pti != nullptr) pti->set_callback_pointer(nullptr);
    }
    // Makes a new body on each call, because each estimator is given one of its own. Bodies from
    // separate calls are equal, which lets tests compare two estimators.
    static std::unique_ptr<FDI_TIMING_MODEL_BODY> finished_body() {
        FDI_SAMPLED_BODY sampled;
        sampled.finish();
        return std::move(sampled.body);
    }
    // Passes the four identity arguments on unchanged, so a test can give a wrong or missing one.
    // The body is released to the constructor and the setup keeps no pointer to it.
    std::unique_ptr<RDE> wrap(DEV_FAMILY_ENUM family, DEV_SPEED_ENUM speed, dat_timing_models kind,
                              DEV_TIMING_MODEL_ENUM corner) {
        return std::make_unique<RDE>(finished_body().release(), family, speed, kind, corner);
    }
    // Takes all four arguments from the current device, so none is missing and the corner agrees
    // with the loaded one. This is the ordinary successful construction, and each call gives a
    // separate estimator.
    std::unique_ptr<RDE> wrap_identified() {
        const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
        return wrap(device->get_basic_info()->get_family_view().get_internal_family_enum(),
                    DMGR_UTILITY::get_speed_enum_for_model(0), DAT_SLOW_MODEL,
                    DMGR_UTILITY::get_loaded_timing_model_enum(0));
    }
    // Builds on the first call and returns the same estimator afterwards, so install() must come
    // before it and a setting changed later does not lead to a new one. The reference is good for
    // as long as the setup lives.
    RDE& built() {
        if (rde == nullptr) rde = wrap_identified();
        return *rde;
    }

    // The die is declared first because the analyser is made from its route info; members are
    // destroyed in reverse order, so the die also goes last.
    FDI_TEST_DEVICE test;
    std::unique_ptr<FDI_FAKE_PTI_CALLBACK> pti;
    std::unique_ptr<RDE> rde;
};

TEST(FdiDelayEstimator, ConstructionIdentityAndRefusals) {
    ESTIMATOR_SETUP s;
    // Without an installed analyser nothing is built.
    FDI_PTI_CALLBACK_INTERFACE* before = FDI_PTI_CALLBACK_INTERFACE::get_installed();
    // An analyser left behind by an earlier test would let the next construction succeed and hide
    // the refusal.
    ASSERT_EQ(before, nullptr);
    FDI_EXPECT_INTERNAL_ERROR(s.wrap_identified(), "FDI PTI interface is not available");

    s.install();
    {
        std::unique_ptr<RDE> rde = s.wrap_identified();
        EXPECT_TRUE(rde->is_delay_estimator_loaded());
        EXPECT_TRUE(rde->is_ddb_fully_sampled());
        EXPECT_GT(rde->get_max_wire_class_id(), 0);
        // The counter holds the annotators now given out: one while this estimator lives, none
        // after its scope.
        EXPECT_EQ(s.pti->m_annotators.load(), 1);
    }
    EXPECT_EQ(s.pti->m_annotators.load(), 0);  // the destructor gives the annotator back

    // A body of another corner.
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    const DEV_FAMILY_ENUM family = device->get_basic_info()->get_family_view().get_internal_family_enum();
    const DEV_SPEED_ENUM speed = DMGR_UTILITY::get_speed_enum_for_model(0);
    // The next enumerator after the loaded corner is certain to differ from it. Family, speed and
    // kind stay right, so the corner is the single cause of the refusal.
    const auto other = static_cast<DEV_TIMING_MODEL_ENUM>(DMGR_UTILITY::get_loaded_timing_model_enum(0) + 1);
    const std::string name =
        DMGR_UTILITY::get_speed_grade_timing_model_string(0, DMGR_UTILITY::get_loaded_timing_model_enum(0), false);
    FDI_EXPECT_INTERNAL_ERROR(s.wrap(family, speed, DAT_SLOW_MODEL, other),
                              "Timing model mismatch between FDI database " + name + " and delay estimator " +
                                  DMGR_UTILITY::get_speed_grade_timing_model_string(0, other, false) + "!");
    // A refused construction must not keep an annotator, otherwise the count would stay above 0.
    EXPECT_EQ(s.pti->m_annotators.load(), 0);

    // Any missing argument: all four come from the device and the body's
    // name, so a wrong given family and kind are replaced.
    std::unique_ptr<RDE> detected =
        s.wrap(static_cast<DEV_FAMILY_ENUM>(1), speed, DAT_FAST_MODEL, static_cast<DEV_TIMING_MODEL_ENUM>(0));
    // Only the corner was given as 0, which counts as missing, yet the wrong family and the fast
    // kind did no harm: one missing argument makes construction detect all four.
    EXPECT_GT(detected->get_max_wire_class_id(), 0);

    // The linear delay without the driver needs pass-through switch delays.
    {
        SETTING off("fdi_rde_driver_included_in_linear_delay", "off");
        FDI_EXPECT_INTERNAL_ERROR(s.wrap_identified(),
                                  "If fdi_rde_driver_included_in_linear_delay is off, "
                                  "fdi_use_delay_estimator_switch_delay must be on");
        SETTING on("fdi_use_delay_estimator_switch_delay", "on");
        // The pass-through setting is held in a static member, so a change in the configuration
        // takes effect only after a refresh. Without it this construction would still see the old
        // value and stop.
        RDE::m_pass_thru_to_estimator.refresh();
        std::unique_ptr<RDE> rde = s.wrap_identified();
        // In this mode the base delay is the class's slowest wire delay alone. In the default
        // mode, checked further down, it is the class's linear delay.
        for (int wc = 0; wc < rde->get_max_wire_class_id(); ++wc)
            EXPECT_EQ(rde->get_base_delay(wc), rde->get_wireclass_key(wc).max_wire_delay);
    }
    // Both settings are cleared by now; this second refresh brings the static member back in line
    // so that later estimators get the default behaviour.
    RDE::m_pass_thru_to_estimator.refresh();

    RDE& rde = *detected;
    // An invalid class is answered with zero for the base delay, because a path may hold wires
    // without class, while the key and the average driver delay stop on the same id.
    EXPECT_EQ(rde.get_base_delay(-1), FDI_TIMING_MODEL::s_zero_delay);
    EXPECT_EQ(rde.get_base_delay(0), rde.get_wireclass_key(0).linear_delay);
    FDI_EXPECT_INTERNAL_ERROR(rde.get_wireclass_key(-1), "wc != FDI_INVALID_WIRE_CLASS_ID");
    FDI_EXPECT_INTERNAL_ERROR(rde.get_avg_driver_delay(-1), "wc != FDI_INVALID_WIRE_CLASS_ID");
    // The highest id is one less than the count, so the count itself is the first id refused.
    FDI_EXPECT_INTERNAL_ERROR(rde.get_wireclass_key(rde.get_max_wire_class_id()), "wc < m_fdi_wireclass_keys.size()");
    std::vector<std::vector<FDI_DELAY>> delays;
    std::vector<DEV_DIRECTION_ENUM> dirs;
    FDI_EXPECT_INTERNAL_ERROR(rde.get_switch_delays(0u, delays, dirs), "Bidirectional wire support is not ready yet");
}

// With an argument missing, a body named "-<speed>_rev<..>_<voltage>_<temperature>"
// gives the speed grade and the corner; the device's defaults are not used.
// The stand-in device names bodies without that form, so the detected corner
// shows in the mismatch text.
TEST(FdiDelayEstimator, IdentityFromTheBodyName) {
    ESTIMATOR_SETUP s;
    s.install();
    // Family, speed and corner are 0 and so count as missing, which sends construction to the
    // name. The name has to be set before the body is wrapped, since it is read during
    // construction.
    const auto named = [](const std::string& name) {
        std::unique_ptr<FDI_TIMING_MODEL_BODY> body = ESTIMATOR_SETUP::finished_body();
        body->m_fdi_debug_file_name = name;
        return std::make_unique<RDE>(body.release(), DEV_FAMILY_ENUM(0), DEV_SPEED_ENUM(0), DAT_SLOW_MODEL,
                                     DEV_TIMING_MODEL_ENUM(0));
    };
    // The voltage and temperature are the last two parts of the name, so a revision may contain an
    // underscore itself: in "-C6_rev_x_VIDL_100" the corner is still VIDL at 100. The third row
    // covers a negative temperature, where -40 becomes the N40C corner.
    const struct {
        const char* name;
        DEV_TIMING_MODEL_ENUM corner;
    } cases[] = {
        {"-C6_revA_VIDL_0", DEV_TIMING_MODEL_VIDL_0C},
        {"-C6_rev_x_VIDL_100", DEV_TIMING_MODEL_VIDL_100C},
        {"-C6_revB_900MV_-40", DEV_TIMING_MODEL_900MV_N40C},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FDI_EXPECT_INTERNAL_ERROR(named(c.name),
                                  std::string("Timing model mismatch between FDI database ") + c.name +
                                      " and delay estimator " +
                                      DMGR_UTILITY::get_speed_grade_timing_model_string(0, c.corner, false) + "!");
    }
    // The lookup ignores letter case, so "vidl_0" finds the same corner as "VIDL_0".
    EXPECT_EQ(dstr_get_dev_timing_model_enum_by_string("vidl_0"), DEV_TIMING_MODEL_VIDL_0C);
    // The whole text has to match a corner. A voltage without temperature, a temperature that no
    // corner has, an unknown voltage and a trailing C all give the invalid corner and no error.
    for (const char* bad : {"VIDL", "VIDL_1", "XX_0", "VIDL_0C", ""})
        EXPECT_EQ(dstr_get_dev_timing_model_enum_by_string(bad), DEV_TIMING_MODEL_INVALID) << bad;
    // Names outside the pattern fall back to the device: the stand-in's own
    // name builds.
    EXPECT_GT(named(DMGR_UTILITY::get_speed_grade_timing_model_string(0, DMGR_UTILITY::get_loaded_timing_model_enum(0),
                                                                      false))
                  ->get_max_wire_class_id(),
              0);
    // The one estimator that was built is a temporary, destroyed at the end of its statement, and
    // the refused ones kept nothing, so no annotator is out.
    EXPECT_EQ(s.pti->m_annotators.load(), 0);
}

// With echo files on, each estimator of the process dumps its tables: the
// first under the body's name, the later ones numbered.
TEST(FdiDelayEstimator, EchoDumpsAreNumberedPerProcess) {
    ESTIMATOR_SETUP s;
    s.install();
    FIO_TEMP_WORKING_DIR cwd("fdi_rde_echo");
    // The name is read from a throwaway body; every finished body of this device carries the same
    // one, so it also names the dumps of the estimators below.
    const std::string name = ESTIMATOR_SETUP::finished_body()->m_fdi_debug_file_name;
    {
        SETTING echo("fdi_print_echo_files", "on");
        // Each estimator is destroyed before the next is built, so the numbers count estimators
        // made and not those alive. The expected names begin with the bare one, which holds as
        // long as nothing earlier in the process has dumped with this setting on.
        for (int i = 0; i < 3; ++i) (void)s.wrap_identified();
    }
    for (const std::string& suffix : {name, name + "_1", name + "_2"}) {
        EXPECT_TRUE(cwd.exists("wire_classes_rde_" + suffix + ".echo")) << suffix;
        EXPECT_TRUE(cwd.exists("fdi_debug_dump_per_element_rde" + suffix + "_fdi.echo")) << suffix;
    }
    // Three estimators use the bare name, _1 and _2, so a file numbered _3 would mean an extra
    // dump.
    EXPECT_FALSE(cwd.exists("wire_classes_rde_" + name + "_3.echo"));
    // Off, nothing more is dumped.
    (void)s.wrap_identified();
    EXPECT_FALSE(cwd.exists("wire_classes_rde_" + name + "_3.echo"));
}

TEST(FdiDelayEstimator, WireClassesKeyEveryElementInFirstOccurrenceOrder) {
    ESTIMATOR_SETUP s;
    s.install();
    RDE& rde = s.built();
    const DYGR_ROUTE_INFO& ri = s.test.route_info();

    // Walk the die as the legacy collection does: the keys in order of first
    // occurrence, their element counts, the fan-out counts per analyser class.
    std::vector<std::tuple<int, int, int, int>> first;  // kind, pti, length, fanouts
    std::map<std::tuple<int, int, int, int>, int> weight;
    std::map<int, std::set<int>> fanouts_of_pti;
    // The set puts the kinds in ascending order. The walk below goes kind by kind in that order
    // and then element by element, which is the order that fixes the class ids.
    std::set<int> kinds;
    for (std::size_t id = 0; id < ri.get_num_elements(); ++id)
        kinds.insert(ri.get_dev_element_from_gid(dygr_make_gid_from_router_id(static_cast<DYGR_ROUTE_GRAPH_ID>(id))));
    for (const int kind : kinds)
        for (const auto& [gid, re] : ri.gid_route_element_pairs(static_cast<DEV_ELEMENT_ENUM>(kind))) {
            const int p = s.pti->class_of(gid);
            // Elements without analyser class take no part in any class, count or average.
            if (p < 0) continue;
            const auto key =
                std::make_tuple(kind, p, re->get_route_node().get_length(), static_cast<int>(re->get_fanout_size()));
            // A new key starts at 0 and the old value is tested, so a key enters the list only
            // when first met: three wires with the same key give one entry and a weight of 3.
            if (weight[key]++ == 0) first.push_back(key);
            fanouts_of_pti[p].insert(static_cast<int>(re->get_fanout_size()));
        }
    // The loop indexes the expected list by class id, so the sizes must agree before it starts.
    ASSERT_EQ(rde.get_max_wire_class_id(), static_cast<int>(first.size()));
    std::map<int, int> classes_of_pti;
    for (int wc = 0; wc < rde.get_max_wire_class_id(); ++wc) {
        const RDE::WIRECLASS_KEY& k = rde.get_wireclass_key(wc);
        EXPECT_EQ(std::make_tuple(static_cast<int>(k.type), k.pti_wireclass, static_cast<int>(k.length),
                                  static_cast<int>(k.num_fanouts)),
                  first[static_cast<std::size_t>(wc)]);
        EXPECT_EQ(k.weight, weight[first[static_cast<std::size_t>(wc)]]);
        EXPECT_EQ(rde.get_fdi_to_pti_wireclass_map()[static_cast<std::size_t>(wc)], k.pti_wireclass);
        ++classes_of_pti[k.pti_wireclass];
    }
    // Elements of one analyser class with different fan-out counts (the die's
    // edge wires drive nothing) form one class per count.
    bool split = false;
    for (const auto& [p, counts] : fanouts_of_pti) {
        // Each distinct fan-out count of an analyser class makes one estimator class: if some
        // wires of the class drive 4 others and the edge wires drive 0, the counts are {0, 4} and
        // two classes are expected.
        EXPECT_EQ(classes_of_pti[p], static_cast<int>(counts.size())) << "PTI class " << p;
        split = split || counts.size() > 1;
    }
    // Makes sure the die really holds such a divided class; otherwise the check above would pass
    // without testing the case.
    EXPECT_TRUE(split);
    // Every wire's class is found again by its gid.
    for (std::size_t id = 0; id < ri.get_num_elements(); ++id) {
        const unsigned gid = dygr_make_gid_from_router_id(static_cast<DYGR_ROUTE_GRAPH_ID>(id));
        const int wc = rde.get_wire_class_for_gid(gid);
        if (s.pti->class_of(gid) < 0) {
            EXPECT_EQ(wc, -1);
            continue;
        }
        EXPECT_EQ(rde.get_wireclass_key(wc).pti_wireclass, s.pti->class_of(gid));
    }
    // The kind average weights each class by its element count.
    std::map<int, std::pair<double, int>> sums;
    for (int wc = 0; wc < rde.get_max_wire_class_id(); ++wc) {
        const RDE::WIRECLASS_KEY& k = rde.get_wireclass_key(wc);
        // An element's delay is the average driver delay plus the slowest wire delay of its class.
        // Weighting matters: three elements at 10 ps and one at 30 ps average 15 ps, while the
        // plain average of the two classes would be 20 ps.
        const FDI_DELAY S = k.avg_driver_delay + k.max_wire_delay;
        sums[k.type].first += static_cast<double>(S[0]) * k.weight;
        sums[k.type].second += k.weight;
    }
    for (const auto& [kind, sw] : sums)
        EXPECT_NEAR(rde.get_element_delay(static_cast<DEV_ELEMENT_ENUM>(kind))[0], sw.first / sw.second, 1e-15);
}

// Wires of kind 280 that the analyser does not classify.
class FDI_MUX_PTI : public FDI_FAKE_PTI_CALLBACK {
  public:
    using FDI_FAKE_PTI_CALLBACK::FDI_FAKE_PTI_CALLBACK;
    // Takes the fake's own answer and replaces it by -1 when the class found is of the multiplexer
    // kind. The test for a negative class comes first because the class number is used as an
    // index. The fake's class table itself is unchanged.
    int pti_wire_class(void* a, unsigned gid, unsigned fanin) override {
        const int p = FDI_FAKE_PTI_CALLBACK::pti_wire_class(a, gid, fanin);
        return p >= 0 && classes()[static_cast<std::size_t>(p)].kind == WIRE_MUX ? -1 : p;
    }
};

TEST(FdiDelayEstimator, WireMultiplexersWithoutAnalyserClassShareOneZeroClass) {
    DYGR_DIE_PARAMS params;
    params.m_wire_types.push_back(DYGR_WIRE_TYPE{WIRE_MUX, 1, 1, 2});
    ESTIMATOR_SETUP s(params);
    // The subclass must be in place before built(), because the classes are collected during
    // construction.
    s.install<FDI_MUX_PTI>();
    RDE& rde = s.built();
    const int muxes = s.test.route_info().get_num_elements_of_kind(WIRE_MUX);
    // Without multiplexers on the die the loop would find nothing to check.
    ASSERT_GT(muxes, 0);
    int found = 0;
    for (int wc = 0; wc < rde.get_max_wire_class_id(); ++wc) {
        const RDE::WIRECLASS_KEY& k = rde.get_wireclass_key(wc);
        if (k.type != WIRE_MUX) continue;
        ++found;
        EXPECT_EQ(k.length, 0);
        EXPECT_EQ(k.num_fanouts, 0);
        EXPECT_EQ(k.pti_wireclass, -1);
        // All multiplexers are counted in this one class, although the analyser gave none of them
        // a class. Length, fan-outs and delay are zero whatever the single elements look like.
        EXPECT_EQ(k.weight, muxes);
        EXPECT_EQ(k.linear_delay, FDI_TIMING_MODEL::s_zero_delay);
        EXPECT_EQ(rde.get_fdi_to_pti_wireclass_map()[static_cast<std::size_t>(wc)], -1);
        DEV_ELEMENT_ENUM type{};
        short driver = 0, length = 0;
        // The delay and the status start with values other than 0, so that a status of 0
        // afterwards is known to have been written by the call.
        float delay = 1.0f;
        int status = 5;
        rde.describe_wire_class_for_vpr(wc, &type, &driver, &length, &delay, &status);
        EXPECT_EQ(type, WIRE_MUX);
        EXPECT_EQ(driver, -1);
        EXPECT_EQ(status, 0);
        // The description prints the missing driver type as -1 and zeros for the counts, so a
        // class without analyser data still has a text.
        EXPECT_EQ(
            rde.wire_class_key_to_string(k).find("(0 total) Driver Type: -1 NumFanouts: 0/0") != std::string::npos,
            true);
    }
    EXPECT_EQ(found, 1);
    EXPECT_EQ(rde.get_element_delay(WIRE_MUX), FDI_TIMING_MODEL::s_zero_delay);
}

TEST(FdiDelayEstimator, LogicalFanoutDelaysAndRouterDescription) {
    ESTIMATOR_SETUP s;
    s.install();
    RDE& rde = s.built();
    struct ROW {
        int m;
        std::vector<int> fanouts;
        std::vector<int> expected;
    };
    // Each result has m + 1 values. The first row is what cutting the sorted loads at the two
    // widest gaps gives: 10, 12, 50, 90 has gaps of 2, 38 and 40, so the groups end at 12, 50 and
    // 90. Two equal loads fill all four positions with 7, and no loads give zeros.
    const ROW rows[] = {
        {2, {10, 50, 12, 90}, {12, 50, 90}},
        {1, {0, 10, 20, 30}, {20, 30}},  // equal gaps: index 2 before 3, index 1 last
        {3, {7, 7}, {7, 7, 7, 7}},
        {2, {}, {0, 0, 0}},
    };
    for (const ROW& row : rows) {
        // The rows are const, so the call works on a copy of the loads.
        std::vector<int> f = row.fanouts, out;
        rde.identify_logical_fanout_delays(row.m, f, out);
        EXPECT_EQ(out, row.expected) << "m " << row.m;
    }
    // A single load for two positions is refused, although an empty list and a list of two equal
    // loads are both answered.
    std::vector<int> one{5}, out;
    FDI_EXPECT_INTERNAL_ERROR(rde.identify_logical_fanout_delays(1, one, out),
                              "max_logical_pos 1, fanout_load_pos.size 1");

    DEV_ELEMENT_ENUM type{};
    short driver = 0, length = 0;
    float delay = 1.0f;
    int status = 0;
    // For class -1 the call returns normally, sets the outputs to 0 and reports the failure
    // through the status alone. A caller has to look at the status before using the delay, since 0
    // is also a possible delay.
    rde.describe_wire_class_for_vpr(-1, &type, &driver, &length, &delay, &status);
    EXPECT_EQ(std::make_tuple(static_cast<int>(type), driver, length, delay, status),
              std::make_tuple(0, short(0), short(0), 0.0f, -1));
    // The tolerance covers -1 only: an id past the end stops even with the default setting.
    FDI_EXPECT_INTERNAL_ERROR(
        rde.describe_wire_class_for_vpr(rde.get_max_wire_class_id(), &type, &driver, &length, &delay, &status),
        "fwc >= 0 && fwc < m_wireclass_count");
    {
        // The setting is off before this estimator is built, and then -1 stops in the same way as
        // an id past the end.
        SETTING off("fdi_return_zero_for_bad_queries", "off");
        std::unique_ptr<RDE> strict = s.wrap_identified();
        FDI_EXPECT_INTERNAL_ERROR(strict->describe_wire_class_for_vpr(-1, &type, &driver, &length, &delay, &status),
                                  "fwc >= 0 && fwc < m_wireclass_count");
    }
    const RDE::WIRECLASS_KEY& k = rde.get_wireclass_key(0);
    rde.describe_wire_class_for_vpr(0, &type, &driver, &length, &delay, &status);
    EXPECT_EQ(type, k.type);
    EXPECT_EQ(length, static_cast<short>(k.length));
    // The router is given the slowest wire delay of the class, without the driver's share that the
    // linear delay may include.
    EXPECT_EQ(delay, k.max_wire_delay[0]);
    // This repeats the rule by which the fake gives out driver types: analyser class 7 has type 1
    // + 7 % 5 = 3.
    EXPECT_EQ(driver, 1 + k.pti_wireclass % 5);
    EXPECT_EQ(status, 0);
}

// An analyser whose class 0 has scripted per-fanout wire delays (ps), and
// which models no gid-to-gid connection.
class FDI_SCRIPTED_PTI : public FDI_FAKE_PTI_CALLBACK {
  public:
    using FDI_FAKE_PTI_CALLBACK::FDI_FAKE_PTI_CALLBACK;
    // One delay in picoseconds per fanout of class 0. While it is empty the fake's usual delays
    // apply, so the estimator can be built normally before a test fills it.
    std::vector<float> script;
    // Answers for class 0 from the script and leaves other classes to the fake. A fanout past the
    // end of the script returns false, meaning no delay: three entries answer fanouts 0 to 2 only.
    bool pti_wire_class_fanout_delay(void* a, TDB_RE_HOP& wire, TDB_RE_HOP& driver, int wc, int fanout,
                                     int dst) override {
        if (wc != 0 || script.empty())
            return FDI_FAKE_PTI_CALLBACK::pti_wire_class_fanout_delay(a, wire, driver, wc, fanout, dst);
        if (fanout >= static_cast<int>(script.size())) return false;
        const float v = script[static_cast<std::size_t>(fanout)];
        // For the sentinel the hop is first filled with an ordinary 1, and then just the maximum
        // rise delay is overwritten, so the scan meets the sentinel in one figure among normal
        // ones. Comparing floats for equality works here because both sides come from the same
        // literal.
        fill(wire, v == -3e38f ? 1.0f : v);
        if (v == -3e38f) wire.m_max_rise_delay = v;
        // With a zero driver the total of a tap is its scripted wire delay, which is what the
        // expected figures assume.
        fill(driver, 0.0f);
        return true;
    }
    bool pti_gid_to_gid_delay(void*, TDB_RE_HOP&, TDB_RE_HOP&, unsigned, unsigned, unsigned) override { return false; }
};

TEST(FdiDelayEstimator, SlowestFanoutScan) {
    ESTIMATOR_SETUP s;
    s.install<FDI_SCRIPTED_PTI>();
    auto& pti = static_cast<FDI_SCRIPTED_PTI&>(*s.pti);
    RDE& rde = s.built();
    const int fanouts = s.pti->classes()[0].fanouts;
    // Each row scripts three taps, so class 0 needs at least that many fanouts for the scan to
    // reach them all.
    ASSERT_GE(fanouts, 3);
    struct ROW {
        std::vector<float> ps;
        int expected;
        std::vector<int> expected_ps;
    };
    // The second column is the fanout chosen. A tap replaces the best one so far only when it is
    // strictly slower, and the search starts from 0 ps, so a row with nothing above 0 gives -1.
    // The sentinel is reported as -2147483647 and the whole picoseconds of the other taps are
    // listed beside it.
    const ROW rows[] = {
        {{-3e38f, 5.0f, 7.0f}, 2, {-2147483647, 5, 7}},  // the sentinel is never chosen
        {{9.0f, 9.0f, 3.0f}, 0, {9, 9, 3}},              // ties go to the lower index
        {{-4.0f, 0.0f, -1.0f}, -1, {-4, 0, -1}},         // nothing above 0 ps
    };
    for (const ROW& row : rows) {
        // The script changes after the estimator was built, so a right answer shows that the scan
        // asks the analyser again and does not reuse the slowest fanout kept in the class key.
        pti.script = row.ps;
        std::vector<int> ps(3, 0);
        TDB_RE_HOP max_hop{}, driver{};
        EXPECT_EQ(rde.get_pti_wire_class_max_delay(0, max_hop, driver, ps, false), row.expected);
        EXPECT_EQ(ps, row.expected_ps);
    }
    // An unmodelled gid pair gives the zero delay.
    const unsigned gid = s.pti->classes()[0].example;
    // This is a real edge of the die, so the zero delay below comes from the analyser's refusal
    // and not from a missing connection.
    const unsigned to = s.test.route_info().get_route_element(gid)->get_fanout_incl_purely_redundant_edges(0);
    EXPECT_EQ(rde.get_gid_to_gid_delay(gid, to, 0xFFFFFFFFu, true, true), FDI_TIMING_MODEL::s_zero_delay);
}

TEST(FdiDelayEstimator, AggregatesAverageTheModelledConnections) {
    ESTIMATOR_SETUP s;
    s.install();
    RDE& rde = s.built();
    // Recompute the averages from the analyser's connections per kind pair.
    std::map<std::pair<int, int>, std::pair<double, int>> fan, sw;
    for (int wc = 0; wc < rde.get_max_wire_class_id(); ++wc) {
        const RDE::WIRECLASS_KEY& k = rde.get_wireclass_key(wc);
        const FDI_FAKE_PTI_CALLBACK::CLASS& c = s.pti->classes()[static_cast<std::size_t>(k.pti_wireclass)];
        for (int i = 0; i < c.fanouts; ++i) {
            std::vector<int> next;
            s.pti->pti_fanout_wire_classes(nullptr, k.pti_wireclass, &next, i);
            // Asks for the classes that fanout i can drive, which may be several; each of them
            // counts as one sample for its pair of kinds.
            for (const int f : next) {
                if (f < 0) continue;
                const auto pair = std::make_pair(static_cast<int>(c.kind),
                                                 static_cast<int>(s.pti->classes()[static_cast<std::size_t>(f)].kind));
                // This is always 0: the driver of a class is set against the average driver of the
                // same class. The map is needed for its keys, the kind pairs that the switch table
                // must hold.
                const float d = FDI_FAKE_PTI_CALLBACK::driver_ps(f) - FDI_FAKE_PTI_CALLBACK::driver_ps(f);
                sw[pair].first += d;
                ++sw[pair].second;
                // A class with one fanout still gives a switch sample, which is why that map is
                // filled first, but it has no other tap to load and so gives no fanout sample.
                if (c.fanouts < 2) continue;
                fan[pair].first += FDI_FAKE_PTI_CALLBACK::driver_ps(k.pti_wireclass) +
                                   FDI_FAKE_PTI_CALLBACK::wire_ps(k.pti_wireclass, c.length, i) + 1.0f;
                ++fan[pair].second;
            }
        }
    }
    ASSERT_FALSE(fan.empty());
    // Equal sizes together with a successful search for each expected pair mean that the table
    // holds no pair beyond the expected ones.
    EXPECT_EQ(rde.get_fanout_delay_table().size(), fan.size());
    for (const auto& [pair, acc] : fan) {
        const auto it = rde.get_fanout_delay_table().find(
            FDI_ELEMENT_PAIR{static_cast<DEV_ELEMENT_ENUM>(pair.first), static_cast<DEV_ELEMENT_ENUM>(pair.second)});
        ASSERT_NE(it, rde.get_fanout_delay_table().end());
        EXPECT_NEAR(it->second[0], acc.first / acc.second * PS, 1e-15);
    }
    EXPECT_EQ(rde.get_switch_delay_table().size(), sw.size());
    for (const auto& entry : rde.get_switch_delay_table()) EXPECT_NEAR(entry.second[0], 0.0f, 1e-15);

    // A one-fanout class has no loaded-fanout delay; with two fanouts, asking
    // for the last loads the one before.
    EXPECT_TRUE(rde.compute_fanout_delay(0, 0, 1).is_missing());
    // With two fanouts and the last one asked for, the result is the driver delay, the wire delay
    // to tap 1 and the fake's loading share.
    const FDI_DELAY two = rde.compute_fanout_delay(0, 1, 2);
    EXPECT_NEAR(two[0],
                (FDI_FAKE_PTI_CALLBACK::driver_ps(0) +
                 FDI_FAKE_PTI_CALLBACK::wire_ps(0, s.pti->classes()[0].length, 1) + 1.0f) *
                    PS,
                1e-15);
    EXPECT_NE(rde.get_hash(), 0u);
}

TEST(FdiDelayEstimator, ConcurrentQueriesGiveTheSingleThreadAnswers) {
    ESTIMATOR_SETUP s;
    s.install();
    const RDE& rde = s.built();
    const DYGR_ROUTE_INFO& ri = s.test.route_info();
    struct ANSWER {
        int wc;
        FDI_DELAY hop;
        FDI_DELAY path;
    };
    // Collects three answers for one element: its class, the delay to its first fanout and the
    // delay of the two-wire path. An element without class or fanouts keeps zero delays, so it can
    // still be compared like the others.
    auto answer = [&](std::size_t id) {
        const unsigned gid = dygr_make_gid_from_router_id(static_cast<DYGR_ROUTE_GRAPH_ID>(id));
        ANSWER a{rde.get_wire_class_for_gid(gid), FDI_TIMING_MODEL::s_zero_delay, FDI_TIMING_MODEL::s_zero_delay};
        const DYGR_ROUTE_ELEMENT* re = ri.get_route_element(gid);
        if (a.wc >= 0 && re->get_fanout_size() > 0) {
            const unsigned to = re->get_fanout_incl_purely_redundant_edges(0);
            a.hop = rde.get_gid_to_gid_delay(gid, to, 0xFFFFFFFFu, true, true);
            FDI_PATH path;
            path << gid << to;
            a.path = rde.get_delay(path);
        }
        return a;
    };
    std::vector<ANSWER> expected;
    // The expected answers come from this one thread and are complete before any other starts;
    // afterwards the threads only read the vector.
    for (std::size_t id = 0; id < ri.get_num_elements(); ++id) expected.push_back(answer(id));
    std::vector<std::thread> threads;
    std::atomic<int> mismatches{0};
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (std::size_t n = 0; n < expected.size(); ++n) {
                // Each thread begins 7 elements after the previous one and wraps round, so all of
                // them cover the whole die while working on different elements at a time: thread 3
                // starts at element 21.
                const std::size_t id = (n + static_cast<std::size_t>(t) * 7) % expected.size();
                const ANSWER a = answer(id);
                // The comparison is exact, with no tolerance, because the same query has to give
                // the same bits on any thread.
                if (a.wc != expected[id].wc || !(a.hop == expected[id].hop) || !(a.path == expected[id].path))
                    ++mismatches;
            }
        });
    for (std::thread& th : threads) th.join();
    EXPECT_EQ(mismatches.load(), 0);
}

// A wire and the fanout index of a wire it drives, and a wire it does not.
struct WIRE_PAIR {
    unsigned src = 0xFFFFFFFFu, dst = 0xFFFFFFFFu, unconnected = 0xFFFFFFFFu;
    int fanout = -1;
};
// Scans the die in id order for the first classified wire, other than a multiplexer, that drives a
// classified wire of the wanted kind. A second scan finds the first classified wire that the
// source has no edge to. Where nothing fits, the gid keeps its 0xFFFFFFFF value, so callers check
// it before use.
WIRE_PAIR wire_pair(const DYGR_ROUTE_INFO& ri, const FDI_FAKE_PTI_CALLBACK& pti, DEV_ELEMENT_ENUM dst_kind) {
    WIRE_PAIR p;
    for (std::size_t id = 0; id < ri.get_num_elements() && p.dst == 0xFFFFFFFFu; ++id) {
        const unsigned gid = dygr_make_gid_from_router_id(static_cast<DYGR_ROUTE_GRAPH_ID>(id));
        if (pti.class_of(gid) < 0 || ri.get_dev_element_from_gid(gid) == WIRE_MUX) continue;
        const DYGR_ROUTE_ELEMENT* re = ri.get_route_element(gid);
        for (unsigned i = 0; i < re->get_fanout_size(); ++i) {
            const unsigned to = re->get_fanout_incl_purely_redundant_edges(i);
            if (pti.class_of(to) < 0 || ri.get_dev_element_from_gid(to) != dst_kind) continue;
            p = WIRE_PAIR{gid, to, 0xFFFFFFFFu, static_cast<int>(i)};
            // This leaves the fanout loop only; the outer loop ends through its own condition, now
            // that dst is set.
            break;
        }
    }
    for (std::size_t id = 0; id < ri.get_num_elements(); ++id) {
        const unsigned gid = dygr_make_gid_from_router_id(static_cast<DYGR_ROUTE_GRAPH_ID>(id));
        // The source itself is left out, so that the unconnected wire is a different one.
        if (pti.class_of(gid) >= 0 && gid != p.src && ri.get_route_element(p.src)->find_fanout_edge(gid) < 0) {
            p.unconnected = gid;
            break;
        }
    }
    return p;
}

TEST(FdiDelayEstimator, PathAndSwitchDelays) {
    ESTIMATOR_SETUP s;
    s.install();
    RDE& rde = s.built();
    const DYGR_ROUTE_INFO& ri = s.test.route_info();
    const WIRE_PAIR p = wire_pair(ri, *s.pti, DEV_ELEMENT_H_WIRE);
    ASSERT_NE(p.dst, 0xFFFFFFFFu);
    ASSERT_NE(p.unconnected, 0xFFFFFFFFu);
    const int swc = rde.get_wire_class_for_gid(p.src);
    const int dwc = rde.get_wire_class_for_gid(p.dst);

    // One wire: its base delay.
    FDI_PATH one;
    one << p.src;
    EXPECT_EQ(rde.get_delay(one), rde.get_base_delay(swc));

    // A switch through the wire-class callbacks: the tap's wire delay against
    // the class's slowest tap, the driver against the class's average driver.
    const FDI_DELAY sw = rde.get_switch_delay(p.src, p.fanout, 0, 0, nullptr);
    const int sp = s.pti->class_of(p.src);
    const int len = s.pti->classes()[static_cast<std::size_t>(sp)].length;
    const int slowest = rde.get_wireclass_key(swc).max_delay_fanout;
    // The driver's share cancels out, which leaves the tap against the slowest tap. A switch delay
    // can be negative, because the base delay already counts the slowest tap: a tap of 5 ps in a
    // class whose slowest takes 9 ps gives -4 ps.
    EXPECT_NEAR(
        sw[0],
        (FDI_FAKE_PTI_CALLBACK::wire_ps(sp, len, p.fanout) - FDI_FAKE_PTI_CALLBACK::wire_ps(sp, len, slowest)) * PS,
        1e-15);
    EXPECT_EQ(sw[4], sw[0]);  // no shared adjustments without routing-delay data
    FDI_PATH two;
    two << p.src << p.dst;
    // A path is the base delay of each wire plus the switch delay of each hop, so two wires make
    // three terms.
    const FDI_DELAY expected = rde.get_base_delay(swc) + sw + rde.get_base_delay(dwc);
    EXPECT_NEAR(rde.get_delay(two)[0], expected[0], 1e-15);

    // A connection with neither an edge nor a multiplexer.
    EXPECT_TRUE(rde.get_gid_to_gid_delta(p.src, p.unconnected, 0xFFFFFFFFu, 0xFFFFFFFFu, true).is_missing());
    FDI_PATH broken;
    broken << p.src << p.unconnected;
    // A path over a missing connection does not stop and does not count the hop as zero. It
    // returns a huge delay, which a caller comparing routes will never prefer.
    EXPECT_GE(rde.get_delay(broken)[0], 1e29f);

    // Element-kind paths sum the kind averages; mixing kinds and gids stops.
    FDI_PATH kinds;
    kinds << DEV_ELEMENT_H_WIRE << DEV_ELEMENT_V_WIRE;
    EXPECT_EQ(rde.get_delay(kinds),
              rde.get_element_delay(DEV_ELEMENT_H_WIRE) + rde.get_element_delay(DEV_ELEMENT_V_WIRE));
    FDI_PATH mixed1, mixed2;
    mixed1 << DEV_ELEMENT_H_WIRE << p.src;
    mixed2 << p.src << DEV_ELEMENT_H_WIRE;
    // Both orders are tried, so the mixture must be noticed whether the path begins with a kind or
    // with a gid.
    for (const FDI_PATH* mixed : {&mixed1, &mixed2})
        FDI_EXPECT_INTERNAL_ERROR(rde.get_delay(*mixed),
                                  "Delay estimator doesn't support mixed GID/DEV_ELEMENT specified paths");
    FDI_EXPECT_INTERNAL_ERROR(rde.get_wcid_based_switch_delay(0, 0),
                              "get_wcid_based_switch_delay is not supported for the delay estimator");

    // All fanouts at once agree with the single queries; a wire without
    // fanouts leaves the caller's vector alone.
    std::vector<FDI_DELAY> all;
    rde.get_switch_delays(p.src, all);
    // The size must be right before the entry of the chosen fanout is read.
    ASSERT_EQ(all.size(), ri.get_route_element(p.src)->get_fanout_size());
    EXPECT_EQ(all[static_cast<std::size_t>(p.fanout)], sw);
    for (std::size_t id = 0; id < ri.get_num_elements(); ++id) {
        const unsigned gid = dygr_make_gid_from_router_id(static_cast<DYGR_ROUTE_GRAPH_ID>(id));
        if (s.pti->class_of(gid) < 0 || ri.get_route_element(gid)->get_fanout_size() != 0) continue;
        // Two entries are put in beforehand; a size of 2 afterwards shows that the vector was
        // neither cleared nor resized.
        std::vector<FDI_DELAY> untouched(2, FDI_TIMING_MODEL::s_zero_delay);
        rde.get_switch_delays(gid, untouched);
        EXPECT_EQ(untouched.size(), 2u);
        break;
    }
}

// The redundancy tax of the corner's routing-delay data adjusts a switch
// delay's four high-power values only, and only when asked to.
TEST(FdiDelayEstimator, SharedAdjustmentsOnTheHighPowerHalf) {
    ESTIMATOR_SETUP s;
    s.install();
    RDE& rde = s.built();
    const WIRE_PAIR p = wire_pair(s.test.route_info(), *s.pti, DEV_ELEMENT_H_WIRE);
    ASSERT_NE(p.dst, 0xFFFFFFFFu);
    // Describes a small redundancy tax table with entries for one wire, at the bottom of a short
    // gid range.
    DSPF_DELAY_TEST::PLAN plan;
    plan.m_min_gid = p.src;
    plan.m_max_gid = p.src + 5;
    plan.m_mode = DSPF_DATA_MODE_RED_TAX;
    // The taps before the chosen one are filled with missing delays and just the last gets
    // figures. For fanout 2 the list has three entries, of which the first two are missing.
    std::vector<DSPF_DELAY> taxes(static_cast<std::size_t>(p.fanout) + 1, DSPF_DELAY(DSPF_MISSING_DELAY));
    taxes.back() = DSPF_DELAY(100, 90, 80, 70);
    plan.m_wires = {{p.src, "a", taxes}};
    plan.m_physical_ids = {{p.src, 0}};
    auto table = std::make_shared<DSPF_DELAY_INFO>();
    DSPF_DELAY_TEST::build(*table, plan);
    // The table is put straight into the estimator's corner data. This does not turn the
    // adjustments on; a separate flag does.
    rde.m_dspf_delay_corner.m_modes[DSPF_DATA_MODE_RED_TAX].m_table = table;

    FDI_DELAY base = rde.get_base_delay(rde.get_wire_class_for_gid(p.src));
    // The switch delay with all adjustments refused is the reference for the comparisons below, so
    // it must be a real delay.
    const FDI_DELAY plain = rde.compute_switch_delay(p.src, p.fanout, base, 0xFFFFFFFFu, false, false, false);
    ASSERT_FALSE(plain.is_missing());
    // Adjustments off: asking for them changes nothing.
    EXPECT_EQ(rde.get_switch_delay(p.src, p.fanout, 0, -1, nullptr), plain);
    rde.m_shared_adjustments_enabled = true;
    const FDI_DELAY adjusted = rde.get_switch_delay(p.src, p.fanout, 0, -1, nullptr);
    const float tax[4] = {100 * PS, 90 * PS, 80 * PS, 70 * PS};
    // Values 0 to 3 are the high-power half and each gets its own tax; values 4 to 7 must stay bit
    // for bit as they were, hence the exact comparison there.
    for (int v = 0; v < 4; ++v) EXPECT_NEAR(adjusted[v], plain[v] + tax[v], 1e-16) << v;
    for (int v = 4; v < 8; ++v) EXPECT_EQ(adjusted[v], plain[v]) << v;
    // The last argument declines the adjustments for this query, so the plain delay comes back
    // although they are enabled.
    EXPECT_EQ(rde.get_gid_to_gid_delta(p.src, p.dst, 0xFFFFFFFFu, 0xFFFFFFFFu, false), plain);
    // A fanout without tax data is not adjusted.
    if (p.fanout > 0) {
        EXPECT_EQ(rde.get_switch_delay(p.src, 0, 0, -1, nullptr),
                  rde.compute_switch_delay(p.src, 0, base, 0xFFFFFFFFu, false, false, false));
    }
    rde.m_shared_adjustments_enabled = false;
}

TEST(FdiDelayEstimator, PathAcrossAWireMultiplexer) {
    DYGR_DIE_PARAMS params;
    // Replaces the wire types instead of adding one, so the die has one ordinary kind and one
    // multiplexer kind next to each other.
    params.m_wire_types = {DYGR_WIRE_TYPE{DEV_ELEMENT_H_WIRE, 1, 1, 2}, DYGR_WIRE_TYPE{WIRE_MUX, 1, 1, 2}};
    ESTIMATOR_SETUP s(params);
    s.install();
    RDE& rde = s.built();
    const DYGR_ROUTE_INFO& ri = s.test.route_info();
    // a -> mux -> b with no edge a -> b.
    unsigned a = 0xFFFFFFFFu, m = 0xFFFFFFFFu, b = 0xFFFFFFFFu;
    for (std::size_t id = 0; id < ri.get_num_elements() && b == 0xFFFFFFFFu; ++id) {
        const unsigned gid = dygr_make_gid_from_router_id(static_cast<DYGR_ROUTE_GRAPH_ID>(id));
        if (ri.get_dev_element_from_gid(gid) != DEV_ELEMENT_H_WIRE) continue;
        for (auto it = ri.begin_fanout_gids(gid); it != ri.end_fanout_gids(gid) && b == 0xFFFFFFFFu; ++it) {
            if (ri.get_dev_element_from_gid(*it) != WIRE_MUX) continue;
            // A direct edge from the first wire to the last would answer the query by itself, so
            // only a pair joined through the multiplexer alone is taken. Setting b ends the two
            // outer loops through their conditions.
            for (auto jt = ri.begin_fanout_gids(*it); jt != ri.end_fanout_gids(*it); ++jt)
                if (ri.get_dev_element_from_gid(*jt) == DEV_ELEMENT_H_WIRE &&
                    ri.get_route_element(gid)->find_fanout_edge(*jt) < 0) {
                    a = gid;
                    m = *it;
                    b = *jt;
                    break;
                }
        }
    }
    ASSERT_NE(b, 0xFFFFFFFFu);
    FDI_PATH path;
    path << a << m << b;
    const FDI_DELAY through = rde.get_gid_to_gid_delta(a, b, 0xFFFFFFFFu, 0xFFFFFFFFu, true);
    ASSERT_FALSE(through.is_missing());
    // Naming the multiplexer gives the same delay as leaving it open, so the estimator finds the
    // connecting one by itself.
    EXPECT_EQ(rde.get_gid_to_gid_delta(a, b, 0xFFFFFFFFu, m, true), through);
    // The multiplexer adds no base delay of its own: three gids in the path make two base delays
    // and one delta.
    const FDI_DELAY expected =
        rde.get_base_delay(rde.get_wire_class_for_gid(a)) + through + rde.get_base_delay(rde.get_wire_class_for_gid(b));
    EXPECT_NEAR(rde.get_delay(path)[0], expected[0], 1e-15);
    // Once the multiplexer's class is known the path still crosses it.
    (void)rde.get_wire_class_for_gid(m);
    EXPECT_NEAR(rde.get_delay(path)[0], expected[0], 1e-15);
}

// The estimator keeps each element's class, but only for the analyser that
// gave it: another installed analyser is asked afresh.
TEST(FdiDelayEstimator, KeptClassesFollowTheInstalledAnalyser) {
    ESTIMATOR_SETUP s;
    s.install();
    RDE& rde = s.built();
    const DYGR_ROUTE_INFO& ri = s.test.route_info();
    const WIRE_PAIR p = wire_pair(ri, *s.pti, DEV_ELEMENT_H_WIRE);
    const int wc = rde.get_wire_class_for_gid(p.src);
    ASSERT_GE(wc, 0);
    EXPECT_EQ(rde.get_wire_class_for_gid(p.src), wc);
    struct CLASSLESS : FDI_FAKE_PTI_CALLBACK {
        using FDI_FAKE_PTI_CALLBACK::FDI_FAKE_PTI_CALLBACK;
        int pti_wire_class(void*, unsigned, unsigned) override { return -1; }
    };
    CLASSLESS other(ri);
    // The first analyser stays alive while this one is installed, so both answers can be compared
    // in one test.
    other.set_callback_pointer(&other);
    EXPECT_EQ(rde.get_wire_class_for_gid(p.src), -1);
    // The first analyser is put back before the local one goes out of scope, and the class found
    // for it earlier must hold again.
    s.pti->set_callback_pointer(s.pti.get());
    EXPECT_EQ(rde.get_wire_class_for_gid(p.src), wc);
}

// An analyser whose class of a wire depends on the wire driving it.
struct FANIN_AWARE_PTI : FDI_FAKE_PTI_CALLBACK {
    using FDI_FAKE_PTI_CALLBACK::FDI_FAKE_PTI_CALLBACK;
    // With an unknown fanin, 0xFFFFFFFF, the class is the plain one. A driving wire with an odd
    // gid moves it up by one, wrapping at the number of classes: of 6 classes, class 5 becomes
    // class 0. The result is therefore always a class the estimator knows.
    int pti_wire_class(void*, unsigned gid, unsigned fanin) override {
        const int c = class_of(gid);
        if (c < 0 || fanin == 0xFFFFFFFFu) return c;
        return (c + static_cast<int>(fanin % 2)) % static_cast<int>(classes().size());
    }
};

// Every hop delta and the delay of router-like walks over the whole die
// (classless wires and multiplexers included), and of an unconnected pair.
std::vector<FDI_DELAY> walk_delays(const RDE& rde, const DYGR_ROUTE_INFO& ri) {
    std::vector<FDI_DELAY> out;
    for (std::size_t id = 0; id < ri.get_num_elements(); ++id) {
        unsigned gid = dygr_make_gid_from_router_id(static_cast<DYGR_ROUTE_GRAPH_ID>(id));
        FDI_PATH path;
        path << gid;
        // A walk takes at most five hops and ends early at a wire that drives nothing; its path is
        // then simply shorter.
        for (int hop = 0; hop < 5; ++hop) {
            const DYGR_ROUTE_ELEMENT* re = ri.get_route_element(gid);
            if (re == nullptr || re->get_fanout_size() == 0) break;
            // The choice depends only on the gid and the starting id, so two estimators are asked
            // about exactly the same walks, while the fanouts taken vary: a sum of 11 with 4
            // fanouts picks index 3.
            const unsigned to = re->get_fanout_incl_purely_redundant_edges((gid + id) % re->get_fanout_size());
            // Even hops allow the shared adjustments and odd hops decline them, so both forms of
            // the query are covered.
            out.push_back(rde.get_gid_to_gid_delta(gid, to, 0xFFFFFFFFu, 0xFFFFFFFFu, hop % 2 == 0));
            path << to;
            gid = to;
        }
        out.push_back(rde.get_delay(path));
    }
    FDI_PATH broken;
    // A wire followed by itself has no connection. The delay of this path is always the last
    // entry, which callers rely on.
    broken << dygr_make_gid_from_router_id(0) << dygr_make_gid_from_router_id(0);
    out.push_back(rde.get_delay(broken));
    return out;
}

// The kept switch delays answer exactly as the general form (the debug
// setting takes it), on later queries too, with an analyser whose classes
// depend on the fanin, and not for another analyser installed meanwhile.
TEST(FdiDelayEstimator, KeptSwitchDelaysAnswerAsTheGeneralForm) {
    for (const bool fanin_aware : {false, true}) {
        SCOPED_TRACE(fanin_aware ? "fanin-aware analyser" : "plain analyser");
        ESTIMATOR_SETUP s;
        if (fanin_aware) {
            s.install<FANIN_AWARE_PTI>();
        } else {
            s.install();
        }
        const DYGR_ROUTE_INFO& ri = s.test.route_info();
        RDE& kept = s.built();
        std::unique_ptr<RDE> general;
        {
            // The setting is on only while this estimator is built. It keeps answering in the
            // general form after the scope ends, while the other estimator was built without the
            // setting.
            SETTING debug("fdi_get_delay_debug", "on");
            general = s.wrap_identified();
        }
        const std::vector<FDI_DELAY> expected = walk_delays(*general, ri);
        // Confirms that the last entry is the unconnected path, so the comparison includes a
        // missing connection.
        ASSERT_TRUE(expected.back().is_missing() || expected.back()[0] >= 1e29f);
        EXPECT_EQ(walk_delays(kept, ri), expected);
        // The first walk may still compute what it keeps; the second has to be answered from it
        // with equal results.
        EXPECT_EQ(walk_delays(kept, ri), expected);
        if (fanin_aware) continue;

        // Another analyser: other classes from a fanin and slower taps.
        struct SLOWER : FANIN_AWARE_PTI {
            using FANIN_AWARE_PTI::FANIN_AWARE_PTI;
            // Doubles one figure of the wire delay after the base class has answered, so the taps
            // differ from those of the plain analyser in a way that a wrongly kept delay would
            // show.
            bool pti_wire_class_fanout_delay(void* a, TDB_RE_HOP& wire, TDB_RE_HOP& driver, int wc, int fanout,
                                             int dst_wc) override {
                const bool ok = FANIN_AWARE_PTI::pti_wire_class_fanout_delay(a, wire, driver, wc, fanout, dst_wc);
                wire.m_max_rise_delay *= 2.0f;
                return ok;
            }
        };
        SLOWER other(ri);
        other.set_callback_pointer(&other);
        const std::vector<FDI_DELAY> other_expected = walk_delays(*general, ri);
        // If both analysers gave the same delays, the next comparison could not tell fresh answers
        // from kept ones.
        EXPECT_NE(other_expected, expected);
        EXPECT_EQ(walk_delays(kept, ri), other_expected);
        // An analyser with classes the estimator never saw stops both the same way.
        struct UNKNOWN_CLASSES : FDI_FAKE_PTI_CALLBACK {
            using FDI_FAKE_PTI_CALLBACK::FDI_FAKE_PTI_CALLBACK;
            // Moves each class number up by 1000, beyond those met when the estimators were built,
            // so no estimator class can be found for it. Elements without class stay without one.
            int pti_wire_class(void*, unsigned gid, unsigned) override {
                return class_of(gid) < 0 ? -1 : class_of(gid) + 1000;
            }
        };
        UNKNOWN_CLASSES unknown(ri);
        unknown.set_callback_pointer(&unknown);
        const WIRE_PAIR p = wire_pair(ri, *s.pti, DEV_ELEMENT_H_WIRE);
        FDI_PATH two;
        two << p.src << p.dst;
        // Returns the text of the internal error, or a fixed text when none is raised, so a query
        // that wrongly succeeds shows up as a failed comparison.
        const auto error_of = [&](const RDE& rde) {
            try {
                rde.get_delay(two);
            } catch (const MSG_INTERNAL_ERROR_EXCEPTION& e) {
                return e.get_condition_text();
            }
            return std::string("no error");
        };
        const std::string error = error_of(*general);
        EXPECT_EQ(error.rfind("Failed to find FDI derived wireclass for ", 0), 0u) << error;
        EXPECT_EQ(error_of(kept), error);
        s.pti->set_callback_pointer(s.pti.get());
        // After two other analysers the answers must be those of the first one again, so nothing
        // kept may have been overwritten with theirs.
        EXPECT_EQ(walk_delays(kept, ri), expected);
    }
}

TEST(FdiDelayEstimator, SwitchDelayEchoSharedByThreadsAndEstimators) {
    // Declared first and so destroyed last: the folder has to outlast the estimators that write
    // their echo file into it.
    FIO_TEMP_WORKING_DIR cwd("fdi_rde_echo");
    SETTING dump("fdi_dump_switch_delays", "on");
    ESTIMATOR_SETUP s;
    s.install();
    const DYGR_ROUTE_INFO& ri = s.test.route_info();
    std::unique_ptr<RDE> first = s.wrap_identified();
    std::unique_ptr<RDE> second = s.wrap_identified();
    // Makes the estimators count their acquisitions, which the test reads back through the counter
    // below.
    first->m_check_trd_acquisition = true;
    second->m_check_trd_acquisition = true;
    std::vector<unsigned> wires;
    std::size_t fanouts = 0;
    for (std::size_t id = 0; id < ri.get_num_elements(); ++id) {
        const unsigned gid = dygr_make_gid_from_router_id(static_cast<DYGR_ROUTE_GRAPH_ID>(id));
        if (s.pti->class_of(gid) < 0 || ri.get_route_element(gid)->get_fanout_size() == 0) continue;
        wires.push_back(gid);
        fanouts += ri.get_route_element(gid)->get_fanout_size();
    }
    std::vector<std::vector<FDI_DELAY>> expected(wires.size());
    // This pass by a single thread gives the expected delays and also writes one complete echo
    // line per wire.
    for (std::size_t i = 0; i < wires.size(); ++i) first->get_switch_delays(wires[i], expected[i]);
    // Read after the pass above, so the difference taken later holds the calls of the four threads
    // only.
    const std::uint32_t calls_before = fdi_rde_acquisition_counter(0);
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            const RDE& rde = *second;
            for (std::size_t i = 0; i < wires.size(); ++i) {
                std::vector<FDI_DELAY> out;
                rde.get_switch_delays(wires[i], out);
                if (out != expected[i]) ++mismatches;
            }
        });
    // One estimator goes while the others still echo: the file is closed
    // under the echo lock and later lines are dropped, not written to a
    // closed handle.
    first.reset();
    for (std::thread& th : threads) th.join();
    EXPECT_EQ(mismatches.load(), 0);
    // Each fanout of a query counts once: for wires with 100 fanouts in all, four threads add 400.
    // The unsigned subtraction stays right even if the counter wraps.
    EXPECT_EQ(fdi_rde_acquisition_counter(0) - calls_before, static_cast<std::uint32_t>(4 * fanouts));
    // The last estimator is destroyed before the file is read.
    second.reset();
    const std::string text = cwd.read("fdi_get_switch_delays_echo.txt");
    ASSERT_EQ(text.rfind("SRC\tDST & delay\n", 0), 0u);
    // Every line is whole: a source name, then name and delay pairs.
    std::size_t lines = 0, pos = text.find('\n') + 1;
    while (pos < text.size()) {
        const std::size_t end = text.find('\n', pos);
        ASSERT_NE(end, std::string::npos);
        // Source names begin with H_ or V_. If two threads had mixed their output, some line would
        // start in the middle of a name or with a delay.
        EXPECT_EQ(text.compare(pos, 2, "H_") == 0 || text.compare(pos, 2, "V_") == 0, true)
            << text.substr(pos, end - pos);
        pos = end + 1;
        ++lines;
    }
    // The pass by the first estimator alone gives one line per wire. How many lines the threads
    // add depends on when the file was closed, so only the lower bound is certain.
    EXPECT_GE(lines, wires.size());
}

// The native template graph is active while the object lives.
struct TEMPLATE_GRAPH_ACTIVE {
    // Switches the active graph kind of the process-wide manager. The destructor sets kind 0
    // whatever was active before, so these objects are not meant to be nested.
    TEMPLATE_GRAPH_ACTIVE() { DYGR_ROUTE_INFO_SINGLETON_MANAGER::get_instance().set_active_kind_for_test(2); }
    ~TEMPLATE_GRAPH_ACTIVE() { DYGR_ROUTE_INFO_SINGLETON_MANAGER::get_instance().set_active_kind_for_test(0); }
};

TEST(FdiDelayEstimator, TemplateGraphIdsAreSortedAndIndependentOfThreads) {
    // A die of about 20,000 elements gives the parallel collection enough work to spread over
    // threads.
    DYGR_DIE_PARAMS params = DYGR_DIE_PARAMS::for_element_count(20000);
    ESTIMATOR_SETUP s(params);
    s.install();
    // Built while the template graph is not yet active, so its classes come from the legacy walk.
    std::unique_ptr<RDE> legacy = s.wrap_identified();
    TEMPLATE_GRAPH_ACTIVE native;
    std::unique_ptr<RDE> all = s.wrap_identified();
    std::unique_ptr<RDE> one;
    // An arena of one thread makes the same parallel code run without any other worker.
    tbb::task_arena single(1);
    single.execute([&] { one = s.wrap_identified(); });

    ASSERT_EQ(all->get_max_wire_class_id(), legacy->get_max_wire_class_id());
    ASSERT_EQ(one->get_max_wire_class_id(), all->get_max_wire_class_id());
    for (int wc = 0; wc < all->get_max_wire_class_id(); ++wc) {
        const RDE::WIRECLASS_KEY& k = all->get_wireclass_key(wc);
        const RDE::WIRECLASS_KEY& k1 = one->get_wireclass_key(wc);
        EXPECT_TRUE(RDE::WIRECLASS_KEY_HASH_OPS::equal(k, k1));
        // The weight is checked on its own, because key equality alone would not show a difference
        // in the element counts.
        EXPECT_EQ(k.weight, k1.weight);
        if (wc > 0) {
            // Each key is strictly less than the next, which also rules out duplicates. Ids
            // therefore depend on the keys and not on which thread met a class first.
            EXPECT_TRUE(RDE::WIRECLASS_KEY_HASH_OPS::less_than(all->get_wireclass_key(wc - 1), k));
        }
        // The same classes with the same element counts as the legacy walk.
        const auto it = legacy->get_wireclass_hash().find(k);
        ASSERT_NE(it, legacy->get_wireclass_hash().end());
        // The legacy ids follow the order of first occurrence and can differ from the sorted ones,
        // so the matching class is looked up by key and not by id.
        EXPECT_EQ(it->first.weight, k.weight);
    }
    EXPECT_EQ(all->get_hash(), one->get_hash());
}

// An analyser whose class details name the wrong kind for one class.
class FDI_WRONG_KIND_PTI : public FDI_FAKE_PTI_CALLBACK {
  public:
    using FDI_FAKE_PTI_CALLBACK::FDI_FAKE_PTI_CALLBACK;
    // Lets the fake answer first and then changes only the kind, so the mismatch between class and
    // wire is the single thing wrong.
    void pti_wire_class_details(void* a, int wc, DEV_ELEMENT_ENUM& kind, int& driver, int& fanouts,
                                int& total) override {
        FDI_FAKE_PTI_CALLBACK::pti_wire_class_details(a, wc, kind, driver, fanouts, total);
        if (wc == 1) kind = DEV_ELEMENT_LCELL;
    }
};

TEST(FdiDelayEstimator, ErrorInsideTheParallelCollectionReachesTheCaller) {
    ESTIMATOR_SETUP s;
    s.install<FDI_WRONG_KIND_PTI>();
    TEMPLATE_GRAPH_ACTIVE native;
    const DEV_ELEMENT_ENUM real = s.pti->classes()[1].kind;
    // Any node of class 1 may be met first: the text names that node's kind.
    FDI_EXPECT_INTERNAL_ERROR(s.wrap_identified(), std::string("Wireclass 1 returned a wire type ") +
                                                       dstr_get_debug_string(DEV_ELEMENT_LCELL) +
                                                       " which doesn't match the GID " + dstr_get_debug_string(real) +
                                                       " used to look it up");
    // The failed construction must return its annotator although the error began inside a worker
    // thread.
    EXPECT_EQ(s.pti->m_annotators.load(), 0);
}

// An analyser that fails in two kinds: for every element of a kind above
// the lowest wire kind, and for the lowest wire kind's elements near the end
// of the die only, so that a walk in element order meets the higher kind's
// failure first.
class FDI_TWO_FAILURES_PTI : public FDI_FAKE_PTI_CALLBACK {
  public:
    // Finds the lowest kind among the fake's classes; the failures below are chosen relative to
    // it.
    explicit FDI_TWO_FAILURES_PTI(const DYGR_ROUTE_INFO& ri) : FDI_FAKE_PTI_CALLBACK(ri), m_ri(ri) {
        for (const CLASS& c : classes()) m_lowest = std::min(m_lowest, c.kind);
    }
    // The two failures throw unrelated exception types, so the test can tell which one arrived.
    // The gid without its top bit is the element's index: on a die of 20,000 elements the lowest
    // kind fails from index 19,800 on, while the higher kinds fail at their first element.
    int pti_wire_class(void* a, unsigned gid, unsigned fanin) override {
        const DEV_ELEMENT_ENUM kind = m_ri.get_dev_element_from_gid(gid);
        if (kind > m_lowest) throw std::runtime_error("higher kind");
        if (kind == m_lowest && (gid & 0x7FFFFFFFu) + 200 >= m_ri.get_num_elements())
            throw std::logic_error("lowest kind");
        return FDI_FAKE_PTI_CALLBACK::pti_wire_class(a, gid, fanin);
    }
    const DYGR_ROUTE_INFO& m_ri;
    DEV_ELEMENT_ENUM m_lowest = static_cast<DEV_ELEMENT_ENUM>(0xFFFF);
};

// Kinds are collected in ascending order: whichever failure a thread meets
// first, the caller gets the lowest kind's, on one thread and on all.
TEST(FdiDelayEstimator, ParallelCollectionRaisesTheLowestKindsError) {
    ESTIMATOR_SETUP s(DYGR_DIE_PARAMS::for_element_count(20000));
    s.install<FDI_TWO_FAILURES_PTI>();
    TEMPLATE_GRAPH_ACTIVE native;
    tbb::task_arena single(1);
    // Even runs use one thread and odd runs all of them. Several rounds give the threads the
    // chance to meet the failures in different orders.
    for (int run = 0; run < 6; ++run) {
        try {
            if (run % 2 == 0)
                single.execute([&] { (void)s.wrap_identified(); });
            else
                (void)s.wrap_identified();
            ADD_FAILURE() << "no error";
        } catch (const std::logic_error& e) {
            EXPECT_STREQ(e.what(), "lowest kind");
        } catch (const std::runtime_error& e) {
            ADD_FAILURE() << e.what();
        }
    }
    // Six failed constructions in a row leave no annotator given out.
    EXPECT_EQ(s.pti->m_annotators.load(), 0);
}

TEST(FdiDelayEstimator, TableQueries) {
    ESTIMATOR_SETUP s;
    s.install();
    RDE& rde = s.built();
    const int n = rde.get_max_wire_class_id();
    // Bad wire-class ids: zero by default, missing with the setting off.
    for (const int bad : {-1, n}) EXPECT_EQ(rde.get_wire_class_delay(bad), FDI_TIMING_MODEL::s_zero_delay);
    {
        SETTING off("fdi_return_zero_for_bad_queries", "off");
        std::unique_ptr<RDE> strict = s.wrap_identified();
        // With the setting off the same ids give a delay marked as missing, which a caller can
        // tell from a real zero.
        for (const int bad : {-1, n}) EXPECT_TRUE(strict->get_wire_class_delay(bad).is_missing());
    }
    EXPECT_EQ(rde.get_wire_class_delay(0), rde.get_base_delay(0));
    // Unlike the class delay, this query stops on class -1 even with the default setting.
    FDI_EXPECT_INTERNAL_ERROR(rde.get_unateness(-1), "wc != FDI_INVALID_WIRE_CLASS_ID");

    // Typical delay of a kind: the plain average of its classes' linear delays.
    FDI_WIRE_DESCRIPTION wire{DEV_ELEMENT_H_WIRE, -1, -1, -1};
    const FDI_WIRE_DESCRIPTION none{DEV_ELEMENT_ENUM(0), -1, -1, -1};
    double sum = 0;
    int count = 0;
    for (int wc = 0; wc < n; ++wc)
        if (rde.get_wireclass_key(wc).type == DEV_ELEMENT_H_WIRE) {
            // Each class counts once here, whatever its number of elements: classes at 10 ps and
            // 30 ps give 20 ps, even if the first has three times as many wires.
            sum += rde.get_wireclass_key(wc).linear_delay[0];
            ++count;
        }
    ASSERT_GT(count, 0);
    EXPECT_NEAR(rde.get_typical_delay(wire, none)[0], sum / count, 1e-15);
    // No class on this die has that kind. The answer is zero and neither missing nor an error.
    wire.wire_type = DEV_ELEMENT_ENUM(3000);
    EXPECT_EQ(rde.get_typical_delay(wire, none), FDI_TIMING_MODEL::s_zero_delay);
    // The description must leave the driver type open, and the source must be the invalid kind; a
    // query that fills in either one stops.
    FDI_WIRE_DESCRIPTION driven = wire;
    driven.driver_type = 3;
    FDI_EXPECT_INTERNAL_ERROR(rde.get_typical_delay(driven, none), "wire.driver_type == DEV_ROUTING_SWITCH_INVALID");
    FDI_EXPECT_INTERNAL_ERROR(rde.get_typical_delay(wire, wire), "srced_by.wire_type == DEV_ELEMENT_INVALID");

    // Switch keys: source estimator class, destination analyser class, driver.
    const WIRE_PAIR p = wire_pair(s.test.route_info(), *s.pti, DEV_ELEMENT_H_WIRE);
    // The fields start at -5, a value none of them should end with, so each one has to be written
    // by the call. The driver type 7 is passed through unchanged.
    std::tuple<int, int, short> key{-5, -5, -5};
    EXPECT_TRUE(rde.get_switch_key(key, p.src, p.dst, 7, 0xFFFFFFFFu));
    EXPECT_EQ(key, std::make_tuple(rde.get_wire_class_for_gid(p.src), s.pti->class_of(p.dst), short(7)));
    // The driver-to-fanout delay: the source's linear delay plus the switch.
    EXPECT_NEAR(rde.get_delay_to_fanout(p.src, p.dst)[0],
                (rde.get_wireclass_key(rde.get_wire_class_for_gid(p.src)).linear_delay +
                 rde.get_gid_to_gid_delta(p.src, p.dst, 0xFFFFFFFFu, 0xFFFFFFFFu, true))[0],
                1e-15);
    // For unknown kinds the two queries differ: the delay of a pair is missing, while the average
    // over the fanouts of a kind is zero.
    EXPECT_TRUE(rde.get_fanout_delay(DEV_ELEMENT_ENUM(3000), DEV_ELEMENT_ENUM(3000)).is_missing());
    EXPECT_EQ(rde.get_average_fanout_delay(DEV_ELEMENT_ENUM(3000)), FDI_TIMING_MODEL::s_zero_delay);

    // Cell delays come from the body; two estimators over equal bodies are equal.
    FDI_CELL_DELAY_CACHE cache;
    cache.cache_cell_delays(&rde);
    ASSERT_EQ(cache.get_cell_delays().size(), 702u);
    // The cache is a flat list with three entries per cell type, for all, lab and mlab. The first
    // entry of type 1 is therefore at 1 * 3 + 0 = 3.
    EXPECT_EQ(cache.get_cell_delays()[3],
              rde.get_body()->get_cell_delay(static_cast<FDI_CELL_DELAY_TYPE>(1), FDI_CELL_DELAY_SUBTYPE_ALL));
    std::unique_ptr<RDE> again = s.wrap_identified();
    EXPECT_TRUE(rde.operator==(static_cast<const FDI_TIMING_MODEL&>(*again)));
    // The body is a timing model too, but of another type, so the comparison gives false and does
    // not stop.
    EXPECT_FALSE(rde.operator==(static_cast<const FDI_TIMING_MODEL&>(*rde.get_body())));
}

TEST(FdiDelayEstimator, FraggingRatiosPairAveragesAndUnansweredQueries) {
    ESTIMATOR_SETUP s;
    s.install();
    RDE& rde = s.built();
    const WIRE_PAIR p = wire_pair(s.test.route_info(), *s.pti, DEV_ELEMENT_H_WIRE);
    const unsigned fanouts = s.test.route_info().get_route_element(p.src)->get_fanout_size();
    // More than one fanout is needed so that the kept ratio at index 0 can be told from the
    // neutral ones that follow.
    ASSERT_GT(fanouts, 1u);

    // Fragging ratios: one direction and neutral ratios. With a load, one
    // ratio; without, one per fanout, keeping what the caller put there.
    const POSITION_FRAGGING_RATIOS neutral{1.0f, 1.0f}, mine{0.25f, 0.5f};
    std::vector<std::vector<POSITION_FRAGGING_RATIOS>> ratios;
    // Two directions are put in beforehand to show that the call replaces the list by a single
    // entry.
    std::vector<DEV_DIRECTION_ENUM> directions{DEV_DIRECTION_ENUM(3), DEV_DIRECTION_ENUM(4)};
    EXPECT_TRUE(rde.get_fragging_ratios_interface(p.src, p.dst, ratios, directions));
    EXPECT_EQ(directions, std::vector<DEV_DIRECTION_ENUM>{DEV_DIRECTION_ENUM(0)});
    EXPECT_EQ(ratios, (std::vector<std::vector<POSITION_FRAGGING_RATIOS>>{{neutral}}));
    // The first row has more entries than needed and there is a second row. The call cuts both
    // down to one, and the entry that remains keeps the caller's value instead of becoming
    // neutral.
    ratios = {{mine, mine, mine, mine, mine, mine, mine, mine, mine}, {mine}};
    EXPECT_TRUE(rde.get_fragging_ratios_interface(p.src, p.dst, ratios, directions));
    EXPECT_EQ(ratios, (std::vector<std::vector<POSITION_FRAGGING_RATIOS>>{{mine}}));
    ratios = {{mine}, {mine}};
    // The gid 0xFFFFFFFF means that no load is given, so the row grows to one ratio per fanout;
    // only the entries added are neutral.
    EXPECT_TRUE(rde.get_fragging_ratios_interface(p.src, 0xFFFFFFFFu, ratios, directions));
    ASSERT_EQ(ratios.size(), 1u);
    ASSERT_EQ(ratios[0].size(), fanouts);
    EXPECT_EQ(ratios[0][0], mine);
    for (unsigned i = 1; i < fanouts; ++i) EXPECT_EQ(ratios[0][i], neutral);

    // The pair averages on demand sample what the construction's tables
    // averaged; a pair without samples is missing.
    int pairs = 0;
    // The helper passed as a member pointer decides what is sampled, fanout delays here and switch
    // delays in the next loop. All eight values of a delay are compared.
    for (const auto& [pair, d] : rde.get_fanout_delay_table()) {
        const FDI_DELAY avg =
            rde.get_wire_class_intersection_avg(pair.first, pair.second, &RDE::get_fanout_delay_avg_helper);
        for (int v = 0; v < 8; ++v) EXPECT_NEAR(avg[v], d[v], 1e-15);
        ++pairs;
    }
    for (const auto& [pair, d] : rde.get_switch_delay_table()) {
        const FDI_DELAY avg =
            rde.get_wire_class_intersection_avg(pair.first, pair.second, &RDE::get_switch_delay_avg_helper);
        for (int v = 0; v < 8; ++v) EXPECT_NEAR(avg[v], d[v], 1e-15);
    }
    // An empty table would let the loop pass without a single comparison.
    EXPECT_GT(pairs, 0);
    // The default die of this test has no wires of the multiplexer kind, so there is nothing to
    // average for the pair.
    EXPECT_TRUE(rde.get_wire_class_intersection_avg(WIRE_MUX, DEV_ELEMENT_H_WIRE, &RDE::get_fanout_delay_avg_helper)
                    .is_missing());

    // No block port on this die sources a block input.
    EXPECT_FALSE(rde.is_source_blc_wire(p.src));

    // Questions of the sampled tables stop.
    const std::string old = "This should not be called for jadeon anymore";
    // Only fills the argument list: the call stops, so the value is not looked at afterwards.
    FDI_SWITCH_ID id;
    FDI_EXPECT_INTERNAL_ERROR(rde.get_connecting_switch(0, 1, &id),
                              old + " - see FDI_PTI_CALLBACK_INTERFACE::pti_gid_to_gid_delay");
    FDI_EXPECT_INTERNAL_ERROR(rde.get_wireclass_info(0),
                              old + " - see FDI_PTI_CALLBACK_INTERFACE::pti_wire_class_details");
    FDI_EXPECT_INTERNAL_ERROR(rde.get_driver_switch_delay(DEV_ROUTING_SWITCH_ENUM(2)),
                              old + " - see FDI_PTI_CALLBACK_INTERFACE::pti_avg_driver_delay");
    FDI_EXPECT_INTERNAL_ERROR(
        rde.get_typical_special_columns_delay(SPECIAL_COLUMN_WIRES_NONE, SPECIAL_COLUMN_WIRES_DELAY_OPTIONS(0), false),
        old);
    FDI_EXPECT_INTERNAL_ERROR(rde.get_typical_special_column_buffer_intrinsic_delay(
                                  SPECIAL_COLUMN_WIRES_NONE, SPECIAL_COLUMN_WIRES_DELAY_OPTIONS(0)),
                              old);
}

}  // namespace

// The multicorner netlist: corner netlists over their own common models,
// ids translated by name, forwarding, and the merge of the corners' arcs
// with its checks; the merge over two real models of one design.
#include "ddb/dcalc/dcalc_multicorner_timing_netlist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_bcm_timing_common.h"
#include "ddb/dcalc/dcalc_per_corner_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_netlist_impl.h"
#include "ddb/dcalc/test/dcalc_liberty_test_util.h"
#include "ddb/dcalc/test/dcalc_real_design_build.h"
#include "ddb/dcalc/test/dcalc_test_util.h"
#include "platform/msg/test/msg_expect_internal_error.h"
#include "tsm/tdb/tdb_re_hop_delays.h"

namespace {

// The source unit that the internal errors are expected to come from, handed to
// MSG_EXPECT_INTERNAL_ERROR_IN.
constexpr const char* UNIT = "ddb/dcalc/dcalc_multicorner_timing_netlist";
// Marks a delay that is not set. It is short so that the eight-entry delay lists below stay
// readable.
constexpr float X = DTM_ILLEGAL_FLOAT_DELAY;

// A corner netlist whose annotation hands back the arcs it is given and
// which answers attribute settings as told, noting the instances.
class CANNED_NETLIST : public DCALC_TIMING_NETLIST_IMPL {
  public:
    using DCALC_TIMING_NETLIST_IMPL::DCALC_TIMING_NETLIST_IMPL;
    // Replaces the whole of `out`. The answer is false for an empty list, which is how a test
    // makes one corner's result differ from another's.
    bool annotate_timing(std::vector<DCALC_TIMING_ARC>& out, bool) override {
        out = m_arcs;
        return !out.empty();
    }
    // The instance is noted before the answer is given, so refused settings are recorded too.
    bool set_bcm_attribute(KSYM, KSYM, const DCALC_INSTANCE_ID& instance) override {
        m_set_on.push_back(instance);
        return m_accept;
    }
    std::vector<DCALC_TIMING_ARC> m_arcs;
    std::vector<DCALC_INSTANCE_ID> m_set_on;
    bool m_accept = true;
};

// One block "blk" with its pins in the order given, so the same pin name
// has different ids in different models.
struct BLOCK {
    // Pins are created in the order of the list and the ids follow that order: "q0" is the second
    // pin of {"CLK", "q0", "d0"} and the third of {"d0", "x", "q0", "CLK"}.
    explicit BLOCK(const std::vector<const char*>& pins, const char* name = "blk")
        : model(std::make_unique<DCALC_TIMING_MODULES>(name, "rel", DEV_FAMILY_ENUM{}, "key")) {
        DCALC_TIMING_BLOCK_INFO* top = model->create_module(name);
        for (const char* p : pins) {
            top->create_pin(DCALC_TIMING_PIN_ID(top->create_str_id(p)), DCALC_PIN_TYPE_INPUT, false);
        }
        // Comes after the pins, so that the expanded top instance has them and pin() can find them
        // as "blk/<pin>".
        model->expand_hierarchy(top, name);
        // A plain pointer: the block owns the model, so the block has to outlive every netlist
        // built over it.
        per_corner.m_timing_modules = model.get();
    }
    // The path starts with "blk/" whatever name the block was given, so this serves blocks with
    // the default name only.
    DCALC_PORT_ID pin(const char* name) const { return model->get_pin_inst_id(std::string("blk/") + name); }

    // Declared before `per_corner`, which points to it, and so destroyed after it.
    std::unique_ptr<DCALC_TIMING_MODULES> model;
    DCALC_PER_CORNER_TIMING_MODULES per_corner;
};

// An arc as one corner's netlist reports it, with a single entry in `corners`. Delays past the end
// of the list keep their default, which is unset: {1} sets entry 0 alone, and {} gives an arc
// without any set delay. The list must not be longer than the delays of an arc.
DCALC_TIMING_ARC arc(DCALC_PORT_ID from, DCALC_PORT_ID to, std::vector<float> delays, std::uint8_t transitions = 1) {
    DCALC_TIMING_ARC a;
    a.src_pin = from;
    a.dst_pin = to;
    a.timing_type = DCALC_TIMING_TYPE_COMBINATIONAL;
    a.transitions = TAPI_TIMING_EDGE_TRANSITIONS(transitions);
    a.corners.resize(1);
    for (std::size_t i = 0; i < delays.size(); ++i) a.corners[0].delays[i] = delays[i];
    return a;
}

class DcalcMulticornerNetlist : public ::testing::Test {
  protected:
    // A multicorner netlist over `blocks`, its corner netlists canned.
    std::unique_ptr<DCALC_MULTICORNER_TIMING_NETLIST> make(const std::vector<const BLOCK*>& blocks) {
        // The corners are gathered in an ordinary netlist first, because the multicorner netlist
        // is constructed from one. `source` ends with this function, while the result lives on.
        DCALC_TIMING_NETLIST_IMPL source(&blocks[0]->per_corner, nullptr);
        for (std::size_t i = 1; i < blocks.size(); ++i) source.append_corner(&blocks[i]->per_corner, nullptr);
        // With one shared model the ids would agree between corners and there would be nothing to
        // translate.
        EXPECT_FALSE(source.common_model_is_shared());
        auto netlist = std::make_unique<DCALC_MULTICORNER_TIMING_NETLIST>(source);
        // m_canned describes the latest netlist made. A test that makes a second one can no longer
        // reach the corners of the first through it.
        m_canned.clear();
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            auto canned = std::make_unique<CANNED_NETLIST>(&blocks[i]->per_corner, nullptr);
            // The plain pointer is taken before the move below empties `canned`. The netlist owns
            // the object from then on, so the pointer is good as long as that netlist lives.
            m_canned.push_back(canned.get());
            netlist->m_corner_netlists[i] = std::move(canned);
        }
        // Set after the corner netlists have been replaced, so that the uid reaches the canned
        // ones.
        netlist->set_uid("u7");
        return netlist;
    }

    // The same names at different positions, so an id of one block means another pin in the other.
    // "x" exists in the second block only, which the merge checks use.
    BLOCK m_a{{"CLK", "q0", "d0"}};
    BLOCK m_b{{"d0", "x", "q0", "CLK"}};
    std::vector<CANNED_NETLIST*> m_canned;
};

TEST_F(DcalcMulticornerNetlist, ids_cross_into_each_corner_by_name) {
    std::unique_ptr<DCALC_MULTICORNER_TIMING_NETLIST> netlist = make({&m_a, &m_b});
    // If the two ids were equal, the translation checks below would pass without any translation.
    ASSERT_NE(m_a.pin("q0"), m_b.pin("q0"));
    EXPECT_EQ(netlist->ncorners(), 2);
    EXPECT_STREQ(netlist->get_uid(), "u7");
    EXPECT_STREQ(m_canned[1]->get_uid(), "u7");
    EXPECT_EQ(netlist->get_version(), VERSION_DEFAULT);

    // Callers speak in ids of corner 0. Those stay as they are for corner 0, are looked up by name
    // for corner 1, and an invalid id stays invalid without an error.
    EXPECT_EQ(netlist->change_id_to_corner(m_a.pin("q0"), *m_canned[0]), m_a.pin("q0"));
    EXPECT_EQ(netlist->change_id_to_corner(m_a.pin("q0"), *m_canned[1]), m_b.pin("q0"));
    EXPECT_EQ(netlist->change_id_to_corner(DCALC_PORT_ID(), *m_canned[1]), DCALC_PORT_ID());

    EXPECT_TRUE(netlist->register_pin(m_a.pin("CLK"), DCALC_INPUT));
    EXPECT_TRUE(m_canned[0]->m_registered_pins.contains(m_a.pin("CLK")));
    EXPECT_TRUE(m_canned[1]->m_registered_pins.contains(m_b.pin("CLK")));
    // An invalid pin is answered with false, while a valid pin that a corner lacks raises an
    // internal error, as the end of this test shows.
    EXPECT_FALSE(netlist->register_pin(DCALC_PORT_ID(), DCALC_INPUT));

    // A corner's value reaches that corner's netlist as its corner 0.
    TDB_SLEW slew;
    slew.max_rise = slew.max_fall = 2e-10f;
    slew.min_rise = slew.min_fall = 1e-10f;
    EXPECT_TRUE(netlist->set_slew(m_a.pin("d0"), slew, 1));
    // The argument 1 picks the second netlist. That netlist has one corner of its own, so the
    // value is stored there under index 0.
    EXPECT_TRUE(m_canned[1]->m_corners[0].m_slews.contains(m_b.pin("d0")));
    EXPECT_FALSE(m_canned[0]->m_corners[0].m_slews.contains(m_a.pin("d0")));
    TDB_SLEW back;
    EXPECT_TRUE(netlist->get_slew(m_a.pin("d0"), back, 1));
    EXPECT_FLOAT_EQ(back.max_rise, 2e-10f);
    // Corner numbers start at 0, so with two corners 2 is the first one out of range.
    MSG_EXPECT_INTERNAL_ERROR(netlist->set_slew(m_a.pin("d0"), slew, 2), "DCALC",
                              "Invalid corner number (2) passed in! Num corners: 2");

    // Power ports belong to corner netlist 0 alone, with the id as given.
    DCALC_PORT_ID power = m_a.pin("d0");
    netlist->add_power_port(power);
    EXPECT_TRUE(netlist->is_power_port(m_a.pin("d0")));
    EXPECT_TRUE(m_canned[0]->is_power_port(m_a.pin("d0")));
    EXPECT_FALSE(m_canned[1]->is_power_port(m_b.pin("d0")));

    // Three pins like m_a, but "x" in place of "q0". The netlist can therefore be built, and the
    // gap shows when "q0" is first translated.
    BLOCK lacking({"CLK", "d0", "x"});
    std::unique_ptr<DCALC_MULTICORNER_TIMING_NETLIST> partial = make({&m_a, &lacking});
    MSG_EXPECT_INTERNAL_ERROR_IN(partial->register_pin(m_a.pin("q0"), DCALC_INPUT), "DCALC",
                                 "Multicorner check failed - could not translate to port id blk/q0 in BCM u7", UNIT);
}

// Settings go to every corner, each with its own instance id; one refusal
// makes the answer false without keeping later corners from the setting.
TEST_F(DcalcMulticornerNetlist, attribute_settings_reach_every_corner) {
    // Three corners, so that the middle one can refuse and the last one shows whether the setting
    // still went on.
    BLOCK third({"q0", "CLK", "d0"});
    std::unique_ptr<DCALC_MULTICORNER_TIMING_NETLIST> netlist = make({&m_a, &m_b, &third});
    // An id in terms of corner 0, as set_bcm_attribute() expects it.
    const DCALC_INSTANCE_ID top = netlist->get_dcalc_instance_id("blk");
    ASSERT_TRUE(top.is_valid());
    const KSYM speed = KSYM::use(bcm_namespace(), "speed"), fast = KSYM::use(bcm_namespace(), "fast");
    EXPECT_TRUE(netlist->set_bcm_attribute(speed, fast, top));
    m_canned[1]->m_accept = false;
    EXPECT_FALSE(netlist->set_bcm_attribute(speed, fast, top));
    for (int c = 0; c < 3; ++c) {
        // Two entries in each corner: one from the accepted call and one from the call that corner
        // 1 refused, both with the corner's own id of "blk".
        EXPECT_EQ(m_canned[c]->m_set_on, std::vector<DCALC_INSTANCE_ID>(2, m_canned[c]->get_dcalc_instance_id("blk")))
            << c;
    }

    // Same pins but another top name. The pins raise no objection, so the netlist is built and the
    // instance lookup is what fails.
    BLOCK renamed({"CLK", "q0", "d0"}, "other");
    std::unique_ptr<DCALC_MULTICORNER_TIMING_NETLIST> mismatched = make({&m_a, &renamed});
    const DCALC_INSTANCE_ID other_top = m_canned[1]->get_dcalc_instance_id("other");
    // The corner does have a top instance, so the refusal below is about its name and not about an
    // empty model.
    ASSERT_TRUE(other_top.is_valid());
    MSG_EXPECT_INTERNAL_ERROR_IN(mismatched->set_bcm_attribute(speed, fast, top), "DCALC",
                                 "Multicorner check failed - could not translate to instance id blk in BCM u7", UNIT);
}

TEST_F(DcalcMulticornerNetlist, a_corner_without_pins_beside_one_with_pins_is_refused) {
    BLOCK empty({});
    BLOCK fewer({"d0"});
    DCALC_TIMING_NETLIST_IMPL source(&m_a.per_corner, nullptr);
    source.append_corner(&fewer.per_corner, nullptr);
    // Three pins in corner 0 against one in corner 1 are accepted here; a missing pin is found
    // later, when its id is translated.
    EXPECT_EQ(DCALC_MULTICORNER_TIMING_NETLIST(source).ncorners(), 2) << "only the presence of pins is compared";
    source.append_corner(&empty.per_corner, nullptr);
    // The message counts corners from one, hence 3/3 for index 2. No uid has been set on `source`,
    // so nothing stands between "BCM" and the comma.
    MSG_EXPECT_INTERNAL_ERROR_IN(DCALC_MULTICORNER_TIMING_NETLIST{source}, "DCALC",
                                 "Multicorner check failed - mismatched pin instance count for BCM , corner 3/3", UNIT);
}

// One arc per (source, destination, type) in corner 0's order; repeated
// keys keep the smaller minimum and the larger maximum of the set values.
TEST_F(DcalcMulticornerNetlist, annotation_merges_the_corners_arcs) {
    std::unique_ptr<DCALC_MULTICORNER_TIMING_NETLIST> netlist = make({&m_a, &m_b});
    // Two arcs share the key d0 to q0. Entry 0 is a minimum and becomes min(3, 2) = 2; entry 4 is
    // a maximum and becomes max(5, 4) = 5. The transitions 9 of the second arc are dropped in
    // favour of the first arc's 1.
    m_canned[0]->m_arcs = {arc(m_a.pin("d0"), m_a.pin("q0"), {3, X, X, X, 5, X, X, X}),
                           arc(m_a.pin("CLK"), m_a.pin("q0"), {1, X, X, X, 2, X, X, X}),
                           arc(m_a.pin("d0"), m_a.pin("q0"), {2, X, X, X, 4, X, X, X}, 9)};
    // The order differs from corner 0, and the result must still follow corner 0. For CLK to q0,
    // entry 0 is unset in the first arc and 0.5 in the second, giving 0.5; entry 4 is max(7, 6) =
    // 7.
    m_canned[1]->m_arcs = {arc(m_b.pin("CLK"), m_b.pin("q0"), {X, X, X, X, 7, X, X, X}),
                           arc(m_b.pin("d0"), m_b.pin("q0"), {6, X, X, X, 8, X, X, X}),
                           arc(m_b.pin("CLK"), m_b.pin("q0"), {0.5f, X, X, X, 6, X, X, X})};
    // Starts with four blank arcs, so a merge that appended to the list would give six and not
    // two.
    std::vector<DCALC_TIMING_ARC> out(4);
    ASSERT_TRUE(netlist->annotate_timing(out, false));
    ASSERT_EQ(out.size(), 2u);

    EXPECT_EQ(out[0].src_pin, m_a.pin("d0"));
    EXPECT_EQ(out[0].dst_pin, m_a.pin("q0"));
    EXPECT_EQ(out[0].transitions.get_bits(), 1) << "from the first arc of the key";
    ASSERT_EQ(out[0].corners.size(), 2u);
    EXPECT_EQ(out[0].corners[0].delays[0], 2.0f);
    EXPECT_EQ(out[0].corners[0].delays[4], 5.0f);
    EXPECT_EQ(out[0].corners[1].delays[0], 6.0f);
    EXPECT_EQ(out[0].corners[1].delays[4], 8.0f);
    EXPECT_EQ(out[0].corners[1].delays[1], X);

    EXPECT_EQ(out[1].src_pin, m_a.pin("CLK"));
    ASSERT_EQ(out[1].corners.size(), 2u);
    EXPECT_EQ(out[1].corners[0].delays[0], 1.0f);
    EXPECT_EQ(out[1].corners[1].delays[0], 0.5f) << "an unset value never replaces a set one";
    EXPECT_EQ(out[1].corners[1].delays[4], 7.0f);

    // No arcs anywhere: false and an empty list.
    m_canned[0]->m_arcs.clear();
    m_canned[1]->m_arcs.clear();
    // `out` still holds the two arcs of the first merge, so an empty list afterwards shows that it
    // was cleared.
    EXPECT_FALSE(netlist->annotate_timing(out, false));
    EXPECT_TRUE(out.empty());
}

// Corner 0 sets the standard, and each case lets corner 1 depart from it in one way. Because the
// merge goes by key and by which delays are set, different values alone are no disagreement. The
// last case fails on the way back: "x" has no id in corner 0.
TEST_F(DcalcMulticornerNetlist, corners_that_disagree_stop_the_merge) {
    const std::string type = get_timing_type_string(DCALC_TIMING_TYPE_COMBINATIONAL);
    // `base` and `same` are one arc, written in the ids of the first and of the second model.
    const DCALC_TIMING_ARC base = arc(m_a.pin("d0"), m_a.pin("q0"), {1, X, X, X, 2, X, X, X});
    const DCALC_TIMING_ARC same = arc(m_b.pin("d0"), m_b.pin("q0"), {1, X, X, X, 2, X, X, X});
    std::string base_text, empty_text;
    // The errors quote delays in the format of dump(), so the expected texts are made with it too
    // and not typed in.
    base.corners[0].delays.dump(base_text);
    // An arc that corner 1 lacks is reported as one with no delay set. That is why the "missing
    // arc" case expects the message about different transitions, with this text as the second
    // half.
    TAPI_TIMING_EDGE_DELAYS().dump(empty_text);

    const struct {
        const char* name;
        std::vector<DCALC_TIMING_ARC> first, second;
        std::string error;
    } cases[] = {
        {"extra arc",
         {base},
         {same, arc(m_b.pin("CLK"), m_b.pin("q0"), {1, X, X, X, 2, X, X, X})},
         "Multicorner check failed - extra arc found in BCM u7, corner 2/2, arc blk/CLK blk/q0 " + type},
        {"missing arc",
         {base, arc(m_a.pin("CLK"), m_a.pin("q0"), {1, X, X, X, 2, X, X, X})},
         {same},
         "Multicorner check failed - different transitions found for BCM u7, corner 2/2, arc blk/CLK blk/q0 " + type +
             " (" + base_text + " " + empty_text + ")"},
        {"other transition",
         {base},
         {arc(m_b.pin("d0"), m_b.pin("q0"), {1, 1, X, X, 2, X, X, X})},
         "Multicorner check failed - different transitions found for BCM u7, corner 2/2, arc blk/d0 blk/q0 " + type +
             " (" + base_text + " " +
             [] {
                 // The delays of corner 1 in this case: entry 1 is set there and unset in `base`,
                 // while entries 0 and 4 agree.
                 std::string text;
                 TAPI_TIMING_EDGE_DELAYS d;
                 d[0] = 1;
                 d[1] = 1;
                 d[4] = 2;
                 d.dump(text);
                 return text;
             }() +
             ")"},
        {"different result",
         {base},
         {},
         "Multicorner check failed - annotate_timing for BCM u7, corner 2/2 had "
         "different rval 0"},
        {"unknown pin",
         {base},
         {arc(m_b.pin("x"), m_b.pin("q0"), {1})},
         "Multicorner check failed - could not translate from port id blk/x in BCM u7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new netlist for each case, so a merge that was stopped midway cannot affect the next
        // one.
        std::unique_ptr<DCALC_MULTICORNER_TIMING_NETLIST> netlist = make({&m_a, &m_b});
        m_canned[0]->m_arcs = c.first;
        m_canned[1]->m_arcs = c.second;
        std::vector<DCALC_TIMING_ARC> out;
        MSG_EXPECT_INTERNAL_ERROR_IN(netlist->annotate_timing(out, false), "DCALC", c.error, UNIT);
    }

    // A key of corner 0 with no set delay may be missing elsewhere.
    std::unique_ptr<DCALC_MULTICORNER_TIMING_NETLIST> netlist = make({&m_a, &m_b});
    // Unlike the "missing arc" case, this arc has no set delay, so corner 1 loses nothing by not
    // having it. It still appears in the result, hence two arcs.
    m_canned[0]->m_arcs = {base, arc(m_a.pin("CLK"), m_a.pin("q0"), {})};
    m_canned[1]->m_arcs = {same};
    std::vector<DCALC_TIMING_ARC> out;
    EXPECT_TRUE(netlist->annotate_timing(out, false));
    EXPECT_EQ(out.size(), 2u);
}

// Two real common models of reg1_asap7, both from the slow library, one
// with the slow-corner SPEF and one with the nominal SPEF (every net
// 8.1 fF a node and 2.7 kOhm in the first, 6.7 fF and 2.42 kOhm in the
// second). The merged netlist holds one arc per arc of each source's own
// one-corner run, matched by pin names and type, corner c with exactly
// source c's delays and transitions; the corners differ on every arc, so a
// merge that took one corner's values for both could not pass.
TEST(DcalcMulticornerRealFiles, MergeOfTwoReg1ModelsMatchesEachSourceAlone) {
    const std::string data = dcalc_test_shared_data();
    // Both inputs are checked before anything is built, so a missing file skips the test and does
    // not fail it.
    for (const char* spef : {"reg1_asap7_ss.spef", "reg1_asap7.spef"})
        if (const std::string why = dcalc_reg1_missing("ss", spef); !why.empty()) GTEST_SKIP() << why;
    const std::unique_ptr<DCALC_REAL_BUILD> sources[] = {
        dcalc_reg1_build(data, "ss", "PVT_0P63V_100C", "reg1_asap7_ss.spef"),
        dcalc_reg1_build(data, "ss", "PVT_0P63V_100C", "reg1_asap7.spef")};
    for (const std::unique_ptr<DCALC_REAL_BUILD>& b : sources) {
        ASSERT_TRUE(b->loaded);
        ASSERT_TRUE(b->build("top")) << b->tail();
    }
    // The ids come from `model`, so it has to be the model whose ids the netlist takes: source 0
    // for the merged netlist, its own source for a one-corner netlist.
    const auto register_ports = [](DCALC_TIMING_NETLIST& netlist, const DCALC_TIMING_MODULES& model) {
        netlist.set_uid("reg1");
        for (const char* p : {"top/in1", "top/in2", "top/clk1", "top/clk2", "top/clk3"}) {
            EXPECT_TRUE(netlist.register_pin(model.get_pin_inst_id(p), DCALC_INPUT)) << p;
        }
        EXPECT_TRUE(netlist.register_pin(model.get_pin_inst_id("top/out"), DCALC_OUTPUT));
    };
    // A key that means the same in both models, since ids belong to one model. `b` has to be the
    // build that the arc's ids come from.
    const auto name = [](const DCALC_REAL_BUILD& b, const DCALC_TIMING_ARC& a) {
        return b.modules.get_pin_inst_str(a.src_pin) + " -> " + b.modules.get_pin_inst_str(a.dst_pin) + " " +
               get_timing_type_string(a.timing_type);
    };

    DCALC_TIMING_NETLIST_IMPL source(&sources[0]->pcm, nullptr);
    source.append_corner(&sources[1]->pcm, nullptr);
    // Confirms that two separate models go in, so that the merge has to translate ids between
    // them.
    ASSERT_FALSE(source.common_model_is_shared());
    DCALC_MULTICORNER_TIMING_NETLIST merged(source);
    register_ports(merged, sources[0]->modules);
    std::vector<DCALC_TIMING_ARC> arcs;
    ASSERT_TRUE(merged.annotate_timing(arcs, false));
    ASSERT_GE(arcs.size(), 4u) << "clk3 -> out and the three flops' checks at least";

    for (std::size_t c = 0; c < 2; ++c) {
        // The reference: the same source data annotated on its own, without any merging.
        DCALC_TIMING_NETLIST_IMPL alone(&sources[c]->pcm, nullptr);
        register_ports(alone, sources[c]->modules);
        std::vector<DCALC_TIMING_ARC> own;
        ASSERT_TRUE(alone.annotate_timing(own, false));
        // Equal counts, together with finding each arc below, also rule out extra arcs in the
        // merge, as long as the keys in `own` differ from each other.
        ASSERT_EQ(own.size(), arcs.size()) << "corner " << c;
        for (const DCALC_TIMING_ARC& expected : own) {
            const std::string key = name(*sources[c], expected);
            SCOPED_TRACE("corner " + std::to_string(c) + ": " + key);
            // Arcs of the merged netlist carry ids of corner 0, so their names are looked up in
            // source 0 for either value of `c`.
            const auto it = std::find_if(arcs.begin(), arcs.end(),
                                         [&](const DCALC_TIMING_ARC& a) { return name(*sources[0], a) == key; });
            // Stops here when nothing was found, because the lines below dereference `it`.
            ASSERT_TRUE(it != arcs.end());
            ASSERT_EQ(it->corners.size(), 2u);
            // A merged arc has one set of transitions for both corners, so the two sources have to
            // agree on it.
            EXPECT_EQ(it->transitions.get_bits(), expected.transitions.get_bits());
            // The one-corner run keeps its values at index 0, whichever corner `c` they belong to
            // in the merge.
            EXPECT_EQ(it->corners[c].delays, expected.corners[0].delays);
        }
    }
    // One differing entry in an arc is enough. Without this check, equal sources would let a merge
    // that mixed up the corners go unnoticed.
    for (const DCALC_TIMING_ARC& a : arcs) EXPECT_NE(a.corners[0].delays, a.corners[1].delays) << name(*sources[0], a);
}

}  // namespace

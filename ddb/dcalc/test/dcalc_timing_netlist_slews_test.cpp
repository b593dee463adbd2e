// Slews, loads and PI models that clients set on a timing netlist per
// corner, over the persistence fixture's block model seen through two
// corners: client order (maximum first) and units (ns, farads) at the
// interface, and the refusals of pins of the wrong kind.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "ddb/dcalc/dcalc_timing_netlist_impl.h"
#include "ddb/dcalc/test/dcalc_netlist_buffers.h"
#include "ddb/dcalc/test/dcalc_pdb_test_model.h"
#include "ddb/dcalc/test/dcalc_timing_netlist_test_model.h"
#include "platform/msg/msg_read_error.h"
#include "platform/msg/test/msg_expect_internal_error.h"
#include "tsm/tdb/tdb_re_hop_delays.h"

namespace {

// Checks how a timing netlist takes slews, output capacitances and PI models from its callers,
// keeps them per corner and hands them back. The tests mostly write through a setter, read back
// through the getter and then look straight into m_corners, because the stored form differs from
// the interface in order and, for capacitances, in unit. Refused calls are matched by the text of
// the internal error. Each test builds its own netlist, so a corner it has not written must still
// be empty.
constexpr const char* UNIT = "ddb/dcalc/dcalc_bcm_timing_netlist";
constexpr float X = DCALC_TIMING_DATA_INVALID_VALUE;
using ITT = DCALC_TIMING_DATA<DCALC_TRANSITION_TIME_NS>;

using TWO_CORNERS = DCALC_TWO_CORNERS;

// Takes its values in storage order, minimum before maximum, while the TDB_SLEW initialisers in
// these tests put the maximum first. The same four numbers therefore change places between the
// two.
ITT itt(float min_rise, float min_fall, float max_rise, float max_fall) {
    ITT d;
    d[0] = min_rise, d[1] = min_fall, d[2] = max_rise, d[3] = max_fall;
    return d;
}

// The arguments follow the order of TDB_SLEW, not that of itt. The comparison is exact, so an
// unset entry has to come back as the marker X itself.
void expect_slew(const TDB_SLEW& s, float max_rise, float max_fall, float min_rise, float min_fall) {
    EXPECT_EQ(s.max_rise, max_rise);
    EXPECT_EQ(s.max_fall, max_fall);
    EXPECT_EQ(s.min_rise, min_rise);
    EXPECT_EQ(s.min_fall, min_fall);
}

}  // namespace

TEST(DcalcNetlistSlews, SetSlewOrdersMinimumAndMaximum) {
    const struct {
        TDB_SLEW given;  // max rise, max fall, min rise, min fall
        TDB_SLEW stored;
    } cases[] = {
        {{0.2f, 0.3f, 0.1f, 0.05f}, {0.2f, 0.3f, 0.1f, 0.05f}},
        {{0.2f, 0.3f, X, 0.1f}, {0.2f, 0.3f, 0.2f, 0.1f}},  // no minimum: the maximum is both
        {{X, 0.3f, X, X}, {X, 0.3f, X, 0.3f}},              // nothing for rise
    };
    for (const auto& c : cases) {
        TWO_CORNERS t;
        // The slew goes in as an input slew and comes out as an output slew of the same pin, so
        // both calls must accept the input port "in".
        EXPECT_TRUE(t.netlist->set_input_slew(t.id("in"), c.given, 1));
        TDB_SLEW out;
        EXPECT_TRUE(t.netlist->get_output_slew(t.id("in"), out, 1));
        expect_slew(out, c.stored.max_rise, c.stored.max_fall, c.stored.min_rise, c.stored.min_fall);
        // Reading the table itself shows that a missing minimum is filled in when the slew is
        // stored, not when it is read: in the second case min rise is given as X and kept as 0.2.
        const ITT kept = t.netlist->m_corners[1].m_slews.find(t.id("in"))->second;
        EXPECT_EQ(kept.get(DCALC_MAX, DCALC_FALL), c.stored.max_fall);
        EXPECT_EQ(kept.get(DCALC_MIN, DCALC_RISE), c.stored.min_rise);
        // The other corner has nothing: asking for it fails the command.
        EXPECT_TRUE(t.netlist->m_corners[0].m_input_transition_times.empty());
        EXPECT_THROW(t.netlist->get_slew(t.id("in"), out, 0), MSG_READ_ERROR_EXCEPTION);
    }
}

TEST(DcalcNetlistSlews, SetSlewRefusesAMinimumAboveItsMaximum) {
    TWO_CORNERS t;
    // Only the rise pair is reversed (minimum 0.2 over maximum 0.1) and the fall pair is equal,
    // yet the message lists all four values.
    MSG_EXPECT_INTERNAL_ERROR_IN(t.netlist->set_slew(t.id("in"), TDB_SLEW{0.1f, 0.3f, 0.2f, 0.3f}, 0), "DCALC",
                                 "SUPPLIED SLEW RATES FOR PORT: top/in DO NOT SATISFY MAX AND MIN CONDITIONS: "
                                 "MAX_RISE: 0.100000, MIN_RISE: 0.200000, MAX_FALL: 0.300000, MIN_FALL: 0.300000",
                                 UNIT);
    // A minimum without a maximum: the unset maximum is the smaller number.
    char text[256];
    // The expected text is formatted at run time so that it follows the value of the marker
    // constant instead of repeating its digits.
    std::snprintf(text, sizeof(text),
                  "SUPPLIED SLEW RATES FOR PORT: top/in DO NOT SATISFY MAX AND MIN CONDITIONS: "
                  "MAX_RISE: 0.200000, MIN_RISE: 0.100000, MAX_FALL: %f, MIN_FALL: 0.100000",
                  static_cast<double>(X));
    MSG_EXPECT_INTERNAL_ERROR_IN(t.netlist->set_slew(t.id("in"), TDB_SLEW{0.2f, X, 0.1f, 0.1f}, 0), "DCALC", text,
                                 UNIT);
    // Both refused calls must leave the table empty, so the check has to come before the slew is
    // stored.
    EXPECT_TRUE(t.netlist->m_corners[0].m_slews.empty());
}

TEST(DcalcNetlistSlews, GetSlewReportsThePropagatedTransitions) {
    TWO_CORNERS t;
    t.netlist->set_slew(t.id("in"), TDB_SLEW{0.2f, 0.2f, 0.1f, 0.1f}, 0);
    // In storage order this is min rise 0.05, min fall 0.1, max rise 0.3 and max fall 0.2. These
    // values differ from the slew set above, which shows which of the two tables get_slew reads.
    t.netlist->set_input_transition_times(t.id("in"), itt(0.05f, 0.1f, 0.3f, 0.2f), 0);
    TDB_SLEW out;
    t.netlist->get_slew(t.id("in"), out, 0);
    expect_slew(out, 0.3f, 0.2f, 0.05f, 0.1f);
    // The slew that was set stays at 0.2 although get_slew now reports 0.3: the client's slew and
    // the propagated transitions are separate tables.
    EXPECT_EQ(t.netlist->m_corners[0].m_slews.find(t.id("in"))->second.get(DCALC_MAX, DCALC_RISE), 0.2f);
}

TEST(DcalcNetlistSlews, OnlyTopLevelPortsTakeSlews) {
    TWO_CORNERS t;
    TDB_SLEW out;
    // The setter and the getter word their refusals differently, one naming an input pin and the
    // other an output pin. A default-constructed port id is refused by the validity check instead.
    MSG_EXPECT_INTERNAL_ERROR_IN(t.netlist->set_input_slew(t.id("u1/a"), TDB_SLEW{0.1f, 0.1f, 0.1f, 0.1f}, 0), "DCALC",
                                 "SUPPLIED PORT top/u1/a IS NOT A TOP LEVEL INPUT PIN", UNIT);
    MSG_EXPECT_INTERNAL_ERROR_IN(t.netlist->get_output_slew(t.id("u1/z"), out, 0), "DCALC",
                                 "SUPPLIED PORT top/u1/z IS NOT A TOP LEVEL OUTPUT PIN", UNIT);
    MSG_EXPECT_INTERNAL_ERROR_IN(t.netlist->get_output_slew(DCALC_PORT_ID(), out, 0), "DCALC", "port_id.is_valid()",
                                 UNIT);
    MSG_EXPECT_INTERNAL_ERROR_IN(t.netlist->get_slew(DCALC_PORT_ID(), out, 0), "DCALC", "port_id.is_valid()", UNIT);
}

TEST(DcalcNetlistSlews, SlewOnALogicalPortForcesItsPhysicalInput) {
    dcalc_netlist_test::BUFFERS b;
    const DCALC_PORT_ID port = b.id("U/a");
    const DCALC_PORT_ID physical = b.handle("U/a")->m_physical_pin_id;
    // The rest of the test means nothing unless U/a really maps to i, so a mismatch stops it here.
    ASSERT_TRUE(physical == b.id("i"));
    b.netlist->set_slew(port, TDB_SLEW{0.2f, 0.2f, 0.1f, 0.1f}, 0);
    for (const DCALC_PORT_ID pin : {port, physical}) {
        ITT got;
        ASSERT_TRUE(b.netlist->get_input_transition_times(pin, got, 0));
        EXPECT_EQ(got.get(DCALC_MIN, DCALC_RISE), 0.1f);
        EXPECT_EQ(got.get(DCALC_MAX, DCALC_FALL), 0.2f);
    }
    // Only the transition times reach the physical pin. The slew itself stays recorded under the
    // port the client named.
    EXPECT_TRUE(b.netlist->m_corners[0].m_slews.find(physical) == b.netlist->m_corners[0].m_slews.end());
}

// ---------------------------------------------------------------- loads and PI models
TEST(DcalcNetlistLoads, OutputCapsInFaradsPerCorner) {
    TWO_CORNERS t;
    t.netlist->set_output_cap(t.id("out"), TDB_CAP{5e-12f, 5e-12f, 5e-12f, 5e-12f}, 1);
    t.netlist->set_output_cap(t.id("out"), TDB_CAP{1e-12f, 2e-12f, 3e-12f, 4e-12f}, 1);  // replaces
    // This table is keyed by the integer value of the pin id, whereas m_slews is searched with the
    // port id itself.
    const auto& stored = t.netlist->m_corners[1].m_output_caps.find(t.id("out").get_int_data())->second;
    // The store holds picofarads with the minimum first: max rise 1e-12 F is entry 2 with the
    // value 1.0. The conversion is done in floating point, hence the tolerance below.
    const float pf[] = {3.0f, 4.0f, 1.0f, 2.0f};  // min rise, min fall, max rise, max fall
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(stored[i], pf[i], 1e-6f) << i;

    TDB_CAP out{7.0f, 7.0f, 7.0f, 7.0f};
    EXPECT_TRUE(t.netlist->get_output_cap(t.id("out"), out, 1));
    EXPECT_FLOAT_EQ(out.max_rise, 1e-12f);
    EXPECT_FLOAT_EQ(out.max_fall, 2e-12f);
    EXPECT_FLOAT_EQ(out.min_rise, 3e-12f);
    EXPECT_FLOAT_EQ(out.min_fall, 4e-12f);
    // Corner 0 has no load, so the getter returns false and must not write to its argument; the
    // 7.0 would show it if it did.
    TDB_CAP untouched{7.0f, 7.0f, 7.0f, 7.0f};
    EXPECT_FALSE(t.netlist->get_output_cap(t.id("out"), untouched, 0));
    EXPECT_EQ(untouched.max_rise, 7.0f);

    const char* refused =
        "(is_top_level_io_pin(pin_inst_id) && pin->get_info(m_timing_modules)->is_output()) || "
        "has_bcm_trait(DCALC_TRAIT_ADD_ADDITIONAL_PIN_CAP_FOR_INTERNAL_PINS)";
    // The pin "in" is top level but no output, and u1/z is an output but not top level. Each fails
    // one half of the first condition, and the trait that could admit them anyway does not apply
    // here.
    MSG_EXPECT_INTERNAL_ERROR_IN(t.netlist->set_output_cap(t.id("in"), out, 0), "DCALC", refused, UNIT);
    MSG_EXPECT_INTERNAL_ERROR_IN(t.netlist->set_output_cap(t.id("u1/z"), out, 0), "DCALC", refused, UNIT);
    MSG_EXPECT_INTERNAL_ERROR_IN(t.netlist->set_output_cap(DCALC_PORT_ID(), out, 0), "DCALC", "pin_inst_id.is_valid()",
                                 UNIT);
}

TEST(DcalcNetlistLoads, PiModelsAreKeptByNet) {
    dcalc_netlist_test::BUFFERS b;
    // The same corner model is used a second time, which is enough to give the netlist a corner 1.
    b.netlist->append_corner(&b.pcm, nullptr);
    const KSPC_PI_MODEL_PAIR first{{1e-12f, 2e-12f, 100.0f}, {3e-12f, 4e-12f, 200.0f}};
    const KSPC_PI_MODEL_PAIR second{{5e-12f, 6e-12f, 300.0f}, {7e-12f, 8e-12f, 400.0f}};
    b.netlist->set_output_pi_model(b.id("o1"), first, 1);
    b.netlist->set_output_pi_model(b.id("V/a"), second, 1);  // the same net: the last one holds
    const auto& models = b.netlist->m_corners[1].m_output_pi_models;
    ASSERT_EQ(models.size(), 1u);
    // The model is looked up through a third pin, U/z, whose net is the one that o1 and V/a share.
    EXPECT_TRUE(models.find(b.handle("U/z")->m_net_id)->second == second);
    EXPECT_TRUE(b.netlist->m_corners[0].m_output_pi_models.empty());
}

// The record line of an annotated arc (dump_timing_arc) with the default
// settings: one line per arc, the unateness read from the delays.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_timing_arc.h"
#include "ddb/dcalc/dcalc_timing_netlist_impl.h"
#include "ddb/dcalc/test/dcalc_timing_netlist_test_model.h"
#include "tsm/tdb/test/tdb_detailed_timing_test_graph.h"

namespace {

// Marks a delay slot that holds no value; the expected texts below show it printed as -3.000e+38.
constexpr float X = DTM_ILLEGAL_FLOAT_DELAY;

// Captures the dump in memory through a stdio stream, so the tests can compare it as a string.
std::string dumped(const DCALC_TIMING_NETLIST_IMPL& netlist, const DCALC_TIMING_ARC& arc, bool detailed) {
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    netlist.dump_timing_arc(out, arc, 0, detailed);
    // The close must come before text and size are read, since the stream brings both up to date
    // only on a flush or close. The buffer then belongs to the caller, hence the free once the
    // string has its copy.
    std::fclose(out);
    std::string result(text, size);
    std::free(text);
    return result;
}

}  // namespace

// Slots 0-3 are the minima and 4-7 the maxima, in the order rr, rf, fr, ff. Valid rr values alone
// give POS and a lone rf gives NEG. A min_ff together with a max_fr mixes both directions and
// gives NON; no valid slot gives INVALID.
TEST(DcalcTimingArcDump, OneLineWithTheUnatenessOfTheDelays) {
    DCALC_NETLIST_FIXTURE model;
    const auto netlist = model.make_netlist();
    struct CASE {
        std::vector<float> delays;  // slots 0-7; empty: no corner entry
        // One bit per transition in slot order: 1 | 8 is rr and ff, so slots 0, 3, 4 and 7 print
        // as zero. The cases with delays leave it 0 and still get their unateness from the values.
        std::uint8_t transitions;
        std::string tail;  // from the unateness on
    };
    const std::string none = "{min_rr=-3.000e+38}{min_rf=-3.000e+38}{min_fr=-3.000e+38}{min_ff=-3.000e+38}";
    const std::vector<CASE> cases = {
        {{1e-10f, X, X, X, 2e-10f, X, X, X},
         0,
         "{POS}{min_rr=1.000e-10}{min_rf=-3.000e+38}{min_fr=-3.000e+38}{min_ff=-3.000e+38}{max_rr=2.000e-10}{max_rf=-3."
         "000e+38}{max_fr=-3.000e+38}{max_ff=-3.000e+38}\n"},
        {{X, 1e-10f, X, X, X, X, X, X},
         0,
         "{NEG}{min_rr=-3.000e+38}{min_rf=1.000e-10}{min_fr=-3.000e+38}{min_ff=-3.000e+38}{max_rr=-3.000e+38}{max_rf=-"
         "3."
         "000e+38}{max_fr=-3.000e+38}{max_ff=-3.000e+38}\n"},
        {{X, X, X, 5e-11f, X, X, 1e-10f, X},
         0,
         "{NON}{min_rr=-3.000e+38}{min_rf=-3.000e+38}{min_fr=-3.000e+38}{min_ff=5.000e-11}{max_rr=-3.000e+38}{max_rf=-"
         "3."
         "000e+38}{max_fr=1.000e-10}{max_ff=-3.000e+38}\n"},
        {{X, X, X, X, X, X, X, X},
         0,
         "{INVALID}" + none + "{max_rr=-3.000e+38}{max_rf=-3.000e+38}{max_fr=-3.000e+38}{max_ff=-3.000e+38}\n"},
        // Without corner entries: 0 for the transitions the arc has.
        {{},
         1 | 8,
         "{POS}{min_rr=0.000e+00}{min_rf=-3.000e+38}{min_fr=-3.000e+38}{min_ff=0.000e+00}{max_rr=0.000e+00}{max_rf=-3."
         "000e+38}{max_fr=-3.000e+38}{max_ff=0.000e+00}\n"},
    };
    for (const CASE& c : cases) {
        DCALC_TIMING_ARC arc;
        arc.src_pin = model.pin("top/u1/a");
        arc.dst_pin = model.pin("top/u1/z");
        arc.transitions = TAPI_TIMING_EDGE_TRANSITIONS(c.transitions);
        // An empty list must leave arc.corners empty to reach the zero-delay case. Any other list
        // needs eight entries, because the loop reads them all.
        if (!c.delays.empty()) {
            arc.corners.emplace_back();
            for (std::size_t k = 0; k < 8; ++k) arc.corners[0].delays[k] = c.delays[k];
        }
        // COMBINATIONAL is the type of an arc whose timing_type was not set.
        EXPECT_EQ(dumped(*netlist, arc, false), "{SRC=top/u1/a}{DEST=top/u1/z}{COMBINATIONAL}" + c.tail);
    }
}

TEST(DcalcTimingArcDump, DetailedGraphFollowsTheLine) {
    DCALC_NETLIST_FIXTURE model;
    const auto netlist = model.make_netlist();
    DCALC_TIMING_ARC arc;
    arc.src_pin = model.pin("top/in");
    arc.dst_pin = model.pin("top/u1/a");
    arc.timing_type = DCALC_TIMING_TYPE_NET_RC;
    arc.corners.emplace_back();
    arc.corners[0].delays[TAPI_TIMING_EDGE_DELAYS::MAX_RR] = 1e-11f;
    // Two nodes need one hop, which carries the same max_rr delay as the arc.
    arc.corners[0].detailed_graph = tdb_detailed_timing_test::BUILDER::chain(
        {"top/in", "top/u1/a"}, {tdb_detailed_timing_test::delays({{TAPI_TIMING_EDGE_DELAYS::MAX_RR, 1e-11f}})});
    const std::string plain = dumped(*netlist, arc, false);
    // The 45 characters end inside the first delay's name, so the values are not compared here.
    EXPECT_EQ(plain.substr(0, 45), "{SRC=top/in}{DEST=top/u1/a}{NET_RC}{POS}{min_");
    const std::string detailed = dumped(*netlist, arc, true);
    EXPECT_EQ(detailed.substr(0, plain.size()), plain);
    // The graph starts right after the newline that ends the plain line.
    EXPECT_EQ(detailed.substr(plain.size(), 11), "digraph G {");
}

// In signoff mode (dcalc_load_settings.ini turns it on at load) a setup/hold
// arc is split by its launching edge: each edge keeps its own two pairs and
// shows its minima as the setup line, its maxima as the hold line.
TEST(DcalcLoadSettings, SignoffArcSplitsByEdge) {
    // Only the presence of the variable is tested, not which settings file it names.
    if (std::getenv("DD_SETTINGS_FILE") == nullptr) GTEST_SKIP() << "runs with dcalc_load_settings.ini";
    DCALC_NETLIST_FIXTURE model;
    const auto netlist = model.make_netlist();
    DCALC_TIMING_ARC arc;
    arc.src_pin = model.pin("top/u1/a");
    arc.dst_pin = model.pin("top/u1/z");
    arc.timing_type = DCALC_TIMING_TYPE_SETUP_HOLD;
    arc.corners.emplace_back();
    // Four different values, so a delay printed on the wrong line or in the wrong slot shows up.
    const float delays[8] = {1e-10f, X, X, 4e-10f, 5e-10f, X, X, 8e-10f};
    for (std::size_t k = 0; k < 8; ++k) arc.corners[0].delays[k] = delays[k];
    struct LINE {
        const char* type;
        std::size_t slot;  // the one valid value of the line
    };
    // The order counts, as the lines are joined into one text: setup before hold, rising before
    // falling. A hold slot is its setup slot plus 4.
    const LINE lines[] = {{"SETUP_RISING", 0}, {"HOLD_RISING", 4}, {"SETUP_FALLING", 3}, {"HOLD_FALLING", 7}};
    const char* const names[8] = {"min_rr", "min_rf", "min_fr", "min_ff", "max_rr", "max_rf", "max_fr", "max_ff"};
    std::string want;
    for (const LINE& l : lines) {
        // NON is expected on all four lines, although a lone rr or ff value reads as POS in the
        // first test.
        want += std::string("{SRC=top/u1/a}{DEST=top/u1/z}{") + l.type + "}{NON}";
        for (std::size_t k = 0; k < 8; ++k) {
            char value[48];
            // On the SETUP_FALLING line, for example, only k = 3 prints a delay,
            // {min_ff=4.000e-10}; the other seven print the unset value.
            std::snprintf(value, sizeof value, "{%s=%0.3e}", names[k],
                          static_cast<double>(k == l.slot ? delays[k] : X));
            want += value;
        }
        want += "\n";
    }
    EXPECT_EQ(dumped(*netlist, arc, false), want);
}

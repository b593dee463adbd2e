// The one-line record dump of an annotated arc (dump_timing_arc).
#include <cstdio>
#include <sstream>
#include <string>

#include "ddb/dcalc/dcalc_bcm_timing_common.h"
#include "ddb/dcalc/dcalc_timing_arc.h"
#include "ddb/dcalc/dcalc_timing_netlist_impl.h"
#include "platform/cfg/cfg.h"

namespace {

// Writes an arc for one corner as text records whose fields stand in a fixed order, followed by
// its detailed graph on request. dump_timing_arc first settles eight delay slots, minimum values
// in 0 to 3 and maximum values in 4 to 7, and then chooses by mode and arc type how many records
// to write. Each record is made by blanking the pairs that do not belong to it in a copy of the
// slots, so a blank slot means that the record does not cover that transition.
const bool s_dump_only_transitions = cfg_is_on("dcalc_dump_only_transitions", false);

using DELAYS = TAPI_TIMING_EDGE_DELAYS;
constexpr float X = DTM_ILLEGAL_FLOAT_DELAY;
// Transition pairs in slot order within a half: RR, RF, FR, FF.
constexpr std::uint8_t s_pair_bits[4] = {1, 2, 4, 8};

void dump_arc(std::FILE* out, const std::string& src, const std::string& dst, const char* type, int unateness,
              const DELAYS& d) {
    // All eight slots are printed, blank ones as the number of the marker, so a reader must know
    // that value to tell them from delays.
    std::fprintf(out,
                 "{SRC=%s}{DEST=%s}{%s}{%s}{min_rr=%0.3e}{min_rf=%0.3e}{min_fr=%0.3e}{min_ff=%0.3e}{max_rr=%0.3e}"
                 "{max_rf=%0.3e}{max_fr=%0.3e}{max_ff=%0.3e}\n",
                 src.c_str(), dst.c_str(), type, dcalc_unateness_name(unateness), static_cast<double>(d[0]),
                 static_cast<double>(d[1]), static_cast<double>(d[2]), static_cast<double>(d[3]),
                 static_cast<double>(d[4]), static_cast<double>(d[5]), static_cast<double>(d[6]),
                 static_cast<double>(d[7]));
}

bool valid(float v) { return v != X; }
// Whether any minimum or maximum of the pairs is valid.
bool any_of_pairs(const DELAYS& d, std::initializer_list<int> pairs) {
    for (int p : pairs) {
        if (valid(d[static_cast<std::size_t>(p)]) || valid(d[static_cast<std::size_t>(p + 4)])) return true;
    }
    return false;
}
void unset_pairs(DELAYS& d, std::initializer_list<int> pairs) {
    // A pair is blanked in both halves: pair 1 clears slots 1 and 5.
    for (int p : pairs) d[static_cast<std::size_t>(p)] = d[static_cast<std::size_t>(p + 4)] = X;
}

}  // namespace

void DCALC_TIMING_NETLIST_IMPL::dump_timing_arc(std::FILE* out, const DCALC_TIMING_ARC& arc, int corner,
                                                bool detailed) const {
    const std::string src = get_dcalc_port_name(arc.src_pin);
    const std::string dst = get_dcalc_port_name(arc.dst_pin);
    const bool has_corners = !arc.corners.empty();
    // A corner index beyond the arc's list makes at() throw; an arc without corners is handled
    // without using the index.
    const DCALC_TIMING_ARC::CORNER_INFO* info =
        has_corners ? &arc.corners.at(static_cast<std::size_t>(corner)) : nullptr;
    DELAYS d;
    if (!has_corners) {
        // Without corners there are no delays, so the transitions alone are shown: zero for a pair
        // the arc has, blank for the others. With bits 1 and 8 set, slots 0, 3, 4 and 7 print
        // zero.
        for (std::size_t k = 0; k < 8; ++k) d[k] = 0.0f;
        for (int p = 0; p < 4; ++p) {
            if (!arc.transitions.has(s_pair_bits[p])) unset_pairs(d, {p});
        }
    } else if (s_dump_only_transitions) {
        // The delays give way to zeros, so dumps can be compared by transitions alone. A pair
        // counts when either half is set: with only the maximum of RF valid, both RF slots print
        // zero.
        for (std::size_t k = 0; k < 8; ++k) d[k] = 0.0f;
        for (int p = 0; p < 4; ++p) {
            if (!valid(info->delays[static_cast<std::size_t>(p)]) &&
                !valid(info->delays[static_cast<std::size_t>(p + 4)])) {
                unset_pairs(d, {p});
            }
        }
    } else {
        d = info->delays;
    }

    const DCALC_TIMING_TYPE_ENUM type = arc.timing_type;
    const bool signoff = enable_primetime_mode();
    constexpr int RR = 0, RF = 1, FR = 2, FF = 3;
    // Clear and preset arcs are not listed in either special case, so they get a single record in
    // this mode too.
    if (signoff && (type == DCALC_TIMING_TYPE_TCO || type == DCALC_TIMING_TYPE_SETUP_HOLD ||
                    type == DCALC_TIMING_TYPE_RECOVERY_REMOVAL)) {
        for (const bool rising : {true, false}) {
            // The pairs of this edge and of the other one, as lists built in each
            // call: an initializer list kept in a variable would point at an
            // array that ends with its declaration.
            const int mine[2] = {rising ? RR : FR, rising ? RF : FF};
            const int other[2] = {rising ? FR : RR, rising ? FF : RF};
            // An edge without delays writes nothing, so an arc with only RR and RF set appears as
            // a rising edge alone.
            if (!any_of_pairs(d, {mine[0], mine[1]})) continue;
            DELAYS e = d;
            unset_pairs(e, {other[0], other[1]});
            if (type == DCALC_TIMING_TYPE_TCO) {
                dump_arc(out, src, dst, rising ? "RISING_EDGE" : "FALLING_EDGE", 2, e);
                continue;
            }
            // Check arcs give two records for each edge, one from each half of the slots, with the
            // other half blanked.
            const bool setup = type == DCALC_TIMING_TYPE_SETUP_HOLD;
            DELAYS low = e;   // the minimum half
            DELAYS high = e;  // the maximum half
            for (std::size_t k = 0; k < 4; ++k) {
                low[k + 4] = X;
                high[k] = X;
            }
            dump_arc(
                out, src, dst,
                setup ? (rising ? "SETUP_RISING" : "SETUP_FALLING") : (rising ? "RECOVERY_RISING" : "RECOVERY_FALLING"),
                2, low);
            dump_arc(
                out, src, dst,
                setup ? (rising ? "HOLD_RISING" : "HOLD_FALLING") : (rising ? "REMOVAL_RISING" : "REMOVAL_FALLING"), 2,
                high);
        }
    } else if (signoff && (type == DCALC_TIMING_TYPE_COMBINATIONAL || type == DCALC_TIMING_TYPE_NET_RC ||
                           type == DCALC_TIMING_TYPE_TRANSPARENT_TDQ)) {
        // Splits the arc by sense: RR and FF go into one record, RF and FR into the other. An arc
        // with RR and RF gives two records, and a sense without delays gives none.
        DELAYS positive = d;
        unset_pairs(positive, {RF, FR});
        DELAYS negative = d;
        unset_pairs(negative, {RR, FF});
        if (any_of_pairs(positive, {RR, RF, FR, FF}))
            dump_arc(out, src, dst, get_timing_type_string(type), 0, positive);
        if (any_of_pairs(negative, {RR, RF, FR, FF}))
            dump_arc(out, src, dst, get_timing_type_string(type), 1, negative);
    } else {
        // The sense follows from the pairs that are set: 0 for RR or FF alone, 1 for RF or FR
        // alone, 2 for a mix and 3 for none. An arc without any delay still gets its record here.
        int unateness = 0;
        if (!any_of_pairs(d, {RR, FF})) {
            unateness = any_of_pairs(d, {RF, FR}) ? 1 : 3;
        } else {
            unateness = any_of_pairs(d, {RF, FR}) ? 2 : 0;
        }
        dump_arc(out, src, dst, get_timing_type_string(type), unateness, d);
    }

    // The graph follows the records of its arc, and only for a corner that has one.
    if (detailed && info != nullptr && info->detailed_graph.m_graph) {
        std::ostringstream text;
        info->detailed_graph.dump(text);
        std::fputs(text.str().c_str(), out);
    }
}

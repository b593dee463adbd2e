// Detailed timing value types and the copy-on-write graph store.
#include "tsm/tdb/tdb_detailed_timing_graph.h"

#include <cmath>
#include <ios>
#include <sstream>

#include "platform/cfg/cfg.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/pdb_stl.h"
#include "platform/pdb/pdb_thunk.h"

// Evaluated once during static initialization, so a later change of the setting does not reach
// verify_delays.
const bool TAPI_DETAILED_TIMING_GRAPH::s_debug_detailed_timing_arcs =
    cfg_is_on("dcalc_debug_detailed_timing_flow", true);
std::mutex TAPI_DETAILED_TIMING_GRAPH::s_detailed_delays_lock;

// ---------------------------------------------------------------- delays
void TAPI_TIMING_EDGE_DELAYS::format_delay(std::string& out, const char* label, float delay) {
    // An unset delay adds neither label nor comma. This lets dump recognise a set without delays
    // by its empty text.
    if (delay == DTM_ILLEGAL_FLOAT_DELAY) return;
    if (!out.empty()) out += ',';
    out += label;
    out += ':';
    // Handled apart because zero would otherwise take the scientific form, 0.000e+00.
    if (delay == 0.0f) {
        out += '0';
        return;
    }
    const float ps = delay * 1e12f;
    std::ostringstream text;
    // One decimal would hide very small delays: 12.34 ps prints as 12.3, but 0.05 ps as 5.000e-02.
    if (std::fabs(ps) > 0.1f) {
        text << std::fixed;
        text.precision(1);
    } else {
        text << std::scientific;
        text.precision(3);
    }
    text << ps;
    out += text.str();
}

void TAPI_TIMING_EDGE_DELAYS::dump(std::string& out) const {
    static constexpr const char* s_labels[NUM_DELAYS] = {"RR", "RF", "FR", "FF", "rr", "rf", "fr", "ff"};
    // Maxima are printed first although they are stored last. The two tables run in parallel and
    // must be changed together.
    static constexpr std::size_t s_slots[NUM_DELAYS] = {MAX_RR, MAX_RF, MAX_FR, MAX_FF, MIN_RR, MIN_RF, MIN_FR, MIN_FF};
    out.clear();
    for (std::size_t i = 0; i < NUM_DELAYS; ++i) format_delay(out, s_labels[i], m_delays[s_slots[i]]);
    if (out.empty()) out = "no valid delays";
}

void TAPI_TIMING_EDGE_DELAYS::operator<<(PDB_BASE_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    segment.set_member("m_delays", __LINE__);
    // The eight floats go as one raw block, which makes their order in the array part of the
    // stored form.
    segment.xfr_bytes(m_delays.data(), sizeof(m_delays));
    segment.end_object();
}

// ---------------------------------------------------------------- nodes and arcs
void TAPI_DETAILED_TIMING_TRANSITION::operator<<(PDB_BASE_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    PDB_XFR_MEMBER(segment, m_transition_time_ns);
    PDB_XFR_MEMBER(segment, m_c1_pf);
    PDB_XFR_MEMBER(segment, m_c2_pf);
    PDB_XFR_MEMBER(segment, m_r);
    PDB_XFR_MEMBER(segment, m_rd);
    segment.end_object();
}

namespace {

using TRANSITION = TAPI_DETAILED_TIMING_TRANSITION;
// Member pointers let union_transitions treat the five values in one loop; a value missing from
// this list would not be merged.
constexpr float TRANSITION::*s_transition_values[] = {&TRANSITION::m_transition_time_ns, &TRANSITION::m_c1_pf,
                                                      &TRANSITION::m_c2_pf, &TRANSITION::m_r, &TRANSITION::m_rd};

}  // namespace

// Merges value by value, the larger for the max transitions and the smaller for the min ones. Max
// rise times of 0.10 and 0.12 give 0.12, min rise times of 0.05 and 0.04 give 0.04. A merged
// transition can thus combine values of both nodes.
void TAPI_DETAILED_TIMING_NODE::union_transitions(const TAPI_DETAILED_TIMING_NODE& other) {
    for (int index = 0; index < NUM_TRANSITIONS; ++index) {
        TRANSITION& mine = m_transitions[index];
        const TRANSITION& theirs = other.m_transitions[index];
        const bool take_larger = index == MAX_RISE || index == MAX_FALL;
        for (float TRANSITION::*value : s_transition_values) {
            const bool take = take_larger ? theirs.*value > mine.*value : theirs.*value < mine.*value;
            if (take) mine.*value = theirs.*value;
        }
    }
}

void TAPI_DETAILED_TIMING_NODE::operator<<(PDB_BASE_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    segment.set_member("m_transitions", __LINE__);
    // The transitions follow each other with no group or count around them, so their number and
    // order are fixed by the stored form.
    for (TRANSITION& transition : m_transitions) transition << segment;
    PDB_XFR_MEMBER(segment, m_name);
    PDB_XFR_MEMBER(segment, m_module);
    PDB_XFR_MEMBER(segment, m_mode);
    segment.end_object();
}

void TAPI_DETAILED_TIMING_ARC::operator<<(PDB_BASE_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    PDB_XFR_MEMBER(segment, m_delays);
    PDB_XFR_MEMBER(segment, m_type);
    segment.end_object();
}

// ---------------------------------------------------------------- graph
TAPI_DETAILED_TIMING_GRAPH::INTERNAL_GRAPH& TAPI_DETAILED_TIMING_GRAPH::make_writable() {
    // An empty handle gets a new record, which is why edits that should leave an empty graph empty
    // test m_graph before calling.
    if (!m_graph) {
        m_graph.reset(new INTERNAL_GRAPH());
    } else if (m_graph.use_count() != 1) {
        // Copy first, then let go of the shared record: the copy is ours alone.
        m_graph = TDB_SHARED_PTR<INTERNAL_GRAPH>(new INTERNAL_GRAPH(*m_graph));
    }
    return *m_graph;
}

void TAPI_DETAILED_TIMING_GRAPH::INTERNAL_GRAPH::operator<<(PDB_BASE_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    PDB_XFR_MEMBER(segment, m_graph);
    PDB_XFR_MEMBER(segment, m_instance_uid);
    PDB_XFR_MEMBER(segment, m_corner_uid);
    // Start and end are stored as bare node ids, so they hold only together with the graph written
    // before them.
    PDB_XFR_MEMBER(segment, m_start);
    PDB_XFR_MEMBER(segment, m_end);
    segment.end_object();
}

void TAPI_DETAILED_TIMING_GRAPH::operator<<(PDB_BASE_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    PDB_XFR_MEMBER(segment, m_graph);
    segment.end_object();
}

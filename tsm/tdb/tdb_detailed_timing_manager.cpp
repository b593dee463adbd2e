// The check of a corner's detailed timing graphs against its edge delays.
#include "tsm/tdb/tdb_detailed_timing_manager.h"

#include <ostream>
#include <utility>

#include "platform/msg/msg_internal_error.h"
#include "tsm/tdb/tdb_netlist.h"
#include "tsm/tdb/tdb_node.h"
#include "tsm/tdb/tdb_utility.h"
#include "tsm/tdb/tdb_check.h"

// Walks the stored graphs once, building for each the delays its timing edge should have and
// handing them to the graph's own comparison together with the propagated ones. Edges touching no
// register take their expected delays straight from the utility lookup; the others have four
// picosecond values placed into the eight slots by the register's clock edge. A mismatch does not
// stop the walk, so later graphs are still compared.
#define TDB_SOURCE_UNIT "tsm/tdb/tdb_detailed_timing_manager"

namespace {

using DELAYS = TAPI_TIMING_EDGE_DELAYS;
constexpr int UNSET_PS = -2147483647;
// In seconds; the closing message spells the same limit as a literal 2, so change both together.
constexpr float TOLERANCE = 2e-12f;

float to_seconds(int ps) { return ps == UNSET_PS ? DTM_ILLEGAL_FLOAT_DELAY : static_cast<float>(ps) * 1e-12f; }
// The unset marker passes through, since its negation would no longer be recognised by to_seconds.
// Unsigned arithmetic avoids signed overflow on the smallest int.
int negated(int ps) { return ps == UNSET_PS ? ps : static_cast<int>(0u - static_cast<unsigned>(ps)); }

// The first clock fan-in edge of a register or latch node.
const TDB_EDGE* clock_edge_of(const TDB_NETLIST& netlist, const TDB_NODE* reg_node) {
    TDB_CHECK(reg_node->is_reg_or_latch(), "reg_node->is_reg_or_latch()");
    for (int id = reg_node->m_fanin_edges.m_first_edge; id != TDB_ILLEGAL_ID;) {
        const TDB_EDGE* edge = netlist.get_edge(id);
        if (edge == nullptr) break;
        if (edge->get_fanin_type() == TDB_EDGE_FANIN_CLOCK) return edge;
        id = edge->m_fanin_next_edge;
    }
    MSG_INTERNAL_ERROR::report("!reg_node->clock_edges_empty(netlist)", "TDB", "tsm/tdb/tdb_detailed_timing_manager",
                               __LINE__);
}

}  // namespace

bool TDB_DETAILED_TIMING_MANAGER::verify_detailed_timing(std::ostream& out, const TDB_NETLIST& netlist,
                                                         const TDB_CORNER* corner) const {
    bool passed = true;
    int count = 0;
    for (const auto& [edge_id, graph] : m_detailed_graphs) {
        DELAYS expected;
        DELAYS actual;
        const TDB_EDGE* edge = netlist.get_edge(edge_id);
        // Such a graph is dumped but neither counted nor treated as a failure.
        if (edge == nullptr) {
            out << "verify_detailed_timing: detailed graph has no logical edge\n";
            graph.dump(out);
            continue;
        }
        graph.get_delay(actual);
        const TDB_NODE* src = edge->get_src_node(&netlist);
        const TDB_NODE* dst = edge->get_dst_node(&netlist);
        const bool src_reg = src != nullptr && src->is_reg_or_latch();
        const bool dst_reg = dst != nullptr && dst->is_reg_or_latch();
        const char* label = "CELL";
        if (!src_reg && !dst_reg) {
            expected = TDB_UTILITY::get_delay_given_edge(edge, corner);
        } else {
            // The destination decides, so a register-to-register edge is handled as setup.
            const bool setup = dst_reg;
            label = setup ? "TSU" : "TCO";
            const TDB_NODE* reg_node = setup ? dst : src;
            int max_rise = UNSET_PS, min_rise = UNSET_PS, max_fall = UNSET_PS, min_fall = UNSET_PS;
            edge->get_4_delays(max_rise, min_rise, max_fall, min_fall, corner);
            if (setup) {
                if (edge->get_unateness() != CDB_POS_UNATE) {
                    std::swap(max_rise, max_fall);
                    std::swap(min_rise, min_fall);
                }
                // Only the minimums are negated here; the maximums follow in the slot loop below.
                min_rise = negated(min_rise);
                min_fall = negated(min_fall);
            }
            const TDB_EDGE* clock = clock_edge_of(netlist, reg_node);
            const bool rise_clock = clock->get_unateness() == CDB_POS_UNATE;
            // Only the four slots of the active clock transition are filled; the other four stay
            // unset.
            expected[rise_clock ? DELAYS::MIN_RR : DELAYS::MIN_FR] = to_seconds(min_rise);
            expected[rise_clock ? DELAYS::MIN_RF : DELAYS::MIN_FF] = to_seconds(min_fall);
            expected[rise_clock ? DELAYS::MAX_RR : DELAYS::MAX_FR] = to_seconds(max_rise);
            expected[rise_clock ? DELAYS::MAX_RF : DELAYS::MAX_FF] = to_seconds(max_fall);
            if (setup) {
                // Minimum slots take the negated maximum, maximum slots the
                // former minimum.
                for (std::size_t k = 0; k < 4; ++k) {
                    // Both values are read before either slot is overwritten. With a maximum of 50
                    // ps and a minimum of 30 ps, the slots hold -30 and 50 on entry and -50 and
                    // -30 afterwards.
                    const float min_value = expected[k];
                    const float max_value = expected[k + 4];
                    expected[k] = max_value == DTM_ILLEGAL_FLOAT_DELAY ? max_value : -max_value;
                    expected[k + 4] = min_value;
                }
            }
        }
        // Slots without an expected value are blanked in the actual delays too, so they cannot
        // count as mismatches.
        for (std::size_t k = 0; k < DELAYS::NUM_DELAYS; ++k)
            if (expected[k] == DTM_ILLEGAL_FLOAT_DELAY) actual[k] = DTM_ILLEGAL_FLOAT_DELAY;
        if (!graph.verify_delays(out, expected, actual, "verify_detailed_timing", label, TOLERANCE, true))
            passed = false;
        // Counts graphs compared, not delay slots; an empty map reports 0 and passes.
        ++count;
    }
    if (passed) out << "All " << count << " delays match within " << 2 << "ps\n";
    return passed;
}

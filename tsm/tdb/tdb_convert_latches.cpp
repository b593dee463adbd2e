// Latch conversion: true latches get their buried loop node, combinational
// latches become latch nodes in place; the log records each node and the
// summary messages count the whole log.
#include "tsm/tdb/tdb_convert_latches.h"

#include "db/cdb_atom/cdb_atom_node.h"
#include "platform/cfg/cfg.h"
#include "platform/fac/kcu_facade_util.h"
#include "platform/hdb/hdb_option.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg.h"
#include "tsm/tdb/tdb_check.h"
#include "suite/cut/cut_lcell_util.h"
#include "tsm/tdb/tdb_convert_latches_log.h"
#include "tsm/tdb/tdb_global.h"
#include "tsm/tdb/tdb_latch_recognition.h"
#include "tsm/tdb/tdb_msgs.h"
#include "tsm/tdb/tdb_netlist.h"
#include "tsm/tdb/tdb_node.h"

#include <array>
#include <vector>

// Finds latches in the cells of the given atoms and reshapes the timing graph around them. A latch
// with a level-sensitive fan-out gets a buried node that closes a cut loop; a combinational loop
// confirmed as a latch is reflagged, its fan-in edges are sorted into clock, data and asynchronous
// ones, and its output is split off. The netlist's log records the outcome by node id, which keeps
// a later run from converting a true latch twice and feeds the summary messages. The settings are
// shared by the whole unit and can be changed through an accessor.
#define TDB_SOURCE_UNIT "tsm/tdb/tdb_convert_latches"

namespace {

MEM_INITIALIZER s_mem_initializer("TDB");

// Values are read from the configuration during static initialisation and assigned by position, so
// their order must match the fields of the settings type.
TDB_CONVERT_LATCHES_SETTINGS s_settings = {
    cfg_get_int_value("tdb_global_hold_reduction", 0),  cfg_is_on("sta_legacy_latch_mode", false),
    cfg_is_on("tdb_debug_convert_latches", false),      cfg_is_on("tdb_use_atom_latch_info", false),
    cfg_is_on("tdb_disable_sr_latch_conversion", true), cfg_is_on("tdb_convert_true_latches", true),
};

void post(MSG_POST* msg) { msg_post(msg, nullptr); }

// Drops the edge's detailed graphs in every corner, for use after an edge has changed role and
// they no longer describe it.
void erase_detailed_graphs(TDB_NETLIST* netlist, const TDB_EDGE* edge) {
    for (const auto& [model, corner] : netlist->get_corner_mgr()->get_corners()) {
        corner->m_detailed_timing_mgr.m_detailed_graphs.erase(edge->m_id);
    }
}

// A project switch among the three latch-conversion switches: present and true.
std::optional<bool> facade_switch(const HDB_OPTION_INTERFACE* options, ACF_VARIABLE_TYPE_ENUM variable) {
    const HDB_DERIVED_OPTION<std::string>* option =
        HDB_DERIVED_OPTION<std::string>::get_single_option(options, variable, true);
    // An absent switch is reported apart from one that is set to false; the caller decides what
    // absence means.
    if (option == nullptr) return std::nullopt;
    return HDB_OPTION::is_true_text(option->get_value());
}

// Without a running compilation's assignments every description may be
// trusted; otherwise switch 338, then 336, then 340 decides.
bool allow_blind_conversion() {
    const KCU_FACADE* facade = KCU_FACADE_UTIL::get_instance().get_facade();
    if (facade == nullptr || facade->get_option_interface() == nullptr) return true;
    const HDB_OPTION_INTERFACE* options = facade->get_option_interface();
    // Absent and false count alike here, so a true value in any of the three is enough. With 338
    // false, 336 absent and 340 true, the answer is true.
    if (facade_switch(options, ACF_VARIABLE_LATCH_CONVERSION_SWITCH_338).value_or(false)) return true;
    if (facade_switch(options, ACF_VARIABLE_LATCH_CONVERSION_SWITCH_336).value_or(false)) return true;
    return facade_switch(options, ACF_VARIABLE_LATCH_CONVERSION_SWITCH_340).value_or(false);
}

// Adds the path from the latch's level-sensitive destination to a new buried node and back to the
// latch. The given edge must be the one is_true_latch found, as its destination is where the loop
// starts.
void convert_true_latch(TDB_NETLIST* netlist, TDB_NODE* node, TDB_EDGE* edge) {
    const bool debug = s_settings.m_debug_convert_latches;
    if (debug) tdb_latch_debug("TRUE LATCH: Converting %s", tdb_latch_debug_str(netlist, node).c_str());
    CDB_ATOM_NODE* const atom = tdb_get_atom_from_node(netlist, node);
    const int node_id = node->m_id;
    // The atom must exist, since creating the buried node fails on a null one; the null test only
    // guards the name lookup.
    TDB_NODE* const buried = netlist->create_buried_node(
        TDB_NODE_OBJ_COMB, atom, atom != nullptr ? atom->get_instance_name() : nullptr, ".latch_buried");
    // Creating a node may move the node store: look the latch up again.
    node = netlist->get_node(node_id);
    TDB_NODE* const out_node = edge->get_dst_node(netlist);
    TDB_EDGE* const to_buried = netlist->create_edge_internal(out_node, buried, TDB_EDGE_FANIN_ASYNCH, -1);
    // Both new edges are cut, so the loop is present in the graph without becoming a cycle to
    // propagate through. Positive unateness on both means the loop does not invert.
    to_buried->m_flags |= TDB_EDGE_CUT_FLAG | TDB_EDGE_LEVEL_SENSITIVE_FLAG;
    to_buried->set_unateness(netlist, CDB_POS_UNATE);
    TDB_EDGE* const feedback = netlist->create_edge_internal(buried, node, TDB_EDGE_FANIN_ASYNCH, -1);
    feedback->m_flags |= TDB_EDGE_CUT_FLAG | TDB_EDGE_LEVEL_SENSITIVE_FLAG;
    feedback->set_unateness(netlist, CDB_POS_UNATE);
    if (debug) {
        tdb_latch_debug("TRUE LATCH: Created buried node %s with edges",
                        tdb_latch_debug_str(netlist, netlist->get_node(buried->m_id)).c_str());
    }
}

// Turns a combinational node into a latch in place. The flags change first because both the fan-in
// walk and the final output split depend on the node being a latch.
void convert_comb_latch(TDB_NETLIST* netlist, TDB_NODE* node, TDB_EDGE* fb_edge, const TDB_LATCH_INPUT_INFO& s_info,
                        const TDB_LATCH_INPUT_INFO& r_info, const TDB_LATCH_INPUT_INFO& e_info) {
    node->set_flags(TDB_LATCH_FLAG);
    node->clear_flags(TDB_REG_FLAG | 0x400000u);  // and bit 22, which goes with the register flag
    fb_edge->set_flags(TDB_EDGE_CUT_FLAG);
    TDB_NODE* const pin = fb_edge->get_src_node(netlist);
    // When the loop enters through an input pin, the edge into that pin is cut as well, but only
    // if the pin feeds nothing else. With a second fan-out, the cut would also break the path to
    // that other destination.
    if (pin != nullptr && pin->is_sta_type(TDB_IPIN_TYPE)) {
        TDB_EDGE_ITER first = pin->begin_fanin(netlist);
        if (!first.at_end() && *first != nullptr && pin->fanout_edges_size(netlist) == 1) {
            (*first)->set_flags(TDB_EDGE_CUT_FLAG);
        }
    }

    // The node is a latch now: its fan-in walk is the run of asynch edges.
    // Each edge leaves that run when it is retyped, so the walk moves on first.
    for (TDB_EDGE_ITER it = node->begin_fanin(netlist); !it.at_end();) {
        TDB_EDGE* const edge = *it;
        ++it;
        // The feedback edge is already cut and keeps its type; it is neither data nor control.
        if (edge == nullptr || edge == fb_edge) continue;
        // The enable becomes the clock, set and reset stay asynchronous, and whatever remains is
        // data. For fan-in edges of feedback, enable, reset and one more, only the enable and the
        // last one are retyped.
        if (e_info.m_is_used && edge == e_info.m_input_edge) {
            edge->swap_dst_node(netlist, node, TDB_EDGE_FANIN_CLOCK);
        } else if ((r_info.m_is_used && edge == r_info.m_input_edge) ||
                   (s_info.m_is_used && edge == s_info.m_input_edge)) {
            continue;
        } else {
            edge->swap_dst_node(netlist, node, TDB_EDGE_FANIN_SYNCH);
            erase_detailed_graphs(netlist, edge);
        }
    }

    if (e_info.m_is_used) {
        TDB_EDGE* const enable = e_info.m_input_edge;
        // The comparison flips the sense between the two modes. In normal mode an active-high
        // enable gives negative unateness and an active-low one positive; in legacy mode it is the
        // reverse.
        const CDB_UNATENESS_ENUM unateness =
            s_settings.m_sta_legacy_latch_mode != e_info.m_edge_high ? CDB_NEG_UNATE : CDB_POS_UNATE;
        if (!s_settings.m_sta_legacy_latch_mode) {
            for (const auto& [model, corner] : netlist->get_corner_mgr()->get_corners()) {
                TDB_EDGE_DELAYS_PS delays = enable->get_all_delays(corner);
                // Rise and fall slots are merged in every corner, and the corner's detailed graph
                // for this edge is dropped because it was built for the old delays. Legacy mode
                // keeps the delays as they are.
                tdb_adjust_delays_for_latch_clock_edge(delays);
                enable->set_or_add_all_delays(delays, false, corner);
                corner->m_detailed_timing_mgr.m_detailed_graphs.erase(enable->m_id);
            }
        }
        enable->set_unateness(netlist, unateness);
    }
    // Runs last because it returns at once for a node without a register or latch flag, and
    // because it moves the node's fan-out to a new node when it splits.
    netlist->create_output_nodes_to_remove_node_delays(node);
}

}  // namespace

DEV_FAMILY_ENUM tdb_convert_latches_target_family = DEV_FAMILY_INVALID;

// Returns the live settings, not a copy, so a change takes effect at the next read in this unit.
TDB_CONVERT_LATCHES_SETTINGS& tdb_convert_latches_settings() { return s_settings; }

// Reports whether a latch node has a level-sensitive fan-out and hands back the first such edge.
// The edge is null whenever the answer is false.
bool is_true_latch(TDB_NETLIST* netlist, const TDB_NODE* node, TDB_EDGE*& edge) {
    edge = nullptr;
    if (!node->test_flags(TDB_LATCH_FLAG)) return false;
    const bool debug = s_settings.m_debug_convert_latches;
    if (debug) tdb_latch_debug("TRUE LATCH: Analyzing: %s", tdb_latch_debug_str(netlist, node).c_str());
    for (TDB_EDGE_ITER it = node->begin_fanout(netlist); !it.at_end(); ++it) {
        TDB_EDGE* const fanout = *it;
        if (fanout == nullptr || !fanout->test_flags(TDB_EDGE_LEVEL_SENSITIVE_FLAG)) continue;
        edge = fanout;
        if (debug) {
            const TDB_NODE* const dst = fanout->get_dst_node(netlist);
            tdb_latch_debug("TRUE LATCH: Is a true latch (found a level-sensitive fanout to %s)",
                            dst != nullptr ? tdb_latch_debug_str(netlist, dst).c_str() : "");
        }
        return true;
    }
    if (debug) tdb_latch_debug("TRUE LATCH: Is not a true latch (no level-sensitive fanout)");
    return false;
}

void tdb_convert_latches_issue_messages_for(const TDB_CONVERT_LATCHES_LOG& log) {
    std::array<int, 7> counts{};
    log.m_entries.for_each([&](unsigned, TDB_CONVERT_LATCHES_OPERATION_ENUM op) {
        // Codes outside 0 to 6 are left out of the counts.
        if (op >= 0 && op < 7) ++counts[static_cast<std::size_t>(op)];
    });
    const int comb_already = counts[1];
    const int true_already = counts[3];
    // The converted totals also take in the latches found already converted. With 3 old and 2 new
    // combinational latches, the debug line says 3 and the warning says 5. The old counts were
    // saved above for those debug lines.
    counts[2] += counts[1];
    counts[4] += counts[3];
    for (int op = 0; op < 7; ++op) {
        const int count = counts[static_cast<std::size_t>(op)];
        if (count == 0) continue;
        switch (op) {
            // Code 0 is no valid outcome, so a single entry with it is fatal.
            case 0:
                TDB_FAIL("Unexpected message");
                break;
            case 1:
                tdb_latch_debug("Found %d comb latches that were already converted.", comb_already);
                break;
            case 2:
                post(MSG_TDB::W::ANALYZE_COMB_LATCHES(count));
                break;
            case 3:
                tdb_latch_debug("Found %d true latches that were already converted.", true_already);
                break;
            case 4:
                post(MSG_TDB::I::ANALYZE_TRUE_LATCHES(count));
                break;
            case 5:
                post(MSG_TDB::I::ANALYZE_DFFEA_LATCHES(count));
                break;
            case 6:
                post(MSG_TDB::W::UNSUPPORTED_LATCH_TYPE(count));
                break;
        }
    }
}

// Works through the atoms' nodes one by one, trying the true latch conversion before the
// combinational one. With post_messages off it still converts and logs, but issues no summary.
void tdb_convert_latches(TDB_NETLIST* netlist, const std::vector<CDB_ATOM_NODE*>& atoms, bool post_messages) {
    TDB_CHECK(netlist != nullptr, "netlist");
    TDB_CONVERT_LATCHES_LOG& log = *netlist->m_convert_latches_log;
    tdb_convert_latches_target_family = netlist->m_dev_family_enum;
    const bool disabled = cfg_is_on("tdb_disable_convert_latches", false);
    const bool skip_dffea = cfg_is_on("tdb_disable_dffea_to_latch", false);
    const bool supported = CUT_LCELL_UTIL::family_is_supported(tdb_convert_latches_target_family);
    // Leaves before anything is changed, so m_structure_changed is not set either.
    if (disabled) {
        if (post_messages) tdb_latch_debug("Skipping latch check/replace");
        return;
    }
    if (post_messages) {
        tdb_latch_debug("Converting latches");
        if (skip_dffea) tdb_latch_debug(" - skipping DFFEA latches");
        if (!supported) {
            tdb_latch_debug(" - skipping comb latches");
            post(MSG_TDB::W::ANALYZE_COMB_LATCHES_NOT_SUPPORTED());
        }
    }
    // Asked once, so all atoms in this run are judged under the same permission.
    const bool blind = allow_blind_conversion();

    for (CDB_ATOM_NODE* atom : atoms) {
        // Null atoms and atoms that have no cell in the netlist are passed over.
        const TDB_NETLIST_CELL* const cell = atom != nullptr ? netlist->get_cell_from_atom_id(atom->get_id()) : nullptr;
        if (cell == nullptr) continue;
        // The conversion adds nodes to cells: walk a copy of the list.
        const std::vector<int> node_ids = cell->get_nodes();
        for (int node_id : node_ids) {
            TDB_NODE* node = netlist->get_node(node_id);
            // Registers are never candidates, and an id may have lost its node since the list was
            // copied.
            if (node == nullptr || node->test_flags(TDB_REG_FLAG)) continue;
            const unsigned key = static_cast<unsigned>(node_id);
            // Must come before is_true_latch. The level-sensitive edge survives conversion, so a
            // converted latch would be recognised again and given a second buried node.
            if (log.is_true_latch(key)) {
                if (s_settings.m_debug_convert_latches) {
                    tdb_latch_debug("TRUE LATCH: Already converted: %s", tdb_latch_debug_str(netlist, node).c_str());
                }
                log.add(key, TDB_CONVERT_LATCHES_TRUE_LATCH_ALREADY_CONVERTED);
                continue;
            }
            TDB_EDGE* level_edge = nullptr;
            if (s_settings.m_convert_true_latches && is_true_latch(netlist, node, level_edge)) {
                convert_true_latch(netlist, node, level_edge);
                log.add(key, TDB_CONVERT_LATCHES_TRUE_LATCH_CONVERTED);
                continue;
            }
            // Only the combinational conversion depends on the family; true latches have been
            // dealt with by this point.
            if (!supported) continue;

            TDB_LATCH_INPUT_INFO s_info(TDB_LATCH_INPUT_INFO::SET);
            TDB_LATCH_INPUT_INFO r_info(TDB_LATCH_INPUT_INFO::RESET);
            TDB_LATCH_INPUT_INFO e_info(TDB_LATCH_INPUT_INFO::ENABLE);
            const std::optional<CDB_ATOM_LATCH_INFO> latch_info = tdb_get_atom_latch_info_from_node(node);
            // A node still flagged as a latch here has no level-sensitive fan-out, or true latch
            // conversion is switched off. It is logged as done and left alone.
            if (node->test_flags(TDB_LATCH_FLAG)) {
                log.add(key, TDB_CONVERT_LATCHES_LUT_LATCH_ALREADY_CONVERTED);
                continue;
            }
            TDB_EDGE* fb_edge = nullptr;
            if (!tdb_confirm_latch(node, latch_info, netlist, blind, &fb_edge, &s_info, &r_info, &e_info)) continue;
            // A latch with set or reset but no enable is recorded as unsupported and left
            // unconverted while the switch is on. An enable next to the set or reset lets the
            // conversion go ahead.
            if ((s_info.m_is_used || r_info.m_is_used) && !e_info.m_is_used &&
                s_settings.m_disable_sr_latch_conversion) {
                log.add(key, TDB_CONVERT_LATCHES_UNSUPPORTED_LATCH);
                continue;
            }
            // A confirmed latch must come with a control input and a feedback edge, since
            // convert_comb_latch uses that edge without testing it.
            TDB_CHECK(s_info.m_is_used || r_info.m_is_used || e_info.m_is_used,
                      "s_info.m_is_used || r_info.m_is_used || e_info.m_is_used");
            TDB_CHECK(fb_edge != nullptr, "fb_edge != 0");
            TDB_CHECK(s_info.m_type == TDB_LATCH_INPUT_INFO::SET, "s_info.m_type == TDB_LATCH_INPUT_INFO::SET");
            TDB_CHECK(r_info.m_type == TDB_LATCH_INPUT_INFO::RESET, "r_info.m_type == TDB_LATCH_INPUT_INFO::RESET");
            TDB_CHECK(e_info.m_type == TDB_LATCH_INPUT_INFO::ENABLE, "e_info.m_type == TDB_LATCH_INPUT_INFO::ENABLE");
            convert_comb_latch(netlist, node, fb_edge, s_info, r_info, e_info);
            log.add(key, TDB_CONVERT_LATCHES_LUT_LATCH_CONVERTED);
        }
    }
    // The summary covers the log as a whole, including entries from earlier runs, and not only the
    // atoms passed in.
    if (post_messages) tdb_convert_latches_issue_messages_for(log);
    // Set after each run that was not disabled, whether or not a latch was converted.
    netlist->m_structure_changed = true;
}

// Makes the delay depend only on the first letter of the slot, R or F, by giving both slots of a
// pair the same value: the larger for maximum delays, the smaller for minimum ones.
void tdb_adjust_delays_for_latch_clock_edge(TDB_EDGE_DELAYS_PS& d) {
    using D = TDB_EDGE_DELAYS_PS;
    constexpr int unset = D::s_unset;
    const auto is_set = [&](std::size_t slot) { return d[slot] != unset; };
    // Left stands for the RR and FF slots, right for RF and FR. Each side must be wholly set or
    // wholly unset, and at least one side must be set, so every pair below has a value to pick.
    const bool left_legal = is_set(D::MAX_RR);
    const bool right_legal = is_set(D::MAX_RF);
    TDB_CHECK(left_legal || right_legal, "left_legal || right_legal");
    const bool left_should_be_legal = is_set(D::MIN_RR) && is_set(D::MIN_FF) && is_set(D::MAX_FF);
    const bool left_none = !is_set(D::MIN_RR) && !is_set(D::MIN_FF) && !is_set(D::MAX_FF);
    const bool right_should_be_legal = is_set(D::MIN_RF) && is_set(D::MIN_FR) && is_set(D::MAX_FR);
    const bool right_none = !is_set(D::MIN_RF) && !is_set(D::MIN_FR) && !is_set(D::MAX_FR);
    TDB_CHECK((left_legal ? left_should_be_legal : left_none) && (right_legal ? right_should_be_legal : right_none),
              "(left_legal == left_should_be_legal) && (right_legal == right_should_be_legal)");
    // The extreme of the set values of a pair (at least one is set).
    const auto pick = [&](std::size_t a, std::size_t b, bool larger) {
        // With one side unset, the other side's value fills both slots. If only RR and FF are set,
        // with maxima 100 and 90, RF becomes 100 and FR becomes 90.
        if (!is_set(a)) return d[b];
        if (!is_set(b)) return d[a];
        return larger ? std::max(d[a], d[b]) : std::min(d[a], d[b]);
    };
    // For MAX_RR 120 and MAX_RF 150 both become 150; for MIN_RR 80 and MIN_RF 70 both become 70.
    // The range can only widen, so no original delay falls outside it.
    const int max_r = pick(D::MAX_RR, D::MAX_RF, true);
    const int max_f = pick(D::MAX_FR, D::MAX_FF, true);
    const int min_r = pick(D::MIN_RR, D::MIN_RF, false);
    const int min_f = pick(D::MIN_FR, D::MIN_FF, false);
    if (s_settings.m_debug_convert_latches) {
        tdb_latch_debug(
            "LATCHES: tdb_adjust_delays_for_latch_clock_edge about to set rr/rf/fr/ff min %d/%d/%d/%d max "
            "%d/%d/%d/%d",
            min_r, min_r, min_f, min_f, max_r, max_r, max_f, max_f);
    }
    // All eight slots are set from here on, even those of a side that was unset on entry.
    d[D::MIN_RR] = d[D::MIN_RF] = min_r;
    d[D::MIN_FR] = d[D::MIN_FF] = min_f;
    d[D::MAX_RR] = d[D::MAX_RF] = max_r;
    d[D::MAX_FR] = d[D::MAX_FF] = max_f;
}

// Edge delays, spreads and register micro delays in a corner.
//
// A positive-unate edge has one slot (its main slot, the positive one), a
// negative-unate edge one (the main slot is the negative one); a non-unate or
// independent edge has the main slot as positive and its second slot
// (m_edge_non_unate_delays[m_non_unate_delay_id]) as negative. RR and FF are
// the positive slot's rise and fall entries, FR and RF the negative slot's.
#include <sstream>

#include "platform/msg/msg_vdebug_impl.h"
#include "platform/zoltra/zoltra_fmt.h"
#include "platform/cfg/cfg_ini.h"
#include "platform/gen/big_time.h"
#include "tsm/tdb/tdb_check.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/pdb_thunk.h"
#include "tsm/tdb/tdb_corner.h"
#include "tsm/tdb/tdb_netlist.h"
#include "tsm/tdb/tdb_node.h"

#include <atomic>
#include <cmath>
#include <cstdint>

#define TDB_SOURCE_UNIT "tsm/tdb/tdb_edge"

namespace {

// Off by default, so check_min_max returns at once and writes with min above max go through
// unreported.
CFG_INI_BOOL s_verify_delay_min_max("tdb_verify_delay_min_max", false);
CFG_INI_BOOL s_debug_delays_set("tdb_debug_delays_set", false);
CFG_INI_BOOL s_debug_delays_get("tdb_debug_delays_get", false);

// Passed as the old delays when no callback asks for them, which spares the setters a read of the
// edge.
const TDB_EDGE_DELAYS_PS s_unset_delays{};
// The default record. Clearing an edge means writing this value, and the setters compare against
// it to see whether anything changed.
const TDB_EDGE_DELAY s_zero_delay{};

const char* maxmin_label(TDB_MAXMIN mm) {
    switch (mm) {
        case TDB_MAX:
            return "MAX";
        case TDB_MIN:
            return "MIN";
    }
    return "???";
}

const char* edge_label(TDB_DELAY_EDGE e) {
    // The order must follow TDB_DELAY_EDGE, which indexes the table from RISE up to TDB_FF; a
    // value outside that range gets question marks.
    static const char* const s_labels[] = {"RISE", "FALL", "UNDEF", "RR", "RF", "FR", "FF"};
    return e >= 0 && e <= TDB_FF ? s_labels[e] : "???";
}

// The worst of two delays for max (the larger) or min (the smaller), unset ignored.
int worst(int a, int b, bool max) {
    // Unset is sorted out before the comparison, so its numeric value cannot win as a max or min.
    // Two unset inputs give unset.
    if (a == TDB_UNSET_DELAY) return b;
    if (b == TDB_UNSET_DELAY) return a;
    return max ? std::max(a, b) : std::min(a, b);
}

// Two's-complement addition without overflow in the language's terms.
std::int32_t add_delays(std::int32_t a, std::int32_t b) {
    // The sum wraps modulo 2^32: the largest 32-bit value plus 1 becomes the smallest, where a
    // signed addition would be undefined behaviour.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// The min/max check of a written entry: its max ([0] or [1]) may not be
// below its min ([2] or [3]) unless one is unset or zero.
void check_min_max(const std::int32_t* slot, int entry) {
    if (!s_verify_delay_min_max.get() || slot == nullptr) return;
    // The low bit tells rise from fall, so an entry and its partner two places away lead to the
    // same comparison: entries 1 and 3 both compare slot[1] with slot[3].
    const int rise_or_fall = entry & 1;
    const std::int32_t max = slot[rise_or_fall];
    const std::int32_t min = slot[rise_or_fall + 2];
    // A max of 120 with a min of 150 fails. Passing zero and unset lets the two be written one
    // after the other: a min of 150 may be set while the max is still 0.
    if (max == TDB_UNSET_DELAY || min == TDB_UNSET_DELAY || max == 0 || min == 0 || max >= min) return;
    TDB_FAIL(
        ZOLTRA::fmt_sprintf("Attempted to insert a value of min > max into a TDB_EDGE. Max: %d, min: %d", max, min));
}

TDB_CALLBACK_MGR* callback_mgr_of(const TDB_CORNER* corner) {
    return corner->m_netlist != nullptr ? corner->m_netlist->get_callback_mgr() : nullptr;
}

void set_delay_changed(const TDB_CORNER* corner) {
    // Delay setters of different edges may run on several threads: the flag
    // is written only while it is clear, so that its cache line is not
    // taken from core to core on every write.
    if (corner->m_netlist == nullptr) return;
    // Relaxed order is enough because the flag publishes no delays; it gives a reader no guarantee
    // that it sees them. While setters run on other threads, other accesses to the flag must go
    // through an atomic_ref too.
    std::atomic_ref<bool> flag(corner->m_netlist->m_delay_changed);
    if (!flag.load(std::memory_order_relaxed)) flag.store(true, std::memory_order_relaxed);
}

const TDB_CORNER* require(const TDB_CORNER* corner) {
    TDB_CHECK(corner, "corner");
    return corner;
}

}  // namespace

// ---------------------------------------------------------------- slots
void TDB_EDGE::get_delay_ptrs(std::int32_t*& positive, std::int32_t*& negative, const TDB_CORNER* corner) const {
    // Readers and setters share this lookup, so it casts const away and hands out writable
    // pointers; the const getters must do no more than read through them. The pointer into
    // m_edge_non_unate_delays is good until set_unateness resizes that table.
    auto* c = const_cast<TDB_CORNER*>(require(corner));
    // The four entries of a slot are max rise, max fall, min rise and min fall, with rise and fall
    // meant at the edge's target.
    std::int32_t* main = c->m_edge_delays[m_id].m_delays.data();
    positive = negative = nullptr;
    switch (get_unateness()) {
        case CDB_POS_UNATE:
            positive = main;
            return;
        case CDB_NEG_UNATE:
            negative = main;
            return;
        default:
            break;
    }
    // Non-unate and independent edges come here and get both pointers. The id is checked against
    // the table of this corner, as each corner has its own.
    positive = main;
    TDB_CHECK(m_non_unate_delay_id != TDB_ILLEGAL_ID, "m_non_unate_delay_id != TDB_ILLEGAL_ID");
    TDB_CHECK(m_non_unate_delay_id < static_cast<int>(corner->get_edge_non_unate_delays().size()),
              "m_non_unate_delay_id < static_cast<int>(corner->get_edge_non_unate_delays().size())");
    negative = c->m_edge_non_unate_delays[m_non_unate_delay_id].m_delays.data();
}

// Must be called before the first write, or the callback would be given the new delays as the old
// ones. The read is skipped when no callback wants it.
TDB_EDGE_DELAYS_PS TDB_EDGE::delays_before_change(const TDB_CORNER* corner) const {
    const TDB_CALLBACK_MGR* mgr = callback_mgr_of(corner);
    return mgr != nullptr && mgr->wants_old_delays() ? get_all_delays(corner) : s_unset_delays;
}

void TDB_EDGE::notify_delay_change(TDB_CORNER* corner, const TDB_EDGE_DELAYS_PS& before) {
    if (TDB_CALLBACK_MGR* mgr = callback_mgr_of(corner)) mgr->notify_edge_delay_change(this, corner, before);
}

// ---------------------------------------------------------------- reading
int TDB_EDGE::get_delay(TDB_MAXMIN mm, TDB_DELAY_EDGE e, const TDB_CORNER* corner) const {
    std::int32_t *pos, *neg;
    get_delay_ptrs(pos, neg, corner);
    // Any value other than TDB_MIN counts as max, here as in the setter.
    const bool max = mm != TDB_MIN;
    const int base = max ? 0 : 2;
    // A slot the edge does not have reads as unset, which worst() then skips. Asking a
    // positive-unate edge for FR thus gives unset, and asking it for RISE gives its RR.
    const int pos_rise = pos != nullptr ? pos[base] : TDB_UNSET_DELAY;
    const int pos_fall = pos != nullptr ? pos[base + 1] : TDB_UNSET_DELAY;
    const int neg_rise = neg != nullptr ? neg[base] : TDB_UNSET_DELAY;
    const int neg_fall = neg != nullptr ? neg[base + 1] : TDB_UNSET_DELAY;
    int result;
    switch (e) {
        case TDB_RR:
            result = pos_rise;
            break;
        case TDB_FF:
            result = pos_fall;
            break;
        case TDB_FR:
            result = neg_rise;
            break;
        case TDB_RF:
            result = neg_fall;
            break;
        case TDB_RISE:
            // For reading, RISE means a rise at the target, so RR and FR compete. With max entries
            // of 100 and 130 the answer is 130; with the same numbers as min entries it is 100.
            result = worst(pos_rise, neg_rise, max);
            break;
        case TDB_FALL:
            result = worst(pos_fall, neg_fall, max);
            break;
        case TDB_UNDEF:
            result = worst(worst(pos_rise, pos_fall, max), worst(neg_rise, neg_fall, max), max);
            break;
        default:
            TDB_FAIL("Unexpected edge");
    }
    if (s_debug_delays_get.get())
        msg_vdebug_impl(MSG_D_LEVEL_2, "get_delay(%d, %s, %s) : %s", result, maxmin_label(mm), edge_label(e),
                        get_string_name(corner).c_str());
    return result;
}

TDB_EDGE_DELAYS_PS TDB_EDGE::get_all_delays(const TDB_CORNER* corner) const {
    // Code that runs inside dump_delay has to use the untraced variant: the trace line below
    // builds its text through dump_delay and would call itself again.
    const TDB_EDGE_DELAYS_PS d = get_all_delays_untraced(corner);
    if (s_debug_delays_get.get())
        msg_vdebug_impl(MSG_D_LEVEL_2, "get_all_delays() : %s", get_string_name(corner).c_str());
    return d;
}

TDB_EDGE_DELAYS_PS TDB_EDGE::get_all_delays_untraced(const TDB_CORNER* corner) const {
    std::int32_t *pos, *neg;
    get_delay_ptrs(pos, neg, corner);
    TDB_EDGE_DELAYS_PS d;
    if (pos != nullptr) {
        d[TDB_EDGE_DELAYS_PS::MIN_RR] = pos[2];
        d[TDB_EDGE_DELAYS_PS::MIN_FF] = pos[3];
        d[TDB_EDGE_DELAYS_PS::MAX_RR] = pos[0];
        d[TDB_EDGE_DELAYS_PS::MAX_FF] = pos[1];
    }
    if (neg != nullptr) {
        // The second letter is the transition at the target, so RF comes from the fall entries 1
        // and 3, and FR from the rise entries 0 and 2. A slot that is absent leaves its four
        // values at their defaults.
        d[TDB_EDGE_DELAYS_PS::MIN_RF] = neg[3];
        d[TDB_EDGE_DELAYS_PS::MIN_FR] = neg[2];
        d[TDB_EDGE_DELAYS_PS::MAX_RF] = neg[1];
        d[TDB_EDGE_DELAYS_PS::MAX_FR] = neg[0];
    }
    return d;
}

void TDB_EDGE::get_4_delays(int& max_rise, int& min_rise, int& max_fall, int& min_fall,
                            const TDB_CORNER* corner) const {
    std::int32_t *pos, *neg;
    get_delay_ptrs(pos, neg, corner);
    // One slot is reported, the positive one where there is one. For a non-unate edge the FR and
    // RF delays do not show up here, although set_4_delays writes both slots.
    const std::int32_t* slot = pos != nullptr ? pos : neg;
    max_rise = slot != nullptr ? slot[0] : TDB_UNSET_DELAY;
    max_fall = slot != nullptr ? slot[1] : TDB_UNSET_DELAY;
    min_rise = slot != nullptr ? slot[2] : TDB_UNSET_DELAY;
    min_fall = slot != nullptr ? slot[3] : TDB_UNSET_DELAY;
    if (s_debug_delays_get.get())
        msg_vdebug_impl(MSG_D_LEVEL_2, "get_4_delays(%d, %d, %d, %d) : %s", max_rise, min_rise, max_fall, min_fall,
                        get_string_name(corner).c_str());
}

// ---------------------------------------------------------------- writing
void TDB_EDGE::set_or_add_delay(int value, TDB_MAXMIN mm, TDB_DELAY_EDGE e, bool add, TDB_CORNER* corner) {
    require(corner);
    std::int32_t *pos, *neg;
    get_delay_ptrs(pos, neg, corner);
    const TDB_EDGE_DELAYS_PS before = delays_before_change(corner);
    const int base = mm != TDB_MIN ? 0 : 2;
    // Targets as (slot, entry): for writing, RISE and FALL name the
    // transition at the edge's source.
    struct TARGET {
        std::int32_t* slot;
        int entry;
    };
    // Four is the most that can be needed: TDB_UNDEF on an edge with both slots.
    TARGET targets[4];
    int n = 0;
    const auto target = [&](std::int32_t* slot, int entry) {
        // Targets in an absent slot are dropped. Setting FR on a positive-unate edge leaves n at
        // 0, so nothing is written and nobody is notified.
        if (slot != nullptr) targets[n++] = {slot, base + entry};
    };
    switch (e) {
        case TDB_RR:
            target(pos, 0);
            break;
        case TDB_FF:
            target(pos, 1);
            break;
        case TDB_FR:
            target(neg, 0);
            break;
        case TDB_RF:
            target(neg, 1);
            break;
        case TDB_RISE:
            // A rise at the source leaves as RR or RF, so this writes the positive rise and the
            // negative fall. Reading RISE combines RR and FR instead, so on a non-unate edge a
            // value set as RISE need not be what get_delay returns for RISE.
            target(pos, 0), target(neg, 1);
            break;
        case TDB_FALL:
            target(pos, 1), target(neg, 0);
            break;
        case TDB_UNDEF:
            target(pos, 0), target(pos, 1), target(neg, 0), target(neg, 1);
            break;
        default:
            TDB_FAIL("Unexpected edge");
    }
    bool changed = false;
    for (int i = 0; i < n; ++i) {
        std::int32_t& entry = targets[i].slot[targets[i].entry];
        const std::int32_t old = entry;
        // Setting may write any value, unset included. Adding leaves an unset entry unset and
        // ignores an unset value, so the marker does not enter the arithmetic.
        if (!add)
            entry = value;
        else if (value != TDB_UNSET_DELAY && entry != TDB_UNSET_DELAY)
            entry = add_delays(entry, value);
        changed = changed || entry != old;
    }
    for (int i = 0; i < n; ++i) check_min_max(targets[i].slot, targets[i].entry);
    if (s_debug_delays_set.get())
        msg_vdebug_impl(MSG_D_LEVEL_2, "%s_delay(%d, %s, %s) : %s", add ? "add" : "set", value, maxmin_label(mm),
                        edge_label(e), get_string_name(corner).c_str());
    // Writing the values already there is silent. The callback comes after all targets are
    // written, so it does not meet a half-updated edge.
    if (changed) {
        set_delay_changed(corner);
        notify_delay_change(corner, before);
    }
}

void TDB_EDGE::set_or_add_all_delays(const TDB_EDGE_DELAYS_PS& d, bool add, TDB_CORNER* corner) {
    require(corner);
    std::int32_t *pos, *neg;
    get_delay_ptrs(pos, neg, corner);
    const TDB_EDGE_DELAYS_PS before = delays_before_change(corner);
    bool changed = false;
    // The list names, for each slot entry in turn, its index in d: max rise, max fall, min rise,
    // min fall.
    const auto write = [&](std::int32_t* slot, const int(&from)[4]) {
        if (slot == nullptr) return;
        for (int i = 0; i < 4; ++i) {
            const std::int32_t old = slot[i];
            const std::int32_t v = d[static_cast<std::size_t>(from[i])];
            if (!add)
                slot[i] = v;
            else if (v != TDB_UNSET_DELAY && slot[i] != TDB_UNSET_DELAY)
                slot[i] = add_delays(slot[i], v);
            changed = changed || slot[i] != old;
        }
        // Entries 0 and 1 cover the whole slot, since each is compared with the min two places on.
        check_min_max(slot, 0);
        check_min_max(slot, 1);
    };
    // The inverse of get_all_delays_untraced. In d an index is 2 * from + to, with 4 added for
    // max: max RR is 4 and min FF is 3, while in the negative slot max rise is FR, 4 + 2 = 6, and
    // max fall is RF, 4 + 1 = 5.
    write(pos, {4, 7, 0, 3});
    write(neg, {6, 5, 2, 1});
    if (s_debug_delays_set.get())
        msg_vdebug_impl(MSG_D_LEVEL_2, "%s_all_delays() : %s", add ? "add" : "set", get_string_name(corner).c_str());
    if (changed) {
        set_delay_changed(corner);
        notify_delay_change(corner, before);
    }
}

void TDB_EDGE::set_4_delays(int max_rise, int min_rise, int max_fall, int min_fall, TDB_CORNER* corner) {
    require(corner);
    std::int32_t *pos, *neg;
    get_delay_ptrs(pos, neg, corner);
    const TDB_EDGE_DELAYS_PS before = delays_before_change(corner);
    bool changed = false;
    for (std::int32_t* slot : {pos, neg}) {
        if (slot == nullptr) continue;
        const TDB_EDGE_DELAY old{{slot[0], slot[1], slot[2], slot[3]}};
        // The parameters alternate max and min, but a slot holds both max values first. Each slot
        // gets the same four numbers, so on a non-unate edge FR becomes equal to RR and RF equal
        // to FF.
        slot[0] = max_rise, slot[1] = max_fall, slot[2] = min_rise, slot[3] = min_fall;
        changed = changed || old.m_delays != std::array<std::int32_t, 4>{slot[0], slot[1], slot[2], slot[3]};
        check_min_max(slot, 0);
        check_min_max(slot, 1);
    }
    if (s_debug_delays_set.get())
        msg_vdebug_impl(MSG_D_LEVEL_2, "set_4_delays(%d, %d, %d, %d) : %s", max_rise, min_rise, max_fall, min_fall,
                        get_string_name(corner).c_str());
    if (changed) {
        set_delay_changed(corner);
        notify_delay_change(corner, before);
    }
}

void TDB_EDGE::clear_delay(TDB_CORNER* corner) {
    require(corner);
    const TDB_EDGE_DELAYS_PS before = delays_before_change(corner);
    bool changed = false;
    TDB_EDGE_DELAY& main = corner->m_edge_delays[m_id];
    changed = main != s_zero_delay;
    main = s_zero_delay;
    // Tested by id and not by unateness: an edge that was once non-unate keeps its id, and its
    // second record is cleared along with the main one.
    if (m_non_unate_delay_id != TDB_ILLEGAL_ID) {
        TDB_CHECK(m_non_unate_delay_id < static_cast<int>(corner->get_edge_non_unate_delays().size()),
                  "m_non_unate_delay_id < static_cast<int>(corner->get_edge_non_unate_delays().size())");
        TDB_EDGE_DELAY& second = corner->m_edge_non_unate_delays[m_non_unate_delay_id];
        changed = changed || second != s_zero_delay;
        second = s_zero_delay;
    }
    if (changed) {
        set_delay_changed(corner);
        notify_delay_change(corner, before);
    }
}

void TDB_EDGE::set_unateness(TDB_NETLIST* netlist, CDB_UNATENESS_ENUM u) {
    // Independent unate is refused as a new value, though an edge may have it as its old one.
    if (u != CDB_POS_UNATE && u != CDB_NEG_UNATE && u != CDB_NON_UNATE)
        TDB_FAIL(ZOLTRA::fmt_sprintf("Invalid unateness passed to TDB_EDGE::set_unateness(): %s (%d)", "INVALID",
                                     static_cast<int>(u)));
    const CDB_UNATENESS_ENUM old = get_unateness();
    if (u == old) return;
    const auto& corners = netlist->get_corner_mgr()->get_corners();
    const TDB_CALLBACK_MGR* mgr = netlist->get_callback_mgr();
    std::vector<TDB_EDGE_DELAYS_PS> before;
    // The old delays must be read now: get_delay_ptrs picks the slots by the unateness flags and
    // the records, and both change below.
    if (mgr != nullptr && mgr->wants_old_delays())
        for (const auto& pair : corners) before.push_back(get_all_delays(pair.second));
    if (u == CDB_NON_UNATE) {
        // The id is taken once and kept when the edge turns unate again, so a later return to
        // non-unate reuses the same place.
        if (m_non_unate_delay_id == TDB_ILLEGAL_ID) m_non_unate_delay_id = netlist->m_edges_non_unate_free_list.take();
        for (const auto& [model, corner] : corners) {
            auto& second = corner->m_edge_non_unate_delays;
            // One id serves all corners, so each corner's table must reach it: with id 7 and 5
            // records the table grows to 8.
            if (static_cast<int>(second.size()) <= m_non_unate_delay_id)
                second.resize(static_cast<std::size_t>(m_non_unate_delay_id) + 1);
            TDB_EDGE_DELAY& main = corner->m_edge_delays[m_id];
            // The main slot of a negative-unate edge holds FR and RF, but in a non-unate edge it
            // means RR and FF. Its record therefore moves to the second slot; a max rise of 90
            // stays FR, and the positive slot starts from the default record.
            if (old == CDB_NEG_UNATE) {
                second[m_non_unate_delay_id] = main;
                main = s_zero_delay;
            } else if (old == CDB_POS_UNATE) {
                // The second record may still hold values from an earlier time as non-unate, so it
                // is reset.
                second[m_non_unate_delay_id] = s_zero_delay;
            }
            // From independent unate both slots already hold the edge's
            // delays (its second slot its FR and RF): nothing moves.
        }
    } else if (old == CDB_NON_UNATE && u == CDB_NEG_UNATE) {
        TDB_CHECK(m_non_unate_delay_id != TDB_ILLEGAL_ID, "m_non_unate_delay_id != TDB_ILLEGAL_ID");
        for (const auto& [model, corner] : corners) {
            TDB_CHECK(m_non_unate_delay_id < static_cast<int>(corner->get_edge_non_unate_delays().size()),
                      "m_non_unate_delay_id < static_cast<int>(corner->get_edge_non_unate_delays().size())");
            // The way back: the negative delays return to the main slot, and the positive ones
            // held there are given up. Going from non-unate to positive needs no move, as the main
            // slot is already the positive one.
            corner->m_edge_delays[m_id] = corner->m_edge_non_unate_delays[m_non_unate_delay_id];
            corner->m_edge_non_unate_delays[m_non_unate_delay_id] = s_zero_delay;
        }
    }
    // From here on the slots are read under the new meaning. Between positive and negative unate
    // no record moves, so the numbers that were RR and FF become FR and RF.
    m_flags = (m_flags & ~TDB_EDGE_UNATENESS_MASK) |
              ((static_cast<std::uint32_t>(u) << TDB_EDGE_UNATENESS_SHIFT) & TDB_EDGE_UNATENESS_MASK);
    if (before.empty()) return;
    TDB_CALLBACK_MGR* notifier = netlist->get_callback_mgr();
    // before was filled from the same sequence of corners, so index i pairs each corner with its
    // own old delays. The flags are already set, so a callback that reads the edge sees its new
    // unateness.
    for (std::size_t i = 0; i < corners.size(); ++i)
        notifier->notify_edge_delay_change(this, corners[i].second, before[i]);
}

// ---------------------------------------------------------------- spreads
void TDB_EDGE::set_min_max_spread_for_type(TDB_MIN_MAX_SPREAD_TYPE type, const TDB_EDGE_MIN_MAX_SPREAD& spread,
                                           TDB_CORNER* corner) const {
    // The type indexes the array of spread maps, so it has to be in range before the access.
    if (type < 0 || type >= TDB_MIN_MAX_SPREAD_MAX) TDB_FAIL_IN("tsm/tdb/tdb_corner", "type < TDB_MIN_MAX_SPREAD_MAX");
    require(corner);
    // The spread lives in the corner under the edge's id, which is why this setter can be const.
    // An earlier spread of the same type is replaced.
    corner->m_edge_spread_hash[static_cast<std::size_t>(type)][m_id] = spread;
}

TDB_EDGE_MIN_MAX_SPREAD TDB_EDGE::get_min_max_spread_for_type(TDB_MIN_MAX_SPREAD_TYPE type,
                                                              const TDB_CORNER* corner) const {
    if (type < 0 || type >= TDB_MIN_MAX_SPREAD_MAX) TDB_FAIL_IN("tsm/tdb/tdb_corner", "type < TDB_MIN_MAX_SPREAD_MAX");
    require(corner);
    const float derate = corner->m_re_hop_delays.m_global_high_frequency_derate;
    // With a derate other than -1, this type is computed from the current delays and a spread
    // stored for it is ignored.
    if (type == TDB_MIN_MAX_SPREAD_PSIJ && derate != -1.0f) {
        TDB_EDGE_MIN_MAX_SPREAD s;
        // Written as a negation so that a derate that is not a number also ends here, together
        // with those up to 1. The division below thus has a divisor above 1.
        if (!(derate > 1.0f)) return s;
        const TDB_EDGE_DELAYS_PS d = get_all_delays(corner);
        const auto spread = [&](int delay) {
            // The spread is the delay minus the delay divided by the derate, rounded to the
            // nearest integer: 1000 at 1.25 gives 1000 - 800 = 200. Unset passes through unscaled,
            // as scaling would turn the marker into an ordinary number.
            if (delay == TDB_UNSET_DELAY) return delay;
            return static_cast<int>(static_cast<float>(delay) -
                                    static_cast<float>(std::lroundf(static_cast<float>(delay) / derate)));
        };
        s.m_rr_spread = spread(d[TDB_EDGE_DELAYS_PS::MAX_RR]);
        s.m_rf_spread = spread(d[TDB_EDGE_DELAYS_PS::MAX_RF]);
        s.m_fr_spread = spread(d[TDB_EDGE_DELAYS_PS::MAX_FR]);
        s.m_ff_spread = spread(d[TDB_EDGE_DELAYS_PS::MAX_FF]);
        return s;
    }
    const auto& map = corner->m_edge_spread_hash[static_cast<std::size_t>(type)];
    // A lookup with find adds no entry to the map; an edge without a stored spread gets the
    // default one.
    const auto it = map.find(m_id);
    return it != map.end() ? it->second : TDB_EDGE_MIN_MAX_SPREAD{};
}

// ---------------------------------------------------------------- text
std::string TDB_EDGE::get_string_name(const TDB_CORNER* corner) const {
    std::ostringstream text;
    dump_delay(text, corner);
    return text.str();
}

void tdb_convert_delay_to_string(std::string* out, int delay) {
    BIG_TIME(static_cast<std::int64_t>(delay), 0).to_string(out, BIG_TIME::UNIT_NS, 3, false);
}

// ---------------------------------------------------------------- register micro delays
namespace {
void check_kind(TDB_REGISTER_MICRO_DELAY kind) {
    // A kind outside the five would read or write past the record.
    TDB_CHECK((kind >= 0) && (kind < 5), "(kind >= 0) && (kind < 5)");
}
}  // namespace

int TDB_NODE::get_micro_delay(TDB_REGISTER_MICRO_DELAY kind, const TDB_CORNER* corner) const {
    check_kind(kind);
    require(corner);
    const auto it = corner->m_reg_delays.find(m_id);
    // A register without a record reads as 0, so a caller cannot tell it from one whose delay was
    // set to 0.
    return it != corner->m_reg_delays.end() ? it->second.m_micro_delays[static_cast<std::size_t>(kind)] : 0;
}

TDB_MICRO_DELAY_STRUCT TDB_NODE::get_all_micro_delays(const TDB_CORNER* corner) const {
    require(corner);
    const auto it = corner->m_reg_delays.find(m_id);
    return it != corner->m_reg_delays.end() ? it->second : TDB_MICRO_DELAY_STRUCT{};
}

void TDB_NODE::set_micro_delay(TDB_REGISTER_MICRO_DELAY kind, int value, TDB_CORNER* corner) {
    check_kind(kind);
    require(corner);
    // Creates the record on first use; its other kinds then have their default values.
    corner->m_reg_delays[m_id].m_micro_delays[static_cast<std::size_t>(kind)] = value;
    // Raised even if the value is the same as before, and no callback is called, unlike in the
    // edge setters.
    set_delay_changed(corner);
}

void TDB_NODE::set_all_micro_delays(int tch, int tcl, TDB_CORNER* corner) {
    require(corner);
    // Despite the name, two kinds are written; the others keep what the record held.
    TDB_MICRO_DELAY_STRUCT& entry = corner->m_reg_delays[m_id];
    entry.m_micro_delays[TDB_TCH] = tch;
    entry.m_micro_delays[TDB_TCL] = tcl;
    set_delay_changed(corner);
}

void TDB_NODE::reset_micro_delays(TDB_CORNER* corner) {
    require(corner);
    // Without its record the node reads as 0 for each kind again. Erasing a missing record does
    // nothing, yet the change flag is still raised.
    corner->m_reg_delays.erase(m_id);
    set_delay_changed(corner);
}

// ---------------------------------------------------------------- stored forms
void TDB_EDGE_DELAY::operator<<(PDB_BASE_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    segment.set_member("m_delays", __LINE__);
    // The array goes as one block of bytes, so the number, width and order of its entries belong
    // to the stored form; changing them changes how stored data is read.
    segment.xfr_bytes(m_delays.data(), sizeof m_delays);
    segment.end_object();
}

void TDB_EDGE_MIN_MAX_SPREAD::operator<<(PDB_BASE_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    PDB_XFR_MEMBER(segment, m_rr_spread);
    PDB_XFR_MEMBER(segment, m_rf_spread);
    PDB_XFR_MEMBER(segment, m_fr_spread);
    PDB_XFR_MEMBER(segment, m_ff_spread);
    segment.end_object();
}

void TDB_MICRO_DELAY_STRUCT::operator<<(PDB_BASE_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    segment.set_member("m_micro_delays", __LINE__);
    // Also stored as one block, so the numeric values of the kinds, which index this array, are
    // part of the stored form and must not be reordered.
    segment.xfr_bytes(m_micro_delays.data(), sizeof m_micro_delays);
    segment.end_object();
}

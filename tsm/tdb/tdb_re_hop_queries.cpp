// Questions asked of the hop trees, the conversion of own hop delays into
// partial sums, and the interpolation of a tree's delays, spreads and slews
// between two corners.
#include <utility>

#include "db/cdb_atom/cdb_atom_iterm.h"
#include "db/cdb_atom/cdb_atom_node.h"
#include "db/cdb_atom/cdb_atom_oterm.h"
#include "platform/msg/msg_internal_error.h"
#include "suite/cut/cut_atom_util.h"
#include "tsm/tdb/tdb_annotations.h"
#include "tsm/tdb/tdb_corner.h"

namespace {

using FOREST = TDB_RE_HOP_MANAGER::FOREST;
// The forest gives this value as the parent of a root and as the sibling after a last child, and
// the walks below end on it.
constexpr int NO_HOP = FOREST::invalid_id;

// Visits the subtree of `root` children first (depth-first post-order),
// `root` last. `visit` must not change the forest's shape.
template <class VISIT>
void for_each_post_order(const FOREST& forest, int root, VISIT&& visit) {
    // Follows first children down to a hop without any, which is where a post-order visit of that
    // subtree starts.
    auto deepest_first = [&](int id) {
        for (int child = forest.get_first_child(id); child != NO_HOP; child = forest.get_first_child(id)) id = child;
        return id;
    };
    int id = deepest_first(root);
    while (true) {
        visit(id);
        // Stops before looking at the siblings of `root`, so an inner hop can serve as the start
        // without the walk leaving its subtree.
        if (id == root) return;
        const int next = forest.get_next_sibling(id);
        // After a hop comes the deepest first descendant of its next sibling, or the parent once
        // no sibling is left. For root 0 with children 1 and 2, where 1 has child 3, the order is
        // 3, 1, 2, 0.
        id = next != NO_HOP ? deepest_first(next) : forest.get_parent(id);
    }
}

// A null set means no restriction, so each hop counts as selected.
bool selected(const TDB_RE_HOP_MANAGER::HOP_SET* only, int id) { return only == nullptr || only->contains(id); }

unsigned gid_of(const FOREST& forest, int id) {
    // A free slot gives the invalid value, and whatever its record still holds is not read.
    return forest.is_free(id) ? TDB_INVALID_GID : forest.get_node(id).m_gid;
}
std::uint8_t unateness_of(const FOREST& forest, int id) {
    return forest.is_free(id) ? static_cast<std::uint8_t>(TDB_UNKNOWN_UNATE) : forest.get_node(id).m_unateness;
}

// The weight belongs to the step from parent to child, so the callback gets both gids; a root has
// no step before it and is asked for by its own gid.
float weight_of(const FOREST& forest, const TDB_CORNER_DELAY_INTERPOLATION_CALLBACK& callback, int id) {
    const int parent = forest.get_parent(id);
    return parent == NO_HOP ? callback.get_interpolation_factor_for_root_re_hop(gid_of(forest, id))
                            : callback.get_interpolation_factor_for_re_hop(gid_of(forest, parent), gid_of(forest, id));
}

// The partial sum of a parent as its child adds to it: rise and fall
// swapped when the child inverts the transition.
TDB_RE_HOP parent_sum_for_child(TDB_RE_HOP parent, bool inverts) {
    // Example: a parent sum of rise 10 and fall 12 reaches an inverting child as rise 12 and fall
    // 10, because a rising edge at its output began as a falling one. The argument is a copy, so
    // the parent's record is not changed.
    if (inverts) {
        std::swap(parent.m_max_rise_delay, parent.m_max_fall_delay);
        std::swap(parent.m_min_rise_delay, parent.m_min_fall_delay);
    }
    return parent;
}

// The unateness of `a` is kept and that of `b` dropped, so the order of the arguments matters.
TDB_RE_HOP plus(const TDB_RE_HOP& a, const TDB_RE_HOP& b) {
    return {a.m_unateness, a.m_max_rise_delay + b.m_max_rise_delay, a.m_max_fall_delay + b.m_max_fall_delay,
            a.m_min_rise_delay + b.m_min_rise_delay, a.m_min_fall_delay + b.m_min_fall_delay};
}

// One missing value makes the whole slew count as unset, as a mix of real and illegal numbers
// cannot be interpolated.
bool is_set(const TDB_SLEW& slew) {
    return slew.max_rise != DTM_ILLEGAL_FLOAT_DELAY && slew.max_fall != DTM_ILLEGAL_FLOAT_DELAY &&
           slew.min_rise != DTM_ILLEGAL_FLOAT_DELAY && slew.min_fall != DTM_ILLEGAL_FLOAT_DELAY;
}

}  // namespace

TDB_SLEW interpolate_slew(const TDB_SLEW& a, const TDB_SLEW& b, float t) {
    // If either side is unset the result is a default slew, so the illegal marker never enters the
    // arithmetic as if it were a time.
    if (!is_set(a) || !is_set(b)) return TDB_SLEW{};
    return {interpolate_float(a.max_rise, b.max_rise, t), interpolate_float(a.max_fall, b.max_fall, t),
            interpolate_float(a.min_rise, b.min_rise, t), interpolate_float(a.min_fall, b.min_fall, t)};
}

// ---------------------------------------------------------------- queries
int TDB_RE_HOP_MANAGER::get_blc_output_re_hop_on_path_to(int id) const {
    // Climbs until the hop's parent is the root, and so returns the first hop below the root on
    // this path. For the chain 0, 4, 9 with root 0, asking for 9 gives 4. A root comes back
    // unchanged.
    for (int parent = m_re_hops.get_parent(id); parent != NO_HOP && m_re_hops.get_parent(parent) != NO_HOP;
         parent = m_re_hops.get_parent(id)) {
        id = parent;
    }
    return id;
}

void TDB_RE_HOP_MANAGER::get_intermediate_re_gids(const CDB_ATOM_ITERM* iterm, std::vector<unsigned>& gids) const {
    gids.clear();
    // The gids run from the sink up to the root, both ends included. An unbound term leaves the
    // list empty, and the loop relies on the root's parent comparing equal to TDB_ILLEGAL_ID.
    for (int id = get_re_hop_for_iterm(iterm); id != TDB_ILLEGAL_ID; id = m_re_hops.get_parent(id)) {
        gids.push_back(gid_of(m_re_hops, id));
    }
}

unsigned TDB_RE_HOP_MANAGER::get_re_gid_from_atom_iterm(const CDB_ATOM_ITERM* iterm) const {
    const int id = get_re_hop_for_iterm(iterm);
    return id == TDB_ILLEGAL_ID ? TDB_INVALID_GID : gid_of(m_re_hops, id);
}

bool TDB_RE_HOP_MANAGER::get_re_gid_from_atom_oterm(const CDB_ATOM_OTERM* oterm, std::vector<unsigned>& gids) const {
    // Returns the gids of the hops directly below the term's root, not that of the root itself.
    // The result is false when the term has no hop or its root has no children.
    gids.clear();
    const int id = get_re_hop_for_oterm(oterm);
    if (id != TDB_ILLEGAL_ID) {
        for (int child = m_re_hops.get_first_child(id); child != NO_HOP; child = m_re_hops.get_next_sibling(child)) {
            gids.push_back(gid_of(m_re_hops, child));
        }
    }
    return !gids.empty();
}

int TDB_RE_HOP_MANAGER::get_single_blc_output_re_hop_for_oterm(const CDB_ATOM_OTERM* oterm) const {
    const int id = get_re_hop_for_oterm(oterm);
    if (id == TDB_ILLEGAL_ID) return TDB_ILLEGAL_ID;
    int found = TDB_ILLEGAL_ID;
    for (int child = m_re_hops.get_first_child(id); child != NO_HOP; child = m_re_hops.get_next_sibling(child)) {
        if (m_re_hops.is_free(child) || !tdb_is_re_gid(m_re_hops.get_node(child).m_gid)) continue;
        // A second routing element below the root makes the answer ambiguous, so the result is the
        // same as for none. Children whose gid is not a routing element are passed over and do not
        // count.
        if (found != TDB_ILLEGAL_ID) return TDB_ILLEGAL_ID;
        found = child;
    }
    return found;
}

namespace {

// The input port types the register-chain walk follows (the device
// database's values): the data input fed by the net, and the input of the
// register before it in the chain.
constexpr auto s_data_port = static_cast<DB_INPUT_PORT_TYPE>(7);
constexpr auto s_chain_port = static_cast<DB_INPUT_PORT_TYPE>(20);
// Also guarantees an end if the chain inputs should lead round in a circle.
constexpr int s_max_chain = 10;

}  // namespace

int TDB_RE_HOP_MANAGER::try_find_representative_leaf_re_hop_for_ff(const CDB_ATOM_OTERM* oterm,
                                                                   const CDB_ATOM_ITERM* iterm) const {
    const int own = get_re_hop_for_iterm(iterm);
    // The result is the hop that feeds the sink, not the sink's own hop, both here and at the end
    // of the chain walk.
    if (own != TDB_ILLEGAL_ID) return m_re_hops.get_parent(own);
    const CDB_ATOM_NODE* atom = iterm->get_my_node();
    if (atom == nullptr || !atom->is_ff() || !CUT_ATOM_UTIL::is_hipi_marked_reg(atom)) return TDB_ILLEGAL_ID;
    const CDB_ATOM_ITERM* data = atom->get_input_term_by_type(s_data_port, 0);
    // The register's data input must be driven by the very net asked about; otherwise a hop found
    // along the chain would describe another net's route.
    if (data == nullptr || data->get_source(CDB_TRAVERSE::FLATTEN) != oterm) return TDB_ILLEGAL_ID;
    if (atom->get_number_of_fanin(false) != 2) return TDB_ILLEGAL_ID;
    // Walk back along the register chain to a register whose data input has a hop.
    for (int step = 0; step < s_max_chain; ++step) {
        // Each step moves to the register that drives the chain input. It must again be a register
        // with its data input on the same net, or the search gives up. If the first one found has
        // a hop for that input, its parent hop is the answer.
        const CDB_ATOM_ITERM* chain = atom->get_input_term_by_type(s_chain_port, 0);
        const CDB_ATOM_OTERM* source = chain != nullptr ? chain->get_source(CDB_TRAVERSE::FLATTEN) : nullptr;
        atom = source != nullptr ? source->get_my_node() : nullptr;
        if (atom == nullptr || !atom->is_ff()) return TDB_ILLEGAL_ID;
        data = atom->get_input_term_by_type(s_data_port, 0);
        if (data == nullptr || data->get_source(CDB_TRAVERSE::FLATTEN) != oterm) return TDB_ILLEGAL_ID;
        const int hop = get_re_hop_for_iterm(data);
        if (hop != TDB_ILLEGAL_ID) return m_re_hops.get_parent(hop);
    }
    return TDB_ILLEGAL_ID;
}

// ---------------------------------------------------------------- partial sums
void TDB_RE_HOP_MANAGER::compute_partial_sums(TDB_RE_HOP_DELAYS& delays) {
    // Pre-order: every parent holds its partial sum before its children read
    // it. Records are reached once each, by page and slot, without the
    // accessors' repeated lookups (the checks are the same).
    auto record_of = [&](int id, int line) -> TDB_RE_HOP_DELAYS::RE_DELAY& {
        // Looks up without inserting, so the references to the parent's and the child's records
        // can be held side by side.
        TDB_RE_HOP_DELAYS::RE_DELAY* record = delays.m_re_delays.find(id);
        if (record == nullptr || record->m_max_rise_delay == DTM_ILLEGAL_FLOAT_DELAY) {
            MSG_INTERNAL_ERROR::report("has_re_hop(id)", "TDB", "h/tdb_re_hop_delays_sys", line);
        }
        return *record;
    };
    for (const int id : m_re_hops.pre_order_ids()) {
        const int parent = m_re_hops.get_parent(id);
        // A root has nothing before it, so its own delay already is its partial sum.
        if (parent == NO_HOP) continue;
        const TDB_RE_HOP_DELAYS::RE_DELAY& sum = record_of(parent, __LINE__);
        TDB_RE_HOP_DELAYS::RE_DELAY& own = record_of(id, __LINE__);
        const std::uint8_t parent_unateness = unateness_of(m_re_hops, parent);
        // Taken by reference because the hop's unateness is turned from its own into that of the
        // whole path from the root. Delays and unateness are both rewritten in place, so a second
        // pass over the same data would take accumulated values for own ones.
        std::uint8_t& unateness = m_re_hops.get_node(id).m_unateness;
        const bool inverts = unateness != 0;
        // Two inversions cancel: an inverting hop below a path value of 0 gives 1, below a nonzero
        // one gives 0. A hop that does not invert takes over its parent's value.
        unateness = inverts ? (parent_unateness == 0 ? 1 : 0) : parent_unateness;
        // With a parent sum of rise 10 and fall 12, an inverting hop with own rise 3 and fall 4
        // ends at rise 15 and fall 14; without inversion it would be 13 and 16.
        own.m_max_rise_delay += inverts ? sum.m_max_fall_delay : sum.m_max_rise_delay;
        own.m_max_fall_delay += inverts ? sum.m_max_rise_delay : sum.m_max_fall_delay;
        own.m_min_rise_delay += inverts ? sum.m_min_fall_delay : sum.m_min_rise_delay;
        own.m_min_fall_delay += inverts ? sum.m_min_rise_delay : sum.m_min_fall_delay;
    }
}

// ---------------------------------------------------------------- interpolation
void TDB_RE_HOP_MANAGER::interpolate_re_tree_delays(const TDB_CORNER* from, TDB_CORNER* to,
                                                    const TDB_CORNER_DELAY_INTERPOLATION_CALLBACK& callback, int root,
                                                    const HOP_SET* only) const {
    const TDB_RE_HOP_DELAYS& source = from->m_re_hop_delays;
    TDB_RE_HOP_DELAYS& target = to->m_re_hop_delays;
    // Own delays first, children before parents, so each is taken from the
    // partial sums as they were.
    for_each_post_order(m_re_hops, root, [&](int id) {
        if (!selected(only, id)) return;
        const float t = weight_of(m_re_hops, callback, id);
        // get_re_hop yields the hop's own delay, which depends on the parent's partial sum.
        // Rewriting a parent first would therefore spoil the value read for each of its children.
        const TDB_RE_HOP a = source.get_re_hop(*this, id);
        const TDB_RE_HOP b = target.get_re_hop(*this, id);
        // For the moment the partial sum slot holds only the interpolated own delay; the second
        // pass below adds the parent's sum to it.
        target.set_partial_sum(id, {0, interpolate_float(a.m_max_rise_delay, b.m_max_rise_delay, t),
                                    interpolate_float(a.m_max_fall_delay, b.m_max_fall_delay, t),
                                    interpolate_float(a.m_min_rise_delay, b.m_min_rise_delay, t),
                                    interpolate_float(a.m_min_fall_delay, b.m_min_fall_delay, t)});
        for (int type = 0; type < TDB_MIN_MAX_SPREAD_MAX; ++type) {
            const auto& theirs = source.m_min_max_spreads[static_cast<std::size_t>(type)];
            const auto& mine = target.m_min_max_spreads[static_cast<std::size_t>(type)];
            const auto x = theirs.find(id);
            const auto y = mine.find(id);
            // A spread is interpolated only when both corners have one for this hop and type.
            // Otherwise the target's entry, present or not, is left alone.
            if (x == theirs.end() || y == mine.end()) continue;
            const TDB_RE_MIN_MAX_SPREAD spread{interpolate_float(x->second.m_rise_spread, y->second.m_rise_spread, t),
                                               interpolate_float(x->second.m_fall_spread, y->second.m_fall_spread, t)};
            target.set_min_max_spread_for_type(id, static_cast<TDB_MIN_MAX_SPREAD_TYPE>(type), spread);
        }
    });
    // Then partial sums again, parents before children.
    for (const int id : m_re_hops.pre_order_ids(root)) {
        const int parent = m_re_hops.get_parent(id);
        // A hop outside the selection was not reduced to its own delay, so adding the parent's sum
        // would count that part twice.
        if (parent == NO_HOP || !selected(only, id)) continue;
        // When `root` is not the top of its tree, its parent lies outside this walk, and that
        // parent's sum in the target corner is used as it stands.
        const TDB_RE_HOP parent_sum = target.get_partial_sum(*this, parent);
        const TDB_RE_HOP own = target.get_partial_sum(*this, id);
        // The stored unateness covers the path from the root, so a hop inverts by itself exactly
        // when its value differs from its parent's. Values 1 at the parent and 0 at the hop mean
        // an inversion.
        const bool inverts = unateness_of(m_re_hops, id) != unateness_of(m_re_hops, parent);
        target.set_partial_sum(id, plus(own, parent_sum_for_child(parent_sum, inverts)));
    }
}

void TDB_RE_HOP_MANAGER::interpolate_re_tree_slews(const TDB_CORNER* from, TDB_CORNER* to,
                                                   const TDB_CORNER_DELAY_INTERPOLATION_CALLBACK& callback, int root,
                                                   const HOP_SET* only) const {
    const TDB_RE_HOP_DELAYS& source = from->m_re_hop_delays;
    TDB_RE_HOP_DELAYS& target = to->m_re_hop_delays;
    // No slew depends on another hop's, so unlike for the delays the order of the walk does not
    // affect the result.
    for_each_post_order(m_re_hops, root, [&](int id) {
        if (!selected(only, id)) return;
        const float t = weight_of(m_re_hops, callback, id);
        const int term = m_re_hops.get_node(id).m_re_xterm_id;
        // Slews are kept per term id, so a hop without a term has nothing to interpolate.
        if (term == TDB_ILLEGAL_ID) return;
        // The parent test picks the table, as roots carry output term ids and other hops input
        // term ids. The same id serves both corners, because the ids belong to this store and not
        // to a corner. An unset slew on either side leaves a default one in the target.
        if (m_re_hops.get_parent(id) == NO_HOP) {
            target.set_re_oterm_slew(
                term, interpolate_slew(source.get_re_oterm_slew(term), target.get_re_oterm_slew(term), t));
        } else {
            target.set_re_iterm_slew(
                term, interpolate_slew(source.get_re_iterm_slew(term), target.get_re_iterm_slew(term), t));
        }
    });
}

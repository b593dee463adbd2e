// The atom modification utility: deletion of atoms and input terminals,
// source changes and fanout migration.
#include <unordered_map>
#include <unordered_set>

#include "db/amm/amm_atom_mod_tdb_checks.h"
#include "db/amm/amm_atom_mod_utility_impl.h"
#include "db/amm/amm_constraints_tools.h"
#include "db/cdb_atom/cdb_atom_hier.h"
#include "db/cdb_atom/cdb_atom_iterm.h"
#include "db/cdb_atom/cdb_atom_netlist.h"
#include "db/cdb_atom/cdb_atom_oterm.h"
#include "platform/dev/dbs_translator.h"
#include "platform/gen/gen_profile_bins.h"
#include "platform/hdb/hdb_instance_name.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/zoltra/zoltra_fmt.h"

namespace {

// Unit name that check() and fail() put in their reports; expect_unconstrained passes another unit
// name of its own.
constexpr const char* SOURCE_UNIT = "db/amm/amm_atom_mod_util_impl";

// Ends the run. Callers rely on this not returning: after a null test that calls fail() they use
// the pointer with no further guard. The line number comes in as an argument, so the report points
// at the caller.
[[noreturn]] void fail(const char* condition, int line) {
    MSG_INTERNAL_ERROR::report(condition, "AMM", SOURCE_UNIT, line);
}
inline void check(bool condition, const char* text, int line) {
    if (!condition) fail(text, line);
}

// A null atom, or one without an instance name, gives an empty string, so the debug messages can
// print it without a test of their own.
std::string path_of(const CDB_ATOM_NODE* atom) {
    const HDB_INSTANCE_NAME* name = atom != nullptr ? atom->get_instance_name() : nullptr;
    return name != nullptr ? name->get_short_hpath(HDB_HPATH_FORMAT_SHORT) : std::string();
}

// The store's check that a deleted object is in no constraint; the first
// one still named ends the run.
void expect_unconstrained(const CDB_CONSTRAINTS& store, const CDB_ATOM_NODE* atom) {
    const auto& depot = store.get_depot();
    // The three messages below share one line number, because __LINE__ expands here inside the
    // lambda. Only the text tells whether the atom, an input or an output was still constrained.
    const auto fail_with = [&](const std::string& text) {
        MSG_INTERNAL_ERROR::report(text, "AMM", "h/cdb_constraints_tools_sys", __LINE__);
    };
    const std::string path = atom->get_hpath();
    const int id = static_cast<int>(atom->get_id());
    if (depot.has_target(CDB_CONSTRAINT_TARGET(atom))) {
        fail_with(ZOLTRA::fmt_sprintf("Atom [id:%d path:%s] deleted with unhandled constraints.", id, path.c_str()));
    }
    for (const CDB_ATOM_ITERM* iterm : atom->citerms()) {
        if (depot.has_target(CDB_CONSTRAINT_TARGET(iterm))) {
            fail_with(ZOLTRA::fmt_sprintf("Atom iterm [id:%d path:%s port:%s] deleted with unhandled constraints.", id,
                                          path.c_str(), iterm->get_port_symbol().cname()));
        }
    }
    for (const CDB_ATOM_OTERM* oterm : atom->coterms()) {
        if (depot.has_target(CDB_CONSTRAINT_TARGET(oterm))) {
            fail_with(ZOLTRA::fmt_sprintf("Atom oterm [id:%d path:%s port:%s] deleted with unhandled constraints.", id,
                                          path.c_str(), oterm->get_any_usage_as_symbol().cname()));
        }
    }
}

std::string input_line(const CDB_ATOM_ITERM* iterm) {
    const CDB_ATOM_NODE* atom = iterm->get_my_node();
    // Built on the first call and shared by later ones.
    static const DBS_TRANSLATOR translator;
    const char* type = atom != nullptr ? translator.get_debug_string_name(atom->get_atom_type()) : "";
    return ZOLTRA::fmt_sprintf("       node %s (%s)", path_of(atom).c_str(), type != nullptr ? type : "");
}

}  // namespace

// The inputs of `atom` whose own source is `oterm`, in the atom's input order.
std::vector<CDB_ATOM_ITERM*> get_list_of_iterms_driven_by_oterm_on_node(CDB_ATOM_OTERM* oterm, CDB_ATOM_NODE* atom) {
    // A fresh vector rather than a view of the atom's inputs, so callers can rewire the inputs
    // while they walk it. A null output or atom gives an empty list, which adopt_fanout relies on
    // when the old output does not exist.
    std::vector<CDB_ATOM_ITERM*> out;
    if (oterm == nullptr || atom == nullptr) return out;
    for (CDB_ATOM_ITERM* iterm : atom->iterms()) {
        if (iterm->get_source(CDB_TRAVERSE::RAW) == oterm) out.push_back(iterm);
    }
    return out;
}

// ---------------------------------------------------------------- deletion

bool AMM_ATOM_MOD_UTILITY_IMPL::delete_atom(CDB_ATOM_NODE* atom, bool defer, AMM_CONSTRAINT_STRATEGY strategy) {
    if (!disconnect_all_iterms(atom)) return false;
    return delete_atom_internal(atom, false, nullptr, defer, strategy);
}

// Common end of plain and merge deletion. The order matters: connections are checked first,
// callbacks then see the atom while it is still whole, constraints are settled while its terminals
// still exist, and only then is the atom flagged or destroyed. `survivor` reaches the callbacks
// only when `merged` is set.
bool AMM_ATOM_MOD_UTILITY_IMPL::delete_atom_internal(CDB_ATOM_NODE* atom, bool merged, CDB_ATOM_NODE* survivor,
                                                     bool defer, AMM_CONSTRAINT_STRATEGY strategy) {
    if (atom == nullptr) fail("atom", __LINE__);
    // There is no dry run of this step, unlike delete_oterm, which change_iterms_source_khd calls
    // in test mode for its verdict alone.
    if (m_test_mode) fail("This function cannot be called in test mode", __LINE__);
    for (const CDB_ATOM_ITERM* iterm : atom->citerms()) {
        check(!iterm->is_connected(true) || iterm->get_source(CDB_TRAVERSE::RAW) == nullptr,
              "!cdb_is_connected(curr_iterm, true) || !curr_iterm->get_source(CDB_TRAVERSE::LOCAL_W_VIRTUAL)",
              __LINE__);
    }
    // Copied out because delete_oterm below takes outputs off the atom, which must not happen
    // while atom->oterms() is being walked.
    std::vector<CDB_ATOM_OTERM*> outputs;
    for (CDB_ATOM_OTERM* oterm : atom->oterms()) {
        check(!oterm->has_fanout(CDB_TRAVERSE::RAW), "!curr_oterm->has_fanout(CDB_TRAVERSE::LOCAL_W_VIRTUAL)",
              __LINE__);
        outputs.push_back(oterm);
    }

    // Read now, while the outputs still exist. An atom without a preferred output reports the
    // enum's maximum, which stands for no port.
    const CDB_ATOM_OTERM* preferred = atom->get_preferred_oterm();
    const DB_OUTPUT_PORT_TYPE port =
        preferred != nullptr ? preferred->get_any_usage_as() : dsym_get_max_enum<DB_OUTPUT_PORT_TYPE>();
    for (const auto& [callback, owned] : m_callbacks) {
        callback->on_action(atom, merged ? survivor : nullptr, m_algorithm_type,
                            merged ? AMM_ACTION_MERGE_DELETE : AMM_ACTION_DELETE, port);
    }

    // An atom outside any netlist has no constraint store to settle.
    if (CDB_ATOM_NETLIST* netlist = atom->get_parent_netlist()) {
        CDB_CONSTRAINTS& store = *CDB_CONSTRAINTS_MGR::get(netlist);
        if (strategy == AMM_CONSTRAINT_STRATEGY_REMOVE) {
            AMM_CONSTRAINTS_TOOLS(store).delete_node_and_ports_from_all_constraints(atom);
        } else {
            // With any strategy other than REMOVE, a constraint still naming the atom or one of
            // its terminals ends the run here, before anything is freed.
            expect_unconstrained(store, atom);
        }
    }

    // A deferred atom has already been announced and had its constraints settled, so only its
    // removal is left. It stays allocated with its outputs in place, and pointers to it remain
    // valid until delete_flagged_atoms runs.
    if (defer) {
        atom->set_flags(CDB_ATOM_NODE::REMOVAL_MARK);
        m_flagged_atoms.push_back(atom);
        return true;
    }
    // EXPECT_NONE fits here because, for an atom in a netlist, the block above has already removed
    // the constraints on its outputs or shown that there are none.
    for (CDB_ATOM_OTERM* oterm : outputs) delete_oterm(oterm, true, AMM_CONSTRAINT_STRATEGY_EXPECT_NONE);
    // A netlist destroys its own nodes; an atom without one has no other owner here and is deleted
    // directly. Either way the caller's pointer is dead afterwards.
    if (CDB_ATOM_NETLIST* netlist = atom->get_parent_netlist()) {
        netlist->destroy_node(atom);
    } else {
        delete atom;
    }
    return true;
}

// Second half of a deferred deletion. It frees each atom that delete_atom_internal queued, so an
// atom may be queued only once and pointers to queued atoms must not be used after this call.
void AMM_ATOM_MOD_UTILITY_IMPL::delete_flagged_atoms() {
    GEN_PROFILE_BIN_SCOPE bin("AMM", "AMM_ATOM_MOD_UTILITY_IMPL::delete_flagged_atoms");
    // The bulk reset is used from two atoms up; a single atom goes straight to deletion. All atoms
    // are checked before the reset touches the first one.
    if (m_flagged_atoms.size() >= 2) {
        for (CDB_ATOM_NODE* atom : m_flagged_atoms) atom->check_is_modifiable_or_die();
        CDB_ATOM_NODE::bulk_reset_trait_values(m_flagged_atoms);
    }
    // Netlists already swept. With atoms a and b in one netlist and c in another, the first
    // netlist is swept at a and not again at b, and the second at c. Each sweep comes before the
    // first delete of an atom from that netlist.
    std::unordered_set<CDB_ATOM_NETLIST*> swept;
    for (CDB_ATOM_NODE* atom : m_flagged_atoms) {
        CDB_ATOM_NETLIST* netlist = atom->get_parent_netlist();
        if (netlist != nullptr && swept.insert(netlist).second) netlist->remove_flagged_nodes();
        delete atom;
    }
    // Swapping with an empty temporary also gives back the vector's memory, which clear() would
    // keep.
    std::vector<CDB_ATOM_NODE*>().swap(m_flagged_atoms);
}

// Works in two passes, so that a refusal for one atom comes before any atom has lost an input. The
// enum's maximum as `port_type` selects inputs of every port type.
bool AMM_ATOM_MOD_UTILITY_IMPL::delete_disconnected_iterms(const std::vector<CDB_ATOM_NODE*>& atoms,
                                                           DB_INPUT_PORT_TYPE port_type,
                                                           AMM_CONSTRAINT_STRATEGY strategy) {
    bool answer = true;
    for (CDB_ATOM_NODE* atom : atoms) {
        if (atom == nullptr) fail("atom", __LINE__);
        if (answer) answer = can_modify(atom);
        if (should_return(answer, "Cannot delete disconnected iterms", atom)) return answer;
    }
    const bool any_port = port_type == dsym_get_max_enum<DB_INPUT_PORT_TYPE>();
    for (CDB_ATOM_NODE* atom : atoms) {
        // Gathered first and removed afterwards, since removal changes the input list that this
        // loop walks.
        std::vector<CDB_ATOM_ITERM*> doomed;
        for (CDB_ATOM_ITERM* iterm : atom->iterms()) {
            if (iterm == nullptr) fail("iterm", __LINE__);
            if (iterm->get_my_node() == nullptr) fail("atom", __LINE__);
            // Inputs on ordered ports stay even when unconnected; the removal call used below is
            // the one for unordered terminals.
            if (iterm->is_connected(true) || is_ordered(atom, iterm->get_any_usage_as())) continue;
            if (any_port || iterm->is_used_as(port_type)) doomed.push_back(iterm);
        }
        for (CDB_ATOM_ITERM* iterm : doomed) {
            // The constraints go first, because the target is built from the input and needs it
            // alive.
            if (strategy == AMM_CONSTRAINT_STRATEGY_REMOVE && atom->get_parent_netlist() != nullptr) {
                AMM_CONSTRAINTS_TOOLS(*CDB_CONSTRAINTS_MGR::get(atom->get_parent_netlist()))
                    .delete_target_from_all_constraints(
                        CDB_CONSTRAINT_TARGET(static_cast<const CDB_ATOM_ITERM*>(iterm)));
            }
            // Removal takes an iterator, not a pointer, so the input is looked up again. Each
            // doomed input starts from a fresh iterator, as an earlier removal has changed the
            // list, and the loop breaks at once so that the used iterator is not advanced.
            for (auto it = CDB_ATOM_VALID_ITERM_ITER(*atom, true); it != CDB_ATOM_VALID_ITERM_ITER(*atom, false);
                 ++it) {
                if (*it == iterm) {
                    atom->remove_unordered_fanin_term(it);
                    break;
                }
            }
        }
    }
    return true;
}

// ---------------------------------------------------------------- source changes

bool AMM_ATOM_MOD_UTILITY_IMPL::verify_iterms_source_can_be_changed_and_get_local_iterms(
    const std::vector<CDB_ATOM_ITERM*>& iterms, CDB_ATOM_OTERM* old_oterm,
    std::vector<CDB_ATOM_ITERM*>& local_iterm_vec, const char** message) {
    check(local_iterm_vec.empty(), "local_iterm_vec.empty()", __LINE__);
    const std::unordered_set<const CDB_ATOM_ITERM*> asked(iterms.begin(), iterms.end());
    std::unordered_set<const CDB_ATOM_ITERM*> seen;
    bool all_direct = true;
    // Quick path: when each asked input hangs directly on `old_oterm`, the list itself is the
    // answer, less duplicates. One null or indirect entry abandons it.
    for (CDB_ATOM_ITERM* iterm : iterms) {
        if (iterm == nullptr || iterm->get_source(CDB_TRAVERSE::RAW) != old_oterm) {
            all_direct = false;
            break;
        }
        if (seen.insert(iterm).second) local_iterm_vec.push_back(iterm);
    }
    if (all_direct) return true;

    // The quick path may have stored some inputs before it gave up, so both sets are restarted.
    local_iterm_vec.clear();
    seen.clear();
    for (CDB_ATOM_ITERM* fanout : old_oterm->fanout(CDB_TRAVERSE::RAW)) {
        if (asked.count(fanout) != 0) {
            if (seen.insert(fanout).second) local_iterm_vec.push_back(fanout);
            continue;
        }
        // This fanout was not asked for by itself. If it has an equivalent output on the other
        // side of a boundary, the inputs beyond that output are compared with the request;
        // otherwise it stays where it is.
        CDB_ATOM_OTERM* equivalent = cdb_hier_get_equivalent_oterm(fanout);
        if (equivalent == nullptr) continue;
        std::vector<const CDB_ATOM_ITERM*> moved;
        std::vector<const CDB_ATOM_ITERM*> staying;
        for (const CDB_ATOM_ITERM* beyond : equivalent->fanout_flatten_w_virtual()) {
            (asked.count(beyond) != 0 ? moved : staying).push_back(beyond);
        }
        // None of the inputs beyond this boundary were asked for, so the port keeps its source.
        if (moved.empty()) continue;
        // All inputs beyond were asked for, so the boundary input is moved in their place.
        if (staying.empty()) {
            if (seen.insert(fanout).second) local_iterm_vec.push_back(fanout);
            continue;
        }
        msg_vdebug_impl(MSG_D_LEVEL_2, "AMM::change_iterms_source() Error at fanout through hier oterm: %s",
                        path_of(equivalent->get_my_node()).c_str());
        msg_vdebug_impl(MSG_D_LEVEL_2, "... The following iterms are asked to be moved:");
        for (const CDB_ATOM_ITERM* i : moved) msg_vdebug_impl(MSG_D_LEVEL_2, "%s", input_line(i).c_str());
        msg_vdebug_impl(MSG_D_LEVEL_2, "... The following iterms are not being moved ... but must be moved together:");
        for (const CDB_ATOM_ITERM* i : staying) msg_vdebug_impl(MSG_D_LEVEL_2, "%s", input_line(i).c_str());
        // The message is a string literal, so the pointer stays good after this method returns.
        if (message != nullptr) {
            *message =
                "Cannot change all the iterm's sources.  One or more iterms is in another partition.  In such a case, "
                "either all of the iterm's fed through a boundary port have to be on the list of iterms to change, or "
                "none of them";
        }
        local_iterm_vec.clear();
        return false;
    }
    return true;
}

bool AMM_ATOM_MOD_UTILITY_IMPL::change_iterms_source(const std::vector<CDB_ATOM_ITERM*>& iterms,
                                                     CDB_ATOM_OTERM* old_oterm, CDB_ATOM_OTERM* new_oterm,
                                                     bool* old_oterm_deleted) {
    return change_iterms_source_khd(iterms, old_oterm, new_oterm, old_oterm_deleted);
}

// Does the work for the other overloads: verify, rewire each input, then drop the old output if
// nothing hangs on it any more. An empty list succeeds before the outputs are looked at, so they
// may be null in that case only.
bool AMM_ATOM_MOD_UTILITY_IMPL::change_iterms_source_khd(const std::vector<CDB_ATOM_ITERM*>& iterms,
                                                         CDB_ATOM_OTERM* old_oterm, CDB_ATOM_OTERM* new_oterm,
                                                         bool* old_oterm_deleted) {
    // Set before the first return, so the caller's flag is defined on each path.
    if (old_oterm_deleted != nullptr) *old_oterm_deleted = false;
    if (iterms.empty()) return true;
    if (old_oterm == nullptr) fail("old_oterm", __LINE__);
    CDB_ATOM_NODE* old_src_atom = old_oterm->get_my_node();
    if (old_src_atom == nullptr) fail("old_src_atom", __LINE__);
    CDB_ATOM_NODE* new_src_atom = new_oterm != nullptr ? new_oterm->get_my_node() : nullptr;
    if (new_src_atom == nullptr) fail("new_src_atom", __LINE__);

    std::vector<CDB_ATOM_ITERM*> local;
    const char* message = nullptr;
    bool answer = false;
    // A move across netlists is refused with a message, not treated as an internal error, as
    // `answer` is still false in the other branch.
    if (old_src_atom->get_parent_netlist() == new_src_atom->get_parent_netlist()) {
        answer = verify_iterms_source_can_be_changed_and_get_local_iterms(iterms, old_oterm, local, &message);
        if (answer) {
            for (const CDB_ATOM_ITERM* iterm : local) {
                check(iterm->get_my_node()->get_parent_netlist() == old_src_atom->get_parent_netlist(),
                      "iterms have to be in the same partition as the old oterm. This is probably a failure in "
                      "verify_iterms_source_can_be_changed_and_get_local_iterms",
                      __LINE__);
            }
        }
    } else {
        message = "oterms are in different netlists";
    }
    // Up to here nothing has been rewired, so leaving now keeps all connections as they were.
    if (should_return(answer, message, nullptr)) return answer;

    // Walks the verified list, not `iterms`: an entry can be a boundary input that stands for
    // several asked ones.
    for (CDB_ATOM_ITERM* iterm : local) {
        check(iterm != nullptr, "iterm", __LINE__);
        // Tested again on each turn, because callbacks have run since the list was verified.
        check(iterm->get_source(CDB_TRAVERSE::RAW) == old_oterm, "oterm == old_oterm", __LINE__);
        // The old source is taken off before the new one is attached. Callbacks follow once the
        // input is connected again, for its owner, the old source and the new source in turn; the
        // owner gets the enum's maximum because none of its outputs changed.
        iterm->remove_fanin();
        new_oterm->insert_fanout(iterm);
        invoke_callbacks(iterm->get_my_node(), nullptr, AMM_ACTION_MODIFY, dsym_get_max_enum<DB_OUTPUT_PORT_TYPE>());
        invoke_callbacks(old_src_atom, nullptr, AMM_ACTION_MODIFY, old_oterm->get_any_usage_as());
        invoke_callbacks(new_src_atom, nullptr, AMM_ACTION_MODIFY, new_oterm->get_any_usage_as());
    }

    bool deleted = false;
    // Flattened fanout counts here, so an output that still feeds something through a boundary is
    // kept.
    if (!AMM::has_fanout_flatten_with_virtual(*old_oterm)) {
        // The first delete_oterm call is made in test mode to learn whether deletion is allowed.
        // The previous mode is put back before the real call, which would otherwise also run as a
        // test.
        const bool was_test_mode = m_test_mode;
        m_test_mode = true;
        const bool may_delete = delete_oterm(old_oterm, false, AMM_CONSTRAINT_STRATEGY_EXPECT_NONE);
        m_test_mode = was_test_mode;
        // The atom's preferred output is kept even when it could be deleted.
        if (may_delete && old_oterm != old_src_atom->get_preferred_oterm()) {
            delete_oterm(old_oterm, false, AMM_CONSTRAINT_STRATEGY_EXPECT_NONE);
            deleted = true;
        }
    }
    // When this is true, `old_oterm` no longer exists and the caller must not touch it.
    if (old_oterm_deleted != nullptr) *old_oterm_deleted = deleted;
    return true;
}

// Finds the common old output by itself. All inputs must lead to the same one, in the netlist of
// `new_oterm`; mixed sources end the run instead of returning false.
bool AMM_ATOM_MOD_UTILITY_IMPL::change_iterms_source(const std::vector<CDB_ATOM_ITERM*>& iterms,
                                                     CDB_ATOM_OTERM* new_oterm, bool* old_oterm_deleted) {
    if (!m_is_khd) fail("m_is_khd", __LINE__);
    if (new_oterm == nullptr) fail("new_oterm", __LINE__);
    CDB_ATOM_NODE* new_src_atom = new_oterm->get_my_node();
    CDB_ATOM_OTERM* old_oterm = nullptr;
    for (CDB_ATOM_ITERM* iterm : iterms) {
        if (iterm == nullptr) fail("iterm != 0", __LINE__);
        CDB_ATOM_OTERM* oterm = iterm->get_source_flatten_w_virtual();
        if (oterm == nullptr) fail("oterm", __LINE__);
        // The flattened source may lie in another netlist, when the input is fed through a
        // boundary. The direct source is then used, and that one must share the new output's
        // netlist.
        if (oterm->get_my_node()->get_parent_netlist() != new_src_atom->get_parent_netlist()) {
            oterm = iterm->get_source(CDB_TRAVERSE::RAW);
            if (oterm == nullptr) fail("oterm", __LINE__);
            check(oterm->get_my_node()->get_parent_netlist() == new_src_atom->get_parent_netlist(),
                  "src_atom->get_parent_netlist() == new_src_atom->get_parent_netlist()", __LINE__);
        }
        if (old_oterm == nullptr) old_oterm = oterm;
        check(oterm == old_oterm,
              "AMM_ATOM_MOD_UTILITY_IMPL::change_iterms_source() all iterms to be driven by the same oterm", __LINE__);
    }
    if (old_oterm_deleted != nullptr) *old_oterm_deleted = false;
    // Null only when the list was empty, since each input above either yields a source or ends the
    // run. There is nothing to move, which counts as success.
    if (old_oterm == nullptr) return true;
    return change_iterms_source_khd(iterms, old_oterm, new_oterm, old_oterm_deleted);
}

// Moves inputs from one atom to another of the same type, matching outputs by port type and index.
// The inputs may hang on several outputs of the old atom, but not on several atoms. All are sorted
// into groups first and moved group by group afterwards.
bool AMM_ATOM_MOD_UTILITY_IMPL::change_iterms_source(const std::vector<CDB_ATOM_ITERM*>& iterms,
                                                     CDB_ATOM_NODE* new_src_atom) {
    if (new_src_atom == nullptr) fail("new_src_atom", __LINE__);
    CDB_ATOM_NODE* old_src_atom = nullptr;
    std::vector<CDB_ATOM_OTERM*> order;
    std::unordered_map<CDB_ATOM_OTERM*, CDB_ATOM_OTERM*> oterm_map;
    std::unordered_map<CDB_ATOM_OTERM*, std::vector<CDB_ATOM_ITERM*>> groups;
    for (CDB_ATOM_ITERM* iterm : iterms) {
        if (iterm == nullptr) fail("iterm != 0", __LINE__);
        CDB_ATOM_OTERM* old_oterm = iterm->get_source(CDB_TRAVERSE::RAW);
        if (old_oterm == nullptr) fail("old_oterm", __LINE__);
        const DB_OUTPUT_PORT_TYPE port = old_oterm->get_any_usage_as();
        check(port < dsym_get_max_enum<DB_OUTPUT_PORT_TYPE>(), "port_type < dsym_get_max_enum<DB_OUTPUT_PORT_TYPE>()",
              __LINE__);
        const unsigned short index = old_oterm->get_literal_index();
        CDB_ATOM_NODE* driving_atom = old_oterm->get_my_node();
        if (driving_atom == nullptr) fail("driving_atom", __LINE__);
        // The type is compared once, at the first input, which is enough because each later input
        // must have the same driving atom.
        if (old_src_atom == nullptr) {
            old_src_atom = driving_atom;
            check(old_src_atom->get_atom_type() == new_src_atom->get_atom_type(),
                  "old_src_atom->get_atom_type() == new_src_atom->get_atom_type()", __LINE__);
        }
        check(old_src_atom == driving_atom, "old_src_atom == driving_atom", __LINE__);

        CDB_ATOM_OTERM* new_oterm = new_src_atom->get_output_term_by_type(port, index);
        // A matching output that the new atom lacks is created on demand. A failure returns before
        // any input has been moved.
        if (new_oterm == nullptr) {
            if (!create_oterm(&new_oterm, new_src_atom, port, index, nullptr)) return false;
            if (new_oterm == nullptr) fail("new_oterm", __LINE__);
        }
        // emplace keeps the first pairing. If inputs i and j hang on one old output and k on
        // another, `order` gets two entries and the groups are {i, j} and {k}.
        const auto [it, fresh] = oterm_map.emplace(old_oterm, new_oterm);
        check(it->second == new_oterm, "oterm_map[old_oterm] == new_oterm", __LINE__);
        if (fresh) order.push_back(old_oterm);
        groups[old_oterm].push_back(iterm);
    }
    bool answer = true;
    // Follows `order` because iterating an unordered_map has no defined sequence; groups move in
    // the order their outputs were first met.
    for (CDB_ATOM_OTERM* old_oterm : order) {
        const std::vector<CDB_ATOM_ITERM*>& group = groups[old_oterm];
        check(!group.empty(), "oterm_fanout.size() > 0", __LINE__);
        // The whole group moves in one call, which may delete the old output at its end. From then
        // on its pointer serves only as a map key. A refusal stops the loop, and groups moved
        // earlier stay moved.
        answer = change_iterms_source(group, oterm_map[old_oterm], nullptr);
        if (!answer) break;
    }
    return answer;
}

// A list of one follows the same partition rule: an input behind a boundary port that also feeds
// others is refused.
bool AMM_ATOM_MOD_UTILITY_IMPL::change_iterm_source(CDB_ATOM_ITERM* iterm, CDB_ATOM_OTERM* old_oterm,
                                                    CDB_ATOM_OTERM* new_oterm, bool* old_oterm_deleted) {
    return change_iterms_source(std::vector<CDB_ATOM_ITERM*>{iterm}, old_oterm, new_oterm, old_oterm_deleted);
}

bool AMM_ATOM_MOD_UTILITY_IMPL::change_iterm_source(CDB_ATOM_ITERM* iterm, CDB_ATOM_OTERM* new_oterm,
                                                    bool* old_oterm_deleted) {
    return change_iterms_source(std::vector<CDB_ATOM_ITERM*>{iterm}, new_oterm, old_oterm_deleted);
}

bool AMM_ATOM_MOD_UTILITY_IMPL::change_iterm_source(CDB_ATOM_ITERM* iterm, CDB_ATOM_NODE* new_src_atom) {
    return change_iterms_source(std::vector<CDB_ATOM_ITERM*>{iterm}, new_src_atom);
}

// Hands the fanout of one output to another, or just the part that enters `only_atom` when that is
// given. A null `old_oterm` moves nothing and succeeds, but `new_oterm` must exist even then.
bool AMM_ATOM_MOD_UTILITY_IMPL::adopt_fanout(CDB_ATOM_OTERM* old_oterm, CDB_ATOM_OTERM* new_oterm,
                                             CDB_ATOM_NODE* only_atom) {
    std::vector<CDB_ATOM_ITERM*> moving;
    if (only_atom == nullptr) {
        if (old_oterm != nullptr) {
            // Copied, because the move takes inputs out of this very fanout.
            for (CDB_ATOM_ITERM* iterm : old_oterm->fanout(CDB_TRAVERSE::RAW)) moving.push_back(iterm);
        }
    } else {
        moving = get_list_of_iterms_driven_by_oterm_on_node(old_oterm, only_atom);
    }
    // Read before the move, which can delete `old_oterm`.
    HDB_INSTANCE_NAME* old_name = old_oterm != nullptr ? old_oterm->get_instance_name() : nullptr;
    bool deleted = false;
    const bool answer = change_iterms_source(moving, new_oterm, &deleted);
    // The new output takes over the old name only if the old output is really gone, so the two
    // never share it, and only if its present name is derived from the old one.
    if (answer && deleted && old_name != nullptr && new_oterm != nullptr && new_oterm->get_instance_name() != nullptr &&
        is_derived_iname(old_name, new_oterm->get_instance_name())) {
        new_oterm->set_instance_name(old_name);
    }
    return answer;
}

// Outputs are looked up and not created: a missing old output means nothing to move, while a
// missing new one ends the run.
bool AMM_ATOM_MOD_UTILITY_IMPL::adopt_fanout(CDB_ATOM_NODE* old_atom, DB_OUTPUT_PORT_TYPE old_port,
                                             unsigned short old_idx, CDB_ATOM_NODE* new_atom,
                                             DB_OUTPUT_PORT_TYPE new_port, unsigned short new_idx,
                                             CDB_ATOM_NODE* only_atom) {
    if (old_atom == nullptr) fail("old_atom", __LINE__);
    if (new_atom == nullptr) fail("new_atom", __LINE__);
    return adopt_fanout(old_atom->get_output_term_by_type(old_port, old_idx),
                        new_atom->get_output_term_by_type(new_port, new_idx), only_atom);
}

bool AMM_ATOM_MOD_UTILITY_IMPL::adopt_fanout(CDB_ATOM_NODE* old_atom, DB_OUTPUT_PORT_TYPE old_port,
                                             CDB_ATOM_NODE* new_atom, DB_OUTPUT_PORT_TYPE new_port,
                                             CDB_ATOM_NODE* only_atom) {
    return adopt_fanout(old_atom, old_port, 0, new_atom, new_port, 0, only_atom);
}

// Moves just the inputs of `dst_atom` that hang on index 0 of the given port. The target output is
// chosen by the atom overload of change_iterms_source, so the new atom must have the same type as
// the original and gets the output if it lacks it.
bool AMM_ATOM_MOD_UTILITY_IMPL::migrate_fanout(CDB_ATOM_NODE* orig_src_atom, DB_OUTPUT_PORT_TYPE port,
                                               CDB_ATOM_NODE* new_src_atom, CDB_ATOM_NODE* dst_atom) {
    if (orig_src_atom == nullptr) fail("orig_src_atom", __LINE__);
    check(port < dsym_get_max_enum<DB_OUTPUT_PORT_TYPE>(), "oterm_port_type < dsym_get_max_enum<DB_OUTPUT_PORT_TYPE>()",
          __LINE__);
    if (new_src_atom == nullptr) fail("new_src_atom", __LINE__);
    if (dst_atom == nullptr) fail("dst_atom", __LINE__);
    CDB_ATOM_OTERM* orig_src_oterm = orig_src_atom->get_output_term_by_type(port, 0);
    if (orig_src_oterm == nullptr) fail("orig_src_oterm", __LINE__);
    const std::vector<CDB_ATOM_ITERM*> iterm_list =
        get_list_of_iterms_driven_by_oterm_on_node(orig_src_oterm, dst_atom);
    // Unlike adopt_fanout, finding nothing to move is an internal error here: the caller must know
    // that `dst_atom` is driven by this output.
    check(!iterm_list.empty(), "!iterm_list.empty()", __LINE__);
    return change_iterms_source(iterm_list, new_src_atom);
}

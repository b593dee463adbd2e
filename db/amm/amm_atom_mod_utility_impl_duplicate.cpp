// The atom modification utility: duplication of atoms and cloning of output
// terminals.
#include <map>

#include "db/amm/amm_atom_mod_manager.h"
#include "db/amm/amm_atom_mod_tdb_checks.h"
#include "db/amm/amm_atom_mod_utility_impl.h"
#include "db/amm/amm_constraints_tools.h"
#include "db/cdb_atom/cdb_atom_iterm.h"
#include "db/cdb_atom/cdb_atom_netlist.h"
#include "db/cdb_atom/cdb_atom_oterm.h"
#include "platform/cfg/cfg.h"
#include "platform/hdb/hdb_instance_name.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/zoltra/zoltra_fmt.h"
#include "suite/cut/cut_lcell_util.h"

namespace {

constexpr const char* SOURCE_UNIT = "db/amm/amm_atom_mod_util_impl";

// Callers hand in their own __LINE__, so a report carries the line of the failed condition, not of
// this helper.
[[noreturn]] void fail(const char* condition, int line) {
    MSG_INTERNAL_ERROR::report(condition, "AMM", SOURCE_UNIT, line);
}
inline void check(bool condition, const char* text, int line) {
    if (!condition) fail(text, line);
}
[[noreturn]] void fail_in_test_mode(const char* parameter, int line) {
    MSG_INTERNAL_ERROR::report(
        ZOLTRA::fmt_sprintf("This function cannot be called in test mode with the following parameters: %s", parameter),
        "AMM", SOURCE_UNIT, line);
}

// An input with neither a source nor a connection is dangling and answers false.
bool is_tied_to_constant(const CDB_ATOM_ITERM* iterm) {
    return iterm->get_source(CDB_TRAVERSE::RAW) == nullptr && iterm->is_connected(true);
}

// Whether a name handed in for a duplicate names it; read once per process.
bool use_new_iname_for_atom_name() {
    static const bool on = cfg_is_on("duplicate_oterm_use_new_iname_for_atom_name", true);
    return on;
}

}  // namespace

// atom_idx_map gives the position of orig in the caller's list, and its copy sits at the same
// position in duplicates: for originals {A, B}, B maps to 1 and yields duplicates[1]. An unknown
// atom, an index past the end or a null entry ends in an internal error, so callers get a non-null
// pointer.
CDB_ATOM_NODE* find_duplicate_from_orig(CDB_ATOM_NODE* orig, const std::map<CDB_ATOM_NODE*, unsigned int>& atom_idx_map,
                                        const std::vector<CDB_ATOM_NODE*>& duplicates) {
    if (orig == nullptr) fail("orig_atom", __LINE__);
    const auto orig_it = atom_idx_map.find(orig);
    check(orig_it != atom_idx_map.end(), "orig_it != atom_idx_map.end()", __LINE__);
    const unsigned idx = orig_it->second;
    check(idx < duplicates.size(), "idx < duplicate_atoms.size()", __LINE__);
    CDB_ATOM_NODE* dup = duplicates[idx];
    if (dup == nullptr) fail("dup_dst_atom", __LINE__);
    return dup;
}

// A null name still goes in as a one-entry list, because the list form wants as many names as
// originals; clone_single_atom then synthesizes one. In test mode there may be no duplicate, so
// the answer is returned before the size check.
bool AMM_ATOM_MOD_UTILITY_IMPL::duplicate_atom(CDB_ATOM_NODE* orig, CDB_ATOM_NODE** dup_out, HDB_INSTANCE_NAME* name) {
    if (m_test_mode && dup_out != nullptr) fail_in_test_mode("dup_atom_ptr", __LINE__);
    std::vector<CDB_ATOM_NODE*> duplicates;
    std::vector<HDB_INSTANCE_NAME*> names{name};
    const bool answer = duplicate_atoms(std::vector<CDB_ATOM_NODE*>{orig}, duplicates, {}, &names);
    if (m_test_mode) return answer;
    check(duplicates.size() == 1, "dup_atom_vec.size() == 1", __LINE__);
    if (dup_out != nullptr) *dup_out = answer ? duplicates[0] : nullptr;
    return answer;
}

// The stages must keep this order: checks, cloning, rewiring among the duplicates, then moving the
// listed fanout inputs. duplicates must arrive empty and is filled in the order of originals,
// which find_duplicate_from_orig relies on. names may be null or hold one entry, possibly null,
// per original. A driven input in fanout_iterms must have one of the originals as its driver.
bool AMM_ATOM_MOD_UTILITY_IMPL::duplicate_atoms(const std::vector<CDB_ATOM_NODE*>& originals,
                                                std::vector<CDB_ATOM_NODE*>& duplicates,
                                                const std::vector<CDB_ATOM_ITERM*>& fanout_iterms,
                                                std::vector<HDB_INSTANCE_NAME*>* names) {
    check(duplicates.empty(), "dup_atom_vec.empty()", __LINE__);
    check(!originals.empty(), "NUM_ATOMS > 0", __LINE__);
    std::map<CDB_ATOM_NODE*, unsigned int> atom_idx_map;
    for (unsigned i = 0; i < originals.size(); ++i) atom_idx_map[originals[i]] = i;

    // The whole list is examined before the first clone is made, so a refusal of one atom is known
    // while nothing has been duplicated yet.
    bool allowed = can_modify(&originals);
    const char* what = "Cannot duplicate: atom is don't-touch";
    if (allowed) {
        for (CDB_ATOM_NODE* orig : originals) {
            if (orig == nullptr) fail("orig_atom", __LINE__);
            if (!is_legal_to_duplicate(orig)) {
                allowed = false;
                what = "Cannot duplicate: illegal topology";
                break;
            }
        }
    }
    if (should_return(allowed, what, originals.front())) return allowed;
    check(names == nullptr || names->size() == originals.size(), "orig_atom_vec.size() == new_inames_vec->size()",
          __LINE__);

    for (unsigned i = 0; i < originals.size(); ++i) {
        CDB_ATOM_NODE* orig = originals[i];
        if (orig == nullptr) fail("orig_atom", __LINE__);
        CDB_ATOM_NODE* dup = clone_single_atom(orig, names != nullptr ? (*names)[i] : nullptr);
        if (dup == nullptr) fail("new_atom", __LINE__);
        duplicates.push_back(dup);
        const CDB_ATOM_OTERM* preferred = dup->get_preferred_oterm();
        const DB_OUTPUT_PORT_TYPE port =
            preferred != nullptr ? preferred->get_any_usage_as() : dsym_get_max_enum<DB_OUTPUT_PORT_TYPE>();
        // Callbacks run while this duplicate still has the drivers of its original and before
        // fanout is moved to it, so they see neither kind of rewiring.
        for (const auto& [callback, owned] : m_callbacks) {
            callback->on_action(dup, orig, m_algorithm_type, AMM_ACTION_DUPLICATE, port);
        }
        if (m_debug) {
            msg_vdebug_impl(MSG_D_LEVEL_2, "AMM: Duplicated ORIG_ATOM ID=%d to DUP_ATOM ID=%d",
                            static_cast<int>(orig->get_id()), static_cast<int>(dup->get_id()));
        }
    }

    // Duplicates drive duplicates where originals drive originals.
    if (originals.size() >= 2) {
        // Example: A at index 0 drives B at index 1, so the copy of B starts out driven by A. The
        // input of B is collected, its counterpart on duplicates[1] is found by usage and literal
        // index, and that counterpart is switched to duplicates[0]. A single original skips this,
        // so the copy of an atom that feeds itself keeps the original as driver.
        std::vector<CDB_ATOM_ITERM*> internal;
        for (const auto& [orig, index] : atom_idx_map) {
            for (CDB_ATOM_ITERM* iterm : orig->iterms()) {
                const CDB_ATOM_OTERM* source = iterm->get_source(CDB_TRAVERSE::RAW);
                if (source != nullptr && atom_idx_map.count(source->get_my_node()) != 0) internal.push_back(iterm);
            }
        }
        for (CDB_ATOM_ITERM* orig_iterm : internal) {
            check(orig_iterm->get_port_type() != dsym_get_max_enum<DB_INPUT_PORT_TYPE>(),
                  "iterm_type != dsym_get_max_enum<DB_INPUT_PORT_TYPE>()", __LINE__);
            CDB_ATOM_NODE* orig_dst_atom = orig_iterm->get_my_node();
            if (orig_dst_atom == nullptr) fail("orig_dst_atom", __LINE__);
            CDB_ATOM_NODE* dup_dst_atom = find_duplicate_from_orig(orig_dst_atom, atom_idx_map, duplicates);
            CDB_ATOM_ITERM* dup_iterm =
                dup_dst_atom->get_input_term_by_type(get_usage(orig_iterm), orig_iterm->get_literal_index());
            if (dup_iterm == nullptr) fail("dup_iterm", __LINE__);
            CDB_ATOM_OTERM* orig_src_oterm = orig_iterm->get_source(CDB_TRAVERSE::RAW);
            check(orig_src_oterm == dup_iterm->get_source(CDB_TRAVERSE::RAW), "orig_src_oterm == dup_src_oterm",
                  __LINE__);
            if (orig_src_oterm == nullptr) {
                check(is_tied_to_constant(orig_iterm), "orig_iterm->is_vcc_or_gnd()", __LINE__);
                check(is_tied_to_constant(dup_iterm), "dup_iterm->is_vcc_or_gnd()", __LINE__);
                continue;
            }
            CDB_ATOM_NODE* orig_src_atom = orig_src_oterm->get_my_node();
            if (orig_src_atom == nullptr) fail("orig_src_atom", __LINE__);
            change_iterm_source(dup_iterm, find_duplicate_from_orig(orig_src_atom, atom_idx_map, duplicates));
        }
    }

    // Must follow the rewiring of the duplicates. If a listed input belongs to an original, moving
    // it first would give it a duplicate as driver; the block above looks for drivers among the
    // originals, would miss it, and the copy of that atom would stay on the original driver.
    for (CDB_ATOM_ITERM* iterm : fanout_iterms) {
        if (iterm == nullptr) fail("curr_iterm", __LINE__);
        check(iterm->get_port_type() != dsym_get_max_enum<DB_INPUT_PORT_TYPE>(),
              "iterm_type != dsym_get_max_enum<DB_INPUT_PORT_TYPE>()", __LINE__);
        if (iterm->get_my_node() == nullptr) fail("dst_atom", __LINE__);
        CDB_ATOM_OTERM* source = iterm->get_source(CDB_TRAVERSE::RAW);
        if (source == nullptr) continue;
        CDB_ATOM_NODE* orig_src_atom = source->get_my_node();
        if (orig_src_atom == nullptr) fail("orig_src_atom", __LINE__);
        change_iterm_source(iterm, find_duplicate_from_orig(orig_src_atom, atom_idx_map, duplicates));
    }
    return allowed;
}

// Turns fanout atoms into the inputs driven by one of originals, which is what the other form
// takes. An original may be listed once, as the check enforces. List each fanout atom once too: a
// repeated input would be looked up again when its driver is already a duplicate, which the map
// does not hold.
bool AMM_ATOM_MOD_UTILITY_IMPL::duplicate_atoms(const std::vector<CDB_ATOM_NODE*>& originals,
                                                std::vector<CDB_ATOM_NODE*>& duplicates,
                                                const std::vector<CDB_ATOM_NODE*>& fanout_atoms,
                                                bool only_with_fanout) {
    std::map<CDB_ATOM_NODE*, unsigned> orig_atom_to_fanout_hash;
    for (CDB_ATOM_NODE* atom : originals) {
        check(orig_atom_to_fanout_hash.find(atom) == orig_atom_to_fanout_hash.end(),
              "orig_atom_to_fanout_hash.find(atom) == orig_atom_to_fanout_hash.end()", __LINE__);
        orig_atom_to_fanout_hash[atom] = 0;
    }
    std::vector<CDB_ATOM_ITERM*> moving;
    for (CDB_ATOM_NODE* fanout_atom : fanout_atoms) {
        for (CDB_ATOM_ITERM* iterm : fanout_atom->iterms()) {
            const CDB_ATOM_OTERM* source = iterm->get_source(CDB_TRAVERSE::RAW);
            if (source == nullptr) continue;
            const auto it = orig_atom_to_fanout_hash.find(source->get_my_node());
            if (it == orig_atom_to_fanout_hash.end()) continue;
            ++it->second;
            moving.push_back(iterm);
        }
    }
    if (!only_with_fanout) {
        if (originals.empty()) return true;
        return duplicate_atoms(originals, duplicates, moving, nullptr);
    }
    // With counts of 2, 0 and 1 for A, B and C, kept is {A, C} and duplicates gets two entries, so
    // the caller cannot index it by positions in originals. Each input in moving raised the count
    // of its driver above 0, so that driver is in kept and the later lookup finds it.
    std::vector<CDB_ATOM_NODE*> kept;
    for (CDB_ATOM_NODE* atom : originals) {
        if (orig_atom_to_fanout_hash[atom] > 0) kept.push_back(atom);
    }
    if (kept.empty()) return true;
    return duplicate_atoms(kept, duplicates, moving, nullptr);
}

// Copies the atom with its properties and drivers, but moves no fanout, which is left to
// duplicate_atoms. name may be null.
CDB_ATOM_NODE* AMM_ATOM_MOD_UTILITY_IMPL::clone_single_atom(CDB_ATOM_NODE* orig, HDB_INSTANCE_NAME* name) {
    if (orig == nullptr) fail("orig_atom", __LINE__);
    if (m_debug) msg_vdebug_impl(MSG_D_LEVEL_2, "AMM_ATOM_MOD_UTILITY_IMPL: Cloning atom: %d:", orig->get_id());

    CDB_ATOM_NODE* clone = nullptr;
    orig->clone_node(nullptr, &clone, static_cast<CDB_NET_NODE::CLONE_TYPE>(0));
    if (clone == nullptr) fail("new_atom", __LINE__);
    if (!CDB_ATOM_NODE::is_id_manipulation_forbidden()) {
        clone->set_id(CDB_ATOM_NODE::get_next_id() - 1);
    } else {
        clone->reset_id();
    }
    clone_cga_properties(orig, clone);
    clone->set_location(static_cast<DEV_ELEMENT_ENUM>(0), 0xFFFFFFFFu);
    // Has to precede the removal of outputs, which reaches the constraint store through the
    // clone's parent netlist. An original outside a netlist leaves its clone outside as well.
    if (CDB_ATOM_NETLIST* netlist = orig->get_parent_netlist()) set_netlist_for_atom_internal(clone, netlist);

    for (const CDB_ATOM_OTERM* oterm : clone->coterms()) {
        check(!AMM::has_fanout_flatten_with_virtual(*oterm), "AMM::has_fanout_flatten_with_virtual(*new_atom) == false",
              __LINE__);
    }
    if (m_debug_dump && m_atom_dumper != nullptr) {
        m_dump_stream << "DUP Atom before deleting oterms :\n";
        m_atom_dumper->dump_atom(m_dump_stream, clone);
        m_dump_stream.flush();
    }
    CDB_ATOM_OTERM* preferred = clone->get_preferred_oterm();
    if (preferred == nullptr) fail("preferred_oterm", __LINE__);

    // Only the preferred terminal and the observable ones are kept.
    for (bool dropped = true; dropped;) {
        dropped = false;
        for (CDB_ATOM_OTERM* oterm : clone->oterms()) {
            check(!AMM::has_fanout_flatten_with_virtual(*oterm), "!AMM::has_fanout_flatten_with_virtual(*oterm)",
                  __LINE__);
            if (oterm == preferred || clone->is_observable(oterm->get_any_usage_as())) continue;
            // The constraint target is built from the terminal, so it must leave the store while
            // the terminal still exists. The deletion then runs with the strategy that expects no
            // constraints.
            if (CDB_ATOM_NETLIST* netlist = clone->get_parent_netlist()) {
                AMM_CONSTRAINTS_TOOLS(*CDB_CONSTRAINTS_MGR::get(netlist))
                    .delete_target_from_all_constraints(
                        CDB_CONSTRAINT_TARGET(static_cast<const CDB_ATOM_OTERM*>(oterm)));
            }
            delete_oterm(oterm, false, AMM_CONSTRAINT_STRATEGY_EXPECT_NONE);
            dropped = true;
            // Deleting can alter the list this loop walks, so the walk starts anew each time. With
            // outputs P, X and Y, where P is preferred and nothing is observable, three passes
            // run: one drops X, one drops Y, and the last finds nothing and ends the outer loop.
            break;
        }
    }
    check(clone->get_preferred_oterm() == preferred, "Atom corrupted during duplication", __LINE__);

    for (CDB_ATOM_OTERM* oterm : clone->oterms()) {
        if (!clone->is_observable(oterm->get_any_usage_as())) continue;
        CDB_ATOM_OTERM* orig_oterm =
            orig->get_output_term_by_type(oterm->get_any_usage_as(), oterm->get_literal_index());
        if (orig_oterm == nullptr) fail("orig_oterm", __LINE__);
        HDB_INSTANCE_NAME* orig_iname = orig_oterm->get_instance_name();
        if (orig_iname == nullptr) fail("orig_iname", __LINE__);
        // Names are compared as pointers: an output without a name, or still holding the name
        // object of the original output, gets a fresh one. An observable preferred output is named
        // here too, but that name is replaced further down.
        if (oterm->get_instance_name() == nullptr || oterm->get_instance_name() == orig_iname) {
            HDB_INSTANCE_NAME* new_iname =
                create_unique_synthesized_name(orig_oterm, m_duplication_suffix.c_str(), true);
            if (new_iname == nullptr) fail("new_iname", __LINE__);
            oterm->set_instance_name(new_iname);
        }
    }

    duplicate_iterms(orig, clone);
    if (orig->is_modal()) clone->set_mode(orig->get_mode());

    // A supplied name goes to both the atom and its preferred output. With the setting off it is
    // ignored, and names are synthesized as if none had been given.
    if (name != nullptr && use_new_iname_for_atom_name()) {
        clone->set_instance_name(name);
        preferred->set_instance_name(name);
    } else {
        HDB_INSTANCE_NAME* atom_iname = create_unique_synthesized_name(orig, m_duplication_suffix.c_str(), true);
        if (atom_iname == nullptr) fail("atom_iname", __LINE__);
        clone->set_instance_name(atom_iname);
        CDB_ATOM_OTERM* orig_preferred = orig->get_preferred_oterm();
        if (orig_preferred == nullptr) fail("orig_preferred_oterm", __LINE__);
        // The clone mirrors the naming of the original. Where atom and preferred output hold the
        // same name object, the copies share one new name; where they differ, the output gets its
        // own, derived from the original output.
        if (orig_preferred->get_instance_name() != orig->get_instance_name()) {
            preferred->set_instance_name(
                create_unique_synthesized_name(orig_preferred, m_duplication_suffix.c_str(), true));
        } else {
            preferred->set_instance_name(atom_iname);
        }
    }
    // The entry is made from the names, so this has to stay after the clone has received its final
    // one.
    if (m_netlist != nullptr) {
        m_netlist->add_new_atom_to_created_from_map(clone->get_instance_name(), orig->get_instance_name());
    }
    if (m_amm_mod_manager != nullptr) m_amm_mod_manager->update_atom_mod_info_for_duplicated_atom(clone, orig);

    if (orig->is_lcell_comb()) {
        const unsigned inputs = CUT_LCELL_UTIL::max_lutmask_inputs(m_family);
        // The mask is read from orig and not from the clone, whose outputs have been pruned and
        // may lack the terminal asked for below. The family decides whether it comes from that
        // terminal or from the utility function.
        std::uint64_t mask = 0;
        switch (static_cast<int>(m_family)) {
            case 14:
            case 17:
            case 18:
            case 57:
            case 64:
            case 72: {
                const CDB_ATOM_OTERM* oterm = orig->get_output_term_by_type(static_cast<DB_OUTPUT_PORT_TYPE>(9), 0);
                if (oterm == nullptr) fail("oterm", __LINE__);
                mask = oterm->get_lutmask();
                break;
            }
            case 11:
            case 47:
            case 67:
            case 68:
            case 71:
                // fail does not return, so control cannot run on into the default case.
                fail("Unsupported family type.", __LINE__);
            default:
                mask = CUT_LCELL_UTIL::get_lutmask(orig);
                break;
        }
        CDB_LUTMASK lutmask(inputs);
        lutmask.set_value(mask);
        CUT_LCELL_UTIL::set_lutmask(clone, lutmask, false);
    }
    if (m_debug_dump && m_atom_dumper != nullptr) {
        m_dump_stream << "====================Begin Duplication===============:\n"
                      << "ORIGINAL ATOM\n";
        m_atom_dumper->dump_atom(m_dump_stream, orig);
        m_dump_stream << "DUPLICATE ATOM:\n";
        m_atom_dumper->dump_atom(m_dump_stream, clone);
        m_dump_stream << "====================End Duplication ===============:\n";
        m_dump_stream.flush();
    }
    return clone;
}

// Each connection of orig is described, redirected to dup and made again from that description.
// The is_connected test also admits inputs tied to a constant, which have no driving terminal, so
// ties are copied as well. dup must not have any fanin yet, and a connection that fails is an
// internal error.
void AMM_ATOM_MOD_UTILITY_IMPL::duplicate_iterms(CDB_ATOM_NODE* orig, CDB_ATOM_NODE* dup) {
    check(orig != nullptr && dup != nullptr, "orig_atom && dup_atom", __LINE__);
    check(!dup->has_fanin(true), "dup_atom->has_fanin(true) == false", __LINE__);
    std::vector<CDB_ATOM_ITERM*> connected;
    for (CDB_ATOM_ITERM* iterm : orig->iterms()) {
        if (iterm->is_connected(true)) connected.push_back(iterm);
    }
    for (CDB_ATOM_ITERM* iterm : connected) {
        AMM_CONNECTION cnct;
        describe_iterm(iterm, cnct);
        check(cnct.dst_atom == orig, "cnct.dst_atom == orig_atom", __LINE__);
        cnct.dst_atom = dup;
        const bool success = connect_iterm(cnct, nullptr);
        check(success, "success", __LINE__);
    }
}

bool AMM_ATOM_MOD_UTILITY_IMPL::clone_oterm(CDB_ATOM_OTERM** new_out, CDB_ATOM_OTERM* old_oterm, CDB_ATOM_NODE* atom,
                                            DB_OUTPUT_PORT_TYPE type, unsigned short index, bool move_fanout) {
    if (m_test_mode && new_out != nullptr) fail_in_test_mode("new_oterm_ptr", __LINE__);
    if (old_oterm == nullptr) fail("old_oterm", __LINE__);
    if (atom == nullptr) fail("atom", __LINE__);
    CDB_ATOM_NODE* old_atom = old_oterm->get_my_node();
    if (old_atom == nullptr) fail("old_atom", __LINE__);

    // A condition further down is evaluated only while the answer is still yes. Both atoms must
    // lie in the same netlist, and the owner of old_oterm has to be modifiable only when fanout is
    // taken from it, since a plain copy leaves it as it was.
    bool allowed = can_modify(atom);
    CDB_ATOM_OTERM* existing = atom->get_output_term_by_type(type, index);
    if (allowed && existing != nullptr) allowed = !AMM::has_fanout_flatten_with_virtual(*existing);
    if (allowed) allowed = atom->get_parent_netlist() == old_atom->get_parent_netlist();
    if (allowed && move_fanout) allowed = can_modify(old_atom);
    if (should_return(allowed, "Can't clone oterm", atom)) return allowed;
    // A clone onto the old terminal's own slot would delete the terminal it
    // copies from: the terminal is already what was asked for.
    if (existing == old_oterm) {
        if (new_out != nullptr) *new_out = existing;
        return true;
    }

    if (existing != nullptr) delete_oterm(existing, true, AMM_CONSTRAINT_STRATEGY_EXPECT_NONE);
    CDB_ATOM_OTERM* created = nullptr;
    const bool result = create_oterm(&created, atom, type, index, nullptr);
    if (new_out != nullptr) *new_out = created;

    // initialize_clone carries over data of the old terminal, so the new identity has to be set
    // after it. Cloning type T1 index 0 into type T2 index 1 clears usage T1, then sets usage and
    // port type to T2 and the index to 1. The name object stays shared, unlike in
    // clone_single_atom.
    old_oterm->initialize_clone(created);
    created->clear_usage_as(old_oterm->get_port_type());
    created->set_usage_as(type);
    created->set_port_type(type);
    created->set_literal_index(index);
    check(created->get_my_node() == atom, "new_oterm->get_my_node() == atom", __LINE__);
    check(atom->get_output_term_by_type(type, index) == created,
          "atom->get_output_term_by_type(type, index) == new_oterm", __LINE__);
    check(old_oterm->get_instance_name() == created->get_instance_name(),
          "old_oterm->get_instance_name() == new_oterm->get_instance_name()", __LINE__);

    // The fanout move may delete the old terminal: what is reported of it is
    // read first.
    const DB_OUTPUT_PORT_TYPE old_port = old_oterm->get_port_type();
    if (move_fanout) adopt_fanout(old_oterm, created, nullptr);
    // The receiving atom is reported with its new port, the old owner only if fanout has left it.
    // If both terminals sit on one atom, it is then reported twice, once for each port.
    for (const auto& [callback, owned] : m_callbacks) {
        callback->on_action(atom, nullptr, m_algorithm_type, AMM_ACTION_MODIFY, type);
        if (move_fanout) callback->on_action(old_atom, nullptr, m_algorithm_type, AMM_ACTION_MODIFY, old_port);
    }
    return result;
}

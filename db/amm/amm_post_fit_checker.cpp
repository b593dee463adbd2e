// The post-fit checker: the record made before fitting and its verification.
#include "db/amm/amm_post_fit_checker.h"

#include <memory>
#include <utility>

#include "db/amm/amm_atom_mod_manager.h"
#include "db/amm/amm_atom_mod_tdb_checks.h"
#include "db/amm/amm_atom_walk.h"
#include "db/cdb_atom/cdb_atom_netlist.h"
#include "db/cdb_atom/cdb_atom_node.h"
#include "db/cdb_atom/cdb_atom_oterm.h"
#include "platform/cfg/cfg.h"
#include "platform/dev/wys_info.h"
#include "platform/hdb/hdb_instance_name.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "suite/tdc/tdc_accessories.h"
#include "tsm/tdb/tdb_netlist.h"
#include "tsm/tdbg/tdbg_graph.h"

namespace {

// Records, before fitting, which output terminals may not be removed or duplicated and which atoms
// form each synchronizer chain, then checks a later netlist against that record.
// build_dont_touch_sets fills the record and must run before verify_dont_touch on the same object.
// Terminals are kept as ids, port types and indices instead of pointers, so verification first
// builds a temporary map from atom id to atom to find them again. Both halves read the chains
// through for_each_current_chain. Violations are logged one by one, and a failed verification ends
// in an internal error unless failures are set to be ignored.
MEM_INITIALIZER s_mem_initializer("AMM");

// Callers pass their own __LINE__, so the report points at the failed check and not at this
// helper. As it does not return, code after a check can rely on the tested condition.
[[noreturn]] void fail(const char* condition, int line) {
    MSG_INTERNAL_ERROR::report(condition, "AMM", "db/amm/amm_post_fit_checker", line);
}

}  // namespace

// ================================================================ canonical terminals

AMM_CANONICAL_OTERM::AMM_CANONICAL_OTERM(const CDB_ATOM_OTERM* oterm) {
    // Atom id, port type and literal index together name the terminal. The value holds no pointer,
    // so it stays usable after the atom is gone and can be looked up again by
    // resolve_canonical_oterm.
    if (oterm == nullptr) fail("oterm", __LINE__);
    if (oterm->get_my_node() == nullptr) fail("oterm->get_my_node()", __LINE__);
    m_atom_id = static_cast<int>(oterm->get_my_node()->get_id());
    m_port_type = oterm->get_any_usage_as();
    m_literal_index = oterm->get_literal_index();
}

// Sorts descending in all three fields: the id decides, then the port type, then the index. Atom 7
// comes before atom 5, so dumps and failure messages start with the highest id. The sets also use
// this order to detect duplicates, so it must compare the same fields as operator==.
bool AMM_CANONICAL_OTERM::operator<(const AMM_CANONICAL_OTERM& other) const {
    if (m_atom_id != other.m_atom_id) return m_atom_id > other.m_atom_id;
    if (m_port_type != other.m_port_type)
        return static_cast<std::int32_t>(m_port_type) > static_cast<std::int32_t>(other.m_port_type);
    return m_literal_index > other.m_literal_index;
}

bool AMM_CANONICAL_OTERM::operator==(const AMM_CANONICAL_OTERM& other) const {
    return m_atom_id == other.m_atom_id && m_port_type == other.m_port_type && m_literal_index == other.m_literal_index;
}

// ================================================================ lifecycle

AMM_POST_FIT_CHECKER::AMM_POST_FIT_CHECKER(AMM_ATOM_MOD_MANAGER* amm) {
    msg_vdebug_impl(MSG_D_LEVEL_2, "Created the AMM post fit checker!");
    m_dump_verified_atoms = cfg_is_on("amm_post_fit_checker_dump_verified_atoms", false);
    // The setting is worded the other way round: it is off by default, so verification stops on a
    // failure unless the user turns it on.
    m_stop_on_failure = !cfg_is_on("amm_post_fit_checker_ignore_failures", false);
    if (amm == nullptr) fail("amm", __LINE__);
    // The manager is borrowed: the destructor does not delete it, and it must still exist when
    // build_dont_touch_sets asks it for permissions.
    m_amm = amm;
}

AMM_POST_FIT_CHECKER::~AMM_POST_FIT_CHECKER() {
    destroy_node_id_map();
    msg_vdebug_impl(MSG_D_LEVEL_2, "Destroyed the AMM post fit checker.");
}

// ================================================================ the record

void AMM_POST_FIT_CHECKER::build_dont_touch_sets(CDB_ATOM_NETLIST* netlist) {
    msg_vdebug_impl(MSG_D_LEVEL_2, "AMM Post-Fit Check: Building sets of dont touch oterms for post fit checking...");
    if (netlist == nullptr) fail("netlist", __LINE__);
    // The permissions queried below depend on the manager's atom mod info, so it is built here if
    // nobody has loaded it yet.
    if (!m_amm->is_atom_mod_info_loaded()) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "AMM Post-Fit Check: Atom mod info not loaded - building...");
        m_amm->build_atom_mod_info(true);
    }
    // Clearing first makes a repeated call replace the record. Otherwise terminals of atoms
    // removed on purpose in between would later be reported as lost, and emplace would keep
    // outdated chains.
    m_non_duplicable_oterms.clear();
    m_preserved_oterms.clear();
    m_synchronizer_chains.clear();

    AMM::for_each_atom(netlist, [&](CDB_ATOM_NODE* atom) {
        for (CDB_ATOM_OTERM* oterm : atom->oterms()) add_oterm_to_dont_touch_sets(oterm);
    });

    // On other families the chain map stays empty. verify_synchronizer_chains makes the same test,
    // so the chain check then passes without looking at anything.
    if (!AMM_SYNCH_REGISTER_IDENTIFICATION::is_supported_family()) {
        msg_vdebug_impl(MSG_D_LEVEL_2,
                        "AMM Post-Fit Check: Base family does not support synchronization register checks, this test "
                        "will be disabled.");
    } else {
        // A head met again keeps the chain recorded first.
        for_each_current_chain(
            [&](int head, const std::set<int>& chain) { m_synchronizer_chains.emplace(head, chain); });
    }

    msg_vdebug_impl(MSG_D_LEVEL_2, "AMM Post-Fit Check: Found %d oterms marked as dont touch for AMM_OP_DEBUG_REMOVE.",
                    static_cast<int>(m_preserved_oterms.size()));
    msg_vdebug_impl(MSG_D_LEVEL_2,
                    "AMM Post-Fit Check: Found %d oterms marked as dont touch for AMM_OP_DEBUG_DUPLICATE.",
                    static_cast<int>(m_non_duplicable_oterms.size()));
    msg_vdebug_impl(MSG_D_LEVEL_2, "AMM Post-Fit Check: Found %d synchronizer chains.",
                    static_cast<int>(m_synchronizer_chains.size()));
    if (cfg_is_on("amm_dump_post_fit_checker_sets", false)) dump_dont_touch_sets();
}

void AMM_POST_FIT_CHECKER::add_oterm_to_dont_touch_sets(CDB_ATOM_OTERM* oterm) {
    if (oterm == nullptr) fail("oterm", __LINE__);
    // The manager says what is allowed, and the refusals are what gets recorded. The two answers
    // are independent, so a terminal can land in both sets, in one or in neither.
    const bool removable =
        m_amm->atom_mod_allowed_for_operation(oterm, AMM_OP_DEBUG_REMOVE, nullptr, nullptr, nullptr, true);
    const bool duplicable =
        m_amm->atom_mod_allowed_for_operation(oterm, AMM_OP_DEBUG_DUPLICATE, nullptr, nullptr, nullptr, true);
    if (!removable) m_preserved_oterms.insert(AMM_CANONICAL_OTERM(oterm));
    if (!duplicable) m_non_duplicable_oterms.insert(AMM_CANONICAL_OTERM(oterm));
}

// Cuts the flat synchronizer list into chains: an entry marked as head closes the chain before it
// and opens a new one, and other entries join the open chain. Entries 10 (head), 11, 12, 20
// (head), 21 lead to finished(10, {10, 11, 12}) and then finished(20, {20, 21}). The ids handed
// over are atom ids, translated from the timing netlist's node ids.
template <typename FINISHED>
void AMM_POST_FIT_CHECKER::for_each_current_chain(FINISHED&& finished) {
    TDC_ACCESSORIES* tdc = tdc_get_accessories();
    if (tdc == nullptr) fail("tdc", __LINE__);
    TDB_NETLIST* tdb_netlist = tdc->get_tdb_netlist();
    if (tdb_netlist == nullptr) fail("tdb_netlist", __LINE__);
    // The list is owned here and freed on return, so nothing may keep a pointer to its entries.
    const std::unique_ptr<TDC_SYNCHRONIZER_LIST> list(tdc->get_synchronizer_data(true));
    if (list == nullptr) fail("synch_reg_list", __LINE__);
    // -1 means no head has been met yet. Entries ahead of the first head are collected but cleared
    // when it arrives, so they are not handed to `finished`.
    int head = -1;
    std::set<int> chain;
    const int node_count = tdb_netlist->get_node_id_space();
    for (const TDC_SYNCHRONIZER_ENTRY& entry : *list) {
        // The range is tested before the lookup, so an id outside the node space ends in the same
        // failure as an id without a node.
        const TDB_NODE* tdb_node =
            entry.m_node_id >= 0 && entry.m_node_id < node_count ? tdb_netlist->get_node(entry.m_node_id) : nullptr;
        if (tdb_node == nullptr) fail("tdb_node", __LINE__);
        const CDB_ATOM_NODE* node = tdb_get_atom_from_node(tdb_node);
        if (node == nullptr) fail("node", __LINE__);
        if (entry.m_head) {
            if (head != -1) finished(head, chain);
            chain.clear();
            head = static_cast<int>(node->get_id());
        }
        // Runs for heads too, so a chain contains its own head. An atom listed twice in a chain
        // counts once, and the order of the entries is not kept.
        chain.insert(static_cast<int>(node->get_id()));
    }
    // The last chain has no following head to close it, so it is handed over here. An empty list
    // makes no call at all.
    if (head != -1) finished(head, chain);
}

void AMM_POST_FIT_CHECKER::dump_dont_touch_sets() const {
    msg_vdebug_impl(MSG_D_LEVEL_2, "AMM Post-Fit Check: Dumping dont touch sets:");
    // `title` is used as the format string itself, so it must contain exactly one %d, which
    // receives the size of the set.
    auto dump_set = [](const char* title, const std::set<AMM_CANONICAL_OTERM>& set) {
        msg_vdebug_impl(MSG_D_LEVEL_2, title, static_cast<int>(set.size()));
        for (const AMM_CANONICAL_OTERM& c : set) {
            msg_vdebug_impl(MSG_D_LEVEL_2, "  %d[%s].%d", c.m_atom_id,
                            WYS_INFO::get_port_type_debug_string(c.m_port_type), static_cast<int>(c.m_literal_index));
        }
    };
    dump_set("%d Preserved oterms:", m_preserved_oterms);
    dump_set("%d Non-duplicable oterms:", m_non_duplicable_oterms);
    msg_vdebug_impl(MSG_D_LEVEL_2, "%d Synchronizer chains:", static_cast<int>(m_synchronizer_chains.size()));
    for (const auto& [head, chain] : m_synchronizer_chains)
        msg_vdebug_impl(MSG_D_LEVEL_2, "  Head: %d, Length %d", head, static_cast<int>(chain.size()));
}

// ================================================================ helpers

void AMM_POST_FIT_CHECKER::build_node_id_map(CDB_ATOM_NETLIST* netlist) {
    if (netlist == nullptr) fail("netlist", __LINE__);
    // The vector is indexed directly by atom id and sized by the next id to be given out: with a
    // next id of 100 it has slots 0 to 99. Slots whose id has no atom in the walked netlists stay
    // null, which resolve_canonical_oterm takes as not found.
    m_node_id_map.assign(CDB_ATOM_NODE::get_next_id(), nullptr);
    AMM::for_each_atom(netlist, [&](CDB_ATOM_NODE* atom) {
        // Every atom id lies below the counter; an atom outside it (an id set
        // by hand) cannot be named and is left out.
        if (atom->get_id() < m_node_id_map.size()) m_node_id_map[atom->get_id()] = atom;
    });
}

void AMM_POST_FIT_CHECKER::destroy_node_id_map() { m_node_id_map.clear(); }

// Looks up the atom by id, then the terminal with the recorded port type and index on it. Needs
// the map from build_node_id_map; with an empty map every lookup fails. On false `*oterm` is null,
// while `*node` may still be set if the atom exists but the terminal does not.
bool AMM_POST_FIT_CHECKER::resolve_canonical_oterm(AMM_CANONICAL_OTERM canonical, CDB_ATOM_NODE** node,
                                                   CDB_ATOM_OTERM** oterm) {
    if (node == nullptr) fail("node", __LINE__);
    if (oterm == nullptr) fail("oterm", __LINE__);
    *node = nullptr;
    *oterm = nullptr;
    if (canonical.m_atom_id < 0 || static_cast<std::size_t>(canonical.m_atom_id) >= m_node_id_map.size()) return false;
    *node = m_node_id_map[static_cast<std::size_t>(canonical.m_atom_id)];
    if (*node == nullptr) return false;
    *oterm = (*node)->get_output_term_by_type(canonical.m_port_type, canonical.m_literal_index);
    return *oterm != nullptr;
}

std::string AMM_POST_FIT_CHECKER::get_oterm_name(CDB_ATOM_OTERM* oterm) {
    if (oterm == nullptr) fail("oterm", __LINE__);
    const HDB_INSTANCE_NAME* iname = oterm->get_instance_name();
    if (iname == nullptr) fail("iname != 0", __LINE__);
    std::string path;
    iname->get_short_hpath(path, static_cast<HDB_HPATH_FORMAT_TYPE>(0));
    return path;
}

// Builds a text such as (42[TYPE].0) followed directly by the terminal's short hierarchical path:
// atom id, port type, literal index, name. `no_atom_condition` is the caller's wording of the
// check, so an internal error names the caller's own variable.
std::string AMM_POST_FIT_CHECKER::describe(CDB_ATOM_OTERM* oterm, const char* no_atom_condition) {
    if (oterm->get_my_node() == nullptr) fail(no_atom_condition, __LINE__);
    return "(" + std::to_string(oterm->get_my_node()->get_id()) + "[" +
           WYS_INFO::get_port_type_debug_string(oterm->get_any_usage_as()) + "]." +
           std::to_string(oterm->get_literal_index()) + ")" + get_oterm_name(oterm);
}

// ================================================================ the verification

void AMM_POST_FIT_CHECKER::verify_dont_touch(CDB_ATOM_NETLIST* netlist) {
    msg_vdebug_impl(MSG_D_LEVEL_2, "AMM Post-Fit Check: Post fit checker is verifying dont touch oterms...");
    if (netlist == nullptr) fail("netlist", __LINE__);
    // verify_preserved_oterms finds its terminals through this map, so it has to be built first,
    // and from the netlist being verified, not from the one recorded.
    build_node_id_map(netlist);
    bool passed = verify_preserved_oterms();
    // The call stands to the left of && so that it runs even when an earlier check has failed.
    // Written the other way round, the first failure would hide the messages of the later checks.
    passed = verify_duplicated_oterms(netlist) && passed;
    passed = verify_synchronizer_chains() && passed;
    // The map holds plain pointers to atoms, so it is dropped as soon as the checks are done,
    // before the outcome is handled.
    destroy_node_id_map();
    if (passed) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "AMM Post-Fit Check: No dont touch rule violations found!");
        return;
    }
    // fail does not return, so the messages below are reached only when failures are being
    // ignored.
    if (m_stop_on_failure) {
        fail(
            "AMM Post-Fit Check Failed.  See fit report debug messages for details.\n"
            "To ignore this failure, add the following to your velmora.ini:\n"
            "    amm_post_fit_checker_ignore_failures=on",
            __LINE__);
    }
    msg_vdebug_impl(MSG_D_LEVEL_2, "AMM Post-Fit Check Failed.  See fit report debug messages for details.");
    msg_vdebug_impl(MSG_D_LEVEL_2, "AMM Post-Fit Checker is ignoring all failures.  Compilation will continue.");
}

bool AMM_POST_FIT_CHECKER::verify_preserved_oterms() {
    bool passed = true;
    for (const AMM_CANONICAL_OTERM& canonical : m_preserved_oterms) {
        CDB_ATOM_NODE* node = nullptr;
        CDB_ATOM_OTERM* oterm = nullptr;
        // An atom that is gone and an atom that has lost just this terminal both count as a
        // violation. The loop carries on, so one run logs all missing terminals.
        if (!resolve_canonical_oterm(canonical, &node, &oterm)) {
            msg_vdebug_impl(MSG_D_LEVEL_2,
                            "AMM Post-Fit Check Failure: Node %d had an oterm marked as dont touch, but the oterm "
                            "longer exists in the design.",
                            canonical.m_atom_id);
            passed = false;
            continue;
        }
        if (m_dump_verified_atoms) {
            msg_vdebug_impl(MSG_D_LEVEL_2, "AMM Post-Fit Check Passed (AMM_OP_DEBUG_REMOVE): %s",
                            describe(oterm, "oterm->get_my_node()").c_str());
        }
    }
    if (passed) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "AMM Post-Fit Check: Verified AMM_OP_DEBUG_REMOVE for %d atoms.",
                        static_cast<int>(m_preserved_oterms.size()));
    } else {
        msg_vdebug_impl(MSG_D_LEVEL_2, "AMM Post-Fit Check: Found violations of AMM_OP_DEBUG_PRESEVE.");
    }
    return passed;
}

// Looks at the duplicates the netlist lists now and fails for those whose original was recorded as
// not to be duplicated. It uses the pointers in the pairs directly and does not need the id map.
bool AMM_POST_FIT_CHECKER::verify_duplicated_oterms(CDB_ATOM_NETLIST* netlist) {
    std::vector<std::pair<CDB_ATOM_OTERM*, CDB_ATOM_OTERM*>> pairs;
    netlist->build_list_of_duplicate_oterms(&pairs, true);
    bool passed = true;
    for (const auto& [duplicate, original] : pairs) {
        if (duplicate == nullptr) fail("duplicate", __LINE__);
        // Without an original there is nothing to look up in the record, so the pair is passed
        // over. It still counts in the total logged at the end.
        if (original == nullptr) continue;
        // The original is matched by its present atom id, port type and index, so it is found only
        // if these are the same as when the record was made.
        if (m_non_duplicable_oterms.count(AMM_CANONICAL_OTERM(original)) != 0) {
            passed = false;
            // Only the duplicate's atom needs a test before the message uses it; the original's
            // was already tested when its canonical form was built.
            if (duplicate->get_my_node() == nullptr) fail("duplicate->get_my_node()", __LINE__);
            msg_vdebug_impl(MSG_D_LEVEL_2,
                            "AMM Post-Fit Check Failure: Node %d was marked dont touch for AMM_OP_DEBUG_DUPLICATE but "
                            "was duplicated to node %d.",
                            static_cast<int>(original->get_my_node()->get_id()),
                            static_cast<int>(duplicate->get_my_node()->get_id()));
            msg_vdebug_impl(MSG_D_LEVEL_2, "  Original: %s", describe(original, "original->get_my_node()").c_str());
            msg_vdebug_impl(MSG_D_LEVEL_2, "  Duplicate: %s", describe(duplicate, "duplicate->get_my_node()").c_str());
        } else if (m_dump_verified_atoms) {
            msg_vdebug_impl(MSG_D_LEVEL_2, "Post-Fit Check Passed (AMM_OP_DEBUG_DUCPLICATE): %s",
                            describe(duplicate, "duplicate->get_my_node()").c_str());
        }
    }
    if (passed) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "AMM Post-Fit Check: Verified AMM_OP_DEBUG_DUPLICATE for %d duplicated oterms.",
                        static_cast<int>(pairs.size()));
    } else {
        msg_vdebug_impl(MSG_D_LEVEL_2, "AMM Post-Fit Check: Found violations of AMM_OP_DEBUG_DUPLICATE.");
    }
    return passed;
}

bool AMM_POST_FIT_CHECKER::verify_synchronizer_chains() {
    bool passed = true;
    if (AMM_SYNCH_REGISTER_IDENTIFICATION::is_supported_family()) {
        // The callback also calls verify_chain first and combines afterwards, so each current
        // chain is checked and logged even after one has failed.
        for_each_current_chain(
            [&](int head, const std::set<int>& chain) { passed = verify_chain(head, chain) && passed; });
    }
    if (passed) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "AMM Post-Fit Check: Verified %d synchronizer chains.",
                        static_cast<int>(m_synchronizer_chains.size()));
    } else {
        msg_vdebug_impl(MSG_D_LEVEL_2, "AMM Post-Fit Check: Found synchronizer chain violations.");
    }
    return passed;
}

// Passes when the head was recorded and each recorded member is still in the chain. Growth is
// accepted: with {10, 11, 12} recorded, {10, 11, 12, 13} passes, while {10, 11, 13} fails because
// 12 is lost.
bool AMM_POST_FIT_CHECKER::verify_chain(int head, std::set<int> chain) {
    const auto recorded = m_synchronizer_chains.find(head);
    // Chains are matched by head id alone. If {10, 11, 12} was recorded under head 10 and the
    // chain now starts at 11, it is reported as new, with a former length of 0.
    if (recorded == m_synchronizer_chains.end()) {
        msg_vdebug_impl(MSG_D_LEVEL_2,
                        "AMM Post-Fit Check Failure: Found new synchronizer chain beginning with node %d.", head);
        msg_vdebug_impl(MSG_D_LEVEL_2, "AMM Post-Fit Check Failure: Chain %d was length %d, new chain is length %d.",
                        head, 0, static_cast<int>(chain.size()));
        return false;
    }
    // A flag instead of an early return, so that every lost member is logged before the summary of
    // the lengths.
    bool lost = false;
    for (const int id : recorded->second) {
        if (chain.count(id) != 0) continue;
        msg_vdebug_impl(MSG_D_LEVEL_2,
                        "AMM Post-Fit Check Failure: Synchronizer chain beginning with node %d lost node %d.", head,
                        id);
        lost = true;
    }
    if (!lost) {
        if (m_dump_verified_atoms) {
            msg_vdebug_impl(
                MSG_D_LEVEL_2,
                "AMM Post-Fit Check Passed (Synchronizer Chains): Verified synchronizer chain %d, length %d.", head,
                static_cast<int>(recorded->second.size()));
        }
        return true;
    }
    // The two lengths can be equal on a failure: {10, 11, 12} turned into {10, 11, 13} has length
    // 3 both times, so the lost node messages above carry the actual reason.
    msg_vdebug_impl(MSG_D_LEVEL_2, "AMM Post-Fit Check Failure: Chain %d was length %d, new chain is length %d.", head,
                    static_cast<int>(recorded->second.size()), static_cast<int>(chain.size()));
    return false;
}

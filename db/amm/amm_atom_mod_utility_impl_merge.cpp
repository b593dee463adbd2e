// The utility's atom merging: the legality check (partitions, type, parallel
// inputs, parameters, constraints), the survivor ranking, and the merge that
// hands every other atom's inputs and fanout to the survivor and deletes it.
#include <cstring>
#include <string>
#include <vector>

#include "db/amm/amm_atom_mod_manager.h"
#include "db/amm/amm_atom_mod_utility_impl.h"
#include "db/amm/amm_constraints_tools.h"
#include "db/cdb_atom/cdb_atom_iterm.h"
#include "db/cdb_atom/cdb_atom_netlist.h"
#include "db/cdb_atom/cdb_atom_node.h"
#include "db/cdb_atom/cdb_atom_oterm.h"
#include "platform/cdb_constraints/cdb_constraints_mgr.h"
#include "platform/dev/dsym.h"
#include "platform/dev/wys_info.h"
#include "platform/hdb/hdb_instance_name.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/zoltra/zoltra_fmt.h"
#include "suite/cut/cut_signal.h"

namespace {

constexpr const char* SOURCE_UNIT = "db/amm/amm_atom_mod_util_impl";
constexpr const char* DIFFERENT_TYPES =
    "AMM_ATOM_MOD_UTILITY_IMPL::merge_parallel_atoms called with different atom types";
// Port maps and paths are read in the forms the merge compares by.
constexpr DEV_PHYS_IMPL_ENUM PHYS_IMPL = static_cast<DEV_PHYS_IMPL_ENUM>(1);
constexpr HDB_HPATH_FORMAT_TYPE PATH_FORMAT = static_cast<HDB_HPATH_FORMAT_TYPE>(1);
// Paths of this length or longer never rank.
constexpr std::size_t PATH_BOUND = 32767;

[[noreturn]] void fail(const char* condition, int line) {
    MSG_INTERNAL_ERROR::report(condition, "AMM", SOURCE_UNIT, line);
}
inline void check(bool condition, const char* text, int line) {
    if (!condition) fail(text, line);
}

bool type_is_valid(CDB_ATOM_TYPE type) {
    const int value = static_cast<int>(type);
    return value >= 0 && value < static_cast<int>(dsym_get_max_cdb_atom_type());
}

// One input literal of an atom's port map.
struct LITERAL {
    DB_INPUT_PORT_TYPE m_port;
    unsigned short m_index;
};

// Every input literal of the atom's WYSIWYG type, in map order.
std::vector<LITERAL> input_literals(const CDB_ATOM_NODE* atom) {
    const CDB_WYSIWYG_TYPE type = atom->get_wysiwyg_type();
    const WYS_PORT_MAP_ENTRY* map = WYS_INFO::get_port_map(type, PHYS_IMPL);
    const std::size_t size = WYS_INFO::get_port_map_size(type, PHYS_IMPL);
    std::vector<LITERAL> literals;
    for (std::size_t i = 0; i < size; ++i) {
        if (map[i].m_direction != WYS_PORT_MAP_DIRECTION_INPUT) continue;
        // A port of width 3 yields three literals with the indexes 0, 1 and 2, so buses are
        // compared and merged bit by bit.
        for (unsigned k = 0; k < map[i].m_width; ++k) {
            literals.push_back({static_cast<DB_INPUT_PORT_TYPE>(map[i].m_port_type), static_cast<unsigned short>(k)});
        }
    }
    return literals;
}

// The short path of the instance name of the atom's preferred output; empty
// when it has none.
std::string preferred_path(CDB_ATOM_NODE* atom) {
    // This serves the listing of atoms, where a missing name is tolerated;
    // get_best_atom_to_preserve reads the name itself and treats a missing one as an error.
    const CDB_ATOM_OTERM* oterm = atom->get_preferred_oterm();
    const HDB_INSTANCE_NAME* name = oterm != nullptr ? oterm->get_instance_name() : nullptr;
    return name != nullptr ? name->get_short_hpath(PATH_FORMAT) : std::string();
}

// What the input and output merges require of atoms a caller hands in.
void check_merge_pair(const AMM_ATOM_MOD_UTILITY_IMPL& utility, CDB_ATOM_NODE* src_atom, CDB_ATOM_NODE* dst_atom) {
    // merge_fanins and merge_fanouts skip these checks when trusted is set, as perform_atom_merge
    // does. Between its two calls the source atom has lost its inputs, so the parallel test would
    // by then compare disconnected inputs.
    check(src_atom != nullptr && dst_atom != nullptr, "src_atom != 0 && dst_atom != 0", __LINE__);
    check(src_atom->get_atom_type() == dst_atom->get_atom_type(), "src_atom_type == dst_atom_type", __LINE__);
    check(type_is_valid(src_atom->get_atom_type()),
          "src_atom_type >= 0 && src_atom_type < dsym_get_max_cdb_atom_type()", __LINE__);
    check(utility.atoms_are_connected_in_parallel(src_atom, dst_atom),
          "atoms_are_connected_in_parallel(src_atom, dst_atom)", __LINE__);
}

bool contains(const std::vector<CDB_ATOM_NODE*>& atoms, const CDB_ATOM_NODE* atom) {
    for (const CDB_ATOM_NODE* member : atoms) {
        if (member == atom) return true;
    }
    return false;
}

}  // namespace

// ---------------------------------------------------------------- entry points

bool AMM_ATOM_MOD_UTILITY_IMPL::merge_atoms(const std::vector<CDB_ATOM_NODE*>& atoms, CDB_ATOM_NODE* dst_atom,
                                            CDB_ATOM_NODE** merged) {
    const char* reason = nullptr;
    CDB_ATOM_NODE* survivor = dst_atom;
    // survivor goes in as the caller's choice, possibly null, and comes back as the atom to keep.
    // For a legal merge reason stays null.
    const bool legal = check_if_atoms_are_legal_to_merge(atoms, &reason, &survivor);
    if (should_return(legal, reason, survivor)) return legal;
    perform_atom_merge(atoms, survivor, merged);
    return true;
}

// The pair is passed with dst_atom named as survivor, so the ranking by path is not consulted and
// src_atom is the one to be deleted.
bool AMM_ATOM_MOD_UTILITY_IMPL::merge_atoms(CDB_ATOM_NODE* src_atom, CDB_ATOM_NODE* dst_atom) {
    if (src_atom == nullptr) fail("src_atom", __LINE__);
    if (dst_atom == nullptr) fail("dst_atom", __LINE__);
    const std::vector<CDB_ATOM_NODE*> atoms{src_atom, dst_atom};
    AMM_ATOM_MOD_UTILITY* self = this;
    return self->merge_atoms(atoms, dst_atom, nullptr);
}

bool AMM_ATOM_MOD_UTILITY_IMPL::merge_atoms_if_legal(CDB_ATOM_NODE* src_atom, CDB_ATOM_NODE* dst_atom) {
    if (src_atom == nullptr) fail("src_atom", __LINE__);
    if (dst_atom == nullptr) fail("dst_atom", __LINE__);
    const std::vector<CDB_ATOM_NODE*> atoms{src_atom, dst_atom};
    // The check runs quietly: no listing, and a refusal is only an answer.
    const bool was_test_mode = m_test_mode;
    m_test_mode = true;
    const char* reason = nullptr;
    CDB_ATOM_NODE* survivor = dst_atom;
    bool legal = false;
    try {
        legal = check_if_atoms_are_legal_to_merge(atoms, &reason, &survivor);
    } catch (...) {
        // Without this the object would stay in test mode after an exception, and later merges
        // would stop in merge_fanins.
        m_test_mode = was_test_mode;
        throw;
    }
    // The flag has to be put back before the merge, because merge_fanins and merge_fanouts end in
    // an internal error while test mode is on.
    m_test_mode = was_test_mode;
    if (legal) perform_atom_merge(atoms, survivor, nullptr);
    return legal;
}

// ---------------------------------------------------------------- legality

bool AMM_ATOM_MOD_UTILITY_IMPL::check_if_atoms_are_legal_to_merge(const std::vector<CDB_ATOM_NODE*>& atoms,
                                                                  const char** failure_reason,
                                                                  CDB_ATOM_NODE** dst_atom_ptr) {
    // Two outcomes are kept apart. Misuse by the caller, such as fewer than two atoms, a survivor
    // outside the list or mixed atom types, is an internal error. Atoms that merely cannot be
    // merged give false with a reason. The reasons are string literals, so the caller may keep the
    // pointer and must not free it.
    check(atoms.size() > 1, "orig_atom_vec.size() > 1", __LINE__);
    check(failure_reason != nullptr, "failure_reason", __LINE__);
    if (*dst_atom_ptr == nullptr) {
        *dst_atom_ptr = get_best_atom_to_preserve(atoms);
        check(*dst_atom_ptr != nullptr, "*dst_atom_ptr", __LINE__);
    } else if (!contains(atoms, *dst_atom_ptr)) {
        fail("AMM_ATOM_MOD_UTILITY_IMPL::merge_parallel_atoms -> Must include dst_atom in orig_atom_vec", __LINE__);
    }
    CDB_ATOM_NODE* survivor = *dst_atom_ptr;

    if (!m_test_mode) {
        // One atom survives, so for a list of three the message says 2.
        msg_vdebug_impl(MSG_D_LEVEL_2, "AMM_ATOM_MOD_UTILITY_IMPL: Merging %d atoms",
                        static_cast<int>(atoms.size()) - 1);
        for (CDB_ATOM_NODE* atom : atoms) {
            const std::string path = atom != nullptr ? preferred_path(atom) : std::string();
            msg_vdebug_impl(MSG_D_LEVEL_2, "%s Atom ID:%10d; pref_oterm:%s", atom == survivor ? ">>>" : "   ",
                            atom != nullptr ? static_cast<int>(atom->get_id()) : -1, path.c_str());
        }
    }

    if (!m_amm_mod_manager->atoms_belong_to_compatible_partitions(&atoms, m_algorithm_name)) {
        *failure_reason = "Cannot merge atoms - incompatible partitions";
        // Mixed types are reported even when the partitions already rule out the merge, so this
        // misuse does not hide behind a plain refusal.
        if (!atoms_are_same_type(atoms)) fail(DIFFERENT_TYPES, __LINE__);
        return false;
    }
    if (!atoms_are_same_type(atoms)) fail(DIFFERENT_TYPES, __LINE__);
    // The type check has to come first, since the parallel test walks the port map of one atom and
    // looks up the same ports on the other.
    if (!atoms_are_connected_in_parallel(atoms)) {
        *failure_reason = "Cannot merge atoms - incompatible sources";
        return false;
    }
    // The comparator gets a copy, so whatever it does to the list does not reach the caller's.
    std::vector<CDB_ATOM_NODE*> compared(atoms);
    if (!m_comparator->are_atoms_equivalent(compared, CUT_COMPARE_CHECK_SETTINGS, nullptr)) {
        *failure_reason = "Cannot merge atoms - incompatible parameters";
        return false;
    }
    // Without a constraint store for the survivor's netlist there is nothing to compare, and the
    // atoms pass.
    if (CDB_CONSTRAINTS* store = CDB_CONSTRAINTS_MGR::get(survivor->get_parent_netlist())) {
        const CDB_ATOM_NODE* node = survivor;
        if (!AMM_CONSTRAINTS_TOOLS(*store).nodes_and_ports_have_same_constraints(node, atoms)) {
            *failure_reason = "Cannot merge atoms - incompatible constraints";
            return false;
        }
    }
    return true;
}

// The shortest path wins, and equal lengths are settled by strcmp. For the paths ab, b and a: ab
// is taken first, b replaces it as shorter, then a replaces b at equal length. The choice depends
// on names and not on list order, except that of two equal paths the earlier one stays. An empty
// list gives null.
CDB_ATOM_NODE* AMM_ATOM_MOD_UTILITY_IMPL::get_best_atom_to_preserve(const std::vector<CDB_ATOM_NODE*>& atoms) const {
    if (atoms.empty()) return nullptr;
    CDB_ATOM_NODE* best = nullptr;
    std::string best_path;
    std::size_t best_length = PATH_BOUND;
    for (CDB_ATOM_NODE* atom : atoms) {
        check(atom != nullptr, "atom", __LINE__);
        const CDB_ATOM_OTERM* oterm = atom->get_preferred_oterm();
        const HDB_INSTANCE_NAME* name = oterm != nullptr ? oterm->get_instance_name() : nullptr;
        check(name != nullptr, "iname", __LINE__);
        std::string path = name->get_short_hpath(PATH_FORMAT);
        // A path of exactly PATH_BOUND characters fails both tests while best_path is still empty,
        // because strcmp against an empty string is not negative. If no path is shorter than the
        // bound, best stays null and the check after the loop reports it.
        const bool better = path.size() < best_length ||
                            (path.size() == best_length && std::strcmp(path.c_str(), best_path.c_str()) < 0);
        if (better) {
            best = atom;
            // Must be read before the move on the next line, which leaves path with unspecified
            // contents.
            best_length = path.size();
            best_path = std::move(path);
        }
    }
    check(best != nullptr, "found_atom || atom_vec.empty()", __LINE__);
    return best;
}

bool AMM_ATOM_MOD_UTILITY_IMPL::atoms_are_same_type(const std::vector<CDB_ATOM_NODE*>& atoms) const {
    check(!atoms.empty(), "!atom_vec.empty()", __LINE__);
    check(atoms.front() != nullptr, "first_atom", __LINE__);
    const CDB_ATOM_TYPE type = atoms.front()->get_atom_type();
    // One range test is enough, because the loop accepts only atoms of this same type.
    check(type_is_valid(type), "atom_type >= 0 && atom_type < dsym_get_max_cdb_atom_type()", __LINE__);
    for (const CDB_ATOM_NODE* atom : atoms) {
        check(atom != nullptr, "atom", __LINE__);
        if (atom->get_atom_type() != type) return false;
    }
    return true;
}

bool AMM_ATOM_MOD_UTILITY_IMPL::atoms_are_kic_compatible_for_merge(const std::vector<CDB_ATOM_NODE*>& atoms) const {
    return m_amm_mod_manager->atoms_belong_to_compatible_partitions(&atoms, m_algorithm_name);
}

bool AMM_ATOM_MOD_UTILITY_IMPL::atoms_have_equivalent_cga_params(const std::vector<CDB_ATOM_NODE*>& atoms) const {
    // Fewer than two atoms have nothing to differ from, so an empty list and a single atom count
    // as equivalent.
    if (atoms.size() < 2) return true;
    std::vector<CDB_ATOM_NODE*> compared(atoms);
    return m_comparator->are_atoms_equivalent(compared, CUT_COMPARE_CHECK_SETTINGS, nullptr);
}

bool AMM_ATOM_MOD_UTILITY_IMPL::atoms_have_equivalent_cga_params(CDB_ATOM_NODE* atom1, CDB_ATOM_NODE* atom2) const {
    check(atom1 != nullptr, "atom1", __LINE__);
    check(atom2 != nullptr, "atom2", __LINE__);
    std::vector<CDB_ATOM_NODE*> compared{atom1, atom2};
    return m_comparator->are_atoms_equivalent(compared, CUT_COMPARE_CHECK_SETTINGS, nullptr);
}

bool AMM_ATOM_MOD_UTILITY_IMPL::atoms_are_connected_in_parallel(const std::vector<CDB_ATOM_NODE*>& atoms) const {
    check(!atoms.empty(), "!atom_vec.empty()", __LINE__);
    CDB_ATOM_NODE* first = atoms.front();
    check(first != nullptr, "first_atom", __LINE__);
    for (std::size_t i = 1; i < atoms.size(); ++i) {
        check(atoms[i] != nullptr, "other_atom", __LINE__);
        // Each atom is compared with the first: for A, B and C the pairs are A with B and A with
        // C. B against C is not tested and rests on equality of signals carrying over. A lone atom
        // gives true.
        if (!atoms_are_connected_in_parallel(first, atoms[i])) return false;
    }
    return true;
}

bool AMM_ATOM_MOD_UTILITY_IMPL::atoms_are_connected_in_parallel(CDB_ATOM_NODE* atom1, CDB_ATOM_NODE* atom2) const {
    check(atom1 != nullptr, "atom1", __LINE__);
    check(atom2 != nullptr, "atom2", __LINE__);
    // The port map is that of atom1, so both atoms should be of one type. A port that just one of
    // them implements makes them differ, a port absent on both is skipped, and outputs play no
    // part.
    for (const LITERAL& literal : input_literals(atom1)) {
        const bool in1 = atom1->implements(literal.m_port);
        const bool in2 = atom2->implements(literal.m_port);
        if (in1 != in2) return false;
        if (!in1) continue;
        const CUT_SIGNAL signal1(atom1->get_input_term_by_type(literal.m_port, literal.m_index));
        const CUT_SIGNAL signal2(atom2->get_input_term_by_type(literal.m_port, literal.m_index));
        if (!signal1.is_equal_to(signal2)) return false;
    }
    return true;
}

// ---------------------------------------------------------------- execution

void AMM_ATOM_MOD_UTILITY_IMPL::perform_atom_merge(const std::vector<CDB_ATOM_NODE*>& atoms, CDB_ATOM_NODE* dst_atom,
                                                   CDB_ATOM_NODE** chosen_dst_atom_ptr) {
    if (m_test_mode && chosen_dst_atom_ptr != nullptr) {
        MSG_INTERNAL_ERROR::report(
            ZOLTRA::fmt_sprintf("This function cannot be called in test mode with the following parameters: %s",
                                "chosen_dst_atom_ptr"),
            "AMM", SOURCE_UNIT, __LINE__);
    }
    // With atoms A, B and C and survivor B, A is drained and deleted before C is touched. Within a
    // round the order matters: inputs and fanout are handed over while the atom exists, its
    // constraints are removed, and then it is deleted with the strategy that expects none. trusted
    // is set because the merge entry points have run the legality check.
    for (CDB_ATOM_NODE* atom : atoms) {
        if (atom == dst_atom) continue;
        merge_fanins(atom, dst_atom, true);
        merge_fanouts(atom, dst_atom, true);
        if (atom == nullptr) MSG_INTERNAL_ERROR::report("node", "AMM", "h/cdb_constraints_tools_sys", __LINE__);
        // An atom outside any netlist has no constraint store to leave.
        if (CDB_ATOM_NETLIST* netlist = atom->get_parent_netlist()) {
            if (CDB_CONSTRAINTS* store = CDB_CONSTRAINTS_MGR::get(netlist)) {
                AMM_CONSTRAINTS_TOOLS(*store).delete_node_and_ports_from_all_constraints(atom);
            }
        }
        delete_atom_internal(atom, true, dst_atom, false, AMM_CONSTRAINT_STRATEGY_EXPECT_NONE);
    }
    // When the caller left the choice to the ranking, this is how it learns which atom was kept.
    if (chosen_dst_atom_ptr != nullptr) *chosen_dst_atom_ptr = dst_atom;
}

bool AMM_ATOM_MOD_UTILITY_IMPL::merge_fanins(CDB_ATOM_NODE* src_atom, CDB_ATOM_NODE* dst_atom, bool trusted) {
    if (m_test_mode) fail("This function cannot be called in test mode", __LINE__);
    if (!trusted) check_merge_pair(*this, src_atom, dst_atom);
    AMM_ATOM_MOD_UTILITY* self = this;
    const std::vector<LITERAL> literals = input_literals(src_atom);

    // The survivor takes each signal it lacks: a missing input, or one that
    // has no driver where the merged-away atom's has one.
    for (const LITERAL& literal : literals) {
        // Parallel atoms implement the same ports, so a port the survivor lacks must be absent on
        // the source as well; otherwise its signal would be lost with the deleted atom.
        if (!dst_atom->implements(literal.m_port)) {
            check(!src_atom->implements(literal.m_port), "!src_atom->implements( input_type[i] )", __LINE__);
            continue;
        }
        CDB_ATOM_ITERM* dst_iterm = dst_atom->get_input_term_by_type(literal.m_port, literal.m_index);
        const CUT_SIGNAL dst_sig(dst_iterm);
        const CUT_SIGNAL src_sig(src_atom->get_input_term_by_type(literal.m_port, literal.m_index));
        if (!src_sig.is_present()) continue;
        bool move = false;
        // If the survivor's input is absent, or has no driver while the source is driven by X, the
        // source's connection is taken over and the survivor ends up driven by X. A source without
        // a driver does not displace a present input. When both are driven, the signals must be
        // equal and nothing changes.
        if (!dst_sig.is_present()) {
            move = true;
        } else if (src_sig.get_driver() == nullptr) {
            move = false;
        } else if (dst_sig.get_driver() == nullptr) {
            move = true;
        } else {
            check(src_sig.is_equal_to(dst_sig), "src_sig.is_equal_to(dst_sig)", __LINE__);
        }
        if (!move) continue;
        self->disconnect_iterm(dst_iterm, nullptr);
        copy_iterm_from_src(literal.m_port, src_atom, literal.m_index, dst_atom, literal.m_index);
    }

    // This is a separate loop because copy_iterm_from_src takes the connections from the source
    // atom, so they may go only after the copying is finished.
    for (const LITERAL& literal : literals) {
        if (!src_atom->implements(literal.m_port)) continue;
        self->disconnect_iterm(src_atom->get_input_term_by_type(literal.m_port, literal.m_index), nullptr);
    }
    return true;
}

bool AMM_ATOM_MOD_UTILITY_IMPL::merge_fanouts(CDB_ATOM_NODE* src_atom, CDB_ATOM_NODE* dst_atom, bool trusted) {
    if (m_test_mode) fail("This function cannot be called in test mode", __LINE__);
    if (!trusted) check_merge_pair(*this, src_atom, dst_atom);
    AMM_ATOM_MOD_UTILITY* self = this;
    // The outputs are gathered first because adopt_fanout may delete the terminal it empties,
    // which would disturb a walk over oterms(). Port and index are read before that call for the
    // same reason.
    std::vector<CDB_ATOM_OTERM*> outputs;
    for (CDB_ATOM_OTERM* oterm : src_atom->oterms()) {
        if (oterm != nullptr) outputs.push_back(oterm);
    }
    for (CDB_ATOM_OTERM* oterm : outputs) {
        const DB_OUTPUT_PORT_TYPE port = oterm->get_any_usage_as();
        const unsigned short index = oterm->get_literal_index();
        CDB_ATOM_OTERM* target = dst_atom->get_output_term_by_type(port, index);
        // The survivor may lack an output that the source has, since the parallel test looks at
        // inputs only. The missing one is created with the same port type and index, so the fanout
        // moves to a matching terminal.
        if (target == nullptr) {
            self->create_oterm(&target, dst_atom, "tmp", port, index);
            check(target != nullptr, "new_oterm", __LINE__);
        }
        self->adopt_fanout(oterm, target, nullptr);
    }
    return true;
}

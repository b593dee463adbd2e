// The constraint edits that follow the atom modification utility's edits:
// an atom leaves every constraint with its terminals, two input terminals
// trade their constraints, and atoms are compared constraint by constraint.
// The edits only add targets to and remove targets from existing
// constraints; they never create or destroy a constraint.
//
//     AMM_CONSTRAINTS_TOOLS tools(*CDB_CONSTRAINTS_MGR::get(atom->get_parent_netlist()));
//     tools.delete_node_and_ports_from_all_constraints(atom);
//     tools.swap_targets_for_all_constraints(a, b);
#pragma once

#include <set>
#include <utility>
#include <vector>

#include "db/cdb_atom/cdb_atom_constraints.h"
#include "db/cdb_atom/cdb_atom_iterm.h"
#include "db/cdb_atom/cdb_atom_node.h"
#include "db/cdb_atom/cdb_atom_oterm.h"
#include "platform/msg/msg_internal_error.h"

class AMM_CONSTRAINTS_TOOLS : public CDB_CONSTRAINTS_TOOLS_T<CDB_CONSTRAINTS> {
  public:
    using BASE = CDB_CONSTRAINTS_TOOLS_T<CDB_CONSTRAINTS>;
    using PAIR = CDB_CONSTRAINTS::DEPOT::PAIR;

    explicit AMM_CONSTRAINTS_TOOLS(CDB_CONSTRAINTS& store) : BASE(store), m_constraints(store) {}

    // Takes the atom, then each of its input terminals, then each of its
    // output terminals out of every constraint. Always true.
    bool delete_node_and_ports_from_all_constraints(const CDB_ATOM_NODE* node) {
        if (node == nullptr) MSG_INTERNAL_ERROR::report("node", "AMM", "h/cdb_constraints_tools_sys", __LINE__);
        delete_target_from_all_constraints(TARGET(node));
        for (const CDB_ATOM_ITERM* iterm : node->citerms()) delete_target_from_all_constraints(TARGET(iterm));
        for (const CDB_ATOM_OTERM* oterm : node->coterms()) delete_target_from_all_constraints(TARGET(oterm));
        return true;
    }

    // Every constraint that names exactly one of the two terminals names the
    // other instead; one that names both is left alone.
    void swap_targets_for_all_constraints(CDB_ATOM_ITERM* const& a, CDB_ATOM_ITERM* const& b) {
        if (a == nullptr || b == nullptr) {
            MSG_INTERNAL_ERROR::report("nullptr detected!", "AMM", "h/cdb_constraints_base_sys", __LINE__);
        }
        const TARGET ta(static_cast<const CDB_ATOM_ITERM*>(a));
        const TARGET tb(static_cast<const CDB_ATOM_ITERM*>(b));
        const std::vector<PAIR> of_a = snapshot(ta);
        const std::vector<PAIR> of_b = snapshot(tb);
        exchange(of_a, ta, tb);
        exchange(of_b, tb, ta);
    }

    // Whether `node` and each of `others` are in the same constraints, and so
    // are their terminals of the same port type and index (a terminal of an
    // other atom without counterpart on `node` is not compared).
    template <typename RANGE>
    bool nodes_and_ports_have_same_constraints(const CDB_ATOM_NODE* const& node, const RANGE& others) const {
        for (const CDB_ATOM_NODE* other : others) {
            if (pairs_of(TARGET(node)) != pairs_of(TARGET(other))) return false;
            for (const CDB_ATOM_ITERM* iterm : other->citerms()) {
                const CDB_ATOM_ITERM* mine =
                    node->get_input_term_by_type(iterm->get_port_type(), iterm->get_literal_index());
                if (mine != nullptr && pairs_of(TARGET(mine)) != pairs_of(TARGET(iterm))) return false;
            }
            for (const CDB_ATOM_OTERM* oterm : other->coterms()) {
                const CDB_ATOM_OTERM* mine =
                    node->get_output_term_by_type(oterm->get_port_type(), oterm->get_literal_index());
                if (mine != nullptr && pairs_of(TARGET(mine)) != pairs_of(TARGET(oterm))) return false;
            }
        }
        return true;
    }

  private:
    std::vector<PAIR> snapshot(const TARGET& target) const {
        const auto range = m_constraints.get_depot().constraints_with_target(target);
        return std::vector<PAIR>(range.begin(), range.end());
    }
    std::set<PAIR> pairs_of(const TARGET& target) const {
        const auto range = m_constraints.get_depot().constraints_with_target(target);
        return std::set<PAIR>(range.begin(), range.end());
    }
    // For each constraint slot of `pairs` that does not hold `to`: `from` out, `to` in.
    void exchange(const std::vector<PAIR>& pairs, const TARGET& from, const TARGET& to) {
        auto& depot = m_constraints.get_depot();
        for (const auto& [id, slot] : pairs) {
            const auto& targets = depot.get_record(id).slot_list.at(static_cast<std::size_t>(slot)).targets;
            if (targets.count(to) != 0) continue;
            depot.remove_target(id, slot, from);
            CDB_CONSTRAINT(&depot, id).add_target(slot, to);
        }
    }

    CDB_CONSTRAINTS& m_constraints;
};

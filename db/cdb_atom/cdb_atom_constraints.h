// The constraint stores as the atom netlist keeps them consistent.
//
// A constraint relates netlist objects (atoms, terminals, synthesis gates and
// their terminals, clocks) under a type and named values; constraints are
// created and interpreted outside this library, in stores handed out by the
// constraints manager (platform/cdb_constraints/cdb_constraints_mgr.h). The
// netlist only keeps the stores consistent with its own objects:
//   - a clone of an atom or terminal joins every constraint slot of the
//     object it was cloned from (duplicate_target_for_all_constraints);
//   - a netlist being destroyed takes its atoms and terminals out of its own
//     store (delete_target_from_all_constraints);
//   - removing an atom that is still constrained is a fatal internal error
//     (assert_node_and_ports_not_in_any_constraint), and so is destroying an
//     atom or terminal that is, after the whole current store was written to
//     the file "_cdb_constraints.failure" (cdb_atom_check_unconstrained_at_destruction).
//
//     CDB_ATOM_CONSTRAINT_TOOLS tools(*CDB_CONSTRAINTS_MGR::get());
//     tools.duplicate_target_for_all_constraints(CDB_CONSTRAINT_TARGET(master_oterm), clone_oterm);
//     tools.assert_node_and_ports_not_in_any_constraint(atom);   // returns only when unconstrained
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "db/cdb_atom/cdb_atom_fwd.h"
#include "platform/cdb_constraints/cdb_constraints_mgr.h"

// Dies with the first constraint found on `node` or one of its terminals:
// "Atom [id:%d path:%s] deleted with unhandled constraints." and the iterm and
// oterm forms with the port. A null atom is the internal error "node".
void cdb_atom_assert_node_and_ports_not_in_any_constraint(const CDB_CONSTRAINTS_DEPOT_TYPE& depot,
                                                          const CDB_ATOM_NODE* node);

// Operations of the netlist on one store.
template <typename STORE>
class CDB_CONSTRAINTS_TOOLS_T {
  public:
    using TARGET = typename STORE::TARGET_TYPE;

    explicit CDB_CONSTRAINTS_TOOLS_T(STORE& store) : m_store(store) {}

    // Takes `target` out of every slot that holds it; true when it was in one.
    bool delete_target_from_all_constraints(const TARGET& target) {
        auto& depot = m_store.get_depot();
        // The pair set shrinks while the pairs are removed: copy it first.
        std::vector<typename STORE::DEPOT::PAIR> pairs;
        for (const auto& pair : depot.constraints_with_target(target)) pairs.push_back(pair);
        for (const auto& [id, slot] : pairs) depot.remove_target(id, slot, target);
        return !pairs.empty();
    }

    // Adds `clone` to every slot that holds `source`, which keeps its own
    // memberships; true when `source` was in one.
    template <typename CLONE>
    bool duplicate_target_for_all_constraints(const TARGET& source, const CLONE* clone) {
        const bool had_pairs = m_store.get_depot().has_target(source);
        std::vector<typename STORE::HANDLE_AND_SLOT> slot_list;
        for (const auto& handle_and_slot : m_store.constraints_with_target(source))
            slot_list.push_back(handle_and_slot);
        for (const auto& [handle, slot] : slot_list) {
            m_store.get_depot().add_target(handle.get_id(), slot, TARGET(clone));
        }
        return had_pairs;
    }

    // Returns only when neither `node` nor any of its terminals is in a
    // constraint of the store.
    void assert_node_and_ports_not_in_any_constraint(const CDB_ATOM_NODE* node) const {
        cdb_atom_assert_node_and_ports_not_in_any_constraint(m_store.get_depot(), node);
    }

  private:
    STORE& m_store;
};

using CDB_ATOM_CONSTRAINT_TOOLS = CDB_CONSTRAINTS_TOOLS_T<CDB_CONSTRAINTS>;

// The destructors' check: returns when the object is in no constraint of the
// current store. Otherwise writes the whole current store to
// "_cdb_constraints.failure" in the working directory (replacing the file)
// and reports "Atom [id:%d] deleted with unhandled constraints." (or the
// iterm/oterm form with the port); called from a destructor, that ends the
// program.
void cdb_atom_check_unconstrained_at_destruction(const CDB_ATOM_NODE* atom);
void cdb_atom_check_unconstrained_at_destruction(const CDB_ATOM_ITERM* iterm);
void cdb_atom_check_unconstrained_at_destruction(const CDB_ATOM_OTERM* oterm);

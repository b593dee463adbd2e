// The constraint stores as the atom netlist keeps them consistent.
//
// A constraint relates netlist objects (atoms, terminals, synthesis gates and
// their terminals, clocks) under a type and named values; constraints are
// created and interpreted outside this library, in stores handed out by the
// constraints manager. The netlist only makes sure that no atom or terminal
// dies while a store still names it, and that a netlist being destroyed
// takes its objects out of its own store.
//
// This is the part of a store those checks use: each target's set of
// (constraint id, slot index) pairs. The records of the constraints
// themselves (types, values, slots) come with the components that create
// them; until then every store the manager hands out is empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <boost/functional/hash.hpp>
#include <boost/variant.hpp>

#include "db/cdb_atom/cdb_atom_fwd.h"

// A constrained object; the kind index is its position in this list.
using CDB_CONSTRAINT_TARGET =
    boost::variant<const CDB_SGATE_NODE*, const CDB_SGATE_ITERM*, const CDB_SGATE_OTERM*, const CDB_ATOM_NODE*,
                   const CDB_ATOM_ITERM*, const CDB_ATOM_OTERM*, const CDB_CONSTRAINTS_CLK*>;

class CDB_ATOM_CONSTRAINTS {
  public:
    using PAIR = std::pair<std::int32_t, std::int32_t>;  // constraint id, slot index
    struct PAIR_HASH {
        std::size_t operator()(const PAIR& pair) const noexcept {
            return static_cast<std::size_t>(7 * static_cast<std::int64_t>(pair.first) + pair.second);
        }
    };
    using PAIR_SET = std::unordered_set<PAIR, PAIR_HASH>;

    // The pairs of `target`; the always-empty set when it is in no constraint.
    const PAIR_SET& constraints_with_target(const CDB_CONSTRAINT_TARGET& target) const;
    bool has_pairs(const CDB_CONSTRAINT_TARGET& target) const {
        return !m_target_to_constraints.empty() && !constraints_with_target(target).empty();
    }

    // Takes `target` out of every constraint; true when it was in one.
    bool delete_target_from_all_constraints(const CDB_CONSTRAINT_TARGET& target);

    // Returns only when neither the atom nor any of its terminals is
    // constrained; the first finding is an internal error naming it.
    void assert_node_and_ports_not_in_any_constraint(const CDB_ATOM_NODE* node) const;

    // Writes the store as text (nothing for a store without constraints).
    void dump(std::ostream& os) const;

  private:
    PAIR_SET m_empty;
    std::unordered_map<CDB_CONSTRAINT_TARGET, PAIR_SET, boost::hash<CDB_CONSTRAINT_TARGET>> m_target_to_constraints;
};

// Hands out the constraint stores: the current one, and the one of a netlist.
class CDB_CONSTRAINTS_MGR {
  public:
    static CDB_ATOM_CONSTRAINTS* get();
    static CDB_ATOM_CONSTRAINTS* get(const CDB_ATOM_NETLIST* netlist);
};

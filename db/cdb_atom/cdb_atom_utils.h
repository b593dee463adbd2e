// Small utilities over atoms: RAM bit positions across word widths, the
// atom bits legal for every atom type, and a visit of a netlist hierarchy.
//
//     CDB_ATOM_UTILS::for_each_atom(top, [&](CDB_ATOM_NODE& atom) { ... });
//
// visits every atom of `top` and of every child netlist below its blackboxes.
#pragma once

#include <unordered_set>
#include <vector>

#include "db/cdb_atom/cdb_atom_blackbox.h"
#include "db/cdb_atom/cdb_atom_netlist.h"
#include "db/cdb_atom/cdb_gen_big_enum_flag.h"
#include "platform/dev/dev_fwd.h"

namespace CDB_ATOM_UTILS {

// Calls fn(CDB_ATOM_NODE&) for each atom of `netlist` and of every child
// netlist reachable through its blackboxes, box atoms included. A netlist is
// walked in list order; child netlists come after their parent, the most
// recently found first. Each netlist is walked once, so a child netlist that
// is reached twice is not visited twice.
template <typename FN>
void for_each_atom(CDB_ATOM_NETLIST& netlist, FN&& fn) {
    std::vector<CDB_ATOM_NETLIST*> stack{&netlist};
    std::unordered_set<const CDB_ATOM_NETLIST*> seen{&netlist};
    while (!stack.empty()) {
        CDB_ATOM_NETLIST* const current = stack.back();
        stack.pop_back();
        for (CDB_ATOM_NODE* const atom : current->get_node_list()) {
            if (atom == nullptr) continue;
            if (atom->is_box()) {
                CDB_ATOM_BLACKBOX* const bb = atom->cast_to_blackbox();
                CDB_ATOM_NETLIST* const child = bb != nullptr ? bb->get_child_netlist() : nullptr;
                if (child != nullptr && seen.insert(child).second) stack.push_back(child);
            }
            fn(*atom);
        }
    }
}

}  // namespace CDB_ATOM_UTILS

// The bit positions of a RAM's data, seen with word width `second_width`,
// that correspond to bit `bit` seen with word width `first_width`:
//   first < second: every first_width-th position from `bit`, second / first
//                   of them (bit 3, widths 8 and 32: 3, 11, 19, 27);
//   equal widths:   `bit` alone;
//   first > second: bit mod second_width alone (bit 19, widths 32 and 8: 3).
// *result is emptied first. A width used as a divisor must not be zero, and
// no position may exceed 65535 (internal errors otherwise).
void cdb_ram_get_bits_for_side(unsigned short bit, int first_width, int second_width,
                               std::vector<unsigned short>* result);

// Adds the bits legal for every atom type (42, 46, 51, 54) to *legal_bits,
// leaving its other bits as they are.
void cdb_set_common_legal_bits(CDB_GEN_BIG_ENUM_FLAG<CDB_ATOM_BITS_ENUM, 56>* legal_bits);

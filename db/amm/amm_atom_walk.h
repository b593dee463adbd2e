// The design walk of the manager's passes and dumps, and the helpers that
// every unit of the module shares.
#pragma once

#include <string>
#include <vector>

#include "db/cdb_atom/cdb_atom_blackbox.h"
#include "db/cdb_atom/cdb_atom_netlist.h"
#include "platform/cfg/cfg.h"

namespace AMM {

// Walks `netlist` and the child netlists of its blackboxes: a stack of
// netlists; each netlist's own atoms in list order; a blackbox's child is
// pushed before the blackbox itself is visited and is walked after its parent
// netlist is finished, the last pushed first.
template <typename FN>
void for_each_atom(CDB_ATOM_NETLIST* netlist, FN&& fn) {
    if (netlist == nullptr) return;
    std::vector<CDB_ATOM_NETLIST*> stack{netlist};
    while (!stack.empty()) {
        CDB_ATOM_NETLIST* const current = stack.back();
        stack.pop_back();
        for (CDB_ATOM_NODE* atom : current->nodes(CDB_TRAVERSE::RAW)) {
            if (atom->is_box()) {
                if (CDB_ATOM_NETLIST* child = atom->cast_to_blackbox()->get_child_netlist()) stack.push_back(child);
            }
            fn(atom);
        }
    }
}

// A debug switch of the manager: read under its "bpm_" name first, then under
// its "amm_" name (`name` is the part after the prefix), default off.
inline bool debug_switch(const char* name) {
    return cfg_is_on(("bpm_" + std::string(name)).c_str(), false) ||
           cfg_is_on(("amm_" + std::string(name)).c_str(), false);
}

}  // namespace AMM

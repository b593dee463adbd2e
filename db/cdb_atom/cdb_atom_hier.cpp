// Hierarchy predicate and boundary equivalences.
#include "db/cdb_atom/cdb_atom_hier.h"

#include "db/cdb_atom/cdb_atom_blackbox.h"
#include "db/cdb_atom/cdb_atom_check.h"
#include "db/cdb_atom/cdb_atom_netlist.h"
#include "platform/cfg/cfg.h"
#include "platform/mem/mem_initializer.h"

#define CDB_ATOM_SOURCE_UNIT "db/cdb_atom/cdb_atom_hier"

namespace {

MEM_INITIALIZER s_mem_initializer("CDB_ATOM");

bool limit_to_local_traversal() {
    static const bool limit = cfg_is_on("cdb_limit_to_local_traversal", false);
    return limit;
}

}  // namespace

bool cdb_is_hierarchical(const CDB_ATOM_NODE* atom) { return atom != nullptr && (atom->is_port() || atom->is_box()); }

CDB_ATOM_OTERM* cdb_hier_get_equivalent_oterm(const CDB_ATOM_ITERM* iterm) {
    if (iterm == nullptr) return nullptr;
    CDB_ATOM_CHECK(!limit_to_local_traversal(), "!limit_to_local_traversal()");
    return nullptr;
}

CDB_ATOM_ITERM* cdb_hier_get_equivalent_iterm(const CDB_ATOM_OTERM* oterm) {
    if (oterm == nullptr) return nullptr;
    CDB_ATOM_CHECK(!limit_to_local_traversal(), "!limit_to_local_traversal()");
    return nullptr;
}

CDB_ATOM_NETLIST* cdb_hier_get_child_netlist(const CDB_ATOM_NODE* atom) {
    if (atom == nullptr || !atom->is_box()) return nullptr;
    const CDB_ATOM_BLACKBOX* const bb = atom->cast_to_blackbox();
    return bb != nullptr ? const_cast<CDB_ATOM_BLACKBOX*>(bb)->get_child_netlist() : nullptr;
}

CDB_ATOM_ITERM* cdb_hier_flatten_next_member(CDB_ATOM_ITERM* candidate, const CDB_ATOM_OTERM* list_source) {
    for (;;) {
        while (candidate != nullptr) {
            CDB_ATOM_OTERM* const far = cdb_hier_get_equivalent_oterm(candidate);
            if (far == nullptr) {
                if (!candidate->is_virtual()) return candidate;
                candidate = candidate->get_next_fanout_raw();
            } else if (far->get_first_fanout_raw() != nullptr) {
                list_source = far;
                candidate = far->get_first_fanout_raw();
            } else {
                candidate = candidate->get_next_fanout_raw();
            }
        }
        const CDB_ATOM_ITERM* const crossing =
            list_source != nullptr ? cdb_hier_get_equivalent_iterm(list_source) : nullptr;
        if (crossing == nullptr) return nullptr;
        list_source = crossing->get_source_raw();
        candidate = crossing->get_next_fanout_raw();
    }
}

// Constraint stores: target lookups and the checks before atoms leave.
#include "db/cdb_atom/cdb_atom_constraints.h"

#include <ostream>
#include <string>

#include "db/cdb_atom/cdb_atom_check.h"
#include "db/cdb_atom/cdb_atom_netlist.h"

#define CDB_ATOM_SOURCE_UNIT "db/cdb_atom/cdb_atom_constraints"

const CDB_ATOM_CONSTRAINTS::PAIR_SET& CDB_ATOM_CONSTRAINTS::constraints_with_target(
    const CDB_CONSTRAINT_TARGET& target) const {
    const auto it = m_target_to_constraints.find(target);
    return it == m_target_to_constraints.end() ? m_empty : it->second;
}

bool CDB_ATOM_CONSTRAINTS::delete_target_from_all_constraints(const CDB_CONSTRAINT_TARGET& target) {
    if (m_target_to_constraints.empty()) return false;
    const auto it = m_target_to_constraints.find(target);
    if (it == m_target_to_constraints.end()) return false;
    const bool had_pairs = !it->second.empty();
    m_target_to_constraints.erase(it);
    return had_pairs;
}

void CDB_ATOM_CONSTRAINTS::assert_node_and_ports_not_in_any_constraint(const CDB_ATOM_NODE* node) const {
    CDB_ATOM_CHECK(node != nullptr, "node");
    if (has_pairs(CDB_CONSTRAINT_TARGET(node))) {
        CDB_ATOM_FAIL(ZOLTRA::fmt_sprintf("Atom [id:%d path:%s] deleted with unhandled constraints.", node->get_id(),
                                          node->get_string_hpath().c_str()));
    }
    for (const CDB_ATOM_ITERM* iterm : node->citerms()) {
        if (has_pairs(CDB_CONSTRAINT_TARGET(iterm))) {
            CDB_ATOM_FAIL(ZOLTRA::fmt_sprintf("Atom iterm [id:%d path:%s port:%s] deleted with unhandled constraints.",
                                              node->get_id(), node->get_string_hpath().c_str(),
                                              iterm->get_port_symbol().cname()));
        }
    }
    for (const CDB_ATOM_OTERM* oterm : node->coterms()) {
        if (has_pairs(CDB_CONSTRAINT_TARGET(oterm))) {
            CDB_ATOM_FAIL(ZOLTRA::fmt_sprintf("Atom oterm [id:%d path:%s port:%s] deleted with unhandled constraints.",
                                              node->get_id(), node->get_string_hpath().c_str(),
                                              oterm->get_port_symbol().cname()));
        }
    }
}

void CDB_ATOM_CONSTRAINTS::dump(std::ostream&) const {
    // The store holds no constraint records, so there is nothing to write.
}

CDB_ATOM_CONSTRAINTS* CDB_CONSTRAINTS_MGR::get() {
    static CDB_ATOM_CONSTRAINTS* const s_current = new CDB_ATOM_CONSTRAINTS();
    return s_current;
}

CDB_ATOM_CONSTRAINTS* CDB_CONSTRAINTS_MGR::get(const CDB_ATOM_NETLIST*) { return get(); }

// Constraint stores: the checks before atoms and terminals leave or die.
#include "db/cdb_atom/cdb_atom_constraints.h"

#include <fstream>
#include <string>

#include "db/cdb_atom/cdb_atom_check.h"
#include "db/cdb_atom/cdb_atom_netlist.h"

// Stops the program's work with an internal error when an atom or terminal is about to go while a
// constraint still holds it. The assert function searches a store given by its caller and covers
// an atom together with its terminals. The destruction checks each look up a single object in the
// manager's current store and write that store to a file before reporting. None of them takes a
// target out, so that has to happen beforehand.
#define CDB_ATOM_SOURCE_UNIT "db/cdb_atom/cdb_atom_constraints"

namespace {

// The atom's path for a message; an atom without a name has the empty path
// (its report must still say which atom is constrained).
std::string path_of(const CDB_ATOM_NODE* node) {
    return node->get_instance_name() != nullptr ? node->get_hpath() : std::string();
}

// Writes the current store to the failure file, then reports `text`.
[[noreturn]] void report_destroyed_with_constraints(const std::string& text, int line) {
    {
        // The inner block closes the stream, and so flushes the file, before the report. The
        // report does not return, and text still buffered could otherwise be lost when the program
        // ends.
        std::ofstream out("_cdb_constraints.failure", std::ios::out | std::ios::trunc);
        CDB_CONSTRAINTS_MGR::get()->dump(out, CDB_CONSTRAINTS_DETAIL::SIMPLE_TARGET_PRINTER(),
                                         CDB_CONSTRAINTS_DETAIL::SIMPLE_VALUE_PRINTER());
    }
    MSG_INTERNAL_ERROR::report(text, CDB_ATOM_MODULE_TAG, CDB_ATOM_SOURCE_UNIT, line);
}

}  // namespace

void cdb_atom_assert_node_and_ports_not_in_any_constraint(const CDB_CONSTRAINTS_DEPOT_TYPE& depot,
                                                          const CDB_ATOM_NODE* node) {
    CDB_ATOM_CHECK(node != nullptr, "node");
    // An empty store cannot hold the atom or a terminal, so the walk over the terminals is spared.
    if (depot.get_target_count() == 0) return;
    // The order decides which message appears, as the first hit ends the search: if the atom and
    // its second input are both constrained, only the atom is reported.
    if (depot.has_target(CDB_CONSTRAINT_TARGET(node))) {
        CDB_ATOM_FAIL(ZOLTRA::fmt_sprintf("Atom [id:%d path:%s] deleted with unhandled constraints.", node->get_id(),
                                          path_of(node).c_str()));
    }
    for (const CDB_ATOM_ITERM* iterm : node->citerms()) {
        if (depot.has_target(CDB_CONSTRAINT_TARGET(iterm))) {
            CDB_ATOM_FAIL(ZOLTRA::fmt_sprintf("Atom iterm [id:%d path:%s port:%s] deleted with unhandled constraints.",
                                              node->get_id(), path_of(node).c_str(), iterm->get_port_symbol().cname()));
        }
    }
    for (const CDB_ATOM_OTERM* oterm : node->coterms()) {
        if (depot.has_target(CDB_CONSTRAINT_TARGET(oterm))) {
            CDB_ATOM_FAIL(ZOLTRA::fmt_sprintf("Atom oterm [id:%d path:%s port:%s] deleted with unhandled constraints.",
                                              node->get_id(), path_of(node).c_str(), oterm->get_port_symbol().cname()));
        }
    }
}

// Tests the atom alone; its terminals have their own overloads. The message gives the id without
// the path.
void cdb_atom_check_unconstrained_at_destruction(const CDB_ATOM_NODE* atom) {
    // Asks for the store that is current at this moment, so a constraint held in a different store
    // does not show up here.
    if (!CDB_CONSTRAINTS_MGR::get()->get_depot().has_target(CDB_CONSTRAINT_TARGET(atom))) return;
    // The line number is taken here and passed on, so that the report points to the overload that
    // failed and not to the shared helper.
    report_destroyed_with_constraints(
        ZOLTRA::fmt_sprintf("Atom [id:%d] deleted with unhandled constraints.", atom->get_id()), __LINE__);
}

void cdb_atom_check_unconstrained_at_destruction(const CDB_ATOM_ITERM* iterm) {
    if (!CDB_CONSTRAINTS_MGR::get()->get_depot().has_target(CDB_CONSTRAINT_TARGET(iterm))) return;
    // The terminal may no longer belong to an atom. It is still reported then, with the invalid id
    // in place of the atom's, and the port name is what identifies it.
    const CDB_ATOM_NODE* const node = iterm->get_my_node();
    report_destroyed_with_constraints(
        ZOLTRA::fmt_sprintf("Atom iterm [id:%d port:%s] deleted with unhandled constraints.",
                            node != nullptr ? node->get_id() : CDB_ATOM_INVALID_ID, iterm->get_port_symbol().cname()),
        __LINE__);
}

void cdb_atom_check_unconstrained_at_destruction(const CDB_ATOM_OTERM* oterm) {
    if (!CDB_CONSTRAINTS_MGR::get()->get_depot().has_target(CDB_CONSTRAINT_TARGET(oterm))) return;
    // As with inputs, the owner may be null and is used only for the id in the message.
    const CDB_ATOM_NODE* const node = oterm->get_my_node();
    report_destroyed_with_constraints(
        ZOLTRA::fmt_sprintf("Atom oterm [id:%d port:%s] deleted with unhandled constraints.",
                            node != nullptr ? node->get_id() : CDB_ATOM_INVALID_ID, oterm->get_port_symbol().cname()),
        __LINE__);
}

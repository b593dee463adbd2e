// Hierarchy predicate, boundary equivalences, source walks across
// boundaries and the boundary check.
#include "db/cdb_atom/cdb_atom_hier.h"

#include <string>
#include <vector>

#include "db/cdb_atom/cdb_atom_blackbox.h"
#include "db/cdb_atom/cdb_atom_boundary_port.h"
#include "db/cdb_atom/cdb_atom_check.h"
#include "db/cdb_atom/cdb_atom_netlist.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/cfg/cfg.h"
#include "platform/dev/dbs_translator.h"
#include "platform/hdb/hdb_instance_name.h"
#include "platform/mem/mem_initializer.h"

// Maps a terminal on one side of a blackbox boundary to its partner on the other side, and builds
// source walks, a connectivity check and a fanout step on that mapping. Going down, a terminal's
// index gives a port name, which finds the port atom in the child netlist; going up, the port's
// unit name finds the terminal on the parent blackbox. The walks alternate between a step inside
// one netlist and one such crossing. In the mapping a missing link is an ordinary null, while some
// callers treat it as an internal error. The code changes no netlist, and its one cached value is
// a configuration setting.
#define CDB_ATOM_SOURCE_UNIT "db/cdb_atom/cdb_atom_hier"

namespace {

MEM_INITIALIZER s_mem_initializer("CDB_ATOM");

// The function-local static reads the setting at the first call, and C++ makes that initialization
// thread-safe, so concurrent queries can share it. A later change of the setting is not seen.
bool limit_to_local_traversal() {
    static const bool limit = cfg_is_on("cdb_limit_to_local_traversal", false);
    return limit;
}

// The unit name of a boundary port's instance name; null when it has none.
const char* port_unit_name(const CDB_ATOM_BOUNDARY_PORT* port) {
    const HDB_INSTANCE_NAME* const name = port->get_instance_name();
    return name != nullptr ? name->get_unit_name_ksym().cname() : nullptr;
}

// The boundary port of the child netlist of `bb` that stands for the
// blackbox port at `index`; null when a link is missing.
const CDB_ATOM_BOUNDARY_PORT* child_port_at(const CDB_ATOM_BLACKBOX* bb, unsigned index) {
    // The name joins the two sides: the index finds it in the blackbox, and it then finds the port
    // in the child. It starts as null so that a lookup that does not set it is caught below.
    const char* name = nullptr;
    bb->get_port_by_index(index, &name, nullptr, nullptr);
    const CDB_ATOM_NETLIST* const child = bb->get_child_netlist();
    // Must come before the lookup, because building a std::string from a null pointer is
    // undefined.
    if (child == nullptr || name == nullptr) return nullptr;
    const CDB_ATOM_NODE* const atom = child->get_boundary_port(std::string(name));
    return atom != nullptr ? atom->cast_to_boundary_port() : nullptr;
}

// The blackbox that `port`'s netlist stands under; null when none.
const CDB_ATOM_BLACKBOX* parent_blackbox_of(const CDB_ATOM_BOUNDARY_PORT* port) {
    const CDB_ATOM_NETLIST* const netlist = port->get_parent_netlist();
    return netlist != nullptr ? netlist->get_parent_blackbox() : nullptr;
}

CDB_TRAVERSE local_step_style(bool raw) { return raw ? CDB_TRAVERSE::RAW : CDB_TRAVERSE::LOCAL; }

const char* port_type_name(const CDB_ATOM_ITERM* iterm) {
    return DBS_TRANSLATOR().get_debug_string_name(iterm->get_port_type());
}

CDB_ATOM_ID atom_id_of(const CDB_ATOM_ITERM* iterm) {
    const CDB_ATOM_NODE* const atom = iterm->get_my_node();
    return atom != nullptr ? atom->get_id() : CDB_ATOM_INVALID_ID;
}

// The walk of cdb_hier_get_source_oterm with the optional trace.
CDB_ATOM_OTERM* traced_source_walk(const CDB_ATOM_ITERM* iterm, bool verbose, bool raw) {
    if (iterm == nullptr) {
        if (verbose) msg_vdebug_impl(MSG_D_LEVEL_2, "Huh? Original ITERM was null");
        return nullptr;
    }
    if (verbose) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "Starting on iterm (atom %u,%s)", atom_id_of(iterm), port_type_name(iterm));
    }
    const CDB_TRAVERSE style = local_step_style(raw);
    // The last source that had a partner across a boundary. It is still null if the starting
    // terminal is undriven, so that case answers null.
    CDB_ATOM_OTERM* prev = nullptr;
    for (;;) {
        CDB_ATOM_OTERM* const source = iterm->get_source(style);
        // Example: x is fed by blackbox output q. The first round sets prev to q and moves to the
        // input of port q in the child. If a gate drives that input, the second round returns the
        // gate's output; if nothing does, it returns q from here.
        if (source == nullptr) return prev;
        const CDB_ATOM_ITERM* const equivalent = cdb_hier_get_equivalent_iterm(source);
        if (equivalent == nullptr) {
            if (verbose) msg_vdebug_impl(MSG_D_LEVEL_2, "     NULL iterm - no match found for the oterm");
            return source;
        }
        if (verbose) {
            msg_vdebug_impl(MSG_D_LEVEL_2, "     New oterm is (atom %u,%s)", atom_id_of(equivalent),
                            port_type_name(equivalent));
        }
        prev = source;
        iterm = equivalent;
    }
}

}  // namespace

// Null answers false, so the result of get_my_node() can be passed in untested.
bool cdb_is_hierarchical(const CDB_ATOM_NODE* atom) { return atom != nullptr && (atom->is_port() || atom->is_box()); }

// ---------------------------------------------------------------- equivalences
CDB_ATOM_OTERM* cdb_hier_get_equivalent_oterm(const CDB_ATOM_ITERM* iterm) {
    if (iterm == nullptr) return nullptr;
    // Placed after the null test: with the setting on, a null terminal still answers null, but a
    // terminal of an ordinary atom fails too, although it would cross nothing.
    CDB_ATOM_CHECK(!limit_to_local_traversal(), "!limit_to_local_traversal()");
    const CDB_ATOM_NODE* const atom = iterm->get_my_node();
    if (atom == nullptr) return nullptr;
    if (atom->is_box()) {
        const CDB_ATOM_BLACKBOX* const bb = atom->cast_to_blackbox();
        if (bb == nullptr) return nullptr;
        const CDB_ATOM_BOUNDARY_PORT* const port = child_port_at(bb, bb->get_index(iterm));
        if (port == nullptr) return nullptr;
        // Inside the child the signal comes out of the port atom, so a blackbox input corresponds
        // to the port's output terminal.
        return port->get_output_term_by_type(CDB_ATOM_BOUNDARY_PORT::OUTPUT_TYPE, 0);
    }
    if (atom->is_port()) {
        const CDB_ATOM_BOUNDARY_PORT* const port = atom->cast_to_boundary_port();
        if (port == nullptr) return nullptr;
        const CDB_ATOM_BLACKBOX* const bb = parent_blackbox_of(port);
        if (bb == nullptr) return nullptr;
        const char* const name = port_unit_name(port);
        if (name == nullptr) return nullptr;
        // The input slot is passed as null because just the output is wanted. The variable starts
        // as null so that a lookup that leaves it unset answers null.
        CDB_ATOM_OTERM* oterm = nullptr;
        bb->get_port_by_name(name, nullptr, &oterm);
        return oterm;
    }
    return nullptr;
}

CDB_ATOM_ITERM* cdb_hier_get_equivalent_iterm(const CDB_ATOM_OTERM* oterm) {
    if (oterm == nullptr) return nullptr;
    CDB_ATOM_CHECK(!limit_to_local_traversal(), "!limit_to_local_traversal()");
    const CDB_ATOM_NODE* const atom = oterm->get_my_node();
    if (atom == nullptr) return nullptr;
    if (atom->is_box()) {
        const CDB_ATOM_BLACKBOX* const bb = atom->cast_to_blackbox();
        if (bb == nullptr) return nullptr;
        const CDB_ATOM_BOUNDARY_PORT* const port = child_port_at(bb, bb->get_index(oterm));
        if (port == nullptr) return nullptr;
        return port->get_input_term_by_type(CDB_ATOM_BOUNDARY_PORT::INPUT_TYPE, 0);
    }
    if (atom->is_port()) {
        // A port that is in no netlist answers null here, before the check below can treat the
        // missing netlist as an internal error.
        if (atom->get_parent_netlist() == nullptr) return nullptr;
        const CDB_ATOM_BOUNDARY_PORT* const port = atom->cast_to_boundary_port();
        if (port == nullptr) return nullptr;
        const CDB_ATOM_NETLIST* const lower_netlist = port->get_parent_netlist();
        CDB_ATOM_CHECK(lower_netlist, "lower_netlist");
        const CDB_ATOM_BLACKBOX* const bb = lower_netlist->get_parent_blackbox();
        if (bb == nullptr) return nullptr;
        const char* const name = port_unit_name(port);
        if (name == nullptr) return nullptr;
        CDB_ATOM_ITERM* iterm = nullptr;
        bb->get_port_by_name(name, &iterm, nullptr);
        return iterm;
    }
    return nullptr;
}

CDB_ATOM_NETLIST* cdb_hier_get_child_netlist(const CDB_ATOM_NODE* atom) {
    if (atom == nullptr || !atom->is_box()) return nullptr;
    const CDB_ATOM_BLACKBOX* const bb = atom->cast_to_blackbox();
    // The cast calls the accessor on a non-const blackbox, because this function hands out a
    // modifiable netlist even for a const atom.
    return bb != nullptr ? const_cast<CDB_ATOM_BLACKBOX*>(bb)->get_child_netlist() : nullptr;
}

// ---------------------------------------------------------------- source walks
CDB_ATOM_OTERM* cdb_hier_get_source_oterm(const CDB_ATOM_ITERM* iterm, bool raw) {
    return traced_source_walk(iterm, false, raw);
}

CDB_ATOM_OTERM* cdb_hier_get_source_oterm_debug(const CDB_ATOM_ITERM* iterm, bool verbose, bool raw) {
    CDB_ATOM_OTERM* const result = traced_source_walk(iterm, verbose, raw);
    if (result == nullptr) return nullptr;
    const CDB_ATOM_NODE* const node = result->get_my_node();
    if (node == nullptr) return result;
    // A silent walk that ended on a box is repeated with tracing, its result dropped, so the steps
    // are on record before the check below. A walk ends on a box when the box has no matching
    // child port, or when that port's input is undriven.
    if (node->is_box() && !verbose) traced_source_walk(iterm, true, raw);  // print the trace
    CDB_ATOM_CHECK(node->get_atom_type() != CDB_ATOM_BLACKBOX_ENUM, "node->get_atom_type() != CDB_ATOM_BLACKBOX_ENUM");
    return result;
}

CDB_ATOM_OTERM* cdb_hier_get_source_oterm_including_bp(const CDB_ATOM_ITERM* iterm, bool raw) {
    if (iterm == nullptr) return nullptr;
    const CDB_TRAVERSE style = local_step_style(raw);
    CDB_ATOM_OTERM* const source = iterm->get_source(style);
    if (source != nullptr) {
        const CDB_ATOM_NODE* const source_atom = source->get_my_node();
        if (source_atom == nullptr || !source_atom->is_box()) return source;
        // A blackbox output: answer the boundary port that drives it inside.
        const CDB_ATOM_ITERM* const equiv_iterm = cdb_hier_get_equivalent_iterm(source);
        // A missing link is not tolerated on this branch: a box source without a child netlist or
        // matching port is an internal error. The branch for undriven terminals below answers null
        // in the same situation.
        CDB_ATOM_CHECK(equiv_iterm, "equiv_iterm");
        const CDB_ATOM_NODE* const bp_atom = equiv_iterm->get_my_node();
        CDB_ATOM_CHECK(bp_atom, "bp_atom");
        CDB_ATOM_CHECK(bp_atom->is_port(), "bp_atom->is_port()");
        // Steps from the port's input to the output terminal of the same port atom. The port
        // itself is the answer, so what drives it inside the child is not looked up.
        CDB_ATOM_OTERM* const oterm = bp_atom->get_output_term_by_type(CDB_ATOM_BOUNDARY_PORT::OUTPUT_TYPE, 0);
        CDB_ATOM_CHECK(oterm, "oterm");
        return oterm;
    }

    // Undriven here: a boundary port's input driven from the parent side.
    const CDB_ATOM_NODE* const atom = iterm->get_my_node();
    // A boundary port is the one kind of atom whose undriven input can have a driver in the parent
    // netlist.
    if (atom == nullptr || !atom->is_port()) return nullptr;
    // The upward query is started from the port's output terminal, since that one maps to the
    // blackbox input. Starting from `iterm` would lead to the blackbox output instead. A null
    // terminal here is passed on and gives null.
    const CDB_ATOM_OTERM* const port_oterm = atom->get_output_term_by_type(CDB_ATOM_BOUNDARY_PORT::OUTPUT_TYPE, 0);
    const CDB_ATOM_ITERM* const dst_bb_iterm = cdb_hier_get_equivalent_iterm(port_oterm);
    if (dst_bb_iterm == nullptr) return nullptr;
    CDB_ATOM_CHECK(dst_bb_iterm->get_my_node() != nullptr && dst_bb_iterm->get_my_node()->is_box(),
                   "dst_bb_iterm->get_my_node()->is_box()");
    CDB_ATOM_OTERM* const outer_source = dst_bb_iterm->get_source(style);
    if (outer_source == nullptr) return nullptr;
    const CDB_ATOM_NODE* const outer_atom = outer_source->get_my_node();
    // Example: port p of box A has its blackbox input driven by output q of box B. The source
    // found is q on a box, so the answer becomes the output terminal of port q inside B's child
    // netlist.
    if (outer_atom == nullptr || !outer_atom->is_box()) return outer_source;
    const CDB_ATOM_ITERM* const outer_equiv = cdb_hier_get_equivalent_iterm(outer_source);
    if (outer_equiv == nullptr) return nullptr;
    const CDB_ATOM_NODE* const bp_atom = outer_equiv->get_my_node();
    return bp_atom != nullptr ? bp_atom->get_output_term_by_type(CDB_ATOM_BOUNDARY_PORT::OUTPUT_TYPE, 0) : nullptr;
}

// ---------------------------------------------------------------- boundary check
void cdb_hier_assert_fanout_respects_boundary_port_boundaries(const CDB_ATOM_NETLIST* netlist) {
    CDB_ATOM_CHECK(netlist != nullptr, "netlist != nullptr");
    // An explicit stack takes the place of recursion; child netlists are pushed as their boxes are
    // met and checked after the current list is finished.
    std::vector<const CDB_ATOM_NETLIST*> pending{netlist};
    while (!pending.empty()) {
        const CDB_ATOM_NETLIST* const curr_netlist = pending.back();
        pending.pop_back();
        for (const CDB_ATOM_NODE* const node : curr_netlist->get_node_list()) {
            if (node == nullptr) continue;
            CDB_ATOM_CHECK(node->get_parent_netlist() == curr_netlist, "node->get_parent_netlist() == curr_netlist");
            for (const CDB_ATOM_OTERM* const oterm : node->coterms()) {
                // The raw list also holds virtual terminals, so they are checked too. Boundaries
                // are crossed by port name and not by a stored connection, which is why a stored
                // fanout has to stay in its own netlist.
                for (const CDB_ATOM_ITERM* iterm = oterm->get_first_fanout_raw(); iterm != nullptr;
                     iterm = iterm->get_next_fanout_raw()) {
                    CDB_ATOM_CHECK(
                        iterm->get_my_node() != nullptr && iterm->get_my_node()->get_parent_netlist() == curr_netlist,
                        "iterm->get_my_node()->get_parent_netlist() == curr_netlist");
                }
            }
            if (const CDB_ATOM_NETLIST* const child = cdb_hier_get_child_netlist(node)) pending.push_back(child);
        }
    }
}

// ---------------------------------------------------------------- FLATTEN fanout step
CDB_ATOM_ITERM* cdb_hier_flatten_next_member(CDB_ATOM_ITERM* candidate, const CDB_ATOM_OTERM* list_source) {
    // Example: s feeds a, box input p and c, and port p feeds g inside the box. From candidate p
    // the walk enters the port's list and returns g. Called next with null and the port's output,
    // it climbs back to p, makes s the list head again and returns c.
    for (;;) {
        while (candidate != nullptr) {
            CDB_ATOM_OTERM* const far = cdb_hier_get_equivalent_oterm(candidate);
            // No partner also covers an input of a box without a child netlist, which is therefore
            // returned like an ordinary terminal. Virtual is asked just here, so a virtual
            // crossing is still entered.
            if (far == nullptr) {
                if (!candidate->is_virtual()) return candidate;
                candidate = candidate->get_next_fanout_raw();
            } else if (far->get_first_fanout_raw() != nullptr) {
                list_source = far;
                candidate = far->get_first_fanout_raw();
            } else {
                // The far side feeds nothing, so the crossing is skipped without being returned.
                candidate = candidate->get_next_fanout_raw();
            }
        }
        // No stack is kept: the crossing that led into the finished list is found again from the
        // list's head. A head without a partner is the outermost one and ends the walk.
        const CDB_ATOM_ITERM* const crossing =
            list_source != nullptr ? cdb_hier_get_equivalent_iterm(list_source) : nullptr;
        if (crossing == nullptr) return nullptr;
        // The head must move outward together with the candidate; otherwise the end of the outer
        // list would lead back to the same crossing.
        list_source = crossing->get_source_raw();
        candidate = crossing->get_next_fanout_raw();
    }
}

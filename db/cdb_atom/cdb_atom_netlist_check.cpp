// Consistency checks: the output terminal's counter check and only-fanout
// guard, the per-atom connectivity checks and the netlist's connectivity walk.
//
// The walk of check_node_and_recurse is depth first and follows sources and
// fanouts alike, so its depth can come close to the number of atoms of a
// connected part of the netlist. It runs on an explicit stack of pending
// links instead of the call stack: a link is taken from the stack, checked
// and followed only after everything reached through the links before it is
// done, which is the order (and the findings) of a recursive walk.
#include <algorithm>
#include <cstddef>
#include <ostream>
#include <vector>

#include "db/cdb_atom/cdb_atom_check.h"
#include "db/cdb_atom/cdb_atom_netlist.h"
#include "db/cdb_atom/cdb_atom_synth_data.h"
#include "db/cdb_atom/cdb_sgate_node.h"

// ================================================================ atoms and terminals
#define CDB_ATOM_SOURCE_UNIT "db/cdb_atom/cdb_atom_sys"

namespace {

// Whether the input is tied to VCC or ground: connected without a source.
bool is_tied_to_constant(const CDB_ATOM_ITERM* iterm) {
    return iterm->is_connected(true) && iterm->get_source_raw() == nullptr;
}

// One link of the walk still to follow: the source of an input terminal
// (`to_source`), or the atom of a fanout input terminal.
struct CDB_ATOM_CHECK_LINK {
    CDB_ATOM_ITERM* iterm;
    bool to_source;
};

}  // namespace

// ---------------------------------------------------------------- output-terminal checks
void CDB_ATOM_OTERM::consistency_check() const {
    int num_non_virtual = 0;
    for (const CDB_ATOM_ITERM* const iterm : fanout(CDB_TRAVERSE::RAW)) {
        if (!iterm->is_virtual()) ++num_non_virtual;
    }
    CDB_ATOM_CHECK(m_num_non_virtual_fanouts == num_non_virtual, "m_num_non_virtual_fanouts == num_non_virtual");
}

CDB_ATOM_ITERM* CDB_ATOM_OTERM::get_only_fanout_or_die(CDB_TRAVERSE style) const {
    CDB_ATOM_CHECK(style == CDB_TRAVERSE::RAW || !m_is_virtual, "iter != end_iterm_fanout()");
    CDB_ATOM_FANOUT_ITERATOR<true> iter(this, style);
    CDB_ATOM_CHECK(!iter.at_end(), "iter != end_iterm_fanout()");
    const CDB_ATOM_ITERM* const only = *iter;
    ++iter;
    CDB_ATOM_CHECK(iter.at_end(), "iter == end_iterm_fanout()");
    return const_cast<CDB_ATOM_ITERM*>(only);
}

// ---------------------------------------------------------------- connectivity of one atom
bool CDB_ATOM_NODE::verify_fanout(CDB_ATOM_OTERM* oterm, CDB_ATOM_ITERM* iterm, const CDB_ATOM_NODE* fanout) const {
    for (const CDB_ATOM_OTERM* const mine : coterms()) {
        if (mine != oterm) continue;
        for (const CDB_ATOM_ITERM* member = mine->m_first_iterm; member != nullptr; member = member->m_next_fanout) {
            const CDB_ATOM_NODE* const my_node = member->m_node;
            CDB_ATOM_CHECK(my_node != nullptr, "my_node != 0");
            if (member == iterm && my_node == fanout) return true;
        }
    }
    return false;
}

bool CDB_ATOM_NODE::verify_fanin(const CDB_ATOM_NODE* source, CDB_ATOM_OTERM* source_oterm,
                                 CDB_ATOM_ITERM* iterm) const {
    for (const CDB_ATOM_ITERM* const mine : citerms()) {
        const CDB_ATOM_OTERM* const driver = mine->m_source_oterm;
        if (driver == nullptr) continue;
        if (mine == iterm && driver == source_oterm && driver->m_node == source) return true;
    }
    return false;
}

// The checks verify the stored links of one netlist: each source and fanout
// is taken as stored (virtual terminals included). A walk across a blackbox
// boundary would pair a terminal with the driver or sink on the far side,
// which is not linked to it, and would report every correct crossing as a
// broken link (and mark atoms of other netlists as visited). Inside a
// netlist without blackboxes the stored links are exactly what the FLATTEN
// walks with virtual terminals yield.
bool CDB_ATOM_NODE::check_base_node(std::ostream& os) {
    bool ok = true;
    if (citerms().empty()) {
        if (!is_input()) {
            os << "Non-input node " << static_cast<const void*>(this) << " has no fanin!\n";
            ok = false;
        }
    } else {
        for (CDB_ATOM_ITERM* const iterm : iterms()) {
            if (!iterm->is_connected(true) || is_tied_to_constant(iterm)) continue;
            CDB_ATOM_OTERM* const prev_oterm = iterm->get_source(CDB_TRAVERSE::RAW);
            CDB_ATOM_CHECK(prev_oterm != nullptr, "prev_oterm != 0");
            const CDB_ATOM_NODE* const prev_node = prev_oterm->m_node;
            CDB_ATOM_CHECK(prev_node != nullptr, "prev_node != 0");
            if (!prev_node->verify_fanout(prev_oterm, iterm, this)) {
                os << "Verify fanout failed on node " << static_cast<const void*>(this) << ".\n";
                ok = false;
            }
        }
    }
    if (coterms().empty()) {
        if (!is_output()) {
            os << "Non-output node " << static_cast<const void*>(this) << " has no fanout!\n";
            ok = false;
        }
    } else {
        for (CDB_ATOM_OTERM* const oterm : oterms()) {
            for (CDB_ATOM_ITERM* const fanout : oterm->fanout(CDB_TRAVERSE::RAW)) {
                const CDB_ATOM_NODE* const next_node = fanout->m_node;
                CDB_ATOM_CHECK(next_node != nullptr, "next_node != 0");
                if (!next_node->verify_fanin(this, oterm, fanout)) {
                    os << "Verify fanin failed on node " << static_cast<const void*>(this) << ".\n";
                    ok = false;
                }
            }
        }
    }
    return ok;
}

bool CDB_ATOM_NODE::check_node(std::ostream& os) {
    bool ok = check_base_node(os);
    if (m_atom_info) {
        CDB_ATOM_CHECK(m_gate_list.empty(), "Atom info based atoms should not have sgates");
        for (const CDB_ATOM_OTERM* const oterm : coterms()) {
            const CDB_ATOM_SYNTH_DATA* const data = oterm->get_synth_data();
            CDB_ATOM_CHECK(data == nullptr || data->m_child_output == nullptr,
                           "Atom info based atoms should not have sgates");
        }
        return ok;
    }
    for (const CDB_ATOM_OTERM* const oterm : coterms()) {
        const CDB_ATOM_SYNTH_DATA* const data = oterm->get_synth_data();
        CDB_SGATE_OTERM* const child = data != nullptr ? data->m_child_output : nullptr;
        CDB_ATOM_CHECK(child != nullptr, "child != 0");
        child->set_flags(CHECK_MARK);
    }
    for (const CDB_SGATE_NODE* const gate : m_gate_list) {
        CDB_ATOM_CHECK(gate->get_containing_atom() == this, "(*sgate_iter)->get_containing_atom() == this");
    }
    for (CDB_ATOM_ITERM* const iterm : iterms()) {
        if ((iterm->get_flags() & CHECK_MARK) != 0) {
            iterm->clear_flags(CHECK_MARK);
        } else {
            os << "Iterm " << static_cast<const void*>(iterm) << " has no child!" << std::endl;
            ok = false;
        }
    }
    return ok;
}

// Every atom the walk reaches is checked with its own check_node (virtual);
// the walk itself runs here for the whole subtree.
bool CDB_ATOM_NODE::check_node_and_recurse(std::ostream& os) {
    bool ok = true;
    std::vector<CDB_ATOM_CHECK_LINK> pending;
    CDB_ATOM_NODE* atom = this;
    for (;;) {
        if ((atom->m_flags & CHECK_MARK) == 0) {
            atom->m_flags |= CHECK_MARK;
            if (!atom->check_node(os)) ok = false;
            // The links of this atom in walk order: its sources in slot
            // order, then the fanouts of each output. They go onto the stack
            // in reverse so that the first is taken first.
            const std::size_t first = pending.size();
            for (CDB_ATOM_ITERM* const iterm : atom->iterms()) {
                if (!iterm->is_connected(true) || iterm->m_source_oterm == nullptr) continue;
                pending.push_back({iterm, true});
            }
            for (CDB_ATOM_OTERM* const oterm : atom->oterms()) {
                for (CDB_ATOM_ITERM* const fanout : oterm->fanout(CDB_TRAVERSE::RAW)) {
                    pending.push_back({fanout, false});
                }
            }
            std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(first), pending.end());
        }
        if (pending.empty()) return ok;
        const CDB_ATOM_CHECK_LINK link = pending.back();
        pending.pop_back();
        if (link.to_source) {
            const CDB_ATOM_OTERM* const prev_oterm = link.iterm->get_source(CDB_TRAVERSE::RAW);
            CDB_ATOM_CHECK(prev_oterm != nullptr, "prev_oterm != 0");
            CDB_ATOM_NODE* const prev_node = prev_oterm->m_node;
            CDB_ATOM_CHECK(prev_node != nullptr, "prev_node != 0");
            atom = prev_node;
        } else {
            CDB_ATOM_NODE* const next_node = link.iterm->m_node;
            CDB_ATOM_CHECK(next_node != nullptr, "next_node != 0");
            atom = next_node;
        }
    }
}

#undef CDB_ATOM_SOURCE_UNIT

// ================================================================ netlists
#define CDB_ATOM_SOURCE_UNIT "db/cdb_atom/cdb_atom_netlist"

bool CDB_ATOM_NETLIST::check_netlist(std::ostream& os) {
    bool ok = true;
    // A null entry is not an atom: the walk and the sweep pass over it
    // (sanity_check with level 1 reports it).
    for (CDB_ATOM_NODE* const node : m_node_list) {
        if (node == nullptr || (!node->is_input() && !node->is_output())) continue;
        if (!node->check_node_and_recurse(os)) ok = false;
    }
    for (CDB_ATOM_NODE* const node : m_node_list) {
        if (node == nullptr) continue;
        if ((node->m_flags & CDB_ATOM_NODE::CHECK_MARK) != 0) {
            node->m_flags &= ~CDB_ATOM_NODE::CHECK_MARK;
        } else {
            os << "Node " << static_cast<const void*>(node) << " is disconnected from netlist." << std::endl;
            ok = false;
        }
    }
    return ok;
}

// Synthesis gates inside atoms: the atom's gate operations (deleting, copying
// into a clone, the registered test of the old gate style, the mapping
// between atom terminals and gate terminals, the conversion of gate-level
// connections that cross the atom's ports), and the callback the gate-level
// component reaches atoms through, installed at load.
#include "db/cdb_atom/cdb_atom_sgate_callback.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "db/cdb_atom/cdb_atom_check.h"
#include "db/cdb_atom/cdb_atom_netlist.h"
#include "db/cdb_atom/cdb_atom_synth_data.h"
#include "db/cdb_atom/cdb_atom_type_map.h"
#include "db/cdb_atom/cdb_sgate_node.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/dev/cdb_atom_db_view.h"
#include "platform/mem/mem_initializer.h"

// Keeps the atom level and the gate level of a netlist in step. Cloning runs in order:
// copy_sgates_inside_atom makes the gate copies and records each one on its original, then
// connect_sgates_inside_atom and connect_oterms_to_inside_sgates follow those records to rebuild
// connections. For connections that cross a port, the two connect_to_sgate_through functions find
// or create the atom terminal, link it to the gate terminal and let the matching via_sgate
// function move the connection up to the atom level. The callback object forwards gate-level
// requests to atoms and port tables.
#define CDB_ATOM_SOURCE_UNIT "db/cdb_atom/cdb_atom_sgate_callback"

// ---------------------------------------------------------------- load-time set-up
namespace {

MEM_INITIALIZER s_mem_initializer("CDB_ATOM");

}  // namespace

// Defined before the registrar below: objects of one unit are constructed in order and destroyed
// in reverse, so the registrar's destructor still finds this object alive.
CDB_ATOM_SGATE_CALLBACK CDB_ATOM_SGATE_CALLBACK_INSTANCE;

namespace {

// Installs the callback at load. At exit it is uninstalled before the
// callback is destroyed, so the gate-level component never calls a
// destroyed object.
struct SGATE_CALLBACK_REGISTRAR {
    SGATE_CALLBACK_REGISTRAR() { cdb_sgate_set_atom_interface(&CDB_ATOM_SGATE_CALLBACK_INSTANCE); }
    ~SGATE_CALLBACK_REGISTRAR() {
        // Uninstalls just its own object; an interface that someone else installed later stays in
        // place.
        if (cdb_sgate_get_atom_interface() == &CDB_ATOM_SGATE_CALLBACK_INSTANCE) cdb_sgate_set_atom_interface(nullptr);
    }
} s_sgate_callback_registrar;

// Bits of the flag word of a CAM gate besides CDB_CAM_REG_MATCH_FOUND: the
// match-found output is registered at all, the match output is registered.
constexpr std::uint32_t CAM_MATCH_FOUND_USED = 0x1;
constexpr std::uint32_t CAM_REG_MATCH_OUT = 0x100;
// Bit of the first word of a WYSIWYG gate's bit set: its output is registered.
constexpr std::uint32_t WYSIWYG_REGISTERED_BIT = 0x200;

// Null means either no atom output or an atom output without a child, so a caller that must tell
// them apart has to test the terminal itself.
CDB_SGATE_OTERM* child_output_of(const CDB_ATOM_OTERM* oterm) {
    return oterm != nullptr ? oterm->get_child_output() : nullptr;
}

// The copy of `sgate_oterm` among the outputs of its gate's clone.
CDB_SGATE_OTERM* cloned_output_of(const CDB_SGATE_OTERM* sgate_oterm) {
    const CDB_SGATE_NODE* const node = sgate_oterm->get_node();
    CDB_ATOM_CHECK(node != nullptr, "node != 0");
    const CDB_SGATE_NODE* const clone = node->get_clone();
    CDB_ATOM_CHECK(clone != nullptr, "sgate_clone != 0");
    // Outputs are matched by position: output 2 of the gate maps to output 2 of its clone. A clone
    // with just two outputs would fail the check below instead of being read past its end.
    const unsigned index = sgate_oterm->get_port_index();
    CDB_ATOM_CHECK(index < clone->get_output_count(), "index < clone->get_output_count()");
    return clone->get_output(index);
}

// The low 32 bits of the address of the atom that contains `node`, for the
// debug trace (0 for none).
unsigned debug_atom_address(const CDB_SGATE_NODE* node) {
    const CDB_ATOM_NODE* const atom = node != nullptr ? node->get_containing_atom() : nullptr;
    return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(atom));
}

std::string debug_path(const CDB_SGATE_OTERM* oterm) { return oterm != nullptr ? oterm->get_string_hpath() : ""; }
std::string debug_path(const CDB_SGATE_NODE* node) { return node != nullptr ? node->get_string_hpath() : ""; }

}  // namespace

// ---------------------------------------------------------------- the callback
CDB_ATOM_SGATE_CALLBACK::~CDB_ATOM_SGATE_CALLBACK() = default;

void CDB_ATOM_SGATE_CALLBACK::insert_gate(CDB_ATOM_NODE* atom, CDB_SGATE_NODE* gate) {
    CDB_ATOM_CHECK(atom != nullptr, "atom != 0");
    atom->insert_gate(gate);
}

void CDB_ATOM_SGATE_CALLBACK::remove_gate(CDB_ATOM_NODE* atom, CDB_SGATE_NODE* gate) {
    CDB_ATOM_CHECK(atom != nullptr, "atom != 0");
    atom->remove_gate(gate);
}

HDB_INSTANCE_NAME* CDB_ATOM_SGATE_CALLBACK::get_instance_name(CDB_ATOM_OTERM* oterm) {
    return oterm != nullptr ? oterm->get_instance_name() : nullptr;
}

HDB_INSTANCE_NAME* CDB_ATOM_SGATE_CALLBACK::get_node_instance_name(CDB_ATOM_OTERM* oterm) {
    const CDB_ATOM_NODE* const atom = oterm != nullptr ? oterm->get_my_node() : nullptr;
    return atom != nullptr ? atom->get_instance_name() : nullptr;
}

DB_INPUT_PORT_TYPE CDB_ATOM_SGATE_CALLBACK::get_input_port_enum(CDB_WYSIWYG_TYPE wysiwyg_type, unsigned position) {
    // The WYSIWYG type is first translated to an atom type, whose port table then maps the
    // position to a port type. The two port-number functions below go the opposite way, from type
    // to position.
    return CDB_ATOM_DB_CDB_VIEW_PORT_TABLE(cdb_get_atom_type(wysiwyg_type)).get_iport_type(static_cast<int>(position));
}

DB_OUTPUT_PORT_TYPE CDB_ATOM_SGATE_CALLBACK::get_output_port_enum(CDB_WYSIWYG_TYPE wysiwyg_type, unsigned position) {
    return CDB_ATOM_DB_CDB_VIEW_PORT_TABLE(cdb_get_atom_type(wysiwyg_type)).get_oport_type(static_cast<int>(position));
}

unsigned short CDB_ATOM_SGATE_CALLBACK::get_input_port_number(CDB_WYSIWYG_TYPE wysiwyg_type, DB_INPUT_PORT_TYPE type) {
    const int order = CDB_ATOM_DB_CDB_VIEW_PORT_TABLE(cdb_get_atom_type(wysiwyg_type)).get_iport_order(type);
    // The upper bound matters because the result is narrowed to unsigned short: with 16 bits an
    // order of 65537 would become 1 and name a wrong port. Both an illegal order and one too large
    // give CDB_ILLEGAL_PORT.
    return cdb_atom_db_port_order_is_legal(order) && order < CDB_ILLEGAL_PORT ? static_cast<unsigned short>(order)
                                                                              : CDB_ILLEGAL_PORT;
}

unsigned short CDB_ATOM_SGATE_CALLBACK::get_output_port_number(CDB_WYSIWYG_TYPE wysiwyg_type,
                                                               DB_OUTPUT_PORT_TYPE type) {
    const int order = CDB_ATOM_DB_CDB_VIEW_PORT_TABLE(cdb_get_atom_type(wysiwyg_type)).get_oport_order(type);
    return cdb_atom_db_port_order_is_legal(order) && order < CDB_ILLEGAL_PORT ? static_cast<unsigned short>(order)
                                                                              : CDB_ILLEGAL_PORT;
}

bool CDB_ATOM_SGATE_CALLBACK::is_peripheral(CDB_WYSIWYG_TYPE wysiwyg_type) {
    return CDB_ATOM_DB_CDB_VIEW::atom_type_is_peripheral(cdb_get_atom_type(wysiwyg_type));
}

bool CDB_ATOM_SGATE_CALLBACK::is_connected(CDB_ATOM_ITERM* iterm, bool raw) {
    return iterm != nullptr && iterm->is_connected(raw);
}

// ---------------------------------------------------------------- gate list
void CDB_ATOM_NODE::delete_and_remove_all_sgates() {
    check_is_modifiable_or_die();
    // The child outputs point into the gates about to be deleted, so they are cleared first;
    // otherwise the atom's outputs would be left with dangling pointers.
    for (CDB_ATOM_OTERM* const oterm : oterms()) oterm->set_child_output(nullptr);
    for (CDB_SGATE_NODE*& gate : m_gate_list) {
        CDB_ATOM_CHECK(gate != nullptr, "*sgate_iter != 0");
        delete gate;
        // The loop variable is a reference to the list slot, so this clears the slot itself and
        // the list holds no pointer to a deleted gate while the others are still being destroyed.
        gate = nullptr;
    }
    m_gate_list.clear();
}

// ---------------------------------------------------------------- copies into a clone
void CDB_ATOM_NODE::copy_sgates_inside_atom(CDB_ATOM_NODE* clone) {
    CDB_ATOM_CHECK(clone != nullptr, "clone!=0");
    // Moving a copy into the clone changes the clone's list, never this one's;
    // walk a copy all the same, so a clone equal to this atom cannot loop.
    const GATE_LIST gates = m_gate_list;
    for (CDB_SGATE_NODE* const gate : gates) {
        CDB_ATOM_CHECK(gate != nullptr, "*sgate_iter != 0");
        CDB_SGATE_NODE* raw_copy = nullptr;
        // The copies are made without connections, because a gate's source may not have been
        // copied yet. connect_sgates_inside_atom wires them once every gate has its clone.
        gate->clone(nullptr, &raw_copy, CDB_SGATE_NODE::CLONE_TYPE_PORTS_UNCONNECTED);
        CDB_ATOM_CHECK(raw_copy != nullptr, "new_sgate != 0");
        // Owned here until the clone's gate list takes it (a refused move
        // must not leak it).
        std::unique_ptr<CDB_SGATE_NODE> copy(raw_copy);
        // Just these two mark bits are taken over from the original's flags; its other bits are
        // masked out.
        copy->set_flags(gate->get_flags() & (CDB_SGATE_NODE::MARK_BIT_29 | CDB_SGATE_NODE::MARK_BIT_28));
        copy->set_instance_name(gate->get_instance_name());
        for (unsigned i = 0; i < copy->get_output_count() && i < gate->get_output_count(); ++i) {
            copy->get_output(i)->set_instance_name(gate->get_output(i)->get_instance_name());
        }
        copy->set_containing_atom(clone);
        // Release comes after set_containing_atom has succeeded, when the clone's list has the
        // copy; releasing earlier would leak it on a refused move, and not releasing would delete
        // it twice. The recorded clone is what the two connecting steps look up.
        gate->set_clone(copy.release());
    }
}

void CDB_ATOM_NODE::connect_sgates_inside_atom(CDB_ATOM_NODE* clone) {
    CDB_ATOM_CHECK(clone != nullptr, "clone!=0");
    // Rebuilds each copy's inputs from the original's. An input is in one of four states: fed
    // through an atom input, unconnected, tied to a constant, or fed by another gate. The parent
    // test comes first, since an input whose connection was moved up to the atom is itself
    // disconnected and would otherwise be taken for an unconnected one.
    for (const CDB_SGATE_NODE* const gate : m_gate_list) {
        CDB_ATOM_CHECK(gate != nullptr, "*sgate_iter != 0");
        const CDB_SGATE_NODE* const copy = gate->get_clone();
        CDB_ATOM_CHECK(copy != nullptr, "sgate_clone != 0");
        for (unsigned i = 0; i < gate->get_input_count() && i < copy->get_input_count(); ++i) {
            const CDB_SGATE_ITERM* const old_input = gate->get_input(i);
            CDB_SGATE_ITERM* const new_input = copy->get_input(i);
            if (old_input == nullptr || new_input == nullptr) continue;
            if (const CDB_ATOM_ITERM* const parent = old_input->get_parent_input()) {
                new_input->disconnect_from_source(CDB_SGATE_ITERM::CONNECT_STATE_UNCONNECTED);
                // invert() toggles, so the inversion is cleared first; the copy then ends up with
                // the original's state whatever it had before.
                new_input->clear_invert();
                if (old_input->is_inverted()) new_input->invert();
                const DB_INPUT_PORT_TYPE used_as = parent->get_any_usage_as();
                CDB_ATOM_CHECK(this->implements(used_as), "this->implements(used_as)");
                // The matching input of the clone is found by port type and literal index, not by
                // pointer or position: a parent used as some type with literal index 3 maps to the
                // clone's input of that type with index 3. The clone's input terminals must
                // therefore exist before this step.
                new_input->set_parent_input(clone->get_input_term_by_type(used_as, parent->get_literal_index()));
            } else if (!old_input->is_connected()) {
                new_input->disconnect_from_source(CDB_SGATE_ITERM::CONNECT_STATE_UNCONNECTED);
                new_input->clear_invert();
                new_input->set_parent_input(nullptr);
            } else if (old_input->get_source() == nullptr) {
                // Connected without a source means a constant, and the inversion selects which:
                // inverted is GND, plain is VCC. connect_iterm_via_sgate reads constants the same
                // way.
                if (old_input->is_inverted()) {
                    new_input->set_gnd();
                } else {
                    new_input->set_vcc();
                }
            } else {
                // The source gate must have a clone too, or the check in cloned_output_of fails. A
                // source outside the copied gates is expected to arrive through a parent input,
                // handled above.
                CDB_SGATE_OTERM* const new_source = cloned_output_of(old_input->get_source());
                new_input->clear_invert();
                new_input->insert_fanin(new_source);
                if (old_input->is_inverted()) new_input->invert();
            }
        }
    }
}

void CDB_ATOM_NODE::connect_oterms_to_inside_sgates(CDB_ATOM_NODE* clone) {
    CDB_ATOM_CHECK(clone != nullptr, "clone!=0");
    // Without gates no output can have a child output (a new gate-backed
    // atom, or one whose gates were deleted): nothing to map, and no reason
    // to refuse the clone.
    if (m_gate_list.empty()) return;
    const CDB_ATOM_OTERM_RANGE old_oterms = oterms();
    const CDB_ATOM_OTERM_RANGE new_oterms = clone->oterms();
    // The outputs of both atoms are walked in parallel and paired by order, so the clone must have
    // its outputs created in the same order as this atom. The walk ends with the shorter range.
    CDB_ATOM_VALID_OTERM_ITER aoterm_iter_new = new_oterms.begin();
    for (CDB_ATOM_VALID_OTERM_ITER aoterm_iter = old_oterms.begin();
         aoterm_iter != old_oterms.end() && aoterm_iter_new != new_oterms.end(); ++aoterm_iter, ++aoterm_iter_new) {
        CDB_ATOM_OTERM* const new_oterm = *aoterm_iter_new;
        CDB_ATOM_CHECK(new_oterm != nullptr, "(*aoterm_iter_new) != 0");
        const CDB_SGATE_OTERM* const old_oterm = child_output_of(*aoterm_iter);
        // Once the atom has gates, every output reached here must have a child output; one without
        // it is a failure, not a skipped entry.
        CDB_ATOM_CHECK(old_oterm != nullptr, "old_oterm!=0");
        new_oterm->set_child_output(cloned_output_of(old_oterm));
    }
}

// ---------------------------------------------------------------- registered outputs, old gate style
bool CDB_ATOM_NODE::old_sgate_style_is_oterm_registered(const CDB_ATOM_OTERM* atom_oterm) const {
    CDB_ATOM_CHECK(atom_oterm != nullptr, "atom_oterm != 0");
    CDB_ATOM_CHECK(atom_oterm->get_my_node() == this, "atom_oterm->get_my_node() == this");
    // Walks backwards from the gate output behind the atom output. Buffers, pass gates and selects
    // are stepped through, a register answers true, and WYSIWYG and CAM gates answer from their
    // own flags. Any other gate type ends the walk with false.
    const CDB_SGATE_OTERM* oterm = atom_oterm->get_child_output();
    CDB_ATOM_CHECK(oterm != nullptr, "oterm != 0");

    // The source a gate input passes on: its own when connected, else the one
    // kept behind an input whose parent input carries the connection.
    const auto source_through = [](const CDB_SGATE_ITERM* input) -> const CDB_SGATE_OTERM* {
        if (input->is_connected()) return input->get_source();
        if (input->get_parent_input() == nullptr || !input->cdb_is_parent_connected()) return nullptr;
        return input->get_source();
    };

    // A chain of pass-through gates that closes on itself has no register.
    std::unordered_set<const CDB_SGATE_NODE*> visited;
    for (;;) {
        const CDB_SGATE_NODE* const node = oterm->get_node();
        CDB_ATOM_CHECK(node != nullptr, "node");
        if (!visited.insert(node).second) return false;
        const CDB_SGATE_ITERM* input = nullptr;
        switch (node->get_type()) {
            case CDB_SGATE_TYPE_REGISTER:
                return true;
            case CDB_SGATE_TYPE_BUFFER:
                input = node->get_single_iterm();
                if (input == nullptr) return false;
                break;
            case CDB_SGATE_TYPE_PASS:
                // A pass gate is followed just from output 0 to input 0; arriving through another
                // output ends the search as not registered.
                if (node->get_output_count() == 0 || node->get_output(0) != oterm) return false;
                if (node->get_input_count() == 0) return false;
                input = node->get_input(0);
                if (input == nullptr) return false;
                break;
            case CDB_SGATE_TYPE_SELECT: {
                const CDB_SGATE_OTERM* selected = nullptr;
                // Takes the first input whose source gate has the selected-source type; later
                // matches are ignored because the loop stops once one is found.
                for (unsigned i = 0; i < node->get_input_count() && selected == nullptr; ++i) {
                    const CDB_SGATE_ITERM* const candidate = node->get_input(i);
                    if (candidate == nullptr) continue;
                    const CDB_SGATE_OTERM* const source = source_through(candidate);
                    if (source != nullptr && source->get_node() != nullptr &&
                        source->get_node()->get_type() == CDB_SGATE_TYPE_SELECTED_SOURCE) {
                        selected = source;
                    }
                }
                if (selected == nullptr) return false;
                oterm = selected;
                // Continues the outer walk, not the switch: the source has already been resolved,
                // so the common step after the switch, which needs an input, is bypassed.
                continue;
            }
            case CDB_SGATE_TYPE_WYSIWYG: {
                const std::vector<std::uint32_t>& bits = node->get_bit_set();
                // The empty test must come first, since front() on an empty vector is undefined. A
                // first word of 0x600 contains 0x200 and gives true; 0x100 does not and gives
                // false.
                return !bits.empty() && (bits.front() & WYSIWYG_REGISTERED_BIT) != 0;
            }
            case CDB_SGATE_TYPE_CAM: {
                const std::uint32_t cam_flag = node->get_cam_flag();
                // The answer depends on how the atom output that started the walk is used, not on
                // the CAM output reached. With cam_flag 0x100, an output used as DB_OPORT_MATCHOUT
                // is registered, while one used as DB_OPORT_MATCHFOUND takes this branch and is
                // judged by its own bits.
                if (atom_oterm->is_used_as(DB_OPORT_MATCHFOUND)) {
                    if ((cam_flag & CAM_MATCH_FOUND_USED) != 0) return (cam_flag & CDB_CAM_REG_MATCH_FOUND) != 0;
                    // A match-found register flag without the used bit is contradictory, so it is
                    // reported as a failure before answering false.
                    CDB_ATOM_CHECK(!(cam_flag & CDB_CAM_REG_MATCH_FOUND), "!(cam_flag & CDB_CAM_REG_MATCH_FOUND)");
                    return false;
                }
                if (atom_oterm->is_used_as(DB_OPORT_MATCHOUT)) return (cam_flag & CAM_REG_MATCH_OUT) != 0;
                return false;
            }
            default:
                return false;
        }
        const CDB_SGATE_OTERM* const source = source_through(input);
        // An unconnected input and one tied to a constant both yield no source, and so no
        // register.
        if (source == nullptr) return false;
        oterm = source;
    }
}

// ---------------------------------------------------------------- atom terminals and gate terminals
CDB_ATOM_OTERM* CDB_ATOM_NODE::get_parent_oterm(const CDB_SGATE_OTERM* sgate_oterm) const {
    CDB_ATOM_CHECK(sgate_oterm != nullptr, "sgate_oterm!=0");
    const CDB_SGATE_NODE* const tmp_sgate = sgate_oterm->get_node();
    CDB_ATOM_CHECK(tmp_sgate != nullptr && tmp_sgate->get_containing_atom() == this,
                   "tmp_sgate->get_containing_atom()==this");
    // Searches the atom's outputs for the one backed by this gate output. Null is a normal result
    // for a gate output that is used just inside the atom; connect_iterm_via_sgate, which needs a
    // port, treats it as an error.
    for (CDB_ATOM_OTERM* const oterm : oterms()) {
        if (oterm->get_child_output() == sgate_oterm) return oterm;
    }
    return nullptr;
}

CDB_SGATE_ITERM* CDB_ATOM_NODE::get_child_iterm(const CDB_ATOM_ITERM* atom_iterm) const {
    CDB_ATOM_CHECK(atom_iterm != nullptr && atom_iterm->get_my_node() == this, "atom_iterm->get_my_node() == this");
    // Returns the first match in gate-list order, then input order. One atom input may feed
    // several gate inputs; get_child_input_vec collects all of them.
    for (const CDB_SGATE_NODE* const gate : m_gate_list) {
        if (gate == nullptr) continue;
        for (unsigned i = 0; i < gate->get_input_count(); ++i) {
            CDB_SGATE_ITERM* const input = gate->get_input(i);
            if (input != nullptr && input->get_parent_input() == atom_iterm) return input;
        }
    }
    return nullptr;
}

void CDB_ATOM_ITERM::get_child_input_vec(std::vector<CDB_SGATE_ITERM*>& sgate_iterm_vec) const {
    // The results are appended, so the vector must arrive empty or old entries would mix with the
    // new ones.
    CDB_ATOM_CHECK(sgate_iterm_vec.empty(), "sgate_iterm_vec.empty()");
    CDB_ATOM_CHECK(m_node != nullptr, "atom != 0");
    for (const CDB_SGATE_NODE* const node : m_node->get_gate_list()) {
        CDB_ATOM_CHECK(node != nullptr, "node != 0");
        for (unsigned i = 0; i < node->get_input_count(); ++i) {
            CDB_SGATE_ITERM* const input = node->get_input(i);
            if (input != nullptr && input->get_parent_input() == this) sgate_iterm_vec.push_back(input);
        }
    }
}

// ---------------------------------------------------------------- connections through ports
void CDB_ATOM_NODE::connect_to_sgate_through_iport(MEM_SEGMENT* segment, DB_INPUT_PORT_TYPE type,
                                                   CDB_SGATE_ITERM* sgate_iterm, unsigned short literal_index) {
    CDB_ATOM_CHECK(sgate_iterm != nullptr, "sgate_iterm != 0");
    const unsigned port = get_input_port_number(type);
    CDB_ATOM_ITERM* atom_iterm = nullptr;
    // Ports numbered below the fixed count have a slot of their own; the others are looked up by
    // type and literal index. With a fixed count of 4 and an array shortened to 3, port 3 gives
    // null here and the terminal is created below.
    if (port < m_fixed_input_count) {
        // Removals may have shortened the array below its ordered slots.
        atom_iterm = port < get_input_count() ? m_fanin[port] : nullptr;
    } else {
        atom_iterm = get_input_term_by_type(type, literal_index);
    }
    bool new_iterm = false;
    if (atom_iterm != nullptr) {
        // An existing input is reused and told the port type it now serves; its connection and
        // inversion are left for connect_iterm_via_sgate to reconcile.
        atom_iterm->set_usage_as(type);
    } else {
        create_input_term(segment, &atom_iterm, this, type);
        if (port < m_fixed_input_count) {
            set_unordered_input_term(atom_iterm, port);
        } else {
            // Outside the fixed slots the literal index is part of the terminal's identity: it is
            // stored so that a later call with the same type and index finds this terminal instead
            // of creating a second one. The modifiable check precedes the direct write to the
            // member.
            insert_unordered_fanin_term(atom_iterm);
            atom_iterm->check_is_modifiable_or_die_header();
            atom_iterm->m_literal_index = literal_index;
        }
        new_iterm = true;
    }
    // The parent link must be set before the call below, which reads the atom input back from the
    // gate input.
    sgate_iterm->set_parent_input(atom_iterm);
    connect_iterm_via_sgate(sgate_iterm, new_iterm);
}

void CDB_ATOM_NODE::connect_iterm_via_sgate(CDB_SGATE_ITERM* sgate_iterm, bool new_iterm) {
    CDB_ATOM_CHECK(sgate_iterm != nullptr, "sgate_iterm != 0");
    CDB_ATOM_ITERM* const atom_iterm = sgate_iterm->get_parent_input();
    CDB_ATOM_CHECK(atom_iterm != nullptr, "atom_iterm != 0");
    // With no gate-level connection there is nothing to move; the parent link made by the caller
    // remains.
    if (!sgate_iterm->is_connected()) return;

    CDB_SGATE_OTERM* const sgate_source = sgate_iterm->get_source();
    if (sgate_source == nullptr) {
        // A constant: GND when inverted, else VCC. An atom input that is
        // already connected must already carry the same constant.
        const bool gnd = sgate_iterm->is_inverted();
        if (atom_iterm->is_connected(true)) {
            // Connected with no raw source is a constant, so a real source or the opposite
            // constant on the atom input fails the checks below instead of being overwritten.
            const bool tied = atom_iterm->get_source_raw() == nullptr;
            if (gnd) {
                CDB_ATOM_CHECK(tied && atom_iterm->is_inverted(), "Existing non GND connection is being displaced");
            } else {
                CDB_ATOM_CHECK(tied && !atom_iterm->is_inverted(), "Existing non VCC connection is being displaced");
            }
        }
        if (gnd) {
            atom_iterm->set_gnd();
        } else {
            atom_iterm->set_vcc();
        }
        return;
    }

    // The inversion moves to a new atom input; an existing inverted one
    // already inverts for this gate input.
    if (new_iterm) {
        // Flipping both sides when they differ swaps their states and keeps the combined
        // inversion. A plain new atom input with an inverted gate input becomes an inverted atom
        // input with a plain gate input.
        if (atom_iterm->is_inverted() != sgate_iterm->is_inverted()) {
            sgate_iterm->invert();
            atom_iterm->invert();
        }
    } else if (atom_iterm->is_inverted()) {
        // The atom input may already serve other gate inputs, so just this gate input is adjusted.
        // If it was inverted it becomes plain, and if plain it becomes inverted; together with the
        // atom's inversion the signal keeps its original sense.
        sgate_iterm->invert();
    }

    // The atom input already has a driver. It must be the atom output backed by the same gate
    // output; the gate-level connection is then redundant and is dropped.
    if (const CDB_ATOM_OTERM* const atom_oterm = atom_iterm->get_source_flatten_w_virtual()) {
        CDB_ATOM_CHECK(atom_oterm->get_child_output() == sgate_source,
                       "atom_oterm->get_child_output() == sgate_iterm->get_source()");
        sgate_iterm->disconnect_from_source(CDB_SGATE_ITERM::CONNECT_STATE_UNCONNECTED);
        return;
    }
    const CDB_SGATE_NODE* const source_gate = sgate_source->get_node();
    CDB_ATOM_NODE* const source_atom = source_gate != nullptr ? source_gate->get_containing_atom() : nullptr;
    // The source gate is in no atom yet, so the gate-level connection stays.
    // connect_oterm_via_sgate picks it up from the fanout list when the source's output is mapped
    // to a port.
    if (source_atom == nullptr) return;
    CDB_ATOM_OTERM* const atom_oterm = source_atom->get_parent_oterm(sgate_source);
    // A source gate that is already in an atom must have its output mapped to an atom output by
    // now, as no output is created from this side.
    CDB_ATOM_CHECK(atom_oterm != nullptr, "atom_oterm != 0");
    atom_oterm->insert_fanout(atom_iterm);
    sgate_iterm->disconnect_from_source(CDB_SGATE_ITERM::CONNECT_STATE_UNCONNECTED);
}

void CDB_ATOM_NODE::connect_to_sgate_through_oport(MEM_SEGMENT* segment, DB_OUTPUT_PORT_TYPE type,
                                                   CDB_SGATE_OTERM* sgate_oterm, unsigned short literal_index) {
    const unsigned port = get_output_port_number(type);
    CDB_ATOM_OTERM* atom_oterm = nullptr;
    // Same choice as on the input side: a fixed slot by port number, guarded against a shortened
    // array, or a lookup by type and literal index.
    if (port < m_fixed_output_count) {
        atom_oterm = port < get_output_count() ? m_fanout[port] : nullptr;
    } else {
        atom_oterm = get_output_term_by_type(type, literal_index);
    }
    if (atom_oterm == nullptr) {
        create_output_term(segment, &atom_oterm, this, type);
        if (port >= m_fixed_output_count) {
            insert_unordered_fanout_term(atom_oterm);
            atom_oterm->check_is_modifiable_or_die_header();
            atom_oterm->m_literal_index = literal_index;
        } else {
            set_unordered_output_term(atom_oterm, port);
        }
    }
    // Set before the call below, which finds the gate output through this link. On a reused atom
    // output it replaces the earlier child.
    atom_oterm->set_child_output(sgate_oterm);
    connect_oterm_via_sgate(atom_oterm);
}

void CDB_ATOM_NODE::connect_oterm_via_sgate(CDB_ATOM_OTERM* atom_oterm) {
    CDB_ATOM_CHECK(atom_oterm != nullptr, "atom_oterm != 0");
    CDB_SGATE_OTERM* const sgate_oterm = atom_oterm->get_child_output();
    CDB_ATOM_CHECK(sgate_oterm != nullptr, "sgate_oterm != 0");
    // The atom output takes on the gate output's inversion; the gate output itself is not changed.
    if (sgate_oterm->is_inverted() != atom_oterm->is_inverted()) atom_oterm->invert();

    CDB_SGATE_ITERM* next = nullptr;
    for (CDB_SGATE_ITERM* sgate_iterm = sgate_oterm->get_first_fanout(); sgate_iterm != nullptr; sgate_iterm = next) {
        // The successor is read first because disconnecting sgate_iterm removes it from the list
        // being walked.
        next = sgate_iterm->get_next_fanout();
        const CDB_SGATE_NODE* const fanout_gate = sgate_iterm->get_node();
        // Fanouts on gates without an atom, or without a parent input, keep their gate-level
        // connection. The latter include connections that stay inside one atom.
        if (fanout_gate == nullptr || fanout_gate->get_containing_atom() == nullptr) continue;
        CDB_ATOM_ITERM* const atom_iterm = sgate_iterm->get_parent_input();
        if (atom_iterm == nullptr) continue;
        const CDB_ATOM_OTERM* const atom_source = atom_iterm->get_source_flatten_w_virtual();
        // An atom input without a source gets this output as its driver. If it already has one
        // backed by the same gate output, just the duplicate gate-level connection is removed; a
        // different driver is a conflict and ends in the failure below.
        if (atom_source == nullptr) {
            atom_oterm->insert_fanout(atom_iterm);
            sgate_iterm->disconnect_from_source(CDB_SGATE_ITERM::CONNECT_STATE_UNCONNECTED);
        } else if (atom_source->get_child_output() == sgate_iterm->get_source()) {
            sgate_iterm->disconnect_from_source(CDB_SGATE_ITERM::CONNECT_STATE_UNCONNECTED);
        } else {
            const CDB_SGATE_OTERM* const gate_source = sgate_iterm->get_source();
            // May be null when the atom-level driver has no child output; debug_path then gives an
            // empty text and the address prints as 0. The trace is written before the failure is
            // raised, so both competing drivers are on record.
            const CDB_SGATE_OTERM* const atom_child = atom_source->get_child_output();
            msg_vdebug_impl(MSG_D_LEVEL_2, "Con through Oport is illegal");
            msg_vdebug_impl(MSG_D_LEVEL_2, "while mapping up an oterm named %s", debug_path(sgate_oterm).c_str());
            msg_vdebug_impl(MSG_D_LEVEL_2, "fanout to an iterm on %s", debug_path(fanout_gate).c_str());
            msg_vdebug_impl(MSG_D_LEVEL_2, "   in atom %08x", debug_atom_address(fanout_gate));
            msg_vdebug_impl(MSG_D_LEVEL_2, "gate level fed by %s", debug_path(gate_source).c_str());
            msg_vdebug_impl(MSG_D_LEVEL_2, "   in atom %08x",
                            debug_atom_address(gate_source != nullptr ? gate_source->get_node() : nullptr));
            msg_vdebug_impl(MSG_D_LEVEL_2, "atom level fed by %s", debug_path(atom_child).c_str());
            msg_vdebug_impl(MSG_D_LEVEL_2, "   in atom %08x",
                            debug_atom_address(atom_child != nullptr ? atom_child->get_node() : nullptr));
            CDB_ATOM_FAIL("Connect through oport is illegal. See debug");
        }
    }
}

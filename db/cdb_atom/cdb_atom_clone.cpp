// Cloning and copying atoms: the base set-up of a clone, its terminals,
// named copies inside a netlist, and the current clone map.
#include "db/cdb_atom/cdb_atom_clone.h"

#include <memory>

#include "db/cdb_atom/cdb_atom_check.h"
#include "db/cdb_atom/cdb_atom_constraints.h"
#include "db/cdb_atom/cdb_atom_netlist.h"
#include "db/cdb_atom/cdb_atom_synth_data.h"
#include "db/cdb_atom/cdb_sgate_node.h"
#include "platform/dev/dsym.h"
#include "platform/hdb/hdb_instance_name.h"

// Builds one atom from another and makes named copies of atoms inside a netlist. Cloning runs in
// layers: the atom's base fields, then fresh terminals slot by slot, then the remaining fields,
// then either a check that no gates exist or a copy of the inner gates, and last traits and
// constraints. copy_node drives this through clone_node, then gives the result its id, its place
// in the parent netlist and its names, in that order. A separate file-level pointer to a clone
// map, set by the caller, answers lookups of an atom's current clone.
#define CDB_ATOM_SOURCE_UNIT "db/cdb_atom/cdb_atom_sys"

namespace {

// The map of master atoms to their clones that the caller set, or null.
const CDB_ATOM_CLONE_MAP* s_current_clone_map = nullptr;

// For a clone type other than these two, clone_input_list returns at once and the clone keeps
// whatever input terminals it was built with.
bool clones_inputs(CDB_NET_NODE::CLONE_TYPE clone_type) {
    return clone_type == CDB_NET_NODE::CLONE_TYPE_CONNECT_INPUTS ||
           clone_type == CDB_NET_NODE::CLONE_TYPE_UNCONNECTED_INPUTS;
}

// The suffix and flags of the names of copies.
constexpr const char* COPY_SUFFIX = "copy";

HDB_INSTANCE_NAME* copy_name_of(HDB_INSTANCE_NAME* name) {
    return HDB_INSTANCE_NAME::create_synthesized_name(name, COPY_SUFFIX, true, true);
}

// Destroys the terminals a clone was built with, each between its removal
// events, and leaves the clone `size` empty slots.
template <typename PRE_REMOVED, typename POST_REMOVED, typename SLOTS>
void discard_clone_terminals(CDB_ATOM_NODE& clone, SLOTS& slots, std::size_t size) {
    // The slot is taken by reference so that the clone's own array is cleared. Observers of the
    // first event still find the terminal in its slot; those of the second find the slot empty,
    // but the terminal is not deleted until they have run.
    for (auto*& slot : slots) {
        auto* const old = slot;
        if (old == nullptr) continue;
        cdb_atom_emit<PRE_REMOVED>(clone, *old);
        slot = nullptr;
        cdb_atom_emit<POST_REMOVED>(clone, *old);
        delete old;
    }
    // Clearing first makes each new slot null, whatever the old length was. The list cloners rely
    // on this: they place terminals by index and skip the master's empty slots, so a master with
    // slots 0 and 2 filled gives a clone of three slots with slot 1 null.
    slots.clear();
    slots.resize(size, nullptr);
}

}  // namespace

// Only the pointer is kept, so the map must outlive its use here; pass null before destroying it.
// Setting a map replaces the previous one, with no nesting.
void cdb_atom_set_current_clone_map(const CDB_ATOM_CLONE_MAP* map) { s_current_clone_map = map; }

// ---------------------------------------------------------------- the atom
void CDB_ATOM_NODE::initialize_clone(MEM_SEGMENT*, CDB_ATOM_NODE* clone, CDB_NET_NODE::CLONE_TYPE clone_type) {
    if (clone == this) return;
    CDB_ATOM_CHECK(clone != nullptr, "clone != 0");
    // An atom with atom info must hold no gates, so base set-up and fields suffice. Otherwise the
    // inner gates are copied as well: terminals come first because the wiring steps join gates to
    // them, and the gates must exist before they are connected.
    if (m_atom_info) {
        CDB_ATOM_CHECK(get_gate_list().empty(), "this->get_gate_list().empty()");
        initialize_old_base_clone(clone, clone_type);
        copy_memberwise_atom_data(clone);
    } else {
        initialize_old_base_clone(clone, clone_type);
        copy_memberwise_atom_data(clone);
        copy_sgates_inside_atom(clone);
        connect_sgates_inside_atom(clone);
        connect_oterms_to_inside_sgates(clone);
        // The master's gates drop their clone pointers once the wiring is done, so none of them
        // keeps referring to this clone afterwards.
        for (CDB_SGATE_NODE* const gate : m_gate_list) {
            if (gate != nullptr) gate->set_clone(nullptr);
        }
    }
    clone->check_is_modifiable_or_die();
    // The clone's trait flag is set even when the copy throws.
    clone->copy_trait_values_from(*this);
    clone->m_num_a2c_constraints = m_num_a2c_constraints;
    clone->m_num_a2c_port_constraints = m_num_a2c_port_constraints;
    CDB_ATOM_CONSTRAINT_TOOLS(*CDB_CONSTRAINTS_MGR::get())
        .duplicate_target_for_all_constraints(CDB_CONSTRAINT_TARGET(static_cast<const CDB_ATOM_NODE*>(this)),
                                              static_cast<const CDB_ATOM_NODE*>(clone));
}

// Sets up what both kinds of atom share. Inputs depend on the clone type, while outputs are
// rebuilt in each case.
void CDB_ATOM_NODE::initialize_old_base_clone(CDB_ATOM_NODE* clone, CDB_NET_NODE::CLONE_TYPE clone_type) {
    if (clone == this) return;
    CDB_ATOM_CHECK(clone != nullptr, "clone != 0");
    clone->m_flags = m_flags;
    clone->m_fixed_input_count = m_fixed_input_count;
    clone->m_fixed_output_count = m_fixed_output_count;
    clone->m_is_virtual = m_is_virtual;
    // This only reserves capacity; the sizes are set when the terminal lists are rebuilt.
    clone->m_fanin.reserve(m_fanin.capacity());
    clone->m_fanout.reserve(m_fanout.capacity());
    clone_input_list(clone, clone_type);
    clone_output_list(clone);
}

void CDB_ATOM_NODE::clone_input_list(CDB_ATOM_NODE* clone, CDB_NET_NODE::CLONE_TYPE clone_type) {
    if (!clones_inputs(clone_type)) return;
    CDB_ATOM_CHECK(clone != nullptr, "clone != 0");
    CDB_ATOM_CHECK(clone != this, "clone != this");
    discard_clone_terminals<CDB_ATOM_OBS::PRE_ITERM_REMOVED, CDB_ATOM_OBS::POST_ITERM_REMOVED>(*clone, clone->m_fanin,
                                                                                               m_fanin.size());
    for (unsigned i = 0; i < m_fanin.size(); ++i) {
        const CDB_ATOM_ITERM* const master = m_fanin[i];
        if (master == nullptr) continue;
        // The port type passed here is just the enum's maximum; initialize_clone then copies the
        // port symbol from the master. If no terminal is created, the slot stays null.
        CDB_ATOM_ITERM* const iterm = clone->create_input_term(dsym_get_max_enum<DB_INPUT_PORT_TYPE>());
        if (iterm == nullptr) continue;
        master->initialize_clone(iterm);
        // A copy that does not join the master's source has no source: it is
        // unconnected, not tied to a constant (a tie-off stays a tie-off).
        CDB_ATOM_OTERM* const source = master->get_source(CDB_TRAVERSE::RAW);
        // This must follow initialize_clone, which copies the master's m_connected. For a master
        // input driven by some output, CONNECT_INPUTS adds the new terminal to that output's
        // fanout, while UNCONNECTED_INPUTS clears the flag. Without a source the copied flag
        // stands.
        if (source != nullptr && clone_type != CDB_NET_NODE::CLONE_TYPE_CONNECT_INPUTS) iterm->m_connected = false;
        clone->set_unordered_input_term(iterm, i);
        if (source != nullptr && clone_type == CDB_NET_NODE::CLONE_TYPE_CONNECT_INPUTS) source->insert_fanout(iterm);
        // Repeats the copy made in initialize_clone, so the master's values hold whatever slotting
        // and connecting did to these fields. It leaves m_connected alone, so the value cleared
        // above survives.
        master->copy_memberwise_atom_iterm_data(iterm);
    }
}

void CDB_ATOM_NODE::clone_output_list(CDB_ATOM_NODE* clone) {
    CDB_ATOM_CHECK(clone != nullptr, "clone != 0");
    CDB_ATOM_CHECK(clone != this, "clone != this");
    discard_clone_terminals<CDB_ATOM_OBS::PRE_OTERM_REMOVED, CDB_ATOM_OBS::POST_OTERM_REMOVED>(*clone, clone->m_fanout,
                                                                                               m_fanout.size());
    for (unsigned i = 0; i < m_fanout.size(); ++i) {
        const CDB_ATOM_OTERM* const master = m_fanout[i];
        if (master == nullptr) continue;
        CDB_ATOM_OTERM* const oterm = clone->create_output_term(dsym_get_max_enum<DB_OUTPUT_PORT_TYPE>());
        if (oterm == nullptr) continue;
        master->initialize_clone(oterm);
        // Using the master's index keeps the two output arrays parallel, which copy_node depends
        // on when it pairs terminals by position.
        clone->set_unordered_output_term(oterm, i);
        master->copy_memberwise_atom_oterm_data(oterm);
    }
}

// Runs after the terminals are rebuilt and writes the flags and fixed counts again, so the
// master's values win over changes made while terminals were created.
void CDB_ATOM_NODE::copy_memberwise_atom_data(CDB_ATOM_NODE* clone) {
    CDB_ATOM_CHECK(clone != nullptr, "clone != 0");
    if (clone == this) return;
    clone->m_flags = m_flags;
    clone->m_fixed_input_count = m_fixed_input_count;
    clone->m_fixed_output_count = m_fixed_output_count;
    clone->m_is_virtual = m_is_virtual;
    clone->m_location_element = m_location_element;
    clone->m_location_index = m_location_index;
    clone->m_wysiwyg = m_wysiwyg;
    clone->m_user_lcell = m_user_lcell;
    clone->m_is_signal_probe_sink = m_is_signal_probe_sink;
    clone->m_user_inserted = m_user_inserted;
    clone->m_powers_up = m_powers_up;
    clone->m_pci_io = m_pci_io;
    clone->m_slow_slew_rate = m_slow_slew_rate;
    clone->m_turbo = m_turbo;
    clone->m_reserved = m_reserved;
    clone->m_name_id = m_name_id;
    clone->m_atom_bits = m_atom_bits;
    clone->m_num_a2c_constraints = m_num_a2c_constraints;
    clone->m_num_a2c_port_constraints = m_num_a2c_port_constraints;
}

// Gives the clone an info object of its own, without copying any contents here. Both atoms must
// have the same type, and the clone must not have info yet. A master without info leaves the clone
// untouched.
void CDB_ATOM_NODE::clone_atom_info(CDB_ATOM_NODE* clone) {
    CDB_ATOM_CHECK(clone != nullptr && get_atom_type() == clone->get_atom_type(),
                   "(clone != 0) && (this->get_atom_type() == clone->get_atom_type())");
    if (!m_atom_info || clone == this) return;
    CDB_ATOM_CHECK(!clone->m_atom_info, "clone->m_atom_info == 0");
    clone->create_atom_info();
}

CDB_ATOM_NODE* CDB_ATOM_NODE::copy_node(MEM_SEGMENT* segment) {
    CDB_ATOM_CHECK(m_atom_info, "CDB_ATOM_NODE::copy() can only be used on non-SGate based Atoms.");
    CDB_ATOM_NETLIST* const parent_netlist = m_netlist;
    CDB_ATOM_CHECK(parent_netlist != nullptr, "parent_netlist != NULL");

    // The copy takes the first id handed out while it is made. A class whose
    // clone_node builds the atom as read back from storage takes no id from
    // the counter: the counter then moves past the copy's id, so that the
    // next new atom does not get it too.
    const CDB_ATOM_ID new_id = s_next_id;
    // CONNECT_INPUTS makes the copy share the master's sources, so their fanouts grow.
    CDB_ATOM_NODE* new_atom = nullptr;
    clone_node(segment, &new_atom, CDB_NET_NODE::CLONE_TYPE_CONNECT_INPUTS);
    CDB_ATOM_CHECK(new_atom != nullptr, "new_atom != 0");
    new_atom->set_id_internal(new_id, false);
    // With the counter at 40 on entry, the copy gets id 40 and the counter is raised to 41. The id
    // is final before the netlist receives the atom.
    raise_next_id(new_id + 1);

    parent_netlist->add_node(new_atom, false);

    HDB_INSTANCE_NAME* const master_name = get_instance_name();
    HDB_INSTANCE_NAME* const new_name = copy_name_of(master_name);
    new_atom->set_instance_name(new_name);

    // Slot by slot: the copy's output array mirrors the master's.
    for (unsigned i = 0; i < get_output_count(); ++i) {
        // The loop runs over the master's outputs, so a shorter array in the copy would be read
        // past its end.
        CDB_ATOM_CHECK(i < new_atom->get_output_count(), "new_iter != new_atom->end_oterm()");
        const CDB_ATOM_OTERM* const oterm = m_fanout[i];
        CDB_ATOM_OTERM* const new_oterm = new_atom->m_fanout[i];
        if (oterm == nullptr) {
            CDB_ATOM_CHECK(new_oterm == nullptr, "new_oterm == 0");
            continue;
        }
        CDB_ATOM_CHECK(new_oterm != nullptr, "new_oterm != 0");
        CDB_ATOM_CHECK(oterm->get_any_usage_as() == new_oterm->get_any_usage_as(),
                       "oterm->get_any_usage_as() == new_oterm->get_any_usage_as()");
        HDB_INSTANCE_NAME* const oterm_name = oterm->get_instance_name();
        // Names are compared by pointer. An output that shares the atom's name object shares the
        // copy's new name too; an output with its own name gets a separate copy name.
        new_oterm->set_instance_name(oterm_name == master_name ? new_name : copy_name_of(oterm_name));
    }
    return new_atom;
}

// Deletes the atom, so the caller's pointer is dead afterwards. The modifiable check runs before
// anything is destroyed.
void CDB_ATOM_NODE::delete_node(const CDB_ATOM_NODE* atom) {
    CDB_ATOM_CHECK(atom != nullptr, "atom != 0");
    atom->check_is_modifiable_or_die();
    delete atom;
}

// Returns null when no map is set, when it is empty or when the atom has no entry, so callers
// cannot tell these cases apart.
CDB_ATOM_NODE* CDB_ATOM_NODE::get_current_clone(CDB_ATOM_NODE* atom) {
    if (s_current_clone_map == nullptr || s_current_clone_map->empty()) return nullptr;
    const auto it = s_current_clone_map->find(atom);
    return it != s_current_clone_map->end() ? it->second : nullptr;
}

// ---------------------------------------------------------------- the terminals
void CDB_ATOM_ITERM::initialize_clone(CDB_ATOM_ITERM* clone) const {
    CDB_ATOM_CHECK(clone != nullptr, "clone != 0");
    if (clone == this) return;
    clone->m_port_symbol = m_port_symbol;
    clone->m_flags = m_flags;
    clone->m_invert = m_invert;
    // Only the flag is copied, not the source itself; clone_input_list makes the real connection
    // or clears the flag.
    clone->m_connected = m_connected;
    clone->m_port_usage_set = m_port_usage_set;
    clone->m_is_virtual = m_is_virtual;
    copy_memberwise_atom_iterm_data(clone);
    CDB_ATOM_CONSTRAINT_TOOLS(*CDB_CONSTRAINTS_MGR::get())
        .duplicate_target_for_all_constraints(CDB_CONSTRAINT_TARGET(this), static_cast<const CDB_ATOM_ITERM*>(clone));
}

void CDB_ATOM_ITERM::copy_memberwise_atom_iterm_data(CDB_ATOM_ITERM* clone) const {
    CDB_ATOM_CHECK(clone != nullptr, "clone != 0");
    clone->m_port_usage_set = m_port_usage_set;
    clone->m_global_type = m_global_type;
    clone->m_special_asm_iterm = m_special_asm_iterm;
    clone->m_connected_to_delay_chain = m_connected_to_delay_chain;
    clone->m_has_user_delay_chain = m_has_user_delay_chain;
    clone->m_use_delay_chain = m_use_delay_chain;
    clone->m_use_delay_chain_index = m_use_delay_chain_index;
    clone->m_literal_index = m_literal_index;
}

// Shared by both output copy methods, which check for null and self-copy first. Fanout and synth
// data are not copied here.
void CDB_ATOM_OTERM::copy_fields_to(CDB_ATOM_OTERM* clone) const {
    clone->m_port_symbol = m_port_symbol;
    clone->m_flags = m_flags;
    clone->m_invert = m_invert;
    clone->m_is_virtual = m_is_virtual;
    clone->m_name_id = m_name_id;
    clone->m_is_global = m_is_global;
    clone->m_is_auto_global = m_is_auto_global;
    clone->m_row_global = m_row_global;
    clone->m_invert_observable = m_invert_observable;
    clone->m_pin_to_core_delay = m_pin_to_core_delay;
    clone->m_tmp_name = m_tmp_name;
    clone->m_is_obs_for_packed_reg = m_is_obs_for_packed_reg;
    clone->m_literal_index = m_literal_index;
}

void CDB_ATOM_OTERM::initialize_clone(CDB_ATOM_OTERM* clone) const {
    CDB_ATOM_CHECK(clone != nullptr, "clone != 0");
    if (clone == this) return;
    copy_fields_to(clone);
    CDB_ATOM_CONSTRAINT_TOOLS(*CDB_CONSTRAINTS_MGR::get())
        .duplicate_target_for_all_constraints(CDB_CONSTRAINT_TARGET(this), static_cast<const CDB_ATOM_OTERM*>(clone));
}

void CDB_ATOM_OTERM::copy_memberwise_atom_oterm_data(CDB_ATOM_OTERM* clone) const {
    CDB_ATOM_CHECK(clone != nullptr, "clone != 0");
    if (clone == this) return;
    copy_fields_to(clone);
    // The clone receives synth data even when the master has none; it then holds default values,
    // so nothing left from its construction remains.
    CDB_ATOM_SYNTH_DATA* const data = clone->create_synth_data();
    *data = m_synth_data != nullptr ? *m_synth_data : CDB_ATOM_SYNTH_DATA{};
}

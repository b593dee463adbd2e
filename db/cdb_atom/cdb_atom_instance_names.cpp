// Instance names: the namespace of output terminals, terminal and netlist
// names, temporary-name marks, unique atom names, and the names that
// gate-backed atoms take from their gates. The atom's own name lookups and
// display paths are in cdb_atom_sys.cpp.
#include <string>

#include "db/cdb_atom/cdb_atom_blackbox.h"
#include "db/cdb_atom/cdb_atom_check.h"
#include "db/cdb_atom/cdb_atom_netlist.h"
#include "db/cdb_atom/cdb_atom_synth_data.h"
#include "db/cdb_atom/cdb_sgate_node.h"
#include "platform/hdb/hdb_instance_name.h"
#include "platform/hdb/hdb_name_mgr.h"
#include "platform/hdb/hdb_namespace.h"

// Stores names as numeric ids, with 0 for unnamed, and turns them back into name objects through a
// namespace or the name manager. Setting a name on an output terminal or a netlist checks that it
// comes from the owner's namespace, because an id has meaning just there. Gate-backed atoms and
// outputs copy ids and temporary marks from their gates, and gate-backed inputs look up a name on
// demand.
#define CDB_ATOM_SOURCE_UNIT "db/cdb_atom/cdb_atom_sys"

namespace {

// The child output of an atom output: the gate output it stands for; null
// for a null terminal, a terminal without synthesis data or without child.
CDB_SGATE_OTERM* child_output_of(const CDB_ATOM_OTERM* oterm) {
    const CDB_ATOM_SYNTH_DATA* const synth_data = oterm != nullptr ? oterm->get_synth_data() : nullptr;
    return synth_data != nullptr ? synth_data->m_child_output : nullptr;
}

// The output a gate names as its own: its first output, or null for a gate
// without outputs.
const CDB_SGATE_OTERM* gate_own_oterm(const CDB_SGATE_NODE* node) {
    return node != nullptr && node->get_output_count() > 0 ? node->get_output(0) : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- output terminals
HDB_NAMESPACE* cdb_atom_get_namespace_for_oterm(const CDB_ATOM_OTERM* oterm) {
    CDB_ATOM_CHECK(oterm != nullptr, "oterm");
    const CDB_ATOM_NODE* const atom = oterm->get_my_node();
    CDB_ATOM_CHECK(atom != nullptr, "atom");
    const CDB_ATOM_NETLIST* const netlist = atom->get_parent_netlist();
    // An atom outside a netlist uses the global namespace, so a name given to its outputs must
    // come from there.
    return netlist != nullptr ? netlist->get_namespace() : hdb_get_global_namespace();
}

void CDB_ATOM_OTERM::set_instance_name(HDB_INSTANCE_NAME* name) {
    if (name == nullptr) {
        m_name_id = 0;
        return;
    }
    CDB_ATOM_CHECK(name->get_namespace() != nullptr, "m_namespace != nullptr");
    // The namespace itself is not stored with the id. An id from another namespace would later
    // resolve to a different name or to none.
    CDB_ATOM_CHECK(name->get_namespace() == ::cdb_atom_get_namespace_for_oterm(this),
                   "iname->get_namespace() == ::cdb_atom_get_namespace_for_oterm(this)");
    m_name_id = name->get_name_id();
}

std::string& CDB_ATOM_OTERM::get_very_short_string_name(std::string* name) const {
    CDB_ATOM_CHECK(name != nullptr, "name != NULL");
    const HDB_INSTANCE_NAME* const iname = get_instance_name();
    // An unnamed terminal leaves the caller's string as it was, so a reused string keeps its old
    // text.
    if (iname == nullptr) return *name;
    const HDB_NAMESPACE* const name_space = iname->get_namespace();
    CDB_ATOM_CHECK(name_space != nullptr, "m_namespace != nullptr");
    const HDB_CHIP* const hdb_chip = name_space->get_chip();
    CDB_ATOM_CHECK(hdb_chip != nullptr, "hdb_chip != 0");
    const HDB_SHORT_NAME_DB* const short_name_db = hdb_chip->get_short_name_db();
    CDB_ATOM_CHECK(short_name_db != nullptr, "short_name_db != 0");
    return short_name_db->get_short_name(iname, *name);
}

std::string CDB_ATOM_OTERM::get_very_short_string_name() const {
    std::string name;
    get_very_short_string_name(&name);
    return name;
}

void CDB_ATOM_OTERM::set_tmp_name(bool value) {
    // Returns before the modifiability check, so setting the value that is already there is
    // accepted even on a terminal that may not be changed.
    if (static_cast<bool>(m_tmp_name) == value) return;
    check_is_modifiable_or_die_header();
    m_tmp_name = value;
}

void CDB_ATOM_OTERM::copy_iname_from_child_output() {
    check_is_modifiable_or_die();
    // Must run before the child output is read, because m_synth_data is dereferenced below.
    create_synth_data();
    CDB_ATOM_CHECK(get_synth_data() != nullptr, "get_synth_data() != 0");
    // A terminal without child output has no gate name to take: no name.
    const CDB_SGATE_OTERM* const child = m_synth_data->m_child_output;
    const HDB_INSTANCE_NAME* const name = child != nullptr ? child->get_instance_name() : nullptr;
    // A missing child or an unnamed one resets the id to 0, so an earlier name does not survive
    // the copy.
    m_name_id = name != nullptr ? name->get_name_id() : 0;
    // The mark is raised here but not cleared; a child with a permanent name leaves an existing
    // mark in place.
    if (child != nullptr && child->has_temporary_name()) set_tmp_name(true);
}

// ---------------------------------------------------------------- input terminals
HDB_INSTANCE_NAME* CDB_ATOM_ITERM::get_instance_name() const {
    // Atoms for which is_atom_info() holds must not ask an input for its name. A terminal without
    // an atom passes the check and answers null just below.
    CDB_ATOM_CHECK(m_node == nullptr || !m_node->is_atom_info(), "No longer use CDB_ATOM_ITERM::get_instance_name()");
    if (m_node == nullptr) return nullptr;
    const CDB_SGATE_ITERM* const sgate_iterm = m_node->get_child_iterm(this);
    if (sgate_iterm == nullptr) return nullptr;
    // An input borrows the name of its gate's first output. Example: both inputs of a gate whose
    // first output is named f answer f, and the port name added by the path functions tells them
    // apart.
    const CDB_SGATE_OTERM* const own_oterm = gate_own_oterm(sgate_iterm->get_node());
    return own_oterm != nullptr ? own_oterm->get_instance_name() : nullptr;
}

namespace {

// The path of a gate-backed input's name followed directly by its port name.
std::string& append_iterm_hpath(const CDB_ATOM_ITERM& iterm, std::string* hpath) {
    const HDB_INSTANCE_NAME* const name = iterm.get_instance_name();
    if (name == nullptr) return *hpath;
    name->get_short_hpath(*hpath, HDB_HPATH_FORMAT_SHORT);
    // Scratch storage for the port name; it has to live until the append is done.
    std::string port;
    hpath->append(iterm.get_wysiwyg_port_name(&port));
    return *hpath;
}

}  // namespace

std::string& CDB_ATOM_ITERM::get_string_hpath(std::string* hpath) const {
    CDB_ATOM_CHECK(m_node == nullptr || !m_node->is_atom_info(), "No longer use CDB_ATOM_ITERM::get_string_hpath()");
    CDB_ATOM_CHECK(hpath != nullptr, "hpath != NULL");
    return append_iterm_hpath(*this, hpath);
}

std::string CDB_ATOM_ITERM::get_string_hpath() const {
    CDB_ATOM_CHECK(m_node == nullptr || !m_node->is_atom_info(),
                   "No longer use CDB_ATOM_ITERM::get_string_hpath() const");
    std::string hpath;
    append_iterm_hpath(*this, &hpath);
    return hpath;
}

// ---------------------------------------------------------------- atoms
void CDB_ATOM_NODE::set_tmp_name(bool value) {
    if (static_cast<bool>(m_tmp_name) == value) return;
    check_is_modifiable_or_die();
    m_tmp_name = value;
}

bool CDB_ATOM_NODE::is_instance_name_unique() {
    // Without outputs there is no terminal name to collide with.
    if (oterms().empty()) return true;
    CDB_ATOM_OTERM* const atom_oterm = get_preferred_oterm();
    if (m_atom_info) {
        CDB_ATOM_CHECK(atom_oterm != nullptr, "atom_oterm != 0");
        // Compares the atom's own name with that of its preferred output; equal pointers mean the
        // two share one name.
        return get_instance_name() != atom_oterm->get_instance_name();
    }
    const CDB_SGATE_OTERM* const sgate_oterm = child_output_of(atom_oterm);
    // From here on the atom is gate-backed, and its preferred output must stand for a gate output.
    CDB_ATOM_CHECK(sgate_oterm != nullptr, "sgate_oterm != 0");
    const CDB_SGATE_NODE* const sgate_node = sgate_oterm->get_node();
    const HDB_INSTANCE_NAME* const node_name = sgate_node != nullptr ? sgate_node->get_instance_name() : nullptr;
    // The names are compared as pointers, so a gate and an output that are both unnamed count as
    // sharing a name, and the answer is false.
    return node_name != sgate_oterm->get_instance_name();
}

void CDB_ATOM_NODE::copy_inames_from_sgates() {
    check_is_modifiable_or_die();
    // Blackboxes keep the names they have. The modifiability check above still applies to them.
    if (get_atom_type() == CDB_ATOM_BLACKBOX_ENUM) return;
    CDB_ATOM_OTERM* const atom_oterm = get_preferred_oterm();
    CDB_ATOM_CHECK(atom_oterm != nullptr, "atom_oterm != 0");
    const CDB_SGATE_OTERM* const sgate_oterm = child_output_of(atom_oterm);
    CDB_ATOM_CHECK(sgate_oterm != nullptr, "sgate_oterm != 0");
    const CDB_SGATE_NODE* const sgate_node = sgate_oterm->get_node();
    CDB_ATOM_CHECK(sgate_node != nullptr, "sgate_node != 0");
    const HDB_INSTANCE_NAME* const name = sgate_node->get_instance_name();
    m_name_id = name != nullptr ? name->get_name_id() : 0;
    const CDB_SGATE_OTERM* const own_oterm = gate_own_oterm(sgate_node);
    // The atom is marked when its gate's name is temporary and the gate's first output is not.
    // Example: gate and first output both temporary gives false here, and the mark then reaches
    // the output terminal that has this child through the copy below. A gate without outputs
    // passes on its own mark.
    m_tmp_name = sgate_node->has_temporary_name() && !(own_oterm != nullptr && own_oterm->has_temporary_name());
    for (CDB_ATOM_OTERM* const oterm : oterms()) oterm->copy_iname_from_child_output();
}

// ---------------------------------------------------------------- netlists
void CDB_ATOM_NETLIST::set_instance_name(HDB_INSTANCE_NAME* name) {
    if (name == nullptr) {
        m_instance_name_id = 0;
        return;
    }
    // A named netlist accepts the same name again but no other. Going from id 5 to id 7 takes a
    // call with null in between.
    CDB_ATOM_CHECK(m_instance_name_id == 0 || m_instance_name_id == name->get_name_id(),
                   "name == NULL || m_instance_name_id == 0 || m_instance_name_id == name->get_name_id()");
    CDB_ATOM_CHECK(name->get_namespace() != nullptr, "m_namespace != nullptr");
    CDB_ATOM_CHECK(name->get_namespace() == get_namespace(), "name->get_namespace() == get_namespace()");
    m_instance_name_id = name->get_name_id();
}

void CDB_ATOM_NETLIST::set_instance_name_id(std::uint32_t name_id) {
    if (name_id == 0) {
        m_instance_name_id = 0;
        return;
    }
    // Stricter than setting by name object: a netlist that already has an id refuses even the same
    // one, so it must be cleared with 0 first.
    CDB_ATOM_CHECK(m_instance_name_id == 0, "name_id == 0 || m_instance_name_id == 0");
    // Checked before the id is stored, so that a refused id leaves the
    // netlist unnamed rather than naming it with an id that resolves to nothing.
    CDB_ATOM_CHECK(get_namespace()->get_instance_name(name_id) != nullptr,
                   "get_namespace()->get_instance_name(m_instance_name_id) != NULL");
    m_instance_name_id = name_id;
}

HDB_INSTANCE_NAME* CDB_ATOM_NETLIST::get_instance_name() const {
    // Without a namespace the id is resolved by the name manager. This test comes first, so it
    // applies to a netlist under a blackbox as well.
    if (m_namespace == nullptr) return HDB_NAME_MGR::get_iname(m_instance_name_id);
    // A netlist under a blackbox answers with the blackbox's name, and its own stored id is not
    // consulted.
    if (m_parent_blackbox != nullptr) return m_parent_blackbox->get_instance_name();
    return m_namespace->get_instance_name(m_instance_name_id);
}

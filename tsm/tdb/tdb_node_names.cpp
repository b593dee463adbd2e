// Names of timing nodes: pin, full and short pin, net and display names.
#include "db/cdb_atom/cdb_atom_iterm.h"
#include "db/cdb_atom/cdb_atom_node.h"
#include "db/cdb_atom/cdb_atom_oterm.h"
#include "platform/cfg/cfg.h"
#include "platform/hdb/hdb_instance_name.h"
#include "platform/mem/mem_initializer.h"
#include "tsm/tdb/tdb_check.h"
#include "platform/sgate/cdb_sgate_node.h"
#include "tsm/tdb/tdb_global.h"
#include "tsm/tdb/tdb_netlist.h"
#include "tsm/tdb/tdb_node.h"

#include <string>

// Builds the names by which timing nodes are reported. STA pins take their names from the STA
// record that sta_record() casts out of the node's info, joined to the name of the cell found
// through the netlist; other nodes let their info format the name. The string-name methods choose
// between the two with is_sta_pin(), and debug_str() builds on them. Where no cell, terminal name
// or record exists, a placeholder text or a null pointer comes back, depending on the method.
#define TDB_SOURCE_UNIT "tsm/tdb/tdb_node_names"

namespace {

MEM_INITIALIZER s_mem_initializer("TDB");

// WYSIWYG types whose output pins may be named by their terminal's instance
// name while ports are rotated.
bool is_rotated_port_type(int wysiwyg_type) { return wysiwyg_type == 373 || wysiwyg_type == 290; }

// Both a node without info and one whose info is not an STA record end at the same check. The
// result refers to the node's own record, so it must not be kept beyond that record's life.
const STA_NODE_INFO& sta_record(const TDB_NODE& node) {
    const STA_NODE_INFO* sta = node.get_info() != nullptr ? node.get_info()->cast_to_sta_info() : nullptr;
    TDB_CHECK(sta != nullptr, "Pin names are only supported in STA mode");
    return *sta;
}

}  // namespace

// The check covers a missing record, not a missing name: the result may be null, and
// get_net_name() relies on that to fall back to the output terminal.
HDB_INSTANCE_NAME* TDB_NODE::get_iname() const {
    TDB_CHECK(get_info() != 0, "get_info() != 0");
    return m_info->get_iname();
}

std::string TDB_NODE::get_debug_id_string() const { return std::to_string(m_id); }

const char* TDB_NODE::get_string_node_type() const {
    // The pin flag is tested first, so a node that also carries a register or latch flag still
    // reads "PIN". Latches share the text "REG".
    if (test_flags(TDB_PIN_FLAG)) return "PIN";
    if (test_flags(TDB_REG_FLAG | TDB_LATCH_FLAG)) return "REG";
    return "COMB";
}

void TDB_NODE::get_pin_name(std::string& out) const { sta_record(*this).get_pin_suffix(out); }

void TDB_NODE::get_full_pin_name(const TDB_NETLIST* netlist, std::string& out) const {
    // Tested before sta_record(), so a node without a cell gets the placeholder text instead of a
    // failed check.
    if (netlist->get_cell_from_tdb_node(this) == nullptr) {
        out = "*** no_full_pin_name_oterm ***";
        return;
    }
    const STA_NODE_INFO& record = sta_record(*this);

    // Rotated ports: the output pin of some primitives is named by its
    // terminal's own instance name unless the setting keeps the cell's name.
    static const bool disable_swap_oterm = cfg_is_on("pcc_disable_swap_oterm_name_during_port_rotation", true);
    HDB_INSTANCE_NAME* replacement = nullptr;
    bool replace = false;
    if (const CDB_ATOM_OTERM* oterm = record.get_oterm()) {
        const CDB_ATOM_NODE* atom = oterm->get_my_node();
        TDB_CHECK(atom != 0, "atom != 0");
        if (is_rotated_port_type(atom->get_wysiwyg_type())) {
            replacement = oterm->get_instance_name();
            replace = !disable_swap_oterm;
        }
    }
    // The gate-level form of this rule needs the gate query of the gate-level
    // netlist, which this system does not hold: records of this system have
    // no gate-level output terminal.
    if (replace) {
        // The name is checked only when it is about to be used. With the setting on, a rotated
        // type whose terminal has no instance name goes on to the cell-based name below.
        HDB_INSTANCE_NAME* oterm_instance_name = replacement;
        TDB_CHECK(oterm_instance_name != 0, "oterm_instance_name != 0");
        oterm_instance_name->get_short_hpath(out, HDB_HPATH_FORMAT_REPORT);
        return;
    }
    const TDB_NETLIST_CELL* my_cell = netlist->get_cell_from_tdb_node(this);
    TDB_CHECK(my_cell != 0, "my_cell != 0");
    TDB_CHECK(my_cell->get_info() != nullptr, "my_cell->get_info() != 0");
    my_cell->get_info()->get_full_string_name(out);
    if (const CDB_ATOM_OTERM* oterm = record.get_oterm()) {
        // A port is fully named by its cell, so no bar and suffix follow.
        if (oterm->get_my_node() != nullptr && oterm->get_my_node()->is_port()) return;
    }
    std::string suffix;
    record.get_pin_suffix(suffix);
    out += HDB_INSTANCE_SCHEMA::str_vertical_bar;
    out += suffix;
}

// Unlike get_full_pin_name(), this has neither the rotated-port rule nor the exception for ports,
// so a port's short name carries a suffix too.
void TDB_NODE::get_short_pin_name(const TDB_NETLIST* netlist, std::string& out) const {
    if (netlist->get_cell_from_tdb_node(this) == nullptr) {
        out = "*** no_short_pin_name_oterm ***";
        return;
    }
    const STA_NODE_INFO& record = sta_record(*this);
    std::string suffix;
    record.get_pin_suffix(suffix);
    const TDB_NETLIST_CELL* my_cell = netlist->get_cell_from_tdb_node(this);
    TDB_CHECK(my_cell != 0, "my_cell != 0");
    TDB_CHECK(my_cell->get_info() != nullptr, "my_cell->get_info() != 0");
    my_cell->get_info()->get_short_string_name(out);
    out += HDB_INSTANCE_SCHEMA::str_vertical_bar;
    out += suffix;
}

void TDB_NODE::get_net_name(std::string& out, HDB_HPATH_FORMAT_TYPE format) const {
    if (const HDB_INSTANCE_NAME* iname = get_iname()) {
        iname->get_short_hpath(out, format);
        return;
    }
    // m_info can be used directly here because get_iname() has already checked it.
    if (const CDB_ATOM_OTERM* oterm = m_info->get_oterm()) {
        if (const HDB_INSTANCE_NAME* oterm_name = oterm->get_instance_name()) {
            oterm_name->get_short_hpath(out, format);
            return;
        }
    }
    out = "NO_NAME";
}

// The format affects only nodes that are not STA pins; get_full_pin_name() takes no format.
void TDB_NODE::get_string_name(const TDB_NETLIST* netlist, std::string& out, HDB_HPATH_FORMAT_TYPE format) const {
    TDB_CHECK(get_info() != 0, "get_info() != 0");
    if (is_sta_pin()) {
        get_full_pin_name(netlist, out);
    } else {
        m_info->get_node_string_name(out, m_info->get_iname(), format);
    }
}

std::string TDB_NODE::get_string_name(const TDB_NETLIST* netlist, HDB_HPATH_FORMAT_TYPE format) const {
    // Diagnostics name nodes of every kind: a node without a record is "NO_NAME" here.
    if (m_info.get() == nullptr) return "NO_NAME";
    std::string out;
    get_string_name(netlist, out, format);
    return out;
}

std::string TDB_NODE::get_string_name(const TDB_NETLIST* netlist) const {
    return get_string_name(netlist, HDB_HPATH_FORMAT_SHORT);
}

void TDB_NODE::get_string_names(const TDB_NETLIST* netlist, std::string& first, std::string& second) const {
    TDB_CHECK(get_info() != 0, "get_info() != 0");
    if (is_sta_pin()) {
        get_full_pin_name(netlist, first);
        // A pin has one name, so text left in the caller's second string is removed.
        second.clear();
    } else {
        m_info->get_node_string_names(first, second, m_info->get_iname());
    }
}

// The text depends on the atom's type as well as on the port type, so a node without an atom gives
// a null pointer, which callers must handle before printing.
const char* TDB_NODE::get_port_type_string(const TDB_NETLIST* netlist, DB_INPUT_PORT_TYPE type) const {
    const CDB_ATOM_NODE* atom = tdb_get_atom_from_node(netlist, this);
    return atom != nullptr ? CDB_ATOM_NODE::static_get_input_port_string(atom->get_atom_type(), type) : nullptr;
}

const char* TDB_NODE::get_port_type_string(const TDB_NETLIST* netlist, DB_OUTPUT_PORT_TYPE type) const {
    const CDB_ATOM_NODE* atom = tdb_get_atom_from_node(netlist, this);
    return atom != nullptr ? CDB_ATOM_NODE::static_get_output_port_string(atom->get_atom_type(), type) : nullptr;
}

// Searches depth first along the fanout and returns the first output terminal met. With depth 0
// only the node itself is looked at; with depth 1 its direct fanout nodes are too, as they are
// called with 0. No visited nodes are remembered, so depth is what ends the walk on a loop of
// several nodes.
CDB_ATOM_OTERM* TDB_NODE::get_any_oterm_i_know_what_im_doing(const TDB_NETLIST* netlist, unsigned depth) const {
    TDB_CHECK(get_info() != 0, "get_info() != 0");
    if (CDB_ATOM_OTERM* oterm = m_info->get_oterm()) return oterm;
    // Placed after the node's own terminal is tried: a pin can still return its own terminal, but
    // the search does not pass through it.
    if (test_flags(TDB_PIN_FLAG) || depth == 0) return nullptr;
    for (TDB_EDGE_ITER it = begin_fanout(netlist); !it.at_end(); ++it) {
        const TDB_NODE* dst = (*it)->get_dst_node(netlist);
        if (dst == nullptr || dst == this) continue;
        if (CDB_ATOM_OTERM* found = dst->get_any_oterm_i_know_what_im_doing(netlist, depth - 1)) return found;
    }
    return nullptr;
}

// Uses the overload that returns a string, so a node without a record still prints, for example
// "node 12 COMB NO_NAME".
std::string TDB_NODE::debug_str(const TDB_NETLIST* netlist) const {
    return "node " + std::to_string(m_id) + " " + get_string_node_type() + " " + get_string_name(netlist);
}

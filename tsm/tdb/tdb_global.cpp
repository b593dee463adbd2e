// Free helpers of the timing netlist: port-type names, atoms and locations
// of timing nodes, element-kind names.
#include "tsm/tdb/tdb_global.h"

#include "db/cdb_atom/cdb_atom_node.h"
#include "platform/dev/dev_element_desc.h"
#include "platform/dev/dloc.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dev/dstr.h"
#include "platform/dev/dsym.h"
#include "platform/hdb/hdb_instance_name.h"
#include "platform/mem/mem_initializer.h"
#include "tsm/tdb/tdb_check.h"
#include "tsm/tdb/tdb_netlist.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <unordered_set>

// Turns timing nodes into printable locations, with small lookups for port-type names and atoms
// beside that. tdb_get_location_string repeats location_step, which tries the routing element
// first, then the atom's placement, and for a node without an atom may name another node to try
// instead. Dead ends give distinct N/A texts. Routing and element names come from the current
// device, while the location translator is chosen by the netlist's own device name.
#define TDB_SOURCE_UNIT "tsm/tdb/tdb_global"

namespace {

MEM_INITIALIZER s_mem_initializer("TDB");

// Halves away from zero.
int round_half_away(float value) { return static_cast<int>(std::lround(value)); }

// The name of the atom's default element kind for an early placement.
std::string early_place_element_name(const CDB_ATOM_NODE* atom) {
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    const DEV_BASIC_INFO* info = device != nullptr ? device->get_basic_info() : nullptr;
    const DEV_ELEMENT_ENUM kind = atom->get_default_dev_element();
    const DEV_ELEMENT_DESC* desc = info != nullptr ? info->get_element_by_enum(kind) : nullptr;
    if (desc == nullptr) return "UNKNOWN";
    const auto string_kind = [](int k) { return static_cast<DEV_ELEMENT_DESC_STRING_DATA_ENUM>(k); };
    // String kinds are tried in the order 5, 4, 2 and the first valid one wins. Only kind 2 is
    // upper-cased, and only for the letters a to z.
    if (desc->is_valid_string_enum(string_kind(5))) return desc->get_string_data(string_kind(5));
    if (desc->is_valid_string_enum(string_kind(4))) return desc->get_string_data(string_kind(4));
    if (desc->is_valid_string_enum(string_kind(2))) {
        std::string name = desc->get_string_data(string_kind(2));
        for (char& c : name)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        return name;
    }
    TDB_FAIL(std::string("Unable to get name of element type for ") + dstr_get_debug_string(kind));
}

}  // namespace

const char* tdb_get_port_type_string(DB_INPUT_PORT_TYPE type) { return WYS_INFO::get_port_type_debug_string(type); }
const char* tdb_get_port_type_string(DB_OUTPUT_PORT_TYPE type) { return WYS_INFO::get_port_type_debug_string(type); }
const char* tdb_get_port_type_string(DB_BURIED_PORT_TYPE type) { return WYS_INFO::get_port_type_debug_string(type); }

CDB_ATOM_NODE* tdb_get_atom_from_node(const TDB_NETLIST* netlist, const TDB_NODE* node) {
    const TDB_NETLIST_CELL* cell = netlist->get_cell_from_tdb_node(node);
    // A node may have no cell, and a cell no info; both give null, which location_step takes as
    // the cue to follow the synthesized name instead.
    if (cell == nullptr || cell->get_info() == nullptr) return nullptr;
    return cell->get_info()->get_atom();
}

namespace {

// One step of tdb_get_location_string: sets `text` and answers null, or
// answers the node of the name that `node`'s name was synthesized from,
// whose location stands for it.
const TDB_NODE* location_step(const TDB_NETLIST* netlist, const TDB_NODE* node, std::string& text, bool flag) {
    if (node == nullptr) {
        text = "N/A_IE";
        return nullptr;
    }
    if (netlist->has_hipi_res()) {
        unsigned gid = netlist->get_re_gid_for_node(node);
        // A register node without a routing element of its own borrows its destination's, but only
        // with exactly one fan-out edge: the choice is then unambiguous and begin_fanout can be
        // dereferenced. If no element is found, control goes on to the atom lookup.
        if (gid == DEV_ILLEGAL_GLOBAL_ID && node->test_flags(TDB_REG_FLAG) && node->fanout_edges_size(netlist) == 1) {
            const TDB_NODE* dst = (*node->begin_fanout(netlist))->get_dst_node(netlist);
            if (dst != nullptr) gid = netlist->get_re_gid_for_node(dst);
        }
        const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
        if (gid != DEV_ILLEGAL_GLOBAL_ID && device != nullptr && device->get_die_info() != nullptr) {
            text = device->get_die_info()->get_location_string(gid);
            return nullptr;
        }
    }
    const CDB_ATOM_NODE* atom = tdb_get_atom_from_node(netlist, node);
    if (atom == nullptr) {
        const HDB_INSTANCE_NAME* iname = node->get_info() != nullptr ? node->get_iname() : nullptr;
        if (iname == nullptr) {
            text = "N/A_NO_INAME";
            return nullptr;
        }
        const HDB_INSTANCE_NAME* synthesized_from = iname->get_synthesized_from();
        if (synthesized_from == nullptr) {
            text = "N/A_NO_SYNTH_INAME";
            return nullptr;
        }
        const TDB_NODE* origin = netlist->find_node(synthesized_from, TDB_OUTPUT_FLAG);
        if (origin == nullptr) {
            text = "N/A_NO_SYNTH_NODE";
            return nullptr;
        }
        // No text has been set on this path, so the caller must run another step on the returned
        // node.
        return origin;
    }
    const DLOC_TRANSLATOR* translator = dloc_get_translator(dstr_get_dev_part_enum_by_string(netlist->m_device_name));
    // Tested before the translator is checked, so a boundary port gets its text even when the
    // device has no translator.
    if (atom->is_port() && node->test_flags(TDB_BPORT_FLAG)) {
        text = "Boundary Port";
        return nullptr;
    }
    if (translator == nullptr) {
        text = "N/A_NO_LOC_DEV";
        return nullptr;
    }
    const bool io = node->test_flags(TDB_PIN_FLAG | TDB_INPUT_FLAG) ? true : atom->is_io_pad();
    const float x = atom->get_location_x();
    const float y = atom->get_location_y();
    // Element 0 with non-negative coordinates counts as an early placement and bypasses the
    // translator. With x 3.5, y 2.0 and no current device, the text is EARLY_PLACE_UNKNOWN_X4_Y2.
    if (atom->get_location_element() == 0 && x >= 0.0f && y >= 0.0f) {
        const std::string element = early_place_element_name(atom);
        char buf[64];
        std::snprintf(buf, sizeof buf, "_X%d_Y%d", round_half_away(x), round_half_away(y));
        text = "EARLY_PLACE_" + element + buf;
        return nullptr;
    }
    // The last argument is 0 only when io is true and flag is false.
    translator->get_location_string(atom->get_location_element(), atom->get_location_index(), text, 0,
                                    (flag || !io) ? 1 : 0);
    return nullptr;
}

}  // namespace

void tdb_get_location_string(const TDB_NETLIST* netlist, const TDB_NODE* node, std::string& text, bool flag) {
    // The chain of synthesized names is followed in a loop, as long as it
    // is; a node met again on it (the same name again) would never end it
    // and stands for no location.
    const TDB_NODE* next = location_step(netlist, node, text, flag);
    // A node resolved in a single step returns here, before the set is built.
    if (next == nullptr) return;
    std::unordered_set<const TDB_NODE*> seen{node};
    for (; next != nullptr; next = location_step(netlist, next, text, flag)) {
        // If A is synthesized from B and B from A, the set starts with A, accepts B, then refuses
        // A, which ends the walk. Seeding it with the starting node also catches a node
        // synthesized from itself on the first pass.
        if (!seen.insert(next).second) {
            text = "N/A_NO_SYNTH_NODE";
            return;
        }
    }
}

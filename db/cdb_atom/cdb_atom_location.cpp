// Atom locations: set_location with its events and the placement log, and
// the location assignments of atom names (cdb_atom_location.h).
#include "db/cdb_atom/cdb_atom_location.h"

#include <fstream>
#include <string>
#include <vector>

#include "db/cdb_atom/cdb_atom_check.h"
#include "db/cdb_atom/cdb_atom_netlist.h"
#include "db/cdb_atom/cdb_atom_settings.h"
#include "platform/dev/dstr.h"
#include "platform/dev/dsym.h"
#include "platform/gen/gen_profile_bins.h"
#include "platform/hdb/hdb_instance_name.h"
#include "platform/hdb/hdb_namespace.h"
#include "platform/hdb/hdb_option.h"
#include "platform/hdb/hut_util.h"

// Stores an atom's placement between two events and, when the setting is on, mirrors it into a
// text log. It also answers which locations the project has assigned to the atom's names. The
// lookups visit the outputs first and use the atom's own name only when that name is unique. The
// log stream is a single static of the process, so the lines of different atoms follow each other
// in the order of the set_location calls.
#define CDB_ATOM_SOURCE_UNIT "db/cdb_atom/cdb_atom_sys"

namespace {

// The placement log of the process: made on first use, (re)opened for
// writing whenever it is not open. A failed open leaves the stream failed and
// the lines are lost; placing goes on.
std::ofstream& placement_log() {
    static std::ofstream s_log;
    if (!s_log.is_open()) s_log.open("cdb_atom_node_placement.log", std::ios::out | std::ios::trunc);
    return s_log;
}

const char* element_name(DEV_ELEMENT_ENUM element) {
    if (element == DEV_ELEMENT_INVALID) return "INVALID";
    // The invalid kind is answered before this range test, so clearing a placement logs INVALID
    // and never reaches the symbol lookup.
    if (element >= dsym_get_generic_dev_element_enum()) {
        CDB_ATOM_FAIL(ZOLTRA::fmt_sprintf("Invalid element %d", static_cast<int>(element)));
    }
    return dsym_enum_to_symbol(element).cname();
}

void write_placement_line(const CDB_ATOM_NODE& atom, DEV_ELEMENT_ENUM element, unsigned index) {
    // Named first, so that an invalid element leaves no partial line.
    const char* const name = element_name(element);
    const char* const bin = gen_profile_bin_get_current_bin();
    std::ofstream& log = placement_log();
    // std::endl flushes, so the line reaches the file before placing goes on.
    log << "ATOM: " << atom.get_id() << " PLACED BY: " << (bin != nullptr ? bin : "UNKNOWN") << " at : " << index
        << " (" << name << ")" << std::endl;
}

}  // namespace

void CDB_ATOM_NODE::set_location(DEV_ELEMENT_ENUM element, unsigned index) {
    // Storing the same placement again needs no modifiable atom; only a real change does. The
    // check comes before the first event, so observers do not hear of a change that is refused.
    if (element != m_location_element || index != m_location_index) check_is_modifiable_or_die();
    const unsigned old_index = m_location_index;
    // The event carries the two indices but no element. The atom still holds its old element here,
    // so an observer that needs it must read it now.
    cdb_atom_emit<CDB_ATOM_OBS::PRE_LOCATION_CHANGED>(*this, old_index, index);
    m_location_element = static_cast<std::uint16_t>(element);
    m_location_index = index;
    if (cdb_atom_placement_log_enabled()) write_placement_line(*this, element, index);
    cdb_atom_emit<CDB_ATOM_OBS::POST_LOCATION_CHANGED>(*this, old_index, index);
}

// Lists assignments in output order with that of the atom's own name last, without dropping
// duplicates. Two assigned outputs out of three plus an assigned unique atom name give 3.
unsigned CDB_ATOM_NODE::get_all_location_opt(std::vector<const HDB_LOCATION_OPTION*>* res) {
    CDB_ATOM_CHECK(res != nullptr, "res != 0");
    res->clear();
    for (const CDB_ATOM_OTERM* const oterm : oterms()) {
        const HDB_INSTANCE_NAME* const name = oterm->get_instance_name();
        CDB_ATOM_CHECK(name != nullptr, "Found Sgate oterm  inside an atom without a name");
        if (const HDB_LOCATION_OPTION* const option = HDB_LOCATION_OPTION::get_option(name, true)) {
            res->push_back(option);
        }
    }
    if (is_instance_name_unique()) {
        if (const HDB_LOCATION_OPTION* const option = HDB_LOCATION_OPTION::get_option(get_instance_name(), true)) {
            res->push_back(option);
        }
    }
    return static_cast<unsigned>(res->size());
}

// Gives the entry that get_all_location_opt would list first, and stops searching there.
const HDB_LOCATION_OPTION* cdb_get_location_opt(CDB_ATOM_NODE* node) {
    CDB_ATOM_CHECK(node != nullptr, "node != 0");
    for (const CDB_ATOM_OTERM* const oterm : node->oterms()) {
        if (const HDB_LOCATION_OPTION* const option =
                HDB_LOCATION_OPTION::get_option(oterm->get_instance_name(), true)) {
            return option;
        }
    }
    if (node->is_instance_name_unique()) return HDB_LOCATION_OPTION::get_option(node->get_instance_name(), true);
    return nullptr;
}

std::string cdb_get_target_device_name(const HDB_LOCATION_OPTION* option) {
    CDB_ATOM_CHECK(option != nullptr, "option != 0");
    const HDB_CHIP* const chip = option->get_chip();
    CDB_ATOM_CHECK(chip != nullptr, "chip != 0");
    const DEV_DEVICE_ENUM device = chip->get_device();
    CDB_ATOM_CHECK(device != DEV_DEVICE_INVALID, "device != 0");
    return dstr_get_debug_string(device);
}

bool cdb_add_msg_location(MSG_POST* msg, const CDB_ATOM_NODE* node, bool use_atom_name) {
    CDB_ATOM_CHECK(node != nullptr, "node != 0");
    const HDB_INSTANCE_NAME* name = nullptr;
    if (!use_atom_name) {
        // get_preferred_oterm is a non-const virtual that only looks.
        const CDB_ATOM_OTERM* const preferred = const_cast<CDB_ATOM_NODE*>(node)->get_preferred_oterm();
        if (preferred != nullptr) name = preferred->get_instance_name();
    }
    // Covers three cases at once: the caller asked for the atom's name, there is no preferred
    // output, or that output has no name.
    if (name == nullptr) name = node->get_instance_name();
    return HUT_UTIL::add_iname_and_ancestors_location_to_msg(msg, name);
}

// The generic translation driver: the entry points through which the
// configuration-translation core runs the table-driven translator for one
// configuration-block (BCM) type.
//
//   initialize_serial_data  loads the listed maps into the device's atom database
//   create_configs          makes the configuration tree of a device-tree node of the module's type
//   group_atoms             puts each atom of the module's type into the configuration that holds it
//   translate               turns the configuration's atom parameters into attribute settings,
//                           then turns the unused locations off
//   run_constra             runs the constraint solver on the configuration's instance
//
// The driver keeps no state between calls. initialize_serial_data runs
// before translate for the same accessor, create_configs before group_atoms
// (which finds configurations by instance name). Everything runs in the
// caller's thread and nothing is locked: calls that share an accessor come
// from one thread at a time.
//
//     auto accessor = U2B2_GENERIC::initialize_serial_data(&chip_entry, maps, unused, false, "ioss", std::nullopt);
//     for (int node = 0; node < tree->size(); ++node) U2B2_GENERIC::create_configs(device, node, store, lab);
//     U2B2_GENERIC::group_atoms(&atom_ids, &netlist, device, store, lab);
//     U2B2_GENERIC::translate(config, &chip, *accessor, maps);
//     U2B2_GENERIC::run_constra(config, &chip);
//
// Debug files go to the working directory: "used_blc_locations.txt" (appended
// by each translate with u2b2_generic_dump_used_blc_loc on) and the attribute
// dumps "<instance name>.pre_constra.attr.dump" / ".post_constra.attr.dump"
// (with u2b2_generic_debug on, made anew by each run_constra).
#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>

#include "db/u2b2/u2b2_fwd.h"
#include "db/u2b2_generic/u2b2_generic_atom_database.h"
#include "platform/ksym/ksym.h"

class CDB_ATOM_NETLIST;
class CDB_ATOM_NODE;
class CDB_CHIP_DB_ENTRY_WRAPPER;
class DBCM_CHIP;
class DBCM_DEVICE;
class U2B2_CFG_DB;
class U2B2_CONFIG;
namespace U2B2_NETLIST {
class NETLIST;
}

namespace U2B2_GENERIC {

using MAP_NAMES = std::set<KSYM>;

// Loads (or records as unavailable) the map of every name of `map_names`,
// in ascending symbol id, into the atom database of `accessor` when given,
// else of a new accessor for the chip entry's device. Empty when an accessor
// was given, else the new accessor. `unused_names` is not read.
std::optional<ATOM_DATABASE_ACCESSOR> initialize_serial_data(
    CDB_CHIP_DB_ENTRY_WRAPPER* chip_entry, MAP_NAMES& map_names, MAP_NAMES& unused_names, bool skip_missing,
    const std::string& form, std::optional<std::reference_wrapper<ATOM_DATABASE_ACCESSOR>> accessor);

// Makes, for tree node `node_index` of the module's BCM type, the
// configuration named after the node with its subtree, owned by `store`.
void create_configs(const DBCM_DEVICE* device, int node_index, U2B2_CFG_DB* store,
                    KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> module_type);

// Adds each atom of the module's BCM type to the configuration of the
// device instance at its location, in ascending id.
void group_atoms(const U2B2_ATOM_SET* atom_ids, const U2B2_NETLIST::NETLIST* netlist, const DBCM_DEVICE* device,
                 const U2B2_CFG_DB* store, KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> module_type);

// Sets the attributes that the maps give for the parameters of the
// configuration's own atoms, then the unused settings of every location no
// translated atom occupies. A setting whose value kind does not fit the
// attribute leaves as std::bad_variant_access, an empty path of an unused
// setting as std::out_of_range; what was set before stays set.
void translate(U2B2_CONFIG* config, DBCM_CHIP* chip, ATOM_DATABASE_ACCESSOR& accessor, MAP_NAMES map_names);

// Solves the configuration's instance, with attribute dumps before and after.
void run_constra(U2B2_CONFIG* config, DBCM_CHIP* chip);

namespace detail {
// The atom of `atom_id` in `netlist` or the netlists below its blackboxes.
const CDB_ATOM_NODE* get_atom_by_id(const CDB_ATOM_NETLIST* netlist, unsigned atom_id);
}  // namespace detail

}  // namespace U2B2_GENERIC

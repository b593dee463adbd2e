// The network-on-chip module's translator and registrar (see its header).
#include "db/u2b2_noc/u2b2_noc_hv8_translator_module.h"

#include <memory>

#include "db/u2b2/u2b2_cfg_db.h"
#include "db/u2b2/u2b2_cfg_db_manager.h"
#include "db/u2b2/u2b2_config.h"
#include "db/u2b2_noc/u2b2_noc_check.h"
#include "platform/dbcm/dbcm_chip.h"
#include "platform/dbcm/dbcm_device.h"
#include "platform/mem/mem_initializer.h"

// Finds the configuration each atom belongs to by going from atom to stored location, to the
// device instance at that tile, to that instance's symbol, which is the configuration's key in the
// store. The configurations must therefore exist under those names before group_atoms runs. A
// static registrar makes the module known at load.
#define U2B2_NOC_SOURCE_UNIT "db/u2b2_noc/u2b2_noc_hv8_translator_module"

namespace {
// Objects in one unit are constructed in order of definition, so the memory initializer must stay
// above the registrar.
MEM_INITIALIZER s_mem_initializer("U2B2_NOC");
// Known to the core from load on.
U2B2_NOC_HV8_MODULE_REGISTRAR s_registrar;
}  // namespace

U2B2_NOC_HV8_TRANSLATOR_MODULE::~U2B2_NOC_HV8_TRANSLATOR_MODULE() = default;

void U2B2_NOC_HV8_TRANSLATOR_MODULE::group_atoms(KTL_INT_SET_T<unsigned, std::map<unsigned, unsigned long long>>* atoms,
                                                 U2B2_NETLIST::NETLIST*, const DBCM_DEVICE* device,
                                                 const U2B2_CFG_DB* cfg_db) {
    const U2B2_CFG_DB_MANAGER* cfg_db_manager = U2B2_CFG_DB_MANAGER::get_instance();
    U2B2_NOC_CHECK(cfg_db_manager != nullptr, "cfg_db_manager != nullptr");
    // The shared pointer is held to the end of the function, keeping the cache alive while atoms
    // are added.
    const std::shared_ptr<U2B2_ATOM_CACHE> atom_cache = u2b2_get_atom_cache();
    U2B2_NOC_CHECK(atom_cache != nullptr, "atom_cache");
    for (const unsigned atom_id : *atoms) {
        // With false, an atom that has no stored location yields (0, 0, 0) and is sorted like one
        // placed there.
        const U2B2_COORD location = cfg_db_manager->get_location(atom_id, false);
        const std::int32_t instance_id = device->get_instance_id_at(location.get_x(), location.get_y(), 0);
        // Atoms are added one at a time, so those before a failing one are already in their
        // configurations.
        U2B2_NOC_CHECK(instance_id != DBCM_TREE::INVALID, "instance_id != DBCM_TREE::INVALID");
        U2B2_CONFIG* config = cfg_db->get_config(device->get_tree()->get_symbol(instance_id));
        U2B2_NOC_CHECK(config != nullptr, "Missing NOC config");
        config->add_atom(atom_id);
    }
}

// The configuration's instance id must be set beforehand, as it selects the instance, and both
// pointers must be non-null.
void U2B2_NOC_HV8_TRANSLATOR_MODULE::translate(U2B2_CONFIG* config, DBCM_CHIP* chip) {
    const DBCM_INSTANCE instance = chip->get_instance(config->get_instance_id());
    U2B2_NOC_CHECK(chip->get_device() != nullptr, "device != nullptr");
    (void)instance;
}

void U2B2_NOC_HV8_TRANSLATOR_MODULE::initialize_serial_data() {}

U2B2_NOC_HV8_MODULE_REGISTRAR::~U2B2_NOC_HV8_MODULE_REGISTRAR() = default;

U2B2_MODULE* U2B2_NOC_HV8_MODULE_REGISTRAR::register_module(DEV_FAMILY_ENUM, DEV_DEVICE_ENUM) { return nullptr; }

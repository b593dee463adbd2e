// The network-on-chip module's configuration creator (see its header).
#include "db/u2b2_noc/u2b2_noc_hv8_config_creator_module.h"

#include "db/u2b2_noc/u2b2_noc_check.h"
#include "platform/mem/mem_initializer.h"

// Supplies the creator's bodies, which return without touching their arguments, apart from the
// per-instance create_configs, which always fails. The unit name defined here is what the check
// macros report, so it has to stand before their first use.
#define U2B2_NOC_SOURCE_UNIT "db/u2b2_noc/u2b2_noc_hv8_config_creator_module"

namespace {
MEM_INITIALIZER s_mem_initializer("U2B2_NOC");
}  // namespace

U2B2_NOC_HV8_CONFIG_CREATOR_MODULE::U2B2_NOC_HV8_CONFIG_CREATOR_MODULE(DEV_FAMILY_ENUM, DEV_DEVICE_ENUM) {
    // The member is inherited, so it is assigned in the body; a constructor's initializer list can
    // name only the class's own members and bases.
    m_core_data = nullptr;
}

U2B2_NOC_HV8_CONFIG_CREATOR_MODULE::~U2B2_NOC_HV8_CONFIG_CREATOR_MODULE() = default;

// Fails before reading either argument, so null pointers give the same error.
void U2B2_NOC_HV8_CONFIG_CREATOR_MODULE::create_configs(const DBCM_INTENT_INSTANCE*, U2B2_CFG_DB*) {
    U2B2_NOC_FAIL("UNIMPLEMENTED");
}

void U2B2_NOC_HV8_CONFIG_CREATOR_MODULE::create_configs(const DBCM_DEVICE*, int, U2B2_CFG_DB*) {}

void U2B2_NOC_HV8_CONFIG_CREATOR_MODULE::populate_config(U2B2_CONFIG*, CDB_CHIP_DB_ENTRY_WRAPPER*, const DBCM_DEVICE*) {
}

void U2B2_NOC_HV8_CONFIG_CREATOR_MODULE::port_map_timing(U2B2_PORT_MAP_DB*, const U2B2_CONFIG*, const DBCM_CHIP*) {}

void U2B2_NOC_HV8_CONFIG_CREATOR_MODULE::port_map_top_level(U2B2_PORT_MAP_DB*, const U2B2_CONFIG*, const DBCM_CHIP*) {}

void U2B2_NOC_HV8_CONFIG_CREATOR_MODULE::rpi_map(const U2B2_PORT_MAP_DB*, const U2B2_CONFIG*, DBCM_CHIP*,
                                                 CDB_CHIP_DB_ENTRY_WRAPPER*) {}

void U2B2_NOC_HV8_CONFIG_CREATOR_MODULE::initialize_serial_data(CDB_CHIP_DB_ENTRY_WRAPPER*) {}

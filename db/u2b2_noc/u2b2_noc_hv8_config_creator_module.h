// The network-on-chip module's configuration creator. The module is never
// switched on in this build (its registrar registers nothing), so the
// creator makes no configuration: the device-level create_configs does
// nothing and the per-instance one is unimplemented.
#pragma once

#include "platform/dev/dev_fwd.h"
#include "platform/u2b2/u2b2_module.h"

class U2B2_NOC_HV8_CONFIG_CREATOR_MODULE : public U2B2_CONFIG_CREATOR_MODULE {
  public:
    // Both arguments are ignored.
    U2B2_NOC_HV8_CONFIG_CREATOR_MODULE(DEV_FAMILY_ENUM family, DEV_DEVICE_ENUM device);
    ~U2B2_NOC_HV8_CONFIG_CREATOR_MODULE() override;

    // Internal error "UNIMPLEMENTED".
    void create_configs(const DBCM_INTENT_INSTANCE* instance, U2B2_CFG_DB* cfg_db) override;
    void create_configs(const DBCM_DEVICE* device, int layer, U2B2_CFG_DB* cfg_db) override;
    void populate_config(U2B2_CONFIG* config, CDB_CHIP_DB_ENTRY_WRAPPER* chip_entry,
                         const DBCM_DEVICE* device) override;
    void port_map_timing(U2B2_PORT_MAP_DB* port_map_db, const U2B2_CONFIG* config, const DBCM_CHIP* chip) override;
    void port_map_top_level(U2B2_PORT_MAP_DB* port_map_db, const U2B2_CONFIG* config, const DBCM_CHIP* chip) override;
    void rpi_map(const U2B2_PORT_MAP_DB* port_map_db, const U2B2_CONFIG* config, DBCM_CHIP* chip,
                 CDB_CHIP_DB_ENTRY_WRAPPER* chip_entry) override;
    bool run_on_empty_blocks() const override { return false; }
    void initialize_serial_data(CDB_CHIP_DB_ENTRY_WRAPPER* chip_entry) override;
};

// The JD spine tap config creator: creates the configurations of the
// family's SPINE_TAP blocks and registers their port maps. Made by
// CLK_JD_SPINE_MODULE_REGISTRAR (clk_jd_spine_translator_module.h) with the accepted family
// and the device it registers for; the registry owns it from then on.
//
// The operations of this creator are not built yet: each one stops with an
// internal error naming the operation, so that no block is left silently
// unconfigured. The inherited defaults (run_on_empty_blocks true, empty
// power and reconfiguration maps) are kept.
#pragma once

#include "platform/dev/dev_fwd.h"
#include "platform/u2b2/u2b2_module.h"

class CLK_JD_SPINE_CONFIG_CREATOR_MODULE : public U2B2_CONFIG_CREATOR_MODULE {
  public:
    CLK_JD_SPINE_CONFIG_CREATOR_MODULE(DEV_FAMILY_ENUM family, DEV_DEVICE_ENUM device);
    ~CLK_JD_SPINE_CONFIG_CREATOR_MODULE() override;

    void create_configs(const DBCM_INTENT_INSTANCE* instance, U2B2_CFG_DB* cfg_db) override;
    void create_configs(const DBCM_DEVICE* device, int layer, U2B2_CFG_DB* cfg_db) override;
    void populate_config(U2B2_CONFIG* config, CDB_CHIP_DB_ENTRY_WRAPPER* chip_entry,
                         const DBCM_DEVICE* device) override;
    void port_map_timing(U2B2_PORT_MAP_DB* port_map_db, const U2B2_CONFIG* config, const DBCM_CHIP* chip) override;
    void port_map_top_level(U2B2_PORT_MAP_DB* port_map_db, const U2B2_CONFIG* config, const DBCM_CHIP* chip) override;
    void initialize_serial_data(CDB_CHIP_DB_ENTRY_WRAPPER* chip_entry) override;

    DEV_FAMILY_ENUM get_family() const { return m_family; }
    DEV_DEVICE_ENUM get_device() const { return m_device; }

  private:
    DEV_FAMILY_ENUM m_family;
    DEV_DEVICE_ENUM m_device;
};

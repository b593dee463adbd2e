// The JD transceiver periphery-to-core config creator: creates the configurations of the
// family's HSSI_P2C blocks and registers their port maps. Made by
// CLK_JD_HSSI_P2C_MODULE_REGISTRAR (clk_jd_hssi_p2c_translator_module.h) with the accepted family
// and the device it registers for; the registry owns it from then on.
//
// One configuration per HSSI_P2C branch of the configuration tree (named by
// the branch's symbol, which its U2B::UID property repeats); the top-level
// maps come from the common translator, the timing and register maps of
// the block's clock gate, divider and burst atoms from a fixed table (see
// clk_jd_p2c_module_impl.h). The inherited defaults (run_on_empty_blocks
// true, empty power and reconfiguration maps) are kept.
#pragma once

#include "db/u2b2_clk/clk_jd_common_translator.h"
#include "platform/dev/dev_fwd.h"
#include "platform/ksym/ksym.h"
#include "platform/u2b2/u2b2_module.h"

// What tells the hssi periphery-to-core module from the other one.
struct CLK_JD_HSSI_P2C_TRAITS {
    static KSYM config_type();
    static KSYM branch_type();
    static KSYM cw_branch_type();
    static constexpr DEV_ELEMENT_ENUM k_block_kind = static_cast<DEV_ELEMENT_ENUM>(1869);
    static constexpr DEV_ELEMENT_ENUM k_top_mux_kind = static_cast<DEV_ELEMENT_ENUM>(1865);
    static constexpr DEV_ELEMENT_ENUM k_bottom_mux_kind = static_cast<DEV_ELEMENT_ENUM>(1867);
    // A mux that is no 4:1 row clock mux is a 5:1 mux.
    static constexpr bool k_has_clkmux51 = true;
    static constexpr const char* k_wrong_parent_text = "mux_parent_block_type == DEV_ELEMENT_HSSI_P2C";
    static constexpr const char* k_translator_unit = "db/u2b2_clk/clk_jd_hssi_p2c_translator_module";
};

class CLK_JD_HSSI_P2C_CONFIG_CREATOR_MODULE : public U2B2_CONFIG_CREATOR_MODULE {
  public:
    CLK_JD_HSSI_P2C_CONFIG_CREATOR_MODULE(DEV_FAMILY_ENUM family, DEV_DEVICE_ENUM device);
    ~CLK_JD_HSSI_P2C_CONFIG_CREATOR_MODULE() override;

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
    CLK_JD_COMMON_TRANSLATOR m_common;
};

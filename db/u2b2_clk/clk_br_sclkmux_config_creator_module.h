// The BR sector clock mux config creator: makes the configurations of the
// family's sector clock muxes (the five cw_cc_ts_base types, where the device realises the instance), one per instance of the configuration tree,
// and records their port maps: the top-level maps of every connected atom
// terminal, the timing maps of the mapping database "u2b2_generic_sclkmux_sql.db".
// Made by CLK_BR_SCLKMUX_MODULE_REGISTRAR
// (clk_br_sclkmux_translator_module.h); the registry owns it from then on. It
// answers false to run_on_empty_blocks (blocks without atoms are translated only when routing marks them).
//
//     creator->create_configs(device, node, cfg_db);
//     creator->port_map_timing(port_map_db, config, chip);
#pragma once

#include "platform/dev/dev_fwd.h"
#include "platform/ksym/ksym.h"
#include "platform/u2b2/u2b2_module.h"

// The module's values for the shared BR body (clk_br_module_impl.h).
struct CLK_BR_SCLKMUX_TRAITS {
    static bool accepts(KSYM type);
    static KSYM bcm_type();
    static DEV_ELEMENT_ENUM input_kind();
    static DEV_ELEMENT_ENUM block_kind();
    static constexpr bool k_instance_test = true;
    static constexpr bool k_clock_gate_enables = false;
    static constexpr const char* k_location_kind = "SCLKMUX";
    static constexpr const char* k_database = "u2b2_generic_sclkmux_sql.db";
    static constexpr const char* k_dump_prefix = "dbcm_dump_sclkmux_";
    static constexpr const char* k_trace_setting = "u2b2_sclkmux_dump_rbc_solver_log";
    static constexpr const char* k_creator_unit = "db/u2b2_clk/clk_br_sclkmux_config_creator_module";
    static constexpr const char* k_translator_unit = "db/u2b2_clk/clk_br_sclkmux_translator_module";
};

class CLK_BR_SCLKMUX_CONFIG_CREATOR_MODULE : public U2B2_CONFIG_CREATOR_MODULE {
  public:
    // The family and device are not kept.
    CLK_BR_SCLKMUX_CONFIG_CREATOR_MODULE(DEV_FAMILY_ENUM family, DEV_DEVICE_ENUM device);
    ~CLK_BR_SCLKMUX_CONFIG_CREATOR_MODULE() override;

    void create_configs(const DBCM_INTENT_INSTANCE* instance, U2B2_CFG_DB* cfg_db) override;
    void create_configs(const DBCM_DEVICE* device, int layer, U2B2_CFG_DB* cfg_db) override;
    void populate_config(U2B2_CONFIG* config, CDB_CHIP_DB_ENTRY_WRAPPER* chip_entry,
                         const DBCM_DEVICE* device) override;
    void port_map_timing(U2B2_PORT_MAP_DB* port_map_db, const U2B2_CONFIG* config, const DBCM_CHIP* chip) override;
    void port_map_top_level(U2B2_PORT_MAP_DB* port_map_db, const U2B2_CONFIG* config, const DBCM_CHIP* chip) override;
    bool run_on_empty_blocks() const override { return false; }
};

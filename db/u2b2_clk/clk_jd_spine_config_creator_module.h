// The JD spine tap config creator: creates the configurations of the
// family's SPINE_TAP blocks and registers their port maps. Made by
// CLK_JD_SPINE_MODULE_REGISTRAR (clk_jd_spine_translator_module.h) with the accepted family
// and the device it registers for; the registry owns it from then on.
//
// A spine tap distributes 32 clock planes; plane p has the multiplexer
// instance "xsclkmux<p>" with its clock gate xclkgate0, driven by the
// clock-gate atom placed on the tap's p-th clock-gate block. The creator
// makes one configuration per spine-tap node of the configuration tree
// (type cc_tap_cs_bf or cw_cc_tap_cs_bf, named by the node's symbol, which
// its U2B::UID property repeats), finds once per run the z of the first
// clock gate (that of plane 0), and maps the gates' ports: the timing maps
// (and the gates' enable registers, "en_reg") onto the gate's clk and the
// multiplexer's sclkout, the top-level maps through the common translator.
//
//     creator->initialize_serial_data(nullptr);     // first clock gate z
//     creator->create_configs(device, node, cfg_db);
//     creator->port_map_timing(port_map_db, config, chip);
//
// The inherited defaults (run_on_empty_blocks true, empty power and
// reconfiguration maps) are kept.
#pragma once

#include <cstdint>

#include "db/u2b2_clk/clk_jd_common_translator.h"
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
    // The z of plane 0's clock gates; the largest 32-bit value until found.
    std::int32_t get_first_clock_gate_z() const { return m_first_clock_gate_z; }

  private:
    DEV_FAMILY_ENUM m_family;
    DEV_DEVICE_ENUM m_device;
    CLK_JD_COMMON_TRANSLATOR m_common;
    std::int32_t m_first_clock_gate_z = 2147483647;
};

// The JD transceiver periphery-to-core config creator (see its header).
#include "db/u2b2_clk/clk_jd_hssi_p2c_config_creator_module.h"

#include "db/u2b2_clk/clk_jd_p2c_module_impl.h"
#include "db/u2b2_clk/u2b2_clk_check.h"
#include "platform/mem/mem_initializer.h"

// Creates the HSSI_P2C configurations and their port maps by passing the work to the shared
// CLK_JD_P2C code, with CLK_JD_HSSI_P2C_TRAITS supplying the symbols to match. A configuration is
// made from one tree node, and the two port map methods later read it back. Both take m_common by
// const reference, and initialize_serial_data is what sets it up.
#define U2B2_CLK_SOURCE_UNIT "db/u2b2_clk/clk_jd_hssi_p2c_config_creator_module"

namespace {
MEM_INITIALIZER s_mem_initializer("U2B2_CLK");
}  // namespace

CLK_JD_HSSI_P2C_CONFIG_CREATOR_MODULE::CLK_JD_HSSI_P2C_CONFIG_CREATOR_MODULE(DEV_FAMILY_ENUM family,
                                                                             DEV_DEVICE_ENUM device)
    : m_family(family), m_device(device) {}

CLK_JD_HSSI_P2C_CONFIG_CREATOR_MODULE::~CLK_JD_HSSI_P2C_CONFIG_CREATOR_MODULE() = default;

KSYM CLK_JD_HSSI_P2C_TRAITS::config_type() { return U2B2_CLK_SYMBOLS::BCM::HSSI_P2C; }
// Either this type or the cw_ one below makes create_configs accept a tree node. The matched type,
// not a fixed one, is recorded in the new configuration.
KSYM CLK_JD_HSSI_P2C_TRAITS::branch_type() { return U2B2_CLK_SYMBOLS::BCM::cc_dcm_hssi_p2c_bf; }
KSYM CLK_JD_HSSI_P2C_TRAITS::cw_branch_type() { return U2B2_CLK_SYMBOLS::BCM::cw_cc_dcm_hssi_p2c_bf; }

void CLK_JD_HSSI_P2C_CONFIG_CREATOR_MODULE::create_configs(const DBCM_INTENT_INSTANCE*, U2B2_CFG_DB*) {
    U2B2_CLK_FAIL("UNIMPLEMENTED");
}

void CLK_JD_HSSI_P2C_CONFIG_CREATOR_MODULE::create_configs(const DBCM_DEVICE* device, int layer, U2B2_CFG_DB* cfg_db) {
    CLK_JD_P2C::create_configs<CLK_JD_HSSI_P2C_TRAITS>(device, layer, cfg_db);
}

// Adds nothing, since type, UID and instance id are already set in create_configs.
void CLK_JD_HSSI_P2C_CONFIG_CREATOR_MODULE::populate_config(U2B2_CONFIG*, CDB_CHIP_DB_ENTRY_WRAPPER*,
                                                            const DBCM_DEVICE*) {}

void CLK_JD_HSSI_P2C_CONFIG_CREATOR_MODULE::port_map_timing(U2B2_PORT_MAP_DB* port_map_db, const U2B2_CONFIG* config,
                                                            const DBCM_CHIP* chip) {
    // The shared function is no template and has no traits, so the unit name for its error reports
    // is passed in.
    CLK_JD_P2C::port_map_timing(m_common, port_map_db, config, chip, U2B2_CLK_SOURCE_UNIT);
}

void CLK_JD_HSSI_P2C_CONFIG_CREATOR_MODULE::port_map_top_level(U2B2_PORT_MAP_DB* port_map_db, const U2B2_CONFIG* config,
                                                               const DBCM_CHIP* chip) {
    CLK_JD_P2C::port_map_top_level(m_common, port_map_db, config, chip, U2B2_CLK_SOURCE_UNIT);
}

void CLK_JD_HSSI_P2C_CONFIG_CREATOR_MODULE::initialize_serial_data(CDB_CHIP_DB_ENTRY_WRAPPER*) {
    m_common.initialize_serial_data();
}

// The JD transceiver periphery-to-core config creator (see its header).
#include "db/u2b2_clk/clk_jd_hssi_p2c_config_creator_module.h"

#include "db/u2b2_clk/u2b2_clk_check.h"
#include "platform/mem/mem_initializer.h"

#define U2B2_CLK_SOURCE_UNIT "db/u2b2_clk/clk_jd_hssi_p2c_config_creator_module"

namespace {
MEM_INITIALIZER s_mem_initializer("U2B2_CLK");
}  // namespace

CLK_JD_HSSI_P2C_CONFIG_CREATOR_MODULE::CLK_JD_HSSI_P2C_CONFIG_CREATOR_MODULE(DEV_FAMILY_ENUM family,
                                                                             DEV_DEVICE_ENUM device)
    : m_family(family), m_device(device) {}

CLK_JD_HSSI_P2C_CONFIG_CREATOR_MODULE::~CLK_JD_HSSI_P2C_CONFIG_CREATOR_MODULE() = default;

void CLK_JD_HSSI_P2C_CONFIG_CREATOR_MODULE::create_configs(const DBCM_INTENT_INSTANCE*, U2B2_CFG_DB*) {
    U2B2_CLK_FAIL("CLK_JD_HSSI_P2C_CONFIG_CREATOR_MODULE::create_configs is not available");
}

void CLK_JD_HSSI_P2C_CONFIG_CREATOR_MODULE::create_configs(const DBCM_DEVICE*, int, U2B2_CFG_DB*) {
    U2B2_CLK_FAIL("CLK_JD_HSSI_P2C_CONFIG_CREATOR_MODULE::create_configs is not available");
}

void CLK_JD_HSSI_P2C_CONFIG_CREATOR_MODULE::populate_config(U2B2_CONFIG*, CDB_CHIP_DB_ENTRY_WRAPPER*,
                                                            const DBCM_DEVICE*) {
    U2B2_CLK_FAIL("CLK_JD_HSSI_P2C_CONFIG_CREATOR_MODULE::populate_config is not available");
}

void CLK_JD_HSSI_P2C_CONFIG_CREATOR_MODULE::port_map_timing(U2B2_PORT_MAP_DB*, const U2B2_CONFIG*, const DBCM_CHIP*) {
    U2B2_CLK_FAIL("CLK_JD_HSSI_P2C_CONFIG_CREATOR_MODULE::port_map_timing is not available");
}

void CLK_JD_HSSI_P2C_CONFIG_CREATOR_MODULE::port_map_top_level(U2B2_PORT_MAP_DB*, const U2B2_CONFIG*,
                                                               const DBCM_CHIP*) {
    U2B2_CLK_FAIL("CLK_JD_HSSI_P2C_CONFIG_CREATOR_MODULE::port_map_top_level is not available");
}

void CLK_JD_HSSI_P2C_CONFIG_CREATOR_MODULE::initialize_serial_data(CDB_CHIP_DB_ENTRY_WRAPPER*) {
    U2B2_CLK_FAIL("CLK_JD_HSSI_P2C_CONFIG_CREATOR_MODULE::initialize_serial_data is not available");
}

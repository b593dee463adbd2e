// The BR spine tap config creator (see its header).
#include "db/u2b2_clk/clk_br_spine_config_creator_module.h"

#include "db/u2b2_clk/clk_br_module_impl.h"
#include "db/u2b2_clk/u2b2_clk_check.h"
#include "platform/mem/mem_initializer.h"

// Binds the shared config creation and port mapping to the spine taps. The trait functions defined
// here also steer the translator: block_kind selects the placement blocks it accepts, and
// input_kind the elements its inputs map is built from. Configurations come only from the device
// and layer form of create_configs, after which the port map calls work on them.
#define U2B2_CLK_SOURCE_UNIT "db/u2b2_clk/clk_br_spine_config_creator_module"

namespace {
MEM_INITIALIZER s_mem_initializer("U2B2_CLK");
}  // namespace

// Exactly one tree type is taken, so nodes of other types never get a spine tap configuration.
bool CLK_BR_SPINE_TRAITS::accepts(KSYM type) { return type == U2B2_CLK_SYMBOLS::BCM::cw_cc_tap_cs_bf; }
KSYM CLK_BR_SPINE_TRAITS::bcm_type() { return U2B2_CLK_SYMBOLS::BCM::SPINE_TAP; }
DEV_ELEMENT_ENUM CLK_BR_SPINE_TRAITS::input_kind() { return DEV_ELEMENT_SPINE_CLKIN; }
DEV_ELEMENT_ENUM CLK_BR_SPINE_TRAITS::block_kind() { return static_cast<DEV_ELEMENT_ENUM>(1853); }

// Both arguments go unused, as the templates take the device from their own arguments or from the
// current one.
CLK_BR_SPINE_CONFIG_CREATOR_MODULE::CLK_BR_SPINE_CONFIG_CREATOR_MODULE(DEV_FAMILY_ENUM, DEV_DEVICE_ENUM) {}

CLK_BR_SPINE_CONFIG_CREATOR_MODULE::~CLK_BR_SPINE_CONFIG_CREATOR_MODULE() = default;

// Creation from an intent instance is not supported for this module and fails at once.
void CLK_BR_SPINE_CONFIG_CREATOR_MODULE::create_configs(const DBCM_INTENT_INSTANCE*, U2B2_CFG_DB*) {
    U2B2_CLK_FAIL("UNIMPLEMENTED");
}

void CLK_BR_SPINE_CONFIG_CREATOR_MODULE::create_configs(const DBCM_DEVICE* device, int layer, U2B2_CFG_DB* cfg_db) {
    CLK_BR::create_configs<CLK_BR_SPINE_TRAITS>(device, layer, cfg_db);
}

// Nothing is filled in here: atoms arrive through group_atoms and settings through translate.
void CLK_BR_SPINE_CONFIG_CREATOR_MODULE::populate_config(U2B2_CONFIG*, CDB_CHIP_DB_ENTRY_WRAPPER*, const DBCM_DEVICE*) {
}

void CLK_BR_SPINE_CONFIG_CREATOR_MODULE::port_map_timing(U2B2_PORT_MAP_DB* port_map_db, const U2B2_CONFIG* config,
                                                         const DBCM_CHIP* chip) {
    CLK_BR::port_map_timing<CLK_BR_SPINE_TRAITS>(port_map_db, config, chip);
}

void CLK_BR_SPINE_CONFIG_CREATOR_MODULE::port_map_top_level(U2B2_PORT_MAP_DB* port_map_db, const U2B2_CONFIG* config,
                                                            const DBCM_CHIP* chip) {
    CLK_BR::port_map_top_level<CLK_BR_SPINE_TRAITS>(port_map_db, config, chip);
}

// The BR spine tap translator and the module's registrar.
//
// CLK_BR_SPINE_MODULE_REGISTRAR exists from load (a static object of this unit).
// Asked to register for family 28 (BR), whatever the device, it creates a
// CLK_BR_SPINE_TRANSLATOR_MODULE and a CLK_BR_SPINE_CONFIG_CREATOR_MODULE
// with plain new and hands both to U2B2_MODULE::create under the block type
// U2B2_CLK_SYMBOLS::BCM::SPINE_TAP; anything else gets null and nothing is allocated.
//
// The translator keeps the die's routing and placement data (null until
// initialize_serial_data) and, filled once, the (x, y, z) of each block ->
// its top-level clock input elements. Atoms at "SPINE_TAP" locations go to
// the configuration of the instance there;
// configurations of the blocks that (changed) BLC routing passes through
// are marked as having content, and a block is translated from
// "u2b2_generic_spinetap_sql.db", its open "powerdown_mode" settings made "TRUE" and the
// rest completed by the rule-based solver (trace with
// "u2b2_spine_tapc_dump_rbc_solver_log", dumps "dbcm_dump_spine_tap<x>_<y>_..." with
// "clk_u2b2_dump_bcms_settings").
#pragma once

#include <map>

#include "db/u2b2_clk/clk_translator_utils.h"
#include "platform/dev/dev_fwd.h"
#include "platform/u2b2/u2b2_module.h"

class DYGR_PLACE_HIERARCHY;
class DYGR_PLACE_INFO;
class DYGR_ROUTE_INFO;

class CLK_BR_SPINE_TRANSLATOR_MODULE : public U2B2_TRANSLATOR_MODULE {
  public:
    CLK_BR_SPINE_TRANSLATOR_MODULE();
    ~CLK_BR_SPINE_TRANSLATOR_MODULE() override;

    void group_atoms(KTL_INT_SET_T<unsigned, std::map<unsigned, unsigned long long>>* atoms,
                     U2B2_NETLIST::NETLIST* netlist, const DBCM_DEVICE* device, const U2B2_CFG_DB* cfg_db) override;
    void detect_blc_routing(const U2B2_RE_TO_TREE_ID_CACHE* cache, const CDB_RE_ROUTING_INCREMENTAL_DB* diff,
                            const DBCM_DEVICE* device, const U2B2_CFG_DB* cfg_db) override;
    void translate(U2B2_CONFIG* config, DBCM_CHIP* chip) override;
    void initialize_serial_data() override;

    const CLK_TOP_LEVEL_INPUTS_MAP& get_top_level_inputs_map() const { return m_top_level_inputs_map; }

  private:
    const DYGR_ROUTE_INFO* m_route_info = nullptr;
    const DYGR_PLACE_INFO* m_place_info = nullptr;
    const DYGR_PLACE_HIERARCHY* m_hier_info = nullptr;
    CLK_TOP_LEVEL_INPUTS_MAP m_top_level_inputs_map;
};

class CLK_BR_SPINE_MODULE_REGISTRAR : public U2B2_MODULE_REGISTRAR {
  public:
    ~CLK_BR_SPINE_MODULE_REGISTRAR() override;
    U2B2_MODULE* register_module(DEV_FAMILY_ENUM family, DEV_DEVICE_ENUM device) override;
};

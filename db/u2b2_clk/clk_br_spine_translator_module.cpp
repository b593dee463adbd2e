// The BR spine tap translator and registrar (see its header).
#include "db/u2b2_clk/clk_br_spine_translator_module.h"

#include "db/u2b2_clk/clk_br_spine_config_creator_module.h"
#include "db/u2b2_clk/clk_br_module_impl.h"
#include "db/u2b2_clk/u2b2_clk_check.h"
#include "platform/mem/mem_initializer.h"

// Connects the spine taps to the shared BR body and adds detection of BLC routing, which needs the
// place hierarchy as well as the route and place data. initialize_serial_data has to run before
// detect_blc_routing and translate, because both use the pointers it sets. Grouping atoms needs
// none of that state and works from its arguments alone.
#define U2B2_CLK_SOURCE_UNIT "db/u2b2_clk/clk_br_spine_translator_module"

namespace {
// Declared ahead of the registrar, as objects of one unit are constructed in the order of their
// declaration.
MEM_INITIALIZER s_mem_initializer("U2B2_CLK");
// Known to the core from load on.
CLK_BR_SPINE_MODULE_REGISTRAR registrar;
}  // namespace

CLK_BR_SPINE_TRANSLATOR_MODULE::CLK_BR_SPINE_TRANSLATOR_MODULE() = default;

CLK_BR_SPINE_TRANSLATOR_MODULE::~CLK_BR_SPINE_TRANSLATOR_MODULE() = default;

void CLK_BR_SPINE_TRANSLATOR_MODULE::initialize_serial_data() {
    // The address of m_hier_info makes translator_setup fetch the hierarchy too and fail when
    // there is none.
    CLK_BR::translator_setup<CLK_BR_SPINE_TRAITS>(m_route_info, m_place_info, &m_hier_info, m_top_level_inputs_map);
}

void CLK_BR_SPINE_TRANSLATOR_MODULE::group_atoms(KTL_INT_SET_T<unsigned, std::map<unsigned, unsigned long long>>* atoms,
                                                 U2B2_NETLIST::NETLIST* netlist, const DBCM_DEVICE* device,
                                                 const U2B2_CFG_DB* cfg_db) {
    CLK_BR::group_atoms<CLK_BR_SPINE_TRAITS>(atoms, netlist, device, cfg_db);
}

void CLK_BR_SPINE_TRANSLATOR_MODULE::detect_blc_routing(const U2B2_RE_TO_TREE_ID_CACHE* cache,
                                                        const CDB_RE_ROUTING_INCREMENTAL_DB* diff,
                                                        const DBCM_DEVICE* device, const U2B2_CFG_DB* cfg_db) {
    // The block kind is the one translate tests, so the blocks marked here and the blocks accepted
    // there agree.
    CLK_TRANSLATOR_UTILS::detect_blc_routing(cache, diff, device, cfg_db, m_place_info, m_route_info, m_hier_info,
                                             CLK_BR_SPINE_TRAITS::block_kind());
}

void CLK_BR_SPINE_TRANSLATOR_MODULE::translate(U2B2_CONFIG* config, DBCM_CHIP* chip) {
    CLK_BR::translate<CLK_BR_SPINE_TRAITS>(m_route_info, m_place_info, m_top_level_inputs_map, config, chip);
}

CLK_BR_SPINE_MODULE_REGISTRAR::~CLK_BR_SPINE_MODULE_REGISTRAR() = default;

// Checks the family first, so a refusal allocates nothing. The device is only passed on to the
// creator.
U2B2_MODULE* CLK_BR_SPINE_MODULE_REGISTRAR::register_module(DEV_FAMILY_ENUM family, DEV_DEVICE_ENUM device) {
    if (family != DEV_FAMILY_BRAMBLERIDGE) return nullptr;
    auto* translator = new CLK_BR_SPINE_TRANSLATOR_MODULE();
    auto* creator = new CLK_BR_SPINE_CONFIG_CREATOR_MODULE(DEV_FAMILY_BRAMBLERIDGE, device);
    const KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> bcm_type(U2B2_CLK_SYMBOLS::BCM::SPINE_TAP);
    // Both objects are handed over here and this function keeps no pointer to either.
    return U2B2_MODULE::create(bcm_type, translator, creator);
}

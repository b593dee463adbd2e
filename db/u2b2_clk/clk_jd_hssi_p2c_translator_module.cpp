// The JD transceiver periphery-to-core translator and registrar (see its header).
#include "db/u2b2_clk/clk_jd_hssi_p2c_translator_module.h"

#include "db/u2b2_clk/clk_jd_hssi_p2c_config_creator_module.h"
#include "db/u2b2_clk/clk_jd_p2c_module_impl.h"
#include "db/u2b2_clk/u2b2_clk_check.h"
#include "db/u2b2_clk/u2b2_clk_ksym_auto.h"
#include "platform/mem/mem_initializer.h"

// Translates HSSI_P2C configurations through the shared CLK_JD_P2C templates and offers the module
// to the core through a static registrar. initialize_serial_data fills m_route_info and
// m_place_info; group_atoms and translate use them, so it has to run first. Atoms are grouped into
// configurations before translate turns a configuration into chip settings.
#define U2B2_CLK_SOURCE_UNIT "db/u2b2_clk/clk_jd_hssi_p2c_translator_module"

namespace {
MEM_INITIALIZER s_mem_initializer("U2B2_CLK");
// Known to the core from load on.
CLK_JD_HSSI_P2C_MODULE_REGISTRAR registrar;
}  // namespace

CLK_JD_HSSI_P2C_TRANSLATOR_MODULE::CLK_JD_HSSI_P2C_TRANSLATOR_MODULE() = default;

CLK_JD_HSSI_P2C_TRANSLATOR_MODULE::~CLK_JD_HSSI_P2C_TRANSLATOR_MODULE() = default;

void CLK_JD_HSSI_P2C_TRANSLATOR_MODULE::group_atoms(
    KTL_INT_SET_T<unsigned, std::map<unsigned, unsigned long long>>* atoms, U2B2_NETLIST::NETLIST* netlist,
    const DBCM_DEVICE* device, const U2B2_CFG_DB* cfg_db) {
    CLK_JD_P2C::group_atoms<CLK_JD_HSSI_P2C_TRAITS>(m_place_info, atoms, netlist, device, cfg_db);
}

void CLK_JD_HSSI_P2C_TRANSLATOR_MODULE::translate(U2B2_CONFIG* config, DBCM_CHIP* chip) {
    CLK_JD_P2C::translate<CLK_JD_HSSI_P2C_TRAITS>(m_common, m_route_info, m_place_info, config, chip);
}

void CLK_JD_HSSI_P2C_TRANSLATOR_MODULE::initialize_serial_data() {
    CLK_JD_P2C::translator_setup<CLK_JD_HSSI_P2C_TRAITS>(m_route_info, m_place_info, m_common);
}

// translate reaches the shared template of the same name directly and not through this method, so
// a change made only here does not alter what translate does.
void CLK_JD_HSSI_P2C_TRANSLATOR_MODULE::translate_rowclkmuxes(U2B2_CONFIG* config, DBCM_INSTANCE block,
                                                              const std::vector<unsigned>& mux_gids) {
    CLK_JD_P2C::translate_rowclkmuxes<CLK_JD_HSSI_P2C_TRAITS>(m_common, m_route_info, m_place_info, config, block,
                                                              mux_gids);
}

CLK_JD_HSSI_P2C_MODULE_REGISTRAR::~CLK_JD_HSSI_P2C_MODULE_REGISTRAR() = default;

U2B2_MODULE* CLK_JD_HSSI_P2C_MODULE_REGISTRAR::register_module(DEV_FAMILY_ENUM family, DEV_DEVICE_ENUM device) {
    // A null result tells the caller that this registrar has no module for the family; nothing has
    // been allocated at that point.
    if (family != DEV_FAMILY_JADEON) return nullptr;
    auto* translator = new CLK_JD_HSSI_P2C_TRANSLATOR_MODULE();
    auto* creator = new CLK_JD_HSSI_P2C_CONFIG_CREATOR_MODULE(DEV_FAMILY_JADEON, device);
    // The same symbol that CLK_JD_HSSI_P2C_TRAITS::config_type returns, so the module is
    // registered under the type its configurations carry. Change both together.
    const KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> bcm_type(U2B2_CLK_SYMBOLS::BCM::HSSI_P2C);
    return U2B2_MODULE::create(bcm_type, translator, creator);
}

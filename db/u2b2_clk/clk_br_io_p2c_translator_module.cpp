// The BR I/O periphery-to-core translator and registrar (see its header).
#include "db/u2b2_clk/clk_br_io_p2c_translator_module.h"

#include "db/u2b2_clk/clk_br_io_p2c_config_creator_module.h"
#include "db/u2b2_clk/clk_br_module_impl.h"
#include "db/u2b2_clk/u2b2_clk_check.h"
#include "platform/mem/mem_initializer.h"

// Adapts the shared BR body to the I/O periphery-to-core blocks: setup, grouping and translation
// all run CLK_BR templates with CLK_BR_IO_P2C_TRAITS. initialize_serial_data has to come before
// translate, which checks the route and place pointers and looks each block up in the inputs map
// filled there. The static registrar pairs a new translator with a new config creator in one
// module.
#define U2B2_CLK_SOURCE_UNIT "db/u2b2_clk/clk_br_io_p2c_translator_module"

namespace {
MEM_INITIALIZER s_mem_initializer("U2B2_CLK");
// Known to the core from load on.
CLK_BR_IO_P2C_MODULE_REGISTRAR registrar;
}  // namespace

CLK_BR_IO_P2C_TRANSLATOR_MODULE::CLK_BR_IO_P2C_TRANSLATOR_MODULE() = default;

CLK_BR_IO_P2C_TRANSLATOR_MODULE::~CLK_BR_IO_P2C_TRANSLATOR_MODULE() = default;

void CLK_BR_IO_P2C_TRANSLATOR_MODULE::initialize_serial_data() {
    // The null hierarchy argument makes translator_setup skip the place hierarchy and its check.
    CLK_BR::translator_setup<CLK_BR_IO_P2C_TRAITS>(m_route_info, m_place_info, nullptr, m_top_level_inputs_map);
}

void CLK_BR_IO_P2C_TRANSLATOR_MODULE::group_atoms(
    KTL_INT_SET_T<unsigned, std::map<unsigned, unsigned long long>>* atoms, U2B2_NETLIST::NETLIST* netlist,
    const DBCM_DEVICE* device, const U2B2_CFG_DB* cfg_db) {
    CLK_BR::group_atoms<CLK_BR_IO_P2C_TRAITS>(atoms, netlist, device, cfg_db);
}

void CLK_BR_IO_P2C_TRANSLATOR_MODULE::translate(U2B2_CONFIG* config, DBCM_CHIP* chip) {
    CLK_BR::translate<CLK_BR_IO_P2C_TRAITS>(m_route_info, m_place_info, m_top_level_inputs_map, config, chip);
}

CLK_BR_IO_P2C_MODULE_REGISTRAR::~CLK_BR_IO_P2C_MODULE_REGISTRAR() = default;

U2B2_MODULE* CLK_BR_IO_P2C_MODULE_REGISTRAR::register_module(DEV_FAMILY_ENUM family, DEV_DEVICE_ENUM device) {
    // The test precedes both allocations, so a refused family or device leaves nothing to free.
    if (family != DEV_FAMILY_BRAMBLERIDGE || device == DEV_DEVICE_SYN_B327) return nullptr;
    auto* translator = new CLK_BR_IO_P2C_TRANSLATOR_MODULE();
    auto* creator = new CLK_BR_IO_P2C_CONFIG_CREATOR_MODULE(DEV_FAMILY_BRAMBLERIDGE, device);
    const KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> bcm_type(U2B2_CLK_SYMBOLS::BCM::IO_P2C);
    return U2B2_MODULE::create(bcm_type, translator, creator);
}

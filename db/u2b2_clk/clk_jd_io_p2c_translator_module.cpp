// The JD I/O periphery-to-core translator and registrar (see its header).
#include "db/u2b2_clk/clk_jd_io_p2c_translator_module.h"

#include "db/u2b2_clk/clk_jd_io_p2c_config_creator_module.h"
#include "db/u2b2_clk/u2b2_clk_check.h"
#include "db/u2b2_clk/u2b2_clk_ksym_auto.h"
#include "platform/mem/mem_initializer.h"

// Registers an IO_P2C module, a translator paired with a config creator, for the DEV_FAMILY_JADEON
// family through a static registrar. The logic here is in register_module; the translator's three
// operations each go straight to U2B2_CLK_FAIL with their own name in the text.
#define U2B2_CLK_SOURCE_UNIT "db/u2b2_clk/clk_jd_io_p2c_translator_module"

namespace {
MEM_INITIALIZER s_mem_initializer("U2B2_CLK");
// Known to the core from load on.
CLK_JD_IO_P2C_MODULE_REGISTRAR registrar;
}  // namespace

CLK_JD_IO_P2C_TRANSLATOR_MODULE::CLK_JD_IO_P2C_TRANSLATOR_MODULE() = default;

CLK_JD_IO_P2C_TRANSLATOR_MODULE::~CLK_JD_IO_P2C_TRANSLATOR_MODULE() = default;

void CLK_JD_IO_P2C_TRANSLATOR_MODULE::group_atoms(KTL_INT_SET_T<unsigned, std::map<unsigned, unsigned long long>>*,
                                                  U2B2_NETLIST::NETLIST*, const DBCM_DEVICE*, const U2B2_CFG_DB*) {
    U2B2_CLK_FAIL("CLK_JD_IO_P2C_TRANSLATOR_MODULE::group_atoms is not available");
}

void CLK_JD_IO_P2C_TRANSLATOR_MODULE::translate(U2B2_CONFIG*, DBCM_CHIP*) {
    U2B2_CLK_FAIL("CLK_JD_IO_P2C_TRANSLATOR_MODULE::translate is not available");
}

void CLK_JD_IO_P2C_TRANSLATOR_MODULE::initialize_serial_data() {
    U2B2_CLK_FAIL("CLK_JD_IO_P2C_TRANSLATOR_MODULE::initialize_serial_data is not available");
}

CLK_JD_IO_P2C_MODULE_REGISTRAR::~CLK_JD_IO_P2C_MODULE_REGISTRAR() = default;

U2B2_MODULE* CLK_JD_IO_P2C_MODULE_REGISTRAR::register_module(DEV_FAMILY_ENUM family, DEV_DEVICE_ENUM device) {
    // Tested before the two allocations, so a refused family returns null with nothing to release.
    if (family != DEV_FAMILY_JADEON) return nullptr;
    auto* translator = new CLK_JD_IO_P2C_TRANSLATOR_MODULE();
    // Past the test above, family can only be DEV_FAMILY_JADEON, so the constant equals the
    // argument. The device is passed on as received, without a test.
    auto* creator = new CLK_JD_IO_P2C_CONFIG_CREATOR_MODULE(DEV_FAMILY_JADEON, device);
    // The type symbol is what sets this registration apart from the transceiver module, which
    // registers for the same family under HSSI_P2C.
    const KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> bcm_type(U2B2_CLK_SYMBOLS::BCM::IO_P2C);
    return U2B2_MODULE::create(bcm_type, translator, creator);
}

// The JD common clock translator (see its header).
#include "db/u2b2_clk/clk_jd_common_translator.h"

#include "db/u2b2_clk/u2b2_clk_check.h"
#include "db/u2b2_clk/u2b2_clk_ksym_auto.h"
#include "platform/dbcm/dbcm_chip.h"
#include "platform/dbcm/dbcm_device.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/mem/mem_initializer.h"

#define U2B2_CLK_SOURCE_UNIT "db/u2b2_clk/clk_jd_common_translator"

namespace {
MEM_INITIALIZER s_mem_initializer("U2B2_CLK");

const DBCM_ATTRIBUTE_DEFINITION* attribute_of(const DBCM_INSTANCE& instance, KSYM name) {
    const DBCM_INTENT* intent = instance.get_intent();
    return intent != nullptr ? intent->get_attribute_definition(name) : nullptr;
}

// powermode_dc = `dc`; powerdown_mode = `legal` when the attribute takes it, else `fallback`.
void set_power(DBCM_INSTANCE& instance, KSYM dc, KSYM legal, KSYM fallback) {
    namespace BCM = U2B2_CLK_SYMBOLS::BCM;
    if (attribute_of(instance, BCM::powermode_dc) != nullptr) instance.set_symbol(BCM::powermode_dc, dc);
    if (const DBCM_ATTRIBUTE_DEFINITION* mode = attribute_of(instance, BCM::powerdown_mode); mode != nullptr) {
        instance.set_symbol(BCM::powerdown_mode, mode->accepts(legal) ? legal : fallback);
    }
}
}  // namespace

CLK_JD_COMMON_TRANSLATOR::CLK_JD_COMMON_TRANSLATOR()
    : m_false(KSYM::use(KSYM::use_namespace("BCM"), "FALSE")), m_true(KSYM::use(KSYM::use_namespace("BCM"), "TRUE")) {}

// The stand-in routing graph is loaded whenever it exists.
void CLK_JD_COMMON_TRANSLATOR::initialize_serial_data() {
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    const DYGR_DIE_INFO* die = device != nullptr ? dygr_get_die_info(device) : nullptr;
    if (m_route_info == nullptr) {
        m_route_info = die != nullptr ? die->get_route_info() : nullptr;
        U2B2_CLK_CHECK(m_route_info != nullptr, "m_route_info && m_route_info->is_data_loaded()");
    }
    if (m_place_info == nullptr) {
        m_place_info = die != nullptr ? die->get_place_info() : nullptr;
        U2B2_CLK_CHECK(m_place_info != nullptr && m_place_info->is_data_loaded(),
                       "m_place_info && m_place_info->is_data_loaded()");
    }
}

void CLK_JD_COMMON_TRANSLATOR::powerup(DBCM_INSTANCE& instance) const {
    set_power(instance, U2B2_CLK_SYMBOLS::BCM::POWERUP, m_false, U2B2_CLK_SYMBOLS::BCM::POWER_UP);
}

void CLK_JD_COMMON_TRANSLATOR::powerdown(DBCM_INSTANCE& instance) const {
    set_power(instance, U2B2_CLK_SYMBOLS::BCM::POWERDOWN, m_true, U2B2_CLK_SYMBOLS::BCM::POWER_DOWN);
}

void CLK_JD_COMMON_TRANSLATOR::p2c_powerup(DBCM_INSTANCE& instance) const { powerup(instance); }

void CLK_JD_COMMON_TRANSLATOR::p2c_powerdown(DBCM_INSTANCE& instance) const {
    namespace BCM = U2B2_CLK_SYMBOLS::BCM;
    powerdown(instance);
    for (const KSYM mux : {BCM::mp2c_mux_top, BCM::mp2c_mux_bot}) {
        DBCM_INSTANCE child = instance.get_child_instance(mux);
        powerdown(child);
    }
    DBCM_INSTANCE test_block = instance.get_child_instance(BCM::cc_dcm_test);
    powerdown(test_block);
    if (attribute_of(test_block, BCM::clkmux_dft) != nullptr) {
        test_block.set_symbol(BCM::clkmux_dft, BCM::CLKOFF);
    } else if (test_block.has_child_instance(BCM::burstout_int)) {
        DBCM_INSTANCE burst_out = test_block.get_child_instance(BCM::burstout_int);
        burst_out.set_symbol(BCM::dcm41_sel, BCM::CLKIN0);
        powerdown(burst_out);
    } else {
        U2B2_CLK_FAIL("Unable to configure the 4:1 mux in the cc_dcm_test");
    }
}

// The synthetic routing-switch information.
#include "platform/dev/dev_routing_switch.h"

#include "platform/dev/dstr.h"

void DEV_ROUTING_SWITCH_INFO::load_data(DEV_DEVICE_ENUM device, const DEV_BASIC_INFO* info) {
    (void)device;
    (void)info;
    m_rows.assign(DEV_ROUTING_SWITCH_NUM_KINDS, std::vector<std::string>(DEV_ROUTING_SWITCH_NUM_STRINGS));
    for (int k = 0; k < DEV_ROUTING_SWITCH_NUM_KINDS; ++k) {
        std::vector<std::string>& row = m_rows[static_cast<std::size_t>(k)];
        row[0] = dstr_get_debug_string(static_cast<DEV_ROUTING_SWITCH_ENUM>(k));
        if (k != 0 && k % 50 != 49) row[1] = DEV_ROUTING_SWITCH_MODEL_NAMES[static_cast<std::size_t>(k % 6)];
    }
}

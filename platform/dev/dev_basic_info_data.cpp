// Boolean and integer data of the synthetic devices' basic information.
#include "platform/dev/dmgr_utility.h"

namespace {

DEV_FAMILY_ENUM family_of(DEV_DEVICE_ENUM device) {
    switch (device) {
#define DEV_DEVICE(name, value, text, family) \
    case name:                                \
        return family;
#include "platform/dev/dev_devices.def"
#undef DEV_DEVICE
    }
    return DEV_FAMILY_INVALID;
}

}  // namespace

bool DEV_BASIC_INFO::get_bool_data(DEV_BASIC_INFO_BOOL_DATA_ENUM key, bool* value) const {
    const DEV_FAMILY_ENUM family = family_of(m_device);
    if (family == DEV_FAMILY_INVALID || value == nullptr) return false;
    switch (key) {
        case DEV_BASIC_INFO_BOOL_NO_IMPLICIT_LEIM_MAP:
            *value = family == DEV_FAMILY_JADEON;
            return true;
    }
    return false;
}

bool DEV_BASIC_INFO::get_int_data(DEV_BASIC_INFO_INT_DATA_ENUM key, int* value) const {
    const DEV_FAMILY_ENUM family = family_of(m_device);
    if (family == DEV_FAMILY_INVALID || value == nullptr) return false;
    switch (key) {
        case DEV_BASIC_INFO_INT_SLOTS_PER_LOGIC_ELEMENT:
            *value = m_slots_per_logic_element;
            return true;
    }
    return false;
}

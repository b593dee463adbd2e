#include "db/u2b2_generic/u2b2_generic_utils.h"

#include <cctype>
#include <cstdint>
#include <string>
#include <utility>

#include "db/u2b2_generic/u2b2_generic_check.h"
#include "platform/dev/dmgr_utility.h"

#define U2B2_GENERIC_SOURCE_UNIT "db/u2b2_generic/u2b2_generic_utils"

namespace U2B2_GENERIC {

std::string to_upper(std::string&& text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return std::move(text);
}

namespace UTILS {

U2B2_COORD get_atom_rel_coords(unsigned atom_id) {
    const U2B2_CFG_DB_MANAGER* mgr = U2B2_CFG_DB_MANAGER::get_instance();
    U2B2_GENERIC_CHECK(mgr != nullptr, "mgr");
    const U2B2_COORD block = mgr->get_location(atom_id, true);
    const U2B2_COORD stored = mgr->get_location(atom_id, false);
    U2B2_GENERIC_CHECK_IN("db/u2b2/u2b2_coord", block.get_layer() == stored.get_layer(),
                          "lhs.get_layer_id() == rhs.get_layer_id()");
    // Wrap-around differences, as the stored 32-bit coordinates give them.
    const auto minus = [](int a, int b) {
        return static_cast<int>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
    };
    return U2B2_COORD(minus(stored.get_x(), block.get_x()), minus(stored.get_y(), block.get_y()),
                      minus(stored.get_z(), block.get_z()), stored.get_layer());
}

DEV_DEVICE_ENUM get_device_enum() {
    const DEV_DEVICE* current = DMGR_UTILITY::get_current_device();
    const DEV_DEVICE_ENUM device = current != nullptr && current->get_basic_info() != nullptr
                                       ? current->get_basic_info()->get_device_enum()
                                       : DEV_DEVICE_INVALID;
    U2B2_GENERIC_CHECK(device != DEV_DEVICE_INVALID, "device != DEV_DEVICE_INVALID");
    return get_base_device_or_self(device);
}

DEV_DEVICE_ENUM get_base_device_or_self(DEV_DEVICE_ENUM device) {
    const DEV_DEVICE_ENUM base = DEV_PART_MANAGER().get_base_device_of(device);
    return base != DEV_DEVICE_INVALID ? base : device;
}

}  // namespace UTILS
}  // namespace U2B2_GENERIC

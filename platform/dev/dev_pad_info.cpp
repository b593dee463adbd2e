// The synthetic pad and package data (rule in dev_pad_info.h).
#include "platform/dev/dev_pad_info.h"

namespace {

// Computes pad and pin data from the id alone; the only stored state is the cache of DEV_PAD
// objects in DEV_PAD_INFO. Callers fetch a pad there and ask it for data, and each getter runs its
// own validity test first.
bool dev_pad_exists(DEV_GLOBAL_ID gid) {
    return gid < DEV_PAD_INFO::SYN_PAD_COUNT &&
           (gid < DEV_PAD_INFO::SYN_PADLESS_FIRST || gid >= DEV_PAD_INFO::SYN_PADLESS_END);
}

}  // namespace

bool DEV_PAD::is_valid_int_enum(DEV_PAD_INT_DATA_ENUM which) const { return which == DEV_PAD_INT_PIN_ID; }

std::int32_t DEV_PAD::get_int_data(DEV_PAD_INT_DATA_ENUM which) const {
    return is_valid_int_enum(which) ? static_cast<std::int32_t>(m_gid) : DEV_ILLEGAL_PIN_ID;
}

bool DEV_PAD::is_valid_bool_enum(DEV_PAD_BOOL_DATA_ENUM which) const {
    return which == DEV_PAD_BOOL_IS_BONDED && m_gid % 16 != 15;
}

// Id 14 is valid but false, id 15 is not valid and reads false too, so only is_valid_bool_enum
// tells them apart.
bool DEV_PAD::get_bool_data(DEV_PAD_BOOL_DATA_ENUM which) const {
    return is_valid_bool_enum(which) && m_gid % 16 != 14;
}

bool DEV_PAD::is_valid_string_enum(DEV_PAD_STRING_DATA_ENUM which) const { return which == DEV_PAD_STRING_PAD_NAME; }

std::string DEV_PAD::get_string_data(DEV_PAD_STRING_DATA_ENUM which) const {
    return is_valid_string_enum(which) ? "IOPAD_X" + std::to_string(m_gid) : std::string();
}

const DEV_PAD* DEV_PAD_INFO::get_pad_by_global_id(DEV_GLOBAL_ID gid) const {
    if (!dev_pad_exists(gid)) return nullptr;
    std::lock_guard<std::mutex> const lock(m_mutex);
    // Ids without a pad have returned above, so no entry is made for them. The unique_ptr keeps a
    // pad's address stable when the map rehashes.
    std::unique_ptr<DEV_PAD>& pad = m_pads[gid];
    if (!pad) pad = std::make_unique<DEV_PAD>(gid);
    return pad.get();
}

bool DEV_PKG_INFO::is_valid_pin_string_enum(DEV_PIN_ID pin, DEV_PIN_STRING_DATA_ENUM which) const {
    return which == DEV_PIN_STRING_USER_PIN_NAME && pin >= 0 &&
           static_cast<DEV_GLOBAL_ID>(pin) < DEV_PAD_INFO::SYN_PAD_COUNT;
}

std::string DEV_PKG_INFO::get_pin_string(DEV_PIN_ID pin, DEV_PIN_STRING_DATA_ENUM which) const {
    if (!is_valid_pin_string_enum(pin, which)) return std::string();
    // Id 1000 gives 1000 % 26 = 12 and 1000 / 26 = 38, so "PIN_M39", although no pad exists there.
    return std::string("PIN_") + char('A' + pin % 26) + std::to_string(pin / 26 + 1);
}

// The pad and package information of a device: its pads by global id (the
// die's location index of an I/O) and the pins of its package.
//
// The synthetic device's data is a fixed rule over the location index g, the
// same on every device (so that a design of any size finds its pads):
// - a pad exists for every g below DEV_PAD_INFO::SYN_PAD_COUNT except the
//   padless range [SYN_PADLESS_FIRST, SYN_PADLESS_END);
// - its pin id (integer datum DEV_PAD_INT_PIN_ID) is g;
// - its bonded flag (boolean datum 0) is not valid when g % 16 == 15, false
//   when g % 16 == 14, true otherwise;
// - its pad name (string datum 6) is "IOPAD_X<g>";
// - the package knows the user pin name of every pin id below the count:
//   "PIN_" followed by a row letter ('A' + id % 26) and a number (id / 26 + 1).
//
//     const DEV_PAD* pad = device->get_pad_info()->get_pad_by_global_id(5);
//     pad->get_string_data(DEV_PAD_STRING_PAD_NAME);                        // "IOPAD_X5"
//     device->get_pkg_info()->get_pin_string(5, DEV_PIN_STRING_USER_PIN_NAME); // "PIN_F1"
//
// The objects are process-wide and never change; pads are made on first
// lookup, under a lock.
#pragma once

#include "platform/dev/dev_fwd.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

using DEV_PIN_ID = std::int32_t;
inline constexpr DEV_PIN_ID DEV_ILLEGAL_PIN_ID = -1;

enum DEV_PAD_INT_DATA_ENUM : std::int32_t { DEV_PAD_INT_PIN_ID = 0 };
enum DEV_PAD_BOOL_DATA_ENUM : std::int32_t { DEV_PAD_BOOL_IS_BONDED = 0 };
enum DEV_PAD_STRING_DATA_ENUM : std::int32_t { DEV_PAD_STRING_PAD_NAME = 6 };
enum DEV_PIN_STRING_DATA_ENUM : std::int32_t { DEV_PIN_STRING_USER_PIN_NAME = 0 };

class DEV_PAD {
  public:
    explicit DEV_PAD(DEV_GLOBAL_ID gid) : m_gid(gid) {}
    DEV_GLOBAL_ID get_global_id() const { return m_gid; }
    bool is_valid_int_enum(DEV_PAD_INT_DATA_ENUM which) const;
    // The datum; DEV_ILLEGAL_PIN_ID for one that is not valid.
    std::int32_t get_int_data(DEV_PAD_INT_DATA_ENUM which) const;
    bool is_valid_bool_enum(DEV_PAD_BOOL_DATA_ENUM which) const;
    // The datum; false for one that is not valid.
    bool get_bool_data(DEV_PAD_BOOL_DATA_ENUM which) const;
    bool is_valid_string_enum(DEV_PAD_STRING_DATA_ENUM which) const;
    // The datum; "" for one that is not valid.
    std::string get_string_data(DEV_PAD_STRING_DATA_ENUM which) const;

  private:
    DEV_GLOBAL_ID m_gid;
};

class DEV_PAD_INFO {
  public:
    static constexpr DEV_GLOBAL_ID SYN_PAD_COUNT = 1u << 22;
    static constexpr DEV_GLOBAL_ID SYN_PADLESS_FIRST = 1000;
    static constexpr DEV_GLOBAL_ID SYN_PADLESS_END = 1100;

    DEV_PAD_INFO() = default;
    DEV_PAD_INFO(DEV_PAD_INFO const&) = delete;
    DEV_PAD_INFO& operator=(DEV_PAD_INFO const&) = delete;

    // The pad of that global id; null when the device has none there.
    const DEV_PAD* get_pad_by_global_id(DEV_GLOBAL_ID gid) const;

  private:
    mutable std::mutex m_mutex;
    mutable std::unordered_map<DEV_GLOBAL_ID, std::unique_ptr<DEV_PAD>> m_pads;
};

class DEV_PKG_INFO {
  public:
    bool is_valid_pin_string_enum(DEV_PIN_ID pin, DEV_PIN_STRING_DATA_ENUM which) const;
    // The text; "" for one that is not valid.
    std::string get_pin_string(DEV_PIN_ID pin, DEV_PIN_STRING_DATA_ENUM which) const;
};

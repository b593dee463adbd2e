// The device database's routing-switch information: per routing-switch kind
// (DEV_ROUTING_SWITCH_ENUM, 0 .. DEV_ROUTING_SWITCH_NUM_KINDS - 1), a row of
// DEV_ROUTING_SWITCH_NUM_STRINGS texts:
//   0: the kind's debug name (dstr_get_debug_string);
//   1: the name of the switch model that times it ("" when none does);
//   2 .. 5: unused ("").
// The synthetic device data gives every kind k but 0 the model
// DEV_ROUTING_SWITCH_MODEL_NAMES[k % 6], except the kinds with k % 50 == 49,
// which have none. Every device of the synthetic catalogue has the same data.
//
//     DEV_ROUTING_SWITCH_INFO info;
//     info.load_data(device, device_info);
//     const auto& rows = info.get_all_string_lists();   // rows[241][1] == "SM_MUX2"
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dev/dev_fwd.h"

class DEV_BASIC_INFO;

inline constexpr int DEV_ROUTING_SWITCH_NUM_KINDS = 490;
inline constexpr int DEV_ROUTING_SWITCH_NUM_STRINGS = 6;
inline constexpr std::array<std::string_view, 6> DEV_ROUTING_SWITCH_MODEL_NAMES = {
    "SM_DRIVER", "SM_MUX2", "SM_MUX4", "SM_MUX8", "SM_MUX16", "SM_CLOCK_BUFFER"};

class DEV_ROUTING_SWITCH_INFO {
  public:
    // Loads the data of `device` (its base device); `info` is the device's
    // basic information (unused by the synthetic data). Loading again
    // replaces the rows.
    void load_data(DEV_DEVICE_ENUM device, const DEV_BASIC_INFO* info);
    bool is_loaded() const { return !m_rows.empty(); }
    // One row per kind; empty before load_data.
    const std::vector<std::vector<std::string>>& get_all_string_lists() const { return m_rows; }

  private:
    std::vector<std::vector<std::string>> m_rows;
};

// The user and display names of the assignment variables.
#include "platform/acf/acf_variable_names.h"

#include "platform/acf/acf_manager.h"

#include <cstring>

namespace {

struct ACF_VARIABLE_NAME_ROW {
    ACF_VARIABLE_TYPE_ENUM variable;
    const char* user_name;
    const char* ui_name;
};
// Both directions of lookup scan this table, so a variable added here gets its user name, display
// name and reverse lookup from one row.
constexpr ACF_VARIABLE_NAME_ROW s_rows[] = {
    {ACF_VARIABLE_XCVR_W93_RX_ADP_CTLE_ACGAIN_4S, "XCVR_W93_RX_ADP_CTLE_ACGAIN_4S", "RX Adaptive CTLE AC Gain 4S"},
    {ACF_VARIABLE_XCVR_W93_RX_ONE_STAGE_ENABLE, "XCVR_W93_RX_ONE_STAGE_ENABLE", "RX One Stage Enable"},
};

// The pointer refers to the static table and stays valid; nullptr tells the callers to fall back
// on the settings name.
const ACF_VARIABLE_NAME_ROW* acf_find_row(ACF_VARIABLE_TYPE_ENUM variable) {
    for (const auto& row : s_rows)
        if (row.variable == variable) return &row;
    return nullptr;
}

}  // namespace

std::string acf_get_variable_user_name(ACF_VARIABLE_TYPE_ENUM variable) {
    const ACF_VARIABLE_NAME_ROW* row = acf_find_row(variable);
    return row != nullptr ? std::string(row->user_name) : acf_get_variable_name(variable);
}

std::string acf_get_variable_ui_name_string(ACF_VARIABLE_TYPE_ENUM variable) {
    const ACF_VARIABLE_NAME_ROW* row = acf_find_row(variable);
    return row != nullptr ? std::string(row->ui_name) : acf_get_variable_name(variable);
}

// Searches the table alone, without the fallback of the two functions above. A name they answer
// for a variable outside the table therefore does not lead back to it, but gives
// ACF_VARIABLE_NONE.
ACF_VARIABLE_TYPE_ENUM acf_user_name_to_variable_type_enum(const char* user_name) {
    if (user_name == nullptr) return ACF_VARIABLE_NONE;
    for (const auto& row : s_rows)
        if (std::strcmp(row.user_name, user_name) == 0) return row.variable;
    return ACF_VARIABLE_NONE;
}

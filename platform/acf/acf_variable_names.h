// User and display names of assignment variables.
//
// A variable's user name is the name an assignment in a settings file uses
// ("XCVR_W93_RX_ONE_STAGE_ENABLE"); its display name is what a dialog shows
// ("RX One Stage Enable"). Messages name an assignment by both.
//
//     ACF_VARIABLE_TYPE_ENUM v = acf_user_name_to_variable_type_enum("XCVR_W93_RX_ONE_STAGE_ENABLE");
//     acf_get_variable_user_name(v);        // "XCVR_W93_RX_ONE_STAGE_ENABLE"
//     acf_get_variable_ui_name_string(v);   // "RX One Stage Enable"
//
// The table holds the transceiver variables this system reads; every other
// variable answers its settings name (acf_get_variable_name) for both.
#pragma once

#include <string>

#include "platform/hdb/hdb_fwd.h"

// Transceiver assignment variables of the W93 family.
inline constexpr ACF_VARIABLE_TYPE_ENUM ACF_VARIABLE_XCVR_W93_RX_ADP_CTLE_ACGAIN_4S = ACF_VARIABLE_TYPE_ENUM(1991);
inline constexpr ACF_VARIABLE_TYPE_ENUM ACF_VARIABLE_XCVR_W93_RX_ONE_STAGE_ENABLE = ACF_VARIABLE_TYPE_ENUM(1994);
// No variable: what a name that names none turns into.
inline constexpr ACF_VARIABLE_TYPE_ENUM ACF_VARIABLE_NONE = ACF_VARIABLE_TYPE_ENUM(0);

std::string acf_get_variable_user_name(ACF_VARIABLE_TYPE_ENUM variable);
std::string acf_get_variable_ui_name_string(ACF_VARIABLE_TYPE_ENUM variable);
// The variable of a user name (exact match); ACF_VARIABLE_NONE when none has it.
ACF_VARIABLE_TYPE_ENUM acf_user_name_to_variable_type_enum(const char* user_name);

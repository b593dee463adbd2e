// The user strings of enum parameter values.
//
// Each value of an enum atom parameter (platform/cga/cga_interface.h) has the
// text a user reads for it ("enable", "gen3"). The strings are data of the
// device database; here a program (or a test) registers them:
//
//     astr_set_enum_data_user_string(CGA_ENUM_PM_RX_EQ_BW_SEL, 1, "high");
//     std::string text;
//     astr_get_enum_data_user_string(CGA_ENUM_PM_RX_EQ_BW_SEL, 1, text);   // true, "high"
//     astr_get_enum_data_user_string(CGA_ENUM_PM_RX_EQ_BW_SEL, 7, text);   // false, "7"
//
// A value without a registered string answers false and gets its decimal
// number, so a message never shows an empty value. Thread-safe.
#pragma once

#include <string>

#include "platform/cga/cga_interface.h"

// Fills `user_string` with the user string of `value` of `parameter`;
// false (and the decimal number) when none is registered.
bool astr_get_enum_data_user_string(CGA_ENUM_DATA_ENUM parameter, int value, std::string& user_string);
// Registers (replaces) the user string of a value.
void astr_set_enum_data_user_string(CGA_ENUM_DATA_ENUM parameter, int value, std::string const& user_string);
// Forgets every registered string.
void astr_clear_enum_data_user_strings();

// The value names of enum parameters (the names the mapping tables use, as
// opposed to the user strings above): the registered name of `value` of
// `parameter`, else its decimal number.
//
//     astr_set_enum_data_debug_string(CGA_ENUM_PM_RX_EQ_BW_SEL, 1, "BW_HIGH");
//     astr_get_enum_data_debug_string(CGA_ENUM_PM_RX_EQ_BW_SEL, 1);      // "BW_HIGH"
std::string astr_get_enum_data_debug_string(CGA_ENUM_DATA_ENUM parameter, int value);
// Registers (replaces) the value name of a value.
void astr_set_enum_data_debug_string(CGA_ENUM_DATA_ENUM parameter, int value, std::string const& name);
// Forgets every registered value name.
void astr_clear_enum_data_debug_strings();

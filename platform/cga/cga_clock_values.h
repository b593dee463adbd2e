// The values of the clock atoms' enumerated parameters (clock type 41,
// clock-buffer register mode 42, clock-burst static count 226, count
// control 227 and clock inversion 228), with their names.
//
//     ktl_get_translator<CDB_CLKBUF_REGISTER_MODE_ENUM>().get_string(CDB_CLKBUF_REGISTER_MODE_DOUBLE_REGISTER);
//     // "DOUBLE_REGISTER"
//
// Value 0 is each enumeration's first member; a value outside an
// enumeration has the empty name.
#pragma once

#include "ktl/ktl_enum_translator.h"

// The values are written out because they stand for the parameter's stored numbers; changing one
// changes the meaning of data that holds it. The enumeration is unscoped, so members convert to
// int without a cast and need the long prefix to stay distinct.
enum CDB_CLOCK_TYPE_ENUM : int {
    CDB_CLOCK_TYPE_GCLK = 0,
    CDB_CLOCK_TYPE_LCLK = 1,
    CDB_CLOCK_TYPE_LARGE_PCLK = 2,
    CDB_CLOCK_TYPE_SMALL_PCLK = 3,
};

// A new member also needs a row in the translator below, or it will have no name.
enum CDB_CLKBUF_REGISTER_MODE_ENUM : int {
    CDB_CLKBUF_REGISTER_MODE_NONE = 0,
    CDB_CLKBUF_REGISTER_MODE_FALLING_EDGE = 1,
    CDB_CLKBUF_REGISTER_MODE_DOUBLE_REGISTER = 2,
    CDB_CLKBUF_REGISTER_MODE_ALWAYS_ENABLED = 3,
};

// The digit in each member's name equals its value, so CNT2 is 2.
enum CDB_CLKBURST_STATIC_BURSTCNT_ENUM : int {
    CDB_CLKBURST_STATIC_BURSTCNT_CNT0 = 0,
    CDB_CLKBURST_STATIC_BURSTCNT_CNT1 = 1,
    CDB_CLKBURST_STATIC_BURSTCNT_CNT2 = 2,
    CDB_CLKBURST_STATIC_BURSTCNT_CNT3 = 3,
};

// Value 0 is STATIC, so a zero-initialised variable of this type reads as static and not dynamic.
enum CDB_CLKBURST_BURSTCNT_CTRL_ENUM : int {
    CDB_CLKBURST_BURSTCNT_CTRL_STATIC = 0,
    CDB_CLKBURST_BURSTCNT_CTRL_DYNAMIC = 1,
};

// Zero means not inverted, so a test of the value as a boolean is true only for INVERTED.
enum CDB_CLKBURST_CLOCK_INVERSION_ENUM : int {
    CDB_CLKBURST_CLOCK_INVERSION_NON_INVERTED = 0,
    CDB_CLKBURST_CLOCK_INVERSION_INVERTED = 1,
};

// This specialisation must be declared before the first use of the translator for this type in a
// source file. Being inline, it can be included in many files and still count as one definition.
template <>
inline const KTL_ENUM_TRANSLATOR<CDB_CLOCK_TYPE_ENUM>& ktl_get_translator<CDB_CLOCK_TYPE_ENUM>() {
    // The text is the member's name without the common prefix: CDB_CLOCK_TYPE_LARGE_PCLK becomes
    // "LARGE_PCLK".
    static constexpr KTL_ENUM_TRANSLATOR<CDB_CLOCK_TYPE_ENUM>::ROW s_rows[] = {
        {CDB_CLOCK_TYPE_GCLK, "GCLK"},
        {CDB_CLOCK_TYPE_LCLK, "LCLK"},
        {CDB_CLOCK_TYPE_LARGE_PCLK, "LARGE_PCLK"},
        {CDB_CLOCK_TYPE_SMALL_PCLK, "SMALL_PCLK"},
    };
    // Static, so the reference returned stays valid after the call, and constexpr, so it is ready
    // before any static initialiser runs.
    static constexpr KTL_ENUM_TRANSLATOR<CDB_CLOCK_TYPE_ENUM> s_translator(s_rows);
    return s_translator;
}

template <>
inline const KTL_ENUM_TRANSLATOR<CDB_CLKBUF_REGISTER_MODE_ENUM>& ktl_get_translator<CDB_CLKBUF_REGISTER_MODE_ENUM>() {
    // Rows pair a member with its text explicitly, so a misspelt name here is not caught by the
    // compiler.
    static constexpr KTL_ENUM_TRANSLATOR<CDB_CLKBUF_REGISTER_MODE_ENUM>::ROW s_rows[] = {
        {CDB_CLKBUF_REGISTER_MODE_NONE, "NONE"},
        {CDB_CLKBUF_REGISTER_MODE_FALLING_EDGE, "FALLING_EDGE"},
        {CDB_CLKBUF_REGISTER_MODE_DOUBLE_REGISTER, "DOUBLE_REGISTER"},
        {CDB_CLKBUF_REGISTER_MODE_ALWAYS_ENABLED, "ALWAYS_ENABLED"},
    };
    static constexpr KTL_ENUM_TRANSLATOR<CDB_CLKBUF_REGISTER_MODE_ENUM> s_translator(s_rows);
    return s_translator;
}

template <>
inline const KTL_ENUM_TRANSLATOR<CDB_CLKBURST_STATIC_BURSTCNT_ENUM>&
ktl_get_translator<CDB_CLKBURST_STATIC_BURSTCNT_ENUM>() {
    // These texts keep the CNT part: value 3 is "CNT3" and not "3".
    static constexpr KTL_ENUM_TRANSLATOR<CDB_CLKBURST_STATIC_BURSTCNT_ENUM>::ROW s_rows[] = {
        {CDB_CLKBURST_STATIC_BURSTCNT_CNT0, "CNT0"},
        {CDB_CLKBURST_STATIC_BURSTCNT_CNT1, "CNT1"},
        {CDB_CLKBURST_STATIC_BURSTCNT_CNT2, "CNT2"},
        {CDB_CLKBURST_STATIC_BURSTCNT_CNT3, "CNT3"},
    };
    static constexpr KTL_ENUM_TRANSLATOR<CDB_CLKBURST_STATIC_BURSTCNT_ENUM> s_translator(s_rows);
    return s_translator;
}

template <>
inline const KTL_ENUM_TRANSLATOR<CDB_CLKBURST_BURSTCNT_CTRL_ENUM>&
ktl_get_translator<CDB_CLKBURST_BURSTCNT_CTRL_ENUM>() {
    // Two rows cover the whole enumeration.
    static constexpr KTL_ENUM_TRANSLATOR<CDB_CLKBURST_BURSTCNT_CTRL_ENUM>::ROW s_rows[] = {
        {CDB_CLKBURST_BURSTCNT_CTRL_STATIC, "STATIC"},
        {CDB_CLKBURST_BURSTCNT_CTRL_DYNAMIC, "DYNAMIC"},
    };
    static constexpr KTL_ENUM_TRANSLATOR<CDB_CLKBURST_BURSTCNT_CTRL_ENUM> s_translator(s_rows);
    return s_translator;
}

template <>
inline const KTL_ENUM_TRANSLATOR<CDB_CLKBURST_CLOCK_INVERSION_ENUM>&
ktl_get_translator<CDB_CLKBURST_CLOCK_INVERSION_ENUM>() {
    // The negative form is a name of its own, "NON_INVERTED", and not an empty text.
    static constexpr KTL_ENUM_TRANSLATOR<CDB_CLKBURST_CLOCK_INVERSION_ENUM>::ROW s_rows[] = {
        {CDB_CLKBURST_CLOCK_INVERSION_NON_INVERTED, "NON_INVERTED"},
        {CDB_CLKBURST_CLOCK_INVERSION_INVERTED, "INVERTED"},
    };
    static constexpr KTL_ENUM_TRANSLATOR<CDB_CLKBURST_CLOCK_INVERSION_ENUM> s_translator(s_rows);
    return s_translator;
}

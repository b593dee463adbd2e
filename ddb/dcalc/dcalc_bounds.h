// The bounds of the numbers the delay calculation takes in.
//
// Every capacitance (in pF), resistance (in kOhm) and time (in ns: a delay,
// a transition, a breakpoint) that enters a model lies within
// DCALC_MAX_MAGNITUDE of 0: a Liberty pin's capacitance and a table's
// breakpoints and values after the library's units, a SPEF capacitance or
// resistance after the file's units, every value of a stored model. Every
// scale that multiplies such values (a unit of a Liberty library or a SPEF
// file, a slew derate, the transition scale a library's thresholds give) is
// positive and lies within [DCALC_MIN_SCALE, DCALC_MAX_SCALE].
//
// Why these numbers: the model keeps floats (at most 3.4e38). A time is a
// product of two bounded values (a resistance times a capacitance, a table's
// slope times a load), and a transition the root of a sum of such squares:
// with 1e9, a product is at most 1e18 and its square 1e36, a float still. A
// scale times a bounded value is at most 1e27, and the scaled value is then
// checked against the magnitude; the scales reach from 1e-18 to 1e18 so that
// the units the formats name fit with room to spare (a SPEF kilofarad is
// 1e15 pF, a femtosecond 1e-6 ns). Real circuits stay many decades inside both: a value outside
// them is a mistake of its file (a unit typed wrongly, an exponent too many),
// and its reader or the build refuses it, naming the file and the value.
#pragma once

#include <cmath>

inline constexpr double DCALC_MAX_MAGNITUDE = 1e9;
inline constexpr double DCALC_MIN_SCALE = 1e-18;
inline constexpr double DCALC_MAX_SCALE = 1e18;

// Whether `value` is a number of the model: finite and within the magnitude.
inline bool dcalc_within_bounds(double value) { return std::fabs(value) <= DCALC_MAX_MAGNITUDE; }

// Whether `scale` is a scale of the model: positive and within the scales.
inline bool dcalc_scale_within_bounds(double scale) { return scale >= DCALC_MIN_SCALE && scale <= DCALC_MAX_SCALE; }

// The bounds as the messages give them.
inline constexpr const char* DCALC_BOUNDS_TEXT = "the delay calculation takes values within 1e9 of 0";
inline constexpr const char* DCALC_SCALE_BOUNDS_TEXT = "the delay calculation takes scales from 1e-18 to 1e18";

// Forward declarations of the family-information library: its classes, ids
// and enumerations, so that other headers include only what they use.
#pragma once

#include <cstdint>

class FDI_DELAY;
struct FDI_TAPI_DELAY;
class FDI_CELL_DELAY;
struct FDI_DRIVER_TYPE_WRAPPER;
struct FDI_SWITCH_ID;
struct FDI_WIRE_CLASSIFICATION;
struct FDI_WIRE_FRAGGING_CLASSIFICATION;
struct POSITION_FRAGGING_RATIOS;
struct FDI_WIRE_DESCRIPTION;
struct FDI_PATH_ELEMENT_DETAILS;
struct FDI_PATH_DATA;
class FDI_PATH;
class FDI_FAMILY_INFO;
class FDI_FAKE_DIE_INFO;
class FDI_TIMING_MODEL;
class FDI_TIMING_MODEL_BODY;

// A wire-class id: the position of a class in a body's wire-class list.
using FDI_WIRE_CLASS_ID = int;
inline constexpr FDI_WIRE_CLASS_ID FDI_INVALID_WIRE_CLASS_ID = -1;

// The ratio of a load position that no sample has reached.
inline constexpr float INVALID_POSITIONAL_FRACTION = -1.0f;

// The value that stands for a missing delay.
inline constexpr float FDI_MISSING_DELAY_VALUE = 1e30f;

// Cell-delay keys: entry type * FDI_CELL_DELAY_SUBTYPE_MAX + subtype of a
// body's cell-delay table.
enum FDI_CELL_DELAY_TYPE : std::int32_t {};
enum FDI_CELL_DELAY_SUBTYPE : std::int32_t {
    FDI_CELL_DELAY_SUBTYPE_ALL = 0,
    FDI_CELL_DELAY_SUBTYPE_LAB = 1,
    FDI_CELL_DELAY_SUBTYPE_MLAB = 2,
    FDI_CELL_DELAY_SUBTYPE_MAX = 3,
};

// Special-column crossings and how candidates are combined.
enum SPECIAL_COLUMN_WIRES : std::int32_t { SPECIAL_COLUMN_WIRES_NONE = 0 };
enum SPECIAL_COLUMN_WIRES_DELAY_OPTIONS : std::int32_t {
    SPECIAL_COLUMN_WIRES_DELAY_MIN = 0,
    SPECIAL_COLUMN_WIRES_DELAY_AVERAGE = 1,
    SPECIAL_COLUMN_WIRES_DELAY_MAX = 2,
};

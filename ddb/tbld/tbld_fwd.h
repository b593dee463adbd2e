// Declarations of the timing-builder data library (ddb/tbld).
#pragma once

#include "platform/dev/dev_fwd.h"

#include <tuple>

// A timing corner as the timing-builder tables select it: speed grade,
// voltage, temperature in degrees and grade revision.
using TBLD_CORNER_KEY = std::tuple<DEV_SPEED_ENUM, DEV_VOLTAGE_ENUM, int, DEV_GRADE_REVISION_ENUM>;

// The grade revision that stands for every revision, and the device that
// stands for every device (corner-mapping keys); both are written "ALL".
inline constexpr DEV_GRADE_REVISION_ENUM TBLD_GRADE_REVISION_ALL = static_cast<DEV_GRADE_REVISION_ENUM>(36);
inline constexpr DEV_DEVICE_ENUM TBLD_DEVICE_ALL = static_cast<DEV_DEVICE_ENUM>(1047);

struct TBLD_CORNER;
struct TBLD_KEY_OPS;
struct TBLD_INPUT_ROW;
class TBLD_SCALING_INTERFACE;
class TBLD_CONSTANTS_INTERFACE;
class TBLD_CORNER_MAPPING;

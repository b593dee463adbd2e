// Forward declarations of the structural-Verilog front end (platform/vfx).
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "ktl/ktl_fwd.h"

class VFX_READ_ERROR;
class VFX_VERIFIC_INTERFACE;

// Library cell name -> pin or bus name -> (direction as the library gives it,
// (bit_from, bit_to)); a single pin, and each single-bit pin of a bus, has
// (-1, -1).
using liberty_cell_pin_hash =
    KTL_HASH_LITE<std::string,
                  KTL_HASH_LITE<std::string, std::pair<std::string, std::pair<std::int32_t, std::int32_t>>>>;

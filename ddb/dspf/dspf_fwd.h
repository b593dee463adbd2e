// The parasitics library's names: its enumerations and the classes other
// headers refer to without their definitions.
#pragma once

#include <cstdint>

// The data modes of parasitic (DSPF) data: one kind of extraction per
// route-info archive. DSPF_DATA_MODE_MAX is both the number of modes and the
// invalid mode (named "INVALID").
enum DSPF_DATA_MODE : std::uint32_t {
    DSPF_DATA_MODE_XTALK = 0,
    DSPF_DATA_MODE_CLOCKS = 1,
    DSPF_DATA_MODE_DUNMIST = 2,
    DSPF_DATA_MODE_REDUNDANCY = 3,
    DSPF_DATA_MODE_CHAIN = 4,
    DSPF_DATA_MODE_CLKREDCT = 5,
    DSPF_DATA_MODE_UFICT = 6,
    DSPF_DATA_MODE_RED_TAX = 7,
    DSPF_DATA_MODE_REDUNDANCY_PRINT = 8,
    DSPF_DATA_MODE_MAX = 9,
};

class DSPF_ROUTE_INFO_MANAGER;
class DSPF_ROUTE_INFO_PARAMETERS;
class DSPF_SRAM_INDICES;

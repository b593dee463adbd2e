// The kinds of port maps the configuration-translation core keeps: the timing
// port map and the top-level port map. The same value selects a mapping
// entry and the map it is written to.
#pragma once

#include <cstdint>

enum U2B2_PORT_MAP_TYPE_ENUM : std::int32_t {
    U2B2_PORT_MAP_TYPE_TIMING = 0,
    U2B2_PORT_MAP_TYPE_TOP_LEVEL = 1,
};

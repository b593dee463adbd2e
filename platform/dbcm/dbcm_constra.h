// Defaulting of unset settings in the configuration model.
//
//     constra_default_unset_attributes(chip, instance_id, nullptr);
#pragma once

#include <cstdint>
#include <iosfwd>

class DBCM_CHIP;

// Gives every custom attribute without a value of instance `instance_id`
// and of every instance below it its default. With a trace stream, writes
// one line per instance ("default <path>"). An id outside the device does
// nothing.
void constra_default_unset_attributes(DBCM_CHIP* chip, std::int32_t instance_id, std::ostream* trace);

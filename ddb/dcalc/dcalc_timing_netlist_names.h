// The name tables of timing-corner keys: temperatures and timing-database
// versions to their texts and back, built when the library is loaded.
//
// A table turns a name into its value (an unknown name into the invalid
// value) and a value into its name (an unknown value into the invalid name):
//
//     dcalc_temperature_names().lookup_enum("n40");            // -40
//     dcalc_temperature_names().lookup_string(7);              // "DCALC_INVALID_TEMPERATURE"
//     dcalc_version_names().lookup_enum("1");                  // value 0
//     dcalc_version_names().lookup_string(VERSION_DEFAULT);    // "VERSION_DEFAULT"
//
// Temperatures: -55 "n55", -45 "n45", -40 "n40", 0 "0", 85, 100, 110, 125 by
// their digits; invalid value 2147483647, invalid name
// "DCALC_INVALID_TEMPERATURE". Versions: each enumerator by its own name,
// except value 0, named "1"; VERSION_DEFAULT is both the invalid value and
// the invalid name.
#pragma once

#include <cstdint>

#include "ddb/dcalc/dcalc_fwd.h"
#include "tsm/tdb/tdb_fsa_sys.h"

const TDB_FSA<std::int32_t>& dcalc_temperature_names();
const TDB_FSA<DCALC_TIMING_DB_VERSION_ENUM>& dcalc_version_names();

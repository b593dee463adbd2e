// The name tables of timing-corner keys, built at load in the order the
// key code expects: the memory scope, then the temperature table, then the
// version table; both are destroyed at process exit in reverse order.
#include "ddb/dcalc/dcalc_timing_netlist_names.h"

#include "platform/mem/mem_initializer.h"

namespace {

MEM_INITIALIZER s_mem_initializer("DCALC");

const TDB_FSA<std::int32_t> s_temperature_fsa(
    DCALC_INVALID_TEMPERATURE, "DCALC_INVALID_TEMPERATURE",
    {{-55, "n55"}, {-45, "n45"}, {-40, "n40"}, {0, "0"}, {85, "85"}, {100, "100"}, {110, "110"}, {125, "125"}});

const TDB_FSA<DCALC_TIMING_DB_VERSION_ENUM> s_dcalc_version_fsa(VERSION_DEFAULT, "VERSION_DEFAULT",
                                                                {{VERSION_1, "1"},
                                                                 {VERSION_HS, "VERSION_HS"},
                                                                 {VERSION_LP, "VERSION_LP"},
                                                                 {VERSION_HSSI_LV, "VERSION_HSSI_LV"},
                                                                 {VERSION_HSSI_MV, "VERSION_HSSI_MV"},
                                                                 {VERSION_HSSI_HV, "VERSION_HSSI_HV"},
                                                                 {VERSION_PROTO, "VERSION_PROTO"},
                                                                 {VERSION_FAMILY_OVERRIDE, "VERSION_FAMILY_OVERRIDE"},
                                                                 {VERSION_DEFAULT, "VERSION_DEFAULT"}});

}  // namespace

const TDB_FSA<std::int32_t>& dcalc_temperature_names() { return s_temperature_fsa; }

const TDB_FSA<DCALC_TIMING_DB_VERSION_ENUM>& dcalc_version_names() { return s_dcalc_version_fsa; }

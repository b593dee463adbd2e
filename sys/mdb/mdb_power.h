// The input files of the suite's two power tools for the current revision:
// the early power estimator file (flow 32) and the power and thermal
// calculator import file (flow 77). The plug-in checks that the project's
// family can export them (family trait 70), works out the file name and
// starts the shell flow that writes it; it does not wait for the flow.
//
// The name is the revision's assignment 1805 (early) or 1806 (thermal)
// unchanged when set; else the top-level entity's name, "_early_pwr" for
// the early file ("early_pwr" without a name), and the file layer's
// extension of kind 141 or 261 (kind 5 for families 11, 58, 67 and 71).
#pragma once

#include "platform/dev/dev_fwd.h"
#include "sys/mdb/mdb_dyn.h"

#include <string>

extern "C" {
MDB_EXPORT void mdb_dyn_generate_power_estimator_file_vorq();
MDB_EXPORT void mdb_dyn_generate_power_estimator_file_thalm();
}

inline constexpr int MDB_FLOW_EARLY_POWER_ESTIMATE = 32;  // FSTR_FLOW_ENUM
inline constexpr int MDB_FLOW_POWER_THERMAL = 77;
inline constexpr int MDB_VARIABLE_EARLY_POWER_FILE = 1805;  // ACF_VARIABLE_TYPE_ENUM
inline constexpr int MDB_VARIABLE_POWER_THERMAL_FILE = 1806;

void mdb_impl_generate_power_estimator_file(std::string const& family, std::string base_name, bool thermal);
std::string mdb_impl_get_power_estimator_filename(DEV_FAMILY_ENUM family, std::string const& base_name, bool thermal);

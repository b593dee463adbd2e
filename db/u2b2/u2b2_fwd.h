// Forward declarations of the configuration database (libconfig_db).
#pragma once

#include <map>

template <typename K, typename STORE>
class KTL_INT_SET_T;

class U2B2_CONFIG;
class U2B2_CFG_DB;
class U2B2_CFG_DB_MANAGER;
class U2B2_COORD;

// A set of atom ids: 64-bit words keyed by id / 64, ascending iteration.
using U2B2_ATOM_SET = KTL_INT_SET_T<unsigned, std::map<unsigned, unsigned long long>>;

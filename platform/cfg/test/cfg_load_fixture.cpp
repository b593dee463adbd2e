// A library that reads settings in its static initialisers, as the system's
// libraries do at load; it exposes what it saw.
#include "platform/cfg/cfg.h"
#include "platform/cfg/cfg_ini.h"

#include <string>

namespace {
CFG_INI_INT s_int_object("cfg_fixture_int_object", 7);
CFG_INI_STRING s_string_object("cfg_fixture_string_object");
int const s_int_object_at_load = s_int_object.m_value;
bool const s_bool_at_load = cfg_is_on("cfg_fixture_bool", false);
int const s_int_at_load = cfg_get_int_value("cfg_fixture_int", -1);
double const s_double_at_load = cfg_get_double_value("cfg_fixture_double", 0.0);
std::string const s_string_at_load = s_string_object.m_value;
}  // namespace

extern "C" {
int cfg_fixture_int_object_at_load() { return s_int_object_at_load; }
int cfg_fixture_int_object_now() { return s_int_object.m_value; }
bool cfg_fixture_bool_at_load() { return s_bool_at_load; }
int cfg_fixture_int_at_load() { return s_int_at_load; }
double cfg_fixture_double_at_load() { return s_double_at_load; }
const char* cfg_fixture_string_at_load() { return s_string_at_load.c_str(); }
}

// Forward declarations of the settings service (platform/cfg).
#pragma once

class CFG_INI_CALLBACK;
class CFG_INI_BOOL;
class CFG_INI_INT;
class CFG_INI_DOUBLE;
class CFG_INI_STRING;
struct CFG_LINE;

// Forward declarations and enumerations of the hierarchy database
// (platform/hdb): instance names, namespaces, the name manager, assignments.
// The model is described in hdb_namespace.h.
#pragma once

class HDB_INSTANCE_NAME;
class HDB_NAME_GUID;
class HDB_NAMESPACE;
class HDB_ACTION_PT_TREE;
class HDB_SOURCE_FILE;
class HDB_SOURCE_COMPONENTS;
class HDB_CHIP;
class HDB_SHORT_NAME_DB;
class HDB_NAME_MGR;
class HDB_OPTION;
class HDB_OPTION_INTERFACE;
template <typename T>
class HDB_DERIVED_OPTION;
class HDB_LOCATION_OPTION;
class HUT_UTIL;
struct HUT_MSG_LOCATION;

// Formats of hierarchical paths. Format 0 writes the unit names of the levels
// from the top of the design down, separated by "|": "top|u1|reg". Format 1
// is the spelling of reports; the names of this hierarchy carry no entity
// names, so it writes the same text.
enum HDB_HPATH_FORMAT_TYPE : int {
    HDB_HPATH_FORMAT_SHORT = 0,
    HDB_HPATH_FORMAT_REPORT = 1,
};

// How far a search below a name may go: only through names of the start
// name's namespace (0), or through every namespace hanging below it (1).
enum HDB_SCOPE_ENUM : int {
    HDB_SCOPE_NAMESPACE = 0,
    HDB_SCOPE_HIERARCHY = 1,
};

// Assignment variables of a project (the values the system reads).
enum ACF_VARIABLE_TYPE_ENUM : int {
    ACF_VARIABLE_CREATED_FROM = 201,  // text: the names an instance was created from
    // Switches ("on", "true" or a non-zero integer) under which latch
    // conversion trusts a latch description that declares readback and
    // writeback; tested in the order 338, 336, 340.
    ACF_VARIABLE_LATCH_CONVERSION_SWITCH_336 = 336,
    ACF_VARIABLE_LATCH_CONVERSION_SWITCH_338 = 338,
    ACF_VARIABLE_LATCH_CONVERSION_SWITCH_340 = 340,
    ACF_VARIABLE_FAMILY = 383,          // text: the project's device family name
    ACF_VARIABLE_SYNTHESIS_SEED = 599,  // integer: the synthesis seed
};

// Flag bits of an instance name.
enum HDB_INSTANCE_NAME_FLAG_BITS : unsigned {
    HDB_INSTANCE_NAME_FLAG_NONE = 0,
    HDB_INSTANCE_NAME_FLAG_USER_ENTERED = 1,  // the user entered the name
};

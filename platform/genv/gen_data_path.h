// Where the installation keeps its data files.
//
// The unshipped data are files that the installation carries for the system's
// own use, not for users (the element-name mappings of the engineering-change
// fixes, under "bak"):
//
//     FIO_PATH dir(gen_get_unshipped_data_fullpath(), "bak");
//
// The directory is the one the environment variable `DD_UNSHIPPED_DATA_DIR`
// names, when it is set and not empty (read at every call, so tests may point
// it at a folder of their own); otherwise the folder "unshipped" beside the
// platform library (libplatform_core.so). The answer is absolute and folded
// (FIO_PATH::fullpath), without a trailing "/"; the directory need not exist.
//
// Thread-safe as long as no thread changes the environment meanwhile.
#pragma once

#include <string>

std::string gen_get_unshipped_data_fullpath();

// The installation's computed-database folder (the ".ddb" archives of devices
// and families): the directory the environment variable `DD_DDB_DATA_DIR`
// names, when it is set and not empty (read at every call); otherwise the
// folder "ddb" beside the platform library. Absolute and folded, without a
// trailing "/".
std::string gen_get_ddb_data_fullpath();

// The installation's folder of debug side data of computed databases (the
// "_debug" archives beside the models): the directory the environment
// variable `DD_DEBUG_DDB_DATA_DIR` names, when it is set and not empty (read
// at every call); otherwise the folder "ddb_debug" beside the platform
// library. Absolute and folded, without a trailing "/".
std::string gen_get_debug_ddb_data_fullpath();

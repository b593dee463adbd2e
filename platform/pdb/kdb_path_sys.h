// The design database's inline parts of KDB_PATH that its users carry: the
// checked setters of the iteration and the model, as a caller building a
// path pattern uses them.
//
// - An iteration that is neither empty nor "*" must be a number: else the
//   internal error "Iteration is not numeric: \"<value>\"".
// - A model that is a number is the internal error "Cannot have numeric
//   model: \"<value>\"".
// A number is one digit, or only digits with a first digit other than 0.
// The reports name the unit "h/kdb_path_sys" and the includer's module tag.
//
//     KDB_PATH pattern = root_path;
//     pattern.clear_right_of(3);
//     pattern.set_element(KDB_PATH::SNAPSHOT_ELEMENT, "*");
//     kdb_path_set_iteration(pattern, "*");
//     kdb_path_set_model(pattern, "names");
#pragma once

#include "platform/msg/msg_internal_error.h"
#include "platform/pdb/kdb_model.h"
#include "platform/zoltra/zoltra_fmt.h"

#include <string>

#ifdef DD_MODULE_TAG
#define KDB_PATH_SYS_MODULE_TAG DD_MODULE_TAG
#else
#define KDB_PATH_SYS_MODULE_TAG "PDB"
#endif

inline bool kdb_path_is_number(std::string const& value) {
    if (value.empty()) return false;
    for (char const c : value)
        if (c < '0' || c > '9') return false;
    return value.size() == 1 || value[0] != '0';
}

inline void kdb_path_set_iteration(KDB_PATH& path, std::string const& value) {
    if (!value.empty() && value != "*" && !kdb_path_is_number(value))
        MSG_INTERNAL_ERROR::report(ZOLTRA::fmt_sprintf("Iteration is not numeric: \"%s\"", value),
                                   KDB_PATH_SYS_MODULE_TAG, "h/kdb_path_sys", 363);
    path.set_element(KDB_PATH::ITERATION_ELEMENT, value);
}

inline void kdb_path_set_model(KDB_PATH& path, std::string const& value) {
    if (kdb_path_is_number(value))
        MSG_INTERNAL_ERROR::report(ZOLTRA::fmt_sprintf("Cannot have numeric model: \"%s\"", value),
                                   KDB_PATH_SYS_MODULE_TAG, "h/kdb_path_sys", 368);
    path.set_element(KDB_PATH::MODEL_NAME_ELEMENT, value);
}

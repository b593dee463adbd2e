// The current project as the suite's project library gives it
// (libproject_service.so, found by name: proj_dyn_impl_get_current).
//
// The library answers the project open in the project manager
// (ACF_MANAGER, platform/acf): its folder, name, top-level entity and its
// assignment values by variable type; null when none is open. The object
// belongs to the library and stays valid until the next call.
#pragma once

#include "platform/hdb/hdb_fwd.h"

#include <string>

class PROJ_PROJECT {
  public:
    virtual ~PROJ_PROJECT() = default;
    virtual std::string get_project_dir() const = 0;
    virtual std::string get_project_name() const = 0;
    virtual std::string get_top_level_entity_name() const = 0;
    // The revision's value of `variable`; "" when it has none.
    virtual std::string get_value(ACF_VARIABLE_TYPE_ENUM variable) const = 0;

    // The current project as the project library answers it
    // (proj_dyn_impl_get_current of "project_service", loaded by name and
    // kept); null when none is open or the library or its function is missing.
    static PROJ_PROJECT* get_current();
};

// The library's one function.
using PROJ_DYN_IMPL_GET_CURRENT = PROJ_PROJECT* (*)();

// The current project through the project library (see proj_project.h).
#include "platform/shell/proj_project.h"

#include "platform/thr/thr.h"

PROJ_PROJECT* PROJ_PROJECT::get_current() {
    // Loaded once and kept for the process, as the shell keeps it.
    static THR_DRL_LIBRARY* const s_library = thr_drl_load("project_service");
    if (s_library == nullptr) return nullptr;
    auto const get_current =
        reinterpret_cast<PROJ_DYN_IMPL_GET_CURRENT>(thr_drl_find_function(s_library, "proj_dyn_impl_get_current"));
    return get_current != nullptr ? get_current() : nullptr;
}

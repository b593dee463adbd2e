// The suite's process environment (see gen_env.h).
#include "platform/genv/gen_env.h"

#include <atomic>
#include <cstdlib>

#include "platform/acf/acf_manager.h"

namespace {
std::atomic<bool> s_gen_is_qt{false};
}  // namespace

bool gen_get_is_qt() { return s_gen_is_qt.load(); }
bool gen_set_is_qt(bool is_qt) { return s_gen_is_qt.exchange(is_qt); }

std::string gen_get_project_dir_path() {
    ACF_REVISION_MANAGER const* const acf = ACF_MANAGER::get_acf_manager();
    if (acf == nullptr || !acf->is_project_open()) return std::string();
    return acf->get_project_dir();
}

std::string gen_get_syscon_bin_path() {
    const char* const dir = std::getenv("DD_SYSCON_BIN_DIR");
    std::string path = dir != nullptr && *dir != '\0' ? dir : "system_console/bin";
    if (path.back() != '/') path.push_back('/');
    return path;
}

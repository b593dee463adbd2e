// The suite's IP parameter editor, found by name (libip_param_editor.so):
// opens an IP file in the editor and returns when the editor closes. There is
// no editor here: each run records the file, answers success or failure and
// an exit code as a test told it (ip_param_editor_set_answer), and can touch
// the file (its modification time moves a second forward), as an editor that
// saved it would. Built twice, once without its entry point
// (IP_PARAM_EDITOR_WITHOUT_FUNCTION), for the callers' tests of a library that
// lacks it. A test keeps a handle of its own open, so that the state lives
// across the callers' loads and unloads.
#include <sys/stat.h>
#include <utime.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace {

std::mutex s_mutex;
bool s_succeeds = true;
int s_exit_code = 0;
bool s_touches = false;

std::vector<std::string>& editor_paths() {
    static std::vector<std::string> s_paths;
    return s_paths;
}

}  // namespace

// What the editor leaves: a launcher status (not read by the callers) and
// the editor's exit code.
struct IP_PARAM_EDITOR_RESULT {
    int32_t m_launch_status;
    int32_t m_exit_code;
};

extern "C" {

__attribute__((visibility("default"))) void ip_param_editor_set_answer(bool succeeds, int exit_code, bool touches) {
    std::lock_guard lock(s_mutex);
    s_succeeds = succeeds;
    s_exit_code = exit_code;
    s_touches = touches;
}

__attribute__((visibility("default"))) int ip_param_editor_run_count() {
    std::lock_guard lock(s_mutex);
    return static_cast<int>(editor_paths().size());
}

// The file of run `index` (0 the first); "" out of range. Valid until the next call.
__attribute__((visibility("default"))) const char* ip_param_editor_run_path(int index) {
    std::lock_guard lock(s_mutex);
    static std::string s_path;
    s_path = index >= 0 && static_cast<size_t>(index) < editor_paths().size() ? editor_paths()[index] : "";
    return s_path.c_str();
}

__attribute__((visibility("default"))) void ip_param_editor_reset() {
    std::lock_guard lock(s_mutex);
    editor_paths().clear();
    s_succeeds = true;
    s_exit_code = 0;
    s_touches = false;
}

}  // extern "C"

#ifndef IP_PARAM_EDITOR_WITHOUT_FUNCTION
// C linkage for the lookup by name; the arguments are the editor's C++ types.
extern "C" __attribute__((visibility("default"))) bool tolvane_dyn_launch_direct_with_exit_code(
    const std::string& path, IP_PARAM_EDITOR_RESULT& result) {
    std::lock_guard lock(s_mutex);
    editor_paths().push_back(path);
    if (s_touches) {
        struct stat info {};
        if (::stat(path.c_str(), &info) == 0) {
            struct utimbuf times {};
            times.actime = info.st_atime;
            times.modtime = info.st_mtime + 1;
            ::utime(path.c_str(), &times);
        }
    }
    result.m_launch_status = s_succeeds ? 0 : 1;
    result.m_exit_code = s_exit_code;
    return s_succeeds;
}
#endif

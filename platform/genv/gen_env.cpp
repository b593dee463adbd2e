// The suite's process environment (see gen_env.h).
#include "platform/genv/gen_env.h"

#include <atomic>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>

#include "platform/acf/acf_manager.h"

#include <unistd.h>

namespace {
// Answers process-wide questions: the graphical-host flag, the project folders, the program
// folders and the legal texts. The flag is an atomic and the legal texts are guarded by a mutex,
// while the folders are worked out anew at each call from the environment, the project manager or
// the running program's path. Functions that return a program folder make sure it ends in "/", so
// callers can append a name directly.
std::atomic<bool> s_gen_is_qt{false};
}  // namespace

bool gen_get_is_qt() { return s_gen_is_qt.load(); }
// Setting and reading the old value are one atomic step, so of two threads that set the flag at
// once, the later one gets the other's value back.
bool gen_set_is_qt(bool is_qt) { return s_gen_is_qt.exchange(is_qt); }

std::string gen_get_project_dir_path() {
    ACF_REVISION_MANAGER const* const acf = ACF_MANAGER::get_acf_manager();
    if (acf == nullptr || !acf->is_project_open()) return std::string();
    return acf->get_project_dir();
}

std::string gen_get_db_dir_full_name() {
    const std::string dir = gen_get_project_dir_path();
    // An empty directory is passed on as it is; adding "/db" to it would name a folder in the file
    // system's root.
    return dir.empty() ? dir : dir + "/db";
}

std::string gen_get_syscon_bin_path() {
    const char* const dir = std::getenv("DD_SYSCON_BIN_DIR");
    std::string path = dir != nullptr && *dir != '\0' ? dir : "system_console/bin";
    // back() is valid here: the path is either a variable found not empty or the default text.
    if (path.back() != '/') path.push_back('/');
    return path;
}

std::string gen_get_module_path() {
    const char* const dir = std::getenv("DD_MODULE_PATH");
    std::string path;
    if (dir != nullptr && *dir != '\0') {
        path = dir;
    } else {
        std::error_code ec;
        // With an error_code the call does not throw; on failure it returns an empty path.
        path = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().string();
    }
    // The empty test comes first because back() on an empty string is undefined.
    if (path.empty() || path.back() != '/') path.push_back('/');
    return path;
}

namespace {

constexpr const char* GEN_TRADEMARK_TEXT =
    "Velmora Sarnet and its logos are trademarks of their owners, listed at https://www.velmora-sarnet.example/legal "
    "and https://www.velmora-sarnet.example/trademarks. Other names may be trademarks of others.";
constexpr const char* GEN_WARNING_TEXT =
    "This program is protected by copyright law. Unauthorized reproduction or distribution of it, or of any part of "
    "it, may result in civil and criminal penalties.";

// Guards both texts below. The getters return copies, so no caller holds a reference into them
// after the lock is released.
std::mutex s_legal_mutex;
std::string s_trademark_text;  // empty: the text of our own
std::string s_warning_text;

}  // namespace

std::string gen_get_legal_trademark_text() {
    std::lock_guard lock(s_legal_mutex);
    return s_trademark_text.empty() ? GEN_TRADEMARK_TEXT : s_trademark_text;
}

std::string gen_get_legal_warning_text() {
    std::lock_guard lock(s_legal_mutex);
    return s_warning_text.empty() ? GEN_WARNING_TEXT : s_warning_text;
}

void gen_set_legal_trademark_text_for_test(std::string const& text) {
    std::lock_guard lock(s_legal_mutex);
    s_trademark_text = text;
}

void gen_set_legal_warning_text_for_test(std::string const& text) {
    std::lock_guard lock(s_legal_mutex);
    s_warning_text = text;
}

std::string gen_get_legal_text(const char* prefix) {
    // The notice is the trademark text and the legal warning, one a line.
    std::string const head = prefix != nullptr ? prefix : "";
    // Each getter takes the mutex itself. It is not recursive, so this function must not hold it
    // when calling them.
    std::string const text = gen_get_legal_trademark_text() + '\n' + gen_get_legal_warning_text();
    std::string out = head;
    for (char const c : text) {
        out.push_back(c);
        // The prefix goes in after each line break: with "# ", the texts "A" and "B" give "# A", a
        // line break and "# B".
        if (c == '\n') out += head;
    }
    return out;
}

std::string gen_get_tcl_internal_fullpath() {
    if (const char* dir = std::getenv("DD_TCL_INTERNAL_DIR"); dir != nullptr && *dir != '\0') {
        std::string d = dir;
        return d.back() == '/' ? d : d + "/";
    }
    char buffer[PATH_MAX];
    ssize_t const n = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    // readlink adds no terminating zero, so the string is built from the returned length. A
    // failure gives -1 and an empty path, which leads to "./" below.
    std::string exe = n > 0 ? std::string(buffer, size_t(n)) : std::string();
    size_t const slash = exe.find_last_of('/');
    // Keeps the slash: "/opt/bin/prog" gives "/opt/bin/", and the result is
    // "/opt/bin/tcl/internal/".
    std::string const dir = slash == std::string::npos ? std::string("./") : exe.substr(0, slash + 1);
    return dir + "tcl/internal/";
}

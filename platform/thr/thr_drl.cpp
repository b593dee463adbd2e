// Loading shared libraries by name (thr_drl_*, see thr.h for the search order).
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/msg/msg_internal_error.h"
#include "platform/thr/thr.h"

struct THR_DRL_LIBRARY {
    void* m_handle;
    std::string m_path;  // the file name that was opened
};

namespace {

constexpr const char* THR_MODULE = "THR";
constexpr const char* THR_UNIT = "platform/thr/thr_drl";

// The calling thread's last failure text.
thread_local std::string s_last_error;

void set_error(std::string text) { s_last_error = std::move(text); }

std::string dl_error_text() {
    const char* e = dlerror();
    return e != nullptr ? std::string(e) : std::string("unknown loader error");
}

bool ends_with(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// The file name for a library name: "x" -> "libx.so", "x.dll" -> "libx.so", "libx.so" as is.
std::string library_file_name(std::string_view name) {
    if (ends_with(name, ".so") || name.find(".so.") != std::string_view::npos) return std::string(name);
    if (ends_with(name, ".dll")) name.remove_suffix(4);
    return "lib" + std::string(name) + ".so";
}

std::string directory_of(const std::string& path) {
    std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string executable_directory() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return std::string();
    return directory_of(std::string(buf, static_cast<std::size_t>(n)));
}

std::string own_library_directory() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&thr_drl_load), &info) == 0 || info.dli_fname == nullptr) {
        return std::string();
    }
    char resolved[PATH_MAX];
    if (realpath(info.dli_fname, resolved) == nullptr) return directory_of(info.dli_fname);
    return directory_of(resolved);
}

void add_unique(std::vector<std::string>& dirs, std::string dir) {
    if (dir.empty()) return;
    for (const std::string& d : dirs) {
        if (d == dir) return;
    }
    dirs.push_back(std::move(dir));
}

// The search directories of steps 1 to 3.
std::vector<std::string> search_directories() {
    std::vector<std::string> dirs;
    if (const char* env = std::getenv("DD_LIBRARY_PATH")) {
        std::string_view rest(env);
        while (!rest.empty()) {
            std::string_view::size_type colon = rest.find(':');
            add_unique(dirs, std::string(rest.substr(0, colon)));
            if (colon == std::string_view::npos) break;
            rest.remove_prefix(colon + 1);
        }
    }
    add_unique(dirs, executable_directory());
    add_unique(dirs, own_library_directory());
    return dirs;
}

THR_DRL_LIBRARY* open_file(const std::string& path, std::string& failures) {
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        failures += "\n  ";
        failures += dl_error_text();
        return nullptr;
    }
    return new THR_DRL_LIBRARY{handle, path};
}

}  // namespace

THR_DRL_LIBRARY* thr_drl_load(const char* name) {
    if (name == nullptr) MSG_INTERNAL_ERROR::report("name != nullptr", THR_MODULE, THR_UNIT, __LINE__);
    std::string failures;
    std::string asked(name);
    if (asked.find('/') != std::string::npos) {
        if (THR_DRL_LIBRARY* lib = open_file(asked, failures)) return lib;
        set_error("Unable to load library " + asked + ":" + failures);
        return nullptr;
    }
    std::string file = library_file_name(asked);
    std::string tried;
    for (const std::string& dir : search_directories()) {
        std::string path = dir + "/" + file;
        if (!tried.empty()) tried += ", ";
        tried += path;
        if (access(path.c_str(), F_OK) != 0) continue;  // not there: no loader text to keep
        if (THR_DRL_LIBRARY* lib = open_file(path, failures)) return lib;
    }
    if (!tried.empty()) tried += ", ";
    tried += file;
    if (THR_DRL_LIBRARY* lib = open_file(file, failures)) return lib;
    set_error("Unable to load library " + asked + " (tried " + tried + "):" + failures);
    return nullptr;
}

void* thr_drl_find_function(THR_DRL_LIBRARY* library, const char* function_name) {
    if (library == nullptr) MSG_INTERNAL_ERROR::report("library != nullptr", THR_MODULE, THR_UNIT, __LINE__);
    if (function_name == nullptr) {
        MSG_INTERNAL_ERROR::report("function_name != nullptr", THR_MODULE, THR_UNIT, __LINE__);
    }
    dlerror();  // clear a stale error so that a null symbol value can be told from a failure
    void* fn = dlsym(library->m_handle, function_name);
    if (fn == nullptr) {
        const char* e = dlerror();
        set_error("Unable to find function " + std::string(function_name) + " in library " + library->m_path + ": " +
                  (e != nullptr ? std::string(e) : std::string("the symbol's value is null")));
    }
    return fn;
}

const char* thr_drl_get_error() { return s_last_error.c_str(); }

void thr_drl_unload(THR_DRL_LIBRARY* library) {
    if (library == nullptr) return;
    dlclose(library->m_handle);
    delete library;
}

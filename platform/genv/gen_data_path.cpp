// The installation's data directories (see gen_data_path.h).
#include "platform/genv/gen_data_path.h"

#include <dlfcn.h>

#include <climits>
#include <cstdlib>

#include "platform/fio/fio_path.h"

namespace {

// The directory of the library that holds this function; "" when unknown.
std::string platform_library_directory() {
    Dl_info info{};
    // dladdr finds the loaded file that contains an address, so the function named here must be
    // one linked into this library. It returns 0 on failure.
    if (dladdr(reinterpret_cast<void*>(&gen_get_unshipped_data_fullpath), &info) == 0 || info.dli_fname == nullptr) {
        return std::string();
    }
    char resolved[PATH_MAX];
    // Resolving symbolic links gives the folder of the real file, where the data folders lie, not
    // that of a link to it. If that fails, the name as loaded is used.
    std::string const file = realpath(info.dli_fname, resolved) != nullptr ? resolved : info.dli_fname;
    std::string::size_type const slash = file.rfind('/');
    // "/opt/app/lib/libx.so" gives "/opt/app/lib", without the slash.
    return slash == std::string::npos ? std::string() : file.substr(0, slash);
}

}  // namespace

std::string gen_get_unshipped_data_fullpath() {
    const char* const env = std::getenv("DD_UNSHIPPED_DATA_DIR");
    // A variable that is set but empty counts as not set.
    if (env != nullptr && *env != '\0') return FIO_PATH(env).fullpath();
    return FIO_PATH(platform_library_directory(), "unshipped").fullpath();
}

std::string gen_get_ddb_data_fullpath() {
    const char* const env = std::getenv("DD_DDB_DATA_DIR");
    if (env != nullptr && *env != '\0') return FIO_PATH(env).fullpath();
    return FIO_PATH(platform_library_directory(), "ddb").fullpath();
}

std::string gen_get_debug_ddb_data_fullpath() {
    const char* const env = std::getenv("DD_DEBUG_DDB_DATA_DIR");
    if (env != nullptr && *env != '\0') return FIO_PATH(env).fullpath();
    return FIO_PATH(platform_library_directory(), "ddb_debug").fullpath();
}

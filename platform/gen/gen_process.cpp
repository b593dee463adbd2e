// Process-level helpers: program file name and date/time text.
#include "platform/gen/gen_process.h"

#include <errno.h>  // program_invocation_short_name (glibc)
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <optional>
#include <string_view>

namespace {

std::string read_module_filename() {
    char buffer[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    std::string path;
    if (n > 0) {
        path.assign(buffer, static_cast<std::size_t>(n));
        // An executable replaced while running reads "<path> (deleted)".
        constexpr std::string_view deleted = " (deleted)";
        if (path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0) {
            path.resize(path.size() - deleted.size());
        }
    } else if (program_invocation_name != nullptr) {
        path = program_invocation_name;
    }
    const auto sep = path.rfind('/');
    return sep == std::string::npos ? path : path.substr(sep + 1);
}

}  // namespace

const char* gen_get_module_filename() {
    // DD_MODULE_FILENAME, when set before the first call, stands for the
    // executable's name (tests of code that behaves by program name).
    static const std::string* s_name = [] {
        const char* forced = std::getenv("DD_MODULE_FILENAME");
        return new std::string(forced != nullptr ? std::string(forced) : read_module_filename());
    }();  // never destroyed
    return s_name->c_str();
}

bool gen_get_is_velmora_exe() { return std::strcmp(gen_get_module_filename(), "velmora") == 0; }

namespace {
std::mutex s_date_mutex;
std::optional<std::string> s_date_override;
}  // namespace

void gen_set_current_date_and_time_for_test(const char* text) {
    std::lock_guard<std::mutex> lock(s_date_mutex);
    if (text != nullptr)
        s_date_override = std::string(text);
    else
        s_date_override.reset();
}

std::string gen_get_current_date_and_time() {
    {
        std::lock_guard<std::mutex> lock(s_date_mutex);
        if (s_date_override) return *s_date_override;
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (::localtime_r(&now, &local) == nullptr) return std::string();
    char text[64];
    const std::size_t n = std::strftime(text, sizeof text, "%a %b %e %H:%M:%S %Y", &local);
    return std::string(text, n);
}

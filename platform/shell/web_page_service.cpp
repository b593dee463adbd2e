// The suite's web-page library, found by name (libweb_page_service.so):
// opens a web address or a local file in the browser. There is no browser here: each
// address asked for is recorded for the tests (web_page_service_url_count,
// web_page_service_url). Built twice, once without its function
// (WEB_PAGE_SERVICE_WITHOUT_FUNCTION), for the callers' tests of a library
// that lacks it.
#include <mutex>
#include <string>
#include <vector>

namespace {

std::mutex s_mutex;
std::vector<std::string>& web_page_urls() {
    static std::vector<std::string> s_urls;
    return s_urls;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int web_page_service_url_count() {
    std::lock_guard lock(s_mutex);
    return static_cast<int>(web_page_urls().size());
}

// The address of call `index` (0 the first); "" out of range. Valid until the next call.
__attribute__((visibility("default"))) const char* web_page_service_url(int index) {
    std::lock_guard lock(s_mutex);
    static std::string s_url;
    s_url = index >= 0 && static_cast<size_t>(index) < web_page_urls().size() ? web_page_urls()[index] : "";
    return s_url.c_str();
}

#ifndef WEB_PAGE_SERVICE_WITHOUT_FUNCTION
__attribute__((visibility("default"))) void ictq_dyn_locate_to_web_page_based_on_url(const char* url) {
    std::lock_guard lock(s_mutex);
    web_page_urls().emplace_back(url != nullptr ? url : "");
}

// Shows a local file; recorded as the addresses are.
__attribute__((visibility("default"))) void ictq_dyn_locate_to_local_file_based_on_url(const char* file) {
    std::lock_guard lock(s_mutex);
    web_page_urls().emplace_back(file != nullptr ? file : "");
}
#endif

}  // extern "C"

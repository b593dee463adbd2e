// The suite's help library, found by name (libhelp_service.so): shows the
// help topic of a dialog. There is no help viewer here: each topic asked
// for is recorded for the tests (help_service_topic_count,
// help_service_topic). Built twice, once without its function
// (HELP_SERVICE_WITHOUT_FUNCTION), for the callers' tests of a library that
// lacks it.
#include <mutex>
#include <string>
#include <vector>

namespace {

std::mutex s_mutex;
std::vector<std::string>& help_topics() {
    static std::vector<std::string> s_topics;
    return s_topics;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int help_service_topic_count() {
    std::lock_guard lock(s_mutex);
    return static_cast<int>(help_topics().size());
}

// The topic of call `index` (0 the first); "" out of range. Valid until the next call.
__attribute__((visibility("default"))) const char* help_service_topic(int index) {
    std::lock_guard lock(s_mutex);
    static std::string s_topic;
    s_topic = index >= 0 && static_cast<size_t>(index) < help_topics().size() ? help_topics()[index] : "";
    return s_topic.c_str();
}

#ifndef HELP_SERVICE_WITHOUT_FUNCTION
__attribute__((visibility("default"))) void hlpq_dyn_show_context_impl(const char* topic) {
    std::lock_guard lock(s_mutex);
    help_topics().emplace_back(topic != nullptr ? topic : "");
}
#endif

}  // extern "C"

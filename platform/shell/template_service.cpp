// The suite's template library, found by name (libtemplate_service.so):
// shows the logic-analyser template dialog over a parent widget. There is no
// dialog here: each call is recorded ("parent" or "no parent") for the tests
// (template_service_call_count, template_service_call). Built twice, once
// without its function (TEMPLATE_SERVICE_WITHOUT_FUNCTION), for the callers'
// tests of a library that lacks it.
#include <mutex>
#include <string>
#include <vector>

namespace {

std::mutex s_mutex;
std::vector<std::string>& template_calls() {
    static std::vector<std::string> s_calls;
    return s_calls;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int template_service_call_count() {
    std::lock_guard lock(s_mutex);
    return static_cast<int>(template_calls().size());
}

// The record of call `index` (0 the first); "" out of range. Valid until the next call.
__attribute__((visibility("default"))) const char* template_service_call(int index) {
    std::lock_guard lock(s_mutex);
    static std::string s_call;
    s_call = index >= 0 && static_cast<size_t>(index) < template_calls().size() ? template_calls()[index] : "";
    return s_call.c_str();
}

#ifndef TEMPLATE_SERVICE_WITHOUT_FUNCTION
__attribute__((visibility("default"))) void sedq_dyn_template_dlg(void* parent) {
    std::lock_guard lock(s_mutex);
    template_calls().emplace_back(parent != nullptr ? "parent" : "no parent");
}
#endif

}  // extern "C"

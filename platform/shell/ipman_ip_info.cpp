// The IP manager stand-in: records set by tests, every request recorded
// (see ipman_ip_info.h).
#include "platform/shell/ipman_ip_info.h"

#include <map>
#include <mutex>

const char* const IPMAN_NA_STR = "N/A";
const char* const IPMAN_KSYS_STR = "Ksys";
const char* const IPMAN_KSYS_PP_STR = "Ksys PP";
const char* const IPMAN_KSYS_SA_STR = "Ksys SA";
const char* const IPMAN_KSYS_PP_SA_STR = "Ksys PP SA";
const char* const IPMAN_TOLVANE_STR = "Tolvane";
const char* const IPMAN_PLAT_BUILDER_STR = "Platform Builder";
const char* const IPMAN_KSYS_SYS_STR = "Ksys System";
const char* const IPMAN_PLAT_BUILDER_SYS_STR = "Platform Builder System";

IPMAN_IP_INFO::IPMAN_IP_INFO()
    : m_tool_name(IPMAN_NA_STR),
      m_version(IPMAN_NA_STR),
      m_generator(IPMAN_NA_STR),
      m_entity_name(IPMAN_NA_STR),
      m_parent_entity_name(IPMAN_NA_STR) {}

namespace {

struct IPMAN_STATE {
    std::mutex m_mutex;
    std::vector<IPMAN_IP_INFO> m_infos;
    std::vector<IPMAN_IP_INFO> m_refreshed;
    std::vector<std::string> m_calls;
    std::map<std::string, IPMAN_FAIL_REGEN_TYPE> m_invalid;
    std::map<std::string, bool> m_editable;
    std::map<std::string, std::pair<bool, std::string>> m_launchable;
    std::string m_report_name = "ipregen";
    bool m_null = false;
};

IPMAN_STATE& ipman_state() {
    static IPMAN_STATE s_state;
    return s_state;
}

void ipman_record(const std::string& call) {
    IPMAN_STATE& state = ipman_state();
    std::lock_guard<std::mutex> lock(state.m_mutex);
    state.m_calls.push_back(call);
}

}  // namespace

IPMAN_IP_INFO_MANAGER* IPMAN_IP_INFO_MANAGER::get_ip_info_manager() {
    static IPMAN_IP_INFO_MANAGER s_manager;
    return ipman_state().m_null ? nullptr : &s_manager;
}

void IPMAN_IP_INFO_MANAGER::get_ip_info_lists(std::list<IPMAN_IP_INFO>& auto_regen, std::list<IPMAN_IP_INFO>& listed,
                                              std::list<IPMAN_IP_INFO>& rest) {
    ipman_record("get_ip_info_lists");
    auto_regen.clear();
    listed.clear();
    rest.clear();
    IPMAN_STATE& state = ipman_state();
    std::lock_guard<std::mutex> lock(state.m_mutex);
    // An IP that is not up to date is listed; the others need nothing.
    for (const IPMAN_IP_INFO& info : state.m_infos) (info.m_ip_state == 9 ? rest : listed).push_back(info);
}

void IPMAN_IP_INFO_MANAGER::get_all_ip_infos(std::list<IPMAN_IP_INFO>& out) {
    ipman_record("get_all_ip_infos");
    IPMAN_STATE& state = ipman_state();
    std::lock_guard<std::mutex> lock(state.m_mutex);
    out.assign(state.m_infos.begin(), state.m_infos.end());
}

void IPMAN_IP_INFO_MANAGER::refresh_ip_infos(bool force) {
    ipman_record(std::string("refresh_ip_infos ") + (force ? "1" : "0"));
    IPMAN_STATE& state = ipman_state();
    std::lock_guard<std::mutex> lock(state.m_mutex);
    if (!state.m_refreshed.empty()) state.m_infos = std::move(state.m_refreshed);
    state.m_refreshed.clear();
}

void IPMAN_IP_INFO_MANAGER::mark_ip_regenerated(const std::string& source_file) {
    ipman_record("mark_ip_regenerated " + source_file);
    IPMAN_STATE& state = ipman_state();
    std::lock_guard<std::mutex> lock(state.m_mutex);
    for (IPMAN_IP_INFO& info : state.m_infos)
        if (info.m_source_file == source_file) info.m_regen_result = 2;
}

void IPMAN_IP_INFO_MANAGER::set_ip_regen_failure(const std::string& source_file, const std::string& message) {
    ipman_record("set_ip_regen_failure " + source_file + " " + message);
    IPMAN_STATE& state = ipman_state();
    std::lock_guard<std::mutex> lock(state.m_mutex);
    for (IPMAN_IP_INFO& info : state.m_infos)
        if (info.m_source_file == source_file) {
            info.m_regen_result = 3;
            info.m_status_message = message;
        }
}

void IPMAN_IP_INFO_MANAGER::register_opened_system(const std::string& generation_file) {
    ipman_record("register_opened_system " + generation_file);
}

std::string IPMAN_IP_INFO_MANAGER::get_regen_report_name() {
    ipman_record("get_regen_report_name");
    IPMAN_STATE& state = ipman_state();
    std::lock_guard<std::mutex> lock(state.m_mutex);
    return state.m_report_name;
}

int IPMAN_IP_INFO_MANAGER::check_is_valid_variation_file(const std::string& path, IPMAN_FAIL_REGEN_TYPE& type) {
    ipman_record("check_is_valid_variation_file " + path);
    IPMAN_STATE& state = ipman_state();
    std::lock_guard<std::mutex> lock(state.m_mutex);
    auto found = state.m_invalid.find(path);
    if (found == state.m_invalid.end()) return 0;
    type = found->second;
    return 1;
}

void IPMAN_IP_INFO_MANAGER::set_ip_infos_for_test(std::vector<IPMAN_IP_INFO> infos) {
    IPMAN_STATE& state = ipman_state();
    std::lock_guard<std::mutex> lock(state.m_mutex);
    state.m_infos = std::move(infos);
}

void IPMAN_IP_INFO_MANAGER::set_refreshed_ip_infos_for_test(std::vector<IPMAN_IP_INFO> infos) {
    IPMAN_STATE& state = ipman_state();
    std::lock_guard<std::mutex> lock(state.m_mutex);
    state.m_refreshed = std::move(infos);
}

void IPMAN_IP_INFO_MANAGER::set_null_manager_for_test(bool null) { ipman_state().m_null = null; }

void IPMAN_IP_INFO_MANAGER::set_regen_report_name_for_test(const std::string& name) {
    IPMAN_STATE& state = ipman_state();
    std::lock_guard<std::mutex> lock(state.m_mutex);
    state.m_report_name = name;
}

void IPMAN_IP_INFO_MANAGER::set_invalid_variation_file_for_test(const std::string& path, IPMAN_FAIL_REGEN_TYPE type) {
    IPMAN_STATE& state = ipman_state();
    std::lock_guard<std::mutex> lock(state.m_mutex);
    state.m_invalid[path] = type;
}

std::vector<std::string> IPMAN_IP_INFO_MANAGER::calls_for_test() {
    IPMAN_STATE& state = ipman_state();
    std::lock_guard<std::mutex> lock(state.m_mutex);
    return state.m_calls;
}

void IPMAN_IP_INFO_MANAGER::reset_for_test() {
    IPMAN_STATE& state = ipman_state();
    std::lock_guard<std::mutex> lock(state.m_mutex);
    state.m_infos.clear();
    state.m_refreshed.clear();
    state.m_calls.clear();
    state.m_invalid.clear();
    state.m_editable.clear();
    state.m_launchable.clear();
    state.m_report_name = "ipregen";
    state.m_null = false;
}

bool IPMAN_UTILS::is_ksys_editable_file(const std::string& path) {
    ipman_record("is_ksys_editable_file " + path);
    IPMAN_STATE& state = ipman_state();
    std::lock_guard<std::mutex> lock(state.m_mutex);
    auto found = state.m_editable.find(path);
    return found == state.m_editable.end() || found->second;
}

bool IPMAN_UTILS::is_variation_file_launchable(const std::string& path, std::string& detail) {
    ipman_record("is_variation_file_launchable " + path);
    IPMAN_STATE& state = ipman_state();
    std::lock_guard<std::mutex> lock(state.m_mutex);
    auto found = state.m_launchable.find(path);
    if (found == state.m_launchable.end()) return true;
    detail = found->second.second;
    return found->second.first;
}

void IPMAN_UTILS::set_ksys_editable_for_test(const std::string& path, bool editable) {
    IPMAN_STATE& state = ipman_state();
    std::lock_guard<std::mutex> lock(state.m_mutex);
    state.m_editable[path] = editable;
}

void IPMAN_UTILS::set_launchable_for_test(const std::string& path, bool launchable, const std::string& detail) {
    IPMAN_STATE& state = ipman_state();
    std::lock_guard<std::mutex> lock(state.m_mutex);
    state.m_launchable[path] = {launchable, detail};
}

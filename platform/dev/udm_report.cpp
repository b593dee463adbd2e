// The design-intent dashboard stand-in (see udm_report.h).
#include "platform/dev/udm_report.h"

void UDM_DI_DASHBOARD::register_rule(std::string_view name) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // emplace leaves an existing entry alone, so registering a name again keeps the status it
    // already has.
    m_rules.emplace(std::string(name), -1);
}

bool UDM_DI_DASHBOARD::has_rule(std::string_view name) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    // std::less<> lets the map compare a string_view directly, without building a std::string.
    return m_rules.find(name) != m_rules.end();
}

void UDM_DI_DASHBOARD::set_rule_status(std::string_view name, int status) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Uses find because operator[] would register a missing name.
    const auto it = m_rules.find(name);
    if (it != m_rules.end()) it->second = status;
}

int UDM_DI_DASHBOARD::get_rule_status(std::string_view name) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_rules.find(name);
    return it == m_rules.end() ? -1 : it->second;
}

void UDM_DI_DASHBOARD::clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_rules.clear();
}

UDM_DI_DASHBOARD& UDM_REPORT::get_di_dashboard() {
    // Built on the first call; the language runs this initialization once even when threads race.
    static UDM_DI_DASHBOARD s_dashboard;
    return s_dashboard;
}

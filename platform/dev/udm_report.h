// The report database's design-intent dashboard (stand-in): named rules that
// a check registers and whose status (0 passed, 1 failed) the checks set.
// Setting the status of a rule the dashboard does not have changes nothing.
//
//     UDM_DI_DASHBOARD& board = UDM_REPORT::get_di_dashboard();
//     board.register_rule("LIB_ARC_IN_DIFFERENT_OPERATING_CONDITIONS_SHOULD_BE_IDENTICAL");
//     board.set_rule_status("LIB_ARC_IN_DIFFERENT_OPERATING_CONDITIONS_SHOULD_BE_IDENTICAL", 1);
//     board.get_rule_status(name);   // 1; -1 for a rule without status or not registered
//
// One dashboard per process; thread-safe.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <string_view>

class UDM_DI_DASHBOARD {
  public:
    void register_rule(std::string_view name);
    bool has_rule(std::string_view name) const;
    void set_rule_status(std::string_view name, int status);
    int get_rule_status(std::string_view name) const;
    // Forgets every rule.
    void clear();

  private:
    mutable std::mutex m_mutex;
    std::map<std::string, int, std::less<>> m_rules;  // status -1 until set
};

class UDM_REPORT {
  public:
    static UDM_DI_DASHBOARD& get_di_dashboard();
};

// DCALC_TOOL_REPORTING: findings the delay calculation files while it works
// (nets whose parasitic annotation is incomplete), kept per tag and printed
// on request. One store per process; it records and prints nothing unless
// the setting dcalc_enable_reporting (read once at load) is on.
//
//     DCALC_TOOL_REPORTING::get_instance().add_entry("PARASITICS", DCALC_REPORTING_MSG_INCOMPLETE_NET_ANNOTATION,
//                                                    {"17", "top/a (top level)", "top/u/z (driver)"});
//     DCALC_TOOL_REPORTING::get_instance().report_tag("PARASITICS");
//
// One thread at a time files findings and prints reports.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "ktl/ktl_hash_lite_sys.h"

enum DCALC_REPORTING_MSG : std::int32_t {
    DCALC_REPORTING_MSG_INCOMPLETE_NET_ANNOTATION = 0,
};

// One finding.
struct DCLAC_TOOL_REPORTING_MSG {
    DCALC_REPORTING_MSG m_type;
    std::vector<std::string> m_texts;
};

class DCALC_TOOL_REPORTING {
  public:
    static DCALC_TOOL_REPORTING& get_instance();

    // Appends a finding to the tag's list (nothing while reporting is off).
    void add_entry(const std::string& tag, DCALC_REPORTING_MSG type, std::initializer_list<std::string> texts);
    // Prints the tag's findings on standard output (nothing while reporting is off).
    void report_tag(const std::string& tag);

  private:
    DCALC_TOOL_REPORTING() = default;

    KTL_HASH_LITE<std::string, std::vector<std::unique_ptr<DCLAC_TOOL_REPORTING_MSG>>> m_tag_messages;
};

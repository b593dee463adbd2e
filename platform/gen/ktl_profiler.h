// A profiling scope (stand-in for the suite's): opens a profiling bin of the
// general utilities (gen_profile_bins.h) for its lifetime.
//
//     {
//         KTL_PROFILER profile("TDB", "tdb_xml_write", 0xFFFFFFFFu, true);
//         ...                                     // accounted under ("TDB", "tdb_xml_write")
//     }                                           // closed here, also on a throw
//
// `limit` is the bin's nesting limit (values beyond the bins' int range mean
// "always accounted"); a scope made with `enabled` false opens nothing.
#pragma once

#include "platform/gen/gen_profile_bins.h"

#include <climits>

class KTL_PROFILER {
  public:
    KTL_PROFILER(const char* module, const char* name, unsigned limit = 0xFFFFFFFFu, bool enabled = true)
        : m_name(enabled ? name : nullptr) {
        if (m_name == nullptr) return;
        GEN_PROFILE_BINS::open_with_tag(module, m_name, limit > INT_MAX ? INT_MAX : static_cast<int>(limit), nullptr);
    }
    ~KTL_PROFILER() {
        if (m_name != nullptr) GEN_PROFILE_BINS::close(m_name);
    }
    KTL_PROFILER(const KTL_PROFILER&) = delete;
    KTL_PROFILER& operator=(const KTL_PROFILER&) = delete;

  private:
    const char* m_name;
};

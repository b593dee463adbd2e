// Profiling bins of the general utilities (stand-in for the suite's profiler).
//
// Model
// -----
// A bin is a named stretch of work, identified by a module and a tag
// ("CDB_ATOM", "CDB_ATOM_NETLIST::cache_names"). Code opens a bin before the
// stretch and closes it by its tag on every way out:
//
//     GEN_PROFILE_BINS::open_with_tag("TDB", "TDB Netlist Write", 0x7fffffff, nullptr);
//     ...
//     GEN_PROFILE_BINS::close("TDB Netlist Write");
//
// or with the scope helper below, which closes on every return and on a throw:
//
//     GEN_PROFILE_BIN_SCOPE bin("DCALC", "DCALC BUILD PINS");
//
// - Each thread has its own stack of open bins; `gen_profile_bin_get_current_bin`
//   answers the tag of the calling thread's innermost open bin, or null.
// - A process-wide table accumulates, per (module, tag), how many times the bin
//   was opened and closed (calls) and the wall time spent inside it (seconds).
//   A bin opened again while an opening of the same bin is still open on the
//   same thread (recursion) adds a call but not its time, so time is never
//   counted twice. `GEN_PROFILE_BINS::report()` reads the table.
// - `close(tag)` closes the calling thread's innermost open bin with that tag.
//   It need not be the innermost bin: the bins opened inside it stay open. A
//   tag with no open bin is ignored. Nothing here is fatal.
// - `limit` is the deepest nesting level at which an opening is accounted:
//   level 1 is a bin opened with no other bin open on its thread. An opening
//   deeper than its limit is still pushed (it is the current bin and is closed
//   as usual) but adds nothing to the table. The system passes 0x7fffffff:
//   always accounted.
// - The fourth argument is an extra text the system passes along (null or a
//   tag); it is not used here.
// - Null module or tag texts count as "". Tag texts returned by this service
//   live as long as the process.
// - Thread-safe. Bins still open when their thread ends are dropped unaccounted.
//   Once a thread's own stack is destroyed (for the main thread: before the
//   static objects, whose destructors may still open bins), opening and
//   closing bins on it does nothing and nothing is counted.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gen/gen_fwd.h"

// One row of the process-wide table.
struct GEN_PROFILE_BIN_RECORD {
    std::string m_module;
    std::string m_tag;
    std::uint64_t m_calls = 0;  // accounted openings that were closed
    double m_seconds = 0.0;     // wall time inside the bin (outermost openings per thread)
};

class GEN_PROFILE_BINS {
  public:
    static void open_with_tag(const char* module, const char* tag, int limit = 0x7fffffff, const char* extra = nullptr);
    static void close(const char* tag);

    // The table, ordered by module then tag; bins opened but never closed show 0 calls.
    static std::vector<GEN_PROFILE_BIN_RECORD> report();
    // The row of one bin; a zero row (with the names) when the bin is unknown.
    static GEN_PROFILE_BIN_RECORD find(const char* module, const char* tag);
    // How many bins the calling thread has open.
    static std::size_t open_depth();
};

// Opens a bin for its lifetime (limit 0x7fffffff).
class GEN_PROFILE_BIN_SCOPE {
  public:
    GEN_PROFILE_BIN_SCOPE(const char* module, const char* tag);
    ~GEN_PROFILE_BIN_SCOPE();
    GEN_PROFILE_BIN_SCOPE(const GEN_PROFILE_BIN_SCOPE&) = delete;
    GEN_PROFILE_BIN_SCOPE& operator=(const GEN_PROFILE_BIN_SCOPE&) = delete;

  private:
    const char* m_tag;  // the service's own copy of the tag
};

// The tag of the calling thread's innermost open bin, or null when none is open.
const char* gen_profile_bin_get_current_bin();

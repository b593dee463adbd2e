// Memory-accounting scopes: the stand-in for the suite's memory service.
//
// Model
// -----
// Every source unit of the system opens one memory-accounting scope named by
// its library's module tag ("CDB_ATOM", "TDB", "DCALC", ...) when the library
// is loaded, and closes it at process exit:
//
//     static MEM_INITIALIZER s_mem_initializer("CDB_ATOM");
//
// In the suite a scope attributes the unit's allocations to its module. Here a
// scope counts, nothing more: the registry knows, per tag, how many scopes are
// alive (constructed and not yet destroyed), and how many there are in all.
// Tests and the tool read the counts to prove that the load-time registration
// of a library really ran.
//
// Ownership and invariants
// ------------------------
// - A scope does not own its tag text: the registry copies the tag the first
//   time it sees it and keeps the copy for the life of the process. A scope
//   holds a pointer to its tag's counter, so destruction does no look-up.
// - The registry is a function-local singleton that is created on first use and
//   never destroyed: static scopes of many libraries are destroyed at exit in
//   any order, and each of them must still find its counter.
// - Construction and destruction are thread-safe (the registry's map is guarded
//   by a mutex, the counters are atomic), although the system only opens scopes
//   from static initialisers.
// - A null tag counts under the empty tag "".
// - Scopes are neither copied nor moved: one scope is one registration.
//
// The chunk allocator of the memory service (`MEM_UTILS_CHUNK_ALLOC`) belongs
// with the persistence service and is not part of this header.
#pragma once

#include <cstddef>

#include "platform/mem/mem_fwd.h"

class MEM_INITIALIZER {
  public:
    // Opens a scope for `module_tag` (null counts as "").
    explicit MEM_INITIALIZER(const char* module_tag);
    // Closes the scope: its tag's live count drops by one.
    ~MEM_INITIALIZER();

    MEM_INITIALIZER(const MEM_INITIALIZER&) = delete;
    MEM_INITIALIZER& operator=(const MEM_INITIALIZER&) = delete;

    // The registry's copy of the tag; valid for the life of the process.
    const char* get_module_tag() const;

    // The registry's per-tag record (opaque outside the memory service).
    struct COUNTER;

  private:
    COUNTER* m_counter;
};

// Live scopes (constructed, not yet destroyed) for `tag` (null means ""); 0 for
// a tag never seen.
std::size_t mem_initializer_count(const char* tag);

// Live scopes over all tags.
std::size_t mem_initializer_total();

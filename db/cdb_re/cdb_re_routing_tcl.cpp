// The routing Tcl package: the record of the store it edits and the
// modification context.
#include "db/cdb_re/cdb_re_routing_tcl.h"

#include "db/cdb_re/cdb_re_routing_sys.h"
#include "platform/mem/mem_initializer.h"

namespace {
// This unit's memory-accounting scope, opened when the library is loaded.
MEM_INITIALIZER s_mem_initializer("CDB_RE");

// The store the package edits; not owned.
CDB_RE_ROUTING* s_routing = nullptr;
}  // namespace

void cdb_re_set_routing_for_tcl_modifications(CDB_RE_ROUTING& routing) { s_routing = &routing; }

CDB_RE_ROUTING* cdb_re_get_routing_for_tcl_modifications() noexcept { return s_routing; }

void cdb_re_clear_routing_for_tcl_modifications() noexcept { s_routing = nullptr; }

void cdb_re_forget_routing_for_tcl_modifications(const CDB_RE_ROUTING* routing) noexcept {
    if (s_routing == routing) s_routing = nullptr;
}

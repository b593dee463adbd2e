// The routing Tcl package's record of the routing store it may edit, and its
// modification context (inside the library only).
//
// Partition merging records the store that received the merged partition;
// `initialize_routing_modifications` opens a modification context over the
// recorded store. The record owns nothing. A store being destroyed first drops
// an open context opened on it, then clears the record when it names it, so
// the package never reaches a destroyed store.
#pragma once

class CDB_RE_ROUTING;

// Records `routing` as the store the package edits; a later call replaces the
// record. An open modification context keeps the store it opened with.
void cdb_re_set_routing_for_tcl_modifications(CDB_RE_ROUTING& routing);
// The recorded store, or null.
CDB_RE_ROUTING* cdb_re_get_routing_for_tcl_modifications() noexcept;
// Clears the record (a failed merge leaves nothing the package may edit).
void cdb_re_clear_routing_for_tcl_modifications() noexcept;
// Called by the store's destructor: drops an open context opened on `routing`
// and clears the record when it names `routing`.
void cdb_re_forget_routing_for_tcl_modifications(const CDB_RE_ROUTING* routing) noexcept;

// The routing Tcl package's record of the routing store it may edit, its
// modification context, the node names its commands print and accept, and
// its command procedures (inside the library only).
//
// Model
// -----
// - Partition merging records the store that received the merged partition
//   (cdb_re_set_routing_for_tcl_modifications); the record owns nothing.
//   `initialize_routing_modifications` opens a modification context
//   (CDB_RE_ROUTING_TCL_DATA) over the recorded store and the current
//   device's routing graph; `finalize_routing_modifications` closes it. At
//   most one context exists; one still open at process exit is destroyed then.
// - A store being destroyed first drops an open context opened on it (whose
//   modifier still reports on the store), then clears the record when it
//   names it, so the package never reaches a destroyed store: initialising
//   afterwards fails as in a flow that recorded nothing.
// - Node names (all navigation in the skip view, registers hidden):
//       input-port node    "net <atom hpath> <port symbol>[<literal>]"
//       output-port node   "net <terminal hpath> <port symbol>[<literal>]"
//       routing element    "re <kind>:X<x>Y<y>Z<z>I<index>"   ("re LCELL:X1Y0Z0I3")
//   virtual and routing-register port nodes have no name. With -gid an
//   element is given and printed as its gid, an unsigned decimal number.
//   "re " names are parsed with the kind in any letter case and leading
//   zeros; "net " names resolve through the context's name maps (built once
//   when it opens) and then through the store's terminal maps, so they never
//   point at a stale node.
//
//     cdb_re_set_routing_for_tcl_modifications(routing);       // partition merge
//     // Tcl: initialize_routing_modifications
//     //      get_routing_fanout -node {net top|src_q DB_OPORT_REGOUT[0]}   ;# braces: [0] is no command
//     //      finalize_routing_modifications
//
// Threads: the record, the context and the commands belong to the thread of
// the Tcl interpreter; nothing is locked.
#pragma once

#include <tcl.h>

#include <cstdint>
#include <string>

#include "db/cdb_atom/cdb_atom_fwd.h"
#include "db/cdb_re/cdb_re_fwd.h"
#include "db/cdb_re/cdb_re_routing_modifier.h"
#include "db/cdb_re/cdb_re_tcl_args_auto.h"  // option values, parsing entries, error texts
#include "ktl/ktl_dense_hash.h"
#include "ktl/ktl_hash_lite_sys.h"

class DYGR_ROUTE_INFO;

// ---------------------------------------------------------------- the store record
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

// ---------------------------------------------------------------- the modification context
// What lives between initialize_routing_modifications and
// finalize_routing_modifications. Owns its members, not the store, the
// routing graph or the terminals.
class CDB_RE_ROUTING_TCL_DATA {
  public:
    // Indexes the store's routing elements and names its atom-port nodes
    // (register port nodes and free slots left out). A store with atom-port
    // nodes must be attached ("ports.size() == port_info.size()").
    CDB_RE_ROUTING_TCL_DATA(CDB_RE_ROUTING& routing, const DYGR_ROUTE_INFO& route_info);
    CDB_RE_ROUTING_TCL_DATA(const CDB_RE_ROUTING_TCL_DATA&) = delete;
    CDB_RE_ROUTING_TCL_DATA& operator=(const CDB_RE_ROUTING_TCL_DATA&) = delete;

    // The routing graph of the current device.
    const DYGR_ROUTE_INFO& m_route_info;
    // "cdb_re_routing_tcl_modifications": its flags and the store's m_count
    // record the edits.
    CDB_RE_ROUTING_MODIFIER m_modifier;
    CDB_RE_ROUTING& m_routing;
    // Gid to the node that carries it (the lower node id when two do); kept
    // up to date by the edit commands.
    KTL::DENSE_HASH<unsigned int, int> m_gid_to_node;
    // Names of atom-port nodes to their terminals; never change once built.
    KTL_HASH_LITE<std::string, const CDB_ATOM_ITERM*> m_iterm_by_name;
    KTL_HASH_LITE<std::string, const CDB_ATOM_OTERM*> m_oterm_by_name;
};

// The open modification context, or null.
CDB_RE_ROUTING_TCL_DATA* cdb_re_get_routing_tcl_data() noexcept;

// ---------------------------------------------------------------- node names
// For the package's own command units.
namespace cdb_re_routing_tcl {

// The "net " name of an atom-port node ("Node is not an atom port" otherwise).
std::string get_net_name(const CDB_RE_ROUTING_NODE& node);
// The "re " name of the element of `gid` ("gid != DEV_ILLEGAL_GLOBAL_ID",
// "dygr_is_router_id(gid)", "Invalid element %d").
std::string get_gid_name(std::uint32_t gid, const DYGR_ROUTE_INFO& route_info);
// The gid an "re " name names on the device (the first match of
// "re (\w+):X(\d+)Y(\d+)Z(\d+)I(\d+)" anywhere in `name`, the kind in any
// letter case), or DEV_ILLEGAL_GLOBAL_ID; also for a coordinate above 32 bits.
std::uint32_t get_gid_by_name(const std::string& name, const DYGR_ROUTE_INFO& route_info);
// The node a name names in the context's store, or -1: a "net " name through
// the name maps; with `by_id` a decimal gid (leading white space, digits up to
// the first other character; no digits or a value above 0xFFFFFFFF names
// nothing); else an "re " name.
int get_node_id_from_name(const std::string& name, const CDB_RE_ROUTING_TCL_DATA& data, bool by_id);
// Whether the device connects `driver` to `load` (both gids); reads at most
// twice the shorter of the load's fan-in and the driver's fan-out.
bool is_connected(std::uint32_t driver, std::uint32_t load, const DYGR_ROUTE_INFO& route_info);

}  // namespace cdb_re_routing_tcl

// ---------------------------------------------------------------- commands
// The Tcl command procedures of ::velmora::cdb_re_routing (object words).
// Failures set a text beginning "ERROR: " and answer 1.
int cdb_re_initialize_routing_modifications(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const* objv);
int cdb_re_finalize_routing_modifications(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const* objv);
int cdb_re_get_routing_sources(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const* objv);
int cdb_re_get_routing_sinks(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const* objv);
int cdb_re_get_routing_fanin(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const* objv);
int cdb_re_get_routing_fanout(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const* objv);
// The edit commands (cdb_re_routing_tcl_edit.cpp).
int cdb_re_remove_routing(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const* objv);
int cdb_re_insert_routing(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const* objv);

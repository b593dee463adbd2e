// Forward declarations of the routing library: the routing-element netlist's
// objects, the routing networks and the routing store with its nodes, views
// and editors. Include this from headers that only name them; include the
// model's own header to use them (db/cdb_re/cdb_re.h says which is where).
#pragma once

#include <cstdint>

#include "kgl/kgl_fwd.h"

// ---------------------------------------------------------------- routing-element netlist (cdb_re_netlist.h)
class CDB_RE_NETLIST;
class CDB_RE_OBJECT;
class CDB_RE_ITERM_IMPL;
class CDB_RE_OTERM_IMPL;
class CDB_RE_NODE;
class CDB_RE_ATOM;
class CDB_RE_GENERAL_ATOM;
class CDB_RE_GID_ATOM;
class CDB_RE_CUSTOM_TYPE_GID_ATOM;
class CDB_RE_TERM_ITERATOR;
class CDB_RE_VISITOR;
class CDB_RE_LOCATION;
enum CDB_RE_TYPE : std::int32_t;

// ---------------------------------------------------------------- routing networks (cdb_re_network.h, cdb_re_stitched_network.h)
using CDB_RE_NETWORK = KGL::FOREST<int, int>;
struct CDB_RE_STITCHED_NETWORK_NODE;
using CDB_RE_STITCHED_NETWORK = KGL::FOREST<int, CDB_RE_STITCHED_NETWORK_NODE>;

// ---------------------------------------------------------------- routing store (cdb_re_routing_sys.h)
class CDB_RE_ROUTING;
struct CDB_RE_ROUTING_PAYLOAD;
struct CDB_RE_ROUTING_PORT_INFO;
struct CDB_RE_ROUTING_ATOM_PORTS;
class CDB_RE_ROUTING_NODE;
struct CDB_RE_ROUTING_HIPI_SPLIT;
struct CDB_RE_ROUTING_HIPI_SKIP;
struct CDB_RE_ROUTING_STATE;
class CDB_RE_ROUTING_KEY;
class CDB_RE_ROUTING_MODIFIER;
class CDB_RE_ROUTING_READ_ONLY;
class CDB_RE_SPARSE_ROUTING;
class CDB_RE_ROUTING_INCREMENTAL_DB;
// The power setting of one power tile as the routing model stores it.
enum CDB_PWR_TILE_SETTING_ENUM : std::uint32_t;

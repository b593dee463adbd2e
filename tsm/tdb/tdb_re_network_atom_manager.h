// TDB_RE_NETWORK_ATOM_MANAGER: where the signal of an atom terminal leaves
// or enters its block on the device routing, as a routing-element gid.
//
// One map serves one tree-building run over one routing store: it is built
// on the builder's stack, asked per terminal and discarded at the end of the
// run. It keeps no table of its own; it binds once the current die's
// routing graph, the configuration bundle's port-map database, the
// configuration-to-routing utility and the hyper-register utility, and asks
// them per terminal:
// - an output terminal's gids are the routing elements of the top-level
//   configuration ports its logical port maps to (port-map type 1), or its
//   atom's location when the atom is a hyper-register on a routing element;
// - an input terminal's gid is the routing element of its one mapped port;
//   for a hyper-register atom on a routing element the location itself (the
//   clock input: the location's first clock mux).
// A mapped port without routing element is a "Missing RE GID" internal
// error, or a level-2 debug line with `tdb_disable_missing_re_gid_ie` on.
// With `pti_dump_re_networks` (or `pti_super_debug`) on, every map writes
// the routing store to "pti_re_networks_<n>.echo", n counting from 0 per
// process. Settings are read once when the library is loaded.
#pragma once

#include "platform/dev/dev_fwd.h"

#include <cstdint>
#include <memory>
#include <vector>

class CDB_ATOM_ITERM;
class CDB_ATOM_OTERM;
class CDB_RE_ROUTING;
class CUT_DEV_DYGR_DBCM_UTIL;
class DBCM_DEVICE;
class DYGR_DIE_INFO;
class DYGR_PLACE_INFO;
class DYGR_ROUTE_INFO;
class U2B2_PORT_MAP_DB;
namespace HIPI {
class UTIL;
}

class TDB_RE_NETWORK_ATOM_MANAGER {
  public:
    TDB_RE_NETWORK_ATOM_MANAGER(const CDB_RE_ROUTING& routing, bool is_pre_route, bool has_dem_res);
    ~TDB_RE_NETWORK_ATOM_MANAGER();
    TDB_RE_NETWORK_ATOM_MANAGER(const TDB_RE_NETWORK_ATOM_MANAGER&) = delete;
    TDB_RE_NETWORK_ATOM_MANAGER& operator=(const TDB_RE_NETWORK_ATOM_MANAGER&) = delete;

    // Fills `gids` with the gids where the output terminal's signal leaves
    // its block; true when the terminal has a port mapping (even one whose
    // gid is missing) or sits on a hyper-register routing element.
    bool get_re_gid_from_atom_oterm(const CDB_ATOM_OTERM* oterm, std::vector<unsigned>& gids) const;
    // The gid where the input terminal's signal enters its block, or all ones.
    unsigned get_re_gid_from_atom_iterm(const CDB_ATOM_ITERM* iterm) const;
    // Whether the routing graph calls `gid` a hyper-register routing element.
    bool is_routing_hipi_gid(unsigned gid) const;

    const CDB_RE_ROUTING& get_routing() const { return m_routing; }
    const DYGR_ROUTE_INFO* get_route_info() const { return m_route_info; }
    DEV_FAMILY_ENUM get_family() const { return m_family; }
    bool has_dem_res() const { return m_has_dem_res; }

  private:
    // The gid of a mapped configuration port; all ones for none.
    unsigned port_gid(std::uint64_t port) const;

    const CDB_RE_ROUTING& m_routing;
    const DYGR_DIE_INFO* m_die_info = nullptr;
    const DYGR_ROUTE_INFO* m_route_info = nullptr;
    const DYGR_PLACE_INFO* m_place_info = nullptr;
    const DBCM_DEVICE* m_dbcm_device = nullptr;
    const U2B2_PORT_MAP_DB* m_u2b2_port_map = nullptr;
    DEV_FAMILY_ENUM m_family{};
    bool m_is_pre_route = false;
    bool m_has_dem_res = false;
    std::shared_ptr<CUT_DEV_DYGR_DBCM_UTIL> m_dygr_dbcm_util;
    std::shared_ptr<HIPI::UTIL> m_hipi_util;
};

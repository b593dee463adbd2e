// The port map of the configuration-translation core: which configuration
// ports (64-bit port ids of the configuration model) the atom terminals of
// a design are mapped to, and the port identity under which an output
// terminal is configured.
//
// The map is filled by the configuration translation, outside this system;
// this is the interface its users call. A configuration port id is turned
// into a routing element by CUT_DEV_DYGR_DBCM_UTIL::get_top_level_dygr_port_gid
// (platform/cut/cut_dev_dygr_dbcm_util.h).
//
//     for (std::uint64_t port : port_map->get_port_ids(iterm, true))
//         DEV_GLOBAL_ID gid = dbcm_util->get_top_level_dygr_port_gid(port);
//     U2B2_OPORT_IDENTITY id = port_map->get_oport_identity(atom, oterm);
//
// All queries are const; a terminal the map does not know answers an empty
// list.
#pragma once

#include <cstdint>

#include "ktl/ktl_small_vector.h"
#include "platform/dev/dev_fwd.h"

class CDB_ATOM_NODE;
class CDB_ATOM_ITERM;
class CDB_ATOM_OTERM;

// The port an output terminal is configured as: its output port type and
// literal index.
struct U2B2_OPORT_IDENTITY {
    DB_OUTPUT_PORT_TYPE m_port_type;
    std::int16_t m_literal_index;
};

class U2B2_PORT_MAP_INTERFACE {
  public:
    virtual ~U2B2_PORT_MAP_INTERFACE() = default;
    // The configuration ports of a terminal; `top_level`: ports of the
    // top-level configuration blocks (the only kind routing elements have).
    virtual KTL_SMALL_VECTOR<std::uint64_t> get_port_ids(const CDB_ATOM_ITERM* iterm, bool top_level) const = 0;
    virtual KTL_SMALL_VECTOR<std::uint64_t> get_port_ids(const CDB_ATOM_OTERM* oterm, bool top_level) const = 0;
    // The port identity of output terminal `oterm` of `atom`.
    virtual U2B2_OPORT_IDENTITY get_oport_identity(const CDB_ATOM_NODE* atom, const CDB_ATOM_OTERM* oterm) const = 0;
};

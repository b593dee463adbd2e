// The configuration translators' timing utility of a family: which
// configuration port an atom terminal reaches.
//
//     std::unique_ptr<U2B2_TIMING_UTIL> util = U2B2_TIMING_UTIL::create_util(family);
//     if (util->get_ihc_port_id(lut_input) != -1) ...
//
// On the synthetic die a terminal reaches the pin that its atom's location
// and its port give (DYGR_ROUTE_INFO::get_iport_gid), and the configuration
// port of routing element r is r + 1, as CUT_DEV_DYGR_DBCM_UTIL numbers them.
// Header-only: it reads atom terminals, which the core platform library does
// not link. Its queries are const and safe for concurrent callers.
#pragma once

#include <cstdint>
#include <memory>

#include "db/cdb_atom/cdb_atom_iterm.h"
#include "db/cdb_atom/cdb_atom_node.h"
#include "platform/dev/dev_fwd.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dygr/dygr_route_info.h"

class U2B2_TIMING_UTIL {
  public:
    // The utility of `family` on the current device's routing graph.
    static std::unique_ptr<U2B2_TIMING_UTIL> create_util(DEV_FAMILY_ENUM family) {
        return std::unique_ptr<U2B2_TIMING_UTIL>(
            new U2B2_TIMING_UTIL(family, dygr_get_route_info(DMGR_UTILITY::get_current_device())));
    }

    DEV_FAMILY_ENUM get_family() const { return m_family; }

    // The configuration port id of input terminal `iterm`; -1 when the
    // terminal, its atom or its pin is missing.
    std::int64_t get_ihc_port_id(const CDB_ATOM_ITERM* iterm) const {
        if (iterm == nullptr || m_route_info == nullptr) return -1;
        const CDB_ATOM_NODE* atom = iterm->get_my_node();
        if (atom == nullptr) return -1;
        const DEV_GLOBAL_ID pin = m_route_info->get_iport_gid(static_cast<std::int32_t>(atom->get_location_index()),
                                                              iterm->get_port_type(), iterm->get_literal_index());
        if (pin == DEV_ILLEGAL_GLOBAL_ID || !dygr_is_router_id(pin)) return -1;
        return static_cast<std::int64_t>(dygr_get_router_id_from_gid(pin)) + 1;
    }

  private:
    U2B2_TIMING_UTIL(DEV_FAMILY_ENUM family, const DYGR_ROUTE_INFO* route_info)
        : m_family(family), m_route_info(route_info) {}

    DEV_FAMILY_ENUM m_family;
    const DYGR_ROUTE_INFO* m_route_info;
};

// The link between the configuration model and the routing graph: the
// routing element that a top-level configuration port is, and the
// configuration block that holds a location.
//
// Configuration port ids are 64-bit numbers of the configuration model. On
// the synthetic die they count the routing elements from 1: port id p is the
// element with route-graph id p - 1. Id 0 and ids past the graph name no
// element (DEV_ILLEGAL_GLOBAL_ID).
//
//     std::shared_ptr<CUT_DEV_DYGR_DBCM_UTIL> util = cut_dev_obtain_dygr_dbcm_util(die, dbcm_device);
//     DEV_GLOBAL_ID gid = util->get_top_level_dygr_port_gid(port_id);
//
// The utility keeps a pointer to the die; it must not outlive it.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/dev/dev_fwd.h"

class DBCM_DEVICE;  // the configuration model's device; the synthetic die needs nothing of it

class CUT_DEV_DYGR_DBCM_UTIL {
  public:
    explicit CUT_DEV_DYGR_DBCM_UTIL(const DYGR_DIE_INFO* die) : m_die(die) {}
    // The gid of top-level configuration port `port_id`; DEV_ILLEGAL_GLOBAL_ID for none.
    DEV_GLOBAL_ID get_top_level_dygr_port_gid(std::uint64_t port_id) const;
    // The id of the top-level configuration port of routing element `gid`
    // (the inverse of the above); 0 for none.
    std::uint64_t get_top_level_ihc_port_id(DEV_GLOBAL_ID gid) const;
    // The id of the top-level configuration-block instance that holds location
    // `gid` (a placement block or a routing element); DEV_ILLEGAL_GLOBAL_ID for
    // none. On the synthetic die each configuration block is two columns wide
    // and one row high: the block of tile (x, y) is y * ((columns + 1) / 2) +
    // x / 2, where a placement block's tile is its x/y and a routing element's
    // the tile where it starts.
    DEV_GLOBAL_ID get_top_level_dbcm_instance_id(DEV_GLOBAL_ID gid) const;

  private:
    const DYGR_DIE_INFO* m_die;  // null: no port names an element
};

// A utility for `die` and the configuration device; never null.
std::shared_ptr<CUT_DEV_DYGR_DBCM_UTIL> cut_dev_obtain_dygr_dbcm_util(const DYGR_DIE_INFO* die,
                                                                      const DBCM_DEVICE* device);

// The configuration model's bundle: the chip's configuration data that a
// program has loaded, with its configuration device.
//
// At most one bundle is current per process, none at start. Whoever loads a
// bundle makes it current and clears it again before the bundle goes away:
//
//     DBCM_BUNDLE bundle;
//     DBCM_BUNDLE_SINGLETON::set_bundle(&bundle);
//     const DBCM_DEVICE* device = DBCM_BUNDLE_SINGLETON::get_bundle()->get_device();
//     DBCM_BUNDLE_SINGLETON::set_bundle(nullptr);
//
// The bundle's device is empty unless a loader fills it (dbcm_device.h); the
// configuration-to-routing utilities take it as a token (platform/cut). The
// bundle's port-map database answers from the port map its loader gives it
// (U2B2_PORT_MAP_DB::set_source).
#pragma once

#include "platform/dbcm/dbcm_device.h"
#include "platform/u2b2/u2b2_port_map_db.h"

#include <cstdint>
#include <string>

class DBCM_BUNDLE {
  public:
    const DBCM_DEVICE* get_device() const { return &m_device; }
    const U2B2_PORT_MAP_DB* get_port_map_db() const { return &m_port_map_db; }
    U2B2_PORT_MAP_DB* get_port_map_db() { return &m_port_map_db; }

  private:
    DBCM_DEVICE m_device;
    U2B2_PORT_MAP_DB m_port_map_db;
};

class DBCM_BUNDLE_SINGLETON {
  public:
    // The current bundle; null when none is loaded.
    static DBCM_BUNDLE* get_bundle();
    // Makes `bundle` current (null: none); not owned.
    static void set_bundle(DBCM_BUNDLE* bundle);
};

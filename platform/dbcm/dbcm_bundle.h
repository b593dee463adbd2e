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
// The synthetic device's configuration model holds nothing: its device is a
// token that configuration-to-routing utilities take (platform/cut).
#pragma once

class DBCM_DEVICE {};

class DBCM_BUNDLE {
  public:
    const DBCM_DEVICE* get_device() const { return &m_device; }

  private:
    DBCM_DEVICE m_device;
};

class DBCM_BUNDLE_SINGLETON {
  public:
    // The current bundle; null when none is loaded.
    static DBCM_BUNDLE* get_bundle();
    // Makes `bundle` current (null: none); not owned.
    static void set_bundle(DBCM_BUNDLE* bundle);
};

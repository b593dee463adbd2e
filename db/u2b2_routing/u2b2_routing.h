// Routing-mux configuration translators.
//
// The configuration-translation driver asks this library for the translator
// of the current device's family and drives it over a routed design:
//
//     std::unique_ptr<U2B2_IROUTING> t = U2B2_IROUTING::create_routing(route_info, dbcm_device);
//     t->load_translation();                 // obtains the routing-graph emulator
//     t->traverse(chip, routing, nullptr);   // full run; pass the difference for an incremental one
//     t->disable_unused_routing_muxes(chip);
//
// Model:
// - A translator (U2B2_JD_ROUTING for the jadeon family, U2B2_BR_ROUTING for
//   brambleridge, which forwards the routing work to a JD translator of its
//   own and does the hyper-register settings itself) belongs to the caller
//   of create_routing. It reads the device's routing graph through the
//   emulator obtained by load_translation and writes configuration-block
//   attributes of the chip (DBCM_CHIP) that select each used multiplexer input.
// - Tables (the edge-to-configuration map of the device's mapping database and
//   the clock-driver maps) are read once, at construction, and are read-only
//   afterwards, so the parallel loops share them without locks.
// - Each worker thread walks the routing graph with its own cursors
//   (U2B2_ROUTING_THREAD_LOCAL_DATA); they live until the next
//   load_translation or the translator's end.
// - Settings of the library are read once at load: a change takes effect only
//   in a process that loads the library afterwards.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

class CDB_ATOM_NETLIST;
class CDB_ATOM_NODE;
class CDB_RE_ROUTING;
class CDB_RE_ROUTING_INCREMENTAL_DB;
class DBCM_CHIP;
class DBCM_DEVICE;
class DBCM_INSTANCE;
class DYGR_ROUTE_INFO;
class U2B2_PORT_MAP_DB;

class U2B2_IROUTING {
  public:
    virtual ~U2B2_IROUTING() = default;

    virtual void traverse(DBCM_CHIP& chip, const CDB_RE_ROUTING& routing,
                          const CDB_RE_ROUTING_INCREMENTAL_DB* difference) = 0;
    virtual void enable_routing_mux(DBCM_CHIP& chip, std::uint32_t src_gid, std::uint32_t dst_gid) = 0;
    virtual void set_hipi(DBCM_CHIP& chip, const CDB_ATOM_NETLIST* netlist, const CDB_RE_ROUTING* routing,
                          U2B2_PORT_MAP_DB* port_maps, const std::map<std::uint32_t, CDB_ATOM_NODE*>& atoms_by_id,
                          bool strict_port_maps, bool strict_instances) = 0;
    virtual void unset_hipi(DBCM_CHIP& chip, const CDB_RE_ROUTING_INCREMENTAL_DB* routing_diff) = 0;
    virtual void load_translation() = 0;
    virtual void validate_routing_settings(DBCM_CHIP& chip) = 0;
    virtual void disable_unused_routing_muxes(DBCM_CHIP& chip) = 0;
    virtual bool disable_unused_routing_muxes_for_instance(DBCM_INSTANCE& instance) const = 0;

    // The translator of the current device's family (jadeon: U2B2_JD_ROUTING,
    // brambleridge: U2B2_BR_ROUTING);
    // any other family is an internal error naming it. The BCM namespace
    // accepts the translator's new symbols while it is built, finalized or not.
    static std::unique_ptr<U2B2_IROUTING> create_routing(const DYGR_ROUTE_INFO& route_info,
                                                         const DBCM_DEVICE& dbcm_device);
};

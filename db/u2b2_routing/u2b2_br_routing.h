// The brambleridge routing-mux translator (see u2b2_routing.h for the model).
//
// It does the hyper-register work itself and forwards every other operation
// to a jadeon translator it owns, made with the same route information and
// configuration device:
//   - set_hipi writes, per hyper-register atom, the flop mode of its
//     hyper-register (and of the 6-LUT sister), the clock polarity of the RPI
//     block on its clock and the delay of the clock delay chain, and records
//     the configuration ports of the atom's data input, output and clock;
//   - unset_hipi sets the flop mode of the hyper-register at each unplaced
//     routing edge's destination to FAST_WIRE.
// Routing-settings validation is not done for these families.
//
// Both hyper-register operations resolve each atom or edge on a worker and
// write a chunk's settings into the chip under the translator's mutex, once
// per chunk. The resolution reads the device's unified model (its unfolded
// instances, ports and edges) and the routing graph in a UDM mode (the
// active route-graph kind 1 or 2).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "db/u2b2_routing/u2b2_jd_routing.h"
#include "db/u2b2_routing/u2b2_routing.h"
#include "platform/dbcm/dbcm_chip.h"
#include "platform/dev/dev_fwd.h"
#include "platform/thr/thr_fwd.h"

class CDB_ATOM_NODE;
class CDB_RE_ROUTING;
class CGA_INTERFACE;
class DYGR_PLACE_INFO;
class CUT_DEV_DYGR_DBCM_UTIL;
class DEV_DEVICE;
class DYGR_ROUTE_INFO;
class DYGR_UDM_TRANSLATOR;
class U2B2_TIMING_UTIL;
namespace HIPI {
class UTIL;
}

class U2B2_BR_ROUTING : public U2B2_IROUTING {
  public:
    // The pending settings and port-map records are the JD translator's.
    using HIPI_BCM_ATTRIBUTE = U2B2_JD_ROUTING::HIPI_BCM_ATTRIBUTE;
    using HIPI_PORT_MAPPING = U2B2_JD_ROUTING::HIPI_PORT_MAPPING;

    U2B2_BR_ROUTING(const DYGR_ROUTE_INFO* route_info, const DBCM_DEVICE& dbcm_device);
    ~U2B2_BR_ROUTING() override;
    U2B2_BR_ROUTING(const U2B2_BR_ROUTING&) = delete;
    U2B2_BR_ROUTING& operator=(const U2B2_BR_ROUTING&) = delete;

    void traverse(DBCM_CHIP& chip, const CDB_RE_ROUTING& routing,
                  const CDB_RE_ROUTING_INCREMENTAL_DB* difference) override;
    void enable_routing_mux(DBCM_CHIP& chip, std::uint32_t src_gid, std::uint32_t dst_gid) override;
    void set_hipi(DBCM_CHIP& chip, const CDB_ATOM_NETLIST* netlist, const CDB_RE_ROUTING* routing,
                  U2B2_PORT_MAP_DB* port_maps, const std::map<std::uint32_t, CDB_ATOM_NODE*>& atoms_by_id,
                  bool strict_port_maps, bool strict_instances) override;
    void unset_hipi(DBCM_CHIP& chip, const CDB_RE_ROUTING_INCREMENTAL_DB* routing_diff) override;
    void load_translation() override;
    void validate_routing_settings(DBCM_CHIP& chip) override;
    void disable_unused_routing_muxes(DBCM_CHIP& chip) override;
    bool disable_unused_routing_muxes_for_instance(DBCM_INSTANCE& instance) const override;

    const U2B2_JD_ROUTING& get_jd_routing() const { return *m_jd_routing; }

    // Appends the settings and port-map records of one hyper-register atom
    // (nothing for one in a logic block).
    void append_hipi_atom(DBCM_CHIP& chip, const CDB_ATOM_NODE& atom, const HIPI::UTIL& hipi_util,
                          const U2B2_TIMING_UTIL* timing_util, const CUT_DEV_DYGR_DBCM_UTIL* dbcm_util,
                          const CGA_INTERFACE& cga, const DYGR_PLACE_INFO* place_info, const CDB_RE_ROUTING& routing,
                          bool strict_port_maps, bool strict_instances, std::vector<HIPI_BCM_ATTRIBUTE>& settings,
                          std::vector<HIPI_PORT_MAPPING>& records) const;

  private:
    // Writes the settings into their instances under m_mutex.
    void write_settings(const std::vector<HIPI_BCM_ATTRIBUTE>& settings);

    const DBCM_DEVICE* m_dbcm_device;
    const DYGR_ROUTE_INFO* m_route_info;
    const DEV_DEVICE* m_device;
    THR_MUTEX* m_mutex;
    U2B2_JD_ROUTING* m_jd_routing;
};

// --- Resolution of one hyper-register (used by U2B2_BR_ROUTING) -------------

// The configuration-block instance of routing element `gid`: the instance
// at the path that the element's unfolded instance gives below its IP
// root's uid. On a sparse chip, an element under another IP root than the
// chip's first instance gives the invalid instance.
DBCM_INSTANCE l_get_re_bcm_instance(std::uint32_t gid, DBCM_CHIP& chip, const DYGR_UDM_TRANSLATOR& translator,
                                    const DEV_DEVICE* device);

// (input, output) port names of the mux that `gid` is, for the input the
// routing uses: the source is the parent of `node` (a routing node of `gid`,
// or -1) over a CRF edge, else, with `use_fanin`, the first fan-in of `gid`;
// two empty names without a source.
std::pair<std::string, std::string> l_get_input_output_port_names_for_mux(std::uint32_t gid,
                                                                          const DYGR_UDM_TRANSLATOR& translator,
                                                                          const CDB_RE_ROUTING& routing, int node,
                                                                          const DYGR_ROUTE_INFO* route_info,
                                                                          bool use_fanin);

// The port names and configuration-block instances of one hyper-register
// atom, resolved and checked by the constructor (strict flags: a missing
// name or instance is an internal error; lenient: a debug warning, and an
// instance without a chip is dropped).
struct HIPI_PORTS_AND_INSTS {
    HIPI_PORTS_AND_INSTS(const CDB_ATOM_NODE* atom, const HIPI::UTIL& hipi_util, const U2B2_TIMING_UTIL* timing_util,
                         const CUT_DEV_DYGR_DBCM_UTIL* dbcm_util, const DYGR_UDM_TRANSLATOR& translator,
                         const CDB_RE_ROUTING& routing, DBCM_CHIP& chip, const DYGR_ROUTE_INFO* route_info,
                         const DEV_DEVICE* device, bool strict_port_maps, bool strict_instances);

    std::string m_input_port;
    std::string m_output_port;
    std::string m_clock_port;
    std::optional<DBCM_INSTANCE> m_hipi_instance;
    std::optional<DBCM_INSTANCE> m_rpi_instance;
    std::optional<DBCM_INSTANCE> m_delay_chain_instance;
    std::optional<DBCM_INSTANCE> m_sister_hipi_instance;
};

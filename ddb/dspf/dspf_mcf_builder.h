// DSPF_MCF_BUILDER: fills a new circuit database from an existing one (the
// source) and from the device's routing graph and switch models.
//
// Every routing element of the die gets a circuit in the destination when
// the source holds one for it (copied with its template, RC data and the
// circuits behind its internal buffers) or when every driver of its route
// timing node has a known routing-switch kind (a switch-model circuit: no
// resistors or capacitors, one shared two-node RC data, every terminal at
// circuit node 1 with the switch model of its switch). An element whose kind
// is routed through a sequence of switch kinds gets a chain of circuits, one
// per kind, linked through internal buffers; a second, "rpi", sequence gives
// an alternative circuit recorded in the compressed circuits.
//
//     DSPF_MCF_BUILDER builder;                 // binds the current device
//     builder.add_mcf_circuits(*destination, *source, *compressed);
//
// The destination must be just created (DSPF_WIRE_INFO::create_database),
// the source another database of the same device, and `compressed` the
// "COMPRESSED_CIRCUITS" object kept with the destination. One call per
// destination, in the caller's thread. Every failure is an internal error
// (module "DSPF"); nothing is rolled back.
#pragma once

#include <cstdint>
#include <vector>

#include "ddb/dspf/dspf_wire_info.h"
#include "platform/dev/dev_fwd.h"
#include "platform/kspc/kspc_engine.h"
#include "platform/kspc/kspc_velmora_model_map.h"

class DYGR_DIE_INFO;
class DYGR_ROUTE_INFO;
class DYGR_ROUTE_TIMING_INFO;

class DSPF_MCF_BUILDER : private KSPC_ENGINE {
  public:
    DSPF_MCF_BUILDER();

    void add_mcf_circuits(DSPF_WIRE_INFO& destination, DSPF_WIRE_INFO const& source,
                          DSPF_COMPRESSED_CIRCUITS& compressed_circuits) const;

    // The routing-switch kind of a driver of type `driver_type` at `gid`:
    // types 0 and 2 follow the element kind of `gid`; 0 is no known kind.
    DEV_ROUTING_SWITCH_ENUM get_routing_switch_enum(DEV_ROUTING_SWITCH_ENUM driver_type, unsigned gid) const;
    // Appends the switch sequences of `gid`'s element kind (the main one and
    // the rpi one, possibly empty) to the two lists.
    void get_switch_type_vector_for_gid(unsigned gid, std::vector<DEV_ROUTING_SWITCH_ENUM>& switch_types,
                                        std::vector<DEV_ROUTING_SWITCH_ENUM>& rpi_switch_types) const;

    KSPC_ENGINE const& get_engine() const { return *this; }
    KSPC_VELMORA_MODEL_MAP const& get_model_map() const { return m_kspc_model_map; }

  private:
    KSPC_VELMORA_MODEL_MAP m_kspc_model_map;
    DYGR_DIE_INFO const* m_dygr_die_info = nullptr;
    DYGR_ROUTE_INFO const* m_dygr_route_info = nullptr;
    DYGR_ROUTE_TIMING_INFO const* m_dygr_route_timing_info = nullptr;
};

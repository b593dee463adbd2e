// KSPC_VELMORA_MODEL_MAP: which switch model of the circuit-model engine
// times each routing-switch kind of the device database.
//
// build_mapping reads, for every kind of `ids`, the kind's row of the
// device's routing-switch texts (platform/dev/dev_routing_switch.h): text 1
// names the switch model, found in the engine by its exact name. A kind
// outside 0 .. num_kinds - 1, a missing row or text, or a name the engine
// lacks maps to no model (-1).
//
//     KSPC_VELMORA_MODEL_MAP map;
//     map.build_mapping(engine, 490, 6, ids, info.get_all_string_lists());
//     short model = map.get_kspc_idx_for_velmora_enum(kind, 0);   // -1: none
#pragma once

#include <string>
#include <vector>

#include "platform/dev/dev_fwd.h"

class KSPC_ENGINE;

class KSPC_VELMORA_MODEL_MAP {
  public:
    // Replaces the map. `num_strings` is the number of texts per row.
    void build_mapping(const KSPC_ENGINE& engine, int num_kinds, int num_strings, const std::vector<int>& ids,
                       const std::vector<std::vector<std::string>>& string_lists);
    bool empty() const { return m_models.empty(); }
    // The switch model of `kind` (`variant` 0: the kind's only variant);
    // -1 when it has none or the map does not hold the kind.
    short get_kspc_idx_for_velmora_enum(DEV_ROUTING_SWITCH_ENUM kind, int variant) const;

  private:
    std::vector<short> m_models;
};

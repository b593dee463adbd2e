// The routing-switch kind -> switch model map.
#include "platform/kspc/kspc_velmora_model_map.h"

#include "platform/kspc/kspc_engine.h"

// Keeps one model id per routing-switch kind in a vector indexed by the kind, and answers lookups
// straight from it. Each kind starts at -1 and is overwritten only when its row supplies a
// non-empty name, so skipped kinds, and lookups made before a build, give -1.
void KSPC_VELMORA_MODEL_MAP::build_mapping(const KSPC_ENGINE& engine, int num_kinds, int num_strings,
                                           const std::vector<int>& ids,
                                           const std::vector<std::vector<std::string>>& string_lists) {
    m_models.assign(num_kinds > 0 ? static_cast<std::size_t>(num_kinds) : 0, -1);
    if (num_strings < 2) return;  // no row can name a model
    for (int const id : ids) {
        if (id < 0 || id >= num_kinds || static_cast<std::size_t>(id) >= string_lists.size()) continue;
        std::vector<std::string> const& row = string_lists[static_cast<std::size_t>(id)];
        if (row.size() < 2 || row[1].empty()) continue;
        m_models[static_cast<std::size_t>(id)] = engine.get_switch_model_id(row[1]);
    }
}

short KSPC_VELMORA_MODEL_MAP::get_kspc_idx_for_velmora_enum(DEV_ROUTING_SWITCH_ENUM kind, int variant) const {
    // The sign test comes before the cast, which would turn a negative kind into a huge index.
    if (variant != 0 || kind < 0 || static_cast<std::size_t>(kind) >= m_models.size()) return -1;
    return m_models[static_cast<std::size_t>(kind)];
}

// The lookup of a table stored by node (the gid map's lookup form, the
// linker table's node form) in a table that may come from a file.
#pragma once

#include <cstdint>

#include "platform/dev/udm_db.h"

// The value stored for `node` (LOOKUP_BY_NODE_FACTORY<unsigned>::INVALID for
// none): the four-level walk of LOOKUP_BY_NODE_FACTORY<unsigned>::lookup,
// each position checked against its table. A position past it (tables that
// do not fit the graph) calls `refuse` with the check's text,
// "position < m_entries.size()" or "position < m_values.size()"; `refuse`
// does not return.
template <class STORAGE, class REFUSE>
unsigned dspf_lookup_by_node(UDM_ROUTING::NODE const& node, STORAGE const& storage, REFUSE const& refuse) {
    using FACTORY = UDM_ROUTING::LOOKUP_BY_NODE_FACTORY<unsigned>;
    if (!node.is_valid()) return FACTORY::INVALID;
    FACTORY::ENTRY const* const entries = storage.m_entries.data();
    std::uint64_t const entry_count = storage.m_entries.size();
    auto const entry = [&](std::uint64_t position) {
        if (position >= entry_count) [[unlikely]]
            refuse("position < m_entries.size()");
        return entries[position];
    };
    FACTORY::ENTRY const e0 = entry(std::uint64_t{node.get_x()} + storage.m_x_start);
    if (e0.first == FACTORY::INVALID) return FACTORY::INVALID;
    FACTORY::ENTRY const e1 = entry(static_cast<std::uint32_t>(node.get_y() + e0.second));
    if (e1.first == FACTORY::INVALID) return FACTORY::INVALID;
    FACTORY::ENTRY const e2 = entry(static_cast<std::uint32_t>(node.get_key() + e1.second));
    if (e2.first == FACTORY::INVALID) return FACTORY::INVALID;
    std::uint32_t const position = node.get_leaf() + e2.second;
    if (position >= storage.m_values.size()) [[unlikely]]
        refuse("position < m_values.size()");
    std::uint32_t const v = storage.m_values.data()[position];
    if (v == FACTORY::INVALID) return FACTORY::INVALID;
    return v + e0.first + e1.first + e2.first;
}

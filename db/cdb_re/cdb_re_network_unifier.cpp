// The unified network: all component networks as one forest of route-graph
// ids (the int instance of CDB_RE_NETWORK_UNIFIER).
#include "db/cdb_re/cdb_re_network_unifier.h"

#include "platform/mem/mem_initializer.h"

namespace {
// This unit's memory-accounting scope, opened when the library is loaded.
MEM_INITIALIZER s_mem_initializer("CDB_RE");
}  // namespace

std::unique_ptr<KGL::FOREST<int, int>> cdb_re_create_unified_network(
    const std::vector<const KGL::FOREST<int, int>*>& networks) {
    auto unified = std::make_unique<KGL::FOREST<int, int>>();
    // Repeated leaves leave the plain copies; the unifier has posted them.
    CDB_RE_NETWORK_UNIFIER::combine_networks(
        networks, [](int value) { return value; }, *unified);
    return unified;
}

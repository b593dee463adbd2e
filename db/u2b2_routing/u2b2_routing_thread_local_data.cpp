/*
 * Creates the node and edge cursors from an emulator that is kept as a plain pointer and must
 * outlive them.
 */
#include "db/u2b2_routing/u2b2_routing_thread_local_data.h"

#include "db/u2b2_routing/u2b2_routing_check.h"
#include "platform/dev/dev_fwd.h"
#include "platform/mem/mem_initializer.h"

#define U2B2_ROUTING_SOURCE_UNIT "db/u2b2_routing/u2b2_routing_thread_local_data"

namespace {
MEM_INITIALIZER s_mem_initializer("U2B2_ROUTING");

// Hands the pointer back so the check fits in the initializer list, ahead of the constructor
// body's dereferences.
const DYGR_KDL::EMULATOR* checked(const DYGR_KDL::EMULATOR* emulator) {
    U2B2_ROUTING_CHECK(emulator != nullptr, "emulator != nullptr");
    return emulator;
}
}  // namespace

U2B2_ROUTING_THREAD_LOCAL_DATA::U2B2_ROUTING_THREAD_LOCAL_DATA(const DYGR_KDL::EMULATOR* emulator)
    : m_emulator(checked(emulator)) {
    m_node_api = m_emulator->get_node_api();
    // With illegal ids the cursor starts on no edge; callers move it before reading.
    m_edge_api = m_emulator->get_edge_api(DEV_ILLEGAL_GLOBAL_ID, DEV_ILLEGAL_GLOBAL_ID);
}

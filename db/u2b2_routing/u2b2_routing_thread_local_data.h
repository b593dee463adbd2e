// One worker thread's cursors over the routing-graph emulator. Cursors are
// stateful (an edge cursor is moved for every edge), so no two threads share
// one; the translator makes one per thread on demand and deletes them all in
// clear_translation.
#pragma once

#include <memory>

#include "platform/dygr/dygr_kdl.h"

class U2B2_ROUTING_THREAD_LOCAL_DATA {
  public:
    // `emulator` must not be null (internal error "emulator != nullptr").
    explicit U2B2_ROUTING_THREAD_LOCAL_DATA(const DYGR_KDL::EMULATOR* emulator);
    U2B2_ROUTING_THREAD_LOCAL_DATA(const U2B2_ROUTING_THREAD_LOCAL_DATA&) = delete;
    U2B2_ROUTING_THREAD_LOCAL_DATA& operator=(const U2B2_ROUTING_THREAD_LOCAL_DATA&) = delete;

    DYGR_KDL::NODE_API* get_node_api() const { return m_node_api.get(); }
    DYGR_KDL::EDGE_API* get_edge_api() const { return m_edge_api.get(); }
    DYGR_KDL::CONFIG_DATA* get_config_data() { return &m_config_data; }
    const DYGR_KDL::EMULATOR* get_emulator() const { return m_emulator; }

  private:
    std::unique_ptr<DYGR_KDL::NODE_API> m_node_api;
    std::unique_ptr<DYGR_KDL::EDGE_API> m_edge_api;
    DYGR_KDL::CONFIG_DATA m_config_data;
    const DYGR_KDL::EMULATOR* m_emulator;
};

// The configuration-translation core's tracer of the routing network
// (stand-in): which reconfiguration (RPI) mux block port a routing element
// reaches, and the routing element of a block port. The stand-in answers
// from tables that a test fills.
//
//     U2B2_RE_NETWORK_TRACER& tracer = get_re_network_tracer();
//     tracer.set_re_port_id(gid, port);          // test
//     std::int64_t port = tracer.get_re_port_id(gid);   // -1: reaches none
//
// For one thread at a time.
#pragma once

#include <cstdint>
#include <unordered_map>

class U2B2_RE_NETWORK_TRACER {
  public:
    // The RPI mux block port that routing element `gid` reaches; -1 for none.
    std::int64_t get_re_port_id(std::uint32_t gid) const {
        const auto it = m_ports.find(gid);
        return it == m_ports.end() ? -1 : it->second;
    }
    // The routing element of block port `port`; 0xFFFFFFFF for none.
    std::uint32_t get_port_re_gid(std::int64_t port) const {
        const auto it = m_gids.find(port);
        return it == m_gids.end() ? 0xFFFFFFFFu : it->second;
    }
    // Test API.
    void set_re_port_id(std::uint32_t gid, std::int64_t port) { m_ports[gid] = port; }
    void set_port_re_gid(std::int64_t port, std::uint32_t gid) { m_gids[port] = gid; }
    void clear() {
        m_ports.clear();
        m_gids.clear();
    }

  private:
    std::unordered_map<std::uint32_t, std::int64_t> m_ports;
    std::unordered_map<std::int64_t, std::uint32_t> m_gids;
};

// The process's tracer.
inline U2B2_RE_NETWORK_TRACER& get_re_network_tracer() {
    static U2B2_RE_NETWORK_TRACER s_tracer;
    return s_tracer;
}

// The process-wide map from routing-element gid to the node of a routing
// store (CDB_RE_ROUTING) that carries the element, which the configuration
// translators use to enter a configuration's routing at an atom port.
//
// The tool that loads the routing fills the cache and publishes it; a test
// fills one from its routing store and sets it:
//
//     auto cache = std::make_shared<U2B2_RE_TO_TREE_ID_CACHE>();
//     cache->add(0x80000005u, 3);                     // element 5 is node 3
//     u2b2_set_blc_re_gid_to_cdb_re_routing_id_cache(cache);
//     int id = u2b2_get_blc_re_gid_to_cdb_re_routing_id_cache()->get_cdb_re_routing_id(0x80000005u);
//
// A filled cache is read-only and may be read from many threads; the getter
// and setter are thread-safe.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

class U2B2_RE_TO_TREE_ID_CACHE {
  public:
    using map_type = std::unordered_map<std::uint32_t, int>;
    using const_iterator = map_type::const_iterator;

    // Records that element `gid` is node `id`; a later call for the same gid replaces it.
    void add(std::uint32_t gid, int id) { m_ids[gid] = id; }
    // The node of element `gid`; -1 when the cache does not know it.
    int get_cdb_re_routing_id(std::uint32_t gid) const {
        const auto it = m_ids.find(gid);
        return it == m_ids.end() ? -1 : it->second;
    }
    std::size_t size() const noexcept { return m_ids.size(); }
    const_iterator cbegin() const noexcept { return m_ids.cbegin(); }
    const_iterator cend() const noexcept { return m_ids.cend(); }

  private:
    map_type m_ids;
};

// The published cache; null when none is set.
std::shared_ptr<const U2B2_RE_TO_TREE_ID_CACHE> u2b2_get_blc_re_gid_to_cdb_re_routing_id_cache();
// Publishes `cache` (null clears it).
void u2b2_set_blc_re_gid_to_cdb_re_routing_id_cache(std::shared_ptr<const U2B2_RE_TO_TREE_ID_CACHE> cache);

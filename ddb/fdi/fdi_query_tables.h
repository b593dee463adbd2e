// Flat tables of the routing graph for the gid queries of a timing-model body.
//
// A router asks a body for the delay of millions of switches (gid to gid)
// and paths. Answering each from the route information (finding the fanout
// edge, the driver and the load position of the destination) costs far more
// than the table reads of the answer itself, so a body reads them from flat
// tables of its routing graph, made once on its first gid query:
//
//   - m_first: per gid index, the first of its fanout edges in m_edges
//     (one more entry closes the last element's run);
//   - m_edges: per fanout edge, in fanout order including the purely
//     redundant edges, the destination gid, the driver's model id and the
//     load position on the source wire (get_load_driver_type and
//     get_load_position_phys_based of the family, computed once);
//   - m_regular: per gid index, the number of regular fanouts when some
//     element has purely redundant edges (empty otherwise: every edge is
//     regular).
//
// The tables hold only what the routing graph and the family's wire rules
// give, none of the body's delay tables, so setters and finishing never
// invalidate them; they belong to one routing graph and one family object.
//
//     const FDI_QUERY_TABLES* t = cache.get(route_info, family);   // null: answer without them
//     const int e = t->find_fanout_edge(from_gid, to_gid);        // -1: not a regular fanout
//     const FDI_QUERY_TABLES::EDGE& edge = t->edge(from_gid, e);
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "ddb/fdi/fdi_types.h"
#include "platform/dygr/dygr_route_info.h"

class FDI_FAMILY_INFO;

class FDI_QUERY_TABLES {
  public:
    struct EDGE {
        std::uint32_t to;
        std::int16_t driver_model_id;
        // Bits 0..14: the load position; bit 15: the driver is a KSPC model id.
        std::uint16_t position_and_kspc;

        int load_position() const { return position_and_kspc & 0x7FFF; }
        FDI_DRIVER_TYPE_WRAPPER driver() const {
            return FDI_DRIVER_TYPE_WRAPPER(driver_model_id, (position_and_kspc & 0x8000) != 0);
        }
    };

    // Null when the graph is not the current device's or does not fit the
    // tables' form (a load position outside 0..32767, 2^32 edges or more).
    static std::unique_ptr<FDI_QUERY_TABLES> build(const DYGR_ROUTE_INFO& route_info, const FDI_FAMILY_INFO& family);

    // The position of `to` among the regular fanouts of `from`, as the route
    // element's find_fanout_edge; -1 also when `from` is not an element of the graph.
    int find_fanout_edge(unsigned from, unsigned to) const {
        if (!dygr_is_router_id(from) || from == DEV_ILLEGAL_GLOBAL_ID) return -1;
        const std::uint32_t index = from & ~ELEMENT_MASK;
        if (index + 1 >= m_first.size()) return -1;
        const std::uint32_t first = m_first[index];
        const std::uint32_t count = m_regular.empty() ? m_first[index + 1] - first : m_regular[index];
        const EDGE* edges = m_edges.data() + first;
        if (count <= SHORT_RUN) {
            // Without a branch per edge (m_edges has SHORT_RUN records of
            // padding): a router's destinations give the branches nothing to learn.
            unsigned hits = 0;
            for (unsigned i = 0; i < SHORT_RUN; ++i) hits |= static_cast<unsigned>(edges[i].to == to) << i;
            hits &= (1u << count) - 1u;
            return hits != 0 ? __builtin_ctz(hits) : -1;
        }
        for (std::uint32_t i = 0; i < count; ++i) {
            if (edges[i].to == to) return static_cast<int>(i);
        }
        return -1;
    }
    // Start reading the run start and the fanout run of `from` (cache hints, nothing more).
    void prefetch_first(unsigned from) const {
        const std::uint32_t index = from & ~ELEMENT_MASK;
        if (index < m_first.size()) __builtin_prefetch(&m_first[index]);
    }
    void prefetch_run(unsigned from) const {
        const std::uint32_t index = from & ~ELEMENT_MASK;
        if (index < m_first.size()) __builtin_prefetch(&m_edges[m_first[index]]);
    }
    // Fanout edge number `fanout_index` of `from` (a gid find_fanout_edge placed).
    const EDGE& edge(unsigned from, int fanout_index) const {
        return m_edges[m_first[from & ~ELEMENT_MASK] + static_cast<std::uint32_t>(fanout_index)];
    }

    bool is_for(const DYGR_ROUTE_INFO* route_info, const FDI_FAMILY_INFO* family) const {
        return route_info == m_route_info && family == m_family;
    }
    std::size_t memory_bytes() const {
        return m_first.capacity() * sizeof(std::uint32_t) + m_edges.capacity() * sizeof(EDGE) +
               m_regular.capacity() * sizeof(std::uint16_t);
    }

  private:
    static constexpr unsigned ELEMENT_MASK = DYGR_DIE_INFO_BODY::DYGR_ROUTE_INFO_ELEMENT_MASK;
    static constexpr unsigned SHORT_RUN = 8;

    const DYGR_ROUTE_INFO* m_route_info = nullptr;
    const FDI_FAMILY_INFO* m_family = nullptr;
    std::vector<std::uint32_t> m_first;
    std::vector<EDGE> m_edges;
    std::vector<std::uint16_t> m_regular;
};

// The tables of one body, made on first use by whichever thread asks first;
// the other threads wait for them and then read them without a lock.
class FDI_QUERY_TABLES_CACHE {
  public:
    FDI_QUERY_TABLES_CACHE() = default;
    FDI_QUERY_TABLES_CACHE(const FDI_QUERY_TABLES_CACHE&) = delete;
    FDI_QUERY_TABLES_CACHE& operator=(const FDI_QUERY_TABLES_CACHE&) = delete;

    // The tables of `route_info` and `family`; null when they cannot be made
    // or the body has tables of another graph (reset drops those).
    const FDI_QUERY_TABLES* get(const DYGR_ROUTE_INFO& route_info, const FDI_FAMILY_INFO& family) const {
        const FDI_QUERY_TABLES* tables = m_tables.load(std::memory_order_acquire);
        if (tables != nullptr) return tables->is_for(&route_info, &family) ? tables : nullptr;
        if (m_failed.load(std::memory_order_relaxed)) return nullptr;
        return make(route_info, family);
    }
    // Drops the tables; not while another thread queries the body.
    void reset();
    std::size_t memory_bytes() const;

  private:
    const FDI_QUERY_TABLES* make(const DYGR_ROUTE_INFO& route_info, const FDI_FAMILY_INFO& family) const;

    mutable std::atomic<const FDI_QUERY_TABLES*> m_tables{nullptr};
    mutable std::mutex m_mutex;
    mutable std::unique_ptr<FDI_QUERY_TABLES> m_owned;
    mutable std::atomic<bool> m_failed{false};
};

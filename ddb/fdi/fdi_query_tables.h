// Flat tables of the routing graph for the gid queries of a timing-model body.
//
// A router asks a body for the delay of millions of switches (gid to gid)
// and paths. Answering each from the route information (finding the fanout
// edge, the driver and the load position of the destination) costs far more
// than the table reads of the answer itself, so a body reads them from flat
// tables of its routing graph, made once on its first gid query:
//
//   - m_buckets: the regular fanout edges of the graph, hashed by (source
//     gid, destination gid), five to a 64-byte bucket, each with its
//     position among the source's regular fanouts (the first edge of a
//     pair that occurs twice) and the index of its attributes. A query
//     finds its edge in one bucket in nearly all cases, at an address the
//     two gids give: its read starts with the other reads of the query,
//     not after a read of the source's run of edges;
//   - m_attributes: the distinct (driver's model id, load position on the
//     source wire) of the edges (get_load_driver_type and
//     get_load_position_phys_based of the family, computed once), sorted.
//
// The tables hold only what the routing graph and the family's wire rules
// give, none of the body's delay tables, so setters and finishing never
// invalidate them; they belong to one routing graph and one family object.
//
//     const FDI_QUERY_TABLES* t = cache.get(route_info, family);   // null: answer without them
//     const FDI_QUERY_TABLES::SLOT* s = t->find(from_gid, to_gid);  // null: not a regular fanout
//     const FDI_QUERY_TABLES::EDGE& edge = t->edge(*s);             // s->fanout_index: its position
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
    // What a query reads of an edge besides its position.
    struct EDGE {
        std::int16_t driver_model_id;
        // Bits 0..14: the load position; bit 15: the driver is a KSPC model id.
        std::uint16_t position_and_kspc;

        int load_position() const { return position_and_kspc & 0x7FFF; }
        FDI_DRIVER_TYPE_WRAPPER driver() const {
            return FDI_DRIVER_TYPE_WRAPPER(driver_model_id, (position_and_kspc & 0x8000) != 0);
        }
    };
    // One regular fanout edge; `from` is DEV_ILLEGAL_GLOBAL_ID in an empty slot.
    struct SLOT {
        std::uint32_t from;
        std::uint32_t to;
        std::uint16_t attributes;    // the index of the edge's EDGE in m_attributes
        std::uint16_t fanout_index;  // its position among the regular fanouts of `from`
    };

    // Null when the graph is not the current device's or does not fit the
    // tables' form (a load position outside 0..32767, 2^32 edges or more, a
    // regular fanout beyond the 65536th, more than 65536 distinct edge attributes).
    static std::unique_ptr<FDI_QUERY_TABLES> build(const DYGR_ROUTE_INFO& route_info, const FDI_FAMILY_INFO& family);

    // The edge to `to` among the regular fanouts of `from` (the first one,
    // as the route element's find_fanout_edge finds); null also when `from`
    // is not an element of the graph.
    const SLOT* find(unsigned from, unsigned to) const {
        if (!dygr_is_router_id(from) || from == DEV_ILLEGAL_GLOBAL_ID) return nullptr;
        // The buckets end with an empty one: every walk stops.
        for (std::size_t b = home(from, to);; ++b) {
            for (const SLOT& slot : m_buckets[b].slots) {
                if (slot.from == from && slot.to == to) return &slot;
                if (slot.from == DEV_ILLEGAL_GLOBAL_ID) return nullptr;
            }
        }
    }
    // The position of `to` among the regular fanouts of `from`; -1: none.
    int find_fanout_edge(unsigned from, unsigned to) const {
        const SLOT* slot = find(from, to);
        return slot != nullptr ? slot->fanout_index : -1;
    }
    // Start reading the bucket of the edge (a cache hint, nothing more).
    void prefetch(unsigned from, unsigned to) const { __builtin_prefetch(&m_buckets[home(from, to)]); }
    const EDGE& edge(const SLOT& slot) const { return m_attributes[slot.attributes]; }

    bool is_for(const DYGR_ROUTE_INFO* route_info, const FDI_FAMILY_INFO* family) const {
        return route_info == m_route_info && family == m_family;
    }
    std::size_t memory_bytes() const {
        return m_buckets.capacity() * sizeof(BUCKET) + m_attributes.capacity() * sizeof(EDGE);
    }

  private:
    static constexpr unsigned ELEMENT_MASK = DYGR_DIE_INFO_BODY::DYGR_ROUTE_INFO_ELEMENT_MASK;
    static constexpr unsigned SLOTS_PER_BUCKET = 5;
    struct alignas(64) BUCKET {
        SLOT slots[SLOTS_PER_BUCKET];
    };
    static_assert(sizeof(BUCKET) == 64);

    // The first bucket the edge may sit in: the top 32 bits of a
    // multiplicative hash, scaled to the number of home buckets.
    std::size_t home(unsigned from, unsigned to) const {
        const std::uint64_t key = (static_cast<std::uint64_t>(from) << 32) | to;
        return static_cast<std::size_t>((((key * 0x9E3779B97F4A7C15ull) >> 32) * m_homes) >> 32);
    }

    const DYGR_ROUTE_INFO* m_route_info = nullptr;
    const FDI_FAMILY_INFO* m_family = nullptr;
    std::uint64_t m_homes = 1;  // the number of home buckets, below 2^32
    std::vector<BUCKET> m_buckets;
    std::vector<EDGE> m_attributes;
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

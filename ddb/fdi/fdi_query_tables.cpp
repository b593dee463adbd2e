// The flat routing-graph tables of the body's gid queries.
#include "ddb/fdi/fdi_query_tables.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_reduce.h>
#include <tbb/parallel_sort.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <bit>
#include <atomic>
#include <iterator>
#include <limits>

#include "ddb/fdi/fdi_family_info.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/mem/mem_huge_pages.h"
#include "platform/msg/msg_vdebug_impl.h"

std::unique_ptr<FDI_QUERY_TABLES> FDI_QUERY_TABLES::build(const DYGR_ROUTE_INFO& route_info,
                                                          const FDI_FAMILY_INFO& family, const CLASS_MAPS& maps) {
    // The family answers for the current device's graph: the tables are made
    // only when that graph is the body's.
    if (dygr_get_route_info(DMGR_UTILITY::get_current_device()) != &route_info) return nullptr;
    const std::size_t n = route_info.get_num_elements();
    if (n >= ELEMENT_MASK) return nullptr;
    const auto gid_of = [](std::size_t id) {
        return dygr_make_gid_from_router_id(static_cast<DYGR_ROUTE_GRAPH_ID>(id));
    };
    // The regular fanout counts first, then the edges in element and fanout
    // order; both in parallel, the result does not depend on the threads.
    std::vector<std::uint32_t> regular(n, 0);
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, n), [&](const tbb::blocked_range<std::size_t>& r) {
        for (std::size_t id = r.begin(); id != r.end(); ++id) {
            const DYGR_ROUTE_ELEMENT* re = route_info.get_route_element(gid_of(id));
            if (re == nullptr) continue;
            regular[id] = std::min(re->get_fanout_size(), re->get_fanout_size_incl_purely_redundant_edges());
        }
    });
    std::vector<std::uint32_t> first(n + 1);
    std::uint64_t total = 0;
    for (std::size_t id = 0; id < n; ++id) {
        first[id] = static_cast<std::uint32_t>(total);
        if (regular[id] > std::numeric_limits<std::uint16_t>::max() + 1u) return nullptr;
        total += regular[id];
        if (total >= std::numeric_limits<std::uint32_t>::max()) return nullptr;
    }
    first[n] = static_cast<std::uint32_t>(total);
    // Each edge with its attributes in full; then the index of its
    // attributes among the distinct ones.
    struct RECORD {
        std::uint32_t from;
        std::uint32_t to;
        EDGE attributes;
        std::uint32_t index;
    };
    auto tables = std::make_unique<FDI_QUERY_TABLES>();
    tables->m_route_info = &route_info;
    tables->m_family = &family;
    tables->m_wire_classes = maps.wire_classes.data();
    tables->m_num_wire_classes = maps.wire_classes.size();
    tables->m_fragging_classes = maps.fragging_classes.data();
    tables->m_num_fragging_classes = maps.fragging_classes.size();
    // The classes come along when both maps cover every element.
    const bool with_classes = maps.wire_classes.size() >= n && maps.fragging_classes.size() >= n;
    std::vector<RECORD> records(total);
    std::atomic<bool> fits{true};
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, n), [&](const tbb::blocked_range<std::size_t>& r) {
        for (std::size_t id = r.begin(); id != r.end(); ++id) {
            const DEV_GLOBAL_ID gid = gid_of(id);
            const DYGR_ROUTE_ELEMENT* re = route_info.get_route_element(gid);
            RECORD* out = records.data() + first[id];
            for (std::uint32_t i = 0; i < regular[id]; ++i) {
                const DEV_GLOBAL_ID to = re->get_fanout_incl_purely_redundant_edges(i);
                const int index = static_cast<int>(i);
                const FDI_DRIVER_TYPE_WRAPPER driver = family.get_load_driver_type(gid, index, to);
                const int position = to == DEV_ILLEGAL_GLOBAL_ID ? 0
                                                                 : family.get_load_position_phys_based(
                                                                       gid, to, index, true, -1, nullptr, false);
                if (position < 0 || position > 0x7FFF) fits.store(false, std::memory_order_relaxed);
                EDGE attributes{driver.m_model_id,
                                static_cast<std::uint16_t>((position & 0x7FFF) | (driver.m_is_kspc_id ? 0x8000 : 0)),
                                UNKNOWN_CLASS, UNKNOWN_CLASS, UNKNOWN_CLASS};
                // `to` may be no element (an illegal gid): its class is
                // left to the query, which reads the maps for it.
                const std::size_t to_id = to & ~ELEMENT_MASK;
                if (with_classes && dygr_is_router_id(to) && to != DEV_ILLEGAL_GLOBAL_ID && to_id < n) {
                    attributes.source_class = maps.wire_classes[id];
                    attributes.destination_class = maps.wire_classes[to_id];
                    attributes.source_fragging_class = maps.fragging_classes[id];
                }
                out[i] = RECORD{gid, to, attributes, 0};
            }
        }
    });
    if (!fits.load()) return nullptr;
    // The distinct attributes, sorted: the same indices on any number of
    // threads. Too many with classes: without them, as the queries read the maps.
    using SET = std::vector<EDGE>;
    const auto merge = [](const SET& a, const SET& b) {
        SET both;
        both.reserve(a.size() + b.size());
        std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(both));
        return both;
    };
    const auto distinct_of = [&] {
        return tbb::parallel_reduce(
            tbb::blocked_range<std::size_t>(0, records.size()), SET{},
            [&](const tbb::blocked_range<std::size_t>& r, SET found) {
                SET part;
                part.reserve(r.size());
                for (std::size_t e = r.begin(); e != r.end(); ++e) part.push_back(records[e].attributes);
                std::sort(part.begin(), part.end());
                part.erase(std::unique(part.begin(), part.end()), part.end());
                return merge(found, part);
            },
            merge);
    };
    constexpr std::size_t MAX_ATTRIBUTES = std::numeric_limits<std::uint16_t>::max() + std::size_t{1};
    SET distinct = distinct_of();
    if (distinct.size() > MAX_ATTRIBUTES && with_classes) {
        tbb::parallel_for(tbb::blocked_range<std::size_t>(0, records.size()),
                          [&](const tbb::blocked_range<std::size_t>& r) {
                              for (std::size_t e = r.begin(); e != r.end(); ++e) {
                                  EDGE& a = records[e].attributes;
                                  a.source_class = a.destination_class = a.source_fragging_class = UNKNOWN_CLASS;
                              }
                          });
        distinct = distinct_of();
    }
    if (distinct.size() > MAX_ATTRIBUTES) return nullptr;
    tables->m_attributes = distinct;
    tbb::parallel_for(
        tbb::blocked_range<std::size_t>(0, records.size()), [&](const tbb::blocked_range<std::size_t>& r) {
            for (std::size_t e = r.begin(); e != r.end(); ++e)
                records[e].index = static_cast<std::uint32_t>(
                    std::lower_bound(distinct.begin(), distinct.end(), records[e].attributes) - distinct.begin());
        });
    // The shapes: each element's regular fanouts as distances from its gid
    // with their attribute indices, alike ones once, in element order (the
    // same positions on any number of threads). The hash of each element's
    // shape first, in parallel.
    const auto distance_of = [&](const RECORD& r) { return r.to - r.from; };
    std::vector<std::uint64_t> hashes(n);
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, n), [&](const tbb::blocked_range<std::size_t>& r) {
        for (std::size_t id = r.begin(); id != r.end(); ++id) {
            std::uint64_t h = (first[id + 1] - first[id]) * 0x9E3779B97F4A7C15ull;
            for (std::uint32_t e = first[id]; e != first[id + 1]; ++e) {
                h = (h ^ distance_of(records[e])) * 0xFF51AFD7ED558CCDull;
                h = (h ^ records[e].index) * 0xC4CEB9FE1A85EC53ull;
                h ^= h >> 29;
            }
            hashes[id] = h;
        }
    });
    std::vector<std::uint32_t>& shapes = tables->m_shapes;
    std::vector<std::uint16_t>& shape_attributes = tables->m_shape_attributes;
    std::vector<std::uint32_t>& shape_of = tables->m_shape_of;
    // Read at a random place by every query: huge pages asked for.
    shape_of.reserve(n);
    mem_advise_huge_pages(shape_of.data(), shape_of.capacity() * sizeof(std::uint32_t));
    shape_of.resize(n);
    const auto same_shape = [&](std::uint32_t at, std::size_t id) {
        const std::uint32_t count = first[id + 1] - first[id];
        if (shapes[at] != count) return false;
        for (std::uint32_t i = 0; i < count; ++i) {
            const RECORD& r = records[first[id] + i];
            if (shapes[at + 1 + i] != distance_of(r) || shape_attributes[at + 1 + i] != r.index) return false;
        }
        return true;
    };
    // Open addressing over the shapes' hashes: a place holds a shape's
    // position plus one (0: empty), at most half of the places are taken.
    std::vector<std::uint32_t> places(1024, 0);
    std::vector<std::uint64_t> place_hashes(places.size());
    std::size_t num_shapes = 0;
    const auto insert = [&](std::uint64_t h, std::uint32_t at) {
        std::size_t p = static_cast<std::size_t>(h >> 20) & (places.size() - 1);
        while (places[p] != 0) p = (p + 1) & (places.size() - 1);
        places[p] = at + 1;
        place_hashes[p] = h;
    };
    for (std::size_t id = 0; id < n; ++id) {
        const std::uint64_t h = hashes[id];
        std::size_t p = static_cast<std::size_t>(h >> 20) & (places.size() - 1);
        std::uint32_t at = 0;
        bool known = false;
        for (; places[p] != 0; p = (p + 1) & (places.size() - 1)) {
            if (place_hashes[p] == h && same_shape(places[p] - 1, id)) {
                at = places[p] - 1;
                known = true;
                break;
            }
        }
        if (!known) {
            const std::uint32_t count = first[id + 1] - first[id];
            // Shape positions are 32-bit.
            if (shapes.size() + 1 + count + PADDING >= std::numeric_limits<std::uint32_t>::max()) return nullptr;
            at = static_cast<std::uint32_t>(shapes.size());
            shapes.push_back(count);
            shape_attributes.push_back(0);
            for (std::uint32_t i = 0; i < count; ++i) {
                const RECORD& r = records[first[id] + i];
                shapes.push_back(distance_of(r));
                shape_attributes.push_back(static_cast<std::uint16_t>(r.index));
            }
            ++num_shapes;
            if (2 * num_shapes > places.size()) {
                // Twice the places: the old ones are put in again.
                std::vector<std::uint32_t> old_places(places.size() * 2, 0);
                std::vector<std::uint64_t> old_hashes(places.size() * 2);
                old_places.swap(places);  // `places` is now the larger, empty table
                old_hashes.swap(place_hashes);
                for (std::size_t q = 0; q < old_places.size(); ++q) {
                    if (old_places[q] != 0) insert(old_hashes[q], old_places[q] - 1);
                }
            }
            insert(h, at);
        }
        shape_of[id] = at;
    }
    shapes.resize(shapes.size() + PADDING, 0);
    shape_attributes.resize(shapes.size(), 0);
    shapes.shrink_to_fit();
    shape_attributes.shrink_to_fit();
    // Shapes that all start below 65536 (a regular die has few): 16-bit starts.
    if (shapes.size() <= std::numeric_limits<std::uint16_t>::max() + std::size_t{1}) {
        std::vector<std::uint16_t>& narrow = tables->m_shape_of_narrow;
        narrow.reserve(n);
        mem_advise_huge_pages(narrow.data(), narrow.capacity() * sizeof(std::uint16_t));
        narrow.resize(n);
        tbb::parallel_for(tbb::blocked_range<std::size_t>(0, n), [&](const tbb::blocked_range<std::size_t>& r) {
            for (std::size_t id = r.begin(); id != r.end(); ++id) narrow[id] = static_cast<std::uint16_t>(shape_of[id]);
        });
        tables->m_narrow = true;
        std::vector<std::uint32_t>().swap(shape_of);
    }
    tables->m_num_elements = n;
    tables->m_num_shapes = num_shapes;
    return tables;
}

void FDI_QUERY_TABLES_CACHE::reset_deltas() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_deltas.store(nullptr, std::memory_order_release);
    m_owned_deltas.reset();
}

void FDI_QUERY_TABLES_CACHE::reset() {
    reset_deltas();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_tables.store(nullptr, std::memory_order_release);
    m_owned.reset();
    m_failed.store(false, std::memory_order_relaxed);
}

std::size_t FDI_QUERY_TABLES_CACHE::memory_bytes() const {
    const FDI_QUERY_TABLES* tables = m_tables.load(std::memory_order_acquire);
    const FDI_TABLED_DELTAS* deltas = m_deltas.load(std::memory_order_acquire);
    return (tables != nullptr ? tables->memory_bytes() : 0) +
           (deltas != nullptr ? deltas->by_attribute.capacity() * sizeof(FDI_TABLED_DELTA) +
                                    deltas->by_entry.capacity() * sizeof(FDI_TABLED_DELTAS::ENTRY)
                              : 0);
}

const FDI_QUERY_TABLES* FDI_QUERY_TABLES_CACHE::make(const DYGR_ROUTE_INFO& route_info, const FDI_FAMILY_INFO& family,
                                                     const FDI_QUERY_TABLES::CLASS_MAPS& maps) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (const FDI_QUERY_TABLES* tables = m_tables.load(std::memory_order_acquire); tables != nullptr)
        return tables->is_for(&route_info, &family, maps) ? tables : nullptr;
    if (m_failed.load(std::memory_order_relaxed)) return nullptr;
    // Isolated: while this thread waits for the build's tasks it must not
    // pick up an outer task (a router's) that queries this body and would wait
    // for the lock this thread holds.
    tbb::this_task_arena::isolate([&] { m_owned = FDI_QUERY_TABLES::build(route_info, family, maps); });
    if (m_owned == nullptr) {
        // The graph does not fit: every query reads the route information.
        m_failed.store(true, std::memory_order_relaxed);
        msg_vdebug_impl(MSG_D_LEVEL_2, "FDI query tables: the routing graph does not fit the flat tables");
        return nullptr;
    }
    msg_vdebug_impl(MSG_D_LEVEL_2, "FDI query tables: %zu elements, %zu bytes",
                    static_cast<std::size_t>(route_info.get_num_elements()), m_owned->memory_bytes());
    m_tables.store(m_owned.get(), std::memory_order_release);
    return m_owned.get();
}

// The flat routing-graph tables of the body's gid queries.
#include "ddb/fdi/fdi_query_tables.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <atomic>
#include <limits>

#include "ddb/fdi/fdi_family_info.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/msg/msg_vdebug_impl.h"

std::unique_ptr<FDI_QUERY_TABLES> FDI_QUERY_TABLES::build(const DYGR_ROUTE_INFO& route_info,
                                                          const FDI_FAMILY_INFO& family) {
    // The family answers for the current device's graph: the tables are made
    // only when that graph is the body's.
    if (dygr_get_route_info(DMGR_UTILITY::get_current_device()) != &route_info) return nullptr;
    const std::size_t n = route_info.get_num_elements();
    if (n >= ELEMENT_MASK) return nullptr;
    const auto gid_of = [](std::size_t id) {
        return dygr_make_gid_from_router_id(static_cast<DYGR_ROUTE_GRAPH_ID>(id));
    };
    // The fanout counts first (all edges and the regular ones), then the
    // edges into their runs; both in parallel, the result does not depend on
    // the threads.
    std::vector<std::uint32_t> all(n, 0);
    std::vector<std::uint32_t> regular(n, 0);
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, n), [&](const tbb::blocked_range<std::size_t>& r) {
        for (std::size_t id = r.begin(); id != r.end(); ++id) {
            const DYGR_ROUTE_ELEMENT* re = route_info.get_route_element(gid_of(id));
            if (re == nullptr) continue;
            all[id] = re->get_fanout_size_incl_purely_redundant_edges();
            regular[id] = std::min(re->get_fanout_size(), all[id]);
        }
    });
    auto tables = std::make_unique<FDI_QUERY_TABLES>();
    tables->m_route_info = &route_info;
    tables->m_family = &family;
    tables->m_first.resize(n + 1);
    std::uint64_t total = 0;
    bool redundant = false;
    for (std::size_t id = 0; id < n; ++id) {
        tables->m_first[id] = static_cast<std::uint32_t>(total);
        total += all[id];
        redundant = redundant || regular[id] != all[id];
        if (total > std::numeric_limits<std::uint32_t>::max()) return nullptr;
    }
    tables->m_first[n] = static_cast<std::uint32_t>(total);
    if (redundant) {
        tables->m_regular.resize(n);
        for (std::size_t id = 0; id < n; ++id) {
            if (regular[id] > std::numeric_limits<std::uint16_t>::max()) return nullptr;
            tables->m_regular[id] = static_cast<std::uint16_t>(regular[id]);
        }
    }
    // SHORT_RUN records of padding: find_fanout_edge reads that far past a run.
    tables->m_edges.resize(total + SHORT_RUN, EDGE{DEV_ILLEGAL_GLOBAL_ID, 0, 0});
    std::atomic<bool> fits{true};
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, n), [&](const tbb::blocked_range<std::size_t>& r) {
        for (std::size_t id = r.begin(); id != r.end(); ++id) {
            const DEV_GLOBAL_ID gid = gid_of(id);
            const DYGR_ROUTE_ELEMENT* re = route_info.get_route_element(gid);
            EDGE* edges = tables->m_edges.data() + tables->m_first[id];
            for (std::uint32_t i = 0; i < all[id]; ++i) {
                const DEV_GLOBAL_ID to = re->get_fanout_incl_purely_redundant_edges(i);
                const int index = static_cast<int>(i);
                const FDI_DRIVER_TYPE_WRAPPER driver = family.get_load_driver_type(gid, index, to);
                const int position = to == DEV_ILLEGAL_GLOBAL_ID ? 0
                                                                 : family.get_load_position_phys_based(
                                                                       gid, to, index, true, -1, nullptr, false);
                if (position < 0 || position > 0x7FFF) fits.store(false, std::memory_order_relaxed);
                edges[i].to = to;
                edges[i].driver_model_id = driver.m_model_id;
                edges[i].position_and_kspc =
                    static_cast<std::uint16_t>((position & 0x7FFF) | (driver.m_is_kspc_id ? 0x8000 : 0));
            }
        }
    });
    if (!fits.load()) return nullptr;
    return tables;
}

void FDI_QUERY_TABLES_CACHE::reset() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_tables.store(nullptr, std::memory_order_release);
    m_owned.reset();
    m_failed.store(false, std::memory_order_relaxed);
}

std::size_t FDI_QUERY_TABLES_CACHE::memory_bytes() const {
    const FDI_QUERY_TABLES* tables = m_tables.load(std::memory_order_acquire);
    return tables != nullptr ? tables->memory_bytes() : 0;
}

const FDI_QUERY_TABLES* FDI_QUERY_TABLES_CACHE::make(const DYGR_ROUTE_INFO& route_info,
                                                     const FDI_FAMILY_INFO& family) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (const FDI_QUERY_TABLES* tables = m_tables.load(std::memory_order_acquire); tables != nullptr)
        return tables->is_for(&route_info, &family) ? tables : nullptr;
    if (m_failed.load(std::memory_order_relaxed)) return nullptr;
    // Isolated: while this thread waits for the build's tasks it must not
    // pick up an outer task (a router's) that queries this body and would wait
    // for the lock this thread holds.
    tbb::this_task_arena::isolate([&] { m_owned = FDI_QUERY_TABLES::build(route_info, family); });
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

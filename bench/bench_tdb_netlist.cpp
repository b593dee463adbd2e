// The timing netlist's graph and delays against plain std::vectors of the
// same records: building the graph, setting and reading every delay in
// every corner, deleting a tenth of the nodes, setting delays from all
// cores with and without a delay observer, merging a whole netlist into an
// empty one (against building it), a full reorder by cell (against
// permuting the plain arrays the same way), and writing and reading the
// netlist through an LZMA archive (against liblzma alone on a buffer of the
// stream's size, in one thread and with the archives' multithreaded coders;
// ratio_to_lzma and ratio_to_lzma_mt are the netlist's time over those).
//
// The project-database models: the netlist model and its four corner models
// written by the manager in two parallel tasks against the same writes one
// after the other in one thread (both against liblzma on the netlist's
// stream), and read back; 10M delay reads through libtiming_graph's
// current-netlist overloads against TDB_EDGE reads given the corner; the
// single-corner XML document written through the plain file stream against
// as many bytes of ready text through the same stream.
//
// The canonical sort of a netlist whose node names are a shuffle of the ids
// (against std::sort of the same (name, id) pairs, the sort's lower bound),
// and the text dump of the sorted netlist (bytes per second). A depth-limited
// trace through a 40-stage reconvergent ladder towards a node it cannot
// reach (without remembered failures 2^40 routes) against one reachability
// walk of the same ladder.
//
// --size=N is the node count (default 2,000,000); the graph has 5 N edges
// (fan-in type and ends from a fixed-seed generator) and 4 corners. The
// plain form keeps TDB_NODE and TDB_EDGE records in std::vectors, links
// each new edge at the head of both chains (no typed fan-in order, no id
// reuse, no observers) and keeps one std::vector of delay slots per corner:
// the lower bound of the same work. The merge and reorder benchmarks group
// the nodes into cells of s_cell_size consecutive nodes.
#include "bench/dd_bench.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/pdb/pdb_archive.h"
#include "platform/pdb/pdb_file.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/cmp/cmp_facade.h"
#include "platform/pdb/kdb_service.h"
#include "suite/khd/khd.h"
#include "tsm/tdb/tdb_manager.h"
#include "tsm/tdb/tdb_models.h"
#include "tsm/tdb/tdb_netlist.h"
#include "tsm/tdb/tdb_xml_writer.h"
#include "tsm/tdb/tdb_xml_reader.h"
#include "platform/hdb/hdb_name_mgr.h"
#include "platform/hdb/hdb_namespace.h"
#include "platform/xml/xml_reader.h"
#include "ktl/ktl_zstream.h"
#include "tsm/tdb/tdb_utility.h"
#include "tsm/tdbg/tdbg_graph.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <cstdint>
#include <memory>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <sstream>
#include <vector>

#include <unistd.h>

namespace {

// An output stream buffer that only counts the bytes written to it.
struct COUNTING_BUF : std::streambuf {
    // Holds only what overflow or sync has taken out of the put area; bytes still between pbase()
    // and pptr() are not in it until the stream is flushed.
    std::size_t m_bytes = 0;
    char m_buffer[4096];
    COUNTING_BUF() { setp(m_buffer, m_buffer + sizeof(m_buffer)); }
    int_type overflow(int_type c) override {
        // The character that did not fit is not in the buffer, so it is counted on its own: a full
        // buffer of 4096 plus one more character adds 4097. A call with eof carries no character
        // and adds only the buffered bytes.
        m_bytes +=
            static_cast<std::size_t>(pptr() - pbase()) + (traits_type::eq_int_type(c, traits_type::eof()) ? 0 : 1);
        // Resetting the put area discards the text just counted; nothing is stored beyond these
        // 4096 bytes.
        setp(m_buffer, m_buffer + sizeof(m_buffer));
        // Must differ from eof even when c is eof, because eof is how overflow reports failure and
        // the stream would then go bad.
        return traits_type::not_eof(c);
    }
    // Reached when the stream is flushed; it counts the partly filled buffer, which overflow would
    // leave out until it ran full.
    int sync() override {
        m_bytes += static_cast<std::size_t>(pptr() - pbase());
        setp(m_buffer, m_buffer + sizeof(m_buffer));
        return 0;
    }
};

// Also the size of the delay array in PLAIN_GRAPH, so both forms hold the same number of delay
// slots. corner_model gives distinct corners just for 0 to 3, so raising this needs more cases
// there.
constexpr int s_corners = 4;
constexpr int s_edges_per_node = 5;
// Used for the netlist's cells and for the plain reorder alike; the two reorders do the same
// permutation because they share it.
constexpr int s_cell_size = 4;

// One edge to create. The ends are positions in [0, node count) and are used directly as node ids,
// which relies on nodes being created in ascending order before any edge.
struct EDGE_PLAN {
    int src;
    int dst;
    TDB_EDGE_FANIN_TYPE type;
};

std::size_t node_count() { return dd_bench_size(2000000); }

// The edge list is generated once per node count and cached, so both forms and every benchmark
// build the same graph. The reference is to a static vector that is refilled if the size changes.
// Benchmarks that time a build call this before their loop, which keeps the generation out of the
// measured time.
const std::vector<EDGE_PLAN>& planned_edges() {
    static std::size_t s_for_size = 0;
    static std::vector<EDGE_PLAN> s_plan;
    const std::size_t n = node_count();
    if (s_for_size != n) {
        s_for_size = n;
        s_plan.clear();
        s_plan.reserve(n * s_edges_per_node);
        // The seed must not be zero: the xorshift step below maps zero to zero and would repeat it
        // without end.
        std::uint64_t state = 0x9e3779b97f4a7c15ull;
        const auto next = [&]() {
            state ^= state << 13, state ^= state >> 7, state ^= state << 17;
            return state;
        };
        for (std::size_t i = 0; i < n * s_edges_per_node; ++i) {
            // One 64-bit draw supplies all three fields from different bit positions. With n = 10
            // and r = 5 * 2^24 + 7, the source is 7, the destination is 5 and the type is 0.
            // Nothing filters the result, so self-loops and parallel edges can occur and the code
            // that links edges has to cope with them.
            const std::uint64_t r = next();
            s_plan.push_back({static_cast<int>(r % n), static_cast<int>((r >> 24) % n),
                              static_cast<TDB_EDGE_FANIN_TYPE>((r >> 48) % 3)});
        }
    }
    return s_plan;
}

// Operating condition alternates with i and temperature changes at 2, which gives four different
// models: 0 is slow at 85, 1 fast at 85, 2 slow at 0 and 3 fast at 0.
TDB_TIMING_MODEL corner_model(int i) {
    return TDB_TIMING_MODEL(DEV_FAMILY_JADEON, DEV_SPEED_1, i % 2 == 0 ? DAT_SLOW_MODEL : DAT_FAST_MODEL, 900,
                            i < 2 ? 85 : 0);
}

// Corners go in first, then all nodes, then the edges, so each edge finds both its ends through
// get_node and the four corners are already there when it is created.
std::unique_ptr<TDB_NETLIST> build_netlist() {
    auto nl = std::make_unique<TDB_NETLIST>();
    for (int c = 0; c < s_corners; ++c) nl->get_corner_mgr()->insert_corner(corner_model(c), *nl);
    const std::size_t n = node_count();
    for (std::size_t i = 0; i < n; ++i) nl->create_node(TDB_NODE_OBJ_REG, nullptr, 0, false, -1);
    for (const EDGE_PLAN& e : planned_edges())
        nl->create_edge_internal(nl->get_node(e.src), nl->get_node(e.dst), e.type, -1);
    return nl;
}

// The same netlist with its nodes in cells of s_cell_size consecutive nodes.
std::unique_ptr<TDB_NETLIST> build_netlist_with_cells() {
    // Same order as build_netlist, with cells opened on the way. Integer division groups the ids:
    // nodes 0 to 3 go to cell 0, 4 to 7 to cell 1, and the last cell is shorter when the node
    // count is not a multiple of s_cell_size.
    auto nl = std::make_unique<TDB_NETLIST>();
    for (int c = 0; c < s_corners; ++c) nl->get_corner_mgr()->insert_corner(corner_model(c), *nl);
    const std::size_t n = node_count();
    TDB_NETLIST_CELL* cell = nullptr;
    for (std::size_t i = 0; i < n; ++i) {
        const int cell_id = static_cast<int>(i / s_cell_size);
        // Ids arrive in ascending order, so comparing with the latest cell is enough to know when
        // a new one starts; no lookup of earlier cells is needed.
        if (cell == nullptr || cell->get_cell_id() != cell_id) {
            cell = new TDB_NETLIST_CELL(cell_id);
            // The raw pointer is handed to the netlist here; this function keeps using it to add
            // nodes but does not delete it.
            nl->insert_cell(cell);
        }
        // The membership is recorded on both sides: the node is created with its cell id and the
        // cell is then given the node's id. The two must agree.
        TDB_NODE* node = nl->create_node(TDB_NODE_OBJ_REG, nullptr, cell_id, false, -1);
        cell->add_node_to_cell(nl.get(), node->m_id);
    }
    for (const EDGE_PLAN& e : planned_edges())
        nl->create_edge_internal(nl->get_node(e.src), nl->get_node(e.dst), e.type, -1);
    return nl;
}

// The pointers are borrowed from the netlist's corner manager, so the result must not outlive the
// netlist.
std::vector<TDB_CORNER*> corners_of(const TDB_NETLIST& nl) {
    std::vector<TDB_CORNER*> out;
    for (const auto& pair : nl.get_corner_mgr()->get_corners()) out.push_back(pair.second);
    return out;
}

// The same records in plain vectors.
struct PLAIN_GRAPH {
    // A node's position equals its m_id, and chains refer to records by position. A negative edge
    // id ends a chain. Records are therefore blanked rather than erased on deletion, since erasing
    // would shift every later id.
    std::vector<TDB_NODE> nodes;
    std::vector<TDB_EDGE> edges;
    // Indexed by corner, then by edge id. Each corner's vector grows in step with edges, so an
    // edge id is a valid index in all of them.
    std::array<std::vector<TDB_EDGE_DELAY>, s_corners> delays;
    // Ids of blanked records are collected here and in free_edges, but build does not take ids
    // from either list.
    std::vector<int> free_nodes;
    std::vector<int> free_edges;

    // Expects an empty graph: node ids come from the loop counter and match their positions only
    // if nodes starts out empty. Nothing is reserved, so a timed build includes the vectors'
    // regrowth.
    void build() {
        const std::size_t n = node_count();
        for (std::size_t i = 0; i < n; ++i) {
            nodes.emplace_back();
            nodes.back().m_id = static_cast<int>(i);
        }
        for (const EDGE_PLAN& plan : planned_edges()) {
            const int id = static_cast<int>(edges.size());
            edges.emplace_back();
            // Taken after emplace_back, because growing the vector may move the records. No edge
            // is appended while this reference is in use.
            TDB_EDGE& e = edges.back();
            e.m_id = id;
            e.m_src_node = plan.src;
            e.m_dst_node = plan.dst;
            e.set_fanin_type(plan.type);
            TDB_NODE& src = nodes[static_cast<std::size_t>(plan.src)];
            // Inserts at the head of the source's fan-out chain. If edge 5 is the head and edge 9
            // is added, 9 points on to 5, 5 points back to 9 and the head becomes 9, so a walk
            // sees 9 and then 5. The old head must be read before it is overwritten below.
            e.m_fanout_next_edge = src.m_fanout_edges.m_first_edge;
            if (e.m_fanout_next_edge >= 0)
                edges[static_cast<std::size_t>(e.m_fanout_next_edge)].m_fanout_prev_edge = id;
            src.m_fanout_edges.m_first_edge = id;
            // The fan-in chain uses its own link fields and its own head, so a self-loop, where
            // src and dst are the same node, sits in both chains without conflict.
            TDB_NODE& dst = nodes[static_cast<std::size_t>(plan.dst)];
            e.m_fanin_next_edge = dst.m_fanin_edges.m_first_edge;
            if (e.m_fanin_next_edge >= 0) edges[static_cast<std::size_t>(e.m_fanin_next_edge)].m_fanin_prev_edge = id;
            dst.m_fanin_edges.m_first_edge = id;
            // An empty slot per corner is added for each edge, even though no delay is set here,
            // to keep the slot index equal to the edge id.
            for (auto& d : delays) d.emplace_back();
        }
    }

    // Takes an edge out of its source's fan-out chain and its destination's fan-in chain by
    // joining its neighbours, with no walk along either chain. The record is blanked last, since
    // every step before that reads its links, ends or id.
    void unlink(TDB_EDGE& e) {
        TDB_NODE& src = nodes[static_cast<std::size_t>(e.m_src_node)];
        TDB_NODE& dst = nodes[static_cast<std::size_t>(e.m_dst_node)];
        // For the head of a chain the previous link is negative, so the node's first edge moves on
        // instead. Removing 9 from the chain 9, 5 makes 5 the head, and the next test gives 5 the
        // negative previous link that 9 had.
        if (src.m_fanout_edges.m_first_edge == e.m_id) src.m_fanout_edges.m_first_edge = e.m_fanout_next_edge;
        if (e.m_fanout_next_edge >= 0)
            edges[static_cast<std::size_t>(e.m_fanout_next_edge)].m_fanout_prev_edge = e.m_fanout_prev_edge;
        if (e.m_fanout_prev_edge >= 0)
            edges[static_cast<std::size_t>(e.m_fanout_prev_edge)].m_fanout_next_edge = e.m_fanout_next_edge;
        if (dst.m_fanin_edges.m_first_edge == e.m_id) dst.m_fanin_edges.m_first_edge = e.m_fanin_next_edge;
        if (e.m_fanin_next_edge >= 0)
            edges[static_cast<std::size_t>(e.m_fanin_next_edge)].m_fanin_prev_edge = e.m_fanin_prev_edge;
        if (e.m_fanin_prev_edge >= 0)
            edges[static_cast<std::size_t>(e.m_fanin_prev_edge)].m_fanin_next_edge = e.m_fanin_next_edge;
        // The slots are cleared in place so that the delays of other edges keep their index.
        for (auto& d : delays) d[static_cast<std::size_t>(e.m_id)] = TDB_EDGE_DELAY{};
        // The id has to be saved before the next line overwrites the record that holds it.
        free_edges.push_back(e.m_id);
        e = TDB_EDGE();
    }

    // Unlinks every edge at the node, then blanks the node and records its id. The neighbours'
    // chains are repaired by unlink, so they hold no reference to the removed edges.
    void delete_node(int id) {
        TDB_NODE& node = nodes[static_cast<std::size_t>(id)];
        // The head is read again on each pass because unlink advances it, which is also what ends
        // the loop. A self-loop leaves both chains in this first loop and is not met in the
        // second.
        while (node.m_fanin_edges.m_first_edge >= 0)
            unlink(edges[static_cast<std::size_t>(node.m_fanin_edges.m_first_edge)]);
        while (node.m_fanout_edges.m_first_edge >= 0)
            unlink(edges[static_cast<std::size_t>(node.m_fanout_edges.m_first_edge)]);
        node = TDB_NODE();
        free_nodes.push_back(id);
    }
};

// ---------------------------------------------------------------- build
void BM_tdb_build(benchmark::State& state) {
    // Fills the cache before the timed loop; build_netlist would otherwise generate the edge list
    // inside the first iteration.
    planned_edges();
    for (auto _ : state) {
        std::unique_ptr<TDB_NETLIST> nl = build_netlist();
        // The clock stays stopped while memory is measured, the netlist is shrunk and the netlist
        // is destroyed, so that only construction is timed.
        state.PauseTiming();
        double bytes = 0;
        // Capacity is used instead of size, so room allocated ahead of need is charged to the
        // edges. For example, records of 16 bytes with capacity 128 for 100 edges would give 4 *
        // 128 * 16 / 400 = 20.48 bytes per edge and corner.
        for (TDB_CORNER* c : corners_of(*nl))
            bytes += static_cast<double>(c->m_edge_delays.capacity() * sizeof(TDB_EDGE_DELAY));
        const double slots = static_cast<double>(nl->get_num_edges()) * s_corners;
        state.counters["delay_bytes_per_edge_corner"] = bytes / slots;
        // The second measurement is taken after the spare capacity has been given back; bytes
        // starts again from zero while the divisor stays the same.
        nl->shrink_to_fit();
        bytes = 0;
        for (TDB_CORNER* c : corners_of(*nl))
            bytes += static_cast<double>(c->m_edge_delays.capacity() * sizeof(TDB_EDGE_DELAY));
        state.counters["delay_bytes_per_edge_corner_shrunk"] = bytes / slots;
        // A constant printed beside the two measured figures for comparison; nothing checks them
        // against it.
        state.counters["target_bytes_per_edge_corner"] = 16;
        nl.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(planned_edges().size()));
}
// A fixed iteration count replaces the library's own search for one, which would build the graph
// more often.
BENCHMARK(BM_tdb_build)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_plain_build(benchmark::State& state) {
    planned_edges();
    for (auto _ : state) {
        PLAIN_GRAPH g;
        g.build();
        // Makes the result count as used, so that the compiler cannot drop the build as dead work.
        benchmark::DoNotOptimize(g.edges.data());
        state.PauseTiming();
        // Frees the vectors while the clock is stopped; the destructor that runs at the end of the
        // iteration then finds them empty.
        g = PLAIN_GRAPH();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(planned_edges().size()));
}
BENCHMARK(BM_plain_build)->Unit(benchmark::kMillisecond)->Iterations(2);

// ---------------------------------------------------------------- delete a tenth of the nodes
void BM_tdb_delete_tenth(benchmark::State& state) {
    std::int64_t deleted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Deleting nodes uses the netlist up, so each iteration needs a fresh one, built off the
        // clock.
        std::unique_ptr<TDB_NETLIST> nl = build_netlist();
        state.ResumeTiming();
        for (int id = 0; id < static_cast<int>(node_count()); id += 10) nl->delete_node(nl->get_node(id), false);
        // Rounds up to match the loop, which starts at id 0: with 25 nodes it deletes 0, 10 and
        // 20, and (25 + 9) / 10 is 3.
        deleted += (static_cast<std::int64_t>(node_count()) + 9) / 10;
        state.PauseTiming();
        nl.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(deleted);
}
BENCHMARK(BM_tdb_delete_tenth)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_plain_delete_tenth(benchmark::State& state) {
    std::int64_t deleted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Held by pointer so that the reset below can destroy it while the clock is stopped.
        auto g = std::make_unique<PLAIN_GRAPH>();
        g->build();
        state.ResumeTiming();
        for (int id = 0; id < static_cast<int>(node_count()); id += 10) g->delete_node(id);
        deleted += (static_cast<std::int64_t>(node_count()) + 9) / 10;
        state.PauseTiming();
        g.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(deleted);
}
BENCHMARK(BM_plain_delete_tenth)->Unit(benchmark::kMillisecond)->Iterations(2);

// ---------------------------------------------------------------- merge into an empty netlist
void BM_tdb_merge_into_empty(benchmark::State& state) {
    // Built once and used as the source in all iterations; only the destination is new each time.
    // It has cells, which is why the matching build is the one with cells.
    std::unique_ptr<TDB_NETLIST> src = build_netlist_with_cells();
    for (auto _ : state) {
        auto dst = std::make_unique<TDB_NETLIST>();
        dst->merge(*src);
        benchmark::DoNotOptimize(dst->get_num_edges());
        state.PauseTiming();
        dst.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(planned_edges().size()));
}
BENCHMARK(BM_tdb_merge_into_empty)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_tdb_build_with_cells(benchmark::State& state) {
    planned_edges();
    for (auto _ : state) {
        std::unique_ptr<TDB_NETLIST> nl = build_netlist_with_cells();
        benchmark::DoNotOptimize(nl->get_num_edges());
        state.PauseTiming();
        nl.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(planned_edges().size()));
}
BENCHMARK(BM_tdb_build_with_cells)->Unit(benchmark::kMillisecond)->Iterations(2);

// ---------------------------------------------------------------- full reorder by cell
// The cells in reverse order: every node and edge moves.
std::vector<int> reversed_cells() {
    std::vector<int> cells;
    // Rounds the cell count up so that a short last cell is included: 10 nodes in cells of 4 give
    // the ids 2, 1, 0.
    for (int id = static_cast<int>((node_count() + s_cell_size - 1) / s_cell_size) - 1; id >= 0; --id)
        cells.push_back(id);
    return cells;
}

void BM_tdb_full_reorder(benchmark::State& state) {
    const std::vector<int> cells = reversed_cells();
    for (auto _ : state) {
        state.PauseTiming();
        // Reordering changes the netlist, so each iteration starts from a new one in creation
        // order; otherwise the second would begin with the cells already reversed.
        std::unique_ptr<TDB_NETLIST> nl = build_netlist_with_cells();
        state.ResumeTiming();
        nl->reorder_nodes_and_edges_by_cell(cells);
        state.PauseTiming();
        nl.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(planned_edges().size()));
}
BENCHMARK(BM_tdb_full_reorder)->Unit(benchmark::kMillisecond)->Iterations(2);

// The same renumbering on the plain arrays: nodes in reverse cell order,
// edges in the order of their sources' fan-out chains, every id field and
// the delay slots of every corner carried along.
void BM_plain_full_reorder(benchmark::State& state) {
    // Works in three stages: number the nodes, number the edges from the old chains, then copy
    // records into new arrays while translating their ids. Both numberings must be complete before
    // any record is translated, since an edge may refer to any node and to edges numbered later.
    const std::size_t n = node_count();
    for (auto _ : state) {
        state.PauseTiming();
        auto g = std::make_unique<PLAIN_GRAPH>();
        g->build();
        state.ResumeTiming();
        // Both directions are kept: old-to-new translates the ids stored in records, new-to-old
        // finds the record that belongs in a new position. The loop visits each id from 0 to n - 1
        // once, so no entry stays at its initial zero by omission.
        std::vector<int> node_old_to_new(n);
        std::vector<int> node_new_to_old;
        node_new_to_old.reserve(n);
        for (int cell = static_cast<int>((n + s_cell_size - 1) / s_cell_size) - 1; cell >= 0; --cell) {
            // Order inside a cell is preserved, and the upper bound trims a short last cell. With
            // 10 nodes the new order is 8, 9, 4, 5, 6, 7, 0, 1, 2, 3, so old node 8 becomes 0, old
            // 4 becomes 2 and old 0 becomes 6.
            for (int id = cell * s_cell_size; id < std::min(static_cast<int>(n), (cell + 1) * s_cell_size); ++id) {
                node_old_to_new[static_cast<std::size_t>(id)] = static_cast<int>(node_new_to_old.size());
                node_new_to_old.push_back(id);
            }
        }
        std::vector<int> edge_old_to_new(g->edges.size(), -1);
        std::vector<int> edge_new_to_old;
        edge_new_to_old.reserve(g->edges.size());
        // Each edge lies in exactly one fan-out chain, so this walk numbers every edge once. The
        // edges leaving one node get consecutive new ids, in the order of its chain.
        for (int old_node : node_new_to_old) {
            for (int e = g->nodes[static_cast<std::size_t>(old_node)].m_fanout_edges.m_first_edge; e >= 0;
                 e = g->edges[static_cast<std::size_t>(e)].m_fanout_next_edge) {
                edge_old_to_new[static_cast<std::size_t>(e)] = static_cast<int>(edge_new_to_old.size());
                edge_new_to_old.push_back(e);
            }
        }
        // Translates an edge id stored in a record and passes negative ids through, because they
        // mark the end of a chain and have no entry in the table.
        const auto edge_id = [&](int id) { return id < 0 ? id : edge_old_to_new[static_cast<std::size_t>(id)]; };
        std::vector<TDB_NODE> nodes(n);
        for (std::size_t r = 0; r < n; ++r) {
            TDB_NODE& node = nodes[r];
            // Swapping is sound because each old node is taken exactly once; the old array is left
            // with default nodes and is replaced below.
            std::swap(node, g->nodes[static_cast<std::size_t>(node_new_to_old[r])]);
            node.m_id = static_cast<int>(r);
            node.m_fanin_edges.m_first_edge = edge_id(node.m_fanin_edges.m_first_edge);
            node.m_fanout_edges.m_first_edge = edge_id(node.m_fanout_edges.m_first_edge);
        }
        std::vector<TDB_EDGE> edges(edge_new_to_old.size());
        for (std::size_t r = 0; r < edges.size(); ++r) {
            TDB_EDGE& edge = edges[r];
            // The record is copied with its old ids and then corrected field by field. The ends go
            // through the node table and the four links through the edge table; a field left out
            // would point at an unrelated record.
            edge = g->edges[static_cast<std::size_t>(edge_new_to_old[r])];
            edge.m_id = static_cast<int>(r);
            edge.m_src_node = node_old_to_new[static_cast<std::size_t>(edge.m_src_node)];
            edge.m_dst_node = node_old_to_new[static_cast<std::size_t>(edge.m_dst_node)];
            edge.m_fanout_next_edge = edge_id(edge.m_fanout_next_edge);
            edge.m_fanout_prev_edge = edge_id(edge.m_fanout_prev_edge);
            edge.m_fanin_next_edge = edge_id(edge.m_fanin_next_edge);
            edge.m_fanin_prev_edge = edge_id(edge.m_fanin_prev_edge);
        }
        for (auto& d : g->delays) {
            std::vector<TDB_EDGE_DELAY> moved(edges.size());
            // Gathers by the same new-to-old table as the edges, which keeps slot r belonging to
            // edge r. One corner is moved at a time, so only one extra delay vector exists at
            // once.
            for (std::size_t r = 0; r < moved.size(); ++r) moved[r] = d[static_cast<std::size_t>(edge_new_to_old[r])];
            d.swap(moved);
        }
        // Swapping installs the new arrays without copying records again; the old ones end up in
        // the local vectors.
        g->nodes.swap(nodes);
        g->edges.swap(edges);
        benchmark::DoNotOptimize(g->edges.data());
        state.PauseTiming();
        g.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(planned_edges().size()));
}
BENCHMARK(BM_plain_full_reorder)->Unit(benchmark::kMillisecond)->Iterations(2);

// ---------------------------------------------------------------- archive write and read
using TDB_SEGMENT = PDB_SEGMENT_TEMPLATE<PDB_TDB_SEG_BASE>;
// The same transfer function serves the fixture's raw stream, the archive write and the archive
// read, so the liblzma times are taken on the content the archive carries.
constexpr PDB_XFR_PTR_FUNC s_netlist_xfr = &pdb_xfr_ptr_func<TDB_SEGMENT, TDB_NETLIST>;
// Shared by the archive and the bare liblzma calls; a different preset on either side would make
// the ratios meaningless.
constexpr int s_lzma_preset = 3;

// The steady clock cannot jump when the system time is adjusted, so differences are usable as
// durations.
double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One netlist with cells, its uncompressed stream and liblzma's times on it.
struct ARCHIVE_FIXTURE {
    // Initialised before the constructor body runs, which needs the finished netlist to produce
    // the stream.
    std::unique_ptr<TDB_NETLIST> netlist = build_netlist_with_cells();
    std::vector<std::uint8_t> stream;
    std::vector<std::uint8_t> compressed;     // by liblzma in one thread
    std::vector<std::uint8_t> compressed_mt;  // by liblzma with the archives' multithreaded coders
    // These four times come from one run each in the constructor and serve as divisors in
    // archive_counters.
    double lzma_compress_seconds = 0;
    double lzma_decompress_seconds = 0;
    double lzma_mt_compress_seconds = 0;
    double lzma_mt_decompress_seconds = 0;
    FIO_TEMP_DIR dir{"bench_tdb_netlist"};
    // Depends on dir, which must therefore stay declared before it: members are initialised in
    // declaration order.
    std::string base = dir.at("netlist");

    // Built on the first call and shared by all archive and model-write benchmarks. They fetch it
    // before their loops, so building the netlist and timing liblzma do not count towards them.
    static ARCHIVE_FIXTURE& get() {
        static ARCHIVE_FIXTURE s_fixture;
        return s_fixture;
    }

  private:
    ARCHIVE_FIXTURE() {
        {
            // The block ends the writer's life once its payload has been taken.
            PDB_SEGMENT writer(false, "bench");
            void* root = netlist.get();
            writer.run(s_netlist_xfr, root);
            stream = writer.take_payload();
        }
        auto start = std::chrono::steady_clock::now();
        compressed = pdb_lzma_compress(stream.data(), stream.size(), s_lzma_preset);
        lzma_compress_seconds = seconds_since(start);
        start = std::chrono::steady_clock::now();
        // The decoder is told the size of the original stream. The returned buffer is a temporary
        // that lives to the end of this statement, so the decoding is finished before the clock is
        // read.
        benchmark::DoNotOptimize(pdb_lzma_decompress(compressed.data(), compressed.size(), stream.size()).data());
        lzma_decompress_seconds = seconds_since(start);
        start = std::chrono::steady_clock::now();
        // Kept separately so that the multithreaded decoder is timed on what the multithreaded
        // coder wrote.
        compressed_mt = pdb_lzma_compress_mt(stream.data(), stream.size(), s_lzma_preset);
        lzma_mt_compress_seconds = seconds_since(start);
        start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(
            pdb_lzma_decompress_mt(compressed_mt.data(), compressed_mt.size(), stream.size()).data());
        lzma_mt_decompress_seconds = seconds_since(start);
    }
};

// ratio_to_lzma is the archive's time over liblzma's in one thread,
// ratio_to_lzma_mt over liblzma's with the archives' own coders and threads
// (the like-for-like figure).
void archive_counters(benchmark::State& state, double seconds, double lzma_seconds, double lzma_mt_seconds) {
    // Turns a total time over all iterations into a mean and divides it by liblzma's single run:
    // 12 seconds over 2 iterations against 4 seconds gives 1.5. The bare liblzma benchmarks pass
    // zeros, which leaves the ratios out and avoids a division by zero.
    const ARCHIVE_FIXTURE& f = ARCHIVE_FIXTURE::get();
    // Throughput is reported on the uncompressed stream, not on the size of the file.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.stream.size()));
    state.counters["stream_bytes_per_edge"] =
        static_cast<double>(f.stream.size()) / static_cast<double>(planned_edges().size());
    if (seconds > 0 && lzma_seconds > 0 && state.iterations() > 0)
        state.counters["ratio_to_lzma"] = seconds / static_cast<double>(state.iterations()) / lzma_seconds;
    if (seconds > 0 && lzma_mt_seconds > 0 && state.iterations() > 0)
        state.counters["ratio_to_lzma_mt"] = seconds / static_cast<double>(state.iterations()) / lzma_mt_seconds;
}

void write_archive() {
    const ARCHIVE_FIXTURE& f = ARCHIVE_FIXTURE::get();
    PDB_ARCHIVE archive;
    // The path is given without an extension, which goes to the write call separately. The callers
    // remove base + ".tdb" when they are done.
    archive.open(f.base.c_str());
    pdb_write_ptr(archive, "", ".tdb", s_netlist_xfr, f.netlist.get(), 32768, s_lzma_preset, CLW_COMPRESSION_LZMA);
    archive.close();
}

void BM_tdb_archive_write(benchmark::State& state) {
    const ARCHIVE_FIXTURE& f = ARCHIVE_FIXTURE::get();
    // Wall time is summed by hand because archive_counters needs it as a number to form the
    // ratios.
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        write_archive();
        seconds += seconds_since(start);
    }
    archive_counters(state, seconds, f.lzma_compress_seconds, f.lzma_mt_compress_seconds);
    std::remove((f.base + ".tdb").c_str());
}
BENCHMARK(BM_tdb_archive_write)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_lzma_compress_stream(benchmark::State& state) {
    const ARCHIVE_FIXTURE& f = ARCHIVE_FIXTURE::get();
    for (auto _ : state)
        benchmark::DoNotOptimize(pdb_lzma_compress(f.stream.data(), f.stream.size(), s_lzma_preset).data());
    // Zero times mean that no ratios are reported, just the throughput and the stream size per
    // edge.
    archive_counters(state, 0, 0, 0);
}
BENCHMARK(BM_lzma_compress_stream)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_lzma_mt_compress_stream(benchmark::State& state) {
    const ARCHIVE_FIXTURE& f = ARCHIVE_FIXTURE::get();
    for (auto _ : state)
        benchmark::DoNotOptimize(pdb_lzma_compress_mt(f.stream.data(), f.stream.size(), s_lzma_preset).data());
    archive_counters(state, 0, 0, 0);
}
// The work is spread over other threads, so the calling thread's CPU time would understate it;
// real time is reported instead.
BENCHMARK(BM_lzma_mt_compress_stream)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_tdb_archive_read(benchmark::State& state) {
    const ARCHIVE_FIXTURE& f = ARCHIVE_FIXTURE::get();
    // The file must exist before the loop, and writing it here keeps that cost out of the read
    // time.
    write_archive();
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        PDB_ARCHIVE archive;
        archive.open(f.base.c_str());
        void* read = nullptr;
        pdb_read_ptr(archive, "", ".tdb", s_netlist_xfr, read, nullptr, __FILE__, __LINE__, "TDB");
        archive.close();
        seconds += seconds_since(start);
        state.PauseTiming();
        auto* netlist = static_cast<TDB_NETLIST*>(read);
        // Comparing the edge count is a cheap test that a whole netlist came back. SkipWithError
        // only records the failure, so control still reaches the delete below.
        if (netlist == nullptr || netlist->get_num_edges() != f.netlist->get_num_edges())
            state.SkipWithError("the read failed");
        // The object read belongs to this function; deleting a null pointer after a failed read
        // does nothing.
        delete netlist;
        state.ResumeTiming();
    }
    archive_counters(state, seconds, f.lzma_decompress_seconds, f.lzma_mt_decompress_seconds);
    std::remove((f.base + ".tdb").c_str());
}
BENCHMARK(BM_tdb_archive_read)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_lzma_decompress_stream(benchmark::State& state) {
    const ARCHIVE_FIXTURE& f = ARCHIVE_FIXTURE::get();
    for (auto _ : state)
        benchmark::DoNotOptimize(pdb_lzma_decompress(f.compressed.data(), f.compressed.size(), f.stream.size()).data());
    archive_counters(state, 0, 0, 0);
}
BENCHMARK(BM_lzma_decompress_stream)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_lzma_mt_decompress_stream(benchmark::State& state) {
    const ARCHIVE_FIXTURE& f = ARCHIVE_FIXTURE::get();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            pdb_lzma_decompress_mt(f.compressed_mt.data(), f.compressed_mt.size(), f.stream.size()).data());
    archive_counters(state, 0, 0, 0);
}
BENCHMARK(BM_lzma_mt_decompress_stream)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// ---------------------------------------------------------------- set and read every delay
// One netlist serves the delay benchmarks; built on first use.
TDB_NETLIST& shared_netlist() {
    // Initialisation of a function-local static is guarded by the language, which matters because
    // the all-cores benchmark calls this from every thread. Delays set by one benchmark stay in
    // place for the later ones, since they share this object.
    static std::unique_ptr<TDB_NETLIST> s_netlist = build_netlist();
    return *s_netlist;
}

void BM_tdb_set_and_read_delays(benchmark::State& state) {
    TDB_NETLIST& nl = shared_netlist();
    const std::vector<TDB_CORNER*> corners = corners_of(nl);
    // An upper bound on edge ids. Nothing is deleted from the shared netlist here, so the loops
    // can use each id below it.
    const int edges = nl.get_edge_id_space();
    int value = 1;
    for (auto _ : state) {
        std::int64_t sum = 0;
        // One full write pass and then one full read pass per corner, the same access order as in
        // the plain version. A write and its read together count as one item.
        for (TDB_CORNER* c : corners) {
            for (int id = 0; id < edges; ++id) nl.get_edge(id)->set_or_add_delay(value + id, TDB_MAX, TDB_RR, false, c);
            for (int id = 0; id < edges; ++id) sum += nl.get_edge(id)->get_delay(TDB_MAX, TDB_RR, c);
        }
        benchmark::DoNotOptimize(sum);
        // Changing the base value makes each iteration store different delays from the one before.
        ++value;
    }
    state.SetItemsProcessed(state.iterations() * edges * s_corners);
}
BENCHMARK(BM_tdb_set_and_read_delays)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_plain_set_and_read_delays(benchmark::State& state) {
    const std::size_t edges = planned_edges().size();
    std::array<std::vector<TDB_EDGE_DELAY>, s_corners> delays;
    // Sized before the loop, so allocation is not part of the measured time.
    for (auto& d : delays) d.resize(edges);
    int value = 1;
    for (auto _ : state) {
        std::int64_t sum = 0;
        for (auto& d : delays) {
            // One delay of each record is written and read, matching the single transition set per
            // edge in the netlist version.
            for (std::size_t id = 0; id < edges; ++id) d[id].m_delays[0] = value + static_cast<int>(id);
            for (std::size_t id = 0; id < edges; ++id) sum += d[id].m_delays[0];
        }
        benchmark::DoNotOptimize(sum);
        ++value;
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(edges) * s_corners);
}
BENCHMARK(BM_plain_set_and_read_delays)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---------------------------------------------------------------- all cores, with and without an observer
struct COUNTING_OBSERVER : TDB_CALLBACK_INTERFACE {
    std::uint64_t changes = 0;  // counted under the notification lock
    void tdb_callback_edge_delay_change(TDB_EDGE*) override { ++changes; }
};

void BM_tdb_set_delays_all_cores(benchmark::State& state) {
    TDB_NETLIST& nl = shared_netlist();
    // Static, so that all threads of the run refer to the same observer and it outlives each run.
    // Its count is not reset between runs.
    static COUNTING_OBSERVER s_observer;
    const bool observe = state.range(0) != 0;
    // One thread attaches the observer for all. The library holds every thread at a barrier when
    // the timed loop starts, so no delay is set before the observer is in place.
    if (state.thread_index() == 0 && observe)
        nl.attach_or_detach_observer(TDB_CALLBACK_EDGE_DELAY_CHANGE, &s_observer, true);
    TDB_CORNER* corner = corners_of(nl).front();
    const int edges = nl.get_edge_id_space();
    // Rounds up so that no edge is left over: 10 edges on 4 threads give 3 per thread and the
    // ranges 0-2, 3-5, 6-8 and 9. The ranges do not overlap, so no two threads set a delay on the
    // same edge.
    const int per_thread = (edges + state.threads() - 1) / state.threads();
    const int first = state.thread_index() * per_thread;
    const int last = std::min(edges, first + per_thread);
    int value = 1000;
    for (auto _ : state) {
        for (int id = first; id < last; ++id) nl.get_edge(id)->set_or_add_delay(value, TDB_MAX, TDB_FF, false, corner);
        ++value;
    }
    // Each thread reports its own share and the library adds them up.
    state.SetItemsProcessed(state.iterations() * (last - first));
    // The threads meet at a barrier again when the loop ends, so the observer is detached after
    // the last change. The counter is set by one thread because counters are summed over threads.
    if (state.thread_index() == 0 && observe) {
        nl.attach_or_detach_observer(TDB_CALLBACK_EDGE_DELAY_CHANGE, &s_observer, false);
        state.counters["observed_changes"] = static_cast<double>(s_observer.changes);
    }
}
BENCHMARK(BM_tdb_set_delays_all_cores)
    ->ArgName("observer")
    ->Arg(0)
    ->Arg(1)
    ->Apply(dd_bench_all_cores)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// ---------------------------------------------------------------- project-database models
// A design database in a fresh folder and the manager holding a netlist of
// the benchmark's size with its four corners; made on first use.
struct MODEL_FIXTURE {
    // Declared before the facade so that it is destroyed after it; the facade works on this
    // folder.
    FIO_TEMP_DIR dir{"bench_tdb_models"};
    std::unique_ptr<CMP_FACADE> facade;

    static MODEL_FIXTURE& get() {
        static MODEL_FIXTURE s_fixture;
        return s_fixture;
    }
    MODEL_FIXTURE() {
        // The order matters: the design is looked up through KHD_ROOT, so the facade is bound
        // first, and the manager gets its empty model before a netlist is bound to it.
        facade = std::make_unique<CMP_FACADE>(dir.string(), "bench", "top");
        KHD_ROOT::get().bind_facade(facade.get());
        KHD_ROOT::get().get_design("")->get_database()->set_compiled_for("top", DEV_FAMILY_JADEON, "SYN_J300_C1");
        TDB_MANAGER& mgr = TDB_MANAGER::get();
        mgr.enable_khd();
        mgr.create_empty_tdb_model_in_memory();
        std::unique_ptr<TDB_NETLIST> nl = build_netlist_with_cells();
        // The pointer is released to the manager; from here on the netlist is reached through
        // get_tdb_netlist and dropped through delete_tdb_netlist_in_memory.
        mgr.bind_tdb_netlist(nl.release());
    }
};

void BM_tdb_model_write(benchmark::State& state) {
    MODEL_FIXTURE::get();
    // Provides liblzma's times for a netlist made by the same build function as the manager's,
    // which is what the ratios are formed with.
    const ARCHIVE_FIXTURE& f = ARCHIVE_FIXTURE::get();
    TDB_MANAGER& mgr = TDB_MANAGER::get();
    const bool parallel = state.range(0) != 0;
    KDB_SERVICE* service = KHD_ROOT::get().get_kdb_service();
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        bool ok = true;
        if (parallel) {
            ok = mgr.write_sta_netlist_to_disk("", false);
        } else {
            // The same models, one after the other.
            bool written = false;
            // The netlist model goes first, then one model per corner. Each call stores its
            // outcome in written again, so the results are gathered in ok.
            service->write_model(mgr.get_tdb_model(), &written, false);
            ok = written;
            TDB_NETLIST* nl = mgr.get_tdb_netlist();
            std::vector<TDB_TIMING_MODEL> models;
            nl->get_corner_mgr()->get_loaded_timing_models(models);
            for (const TDB_TIMING_MODEL& model : models) {
                KDB_PATH path = mgr.get_tdb_model()->get_path();
                // The model's debug string makes the name differ per corner while the rest of the
                // path stays that of the netlist model.
                path.set_name("timing_netlist." + model.get_debug_string());
                auto* corner_model = kdb_pdb_model_cast_to<TDB_CORNER>(service->create_model(path, "tdbc", 2), "tdbc");
                // The corner is lent to the model for the write; the netlist goes on using it.
                corner_model->m_object = nl->get_corner_mgr()->get_internal_corner(model);
                service->write_model(corner_model, &written, false);
                ok = ok && written;
                // Cleared before the model is deleted, so that destroying the model cannot reach
                // the corner that still belongs to the netlist.
                corner_model->m_object = nullptr;
                delete corner_model;
            }
        }
        seconds += seconds_since(start);
        if (!ok) state.SkipWithError("the write failed");
    }
    archive_counters(state, seconds, f.lzma_compress_seconds, f.lzma_mt_compress_seconds);
}
BENCHMARK(BM_tdb_model_write)->ArgName("parallel")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_tdb_model_read(benchmark::State& state) {
    MODEL_FIXTURE::get();
    TDB_MANAGER& mgr = TDB_MANAGER::get();
    if (!mgr.write_sta_netlist_to_disk("", false)) state.SkipWithError("the write failed");
    // Remembered before the loop, because the netlist it comes from is deleted from memory in the
    // first iteration.
    const int edges = mgr.get_tdb_netlist()->get_num_edges();
    for (auto _ : state) {
        state.PauseTiming();
        mgr.delete_tdb_netlist_in_memory();
        state.ResumeTiming();
        // The edge count is looked at only after a successful read; the short circuit keeps a
        // failed read from being followed into the netlist.
        if (!mgr.read_sta_netlist_from_disk("", false) || mgr.get_tdb_netlist()->get_num_edges() != edges)
            state.SkipWithError("the read failed");
    }
}
BENCHMARK(BM_tdb_model_read)->Unit(benchmark::kMillisecond)->Iterations(2);

// ---------------------------------------------------------------- delay reads on the current netlist
constexpr std::int64_t s_delay_reads = 10000000;

void BM_tdbg_delay_reads(benchmark::State& state) {
    TDB_NETLIST& nl = shared_netlist();
    // The overload of get_max_delay used below takes neither netlist nor corner, so the current
    // netlist must be set first. It stays set after this benchmark.
    TDB_NODE::set_netlist(&nl);
    const int edges = nl.get_edge_id_space();
    for (auto _ : state) {
        std::int64_t sum = 0;
        for (std::int64_t i = 0; i < s_delay_reads; ++i)
            sum += nl.get_edge(static_cast<int>(i % edges))->get_max_delay();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * s_delay_reads);
}
BENCHMARK(BM_tdbg_delay_reads)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_tdb_delay_reads_given_corner(benchmark::State& state) {
    TDB_NETLIST& nl = shared_netlist();
    // Fetched once before the loop, so each read is spared the search for the current corner.
    TDB_CORNER* corner = nl.get_current_internal_corner();
    const int edges = nl.get_edge_id_space();
    for (auto _ : state) {
        std::int64_t sum = 0;
        for (std::int64_t i = 0; i < s_delay_reads; ++i)
            sum += nl.get_edge(static_cast<int>(i % edges))->get_delay(TDB_MAX, TDB_UNDEF, corner);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * s_delay_reads);
}
BENCHMARK(BM_tdb_delay_reads_given_corner)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---------------------------------------------------------------- XML write
// The single-corner XML document of the shared netlist written through the
// file form onto a plain (uncompressed) file stream to /dev/null, against
// writing as many bytes of ready text, line by line, through the same
// compressed-file stream: what formatting the elements costs over moving
// their bytes. The ready text is the document of a small netlist, repeated.
std::size_t xml_document_bytes() {
    // The size is measured by writing the document to a counting sink and is cached per node
    // count, since that takes a full write. Callers ask for it before their loops.
    static std::size_t s_bytes = 0;
    static std::size_t s_for_size = 0;
    if (s_for_size != node_count()) {
        COUNTING_BUF sink;
        std::ostream os(&sink);
        // Uses the same default writer parameters as the timed write; otherwise the byte count
        // would describe a different document.
        tdb_xml_write(os, &shared_netlist(), TDB_XML_WRITER_PARMS());
        s_bytes = sink.m_bytes;
        s_for_size = node_count();
    }
    return s_bytes;
}

void BM_tdb_xml_write(benchmark::State& state) {
    TDB_NETLIST& nl = shared_netlist();
    // Needed up front because output sent to /dev/null leaves nothing to measure afterwards.
    const std::size_t bytes = xml_document_bytes();
    for (auto _ : state) tdb_xml_write(&nl, "/dev/null", false, TDB_XML_WRITER_PARMS());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_tdb_xml_write)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ready_text_write(benchmark::State& state) {
    const std::size_t bytes = xml_document_bytes();
    std::vector<std::string> lines;
    {
        TDB_NETLIST small;
        for (int i = 0; i < 64; ++i) small.create_node(TDB_NODE_OBJ_REG, nullptr, 0, false, -1);
        // 320 edges on 64 nodes keep the ratio of five per node. Edge 10, for example, runs from
        // node 10 to (70 + 3) % 64 = 9 with type 1.
        for (int i = 0; i < 320; ++i)
            small.create_edge_internal(small.get_node(i % 64), small.get_node((i * 7 + 3) % 64),
                                       static_cast<TDB_EDGE_FANIN_TYPE>(i % 3), -1);
        std::ostringstream os;
        tdb_xml_write(os, &small, TDB_XML_WRITER_PARMS());
        std::istringstream in(os.str());
        // getline removes the newline, so it is put back; the written text and its byte count
        // would otherwise fall short of the document's.
        for (std::string line; std::getline(in, line);) lines.push_back(line + "\n");
    }
    for (auto _ : state) {
        KTL_ZOFSTREAM out;
        out.open("/dev/null", false);
        std::size_t written = 0;
        // Runs through the lines again and again until enough bytes are out, going past the target
        // by less than one line. The modulo needs at least one line, which the small document
        // supplies.
        for (std::size_t i = 0; written < bytes; i = (i + 1) % lines.size()) {
            out << lines[i];
            written += lines[i].size();
        }
        benchmark::DoNotOptimize(out.close());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_ready_text_write)->Unit(benchmark::kMillisecond)->Iterations(1);
// ---------------------------------------------------------------- canonical sort and dump
// The netlist with named nodes: node i is called "n<k>" for a fixed shuffle
// k of the ids, so that the sort moves every node.
std::vector<std::string> shuffled_names() {
    const std::size_t n = node_count();
    std::vector<std::size_t> order(n);
    for (std::size_t i = 0; i < n; ++i) order[i] = i;
    // A fixed nonzero seed gives the same shuffle on every call, so the netlist sort and the pair
    // sort work on identical names.
    std::uint64_t state = 0x2545f4914f6cdd1dull;
    // Shuffles from the back: position i - 1 is swapped with a random position below i, possibly
    // itself. With i = 5 and a remainder of 2, positions 4 and 2 change places.
    for (std::size_t i = n; i > 1; --i) {
        state ^= state << 13, state ^= state >> 7, state ^= state << 17;
        std::swap(order[i - 1], order[state % i]);
    }
    std::vector<std::string> names(n);
    // The names are distinct because order is a permutation. As text they do not sort by number:
    // "n10" comes before "n2".
    for (std::size_t i = 0; i < n; ++i) names[i] = "n" + std::to_string(order[i]);
    return names;
}

std::unique_ptr<TDB_NETLIST> build_named_netlist() {
    auto nl = std::make_unique<TDB_NETLIST>();
    for (int c = 0; c < s_corners; ++c) nl->get_corner_mgr()->insert_corner(corner_model(c), *nl);
    const std::vector<std::string> names = shuffled_names();
    // Nodes are created in vector order, so node i carries names[i]. They belong to no cell, which
    // is the -1 passed as the cell id.
    for (const std::string& name : names) {
        auto* info = new TDB_MOCK_NODE_INFO;
        info->set_name(name);
        nl->create_node(TDB_NODE_OBJ_REG, info, -1, false, -1);
    }
    for (const EDGE_PLAN& e : planned_edges())
        nl->create_edge_internal(nl->get_node(e.src), nl->get_node(e.dst), e.type, -1);
    return nl;
}

void BM_tdb_canonical_sort(benchmark::State& state) {
    planned_edges();
    const std::unique_ptr<TDB_NETLIST> original = build_named_netlist();
    for (auto _ : state) {
        state.PauseTiming();
        // Sorting an already sorted netlist would be a different task, so each iteration sorts a
        // fresh copy of the unsorted original, made off the clock.
        auto copy = std::make_unique<TDB_NETLIST>(*original);
        state.ResumeTiming();
        copy->sort();
        benchmark::DoNotOptimize(copy->get_node(0));
        state.PauseTiming();
        copy.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(node_count()));
}
BENCHMARK(BM_tdb_canonical_sort)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_name_pair_sort(benchmark::State& state) {
    const std::vector<std::string> names = shuffled_names();
    for (auto _ : state) {
        std::vector<std::pair<std::string, int>> pairs;
        pairs.reserve(names.size());
        // Filling the pairs is inside the timed loop, so copying the names counts towards this
        // figure. Since no two names are equal, the id does not decide any comparison.
        for (std::size_t i = 0; i < names.size(); ++i) pairs.emplace_back(names[i], static_cast<int>(i));
        std::sort(pairs.begin(), pairs.end());
        benchmark::DoNotOptimize(pairs.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(node_count()));
}
BENCHMARK(BM_name_pair_sort)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_tdb_dump(benchmark::State& state) {
    planned_edges();
    const std::unique_ptr<TDB_NETLIST> nl = build_named_netlist();
    // Sorted once before the loop, so the dump is timed on its own.
    nl->sort();
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::ostringstream out;
        nl->dump(out, nl->get_current_internal_corner(), 0);
        bytes = out.str().size();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_tdb_dump)->Unit(benchmark::kMillisecond)->Iterations(2);

// ---------------------------------------------------------------- trace
// Stages 0..40 of two nodes each; every node of a stage drives both nodes
// of the next. The trace runs from the last stage towards a node outside.
constexpr int s_ladder_stages = 40;

// Nodes are held as raw pointers into nl, which owns them. The first stage has no predecessor and
// adds no edges; each of the 40 later stages adds four, giving 160 edges.
struct LADDER {
    TDB_NETLIST nl;
    TDB_NODE* end = nullptr;
    TDB_NODE* outside = nullptr;
    LADDER() {
        std::vector<TDB_NODE*> prev;
        for (int stage = 0; stage <= s_ladder_stages; ++stage) {
            std::vector<TDB_NODE*> cur{nl.create_node(TDB_NODE_OBJ_COMB, nullptr, -1, false, -1),
                                       nl.create_node(TDB_NODE_OBJ_COMB, nullptr, -1, false, -1)};
            for (TDB_NODE* from : prev)
                for (TDB_NODE* to : cur) nl.create_edge_internal(from, to, TDB_EDGE_FANIN_ASYNCH, -1);
            prev = cur;
        }
        end = prev[0];
        // Created after the last stage and given no edges, so a trace towards it has to fail after
        // trying everything it can reach.
        outside = nl.create_node(TDB_NODE_OBJ_COMB, nullptr, -1, false, -1);
    }
};

void BM_tdb_trace_reconvergent_ladder(benchmark::State& state) {
    LADDER ladder;
    TDB_UTILITY util;
    // A route from the last stage to the first has 40 edges, and the limit is set to 80.
    util.m_max_depth = 2 * s_ladder_stages;
    for (auto _ : state) {
        std::vector<const TDB_EDGE*> path;
        // Walks fan-in edges backwards from the last stage. The target is unreachable, so the time
        // measured is that of a complete failed search.
        const bool found = util.trace_helper_src_to_dst_dfs(
            &ladder.nl, path, ladder.end, TDB_UTILITY::THROUGH_CONDITION_NONE(),
            TDB_UTILITY::STOP_CONDITION_REACH_NODE{ladder.outside}, TDB_UTILITY::TRACE_FANIN, true, false, 0);
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * ladder.nl.get_num_edges());
}
BENCHMARK(BM_tdb_trace_reconvergent_ladder)->Unit(benchmark::kMicrosecond);

void BM_reachability_walk_ladder(benchmark::State& state) {
    LADDER ladder;
    for (auto _ : state) {
        // Indexed by node id, so it is sized by the id space and not by the number of nodes.
        std::vector<char> seen(static_cast<std::size_t>(ladder.nl.get_node_id_space()), 0);
        std::vector<const TDB_NODE*> stack{ladder.end};
        seen[static_cast<std::size_t>(ladder.end->m_id)] = 1;
        bool found = false;
        while (!stack.empty()) {
            const TDB_NODE* node = stack.back();
            stack.pop_back();
            for (TDB_EDGE_ITER it = node->begin_all_fanin(&ladder.nl); !it.at_end(); ++it) {
                const TDB_NODE* src = ladder.nl.get_node((*it)->m_src_node);
                // Reaching the target does not stop the walk; it visits everything reachable, as
                // the failing trace must.
                if (src == ladder.outside) found = true;
                // Nodes are marked when pushed, not when popped, so each enters the stack once
                // however many fan-outs lead to it. In the ladder that is the end node and both
                // nodes of the 40 earlier stages, 81 in all.
                if (src != nullptr && !seen[static_cast<std::size_t>(src->m_id)]) {
                    seen[static_cast<std::size_t>(src->m_id)] = 1;
                    stack.push_back(src);
                }
            }
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * ladder.nl.get_num_edges());
}
BENCHMARK(BM_reachability_walk_ladder)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------- XML read
// The single-corner document of a netlist of the same size whose nodes are
// named registers in cells of s_cell_size (what the document can carry),
// read by tdb_xml_parse into a fresh netlist, against the parser alone
// delivering the same file's events to an empty content handler.
struct XML_READ_FIXTURE {
    // Declared before mgr, whose initialiser takes this pointer; it is also destroyed after mgr.
    std::unique_ptr<HDB_NAMESPACE> ns{HDB_NAMESPACE::create("rev", "top")};
    HDB_NAME_MGR mgr{ns.get()};
    FIO_TEMP_DIR dir{"bench_tdb_xml_read"};
    std::string path;
    std::size_t bytes = 0;

    XML_READ_FIXTURE() {
        // The name manager is made current before any named cell or node is created, and it stays
        // current while the benchmarks read the file.
        HDB_NAME_MGR::set_current(&mgr);
        // A local netlist: once it is written to the file it is dropped, and the benchmarks work
        // from the file.
        TDB_NETLIST nl;
        const std::size_t n = node_count();
        TDB_NETLIST_CELL* cell = nullptr;
        for (std::size_t i = 0; i < n; ++i) {
            const int cell_id = static_cast<int>(i / s_cell_size);
            if (cell == nullptr || cell->get_cell_id() != cell_id) {
                std::string name = "c" + std::to_string(cell_id);
                cell = new TDB_NETLIST_CELL(&nl, name);
                cell->set_cell_id(cell_id);
                nl.insert_cell(cell);
            }
            const std::string name = "n" + std::to_string(i);
            TDB_NODE* node =
                nl.create_node(TDB_NODE_OBJ_REG, new TDB_ASCII_BURIED_INFO(&nl, name.c_str()), cell_id, false, -1);
            cell->add_node_to_cell(&nl, node->m_id);
        }
        TDB_CORNER* corner = nl.get_current_internal_corner();
        int value = 1;
        for (const EDGE_PLAN& e : planned_edges()) {
            TDB_EDGE* edge = nl.create_edge_internal(nl.get_node(e.src), nl.get_node(e.dst), e.type, -1);
            // The four delays stay close to one another and repeat every 1000 edges. The value 1
            // gives 1, 0, 2, 1, so none is negative; after 1000 the next value is 1000 % 1000 + 1
            // = 1.
            edge->set_4_delays(value, value - 1, value + 1, value, corner);
            value = value % 1000 + 1;
        }
        path = dir.at("read.xml");
        tdb_xml_write(&nl, path.c_str(), false, TDB_XML_WRITER_PARMS());
        bytes = std::filesystem::file_size(path);
    }
    // The destructor body runs before the members are destroyed, so the current-manager pointer is
    // cleared while mgr still exists.
    ~XML_READ_FIXTURE() { HDB_NAME_MGR::set_current(nullptr); }
    static XML_READ_FIXTURE& get() {
        static XML_READ_FIXTURE s_fixture;
        return s_fixture;
    }
};

void BM_tdb_xml_read(benchmark::State& state) {
    XML_READ_FIXTURE& f = XML_READ_FIXTURE::get();
    for (auto _ : state) {
        // A fresh netlist per iteration, because the parse adds to the netlist that the attributes
        // point to.
        auto nl = std::make_unique<TDB_NETLIST>();
        TDB_XML_NETLIST_ATTRIBUTES attributes{nl.get()};
        if (tdb_xml_parse(attributes, f.path.c_str(), false) == nullptr) state.SkipWithError("the read failed");
        benchmark::DoNotOptimize(nl->get_num_edges());
        state.PauseTiming();
        nl.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(f.bytes));
}
BENCHMARK(BM_tdb_xml_read)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_xml_parse_empty_handler(benchmark::State& state) {
    // The same file as in BM_tdb_xml_read, so the difference between the two times is the cost of
    // building the netlist from the events.
    XML_READ_FIXTURE& f = XML_READ_FIXTURE::get();
    for (auto _ : state) {
        XML_CONTENT_HANDLER handler;
        if (!xml_parse(&handler, f.path.c_str(), "tdb_schema", false)) state.SkipWithError("the parse failed");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(f.bytes));
}
BENCHMARK(BM_xml_parse_empty_handler)->Unit(benchmark::kMillisecond)->Iterations(1);

// A document whose "re_hops" section is one chain of hops, each the fanin
// of the next (the writer's order), read by tdb_xml_parse: linking the hops
// under their fanins, with the check that no chain of fanins closes a cycle.
void BM_tdb_xml_read_hop_chain(benchmark::State& state) {
    const int hops = static_cast<int>(state.range(0));
    const FIO_TEMP_DIR dir("bench_tdb_xml_hops");
    const std::string path = dir.at("hops.xml");
    {
        // The enclosing block closes the stream, so the whole document is on disk before the first
        // parse opens it.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<netlist>\n<re_hops>\n";
        // Each hop names the one before it as its fanin, and the first names -1 for none: three
        // hops have the fanins -1, 0 and 1. This gives the deepest possible chain for the given
        // number of hops.
        for (int i = 0; i < hops; ++i)
            out << "<re_hop id=\"" << i << "\" gid=\"" << i << "\" fanin_id=\"" << (i == 0 ? -1 : i - 1)
                << "\" max_rise=\"1\"/>\n";
        out << "</re_hops>\n</netlist>\n";
    }
    for (auto _ : state) {
        auto nl = std::make_unique<TDB_NETLIST>();
        TDB_XML_NETLIST_ATTRIBUTES attributes{nl.get()};
        if (tdb_xml_parse(attributes, path.c_str(), false) == nullptr) state.SkipWithError("the read failed");
        benchmark::DoNotOptimize(nl->m_re_hop_mgr->get_forest().num_nodes());
        state.PauseTiming();
        nl.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * hops);
}
// The sizes double, so the items per second show how linking scales: about constant if the cost
// per hop is fixed, halving from step to step if each hop walks the whole chain above it.
BENCHMARK(BM_tdb_xml_read_hop_chain)->Arg(10000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);

}  // namespace

DD_BENCH_MAIN();

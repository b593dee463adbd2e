// The JD routing translator over a synthetic jadeon die.
//
//   BM_traverse/threads:N          full traverse of a routing store of --size CRF edges (default
//                                  1,000,000; every wire of the die routed once, breadth first
//                                  from the logic-cell outputs) into a fresh chip
//   BM_emulator_lookups/threads:N  the baseline: one plain parallel pass over the same pairs
//                                  doing only the emulator lookups (emulator ids, edge cursor,
//                                  the multiplexer's configuration)
//   BM_power_down/threads:N        disable_unused_routing_muxes over the generated routing-mux
//                                  tree of a die sized to --size instances, into a fresh chip
//   BM_tree_walk/threads:N         the baseline: a plain parallel walk of that tree, one task per
//                                  top-level block, reading each instance's intent and sel
//   BM_set_hipi/threads:N          set_hipi over --size hyper-register atoms (default 100,000),
//                                  ten per P-mux, on a listed die, into a fresh chip and port-map
//                                  database
//   BM_hipi_lookups/threads:N      the baseline: one plain parallel pass over the same atoms doing
//                                  only the lookups (routing-store mappings of the data and clock
//                                  terminals, the walk to the P-mux, the emulator ids)
//
// N is 1 and all cores; chips are made outside the timed part. Items are
// edges (traverse), instances (power-down) or atoms (hyper-registers).
#include <tbb/blocked_range.h>
#include <tbb/enumerable_thread_specific.h>
#include <tbb/global_control.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_for_each.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <cctype>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bench/dd_bench.h"
#include "db/cdb_atom/cdb_atom_logical_port.h"
#include "db/cdb_atom/cdb_atom_netlist.h"
#include "db/cdb_atom/test/cdb_atom_minimal_atom.h"
#include "db/cdb_re/cdb_re_routing_sys.h"
#include "db/u2b2_routing/u2b2_routing_ksym_auto.h"
#include "platform/cga/cga_interface.h"
#include "platform/u2b2/u2b2_port_map_db.h"
#include "db/u2b2_routing/u2b2_jd_routing.h"
#include "platform/dbcm/dbcm_chip.h"
#include "platform/dbcm/dbcm_device.h"
#include "platform/dygr/dygr_kdl.h"
#include "platform/dygr/dygr_route_info.h"

namespace {

constexpr std::size_t DEFAULT_EDGES = 1000000;
constexpr std::size_t DEFAULT_HIPIS = 100000;
// Ten registers share one tile and one P-mux, so the default 100,000 atoms need 10,000 tiles, a
// die of 100 by 100.
constexpr std::size_t HIPIS_PER_PMUX = 10;
// Generated routing-mux instances per tile of the default die.
constexpr std::size_t INSTANCES_PER_TILE = 25;
// Only sizes the die: the default 1,000,000 edges divided by 16 ask for 62,500 tiles, a die of 250
// by 250. How many edges are really routed is decided by the search in TRAVERSE_CONTEXT.
constexpr std::size_t WIRES_PER_TILE = 16;

// A jadeon die of about `tiles` tiles, its routing-mux device and a translator.
struct CONTEXT {
    // Builds in dependency order: the die, its route info, the routing-mux device generated from
    // that route info, then the translator over both. The translation is loaded here, so its cost
    // stays out of the timed loops.
    explicit CONTEXT(std::size_t tiles)
        : m_device(for_tiles(tiles), DEV_DEVICE_SYN_J300), m_ri(m_device.get_die().get_route_info()) {
        DBCM_DEVICE_BUILDER b;
        b.add_generated_routing_mux_blocks(*m_ri);
        m_dbcm = b.build();
        m_translator = std::make_unique<U2B2_JD_ROUTING>(m_ri, *m_dbcm);
        m_translator->load_translation();
    }
    static DYGR_DIE_PARAMS for_tiles(std::size_t tiles) {
        DYGR_DIE_PARAMS p;
        // Finds the smallest square that holds the requested tiles, so the die may be larger than
        // asked: 10 tiles give side 4, which is 16 tiles. A request for 0 still gives a die of one
        // tile.
        int side = 1;
        while (static_cast<std::size_t>(side) * static_cast<std::size_t>(side) < tiles) ++side;
        p.m_x_extent = side;
        p.m_y_extent = side;
        return p;
    }

    // Member order matters: m_ri comes from the die behind m_device, and the translator is built
    // from m_ri and *m_dbcm. Destruction runs in reverse, so the translator goes first and the die
    // last.
    DYGR_SCOPED_DEVICE m_device;
    const DYGR_ROUTE_INFO* m_ri;
    std::unique_ptr<DBCM_DEVICE> m_dbcm;
    std::unique_ptr<U2B2_JD_ROUTING> m_translator;
};

// The traversal's die, store and pairs.
struct TRAVERSE_CONTEXT : CONTEXT {
    // Rounds up, so 17 edges get 2 tiles rather than 1. The base class is complete before this
    // body runs, which is why m_ri can be used at once.
    explicit TRAVERSE_CONTEXT(std::size_t edges) : CONTEXT((edges + WIRES_PER_TILE - 1) / WIRES_PER_TILE) {
        m_routing.attach_atom_netlist(&m_netlist, CDB_TRAVERSE::LOCAL);
        // One flag per router id, set when a wire enters the store. It keeps a wire that several
        // elements fan out to from being routed twice.
        std::vector<char> used(m_ri->get_num_elements(), 0);
        std::deque<std::pair<int, DEV_GLOBAL_ID>> queue;
        for (std::size_t id = 0; id < m_ri->get_num_elements(); ++id) {
            const DEV_GLOBAL_ID gid = dygr_make_gid_from_router_id(static_cast<DYGR_ROUTE_GRAPH_ID>(id));
            // Parent -1 starts a new root. The logic-cell outputs seed the queue but add no pair,
            // because a pair needs a source and a destination.
            if (m_ri->get_role(gid) == DYGR_ROLE_LCELL_OUTPUT)
                queue.emplace_back(m_routing.append_child(-1, static_cast<int>(gid)), gid);
        }
        // Ends when enough edges exist or when no wire is left to reach. In the second case
        // m_pairs is shorter than requested, so the benchmarks count items by m_pairs.size() and
        // not by --size.
        while (!queue.empty() && m_pairs.size() < edges) {
            // Copies the entry before pop_front destroys it; a reference into the queue would
            // dangle for the rest of the loop body.
            const auto [node, gid] = queue.front();
            queue.pop_front();
            for (auto it = m_ri->begin_fanout_gids(gid); it != m_ri->end_fanout_gids(gid); ++it) {
                const DEV_GLOBAL_ID f = *it;
                const auto id = static_cast<std::size_t>(dygr_get_router_id_from_gid(f));
                // The size test is repeated here because the outer loop checks it once per node.
                // Without it a node with a wide fanout would run past the requested number of
                // edges.
                if (used[id] || m_ri->get_role(f) != DYGR_ROLE_WIRE || m_pairs.size() == edges) continue;
                used[id] = 1;
                // The store node travels with its gid, so the wires found from f later are
                // attached below this very node.
                queue.emplace_back(m_routing.append_child(node, static_cast<int>(f)), f);
                // Records the same edge that was just added to the store. BM_emulator_lookups can
                // then run over a flat list and still look up exactly the edges held in m_routing.
                m_pairs.emplace_back(gid, f);
            }
        }
    }
    CDB_ATOM_NETLIST m_netlist;
    CDB_RE_ROUTING m_routing;
    std::vector<std::pair<DEV_GLOBAL_ID, DEV_GLOBAL_ID>> m_pairs;
};

// Hyper-registers on a listed die, HIPIS_PER_PMUX per tile: register i of a
// tile sits on wire L_i fed by wire S_i (the mux "hb/l<n>", a latch), and
// all are clocked by the tile's driver D -> P-mux P -> clock wire C (the
// mux "hb/p<tile>", with its pulse generator and rpi).
struct HIPI_CONTEXT {
    // Works in three stages: list the elements and edges of all tiles, create the die from that
    // list, then fill the block tree, the emulator's multiplexer configuration, the netlist and
    // the routing store tile by tile. The first stage must be complete before the die is made,
    // since later stages need gids from it.
    explicit HIPI_CONTEXT(std::size_t count) {
        using BCM = KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>;
        namespace HS = U2B2_ROUTING_SYMBOLS::HIPI_SYM;
        m_routing.attach_atom_netlist(&m_netlist, CDB_TRAVERSE::LOCAL);
        const std::size_t tiles = (count + HIPIS_PER_PMUX - 1) / HIPIS_PER_PMUX;
        int side = 1;
        while (static_cast<std::size_t>(side) * static_cast<std::size_t>(side) < tiles) ++side;
        DYGR_DIE_PARAMS params;
        // Returns the position of the new element in the list. The gid lambda below uses that
        // position as the router id, so the elements have to stay in the order in which they were
        // added.
        const auto add = [&](DEV_ELEMENT_ENUM kind, int x, int y, int index) {
            params.m_test_elements.push_back({kind, x, y, index});
            return static_cast<std::uint32_t>(params.m_test_elements.size() - 1);
        };
        struct TILE {
            std::uint32_t d, p, c;
            std::vector<std::pair<std::uint32_t, std::uint32_t>> regs;  // (S, L)
        };
        // Keeps the list positions of each tile's elements, because the second pass over the tiles
        // can run only after the die exists.
        std::vector<TILE> tile_elements(tiles);
        std::size_t left = count;
        for (std::size_t t = 0; t < tiles; ++t) {
            // Places tiles row by row: with side 100, tile 205 lands on x 5, y 2. The tile names
            // built further down repeat the same arithmetic and must agree with it.
            const int x = static_cast<int>(t % static_cast<std::size_t>(side)), y = static_cast<int>(t / side);
            TILE& tile = tile_elements[t];
            tile.d = add(DEV_ELEMENT_H_WIRE, x, y, 0);
            tile.p = add(static_cast<DEV_ELEMENT_ENUM>(1929), x, y, 0);
            tile.c = add(DEV_ELEMENT_H_WIRE, x, y, 1);
            params.m_test_edges.push_back({tile.d, tile.p});
            params.m_test_edges.push_back({tile.p, tile.c});
            // The last tile takes what remains: 25 atoms give tiles of 10, 10 and 5. As the tile
            // count is rounded up from the atom count, each tile has at least one register, which
            // the later call to tile.regs.front() relies on.
            for (std::size_t i = 0; i < HIPIS_PER_PMUX && left > 0; ++i, --left) {
                // Horizontal wires 0 and 1 of the tile are already D and C, so register i takes 2
                // + 2i for S and 3 + 2i for L. Register 0 gets 2 and 3, register 9 gets 20 and 21,
                // and no index is used twice within a tile.
                const std::uint32_t src = add(DEV_ELEMENT_H_WIRE, x, y, static_cast<int>(2 + 2 * i));
                const std::uint32_t loc = add(DEV_ELEMENT_H_WIRE, x, y, static_cast<int>(3 + 2 * i));
                params.m_test_edges.push_back({src, loc});
                tile.regs.emplace_back(src, loc);
            }
        }
        m_device = std::make_unique<DYGR_SCOPED_DEVICE>(params, DEV_DEVICE_SYN_J300);
        m_ri = m_device->get_die().get_route_info();
        // Turns a list position into a gid of the die just made.
        const auto gid = [](std::uint32_t id) {
            return dygr_make_gid_from_router_id(static_cast<DYGR_ROUTE_GRAPH_ID>(id));
        };

        DBCM_DEVICE_BUILDER b;
        const BCM latch("rt_hipi_latch"), pg("rt_p_mux_pulse_gen"), rpi("rt_p_mux_rpi");
        // The three block types carry the attributes that describe a hyper-register: the latch's
        // initial value, the pulse generator's width and the rpi's inversion. They are declared
        // before the nodes of these types are added.
        b.add_custom_attribute(latch, BCM("a_hipi_init"), {HS::INIT_ONE, HS::INIT_ZERO}, HS::INIT_ZERO);
        b.add_custom_attribute(pg, BCM("sel"), {HS::PW0, HS::PW1, HS::PW2}, HS::PW0);
        b.add_custom_attribute(rpi, HS::rpi_sel, {HS::INV, HS::NON_INV}, HS::NON_INV);
        // The tree has one root with two branches. All P-muxes and latches sit directly under
        // "hb", whatever their tile, while "top" holds one node per tile, named by its
        // coordinates.
        const std::int32_t root = b.add_node(-1, BCM("chip_t"), BCM("chip"));
        const std::int32_t hb = b.add_node(root, BCM("tile"), BCM("hb"));
        const std::int32_t top = b.add_node(root, BCM("top_t"), BCM("top"));
        auto emulator = DYGR_KDL::EMULATOR::obtain(m_device->get_device(), false);
        DYGR_KDL::MODEL& model = emulator->get_model();
        // Runs on across tiles, because all latches share the parent "hb" and need distinct names.
        // With full tiles, register 2 of tile 3 becomes "l32".
        std::size_t n = 0;
        for (std::size_t t = 0; t < tiles; ++t) {
            const TILE& tile = tile_elements[t];
            const std::string tile_name = "x" + std::to_string(t % static_cast<std::size_t>(side)) + "y" +
                                          std::to_string(t / static_cast<std::size_t>(side));
            b.add_node(top, BCM("tile_t"), BCM(tile_name));
            const std::string p_name = "p" + std::to_string(t);
            const std::int32_t pmux = b.add_node(hb, BCM("rt_p_mux_cmos_inmux"), BCM(p_name));
            b.add_node(pmux, pg, HS::pg);
            // Nested calls build a chain: the rpi sits inside the input mux, which itself sits
            // inside the P-mux. The pulse generator is a direct child of the P-mux.
            b.add_node(b.add_node(pmux, BCM("inmux"), HS::x_inmux), rpi, HS::rpi);
            // Ties the edge D -> P to the block added above. The path "hb" and p_name must match
            // the names in the tree, or the configuration would point to a block that is not
            // there.
            model.set_mux_config(gid(tile.d), gid(tile.p), DYGR_KDL::CONFIG_DATA{BCM("hb"), p_name, "x"});

            // Each tile has two unplaced registers as signal sources, one for data and one for the
            // clock. They are not hyper-registers and so do not enter m_hipis.
            CDB_ATOM_NODE* data_src = add_atom(DEV_ILLEGAL_GLOBAL_ID);
            const int data_root = m_routing.insert_source(data_src->get_output_term_by_type(DB_OPORT_REGOUT, 0)).first;
            CDB_ATOM_NODE* clock_src = add_atom(DEV_ILLEGAL_GLOBAL_ID);
            int clock = m_routing.insert_source(clock_src->get_output_term_by_type(DB_OPORT_REGOUT, 0)).first;
            // Appends D, P and C as a chain and leaves the variable on the node of C, where the
            // clock sinks of the tile are inserted below.
            for (const std::uint32_t e : {tile.d, tile.p, tile.c})
                clock = m_routing.append_child(clock, static_cast<int>(gid(e)));
            for (const auto& [src, loc] : tile.regs) {
                const std::string l_name = "l" + std::to_string(n++);
                b.add_node(hb, latch, BCM(l_name));
                // The same link for the latch, here on the edge S -> L, with the name given to the
                // node one line earlier.
                model.set_mux_config(gid(src), gid(loc), DYGR_KDL::CONFIG_DATA{BCM("hb"), l_name, "x"});
                CDB_ATOM_NODE* h = add_atom(gid(loc));
                // Goes into m_cga, which the member initializer has already made the current
                // interface.
                m_cga.set_enum_data(h, CGA_ENUM_PULSE_WIDTH, KTL_ENUM_BASE(1));
                const int s = m_routing.append_child(data_root, static_cast<int>(gid(src)));
                // L is first appended below S, then the route is split there at register h. Every
                // S of the tile hangs from the same data root, so one source feeds all its
                // registers.
                m_routing.split_at_routing_register(h, m_routing.append_child(s, static_cast<int>(gid(loc))));
                m_routing.insert_sink(clock, h->get_input_term_by_type(DB_IPORT_CLK, 0));
                m_hipis.push_back(h);
            }
            // The mapped port names exist in the configuration model.
            for (const DEV_GLOBAL_ID g : {gid(tile.p), gid(tile.regs.front().second)}) {
                std::string name = m_ri->get_element_name(g);
                // Drops everything from the first colon on. If the name has no colon, find returns
                // npos and substr keeps the whole name.
                name = name.substr(0, name.find(':'));
                // The cast to unsigned char is required, since std::tolower is undefined for
                // negative values other than EOF and char may be signed.
                for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
                (void)BCM(name + "_" + std::to_string(m_ri->get_route_element(g)->get_index()) + "_i0");
            }
        }
        // The device is built after the last node was added, and the translator after the device
        // it refers to.
        m_dbcm = b.build();
        m_translator = std::make_unique<U2B2_JD_ROUTING>(m_ri, *m_dbcm);
        m_translator->load_translation();
    }
    // Runs before the members are destroyed, so the process-wide interface pointer stops pointing
    // at m_cga while m_cga still exists.
    ~HIPI_CONTEXT() { cga_set_current_interface(m_previous_cga); }

    // Creates a register with a clock input at index 0, the place where insert_sink and
    // BM_hipi_lookups later fetch it. Passing DEV_ILLEGAL_GLOBAL_ID leaves the atom unplaced;
    // otherwise the location is set once the atom is in the netlist.
    CDB_ATOM_NODE* add_atom(DEV_GLOBAL_ID location) {
        CDB_ATOM_NODE* ff = cdb_atom_test::make_ff();
        CDB_ATOM_ITERM* clk = ff->create_input_term(DB_IPORT_CLK);
        clk->set_usage_as(DB_IPORT_CLK);
        ff->set_input_term_by_type(clk, DB_IPORT_CLK, 0);
        m_netlist.add_node(ff);
        if (location != DEV_ILLEGAL_GLOBAL_ID) ff->set_location(ff->get_location_element(), location);
        return ff;
    }

    CGA_PARAMETER_STORE m_cga;
    // Swaps the interface during construction and remembers the old one for the destructor. It
    // must stay below m_cga, which has to be constructed before it is installed.
    CGA_INTERFACE* m_previous_cga = cga_set_current_interface(&m_cga);
    CDB_ATOM_NETLIST m_netlist;
    CDB_RE_ROUTING m_routing;
    std::unique_ptr<DYGR_SCOPED_DEVICE> m_device;
    const DYGR_ROUTE_INFO* m_ri = nullptr;
    std::unique_ptr<DBCM_DEVICE> m_dbcm;
    std::unique_ptr<U2B2_JD_ROUTING> m_translator;
    // The hyper-registers in order of creation, without the per-tile sources. Both hyper-register
    // benchmarks take their item count from it.
    std::vector<const CDB_ATOM_NODE*> m_hipis;
};

// At most one of these is set at a time: each accessor drops the other two before it builds its
// own, so large dies do not pile up in memory. Dropping g_hipi also puts the previous CGA
// interface back.
std::unique_ptr<TRAVERSE_CONTEXT> g_traverse;
std::unique_ptr<CONTEXT> g_power_down;
std::unique_ptr<HIPI_CONTEXT> g_hipi;

// Builds the context on first use and keeps it for later calls, so a benchmark, its baseline and
// their thread counts all work on the same die.
TRAVERSE_CONTEXT& traverse_context() {
    g_power_down.reset();
    g_hipi.reset();
    if (!g_traverse) g_traverse = std::make_unique<TRAVERSE_CONTEXT>(dd_bench_size(DEFAULT_EDGES));
    return *g_traverse;
}
// The default 1,000,000 instances divided by 25 ask for 40,000 tiles, a die of 200 by 200. The
// real number of instances is read from the device afterwards.
CONTEXT& power_down_context() {
    g_traverse.reset();
    g_hipi.reset();
    if (!g_power_down) {
        g_power_down =
            std::make_unique<CONTEXT>((dd_bench_size(DEFAULT_EDGES) + INSTANCES_PER_TILE - 1) / INSTANCES_PER_TILE);
    }
    return *g_power_down;
}

void BM_traverse(benchmark::State& state) {
    TRAVERSE_CONTEXT& c = traverse_context();
    // Limits TBB's parallelism for as long as this object lives, so it has to be a named local
    // that spans the whole loop.
    const tbb::global_control threads(tbb::global_control::max_allowed_parallelism,
                                      static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        // Each iteration translates into a new chip, so no run starts from settings left by the
        // one before. Destroying the chip is kept out of the timing as well.
        auto chip = std::make_unique<DBCM_CHIP>(c.m_dbcm.get());
        state.ResumeTiming();
        c.m_translator->traverse(*chip, c.m_routing, nullptr);
        state.PauseTiming();
        chip.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * c.m_pairs.size()));
    state.counters["edges"] = static_cast<double>(c.m_pairs.size());
}

void BM_emulator_lookups(benchmark::State& state) {
    TRAVERSE_CONTEXT& c = traverse_context();
    const tbb::global_control threads(tbb::global_control::max_allowed_parallelism,
                                      static_cast<std::size_t>(state.range(0)));
    auto emulator = DYGR_KDL::EMULATOR::obtain(c.m_device.get_device(), false);
    // The cursor and its configuration buffer are changed by each lookup, so threads cannot share
    // them.
    struct CURSOR {
        std::unique_ptr<DYGR_KDL::EDGE_API> m_edge;
        DYGR_KDL::CONFIG_DATA m_config;
    };
    // The factory runs once per thread, on that thread's first call to local(). Declared outside
    // the timing loop, the cursors are reused by later iterations, which leaves mostly lookups in
    // the measurement.
    tbb::enumerable_thread_specific<CURSOR> cursors([&] {
        return CURSOR{emulator->get_edge_api(DEV_ILLEGAL_GLOBAL_ID, DEV_ILLEGAL_GLOBAL_ID), {}};
    });
    for (auto _ : state) {
        std::size_t configured = 0;
        tbb::enumerable_thread_specific<std::size_t> counts(0);
        // Grain size 1 only permits ranges down to one pair; TBB's default partitioner picks the
        // actual chunks. The thread-local cursor and counter are therefore fetched once per chunk
        // and not once per pair.
        tbb::parallel_for(tbb::blocked_range<std::size_t>(0, c.m_pairs.size(), 1),
                          [&](const tbb::blocked_range<std::size_t>& range) {
                              CURSOR& cursor = cursors.local();
                              std::size_t& count = counts.local();
                              for (std::size_t i = range.begin(); i != range.end(); ++i) {
                                  const auto [src, dst] = c.m_pairs[i];
                                  cursor.m_edge->update_edge(emulator->get_emulator_gid(src, true),
                                                             emulator->get_emulator_gid(dst, true));
                                  // A pair without a valid edge ends here, yet it still counts as
                                  // an item, since the item total is taken from m_pairs.
                                  if (!cursor.m_edge->valid()) continue;
                                  cursor.m_edge->get_mux_config(cursor.m_config);
                                  // Adding up the path lengths gives the lookups a visible result,
                                  // which DoNotOptimize then keeps alive.
                                  count += cursor.m_config.m_rtl_path.size();
                              }
                          });
        for (const std::size_t n : counts) configured += n;
        benchmark::DoNotOptimize(configured);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * c.m_pairs.size()));
}

void BM_power_down(benchmark::State& state) {
    CONTEXT& c = power_down_context();
    const tbb::global_control threads(tbb::global_control::max_allowed_parallelism,
                                      static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto chip = std::make_unique<DBCM_CHIP>(c.m_dbcm.get());
        state.ResumeTiming();
        c.m_translator->disable_unused_routing_muxes(*chip);
        state.PauseTiming();
        chip.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * c.m_dbcm->get_num_instances());
    state.counters["instances"] = c.m_dbcm->get_num_instances();
}

void BM_tree_walk(benchmark::State& state) {
    CONTEXT& c = power_down_context();
    const tbb::global_control threads(tbb::global_control::max_allowed_parallelism,
                                      static_cast<std::size_t>(state.range(0)));
    // One chip serves all iterations, because the walk only reads from it.
    DBCM_CHIP chip(c.m_dbcm.get());
    const DBCM_TREE& tree = *c.m_dbcm->get_tree();
    const KSYM sel = KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>("sel");
    const std::vector<std::int32_t>& blocks = c.m_dbcm->get_top_level_block_ids();
    for (auto _ : state) {
        tbb::enumerable_thread_specific<std::size_t> counts(0);
        // A block is one task and is not split further, so the largest block bounds how well the
        // walk scales.
        tbb::parallel_for_each(blocks.begin(), blocks.end(), [&](std::int32_t block) {
            std::size_t& count = counts.local();
            std::vector<std::int32_t> stack{block};
            while (!stack.empty()) {
                const std::int32_t id = stack.back();
                stack.pop_back();
                const DBCM_INSTANCE instance = chip.get_instance(id);
                // Not every instance type has to define sel, so the definition is tested before
                // the symbol is read. Instances without it still count as visited.
                if (instance.get_intent()->get_attribute_definition(sel) != nullptr)
                    count += instance.get_symbol(sel).get_id();
                ++count;
                const std::vector<std::int32_t>& children = tree.get_child_ids(id);
                // Pushes the children in reverse, so the first child is popped first and the walk
                // goes in preorder: children 4, 5, 6 are pushed as 6, 5, 4 and visited as 4, 5, 6.
                stack.insert(stack.end(), children.rbegin(), children.rend());
            }
        });
        std::size_t total = 0;
        for (const std::size_t n : counts) total += n;
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * c.m_dbcm->get_num_instances());
}

HIPI_CONTEXT& hipi_context() {
    g_traverse.reset();
    g_power_down.reset();
    if (!g_hipi) g_hipi = std::make_unique<HIPI_CONTEXT>(dd_bench_size(DEFAULT_HIPIS));
    return *g_hipi;
}

void BM_set_hipi(benchmark::State& state) {
    HIPI_CONTEXT& c = hipi_context();
    const tbb::global_control threads(tbb::global_control::max_allowed_parallelism,
                                      static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto chip = std::make_unique<DBCM_CHIP>(c.m_dbcm.get());
        // The port-map database is renewed together with the chip, since set_hipi is given both to
        // work on.
        auto port_maps = std::make_unique<U2B2_PORT_MAP_DB>();
        state.ResumeTiming();
        c.m_translator->set_hipi(*chip, &c.m_netlist, &c.m_routing, port_maps.get(), {}, true, true);
        state.PauseTiming();
        chip.reset();
        port_maps.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * c.m_hipis.size()));
    state.counters["atoms"] = static_cast<double>(c.m_hipis.size());
}

void BM_hipi_lookups(benchmark::State& state) {
    HIPI_CONTEXT& c = hipi_context();
    const tbb::global_control threads(tbb::global_control::max_allowed_parallelism,
                                      static_cast<std::size_t>(state.range(0)));
    auto emulator = DYGR_KDL::EMULATOR::obtain(c.m_device->get_device(), false);
    const CDB_RE_ROUTING_HIPI_SPLIT split;
    for (auto _ : state) {
        tbb::enumerable_thread_specific<std::size_t> counts(0);
        tbb::parallel_for(
            tbb::blocked_range<std::size_t>(0, c.m_hipis.size(), 1), [&](const tbb::blocked_range<std::size_t>& range) {
                std::size_t& count = counts.local();
                for (std::size_t i = range.begin(); i != range.end(); ++i) {
                    const CDB_ATOM_NODE* h = c.m_hipis[i];
                    const CDB_ATOM_ITERM* d = h->get_input_term_by_type(DB_IPORT_DATAIN, 0);
                    const CDB_ATOM_ITERM* clk = h->get_input_term_by_type(DB_IPORT_CLK, 0);
                    const int dn = c.m_routing.get_first_iterm_mapping(d, CDB_ATOM_LOGICAL_PORT(d), split);
                    // Follows the routes the constructor laid: the data terminal maps to the node
                    // at L, whose parent is S.
                    const int src = c.m_routing.get_parent(dn, split);
                    const int cn = c.m_routing.get_first_iterm_mapping(clk, CDB_ATOM_LOGICAL_PORT(clk), split);
                    // Two steps up from the clock sink: the first reaches C, the second P. One
                    // more step, on the next line, reaches the driver D.
                    const int pmux = c.m_routing.get_parent(c.m_routing.get_parent(cn, split), split);
                    const int driver = c.m_routing.get_parent(pmux, split);
                    // Summing the ids has no meaning of its own; it makes the lookups produce a
                    // value that cannot be optimized away.
                    count += emulator->get_emulator_gid(h->get_location_index(), true);
                    for (const int node : {src, pmux, driver})
                        count += emulator->get_emulator_gid(c.m_routing.get_payload(node).get_gid(), true);
                }
            });
        std::size_t total = 0;
        for (const std::size_t n : counts) total += n;
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * c.m_hipis.size()));
}

void thread_counts(benchmark::internal::Benchmark* b) {
    b->Arg(1);
    // May return 0 when the core count is unknown, and then just the single-threaded case is
    // registered. With 8 cores the cases are threads:1 and threads:8.
    const unsigned cores = std::thread::hardware_concurrency();
    if (cores > 1) b->Arg(static_cast<int>(cores));
    // Wall-clock time is needed because the work runs on TBB's worker threads, whose CPU time the
    // main thread's clock would miss.
    b->ArgName("threads")->UseRealTime()->Unit(benchmark::kMillisecond);
}

// Each benchmark is followed by its baseline, which uses the same context. Mixing the pairs would
// make the accessors drop and rebuild the dies between them.
BENCHMARK(BM_traverse)->Apply(thread_counts);
BENCHMARK(BM_emulator_lookups)->Apply(thread_counts);
BENCHMARK(BM_power_down)->Apply(thread_counts);
BENCHMARK(BM_tree_walk)->Apply(thread_counts);
BENCHMARK(BM_set_hipi)->Apply(thread_counts);
BENCHMARK(BM_hipi_lookups)->Apply(thread_counts);

}  // namespace

DD_BENCH_MAIN();

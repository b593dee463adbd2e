// The clock translators: what their walks cost.
//
//   - BM_spine_translate_against_set_symbol: CLK_JD_SPINE_TRANSLATOR_MODULE::
//     translate of --size (default 1000) spine taps, each with its 32 clock
//     gates and plane multiplexers (four select stages each), one gate atom
//     per tap, against the same number of DBCM_INSTANCE::set_symbol calls
//     alone on the same chip, in the same iteration; the counter
//     ratio_translate_to_set_symbol is their ratio (target 3 at most). The
//     planes are unrouted: the stand-in die has no spine multiplexer
//     elements at a tap's z.
//   - BM_port_map_oterm_against_walk: CLK_JD_COMMON_TRANSLATOR::port_map_oterm
//     of one clock output per tile over routing trees of --size (default
//     1000000) nodes in all, every tile's tree a binary tree of its 24 block
//     ports in graph 1, against the view's post-order walk of the same trees
//     alone; ratio_map_to_walk is their ratio (target 2 at most). Both visit
//     every node; every leaf is a block port and is mapped.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bench/dd_bench.h"
#include "db/cdb_atom/cdb_atom_iterm.h"
#include "db/cdb_atom/cdb_atom_netlist.h"
#include "db/cdb_atom/cdb_atom_oterm.h"
#include "db/cdb_atom/test/cdb_atom_minimal_atom.h"
#include "db/cdb_re/cdb_re_routing_network_view.h"
#include "db/cdb_re/cdb_re_routing_sys.h"
#include "db/u2b2/u2b2_cfg_db.h"
#include "db/u2b2/u2b2_cfg_db_manager.h"
#include "db/u2b2/u2b2_config.h"
#include "db/u2b2_clk/clk_jd_common_translator.h"
#include "db/u2b2_clk/clk_jd_spine_config_creator_module.h"
#include "db/u2b2_clk/clk_jd_spine_translator_module.h"
#include "db/u2b2_clk/u2b2_clk_ksym_auto.h"
#include "platform/dbcm/dbcm_chip.h"
#include "platform/dbcm/dbcm_device.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/u2b2/u2b2_port_map_db.h"
#include "platform/u2b2/u2b2_re_to_tree_id_cache.h"
#include "suite/u2b2/u2b2_cdb_netlist.h"

namespace {

using BCM_SYMBOL = KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>;
namespace B = U2B2_CLK_SYMBOLS::BCM;

constexpr auto k_inclk = static_cast<DB_INPUT_PORT_TYPE>(3614);
constexpr auto k_outclk = static_cast<DB_OUTPUT_PORT_TYPE>(4546);

double seconds_of(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
BCM_SYMBOL bcm(const std::string& text) { return BCM_SYMBOL(KSYM::use(KSYM::from_id(KSYM_NAMESPACE_BCM), text)); }

// ---------------------------------------------------------------- spine taps

void BM_spine_translate_against_set_symbol(benchmark::State& state) {
    const int taps = static_cast<int>(std::max<std::size_t>(1, dd_bench_size(1000)));
    int side = 1;
    while (side * side < taps) ++side;
    constexpr int k_z = 39;
    DYGR_DIE_PARAMS params;
    params.m_x_extent = side;
    params.m_y_extent = side;
    for (int t = 0; t < taps; ++t) {
        DYGR_COMPOSITE_BLOCK tap;
        tap.m_kind = static_cast<DEV_ELEMENT_ENUM>(1853);
        tap.m_x = t % side;
        tap.m_y = t / side;
        tap.m_z = k_z;
        tap.m_sub_blocks = 32;
        tap.m_sub_block_kind = static_cast<DEV_ELEMENT_ENUM>(1850);
        params.m_composite_blocks.push_back(tap);
    }
    DYGR_SCOPED_DEVICE dygr(params);
    const DYGR_PLACE_INFO* place = dygr.get_die().get_place_info();

    DBCM_DEVICE_BUILDER b;
    const BCM_SYMBOL mux_t = bcm("sclkmux_t"), gate_t = bcm("clkgate_t"), stage_t = bcm("stage_t");
    const KSYM stages[] = {B::mux0_dolsgn_cs_dolsgn_2, B::mux1_dolsgn_cs_dolsgn_2, B::outmx41_dolsgn_cs_dolsgn_1,
                           B::outmx51_dolsgn_cs_dolsgn_0};
    std::vector<std::int32_t> roots, writes;  // writes: the instances the translation writes, in order
    for (int t = 0; t < taps; ++t) {
        const std::int32_t tap = b.add_node(-1, BCM_SYMBOL(B::cc_tap_cs_bf), bcm("tap" + std::to_string(t)));
        b.place_instance_at(tap, t % side, t / side, k_z);
        roots.push_back(tap);
        for (int p = 0; p < 32; ++p) {
            const std::int32_t mux = b.add_node(tap, mux_t, bcm("xsclkmux" + std::to_string(p)));
            b.add_node(mux, gate_t, BCM_SYMBOL(B::xclkgate0));
            for (const KSYM s : stages) b.add_node(mux, stage_t, BCM_SYMBOL(s));
        }
    }
    for (const BCM_SYMBOL t : {BCM_SYMBOL(B::cc_tap_cs_bf), mux_t, gate_t, stage_t}) {
        b.add_custom_attribute(t, B::powermode_dc, {BCM_SYMBOL(B::POWERUP), BCM_SYMBOL(B::POWERDOWN)},
                               BCM_SYMBOL(B::POWERUP));
    }
    b.add_custom_attribute(stage_t, B::sel, {BCM_SYMBOL(B::CLK1), BCM_SYMBOL(B::CLK2)}, BCM_SYMBOL(B::CLK1));
    b.add_custom_attribute(gate_t, B::clkgate_dft, {BCM_SYMBOL(B::TEST_OFF)}, BCM_SYMBOL(B::TEST_OFF));
    b.add_custom_attribute(gate_t, B::clkgate_cfg, {BCM_SYMBOL(B::COMB), BCM_SYMBOL(B::NOGATING)},
                           BCM_SYMBOL(B::NOGATING));
    const std::unique_ptr<DBCM_DEVICE> device = b.build();

    U2B2_CFG_DB_MANAGER::get_or_create_instance();
    CDB_ATOM_NETLIST atoms;
    U2B2_NETLIST::CDB_NETLIST_ABSTRACTION abstraction(&atoms);
    U2B2_CFG_DB cfg_db;
    CLK_JD_SPINE_CONFIG_CREATOR_MODULE creator(DEV_FAMILY_JADEON, static_cast<DEV_DEVICE_ENUM>(0));
    std::vector<U2B2_CONFIG*> configs;
    for (int t = 0; t < taps; ++t) {
        creator.create_configs(device.get(), roots[static_cast<std::size_t>(t)], &cfg_db);
        U2B2_CONFIG* config = cfg_db.get_config(bcm("tap" + std::to_string(t)));
        config->set_netlist_bridge(&abstraction);
        auto* gate = new cdb_atom_test::TEST_ATOM(CDB_ATOM_JADEON_CLK_GATE_ENUM);
        atoms.add_node(gate);
        gate->set_location(static_cast<DEV_ELEMENT_ENUM>(1850),
                           place->get_block_id(static_cast<std::uint32_t>(t % side),
                                               static_cast<std::uint32_t>(t / side), k_z + 1 + t % 32));
        // Atom ids grow over the repetitions: the manager's tables follow them.
        U2B2_CFG_DB_MANAGER::get_instance()->set_atom_netlist_size(static_cast<unsigned>(gate->get_id()) + 1);
        config->add_atom(static_cast<unsigned>(gate->get_id()));
        configs.push_back(config);
    }
    CLK_JD_SPINE_TRANSLATOR_MODULE translator;
    translator.initialize_serial_data();
    // Per tap: the tap's power, then per plane the gate's three writes, the
    // multiplexer's power and the four stages' select and power.
    const std::size_t per_tap = 1 + 32 * (3 + 1 + 8);
    double translate_s = 0, set_s = 0;
    for (auto _ : state) {
        state.PauseTiming();
        DBCM_CHIP chip(device.get());
        state.ResumeTiming();
        auto t0 = std::chrono::steady_clock::now();
        for (U2B2_CONFIG* config : configs) translator.translate(config, &chip);
        translate_s += seconds_of(t0);
        t0 = std::chrono::steady_clock::now();
        for (const std::int32_t root : roots) {
            DBCM_INSTANCE tap = chip.get_instance(root);
            for (std::size_t k = 0; k < per_tap; ++k) tap.set_symbol(B::powermode_dc, B::POWERDOWN);
        }
        set_s += seconds_of(t0);
    }
    state.counters["taps"] = taps;
    state.counters["translate_ms"] = 1000 * translate_s / static_cast<double>(state.iterations());
    state.counters["set_symbol_ms"] = 1000 * set_s / static_cast<double>(state.iterations());
    state.counters["ratio_translate_to_set_symbol"] = set_s > 0 ? translate_s / set_s : 0;
    for (U2B2_CONFIG* config : configs) config->set_netlist_bridge(nullptr);
    U2B2_CFG_DB_MANAGER::destroy_instance();
}

// ---------------------------------------------------------------- output port maps

constexpr int k_ports = (DYGR_LCELL_INPUT_PINS + DYGR_LCELL_OUTPUT_PINS) * 2;  // logic-cell pins of a tile

void BM_port_map_oterm_against_walk(benchmark::State& state) {
    const std::size_t n = std::max<std::size_t>(k_ports, dd_bench_size(1000000));
    const std::size_t tiles = (n + k_ports - 1) / k_ports;
    int side = 1;
    while (static_cast<std::size_t>(side) * static_cast<std::size_t>(side) < tiles) ++side;
    DYGR_DIE_PARAMS params;
    params.m_x_extent = side;
    params.m_y_extent = side;
    auto block = std::make_shared<DYGR_BLOCK_TEMPLATE>();
    block->m_block_kind = DEV_ELEMENT_LCELL;
    for (int k = 0; k < k_ports; ++k) {
        block->m_ports.push_back({"n[" + std::to_string(k) + "]", k == 0 ? BLC_PORT_TYPE_IN : BLC_PORT_TYPE_OUT,
                                  DEV_ELEMENT_LCELL, k, true});
        if (k > 0) block->m_edges.emplace_back(static_cast<std::uint32_t>((k - 1) / 2), static_cast<std::uint32_t>(k));
    }
    for (std::size_t t = 0; t < tiles; ++t) {
        params.m_block_instances.push_back({block, static_cast<DEV_GLOBAL_ID>(t * params.m_lcells_per_tile)});
    }
    DYGR_SCOPED_DEVICE dygr(params);
    DYGR_ROUTE_INFO* ri = dygr.get_die().get_route_info();

    CDB_RE_ROUTING routing;
    CDB_ATOM_NETLIST atoms;
    auto cache = std::make_shared<U2B2_RE_TO_TREE_ID_CACHE>();
    std::vector<const CDB_ATOM_OTERM*> outputs;
    std::vector<int> roots;
    std::vector<int> nodes(k_ports);
    const KSYM port = KSYM_SCOPED_SYMBOL<DB_OUTPUT_PORT_TYPE_NAMESPACE>("DB_OPORT_DATAOUT");
    for (std::size_t t = 0; t < tiles; ++t) {
        const int x = static_cast<int>(t % static_cast<std::size_t>(side));
        const int y = static_cast<int>(t / static_cast<std::size_t>(side));
        const int source = routing.insert_source(static_cast<int>(t + 1), port, 0);
        for (int k = 0; k < k_ports; ++k) {
            const DEV_GLOBAL_ID gid = ri->get_gid(DEV_ELEMENT_LCELL, x, y, 0, k);
            nodes[k] = routing.append_child(k == 0 ? source : nodes[(k - 1) / 2], gid & 0x7FFFFFFFu);
            cache->add(gid, nodes[k]);
        }
        roots.push_back(nodes[0]);
        auto* gate = new cdb_atom_test::TEST_ATOM(CDB_ATOM_JADEON_CLK_GATE_ENUM);
        atoms.add_node(gate);
        const auto location = static_cast<unsigned>(t * params.m_lcells_per_tile);
        gate->set_location(static_cast<DEV_ELEMENT_ENUM>(1850), location);
        CDB_ATOM_OTERM* out = gate->create_output_term(k_outclk);
        gate->set_output_term_by_type(out, k_outclk, 0);
        auto* sink = new cdb_atom_test::TEST_ATOM(CDB_ATOM_JADEON_CLK_GATE_ENUM);
        atoms.add_node(sink);
        CDB_ATOM_ITERM* in = sink->create_input_term(k_inclk);
        in->set_usage_as(k_inclk);
        sink->set_input_term_by_type(in, k_inclk, 0);
        in->insert_fanin(out);
        ri->set_oport_gid(static_cast<std::int32_t>(location), k_outclk, 0, ri->get_gid(DEV_ELEMENT_LCELL, x, y, 0, 0));
        outputs.push_back(out);
    }
    u2b2_set_blc_re_gid_to_cdb_re_routing_id_cache(cache);
    const std::size_t expected_leaves = tiles * static_cast<std::size_t>(k_ports - k_ports / 2);

    DBCM_DEVICE_BUILDER builder;
    const std::int32_t root = builder.add_node(-1, bcm("lab"), bcm("X0Y0"));
    const std::unique_ptr<DBCM_DEVICE> device = builder.build();
    const DBCM_CHIP chip(device.get());
    U2B2_CONFIG config;
    config.set_instance_id(root);
    config.set_routing(&routing);
    CLK_JD_COMMON_TRANSLATOR common;
    common.initialize_serial_data();

    using VIEW = CDB_RE_NETWORK_VIEW<CDB_RE_ROUTING, CDB_RE_ROUTING::DYGR_SUBGRAPH_PRED>;
    const VIEW view(routing, CDB_RE_ROUTING::DYGR_SUBGRAPH_PRED{CDB_RE_ROUTING::get_dygr_route_info(), 1});
    double map_s = 0, walk_s = 0;
    for (auto _ : state) {
        U2B2_PORT_MAP_DB db;
        auto t0 = std::chrono::steady_clock::now();
        for (const CDB_ATOM_OTERM* out : outputs) common.port_map_oterm(out, &db, &config, &chip, true);
        map_s += seconds_of(t0);
        U2B2_LOGICAL_PORT first;
        first.m_atom_id = static_cast<std::uint32_t>(outputs.front()->get_my_node()->get_id());
        first.m_port_id = outputs.front()->get_port_symbol().get_symbol();
        first.m_port_offset = 0;
        const U2B2_PORT_MAP_RANGE range = db.get(first, 1);
        if (std::distance(range.begin(), range.end()) != k_ports - k_ports / 2) {
            state.SkipWithError("an output missed its block ports");
        }
        t0 = std::chrono::steady_clock::now();
        std::size_t leaves = 0;
        for (const int start : roots) {
            for (VIEW::post_order_id_iterator it(view, start);; ++it) {
                if (view.get_first_child(*it) == KGL::INVALID_ID) ++leaves;
                if (*it == start) break;
            }
        }
        walk_s += seconds_of(t0);
        benchmark::DoNotOptimize(leaves);
        if (leaves != expected_leaves) state.SkipWithError("the walk missed leaves");
    }
    state.counters["nodes"] = static_cast<double>(tiles * k_ports);
    state.counters["map_ms"] = 1000 * map_s / static_cast<double>(state.iterations());
    state.counters["walk_ms"] = 1000 * walk_s / static_cast<double>(state.iterations());
    state.counters["ratio_map_to_walk"] = walk_s > 0 ? map_s / walk_s : 0;
    u2b2_set_blc_re_gid_to_cdb_re_routing_id_cache(nullptr);
}

}  // namespace

BENCHMARK(BM_spine_translate_against_set_symbol)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_port_map_oterm_against_walk)->Unit(benchmark::kMillisecond)->Iterations(3);

DD_BENCH_MAIN();

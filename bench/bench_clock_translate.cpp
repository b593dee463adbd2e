// The clock translators: what their walks cost.
//
//   - BM_spine_translate_against_set_symbol: CLK_JD_SPINE_TRANSLATOR_MODULE::
//     translate of --size (default 1000) spine taps, each with its 32 clock
//     gates and plane multiplexers (four select stages each), one gate atom
//     per tap, against the same number of DBCM_INSTANCE::set_symbol calls
//     alone on the same chip, in the same iteration; the counter
//     ratio_translate_to_set_symbol is their ratio (target 3 at most). The
//     even planes of every tap are routed, each from its first-side driver
//     ("S3__CLK_32[p]") into its spine multiplexer element (kind 318 at the
//     tap's z, index 128 + p), the elements of a listed die and ports of
//     the tap's configuration-block template.
//   - BM_port_map_oterm_against_walk: CLK_JD_COMMON_TRANSLATOR::port_map_oterm
//     of one clock output per tile over routing trees of --size (default
//     1000000) nodes in all, every tile's tree a binary tree of its 24 block
//     ports in graph 1, against the view's post-order walk of the same trees
//     alone; ratio_map_to_walk is their ratio (target 2 at most). Both visit
//     every node; every leaf is a block port and is mapped.
//   - BM_br_spine_translate_against_sql: CLK_BR_SPINE_TRANSLATOR_MODULE::
//     translate of --size (default 1000) spine taps, each routed in0 -> mid
//     -> out, with a mapping file of about 1 MB that every translation copies
//     into memory anew, against one copy of the file and the same
//     U2B2_GENERIC_TRANSLATOR_SQL::translate calls; per_block_us and
//     copy_per_block_us are the cost of one block and the part of it that
//     the copy and the module's own steps add.
//   - BM_detect_blc_routing_against_walk: CLK_TRANSLATOR_UTILS::
//     detect_blc_routing over a difference of --size (default 1000000) added
//     nodes (per tile a binary tree of its 24 block ports in graph 1, every
//     edge triggering the tile's configuration), against a plain pre-order
//     walk of the same trees with one cache lookup per node;
//     ratio_detect_to_walk is their ratio (target 2 at most).
//   - BM_translate_muxes_against_bfs: CLK_BCM_TRANSLATOR::translate_muxes
//     over a routed clock tree of --size (default 100000) nodes (per tile a
//     binary tree of its 24 block ports in graph 1, entered through its
//     first port), against a plain breadth-first walk of the same view;
//     ratio_translate_to_bfs is their ratio (target 3 at most).
//   - BM_populate_config_against_classification: U2B2_WV_DCM_CONFIG_
//     CREATOR_MODULE::populate_config of one bottom-tile DCM block whose
//     scripted walk has --size (default 100000) edges (mux inputs of GCLK,
//     RCLK and PCLK clusters, clock outputs, line edges, switch inputs,
//     regional core muxes and edges no rule takes, in turn), against the
//     edge classification alone: the same string tests and contained_in
//     queries on the same edges; ratio_populate_to_classify is their ratio
//     (target 2 at most).
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <deque>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <sqlite3.h>
#include <stdlib.h>

#include "bench/dd_bench.h"
#include "db/cdb_atom/test/cdb_atom_test_atoms.h"
#include "db/cdb_re/cdb_re_routing_incremental_db.h"
#include "db/u2b2_clk/clk_bcm_settings_config.h"
#include "db/u2b2_clk/clk_bcm_translator.h"
#include "db/u2b2_clk/clk_br_spine_config_creator_module.h"
#include "db/u2b2_clk/clk_br_spine_translator_module.h"
#include "db/u2b2_clk/clk_translator_utils.h"
#include "db/u2b2_clk/clk_wv_dcm_config_creator_module.h"
#include "db/u2b2_clk/test/u2b2_clk_port_tree_die.h"
#include "db/u2b2_clk/test/u2b2_clk_wv_fixture.h"
#include "db/u2b2_generic/u2b2_generic_sql_database.h"
#include "db/u2b2_generic/u2b2_generic_translator_sql.h"
#include "platform/dev/dev_element_desc.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/fio/test/fio_temp_dir.h"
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

// These two port types serve the port-map benchmark alone, where a gate's output term drives a
// sink's input term. The output type is also the key under which the die registers the pin that
// the output starts from, so the term and that registration must use the same constant.
constexpr auto k_inclk = static_cast<DB_INPUT_PORT_TYPE>(3614);
constexpr auto k_outclk = static_cast<DB_OUTPUT_PORT_TYPE>(4546);

// The steady clock does not jump when the system time is set, so the difference is never negative.
// The callers add the results up over the iterations and divide by the iteration count only when
// they fill the counters.
double seconds_of(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
// Names made twice from the same text must give equal symbols. The benchmarks rely on this: an
// instance is added as bcm("tap7") and its configuration is later looked up with a second
// bcm("tap7").
BCM_SYMBOL bcm(const std::string& text) { return BCM_SYMBOL(KSYM::use(KSYM::from_id(KSYM_NAMESPACE_BCM), text)); }

// ---------------------------------------------------------------- spine taps

void BM_spine_translate_against_set_symbol(benchmark::State& state) {
    // The lower bound of 1 keeps one tap when the size is given as zero, so that the lists built
    // per tap are not empty.
    const int taps = static_cast<int>(std::max<std::size_t>(1, dd_bench_size(1000)));
    // Finds the smallest square grid that holds the taps. For 1000 taps, 31 * 31 = 961 is too
    // small and 32 * 32 = 1024 fits, so side is 32. Tap t then stands at (t % side, t / side),
    // which puts tap 999 at (7, 31).
    int side = 1;
    while (side * side < taps) ++side;
    // The spine elements, the composite blocks, the block ids and the device instances below all
    // take this z. They must agree on it, because the translator has to connect one tap across the
    // die model and the device tree by its place.
    constexpr int k_z = 39;
    DYGR_DIE_PARAMS params;
    params.m_x_extent = side;
    params.m_y_extent = side;
    // One template is shared by all taps. What differs per tap is just the block id that is paired
    // with it when the block instances are listed.
    auto tap_template = std::make_shared<DYGR_BLOCK_TEMPLATE>();
    tap_template->m_block_kind = static_cast<DEV_ELEMENT_ENUM>(1853);
    // The order of the two port loops matters, since edges name ports by their position in
    // m_ports. This loop fills positions 0 to 31 with the multiplexer ports, and the next one
    // fills 32 to 63 with the drivers.
    for (int p = 0; p < 32; ++p) {
        tap_template->m_ports.push_back(
            {"SPINE_MUX[" + std::to_string(p) + "]", BLC_PORT_TYPE_IN, DEV_ELEMENT_SPINE_CLKIN, 128 + p, false});
    }
    for (int p = 0; p < 32; ++p) {
        tap_template->m_ports.push_back(
            {"S3__CLK_32[" + std::to_string(p) + "]", BLC_PORT_TYPE_IN, DEV_ELEMENT_H_WIRE, p, true});
        // Both ends are positions in the port list: plane 5 gets the edge 37 -> 5, from its driver
        // to its multiplexer port.
        tap_template->m_edges.emplace_back(static_cast<std::uint32_t>(32 + p), static_cast<std::uint32_t>(p));
    }
    // The push order fixes the numbers used for routing further down. Each plane adds its spine
    // element and then its wire, so plane p of tap t owns list positions 2 * (32 * t + p) and the
    // one after it. Adding another element in between, or before this loop, would shift those
    // numbers.
    for (int t = 0; t < taps; ++t) {
        for (int p = 0; p < 32; ++p) {
            params.m_test_elements.push_back({DEV_ELEMENT_SPINE_CLKIN, t % side, t / side, 128 + p, k_z});
            params.m_test_elements.push_back({DEV_ELEMENT_H_WIRE, t % side, t / side, p});
        }
    }
    for (int t = 0; t < taps; ++t) {
        DYGR_COMPOSITE_BLOCK tap;
        tap.m_kind = static_cast<DEV_ELEMENT_ENUM>(1853);
        tap.m_x = t % side;
        tap.m_y = t / side;
        tap.m_z = k_z;
        // The 32 sub-blocks leave room for one clock gate position per plane; the gate atoms are
        // placed on them further down.
        tap.m_sub_blocks = 32;
        tap.m_sub_block_kind = static_cast<DEV_ELEMENT_ENUM>(1850);
        params.m_composite_blocks.push_back(tap);
    }
    {
        // Block ids can be asked for only once the composite blocks are listed, yet the instances
        // that need those ids belong to the same parameters. A temporary place model built from
        // the half-filled parameters supplies the ids, and the real device is created after the
        // instances are added.
        const DYGR_PLACE_INFO tap_place(params);
        for (int t = 0; t < taps; ++t) {
            params.m_block_instances.push_back(
                {tap_template, tap_place.get_block_id(static_cast<std::uint32_t>(t % side),
                                                      static_cast<std::uint32_t>(t / side), k_z)});
        }
    }
    // The parameters must be complete here, as the device is built from them. The place pointer
    // below is borrowed from its die and is used until the atoms are placed, so the device object
    // has to outlive that use.
    DYGR_SCOPED_DEVICE dygr(params);
    const DYGR_PLACE_INFO* place = dygr.get_die().get_place_info();
    // The even planes' nets: a source, the first-side driver, the spine element.
    CDB_RE_ROUTING routing;
    auto cache = std::make_shared<U2B2_RE_TO_TREE_ID_CACHE>();
    {
        const KSYM port = KSYM_SCOPED_SYMBOL<DB_OUTPUT_PORT_TYPE_NAMESPACE>("DB_OPORT_DATAOUT");
        for (int t = 0; t < taps; ++t) {
            // Only even planes get a net, 16 per tap. The odd ones stay unrouted, so one run
            // covers both the routed and the unrouted case of the translation.
            for (int p = 0; p < 32; p += 2) {
                const int spine = 2 * (32 * t + p);  // list positions: spine element, then its driver
                // The calls nest from the inside out: the source is created first, the driver
                // becomes its child and the spine element the driver's child. Net ids start at 1
                // and stay distinct, because 32 * t + p is distinct per tap and plane. For tap 1,
                // plane 2, the net is 35, the spine element 68 and its driver 69.
                const int node = routing.append_child(
                    routing.append_child(routing.insert_source(32 * t + p + 1, port, 0), spine + 1), spine);
                // Only the spine element is entered in the cache, under its full global id; the
                // driver has no entry of its own.
                cache->add(dygr_make_gid_from_router_id(static_cast<DYGR_ROUTE_GRAPH_ID>(spine)), node);
            }
        }
    }
    // The cache is installed globally instead of being passed to the translator. It must be in
    // place before the first translation, and it is taken out again at the end, because its node
    // numbers mean something only together with this function's routing.
    u2b2_set_blc_re_gid_to_cdb_re_routing_id_cache(cache);

    DBCM_DEVICE_BUILDER b;
    const BCM_SYMBOL mux_t = bcm("sclkmux_t"), gate_t = bcm("clkgate_t"), stage_t = bcm("stage_t");
    const KSYM stages[] = {B::mux0_dolsgn_cs_dolsgn_2, B::mux1_dolsgn_cs_dolsgn_2, B::outmx41_dolsgn_cs_dolsgn_1,
                           B::outmx51_dolsgn_cs_dolsgn_0};
    std::vector<std::int32_t> roots, writes;  // writes: the instances the translation writes, in order
    // Each tap becomes a small subtree: the tap, 32 multiplexers, and below each of them one gate
    // and four stages. That makes 1 + 32 * 6 = 193 instances per tap, or 193000 for 1000 taps.
    for (int t = 0; t < taps; ++t) {
        const std::int32_t tap = b.add_node(-1, BCM_SYMBOL(B::cc_tap_cs_bf), bcm("tap" + std::to_string(t)));
        // The instance gets the same x, y and z as the composite block of the die model, which
        // ties the two descriptions of the tap together.
        b.place_instance_at(tap, t % side, t / side, k_z);
        roots.push_back(tap);
        for (int p = 0; p < 32; ++p) {
            const std::int32_t mux = b.add_node(tap, mux_t, bcm("xsclkmux" + std::to_string(p)));
            b.add_node(mux, gate_t, BCM_SYMBOL(B::xclkgate0));
            for (const KSYM s : stages) b.add_node(mux, stage_t, BCM_SYMBOL(s));
        }
    }
    // The four types each need the power attribute, since the translation writes it on the tap,
    // the multiplexers, the gates and the stages alike. The select and gating attributes below
    // belong to a single type each.
    for (const BCM_SYMBOL t : {BCM_SYMBOL(B::cc_tap_cs_bf), mux_t, gate_t, stage_t}) {
        b.add_custom_attribute(t, B::powermode_dc, {BCM_SYMBOL(B::POWERUP), BCM_SYMBOL(B::POWERDOWN)},
                               BCM_SYMBOL(B::POWERUP));
    }
    b.add_custom_attribute(stage_t, B::sel, {BCM_SYMBOL(B::CLK1), BCM_SYMBOL(B::CLK2)}, BCM_SYMBOL(B::CLK1));
    b.add_custom_attribute(gate_t, B::clkgate_dft, {BCM_SYMBOL(B::TEST_OFF)}, BCM_SYMBOL(B::TEST_OFF));
    b.add_custom_attribute(gate_t, B::clkgate_cfg, {BCM_SYMBOL(B::COMB), BCM_SYMBOL(B::NOGATING)},
                           BCM_SYMBOL(B::NOGATING));
    const std::unique_ptr<DBCM_DEVICE> device = b.build();

    // The manager is created before any configuration and destroyed at the end of the function.
    // Its per-atom tables are sized in the loop below, so it has to exist by then.
    U2B2_CFG_DB_MANAGER::get_or_create_instance();
    CDB_ATOM_NETLIST atoms;
    U2B2_NETLIST::CDB_NETLIST_ABSTRACTION abstraction(&atoms);
    U2B2_CFG_DB cfg_db;
    CLK_JD_SPINE_CONFIG_CREATOR_MODULE creator(DEV_FAMILY_JADEON, static_cast<DEV_DEVICE_ENUM>(0));
    std::vector<U2B2_CONFIG*> configs;
    for (int t = 0; t < taps; ++t) {
        // Creating the configurations files them in cfg_db under the instance's name. The lookup
        // on the next line therefore has to rebuild exactly the name given to the tap when the
        // device was built.
        creator.create_configs(device.get(), roots[static_cast<std::size_t>(t)], &cfg_db);
        U2B2_CONFIG* config = cfg_db.get_config(bcm("tap" + std::to_string(t)));
        // The bridge and the routing are handed over as plain pointers to locals of this function.
        // The bridge is cleared again before the function returns.
        config->set_netlist_bridge(&abstraction);
        config->set_routing(&routing);
        auto* gate = new cdb_atom_test::TEST_ATOM(CDB_ATOM_JADEON_CLK_GATE_ENUM);
        atoms.add_node(gate);
        // The gate goes to one of the 32 positions above the tap's z, and t % 32 spreads the gates
        // over the planes from tap to tap. Tap 33 gets z = 39 + 1 + 1 = 41, the position of plane
        // 1. Since odd and even planes are both hit, gates land on routed and unrouted planes.
        gate->set_location(static_cast<DEV_ELEMENT_ENUM>(1850),
                           place->get_block_id(static_cast<std::uint32_t>(t % side),
                                               static_cast<std::uint32_t>(t / side), k_z + 1 + t % 32));
        // Atom ids grow over the repetitions: the manager's tables follow them.
        U2B2_CFG_DB_MANAGER::get_instance()->set_atom_netlist_size(static_cast<unsigned>(gate->get_id()) + 1);
        // The id is valid only after add_node, and the manager's tables must already cover it,
        // hence the size of id + 1 set just before: an atom with id 5 needs six entries.
        config->add_atom(static_cast<unsigned>(gate->get_id()));
        configs.push_back(config);
    }
    CLK_JD_SPINE_TRANSLATOR_MODULE translator;
    // The serial data is loaded once, before the timed loop, so its cost does not count towards
    // the translation.
    translator.initialize_serial_data();
    // Per tap: the tap's power, then per plane the gate's three writes and
    // the multiplexer's power and the four stages' select and power; a routed
    // plane powers the tap and its multiplexer once more.
    const std::size_t per_tap = 1 + 32 * (3 + 1 + 8) + 16 * 2;
    double translate_s = 0, set_s = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A new chip per iteration makes each translation start from the device's initial state
        // rather than from the values written by the previous round. Building it is kept out of
        // the framework's time by the pause and out of the ratio because t0 is taken later.
        DBCM_CHIP chip(device.get());
        state.ResumeTiming();
        auto t0 = std::chrono::steady_clock::now();
        for (U2B2_CONFIG* config : configs) translator.translate(config, &chip);
        translate_s += seconds_of(t0);
        t0 = std::chrono::steady_clock::now();
        for (const std::int32_t root : roots) {
            DBCM_INSTANCE tap = chip.get_instance(root);
            // The baseline repeats one and the same write on the tap itself, as many times as the
            // translation writes per tap: 1 + 32 * 12 + 32 = 417, so 417000 calls for 1000 taps.
            // It measures the cost of the calls alone, without finding instances, ports or nets.
            // If the translator's writes change, per_tap must follow or the ratio loses its
            // meaning.
            for (std::size_t k = 0; k < per_tap; ++k) tap.set_symbol(B::powermode_dc, B::POWERDOWN);
        }
        set_s += seconds_of(t0);
    }
    state.counters["taps"] = taps;
    state.counters["translate_ms"] = 1000 * translate_s / static_cast<double>(state.iterations());
    state.counters["set_symbol_ms"] = 1000 * set_s / static_cast<double>(state.iterations());
    state.counters["ratio_translate_to_set_symbol"] = set_s > 0 ? translate_s / set_s : 0;
    // The configurations are detached while the abstraction they point to is still alive. The
    // cache and the manager follow, since both are global and would otherwise carry this run's
    // data into the next benchmark.
    for (U2B2_CONFIG* config : configs) config->set_netlist_bridge(nullptr);
    u2b2_set_blc_re_gid_to_cdb_re_routing_id_cache(nullptr);
    U2B2_CFG_DB_MANAGER::destroy_instance();
}

// ---------------------------------------------------------------- output port maps

constexpr int k_ports = (DYGR_LCELL_INPUT_PINS + DYGR_LCELL_OUTPUT_PINS) * 2;  // logic-cell pins of a tile

void BM_port_map_oterm_against_walk(benchmark::State& state) {
    // The lower bound gives at least one whole tile, and the division below rounds up, so the
    // trees are always complete. A size of 1000000 with 24 ports gives 41667 tiles and 1000008
    // nodes, and a side of 205, as 204 * 204 = 41616 is just too small.
    const std::size_t n = std::max<std::size_t>(k_ports, dd_bench_size(1000000));
    const std::size_t tiles = (n + k_ports - 1) / k_ports;
    int side = 1;
    while (static_cast<std::size_t>(side) * static_cast<std::size_t>(side) < tiles) ++side;
    const DYGR_DIE_PARAMS params = u2b2_clk_port_tree_die(side, tiles, k_ports);
    DYGR_SCOPED_DEVICE dygr(params);
    DYGR_ROUTE_INFO* ri = dygr.get_die().get_route_info();

    CDB_RE_ROUTING routing;
    CDB_ATOM_NETLIST atoms;
    auto cache = std::make_shared<U2B2_RE_TO_TREE_ID_CACHE>();
    std::vector<const CDB_ATOM_OTERM*> outputs;
    std::vector<int> roots;
    // The vector is reused from tile to tile. That works because position k reads only its parent
    // (k - 1) / 2, which is smaller than k and so has already been written for the current tile.
    std::vector<int> nodes(k_ports);
    const KSYM port = KSYM_SCOPED_SYMBOL<DB_OUTPUT_PORT_TYPE_NAMESPACE>("DB_OPORT_DATAOUT");
    for (std::size_t t = 0; t < tiles; ++t) {
        const int x = static_cast<int>(t % static_cast<std::size_t>(side));
        const int y = static_cast<int>(t / static_cast<std::size_t>(side));
        const int source = routing.insert_source(static_cast<int>(t + 1), port, 0);
        for (int k = 0; k < k_ports; ++k) {
            const DEV_GLOBAL_ID gid = ri->get_gid(DEV_ELEMENT_LCELL, x, y, 0, k);
            // The children of position k are 2k + 1 and 2k + 2, as in a binary heap, so position 5
            // hangs below position 2. The tree stores the global id without its top bit while the
            // cache is keyed by the full id, so the mask must not be applied to both.
            nodes[k] = routing.append_child(k == 0 ? source : nodes[(k - 1) / 2], gid & 0x7FFFFFFFu);
            cache->add(gid, nodes[k]);
        }
        roots.push_back(nodes[0]);
        auto* gate = new cdb_atom_test::TEST_ATOM(CDB_ATOM_JADEON_CLK_GATE_ENUM);
        atoms.add_node(gate);
        const auto location = static_cast<unsigned>(t * params.m_lcells_per_tile);
        // The location is the tile's first logic-cell id. The same value is used when the output
        // pin is registered with the die a few lines below, and that is how the gate's output
        // leads to this tile's tree.
        gate->set_location(static_cast<DEV_ELEMENT_ENUM>(1850), location);
        CDB_ATOM_OTERM* out = gate->create_output_term(k_outclk);
        gate->set_output_term_by_type(out, k_outclk, 0);
        // A sink atom is connected so that the output is a net with a real fan-out and not a
        // dangling term.
        auto* sink = new cdb_atom_test::TEST_ATOM(CDB_ATOM_JADEON_CLK_GATE_ENUM);
        atoms.add_node(sink);
        CDB_ATOM_ITERM* in = sink->create_input_term(k_inclk);
        in->set_usage_as(k_inclk);
        sink->set_input_term_by_type(in, k_inclk, 0);
        in->insert_fanin(out);
        // The output is bound to pin 0 of the tile, which is the tree's root. From there the map
        // can reach all ports of the tile.
        ri->set_oport_gid(static_cast<std::int32_t>(location), k_outclk, 0, ri->get_gid(DEV_ELEMENT_LCELL, x, y, 0, 0));
        outputs.push_back(out);
    }
    u2b2_set_blc_re_gid_to_cdb_re_routing_id_cache(cache);
    // In a heap-shaped tree the positions from k_ports / 2 upwards have no children. With 24 ports
    // these are positions 12 to 23, so 12 leaves per tile and 500004 for 41667 tiles.
    const std::size_t expected_leaves = tiles * static_cast<std::size_t>(k_ports - k_ports / 2);

    DBCM_DEVICE_BUILDER builder;
    // One instance and one configuration serve all outputs, although these lie on different tiles.
    // The work that grows with the size is therefore in the trees, not in the device.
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
        // The map starts empty in each iteration, so the check below counts the entries of this
        // round alone.
        U2B2_PORT_MAP_DB db;
        auto t0 = std::chrono::steady_clock::now();
        for (const CDB_ATOM_OTERM* out : outputs) common.port_map_oterm(out, &db, &config, &chip, true);
        map_s += seconds_of(t0);
        // The check looks up the first output's port and expects one entry per leaf, 12 with 24
        // ports. It runs between the two timed parts, after map_s is added and before t0 is set
        // again, so it burdens neither of them.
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
            // The loop has no end test of its own. In post-order the start node comes last, so
            // reaching it ends the walk; it is tested after the count, so a start node without
            // children would still be counted as a leaf.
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

// ---------------------------------------------------------------- BR spine taps

void BM_br_spine_translate_against_sql(benchmark::State& state) {
    // As with the other spine taps, at least one is kept here: the check inside the loop reads
    // roots.back(), which needs a non-empty list.
    const int taps = static_cast<int>(std::max<std::size_t>(1, dd_bench_size(1000)));
    int side = 1;
    while (side * side < taps) ++side;
    const auto spine_kind = static_cast<DEV_ELEMENT_ENUM>(1853);
    const auto input_kind = static_cast<DEV_ELEMENT_ENUM>(318);
    DYGR_DIE_PARAMS params;
    // The tiles carry no logic cells, and the taps are the blocks. Tap k is then addressed by
    // block id k, both in the block instances below and in the direct call of the SQL translator.
    params.m_lcells_per_tile = 0;
    params.m_x_extent = side;
    params.m_y_extent = side;
    auto t = std::make_shared<DYGR_BLOCK_TEMPLATE>();
    t->m_block_kind = spine_kind;
    t->m_ports = {{"in0", BLC_PORT_TYPE_IN, input_kind, 0, true},
                  {"mid", static_cast<BLC_PORT_TYPE>(3), input_kind, 1, true},
                  {"out", BLC_PORT_TYPE_OUT, input_kind, 2, true}};
    // The numbers are positions in m_ports, so the two edges form the chain in0 -> mid -> out.
    t->m_edges = {{0, 1}, {1, 2}};
    for (int k = 0; k < taps; ++k) {
        DYGR_COMPOSITE_BLOCK tap;
        tap.m_kind = spine_kind;
        tap.m_x = k % side;
        tap.m_y = k / side;
        params.m_composite_blocks.push_back(tap);
        // Three elements per tap are listed in port order, which makes 3 * k + i the router id of
        // port i of tap k. The routing below depends on that numbering.
        for (int i = 0; i < 3; ++i) params.m_test_elements.push_back({input_kind, k % side, k / side, i});
        params.m_block_instances.push_back({t, static_cast<DEV_GLOBAL_ID>(k)});
    }
    DYGR_SCOPED_DEVICE dygr(params, DEV_DEVICE_SYN_B200);
    const DYGR_PLACE_INFO* place = dygr.get_die().get_place_info();
    const DYGR_ROUTE_INFO* route = dygr.get_die().get_route_info();

    // The mapping file: the hop in0 -> in0 sets "same", a filler table makes it about 1 MB.
    FIO_TEMP_DIR data("bench_clock_translate_data");
    ::setenv("DD_DDB_DATA_DIR", data.path().c_str(), 1);
    // The file lies in the temporary directory that DD_DDB_DATA_DIR now points to. The direct SQL
    // side opens it by this path, and the variable is unset at the end, before the directory is
    // gone.
    const std::string file = data.at("u2b2_generic_spinetap_sql.db");
    {
        sqlite3* db = nullptr;
        sqlite3_open(file.c_str(), &db);
        const DEV_ELEMENT_DESC* desc =
            DMGR_UTILITY::get_current_device()->get_basic_info()->get_element_by_enum(spine_kind);
        const auto one = static_cast<DEV_ELEMENT_DESC_STRING_DATA_ENUM>(1);
        // The row in the mapping table has to carry the same block type text as the lookup uses.
        // The description's string 1 is taken where the device has it, and string 0 otherwise.
        const std::string kind = desc->get_string_data(
            desc->is_valid_string_enum(one) ? one : static_cast<DEV_ELEMENT_DESC_STRING_DATA_ENUM>(0));
        // All statements run as one script in one transaction with journaling off, so that writing
        // the filler rows does not take long. Three of the mapping tables stay without rows: they
        // must exist for the queries, but only path_bcm_table yields a setting.
        std::string script =
            "pragma synchronous = off; pragma journal_mode = off; begin;"
            "create table path_bcm_table (blk_type text, src_blk text, src_port text, dst_blk text, "
            "  dst_port text, bcm_path text, bcm_name text, bcm_value text);"
            "insert into path_bcm_table values ('" +
            kind +
            "', '', 'in0', '', 'in0', '', 'same', 'q');"
            "create table atom_bcm_table (atom_type text, param_name text, param_type text, param_value text,"
            "  bcm_name text, bcm_type text, bcm_value text);"
            "create table blk_bcm_table (blk_type text, bcm_name text, bcm_type text, bcm_value text);"
            "create table blc_bcm_alignment_table (top_level_bcm text, blc_path text, bcm_path text);"
            "create table filler (x text);";
        // A thousand rows of 1000 characters each give the file its size of about 1 MB. They play
        // no part in the mapping; they only make each copy cost something measurable.
        const std::string row = "insert into filler values ('" + std::string(1000, 'f') + "');";
        for (int k = 0; k < 1000; ++k) script += row;
        script += "commit;";
        sqlite3_exec(db, script.c_str(), nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }

    DBCM_DEVICE_BUILDER b;
    const BCM_SYMBOL leaf_t = bcm("br_leaf_t"), tap_t(B::cw_cc_tap_cs_bf);
    std::vector<std::int32_t> roots;
    for (int k = 0; k < taps; ++k) {
        // The tap has two leaves below it, so a device instance tree of three nodes per tap is
        // built. The tap itself is the instance that the check reads later.
        const std::int32_t root = b.add_node(-1, tap_t, bcm("tap" + std::to_string(k)));
        b.add_node(root, leaf_t, bcm("leaf0"));
        b.add_node(root, leaf_t, bcm("leaf1"));
        b.place_instance_at(root, k % side, k / side, 0);
        roots.push_back(root);
    }
    for (const BCM_SYMBOL type : {leaf_t, tap_t}) {
        b.add_custom_attribute(type, bcm("powerdown_mode").get_symbol(), {bcm("TRUE"), bcm("FALSE")}, bcm("FALSE"));
        // The mapping file asks for the value q, while p is the last argument here. The check
        // after the translation looks for q, and would show nothing if the attribute had that
        // value from the start.
        b.add_custom_attribute(type, bcm("same").get_symbol(), {bcm("p"), bcm("q")}, bcm("p"));
    }
    const std::unique_ptr<DBCM_DEVICE> device = b.build();

    U2B2_CFG_DB_MANAGER::get_or_create_instance();
    CDB_ATOM_NETLIST atoms;
    U2B2_NETLIST::CDB_NETLIST_ABSTRACTION abstraction(&atoms);
    CDB_RE_ROUTING routing;
    auto cache = std::make_shared<U2B2_RE_TO_TREE_ID_CACHE>();
    const KSYM port = KSYM_SCOPED_SYMBOL<DB_OUTPUT_PORT_TYPE_NAMESPACE>("DB_OPORT_DATAOUT");
    std::vector<std::vector<int>> starts;
    for (int k = 0; k < taps; ++k) {
        // Each append uses the previous node as its parent, which yields one chain per tap. For k
        // = 2 the router ids are 6, 7 and 8, and starts[2] holds the single node made for id 6,
        // from which the direct call begins its walk.
        int parent = routing.insert_source(k + 1, port, 0);
        for (int i = 0; i < 3; ++i) {
            const DEV_GLOBAL_ID gid = dygr_make_gid_from_router_id(3 * k + i);
            parent = routing.append_child(parent, gid & 0x7FFFFFFFu);
            cache->add(gid, parent);
            if (i == 0) starts.push_back({parent});
        }
    }
    u2b2_set_blc_re_gid_to_cdb_re_routing_id_cache(cache);
    U2B2_CFG_DB cfg_db;
    CLK_BR_SPINE_CONFIG_CREATOR_MODULE creator(DEV_FAMILY_BRAMBLERIDGE, DEV_DEVICE_SYN_B200);
    std::vector<U2B2_CONFIG*> configs;
    for (int k = 0; k < taps; ++k) {
        creator.create_configs(device.get(), roots[static_cast<std::size_t>(k)], &cfg_db);
        U2B2_CONFIG* config = cfg_db.get_config(bcm("tap" + std::to_string(k)));
        config->set_netlist_abstraction(&abstraction);
        config->set_routing(&routing);
        configs.push_back(config);
    }
    CLK_BR_SPINE_TRANSLATOR_MODULE translator;
    translator.initialize_serial_data();
    double translate_s = 0, sql_s = 0;
    for (auto _ : state) {
        // The chips are built before the clock is read, so the counters leave them out. Nothing is
        // paused here, however: the framework's own time for this row includes the chips and both
        // sides of the comparison, so the counters are the figures to read.
        DBCM_CHIP chip(device.get());
        auto t0 = std::chrono::steady_clock::now();
        for (U2B2_CONFIG* config : configs) translator.translate(config, &chip);
        translate_s += seconds_of(t0);
        // One attribute of the last tap is read after the timing. It shows that the walk got as
        // far as the end of the list and that the hop's row was found in the mapping file.
        if (chip.get_instance(roots.back()).get_symbol(bcm("same").get_symbol()) != bcm("q").get_symbol()) {
            state.SkipWithError("the walk root missed its hop");
        }
        // The second side gets its own chip, so that it writes to an untouched state and not over
        // the values the module has just set.
        DBCM_CHIP plain(device.get());
        t0 = std::chrono::steady_clock::now();
        // Opening the database lies inside the timed part, but happens once for all taps. Together
        // with the translate calls it forms the amount that is subtracted from the module's time.
        const U2B2_GENERIC::SQL_DATABASE db(file, true, 100000);
        for (int k = 0; k < taps; ++k) {
            DBCM_INSTANCE instance = plain.get_instance(roots[static_cast<std::size_t>(k)]);
            U2B2_GENERIC_TRANSLATOR_SQL::translate(configs[static_cast<std::size_t>(k)],
                                                   starts[static_cast<std::size_t>(k)], instance,
                                                   static_cast<unsigned>(k), place, route, db);
        }
        sql_s += seconds_of(t0);
    }
    // The number of blocks translated in the whole run: 3 iterations of 1000 taps make 3000, so a
    // total of 1.5 s reads as 500 us per block.
    const double n = static_cast<double>(state.iterations()) * taps;
    state.counters["taps"] = taps;
    state.counters["translate_ms"] = 1000 * translate_s / static_cast<double>(state.iterations());
    state.counters["sql_ms"] = 1000 * sql_s / static_cast<double>(state.iterations());
    state.counters["per_block_us"] = 1e6 * translate_s / n;
    // The SQL side contains one copy of the file per iteration, so the difference is short of that
    // one copy, spread over the taps. With a single tap the two sides copy equally often, and the
    // figure no longer shows the cost of copying.
    state.counters["copy_per_block_us"] = 1e6 * (translate_s - sql_s) / n;
    state.counters["ratio_translate_to_sql"] = sql_s > 0 ? translate_s / sql_s : 0;
    u2b2_set_blc_re_gid_to_cdb_re_routing_id_cache(nullptr);
    for (U2B2_CONFIG* config : configs) config->set_netlist_abstraction(nullptr);
    ::unsetenv("DD_DDB_DATA_DIR");
    U2B2_CFG_DB_MANAGER::destroy_instance();
}

// ---------------------------------------------------------------- BLC routing detection

void BM_detect_blc_routing_against_walk(benchmark::State& state) {
    // The size is rounded up to whole tiles here too, since the final check expects a full tree on
    // the first one.
    const std::size_t n = std::max<std::size_t>(k_ports, dd_bench_size(1000000));
    const std::size_t tiles = (n + k_ports - 1) / k_ports;
    int side = 1;
    while (static_cast<std::size_t>(side) * static_cast<std::size_t>(side) < tiles) ++side;
    const DYGR_DIE_PARAMS params = u2b2_clk_port_tree_die(side, tiles, k_ports);
    DYGR_SCOPED_DEVICE dygr(params);
    const DYGR_ROUTE_INFO* ri = dygr.get_die().get_route_info();
    const DYGR_PLACE_INFO* place = dygr.get_die().get_place_info();

    DBCM_DEVICE_BUILDER builder;
    for (std::size_t t = 0; t < tiles; ++t) {
        const int x = static_cast<int>(t % static_cast<std::size_t>(side));
        const int y = static_cast<int>(t / static_cast<std::size_t>(side));
        const std::int32_t id =
            builder.add_node(-1, bcm("lab"), bcm("X" + std::to_string(x) + "Y" + std::to_string(y)));
        // Each tile has one device instance placed at its own x and y, so that an edge found on a
        // tile can be led to that tile's configuration.
        builder.place_instance_at(id, x, y, 0);
    }
    const std::unique_ptr<DBCM_DEVICE> device = builder.build();
    U2B2_CFG_DB_MANAGER::get_or_create_instance();
    U2B2_CFG_DB cfg_db;
    // The tree holds nothing but the tile instances, so walking all its ids gives each tile one
    // configuration, filed under the instance's symbol. Without it a tile would have no place to
    // collect its ids.
    for (std::int32_t id = 0; id < device->get_tree()->size(); ++id) {
        cfg_db.add_config(device->get_tree()->get_symbol(id), new U2B2_CONFIG(bcm("lab"), bcm("lab"), device.get()),
                          false);
    }

    // The helper builds the trees, the difference and the cache together. The callback is empty
    // because this benchmark needs nothing further done per tile; the references below stay bound
    // to this object.
    U2B2_CLK_PORT_TREE_ROUTING trees(*ri, side, tiles, k_ports, [](std::size_t, int, int) {});
    const CDB_RE_ROUTING& routing = trees.routing;
    CDB_RE_ROUTING_INCREMENTAL_DB& diff = *trees.diff;
    U2B2_RE_TO_TREE_ID_CACHE& cache = trees.cache;
    const DYGR_PLACE_HIERARCHY* hier = place->get_place_hierarchy();
    double detect_s = 0, walk_s = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        CLK_TRANSLATOR_UTILS::detect_blc_routing(&cache, &diff, device.get(), &cfg_db, place, ri, hier,
                                                 DEV_ELEMENT_LCELL);
        detect_s += seconds_of(t0);
        t0 = std::chrono::steady_clock::now();
        long long sum = 0;
        // The baseline starts from the same added roots that the detection is given and skips
        // nodes with the same kind of predicate at both ends of the iteration. The looked-up ids
        // are summed so that the lookups have a result and cannot be optimized away.
        for (const int root : diff.get_added_subtree_roots()) {
            for (auto it = routing.begin_pre_order_ids(root, CDB_RE_ROUTING_HIPI_SKIP());
                 it != routing.end_pre_order_ids(root, CDB_RE_ROUTING_HIPI_SKIP()); ++it) {
                sum += cache.get_cdb_re_routing_id(routing.get_payload(*it).get_gid());
            }
        }
        walk_s += seconds_of(t0);
        benchmark::DoNotOptimize(sum);
    }
    // Every edge below a tile's first port triggers: k_ports - 1 ids per tile.
    const U2B2_CONFIG* first = cfg_db.get_config(device->get_tree()->get_symbol(0));
    // The count is 23 with 24 ports, as the root has no edge above it inside the tile. It is read
    // after the last iteration, so it holds only if detecting the same difference again does not
    // add the ids a second time.
    if (first->get_blc_re_ids().size() != static_cast<std::size_t>(k_ports - 1)) {
        state.SkipWithError("detection missed an edge");
    }
    state.counters["nodes"] = static_cast<double>(tiles * k_ports);
    state.counters["detect_ms"] = 1000 * detect_s / static_cast<double>(state.iterations());
    state.counters["walk_ms"] = 1000 * walk_s / static_cast<double>(state.iterations());
    state.counters["ratio_detect_to_walk"] = walk_s > 0 ? detect_s / walk_s : 0;
    U2B2_CFG_DB_MANAGER::destroy_instance();
}

// ---------------------------------------------------------------- clock BCM translator

void BM_translate_muxes_against_bfs(benchmark::State& state) {
    // By the same rounding, a size of 100000 gives 4167 tiles, 100008 nodes and a side of 65.
    const std::size_t n = std::max<std::size_t>(k_ports, dd_bench_size(100000));
    const std::size_t tiles = (n + k_ports - 1) / k_ports;
    int side = 1;
    while (static_cast<std::size_t>(side) * static_cast<std::size_t>(side) < tiles) ++side;
    DYGR_DIE_PARAMS params;
    params.m_x_extent = side;
    params.m_y_extent = side;
    auto block = std::make_shared<DYGR_BLOCK_TEMPLATE>();
    block->m_block_kind = DEV_ELEMENT_LCELL;
    // Position k of the tree is pin index_of(k): the root an output pin (no
    // fan-in: an input port that is no mux), the others muxes (input pins
    // have the grid's fan-ins besides the tree's).
    const auto index_of = [](int k) { return k == 0 ? 20 : k <= 20 ? k - 1 : k; };
    // The pin mapping is one to one: position 0 takes pin 20, positions 1 to 20 take pins 0 to 19,
    // and from 21 on both numbers are equal. So no pin occurs twice in a tile, and the routing
    // below has to use the same mapping for its nodes to match these ports.
    for (int k = 0; k < k_ports; ++k) {
        block->m_ports.push_back({"n[" + std::to_string(k) + "]",
                                  k == 0 ? BLC_PORT_TYPE_IN : static_cast<BLC_PORT_TYPE>(3), DEV_ELEMENT_LCELL,
                                  index_of(k), true});
        // The root must be left out, because (0 - 1) / 2 is 0 in integer division and would give
        // it an edge to itself. The edges count tree positions, not pins: position 3 hangs below
        // position 1.
        if (k > 0) block->m_edges.emplace_back(static_cast<std::uint32_t>((k - 1) / 2), static_cast<std::uint32_t>(k));
    }
    for (std::size_t t = 0; t < tiles; ++t) {
        // The block sits on the first logic cell of each tile, whose id is the tile number times
        // the cells per tile.
        params.m_block_instances.push_back({block, static_cast<DEV_GLOBAL_ID>(t * params.m_lcells_per_tile)});
    }
    DYGR_SCOPED_DEVICE dygr(params);
    const DYGR_ROUTE_INFO* ri = dygr.get_die().get_route_info();
    const DYGR_PLACE_INFO* place = dygr.get_die().get_place_info();
    CDB_RE_ROUTING routing;
    const KSYM port = KSYM_SCOPED_SYMBOL<DB_OUTPUT_PORT_TYPE_NAMESPACE>("DB_OPORT_DATAOUT");
    std::vector<int> roots;
    std::vector<int> nodes(k_ports);
    for (std::size_t t = 0; t < tiles; ++t) {
        const int x = static_cast<int>(t % static_cast<std::size_t>(side));
        const int y = static_cast<int>(t / static_cast<std::size_t>(side));
        const int source = routing.insert_source(static_cast<int>(t + 1), port, 0);
        for (int k = 0; k < k_ports; ++k) {
            const DEV_GLOBAL_ID gid = ri->get_gid(DEV_ELEMENT_LCELL, x, y, 0, index_of(k));
            nodes[k] = routing.append_child(k == 0 ? source : nodes[(k - 1) / 2], gid & 0x7FFFFFFFu);
        }
        roots.push_back(nodes[0]);
    }
    DBCM_DEVICE_BUILDER builder;
    const std::int32_t top_id = builder.add_node(-1, bcm("top_t"), bcm("top"));
    // The values given last, POWERDOWN and CLKIN0, differ from the ones that the check in the loop
    // expects. A walk that writes nothing can therefore not pass as a successful one.
    builder.add_custom_attribute(bcm("top_t"), B::powermode_dc, {BCM_SYMBOL(B::POWERUP), BCM_SYMBOL(B::POWERDOWN)},
                                 BCM_SYMBOL(B::POWERDOWN));
    builder.add_custom_attribute(bcm("top_t"), B::sel, {BCM_SYMBOL(B::CLKIN0), BCM_SYMBOL(B::CLKIN1)},
                                 BCM_SYMBOL(B::CLKIN0));
    const std::unique_ptr<DBCM_DEVICE> device = builder.build();
    // The caller's mux table: every tree port selects CLKIN1 of the top instance.
    CLK_BCM_SETTINGS_CONFIG::MUX_INPUT_TO_BCM_SETTINGS_MAP muxes;
    // The general table is filled first, and the entries for top_t are then added to it. Both are
    // needed: the first map names the attribute to write for an instance type, the second gives
    // the value for each port name.
    CLK_BCM_SETTINGS_CONFIG::populate_bcm_settings(muxes);
    muxes.mux_select_attribute[bcm("top_t").get_symbol()] = B::sel;
    for (int k = 0; k < k_ports; ++k) {
        // The key must be spelled exactly as the port names in the block template, n[0], n[1] and
        // so on.
        muxes.input_to_mux_select_settings[bcm("top_t").get_symbol()]["n[" + std::to_string(k) + "]"] = B::CLKIN1;
    }
    std::vector<CLK_BCM_SETTINGS_CONFIG::BCM_POWER_SETTING> power;
    CLK_BCM_SETTINGS_CONFIG::populate_power_settings(power);
    U2B2_CONFIG config;
    using VIEW = CLK_BCM_TRANSLATOR::VIEW;
    const VIEW view(routing, CDB_RE_ROUTING::DYGR_SUBGRAPH_PRED{CDB_RE_ROUTING::get_dygr_route_info(), 1});
    double translate_s = 0, bfs_s = 0;
    for (auto _ : state) {
        DBCM_CHIP chip(device.get());
        DBCM_INSTANCE top = chip.get_instance(top_id);
        auto t0 = std::chrono::steady_clock::now();
        // All trees are entered in a single call, with their roots as the start list, and they all
        // act on the one top instance. No id cache was filled for this benchmark, unlike the
        // others that build a routing.
        CLK_BCM_TRANSLATOR::translate_muxes(&config, &chip, view, roots, top, {}, muxes, power, {}, nullptr, ri, place);
        translate_s += seconds_of(t0);
        // The chip is new in each iteration, so these two values prove that this round's walk
        // wrote both the power and the select attribute.
        if (top.get_symbol(B::powermode_dc) != B::POWERUP || top.get_symbol(B::sel) != B::CLKIN1) {
            state.SkipWithError("the walk set no mux");
        }
        t0 = std::chrono::steady_clock::now();
        // The queue starts with all roots, so the trees are walked level by level side by side. No
        // set of visited nodes is needed, since in a tree each node is reached through its one
        // parent.
        std::deque<int> queue(roots.begin(), roots.end());
        std::size_t visited = 0;
        while (!queue.empty()) {
            const int node = queue.front();
            queue.pop_front();
            ++visited;
            for (int c = view.get_first_child(node); c != KGL::INVALID_ID; c = view.get_next_sibling(c)) {
                queue.push_back(c);
            }
        }
        bfs_s += seconds_of(t0);
        // The trees have no node in common, so the exact number of nodes built is expected; fewer
        // would mean that the view hides some of them and that the two sides did unequal work.
        if (visited != tiles * k_ports) state.SkipWithError("the walk missed nodes");
    }
    state.counters["nodes"] = static_cast<double>(tiles * k_ports);
    state.counters["translate_ms"] = 1000 * translate_s / static_cast<double>(state.iterations());
    state.counters["bfs_ms"] = 1000 * bfs_s / static_cast<double>(state.iterations());
    state.counters["ratio_translate_to_bfs"] = bfs_s > 0 ? translate_s / bfs_s : 0;
}

// A list of prepared edges takes the place of a real block's routing, so the mix of edges is known
// exactly. The same list is then run through the bare tests, and what the ratio adds on top is the
// work of turning edges into settings.
void BM_populate_config_against_classification(benchmark::State& state) {
    const std::size_t n = std::max<std::size_t>(1, dd_bench_size(100000));
    u2b2_clk_wv_test::WV_FIXTURE f;
    // The block is added before build(), and its configuration is fetched afterwards. The script
    // obtained from it is a reference, so the clusters and edges added below reach the walk
    // directly.
    f.add_block("cc_dcm_io_b_0", "blk");
    f.build();
    U2B2_CONFIG* config = f.config("blk");
    U2B2_BLC_WALK_SCRIPT& script = f.script(config);
    for (unsigned k = 0; k < 12; ++k) {
        script.m_clusters.push_back({"BLK/GCLK" + std::to_string(k), "GCLK_CLUSTER", k});
        script.m_clusters.push_back({"BLK/PCLK" + std::to_string(k), "PCLK_CLUSTER", k});
    }
    for (unsigned k = 0; k < 9; ++k) script.m_clusters.push_back({"BLK/RCLK" + std::to_string(k), "RCLK_CLUSTER", k});
    // This cluster covers a port rather than a block. The classification joins path, port and one
    // more part, so the hssi_x edges give BLK/CORE/in/ignore, which lies below this path.
    script.m_clusters.push_back({"BLK/CORE/in", "rclk_core_mux", 2});
    // The edges are kept by reference in the script itself; the baseline loops over this very
    // list, so the two sides cannot drift apart.
    std::vector<U2B2_BLC_WALK_STEP>& edges = script.m_ports["clkin[0]"];
    edges.reserve(n);
    // The kind follows from i % 8 and the cluster from i % 12, so the pattern repeats after 24
    // edges. The GCLK inputs come at i = 0, 8 and 16 and go to clusters 0, 8 and 4. Even a list
    // with one edge starts with GCLK0, and the check on gmux0 in the loop still has something to
    // find.
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned k = static_cast<unsigned>(i % 12), line = 8 + static_cast<unsigned>(i % 4);
        const std::string g = "BLK/GCLK" + std::to_string(k) + "/M";
        switch (i % 8) {
            case 0:
                edges.push_back(U2B2_BLC_WALK_STEP::edge("BLK/IN", "clk", 0, g, "MUX_INPUT", k % 4));
                break;
            case 1:
                edges.push_back(U2B2_BLC_WALK_STEP::edge("BLK/IN", "clk", 0, "BLK/RCLK" + std::to_string(k % 9) + "/M",
                                                         "MUX_INPUT", 0));
                break;
            case 2:
                edges.push_back(U2B2_BLC_WALK_STEP::edge("BLK/IN", "clk", 0, "BLK/PCLK" + std::to_string(k) + "/M",
                                                         "MUX_INPUT", k % 6));
                break;
            case 3:
                edges.push_back(U2B2_BLC_WALK_STEP::edge(g, "CLOCK_OUT", 0, "BLK/LINE", "gclk_tribuf", 0));
                break;
            case 4:
                // This kind arises where i % 8 is 4, so i % 4 is 0 and the line is 8 on both ends.
                // The edge leads from a gclk port to a gclk_tribuf port of the same line.
                edges.push_back(U2B2_BLC_WALK_STEP::edge("BLK/A", "gclk", line, "BLK/B", "gclk_tribuf", line));
                break;
            case 5:
                edges.push_back(U2B2_BLC_WALK_STEP::edge("BLK/A", "x", 0, g, "GROUP_A_MUX_INPUT", k));
                break;
            case 6:
                edges.push_back(U2B2_BLC_WALK_STEP::edge("BLK/A", "hssi_x", 0, "BLK/CORE", "in", 0));
                break;
            default:
                // The port name wire appears in none of the tests, so each eighth edge goes
                // through the whole chain of comparisons without a match.
                edges.push_back(U2B2_BLC_WALK_STEP::edge("BLK/A", "wire", 0, "BLK/B", "wire", 1));
                break;
        }
    }
    f.m_creator->initialize_serial_data(nullptr);
    f.populate(config);  // the walker, once
    // The pointer can be fetched only after the first populate, which creates the walker. It is
    // then held across the timed calls of populate_config, so these must go on using that walker
    // and not replace it.
    const U2B2_BLC_WALKER* walker = config->get_blc_walker();
    double populate_s = 0, classify_s = 0;
    std::size_t taken = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        f.m_creator->populate_config(config, nullptr, f.m_device.get());
        populate_s += seconds_of(t0);
        t0 = std::chrono::steady_clock::now();
        taken = 0;
        // The comparison strings are built inside the timed part, but once per iteration, so they
        // weigh little against the edges.
        const std::string g1 = "gclk", g2 = "gclk_tribuf", r1 = "rclk", r2 = "rclk_tribuf";
        for (const U2B2_BLC_WALK_STEP& e : edges) {
            unsigned k = 0;
            if (e.m_to_port == "MUX_INPUT") {
                // The queries stop at the first hit: a GCLK input costs one, an RCLK input two and
                // a PCLK input three. The number written to k is not used here, as only the cost
                // of asking counts.
                taken += walker->contained_in(e.m_to_path, "GCLK_CLUSTER", k) ||
                         walker->contained_in(e.m_to_path, "RCLK_CLUSTER", k) ||
                         walker->contained_in(e.m_to_path, "PCLK_CLUSTER", k);
            } else {
                taken += e.m_to_port == "small_tx_mux" || e.m_to_port == "small_rx_mux" ||
                         e.m_to_port == "big_tx_mux" || e.m_to_port == "big_rx_mux";
            }
            if (e.m_from_port == "CLOCK_OUT") {
                taken += e.m_to_port == g1 || e.m_to_port == g2 || e.m_to_port == r1 || e.m_to_port == r2;
            }
            // This test is made for all edges, whatever their kind, and joins a new path string
            // each time. The containment query comes first, so the plain name comparison runs only
            // when the query finds nothing.
            taken += walker->contained_in(e.m_to_path + "/" + e.m_to_port + "/" + "ignore", "rclk_core_mux", k) ||
                     e.m_to_port == "rclk_core";
            // Either direction between a line and its tribuf port counts, for gclk and rclk alike.
            // Among the edges built above, the gclk to gclk_tribuf kind is the one that matches.
            taken += (e.m_from_port == g1 && e.m_to_port == g2) || (e.m_from_port == g2 && e.m_to_port == g1) ||
                     (e.m_from_port == r1 && e.m_to_port == r2) || (e.m_from_port == r2 && e.m_to_port == r1);
            taken += e.m_to_port == "gclkout";
            taken += e.m_to_port == "GROUP_A_MUX_INPUT" || e.m_to_port == "GROUP_B_MUX_INPUT" ||
                     e.m_to_port == "GROUP_C_MUX_INPUT" || e.m_to_port == "GROUP_D_MUX_INPUT";
        }
        classify_s += seconds_of(t0);
        benchmark::DoNotOptimize(taken);
        // Checked outside both timed parts: a null setting would mean that the edges did not reach
        // the rules, and the ratio would then compare the classification with an almost empty
        // walk.
        if (u2b2_clk_wv_test::WV_FIXTURE::setting(f.sub(config, "gmux0"), "att_gclkmuxsel").is_null()) {
            state.SkipWithError("the walk set no mux");
        }
    }
    state.counters["edges"] = static_cast<double>(n);
    state.counters["populate_ms"] = 1000 * populate_s / static_cast<double>(state.iterations());
    state.counters["classify_ms"] = 1000 * classify_s / static_cast<double>(state.iterations());
    state.counters["ratio_populate_to_classify"] = classify_s > 0 ? populate_s / classify_s : 0;
}

}  // namespace

// With a fixed iteration count the framework does not repeat a benchmark function to find a
// suitable number of rounds. That matters here, since each call first builds a whole die, routing
// or device before its loop starts. The averages in the counters are thus taken over three rounds.
BENCHMARK(BM_populate_config_against_classification)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_translate_muxes_against_bfs)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_br_spine_translate_against_sql)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_detect_blc_routing_against_walk)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_spine_translate_against_set_symbol)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_port_map_oterm_against_walk)->Unit(benchmark::kMillisecond)->Iterations(3);

DD_BENCH_MAIN();

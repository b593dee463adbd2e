// The configuration translator: what its searches cost.
//
//   - BM_top_port_search_visited: the depth-bounded breadth-first search for
//     top-level ports (u2b2_generic_collect_top_level_ports) from one wire
//     of a layered graph of fanout 8: --size (default 8) layers of 8 wires,
//     every wire of a layer driving every wire of the next, with a
//     top-level port in every other layer. The search keeping its set of
//     visited gids is timed against the same search looking at each gid as
//     often as it is reached (the queue then grows 8-fold per layer), in the
//     same iteration; the counter ratio_without_to_with is their ratio. Both
//     must collect the same ports. --size is capped at 8 layers: each layer
//     more costs the search without the set eight times as much (at the full
//     depth of 20, 21 layers, it would queue 8^20 gids), and a short run
//     (--size 64) must stay short.
//   - BM_translate_against_lookups: U2B2_GENERIC::translate of one
//     configuration of --size (default 100000) atoms with 8 parameters each
//     (four enumerations, an unsigned, an integer, a Boolean and a bit
//     vector), mapped by an archive-form map, against the query_attribute
//     lookups alone on the same keys (location, parameter, type and value
//     texts), in the same iteration; ratio_translate_to_lookups is their
//     ratio (target 2 at most). The atoms hold their values (read through an
//     accessor of the benchmark's own), as device atoms do.
//   - BM_table_walk_against_bfs: U2B2_GENERIC_TRANSLATOR_SQL::translate, the
//     walk of a configuration's routing network over the tables of a SQLite
//     mapping file, from the roots of --size (default 1000000) routing
//     nodes, against a plain breadth-first walk of the same view (graph 1)
//     with one hash lookup per node, in the same iteration;
//     ratio_walk_to_bfs is their ratio (target 3 at most). Every node is a
//     block port: each tile of the die carries one block template of 24
//     top-level ports (its logic-cell pins), port 0 an input feeding a
//     binary tree of outputs over graph-1 edges, and one routing tree per
//     tile follows it. Both walks must reach every node.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "bench/dd_bench.h"
#include <sqlite3.h>

#include <deque>
#include <string>
#include <unordered_set>

#include "db/cdb_atom/cdb_atom_visitor.h"
#include "db/cdb_re/cdb_re_routing_network_view.h"
#include "db/cdb_re/cdb_re_routing_sys.h"
#include "db/u2b2/u2b2_cfg_db.h"
#include "db/u2b2/u2b2_cfg_db_manager.h"
#include "db/u2b2/u2b2_config.h"
#include "db/u2b2_generic/u2b2_generic_top_port_search.h"
#include "db/u2b2_generic/u2b2_generic_translator.h"
#include "db/u2b2_generic/u2b2_generic_translator_sql.h"
#include "db/u2b2_generic/u2b2_generic_utils.h"
#include "platform/cga/cga_interface.h"
#include "platform/cga/cga_translator.h"
#include "platform/dbcm/dbcm_chip.h"
#include "platform/dev/dev_element_desc.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dygr/dygr_block_ports.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/khd/cdb_chip_db_entry_wrapper.h"
#include "platform/pdb/pdb_archive.h"
#include "suite/u2b2/u2b2_cdb_netlist.h"

namespace {

constexpr std::uint32_t WIDTH = 8;

DYGR_DIE_PARAMS layered_die(std::uint32_t layers) {
    DYGR_DIE_PARAMS params;
    for (std::uint32_t i = 0; i < WIDTH * layers; ++i) {
        params.m_test_elements.push_back({DEV_ELEMENT_H_WIRE, 0, 0, static_cast<int>(i)});
    }
    for (std::uint32_t l = 0; l + 1 < layers; ++l) {
        for (std::uint32_t a = 0; a < WIDTH; ++a) {
            for (std::uint32_t b = 0; b < WIDTH; ++b)
                params.m_test_edges.push_back({l * WIDTH + a, (l + 1) * WIDTH + b});
        }
    }
    return params;
}

double seconds_of(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_top_port_search_visited(benchmark::State& state) {
    const auto layers = static_cast<std::uint32_t>(std::clamp<std::size_t>(dd_bench_size(8), 2, 8));
    DYGR_SCOPED_DEVICE device(layered_die(layers));
    DYGR_ROUTE_INFO* ri = device.get_die().get_route_info();
    for (std::uint32_t l = 1; l < layers; l += 2) ri->set_top_level_port((l * WIDTH + l % WIDTH) | 0x80000000u, true);
    const std::uint32_t start = 0x80000000u;
    double with = 0;
    double without = 0;
    for (auto _ : state) {
        ALL_TOP_LEVEL_PORT_GIDS_IN_20_X_ORDER a;
        ALL_TOP_LEVEL_PORT_GIDS_IN_20_X_ORDER b;
        auto t0 = std::chrono::steady_clock::now();
        u2b2_generic_collect_top_level_ports(*ri, start, &DYGR_ROUTE_INFO::begin_fanout_gids,
                                             &DYGR_ROUTE_INFO::end_fanout_gids, a, true);
        with += seconds_of(t0);
        t0 = std::chrono::steady_clock::now();
        u2b2_generic_collect_top_level_ports(*ri, start, &DYGR_ROUTE_INFO::begin_fanout_gids,
                                             &DYGR_ROUTE_INFO::end_fanout_gids, b, false);
        without += seconds_of(t0);
        if (a.m_gids != b.m_gids) state.SkipWithError("the two searches collect different ports");
        benchmark::DoNotOptimize(a.m_gids.size());
    }
    state.counters["layers"] = layers;
    state.counters["with_ms"] = 1000 * with / static_cast<double>(state.iterations());
    state.counters["without_ms"] = 1000 * without / static_cast<double>(state.iterations());
    state.counters["ratio_without_to_with"] = with > 0 ? without / with : 0;
}

// ---------------------------------------------------------------- translate

using namespace U2B2_GENERIC;
using BCM = KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>;

// The values of a bench atom's parameters, kept in the atom as a device
// atom class keeps them.
struct BENCH_VALUES {
    std::int32_t m_enum = 0;
    unsigned m_uint = 0;
    int m_int = 0;
    bool m_bool = false;
    KTL_BOOL_VECTOR m_bits;
};

// A dynamic atom without ports that holds its parameter values.
class BENCH_ATOM final : public CDB_ATOM_DYNAMIC {
  public:
    explicit BENCH_ATOM(const CDB_ATOM_DEFINITION* definition) : CDB_ATOM_DYNAMIC(0, 0), m_definition(definition) {}
    BENCH_VALUES m_values;
    void serialize(PDB_SEGMENT&) override {}
    const PDB_VIRTUAL_THUNK_INFO* pdb_thunk_info() const override { return nullptr; }
    const void* pdb_this_ptr() const override { return this; }
    void clone_node(MEM_SEGMENT*, CDB_ATOM_NODE** result, CDB_NET_NODE::CLONE_TYPE) override {
        *result = new BENCH_ATOM(m_definition);
    }
    bool is_active_high(DB_INPUT_PORT_TYPE) const override { return true; }
    bool has_tie_off_vcc(DB_INPUT_PORT_TYPE) const override { return false; }
    bool has_tie_off_gnd(DB_INPUT_PORT_TYPE) const override { return false; }
    bool has_programmable_invert(DB_INPUT_PORT_TYPE) const override { return false; }
    bool floats_high(DB_INPUT_PORT_TYPE) const override { return false; }
    bool float_has_programmable_invert(DB_INPUT_PORT_TYPE) const override { return false; }
    bool is_observable(DB_OUTPUT_PORT_TYPE) const override { return false; }
    CDB_ATOM_TYPE get_atom_type() const override { return CDB_ATOM_HD_ZOLPE3_HIP_ENUM; }
    CDB_ATOM_BASIC_TYPE get_basic_type() const override { return CDB_ATOM_BASIC_DYNAMIC_ENUM; }
    CDB_ATOM_OTERM* get_preferred_oterm() override { return nullptr; }
    void accept_visitor(CDB_ATOM_VISITOR* visitor) override { visitor->default_visit(this); }
    const ATOM_BITS& get_legal_bits() const override { return m_bits; }
    const CDB_ATOM_DEFINITION* get_atom_definition() const override { return m_definition; }

  private:
    const CDB_ATOM_DEFINITION* m_definition;
    ATOM_BITS m_bits;
};

// The parameter accessor of the bench atoms: their own values (every enum
// parameter answers the one enum value), not the built-in store's map, whose
// lookups would dominate a translation that large.
class BENCH_ACCESSOR final : public CGA_PARAMETER_STORE {
  public:
    static const BENCH_VALUES& of(const CDB_ATOM_NODE* atom) { return static_cast<const BENCH_ATOM*>(atom)->m_values; }
    bool get_enum_data(const CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM, KTL_ENUM_BASE* value) const override {
        value->set_value(of(atom).m_enum);
        return true;
    }
    bool get_bitvec_data(const CDB_ATOM_NODE* atom, CGA_BITVEC_DATA_ENUM, KTL_BOOL_VECTOR* value) const override {
        *value = of(atom).m_bits;
        return true;
    }
    bool get_uint_data(const CDB_ATOM_NODE* atom, CGA_UINT_DATA_ENUM, unsigned* value) const override {
        *value = of(atom).m_uint;
        return true;
    }
    bool get_int_data(const CDB_ATOM_NODE* atom, CGA_INT_DATA_ENUM, int* value) const override {
        *value = of(atom).m_int;
        return true;
    }
    bool get_bool_data(const CDB_ATOM_NODE* atom, CGA_BOOL_DATA_ENUM, bool* value) const override {
        *value = of(atom).m_bool;
        return true;
    }
};

struct PARAM_ROW {
    const char* name;
    int kind;
    const char* type;
};
constexpr PARAM_ROW PARAMS[] = {
    {"PM_RX_EQ_BW_SEL", CDB_ATOM_DEFINITION_PARAM::ENUM, "ENUM"},
    {"PM_RX_P56301", CDB_ATOM_DEFINITION_PARAM::ENUM, "ENUM"},
    {"PM_SD_P16124", CDB_ATOM_DEFINITION_PARAM::ENUM, "ENUM"},
    {"PM_SD_P16129", CDB_ATOM_DEFINITION_PARAM::ENUM, "ENUM"},
    {"PM_SD_SD_OUTPUT_OFF", CDB_ATOM_DEFINITION_PARAM::UINT, "UINT"},
    {"PM_RX_P1202", CDB_ATOM_DEFINITION_PARAM::INT, "INT"},
    {"PM_RX_P1201", CDB_ATOM_DEFINITION_PARAM::BOOL, "BOOL"},
    {"HD_ZOLPE3_HIP_GEN3_COEFF_3_BER_MEAS", CDB_ATOM_DEFINITION_PARAM::BITVEC, "BITVEC"},
};
constexpr int LOCATIONS = 8;  // logic cells X<x>Y<y>Z1, x 0 .. 1, y 0 .. 3, of the die

KSYM param_symbol(const char* name) { return KSYM::use(KSYM::use_namespace("CGA_PARAM"), name); }

void BM_translate_against_lookups(benchmark::State& state) {
    const std::size_t n = std::max<std::size_t>(1, dd_bench_size(100000));
    const FIO_TEMP_DIR dir("bench_config_translate");
    setenv("DD_DDB_DATA_DIR", dir.path().c_str(), 1);
    CGA_TRANSLATOR::install();
    U2B2_NETLIST::set_atom_type_map_name(CDB_ATOM_HD_ZOLPE3_HIP_ENUM, BCM("hip"));
    DYGR_DIE_PARAMS die;
    die.m_place_hierarchy = true;
    DYGR_SCOPED_DEVICE dygr(die);
    U2B2_CFG_DB_MANAGER* mgr = U2B2_CFG_DB_MANAGER::get_or_create_instance();

    // The block model: one instance with a direct attribute per parameter.
    DBCM_DEVICE_BUILDER builder;
    const BCM lab("lab");
    const std::int32_t lab_id = builder.add_node(-1, lab, BCM("X1Y1"), {0}, {0});
    for (const PARAM_ROW& p : PARAMS) builder.add_direct_attribute(lab, BCM(p.name), 8);
    const std::unique_ptr<DBCM_DEVICE> device = builder.build();
    CDB_CHIP_DB_ENTRY entry("top", "SYN_J300_C1");
    CDB_CHIP_DB_ENTRY_WRAPPER wrapper(&entry);
    const DEV_DEVICE_ENUM device_enum = DEV_PART_MANAGER().get_device_of(entry.get_part_enum());

    // The atoms, their values (value i % 4 + 1 of each parameter) and the map.
    CDB_ATOM_DEFINITION definition;
    for (const PARAM_ROW& p : PARAMS) {
        definition.add_param_definition(
            CDB_ATOM_DEFINITION_PARAM(p.name, p.kind, CDB_ATOM_DEFINITION_PARAM_DATA(param_symbol(p.name))));
    }
    BENCH_ACCESSOR parameters;
    CGA_INTERFACE* previous = cga_set_current_interface(&parameters);
    CDB_ATOM_NETLIST atoms;
    U2B2_NETLIST::CDB_NETLIST_ABSTRACTION abstraction(&atoms);
    std::vector<BENCH_ATOM*> made;
    made.reserve(n);
    const KSYM enum_values[4] = {BCM("V1"), BCM("V2"), BCM("V3"), BCM("V4")};
    KTL_BOOL_VECTOR bits[4];
    for (int v = 0; v < 4; ++v) {
        bits[v] = KTL_BOOL_VECTOR(3);
        bits[v].copy_from_uint(static_cast<unsigned>(v + 1), 3, 0);
    }
    for (std::size_t i = 0; i < n; ++i) {
        auto* atom = new BENCH_ATOM(&definition);
        atoms.add_node(atom, true);
        const int v = static_cast<int>(i % 4);
        atom->m_values.m_enum = static_cast<std::int32_t>(enum_values[v].get_id());
        atom->m_values.m_uint = static_cast<unsigned>(v + 1);
        atom->m_values.m_int = v + 1;
        atom->m_values.m_bool = v % 2 == 1;
        atom->m_values.m_bits = bits[v];
        made.push_back(atom);
    }
    // Atom ids are not reused by a later netlist of the process (a second
    // repetition's atoms come after the first's), so the table is sized from
    // the ids themselves.
    mgr->set_atom_netlist_size(made.back()->get_id() + 1);
    for (std::size_t i = 0; i < n; ++i) {
        const int l = static_cast<int>(i % LOCATIONS);
        mgr->set_location(made[i]->get_id(), U2B2_COORD(l / 4, l % 4, 1, 0));
    }
    DATABASE_IMPL_IOSS db;
    std::vector<std::string> locations;
    for (int l = 0; l < LOCATIONS; ++l) {
        const std::string blc = "X" + std::to_string(l / 4) + "Y" + std::to_string(l % 4) + "Z1";
        locations.push_back(blc);
        for (const PARAM_ROW& p : PARAMS) {
            DATABASE_IMPL_IOSS::ATTRIBUTE_VALUES& values = db.m_attributes[lab][blc][param_symbol(p.name)];
            values[""] = FULL_BCM_SETTING(PATH_AND_NAME(KSYM_PATH(), p.name));
        }
    }
    {
        PDB_ARCHIVE archive;
        archive.open(DATABASE_IMPL_IOSS::get_pdb_filename(device_enum, BCM("hip")).c_str());
        DATABASE_IMPL_IOSS* root = &db;
        pdb_write_ptr(archive, "", ".ddb",
                      &pdb_xfr_ptr_func<PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>, DATABASE_IMPL_IOSS>, &root, 32768, 3,
                      CLW_COMPRESSION_DEFAULT);
        archive.close();
    }
    MAP_NAMES names{BCM("hip")};
    MAP_NAMES unused;
    ATOM_DATABASE_ACCESSOR accessor =
        std::move(*initialize_serial_data(&wrapper, names, unused, false, "ioss", std::nullopt));
    const DATABASE_AND_QUERY pair = accessor.get_atom_database()->query(BCM("hip"), "", false);
    if (!pair) {
        state.SkipWithError("the map did not load");
        return;
    }

    // The lookup keys, as translate makes them.
    struct KEY {
        std::size_t location;
        KSYM param;
        const char* type;
        std::string value;
    };
    std::vector<KEY> keys;
    keys.reserve(n * std::size(PARAMS));
    for (std::size_t i = 0; i < n; ++i) {
        const int v = static_cast<int>(i % 4);
        const std::string texts[] = {enum_values[v].cname(),        enum_values[v].cname(), enum_values[v].cname(),
                                     enum_values[v].cname(),        std::to_string(v + 1),  std::to_string(v + 1),
                                     v % 2 == 1 ? "True" : "False", bits[v].to_string()};
        for (std::size_t p = 0; p < std::size(PARAMS); ++p) {
            keys.push_back({i % LOCATIONS, param_symbol(PARAMS[p].name), PARAMS[p].type, texts[p]});
        }
    }

    double translate_s = 0;
    double lookup_s = 0;
    for (auto _ : state) {
        state.PauseTiming();
        U2B2_CONFIG config(lab, lab, device.get());
        config.create_hier_config(device->get_tree()->get_branch(lab_id));
        config.set_netlist_bridge(&abstraction);
        for (const BENCH_ATOM* atom : made) config.add_atom(atom->get_id());
        DBCM_CHIP chip(device.get());
        state.ResumeTiming();
        auto t0 = std::chrono::steady_clock::now();
        translate(&config, &chip, accessor, names);
        translate_s += seconds_of(t0);
        t0 = std::chrono::steady_clock::now();
        std::size_t found = 0;
        for (KEY& k : keys) {
            found += pair->second->query_attribute(pair->first, lab, locations[k.location], k.param, k.type, k.value) !=
                     nullptr;
        }
        lookup_s += seconds_of(t0);
        if (found != keys.size()) state.SkipWithError("a lookup found no setting");
        benchmark::DoNotOptimize(found);
    }
    state.counters["atoms"] = static_cast<double>(n);
    state.counters["translate_ms"] = 1000 * translate_s / static_cast<double>(state.iterations());
    state.counters["lookups_ms"] = 1000 * lookup_s / static_cast<double>(state.iterations());
    state.counters["ratio_translate_to_lookups"] = lookup_s > 0 ? translate_s / lookup_s : 0;
    cga_set_current_interface(previous);
    U2B2_CFG_DB_MANAGER::destroy_instance();
    U2B2_NETLIST::clear_atom_type_tables();
    CGA_TRANSLATOR::uninstall();
    unsetenv("DD_DDB_DATA_DIR");
}

// ---------------------------------------------------------------- table walk

constexpr int WALK_PORTS = (DYGR_LCELL_INPUT_PINS + DYGR_LCELL_OUTPUT_PINS) * 2;  // logic-cell pins of a tile

std::shared_ptr<DYGR_BLOCK_TEMPLATE> walk_template() {
    auto t = std::make_shared<DYGR_BLOCK_TEMPLATE>();
    t->m_block_kind = DEV_ELEMENT_LCELL;
    for (int k = 0; k < WALK_PORTS; ++k) {
        t->m_ports.push_back({k == 0 ? "in[0]" : "n[" + std::to_string(k) + "]",
                              k == 0 ? BLC_PORT_TYPE_IN : BLC_PORT_TYPE_OUT, DEV_ELEMENT_LCELL, k, true});
        if (k > 0) t->m_edges.emplace_back(static_cast<std::uint32_t>((k - 1) / 2), static_cast<std::uint32_t>(k));
    }
    return t;
}

void write_walk_tables(const std::string& path, const std::string& block_type) {
    sqlite3* raw = nullptr;
    sqlite3_open(path.c_str(), &raw);
    const std::string script =
        "create table path_bcm_table (blk_type text, src_blk text, src_port text, dst_blk text, dst_port text,"
        "  bcm_path text, bcm_name text, bcm_value text);"
        "insert into path_bcm_table values ('" +
        block_type + "', '', 'in[0]', '', 'n[1]', '', 'hop', 'y'), ('" + block_type +
        "', '', 'n[1]', '', 'n[3]', '', 'hop2', 'y');"
        "create table atom_bcm_table (atom_type text, param_name text, param_type text, param_value text,"
        "  bcm_name text, bcm_type text, bcm_value text);"
        "create table blk_bcm_table (blk_type text, bcm_name text, bcm_type text, bcm_value text);"
        "insert into blk_bcm_table values ('" +
        block_type +
        "', 'blk_mode', 'enum', 'b');"
        "create table blc_bcm_alignment_table (top_level_bcm text, blc_path text, bcm_path text);";
    sqlite3_exec(raw, script.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(raw);
}

void BM_table_walk_against_bfs(benchmark::State& state) {
    const std::size_t n = std::max<std::size_t>(WALK_PORTS, dd_bench_size(1000000));
    const std::size_t tiles = (n + WALK_PORTS - 1) / WALK_PORTS;
    int side = 1;
    while (static_cast<std::size_t>(side) * static_cast<std::size_t>(side) < tiles) ++side;
    DYGR_DIE_PARAMS params;
    params.m_x_extent = side;
    params.m_y_extent = side;
    const auto block = walk_template();
    for (std::size_t t = 0; t < tiles; ++t) {
        params.m_block_instances.push_back({block, static_cast<DEV_GLOBAL_ID>(t * params.m_lcells_per_tile)});
    }
    DYGR_SCOPED_DEVICE dygr(params);
    const DYGR_ROUTE_INFO* ri = dygr.get_die().get_route_info();
    const DYGR_PLACE_INFO* place = dygr.get_die().get_place_info();

    // One routing tree per tile along the template's edges.
    CDB_RE_ROUTING routing;
    std::vector<int> roots;
    roots.reserve(tiles);
    const KSYM port = KSYM_SCOPED_SYMBOL<DB_OUTPUT_PORT_TYPE_NAMESPACE>("DB_OPORT_DATAOUT");
    std::vector<int> nodes(WALK_PORTS);
    for (std::size_t t = 0; t < tiles; ++t) {
        const int x = static_cast<int>(t % static_cast<std::size_t>(side));
        const int y = static_cast<int>(t / static_cast<std::size_t>(side));
        const int source = routing.insert_source(static_cast<int>(t + 1), port, 0);
        for (int k = 0; k < WALK_PORTS; ++k) {
            const DEV_GLOBAL_ID gid = ri->get_gid(DEV_ELEMENT_LCELL, x, y, 0, k);
            nodes[k] = routing.append_child(k == 0 ? source : nodes[(k - 1) / 2], gid & 0x7FFFFFFFu);
        }
        roots.push_back(nodes[0]);
    }
    const std::size_t expected = tiles * WALK_PORTS;

    const FIO_TEMP_DIR dir("bench_config_translate_walk");
    const std::string lcell = DMGR_UTILITY::get_current_device()
                                  ->get_basic_info()
                                  ->get_element_by_enum(DEV_ELEMENT_LCELL)
                                  ->get_string_data(static_cast<DEV_ELEMENT_DESC_STRING_DATA_ENUM>(1));
    write_walk_tables(dir.at("walk.db"), lcell);
    U2B2_GENERIC::SQL_DATABASE db(dir.at("walk.db"), true, 0);

    DBCM_DEVICE_BUILDER builder;
    const std::int32_t root = builder.add_node(-1, BCM("lab"), BCM("X0Y0"));
    builder.add_custom_attribute(BCM("lab"), BCM("hop"), {BCM("x"), BCM("y")}, BCM("x"));
    builder.add_custom_attribute(BCM("lab"), BCM("hop2"), {BCM("x"), BCM("y")}, BCM("x"));
    builder.add_custom_attribute(BCM("lab"), BCM("blk_mode"), {BCM("a"), BCM("b")}, BCM("a"));
    const std::unique_ptr<DBCM_DEVICE> device = builder.build();

    U2B2_CFG_DB_MANAGER::get_or_create_instance();
    CDB_ATOM_NETLIST atoms;
    U2B2_NETLIST::CDB_NETLIST_ABSTRACTION abstraction(&atoms);
    U2B2_CONFIG config;
    config.set_netlist_abstraction(&abstraction);
    config.set_routing(&routing);

    using VIEW = CDB_RE_NETWORK_VIEW<CDB_RE_ROUTING, CDB_RE_ROUTING::DYGR_SUBGRAPH_PRED>;
    const VIEW view(routing, CDB_RE_ROUTING::DYGR_SUBGRAPH_PRED{CDB_RE_ROUTING::get_dygr_route_info(), 1});
    double walk_s = 0;
    double bfs_s = 0;
    for (auto _ : state) {
        state.PauseTiming();
        DBCM_CHIP chip(device.get());
        DBCM_INSTANCE instance = chip.get_instance(root);
        state.ResumeTiming();
        auto t0 = std::chrono::steady_clock::now();
        U2B2_GENERIC_TRANSLATOR_SQL::translate(&config, roots, instance, 0, place, ri, db);
        walk_s += seconds_of(t0);
        if (chip.get_instance(root).get_symbol(BCM("hop2")) != BCM("y")) state.SkipWithError("the walk set no path");

        t0 = std::chrono::steady_clock::now();
        std::unordered_set<std::uint32_t> seen;
        std::deque<int> queue(roots.begin(), roots.end());
        while (!queue.empty()) {
            const int node = queue.front();
            queue.pop_front();
            if (!seen.insert(routing.get_payload(node).get_gid()).second) continue;
            for (int c = view.get_first_child(node); c != KGL::INVALID_ID; c = view.get_next_sibling(c)) {
                queue.push_back(c);
            }
        }
        bfs_s += seconds_of(t0);
        if (seen.size() != expected) state.SkipWithError("the breadth-first walk missed nodes");
    }
    state.counters["nodes"] = static_cast<double>(expected);
    state.counters["walk_ms"] = 1000 * walk_s / static_cast<double>(state.iterations());
    state.counters["bfs_ms"] = 1000 * bfs_s / static_cast<double>(state.iterations());
    state.counters["ratio_walk_to_bfs"] = bfs_s > 0 ? walk_s / bfs_s : 0;
    config.set_netlist_abstraction(nullptr);
    U2B2_CFG_DB_MANAGER::destroy_instance();
}

}  // namespace

BENCHMARK(BM_translate_against_lookups)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_table_walk_against_bfs)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_top_port_search_visited)->Unit(benchmark::kMillisecond)->Iterations(3);

DD_BENCH_MAIN();

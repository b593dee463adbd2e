// Routing store of a hierarchical design: extracting the routing of every
// partition from the chip store, merging the partition stores back into an
// empty chip store, and the bak form (routing-constraints files) of a
// routing model written and read through the model handler.
//
// Partition design, N = --size (default 1000000) routed sinks: a top netlist
// with CHILDREN blackboxes, each linked to a child partition netlist. Every
// net has one register driver and FANOUT register sinks, routed over unique
// elements of a synthetic die (each following a fanout edge of its parent
// element where the die has an unused one) as
//
//     driver -> T1 -> T2 -> { B_f -> L_f -> sink_f }   f = 1..FANOUT
//
// and the nets cycle through five kinds: inside the top, inside a child,
// top -> child k, child k -> top, and child k -> top -> child k+1. A net
// that enters a child crosses the boundary at T2: T2 and the B_f are the
// partition's owned cross-partition wires (so a child keeps them, and L_f),
// T1 is routed in the parent. The chip store is attached to the top,
// flattened; each partition store to its netlist, local.
//
// Bak form: a flat design (the top netlist only, nets inside it) whose store
// holds N nodes, in a routing model that also holds the store's three
// component networks; the files are compressed as by default.
//
// The device and both designs are built once per process, at the size of
// the first benchmark that needs them, and shared by the benchmarks. A merge
// that fails, or a merged store or store read back whose node count differs
// from the original, fails the benchmark.
//
// Counters: ns_per_node is the time of one pass divided by the chip store's
// nodes (for the bak form, the model store's nodes); disk_B_per_node the
// bytes of the bak files per node.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/dd_bench.h"
#include "db/cdb_atom/cdb_atom_blackbox.h"
#include "db/cdb_atom/cdb_atom_boundary_port.h"
#include "db/cdb_atom/cdb_atom_iterm.h"
#include "db/cdb_atom/cdb_atom_netlist.h"
#include "db/cdb_atom/cdb_atom_oterm.h"
#include "db/cdb_atom/cdb_atom_visitor.h"
#include "db/cdb_atom/test/cdb_atom_minimal_atom.h"
#include "db/cdb_re/cdb_re_routing_model.h"
#include "db/cdb_re/cdb_re_routing_sys.h"
#include "db/cdb_re/cdb_re_routing_tcl.h"
#include "ktl/ktl_hash_set_lite.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/hdb/hdb_instance_name.h"
#include "platform/hdb/hdb_namespace.h"
#include "platform/pdb/kdb_model.h"
#include "platform/rcio/rcf_drl_rcf_wrapper.h"

namespace {

constexpr std::size_t DEFAULT_SIZE = 1000000;
constexpr int CHILDREN = 4;
constexpr int FANOUT = 4;
// Elements of one net: T1, T2, and B_f and L_f per sink.
constexpr std::size_t ELEMENTS_PER_NET = 2 + 2 * FANOUT;
// Nodes of one flat net in the chip store: the source, the elements, the sinks.
constexpr std::size_t NODES_PER_NET = 1 + ELEMENTS_PER_NET + FANOUT;

// The registers of the design are the minimal test atom's (make_ff): the
// device database's register type, q output and d input.
using cdb_atom_test::TEST_ATOM;
CDB_ATOM_OTERM* q(TEST_ATOM* ff) { return cdb_atom_test::out(ff); }
CDB_ATOM_ITERM* d(TEST_ATOM* ff) { return cdb_atom_test::in(ff, DB_IPORT_DATAIN); }

// One netlist of the design and the registers made in it so far. Every
// register is used as a sink once; drivers are taken from the same list at
// a quarter of the pace.
struct PARTITION {
    HDB_NAMESPACE* ns = nullptr;
    std::unique_ptr<CDB_ATOM_NETLIST> netlist;
    CDB_ATOM_BLACKBOX* box = nullptr;  // in the top; null for the top itself
    std::vector<TEST_ATOM*> regs;
    std::size_t next_driver = 0;
    std::size_t next_sink = 0;
};

HDB_INSTANCE_NAME* make_name(const PARTITION& p, const std::string& unit) {
    return HDB_INSTANCE_NAME::create_name(p.ns->get_action_pt_tree(), unit.c_str(), 0, 0, p.ns->get_source_components(),
                                          false);
}

template <typename ATOM>
ATOM* add_named(PARTITION& p, ATOM* atom, const std::string& unit) {
    atom->set_instance_name(make_name(p, unit));
    atom->create_atom_info();
    p.netlist->add_node(atom);
    return atom;
}

// Port names grow with the net number, so each new blackbox port sorts last.
std::string port_name(std::size_t net) {
    const std::string digits = std::to_string(net);
    std::string name(11, '0');
    name[0] = 'p';
    name.replace(name.size() - digits.size(), digits.size(), digits);
    return name;
}

class DESIGN {
  public:
    // Nets with `sinks` sinks in all; `children` child partitions (0: flat).
    DESIGN(std::size_t sinks, int children, const char* top_name, std::size_t elements) : m_used(elements, false) {
        m_parts.emplace_back();
        m_parts[0].ns = HDB_NAMESPACE::create("rev", top_name);
        m_parts[0].netlist = std::make_unique<CDB_ATOM_NETLIST>();
        m_parts[0].netlist->set_namespace(m_parts[0].ns);
        for (int k = 0; k < children; ++k) {
            PARTITION p;
            p.box = add_named(m_parts[0], new CDB_ATOM_BLACKBOX(), "part" + std::to_string(k));
            p.ns = HDB_NAMESPACE::create_rooted_at(p.box->get_instance_name(), "rev");
            p.netlist = std::make_unique<CDB_ATOM_NETLIST>();
            p.netlist->set_namespace(p.ns);
            p.box->set_child_netlist(p.netlist.get());
            m_parts.push_back(std::move(p));
        }
        chip.attach_atom_netlist(top(), CDB_TRAVERSE::FLATTEN);
        const std::size_t nets = (sinks + FANOUT - 1) / FANOUT;
        chip.reserve(nets * NODES_PER_NET, 0);
        for (std::size_t j = 0; j < nets; ++j) add_net(j, children);
    }
    DESIGN(const DESIGN&) = delete;
    DESIGN& operator=(const DESIGN&) = delete;

    CDB_ATOM_NETLIST* top() const { return m_parts[0].netlist.get(); }
    std::vector<CDB_ATOM_NETLIST*> partitions() const {
        std::vector<CDB_ATOM_NETLIST*> result;
        for (const PARTITION& p : m_parts) result.push_back(p.netlist.get());
        return result;
    }

    CDB_RE_ROUTING chip;
    // T2 and the B_f of every net that enters a child, as gids.
    KTL_HASH_SET_LITE<unsigned int> owned;

  private:
    TEST_ATOM* reg(PARTITION& p, std::size_t index) {
        while (p.regs.size() <= index) {
            std::string unit("r");
            unit += std::to_string(p.regs.size());
            TEST_ATOM* ff = add_named(p, cdb_atom_test::make_ff(), unit);
            q(ff)->set_instance_name(make_name(p, unit + "_q"));
            p.regs.push_back(ff);
        }
        return p.regs[index];
    }
    TEST_ATOM* driver(PARTITION& p) { return reg(p, p.next_driver++); }
    TEST_ATOM* sink(PARTITION& p) { return reg(p, p.next_sink++); }

    // The child side of a crossing: an input port of child `p` named `name`
    // behind a new input of its blackbox.
    std::pair<CDB_ATOM_ITERM*, CDB_ATOM_OTERM*> input_crossing(PARTITION& p, const std::string& name) {
        CDB_ATOM_ITERM* box_in = p.box->create_input_term(DB_IPORT_DATAIN);
        box_in->set_usage_as(DB_IPORT_DATAIN);
        p.box->set_port_by_name(name.c_str(), box_in, nullptr);
        auto* port = new CDB_ATOM_BOUNDARY_PORT();
        port->set_bit(CDB_ATOM_BITS_IS_INPUT);
        CDB_ATOM_OTERM* o = port->create_output_term(DB_OPORT_DATAOUT);
        port->set_output_term_by_type(o, DB_OPORT_DATAOUT, 0);
        add_named(p, port, name);
        return {box_in, o};
    }
    // An output port of child `p` named `name` and the blackbox output behind it.
    std::pair<CDB_ATOM_ITERM*, CDB_ATOM_OTERM*> output_crossing(PARTITION& p, const std::string& name) {
        CDB_ATOM_OTERM* box_out = p.box->create_output_term(DB_OPORT_DATAOUT);
        p.box->set_port_by_name(name.c_str(), nullptr, box_out);
        auto* port = new CDB_ATOM_BOUNDARY_PORT();
        port->set_bit(CDB_ATOM_BITS_IS_OUTPUT);
        CDB_ATOM_ITERM* i = port->create_input_term(DB_IPORT_DATAIN);
        i->set_usage_as(DB_IPORT_DATAIN);
        port->set_input_term_by_type(i, DB_IPORT_DATAIN, 0);
        add_named(p, port, name);
        return {i, box_out};
    }

    // An element under `parent`: an unused fanout of the parent's element in
    // the die's graph where there is one (so that the component networks see
    // routed edges), else the next unused element.
    int element(int parent) {
        const CDB_RE_ROUTING_PAYLOAD above = chip.get_payload(parent);
        std::uint32_t index = above.is_routing_element() ? pick_fanout(above.get_gid()) : 0;
        if (index == 0) {
            while (m_next_free < m_used.size() && m_used[m_next_free]) ++m_next_free;
            index = static_cast<std::uint32_t>(m_next_free);
        }
        if (index >= m_used.size()) m_used.resize(index + 1, false);
        m_used[index] = true;
        ++m_elements;
        return chip.append_child(parent, static_cast<int>(index));
    }
    std::uint32_t pick_fanout(std::uint32_t gid) {
        const DYGR_ROUTE_INFO* route_info = CDB_RE_ROUTING::get_dygr_route_info();
        m_rng = m_rng * 6364136223846793005ull + 1442695040888963407ull;
        const std::uint64_t r = m_rng >> 33;
        std::uint32_t chosen = 0;
        std::uint64_t seen = 0;
        for (auto it = route_info->begin_fanout_gids(gid), end = route_info->end_fanout_gids(gid); it != end; ++it) {
            const std::uint32_t index = *it & 0x7FFFFFFFu;
            if (index < m_used.size() && !m_used[index] && r % ++seen == 0) chosen = index;
        }
        return chosen;
    }
    unsigned int gid_of(int node) const { return chip.get_payload(node).get_gid(); }

    void add_net(std::size_t j, int children) {
        const int kind = children == 0 ? 0 : static_cast<int>(j % 5);
        const int k = children == 0 ? 0 : 1 + static_cast<int>((j / 5) % static_cast<std::size_t>(children));
        const int next = children == 0 ? 0 : 1 + k % children;
        PARTITION& top_part = m_parts[0];
        PARTITION& from = (kind == 0 || kind == 2) ? top_part : m_parts[static_cast<std::size_t>(k)];
        PARTITION& to = kind == 0 || kind == 3 ? top_part
                        : kind == 4            ? m_parts[static_cast<std::size_t>(next)]
                                               : m_parts[static_cast<std::size_t>(k)];
        TEST_ATOM* src = driver(from);
        CDB_ATOM_OTERM* load_driver = q(src);  // what drives the sinks locally
        const std::string name = port_name(j);
        if (kind == 3 || kind == 4) {  // out of child k
            auto [port_in, box_out] = output_crossing(from, name);
            q(src)->insert_fanout(port_in);
            load_driver = box_out;
        }
        if (kind == 2 || kind == 4) {  // into the child `to`
            auto [box_in, port_out] = input_crossing(to, name);
            load_driver->insert_fanout(box_in);
            load_driver = port_out;
        }
        const bool enters_child = kind == 2 || kind == 4;
        const int root = chip.insert_source(q(src)).first;
        const int t2 = element(element(root));
        if (enters_child) owned.insert(gid_of(t2));
        for (int f = 0; f < FANOUT; ++f) {
            TEST_ATOM* s = sink(to);
            load_driver->insert_fanout(d(s));
            const int b = element(t2);
            if (enters_child) owned.insert(gid_of(b));
            chip.insert_sink(element(b), d(s));
        }
    }

    std::vector<PARTITION> m_parts;
    std::vector<bool> m_used;
    std::size_t m_next_free = 0;
    std::size_t m_elements = 0;
    std::uint64_t m_rng = 12345;
};

std::size_t die_elements(std::size_t n) { return 4096 + 3 * n; }

// The device, then the designs built on it, made once per process at the
// size of the first call and kept to its end (the benchmarks share them).
const DYGR_SCOPED_DEVICE& device(std::size_t n) {
    static const DYGR_SCOPED_DEVICE* s_device =
        new DYGR_SCOPED_DEVICE(DYGR_DIE_PARAMS::for_element_count(die_elements(n)));
    return *s_device;
}

DESIGN& partition_design(std::size_t n) {
    device(n);
    static DESIGN* s_design = new DESIGN(n, CHILDREN, "top", die_elements(n));
    return *s_design;
}

DESIGN& flat_design(std::size_t n) {
    device(n);
    static DESIGN* s_design =
        new DESIGN(std::max<std::size_t>(1, n / NODES_PER_NET) * FANOUT, 0, "flat", die_elements(n));
    return *s_design;
}

using CLOCK = std::chrono::steady_clock;

double seconds_since(CLOCK::time_point start) { return std::chrono::duration<double>(CLOCK::now() - start).count(); }

// `seconds`: the measured time of all iterations.
void set_ns_per_node(benchmark::State& state, double nodes, double seconds) {
    const double processed = static_cast<double>(state.iterations()) * nodes;
    state.counters["nodes"] = nodes;
    if (processed > 0) state.counters["ns_per_node"] = 1e9 * seconds / processed;
    state.SetItemsProcessed(static_cast<std::int64_t>(processed));
}

using STORES = std::vector<std::unique_ptr<CDB_RE_ROUTING>>;

STORES extract_all(const DESIGN& design) {
    STORES stores;
    for (CDB_ATOM_NETLIST* partition : design.partitions()) {
        stores.push_back(std::make_unique<CDB_RE_ROUTING>());
        stores.back()->attach_atom_netlist(partition, CDB_TRAVERSE::LOCAL);
        design.chip.extract_partition(partition, *stores.back(), &design.owned, nullptr, nullptr);
    }
    return stores;
}

double total_nodes(const STORES& stores) {
    double nodes = 0;
    for (const auto& s : stores) nodes += s->get_forest().num_nodes();
    return nodes;
}

void BM_re_partition_extract_all(benchmark::State& state) {
    const DESIGN& design = partition_design(dd_bench_size(DEFAULT_SIZE));
    STORES last;
    double seconds = 0;
    for (auto _ : state) {
        const CLOCK::time_point start = CLOCK::now();
        STORES stores = extract_all(design);
        benchmark::DoNotOptimize(stores.back()->get_forest().num_nodes());
        seconds += seconds_since(start);
        state.PauseTiming();
        last = std::move(stores);
        state.ResumeTiming();
    }
    state.counters["partitions"] = static_cast<double>(last.size());
    state.counters["partition_nodes"] = total_nodes(last);
    set_ns_per_node(state, design.chip.get_forest().num_nodes(), seconds);
}
BENCHMARK(BM_re_partition_extract_all)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_re_partition_merge_all(benchmark::State& state) {
    const DESIGN& design = partition_design(dd_bench_size(DEFAULT_SIZE));
    const STORES stores = extract_all(design);
    double merged_nodes = 0;
    bool merged_all = true;
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto merged = std::make_unique<CDB_RE_ROUTING>();
        merged->attach_atom_netlist(design.top(), CDB_TRAVERSE::FLATTEN);
        state.ResumeTiming();
        const CLOCK::time_point start = CLOCK::now();
        for (const auto& store : stores) merged_all = merged->merge_partition(*store, {}) && merged_all;
        seconds += seconds_since(start);
        state.PauseTiming();
        merged_nodes = merged->get_forest().num_nodes();
        cdb_re_clear_routing_for_tcl_modifications();
        merged.reset();
        state.ResumeTiming();
    }
    if (!merged_all || merged_nodes != design.chip.get_forest().num_nodes())
        state.SkipWithError("the merged store differs from the chip store");
    state.counters["partition_nodes"] = total_nodes(stores);
    state.counters["merged_nodes"] = merged_nodes;
    set_ns_per_node(state, design.chip.get_forest().num_nodes(), seconds);
}
BENCHMARK(BM_re_partition_merge_all)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---------------------------------------------------------------- bak form

KDB_PATH model_path() {
    KDB_PATH p;
    p.set_name("routing");
    return p;
}

// A model over the flat design's store (borrowed: given back before the
// model goes) with the store's component networks.
struct BAK_MODEL {
    CDB_ROUTING_MODEL_HANDLER handler;
    std::unique_ptr<CDB_ROUTING_MODEL> model;
    FIO_TEMP_DIR dir{"bench_re_partition"};
    DESIGN& design;

    explicit BAK_MODEL(DESIGN& d) : design(d) {
        model.reset(dynamic_cast<CDB_ROUTING_MODEL*>(handler.create_new_model(model_path())));
        model->m_netlist = design.top();
        model->m_routing = &design.chip;
        design.chip.extract_component_networks();
        *model->m_networks[0] = design.chip.get_blc_network();
        *model->m_networks[1] = design.chip.get_crf_network();
        *model->m_networks[2] = design.chip.get_fcd_network();
    }
    ~BAK_MODEL() {
        model->m_routing = nullptr;
        model.reset();
    }
    std::string target() const { return (dir / "top.routing").string(); }
    double bytes_on_disk() const {
        double bytes = 0;
        for (const char* suffix : {".blc", ".crf", ".fcd", ".dangling_wires"})
            bytes += static_cast<double>(std::filesystem::file_size(target() + suffix));
        return bytes;
    }
};

// The routing-constraints library is found by name at run time.
bool have_rcf_library(benchmark::State& state) {
    if (rcf_drl_library().factory != nullptr) return true;
    state.SkipWithError(("routing_constraints_io not found: " + rcf_drl_library().error).c_str());
    return false;
}

void BM_re_partition_bak_write(benchmark::State& state) {
    if (!have_rcf_library(state)) return;
    BAK_MODEL bak(flat_design(dd_bench_size(DEFAULT_SIZE)));
    bool written = true;
    double seconds = 0;
    for (auto _ : state) {
        const CLOCK::time_point start = CLOCK::now();
        written = bak.handler.write_routing_to_rcf(bak.target(), bak.model.get()) && written;
        seconds += seconds_since(start);
    }
    if (!written) {
        state.SkipWithError("write_routing_to_rcf failed");
        return;
    }
    const double nodes = bak.design.chip.get_forest().num_nodes();
    state.counters["disk_B_per_node"] = bak.bytes_on_disk() / nodes;
    state.counters["network_nodes"] =
        static_cast<double>(bak.model->m_networks[0]->num_nodes() + bak.model->m_networks[1]->num_nodes() +
                            bak.model->m_networks[2]->num_nodes());
    set_ns_per_node(state, nodes, seconds);
}
BENCHMARK(BM_re_partition_bak_write)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_re_partition_bak_read(benchmark::State& state) {
    if (!have_rcf_library(state)) return;
    BAK_MODEL bak(flat_design(dd_bench_size(DEFAULT_SIZE)));
    if (!bak.handler.write_routing_to_rcf(bak.target(), bak.model.get())) {
        state.SkipWithError("write_routing_to_rcf failed");
        return;
    }
    const double nodes = bak.design.chip.get_forest().num_nodes();
    double read_nodes = 0;
    bool success = true;
    double seconds = 0;
    for (auto _ : state) {
        const CLOCK::time_point start = CLOCK::now();
        bool ok = false;
        CDB_ROUTING_MODEL_TRANSFER_PACKAGE* package = bak.handler.read_routing_from_rcf(bak.target(), ok);
        seconds += seconds_since(start);
        state.PauseTiming();
        success = success && ok && package != nullptr;
        if (package != nullptr) {
            read_nodes = package->m_routing->get_forest().num_nodes();
            package->delete_contents();
            delete package;
        }
        state.ResumeTiming();
    }
    if (!success || read_nodes != nodes) state.SkipWithError("the store read back differs");
    state.counters["disk_B_per_node"] = bak.bytes_on_disk() / nodes;
    set_ns_per_node(state, nodes, seconds);
}
BENCHMARK(BM_re_partition_bak_read)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

DD_BENCH_MAIN();

// The timing netlist of the delay calculation over the generated gate-level
// block (bench/bench_dcalc_block.h, 10,000 instances; --size sets the count).
//
// Effective and net capacitance: the block's connectivity, read from its
// Verilog text, becomes a common model of one module per cell (each input to
// the output through a unit arc) and one top module, with an RC net per
// driven net (1 pF per pin node, 1 kOhm between every two pins). Measured,
// in queries per second over every driver of the block:
// - the netlist's effective-capacitance query (client loads, default output
//   loads, parallel drivers) at the default input transitions, under the
//   driver cell's arc;
// - the netlist's moded net-capacitance query of the driver's net;
// - and beside them, in the same run, the effective-capacitance computation
//   of the nets themselves (DCALC_TIMING_NET::get_effective_net_cap), without
//   the netlist and its caches.
//
// The timing-model cache: lookups of models that are already loaded, the
// path of the manager's corner loader, which asks for the per-corner models
// of many corners at once from a parallel loop.
//
//   BM_cache_get_model         get_model of a loaded corner (with its common-model lookup)
//   BM_cache_get_model_in_command  the same while a command of the tool runs, which looks at
//                              each archive once
//   BM_cache_get_common_model  get_common_model of the loaded common model
//
// Each runs on 1 thread and on all cores over 64 corners, each thread
// walking all of them from its own offset. Items are lookups.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "bench/bench_dcalc_block.h"
#include "bench/dd_bench.h"
#include "ddb/dcalc/dcalc_bcm_timing_nets.h"
#include "ddb/dcalc/dcalc_edge_iterator.h"
#include "ddb/dcalc/dcalc_per_corner_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_modules_cache.h"
#include "ddb/dcalc/dcalc_timing_netlist_impl.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/pdb/pdb_archive.h"
#include "platform/pdb/pdb_segment.h"

// ================================================================ effective capacitance
namespace {

DCALC_TIMING_EDGE_PIN_ID own_pin(DCALC_TIMING_BLOCK_INFO* m, const std::string& name) {
    return DCALC_TIMING_EDGE_PIN_ID(DCALC_TIMING_SUBINSTANCE_ID(), DCALC_TIMING_PIN_ID(m->create_str_id(name.c_str())));
}

DCALC_TIMING_EDGE_PIN_ID sub_pin(DCALC_TIMING_BLOCK_INFO* m, const std::string& sub, const std::string& name) {
    return DCALC_TIMING_EDGE_PIN_ID(DCALC_TIMING_SUBINSTANCE_ID(m->create_str_id(sub.c_str())),
                                    DCALC_TIMING_PIN_ID(m->create_str_id(name.c_str())));
}

// A driver of the block: its pin, its net, and the arc into it (null for a port).
struct CEFF_DRIVER {
    const DCALC_TIMING_PIN_HANDLE* m_pin = nullptr;
    const DCALC_TIMING_EDGE_DATA* m_arc = nullptr;
};

struct CEFF_BLOCK {
    DCALC_TIMING_MODULES m_model{"block", "bench", DEV_FAMILY_ENUM{}, "bench"};
    DCALC_PER_CORNER_TIMING_MODULES m_pcm;
    std::unique_ptr<DCALC_TIMING_NETLIST_IMPL> m_netlist;
    std::vector<CEFF_DRIVER> m_drivers;
};

// The instances of the Verilog text: (cell, instance, [(pin, net)]).
struct VERILOG_INSTANCE {
    std::string m_cell, m_name;
    std::vector<std::pair<std::string, std::string>> m_pins;
};

std::vector<VERILOG_INSTANCE> read_instances(std::string_view text) {
    std::vector<VERILOG_INSTANCE> out;
    std::size_t at = 0;
    while ((at = text.find("  sky130", at)) != std::string_view::npos) {
        const std::size_t end = text.find(");\n", at);
        const std::string_view line = text.substr(at + 2, end - at - 2);
        at = end;
        VERILOG_INSTANCE inst;
        const std::size_t space = line.find(' ');
        const std::size_t open = line.find(" (", space + 1);
        inst.m_cell = std::string(line.substr(0, space));
        inst.m_name = std::string(line.substr(space + 1, open - space - 1));
        for (std::size_t dot = line.find('.', open); dot != std::string_view::npos; dot = line.find('.', dot + 1)) {
            const std::size_t paren = line.find('(', dot);
            const std::size_t close = line.find(')', paren);
            inst.m_pins.emplace_back(std::string(line.substr(dot + 1, paren - dot - 1)),
                                     std::string(line.substr(paren + 1, close - paren - 1)));
        }
        out.push_back(std::move(inst));
    }
    return out;
}

// Port names of the block as top-level pins: "in[3]" -> "in_3".
std::string port_pin(const std::string& net) {
    std::string out = net;
    for (char& c : out) {
        if (c == '[') c = '_';
    }
    if (!out.empty() && out.back() == ']') out.pop_back();
    return out;
}

std::unique_ptr<CEFF_BLOCK> make_ceff_block(std::size_t instances) {
    const BENCH_DCALC_BLOCK text = bench_dcalc_block_make(instances);
    const std::vector<VERILOG_INSTANCE> insts = read_instances(text.verilog);
    auto block = std::make_unique<CEFF_BLOCK>();
    DCALC_TIMING_MODULES& model = block->m_model;

    std::unordered_map<std::string, DCALC_TIMING_BLOCK_INFO*> modules;
    for (const BENCH_DCALC_CELL& cell : bench_dcalc_block_cells()) {
        DCALC_TIMING_BLOCK_INFO* m = model.create_module(cell.name);
        std::vector<const char*> inputs = cell.inputs;
        if (cell.clock != nullptr) inputs.push_back(cell.clock);
        m->create_pin(own_pin(m, cell.output).m_pin, DCALC_PIN_TYPE_OUTPUT, true);
        for (const char* in : inputs) {
            m->create_pin(own_pin(m, in).m_pin, DCALC_PIN_TYPE_INPUT, true);
            m->add_edge(own_pin(m, in), own_pin(m, cell.output), CDB_POS_UNATE, DCALC_TIMING_TYPE_COMBINATIONAL, false);
        }
        m->set_liberty_module(true);
        modules[cell.name] = m;
    }
    DCALC_TIMING_BLOCK_INFO* top = model.create_module("top");
    // Every net: its driver (an output pin or an input port) and its loads.
    std::unordered_map<std::string, std::pair<DCALC_TIMING_EDGE_PIN_ID, std::vector<DCALC_TIMING_EDGE_PIN_ID>>> nets;
    const auto port = [&](const std::string& net, DCALC_PIN_TYPE_ENUM type) {
        const DCALC_TIMING_EDGE_PIN_ID pin = own_pin(top, port_pin(net));
        top->create_pin(pin.m_pin, type, false);
        return pin;
    };
    nets["clk"].first = port("clk", DCALC_PIN_TYPE_INPUT);
    for (int k = 0; k < 64; ++k) {
        const std::string net = "in[" + std::to_string(k) + "]";
        nets[net].first = port(net, DCALC_PIN_TYPE_INPUT);
    }
    for (const VERILOG_INSTANCE& inst : insts) {
        top->add_instance(modules.at(inst.m_cell),
                          DCALC_TIMING_SUBINSTANCE_ID(top->create_str_id(inst.m_name.c_str())));
        for (std::size_t p = 0; p < inst.m_pins.size(); ++p) {
            const auto& [pin, net] = inst.m_pins[p];
            const DCALC_TIMING_EDGE_PIN_ID id = sub_pin(top, inst.m_name, pin);
            if (p + 1 == inst.m_pins.size()) {
                nets[net].first = id;  // the output comes last
                if (net.rfind("out[", 0) == 0) nets[net].second.push_back(port(net, DCALC_PIN_TYPE_OUTPUT));
            } else {
                nets[net].second.push_back(id);
            }
        }
    }
    for (const auto& [name, net] : nets) {
        for (const DCALC_TIMING_EDGE_PIN_ID& load : net.second) {
            top->add_edge(net.first, load, CDB_POS_UNATE, DCALC_TIMING_TYPE_NET_RC, false);
        }
    }
    block->m_pcm.build_dummy_arcs_and_nets(&model);
    block->m_netlist = std::make_unique<DCALC_TIMING_NETLIST_IMPL>(&block->m_pcm, nullptr);

    for (int p = 0; p < model.get_num_pin_instances(); ++p) {
        const DCALC_TIMING_PIN_HANDLE* pin = model.get_pin_instance(DCALC_PORT_ID(p));
        if (pin->m_net_id < 0 || !(pin->is_signal_driver(&model) || pin->is_top_level_input_pin(&model))) continue;
        CEFF_DRIVER driver{pin, nullptr};
        for (DCALC_MODED_EDGE_ITERATOR it(*pin, block->m_netlist.get(), true); !it.at_end(); ++it) {
            if (it.is_wire_edge()) continue;
            driver.m_arc = block->m_netlist->get_edge_data(it.get_relative_handle(), 0);
            break;
        }
        block->m_drivers.push_back(driver);
    }
    return block;
}

const CEFF_BLOCK& ceff_block() {
    static const std::unique_ptr<CEFF_BLOCK> block = make_ceff_block(dd_bench_size(10000));
    return *block;
}

void BM_netlist_effective_capacitance(benchmark::State& state) {
    const CEFF_BLOCK& block = ceff_block();
    DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF> ceff;
    for (auto _ : state) {
        for (const CEFF_DRIVER& d : block.m_drivers) {
            TDB_SHARED_PTR<DCALC_TIMING_POINT::CEFF_MVS> mvs;
            block.m_netlist->get_effective_net_cap(d.m_pin, DEFAULT_TRANSITION_TIMES, d.m_arc, CDB_POS_UNATE, ceff, mvs,
                                                   0);
            benchmark::DoNotOptimize(ceff);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(block.m_drivers.size()));
    state.counters["drivers"] = static_cast<double>(block.m_drivers.size());
}

void BM_netlist_net_capacitance(benchmark::State& state) {
    const CEFF_BLOCK& block = ceff_block();
    DCALC_PIN_CAPS caps;
    for (auto _ : state) {
        for (const CEFF_DRIVER& d : block.m_drivers) {
            caps.clear();
            benchmark::DoNotOptimize(block.m_netlist->get_net_moded_caps(d.m_pin->m_net_id, caps, 0, 0));
            benchmark::DoNotOptimize(caps.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(block.m_drivers.size()));
}

void BM_net_effective_capacitance_direct(benchmark::State& state) {
    const CEFF_BLOCK& block = ceff_block();
    const DCALC_TIMING_NET_MANAGER& nets = block.m_pcm.m_net_manager;
    DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF> ceff;
    for (auto _ : state) {
        for (const CEFF_DRIVER& d : block.m_drivers) {
            TDB_SHARED_PTR<DCALC_TIMING_POINT::CEFF_MVS> mvs;
            nets.m_nets[static_cast<std::size_t>(d.m_pin->m_net_id)].get_effective_net_cap(
                d.m_pin->m_pin_inst_id, DEFAULT_TRANSITION_TIMES, d.m_arc, CDB_POS_UNATE, nullptr, ceff, mvs, false,
                &block.m_model);
            benchmark::DoNotOptimize(ceff);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(block.m_drivers.size()));
}

}  // namespace

BENCHMARK(BM_netlist_effective_capacitance)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_netlist_net_capacitance)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_net_effective_capacitance_direct)->Unit(benchmark::kMillisecond);
// ================================================================ end of effective capacitance

// ---------------------------------------------------------------- the model cache
namespace BENCH_DCALC_MODULES_CACHE {

using SEGMENT = PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>;

template <class T>
void write_root(const std::string& base, T* root) {
    PDB_ARCHIVE archive;
    archive.open(base.c_str());
    pdb_write_ptr(archive, "", ".ddb", &pdb_xfr_ptr_func<SEGMENT, T>, &root, 32768, 3, CLW_COMPRESSION_NONE);
    archive.close();
}

// One common model and --size corners naming it, written to a folder of
// their own and loaded into the cache once per process.
struct LOADED_CORNERS {
    LOADED_CORNERS() {
        m_dir.emplace("bench_dcalc_cache");
        m_common = (*m_dir / "common").string();
        DCALC_TIMING_MODULES common("bench", "rel", static_cast<DEV_FAMILY_ENUM>(15), "bench-key");
        common.create_module("top");
        write_root(m_common, &common);
        const std::size_t n = 64;
        for (std::size_t i = 0; i < n; ++i) {
            DCALC_PER_CORNER_TIMING_MODULES corner;
            corner.m_model_name = "bench_" + std::to_string(i);
            corner.m_common_model_name = m_common;
            corner.m_common_model_key = "bench-key";
            m_corners.push_back((*m_dir / corner.m_model_name).string());
            write_root(m_corners.back(), &corner);
        }
        DCALC_TIMING_MODULES_CACHE* cache = DCALC_TIMING_MODULES_CACHE::get_instance();
        for (const std::string& name : m_corners) {
            if (cache->get_model(name.c_str(), false, DEV_FAMILY_INVALID, nullptr, VERSION_DEFAULT) == nullptr) {
                std::abort();
            }
        }
        m_dir.reset();  // loaded: nothing is read again
    }

    std::optional<FIO_TEMP_DIR> m_dir;
    std::string m_common;
    std::vector<std::string> m_corners;
};

const LOADED_CORNERS& loaded() {
    static const LOADED_CORNERS s_loaded;
    return s_loaded;
}

// get_model of each loaded corner in turn.
void look_up_models(benchmark::State& state) {
    const LOADED_CORNERS& corners = loaded();
    DCALC_TIMING_MODULES_CACHE* cache = DCALC_TIMING_MODULES_CACHE::get_instance();
    const std::size_t n = corners.m_corners.size();
    std::size_t i = static_cast<std::size_t>(state.thread_index()) * 7 % n;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            cache->get_model(corners.m_corners[i].c_str(), false, DEV_FAMILY_INVALID, nullptr, VERSION_DEFAULT));
        if (++i == n) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_cache_get_model(benchmark::State& state) { look_up_models(state); }

void BM_cache_get_model_in_command(benchmark::State& state) {
    loaded();
    const DCALC_TIMING_MODULES_CACHE::COMMAND_SCOPE command;
    look_up_models(state);
}

void BM_cache_get_common_model(benchmark::State& state) {
    const LOADED_CORNERS& corners = loaded();
    DCALC_TIMING_MODULES_CACHE* cache = DCALC_TIMING_MODULES_CACHE::get_instance();
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            cache->get_common_model(corners.m_common.c_str(), false, DEV_FAMILY_INVALID, VERSION_DEFAULT));
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_cache_get_model)->Apply(dd_bench_all_cores);
BENCHMARK(BM_cache_get_model_in_command)->Apply(dd_bench_all_cores);
BENCHMARK(BM_cache_get_common_model)->Apply(dd_bench_all_cores);

}  // namespace BENCH_DCALC_MODULES_CACHE

DD_BENCH_MAIN();

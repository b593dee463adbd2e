// A generated gate-level block for the delay-calculation benchmarks: the same
// size always gives the same Verilog and SPEF text (fixed seed), built from a
// built-in list of cells of the sky130 high-density library with their pins,
// so that no file is needed.
//
// The block `block` has the ports clk, in[63:0] and out[W-1:0] (W = min(64,
// instances)). Instance u<i> takes one of the cells below; each input pin is
// driven by a primary input or by the output of one of the 1,000 instances
// before it (so nets have a realistic fanout and the graph is acyclic apart
// from the flip-flops); flip-flops are clocked by clk; the last W instances
// drive out[], the others the net n<i>. The SPEF has one *D_NET per driven
// net with a small RC tree: a node per load, a capacitance per node and a
// resistance from the driver to each node; an output port is joined to its
// net by a resistance from the net's inner node, as a load is.
//
//     const BENCH_DCALC_BLOCK block = bench_dcalc_block_make(100000);
//     for (const BENCH_DCALC_CELL& cell : bench_dcalc_block_cells()) ...
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

struct BENCH_DCALC_CELL {
    const char* name;
    std::vector<const char*> inputs;
    const char* output;
    const char* clock;  // the clock pin of a flip-flop, else nullptr
};

inline const std::vector<BENCH_DCALC_CELL>& bench_dcalc_block_cells() {
    static const std::vector<BENCH_DCALC_CELL> cells = {
        {"sky130_fd_sc_hd__inv_1", {"A"}, "Y", nullptr},
        {"sky130_fd_sc_hd__buf_1", {"A"}, "X", nullptr},
        {"sky130_fd_sc_hd__nand2_1", {"A", "B"}, "Y", nullptr},
        {"sky130_fd_sc_hd__nor2_1", {"A", "B"}, "Y", nullptr},
        {"sky130_fd_sc_hd__and2_1", {"A", "B"}, "X", nullptr},
        {"sky130_fd_sc_hd__xnor2_1", {"A", "B"}, "Y", nullptr},
        {"sky130_fd_sc_hd__nand3_1", {"A", "B", "C"}, "Y", nullptr},
        {"sky130_fd_sc_hd__a21oi_1", {"A1", "A2", "B1"}, "Y", nullptr},
        {"sky130_fd_sc_hd__o21ai_0", {"A1", "A2", "B1"}, "Y", nullptr},
        {"sky130_fd_sc_hd__a22oi_1", {"A1", "A2", "B1", "B2"}, "Y", nullptr},
        {"sky130_fd_sc_hd__mux2_1", {"A0", "A1", "S"}, "X", nullptr},
        {"sky130_fd_sc_hd__dfxtp_1", {"D"}, "Q", "CLK"},
    };
    return cells;
}

struct BENCH_DCALC_BLOCK {
    std::string verilog;
    std::string spef;
    std::size_t instances = 0;
    std::size_t nets = 0;  // driven nets, ports included
};

namespace bench_dcalc_detail {

// splitmix64: a fixed, portable sequence.
struct RNG {
    std::uint64_t state;
    std::uint64_t next() {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }
};

inline void append_double(std::string& out, double v) {
    char buf[32];
    const int n = std::snprintf(buf, sizeof buf, "%.5g", v);
    out.append(buf, static_cast<std::size_t>(n));
}

}  // namespace bench_dcalc_detail

inline BENCH_DCALC_BLOCK bench_dcalc_block_make(std::size_t instances, std::uint64_t seed = 20261227) {
    using bench_dcalc_detail::append_double;
    const auto& cells = bench_dcalc_block_cells();
    bench_dcalc_detail::RNG rng{seed};
    constexpr std::size_t inputs = 64;
    const std::size_t outputs = instances < 64 ? instances : 64;

    // Nets: 0 clk, 1..64 in[], then one per instance (n<i> or out[j]).
    auto net_name = [&](std::size_t net) {
        if (net == 0) return std::string("clk");
        if (net <= inputs) return "in[" + std::to_string(net - 1) + "]";
        const std::size_t inst = net - inputs - 1;
        if (inst >= instances - outputs) return "out[" + std::to_string(inst - (instances - outputs)) + "]";
        return "n" + std::to_string(inst);
    };
    std::vector<std::uint8_t> cell_of(instances);
    std::vector<std::vector<std::pair<std::uint32_t, std::uint8_t>>> loads(inputs + 1 + instances);
    std::vector<std::uint32_t> input_nets;  // per instance, its inputs in cell order
    input_nets.reserve(instances * 3);
    std::vector<std::size_t> first_input(instances + 1, 0);
    for (std::size_t i = 0; i < instances; ++i) {
        cell_of[i] = static_cast<std::uint8_t>(rng.below(cells.size()));
        const BENCH_DCALC_CELL& cell = cells[cell_of[i]];
        first_input[i] = input_nets.size();
        for (std::size_t k = 0; k < cell.inputs.size(); ++k) {
            std::size_t net;
            const std::size_t window = i < 1000 ? i : 1000;
            if (window == 0 || rng.below(16) == 0)
                net = 1 + rng.below(inputs);
            else
                net = inputs + 1 + (i - 1 - rng.below(window));
            // An output port is driven, not read back.
            if (net > inputs && net - inputs - 1 >= instances - outputs) net = 1 + rng.below(inputs);
            input_nets.push_back(static_cast<std::uint32_t>(net));
            loads[net].emplace_back(static_cast<std::uint32_t>(i), static_cast<std::uint8_t>(k));
        }
        if (cell.clock != nullptr) loads[0].emplace_back(static_cast<std::uint32_t>(i), 255);
    }
    first_input[instances] = input_nets.size();

    BENCH_DCALC_BLOCK block;
    block.instances = instances;
    std::string& v = block.verilog;
    v.reserve(instances * 90);
    v += "// generated block: " + std::to_string(instances) + " instances\n";
    v += "module block (clk, in, out);\n  input clk;\n  input [63:0] in;\n";
    if (outputs != 0) v += "  output [" + std::to_string(outputs - 1) + ":0] out;\n";
    for (std::size_t i = 0; i + outputs < instances; ++i) v += "  wire n" + std::to_string(i) + ";\n";
    for (std::size_t i = 0; i < instances; ++i) {
        const BENCH_DCALC_CELL& cell = cells[cell_of[i]];
        v += "  ";
        v += cell.name;
        v += " u" + std::to_string(i) + " (";
        for (std::size_t k = 0; k < cell.inputs.size(); ++k) {
            v += '.';
            v += cell.inputs[k];
            v += '(' + net_name(input_nets[first_input[i] + k]) + "), ";
        }
        if (cell.clock != nullptr) {
            v += '.';
            v += cell.clock;
            v += "(clk), ";
        }
        v += '.';
        v += cell.output;
        v += '(' + net_name(inputs + 1 + i) + "));\n";
    }
    v += "endmodule\n";

    std::string& s = block.spef;
    s.reserve(instances * 200);
    s += "*SPEF \"IEEE 1481-1998\"\n*DESIGN \"block\"\n*DATE \"generated\"\n*VENDOR \"bench\"\n*PROGRAM \"bench\"\n"
         "*VERSION \"1.0\"\n*DESIGN_FLOW \"NETLIST_TYPE_VERILOG\"\n*DIVIDER /\n*DELIMITER :\n*BUS_DELIMITER [ ]\n"
         "*T_UNIT 1 NS\n*C_UNIT 1 PF\n*R_UNIT 1 OHM\n*L_UNIT 1 HENRY\n\n*PORTS\nclk I\n";
    for (std::size_t k = 0; k < inputs; ++k) s += "in[" + std::to_string(k) + "] I\n";
    for (std::size_t k = 0; k < outputs; ++k) s += "out[" + std::to_string(k) + "] O\n";
    s += '\n';
    auto pin_text = [&](std::uint32_t inst, std::uint8_t k) {
        const BENCH_DCALC_CELL& cell = cells[cell_of[inst]];
        return "u" + std::to_string(inst) + ":" + (k == 255 ? cell.clock : cell.inputs[k]);
    };
    for (std::size_t net = 0; net < loads.size(); ++net) {
        const bool port_in = net <= inputs;
        const bool port_out = !port_in && net - inputs - 1 >= instances - outputs;
        if (loads[net].empty() && !port_out) continue;
        ++block.nets;
        const std::string name = net_name(net);
        const std::string driver =
            port_in ? name : "u" + std::to_string(net - inputs - 1) + ":" + cells[cell_of[net - inputs - 1]].output;
        std::vector<double> caps;
        double total = 0;
        for (std::size_t k = 0; k <= loads[net].size(); ++k) {
            caps.push_back(0.0005 + static_cast<double>(rng.below(1000)) * 1e-6);
            total += caps.back();
        }
        s += "*D_NET " + name + " ";
        append_double(s, total);
        s += "\n*CONN\n";
        s += port_in ? "*P " + name + " I\n" : "*I " + driver + " O\n";
        if (port_out) s += "*P " + name + " O\n";
        for (const auto& [inst, k] : loads[net]) s += "*I " + pin_text(inst, k) + " I\n";
        s += "*CAP\n1 " + name + ":1 ";
        append_double(s, caps[0]);
        s += '\n';
        for (std::size_t k = 0; k < loads[net].size(); ++k) {
            s += std::to_string(k + 2) + " " + pin_text(loads[net][k].first, loads[net][k].second) + " ";
            append_double(s, caps[k + 1]);
            s += '\n';
        }
        s += "*RES\n1 " + driver + " " + name + ":1 ";
        append_double(s, 1.0 + static_cast<double>(rng.below(100)) * 0.5);
        s += '\n';
        for (std::size_t k = 0; k < loads[net].size(); ++k) {
            s += std::to_string(k + 2) + " " + name + ":1 " + pin_text(loads[net][k].first, loads[net][k].second) + " ";
            append_double(s, 5.0 + static_cast<double>(rng.below(200)) * 0.5);
            s += '\n';
        }
        // An output port hangs on the net's inner node as a load does, so
        // that the wire reaches the port.
        if (port_out) {
            s += std::to_string(loads[net].size() + 2) + " " + name + ":1 " + name + " ";
            append_double(s, 5.0 + static_cast<double>(rng.below(200)) * 0.5);
            s += '\n';
        }
        s += "*END\n\n";
    }
    return block;
}

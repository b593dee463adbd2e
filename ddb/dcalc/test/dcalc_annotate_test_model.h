// A block model for the annotation tests, built instance by instance: the
// cells "buf" (i -> o, combinational, edge 0) and "ff" (ck -> q
// clock-to-output, edge 0; ck -> d setup/hold, edge 1) under a top module
// with the pins in, in2, clk and out, `buffers` buffers b0, b1, ... and
// `flops` flops f0, f1, ...; the full graph is empty until a test wires it.
//
//     CHAIN_MODEL m(3, 0);
//     m.wire("top/in", "top/b0/i");
//     m.cell("top/b0");                       // b0/i -> b0/o
//     auto netlist = m.make_netlist();        // every instance edge enabled
//
// The netlist has no corner: the tests drive the search phases directly.
#pragma once

#include <memory>
#include <string>

#include "ddb/dcalc/dcalc_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_modules_interface.h"
#include "ddb/dcalc/dcalc_timing_netlist_impl.h"

struct CHAIN_MODEL {
    CHAIN_MODEL(int buffers, int flops) : model("lab", "rel", DEV_FAMILY_ENUM{}, "key") {
        DCALC_TIMING_BLOCK_INFO* buf = model.create_module("buf");
        const DCALC_TIMING_PIN_ID i(buf->create_str_id("i")), o(buf->create_str_id("o"));
        buf->create_pin(i, DCALC_PIN_TYPE_INPUT, true);
        buf->create_pin(o, DCALC_PIN_TYPE_OUTPUT, true);
        buf->add_edge({{}, i}, {{}, o}, CDB_POS_UNATE, DCALC_TIMING_TYPE_COMBINATIONAL, false);
        buf->set_liberty_module(true);

        DCALC_TIMING_BLOCK_INFO* ff = model.create_module("ff");
        const DCALC_TIMING_PIN_ID ck(ff->create_str_id("ck")), d(ff->create_str_id("d")), q(ff->create_str_id("q"));
        ff->create_pin(ck, DCALC_PIN_TYPE_INPUT, true);
        ff->create_pin(d, DCALC_PIN_TYPE_INPUT, true);
        ff->create_pin(q, DCALC_PIN_TYPE_OUTPUT, true);
        ff->add_edge({{}, ck}, {{}, q}, CDB_POS_UNATE, DCALC_TIMING_TYPE_TCO, false);
        ff->add_edge({{}, ck}, {{}, d}, CDB_POS_UNATE, DCALC_TIMING_TYPE_SETUP_HOLD, false);
        ff->set_liberty_module(true);

        DCALC_TIMING_BLOCK_INFO* top = model.create_module("top");
        for (const char* p : {"in", "in2", "clk"}) {
            top->create_pin(DCALC_TIMING_PIN_ID(top->create_str_id(p)), DCALC_PIN_TYPE_INPUT, false);
        }
        top->create_pin(DCALC_TIMING_PIN_ID(top->create_str_id("out")), DCALC_PIN_TYPE_OUTPUT, false);
        for (int k = 0; k < buffers; ++k) {
            top->add_instance(buf, DCALC_TIMING_SUBINSTANCE_ID(top->create_str_id("b" + std::to_string(k))));
        }
        for (int k = 0; k < flops; ++k) {
            top->add_instance(ff, DCALC_TIMING_SUBINSTANCE_ID(top->create_str_id("f" + std::to_string(k))));
        }
        model.expand_hierarchy(top, "top");
        model.get_full_graph() = DCALC_TIMING_MODULES::FULL_GRAPH(model.get_num_pin_instances(), KGL::NULL_DATA{});
        m_buffers = buffers;
    }

    // Pins by full name ("top/in", "top/b3/o"), and the pins of buffer k
    // without a name lookup (ordinal 0 is i, 1 is o).
    DCALC_PORT_ID pin(const std::string& name) const { return model.get_pin_inst_id(name); }
    int id(const std::string& name) const { return pin(name).get_int_data(); }
    DCALC_INSTANCE_ID buffer(int k) const { return DCALC_INSTANCE_ID(1 + k); }
    DCALC_INSTANCE_ID flop(int k) const { return DCALC_INSTANCE_ID(1 + m_buffers + k); }
    int buffer_pin(int k, int ordinal) const {
        return model.get_instance(buffer(k))->m_first_pin.get_int_data() + ordinal;
    }

    void wire(int from, int to) { model.get_full_graph().add_edge(from, to, DCALC_TIMING_EDGE_RELATIVE_HANDLE{}); }
    void wire(const std::string& from, const std::string& to) { wire(id(from), id(to)); }
    // The edge `edge` of instance `inst` between the pins of the given ordinals.
    void cell(DCALC_INSTANCE_ID inst, int edge, int from, int to) {
        const int first = model.get_instance(inst)->m_first_pin.get_int_data();
        model.get_full_graph().add_edge(first + from, first + to, DCALC_TIMING_EDGE_RELATIVE_HANDLE{inst, edge});
    }
    void buffer_arc(int k) { cell(buffer(k), 0, 0, 1); }
    void flop_arcs(int k) {
        cell(flop(k), 0, 0, 2);  // ck -> q
        cell(flop(k), 1, 0, 1);  // ck -> d, the check
    }

    // A netlist with no corner in which every instance edge is enabled.
    std::unique_ptr<DCALC_TIMING_NETLIST_IMPL> make_netlist() const {
        auto netlist = std::make_unique<DCALC_TIMING_NETLIST_IMPL>(DCALC_TIMING_MODULES_INTERFACE(&model));
        for (int i = 1; i < model.get_num_instances(); ++i) {
            DCALC_INSTANCE_CONFIG& config = netlist->config_of(DCALC_INSTANCE_ID(i));
            config.m_edge_transitions.resize(8, true);
            config.m_resolved = true;
        }
        return netlist;
    }

    DCALC_TIMING_MODULES model;
    int m_buffers = 0;
};

// What path identification fills, with the search run from pins in order.
struct PATH_SEARCH {
    explicit PATH_SEARCH(const DCALC_TIMING_NETLIST_IMPL& netlist)
        : netlist(netlist),
          visited(static_cast<std::uint32_t>(netlist.m_timing_modules->get_num_pin_instances()), false),
          useful(static_cast<std::uint32_t>(netlist.m_timing_modules->get_num_pin_instances()), false) {}

    void run(DCALC_PORT_ID pin) {
        if (visited.test(static_cast<std::uint32_t>(pin.get_int_data()))) return;
        netlist.identify_strongly_connected_recursive(pin, current_path, visited, useful, next_index, records,
                                                      bfs_start_pins, cycle_pins, cycle_infos, num_parents_left);
    }
    // From every registered output, as the driver does.
    void run_from_outputs() {
        for (const auto& [pin, direction] : netlist.m_registered_pins) {
            if (direction.is_output()) run(pin);
        }
    }
    bool is_useful(DCALC_PORT_ID pin) const { return useful.test(static_cast<std::uint32_t>(pin.get_int_data())); }

    const DCALC_TIMING_NETLIST_IMPL& netlist;
    std::vector<DCALC_PORT_ID> current_path;
    KTL_BOOL_VECTOR visited;
    KTL_BOOL_VECTOR useful;
    int next_index = 0;
    DCALC_TIMING_NETLIST_IMPL::TARJAN_PIN_INFOS records;
    std::vector<DCALC_PORT_ID> bfs_start_pins;
    DCALC_TIMING_NETLIST_IMPL::PIN_MAP<DCALC_TIMING_CYCLE_ID> cycle_pins;
    std::vector<DCALC_TIMING_CYCLE_INFO> cycle_infos;
    DCALC_TIMING_NETLIST_IMPL::PIN_MAP<unsigned int> num_parents_left;
};

// A small block model for the net tests: one top module whose pins are wired
// by hand in the full graph.
#pragma once

#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_timing_modules.h"

// A top module with the given pins (name, type, liberty flag), expanded,
// with an empty full graph over its pin instances.
struct WIRED_MODEL {
    struct PIN {
        std::string name;
        DCALC_PIN_TYPE_ENUM type;
        bool liberty;
    };
    explicit WIRED_MODEL(const std::vector<PIN>& pins, DEV_FAMILY_ENUM family = DEV_FAMILY_ENUM{})
        : model("lab", "rel", family, "key") {
        DCALC_TIMING_BLOCK_INFO* top = model.create_module("top");
        for (const PIN& p : pins) top->create_pin(DCALC_TIMING_PIN_ID(top->create_str_id(p.name)), p.type, p.liberty);
        model.expand_hierarchy(top, "top");
        model.get_full_graph() = DCALC_TIMING_MODULES::FULL_GRAPH(model.get_num_pin_instances(), KGL::NULL_DATA{});
    }
    int id(const std::string& name) const { return model.get_pin_inst_id("top/" + name).get_int_data(); }
    void wire(const std::string& from, const std::string& to) {
        model.get_full_graph().add_edge(id(from), id(to), DCALC_TIMING_EDGE_RELATIVE_HANDLE{});
    }
    void cell_edge(const std::string& from, const std::string& to) {
        model.get_full_graph().add_edge(id(from), id(to), DCALC_TIMING_EDGE_RELATIVE_HANDLE{DCALC_INSTANCE_ID(0), 0});
    }
    const DCALC_TIMING_PIN_HANDLE& pin(const std::string& name) const {
        return *model.get_pin_instance(DCALC_PORT_ID(id(name)));
    }
    int net_of(const std::string& name) const { return pin(name).m_net_id; }

    DCALC_TIMING_MODULES model;
};

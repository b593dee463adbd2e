// Timing netlists over the persistence test model (dcalc_pdb_test_model.h):
// the common model "top" with two instances of the moded cell (u1, u2: pins
// a, b, z; edge 0 a->z positive, edge 1 b->z negative; modes m_fast and
// m_slow) and one buffer (b1: i -> o), seen through `corners` corner models
// made by make_corner_model. The pin graph holds the cells' edges and the
// wires top/in -> u1/a and u1/z -> top/out.
//
// In every corner edge 0 has data in mode m_fast (slot 0, rising output
// only) and edge 1 in mode m_slow (slot 1, rising and falling output).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_per_corner_timing_arcs.h"
#include "ddb/dcalc/dcalc_per_corner_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_netlist_impl.h"
#include "ddb/dcalc/test/dcalc_pdb_test_model.h"

// The persistence model itself (ports top/in and top/out, cells u1, u2, b1,
// no pin graph) through two corners, and the input transition times a
// netlist over them stores.
struct DCALC_TWO_CORNERS {
    DCALC_TWO_CORNERS() : common(dcalc_pdb_test::make_common_model()) {
        for (auto& corner : corners) {
            corner = dcalc_pdb_test::make_corner_model(*common);
            corner->m_timing_modules = common.get();
        }
        netlist = std::make_unique<DCALC_TIMING_NETLIST_IMPL>(corners[0].get(), nullptr);
        netlist->append_corner(corners[1].get(), nullptr);
    }
    DCALC_PORT_ID id(const char* name) const { return common->get_pin_inst_id(std::string("top/") + name); }
    DCALC_TIMING_DATA<DCALC_TRANSITION_TIME_NS> stored(const char* name, int corner) const {
        DCALC_TIMING_DATA<DCALC_TRANSITION_TIME_NS> out;
        EXPECT_TRUE(netlist->get_input_transition_times(id(name), out, corner)) << name;
        return out;
    }

    std::unique_ptr<DCALC_TIMING_MODULES> common;
    std::unique_ptr<DCALC_PER_CORNER_TIMING_MODULES> corners[2];
    std::unique_ptr<DCALC_TIMING_NETLIST_IMPL> netlist;
};

struct DCALC_NETLIST_FIXTURE {
    explicit DCALC_NETLIST_FIXTURE(int corners = 1) : model(dcalc_pdb_test::make_common_model()) {
        DCALC_TIMING_MODULES::FULL_GRAPH& graph = model->get_full_graph();
        graph = DCALC_TIMING_MODULES::FULL_GRAPH(model->get_num_pin_instances(), KGL::NULL_DATA{});
        for (const char* u : {"top/u1", "top/u2"}) {
            const std::string name = u;
            graph.add_edge(pin_id(name + "/a"), pin_id(name + "/z"), DCALC_TIMING_EDGE_RELATIVE_HANDLE{inst(u), 0});
            graph.add_edge(pin_id(name + "/b"), pin_id(name + "/z"), DCALC_TIMING_EDGE_RELATIVE_HANDLE{inst(u), 1});
        }
        graph.add_edge(pin_id("top/b1/i"), pin_id("top/b1/o"), DCALC_TIMING_EDGE_RELATIVE_HANDLE{inst("top/b1"), 0});
        graph.add_edge(pin_id("top/in"), pin_id("top/u1/a"), DCALC_TIMING_EDGE_RELATIVE_HANDLE{});
        graph.add_edge(pin_id("top/u1/z"), pin_id("top/out"), DCALC_TIMING_EDGE_RELATIVE_HANDLE{});
        for (int c = 0; c < corners; ++c) add_corner_model();
    }

    DCALC_PER_CORNER_TIMING_MODULES* add_corner_model() {
        corner_models.push_back(dcalc_pdb_test::make_corner_model(*model));
        corner_models.back()->m_timing_modules = model.get();
        return corner_models.back().get();
    }

    // A netlist of every corner model made so far, with null corner pairs.
    std::unique_ptr<DCALC_TIMING_NETLIST_IMPL> make_netlist() const {
        auto netlist = std::make_unique<DCALC_TIMING_NETLIST_IMPL>(corner_models.at(0).get(), nullptr);
        for (std::size_t c = 1; c < corner_models.size(); ++c) netlist->append_corner(corner_models[c].get(), nullptr);
        return netlist;
    }

    DCALC_INSTANCE_ID inst(const char* name) const {
        return DCALC_INSTANCE_ID(model->get_instance_name_db().get_id(name));
    }
    int pin_id(const std::string& name) const { return model->get_pin_inst_id(name).get_int_data(); }
    DCALC_PORT_ID pin(const std::string& name) const { return model->get_pin_inst_id(name); }
    DCALC_TIMING_BLOCK_INFO* cell() const { return model->get_module_info("cell"); }
    // The cell's arc data in a corner.
    DCALC_PER_CORNER_TIMING_ARCS& cell_arcs(int corner) const {
        return corner_models.at(static_cast<std::size_t>(corner))
            ->m_per_corner_timing_arcs.find(cell()->get_id().get_int_data())
            ->second;
    }
    static DCALC_TIMING_EDGE_RELATIVE_HANDLE edge(DCALC_INSTANCE_ID instance, int id) {
        return DCALC_TIMING_EDGE_RELATIVE_HANDLE{instance, id};
    }

    std::unique_ptr<DCALC_TIMING_MODULES> model;
    std::vector<std::unique_ptr<DCALC_PER_CORNER_TIMING_MODULES>> corner_models;
};

inline KSYM dcalc_bcm_sym(const char* name) { return KSYM::use(bcm_namespace(), name); }

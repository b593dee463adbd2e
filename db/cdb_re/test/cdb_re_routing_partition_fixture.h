// A small hierarchical design with its chip routing store, for the tests of
// partition extraction and partition merge.
//
// Netlists (a synthetic 4 x 4 die is the current device; unit-test mode off):
//
//   top                    t_src, t_sink (registers), blackboxes p1 and p2
//   p1 (child of box p1)   input port "in", register a, output port "out"
//   p2 (child of box p2)   input port "in", registers b, c and hreg, output port "out";
//                          hreg is a routing register placed on wire N3_REG
//
// Nets and their routing in the chip store (attached to top, flattened;
// wires are named by the WIRE enumerators, N1_CROSS, N2_CROSS1 and
// N2_CROSS2 are the owned cross-partition wires):
//
//   N1  t_src.q -> N1_TOP -> N1_CROSS -> N1_P1 -> a.d          top -> p1
//                        \-> N1_STUB                           dangling end
//   N2  a.q -> N2_P1 -> N2_CROSS1 -> N2_CROSS2 -> N2_P2 -> b.d p1 -> top -> p2
//   N3  b.q -> N3_A -> [hreg] N3_REG -> N3_B -> c.d            inside p2, split at hreg
//   N4  c.q -> N4_A -> N4_B -> t_sink.d                        p2 -> top
//
// `extract` fills an empty store with one partition's routing, attached to
// the partition netlist (local); `extract_all` does so for every partition,
// top first. `describe` renders a store's trees (skip view) as text:
//
//     "t_src.q(N1_TOP(N1_CROSS(N1_P1(a.d)),N1_STUB))"
//
// atom ports by the labels of `label_of` ("<atom>.<d|q>", box and port
// terminals "<box>.<in|out>" and "<partition>/<port>.<d|q>"), routing
// elements by their WIRE name (others "re<router index>"), virtual nodes "v".
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "db/cdb_atom/cdb_atom_blackbox.h"
#include "db/cdb_atom/cdb_atom_boundary_port.h"
#include "db/cdb_atom/cdb_atom_iterm.h"
#include "db/cdb_atom/cdb_atom_logical_port.h"
#include "db/cdb_atom/cdb_atom_netlist.h"
#include "db/cdb_atom/cdb_atom_oterm.h"
#include "db/cdb_atom/test/cdb_atom_hier_fixture.h"
#include "db/cdb_re/cdb_re_routing_sys.h"
#include "ktl/ktl_hash_set_lite.h"
#include "platform/dygr/dygr_route_info.h"

class CDB_RE_ROUTING_PARTITION_FIXTURE : public testing::Test {
  protected:
    // The wires of the chip routing, in the order of `wire`.
    enum WIRE : int {
        N1_TOP,
        N1_CROSS,
        N1_P1,
        N1_STUB,
        N2_P1,
        N2_CROSS1,
        N2_CROSS2,
        N2_P2,
        N3_A,
        N3_REG,
        N3_B,
        N4_A,
        N4_B,
        NUM_WIRES
    };
    static constexpr const char* WIRE_NAMES[NUM_WIRES] = {"N1_TOP",    "N1_CROSS",  "N1_P1", "N1_STUB", "N2_P1",
                                                          "N2_CROSS1", "N2_CROSS2", "N2_P2", "N3_A",    "N3_REG",
                                                          "N3_B",      "N4_A",      "N4_B"};

    void SetUp() override {
        m_unit_test_mode = l_unit_test_mode;
        l_unit_test_mode = false;
        find_wires();
        build_netlists();
        build_chip_routing();
    }
    void TearDown() override { l_unit_test_mode = m_unit_test_mode; }

    // The router index and the gid (payload) of a wire.
    std::uint32_t index_of(WIRE w) const { return wire[w]; }
    std::uint32_t gid_of(WIRE w) const { return wire[w] | 0x80000000u; }

    std::vector<CDB_ATOM_NETLIST*> partitions() const { return {top, p1, p2}; }

    // Extracts `partition`'s routing from the chip store into `result`
    // (empty), which is first attached to the partition netlist: `extract`
    // with the fixture's owned wires, `extract_with` with the given ones
    // (null for none).
    void extract(CDB_ATOM_NETLIST* partition, CDB_RE_ROUTING& result, const KTL_HASH_SET_LITE<int>* excluded = nullptr,
                 const KTL_HASH_SET_LITE<int>* forced = nullptr) const {
        extract_with(partition, result, &owned, excluded, forced);
    }
    void extract_with(CDB_ATOM_NETLIST* partition, CDB_RE_ROUTING& result,
                      const KTL_HASH_SET_LITE<unsigned int>* owned_wires, const KTL_HASH_SET_LITE<int>* excluded,
                      const KTL_HASH_SET_LITE<int>* forced) const {
        result.attach_atom_netlist(partition, CDB_TRAVERSE::LOCAL);
        chip.extract_partition(partition, result, owned_wires, excluded, forced);
    }
    // One extracted store per partition, in the order of partitions().
    std::vector<std::unique_ptr<CDB_RE_ROUTING>> extract_all() const {
        std::vector<std::unique_ptr<CDB_RE_ROUTING>> stores;
        for (CDB_ATOM_NETLIST* partition : partitions()) {
            stores.push_back(std::make_unique<CDB_RE_ROUTING>());
            extract(partition, *stores.back());
        }
        return stores;
    }

    // The label of a terminal of the design ("?" for one without).
    std::string label_of(const void* term) const {
        const auto it = m_labels.find(term);
        return it == m_labels.end() ? std::string("?") : it->second;
    }
    // Names a terminal that a test adds to the design.
    void add_label(const void* term, std::string label) { m_labels[term] = std::move(label); }
    // The trees of a store in the skip view, one text per root (see above).
    std::vector<std::string> describe(const CDB_RE_ROUTING& routing) const {
        std::vector<std::string> trees;
        for (int root : routing.root_ids<CDB_RE_ROUTING_HIPI_SKIP>()) trees.push_back(describe_node(routing, root));
        return trees;
    }

    DYGR_SCOPED_DEVICE device;
    cdb_atom_test::HIER_BUILDER hier;
    CDB_ATOM_NETLIST* top = nullptr;
    CDB_ATOM_NETLIST* p1 = nullptr;
    CDB_ATOM_NETLIST* p2 = nullptr;
    CDB_ATOM_BLACKBOX* box1 = nullptr;
    CDB_ATOM_BLACKBOX* box2 = nullptr;
    CDB_ATOM_NODE* t_src = nullptr;
    CDB_ATOM_NODE* t_sink = nullptr;
    CDB_ATOM_NODE* a = nullptr;
    CDB_ATOM_NODE* b = nullptr;
    CDB_ATOM_NODE* c = nullptr;
    CDB_ATOM_NODE* hreg = nullptr;
    CDB_ATOM_BOUNDARY_PORT* p1_in = nullptr;
    CDB_ATOM_BOUNDARY_PORT* p1_out = nullptr;
    CDB_ATOM_BOUNDARY_PORT* p2_in = nullptr;
    CDB_ATOM_BOUNDARY_PORT* p2_out = nullptr;
    CDB_ATOM_ITERM* box1_in = nullptr;
    CDB_ATOM_OTERM* box1_out = nullptr;
    CDB_ATOM_ITERM* box2_in = nullptr;
    CDB_ATOM_OTERM* box2_out = nullptr;
    // Router indices of the wires (elements of the die's wire role).
    std::vector<std::uint32_t> wire;
    // The chip's routing, attached to top (flattened), split at hreg.
    CDB_RE_ROUTING chip;
    // N1_CROSS, N2_CROSS1 and N2_CROSS2, as gids.
    KTL_HASH_SET_LITE<unsigned int> owned;

    static CDB_ATOM_OTERM* q(CDB_ATOM_NODE* ff) { return ff->get_output_term_by_type(DB_OPORT_REGOUT, 0); }
    static CDB_ATOM_ITERM* d(CDB_ATOM_NODE* ff) { return ff->get_input_term_by_type(DB_IPORT_DATAIN, 0); }

  private:
    void find_wires() {
        const DYGR_ROUTE_INFO* route_info = device.get_die().get_route_info();
        for (DYGR_ROUTE_GRAPH_ID id = 0; wire.size() < NUM_WIRES; ++id) {
            if (route_info->get_role(dygr_make_gid_from_router_id(id)) == DYGR_ROLE_WIRE)
                wire.push_back(static_cast<std::uint32_t>(id));
        }
    }

    CDB_ATOM_NODE* add_ff(CDB_ATOM_NETLIST* netlist, const char* name) {
        CDB_ATOM_NODE* ff = cdb_atom_test::HIER_BUILDER::add_ff(netlist, name);
        m_labels[q(ff)] = std::string(name) + ".q";
        m_labels[d(ff)] = std::string(name) + ".d";
        return ff;
    }
    CDB_ATOM_BOUNDARY_PORT* add_port(CDB_ATOM_NETLIST* netlist, const char* partition, const char* name, bool input) {
        CDB_ATOM_BOUNDARY_PORT* port = input ? cdb_atom_test::HIER_BUILDER::add_input_port(netlist, name)
                                             : cdb_atom_test::HIER_BUILDER::add_output_port(netlist, name);
        const std::string label = std::string(partition) + "/" + name;
        if (input)
            m_labels[cdb_atom_test::port_out(port)] = label + ".q";
        else
            m_labels[cdb_atom_test::port_in(port)] = label + ".d";
        return port;
    }

    void build_netlists() {
        top = hier.top();
        t_src = add_ff(top, "t_src");
        t_sink = add_ff(top, "t_sink");
        box1 = cdb_atom_test::HIER_BUILDER::add_blackbox(top, "p1");
        box2 = cdb_atom_test::HIER_BUILDER::add_blackbox(top, "p2");
        box1_in = cdb_atom_test::HIER_BUILDER::add_bb_input(box1, "in");
        box1_out = cdb_atom_test::HIER_BUILDER::add_bb_output(box1, "out");
        box2_in = cdb_atom_test::HIER_BUILDER::add_bb_input(box2, "in");
        box2_out = cdb_atom_test::HIER_BUILDER::add_bb_output(box2, "out");
        m_labels[box1_in] = "p1.in";
        m_labels[box1_out] = "p1.out";
        m_labels[box2_in] = "p2.in";
        m_labels[box2_out] = "p2.out";

        p1 = hier.add_child(box1);
        p1_in = add_port(p1, "p1", "in", true);
        a = add_ff(p1, "a");
        p1_out = add_port(p1, "p1", "out", false);

        p2 = hier.add_child(box2);
        p2_in = add_port(p2, "p2", "in", true);
        b = add_ff(p2, "b");
        c = add_ff(p2, "c");
        hreg = add_ff(p2, "hreg");
        p2_out = add_port(p2, "p2", "out", false);
        hreg->set_location(hreg->get_location_element(), gid_of(N3_REG));

        // N1: t_src -> p1.in -> a
        q(t_src)->insert_fanout(box1_in);
        cdb_atom_test::port_out(p1_in)->insert_fanout(d(a));
        // N2: a -> p1.out -> p2.in -> b
        q(a)->insert_fanout(cdb_atom_test::port_in(p1_out));
        box1_out->insert_fanout(box2_in);
        cdb_atom_test::port_out(p2_in)->insert_fanout(d(b));
        // N3: b -> hreg -> c
        q(b)->insert_fanout(d(hreg));
        q(hreg)->insert_fanout(d(c));
        // N4: c -> p2.out -> t_sink
        q(c)->insert_fanout(cdb_atom_test::port_in(p2_out));
        box2_out->insert_fanout(d(t_sink));
    }

    int chain(int parent, std::initializer_list<WIRE> wires) {
        for (WIRE w : wires) parent = chip.append_child(parent, static_cast<int>(index_of(w)));
        return parent;
    }

    void build_chip_routing() {
        chip.attach_atom_netlist(top, CDB_TRAVERSE::FLATTEN);
        const int n1 = chip.insert_source(q(t_src)).first;
        const int n1_top = chain(n1, {N1_TOP});
        chip.insert_sink(chain(n1_top, {N1_CROSS, N1_P1}), d(a));
        chain(n1_top, {N1_STUB});
        const int n2 = chip.insert_source(q(a)).first;
        chip.insert_sink(chain(n2, {N2_P1, N2_CROSS1, N2_CROSS2, N2_P2}), d(b));
        const int n3 = chip.insert_source(q(b)).first;
        chip.insert_sink(chain(n3, {N3_A, N3_REG, N3_B}), d(c));
        const int n4 = chip.insert_source(q(c)).first;
        chip.insert_sink(chain(n4, {N4_A, N4_B}), d(t_sink));
        chip.split_at_all_routing_registers();
        for (WIRE w : {N1_CROSS, N2_CROSS1, N2_CROSS2}) owned.insert(gid_of(w));
    }

    std::string describe_node(const CDB_RE_ROUTING& routing, int id) const {
        const CDB_RE_ROUTING_NODE node = routing.get_node(id);
        std::string text;
        if (node.is_virtual()) {
            text = "v";
        } else if (node.is_routing_element()) {
            text = "re" + std::to_string(node.get_router_index());
            for (int w = 0; w < NUM_WIRES; ++w)
                if (wire[static_cast<std::size_t>(w)] == node.get_router_index()) text = WIRE_NAMES[w];
        } else {
            const auto& ports = routing.get_atom_ports().ports;
            const auto record = static_cast<std::size_t>(node.get_id());
            text = record < ports.size() ? label_of(ports[record]) : "port" + std::to_string(record);
        }
        const CDB_RE_ROUTING_HIPI_SKIP skip;
        int child = routing.get_first_child(id, skip);
        if (child == KGL::INVALID_ID) return text;
        text += "(";
        for (bool first = true; child != KGL::INVALID_ID;
             child = routing.get_next_sibling(child, skip), first = false) {
            if (!first) text += ",";
            text += describe_node(routing, child);
        }
        return text + ")";
    }

    bool m_unit_test_mode = false;
    std::map<const void*, std::string> m_labels;
};

// A small routing store for the routing-store tests, built node by node.
//
//   device   a synthetic 4 x 4 die, current for the fixture's lifetime
//   netlist  registers src, a, b, c (each with q = REGOUT and d = DATAIN)
//            and hipi, a register placed on routing element HIPI_RE (its
//            location index is that element's gid: a routing register)
//   routing  an empty store attached to the netlist
//
// The helpers of cdb_re_routing_test:: append nodes directly to the store's
// members in the way the store's insert operations do (a root or last child,
// one new record per atom-port node, the terminal bound and mapped), so
// tests of one area need not rely on the building operations of another:
//
//     const int net = add_source(routing, q(src));     // root, record 0
//     const int e1 = add_element(routing, net, 5);     // payload 5 | 0x80000000
//     add_sink(routing, e1, d(a));                     // leaf, record 1
//     pair_hipi_nodes(routing, out_node, in_node);     // a register split by hand
//
// The routing debug setting is read once per process, so tests of the
// numbered debug dumps run in a child process of their own:
//
//     expect_in_debug_child([&] { ...; return dump_file_holds("x.0.rt", text) ? 0 : 1; });
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "db/cdb_atom/cdb_atom_logical_port.h"
#include "db/cdb_atom/cdb_atom_netlist.h"
#include "db/cdb_atom/test/cdb_atom_test_atoms.h"
#include "db/cdb_re/cdb_re_routing_state_sys.h"
#include "db/cdb_re/cdb_re_routing_sys.h"
#include "platform/cfg/cfg.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/fio/test/fio_temp_dir.h"

namespace cdb_re_routing_test {

inline CDB_ATOM_OTERM* q(CDB_ATOM_NODE* ff) { return ff->get_output_term_by_type(DB_OPORT_REGOUT, 0); }
inline CDB_ATOM_ITERM* d(CDB_ATOM_NODE* ff) { return ff->get_input_term_by_type(DB_IPORT_DATAIN, 0); }

inline std::int32_t gid_payload(std::uint32_t router_index) {
    return static_cast<std::int32_t>(router_index | 0x80000000u);
}

// A new root for the output terminal (a detached store records no terminal).
inline int add_source(CDB_RE_ROUTING& routing, const CDB_ATOM_OTERM* oterm) {
    CDB_RE_ROUTING_STATE& state = cdb_re_routing_state(routing);
    const int record = static_cast<int>(state.m_atom_ports.port_info.size());
    state.m_atom_ports.port_info.emplace_back(CDB_ATOM_LOGICAL_PORT(oterm));
    if (routing.get_atom_netlist() != nullptr) state.m_atom_ports.ports.push_back(const_cast<CDB_ATOM_OTERM*>(oterm));
    const int id = state.m_forest.insert_root(CDB_RE_ROUTING_PAYLOAD(record));
    state.m_oterm_map.insert_impl(oterm, id);
    return id;
}

// A new last child of parent for the input terminal.
inline int add_sink(CDB_RE_ROUTING& routing, int parent, const CDB_ATOM_ITERM* iterm) {
    CDB_RE_ROUTING_STATE& state = cdb_re_routing_state(routing);
    const int record = static_cast<int>(state.m_atom_ports.port_info.size());
    state.m_atom_ports.port_info.emplace_back(CDB_ATOM_LOGICAL_PORT(iterm));
    if (routing.get_atom_netlist() != nullptr) state.m_atom_ports.ports.push_back(const_cast<CDB_ATOM_ITERM*>(iterm));
    const int id = state.m_forest.append_child(parent, CDB_RE_ROUTING_PAYLOAD(record));
    state.m_iterm_map[iterm].push_back(id);
    return id;
}

// A new last child of parent for the routing element of router index (or gid) `re`.
inline int add_element(CDB_RE_ROUTING& routing, int parent, std::uint32_t re) {
    return cdb_re_routing_state(routing).m_forest.append_child(parent, CDB_RE_ROUTING_PAYLOAD::from_router_index(re));
}

inline int add_virtual(CDB_RE_ROUTING& routing, int parent) {
    CDB_RE_ROUTING_STATE& state = cdb_re_routing_state(routing);
    return parent == KGL::INVALID_ID ? state.m_forest.insert_root(CDB_RE_ROUTING_PAYLOAD::make_virtual())
                                     : state.m_forest.append_child(parent, CDB_RE_ROUTING_PAYLOAD::make_virtual());
}

// Marks a register output node and a register input node as a pair, the
// way a split does: offsets in the records when the distance fits, else
// -32768 in both and both directions in m_hipi_id_map.
inline void pair_hipi_nodes(CDB_RE_ROUTING& routing, int out_node, int in_node) {
    CDB_RE_ROUTING_STATE& state = cdb_re_routing_state(routing);
    const auto high = static_cast<std::uint32_t>(out_node > in_node ? out_node : in_node);
    if (state.m_is_hipi_node.size() <= high) state.m_is_hipi_node.resize(high + 1);
    state.m_is_hipi_node.set(static_cast<std::uint32_t>(out_node));
    state.m_is_hipi_node.set(static_cast<std::uint32_t>(in_node));
    auto& out_rec = state.m_atom_ports.port_info[static_cast<std::size_t>(routing.get_payload(out_node).m_id)];
    auto& in_rec = state.m_atom_ports.port_info[static_cast<std::size_t>(routing.get_payload(in_node).m_id)];
    const int distance = in_node - out_node;
    if (distance >= -32767 && distance <= 32767) {
        out_rec.m_hipi_offset = static_cast<std::int16_t>(distance);
        in_rec.m_hipi_offset = static_cast<std::int16_t>(-distance);
    } else {
        out_rec.m_hipi_offset = CDB_RE_ROUTING_PORT_INFO::HIPI_OFFSET_IN_MAP;
        in_rec.m_hipi_offset = CDB_RE_ROUTING_PORT_INFO::HIPI_OFFSET_IN_MAP;
        state.m_hipi_id_map.insert_impl(out_node, in_node);
        state.m_hipi_id_map.insert_impl(in_node, out_node);
    }
    const int first = routing.get_forest().get_first_child(out_node);
    if (first != KGL::INVALID_ID && first == routing.get_forest().get_last_child(out_node)) {
        ++state.m_num_hipi_registers;
    }
    ++state.m_num_hipi_sinks;
}

// Ids in the order an iterator range gives them.
template <typename RANGE>
std::vector<int> ids_of(const RANGE& range) {
    std::vector<int> ids;
    for (int id : range) ids.push_back(id);
    return ids;
}

class CDB_RE_ROUTING_FIXTURE : public testing::Test {
  protected:
    // The routing element the routing register sits on.
    static constexpr std::uint32_t HIPI_RE = 40;

    void SetUp() override {
        src = add_ff();
        a = add_ff();
        b = add_ff();
        c = add_ff();
        hipi = add_ff();
        hipi->set_location(hipi->get_location_element(), HIPI_RE | 0x80000000u);
        cdb_re_routing_state(routing).m_atom_netlist = &netlist;
    }

    CDB_ATOM_NODE* add_ff() {
        CDB_ATOM_NODE* ff = cdb_atom_test::make_ff();
        netlist.add_node(ff);
        return ff;
    }

    DYGR_SCOPED_DEVICE device;
    CDB_ATOM_NETLIST netlist;
    CDB_ATOM_NODE* src = nullptr;
    CDB_ATOM_NODE* a = nullptr;
    CDB_ATOM_NODE* b = nullptr;
    CDB_ATOM_NODE* c = nullptr;
    CDB_ATOM_NODE* hipi = nullptr;
    CDB_RE_ROUTING routing;
};

// Runs `body` in a death-test child inside a fresh temporary working
// directory with `cdb_re_routing_debug` on; `body` answers the child's exit
// status, which must be 0.
template <typename BODY>
void expect_in_debug_child(BODY body) {
    const std::string saved_style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto child = [&body] {
        int status = 0;
        {
            const FIO_TEMP_WORKING_DIR dir("cdb_re_debug");
            cfg_set_value("cdb_re_routing_debug", "on");
            status = body();
        }
        std::_Exit(status);
    };
    EXPECT_EXIT(child(), testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, saved_style);
}

// Whether the file `name` holds `expected`; otherwise its text goes to the
// child's standard error.
inline bool dump_file_holds(const std::string& name, const std::string& expected) {
    std::ifstream file(name);
    std::stringstream text;
    text << file.rdbuf();
    if (file && text.str() == expected) return true;
    std::fprintf(stderr, "%s differs:\n%s", name.c_str(), text.str().c_str());
    return false;
}

}  // namespace cdb_re_routing_test

// The synthetic routed design of the routing benchmarks: nets grown on the
// synthetic die's routing graph into a routing store.
//
// A net is a source, then routing elements that branch (element i hangs
// under element i / 2 when i is a multiple of five, else under element
// i - 1), with a sink on every eighth node under the node before it. An
// element follows an unused fanout edge of its parent element where there is
// one, so that the nets use the die's graph like routed nets; else it is the
// next unused element of the die. Every element is used by one net at most,
// as in legal routing. The same sizes give the same design in every program.
//
// What a net's ends are is the caller's: a NET_ENDS class makes them.
//
//     struct NET_ENDS {
//         // The net's source; returns the node its first element hangs under.
//         int source(CDB_RE_ROUTING& routing, std::size_t net, std::vector<bool>& used);
//         // A sink under `parent`, at position `i` of the net.
//         void sink(CDB_RE_ROUTING& routing, int parent, std::size_t net, int i, std::vector<bool>& used);
//     };
//     bench_re_routing::build_nets(routing, nodes, die_elements(nodes), NET_SIZE, ends);
//
// DETACHED_ENDS makes record-form ends (a detached store, as the routing
// benchmarks use); ATOM_DESIGN builds an atom netlist placed on the die, a
// routing store attached to it and the port map of its terminals, as the
// timing annotations read them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "bench/bench_atom_design.h"
#include "db/cdb_atom/cdb_atom_iterm.h"
#include "db/cdb_atom/cdb_atom_netlist.h"
#include "db/cdb_atom/cdb_atom_node.h"
#include "db/cdb_atom/cdb_atom_oterm.h"
#include "db/cdb_re/cdb_re_routing_sys.h"
#include "platform/dbcm/dbcm_bundle.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/ksym/ksym.h"
#include "platform/u2b2/u2b2_port_map.h"
#include "platform/u2b2/u2b2_port_map_db.h"

namespace bench_re_routing {

// The die's routing elements for a store of `nodes` nodes: 5N / 4, at least 4096.
inline std::size_t die_elements(std::size_t nodes) { return nodes + nodes / 4 < 4096 ? 4096 : nodes + nodes / 4; }

// An unused fanout of the element `gid` chosen by `r` (0 when it has none).
inline std::uint32_t pick_fanout(const DYGR_ROUTE_INFO* route_info, std::uint32_t gid, std::uint64_t r,
                                 const std::vector<bool>& used) {
    std::uint32_t chosen = 0;
    std::uint64_t seen = 0;
    for (auto it = route_info->begin_fanout_gids(gid), end = route_info->end_fanout_gids(gid); it != end; ++it) {
        const std::uint32_t fanout = *it;
        if ((fanout & 0x7FFFFFFFu) < used.size() && !used[fanout & 0x7FFFFFFFu] && r % ++seen == 0) chosen = fanout;
    }
    return chosen;
}

// Builds nets of `net_size` nodes until the store holds `nodes` nodes (the
// nodes that `ends` adds are not counted) or the die's `elements` are used
// up; returns the number of nets begun.
template <class NET_ENDS>
std::size_t build_nets(CDB_RE_ROUTING& routing, std::size_t nodes, std::size_t elements, int net_size, NET_ENDS& ends) {
    const DYGR_ROUTE_INFO* route_info = CDB_RE_ROUTING::get_dygr_route_info();
    routing.reserve(nodes, nodes / 8 + nodes / static_cast<std::size_t>(net_size) + 2);
    std::vector<int> net(static_cast<std::size_t>(net_size));
    std::vector<bool> used(elements, false);
    std::size_t next_free = 0;
    std::uint64_t v = 12345;
    std::size_t nets = 0;
    std::size_t count = 0;
    while (count < nodes) {
        net[0] = ends.source(routing, nets++, used);
        ++count;
        for (int i = 1; i < net_size && count < nodes; ++i, ++count) {
            if (i % 8 == 0) {
                // A sink, and the next element continues from its parent.
                net[i] = net[i - 1];
                ends.sink(routing, net[i - 1], nets - 1, i, used);
                continue;
            }
            v = v * 6364136223846793005ull + 1442695040888963407ull;
            const int parent = net[i % 5 == 0 ? i / 2 : i - 1];
            const CDB_RE_ROUTING_PAYLOAD above = routing.get_payload(parent);
            std::uint32_t index = 0;
            const std::uint32_t gid =
                above.is_routing_element() ? pick_fanout(route_info, above.get_gid(), v >> 33, used) : 0;
            if (gid != 0) {
                index = gid & 0x7FFFFFFFu;
            } else {
                while (next_free < elements && used[next_free]) ++next_free;
                if (next_free == elements) return nets;  // the die is used up
                index = static_cast<std::uint32_t>(next_free);
            }
            used[index] = true;
            net[i] = routing.append_child(parent, static_cast<int>(index));
        }
    }
    return nets;
}

// Record-form ends of a detached store: each source and sink names an atom
// of its own.
struct DETACHED_ENDS {
    int m_atom = 0;
    int source(CDB_RE_ROUTING& routing, std::size_t, std::vector<bool>&) {
        static const KSYM out = KSYM::use(KSYM::use_namespace("bench_re_routing_out"), "COMBOUT");
        return routing.insert_source(m_atom++, out, 0);
    }
    void sink(CDB_RE_ROUTING& routing, int parent, std::size_t, int i, std::vector<bool>&) {
        static const KSYM in = KSYM::use(KSYM::use_namespace("bench_re_routing_in"), "DATAA");
        routing.insert_sink(parent, m_atom++, in, static_cast<short>(i % 4));
    }
};

// The configuration port of a routing element on the synthetic die (ports
// count the elements from 1).
inline std::uint64_t port_of(DEV_GLOBAL_ID gid) { return (gid & 0x7FFFFFFFu) + 1; }

// The port map of placed terminals, by arithmetic on the die: an output
// terminal's port is its cell's output pin of the terminal's type, an input
// terminal's its cell's input pin of the terminal's type.
class DIE_PORTS : public U2B2_PORT_MAP_INTERFACE {
  public:
    explicit DIE_PORTS(const DYGR_ROUTE_INFO* route_info) : m_route_info(route_info) {}
    KTL_SMALL_VECTOR<std::uint64_t> get_port_ids(const CDB_ATOM_ITERM* iterm, bool) const override {
        return port_list(m_route_info->get_iport_gid(location(iterm), iterm->get_port_type(), 0));
    }
    KTL_SMALL_VECTOR<std::uint64_t> get_port_ids(const CDB_ATOM_OTERM* oterm, bool) const override {
        return port_list(m_route_info->get_oport_gid(location(oterm), oterm->get_port_type(), 0));
    }
    U2B2_OPORT_IDENTITY get_oport_identity(const CDB_ATOM_NODE*, const CDB_ATOM_OTERM* oterm) const override {
        return {oterm->get_port_type(), 0};
    }

  private:
    template <class TERM>
    static std::int32_t location(const TERM* term) {
        return static_cast<std::int32_t>(term->get_my_node()->get_location_index());
    }
    // The pin's port; none for no pin.
    static KTL_SMALL_VECTOR<std::uint64_t> port_list(DEV_GLOBAL_ID gid) {
        KTL_SMALL_VECTOR<std::uint64_t> out;
        if (gid != DEV_ILLEGAL_GLOBAL_ID) out.push_back(port_of(gid));
        return out;
    }

    const DYGR_ROUTE_INFO* m_route_info;
};

// A routed atom design: one 4-input LUT per net on logic cell `net` of the
// die, its output the net's source; the net's k-th sink is input k of the
// LUT `net + k + 1` (modulo the nets), reached through that input's pin. The
// store is attached to the netlist, and the device bundle answers the
// terminals' ports from the die (current while the design lives).
class ATOM_DESIGN {
  public:
    // A die for `nets` nets of `net_size` store nodes each: room for the
    // elements and one logic cell per net.
    ATOM_DESIGN(std::size_t nets, int net_size)
        : m_device(DYGR_DIE_PARAMS::for_element_count(elements_for(nets, net_size))),
          m_ports(m_device.get_die().get_route_info()) {
        m_bundle.get_port_map_db()->set_source(&m_ports);
        DBCM_BUNDLE_SINGLETON::set_bundle(&m_bundle);
        m_routing.attach_atom_netlist(&m_netlist, CDB_TRAVERSE::FLATTEN);
        m_atoms.reserve(nets);
        for (std::size_t n = 0; n < nets; ++n) {
            bench_atom::BENCH_ATOM* atom = bench_atom::add_bench_atom(m_netlist, n);
            atom->set_location(DEV_ELEMENT_LCELL, static_cast<unsigned>(n));
            m_atoms.push_back(atom);
        }
        ENDS ends{this};
        const std::size_t nodes = nets * static_cast<std::size_t>(net_size);
        m_nets = build_nets(m_routing, nodes, elements_for(nets, net_size), net_size, ends);
    }
    ~ATOM_DESIGN() { DBCM_BUNDLE_SINGLETON::set_bundle(nullptr); }
    ATOM_DESIGN(const ATOM_DESIGN&) = delete;
    ATOM_DESIGN& operator=(const ATOM_DESIGN&) = delete;

    CDB_ATOM_NETLIST& netlist() { return m_netlist; }
    const CDB_RE_ROUTING& routing() const { return m_routing; }
    std::size_t num_nets() const { return m_nets; }

  private:
    static std::size_t elements_for(std::size_t nets, int net_size) {
        // About 42 elements per tile, two logic cells each (with a margin:
        // the die is square).
        const std::size_t for_cells = nets * 22 + 4096;
        const std::size_t for_nodes = die_elements(nets * static_cast<std::size_t>(net_size));
        return for_cells > for_nodes ? for_cells : for_nodes;
    }

    // The net's driver and its output pin; each sink behind its input pin.
    struct ENDS {
        ATOM_DESIGN* m_design;
        int source(CDB_RE_ROUTING& routing, std::size_t net, std::vector<bool>& used) {
            CDB_ATOM_OTERM* oterm = m_design->m_atoms[net % m_design->m_atoms.size()]->get_output_term(0);
            const int root = routing.insert_source(oterm).first;
            return pin(routing, root, m_design->m_ports.get_port_ids(oterm, true), used);
        }
        void sink(CDB_RE_ROUTING& routing, int parent, std::size_t net, int i, std::vector<bool>& used) {
            const std::size_t count = m_design->m_atoms.size();
            const unsigned input = static_cast<unsigned>(i / 8 - 1) % bench_atom::INPUTS_PER_ATOM;
            CDB_ATOM_ITERM* iterm = m_design->m_atoms[(net + input + 1) % count]->get_input_term(input);
            if (iterm->get_source_raw() != nullptr) return;  // a short net wraps onto a used input
            m_design->m_atoms[net % count]->get_output_term(0)->insert_fanout(iterm);
            routing.insert_sink(pin(routing, parent, m_design->m_ports.get_port_ids(iterm, true), used), iterm);
        }
        // The pin element of a terminal's port under `parent`.
        static int pin(CDB_RE_ROUTING& routing, int parent, const KTL_SMALL_VECTOR<std::uint64_t>& ports,
                       std::vector<bool>& used) {
            if (ports.empty()) return parent;  // a cell past the die: not on the die's graph
            const std::size_t index = static_cast<std::size_t>(ports[0] - 1);
            if (index < used.size()) used[index] = true;
            return routing.append_child(parent, static_cast<int>(index));
        }
    };

    DYGR_SCOPED_DEVICE m_device;
    DIE_PORTS m_ports;
    DBCM_BUNDLE m_bundle;
    CDB_ATOM_NETLIST m_netlist;
    CDB_RE_ROUTING m_routing;
    std::vector<bench_atom::BENCH_ATOM*> m_atoms;
    std::size_t m_nets = 0;
};

}  // namespace bench_re_routing

// A builder of small named netlist hierarchies for the hierarchy, boundary
// port and name-cache tests.
//
// HIER_BUILDER owns a top netlist with a namespace of its own ("top"), the
// child netlists it makes, and their namespaces; every atom it adds is named
// in its netlist's namespace (atom-info mode) and added to the netlist:
//
//     HIER_BUILDER h;
//     TEST_ATOM* a = h.add_ff(h.top(), "a");
//     CDB_ATOM_BLACKBOX* bb = h.add_blackbox(h.top(), "B");
//     CDB_ATOM_ITERM* bb_p = h.add_bb_input(bb, "p");
//     CDB_ATOM_NETLIST* child = h.add_child(bb);          // linked under bb
//     CDB_ATOM_BOUNDARY_PORT* p = h.add_input_port(child, "p");
//     out(a)->insert_fanout(bb_p);                        // a drives port "p"
//
// Teardown deletes the netlists top first (which unlinks the children), then
// the namespaces innermost first.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "db/cdb_atom/cdb_atom_blackbox.h"
#include "db/cdb_atom/cdb_atom_boundary_port.h"
#include "db/cdb_atom/test/cdb_atom_test_atoms.h"
#include "platform/hdb/hdb_instance_name.h"
#include "platform/hdb/hdb_namespace.h"

namespace cdb_atom_test {

class HIER_BUILDER {
  public:
    HIER_BUILDER() {
        m_namespaces.push_back(HDB_NAMESPACE::create("rev", "top"));
        m_netlists.push_back(std::make_unique<CDB_ATOM_NETLIST>());
        m_netlists.back()->set_namespace(m_namespaces.back());
    }
    ~HIER_BUILDER() {
        for (std::unique_ptr<CDB_ATOM_NETLIST>& netlist : m_netlists) netlist.reset();
        for (auto it = m_namespaces.rbegin(); it != m_namespaces.rend(); ++it) delete *it;
    }
    HIER_BUILDER(const HIER_BUILDER&) = delete;
    HIER_BUILDER& operator=(const HIER_BUILDER&) = delete;

    CDB_ATOM_NETLIST* top() const { return m_netlists.front().get(); }

    // A new netlist whose namespace hangs below `bb`'s name; linked under
    // `bb` unless `link` is false.
    CDB_ATOM_NETLIST* add_child(CDB_ATOM_BLACKBOX* bb, bool link = true) {
        m_namespaces.push_back(HDB_NAMESPACE::create_rooted_at(bb->get_instance_name(), "rev"));
        m_netlists.push_back(std::make_unique<CDB_ATOM_NETLIST>());
        CDB_ATOM_NETLIST* const child = m_netlists.back().get();
        child->set_namespace(m_namespaces.back());
        if (link) bb->set_child_netlist(child);
        return child;
    }

    // Deletes one of the netlists made here before the teardown.
    void destroy_netlist(const CDB_ATOM_NETLIST* netlist) {
        for (std::unique_ptr<CDB_ATOM_NETLIST>& owned : m_netlists) {
            if (owned.get() == netlist) owned.reset();
        }
    }

    // A new name `unit` in `netlist`'s namespace.
    static HDB_INSTANCE_NAME* name(const CDB_ATOM_NETLIST* netlist, const char* unit) {
        HDB_NAMESPACE* const ns = netlist->get_namespace();
        return HDB_INSTANCE_NAME::create_name(ns->get_action_pt_tree(), unit, 0, 0, ns->get_source_components(), false);
    }

    // Names `atom` `unit` in `netlist`'s namespace and adds it.
    template <typename ATOM>
    static ATOM* add_named(CDB_ATOM_NETLIST* netlist, ATOM* atom, const char* unit) {
        atom->set_instance_name(name(netlist, unit));
        atom->create_atom_info();
        netlist->add_node(atom);
        return atom;
    }

    // A register (q output, d input) named `unit`.
    static TEST_ATOM* add_ff(CDB_ATOM_NETLIST* netlist, const char* unit, bool is_virtual = false) {
        TEST_ATOM* const ff = make_ff();
        ff->set_is_virtual(is_virtual);
        return add_named(netlist, ff, unit);
    }

    static CDB_ATOM_BLACKBOX* add_blackbox(CDB_ATOM_NETLIST* netlist, const char* unit) {
        return add_named(netlist, new CDB_ATOM_BLACKBOX(), unit);
    }

    // A new input (output) terminal of `bb` registered as port `port`.
    static CDB_ATOM_ITERM* add_bb_input(CDB_ATOM_BLACKBOX* bb, const char* port) {
        CDB_ATOM_ITERM* const iterm = bb->create_input_term(DB_IPORT_DATAIN);
        iterm->set_usage_as(DB_IPORT_DATAIN);
        bb->set_port_by_name(port, iterm, nullptr);
        return iterm;
    }
    static CDB_ATOM_OTERM* add_bb_output(CDB_ATOM_BLACKBOX* bb, const char* port) {
        CDB_ATOM_OTERM* const oterm = bb->create_output_term(DB_OPORT_DATAOUT);
        bb->set_port_by_name(port, nullptr, oterm);
        return oterm;
    }

    // Boundary ports: an input port has its output terminal in slot 0, an
    // output port its input terminal; a bidirectional port has both.
    static CDB_ATOM_BOUNDARY_PORT* add_input_port(CDB_ATOM_NETLIST* netlist, const char* unit) {
        return add_port(netlist, unit, CDB_ATOM_BITS_IS_INPUT, false, true);
    }
    static CDB_ATOM_BOUNDARY_PORT* add_output_port(CDB_ATOM_NETLIST* netlist, const char* unit) {
        return add_port(netlist, unit, CDB_ATOM_BITS_IS_OUTPUT, true, false);
    }
    static CDB_ATOM_BOUNDARY_PORT* add_bidir_port(CDB_ATOM_NETLIST* netlist, const char* unit) {
        return add_port(netlist, unit, CDB_ATOM_BITS_IS_BIDIR, true, true);
    }
    static CDB_ATOM_BOUNDARY_PORT* make_port(CDB_ATOM_BITS_ENUM direction, bool with_iterm, bool with_oterm) {
        auto* const port = new CDB_ATOM_BOUNDARY_PORT();
        port->set_bit(direction);
        if (with_oterm) {
            CDB_ATOM_OTERM* const o = port->create_output_term(DB_OPORT_DATAOUT);
            port->set_output_term_by_type(o, DB_OPORT_DATAOUT, 0);
        }
        if (with_iterm) {
            CDB_ATOM_ITERM* const i = port->create_input_term(DB_IPORT_DATAIN);
            i->set_usage_as(DB_IPORT_DATAIN);
            port->set_input_term_by_type(i, DB_IPORT_DATAIN, 0);
        }
        return port;
    }

  private:
    static CDB_ATOM_BOUNDARY_PORT* add_port(CDB_ATOM_NETLIST* netlist, const char* unit, CDB_ATOM_BITS_ENUM direction,
                                            bool with_iterm, bool with_oterm) {
        return add_named(netlist, make_port(direction, with_iterm, with_oterm), unit);
    }

    std::vector<HDB_NAMESPACE*> m_namespaces;
    std::vector<std::unique_ptr<CDB_ATOM_NETLIST>> m_netlists;
};

// The output terminal of a boundary port (null for an output port) and its
// input terminal (null for an input port).
inline CDB_ATOM_OTERM* port_out(CDB_ATOM_NODE* port) { return port->get_output_term_by_type(DB_OPORT_DATAOUT, 0); }
inline CDB_ATOM_ITERM* port_in(CDB_ATOM_NODE* port) { return port->get_input_term_by_type(DB_IPORT_DATAIN, 0); }

// The atoms a walk of `netlist` in `style` yields.
inline std::vector<const CDB_ATOM_NODE*> walk_atoms(const CDB_ATOM_NETLIST& netlist, CDB_TRAVERSE style) {
    std::vector<const CDB_ATOM_NODE*> atoms;
    for (const CDB_ATOM_NODE* atom : netlist.nodes(style)) atoms.push_back(atom);
    return atoms;
}

// The input terminals a fanout walk of `oterm` in `style` yields.
inline std::vector<const CDB_ATOM_ITERM*> walk_fanout(const CDB_ATOM_OTERM* oterm, CDB_TRAVERSE style) {
    std::vector<const CDB_ATOM_ITERM*> sinks;
    for (const CDB_ATOM_ITERM* sink : oterm->fanout(style)) sinks.push_back(sink);
    return sinks;
}

}  // namespace cdb_atom_test

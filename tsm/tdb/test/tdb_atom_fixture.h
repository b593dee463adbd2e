// A small named atom netlist and an empty timing netlist for the tests of
// node records, names, cells, atom links and persistence:
//
//   ff_a  register "ff_a": q (REGOUT) drives d of ff_b
//   ff_b  register "ff_b": d (DATAIN)
//   ram   RAM block "ram": bus output PORTADATAOUT[3]
//   ram2  RAM block "ram2": bus input PORTADATAIN[0], driven by ram's output
//   port  boundary port "p" (a port atom) with its output DATAOUT
//
// The atoms answer the WYSIWYG type of their atom type, so that pin
// suffixes come from the port tables ("d", "q", "portadataout[3]"). The
// name manager of the namespace is current for the fixture's life.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "db/cdb_atom/cdb_atom_iterm.h"
#include "db/cdb_atom/cdb_atom_netlist.h"
#include "db/cdb_atom/cdb_atom_oterm.h"
#include "db/cdb_atom/test/cdb_atom_test_atoms.h"
#include "platform/dev/dbs_translator.h"
#include "platform/hdb/hdb_instance_name.h"
#include "platform/hdb/hdb_name_mgr.h"
#include "platform/hdb/hdb_namespace.h"
#include "tsm/tdb/tdb_netlist.h"

namespace tdb_test {

class WYS_ATOM : public cdb_atom_test::TEST_ATOM {
  public:
    explicit WYS_ATOM(CDB_ATOM_TYPE type, bool port = false) : TEST_ATOM(type), m_port(port) {}
    CDB_WYSIWYG_TYPE get_wysiwyg_type() const override {
        return m_wysiwyg >= 0 ? static_cast<CDB_WYSIWYG_TYPE>(m_wysiwyg)
                              : DBS_TRANSLATOR().get_wysiwyg_type_by_atom_type(get_atom_type());
    }
    // Answer this WYSIWYG type instead of the atom type's.
    void set_wysiwyg_type(int type) { m_wysiwyg = type; }
    bool is_port() const override { return m_port; }
    void clone_node(MEM_SEGMENT*, CDB_ATOM_NODE** result, CDB_NET_NODE::CLONE_TYPE) override {
        *result = new WYS_ATOM(get_atom_type(), m_port);
    }

  private:
    bool m_port;
    int m_wysiwyg = -1;
};

inline WYS_ATOM* make_ff() {
    auto* ff = new WYS_ATOM(CDB_ATOM_WYVERNEL_FF_ENUM);
    CDB_ATOM_OTERM* q = ff->create_output_term(DB_OPORT_REGOUT);
    ff->set_output_term_by_type(q, DB_OPORT_REGOUT, 0);
    cdb_atom_test::add_input(ff, DB_IPORT_DATAIN);
    return ff;
}

// BASE is the gtest fixture to build on (its constructor takes `args`).
template <class BASE = ::testing::Test>
class TDB_ATOM_FIXTURE_T : public BASE {
  protected:
    template <class... ARGS>
    explicit TDB_ATOM_FIXTURE_T(ARGS&&... args) : BASE(std::forward<ARGS>(args)...), mgr(ns.get()) {
        HDB_NAME_MGR::set_current(&mgr);
        netlist.set_namespace(ns.get());
        ff_a = add_atom(make_ff(), "ff_a");
        ff_b = add_atom(make_ff(), "ff_b");
        ram = add_atom(new WYS_ATOM(CDB_ATOM_WYVERNEL_RAM_BLOCK_ENUM), "ram");
        ram2 = add_atom(new WYS_ATOM(CDB_ATOM_WYVERNEL_RAM_BLOCK_ENUM), "ram2");
        port = add_atom(new WYS_ATOM(CDB_ATOM_BOUNDARY_PORT_ENUM, true), "p");
        q_a = cdb_atom_test::out(ff_a);
        d_b = ff_b->get_input_term_by_type(DB_IPORT_DATAIN, 0);
        bus_out = cdb_atom_test::add_bus_output(ram, 3);
        bus_in = cdb_atom_test::add_bus_input(ram2, 0);
        port_out = port->create_output_term(DB_OPORT_DATAOUT);
        port->set_output_term_by_type(port_out, DB_OPORT_DATAOUT, 0);
        q_a->insert_fanout(d_b);
        bus_out->insert_fanout(bus_in);
    }
    ~TDB_ATOM_FIXTURE_T() override { HDB_NAME_MGR::set_current(nullptr); }

    std::string full_pin_name(const TDB_NODE* node) const {
        std::string out;
        node->get_full_pin_name(&tdb, out);
        return out;
    }
    std::string short_pin_name(const TDB_NODE* node) const {
        std::string out;
        node->get_short_pin_name(&tdb, out);
        return out;
    }
    HDB_INSTANCE_NAME* iname(const char* path) const {
        return ns->get_design_root(false)->find_in_descendants(path, false, HDB_SCOPE_HIERARCHY);
    }

    std::unique_ptr<HDB_NAMESPACE> ns{HDB_NAMESPACE::create("rev", "top")};
    HDB_NAME_MGR mgr;
    CDB_ATOM_NETLIST netlist;
    CDB_ATOM_NODE* ff_a = nullptr;
    CDB_ATOM_NODE* ff_b = nullptr;
    CDB_ATOM_NODE* ram = nullptr;
    CDB_ATOM_NODE* ram2 = nullptr;
    CDB_ATOM_NODE* port = nullptr;
    CDB_ATOM_OTERM* q_a = nullptr;
    CDB_ATOM_ITERM* d_b = nullptr;
    CDB_ATOM_OTERM* bus_out = nullptr;
    CDB_ATOM_ITERM* bus_in = nullptr;
    CDB_ATOM_OTERM* port_out = nullptr;
    TDB_NETLIST tdb;

  private:
    CDB_ATOM_NODE* add_atom(CDB_ATOM_NODE* atom, const char* name) {
        return cdb_atom_test::add_named_atom(netlist, *ns, atom, name);
    }
};

using TDB_ATOM_FIXTURE = TDB_ATOM_FIXTURE_T<>;

}  // namespace tdb_test

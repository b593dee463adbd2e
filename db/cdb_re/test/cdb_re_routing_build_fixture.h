// A small named atom netlist for the tests of building, editing and dumping
// a routing store:
//
//   ff_a  register "ff_a": q (REGOUT) drives d of ff_b
//   ff_b  register "ff_b": d (DATAIN)
//   ram   RAM block "ram": bus output PORTADATAOUT[3]
//   ram2  RAM block "ram2": bus input PORTADATAIN[3], driven by ram's output
//
// `attach` binds a store to the netlist the way a bound store looks: the
// netlist pointer set and no records yet.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "db/cdb_atom/cdb_atom_iterm.h"
#include "db/cdb_atom/cdb_atom_netlist.h"
#include "db/cdb_atom/cdb_atom_oterm.h"
#include "db/cdb_atom/test/cdb_atom_test_atoms.h"
#include "db/cdb_re/cdb_re_routing_state_sys.h"
#include "db/cdb_re/cdb_re_routing_sys.h"
#include "platform/hdb/hdb_instance_name.h"
#include "platform/hdb/hdb_namespace.h"

class CDB_RE_ROUTING_BUILD_FIXTURE : public testing::Test {
  protected:
    void SetUp() override {
        netlist.set_namespace(ns.get());
        ff_a = add_atom(cdb_atom_test::make_ff(), "ff_a");
        ff_b = add_atom(cdb_atom_test::make_ff(), "ff_b");
        ram = add_atom(new cdb_atom_test::TEST_ATOM(CDB_ATOM_WYVERNEL_RAM_BLOCK_ENUM), "ram");
        ram2 = add_atom(new cdb_atom_test::TEST_ATOM(CDB_ATOM_WYVERNEL_RAM_BLOCK_ENUM), "ram2");
        q_a = cdb_atom_test::out(ff_a);
        d_b = ff_b->get_input_term_by_type(DB_IPORT_DATAIN, 0);
        bus_out = cdb_atom_test::add_bus_output(ram, 3);
        bus_in = cdb_atom_test::add_bus_input(ram2, 3);
        q_a->insert_fanout(d_b);
        bus_out->insert_fanout(bus_in);
    }

    void attach(CDB_RE_ROUTING& routing) { cdb_re_routing_state(routing).m_atom_netlist = &netlist; }

    std::unique_ptr<HDB_NAMESPACE> ns{HDB_NAMESPACE::create("rev", "top")};
    CDB_ATOM_NETLIST netlist;
    CDB_ATOM_NODE* ff_a = nullptr;
    CDB_ATOM_NODE* ff_b = nullptr;
    CDB_ATOM_NODE* ram = nullptr;
    CDB_ATOM_NODE* ram2 = nullptr;
    CDB_ATOM_OTERM* q_a = nullptr;
    CDB_ATOM_ITERM* d_b = nullptr;
    CDB_ATOM_OTERM* bus_out = nullptr;
    CDB_ATOM_ITERM* bus_in = nullptr;

  private:
    CDB_ATOM_NODE* add_atom(CDB_ATOM_NODE* atom, const char* name) {
        return cdb_atom_test::add_named_atom(netlist, *ns, atom, name);
    }
};

// A small named netlist and a synthetic current device for the tests of the
// stitched-network checks, dumps and lookup.
//
//   ram   RAM block "ram": bus outputs PORTADATAOUT[0] (out0) and [1] (out1)
//   ff_a  register "ff_a": d driven by out1
//   ff_b  register "ff_b": d driven by out0
//   ram2  RAM block "ram2": bus inputs PORTADATAIN[0] (in0, unconnected) and [1] (in1, driven by out1)
//
// node(term) is the stitched node of a terminal; re(uid) the routing-element
// node of route-graph id uid.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "db/cdb_atom/test/cdb_atom_test_atoms.h"
#include "db/cdb_re/cdb_re_network_sys.h"
#include "kgl/kgl_forest.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/hdb/hdb_instance_name.h"
#include "platform/hdb/hdb_namespace.h"

class CDB_RE_STITCHED_NETLIST_FIXTURE : public testing::Test {
  protected:
    void SetUp() override {
        netlist.set_namespace(ns.get());
        ram = add_atom(new cdb_atom_test::TEST_ATOM(CDB_ATOM_WYVERNEL_RAM_BLOCK_ENUM), "ram");
        out0 = cdb_atom_test::add_bus_output(ram, 0);
        out1 = cdb_atom_test::add_bus_output(ram, 1);
        ff_a = add_atom(cdb_atom_test::make_ff(), "ff_a");
        ff_b = add_atom(cdb_atom_test::make_ff(), "ff_b");
        ram2 = add_atom(new cdb_atom_test::TEST_ATOM(CDB_ATOM_WYVERNEL_RAM_BLOCK_ENUM), "ram2");
        in0 = cdb_atom_test::add_bus_input(ram2, 0);
        in1 = cdb_atom_test::add_bus_input(ram2, 1);
        out1->insert_fanout(d(ff_a));
        out1->insert_fanout(in1);
        out0->insert_fanout(d(ff_b));
    }

    static CDB_ATOM_ITERM* d(CDB_ATOM_NODE* ff) { return ff->get_input_term_by_type(DB_IPORT_DATAIN, 0); }
    static CDB_RE_STITCHED_NETWORK_NODE node(const CDB_ATOM_ITERM* iterm) {
        return CDB_RE_STITCHED_NETWORK_NODE(iterm);
    }
    static CDB_RE_STITCHED_NETWORK_NODE node(const CDB_ATOM_OTERM* oterm) {
        return CDB_RE_STITCHED_NETWORK_NODE(oterm);
    }
    static CDB_RE_STITCHED_NETWORK_NODE re(int uid) {
        return CDB_RE_STITCHED_NETWORK_NODE(dygr_make_gid_from_router_id(uid));
    }

    DYGR_SCOPED_DEVICE device;
    std::unique_ptr<HDB_NAMESPACE> ns{HDB_NAMESPACE::create("rev", "top")};
    CDB_ATOM_NETLIST netlist;
    CDB_ATOM_NODE* ram = nullptr;
    CDB_ATOM_NODE* ff_a = nullptr;
    CDB_ATOM_NODE* ff_b = nullptr;
    CDB_ATOM_NODE* ram2 = nullptr;
    CDB_ATOM_OTERM* out0 = nullptr;
    CDB_ATOM_OTERM* out1 = nullptr;
    CDB_ATOM_ITERM* in0 = nullptr;
    CDB_ATOM_ITERM* in1 = nullptr;

  private:
    CDB_ATOM_NODE* add_atom(CDB_ATOM_NODE* atom, const char* name) {
        return cdb_atom_test::add_named_atom(netlist, *ns, atom, name);
    }
};

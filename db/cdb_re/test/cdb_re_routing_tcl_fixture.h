// The scenario fixture of the routing Tcl package: a synthetic device, a
// small named netlist, a routing store recorded for the package, and a real
// Tcl 8.6 interpreter made by the Tcl layer with the package loaded
// (`load {} Cdb_re_routing`).
//
//   device   a 4 x 4 synthetic die, current for the fixture's lifetime
//   netlist  registers src, a, b, c, d, hsrc, hipi, e, f in namespace "top"
//            (q = REGOUT, d = DATAIN; each q has the terminal name "<atom>_q");
//            hipi is placed on routing element w4 (a routing register)
//   routing  four nets of real, connected device elements:
//   (out1 in tile (0,0), out2 in (3,0), out3 in (3,3), w5 starts in (0,3))
//     net 1  src.q -> out1 -> w1 -> in_a -> a.d
//                               -> w2 -> in_b -> b.d
//     net 2  c.q -> out2 -> virtual -> d.d               (a gap)
//                        -> w3 -> virtual sink            (a dangling end)
//     net 3  hsrc.q -> out3 -> [hipi.d]                   (register input node)
//            hipi.q -> w4 -> in_e -> e.d                  (register output root)
//            so the skip view reads hsrc.q -> out3 -> w4 -> in_e -> e.d
//     net 4  virtual source -> w5 -> in_f -> f.d
//
// Node ids and gids of every node are members (n_* and the gids). The store
// is attached and recorded with cdb_re_set_routing_for_tcl_modifications; a
// test that wants other routing edits `routing` (cdb_re_routing_test helpers)
// before it runs initialize_routing_modifications.
//
//     TEST_F(CDB_RE_ROUTING_TCL_FIXTURE, Example) {
//         ASSERT_EQ(eval("initialize_routing_modifications").code, TCL_OK);
//         auto r = eval("get_routing_fanout -node " + quoted(source_name(src)));
//         EXPECT_EQ(r.text, quoted(re_name(out1)));
//     }
//
// Expected names come from outside the package (re_name, sink_name,
// source_name): "re " + the device's own element name,
// "net top|<atom> DB_IPORT_DATAIN[0]" and "net top|<atom>_q DB_OPORT_REGOUT[0]".
#pragma once

#include <gtest/gtest.h>
#include <tcl.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "db/cdb_atom/cdb_atom_netlist.h"
#include "db/cdb_atom/cdb_atom_oterm.h"
#include "db/cdb_atom/test/cdb_atom_test_atoms.h"
#include "db/cdb_re/cdb_re_routing_state_sys.h"
#include "db/cdb_re/cdb_re_routing_sys.h"
#include "db/cdb_re/cdb_re_routing_tcl.h"
#include "db/cdb_re/test/cdb_re_routing_test_util.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/hdb/hdb_instance_name.h"
#include "platform/hdb/hdb_namespace.h"
#include "platform/tcl/atcl.h"

namespace cdb_re_routing_tcl_test {

// Status and result text of one script.
struct TCL_RESULT {
    int code;
    std::string text;
};

class CDB_RE_ROUTING_TCL_FIXTURE : public testing::Test {
  protected:
    void SetUp() override {
        route_info = device.get_die().get_route_info();
        netlist.set_namespace(ns.get());
        src = add_ff("src");
        a = add_ff("a");
        b = add_ff("b");
        c = add_ff("c");
        d = add_ff("d");
        hsrc = add_ff("hsrc");
        hipi = add_ff("hipi");
        e = add_ff("e");
        f = add_ff("f");
        pick_elements();
        hipi->set_location(hipi->get_location_element(), w4);
        cdb_re_routing_state(routing).m_atom_netlist = &netlist;
        build_nets();
        cdb_re_set_routing_for_tcl_modifications(routing);

        interp = atcl_create_interpreter();
        ASSERT_NE(interp, nullptr);
        const TCL_RESULT loaded = eval("load {} Cdb_re_routing");
        ASSERT_EQ(loaded.code, TCL_OK) << loaded.text;
    }

    void TearDown() override {
        // Closes a context a test left open, before the store goes.
        if (cdb_re_get_routing_tcl_data() != nullptr) eval("finalize_routing_modifications");
        atcl_delete_interpreter(interp);
        interp = nullptr;
    }

    // ---------------------------------------------------------------- scripts
    TCL_RESULT eval(const std::string& script) {
        const int code = Tcl_EvalEx(interp, script.c_str(), -1, TCL_EVAL_GLOBAL);
        return TCL_RESULT{code, Tcl_GetStringResult(interp)};
    }
    // The elements of a Tcl list (empty for a text that is no list).
    std::vector<std::string> split(const std::string& list) const {
        int count = 0;
        const char** items = nullptr;
        std::vector<std::string> out;
        if (Tcl_SplitList(nullptr, list.c_str(), &count, &items) != TCL_OK) return out;
        for (int i = 0; i < count; ++i) out.emplace_back(items[i]);
        Tcl_Free(reinterpret_cast<char*>(items));
        return out;
    }
    // `text` as one Tcl word (braced or escaped as a list element).
    static std::string quoted(const std::string& text) {
        Tcl_Obj* const obj = Tcl_NewListObj(0, nullptr);
        Tcl_IncrRefCount(obj);
        Tcl_ListObjAppendElement(nullptr, obj, Tcl_NewStringObj(text.c_str(), -1));
        std::string word = Tcl_GetString(obj);
        Tcl_DecrRefCount(obj);
        return word;
    }
    // The Tcl list of these words.
    static std::string list_of(std::initializer_list<std::string> words) {
        std::string out;
        for (const std::string& w : words) out += (out.empty() ? "" : " ") + quoted(w);
        return out;
    }

    // ---------------------------------------------------------------- names
    std::string re_name(std::uint32_t gid) const { return "re " + route_info->get_element_name(gid); }
    static std::string sink_name(CDB_ATOM_NODE* ff) { return "net " + ff->get_string_hpath() + " DB_IPORT_DATAIN[0]"; }
    static std::string source_name(CDB_ATOM_NODE* ff) {
        return "net " + cdb_atom_test::out(ff)->get_string_hpath() + " DB_OPORT_REGOUT[0]";
    }

    // ---------------------------------------------------------------- device
    // The first fan-out of `gid` in role `role` (skipping `skip` of them);
    // with `feeds_input` only wires that drive an input pin. Fails the test
    // when there is none.
    std::uint32_t fanout(std::uint32_t gid, DYGR_ELEMENT_ROLE role, int skip = 0, bool feeds_input = false) const {
        for (auto it = route_info->begin_fanout_gids(gid); it != route_info->end_fanout_gids(gid); ++it) {
            if (route_info->get_role(*it) != role) continue;
            if (feeds_input && !drives_input(*it)) continue;
            if (skip-- == 0) return *it;
        }
        ADD_FAILURE() << "no fan-out of role " << role << " at " << route_info->get_element_name(gid);
        return DEV_ILLEGAL_GLOBAL_ID;
    }
    bool drives_input(std::uint32_t gid) const {
        for (auto it = route_info->begin_fanout_gids(gid); it != route_info->end_fanout_gids(gid); ++it) {
            if (route_info->get_role(*it) == DYGR_ROLE_LCELL_INPUT) return true;
        }
        return false;
    }
    // The combinational output pin of logic cell 0 of tile (x, y).
    std::uint32_t output_pin(int x, int y) const {
        const int block = (y * route_info->get_x_extent() + x) * route_info->get_params().m_lcells_per_tile;
        return route_info->get_oport_gid(block, DB_OPORT_COMBOUT, 0);
    }

    // ---------------------------------------------------------------- members
    DYGR_SCOPED_DEVICE device;
    const DYGR_ROUTE_INFO* route_info = nullptr;
    std::unique_ptr<HDB_NAMESPACE> ns{HDB_NAMESPACE::create("rev", "top")};
    CDB_ATOM_NETLIST netlist;
    CDB_ATOM_NODE *src = nullptr, *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr;
    CDB_ATOM_NODE *hsrc = nullptr, *hipi = nullptr, *e = nullptr, *f = nullptr;

    // Device elements of the nets.
    std::uint32_t out1 = 0, w1 = 0, in_a = 0, w2 = 0, in_b = 0;
    std::uint32_t out2 = 0, w3 = 0;
    std::uint32_t out3 = 0, w4 = 0, in_e = 0;
    std::uint32_t w5 = 0, in_f = 0;

    // Node ids.
    int n_src = -1, n_out1 = -1, n_w1 = -1, n_in_a = -1, n_a = -1, n_w2 = -1, n_in_b = -1, n_b = -1;
    int n_c = -1, n_out2 = -1, n_gap = -1, n_d = -1, n_w3 = -1, n_dangling = -1;
    int n_hsrc = -1, n_out3 = -1, n_hipi_in = -1, n_hipi_out = -1, n_w4 = -1, n_in_e = -1, n_e = -1;
    int n_vsrc = -1, n_w5 = -1, n_in_f = -1, n_f = -1;

    CDB_RE_ROUTING routing;
    Tcl_Interp* interp = nullptr;

  private:
    CDB_ATOM_NODE* add_ff(const char* name) {
        CDB_ATOM_NODE* ff = cdb_atom_test::add_named_atom(netlist, *ns, cdb_atom_test::make_ff(), name);
        const std::string q_name = std::string(name) + "_q";
        cdb_atom_test::out(ff)->set_instance_name(HDB_INSTANCE_NAME::create_name(
            ns->get_action_pt_tree(), q_name.c_str(), 0, 0, ns->get_source_components(), true));
        return ff;
    }

    // Each net starts in a corner tile of its own, so no element is shared.
    void pick_elements() {
        out1 = output_pin(0, 0);
        w1 = fanout(out1, DYGR_ROLE_WIRE, 0, true);
        in_a = fanout(w1, DYGR_ROLE_LCELL_INPUT);
        w2 = fanout(w1, DYGR_ROLE_WIRE, 0, true);
        in_b = fanout(w2, DYGR_ROLE_LCELL_INPUT);
        out2 = output_pin(3, 0);
        w3 = fanout(out2, DYGR_ROLE_WIRE, 0, true);
        out3 = output_pin(3, 3);
        w4 = fanout(out3, DYGR_ROLE_WIRE, 0, true);
        in_e = fanout(w4, DYGR_ROLE_LCELL_INPUT);
        w5 = fanout(output_pin(0, 3), DYGR_ROLE_WIRE, 0, true);
        in_f = fanout(w5, DYGR_ROLE_LCELL_INPUT);
        const std::set<std::uint32_t> all{out1, w1, in_a, w2, in_b, out2, w3, out3, w4, in_e, w5, in_f};
        ASSERT_EQ(all.size(), 12u) << "the nets share a device element";
    }

    void build_nets() {
        using namespace cdb_re_routing_test;
        n_src = add_source(routing, q(src));
        n_out1 = add_element(routing, n_src, out1);
        n_w1 = add_element(routing, n_out1, w1);
        n_in_a = add_element(routing, n_w1, in_a);
        n_a = add_sink(routing, n_in_a, cdb_re_routing_test::d(a));
        n_w2 = add_element(routing, n_w1, w2);
        n_in_b = add_element(routing, n_w2, in_b);
        n_b = add_sink(routing, n_in_b, cdb_re_routing_test::d(b));

        n_c = add_source(routing, q(c));
        n_out2 = add_element(routing, n_c, out2);
        n_gap = add_virtual(routing, n_out2);
        n_d = add_sink(routing, n_gap, cdb_re_routing_test::d(d));
        n_w3 = add_element(routing, n_out2, w3);
        n_dangling = add_virtual(routing, n_w3);

        n_hsrc = add_source(routing, q(hsrc));
        n_out3 = add_element(routing, n_hsrc, out3);
        n_hipi_out = add_source(routing, q(hipi));
        n_w4 = add_element(routing, n_hipi_out, w4);
        n_in_e = add_element(routing, n_w4, in_e);
        n_e = add_sink(routing, n_in_e, cdb_re_routing_test::d(e));
        n_hipi_in = add_sink(routing, n_out3, cdb_re_routing_test::d(hipi));
        pair_hipi_nodes(routing, n_hipi_out, n_hipi_in);

        n_vsrc = add_virtual(routing, KGL::INVALID_ID);
        n_w5 = add_element(routing, n_vsrc, w5);
        n_in_f = add_element(routing, n_w5, in_f);
        n_f = add_sink(routing, n_in_f, cdb_re_routing_test::d(f));
    }
};

}  // namespace cdb_re_routing_tcl_test

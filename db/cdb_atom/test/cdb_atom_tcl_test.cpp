// The atom queries of the scripting layer, answered into a real Tcl
// interpreter: the listing, the node, input-port and output-port keys, the
// refusals, and the listing's atoms leaving their netlists.
#include <gtest/gtest.h>

#include <tcl.h>

#include <cstdint>
#include <memory>
#include <string>

#include "db/cdb_atom/cdb_atom_tcl.h"
#include "db/cdb_atom/test/cdb_atom_hier_fixture.h"

namespace {

using namespace cdb_atom_test;

constexpr DEV_PART_ENUM PART_1 = DEV_PART_SYN_J300_C1;

// A register whose WYSIWYG type, registered answer, LUT mask and RAM kind
// are set by the test.
class TCL_ATOM : public TEST_ATOM {
  public:
    TCL_ATOM() : TEST_ATOM(CDB_ATOM_WYVERNEL_FF_ENUM) {}
    CDB_WYSIWYG_TYPE get_wysiwyg_type() const override { return m_wysiwyg; }
    bool is_oterm_registered(const CDB_ATOM_OTERM*) const override { return m_registered; }
    CDB_LUTMASK get_lutmask_at_oterm(const CDB_ATOM_OTERM*) override { return CDB_LUTMASK(6, m_mask); }
    bool is_ram() const override { return m_ram; }

    CDB_WYSIWYG_TYPE m_wysiwyg = CDB_WYSIWYG_WYVERNEL_FF_ENUM;
    bool m_registered = true;
    std::uint64_t m_mask = 0;
    bool m_ram = false;
};

TCL_ATOM* make_tcl_ff() {
    auto* ff = new TCL_ATOM();
    CDB_ATOM_OTERM* q = ff->create_output_term(DB_OPORT_REGOUT);
    ff->set_output_term_by_type(q, DB_OPORT_REGOUT, 0);
    add_input(ff, DB_IPORT_DATAIN);
    return ff;
}

// top:   a (q drives b.d and bb port "p"), b, v (virtual), bb, t (input port)
// child: p (input port, drives c.d), c
class CdbAtomTcl : public ::testing::Test {
  protected:
    void SetUp() override {
        interp = Tcl_CreateInterp();
        top = h.top();
        a = HIER_BUILDER::add_named(top, make_tcl_ff(), "a");
        b = HIER_BUILDER::add_ff(top, "b");
        v = HIER_BUILDER::add_ff(top, "v", true);
        bb = HIER_BUILDER::add_blackbox(top, "bb");
        bb_p = HIER_BUILDER::add_bb_input(bb, "p");
        t = HIER_BUILDER::add_input_port(top, "t");
        child = h.add_child(bb);
        p = HIER_BUILDER::add_input_port(child, "p");
        c = HIER_BUILDER::add_ff(child, "c");
        out(a)->insert_fanout(in(b, DB_IPORT_DATAIN));
        out(a)->insert_fanout(bb_p);
        port_out(p)->insert_fanout(in(c, DB_IPORT_DATAIN));
    }
    void TearDown() override { Tcl_DeleteInterp(interp); }

    std::string result() const { return Tcl_GetStringResult(interp); }
    static std::string id(const CDB_ATOM_NODE* atom) { return std::to_string(atom->get_id()); }

    // Each query starts from an empty result and gives back (code, result).
    std::pair<int, std::string> node(const std::string& key, const std::string& atom, DEV_PART_ENUM part = PART_1) {
        Tcl_ResetResult(interp);
        const int code = cdb_atom_get_atom_node_info(part, key, atom, interp);
        return {code, result()};
    }
    std::pair<int, std::string> iport(const std::string& key, const std::string& atom, const std::string& port) {
        Tcl_ResetResult(interp);
        const int code = cdb_atom_get_atom_iport_info(key, atom, port, interp);
        return {code, result()};
    }
    std::pair<int, std::string> oport(const std::string& key, const std::string& atom, const std::string& port) {
        Tcl_ResetResult(interp);
        const int code = cdb_atom_get_atom_oport_info(key, atom, port, interp);
        return {code, result()};
    }
    std::string list(bool include_virtual) {
        Tcl_ResetResult(interp);
        EXPECT_EQ(cdb_atom_get_atom_nodes(top, interp, include_virtual), TCL_OK);
        return result();
    }
    static std::pair<int, std::string> ok(const std::string& text) { return {TCL_OK, text}; }
    static std::pair<int, std::string> refused() { return {TCL_ERROR, ""}; }

    Tcl_Interp* interp = nullptr;
    HIER_BUILDER h;
    CDB_ATOM_NETLIST* top = nullptr;
    CDB_ATOM_NETLIST* child = nullptr;
    TCL_ATOM* a = nullptr;
    TEST_ATOM* b = nullptr;
    TEST_ATOM* v = nullptr;
    TEST_ATOM* c = nullptr;
    CDB_ATOM_BLACKBOX* bb = nullptr;
    CDB_ATOM_ITERM* bb_p = nullptr;
    CDB_ATOM_BOUNDARY_PORT* t = nullptr;
    CDB_ATOM_BOUNDARY_PORT* p = nullptr;
};

TEST_F(CdbAtomTcl, ListingLeavesOutHierarchyAtomsAndVirtualOnesUnlessAsked) {
    EXPECT_EQ(list(false), "{" + id(a) + "} {" + id(b) + "} {" + id(c) + "} ");
    // Hierarchy atoms and left-out virtual atoms still answer by id.
    EXPECT_EQ(node("type", id(bb)), ok("blackbox"));
    EXPECT_EQ(node("type", id(p)), ok("boundary_port"));
    EXPECT_EQ(node("name", id(v)), ok("top|v"));
    EXPECT_EQ(list(true), "{" + id(a) + "} {" + id(b) + "} {" + id(v) + "} {" + id(c) + "} ");

    // The listing appends to what the result holds.
    Tcl_SetResult(interp, const_cast<char*>("x "), TCL_VOLATILE);
    EXPECT_EQ(cdb_atom_get_atom_nodes(top, interp, false), TCL_OK);
    EXPECT_EQ(result(), "x {" + id(a) + "} {" + id(b) + "} {" + id(c) + "} ");

    CDB_ATOM_EXPECT_INTERNAL_ERROR(cdb_atom_get_atom_nodes(nullptr, interp, false), "netlist != 0");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(cdb_atom_get_atom_nodes(top, nullptr, false), "interp != 0");
}

TEST_F(CdbAtomTcl, NodeKeys) {
    list(true);
    a->set_location(DEV_ELEMENT_FF, 12);
    a->m_ram = true;
    EXPECT_EQ(node("name", id(a)), ok("top|a"));
    EXPECT_EQ(node("NAME", id(a)), ok("top|a"));
    EXPECT_EQ(node("nAmE", id(c)), ok("top|bb|c"));
    EXPECT_EQ(node("location", id(a)), ok("FF_12"));
    EXPECT_EQ(node("type", id(a)), ok("wyvernel_ff"));
    EXPECT_EQ(node("type", id(b)), ok(""));    // no WYSIWYG type: nothing written
    EXPECT_EQ(node("iports", id(a)), ok(""));  // its d input has no connection
    EXPECT_EQ(node("iports", id(b)), ok("{0} "));
    EXPECT_EQ(node("oports", id(a)), ok("{0} "));
    EXPECT_EQ(node("is_ram", id(a)), ok("1"));
    EXPECT_EQ(node("is_ram", id(b)), ok("0"));
    EXPECT_EQ(node("is_virtual_io", id(t)), ok("0"));
    t->set_bit(CDB_ATOM_BITS_VIRTUAL_IO);
    EXPECT_EQ(node("is_virtual_io", id(t)), ok("1"));
    EXPECT_EQ(node("is_virtual_io", id(bb)), ok("0"));  // the bit is not legal for a blackbox

    for (const char* key : {"re_node", "RE_NODE", "fanin", "fanout", "names", "nam", ""}) {
        EXPECT_EQ(node(key, id(a)), refused()) << key;
    }
    CDB_ATOM_EXPECT_INTERNAL_ERROR(node("location", id(a), DEV_PART_INVALID), "location_helper != 0");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(cdb_atom_get_atom_node_info(PART_1, "name", id(a), nullptr), "interp != 0");
}

TEST_F(CdbAtomTcl, NameAndTimingNodeReplaceTheResultEverythingElseAppends) {
    list(true);
    std::unique_ptr<TEST_ATOM> unnamed(make_ff());
    top->add_node(unnamed.get());
    list(true);
    const auto with_junk = [this](auto query) {
        Tcl_SetResult(interp, const_cast<char*>("junk "), TCL_VOLATILE);
        EXPECT_EQ(query(), TCL_OK);
        return result();
    };
    EXPECT_EQ(with_junk([&] { return cdb_atom_get_atom_node_info(PART_1, "name", id(a), interp); }), "top|a");
    EXPECT_EQ(with_junk([&] { return cdb_atom_get_atom_node_info(PART_1, "name", id(unnamed.get()), interp); }),
              "NONE");
    EXPECT_EQ(with_junk([&] { return cdb_atom_get_atom_oport_info("timing_node", id(a), "0", interp); }), "-1");
    EXPECT_EQ(with_junk([&] { return cdb_atom_get_atom_node_info(PART_1, "is_ram", id(a), interp); }), "junk 0");
    EXPECT_EQ(with_junk([&] { return cdb_atom_get_atom_iport_info("type", id(a), "1", interp); }), "junk {d} ");
    top->remove_node(*unnamed);
}

TEST_F(CdbAtomTcl, AtomIdsThatFindNothingAreRefused) {
    // An atom outside the netlist whose id lies below a listed one: its slot is empty.
    std::unique_ptr<TEST_ATOM> outside(make_ff());
    HIER_BUILDER::add_ff(top, "late");
    list(true);
    for (const std::string& text : {std::string(""), std::string("-1"), id(outside.get()), std::string("99999999")}) {
        EXPECT_EQ(node("name", text), refused()) << text;
        EXPECT_EQ(iport("type", text, "0"), refused()) << text;
        EXPECT_EQ(oport("type", text, "0"), refused()) << text;
    }
    // A text that is no integer leaves the conversion's message.
    const auto [code, text] = node("name", "abc");
    EXPECT_EQ(code, TCL_ERROR);
    EXPECT_EQ(text, "expected integer but got \"abc\"");
}

TEST_F(CdbAtomTcl, PortPositionsAreRawSlotsAndAnswersWritePortIndexes) {
    // Slots: A (connected), empty, B (not connected), C (connected); outputs: empty, X.
    auto* lut = new TEST_ATOM(CDB_ATOM_WYVERNEL_LCELL_COMB_ENUM, 4, 2);
    const DB_INPUT_PORT_TYPE types[] = {DB_DATA_A, DB_DATA_B, DB_DATA_C, DB_DATA_D};
    CDB_ATOM_ITERM* slots[4] = {};
    for (unsigned i : {0u, 2u, 3u}) {
        slots[i] = lut->create_input_term(types[i]);
        slots[i]->set_usage_as(types[i]);
        lut->set_ordered_input_term(slots[i], i);
    }
    CDB_ATOM_OTERM* x = lut->create_output_term(DB_OPORT_COMBOUT);
    lut->set_unordered_output_term(x, 1);
    HIER_BUILDER::add_named(top, lut, "lut");
    out(b)->insert_fanout(slots[0]);
    out(b)->insert_fanout(slots[3]);
    x->insert_fanout(in(v, DB_IPORT_DATAIN));
    list(true);

    EXPECT_EQ(node("iports", id(lut)), ok("{0} {2} "));
    EXPECT_EQ(node("oports", id(lut)), ok("{0} "));
    EXPECT_EQ(iport("type", id(lut), "3"), ok("{datad} "));  // C, by raw position
    EXPECT_EQ(iport("type", id(lut), ""), ok("{dataa} "));   // empty text: position 0
    EXPECT_EQ(iport("fanin", id(v), "1"), ok("{ {" + id(lut) + "} {0} } "));
    EXPECT_EQ(oport("fanout", id(b), ""), ok("{ {" + id(lut) + "} {0} } { {" + id(lut) + "} {2} } "));
    for (const char* port : {"1", "4", "-1", "1000"}) EXPECT_EQ(iport("type", id(lut), port), refused()) << port;
    for (const char* port : {"0", "2", "-1"}) EXPECT_EQ(oport("type", id(lut), port), refused()) << port;
    const auto [code, text] = iport("type", id(lut), "two");
    EXPECT_EQ(code, TCL_ERROR);
    EXPECT_EQ(text, "expected integer but got \"two\"");
}

TEST_F(CdbAtomTcl, InputPortKeys) {
    list(true);
    const std::string d = "1";  // the register's d input: slot 1 after the empty clk slot
    // The source is followed across the hierarchy boundary: c.d is driven by a.q.
    EXPECT_EQ(iport("fanin", id(c), d), ok("{ {" + id(a) + "} {0} } "));
    EXPECT_EQ(iport("FANIN", id(b), d), ok("{ {" + id(a) + "} {0} } "));
    EXPECT_EQ(iport("fanin", id(a), d), ok(""));       // no source
    EXPECT_EQ(iport("fanin", id(a), "0"), refused());  // the empty clk slot
    EXPECT_EQ(iport("type", id(b), d), ok("{d} "));
    EXPECT_EQ(iport("is_inverted", id(b), d), ok("0"));
    in(b, DB_IPORT_DATAIN)->set_invert();
    EXPECT_EQ(iport("is_inverted", id(b), d), ok("1"));
    EXPECT_EQ(iport("is_global", id(b), d), ok("0"));
    EXPECT_EQ(iport("is_row_global", id(b), d), ok("0"));
    out(a)->set_auto_global(DB_IPORT_DATAIN);  // global type 2 on the sinks
    EXPECT_EQ(iport("is_global", id(b), d), ok("1"));
    EXPECT_EQ(iport("is_row_global", id(b), d), ok("0"));

    in(c, DB_IPORT_DATAIN)->disconnect(CDB_NET_ITERM::CONNECT_STATE_VCC);
    EXPECT_EQ(iport("is_logical_vcc", id(c), d), ok("1"));
    EXPECT_EQ(iport("is_logical_gnd", id(c), d), ok("0"));
    in(c, DB_IPORT_DATAIN)->disconnect_from_source(CDB_NET_ITERM::CONNECT_STATE_GND);
    EXPECT_EQ(iport("is_logical_vcc", id(c), d), ok("0"));
    EXPECT_EQ(iport("is_logical_gnd", id(c), d), ok("1"));

    for (const char* key : {"re_iport", "Re_IPort", "fanout", "name", "lutmask"}) {
        EXPECT_EQ(iport(key, id(b), d), refused()) << key;
    }
    CDB_ATOM_EXPECT_INTERNAL_ERROR(cdb_atom_get_atom_iport_info("type", id(b), d, nullptr), "interp != 0");
}

TEST_F(CdbAtomTcl, OutputPortKeys) {
    out(a)->set_instance_name(HIER_BUILDER::name(top, "a_q"));
    list(true);
    // The fanout crosses into the child netlist; d has port index 0 (its clk slot is empty).
    EXPECT_EQ(oport("fanout", id(a), "0"), ok("{ {" + id(b) + "} {0} } { {" + id(c) + "} {0} } "));
    EXPECT_EQ(oport("fanout", id(c), "0"), ok(""));
    EXPECT_EQ(oport("type", id(a), "0"), ok("{q} "));
    EXPECT_EQ(oport("name", id(a), "0"), ok("{top|a_q} "));
    EXPECT_EQ(oport("timing_node", id(a), "0"), ok("-1"));
    EXPECT_EQ(oport("is_registered", id(a), "0"), ok("1"));
    a->m_registered = false;
    EXPECT_EQ(oport("is_registered", id(a), "0"), ok("0"));
    EXPECT_EQ(oport("is_inverted", id(a), "0"), ok("0"));
    out(a)->set_invert();
    EXPECT_EQ(oport("is_inverted", id(a), "0"), ok("1"));
    EXPECT_EQ(oport("is_global", id(a), "0"), ok("0"));
    EXPECT_EQ(oport("is_auto_global", id(a), "0"), ok("0"));
    out(a)->set_auto_global(DB_IPORT_DATAIN);
    EXPECT_EQ(oport("is_global", id(a), "0"), ok("1"));
    EXPECT_EQ(oport("is_auto_global", id(a), "0"), ok("1"));
    EXPECT_EQ(oport("is_row_global", id(a), "0"), ok("0"));

    a->m_mask = 0x8000;
    EXPECT_EQ(oport("lutmask", id(a), "0"), ok("32768"));
    a->m_mask = ~std::uint64_t{0};
    EXPECT_EQ(oport("LUTMASK", id(a), "0"), ok("18446744073709551615"));

    for (const char* key : {"re_oport", "RE_OPORT", "fanin", "iports"}) {
        EXPECT_EQ(oport(key, id(a), "0"), refused()) << key;
    }
    CDB_ATOM_EXPECT_INTERNAL_ERROR(cdb_atom_get_atom_oport_info("type", id(a), "0", nullptr), "interp != 0");
}

// The listing keeps atom pointers until the next listing; atoms that leave
// their netlist, and every atom of a deleted netlist, are refused from then on
// instead of being read after they are freed.
TEST_F(CdbAtomTcl, AtomsThatLeaveTheirNetlistAreRefused) {
    list(true);
    const std::string b_id = id(b), c_id = id(c), p_id = id(p);
    top->remove_node(*b);
    EXPECT_EQ(node("name", b_id), refused());  // removed, still alive
    delete b;
    b = nullptr;
    EXPECT_EQ(node("name", b_id), refused());
    EXPECT_EQ(oport("fanout", id(a), "0"), ok("{ {" + c_id + "} {0} } "));

    // An atom renumbered after the listing is still found by its address.
    const std::string v_id = id(v);
    v->set_id(CDB_ATOM_NODE::get_next_id() + 100);
    top->remove_node(*v);
    delete v;
    v = nullptr;
    EXPECT_EQ(node("name", v_id), refused());

    h.destroy_netlist(child);
    EXPECT_EQ(node("name", c_id), refused());
    EXPECT_EQ(iport("fanin", c_id, "1"), refused());
    EXPECT_EQ(node("type", p_id), refused());
    // The rest of the listing still answers.
    EXPECT_EQ(node("name", id(a)), ok("top|a"));
    EXPECT_EQ(node("type", id(bb)), ok("blackbox"));

    // A new listing of another netlist replaces the old one entirely.
    CDB_ATOM_NETLIST other;
    TEST_ATOM* lone = make_ff();
    other.add_node(lone);
    Tcl_ResetResult(interp);
    cdb_atom_get_atom_nodes(&other, interp, false);
    EXPECT_EQ(result(), "{" + id(lone) + "} ");
    EXPECT_EQ(node("name", id(a)), refused());
}

}  // namespace

// Tests of the routing-element netlist container: connecting nodes, the
// recursive add, deletion of flagged nodes, the implicit LEIM map and its
// key, the stored form through an archive with the cross-referencing of the
// atoms, the map's collection checks, the upstream LEIM search and the
// stitched network of a netlist.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "db/cdb_atom/test/cdb_atom_test_atoms.h"
#include "db/cdb_re/cdb_re_netlist.h"
#include "db/cdb_re/cdb_re_network_sys.h"
#include "db/cdb_re/cdb_re_sys.h"
#include "db/cdb_re/cdb_re_util.h"
#include "kgl/kgl_forest.h"
#include "platform/cfg/cfg.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dev/dsym.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/msg/msg_debug.h"
#include "platform/msg/test/msg_expect_internal_error.h"
#include "platform/msg/velmora_error.h"
#include "platform/pdb/pdb_archive.h"
#include "platform/pdb/pdb_errc.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/test/pdb_archive_test_fixture.h"
#include "platform/pdb/test/pdb_round_trip.h"
#include "platform/pdb/test/pdb_stream_tokens.h"

namespace {

using CDB_SEGMENT = PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>;
constexpr PDB_XFR_PTR_FUNC NETLIST_XFR = &pdb_xfr_ptr_func<CDB_SEGMENT, CDB_RE_NETLIST>;
constexpr DB_INPUT_PORT_TYPE NO_IPORT = dsym_get_max_enum<DB_INPUT_PORT_TYPE>();
constexpr DB_OUTPUT_PORT_TYPE NO_OPORT = dsym_get_max_enum<DB_OUTPUT_PORT_TYPE>();
constexpr const char* UNIT = "db/cdb_re/cdb_re_netlist";

// A node with one input and one output terminal: an interconnect at a global
// id (in location data by gid, by a device location object, or none), of an
// element kind; or, built as no interconnect, a node of neither variant.
class TEST_WIRE final : public CDB_RE_NODE {
  public:
    enum LOCATION { BY_GID, BY_LOCATION, NO_LOCATION };

    explicit TEST_WIRE(DEV_GLOBAL_ID gid, DEV_ELEMENT_ENUM kind = DEV_ELEMENT_H_WIRE, LOCATION how = BY_GID,
                       bool interconnect = true)
        : m_kind(kind), m_how(how), m_interconnect(interconnect), m_location(gid) {
        CDB_RE_NODE::create_input_term(nullptr, &m_iterm[0], this, NO_IPORT);
        CDB_RE_NODE::create_output_term(nullptr, &m_oterm[0], this, NO_OPORT);
    }
    ~TEST_WIRE() override {
        delete m_iterm[0];
        delete m_oterm[0];
    }

    CDB_RE_OBJECT* in() const { return m_iterm[0]; }
    CDB_RE_OBJECT* out() const { return m_oterm[0]; }

    bool test_flags(CDB_RE_FLAG_TYPE flags) const override { return (m_flags & flags) != 0; }
    void set_flags(CDB_RE_FLAG_TYPE flags) override { m_flags |= flags; }
    void clear_flags(CDB_RE_FLAG_TYPE flags) override { m_flags &= ~unsigned(flags); }
    bool is_an_interconnect() const override { return m_interconnect; }
    DEV_ELEMENT_ENUM get_element_enum() const override { return m_kind; }
    CDB_RE_LOCATION_DATA get_location_data() const override {
        switch (m_how) {
            case BY_GID:
                return CDB_RE_LOCATION_DATA(m_location.get_global_id());
            case BY_LOCATION:
                return CDB_RE_LOCATION_DATA(const_cast<CDB_RE_DEV_LOCATION*>(&m_location));
            case NO_LOCATION:
                break;
        }
        return CDB_RE_LOCATION_DATA();
    }
    unsigned get_input_count() const override { return 1; }
    unsigned get_output_count() const override { return 1; }
    CDB_RE_OBJECT* get_input_term(unsigned int) const override { return m_iterm[0]; }
    CDB_RE_OBJECT* get_output_term(unsigned int) const override { return m_oterm[0]; }
    CDB_RE_OBJECT* get_first_output_term() const override { return m_oterm[0]; }
    CDB_RE_TERM_ITERATOR begin_iterm() const override { return CDB_RE_TERM_ITERATOR(m_iterm, 0); }
    CDB_RE_TERM_ITERATOR end_iterm() const override { return CDB_RE_TERM_ITERATOR(m_iterm, 1); }
    CDB_RE_TERM_ITERATOR begin_oterm() const override { return CDB_RE_TERM_ITERATOR(m_oterm, 0); }
    CDB_RE_TERM_ITERATOR end_oterm() const override { return CDB_RE_TERM_ITERATOR(m_oterm, 1); }
    std::ostream& dump_node(std::ostream& os) const override { return os; }
    void accept_visitor(CDB_RE_VISITOR*) override {}

  private:
    DEV_ELEMENT_ENUM m_kind;
    LOCATION m_how;
    bool m_interconnect;
    CDB_RE_DEV_LOCATION m_location;
    unsigned m_flags = 0;
    CDB_RE_OBJECT* m_iterm[1] = {nullptr};
    CDB_RE_OBJECT* m_oterm[1] = {nullptr};
};

// The node payloads of a forest in pre-order, each with its depth.
using LISTING = std::vector<std::pair<int, CDB_RE_STITCHED_NETWORK_NODE>>;
LISTING listing(const CDB_RE_STITCHED_NETWORK& forest) {
    LISTING out;
    std::function<void(int, int)> walk = [&](int id, int depth) {
        out.emplace_back(depth, forest.get_node(id));
        for (auto it = forest.child_ids_begin(id); it != forest.child_ids_end(id); ++it) walk(*it, depth + 1);
    };
    for (int root : forest.root_ids()) walk(root, 0);
    return out;
}

// The atom netlist on the synthetic device:
//   ram   RAM block: bus outputs PORTADATAOUT[0] (out0) and [1] (out1)
//   ff_a  register: d driven by out1
//   ff_b  register: d driven by out0
//   ram2  RAM block: bus inputs PORTADATAIN[0] (in0, unconnected) and [1] (in1, driven by out1)
// and a routing-element netlist over it: the GID atoms re_ram, re_ff_a,
// re_ff_b, re_ram2 (gids 101 to 104), not yet in the netlist or connected.
class CdbReNetlist : public PDB_ARCHIVE_TEST_FIXTURE {
  protected:
    CdbReNetlist() : PDB_ARCHIVE_TEST_FIXTURE("cdb_re_netlist_test") {}

    void SetUp() override {
        PDB_ARCHIVE_TEST_FIXTURE::SetUp();
        ram = add_atom(new cdb_atom_test::TEST_ATOM(CDB_ATOM_WYVERNEL_RAM_BLOCK_ENUM));
        out0 = cdb_atom_test::add_bus_output(ram, 0);
        out1 = cdb_atom_test::add_bus_output(ram, 1);
        ff_a = add_atom(cdb_atom_test::make_ff());
        ff_b = add_atom(cdb_atom_test::make_ff());
        ram2 = add_atom(new cdb_atom_test::TEST_ATOM(CDB_ATOM_WYVERNEL_RAM_BLOCK_ENUM));
        in0 = cdb_atom_test::add_bus_input(ram2, 0);
        in1 = cdb_atom_test::add_bus_input(ram2, 1);
        out1->insert_fanout(d(ff_a));
        out1->insert_fanout(in1);
        out0->insert_fanout(d(ff_b));

        re_ram = gid_atom(ram, 101);
        re_ff_a = gid_atom(ff_a, 102);
        re_ff_b = gid_atom(ff_b, 103);
        re_ram2 = gid_atom(ram2, 104);
        re.set_associated_atom_netlist(&netlist);
    }
    void TearDown() override {
        cfg_clear_value("msg_debug_level_CDB_RE");
        msg_debug_capture_clear();
        PDB_ARCHIVE_TEST_FIXTURE::TearDown();
    }

    static CDB_ATOM_ITERM* d(CDB_ATOM_NODE* ff) { return ff->get_input_term_by_type(DB_IPORT_DATAIN, 0); }
    CDB_RE_ATOM* gid_atom(CDB_ATOM_NODE* atom, unsigned gid) {
        m_locations.push_back(std::make_unique<CDB_RE_DEV_LOCATION>(dygr_make_gid_from_router_id(int(gid))));
        CDB_RE_ATOM* node = CDB_RE_NETLIST::create_atom(atom, m_locations.back().get());
        m_loose.emplace_back(node);
        return node;
    }
    // A wire owned by the fixture until a netlist takes it (adopt).
    TEST_WIRE* wire(unsigned uid, DEV_ELEMENT_ENUM kind = DEV_ELEMENT_H_WIRE,
                    TEST_WIRE::LOCATION how = TEST_WIRE::BY_GID, bool interconnect = true) {
        auto* w = new TEST_WIRE(dygr_make_gid_from_router_id(int(uid)), kind, how, interconnect);
        m_loose.emplace_back(w);
        return w;
    }
    // The netlist now owns the nodes it lists: the fixture lets them go.
    void adopt(const CDB_RE_NETLIST& owner) {
        for (CDB_RE_NODE* node : owner.get_re_list()) {
            for (auto& held : m_loose) {
                if (held.get() == node) (void)held.release();
            }
        }
    }
    static CDB_RE_OBJECT* re_d(CDB_RE_NODE* ff) { return ff->get_input_term_by_type(DB_IPORT_DATAIN, 0); }
    static CDB_RE_OBJECT* re_q(CDB_RE_NODE* ff) { return ff->get_output_term_by_type(DB_OPORT_REGOUT, 0); }
    static std::vector<const CDB_RE_OBJECT*> fanout(const CDB_RE_OBJECT* oterm) {
        return {oterm->begin_iterm_fanout(), oterm->end_iterm_fanout()};
    }
    static CDB_RE_STITCHED_NETWORK_NODE re_node(unsigned uid) {
        return CDB_RE_STITCHED_NETWORK_NODE(dygr_make_gid_from_router_id(int(uid)));
    }

    DYGR_SCOPED_DEVICE device;
    CDB_ATOM_NETLIST netlist;
    CDB_ATOM_NODE* ram = nullptr;
    CDB_ATOM_NODE* ff_a = nullptr;
    CDB_ATOM_NODE* ff_b = nullptr;
    CDB_ATOM_NODE* ram2 = nullptr;
    CDB_ATOM_OTERM* out0 = nullptr;
    CDB_ATOM_OTERM* out1 = nullptr;
    CDB_ATOM_ITERM* in0 = nullptr;
    CDB_ATOM_ITERM* in1 = nullptr;
    CDB_RE_ATOM* re_ram = nullptr;
    CDB_RE_ATOM* re_ff_a = nullptr;
    CDB_RE_ATOM* re_ff_b = nullptr;
    CDB_RE_ATOM* re_ram2 = nullptr;
    std::vector<std::unique_ptr<CDB_RE_DEV_LOCATION>> m_locations;
    // Declared before `re`: nodes the netlist does not own go after it.
    std::vector<std::unique_ptr<CDB_RE_NODE>> m_loose;
    CDB_RE_NETLIST re;

  private:
    CDB_ATOM_NODE* add_atom(CDB_ATOM_NODE* atom) {
        netlist.add_node(atom);
        return atom;
    }
};

// ---------------------------------------------------------------- connecting

TEST_F(CdbReNetlist, connect_nodes_links_atom_and_interconnect_terminals) {
    TEST_WIRE* w = wire(7);
    CDB_RE_NETLIST::connect_nodes(re_ram, DB_OPORT_PORTADATAOUT, 1, w, NO_IPORT, 0);
    CDB_RE_NETLIST::connect_nodes(w, NO_OPORT, 0, re_ff_a, DB_IPORT_DATAIN, 0);
    CDB_RE_NETLIST::connect_nodes(w, NO_OPORT, 0, re_ram2, DB_IPORT_PORTADATAIN, 1);
    EXPECT_EQ(fanout(re_ram->get_output_term_by_type(DB_OPORT_PORTADATAOUT, 1)),
              (std::vector<const CDB_RE_OBJECT*>{w->in()}));
    EXPECT_EQ(fanout(w->out()), (std::vector<const CDB_RE_OBJECT*>{
                                    re_d(re_ff_a), re_ram2->get_input_term_by_type(DB_IPORT_PORTADATAIN, 1)}));
    EXPECT_EQ(re_d(re_ff_a)->get_source(), w->out());
}

// Each check, in its order: the first failing one names the call.
TEST_F(CdbReNetlist, connect_nodes_refuses_bad_arguments_in_check_order) {
    TEST_WIRE* w = wire(7);
    TEST_WIRE* neither = wire(8, DEV_ELEMENT_H_WIRE, TEST_WIRE::BY_GID, false);
    struct CASE {
        CDB_RE_NODE* src;
        DB_OUTPUT_PORT_TYPE oport_type;
        unsigned short oport_offset;
        CDB_RE_NODE* dest;
        DB_INPUT_PORT_TYPE iport_type;
        unsigned short iport_offset;
        const char* text;
    };
    const CASE cases[] = {
        {nullptr, DB_OPORT_REGOUT, 0, w, NO_IPORT, 0, "src_node != 0 && dest_node != 0"},
        {re_ff_a, DB_OPORT_REGOUT, 0, nullptr, NO_IPORT, 0, "src_node != 0 && dest_node != 0"},
        // An atom source without a port type fails before any lookup, even
        // with a destination that would fail too.
        {re_ff_a, NO_OPORT, 0, neither, DB_IPORT_DATAIN, 3,
         "'oport_type' parameter is not set correctly (for an atom)"},
        {w, DB_OPORT_REGOUT, 0, re_ff_b, DB_IPORT_DATAIN, 0,
         "'oport_type' parameter is not set correctly (for an interconnect)"},
        {w, NO_OPORT, 1, re_ff_b, DB_IPORT_DATAIN, 0,
         "'oport_offset' parameter is not set correctly (for an interconnect)"},
        {neither, NO_OPORT, 0, re_ff_b, DB_IPORT_DATAIN, 0, "Unexpected RE node"},
        {re_ram, DB_OPORT_PORTADATAOUT, 5, re_ff_b, DB_IPORT_DATAIN, 0, "Referenced CDB_RE_OTERM does not exist"},
        {re_ff_a, DB_OPORT_REGOUT, 0, re_ff_b, NO_IPORT, 0,
         "'iport_type' parameter is not set correctly (for an atom)"},
        {re_ff_a, DB_OPORT_REGOUT, 0, w, DB_IPORT_DATAIN, 0,
         "'iport_type' parameter is not set correctly (for an interconnect)"},
        {re_ff_a, DB_OPORT_REGOUT, 0, w, NO_IPORT, 1,
         "'iport_offset' parameter is not set correctly (for an interconnect)"},
        {re_ff_a, DB_OPORT_REGOUT, 0, neither, NO_IPORT, 0, "Unexpected RE node"},
        // in0 of ram2 is unconnected in the atom netlist: its atom node has no input there.
        {re_ff_a, DB_OPORT_REGOUT, 0, re_ram2, DB_IPORT_PORTADATAIN, 0, "Referenced CDB_RE_ITERM does not exist"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.text);
        MSG_EXPECT_INTERNAL_ERROR_IN(
            CDB_RE_NETLIST::connect_nodes(c.src, c.oport_type, c.oport_offset, c.dest, c.iport_type, c.iport_offset),
            "CDB_RE", c.text, UNIT);
    }
    EXPECT_FALSE(re_q(re_ff_a)->has_fanout());
}

TEST_F(CdbReNetlist, created_atoms_take_their_location_and_type) {
    CDB_RE_DEV_LOCATION loc(dygr_make_gid_from_router_id(55));
    std::unique_ptr<CDB_RE_ATOM> plain(cdb_re_create_cdb_re_atom(ff_a, &loc));
    EXPECT_EQ(plain->get_atom(), ff_a);
    EXPECT_EQ(plain->get_location_data().get_gid(), loc.get_global_id());
    const auto type = static_cast<CDB_RE_TYPE>(3);
    std::unique_ptr<CDB_RE_ATOM> typed(cdb_re_create_typed_cdb_re_atom(ff_b, type, &loc));
    EXPECT_EQ(typed->get_re_type(), type);
    EXPECT_EQ(typed->get_atom(), ff_b);

    CDB_RE_ROW_LOCATION row;
    MSG_EXPECT_INTERNAL_ERROR_IN(cdb_re_create_cdb_re_atom(ff_a, nullptr), "CDB_RE", "location != 0",
                                 "db/cdb_re/cdb_re_util");
    MSG_EXPECT_INTERNAL_ERROR_IN(cdb_re_create_typed_cdb_re_atom(ff_a, type, &row), "CDB_RE",
                                 "location->cast_to_dev_location() != 0", "db/cdb_re/cdb_re_util");
    MSG_EXPECT_INTERNAL_ERROR_IN(CDB_RE_NETLIST::create_atom(ff_a, nullptr), "CDB_RE", "loc != 0", UNIT);
    MSG_EXPECT_INTERNAL_ERROR_IN(CDB_RE_NETLIST::create_atom(ff_a, nullptr, type), "CDB_RE", "loc != 0", UNIT);
}

// ---------------------------------------------------------------- the node list

TEST_F(CdbReNetlist, add_node_appends_interconnects_and_refuses_atoms_with_a_one_time_banner) {
    cfg_set_value("msg_debug_level_CDB_RE", "2");
    msg_debug_capture_clear();
    TEST_WIRE* w = wire(7);
    re.add_node(w);
    re.add_node(w);  // no duplicate check, no mark
    EXPECT_EQ(re.get_re_list(), (std::vector<CDB_RE_NODE*>{w, w}));
    EXPECT_FALSE(w->test_flags(CDB_RE_FLAG_VISITED));
    MSG_EXPECT_INTERNAL_ERROR_IN(re.add_node(nullptr), "CDB_RE", "re != 0", UNIT);
    MSG_EXPECT_INTERNAL_ERROR_IN(re.add_node(re_ff_a), "CDB_RE", "! this", UNIT);
    MSG_EXPECT_INTERNAL_ERROR_IN(re.add_node(re_ff_b), "CDB_RE", "! this", UNIT);
    std::vector<std::string> lines;
    for (const MSG_DEBUG_LINE& line : msg_debug_capture_lines()) {
        if (line.module_tag == "CDB_RE") lines.push_back(line.text);
    }
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "****** HACK WARNING ******");
    EXPECT_NE(lines[1].find("db/cdb_re/cdb_re_netlist("), std::string::npos) << lines[1];
    EXPECT_NE(lines[1].find("is tracked by case 129909"), std::string::npos) << lines[1];
    EXPECT_EQ(lines[2], "\tDescription: Do something about the commented assert below!.");
    EXPECT_EQ(re.get_re_list().size(), 2u);
    re.release_node_ownership();

    CDB_RE_NETLIST unassociated;
    MSG_EXPECT_INTERNAL_ERROR_IN(unassociated.add_node(w), "CDB_RE", "this->get_associated_atom_netlist() != 0", UNIT);
}

// ram -> w1 -> { w2 -> w4 -> ff_a, w3 -> ram2 } and ram -> ff_b directly.
TEST_F(CdbReNetlist, recursive_add_lists_the_interconnects_depth_first_in_pre_order) {
    TEST_WIRE* w1 = wire(1);
    TEST_WIRE* w2 = wire(2);
    TEST_WIRE* w3 = wire(3);
    TEST_WIRE* w4 = wire(4);
    CDB_RE_NETLIST::connect_nodes(re_ram, DB_OPORT_PORTADATAOUT, 0, re_ff_b, DB_IPORT_DATAIN, 0);
    CDB_RE_NETLIST::connect_nodes(re_ram, DB_OPORT_PORTADATAOUT, 1, w1, NO_IPORT, 0);
    CDB_RE_NETLIST::connect_nodes(w1, NO_OPORT, 0, w2, NO_IPORT, 0);
    CDB_RE_NETLIST::connect_nodes(w1, NO_OPORT, 0, w3, NO_IPORT, 0);
    CDB_RE_NETLIST::connect_nodes(w2, NO_OPORT, 0, w4, NO_IPORT, 0);
    CDB_RE_NETLIST::connect_nodes(w4, NO_OPORT, 0, re_ff_a, DB_IPORT_DATAIN, 0);
    CDB_RE_NETLIST::connect_nodes(w3, NO_OPORT, 0, re_ram2, DB_IPORT_PORTADATAIN, 1);

    re.recursively_add_nodes_linked_to_re(re_ram);
    re.recursively_add_nodes_linked_to_re(re_ram);  // marked: nothing twice
    // An atom whose output drives nothing, or only atoms, comes alone.
    re.recursively_add_nodes_linked_to_re(re_ff_b);
    adopt(re);
    EXPECT_EQ(re.get_re_list(), (std::vector<CDB_RE_NODE*>{re_ram, w1, w2, w4, w3, re_ff_b}));
    for (CDB_RE_NODE* node : re.get_re_list()) EXPECT_TRUE(node->test_flags(CDB_RE_FLAG_VISITED));

    // A start at an interconnect already taken in adds nothing; an
    // unmarked node added by add_node is taken in again.
    TEST_WIRE* loose = wire(9);
    re.add_node(loose);
    re.recursively_add_nodes_linked_to_re(w2);
    re.recursively_add_nodes_linked_to_re(loose);
    adopt(re);
    EXPECT_EQ(re.get_re_list().size(), 8u);
    EXPECT_EQ(re.get_re_list().back(), loose);

    MSG_EXPECT_INTERNAL_ERROR_IN(re.recursively_add_nodes_linked_to_re(nullptr), "CDB_RE", "re_node != 0", UNIT);
    MSG_EXPECT_INTERNAL_ERROR_IN(
        re.recursively_add_nodes_linked_to_re(wire(10, DEV_ELEMENT_H_WIRE, TEST_WIRE::BY_GID, false)), "CDB_RE",
        "Unexpected CDB_RE_NODE variant.", UNIT);
    // The node of the failed call was appended before its variant was known.
    adopt(re);
    EXPECT_EQ(re.get_re_list().size(), 9u);
}

TEST_F(CdbReNetlist, delete_flagged_nodes_keeps_the_others_in_order) {
    struct CASE {
        std::vector<bool> flagged;
    };
    for (const CASE& c : {CASE{{false, false, false}}, CASE{{true, false, true}}, CASE{{true, true, true}}}) {
        CDB_RE_NETLIST owner;
        owner.set_associated_atom_netlist(&netlist);
        std::vector<CDB_RE_NODE*> kept;
        TEST_WIRE* previous = nullptr;
        for (bool flag : c.flagged) {
            auto* w = new TEST_WIRE(dygr_make_gid_from_router_id(1));
            if (previous != nullptr) CDB_RE_NETLIST::connect_nodes(previous, NO_OPORT, 0, w, NO_IPORT, 0);
            previous = w;
            owner.add_node(w);
            if (flag) {
                w->set_flags(CDB_RE_FLAG_DELETE);
            } else {
                kept.push_back(w);
            }
        }
        owner.delete_flagged_nodes();
        EXPECT_EQ(owner.get_re_list(), kept);
    }
    // A node listed twice is deleted once, from both places, flagged or not.
    CDB_RE_NETLIST owner;
    owner.set_associated_atom_netlist(&netlist);
    auto* twice = new TEST_WIRE(dygr_make_gid_from_router_id(1));
    auto* other = new TEST_WIRE(dygr_make_gid_from_router_id(2));
    for (CDB_RE_NODE* node : {twice, other, twice, other}) owner.add_node(node);
    twice->set_flags(CDB_RE_FLAG_DELETE);
    owner.delete_flagged_nodes();
    EXPECT_EQ(owner.get_re_list(), (std::vector<CDB_RE_NODE*>{other, other}));
}

TEST_F(CdbReNetlist, release_and_clear_decide_who_deletes_the_nodes) {
    TEST_WIRE* w = wire(1);
    re.add_node(w);
    re.create_implicit_leim_map();
    re.release_node_ownership();  // the fixture still owns w
    EXPECT_FALSE(re.has_nodes());
    EXPECT_NE(re.get_implicit_leim_map(), nullptr);
    re.add_node(new TEST_WIRE(dygr_make_gid_from_router_id(2)));
    re.clear_all_data();
    EXPECT_FALSE(re.has_nodes());
    EXPECT_EQ(re.get_implicit_leim_map(), nullptr);
    EXPECT_EQ(re.get_associated_atom_netlist(), &netlist);
}

// ---------------------------------------------------------------- association

TEST_F(CdbReNetlist, an_association_is_replaced_only_on_an_empty_netlist_without_map) {
    CDB_ATOM_NETLIST other;
    TEST_WIRE* w = wire(1);
    re.add_node(w);
    re.create_implicit_leim_map();
    re.set_associated_atom_netlist(&netlist);  // the same one: nothing, nodes and map or not
    MSG_EXPECT_INTERNAL_ERROR_IN(re.set_associated_atom_netlist(&other), "CDB_RE", "!this->has_nodes()", UNIT);
    re.release_node_ownership();
    MSG_EXPECT_INTERNAL_ERROR_IN(re.set_associated_atom_netlist(&other), "CDB_RE", "m_implicit_leim_map == 0", UNIT);
    re.clear_implicit_leim_data();
    re.set_associated_atom_netlist(&other);
    EXPECT_EQ(re.get_associated_atom_netlist(), &other);
    CDB_RE_NETLIST unassociated;
    MSG_EXPECT_INTERNAL_ERROR_IN(unassociated.cross_reference_transient_pointers(), "CDB_RE", "atom_netlist != 0",
                                 UNIT);
}

// ---------------------------------------------------------------- implicit LEIM map

TEST_F(CdbReNetlist, implicit_leim_indices_are_stored_replaced_and_removed_by_terminal) {
    CDB_ATOM_ITERM dangling(nullptr, DB_IPORT_DATAIN);
    // Without a map every terminal answers -1, one without an atom too.
    EXPECT_EQ(re.get_implicit_leim_index(&dangling), -1);
    MSG_EXPECT_INTERNAL_ERROR_IN(re.get_implicit_leim_index(nullptr), "CDB_RE", "iterm != 0", UNIT);
    MSG_EXPECT_INTERNAL_ERROR_IN(re.set_implicit_leim_index(nullptr, 1), "CDB_RE", "iterm != 0", UNIT);
    EXPECT_EQ(re.get_implicit_leim_map(), nullptr);

    // -1 for an absent key changes nothing, but the map now exists.
    re.set_implicit_leim_index(in1, -1);
    ASSERT_NE(re.get_implicit_leim_map(), nullptr);
    EXPECT_FALSE(re.has_implicit_leim_data());

    struct STEP {
        CDB_ATOM_ITERM* iterm;
        int index;
        int in0_after, in1_after, d_after;
    };
    const STEP steps[] = {
        {in1, 5, -1, 5, -1},     {in0, 7, 7, 5, -1},  // the same atom and port type, another literal index: another key
        {in1, 9, 7, 9, -1},                           // replaced
        {d(ff_a), -4, 7, 9, -4},                      // negative values other than -1 are stored as they are
        {in0, -1, -1, 9, -4},                         // removed
    };
    for (const STEP& s : steps) {
        re.set_implicit_leim_index(s.iterm, s.index);
        EXPECT_EQ(re.get_implicit_leim_index(in0), s.in0_after);
        EXPECT_EQ(re.get_implicit_leim_index(in1), s.in1_after);
        EXPECT_EQ(re.get_implicit_leim_index(d(ff_a)), s.d_after);
    }
    EXPECT_TRUE(re.has_implicit_leim_data());
    EXPECT_EQ(re.get_implicit_leim_map()->size(), 2u);
    // With a map, a terminal without an atom has no key.
    MSG_EXPECT_INTERNAL_ERROR_IN(re.get_implicit_leim_index(&dangling), "CDB_RE", "node != 0", UNIT);
    MSG_EXPECT_INTERNAL_ERROR_IN(re.set_implicit_leim_index(&dangling, 3), "CDB_RE", "node != 0", UNIT);
    MSG_EXPECT_INTERNAL_ERROR_IN(re.create_implicit_leim_map(), "CDB_RE", "m_implicit_leim_map == 0", UNIT);
    re.clear_implicit_leim_data();
    EXPECT_EQ(re.get_implicit_leim_index(in1), -1);
}

// The device of a family that keeps no implicit LEIM map refuses one; a
// device that does not know the datum, or no device, allows it.
TEST_F(CdbReNetlist, a_family_without_implicit_leim_map_refuses_to_create_one) {
    const DEV_DEVICE* previous = DMGR_UTILITY::get_current_device();
    struct CASE {
        DEV_DEVICE_ENUM device;
        bool refused;
    };
    for (const CASE c :
         {CASE{DEV_DEVICE_SYN_J300, true}, CASE{DEV_DEVICE_SYN_B200, false}, CASE{DEV_DEVICE_INVALID, false}}) {
        SCOPED_TRACE(c.device);
        DEV_BASIC_INFO info(c.device, DEV_PART_INVALID);
        DEV_DEVICE dev(&info);
        DMGR_UTILITY::set_current_device(&dev);
        CDB_RE_NETLIST a;
        CDB_RE_NETLIST b;
        if (c.refused) {
            MSG_EXPECT_INTERNAL_ERROR_IN(a.create_implicit_leim_map(), "CDB_RE",
                                         "Cannot create implicit LEIM map for this family", UNIT);
            MSG_EXPECT_INTERNAL_ERROR_IN(b.set_implicit_leim_index(in1, 3), "CDB_RE",
                                         "Cannot create implicit LEIM map for this family", UNIT);
            EXPECT_EQ(b.get_implicit_leim_map(), nullptr);
        } else {
            a.create_implicit_leim_map();
            b.set_implicit_leim_index(in1, 3);
            EXPECT_EQ(b.get_implicit_leim_index(in1), 3);
        }
    }
    DMGR_UTILITY::set_current_device(nullptr);
    CDB_RE_NETLIST without_device;
    without_device.create_implicit_leim_map();
    EXPECT_NE(without_device.get_implicit_leim_map(), nullptr);
    DMGR_UTILITY::set_current_device(previous);
}

TEST(CdbReAtomItermId, keys_order_by_atom_id_then_signed_port_type_then_literal_position) {
    const auto type = [](int t) { return static_cast<DB_INPUT_PORT_TYPE>(t); };
    // In ascending order.
    const std::vector<CDB_ATOM_ITERM_ID> keys = {
        {1, type(-2), 9},                   // a smaller signed port type first, whatever its literal index
        {1, type(0), 0},  {1, type(0), 1},  // differs only in the literal index
        {1, type(6), 0},  {2, type(-1), 0}, {0x80000000u, type(0), 0},  // atom ids compare unsigned
    };
    for (std::size_t i = 0; i < keys.size(); ++i) {
        for (std::size_t j = 0; j < keys.size(); ++j) {
            EXPECT_EQ(keys[i] < keys[j], i < j) << i << " " << j;
            EXPECT_EQ(keys[i] == keys[j], i == j) << i << " " << j;
        }
    }
    CDB_RE_IMPLICIT_LEIM_MAP map;
    for (auto it = keys.rbegin(); it != keys.rend(); ++it) map.emplace(*it, 0);
    std::vector<CDB_ATOM_ITERM_ID> order;
    for (const auto& entry : map) order.push_back(entry.first);
    EXPECT_EQ(order, keys);
}

// ---------------------------------------------------------------- stored form

// ram -> w -> ff_a, with an implicit LEIM map; atoms are stored with their
// ids and tied to their atoms again by the first association.
TEST_F(CdbReNetlist, a_stored_netlist_reads_back_with_its_map_and_finds_its_atoms) {
    CDB_RE_NETLIST::connect_nodes(re_ram, DB_OPORT_PORTADATAOUT, 1, re_ff_a, DB_IPORT_DATAIN, 0);
    CDB_RE_NETLIST::connect_nodes(re_ram, DB_OPORT_PORTADATAOUT, 0, re_ff_b, DB_IPORT_DATAIN, 0);
    re.recursively_add_nodes_linked_to_re(re_ram);
    re.recursively_add_nodes_linked_to_re(re_ff_a);
    re.recursively_add_nodes_linked_to_re(re_ff_b);
    adopt(re);
    // An atom node that stands for no atom.
    CDB_RE_ATOM* orphan = gid_atom(ram2, 105);
    orphan->set_atom(nullptr);
    re.recursively_add_nodes_linked_to_re(orphan);
    adopt(re);
    re.set_implicit_leim_index(in1, 12);
    re.set_implicit_leim_index(d(ff_a), 4);

    PDB_ARCHIVE archive;
    archive.open((m_dir / "routing").string().c_str());
    const CDB_RE_NETLIST* root = &re;
    pdb_write_ptr(archive, "", ".rnl", NETLIST_XFR, &root, 32768, 3, CLW_COMPRESSION_DEFAULT);
    CDB_RE_NETLIST* read = nullptr;
    pdb_read_ptr(archive, "", ".rnl", NETLIST_XFR, read);
    ASSERT_NE(read, nullptr);
    std::unique_ptr<CDB_RE_NETLIST> copy(read);

    EXPECT_EQ(copy->get_associated_atom_netlist(), nullptr);
    ASSERT_EQ(copy->get_re_list().size(), 4u);
    ASSERT_NE(copy->get_implicit_leim_map(), nullptr);
    EXPECT_EQ(*copy->get_implicit_leim_map(), *re.get_implicit_leim_map());
    for (CDB_RE_NODE* node : copy->get_re_list()) EXPECT_EQ(node->get_atom(), nullptr);

    cfg_set_value("msg_debug_level_CDB_RE", "2");
    msg_debug_capture_clear();
    copy->set_associated_atom_netlist(&netlist);
    const std::vector<CDB_ATOM_NODE*> atoms = {ram, ff_a, ff_b, nullptr};
    for (std::size_t i = 0; i < atoms.size(); ++i) {
        EXPECT_EQ(copy->get_re_list()[i]->get_atom(), atoms[i]) << i;
    }
    bool orphan_line = false;
    for (const MSG_DEBUG_LINE& line : msg_debug_capture_lines()) {
        orphan_line |= line.text == "A CDB_RE_ATOM exists that isn't associated with a CDB_ATOM_NODE.";
    }
    EXPECT_TRUE(orphan_line);
    // The connection and the map keys survive.
    const CDB_RE_NODE* copy_ram = copy->get_re_list()[0];
    const CDB_RE_OBJECT* copy_out1 = copy_ram->get_output_term_by_type(DB_OPORT_PORTADATAOUT, 1);
    ASSERT_EQ(fanout(copy_out1).size(), 1u);
    EXPECT_EQ(fanout(copy_out1)[0]->get_my_node(), copy->get_re_list()[1]);
    EXPECT_EQ(copy->get_implicit_leim_index(in1), 12);
    EXPECT_EQ(copy->get_implicit_leim_index(d(ff_a)), 4);

    // Read again and tied to an atom netlist without those atoms.
    CDB_RE_NETLIST* again = nullptr;
    pdb_read_ptr(archive, "", ".rnl", NETLIST_XFR, again);
    ASSERT_NE(again, nullptr);
    std::unique_ptr<CDB_RE_NETLIST> stranger(again);
    CDB_ATOM_NETLIST other;
    other.add_node(cdb_atom_test::make_ff());
    MSG_EXPECT_INTERNAL_ERROR_IN(stranger->set_associated_atom_netlist(&other), "CDB_RE", "cached_atom_node != 0",
                                 UNIT);
    // Cross-referencing again is consistent; an atom node tied elsewhere is not.
    copy->cross_reference_transient_pointers();
    copy->get_re_list()[1]->set_atom(ff_b);
    MSG_EXPECT_INTERNAL_ERROR_IN(copy->cross_reference_transient_pointers(), "CDB_RE",
                                 "Atom netlist and RE netlist are not consistent!", UNIT);
}

// The stream of a netlist, and the netlist read back from one.
std::vector<std::uint8_t> write_stream(CDB_RE_NETLIST* root, bool kinds = true) {
    return pdb_write_stream(NETLIST_XFR, root, kinds, "routing");
}
std::unique_ptr<CDB_RE_NETLIST> read_stream(const std::vector<std::uint8_t>& bytes, bool kinds = true) {
    return pdb_read_stream<CDB_RE_NETLIST>(NETLIST_XFR, bytes, kinds, "routing");
}
// Where a 32-bit value lies in a stream (it must lie there once).
std::size_t offset_of(const std::vector<std::uint8_t>& bytes, std::uint32_t value) {
    std::uint8_t pattern[4];
    std::memcpy(pattern, &value, 4);
    const auto at = std::search(bytes.begin(), bytes.end(), pattern, pattern + 4);
    EXPECT_NE(at, bytes.end());
    EXPECT_EQ(std::search(at + 1, bytes.end(), pattern, pattern + 4), bytes.end());
    return static_cast<std::size_t>(at - bytes.begin());
}

TEST_F(CdbReNetlist, a_stored_map_with_a_repeated_key_cannot_be_read) {
    CDB_RE_NETLIST holder;
    holder.create_implicit_leim_map();
    CDB_RE_IMPLICIT_LEIM_MAP& map = const_cast<CDB_RE_IMPLICIT_LEIM_MAP&>(*holder.get_implicit_leim_map());
    map[CDB_ATOM_ITERM_ID(0x5A5A0001u, DB_IPORT_DATAIN, 0)] = 1;
    map[CDB_ATOM_ITERM_ID(0x5A5A0002u, DB_IPORT_DATAIN, 0)] = 2;
    std::vector<std::uint8_t> stream = write_stream(&holder);
    read_stream(stream);  // as written it reads
    const std::uint32_t first = 0x5A5A0001u;
    std::memcpy(stream.data() + offset_of(stream, 0x5A5A0002u), &first, 4);
    MSG_EXPECT_INTERNAL_ERROR_IN(read_stream(stream), "CDB_RE", "size == (UINT)_map.size()", "h/pdb_stl_sys");
}

// The limit is checked on the stored count alone: 0x3ffffffe passes it (and
// then fails on the bytes left), 0x3fffffff does not; for the node list and
// for the map. Streams without transfer kinds: the netlist's record opens
// right after the root's type name, and a count lies just before the
// collection's first element.
TEST_F(CdbReNetlist, stored_counts_are_checked_against_the_collection_limit) {
    CDB_RE_NETLIST holder;
    holder.create_implicit_leim_map();
    auto& map = const_cast<CDB_RE_IMPLICIT_LEIM_MAP&>(*holder.get_implicit_leim_map());
    map[CDB_ATOM_ITERM_ID(0x5A5A0001u, DB_IPORT_DATAIN, 0)] = 1;
    map[CDB_ATOM_ITERM_ID(0x5A5A0002u, DB_IPORT_DATAIN, 0)] = 2;
    const std::vector<std::uint8_t> stream = write_stream(&holder, false);
    const std::size_t list_count = 16 + std::strlen(typeid(CDB_RE_NETLIST).name()) + 1;
    ASSERT_EQ(stream.at(list_count - 1), PDB_XFR_BEGIN_OBJECT);
    const std::size_t map_count = offset_of(stream, 0x5A5A0001u) - 5;
    ASSERT_EQ(stream.at(map_count + 4), PDB_XFR_BEGIN_OBJECT);
    std::uint32_t stored = 0;
    std::memcpy(&stored, stream.data() + map_count, 4);
    ASSERT_EQ(stored, 2u);

    struct CASE {
        std::uint32_t count;
        const char* message;
    };
    for (const std::size_t at : {list_count, map_count}) {
        for (const CASE c :
             {CASE{0x3FFFFFFFu, "size < PDB_MAX_COLLECTION_SIZE"}, CASE{0x3FFFFFFEu, "does not fit in the"}}) {
            SCOPED_TRACE(std::to_string(at) + ": " + std::to_string(c.count));
            std::vector<std::uint8_t> crafted = stream;
            std::memcpy(crafted.data() + at, &c.count, 4);
            const std::string text = pdb_error_of([&] { read_stream(crafted, false); });
            EXPECT_NE(text.find(c.message), std::string::npos) << text;
            if (c.count == 0x3FFFFFFEu) {
                EXPECT_EQ(text.find("PDB_MAX_COLLECTION_SIZE"), std::string::npos) << text;
            }
        }
    }
}

// A stream damaged at one stored link, id or count of its atoms and
// terminals is refused with the corrupt-archive error naming the archive,
// with or without transfer kinds: nothing is destroyed through a link the
// damage made (an atom holding itself, a terminal held twice), and what a
// failed read made is freed once (the fuzz build checks that none leaks).
TEST_F(CdbReNetlist, streams_damaged_at_a_link_an_id_or_a_count_are_refused) {
    CDB_RE_NETLIST::connect_nodes(re_ram, DB_OPORT_PORTADATAOUT, 1, re_ff_a, DB_IPORT_DATAIN, 0);
    CDB_RE_NETLIST::connect_nodes(re_ram, DB_OPORT_PORTADATAOUT, 0, re_ff_b, DB_IPORT_DATAIN, 0);
    re.recursively_add_nodes_linked_to_re(re_ram);
    re.recursively_add_nodes_linked_to_re(re_ff_a);
    re.recursively_add_nodes_linked_to_re(re_ff_b);
    adopt(re);
    const auto stream_of = [&](bool kinds) { return write_stream(&re, kinds); };
    const std::vector<std::uint8_t> kinds_stream = stream_of(true);
    const std::vector<std::uint8_t> plain_stream = stream_of(false);
    read_stream(kinds_stream);  // as written it reads
    const std::vector<PDB_STREAM_TOKEN> tokens = pdb_stream_tokens(kinds_stream);

    // The records of a class, in stream order, and the tokens of one kind in a record.
    const auto records = [&](const char* record_class) {
        std::vector<std::size_t> out;
        for (const PDB_STREAM_TOKEN& t : tokens) {
            if (t.record != 0 && t.record_class.find(record_class) != std::string::npos &&
                (out.empty() || out.back() != t.record)) {
                out.push_back(t.record);
            }
        }
        return out;
    };
    const auto in_record = [&](std::size_t record, PDB_XFR_KIND kind) {
        std::vector<const PDB_STREAM_TOKEN*> out;
        for (const PDB_STREAM_TOKEN& t : tokens) {
            if (t.record == record && t.kind == kind) out.push_back(&t);
        }
        return out;
    };
    const auto value = [&](const PDB_STREAM_TOKEN* t) { return pdb_peek<std::int32_t>(kinds_stream, t->kinds_at); };
    // The references to terminals an atom's record holds (its slots), in order.
    const auto slots = [&](std::size_t atom) {
        std::vector<const PDB_STREAM_TOKEN*> out;
        for (const PDB_STREAM_TOKEN* t : in_record(atom, PDB_XFR_REF)) {
            if (value(t) != 0) out.push_back(t);
        }
        return out;
    };
    const std::vector<std::size_t> atoms = records("GID_ATOM");
    const std::vector<std::size_t> iterms = records("ITERM_IMPL");
    const std::vector<std::size_t> oterms = records("OTERM_IMPL");
    ASSERT_EQ(atoms.size(), 3u);
    ASSERT_FALSE(slots(atoms[0]).empty());
    ASSERT_FALSE(slots(atoms[1]).empty());
    // A driven input: its source reference (the second) is set.
    const PDB_STREAM_TOKEN* driven_source = nullptr;
    for (const std::size_t t : iterms) {
        const auto refs = in_record(t, PDB_XFR_REF);
        if (refs.size() >= 2 && value(refs[1]) != 0) driven_source = refs[1];
    }
    ASSERT_NE(driven_source, nullptr);
    const PDB_STREAM_TOKEN* fanout_head = nullptr;
    for (const std::size_t t : oterms) {
        const auto refs = in_record(t, PDB_XFR_REF);
        if (refs.size() >= 2 && value(refs[1]) != 0 && fanout_head == nullptr) fanout_head = refs[1];
    }
    ASSERT_NE(fanout_head, nullptr);
    const auto atom_id_of = [&](std::size_t atom) -> const PDB_STREAM_TOKEN* {
        for (const PDB_STREAM_TOKEN* t : in_record(atom, PDB_XFR_INT32)) {
            const std::int32_t v = value(t);
            for (const CDB_ATOM_NODE* a : {ram, ff_a, ff_b}) {
                if (v == static_cast<std::int32_t>(a->get_id())) return t;
            }
        }
        return nullptr;
    };
    ASSERT_NE(atom_id_of(atoms[0]), nullptr);
    ASSERT_NE(atom_id_of(atoms[1]), nullptr);
    const auto node_list_count = [&]() -> const PDB_STREAM_TOKEN* {
        for (const PDB_STREAM_TOKEN& t : tokens) {
            if (t.is_count && t.record_class.find("CDB_RE_NETLIST") != std::string::npos) return &t;
        }
        return nullptr;
    }();
    ASSERT_NE(node_list_count, nullptr);

    const PDB_STREAM_TOKEN* const iterm_node = in_record(iterms.front(), PDB_XFR_REF).front();
    struct ROW {
        std::string what;
        const PDB_STREAM_TOKEN* at;
        std::int64_t set;
        const char* fault;  // the check's words, "" where another check refuses first
    };
    // References inside the terminals' records name objects met before, so
    // changing one leaves the stream's shape intact.
    const std::vector<ROW> rows = {
        {"a terminal that names another atom", iterm_node,
         std::int64_t(value(iterm_node) == std::int32_t(atoms[0]) ? atoms[1] : atoms[0]), "names another node"},
        {"a terminal that names one of the terminals", iterm_node, std::int64_t(iterms.back()), ""},
        {"a driven input without its source", driven_source, 0, "a fanout list is broken"},
        {"a fanout list without its head", fanout_head, 0, "a fanout list is broken"},
        {"two atoms of one atom id", atom_id_of(atoms[1]), value(atom_id_of(atoms[0])), "two atoms name atom id"},
        {"a node list count past its nodes", node_list_count, std::int64_t(value(node_list_count)) + 1, ""},
        {"a node list count short of its nodes", node_list_count, std::int64_t(value(node_list_count)) - 1, ""},
        {"an object number past the objects", iterm_node, 1000, ""},
    };
    for (const ROW& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_NE(row.at, nullptr);
        for (const bool kinds : {true, false}) {
            SCOPED_TRACE(kinds ? "with transfer kinds" : "without transfer kinds");
            std::vector<std::uint8_t> stream = kinds ? kinds_stream : plain_stream;
            ASSERT_TRUE(pdb_change_value(stream, kinds ? row.at->kinds_at : row.at->plain_at, row.at->size,
                                         [&](std::int64_t) { return row.set; }));
            const std::string text = pdb_error_of([&] { read_stream(stream, kinds); });
            EXPECT_NE(text.find("Persistence archive \"routing\" is corrupt"), std::string::npos) << text;
            EXPECT_NE(text.find(row.fault), std::string::npos) << text;
        }
    }
    // A stream cut short in the middle of each terminal record.
    for (const std::size_t t : iterms) {
        SCOPED_TRACE("cut in record " + std::to_string(t));
        const PDB_STREAM_TOKEN* at = in_record(t, PDB_XFR_REF).back();
        std::vector<std::uint8_t> stream(kinds_stream.begin(),
                                         kinds_stream.begin() + static_cast<std::ptrdiff_t>(at->kinds_at));
        EXPECT_NE(pdb_error_of([&] { read_stream(stream); }).find("is corrupt"), std::string::npos);
    }

    // Slots that a stream can only hold as written: the writer stores the
    // shape it is given, and the shape is put right again after the write.
    CDB_RE_OBJECT* const ff_a_out = re_q(re_ff_a);
    CDB_RE_OBJECT* const ff_b_out = re_q(re_ff_b);
    ASSERT_NE(ff_a_out, nullptr);
    ASSERT_NE(ff_b_out, nullptr);
    const unsigned ff_b_out_at = ff_b_out->get_port_index();
    struct SHAPE {
        const char* what;
        std::function<void()> make;
        std::function<void()> undo;
        const char* fault;
    };
    const SHAPE shapes[] = {
        {"an input slot that holds its own atom", [&] { re_ff_a->set_unordered_input_term(re_ff_a, 4); },
         [&] { re_ff_a->set_unordered_input_term(nullptr, 4); }, "holds itself in a terminal slot"},
        {"an output held by two atoms", [&] { re_ff_b->set_unordered_output_term(ff_a_out, ff_b_out_at); },
         [&] { re_ff_b->set_unordered_output_term(ff_b_out, ff_b_out_at); }, "does not hold together"},
        {"an output in an input slot", [&] { re_ff_a->set_unordered_input_term(ff_b_out, 4); },
         [&] { re_ff_a->set_unordered_input_term(nullptr, 4); }, "of the other direction"},
    };
    ASSERT_EQ(re_ff_a->get_input_term(4), nullptr);
    for (const SHAPE& shape : shapes) {
        SCOPED_TRACE(shape.what);
        for (const bool kinds : {true, false}) {
            shape.make();
            std::vector<std::uint8_t> stream = stream_of(kinds);
            shape.undo();
            const std::string text = pdb_error_of([&] { read_stream(stream, kinds); });
            EXPECT_NE(text.find("Persistence archive \"routing\" is corrupt"), std::string::npos) << text;
            EXPECT_NE(text.find(shape.fault), std::string::npos) << text;
        }
    }
}

// ---------------------------------------------------------------- LEIM search

TEST_F(CdbReNetlist, the_interconnect_before_an_implicit_leim_is_found_upstream) {
    const auto kind = [](int k) { return static_cast<DEV_ELEMENT_ENUM>(k); };
    TEST_WIRE* leim_a = wire(1, kind(43));
    TEST_WIRE* mid = wire(2, kind(5));
    TEST_WIRE* leim_b = wire(3, kind(279));
    TEST_WIRE* near = wire(4, kind(6));
    // ram -> leim_a -> ff_a ; ram -> leim_b -> mid -> near -> ram2
    CDB_RE_NETLIST::connect_nodes(re_ram, DB_OPORT_PORTADATAOUT, 1, leim_a, NO_IPORT, 0);
    CDB_RE_NETLIST::connect_nodes(leim_a, NO_OPORT, 0, re_ff_a, DB_IPORT_DATAIN, 0);
    CDB_RE_NETLIST::connect_nodes(re_ram, DB_OPORT_PORTADATAOUT, 0, leim_b, NO_IPORT, 0);
    CDB_RE_NETLIST::connect_nodes(leim_b, NO_OPORT, 0, mid, NO_IPORT, 0);
    CDB_RE_NETLIST::connect_nodes(mid, NO_OPORT, 0, near, NO_IPORT, 0);
    CDB_RE_NETLIST::connect_nodes(near, NO_OPORT, 0, re_ram2, DB_IPORT_PORTADATAIN, 1);
    CDB_RE_OBJECT* ram2_in1 = re_ram2->get_input_term_by_type(DB_IPORT_PORTADATAIN, 1);

    EXPECT_EQ(cdb_re_find_interconnect_before_implicit_leim(re_d(re_ff_a)), leim_a);  // no walk
    EXPECT_EQ(cdb_re_find_interconnect_before_implicit_leim(ram2_in1), leim_b);
    const CDB_RE_OBJECT* constant = ram2_in1;
    EXPECT_EQ(cdb_re_find_interconnect_before_implicit_leim(constant), leim_b);

    // A walk that reaches an atom, an undriven interconnect or a loop finds none.
    TEST_WIRE* lonely = wire(5, kind(5));
    TEST_WIRE* loop_a = wire(6, kind(5));
    TEST_WIRE* loop_b = wire(7, kind(5));
    CDB_RE_NETLIST::connect_nodes(loop_a, NO_OPORT, 0, loop_b, NO_IPORT, 0);
    CDB_RE_NETLIST::connect_nodes(loop_b, NO_OPORT, 0, loop_a, NO_IPORT, 0);
    TEST_WIRE* after_lonely = wire(8, kind(5));
    CDB_RE_NETLIST::connect_nodes(lonely, NO_OPORT, 0, after_lonely, NO_IPORT, 0);
    TEST_WIRE* after_atom = wire(9, kind(5));
    CDB_RE_NETLIST::connect_nodes(re_ff_b, DB_OPORT_REGOUT, 0, after_atom, NO_IPORT, 0);
    for (CDB_RE_OBJECT* iterm : {after_atom->in(), after_lonely->in(), loop_a->in()}) {
        MSG_EXPECT_INTERNAL_ERROR_IN(cdb_re_find_interconnect_before_implicit_leim(iterm), "CDB_RE",
                                     "A suitable interconnect could not be found", "db/cdb_re/cdb_re_util");
    }

    // Only a driven input terminal is a start.
    TEST_WIRE* tied = wire(10);
    tied->in()->set_vcc();
    for (CDB_RE_OBJECT* object :
         {static_cast<CDB_RE_OBJECT*>(nullptr), re_ram->get_output_term_by_type(DB_OPORT_PORTADATAOUT, 0), lonely->in(),
          tied->in(), static_cast<CDB_RE_OBJECT*>(leim_a)}) {
        MSG_EXPECT_INTERNAL_ERROR_IN(cdb_re_find_interconnect_before_implicit_leim(object), "CDB_RE", "Invalid input",
                                     "db/cdb_re/cdb_re_util");
    }
}

// ---------------------------------------------------------------- stitched network

TEST_F(CdbReNetlist, the_stitched_network_follows_netlist_terminal_and_fanout_order) {
    // re_ram.out1 -> ff_a.d and ram2.in1 directly; re_ram.out0 -> w1 -> w2 (by location) -> ff_b.d
    TEST_WIRE* w1 = wire(31);
    TEST_WIRE* w2 = wire(32, DEV_ELEMENT_H_WIRE, TEST_WIRE::BY_LOCATION);
    CDB_RE_NETLIST::connect_nodes(re_ram, DB_OPORT_PORTADATAOUT, 1, re_ff_a, DB_IPORT_DATAIN, 0);
    CDB_RE_NETLIST::connect_nodes(re_ram, DB_OPORT_PORTADATAOUT, 1, re_ram2, DB_IPORT_PORTADATAIN, 1);
    CDB_RE_NETLIST::connect_nodes(re_ram, DB_OPORT_PORTADATAOUT, 0, w1, NO_IPORT, 0);
    CDB_RE_NETLIST::connect_nodes(w1, NO_OPORT, 0, w2, NO_IPORT, 0);
    CDB_RE_NETLIST::connect_nodes(w2, NO_OPORT, 0, re_ff_b, DB_IPORT_DATAIN, 0);

    // Nothing yet: an empty netlist, then atoms without fanout.
    std::unique_ptr<CDB_RE_STITCHED_NETWORK> empty(cdb_re_create_stitched_network(&re));
    EXPECT_TRUE(empty->empty());
    re.recursively_add_nodes_linked_to_re(re_ff_a);
    re.recursively_add_nodes_linked_to_re(re_ram);
    adopt(re);
    std::unique_ptr<CDB_RE_STITCHED_NETWORK> net(cdb_re_create_stitched_network(&re));
    // Roots in netlist order (ff_a has none), then terminal order: out0 before out1.
    const LISTING expected = {
        {0, CDB_RE_STITCHED_NETWORK_NODE(out0)},
        {1, re_node(31)},
        {2, re_node(32)},
        {3, CDB_RE_STITCHED_NETWORK_NODE(d(ff_b))},
        {0, CDB_RE_STITCHED_NETWORK_NODE(out1)},
        {1, CDB_RE_STITCHED_NETWORK_NODE(d(ff_a))},
        {1, CDB_RE_STITCHED_NETWORK_NODE(in1)},
    };
    EXPECT_EQ(listing(*net), expected);

    // An interconnect without a global id is refused.
    TEST_WIRE* nowhere = wire(33, DEV_ELEMENT_H_WIRE, TEST_WIRE::NO_LOCATION);
    CDB_RE_NETLIST::connect_nodes(re_ff_a, DB_OPORT_REGOUT, 0, nowhere, NO_IPORT, 0);
    MSG_EXPECT_INTERNAL_ERROR(delete cdb_re_create_stitched_network(&re), "CDB_RE", "gid != DEV_ILLEGAL_GLOBAL_ID");
    MSG_EXPECT_INTERNAL_ERROR_IN(cdb_re_create_stitched_network(nullptr), "CDB_RE", "re_netlist != 0",
                                 "db/cdb_re/cdb_re_sys");
}

}  // namespace

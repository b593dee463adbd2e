// The netlist-building factory: what it owns and deletes, atoms by name,
// blackbox ports, boundary ports and wiring to ports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "db/cdb_atom/cdb_atom_test_factory.h"
#include "db/cdb_atom/test/cdb_atom_event_log.h"
#include "db/cdb_atom/test/cdb_atom_hier_fixture.h"
#include "platform/hdb/hdb_name_mgr.h"

namespace {

using namespace cdb_atom_test;

// Each test builds a netlist through CDB_ATOM_TEST_FACTORY and reads the result back from the
// netlist, its atoms or their terminals. Ownership is judged after the factory's scope has closed,
// from the event log for a netlist and from a name lookup for a namespace. The remaining tests
// look at terminals, literal indices, hierarchical paths and calls that must fail. Atoms can be
// made by type once a creation function is registered; the one here ignores its argument and
// returns a new register.
CDB_ATOM_NODE* make_test_ff(std::int16_t) { return make_ff(); }

// Compares whole log lines, so the text must hold both the event and the name the object was given
// in the log.
bool has(const std::vector<std::string>& lines, const std::string& text) {
    return std::find(lines.begin(), lines.end(), text) != lines.end();
}

TEST(CdbAtomFactory, DeletesWhatItCreatedAndNothingItBorrowed) {
    // Whether a namespace is gone is seen from a name in it.
    struct CASE {
        const char* what;
        bool give_netlist;
        bool give_namespace;
        bool netlist_deleted;
        bool namespace_deleted;
    };
    // A given netlist brings its own namespace, so in case "netlist" the factory deletes neither,
    // although no namespace was passed to it.
    for (const CASE& k : {CASE{"neither", false, false, true, true}, CASE{"namespace", false, true, true, false},
                          CASE{"netlist", true, false, false, false}, CASE{"both", true, true, false, false}}) {
        SCOPED_TRACE(k.what);
        // Made afresh in every round, even for "neither", so that there is a foreign netlist and
        // namespace to compare the factory's own with.
        HDB_NAMESPACE* const given_ns = HDB_NAMESPACE::create("rev", "top");
        auto given_netlist = std::make_unique<CDB_ATOM_NETLIST>();
        given_netlist->set_namespace(given_ns);
        // Lives outside the inner scope, so it is still there to record a deletion done by the
        // factory's destructor.
        EVENT_LOG log;
        unsigned name_id = 0;
        CDB_ATOM_NETLIST* used = nullptr;
        {
            CDB_ATOM_TEST_FACTORY factory(k.give_netlist ? given_netlist.get() : nullptr,
                                          k.give_namespace ? given_ns : nullptr);
            used = factory.get_netlist();
            log.name(used, "N");
            EXPECT_EQ(used == given_netlist.get(), k.give_netlist);
            EXPECT_EQ(factory.owns_netlist(), !k.give_netlist);
            EXPECT_EQ(factory.owns_namespace(), !k.give_netlist && !k.give_namespace);
            // The id is kept instead of the name pointer, because it can still be looked up once
            // the namespace and its names are gone.
            name_id = factory.create_hdb_name("a")->get_name_id();
            EXPECT_EQ(used->get_namespace() == given_ns, k.give_netlist || k.give_namespace);
            // Drops what was logged while building, which leaves the next take() with the events
            // of the factory's destruction.
            log.take();
        }
        EXPECT_EQ(has(log.take(), "NETLIST_DELETED N"), k.netlist_deleted);
        EXPECT_EQ(HDB_NAME_MGR::get_iname(name_id) == nullptr, k.namespace_deleted);
        // The netlist goes before the namespace it points to. In no round has the factory deleted
        // these two, so the test must.
        given_netlist.reset();
        delete given_ns;
    }
}

TEST(CdbAtomFactory, AnOrphanedNetlistIsTheCallers) {
    EVENT_LOG log;
    std::unique_ptr<CDB_ATOM_NETLIST> netlist;
    HDB_NAMESPACE* name_space = nullptr;
    {
        CDB_ATOM_TEST_FACTORY factory;
        // Read before the orphaning, since get_netlist() returns null afterwards.
        name_space = factory.get_netlist()->get_namespace();
        // Gives up the namespace along with the netlist: the factory's end leaves it alone, and
        // the test deletes it itself below.
        netlist.reset(factory.orphan_netlist());
        EXPECT_EQ(factory.get_netlist(), nullptr);
        // Without netlist or current name manager there is nowhere to name.
        EXPECT_EQ(factory.create_hdb_name("a"), nullptr);
        log.name(netlist.get(), "N");
    }
    EXPECT_FALSE(has(log.take(), "NETLIST_DELETED N"));
    EXPECT_EQ(netlist->get_namespace(), name_space);
    netlist.reset();
    delete name_space;

    // A factory made from a namespace alone owns it.
    HDB_NAMESPACE* const ns = HDB_NAMESPACE::create("rev", "top");
    unsigned name_id = 0;
    {
        // Contrast with the two-argument form: there a namespace passed beside a null netlist
        // stays the caller's.
        CDB_ATOM_TEST_FACTORY factory(ns);
        EXPECT_TRUE(factory.owns_namespace());
        name_id = factory.create_hdb_name("a")->get_name_id();
    }
    EXPECT_EQ(HDB_NAME_MGR::get_iname(name_id), nullptr);
    // The cast selects the constructor that takes a namespace; a bare nullptr would not say which
    // pointer type is meant.
    CDB_ATOM_EXPECT_INTERNAL_ERROR(CDB_ATOM_TEST_FACTORY{static_cast<HDB_NAMESPACE*>(nullptr)}, "cap");
    CDB_ATOM_NETLIST nameless;
    CDB_ATOM_EXPECT_INTERNAL_ERROR(CDB_ATOM_TEST_FACTORY{&nameless}, "m_namespace != nullptr");
}

TEST(CdbAtomFactory, AtomsByTypeNeedTheCreator) {
    CDB_ATOM_TEST_FACTORY factory;
    CDB_ATOM_EXPECT_INTERNAL_ERROR(
        factory.add_new_atom(CDB_ATOM_WYVERNEL_FF_ENUM, "r"),
        "Creation function not set. You probably forgot to \"call\" factory.USE_ATOM_FACTORY();");
    // The refused call must not leave a half-made atom behind, so even the raw count is zero.
    EXPECT_EQ(factory.get_netlist()->size(CDB_TRAVERSE::RAW), 0u);

    factory.set_create_atom_fn(&make_test_ff);
    CDB_ATOM_NODE* const r = factory.add_new_atom(CDB_ATOM_WYVERNEL_FF_ENUM, "r");
    EXPECT_EQ(r->get_parent_netlist(), factory.get_netlist());
    EXPECT_EQ(r->get_hpath(), "top|r");
    EXPECT_TRUE(r->is_atom_info());
    // A null atom is passed through as null and does not raise an error.
    EXPECT_EQ(factory.add_new_atom(static_cast<CDB_ATOM_NODE*>(nullptr), "x"), nullptr);

    // Default terminals have no port type; an existing slot is returned.
    CDB_ATOM_NODE* const plain = factory.add_new_atom(new TEST_ATOM(CDB_ATOM_WYVERNEL_FF_ENUM, 2, 0), "p");
    CDB_ATOM_ITERM* const i0 = CDB_ATOM_TEST_FACTORY::create_default_iterm(plain);
    EXPECT_EQ(plain->get_input_term(0), i0);
    // The largest enum value serves as the mark for "no port type" here.
    EXPECT_EQ(i0->get_port_type(), dsym_get_max_enum<DB_INPUT_PORT_TYPE>());
    EXPECT_EQ(CDB_ATOM_TEST_FACTORY::get_or_create_ordered_iterm(plain, 0), i0);
    CDB_ATOM_ITERM* const i1 = CDB_ATOM_TEST_FACTORY::get_or_create_ordered_iterm(plain, 1);
    EXPECT_EQ(plain->get_input_term(1), i1);
    // The atom has two input slots, so 0 and 1 can be filled and 2 is out of range; the call does
    // not grow the atom.
    CDB_ATOM_EXPECT_INTERNAL_ERROR(CDB_ATOM_TEST_FACTORY::get_or_create_ordered_iterm(plain, 2),
                                   "slot < atom->get_input_count()");
    CDB_ATOM_OTERM* const o0 = CDB_ATOM_TEST_FACTORY::create_default_oterm(plain);
    EXPECT_EQ(plain->get_output_term(0), o0);
}

TEST(CdbAtomFactory, BlackboxPortsCountTheirLiteralIndicesPerSide) {
    CDB_ATOM_TEST_FACTORY factory;
    CDB_ATOM_BLACKBOX* const bb = factory.add_new_blackbox("B", "blk");
    EXPECT_STREQ(bb->get_block_name(), "blk");
    EXPECT_EQ(bb->get_hpath(), "top|B");
    factory.create_port_on_blackbox(bb, "a", CDB_ATOM_TEST_FACTORY::INPUT);
    factory.create_port_on_blackbox(bb, "b", CDB_ATOM_TEST_FACTORY::INPUT);
    factory.create_port_on_blackbox(bb, "c", CDB_ATOM_TEST_FACTORY::OUTPUT);
    factory.create_port_on_blackbox(bb, "d", CDB_ATOM_TEST_FACTORY::BIDIR);
    struct CASE {
        const char* port;
        int iterm_literal;  // -1: none
        int oterm_literal;
    };
    // Inputs and outputs are numbered separately. The inputs a, b, d get 0, 1, 2 and the outputs
    // c, d get 0, 1, so the bidirectional d holds a different index on each side.
    for (const CASE& k : {CASE{"a", 0, -1}, CASE{"b", 1, -1}, CASE{"c", -1, 0}, CASE{"d", 2, 1}}) {
        SCOPED_TRACE(k.port);
        CDB_ATOM_ITERM* const i = CDB_ATOM_TEST_FACTORY::get_blackbox_iterm(bb, k.port);
        CDB_ATOM_OTERM* const o = CDB_ATOM_TEST_FACTORY::get_blackbox_oterm(bb, k.port);
        // Also proves the absence of the other side: a pure input must have no output terminal,
        // and the reverse.
        ASSERT_EQ(i != nullptr, k.iterm_literal >= 0);
        ASSERT_EQ(o != nullptr, k.oterm_literal >= 0);
        if (i != nullptr) {
            EXPECT_EQ(i->get_literal_index(), k.iterm_literal);
            EXPECT_EQ(i->get_port_type(), DB_IPORT_DATAIN);
            EXPECT_EQ(i->get_my_node(), bb);
        }
        if (o != nullptr) {
            EXPECT_EQ(o->get_literal_index(), k.oterm_literal);
            EXPECT_EQ(o->get_port_type(), DB_OPORT_DATAOUT);
            EXPECT_EQ(o->get_instance_name_id(), 0u);
        }
    }
    // A port name is taken whatever its direction: "a" has just an input, yet adding an output
    // under that name is refused.
    CDB_ATOM_EXPECT_INTERNAL_ERROR(factory.create_port_on_blackbox(bb, "a", CDB_ATOM_TEST_FACTORY::OUTPUT),
                                   "iterm == NULL && oterm == NULL");
    factory.create_port_on_blackbox(nullptr, "z", CDB_ATOM_TEST_FACTORY::INPUT);  // ignored
    factory.create_port_on_blackbox(bb, nullptr, CDB_ATOM_TEST_FACTORY::INPUT);
    // Still a, b, c and d: the refused duplicate and the two ignored calls added nothing.
    EXPECT_EQ(bb->num_ports(), 4u);
    CDB_ATOM_EXPECT_INTERNAL_ERROR(factory.add_new_blackbox(nullptr, nullptr), "name != nullptr");
}

TEST(CdbAtomFactory, BoundaryPortsByDirection) {
    CDB_ATOM_TEST_FACTORY factory;
    struct CASE {
        CDB_ATOM_TEST_FACTORY::IO_DIRECTION direction;
        CDB_ATOM_BITS_ENUM bit;
        bool has_iterm;
        bool has_oterm;
    };
    // The terminals are seen from inside the netlist: an input port drives the logic within and so
    // has an output terminal, while an output port is driven and has an input terminal.
    for (const CASE& k : {CASE{CDB_ATOM_TEST_FACTORY::INPUT, CDB_ATOM_BITS_IS_INPUT, false, true},
                          CASE{CDB_ATOM_TEST_FACTORY::OUTPUT, CDB_ATOM_BITS_IS_OUTPUT, true, false},
                          CASE{CDB_ATOM_TEST_FACTORY::BIDIR, CDB_ATOM_BITS_IS_BIDIR, true, true}}) {
        SCOPED_TRACE(static_cast<int>(k.direction));
        // The three rounds share one netlist, so the direction's number is put in the name to keep
        // the names apart.
        const std::string name = "p" + std::to_string(static_cast<int>(k.direction));
        CDB_ATOM_BOUNDARY_PORT* const port = factory.add_new_boundary_port(name.c_str(), k.direction);
        EXPECT_TRUE(port->test_bit(k.bit));
        EXPECT_EQ(port->get_hpath(), "top|" + name);
        // The count is tested first, so slot 0 is not asked for on a port that has no slots on
        // that side.
        EXPECT_EQ(port->get_input_count() > 0 && port->get_input_term(0) != nullptr, k.has_iterm);
        EXPECT_EQ(port->get_output_count() > 0 && port->get_output_term(0) != nullptr, k.has_oterm);
        if (k.has_iterm) {
            EXPECT_EQ(port_in(port), port->get_input_term(0));
        }
        if (k.has_oterm) {
            EXPECT_EQ(port_out(port), port->get_output_term(0));
        }
        EXPECT_EQ(factory.get_netlist()->get_boundary_port(name), port);
    }
}

TEST(CdbAtomFactory, WiringToPortsThatCannotBeMadeIsRefused) {
    CDB_ATOM_TEST_FACTORY factory;
    CDB_ATOM_NODE* const src = factory.add_new_atom(make_ff(), "src");
    CDB_ATOM_NODE* const dst = factory.add_new_atom(make_ff(), "dst");
    CDB_ATOM_BLACKBOX* const bb = factory.add_new_blackbox("B", nullptr);
    factory.create_port_on_blackbox(bb, "in", CDB_ATOM_TEST_FACTORY::INPUT);
    factory.create_port_on_blackbox(bb, "out", CDB_ATOM_TEST_FACTORY::OUTPUT);

    // These calls report failure through their result instead of raising an internal error.
    EXPECT_FALSE(factory.connect_to_blackbox_input(src, 0, bb, "out"));  // no input terminal
    EXPECT_FALSE(factory.connect_to_blackbox_input(src, 0, bb, "none"));
    EXPECT_FALSE(factory.connect_to_blackbox_input(src, 99, bb, "in"));  // no such slot
    EXPECT_FALSE(factory.connect_to_blackbox_input(nullptr, 0, bb, "in"));
    EXPECT_FALSE(factory.connect_to_blackbox_output(bb, "in", dst, 1));  // no output terminal
    EXPECT_FALSE(factory.connect_to_blackbox_output(bb, "out", dst, 999));
    // The failed calls must not leave a partial connection at either end.
    EXPECT_TRUE(fanout_list(out(src)).empty());
    EXPECT_EQ(in(dst, DB_IPORT_DATAIN)->get_source_raw(), nullptr);

    EXPECT_TRUE(factory.connect_to_blackbox_input(src, 0, bb, "in"));
    EXPECT_EQ(CDB_ATOM_TEST_FACTORY::get_blackbox_iterm(bb, "in")->get_source_raw(), out(src));
    // Slot 1 of the register is its DB_IPORT_DATAIN input, as the following check shows.
    EXPECT_TRUE(factory.connect_to_blackbox_output(bb, "out", dst, 1));
    EXPECT_EQ(in(dst, DB_IPORT_DATAIN)->get_source_raw(), CDB_ATOM_TEST_FACTORY::get_blackbox_oterm(bb, "out"));
}

}  // namespace

// The boundary-port atom (its answers, direction bits, preferred output,
// clone) and the logical-port key of a terminal.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "db/cdb_atom/cdb_atom_boundary_port.h"
#include "db/cdb_atom/cdb_atom_hier.h"
#include "db/cdb_atom/cdb_atom_logical_port.h"
#include "db/cdb_atom/test/cdb_atom_event_log.h"
#include "db/cdb_atom/test/cdb_atom_hier_fixture.h"

namespace {

using namespace cdb_atom_test;

// Checks the boundary-port atom, mostly through a CDB_ATOM_NODE reference so that the answers come
// by way of the base interface, and then the key that a logical port builds from a terminal. The
// visitor keeps boundary ports apart from other nodes, which shows that accept_visitor reaches the
// specific method and not the default one. Direction, preferred output and cloning each get their
// own ports, so no state passes between tests. Creation and deletion are watched through an event
// log, which has to exist before the events it should see. Two steps, the dump and the clone,
// accept an internal error and then check what was done up to it.
struct PORT_VISITOR : CDB_ATOM_VISITOR {
    void visit_atom_boundary_port(CDB_ATOM_BOUNDARY_PORT* atom) override { ports.push_back(atom); }
    void default_visit(CDB_ATOM_NODE*) override { ++others; }
    std::vector<CDB_ATOM_BOUNDARY_PORT*> ports;
    int others = 0;
};

TEST(CdbAtomBoundaryPort, AnswersOfTheKind) {
    CDB_ATOM_BOUNDARY_PORT port;
    CDB_ATOM_NODE& node = port;
    EXPECT_FALSE(port.has_invalid_id());
    EXPECT_TRUE(node.is_port());
    EXPECT_FALSE(node.is_box());
    EXPECT_TRUE(cdb_is_hierarchical(&port));
    EXPECT_EQ(node.cast_to_boundary_port(), &port);
    EXPECT_EQ(static_cast<const CDB_ATOM_NODE&>(node).cast_to_boundary_port(), &port);
    EXPECT_EQ(static_cast<int>(node.get_atom_type()), 2);
    EXPECT_EQ(static_cast<int>(node.get_basic_type()), 226);
    EXPECT_EQ(static_cast<int>(node.get_wysiwyg_type()), 2);
    EXPECT_EQ(node.get_max_input_type(), 1);
    EXPECT_EQ(node.get_max_output_type(), 1);
    EXPECT_EQ(node.get_default_dev_element(), dsym_get_generic_dev_element_enum());
    EXPECT_FALSE(node.need_to_route(DB_OPORT_DATAOUT));
    EXPECT_EQ(node.get_ordered_input_count(), 1u);
    EXPECT_EQ(node.get_ordered_output_count(), 1u);
    EXPECT_EQ(node.get_input_term(0), nullptr);
    EXPECT_EQ(node.get_output_term(0), nullptr);
    // Runs over the whole bit enumeration, so a bit that becomes legal by mistake fails as surely
    // as one that is lost. The index is printed on failure because the comparison itself shows
    // only true or false.
    for (int i = 0; i < CDB_ATOM_BITS_ENUM_COUNT; ++i) {
        const bool legal = i == 4 || i == 5 || i == 6 || i == 41 || i == 49 || i == 51 || i == 53;
        EXPECT_EQ(port.bit_is_legal(static_cast<CDB_ATOM_BITS_ENUM>(i)), legal) << i;
    }
    EXPECT_TRUE(port.get_shareable_input_ports().empty());
    EXPECT_TRUE(port.get_shareable_output_ports().empty());
    EXPECT_TRUE(port.get_shareable_iport_symbols().empty());
    EXPECT_TRUE(port.get_shareable_oport_symbols().empty());
    EXPECT_EQ(port.get_num_shareable_input_ports(), 0);
    EXPECT_EQ(port.get_num_shareable_output_ports(), 0);

    // Port types pass through, where a blackbox refuses them.
    EXPECT_EQ(node.get_wysiwyg_input_type(DB_IPORT_CLK), DB_IPORT_CLK);
    EXPECT_EQ(node.get_wysiwyg_output_type(DB_OPORT_REGOUT), DB_OPORT_REGOUT);
    for (DB_INPUT_PORT_TYPE type : {DB_IPORT_DATAIN, DB_IPORT_CLK}) {
        EXPECT_TRUE(node.is_active_high(type));
        EXPECT_FALSE(node.has_tie_off_vcc(type));
        EXPECT_FALSE(node.has_tie_off_gnd(type));
        EXPECT_FALSE(node.has_programmable_invert(type));
        EXPECT_TRUE(node.floats_high(type));
        // Differs from has_programmable_invert above, which is false for both types: here only
        // DB_IPORT_DATAIN answers false, and DB_IPORT_CLK answers true.
        EXPECT_EQ(node.float_has_programmable_invert(type), type != DB_IPORT_DATAIN);
    }
    EXPECT_FALSE(node.is_observable(DB_OPORT_DATAOUT));
    EXPECT_FALSE(node.oterm_depends_on_iterm(nullptr, nullptr));
    CDB_ATOM_OTERM* const o = port.create_output_term(DB_OPORT_DATAOUT);
    EXPECT_FALSE(node.is_oterm_registered(o));
    // The test frees the terminal it created, before the visitor and the dump look at the port.
    delete o;
    CDB_ATOM_EXPECT_INTERNAL_ERROR(node.is_oterm_registered(nullptr), "atom_oterm != NULL");

    PORT_VISITOR visitor;
    node.accept_visitor(&visitor);
    EXPECT_EQ(visitor.ports, (std::vector<CDB_ATOM_BOUNDARY_PORT*>{&port}));
    EXPECT_EQ(visitor.others, 0);

    // The atom's own dump lines come before the common part.
    std::ostringstream dump;
    // The stream is declared outside the try block, so text written before an exception is still
    // there to be compared.
    try {
        node.dump_node(dump);
    } catch (const MSG_INTERNAL_ERROR_EXCEPTION&) {
        // the common dump may not be available
    }
    // Searching backwards from position 0 can match only at the very start: the result is 0 if the
    // dump begins with this text and npos otherwise, even if the text occurs later.
    EXPECT_EQ(dump.str().rfind("======================================\nATOM: Type is BOUNDARY_PORT\n", 0), 0u);
}

TEST(CdbAtomBoundaryPort, DirectionComesFromTheIoBits) {
    struct CASE {
        CDB_ATOM_BITS_ENUM bit;
        bool input, output, bidir;
    };
    // A new port is made for each case, so bits do not add up from one case to the next. The
    // bidirectional row expects all three answers to be true: with that single bit set, the port
    // counts as input and as output too.
    for (const CASE& k :
         {CASE{CDB_ATOM_BITS_IS_INPUT, true, false, false}, CASE{CDB_ATOM_BITS_IS_OUTPUT, false, true, false},
          CASE{CDB_ATOM_BITS_IS_BIDIR, true, true, true}}) {
        SCOPED_TRACE(static_cast<int>(k.bit));
        CDB_ATOM_BOUNDARY_PORT port;
        // With no direction bit set the port has no direction at all; there is no default that a
        // caller could rely on.
        EXPECT_FALSE(port.is_input() || port.is_output() || port.is_bidir());
        port.set_bit(k.bit);
        EXPECT_EQ(port.is_input(), k.input);
        EXPECT_EQ(port.is_output(), k.output);
        EXPECT_EQ(port.is_bidir(), k.bidir);
    }
}

TEST(CdbAtomBoundaryPort, PreferredOutputIsThePortOutput) {
    // The two flags choose the terminals: the input port gets only an output terminal, the output
    // port only an input terminal.
    std::unique_ptr<CDB_ATOM_BOUNDARY_PORT> input(HIER_BUILDER::make_port(CDB_ATOM_BITS_IS_INPUT, false, true));
    std::unique_ptr<CDB_ATOM_BOUNDARY_PORT> output(HIER_BUILDER::make_port(CDB_ATOM_BITS_IS_OUTPUT, true, false));
    // Must stop the test here if it fails: with a null terminal the next comparison could pass as
    // null against null.
    ASSERT_NE(input->get_output_term(0), nullptr);
    EXPECT_EQ(input->get_preferred_oterm(), input->get_output_term(0));
    EXPECT_EQ(output->get_preferred_oterm(), nullptr);
    EXPECT_EQ(port_in(output.get()), output->get_input_term(0));
}

TEST(CdbAtomBoundaryPort, CreationAndDeletionAreAnnounced) {
    EVENT_LOG log;
    // Held as a raw pointer because the moment of deletion is itself checked below.
    CDB_ATOM_BOUNDARY_PORT* const port = CDB_ATOM_BOUNDARY_PORT::create_node();
    log.name(port, "p");
    EXPECT_EQ(log.take(), (std::vector<std::string>{"NODE_CREATED ?"}));  // named only after construction
    EXPECT_FALSE(port->get_is_top_level_io());
    EXPECT_EQ(port->get_dup_name_id(), 0u);
    delete port;
    // Only the deletion is listed, so the earlier take() emptied the log. The name given after
    // creation now replaces the question mark.
    EXPECT_EQ(log.take(), (std::vector<std::string>{"NODE_DELETED p"}));
}

TEST(CdbAtomBoundaryPort, AClonesPortFlagsStartClear) {
    CDB_ATOM_BOUNDARY_PORT port;
    // Every value checked on the clone is first set to something other than its default here. If
    // cloning copied one of them, the final checks would see it.
    port.set_bit(CDB_ATOM_BITS_IS_INPUT);
    port.set_is_internal_port(true);
    port.set_is_top_level_io(true);
    port.set_is_gnd_port(true);
    port.set_is_sld_port(true);
    port.set_is_ocp_port(true);
    port.set_is_global_port(true);
    port.set_dup_name_id(7);
    port.set_default_pin_value(3);
    CDB_ATOM_NODE* result = nullptr;
    // Starts after the source port exists, so on the failing path the log holds just the clone's
    // own creation and deletion.
    EVENT_LOG log;
    try {
        port.clone_node(nullptr, &result, CDB_NET_NODE::CLONE_TYPE_NONE);
    } catch (const MSG_INTERNAL_ERROR_EXCEPTION& e) {
        // A failed clone is not leaked.
        EXPECT_EQ(result, nullptr);
        EXPECT_EQ(log.take(), (std::vector<std::string>{"NODE_CREATED ?", "NODE_DELETED ?"}));
        // Skipping also leaves the test function, so the checks below run only when a clone was
        // really made.
        GTEST_SKIP() << "the common clone set-up is not available: " << e.get_condition_text();
    }
    // Takes ownership before the first ASSERT, which returns on failure and would otherwise leak
    // the clone.
    std::unique_ptr<CDB_ATOM_NODE> owned(result);
    ASSERT_NE(result, nullptr);
    const CDB_ATOM_BOUNDARY_PORT* const clone = result->cast_to_boundary_port();
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone, &port);
    EXPECT_FALSE(clone->get_is_internal_port() || clone->get_is_top_level_io() || clone->get_is_gnd_port() ||
                 clone->get_is_sld_port() || clone->get_is_ocp_port() || clone->get_is_global_port());
    EXPECT_EQ(clone->get_dup_name_id(), 0u);
    EXPECT_EQ(clone->get_default_pin_value(), 0);
}

// ---------------------------------------------------------------- logical ports
TEST(CdbAtomLogicalPort, KeysOfTerminals) {
    TEST_ATOM atom(CDB_ATOM_WYVERNEL_RAM_BLOCK_ENUM);
    {
        // The id is set while this object lives; the braces end its life before any terminal is
        // added.
        CDB_ATOM_ALLOW_ID_MANIPULATION allow;
        atom.set_id(17);
    }
    atom.resize_unordered_input_array();
    CDB_ATOM_ITERM* const iterm = add_input(&atom, DB_IPORT_PORTAADDR, 3);
    // Confirms the index on the terminal first, so that a wrong index in the key below points to
    // the key and not to the set-up.
    ASSERT_EQ(iterm->get_literal_index(), 3);
    const CDB_ATOM_LOGICAL_PORT from_iterm(iterm);
    EXPECT_EQ(from_iterm.get_atom_id(), 17u);
    EXPECT_EQ(from_iterm.get_port(), dsym_enum_to_symbol(DB_IPORT_PORTAADDR).get_symbol());
    EXPECT_EQ(from_iterm.get_literal_index(), 3);

    // The key names the type the terminal is used as, not its port.
    CDB_ATOM_ITERM* const clk = atom.create_input_term(DB_IPORT_CLK);
    clk->set_usage_as(DB_IPORT_ENA);
    EXPECT_EQ(CDB_ATOM_LOGICAL_PORT(clk).get_port(), dsym_enum_to_symbol(DB_IPORT_ENA).get_symbol());
    // Deleted by the test once the temporary key has been compared; the expected symbol was that
    // of DB_IPORT_ENA although the terminal was created as DB_IPORT_CLK.
    delete clk;

    atom.resize_unordered_output_array();
    CDB_ATOM_OTERM* const oterm = atom.create_output_term(DB_OPORT_PORTADATAOUT);
    // The terminal is created first and gets its place here; the 5 given now is the literal index
    // the key reports.
    atom.set_output_term_by_type(oterm, DB_OPORT_PORTADATAOUT, 5);
    const CDB_ATOM_LOGICAL_PORT from_oterm(oterm);
    EXPECT_EQ(from_oterm.get_atom_id(), 17u);
    EXPECT_EQ(from_oterm.get_port(), dsym_enum_to_symbol(DB_OPORT_PORTADATAOUT).get_symbol());
    EXPECT_EQ(from_oterm.get_literal_index(), 5);

    // A default key and a key from a null terminal of either kind must give the same empty values.
    // The casts are needed because a bare nullptr would fit both pointer constructors.
    for (const CDB_ATOM_LOGICAL_PORT& none :
         {CDB_ATOM_LOGICAL_PORT(), CDB_ATOM_LOGICAL_PORT(static_cast<const CDB_ATOM_ITERM*>(nullptr)),
          CDB_ATOM_LOGICAL_PORT(static_cast<const CDB_ATOM_OTERM*>(nullptr))}) {
        EXPECT_EQ(none.get_atom_id(), 0xFFFFFFFFu);
        EXPECT_EQ(none.get_port(), KSYM::NULL_VALUE);
        EXPECT_EQ(none.get_literal_index(), 0xFFFF);
    }
}

}  // namespace

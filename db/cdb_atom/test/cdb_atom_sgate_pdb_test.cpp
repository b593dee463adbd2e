// An atom netlist whose atoms hold synthesis gates, stored and read back:
// the gates come back in their atoms' gate lists with their terminals, their
// connections, their tie-offs, names and settings, the gate inputs that stand
// for atom inputs, and the atom outputs that stand for gate outputs.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

#include "db/cdb_atom/test/cdb_atom_test_atoms.h"
#include "platform/hdb/hdb_instance_name.h"
#include "platform/hdb/hdb_namespace.h"
#include "platform/msg/velmora_error.h"
#include "platform/pdb/pdb_archive.h"
#include "platform/pdb/pdb_errc.h"
#include "platform/pdb/pdb_thunk.h"
#include "platform/pdb/test/pdb_round_trip.h"
#include "platform/sgate/cdb_sgate_pdb.h"

using namespace cdb_atom_test;

namespace {

using CDB_SEGMENT = PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>;

std::vector<std::uint8_t> write_stream(CDB_ATOM_NETLIST* root) {
    // Keeping the bytes, rather than going straight to the copy, allows two streams to be compared
    // with each other later.
    return pdb_write_root<CDB_SEGMENT>(root, true, "gates");
}
CDB_ATOM_NETLIST* read_stream(const std::vector<std::uint8_t>& bytes) {
    // The caller receives ownership and has to delete the netlist.
    return pdb_read_root<CDB_SEGMENT, CDB_ATOM_NETLIST>(bytes, true, "gates").release();
}

TEST(CdbAtomSgatePdb, GatesInsideAtomsComeBackWithTheirConnections) {
    // Declared first, so it outlives both netlists: gates that are read back point to the very
    // name objects created here.
    std::unique_ptr<HDB_NAMESPACE> ns{HDB_NAMESPACE::create("rev", "top")};
    HDB_INSTANCE_NAME* lut_name = HDB_INSTANCE_NAME::create_name(ns->get_action_pt_tree(), "lut", 0, 0xFFFFFFFFu,
                                                                 ns->get_source_components(), true);

    // ff: d -> [lut: in0 = d, in1 tied to ground] -> [reg] -> q
    auto netlist = std::make_unique<CDB_ATOM_NETLIST>();
    // Neither the atom nor its gates are deleted in this test. add_node puts the atom in the
    // netlist, and set_containing_atom puts the gates in the atom's list.
    auto* ff = new STORED_ATOM(TEST_ATOM_NEW{}, CDB_ATOM_WYVERNEL_FF_ENUM);
    netlist->add_node(ff);
    CDB_ATOM_ITERM* const d = add_input(ff, DB_IPORT_DATAIN);
    CDB_ATOM_OTERM* const q = ff->create_output_term(DB_OPORT_REGOUT);
    ff->set_output_term_by_type(q, DB_OPORT_REGOUT, 0);
    auto* lut = new CDB_SGATE_NODE(CDB_SGATE_TYPE_WYSIWYG, 3, 1);
    auto* reg = new CDB_SGATE_NODE(CDB_SGATE_TYPE_REGISTER, 1, 1);
    // The order of these two calls is the order of the gate list, on which the lookups after
    // reading depend: the lut first, then the register.
    lut->set_containing_atom(ff);
    reg->set_containing_atom(ff);
    // This maps the gate input to the atom input and is no gate-level connection, which is why
    // is_connected() is false for it after reading.
    lut->get_input(0)->set_parent_input(d);
    lut->get_input(1)->set_gnd();
    lut->remove_input(2);  // an empty slot
    lut->set_instance_name(lut_name);
    lut->set_temporary_name(true);
    lut->set_bit_set({0xDEADBEEFu, 7u});
    lut->set_flags(CDB_SGATE_NODE::MARK_BIT_28);
    reg->set_cam_flag(CDB_CAM_REG_MATCH_FOUND);
    // The one connection between two gates; it has to be rebuilt from both sides, as source of the
    // input and as fanout of the output.
    reg->get_input(0)->insert_fanin(lut->get_output(0));
    reg->get_output(0)->invert();
    reg->get_output(0)->set_instance_name(lut_name);
    q->set_child_output(reg->get_output(0));

    // The original stays alive, since its stream is compared with that of the copy below.
    std::unique_ptr<CDB_ATOM_NETLIST> copy(read_stream(write_stream(netlist.get())));
    ASSERT_EQ(copy->get_node_list().size(), 1u);
    CDB_ATOM_NODE* const atom = copy->get_node_list().front();
    const CDB_ATOM_NODE::GATE_LIST gates = atom->get_gate_list();
    ASSERT_EQ(gates.size(), 2u);
    CDB_SGATE_NODE* const rlut = gates.front();
    CDB_SGATE_NODE* const rreg = *std::next(gates.begin());
    for (CDB_SGATE_NODE* gate : gates) EXPECT_EQ(gate->get_containing_atom(), atom);

    EXPECT_EQ(rlut->get_type(), CDB_SGATE_TYPE_WYSIWYG);
    ASSERT_EQ(rlut->get_input_count(), 3u);
    EXPECT_EQ(rlut->get_input(0)->get_parent_input(), in(atom, DB_IPORT_DATAIN));
    EXPECT_EQ(rlut->get_input(0)->get_node(), rlut);
    EXPECT_FALSE(rlut->get_input(0)->is_connected());
    EXPECT_TRUE(rlut->get_input(1)->is_connected());
    // A ground tie is kept as a connected input without a source, with the inversion set.
    EXPECT_TRUE(rlut->get_input(1)->is_inverted());
    EXPECT_EQ(rlut->get_input(1)->get_source(), nullptr);
    // The emptied slot still counts, so the gate reports three inputs and the third one is null.
    EXPECT_EQ(rlut->get_input(2), nullptr);
    EXPECT_EQ(rlut->get_instance_name(), lut_name);
    EXPECT_TRUE(rlut->has_temporary_name());
    EXPECT_EQ(rlut->get_bit_set(), (std::vector<std::uint32_t>{0xDEADBEEFu, 7u}));
    EXPECT_EQ(rlut->get_flags(), CDB_SGATE_NODE::MARK_BIT_28);

    EXPECT_EQ(rreg->get_type(), CDB_SGATE_TYPE_REGISTER);
    EXPECT_EQ(rreg->get_cam_flag(), CDB_CAM_REG_MATCH_FOUND);
    CDB_SGATE_OTERM* const lut_out = rlut->get_output(0);
    EXPECT_EQ(rreg->get_input(0)->get_source(), lut_out);
    // With a single sink, both ends of the fanout list must point to the same input.
    EXPECT_EQ(lut_out->get_first_fanout(), rreg->get_input(0));
    EXPECT_EQ(lut_out->get_last_fanout(), rreg->get_input(0));
    EXPECT_TRUE(rreg->get_output(0)->is_inverted());
    EXPECT_EQ(rreg->get_output(0)->get_instance_name(), lut_name);
    EXPECT_EQ(rreg->get_output(0)->get_port_index(), 0u);
    // The atom output stands for the register gate's output again.
    EXPECT_EQ(atom->get_output_term(0)->get_child_output(), rreg->get_output(0));
    // The mappings are also followed backwards, from gate output to atom output and from atom
    // input to gate input.
    EXPECT_EQ(atom->get_parent_oterm(rreg->get_output(0)), atom->get_output_term(0));
    EXPECT_EQ(atom->get_child_iterm(in(atom, DB_IPORT_DATAIN)), rlut->get_input(0));

    // The copy stores the same stream again.
    EXPECT_EQ(write_stream(copy.get()), write_stream(netlist.get()));
    // Gates still work after the read: reconnecting keeps the lists sound.
    rreg->get_input(0)->disconnect_from_source(CDB_SGATE_ITERM::CONNECT_STATE_VCC);
    // The register was the only sink, so its removal must leave an empty list.
    EXPECT_EQ(lut_out->get_first_fanout(), nullptr);
}

// The gate level reaches the atom classes' storage entries through a table of pointers, which must
// be filled in without any call from this test.
TEST(CdbAtomSgatePdb, TheAtomLibraryInstallsItsEntriesForTheGateLevel) {
    const CDB_SGATE_ATOM_PDB_HOOKS* const hooks = cdb_sgate_get_atom_pdb_hooks();
    ASSERT_NE(hooks, nullptr);
    // Addresses are compared, so the table has to refer to the atom classes' own thunks and not to
    // copies.
    EXPECT_EQ(hooks->m_atom_node_thunk, &CDB_ATOM_NODE::s_thunk);
    EXPECT_EQ(hooks->m_atom_iterm_thunk, &CDB_ATOM_ITERM::s_thunk);
    EXPECT_EQ(hooks->m_atom_oterm_thunk, &CDB_ATOM_OTERM::s_thunk);
}

}  // namespace

// Tests of the stored form of the gate-level netlist and of the register
// records, on their own (no atom library in this process): a small gate
// graph and the records come back whole; a link to an atom cannot be stored
// without the atom library's entries.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/msg/velmora_error.h"
#include "platform/pdb/pdb_archive.h"
#include "platform/pdb/pdb_errc.h"
#include "platform/pdb/pdb_thunk.h"
#include "platform/pdb/test/pdb_round_trip.h"
#include "platform/sgate/cdb_sgate_node.h"
#include "platform/sgate/cdb_sgate_pdb.h"
#include "platform/sgate/cdb_sgate_registers.h"

namespace {

using SEG = PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>;

template <class T>
std::vector<std::uint8_t> write_stream(T* root, bool kinds) {
    return pdb_write_root<SEG>(root, kinds, "gates");
}
template <class T>
T* read_stream(const std::vector<std::uint8_t>& bytes, bool kinds) {
    return pdb_read_root<SEG, T>(bytes, kinds, "gates").release();
}

std::vector<const CDB_SGATE_ITERM*> members(const CDB_SGATE_OTERM* oterm) {
    std::vector<const CDB_SGATE_ITERM*> result;
    for (const CDB_SGATE_ITERM* i = oterm->get_first_fanout(); i != nullptr; i = i->get_next_fanout()) {
        result.push_back(i);
    }
    return result;
}

TEST(CdbSgatePdb, AGateGraphComesBackWithItsFanoutListsAndStates) {
    for (bool kinds : {false, true}) {
        SCOPED_TRACE(kinds);
        // sink (root): in0 <- src.out0, in1 <- src.out0, in2 VCC inverted (= GND), in3 unconnected, in4 empty
        CDB_SGATE_NODE src(CDB_SGATE_TYPE_BUFFER, 1, 2);
        CDB_SGATE_NODE sink(CDB_SGATE_TYPE_SELECT, 5, 1);
        sink.get_input(0)->insert_fanin(src.get_output(0));
        sink.get_input(1)->insert_fanin(src.get_output(0));
        sink.get_input(2)->set_gnd();
        sink.get_input(3)->invert();
        sink.get_input(3)->set_flags(0x30);
        sink.remove_input(4);
        src.get_output(1)->invert();
        src.get_output(1)->set_temporary_name(true);
        src.get_input(0)->insert_fanin(sink.get_output(0));  // a loop back

        std::unique_ptr<CDB_SGATE_NODE> copy(read_stream<CDB_SGATE_NODE>(write_stream(&sink, kinds), kinds));
        ASSERT_EQ(copy->get_input_count(), 5u);
        CDB_SGATE_OTERM* const out0 = copy->get_input(0)->get_source();
        ASSERT_NE(out0, nullptr);
        // The source gate was made for the reference; nothing owns it but this test.
        std::unique_ptr<CDB_SGATE_NODE> copy_src(out0->get_node());
        EXPECT_EQ(copy_src->get_type(), CDB_SGATE_TYPE_BUFFER);
        EXPECT_EQ(copy_src->get_output(0), out0);
        EXPECT_EQ(members(out0), (std::vector<const CDB_SGATE_ITERM*>{copy->get_input(0), copy->get_input(1)}));
        EXPECT_EQ(out0->get_last_fanout(), copy->get_input(1));
        EXPECT_TRUE(copy->get_input(2)->is_connected());
        EXPECT_TRUE(copy->get_input(2)->is_inverted());
        EXPECT_FALSE(copy->get_input(3)->is_connected());
        EXPECT_TRUE(copy->get_input(3)->is_inverted());
        EXPECT_EQ(copy->get_input(3)->get_flags(), 0x30u);
        EXPECT_EQ(copy->get_input(4), nullptr);
        EXPECT_TRUE(copy_src->get_output(1)->is_inverted());
        EXPECT_TRUE(copy_src->get_output(1)->has_temporary_name());
        EXPECT_EQ(copy_src->get_input(0)->get_source(), copy->get_output(0));
        EXPECT_EQ(copy->get_containing_atom(), nullptr);
        EXPECT_EQ(copy->get_instance_name(), nullptr);
        // Undoing the loop first lets either gate go first.
        copy_src->get_input(0)->disconnect_from_source(CDB_SGATE_ITERM::CONNECT_STATE_UNCONNECTED);
        src.get_input(0)->disconnect_from_source(CDB_SGATE_ITERM::CONNECT_STATE_UNCONNECTED);
    }
}

TEST(CdbSgatePdb, RegisterRecordsComeBack) {
    CDB_SGATE_COMPATIBLE_REGISTERS registers;
    registers.set_info(4, 1, 2);
    registers.set_info(9, 1, 3);
    registers.set_info(4, 5, 6);  // replaced
    std::unique_ptr<CDB_SGATE_COMPATIBLE_REGISTERS> copy(
        read_stream<CDB_SGATE_COMPATIBLE_REGISTERS>(write_stream(&registers, true), true));
    ASSERT_EQ(copy->get_infos().size(), 2u);
    EXPECT_EQ(copy->find_info(4)->set_id, 5);
    EXPECT_EQ(copy->find_info(4)->chain_id, 6);
    EXPECT_EQ(copy->find_info(9)->chain_id, 3);
    EXPECT_EQ(copy->find_info(1), nullptr);

    for (unsigned bits = 0; bits < 4; ++bits) {
        CDB_SGATE_HIGH_SPEED_REGISTER reg;
        reg.m_is_high_speed_destination = bits & 1u;
        reg.m_is_high_speed_source = bits >> 1;
        std::unique_ptr<CDB_SGATE_HIGH_SPEED_REGISTER> back(
            read_stream<CDB_SGATE_HIGH_SPEED_REGISTER>(write_stream(&reg, true), true));
        EXPECT_EQ(back->m_is_high_speed_destination, bits & 1u);
        EXPECT_EQ(back->m_is_high_speed_source, bits >> 1);
    }
    CDB_SGATE_MAST_REPORT report;
    report.m_name = "Registers Removed";
    report.m_rows = {{"reg_a", "stuck at GND"}, {}, {"reg_b"}};
    std::unique_ptr<CDB_SGATE_MAST_REPORT> table(read_stream<CDB_SGATE_MAST_REPORT>(write_stream(&report, true), true));
    EXPECT_EQ(table->m_name, report.m_name);
    EXPECT_EQ(table->m_rows, report.m_rows);

    EXPECT_EQ(CDB_SGATE_MAST_REPORT::s_thunk.get_class_id(), 0xA36558A0u);
    EXPECT_EQ(CDB_SGATE_HIGH_SPEED_REGISTER::s_thunk.get_class_id(), 0x7D60AFC8u);
    EXPECT_EQ(CDB_SGATE_COMPATIBLE_REGISTERS_INFO::s_thunk.get_class_id(), 0xE8771F8Fu);
    EXPECT_TRUE(CDB_SGATE_NODE::s_thunk.is_polymorphic());
}

TEST(CdbSgatePdb, ALinkToAnAtomNeedsTheAtomLibrary) {
    ASSERT_EQ(cdb_sgate_get_atom_pdb_hooks(), nullptr);
    CDB_SGATE_NODE gate(CDB_SGATE_TYPE_GENERIC, 1, 0);
    gate.get_input(0)->set_parent_input(reinterpret_cast<CDB_ATOM_ITERM*>(&gate));  // never followed
    try {
        write_stream(&gate, false);
        ADD_FAILURE() << "no error";
    } catch (const VELMORA_EXCEPTION& e) {
        EXPECT_TRUE(e.get_error().is_a<PDB_ERRC>());
        EXPECT_NE(std::string(e.get_error().text()).find("persistence entries are not installed"), std::string::npos)
            << e.get_error().text();
    }
    gate.get_input(0)->set_parent_input(nullptr);
}

}  // namespace

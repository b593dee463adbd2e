// The latch and RAM slice records: their forms, keyed members, lookups and
// stored forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "db/cdb_atom/cdb_atom_hierarchy.h"
#include "db/cdb_atom/cdb_atom_latch_info.h"
#include "db/cdb_atom/cdb_atom_netlist.h"
#include "db/cdb_atom/cdb_ram_slice_info.h"
#include "db/cdb_atom/test/cdb_atom_debug_capture.h"
#include "platform/cfg/cfg.h"
#include "platform/dev/dbs_translator.h"
#include "platform/dev/dsym.h"
#include "platform/hdb/hdb_instance_name.h"
#include "platform/hdb/hdb_namespace.h"
#include "platform/msg/msg_debug.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/pdb/pdb_archive.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/pdb_thunk.h"
#include "platform/msg/test/msg_expect_internal_error.h"
#include "platform/pdb/test/pdb_round_trip.h"

namespace {

using CDB_SEGMENT = PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>;

// The largest value of the port enum stands for "no port": a new record holds it in its input
// roles, and swap_input_ports refuses it on either side.
constexpr DB_INPUT_PORT_TYPE NO_PORT = dsym_get_max_enum<DB_INPUT_PORT_TYPE>();
// Same convention for the output role, which has an enum of its own and therefore a marker of its
// own.
constexpr DB_OUTPUT_PORT_TYPE NO_OUTPUT = dsym_get_max_enum<DB_OUTPUT_PORT_TYPE>();

// The internal error of `call`, with its text, module and unit checked.
void expect_internal_error(const std::function<void()>& call, const std::string& text, const std::string& unit) {
    // The macro sees just call(), so the statement under test sits in a lambda and may hold commas
    // without splitting the macro's arguments.
    MSG_EXPECT_INTERNAL_ERROR_IN(call(), "CDB_ATOM", text, unit.c_str());
}

// The graph a root reaches, written to a stream and read back.
template <class T>
T* round_trip(T* root) {
    // release() gives the object up to the caller, so the tests below wrap the returned pointer in
    // a unique_ptr at once.
    return pdb_round_trip<CDB_SEGMENT>(root, true, "records").release();
}

// ================================================================ latch information
const char* const LATCH_UNIT = "db/cdb_atom/cdb_atom_latch_info";

// All eight arguments share one type, so a mixed-up order compiles. The order is not that of
// set_full_latch_info, which puts the output and enable mode before the enableenable port and the
// readback mode before the writeback ports. Output and modes need checks of their own next to this
// call.
void expect_ports(const CDB_ATOM_LATCH_INFO& info, DB_INPUT_PORT_TYPE clear, DB_INPUT_PORT_TYPE preset,
                  DB_INPUT_PORT_TYPE enable, DB_INPUT_PORT_TYPE feedback, DB_INPUT_PORT_TYPE enableenable,
                  DB_INPUT_PORT_TYPE wb_data, DB_INPUT_PORT_TYPE wb_enable, DB_INPUT_PORT_TYPE tail) {
    EXPECT_EQ(info.get_latch_clear_port(), clear);
    EXPECT_EQ(info.get_latch_preset_port(), preset);
    EXPECT_EQ(info.get_latch_enable_port(), enable);
    EXPECT_EQ(info.get_latch_feedback_port(), feedback);
    EXPECT_EQ(info.get_latch_enableenable_port(), enableenable);
    EXPECT_EQ(info.get_latch_writeback_data_port(), wb_data);
    EXPECT_EQ(info.get_latch_writeback_enable_port(), wb_enable);
    EXPECT_EQ(info.get_latch_tail_port(), tail);
}

// Pins the empty state and shows that reset_to_default leads back to it from a filled record.
TEST(CdbAtomLatchInfo, NewAndResetRecordsHoldNoLatch) {
    CDB_ATOM_LATCH_INFO fresh;
    EXPECT_TRUE(fresh.valid());
    // The number is written out, so renumbering the object types would fail here. The same number
    // is what identifies the class to code that holds a base pointer.
    EXPECT_EQ(fresh.cga_object_type(), 13);
    // One check covers the three flags: the expression is false just when none of them is set.
    EXPECT_FALSE(fresh.is_latch() || fresh.is_latch_head() || fresh.is_latch_tail());
    expect_ports(fresh, NO_PORT, NO_PORT, NO_PORT, NO_PORT, NO_PORT, NO_PORT, NO_PORT, NO_PORT);
    EXPECT_EQ(fresh.get_latch_output_port(), NO_OUTPUT);
    // Unlike the ports, the modes do not start at the largest enum value. Both start at 0.
    EXPECT_EQ(fresh.get_latch_enable_mode(), 0);
    EXPECT_EQ(fresh.get_rdb_wrb_mode(), 0);

    CDB_ATOM_LATCH_INFO used;
    // Two forms run one after the other, so reset has the ports, output and modes of more than one
    // form to clear.
    used.set_full_latch_info(DB_IPORT_ACLR, DB_IPORT_APRESET, DB_IPORT_ENA, DB_DATA_A, DB_OPORT_COMBOUT,
                             CDB_LATCH_ENABLE_MODE_INVERTED, DB_DATA_B, CDB_RDB_WRB_MODE_READBACK_WRITEBACK, DB_DATA_C,
                             DB_DATA_D);
    used.set_tail_latch_info(DB_IPORT_ENA, DB_DATA_A, DB_OPORT_COMBOUT, true);
    // Proves that the comparison can see a difference. Without this, the equality checks below
    // would also pass with an operator that answers true for anything.
    EXPECT_FALSE(used == fresh);
    used.reset_to_default();
    EXPECT_TRUE(used.valid());
    EXPECT_TRUE(used == fresh);
    // A copy of the reset record must compare equal as well, which brings the copy constructor
    // into the test.
    EXPECT_TRUE(CDB_ATOM_LATCH_INFO(used) == fresh);
}

// Runs the full, head and tail forms and checks which roles each one fills and which it leaves at
// the "no port" marker.
TEST(CdbAtomLatchInfo, FormsSetTheirRolesAndModes) {
    CDB_ATOM_LATCH_INFO full;
    // The seven input roles get seven different ports, so a value stored in the wrong role cannot
    // go unnoticed.
    full.set_full_latch_info(DB_IPORT_ACLR, DB_IPORT_APRESET, DB_IPORT_ENA, DB_DATA_A, DB_OPORT_COMBOUT,
                             CDB_LATCH_ENABLE_MODE_INVERTED, DB_DATA_B, CDB_RDB_WRB_MODE_READBACK_WRITEBACK, DB_DATA_C,
                             DB_DATA_D);
    EXPECT_TRUE(full.is_latch());
    EXPECT_FALSE(full.is_latch_head() || full.is_latch_tail());
    expect_ports(full, DB_IPORT_ACLR, DB_IPORT_APRESET, DB_IPORT_ENA, DB_DATA_A, DB_DATA_B, DB_DATA_C, DB_DATA_D,
                 NO_PORT);
    EXPECT_EQ(full.get_latch_output_port(), DB_OPORT_COMBOUT);
    EXPECT_EQ(full.get_latch_enable_mode(), CDB_LATCH_ENABLE_MODE_INVERTED);
    EXPECT_EQ(full.get_rdb_wrb_mode(), CDB_RDB_WRB_MODE_READBACK_WRITEBACK);

    // The head form fixes both modes whatever they were, and keeps the other flags.
    CDB_ATOM_LATCH_INFO head = full;
    // Starting from the full latch shows what the head form clears. Clear, preset and tail become
    // DB_DATA_E, DB_DATA_F and DB_DATA_G, while enable, feedback, enableenable and both writeback
    // ports fall back to NO_PORT.
    head.set_head_latch_info(DB_DATA_E, DB_DATA_F, DB_DATA_G, DB_OPORT_REGOUT);
    EXPECT_TRUE(head.is_latch_head());
    expect_ports(head, DB_DATA_E, DB_DATA_F, NO_PORT, NO_PORT, NO_PORT, NO_PORT, NO_PORT, DB_DATA_G);
    EXPECT_EQ(head.get_latch_output_port(), DB_OPORT_REGOUT);
    // The flag form in the next test stores the same 2 for a latch whose enable is not inverted.
    EXPECT_EQ(head.get_latch_enable_mode(), 2);
    EXPECT_EQ(head.get_rdb_wrb_mode(), 0);

    CDB_ATOM_LATCH_INFO tail;
    // This overload takes both modes explicitly. It fills the enable, feedback and output roles
    // and leaves the other input roles of a new record unset.
    tail.set_tail_latch_info(DB_IPORT_ENA, DB_DATA_A, DB_OPORT_COMBOUT, CDB_LATCH_ENABLE_MODE_NON_INVERTED,
                             CDB_RDB_WRB_MODE_READBACK);
    EXPECT_TRUE(tail.is_latch_tail());
    EXPECT_FALSE(tail.is_latch() || tail.is_latch_head());
    expect_ports(tail, NO_PORT, NO_PORT, DB_IPORT_ENA, DB_DATA_A, NO_PORT, NO_PORT, NO_PORT, NO_PORT);
    EXPECT_EQ(tail.get_rdb_wrb_mode(), CDB_RDB_WRB_MODE_READBACK);
    // The overload with a bool derives the enable mode from it and takes no readback mode. The
    // record still holds CDB_RDB_WRB_MODE_READBACK from the call above, so the NONE checked below
    // shows that the old mode is overwritten, not kept.
    tail.set_tail_latch_info(DB_IPORT_ENA, DB_DATA_A, DB_OPORT_COMBOUT, true);
    EXPECT_EQ(tail.get_latch_enable_mode(), CDB_LATCH_ENABLE_MODE_INVERTED);
    EXPECT_EQ(tail.get_rdb_wrb_mode(), CDB_RDB_WRB_MODE_NONE);
}

// Covers the overload that takes inverted, readback and writeback as bools and works out the two
// mode numbers itself.
TEST(CdbAtomLatchInfo, FlagFormOfTheFullLatchDerivesTheModes) {
    // An inverted enable gives mode 1, otherwise 2. Readback alone gives 1, readback with
    // writeback 2, neither 0. The remaining pair, writeback without readback, is an error and is
    // tested after the loop.
    const struct {
        bool inverted, readback, writeback;
        int enable_mode, rdb_wrb_mode;
    } cases[] = {{true, false, false, 1, 0}, {false, true, false, 2, 1}, {false, true, true, 2, 2}};
    for (const auto& c : cases) {
        // The trace shows the two flags as digits, "00", "10" or "11", which is enough to tell the
        // three rows apart in a failure message.
        SCOPED_TRACE(std::to_string(c.readback) + std::to_string(c.writeback));
        CDB_ATOM_LATCH_INFO info;
        info.set_full_latch_info(DB_IPORT_ACLR, DB_IPORT_APRESET, DB_IPORT_ENA, DB_DATA_A, DB_OPORT_COMBOUT, c.inverted,
                                 DB_DATA_B, c.readback, c.writeback);
        EXPECT_TRUE(info.is_latch());
        EXPECT_EQ(info.get_latch_enable_mode(), c.enable_mode);
        EXPECT_EQ(info.get_rdb_wrb_mode(), c.rdb_wrb_mode);
        // This overload has no parameters for the writeback ports, so they stay unset even in the
        // row that turns writeback on.
        EXPECT_EQ(info.get_latch_writeback_data_port(), NO_PORT);
        EXPECT_EQ(info.get_latch_writeback_enable_port(), NO_PORT);
    }
    CDB_ATOM_LATCH_INFO info;
    // Although the message says the request was ignored, the call ends in an internal error, so
    // callers must not ask for writeback without readback.
    expect_internal_error(
        [&] {
            info.set_full_latch_info(DB_IPORT_ACLR, DB_IPORT_APRESET, DB_IPORT_ENA, DB_DATA_A, DB_OPORT_COMBOUT, false,
                                     DB_DATA_B, false, true);
        },
        "latch writeback was enabled for a latch without readback and so was ignored", LATCH_UNIT);
    // The record was new before the call, and the flag is still clear after it: the combination is
    // refused before the record is marked as a latch.
    EXPECT_FALSE(info.is_latch());
}

// A swap works on roles, not on a single member: each input role that holds one of the two ports
// gets the other.
TEST(CdbAtomLatchInfo, SwapExchangesEveryInputRoleOfTheTwoPorts) {
    CDB_ATOM_LATCH_INFO info;
    // DB_DATA_A serves both clear and feedback, and DB_DATA_B both enable and writeback data, so a
    // swap that stopped at the first match would be caught.
    info.set_full_latch_info(DB_DATA_A, DB_DATA_C, DB_DATA_B, DB_DATA_A, DB_OPORT_COMBOUT,
                             CDB_LATCH_ENABLE_MODE_INVERTED, DB_DATA_D, CDB_RDB_WRB_MODE_READBACK, DB_DATA_B,
                             DB_DATA_E);
    const CDB_ATOM_LATCH_INFO before = info;
    // Swapping a port with itself is allowed and must change nothing.
    info.swap_input_ports(DB_DATA_A, DB_DATA_A);
    EXPECT_TRUE(info == before);

    info.swap_input_ports(DB_DATA_A, DB_DATA_B);
    // Clear and feedback go from A to B, enable and writeback data from B to A. Preset C,
    // enableenable D and writeback enable E are not involved and stay. Replacing A by B and then B
    // by A in two passes would leave A in all four roles.
    expect_ports(info, DB_DATA_B, DB_DATA_C, DB_DATA_A, DB_DATA_B, DB_DATA_D, DB_DATA_A, DB_DATA_E, NO_PORT);
    EXPECT_EQ(info.get_latch_output_port(), DB_OPORT_COMBOUT);
    EXPECT_EQ(info.get_latch_enable_mode(), CDB_LATCH_ENABLE_MODE_INVERTED);

    // The marker is refused because unused roles hold it: a swap with NO_PORT would put DB_DATA_A
    // into the tail role, which this latch does not have. Each argument has its own check, and the
    // text tells which one failed.
    expect_internal_error([&] { info.swap_input_ports(NO_PORT, DB_DATA_A); },
                          "port_a != dsym_get_max_enum<DB_INPUT_PORT_TYPE>()", LATCH_UNIT);
    expect_internal_error([&] { info.swap_input_ports(DB_DATA_A, NO_PORT); },
                          "port_b != dsym_get_max_enum<DB_INPUT_PORT_TYPE>()", LATCH_UNIT);
}

// Compares the whole dump, so the order, the padding and the wording of the lines are part of the
// expectation.
TEST(CdbAtomLatchInfo, DumpWritesFifteenLines) {
    // The level has to be raised before dump() runs, and the capture emptied, or lines written by
    // earlier tests would be compared too.
    cfg_set_value("msg_debug_level_CDB_ATOM", "2");
    msg_debug_capture_clear();
    CDB_ATOM_LATCH_INFO info;
    info.set_head_latch_info(DB_IPORT_ACLR, NO_PORT, DB_DATA_A, DB_OPORT_COMBOUT);
    // Set after the head form, which would overwrite both modes. 7 is none of the modes used in
    // these tests: the dump must cope with it and print "non-inverted" for the enable mode and
    // "unknown" for the readback mode.
    info.set_cga_object_enum_latch_enable_mode(7);
    info.set_cga_object_enum_rdb_wrb_mode(7);
    info.dump();
    const std::vector<std::string> lines = cdb_atom_test::debug_lines();
    // The level is process-wide configuration, so it is cleared again before the next test runs.
    cfg_clear_value("msg_debug_level_CDB_ATOM");
    const DBS_TRANSLATOR translator;
    // The printed name of the marker comes from the translator, so the expected lines do not
    // depend on what the largest enum value is called.
    const std::string no_port = translator.get_debug_string_name(NO_PORT);
    // The tail port was set as DB_DATA_A but is printed as DB_IPORT_DATAA, the name the translator
    // gives for that value.
    const std::vector<std::string> expected = {
        "*** Latch info ***",
        "**** is_latch              = N",
        "**** is_latch_head         = Y",
        "**** is_latch_tail         = N",
        "**** clear port            = DB_IPORT_ACLR",
        "**** preset port           = " + no_port,
        "**** enable port           = " + no_port,
        "**** enable inverted       = non-inverted",
        "**** enableenable port     = " + no_port,
        "**** feedback port         = " + no_port,
        "**** tail port             = DB_IPORT_DATAA",
        "**** output port           = DB_OPORT_COMBOUT",
        "**** rdb_wrb_mode          = unknown",
        "**** writeback_data port   = " + no_port,
        "**** writeback_enable port = " + no_port,
    };
    EXPECT_EQ(lines, expected);
}

// Reaches the members through numeric keys rather than named setters. The keys are written as
// numbers, so a shift in the key enums would break the test.
TEST(CdbAtomLatchInfo, KeyedMembers) {
    CDB_ATOM_LATCH_INFO info;
    const char* const unit = "h/cdb_atom_latch_info_members_auto";
    // Bool key 3 is the head flag, as the named getter on the next line confirms.
    EXPECT_TRUE(info.set_bool_data(static_cast<CGA_OBJECT_BOOL_DATA_ENUM>(3), true));
    EXPECT_TRUE(info.is_latch_head());
    // Enum key 12 is the clear port. It is written by key and read by name, which ties the two
    // ways of access to the same member.
    EXPECT_TRUE(info.set_enum_data(static_cast<CGA_OBJECT_ENUM_DATA_ENUM>(12), DB_DATA_C));
    EXPECT_EQ(info.get_latch_clear_port(), DB_DATA_C);
    EXPECT_TRUE(info.set_enum_data(static_cast<CGA_OBJECT_ENUM_DATA_ENUM>(20), 2));
    KTL_ENUM_BASE value;
    EXPECT_TRUE(info.get_enum_data(static_cast<CGA_OBJECT_ENUM_DATA_ENUM>(20), &value));
    EXPECT_EQ(value.get_value(), 2);
    // Key 10 reads back the output marker, since no output port has been set on this record.
    EXPECT_TRUE(info.get_enum_data(static_cast<CGA_OBJECT_ENUM_DATA_ENUM>(10), &value));
    EXPECT_EQ(value.get_value(), NO_OUTPUT);

    // Both targets start with values that differ from a default result. Keys 5 and 21 are within
    // the range of their kinds but belong to no member here, so the getters answer false and must
    // not write.
    bool flag = true;
    KTL_ENUM_BASE untouched(-5);
    EXPECT_FALSE(info.get_bool_data(static_cast<CGA_OBJECT_BOOL_DATA_ENUM>(5), &flag));
    EXPECT_FALSE(info.get_enum_data(static_cast<CGA_OBJECT_ENUM_DATA_ENUM>(21), &untouched));
    EXPECT_TRUE(flag);
    EXPECT_EQ(untouched.get_value(), -5);
    // A key outside the range of its kind is a programming error, not a "no": bool key 10 and enum
    // key 22 end in an internal error, where the unused keys 5 and 21 above merely gave false.
    expect_internal_error([&] { info.get_bool_data(static_cast<CGA_OBJECT_BOOL_DATA_ENUM>(10), &flag); },
                          "key >= CGA_OBJECT_BOOL_DATA_BEGIN && key < CGA_OBJECT_BOOL_DATA_MAX", unit);
    expect_internal_error([&] { info.set_enum_data(static_cast<CGA_OBJECT_ENUM_DATA_ENUM>(22), 0); },
                          "key >= CGA_OBJECT_ENUM_DATA_BEGIN && key < CGA_OBJECT_ENUM_DATA_MAX", unit);
    // Kinds without members answer false at once, whatever the key.
    int i = 4;
    EXPECT_FALSE(info.get_int_data(static_cast<CGA_OBJECT_INT_DATA_ENUM>(1000), &i));
    EXPECT_FALSE(info.init_int_vec(static_cast<CGA_OBJECT_INT_VEC_DATA_ENUM>(0), 3));
    EXPECT_EQ(i, 4);
}

// Stores three records of different content and checks that reading them back gives equal ones.
TEST(CdbAtomLatchInfo, RoundTripKeepsFlagsPortsAndModes) {
    // Each row pairs a name for the failure trace with a function that fills a new record.
    const struct {
        const char* form;
        std::function<void(CDB_ATOM_LATCH_INFO&)> fill;
    } cases[] = {
        {"new", [](CDB_ATOM_LATCH_INFO&) {}},
        {"full",
         [](CDB_ATOM_LATCH_INFO& info) {
             info.set_full_latch_info(DB_IPORT_ACLR, DB_IPORT_APRESET, DB_IPORT_ENA, DB_DATA_A, DB_OPORT_COMBOUT,
                                      CDB_LATCH_ENABLE_MODE_INVERTED, DB_DATA_B, CDB_RDB_WRB_MODE_READBACK_WRITEBACK,
                                      DB_DATA_C, DB_DATA_D);
         }},
        {"all flags",
         [](CDB_ATOM_LATCH_INFO& info) {
             info.set_head_latch_info(DB_DATA_E, DB_DATA_F, DB_DATA_G, DB_OPORT_REGOUT);
             // The setters bypass the forms, so the head, full and tail flags are all true at
             // once. Each flag must therefore be stored on its own and not as one choice out of
             // three.
             info.set_cga_object_bool_is_latch(true);
             info.set_cga_object_bool_is_latch_tail(true);
             // The value 7, which dump prints as unknown, must also survive storing unchanged.
             info.set_cga_object_enum_rdb_wrb_mode(7);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        CDB_ATOM_LATCH_INFO info;
        c.fill(info);
        // The record read back is a new object owned by the test, while the original stays on the
        // stack.
        std::unique_ptr<CDB_ATOM_LATCH_INFO> back(round_trip(&info));
        ASSERT_NE(back, nullptr);
        EXPECT_TRUE(back->valid());
        EXPECT_TRUE(*back == info);
        // The flags and the mode are also compared one by one, so the result does not rest on the
        // equality operator alone, and a failure names the member.
        EXPECT_EQ(back->is_latch(), info.is_latch());
        EXPECT_EQ(back->is_latch_head(), info.is_latch_head());
        EXPECT_EQ(back->is_latch_tail(), info.is_latch_tail());
        EXPECT_EQ(back->get_rdb_wrb_mode(), info.get_rdb_wrb_mode());
    }
}

// ================================================================ RAM slice information
const char* const SLICE_UNIT = "db/cdb_atom/cdb_ram_slice_info";

// Checks a new slice, one filled by its constructor, and the state after a reset.
TEST(CdbRamSliceInfo, DefaultsAndReset) {
    CDB_RAM_SLICE_INFO slice;
    EXPECT_EQ(slice.cga_object_type(), 5);
    EXPECT_EQ(slice.get_mif_view(), 0);
    CDB_ATOM_HIERARCHY level;
    CDB_ATOM_NETLIST netlist;
    // The numbers in the middle are width 8, depth 256, first address 16, last address 31 and bit
    // 3. They are all different, so two swapped members would show.
    CDB_RAM_SLICE_INFO filled(9u, "ram.mif", 8, 256, 16, 31, 3, static_cast<CDB_RAM_MIF_FILE_VIEW_ENUM>(2), &level,
                              &netlist);
    EXPECT_EQ(filled.get_logical_name_id(), 9u);
    EXPECT_EQ(filled.get_mif_filename(), "ram.mif");
    EXPECT_EQ(filled.get_logical_width(), 8u);
    EXPECT_EQ(filled.get_logical_depth(), 256u);
    EXPECT_EQ(filled.get_first_address(), 16u);
    EXPECT_EQ(filled.get_last_address(), 31u);
    EXPECT_EQ(filled.get_bit_number(), 3u);
    EXPECT_EQ(filled.get_mif_view(), 2);
    // The slice refers to the level and the netlist without owning them: both are stack objects,
    // declared before it and therefore destroyed after it.
    EXPECT_EQ(filled.get_hierarchy(), &level);
    EXPECT_EQ(filled.get_netlist(), &netlist);
    filled.reset_to_default();
    // A reset slice is not the same as a new one here: the view reads 0 after default construction
    // but -1 after reset_to_default.
    EXPECT_EQ(filled.get_mif_view(), -1);
    EXPECT_EQ(filled.get_mif_filename(), "");
    // Adding the six unsigned members checks them together, as one leftover, say the width 8,
    // would make the sum differ from 0.
    EXPECT_EQ(filled.get_logical_name_id() + filled.get_logical_width() + filled.get_logical_depth() +
                  filled.get_first_address() + filled.get_last_address() + filled.get_bit_number(),
              0u);
    EXPECT_EQ(filled.get_hierarchy(), nullptr);
    EXPECT_EQ(filled.get_netlist(), nullptr);
}

// Goes through the keyed access of each kind of member the slice has, then through keys and kinds
// it does not have.
TEST(CdbRamSliceInfo, KeyedMembers) {
    CDB_RAM_SLICE_INFO slice(4u, "a.mif", 1, 2, 3, 4, 5, static_cast<CDB_RAM_MIF_FILE_VIEW_ENUM>(6), nullptr, nullptr);
    // The constructor was given 1 to 5 for width, depth, first address, last address and bit
    // number. The keys do not follow that order: key 7 is the bit number, so it yields 5, and the
    // two addresses come after it.
    const struct {
        int key;
        unsigned value;
    } uints[] = {{5, 1}, {6, 2}, {7, 5}, {8, 3}, {9, 4}};
    for (const auto& u : uints) {
        unsigned got = 0;
        EXPECT_TRUE(slice.get_uint_data(static_cast<CGA_OBJECT_UINT_DATA_ENUM>(u.key), &got)) << u.key;
        EXPECT_EQ(got, u.value) << u.key;
    }
    unsigned untouched = 77;
    // Key 4 is no member of the slice: the getter answers false and the 77 stays.
    EXPECT_FALSE(slice.get_uint_data(static_cast<CGA_OBJECT_UINT_DATA_ENUM>(4), &untouched));
    EXPECT_EQ(untouched, 77u);
    EXPECT_TRUE(slice.set_hdbid_data(static_cast<CGA_OBJECT_HDBID_DATA_ENUM>(2), 12));
    EXPECT_EQ(slice.get_logical_name_id(), 12u);
    // Keys are counted per kind, so the number 2 means the name id among the hdbid members and the
    // file name among the strings.
    EXPECT_TRUE(slice.set_string_data(static_cast<CGA_OBJECT_STRING_DATA_ENUM>(2), "b.hex"));
    EXPECT_EQ(slice.get_mif_filename(), "b.hex");
    KTL_ENUM_BASE view;
    EXPECT_TRUE(slice.get_enum_data(static_cast<CGA_OBJECT_ENUM_DATA_ENUM>(4), &view));
    EXPECT_EQ(view.get_value(), 6);

    // Starts with a real type so that the overwrite is visible. For key 0 the call answers false
    // but still writes -1, unlike get_uint_data, which leaves its target alone.
    CGA_OBJTYPE_ENUM type = CGA_OBJTYPE_CDB_ATOM_LATCH_INFO;
    EXPECT_FALSE(slice.get_cga_objtype_enum(static_cast<CGA_OBJECT_OBJPTR_DATA_ENUM>(0), &type));
    EXPECT_EQ(type, -1);
    // The type numbers describe what the pointer members accept: key 2 is the netlist (14) and key
    // 1 the hierarchy level (8), as the setters below show.
    EXPECT_TRUE(slice.get_cga_objtype_enum(static_cast<CGA_OBJECT_OBJPTR_DATA_ENUM>(2), &type));
    EXPECT_EQ(type, 14);
    EXPECT_TRUE(slice.get_cga_objtype_enum(static_cast<CGA_OBJECT_OBJPTR_DATA_ENUM>(1), &type));
    EXPECT_EQ(type, 8);

    CDB_ATOM_HIERARCHY level;
    CDB_ATOM_NETLIST netlist;
    EXPECT_TRUE(slice.set_objptr_data(static_cast<CGA_OBJECT_OBJPTR_DATA_ENUM>(2), &netlist));
    EXPECT_EQ(slice.get_netlist(), &netlist);
    // An object of the wrong type is not reported: the setter still returns true, but the netlist
    // set just before is replaced by null. A caller cannot rely on the return value to learn
    // whether the pointer was taken.
    EXPECT_TRUE(slice.set_objptr_data(static_cast<CGA_OBJECT_OBJPTR_DATA_ENUM>(2), &level));
    EXPECT_EQ(slice.get_netlist(), nullptr);
    EXPECT_TRUE(slice.set_objptr_data(static_cast<CGA_OBJECT_OBJPTR_DATA_ENUM>(1), &level));
    EXPECT_EQ(slice.get_hierarchy(), &level);
    EXPECT_FALSE(slice.set_objptr_data(static_cast<CGA_OBJECT_OBJPTR_DATA_ENUM>(0), &level));

    bool flag = false;
    EXPECT_FALSE(slice.get_bool_data(static_cast<CGA_OBJECT_BOOL_DATA_ENUM>(1000), &flag));
    // Pointers are a kind the slice has, so its keys are range-checked and 3 dies. Bools are a
    // kind it lacks, so even key 1000 above is answered with false.
    expect_internal_error([&] { slice.get_cga_objtype_enum(static_cast<CGA_OBJECT_OBJPTR_DATA_ENUM>(3), &type); },
                          "key >= CGA_OBJECT_OBJPTR_DATA_BEGIN && key < CGA_OBJECT_OBJPTR_DATA_MAX",
                          "h/cdb_ram_slice_info_members_auto");
}

// The slice stores the id of its RAM's name and resolves it through its netlist's namespace on
// each lookup, which the later changes of id and netlist make visible.
TEST(CdbRamSliceInfo, LogicalNameLookup) {
    std::unique_ptr<HDB_NAMESPACE> ns(HDB_NAMESPACE::create("rev", "top"));
    HDB_INSTANCE_NAME* ram =
        HDB_INSTANCE_NAME::create_name(ns->get_action_pt_tree(), "u_ram", 0, 0, ns->get_source_components(), true);
    // The bar separates levels of the path, so slice0 lies below u_ram and the RAM is its parent.
    HDB_INSTANCE_NAME* slice_atom = HDB_INSTANCE_NAME::create_name(ns->get_action_pt_tree(), "u_ram|slice0", 0, 0,
                                                                   ns->get_source_components(), true);
    CDB_ATOM_NETLIST netlist;
    // Without a namespace on the netlist, an id cannot be turned back into a name, as the end of
    // this test shows.
    netlist.set_namespace(ns.get());

    CDB_RAM_SLICE_INFO slice(ram, "", 1, 1, 0, 0, 0, static_cast<CDB_RAM_MIF_FILE_VIEW_ENUM>(0), nullptr, &netlist);
    EXPECT_EQ(slice.get_logical_name_id(), ram->get_name_id());
    EXPECT_EQ(slice.get_logical_name(), ram);
    // The old text must be replaced, not extended. The result is the full path, beginning with the
    // top name given to the namespace.
    std::string path = "old";
    slice.get_logical_name_str(&path);
    EXPECT_EQ(path, "top|u_ram");

    msg_debug_capture_clear();
    cfg_set_value("msg_debug_level_CDB_ATOM", "2");
    // The form that takes the name of the slice's atom arrives at the same RAM name. It runs twice
    // so that the banner would be counted twice if it were not limited to one.
    EXPECT_EQ(slice.get_logical_name(slice_atom), ram);
    EXPECT_EQ(slice.get_logical_name(slice_atom), ram);
    const std::vector<std::string> lines = cdb_atom_test::debug_lines();
    cfg_clear_value("msg_debug_level_CDB_ATOM");
    // The workaround banner, at most once per process (another test may have printed it).
    EXPECT_LE(std::count(lines.begin(), lines.end(), "****** HACK WARNING ******"), 1);

    // An id at the end of the name table names nothing.
    slice.set_logical_name_id(static_cast<unsigned>(ns->get_names().size()));
    EXPECT_EQ(slice.get_logical_name(), nullptr);
    // Passing the atom's name does not rescue a bad id: the result is null even though u_ram is
    // the parent of slice_atom.
    EXPECT_EQ(slice.get_logical_name(slice_atom), nullptr);
    // The string forms have no way to say "no name", so what is null in the pointer forms becomes
    // an internal error here.
    expect_internal_error([&] { slice.get_logical_name_str(&path); }, "iname != 0", SLICE_UNIT);
    expect_internal_error([&] { slice.get_logical_name_str(&path, slice_atom); }, "iname != 0", SLICE_UNIT);
    expect_internal_error([&] { slice.get_logical_name(nullptr); }, "ram_name", SLICE_UNIT);

    CDB_ATOM_NETLIST without_namespace;
    slice.set_netlist(&without_namespace);
    // Just the exception type is checked in this case, not its text or unit.
    EXPECT_THROW(slice.get_logical_name(), MSG_INTERNAL_ERROR_EXCEPTION);
    slice.set_netlist(nullptr);
    expect_internal_error([&] { slice.get_logical_name(); }, "m_atom_netlist != nullptr", SLICE_UNIT);
    // The netlist lets go of the namespace before either of them is destroyed at the end of the
    // test.
    netlist.set_namespace(nullptr);
}

// The stream must hold the slice's plain members and also the level and netlist it points to.
TEST(CdbRamSliceInfo, RoundTripRestoresMembersAndLinks) {
    CDB_ATOM_HIERARCHY level;
    // The id serves as a mark by which the level is recognised after reading.
    level.set_name_id(21);
    CDB_ATOM_NETLIST netlist;
    // The view of -1 checks that a negative enum value keeps its sign in the stream.
    CDB_RAM_SLICE_INFO slice(7u, "init.mif", 32, 1024, 512, 1023, 17, static_cast<CDB_RAM_MIF_FILE_VIEW_ENUM>(-1),
                             &level, &netlist);
    std::unique_ptr<CDB_RAM_SLICE_INFO> back(round_trip(&slice));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->get_logical_width(), 32u);
    EXPECT_EQ(back->get_logical_depth(), 1024u);
    EXPECT_EQ(back->get_first_address(), 512u);
    EXPECT_EQ(back->get_last_address(), 1023u);
    EXPECT_EQ(back->get_bit_number(), 17u);
    EXPECT_EQ(back->get_logical_name_id(), 7u);
    EXPECT_EQ(back->get_mif_view(), -1);
    EXPECT_EQ(back->get_mif_filename(), "init.mif");
    // Reading creates a new level and a new netlist, and the slice does not own what it points to,
    // so the test has to delete them. They are wrapped before the assertions, so an early exit
    // does not leak them.
    std::unique_ptr<CDB_HIERARCHY_BASE> read_level(back->get_hierarchy());
    std::unique_ptr<CDB_ATOM_NETLIST> read_netlist(back->get_netlist());
    ASSERT_NE(read_level, nullptr);
    ASSERT_NE(read_netlist, nullptr);
    // The address must differ from the original's: the link has to lead to the level that was
    // read, not back to the one that was written.
    EXPECT_NE(read_level.get(), &level);
    EXPECT_EQ(read_level->cga_object_type(), CGA_OBJTYPE_CDB_ATOM_HIERARCHY);
    EXPECT_EQ(read_level->get_name_id(), 21u);
    EXPECT_NE(read_netlist.get(), &netlist);

    // Null links stay null.
    CDB_RAM_SLICE_INFO bare;
    std::unique_ptr<CDB_RAM_SLICE_INFO> bare_back(round_trip(&bare));
    ASSERT_NE(bare_back, nullptr);
    EXPECT_EQ(bare_back->get_hierarchy(), nullptr);
    EXPECT_EQ(bare_back->get_netlist(), nullptr);
    // The view is 0 as constructed, not the -1 that reset_to_default would give.
    EXPECT_EQ(bare_back->get_mif_view(), 0);
}

}  // namespace

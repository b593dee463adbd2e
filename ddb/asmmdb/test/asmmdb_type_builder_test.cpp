// The type builder: its two mapping tables, a complete scripted description,
// the required kinds, and the edge cases and internal errors of short streams.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ddb/asmmdb/asmmdb.h"
#include "ddb/asmmdb/test/asmmdb_test_description.h"
#include "ddb/asmmdb/test/asmmdb_test_events.h"
#include "ddb/asmmdb/test/asmmdb_test_read_error.h"
#include "platform/msg/msg.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

using namespace ASMMDB_LISTENERS;
using BUILDER = ASMMDB_TYPE_BUILDER;
using MODEL = ASMMDB_ITYPE_SECTOR_ID;
using L = ASMMDB_TEST_TEXT_LISTENER;
using namespace asmmdb_test;

// A factory with its builder, fed text events through the adapter.
struct BUILD {
    // Each member is built from the one before it: the factory reference from the owner, the
    // builder from the factory, and the adapter from the factory's symbols and the builder.
    BUILD()
        : m_owner(new ASMMDB_TYPE_FACTORY),
          m_factory(static_cast<ASMMDB_TYPE_FACTORY&>(*m_owner)),
          m_builder(m_factory),
          m_adapter(*m_factory.get_symbols(), &m_builder) {}
    // The end of a parse puts the factory's symbols in a global pointer. It is reset here, before
    // the members are destroyed, so that it does not outlive this object and reach the next test.
    ~BUILD() { db_asmm_util_set_symbols(nullptr); }

    // Can be called more than once: the builder keeps its context, device and plan between calls,
    // so a later list goes on where the earlier one stopped.
    void play(const ASMMDB_TEST_EVENTS& events) { asmmdb_test_play(m_adapter, events); }
    // Looks in the factory's own table, so the result can be compared with symbols that came in
    // through the events.
    ASMMDB_SYMBOL sym(const std::string& name) const { return m_factory.get_symbols()->find(name); }
    // The cast down to the concrete type lets tests read fields such as m_abits that the interface
    // does not offer. The block type must already have been named by an event.
    const ASMMDB_TYPE_BLOCK& block(const std::string& name) const {
        const ASMMDB_ITYPE_BLOCK* block = m_factory.get_block_types()->get_by_name(sym(name));
        EXPECT_NE(block, nullptr) << name;
        return static_cast<const ASMMDB_TYPE_BLOCK&>(*block);
    }
    // Takes the device name, the first argument of add_device_mapping, and not the ICD name by
    // which the other events refer to the same device.
    const ASMMDB_ITYPE_DEVICE& device(const std::string& name) const {
        const ASMMDB_ITYPE_DEVICE* device = m_factory.get_device_types()->get_by_name(sym(name));
        EXPECT_NE(device, nullptr) << name;
        return *device;
    }
    // The index is the position of the sector type in the device's plan. The reference lasts only
    // as long as that plan, which a later device bound can replace.
    const ASMMDB_TYPE_SECTOR& sector(const std::string& device_name, int index) const {
        return device(device_name).get_plan()->get(index);
    }

    // Keep this order of declaration: members are initialised in it and destroyed in reverse, so
    // the adapter and the builder go before the factory they refer to.
    std::unique_ptr<ASMMDB_ITYPE_FACTORY> m_owner;
    ASMMDB_TYPE_FACTORY& m_factory;
    ASMMDB_TYPE_BUILDER m_builder;
    ASMMDB_PARSE_CSTR_TO_SYM m_adapter;
};

// ---------------------------------------------------------------- tables

TEST(AsmmdbTypeBuilder, SectorTypesMapByTheirTableAndRejectTwoAndFourteen) {
    // The index is the protocol value and the entry is the model value, with -1 for a rejected
    // one. Past the hole at 2 the values mostly shift down by one, so 3 gives 2 and 13 gives 12,
    // but 6 and 7 are crossed: 6 gives 6 and 7 gives 5. A plain subtraction would therefore be
    // wrong.
    const int expected[] = {0, 1, -1, 2, 3, 4, 6, 5, 7, 8, 9, 10, 11, 12, -1, -1};
    for (std::uint32_t value = 0; value < std::size(expected); ++value) {
        // Starts as a value that no entry of the table expects, so a mapping that returned true
        // without writing its result would be noticed.
        MODEL::SECTOR_TYPE model = MODEL::MAX_TYPE;
        bool const mapped = BUILDER::map_sector_type(SECTOR_TYPE(value), model);
        EXPECT_EQ(mapped, expected[value] >= 0) << value;
        if (mapped) {
            EXPECT_EQ(int(model), expected[value]) << value;
        }
    }
    // The events carry the rejection text with the protocol value.
    for (std::uint32_t value : {2u, 14u}) {
        // A new builder for each value, so the second refusal does not depend on what the first
        // one left behind.
        BUILD b;
        // The device bound is there to create a plan. Without one the SOF grid event would fail on
        // "m_plan != NULL" before showing the text wanted here.
        b.play({[](L& l) { l.add_device_mapping("d", "f", "icd", "v", 1); },
                [](L& l) { l.add_device_bound("icd", CORE, 0, 0, CRAM, 1, 1); }});
        ASMMDB_EXPECT_REFUSAL(b.m_adapter.add_sof_description_device(SECTOR_TYPE(value), 1, 1),
                              "Unknown sector type " + std::to_string(value));
    }
}

TEST(AsmmdbTypeBuilder, SectionsMapByOneColumnPerFamily) {
    // Per section 0..17: layout events, device bound, two-dimensional bits,
    // segmented bits, grids; "-" rejected, "1+0" Shadow Option then Option.
    const char* const expected[18][5] = {
        {"2", "2", "2", "-", "2"},   {"4", "4", "4", "-", "4"},     {"-", "-", "-", "-", "-"},
        {"3", "3", "-", "3", "-"},   {"5", "5", "-", "5", "-"},     {"1+0", "1+0", "-", "0", "-"},
        {"-", "-", "-", "-", "-"},   {"6", "6", "-", "6", "-"},     {"7", "-", "7", "-", "-"},
        {"9", "-", "9", "-", "9"},   {"8", "8", "-", "8", "-"},     {"-", "-", "-", "-", "-"},
        {"-", "-", "-", "-", "-"},   {"10", "10", "10", "-", "10"}, {"11", "-", "11", "-", "11"},
        {"12", "-", "-", "12", "-"}, {"13", "-", "-", "13", "-"},   {"-", "-", "-", "-", "-"},
    };
    for (std::uint32_t section = 0; section < 18; ++section) {
        // Walks the enumerators from LAYOUT_EVENTS to GRIDS as numbers, so their order must stay
        // that of the table's columns.
        for (int family = BUILDER::LAYOUT_EVENTS; family <= BUILDER::GRIDS; ++family) {
            // The result holds zero, one or two name spaces, and a count of 0 means rejected.
            // Section 5 gives "1+0" for layout events and device bounds but only "0" for segmented
            // bits.
            BUILDER::NSPACES const spaces = BUILDER::map_section(BUILDER::SECTION_FAMILY(family), section_t(section));
            std::string text = spaces.m_count == 0 ? "-" : std::to_string(spaces.m_nspaces[0]);
            // The order of the two is part of the expected text: "0+1" would fail.
            if (spaces.m_count == 2) text += "+" + std::to_string(spaces.m_nspaces[1]);
            EXPECT_EQ(text, expected[section][family]) << "section " << section << " family " << family;
        }
    }
}

// ---------------------------------------------------------------- a complete description

TEST(AsmmdbTypeBuilder, ACompleteStreamBuildsAnInitialisedFactory) {
    // Attributes and bits come before the attribute-to-bit table that refers to them, and devices
    // come after the block types that their physical blocks name.
    BUILD b;
    b.play(bracket(
        join({k_ATTRIBUTES, k_BITS, k_ADDRESS_BITS, k_A2B, k_SOF_DEVICE, k_SECTOR_BLOCKS, k_RBA_DEVICE, k_BORROWED})));
    // Stops the test here on failure, since the checks below look up block types and devices that
    // only a complete build is sure to have.
    ASSERT_TRUE(b.m_factory.is_initialized());
    EXPECT_EQ(db_asmm_util_get_symbols(), b.m_factory.get_symbols());
    // Each kind of context has its own bit and the builder collects them in one mask. The sum is
    // 191: of the bits up to 128, only 64 is not seen in this stream.
    EXPECT_EQ(b.m_builder.get_context_seen(), 1u | 2u | 4u | 8u | 16u | 32u | 128u);

    // The block type, its tables and bounds.
    const ASMMDB_TYPE_BLOCK& lab = b.block("lab");
    EXPECT_EQ(lab.get_attributes_type().get_nindex(), 2);
    EXPECT_EQ(lab.get_attributes_type().get(0).get_avalue().get_nvalues(), 2);
    EXPECT_EQ(lab.get_attributes_type().get(1).get_avalue().get_width(), 4);
    EXPECT_EQ(lab.get_bits_type().get(1).get_bcm2bits_index(), 1);
    const ASMMDB_ITYPE_ABITS& abits = lab.get_abits_type();
    ASSERT_EQ(abits.get_nindex(), 4);
    // Finds the entry by its physical name, so the check does not depend on the order in which the
    // address bits arrived.
    const ASMMDB_TYPE_ABIT& c1 = abits.get(abits.get_index(b.sym("lab/c1")));
    // A position is a size with up to two coordinates. Comparing all three as one vector makes a
    // failure print the whole position. Size 2 is a bit in an array such as CRAM; f0 below has
    // size 1, a bit in a segmented chain.
    EXPECT_EQ((std::vector<int>{int(c1.get_bpos().m_size), c1.get_bpos().m_a, c1.get_bpos().m_b}),
              (std::vector<int>{2, 3, 1}));
    EXPECT_TRUE(c1.is_inverted());
    EXPECT_EQ(c1.get_nspace(), IASMMDB::CRAM);
    const ASMMDB_TYPE_ABIT& f0 = abits.get(abits.get_index(b.sym("lab/f0")));
    EXPECT_EQ((std::vector<int>{int(f0.get_bpos().m_size), f0.get_bpos().m_a, f0.get_bpos().m_b}),
              (std::vector<int>{1, 1, 2}));
    const ASMMDB_TYPE_ABIT& f1 = abits.get(abits.get_index(b.sym("lab/f1")));
    // A position of size 0 has no coordinates to compare, yet the bit still reports its name
    // space.
    EXPECT_EQ(f1.get_bpos().m_size, 0u);
    EXPECT_EQ(f1.get_nspace(), IASMMDB::CFF);
    // These are the bounds of the block type by itself. The sector further down has a wider CRAM
    // bound of 12, because it spans more than one block type's 4.
    EXPECT_EQ(abits.get_bbounds().get_bbound(IASMMDB::CRAM).get_data_width(), 4u);
    EXPECT_EQ(abits.get_bbounds().get_bbound(IASMMDB::CFF).get_segment_widths(1), 2);
    // A closed collection refuses further entries with "!m_closed", so the finished block type can
    // no longer change through events.
    EXPECT_TRUE(lab.m_attributes.m_collection.is_closed() && lab.m_bits.m_collection.is_closed() &&
                lab.m_abits.m_collection.is_closed());
    EXPECT_EQ(lab.get_a2bs_type().get_nindex(), 2);
    EXPECT_EQ(lab.get_a2bs_type().get(1).get_type(), ASMMDB_TYPE_A2B::DIRECT);
    EXPECT_EQ(lab.get_aliases_type().get_block(), &lab);  // bound by a2b_end
    const ASMMDB_ITYPE_ABITS& rpi = b.block("lab_rpi").get_abits_type();
    ASSERT_EQ(rpi.get_nindex(), 1);
    // An inter-block bit comes with a physical name only, as add_rba_cram_rpi takes no logical
    // one, so its first attribute is the null symbol.
    EXPECT_TRUE(rpi.get(0).get_attribute(0).is_null());

    // The devices, their plans and blocks.
    ASSERT_EQ(b.m_factory.get_device_types()->get_nindex(), 2);
    // The family belongs to the factory as a whole and not to one device; a new device of another
    // family is refused, as a short stream below shows.
    EXPECT_EQ(b.m_factory.get_family(), b.sym("fam"));
    const ASMMDB_TYPE_SECTOR_PLAN& plan1 = *b.device("dev1").get_plan();
    // The modules are the sector types in plan order, so their positions here are the indexes used
    // by sector() and returned by get_index.
    EXPECT_EQ(plan1.get_modules(), (std::vector<ASMMDB_SYMBOL>{b.sym("core_a"), b.sym("core_b")}));
    // Place (1, 0) of the CORE grid holds sector type 1, which is core_b, under the instance name
    // inst_b.
    EXPECT_EQ(plan1.get_index(MODEL::CORE, 1, 0, b.sym("top")), 1);
    EXPECT_EQ(plan1.get_sector_instance_name(MODEL::CORE, 1, 0, b.sym("top")), b.sym("inst_b"));
    // Goes from a block's unique name and the place of its sector to the name of the block type,
    // so the same query covers the plan, the sector type and the physical block.
    EXPECT_EQ(plan1.get_block_id(b.sym("u1"), MODEL::CORE, 1, 0), b.sym("lab"));
    const ASMMDB_TYPE_SECTOR& core_b = b.sector("dev1", 1);
    std::string uids;
    // Joins the names in collection order, so the string below checks the order as well as which
    // blocks were kept.
    for (int i = 0; i < core_b.get_pblocks().get_nindex(); ++i)
        uids += b.m_factory.get_symbols()->get_name(core_b.get_pblocks().get(i)->get_name()) + " ";
    // Blocks of undefined ERAM, CFF, MCU and OPTION types are left out, the others kept empty.
    EXPECT_EQ(uids, "u1 u6 u7 u8 u9 ");
    EXPECT_TRUE(static_cast<const ASMMDB_TYPE_PBLOCKS&>(core_b.get_pblocks()).is_closed());
    EXPECT_EQ(core_b.get_bounds().get_dbound(IASMMDB::CRAM).get_data_width(), 12u);
    // Only section 5 maps to Shadow Option, and for layout events and device bounds it yields
    // Option along with it, so one event defines both bounds.
    EXPECT_TRUE(core_b.get_bounds().is_defined(IASMMDB::SHADOW_OPTION));
    // Every placed address bit of u1 is found again from its data position.
    for (const char* bit : {"lab/c0", "lab/c1"}) {
        ASMMDB_TYPE_DPOS const pos = core_b.get_dpos_bitname(b.sym("u1"), b.sym(bit));
        EXPECT_EQ(core_b.get_bitname_dpos(pos), b.sym(bit)) << bit;
    }
    EXPECT_EQ(b.sector("dev1", 0).get_pblocks().get_nindex(), 1);  // the borrowed block
    EXPECT_EQ(b.sector("dev2", 0).get_pblocks().get_nindex(), 1);
    // Without a SOF description to name the sector types, the plan has a single one that carries
    // the ICD name.
    EXPECT_EQ(b.device("dev2").get_plan()->get_modules(), std::vector<ASMMDB_SYMBOL>{b.sym("icd2")});

    std::ostringstream printed;
    // Prints through the device interface. Only two lines are searched for, so the rest of the
    // layout may change without breaking the test.
    printed << b.device("dev1");
    EXPECT_NE(printed.str().find("Name = dev1\n"), std::string::npos) << printed.str();
    EXPECT_NE(printed.str().find("sector type: core_b\n"), std::string::npos) << printed.str();

    // An initialized factory refuses to grow: its caller's fault, not the
    // input's, so an internal error even inside an event.
    MSG_EXPECT_INTERNAL_ERROR(b.m_adapter.begin_context_bcm_bit("new"), "ASMMDB", "!m_initialized");
    MSG_EXPECT_INTERNAL_ERROR(b.m_adapter.begin_context_rba_block("icd1"), "ASMMDB", "!m_initialized");
}

// Four kinds are needed: attributes, bits, address bits and physical blocks. The attribute-to-bit
// table and the SOF description are optional, since the case with blocks of an RBA-block context
// only has neither and still initialises. A kind counts by its content: an attribute context that
// is opened and ended without an attribute does not satisfy it.
TEST(AsmmdbTypeBuilder, AStreamWithoutARequiredKindLeavesTheFactoryUninitialised) {
    struct CASE {
        const char* name;
        // Played without the closing event, because the test calls end_parse itself and looks at
        // the messages of that call alone.
        ASMMDB_TEST_EVENTS body;
        bool initialized;
    };
    // Without bits there is no attribute-to-bit table either.
    const CASE cases[] = {
        {"no attributes", join({k_BITS, k_ADDRESS_BITS, k_SOF_DEVICE, k_SECTOR_BLOCKS, k_RBA_DEVICE}), false},
        {"no bits", join({k_ATTRIBUTES, k_ADDRESS_BITS, k_SOF_DEVICE, k_SECTOR_BLOCKS, k_RBA_DEVICE}), false},
        {"no address bits", join({k_ATTRIBUTES, k_BITS, k_A2B, k_PLACEHOLDER_BLOCKS}), false},
        {"no physical blocks", join({k_ATTRIBUTES, k_BITS, k_ADDRESS_BITS, k_A2B, k_SOF_DEVICE}), false},
        {"empty contexts only",
         join({{[](L& l) { l.begin_context_bcm_attribute("lab"); }, [](L& l) { l.end_context(); }},
               k_BITS,
               k_ADDRESS_BITS,
               k_RBA_DEVICE}),
         false},
        // Physical blocks of a sector-description context count as those of an RBA-block context.
        {"sector context blocks only", join({k_ATTRIBUTES, k_BITS, k_ADDRESS_BITS, k_SOF_DEVICE, k_SECTOR_BLOCKS}),
         true},
        {"RBA-block blocks only", join({k_ATTRIBUTES, k_BITS, k_ADDRESS_BITS, k_RBA_DEVICE}), true},
        {"placeholder blocks count", join({k_ATTRIBUTES, k_BITS, k_ADDRESS_BITS, k_PLACEHOLDER_BLOCKS}), true},
        {"no events", {}, false},
    };
    // Keeps messages off the standard error stream during the loop. The call returns the former
    // setting, which is put back after the last case.
    bool const echo = msg_set_stderr_echo(false);
    for (const CASE& c : cases) {
        BUILD b;
        b.play(c.body);
        // Cleared after the events and before end_parse, so the check for no messages covers the
        // end of the parse only.
        msg_capture_clear();
        // A missing kind is not an error here: the call returns without a message and the factory
        // just stays uninitialised.
        b.m_adapter.end_parse();
        EXPECT_EQ(b.m_factory.is_initialized(), c.initialized) << c.name;
        EXPECT_TRUE(msg_capture_messages().empty()) << c.name;
        // The symbols are made global whether or not the factory was initialised.
        EXPECT_EQ(db_asmm_util_get_symbols(), b.m_factory.get_symbols()) << c.name;
        // Further events are still accepted by an uninitialised factory.
        if (!c.initialized)
            b.play({[](L& l) { l.begin_context_bcm_bit("other"); }, [](L& l) { l.add_bcm_bit("x", 0); }});
    }
    msg_set_stderr_echo(echo);
}

// ---------------------------------------------------------------- short streams

struct SHORT_CASE {
    const char* name;
    // Every event but the last must succeed; the last one is the event under test.
    ASMMDB_TEST_EVENTS events;
    std::string error;  // the refusal of the last event; empty when all succeed
    // Runs after the last event, on the same builder. It may be left empty, as it is in the cases
    // that only expect a refusal.
    std::function<void(BUILD&)> check;
};

// A mapped device whose plan comes from a SOF description with two sector types, s0 at index 0 and
// s1 at index 1. The end of that context also lets go of the current device: a device bound or a
// second SOF description sent straight after it is refused with "m_device != NULL" until another
// context selects the device again.
const ASMMDB_TEST_EVENTS k_DEVICE = {
    [](L& l) { l.add_device_mapping("dev", "fam", "icd", "v1", 2); },
    [](L& l) {
        l.begin_context_sof_description({"s0", "s1"});
    },
    [](L& l) { l.end_context(); },
};
// A mapped device whose plan comes from a device bound, with one sector type named after the ICD
// device. No context is opened or ended, so the device stays current and further device bounds can
// follow directly.
const ASMMDB_TEST_EVENTS k_BOUND_DEVICE = {
    [](L& l) { l.add_device_mapping("dev", "fam", "icd", "v1", 1); },
    [](L& l) { l.add_device_bound("icd", CORE, 0, 0, CRAM, 8, 8); },
};

// Gives every case a new factory and builder, so no block type, device or open context leaks from
// one case into the next.
void run_short_cases(const std::vector<SHORT_CASE>& cases) {
    for (const SHORT_CASE& c : cases) {
        SCOPED_TRACE(c.name);
        BUILD b;
        // The line below steps back one from the end of the list, which needs at least one event.
        ASSERT_FALSE(c.events.empty());
        // Plays the leading events outside the refusal check, so an error in the set-up is not
        // taken for the expected one.
        asmmdb_test_play(b.m_adapter, ASMMDB_TEST_EVENTS(c.events.begin(), c.events.end() - 1));
        // An empty text means that the last event must go through, and it is then sent like the
        // others.
        if (c.error.empty()) {
            c.events.back()(b.m_adapter);
        } else {
            ASMMDB_EXPECT_REFUSAL(c.events.back()(b.m_adapter), c.error);
        }
        if (c.check) c.check(b);
    }
}

// Most refusal texts are the condition that failed, so a case shows which rule it breaks: a bound
// is set once, a closed collection takes no more, content belongs to its own context, an ICD name
// is mapped before it is used, and a plan exists before grids or blocks are added to it. Changing
// such a condition in the builder or the factory changes the text expected here.
TEST(AsmmdbTypeBuilder, ShortStreamsGiveTheirResultsAndTexts) {
    // Makes a check that a block type has n address bits. The name is captured as a pointer, so it
    // must be a string literal or something else that lives as long as the case.
    auto nabits = [](const char* block, int n) {
        return [block, n](BUILD& b) { EXPECT_EQ(b.block(block).get_abits_type().get_nindex(), n); };
    };
    // The section families are not interchangeable: CFF is refused for array bits and grids, and
    // CRAM for segmented bits. BORROWED is accepted by add_rba_cff_bit only as far as its segment
    // check, which demands -1 there, while CFF demands 0 or more.
    run_short_cases({
        // Sections each family rejects, with the family's text.
        {"2D bits of section 2",
         {[](L& l) { l.begin_context_rba_bit(section_t(2), "b", 1, 1); }},
         "Unsupported section_type = 2",
         {}},
        {"segments of BORROWED",
         {[](L& l) {
             // One segment is enough to have the section mapped and refused. With an empty list,
             // as in the next case, the section is not looked at and the context opens without any
             // bounds.
             l.begin_context_rba_bit(BORROWED, "b", {{0, 1}});
         }},
         "Unsupported section_type = 6",
         {}},
        {"no segments check no section",
         {[](L& l) { l.begin_context_rba_bit(BORROWED, "b", {}); }, [](L& l) { l.end_context(); }},
         "",
         [](BUILD& b) { EXPECT_TRUE(b.block("b").get_abits_type().get_bbounds().get_nspaces().empty()); }},
        {"ram bit of CFF",
         {[](L& l) { l.begin_context_rba_borrowed_bit("b"); },
          [](L& l) { l.add_rba_ram_bit(CFF, "b", "l", "p", 0, 0, false); }},
         "Unknown section type: 3",
         {}},
        {"cff bit of CRAM",
         {[](L& l) { l.begin_context_rba_borrowed_bit("b"); },
          [](L& l) { l.add_rba_cff_bit(CRAM, "b", "l", "p", 0, 0, false); }},
         "Unknown section type: 0",
         {}},
        {"cff bit of BORROWED with a segment",
         {[](L& l) { l.begin_context_rba_borrowed_bit("b"); },
          [](L& l) { l.add_rba_cff_bit(BORROWED, "b", "l", "p", 0, 0, false); }},
         "csrsegment == -1",
         {}},
        {"cff bit with a negative segment",
         {[](L& l) { l.begin_context_rba_borrowed_bit("b"); },
          [](L& l) { l.add_rba_cff_bit(CFF, "b", "l", "p", 0, -1, false); }},
         "csrsegment >= 0",
         {}},
        {"grids of CFF",
         join({k_BOUND_DEVICE,
               {[](L& l) { l.begin_context_rba_block("icd"); },
                [](L& l) { l.add_rba_block_grids(CFF, "t", "u", 0, 0, 0); }}}),
         "Unknown section type: 3",
         {}},
        {"device bound of HIPI",
         join({k_BOUND_DEVICE, {[](L& l) { l.add_device_bound("icd", CORE, 0, 0, HIPI, 1, 1); }}}),
         "Unknown section_type 8",
         {}},
        {"device bound of sector 14",
         join({k_BOUND_DEVICE, {[](L& l) { l.add_device_bound("icd", SECTOR_UNKNOWN, 0, 0, CRAM, 1, 1); }}}),
         "Unknown sector type 14",
         {}},
        {"uid map of section 11",
         join({k_BOUND_DEVICE, {[](L& l) { l.add_uidmap("u", section_t(11), 0, "t", CORE, 0, 0, "N/A"); }}}),
         "Unknown section_type 11",
         {}},
        {"SOF section of section 12",
         join({k_DEVICE, {[](L& l) { l.add_sof_description_section("icd", "s0", section_t(12), 1, 1, {}); }}}),
         "Unknown section_type 12",
         {}},

        // Attribute-to-bit contexts.
        {"a2b_begin twice",
         join({k_ATTRIBUTES, k_BITS, {[](L& l) { l.a2b_begin("lab"); }, [](L& l) { l.a2b_begin("lab"); }}}),
         "m_a2bs.size() == 0",
         {}},
        {"end_context after a2b_end",
         join({k_ATTRIBUTES, k_BITS, k_A2B, {[](L& l) { l.end_context(); }}}),
         "Illegal Usage",
         {}},
        {"a2b content outside its context",
         {[](L& l) { l.begin_context_bcm_bit("b"); }, [](L& l) { l.a2b_add_attribute("a", {}); }},
         "m_context_type == ASMMDB_A2B_CONTEXT",
         {}},

        // Bounds, address bits and the bcm2bits index.
        {"a bound set twice",
         {[](L& l) { l.begin_context_rba_bit(CRAM, "b", 2, 2); }, [](L& l) { l.end_context(); },
          [](L& l) { l.begin_context_rba_bit(ERAM, "b", 2, 2); }, [](L& l) { l.end_context(); },
          [](L& l) { l.begin_context_rba_interblock("b", 2, 2); }},
         "m_size == 0",
         {}},
        {"one physical bit sent twice",
         {[](L& l) { l.begin_context_rba_bit(CRAM, "b", 4, 4); },
          [](L& l) { l.add_rba_ram_bit(CRAM, "b", "l0", "p", 1, 2, true); },
          [](L& l) { l.add_rba_ram_bit(CRAM, "b", "l1", "p", 3, 3, false); }},
         "",
         [](BUILD& b) {
             // Both events name the physical bit "p", so they meet in one address bit that
             // collects the attributes l0 and l1 in order of arrival.
             const ASMMDB_ITYPE_ABITS& abits = b.block("b").get_abits_type();
             ASSERT_EQ(abits.get_nindex(), 1);
             EXPECT_EQ(abits.get(0).get_nattributes(), 2);
             EXPECT_EQ(abits.get(0).get_attribute(1), b.sym("l1"));
             // Position and inversion come from the first event, (1, 2) and true. The second
             // event's (3, 3) and false change nothing and raise no error.
             EXPECT_EQ(abits.get(0).get_bpos().m_a, 1);
             EXPECT_TRUE(abits.get(0).is_inverted());
         }},
        {"a header far wider than the bits that follow",
         {[](L& l) { l.begin_context_rba_bit(CRAM, "b", 2147483647, 2147483647); },
          [](L& l) { l.add_rba_ram_bit(CRAM, "b", "l0", "p0", 0, 0, false); },
          [](L& l) { l.add_rba_ram_bit(CRAM, "b", "l1", "p1", 5, 7, false); },
          [](L& l) { l.add_rba_ram_bit(CRAM, "b", "l2", "p0", 1, 1, false); }},
         "",
         [](BUILD& b) {
             // Both header widths are the largest 32-bit signed value, and their product would not
             // fit that type. The collection must therefore grow with the bits that arrive and not
             // be sized from the header: three events with two distinct physical names give two
             // entries.
             const ASMMDB_ITYPE_ABITS& abits = b.block("b").get_abits_type();
             ASSERT_EQ(abits.get_nindex(), 2);
             // Indexes follow the first arrival of each physical name, so the third event, which
             // names p0 again, leaves p0 at 0 and p1 at 1.
             EXPECT_EQ(abits.get_index(b.sym("p0")), 0);
             EXPECT_EQ(abits.get_index(b.sym("p1")), 1);
             // The logical names l0 and l2, from the first and the third event.
             EXPECT_EQ(abits.get(0).get_nattributes(), 2);
             EXPECT_EQ(abits.get(1).get_bpos().m_b, 7);
         }},
        {"bcm2bits index set, then unset",
         {[](L& l) { l.begin_context_bcm_attribute("b"); }, [](L& l) { l.add_bcm_attribute("a", 1, 5); },
          [](L& l) { l.add_bcm_attribute("a", 1, -1); }},
         "m_bcm2bits_index == attribute.m_bcm2bits_index",
         {}},
        {"bcm2bits index unset, then set",
         {[](L& l) { l.begin_context_bcm_attribute("b"); }, [](L& l) { l.add_bcm_attribute("a", 1, -1); },
          [](L& l) { l.add_bcm_attribute("a", {"x"}, 5); }},
         "",
         [](BUILD& b) {
             // The second event finds the attribute by its name and adds no new entry.
             ASSERT_EQ(b.block("b").get_attributes_type().get_nindex(), 1);
             // An index of -1 counts as not set, so a later 5 fills it in. The reverse order is
             // refused in the case above: once the index is 5, a later -1 is a mismatch.
             EXPECT_EQ(b.block("b").get_attributes_type().get(0).get_bcm2bits_index(), 5);
             EXPECT_EQ(b.block("b").get_attributes_type().get(0).get_avalue().get_width(), 1);  // the first stays
         }},
        {"bit index disagreeing",
         {[](L& l) { l.begin_context_bcm_bit("b"); }, [](L& l) { l.add_bcm_bit("x", 1); },
          [](L& l) { l.add_bcm_bit("x", 2); }},
         "m_bcm2bits_index == bit.m_bcm2bits_index",
         {}},
        {"a closed collection",
         {[](L& l) { l.begin_context_bcm_bit("b"); }, [](L& l) { l.end_context(); },
          [](L& l) { l.begin_context_bcm_bit("b"); }, [](L& l) { l.add_bcm_bit("x", 1); }},
         "!m_closed",
         {}},
        {"content without a block type", {[](L& l) { l.add_bcm_bit("x", 1); }}, "m_block_type != NULL", {}},
        {"content in the wrong context",
         {[](L& l) { l.begin_context_bcm_bit("b"); }, [](L& l) { l.add_bcm_attribute("a", 1, 1); }},
         "m_context_type == ASMMDB_BCM_ATTRIBUTE_CONTEXT",
         {}},
        {"bit in the attribute context",
         {[](L& l) { l.begin_context_bcm_attribute("b"); }, [](L& l) { l.add_bcm_bit("x", 1); }},
         "m_context_type == ASMMDB_BCM_BIT_CONTEXT",
         {}},
        {"ram bit outside the bit context",
         {[](L& l) { l.begin_context_bcm_bit("b"); }, [](L& l) { l.add_rba_borrowed_bit("b", "l", "p"); }},
         "m_context_type == ASMMDB_RBA_BIT_CONTEXT",
         {}},
        {"interblock bit outside its context",
         {[](L& l) { l.begin_context_bcm_bit("b"); }, [](L& l) { l.add_rba_cram_rpi("b", "p", 0, 0); }},
         "m_context_type == ASMMDB_RBA_INTERBLOCK_CONTEXT",
         {}},
        {"end_context with none open", {[](L& l) { l.end_context(); }}, "Illegal Usage", {}},
        {"a borrowed bit",
         {[](L& l) { l.begin_context_rba_borrowed_bit("b"); }, [](L& l) { l.add_rba_borrowed_bit("b", "l", "p"); }},
         "",
         [](BUILD& b) { EXPECT_TRUE(b.block("b").get_abits_type().get(0).is_borrowed()); }},
        {"the three names",
         {[](L& l) { l.begin_context_rba_borrowed_bit("b"); }, [](L& l) { l.add_rba_borrowed_bit("b", "l", "p"); },
          [](L& l) { l.add_rba_cff_bit(CFF, "b", "l2", "q", 1, 0, false); }},
         "",
         nabits("b", 2)},

        // Chains.
        {"chains with a first section other than IOCSR",
         join({k_BOUND_DEVICE,
               {[](L& l) { l.begin_context_rba_block("icd"); },
                [](L& l) { l.add_rba_block_chains(CFF, IOCSR, "t", "u", {0}, {0}); }}}),
         "cur_section_type == ASMMDB_LISTENERS::IOCSR",
         {}},
        {"bead-bus chains with a second section other than BEADBUS",
         join({k_BOUND_DEVICE,
               {[](L& l) { l.begin_context_rba_block("icd"); },
                [](L& l) { l.add_rba_block_chains_beadbus(BEADBUS, IOCSR, "t", "u", {0}, {0}, {}, {}, {}, {}); }}}),
         "section_type == ASMMDB_LISTENERS::BEADBUS",
         {}},
        {"chains check only their own section",
         join({k_BOUND_DEVICE,
               {[](L& l) { l.begin_context_rba_block("icd"); },
                [](L& l) { l.add_rba_block_chains(IOCSR, CRAM, "t", "u", {0}, {0}); },
                [](L& l) { l.add_rba_block_chains_beadbus(CRAM, BEADBUS, "t", "v", {0}, {0}, {}, {}, {}, {}); }}}),
         "", [](BUILD& b) { EXPECT_EQ(b.sector("dev", 0).get_pblocks().get_nindex(), 2); }},

        // Devices, bounds and plans.
        {"section 5: two device bounds, one uid entry",
         join({k_BOUND_DEVICE,
               {[](L& l) { l.add_device_bound("icd", CORE, 0, 0, OPTION, 4, 0); },
                [](L& l) { l.add_uidmap("u", OPTION, 3, "t", CORE, 0, 0, "N/A"); }}}),
         "",
         [](BUILD& b) {
             // One OPTION event defines two bounds, because section 5 maps to Shadow Option and
             // Option for device bounds.
             const ASMMDB_ITYPE_DBOUNDS& bounds = b.device("dev").get_info()->get_dbounds(0);
             EXPECT_TRUE(bounds.is_defined(IASMMDB::OPTION) && bounds.is_defined(IASMMDB::SHADOW_OPTION));
             // The unique name gets its index 3 once and not once per name space; a second entry
             // would make the vector {3, 3}.
             EXPECT_EQ(b.device("dev").get_plan()->get_block_index(b.sym("u")), std::vector<std::int32_t>{3});
         }},
        {"two device bounds for one device",
         join({k_BOUND_DEVICE, {[](L& l) { l.add_device_bound("icd", CORE, 0, 0, CFF, 16, 0); }}}), "",
         [](BUILD& b) {
             // Bounds of the same sector place gather in one set: the CFF bound joins the CRAM
             // bound of the first event and does not replace it.
             const ASMMDB_ITYPE_DBOUNDS& bounds = b.device("dev").get_info()->get_dbounds(0);
             EXPECT_TRUE(bounds.is_defined(IASMMDB::CRAM) && bounds.is_defined(IASMMDB::CFF));
             // The second bound must not add a second sector type; the plan still lists the ICD
             // name once.
             EXPECT_EQ(b.device("dev").get_plan()->get_modules(), std::vector<ASMMDB_SYMBOL>{b.sym("icd")});
             // The stream gave no name for the last argument, so the default symbol is what finds
             // the entry.
             EXPECT_EQ(b.device("dev").get_plan()->get_index(MODEL::CORE, 0, 0, ASMMDB_SYMBOL()), 0);
         }},
        {"a second ICD name reusing a device keeps its family unchecked",
         {[](L& l) { l.add_device_mapping("dev", "fam", "icd", "v1", 1); },
          [](L& l) { l.add_device_mapping("dev", "other", "icd_b", "v2", 1); }},
         "",
         [](BUILD& b) {
             // The second mapping names an existing device, so it adds another ICD name for it and
             // no new device.
             EXPECT_EQ(b.m_factory.get_device_types()->get_nindex(), 1);
             // The family "other" is dropped without a comparison, since only a new device has its
             // family checked. The next case sends the same family with a new device name and is
             // refused.
             EXPECT_EQ(b.m_factory.get_family(), b.sym("fam"));
         }},
        {"a new device of another family",
         {[](L& l) { l.add_device_mapping("dev", "fam", "icd", "v1", 1); },
          [](L& l) { l.add_device_mapping("dev2", "other", "icd_b", "v2", 1); }},
         "m_family == info->get_family()",
         {}},
        {"a mapping repeated",
         {[](L& l) { l.add_device_mapping("dev", "fam", "icd", "v1", 1); },
          [](L& l) { l.add_device_mapping("dev2", "fam", "icd", "v1", 1); }},
         "m_type_factory.m_icd_device_name_to_device_info.find(icd_device) == "
         "m_type_factory.m_icd_device_name_to_device_info.end()",
         {}},
        {"a device bound of an unmapped ICD name",
         join({k_BOUND_DEVICE, {[](L& l) { l.add_device_bound("other", CORE, 0, 0, CRAM, 1, 1); }}}),
         "m_type_factory.m_icd_device_name_to_device_info.find(icd_device) != "
         "m_type_factory.m_icd_device_name_to_device_info.end()",
         {}},
        {"an RBA-block context of an unmapped ICD name",
         {[](L& l) { l.begin_context_rba_block("other"); }},
         "it != m_icd_device_name_to_device_info.end()",
         {}},
        {"a SOF section of an unmapped ICD name",
         join({k_DEVICE, {[](L& l) { l.add_sof_description_section("other", "s0", CRAM, 1, 1, {}); }}}),
         "info != NULL",
         {}},
        {"a SOF description without a device",
         join({k_DEVICE, {[](L& l) { l.begin_context_sof_description({"s"}); }}}),
         "m_device != NULL",
         {}},
        {"a device bound without a device",
         join({k_DEVICE, {[](L& l) { l.add_device_bound("icd", CORE, 0, 0, CRAM, 1, 1); }}}),
         "m_device != NULL",
         {}},
        {"a SOF grid without a plan",
         {[](L& l) { l.add_device_mapping("dev", "fam", "icd", "v1", 1); },
          [](L& l) { l.add_sof_description_device(CORE, 1, 1); }},
         "m_plan != NULL",
         {}},
        {"an RBA-block context of a device without a plan",
         {[](L& l) { l.add_device_mapping("dev", "fam", "icd", "v1", 1); },
          [](L& l) { l.begin_context_rba_block("icd"); }},
         "m_plan != NULL",
         {}},
        {"a uid map without a plan", {[](L& l) { l.begin_context_uidmap_xml("m", 1); }}, "m_plan != NULL", {}},

        // Where physical blocks go.
        {"blocks of a sector context go to its sector type",
         join(
             {k_DEVICE,
              {[](L& l) { l.begin_context_sector_xml("s1"); }, [](L& l) { l.add_rba_block_cram("t", "u", 0, 0, 0); }}}),
         "",
         [](BUILD& b) {
             // The sector context names s1, which is index 1 in the plan, so the block must not
             // appear under s0.
             EXPECT_EQ(b.sector("dev", 0).get_pblocks().get_nindex(), 0);
             EXPECT_EQ(b.sector("dev", 1).get_pblocks().get_nindex(), 1);
         }},
        {"blocks of an RBA-block context go to the plan's first sector type",
         join(
             {k_DEVICE,
              {[](L& l) { l.begin_context_rba_block("icd"); }, [](L& l) { l.add_rba_block_cram("t", "u", 0, 0, 0); }}}),
         "",
         [](BUILD& b) {
             // An RBA-block context gives only the ICD name and cannot tell s0 from s1, so index 0
             // receives the block and index 1 stays empty.
             EXPECT_EQ(b.sector("dev", 0).get_pblocks().get_nindex(), 1);
             EXPECT_EQ(b.sector("dev", 1).get_pblocks().get_nindex(), 0);
         }},
        {"a block without a sector type",
         {[](L& l) { l.add_rba_block_cram("t", "u", 0, 0, 0); }},
         "m_sector_type != NULL",
         {}},
        {"a sector context of a name the plan does not list",
         join({k_DEVICE, {[](L& l) { l.begin_context_sector_xml("s9"); }, [](L& l) { l.end_context(); }}}),
         "m_sector_type != NULL",
         {}},
        {"a block in the borrowed context",
         join({k_DEVICE,
               {[](L& l) { l.begin_context_rba_borrowed("icd"); },
                [](L& l) { l.add_rba_block_cram("t", "u", 0, 0, 0); }}}),
         "m_context_type == ASMMDB_RBA_BLOCK_CONTEXT || m_context_type == ASMMDB_SECTOR_XML_CONTEXT",
         {}},
        {"a borrowed block in the RBA-block context",
         join({k_DEVICE,
               {[](L& l) { l.begin_context_rba_block("icd"); },
                [](L& l) { l.add_rba_cff_borrowed("a", "b", "c", "d", 0, 0, "e", "f"); }}}),
         "m_context_type == ASMMDB_RBA_BORROWED_CONTEXT || m_context_type == ASMMDB_SECTOR_XML_CONTEXT",
         {}},
        {"an RBA-block context ended after borrowed blocks",
         join({k_DEVICE,
               {[](L& l) { l.begin_context_rba_borrowed_bit("t"); },
                [](L& l) { l.add_rba_borrowed_bit("t", "l", "t/p"); }, [](L& l) { l.end_context(); },
                [](L& l) { l.begin_context_rba_borrowed("icd"); },
                [](L& l) { l.add_rba_cff_borrowed("t", "u", "c", "t/p", 0, 0, "e", "f"); },
                [](L& l) { l.end_context(); }, [](L& l) { l.begin_context_rba_block("icd"); },
                [](L& l) { l.end_context(); }}}),
         "(m_context_seen & ASMMDB_RBA_BORROWED_CONTEXT) == 0",
         {}},
        // A damaged stream replacing the plan under an open sector context:
        // the sector type of the deleted plan is forgotten, not used.
        {"a device bound inside a sector context",
         join({k_BOUND_DEVICE,
               {[](L& l) { l.begin_context_rba_block("icd"); },
                [](L& l) { l.add_device_bound("icd", CORE, 0, 0, CFF, 4, 0); },
                [](L& l) { l.add_rba_block_cram("t", "u", 0, 0, 0); }}}),
         "m_sector_type != NULL",
         {}},
        {"the end of a sector context after a new plan",
         join({k_DEVICE,
               {[](L& l) { l.begin_context_rba_block("icd"); }, [](L& l) { l.begin_context_sof_description({"s"}); },
                [](L& l) { l.begin_context_sector_xml("s"); },
                [](L& l) { l.add_device_bound("icd", CORE, 0, 0, CFF, 4, 0); }, [](L& l) { l.end_context(); }}}),
         "m_sector_type != NULL",
         {}},
    });
}

}  // namespace

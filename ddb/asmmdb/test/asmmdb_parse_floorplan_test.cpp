// The floorplan maps, the flat floorplan reader and the block-bits reader.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ddb/asmmdb/asmmdb_parse_block_bits_info.h"
#include "ddb/asmmdb/asmmdb_parse_floorplan.h"
#include "ddb/asmmdb/test/asmmdb_test_read_error.h"
#include "ddb/asmmdb/test/asmmdb_test_events.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

using LINES = std::vector<std::string>;

// Feeds the text to the reader as a stream and returns what the recorder logged, one string per
// event in the order the reader sent them. The null last argument means no error text is asked
// for, so a failing case shows up here just as a false result. That check is not fatal: the events
// gathered so far still go back and the caller's comparison also runs.
LINES run(ASMMDB_IPARSE& reader, const std::string& text) {
    std::istringstream stream(text);
    ASMMDB_TEST_RECORDER<const char*> recorder;
    EXPECT_TRUE(reader.parse(&recorder, &stream, nullptr));
    return recorder.m_lines;
}

// Builds a new reader per call, so no case can see state left by another. "DEV" comes back in the
// events that open the device and UID map contexts.
LINES floorplan(const std::string& text) {
    std::unique_ptr<ASMMDB_IPARSE> reader(ASMMDB_PARSE_FLOORPLAN_FACTORY().create_parser_flat_floorplan("DEV"));
    return run(*reader, text);
}

// Same pattern as floorplan(), but this reader takes no device name; its contexts are named after
// the blocks in the text.
LINES block_bits(const std::string& text) {
    std::unique_ptr<ASMMDB_IPARSE> reader(ASMMDB_PARSE_BLOCK_BITS_INFO_FACTORY().create_parser_block_bits_info());
    return run(*reader, text);
}

// ---------------------------------------------------------------- maps

TEST(AsmmdbFloorplanMaps, EveryValue) {
    // The position is the enum's numeric value and the entry is the number expected for it, so 1
    // must give 3 and 2 must give 1. Inserting or reordering an enum value shifts the whole table.
    const int sectors[] = {0, 3, 1, 4, 5, 7, 6, 8, 9, 10, 11, 12, 13, 14};
    for (int v = 0; v < 14; ++v) EXPECT_EQ(get_sector_type(PB::LSM::SECTOR_ID_TYPE(v)), sectors[v]) << v;
    // A value outside the enum falls back to 14, the same answer as the last entry of the table,
    // instead of being refused.
    EXPECT_EQ(get_sector_type(PB::LSM::SECTOR_ID_TYPE(-1)), 14);

    // Position 2 gives 10 and position 5 gives 15. Both numbers return in the UID map events of
    // the Libraries test, for the types IOCSR and UNUSED_5.
    const int instances[] = {0, 1, 10, 4, 5, 15, 7, 8, 9, 13, 14, 15};
    for (int v = 0; v < 12; ++v) EXPECT_EQ(get_section_type(PB::LSM::BLOCK_INSTANCE_TYPE(v)), instances[v]) << v;

    const int grids[] = {0, 1, 8, 9, 13, 14, 15};
    for (int v = 0; v < 7; ++v) EXPECT_EQ(get_grid_type(PB::LSM::GRID_TYPE(v)), grids[v]) << v;

    // Three inputs share the answer 15: positions 2 and 4 here, and the undefined 7 below. A
    // caller can't tell them apart from the result.
    const int chains[] = {7, 10, 15, 16, 15};
    for (int v = 0; v < 5; ++v) EXPECT_EQ(get_chain_type(PB::LSM::CHAIN_TYPE(v)), chains[v]) << v;
    EXPECT_EQ(get_chain_type(PB::LSM::CHAIN_TYPE(7)), 15);

    // This is an overload of get_section_type, picked by the enum type of the argument, so the
    // casts here and in the instance loop decide which map is tested.
    const int bits[] = {0, 1, 10, 7, 4, 8, 15, 5, 9, 14, 13, 15, 16, 15};
    for (int v = 0; v < 14; ++v) EXPECT_EQ(get_section_type(PB::BITS_DESCRIPTION_SECTION_TYPE(v)), bits[v]) << v;
}

TEST(AsmmdbFloorplanMaps, InstanceNames) {
    const char* const words[] = {"CORE", "IO",  "HSSI", "AIB", "UIB", "ESRAM", "HBM",
                                 "GPIO", "PIO", "SDM",  "DIB", "ICA", "HNOC"};
    PB::LSM::SECTOR_ID id;
    id.set_x0(3);
    id.set_x1(0);
    // Stops at 13 because value 13 has no word; RefusedLibraries shows the refusal it causes when
    // used in an instance.
    for (int v = 0; v < 13; ++v) {
        id.set_type(PB::LSM::SECTOR_ID_TYPE(v));
        // The name is the word, x0 and x1 joined by underscores. With no name set there is no
        // trailing underscore.
        EXPECT_EQ(generate_lsm_instance_name(id), std::string(words[v]) + "_3_0");
    }
    id.set_type(PB::LSM::SECTOR_ID_TYPE_IO);
    id.set_name("top");
    EXPECT_EQ(generate_lsm_instance_name(id), "IO_3_0_top");
    // Without this the next expected name would still end in "_top".
    id.clear_name();
    // A negative coordinate keeps its minus sign, giving "IO_-1_2".
    id.set_x0(-1);
    id.set_x1(2);
    EXPECT_EQ(generate_lsm_instance_name(id), "IO_-1_2");
    id.set_type(PB::LSM::SECTOR_ID_TYPE_SECTOR_SPARE);
    ASMMDB_EXPECT_REFUSAL(generate_lsm_instance_name(id), "Not valid sector type\n");
}

// ---------------------------------------------------------------- the flat floorplan

TEST(AsmmdbParseFloorplan, Libraries) {
    // The events run in a fixed order: the device context with its instances, one context per
    // sector, then the UID map. Empty text still opens and closes the device and UID map contexts,
    // and a sector without blocks still gets its own pair. The number after DEV comes from
    // num_instances or num_block_instances, not from counting entries: the last case holds one
    // block instance and still reports 0.
    const struct {
        const char* what;
        // Protobuf text format. Entries of u2 carry no index, so the segment picks the slot:
        // segments 2, 0, 1 with starts 20, 0, 10 become [0,10,20] [0,1,2]. Entries of u3 all say
        // index 2, so they overwrite one another in slot 2 and the last one stays, while slots 0
        // and 1 keep -1. In a bead-bus chain every chain type fills a list of its own, which is
        // why BEADBUS3 entries with index 1 and 0 yield [31,30].
        std::string text;
        // Grid events write bdata before badd, so badd 7 and bdata 9 read "9 7", followed by the
        // spare row flag. Block u1 with its HIPI grid and block u4 with neither grid nor chain
        // leave no event. An unset name is written as N/A and unset coordinates as 0.
        LINES events;
    } cases[] = {
        {"empty",
         "",
         {"begin_context_device_xml DEV 0", "end_context", "begin_context_uidmap_xml DEV 0", "end_context"}},
        {"instances, grids and chains",
         R"(num_instances: 2 num_block_instances: 1
            sectors { name: "lab_sector"
              instances { sector_id { type: IO x0: 3 x1: 0 name: "top" } }
              instances { sector_id { type: CORE x0: -1 x1: 2 } }
              blocks { uid: "u0" block_type: "lab" grid { type: CRAM badd: 7 bdata: 9 } is_spare_row: true
                       chain { type: IOCSR } }
              blocks { uid: "u1" block_type: "hipi" grid { type: HIPI } }
              blocks { uid: "u4" block_type: "bare" }
              blocks { uid: "u2" block_type: "io" grid { type: MMR badd: 1 bdata: 2 }
                       chain { type: IOCSR bindexes { segment: 2 start: 20 } bindexes { segment: 0 start: 0 }
                               bindexes { segment: 1 start: 10 } } }
              blocks { uid: "u3" block_type: "io" chain { type: IOCSR bindexes { segment: 0 start: 5 index: 2 }
                       bindexes { segment: 1 start: 6 index: 2 } bindexes { segment: 2 start: 7 index: 2 } } }
            }
            sectors { name: "empty_sector" }
            block_instances { uid: "u0" block_type: "lab" type: IOCSR block_index: 4
                              sector_id { type: HSSI x0: 1 x1: 2 name: "n" } })",
         {"begin_context_device_xml DEV 2", "add_sector_instance_name IO_3_0_top 3 3 0 top",
          "add_sector_instance_name CORE_-1_2 0 -1 2 N/A", "end_context", "begin_context_sector_xml lab_sector",
          "add_rba_block_grids 0 lab u0 9 7 1", "add_rba_block_chains 10 10 lab u0 [] []",
          "add_rba_block_grids 13 io u2 2 1 0", "add_rba_block_chains 10 10 io u2 [0,10,20] [0,1,2]",
          "add_rba_block_chains 10 10 io u3 [-1,-1,7] [-1,-1,2]", "end_context",
          "begin_context_sector_xml empty_sector", "end_context", "begin_context_uidmap_xml DEV 1",
          "add_uidmap u0 10 4 lab 1 1 2 n", "end_context"}},
        {"a single-entry chain of a named library",
         R"(name: "y3310c" sectors { name: "s" blocks { uid: "u" block_type: "t"
              chain { type: IOCSR bindexes { segment: 5 start: 3 } } } })",
         {"begin_context_device_xml DEV 0", "end_context", "begin_context_sector_xml s",
          "add_rba_block_chains 10 10 t u [3] [5]", "end_context", "begin_context_uidmap_xml DEV 0", "end_context"}},
        {"bead-bus lists",
         R"(sectors { name: "s" blocks { uid: "u" block_type: "t" chain { type: BEADBUS
              bindexes { segment: 1 start: 11 } bindexes { segment: 0 start: 10 }
              bindexes { segment: 0 start: 20 index: 0 chain_type: BEADBUS2 }
              bindexes { segment: 4 start: 30 index: 1 chain_type: BEADBUS3 }
              bindexes { segment: 4 start: 31 index: 0 chain_type: BEADBUS3 } } } })",
         {"begin_context_device_xml DEV 0", "end_context", "begin_context_sector_xml s",
          "add_rba_block_chains_beadbus 7 7 t u [10,11] [0,1] [20] [0] [31,30] [4,4]", "end_context",
          "begin_context_uidmap_xml DEV 0", "end_context"}},
        {"a sector id of an unknown kind in the UID map",
         R"(block_instances { uid: "u" block_type: "t" type: UNUSED_5 sector_id { type: SECTOR_SPARE } })",
         {"begin_context_device_xml DEV 0", "end_context", "begin_context_uidmap_xml DEV 0",
          "add_uidmap u 15 0 t 14 0 0 N/A", "end_context"}},
    };
    // Comparing the complete list also catches surplus events and a changed order.
    for (const auto& c : cases) EXPECT_EQ(floorplan(c.text), c.events) << c.what;
}

// Refusals come from two stages. Sector type 14 is unknown to the text parser and fails there,
// while 13 parses and is refused later, when the instance name is built.
TEST(AsmmdbParseFloorplan, RefusedLibraries) {
    const struct {
        std::string text;
        // Segments 0 and 2 fail "n_bindexes > max_num" because two entries are not more than the
        // highest segment, 2. A lone entry with segment 5 fails the same way under the name
        // "other", yet the Libraries test accepts it under "y3310c". An entry is "outside its
        // list" when its slot is negative or at least the list's length, or when its chain type
        // has no list in that chain: index 1 fails for a BEADBUS2 list of one.
        const char* condition;
    } cases[] = {
        {"sectors {", "Error in parse xml"},
        {"num_instances: x", "Error in parse xml"},
        {"unknown_field: 1", "Error in parse xml"},
        {"sectors { instances { sector_id { type: 14 } } }", "Error in parse xml"},
        {"sectors { instances { sector_id { type: 13 } } }", "Not valid sector type\n"},
        {"sectors { blocks { grid { type: GRID_SPARE } } }", "Not valid block type\n"},
        {"sectors { blocks { chain { type: BEADBUS2 } } }", "Not valid block type\n"},
        {"sectors { blocks { chain { type: IOCSR bindexes { segment: 0 } bindexes { segment: 2 } } } }",
         "n_bindexes > max_num"},
        {"name: \"other\" sectors { blocks { chain { type: IOCSR bindexes { segment: 5 } } } }",
         "n_bindexes > max_num"},
        {"sectors { blocks { chain { type: IOCSR bindexes { index: 2 } bindexes { index: 0 } } } }",
         "Chain entry outside its list"},
        {"sectors { blocks { chain { type: IOCSR bindexes { index: -1 } } } }", "Chain entry outside its list"},
        {"sectors { blocks { chain { type: IOCSR bindexes { segment: -1 } } } }", "Chain entry outside its list"},
        {"sectors { blocks { chain { type: BEADBUS bindexes { index: 0 chain_type: IOCSR } } } }",
         "Chain entry outside its list"},
        {"sectors { blocks { chain { type: BEADBUS bindexes { index: 1 chain_type: BEADBUS2 } } } }",
         "Chain entry outside its list"},
    };
    for (const auto& c : cases) {
        std::unique_ptr<ASMMDB_IPARSE> reader(ASMMDB_PARSE_FLOORPLAN_FACTORY().create_parser_flat_floorplan("DEV"));
        std::istringstream stream(c.text);
        ASMMDB_TEST_RECORDER<const char*> recorder;
        // Compares the start of the message, since a parse error goes on with the parser's own
        // complaint.
        ASMMDB_EXPECT_REFUSAL_STARTING(reader->parse(&recorder, &stream, nullptr), c.condition);
    }
    // A text the parser refuses names the parser's complaint and its line.
    std::unique_ptr<ASMMDB_IPARSE> reader(ASMMDB_PARSE_FLOORPLAN_FACTORY().create_parser_flat_floorplan("DEV"));
    std::istringstream stream("num_instances: 1\nsectors {\n  name: 5\n}\n");
    ASMMDB_TEST_RECORDER<const char*> recorder;
    EXPECT_EQ(ASMMDB_REFUSAL_LINE(reader->parse(&recorder, &stream, nullptr)), 3);
    // The first parse has used up the stream, so its flags are cleared and its position reset
    // before the same text can be read again.
    stream.clear();
    stream.seekg(0);
    // The column counts from one: in "  name: 5" two blanks, "name:" and one more blank put the 5
    // in column 9.
    ASMMDB_EXPECT_REFUSAL(reader->parse(&recorder, &stream, nullptr),
                          "Error in parse xml: Expected string, got: 5 (column 9)");
}

// ---------------------------------------------------------------- block bits

TEST(AsmmdbParseBlockBits, Descriptions) {
    const struct {
        const char* what;
        // A bit gives one event per logical name, so "p" with x, y and z gives three and "q" with
        // none gives nothing. Plain bits report x and y, register bits report position and
        // segment.
        std::string text;
        // The opening event holds data and address widths for sections such as CRAM, 0 0 if unset,
        // or a number:length list for register sections, [] if empty. One end_context closes the
        // whole file, not each block. Empty text and a file with just borrowed sections have none,
        // and a second borrowed section of the same block does not open its context again.
        LINES events;
    } cases[] = {
        {"empty", "", {}},
        {"a size section without bits or widths",
         "block_bits { name: \"b\" sections { type: CRAM } }",
         {"begin_context_rba_bit 0 b 0 0", "end_context"}},
        {"logical names",
         R"(block_bits { name: "b" sections { type: PLMM2 data_width: 4 add_width: 2
              bits { name: "p" logical_names: "x" logical_names: "y" logical_names: "z" bit_2d { x: 1 y: 3 } }
              bits { name: "q" bit_2d { x: 0 y: 0 } } } })",
         {"begin_context_rba_bit 14 b 4 2", "add_rba_ram_bit 14 b x p 1 3 false", "add_rba_ram_bit 14 b y p 1 3 false",
          "add_rba_ram_bit 14 b z p 1 3 false", "end_context"}},
        {"segments",
         R"(block_bits { name: "b" sections { type: BEADBUS3 segments { number: 0 length: 8 } segments { number: 2 length: 1 }
              bits { name: "p" logical_names: "x" bit_1d { position: 5 segment: 2 } } } })",
         {"begin_context_rba_bit 16 b [0:8,2:1]", "add_rba_cff_bit 16 b x p 5 2 false", "end_context"}},
        {"borrowed sections only",
         R"(block_bits { name: "b" sections { type: BORROWED bits { name: "p" logical_names: "x" } }
                                    sections { type: BORROWED } })",
         {"begin_context_rba_borrowed_bit b", "add_rba_borrowed_bit b x p"}},
        {"option and unsupported sections are passed over",
         R"(block_bits { name: "b" sections { type: OPTION bits { name: "p" } } sections { type: 13 }
                                    sections { type: IOCSR } })",
         {"begin_context_rba_bit 10 b []", "end_context"}},
        {"two blocks, one end",
         R"(block_bits { name: "a" sections { type: CRAM } } block_bits { name: "b" sections { type: ERAM
              bits { name: "p" logical_names: "x" bit_2d { x: 1 y: 2 } } } })",
         {"begin_context_rba_bit 0 a 0 0", "begin_context_rba_bit 1 b 0 0", "add_rba_ram_bit 1 b x p 1 2 false",
          "end_context"}},
    };
    for (const auto& c : cases) {
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(block_bits(c.text), c.events) << c.what;
        // Must be called on every round: GoogleTest allows one stdout capture at a time, so the
        // next round could not start its own.
        const std::string out = ::testing::internal::GetCapturedStdout();
        // Type 13 is passed over with exactly one message. The OPTION section next to it is passed
        // over silently, which the exact comparison also proves.
        EXPECT_EQ(out, c.text.find("type: 13") != std::string::npos ? "Not supported section type\n" : "") << c.what;
    }
}

TEST(AsmmdbParseBlockBits, RefusedDescriptions) {
    const struct {
        std::string text;
        // The coordinates must fit the section: HIPI needs bit_2d and ERAMCFF needs bit_1d. An
        // empty bit_1d still counts as present, so it is the wrong kind that is refused, not a
        // missing value.
        const char* condition;
    } cases[] = {
        {"block_bits { sections { type: 14 } }", "Error in parse xml: "},
        {"block_bits { name: 3 }", "Error in parse xml: "},
        {"block_bits { sections { type: HIPI bits { name: \"p\" bit_1d { } } } }", "bit.has_bit_2d()"},
        {"block_bits { sections { type: ERAMCFF bits { name: \"p\" bit_2d { } } } }", "bit.has_bit_1d()"},
    };
    for (const auto& c : cases) {
        std::unique_ptr<ASMMDB_IPARSE> reader(ASMMDB_PARSE_BLOCK_BITS_INFO_FACTORY().create_parser_block_bits_info());
        std::istringstream stream(c.text);
        ASMMDB_TEST_RECORDER<const char*> recorder;
        ASMMDB_EXPECT_REFUSAL_STARTING(reader->parse(&recorder, &stream, nullptr), c.condition);
    }
}

}  // namespace

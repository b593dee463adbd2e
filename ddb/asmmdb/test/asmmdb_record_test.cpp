// The debug printer, the transports, recording and replay in both stored
// forms, the builder type factory and the registry's loading from files.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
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
#include "platform/pdb/pdb_archive.h"
#include "platform/pdb/pdb_errc.h"
#include "platform/pdb/test/pdb_archive_test_fixture.h"

namespace {

using namespace ASMMDB_LISTENERS;
using namespace asmmdb_test;
using BYTES = std::vector<std::uint8_t>;
using LINES = std::vector<std::string>;
using SYM_LISTENER = ASMMDB_IPARSE_LISTENER<ASMMDB_SYMBOL>;

// A table whose names are the plain texts given, in order.
std::unique_ptr<ASMMDB_ISYMBOLS> table_of(const LINES& names) {
    // Slash-free names take the indexes 1, 2, 3 in list order, index 0 being the entry a fresh
    // table starts with, so a test may write ASMMDB_SYMBOL(1) for the first name. A name with a
    // slash adds an entry per part: "a/b" puts a at 1 and b, with parent 1, at 2.
    std::unique_ptr<ASMMDB_ISYMBOLS> symbols(db_asmm_create_symbols());
    for (const std::string& name : names) symbols->insert(name);
    return symbols;
}

// The model as text: every block's address bits and every device, printed
// through the factory's own table.
std::string print_model(ASMMDB_ITYPE_FACTORY& factory) {
    // Set before the first line is printed, because the stream operators take a model object alone
    // and have no argument for a table. Callers that want to check which table a load has left set
    // must do so before they call this.
    db_asmm_util_set_symbols(factory.get_symbols());
    std::ostringstream os;
    const ASMMDB_ITYPE_BLOCKS& blocks = *factory.get_block_types();
    for (int i = 0; i < blocks.get_nindex(); ++i) {
        const ASMMDB_ITYPE_BLOCK& block = *blocks.get(i);
        os << block.get_name() << " " << block.get_attributes_type().get_nindex() << " "
           << block.get_bits_type().get_nindex() << " " << block.get_abits_type();
    }
    const ASMMDB_ITYPE_DEVICES& devices = *factory.get_device_types();
    for (int i = 0; i < devices.get_nindex(); ++i) os << *devices.get(i);
    // Cleared because the table belongs to the factory, which the caller may destroy while the
    // process-wide pointer lives on.
    db_asmm_util_set_symbols(nullptr);
    return os.str();
}

// A control over one stub reader that plays `events`.
// No events: a control without sources.
struct STUB_CONTROL {
    // The control gets the address of this object's own parser, so the object has to stay where it
    // was built for as long as the control may run.
    explicit STUB_CONTROL(const ASMMDB_TEST_EVENTS& events) : m_parser(true, std::string(), events) {
        if (!events.empty()) m_control.add_source("stub", &m_parser);
    }
    // Declared ahead of the control: members are destroyed in reverse order, so the control goes
    // first and does not outlive the parser it points to.
    ASMMDB_TEST_PARSER m_parser;
    ASMMDB_PARSE_CONTROL m_control;
};

// Gives each test a directory of its own plus a pair of opposite helpers, record() from events to
// a file and replay() from the file to a listener. Two pieces of process-wide state, the symbol
// table pointer and the type factory registry, outlive a test, so the teardown resets both.
struct AsmmdbRecord : PDB_ARCHIVE_TEST_FIXTURE {
    AsmmdbRecord() : PDB_ARCHIVE_TEST_FIXTURE("asmmdb_record_test") {}
    void TearDown() override {
        // The pointer goes first: a factory loaded by serialize_read leaves its own table set
        // here, and the registry may be holding such a factory.
        db_asmm_util_set_symbols(nullptr);
        // Two tests register the device "dev1" with different files. Without the release the later
        // one could be handed the model loaded by the earlier one.
        asmmdb_get_type_factory_registry()->release_registered_devices();
        PDB_ARCHIVE_TEST_FIXTURE::TearDown();
    }
    // For the database form pass a name without extension: the archive adds ".ddb" itself, so
    // "hook" becomes hook.ddb on disk. The plain form uses the name as it stands.
    std::string path(const std::string& name) const { return (m_dir / name).string(); }

    // Records `events` (bracketed by the control) to `file` in the plain or
    // the database form; the symbols the recording interned.
    std::unique_ptr<ASMMDB_ISYMBOLS> record(const ASMMDB_TEST_EVENTS& events, const std::string& file, bool pdb,
                                            SYM_LISTENER* listener = nullptr, std::ostream* debug = nullptr) {
        // A recording plays the control's sources twice. The table is stored ahead of the events,
        // so a first pass has to intern the names before the second one can write events by
        // symbol; `listener` is served by the second pass. Events with side effects therefore see
        // them happen twice.
        STUB_CONTROL stub(events);
        std::unique_ptr<ASMMDB_ISYMBOLS> symbols(db_asmm_create_symbols());
        std::unique_ptr<ASMMDB_ISERIALIZE_FACTORY> factory(pdb ? asmmdb_create_serialize_pdb_factory()
                                                               : asmmdb_create_serialize_factory());
        factory->set_debug_stream(debug);
        // The writer works on the stub's control and on the table, both of which live in this
        // function, so it must be used up before the return.
        std::unique_ptr<ASMMDB_ISERIALIZE> writer(factory->create_writer(stub.m_control, *symbols, listener));
        if (pdb)
            factory->write_pdb(writer.get(), file.c_str());
        else
            factory->write_file(writer.get(), file.c_str());
        // Handed back so that a test can compare the indexes stored in the file with those a
        // replay gives.
        return symbols;
    }
    // Replays `file` into `listener`.
    void replay(const std::string& file, bool pdb, SYM_LISTENER& listener, ASMMDB_ISYMBOLS& symbols,
                std::ostream* debug = nullptr) {
        // The stored table is read into `symbols` ahead of the events, so callers pass a fresh
        // one; the symbols the listener receives are to be looked up there. A damaged or missing
        // file comes out as a read error exception, which the refusal tests catch.
        std::unique_ptr<ASMMDB_ISERIALIZE_FACTORY> factory(pdb ? asmmdb_create_serialize_pdb_factory()
                                                               : asmmdb_create_serialize_factory());
        factory->set_debug_stream(debug);
        std::unique_ptr<ASMMDB_ISERIALIZE> reader(factory->create_reader(listener, symbols));
        if (pdb)
            factory->read_pdb(reader.get(), file.c_str());
        else
            factory->read_file(reader.get(), file.c_str());
    }
};

// ---------------------------------------------------------------- debug printer

TEST(AsmmdbParseDebug, LinesByEvent) {
    std::unique_ptr<ASMMDB_ISYMBOLS> symbols =
        table_of({"cram_blk", "inst_a", "cff_blk", "inst_b", "attr", "blk", "g"});
    // Looks names up without adding them, so a name used in a case has to be in the list above.
    auto sym = [&](const char* name) { return symbols->find(name); };
    struct CASE {
        std::function<void(SYM_LISTENER&)> event;
        std::string line;
    };
    // Each line is compared whole, with its blanks, brackets and line ends, so a change in the
    // printer's punctuation shows up here.
    const CASE cases[] = {
        {[&](SYM_LISTENER& l) { l.add_rba_block_cram(sym("cram_blk"), sym("inst_a"), 12, 34, 0); },
         "add_rba_block_cram(cram_blk,inst_a,12,34,0)\n"},
        {[&](SYM_LISTENER& l) {
             // A list of pairs prints as first:second with a blank after each pair, here 0:16 and
             // 32:8.
             l.begin_context_rba_bit(CFF, sym("cff_blk"), {{0, 16}, {32, 8}});
         },
         "begin_context_rba_bit(CFF,cff_blk, {0:16 32:8 })\n"},
        {[&](SYM_LISTENER& l) { l.add_rba_block_cff(sym("cff_blk"), sym("inst_b"), {}); },
         "add_rba_block_cff(cff_blk,inst_b, {}\n"},
        {[&](SYM_LISTENER& l) { l.add_rba_block_chains(section_t(10), section_t(7), sym("blk"), sym("g"), {1}, {}); },
         "add_rba_block_chains(ILLEGAL SECTION TYPE,ILLEGAL SECTION TYPE,blk,g,{1 }\n{}\n"},
        {[&](SYM_LISTENER& l) {
             // Indexes print relative to the smallest of the list: with 40 as the base, 40, 41 and
             // 43 become 0, 1 and 3.
             l.a2b_add_value_direct(sym("attr"), 3, {40, 41, 43});
         },
         "add_value_direct(attr, 3, {0 1 3 }\n"},
        // The smallest index of an empty list is not there: it prints "{}".
        {[&](SYM_LISTENER& l) { l.a2b_add_value_direct(sym("attr"), 3, {}); }, "add_value_direct(attr, 3, {}\n"},
        {[&](SYM_LISTENER& l) { l.begin_context_sof_description({}); }, "begin_context_sof_description(, {},)\n"},
        {[&](SYM_LISTENER& l) { l.add_bcm_attribute(sym("attr"), 4, 9); }, "add_bcm_attribute(attr, 4,9)\n"},
        {[&](SYM_LISTENER& l) { l.add_device_mapping(sym("blk"), sym("g"), sym("blk"), sym("g"), -1); },
         "add_device_mapping(blk,g,blk,g,-1)\n"},
        {[&](SYM_LISTENER& l) {
             l.a2b_add_value_custom(sym("attr"), sym("g"), {IASMMDB::BIT_X, IASMMDB::BIT_1});
         },
         "add_value_custom(attr, g, { X   1  })\n"},
        {[&](SYM_LISTENER& l) {
             // The section prints as its number, 5 for OPTION, unlike the names CFF and ERAM in
             // other events. The subsections keep the order given, 6 before 2, and are not sorted.
             l.add_sof_description_section(sym("blk"), sym("g"), OPTION, 6, 0, {6, 2});
         },
         "add_sof_description_section(blk,g,5,6,0) { subsection: 6 , subsection: 2 ,})\n"},
        {[&](SYM_LISTENER& l) { l.add_uidmap(sym("g"), ERAM, 2, sym("blk"), IO, 1, 0, sym("g")); },
         "add_uidmap(g,ERAM,2,blk3,1,0,g)\n"},
        {[&](SYM_LISTENER& l) { l.begin_context_device_xml(sym("blk"), 2); }, "begin_context_device_xml(blk2)\n"},
        {[&](SYM_LISTENER& l) {
             // The six lists print in argument order, with the word beadbus0 between the second
             // and the third; an empty one still takes its place as {}, so the position of a list
             // tells which it is.
             l.add_rba_block_chains_beadbus(CFF, BEADBUS, sym("blk"), sym("g"), {1}, {2}, {3}, {4}, {}, {6});
         },
         "add_rba_block_chains_beadbus(CFF,ILLEGAL SECTION TYPE,blk,g,{1 }\n{2 }\n beadbus0 {3 }\n{4 }\n{}\n{6 }\n"},
    };
    // A new stream and printer for each case, so that the text compared holds the output of one
    // event.
    for (const CASE& c : cases) {
        std::ostringstream os;
        ASMMDB_PARSE_DEBUG<ASMMDB_SYMBOL> printer(os, symbols.get());
        c.event(printer);
        EXPECT_EQ(os.str(), c.line);
    }
}

TEST(AsmmdbParseDebug, SymbolsWithoutATableAndTheGlobalLastName) {
    // With no table to ask, a symbol prints as its index in the form ASMMDB_SYMBOL(7); a
    // default-constructed symbol has index 0.
    std::ostringstream os;
    ASMMDB_PARSE_DEBUG<ASMMDB_SYMBOL> bare(os, nullptr);
    EXPECT_EQ(bare.n(ASMMDB_SYMBOL(7)), "ASMMDB_SYMBOL(7)");
    EXPECT_EQ(bare.n(ASMMDB_SYMBOL()), "ASMMDB_SYMBOL(0)");

    // The last name of add_sector_instance_name prints through the process-wide table.
    std::unique_ptr<ASMMDB_ISYMBOLS> own = table_of({"inst", "other"});
    // The two tables give index 2 different names, "other" in the printer's own and "g2" in the
    // process-wide one. The printed name thus tells which table was asked.
    std::unique_ptr<ASMMDB_ISYMBOLS> global = table_of({"g1", "g2"});
    ASMMDB_PARSE_DEBUG<ASMMDB_SYMBOL> printer(os, own.get());
    // First round without a process-wide table: the last symbol falls back to its number, although
    // the printer's own table could name it. The first symbol prints as inst in both rounds.
    db_asmm_util_set_symbols(nullptr);
    printer.add_sector_instance_name(ASMMDB_SYMBOL(1), CORE, 0, 1, ASMMDB_SYMBOL(2));
    db_asmm_util_set_symbols(global.get());
    printer.add_sector_instance_name(ASMMDB_SYMBOL(1), HSSI, 2, 3, ASMMDB_SYMBOL(2));
    // This test has no fixture to clear the pointer, and `global` dies at the end of the scope.
    db_asmm_util_set_symbols(nullptr);
    EXPECT_EQ(os.str(),
              "add_sector_instance_name(inst,0,0,1,ASMMDB_SYMBOL(2))\n"
              "add_sector_instance_name(inst,1,2,3,g2)\n");
}

// ---------------------------------------------------------------- transports

TEST(AsmmdbTransport, TheSymbolBlockInBinaryAndText) {
    std::unique_ptr<ASMMDB_ISYMBOLS> symbols = table_of({"a/b"});
    std::ostringstream out;
    ASMMDB_BINARY_TRANSPORT binary(nullptr, &out);
    symbols->transport_write(binary);
    // Has to come before out is looked at, so that bytes still held by the transport reach the
    // stream.
    binary.flush();
    std::string const bytes = out.str();
    // Layout, with little-endian 32-bit numbers: the count 3, which includes entry 0 although that
    // entry is not stored; then for each further entry its parent's index, the length of its text
    // with the closing zero, and the text. So "a" is parent 0, length 2, and "b" is parent 1,
    // length 2.
    EXPECT_EQ(BYTES(bytes.begin(), bytes.end()),
              (BYTES{3, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 'a', 0, 1, 0, 0, 0, 2, 0, 0, 0, 'b', 0}));

    ASMMDB_STRING_TRANSPORT text;
    symbols->transport_write(text);
    // The text form carries the same fields one to a line, without the lengths.
    EXPECT_EQ(text.str(), "3\n0\na\n1\nb\n");
    // Writing a table also makes it the process-wide one, which is why the pointer must be cleared
    // before `symbols` goes away.
    EXPECT_EQ(db_asmm_util_get_symbols(), symbols.get());

    // Read back into a fresh table: the same symbols.
    std::istringstream in(bytes);
    ASMMDB_BINARY_TRANSPORT reader(&in, nullptr, "mem");
    std::unique_ptr<ASMMDB_ISYMBOLS> copy(db_asmm_create_symbols());
    copy->transport_read(reader);
    EXPECT_EQ(copy->find("a/b"), symbols->find("a/b"));
    db_asmm_util_set_symbols(nullptr);
}

// Texts longer than the reader's buffer, and short texts read after them into
// the same pending record, come back whole and without stale bytes.
TEST(AsmmdbTransport, TheSymbolBlockWithLongAndShortTextsReadsBack) {
    // By order of insertion the run of L takes index 1, t below it 2, b 3, a0 to a63 the indexes 4
    // to 67 and the run of m 68. The copy has to arrive at the same numbers, since stored events
    // refer to names by index.
    std::vector<std::string> names{std::string(70000, 'L') + "/t", "b"};
    for (int i = 0; i < 64; ++i) names.push_back("a" + std::to_string(i));
    names.push_back(std::string(100, 'm'));
    std::unique_ptr<ASMMDB_ISYMBOLS> symbols(db_asmm_create_symbols());
    for (const std::string& name : names) symbols->insert(name);
    std::ostringstream out;
    ASMMDB_BINARY_TRANSPORT writer(nullptr, &out);
    symbols->transport_write(writer);
    writer.flush();

    std::istringstream in(out.str());
    ASMMDB_BINARY_TRANSPORT reader(&in, nullptr, "mem");
    std::unique_ptr<ASMMDB_ISYMBOLS> copy(db_asmm_create_symbols());
    copy->transport_read(reader);
    for (const std::string& name : names) {
        // Two separate properties: the same index as in the source table, and the full name joined
        // again from its parts. The failure message is cut to 8 characters because one name has
        // 70002.
        ASMMDB_SYMBOL const symbol = copy->find(name);
        EXPECT_EQ(symbol, symbols->find(name)) << name.substr(0, 8);
        EXPECT_EQ(copy->get_name(symbol), name) << name.substr(0, 8);
    }
    db_asmm_util_set_symbols(nullptr);
}

TEST(AsmmdbTransport, PrimitivesRoundTripInBinaryAndText) {
    std::ostringstream out;
    ASMMDB_BINARY_TRANSPORT writer(nullptr, &out, "mem");
    writer.write_byte(200);
    writer.write_uint32(0xFFFFFFFFu);
    writer.write_sym(ASMMDB_SYMBOL(5));
    writer.write_str("");
    writer.write_str(std::string("a\0b", 3));
    writer.flush();
    std::string const bytes = out.str();
    // One byte, four for the number, four for the symbol, then the strings, each with a four-byte
    // length and a closing zero: 4 + 0 + 1 = 5 for the empty one and 4 + 3 + 1 = 8 for the one
    // with an inner zero.
    EXPECT_EQ(bytes.size(), 1u + 4 + 4 + 5 + 8);
    std::istringstream in(bytes);
    ASMMDB_BINARY_TRANSPORT reader(&in, nullptr, "mem");
    EXPECT_EQ(reader.read_byte(), 200);
    // The same four bytes read as signed: 0xFFFFFFFF comes back as -1.
    EXPECT_EQ(reader.read_int32(), -1);
    EXPECT_EQ(reader.read_sym(), ASMMDB_SYMBOL(5));
    EXPECT_EQ(reader.read_str(), "");
    // The value ends at the inner zero, yet all 8 stored bytes are consumed; otherwise the read
    // that follows would find a byte left and not meet the end.
    EXPECT_EQ(reader.read_str(), "a");  // up to the zero byte
    // Past the end, and a count the bytes left cannot hold.
    ASMMDB_EXPECT_READ_ERROR(reader.read_byte(), "Cannot read mem: Truncated or unreadable recorded stream");
    // Little-endian 0x7FFFFFFF, a length of 2147483647 with nothing behind it. The reader has to
    // answer with its own read error and not with a failed allocation of that size.
    std::istringstream big(std::string("\xff\xff\xff\x7f", 4));
    ASMMDB_BINARY_TRANSPORT counted(&big, nullptr, "big");
    ASMMDB_EXPECT_READ_ERROR(counted.read_str(), "Cannot read big: Truncated or unreadable recorded stream");

    ASMMDB_STRING_TRANSPORT text;
    text.write_byte(200);
    text.write_str("two words");
    EXPECT_EQ(text.str(), "200\ntwo words\n");
    text.set_input(text.str());
    EXPECT_EQ(text.read_byte(), 200);
    // In the text form a string ends at the first white space, so "two words" comes back as "two".
    // Strings with blanks need the binary form to survive a round trip.
    EXPECT_EQ(text.read_str(), "two");
}

TEST(AsmmdbTransport, SymbolBlockRefusals) {
    struct CASE {
        const char* name;
        BYTES bytes;
        const char* text;
    };
    // A parent must be an entry already read: in the first case entry 1 names index 1, itself. In
    // the second, both entries are "a" below entry 0. The count of the third is 4294967295 with
    // four bytes behind it, and the last stops after two of the four bytes of a length. Broken
    // structure gives "Illegal Usage", missing bytes the truncation message.
    const CASE cases[] = {
        {"parent not below the count", {2, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 'a', 0}, "Illegal Usage"},
        {"a repeated entry",
         {3, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 'a', 0, 0, 0, 0, 0, 2, 0, 0, 0, 'a', 0},
         "Illegal Usage"},
        {"a count of four billion",
         {0xff, 0xff, 0xff, 0xff, 0, 0, 0, 0},
         "Cannot read t: Truncated or unreadable recorded stream"},
        {"cut in an entry", {2, 0, 0, 0, 0, 0, 0, 0, 2, 0}, "Cannot read t: Truncated or unreadable recorded stream"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream in(std::string(c.bytes.begin(), c.bytes.end()));
        ASMMDB_BINARY_TRANSPORT transport(&in, nullptr, "t");
        std::unique_ptr<ASMMDB_ISYMBOLS> symbols(db_asmm_create_symbols());
        ASMMDB_EXPECT_READ_ERROR(symbols->transport_read(transport), c.text);
    }
    // The tables of the loop are gone by now, so the process-wide pointer must not stay on one of
    // them.
    db_asmm_util_set_symbols(nullptr);
}

// ---------------------------------------------------------------- recording and replay

TEST_F(AsmmdbRecord, AnEmptyControlRecordsTheTableAndThreeCodes) {
    std::string const file = path("empty.bin");
    record({}, file, false);
    // The table is the count 1, entry 0 alone, with no entry stored. Behind it come the codes 1
    // for begin_parse, 2 for end_parse and 0 for the end of the stream; the control sends the two
    // brackets even without a source.
    EXPECT_EQ(file_bytes(file), (BYTES{1, 0, 0, 0, 1, 2, 0}));
    ASMMDB_TEST_RECORDER<ASMMDB_SYMBOL> recorder;
    std::unique_ptr<ASMMDB_ISYMBOLS> symbols(db_asmm_create_symbols());
    replay(file, false, recorder, *symbols);
    EXPECT_EQ(recorder.m_lines, (LINES{"begin_parse", "end_parse"}));
}

TEST_F(AsmmdbRecord, ValuesReplayAsRecordedInBothForms) {
    // The values sit at the edges of what the stored form must carry: negative numbers in most
    // numeric positions, empty lists next to filled ones, the largest unsigned index, and flags
    // given as 7, 0, -5 and 2. The position of an event matters, as the loop below picks some of
    // them by number.
    const ASMMDB_TEST_EVENTS events = {
        [](L& l) { l.add_rba_block_cram("t", "i", 1, 2, 7); },
        [](L& l) { l.add_rba_block_cram("t", "i", 1, 2, 0); },
        [](L& l) { l.add_rba_block_eram("t", "i", -1, -2, 3, 4, -5); },
        [](L& l) { l.add_rba_block_grids(PLMM, "t", "i", 0, 1, 2); },
        [](L& l) { l.add_device_mapping("d", "f", "icd", "v", -1); },
        [](L& l) { l.add_rba_block_cff("t", "i", {}); },
        [](L& l) {
            l.add_rba_block_mcu("t", "i", {-3, 4}, {});
        },
        [](L& l) {
            l.begin_context_rba_bit(CFF, "t", {{0, 16}, {-1, 8}});
        },
        [](L& l) { l.begin_context_rba_bit(ERAM, "t", 3, 4); },
        [](L& l) {
            l.a2b_add_value_custom("t", "i", {IASMMDB::BIT_ANGLE_1, IASMMDB::BIT_0});
        },
        [](L& l) {
            // 0xFFFFFFFF must come back unchanged, neither cut nor mistaken for a marker.
            l.a2b_add_value_direct("t", 5, {0xFFFFFFFFu, 3});
        },
        [](L& l) { l.add_rba_ram_bit(CRAM, "t", "a", "b", -1, 2, true); },
        [](L& l) { l.add_rba_cff_bit(CFF, "t", "a", "b", 1, 2, false); },
        [](L& l) { l.add_uidmap("u", MMR, 3, "t", HNOC, 1, 2, "N/A"); },
        [](L& l) { l.add_rba_block_chains_beadbus(CFF, BEADBUS, "t", "i", {1}, {}, {2}, {}, {3}, {}); },
        [](L& l) { l.add_rba_cff_borrowed("a", "b", "c", "d", -7, 8, "e", "f"); },
    };
    // What the recording's own listener sees is what each replay gives.
    for (bool pdb : {false, true}) {
        SCOPED_TRACE(pdb ? "ddb" : "bin");
        std::string const file = path(pdb ? "values" : "values.bin");
        ASMMDB_TEST_RECORDER<ASMMDB_SYMBOL> seen;
        std::unique_ptr<ASMMDB_ISYMBOLS> recorded = record(events, file, pdb, &seen);
        ASMMDB_TEST_RECORDER<ASMMDB_SYMBOL> replayed;
        std::unique_ptr<ASMMDB_ISYMBOLS> symbols(db_asmm_create_symbols());
        replay(file, pdb, replayed, *symbols);
        // Two lines more than events, for begin_parse and end_parse. It is an assertion and not an
        // expectation because the loop below uses one index for both lists of lines.
        ASSERT_EQ(replayed.m_lines.size(), events.size() + 2);
        for (std::size_t i = 0; i < replayed.m_lines.size(); ++i) {
            // The flags come back as 0 or 1.
            std::string expected = seen.m_lines[i];
            if (i == 1 || i == 3 || i == 4) expected = expected.substr(0, expected.rfind(' ')) + " 1";
            EXPECT_EQ(replayed.m_lines[i], expected);
        }
        EXPECT_EQ(symbols->get_name(symbols->find("icd")), "icd");
        // Equal indexes, not just equal names: the table is rebuilt in the stored order.
        EXPECT_EQ(symbols->find("icd"), recorded->find("icd"));
    }
}

TEST_F(AsmmdbRecord, TheDebugStreamShowsTheTableThenEachEventBeforeTheListener) {
    std::string const file = path("debug.bin");
    const ASMMDB_TEST_EVENTS events = {[](L& l) { l.add_bcm_bit("a", 3); }};
    std::ostringstream recording;
    record(events, file, false, nullptr, &recording);
    // First the table in its text form, the count 2 and then parent 0 with the text a, then a line
    // for each event. The events appear once although the sources run twice, so the interning pass
    // prints none.
    EXPECT_EQ(recording.str(), "2\n0\na\nbegin_parse()\nadd_bcm_bit(a,3)\nend_parse()\n");

    // In replay the printer comes first: its line is there when the listener runs.
    std::ostringstream debug;
    std::vector<std::string> seen_by_listener;
    // The base gets no listeners to forward to, so begin_parse and end_parse leave no trace and
    // the one event overridden below is what gets noted.
    struct LISTENER final : ASMMDB_LISTENERS::ASMMDB_PARSE_LISTENER2<ASMMDB_SYMBOL> {
        LISTENER(std::ostringstream& debug, std::vector<std::string>& seen)
            : ASMMDB_PARSE_LISTENER2<ASMMDB_SYMBOL>(nullptr, nullptr), m_debug(debug), m_seen(seen) {}
        // Takes a copy of the whole debug text at the moment of the event, which shows what had
        // been printed by then.
        void add_bcm_bit(ASMMDB_SYMBOL, int) override { m_seen.push_back(m_debug.str()); }
        std::ostringstream& m_debug;
        std::vector<std::string>& m_seen;
    } listener(debug, seen_by_listener);
    std::unique_ptr<ASMMDB_ISYMBOLS> symbols(db_asmm_create_symbols());
    replay(file, false, listener, *symbols, &debug);
    // The event's own line is in the copy and end_parse() is not: the printer runs just before the
    // listener, event by event, and not in a batch at the end.
    EXPECT_EQ(seen_by_listener, (LINES{"2\n0\na\nbegin_parse()\nadd_bcm_bit(a,3)\n"}));
    EXPECT_EQ(debug.str(), recording.str());
}

TEST_F(AsmmdbRecord, ANullListenerStillRecordsTheWholeStream) {
    std::string const with = path("with.bin");
    std::string const without = path("without.bin");
    ASMMDB_TEST_RECORDER<ASMMDB_SYMBOL> listener;
    record(k_DESCRIPTION_BODY, with, false, &listener);
    record(k_DESCRIPTION_BODY, without, false);
    // A listener must not influence what is stored, down to the byte.
    EXPECT_EQ(file_bytes(with), file_bytes(without));
    // The listener saw the second pass only.
    EXPECT_EQ(listener.m_lines.size(), k_DESCRIPTION.size());
}

// A reader may hand over different names from one buffer, and the second
// run of a recording may name the first run's symbols in another order (or a
// name that ends like another one): each event still records its own names.
TEST_F(AsmmdbRecord, NamesFromOneBufferAndAReorderedSecondRun) {
    // Shared pointers because the events capture by value: each copy of an event still writes to
    // the same buffer and reads the same counter.
    auto buffer = std::make_shared<std::array<char, 16>>();
    auto runs = std::make_shared<int>(0);
    // Returns the same address for each name, so a recorder that recognised names by their pointer
    // would mix them up. The 16 characters must hold the text and its closing zero.
    auto name = [buffer](const char* text) { return std::strcpy(buffer->data(), text); };
    auto bit = [=](const char* first, const char* second, int number) {
        // The choice between the names is made when the event is played, not when it is built,
        // since the counter changes between the two passes.
        return [=](L& l) { l.add_bcm_bit(name(*runs == 1 ? first : second), number); };
    };
    // The first event counts the pass and delivers nothing, so it has no line of its own. The
    // first pass then names a/x, b, a/x, a, x and the second b, a/x, x, a, a/x: a symbol taken by
    // position from the first pass would be wrong in four of the five places.
    const ASMMDB_TEST_EVENTS events = {
        [runs](L&) { ++*runs; }, bit("a/x", "b", 1), bit("b", "a/x", 2),
        bit("a/x", "x", 3),      bit("a", "a", 4),   bit("x", "a/x", 5),
    };
    std::string const file = path("reused.bin");
    ASMMDB_TEST_RECORDER<ASMMDB_SYMBOL> seen;
    std::unique_ptr<ASMMDB_ISYMBOLS> recorded = record(events, file, false, &seen);
    // Pins the number of passes; with another count the choice of names above would no longer test
    // a changed order.
    EXPECT_EQ(*runs, 2);
    auto line = [&](const char* text, int number) {
        // The index is asked of the recorded table and not written out, so the test does not
        // depend on the order in which the first pass numbers its names.
        return "add_bcm_bit #" + std::to_string(recorded->find(text).get_index()) + " " + std::to_string(number);
    };
    LINES const expected = {"begin_parse", line("b", 1),   line("a/x", 2), line("x", 3),
                            line("a", 4),  line("a/x", 5), "end_parse"};
    EXPECT_EQ(seen.m_lines, expected);
    // The entry "x" at the top and the one below "a" share their text but are different symbols,
    // and the full name tells them apart.
    EXPECT_EQ(recorded->get_name(recorded->find("x")), "x");
    ASMMDB_TEST_RECORDER<ASMMDB_SYMBOL> replayed;
    std::unique_ptr<ASMMDB_ISYMBOLS> symbols(db_asmm_create_symbols());
    replay(file, false, replayed, *symbols);
    EXPECT_EQ(replayed.m_lines, expected);
}

// The first run interns its names in batches of some thousands: a run of
// more names than a batch, repeating names of earlier batches, from one
// buffer, records each event with its own name's symbol.
TEST_F(AsmmdbRecord, ARunOfManyBatchesRecordsEveryName) {
    auto buffer = std::make_shared<std::array<char, 16>>();
    ASMMDB_TEST_EVENTS events;
    for (int i = 0; i < 10000; ++i) {
        events.push_back([buffer, i](L& l) {
            // Formatted when played, overwriting the previous name. The longest result, such as
            // g6/n4499, has 8 characters and fits. The second part repeats from i = 4500 on, but
            // below another first part: i = 0 gives g0/n0 and i = 4500 gives g6/n0.
            std::snprintf(buffer->data(), buffer->size(), "g%d/n%d", i % 7, i % 4500);
            l.add_bcm_bit(buffer->data(), i);
        });
    }
    ASMMDB_TEST_RECORDER<ASMMDB_SYMBOL> seen;
    std::unique_ptr<ASMMDB_ISYMBOLS> recorded = record(events, path("many.bin"), false, &seen);
    ASSERT_EQ(seen.m_lines.size(), events.size() + 2);
    // Eleven samples, 0 to 9990, spread over the run so that they fall early, in the middle and
    // late. Event i is on line i + 1, behind begin_parse.
    for (int i = 0; i < 10000; i += 999) {
        std::string const name = "g" + std::to_string(i % 7) + "/n" + std::to_string(i % 4500);
        EXPECT_EQ(seen.m_lines[std::size_t(i) + 1],
                  "add_bcm_bit #" + std::to_string(recorded->find(name).get_index()) + " " + std::to_string(i));
    }
    // The stored table holds every name the events name.
    ASMMDB_TEST_RECORDER<ASMMDB_SYMBOL> replayed;
    std::unique_ptr<ASMMDB_ISYMBOLS> symbols(db_asmm_create_symbols());
    replay(path("many.bin"), false, replayed, *symbols);
    EXPECT_EQ(replayed.m_lines, seen.m_lines);
}

// A description recorded to .bin and .ddb and replayed into fresh builder
// factories gives the model the readers' events build directly.
TEST_F(AsmmdbRecord, RecordedDescriptionsReplayIntoTheSameModel) {
    std::unique_ptr<ASMMDB_ITYPE_FACTORY> direct(asmmdb_create_type_factory());
    // No control takes part here, so the list with its own begin and end events is played; the
    // recordings below use the body, which the control brackets.
    asmmdb_test_play(*direct->get_parse_listener_cstr(), k_DESCRIPTION);
    std::string const expected = print_model(*direct);
    // Guards the comparison below: two empty models would print the same and prove nothing.
    ASSERT_NE(expected, "");

    struct FORM {
        std::string file;
        bool pdb;
        ASMMDB_ITYPE_FACTORY_REGISTRY::FILETYPE type;
    };
    for (const FORM& form : {FORM{path("chip.bin"), false, ASMMDB_ITYPE_FACTORY_REGISTRY::ASMM_BIN},
                             FORM{path("chip"), true, ASMMDB_ITYPE_FACTORY_REGISTRY::ASMM_DDB}}) {
        SCOPED_TRACE(form.file);
        std::unique_ptr<ASMMDB_ISYMBOLS> recorded = record(k_DESCRIPTION_BODY, form.file, form.pdb);
        std::unique_ptr<ASMMDB_ITYPE_FACTORY> factory(asmmdb_create_type_factory());
        factory->serialize_read(form.file.c_str(), form.type);
        // The cast to the builder class relies on asmmdb_create_type_factory returning that class;
        // there is no check at run time.
        EXPECT_TRUE(static_cast<ASMMDB_TYPE_FACTORY_BUILDER&>(*factory).get_type_factory().is_initialized());
        // Must stand before print_model, which sets the process-wide pointer to null when it is
        // done.
        EXPECT_EQ(db_asmm_util_get_symbols(), factory->get_symbols());
        for (const char* name : {"lab", "lab/c1", "dev1", "icd2", "u10"})
            EXPECT_EQ(factory->get_symbols()->find(name), recorded->find(name)) << name;
        EXPECT_EQ(print_model(*factory), expected);
        // Built once.
        MSG_EXPECT_INTERNAL_ERROR(factory->serialize_read(form.file.c_str(), form.type), "ASMMDB",
                                  "!m_type_factory.is_initialized()");
    }
}

TEST_F(AsmmdbRecord, DamagedRecordingsAreRefused) {
    std::string const file = path("good.bin");
    record(k_DESCRIPTION_BODY, file, false);
    BYTES const good = file_bytes(file);
    std::string const cut = path("cut.bin");
    std::string const truncated = "Cannot read " + cut + ": Truncated or unreadable recorded stream";
    // Every cut short of the end code.
    for (std::size_t keep = 0; keep < good.size(); ++keep) {
        SCOPED_TRACE(keep);
        set_file_bytes(cut, BYTES(good.begin(), good.begin() + std::ptrdiff_t(keep)));
        ASMMDB_TEST_RECORDER<ASMMDB_SYMBOL> sink;
        std::unique_ptr<ASMMDB_ISYMBOLS> symbols(db_asmm_create_symbols());
        ASMMDB_EXPECT_READ_ERROR(replay(cut, false, sink, *symbols), truncated);
    }
    // Hand-made records after an empty table: an unknown code, a symbol the
    // table does not hold, a list count of a billion.
    struct CASE {
        const char* name;
        BYTES records;
        std::string text;
    };
    // In each case 1 is begin_parse. Then follow a code that has no event, code 9 with the symbol
    // 1 where the table ends at index 0, and code 16 with the length 0x40000000, or 1073741824,
    // and no element behind it. A symbol out of range gives the same message as missing bytes.
    const CASE cases[] = {
        {"code 44", {1, 44}, "Cannot read " + cut + ": Unknown Tag 44"},
        {"symbol 1 of a one-entry table", {1, 9, 1, 0, 0, 0}, truncated},
        {"a billion list elements", {1, 16, 0, 0, 0, 0x40}, truncated},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        // The smallest table, a count of 1 and no stored entry, so that reading gets past it and
        // meets the record under test.
        BYTES bytes = {1, 0, 0, 0};
        bytes.insert(bytes.end(), c.records.begin(), c.records.end());
        set_file_bytes(cut, bytes);
        ASMMDB_TEST_RECORDER<ASMMDB_SYMBOL> sink;
        std::unique_ptr<ASMMDB_ISYMBOLS> symbols(db_asmm_create_symbols());
        ASMMDB_EXPECT_READ_ERROR(replay(cut, false, sink, *symbols), c.text);
    }
}

TEST_F(AsmmdbRecord, FileAndDirectionRefusals) {
    STUB_CONTROL stub({});
    std::unique_ptr<ASMMDB_ISYMBOLS> symbols(db_asmm_create_symbols());
    ASMMDB_TEST_RECORDER<ASMMDB_SYMBOL> sink;
    std::unique_ptr<ASMMDB_ISERIALIZE_FACTORY> plain(asmmdb_create_serialize_factory());
    std::unique_ptr<ASMMDB_ISERIALIZE_FACTORY> pdb(asmmdb_create_serialize_pdb_factory());
    // One writer and one reader serve all cases, including the database factory's, since the
    // transfer functions take the object as an argument and the direction is fixed by the object.
    std::unique_ptr<ASMMDB_ISERIALIZE> writer(plain->create_writer(stub.m_control, *symbols, nullptr));
    std::unique_ptr<ASMMDB_ISERIALIZE> reader(plain->create_reader(sink, *symbols));
    std::string const missing = path("none/x.bin");
    std::string const folder = m_dir.string();
    std::string const present = path("present.bin");
    // A complete recording: the table of one entry and the closing code. The case where a writer
    // reads needs a file that opens well, so that the refusal comes from the direction and not
    // from the file.
    set_file_bytes(present, {1, 0, 0, 0, 0});
    struct CASE {
        const char* name;
        std::function<void()> run;
        std::string text;
        std::string stderr_text;
        bool internal;  // a caller's fault, not the file's: an internal error
    };
    // The caller passes the name without extension, while the message shows the file actually
    // looked for, with ".ddb" added.
    const std::string absent = path("absent.ddb");
    // Faults of a file or path must arrive as read errors that name the path. A factory without
    // database support and an object used in the wrong direction are mistakes of the calling
    // program and must arrive as internal errors.
    const CASE cases[] = {
        {"write a folder that is not there", [&] { plain->write_file(writer.get(), missing.c_str()); },
         "Cannot write " + missing + ": No such file or directory", "Can not open file " + missing + "\n", false},
        {"read a missing file", [&] { plain->read_file(reader.get(), missing.c_str()); },
         "Cannot read " + missing + ": Illegal Usage: can't open file: No such file or directory",
         "Can not open file " + missing + "\n", false},
        {"read a folder", [&] { plain->read_file(reader.get(), folder.c_str()); },
         "Cannot read " + folder + ": Illegal Usage: can't open file: it is a directory, not a regular file",
         "Can not open file " + folder + "\n", false},
        {"write onto a folder", [&] { plain->write_file(writer.get(), folder.c_str()); },
         "Cannot write " + folder + ": it is a directory, not a regular file", "", false},
        {"write onto a device", [&] { plain->write_file(writer.get(), "/dev/full"); },
         "Cannot write /dev/full: it is not a regular file", "", false},
        {"pdb on the plain factory", [&] { plain->write_pdb(writer.get(), missing.c_str()); },
         "PDB is not supported in standalone tool", "", true},
        {"read pdb on the plain factory", [&] { plain->read_pdb(reader.get(), missing.c_str()); },
         "PDB is not supported in standalone tool", "", true},
        {"read a missing archive", [&] { pdb->read_pdb(reader.get(), path("absent").c_str()); },
         "Cannot read " + absent + ": Illegal Usage: Expected to read file: " + absent + ", but it doesn't exist",
         "Expected to read file: " + absent + ", but it doesn't exist\n", false},
        {"a writer reads", [&] { plain->read_file(writer.get(), present.c_str()); }, "Should not reach here", "", true},
        {"a reader writes", [&] { plain->write_file(reader.get(), path("r.bin").c_str()); }, "Should not reach here",
         "", true},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        ::testing::internal::CaptureStderr();
        if (c.internal)
            MSG_EXPECT_INTERNAL_ERROR(c.run(), "ASMMDB", c.text);
        else
            ASMMDB_EXPECT_READ_ERROR(c.run(), c.text);
        // Fetched in each round, even where no text is expected: GoogleTest allows one capture of
        // the stream at a time, so the next round could not start its own.
        std::string const err = ::testing::internal::GetCapturedStderr();
        // An empty text means that the output is not checked, not that there must be none.
        if (!c.stderr_text.empty()) {
            EXPECT_NE(err.find(c.stderr_text), std::string::npos) << err;
        }
    }
    // No refused write left a file, or a part of one, behind.
    std::vector<std::string> left;
    // This includes r.bin, whose folder exists and could have been written to: the reader's
    // refusal must not leave an empty file there.
    for (const auto& entry : std::filesystem::directory_iterator(m_dir)) left.push_back(entry.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{"present.bin"});
}

// The hook is unset once write_pdb and read_pdb return: a root read by any
// other archive reader finds no callback.
TEST_F(AsmmdbRecord, TheArchiveHookLastsOneOperation) {
    std::string const base = path("hook");
    record({[](L& l) { l.add_bcm_bit("a", 1); }}, base, true);
    EXPECT_EQ(ASMMDB_PDB::s_twriter_cb, nullptr);
    EXPECT_EQ(ASMMDB_PDB::s_state, nullptr);
    // Reads the root straight from the archive, without the factory that would install a callback.
    // The refusal, and the pointer still null after it, show that no hook was left over from the
    // recording.
    PDB_ARCHIVE archive;
    archive.open(base.c_str());
    ASMMDB_ROOT* root = nullptr;
    MSG_EXPECT_INTERNAL_ERROR_IN(
        pdb_read_ptr(archive, "", ".ddb", &pdb_xfr_ptr_func<PDB_SEGMENT_TEMPLATE<PDB_ANY_SEG_BASE>, ASMMDB_ROOT>, root),
        "ASMMDB", "Illegal Usage", "ddb/asmmdb/./asmmdb_pdb");
    EXPECT_EQ(root, nullptr);
    // A replay leaves it unset as well, and a cut archive is the persistence service's error.
    ASMMDB_TEST_RECORDER<ASMMDB_SYMBOL> sink;
    std::unique_ptr<ASMMDB_ISYMBOLS> symbols(db_asmm_create_symbols());
    replay(base, true, sink, *symbols);
    EXPECT_EQ(sink.m_lines, (LINES{"begin_parse", "add_bcm_bit #1 1", "end_parse"}));
    EXPECT_EQ(ASMMDB_PDB::s_treader_cb, nullptr);
    BYTES const good = file_bytes(base + ".ddb");
    // Half of the archive is enough to be recognised as one and still lacks data the replay needs.
    set_file_bytes(base + ".ddb", BYTES(good.begin(), good.begin() + std::ptrdiff_t(good.size() / 2)));
    std::unique_ptr<ASMMDB_ISYMBOLS> again(db_asmm_create_symbols());
    std::string refused;
    // Caught by hand because the message is checked in two parts, its start and one phrase, and
    // not as a whole. If nothing is thrown, the string stays empty and the check of its start
    // fails.
    try {
        replay(base, true, sink, *again);
    } catch (const MSG_READ_ERROR_EXCEPTION& e) {
        refused = e.what();
    }
    EXPECT_EQ(refused.rfind("Cannot read " + base + ".ddb: ", 0), 0u) << refused;
    EXPECT_NE(refused.find("it is truncated"), std::string::npos) << refused;
    // The hook must be taken down on the failing path too; otherwise it would keep pointing at the
    // state of a read that is over.
    EXPECT_EQ(ASMMDB_PDB::s_treader_cb, nullptr);
}

// The database transport's primitives through a real archive: what a
// writing segment transfers, a reading one returns (strings whole, zero
// bytes included, the empty string as the length 0).
TEST_F(AsmmdbRecord, TheDatabaseTransportRoundTripsItsPrimitives) {
    // One object serves both directions, so read() must ask for the values in the order and with
    // the types that write() used. The results go into members because the call that triggers the
    // reading returns nothing to the test.
    struct PRIMITIVES final : ASMMDB_ISERIALIZE {
        void write(ASMMDB_ITRANSPORT& t) override {
            t.write_byte(200);
            t.write_uint32(0xFFFFFFFEu);
            t.write_sym(ASMMDB_SYMBOL(9));
            t.write_str("");
            t.write_str(std::string("a\0b", 3));
        }
        void read(ASMMDB_ITRANSPORT& t) override {
            m_byte = t.read_byte();
            m_int = t.read_int32();
            m_sym = t.read_sym();
            m_empty = t.read_str();
            m_text = t.read_str();
        }
        std::uint8_t m_byte = 0;
        std::int32_t m_int = 0;
        ASMMDB_SYMBOL m_sym;
        // Starts as "x" so that a string which was never read is not mistaken for the empty one
        // expected.
        std::string m_empty = "x", m_text;
    } primitives;
    std::unique_ptr<ASMMDB_ISERIALIZE_FACTORY> factory(asmmdb_create_serialize_pdb_factory());
    std::string const base = path("primitives");
    factory->write_pdb(&primitives, base.c_str());
    factory->read_pdb(&primitives, base.c_str());
    EXPECT_EQ(primitives.m_byte, 200);
    // 0xFFFFFFFE read as signed is -2.
    EXPECT_EQ(primitives.m_int, -2);
    EXPECT_EQ(primitives.m_sym, ASMMDB_SYMBOL(9));
    EXPECT_EQ(primitives.m_empty, "");
    // The inner zero and the b behind it survive here, whereas the binary transport's read_str
    // stops at the zero.
    EXPECT_EQ(primitives.m_text, std::string("a\0b", 3));

    // One state serves both callbacks: the last installation wins.
    int writer_state = 0, reader_state = 0;
    ASMMDB_PDB::set_twriter_cb(&ASMMDB_WRITE_PDB::my_write_cb, &writer_state);
    ASMMDB_PDB::set_treader_cb(&ASMMDB_READ_PDB::my_read_cb, &reader_state);
    EXPECT_EQ(ASMMDB_PDB::s_state, &reader_state);
    // Installing the reader replaces the shared state but leaves the writer's callback in place,
    // which would now be given the reader's state. Hence each operation installs its own hook and
    // clears it afterwards.
    EXPECT_EQ(ASMMDB_PDB::s_twriter_cb, &ASMMDB_WRITE_PDB::my_write_cb);
    // The state points at local variables of this test and must not outlast them.
    ASMMDB_PDB::clear_cb();
}

// ---------------------------------------------------------------- builder factory and registry

TEST_F(AsmmdbRecord, TheBuilderFactoryByFileType) {
    std::unique_ptr<ASMMDB_ITYPE_FACTORY> factory(asmmdb_create_type_factory());
    // Repeated calls return the same listener, so a caller may ask again without losing the events
    // already delivered.
    EXPECT_EQ(factory->get_parse_listener_cstr(), factory->get_parse_listener_cstr());
    EXPECT_EQ(factory->get_parse_listener_sym(), factory->get_parse_listener_sym());
    ::testing::internal::CaptureStderr();
    // This type is not an error at this level: a message is printed, the call returns and the
    // factory stays without devices or blocks. The registry is what turns such an empty result
    // into a refusal.
    factory->serialize_read("x", ASMMDB_ITYPE_FACTORY_REGISTRY::PROTOBUF);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Protocol buffer is Not supported yet\n");
    EXPECT_EQ(factory->get_device_types()->get_nindex(), 0);
    EXPECT_EQ(factory->get_block_types()->get_nindex(), 0);
    ::testing::internal::CaptureStderr();
    // A value outside the named file types, by contrast, is a caller's fault and raises an
    // internal error.
    MSG_EXPECT_INTERNAL_ERROR(factory->serialize_read("x", ASMMDB_ITYPE_FACTORY_REGISTRY::FILETYPE(3)), "ASMMDB",
                              "Illegal Usage");
    // Tests the start of the output, as the internal error may add text of its own behind it.
    EXPECT_EQ(::testing::internal::GetCapturedStderr().rfind("Not support file type \n", 0), 0u);
}

TEST_F(AsmmdbRecord, TheRegistryLoadsAFileOnceAndRefusesOneThatNamesNoDevice) {
    std::string const file = path("reg.bin");
    record(k_DESCRIPTION_BODY, file, false);
    ASMMDB_ITYPE_FACTORY_REGISTRY& registry = *asmmdb_get_type_factory_registry();
    // Registering just notes the name, the path and the type. The file is read at the first
    // request for the device, so a bad path goes unnoticed until then.
    registry.register_type_factory_file("dev1", file, ASMMDB_ITYPE_FACTORY_REGISTRY::ASMM_BIN);
    ASMMDB_ITYPE_FACTORY* const loaded = registry.get_registered_type_factory("dev1");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->get_device_types()->get_nindex(), 2);
    // Loaded once: the file is not read again.
    std::filesystem::remove(file);
    // With the file gone, a second read would fail; the same pointer shows that the registry kept
    // the factory.
    EXPECT_EQ(registry.get_registered_type_factory("dev1"), loaded);

    // A type-2 file and an empty recording hold no device.
    std::string const empty = path("empty.bin");
    record({}, empty, false);
    // No file of this name is created, and registering it still succeeds; the error comes with the
    // request below.
    registry.register_type_factory_file("pb", "pb.file", ASMMDB_ITYPE_FACTORY_REGISTRY::PROTOBUF);
    registry.register_type_factory_file("none", empty, ASMMDB_ITYPE_FACTORY_REGISTRY::ASMM_BIN);
    ::testing::internal::CaptureStderr();
    ASMMDB_EXPECT_READ_ERROR(registry.get_registered_type_factory("pb"),
                             "Cannot read pb.file: Error loading asmm_ddb = pb.file");
    ::testing::internal::GetCapturedStderr();
    // The recording itself is well formed and reads without complaint. It is refused because a
    // registered file must yield a device.
    ASMMDB_EXPECT_READ_ERROR(registry.get_registered_type_factory("none"),
                             "Cannot read " + empty + ": Error loading asmm_ddb = " + empty);
}

// As the assembler calls the library: a locator from its arguments, a
// recording into the archive it names, then the registry's load.
TEST_F(AsmmdbRecord, TheAssemblersPath) {
    std::string const archive = path("dev1_model");
    std::string const options =
        "--device dev1 --family brambleridge --bcm2bits_blocks lab --dbcm_ddb d.ddb "
        "--icd_device_name icd1 --icd_version v1 --block_bits_info b --lsm l "
        "--sof_description s --asmm_ddb " +
        archive;
    std::vector<std::string> words = {"assembler"};
    // Splits at white space, so the archive's path must not contain any, or it would arrive as
    // several arguments.
    std::istringstream split(options);
    for (std::string word; split >> word;) words.push_back(word);
    std::vector<const char*> argv;
    // The pointers are taken once the list of words is complete: a later push_back could move the
    // strings and leave them dangling. The words must also live as long as argv is used.
    for (const std::string& word : words) argv.push_back(word.c_str());
    std::unique_ptr<ASMMDB_IPARSE_LOCATOR> locator(db_asmm_create_parse_locator(int(argv.size()), argv.data()));
    // An assertion, as the rest of the test writes and loads an archive and makes no sense for
    // another kind of output.
    ASSERT_EQ(locator->get_output_type(), ASMMDB_PARSE_LOCATOR::OUTPUT_DDB);

    STUB_CONTROL stub(k_DESCRIPTION_BODY);
    std::unique_ptr<ASMMDB_ISYMBOLS> symbols(db_asmm_create_symbols());
    std::unique_ptr<ASMMDB_ISERIALIZE_FACTORY> serializer(asmmdb_create_serialize_pdb_factory());
    std::unique_ptr<ASMMDB_ISERIALIZE> writer(serializer->create_writer(stub.m_control, *symbols, nullptr));
    // The path goes from the locator to the writer and to the registry unchanged and without an
    // extension; both sides must use the same form to meet at the same file.
    serializer->write_pdb(writer.get(), locator->get_asmm_ddb().c_str());

    ASMMDB_ITYPE_FACTORY_REGISTRY* registry = asmmdb_get_type_factory_registry();
    registry->register_type_factory_file(locator->get_device(), locator->get_asmm_ddb(),
                                         ASMMDB_ITYPE_FACTORY_REGISTRY::ASMM_DDB);
    ASMMDB_ITYPE_FACTORY* factory = registry->get_registered_type_factory("dev1");
    EXPECT_EQ(factory->get_device_types()->get_nindex(), 2);
    // The loaded table gives the name the index it had while recording, so symbols agree between
    // the process that wrote the archive and the one that loads it.
    EXPECT_EQ(factory->get_symbols()->find("icd1"), symbols->find("icd1"));
    EXPECT_EQ(registry->get_registered_type_factory("dev1"), factory);
}

}  // namespace

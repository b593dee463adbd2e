// The parse control with its sources, the fan-outs and the name-to-symbol adapter.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ddb/asmmdb/asmmdb.h"
#include "ddb/asmmdb/test/asmmdb_test_events.h"
#include "platform/cfg/cfg.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/msg/msg.h"
#include "ddb/asmmdb/test/asmmdb_test_read_error.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

using namespace ASMMDB_LISTENERS;
using L = ASMMDB_TEST_TEXT_LISTENER;
using LINES = std::vector<std::string>;

// ---------------------------------------------------------------- the control

struct AsmmdbParseControl : ::testing::Test {
    void SetUp() override {
        m_echo = msg_set_stderr_echo(false);
        // The control reports each source at debug level 2, so the level must be raised before a
        // run for debug_lines() to find anything.
        cfg_set_value("msg_debug_level_ASMMDB", "2");
        msg_debug_capture_clear();
        // The control works through a pointer to the recorder; a test can clear the recorder or
        // set another listener between runs.
        m_control.set_parse_listener(&m_recorder);
    }
    void TearDown() override {
        cfg_clear_value("msg_debug_level_ASMMDB");
        msg_debug_capture_clear();
        msg_set_stderr_echo(m_echo);
    }
    // Keeps the control's own lines by module tag and level, so messages of other modules or
    // levels cannot disturb an exact comparison.
    static LINES debug_lines() {
        LINES lines;
        for (const MSG_DEBUG_LINE& line : msg_debug_capture_lines())
            if (line.module_tag == "ASMMDB" && line.level == MSG_D_LEVEL_2) lines.push_back(line.text);
        return lines;
    }
    // Runs the control expecting "Illegal Usage"; what it wrote to stderr.
    // The run fails with the read error `read_error`; what it wrote to the standard error.
    std::string execute_refused(const std::string& read_error) {
        ::testing::internal::CaptureStderr();
        // The capture covers this one run. SetUp has switched the message echo off, so the text
        // returned here reaches the standard error in spite of that setting.
        ASMMDB_EXPECT_READ_ERROR(m_control.execute(), read_error);
        return ::testing::internal::GetCapturedStderr();
    }

    bool m_echo = true;
    ASMMDB_PARSE_CONTROL m_control;
    ASMMDB_TEST_RECORDER<const char*> m_recorder;
};

TEST_F(AsmmdbParseControl, NoSourcesGiveTheBracketOnly) {
    m_control.execute();
    // An empty source list is no error: the listener still gets a complete, empty parse, and no
    // "parsing:" line is logged.
    EXPECT_EQ(m_recorder.m_lines, (LINES{"begin_parse", "end_parse"}));
    EXPECT_TRUE(debug_lines().empty());
}

TEST_F(AsmmdbParseControl, SourcesRunInOrderAndRewindReadsThemAgain) {
    FIO_TEMP_DIR dir;
    std::string const path = (dir.path() / "bits.txt").string();
    // The temporary stream is closed at the end of this statement, so the content is on disk
    // before the control reads the file.
    std::ofstream(path) << "f1\nf2\n";
    // This parser sends scripted events and gets no stream, while the one below turns each line of
    // its stream into a bit event numbered by line.
    ASMMDB_TEST_PARSER plain(true, "", {[](L& l) { l.begin_context_bcm_bit("b"); }});
    ASMMDB_TEST_PARSER reader;
    m_control.add_source("plain", &plain);
    m_control.add_string_source("text", "s1\n", &reader);
    // One parser object can serve several sources. Its line count starts anew for each: s1 is 1,
    // then f1 is 1 and f2 is 2.
    m_control.add_file_source("file", path, &reader);
    m_control.execute();
    LINES const once = {"begin_parse",      "begin_context_bcm_bit b", "add_bcm_bit s1 1",
                        "add_bcm_bit f1 1", "add_bcm_bit f2 2",        "end_parse"};
    EXPECT_EQ(m_recorder.m_lines, once);
    EXPECT_FALSE(plain.m_stream_given);
    EXPECT_EQ(debug_lines(), (LINES{"parsing: plain", "parsing: text", "parsing: file"}));

    // Without rewind the streams are exhausted; the file is not opened again.
    m_recorder.m_lines.clear();
    m_control.execute();
    // The source without a stream sends its event again, as it has nothing to exhaust. The text
    // and file readers meet the end of their streams and add nothing, and this is not treated as a
    // failure.
    EXPECT_EQ(m_recorder.m_lines, (LINES{"begin_parse", "begin_context_bcm_bit b", "end_parse"}));

    // With rewind the same inputs again, into another listener.
    ASMMDB_TEST_RECORDER<const char*> second;
    m_control.set_parse_listener(&second);
    // The rewind acts on the sources and is independent of the listener, so the order of these two
    // calls does not matter as long as both come before execute().
    m_control.rewind();
    m_control.execute();
    EXPECT_EQ(second.m_lines, once);
}

TEST_F(AsmmdbParseControl, AFailingReaderStopsTheRunAfterItsEvents) {
    ASMMDB_TEST_PARSER good;
    // This reader sends one event and then fails with an error text. Events already delivered are
    // not taken back, so a listener must expect a partial parse.
    ASMMDB_TEST_PARSER bad(false, "line 7: bad token", {[](L& l) { l.add_bcm_bit("before", 0); }});
    ASMMDB_TEST_PARSER never;
    m_control.add_string_source("first", "a\n", &good);
    m_control.add_source("broken", &bad);
    m_control.add_source("last", &never);
    // A source without a file is named by its name.
    EXPECT_EQ(execute_refused("Cannot read broken: line 7: bad token"),
              "Unable to parse: broken\nError at line 7: bad token\n");
    // The missing "end_parse" is how a listener can tell a broken run from a complete one. Sources
    // after the failing one are not called.
    EXPECT_EQ(m_recorder.m_lines, (LINES{"begin_parse", "add_bcm_bit a 1", "add_bcm_bit before 0"}));
    EXPECT_EQ(never.m_calls, 0);
}

TEST_F(AsmmdbParseControl, AFileThatCannotBeReadStopsBeforeItsReader) {
    FIO_TEMP_DIR dir;
    std::string const missing = (dir.path() / "missing.json").string();
    std::string const fifo = (dir.path() / "fifo").string();
    // Opening a FIFO for reading normally blocks until someone opens it for writing, so a control
    // that simply opened it would hang here instead of failing. Reading /dev/zero to its end would
    // never finish either. Both must therefore be recognised by their file type.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct CASE {
        std::string path;
        std::string reason;
    };
    const CASE cases[] = {
        {missing, "No such file or directory"},
        {dir.path().string(), "it is a directory, not a regular file"},
        {fifo, "it is not a regular file"},
        {"/dev/zero", "it is not a regular file"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.path);
        // A fresh control for each path, since sources accumulate in a control and the first bad
        // one would stop the later runs before they reach their own.
        ASMMDB_PARSE_CONTROL control;
        ASMMDB_TEST_RECORDER<const char*> recorder;
        ASMMDB_TEST_PARSER reader;
        control.set_parse_listener(&recorder);
        control.add_file_source("floorplan", c.path, &reader);
        ::testing::internal::CaptureStderr();
        // The path appears twice, once from the read error that names the file and once from the
        // reason of the failed open. The text on the standard error names the source, "floorplan",
        // instead.
        const std::string read_error = "Cannot read " + c.path + ": cannot open " + c.path + ": " + c.reason;
        ASMMDB_EXPECT_READ_ERROR(control.execute(), read_error);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  "Unable to parse: floorplan\nError at cannot open " + c.path + ": " + c.reason + "\n");
        EXPECT_EQ(reader.m_calls, 0);
        // The parse is already begun when the file is found unusable, so begin_parse has been sent
        // and no reader event follows it.
        EXPECT_EQ(recorder.m_lines, LINES{"begin_parse"});
        // A rewind clears the stream's state, not the failed open.
        control.rewind();
        // The second run must fail with the same text. Its capture starts inside the checked
        // statement and is then thrown away, which keeps the expected message out of the test's
        // output.
        ASMMDB_EXPECT_READ_ERROR(
            {
                ::testing::internal::CaptureStderr();
                control.execute();
            },
            read_error);
        ::testing::internal::GetCapturedStderr();
    }
}

TEST_F(AsmmdbParseControl, MissingListenerOrParserAreInternalErrors) {
    ASMMDB_PARSE_CONTROL bare;
    // The listener is required even when there are no sources, so a control cannot be run as a dry
    // check without one.
    MSG_EXPECT_INTERNAL_ERROR(bare.execute(), "ASMMDB", "m_listener != NULL");
    // Adding a source with a null parser is accepted; the error comes when execute() reaches that
    // source.
    m_control.add_string_source("no reader", "x", nullptr);
    MSG_EXPECT_INTERNAL_ERROR(m_control.execute(), "ASMMDB", "parser != NULL");
}

// ---------------------------------------------------------------- fan-outs and the adapter

// One event of each kind of argument, through a text listener.
const ASMMDB_TEST_EVENTS k_SAMPLE = {
    [](L& l) { l.begin_parse(); },
    [](L& l) { l.add_uidmap("u", CRAM, 2, "t", IO, 1, 0, "c"); },
    [](L& l) {
        l.a2b_add_attribute("attr", {"b0", "b1"});
    },
    [](L& l) { l.add_rba_ram_bit(CRAM, "blk", "lb", "pb", 1, 2, true); },
    [](L& l) {
        l.add_bcm_attribute("mode", {"v0", "v1"}, 3);
    },
    [](L& l) { l.add_rba_cff_borrowed("n1", "n2", "n3", "n4", 5, 6, "n5", "n6"); },
    [](L& l) { l.begin_context_sof_description({}); },
    [](L& l) { l.add_sof_description_device(HSSI, 2, 3); },
    [](L& l) { l.end_context(); },
    [](L& l) { l.end_parse(); },
};

TEST(AsmmdbParseAdapters, TheAdapterInternsLastNameFirstAndListsBeforeTheirName) {
    std::unique_ptr<ASMMDB_ISYMBOLS> symbols(db_asmm_create_symbols());
    ASMMDB_TEST_RECORDER<ASMMDB_SYMBOL> target;
    ASMMDB_PARSE_CSTR_TO_SYM adapter(*symbols, &target);
    // The adapter numbers names in its own fixed order, and stored symbol numbers depend on it:
    // changing the order changes the output even though the names stay the same.
    asmmdb_test_play(adapter, k_SAMPLE);
    // New names are numbered in the order they are interned.
    EXPECT_EQ(target.m_lines, (LINES{
                                  "begin_parse",
                                  "add_uidmap #3 0 2 #2 3 1 0 #1",
                                  "a2b_add_attribute #6 [#4,#5]",
                                  "add_rba_ram_bit 0 #9 #8 #7 1 2 true",
                                  "add_bcm_attribute #12 [#10,#11] 3",
                                  "add_rba_cff_borrowed #18 #17 #16 #15 5 6 #14 #13",
                                  "begin_context_sof_description []",
                                  "add_sof_description_device 1 2 3",
                                  "end_context",
                                  "end_parse",
                              }));
    EXPECT_EQ(symbols->get_name(ASMMDB_SYMBOL(13)), "n6");

    // A second conversion of the same run adds no symbol and gives the same ones.
    std::size_t const count = static_cast<ASMMDB_SYMBOLS&>(*symbols).get_segments().size();
    LINES const first = target.m_lines;
    target.m_lines.clear();
    asmmdb_test_play(adapter, k_SAMPLE);
    EXPECT_EQ(target.m_lines, first);
    EXPECT_EQ(static_cast<ASMMDB_SYMBOLS&>(*symbols).get_segments().size(), count);
}

// The adapter interns a name whose parent it met last by its last segment
// alone: names under one parent, a parent that changes and comes back, a
// parent that is itself a bit's name, names without a delimiter, empty
// segments and deep names give the symbols and the table of plain inserts.
TEST(AsmmdbParseAdapters, TheAdapterNumbersNamesUnderAKnownParentAsInsertDoes) {
    std::vector<std::string> const names = {"blk/a",
                                            "blk/b",
                                            "blk/a",
                                            "blk",
                                            "other/a",
                                            "blk/c",
                                            "blk/c/d",
                                            "blk/c/e",
                                            "x",
                                            "",
                                            "/",
                                            "//",
                                            "blk/",
                                            "/top",
                                            "a/b/c/d/e/f/g/h/i/j/k/l/m/n/o/p/q/r",
                                            "a/b/c/d/e/f/g/h/i/j/k/l/m/n/o/p/q/s",
                                            "blk/a_name_longer_than_twenty_bytes",
                                            "blk/a_name_longer_than_twenty_bytes"};
    std::unique_ptr<ASMMDB_ISYMBOLS> symbols(db_asmm_create_symbols());
    // The reference table: it gets the same names in the same order through insert(), without the
    // adapter.
    std::unique_ptr<ASMMDB_ISYMBOLS> plain(db_asmm_create_symbols());
    ASMMDB_TEST_RECORDER<ASMMDB_SYMBOL> target;
    ASMMDB_PARSE_CSTR_TO_SYM adapter(*symbols, &target);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        target.m_lines.clear();
        adapter.begin_context_bcm_bit(name.c_str());
        // Stops before the index below would read past an empty list.
        ASSERT_EQ(target.m_lines.size(), 1u);
        // The insert into the reference table happens within this check, once per name, so both
        // tables grow in step and a wrong number is reported at the name that caused it.
        EXPECT_EQ(target.m_lines[0], "begin_context_bcm_bit #" + std::to_string(plain->insert(name).get_index()));
    }
    std::ostringstream ours, theirs;
    symbols->write(ours);
    plain->write(theirs);
    // The written tables also cover the parents, which got symbols of their own without being
    // returned above.
    EXPECT_EQ(ours.str(), theirs.str());
}

// Bit events that wait in the adapter's queue reach the target in order,
// all of them before the next event of any other kind and at the latest
// with it, and number their names as the events did when sent at once:
// runs longer than the queue, parents that change within it, names also
// met in other events and bits of both kinds.
TEST(AsmmdbParseAdapters, DeferredBitsReachTheTargetInOrderBeforeTheNextEvent) {
    ASMMDB_TEST_EVENTS events = {[](L& l) { l.begin_parse(); },
                                 [](L& l) { l.begin_context_rba_bit(CRAM, "blk", 8, 8); }};
    for (int i = 0; i < 40; ++i) {
        // Over 13 bits the parent is "blk" for nine, "other/deep" for two and none for two, then
        // it starts again. The physical number wraps at 29, so bit 29 is blk/p0 again, the name of
        // bit 0, and must find the existing symbol.
        std::string const parent = i % 13 < 9 ? "blk" : i % 13 < 11 ? "other/deep" : "";
        std::string const physical = (parent.empty() ? "" : parent + "/") + "p" + std::to_string(i % 29);
        std::string const logical = "l" + std::to_string(i % 5);
        // Bits 3, 10, 17, 24, 31 and 38 are CFF bits, placed between RAM bits so that a queue that
        // sorted by kind would break the order. The lambdas capture by value because the strings
        // end with each pass of the loop.
        if (i % 7 == 3)
            events.push_back(
                [=](L& l) { l.add_rba_cff_bit(CFF, "blk", logical.c_str(), physical.c_str(), i, 1, false); });
        else
            events.push_back(
                [=](L& l) { l.add_rba_ram_bit(CRAM, "blk", logical.c_str(), physical.c_str(), i, -i, i % 2 == 0); });
        // The other events cut the bits into runs of 21, 10 and 9. The first reuses blk/p3, known
        // from bit 3; the second brings the new name blk/p40 and the known l1. If waiting bits
        // were numbered after such an event, its new names would take their numbers.
        if (i == 20) events.push_back([](L& l) { l.add_bcm_bit("blk/p3", 2); });
        if (i == 30) events.push_back([](L& l) { l.a2b_add_attribute("attr", {"blk/p40", "l1"}); });
    }
    events.push_back([](L& l) { l.end_context(); });
    events.push_back([](L& l) { l.end_parse(); });

    std::unique_ptr<ASMMDB_ISYMBOLS> plain_symbols(db_asmm_create_symbols());
    std::unique_ptr<ASMMDB_ISYMBOLS> symbols(db_asmm_create_symbols());
    ASMMDB_TEST_RECORDER<ASMMDB_SYMBOL> plain_target, target;
    ASMMDB_PARSE_CSTR_TO_SYM plain(*plain_symbols, &plain_target);
    ASMMDB_PARSE_CSTR_TO_SYM adapter(*symbols, &target);
    // Deferring is off until this call, so the other adapter serves as the reference that sends at
    // once.
    adapter.defer_bits();
    std::size_t waited = 0;
    for (const auto& event : events) {
        event(plain);
        event(adapter);
        std::string const& last = plain_target.m_lines.back();
        // After a bit event the deferring side may lag, so only the gap is measured. After any
        // other event the two lists must be equal, which requires the queue to be emptied before
        // that event is passed on. The reference gets each event first, so the subtraction does
        // not go below zero.
        if (last.rfind("add_rba_", 0) == 0) {
            waited = std::max(waited, plain_target.m_lines.size() - target.m_lines.size());
            continue;
        }
        SCOPED_TRACE(last);
        ASSERT_EQ(target.m_lines, plain_target.m_lines);
    }
    // Without this check the test would also pass if defer_bits() did nothing: the gap would then
    // stay 0.
    EXPECT_GT(waited, 1u);
    std::ostringstream ours, theirs;
    symbols->write(ours);
    plain_symbols->write(theirs);
    EXPECT_EQ(ours.str(), theirs.str());
}

// The builder factory's adapter holds bits back, yet the factory shows
// every bit sent before it is looked at, with no later event.
TEST(AsmmdbParseAdapters, TheBuilderFactoryShowsBitsStillWaiting) {
    std::unique_ptr<ASMMDB_ITYPE_FACTORY> factory(asmmdb_create_type_factory());
    ASMMDB_IPARSE_LISTENER<const char*>& listener = *factory->get_parse_listener_cstr();
    listener.begin_parse();
    listener.begin_context_rba_bit(CRAM, "b", 4, 4);
    for (int i = 0; i < 3; ++i)
        listener.add_rba_ram_bit(CRAM, "b", "l", ("b/p" + std::to_string(i)).c_str(), i, 0, false);
    // No end_context or end_parse has been sent, so asking the factory for the block types must
    // itself push out the waiting bits. The name strings were temporaries that ended with each
    // call, so whatever waits cannot rely on their pointers.
    const ASMMDB_ITYPE_BLOCK* block = factory->get_block_types()->get_by_name(factory->get_symbols()->find("b"));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->get_abits_type().get_nindex(), 3);
    // The bits are b/p0, b/p1 and b/p2, and b/p2 keeps the index 2 it was sent with.
    EXPECT_EQ(block->get_abits_type().get_index(factory->get_symbols()->find("b/p2")), 2);
}

TEST(AsmmdbParseAdapters, NotAvailableIsTheNullSymbolOnlyInTheLastNameOfThreeEvents) {
    std::unique_ptr<ASMMDB_ISYMBOLS> symbols(db_asmm_create_symbols());
    ASMMDB_TEST_RECORDER<ASMMDB_SYMBOL> target;
    ASMMDB_PARSE_CSTR_TO_SYM adapter(*symbols, &target);
    // The null symbol is used for an exact "N/A" in the last argument of the first three calls.
    // "n/a" differs in case and is interned as n, #5, with a below it, #6. In the context event
    // "N/A" is an ordinary name and gives #2, the symbol it got in the first call.
    asmmdb_test_play(adapter, {
                                  [](L& l) { l.add_uidmap("N/A", OPTION, 0, "N/A", CORE, 0, 0, "N/A"); },
                                  [](L& l) { l.add_sector_instance_name("i", CORE, 0, 0, "N/A"); },
                                  [](L& l) { l.add_sof_description_sector("s", CORE, 0, 0, "N/A"); },
                                  [](L& l) { l.add_sof_description_sector("s", CORE, 0, 0, "n/a"); },
                                  [](L& l) { l.add_bcm_bit("", 0); },
                                  [](L& l) { l.begin_context_bcm_bit("N/A"); },
                              });
    EXPECT_EQ(target.m_lines, (LINES{
                                  // "N/A" elsewhere is a name of two segments: N is #1.
                                  "add_uidmap #2 5 0 #2 0 0 0 #0",
                                  "add_sector_instance_name #3 0 0 0 #0",
                                  "add_sof_description_sector #4 0 0 0 #0",
                                  "add_sof_description_sector #4 0 0 0 #6",
                                  "add_bcm_bit #7 0",  // the empty name is a name
                                  "begin_context_bcm_bit #2",
                              }));
}

TEST(AsmmdbParseAdapters, FanOutsDeliverInOrderAndSkipNullTargets) {
    std::unique_ptr<ASMMDB_ISYMBOLS> symbols(db_asmm_create_symbols());
    ASMMDB_TEST_RECORDER<ASMMDB_SYMBOL> a, b, c;
    LINES order;
    // All three recorders also write to one shared list, each line led by its tag, because their
    // separate lists cannot show who was served first.
    for (auto [recorder, tag] : {std::pair{&a, "a"}, std::pair{&b, "b"}, std::pair{&c, "c"}}) {
        recorder->m_shared = &order;
        recorder->m_tag = tag;
    }
    // The nested fan-out has its null target in the first place, so skipping it must not keep the
    // later two from being served.
    ASMMDB_PARSE_LISTENER3<ASMMDB_SYMBOL> three(nullptr, &b, &c);
    ASMMDB_PARSE_LISTENER2<ASMMDB_SYMBOL> two(&a, &three);
    ASMMDB_PARSE_CSTR_TO_SYM adapter(*symbols, &two);
    asmmdb_test_play(adapter, k_SAMPLE);
    // Fixes one line per event; without it three empty recorders would compare equal and the
    // checks below would prove nothing.
    ASSERT_EQ(a.m_lines.size(), k_SAMPLE.size());
    EXPECT_EQ(b.m_lines, a.m_lines);
    EXPECT_EQ(c.m_lines, a.m_lines);
    LINES expected;
    // Each event reaches a, b and c before the next event starts: the nested fan-out finishes both
    // of its targets before control returns to the outer one.
    for (const std::string& line : a.m_lines)
        for (const char* tag : {"a ", "b ", "c "}) expected.push_back(tag + line);
    EXPECT_EQ(order, expected);

    // Null targets everywhere, and an adapter without a target: events are converted, then dropped.
    ASMMDB_PARSE_LISTENER2<ASMMDB_SYMBOL> none(nullptr, nullptr);
    ASMMDB_PARSE_LISTENER3<ASMMDB_SYMBOL> none3(nullptr, nullptr, nullptr);
    ASMMDB_PARSE_LISTENER2<ASMMDB_SYMBOL> both(&none, &none3);
    ASMMDB_PARSE_CSTR_TO_SYM to_both(*symbols, &both);
    asmmdb_test_play(to_both, k_SAMPLE);
    // A new table is needed to see the conversion: in the used one n6 is already known. Here it
    // gets 13 as in the earlier test, so names are interned even when no target takes the events.
    std::unique_ptr<ASMMDB_ISYMBOLS> fresh(db_asmm_create_symbols());
    ASMMDB_PARSE_CSTR_TO_SYM interning(*fresh);
    asmmdb_test_play(interning, k_SAMPLE);
    EXPECT_EQ(fresh->find("n6"), ASMMDB_SYMBOL(13));
}

}  // namespace

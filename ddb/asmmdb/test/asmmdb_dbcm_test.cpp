// The configuration model's stored devices, the flat view of a device and the
// DBCM reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ddb/asmmdb/asmmdb.h"
#include "ddb/asmmdb/asmmdb_parse_dbcm.h"
#include "ddb/asmmdb/test/asmmdb_test_read_error.h"
#include "ddb/asmmdb/test/asmmdb_test_dbcm.h"
#include "ddb/asmmdb/test/asmmdb_test_events.h"
#include "platform/fio/test/fio_hostile_files.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/msg/msg.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

using BCM = ASMMDB_TEST_BCM;
using LINES = std::vector<std::string>;

// The name is given without a leading slash, as the slash is put in here.
std::string data(const char* name) { return std::string(ASMMDB_TEST_DATA_DIR) + "/" + name; }

// Answers null for a name the device does not hold. The tests use the result without a check, so a
// name passed here must be one their builder was given.
const DBCM_INTENT* intent_of(const DBCM_DEVICE& device, const char* name) {
    const auto it = device.get_intent_table().find(BCM(name));
    return it == device.get_intent_table().end() ? nullptr : it->second;
}

// The names of a table's keys in the table's own order.
template <class TABLE>
LINES keys(const TABLE& table) {
    // Expected lists are built from these keys, so the tests hold whatever order the table keeps
    // its entries in.
    LINES names;
    for (const auto& entry : table) names.emplace_back(entry.first.cname());
    return names;
}

// Walks by index from 0 up to the reported count, so the count and the indexed access are tested
// together.
LINES flat_names(const ASMMDB_DBCM_IFLAT_INTENT& flat) {
    LINES names;
    for (int i = 0; i < flat.get_n_flat_attributes(); ++i) names.push_back(flat.get_flat_attribute_at(i)->get_name());
    return names;
}

// The result is a new list, so a caller may pass in the very list it assigns to, as in expected =
// concat({expected, ...}).
LINES concat(std::initializer_list<LINES> parts) {
    LINES all;
    for (const LINES& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Captured messages and the echo setting outlive a single test. Several tests count the captured
// messages, so each test has to start from an empty capture and leave none behind.
struct AsmmdbDbcm : ::testing::Test {
    void SetUp() override {
        // The call returns the setting it replaces, which TearDown puts back.
        m_echo = msg_set_stderr_echo(false);
        msg_capture_clear();
    }
    void TearDown() override {
        msg_capture_clear();
        msg_set_stderr_echo(m_echo);
    }
    bool m_echo = true;
};

// Attributes of an intent first (table order), then each child's, depth
// first; la_lab repeats its own; an intent outside the device has no view.
TEST_F(AsmmdbDbcm, FlatViewListsPathNamesDepthFirst) {
    DBCM_DEVICE_BUILDER b;
    // A parent of -1 makes the root node. A type named here needs no intent added beforehand.
    b.add_node(-1, BCM("chip_t"), BCM("chip"));
    // Both intents get the same content, so a difference between their flat views can come from
    // their names alone.
    for (const char* type : {"top", "la_lab"}) {
        b.add_direct_attribute(BCM(type), BCM("a"), 1);
        b.add_direct_attribute(BCM(type), BCM("b"), 1);
        b.add_child_intent(BCM(type), BCM("c"), BCM("c_t"));
    }
    b.add_direct_attribute(BCM("c_t"), BCM("d"), 1);
    // c_t is the child of two parents, and its own content is described once. The chain c_t,
    // pin_t, ioc_t puts mode three levels below the top intent.
    b.add_child_intent(BCM("c_t"), BCM("pin"), BCM("pin_t"));
    b.add_child_intent(BCM("pin_t"), BCM("ioc"), BCM("ioc_t"));
    b.add_custom_attribute(BCM("ioc_t"), BCM("mode"), {BCM("X")}, BCM("X"));
    b.add_intent(BCM("empty"));
    const std::unique_ptr<DBCM_DEVICE> device = b.build();
    // The view is given a bare pointer, so the device must outlive it. It does here because it is
    // declared first and destroyed last.
    ASMMDB_DBCM_FLAT_DEVICE flat(device.get());
    EXPECT_EQ(flat.get_device(), device.get());

    const DBCM_INTENT* top = intent_of(*device, "top");
    const LINES own = keys(top->get_attribute_table());
    // A path name joins the child keys and the attribute name with two underscores. Attribute d of
    // child c becomes c__d, and mode under c, pin and ioc becomes c__pin__ioc__mode. With a and b
    // in front, these two stand at positions 2 and 3.
    const LINES expected = concat({own, {"c__d", "c__pin__ioc__mode"}});
    EXPECT_EQ(flat_names(*flat.get_flat_intent(top)), expected);
    // An entry answers the intent that declares the attribute, not the one whose view lists it:
    // c__d in the view of top belongs to c_t.
    EXPECT_EQ(flat.get_flat_intent(top)->get_flat_attribute_at(2)->get_intent(), intent_of(*device, "c_t"));
    EXPECT_EQ(flat.get_flat_intent(top)->get_flat_attribute_at(3)->get_intent(), intent_of(*device, "ioc_t"));
    EXPECT_EQ(flat.get_flat_intent(top)->get_flat_attribute_at(0)->get_intent(), top);

    const DBCM_INTENT* la_lab = intent_of(*device, "la_lab");
    // Four names as for top, then a and b once more, six entries in all. The repeated ones come
    // after the children's attributes, not beside their first mention.
    EXPECT_EQ(flat_names(*flat.get_flat_intent(la_lab)), concat({expected, own}));

    const ASMMDB_DBCM_IFLAT_INTENT& empty = *flat.get_flat_intent(intent_of(*device, "empty"));
    EXPECT_EQ(empty.get_n_flat_attributes(), 0);
    // With no attributes even position 0 is out of range. An index past the end or below zero
    // throws; it is not clamped and does not answer null.
    EXPECT_THROW(empty.get_flat_attribute_at(0), std::out_of_range);
    EXPECT_THROW(flat.get_flat_intent(top)->get_flat_attribute_at(-1), std::out_of_range);

    // An intent that belongs to no device is answered with null, where a bad index throws.
    DBCM_INTENT foreign;
    EXPECT_EQ(flat.get_flat_intent(&foreign), nullptr);
    // chip_t was named only as the type of the root node, and it still has a view, one without
    // attributes.
    EXPECT_EQ(flat.get_flat_intent(intent_of(*device, "chip_t"))->get_n_flat_attributes(), 0);
}

TEST_F(AsmmdbDbcm, FlatViewRefusals) {
    // The null device is refused by the constructor, before any view is asked for.
    MSG_EXPECT_INTERNAL_ERROR(ASMMDB_DBCM_FLAT_DEVICE(nullptr), "ASMMDB", "device != NULL");
    // A child intent keyed outside the configuration-block namespace.
    DBCM_DEVICE_BUILDER b;
    // The builder accepts the foreign key and build() succeeds. The refusal comes later, when the
    // flat view is constructed.
    b.add_child_intent(BCM("top"), KSYM::use(KSYM::use_namespace("OTHER"), "c"), BCM("c_t"));
    const std::unique_ptr<DBCM_DEVICE> device = b.build();
    MSG_EXPECT_INTERNAL_ERROR_IN(ASMMDB_DBCM_FLAT_DEVICE(device.get()), nullptr,
                                 "Symbol OTHER::c does not belong to namespace BCM", "h/ksym_sys");
    // Child intents in a cycle are no device.
    DBCM_DEVICE_BUILDER cycle;
    // p holds q and q holds p, so a depth-first walk over the children would never end. The cycle
    // therefore has to be stopped at build(), before a flat view can exist.
    cycle.add_child_intent(BCM("p"), BCM("c"), BCM("q"));
    cycle.add_child_intent(BCM("q"), BCM("c"), BCM("p"));
    // The builder can be asked about a cycle beforehand, which spares a caller the internal error
    // that build() raises.
    EXPECT_TRUE(cycle.has_child_intent_cycle());
    MSG_EXPECT_INTERNAL_ERROR(cycle.build(), "DBCM", "child intents form no cycle");
}

// A stored device reads back whole: intents, attributes, settings, widths,
// child intents and the tree. The fixture file is the stored fixture device.
TEST_F(AsmmdbDbcm, StoredDeviceReadsBackWhole) {
    const std::unique_ptr<DBCM_DEVICE> device = asmmdb_test_fixture_dbcm_device();
    FIO_TEMP_DIR dir;
    const std::string path = (dir / "chip.dbcm").string();
    device->write_to_pdb(path);
    // The pointer is not deleted here: the caller of read_from_pdb does not own the device. The
    // false asks for errors to be posted; true keeps the read quiet.
    const DBCM_DEVICE* read = DBCM_DEVICE::read_from_pdb(path, false);
    ASSERT_NE(read, nullptr);
    const std::string text = asmmdb_test_describe(*device);
    // The devices are compared by their descriptions, so a property that the description leaves
    // out would not be noticed here.
    EXPECT_EQ(asmmdb_test_describe(*read), text);
    // Two empty or shortened descriptions would be equal as well, so one known line is looked for:
    // a width, a child intent and a list of settings of the flattened lab intent.
    EXPECT_NE(text.find("lab~flattened: BCM::delay(4) BCM::ioc->ioc_t BCM::mode{MODE__OFF MODE__ON }"),
              std::string::npos)
        << text;
    // With this variable set, the stored fixture is rewritten before it is read below. A change to
    // the fixture device that alters its description needs such a run, or the comparison with the
    // stored file fails.
    if (std::getenv("ASMMDB_WRITE_FIXTURES") != nullptr) device->write_to_pdb(data("dbcm_device.dbcm"));
    const DBCM_DEVICE* fixture = DBCM_DEVICE::read_from_pdb(data("dbcm_device.dbcm"), false);
    ASSERT_NE(fixture, nullptr);
    EXPECT_EQ(asmmdb_test_describe(*fixture), text);
    // A good read posts nothing, not even a warning.
    EXPECT_TRUE(msg_capture_messages().empty());
}

// A file read again answers the device of the bytes it holds now: the same
// device while they are unchanged, a new one once they change (in size or
// not), and a damaged file stays refused after a good read.
TEST_F(AsmmdbDbcm, AStoredDeviceReadAgainFollowsItsBytes) {
    FIO_TEMP_DIR dir;
    const std::string path = (dir / "chip.dbcm").string();
    const std::unique_ptr<DBCM_DEVICE> first = asmmdb_test_fixture_dbcm_device();
    const std::string first_text = asmmdb_test_describe(*first);
    first->write_to_pdb(path);
    const DBCM_DEVICE* read = DBCM_DEVICE::read_from_pdb(path, false);
    ASSERT_NE(read, nullptr);
    // Compares addresses, not descriptions: while the bytes are unchanged the second read has to
    // answer the very same object.
    EXPECT_EQ(DBCM_DEVICE::read_from_pdb(path, false), read);

    // Builds a chip with a single block, so two devices made here differ in nothing but that
    // block's name.
    const auto changed = [](const char* name) {
        DBCM_DEVICE_BUILDER b;
        const int chip = b.add_node(-1, BCM("chip_t"), BCM("dev1"));
        b.add_node(chip, BCM("lab"), BCM(name));
        return b.build();
    };
    // "u8" and "u9" store to files of one size that differ in a name.
    for (const char* name : {"u8", "u9"}) {
        // The first pass replaces the fixture device. The second changes one character and keeps
        // the size, so a read that compared sizes alone would still answer the device with u8.
        const std::unique_ptr<DBCM_DEVICE> device = changed(name);
        device->write_to_pdb(path);
        const DBCM_DEVICE* again = DBCM_DEVICE::read_from_pdb(path, false);
        ASSERT_NE(again, nullptr) << name;
        EXPECT_EQ(asmmdb_test_describe(*again), asmmdb_test_describe(*device)) << name;
    }
    // Going back to the first bytes has to bring back the first content. Only the description is
    // compared, so it is left open whether the object is the earlier one.
    first->write_to_pdb(path);
    EXPECT_EQ(asmmdb_test_describe(*DBCM_DEVICE::read_from_pdb(path, false)), first_text);

    std::string stored;
    {
        // The inner scope closes the file before it is written again below.
        std::ifstream in(path, std::ios::binary);
        stored.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Flips the lowest bit of the last byte: the size stays the same and the content is damaged.
    stored.back() = char(stored.back() ^ 1);
    // The stream is a temporary, closed at the end of the statement, so the bytes are in the file
    // before the next read.
    std::ofstream(path, std::ios::binary) << stored;
    EXPECT_EQ(DBCM_DEVICE::read_from_pdb(path, false), nullptr);
    // The one message comes from the damaged read; the good reads before it added none.
    EXPECT_EQ(msg_capture_messages().size(), 1u);
}

// A path lists the named levels from the top down after what the list held.
TEST_F(AsmmdbDbcm, TreePathsSkipUnnamedLevels) {
    DBCM_DEVICE_BUILDER b;
    const int chip = b.add_node(-1, BCM("chip_t"), BCM("dev1"));
    const int a = b.add_node(chip, BCM("lab"), BCM("a"));
    // A default symbol has no name. This node sits between two named ones, so c has to be reached
    // through it.
    const int unnamed = b.add_node(a, BCM("lab"), BCM());
    const int c = b.add_node(unnamed, BCM("lab"), BCM("c"));
    const std::unique_ptr<DBCM_DEVICE> device = b.build();
    // The list starts with an entry of its own, which shows that get_path appends and does not
    // clear.
    const auto path = [&device](int node, bool with_root) {
        std::vector<KSYM> levels = {BCM("before")};
        device->get_tree()->get_path(node, with_root, levels);
        LINES names;
        for (const KSYM level : levels) names.emplace_back(level.cname());
        return names;
    };
    // From c upwards the levels are c, the unnamed node, a and the root. Without the root and the
    // unnamed level, a and c remain, listed from the top down.
    EXPECT_EQ(path(c, false), (LINES{"before", "a", "c"}));
    EXPECT_EQ(path(c, true), (LINES{"before", "dev1", "a", "c"}));
    // The path of an unnamed node ends at its nearest named ancestor, since its own level is
    // skipped too.
    EXPECT_EQ(path(unnamed, false), (LINES{"before", "a"}));
    // The root's own path is empty unless the root is asked for.
    EXPECT_EQ(path(chip, false), (LINES{"before"}));
    // The tree has four nodes, so 99 is none of them. The list stays as it was, even with the root
    // asked for.
    EXPECT_EQ(path(99, true), (LINES{"before"}));
}

// What is not a stored device answers null with the persistence error posted
// (or nothing posted when quiet); the flat view stops with "device != NULL".
TEST_F(AsmmdbDbcm, DamagedStoredDevicesAnswerNull) {
    FIO_TEMP_DIR dir;
    std::string stored;
    {
        const std::string path = (dir / "good.dbcm").string();
        asmmdb_test_fixture_dbcm_device()->write_to_pdb(path);
        std::ifstream in(path, std::ios::binary);
        stored.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Returns the full path of the file it wrote, so the case table can be filled in place.
    const auto write = [&dir](const char* name, const std::string& bytes) {
        const std::string path = (dir / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    };
    std::vector<std::pair<std::string, std::string>> cases = {
        {"a missing file", (dir / "none.dbcm").string()},
        {"an empty file", write("empty.dbcm", "")},
        {"text", write("text.dbcm", "not a device\n")},
        {"a cut archive", write("cut.dbcm", stored.substr(0, stored.size() / 2))},
    };
    FIO_HOSTILE_FILES hostile(dir.path());
    // Opening a FIFO for reading normally waits for a writer, so a read that did not turn it away
    // early could hang the test instead of failing it.
    for (const FIO_HOSTILE_FILE& f : hostile.all())
        if (f.what == "a folder" || f.what == "a FIFO") cases.emplace_back(f.what, f.path);
    // Every case is read twice: once with errors posted, where exactly one message is due, and
    // once quietly, where none may appear. The capture is cleared before each read so the counts
    // do not mix.
    for (const auto& [what, path] : cases) {
        msg_capture_clear();
        EXPECT_EQ(DBCM_DEVICE::read_from_pdb(path, false), nullptr) << what;
        EXPECT_EQ(msg_capture_messages().size(), 1u) << what;
        msg_capture_clear();
        EXPECT_EQ(DBCM_DEVICE::read_from_pdb(path, true), nullptr) << what;
        EXPECT_TRUE(msg_capture_messages().empty()) << what;
    }
    // The flat view refuses what the read refuses: a file that is no
    // archive from its header, a damaged archive by what the read found.
    const std::string none = (dir / "none.dbcm").string();
    // The delete runs only if the call returns a view, so a missing refusal does not leak one as
    // well.
    ASMMDB_EXPECT_READ_ERROR(delete db_asmm_dbcm_create_flat_device(none),
                             "Cannot read " + none + ": can't open file: No such file or directory");
    // The text "not a device" with its line end has 13 bytes, the number the error reports.
    const std::string text = (dir / "text.dbcm").string();
    ASMMDB_EXPECT_READ_ERROR(delete db_asmm_dbcm_create_flat_device(text),
                             "Cannot read " + text + ": it is shorter (13 bytes) than an archive header");
    std::string flipped = stored;
    // Inverting the last byte leaves the header whole, so this file passes the header check and is
    // refused by what the read itself finds.
    flipped.back() = char(flipped.back() ^ 0xFF);
    const std::string damaged = write("flipped.dbcm", flipped);
    ASMMDB_EXPECT_READ_ERROR(delete db_asmm_dbcm_create_flat_device(damaged),
                             "Cannot read " + damaged + ": no configuration device could be read (device != NULL)");
}

// ---------------------------------------------------------------- the reader

LINES read_events(const DBCM_DEVICE& device) {
    ASMMDB_DBCM_FLAT_DEVICE flat(&device);
    // The factory is a temporary that is gone after this line, so the reader may not depend on it.
    // The view is declared before the reader and outlives it.
    std::unique_ptr<ASMMDB_IPARSE> reader(ASMMDB_PARSE_DBCM_FACTORY().create_parser_dbcm(&flat));
    ASMMDB_TEST_RECORDER<const char*> recorder;
    EXPECT_TRUE(reader->parse(&recorder, nullptr, nullptr));
    return recorder.m_lines;
}

TEST_F(AsmmdbDbcm, ReaderEventsOfFlattenedIntentsAndTopLevelBlocks) {
    // An empty event list does not mean that no events are expected. It marks the case whose
    // expected events are worked out in the loop below.
    struct CASE {
        const char* what;
        std::function<void(DBCM_DEVICE_BUILDER&)> build;
        LINES events;
    };
    // The block context is opened and closed even when the device has no blocks, so these two
    // lines end the expected list of every case without blocks.
    const LINES no_blocks = {"begin_context_rba_block icd_device_name", "end_context"};
    // The name a~flattenedbcd has 14 characters. The ten that go are its last ten, wherever the
    // marker stands, so a~fl remains.
    const std::vector<CASE> cases = {
        {"no flattened intent: only the block context",
         [](DBCM_DEVICE_BUILDER& b) { b.add_direct_attribute(BCM("lab"), BCM("a"), 3); }, no_blocks},
        {"the marker's 10 characters are cut wherever it stands",
         [](DBCM_DEVICE_BUILDER& b) { b.add_intent(BCM("a~flattenedbcd")); },
         concat({{"begin_context_bcm_attribute a~fl", "end_context"}, no_blocks})},
        {"settings lose what comes before their last __; a width; -1 always",
         [](DBCM_DEVICE_BUILDER& b) {
             // MODE__FAST becomes FAST, SLOW has no double underscore and stays, A__B__C becomes
             // C, and END__ leaves an empty name. That last one is why the list ends in a comma.
             b.add_custom_attribute(BCM("lab~flattened"), BCM("mode"),
                                    {BCM("MODE__FAST"), BCM("SLOW"), BCM("A__B__C"), BCM("END__")}, BCM("SLOW"));
         },
         concat({{"begin_context_bcm_attribute lab", "add_bcm_attribute mode [FAST,SLOW,C,] -1", "end_context"},
                 no_blocks})},
        {"an enumerated attribute without settings; a bit vector",
         [](DBCM_DEVICE_BUILDER& b) {
             // Two intents are added, and the case does not assume which of them the table lists
             // first.
             b.add_custom_attribute(BCM("x~flattened"), BCM("none"), {}, BCM());
             // A direct attribute is reported with its width, 7, in the place where an enumerated
             // one has its bracketed settings.
             b.add_direct_attribute(BCM("y~flattened"), BCM("w"), 7);
         },
         {}},
        {"top-level blocks: type, path name, 0 0 0; a nameless block and a typeless one",
         [](DBCM_DEVICE_BUILDER& b) {
             const int chip = b.add_node(-1, BCM("chip_t"), BCM("chip"));
             const int ab = b.add_node(chip, BCM("lab"), BCM("ab"));
             // This node lies below a block, not directly below the root, and no event is expected
             // for it.
             b.add_node(ab, BCM("cell"), BCM("below"));
             // A missing name or type is written as an empty word, which leaves two spaces in a
             // row in the expected line.
             b.add_node(chip, BCM("lab"), BCM());
             b.add_node(chip, BCM(), BCM("cd"));
         },
         {"begin_context_rba_block icd_device_name", "add_rba_block_cram lab ab 0 0 0", "add_rba_block_cram lab  0 0 0",
          "add_rba_block_cram  cd 0 0 0", "end_context"}},
    };
    for (const CASE& c : cases) {
        DBCM_DEVICE_BUILDER b;
        c.build(b);
        const std::unique_ptr<DBCM_DEVICE> device = b.build();
        const LINES events = read_events(*device);
        if (!c.events.empty()) {
            EXPECT_EQ(events, c.events) << c.what;
            continue;
        }
        // Two intents: their contexts in the table's order.
        LINES expected;
        // The expected list is put together in the order of the table's keys, so the test checks
        // that the reader follows that order whatever it is.
        for (const std::string& name : keys(device->get_intent_table())) {
            if (name == "x~flattened")
                expected = concat(
                    {expected, {"begin_context_bcm_attribute x", "add_bcm_attribute none [] -1", "end_context"}});
            if (name == "y~flattened")
                expected =
                    concat({expected, {"begin_context_bcm_attribute y", "add_bcm_attribute w 7 -1", "end_context"}});
        }
        EXPECT_EQ(events, concat({expected, no_blocks})) << c.what;
    }
}

TEST_F(AsmmdbDbcm, ReaderGivesEachBlockItsOwnTypeAmongManyTypes) {
    // More types than blocks usually share, interleaved so that types met
    // long apart and types met one after the other both come back right.
    DBCM_DEVICE_BUILDER b;
    const int chip = b.add_node(-1, BCM("chip_t"), BCM("chip"));
    LINES expected = {"begin_context_rba_block icd_device_name"};
    // Every seventh block, starting with block 3, has no type. The others take one of 150 names:
    // block 1 gets t37, block 2 gets t74, and block 151 gets t37 again, since 151 * 37 leaves 37
    // when divided by 150.
    for (int i = 0; i < 300; ++i) {
        const std::string type = i % 7 == 3 ? std::string() : "t" + std::to_string((i * 37) % 150);
        const std::string name = "b" + std::to_string(i);
        b.add_node(chip, type.empty() ? BCM() : BCM(type), BCM(name));
        expected.push_back("add_rba_block_cram " + type + " " + name + " 0 0 0");
    }
    expected.emplace_back("end_context");
    // The built device is a temporary that lives to the end of this statement, which is long
    // enough for read_events to finish with it.
    EXPECT_EQ(read_events(*b.build()), expected);
}

TEST_F(AsmmdbDbcm, ReaderRefusalsAndOwnership) {
    // The constructor accepts the null view and parse() refuses it. That check comes before the
    // listener is used, as the listener is null here too.
    MSG_EXPECT_INTERNAL_ERROR(
        ASMMDB_PARSE_DBCM(static_cast<const ASMMDB_DBCM_IFLAT_DEVICE*>(nullptr)).parse(nullptr, nullptr, nullptr),
        "ASMMDB", "m_flat_device != NULL");
    // The full factory's reader reads the stored device and owns its view.
    std::unique_ptr<ASMMDB_IPARSE_FACTORY> factory(db_asmm_create_parse_factory());
    // Given a path, the factory makes the flat view itself and nothing in this test holds it, so
    // the reader has to keep it alive until the parse is done.
    std::unique_ptr<ASMMDB_IPARSE> reader(factory->create_parser_dbcm(data("dbcm_device.dbcm")));
    ASMMDB_TEST_RECORDER<const char*> recorder;
    EXPECT_TRUE(reader->parse(&recorder, nullptr, nullptr));
    EXPECT_EQ(recorder.m_lines.back(), "end_context");
    // Single events are looked up instead of the whole list, so this test does not depend on the
    // rest of the fixture device.
    EXPECT_NE(std::find(recorder.m_lines.begin(), recorder.m_lines.end(), "add_rba_block_cram lab u4 0 0 0"),
              recorder.m_lines.end());
    // The stored settings are MODE__OFF and MODE__ON; the reader reports what follows the double
    // underscore.
    EXPECT_NE(std::find(recorder.m_lines.begin(), recorder.m_lines.end(), "add_bcm_attribute mode [OFF,ON] -1"),
              recorder.m_lines.end());
    // The standalone factory offers the same call but cannot serve it: it stops with an internal
    // error even for a good file.
    std::unique_ptr<ASMMDB_IPARSE_FACTORY> standalone(db_asmm_create_parse_standalone_factory());
    MSG_EXPECT_INTERNAL_ERROR(standalone->create_parser_dbcm(data("dbcm_device.dbcm")), "ASMMDB",
                              "Should not reach here");
}

}  // namespace

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_timing_database.h"
#include "ddb/dcalc/dcalc_timing_liberty_db.h"
#include "ddb/dcalc/dcalc_tool_command_call.h"
#include "ddb/dcalc/dcalc_tool_object.h"
#include "ddb/dcalc/dcalc_tool_object_collection.h"
#include "ddb/dcalc/dcalc_tool_object_tracker.h"
#include "ddb/dcalc/test/dcalc_tool_test_util.h"
#include "platform/msg/msg_internal_error.h"

using dcalc_tool_test::DCALC_TEST_TOOL_OBJECT;
using dcalc_tool_test::DCALC_TOOL_DIR_FIXTURE;
using dcalc_tool_test::stdout_of;
using STRINGS = std::vector<std::string>;

namespace {
DCALC_TEST_TOOL_OBJECT* widget(const std::string& id = "") {
    auto* obj = new DCALC_TEST_TOOL_OBJECT;
    obj->set_id(id);
    return obj;
}

struct RUN {
    DCALC_TOOL_OBJECT* result;
    DCALC_TOOL_COMMAND_CALL call;
};
RUN run(DCALC_TOOL_OBJECT& obj, DCALC_OBJECT_CONTEXT_TRACKER* tracker, const char* name, const char* arg = nullptr) {
    RUN r{nullptr, DCALC_TOOL_COMMAND_CALL(name, arg)};
    r.result = obj.process_cmd(r.call, tracker);
    return r;
}
}  // namespace

// ---------------------------------------------------------------- base commands
TEST(DcalcToolObject, BaseCommandsOfTheRoot) {
    auto* root = new DCALC_TOOL_OBJECT_DUMMY_OBJECT;
    DCALC_OBJECT_CONTEXT_TRACKER tracker(root);
    struct CASE {
        const char* name;
        const char* arg;
        bool ok;
        STRINGS outputs;
        STRINGS errors;
    };
    const std::vector<CASE> cases = {
        {"type", nullptr, true, {"TOP"}, {}},
        {"name", nullptr, true, {"TOP"}, {}},
        {"id", nullptr, true, {"&0"}, {}},
        {"context", nullptr, true, {"ID: &0\tNAME: TOP\tTYPE: TOP"}, {}},
        {"is_type", "top", true, {}, {}},
        {"is_type", "PIN", false, {}, {"Expecting object type PIN, but object is of type TOP"}},
        {"is_type", nullptr, false, {}, {"argument: object_type is not optional"}},
        {"NAME", nullptr, false, {}, {}},
        {"set_id", "bad", false, {}, {"Invalid object name: bad. must be in the format '&\\w+' "}},
    };
    for (const CASE& c : cases) {
        RUN r = run(*root, &tracker, c.name, c.arg);
        EXPECT_EQ(r.result, c.ok ? root : nullptr) << c.name;
        EXPECT_EQ(r.call.m_outputs, c.outputs) << c.name;
        EXPECT_EQ(r.call.m_errors, c.errors) << c.name;
    }
    EXPECT_EQ(run(*root, &tracker, "set_id", "&root").result, root);
    EXPECT_EQ(root->get_id(), "&root");
    EXPECT_EQ(tracker.get_object("&root"), root);
    // Without a tracker an id cannot be checked: refused.
    EXPECT_EQ(root->process_cmd("set_id", "&other"), nullptr);
    EXPECT_EQ(root->process_cmd("type"), root);
}

// ---------------------------------------------------------------- tracker
TEST(DcalcToolObjectTracker, GeneratedAndClashingIds) {
    auto* root = widget();
    DCALC_OBJECT_CONTEXT_TRACKER tracker(root);
    EXPECT_EQ(root->get_id(), "&0");
    auto* a = widget();
    auto* b = widget();
    tracker.add(a);
    tracker.add(b);
    EXPECT_EQ(a->get_id(), "&1");
    EXPECT_EQ(b->get_id(), "&2");
    ASSERT_TRUE(tracker.delete_object("&2"));
    auto* c = widget();
    tracker.add(c);
    EXPECT_EQ(c->get_id(), "&3");  // numbers are never reused

    const std::vector<std::pair<std::string, std::string>> clashes = {
        {"net", "&net"}, {"net", "&net_0"}, {"&net", "&net_1"}, {"&x9", "&x9"},
        {"x9", "&x10"},  {"&r1", "&r1"},    {"&r1", "&r2"},
    };
    for (const auto& [given, expected] : clashes) {
        auto* obj = widget(given);
        EXPECT_TRUE(tracker.add(obj));
        EXPECT_EQ(obj->get_id(), expected) << given;
        EXPECT_EQ(tracker.get_object(expected), obj);
        EXPECT_EQ(tracker.current(), obj);
    }
    EXPECT_FALSE(tracker.add(tracker.current()));
    EXPECT_FALSE(tracker.add(nullptr));
    // Refused before the tracker takes it: the test keeps the object.
    const std::unique_ptr<DCALC_TOOL_OBJECT> dashed(widget("&a-b"));
    EXPECT_THROW(tracker.add(dashed.get()), MSG_INTERNAL_ERROR_EXCEPTION);
}

TEST(DcalcToolObjectTracker, StackMoves) {
    auto* root = widget();
    DCALC_OBJECT_CONTEXT_TRACKER tracker(root);
    EXPECT_EQ(tracker.parent(), root);
    EXPECT_EQ(tracker.get_stack().size(), 1u);
    auto* a = widget();
    auto* b = widget();
    tracker.add(a);
    tracker.add(b);
    tracker.add(a);
    EXPECT_EQ(tracker.get_stack(), (std::vector<DCALC_TOOL_OBJECT*>{root, a, b, a}));
    EXPECT_EQ(stdout_of([&] { tracker.print_stack(); }),
              "ID: &0\tNAME: widget\tTYPE: WIDGET\nID: &1\tNAME: widget\tTYPE: WIDGET\n"
              "ID: &2\tNAME: widget\tTYPE: WIDGET\nID: &1\tNAME: widget\tTYPE: WIDGET\n");
    EXPECT_EQ(tracker.parent(), b);
    tracker.add(a);
    // A deleted object leaves the stack wherever it stands; the neighbours it
    // separated merge.
    ASSERT_TRUE(tracker.delete_object("&1"));
    EXPECT_EQ(tracker.get_stack(), (std::vector<DCALC_TOOL_OBJECT*>{root, b}));
    EXPECT_FALSE(tracker.delete_object("&1"));
    EXPECT_EQ(tracker.reset(), root);
    EXPECT_EQ(tracker.get_stack().size(), 1u);
    // Deleting the root empties the stack: nothing is current, and reset
    // answers null.
    ASSERT_TRUE(tracker.delete_object("&0"));
    EXPECT_EQ(tracker.current(), nullptr);
    EXPECT_EQ(tracker.parent(), nullptr);
    EXPECT_EQ(tracker.reset(), nullptr);
}

TEST(DcalcToolObjectTracker, RenameAndListing) {
    auto* root = widget();
    DCALC_OBJECT_CONTEXT_TRACKER tracker(root);
    auto* a = widget("&a");
    tracker.add(a);
    for (const char* refused : {"", "b", "&b-c", "&0"}) {
        EXPECT_FALSE(tracker.rename_object("&a", refused)) << refused;
        EXPECT_EQ(a->get_id(), "&a");
        EXPECT_EQ(tracker.get_object("&a"), a);
    }
    EXPECT_FALSE(tracker.rename_object("&none", "&b"));
    EXPECT_TRUE(tracker.rename_object("&a", "&b"));
    EXPECT_EQ(a->get_id(), "&b");
    EXPECT_EQ(tracker.get_object("&a"), nullptr);
    EXPECT_EQ(tracker.get_object("&b"), a);
    STRINGS ids{"kept"};
    tracker.get_objects(ids);
    std::sort(ids.begin() + 1, ids.end());
    EXPECT_EQ(ids, (STRINGS{"kept", "&0", "&b"}));
}

// ---------------------------------------------------------------- collection
TEST(DcalcToolObjectCollection, Commands) {
    auto* root = widget();
    DCALC_OBJECT_CONTEXT_TRACKER tracker(root);
    DCALC_TOOL_OBJECT_COLLECTION empty;
    EXPECT_EQ(run(empty, &tracker, "get_size").call.m_outputs, (STRINGS{"0"}));
    EXPECT_EQ(stdout_of([&] { run(empty, &tracker, "print"); }), "");

    auto collection = std::make_shared<DCALC_TOOL_OBJECT_COLLECTION>();
    auto* first = new DCALC_TEST_TOOL_OBJECT("pin");
    auto* other = new DCALC_TEST_TOOL_OBJECT("other");
    auto* third = new DCALC_TEST_TOOL_OBJECT("pin");
    for (DCALC_TOOL_OBJECT* obj : {first, other, third}) collection->add_object(obj);
    EXPECT_EQ(run(*collection, &tracker, "get_size").call.m_outputs, (STRINGS{"3"}));
    EXPECT_EQ(stdout_of([&] { run(*collection, &tracker, "print_size"); }), "\t3\n");
    EXPECT_EQ(stdout_of([&] { run(*collection, &tracker, "print"); }), "\tpin\n\tother\n\tpin\n");
    EXPECT_EQ(run(*collection, &tracker, "get_element", "pin").result, third);
    EXPECT_EQ(run(*collection, &tracker, "index", "0").result, first);
    EXPECT_EQ(run(*collection, &tracker, "index", "2").result, third);
    // Only a whole number within the collection picks an element.
    for (const char* bad : {"-1", "3", "nan", "inf", "0x10", "1.0", ""}) {
        RUN r = run(*collection, &tracker, "index", bad);
        EXPECT_EQ(r.result, nullptr);
        EXPECT_EQ(r.call.m_errors, (STRINGS{std::string("\tobject index: ") + bad +
                                            " is invalid does not exist in collection: a whole number is needed, "
                                            "from 0 to 2\n"}));
    }
    RUN missing = run(*collection, &tracker, "get_element", "PIN");
    EXPECT_EQ(missing.call.m_errors, (STRINGS{"\tobject PIN does not exist in collection\n"}));
    EXPECT_EQ(run(*collection, &tracker, "unknown").call.m_errors, STRINGS{});
    STRINGS names;
    collection->get_collection(names);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (STRINGS{"other", "pin"}));
}

TEST(DcalcToolObjectCollection, SharesItsElementsWithTheTracker) {
    auto* root = widget();
    DCALC_OBJECT_CONTEXT_TRACKER tracker(root);
    auto* collection = new DCALC_TOOL_OBJECT_COLLECTION;
    auto* picked = new DCALC_TEST_TOOL_OBJECT("picked");
    collection->add_object(picked);
    collection->add_object(new DCALC_TEST_TOOL_OBJECT("unpicked"));
    tracker.add(collection);
    tracker.add(picked);  // as the command context does with a picked element
    const int before = DCALC_TEST_TOOL_OBJECT::s_destroyed;

    // The picked element outlives the collection; the unpicked one goes with it.
    ASSERT_TRUE(tracker.delete_object(collection->get_id()));
    EXPECT_EQ(DCALC_TEST_TOOL_OBJECT::s_destroyed, before + 1);
    EXPECT_EQ(run(*picked, &tracker, "name").call.m_outputs, (STRINGS{"picked"}));

    // An element the tracker deletes lives on while a collection holds it.
    auto* holder = new DCALC_TOOL_OBJECT_COLLECTION;
    holder->add_object(picked);
    tracker.add(holder);
    ASSERT_TRUE(tracker.delete_object(picked->get_id()));
    EXPECT_EQ(DCALC_TEST_TOOL_OBJECT::s_destroyed, before + 1);
    EXPECT_EQ(run(*holder, &tracker, "index", "0").result, picked);
    ASSERT_TRUE(tracker.delete_object(holder->get_id()));
    EXPECT_EQ(DCALC_TEST_TOOL_OBJECT::s_destroyed, before + 2);
}

// ---------------------------------------------------------------- Liberty database
class DcalcToolObjectLibertyDb : public DCALC_TOOL_DIR_FIXTURE {};

TEST_F(DcalcToolObjectLibertyDb, DumpToFile) {
    write_file("db.txt", "{_KEY_=top}{u1={inv}}\n{_KEY_=inv}{cell=INV1}\n{design={top}}\n");
    auto* db = new DCALC_LIBERTY_DB_MGR;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(db->parse_file("db.txt"));
    testing::internal::GetCapturedStdout();
    DCALC_TOOL_OBJECT_LIBERTY_DB obj(db);
    EXPECT_EQ(run(obj, nullptr, "type").call.m_outputs, (STRINGS{"LIBERTY_DB"}));
    EXPECT_EQ(run(obj, nullptr, "dump_to_file", "out.txt").result, &obj);
    EXPECT_NE(read_file("out.txt").find("INV1"), std::string::npos) << read_file("out.txt");

    RUN unwritable = run(obj, nullptr, "dump_to_file", "no/such/dir/out.txt");
    EXPECT_EQ(unwritable.result, nullptr);
    EXPECT_EQ(unwritable.call.m_errors, (STRINGS{"Failed to dump to no/such/dir/out.txt: No such file or directory"}));
    DCALC_TOOL_COMMAND_CALL two("dump_to_file", "a.txt", "b.txt");
    EXPECT_EQ(obj.process_cmd(two, nullptr), nullptr);
    EXPECT_EQ(two.m_errors, (STRINGS{"dump_to_file takes 1 argument (<file_name>), given 2; left over: b.txt"}));
}

// ---------------------------------------------------------------- timing database
class DcalcToolObjectTimingDb : public DCALC_TOOL_DIR_FIXTURE {
  protected:
    STRINGS sorted_corners() {
        STRINGS lines = run(obj, nullptr, "get_built_corners").call.m_outputs;
        std::sort(lines.begin(), lines.end());
        return lines;
    }
    DCALC_TIMING_DATABASE db;
    DCALC_TOOL_OBJECT_TIMING_DB obj{&db};
};

TEST_F(DcalcToolObjectTimingDb, CreateCornersAndListThem) {
    RUN empty = run(obj, nullptr, "get_built_corners");
    EXPECT_EQ(empty.result, &obj);
    EXPECT_TRUE(empty.call.m_outputs.empty());

    write_file("summary.txt",
               "SYN_W100 C1 1100MV 85 lab 1 A lab_fast extra_word\n"
               "\n"
               "SYN_J300\tC6 1000MV n40 lab VERSION_HS B lab_slow");
    EXPECT_EQ(run(obj, nullptr, "create_corner", "summary.txt").result, &obj);
    // Device, speed grade, voltage and grade revision by their debug names.
    EXPECT_EQ(sorted_corners(), (STRINGS{"SYN_J300 C6 1000MV n40 lab 1 B", "SYN_W100 C1 1100MV 85 lab 0 A"}));
    EXPECT_EQ(db.m_all_netlist_types.size(), 1u);
    for (const auto& entry : db.m_corners) EXPECT_EQ(entry.second.m_modifiers, nullptr);

    // A file without a corner gives no object, and says so (refused files:
    // dcalc_tool_bad_files_test.cpp).
    write_file("blank.txt", "\n \n");
    RUN blank = run(obj, nullptr, "create_corner", "blank.txt");
    EXPECT_EQ(blank.result, nullptr);
    EXPECT_EQ(blank.call.m_errors,
              STRINGS{"\nError: command (create_corner) returned NULL\nthe corner summary file blank.txt names no "
                      "corner: each of its lines names one in eight words, <device> <speed grade> <voltage> "
                      "<temperature> <block type> <version> <grade revision> <model>"});
    EXPECT_EQ(db.m_corners.size(), 2u);
}

TEST_F(DcalcToolObjectTimingDb, LoadAndSave) {
    write_file("db.txt", "CORNER,SYN_W100,C1,1100MV,85,lab,1,A,lab_fast\n");
    EXPECT_EQ(run(obj, nullptr, "load_from_txt", "db.txt").result, &obj);
    EXPECT_EQ(sorted_corners(), (STRINGS{"* C1 1100MV 85 lab 0 *"}));
    EXPECT_EQ(run(obj, nullptr, "save_to_txt", "saved.txt").result, &obj);
    EXPECT_EQ(read_file("saved.txt"), "CORNER,*,C1,1100MV,85,lab,1,*,lab_fast\n");
}

// The corners of create_corner have no modifiers: save_to_txt writes each of
// them in its eight fields, and load_from_txt of that file (a wildcard
// corner's "*" included) gives every corner back with its target model.
TEST_F(DcalcToolObjectTimingDb, SavedCornersWithoutModifiersLoadBack) {
    write_file("summary.txt",
               "SYN_W100 C1 1100MV 85 lab 1 A lab_fast\n"
               "SYN_J300 C6 1000MV n40 lab VERSION_HS B lab_slow\n");
    ASSERT_EQ(run(obj, nullptr, "create_corner", "summary.txt").result, &obj);
    EXPECT_EQ(run(obj, nullptr, "save_to_txt", "saved.txt").result, &obj);
    const std::string saved = read_file("saved.txt");
    EXPECT_TRUE(
        saved ==
            "CORNER,SYN_J300,C6,1000MV,n40,lab,VERSION_HS,B,lab_slow\nCORNER,SYN_W100,C1,1100MV,85,lab,1,A,lab_"
            "fast\n" ||
        saved ==
            "CORNER,SYN_W100,C1,1100MV,85,lab,1,A,lab_fast\nCORNER,SYN_J300,C6,1000MV,n40,lab,VERSION_HS,B,lab_slow\n")
        << saved;
    for (const char* file : {"saved.txt", "again.txt"}) {
        DCALC_TIMING_DATABASE loaded;
        loaded.initialize(DEV_FAMILY_JADEON);
        ASSERT_TRUE(loaded.load_from_txt(file)) << file;
        ASSERT_EQ(loaded.m_corners.size(), db.m_corners.size()) << file;
        for (const auto& [key, value] : db.m_corners) {
            const DCALC_TIMING_DATABASE::CORNER* corner = loaded.get_corner(key);
            ASSERT_NE(corner, nullptr) << file << ": " << key.get_scaling_key();
            EXPECT_EQ(corner->second.m_target_model, value.m_target_model) << file;
        }
        // The loaded database, collapsed to wildcard corners, is saved and
        // read back in turn.
        DCALC_TOOL_OBJECT_TIMING_DB saver(&loaded);
        EXPECT_EQ(run(saver, nullptr, "save_to_txt", "again.txt").result, &saver);
    }
}

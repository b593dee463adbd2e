// The remove-assignments and Tcl-script engines on a small project: what a
// removal leaves, the revision files it deletes, the script against golden
// files, the results of a generation and the locks each run takes back.
#include "platform/acf/acf_manager.h"
#include "platform/dbmui/dbmui_manager.h"
#include "platform/dev/dev_family_manager.h"
#include "platform/dev/dstr.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/gen/gen_process.h"
#include "platform/genv/gen_env.h"
#include "platform/hdb/hdb_instance_name.h"
#include "platform/hdb/hdb_name_mgr.h"
#include "platform/hdb/hdb_namespace.h"
#include "platform/msg/msg_internal_error.h"
#include "sys/mdb/mdb_gtf_engine.h"
#include "sys/mdb/mdb_ras_engine.h"
#include "sys/mdb/test/mdb_test_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Global and instance assignments in several categories, with the device,
// family and library variables the category steps keep.
constexpr const char* MDB_FIXTURE_KSF =
    "FAMILY=Jadeon\n"
    "DEVICE=SYN_J300_P1\n"
    "PROJECT_OUTPUT_DIRECTORY=out\n"
    "SYNTHESIS_SEED=3\n"
    "@global SYNTHESIS_SEED -entity \"sub\" -comment \"seed of sub\" = 1\n"
    "LIBRARY_SEARCH_PATH=/lib\n"
    "USER_LIBRARIES=/ulib\n"
    "ROUTING_BACKANNOTATION_MODE=NORMAL\n"
    "ROUTING_BACKANNOTATION_FILE=top.rba\n"
    "@instance LOCATION -to \"pin_a\" = PIN_1\n"
    "@instance LOCATION -to \"pin_b\" = PIN_2\n"
    "@instance SYNTHESIS_SEED -to \"top|u1\" = 5\n"
    "@instance USER_LIBRARIES -to \"top|u2\" = /u2\n"
    "@instance CREATED_FROM -to \"top|u3\" = u0\n"
    "MY_OWN_VARIABLE=1\n";

// Reads in binary so that the golden comparisons are byte for byte; a file that cannot be opened
// reads as an empty string.
std::string mdb_read(fs::path const& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces whatever the file held. The directory must already exist, because a failed open is not
// reported here.
void mdb_write(fs::path const& path, std::string const& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// "NAME" for a global assignment, "NAME@target" for an instance one.
std::set<std::string> mdb_left() {
    std::vector<ACF_ASSIGNMENT*> all;
    ACF_REVISION_MANAGER* const acf = ACF_MANAGER::get_acf_manager();
    // The filters belong to the shared manager, so they are reset before the assignments are
    // collected.
    acf->reset_filters();
    acf->get_assignment_coll(nullptr, all, true);
    std::set<std::string> keys;
    for (ACF_ASSIGNMENT const* a : all) {
        std::string key = a->get_variable_string();
        // The entity keeps "SYNTHESIS_SEED/sub" apart from the plain "SYNTHESIS_SEED", so a test
        // can tell which of the two went.
        if (!a->get_entity_name().empty()) key += "/" + a->get_entity_name();
        // Only the target enters the key. Two instance assignments that differ in their source
        // alone fall together in the set, and values do not show in it either.
        if (!a->is_global()) key += "@" + a->get_target();
        keys.insert(key);
    }
    return keys;
}

// Works on its own copy of the set. Each key must really have been present, so a misspelt name in
// a row fails the test here.
std::set<std::string> mdb_all_but(std::set<std::string> all, std::vector<std::string> const& removed) {
    for (auto const& key : removed) EXPECT_EQ(all.erase(key), 1u) << key;
    return all;
}

// The assignment manager and the generator's header texts are process-wide, so this fixture puts
// them into a known state before each test and back again afterwards. Tests open a project
// themselves, since some need to start without one.
class MdbEngines : public ::testing::Test {
  public:
    void SetUp() override {
        acf()->close_project();
        acf()->set_refuse_locks_for_test(false);
        // Fixed legal lines and a fixed date keep the generated script the same on every run,
        // which the golden files depend on.
        gen_set_legal_trademark_text_for_test("Legal line one.");
        gen_set_legal_warning_text_for_test("Legal line two.");
        gen_set_current_date_and_time_for_test("Tue Dec 29 12:00:00 2026");
    }
    void TearDown() override {
        acf()->set_refuse_locks_for_test(false);
        acf()->close_project();
        gen_set_legal_trademark_text_for_test("");
        gen_set_legal_warning_text_for_test("");
        gen_set_current_date_and_time_for_test(nullptr);
    }
    static ACF_REVISION_MANAGER* acf() { return ACF_MANAGER::get_acf_manager(); }

    // Opens project `project` with revision `revision` whose settings are `ksf`.
    void open(std::string const& ksf, std::string const& project = "top", std::string const& revision = "top") {
        // The settings file is named after the revision, not the project, and has to be on disk
        // before the project is opened.
        mdb_write(m_dir / (revision + ".ksf"), ksf);
        ASSERT_TRUE(acf()->open_project(m_dir.string(), project, revision, false, true, true, true, true, true));
        // Opening may take locks of its own. Counting restarts here so that expect_locks_back sees
        // only what the engine under test takes.
        acf()->reset_lock_counts();
    }
    // Checks both that the expected number of locks was taken and that each was released, then
    // that none is still held. A run that was refused its lock is expected to show zero for both
    // kinds.
    void expect_locks_back(unsigned write_taken, unsigned read_taken) {
        auto const counts = acf()->get_lock_counts();
        EXPECT_EQ(counts.write_taken, write_taken);
        EXPECT_EQ(counts.write_released, write_taken);
        EXPECT_EQ(counts.read_taken, read_taken);
        EXPECT_EQ(counts.read_released, read_taken);
        EXPECT_FALSE(acf()->is_write_locked());
        EXPECT_FALSE(acf()->is_read_locked());
    }

    // Declared before m_dir, which is initialised from it; swapping the two would read the path of
    // an object not yet constructed.
    FIO_TEMP_DIR m_temp{"mdb_engine"};
    fs::path m_dir = m_temp.path();
};

// A category is stored one slot above its own number, with the number itself as the value: {4}
// gives selection[5] = 4, and category 0 goes to slot 1. The other slots hold the not-selected
// mark, so an empty list selects nothing.
MDB_RAS_SELECTION mdb_selection(std::vector<int> const& categories) {
    MDB_RAS_SELECTION selection;
    selection.fill(ACF_FILE_CATEGORY_NOT_SELECTED);
    for (int const category : categories) selection[category + 1] = std::uint8_t(category);
    return selection;
}

// A row names only the assignments that must go; what must stay follows from the set read just
// before the removal. That way an assignment removed by mistake fails the row as surely as one
// left behind.
TEST_F(MdbEngines, RemovalByCategoryLeavesWhatTheSelectionAndTypesKeep) {
    struct ROW {
        std::vector<int> categories;
        bool global, instance;
        std::vector<std::string> removed;
    };
    ROW const rows[] = {
        {{}, true, true, {}},
        {{4}, false, false, {}},
        {{4}, true, false, {"SYNTHESIS_SEED", "SYNTHESIS_SEED/sub"}},
        {{4}, false, true, {"SYNTHESIS_SEED@top|u1"}},
        // Categories 4 and 5 keep the library variables whole, global or not.
        {{4, 5},
         true,
         true,
         {"SYNTHESIS_SEED", "SYNTHESIS_SEED/sub", "SYNTHESIS_SEED@top|u1", "ROUTING_BACKANNOTATION_MODE",
          "ROUTING_BACKANNOTATION_FILE"}},
        {{3}, true, true, {"PROJECT_OUTPUT_DIRECTORY"}},
        {{1}, true, false, {}},
        // Category 1 with instance removal also takes the back-annotation ones.
        {{1},
         false,
         true,
         {"LOCATION@pin_a", "LOCATION@pin_b", "ROUTING_BACKANNOTATION_MODE", "ROUTING_BACKANNOTATION_FILE"}},
        {{13}, true, true, {"CREATED_FROM@top|u3"}},
        // A variable the manager does not know: that assignment alone goes.
        {{22}, true, true, {"MY_OWN_VARIABLE"}},
    };
    for (ROW const& row : rows) {
        SCOPED_TRACE(::testing::Message() << "categories " << ::testing::PrintToString(row.categories) << " global "
                                          << row.global << " instance " << row.instance);
        // Each row starts again from the full fixture, so no row depends on what an earlier one
        // removed.
        open(MDB_FIXTURE_KSF);
        std::set<std::string> const before = mdb_left();
        MDB_RAS_ENGINE().remove_assignment_one_file_mode(mdb_selection(row.categories), row.global, row.instance);
        EXPECT_EQ(mdb_left(), mdb_all_but(before, row.removed));
        // One write lock is expected even for the rows that remove nothing, such as the empty
        // selection or both flags off.
        expect_locks_back(1, 0);
        acf()->close_project();
    }
}

TEST_F(MdbEngines, DeviceStepSetsTheFamilysDefaultPartAndRemovesNothing) {
    open(MDB_FIXTURE_KSF);
    std::set<std::string> const before = mdb_left();
    MDB_RAS_ENGINE().remove_assignment_one_file_mode(mdb_selection({0}), true, true);
    // The expected part is asked of the family manager rather than written out, so the test
    // follows the device tables when the family's default changes.
    DEV_PART_ENUM const part = DEV_FAMILY_MANAGER::get_auto_default_part_of(acf()->get_project_family_enum());
    ASSERT_TRUE(dstr_is_valid_dev_part_enum(part));
    ACF_MGR_INPUT_PARAMETERS device;
    device.set_variable_type(ACF_VARIABLE_DEVICE);
    // The comparison with the part's name below needs a real string, so a missing device value
    // stops the test here.
    ASSERT_NE(acf()->get_value(device), nullptr);
    EXPECT_EQ(acf()->get_value(device), dstr_get_user_string(part));
    // Guards the check above: if the default were the fixture's own device, a step that did
    // nothing would pass as well.
    EXPECT_NE(dstr_get_user_string(part), "SYN_J300_P1");
    // The keys carry no values, so an unchanged set means that the DEVICE assignment was given a
    // new value and not dropped.
    EXPECT_EQ(mdb_left(), before);
    expect_locks_back(1, 0);

    // A project without a valid family keeps its device.
    acf()->close_project();
    open("FAMILY=NoSuchFamily\nDEVICE=SYN_J300_C1\n");
    MDB_RAS_ENGINE().remove_assignment_one_file_mode(mdb_selection({0}), true, true);
    EXPECT_STREQ(acf()->get_value(device), "SYN_J300_C1");
}

TEST_F(MdbEngines, PinCategoryWithInstanceRemovalDeletesTheRevisionsRoutingFile) {
    struct ROW {
        const char* ksf;
        bool instance;
        bool deleted;
    };
    ROW const rows[] = {
        {MDB_FIXTURE_KSF, true, true},
        {"FAMILY=Jadeon\n", true, true},  // the category held nothing
        {MDB_FIXTURE_KSF, false, false},
    };
    for (ROW const& row : rows) {
        SCOPED_TRACE(row.instance);
        // Project and revision have different names here, which shows that the routing file is
        // found by the revision: "rev" plus the extension, not "proj".
        open(row.ksf, "proj", "rev");
        fs::path const routing = m_dir / (std::string("rev.") + MDB_RAS_ROUTING_FILE_EXT);
        mdb_write(routing, "x");
        mdb_write(m_dir / "rev", "kept");  // no extension: not the routing file
        MDB_RAS_ENGINE().remove_assignment_one_file_mode(mdb_selection({1}), true, row.instance);
        EXPECT_EQ(fs::exists(routing), !row.deleted);
        EXPECT_EQ(mdb_read(m_dir / "rev"), "kept");
        // The settings file shares the revision's base name and must survive the deletion.
        EXPECT_TRUE(fs::exists(m_dir / "rev.ksf"));
        acf()->close_project();
    }
}

// The selection covers the device step, the pin category with its routing file, and several
// removing categories. With the lock refused, none of these effects may happen, on disk or in the
// assignments.
TEST_F(MdbEngines, RefusedWriteLockRemovesNothing) {
    open(MDB_FIXTURE_KSF, "proj", "rev");
    fs::path const routing = m_dir / (std::string("rev.") + MDB_RAS_ROUTING_FILE_EXT);
    mdb_write(routing, "x");
    std::set<std::string> const before = mdb_left();
    acf()->set_refuse_locks_for_test(true);
    MDB_RAS_ENGINE engine;
    engine.remove_assignment_one_file_mode(mdb_selection({0, 1, 3, 4, 5, 13}), true, true);
    // Value-initialised, so every slot but the one set next is zero.
    MDB_RAS_ASE_SELECTION ase{};
    ase[0] = ASE_CATEGORY_DEVICE;
    engine.remove_assignment_one_file_mode(ase);
    acf()->set_refuse_locks_for_test(false);
    EXPECT_EQ(mdb_left(), before);
    EXPECT_TRUE(fs::exists(routing));
    // Two calls, one through each overload, and each asks for the lock once without trying again.
    EXPECT_EQ(acf()->get_lock_counts().refused, 2u);
    expect_locks_back(0, 0);
}

TEST_F(MdbEngines, RemovalByEditorCategoryAndTheOperationsThatDoNothing) {
    open(MDB_FIXTURE_KSF);
    std::set<std::string> const before = mdb_left();
    MDB_RAS_ENGINE engine;
    ASE_CATEGORY_ENUM const some[] = {ASE_CATEGORY_DEVICE, ASE_CATEGORY_LOGIC_OPTION};
    // The member function and the Tcl entry are both expected to leave the project alone, without
    // even taking a lock.
    engine.remove_assignment(true, some);
    mdb_ras_tcl_remove_assignment(true, some);
    EXPECT_EQ(mdb_left(), before);
    expect_locks_back(0, 0);

    MDB_RAS_ASE_SELECTION ase{};
    // The category sits in slot 3 behind zeroed slots, so the engine has to read past those to
    // find it.
    ase[3] = ASE_CATEGORY_DEVICE;
    engine.remove_assignment_one_file_mode(ase);
    // The editor's device category removes FAMILY and DEVICE outright, unlike category 0 of the
    // other overload, which keeps both and sets a default part.
    EXPECT_EQ(mdb_left(), mdb_all_but(before, {"FAMILY", "DEVICE"}));
    expect_locks_back(1, 0);
}

// The last compilation's hierarchy of project "top": u_live, u_old (flag
// 1: obsolete) and u_kept (flags 1 and 2: kept); u_gone is missing.
class MdbObsolete : public MdbEngines {
  public:
    void SetUp() override {
        MdbEngines::SetUp();
        // Clears the borrow and return records of the shared manager, which the tests compare as
        // whole lists.
        DBMUI_MANAGER::get_dbmui_manager(0)->reset();
        m_hierarchy.reset(HDB_NAMESPACE::create("top", "top"));
        // The flags combine as bits: 3u for u_kept is flag 1 together with flag 2, and the second
        // outweighs the first.
        for (auto const& [name, flags] : {std::pair{"u_live", 0u}, std::pair{"u_old", 1u}, std::pair{"u_kept", 3u}})
            ASSERT_NE(HDB_INSTANCE_NAME::create_name(m_hierarchy->get_action_pt_tree(), name, flags, 0,
                                                     m_hierarchy->get_source_components(), true),
                      nullptr);
        HDB_NAME_MGR::set_current(&m_names);
    }
    // The name manager and the hierarchy are members of this fixture, while others hold plain
    // pointers to them. Those pointers are dropped here, before the members are destroyed.
    void TearDown() override {
        HDB_NAME_MGR::set_current(nullptr);
        DBMUI_MANAGER::get_dbmui_manager(0)->reset();
        MdbEngines::TearDown();
    }
    static constexpr const char* KSF =
        "FAMILY=Jadeon\n"
        "@instance LOCATION -to \"u_live\" = P1\n"
        "@instance LOCATION -to \"u_gone\" = P2\n"
        "@instance LOCATION -to \"u_old\" = P3\n"
        "@instance LOCATION -to \"u_kept\" = P4\n"
        "@instance SYNTHESIS_SEED -from \"u_gone\" -to \"u_live\" = 2\n"
        "@instance SYNTHESIS_SEED -from \"u_live\" -to \"u_old\" = 2\n";
    // The name under which the engine borrows and returns the hierarchy. It is compared letter for
    // letter, so it must be spelled exactly as the engine passes it.
    static constexpr const char* USER = "MDB_RAS_ENGINE::remove_obsolete_assignmnet_one_file_mode";

    std::unique_ptr<HDB_NAMESPACE> m_hierarchy;
    HDB_NAME_MGR m_names;
};

// Both ends of an assignment count. The seed from u_gone to u_live goes because its source is
// missing, and the one from u_live to u_old goes because its target is flagged. FAMILY has no node
// and stays.
TEST_F(MdbObsolete, RemovesInstanceAssignmentsOnMissingOrFlaggedNodes) {
    open(KSF);
    DBMUI_MANAGER* const dbmui = DBMUI_MANAGER::get_dbmui_manager(0);
    dbmui->set_hdb_cmp_namespace(m_hierarchy.get());
    MDB_RAS_ENGINE().remove_obsolete_assignment();
    EXPECT_EQ(mdb_left(), (std::set<std::string>{"FAMILY", "LOCATION@u_live", "LOCATION@u_kept"}));
    expect_locks_back(1, 0);
    // Exactly one borrow and one return, under the same name; a second borrow would make the list
    // longer and fail the comparison.
    EXPECT_EQ(dbmui->borrowed_by(), std::vector<std::string>{USER});
    EXPECT_EQ(dbmui->returned_by(), std::vector<std::string>{USER});
    EXPECT_EQ(m_names.get_vector_lock_count(), m_names.get_vector_unlock_count());
    // The settings hold six instance assignments, four LOCATION and two SYNTHESIS_SEED, so at
    // least as many vector locks are expected.
    EXPECT_GE(m_names.get_vector_lock_count(), 6u);
}

TEST_F(MdbObsolete, NothingWithoutProjectHierarchyOrLockAndTheHierarchyGoesBack) {
    DBMUI_MANAGER* const dbmui = DBMUI_MANAGER::get_dbmui_manager(0);
    dbmui->set_hdb_cmp_namespace(m_hierarchy.get());
    mdb_ras_tcl_remove_obsolete();  // no project open
    // Without a project the run ends before it borrows the hierarchy, even though one is
    // available.
    EXPECT_TRUE(dbmui->borrowed_by().empty());

    open(KSF);
    std::set<std::string> const before = mdb_left();
    acf()->set_refuse_locks_for_test(true);
    mdb_ras_tcl_remove_obsolete();
    acf()->set_refuse_locks_for_test(false);
    EXPECT_EQ(mdb_left(), before);
    // The hierarchy is borrowed before the write lock is requested, so the path on which the lock
    // is refused has to return it too.
    EXPECT_EQ(dbmui->returned_by(), std::vector<std::string>{USER});
    expect_locks_back(0, 0);

    dbmui->set_hdb_cmp_namespace(nullptr);  // never compiled
    mdb_ras_tcl_remove_obsolete();
    EXPECT_EQ(mdb_left(), before);
    // With no hierarchy to compare against, the run stops before asking for the write lock.
    expect_locks_back(0, 0);
}

// A bar is added only when neither side brings one: "top" and "u_live" give "top|u_live". An empty
// prefix adds nothing, so "top|u_live" is looked up as it stands. A doubled bar names no node, and
// a node that is not found counts as obsolete.
TEST_F(MdbObsolete, PrefixAndNodeAreJoinedWithOneBar) {
    struct ROW {
        const char* node;
        const char* prefix;
        bool obsolete;
    };
    ROW const rows[] = {
        {"u_live", "top", false},  {"u_live", "top|", false},
        {"|u_live", "top", false}, {"|u_live", "top|", true},  // both keep their bar: "top||u_live"
        {"top|u_live", "", false}, {"u_gone", "top", true},
        {"u_old", "top", true},    {"u_kept", "top", false},
    };
    MDB_RAS_ENGINE engine;
    for (ROW const& row : rows)
        EXPECT_EQ(engine.is_assignment_obsolete(row.node, m_hierarchy.get(), row.prefix), row.obsolete)
            << row.prefix << " " << row.node;
    // A null hierarchy is a caller's error and throws; it is not answered with true or false.
    EXPECT_THROW(engine.is_assignment_obsolete("u_live", nullptr, "top"), MSG_INTERNAL_ERROR_EXCEPTION);
}

// ------------------------------------------------------------- Tcl script

fs::path mdb_golden(const char* name) { return fs::path(MDB_TEST_GOLDEN_DIR) / name; }

TEST_F(MdbEngines, ScriptOfTheFixtureMatchesTheGoldenFiles) {
    open(MDB_FIXTURE_KSF, "top", "rev1");
    // Both forms are written to the same path, one after the other, so the second also has to
    // replace the first completely.
    for (bool const defaults : {false, true}) {
        SCOPED_TRACE(defaults);
        fs::path const out = m_dir / "top.tcl";
        MDB_GTF_ENGINE engine(out.string(), defaults);
        ASSERT_EQ(engine.generate_tcl_file(), MDB_GTF_SUCCESS);
        EXPECT_EQ(mdb_read(out), mdb_read(mdb_golden(defaults ? "gtf_fixture_defaults.tcl" : "gtf_fixture.tcl")));
    }
    // One read lock for each of the two generations, and no write lock, since writing the script
    // changes no assignment.
    expect_locks_back(0, 2);
}

// A project manager that gives an empty revision name, and an assignment
// without a Tcl form: the project's name stands for the revision, and the
// assignment is left out with its comment.
TEST_F(MdbEngines, EmptyRevisionNameAndEmptyCommand) {
    open("FAMILY=Jadeon\nSYNTHESIS_SEED=3\n", "top", "rev1");
    // Emptied only after the open, because opening needs the real revision name to find its
    // settings file.
    acf()->set_active_revision_name_for_test("");
    std::vector<ACF_ASSIGNMENT*> all;
    acf()->get_assignment_coll(nullptr, all, true);
    for (ACF_ASSIGNMENT* a : all) a->set_comments("note of " + a->get_variable_string());
    // This list is static and applies to every assignment in the process.
    ACF_ASSIGNMENT::set_variables_without_tcl_command_for_test({"SYNTHESIS_SEED"});
    fs::path const out = m_dir / "empty.tcl";
    int const result = MDB_GTF_ENGINE(out.string(), false).generate_tcl_file();
    // Cleared before the ASSERT below, which would leave the test on failure and let the setting
    // leak into later tests.
    ACF_ASSIGNMENT::set_variables_without_tcl_command_for_test({});
    ASSERT_EQ(result, MDB_GTF_SUCCESS);
    std::string const text = mdb_read(out);
    // The first "top" is the revision, taken from the project's name; the second is the project
    // itself. The script has to use the same pair whether it opens or creates the project.
    EXPECT_NE(text.find("\t\tproject_open -revision top top\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\t\tproject_new -revision top top\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\t# note of FAMILY\n\tset_assignment -name FAMILY Jadeon\n"), std::string::npos) << text;
    // The comment set above also contains the variable's name, so this one search covers both the
    // command and its comment.
    EXPECT_EQ(text.find("SYNTHESIS_SEED"), std::string::npos) << text;
    expect_locks_back(0, 1);
}

TEST_F(MdbEngines, NamesAndCommentsStayTextInTheScript) {
    // Holds the characters to which Tcl gives a meaning: brackets, dollar, quotes, braces,
    // backslash and blanks. It also serves as a file name, so it has no slash.
    std::string const hostile = "we[ird] $p \"q\" {x} a\\b";
    open("FAMILY=Jadeon\n", hostile, hostile);
    std::vector<ACF_ASSIGNMENT*> all;
    acf()->get_assignment_coll(nullptr, all, true);
    ASSERT_EQ(all.size(), 1u);
    // In Tcl a line break ends a comment and a backslash at the end of a line continues it. Copied
    // unchanged, the second line would run as commands and the last would swallow the line after
    // it.
    all[0]->set_comments("two lines\n}; puts EVIL \\");
    fs::path const out = m_dir / "hostile.tcl";
    // The entry takes the name by non-const reference, so it needs a variable and not a temporary.
    std::string name = out.string();
    EXPECT_EQ(mdb_test_entry<int (*)(std::string&, void*, bool)>("mdb_dyn_generate_tcl_file")(name, nullptr, false),
              MDB_GTF_SUCCESS);
    EXPECT_EQ(mdb_read(out), mdb_read(mdb_golden("gtf_hostile.tcl")));
}

// An empty text becomes "{}", since otherwise it would vanish from a list. Braces are the usual
// form for an element, but "a{b" would leave them unbalanced and a final backslash would escape
// the closing one, so those two are written with backslashes.
TEST_F(MdbEngines, QuotingHelpersLeavePlainNamesAlone) {
    struct ROW {
        const char* text;
        const char* quoted;
        const char* element;
    };
    ROW const rows[] = {
        {"top", "top", "top"},
        {"my_proj-2.v1", "my_proj-2.v1", "my_proj-2.v1"},
        {"", "", "{}"},
        {"a b", "a b", "{a b}"},
        {"#c", "#c", "{#c}"},
        {"[exec x]", "\\[exec x\\]", "{[exec x]}"},
        {"$v\"", "\\$v\\\"", "{$v\"}"},
        {"a{b", "a\\{b", "a\\{b"},
        {"a\\", "a\\\\", "a\\\\"},
    };
    for (ROW const& row : rows) {
        EXPECT_EQ(mdb_gtf_quoted_text(row.text), row.quoted) << row.text;
        EXPECT_EQ(mdb_gtf_list_element(row.text), row.element) << row.text;
    }
}

TEST_F(MdbEngines, GenerationResultsAndLocks) {
    fs::path const out = m_dir / "out.tcl";
    // No project open: 3, nothing written, no lock.
    EXPECT_EQ(MDB_GTF_ENGINE(out.string(), false).generate_tcl_file(), MDB_GTF_NO_PROJECT);
    EXPECT_FALSE(fs::exists(out));

    // Opened only now, because the check above needs the state without a project.
    open(MDB_FIXTURE_KSF);
    struct ROW {
        std::string file;
        bool refuse;
        int result;
        unsigned reads;
    };
    ROW const rows[] = {
        {"", false, MDB_GTF_NO_FILENAME, 0},
        {out.string(), true, MDB_GTF_NO_PROJECT, 0},
        {(m_dir / "missing" / "out.tcl").string(), false, MDB_GTF_CANT_WRITE, 1},
        {m_dir.string(), false, MDB_GTF_CANT_WRITE, 1},
        // A full device fails the writing after the open.
        {"/dev/full", false, MDB_GTF_CANT_WRITE, 1},
    };
    // The read counts show the order of the steps. An empty file name is turned down before the
    // lock is requested, while a file that cannot be written is noticed with the lock held, which
    // must then be released. A refused lock gives the same result as having no project.
    for (ROW const& row : rows) {
        SCOPED_TRACE(row.file);
        acf()->reset_lock_counts();
        acf()->set_refuse_locks_for_test(row.refuse);
        EXPECT_EQ(MDB_GTF_ENGINE(row.file, false).generate_tcl_file(), row.result);
        acf()->set_refuse_locks_for_test(false);
        expect_locks_back(0, row.reads);
    }
    // The row with the refused lock names this very file, so its absence shows that the lock comes
    // before the file is opened.
    EXPECT_FALSE(fs::exists(out));

    // A second run replaces what the file held.
    mdb_write(out, std::string(100000, 'x'));
    EXPECT_EQ(MDB_GTF_ENGINE(out.string(), false).generate_tcl_file(), MDB_GTF_SUCCESS);
    std::string const text = mdb_read(out);
    // Looks for eleven x in a row. The old content is meant to be far longer than the script, so
    // without truncation its tail would still be there.
    EXPECT_EQ(text.find('x' + std::string(10, 'x')), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 2), "}\n");
}

TEST_F(MdbEngines, AssignmentLinesOnlyUnderTheReadLockOfAnOpenProject) {
    MDB_GTF_ENGINE engine((m_dir / "x.tcl").string(), false);
    // Calling the step directly skips generate_tcl_file, which is what takes the read lock.
    EXPECT_THROW(engine.process_assignments(), MSG_INTERNAL_ERROR_EXCEPTION);
    open(MDB_FIXTURE_KSF);
    // An open project alone is not enough; the call still throws because no read lock is held.
    EXPECT_THROW(engine.process_assignments(), MSG_INTERNAL_ERROR_EXCEPTION);
}

}  // namespace

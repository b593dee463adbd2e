// The project file, revisions and assignments of the project manager.
#include "platform/acf/acf_manager.h"
#include "platform/acf/acf_project_file.h"
#include "platform/fio/test/fio_hostile_files.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/msg/msg.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Writes small project and settings files into a temporary folder, runs the project file functions
// and the assignment manager on them, and compares return values, captured messages and the text
// left on disk. The first test calls the reader and writer directly. The others use a fixture that
// borrows the manager from a static getter, so a project or filter left behind by one test could
// reach the next. In those tests the input files must be written before the open, and captured
// messages cleared before the call whose first message is checked. Expected file text is compared
// in full in many places, so a change in line order or quoting shows up here.
std::string acf_test_text(std::filesystem::path const& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(AcfProjectFile, ReadsWhatItWritesAndRefusesEveryBrokenRuleNamingFileAndLine) {
    FIO_TEMP_DIR dir("acf_kpf_test");
    std::string const kpf = dir.at("p.kpf");
    // The revisions come first and the active one second. The active name is the second in the
    // list, so a reader that simply took the first revision would not pass.
    ACF_PROJECT_FILE project{{"top", "fast.corner_2"}, "fast.corner_2"};
    std::string error;
    ASSERT_TRUE(acf_write_project_file(kpf, project, error)) << error;
    ACF_PROJECT_FILE read;
    ASSERT_TRUE(acf_read_project_file(kpf, read, error)) << error;
    EXPECT_EQ(read.revisions, project.revisions);
    EXPECT_EQ(read.active, "fast.corner_2");

    // Carriage returns before the line feeds, a comment and an empty line must all be accepted. If
    // the carriage return were kept, the version line would not match and the name would not be
    // "a".
    dir.write("ok.kpf", "# c\r\n\r\nKPF_VERSION=1\r\nREVISION=a\r\nREVISION=b\r\n");
    ASSERT_TRUE(acf_read_project_file(dir.at("ok.kpf"), read, error)) << error;
    EXPECT_EQ(read.active, "a");  // the first without an active line

    struct CASE {
        // A std::string rather than a C string, because the last case holds a zero byte. Its
        // length of 26 is 14 for the version line with its line feed, 10 for "REVISION=a", then
        // the zero byte and "b"; the final line feed is left out.
        std::string text;
        std::string error;  // after "<path>:"
    } const cases[] = {
        {"", "0: no \"KPF_VERSION=1\" line"},
        {"# only a comment\n", "1: no \"KPF_VERSION=1\" line"},
        {"REVISION=a\n", "1: expected \"KPF_VERSION=1\", found 'REVISION=a'"},
        {"KPF_VERSION=2\nREVISION=a\n", "1: unsupported project file version '2'"},
        {"KPF_VERSION=1\n", "1: no REVISION line"},
        {"KPF_VERSION=1\nREVISION =a\n", "2: expected REVISION= or ACTIVE_REVISION=, found 'REVISION =a'"},
        {"KPF_VERSION=1\nREVISION=\n", "2: empty revision name"},
        {"KPF_VERSION=1\nREVISION=../x\n", "2: revision name '../x' starts with '.'"},
        {"KPF_VERSION=1\nREVISION=a/b\n", "2: revision name 'a/b' holds a character other than letters, digits, _ - ."},
        {"KPF_VERSION=1\nREVISION=" + std::string(256, 'r') + "\n", "2: revision name longer than 255 bytes"},
        {"KPF_VERSION=1\nREVISION=a\n\nREVISION=a\n", "4: revision 'a' listed twice (first at line 2)"},
        {"KPF_VERSION=1\nREVISION=a\nACTIVE_REVISION=b\n", "3: active revision 'b' is not listed"},
        {"KPF_VERSION=1\nACTIVE_REVISION=a\nACTIVE_REVISION=a\n", "3: active revision given twice (first at line 2)"},
        {std::string("KPF_VERSION=1\nREVISION=a\0b\n", 26), "2: control byte in line: REVISION=a\\x00b"},
    };
    // On the first pass read still holds "a" and "b" from ok.kpf, so the check for an empty list
    // shows that a failed read clears the result instead of leaving old revisions in it.
    for (CASE const& c : cases) {
        std::string const path = dir.write("bad.kpf", c.text);
        EXPECT_FALSE(acf_read_project_file(path, read, error)) << c.error;
        EXPECT_EQ(error, path + ":" + c.error);
        EXPECT_TRUE(read.revisions.empty());
    }
    // Too many revisions: refused at the first one over the bound.
    std::string many = "KPF_VERSION=1\n";
    for (size_t i = 0; i <= ACF_PROJECT_FILE_MAX_REVISIONS; ++i) many += "REVISION=r" + std::to_string(i) + "\n";
    EXPECT_FALSE(acf_read_project_file(dir.write("many.kpf", many), read, error));
    EXPECT_EQ(error, dir.at("many.kpf") + ":4098: more than 4096 revisions");
    // Folders, FIFOs, devices, endless and huge files: refused at once, naming the file.
    FIO_HOSTILE_FILES const hostile(dir / "hostile");
    for (FIO_HOSTILE_FILE const& f : hostile.all()) {
        EXPECT_FALSE(acf_read_project_file(f.path, read, error)) << f.what;
        // Just the path is looked for, as the rest of the message may differ from one kind of file
        // to the next.
        EXPECT_NE(error.find(f.path), std::string::npos) << f.what << ": " << error;
    }
    // A writer asked to write a bad project leaves the file as it was.
    EXPECT_FALSE(acf_write_project_file(kpf, ACF_PROJECT_FILE{{"a", "../b"}, "a"}, error));
    // Here both names are well formed, and the refusal comes from an active revision that is not
    // in the list.
    EXPECT_FALSE(acf_write_project_file(kpf, ACF_PROJECT_FILE{{"a"}, "b"}, error));
    EXPECT_EQ(acf_test_text(kpf).find("../b"), std::string::npos);  // left as it was
}

// Gives each test an empty folder and the manager with no project open. The folder is a member, so
// it exists before SetUp and is removed after TearDown, when the project has already been closed.
class AcfProject : public ::testing::Test {
  protected:
    void SetUp() override {
        // The call returns the previous setting, which TearDown puts back so that the change does
        // not leak into other tests.
        m_echo = msg_set_stderr_echo(false);
        msg_capture_clear();
        m_acf = ACF_MANAGER::get_acf_manager();
        m_acf->close_project();
    }
    void TearDown() override {
        m_acf->close_project();
        // Filters live in the manager and not in the test. A test stopped early by a failed ASSERT
        // would otherwise leave its filter on for the next one.
        m_acf->reset_filters();
        msg_set_stderr_echo(m_echo);
    }
    // With an empty revision the manager chooses: the active one of the project file, the first
    // listed if none is marked active, or "proj" when there is no project file.
    bool open(std::string const& revision = "") {
        return m_acf->open_project(m_dir.string(), "proj", revision, false, true, true, true, true, true);
    }
    // Returns the oldest captured message, not the latest, or an empty text if there is none.
    // Clear the capture before the call under test, or an earlier message is returned.
    std::string first_error() const {
        auto const messages = msg_capture_messages();
        return messages.empty() ? std::string() : messages[0].user_text;
    }
    // Turns the pointers into text, so that lists compare by content and a failure prints readable
    // lines.
    static std::vector<std::string> lines_of(std::vector<ACF_ASSIGNMENT*> const& assignments) {
        std::vector<std::string> lines;
        for (ACF_ASSIGNMENT const* a : assignments) lines.push_back(a->to_settings_line());
        return lines;
    }

    FIO_TEMP_DIR m_dir{"acf_project_test"};
    ACF_REVISION_MANAGER* m_acf = nullptr;
    bool m_echo = true;
};

TEST_F(AcfProject, RevisionsAreListedSwitchedAddedAndRemovedThroughTheProjectFile) {
    // The active revision is neither the first listed nor the one named like the project, so the
    // open can reach "fast" only by reading the ACTIVE_REVISION line.
    m_dir.write("proj.kpf", "KPF_VERSION=1\nREVISION=proj\nREVISION=fast\nACTIVE_REVISION=fast\n");
    m_dir.write("proj.ksf", "FAMILY=Jadeon\nSYNTHESIS_SEED=4\nDEVICE=SYN_J300_P1\n");
    m_dir.write("fast.ksf", "FAMILY=Wyvernel\n");
    ASSERT_TRUE(open()) << first_error();
    EXPECT_EQ(m_acf->get_active_revision_name(), "fast");  // the project file's active one
    EXPECT_EQ(m_acf->get_project_full_path(), m_dir.at("proj.kpf"));
    EXPECT_EQ(m_acf->get_project_path(), m_dir.string());
    EXPECT_EQ(m_acf->get_project_family_enum(), DEV_FAMILY_WYVERNEL);
    EXPECT_EQ(m_acf->get_list_of_revisions_for_project(), (std::vector<std::string>{"proj", "fast"}));

    ASSERT_TRUE(m_acf->set_active_revision_name("proj", true, true));
    EXPECT_EQ(m_acf->get_project_family_enum(), DEV_FAMILY_JADEON);
    // The switch must also reach the disk, since the reopen at the end of this test takes its
    // revision from this line.
    EXPECT_NE(acf_test_text(m_dir / "proj.kpf").find("ACTIVE_REVISION=proj\n"), std::string::npos);
    EXPECT_FALSE(m_acf->set_active_revision_name("nosuch", true, true));

    // A new revision from the open one, keeping what the filter accepts, then the records.
    ACF_MGR_INPUT_PARAMETERS type;
    // The variable is given by number. 180 comes out as REVISION_TYPE in base.ksf, with the text
    // value PR_Base after it.
    type.set_variable_type(ACF_VARIABLE_TYPE_ENUM(180));
    type.set_value_enum(5);
    type.set_value_string("PR_Base");
    std::vector<ACF_MGR_INPUT_PARAMETERS*> const records{&type};
    // Returning true keeps an assignment. Of the three in proj.ksf the seed is dropped, and DEVICE
    // and FAMILY are copied.
    auto const no_seed = [](ACF_ASSIGNMENT const& a) { return a.get_type() != ACF_VARIABLE_SYNTHESIS_SEED; };
    EXPECT_EQ(m_acf->add_revision_to_project("base", true, "proj", no_seed, &records, false, true), 0);
    // The copied lines and the added record are written in name order, not in the order of
    // proj.ksf, where FAMILY came first.
    EXPECT_EQ(acf_test_text(m_dir / "base.ksf"), "DEVICE=SYN_J300_P1\nFAMILY=Jadeon\nREVISION_TYPE=PR_Base\n");
    // Without a base revision, filter or records the new settings file is created with no content.
    EXPECT_EQ(m_acf->add_revision_to_project("empty", false, "", nullptr, nullptr, true, true), 0);
    EXPECT_EQ(acf_test_text(m_dir / "empty.ksf"), "");
    // Adding a revision does not switch to it.
    EXPECT_EQ(m_acf->get_active_revision_name(), "proj");

    // Result 1 stands for a name that is already listed or not valid, and 2 for a base revision
    // that is not in the project. Result 3, checked after the loop, is for a settings file that
    // already exists.
    struct REFUSED {
        const char* name;
        const char* based_on;
        int result;
    } const refused[] = {{"base", "proj", 1}, {"../up", "proj", 1}, {"", "proj", 1}, {"other", "nosuch", 2}};
    for (REFUSED const& r : refused)
        EXPECT_EQ(m_acf->add_revision_to_project(r.name, true, r.based_on, nullptr, nullptr, true, true), r.result)
            << r.name;
    // This settings file is on disk but not listed in the project. The add must refuse the name
    // rather than overwrite the contents.
    m_dir.write("stray.ksf", "FAMILY=Kept\n");
    EXPECT_EQ(m_acf->add_revision_to_project("stray", false, "", nullptr, nullptr, true, true), 3);
    EXPECT_EQ(acf_test_text(m_dir / "stray.ksf"), "FAMILY=Kept\n");

    EXPECT_FALSE(m_acf->remove_revision_from_project("proj", true));  // the open one
    EXPECT_FALSE(m_acf->remove_revision_from_project("nosuch", true));
    // Removal takes the name off the list but leaves the settings file on disk.
    EXPECT_TRUE(m_acf->remove_revision_from_project("fast", true));
    EXPECT_TRUE(std::filesystem::exists(m_dir / "fast.ksf"));
    // Closing and opening again makes the list come from proj.kpf and not from memory, which shows
    // that the adds and the removal were saved. The refused names must not appear in it.
    m_acf->close_project();
    ASSERT_TRUE(open());
    EXPECT_EQ(m_acf->get_list_of_revisions_for_project(), (std::vector<std::string>{"proj", "base", "empty"}));
    EXPECT_EQ(m_acf->get_active_revision_name(), "proj");
}

TEST_F(AcfProject, SideManagersReadAnotherRevisionApartFromTheOpenOne) {
    // Without an active line the open takes "proj". The revision "gone" is listed but gets no
    // settings file, and "bad" gets one that cannot be parsed.
    m_dir.write("proj.kpf", "KPF_VERSION=1\nREVISION=proj\nREVISION=fast\nREVISION=gone\nREVISION=bad\n");
    m_dir.write("proj.ksf", "FAMILY=Jadeon\n");
    m_dir.write("fast.ksf", "FAMILY=Wyvernel\n");
    m_dir.write("bad.ksf", "@global X\n");
    ASSERT_TRUE(open());
    EXPECT_EQ(m_acf->get_active_revision_path(), m_dir.at("proj.ksf"));
    ACF_REVISION_MANAGER* side = nullptr;
    EXPECT_EQ(m_acf->retain_side_manager("fast", side), 1);  // not loaded yet
    // Result 0 covers both a first load and a repeated one. The open revision and an unlisted name
    // give 1; a listed revision whose settings file is absent or broken gives 2.
    struct LOAD {
        const char* revision;
        int result;
    } const loads[] = {{"fast", 0}, {"fast", 0}, {"proj", 1}, {"nosuch", 1}, {"gone", 2}, {"bad", 2}};
    for (LOAD const& l : loads) EXPECT_EQ(m_acf->load_side_revision_if_needed(l.revision), l.result) << l.revision;
    // The same call gave 1 before the load. Retaining does not load by itself, so
    // load_side_revision_if_needed has to come first.
    ASSERT_EQ(m_acf->retain_side_manager("fast", side), 0);
    ASSERT_NE(side, nullptr);
    EXPECT_NE(side, m_acf);
    EXPECT_EQ(side->get_active_revision_name(), "fast");
    EXPECT_EQ(side->get_project_family_enum(), DEV_FAMILY_WYVERNEL);
    EXPECT_EQ(m_acf->get_project_family_enum(), DEV_FAMILY_JADEON);
    // The side manager holds its read lock while the main one asks for its write lock. If they
    // shared one lock, the second request would be refused.
    ASSERT_TRUE(side->read_lock(true));
    EXPECT_TRUE(m_acf->write_lock(false));  // locks of their own
    m_acf->write_unlock(false);
    side->read_unlock();
    m_acf->close_project();  // a retained side stays valid until released
    EXPECT_EQ(side->get_active_revision_name(), "fast");
    // Every use of side comes before this line, because the retain is what kept it valid after the
    // project was closed.
    m_acf->release_side_manager(side);
}

TEST_F(AcfProject, AProjectWithoutProjectFileHasOneRevisionAndABrokenOneFailsTheOpen) {
    m_dir.write("proj.ksf", "FAMILY=Jadeon\n");
    ASSERT_TRUE(open());
    EXPECT_EQ(m_acf->get_list_of_revisions_for_project(), std::vector<std::string>{"proj"});
    // The project had no project file until now. The add has to create one that also lists the
    // existing "proj", or the next open would not find that revision.
    EXPECT_EQ(m_acf->add_revision_to_project("second", true, "proj", nullptr, nullptr, true, true), 0);
    EXPECT_EQ(acf_test_text(m_dir / "proj.kpf"),
              "# Revisions of the project, in project order, and the active one.\nKPF_VERSION=1\nREVISION=proj\n"
              "REVISION=second\nACTIVE_REVISION=proj\n");
    m_acf->close_project();

    m_dir.write("proj.kpf", "KPF_VERSION=1\nREVISION=proj\nREVISION=proj\n");
    msg_capture_clear();
    EXPECT_FALSE(open());
    EXPECT_FALSE(m_acf->is_project_open());
    EXPECT_EQ(first_error(), "Can't open project proj -- " + m_dir.at("proj.kpf") +
                                 ":3: revision 'proj' listed twice (first at line 2)");
    // proj.ksf still exists, but once there is a project file its list decides which revisions can
    // be opened.
    m_dir.write("proj.kpf", "KPF_VERSION=1\nREVISION=other\n");
    msg_capture_clear();
    EXPECT_FALSE(open("proj"));
    EXPECT_NE(first_error().find("revision proj is not listed in " + m_dir.at("proj.kpf")), std::string::npos);
}

TEST_F(AcfProject, AssignmentsReadStoreAndOrganiseThroughTheGrownSettingsLines) {
    // Mixes plain lines, lines with attributes and variables given by number. In the file the
    // first text reads "a \"b\"" with backslashes and the last target has two backslashes; in
    // memory they are a "b" and x\y.
    m_dir.write("proj.ksf",
                "DEVICE=SYN_J300_P1\n"
                "@instance CREATED_FROM -to \"top|u1\" -from \"a \\\"b\\\"\" -comment \"kept\" = u0\n"
                "@global SYNTHESIS_SEED -entity \"top\" -section \"s=1\" = 3\n"
                "FAMILY=Jadeon\n"
                "963=off\n"
                "@instance 1994 -to \"x\\\\y\" = BAD\n");
    ASSERT_TRUE(open()) << first_error();
    std::vector<ACF_ASSIGNMENT*> all;
    // Assignments come back in file order, which the indexes below rely on: 1 is CREATED_FROM, 2
    // the limited seed, 4 the line numbered 963 and 5 the one numbered 1994.
    m_acf->get_assignment_coll(nullptr, all, true);
    ASSERT_EQ(all.size(), 6u);
    ACF_ASSIGNMENT const& created = *all[1];
    EXPECT_FALSE(created.is_global());
    EXPECT_EQ(created.get_type(), ACF_VARIABLE_CREATED_FROM);
    EXPECT_EQ(created.get_source(), "a \"b\"");
    EXPECT_EQ(created.get_target(), "top|u1");
    EXPECT_EQ(created.get_comments(), "kept");
    EXPECT_TRUE(created.test_trait_of(ACF_VARIABLE_TRAIT_INTERNAL));
    EXPECT_TRUE(all[4]->is_default_value());  // "off" for OFF
    EXPECT_EQ(all[5]->is_legal(), 1);
    EXPECT_EQ(all[5]->get_variable_ui_name(), "RX One Stage Enable");

    // Tcl commands: none for an internal variable; every limit given as an option.
    std::string command;
    created.get_variable_tcl_set_command(command, nullptr);
    EXPECT_EQ(command, "");
    all[2]->get_variable_tcl_set_command(command, "  ");
    // The second argument is put in front as an indent. The section s=1 is wrapped in braces while
    // the plain word top is left bare.
    EXPECT_EQ(command, "  set_assignment -name SYNTHESIS_SEED -entity top -section_id {s=1} 3");
    all[5]->get_variable_tcl_set_command(command, nullptr);
    // The target x\y holds one backslash, and the Tcl command doubles it so that Tcl reads back a
    // single one.
    EXPECT_EQ(command, "set_assignment -name 1994 -to x\\\\y BAD");

    // Plain values are still plain; limited ones keep their line form.
    ACF_MGR_INPUT_PARAMETERS in;
    in.set_variable_type(ACF_VARIABLE_SYNTHESIS_SEED);
    // The only seed assignment is limited to an entity and a section. A lookup that names neither
    // must not return it as if it applied to the whole project.
    EXPECT_EQ(m_acf->get_value(in), nullptr);
    in.set_entity_name("top", true);
    in.set_section_identifier("s=1");
    ASSERT_NE(m_acf->get_value(in), nullptr);
    EXPECT_STREQ(m_acf->get_value(in), "3");

    ASSERT_TRUE(m_acf->store(false, false));
    std::string const stored = acf_test_text(m_dir / "proj.ksf");
    // Plain lines come first and attribute lines after them, each group in name order; 1994
    // precedes CREATED_FROM because digits sort before letters. Attributes have a fixed order too:
    // the input had -to before -from, and the output has them the other way round. The number 963
    // is replaced by its name.
    EXPECT_EQ(stored,
              "DEVICE=SYN_J300_P1\nFAMILY=Jadeon\nROUTING_BACKANNOTATION_MODE=off\n"
              "@instance 1994 -to \"x\\\\y\" = BAD\n"
              "@instance CREATED_FROM -from \"a \\\"b\\\"\" -to \"top|u1\" -comment \"kept\" = u0\n"
              "@global SYNTHESIS_SEED -entity \"top\" -section \"s=1\" = 3\n");
    // Reading the stored file and storing it again must give the same bytes, so repeated saves do
    // not change the file.
    ASSERT_TRUE(m_acf->reread());
    ASSERT_TRUE(m_acf->store(false, false));
    EXPECT_EQ(acf_test_text(m_dir / "proj.ksf"), stored);

    // Organised by category: device, project... then by name.
    ASSERT_TRUE(m_acf->write_revision_file_using_file_category_model());
    // Plain and attribute lines are mixed here, because the category decides before the form does:
    // the limited seed line now stands between FAMILY and ROUTING_BACKANNOTATION_MODE.
    EXPECT_EQ(acf_test_text(m_dir / "proj.ksf"),
              "DEVICE=SYN_J300_P1\nFAMILY=Jadeon\n"
              "@global SYNTHESIS_SEED -entity \"top\" -section \"s=1\" = 3\n"
              "ROUTING_BACKANNOTATION_MODE=off\n"
              "@instance CREATED_FROM -from \"a \\\"b\\\"\" -to \"top|u1\" -comment \"kept\" = u0\n"
              "@instance 1994 -to \"x\\\\y\" = BAD\n");
}

TEST_F(AcfProject, AssignmentsAreSetFilteredAndRemoved) {
    m_dir.write("proj.ksf",
                "FAMILY=Jadeon\nDEVICE=SYN_J300_P1\nSYNTHESIS_SEED=2\n"
                "@instance CREATED_FROM -to \"u1\" = a\n@instance CREATED_FROM -to \"u2\" -from \"s\" = b\n");
    ASSERT_TRUE(open());
    std::vector<ACF_ASSIGNMENT*> list;
    // The filter stays on in the manager for later calls until it is reset. FAMILY passes too,
    // since it belongs to the device category.
    m_acf->set_file_category_filter(ACF_FILE_CATEGORY_DEVICE);
    m_acf->get_assignment_coll(nullptr, list, true);
    EXPECT_EQ(lines_of(list), (std::vector<std::string>{"FAMILY=Jadeon", "DEVICE=SYN_J300_P1"}));
    m_acf->reset_filters();

    ACF_MGR_INPUT_PARAMETERS in;
    // An input with nothing set matches every instance assignment, so both come back, in file
    // order.
    m_acf->get_instance_assignment_coll(in, list);
    ASSERT_EQ(list.size(), 2u);
    ACF_ASSIGNMENT* const u1 = list[0];
    in.set_from("s");
    in.set_to("u2");
    // The result is the number removed. Source and target together match just the second line, so
    // u1 is still there for the next step.
    EXPECT_EQ(m_acf->remove_instance_assignment(in), 1);
    EXPECT_TRUE(u1->remove());
    // A second removal reports false and does no harm to the object, so a caller may hold the
    // pointer across the first one.
    EXPECT_FALSE(u1->remove());
    EXPECT_FALSE(u1->is_present());  // still readable after its removal
    // The list still holds two pointers when it is passed in, so finding it empty shows that the
    // call replaces its contents rather than adding to them.
    m_acf->get_instance_assignment_coll(ACF_MGR_INPUT_PARAMETERS(), list);
    EXPECT_TRUE(list.empty());

    // Without the reset the old source and target would still limit the search, and the plain seed
    // line would not match.
    in.reset();
    in.set_variable_type(ACF_VARIABLE_SYNTHESIS_SEED);
    EXPECT_EQ(m_acf->remove_assignment(in), 1);
    // The two removed are FAMILY and DEVICE, which leaves the revision with no assignments before
    // the setting steps start.
    EXPECT_EQ(m_acf->remove_all_assignments_of_ase_category(ASE_CATEGORY_DEVICE), 2);

    // Set: a new instance assignment, a changed value; refused forms.
    in.reset();
    in.set_variable_type(ACF_VARIABLE_CREATED_FROM);
    in.set_to("u3");
    // The spaces around the value are trimmed: the stored line ends in "= c".
    in.set_value_string(" c ");
    EXPECT_TRUE(m_acf->set_assignment(in));
    // An instance assignment needs a target, so a source alone is refused. The settings file
    // reader has the same rule.
    in.set_to("");
    in.set_from("only_from");
    EXPECT_FALSE(m_acf->set_assignment(in));
    in.reset();
    in.set_variable_type(ACF_VARIABLE_DEVICE);
    // Each assignment takes one line of the settings file, so a line feed in a value would split
    // it into two lines on the next store.
    in.set_value_string("bad\nline");
    EXPECT_FALSE(m_acf->set_assignment(in));
    in.set_value_string("SYN_J300_C1");
    EXPECT_TRUE(m_acf->set_assignment(in));
    ASSERT_TRUE(m_acf->store(false, false));
    // The full comparison also shows that the two refused settings left nothing behind.
    EXPECT_EQ(acf_test_text(m_dir / "proj.ksf"), "DEVICE=SYN_J300_C1\n@instance CREATED_FROM -to \"u3\" = c\n");
}

TEST_F(AcfProject, TheCategoryFilterTakesEachCategorySetAndTheCategoryOfTheVariableAsNamed) {
    // A numbered name is its variable's (963 is a fitter one); an unknown
    // name and an instance assignment of a known variable keep their own.
    m_dir.write("proj.ksf",
                "FAMILY=Jadeon\nSYNTHESIS_SEED=2\n963=NORMAL\nNOT_A_VARIABLE=1\n"
                "@instance CREATED_FROM -to \"u1\" = a\n");
    ASSERT_TRUE(open());
    struct CASE {
        std::vector<ACF_FILE_CATEGORY_ENUM> filter;
        std::vector<std::string> lines;
    };
    // No filter lets everything through, and several categories add up: device and synthesis
    // together give both lines. A category without assignments gives an empty list, not the full
    // one.
    const CASE cases[] = {
        {{},
         {"FAMILY=Jadeon", "SYNTHESIS_SEED=2", "ROUTING_BACKANNOTATION_MODE=NORMAL", "NOT_A_VARIABLE=1",
          "@instance CREATED_FROM -to \"u1\" = a"}},
        {{ACF_FILE_CATEGORY_FITTER}, {"ROUTING_BACKANNOTATION_MODE=NORMAL"}},
        {{ACF_FILE_CATEGORY_DEVICE, ACF_FILE_CATEGORY_SYNTHESIS}, {"FAMILY=Jadeon", "SYNTHESIS_SEED=2"}},
        {{ACF_FILE_CATEGORY_OTHER, ACF_FILE_CATEGORY_NETLIST},
         {"NOT_A_VARIABLE=1", "@instance CREATED_FROM -to \"u1\" = a"}},
        {{ACF_FILE_CATEGORY_TRANSCEIVER}, {}},
    };
    std::vector<ACF_ASSIGNMENT*> list;
    for (const CASE& c : cases) {
        // set_file_category_filter adds to the categories already chosen, so without this reset
        // each case would also show the lines of the cases before it.
        m_acf->reset_filters();
        for (ACF_FILE_CATEGORY_ENUM category : c.filter) m_acf->set_file_category_filter(category);
        m_acf->get_assignment_coll(nullptr, list, true);
        EXPECT_EQ(lines_of(list), c.lines) << "filter of " << c.filter.size();
    }
    m_acf->reset_filters();
}

TEST_F(AcfProject, BrokenAssignmentLinesFailTheReadNamingFileAndLine) {
    struct CASE {
        const char* line;
        const char* error;
    } const cases[] = {
        {"@other X = 1", "expected @global or @instance, found '@other'"},
        {"@global = 1", "no variable name after @global"},
        {"@global #X = 1", "no variable name after @global"},
        {"@global X 1", "unknown attribute '1'"},
        {"@global X -entity top = 1", "attribute -entity needs a double-quoted text"},
        {"@global X -entity \"a\" -entity \"b\" = 1", "attribute -entity given twice"},
        {"@global X -entity \"a = 1", "unterminated text of -entity"},
        {"@global X -entity \"a\\n\" = 1", "bad escape in text of -entity (only \\\" and \\\\)"},
        {"@global X -entity \"a\"", "no '=' before the value"},
        {"@global X -to \"a\" = 1", "a global assignment has no -from or -to"},
        {"@instance X -from \"a\" = 1", "an instance assignment needs -to"},
        {"@instance X -to \"a\x01\" = 1", "control byte in an assignment line"},
    };
    for (CASE const& c : cases) {
        std::string const path = m_dir.write("proj.ksf", std::string("FAMILY=Jadeon\n") + c.line + "\n");
        msg_capture_clear();
        EXPECT_FALSE(open()) << c.line;
        EXPECT_EQ(first_error(), path + ":2: " + c.error);
        std::vector<std::unique_ptr<ACF_ASSIGNMENT>> read;
        // The direct read must refuse the same file as the open did.
        EXPECT_FALSE(m_acf->read_assignment_setting_file(path, nullptr, read, true));
    }
    // Another revision's file, read for chosen variables only; its
    // assignments belong to no revision.
    std::string const other = m_dir.write("other.ksf", "FAMILY=Jadeon\n148=out\nDEVICE=x\n");
    std::vector<std::unique_ptr<ACF_ASSIGNMENT>> read;
    // Only assignments of the listed variables are returned, so one of the three lines is left.
    // The number 148 is resolved to PROJECT_OUTPUT_DIRECTORY.
    std::vector<ACF_VARIABLE_TYPE_ENUM> const only{ACF_VARIABLE_TYPE_ENUM(148)};
    // No project is open at this point, as the opens above all failed; this read does not need
    // one. The caller owns the results through the unique_ptr list.
    ASSERT_TRUE(m_acf->read_assignment_setting_file(other, &only, read, true));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0]->get_value(false), "out");
    EXPECT_EQ(read[0]->get_variable_string(), "PROJECT_OUTPUT_DIRECTORY");
    // There is no revision to take it out of, so the removal reports false.
    EXPECT_FALSE(read[0]->remove());
    msg_capture_clear();
    EXPECT_FALSE(m_acf->read_assignment_setting_file(m_dir.at("missing.ksf"), nullptr, read, true));
    EXPECT_NE(first_error().find("missing.ksf"), std::string::npos);
    EXPECT_EQ(m_acf->get_file_category_info(ACF_FILE_CATEGORY_DEVICE, 0), "Device Assignments");
    // A number without a category title gives an empty text rather than a failure.
    EXPECT_EQ(m_acf->get_file_category_info(23, 0), "");
}

}  // namespace

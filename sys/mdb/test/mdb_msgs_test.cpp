// The message table MSG_MDB: every function against the table the dialogs
// rely on, the ids it registers, the null information message, questions'
// answers and debug messages.
#include "platform/msg/msg.h"
#include "sys/mdb/mdb_msgs.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

// One row of the message table. kind and name do double duty: each is checked or traced by itself
// and both go into the trailer expected at the end of get_text(), so changing either changes the
// expected text too.
struct MDB_MSG_CASE {
    const char* kind;
    unsigned id;
    // Building is put off until the loop calls it, so that a failure falls under that row's trace.
    // What a lambda returns only has to convert to MSG_POST*, which lets functions of different
    // message kinds share one table. Each call gives a raw pointer that the caller has to own.
    std::function<MSG_POST*()> make;  // with "<1>" and "<2>" for the placeholders
    // Compared character for character once the placeholders are filled, so double spaces, final
    // periods and the space at the end of a split literal all count.
    const char* text;                 // before the trailer, placeholders unfilled
    // Must be spelled exactly as the trailer spells it, letter for letter, because the loop builds
    // the expected trailer from it.
    const char* name;
};

// The kind of message object as its kind tag.
std::string mdb_kind_of(MSG_POST const& msg) {
    // The first match wins. A dynamic_cast to a base class also succeeds, so a kind that derives
    // from another has to be asked for before its base; keep that in mind when reordering these
    // lines or adding a kind.
    if (dynamic_cast<MSG_YNC const*>(&msg)) return "YNC";
    if (dynamic_cast<MSG_YN const*>(&msg)) return "YN";
    if (dynamic_cast<MSG_O const*>(&msg)) return "O";
    if (dynamic_cast<MSG_E const*>(&msg)) return "E";
    if (dynamic_cast<MSG_I const*>(&msg)) return "I";
    // No row has this tag, so a message of some other kind fails the comparison of kinds and the
    // loop still goes on to its other checks.
    return "?";
}

// Puts into a row's text what its lambda passes as arguments, giving the text the message should
// have. The string is taken by value, so the table's literal stays as it is and can be filled
// again for the second comparison.
std::string mdb_filled(std::string text) {
    // Two placeholders are enough for the table, whose functions take at most two strings. A text
    // with a third would keep it unfilled here, so this list has to grow together with such a row.
    for (const char* n : {"1", "2"}) {
        std::string const placeholder = std::string("%") + n + "!s!";
        // Replaces each occurrence, searching again from the start. It ends because "<1>" does not
        // contain "%1!s!", so every pass leaves one placeholder fewer. In "Can't find the %1!s!"
        // the match is at 15 and its five characters become three, giving "Can't find the <1>";
        // the next find returns npos.
        for (size_t at; (at = text.find(placeholder)) != std::string::npos;)
            text.replace(at, placeholder.size(), std::string("<") + n + ">");
    }
    return text;
}

// Walks the table and checks each message for kind, id, full text, user text and registration. The
// messages are only built and read here, never posted, so no answers need to be queued for the
// questions.
TEST(MdbMsgs, EveryFunctionBuildsItsKindIdAndTextAndOnlyTclOutputIsRegistered) {
    // The arguments "<1>" and "<2>" differ so that swapped parameters show: in
    // FAMILY_END_OF_SUPPORT the first has to land between the quotes around the family and the
    // second after "refer to the". Rows are grouped by kind, and by rising id within a kind. From
    // 296000 to 296064 each id has one row, except 296006, which has none.
    const MDB_MSG_CASE cases[] = {
        {"O", 12294, [] { return MSG_MDB::O::INVALID_REVISION_NAME(); }, "The revision name is not valid.",
         "INVALID_REVISION_NAME"},
        {"O", 12350, [] { return MSG_MDB::O::CANNOT_RUN_IP_UPGRADE_FLOW(); },
         "A process is in progress. Upgrade the IP components after the process completes",
         "CANNOT_RUN_IP_UPGRADE_FLOW"},
        {"O", 14567, [] { return MSG_MDB::O::FAMILY_END_OF_SUPPORT("<1>", "<2>"); },
         "Your design targets the \"%1!s!\" device family. The specified family is not supported in this version of "
         "Velmora Sarnet Software. To find the latest software version that supports specific device families, refer "
         "to the %2!s! on the Kelvo FPGA website.",
         "FAMILY_END_OF_SUPPORT"},
        {"O", 15781, [] { return MSG_MDB::O::FAILED_TO_LAUNCH_TOLVANE("<1>"); },
         "Failed to launch Doravik Plug-In Manager%1!s!", "FAILED_TO_LAUNCH_TOLVANE"},
        {"O", 16663, [] { return MSG_MDB::O::UPGRADE_IP_IN_VELMORA(); },
         "The IP cores in your design may need to be updated. Open your project in the Velmora Sarnet software to "
         "review the status of the IP cores and update them as needed.",
         "UPGRADE_IP_IN_VELMORA"},
        {"O", 16727, [] { return MSG_MDB::O::FAIL_TO_RESTORE_PROJECT(); },
         "Project archive restoration failed. Your project may be archived from a different Velmora version or may be "
         "corrupted. Verify that your project works correctly and then create a new archive for your design.",
         "FAIL_TO_RESTORE_PROJECT"},
        {"O", 18113, [] { return MSG_MDB::O::PLATFORM_INSTALLATION_FAILED(); }, "Design template installation failed",
         "PLATFORM_INSTALLATION_FAILED"},
        {"O", 18583, [] { return MSG_MDB::O::EXPORT_DESIGN_REQUIRES_SUCCESSFUL_SYNTHESIS(); },
         "Export design requires at least a successful synthesis.", "EXPORT_DESIGN_REQUIRES_SUCCESSFUL_SYNTHESIS"},
        {"O", 20341, [] { return MSG_MDB::O::STOP_IP_UPGRADE(); },
         "IP Upgrade is currently running and must be stopped before closing the window", "STOP_IP_UPGRADE"},
        {"O", 21682, [] { return MSG_MDB::O::WARN_DEVICE_NOT_SUPPORT_GENERATE_THALM_FILE(); },
         "Can't generate Power and Thermal Calculator import file. The target device does not support export to the "
         "Power and Thermal Calculator.",
         "WARN_DEVICE_NOT_SUPPORT_GENERATE_THALM_FILE"},
        {"O", 296002, [] { return MSG_MDB::O::ARCHIVE_FINISHED("<1>"); }, "%1!s!", "ARCHIVE_FINISHED"},
        {"O", 296003, [] { return MSG_MDB::O::FILE_DOESNT_EXIST("<1>"); }, "Cannot find the file %1!s!",
         "FILE_DOESNT_EXIST"},
        {"O", 296005, [] { return MSG_MDB::O::FAMILY_NO_LONGER_SUPPORTED("<1>"); },
         "The device family %1!s! is no longer supported by the Velmora Sarnet software. The current revision will not "
         "be opened.",
         "FAMILY_NO_LONGER_SUPPORTED"},
        {"O", 296009, [] { return MSG_MDB::O::NO_FAMILIES_AVAILABLE("<1>"); },
         "You must have device support installed before you can open a project. To download device support, go to the "
         "%1!s! section of the Kelvo FPGA website.",
         "NO_FAMILIES_AVAILABLE"},
        {"O", 296011, [] { return MSG_MDB::O::MYRD_BUILDER_NOT_INSTALLED(); }, "Can't find MYRD Builder",
         "MYRD_BUILDER_NOT_INSTALLED"},
        {"O", 296013, [] { return MSG_MDB::O::ORGANIZE_KSF_FAILED(); },
         "Velmora Sarnet software cannot organize the Velmora Sarnet Settings File", "ORGANIZE_KSF_FAILED"},
        {"O", 296014, [] { return MSG_MDB::O::WARN_DEVICE_NOT_SUPPORT_GENERATE_PE_FILE(); },
         "Can't generate Early Power Estimation file. The target device does not support exporting Early Power "
         "Estimation files.",
         "WARN_DEVICE_NOT_SUPPORT_GENERATE_PE_FILE"},
        {"O", 296015, [] { return MSG_MDB::O::CANNOT_CREATE_COMPANION_REVISION_WITH_AUTO_DEVICE(); },
         "This command is not available while auto-device selection is enabled.",
         "CANNOT_CREATE_COMPANION_REVISION_WITH_AUTO_DEVICE"},
        {"O", 296016, [] { return MSG_MDB::O::CORVESSAII_MIGRATION_DEVICE_NOT_SET(); },
         "Corvessa II companion device not selected -- a companion revision cannot be created until a Corvessa II "
         "companion device is selected",
         "CORVESSAII_MIGRATION_DEVICE_NOT_SET"},
        {"O", 296017, [] { return MSG_MDB::O::CORVESSAIII_MIGRATION_DEVICE_NOT_SET(); },
         "Corvessa III companion device is not selected -- a companion revision cannot be created until a Corvessa III "
         "companion device is selected",
         "CORVESSAIII_MIGRATION_DEVICE_NOT_SET"},
        {"O", 296018, [] { return MSG_MDB::O::CORVESSAIV_MIGRATION_DEVICE_NOT_SET(); },
         "Corvessa IV companion device is not selected -- a companion revision cannot be created until a Corvessa IV "
         "companion device is selected",
         "CORVESSAIV_MIGRATION_DEVICE_NOT_SET"},
        {"O", 296019, [] { return MSG_MDB::O::ZELMARK_MIGRATION_DEVICE_NOT_SET(); },
         "Zelmark companion device is not selected -- a companion revision cannot be created until a Zelmark companion "
         "device is selected",
         "ZELMARK_MIGRATION_DEVICE_NOT_SET"},
        {"O", 296020, [] { return MSG_MDB::O::COMPANION_NAME_CANNOT_BE_EMPTY(); },
         "The name for the new companion revision cannot be empty", "COMPANION_NAME_CANNOT_BE_EMPTY"},
        {"O", 296021, [] { return MSG_MDB::O::COMPANION_NAME_CANNOT_MATCH_ACTIVE_REVISION_NAME(); },
         "The name for the new companion revision cannot be the same as the active revision",
         "COMPANION_NAME_CANNOT_MATCH_ACTIVE_REVISION_NAME"},
        {"O", 296023, [] { return MSG_MDB::O::NO_REVISIONS_IN_PROJECT_OF_FAMILY("<1>"); },
         "The current project does not include any revisions with the family set to %1!s!. Use the Create/Overwrite "
         "Zelmark Companion Revision dialog to add a new revision.",
         "NO_REVISIONS_IN_PROJECT_OF_FAMILY"},
        {"O", 296026, [] { return MSG_MDB::O::IMPORT_ASSIGNMENT_FILE_DOESNT_EXIST("<1>"); },
         "Assignment file %1!s! does not exist", "IMPORT_ASSIGNMENT_FILE_DOESNT_EXIST"},
        {"O", 296027, [] { return MSG_MDB::O::IMPORT_CURRENT_ASSIGNMENT_FILE("<1>"); },
         "Can't import assignments from Velmora Sarnet Setting File %1!s! because file is current KSF",
         "IMPORT_CURRENT_ASSIGNMENT_FILE"},
        {"O", 296028, [] { return MSG_MDB::O::IMPORT_FILE_DOESNT_EXIST("<1>"); },
         "Can't find input project file or design file %1!s!", "IMPORT_FILE_DOESNT_EXIST"},
        {"O", 296029, [] { return MSG_MDB::O::TCL_IMPORT_SDC_SUCCESSFUL("<1>"); },
         "Successfully imported assignments from Synplify SDC File %1!s!", "TCL_IMPORT_SDC_SUCCESSFUL"},
        {"O", 296030, [] { return MSG_MDB::O::TCL_IMPORT_VELMORA_SDC_FILE("<1>"); },
         "Selected SDC file %1!s! is not in Synplify SDC File format. No assignment is imported.",
         "TCL_IMPORT_VELMORA_SDC_FILE"},
        {"O", 296031, [] { return MSG_MDB::O::TCL_IMPORT_SDC_FAIL("<1>"); },
         "Can't import assignments from Synplify SDC File %1!s!", "TCL_IMPORT_SDC_FAIL"},
        {"O", 296032, [] { return MSG_MDB::O::TCL_IMPORT_FX_SUCCESSFUL("<1>"); },
         "Successfully imported assignments from FPGA Xchange File %1!s!", "TCL_IMPORT_FX_SUCCESSFUL"},
        {"O", 296033, [] { return MSG_MDB::O::TCL_IMPORT_FX_FAIL("<1>"); },
         "Can't import assignments from FPGA Xchange File %1!s!", "TCL_IMPORT_FX_FAIL"},
        {"O", 296034, [] { return MSG_MDB::O::TCL_IMPORT_EXP_SUCCESSFUL("<1>"); },
         "Successfully imported assignments from ORCAD EXP File %1!s!", "TCL_IMPORT_EXP_SUCCESSFUL"},
        {"O", 296035, [] { return MSG_MDB::O::TCL_IMPORT_EXP_FAIL("<1>"); },
         "Can't import assignments from ORCAD EXP File %1!s!", "TCL_IMPORT_EXP_FAIL"},
        {"O", 296036, [] { return MSG_MDB::O::TCL_IMPORT_SUCCESSFUL("<1>"); },
         "Successfully imported assignments from Corvenil Assignment and Configuration File %1!s!",
         "TCL_IMPORT_SUCCESSFUL"},
        {"O", 296037, [] { return MSG_MDB::O::TCL_IMPORT_FAIL("<1>"); },
         "Can't import assignments from Corvenil Assignment and Configuration File %1!s!", "TCL_IMPORT_FAIL"},
        {"O", 296038, [] { return MSG_MDB::O::SPECIFY_CRVN_ASGN_TYPE(); },
         "Specify at least one Corvenil assignment type to import", "SPECIFY_CRVN_ASGN_TYPE"},
        {"O", 296039, [] { return MSG_MDB::O::SPECIFY_ACF_FILE(); },
         "Specify a Corvenil Assignment and Configuration File", "SPECIFY_ACF_FILE"},
        {"O", 296044, [] { return MSG_MDB::O::ASSIGNMENT_GROUPS_CHANGED_OUTSIDE_VELMORA(); },
         "Assignment Groups have been changed outside of the Assignment Groups dialog box.  Changes made in the dialog "
         "will be lost.",
         "ASSIGNMENT_GROUPS_CHANGED_OUTSIDE_VELMORA"},
        {"O", 296048, [] { return MSG_MDB::O::COPY_PROJECT_FAIL(); },
         "Can't copy current project to current project directory", "COPY_PROJECT_FAIL"},
        {"O", 296049, [] { return MSG_MDB::O::NO_FILENAME(); }, "Type a Tcl Script File name", "NO_FILENAME"},
        {"O", 296051, [] { return MSG_MDB::O::ACF_ERROR(); }, "Can't access project assignment", "ACF_ERROR"},
        {"O", 296052, [] { return MSG_MDB::O::CANT_CREATE_OR_OVERWRITE_FILE("<1>"); },
         "Can't create or overwrite file %1!s!", "CANT_CREATE_OR_OVERWRITE_FILE"},
        {"O", 296053, [] { return MSG_MDB::O::PROMPT_ON_NO_COMPILED_RESULT(); },
         "Not all selected revisions have compilation information for comparison.", "PROMPT_ON_NO_COMPILED_RESULT"},
        {"O", 296054, [] { return MSG_MDB::O::TIME_GROUP_EXISTS("<1>"); },
         "Assignment group named %1!s! already exists.", "TIME_GROUP_EXISTS"},
        {"O", 296055, [] { return MSG_MDB::O::COMPARE_REVISION_EXPORT("<1>"); },
         "The compare revisions file has been successfully exported to: %1!s!.", "COMPARE_REVISION_EXPORT"},
        {"O", 296056, [] { return MSG_MDB::O::SYSTEM_CONSOLE_NOT_INSTALLED("<1>"); }, "Can't find the %1!s!",
         "SYSTEM_CONSOLE_NOT_INSTALLED"},
        {"O", 296057, [] { return MSG_MDB::O::ILLEGAL_CHARCTER("<1>"); },
         "Revision name contains illegal character %1!s!", "ILLEGAL_CHARCTER"},
        {"O", 296058, [] { return MSG_MDB::O::ILLEGAL_CHARCTER_V2(); },
         "Revision name cannot contain white space or illegal character", "ILLEGAL_CHARCTER_V2"},
        {"O", 296059, [] { return MSG_MDB::O::KSYS_NOT_INSTALLED(); }, "Cannot find Lorvane.", "KSYS_NOT_INSTALLED"},
        {"O", 296062, [] { return MSG_MDB::O::CANNOT_START_CHECK_NETLIST(); },
         "Cannot start Check and Save All Netlist Changes. No changes have been made.", "CANNOT_START_CHECK_NETLIST"},
        {"O", 296063, [] { return MSG_MDB::O::TOOLBAR_NAME_BLANK(); },
         "Toolbar name field cannot be blank. Type a name in the Toolbar field.", "TOOLBAR_NAME_BLANK"},
        {"O", 296064, [] { return MSG_MDB::O::TOOLBAR_NAME_EXISTS("<1>"); },
         "Toolbar name '%1!s!' already exists. Type another name in the Toolbar name field.", "TOOLBAR_NAME_EXISTS"},
        {"YNC", 296010, [] { return MSG_MDB::YNC::FAMILY_NOT_AVAILABLE("<1>", "<2>"); },
         "Support for device family %1!s! not installed -- switching to device family %2!s! and choosing an "
         "appropriate device from the available devices. Kelvo recommends removing all family-specific assignments "
         "when changing the device. Do you want to remove all family-specific assignments?",
         "FAMILY_NOT_AVAILABLE"},
        {"YN", 296000, [] { return MSG_MDB::YN::ELABORATION_NEEDED(); },
         "Current project is not elaborated. Running Analysis & Elaboration provides an accurate file set for the "
         "archiving process. Do you want to run Analysis & Elaboration as part of the archiving process?",
         "ELABORATION_NEEDED"},
        {"YN", 296001, [] { return MSG_MDB::YN::RUN_EXPORT_DATABASE(); },
         "Version-compatible database files do not exist. Do you want to run Export Database as part of the archiving "
         "process before archiving version compatible-database files?",
         "RUN_EXPORT_DATABASE"},
        {"YN", 296004, [] { return MSG_MDB::YN::ANOTHER_ARCHIVE_EXISTS_IN_DIR("<1>"); },
         "Velmora Sarnet Archive File %1!s! already exists. Do you want to replace it?",
         "ANOTHER_ARCHIVE_EXISTS_IN_DIR"},
        {"YN", 296007, [] { return MSG_MDB::YN::DEVICE_NOT_IN_FAMILY("<1>", "<2>"); },
         "Device %1!s! does not belong to device family %2!s! -- Choose an appropriate device from the available "
         "devices. Kelvo recommends removing all family-specific assignments when changing the device. Do you want to "
         "remove all family-specific assignments?",
         "DEVICE_NOT_IN_FAMILY"},
        {"YN", 296008, [] { return MSG_MDB::YN::DEVICE_NOT_AVAILABLE("<1>"); },
         "Support for device %1!s! not installed -- switching to an appropriate device from the available devices. "
         "Kelvo recommends removing all family-specific assignments when changing the device. Do you want to remove "
         "all family-specific assignments?",
         "DEVICE_NOT_AVAILABLE"},
        {"YN", 296012, [] { return MSG_MDB::YN::ORGANIZE_KSF(); },
         "This command will reformat your Velmora Sarnet Settings File to organize assignments based on categories. "
         "This command will reorder lines in the file and will remove any comments beginning with # that you have "
         "directly added to the file. Do you want to proceed?",
         "ORGANIZE_KSF"},
        {"YN", 296022, [] { return MSG_MDB::YN::REVISION_ALREADY_EXISTS("<1>"); },
         "The revision %1!s! already exists in the current project. Do you want to overwrite this revision?",
         "REVISION_ALREADY_EXISTS"},
        {"YN", 296040, [] { return MSG_MDB::YN::CONFIRM_DELETE_TIME_GROUP(); },
         "Deleting an assignment group will delete all its members and exceptions. Do you want to continue?",
         "CONFIRM_DELETE_TIME_GROUP"},
        {"YN", 296041, [] { return MSG_MDB::YN::DELETE_ASSIGNMENTS_TO_TIME_GROUP(); },
         "Do you want to delete all other assignments made to the assignment group being deleted?",
         "DELETE_ASSIGNMENTS_TO_TIME_GROUP"},
        {"YN", 296042, [] { return MSG_MDB::YN::CONFIRM_DELETE_ALL_ASSIGNMENT_GROUPS(); },
         "Deleting all assignment groups also deletes all groups' members and exceptions. Do you want to continue?",
         "CONFIRM_DELETE_ALL_ASSIGNMENT_GROUPS"},
        {"YN", 296043, [] { return MSG_MDB::YN::DELETE_ASSIGNMENTS_TO_ALL_ASSIGNMENT_GROUPS(); },
         "Do you want to delete all other assignments made to assignment groups being deleted?",
         "DELETE_ASSIGNMENTS_TO_ALL_ASSIGNMENT_GROUPS"},
        {"YN", 296045, [] { return MSG_MDB::YN::DEVICE_REMOVAL_WARNING(); },
         "Removing device assignments without removing all assignments from design may cause problems in future design "
         "compilation. Do you want to remove only the device assignments and the other assignments you turned on?",
         "DEVICE_REMOVAL_WARNING"},
        {"YN", 296046, [] { return MSG_MDB::YN::CREATE_DIRECTORY("<1>"); },
         "Destination directory \"%1!s!\" does not exist. Do you want to create it?", "CREATE_DIRECTORY"},
        {"YN", 296047, [] { return MSG_MDB::YN::PROJECT_IN_DIRECTORY("<1>"); },
         "Directory \"%1!s!\" already contains a project. Project files in this directory may be overwritten during "
         "copying of a project. Do you want to continue?",
         "PROJECT_IN_DIRECTORY"},
        {"YN", 296050, [] { return MSG_MDB::YN::OVERWRITE_FILE("<1>"); },
         "File %1!s! already exists. Do you want to overwrite it?", "OVERWRITE_FILE"},
        {"YN", 296060, [] { return MSG_MDB::YN::DIRECTORY_WRITE_PROTECTED("<1>"); },
         "Can't overwrite directory %1!s! because you do not have the permission to overwrite it. Do you want to "
         "change the properties of the directory so that it is writable?",
         "DIRECTORY_WRITE_PROTECTED"},
        {"YN", 296061, [] { return MSG_MDB::YN::CONFIRM_DELETE_REVISION("<1>"); },
         "Are you sure you want to delete the revision %1!s!?", "CONFIRM_DELETE_REVISION"},
        {"E", 296024, [] { return MSG_MDB::E::TCL_OUTPUT("<1>"); }, "%1!s!", "TCL_OUTPUT"},
        {"I", 296025, [] { return MSG_MDB::I::TCL_OUTPUT("<1>"); }, "%1!s!", "TCL_OUTPUT"},
    };
    ASSERT_EQ(std::size(cases), 74u);
    for (MDB_MSG_CASE const& c : cases) {
        // Adds the row's name to each failure in this pass. TCL_OUTPUT stands in two rows, so
        // there the kind or id is needed to tell which one failed.
        SCOPED_TRACE(c.name);
        // Takes ownership of the raw pointer and deletes the message at the end of the pass. The
        // deletion goes through MSG_POST, whatever the real type is, so that base needs a virtual
        // destructor.
        std::unique_ptr<MSG_POST> msg(c.make());
        // An ASSERT rather than an EXPECT, because the lines below dereference the pointer; on
        // null the test ends here and the remaining rows are not tried.
        ASSERT_NE(msg, nullptr);
        EXPECT_EQ(mdb_kind_of(*msg), c.kind);
        EXPECT_EQ(msg->get_id(), c.id);
        // Starting from a std::string makes each + join text instead of adding to a pointer. Row
        // 296049 gives "/OMDB_NO_FILENAME", so its full text is "Type a Tcl Script File
        // name/OMDB_NO_FILENAME".
        std::string const trailer = std::string("/") + c.kind + "MDB_" + c.name;
        EXPECT_EQ(msg->get_text(), mdb_filled(c.text) + trailer);
        // The user text is the same filled text without the trailer, so the tag with the kind and
        // name must not reach it.
        EXPECT_EQ(msg->get_user_text(), mdb_filled(c.text));
        bool const registered = c.id == 296024 || c.id == 296025;
        EXPECT_EQ(msg_is_registered_id(c.id), registered);
    }
    EXPECT_EQ(msg_registered_kind(296024), MSG_KIND_ERROR);
    EXPECT_EQ(msg_registered_kind(296025), MSG_KIND_INFO);
}

// Suppression takes effect when the message is built, not when it is posted: the id is suppressed
// only around the call that makes it, and the object stays a null message after that.
TEST(MdbMsgs, SuppressedTclOutputIsTheNullMessage) {
    // A reference to the default index, not a copy, so what is suppressed here also holds for
    // other code that uses that index until it is lifted again.
    MSG_INDEX& index = MSG_INDEX::get_default_index();
    index.suppress(296025);
    // The function still returns an object, which fits a MSG_I pointer, so a caller can post or
    // read the result without first asking whether the id is suppressed.
    std::unique_ptr<MSG_I> info(MSG_MDB::I::TCL_OUTPUT("hidden"));
    // Lifted before the ASSERT below: a failed ASSERT returns from the test at once and would
    // leave 296025 suppressed for the tests that run after it.
    index.unsuppress(296025);
    ASSERT_NE(dynamic_cast<MSG_I_NULL*>(info.get()), nullptr);
    // Neither "hidden" nor the trailer is left, and the id is 0 instead of 296025, so the null
    // message can't be traced back to the function that made it.
    EXPECT_EQ(info->get_text(), "");
    EXPECT_EQ(info->get_id(), 0u);
    // Empties the capture just before posting, so that messages from earlier tests can't fail the
    // check below and whatever is found there comes from this post.
    msg_capture_clear();
    // Posting a null message returns 0 and adds nothing to the captured messages; both are
    // checked, as a return of 0 alone would not show that nothing was recorded.
    EXPECT_EQ(info->post(), 0);
    EXPECT_TRUE(msg_capture_messages().empty());
    // The error of the same text is never suppressed.
    index.suppress(296024);
    // Built while 296024 is suppressed, just as the information message was built under its own
    // id, yet the text survives. Building it after unsuppress would prove nothing.
    std::unique_ptr<MSG_E> error(MSG_MDB::E::TCL_OUTPUT("shown"));
    index.unsuppress(296024);
    EXPECT_EQ(error->get_user_text(), "shown");
}

// Posts the same question four times against four queued answers and expects four different
// results, so a caller can tell a box closed without an answer (0) from both No and Cancel.
TEST(MdbMsgs, YesNoCancelTellsCancelFromNoAndFromAClosedBox) {
    // Answers left by an earlier test would be used first and shift all four results, so the queue
    // is emptied before it is filled.
    msg_clear_question_answers();
    // Each post uses up one answer, in the order given here. The order is mixed on purpose of the
    // check: a post that repeated one answer or took them from the back would give a different
    // list.
    msg_queue_question_answers({MSG_ANSWER_CANCEL, MSG_ANSWER_NO, 0, MSG_ANSWER_YES});
    std::vector<int> answers;
    // A new message is built for each post, so no pass depends on what posting did to the message
    // before it.
    for (int i = 0; i < 4; ++i) answers.push_back(msg_post(MSG_MDB::YNC::FAMILY_NOT_AVAILABLE("A", "B"), nullptr));
    // The expected values are plain numbers, not the MSG_ANSWER names, so renumbering a constant
    // fails here: Cancel gives 2, No 7, the closed box 0 and Yes 6. The parentheses around the
    // vector are needed because the macro would otherwise split its arguments at the commas inside
    // the braces.
    EXPECT_EQ(answers, (std::vector<int>{2, 7, 0, 6}));
}

// Covers both ways to call DEBUG_MSG: with a format first, which gives level 2, and with a level
// in front of the format, which gives that level.
TEST(MdbMsgs, DebugMessagesAreOfModuleMdbAtTheirLevel) {
    // The arguments fill the format as in printf: "x" replaces %s and 3 replaces %d, giving "x 3".
    // Types have to match their conversions.
    std::unique_ptr<MSG_D> at_two(MSG_MDB::DEBUG_MSG("%s %d", "x", 3));
    EXPECT_EQ(at_two->get_module_tag(), "MDB");
    EXPECT_EQ(at_two->get_level(), MSG_D_LEVEL_2);
    // Unlike the messages in the table, a debug message has no trailer: get_text() is the
    // formatted text alone, and the module is read through get_module_tag().
    EXPECT_EQ(at_two->get_text(), "x 3");
    // The level must be taken as a level and not as part of the format. Level 3 differs from the 2
    // given without one, so an ignored argument would show.
    std::unique_ptr<MSG_D> at_three(MSG_MDB::DEBUG_MSG(MSG_D_LEVEL_3, "y"));
    EXPECT_EQ(at_three->get_level(), MSG_D_LEVEL_3);
}

}  // namespace

// The Tcl package ::velmora::database_manager (see katm_dbm_tcl.h).
#include "atm/katm/katm_dbm_tcl.h"

// Implements Tcl commands that update memory files, check a netlist, test a database's version and
// replay stored messages. Loading the package adopts the caller's interpreter, then registers
// these commands and the flow commands, because the netlist check runs a procedure from the
// latter. Each command first lets its generated init function parse the words, and goes on only
// when that succeeds without asking to stop. Failures a script can cause come back as Tcl errors,
// while broken internal assumptions go to KATM_FAIL.
#define KATM_SOURCE_UNIT "atm/katm/katm_dbm_tcl"

#include <cstdint>
#include <string>

#include "atm/katm/katm_check.h"
#include "atm/katm/katm_flow_tcl.h"
#include "atm/katm/katm_framework.h"
#include "atm/katm/katm_mif.h"
#include "atm/katm/katm_tcl_args_auto.h"
#include "platform/dbm/dbm_info.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/fio/fio_file_system.h"
#include "platform/gen/gen_string.h"
#include "suite/khd/khd.h"
#include "platform/msgfile/msg_report_file.h"
#include "platform/tcl/atcl.h"
#include "platform/tcl/atcl_args.h"

namespace {

// The banner messages of a stored run that -disable_all_banners drops.
constexpr char const* KATM_DBM_BANNER_IDS[] = {
    "IKEXE_SEPARATOR",   "IKEXE_START_BANNER_PRODUCT", "IKEXE_START_BANNER_COMMANDLINE", "IKEXE_START_BANNER_TCL_ARGS",
    "IKEXE_ERROR_COUNT", "EKEXE_ERROR_COUNT"};

// The type words of -types, compared without regard to case.
struct KATM_DBM_TYPE_WORD {
    char const* m_word;
    MSG_POST_TYPE m_type;
};
constexpr KATM_DBM_TYPE_WORD KATM_DBM_TYPE_WORDS[] = {{"Info", MSG_POST_TYPE_INFO},
                                                      {"Warning", MSG_POST_TYPE_WARNING},
                                                      {"Error", MSG_POST_TYPE_ERROR},
                                                      {"extra_info", MSG_POST_TYPE_EXTRA_INFO},
                                                      {"critical_warning", MSG_POST_TYPE_CRITICAL_WARNING}};

// Compares the whole identifier without regard to case, so a longer identifier that merely begins
// with a banner's name is not a banner.
bool katm_dbm_is_banner(std::string const& help_id) {
    for (char const* banner : KATM_DBM_BANNER_IDS) {
        if (gen_stricmp(help_id.c_str(), banner) == 0) return true;
    }
    return false;
}

// Frees a word block of katm_convert_to_vector at the end of a scope.
struct KATM_DBM_WORD_BLOCK {
    char const** m_block = nullptr;
    // Tcl_SplitList puts the pointer array and the text of the words in one allocation, so a
    // single Tcl_Free releases both. The struct must not be copied, since each copy would free the
    // same block.
    ~KATM_DBM_WORD_BLOCK() {
        if (m_block != nullptr) Tcl_Free(reinterpret_cast<char*>(m_block));
    }
};

// The entry of nulls closes the table; registration is given no count.
ATCL_CALLBACK const katm_dbm_tcl_callbacks[] = {
    {katm_update_mif, "update_mif", nullptr},
    {katm_check_netlist_for_import_database, "check_netlist_for_import_database", nullptr},
    {katm_is_database_compatible, "is_database_compatible", nullptr},
    {katm_read_message_file, "read_message_file", nullptr},
    {nullptr, nullptr, nullptr}};

}  // namespace

// ---------------------------------------------------------------- registration
int katm_dbm_register_tcl() {
    atcl_begin_package_setup(KATM_AUTO_LONG_PKG_DBM, "1.0", nullptr, nullptr, false);
    atcl_register_callbacks(katm_dbm_tcl_callbacks);
    atcl_end_package_setup();
    Tcl_Interp* const interp = atcl_get_interpreter();
    // Tcl_PkgProvideEx needs an interpreter, so one must have been adopted before this function
    // runs.
    if (interp == nullptr) {
        KATM_FAIL("A Tcl interpreter must exist before registering ::velmora::database_manager!");
    }
    return Tcl_PkgProvideEx(interp, KATM_AUTO_LONG_PKG_DBM, "1.0", nullptr);
}

int katm_dbm_unregister_tcl() { return TCL_OK; }

extern "C" int Dbm_Init(Tcl_Interp* interp) {
    // Must come before the registration, which takes no interpreter argument and fetches the
    // current one through atcl_get_interpreter.
    if (atcl_adopt_interpreter(interp) != TCL_OK) return TCL_ERROR;
    return atcl_guard(interp, [] {
        katm_dbm_register_tcl();
        // The commands of the program's installation scripts, among them the
        // procedure check_netlist_for_import_database runs.
        katm_flow_register_tcl();
        return TCL_OK;
    });
}

extern "C" int Dbm_Unload(Tcl_Interp* interp, int) {
    return atcl_guard(interp, [] {
        katm_dbm_unregister_tcl();
        return TCL_OK;
    });
}

// ---------------------------------------------------------------- commands
int katm_update_mif(ClientData, Tcl_Interp* interp, int argc, char const** argv) {
    ATCL_ARGS args;
    bool stop = false;
    int const status = katm_init_update_mif(&args, &stop, argc, argv);
    // A stop together with TCL_OK ends the command as a success with no work done; the other
    // commands here follow the same pattern.
    if (status != TCL_OK || stop) return status;
    // The update works on the design the run opened: without one it is a Tcl
    // error the script can catch, not a failed check that ends the process.
    KHD_DESIGN* const design = KHD_ROOT::get().get_design("");
    // The order matters: the view is asked for only once the design is known to exist, and the
    // partition lookup below relies on both.
    if (design == nullptr || design->get_current_view() == nullptr || DMGR_UTILITY::get_current_device() == nullptr)
        return atcl_error_msg_impl(interp, "%s",
                                   "ERROR: update_mif: no project is open -- run the script on a project: "
                                   "design_db_tool <project> -t <script>");
    if (!design->get_partition("|")->get_state(KHD_PARTITION::s_unspecified)->has_hdb())
        return atcl_error_msg_impl(interp, "%s",
                                   "ERROR: update_mif: the open design holds no netlist -- run Analysis and "
                                   "Synthesis before the update");
    // The outcome is in the posted messages; the command itself succeeds.
    (void)katm_update_mif_files_khd(KATM_FRAMEWORK::instance()->m_processed_mif_files);
    return TCL_OK;
}

int katm_check_netlist_for_import_database(ClientData, Tcl_Interp* interp, int argc, char const** argv) {
    ATCL_ARGS args;
    bool stop = false;
    int const status = katm_init_check_netlist_for_import_database(&args, &stop, argc, argv);
    if (status != TCL_OK || stop) return status;
    // Each text is escaped for its double-quoted word, so it stays one literal
    // word whatever it holds.
    std::string const script = "check_netlist_for_import_database_internal \"" +
                               atcl_transform_string(args.get_one_arg_option(KATM_AUTO_ARG_REVISION)) + "\" \"" +
                               atcl_transform_string(args.get_one_arg_pos_option(0)) + "\"";
    // The revision goes before the project because the internal procedure reads them as its first
    // and second words. Its status becomes the status of this command.
    return atcl_tcl_eval(interp, script.c_str(), false);
}

int katm_is_database_compatible(ClientData, Tcl_Interp* interp, int argc, char const** argv) {
    ATCL_ARGS args;
    bool stop = false;
    int const status = katm_init_is_database_compatible(&args, &stop, argc, argv);
    if (status != TCL_OK || stop) return status;
    std::string const file = args.get_one_arg_pos_option(0);
    // Both tests must hold: the file passes the consistency check, and its version index equals
    // that of the running program. An incompatible file is not a Tcl error but the result 0 with
    // TCL_OK.
    bool const compatible = DBM_INFO::is_version_consistent(file, false, false) &&
                            DBM_INFO::get_version_index(file) == ver_get_current_version_index_number();
    Tcl_SetObjResult(interp, Tcl_NewIntObj(compatible ? 1 : 0));
    return TCL_OK;
}

char const** katm_convert_to_vector(Tcl_Interp*, char const* text, std::vector<char const*>* string_vector) {
    if (string_vector == nullptr) KATM_FAIL("string_vector != NULL");
    string_vector->clear();
    // Returning null here lets the caller's word block skip the free, and the emptied vector means
    // that no filter is set.
    if (text == nullptr || *text == '\0') return nullptr;
    int count = 0;
    char const** words = nullptr;
    // No interpreter: a malformed list leaves no error text in the command's result.
    if (Tcl_SplitList(nullptr, text, &count, &words) != TCL_OK) return nullptr;
    // Only pointers are stored, so the words are valid just until the returned block is freed.
    for (int i = 0; i < count; ++i) string_vector->push_back(words[i]);
    // A list of nothing but blanks gives a block with no words in it, so the caller frees by the
    // pointer and not by the number of words.
    return words;
}

int katm_read_message_file(ClientData, Tcl_Interp* interp, int argc, char const** argv) {
    ATCL_ARGS args;
    bool stop = false;
    int const status = katm_init_read_message_file(&args, &stop, argc, argv);
    if (status != TCL_OK || stop) return status;

    std::vector<char const*> help_ids;
    std::vector<char const*> type_words;
    // These owners live to the end of the command, because the filters below read the words out of
    // their blocks on every message.
    KATM_DBM_WORD_BLOCK help_id_block;
    KATM_DBM_WORD_BLOCK type_block;
    help_id_block.m_block = katm_convert_to_vector(interp, args.get_one_arg_option(KATM_AUTO_ARG_HELP_IDS), &help_ids);
    type_block.m_block = katm_convert_to_vector(interp, args.get_one_arg_option(KATM_AUTO_ARG_TYPES), &type_words);

    std::vector<MSG_POST_TYPE> types;
    // The loop goes on after a bad word, so each one is passed to the error function. The command
    // then fails before the file is opened, and no message is posted or counted.
    bool illegal = false;
    for (char const* word : type_words) {
        bool found = false;
        for (KATM_DBM_TYPE_WORD const& t : KATM_DBM_TYPE_WORDS) {
            // Case is ignored, so the list {info ERROR} selects the info and error types.
            if (gen_stricmp(word, t.m_word) == 0) {
                types.push_back(t.m_type);
                found = true;
                break;
            }
        }
        if (!found) {
            atcl_error_msg_impl(interp, KATM_AUTO_DBM_ERROR_ILLEGAL_MESSAGE_TYPE, word);
            illegal = true;
        }
    }
    if (illegal) return TCL_ERROR;

    char const* const file = args.get_one_arg_pos_option(0);
    // A missing file and one that cannot be parsed give the same error text, and both leave before
    // any message is posted.
    if (!FIO_FILE_SYSTEM::exists(file)) return atcl_error_msg_impl(interp, KATM_AUTO_DBM_ERROR_KMSG_READ_FAILED, file);
    MSG_REPORT_FILE reader("");
    reader.set_file_name(file);
    if (!reader.read_messages()) return atcl_error_msg_impl(interp, KATM_AUTO_DBM_ERROR_KMSG_READ_FAILED, file);

    bool const no_banners = args.get_no_arg_option(KATM_AUTO_ARG_DISABLE_ALL_BANNERS);
    bool const count_only = args.get_no_arg_option(KATM_AUTO_ARG_GET_MESSAGE_COUNT);
    std::uint64_t info = 0, extra_info = 0, warning = 0, critical_warning = 0, error = 0;
    for (MSG_REPORT_FILE_MESSAGE const& msg : reader.get_messages()) {
        std::string const& help_id = msg.get_help_id();
        MSG_POST_TYPE const type = msg.get_post_type();
        // The filters are combined: a message must pass every one that is set, and an empty list
        // lets all messages through. With -types {Error} and one help id, an error with another id
        // is skipped.
        if (!types.empty()) {
            bool selected = false;
            for (MSG_POST_TYPE t : types) selected = selected || t == type;
            if (!selected) continue;
        }
        if (no_banners && katm_dbm_is_banner(help_id)) continue;
        if (!help_ids.empty()) {
            bool listed = false;
            for (char const* id : help_ids) listed = listed || gen_stricmp(help_id.c_str(), id) == 0;
            if (!listed) continue;
        }
        switch (type) {
            case MSG_POST_TYPE_ERROR:
                ++error;
                break;
            case MSG_POST_TYPE_INFO:
                ++info;
                break;
            case MSG_POST_TYPE_WARNING:
                ++warning;
                break;
            case MSG_POST_TYPE_EXTRA_INFO:
                ++extra_info;
                break;
            case MSG_POST_TYPE_CRITICAL_WARNING:
                ++critical_warning;
                break;
            default:
                // Can be reached only without -types, since that filter lets through nothing but
                // the five types counted above.
                KATM_FAIL("Found illegal message type");
        }
        // Counting is finished by now, so -get_message_count changes what is posted and never the
        // numbers.
        if (!count_only) msg.post();
    }
    // This order is the command's result format and differs from that of the type table. Three
    // info messages, two warnings and one error give "3 0 2 0 1".
    for (std::uint64_t count : {info, extra_info, warning, critical_warning, error}) {
        Tcl_AppendElement(interp, std::to_string(count).c_str());
    }
    return TCL_OK;
}

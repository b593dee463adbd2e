// The compiler framework: the framework object of a program, its option
// tables, and the standard main that runs a program's steps.
//
// Model
// -----
// A program of the suite derives its framework class from KCU_FRAMEWORK (a
// KEXE_FRAMEWORK) and overrides the steps it needs. Its program function
// hands the framework object and a null-terminated list of option tables to
// kexe_standard_main:
//
//     KEXE_OPTION_DEFINITION const* tables[] = {kexe_get_tcl_options(), kexe_get_common_options(),
//                                               kcu_get_common_options(), katm_option_def, nullptr};
//     return kexe_standard_main(KATM_FRAMEWORK::instance(), tables, argc, argv);
//
// The standard main
// 1. records the command line (kexe_get_command_line: the words joined by
//    single spaces) and parses it against the tables, in table order:
//    - "--name=value" or "--name value" (a value of a row that takes one; a
//      row of kind "on"/"off" takes "--name" alone as "on"); a single dash
//      works as well ("-name"). Names match exactly. Each given option of a
//      row with a handler calls the handler with the option's variable (none
//      here: ACF_VARIABLE_TYPE_ENUM 0) and value (null when the row takes none);
//      a false handler result ends the run with the option's failure message;
//    - "-c <revision>" and "--rev=<revision>" give the revision (get_cap());
//    - "-t <script> [words...]" and "--script=<script>" run the program in
//      Tcl mode (the words after the script are the script's argv; an empty
//      script name is the missing-value error);
//    - "--help" prints the usage from the tables (kexe_print_usage);
//    - "--read_settings_files[=on|off]" (kcu_get_ksf_options) sets is_read_ksf();
//    - one other word is the project (get_project()); a second one, an
//      unknown option, a missing or unexpected value are errors (posted);
// 2. then calls post_check_arguments(); in Tcl mode it then runs the script
//    in a Tcl interpreter of the Tcl layer (the program's packages are there
//    as static packages: `load {} Dbm`; the system's packages are found by
//    name, see kexe_tcl_record_program_package) and ends; with a project it first
//    calls create_facade() and initialize_databases() (either false ends the
//    run), so that the script works on the opened design, makes the project
//    (as the command line names it) the script's current project
//    (PJC_PROJECT::get_current_project), and calls release_databases() at
//    the end; otherwise it calls
//    create_facade(), initialize_databases(), initialize_zizirizi() and
//    execute(), each only when the earlier ones returned true, and at the end
//    write_reports(), write_databases(), cleanup_zizirizi() and
//    release_databases() whatever happened;
// 3. deletes the Tcl interpreter its script runner made (one the caller made
//    stays), and returns 0 when every step returned true, else 1. An internal error
//    leaves it as the exception that the message service's program entry
//    turns into its exit code.
//
// Option rows (KEXE_OPTION_DEFINITION) are thirteen machine words; a table
// ends with an all-zero row. Only the name, alias, label, kind, hidden flag,
// handler and Tcl script are read here.
//
// Threads: one run, one thread.
#pragma once

#include "platform/cmp/cmp_facade.h"
#include "platform/genv/gen_env.h"
#include "platform/hdb/hdb_fwd.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The suite's executable and flow numbers this system uses.
enum FSTR_EXECUTABLE_ENUM : int {
    FSTR_EXECUTABLE_NONE = 0,
    FSTR_EXECUTABLE_ASMDBG = 5,  // the assembler's debug command (kdbg)
    FSTR_EXECUTABLE_DESIGN_DB_TOOL = 31,
};
enum FSTR_FLOW_ENUM : int {
    FSTR_FLOW_NONE = 0,
    FSTR_FLOW_UPDATE_MIF = 73,  // the memory-initialisation update
};

// The argument kinds of an option row.
enum KEXE_ARG_KIND : std::intptr_t {
    KEXE_ARG_NONE = 0,         // "--name"
    KEXE_ARG_ON_OFF = 1,       // "--name", "--name=on", "--name=off"
    KEXE_ARG_VALUE = 3,        // "--name=value"
    KEXE_ARG_FILE = 4,         // "--name=file"
    KEXE_ARG_DESCRIPTION = 5,  // no option: the row carries the program's description
};

using KEXE_OPTION_HANDLER = bool (*)(ACF_VARIABLE_TYPE_ENUM variable, const char* value);

struct KEXE_OPTION_DEFINITION {
    void* m_reserved_first;
    const char* m_name;
    const char* m_alias_of;
    void* m_reserved_fourth;
    const char* m_arg_label;
    std::intptr_t m_arg_kind;
    std::intptr_t m_hidden;
    KEXE_OPTION_HANDLER m_handler;
    const char* m_help_id;
    const char* m_help_file;
    std::int32_t m_int_a;
    std::int32_t m_int_b;
    const char* m_tcl_script;
    void* m_reserved_last;
};
static_assert(sizeof(KEXE_OPTION_DEFINITION) == 13 * sizeof(void*), "an option row is thirteen machine words");

class KEXE_FRAMEWORK {
  public:
    KEXE_FRAMEWORK(FSTR_EXECUTABLE_ENUM exe, bool allows_grunt);
    virtual ~KEXE_FRAMEWORK();
    KEXE_FRAMEWORK(KEXE_FRAMEWORK const&) = delete;
    KEXE_FRAMEWORK& operator=(KEXE_FRAMEWORK const&) = delete;

    virtual std::string get_exe_name() const;
    virtual std::string get_app_name() const;
    virtual std::string get_dbg_name() const;
    virtual std::vector<std::string> get_usages() const;
    virtual bool allows_tcl() const { return true; }
    // A word that is no option: the project (false for a second one).
    virtual bool process_file_argument(const char* argument);
    virtual bool post_check_arguments() { return true; }
    virtual bool is_tcl_mode() const { return m_tcl_mode; }
    virtual void set_tcl_mode() { m_tcl_mode = true; }
    // Makes the facade from the project and revision (true; false without project).
    virtual bool create_facade();
    virtual bool initialize_databases() { return true; }
    virtual bool initialize_zizirizi() { return true; }
    virtual bool execute() { return true; }
    virtual bool write_reports(bool /*success*/, const char* /*report*/) { return true; }
    virtual bool write_databases(bool /*success*/) { return true; }
    virtual bool cleanup_zizirizi() { return true; }
    virtual bool release_databases() { return true; }
    virtual bool parallel_publicly_supported() const { return false; }
    virtual void parallel_begin() {}
    virtual void parallel_end() {}
    virtual bool is_grunt_mode() const { return m_grunt_mode; }
    virtual void set_grunt_mode() { m_grunt_mode = true; }
    virtual std::string get_short_app_name() const;

    // The project and revision as the command line gave them ("" when not given).
    const std::string& get_project() const { return m_project; }
    // Replaces the project (a Tcl command opening one by name).
    void set_project(std::string project) { m_project = std::move(project); }
    const std::string& get_cap() const { return m_cap; }
    // Whether the run reads the revision's settings file: the settings-file
    // option "--read_settings_files" (on by default).
    bool is_read_ksf() const { return m_read_ksf; }
    void set_read_ksf(bool read) { m_read_ksf = read; }
    void set_cap(std::string revision) { m_cap = std::move(revision); }
    // The facade; null before create_facade().
    CMP_FACADE* get_facade() const { return m_facade.get(); }
    // Records the flow of the run.
    void setup_exe_info(FSTR_FLOW_ENUM flow) { m_flow = flow; }
    FSTR_FLOW_ENUM get_flow() const { return m_flow; }
    FSTR_EXECUTABLE_ENUM get_executable() const { return m_exe; }

    // Tcl mode's script and its words.
    const std::string& get_tcl_script() const { return m_tcl_script; }
    void set_tcl_script(std::string script, std::vector<std::string> words);
    const std::vector<std::string>& get_tcl_script_words() const { return m_tcl_words; }
    // Whether kcu_do_set_up_kmsg_for_tcl_mode was called for this framework.
    bool is_kmsg_set_up_for_tcl_mode() const { return m_kmsg_tcl_mode; }
    void set_kmsg_set_up_for_tcl_mode() { m_kmsg_tcl_mode = true; }

    // Test API: forgets the parsed command line, the facade and the modes.
    void reset_run_for_test();

  private:
    FSTR_EXECUTABLE_ENUM m_exe;
    bool m_tcl_mode = false;
    bool m_grunt_mode = false;
    bool m_kmsg_tcl_mode = false;
    bool m_read_ksf = true;
    FSTR_FLOW_ENUM m_flow = FSTR_FLOW_NONE;
    std::string m_project;
    std::string m_cap;
    std::string m_tcl_script;
    std::vector<std::string> m_tcl_words;
    std::unique_ptr<CMP_FACADE> m_facade;
};

class KCU_FRAMEWORK : public KEXE_FRAMEWORK {
  public:
    KCU_FRAMEWORK(FSTR_EXECUTABLE_ENUM exe, bool allows_grunt) : KEXE_FRAMEWORK(exe, allows_grunt) {}
    // Adds a settings assignment for this run (kept in order; a later one of
    // the same variable wins).
    static void add_assignment(ACF_VARIABLE_TYPE_ENUM variable, const char* value);
    static std::vector<std::pair<ACF_VARIABLE_TYPE_ENUM, std::string>> get_assignments();
    static void clear_assignments_for_test();
    // Applies the run's assignments to the open revision; true (the
    // synthetic device needs none).
    bool set_assignments() { return true; }
};

// ---------------------------------------------------------------- the standard main
int kexe_standard_main(KEXE_FRAMEWORK* framework, KEXE_OPTION_DEFINITION const* const* tables, int argc, char** argv);
// One-line descriptions of options, by the help file and help id of their
// rows (the stand-in of the installation's help files): kexe_usage_text
// prints each after its option; a '\n' in a text starts a further line.
// Registered at load by the program that owns the help file; a later entry of
// the same id replaces an earlier one.
struct KEXE_OPTION_HELP {
    const char* m_help_id;
    const char* m_text;
};
void kexe_register_option_help(const char* help_file, KEXE_OPTION_HELP const* entries, std::size_t count);
// The registered description of a row; "" when none.
std::string kexe_option_help(KEXE_OPTION_DEFINITION const& row);

// The command line of the run: its words joined by single spaces.
const char* kexe_get_command_line();
// Prints the usage: the program's usages and each listed (not hidden) option
// of the tables with its argument label.
void kexe_print_usage(KEXE_FRAMEWORK const& framework, KEXE_OPTION_DEFINITION const* const* tables);
std::string kexe_usage_text(KEXE_FRAMEWORK const& framework, KEXE_OPTION_DEFINITION const* const* tables);
// Whether an error was posted since the run began (kexe_reset_found_errors).
bool kexe_found_errors();
void kexe_reset_found_errors();

// The framework's option tables.
KEXE_OPTION_DEFINITION const* kexe_get_tcl_options();
KEXE_OPTION_DEFINITION const* kexe_get_common_options();
KEXE_OPTION_DEFINITION const* kcu_get_common_options();
// The settings-file options: "--read_settings_files[=on|off]".
KEXE_OPTION_DEFINITION const* kcu_get_ksf_options();

// ---------------------------------------------------------------- Tcl scripts of option handlers
// Appends one word to the argument list of the next script run.
void kexe_tcl_add_to_args_list(const char* word);
// The list as it stands (tests).
std::vector<std::string> kexe_tcl_get_args_list();
// Runs the Tcl script file with the argument list (as ::argv), then empties
// the list; when the standard main is dispatching a row with a Tcl script and
// a value, that value is the list's last word. When the script fails it posts
// message 20007 with the script's error as tclsh reports it (errorInfo: the
// call chain, the script's file and line) and answers false; so too for a
// file that is missing, unreadable or no regular file (a FIFO is not opened).
// With `call_chain` false (the program's own scripts, whose procedures are
// not the user's) the message holds the script's error message alone.
bool kexe_tcl_source_tcl_script_bypass_incompatible_args_check(const char* script_path, bool call_chain = true);
// Records a Tcl package that lives in the program itself (a static package
// of the Tcl layer, `load {} Prefix`), so that the runner's scripts can also
// `package require` it by name. Called from a static initialiser: it only
// records. The runner's scripts find the system's other packages through the
// package indexes on auto_path: <prefix>/lib/tcl of the installation the
// program runs from, else the build tree's lib/tcl.
void kexe_tcl_record_program_package(const char* name, const char* version, const char* prefix);
// Deletes the interpreter the runner made for its scripts, if it made one
// and it is still the Tcl layer's current one (the standard main's last act).
void kexe_tcl_release_interpreter();

// ---------------------------------------------------------------- compiler utilities
// Sets the message service up for a Tcl-mode run of `framework`.
void kcu_do_set_up_kmsg_for_tcl_mode(KEXE_FRAMEWORK* framework);
// The design name of a project or revision text: its last path component
// without a ".kpf" extension; "" when that is empty or holds a character other
// than letters, digits, '_', '-' and '.'.
std::string kcu_get_design_name(std::string const& name);
// The directory part of a project text ("" when it has none).
std::string kcu_get_project_directory(std::string const& name);
// The facade's chip entry; null when none.
CDB_CHIP_DB_ENTRY* kcu_get_chip_entry(CMP_FACADE* facade);
// Whether the named family is supported by this build; posts an error naming
// it when not.
bool kcu_check_family_support(std::string const& family_name);
// Steps of a program's run that the synthetic device needs nothing of:
// the sub-state trigger and the memory-use report record nothing; the
// report folder and the device check answer true.
inline void kcu_trigger_substate_ie(const char* /*substate*/) {}
inline void gen_meminfo_report_dll_usage(const char* /*name*/, const char* /*stage*/) {}
inline bool kcu_prep_report_folder(KEXE_FRAMEWORK* /*framework*/) { return true; }
inline bool check_for_legal_device(CMP_FACADE* /*facade*/) { return true; }
inline void gen_disable_windows_cpu_time_hack() {}

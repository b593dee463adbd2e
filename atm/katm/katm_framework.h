// The framework object of design_db_tool and its program function.
//
// Model
// -----
// design_db_tool has no main loop: main() hands katm_main to the message
// service's program entry (stack size 8,000,000), katm_main hands the option
// tables and the one KATM_FRAMEWORK object to the compiler framework's
// standard main (platform/kexe/kexe.h), and the standard main calls the
// framework's steps in order:
//
//     option handlers (katm_options.h) -> post_check_arguments -> create_facade
//       -> initialize_databases (initialize_databases_pro) -> execute (execute_pro)
//       -> write_reports, write_databases, release_databases (nothing to do here)
//
// The handlers record the action in the object (m_demotion_type, m_rcf_file,
// m_update_mif) or run one of the tool's Tcl scripts (m_runs_tcl_script);
// execute_pro then runs back-annotation (katm_back_annotate.h) or the
// memory-initialisation update (katm_mif.h), or warns that nothing was asked.
// A run of the update holds the lock of the project's database folder
// (KHD_DATABASE_LOCK) from before it loads the design until after its commit,
// so that concurrent runs on one project take turns. In Tcl mode with a
// project the design is opened before the script runs, so that the script's
// commands (update_mif) work on it.
//
//     KATM_FRAMEWORK* fw = KATM_FRAMEWORK::instance();   // the process's one object
//     fw->m_update_mif = true;
//
// The object is created on the first instance() call (guarded) and destroyed
// at exit. It never owns m_design (the design database does) nor the source
// files of m_processed_mif_files.
#pragma once

#include "atm/katm/katm_mif.h"
#include "platform/kexe/kexe.h"

#include <memory>
#include <string>

class KHD_DESIGN;
class KHD_DATABASE_LOCK;

class KATM_FRAMEWORK : public KCU_FRAMEWORK {
  public:
    ~KATM_FRAMEWORK() override;

    static KATM_FRAMEWORK* instance();

    bool post_check_arguments() override;
    bool create_facade() override;
    bool initialize_databases() override;
    bool execute() override;
    bool write_reports(bool /*success*/, const char* /*report*/) override { return true; }
    bool write_databases(bool /*success*/) override { return true; }
    // Releases the database lock of a writing run (when a step that took it
    // ended early); true.
    bool release_databases() override;

    // Whether the command line holds more than the program and the project
    // (more than one space in it).
    bool cmdline_has_options() const;
    // Opens the project and the design when an action needs them.
    bool initialize_databases_pro();
    bool execute_pro();
    bool execute_pin_backannotation_pro(CMP_FACADE* facade);
    // Makes the latest snapshot current, runs the update, commits on success.
    bool execute_update_mif_pro();

    // Test API: the members back to their defaults, and the base's run state.
    void reset_for_test();

    std::string m_rcf_file;
    bool m_write_rcf_for_vkm = false;
    std::string m_demotion_type;
    bool m_update_mif = false;
    KATM_MIF_FILE_LIST m_processed_mif_files;
    KHD_DESIGN* m_design = nullptr;
    bool m_runs_tcl_script = false;
    // An option handler ran one of the tool's scripts (export, import,
    // conversion, metadata): that was the run's action.
    bool m_ran_option_script = false;
    // The lock of the project's database folder, held by a run that will write
    // the database (the update) from before it loads the design until its commit.
    std::unique_ptr<KHD_DATABASE_LOCK> m_database_lock;

  private:
    KATM_FRAMEWORK();
};

// The program function: the option tables and the framework object to the standard main.
int katm_main(int argc, char** argv);

// The framework object of design_db_tool: argument checks and the decision
// of what the run does.
#include "atm/katm/katm_framework.h"

#include "atm/katm/katm_check.h"
#include "atm/katm/katm_mif.h"
#include "atm/katm/katm_msgs.h"
#include "atm/katm/katm_options.h"
#include "platform/cfg/cfg.h"
#include "suite/khd/khd.h"
#include "platform/mem/mem_initializer.h"

#include <algorithm>
#include <memory>
#include <mutex>

// Checks the arguments, opens the databases and picks the single action of a run, keeping all
// state in one process-wide object. Option handlers fill its members first; the standard main then
// calls the overridden steps, each returning false when it fails. The facade is bound to the
// design database root before the design is opened. The update action commits its own result, so
// the later release step only has to drop a lock left by an early return.
#define KATM_SOURCE_UNIT "atm/katm/katm_framework"

namespace {

MEM_INITIALIZER s_mem_initializer("KATM");

// Posts a message and deletes it.
template <class MSG>
void katm_post(MSG* msg) {
    // The message is gone after this call, so a caller must set flags or add details before
    // passing it in.
    msg->post();
    delete msg;
}

}  // namespace

KATM_FRAMEWORK::KATM_FRAMEWORK() : KCU_FRAMEWORK(FSTR_EXECUTABLE_DESIGN_DB_TOOL, false) {}

// Defined here because the header only forward-declares KHD_DATABASE_LOCK, and destroying the
// unique_ptr member needs the complete type.
KATM_FRAMEWORK::~KATM_FRAMEWORK() = default;

KATM_FRAMEWORK* KATM_FRAMEWORK::instance() {
    static std::once_flag s_once;
    static std::unique_ptr<KATM_FRAMEWORK> s_instance;
    // The constructor is private, so std::make_unique could not reach it; the lambda, written
    // inside a member function, can.
    std::call_once(s_once, [] { s_instance.reset(new KATM_FRAMEWORK); });
    return s_instance.get();
}

// The object outlives each test, so a member added to the class needs its default restored here
// too. m_design is only set to null, because the design database owns it.
void KATM_FRAMEWORK::reset_for_test() {
    m_rcf_file.clear();
    m_write_rcf_for_vkm = false;
    m_demotion_type.clear();
    m_update_mif = false;
    m_processed_mif_files.clear();
    m_design = nullptr;
    m_runs_tcl_script = false;
    m_ran_option_script = false;
    m_database_lock.reset();
    reset_run_for_test();
}

bool KATM_FRAMEWORK::cmdline_has_options() const {
    const char* line = kexe_get_command_line();
    // Constructing a std::string from a null pointer is undefined, so a null line counts as empty
    // text and gives false.
    std::string const text = line != nullptr ? line : "";
    // "design_db_tool top" has one space and gives false; "design_db_tool top -c rev" has three
    // and gives true.
    return std::count(text.begin(), text.end(), ' ') > 1;
}

bool KATM_FRAMEWORK::post_check_arguments() {
    std::string const& project = get_project();
    if (!project.empty()) {
        if (!cmdline_has_options()) {
            katm_post(MSG_KATM::E::NO_OPTION_SPECIFIED());
            return false;
        }
        if (kcu_get_design_name(project).empty()) {
            katm_post(MSG_KATM::E::INVALID_PROJECT_NAME(project));
            return false;
        }
        if (!get_cap().empty() && kcu_get_design_name(get_cap()).empty()) {
            katm_post(MSG_KATM::E::INVALID_FOCUS_ENTITY_NAME(get_cap()));
            return false;
        }
    } else if (!is_tcl_mode() || m_runs_tcl_script) {
        // Only a Tcl-mode run in which m_runs_tcl_script is not set may go on without a project.
        katm_post(MSG_KATM::E::PROJECT_NAME_REQUIRED());
        return false;
    }
    if (m_update_mif) setup_exe_info(FSTR_FLOW_UPDATE_MIF);
    return true;
}

bool KATM_FRAMEWORK::create_facade() {
    if (!KCU_FRAMEWORK::create_facade()) return false;
    CMP_FACADE* facade = get_facade();
    KATM_CHECK(facade != nullptr, "facade != NULL");
    return KHD_ROOT::get().bind_facade(facade);
}

bool KATM_FRAMEWORK::initialize_databases() {
    CMP_FACADE* facade = get_facade();
    KATM_CHECK(facade != nullptr, "facade != NULL");
    if (!KHD_ROOT::get().bind_facade(facade)) return false;
    return initialize_databases_pro();
}

bool KATM_FRAMEWORK::execute() { return execute_pro(); }

bool KATM_FRAMEWORK::execute_pro() {
    // The tests run in order of precedence: a demotion type wins over everything, and a request
    // file counts only while the setting is on. With the setting off, a run that has only
    // m_rcf_file reaches the warning at the end.
    if (!m_demotion_type.empty()) return execute_pin_backannotation_pro(get_facade());
    if (cfg_is_on("pro_allow_all_back_annotation", false) && !m_rcf_file.empty())
        return execute_pin_backannotation_pro(get_facade());
    if (m_update_mif) return execute_update_mif_pro();
    // The script an option ran was the action: "nothing was changed" would be wrong.
    if (m_ran_option_script) return true;
    MSG_W* msg = MSG_KATM::W::INCOMPATIBLE_WITH_KHD();
    msg->set_flag(false);
    katm_post(msg);
    return true;
}

bool KATM_FRAMEWORK::execute_update_mif_pro() {
    KHD_DATABASE_UTILS utils = KHD_DATABASE_UTILS::for_facade(get_facade());
    utils.set_current_snapshot(KHD_DATABASE_UTILS::get_latest_snapshot(), true, false);
    // A design stored without a netlist (a compilation that ended before
    // synthesis) has nothing to update: say so rather than fail a check.
    KHD_DESIGN* const design = KHD_ROOT::get().get_design("");
    if (design == nullptr || !design->get_partition("|")->get_state(KHD_PARTITION::s_unspecified)->has_hdb()) {
        katm_post(
            MSG_KATM::E::KSYN_NOT_RUN(get_facade() != nullptr ? get_facade()->get_revision_name() : get_project()));
        return false;
    }
    // The && keeps a failed update from being committed. The lock goes only after the commit, so a
    // waiting run loads the new snapshot rather than the one being replaced.
    bool const updated = katm_update_mif_files_khd(m_processed_mif_files) && utils.commit_design(true);
    m_database_lock.reset();
    return updated;
}

bool KATM_FRAMEWORK::release_databases() {
    m_database_lock.reset();
    return true;
}

int katm_main(int argc, char** argv) {
    KEXE_OPTION_DEFINITION const* tables[5];
    tables[0] = kexe_get_tcl_options();
    tables[1] = kexe_get_common_options();
    tables[2] = kcu_get_common_options();
    tables[3] = katm_option_def;
    // The null entry ends the list, so a further option table needs a larger array and must stand
    // before it.
    tables[4] = nullptr;
    return kexe_standard_main(KATM_FRAMEWORK::instance(), tables, argc, argv);
}

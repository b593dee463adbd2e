// The debug command's framework and entry functions (see asmdbg_main.h).
#include "comp/asmdbg/asmdbg_main.h"

#include "comp/asmdbg/asmdbg_compiler_proxy.h"
#include "comp/asmdbg/asmdbg_debug_env.h"
#include "comp/asmdbg/asmdbg_debug_flow_server.h"
#include "comp/asmdbg/asmdbg_sys.h"
#include "platform/acf/acf_manager.h"
#include "platform/dev/dev_family_manager.h"
#include "platform/dev/dev_pad_info.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dev/dstr.h"
#include "platform/hdb/hdb_name_mgr.h"
#include "platform/khd/cdb_chip_db_entry.h"
#include "platform/msg/msg.h"
#include "platform/zoltra/zoltra_fmt.h"
#include "suite/khd/khd.h"

#include <cstdio>
#include <iostream>

namespace {
// Opens a project's design through the compiler framework and runs debug flows on it.
// asmdbg_init_debug_env takes the framework through its steps in order (name check, facade,
// databases), then copies the netlist, die, pad and package pointers and the names into the
// ASMDBG_DEBUG_ENV singleton. asmdbg_run_debug_flow only makes a flow by name and calls its three
// stages, so a flow that reads the environment needs that set-up first. Failures take two forms: a
// false result handed back to the caller, and ASMDBG_CHECK, which ends in an internal error.
constexpr const char* s_unit = "comp/asmdbg/asmdbg_main";
ASMDBG_UNIT_REGISTRATION const s_registration("ASMDBG");
}  // namespace

// ---------------------------------------------------------------- KASMDBG_FRAMEWORK
KASMDBG_FRAMEWORK::KASMDBG_FRAMEWORK() : KCU_FRAMEWORK(FSTR_EXECUTABLE_ASMDBG, false) {}
KASMDBG_FRAMEWORK::~KASMDBG_FRAMEWORK() = default;

KASMDBG_FRAMEWORK* KASMDBG_FRAMEWORK::instance() {
    static KASMDBG_FRAMEWORK s_instance;
    return &s_instance;
}

// A project or revision the command line names wrongly is the user's
// mistake: it is posted as an error with the check's name (and the name
// given), and the run ends with exit 1.
bool KASMDBG_FRAMEWORK::post_check_arguments() {
    // Answers false in every case, so a check can post its error and fail in one return
    // expression. An empty name posts the check alone, without the colon.
    auto refuse = [](const char* check, std::string const& name) {
        auto* const msg = new MSG_E;
        msg->set_text(name.empty() ? std::string(check) : std::string(check) + ": " + name);
        msg_post(msg, nullptr);
        return false;
    };
    // In Tcl mode the || stops before refuse, so a missing project posts nothing. Either way the
    // focus name is not looked at without a project.
    if (get_project().empty()) return is_tcl_mode() || refuse("PROJECT_NAME_REQUIRED", "");
    if (kcu_get_design_name(get_project()).empty()) return refuse("INVALID_PROJECT_NAME", get_project());
    if (get_cap().empty()) return true;
    if (kcu_get_design_name(get_cap()).empty()) return refuse("INVALID_FOCUS_ENTITY_NAME", get_cap());
    return true;
}

bool KASMDBG_FRAMEWORK::create_facade() { return KCU_FRAMEWORK::create_facade(); }

bool KASMDBG_FRAMEWORK::initialize_databases() {
    // The root has to know the facade before initialize_khd_databases asks that same root for its
    // design.
    if (!KHD_ROOT::get().bind_facade(get_facade())) return false;
    parallel_begin();
    return initialize_khd_databases();
}

bool KASMDBG_FRAMEWORK::initialize_khd_databases() {
    CMP_FACADE* const facade = get_facade();
    ASMDBG_CHECK(facade != nullptr, "facade != NULL", s_unit);
    // The result may be null; it is tested only in the load condition below, so a missing design
    // gives the same message as a failed load.
    KHD_DESIGN* const design = KHD_ROOT::get().get_design("");
    KHD_DATABASE_UTILS utils(design);

    std::string const directory = facade->get_project_path().full_directory();
    std::string const& project = facade->get_project_name();
    std::string const& revision = facade->get_revision_name();

    ACF_REVISION_MANAGER* const acf = ACF_MANAGER::get_acf_manager();
    // Remembers whether this call opened the project. close_if_opened acts only then, so a project
    // that was already open on entry stays open on every path.
    bool opened_here = false;
    if (acf != nullptr && !acf->is_project_open()) {
        if (!acf->open_project(directory, project, revision, false, true, false, false, false, true)) return false;
        opened_here = true;
    }
    auto close_if_opened = [&] {
        if (opened_here && acf != nullptr) acf->close_project();
    };

    KHD_LOAD_SETTING setting;
    setting.m_read_only = is_read_ksf();
    // The null test comes first because the load call dereferences design in its arguments.
    bool const loaded =
        design != nullptr &&
        KHD_DATABASE_UTILS::load_design(design->get_database(), KHD_DATABASE_UTILS::get_latest_snapshot(), 0, setting);
    if (!loaded) {
        std::cout << "ERROR: Fail to initialize KHD Database - ensure all earlier stages of the compiler have completed"
                  << std::endl;
        close_if_opened();
        return false;
    }

    // The loaded design goes to the facade: its chip entry, family and part.
    CDB_CHIP_DB_ENTRY* const chip = design->get_database()->get_chip_entry();
    // The chip entry, family and part are stored before the set-up script, the legal-device check
    // and the family check, which all work from the facade. With a null chip the family and part
    // keep their earlier values.
    facade->set_chip_entry(chip);
    if (chip != nullptr) {
        facade->set_device_family(chip->get_user_family_enum());
        facade->set_part(chip->get_part_enum());
    }
    // Both results are kept in variables rather than returned at once, so that the project is
    // closed before either failure leaves. The device check is not run when the script fails.
    bool const set_up = design->run_setup_script(facade, "asmdbg");
    bool const legal_device = set_up && check_for_legal_device(facade);
    close_if_opened();
    if (!set_up || !legal_device) return false;
    if (!kcu_check_family_support(dstr_get_user_string(facade->get_device_family()))) return false;
    if (!kcu_prep_report_folder(this)) return false;
    return set_assignments();
}

bool KASMDBG_FRAMEWORK::execute() {
    kcu_trigger_substate_ie("ASMDBG_EXE");
    gen_meminfo_report_dll_usage("ASMDBG_EXE", "start");
    std::cout << " _____DBG_____ running asmDBG " << std::endl;
    gen_meminfo_report_dll_usage("ASMDBG_EXE", "end");
    return !kexe_found_errors();
}

bool KASMDBG_FRAMEWORK::release_databases() {
    KHD_ROOT& root = KHD_ROOT::get();
    // A run that never got a design skips this block and still reaches the base's release.
    // Otherwise the design is unloaded while the root still holds it, and removed after that.
    if (KHD_DESIGN* const design = root.get_design("")) {
        KHD_DATABASE_UTILS(design).unload_design();
        root.remove_design("");
    }
    return KCU_FRAMEWORK::release_databases();
}

// ---------------------------------------------------------------- entry functions
bool asmdbg_init_debug_env(const char* project_name) {
    KASMDBG_FRAMEWORK* const framework = KASMDBG_FRAMEWORK::instance();
    // A null name becomes the empty string, which post_check_arguments refuses outside Tcl mode
    // and accepts within it.
    framework->set_project(project_name != nullptr ? project_name : "");
    if (!framework->post_check_arguments()) return false;
    framework->create_facade();
    if (!framework->initialize_databases()) return false;

    // Has to come before the proxy is asked for its chip, since this call is what stores the chip
    // there.
    asmdbg_init_project();
    ASMDBG_DEBUG_ENV* const env = ASMDBG_DEBUG_ENV::get_instance();
    ASMDBG_COMPILER_PROXY* const proxy = ASMDBG_COMPILER_PROXY::get_instance();
    CDB_CHIP_DB_ENTRY* const chip = proxy->get_chip();
    CDB_ATOM_NETLIST* const netlist = chip->get_atom_netlist();
    ASMDBG_CHECK(netlist != nullptr, "atom_netlist != NULL", s_unit);
    env->m_atom_netlist = netlist;

    const DEV_DEVICE* const device = proxy->get_device();
    DEV_DIE_INFO* const die_info = proxy->get_die_info();
    ASMDBG_CHECK(die_info != nullptr, "die_info != NULL", s_unit);
    // The second load is tried only when the first succeeds, and the die information reaches the
    // environment only after both have.
    ASMDBG_CHECK(die_info->load_data(4, "") && die_info->load_data(2, ""), "Unable to load device data", s_unit);
    env->m_die_info = die_info;

    // The chip's own part value is only tested here; the part name stored in the environment comes
    // from the device's basic information.
    DEV_PART_ENUM const dev_part_enum = chip->get_part_enum();
    ASMDBG_CHECK((dev_part_enum != DEV_PART_INVALID) && (dev_part_enum != DEV_PART_GENERIC),
                 "(dev_part_enum != DEV_PART_INVALID) && (dev_part_enum != DEV_PART_GENERIC)", s_unit);
    DEV_BASIC_INFO const* const basic_info = device->get_basic_info();
    ASMDBG_CHECK(basic_info != nullptr, "basic_info != NULL", s_unit);
    DEV_PART_ENUM const part = basic_info->get_part_enum();
    DEV_DEVICE_ENUM const device_enum = basic_info->get_device_enum();
    const DEV_PAD_INFO* const pad_info = device->get_pad_info();
    ASMDBG_CHECK(pad_info != nullptr, "pad_info != NULL", s_unit);
    const DEV_PKG_INFO* const pkg_info = device->get_pkg_info();
    ASMDBG_CHECK(pkg_info != nullptr, "pkg_info != NULL", s_unit);
    env->m_pad_info = pad_info;
    env->m_pkg_info = pkg_info;
    env->m_device_name = dstr_get_debug_string(device_enum);
    env->m_part_name = dstr_get_user_string(part);

    CMP_FACADE* const facade = framework->get_facade();
    ASMDBG_CHECK(facade != nullptr, "facade != NULL", s_unit);
    // Needs the open project's facade as well as the chip. The fit dump later takes the chip path
    // from the environment to place its files.
    env->establish_chip_path(facade, chip);
    return true;
}

void asmdbg_run_debug_flow(std::list<std::string>& list) {
    ASMDBG_CHECK(!list.empty(), "Missing the name of the debug flow to run !", s_unit);
    // A copy, because pop_front destroys the element while the name is still needed for the lookup
    // and the error text. From {"fit_dump", "-fit", "-ffit"} the name is "fit_dump", and the
    // caller's list is left as {"-fit", "-ffit"}.
    std::string const name = list.front();
    list.pop_front();
    ASMDBG_DEBUG_FLOW* const flow = ASMDBG_DEBUG_FLOW_SERVER::get_instance()->make_flow(name, list);
    if (flow == nullptr)
        MSG_INTERNAL_ERROR::report(ZOLTRA::fmt_sprintf("Could not find a debug flow with the name \"%s\"", name),
                                   "ASMDBG", s_unit, __LINE__);
    // The flow is recorded before its first stage, so the environment already holds it if a stage
    // stops with an internal error. Nothing in this function deletes it.
    ASMDBG_DEBUG_ENV::get_instance()->push_flow(flow);
    flow->pre_run();
    flow->run();
    flow->post_run();
}

void asmdbg_dump_ffit_file(const char*) {}

bool asmdbg_has_debug_flow(std::string const& name) { return ASMDBG_DEBUG_FLOW_SERVER::get_instance()->has_flow(name); }

std::string asmdbg_check_debug_flow_arguments(std::list<std::string> const& arguments) {
    return asmdbg_check_flow_arguments(arguments);
}

std::string asmdbg_concatenate(std::list<std::string> const& list) {
    std::string joined;
    // The blank goes before each element, so {"a", "b"} gives " a b" with a leading blank.
    for (std::string const& element : list) joined += " " + element;
    return joined;
}

void asmdbg_init_project() {
    // Follows the chain from the current name manager to the chip entry. Each link is checked
    // before the next one uses it, so the proxy is never given a null chip from here.
    HDB_NAME_MGR const* const mgr = hdb_get_current_name_mgr();
    ASMDBG_CHECK(mgr != nullptr, "hdb_mgr", s_unit);
    HDB_NAMESPACE const* const cap_inst = mgr->get_cap_namespace();
    ASMDBG_CHECK(cap_inst != nullptr, "cap_inst != NULL", s_unit);
    CDB_DB_ENTRIES const* const db_entries = CDB_CMP_ENTRY::get_db_entries_no_update(cap_inst);
    ASMDBG_CHECK(db_entries != nullptr, "db_entries != NULL", s_unit);
    CDB_CHIP_DB_ENTRY* const chip = db_entries->get_chip_db_entry();
    ASMDBG_CHECK(chip != nullptr, "chip != NULL", s_unit);
    ASMDBG_COMPILER_PROXY::get_instance()->set_chip(chip);
}

void asmdbg_unload_project() {
    // Both belong elsewhere (the design database and the device): the proxy
    // only forgets them.
    ASMDBG_COMPILER_PROXY::get_instance()->clear_chip_and_die_info();
}

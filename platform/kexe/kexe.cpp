// The compiler framework stand-in: framework objects, option tables, parsing
// and the standard main.
#include "platform/kexe/kexe.h"

#include "platform/acf/pjc_project.h"
#include "platform/dev/dstr.h"
#include "platform/msg/msg.h"
#include "platform/msg/msg_internal_error.h"

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <sstream>

namespace {

// ---------------------------------------------------------------- the framework's messages
struct KEXE_MSG_ROW {
    unsigned id;
    const char* text;
};
constexpr KEXE_MSG_ROW s_unknown_option{
    20001, "Unknown option %1!s! -- refer to --help for the legal options/EKEXE_UNKNOWN_OPTION"};
constexpr KEXE_MSG_ROW s_needs_value{20002, "Option --%1!s! requires a value/EKEXE_OPTION_NEEDS_VALUE"};
constexpr KEXE_MSG_ROW s_takes_no_value{20003, "Option --%1!s! does not take a value/EKEXE_OPTION_TAKES_NO_VALUE"};
constexpr KEXE_MSG_ROW s_illegal_on_off{
    20004, "Value %2!s! of option --%1!s! is illegal -- specify on or off/EKEXE_ILLEGAL_ON_OFF"};
constexpr KEXE_MSG_ROW s_two_projects{20005,
                                      "More than one project was specified: %1!s! and %2!s!/EKEXE_TOO_MANY_PROJECTS"};
constexpr KEXE_MSG_ROW s_option_failed{20006, "Option --%1!s! failed/EKEXE_OPTION_FAILED"};
constexpr KEXE_MSG_ROW s_family_unsupported{20008, "Device family %1!s! is not supported/EKEXE_FAMILY_NOT_SUPPORTED"};

constexpr unsigned s_kexe_ids[] = {20001, 20002, 20003, 20004, 20005, 20006, 20007, 20008};
constexpr unsigned s_kexe_kinds[] = {0, 0, 0, 0, 0, 0, 0, 0};
MSG_ID_REGISTRAR s_kexe_registrar(s_kexe_ids, s_kexe_kinds, std::size(s_kexe_ids));

template <class... ARGS>
void kexe_post(KEXE_MSG_ROW const& row, ARGS const&... args) {
    auto* msg = new MSG_E;
    msg->fill_args(row.text, std::string(args).c_str()...);
    msg->set_id(row.id);
    msg_post(msg, nullptr);
}

// ---------------------------------------------------------------- tables
constexpr KEXE_OPTION_DEFINITION s_tcl_options[] = {
    {nullptr, "script", nullptr, nullptr, "script", KEXE_ARG_FILE, 0, nullptr, "TCL_SCRIPT", "kexe.options.hlp", 0, 0,
     nullptr, nullptr},
    {nullptr, "t", "script", nullptr, "script", KEXE_ARG_FILE, 1, nullptr, "TCL_SCRIPT", "kexe.options.hlp", 0, 0,
     nullptr, nullptr},
    {},
};
constexpr KEXE_OPTION_DEFINITION s_common_options[] = {
    {nullptr, "help", nullptr, nullptr, nullptr, KEXE_ARG_NONE, 0, nullptr, "HELP", "kexe.options.hlp", 0, 0, nullptr,
     nullptr},
    {nullptr, "rev", nullptr, nullptr, "revision name", KEXE_ARG_VALUE, 0, nullptr, "REVISION", "kexe.options.hlp", 0,
     0, nullptr, nullptr},
    {nullptr, "c", "rev", nullptr, "revision name", KEXE_ARG_VALUE, 1, nullptr, "REVISION", "kexe.options.hlp", 0, 0,
     nullptr, nullptr},
    {},
};
constexpr KEXE_OPTION_DEFINITION s_kcu_common_options[] = {
    {},
};
constexpr KEXE_OPTION_DEFINITION s_ksf_options[] = {
    {nullptr, "read_settings_files", nullptr, nullptr, nullptr, KEXE_ARG_ON_OFF, 0, nullptr, "READ_SETTINGS_FILES",
     "kexe.options.hlp", 0, 0, nullptr, nullptr},
    {},
};

constexpr KEXE_OPTION_HELP s_kexe_help[] = {
    {"TCL_SCRIPT",
     "Runs the Tcl script (the words after it are its arguments); with a project\n"
     "first (<project> -t <script>), on the opened design"},
    {"HELP", "Prints this help"},
    {"READ_SETTINGS_FILES", "Whether the revision's settings file is read (on by default)"},
    {"REVISION", "The revision to work on (-c <revision>); the project's name by default"},
};
struct KEXE_HELP_REGISTRATION {
    KEXE_HELP_REGISTRATION() { kexe_register_option_help("kexe.options.hlp", s_kexe_help, std::size(s_kexe_help)); }
} s_kexe_help_registration;

// ---------------------------------------------------------------- run state
std::mutex& kexe_mutex() {
    static auto* s_mutex = new std::mutex;
    return *s_mutex;
}
std::string& kexe_command_line() {
    static auto* s_line = new std::string;
    return *s_line;
}
std::vector<std::pair<ACF_VARIABLE_TYPE_ENUM, std::string>>& kexe_assignments() {
    static auto* s_list = new std::vector<std::pair<ACF_VARIABLE_TYPE_ENUM, std::string>>;
    return *s_list;
}
size_t s_error_baseline = 0;

size_t kexe_count_errors() {
    size_t n = 0;
    for (auto const& m : msg_capture_messages())
        if (m.kind == MSG_KIND_ERROR || m.kind == MSG_KIND_INTERNAL_ERROR) ++n;
    return n;
}

std::string kexe_exe_name(FSTR_EXECUTABLE_ENUM exe) {
    if (exe == FSTR_EXECUTABLE_DESIGN_DB_TOOL) return "design_db_tool";
    if (exe == FSTR_EXECUTABLE_ASMDBG) return "kdbg";
    return "velmora_exe_" + std::to_string(int(exe));
}

KEXE_OPTION_DEFINITION const* kexe_find_row(KEXE_OPTION_DEFINITION const* const* tables, std::string const& name) {
    for (size_t t = 0; tables != nullptr && tables[t] != nullptr; ++t)
        for (KEXE_OPTION_DEFINITION const* row = tables[t]; row->m_name != nullptr; ++row)
            if (name == row->m_name) return row;
    return nullptr;
}

// The canonical name of a row (its own, or the one it is an alias of).
std::string kexe_canonical(KEXE_OPTION_DEFINITION const& row) {
    return row.m_alias_of != nullptr ? row.m_alias_of : row.m_name;
}

}  // namespace

// Set while the standard main dispatches a row with a Tcl script and a value.
std::string* kexe_pending_script_value();

// ---------------------------------------------------------------- KEXE_FRAMEWORK
KEXE_FRAMEWORK::KEXE_FRAMEWORK(FSTR_EXECUTABLE_ENUM exe, bool) : m_exe(exe) {}
KEXE_FRAMEWORK::~KEXE_FRAMEWORK() = default;

std::string KEXE_FRAMEWORK::get_exe_name() const { return kexe_exe_name(m_exe); }
std::string KEXE_FRAMEWORK::get_app_name() const {
    return m_exe == FSTR_EXECUTABLE_DESIGN_DB_TOOL ? "Compiler Database Interface" : get_exe_name();
}
std::string KEXE_FRAMEWORK::get_dbg_name() const { return get_exe_name(); }
std::string KEXE_FRAMEWORK::get_short_app_name() const {
    return m_exe == FSTR_EXECUTABLE_DESIGN_DB_TOOL ? "CDB Interface" : get_exe_name();
}
std::vector<std::string> KEXE_FRAMEWORK::get_usages() const {
    std::string const exe = get_exe_name();
    return {exe + " [<options>] <project> [-c <revision>]", exe + " -t <script> [<script arguments>]"};
}

bool KEXE_FRAMEWORK::process_file_argument(const char* argument) {
    std::string const word = argument != nullptr ? argument : "";
    if (!m_project.empty()) {
        kexe_post(s_two_projects, m_project, word);
        return false;
    }
    m_project = word;
    return true;
}

bool KEXE_FRAMEWORK::create_facade() {
    if (m_project.empty()) return false;
    std::string const name = kcu_get_design_name(m_project);
    m_facade = std::make_unique<CMP_FACADE>(kcu_get_project_directory(m_project), name,
                                            m_cap.empty() ? name : kcu_get_design_name(m_cap));
    m_facade->set_exe_name(get_exe_name());
    return true;
}

void KEXE_FRAMEWORK::set_tcl_script(std::string script, std::vector<std::string> words) {
    m_tcl_script = std::move(script);
    m_tcl_words = std::move(words);
    set_tcl_mode();
}

void KEXE_FRAMEWORK::reset_run_for_test() {
    m_tcl_mode = false;
    m_grunt_mode = false;
    m_kmsg_tcl_mode = false;
    m_read_ksf = true;
    m_flow = FSTR_FLOW_NONE;
    m_project.clear();
    m_cap.clear();
    m_tcl_script.clear();
    m_tcl_words.clear();
    m_facade.reset();
}

void KCU_FRAMEWORK::add_assignment(ACF_VARIABLE_TYPE_ENUM variable, const char* value) {
    std::lock_guard<std::mutex> lock(kexe_mutex());
    kexe_assignments().emplace_back(variable, value != nullptr ? value : "");
}
std::vector<std::pair<ACF_VARIABLE_TYPE_ENUM, std::string>> KCU_FRAMEWORK::get_assignments() {
    std::lock_guard<std::mutex> lock(kexe_mutex());
    return kexe_assignments();
}
void KCU_FRAMEWORK::clear_assignments_for_test() {
    std::lock_guard<std::mutex> lock(kexe_mutex());
    kexe_assignments().clear();
}

// ---------------------------------------------------------------- tables and usage
KEXE_OPTION_DEFINITION const* kexe_get_tcl_options() { return s_tcl_options; }
KEXE_OPTION_DEFINITION const* kexe_get_common_options() { return s_common_options; }
KEXE_OPTION_DEFINITION const* kcu_get_common_options() { return s_kcu_common_options; }
KEXE_OPTION_DEFINITION const* kcu_get_ksf_options() { return s_ksf_options; }

static std::map<std::string, std::string>& kexe_help_texts() {
    static auto* s_texts = new std::map<std::string, std::string>;
    return *s_texts;
}

static std::string kexe_help_key(const char* help_file, const char* help_id) {
    return std::string(help_file != nullptr ? help_file : "") + '\n' + (help_id != nullptr ? help_id : "");
}

void kexe_register_option_help(const char* help_file, KEXE_OPTION_HELP const* entries, std::size_t count) {
    std::lock_guard<std::mutex> lock(kexe_mutex());
    for (std::size_t i = 0; entries != nullptr && i < count; ++i)
        if (entries[i].m_help_id != nullptr && entries[i].m_text != nullptr)
            kexe_help_texts()[kexe_help_key(help_file, entries[i].m_help_id)] = entries[i].m_text;
}

std::string kexe_option_help(KEXE_OPTION_DEFINITION const& row) {
    std::lock_guard<std::mutex> lock(kexe_mutex());
    auto const found = kexe_help_texts().find(kexe_help_key(row.m_help_file, row.m_help_id));
    return found != kexe_help_texts().end() ? found->second : std::string();
}

std::string kexe_usage_text(KEXE_FRAMEWORK const& framework, KEXE_OPTION_DEFINITION const* const* tables) {
    std::ostringstream out;
    out << framework.get_app_name() << " (" << framework.get_exe_name() << ")\n";
    bool first = true;
    for (auto const& usage : framework.get_usages()) {
        out << (first ? "Usage: " : "       ") << usage << "\n";
        first = false;
    }
    out << "Options:\n";
    for (size_t t = 0; tables != nullptr && tables[t] != nullptr; ++t) {
        for (KEXE_OPTION_DEFINITION const* row = tables[t]; row->m_name != nullptr; ++row) {
            if (row->m_hidden != 0 || row->m_arg_kind == KEXE_ARG_DESCRIPTION) continue;
            std::string option = std::string("  --") + row->m_name;
            if (row->m_arg_kind == KEXE_ARG_ON_OFF)
                option += "[=on|off]";
            else if (row->m_arg_kind == KEXE_ARG_VALUE || row->m_arg_kind == KEXE_ARG_FILE)
                option += std::string("=<") + (row->m_arg_label != nullptr ? row->m_arg_label : "value") + ">";
            out << option;
            std::string const help = kexe_option_help(*row);
            // Descriptions start at column 38, on the option's line when it leaves room.
            constexpr size_t column = 38;
            std::string const indent(column, ' ');
            bool first_line = true;
            for (size_t begin = 0; !help.empty() && begin <= help.size();) {
                size_t const end = std::min(help.find('\n', begin), help.size());
                if (first_line && option.size() + 2 <= column)
                    out << std::string(column - option.size(), ' ');
                else
                    out << "\n" << indent;
                out << help.substr(begin, end - begin);
                first_line = false;
                begin = end + 1;
            }
            out << "\n";
        }
    }
    return out.str();
}

void kexe_print_usage(KEXE_FRAMEWORK const& framework, KEXE_OPTION_DEFINITION const* const* tables) {
    std::fputs(kexe_usage_text(framework, tables).c_str(), stdout);
    std::fflush(stdout);
}

const char* kexe_get_command_line() { return kexe_command_line().c_str(); }

bool kexe_found_errors() {
    size_t const n = kexe_count_errors();
    if (n < s_error_baseline) s_error_baseline = 0;  // the capture was cleared
    return n > s_error_baseline;
}
void kexe_reset_found_errors() { s_error_baseline = kexe_count_errors(); }

// ---------------------------------------------------------------- the standard main
int kexe_standard_main(KEXE_FRAMEWORK* framework, KEXE_OPTION_DEFINITION const* const* tables, int argc, char** argv) {
    if (framework == nullptr) MSG_INTERNAL_ERROR::report("framework != NULL", "KEXE", "platform/kexe/kexe", __LINE__);
    kexe_reset_found_errors();
    {
        std::string line;
        for (int i = 0; i < argc; ++i) {
            if (i != 0) line += ' ';
            line += argv[i] != nullptr ? argv[i] : "";
        }
        kexe_command_line() = line;
    }

    bool help = false;
    bool ok = true;
    for (int i = 1; ok && i < argc; ++i) {
        std::string const word = argv[i] != nullptr ? argv[i] : "";
        if (word.size() < 2 || word[0] != '-') {
            ok = framework->process_file_argument(word.c_str());
            continue;
        }
        std::string name = word.substr(word[1] == '-' ? 2 : 1);
        std::string value;
        bool has_value = false;
        if (size_t const eq = name.find('='); eq != std::string::npos) {
            value = name.substr(eq + 1);
            name.resize(eq);
            has_value = true;
        }
        KEXE_OPTION_DEFINITION const* row = kexe_find_row(tables, name);
        if (row == nullptr || row->m_arg_kind == KEXE_ARG_DESCRIPTION) {
            kexe_post(s_unknown_option, word);
            ok = false;
            break;
        }
        std::string const canonical = kexe_canonical(*row);
        bool const takes_value = row->m_arg_kind == KEXE_ARG_VALUE || row->m_arg_kind == KEXE_ARG_FILE;
        if (takes_value && !has_value) {
            if (i + 1 >= argc || argv[i + 1] == nullptr) {
                kexe_post(s_needs_value, name);
                ok = false;
                break;
            }
            value = argv[++i];
            has_value = true;
        }
        if (row->m_arg_kind == KEXE_ARG_NONE && has_value) {
            kexe_post(s_takes_no_value, name);
            ok = false;
            break;
        }
        if (row->m_arg_kind == KEXE_ARG_ON_OFF) {
            if (!has_value) value = "on";
            has_value = true;
            if (value != "on" && value != "off") {
                kexe_post(s_illegal_on_off, name, value);
                ok = false;
                break;
            }
        }

        // The framework's own options.
        if (canonical == "help") {
            help = true;
            continue;
        }
        if (canonical == "read_settings_files") {
            framework->set_read_ksf(value == "on");
            continue;
        }
        if (canonical == "rev") {
            framework->set_cap(value);
            continue;
        }
        if (canonical == "script") {
            if (value.empty()) {
                kexe_post(s_needs_value, name);
                ok = false;
                break;
            }
            std::vector<std::string> words;
            for (int k = i + 1; k < argc; ++k) words.emplace_back(argv[k] != nullptr ? argv[k] : "");
            framework->set_tcl_script(value, std::move(words));
            break;
        }
        if (row->m_handler == nullptr) continue;
        std::string* pending = kexe_pending_script_value();
        if (row->m_tcl_script != nullptr && takes_value) *pending = value;
        bool const handled = row->m_handler(ACF_VARIABLE_TYPE_ENUM(0), has_value ? value.c_str() : nullptr);
        pending->clear();
        if (!handled) {
            kexe_post(s_option_failed, name);
            ok = false;
        }
    }
    if (!ok) {
        kexe_tcl_release_interpreter();
        return 1;
    }
    if (help) {
        kexe_tcl_release_interpreter();
        kexe_print_usage(*framework, tables);
        return 0;
    }

    if (!framework->post_check_arguments()) {
        kexe_tcl_release_interpreter();
        return 1;
    }
    if (framework->is_tcl_mode() && !framework->get_tcl_script().empty()) {
        // With a project the script works on it: it is opened first, and a
        // project that cannot be opened ends the run before the script.
        if (!framework->get_project().empty() && !(framework->create_facade() && framework->initialize_databases())) {
            framework->release_databases();
            kexe_tcl_release_interpreter();
            return 1;
        }
        // The opened project is the script's current project.
        if (!framework->get_project().empty() && framework->get_facade() != nullptr)
            PJC_PROJECT::set_current_project(framework->get_project(), framework->get_facade()->get_revision_name());
        for (auto const& w : framework->get_tcl_script_words()) kexe_tcl_add_to_args_list(w.c_str());
        bool const ran = kexe_tcl_source_tcl_script_bypass_incompatible_args_check(framework->get_tcl_script().c_str());
        PJC_PROJECT::clear_current_project();
        if (!framework->get_project().empty()) framework->release_databases();
        kexe_tcl_release_interpreter();
        return ran ? 0 : 1;
    }
    bool success = framework->create_facade() && framework->initialize_databases() &&
                   framework->initialize_zizirizi() && framework->execute();
    success = framework->write_reports(success, nullptr) && success;
    success = framework->write_databases(success) && success;
    success = framework->cleanup_zizirizi() && success;
    success = framework->release_databases() && success;
    kexe_tcl_release_interpreter();
    return success ? 0 : 1;
}

// ---------------------------------------------------------------- compiler utilities
void kcu_do_set_up_kmsg_for_tcl_mode(KEXE_FRAMEWORK* framework) {
    if (framework != nullptr) framework->set_kmsg_set_up_for_tcl_mode();
}

std::string kcu_get_design_name(std::string const& name) {
    std::string base = name;
    if (size_t const slash = base.find_last_of('/'); slash != std::string::npos) base = base.substr(slash + 1);
    if (base.size() > 4 && base.compare(base.size() - 4, 4, ".kpf") == 0) base.resize(base.size() - 4);
    if (base.empty() || base == "." || base == "..") return std::string();
    for (char c : base) {
        bool const legal = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                           c == '-' || c == '.';
        if (!legal) return std::string();
    }
    return base;
}

std::string kcu_get_project_directory(std::string const& name) {
    size_t const slash = name.find_last_of('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

CDB_CHIP_DB_ENTRY* kcu_get_chip_entry(CMP_FACADE* facade) {
    return facade != nullptr ? facade->get_chip_entry() : nullptr;
}

bool kcu_check_family_support(std::string const& family_name) {
    if (dstr_exists_dev_family_enum_by_string(std::string_view(family_name))) return true;
    kexe_post(s_family_unsupported, family_name.empty() ? std::string("(none)") : family_name);
    return false;
}

// The shared part of the generated Tcl argument tables.
#include "platform/tcl/atcl_args_table.h"

#include <string>

#include "platform/msg/msg_internal_error.h"

namespace {

constexpr char const* ATCL_AUTO_HELP_NAMES[] = {"h", "help", "long_help"};

// The command's option names with their values: the help words, then its
// table's named arguments (positional labels are not option names).
std::vector<std::pair<std::string, int>> atcl_auto_option_names(ATCL_AUTO_PACKAGE const& pkg, int command) {
    std::vector<std::pair<std::string, int>> names;
    for (int v = 1; v <= 3; ++v) names.emplace_back(ATCL_AUTO_HELP_NAMES[v - 1], v);
    ATCL_CMD_DEFINITION const* const def = atcl_auto_get_command_definition(pkg, command);
    for (ATCL_ARG_DEFINITION const* a = def->m_args; a != nullptr && a->m_argument != 0; ++a) {
        if (a->m_positional) continue;
        std::string name = atcl_auto_get_string_by_argument_enum(pkg, a->m_argument);
        bool known = false;
        for (auto const& n : names) known = known || n.first == name;
        if (!known) names.emplace_back(std::move(name), a->m_argument);
    }
    return names;
}

}  // namespace

char const* atcl_auto_get_string_by_argument_enum(ATCL_AUTO_PACKAGE const& pkg, int argument) {
    if (argument < 1 || argument >= pkg.m_argument_count) {
        std::string const text = std::string("The calling function has passed an illegal ") + pkg.m_enum_name;
        MSG_INTERNAL_ERROR::report(text, pkg.m_module_tag, pkg.m_source_unit, __LINE__);
    }
    return pkg.m_argument_names[argument];
}

void atcl_auto_fill_exact_map(ATCL_AUTO_PACKAGE const& pkg, ATCL_AUTO_HASH& map) {
    map.resize(0);
    for (int v = 1; v < pkg.m_argument_count; ++v) map[pkg.m_argument_names[v]] = v;
}

std::vector<std::pair<std::string, int>> atcl_auto_command_prefixes(ATCL_AUTO_PACKAGE const& pkg, int command) {
    std::vector<std::pair<std::string, int>> const names = atcl_auto_option_names(pkg, command);
    std::vector<std::pair<std::string, int>> entries;
    for (auto const& [name, value] : names) {
        for (size_t length = 1; length < name.size(); ++length) {
            std::string const prefix = name.substr(0, length);
            int starting = 0;
            for (auto const& other : names) {
                if (other.first.compare(0, length, prefix) == 0) ++starting;
            }
            if (starting == 1) entries.emplace_back(prefix, value);
        }
    }
    return entries;
}

bool atcl_auto_command_accepts(ATCL_AUTO_PACKAGE const& pkg, int command, int argument) {
    if (argument >= 1 && argument <= 3) return true;
    if (argument <= 0 || argument >= pkg.m_argument_count) return false;
    ATCL_CMD_DEFINITION const* const def = atcl_auto_get_command_definition(pkg, command);
    for (ATCL_ARG_DEFINITION const* a = def->m_args; a != nullptr && a->m_argument != 0; ++a) {
        if (a->m_argument == argument && !a->m_positional) return true;
    }
    return false;
}

ATCL_CMD_DEFINITION const* atcl_auto_get_command_definition(ATCL_AUTO_PACKAGE const& pkg, int command) {
    if (command < 0 || command >= pkg.m_command_count || pkg.m_commands[command] == nullptr) {
        MSG_INTERNAL_ERROR::report("The calling function has passed an illegal command index", pkg.m_module_tag,
                                   pkg.m_source_unit, __LINE__);
    }
    return pkg.m_commands[command];
}

void atcl_auto_report_null_args(ATCL_AUTO_PACKAGE const& pkg) {
    MSG_INTERNAL_ERROR::report("args != 0", pkg.m_module_tag, pkg.m_source_unit, __LINE__);
}

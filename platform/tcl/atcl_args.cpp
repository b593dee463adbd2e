// Command definitions and argument parsing of the Tcl layer.
#include "platform/tcl/atcl_args.h"

#include <cctype>
#include <cstdlib>
#include <mutex>
#include <utility>

#include "platform/gen/gen_number.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/tcl/atcl.h"
#include "platform/tcl/atcl_internal.h"

namespace {

constexpr char const* ATCL_ARGS_UNIT = "platform/tcl/atcl_args";
constexpr char const* ATCL_HELP_NAMES[] = {"h", "help", "long_help"};

[[noreturn]] void atcl_args_internal_error(char const* text, int line) {
    MSG_INTERNAL_ERROR::report(text, "ATCL", ATCL_ARGS_UNIT, line);
}

// Built commands by (package short name, command name), for `help`. Never
// destroyed: managers delete their commands at exit in any order.
struct ATCL_CMD_REGISTRY {
    std::mutex m_mutex;
    std::map<std::pair<std::string, std::string>, ATCL_CMD const*> m_commands;
};
ATCL_CMD_REGISTRY& atcl_cmd_registry() {
    static ATCL_CMD_REGISTRY* const s_registry = new ATCL_CMD_REGISTRY;
    return *s_registry;
}

std::pair<std::string, std::string> atcl_cmd_key(ATCL_CMD_DEFINITION const* d) {
    return {d->m_package != nullptr ? d->m_package : "", d->m_command};
}

// An option word: "-" and at least one more character, and not a number
// ("-5", "-.5e3" are values).
bool atcl_is_option_word(char const* text) {
    if (text[0] != '-' || text[1] == '\0') return false;
    char const* p = text + 1;
    if (*p == '.') ++p;
    if (!std::isdigit(static_cast<unsigned char>(*p))) return true;
    const std::string_view word(text);
    return gen_parse_number<double>(word, gen_number_rules_strtod()).m_used != word.size();
}

std::string atcl_join_alternatives(std::vector<std::string> const& names) {
    std::string text;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
        text += "-" + names[i];
    }
    return text;
}

// The words of a call, as strings or as objects.
struct ATCL_STRING_WORDS {
    char const** m_argv;
    std::pair<char const*, Tcl_Obj*> operator()(int i) const {
        char const* const text = m_argv[i];
        return {text != nullptr ? text : "", nullptr};
    }
};
struct ATCL_OBJECT_WORDS {
    Tcl_Obj* const* m_objv;
    std::pair<char const*, Tcl_Obj*> operator()(int i) const {
        Tcl_Obj* const obj = m_objv[i];
        return {obj != nullptr ? Tcl_GetString(obj) : "", obj};
    }
};

}  // namespace

// ---------------------------------------------------------------- ATCL_CMD
ATCL_CMD::ATCL_CMD(ATCL_CMD_DEFINITION const* definition) : m_definition(definition) {
    if (definition == nullptr) atcl_args_internal_error("definition != 0", __LINE__);
    if (definition->m_command == nullptr) atcl_args_internal_error("definition->m_command != 0", __LINE__);
    if (definition->m_get_argument_enum_by_string == nullptr) {
        atcl_args_internal_error("definition->m_get_argument_enum_by_string != 0", __LINE__);
    }
    bool rest_seen = false;
    for (ATCL_ARG_DEFINITION const* a = definition->m_args; a != nullptr && a->m_argument != 0; ++a) {
        if (definition->m_get_string_by_argument_enum == nullptr) {
            atcl_args_internal_error("definition->m_get_string_by_argument_enum != 0", __LINE__);
        }
        char const* const name = definition->m_get_string_by_argument_enum(a->m_argument);
        bool const count_ok = a->m_value_count == ATCL_ARG_ONE_VALUE ||
                              (a->m_value_count == ATCL_ARG_NO_VALUE && !a->m_positional) ||
                              (a->m_value_count == ATCL_ARG_REST && a->m_positional);
        if (!count_ok) atcl_args_internal_error("illegal value count of a Tcl command argument", __LINE__);
        if (a->m_positional && rest_seen) {
            atcl_args_internal_error("a positional argument follows one that takes the remaining words", __LINE__);
        }
        rest_seen = rest_seen || a->m_value_count == ATCL_ARG_REST;
        m_arguments.push_back(
            ARGUMENT{a->m_argument, a->m_value_count, a->m_positional, a->m_optional, name != nullptr ? name : ""});
    }
    ATCL_CMD_REGISTRY& registry = atcl_cmd_registry();
    std::lock_guard<std::mutex> const lock(registry.m_mutex);
    registry.m_commands[atcl_cmd_key(definition)] = this;
}

ATCL_CMD::~ATCL_CMD() {
    ATCL_CMD_REGISTRY& registry = atcl_cmd_registry();
    std::lock_guard<std::mutex> const lock(registry.m_mutex);
    auto it = registry.m_commands.find(atcl_cmd_key(m_definition));
    if (it != registry.m_commands.end() && it->second == this) registry.m_commands.erase(it);
}

ATCL_CMD const* ATCL_CMD::find(std::string const& package, std::string const& command) {
    ATCL_CMD_REGISTRY& registry = atcl_cmd_registry();
    std::lock_guard<std::mutex> const lock(registry.m_mutex);
    auto it = registry.m_commands.find({package, command});
    return it != registry.m_commands.end() ? it->second : nullptr;
}

ATCL_CMD::ARGUMENT const* ATCL_CMD::find_argument(int argument) const {
    for (ARGUMENT const& a : m_arguments) {
        if (a.m_argument == argument) return &a;
    }
    return nullptr;
}

int ATCL_CMD::translate(char const* name) const { return m_definition->m_get_argument_enum_by_string(name); }

std::vector<std::string> ATCL_CMD::get_option_names_with_prefix(std::string const& prefix) const {
    std::vector<std::string> names;
    auto consider = [&](std::string const& name) {
        if (name.compare(0, prefix.size(), prefix) == 0) names.push_back(name);
    };
    for (char const* help : ATCL_HELP_NAMES) consider(help);
    for (ARGUMENT const& a : m_arguments) {
        if (!a.m_positional) consider(a.m_name);
    }
    return names;
}

std::string ATCL_CMD::get_usage(ATCL_HELP_LEVEL level) const {
    std::string synopsis = std::string(get_command_name()) + " [-h | -help | -long_help]";
    std::string details = "  -h | -help | -long_help\n      short usage, usage, or usage with the package";
    for (ARGUMENT const& a : m_arguments) {
        std::string word;
        std::string kind;
        if (a.m_positional) {
            word = "<" + a.m_name + ">";
            if (a.m_value_count == ATCL_ARG_REST) {
                word += " ...";
                kind = "positional, this word and every word after it";
            } else {
                kind = "positional";
            }
        } else if (a.m_value_count == ATCL_ARG_NO_VALUE) {
            word = "-" + a.m_name;
            kind = "switch";
        } else {
            word = "-" + a.m_name + " <" + a.m_name + ">";
            kind = "option with a value";
        }
        synopsis += " " + (a.m_optional ? "[" + word + "]" : word);
        details += "\n  " + word + "\n      " + kind + (a.m_optional ? ", optional" : ", required");
    }
    std::string text = "Usage: " + synopsis;
    if (level == ATCL_HELP_SHORT) return text;
    text += "\n\nArguments:\n" + details;
    if (level == ATCL_HELP_LONG) {
        text = "Command " + std::string(get_command_name()) +
               " of package ::velmora::" + (get_package_name() != nullptr ? get_package_name() : "") + "\n" + text;
    }
    return text;
}

// ---------------------------------------------------------------- ATCL_ARGS
ATCL_ARGS::ATCL_ARGS() = default;
ATCL_ARGS::~ATCL_ARGS() { clear(); }

void ATCL_ARGS::clear() {
    auto release = [](VALUE& v) {
        if (v.m_obj != nullptr) Tcl_DecrRefCount(v.m_obj);
        v.m_obj = nullptr;
    };
    for (auto& [arg, value] : m_options) release(value);
    for (auto& list : m_positionals) {
        for (VALUE& value : list) release(value);
    }
    m_switches.clear();
    m_options.clear();
    m_positionals.clear();
    m_positional_arguments.clear();
}

ATCL_ARGS::VALUE* ATCL_ARGS::add_value(std::vector<VALUE>& list, char const* text, Tcl_Obj* obj) {
    list.push_back(VALUE{text, obj});
    if (obj != nullptr) Tcl_IncrRefCount(obj);
    return &list.back();
}

int ATCL_ARGS::process_tcl_command_arguments(ATCL_CMD const* cmd, bool* stop, int argc, char const** argv) {
    return parse(cmd, stop, argc, ATCL_STRING_WORDS{argv});
}

int ATCL_ARGS::process_tcl_command_arguments(ATCL_CMD const* cmd, bool* stop, int argc, Tcl_Obj* const* objv) {
    return parse(cmd, stop, argc, ATCL_OBJECT_WORDS{objv});
}

template <typename WORDS>
int ATCL_ARGS::parse(ATCL_CMD const* cmd, bool* stop, int argc, WORDS const& word) {
    if (cmd == nullptr) atcl_args_internal_error("cmd != 0", __LINE__);
    if (stop == nullptr) atcl_args_internal_error("stop != 0", __LINE__);
    *stop = false;
    clear();
    Tcl_Interp* const interp = atcl_calling_interpreter();
    char const* const name = cmd->get_command_name();
    auto fail = [&](std::string const& text) {
        atcl_error_msg_impl(interp, "%s\n%s", text.c_str(), cmd->get_usage(ATCL_HELP_SHORT).c_str());
        return TCL_ERROR;
    };

    std::vector<ATCL_CMD::ARGUMENT const*> positionals;
    for (ATCL_CMD::ARGUMENT const& a : cmd->get_arguments()) {
        if (!a.m_positional) continue;
        positionals.push_back(&a);
        m_positional_arguments.push_back(a.m_argument);
        m_positionals.emplace_back();
    }

    size_t next = 0;
    bool rest = false;
    for (int i = 1; i < argc; ++i) {
        auto const [text, obj] = word(i);
        if (rest) {
            add_value(m_positionals[next], text, obj);
            continue;
        }
        if (atcl_is_option_word(text)) {
            int const value = cmd->translate(text + 1);
            if (value >= ATCL_HELP_SHORT && value <= ATCL_HELP_LONG) {
                std::string const usage = cmd->get_usage(static_cast<ATCL_HELP_LEVEL>(value));
                atcl_tcl_output(interp, usage.c_str(), false);
                *stop = true;
                return TCL_OK;
            }
            ATCL_CMD::ARGUMENT const* const a = value > 0 ? cmd->find_argument(value) : nullptr;
            if (a == nullptr || a->m_positional) {
                std::vector<std::string> const names = cmd->get_option_names_with_prefix(text + 1);
                if (names.size() > 1) {
                    return fail("ERROR: Ambiguous option \"" + std::string(text) + "\" for command " + name +
                                ": could be " + atcl_join_alternatives(names));
                }
                return fail("ERROR: Unknown option \"" + std::string(text) + "\" for command " + name);
            }
            if (a->m_value_count == ATCL_ARG_NO_VALUE) {
                m_switches[value] = true;
                continue;
            }
            if (m_options.count(value) != 0) {
                return fail("ERROR: Option -" + a->m_name + " of command " + name + " is given more than once");
            }
            if (i + 1 >= argc) {
                return fail("ERROR: Option \"" + std::string(text) + "\" of command " + name + " needs a value");
            }
            ++i;
            auto const [value_text, value_obj] = word(i);
            VALUE& stored = m_options[value];
            stored.m_text = value_text;
            stored.m_obj = value_obj;
            if (value_obj != nullptr) Tcl_IncrRefCount(value_obj);
            continue;
        }
        if (next >= positionals.size()) {
            return fail("ERROR: Too many arguments for command " + std::string(name) + ": \"" + text + "\"");
        }
        add_value(m_positionals[next], text, obj);
        if (positionals[next]->m_value_count == ATCL_ARG_REST) {
            rest = true;
        } else {
            ++next;
        }
    }

    size_t index = 0;
    for (ATCL_CMD::ARGUMENT const& a : cmd->get_arguments()) {
        bool given = false;
        if (a.m_positional) {
            given = !m_positionals[index++].empty();
        } else if (a.m_value_count == ATCL_ARG_NO_VALUE) {
            given = m_switches.count(a.m_argument) != 0;
        } else {
            given = m_options.count(a.m_argument) != 0;
        }
        if (given || a.m_optional) continue;
        if (a.m_positional)
            return fail("ERROR: Command " + std::string(name) + " needs the argument <" + a.m_name + ">");
        return fail("ERROR: Command " + std::string(name) + " needs the option -" + a.m_name);
    }
    return TCL_OK;
}

bool ATCL_ARGS::get_no_arg_option(int argument) const { return m_switches.count(argument) != 0; }

char const* ATCL_ARGS::get_one_arg_option(int argument) const {
    auto it = m_options.find(argument);
    return it != m_options.end() ? it->second.m_text.c_str() : nullptr;
}

Tcl_Obj* ATCL_ARGS::get_tcl_obj_one_arg_option(int argument) const {
    auto it = m_options.find(argument);
    if (it == m_options.end()) return nullptr;
    VALUE const& v = it->second;
    if (v.m_obj == nullptr) {
        v.m_obj = Tcl_NewStringObj(v.m_text.data(), static_cast<int>(v.m_text.size()));
        Tcl_IncrRefCount(v.m_obj);
    }
    return v.m_obj;
}

char const* ATCL_ARGS::get_one_arg_pos_option(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= m_positionals.size()) return nullptr;
    auto const& list = m_positionals[static_cast<size_t>(index)];
    return list.empty() ? nullptr : list.front().m_text.c_str();
}

std::vector<std::string> ATCL_ARGS::get_mult_arg_pos_option() const {
    std::vector<std::string> words;
    for (auto const& list : m_positionals) {
        for (VALUE const& v : list) words.push_back(v.m_text);
    }
    return words;
}

bool ATCL_ARGS::is_option_specified_by_user(int argument) const {
    if (m_switches.count(argument) != 0 || m_options.count(argument) != 0) return true;
    for (size_t i = 0; i < m_positional_arguments.size(); ++i) {
        if (m_positional_arguments[i] == argument && !m_positionals[i].empty()) return true;
    }
    return false;
}

/*
 * Checks a tool command call against the declared arguments of its command and prints help from
 * the same declarations. The database looks up the command by the call's name; the command first
 * counts the words given, then lets its arguments, in order of position, verify or fill their own
 * place in the call. What goes wrong is recorded on the call, so one pass can gather several
 * errors and the result is read from the call's success flag. The database owns its commands: a
 * map finds them by name, and a vector keeps the order of creation and is used to delete them.
 */
#include "ddb/dcalc/dcalc_tool_command_db.h"

#include <algorithm>
#include <cstdio>

#include "ddb/dcalc/dcalc_tool_command_call.h"
#include "platform/msg/msg_internal_error.h"
#include "ddb/dcalc/dcalc_check.h"

#define DCALC_SOURCE_UNIT "ddb/dcalc/dcalc_tool_command_db"

namespace {

// Puts a line end after each value, the last included: max and min give "max\nmin\n". No values
// give an empty text.
std::string value_list(const std::vector<std::string>& values) {
    std::string list;
    for (const std::string& value : values) list += value + "\n";
    return list;
}
}  // namespace

// ---------------------------------------------------------------- DCALC_TOOL_COMMAND_ARG
DCALC_TOOL_COMMAND_ARG::DCALC_TOOL_COMMAND_ARG(const char* name, const char* help, const char* default_value) {
    // Checked before the assignment, because a std::string cannot be made from a null pointer.
    DCALC_CHECK(name != nullptr, "name != NULL");
    m_name = name;
    if (help != nullptr) m_help = help;
    // Only null leaves the argument required. An empty default still makes it optional, and a call
    // that omits it gets the empty text.
    if (default_value != nullptr) {
        m_default = default_value;
        m_required = false;
    }
}

// Each value is kept twice: the vector holds the order and repeats for messages, the set is what a
// call's word is verified against. Both must change together.
void DCALC_TOOL_COMMAND_ARG::add_argv(const char* value) {
    m_valid_values.emplace_back(value);
    m_valid_set.insert(value);
}

// Returns the flag of the whole call, so false can stem from an earlier argument or from the word
// count, not just from this argument.
bool DCALC_TOOL_COMMAND_ARG::pre_process_cmd(DCALC_TOOL_COMMAND_CALL& call) const {
    const int supplied = call.num_arguments();
    if (m_required) {
        // Arguments are positional: the one at index 1 is present only when the call has at least
        // two words.
        if (m_index < supplied) {
            if (!m_valid_values.empty()) call.verify_arg(m_index, m_valid_set);
        } else if (m_valid_values.empty()) {
            call.add_error("argument: %s is not optional", m_name.c_str());
        } else {
            call.add_error("argument: %s is not optional. must be one of the following...\n %s", m_name.c_str(),
                           value_list(m_valid_values).c_str());
        }
        return call.m_success;
    }
    if (m_index >= supplied) {
        call.set_argument(m_index, m_default.c_str());
        call.add_warning("argument: %s using default value", m_default.c_str());
    }
    // The count is asked for again rather than taken from `supplied`, so that a default just put
    // into the call is held against the valid values too.
    if (!m_valid_values.empty() && m_index < call.num_arguments()) call.verify_arg(m_index, m_valid_set);
    return call.m_success;
}

// ---------------------------------------------------------------- DCALC_TOOL_COMMAND
DCALC_TOOL_COMMAND::DCALC_TOOL_COMMAND(const char* name, const char* help) {
    if (name != nullptr) m_name = name;
    if (help != nullptr) m_help = help;
}

void DCALC_TOOL_COMMAND::add_argument(DCALC_TOOL_COMMAND_ARG arg) {
    // The size before the push is the new argument's position, so the order of these calls decides
    // which word of a call each argument reads. The push may move the stored arguments, which ends
    // references obtained from get_arg.
    arg.m_index = static_cast<int>(m_args.size());
    m_args.push_back(std::move(arg));
}

// Valid positions run from 0 to size - 1. The callers index m_args straight afterwards with no
// test of their own, so they count on report() not returning.
void DCALC_TOOL_COMMAND::check_index(int arg_i) const {
    if (arg_i < 0 || arg_i >= static_cast<int>(m_args.size())) {
        MSG_INTERNAL_ERROR::report("arg_i < (int)m_args.size()", "DCALC", DCALC_SOURCE_UNIT, __LINE__);
    }
}

const DCALC_TOOL_COMMAND_ARG& DCALC_TOOL_COMMAND::get_arg(int arg_i) const {
    check_index(arg_i);
    return m_args[static_cast<std::size_t>(arg_i)];
}

void DCALC_TOOL_COMMAND::set_default_argv(int arg_i, const char* value) {
    check_index(arg_i);
    // Null means the empty text here, unlike in the constructor, where it makes the argument
    // required.
    m_args[static_cast<std::size_t>(arg_i)].m_default = value == nullptr ? "" : value;
}

void DCALC_TOOL_COMMAND::add_argv(int arg_i, const std::vector<std::string>& values) {
    check_index(arg_i);
    for (const std::string& value : values) m_args[static_cast<std::size_t>(arg_i)].add_argv(value.c_str());
}

void DCALC_TOOL_COMMAND::set_argv(int arg_i, const std::vector<std::string>& values) {
    check_index(arg_i);
    DCALC_TOOL_COMMAND_ARG& arg = m_args[static_cast<std::size_t>(arg_i)];
    // Set and list are emptied together, else a removed value would still be accepted though no
    // longer listed. Empty `values` lift the restriction, since an argument without valid values
    // takes any word. `values` must not be the argument's own list, which is cleared before it is
    // read.
    arg.m_valid_set.clear(false, false);
    arg.m_valid_values.clear();
    add_argv(arg_i, values);
}

namespace {
// The optional words a command reads after its declared arguments, as the
// help shows them: " [<name>]" each, " [<name> ...]" for the last of a
// command that takes any number more.
std::string more_words(const std::vector<std::string>& more) {
    std::string words;
    for (std::size_t i = 0; i < more.size(); ++i) {
        if (more[i] == DCALC_TOOL_ANY_MORE) continue;
        const bool any = i + 1 < more.size() && more[i + 1] == DCALC_TOOL_ANY_MORE;
        words += " [<" + more[i] + ">" + (any ? " ...]" : "]");
    }
    // A marker standing first has no name before it to carry the dots, so it is shown here.
    if (!more.empty() && more.front() == DCALC_TOOL_ANY_MORE) words += " [...]";
    return words;
}
}  // namespace

void DCALC_TOOL_COMMAND::print_help() const {
    std::printf("\t%s: %s\narguments:\n", m_name.c_str(), m_help.c_str());
    for (const DCALC_TOOL_COMMAND_ARG& arg : m_args)
        std::printf("\t -%s: %s\n", arg.m_name.c_str(), arg.m_help.c_str());
    for (std::size_t i = 0; i < m_more.size(); ++i) {
        if (m_more[i] == DCALC_TOOL_ANY_MORE) continue;
        const bool any = i + 1 < m_more.size() && m_more[i + 1] == DCALC_TOOL_ANY_MORE;
        std::printf("\t -%s: (OPTIONAL)%s\n", m_more[i].c_str(), any ? " any number of them" : "");
    }
    std::printf("\n");
}

// The text begins with "; " because check_count appends it to its error. It is a literal, so the
// pointer stays valid, and "" rather than null lets it be printed without a test.
const char* dcalc_tool_another_timers_words(const std::string& command, const std::vector<std::string>& arguments) {
    if (command != "read_lib") return "";
    for (const std::string& argument : arguments) {
        if (argument == "-min" || argument == "-max")
            return "; read_lib reads one library a call and takes no -min or -max: two libraries that define the same "
                   "cells (an early and a late one) are read by one read_lib each, in either order, and the build "
                   "takes the maximum delays from the slower and the minimum ones from the faster";
    }
    return "";
}

bool DCALC_TOOL_COMMAND::check_count(DCALC_TOOL_COMMAND_CALL& call) const {
    if (!m_more.empty() && m_more.back() == DCALC_TOOL_ANY_MORE) return true;
    const std::size_t reads = m_args.size() + m_more.size();
    const std::size_t given = call.m_arguments.size();
    // Too few words pass here; the arguments themselves report or fill what is missing.
    if (given <= reads) return true;
    // "<name>" for a required argument, "[<name>]" for one with a default,
    // "<name>" for one the command reads itself.
    bool all_required = m_more.empty();
    std::string names;
    for (const DCALC_TOOL_COMMAND_ARG& arg : m_args) {
        names += (names.empty() ? "" : " ") + (arg.m_required ? "<" + arg.m_name + ">" : "[<" + arg.m_name + ">]");
        all_required = all_required && arg.m_required;
    }
    for (const std::string& name : m_more) names += (names.empty() ? "<" : " <") + name + ">";
    std::string left_over;
    for (std::size_t i = reads; i < given; ++i) left_over += (i == reads ? "" : " ") + call.m_arguments[i];
    const std::string takes = reads == 0
                                  ? std::string("takes no arguments")
                                  : std::string("takes ") + (all_required ? "" : "at most ") + std::to_string(reads) +
                                        (reads == 1 ? " argument (" : " arguments (") + names + ")";
    call.add_error("%s %s, given %zu; left over: %s%s", m_name.c_str(), takes.c_str(), given, left_over.c_str(),
                   dcalc_tool_another_timers_words(m_name, call.m_arguments));
    return false;
}

bool DCALC_TOOL_COMMAND::pre_process_cmd(DCALC_TOOL_COMMAND_CALL& call) const {
    if (call.m_name != m_name) {
        call.add_error("\tcommand (%s) should never be called by %s\n", m_name.c_str(), call.m_name.c_str());
        return call.m_success;
    }
    // Counted before the defaults fill the call.
    check_count(call);
    // Runs even when the count failed, so its error does not hide those of the arguments. Order
    // matters for defaults: with one word given and positions 1 and 2 defaulted, 1 is filled
    // before 2.
    for (const DCALC_TOOL_COMMAND_ARG& arg : m_args) arg.pre_process_cmd(call);
    return call.m_success;
}

// ---------------------------------------------------------------- DCALC_TOOL_COMMAND_DB
DCALC_TOOL_COMMAND_DB::~DCALC_TOOL_COMMAND_DB() {
    // Each command is in this vector once and so is deleted once; the map merely points to the
    // same objects. Pointers handed out by the database end with it.
    for (DCALC_TOOL_COMMAND* command : m_command_order) delete command;
}

DCALC_TOOL_COMMAND* DCALC_TOOL_COMMAND_DB::find(const char* command_name) const {
    // Tested first because the map's key is a std::string, which null cannot become.
    if (command_name == nullptr) return nullptr;
    const auto it = m_commands.find(command_name);
    return it == m_commands.end() ? nullptr : it->second;
}

DCALC_TOOL_COMMAND* DCALC_TOOL_COMMAND_DB::create_command(const char* command_name, const char* help) {
    if (command_name == nullptr || find(command_name) != nullptr) {
        MSG_INTERNAL_ERROR::report("!m_commands.exists(command_name)", "DCALC", DCALC_SOURCE_UNIT, __LINE__);
    }
    auto* command = new DCALC_TOOL_COMMAND(command_name, help);
    // The key is the name at creation. Changing m_name later would leave the command under its old
    // key, and its own name check would then refuse the calls that reach it.
    m_commands.insert_impl(command->m_name, command);
    m_command_order.push_back(command);
    return command;
}

DCALC_TOOL_COMMAND* DCALC_TOOL_COMMAND_DB::flow_control(const char* command_name, const char* help) {
    DCALC_TOOL_COMMAND* command = create_command(command_name, help);
    command->m_is_flow_control = true;
    return command;
}

DCALC_TOOL_COMMAND* DCALC_TOOL_COMMAND_DB::flow_control(const char* command_name, const char* help,
                                                        DCALC_TOOL_COMMAND_ARG arg) {
    DCALC_TOOL_COMMAND* command = flow_control(command_name, help);
    command->add_argument(std::move(arg));
    return command;
}

void DCALC_TOOL_COMMAND_DB::add_argument(const char* command_name, DCALC_TOOL_COMMAND_ARG arg) {
    DCALC_TOOL_COMMAND* command = find(command_name);
    if (command == nullptr)
        MSG_INTERNAL_ERROR::report("m_commands.exists(command_name)", "DCALC", DCALC_SOURCE_UNIT, __LINE__);
    command->add_argument(std::move(arg));
}

void DCALC_TOOL_COMMAND_DB::set_default_argv(const char* command_name, int arg_i, const char* value) {
    DCALC_TOOL_COMMAND* command = find(command_name);
    if (command == nullptr)
        MSG_INTERNAL_ERROR::report("m_commands.exists(command_name)", "DCALC", DCALC_SOURCE_UNIT, __LINE__);
    command->set_default_argv(arg_i, value);
}

void DCALC_TOOL_COMMAND_DB::set_valid_args(const char* command_name, int arg_i,
                                           const std::vector<std::string>& values) {
    // Sorts a copy, so an error lists the values in byte order, capitals before small letters,
    // whatever order the caller used.
    std::vector<std::string> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    DCALC_TOOL_COMMAND* command = find(command_name);
    if (command == nullptr) {
        MSG_INTERNAL_ERROR::report(std::string("Missing command: ") + (command_name == nullptr ? "" : command_name),
                                   "DCALC", DCALC_SOURCE_UNIT, __LINE__);
    }
    command->set_argv(arg_i, sorted);
}

const DCALC_TOOL_COMMAND* DCALC_TOOL_COMMAND_DB::get_command(const char* command_name) const {
    return find(command_name);
}

bool DCALC_TOOL_COMMAND_DB::is_flow_control(const DCALC_TOOL_COMMAND_CALL& call) const {
    const DCALC_TOOL_COMMAND* command = find(call.m_name.c_str());
    return command != nullptr && command->m_is_flow_control;
}

bool DCALC_TOOL_COMMAND_DB::pre_process_cmd(DCALC_TOOL_COMMAND_CALL& call) const {
    const DCALC_TOOL_COMMAND* command = find(call.m_name.c_str());
    // The call is left untouched, so a caller that must tell an unknown name from a failed check
    // can ask get_command.
    if (command == nullptr) return false;
    return command->pre_process_cmd(call);
}

void DCALC_TOOL_COMMAND_DB::print_help(const char* command_name) const {
    if (command_name != nullptr) {
        // An unknown name prints nothing.
        if (const DCALC_TOOL_COMMAND* command = find(command_name)) command->print_help();
        return;
    }
    // One entry per command in name order: the name with its arguments
    // ("<name>" required, "[<name>=default]" defaulted), then its help.
    std::vector<const DCALC_TOOL_COMMAND*> commands(m_command_order.begin(), m_command_order.end());
    // Sorts a copy of the pointers, leaving the order of creation as it was.
    std::sort(commands.begin(), commands.end(),
              [](const DCALC_TOOL_COMMAND* a, const DCALC_TOOL_COMMAND* b) { return a->m_name < b->m_name; });
    for (const DCALC_TOOL_COMMAND* command : commands) {
        std::string line = "\t\t-" + command->m_name;
        for (const DCALC_TOOL_COMMAND_ARG& arg : command->m_args) {
            line += arg.m_required
                        ? " <" + arg.m_name + ">"
                        : " [<" + arg.m_name + ">" + (arg.m_default.empty() ? "" : "=" + arg.m_default) + "]";
        }
        line += more_words(command->m_more);
        std::printf("%s\n", line.c_str());
        if (!command->m_help.empty()) std::printf("\t\t\t%s\n", command->m_help.c_str());
    }
}

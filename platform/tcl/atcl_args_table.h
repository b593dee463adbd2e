// The engine of the generated Tcl argument tables: everything that is the
// same for every package's `<module>_tcl_args_auto` unit, written once.
//
// Model
// -----
// A package's unit holds only constant data: the name table of its argument
// enumeration (value 0 the empty name, 1 to 3 "h", "help", "long_help", the
// package's names after them in ascending byte order), one argument table
// (ATCL_ARG_DEFINITION records, closed by {}) and one ATCL_CMD_DEFINITION
// per command, and one ATCL_AUTO_PACKAGE that ties them together. From that
// the engine gives, per package:
// - ATCL_AUTO_TRANSLATOR<PKG>: the exact map (a KTL_HASH of every name of
//   values 1 to end - 1), with get_argument_enum_by_string (end value for a
//   null or empty name, 0 when no name equals it), exists_argument_enum_by_string
//   and get_string_by_argument_enum (any value outside 1 to end - 1 is the
//   internal error "The calling function has passed an illegal <ENUM>").
// - ATCL_AUTO_COMMAND_TRANSLATOR<PKG, CMD>: the command's prefix map, built by
//   the rule of the generated tables: of the command's option names (not the
//   labels of its positional arguments) and "h", "help", "long_help", a text p
//   enters the map with the value of name n exactly when n is the only one of
//   those names that begins with p and p is shorter than n. So a full name is
//   never a prefix entry and a prefix that two names share is absent. The map
//   is resized for twice its entries before it is filled.
// - atcl_auto_get_command_argument_enum_by_string<PKG, CMD>: the command's
//   translation of a typed word: the exact value when the command accepts it
//   (1 to 3 and its own option names; positional labels never), otherwise the
//   prefix map's answer (end value for a null or empty word, 0 when absent).
// - ATCL_AUTO_MANAGER<PKG>: one ATCL_CMD per command index, built from the
//   definition on the first register_command and kept until exit.
// - atcl_auto_init_command<PKG, CMD>: the parsing entry of a command (a null
//   ATCL_ARGS is the internal error "args != 0").
// All of them are function-local singletons, built on first use inside a
// thread-safe one-time initialisation and only read afterwards.
//
// Usage: a package's `_tcl_args_auto` unit (names as its own system gives them)
//
//     namespace {
//     constexpr char const* s_names[] = {"", "h", "help", "long_help", ".kmsg", "types"};
//     }
//     ATCL_ARG_DEFINITION const katm_auto_read_message_file_args_def[] = {
//         {KATM_AUTO_ARG_TYPES, ATCL_ARG_ONE_VALUE, false, true},
//         {KATM_AUTO_ARG_KMSG, ATCL_ARG_ONE_VALUE, true, false},
//         {}};
//     extern ATCL_CMD_DEFINITION const katm_auto_read_message_file_cmd_def;
//     ATCL_CMD_DEFINITION const* const katm_auto_commands[] = {&katm_auto_read_message_file_cmd_def};
//     constexpr ATCL_AUTO_PACKAGE katm_auto_package{"KATM", "atm/katm/katm_tcl_args_auto",
//         "KATM_AUTO_ARGUMENT_ENUM", s_names, 6, katm_auto_commands, 1};
//
//     ATCL_AUTO_PACKAGE_FUNCTIONS(katm_auto_package, katm)
//     ATCL_AUTO_COMMAND(katm_auto_package, 0, katm, read_message_file, "database_manager", "read_message_file")
//
// The two macros define katm_auto_get_string_by_argument_enum,
// katm_auto_get_argument_enum_by_string, katm_auto_exists_argument_enum_by_string,
// and per command katm_auto_get_read_message_file_argument_enum_by_string,
// katm_auto_read_message_file_cmd_def and katm_init_read_message_file
// (ATCL_AUTO_OBJ_COMMAND: the same with Tcl_Obj words). Class names of the
// package are aliases: using KATM_AUTO_MANAGER = ATCL_AUTO_MANAGER<katm_auto_package>;
#pragma once

#include <tcl.h>

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "ktl/ktl_hash.h"
#include "platform/tcl/atcl_args.h"

using ATCL_AUTO_HASH = KTL_HASH<char const*, int, KTL_CSTR_OPS>;

// The constant description of one package's argument tables.
struct ATCL_AUTO_PACKAGE {
    char const* m_module_tag;                      // tag of internal-error reports: "KATM"
    char const* m_source_unit;                     // "atm/katm/katm_tcl_args_auto"
    char const* m_enum_name;                       // "KATM_AUTO_ARGUMENT_ENUM"
    char const* const* m_argument_names;           // by value; [0] is ""
    int m_argument_count;                          // number of names = the end value
    ATCL_CMD_DEFINITION const* const* m_commands;  // by command index
    int m_command_count;
};

// ---------------------------------------------------------------- shared, not per package
// The name of value `argument`; an illegal value is the package's internal error.
char const* atcl_auto_get_string_by_argument_enum(ATCL_AUTO_PACKAGE const& pkg, int argument);
// Fills the exact map: resize(0), then every name of values 1 to end - 1.
void atcl_auto_fill_exact_map(ATCL_AUTO_PACKAGE const& pkg, ATCL_AUTO_HASH& map);
// Computes the prefix entries of one command (rule in the overview), in the
// order of its names: "h", "help", "long_help", then its table's options.
std::vector<std::pair<std::string, int>> atcl_auto_command_prefixes(ATCL_AUTO_PACKAGE const& pkg, int command);
// Whether the command accepts `argument` by its exact name.
bool atcl_auto_command_accepts(ATCL_AUTO_PACKAGE const& pkg, int command, int argument);
// The command's definition; an index out of range is the package's internal error.
ATCL_CMD_DEFINITION const* atcl_auto_get_command_definition(ATCL_AUTO_PACKAGE const& pkg, int command);
// The internal error "args != 0" of a parsing entry.
[[noreturn]] void atcl_auto_report_null_args(ATCL_AUTO_PACKAGE const& pkg);

// ---------------------------------------------------------------- per package
template <ATCL_AUTO_PACKAGE const& PKG>
class ATCL_AUTO_TRANSLATOR {
  public:
    static ATCL_AUTO_TRANSLATOR const& get_instance() {
        static ATCL_AUTO_TRANSLATOR const s_instance;
        return s_instance;
    }
    // The name table of the enumeration, by value.
    static inline char const* const* const m_argument_enum_string_table = PKG.m_argument_names;

    char const* get_string_by_argument_enum(int argument) const {
        return atcl_auto_get_string_by_argument_enum(PKG, argument);
    }
    int get_argument_enum_by_string(char const* name) const {
        if (name == nullptr || *name == '\0') return PKG.m_argument_count;
        auto const pos = m_hash.find(name);
        return pos.m_node != nullptr ? pos.m_node->m_value : 0;
    }
    bool exists_argument_enum_by_string(char const* name) const {
        return name != nullptr && m_hash.find(name).m_node != nullptr;
    }
    ATCL_AUTO_HASH const& get_hash() const { return m_hash; }

  private:
    ATCL_AUTO_TRANSLATOR() { atcl_auto_fill_exact_map(PKG, m_hash); }
    ATCL_AUTO_HASH m_hash;
};

template <ATCL_AUTO_PACKAGE const& PKG, int CMD>
class ATCL_AUTO_COMMAND_TRANSLATOR {
  public:
    static ATCL_AUTO_COMMAND_TRANSLATOR const& get_instance() {
        static ATCL_AUTO_COMMAND_TRANSLATOR const s_instance;
        return s_instance;
    }
    int get_argument_enum_by_substring(char const* prefix) const {
        if (prefix == nullptr || *prefix == '\0') return PKG.m_argument_count;
        auto const pos = m_hash.find(prefix);
        return pos.m_node != nullptr ? pos.m_node->m_value : 0;
    }
    // The prefix entries, in the order they were stored.
    std::vector<std::pair<std::string, int>> const& get_entries() const { return m_entries; }
    ATCL_AUTO_HASH const& get_hash() const { return m_hash; }

  private:
    ATCL_AUTO_COMMAND_TRANSLATOR() : m_entries(atcl_auto_command_prefixes(PKG, CMD)) {
        m_hash.resize(static_cast<std::uint32_t>(2 * m_entries.size()));
        // The map keeps pointers to the key texts: m_entries is never changed again.
        for (auto const& entry : m_entries) m_hash[entry.first.c_str()] = entry.second;
    }
    std::vector<std::pair<std::string, int>> const m_entries;
    ATCL_AUTO_HASH m_hash;
};

template <ATCL_AUTO_PACKAGE const& PKG>
class ATCL_AUTO_MANAGER {
  public:
    static ATCL_AUTO_MANAGER& get_instance() {
        static ATCL_AUTO_MANAGER s_instance;
        return s_instance;
    }
    // The command of slot `index`, built from `definition` on the first call;
    // later definitions are ignored. An index outside the package's commands
    // is the package's internal error.
    ATCL_CMD* register_command(int index, ATCL_CMD_DEFINITION const* definition) {
        atcl_auto_get_command_definition(PKG, index);  // bounds check
        std::lock_guard<std::mutex> const lock(m_mutex);
        std::unique_ptr<ATCL_CMD>& slot = m_slots[static_cast<size_t>(index)];
        if (!slot) slot = std::make_unique<ATCL_CMD>(definition);
        return slot.get();
    }

  private:
    ATCL_AUTO_MANAGER() : m_slots(static_cast<size_t>(PKG.m_command_count)) {}
    std::mutex m_mutex;
    std::vector<std::unique_ptr<ATCL_CMD>> m_slots;
};

template <ATCL_AUTO_PACKAGE const& PKG, int CMD>
int atcl_auto_get_command_argument_enum_by_string(char const* word) {
    int const exact = ATCL_AUTO_TRANSLATOR<PKG>::get_instance().get_argument_enum_by_string(word);
    if (atcl_auto_command_accepts(PKG, CMD, exact)) return exact;
    return ATCL_AUTO_COMMAND_TRANSLATOR<PKG, CMD>::get_instance().get_argument_enum_by_substring(word);
}

template <ATCL_AUTO_PACKAGE const& PKG, int CMD, typename WORDS>
int atcl_auto_init_command(ATCL_ARGS* args, bool* stop, int argc, WORDS words) {
    if (args == nullptr) atcl_auto_report_null_args(PKG);
    ATCL_CMD* const cmd =
        ATCL_AUTO_MANAGER<PKG>::get_instance().register_command(CMD, atcl_auto_get_command_definition(PKG, CMD));
    return args->process_tcl_command_arguments(cmd, stop, argc, words);
}

// ---------------------------------------------------------------- the few lines per package
// <fp>_auto_get_string_by_argument_enum, <fp>_auto_get_argument_enum_by_string,
// <fp>_auto_exists_argument_enum_by_string.
#define ATCL_AUTO_PACKAGE_FUNCTIONS(PKG, fp)                                                    \
    char const* fp##_auto_get_string_by_argument_enum(int argument) {                           \
        return ATCL_AUTO_TRANSLATOR<PKG>::get_instance().get_string_by_argument_enum(argument); \
    }                                                                                           \
    int fp##_auto_get_argument_enum_by_string(char const* name) {                               \
        return ATCL_AUTO_TRANSLATOR<PKG>::get_instance().get_argument_enum_by_string(name);     \
    }                                                                                           \
    bool fp##_auto_exists_argument_enum_by_string(char const* name) {                           \
        return ATCL_AUTO_TRANSLATOR<PKG>::get_instance().exists_argument_enum_by_string(name);  \
    }

// Per command (index IDX, function stem `stem`, package short name and
// command name as texts): <fp>_auto_get_<stem>_argument_enum_by_string,
// <fp>_auto_<stem>_cmd_def (over <fp>_auto_<stem>_args_def) and
// <fp>_init_<stem> taking the words as strings.
#define ATCL_AUTO_COMMAND_COMMON(PKG, IDX, fp, stem, short_pkg, cmd_name)                                           \
    int fp##_auto_get_##stem##_argument_enum_by_string(char const* name) {                                          \
        return atcl_auto_get_command_argument_enum_by_string<PKG, IDX>(name);                                       \
    }                                                                                                               \
    ATCL_CMD_DEFINITION const fp##_auto_##stem##_cmd_def{                                                           \
        short_pkg, cmd_name, fp##_auto_get_string_by_argument_enum, fp##_auto_get_##stem##_argument_enum_by_string, \
        nullptr,   nullptr,  fp##_auto_##stem##_args_def,           nullptr,                                        \
        nullptr};

#define ATCL_AUTO_COMMAND(PKG, IDX, fp, stem, short_pkg, cmd_name)                   \
    ATCL_AUTO_COMMAND_COMMON(PKG, IDX, fp, stem, short_pkg, cmd_name)                \
    int fp##_init_##stem(ATCL_ARGS* args, bool* stop, int argc, char const** argv) { \
        return atcl_auto_init_command<PKG, IDX>(args, stop, argc, argv);             \
    }

// The same with the words as Tcl objects.
#define ATCL_AUTO_OBJ_COMMAND(PKG, IDX, fp, stem, short_pkg, cmd_name)                  \
    ATCL_AUTO_COMMAND_COMMON(PKG, IDX, fp, stem, short_pkg, cmd_name)                   \
    int fp##_init_##stem(ATCL_ARGS* args, bool* stop, int objc, Tcl_Obj* const* objv) { \
        return atcl_auto_init_command<PKG, IDX>(args, stop, objc, objv);                \
    }

// Message tables: a library's user messages as one X-macro data table.
//
// A module keeps its messages in <module>_msgs.def, one row per message:
//
//   CDB_RE_MSG(E, BAD_RE_INPUT, 20546, 3, "The routing element at location \"%1!s!\" ... /ECDB_RE_BAD_RE_INPUT")
//
// kind E (error), I (information) or W (warning), or a message-box kind of
// the dialogs, O (a box with OK), YN (a yes/no question) or YNC (a
// yes/no/cancel question), whose ids are not registered; the name; the id; the
// arguments of the message function MSG_<MODULE>::<kind>::<name>, one per text
// placeholder; the text. The arguments column is either the number of
// placeholders, all strings ("%1!s!" ..., passed as std::string), or a
// signature naming each argument's kind in order, S for a string and D for a
// 32-bit integer ("%1!d!"): D, SD, DS, DD, SDS.
// This header turns such a table into the message functions, the module's
// debug-message functions and the registration of its ids:
//
//   // <module>_msgs.h
//   namespace MSG_CDB_RE {
//   #define CDB_RE_MSG MSG_TABLE_DECLARE
//   #include "db/cdb_re/cdb_re_msgs.def"
//   #undef CDB_RE_MSG
//   MSG_TABLE_DECLARE_DEBUG_MSG
//   }
//
//   // <module>_msgs.cpp
//   namespace {
//   MEM_INITIALIZER s_mem_initializer("CDB_RE");
//   constexpr MSG_TABLE_ROW s_rows[] = {
//   #define CDB_RE_MSG MSG_TABLE_ROW_OF
//   #include "db/cdb_re/cdb_re_msgs.def"
//   #undef CDB_RE_MSG
//   };
//   MSG_TABLE_REGISTER(s_rows);   // s_msg_table (sorted ids) and its registrar
//   }
//   namespace MSG_CDB_RE {
//   #define CDB_RE_MSG MSG_TABLE_DEFINE
//   #include "db/cdb_re/cdb_re_msgs.def"
//   #undef CDB_RE_MSG
//   MSG_TABLE_DEFINE_DEBUG_MSG("CDB_RE")
//   }
//
// What the functions do:
// - an error function always builds its message: a new object of its kind
//   without report, the text filled from the table's text and the arguments,
//   the id set (through the virtual set_id);
// - an information or warning function first asks the default index
//   (MSG_INDEX::get_default_index()) whether the id is suppressed; a
//   suppressed message comes back as MSG_I_NULL / MSG_W_NULL, which posts
//   nothing and whose text is never built;
// - DEBUG_MSG(level, format, ...) and DEBUG_MSG(format, ...) build a debug
//   message filled printf-style and hand it the module tag and the level
//   (2 when none is given).
// The caller owns the returned object until it posts it (msg_post(MSG_POST*,
// MSG_REPORT*) posts and deletes it).
//
// Registration: the rows are sorted by id at compile time, a repeated id is a
// compile-time error, and one MSG_ID_REGISTRAR registers the ids with their
// kind codes (0 error, 1 information, 2 warning) while the library is loaded.
#pragma once

#include "platform/msg/msg.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstddef>
#include <string>
#include <type_traits>

// ---------------------------------------------------------------- function signatures
// The argument lists of the message functions by placeholder count.
#define MSG_TABLE_PARAMS_0
#define MSG_TABLE_PARAMS_1 std::string const& arg1
#define MSG_TABLE_PARAMS_2 MSG_TABLE_PARAMS_1, std::string const& arg2
#define MSG_TABLE_PARAMS_3 MSG_TABLE_PARAMS_2, std::string const& arg3
#define MSG_TABLE_PARAMS_4 MSG_TABLE_PARAMS_3, std::string const& arg4
#define MSG_TABLE_ARGS_0
#define MSG_TABLE_ARGS_1 , arg1
#define MSG_TABLE_ARGS_2 MSG_TABLE_ARGS_1, arg2
#define MSG_TABLE_ARGS_3 MSG_TABLE_ARGS_2, arg3
#define MSG_TABLE_ARGS_4 MSG_TABLE_ARGS_3, arg4
// Signatures with integer arguments.
#define MSG_TABLE_PARAMS_D int arg1
#define MSG_TABLE_PARAMS_SD std::string const &arg1, int arg2
#define MSG_TABLE_PARAMS_DS int arg1, std::string const &arg2
#define MSG_TABLE_PARAMS_DD int arg1, int arg2
#define MSG_TABLE_PARAMS_SDS std::string const &arg1, int arg2, std::string const &arg3
#define MSG_TABLE_ARGS_D MSG_TABLE_ARGS_1
#define MSG_TABLE_ARGS_SD MSG_TABLE_ARGS_2
#define MSG_TABLE_ARGS_DS MSG_TABLE_ARGS_2
#define MSG_TABLE_ARGS_DD MSG_TABLE_ARGS_2
#define MSG_TABLE_ARGS_SDS MSG_TABLE_ARGS_3

// A row as the declaration of its function, in the namespace of its kind.
#define MSG_TABLE_DECLARE(kind, name, id, args, text) \
    namespace kind {                                  \
    MSG_##kind* name(MSG_TABLE_PARAMS_##args);        \
    }

// A row as the definition of its function (inside the module's namespace).
#define MSG_TABLE_DEFINE(kind, name, id, args, text)                          \
    MSG_##kind* kind::name(MSG_TABLE_PARAMS_##args) {                         \
        return ::msg_table_build<MSG_##kind>(id, text MSG_TABLE_ARGS_##args); \
    }

// ---------------------------------------------------------------- building
// The null message of a suppressible kind; errors have none.
template <class MSG>
struct MSG_TABLE_NULL_OF {
    using type = void;
};
template <>
struct MSG_TABLE_NULL_OF<MSG_I> {
    using type = MSG_I_NULL;
};
template <>
struct MSG_TABLE_NULL_OF<MSG_W> {
    using type = MSG_W_NULL;
};

// An argument as the text's placeholder reads it.
inline const char* msg_table_vararg(std::string const& arg) { return arg.c_str(); }
inline int msg_table_vararg(int arg) { return arg; }

// A new message of kind MSG with `id`, its text filled from `text` and the
// arguments; the null message when the kind is suppressible and the id is
// suppressed.
template <class MSG, class... ARGS>
MSG* msg_table_build(unsigned id, const char* text, ARGS const&... args) {
    using NULL_MSG = typename MSG_TABLE_NULL_OF<MSG>::type;
    if constexpr (!std::is_void_v<NULL_MSG>) {
        if (MSG_INDEX::get_default_index().is_suppressed(id)) return new NULL_MSG;
    }
    MSG* msg = new MSG;
    msg->fill_args(text, ::msg_table_vararg(args)...);
    msg->set_id(id);
    return msg;
}

// A new debug message of `module_tag` at `level`, filled printf-style.
inline MSG_D* msg_table_debug_msg(const char* module_tag, MSG_D_LEVEL level, const char* format, va_list args) {
    auto* msg = new MSG_D;
    msg->fill_args(format, args);
    msg->set_module_and_level(module_tag, level);
    return msg;
}

#define MSG_TABLE_DECLARE_DEBUG_MSG                                                                     \
    __attribute__((format(printf, 2, 3))) MSG_D* DEBUG_MSG(MSG_D_LEVEL level, const char* format, ...); \
    __attribute__((format(printf, 1, 2))) MSG_D* DEBUG_MSG(const char* format, ...);

#define MSG_TABLE_DEFINE_DEBUG_MSG(MODULE_TAG)                                       \
    MSG_D* DEBUG_MSG(MSG_D_LEVEL level, const char* format, ...) {                   \
        va_list args;                                                                \
        va_start(args, format);                                                      \
        MSG_D* msg = ::msg_table_debug_msg(MODULE_TAG, level, format, args);         \
        va_end(args);                                                                \
        return msg;                                                                  \
    }                                                                                \
    MSG_D* DEBUG_MSG(const char* format, ...) {                                      \
        va_list args;                                                                \
        va_start(args, format);                                                      \
        MSG_D* msg = ::msg_table_debug_msg(MODULE_TAG, MSG_D_LEVEL_2, format, args); \
        va_end(args);                                                                \
        return msg;                                                                  \
    }

// ---------------------------------------------------------------- registration
struct MSG_TABLE_ROW {
    unsigned id;
    unsigned kind;  // MSG_KIND code
};

constexpr unsigned MSG_TABLE_KIND_E = MSG_KIND_ERROR;
constexpr unsigned MSG_TABLE_KIND_I = MSG_KIND_INFO;
constexpr unsigned MSG_TABLE_KIND_W = MSG_KIND_WARNING;

// A row as its (id, kind code) pair; the message-box kinds give no row.
#define MSG_TABLE_ROW_OF(kind, name, id, args, text) MSG_TABLE_ROW_OF_##kind(id)
#define MSG_TABLE_ROW_OF_E(id) MSG_TABLE_ROW{id, MSG_TABLE_KIND_E},
#define MSG_TABLE_ROW_OF_I(id) MSG_TABLE_ROW{id, MSG_TABLE_KIND_I},
#define MSG_TABLE_ROW_OF_W(id) MSG_TABLE_ROW{id, MSG_TABLE_KIND_W},
#define MSG_TABLE_ROW_OF_O(id)
#define MSG_TABLE_ROW_OF_YN(id)
#define MSG_TABLE_ROW_OF_YNC(id)

// A module's registration as the registrar got it: ascending ids and their kind codes.
struct MSG_TABLE_REGISTRATION {
    const unsigned* ids;
    const unsigned* kinds;
    size_t count;
};

template <size_t N>
struct MSG_TABLE_SORTED {
    std::array<unsigned, N> ids{};
    std::array<unsigned, N> kinds{};
    MSG_TABLE_REGISTRATION registration() const { return {ids.data(), kinds.data(), N}; }
};

// The rows in ascending order of id, as the registrar expects them.
template <size_t N>
constexpr MSG_TABLE_SORTED<N> msg_table_sort(const MSG_TABLE_ROW (&rows)[N]) {
    std::array<MSG_TABLE_ROW, N> sorted{};
    std::copy(rows, rows + N, sorted.begin());
    std::sort(sorted.begin(), sorted.end(), [](MSG_TABLE_ROW a, MSG_TABLE_ROW b) { return a.id < b.id; });
    MSG_TABLE_SORTED<N> table;
    for (size_t i = 0; i < N; ++i) {
        table.ids[i] = sorted[i].id;
        table.kinds[i] = sorted[i].kind;
    }
    return table;
}

template <size_t N>
constexpr bool msg_table_ids_unique(const MSG_TABLE_SORTED<N>& table) {
    for (size_t i = 1; i < N; ++i)
        if (table.ids[i - 1] == table.ids[i]) return false;
    return true;
}

// Sorts the rows, rejects a repeated id at compile time and registers the ids
// at load: defines s_msg_table (MSG_TABLE_SORTED) and s_msg_table_registrar.
#define MSG_TABLE_REGISTER(ROWS)                                                                     \
    constexpr auto s_msg_table = ::msg_table_sort(ROWS);                                             \
    static_assert(::msg_table_ids_unique(s_msg_table), "every message of the table has its own id"); \
    MSG_ID_REGISTRAR s_msg_table_registrar(s_msg_table.ids.data(), s_msg_table.kinds.data(), s_msg_table.ids.size())

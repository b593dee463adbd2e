// Debug output of the message service.
//
// Every library compiles its own `msg_vdebug_impl` (platform/msg/msg_vdebug_impl.h)
// that hands its module tag to `msg_local_vdebug` here:
//
//   msg_vdebug_impl(MSG_D_LEVEL_2, "Created atom %u", id);
//     -> msg_local_vdebug("CDB_ATOM", MSG_D_LEVEL_2, "Created atom %u", args)
//
// Which lines are written is decided by settings (platform/cfg/cfg.h):
// - `msg_debug_level` (int, default 0 = off): debug output of levels
//   1..msg_debug_level is on for every module;
// - `msg_debug_level_<MODULE_TAG>` (int) replaces it for that one module
//   (e.g. `msg_debug_level_TDB = 3`, or 0 to silence one module).
// Level 1 is the least verbose, 3 the most; level 0 is written whenever the
// service is initialised, level 4 only when the module's level is 4 or more
// (the device model's line streams use 0, 2 and 4). The levels are cached and
// re-read whenever the settings store changes, so tests may set them with
// cfg_set_value at any time.
//
// A written debug line goes to stderr (unless echo is off, msg_set_stderr_echo
// in platform/msg/msg.h) as "Debug [TAG:2]: text", and to a bounded debug
// capture (the newest 65536 lines) that tests read and clear.
//
// Debug output is on only while the message service is initialised: from the
// static initialisation of the platform library until its static destruction.
#pragma once

#include <cstdarg>
#include <string>
#include <vector>

enum MSG_D_LEVEL { MSG_D_LEVEL_0 = 0, MSG_D_LEVEL_1 = 1, MSG_D_LEVEL_2 = 2, MSG_D_LEVEL_3 = 3, MSG_D_LEVEL_4 = 4 };

// Writes one debug line, formatted printf-style, when debug output of `level`
// is on for `module_tag`.
void msg_local_vdebug(const char* module_tag, MSG_D_LEVEL level, const char* format, va_list args);
// Writes one debug line without testing the level (the caller has).
__attribute__((format(printf, 3, 4))) void msg_local_vdebug_no_checking_impl(const char* module_tag, MSG_D_LEVEL level,
                                                                             const char* format, ...);
// Whether the service is initialised and debug output of `level` is on for `module_tag`.
bool msg_local_debug_is_enabled(const char* module_tag, MSG_D_LEVEL level);
// The debug level in force for `module_tag` (0 when off).
int msg_local_debug_level(const char* module_tag);
// Whether the message service is initialised (see above).
bool msg_is_initialized();

// ---------------------------------------------------------------- the workaround banner
// Prints the four-line banner at level 2 under `module_tag` when *printed_flag
// is false, and sets the flag (an atomic exchange: one thread prints):
//   ****** HACK WARNING ******
//   \t<file>(<line>) contains a hack by <person> and is tracked by case <case>
//   \tDescription: <description>.
//   **** END HACK WARNING ****
// The flag is set even when level 2 is off, so each site prints at most once
// per process.
void msg_print_hack_warning(bool* printed_flag, const char* module_tag, const char* file, int line, const char* person,
                            unsigned long long tracking_case, const char* description);

// The banner with a printed flag of its own per call site. `file` is the
// system's unit name ("ddb/asmmdb/asmmdb_util"), not __FILE__.
#define MSG_HACK_WARNING(module_tag, file, person, tracking_case, description)                                         \
    do {                                                                                                               \
        static bool s_msg_hack_warning_printed = false;                                                                \
        msg_print_hack_warning(&s_msg_hack_warning_printed, (module_tag), (file), __LINE__, (person), (tracking_case), \
                               (description));                                                                         \
    } while (0)

// ---------------------------------------------------------------- debug capture (tests)
struct MSG_DEBUG_LINE {
    std::string module_tag;
    MSG_D_LEVEL level = MSG_D_LEVEL_2;
    std::string text;  // the formatted text, as given (no newline added)
};
std::vector<MSG_DEBUG_LINE> msg_debug_capture_lines();
void msg_debug_capture_clear();

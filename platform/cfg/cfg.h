// The settings service: named settings, read with a default at each read.
//
// Model
// -----
// One process-wide store maps a setting's name to its text value. Readers ask
// for a typed value and give the default that stands when the setting is
// absent or does not parse as the asked type:
//
//   if (cfg_is_on("tdb_debug_convert_latches", false)) ...
//   int const limit = cfg_get_int_value("dcalc_max_iterations", 20);
//
// Settings declared once as objects (`CFG_INI_BOOL` and friends) live in
// platform/cfg/cfg_ini.h.
//
// The store is a lazily created function-local singleton that is never
// destroyed, so it works inside any library's static initialisers (many
// settings are read at load) and inside static destructors at exit. On first
// use it is filled from the settings file that the environment variable
// `DD_SETTINGS_FILE` names, when that variable is set and not empty.
//
// Settings file format
// --------------------
//   # A comment line: its first non-blank character is '#'.
//   msg_debug_level = 2
//   tdb_dump_file   = "timing dump.txt"    # <- not a comment: kept in the value
//
// - UTF-8 text, one `name = value` per line; a UTF-8 byte-order mark at the
//   start of the file and CR of CRLF line ends are ignored.
// - Blank lines and comment lines (first non-blank character '#') are ignored.
//   There are no trailing comments: a '#' after the '=' belongs to the value.
// - The line is split at its first '='; white space around the name and the
//   value is trimmed. The value may be empty.
// - A value in double quotes keeps its inner text verbatim (spaces included);
//   the quotes are removed. There are no escapes.
// - Names are case-sensitive and contain no white space.
// - Later lines override earlier ones; a loaded file overrides values already
//   in the store.
// - A malformed line (no '=', empty name, name with white space, unterminated
//   quote, a NUL or other control byte other than tab) is reported on stderr
//   with the file and line number and skipped; the report quotes at most 200
//   bytes of the line, control bytes and bytes that are not UTF-8 as \xNN.
// - A file that cannot be read, that is not a regular file, or that holds a
//   line longer than 1 MiB is reported on stderr (naming the line) and none of
//   its settings is used; nothing crashes.
//
// Typed reads
// -----------
// - Booleans: on/off, true/false, yes/no, 1/0, case-insensitive.
// - Integers: optional sign and decimal digits, in the range of int.
// - Doubles: decimal or scientific notation ("2.5", "-1e-3").
// - A value that does not parse yields the default, and stderr gets one
//   warning line naming the key, and the file and line that set it (once per
//   key per process). An empty value
//   reads as absent for typed reads (the default, no warning).
//
// Thread safety: every function may be called from any thread; reads share a
// lock, writes take it exclusively.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// ---------------------------------------------------------------- reads
bool cfg_is_on(const char* name, bool default_value);

// The graphical shell's numbered settings, each over a named setting:
// 24 the flow runner (`kui_use_flow_runner`, off by default: the shell's
// work runs in its own process) and 17 the help icons
// (`kui_show_help_icons`, on by default).
enum CFG_SHELL_SETTING : int { CFG_SHELL_HELP_ICONS = 17, CFG_SHELL_FLOW_RUNNER = 24 };
// The value of a numbered setting; false for a number the shell has not.
bool cfg_is_on(CFG_SHELL_SETTING setting);
int cfg_get_int_value(const char* name, int default_value);
double cfg_get_double_value(const char* name, double default_value);
std::string cfg_get_string_value(const char* name, const char* default_value);
// The text value; empty when unset.
std::string cfg_get_value(const char* name);
bool cfg_has_value(const char* name);
// The names of the settings that begin with `prefix`, sorted.
std::vector<std::string> cfg_names_with_prefix(std::string_view prefix);
// A counter that changes on every write to the store, so that readers that
// cache derived values (the message service's debug levels) know when to
// re-read.
uint64_t cfg_generation();

// ---------------------------------------------------------------- writes (test API)
void cfg_set_value(const char* name, std::string const& value);
void cfg_clear_value(const char* name);
void cfg_clear_all();
// Loads a settings file into the store (format above). Returns false when the
// file cannot be read. `error` (may be null) receives the problems met: the
// reason the file could not be read, or one line per malformed line.
bool cfg_load_file(const char* path, std::string* error);
// Every problem that loading a settings file reported on stderr in this
// process (unreadable files, malformed lines), in order.
std::vector<std::string> cfg_reported_problems();
// Calls refresh() of every live setting object (platform/cfg/cfg_ini.h).
void cfg_refresh_all();

// ---------------------------------------------------------------- the user's settings file
// Writes out and closes the user's settings file. There is no user file
// here: each call is counted (cfg_user_ini_file_writes) for the tests.
void cfg_write_and_close_user_ini_file();
unsigned cfg_user_ini_file_writes();

// ---------------------------------------------------------------- parsing
enum class CFG_LINE_KIND { BLANK, COMMENT, SETTING, MALFORMED };

// One parsed line of a settings file: for SETTING its name and value, for
// MALFORMED the reason.
struct CFG_LINE {
    CFG_LINE_KIND kind = CFG_LINE_KIND::BLANK;
    std::string name;
    std::string value;
    std::string problem;
};
CFG_LINE cfg_parse_line(std::string_view line);

// Typed parsers of a value text; false (and *out untouched) when the text does
// not parse.
bool cfg_parse_bool(std::string_view text, bool* out);
bool cfg_parse_int(std::string_view text, int* out);
bool cfg_parse_double(std::string_view text, double* out);

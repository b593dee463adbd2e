// The common header of the delay calculation: every unit of libdelay_calc
// includes it.
//
// What it holds
// -------------
// - The library's switches: settings read once when the library is loaded
//   (dcalc_enable_parasitic_report, dcalc_debug_mode_level, ...) and read back
//   by the functions below without a lock; only the debug-functions flag
//   (enable_debug_functions) and the setting object of
//   dcalc_enable_detailed_timing_flow change later.
// - Two shared debug files in the working directory, each behind its own
//   mutex: the delay dump "dcalc_delay_dump_%04d.txt" (while
//   dcalc_debug_mode_level is at least 1) and the extrapolation dump
//   "dcalc_extrapolate_dump_%04d.txt" (while extrapolations or negative
//   delays are tracked). Each is created under the first free number on first
//   use and stays open to the end of the process. A writer takes the file,
//   writes its record whole and gives it back, also when the file is null:
//
//       if (FILE* f = get_dcalc_debug_file_exclusive()) fprintf(f, "...\n");
//       release_dcalc_debug_file();
//
//   No writer holds both files at once.
// - The symbol namespace "BCM" of block-model attribute and mode names.
// - A tolerant comparison of doubles whose tolerance scales with the binary
//   exponent of the larger operand.
// - String helpers: tokenizers (plain, with excluded bracketed runs, of
//   bracketed groups), replace, trim, print, join and number texts, and the
//   parts of a parasitic node name as the netlist spells them.
// - The name tables of pin, timing, waveform, special-port, carry-skip and
//   unateness types.
//
// Internal errors of the common unit carry module "DCALC" and unit
// "ddb/dcalc/dcalc_bcm_timing_common".
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "ddb/dcalc/dcalc_fwd.h"
#include "platform/cfg/cfg.h"
#include "platform/ksym/ksym.h"

// ---------------------------------------------------------------- switches
bool is_parasitic_report_enabled();
bool is_detailed_parasitic_report_enabled();
// The current value of the setting object of dcalc_enable_detailed_timing_flow.
bool is_detailed_timing_arcs_enabled();
bool print_build_time_warnings();
// Turns the debug-functions flag on for the rest of the process.
void enable_debug_functions();
bool are_debug_functions_enabled();
bool enable_strict_timing_checks();
bool enable_SPEF_timing_checks();
bool use_build_time_pi_models_only();
bool enable_check_on_table_monotonicity();
bool enable_primetime_mode();
bool bypass_ie_on_timing_checks();
bool is_profiling_enabled();
bool track_extrapolations();
bool track_negative_delays();

// Whether dcalc_debug_mode_level, as a signed 8-bit level, is at least `level`.
bool is_debug_dump_level_enabled(DEBUG_DUMP_LEVEL_ENUM level);

// Whether the parasitic-net builders may accept inconsistent SPEF data for
// the net: in primetime mode, when timing-check errors are bypassed, or for
// the transceiver nets while dcalc_allow_hssi_spef_inconsistency is on (that
// case prints the workaround banner once).
bool allow_spef_inconsistencies(std::string_view net_name);

// The namespace of block-model attribute and mode names ("BCM").
KSYM bcm_namespace();

// ---------------------------------------------------------------- debug files
// Each takes its file's mutex and returns with it held, whatever it returns:
// the open file, or null when its switches are off or it cannot be created.
std::FILE* get_dcalc_debug_file_exclusive();
void release_dcalc_debug_file();
std::FILE* get_dcalc_extrapolations_file_exclusive();
void release_dcalc_extrapolations_file();

// Whether the file can be opened for reading.
bool file_exists(const std::string& path);

// ---------------------------------------------------------------- comparison
// -1, 0 or 1: x1 below, equal to or above x2, where values closer than
// relative_error * 2^e compare equal (e the binary exponent of the operand of
// larger magnitude, as frexp gives it).
int gen_compare_with_specified_relative_error(double x1, double x2, double relative_error);

// ---------------------------------------------------------------- strings
// Appends the non-empty runs between delimiters, from `start` on.
template <typename CHAR>
void tokenize(const std::basic_string<CHAR>& text, std::vector<std::basic_string<CHAR>>& tokens, CHAR delimiter,
              typename std::basic_string<CHAR>::size_type start = 0) {
    using STRING = std::basic_string<CHAR>;
    typename STRING::size_type begin = text.find_first_not_of(delimiter, start);
    while (begin != STRING::npos) {
        const typename STRING::size_type end = text.find(delimiter, begin);
        if (end == STRING::npos) {
            tokens.push_back(text.substr(begin));
            return;
        }
        tokens.push_back(text.substr(begin, end - begin));
        begin = text.find_first_not_of(delimiter, end);
    }
}

// Appends the pieces between the delimiters that are not inside an
// open/close run; empty pieces count (empty text gives one empty token).
void tokenize_w_exclusions(const std::string& text, std::vector<std::string>& tokens, char delimiter, char open,
                           char close);

// Appends the text inside each outermost open/close group (nested groups
// included); an unclosed group is an internal error.
void tokenize_braces(const std::string& text, std::vector<std::string>& tokens, char open, char close);

// Replaces the first occurrence of `from` by `to`; false, text unchanged,
// when there is none.
bool replace_sub_string(std::string& text, const std::string& from, const std::string& to);

// Removes trailing, then leading ' ' characters (tabs stay).
void trim(std::string& text);

// Writes each line and a line feed to the file (replacing it); false when it
// cannot be written whole (DCALC_OUTPUT_FILE). With a null name each line goes to standard output as
// "\t<line>\n".
bool print(const std::vector<std::string>& lines, const char* file_name);
// Writes each line and a line feed to the stream, or as "\t<line>\n" to
// standard output when the stream is null.
bool print(const std::vector<std::string>& lines, std::FILE* stream);

// Every item followed by the separator ("a,b," for a and b).
std::string to_string(const std::vector<std::string>& items, char separator);

std::string stringify(int value);     // "%d"
std::string stringify(double value);  // "%0.4e"

// Parasitic node names as the SPEF reader writes them into its tree: '/'
// divides the hierarchy, ':' delimits a pin (or an inner node's number) and
// '[' ']' delimit a bus bit, whatever the file declared; a backslash makes
// the character after it part of the name: u1\/x:A is pin A of the instance
// that the netlist names u1/x (in Verilog the escaped identifier `\u1/x `).
//
// The position of the first pin delimiter of `node` at or after `from` (a
// ':' that no backslash escapes; `from` starts a part of the name), npos
// when there is none.
std::size_t find_parasitic_pin_delimiter(std::string_view node, std::size_t from = 0);
// Appends `name` to `out` as the netlist spells it: each escape dropped, the
// character it escapes kept (u2\[3\] is u2[3]).
void append_netlist_name(std::string_view name, std::string& out);
// A name as a message quotes it (msg_quoted_name): whole up to 200 bytes,
// else its first 200 bytes followed by "... (N bytes)", so that a huge name
// (a generated design's, a damaged file's) leaves the message readable.
std::string dcalc_quoted_name(std::string_view name);

// ---------------------------------------------------------------- name tables
// "internal" (in any case) is a wire; other names are exact. A null or
// unknown name is an internal error.
DCALC_PIN_TYPE_ENUM get_pin_type(const char* name);
// Whether get_pin_type knows the name.
bool is_pin_type(const char* name);
const char* get_pin_type_str(DCALC_PIN_TYPE_ENUM type);
const char* get_timing_type_string(DCALC_TIMING_TYPE_ENUM type);
DCALC_TIMING_TYPE_ENUM get_timing_type_from_string(const char* text);
const char* get_waveform_string(DCALC_WAVEFORM_TYPE_ENUM type);
const char* get_special_port_type_string(DCALC_SPECIAL_PORT_TYPE_ENUM type);
DCALC_SPECIAL_PORT_TYPE_ENUM get_special_port_type_from_string(const char* text);
// DCALC_CARRY_SKIP_INVALID for an unknown name; the caller reports it.
DCALC_CARRY_SKIP_TYPE_ENUM get_carry_skip_type_from_string(const char* text);
DCALC_UNATENESS_ENUM get_unateness_enum_from_input(const char* text);

// ---------------------------------------------------------------- per-unit settings
// The overrides of the timing database's model choice, read once per unit
// when the library is loaded.
static const std::string s_dcalc_override_timing_model_family = cfg_get_value("dcalc_override_timing_model_family");
static const std::string s_dcalc_override_timing_corner_family = cfg_get_value("dcalc_override_timing_corner_family");
static const std::string s_dcalc_override_timing_model_device = cfg_get_value("dcalc_override_timing_model_device");
static const bool s_dcalc_use_jd_models_for_br = cfg_is_on("dcalc_use_jd_models_for_br", true);

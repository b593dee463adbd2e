// The switches, debug files, comparison, string helpers and name tables of
// the delay calculation (see dcalc_bcm_timing_common.h).
#include "ddb/dcalc/dcalc_bcm_timing_common.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "ddb/dcalc/dcalc_output_file.h"
#include "platform/cfg/cfg_ini.h"
#include "platform/fio/fio_file_system.h"
#include "platform/gen/gen_string.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg_debug.h"
#include "ddb/dcalc/dcalc_check.h"
#include "platform/thr/thr.h"
#include "platform/msg/msg_read_error.h"
#include "platform/zoltra/zoltra_fmt.h"
#include "tsm/tdb/tdb_fsa_sys.h"

#define DCALC_SOURCE_UNIT "ddb/dcalc/dcalc_bcm_timing_common"

namespace {

// Built when the library is loaded, in this order.
MEM_INITIALIZER s_mem_initializer("DCALC");
CFG_INI_BOOL s_enable_detailed_timing_arcs("dcalc_enable_detailed_timing_flow", false);
bool s_debug_functions_enabled = cfg_is_on("dcalc_enable_debug_functions", false);
const std::int8_t s_debug_mode_level = static_cast<std::int8_t>(cfg_get_int_value("dcalc_debug_mode_level", 0));
const bool s_extrapolate_mode = cfg_is_on("dcalc_extrapolate_mode", false);
const bool s_force_negative_transitions_to_zero =
    cfg_is_on("dcalc_force_negative_transitions_to_zero_and_print_debug_warning", false);
const bool s_bypass_ie_on_timing_checks = cfg_is_on("bypass_ie_on_timing_checks", false);
const bool s_enable_strict_timing_checks = cfg_is_on("enable_strict_timing_checks", false);
const bool s_enable_primetime_mode = cfg_is_on("dcalc_enable_primetime_mode", false);
const bool s_enable_check_on_table_monotonicity = cfg_is_on("dcalc_enable_check_on_table_monotonicity", false);
const bool s_enable_profiling = cfg_is_on("dcalc_enable_profiling", false);
const bool s_allow_hssi_spef_inconsistency = cfg_is_on("dcalc_allow_hssi_spef_inconsistency", true);
const bool s_print_build_time_warnings = cfg_is_on("dcalc_print_build_time_warnings", false);
const bool s_enable_parasitic_report = cfg_is_on("dcalc_enable_parasitic_report", true);
const bool s_enable_detailed_parasitic_report = cfg_is_on("dcalc_enable_detailed_parasitic_report", false);
const bool s_enable_spef_timing_checks = cfg_is_on("enable_SPEF_timing_checks", true);
const bool s_use_build_time_pi_models_only = cfg_is_on("dcalc_use_build_time_pi_models_only", false);

const KSYM s_bcm_namespace = KSYM::use_namespace("BCM");

// A platform mutex that lives from load to exit.
struct MUTEX {
    THR_MUTEX* m_mutex = thr_mutex_create();
    ~MUTEX() { thr_mutex_destroy(m_mutex); }
};
MUTEX s_debug_file_mutex;
MUTEX s_extrapolations_file_mutex;

// Created on first use, never closed.
std::FILE* s_debug_file = nullptr;
std::FILE* s_extrapolations_file = nullptr;

const TDB_FSA<DCALC_PIN_TYPE_ENUM> s_pin_fsa(DCALC_PIN_TYPE_ILLEGAL, "illegal_pin",
                                             {{DCALC_PIN_TYPE_INPUT, "input"},
                                              {DCALC_PIN_TYPE_OUTPUT, "output"},
                                              {DCALC_PIN_TYPE_INOUT, "inout"},
                                              {DCALC_PIN_TYPE_WIRE, "wire"}});

// Creates the first "<pattern with %04d>" of the working directory that
// cannot be opened for reading; null when it cannot be created.
std::FILE* create_first_free_file(const char* pattern) {
    for (int n = 0;; ++n) {
        const std::string name = ZOLTRA::fmt_sprintf(pattern, n);
        if (std::FILE* existing = FIO_FILE_SYSTEM::fopen(name, "rb")) {
            std::fclose(existing);
            continue;
        }
        return FIO_FILE_SYSTEM::fopen(name, "wb");
    }
}

}  // namespace

// ---------------------------------------------------------------- switches
bool is_parasitic_report_enabled() { return s_enable_parasitic_report; }
bool is_detailed_parasitic_report_enabled() { return s_enable_detailed_parasitic_report; }
bool is_detailed_timing_arcs_enabled() { return s_enable_detailed_timing_arcs.m_value; }
bool print_build_time_warnings() { return s_print_build_time_warnings; }
void enable_debug_functions() { s_debug_functions_enabled = true; }
bool are_debug_functions_enabled() { return s_debug_functions_enabled; }
bool enable_strict_timing_checks() { return s_enable_strict_timing_checks; }
bool enable_SPEF_timing_checks() { return s_enable_spef_timing_checks; }
bool use_build_time_pi_models_only() { return s_use_build_time_pi_models_only; }
bool enable_check_on_table_monotonicity() { return s_enable_check_on_table_monotonicity; }
bool enable_primetime_mode() { return s_enable_primetime_mode; }
bool bypass_ie_on_timing_checks() { return s_bypass_ie_on_timing_checks; }
bool is_profiling_enabled() { return s_enable_profiling; }
bool track_extrapolations() { return s_extrapolate_mode; }
bool track_negative_delays() { return s_force_negative_transitions_to_zero; }

bool is_debug_dump_level_enabled(DEBUG_DUMP_LEVEL_ENUM level) {
    return s_debug_mode_level >= static_cast<std::int8_t>(level);
}

bool allow_spef_inconsistencies(std::string_view net_name) {
    if (s_enable_primetime_mode) return true;
    if (s_bypass_ie_on_timing_checks) return true;
    if (!s_allow_hssi_spef_inconsistency) return false;
    static constexpr std::string_view transceiver_prefixes[] = {"hssi_tile/", "maib_ss_lib", "hssi_mid_cap",
                                                                "hssi_filler_1lab", "hssi_filler_dl"};
    bool transceiver_net = false;
    for (std::string_view prefix : transceiver_prefixes)
        transceiver_net = transceiver_net || net_name.starts_with(prefix);
    if (!transceiver_net) return false;
    MSG_HACK_WARNING("DCALC", DCALC_SOURCE_UNIT, "the delay-calculation team", 193030,
                     "Allowing for inconsistencies in HSSI SPEF data");
    return true;
}

KSYM bcm_namespace() { return s_bcm_namespace; }

// ---------------------------------------------------------------- debug files
std::FILE* get_dcalc_debug_file_exclusive() {
    thr_mutex_lock(s_debug_file_mutex.m_mutex);
    if (s_debug_mode_level < DEBUG_DUMP_LEVEL_FILE || s_debug_file != nullptr) return s_debug_file;
    s_debug_file = create_first_free_file("dcalc_delay_dump_%04d.txt");
    return s_debug_file;
}

void release_dcalc_debug_file() { thr_mutex_unlock(s_debug_file_mutex.m_mutex); }

std::FILE* get_dcalc_extrapolations_file_exclusive() {
    thr_mutex_lock(s_extrapolations_file_mutex.m_mutex);
    if ((!track_extrapolations() && !track_negative_delays()) || s_extrapolations_file != nullptr) {
        return s_extrapolations_file;
    }
    s_extrapolations_file = create_first_free_file("dcalc_extrapolate_dump_%04d.txt");
    return s_extrapolations_file;
}

void release_dcalc_extrapolations_file() { thr_mutex_unlock(s_extrapolations_file_mutex.m_mutex); }

bool file_exists(const std::string& path) {
    std::FILE* file = FIO_FILE_SYSTEM::fopen(path, "rb");
    if (file == nullptr) return false;
    std::fclose(file);
    return true;
}

// ---------------------------------------------------------------- comparison
int gen_compare_with_specified_relative_error(double x1, double x2, double relative_error) {
    int exponent = 0;
    std::frexp(std::fabs(x1) > std::fabs(x2) ? x1 : x2, &exponent);
    const double tolerance = std::ldexp(relative_error, exponent);
    const double difference = x1 - x2;
    if (difference > tolerance) return 1;
    if (difference < -tolerance) return -1;
    return 0;
}

// ---------------------------------------------------------------- strings
void tokenize_w_exclusions(const std::string& text, std::vector<std::string>& tokens, char delimiter, char open,
                           char close) {
    int depth = 0;
    std::string::size_type piece_begin = 0;
    for (std::string::size_type i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == open) {
            ++depth;
        } else if (c == close) {
            --depth;
        } else if (c == delimiter && depth < 1) {
            tokens.push_back(text.substr(piece_begin, i - piece_begin));
            piece_begin = i + 1;
        }
    }
    tokens.push_back(text.substr(piece_begin));
}

void tokenize_braces(const std::string& text, std::vector<std::string>& tokens, char open, char close) {
    const char brackets[] = {open, close, '\0'};
    std::string::size_type p = 0;
    while ((p = text.find(open, p)) != std::string::npos) {
        const std::string::size_type group_begin = p + 1;
        std::string::size_type q = group_begin;
        int depth = 1;
        for (;;) {
            q = text.find_first_of(brackets, q);
            if (q == std::string::npos) {
                DCALC_FAIL(ZOLTRA::fmt_sprintf("Mismatched brackets in string %s", text));
            }
            if (text[q] == open) {
                ++depth;
            } else if (--depth == 0) {
                break;
            }
            ++q;
        }
        tokens.push_back(text.substr(group_begin, q - group_begin));
        p = q;
    }
}

bool replace_sub_string(std::string& text, const std::string& from, const std::string& to) {
    const std::string::size_type at = text.find(from);
    if (at == std::string::npos) return false;
    text.replace(at, from.size(), to);
    return true;
}

void trim(std::string& text) {
    const std::string::size_type last = text.find_last_not_of(' ');
    if (last == std::string::npos) {
        text.clear();
        return;
    }
    text.erase(last + 1);
    text.erase(0, text.find_first_not_of(' '));
}

bool print(const std::vector<std::string>& lines, const char* file_name) {
    if (file_name == nullptr) return print(lines, static_cast<std::FILE*>(nullptr));
    return dcalc_write_output_file(file_name, nullptr, [&](std::FILE* file) {
        for (const std::string& line : lines) std::fprintf(file, "%s\n", line.c_str());
    });
}

bool print(const std::vector<std::string>& lines, std::FILE* stream) {
    for (const std::string& line : lines) {
        if (stream == nullptr) {
            std::printf("\t%s\n", line.c_str());
        } else {
            std::fprintf(stream, "%s\n", line.c_str());
        }
    }
    return true;
}

std::string to_string(const std::vector<std::string>& items, char separator) {
    std::string joined;
    for (const std::string& item : items) {
        joined += item;
        joined += separator;
    }
    return joined;
}

std::string stringify(int value) { return ZOLTRA::fmt_sprintf("%d", value); }
std::string stringify(double value) { return ZOLTRA::fmt_sprintf("%0.4e", value); }

std::size_t find_parasitic_pin_delimiter(std::string_view node, std::size_t from) {
    for (std::size_t i = from; i < node.size(); ++i) {
        if (node[i] == '\\')
            ++i;
        else if (node[i] == ':')
            return i;
    }
    return std::string_view::npos;
}

void append_netlist_name(std::string_view name, std::string& out) {
    std::size_t begin = 0;
    for (std::size_t escape = name.find('\\'); escape != std::string_view::npos; escape = name.find('\\', begin)) {
        out.append(name.substr(begin, escape - begin));
        begin = escape + 1;
        // The escaped character, a backslash too, is part of the name.
        if (begin < name.size()) out += name[begin++];
    }
    out.append(name.substr(begin));
}

std::string dcalc_quoted_name(std::string_view name) { return msg_quoted_name(name); }

// ---------------------------------------------------------------- name tables
DCALC_PIN_TYPE_ENUM get_pin_type(const char* name) {
    if (name == nullptr) DCALC_FAIL("PIN TYPE IS NOT DEFINED");
    const char* looked_up = gen_stricmp(name, "internal") == 0 ? "wire" : name;
    const DCALC_PIN_TYPE_ENUM type = s_pin_fsa.lookup_enum(looked_up);
    if (type == DCALC_PIN_TYPE_ILLEGAL) {
        DCALC_FAIL(ZOLTRA::fmt_sprintf("UNDEFINED PIN MAPPING FOUND, PIN STRING: %s", looked_up));
    }
    return type;
}

bool is_pin_type(const char* name) {
    return gen_stricmp(name, "internal") == 0 || s_pin_fsa.lookup_enum(name) != DCALC_PIN_TYPE_ILLEGAL;
}

const char* get_pin_type_str(DCALC_PIN_TYPE_ENUM type) {
    if (static_cast<std::uint8_t>(type) == DCALC_PIN_TYPE_ILLEGAL) DCALC_FAIL("PIN_TYPE IS NOT DEFINED");
    return s_pin_fsa.lookup_string(type);
}

namespace {

// The timing types by value, and whether the text reader accepts each name.
struct TIMING_TYPE_NAME {
    const char* name;
    bool accepted;
};
constexpr TIMING_TYPE_NAME s_timing_type_names[] = {
    {"COMBINATIONAL", true},
    {"NET_RC", true},
    {"TCO", true},
    {"TRANSPARENT_TDQ", false},
    {"SETUP_HOLD", true},
    {"RECOVERY_REMOVAL", true},
    {"CLEAR", true},
    {"PRESET", true},
    {"MINIMUM_PERIOD", true},
    {"MIN_PULSE_WIDTH", true},
    {"HIGH_PULSE_WIDTH", false},
    {"LOW_PULSE_WIDTH", false},
};
constexpr const char* s_special_port_type_names[] = {"PRESERVE", "DONT_TOUCH", "RETIMER", "PULSE_PORT", "CARRY_SKIP"};
constexpr const char* s_carry_skip_type_names[] = {"BOT_CIN", "CIN_BUFF", "TOP_POUT"};
constexpr const char* s_unateness_names[] = {"POS_UNATE", "NEG_UNATE", "NON_UNATE"};

// The index of `text` in `names`, or -1 (a null text matches nothing).
template <std::size_t N>
int index_of(const char* const (&names)[N], const char* text) {
    if (text == nullptr) return -1;
    for (std::size_t i = 0; i < N; ++i) {
        if (gen_strcmp(names[i], text) == 0) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace

const char* get_timing_type_string(DCALC_TIMING_TYPE_ENUM type) {
    const std::uint8_t value = type;
    return value < std::size(s_timing_type_names) ? s_timing_type_names[value].name : "INVALID";
}

DCALC_TIMING_TYPE_ENUM get_timing_type_from_string(const char* text) {
    for (std::size_t i = 0; text != nullptr && i < std::size(s_timing_type_names); ++i) {
        if (s_timing_type_names[i].accepted && gen_strcmp(s_timing_type_names[i].name, text) == 0) {
            return static_cast<DCALC_TIMING_TYPE_ENUM>(i);
        }
    }
    DCALC_FAIL(ZOLTRA::fmt_sprintf("UNKNOWN TIMING TYPE: %s", text == nullptr ? "" : text));
}

const char* get_waveform_string(DCALC_WAVEFORM_TYPE_ENUM type) {
    switch (static_cast<std::uint8_t>(type)) {
        case DCALC_RISE:
            return "RISE";
        case DCALC_FALL:
            return "FALL";
    }
    DCALC_FAIL("UNKNOWN WAVEFORM TYPE");
}

const char* get_special_port_type_string(DCALC_SPECIAL_PORT_TYPE_ENUM type) {
    const std::uint8_t value = type;
    if (value >= std::size(s_special_port_type_names)) DCALC_FAIL("INVALID SPECIAL PORT TYPE");
    return s_special_port_type_names[value];
}

DCALC_SPECIAL_PORT_TYPE_ENUM get_special_port_type_from_string(const char* text) {
    const int index = index_of(s_special_port_type_names, text);
    if (index < 0) DCALC_FAIL("INVALID SPECIAL PORT TYPE");
    return static_cast<DCALC_SPECIAL_PORT_TYPE_ENUM>(index);
}

DCALC_CARRY_SKIP_TYPE_ENUM get_carry_skip_type_from_string(const char* text) {
    const int index = index_of(s_carry_skip_type_names, text);
    return index < 0 ? DCALC_CARRY_SKIP_INVALID : static_cast<DCALC_CARRY_SKIP_TYPE_ENUM>(index);
}

DCALC_UNATENESS_ENUM get_unateness_enum_from_input(const char* text) {
    const int index = index_of(s_unateness_names, text);
    if (index < 0) {
        DCALC_FAIL(ZOLTRA::fmt_sprintf("unknown unateness string: %s, choices are: POS_UNATE, NEG_UNATE, NON_UNATE",
                                       text == nullptr ? "" : text));
    }
    return static_cast<DCALC_UNATENESS_ENUM>(index);
}

// Forward declarations, enumerations and small types of the delay
// calculation (libdelay_calc). Headers that only name these classes include
// this file; include the class's own header to use it.
#pragma once

#include <cstdint>

// ---------------------------------------------------------------- enumerations
// The analysis side and the transition of every value: a four-value record
// is indexed min/max * 2 + rise/fall.
enum DCALC_MIN_MAX_ENUM : std::uint8_t { DCALC_MIN = 0, DCALC_MAX = 1 };
enum DCALC_WAVEFORM_TYPE_ENUM : std::uint8_t { DCALC_RISE = 0, DCALC_FALL = 1 };

// What a delay value of an edge or pin slot gives: the delay (or the
// constraint of a check), the output transition, the two receiver
// capacitances, the output current; ordered as signed values, invalid first.
enum DCALC_DELAY_COMPONENT_ENUM : std::int8_t {
    DELAY_COMPONENT_INVALID = -1,
    DELAY_COMPONENT_DELAY = 0,
    DELAY_COMPONENT_SLEW = 1,
    DELAY_COMPONENT_RECEIVER_CAP1 = 2,
    DELAY_COMPONENT_RECEIVER_CAP2 = 3,
    DELAY_COMPONENT_OUTPUT_CURRENT = 4,
};

// Pin directions of block models; DCALC_PIN_TYPE_ILLEGAL has no name of its
// own ("illegal_pin" is what failed lookups return).
enum DCALC_PIN_TYPE_ENUM : std::uint8_t {
    DCALC_PIN_TYPE_INPUT = 0,
    DCALC_PIN_TYPE_OUTPUT = 1,
    DCALC_PIN_TYPE_INOUT = 2,
    DCALC_PIN_TYPE_WIRE = 3,
    DCALC_PIN_TYPE_ILLEGAL = 4,
};

// The temperature a name outside the temperature table reads as; it prints
// as "DCALC_INVALID_TEMPERATURE".
inline constexpr std::int32_t DCALC_INVALID_TEMPERATURE = 2147483647;

// The kinds of timing arcs.
enum DCALC_TIMING_TYPE_ENUM : std::uint8_t {
    DCALC_TIMING_TYPE_COMBINATIONAL = 0,
    DCALC_TIMING_TYPE_NET_RC = 1,
    DCALC_TIMING_TYPE_TCO = 2,
    DCALC_TIMING_TYPE_TRANSPARENT_TDQ = 3,
    DCALC_TIMING_TYPE_SETUP_HOLD = 4,
    DCALC_TIMING_TYPE_RECOVERY_REMOVAL = 5,
    DCALC_TIMING_TYPE_CLEAR = 6,
    DCALC_TIMING_TYPE_PRESET = 7,
    DCALC_TIMING_TYPE_MINIMUM_PERIOD = 8,
    DCALC_TIMING_TYPE_MIN_PULSE_WIDTH = 9,
    DCALC_TIMING_TYPE_HIGH_PULSE_WIDTH = 10,
    DCALC_TIMING_TYPE_LOW_PULSE_WIDTH = 11,
};

// The checks: setup/hold, recovery/removal, and the clock-period and
// minimum-pulse-width checks. Their arcs constrain; no signal goes along them.
constexpr bool dcalc_is_check_timing_type(DCALC_TIMING_TYPE_ENUM type) {
    return type == DCALC_TIMING_TYPE_SETUP_HOLD || type == DCALC_TIMING_TYPE_RECOVERY_REMOVAL ||
           type == DCALC_TIMING_TYPE_MINIMUM_PERIOD || type == DCALC_TIMING_TYPE_MIN_PULSE_WIDTH;
}

// "POS", "NEG" or "NON" for the positive, negative and non-unate values (0, 1
// and 2 of CDB_UNATENESS_ENUM); "INVALID" for any other value.
constexpr const char* dcalc_unateness_name(int unateness) {
    return unateness == 0 ? "POS" : unateness == 1 ? "NEG" : unateness == 2 ? "NON" : "INVALID";
}

enum DCALC_SPECIAL_PORT_TYPE_ENUM : std::uint8_t {
    DCALC_SPECIAL_PORT_PRESERVE = 0,
    DCALC_SPECIAL_PORT_DONT_TOUCH = 1,
    DCALC_SPECIAL_PORT_RETIMER = 2,
    DCALC_SPECIAL_PORT_PULSE_PORT = 3,
    DCALC_SPECIAL_PORT_CARRY_SKIP = 4,
};

// Carry-skip types of special ports; DCALC_CARRY_SKIP_INVALID (all bits set)
// for a name that is none of them.
enum DCALC_CARRY_SKIP_TYPE_ENUM : std::uint8_t {
    DCALC_CARRY_SKIP_BOT_CIN = 0,
    DCALC_CARRY_SKIP_CIN_BUFF = 1,
    DCALC_CARRY_SKIP_TOP_POUT = 2,
    DCALC_CARRY_SKIP_INVALID = 0xff,
};

enum DCALC_UNATENESS_ENUM : std::uint8_t {
    DCALC_POS_UNATE = 0,
    DCALC_NEG_UNATE = 1,
    DCALC_NON_UNATE = 2,
};

// Levels of the setting `dcalc_debug_mode_level`: from level 1 on the delay
// dump file is written, from level 3 on the library's detailed dumps.
enum DEBUG_DUMP_LEVEL_ENUM : std::int8_t {
    DEBUG_DUMP_LEVEL_OFF = 0,
    DEBUG_DUMP_LEVEL_FILE = 1,
    DEBUG_DUMP_LEVEL_SUMMARY = 2,
    DEBUG_DUMP_LEVEL_DETAILED = 3,
};

// The properties of a block type that switch block-specific behaviour on
// (ddb/dcalc/dcalc_bcm_type_traits.h); DCALC_TRAIT_INVALID for none.
enum DCALC_TRAIT_ENUM : std::uint8_t {
    DCALC_TRAIT_LAB = 0,
    DCALC_TRAIT_CONVERT_PULSED_LATCHES_TO_FLOPS = 1,
    DCALC_TRAIT_CLOCK_P2C_BLOCK = 2,
    DCALC_TRAIT_ADD_ADDITIONAL_PIN_CAP_FOR_INTERNAL_PINS = 3,
    DCALC_TRAIT_JD_CLOCK = 4,
    DCALC_TRAIT_ALLOW_MISSING_PHYSICAL_PIN_MAPPINGS = 5,
    DCALC_TRAIT_POPULATE_SPARSE_EDGE_SPREAD = 6,
    DCALC_TRAIT_HACK_JD_LAB_LEIM_HIPI_CLKS = 7,
    DCALC_TRAIT_ALLOW_SLEW_ASSIGNMENT_ON_INTERNAL_PINS = 8,
    DCALC_TRAIT_IO_48 = 9,
    DCALC_TRAIT_BR_IO = 10,
    DCALC_TRAIT_HSSI = 11,
    DCALC_TRAIT_WV_PERIPHERY_BLOCK_CAPACITIVE_LOAD = 12,
    DCALC_TRAIT_REDUCE_NLDM_TABLES = 13,
    DCALC_TRAIT_WV_ENABLE_SLEW_PROPAGATION = 14,
    DCALC_TRAIT_WV_USES_HACKED_LVDS_ATTRIBUTES = 15,
    DCALC_TRAIT_USES_EXTERNAL_PULSE_PROPAGATION = 16,
    DCALC_TRAIT_SPLIT_ARCS_AT_LOGICAL_PORTS = 17,
    DCALC_TRAIT_UIB = 18,
    DCALC_TRAIT_ESRAM = 19,
    DCALC_TRAIT_UFI = 20,
    DCALC_TRAIT_ALLOW_MISSING_LIBERTY_PINS = 21,
    DCALC_TRAIT_COMPRESS_INTERNAL_EDGES = 22,
    DCALC_TRAIT_MASTER_SLAVE_TBFF = 23,
    DCALC_TRAIT_SUPPORTS_HIGH_ACCURACY_NET_ANNOTATION = 24,
    DCALC_TRAIT_IGNORE_SLEW_TABLES = 25,
    DCALC_TRAIT_PUSHBACK_LEIM_HIPI_CLOCK_MAPS = 26,
    DCALC_TRAIT_INVALID = 27,
};

// ---------------------------------------------------------------- classes
class DCALC_STRING_ENUM_MAP;
class DCALC_NETLIST_PARSER;
class DCALC_BCM_TYPE_TRAITS;
class DCALC_MEMORY;

// Interned names and ids (ddb/dcalc/dcalc_timing_ids.h).
class DCALC_TIMING_STRING_DATABASE;
class DCALC_TIMING_ID;
class DCALC_TIMING_BLOCK_ID;
class DCALC_TIMING_PIN_ID;
class DCALC_TIMING_SUBINSTANCE_ID;
class DCALC_INSTANCE_ID;
class DCALC_PORT_ID;
class DCALC_TIMING_EDGE_PIN_ID;

// Slots of moded data (ddb/dcalc/dcalc_moded_data_index_map.h).
template <typename T>
class DCALC_MODED_DATA_INDEX_MAP;

// ---------------------------------------------------------------- timing netlist
// The timing-database version a corner was made for (one signed byte);
// VERSION_DEFAULT when no version is asked for. Value 0 is named "1".
// VERSION_ANY has no name: as an argument it stands for every version 0 .. 8,
// as a result for no version found.
enum DCALC_TIMING_DB_VERSION_ENUM : std::int8_t {
    VERSION_1 = 0,
    VERSION_HS = 1,
    VERSION_LP = 2,
    VERSION_HSSI_LV = 3,
    VERSION_HSSI_MV = 4,
    VERSION_HSSI_HV = 5,
    VERSION_PROTO = 6,
    VERSION_FAMILY_OVERRIDE = 7,
    VERSION_DEFAULT = 8,
    VERSION_ANY = 9,
};

// The timing netlist and its configuration
// (ddb/dcalc/dcalc_timing_netlist.h, dcalc_timing_netlist_impl.h,
// dcalc_instance_config.h).
class DCALC_TIMING_MODULES_INTERFACE;
class DCALC_TIMING_NETLIST;
class DCALC_TIMING_NETLIST_IMPL;
struct DCALC_INSTANCE_CONFIG;
struct DCALC_PORT_DIRECTION;
struct DCALC_TIMING_ARC;
struct DCALC_DETAILED_TIMING_PARMS;
struct DCALC_DETAILED_TIMING_INFO;
class DCALC_MODED_EDGE_ITERATOR;

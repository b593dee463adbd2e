// The device database's enumerations and the class names of its services.
//
// Every enumeration whose values other code relies on is one data table
// (an X-macro .def file beside this header): port types, atom types and their
// basic kinds and WYSIWYG types, atom bits, device families, devices and
// placement element kinds. This header expands the tables into plain
// (unscoped) enumerations, so code compares and switches on the enumerators
// directly:
//
//     if (iterm_type >= DB_DATA_A && iterm_type <= DB_DATA_H) ...
//     if (atom_type == CDB_ATOM_BLACKBOX_ENUM) ...
//
// The largest enumerator of each port-type and atom-type enumeration
// (DB_MAX_INPUT_PORT_TYPE, DB_MAX_OUTPUT_PORT_TYPE, CDB_ATOM_MAX_ENUM,
// CDB_ATOM_BASIC_MAX_ENUM, CDB_WYSIWYG_MAX_ENUM) means "none". Values that
// are not listed are not enumerators: the services answer them as unknown.
//
// Symbols of the enumerators and the conversions are in dsym.h, names of
// families and devices in dstr.h, the per-atom-type port tables in
// cdb_atom_db_view.h, atom definitions in cdb_atom_definitions.h and the
// debug names and type mappings in dbs_translator.h.
#pragma once

#include <cstdint>

// ---------------------------------------------------------------- port types
enum DB_INPUT_PORT_TYPE : std::int32_t {
#define DEV_INPUT_PORT_TYPE(name, value, text) name = value,
#include "platform/dev/dev_input_port_types.def"
#undef DEV_INPUT_PORT_TYPE
};

enum DB_OUTPUT_PORT_TYPE : std::int32_t {
#define DEV_OUTPUT_PORT_TYPE(name, value, text) name = value,
#include "platform/dev/dev_output_port_types.def"
#undef DEV_OUTPUT_PORT_TYPE
};

// ---------------------------------------------------------------- atom types
// Family-independent kinds of atoms (16-bit, ordered as signed numbers).
enum CDB_ATOM_BASIC_TYPE : std::int16_t {
#define DEV_ATOM_BASIC_TYPE(name, value, text) name = value,
#include "platform/dev/dev_atom_basic_types.def"
#undef DEV_ATOM_BASIC_TYPE
};

// The primitive types a source netlist names (16-bit signed).
enum CDB_WYSIWYG_TYPE : std::int16_t {
#define DEV_WYSIWYG_TYPE(name, value, text) name = value,
#include "platform/dev/dev_wysiwyg_types.def"
#undef DEV_WYSIWYG_TYPE
};

// Family-specific atom types (16-bit signed).
enum CDB_ATOM_TYPE : std::int16_t {
#define DEV_ATOM_TYPE(name, value, text, basic, wysiwyg, peripheral, pure_dynamic) name = value,
#include "platform/dev/dev_atom_types.def"
#undef DEV_ATOM_TYPE
};

// The 56 atom bits; a set of them is CDB_GEN_BIG_ENUM_FLAG<CDB_ATOM_BITS_ENUM, 56>.
enum CDB_ATOM_BITS_ENUM : std::int32_t {
#define DEV_ATOM_BIT(name, value) name = value,
#include "platform/dev/dev_atom_bits.def"
#undef DEV_ATOM_BIT
};
inline constexpr int CDB_ATOM_BITS_ENUM_COUNT = 56;

// ---------------------------------------------------------------- families, devices, parts
enum DEV_FAMILY_ENUM : std::int32_t {
#define DEV_FAMILY(name, value, text) name = value,
#include "platform/dev/dev_families.def"
#undef DEV_FAMILY
};

enum DEV_DEVICE_ENUM : std::int32_t {
#define DEV_DEVICE(name, value, text, family) name = value,
#include "platform/dev/dev_devices.def"
#undef DEV_DEVICE
};

// Parts (a device in a package and speed grade): dev_parts.def. 0 is no
// part; DEV_PART_GENERIC stands for any part of a family.
enum DEV_PART_ENUM : std::int32_t {
    DEV_PART_INVALID = 0,
#define DEV_PART(name, value, text, device, installed, traits) name = value,
#include "platform/dev/dev_parts.def"
#undef DEV_PART
    DEV_PART_GENERIC = 1000,
};

// ---------------------------------------------------------------- speed grades, voltages, corners
// Speed grades (dev_speed_grades.def); 0 is none.
enum DEV_SPEED_ENUM : std::int32_t {
#define DEV_SPEED(name, value, text) name = value,
#include "platform/dev/dev_speed_grades.def"
#undef DEV_SPEED
};

// Supply voltages (dev_voltages.def); 0 is none.
enum DEV_VOLTAGE_ENUM : std::int32_t {
#define DEV_VOLTAGE(name, value, text, mv) name = value,
#include "platform/dev/dev_voltages.def"
#undef DEV_VOLTAGE
};

// Timing corners: a voltage at a temperature (dev_timing_models.def); 0 is none.
enum DEV_TIMING_MODEL_ENUM : std::int32_t {
#define DEV_TIMING_MODEL(name, value, voltage, temperature) name = value,
#include "platform/dev/dev_timing_models.def"
#undef DEV_TIMING_MODEL
};

// Grade revisions, packages and temperature grades of parts (dev_part_timing.def).
enum DEV_GRADE_REVISION_ENUM : std::int32_t {
    DEV_GRADE_REVISION_INVALID = 0,
    DEV_GRADE_REVISION_A = 1,
    DEV_GRADE_REVISION_B = 2,
};
enum DEV_PACKAGE_ENUM : std::int32_t {
    DEV_PACKAGE_INVALID = 0,
    DEV_PACKAGE_F256 = 1,
    DEV_PACKAGE_F484 = 2,
    DEV_PACKAGE_F1152 = 3,
};
enum DEV_TEMPERATURE_GRADE_ENUM : std::int32_t {
    DEV_TEMPERATURE_GRADE_INVALID = 0,
    DEV_TEMPERATURE_GRADE_COMMERCIAL = 1,
    DEV_TEMPERATURE_GRADE_EXTENDED = 2,
};

// ---------------------------------------------------------------- placement elements
// Element kinds (16-bit): 0 is none, 1 .. DEV_ELEMENT_GENERIC-1 are the real kinds.
enum DEV_ELEMENT_ENUM : std::uint16_t {
#define DEV_ELEMENT(name, value, text) name = value,
#include "platform/dev/dev_elements.def"
#undef DEV_ELEMENT
};

// ---------------------------------------------------------------- routing-element types
// The kind of routing resource an element is (dev_cdb_re_types.def), stored
// as a 32-bit enumeration. The illegal type is the largest enumerator; the
// real types lie below it.
enum CDB_RE_TYPE : std::int32_t {
#define DEV_CDB_RE_TYPE(name, value, text) name = value,
#include "platform/dev/dev_cdb_re_types.def"
#undef DEV_CDB_RE_TYPE
};
inline constexpr CDB_RE_TYPE dev_get_illegal_cdb_re_type() { return CDB_RE_TYPE_ILLEGAL; }

// Global ids of the die: a 32-bit id names a placement block (top bit clear)
// or a routing element (top bit set, platform/dygr/dygr_route_info.h); the
// all-ones id names nothing.
using DEV_GLOBAL_ID = std::uint32_t;
inline constexpr DEV_GLOBAL_ID DEV_ILLEGAL_GLOBAL_ID = 0xFFFFFFFFu;

// The data of an element kind's description (DEV_ELEMENT_DESC,
// dev_element_desc.h): integer datum 20 is the kind's category, string
// datum 5 its name.
// Datum 22 is the kind's preferred wire length (999: none).
enum DEV_ELEMENT_DESC_INT_DATA_ENUM : std::int32_t {
    DEV_ELEMENT_DESC_INT_CATEGORY = 20,
    DEV_ELEMENT_DESC_INT_PREFERRED_LENGTH = 22,
};
enum DEV_ELEMENT_DESC_STRING_DATA_ENUM : std::int32_t { DEV_ELEMENT_DESC_STRING_NAME = 5 };
// Categories of element kinds, as routing code tests them by number: logic
// pins, wires that run along x (4) or along y (5), global routing (8).
enum DEV_ELEMENT_CATEGORY_ENUM : std::int32_t {
    DEV_ELEMENT_CATEGORY_LOGIC = 1,
    DEV_ELEMENT_CATEGORY_H_WIRE = 4,
    DEV_ELEMENT_CATEGORY_V_WIRE = 5,
    DEV_ELEMENT_CATEGORY_GLOBAL = 8,
};

// Directions of routing wires: none, then along +x, -x, -y and +y (the
// direction codes of the routing graph, platform/dygr/dygr_route_info.h).
enum DEV_DIRECTION_ENUM : std::int32_t {
    DEV_DIRECTION_NONE = 0,
    DEV_DIRECTION_EAST = 1,
    DEV_DIRECTION_WEST = 2,
    DEV_DIRECTION_SOUTH = 3,
    DEV_DIRECTION_NORTH = 4,
};

// Routing-switch kinds, by number (16-bit); -1 is no switch.
enum DEV_ROUTING_SWITCH_ENUM : std::int16_t { DEV_ROUTING_SWITCH_INVALID = -1 };

// ---------------------------------------------------------------- atom settings
// Delay chains of I/O atoms: only the input delay chain (8) is kept by atoms.
enum DB_DELAY_CHAIN_TYPE : std::int32_t {
    DB_DELAY_CHAIN_INPUT = 8,
    DB_MAX_DELAY_CHAIN_TYPE = 9,
};

// Delay-chain settings; the largest value means "no setting".
enum DB_DELAY_VALUE_TYPE : std::int32_t {
    DB_DELAY_VALUE_0 = 0,
    DB_DELAY_VALUE_1 = 1,
    DB_DELAY_VALUE_2 = 2,
    DB_DELAY_VALUE_3 = 3,
    DB_DELAY_VALUE_4 = 4,
    DB_DELAY_VALUE_5 = 5,
    DB_MAX_DELAY_VALUE_TYPE = 6,
};

// Physical implementations of a modal atom.
enum DEV_PHYS_IMPL_ENUM : std::int32_t {
    DEV_PHYS_IMPL_INVALID = 0,
    DEV_PHYS_IMPL_DEFAULT = 1,
    DEV_PHYS_IMPL_MAX = 2,
};

// I/O standards and current strengths of I/O atoms (none is defined yet).
// The direction of a port in the WYSIWYG port maps.
enum CDB_PORT_TYPE : std::int32_t {
    CDB_PORT_INPUT = 0,
    CDB_PORT_OUTPUT = 1,
};
enum DEV_IO_STANDARD_ENUM : std::int32_t { DEV_IO_STANDARD_INVALID = 0 };
enum DEV_CURRENT_STRENGTH_ENUM : std::int32_t { DEV_CURRENT_STRENGTH_INVALID = 0 };

// ---------------------------------------------------------------- services
class CDB_ATOM_DB_CDB_VIEW;
class CDB_ATOM_DB_CDB_VIEW_PORT_TABLE;
class CDB_ATOM_DEFINITION;
class CDB_ATOM_DEFINITION_PORTS;
class CDB_ATOM_PORT_DEFINITION;
class CDB_ATOM_DEFINITIONS;
class DBS_TRANSLATOR;
class DEV_FAMILY_MANAGER;
class DEV_OPERATING_CONDITIONS;
class DEV_PART_MANAGER;
class DEV_DIE_INFO;
class DEV_ELEMENT_DESC;
class DYGR_DIE_INFO;

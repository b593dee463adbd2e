// Forward declarations of the symbol service: the symbol type, the predefined
// namespace numbers and the namespace tags of KSYM_SCOPED_SYMBOL. Include this
// from headers that only name symbols; include "platform/ksym/ksym.h" to use them.
#pragma once

#include <cstdint>

class KSYM;
template <typename NS>
class KSYM_SCOPED_SYMBOL;

// The predefined symbol namespaces, addressed by fixed numbers. The namespace
// symbol of value k is the symbol with id k (KSYM::from_id(k)); its name is
// ksym_get_debug_string(k), so KSYM::use_namespace(ksym_get_debug_string(k))
// gives the same symbol. Numbers 2, 3 and 6 are reserved: they exist (so that
// ids stay dense) but nothing of this system names them.
enum KSYM_NAMESPACE_ENUM : std::uint32_t {
    KSYM_NAMESPACE_BCM = 1,                    // "BCM": block-model (configuration-block) names
    KSYM_NAMESPACE_RESERVED_2 = 2,             // "KSYM_RESERVED_2"
    KSYM_NAMESPACE_RESERVED_3 = 3,             // "KSYM_RESERVED_3"
    KSYM_NAMESPACE_ATOM_METADATA = 4,          // "ATOM_METADATA": atom-metadata keys (A2C commands, PMUX)
    KSYM_NAMESPACE_U2B = 5,                    // "U2B": configuration-translation values
    KSYM_NAMESPACE_RESERVED_6 = 6,             // "KSYM_RESERVED_6"
    KSYM_NAMESPACE_CGA_PARAM = 7,              // "CGA_PARAM": atom parameter names
    KSYM_NAMESPACE_DB_INPUT_PORT_TYPE = 8,     // "DB_INPUT_PORT_TYPE": input port types
    KSYM_NAMESPACE_DB_OUTPUT_PORT_TYPE = 9,    // "DB_OUTPUT_PORT_TYPE": output port types
    KSYM_NAMESPACE_CDB_ATOM_TYPE = 10,         // "CDB_ATOM_TYPE": atom types
    KSYM_NAMESPACE_CDB_ATOM_BASIC_TYPE = 11,   // "CDB_ATOM_BASIC_TYPE": basic atom types
    KSYM_NAMESPACE_DEV_LOCATION_ELEMENT = 12,  // "DEV_LOCATION_ELEMENT": placement location element kinds
    KSYM_NAMESPACE_FF_IMPLEMENTATION = 13,     // "FF_IMPLEMENTATION": flip-flop implementation modes (LAB, HLE)
    KSYM_NAMESPACE_REGISTER = 14,              // "REGISTER": configuration register names
    KSYM_NAMESPACE_COUNT = 15                  // one past the last predefined namespace
};

// Namespace tags for KSYM_SCOPED_SYMBOL<NS>: each carries its namespace number.
#define KSYM_DECLARE_NAMESPACE_TAG(TAG, VALUE)              \
    struct TAG {                                            \
        static constexpr KSYM_NAMESPACE_ENUM value = VALUE; \
    }

KSYM_DECLARE_NAMESPACE_TAG(BCM_NAMESPACE, KSYM_NAMESPACE_BCM);
KSYM_DECLARE_NAMESPACE_TAG(ATOM_METADATA_NAMESPACE, KSYM_NAMESPACE_ATOM_METADATA);
KSYM_DECLARE_NAMESPACE_TAG(U2B_NAMESPACE, KSYM_NAMESPACE_U2B);
KSYM_DECLARE_NAMESPACE_TAG(CGA_PARAM_NAMESPACE, KSYM_NAMESPACE_CGA_PARAM);
KSYM_DECLARE_NAMESPACE_TAG(DB_INPUT_PORT_TYPE_NAMESPACE, KSYM_NAMESPACE_DB_INPUT_PORT_TYPE);
KSYM_DECLARE_NAMESPACE_TAG(DB_OUTPUT_PORT_TYPE_NAMESPACE, KSYM_NAMESPACE_DB_OUTPUT_PORT_TYPE);
KSYM_DECLARE_NAMESPACE_TAG(CDB_ATOM_TYPE_NAMESPACE, KSYM_NAMESPACE_CDB_ATOM_TYPE);
KSYM_DECLARE_NAMESPACE_TAG(CDB_ATOM_BASIC_TYPE_NAMESPACE, KSYM_NAMESPACE_CDB_ATOM_BASIC_TYPE);
KSYM_DECLARE_NAMESPACE_TAG(DEV_LOCATION_ELEMENT_NAMESPACE, KSYM_NAMESPACE_DEV_LOCATION_ELEMENT);
KSYM_DECLARE_NAMESPACE_TAG(FF_IMPLEMENTATION_NAMESPACE, KSYM_NAMESPACE_FF_IMPLEMENTATION);
KSYM_DECLARE_NAMESPACE_TAG(REGISTER_NAMESPACE, KSYM_NAMESPACE_REGISTER);

#undef KSYM_DECLARE_NAMESPACE_TAG

// Forward declarations of the dynamic-trait service (platform/dtrait): the
// value kinds and the names of its classes. Include "platform/dtrait/dtrait_trait_table.h"
// to use the table, "platform/dtrait/dtrait_definition.h" for definitions.
#pragma once

#include <cstdint>

// The kinds of trait values. The numbers are fixed: stored trait archives
// carry them.
namespace DTRAIT {

enum class TYPE_ENUM : std::uint32_t {
    BOOL = 0,
    INT = 1,   // signed 32-bit
    LONG = 2,  // 64-bit (handed out unsigned)
    FLOAT = 3,
    DOUBLE = 4,
    STRING = 5,      // text, given as pointer and length
    BYTE_ARRAY = 6,  // sequence of bytes, given as a span
};

inline constexpr std::uint32_t TYPE_ENUM_COUNT = 7;

class TRAIT_TABLE;
class GLOBAL_TRAIT_TABLE_ACCESSOR;
struct DEFINITION_ATTRIBUTES;
template <typename T>
class GLOBAL_DEFINITION;
template <TYPE_ENUM E>
struct TYPE_ENUM_TRAITS;

namespace DETAIL {
class DEFINITION;
}  // namespace DETAIL

}  // namespace DTRAIT

class DCL_TRAIT_NAME;

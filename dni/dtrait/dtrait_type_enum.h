// The names of the dynamic-trait value kinds, as stored trait archives and
// debug output spell them.
//
// DTRAIT::DETAIL::type_enum_to_name is indexed by the DTRAIT::TYPE_ENUM value:
// "BOOL", "INT", "LONG", "FLOAT", "DOUBLE", "STRING", "BYTE_ARRAY", and an
// eighth, empty entry that no kind names.
//
//     const char* name = DTRAIT::DETAIL::type_enum_to_name[static_cast<std::size_t>(DTRAIT::TYPE_ENUM::LONG)];  // "LONG"
#pragma once

#include <array>

#include "platform/dtrait/dtrait_fwd.h"

namespace DTRAIT::DETAIL {

extern const std::array<const char*, TYPE_ENUM_COUNT + 1> type_enum_to_name;

}  // namespace DTRAIT::DETAIL

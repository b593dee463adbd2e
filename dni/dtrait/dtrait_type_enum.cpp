/*
 * Defines the kind-name table; position alone ties a name to its TYPE_ENUM value.
 */
#include "dni/dtrait/dtrait_type_enum.h"

namespace DTRAIT::DETAIL {

const std::array<const char*, TYPE_ENUM_COUNT + 1> type_enum_to_name = {
    "BOOL", "INT", "LONG", "FLOAT", "DOUBLE", "STRING", "BYTE_ARRAY", "",
};

}  // namespace DTRAIT::DETAIL

// Forward declarations of the dynamic-trait units of the atom library
// (dni/dtrait) and of the trait service they build on (platform/dtrait).
//
//   dni/dtrait/dtrait_enable.h      DTRAIT::BASIC_ENABLE<T>, DTRAIT::DETAIL::ENABLE_BASE<T>
//   dni/dtrait/dtrait_fixed_hash.h  DTRAIT::FIXED_HASH_SET<T>, DTRAIT::FIXED_HASH_MAP<K, V>
//   dni/dtrait/dtrait_type_enum.h   DTRAIT::DETAIL::type_enum_to_name
#pragma once

#include "platform/dtrait/dtrait_fwd.h"

namespace DTRAIT {

template <typename T>
class BASIC_ENABLE;
template <typename T>
class FIXED_HASH_SET;
template <typename K, typename V>
class FIXED_HASH_MAP;
template <typename K, typename V>
struct FIXED_HASH_MAP_ENTRY;

namespace DETAIL {
template <typename T>
class ENABLE_BASE;
}  // namespace DETAIL

}  // namespace DTRAIT

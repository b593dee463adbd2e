// Forward declarations of the dynamic-trait units of the atom library
// (dni/dtrait) and of the trait service they build on (platform/dtrait).
//
//   dni/dtrait/dtrait_enable.h      DTRAIT::BASIC_ENABLE<T>, DTRAIT::DETAIL::ENABLE_BASE<T>
//   dni/dtrait/dtrait_fixed_hash.h  DTRAIT::FIXED_HASH_SET<T>, DTRAIT::FIXED_HASH_MAP<K, V>
//   dni/dtrait/dtrait_type_enum.h   DTRAIT::DETAIL::type_enum_to_name
//   dni/dtrait/dtrait_string_pool.h DTRAIT::STRING_POOL<ID, SIZE, TERMINATED>
//   dni/dtrait/dtrait_serialisation.h          the bulk trackers, DTRAIT::OUTPUT_ARCHIVE<D>, DTRAIT::INPUT_ARCHIVE<D>
//   dni/dtrait/dtrait_pdb_output_archive.h     DTRAIT::DETAIL::PDB_OUTPUT_ARCHIVE, PDB_SERIALISATION_THUNK
//   dni/dtrait/dtrait_pdb_input_archive.h      DTRAIT::DETAIL::PDB_INPUT_ARCHIVE
//   dni/dtrait/dtrait_pdb_archive.h            DTRAIT::DETAIL::pdb_trait_step (the serialisers' trait step)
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

template <typename ID, typename SIZE, bool TERMINATED>
class STRING_POOL;
template <typename D>
class OUTPUT_ARCHIVE;
template <typename D>
class INPUT_ARCHIVE;

namespace DETAIL {
template <typename T>
class ENABLE_BASE;
class SERIALISATION_TRACKER;
class DESERIALISATION_TRACKER;
struct PDB_SERIALISATION_THUNK;
class PDB_OUTPUT_ARCHIVE;
class PDB_INPUT_ARCHIVE;
}  // namespace DETAIL

}  // namespace DTRAIT

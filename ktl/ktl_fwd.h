// Forward declarations of the container templates (KTL_*, KTL::*), with their
// default policy arguments. Include this from headers that only name the
// containers (members held by pointer, function signatures); include the
// template's own header to use it:
//
//   ktl/ktl_mem_pool.h         KTL_MEM_POOL            chunked bump allocator
//   ktl/ktl_ops.h              KTL_OPS, KTL_OPS_USING_STD_HASH   hash/equality policies
//   ktl/ktl_hash_lite_sys.h    KTL_HASH_LITE           chained map, pooled nodes, prime buckets
//   ktl/ktl_dense_hash_set.h   KTL::DENSE_HASH_SET     open-addressing set, power-of-two capacity
//   ktl/ktl_dense_hash.h       KTL::DENSE_HASH         open-addressing map of plain keys and values
//   ktl/ktl_hash_set_lite.h    KTL_HASH_SET_LITE       chained set, pooled nodes, prime buckets
//   ktl/ktl_small_vector.h     KTL_SMALL_VECTOR        24-byte vector, 16 bytes inline
//   ktl/ktl_tiny_vector_sys.h  KTL_TINY_VECTOR         8-byte vector, 4 bytes inline
//   ktl/ktl_bool_vector.h      KTL_BOOL_VECTOR         bit vector over 32-bit words
//   ktl/ktl_next_prime.h       KTL::next_prime, KTL::DETAIL::is_sprp
//   ktl/ktl_regexp.h           KTL_REGEXP              Perl or ECMAScript regular expression (Boost.Regex)
#pragma once

class KTL_MEM_POOL;

template <typename K, typename ENABLE = void>
struct KTL_OPS;
template <typename K>
struct KTL_OPS_USING_STD_HASH;

template <typename K, typename V, typename OPS = KTL_OPS<K, void>>
class KTL_HASH_LITE;
template <typename K, typename OPS = KTL_OPS<K, void>>
class KTL_HASH_SET_LITE;

namespace KTL {
template <typename K, typename OPS = KTL_OPS<K, void>>
class DENSE_HASH_SET;
template <typename K, typename V, typename OPS = KTL_OPS<K, void>>
class DENSE_HASH;
}  // namespace KTL

template <typename T>
class KTL_SMALL_VECTOR;
template <typename T>
class KTL_TINY_VECTOR;
class KTL_BOOL_VECTOR;
class KTL_REGEXP;

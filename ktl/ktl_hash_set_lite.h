// KTL_HASH_SET_LITE<K, OPS>: the set form of the chained map KTL_HASH_LITE,
// for the many small sets of the routing code (routing-element ids, atom
// ids, terminal pointers, stitched-network nodes).
//
// Model
// -----
// An array of bucket heads; each bucket is a singly linked chain of nodes
// {key, next} (KTL_HASH_SET_LITE_NODE). A key's chain is OPS::hash(key)
// modulo the bucket count, a prime from the platform's sizing functions
// (platform/gen/ktl_sizing.h); the set never computes a prime itself. Nodes
// come from the set's own KTL_MEM_POOL (256-byte first chunk, doubling
// after every 4 chunks up to 4096 bytes) and are released only with the
// pool; clear(keep_buckets, true) parks them on a free-node list that the
// next insertions take first.
//
// Invariants
// - The bucket array and the node pool exist together, from the first
//   insertion (or a copy of a non-empty set) on; a new set holds only its
//   sizes.
// - Keys are pairwise unequal under OPS; after an insertion size() <=
//   grow_threshold() = bucket_count() * 4 / 5: the insertion that passes it
//   grows the table by ktl_hash_lite_50_percent_increase_size and relinks
//   the nodes (nodes never move).
// - A position records the bucket count at its creation; advancing it after
//   the table has grown is the internal error
//   "(m_set != 0) && (m_bucket_cnt == m_set->bucket_count())".
// - Iteration is chain order (bucket by bucket, each from its head, newest
//   first), not insertion order.
//
// Layout (fixed, 40 bytes): count (u32), bucket count (u32), grow threshold
// (u32), bucket array, free-node list, node pool.
//
// Usage
// -----
//     KTL_HASH_SET_LITE<unsigned> gids;                 // 61 buckets, nothing allocated
//     gids.insert(0x80000007u);                         // {position, true}
//     if (gids.exists(gid)) ...;
//     for (unsigned g : gids) ...;                      // chain order
//     gids.clear(true, true);                           // empty; buckets and nodes kept for reuse
//     segment.set_member("m_gids", __LINE__);
//     gids << segment;                                  // persistence, both directions
#pragma once

#include "ktl/ktl_hash_set_lite_sys.h"

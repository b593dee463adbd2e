// Merging the preserved slacks of several partitions over one routing store
// (for example after the partitions' routing was merged into one store).
//
//     std::vector<const CDB_RE_PRESSLACK_CONTAINER*> parts{&part_a, &part_b};
//     CDB_RE_PRESSLACK_CONTAINER merged =
//         CDB_RE_PRESSLACK_UTIL::merge_partition_slacks(parts, &merged_routing);
//
// The merge is not a union of the lists: each record's slacks spread along
// the routing from its element back to the source of its net, following
// routing registers back to the routing that drives them (the view that
// skips register port nodes). Every routing element reached gets one merged
// record holding the smallest setup slack and the smallest hold slack
// recorded at it or below it; the two minima may come from different
// records. Atom ports and virtual nodes are passed through without a record.
//
// Record ids are routing-element payloads (device gid with bit 31 set) and
// are matched against the store's node payloads as they are; where an
// element occurs at several nodes, the lowest node id stands for it.
//
// Errors (module "CDB_RE", unit "db/cdb_re/cdb_re_presslack_merge"):
//   "find_it != global_ids_to_re_ids.end()"  a record's id is no routing element of the store
//   "routing"                                no routing given
//   "partition_slacks"                       a null container in the list
// A register port node without a pair in the register map throws
// std::out_of_range ("Key not found") from the store.
//
// The order of the merged records is that of an internal hash map; the text
// form sorts by id.
#pragma once

#include "db/cdb_re/cdb_re_fwd.h"
#include "db/cdb_re/cdb_re_presslack.h"

// Duplicate output terminals: the created-from records of a netlist turned
// into terminal pairs.
//
// Tools that duplicate logic record in the netlist's created-from map that
// the object named K was made from the object named V (paths of instance
// names). CDB_ATOM_NETLIST::build_list_of_duplicate_oterms resolves those
// records into (duplicate output terminal, source output terminal) pairs, so
// that a checker can compare each duplicate with what it duplicates:
//
//     CDB_ATOM_DUPLICATE_OTERM_PAIRS dups;
//     netlist.build_list_of_duplicate_oterms(&dups, true);   // follow chains
//     for (auto [dup, source] : dups) compare(dup, source);  // source may be null
//
// The source is null when no output terminal carries the source's name (it
// was deleted). With chains followed, a duplicate of a duplicate pairs with
// the first source of its chain; a chain that runs in a circle stops at the
// last record before it would repeat. The terminals belong to the netlists.
//
// In the ordinary naming mode the records are resolved by name id and only
// this netlist is searched; in the hierarchy database's simple-name mode the
// records are resolved by name below each netlist's namespace and the
// netlist is searched with every child netlist below it
// (CDB_ATOM_UTILS::for_each_atom).
#pragma once

#include <utility>
#include <vector>

#include "db/cdb_atom/cdb_atom_fwd.h"

using CDB_ATOM_DUPLICATE_OTERM_PAIRS = std::vector<std::pair<CDB_ATOM_OTERM*, CDB_ATOM_OTERM*>>;

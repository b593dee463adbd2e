// The constraints manager: hands out the constraint stores of the netlists.
//
// CDB_CONSTRAINTS is the store the atom netlist works with: its targets are
// synthesis gates and their terminals, atoms and their terminals, and clocks
// (CDB_CONSTRAINT_TARGET; the kind index is the position in that list), its
// constraint types are symbols, its values strings, integers, floats or
// booleans (CDB_CONSTRAINT_VALUE). See cdb_constraints.h for the store.
//
// The manager always answers with a store, never null:
//   - get(): the current store; a process-wide default store unless a store
//     was made current with set_current;
//   - get(netlist): the store bound to that netlist with set_netlist_store,
//     else the current store.
// The manager never owns a store that a caller gave it: the caller keeps it
// alive while it is current or bound, and unbinds a netlist's store before
// the netlist goes away (an address may be reused by a later netlist).
//
//     CDB_CONSTRAINTS store;
//     CDB_CONSTRAINTS_MGR::set_netlist_store(&netlist, &store);
//     ...                                                 // netlist work
//     CDB_CONSTRAINTS_MGR::set_netlist_store(&netlist, nullptr);
//
// Threads: nothing locks; stores are set up before netlist work starts.
#pragma once

#include <cstdint>
#include <string>

#include <boost/variant.hpp>

#include "platform/cdb_constraints/cdb_constraints.h"
#include "platform/ksym/ksym.h"

class CDB_SGATE_NODE;
class CDB_SGATE_ITERM;
class CDB_SGATE_OTERM;
class CDB_ATOM_NODE;
class CDB_ATOM_ITERM;
class CDB_ATOM_OTERM;
class CDB_ATOM_NETLIST;
class CDB_CONSTRAINTS_CLK;

// A constrained object; the kind index is its position in this list.
using CDB_CONSTRAINT_TARGET =
    boost::variant<const CDB_SGATE_NODE*, const CDB_SGATE_ITERM*, const CDB_SGATE_OTERM*, const CDB_ATOM_NODE*,
                   const CDB_ATOM_ITERM*, const CDB_ATOM_OTERM*, const CDB_CONSTRAINTS_CLK*>;

// The kind indices of CDB_CONSTRAINT_TARGET.
enum CDB_CONSTRAINT_TARGET_KIND : int {
    CDB_CONSTRAINT_TARGET_SGATE_NODE = 0,
    CDB_CONSTRAINT_TARGET_SGATE_ITERM = 1,
    CDB_CONSTRAINT_TARGET_SGATE_OTERM = 2,
    CDB_CONSTRAINT_TARGET_ATOM_NODE = 3,
    CDB_CONSTRAINT_TARGET_ATOM_ITERM = 4,
    CDB_CONSTRAINT_TARGET_ATOM_OTERM = 5,
    CDB_CONSTRAINT_TARGET_CLK = 6,
};

// A constraint value.
using CDB_CONSTRAINT_VALUE = boost::variant<std::string, std::int32_t, float, bool>;

// The kinds of object a constraint names by role, for the users that read
// them (the netlist does not).
struct CDB_CONSTRAINT_SOBJ {
    struct NODE {};
    struct IPORT {};
    struct OPORT {};
};
using CDB_CONSTRAINT_SOBJECT = boost::variant<CDB_CONSTRAINT_SOBJ::NODE, CDB_CONSTRAINT_SOBJ::IPORT,
                                              CDB_CONSTRAINT_SOBJ::OPORT, const CDB_CONSTRAINTS_CLK*>;

using CDB_CONSTRAINTS = CDB_CONSTRAINTS_T<CDB_CONSTRAINT_TARGET, KSYM, std::string, CDB_CONSTRAINT_VALUE, std::string,
                                          CDB_CONSTRAINT_SOBJECT>;
using CDB_CONSTRAINTS_DEPOT_TYPE = CDB_CONSTRAINTS::DEPOT;
using CDB_CONSTRAINT = CDB_CONSTRAINTS::CONSTRAINT;

class CDB_CONSTRAINTS_MGR {
  public:
    // The current store.
    static CDB_CONSTRAINTS* get();
    // The store of `netlist`: its bound store, else the current one.
    static CDB_CONSTRAINTS* get(const CDB_ATOM_NETLIST* netlist);

    // Makes `store` current; null makes the process-wide default current again.
    static void set_current(CDB_CONSTRAINTS* store);
    // Binds `store` to `netlist`; null unbinds.
    static void set_netlist_store(const CDB_ATOM_NETLIST* netlist, CDB_CONSTRAINTS* store);
};

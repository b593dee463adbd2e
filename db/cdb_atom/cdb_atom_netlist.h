// The atom netlist: atoms, their terminals, the fanout lists that connect
// them, and the netlists that hold them.
//
// Model
// =====
// Atoms
//   An atom (CDB_ATOM_NODE) is one device primitive of the design (a LUT, a
//   register, an I/O buffer, a RAM, ...) or one of the two hierarchy atoms
//   (a blackbox standing for a child netlist, a boundary port standing for a
//   port of the netlist it is in). CDB_ATOM_NODE is abstract: the device atom
//   classes of each family derive from it and answer its virtual interface
//   (kind predicates such as is_ff() or is_box(), family casts, port
//   properties), whose base answers are "no".
//   An atom has a 32-bit id (unique within its netlist hierarchy, stable
//   across saving and reading), a name id, a placement location, flags, and
//   two arrays of terminal slots: inputs (CDB_ATOM_ITERM) and outputs
//   (CDB_ATOM_OTERM).
//
// Terminal slots
//   Each array starts with the atom type's ordered slots: one per port that
//   has a fixed position (the port table of the atom type gives each port
//   its order). Slots beyond the ordered ones are unordered: buses and the
//   ports of hierarchy atoms, several terminals of one port told apart by
//   their literal index. Any slot may be null (a port without a terminal).
//   Terminals are found by slot position, by port type and literal index
//   (get_input_term_by_type), or walked with iterms()/oterms(), which skip
//   null slots.
//
// Terminals and fanout lists
//   An input terminal has a port symbol, a usage (the port type it is used
//   as), an inversion and one of three connection states: driven by an
//   output terminal, tied to a constant (VCC, or ground = VCC inverted), or
//   unconnected. An output terminal heads the doubly linked fanout list of
//   the input terminals it drives, in insertion order:
//
//       OTERM  m_first_iterm ---> ITERM <-> ITERM <-> ITERM <--- m_last_iterm
//                                  |          |          |
//                                  +---- m_source_oterm -+--> OTERM
//
//   Each member names its source and its two neighbours, so appending and
//   unlinking take constant time and an input knows its driver without a
//   search. The output also counts its non-virtual members.
//
// Netlists
//   A netlist (CDB_ATOM_NETLIST) is one level of the design: the list of its
//   atoms in insertion order, counters of all and of non-virtual atoms, the
//   list of its blackboxes, and an id map from atom id to list position.
//   An owning netlist owns its atoms (it is their parent netlist, keeps their
//   ids in the map and deletes them when it dies); a non-owning netlist is
//   a plain list of atoms that live elsewhere. A netlist that belongs to a
//   read-only database model refuses every change.
//
// Who owns what
//   - An owning netlist owns its atoms; an atom owns the terminals in its
//     slots and the synthesis gates in its gate list; an output owns its
//     synthesis-data record.
//   - Links between terminals never own: destroying an input unlinks it from
//     its source; destroying an output leaves all its members unconnected.
//   - A netlist does not own its model, its namespace or child netlists of
//     its blackboxes.
//
// Invariants
//   - I is in O's fanout list exactly when I->get_source(RAW) == O; the list
//     is consistent in both directions and O's non-virtual count equals the
//     number of non-virtual members (never negative).
//   - In an owning netlist every atom names it as parent, has a valid id and
//     is in the id map under that id at its own list position; no two atoms
//     of one hierarchy share an id.
//   - The counters equal the list length and the number of non-virtual
//     atoms; the blackbox list holds exactly the box atoms of the list.
//   - Every change of the atom set, a terminal array, a fanout list or an
//     inversion first passes the modifiability guard and is announced to
//     observers: the PRE_ event before it, the POST_ event after it
//     (cdb_atom_notifier.h).
//
// Why the storage is laid out this way
//   A large design has millions of atoms and several terminals per atom,
//   so per-object overhead dominates. Terminal arrays keep two slots inside
//   the atom (most atoms have one or two terminals per side) and grow one
//   slot at a time; fanout lists are intrusive (the links live in the input
//   terminals, no list nodes); ids map to list positions through a hash map
//   with pooled nodes, so finding, removing and moving an atom is one lookup
//   and never a list search; counters are kept incrementally, so sizes in
//   the local and raw styles cost nothing. Notifications cost one byte test
//   and one atomic load while nobody listens.
//
// Usage
// =====
//     CDB_ATOM_NETLIST netlist;                                   // owning, modifiable
//     auto* lut = new MY_LUT_ATOM();                              // a device atom class
//     auto* reg = new MY_REG_ATOM();
//     netlist.add_node(lut);                                      // netlist now owns them
//     netlist.add_node(reg);
//
//     // Create terminals and place them in their ordered slots.
//     CDB_ATOM_OTERM* out = lut->create_output_term(DB_OPORT_COMBOUT);
//     lut->set_output_term_by_type(out, DB_OPORT_COMBOUT, 0);
//     CDB_ATOM_ITERM* d = reg->create_input_term(DB_IPORT_DATAIN);
//     d->set_usage_as(DB_IPORT_DATAIN);
//     reg->set_input_term_by_type(d, DB_IPORT_DATAIN, 0);
//
//     // Connect, tie off, walk.
//     out->insert_fanout(d);                                      // d is driven by out
//     CDB_ATOM_ITERM* ena = reg->insert_unordered_fanin(nullptr, false);  // a new input tied to VCC
//     for (CDB_ATOM_NODE* atom : netlist.nodes(CDB_TRAVERSE::LOCAL))
//         for (CDB_ATOM_OTERM* o : atom->oterms())
//             for (CDB_ATOM_ITERM* sink : o->fanout(CDB_TRAVERSE::LOCAL)) visit(o, sink);
//
//     // Modify.
//     d->disconnect(CDB_NET_ITERM::CONNECT_STATE_UNCONNECTED);  // leave d unconnected
//     CDB_ATOM_NODE* found = netlist.get_atom_by_id(reg->get_id());
//     netlist.destroy_node(found);                                // removes, deletes, nulls `found`
//
// Errors
//   A failed invariant is a fatal internal error (MSG_INTERNAL_ERROR::report,
//   module "CDB_ATOM"): "CDB Atom is read-only." for a change of an atom in
//   a read-only netlist, "CDB_ATOM_NETLIST model is read-only." for a change
//   of the atom set, and the failed condition's text for the others.
//
// Threads
//   Nothing here locks: one netlist is changed by one thread at a time, and
//   observers run synchronously inside the changing call.
#pragma once

#include "db/cdb_atom/cdb_atom_fwd.h"
#include "db/cdb_atom/cdb_atom_iterators.h"
#include "db/cdb_atom/cdb_atom_netlist_core.h"
#include "db/cdb_atom/cdb_atom_netlist_sys.h"
#include "db/cdb_atom/cdb_atom_events.h"

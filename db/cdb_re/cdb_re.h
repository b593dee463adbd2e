// The routing library (db/cdb_re, librouting_netlist): three models of a
// design's routing, each in headers of its own. This header holds no code;
// include the header of the model you use (db/cdb_re/cdb_re_fwd.h only
// names them).
//
// The routing-element netlist
// ===========================
// The persisted netlist of routed connections: routing-element nodes joined
// through typed input and output terminals, beside the atom netlist whose
// atoms its atom nodes stand for. An output terminal heads the intrusive
// list of the inputs it drives; an atom node wraps one atom and is placed at
// a location or at a routing element's global id.
//   cdb_re_netlist.h           CDB_RE_NETLIST, the container; node creation and connection
//   cdb_re_sys.h               CDB_RE_OBJECT and its terminals, nodes and atoms
//   cdb_re_term_impl_sys.h     the shared bodies of its input and output terminals
//   cdb_re_gen_sys.h           their inline accessors
//   cdb_re_loc_sys.h           locations of elements and atoms
//   cdb_re_util.h              atom creation at a location, LEIM look-ups
//   cdb_re_object_pdb.h        the stored element entry of terminal pointer lists
//   cdb_re_atom_callback.h     the atom netlist's routing-element hook, installed at load
//   cdb_re_pr_node_queries.h   placement and routing questions about device routing elements
//   cdb_re_tcl.h               its script queries
//
// Routing networks
// ================
// The routing as forests of route-graph ids (KGL::FOREST<int, int>, one tree
// per net): the three component networks a design's routing splits into
// ("blc", "crf", "fcd"), and stitched networks, whose trees also hold the
// atom ports at the ends of the routing.
//   cdb_re_network.h           CDB_RE_NETWORK, array encoding, dumps, graph types
//   cdb_re_network_sys.h       the stitched-network node and CDB_RE_STITCHED_NETWORK
//   cdb_re_network_builder.h   the array encoding for any payload
//   cdb_re_network_util.h      merging networks
//   cdb_re_network_unifier.h   one tree per net out of the component networks
//   cdb_re_network_stitcher.h  networks and atom-port mappings into a stitched network
//   cdb_re_network_filter.h    cutting selected connections out of the routing
//   cdb_re_network_constraint_properties.h  hard-lock constraints of one net's tree
//   cdb_re_stitched_network*.h building, checking, indexing, editing and dumping stitched networks
//   cdb_re_usage_stats.h       how much of the device the routing occupies
//
// The routing store
// =================
// CDB_RE_ROUTING: the routing of a design as one forest whose trees run from
// a net's driver through the routing elements it uses to the input
// terminals it reaches, with routing registers cut in as port-node pairs,
// read in two views (registers shown or skipped) and edited through its
// operations or a modifier that counts the changes.
//   cdb_re_routing_sys.h       the store, its node payloads, records and views
//   cdb_re_routing_detail_sys.h    the inline parts of its views (included by the store only)
//   cdb_re_routing_modifier.h  CDB_RE_ROUTING_MODIFIER, the counted editor
//   cdb_re_routing_incremental_db.h  compact read-only copies and their differences
//   cdb_re_routing_network_view.h    the store seen as a network of routing elements, or of one top-level graph
//   cdb_re_routing_model.h     the stored database model (and its bak form)
//   cdb_re_routing_tcl.h       the Tcl package that edits a store
//   cdb_re_tcl_args_auto.h     the argument tables of its commands
//   cdb_re_presslack.h         preserved slacks that travel with the routing
//   cdb_re_presslack_merge.h   preserved slacks of several partitions merged over one store
//   cdb_re_routing_state_sys.h, cdb_re_routing_partition_sys.h
//                              internal to the store's own units
//
// Messages and checks: cdb_re_msgs.h (module MSG_CDB_RE), cdb_re_check.h
// (internal errors, module "CDB_RE").
#pragma once

// The timing netlist library (tsm/tdb, libtiming_db): the timing netlist of a
// chip, the stores that annotate it, and the ways it is kept, exchanged and
// dumped. This header holds no code; include the header of the class you use
// (tsm/tdb/tdb_fwd.h only names them).
//
// Where to start: from a compiled design to its timing. TDB_MANAGER
// (tdb_manager.h) creates the one TDB_NETLIST of the chip (tdb_netlist.h),
// a graph of timing nodes and edges (tdb_node.h) whose nodes stand for
// terminals of the atom netlist's atoms (tdb_node_info.h); an edge's delays
// live in the corner of each timing model (tdb_corner.h, keyed by
// TDB_TIMING_MODEL, tdb_timing_model.h). The manager saves the netlist and
// its corners as project-database models (tdb_models.h); the XML document
// (tdb_xml_writer.h, tdb_xml_reader.h) is its text interchange form.
//
// The timing netlist core
// =======================
// Nodes, edges and cells in id stores, their information records, corners
// and timing-model keys, observers, and the two renumberings every store
// follows: merging another netlist in (id mappers) and reordering
// (permutations).
//   tdb_netlist.h              TDB_NETLIST, the graph and the stores it keeps consistent
//   tdb_node.h                 TDB_NODE, TDB_EDGE and the fan-in and fan-out chains
//   tdb_node_info.h            node and cell information records, the netlist cell
//   tdb_chunked_vector.h       the node and edge id stores, free lists of secondary ids
//   tdb_storage_pdb.h          the persistence entries of those store templates
//   tdb_delay_types.h          edge delays, micro delays and spreads, and their enumerations
//   tdb_corner.h               TDB_CORNER, what of a netlist depends on one timing model
//   tdb_corner_manager.h       the corners of a netlist and the current one
//   tdb_timing_model.h         TDB_TIMING_MODEL, the key of a corner
//   tdb_callback_sys.h         observers of a netlist, its notifier and suppression
//   tdb_id_mapper.h            old-to-new ids recorded by a merge
//   tdb_permutation.h          full and partial renumberings of a reorder
//   tdb_annotation_ids.h       renumbering and re-keying helpers of the annotation stores
//   tdb_cdb_link.h             persistent links of nodes and hops to atom terminals
//   tdb_netlist_atom_deletor.h forgets the routing of atom terminals that go away
//   tdb_syn_util.h             cutting a netlist of synthesis cells back around a partition
//   tdb_design_snapshot_manager.h  design-snapshot names kept with the netlist
//   tdb_global.h               atoms, locations and port-type names of nodes
//   tdb_memory.h               the memory report by container
//   tdb_fsa_sys.h              TDB_FSA, fixed two-way tables of enumerations and names
//   pti_block_scale_factors.h  the per-corner scale factors of a timing block
//   tapi_timing_edge_transitions.h  which of an edge's four transitions it has
//
// Timing annotations
// ==================
// What a netlist carries beside its graph: routing-hop trees with their
// per-corner delays, detailed timing graphs, latch conversion, time
// borrowing, PLL clock and jitter records.
//   tdb_annotations.h          the annotation stores, the routing-hop store (TDB_RE_HOP_MANAGER)
//   tdb_re_hop_delays.h        the routing-hop delays of one corner
//   tdb_re_network_atom_manager.h  routing-element gids of atom terminals, for building hop trees
//   tdb_detailed_timing_graph.h    the paths inside one edge in one corner, shared copy-on-write
//   tdb_detailed_timing_manager.h  one corner's detailed timing graphs by edge id
//   tapi_timing_edge_delays.h  the eight delays of an edge, integer picoseconds or float seconds
//   tdb_shared_ptr.h           TDB_SHARED_PTR, the counted holder with a stored record
//   tdb_convert_latches.h      latches turned into synchronous nodes, and their delays
//   tdb_convert_latches_log.h  what latch conversion did with each node
//   tdb_latch_recognition.h    combinational latches recognised in LUT functions
//   tdb_borrow_db.h            TDB_BORROW_DB, the time-borrowing database of a corner
//   tdb_pll_clock_info.h       PLL clock records and their edge index
//   tdb_jitter_info.h          clock jitter records per node
//   tdb_fractional_delay.h     a delay as an integer and an exact fraction of a period
//
// Manager, persistence, XML and dumps
// ===================================
// The stored classes of the library are registered from one table,
// tsm_tdb__pdb.def (expanded in tsm_tdb__pdb.cpp); each class's header
// declares its stored form.
//   tdb_manager.h              TDB_MANAGER, the process's owner of the netlist; creation callbacks
//   tdb_models.h               the netlist and its corners as project-database models
//   tdb_xml_writer.h           the XML document of a netlist, its layout and writer
//   tdb_xml_reader.h           the XML reader (tdb_xml_parse)
//   tdb_encapsulated_netlist.h the deterministic text dump and the canonical order
//   tdb_utility.h              path tracing, path delays and arithmetic on unset delays
//
// Messages: tdb_msgs.h (module MSG_TDB, table tdb_msgs.def); internal checks:
// tdb_check.h (TDB_CHECK and TDB_FAIL, used by every unit); forward
// declarations and id types: tdb_fwd.h.
#pragma once

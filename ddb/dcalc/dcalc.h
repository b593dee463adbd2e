// The delay-calculation library (ddb/dcalc, libdelay_calc): block timing
// models of device blocks, built from cell libraries, a gate-level netlist
// and its parasitics, kept in model archives, placed in timing corners and
// propagated into port-to-port delays, all driven from the tool language
// `dcalc_tool`. This header holds no code; include the header of the class
// you use (ddb/dcalc/dcalc_fwd.h only names them).
//
// Where to start: from a Liberty file to a delay. A script (README.md shows
// one) creates a netlist manager (dcalc_tool_object_netlist_mgr.h) and its
// netlist builder (dcalc_tool_object_netlist_builder.h); read_lib reads the
// cell library (dcalc_liberty_parser.h) into the Liberty database
// (dcalc_timing_liberty_db.h), read_verilog turns the design's Verilog into
// the builder's netlist tree (dcalc_tool_verilog_reader.h), read_parasitics
// reads the SPEF (dcalc_spef_parser.h), and link_design builds the block
// model (dcalc_bcm_timing_builder.h): a common model (dcalc_timing_modules.h)
// and one per-corner model (dcalc_per_corner_timing_modules.h). The manager
// (dcalc_timing_netlist_mgr.h) saves and installs them as archives; a timing
// database (dcalc_timing_database.h) maps corners to models, and the
// process-wide cache (dcalc_timing_modules_cache.h) reads them back. A timing
// netlist (dcalc_timing_netlist.h) places a model in its corners;
// annotate_timing propagates timing points (dcalc_timing_point.h) through cell
// arcs (dcalc_timing_edge_data.h) and nets (dcalc_bcm_timing_nets.h) into
// port-to-port arcs (dcalc_timing_arc.h), listed by the timing-arcs object
// (dcalc_tool_object_timing_arcs.h).
//
// Which "netlist" is which
// ========================
// - The record text, DCALC_NETLIST_PARSER (dcalc_netlist_parser.h): lines of
//   a keyword and comma-separated fields, the text form of timing databases,
//   block models and timing netlists; it is no netlist of cells.
// - The timing netlist, DCALC_TIMING_NETLIST (dcalc_timing_netlist.h, over
//   one common model dcalc_timing_netlist_impl.h, over one per corner
//   dcalc_multicorner_timing_netlist.h; the units dcalc_timing_netlist_*.cpp):
//   a block model seen through timing corners, on which propagation runs. It
//   is not the chip's timing netlist of libtiming_db (tsm/tdb/tdb.h), from
//   which it takes only value types (detailed timing graphs, edge delays).
// - The tool objects NETLIST (dcalc_tool_object_netlist.h), NETLIST_BUILDER
//   (dcalc_tool_object_netlist_builder.h) and NETLIST_MANAGER
//   (dcalc_tool_object_netlist_mgr.h): the script's handles on a timing
//   netlist, on a model being built and on a netlist manager.
// - The design's gate-level Verilog (dcalc_tool_verilog_reader.h): read
//   through the Verilog front end (platform/vfx) into the stored tree text of
//   the builder's netlist tree.
//
// Block timing models and net delay
// =================================
// The models themselves: interned names, modules with their pins, instances,
// edges and modes (the common model), the arc data and nets of one corner,
// delay values, and the RC nets whose Elmore values and pi models give the
// net delays.
//   dcalc_timing_modules.h     DCALC_TIMING_MODULES, the common model of a block type
//   dcalc_timing_modules_interface.h  name and id lookups over a common model
//   dcalc_per_corner_timing_modules.h DCALC_PER_CORNER_TIMING_MODULES, what one corner adds
//   dcalc_per_corner_timing_arcs.h    one module's arc data in one corner
//   dcalc_timing_arcs.h        modes of a module and the configurations that select them
//   dcalc_timing_ids.h         interned names and the ids of a model
//   dcalc_string_enum_map.h    a growable two-way map between numbers and names
//   dcalc_bcm_type_traits.h    named yes/no traits of block types
//   dcalc_moded_data_index_map.h  data slots of (element, mode) pairs
//   dcalc_vector_of_pairs.h    small ordered attribute tables searched linearly
//   dcalc_edge_iterator.h      the fan-in or fan-out edges at a pin instance
//   dcalc_timing_delay_type.h  delay values: numbers, lookup tables, waveform tables
//   dcalc_timing_data.h        DCALC_TIMING_DATA, the min/max rise/fall quadruple
//   dcalc_timing_edge_data.h   tagged delay values of an edge, and their step into a point
//   dcalc_timing_point.h       the timing point that propagation carries to a pin
//   dcalc_bcm_timing_nets.h    interconnect nets, their RC networks and net delays
//
// Model persistence
// =================
// One table of persistence entries (ddb_dcalc__pdb.def, expanded in
// ddb_dcalc__pdb.cpp) gives every stored class of the library its class id;
// each class's own header declares its stored form.
//   dcalc_pdb_forms.h          stored forms of the unit scalars and the value quadruples
//
// Readers and the block-model builder
// ===================================
// Cell libraries (plain, gzip or bzip2), SPEF and the stored tree text all
// fill one Liberty database, which the builder walks.
//   dcalc_liberty_parser.h     the Liberty reader, and the parse context the SPEF reader shares
//   dcalc_spef_parser.h        the SPEF reader
//   dcalc_timing_liberty_db.h  the Liberty database of tokens and groups, and its tree text
//   dcalc_liberty_fwd.h        forward declarations of the Liberty database and readers
//   dcalc_block_chain.h        grow-only memory of the readers' stores
//   dcalc_custom_buffer.h      the raw-read stream buffer of the stored tree text
//   dcalc_netlist_parser.h     the record text: its store, reader and writer
//   dcalc_bcm_timing_builder.h the builders of a block model from those trees
//
// Timing database, model cache, netlist manager and propagation
// =============================================================
//   dcalc_timing_database.h    corners of a family to models and modifiers; its text form
//   dcalc_timing_modifier.h    modifiers that adjust delays of matching edges, and their collections
//   dcalc_timing_netlist_names.h   names of corner temperatures and timing-database versions
//   dcalc_timing_modules_cache.h   the process-wide cache of models read from archives
//   dcalc_model_validation.h   the check of a model read from an archive, before the cache files it
//   dcalc_timing_netlist_mgr.h the models of a family, their archives and timing database
//   dcalc_timing_netlist.h     DCALC_TIMING_NETLIST, what clients see of a timing netlist
//   dcalc_timing_netlist_impl.h    the timing netlist over one common model; annotate_timing
//   dcalc_multicorner_timing_netlist.h  one timing netlist per corner, shown as one
//   dcalc_instance_config.h    the configuration of one instance in a timing netlist
//   dcalc_timing_netlist_points.h  default transitions and the merge of equal points
//   dcalc_timing_netlist_propagate_util.h  helpers of the units that move points across edges
//   dcalc_timing_netlist_memo.h    values one annotation pass would compute again, kept once
//   dcalc_timing_cycle.h       the loops of a netlist's pin graph in one annotation run
//   dcalc_timing_arc.h         DCALC_TIMING_ARC, one port-to-port arc that annotation returns
//
// The tool language and its Tcl binding
// =====================================
// `dcalc_tool` runs command lines of the tool language on tool objects; every
// logged call also goes to the replay log "dcalc_tool_replay.do" in the
// current folder (set_replay_log moves it, "" turns it off).
//   dcalc_tool_tcl_api.h       the package ::velmora::dcalc and its command dcalc_tool
//   dcalc_tool_command_context.h   the interpreter: language, running, contexts
//   dcalc_tool_command_call.h  one call, and the only result channel of a command
//   dcalc_tool_command_db.h    declared commands and their arguments
//   dcalc_tool_command_table.h one row per command (name, help, arguments, handler): declares and dispatches
//   dcalc_tool_program_control.h   the history and the replay log
//   dcalc_tool_object.h        DCALC_TOOL_OBJECT and its base commands
//   dcalc_tool_object_tracker.h    the objects of a context by id, and the stack moved into
//   dcalc_tool_object_util.h   the global commands: files and folders, system, the tracker,
//                              create_timing_manager
//   dcalc_tool_object_collection.h the collection, timing-database and Liberty-database objects
//   dcalc_tool_object_netlist_mgr.h    the NETLIST_MANAGER object
//   dcalc_tool_object_netlist_builder.h the NETLIST_BUILDER object
//   dcalc_tool_verilog_reader.h    its read_verilog
//   dcalc_tool_object_netlist.h    the NETLIST object
//   dcalc_tool_object_instance.h   the instance, pin and arc objects
//   dcalc_tool_object_timing_arcs.h    the TIMING_ARCS object, the result of an annotation
//   dcalc_tool_reporting.h     findings filed while the calculation works
//   dcalc_tool_fwd.h           forward declarations of the tool language
//
// Shared by all: dcalc_bcm_timing_common.h (the library's switches, debug
// files, the "BCM" symbol namespace, string helpers), dcalc_msgs.h (module
// MSG_DCALC, and dcalc_read_failed, the read error of every reader),
// dcalc_bounds.h (the bounds of every number a model takes in),
// dcalc_waveform_levels.h (a waveform short of a level the calculation measures at, the error of its arc),
// dcalc_output_file.h (DCALC_OUTPUT_FILE, every file written for the user,
// and dcalc_write_failed, the failure to write one), dcalc_check.h (DCALC_CHECK and DCALC_FAIL, the internal checks of every
// unit), dcalc_memory.h (the memory report), dcalc_scoped_lock.h,
// json_writer_sys.h (the JSON writer), dcalc_fwd.h.
#pragma once

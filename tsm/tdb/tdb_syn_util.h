// Cutting a timing netlist of synthesis cells back around one design
// partition.
//
// A partition is named by its connections (TDB_BOUNDARY records) to its
// parent partition and to its child partitions, and by the node ids of its
// top-level pins. tdb_destroy_partition removes its inside: the cells that
// lie within the boundary cells, the top-level pins and, with the setting
// tdb_sweep_for_partition on, the cells outside that the sweep finds
// unconnected to the boundary.
//
// Every step works on one vector of cell flags (one entry per slot of the
// cell table): internal_flag marks a cell inside the partition or on its
// boundary, fanin_flag a cell of a retained fan-in cone, fanout_flag one of a
// retained fan-out cone. Flags are only ever set, and a cell joins a work
// list exactly when its flag is set, so every search ends.
//
// The sweep keeps the combinational cones that drive the partition's inputs
// (as far back as the first registers and latches, which pass on only their
// asynchronous inputs) and that its outputs drive (as far as the first
// register, latch or pin cell), the clock networks of both cones, the
// potential clocks with their drivers and the memory-PHY cells with their
// drivers and loads. Nodes are deleted in recording order: the unnecessary
// cells, the internal cells in discovery order, then the pins.
//
//     std::vector<TDB_BOUNDARY> parents{{port_cell, in_node, -1}}, children;
//     std::vector<int> pins{pin_node};
//     tdb_destroy_partition(&netlist, parents, children, pins);
#pragma once

#include "tsm/tdb/tdb_fwd.h"

#include <map>
#include <vector>

class HDB_INSTANCE_NAME;

// One connection of a partition: its boundary cell and the cell's input and
// output nodes that face the parent side (-1 for none).
struct TDB_BOUNDARY {
    int m_cell_id = -1;
    int m_special_input = -1;
    int m_special_output = -1;
};

inline constexpr int TDB_SYN_INTERNAL_FLAG = 1;
inline constexpr int TDB_SYN_FANIN_FLAG = 2;
inline constexpr int TDB_SYN_FANOUT_FLAG = 4;

// Every partition boundary port (by instance name) and every top-level pin
// of the netlist; an entry of an existing name is replaced, so the node with
// the highest id decides.
void tdb_get_boundary_ports(TDB_NETLIST* netlist, std::map<HDB_INSTANCE_NAME*, TDB_BOUNDARY>* boundaries,
                            std::map<HDB_INSTANCE_NAME*, int>* pins);

// Appends the nodes through which signals enter (partition input nodes) and
// leave (partition output nodes) the partition, and marks the boundary and
// pin cells internal.
void tdb_find_boundary_nodes(TDB_NETLIST* netlist, const std::vector<TDB_BOUNDARY>& parents,
                             const std::vector<TDB_BOUNDARY>& children, const std::vector<int>& pins,
                             std::vector<int>* partition_inputs, std::vector<int>* partition_outputs,
                             std::vector<int>* cell_flags);

void tdb_record_node_for_deletion(TDB_NETLIST* netlist, TDB_NODE* node, std::vector<TDB_NODE*>* to_delete,
                                  std::vector<bool>* node_flags);
// The cell's live input, buried, then output nodes.
void tdb_record_cell_for_deletion(TDB_NETLIST* netlist, TDB_NETLIST_CELL* cell, std::vector<TDB_NODE*>* to_delete,
                                  std::vector<bool>* node_flags);

void tdb_mark_clk_cells(TDB_NETLIST* netlist, TDB_NETLIST_CELL* cell, std::vector<int>* cell_flags,
                        std::vector<int>& backward);
void tdb_sweep_one_cell_from_input(TDB_NETLIST* netlist, TDB_NETLIST_CELL* cell, std::vector<int>* cell_flags,
                                   std::vector<int>& forward, std::vector<int>& backward);
void tdb_sweep_one_cell_from_output(TDB_NETLIST* netlist, TDB_NETLIST_CELL* cell, std::vector<int>* cell_flags,
                                    std::vector<int>& backward);
void tdb_sweep_cells_from_output(TDB_NETLIST* netlist, std::vector<int>& forward, std::vector<int>* cell_flags,
                                 std::vector<int>& backward);
void tdb_sweep_cells_from_input(TDB_NETLIST* netlist, std::vector<int>& backward, std::vector<int>* cell_flags);

// The sweep: seeds from both boundary node lists (which it empties), the
// potential clocks and the memory-PHY cells; then the forward and the
// backward phase. Appends the cells to keep to `kept` and records the nodes
// of the cells without a flag for deletion.
void tdb_sweep_for_partition(TDB_NETLIST* netlist, std::vector<int>* partition_inputs,
                             std::vector<int>* partition_outputs, std::vector<int>* kept,
                             std::vector<TDB_NODE*>* to_delete, std::vector<int>* cell_flags,
                             std::vector<bool>* node_flags);

// True when the short path of the cell's instance name contains "zol_mem_phy".
bool tdb_is_mem_phy_cell(TDB_NETLIST_CELL* cell);

// Marking of the partition's internal cells (flag value internal_flag).
void tdb_mark_fanin_cells(TDB_NETLIST* netlist, TDB_NODE* node, std::vector<int>* cell_flags,
                          std::vector<int>* internal_cells);
void tdb_mark_fanout_cells(TDB_NETLIST* netlist, TDB_NODE* node, std::vector<int>* cell_flags,
                           std::vector<int>* internal_cells);
void tdb_mark_recursive_cells(TDB_NETLIST* netlist, std::vector<int>* cell_flags, std::vector<int>* internal_cells);
void tdb_mark_cells_from_inputs(TDB_NETLIST* netlist, const std::vector<int>& partition_inputs,
                                std::vector<int>* cell_flags, std::vector<int>* internal_cells);
void tdb_mark_cells_from_outputs(TDB_NETLIST* netlist, const std::vector<int>& partition_outputs,
                                 std::vector<int>* cell_flags, std::vector<int>* internal_cells);

bool tdb_is_top_level_pin(TDB_NODE* node, TDB_NETLIST* netlist);
// Leaves a pin's id once, in the buried range of its cell, so that deleting
// the node empties the cell; true when the cell was changed.
bool tdb_modify_top_level_pin_for_deletion(TDB_NODE* node, TDB_NETLIST* netlist);

// Removes the inside of a partition (see the header comment).
void tdb_destroy_partition(TDB_NETLIST* netlist, const std::vector<TDB_BOUNDARY>& parents,
                           const std::vector<TDB_BOUNDARY>& children, const std::vector<int>& pins);

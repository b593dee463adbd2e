// Partition boundaries, the partition sweep and partition destruction (see
// tdb_syn_util.h).
#include "tsm/tdb/tdb_syn_util.h"

#include "platform/cfg/cfg.h"
#include "platform/gen/ktl_profiler.h"
#include "platform/hdb/hdb_instance_name.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "tsm/tdb/tdb_netlist.h"
#include "tsm/tdb/tdb_check.h"

#include <algorithm>
#include <string>
#include <vector>

// Takes a partition out of a timing netlist, along with outside cells that no remaining search
// needs. Node ids on the boundary cells are first split into signals entering the partition and
// signals leaving it. A flood from those ids marks the enclosed cells as internal; an optional
// sweep then walks outward, forward and backward, and records the cells that neither walk reaches.
// The steps share one flag word per cell, indexed by cell id, so their order matters: boundaries,
// flood, sweep, recording. Nodes are deleted last, because every earlier step still reads nodes
// and edges.
#define TDB_SOURCE_UNIT "tsm/tdb/tdb_syn_util"

namespace {

MEM_INITIALIZER s_mem_initializer("TDB");

// The flags are bits of one word per cell and can combine: a boundary cell may be internal and
// fanin at once. A word of 0 means that no step has claimed the cell, which the flood reads as
// free to take and the sweep as free to delete.
constexpr int internal_flag = TDB_SYN_INTERNAL_FLAG;
constexpr int fanin_flag = TDB_SYN_FANIN_FLAG;
constexpr int fanout_flag = TDB_SYN_FANOUT_FLAG;

// Callers hold the result in a function-level static, so each reads the setting on its first call
// and does not notice a later change.
bool read_verbose() { return cfg_is_on("tdb_syn_util_verbose", false); }

// Node ranges of a cell: [begin, end) of its node list.
enum class RANGE { INPUTS, OUTPUTS, BURIED };

// Returns a snapshot of one range in list order, leaving out ids whose node is gone. With nodes
// {4, 5, 6, 9}, first output 2 and first buried 3, INPUTS gives 4 and 5, OUTPUTS gives 6 and
// BURIED gives 9. Since the result is a copy, a search can append to it and use it as its
// worklist.
std::vector<TDB_NODE*> live_nodes(const TDB_NETLIST* netlist, const TDB_NETLIST_CELL* cell, RANGE range) {
    const std::vector<int>& nodes = cell->get_nodes();
    std::size_t begin = 0, end = 0;
    switch (range) {
        case RANGE::INPUTS:
            end = static_cast<std::size_t>(cell->get_first_output());
            break;
        case RANGE::OUTPUTS:
            begin = static_cast<std::size_t>(cell->get_first_output());
            end = static_cast<std::size_t>(cell->get_first_buried());
            break;
        case RANGE::BURIED:
            begin = static_cast<std::size_t>(cell->get_first_buried());
            end = nodes.size();
            break;
    }
    std::vector<TDB_NODE*> out;
    for (std::size_t i = begin; i < end && i < nodes.size(); ++i)
        if (TDB_NODE* node = netlist->get_node(nodes[i])) out.push_back(node);
    return out;
}

// The fan-in edges the searches follow: only the asynchronous ones of a
// register or latch node, all of any other node.
TDB_EDGE_ITER fanin_group(const TDB_NETLIST* netlist, const TDB_NODE* node) {
    // The internal flood, the clock marking and the backward sweep all take their fan-in from
    // here, so widening the register case would let each of them run through registers into the
    // logic behind their other inputs.
    return node->is_reg_or_latch()
               ? TDB_EDGE_ITER(netlist, node->m_fanin_edges.m_first_edge, TDB_EDGE_FANIN_ASYNCH, true)
               : node->begin_all_fanin(netlist);
}

// A node without timing info counts as buried, so the sweeps treat it as lying inside its cell and
// keep following it there instead of stepping to another cell.
TDB_NODE_TYPE sta_type(const TDB_NODE* node) {
    const STA_NODE_INFO* sta = node->get_info() != nullptr ? node->get_info()->cast_to_sta_info() : nullptr;
    return sta != nullptr ? sta->get_sta_type() : TDB_BURIED_TYPE;
}

std::string short_name(const HDB_INSTANCE_NAME* name) {
    std::string out;
    if (name != nullptr) name->get_short_hpath(out, HDB_HPATH_FORMAT_TYPE(0));
    return out;
}

// The sweep asks this of each live cell in the netlist, so a cell without the info raises the
// failure even when it has nothing to do with the partition.
TDB_STA_SYN_SIMPLE_CELL_INFO* simple_info(TDB_NETLIST_CELL* cell) {
    TDB_STA_SYN_SIMPLE_CELL_INFO* info =
        cell->get_info() != nullptr ? cell->get_info()->cast_to_sta_syn_simple_cell_info() : nullptr;
    if (info == nullptr) TDB_FAIL("Hey I thought all cells should have simple cell info?");
    return info;
}

// The text and line come from the caller, so the report points at the edge walk that met the dead
// node and not at this helper.
TDB_NODE* live_node(const TDB_NETLIST* netlist, int id, const char* text, int line) {
    TDB_NODE* node = netlist->get_node(id);
    if (node == nullptr) ::MSG_INTERNAL_ERROR::report(text, TDB_MODULE_TAG, TDB_SOURCE_UNIT, line);
    return node;
}

// Hands out a reference into the vector, which callers test and then update in place. It stays
// valid because nothing here resizes the flags after they are created; code that grows the vector
// while holding such a reference would leave it dangling.
int& flag_of(std::vector<int>* cell_flags, int cell_id) {
    if (cell_id < 0 || static_cast<std::size_t>(cell_id) >= cell_flags->size())
        TDB_FAIL("cell_id < cell_flags->size()");
    return (*cell_flags)[static_cast<std::size_t>(cell_id)];
}

// A linear scan, called once per edge followed inside a cell. The lists it searches hold the nodes
// reached for a single cell, so the cost grows with the size of that cell and not of the netlist.
bool contains(const std::vector<TDB_NODE*>& nodes, const TDB_NODE* node) {
    return std::find(nodes.begin(), nodes.end(), node) != nodes.end();
}

// The input port types of clock inputs.
bool is_clock_port_type(int t) {
    // The port type is compared as a plain integer, so these values must stay in step with the
    // enumeration behind get_input_port_type(). A clock type left out here means that the sweep
    // does not keep that clock's source on its account.
    return t == 6 || t == 7 || t == 8 || t == 30 || t == 35 || t == 36 || (t >= 39 && t <= 44) ||
           (t >= 67 && t <= 73) || (t >= 84 && t <= 89) || (t >= 96 && t <= 101);
}

}  // namespace

// ---------------------------------------------------------------- boundaries
void tdb_get_boundary_ports(TDB_NETLIST* netlist, std::map<HDB_INSTANCE_NAME*, TDB_BOUNDARY>* boundaries,
                            std::map<HDB_INSTANCE_NAME*, int>* pins) {
    static const bool verbose = read_verbose();
    // Ids run over the whole id space, and deleted nodes leave null holes in it. Both maps are
    // keyed by the name pointer, so when two nodes share a name the one with the higher id
    // replaces the earlier entry.
    for (int id = 0; id < netlist->get_node_id_space(); ++id) {
        TDB_NODE* node = netlist->get_node(id);
        if (node == nullptr || !node->test_flags(TDB_INPUT_FLAG | TDB_OUTPUT_FLAG)) continue;
        HDB_INSTANCE_NAME* name = node->get_iname();
        TDB_NETLIST_CELL* cell = netlist->get_cell_from_tdb_node(node);
        if (cell == nullptr) {
            (*pins)[name] = id;
            if (verbose)
                msg_vdebug_impl(MSG_D_LEVEL_2, "Found top-level I/O node %d without cell named %s", id,
                                short_name(name).c_str());
            continue;
        }
        const int cell_id = cell->get_cell_id();
        if (node->test_flags(TDB_INPUT_FLAG) && node->test_flags(TDB_OUTPUT_FLAG)) {
            // A node with both flags is told apart by its cell's output count: one output makes it
            // a top-level pin, two make it a partition boundary. Another count fits neither map
            // and is an error.
            const int num_output_nodes = cell->get_output_count();
            if (num_output_nodes == 1) {
                (*pins)[name] = id;
                if (verbose)
                    msg_vdebug_impl(MSG_D_LEVEL_2, "Found top-level bidir cell %d named %s", cell_id,
                                    short_name(name).c_str());
            } else if (num_output_nodes == 2) {
                TDB_CHECK(cell->get_input_count() >= 1, "cell->get_input_count() >= 1");
                // The first input and the first output are taken as the special pair, so the order
                // of the cell's node list decides which nodes face the other side of the boundary.
                const TDB_BOUNDARY boundary{cell_id, *cell->begin_input(), *cell->begin_output()};
                (*boundaries)[name] = boundary;
                if (verbose)
                    msg_vdebug_impl(
                        MSG_D_LEVEL_2, "Found boundary bidir cell %d named %s with special input %d and output %d",
                        cell_id, short_name(name).c_str(), boundary.m_special_input, boundary.m_special_output);
            } else {
                TDB_FAIL("(num_output_nodes == 1) || (num_output_nodes == 2)");
            }
            continue;
        }
        const int num_nodes = static_cast<int>(cell->get_nodes().size());
        // For one-directional ports the size of the cell decides: a lone node is a top-level pin,
        // three nodes are a boundary. A changed cell layout has to be reflected here and in
        // tdb_is_top_level_pin(), which applies the same one-node test.
        TDB_CHECK((num_nodes == 1) || (num_nodes == 3), "(num_nodes == 1) || (num_nodes == 3)");
        if (num_nodes == 1) {
            (*pins)[name] = id;
            if (verbose)
                msg_vdebug_impl(MSG_D_LEVEL_2, "Found top-level input/output cell %d named %s", cell_id,
                                short_name(name).c_str());
            continue;
        }
        const bool output = node->test_flags(TDB_OUTPUT_FLAG);
        // Just one side of a one-directional boundary gets a special node and the other stays -1.
        // An output cell with inputs 10 and 11 and output 12 gives special input -1 and special
        // output 12.
        TDB_BOUNDARY boundary{cell_id, -1, -1};
        if (output) {
            TDB_CHECK(cell->get_output_count() == 1, "cell->get_output_count() == 1");
            boundary.m_special_output = *cell->begin_output();
        } else {
            TDB_CHECK(cell->get_input_count() == 1, "cell->get_input_count() == 1");
            boundary.m_special_input = *cell->begin_input();
        }
        (*boundaries)[name] = boundary;
        if (verbose)
            msg_vdebug_impl(MSG_D_LEVEL_2, "Found boundary %s cell %d named %s with special input %d and output %d",
                            output ? "output" : "input", cell_id, short_name(name).c_str(), boundary.m_special_input,
                            boundary.m_special_output);
    }
}

void tdb_find_boundary_nodes(TDB_NETLIST* netlist, const std::vector<TDB_BOUNDARY>& parents,
                             const std::vector<TDB_BOUNDARY>& children, const std::vector<int>& pins,
                             std::vector<int>* partition_inputs, std::vector<int>* partition_outputs,
                             std::vector<int>* cell_flags) {
    // Seen from inside the partition, directions swap: an input of a boundary cell receives a
    // signal that leaves the partition, and an output of the cell drives one that enters it. Cell
    // inputs therefore go to partition_outputs and cell outputs to partition_inputs.
    for (const TDB_BOUNDARY& parent : parents) {
        TDB_NETLIST_CELL* tdb_cell = netlist->get_cell_from_cell_id(parent.m_cell_id);
        TDB_CHECK(tdb_cell != 0, "tdb_cell != 0");
        // Flagging the boundary cell before the flood starts is what confines the flood, since it
        // enters cells whose word is 0. The cell is not put on the internal list, so it is not
        // deleted through that list.
        flag_of(cell_flags, parent.m_cell_id) = internal_flag;
        // The special node of a parent connection faces the parent and is skipped. For inputs 10
        // and 11, output 12 and special output 12, nodes 10 and 11 become partition outputs and 12
        // is left out. A special id of -1 matches no live node, so then nothing is skipped.
        for (TDB_NODE* node : live_nodes(netlist, tdb_cell, RANGE::INPUTS))
            if (node->m_id != parent.m_special_input) partition_outputs->push_back(node->m_id);
        for (TDB_NODE* node : live_nodes(netlist, tdb_cell, RANGE::OUTPUTS))
            if (node->m_id != parent.m_special_output) partition_inputs->push_back(node->m_id);
    }
    // For a child the choice is reversed: the special node is the one facing this partition. The
    // cell from the parent example, used as a child connection, adds just node 12, as a partition
    // input.
    for (const TDB_BOUNDARY& child : children) {
        flag_of(cell_flags, child.m_cell_id) = internal_flag;
        if (child.m_special_input != -1) partition_outputs->push_back(child.m_special_input);
        if (child.m_special_output != -1) partition_inputs->push_back(child.m_special_output);
    }
    for (int pin : pins) {
        TDB_NODE* tdb_node = netlist->get_node(pin);
        TDB_CHECK(tdb_node, "tdb_node");
        TDB_NETLIST_CELL* cell = netlist->get_cell_from_tdb_node(tdb_node);
        // A pin without a cell has no input or output range to tell its direction, so it joins
        // both lists. The flood then follows its fan-in as well as its fan-out, and whichever has
        // no edges adds nothing.
        if (cell == nullptr) {
            partition_outputs->push_back(pin);
            partition_inputs->push_back(pin);
            continue;
        }
        flag_of(cell_flags, cell->get_cell_id()) = internal_flag;
        for (TDB_NODE* node : live_nodes(netlist, cell, RANGE::INPUTS)) partition_outputs->push_back(node->m_id);
        for (TDB_NODE* node : live_nodes(netlist, cell, RANGE::OUTPUTS)) partition_inputs->push_back(node->m_id);
    }
}

// ---------------------------------------------------------------- deletion records
void tdb_record_node_for_deletion(TDB_NETLIST*, TDB_NODE* node, std::vector<TDB_NODE*>* to_delete,
                                  std::vector<bool>* node_flags) {
    static const bool verbose = read_verbose();
    const int node_id = node->m_id;
    if (node_id < 0 || static_cast<std::size_t>(node_id) >= node_flags->size())
        TDB_FAIL("node_id < node_flags->size()");
    // The flag makes recording idempotent. The same cell can be offered by more than one step of
    // the destruction, and a second entry would send an already deleted node to delete_node()
    // again.
    if ((*node_flags)[static_cast<std::size_t>(node_id)]) {
        if (verbose) msg_vdebug_impl(MSG_D_LEVEL_2, "Not recording node %d because it was already recorded", node_id);
        return;
    }
    to_delete->push_back(node);
    (*node_flags)[static_cast<std::size_t>(node_id)] = true;
}

// Offers the nodes of all three ranges one by one, so nodes recorded earlier drop out singly and a
// partly recorded cell is completed. No node is deleted yet, and the cell's ranges can still be
// read.
void tdb_record_cell_for_deletion(TDB_NETLIST* netlist, TDB_NETLIST_CELL* cell, std::vector<TDB_NODE*>* to_delete,
                                  std::vector<bool>* node_flags) {
    static const bool verbose = read_verbose();
    const int cell_id = cell->get_cell_id();
    // The order of this table becomes the order of deletion within a cell: inputs, then buried
    // nodes, then outputs.
    const struct {
        RANGE m_range;
        const char* m_text;
    } ranges[] = {{RANGE::INPUTS, "Deleting input node %d from cell %d"},
                  {RANGE::BURIED, "Deleting buried node %d from cell %d"},
                  {RANGE::OUTPUTS, "Deleting output node %d from cell %d"}};
    for (const auto& range : ranges) {
        for (TDB_NODE* node : live_nodes(netlist, cell, range.m_range)) {
            if (verbose) msg_vdebug_impl(MSG_D_LEVEL_2, range.m_text, node->m_id, cell_id);
            tdb_record_node_for_deletion(netlist, node, to_delete, node_flags);
        }
    }
}

// ---------------------------------------------------------------- sweep
void tdb_mark_clk_cells(TDB_NETLIST* netlist, TDB_NETLIST_CELL* tdb_cell, std::vector<int>* cell_flags,
                        std::vector<int>& backward) {
    static const bool verbose = read_verbose();
    // The cell must already be kept by one of the two searches. Its clock sources are then kept as
    // well, even though the searches follow a register's asynchronous fan-in only and could miss
    // the clock.
    TDB_CHECK(((*cell_flags)[tdb_cell->get_cell_id()] & (fanin_flag | fanout_flag)) > 0,
              "((*cell_flags)[tdb_cell->get_cell_id()] & (fanin_flag | fanout_flag)) > 0");
    for (TDB_NODE* node : live_nodes(netlist, tdb_cell, RANGE::INPUTS)) {
        const STA_NODE_INFO* sta = node->get_info() != nullptr ? node->get_info()->cast_to_sta_info() : nullptr;
        if (sta == nullptr || !is_clock_port_type(static_cast<int>(sta->get_input_port_type()))) continue;
        for (TDB_EDGE_ITER it = fanin_group(netlist, node); !it.at_end(); ++it) {
            TDB_NODE* source_node = live_node(netlist, (*it)->m_src_node, "source_node", __LINE__);
            TDB_NETLIST_CELL* source_cell = netlist->get_cell_from_tdb_node(source_node);
            if (source_cell == nullptr) {
                if (verbose)
                    msg_vdebug_impl(MSG_D_LEVEL_2, "\tNode %d has no cell, must be top-level pin", source_node->m_id);
                continue;
            }
            int& flags = flag_of(cell_flags, source_cell->get_cell_id());
            // Clock sources join the backward list whichever search kept the cell, as what must
            // survive is the logic that drives the clock. An internal source is passed over: it
            // goes away with the partition.
            if ((flags & (internal_flag | fanin_flag)) != 0) continue;
            flags |= fanin_flag;
            backward.push_back(source_cell->get_cell_id());
            if (verbose) msg_vdebug_impl(MSG_D_LEVEL_2, "Keep Clock Cell: ID %d", source_cell->get_cell_id());
        }
    }
}

// Finds the cells driven by a kept cell. It walks from the cell's inputs through its inner nodes,
// and where the walk arrives at an output pin or port it flags the cells on the far side and
// appends them to `forward`, the list the caller is still working through.
void tdb_sweep_one_cell_from_input(TDB_NETLIST* netlist, TDB_NETLIST_CELL* tdb_cell, std::vector<int>* cell_flags,
                                   std::vector<int>& forward, std::vector<int>& backward) {
    static const bool verbose = read_verbose();
    TDB_CHECK(((*cell_flags)[tdb_cell->get_cell_id()] & fanout_flag) > 0,
              "((*cell_flags)[tdb_cell->get_cell_id()] & fanout_flag) > 0");
    std::vector<TDB_NODE*> reachable = live_nodes(netlist, tdb_cell, RANGE::INPUTS);
    if (verbose)
        for (const TDB_NODE* node : reachable) msg_vdebug_impl(MSG_D_LEVEL_2, "\tNode %d is reachable. ", node->m_id);
    // The index and the size are read afresh on each turn because the body appends to the vector;
    // iterators or a range-for would be invalidated when it grows.
    for (std::size_t i = 0; i < reachable.size(); ++i) {
        const TDB_NODE* node = reachable[i];
        const TDB_NODE_TYPE type = sta_type(node);
        // Edges of an output pin or port are taken as leading to other cells, so their
        // destinations are claimed as cells and not added to this cell's worklist.
        const bool leaves_cell = type == TDB_OPIN_TYPE || type == TDB_PORT_TYPE;
        for (TDB_EDGE_ITER it = node->begin_fanout(netlist); !it.at_end(); ++it) {
            TDB_NODE* dst_node = live_node(netlist, (*it)->m_dst_node, "dst_node", __LINE__);
            if (leaves_cell) {
                TDB_NETLIST_CELL* dst_cell = netlist->get_cell_from_tdb_node(dst_node);
                if (dst_cell == nullptr) {
                    if (verbose)
                        msg_vdebug_impl(MSG_D_LEVEL_2, "\tNode %d has no cell, must be top-level pin", dst_node->m_id);
                    continue;
                }
                int& flags = flag_of(cell_flags, dst_cell->get_cell_id());
                // A cell is appended only when its fanout bit is newly set, so it enters the list
                // once and loops in the netlist cannot keep the search running. A cell that has
                // just the fanin bit is still accepted, since the two directions are tracked
                // apart.
                if ((flags & (internal_flag | fanout_flag)) != 0) continue;
                flags |= fanout_flag;
                forward.push_back(dst_cell->get_cell_id());
                if (verbose) msg_vdebug_impl(MSG_D_LEVEL_2, "Keep Output Cell: ID %d", dst_cell->get_cell_id());
            } else if (!dst_node->is_keeper() && !contains(reachable, dst_node)) {
                // A keeper is not added, so the walk ends in front of it and what lies behind it
                // is not reached along this path. The membership test stops loops inside the cell.
                reachable.push_back(dst_node);
                if (verbose) msg_vdebug_impl(MSG_D_LEVEL_2, "\tNode %d is reachable. ", dst_node->m_id);
            }
        }
    }
    // Run for each forward cell, so that a register kept for its data also brings in the source of
    // its clock through `backward`.
    tdb_mark_clk_cells(netlist, tdb_cell, cell_flags, backward);
}

// Finds the cells that drive a kept cell, walking from its outputs back to its inputs. For input
// pin a, buried node b and output pin z in a chain without keepers, the worklist grows from {z} to
// {z, b} to {z, b, a}; at a the edge crosses into another cell, which is flagged fanin and
// appended to `backward`.
void tdb_sweep_one_cell_from_output(TDB_NETLIST* netlist, TDB_NETLIST_CELL* tdb_cell, std::vector<int>* cell_flags,
                                    std::vector<int>& backward) {
    static const bool verbose = read_verbose();
    TDB_CHECK(((*cell_flags)[tdb_cell->get_cell_id()] & fanin_flag) > 0,
              "((*cell_flags)[tdb_cell->get_cell_id()] & fanin_flag) > 0");
    std::vector<TDB_NODE*> reachable = live_nodes(netlist, tdb_cell, RANGE::OUTPUTS);
    const char* start_text = "\tNode %d is reachable (1). ";
    // A cell with no live outputs, such as a pure sink, would give an empty worklist and lose its
    // drivers, so the walk starts at its inputs instead.
    if (reachable.empty()) {
        reachable = live_nodes(netlist, tdb_cell, RANGE::INPUTS);
        start_text = "\tNode %d is reachable (4). ";
    }
    if (verbose)
        for (const TDB_NODE* node : reachable) msg_vdebug_impl(MSG_D_LEVEL_2, start_text, node->m_id);
    for (std::size_t i = 0; i < reachable.size(); ++i) {
        const TDB_NODE* node = reachable[i];
        const TDB_NODE_TYPE type = sta_type(node);
        const bool enters_cell = type == TDB_IPIN_TYPE || type == TDB_PORT_TYPE;
        for (TDB_EDGE_ITER it = fanin_group(netlist, node); !it.at_end(); ++it) {
            TDB_NODE* source_node = live_node(netlist, (*it)->m_src_node, "source_node", __LINE__);
            if (enters_cell) {
                TDB_NETLIST_CELL* source_cell = netlist->get_cell_from_tdb_node(source_node);
                if (source_cell == nullptr) {
                    if (verbose)
                        msg_vdebug_impl(MSG_D_LEVEL_2, "\tNode %d has no cell, must be top-level pin",
                                        source_node->m_id);
                } else if (source_cell == tdb_cell) {
                    // An edge into an input pin or port can also start in the same cell. The
                    // source is then followed as an inner node; treated as a cell it would be
                    // dropped, because this cell already has its fanin bit.
                    if (!contains(reachable, source_node)) {
                        reachable.push_back(source_node);
                        if (verbose) msg_vdebug_impl(MSG_D_LEVEL_2, "\tNode %d is reachable (3). ", source_node->m_id);
                    }
                } else {
                    int& flags = flag_of(cell_flags, source_cell->get_cell_id());
                    if ((flags & (internal_flag | fanin_flag)) != 0) continue;
                    flags |= fanin_flag;
                    backward.push_back(source_cell->get_cell_id());
                    if (verbose) msg_vdebug_impl(MSG_D_LEVEL_2, "Keep Input Cell: ID %d", source_cell->get_cell_id());
                }
            } else if (!contains(reachable, source_node) &&
                       (!source_node->is_keeper() || sta_type(source_node) == TDB_PORT_TYPE)) {
                // Keepers stop the walk here as in the forward direction, except for those of port
                // type, which are let through so that the cells beyond the port can be found.
                reachable.push_back(source_node);
                if (verbose) msg_vdebug_impl(MSG_D_LEVEL_2, "\tNode %d is reachable (2). ", source_node->m_id);
            }
        }
    }
    tdb_mark_clk_cells(netlist, tdb_cell, cell_flags, backward);
}

// Runs the forward search to its end. The list grows during the loop, which is why it is indexed,
// and each cell may add clock sources to `backward`; the backward search must therefore come
// afterwards to see them all.
void tdb_sweep_cells_from_output(TDB_NETLIST* netlist, std::vector<int>& forward, std::vector<int>* cell_flags,
                                 std::vector<int>& backward) {
    for (std::size_t i = 0; i < forward.size(); ++i) {
        TDB_NETLIST_CELL* tdb_cell = netlist->get_cell_from_cell_id(forward[i]);
        TDB_CHECK(tdb_cell != 0, "tdb_cell != 0");
        tdb_sweep_one_cell_from_input(netlist, tdb_cell, cell_flags, forward, backward);
    }
}

// Runs the backward search to its end. It adds nothing to the forward list, so one pass of each
// search, forward first, is enough.
void tdb_sweep_cells_from_input(TDB_NETLIST* netlist, std::vector<int>& backward, std::vector<int>* cell_flags) {
    for (std::size_t i = 0; i < backward.size(); ++i) {
        TDB_NETLIST_CELL* tdb_cell = netlist->get_cell_from_cell_id(backward[i]);
        TDB_CHECK(tdb_cell != 0, "tdb_cell != 0");
        tdb_sweep_one_cell_from_output(netlist, tdb_cell, cell_flags, backward);
    }
}

bool tdb_is_mem_phy_cell(TDB_NETLIST_CELL* cell) {
    // A case-sensitive substring match on the short name. A cell without a name yields an empty
    // string and does not match.
    return short_name(simple_info(cell)->get_iname()).find("zol_mem_phy") != std::string::npos;
}

void tdb_sweep_for_partition(TDB_NETLIST* netlist, std::vector<int>* partition_inputs,
                             std::vector<int>* partition_outputs, std::vector<int>* kept,
                             std::vector<TDB_NODE*>* to_delete, std::vector<int>* cell_flags,
                             std::vector<bool>* node_flags) {
    static const bool verbose = read_verbose();
    static const bool keep_mem_phy = cfg_is_on("tdb_syn_util_keep_mem_phy_fanin_fanout", true);
    const KTL_PROFILER profile("TDB", "tdb_sweep_for_partition", 0xFFFFFFFFu, true);
    std::vector<int> forward, backward;

    // Turns boundary node ids into starting cells. Unlike the searches, it accepts cells with the
    // internal bit, because the boundary cells carry it and the walk has to start from them.
    // Several nodes of one cell add it once, and pins without a cell are ignored.
    auto seed = [&](const std::vector<int>& ids, int flag, std::vector<int>& list, const char* text) {
        for (int id : ids) {
            TDB_NODE* tdb_node = netlist->get_node(id);
            TDB_CHECK(tdb_node, "tdb_node");
            TDB_NETLIST_CELL* cell = netlist->get_cell_from_tdb_node(tdb_node);
            if (cell == nullptr) continue;
            int& flags = flag_of(cell_flags, cell->get_cell_id());
            if ((flags & flag) != 0) continue;
            flags |= flag;
            list.push_back(cell->get_cell_id());
            if (verbose) msg_vdebug_impl(MSG_D_LEVEL_2, text, cell->get_cell_id());
        }
    };
    // What enters the partition is driven from outside, so partition inputs start the backward
    // search, and partition outputs start the forward one. Both lists are emptied after use, so
    // the internal flood must have consumed them before the sweep is called.
    seed(*partition_inputs, fanin_flag, backward, "Keep Input Cell: ID %d");
    partition_inputs->clear();
    seed(*partition_outputs, fanout_flag, forward, "Keep Output Cell: ID %d");
    partition_outputs->clear();

    int potential_clocks = 0;
    int mem_phys = 0;
    // Looks at the whole netlist, not just at the neighbourhood of the partition: potential clocks
    // and matching memory cells start searches even where no boundary leads to them.
    for (TDB_NETLIST_CELL* cell : netlist->m_atom_id_to_cell) {
        if (cell == nullptr) continue;
        TDB_STA_SYN_SIMPLE_CELL_INFO* info = simple_info(cell);
        const int id = cell->get_cell_id();
        int& flags = flag_of(cell_flags, id);
        if (info->is_potential_clock()) {
            // Counted before the flag test, so the total in the log includes clocks that are
            // internal or were already on the list. The memory count below works the same way.
            ++potential_clocks;
            if ((flags & (internal_flag | fanin_flag)) == 0) {
                flags |= fanin_flag;
                backward.push_back(id);
                if (verbose)
                    msg_vdebug_impl(MSG_D_LEVEL_2, "Keep Input Cell: ID %d name %s (potential clock)", id,
                                    short_name(info->get_iname()).c_str());
            }
        }
        // Such a cell is entered in both lists, keeping what drives it and what it drives. The
        // tests are separate because it may already have one of the two bits, for instance as a
        // potential clock.
        if (keep_mem_phy && tdb_is_mem_phy_cell(cell)) {
            ++mem_phys;
            if ((flags & (internal_flag | fanin_flag)) == 0) {
                flags |= fanin_flag;
                backward.push_back(id);
                if (verbose)
                    msg_vdebug_impl(MSG_D_LEVEL_2, "Keep Input Cell: ID %d name %s (zol-mem-phy)", id,
                                    short_name(info->get_iname()).c_str());
            }
            if ((flags & (internal_flag | fanout_flag)) == 0) {
                flags |= fanout_flag;
                forward.push_back(id);
                if (verbose)
                    msg_vdebug_impl(MSG_D_LEVEL_2, "Keep Output Cell: ID %d name %s (zol-mem-phy)", id,
                                    short_name(info->get_iname()).c_str());
            }
        }
    }

    // This order is required: the forward search also fills the backward list with clock sources,
    // and those would go unsearched if the backward pass ran first.
    tdb_sweep_cells_from_output(netlist, forward, cell_flags, backward);
    tdb_sweep_cells_from_input(netlist, backward, cell_flags);
    msg_vdebug_impl(MSG_D_LEVEL_2,
                    "forward search keeps %d cells, backward search keeps %d cells (of which %d from clocks) are "
                    "kept. Also added %d mem phy cells in forward and backward search",
                    static_cast<int>(forward.size()), static_cast<int>(backward.size()), potential_clocks, mem_phys);

    int deletions = 0;
    for (TDB_NETLIST_CELL* cell : netlist->m_atom_id_to_cell) {
        if (cell == nullptr) continue;
        const int id = cell->get_cell_id();
        const int flags = flag_of(cell_flags, id);
        // A word of 0 means that neither search, nor the flood before them, reached the cell, so
        // all its nodes are recorded. Recording leaves the cell table alone, which allows it
        // during this loop.
        if (flags == 0) {
            ++deletions;
            tdb_record_cell_for_deletion(netlist, cell, to_delete, node_flags);
            if (verbose) msg_vdebug_impl(MSG_D_LEVEL_2, "Cell %d is an unnecessary cell", id);
        } else if (flags == internal_flag) {
            // The test is for equality: a boundary cell that started a search has internal plus a
            // search bit and falls to the kept branch below. Cells with the internal bit alone are
            // left for the caller, which records those on its own list.
            if (verbose) msg_vdebug_impl(MSG_D_LEVEL_2, "Cell %d is an internal cell", id);
        } else {
            kept->push_back(id);
            if (verbose)
                msg_vdebug_impl(MSG_D_LEVEL_2, "Cell %d is a cell to keep. Flags: %s%s%s", id,
                                (flags & internal_flag) != 0 ? "internal " : "",
                                (flags & fanin_flag) != 0 ? "fanin " : "", (flags & fanout_flag) != 0 ? "fanout " : "");
        }
    }
    msg_vdebug_impl(MSG_D_LEVEL_2,
                    "Sweeping found an additional %d cells that can be deleted, leaving %d out of %d cells for keeping",
                    deletions, static_cast<int>(kept->size()), static_cast<int>(netlist->m_atom_id_to_cell.size()));
}

// ---------------------------------------------------------------- internal cells
void tdb_mark_fanin_cells(TDB_NETLIST* netlist, TDB_NODE* node, std::vector<int>* cell_flags,
                          std::vector<int>* internal_cells) {
    // Claims unflagged cells on the driving side as internal. Any bit already set, above all that
    // of a boundary cell, turns the flood back. Dead sources and nodes without a cell are skipped
    // quietly here, whereas the sweeps report a dead node.
    for (TDB_EDGE_ITER it = fanin_group(netlist, node); !it.at_end(); ++it) {
        const TDB_NODE* source = netlist->get_node((*it)->m_src_node);
        const TDB_NETLIST_CELL* cell = source != nullptr ? netlist->get_cell_from_tdb_node(source) : nullptr;
        if (cell == nullptr) continue;
        int& flags = flag_of(cell_flags, cell->get_cell_id());
        if (flags != 0) continue;
        flags = internal_flag;
        internal_cells->push_back(cell->get_cell_id());
    }
}

// Mirror of the fan-in step along outgoing edges. It follows all fan-out whatever the node type,
// so registers do not hold the flood back in this direction.
void tdb_mark_fanout_cells(TDB_NETLIST* netlist, TDB_NODE* node, std::vector<int>* cell_flags,
                           std::vector<int>* internal_cells) {
    for (TDB_EDGE_ITER it = node->begin_fanout(netlist); !it.at_end(); ++it) {
        const TDB_NODE* dst = netlist->get_node((*it)->m_dst_node);
        const TDB_NETLIST_CELL* cell = dst != nullptr ? netlist->get_cell_from_tdb_node(dst) : nullptr;
        if (cell == nullptr) continue;
        int& flags = flag_of(cell_flags, cell->get_cell_id());
        if (flags != 0) continue;
        flags = internal_flag;
        internal_cells->push_back(cell->get_cell_id());
    }
}

// Spreads the flood from each listed cell through both its inputs and its outputs, so side
// branches that touch no boundary directly are found too. A call scans the list from the start;
// cells handled by an earlier call add nothing new, as their neighbours are already flagged.
void tdb_mark_recursive_cells(TDB_NETLIST* netlist, std::vector<int>* cell_flags, std::vector<int>* internal_cells) {
    for (std::size_t i = 0; i < internal_cells->size(); ++i) {
        const int cell_id = (*internal_cells)[i];
        // A cell on this list must have the internal bit and no other. The flood therefore has to
        // finish before the sweep begins setting search bits.
        TDB_CHECK((*cell_flags)[cell_id] == internal_flag, "(*cell_flags)[cell_id] == internal_flag");
        TDB_NETLIST_CELL* tdb_cell = netlist->get_cell_from_cell_id(cell_id);
        TDB_CHECK(tdb_cell != 0, "tdb_cell != 0");
        for (TDB_NODE* node : live_nodes(netlist, tdb_cell, RANGE::INPUTS))
            tdb_mark_fanin_cells(netlist, node, cell_flags, internal_cells);
        for (TDB_NODE* node : live_nodes(netlist, tdb_cell, RANGE::OUTPUTS))
            tdb_mark_fanout_cells(netlist, node, cell_flags, internal_cells);
    }
}

void tdb_mark_cells_from_inputs(TDB_NETLIST* netlist, const std::vector<int>& partition_inputs,
                                std::vector<int>* cell_flags, std::vector<int>* internal_cells) {
    // Partition inputs are nodes that drive into the partition, so the first step follows their
    // fan-out; the recursive step then covers the rest.
    for (int id : partition_inputs) {
        TDB_NODE* tdb_node = netlist->get_node(id);
        TDB_CHECK(tdb_node, "tdb_node");
        tdb_mark_fanout_cells(netlist, tdb_node, cell_flags, internal_cells);
    }
    tdb_mark_recursive_cells(netlist, cell_flags, internal_cells);
}

void tdb_mark_cells_from_outputs(TDB_NETLIST* netlist, const std::vector<int>& partition_outputs,
                                 std::vector<int>* cell_flags, std::vector<int>* internal_cells) {
    // Partition outputs are nodes fed from inside the partition, so the first step goes to their
    // fan-in. Cells found by an earlier flood over the same flags are not listed twice.
    for (int id : partition_outputs) {
        TDB_NODE* tdb_node = netlist->get_node(id);
        TDB_CHECK(tdb_node, "tdb_node");
        tdb_mark_fanin_cells(netlist, tdb_node, cell_flags, internal_cells);
    }
    tdb_mark_recursive_cells(netlist, cell_flags, internal_cells);
}

// ---------------------------------------------------------------- top-level pins
bool tdb_is_top_level_pin(TDB_NODE* node, TDB_NETLIST* netlist) {
    // Repeats the pin tests of tdb_get_boundary_ports(), but answers false for a pin without a
    // cell, since there is then no cell whose ranges would need changing.
    const bool in = node->test_flags(TDB_INPUT_FLAG), out = node->test_flags(TDB_OUTPUT_FLAG);
    if (!in && !out) return false;
    const TDB_NETLIST_CELL* cell = netlist->get_cell_from_tdb_node(node);
    if (cell == nullptr) return false;
    if (in && out) return cell->get_output_count() == 1;
    return cell->get_nodes().size() == 1;
}

// Moves a pin's node from the input or output range of its cell to the buried range. The pin of an
// input cell sits in the output range, as it drives the design, and that of an output cell in the
// input range. Returns false and changes nothing when there is no cell or it already has buried
// nodes.
bool tdb_modify_top_level_pin_for_deletion(TDB_NODE* tdb_node, TDB_NETLIST* netlist) {
    TDB_CHECK(tdb_node->test_flags(TDB_INPUT_FLAG) || tdb_node->test_flags(TDB_OUTPUT_FLAG),
              "tdb_node->test_flags(TDB_INPUT_FLAG) || tdb_node->test_flags(TDB_OUTPUT_FLAG)");
    TDB_NETLIST_CELL* tdb_cell = netlist->get_cell_from_tdb_node(tdb_node);
    if (tdb_cell == nullptr || tdb_cell->m_first_buried < static_cast<int>(tdb_cell->m_nodes.size())) return false;
    // Appending comes first, so the list never runs empty. An input pin with nodes {5}, first
    // output 0 and first buried 1 becomes {5, 5}; erasing index 0 leaves {5} with first buried 0,
    // so node 5 is now buried.
    tdb_cell->m_nodes.push_back(tdb_node->get_debug_id());
    if (tdb_node->test_flags(TDB_INPUT_FLAG)) {
        TDB_CHECK((tdb_cell->get_output_count() == 1) && (*tdb_cell->begin_output() == tdb_node->get_debug_id()),
                  "(tdb_cell->get_output_count() == 1) && (*tdb_cell->begin_output() == tdb_node->get_debug_id())");
        tdb_cell->m_nodes.erase(tdb_cell->m_nodes.begin() + tdb_cell->m_first_output);
        --tdb_cell->m_first_buried;
    }
    TDB_CHECK(tdb_cell->output_empty(), "tdb_cell->output_empty()");
    // A bidirectional pin passes through both blocks. Nodes {5, 5} with first output 1 and first
    // buried 2 grow to {5, 5, 5}; the output step erases index 1 and the input step index 0,
    // leaving {5} with both bounds at 0. The output step goes first, while the first output index
    // is still unshifted.
    if (tdb_node->test_flags(TDB_OUTPUT_FLAG)) {
        TDB_CHECK((tdb_cell->get_input_count() == 1) && (*tdb_cell->begin_input() == tdb_node->get_debug_id()),
                  "(tdb_cell->get_input_count() == 1) && (*tdb_cell->begin_input() == tdb_node->get_debug_id())");
        tdb_cell->m_nodes.erase(tdb_cell->m_nodes.begin());
        --tdb_cell->m_first_output;
        --tdb_cell->m_first_buried;
    }
    TDB_CHECK(tdb_cell->input_empty(), "tdb_cell->input_empty()");
    return true;
}

// ---------------------------------------------------------------- destroy
void tdb_destroy_partition(TDB_NETLIST* netlist, const std::vector<TDB_BOUNDARY>& parents,
                           const std::vector<TDB_BOUNDARY>& children, const std::vector<int>& pins) {
    const KTL_PROFILER profile("TDB", "tdb_destroy_partition", 0xFFFFFFFFu, true);
    static const bool verbose = read_verbose();
    static const bool sweep = cfg_is_on("tdb_sweep_for_partition", true);

    // Sized once from the cell table and the node id space. The flags are addressed directly by
    // id, so no cell or node may be added until the deletion loop is done.
    std::vector<int> cell_flags(netlist->m_atom_id_to_cell.size(), 0);
    std::vector<bool> node_flags(static_cast<std::size_t>(netlist->get_node_id_space()), false);
    std::vector<int> partition_inputs, partition_outputs, internal_cells, kept;
    std::vector<TDB_NODE*> to_delete;

    msg_vdebug_impl(MSG_D_LEVEL_2,
                    "Destroying partition with %d connections to parent, %d to children and %d top-level pins",
                    static_cast<int>(parents.size()), static_cast<int>(children.size()), static_cast<int>(pins.size()));
    tdb_find_boundary_nodes(netlist, parents, children, pins, &partition_inputs, &partition_outputs, &cell_flags);
    // Both floods share the flags and the list, so the second one adds just the cells the first
    // missed. That is why the size noted in between can be subtracted for the log.
    tdb_mark_cells_from_outputs(netlist, partition_outputs, &cell_flags, &internal_cells);
    const int from_outputs = static_cast<int>(internal_cells.size());
    tdb_mark_cells_from_inputs(netlist, partition_inputs, &cell_flags, &internal_cells);
    msg_vdebug_impl(
        MSG_D_LEVEL_2, "Found %d internal cells to remove. %d from dfs from outputs and %d more from dfs from inputs",
        static_cast<int>(internal_cells.size()), from_outputs, static_cast<int>(internal_cells.size()) - from_outputs);

    if (sweep)
        tdb_sweep_for_partition(netlist, &partition_inputs, &partition_outputs, &kept, &to_delete, &cell_flags,
                                &node_flags);
    // The flood's cells are recorded here whether or not the sweep ran; the sweep itself passes
    // over them.
    for (int cell_id : internal_cells) {
        TDB_NETLIST_CELL* tdb_cell = netlist->get_cell_from_cell_id(cell_id);
        TDB_CHECK(tdb_cell != 0, "tdb_cell != 0");
        tdb_record_cell_for_deletion(netlist, tdb_cell, &to_delete, &node_flags);
    }
    // Boundary cells of pins are flagged internal but are not on the internal list, so they need
    // this separate pass. Cells of parent and child connections are deliberately absent from it:
    // they stay in the netlist.
    for (int pin : pins) {
        TDB_NODE* tdb_node = netlist->get_node(pin);
        TDB_CHECK(tdb_node != 0, "tdb_node != 0");
        if (TDB_NETLIST_CELL* cell = netlist->get_cell_from_tdb_node(tdb_node)) {
            tdb_record_cell_for_deletion(netlist, cell, &to_delete, &node_flags);
        } else {
            if (verbose) msg_vdebug_impl(MSG_D_LEVEL_2, "Deleting I/O node %d (no cell)", pin);
            tdb_record_node_for_deletion(netlist, tdb_node, &to_delete, &node_flags);
        }
    }

    msg_vdebug_impl(MSG_D_LEVEL_2, "Deleting %d internal and top-level pin nodes.", static_cast<int>(to_delete.size()));
    int modified = 0;
    long long edges = 0;
    for (TDB_NODE* node : to_delete) {
        // Rearranging the cell and counting the edges both read the node, so they must precede
        // delete_node(). The pin test comes first because the rearranging step insists on an input
        // or output flag, which ordinary nodes lack.
        if (tdb_is_top_level_pin(node, netlist) && tdb_modify_top_level_pin_for_deletion(node, netlist)) ++modified;
        edges += node->fanin_edges_size(netlist) + node->fanout_edges_size(netlist);
        netlist->delete_node(node, true);
    }
    if (modified > 0)
        msg_vdebug_impl(MSG_D_LEVEL_2, "Modified %d top-level pin cells to get them removed properly", modified);
    msg_vdebug_impl(MSG_D_LEVEL_2, "Deleted %d edges", static_cast<int>(edges));
}

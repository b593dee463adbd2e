// Forward declarations and id types of the timing netlist (libtiming_db).
// Headers that only name these classes include this file; include the
// class's own header to use it.
#pragma once

#include <cstdint>

// Node and edge ids: dense signed 32-bit numbers; TDB_ILLEGAL_ID means none
// and marks a free slot.
using TDB_ID = int;
inline constexpr int TDB_ILLEGAL_ID = -1;

// A timing delay in picoseconds (signed 32-bit); TDB_UNSET_DELAY means unset.
using TDB_DELAY = int;
inline constexpr int TDB_UNSET_DELAY = -2147483647;

// Id stores (tsm/tdb/tdb_chunked_vector.h).
template <typename T>
class TDB_CHUNKED_VECTOR;
template <typename T>
class TDB_FREE_LIST;

// Graph, corners and keys.
class TDB_NETLIST;
class TDB_NODE;
class TDB_EDGE;
class TDB_CORNER;
class TDB_CORNER_MANAGER;
class TDB_TIMING_MODEL;
class TDB_MANAGER;
class TDB_DESIGN_SNAPSHOT_MANAGER;

// Node information records and cells.
template <class T>
class TDB_INFO_HANDLE;
class TDB_NODE_INFO;
class STA_NODE_INFO;
class STA_IPIN_NODE_INFO;
class STA_OPIN_NODE_INFO;
class STA_BURIED_NODE_INFO;
class TDB_CELL_INFO;
class TDB_ASCII_CELL_INFO;
class TDB_STA_CELL_INFO;
class TDB_STA_SYN_SIMPLE_CELL_INFO;
class TDB_NETLIST_CELL;

// Persistent links of nodes to atom terminals (tsm/tdb/tdb_cdb_link.h).
struct TDB_CDB_LINK_TO_ITERM;
struct TDB_CDB_LINK_TO_OTERM;

// Observers (tsm/tdb/tdb_callback_sys.h).
class TDB_CALLBACK_INTERFACE;
class TDB_CALLBACK_MGR;
class TDB_NOTIFICATION_STATE;

// The 13 events of a timing netlist's notifier, in delivery-table order.
enum TDB_CALLBACK_TYPE : unsigned {
    TDB_CALLBACK_NODE_CREATE = 0,
    TDB_CALLBACK_NODE_DELETE = 1,
    TDB_CALLBACK_EDGE_CREATE = 2,
    TDB_CALLBACK_EDGE_DELETE = 3,
    TDB_CALLBACK_EDGE_SWAP_SRC_NODE = 4,
    TDB_CALLBACK_EDGE_SWAP_DST_NODE = 5,
    TDB_CALLBACK_NODE_MARKED_AS_DUPLICATE = 6,
    TDB_CALLBACK_EDGE_MARKED_AS_DUPLICATE = 7,
    TDB_CALLBACK_EDGE_DELAY_CHANGE = 8,
    TDB_CALLBACK_ADD_CELL_TO_NETLIST = 9,
    TDB_CALLBACK_REMOVE_CELL_FROM_NETLIST = 10,
    TDB_CALLBACK_CORNER_CHANGE = 11,
    TDB_CALLBACK_NETLIST_DELETE = 12,
    TDB_CALLBACK_NUM_EVENTS = 13
};

// Renumberings and merges (tsm/tdb/tdb_id_mapper.h, tsm/tdb/tdb_permutation.h).
class TDB_ID_MAPPER;
class TDB_FULL_PERMUTATION;
class TDB_PARTIAL_PERMUTATION;

// Memory report (tsm/tdb/tdb_memory.h).
class TDB_MEMORY;

// The eight delays of one edge in one corner (tsm/tdb/tapi_timing_edge_delays.h):
// the netlist's integer picoseconds, and the float seconds of detailed timing.
// UNSET names the unset value as UNSET::value (a type, since not every
// compiler takes a float template argument).
template <typename T, typename UNSET>
struct TAPI_TIMING_EDGE_DELAYS_TEMPLATE;
struct TDB_EDGE_DELAYS_PS_UNSET {
    static constexpr int value = -2147483647;
};
using TDB_EDGE_DELAYS_PS = TAPI_TIMING_EDGE_DELAYS_TEMPLATE<int, TDB_EDGE_DELAYS_PS_UNSET>;
struct TAPI_TIMING_EDGE_DELAYS;

// Detailed timing values and graphs (tsm/tdb/tdb_detailed_timing_graph.h).
struct TAPI_DETAILED_TIMING_TRANSITION;
struct TAPI_DETAILED_TIMING_NODE;
struct TAPI_DETAILED_TIMING_ARC;
class TAPI_DETAILED_TIMING_GRAPH;

// Timing nodes, timing edges and the edge chains that join them.
//
// Model
// -----
// A timing netlist is a directed graph of nodes (TDB_NODE) joined by edges
// (TDB_EDGE). Both are fixed-size records stored by value in the netlist's
// id stores (tdb_chunked_vector.h) and refer to each other only by id, so
// records can be stored and renumbered as plain data. Every node heads two
// intrusive doubly linked chains:
// - its fan-out chain (edges whose source it is), newest edge first;
// - its fan-in chain (edges whose destination it is), sorted by fan-in type
//   (clock, then synchronous, then asynchronous), newest first within a type.
// A typed fan-in walk starts at the first edge of its type and stops at the
// first edge of another type. Every operation takes the netlist explicitly:
// a record does not know its netlist.
//
//     TDB_NODE* reg = netlist.create_node(TDB_NODE_OBJ_REG, info, cell_id, false, -1);
//     TDB_EDGE* e = netlist.create_edge_internal(src, reg, TDB_EDGE_FANIN_CLOCK, -1);
//     for (TDB_EDGE_ITER it = reg->begin_clock_edges(&netlist); !it.at_end(); ++it) use(*it);
//     e->set_or_add_delay(120, TDB_MAX, TDB_RR, false, corner);      // tdb_edge.cpp
//
// Delays live in the corners (tdb_corner.h): an edge's main delay slot is
// the corner's m_edge_delays[edge id]; a non-unate edge also has a second
// slot, m_edge_non_unate_delays[m_non_unate_delay_id], the same id in every
// corner. Register micro delays are kept per corner by node id.
#pragma once

#include "platform/dev/dev_fwd.h"
#include "platform/hdb/hdb_fwd.h"
#include "tsm/tdb/tapi_timing_edge_delays.h"
#include "tsm/tdb/tdb_delay_types.h"
#include "tsm/tdb/tdb_fwd.h"
#include "tsm/tdb/tdb_node_info.h"

#include <cstdint>
#include <iosfwd>
#include <string>

// ---------------------------------------------------------------- flags
enum TDB_NODE_FLAG : std::uint32_t {
    TDB_INPUT_FLAG = 0x1,
    TDB_OUTPUT_FLAG = 0x2,
    TDB_IPIN_FLAG = 0x4,
    TDB_ON_CLOCK_PATH_FLAG = 0x1000,
    TDB_STA_MARK_FLAGS = 0x102000,  // the two marks timing analysis sets
    TDB_PIN_FLAG = 0x4000,
    TDB_REG_FLAG = 0x8000,
    TDB_LATCH_FLAG = 0x10000,
    TDB_NO_DRC_FLAG = 0x20000,
    TDB_PLL_OUT_FLAG = 0x40000,
    TDB_STA_CREATED_FLAG = 0x80000,
    TDB_BPORT_FLAG = 0x200000,
    TDB_SELECT_VISIT_FLAG = 0x800000,
    TDB_RESET_FLAG = 0x1000000,
    TDB_SCC_EXIT_FLAG = 0x8000000,
    TDB_SCC_ENTRY_FLAG = 0x10000000,
    TDB_SCC_FLAG = 0x20000000,
};
inline constexpr std::uint32_t TDB_REG_OR_LATCH_FLAGS = TDB_REG_FLAG | TDB_LATCH_FLAG;
inline constexpr std::uint32_t TDB_KEEPER_FLAGS = TDB_PIN_FLAG | TDB_REG_FLAG | TDB_LATCH_FLAG;

enum TDB_EDGE_FLAG : std::uint32_t {
    TDB_EDGE_CUT_FLAG = 0x1,
    TDB_EDGE_ADDED_TPD_FLAG = 0x2,
    TDB_EDGE_LEVEL_SENSITIVE_FLAG = 0x4,
    TDB_EDGE_TDQ_FLAG = 0x8,
    TDB_EDGE_TRACK_SLACK_RATIO_FLAG = 0x2000,
    TDB_EDGE_UNATENESS_MASK = 0xc000,
    TDB_EDGE_CELL_FLAG = 0x10000,
    TDB_EDGE_CUT_BY_STA_FLAG = 0x40000,
    TDB_EDGE_FANIN_TYPE_MASK = 0x180000,
    TDB_EDGE_SCC_EXIT_FLAG = 0x8000000,
    TDB_EDGE_SCC_ENTRY_FLAG = 0x10000000,
    TDB_EDGE_SCC_FLAG = 0x20000000,
};
inline constexpr int TDB_EDGE_UNATENESS_SHIFT = 14;
inline constexpr int TDB_EDGE_FANIN_TYPE_SHIFT = 19;
// A new edge: a cell edge of fan-in type 2, positive unate.
inline constexpr std::uint32_t TDB_EDGE_DEFAULT_FLAGS = 0x110000;

// Fan-in types, stored in edge flag bits 19-20; TDB_EDGE_FANIN_ANY (3) is a filter only.
enum TDB_EDGE_FANIN_TYPE : std::int32_t {
    TDB_EDGE_FANIN_CLOCK = 0,
    TDB_EDGE_FANIN_SYNCH = 1,
    TDB_EDGE_FANIN_ASYNCH = 2,
    TDB_EDGE_FANIN_ANY = 3,
};

// The kind of node to create: combinational, register or pin.
enum TDB_NODE_OBJ_TYPE : std::int32_t {
    TDB_NODE_OBJ_COMB = 0,
    TDB_NODE_OBJ_REG = 1,
    TDB_NODE_OBJ_PIN = 2,
};

// ---------------------------------------------------------------- chain heads
class TDB_FANIN_EDGE_GROUP {
  public:
    // Sorted insertion by the edge's fan-in type (internal check "edge != 0").
    void add_edge(TDB_NETLIST* netlist, TDB_EDGE* edge);
    // Unlinks the edge (nothing for a null edge or an empty chain).
    void remove_edge(TDB_NETLIST* netlist, TDB_EDGE* edge);
    // Type 3 searches the whole chain; another type only its run of edges.
    bool found(const TDB_NETLIST* netlist, const TDB_EDGE* edge, TDB_EDGE_FANIN_TYPE type) const;
    TDB_EDGE* find_edge_with_source(const TDB_NETLIST* netlist, const TDB_NODE* node, TDB_EDGE_FANIN_TYPE type) const;
    int size(const TDB_NETLIST* netlist, TDB_EDGE_FANIN_TYPE type) const;
    void reset_slack(TDB_NETLIST* netlist);

    // Stored form: m_first_edge.
    void operator<<(PDB_BASE_SEGMENT& segment);
    static const PDB_CLASS_THUNK<TDB_FANIN_EDGE_GROUP> s_thunk;

    int m_first_edge = TDB_ILLEGAL_ID;
};

class TDB_FANOUT_EDGE_GROUP {
  public:
    // Puts the edge first (internal check "edge != 0").
    void add_edge(TDB_NETLIST* netlist, TDB_EDGE* edge);
    void remove_edge(TDB_NETLIST* netlist, TDB_EDGE* edge);
    int size(const TDB_NETLIST* netlist) const;
    bool found(const TDB_NETLIST* netlist, const TDB_EDGE* edge) const;
    TDB_EDGE* find_edge_with_destination(const TDB_NETLIST* netlist, const TDB_NODE* node) const;
    void reset_slack(TDB_NETLIST* netlist);

    // Stored form: m_first_edge.
    void operator<<(PDB_BASE_SEGMENT& segment);
    static const PDB_CLASS_THUNK<TDB_FANOUT_EDGE_GROUP> s_thunk;

    int m_first_edge = TDB_ILLEGAL_ID;
};

// A walk along a fan-in or fan-out chain; a typed fan-in walk ends at the
// first edge of another type.
class TDB_EDGE_ITER {
  public:
    TDB_EDGE_ITER() = default;
    // Starts at `id`; a typed fan-in walk first moves to the first edge of its type.
    TDB_EDGE_ITER(const TDB_NETLIST* netlist, int id, TDB_EDGE_FANIN_TYPE type, bool fanin);

    TDB_EDGE* operator*() const;
    TDB_EDGE_ITER& operator++();
    bool at_end() const { return m_id == TDB_ILLEGAL_ID; }
    int get_id() const { return m_id; }

    // Moves `id` to the first edge of `type` along the fan-in chain (-1 when
    // none); `id` stays when it is -1 or the type is 3.
    static void find_first_fanin_edge_of_type(const TDB_NETLIST* netlist, int& id, TDB_EDGE_FANIN_TYPE type);

  private:
    const TDB_NETLIST* m_netlist = nullptr;
    int m_id = TDB_ILLEGAL_ID;
    TDB_EDGE_FANIN_TYPE m_type = TDB_EDGE_FANIN_ANY;
    bool m_fanin = false;
};
using TDB_EDGE_FANIN_ITER = TDB_EDGE_ITER;

// Positions in a typed fan-in walk and in an untyped walk, as the
// current-netlist layer (libtiming_graph) hands them out; their users step
// them along the chain as TDB_EDGE_ITER does.
struct TDB_TYPED_EDGE_LITE_ITER {
    const TDB_NETLIST* m_netlist = nullptr;
    int m_id = TDB_ILLEGAL_ID;
    TDB_EDGE_FANIN_TYPE m_type = TDB_EDGE_FANIN_ANY;
};
struct TDB_EDGE_LITE_ITER {
    const TDB_NETLIST* m_netlist = nullptr;
    int m_id = TDB_ILLEGAL_ID;
};

// ---------------------------------------------------------------- nodes
class TDB_NODE : public PDB_OBJECT {
  public:
    TDB_NODE() = default;
    TDB_NODE(TDB_NODE&&) noexcept = default;
    TDB_NODE& operator=(TDB_NODE&&) noexcept = default;

    int get_debug_id() const { return m_id; }
    void set_debug_id(int id) { m_id = id; }
    int get_atom_id(const TDB_NETLIST*) const { return m_cell_id; }
    bool test_flags(std::uint32_t mask) const { return (m_flags & mask) != 0; }
    void set_flags(std::uint32_t mask) { m_flags |= mask; }
    void clear_flags(std::uint32_t mask) { m_flags &= ~mask; }
    bool is_keeper() const { return test_flags(TDB_KEEPER_FLAGS); }
    bool is_reg_or_latch() const { return test_flags(TDB_REG_OR_LATCH_FLAGS); }
    TDB_NODE_INFO* get_info() const { return m_info.get(); }

    // Clears flag bit 24 and resets the slack of the fan-in edges.
    void reset(TDB_NETLIST* netlist);
    void reset_slack(TDB_NETLIST* netlist);
    bool is_bidir() const;
    bool is_input_bidir() const { return is_bidir() && test_flags(TDB_INPUT_FLAG); }
    bool is_output_bidir() const { return is_bidir() && test_flags(TDB_OUTPUT_FLAG); }
    TDB_NODE_TYPE get_sta_type() const;
    bool is_sta_type(TDB_NODE_TYPE type) const { return get_sta_type() == type; }
    bool is_sta_net() const { return is_sta_type(TDB_OPIN_TYPE); }
    bool is_sta_pin() const { return is_sta_type(TDB_IPIN_TYPE) || is_sta_type(TDB_OPIN_TYPE); }
    // ------------------------------------------------------------ names (tdb_node_names.cpp)
    // The record must exist for all of these.
    HDB_INSTANCE_NAME* get_iname() const;
    // The id in decimal.
    std::string get_debug_id_string() const;
    // "PIN", "REG" (register or latch) or "COMB".
    const char* get_string_node_type() const;
    // The record's pin suffix (STA records only).
    void get_pin_name(std::string& out) const;
    // <cell full name>|<pin suffix>; a port atom's output pin is the cell
    // name alone; "*** no_full_pin_name_oterm ***" outside any cell.
    void get_full_pin_name(const TDB_NETLIST* netlist, std::string& out) const;
    // <cell short name>|<pin suffix>; "*** no_short_pin_name_oterm ***" outside any cell.
    void get_short_pin_name(const TDB_NETLIST* netlist, std::string& out) const;
    // The instance name's path, else the output terminal's name's path, else "NO_NAME".
    void get_net_name(std::string& out, HDB_HPATH_FORMAT_TYPE format) const;
    // Pins: the full pin name; other nodes: the record's node string name.
    void get_string_name(const TDB_NETLIST* netlist, std::string& out, HDB_HPATH_FORMAT_TYPE format) const;
    std::string get_string_name(const TDB_NETLIST* netlist, HDB_HPATH_FORMAT_TYPE format) const;
    std::string get_string_name(const TDB_NETLIST* netlist) const;
    // A debug text of the node: "node <id> <PIN|REG|COMB> <display name>"
    // ("NO_NAME" for a node without a record).
    std::string debug_str(const TDB_NETLIST* netlist) const;
    // Pins: the full pin name and ""; other nodes: the record's two names.
    void get_string_names(const TDB_NETLIST* netlist, std::string& first, std::string& second) const;
    // The node's atom's name of that port type; none without an atom.
    const char* get_port_type_string(const TDB_NETLIST* netlist, DB_INPUT_PORT_TYPE type) const;
    const char* get_port_type_string(const TDB_NETLIST* netlist, DB_OUTPUT_PORT_TYPE type) const;
    // The record's output terminal, else the first one found along fan-out
    // edges up to `depth` levels (never past a pin, never along a self-loop).
    CDB_ATOM_OTERM* get_any_oterm_i_know_what_im_doing(const TDB_NETLIST* netlist, unsigned depth) const;

    // Edge walks. A register's typed walks see one fan-in type; for any
    // other node each covers the whole fan-in chain.
    TDB_EDGE_ITER begin_fanout(const TDB_NETLIST* netlist) const;
    TDB_EDGE_ITER begin_all_fanin(const TDB_NETLIST* netlist) const;
    TDB_EDGE_ITER begin_clock_edges(const TDB_NETLIST* netlist) const;
    TDB_EDGE_ITER begin_synch_edges(const TDB_NETLIST* netlist) const;
    TDB_EDGE_ITER begin_fanin(const TDB_NETLIST* netlist) const;
    int fanin_edges_size(const TDB_NETLIST* netlist) const;
    bool fanin_edges_empty(const TDB_NETLIST* netlist) const { return fanin_edges_size(netlist) == 0; }
    bool fanin_edges_found(const TDB_NETLIST* netlist, const TDB_EDGE* edge) const;
    TDB_EDGE* fanin_edges_find_edge_with_source(const TDB_NETLIST* netlist, const TDB_NODE* src) const;
    int deprecated_clock_edges_size(const TDB_NETLIST* netlist) const;
    bool clock_edges_empty(const TDB_NETLIST* netlist) const { return deprecated_clock_edges_size(netlist) == 0; }
    bool clock_edges_found(const TDB_NETLIST* netlist, const TDB_EDGE* edge) const;
    TDB_EDGE* clock_edges_find_edge_with_source(const TDB_NETLIST* netlist, const TDB_NODE* src) const;
    int deprecated_synch_edges_size(const TDB_NETLIST* netlist) const;
    bool synch_edges_empty(const TDB_NETLIST* netlist) const { return deprecated_synch_edges_size(netlist) == 0; }
    bool synch_edges_found(const TDB_NETLIST* netlist, const TDB_EDGE* edge) const;
    TDB_EDGE* synch_edges_find_edge_with_source(const TDB_NETLIST* netlist, const TDB_NODE* src) const;
    int fanout_edges_size(const TDB_NETLIST* netlist) const { return m_fanout_edges.size(netlist); }
    bool fanout_edges_found(const TDB_NETLIST* netlist, const TDB_EDGE* edge) const {
        return m_fanout_edges.found(netlist, edge);
    }
    TDB_EDGE* fanout_edges_find_edge_with_destination(const TDB_NETLIST* netlist, const TDB_NODE* dst) const {
        return m_fanout_edges.find_edge_with_destination(netlist, dst);
    }
    // The fan-in type an edge into this node's input gets.
    TDB_EDGE_FANIN_TYPE deprecated_get_edge_fanin_type(const TDB_NETLIST* netlist) const;

    // Register micro delays in a corner (tdb_edge.cpp). The kind must lie in
    // 0 to 4 (internal check "(kind >= 0) && (kind < 5)").
    int get_micro_delay(TDB_REGISTER_MICRO_DELAY kind, const TDB_CORNER* corner) const;
    TDB_MICRO_DELAY_STRUCT get_all_micro_delays(const TDB_CORNER* corner) const;
    void set_micro_delay(TDB_REGISTER_MICRO_DELAY kind, int value, TDB_CORNER* corner);
    void set_all_micro_delays(int tch, int tcl, TDB_CORNER* corner);
    void reset_micro_delays(TDB_CORNER* corner);

    // ------------------------------------------------------------ Graphviz (tdb_netlist_dump.cpp)
    // The node's name in quotation marks: name:IO<id> for a pin, else the
    // name with `use_names`, else R<id> for a register and C<id> otherwise.
    std::ostream& dump_name(std::ostream& out, const TDB_NETLIST* netlist, bool use_names) const;
    void dump_graphviz_node_attributes(std::ostream& out, const TDB_NETLIST* netlist, bool use_names) const;
    void dump_edge_attributes(std::ostream& out, const TDB_NETLIST* netlist, TDB_EDGE* edge, const TDB_CORNER* corner,
                              const std::string& style) const;
    void dump_arrow_of_node(std::ostream& out, const TDB_NETLIST* netlist, const TDB_CORNER* corner, TDB_EDGE* edge,
                            bool use_names) const;
    void dump_graphviz_node(std::ostream& out, const TDB_NETLIST* netlist, const TDB_CORNER* corner,
                            bool use_names) const;
    // The fan-in cone of the node (visit marks: TDB_SELECT_VISIT_FLAG).
    void dump_select_graphviz(std::ostream& out, TDB_NETLIST* netlist, bool top, const TDB_CORNER* corner,
                              bool scc_only);
    bool dump_select_graphviz_edge(std::ostream& out, TDB_NETLIST* netlist, TDB_EDGE* edge, const TDB_CORNER* corner,
                                   const std::string& style, bool scc_only);
    bool graphviz_has_ports() const { return false; }

    // ------------------------------------------------------------ current netlist (libtiming_graph)
    // The netlist the manager last created or read (null before the first,
    // and again once the manager deleted it). The overloads below take it
    // and its current internal corner, fetched on every call; called while
    // there is none they report the internal error "TDB_NODE::m_netlist".
    static TDB_NETLIST* get_netlist();
    static void set_netlist(TDB_NETLIST* netlist);
    CDB_ATOM_OTERM* get_any_oterm_i_know_what_im_doing(unsigned depth) const;
    int get_atom_id() const;
    void get_string_name(std::string& out, HDB_HPATH_FORMAT_TYPE format) const;
    std::string get_string_name(HDB_HPATH_FORMAT_TYPE format) const;
    std::string debug_str() const;
    void get_string_names(std::string& pin_name, std::string& net_name) const;
    void get_full_pin_name(std::string& out) const;
    void get_short_pin_name(std::string& out) const;
    TDB_EDGE_FANIN_TYPE deprecated_get_edge_fanin_type() const;
    void reset_micro_delays();
    int get_micro_delay(TDB_REGISTER_MICRO_DELAY kind) const;
    int get_tch_delay() const { return get_micro_delay(TDB_TCH); }
    int get_tcl_delay() const { return get_micro_delay(TDB_TCL); }
    int get_tmin_delay() const { return get_micro_delay(TDB_TMIN); }
    void set_micro_delay(TDB_REGISTER_MICRO_DELAY kind, int value);
    void set_tch_delay(int value) { set_micro_delay(TDB_TCH, value); }
    void set_tcl_delay(int value) { set_micro_delay(TDB_TCL, value); }
    void set_tmin_delay(int value) { set_micro_delay(TDB_TMIN, value); }
    void set_all_micro_delays(int tch, int tcl);
    bool fanin_edges_found(const TDB_EDGE* edge) const;
    bool synch_edges_found(const TDB_EDGE* edge) const;
    bool clock_edges_found(const TDB_EDGE* edge) const;
    TDB_EDGE* fanin_edges_find_edge_with_source(const TDB_NODE* src) const;
    TDB_EDGE* synch_edges_find_edge_with_source(const TDB_NODE* src) const;
    TDB_EDGE* clock_edges_find_edge_with_source(const TDB_NODE* src) const;
    int fanout_edges_size() const;
    bool fanout_edges_found(const TDB_EDGE* edge) const;
    // The edge from this node into `dst`: its asynch (any, for a
    // non-register) fan-in edges first, then its clock, then its synch ones.
    TDB_EDGE* fanout_edges_find_edge_with_destination(const TDB_NODE* dst) const;
    TDB_EDGE_ITER begin_fanin() const;
    TDB_EDGE_ITER begin_synch_edges() const;
    TDB_EDGE_ITER begin_clock_edges() const;
    TDB_EDGE_ITER begin_all_fanin() const;
    TDB_EDGE_ITER begin_fanout() const;
    TDB_TYPED_EDGE_LITE_ITER begin_fanin_lite() const;
    TDB_TYPED_EDGE_LITE_ITER begin_synch_edges_lite() const;
    TDB_TYPED_EDGE_LITE_ITER begin_clock_edges_lite() const;
    TDB_EDGE_LITE_ITER begin_all_fanin_lite() const;
    TDB_EDGE_LITE_ITER begin_fanout_lite() const;
    int fanin_edges_size() const;
    int deprecated_synch_edges_size() const;
    int deprecated_clock_edges_size() const;
    bool fanin_edges_empty() const;
    bool synch_edges_empty() const;
    bool clock_edges_empty() const;

    // Stored form: the members in order, the edge groups as nested objects
    // and the record as an owned reference inside its handle.
    void operator<<(PDB_BASE_SEGMENT& segment);
    static const PDB_CLASS_THUNK<TDB_NODE> s_thunk;

    // Members in stored order.
    int m_id = TDB_ILLEGAL_ID;
    std::uint32_t m_flags = 0;
    TDB_FANIN_EDGE_GROUP m_fanin_edges;
    TDB_FANOUT_EDGE_GROUP m_fanout_edges;
    TDB_INFO_HANDLE<TDB_NODE_INFO> m_info;
    std::int64_t m_bcm_port = -1;
    int m_cell_id = -1;

  private:
    TDB_EDGE_ITER begin_typed_fanin(const TDB_NETLIST* netlist, TDB_EDGE_FANIN_TYPE type) const;

    static TDB_NETLIST* m_netlist;
};

// Orders node pointers from the highest id down (both non-null).
struct TDB_NODE_SET_COMPARE {
    bool operator()(const TDB_NODE* l, const TDB_NODE* r) const;
};

// ---------------------------------------------------------------- edges
class TDB_EDGE : public PDB_OBJECT {
  public:
    int get_debug_id() const { return m_id; }
    void set_debug_id(int id) { m_id = id; }
    int get_src_id() const { return m_src_node; }
    int get_dst_id() const { return m_dst_node; }
    TDB_NODE* get_src_node(const TDB_NETLIST* netlist) const;
    TDB_NODE* get_dst_node(const TDB_NETLIST* netlist) const;
    std::string get_src_name(const TDB_NETLIST* netlist) const;
    std::string get_dst_name(const TDB_NETLIST* netlist) const;
    bool test_flags(std::uint32_t mask) const { return (m_flags & mask) != 0; }
    void set_flags(std::uint32_t mask) { m_flags |= mask; }
    void clear_flags(std::uint32_t mask) { m_flags &= ~mask; }
    TDB_DELAY_ELEMENT_ENUM get_delay_element() const { return test_flags(TDB_EDGE_CELL_FLAG) ? TDB_CELL : TDB_IC; }
    void set_delay_element(TDB_DELAY_ELEMENT_ENUM element) {
        element == TDB_CELL ? set_flags(TDB_EDGE_CELL_FLAG) : clear_flags(TDB_EDGE_CELL_FLAG);
    }
    TDB_EDGE_FANIN_TYPE get_fanin_type() const {
        return static_cast<TDB_EDGE_FANIN_TYPE>((m_flags & TDB_EDGE_FANIN_TYPE_MASK) >> TDB_EDGE_FANIN_TYPE_SHIFT);
    }
    void set_fanin_type(TDB_EDGE_FANIN_TYPE type) {
        m_flags = (m_flags & ~TDB_EDGE_FANIN_TYPE_MASK) |
                  ((static_cast<std::uint32_t>(type) << TDB_EDGE_FANIN_TYPE_SHIFT) & TDB_EDGE_FANIN_TYPE_MASK);
    }
    CDB_UNATENESS_ENUM get_unateness() const {
        return static_cast<CDB_UNATENESS_ENUM>((m_flags & TDB_EDGE_UNATENESS_MASK) >> TDB_EDGE_UNATENESS_SHIFT);
    }
    int get_non_unate_delay_id() const { return m_non_unate_delay_id; }

    // A new edge from src to dst (fan-in type `type`, or this edge's own for
    // 3) with this edge's flags and delays in every corner; a non-unate
    // delay id of its own when this edge has one.
    TDB_EDGE* clone(TDB_NETLIST* netlist, TDB_NODE* src, TDB_NODE* dst, TDB_EDGE_FANIN_TYPE type);
    void swap_src_node(TDB_NETLIST* netlist, TDB_NODE* new_node);
    void swap_dst_node(TDB_NETLIST* netlist, TDB_NODE* new_node, TDB_EDGE_FANIN_TYPE type);
    bool is_for_tdc(const TDB_NETLIST* netlist) const;
    DB_INPUT_PORT_TYPE deprecated_get_input_type(const TDB_NETLIST* netlist) const;
    static TDB_EDGE_FANIN_TYPE deprecated_get_edge_fanin_type_for_input_type(DB_INPUT_PORT_TYPE port_type);

    // ------------------------------------------------------------ delays (tdb_edge.cpp)
    void get_delay_ptrs(std::int32_t*& positive, std::int32_t*& negative, const TDB_CORNER* corner) const;
    int get_delay(TDB_MAXMIN mm, TDB_DELAY_EDGE e, const TDB_CORNER* corner) const;
    TDB_EDGE_DELAYS_PS get_all_delays(const TDB_CORNER* corner) const;
    // The same without the delay trace: the delay text reads through it, so
    // that a traced read does not trace its own text again.
    TDB_EDGE_DELAYS_PS get_all_delays_untraced(const TDB_CORNER* corner) const;
    void get_4_delays(int& max_rise, int& min_rise, int& max_fall, int& min_fall, const TDB_CORNER* corner) const;
    void set_or_add_delay(int value, TDB_MAXMIN mm, TDB_DELAY_EDGE e, bool add, TDB_CORNER* corner);
    void set_or_add_all_delays(const TDB_EDGE_DELAYS_PS& delays, bool add, TDB_CORNER* corner);
    void set_4_delays(int max_rise, int min_rise, int max_fall, int min_fall, TDB_CORNER* corner);
    void clear_delay(TDB_CORNER* corner);
    void set_unateness(TDB_NETLIST* netlist, CDB_UNATENESS_ENUM unateness);
    TDB_EDGE_MIN_MAX_SPREAD get_min_max_spread_for_type(TDB_MIN_MAX_SPREAD_TYPE type, const TDB_CORNER* corner) const;
    void set_min_max_spread_for_type(TDB_MIN_MAX_SPREAD_TYPE type, const TDB_EDGE_MIN_MAX_SPREAD& spread,
                                     TDB_CORNER* corner) const;
    // The delay text of Graphviz labels: C or I, the unateness and, with a
    // corner, the maximum and the minimum delays of the edge's arcs.
    std::ostream& dump_delay(std::ostream& out, const TDB_CORNER* corner) const;
    // The edge's delay text in the corner: what dump_delay writes
    // ("C(NEG: 5, 6), Cmin(3, 4)").
    std::string get_string_name(const TDB_CORNER* corner) const;

    // ------------------------------------------------------------ current netlist (libtiming_graph)
    // The same operations on TDB_NODE::get_netlist() and its current
    // internal corner (see TDB_NODE).
    TDB_EDGE* clone(TDB_NODE* src, TDB_NODE* dst);
    void swap_src_node(TDB_NODE* new_node);
    void swap_dst_node(TDB_NODE* new_node, TDB_EDGE_FANIN_TYPE type);
    void set_unateness(CDB_UNATENESS_ENUM unateness);
    bool is_for_tdc() const;
    DB_INPUT_PORT_TYPE deprecated_get_input_type() const;
    std::string get_src_name() const;
    std::string get_dst_name() const;
    int get_delay(TDB_MAXMIN mm, TDB_DELAY_EDGE e) const;
    int get_delay(TDB_MAXMIN mm) const;
    int get_max_delay() const { return get_delay(TDB_MAX); }
    int get_min_delay() const { return get_delay(TDB_MIN); }
    void set_delay(int value, TDB_MAXMIN mm, TDB_DELAY_EDGE e);
    void set_delay(int value, TDB_MAXMIN mm);
    void add_delay(int value, TDB_MAXMIN mm, TDB_DELAY_EDGE e);
    void add_delay(int value, TDB_MAXMIN mm);
    // Interconnect and cell delays are set alike (both edge transitions).
    void set_max_ic_delay(int value) { set_delay(value, TDB_MAX); }
    void set_max_cell_delay(int value) { set_delay(value, TDB_MAX); }
    void set_min_ic_delay(int value) { set_delay(value, TDB_MIN); }
    void set_min_cell_delay(int value) { set_delay(value, TDB_MIN); }
    void set_4_delays(int max_rise, int min_rise, int max_fall, int min_fall);
    void get_4_delays(int& max_rise, int& min_rise, int& max_fall, int& min_fall) const;
    void set_all_delays(const TDB_EDGE_DELAYS_PS& delays);
    void add_all_delays(const TDB_EDGE_DELAYS_PS& delays);
    TDB_EDGE_DELAYS_PS get_all_delays() const;
    void clear_delay();
    std::ostream& dump_delay(std::ostream& out) const;
    std::string get_string_name() const;
    TDB_EDGE_MIN_MAX_SPREAD get_min_max_spread_for_type(TDB_MIN_MAX_SPREAD_TYPE type) const;
    void set_min_max_spread_for_type(TDB_MIN_MAX_SPREAD_TYPE type, const TDB_EDGE_MIN_MAX_SPREAD& spread) const;
    // Edge ends in the current netlist: null for -1 or an id naming no live
    // node; terminals through the end node's record (an input terminal only
    // for an input-pin node). get_iterm is null for an edge excluded from
    // input-terminal queries (flag bit 1).
    TDB_NODE* get_src_node() const;
    TDB_NODE* get_dst_node() const;
    CDB_ATOM_ITERM* get_src_iterm() const;
    CDB_ATOM_ITERM* get_dst_iterm() const;
    CDB_ATOM_OTERM* get_src_oterm() const;
    CDB_ATOM_OTERM* get_dst_oterm() const;
    CDB_ATOM_ITERM* get_iterm() const;

    // Stored form: the members in order.
    void operator<<(PDB_BASE_SEGMENT& segment);
    static const PDB_CLASS_THUNK<TDB_EDGE> s_thunk;

    // Members in stored order.
    int m_id = TDB_ILLEGAL_ID;
    std::uint32_t m_flags = TDB_EDGE_DEFAULT_FLAGS;
    int m_src_node = TDB_ILLEGAL_ID;
    int m_dst_node = TDB_ILLEGAL_ID;
    int m_fanout_next_edge = TDB_ILLEGAL_ID;
    int m_fanin_next_edge = TDB_ILLEGAL_ID;
    int m_fanout_prev_edge = TDB_ILLEGAL_ID;
    int m_fanin_prev_edge = TDB_ILLEGAL_ID;
    int m_non_unate_delay_id = TDB_ILLEGAL_ID;
    int m_wc_slack = 2147483647;
    float m_slack_ratio = 1.0f;

  private:
    void notify_delay_change(TDB_CORNER* corner, const TDB_EDGE_DELAYS_PS& before);
    TDB_EDGE_DELAYS_PS delays_before_change(const TDB_CORNER* corner) const;
};

// The delay as text: the platform time of `delay` picoseconds in ns with 3 decimals.
void tdb_convert_delay_to_string(std::string* out, int delay);
// "IC", "CELL", or "???" for anything else.
const char* tdb_delay_element_string(TDB_DELAY_ELEMENT_ENUM element);

// Detailed timing graphs: the paths inside one timing edge in one corner.
//
// Model
// -----
// A TAPI_DETAILED_TIMING_GRAPH is a directed graph whose nodes are pins
// (TAPI_DETAILED_TIMING_NODE: four transitions, max rise "R", max fall "F",
// min rise "r", min fall "f", and the pin's instance name, module and mode)
// and whose arcs carry delays (TAPI_DETAILED_TIMING_ARC: the eight delay
// slots and a free-text kind, "COMB" by default), with a start node and an
// end node. Delays and the pi-model values are float seconds and picofarads,
// transition times nanoseconds; DTM_ILLEGAL_FLOAT_DELAY marks a value unset.
//
// Graphs are values shared copy-on-write. Every copy refers to one reference
// record (TDB_SHARED_PTR) that owns the INTERNAL_GRAPH (the adjacency list,
// the instance and corner uids, start and end); a copy costs one atomic
// increment. Reading never copies; every change goes through make_writable(),
// which gives the changing holder an internal graph of its own first when
// others share it:
//
//     TAPI_DETAILED_TIMING_GRAPH a;
//     a.make_writable().m_graph.add_node(node);     // a owns a new graph
//     TAPI_DETAILED_TIMING_GRAPH b = a;             // a and b share it
//     b.make_writable().m_start = 0;                // b copies; a is unchanged
//
// Node and edge ids are dense ints from 0; removed ids stay as free slots and
// are reused (kgl/kgl_adjacency_list.h). A default graph holds no internal
// graph: test m_graph before get_graph().
//
// Operations. Walks follow the topological walk of kgl/kgl_dfs.h from the
// start (or backwards from the end), which yields a node once all its
// entering arcs have been walked:
//   - delays: get_delay propagates arrivals (for each start transition and
//     node transition, the smallest minimum and largest maximum sum) from the
//     start and answers the end's; propagate_ps_rounding_error snaps arcs to
//     whole picoseconds; transpose and six per-arc edits;
//   - shape: remove_unreachable_nodes keeps what lies between start and end
//     (and empties the graph when the end is cut off), set_end_node, is_legal,
//     constrain_transitions / constrain_unateness cut delay slots and arcs;
//   - joining: merge_paths unites graphs between equal start and end names,
//     append_paths / prepend_paths concatenate, shares_suffix, sort;
//   - paths: find_path (longest or shortest for a transition pair) and
//     isolate_critical_paths (keep the arcs of the eight extreme paths);
//   - text: dump (Graphviz DOT) and verify_delays (compare with expected
//     delays; a mismatch is written with the dump, and with the
//     `dcalc_debug_detailed_timing_flow` switch on ends in an internal error).
// Failed checks are internal errors of module "TDB".
//
// Stored form: a graph is its holder's object reference to the record (the
// record stores the internal graph and its count), so graphs that shared an
// internal graph when written share one again after reading; the count read
// back is the number of holders read.
//
// Threads: holders of one internal graph may be copied, read and destroyed
// in different threads; one graph object is changed by one thread at a time.
#pragma once

#include <array>
#include <iosfwd>
#include <mutex>
#include <string>
#include <vector>

#include "kgl/kgl_adjacency_list.h"
#include "platform/pdb/pdb_fwd.h"
#include "platform/pdb/pdb_object.h"
#include "tsm/tdb/tapi_timing_edge_delays.h"
#include "tsm/tdb/tdb_delay_types.h"
#include "tsm/tdb/tdb_shared_ptr.h"

// The signal at a node for one transition; every value unset by default.
// Stored form: the five floats in member order.
struct TAPI_DETAILED_TIMING_TRANSITION : PDB_OBJECT {
    float m_transition_time_ns = DTM_ILLEGAL_FLOAT_DELAY;
    float m_c1_pf = DTM_ILLEGAL_FLOAT_DELAY;  // near capacitance of the pi-model load
    float m_c2_pf = DTM_ILLEGAL_FLOAT_DELAY;  // far capacitance
    float m_r = DTM_ILLEGAL_FLOAT_DELAY;      // resistance between the two
    float m_rd = DTM_ILLEGAL_FLOAT_DELAY;     // carried along, not interpreted here

    friend bool operator==(const TAPI_DETAILED_TIMING_TRANSITION& a, const TAPI_DETAILED_TIMING_TRANSITION& b) {
        return a.m_transition_time_ns == b.m_transition_time_ns && a.m_c1_pf == b.m_c1_pf && a.m_c2_pf == b.m_c2_pf &&
               a.m_r == b.m_r && a.m_rd == b.m_rd;
    }

    void operator<<(PDB_BASE_SEGMENT& segment);
    static const PDB_CLASS_THUNK<TAPI_DETAILED_TIMING_TRANSITION> s_thunk;
};

// A pin of a detailed timing graph. Nodes sort by name alone (byte-wise).
// Stored form: the four transitions in index order, then the three strings.
struct TAPI_DETAILED_TIMING_NODE : PDB_OBJECT {
    enum TRANSITION_INDEX { MAX_RISE = 0, MAX_FALL = 1, MIN_RISE = 2, MIN_FALL = 3, NUM_TRANSITIONS = 4 };

    std::array<TAPI_DETAILED_TIMING_TRANSITION, NUM_TRANSITIONS> m_transitions{};
    std::string m_name;    // the pin's instance name
    std::string m_module;  // the module of that instance
    std::string m_mode;    // the mode of that instance

    // Widens this node's transitions by other's: each value of the maximum
    // transitions becomes the larger of the two, each value of the minimum
    // ones the smaller (so an unset minimum on either side stays unset).
    void union_transitions(const TAPI_DETAILED_TIMING_NODE& other);

    void operator<<(PDB_BASE_SEGMENT& segment);
    static const PDB_CLASS_THUNK<TAPI_DETAILED_TIMING_NODE> s_thunk;
};

template <>
struct std::less<TAPI_DETAILED_TIMING_NODE> {
    bool operator()(const TAPI_DETAILED_TIMING_NODE& a, const TAPI_DETAILED_TIMING_NODE& b) const {
        return a.m_name < b.m_name;
    }
};

// An arc of a detailed timing graph. The delay calculation labels its arcs
// "NET_RC", "COMB" or "CONSTRAINT"; only "CONSTRAINT" means something here.
// Stored form: the delays (a nested object), then the type.
struct TAPI_DETAILED_TIMING_ARC : PDB_OBJECT {
    TAPI_TIMING_EDGE_DELAYS m_delays;
    std::string m_type = "COMB";

    void operator<<(PDB_BASE_SEGMENT& segment);
    static const PDB_CLASS_THUNK<TAPI_DETAILED_TIMING_ARC> s_thunk;
};

class TAPI_DETAILED_TIMING_GRAPH : public PDB_OBJECT {
  public:
    using GRAPH = KGL::ADJACENCY_LIST<int, TAPI_DETAILED_TIMING_NODE, TAPI_DETAILED_TIMING_ARC, KGL::DIRECTED_EDGE_T,
                                      KGL::DENSE_MAP_T>;

    // What the holders of one graph share. Stored form: "m_graph" (the
    // adjacency list), "m_instance_uid", "m_corner_uid", "m_start", "m_end".
    struct INTERNAL_GRAPH : PDB_OBJECT {
        GRAPH m_graph;
        std::string m_instance_uid;  // the instance the graph describes
        std::string m_corner_uid;    // the corner it belongs to
        int m_start = -1;
        int m_end = -1;

        void operator<<(PDB_BASE_SEGMENT& segment);
        static const PDB_CLASS_THUNK<INTERNAL_GRAPH> s_thunk;
    };

    // The internal graph for a change, shared with no other graph object: a
    // new empty one for an empty graph, this holder's own copy of a shared one.
    INTERNAL_GRAPH& make_writable();
    // The shared adjacency list, for reading; the graph must not be empty.
    const GRAPH& get_graph() const { return m_graph->m_graph; }
    int get_end() const { return m_graph->m_end; }

    // ---- delays (tdb_detailed_timing_delays.cpp). Each changing operation
    // works on make_writable(); every operation does nothing on the empty graph.
    // The end-to-end delays: the arrival at m_end after forward propagation
    // from m_start (seeded rr = ff = RR = FF = 0); all unset when the end is
    // not reached. The empty graph leaves `delays` untouched.
    void get_delay(TAPI_TIMING_EDGE_DELAYS& delays) const;
    // Rounds every arrival to whole picoseconds (half away from zero) and
    // snaps each arc delay to the difference of the rounded arrivals at its
    // ends when that lies within one picosecond of it.
    void propagate_ps_rounding_error();
    // Reverses every arc and swaps start and end.
    void transpose();
    void negate_delays();           // every set delay negated in its own slot
    void revert_delays();           // rf <-> fr and RF <-> FR
    void swap_min_max_delays();     // minimum <-> maximum slots, and node transitions 0 <-> 2, 1 <-> 3
    void invalidate_min_delays();   // rr, rf, fr, ff unset
    void negate_min_delays();       // set minimum delays negated
    void copy_max_to_min_delays();  // rr, rf, fr, ff take RR, RF, FR, FF

    // ---- reachability and transitions (tdb_detailed_timing_reach.cpp)
    // Removes every node that is not both reachable from the start and able to
    // reach the end; leaves the empty graph when start or end fails that.
    void remove_unreachable_nodes();
    // Moves the end to `node` (a live node) and trims what no longer lies
    // between start and end.
    void set_end_node(int node);
    // Acyclic, start the only node without fan-in, end the only one without
    // fan-out; the empty graph is legal.
    bool is_legal() const;
    // Unsets every delay component that lies on no path from an allowed start
    // transition to an allowed end transition, removes arcs left with no set
    // delay and then the unreachable nodes.
    void constrain_transitions(bool start_rise, bool start_fall, bool end_rise, bool end_fall);
    void propagate_illegal_transitions();
    // Keeps the rise-rise and fall-fall paths (positive unate) or the
    // rise-fall and fall-rise paths (negative unate); non-unate keeps all.
    void constrain_unateness(CDB_UNATENESS_ENUM unateness);

    // ---- joining graphs (tdb_detailed_timing_merge.cpp)
    // Adds the other graph's paths between the same start and end (names must
    // agree), reusing the common prefix and suffix; the result holds exactly
    // the paths of the two graphs, so its delay is the worse of theirs.
    void merge_paths(const TAPI_DETAILED_TIMING_GRAPH& other);
    // Continues this graph at its end with `other` (this end's name must be
    // other's start name); other's end becomes the end.
    void append_paths(const TAPI_DETAILED_TIMING_GRAPH& other);
    // Puts `other` before this graph's start (other's end name must be this
    // start's name); other's start becomes the start.
    void prepend_paths(const TAPI_DETAILED_TIMING_GRAPH& other);
    // append_paths without the name check: unequal named ends are bridged by a
    // zero-delay "COMB" arc; an unnamed end takes the other start's payload.
    void unsafe_append_paths(const TAPI_DETAILED_TIMING_GRAPH& other);
    // True when both graphs share an identical tail (names and transitions)
    // before their ends; a_node and b_node name where it begins.
    bool shares_suffix(const TAPI_DETAILED_TIMING_GRAPH& other, int& a_node, int& b_node) const;
    // Rebuilds the graph in node-name order (KGL::construct_sorted_graph).
    void sort();
    // Copies every arc of `src` not in `skip` (indexed by src arc id), with the
    // nodes it needs, into `dst`; `id_map` maps src node ids to dst ones.
    static void merge_graph(INTERNAL_GRAPH& dst, const INTERNAL_GRAPH& src, std::vector<int>& id_map,
                            const std::vector<bool>* skip);
    static int find_or_create_node(INTERNAL_GRAPH& dst, const INTERNAL_GRAPH& src, int node, std::vector<int>& id_map);
    // Internal error unless both ids are node slots and the names agree.
    static void assert_matching_nodes(const INTERNAL_GRAPH& a, int a_node, const INTERNAL_GRAPH& b, int b_node);

    // ---- dump and delay checks (tdb_detailed_timing_dump.cpp)
    // The graph as Graphviz DOT text; nothing for the empty graph.
    void dump(std::ostream& os) const;
    // Compares `expected` with get_delay(); see the overload.
    bool verify_delays(std::ostream& os, const TAPI_TIMING_EDGE_DELAYS& expected, const char* a, const char* b,
                       float tolerance, bool force) const;
    // Compares l with p within `tolerance` (only when forced or the debug
    // switch is on); a mismatch is reported on `os` with the DOT dump, and with
    // the debug switch on ends in the internal error "Detailed timing delay
    // mismatch". False on a mismatch.
    bool verify_delays(std::ostream& os, const TAPI_TIMING_EDGE_DELAYS& l, const TAPI_TIMING_EDGE_DELAYS& p,
                       const char* a, const char* b, float tolerance, bool force) const;
    // One flag per arc id: whether a path from the start to the arc's source
    // passes a "CONSTRAINT" arc. The empty graph leaves `flags` untouched.
    void flag_edges_after_constraint(std::vector<bool>& flags) const;

    // ---- critical paths (tdb_detailed_timing_paths.cpp)
    // One step of a path: the arc, the delay slot it uses (0-7, 8 none) and
    // the cumulative delay at the arc's target.
    struct PATH_POINT {
        int m_edge = -1;
        int m_delay_index = 8;
        float m_delay = DTM_ILLEGAL_FLOAT_DELAY;
    };
    // The longest (or shortest) path from the start transition to the end
    // transition, first arc first; empty when there is none.
    void find_path(std::vector<PATH_POINT>& path, bool shortest, bool start_rise, bool end_rise) const;
    // Keeps only the arcs of the eight extreme paths and renumbers densely.
    void isolate_critical_paths();

    // Null for the empty graph.
    TDB_SHARED_PTR<INTERNAL_GRAPH> m_graph;

    // Stored form: "m_graph", the holder of the reference record.
    void operator<<(PDB_BASE_SEGMENT& segment);
    static const PDB_CLASS_THUNK<TAPI_DETAILED_TIMING_GRAPH> s_thunk;

    // `dcalc_debug_detailed_timing_flow` (default on), read once at load.
    static const bool s_debug_detailed_timing_arcs;
    // Serialises the mismatch reports of the delay verification.
    static std::mutex s_detailed_delays_lock;
};

// Forward propagation of arrivals over `graph` from `start` (the topological
// walk): each target keeps, per component, the smallest minimum and the
// largest maximum sum over the arcs walked. `arrivals` covers every node id
// and holds the seed.
template <typename DELAYS>
void forward_propagate(const TAPI_DETAILED_TIMING_GRAPH::GRAPH& graph, int start, std::vector<DELAYS>& arrivals);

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
// Stored form: a graph is its holder's object reference to the record (the
// record stores the internal graph and its count), so graphs that shared an
// internal graph when written share one again after reading; the count read
// back is the number of holders read.
//
// Threads: holders of one internal graph may be copied, read and destroyed
// in different threads; one graph object is changed by one thread at a time.
#pragma once

#include <array>
#include <mutex>
#include <string>

#include "kgl/kgl_adjacency_list.h"
#include "platform/pdb/pdb_fwd.h"
#include "platform/pdb/pdb_object.h"
#include "tsm/tdb/tapi_timing_edge_delays.h"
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

// The interconnect nets of a block model and the builders that collect their
// parasitics.
//
// Model
// -----
// A net of a block is a set of pin instances joined by wire edges of the
// block's full graph. Where parasitics were read, the net carries an RC
// network in its DCALC_TIMING_NET_DETAILS: capacitive nodes (grounded
// capacitance in pF), resistors between nodes (kOhm) and the node each pin
// sits on. From that network the moment computation derives, per driver pin,
// a driving-point pi model and, per (driver, receiver) pair, an Elmore delay;
// both are quadruples (min rise, min fall, max rise, max fall) held in the
// net's DCALC_TIMING_NET_TEMPLATE, which equal nets may share.
//
//     pins:      m_endpoint_pins[k] is the pin of timing node id k; drivers
//                are 0 .. drivers-1, receivers m_dst_offset ..
//                m_dst_offset + m_num_dst_nodes - 1
//     template:  m_pi_model_params[driver], m_elmore_values(driver, receiver)
//     details:   m_nodes, m_edges, m_pins (pin id, node id or -1)
//
// While the parasitics are read, every parasitic net collects its network in
// a DCALC_TIMING_WIRE_BUILDER: named nodes, temperature-scaled resistors and
// the pins on nodes. Builders of one net are merged with add_rc_network
// before the net is built.
//
// Resistors of at most SHORT_RESISTANCE short their nodes: the circuit handed
// to the RC engine (platform/irice) gets one circuit node per shorted group,
// numbered (representative RC node) + 1. The engine works in farads, ohms and
// seconds; values go in as pF * 1e-12 and kOhm * 1000 and come back * 1e12,
// * 0.001 and * 1e9 (ns).
//
// Concurrency: builders and nets are filled by one thread. The moment
// computation may run for several nets and source pins at once: the global
// circuit-cache mutex is held only to find or create a source pin's entry,
// whose own mutex then guards its circuit.
//
// Internal errors carry module "DCALC" and unit "ddb/dcalc/dcalc_bcm_timing_nets".
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "ddb/dcalc/dcalc_fwd.h"
#include "ddb/dcalc/dcalc_timing_data.h"
#include "ddb/dcalc/dcalc_timing_point.h"
#include "ddb/dcalc/dcalc_timing_ids.h"
#include "ddb/dcalc/dcalc_vector_of_pairs.h"
#include "tsm/tdb/tdb_delay_types.h"
#include "ktl/ktl_hash_lite_sys.h"
#include "ktl/ktl_hash_set_lite.h"
#include "ktl/ktl_small_vector.h"
#include "platform/pdb/pdb_fwd.h"
#include "platform/msg/msg_read_error.h"

// Parasitics that the nets cannot take (a capacitor or resistor on a pin of
// another net, pins that the resistors leave apart): a fault of the
// parasitics file, thrown without a message posted. The builder's net step
// posts it as the read error of the file (DCALC_TIMING_NETLIST_LIB_DB::
// add_net_details); another caller catches it as MSG_READ_ERROR_EXCEPTION.
// A refusal of one net may name the file it came from (the index of the
// file among the files read) and the line of its *D_NET.
class DCALC_SPEF_CONTENT_ERROR : public MSG_READ_ERROR_EXCEPTION {
  public:
    using MSG_READ_ERROR_EXCEPTION::MSG_READ_ERROR_EXCEPTION;
    DCALC_SPEF_CONTENT_ERROR(const std::string& text, int spef_file, int spef_line)
        : MSG_READ_ERROR_EXCEPTION(text), m_spef_file(spef_file), m_spef_line(spef_line) {}
    int spef_file() const { return m_spef_file; }
    int spef_line() const { return m_spef_line; }

  private:
    int m_spef_file = -1;
    int m_spef_line = 0;
};

class DCALC_TIMING_DELAY_DATA;
class DCALC_TIMING_EDGE_DATA;
class DCALC_TIMING_MODULES;
class DCALC_TIMING_NETLIST_IMPL;
class DCALC_PER_CORNER_TIMING_MODULES;
class DCALC_TIMING_NET;
struct DCALC_TIMING_PIN_HANDLE;
class IRICE_CIRCUIT;
class KSPC_WAVEFORM;
class iriceELEMENT;

inline constexpr std::int32_t DCALC_TIMING_NET_ILLEGAL_ID = -1;
inline constexpr std::int32_t DCALC_TIMING_NET_NODE_ILLEGAL_ID = -1;
inline constexpr std::int32_t DCALC_TIMING_PIN_INSTANCE_ILLEGAL_ID = -1;

// A resistor at or below this value (kOhm) shorts its two nodes.
inline constexpr float SHORT_RESISTANCE = 1e-12f;

// Zero in all four entries.
extern const DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF> ZERO_CAPACITANCE;

// ---------------------------------------------------------------- union-find
// A forest over node ids with union by rank and path compression. A set is
// named by the index of its root.
class DCALC_DISJOINT_SETS {
  public:
    static constexpr int ILLEGAL_SET_ID = -1;

    struct ENTRY {
        int parent;
        std::uint32_t rank;
    };

    DCALC_DISJOINT_SETS() = default;
    // One entry (i, 0) per element 0 .. count-1.
    explicit DCALC_DISJOINT_SETS(int count);

    // Appends the entry (size, 0) and returns its element.
    int add_element();
    int size() const { return static_cast<int>(forest.size()); }

    // The root of the element's set; every element on the path is hung
    // directly under the root.
    int find(int element);
    // Joins the sets of x and y: the root of lower rank goes under the other;
    // on equal ranks x's root goes under y's, whose rank grows.
    void unite(int x, int y);

    std::vector<ENTRY> forest;
};

// ---------------------------------------------------------------- wire builder
struct DCALC_RESISTOR_TEMPERATURE_COEFFICIENTS {
    float m_tc1 = 0.0f;  // per degree C
    float m_tc2 = 0.0f;  // per degree C squared
};

// R * ((dT * tc1 + 1) + dT^2 * tc2) with dT = temperature - 25, in single
// precision.
DCALC_RESISTANCE_KOHM dcalc_resistance_at_temperature(DCALC_RESISTANCE_KOHM resistance,
                                                      const DCALC_RESISTOR_TEMPERATURE_COEFFICIENTS& coefficients,
                                                      int temperature);

// The RC network of one parasitic net while it is collected.
class DCALC_TIMING_WIRE_BUILDER {
  public:
    struct RESISTOR {
        int node1;
        int node2;
        DCALC_RESISTANCE_KOHM resistance;  // scaled to the temperature
    };

    static const std::string m_ground_node;  // "GND"

    // -1 when the map is empty or the name is absent.
    int get_node_id(const std::string& name) const;
    // Finds or creates the node; a pin is recorded only when its node is
    // created, and naming a node again with a pin requires that pin's first
    // pair to name this node.
    int add_node(const std::string& name, std::int32_t pin);
    void add_capacitor(const std::string& name, std::int32_t pin, DCALC_CAPACITANCE_PF capacitance);
    void add_resistor(const std::string& src, std::int32_t src_pin, const std::string& dst, std::int32_t dst_pin,
                      DCALC_RESISTANCE_KOHM resistance, const DCALC_RESISTOR_TEMPERATURE_COEFFICIENTS& coefficients,
                      int temperature);
    // A resistor between two existing nodes; returns its index.
    int add_edge(int node1, int node2, DCALC_RESISTANCE_KOHM resistance,
                 const DCALC_RESISTOR_TEMPERATURE_COEFFICIENTS& coefficients, int temperature);
    // Merges another builder of the same net: its nodes (renamed "name~k"
    // on a clash), resistors and pins; a pin on nodes of both builders joins
    // them with a 0 kOhm resistor. The declared totals add up.
    void add_rc_network(const DCALC_TIMING_WIRE_BUILDER& other);
    // The network as an undirected Graphviz graph.
    void dump_wire_rc(std::FILE* file) const;

    // The declared total capacitance of the net (the parasitic file's total
    // of one instance of it); called once per instance, the totals add up.
    void add_total_capacitance(DCALC_CAPACITANCE_PF total) { m_total_capacitance += total; }
    DCALC_CAPACITANCE_PF get_total_capacitance() const { return m_total_capacitance; }

    std::int32_t get_net_id() const { return m_net_id; }
    void set_net_id(std::int32_t net_id) { m_net_id = net_id; }
    // The net's name in the SPEF file its parasitics came from, the file's
    // index among the files read and the line of its *D_NET (the first
    // given), for the messages that refuse the net.
    void set_spef_origin(const std::string& name, int file, int line) {
        if (!m_spef_name.empty()) return;
        m_spef_name = name;
        m_spef_file = file;
        m_spef_line = line;
    }
    // A refusal of the net with `text`, at its *D_NET line where it has one.
    DCALC_SPEF_CONTENT_ERROR refusal(const std::string& text) const {
        return DCALC_SPEF_CONTENT_ERROR(text, m_spef_file, m_spef_line);
    }

    const std::vector<DCALC_CAPACITANCE_PF>& get_nodes() const { return m_nodes; }
    const std::vector<RESISTOR>& get_edges() const { return m_edges; }
    const DCALC_VECTOR_OF_PAIRS<int, int>& get_pin_pairs() const { return m_pin_inst_id_to_node_id; }
    // The node names as a table by name, filled in the order the names were
    // given, so that a walk of it meets them in the order a table kept all
    // along would.
    KTL_HASH_LITE<std::string, int> get_node_names() const;
    const KTL_HASH_SET_LITE<int>& get_disjoint_nodes() const { return m_disjoint_nodes; }
    const KTL_HASH_SET_LITE<int>& get_disjoint_edges() const { return m_disjoint_edges; }

    // Turns the collected network into the net's RC detail: joins pieces
    // and pins the parasitics leave apart through the block's wire edges,
    // marks what still stays apart as invalid, checks the summed against the
    // declared total capacitance, orders the endpoints, shapes the Elmore
    // matrix and computes the net's values.
    void build_net(const DCALC_PER_CORNER_TIMING_MODULES* pcm, DCALC_TIMING_NET& net);
    // The pi models and Elmore values of the net's drivers from its detail,
    // and the moded and high-accuracy flags.
    void calculate_parameters(const DCALC_PER_CORNER_TIMING_MODULES* pcm, DCALC_TIMING_NET& net) const;

    // Unites the two nodes of every resistor, in resistor order.
    void get_connected_nodes(DCALC_DISJOINT_SETS& sets) const;
    // Marks the nodes outside the primary set, and the resistors between them.
    void find_disjoint_elements(DCALC_DISJOINT_SETS& sets, int primary_set);

    // Joining pieces that the parasitics leave apart, through the wire edges
    // of the block's full graph. These read only the common model of the
    // per-corner model the build runs on.
    using PIN_SET = KTL_HASH_SET_LITE<DCALC_PORT_ID, DCALC_TIMING_ID>;
    // Breadth-first search from the pin over wire edges, not passing
    // through visited pins; shorts the pin to the target pins it reaches
    // (the first one, or in blocks of families 15 and 50 every one reachable
    // without passing another) and returns them.
    std::vector<DCALC_PORT_ID> attach_pin_to_rc_network(const DCALC_TIMING_MODULES* modules, DCALC_PORT_ID pin,
                                                        const PIN_SET& target_pins, PIN_SET& visited_pins);
    // Shorts RC pins of different pieces that the graph wires together;
    // returns the primary set (the main network). Pieces of one parasitic
    // net (a builder nothing was merged into) are joined only in blocks of
    // families 15 and 50: elsewhere a pin that the resistors of its own net
    // leave apart from another refuses the build (DCALC_SPEF_CONTENT_ERROR),
    // as a 0 kOhm short would drop the wire between them.
    int connect_disjoint_networks(const DCALC_TIMING_MODULES* modules, DCALC_DISJOINT_SETS& sets);
    // Attaches boundary pins that the parasitics never name; returns the
    // number of attachments.
    int connect_disjoint_pins(const DCALC_TIMING_MODULES* modules, const std::vector<DCALC_PORT_ID>& pins,
                              DCALC_DISJOINT_SETS& sets, int primary_set);

  private:
    // Appends forest entries for the nodes created since the forest was
    // made, each united with `joined_set`.
    void grow_forest(DCALC_DISJOINT_SETS& sets, int joined_set) const;

    // Names one more node `id`, and indexes the name when an index is kept.
    void name_node(int id, const std::string& name);
    // Builds the index of the names given (by node id, or in m_name_order).
    void build_name_index();

    // The net as its refusals name it: by its SPEF name where it has one,
    // else "#<id>".
    std::string net_text() const;

    std::int32_t m_net_id = DCALC_TIMING_NET_ILLEGAL_ID;
    std::string m_spef_name;
    int m_spef_file = -1;
    int m_spef_line = 0;
    DCALC_CAPACITANCE_PF m_total_capacitance = 0.0f;
    // Another builder of the net was merged in: its pieces come from the
    // parasitics of another net name (another level of the hierarchy).
    bool m_merged = false;
    // The name of each node, by node id: a net's builder holds a few names
    // each (a table of its own per net would cost more than its nodes). A
    // net of many nodes also keeps an open-addressing index of node ids by
    // name (empty slots -1), the only way names are found once it exists.
    std::vector<std::string> m_node_names;
    std::vector<std::int32_t> m_name_index;
    // The node ids in the order their names were given, when that is not
    // id order (after a merge); empty otherwise.
    std::vector<std::int32_t> m_name_order;
    // After a merge renamed a clashing name, the k to try next for it: names
    // are never taken back, so every smaller k is still taken, and merging n
    // builders of one net that share their names costs n tries per name, not
    // n squared. Made at the first clash.
    std::unique_ptr<std::unordered_map<std::string, int>> m_next_clash_suffix;
    DCALC_VECTOR_OF_PAIRS<int, int> m_pin_inst_id_to_node_id;
    std::vector<DCALC_CAPACITANCE_PF> m_nodes;
    std::vector<RESISTOR> m_edges;
    KTL_HASH_SET_LITE<int> m_disjoint_nodes;
    KTL_HASH_SET_LITE<int> m_disjoint_edges;
};

// ---------------------------------------------------------------- net values
struct PI_MODEL {
    DCALC_CAPACITANCE_PF C1 = 0.0f;  // behind R
    DCALC_CAPACITANCE_PF C2 = 0.0f;  // at the driving point
    DCALC_RESISTANCE_KOHM R = 0.0f;

    PI_MODEL() = default;
    PI_MODEL(float c1, float c2, float r) : C1(c1), C2(c2), R(r) {}
    // The invalid marker in all three values (what an unset quadruple holds).
    explicit PI_MODEL(float value) : C1(value), C2(value), R(value) {}
    bool operator==(const PI_MODEL& o) const { return C1 == o.C1 && C2 == o.C2 && R == o.R; }

    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<PI_MODEL> s_thunk;
};

// Elmore values per (driver, receiver) pair: the entry of driver d and
// receiver r (timing node ids) is m_edge_weights[d * m_num_dst_nodes -
// m_dst_offset + r].
template <typename T>
struct ELMORE_MATRIX {
    std::uint32_t m_num_dst_nodes = 0;
    std::int32_t m_dst_offset = 0;
    std::vector<T> m_edge_weights;

    bool empty() const { return m_edge_weights.empty(); }
    unsigned get_size() const { return static_cast<unsigned>(m_edge_weights.size()); }
    std::size_t index(int driver, int receiver) const;
    T& get(int driver, int receiver) { return m_edge_weights[index(driver, receiver)]; }
    const T& get(int driver, int receiver) const { return m_edge_weights[index(driver, receiver)]; }
};

using DCALC_PI_MODEL_DATA = DCALC_TIMING_DATA<PI_MODEL>;
using DCALC_ELMORE_MATRIX = ELMORE_MATRIX<DCALC_TIMING_DATA<DCALC_DELAY_NS>>;

// What the moment computation fills: one pi-model quadruple per driver and
// drivers x receivers Elmore quadruples, sized by the caller.
struct DCALC_NET_PI_MODEL_ELMORE_VALUES {
    std::vector<DCALC_PI_MODEL_DATA> m_pi_model_params;
    DCALC_ELMORE_MATRIX m_elmore_values;

    // All invalid, shaped drivers x receivers with the given offset.
    void reset(int drivers, std::uint32_t receivers, std::int32_t offset);
};

struct DCALC_TIMING_NET_TEMPLATE {
    DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF> m_total_pin_cap = ZERO_CAPACITANCE;
    std::vector<DCALC_PI_MODEL_DATA> m_pi_model_params;
    DCALC_ELMORE_MATRIX m_elmore_values;

    // Value equality (floats compared with ==).
    bool operator==(const DCALC_TIMING_NET_TEMPLATE& other) const;
    // Combines the bit patterns of every value.
    static unsigned hash(const DCALC_TIMING_NET_TEMPLATE& t);

    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<DCALC_TIMING_NET_TEMPLATE> s_thunk;
};

struct DCALC_TIMING_NET_RC_NODE {
    DCALC_CAPACITANCE_PF m_capacitance = DCALC_TIMING_DATA_INVALID_VALUE;

    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<DCALC_TIMING_NET_RC_NODE> s_thunk;
};

struct DCALC_TIMING_NET_RC_EDGE {
    std::int32_t m_nodes[2] = {DCALC_TIMING_NET_NODE_ILLEGAL_ID, DCALC_TIMING_NET_NODE_ILLEGAL_ID};
    DCALC_RESISTANCE_KOHM m_resistance = DCALC_TIMING_DATA_INVALID_VALUE;

    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<DCALC_TIMING_NET_RC_EDGE> s_thunk;
};

// (pin, capacitance quadruple) of each pin a computation loads the net with.
using DCALC_PIN_CAPS = std::vector<std::pair<std::int32_t, DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF>>>;

struct DCALC_TIMING_NET_DETAILS {
    // The cached engine circuit of one source pin.
    struct SRC_PIN_CIRCUIT {
        SRC_PIN_CIRCUIT();
        ~SRC_PIN_CIRCUIT();
        SRC_PIN_CIRCUIT(const SRC_PIN_CIRCUIT&) = delete;
        SRC_PIN_CIRCUIT& operator=(const SRC_PIN_CIRCUIT&) = delete;

        std::unique_ptr<std::mutex> m_mutex;
        IRICE_CIRCUIT* m_circuit = nullptr;
        KTL_HASH_LITE<int, iriceELEMENT*> m_node_to_element;
    };

    DCALC_TIMING_NET_DETAILS() = default;
    DCALC_TIMING_NET_DETAILS(const DCALC_TIMING_NET_DETAILS&) = delete;
    DCALC_TIMING_NET_DETAILS& operator=(const DCALC_TIMING_NET_DETAILS&) = delete;

    // One entry per RC node: the pin on it (the last pair naming the node), or -1.
    void get_node_to_pin_mapping(std::vector<std::int32_t>& node_id_to_pin_inst_id) const;

    std::vector<DCALC_TIMING_NET_RC_NODE> m_nodes;
    std::vector<DCALC_TIMING_NET_RC_EDGE> m_edges;
    DCALC_VECTOR_OF_PAIRS<int, int> m_pins;
    bool m_supports_high_accuracy_net_annotation = false;
    bool m_is_moded_net = false;

    // Stored form: the five members above in order (the circuits are not stored).
    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<DCALC_TIMING_NET_DETAILS> s_thunk;

    // Not persisted: source pin -> its circuit, created on first use.
    mutable std::unique_ptr<KTL_HASH_LITE<int, std::unique_ptr<SRC_PIN_CIRCUIT>>> m_circuits;
};

class DCALC_TIMING_NET {
  public:
    // Registers a pin (on no node yet) and adds its capacitance to the
    // template's total pin capacitance.
    void add_pin(const DCALC_PER_CORNER_TIMING_MODULES* pcm, const DCALC_TIMING_PIN_HANDLE* pin);
    // Whether some pin's load depends on the mode: two or more moded
    // capacitances, or receiver data of a current-source model.
    bool check_total_net_permutations_with_modes_for_runtime_build(const DCALC_PER_CORNER_TIMING_MODULES* pcm) const;

    int get_num_driver_pins() const;
    int get_num_receiver_pins() const;
    // The pin's index in m_endpoint_pins.
    int get_timing_node_id(std::int32_t pin) const;
    bool is_driver(int timing_node_id) const { return timing_node_id >= 0 && timing_node_id < get_num_driver_pins(); }
    bool is_receiver(int timing_node_id) const;
    std::vector<std::int32_t> get_pins() const;

    void get_total_pin_cap(DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF>& cap) const;
    // C1 + C2 of the first driver's pi model minus the pin capacitance; zero
    // without pi models.
    void get_total_wire_cap(DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF>& cap) const;
    void get_net_cap(DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF>& cap) const;

    // Copies the record's Elmore matrix and pi models into the template.
    void set_pi_model_elmore_delays(const DCALC_NET_PI_MODEL_ELMORE_VALUES& values);

    // Joins the nodes of every shorting resistor.
    void init_node_sets(DCALC_DISJOINT_SETS& sets) const;
    // mapping[i] = representative RC node of node i.
    void create_irice_shorted_nodes_mapping(std::vector<int>& mapping) const;
    // names[i] = "__<root>__:<first name of the group met in the table's walk>".
    void create_shorted_nodes_mapping(std::vector<std::string>& names,
                                      const KTL_HASH_LITE<std::string, int>& node_name_to_node_id) const;

    // Adds the network for one (min/max, edge) to the circuit.
    void populate_irice_netlist(IRICE_CIRCUIT& circuit, DCALC_MIN_MAX_ENUM mm, DCALC_WAVEFORM_TYPE_ENUM rf,
                                const KTL_HASH_LITE<int, DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF>>& node_to_pin_cap,
                                KTL_HASH_LITE<int, iriceELEMENT*>& node_to_element, std::vector<int>& mapping) const;
    // The network behind a driver resistance, driven at an extra node;
    // returns the elements of the driver's and the fan-out's nodes.
    void build_circuit_with_rd(IRICE_CIRCUIT& circuit, iriceELEMENT*& driver_element, iriceELEMENT*& fanout_element,
                               DCALC_RESISTANCE_KOHM driver_resistance, const DCALC_PIN_CAPS& pin_caps,
                               DCALC_MIN_MAX_ENUM mm, DCALC_WAVEFORM_TYPE_ENUM rf, std::int32_t driver_pin,
                               std::int32_t fanout_pin) const;
    // The pi model and Elmore row of one source pin (nothing for a pin that
    // is no driver).
    void calculate_moments_irice(std::int32_t net_id, std::int32_t src_pin, const DCALC_PIN_CAPS& pin_caps,
                                 DCALC_NET_PI_MODEL_ELMORE_VALUES& values) const;

    // The RC network as an undirected Graphviz graph; pin nodes are boxes.
    void dump_net_rc(std::FILE* file, const DCALC_TIMING_MODULES* modules) const;
    // "<pin id>-> <name>" per pin, on standard output.
    void dump_net_pins(const DCALC_TIMING_MODULES* modules) const;

    // The load a driver pin sees per (min/max, edge): the net's lumped
    // capacitance without RC detail, otherwise the effective capacitance of
    // the driver's pi model (the given ones or the template's) under the
    // driver cell's tables in `driver_edge_data`. Entries the tables cannot
    // give are taken from the other edge; where the high-accuracy solver
    // yields the driver's resistance, delay and transition they go into
    // `mvs`, which is created on first need. An entry that comes out no
    // load of the net (below 0, above its pi model's C1 + C2, no number, or
    // not settled) is that total capacitance, the lumped load; what was
    // replaced is then said in `lumped_note` (when given), for the caller's
    // warning.
    void get_effective_net_cap(DCALC_PORT_ID src_pin,
                               const DCALC_TIMING_DATA<DCALC_TRANSITION_TIME_NS>& input_transitions,
                               const DCALC_TIMING_EDGE_DATA* driver_edge_data, CDB_UNATENESS_ENUM unateness,
                               const DCALC_TIMING_DATA<PI_MODEL>* pi_models,
                               DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF>& result,
                               TDB_SHARED_PTR<DCALC_TIMING_POINT::CEFF_MVS>& mvs, bool use_total_capacitance,
                               const DCALC_TIMING_MODULES* modules, std::string* lumped_note = nullptr) const;
    // The effective capacitance of one pi model: the engine's solver when
    // `high_accuracy` and the setting allow it, else (or when it fails) the
    // fixed point of the driver resistance Rd = 0.472 * slew / Ceff. The
    // driver resistance, delay and transition are set by the solver only.
    // An invalid input transition gives an invalid result; a negative slew
    // from the tables gives -1. False when the fixed point had not settled
    // after s_max_ceff_iterations steps (`ceff` is then its last value).
    static bool calculate_effective_capacitance(DCALC_CAPACITANCE_PF c1, DCALC_CAPACITANCE_PF c2,
                                                DCALC_RESISTANCE_KOHM r, DCALC_CAPACITANCE_PF total_capacitance,
                                                DCALC_TRANSITION_TIME_NS input_transition,
                                                const DCALC_TIMING_DELAY_DATA* delay_data, DCALC_MIN_MAX_ENUM mm,
                                                DCALC_CAPACITANCE_PF& ceff, DCALC_RESISTANCE_KOHM& driver_resistance,
                                                DCALC_DELAY_NS& delay, DCALC_TRANSITION_TIME_NS& transition,
                                                bool high_accuracy);
    // The fixed-point iteration stops after this many steps with its last
    // value. Slow cases (a large C1 behind a large R) take some thousands.
    static constexpr int s_max_ceff_iterations = 100000;

    KTL_SMALL_VECTOR<std::int32_t> m_endpoint_pins;
    DCALC_TIMING_NET_TEMPLATE* m_template = nullptr;
    std::unique_ptr<DCALC_TIMING_NET_DETAILS> m_net_details;

    // Stored form: the endpoint pins, a reference to the template, then a
    // presence byte and, when 1, the details in place (owned, never shared).
    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<DCALC_TIMING_NET> s_thunk;
};

// ---------------------------------------------------------------- net manager
// The annotation summary: nets of the model, boundary nets (with a top-level
// I/O pin), annotated parasitic nets, and those of them on boundary nets.
struct DCALC_PARASITICS_COUNTS {
    std::int32_t m_nets = 0;
    std::int32_t m_boundary_nets = 0;
    std::int32_t m_annotated_nets = 0;
    std::int32_t m_annotated_boundary_nets = 0;
};

class DCALC_TIMING_NET_MANAGER {
  public:
    DCALC_TIMING_NET_MANAGER() = default;
    DCALC_TIMING_NET_MANAGER(const DCALC_TIMING_NET_MANAGER&) = delete;
    DCALC_TIMING_NET_MANAGER& operator=(const DCALC_TIMING_NET_MANAGER&) = delete;

    // Gives every pin instance of the common model the id of the net its
    // wire edges join it to; nets are numbered in the order of their first
    // pin. Internal Liberty pins start no net.
    void assign_net_ids_to_pins(DCALC_TIMING_MODULES* modules);

    // Routes a parasitic resistor to the builder of the net name; false when
    // the resistor belongs to another net and was dropped.
    bool builder_add_resistor(const std::string& net_name, const std::string& node1, std::int32_t pin1,
                              const std::string& node2, std::int32_t pin2, std::int32_t net_id,
                              DCALC_RESISTANCE_KOHM resistance, std::int32_t node1_net_id, std::int32_t node2_net_id,
                              const DCALC_RESISTOR_TEMPERATURE_COEFFICIENTS& coefficients, int temperature);

    // One net per net id of the common model, each with its own empty
    // template and detail, and every pin registered with its net.
    void generate_nets(const DCALC_TIMING_MODULES* modules, const DCALC_PER_CORNER_TIMING_MODULES* pcm);
    // Merges the builders of each net and builds the nets from them; nets
    // without parasitics get their boundary pins as endpoints. Builders
    // bound to no net are dropped with a warning. Then shares templates.
    void generate_detailed_nets(const DCALC_PER_CORNER_TIMING_MODULES* pcm);

    // Makes nets whose templates are equal share one template.
    void template_nets();

    // Reports. The text report and the brace listing cover every net; the
    // graphs one net, in a new file (false when there is nothing to write,
    // and when the file cannot be written whole: the system's reason is then
    // in `failure` when given).
    void dump_nets(std::FILE* file, const DCALC_PER_CORNER_TIMING_MODULES* pcm) const;
    void report_annotated_parasitics_pt(std::FILE* file, const DCALC_PER_CORNER_TIMING_MODULES* pcm) const;
    bool dump_net_rc(const std::string& file_name, std::int32_t net_id, const DCALC_TIMING_MODULES* modules,
                     std::string* failure = nullptr) const;
    bool dump_wire_rc(const std::string& file_name, std::int32_t net_id, std::string* failure = nullptr) const;
    // With the parasitics report on: how many nets and boundary nets the
    // model has and how many of them got parasitics, on standard output.
    DCALC_PARASITICS_COUNTS report_annotated_parasitics(const DCALC_PER_CORNER_TIMING_MODULES* pcm) const;
    // With the parasitics report on: every parasitic net must have found a
    // net of the model, unless waived.
    void report_conn_annotated_parasitics(const DCALC_PER_CORNER_TIMING_MODULES* pcm) const;

    // The Elmore value (ns) from the source to the destination pin for
    // (min/max, edge): from the netlist's per-source-pin cache for moded nets
    // (index `iccs_cap` of its receiver capacitances), otherwise from the
    // template (index 0 only; other indices give the invalid marker).
    float get_elmore_value(std::int32_t net_id, DCALC_PORT_ID src_pin, DCALC_PORT_ID dst_pin, DCALC_MIN_MAX_ENUM mm,
                           DCALC_WAVEFORM_TYPE_ENUM rf, const DCALC_TIMING_NETLIST_IMPL* netlist, int corner,
                           int iccs_cap) const;
    bool is_valid_net_id(std::int32_t net_id) const { return net_id >= 0 && net_id < (std::int32_t)m_nets.size(); }

    std::vector<DCALC_TIMING_NET> m_nets;
    std::vector<std::unique_ptr<DCALC_TIMING_NET_TEMPLATE>> m_net_templates;
    KTL_HASH_LITE<std::string, DCALC_TIMING_WIRE_BUILDER> m_net_builders;

    // Stored form: the nets, then references to the templates (the builders
    // are not stored).
    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<DCALC_TIMING_NET_MANAGER> s_thunk;
};

// ---------------------------------------------------------------- net arcs
// The delay of one net arc (driver pin to receiver pin of a net), built on
// the stack by the timing netlist.
class DCALC_TIMING_DELAY_NET_RC {
  public:
    DCALC_TIMING_DELAY_NET_RC(const DCALC_TIMING_NET_MANAGER* net_manager, const DCALC_TIMING_NETLIST_IMPL* netlist,
                              int corner, std::int32_t net_id, DCALC_PORT_ID src_pin, DCALC_PORT_ID dst_pin)
        : m_net_manager(net_manager),
          m_netlist(netlist),
          m_corner(corner),
          m_net_id(net_id),
          m_src_pin(src_pin),
          m_dst_pin(dst_pin) {}

    // From the Elmore value e: transition sqrt((e ln 4)^2 + itt^2), delay
    // e ln 2, or the ramp delay through a one-pole net when the netlist
    // models the effect of the input transition.
    void get_net_delay_and_transition(DCALC_DELAY_NS& delay, DCALC_TRANSITION_TIME_NS& transition,
                                      DCALC_TRANSITION_TIME_NS input_transition, DCALC_MIN_MAX_ENUM mm,
                                      DCALC_WAVEFORM_TYPE_ENUM rf) const;
    // Appends the response of the net (one pole at the Elmore value; two
    // halves for a second receiver capacitance) to each input waveform,
    // shifted so that the input's half-supply crossing is time 0.
    void propagate_waveforms(std::vector<KSPC_WAVEFORM>& out, const std::vector<KSPC_WAVEFORM>& in,
                             DCALC_MIN_MAX_ENUM mm, float vcc) const;
    // Delay and transition of the net behind the driver resistance of the
    // record, from reduced pole/residue models at the driver and the fan-out.
    void get_net_mvs_response(DCALC_DELAY_NS& delay, DCALC_TRANSITION_TIME_NS& transition,
                              const DCALC_TIMING_POINT::CEFF_MVS& mvs, const DCALC_PIN_CAPS& pin_caps,
                              DCALC_MIN_MAX_ENUM mm, DCALC_WAVEFORM_TYPE_ENUM rf) const;

  private:
    const DCALC_TIMING_NET_MANAGER* m_net_manager;
    const DCALC_TIMING_NETLIST_IMPL* m_netlist;
    int m_corner;
    std::int32_t m_net_id;
    DCALC_PORT_ID m_src_pin;
    DCALC_PORT_ID m_dst_pin;
};

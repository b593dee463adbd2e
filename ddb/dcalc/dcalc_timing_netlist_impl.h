// DCALC_TIMING_NETLIST_IMPL: the timing netlist over one common block model.
//
// Model
// -----
// A netlist sees one common model (DCALC_TIMING_MODULES: instances of block
// modules, pin instances, the pin graph, names, traits) through one or more
// timing corners. Each corner (CORNER_INFO, in the order appended; the
// corner index is the position) points at its per-corner model (arc data and
// nets) and its timing-database corner (key and modifiers, may be null), and
// holds what clients set and propagation writes per pin in that corner:
// slews, input transition times, output waveforms, extra loads, PI models,
// and the memos of the effective-capacitance computation.
//
// The netlist adds to the models:
// - the pins registered for timing with their directions, the power ports,
//   and the clock roles and clock-to-data relations to ignore;
// - one configuration per instance (DCALC_INSTANCE_CONFIG, by instance id):
//   its attribute settings and, once resolved, its edge data per corner.
//   Resolution runs on the first request for an instance's edges and may
//   first ask the client's lazy-configuration callback;
// - dynamic scalings, one modifier collection per corner, and molecule
//   scalings, one collection per corner for each block type;
// - the timing points that propagation builds, their records taken from
//   m_timing_point_pool.
//
// Units inside: times in ns, capacitances in pF, resistances in kOhm; value
// sets ordered minimum rise, minimum fall, maximum rise, maximum fall. The
// client types of DCALC_TIMING_NETLIST are converted at the interface.
//
// Ownership: the netlist owns its members and deletes the modifiers its
// collections hold. The common model, the per-corner models and the corner
// pairs belong to the model cache, the netlist manager or the caller; a
// netlist the manager made holds them (m_kept_alive, see
// dcalc_timing_netlist_mgr.h), any other netlist's caller keeps them while
// it lives.
//
// One thread at a time: const queries fill memos (mutable members), and
// nothing here locks except the configuration dump of verify_configuration.
//
//     DCALC_TIMING_NETLIST_IMPL netlist(per_corner, corner);    // corner may be null
//     netlist.append_corner(other_per_corner, other_corner);
//     netlist.register_pin(port, DCALC_INOUT);
//     netlist.set_bcm_attribute(attribute, setting, instance);
//     const DCALC_TIMING_EDGE_DATA* data = netlist.get_edge_data(handle, 1);   // resolves the instance
//
// Operations are defined by topic, one unit each: construction and corners
// (dcalc_timing_netlist_impl.cpp), registry and lookups (_registry),
// configuration and edge data (_config), scalings and modifiers (_scaling),
// detailed paths (_paths), the annotation driver and its breadth-first walk
// (_annotate), path identification and cycles (_cycles), constraint checks
// (_constraints); net capacitance, timing points and pin slews in units of
// their own.
//
// Annotation (annotate_timing) turns the registered pins into port-to-port
// arcs: it finds the check edges reachable from the registered inputs, the
// pins on paths from registered inputs to registered outputs (with Tarjan's
// components for the loops), then propagates timing points breadth-first
// from the start pins, a loop as acyclic graphs cut from it once all its
// fan-ins have arrived, for up to dcalc_ccs_passes passes, and last the
// check values.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "ddb/dcalc/dcalc_bcm_timing_nets.h"
#include "ddb/dcalc/dcalc_fwd.h"
#include "ddb/dcalc/dcalc_instance_config.h"
#include "ddb/dcalc/dcalc_netlist_parser.h"
#include "ddb/dcalc/dcalc_timing_arc.h"
#include "ddb/dcalc/dcalc_timing_cycle.h"
#include "ddb/dcalc/dcalc_timing_data.h"
#include "ddb/dcalc/dcalc_timing_database.h"
#include "ddb/dcalc/dcalc_timing_ids.h"
#include "ddb/dcalc/dcalc_timing_modifier.h"
#include "ddb/dcalc/dcalc_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_netlist.h"
#include "ddb/dcalc/dcalc_timing_point.h"
#include "kgl/kgl_adjacency_list.h"
#include "ktl/ktl_bool_vector.h"
#include "ktl/ktl_hash_lite_sys.h"
#include "ktl/ktl_hash_set_lite.h"
#include "ktl/ktl_object_pool.h"
#include "platform/kspc/kspc_values.h"
#include "tsm/tdb/tapi_timing_edge_delays.h"
#include "tsm/tdb/tapi_timing_edge_transitions.h"
#include "tsm/tdb/tdb_detailed_timing_graph.h"

class DCALC_PER_CORNER_TIMING_MODULES;
class DCALC_PROPAGATION_MEMO;
class DCALC_TIMING_DELAY_DATA;
class DCALC_TIMING_EDGE_DATA;
struct DCALC_TIMING_EDGE_RELATIVE_HANDLE;
struct TDB_SLEW;
struct TDB_CAP;

// ---------------------------------------------------------------- constants
// Default transition times in ns (minimum rise, minimum fall, maximum rise,
// maximum fall), by block kind.
extern const DCALC_TIMING_DATA<DCALC_TRANSITION_TIME_NS> DEFAULT_TRANSITION_TIMES;
extern const DCALC_TIMING_DATA<DCALC_TRANSITION_TIME_NS> DEFAULT_CLOCK_TRANSITION_TIMES;
extern const DCALC_TIMING_DATA<DCALC_TRANSITION_TIME_NS> UFI_TRANSITION_TIMES;
extern const DCALC_TIMING_DATA<DCALC_TRANSITION_TIME_NS> SPINE_TOP_TRANSITION_TIMES;
extern const DCALC_TIMING_DATA<DCALC_TRANSITION_TIME_NS> P2C_TRANSITION_TIMES;
extern const DCALC_TIMING_DATA<DCALC_TRANSITION_TIME_NS> ESRAMUIB_TRANSITION_TIMES;
extern const DCALC_TIMING_DATA<DCALC_TRANSITION_TIME_NS> BR_IO_TRANSITION_TIMES;
extern const DCALC_TIMING_DATA<DCALC_TRANSITION_TIME_NS> CEFF_DEFAULT_TRANSITION_TIMES;

// The invalid ids, all ones (DCALC_TIMING_PIN_INSTANCE_ILLEGAL_ID is with the nets).
inline constexpr std::int32_t DCALC_TIMING_INSTANCE_ILLEGAL_ID = -1;
inline constexpr std::int32_t DCALC_TIMING_CYCLE_ILLEGAL_ID = -1;

// The edge data of an edge without an instance: both waveforms empty.
extern const DCALC_TIMING_EDGE_DATA s_default_edge_data;

// ---------------------------------------------------------------- detailed timing
// What one propagation run carries down to every step: whether detailed
// timing graphs are built, and the mode name of each instance met so far.
struct DCALC_DETAILED_TIMING_PARMS {
    KTL_HASH_LITE<int, std::string> m_mode_names;
    bool m_detailed = false;
};

// The values of one step of a detailed timing path.
struct DCALC_DETAILED_TIMING_INFO {
    DCALC_PORT_ID m_pin;                                                   // the pin the step ends at
    std::uint8_t m_timing_type = DCALC_TIMING_POINT::INVALID_TIMING_TYPE;  // NET_RC for nets, 255 at a start
    TAPI_TIMING_EDGE_TRANSITIONS m_transitions;
    DCALC_TIMING_DATA<DCALC_DELAY_NS> m_delays;  // the step's own delays
    DCALC_TIMING_DATA<DCALC_TRANSITION_TIME_NS> m_transition_times;
    DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF> m_capacitance;
    DCALC_TIMING_DATA<float> m_driver_resistance;
};

// ---------------------------------------------------------------- the netlist
class DCALC_TIMING_NETLIST_IMPL : public DCALC_TIMING_NETLIST {
  public:
    using TRANSITION_DATA = DCALC_TIMING_DATA<DCALC_TRANSITION_TIME_NS>;
    using CAPACITANCE_DATA = DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF>;
    // An entry of the timing database's corner map.
    using CORNER_PAIR = DCALC_TIMING_DATABASE::CORNER_MAP::value_type;
    // The Elmore values and PI models of a driver's net: one entry, or two
    // when a receiver has a second current-source capacitance.
    using PI_MODELS_CACHE = std::vector<DCALC_NET_PI_MODEL_ELMORE_VALUES>;
    template <typename V>
    using PIN_MAP = KTL_HASH_LITE<DCALC_PORT_ID, V, DCALC_TIMING_ID>;
    using PIN_SET = KTL_HASH_SET_LITE<DCALC_PORT_ID, DCALC_TIMING_ID>;

    // (clock pin, data pin), hashed as the relation table asks.
    struct CLOCK_DATA_OPS {
        static std::uint32_t hash(const std::pair<int, int>& pair) noexcept;
        static bool equal(const std::pair<int, int>& a, const std::pair<int, int>& b) noexcept { return a == b; }
    };
    // (pin, modifier, source side) of a destination-pattern match.
    using MATCH_KEY = std::tuple<int, const DCALC_TIMING_MODIFIER*, bool>;
    struct MATCH_KEY_OPS {
        static std::uint32_t hash(const MATCH_KEY& key) noexcept;
        static bool equal(const MATCH_KEY& a, const MATCH_KEY& b) noexcept { return a == b; }
    };

    // What the netlist holds per corner.
    struct CORNER_INFO {
        const CORNER_PAIR* m_corner = nullptr;                                  // not owned; may be null
        const DCALC_PER_CORNER_TIMING_MODULES* m_per_corner_modules = nullptr;  // not owned
        PIN_MAP<TRANSITION_DATA> m_slews;
        PIN_MAP<TRANSITION_DATA> m_input_transition_times;
        PIN_MAP<DCALC_WAVEFORM> m_output_waveforms;
        KTL_HASH_LITE<int, CAPACITANCE_DATA> m_output_caps;         // by pin id
        KTL_HASH_LITE<int, KSPC_PI_MODEL_PAIR> m_output_pi_models;  // by net id
        mutable PIN_MAP<PI_MODELS_CACHE> m_elmore_pi_models_cache;
        PIN_MAP<TRANSITION_DATA> m_net_transition_times;
        PIN_MAP<CAPACITANCE_DATA> m_pin_caps;
        PIN_MAP<TRANSITION_DATA> m_prev_pass_transition_times;
        PIN_MAP<CAPACITANCE_DATA> m_prev_pass_pin_caps;
        mutable PIN_MAP<bool> m_ccs_receiver_pins;
    };

    // ============================================================ construction and corners
    // A netlist with no corner; internal error "m_timing_modules != NULL"
    // for an interface without a model.
    explicit DCALC_TIMING_NETLIST_IMPL(const DCALC_TIMING_MODULES_INTERFACE& modules);
    // A netlist of one corner, of the per-corner model's common model; the
    // version is the corner key's (VERSION_DEFAULT without a corner).
    DCALC_TIMING_NETLIST_IMPL(const DCALC_PER_CORNER_TIMING_MODULES* per_corner, const CORNER_PAIR* corner);
    ~DCALC_TIMING_NETLIST_IMPL() override;
    DCALC_TIMING_NETLIST_IMPL(const DCALC_TIMING_NETLIST_IMPL&) = delete;
    DCALC_TIMING_NETLIST_IMPL& operator=(const DCALC_TIMING_NETLIST_IMPL&) = delete;

    // Adds a corner at the end (and its empty dynamic-scaling collection).
    void append_corner(const DCALC_PER_CORNER_TIMING_MODULES* per_corner, const CORNER_PAIR* corner);
    // What keeps the models and corners the netlist reads alive while it
    // lives (set by the netlist manager that made it; shared by the corner
    // netlists of a multicorner netlist made from it).
    void keep_alive(std::shared_ptr<const void> holder) { m_kept_alive = std::move(holder); }
    const std::shared_ptr<const void>& kept_alive() const { return m_kept_alive; }

    int ncorners() const override { return static_cast<int>(m_corners.size()); }
    void set_uid(const char* uid) override;
    const char* get_uid() const override { return m_uid.c_str(); }
    void set_capacitance_mode(bool on) override { m_capacitance_mode = on; }
    void set_skip_source_net_delay(bool on) override { m_skip_source_net_delay = on; }
    // Stays off on the wyvernel families.
    void set_disable_traversal_through_input_pins(bool on) override;

    // What the net delay calculation reads.
    bool use_total_capacitance() const { return m_capacitance_mode; }
    bool model_transition_time_effect_on_net_delay() const { return m_model_transition_time_effect_on_net_delay; }

    // ============================================================ registry and lookups
    bool register_pin(const DCALC_PORT_ID& port, DCALC_PORT_DIRECTION direction) override;
    void register_all_pins();
    void register_all_logical_ports();
    bool unregister_clock_pin(const DCALC_PORT_ID& port) override;
    bool unregister_clock_data(const DCALC_PORT_ID& clock, const DCALC_PORT_ID& data) override;
    void add_power_port(DCALC_PORT_ID& port) override;
    bool is_power_port(const DCALC_PORT_ID& port) const override;

    bool is_logical_port(const DCALC_PORT_ID& port) const;
    bool can_traverse_fanin_pin(DCALC_PORT_ID port) const;
    bool can_traverse_fanout_pin(DCALC_PORT_ID port) const;
    bool is_inout_cycle_pin(DCALC_PORT_ID port) const;
    bool is_top_level_io_pin(DCALC_PORT_ID port) const;

    DCALC_PORT_ID get_pin_id(const char* name) const;
    std::string get_pin_inst_str(DCALC_PORT_ID port) const;
    std::string get_pin_id_str(DCALC_TIMING_PIN_ID pin) const;
    // Internal error "port.is_valid()" for the invalid id.
    void get_debug_port_name(std::string& out, DCALC_PORT_ID port) const;
    const DCALC_TIMING_STRING_DATABASE& get_string_database() const;
    int get_str_id(int id) const { return id; }
    int get_str_id(const char* text) const;
    const char* get_instance_str(DCALC_INSTANCE_ID instance) const;
    DCALC_INSTANCE_ID get_instance_id(const char* name) const;
    bool has_parent(DCALC_INSTANCE_ID instance) const;
    DCALC_INSTANCE_ID get_parent_id(DCALC_INSTANCE_ID instance) const;
    DCALC_TIMING_SUBINSTANCE_ID get_relative_id(DCALC_INSTANCE_ID instance) const;
    DCALC_INSTANCE_ID get_child_id(DCALC_INSTANCE_ID instance, DCALC_TIMING_SUBINSTANCE_ID sub) const;
    DCALC_PORT_ID get_child_id(DCALC_INSTANCE_ID instance, DCALC_TIMING_PIN_ID pin) const;
    const DCALC_TIMING_BLOCK_INSTANCE* get_instance(DCALC_INSTANCE_ID instance) const;
    const DCALC_TIMING_BLOCK_INFO* get_module(DCALC_INSTANCE_ID instance) const;
    const DCALC_TIMING_PIN_HANDLE* get_pin_instance(DCALC_INSTANCE_ID instance,
                                                    const DCALC_TIMING_EDGE_PIN_ID& pin) const;
    const DCALC_TIMING_PIN_HANDLE* get_pin_instance(const char* name) const;
    const DCALC_TIMING_PIN_HANDLE* get_pin_instance(DCALC_PORT_ID port) const;
    const KTL_SMALL_VECTOR<std::int32_t>& get_endpoint_pins_connected_to_net(std::int32_t net, int icorner) const;
    const DCALC_TIMING_NET_MANAGER& get_net_manager(int icorner) const;
    // The corner's own modifiers from the timing database; null without a
    // corner pair.
    const DCALC_TIMING_MODIFIER_COLLECTION* get_modifiers(int icorner) const;
    bool common_model_is_shared() const;

    KSYM get_bcm_attribute(KSYM attribute, const DCALC_INSTANCE_ID& instance) const override;
    void get_basic_attribute_values(DCALC_INSTANCE_ID instance, std::vector<std::pair<KSYM, KSYM>>& out) const;
    void get_bitvec_attribute_values(DCALC_INSTANCE_ID instance,
                                     std::vector<std::pair<KSYM, std::uint64_t>>& out) const;
    bool has_molecule_scalings_for_instance(DCALC_INSTANCE_ID instance, int icorner) const override;

    // ============================================================ configuration and edge data
    bool set_bcm_attribute(KSYM attribute, KSYM setting, const DCALC_INSTANCE_ID& instance) override;
    bool set_bcm_attribute(KSYM attribute, std::uint64_t value, const DCALC_INSTANCE_ID& instance) override;
    // Internal error "!m_lazy_config_callback" when set a second time.
    void set_lazy_configuration_callback(const std::shared_ptr<LAZY_CONFIG_CALLBACK>& callback) override;
    bool is_configured(const DCALC_INSTANCE_ID& instance) const override;
    // Resolves the instance and its unresolved ancestors, nearest first,
    // after asking the lazy-configuration callback.
    void configure_instance(DCALC_INSTANCE_ID instance) const;
    // The edge's data in the corner (resolving its instance first); null
    // when the instance has none for it.
    const DCALC_TIMING_EDGE_DATA* get_edge_data(const DCALC_TIMING_EDGE_RELATIVE_HANDLE& edge, int icorner) const;
    TAPI_TIMING_EDGE_TRANSITIONS get_edge_transitions(const DCALC_TIMING_EDGE_RELATIVE_HANDLE& edge) const;
    // Sets every condition of the module's mode; false when one was refused.
    bool set_mode(const std::string& mode, const DCALC_INSTANCE_ID& instance);
    // The mode names of the named instance's module; an unknown instance
    // throws std::invalid_argument "Could not find attribute instance: %s".
    void get_mode_list(const std::string& instance_name, std::vector<std::string>& out) const;
    bool get_mode_name_for_instance(DCALC_INSTANCE_ID instance, std::string& out) const;
    // Writes the configuration report to the shared dump file when strict
    // checks, or block-based verification for this IP type, are on.
    void verify_configuration() const;

    // True when the pin's name matches one of the modifier's source (SOURCE)
    // or destination patterns; a modifier without patterns matches every pin.
    template <bool SOURCE>
    bool pin_matches_modifier(const DCALC_PORT_ID& pin, const DCALC_TIMING_MODIFIER* modifier) const;

    // ============================================================ scalings and modifiers
    void get_block_scale_factors(PTI_BLOCK_SCALE_FACTORS& out, int icorner) const override;
    void add_dynamic_scaling(const std::string& name, PTI_DELAY_SCALE_FACTOR_TYPE type, float max_rise, float min_rise,
                             float max_fall, float min_fall, bool offset, int icorner) override;
    void add_dynamic_cell_scaling(const std::string& name, float max_rise, float min_rise, float max_fall,
                                  float min_fall, int icorner) override;
    void add_dynamic_wire_scaling(const std::string& name, float max_rise, float min_rise, float max_fall,
                                  float min_fall, int icorner) override;
    void add_dynamic_tsu_scaling(const std::string& name, float max_rise, float min_rise, float max_fall,
                                 float min_fall, int icorner) override;
    void add_dynamic_th_scaling(const std::string& name, float max_rise, float min_rise, float max_fall, float min_fall,
                                int icorner) override;
    void add_dynamic_tco_scaling(const std::string& name, float max_rise, float min_rise, float max_fall,
                                 float min_fall, bool offset, int icorner) override;
    void add_timing_molecule_scaling(DCALC_INSTANCE_ID instance, PTI_DELAY_SCALE_FACTOR_TYPE type,
                                     const std::string& name, float max_rise, float min_rise, float max_fall,
                                     float min_fall, bool offset, int icorner) override;
    void add_timing_molecule_tco_scaling(DCALC_INSTANCE_ID instance, const std::string& name, float max_rise,
                                         float min_rise, float max_fall, float min_fall, bool offset,
                                         int icorner) override;
    void add_timing_molecule_tsu_scaling(DCALC_INSTANCE_ID instance, const std::string& name, float max_rise,
                                         float min_rise, float max_fall, float min_fall, int icorner) override;
    void add_timing_molecule_th_scaling(DCALC_INSTANCE_ID instance, const std::string& name, float max_rise,
                                        float min_rise, float max_fall, float min_fall, int icorner) override;
    // The molecule collection of the instance's block in the corner, made
    // (and sized to the corners) on first use.
    DCALC_TIMING_MODIFIER_COLLECTION* get_molecule_modifiers(DCALC_INSTANCE_ID instance, int icorner);
    const DCALC_TIMING_MODIFIER* get_transition_time_modifier(const DCALC_PORT_ID& pin, int icorner) const;
    // The database's edge modifiers of the corner, then the netlist's own.
    void apply_edge_delay_modifiers(DCALC_TIMING_POINT& pt, const DCALC_PORT_ID& src, const DCALC_PORT_ID& dst,
                                    int icorner) const;
    void apply_edge_delay_modifiers(DCALC_TIMING_POINT& pt, const DCALC_TIMING_MODIFIER_COLLECTION& collection,
                                    const DCALC_PORT_ID& src, const DCALC_PORT_ID& dst, int icorner) const;

    // ============================================================ detailed timing paths
    void set_detailed_node_info(TAPI_DETAILED_TIMING_NODE& node, const DCALC_DETAILED_TIMING_INFO& info,
                                DCALC_DETAILED_TIMING_PARMS& parms) const;
    static void set_detailed_delays(TAPI_TIMING_EDGE_DELAYS& out, const DCALC_DETAILED_TIMING_INFO& info);
    void push_detailed_arc_info(const DCALC_DETAILED_TIMING_INFO& info, DCALC_TIMING_POINT& pt,
                                DCALC_DETAILED_TIMING_PARMS& parms, int icorner) const;
    void initialize_detailed_timing(DCALC_TIMING_POINT& pt, DCALC_DETAILED_TIMING_PARMS& parms) const;
    void dump_debug_information_to_file(DCALC_PORT_ID src, DCALC_PORT_ID dst, DCALC_MIN_MAX_ENUM min_max,
                                        DCALC_WAVEFORM_TYPE_ENUM input_wave, DCALC_WAVEFORM_TYPE_ENUM output_wave,
                                        TAPI_TIMING_EDGE_TRANSITIONS transitions, DCALC_TIMING_TYPE_ENUM timing_type,
                                        DCALC_TRANSITION_TIME_NS transition,
                                        DCALC_CAPACITANCE_PF load_or_clock_transition) const;

    // ============================================================ net capacitance and receivers
    bool is_pin_ccs_receiver(DCALC_PORT_ID pin, int icorner) const;
    CAPACITANCE_DATA get_receiver_capacitance(DCALC_PORT_ID pin, int icorner, int second) const;
    bool get_net_moded_caps(const std::int32_t& net, DCALC_PIN_CAPS& out, int icorner, int second) const;
    // The driver's cached Elmore values and PI models in the corner,
    // computed on first use.
    PI_MODELS_CACHE& get_or_create_elmore_pi_models_cache(DCALC_PORT_ID driver, std::int32_t net, int icorner) const;
    void get_effective_net_cap(const DCALC_TIMING_PIN_HANDLE* driver, const TRANSITION_DATA& itt,
                               const DCALC_TIMING_EDGE_DATA* arc, CDB_UNATENESS_ENUM unateness, CAPACITANCE_DATA& ceff,
                               TDB_SHARED_PTR<DCALC_TIMING_POINT::CEFF_MVS>& mvs, int icorner) const;
    // The warning, once per driver, that the effective capacitance of the
    // net `net_id` driven by `driver` took the net's lumped load (`note`
    // says which value it replaced).
    void warn_lumped_load(DCALC_PORT_ID driver, std::int32_t net_id, const DCALC_TIMING_NET& net,
                          const std::string& note) const;
    // The same for the driver of a cell arc during an annotation pass: `ceff`
    // and `mvs` are set from the pass's memo when the driver, arc, corner and
    // input transitions were seen before, else computed (from a zero `ceff`
    // and no `mvs`) and kept.
    void get_arc_effective_net_cap(const DCALC_TIMING_PIN_HANDLE* driver, const TRANSITION_DATA& itt,
                                   const DCALC_TIMING_EDGE_DATA* arc, CDB_UNATENESS_ENUM unateness,
                                   CAPACITANCE_DATA& ceff, TDB_SHARED_PTR<DCALC_TIMING_POINT::CEFF_MVS>& mvs,
                                   int icorner);
    void get_input_cap(const DCALC_PORT_ID& port, TDB_CAP& out, int icorner) const override;

    // ============================================================ timing points
    bool get_input_transition_times(DCALC_PORT_ID pin, TRANSITION_DATA& out, int icorner) const;
    void set_input_transition_times(DCALC_PORT_ID pin, const TRANSITION_DATA& value, int icorner);
    void force_set_input_transition_times(DCALC_PORT_ID pin, const TRANSITION_DATA& value, int icorner);
    void update_invalid_transition_times(DCALC_PORT_ID pin, const TRANSITION_DATA& value, int icorner);
    void update_input_transition_times(DCALC_PORT_ID pin, const DCALC_TIMING_POINT& pt);
    void initialize_timing(const DCALC_TIMING_PIN_HANDLE* pin, PIN_MAP<std::vector<DCALC_TIMING_POINT>>& points,
                           DCALC_DETAILED_TIMING_PARMS& parms, DCALC_TIMING_POINT* out);

    // ============================================================ pin slews and waveforms
    bool set_input_slew(const DCALC_PORT_ID& port, const TDB_SLEW& slew, int icorner) override;
    bool get_output_slew(const DCALC_PORT_ID& port, TDB_SLEW& out, int icorner) const override;
    bool set_slew(const DCALC_PORT_ID& port, const TDB_SLEW& slew, int icorner) override;
    bool get_slew(const DCALC_PORT_ID& port, TDB_SLEW& out, int icorner) const override;
    void set_output_cap(const DCALC_PORT_ID& port, const TDB_CAP& cap, int icorner) override;
    void get_output_waveform(const DCALC_PORT_ID& port, DCALC_WAVEFORM& out, int icorner) const override;
    void set_output_pi_model(const DCALC_PORT_ID& port, const KSPC_PI_MODEL_PAIR& pi_models, int icorner) override;
    void reset_all_edge_data() override;
    void set_additional_pin_cap(DCALC_PORT_ID port, CAPACITANCE_DATA& cap, int icorner);
    bool get_output_cap(const DCALC_PORT_ID& port, TDB_CAP& out, int icorner) const;

    // ============================================================ annotation, record text and dumps
    bool annotate_timing(std::vector<DCALC_TIMING_ARC>& out, bool detailed) override;
    virtual void annotate_timing_bfs_propagation(std::vector<DCALC_TIMING_ARC>& out, bool detailed);

    // --- paths, cycles and constraints of one run (dcalc_timing_netlist_cycles.cpp,
    // dcalc_timing_netlist_constraints.cpp) and the breadth-first walk
    // (dcalc_timing_netlist_annotate.cpp). Every walk keeps its own stack of
    // pins, so chains of any length fit; the visiting order is that of a
    // depth-first recursion, which the start-pin order and the cycle ids
    // depend on.
    // Tarjan's bookkeeping of one searched pin; a record made for a lookup
    // only is (-1, -1, false).
    struct TARJAN_PIN_INFO {
        int m_index = -1;
        int m_lowlink = -1;
        bool m_on_stack = false;
    };
    using TARJAN_PIN_INFOS = KTL_HASH_LITE<int, TARJAN_PIN_INFO>;
    // A node of a cycle's acyclic graph: the pin, and whether its points are
    // copied back into m_timing_points.
    struct PIN_DST_PAIR {
        DCALC_PORT_ID m_pin;
        bool m_is_destination = false;
    };
    // Node ids dense, edge payload the block model's edge id.
    using CYCLE_DAG = KGL::ADJACENCY_LIST<int, PIN_DST_PAIR, int, KGL::DIRECTED_EDGE_T, KGL::DENSE_MAP_T>;
    using POINTS_MAP = PIN_MAP<std::vector<DCALC_TIMING_POINT>>;

    // Path identification from `pin` backwards over propagating edges: marks
    // the pins walked and the useful ones, collects the breadth-first start
    // pins, the cycles (Tarjan) and the fan-in counts, and records parallel
    // drivers in m_parallel_driver_counts.
    void identify_strongly_connected_recursive(DCALC_PORT_ID pin, std::vector<DCALC_PORT_ID>& current_path,
                                               KTL_BOOL_VECTOR& visited_pins, KTL_BOOL_VECTOR& pin_is_on_useful_path,
                                               int& next_index, TARJAN_PIN_INFOS& records,
                                               std::vector<DCALC_PORT_ID>& bfs_start_pins,
                                               PIN_MAP<DCALC_TIMING_CYCLE_ID>& cycle_pins,
                                               std::vector<DCALC_TIMING_CYCLE_INFO>& cycle_infos,
                                               PIN_MAP<unsigned int>& num_parents_left) const;
    // The acyclic graph of cycle `cycle` reachable from `pin` without closing
    // a loop, down to its destinations (logical ports, exit pins, constrained
    // pins); logical ports met are appended to `start_pins`.
    void extract_dag_from_cycle(DCALC_PORT_ID pin, const DCALC_TIMING_PIN_HANDLE* handle, PIN_MAP<bool>& on_path,
                                PIN_SET& start_set, std::vector<DCALC_PORT_ID>& start_pins, DCALC_TIMING_CYCLE_ID cycle,
                                const PIN_MAP<DCALC_TIMING_CYCLE_ID>& cycle_pins, const DCALC_TIMING_CYCLE_INFO& info,
                                const PIN_SET& constraint_nodes, PIN_MAP<int>& pin_to_node, CYCLE_DAG& dag) const;
    // Times the graph in topological order from `start`; the points of its
    // destinations are appended to m_timing_points.
    void propagate_delay_dag(DCALC_PORT_ID start, const PIN_MAP<int>& pin_to_node, const CYCLE_DAG& dag,
                             DCALC_DETAILED_TIMING_PARMS& parms);
    // Times the whole cycle `cycle` reached at `cur` (the pin taken from the
    // level; `start` the breadth-first start pin) and puts its exit pins
    // into `next_level`.
    void time_cycle(DCALC_PORT_ID start, DCALC_PORT_ID cur, DCALC_TIMING_CYCLE_ID cycle,
                    std::vector<DCALC_PORT_ID>& next_level, std::vector<DCALC_TIMING_ARC>& arcs,
                    const PIN_MAP<DCALC_TIMING_CYCLE_ID>& cycle_pins, std::vector<DCALC_TIMING_CYCLE_INFO>& cycle_infos,
                    const PIN_SET& constraint_nodes, DCALC_DETAILED_TIMING_PARMS& parms);
    // The check edges reachable forwards from `pin` (through pins on
    // constraint paths, not through unregistered clock pins or pairs).
    void identify_constraint_recursive(const DCALC_TIMING_PIN_HANDLE* pin, KTL_BOOL_VECTOR& visited_pins,
                                       KTL_HASH_SET_LITE<int>& constraint_edges) const;
    // The constraint points of check edge `edge` (clock pin its source,
    // data pin its destination) into `constraint_points`.
    void propagate_constraint(int edge, const DCALC_TIMING_PIN_HANDLE* clock_pin,
                              const DCALC_TIMING_PIN_HANDLE* data_pin, const PIN_SET& constraint_nodes,
                              POINTS_MAP& constraint_points, DCALC_DETAILED_TIMING_PARMS& parms);
    // Breadth-first propagation from one start pin; both level vectors are
    // empty on entry and on return.
    void forward_bfs_propagation(DCALC_PORT_ID start, const KTL_BOOL_VECTOR& pin_is_on_useful_path,
                                 PIN_MAP<unsigned int>& num_parents_left, std::vector<DCALC_PORT_ID>* serial_bfs_queue,
                                 std::vector<DCALC_PORT_ID>* serial_bfs_next_queue, std::vector<DCALC_TIMING_ARC>& arcs,
                                 const PIN_MAP<DCALC_TIMING_CYCLE_ID>& cycle_pins,
                                 std::vector<DCALC_TIMING_CYCLE_INFO>& cycle_infos, const PIN_SET& constraint_nodes,
                                 DCALC_DETAILED_TIMING_PARMS& parms);
    // The graph of every point held in m_timing_points, in the dot language.
    void dump_propagation_to_file(std::FILE* out) const;
    // Whether an edge of this type moves timing forward (check edges do not).
    static bool is_propagating_edge(DCALC_TIMING_TYPE_ENUM type);
    // Whether a clock-to-output, clear or preset edge from `source` to
    // `destination` is ignored because the client unregistered the clock
    // pin or the pair.
    bool is_clock_filtered(DCALC_TIMING_TYPE_ENUM type, DCALC_PORT_ID source, DCALC_PORT_ID destination) const;

    // ============================================================ record text, queries and dumps
    // --- queries by name (dcalc_timing_netlist_queries.cpp)
    // The eight delays (min RR, RF, FR, FF, then max) of the module's arc
    // from -> to of `type` in `mode`, evaluated at the transition and load
    // from the first corner's edge data. `delays` is resized to eight (new
    // entries the invalid marker); slots of a missing arc keep their values.
    // False with `error` set for an unknown module (or no corner) or mode.
    bool get_edge_delays(const char* module, const char* mode, const char* from_pin, const char* to_pin,
                         DCALC_TRANSITION_TIME_NS transition, DCALC_CAPACITANCE_PF load, DCALC_TIMING_TYPE_ENUM type,
                         std::vector<DCALC_DELAY_NS>& delays, std::string& error) const;
    // Non-unate when both the positive and the negative arc exist, positive
    // or negative when one does, independent when none; false as above.
    bool get_edge_unateness(const char* module, const char* mode, const char* from_pin, const char* to_pin,
                            DCALC_TIMING_TYPE_ENUM type, CDB_UNATENESS_ENUM& unateness, std::string& error) const;

    // --- record text (dcalc_timing_netlist_text.cpp)
    // Writes the netlist type, corner keys, ports, configuration and debug
    // records; false when the file cannot be written, with the system's
    // reason in `failure` when given.
    bool save_netlist(const char* file_name, std::string* failure = nullptr) const;
    void save_netlist_type(DCALC_NETLIST_PARSER& records) const;
    void save_netlist_ports(DCALC_NETLIST_PARSER& records) const;
    void save_netlist_config(DCALC_NETLIST_PARSER& records) const;
    void save_netlist_debug_info(DCALC_NETLIST_PARSER& records) const;
    // Reads a saved file into this netlist: ports, configuration, debug
    // records. A missing file posts the read error and gives false. A file
    // that is not a regular one, a line past 1 MiB, a record naming a pin the
    // model lacks and a value that is no number are the read failure of the
    // file (dcalc_read_failed): every record is checked before any is used,
    // so the netlist keeps nothing of a refused file.
    bool load_netlist(const char* file_name);
    // Each checks its records, then uses them; `source` names them in read
    // errors (null: "netlist records").
    void load_netlist_ports(const DCALC_NETLIST_PARSER& records, const char* source = nullptr);
    void load_netlist_config(const DCALC_NETLIST_PARSER& records, const char* source = nullptr);
    void load_netlist_debug_info(const DCALC_NETLIST_PARSER& records);
    // The records of a saved file, read line by line within the 1 MiB line
    // limit; false (after the read error is posted) when nothing is at the
    // path, the read failure when the file cannot be read to its end.
    static bool read_netlist_file(const std::string& file, DCALC_NETLIST_PARSER& records);
    void add_debug_info(const std::vector<const char*>& info) override;

    // --- dumps and connectivity reports (dcalc_timing_netlist_dumps.cpp)
    // One "{SRC=..}{DEST=..}{type}{unateness}{min_rr=..}..{max_ff=..}" line
    // per record of the arc in the corner (two for some arcs in the sign-off
    // timing mode), then with `detailed` the DOT text of its detailed graph
    // (dcalc_timing_netlist_arc_dump.cpp).
    void dump_timing_arc(std::FILE* out, const DCALC_TIMING_ARC& arc, int corner, bool detailed) const;
    // The dumps and reports into a named file (the reports on standard
    // output without one) fail with the write failure when the file cannot
    // be written whole (DCALC_OUTPUT_FILE): the call is refused, the
    // process goes on.
    void dump_inst_dot_file(DCALC_INSTANCE_ID instance, const char* file_name) const;
    void dump_dot_file(const char* file_name) const;
    void dump_pin_fanout_dot_file(DCALC_PORT_ID pin, const char* file_name) const;
    // Adds the ids of every edge of the pin's transitive fan-out that the
    // configuration enables (wire edges always).
    void get_pin_fanout_edges(const DCALC_TIMING_PIN_HANDLE* pin, KTL_HASH_SET_LITE<int>& edges) const;
    void print_all_fanouts_and_fanins(DCALC_PORT_ID pin, const char* file_name, int max_level) const;
    // `on_path`: the pins of the current path, which are not followed again.
    void print_pin_connectivity(const DCALC_TIMING_PIN_HANDLE& pin, const DCALC_TIMING_EDGE_RELATIVE_HANDLE& edge,
                                int level, bool fanin, std::vector<DCALC_PORT_ID>& on_path, int max_level,
                                std::FILE* out) const;
    void find_connectivity(DCALC_PORT_ID from, DCALC_PORT_ID to, const char* file_name) const;
    void find_pin_connectivity(DCALC_PORT_ID from, DCALC_PORT_ID to, std::vector<DCALC_PORT_ID>& path_pins,
                               std::vector<DCALC_TIMING_EDGE_RELATIVE_HANDLE>& path_edges, std::FILE* out) const;
    void get_fanout(DCALC_PORT_ID pin, std::vector<std::string>& out) const;
    void get_fanin(DCALC_PORT_ID pin, std::vector<std::string>& out) const;
    void get_fanout_arcs(DCALC_PORT_ID pin, std::vector<int>& out) const;
    void get_fanin_arcs(DCALC_PORT_ID pin, std::vector<int>& out) const;
    void dump_description(const char* file_name) const override;
    bool dump_netlist(const char* file_name) const override;
    void dump_netlist_to_debug() const override;
    void dump_nets(const char* file_name) const;

    // ============================================================ delay propagation across edges
    // --- timing points across one edge (dcalc_timing_netlist_propagate.cpp)
    // Moves every point of the edge's source pin in `propagated` across the
    // edge: a net edge marks them as owing the net's delay (and moves them
    // off the driver with `propagate_net`); a cell arc makes new points at
    // its destination, or for a check arc in `constraint_points`.
    void propagate_timing(int edge_id, PIN_MAP<std::vector<DCALC_TIMING_POINT>>& propagated,
                          DCALC_DETAILED_TIMING_PARMS& parms, bool propagate_net,
                          PIN_MAP<std::vector<DCALC_TIMING_POINT>>* constraint_points);
    // One new point for one input point and one cell arc. `clock_edge` is
    // 255 for unclocked arcs; `data_in_pt` is given for setup/hold and
    // recovery/removal arcs only.
    void propagate_delay(const DCALC_TIMING_EDGE_RELATIVE_HANDLE& edge, TAPI_TIMING_EDGE_TRANSITIONS edge_transitions,
                         const DCALC_TIMING_PIN_HANDLE* src, const DCALC_TIMING_PIN_HANDLE* dst,
                         DCALC_TIMING_TYPE_ENUM edge_timing_type, const DCALC_TIMING_POINT& in_pt,
                         DCALC_WAVEFORM_TYPE_ENUM clock_edge, CDB_UNATENESS_ENUM unateness,
                         PIN_MAP<std::vector<DCALC_TIMING_POINT>>& propagated, DCALC_DETAILED_TIMING_PARMS& parms,
                         PIN_MAP<std::vector<DCALC_TIMING_POINT>>* constraint_points,
                         const DCALC_TIMING_POINT* data_in_pt);

    // A value the calculation made of the arc from `src` to `dst` (`kind`
    // "cell" or "net") that is no finite number, or lies beyond the bounds
    // of dcalc_bounds.h, fails the command: a read error naming the arc, the
    // value, the model its inputs came from and `from` (the values it was
    // made of, when known), never a result. `check_finite_arc` checks a
    // point's delays and transitions (the invalid marker is no value); `in`
    // (the point before the arc) and `load` give what they came from.
    [[noreturn]] void non_finite_arc(const char* kind, DCALC_PORT_ID src, DCALC_PORT_ID dst, const char* what,
                                     double value, const std::string& from = std::string()) const;
    void check_finite_arc(const char* kind, DCALC_PORT_ID src, DCALC_PORT_ID dst,
                          const DCALC_TIMING_POINT::CORNER_INFO& corner,
                          const DCALC_TIMING_POINT::CORNER_INFO* in = nullptr,
                          const CAPACITANCE_DATA* load = nullptr) const;

    // Writes slot (mm, out) of the point's corner from the arc's data, as
    // the data's propagate_delay does (looked up under (mm, table_wave)),
    // taking a plain table lookup from the pass's memo when it holds it.
    void evaluate_arc(const DCALC_TIMING_DELAY_DATA& arc, DCALC_TIMING_POINT& pt, DCALC_MIN_MAX_ENUM mm,
                      DCALC_TRANSITION_TIME_NS transition, const std::vector<KSPC_WAVEFORM>& waveforms,
                      DCALC_CAPACITANCE_PF load, DCALC_WAVEFORM_TYPE_ENUM out, DCALC_WAVEFORM_TYPE_ENUM table_wave,
                      int icorner, float vcc);

    // --- net delays (dcalc_timing_netlist_net_delay.cpp)
    // Hands the driver's points to the receiver of one net edge, marking
    // them as owing the net's delay; `move` on the driver's last fan-out.
    void propagate_edge_net_delay(const DCALC_TIMING_PIN_HANDLE* src, const DCALC_TIMING_PIN_HANDLE* dst,
                                  PIN_MAP<std::vector<DCALC_TIMING_POINT>>& propagated,
                                  DCALC_DETAILED_TIMING_PARMS& parms, bool move);
    // Adds the pending net delay of `in_pt`, the point stored under `pin`,
    // to that stored point and clears its mark; `to_boundary` ends the net
    // at the pin's own net-boundary pin.
    void propagate_net_delay(const DCALC_TIMING_PIN_HANDLE* pin, const DCALC_TIMING_POINT& in_pt, bool to_boundary,
                             PIN_MAP<std::vector<DCALC_TIMING_POINT>>& propagated, DCALC_DETAILED_TIMING_PARMS& parms);

    // --- logical arcs, pulses and arc classification (dcalc_timing_netlist_logical_arcs.cpp)
    // Appends the arc from the point's source pin to `dst`, or merges it
    // into the last arc of `arcs` when that has the same pins and type.
    void create_logical_timing_arc(const DCALC_TIMING_PIN_HANDLE* dst, const DCALC_TIMING_POINT& pt,
                                   DCALC_TIMING_TYPE_ENUM type, std::vector<DCALC_TIMING_ARC>& arcs,
                                   DCALC_DETAILED_TIMING_PARMS& parms);
    // Turns the points that reached a logical port into arcs and leaves one
    // merged start point there (plus pulse points the port does not end).
    void create_timing_arcs_at_logical(const DCALC_TIMING_PIN_HANDLE* port, std::vector<DCALC_TIMING_ARC>& arcs,
                                       PIN_MAP<std::vector<DCALC_TIMING_POINT>>& propagated,
                                       DCALC_DETAILED_TIMING_PARMS& parms);
    // Starts a pulse-width point at `dst` from the two arcs of the pulse.
    void propagate_pulse(const DCALC_TIMING_PIN_HANDLE* src, const DCALC_TIMING_PIN_HANDLE* dst,
                         const DCALC_TIMING_POINT& in_pt, DCALC_WAVEFORM_TYPE_ENUM clock_edge,
                         CDB_UNATENESS_ENUM unateness, const DCALC_TIMING_EDGE_RELATIVE_HANDLE& rising_edge,
                         const DCALC_TIMING_EDGE_RELATIVE_HANDLE& falling_edge,
                         PIN_MAP<std::vector<DCALC_TIMING_POINT>>& propagated, DCALC_TIMING_TYPE_ENUM type);
    // Whether a combinational arc is the transparent data-to-output arc of a latch.
    bool is_comb_arc_tdq(const DCALC_TIMING_PIN_HANDLE* src, const DCALC_TIMING_PIN_HANDLE* dst) const;
    bool find_tco(const DCALC_TIMING_PIN_HANDLE* clock, const DCALC_TIMING_PIN_HANDLE* output, bool zero_unate) const;
    // True (and printed) when the sign-off timing mode leaves the arc out.
    bool primetime_mode_skip_arc(const DCALC_TIMING_PIN_HANDLE* src, const DCALC_TIMING_PIN_HANDLE* dst,
                                 bool constraint) const;
    bool does_pin_have_assign_edge(DCALC_PORT_ID pin) const;

    // ============================================================ members
    // First, so that it goes last: the models outlive every other member.
    std::shared_ptr<const void> m_kept_alive;
    std::string m_uid;
    PIN_MAP<DCALC_PORT_DIRECTION> m_registered_pins;
    PIN_SET m_clock_pins;
    KTL_HASH_SET_LITE<std::pair<int, int>, CLOCK_DATA_OPS> m_clock_data_pairs;
    // Written by the const path search of a run.
    mutable PIN_MAP<unsigned int> m_parallel_driver_counts;
    // The drivers whose effective capacitance fell back to the lumped load,
    // warned about once each.
    mutable PIN_SET m_lumped_load_drivers;
    std::vector<CORNER_INFO> m_corners;
    PIN_MAP<std::vector<DCALC_TIMING_POINT>> m_timing_points;
    std::unique_ptr<DCALC_TIMING_POINT::POOL> m_timing_point_pool;
    // The memo of the effective capacitances and net delays of the running
    // annotation pass; null outside annotate_timing.
    std::unique_ptr<DCALC_PROPAGATION_MEMO> m_propagation_memo;
    DCALC_NETLIST_PARSER m_debug_info;
    bool m_is_wyvernel = false;
    bool m_capacitance_mode = false;
    bool m_skip_source_net_delay = false;
    bool m_disable_traversal_through_input_pins = false;
    bool m_split_arcs_at_logical_ports = false;
    bool m_model_transition_time_effect_on_net_delay = false;
    bool m_model_uncertainty_on_constraint_arcs = false;
    bool m_ignore_external_cap_when_internal_cap_is_found = false;
    // Resolution fills the configurations inside const queries.
    mutable std::vector<DCALC_INSTANCE_CONFIG> m_instance_configs;
    std::shared_ptr<LAZY_CONFIG_CALLBACK> m_lazy_config_callback;
    PIN_SET m_power_ports;
    std::vector<DCALC_TIMING_MODIFIER_COLLECTION> m_modifiers;
    KTL_HASH_LITE<DCALC_TIMING_BLOCK_ID, std::vector<DCALC_TIMING_MODIFIER_COLLECTION>, DCALC_TIMING_ID>
        m_molecule_modifiers;
    mutable KTL_HASH_LITE<MATCH_KEY, bool, MATCH_KEY_OPS> m_modifier_match_cache;

    // Internal error "Invalid corner number (%d) passed in! Num corners: %d"
    // unless 0 <= icorner < ncorners().
    void check_corner_index(int icorner) const;
    // The configuration of an instance of the model; internal error
    // "instance_exists(id)" otherwise.
    DCALC_INSTANCE_CONFIG& config_of(DCALC_INSTANCE_ID instance) const;

  private:
    template <typename VALUE>
    bool set_bcm_attribute_generic(KSYM attribute, VALUE value, const DCALC_INSTANCE_ID& instance);
};

// The timing-model body: the table store behind a family timing model.
//
// Model
// -----
// For one device family, speed grade and timing corner a body holds the wire
// classes of the die (m_wire_class_info, sorted by element kind so that the
// classes of one kind form one contiguous wire-class id range), the linear
// delay and unateness of every class, switch delays between classes (keyed
// by FDI_SWITCH_ID: source class, destination class, driver), fanout and
// element-pair delays, per-element delays, cell delays, positional fragging
// ratios (per kind, per class, per fragging class and direction),
// scaling-factor samples and the maps from a routing element's gid index
// (its gid without the element-mask bit) to its wire class and fragging class.
//
// Life
// ----
// The sampling process builds a body with the classification of the die
// (FDI_FAKE_DIE_INFO), hands each sample to a setter, finishes the tables,
// marks the body fully sampled and stores it; programs then only read it,
// from any number of threads, through the constant operations of
// FDI_TIMING_MODEL. A body that is neither fake nor fully sampled answers
// zero for every path. The first gid query (a switch between two gids, a
// path of gids) makes flat tables of the routing graph (fdi_query_tables.h:
// the fanout lists of the elements as shapes kept once each, with their
// drivers, load positions and the classes of their ends, some 2 bytes per
// routing element on the synthetic die, beside the 8 of the two gid maps)
// that every later query
// reads instead of the route information, and the switch delay of each kind
// of edge that they hold.
//
//     FDI_FAKE_DIE_INFO die(false, false, false, false);
//     FDI_TIMING_MODEL_BODY body(die.m_wire_classifications, die.m_gid_index_to_wc_map,
//                                die.m_wire_fragging_classifications, die.m_gid_index_to_wf_wc_id_map,
//                                DAT_SLOW_MODEL);
//     body.set_linear_delay(wcid, power, sample);
//     body.set_ddb_is_fully_sampled();
//     const FDI_TIMING_MODEL& model = body;
//     FDI_DELAY d = model.get_delay(path);
//
// Finishing (finalize_data, once per body) turns the samples into the
// stored tables: element averages, fills of unsampled classes, switch deltas
// against the wires' linear delays, element-pair and driver averages,
// adjustment factors and rounding to the family's resolution; a partly
// sampled body then drops its gid maps. The project-database form
// (ddb_fdi__pdb.cpp) stores the tables; a body read from it is bound to the
// device and adjusted by post_pdb_read_operations, which rebuilds what the
// form leaves out:
//
//     body.set_ddb_is_fully_sampled();
//     body.finalize_data(false);
//     fdi_write_pdb_timing_model_body(base, body);            // base + ".ddb"
//     std::unique_ptr<FDI_TIMING_MODEL_BODY> read = fdi_read_pdb_timing_model_body(base);
//     bool same = read->operator==(body);                     // true
//
// The settings the body reads are read when it is constructed (see
// common_ctor); none of them is stored with the body.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ddb/fdi/fdi_family_info.h"
#include "ddb/fdi/fdi_query_tables.h"
#include "ddb/fdi/fdi_timing_model.h"
#include "ktl/ktl_hash.h"
#include "ktl/ktl_hash_lite_sys.h"
#include "platform/pdb/pdb_thunk.h"

// A node of the potential-path tree of the unateness-aware path query: the
// wire class chosen for one hop and the nodes of the next hop, owned.
struct _FDI_POTENTIAL_PATH_NODE {
    std::int32_t wcid = 0;
    std::vector<_FDI_POTENTIAL_PATH_NODE*> children;
    _FDI_POTENTIAL_PATH_NODE() = default;
    _FDI_POTENTIAL_PATH_NODE(const _FDI_POTENTIAL_PATH_NODE&) = delete;
    _FDI_POTENTIAL_PATH_NODE& operator=(const _FDI_POTENTIAL_PATH_NODE&) = delete;
    // Destroys the subtree depth first (an explicit stack: trees follow paths).
    ~_FDI_POTENTIAL_PATH_NODE();
};

class FDI_TIMING_MODEL_BODY : public FDI_TIMING_MODEL {
  public:
    // One sampled switch, kept until the switch-delay finishing steps.
    struct FDI_TEMPORARY_SWITCH_INFO {
        FDI_DELAY measured_delay;
        int sample_count = 0;
        int src_wcid = 0;
        int dst_wcid = 0;
        int src_wf_wcid = 0;
        int dst_wf_wcid = 0;
        int load_position = 0;
        int dst_load_position = 0;
        DEV_DIRECTION_ENUM src_direction = DEV_DIRECTION_NONE;
        DEV_DIRECTION_ENUM dst_direction = DEV_DIRECTION_NONE;
        unsigned src_gid = 0;
        unsigned dst_gid = 0;
    };
    using SWITCH_DELAY_MAP = KTL_HASH_LITE<FDI_SWITCH_ID, FDI_DELAY, FDI_SWITCH_ID::OPS>;
    using ELEMENT_PAIR_DELAY_MAP = KTL_HASH_LITE<FDI_ELEMENT_PAIR, FDI_DELAY, FDI_ELEMENT_PAIR::OPS>;

    // The empty body that storage fills.
    FDI_TIMING_MODEL_BODY();
    // The body of the sampling process, over the die's classification.
    FDI_TIMING_MODEL_BODY(const std::vector<FDI_WIRE_CLASSIFICATION>& wire_classes, const std::vector<int>& gid_to_wc,
                          const std::vector<FDI_WIRE_FRAGGING_CLASSIFICATION>& wire_fragging_classes,
                          const std::vector<int>& gid_to_wf_wc, dat_timing_models kind);
    ~FDI_TIMING_MODEL_BODY() override;

    // ---------------------------------------------------------------- persistence
    // The project-database form (ddb_fdi__pdb.cpp): the members in their
    // stored order, both directions. Members it does not carry (the wire-class
    // ranges, the filter cache, the lookahead data, the temporary switch
    // records) keep what the loading constructor gave them;
    // post_pdb_read_operations rebuilds the derived ones.
    void serialize(PDB_SEGMENT& segment) override;
    const PDB_VIRTUAL_THUNK_INFO* pdb_thunk_info() const override;
    const void* pdb_this_ptr() const override { return this; }
    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<FDI_TIMING_MODEL_BODY> s_thunk;

    // The project-database form into the device folder, as the loader reads
    // it (fdi_serialization.cpp); a given file name replaces the folder's.
    void write_to_device_folder(DEV_DEVICE_ENUM device, dat_timing_models kind, DEV_TIMING_MODEL_ENUM corner,
                                const std::string& file_name) const override;
    // Text dumps (fdi_debug_dump.cpp): the echo files "<prefix><suffix>.echo"
    // in the working folder, one wire's report and the gids of a class.
    void dump_data_to_debug_file(const std::string& suffix) const override;
    void dump_wire_debug_details(std::stringstream& out, unsigned gid, bool show) const override;
    void dump_wireclass_list_of_gid(std::stringstream& out, int wcid) const override;
    void dump_wire_fragging_wireclass_list_of_gid(std::stringstream& out, int wf_wcid) const override;
    std::vector<unsigned> dump_wireclass_list_of_gid_into_vector(int wcid) const override;
    std::string get_wc_string(int wcid) const override;

    // The binary form (fdi_binary_archive.h); an empty name derives it from
    // the current device: prefix + corner suffix + ".data".
    bool write_to_file(const std::string& path) const override;

    // Member by member, with the tolerances of the delay and ratio tables;
    // every differing member prints its lines (debug level 2).
    bool operator==(const FDI_TIMING_MODEL& other) const override;

    // ---------------------------------------------------------------- construction
    void common_ctor(bool load_dspf);
    void init_device_ptrs(bool load_dspf);
    void initialize_memory();
    void build_wire_class_range_by_dev_element();
    bool is_fake_model() const override { return m_is_fake_model; }
    bool is_ddb_fully_sampled() const override { return m_is_ddb_fully_sampled; }
    void set_ddb_is_fully_sampled() override {
        m_is_ddb_fully_sampled = true;
        tables_changed();
    }
    int get_max_wire_class_id() const override { return static_cast<int>(m_wire_class_info.size()); }
    const char* get_fdi_ddb_key() const override { return m_fdi_ddb_key; }
    virtual FDI_DELAY compute_average_fanout_wire_delay(DEV_ELEMENT_ENUM kind) const;
    virtual bool set_fdi_ddb_key(const char* key);
    // The library's build key: 40 lower-case hexadecimal characters.
    static const char* get_build_key();

    // ---------------------------------------------------------------- setters
    void set_delay_at_pwr(FDI_DELAY* target, const FDI_TAPI_DELAY& delay, CDB_PWR_TILE_SETTING_ENUM power,
                          const char* setter);
    void set_linear_delay(int wcid, CDB_PWR_TILE_SETTING_ENUM power, const FDI_TAPI_DELAY& delay) override;
    void set_unateness(int wcid, CDB_UNATENESS_ENUM unateness) override;
    void set_switch_delay(const FDI_SWITCH_ID& id, CDB_PWR_TILE_SETTING_ENUM power, int src_wcid, int dst_wcid,
                          int src_wf_wcid, int dst_wf_wcid, int sample_count, int load_position, int dst_load_position,
                          const FDI_TAPI_DELAY& delay, unsigned src_gid, unsigned dst_gid,
                          DEV_DIRECTION_ENUM src_direction, DEV_DIRECTION_ENUM dst_direction) override;
    void set_fanout_delay(DEV_ELEMENT_ENUM from, DEV_ELEMENT_ENUM to, CDB_PWR_TILE_SETTING_ENUM power,
                          const FDI_TAPI_DELAY& delay) override;
    void set_cell_delay(FDI_CELL_DELAY_TYPE type, FDI_CELL_DELAY_SUBTYPE subtype, CDB_PWR_TILE_SETTING_ENUM power,
                        const TAPI_TIMING_EDGE_DELAYS& delays, CDB_UNATENESS_ENUM unateness) override;
    void set_positional_delay(DEV_ELEMENT_ENUM kind, int position, const FDI_TAPI_DELAY& delay) override;
    void set_positional_delay_per_wc(int wcid, int position, const FDI_TAPI_DELAY& delay) override;
    void set_positional_delay_per_wf_wc(int wf_wcid, int position, const FDI_TAPI_DELAY& delay,
                                        DEV_DIRECTION_ENUM direction) override;
    void set_scaling_ratio_count(DYGR_FITTER_DELAY_INFO::SCALING_FACTOR_ROUTE_TYPE route_type, int count) override;
    void add_scaling_ratio(DYGR_FITTER_DELAY_INFO::SCALING_FACTOR_ROUTE_TYPE route_type,
                           CDB_PWR_TILE_SETTING_ENUM power, const FDI_TAPI_DELAY& delay, int index) override;

    // ---------------------------------------------------------------- finishing
    // finalize_data(false) runs once per body: the maximum-rise filter it
    // computes is never reset.
    void finalize_data(bool round_only) override;
    void finalize_fill_unsampled_data();
    void finalize_compute_element_linear_averages();
    void compute_max_rise_upper_bound_filter_for_element_linear_average_computation();
    void finalize_fill_missing_wire_classes_from_average();
    void finalize_average_fanout_delay();
    void finalize_apply_delay_adjustment_factor_to_linear_delays();
    void finalize_round_delays();
    void check_final_fragging_values();
    void finalize_adjust_switches_to_represent_only_deltas();
    void finalize_re_based_switch_delays();
    void finalize_compute_driver_delay();
    void get_switch_average_weights(DEV_ELEMENT_ENUM src, DEV_ELEMENT_ENUM dst, float& fdim, float& non_fdim) const;
    bool is_slow_v4(const FDI_WIRE_CLASSIFICATION* wc_details) const;
    bool should_include_in_re_based_switch_average(const FDI_WIRE_CLASSIFICATION* src_details,
                                                   const FDI_WIRE_CLASSIFICATION* dst_details,
                                                   std::int16_t driver) const;
    std::vector<POSITION_FRAGGING_RATIOS> get_typical_wire_fragging_ratios(const FDI_WIRE_DESCRIPTION& wire,
                                                                           const std::vector<int>& gaps) const;

    // ---------------------------------------------------------------- after load and fake data
    void post_pdb_read_operations();
    // The first disagreement of a read body's tables that the after-load
    // steps would meet, as the text of their internal error (wire classes out
    // of their element order, an element kind past the device's); empty when
    // the tables agree. A reader refuses such a file before those steps.
    std::string loaded_tables_problem() const;
    void hack_delays_to_return_averages();
    void hack_global_delays_for_unateness();
    static FDI_DELAY get_fake_delay_for_re_type(DEV_ELEMENT_ENUM kind);
    void generate_fake_data();

    // ---------------------------------------------------------------- scaling factors
    int get_num_scaling_factor_delays(DYGR_FITTER_DELAY_INFO::SCALING_FACTOR_ROUTE_TYPE route_type) const override;
    const FDI_DELAY& get_scaling_factor_delay(DYGR_FITTER_DELAY_INFO::SCALING_FACTOR_ROUTE_TYPE route_type,
                                              int index) const override;
    FDI_TAPI_DELAY compute_scaling_factors(const FDI_TIMING_MODEL* scaled_model, FDI_DELAY::EDGE edge,
                                           DYGR_FITTER_DELAY_INFO::SCALING_FACTOR_ROUTE_TYPE route_type,
                                           CDB_PWR_TILE_SETTING_ENUM power) const override;

    // ---------------------------------------------------------------- fragging ratios
    void fix_up_positional_fragging_ratios(std::vector<POSITION_FRAGGING_RATIOS>& ratios) const;
    void copy_positional_fragging_ratios(std::vector<POSITION_FRAGGING_RATIOS>& dst,
                                         const std::vector<POSITION_FRAGGING_RATIOS>& src, int length,
                                         bool reverse) const;
    int check_and_fix_fragging_data_bounds(std::vector<POSITION_FRAGGING_RATIOS>& ratios, DEV_ELEMENT_ENUM kind,
                                           int wcid, int wf_wcid, int& classes_with_errors, int& all_fixed) const;
    void compute_positional_fragging_ratios_per_wc_from_wf_wc();
    POSITION_FRAGGING_RATIOS get_load_pos_based_fragging_ratio(unsigned gid, const std::vector<short>* positions,
                                                               int logical_position, int fanout_index) const;
    POSITION_FRAGGING_RATIOS get_fragging_ratios(unsigned gid, int fanout_index, int direction_index, int option,
                                                 const std::vector<short>* positions) const;
    int get_fragging_ratios_interface(unsigned gid, unsigned to_gid,
                                      std::vector<std::vector<POSITION_FRAGGING_RATIOS>>& ratios,
                                      std::vector<DEV_DIRECTION_ENUM>& directions) const override;

    // ---------------------------------------------------------------- path delays
    FDI_DELAY get_delay(const FDI_PATH& path) const override;
    bool get_delay_recursive(const FDI_PATH_DATA* data, int hop, int parent_wcid, FDI_DELAY* out) const;
    bool get_delay_tree(const FDI_PATH_DATA* data, int hop, int parent_wcid, _FDI_POTENTIAL_PATH_NODE* node) const;
    bool get_delay_recursive_using_unateness(const FDI_PATH_DATA* data, int hop, int parent_wcid, FDI_DELAY accumulated,
                                             float weight, FDI_DELAY* out, _FDI_POTENTIAL_PATH_NODE* node) const;

    // ---------------------------------------------------------------- switch, fanout and class queries
    bool get_connecting_switch(int from_wcid, int to_wcid, FDI_SWITCH_ID* key) const override;
    FDI_DELAY get_switch_delay(unsigned gid, int fanout_index, int direction_index, int option,
                               const std::vector<short>* positions) const override;
    void get_switch_delays(unsigned gid, std::vector<FDI_DELAY>& delays) const override;
    int get_switch_delays(unsigned gid, std::vector<std::vector<FDI_DELAY>>& delays,
                          std::vector<DEV_DIRECTION_ENUM>& directions) const override;
    FDI_DELAY get_gid_to_gid_delta(unsigned from, unsigned to, int direction_index) const override;
    using FDI_TIMING_MODEL::get_gid_to_gid_delta;
    DEV_DIRECTION_ENUM get_wire_direction_based_on_fanin(unsigned src_gid, unsigned fanin_gid) const;
    const FDI_DELAY& get_wcid_based_switch_delay(int from_wcid, int to_wcid) const override;
    const FDI_DELAY& get_driver_switch_delay(DEV_ROUTING_SWITCH_ENUM driver) const override;
    FDI_DELAY get_re_to_re_switch_delay(DEV_ELEMENT_ENUM src, DEV_ELEMENT_ENUM dst) const override;
    FDI_DELAY get_fanout_delay(DEV_ELEMENT_ENUM src, DEV_ELEMENT_ENUM dst) const override;
    FDI_DELAY get_fanout_delay(unsigned src_gid, unsigned fanout_gid) const override;
    FDI_DELAY get_average_fanout_delay(DEV_ELEMENT_ENUM kind) const override;
    const FDI_DELAY& get_element_delay(DEV_ELEMENT_ENUM kind) const override;
    FDI_DELAY get_wire_class_delay(int wcid) const override;
    FDI_CELL_DELAY get_cell_delay(FDI_CELL_DELAY_TYPE type, FDI_CELL_DELAY_SUBTYPE subtype) const override;
    CDB_UNATENESS_ENUM get_unateness(int wcid) const override;
    int get_wire_class_for_gid(unsigned gid) const override;
    int get_wire_fragging_wireclass_id(unsigned gid) const override;
    const FDI_WIRE_CLASSIFICATION& get_wireclass_info(int wcid) const override;
    void describe_wire_class_for_vpr(int wcid, DEV_ELEMENT_ENUM* wire_type, short* driver_type, short* length,
                                     float* rc, int* index) const override;
    std::vector<bool> get_wire_class_index_for_connection(DEV_ELEMENT_ENUM from, DEV_ELEMENT_ENUM to) const override;
    bool is_wire_type_bidirectional(DEV_ELEMENT_ENUM kind) const;
    const std::vector<int>& get_lookahead_local_map() const override { return m_lookahead_local_map; }
    const std::vector<float>& get_lookahead_local_data() const override { return m_lookahead_local_data; }
    // The gid queries keep, from their first use, flat tables of the
    // routing graph with the classes of each edge's ends and the switch
    // delay of each kind of edge, computed from the delay tables. The
    // setters, finishing and reading call this to drop them, and so must
    // code that writes the tables (gid maps, linear delays, switch records,
    // positional fragging ratios) directly once the body has answered a gid
    // query; not while another thread queries the body. The settings are
    // compared on every query.
    void tables_changed();
    // The memory of the routing-graph tables the gid queries made (0 before the first).
    std::size_t get_query_table_bytes() const { return m_query_tables.memory_bytes(); }

    // ---------------------------------------------------------------- typical and special-column delays
    FDI_DELAY get_typical_delay(const FDI_WIRE_DESCRIPTION& wire, const FDI_WIRE_DESCRIPTION& other) const override;
    bool wire_class_matches_wire_description(const FDI_WIRE_DESCRIPTION& wire,
                                             const FDI_WIRE_CLASSIFICATION& wire_class) const;
    FDI_DELAY get_typical_special_columns_delay(SPECIAL_COLUMN_WIRES wires, SPECIAL_COLUMN_WIRES_DELAY_OPTIONS option,
                                                bool placer) const override;
    FDI_DELAY get_typical_special_column_buffer_intrinsic_delay(
        SPECIAL_COLUMN_WIRES wires, SPECIAL_COLUMN_WIRES_DELAY_OPTIONS option) const override;
    FDI_DELAY get_special_columns_delta(SPECIAL_COLUMN_WIRES wires,
                                        SPECIAL_COLUMN_WIRES_DELAY_OPTIONS option) const override;
    // The bound of an element kind's linear averages (finishing fills it); -1: none.
    float get_max_rise_upper_bound_filter_for_element_linear_average_computation(DEV_ELEMENT_ENUM kind) const;

    // ---------------------------------------------------------------- tables
    std::vector<FDI_WIRE_CLASSIFICATION> m_wire_class_info;
    std::vector<FDI_DELAY> m_linear_delay_for_wire_class;
    std::vector<std::uint8_t> m_unateness_info_for_wc;
    SWITCH_DELAY_MAP m_switch_delay;
    std::vector<std::vector<POSITION_FRAGGING_RATIOS>> m_positional_fragging_delays_by_wc;
    bool m_is_ddb_fully_sampled = false;
    std::vector<FDI_DELAY> m_linear_delay_for_element;
    std::vector<std::vector<POSITION_FRAGGING_RATIOS>> m_positional_fragging_delays;
    ELEMENT_PAIR_DELAY_MAP m_fanout_delay;
    std::vector<FDI_DELAY> m_average_fanout_delay;
    ELEMENT_PAIR_DELAY_MAP m_re_based_switch_delay;
    std::vector<FDI_DELAY> m_non_default_driver_delay;
    std::array<std::vector<FDI_DELAY>, 2> m_scaling_factor_delays;
    std::vector<int> m_gid_index_to_wc_map;
    std::vector<FDI_WIRE_FRAGGING_CLASSIFICATION> m_wire_fragging_class_info;
    std::vector<int> m_gid_index_to_wf_wc_id_map;
    std::vector<std::vector<std::vector<POSITION_FRAGGING_RATIOS>>> m_positional_fragging_delays_by_wf_wc;
    std::vector<std::pair<int, int>> m_wire_class_range_by_dev_element;
    std::vector<FDI_CELL_DELAY> m_cell_delay;
    std::vector<int> m_lookahead_local_map;
    std::vector<float> m_lookahead_local_data;
    KTL_HASH_LITE<DEV_ELEMENT_ENUM, float> m_cached_max_rise_upper_bound_for_element_average;
    bool m_max_rise_upper_bound_for_element_average_is_cached = false;

    // ---------------------------------------------------------------- settings
    bool m_dont_allow_unconnected_re = false;
    bool m_wire_fragging_per_wireclass = true;
    bool m_bin_core_vertical_wire_by_gaps = true;
    bool m_bin_core_horizontal_wire_by_large_gaps = true;
    bool m_separate_wire_fragging_binning = true;
    float m_switch_delay_wf_scale = 1.0f;
    bool m_apply_delay_adjustment_factor = true;
    bool m_force_general_load_pos_detection = true;
    bool m_use_load_pos_based_fragging_ratios = false;
    bool m_allow_invalid_wireclass_queries = false;
    bool m_get_delay_debug = false;
    // Stored with the tables; kept here, beside the settings, so that the
    // block of setting bytes the switch query compares holds it too.
    bool m_is_fake_model = false;
    float m_switch_delay_fdim_re_weight = 1.0f;
    float m_switch_delay_fdim_lab_weight = 0.5f;

    char m_fdi_ddb_key[41] = {};
    std::shared_ptr<FDI_FAMILY_INFO> m_fdi_family_info;
    DEV_FAMILY_ENUM m_device_user_family = DEV_FAMILY_INVALID;
    std::string m_fdi_debug_file_name;
    KTL_HASH<FDI_SWITCH_ID, FDI_TEMPORARY_SWITCH_INFO, FDI_SWITCH_ID::OPS> m_temporary_switch_info;

  protected:
    // get_gid_to_gid_delta(from, to, fanin, ...) past the case its inline
    // front answers from the installed deltas (which it installs once made).
    FDI_DELAY compute_gid_to_gid_delta(unsigned from, unsigned to, unsigned fanin, unsigned unused,
                                       bool flag) const override;

  private:
    // Calls tables_changed when the function that holds it ends, however it ends.
    struct TABLES_CHANGED {
        FDI_TIMING_MODEL_BODY& body;
        explicit TABLES_CHANGED(FDI_TIMING_MODEL_BODY& b) : body(b) {}
        TABLES_CHANGED(const TABLES_CHANGED&) = delete;
        TABLES_CHANGED& operator=(const TABLES_CHANGED&) = delete;
        ~TABLES_CHANGED() { body.tables_changed(); }
    };
    unsigned gid_index(unsigned gid) const { return gid & ~DYGR_DIE_INFO_BODY::DYGR_ROUTE_INFO_ELEMENT_MASK; }
    std::pair<int, int> hop_range(const FDI_PATH_ELEMENT_DETAILS& hop) const;
    FDI_DELAY switch_into(const FDI_PATH_DATA* data, int hop, int parent_wcid, const FDI_SWITCH_ID& key,
                          const char* prefix) const;
    std::string gid_name(unsigned gid) const;
    // get_fragging_ratios and get_switch_delay when the caller knows the
    // gid `to` of fanout number `fanout_index`.
    // `known_position`, when not negative, is the load position of `to` (from the query tables).
    POSITION_FRAGGING_RATIOS fragging_ratios_to(unsigned gid, unsigned to, int fanout_index, int direction_index,
                                                int option, const std::vector<short>* positions,
                                                int known_position = -1) const;
    // The routing-graph tables of the gid queries, made on first use; null:
    // the queries read the route information.
    const FDI_QUERY_TABLES* query_tables() const;
    // get_gid_to_gid_delta(from, to, direction_index) for a regular fanout
    // edge in the common setting (a sampled model, no debug output, no
    // invalid queries allowed), from the tables; false: not that case, the
    // general form answers.
    bool tabled_gid_to_gid_delta(unsigned from, unsigned to, int direction_index, FDI_DELAY& out) const;
    // What tabled_gid_to_gid_delta reads of one edge before it computes
    // anything: read_tabled_hop (false: not the tables' case) reads it and
    // reports nothing, tabled_hop_delay gives the delay.
    // Plain members: a path keeps one per hop without constructing them.
    struct TABLED_HOP {
        int fanout_index;
        std::int16_t driver_model_id;
        bool driver_is_kspc;
        bool has_record;  // the map holds the switch's key
        float ratio_rise;
        float ratio_fall;
        const FDI_DELAY* linear;         // null: a class is invalid
        const FDI_DELAY* switch_record;  // null: no record or a missing one
        FDI_DRIVER_TYPE_WRAPPER driver() const { return FDI_DRIVER_TYPE_WRAPPER(driver_model_id, driver_is_kspc); }
    };
    bool read_tabled_hop(const FDI_QUERY_TABLES& tables, unsigned from, unsigned to, int direction_index,
                         TABLED_HOP& hop) const;
    // read_tabled_hop of the edge in `slot`, and of an edge attribute with
    // its classes and position among the source's fanouts.
    bool read_tabled_slot(const FDI_QUERY_TABLES& tables, const FDI_QUERY_TABLES::SLOT& slot, int direction_index,
                          TABLED_HOP& hop) const;
    bool read_tabled_edge(const FDI_QUERY_TABLES::EDGE& edge, int s, int d, int w, int fanout_index,
                          int direction_index, TABLED_HOP& hop) const;
    // tabled_hop_delay without the shared adjustment; true: the adjustment
    // follows (a switch record was added).
    bool tabled_hop_base_delay(const TABLED_HOP& hop, FDI_DELAY& out) const;
    // The shared adjustment of the edge, when there is one, added to `out`.
    void add_shared_adjustment(FDI_DELAY& out, unsigned from, int fanout_index) const;
    // The deltas of every edge attribute of `tables` (made on first use);
    // null when the settings they were made under have changed since.
    const FDI_TABLED_DELTAS* tabled_deltas(const FDI_QUERY_TABLES& tables) const;
    const FDI_TABLED_DELTAS* make_tabled_deltas(const FDI_QUERY_TABLES& tables) const;
    // The body's bytes from its first fragging setting on: the settings of
    // FDI_TABLED_DELTA_SETTINGS but the shared-adjustment flag (the base's)
    // lie in them (with other settings and padding: their change only
    // sends a query the longer way), so one comparison of the block stands
    // for several. Whether they do is checked when the deltas are made.
    static constexpr std::size_t SETTINGS_BLOCK = 16;
    std::size_t settings_block_offset() const {
        return static_cast<std::size_t>(reinterpret_cast<const unsigned char*>(&m_wire_fragging_per_wireclass) -
                                        reinterpret_cast<const unsigned char*>(this));
    }
    const unsigned char* settings_block() const {
        return reinterpret_cast<const unsigned char*>(this) + settings_block_offset();
    }
    FDI_TABLED_DELTA_SETTINGS tabled_delta_settings() const;
    void tabled_hop_delay(const TABLED_HOP& hop, unsigned from, FDI_DELAY& out) const;
    // get_delay of a path of gids without wire multiplexers, the walk of
    // get_delay_recursive with one class per hop unrolled; false: not that
    // case, the general walk answers.
    bool gid_path_delay(const FDI_PATH_DATA* data, FDI_DELAY& out) const;
    FDI_QUERY_TABLES_CACHE m_query_tables;
    // `edge`, when given, is the edge's record in the query tables: its
    // driver and load position stand for the family's.
    FDI_DELAY switch_delay_to(unsigned gid, unsigned to, int fanout_index, int direction_index, int option,
                              const std::vector<short>* positions, const FDI_QUERY_TABLES::EDGE* edge = nullptr) const;
    void load_positions(unsigned gid, std::vector<short>& positions, bool labline_always) const;
    // The fragging ratio that scales one side of a switch record; false: no scaling.
    bool switch_side_ratio(const FDI_TEMPORARY_SWITCH_INFO& data, bool source, bool traced,
                           POSITION_FRAGGING_RATIOS* ratio) const;
    // One past the largest element kind of the wire classes.
    std::size_t element_kind_bound() const;
};

// The project-database form in the file base_path + ".ddb": written from a
// finished body; read as the loader reads it (the root transfer, then
// init_device_ptrs and post_pdb_read_operations). A missing, damaged,
// truncated or foreign archive is the persistence service's PDB_ERRC error;
// so is one whose tables disagree (loaded_tables_problem), "Persistence
// archive "<base_path>.ddb" is corrupt: <the check's text>".
void fdi_write_pdb_timing_model_body(const std::string& base_path, const FDI_TIMING_MODEL_BODY& body);
std::unique_ptr<FDI_TIMING_MODEL_BODY> fdi_read_pdb_timing_model_body(const std::string& base_path);

// "use_correct_linear_delay", read once when the library is loaded.
extern const bool use_correct_linear_delays;

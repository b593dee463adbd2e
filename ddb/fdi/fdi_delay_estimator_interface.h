// The routing delay estimator: a family timing model that wraps a fully
// sampled body and answers routing-delay questions from its own wire classes
// and from the timing analyser of the surrounding tool.
//
// Model
// -----
// The timing analyser installs one FDI_PTI_CALLBACK_INTERFACE object per
// process (set_callback_pointer) before the first estimator is built. At
// construction the estimator walks every routing element of the die once and
// keys it by (element kind, the analyser's wire class, length, fan-out
// count); each distinct key is one wire class with a dense id, carrying the
// delays the analyser gives for it (slowest fanout, average driver, their sum
// as the linear delay). From the classes it derives per-kind averages, and
// through the analyser's wire-class connections the average switch and
// fanout delays per pair of element kinds. Nothing changes after
// construction; the queries are const and may run on any number of threads.
//
//     FDI_PTI_CALLBACK_INTERFACE::set_callback_pointer(&analyser);
//     FDI_DELAY_ESTIMATOR_INTERFACE rde(body.release(), family, speed, kind, corner);
//     int wc = rde.get_wire_class_for_gid(gid);
//     FDI_DELAY d = rde.get_gid_to_gid_delay(from, to, -1, true, true);
//
// The estimator owns the body it wraps and forwards to it what it does not
// compute itself (cell delays, comparison, storage).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ddb/fdi/fdi_family_info.h"
#include "ddb/fdi/fdi_query_tables.h"
#include "ddb/fdi/fdi_timing_model.h"
#include "ddb/fdi/fdi_timing_model_body.h"
#include "ktl/ktl_hash_lite_sys.h"
#include "platform/cfg/cfg_ini.h"
#include "tsm/tdb/tdb_re_hop_delays.h"

// A private helper of the path queries that nothing outside this library
// calls: bound inside the library, so that a path's loop can inline it
// rather than call it through the library's symbol table.
#define FDI_RDE_LOCAL __attribute__((visibility("hidden")))

// One loaded fanout of a wire, as the analyser's fanout-delay callback takes
// it; the two further fields are always 0.
struct PTI_FANOUT_INFO {
    std::int32_t fanout_index = 0;
    std::int32_t reserved0 = 0;
    std::int32_t reserved1 = 0;
};

// The timing analyser's side of the estimator. Implementations must accept
// calls from several threads at once (wire classes are collected in
// parallel). The handle of get_routing_annotator is passed back to every
// other call.
class FDI_PTI_CALLBACK_INTERFACE {
  public:
    virtual ~FDI_PTI_CALLBACK_INTERFACE() = default;

    virtual void* get_routing_annotator(DEV_FAMILY_ENUM family, DEV_SPEED_ENUM speed, dat_timing_models kind,
                                        DEV_TIMING_MODEL_ENUM corner) = 0;
    // True when the analyser models from -> to; `wire` is the delay along
    // from's wire to the tap feeding to, `driver` the switch into to.
    virtual bool pti_gid_to_gid_delay(void* annotator, TDB_RE_HOP& wire, TDB_RE_HOP& driver, unsigned from_gid,
                                      unsigned to_gid, unsigned from_fanin) = 0;
    // The analyser's wire class of gid driven from fanin_gid; -1 for none.
    virtual int pti_wire_class(void* annotator, unsigned gid, unsigned fanin_gid) = 0;
    virtual int pti_wire_class_count(void* annotator, bool debug) = 0;
    virtual void pti_wire_class_details(void* annotator, int wire_class, DEV_ELEMENT_ENUM& kind, int& driver_type,
                                        int& fanout_count, int& total) = 0;
    virtual bool pti_wire_class_fanout_delay(void* annotator, TDB_RE_HOP& wire, TDB_RE_HOP& driver, int wire_class,
                                             int fanout_index, int dst_wire_class) = 0;
    virtual void pti_avg_driver_delay(void* annotator, TDB_RE_HOP& out, int wire_class) = 0;
    virtual void pti_fanout_delay(void* annotator, TDB_RE_HOP& out, const std::vector<PTI_FANOUT_INFO>& loads,
                                  int wire_class, int fanout_index) = 0;
    virtual int pti_load_model(void* annotator, int a, int b) = 0;
    virtual void pti_fanout_wire_classes(void* annotator, int wire_class, std::vector<int>* out, int fanout_index) = 0;
    virtual void release_routing_annotator(void* annotator) = 0;

    // Installs `p` as the process's analyser (replacing any before); the
    // object it is called on plays no part.
    void set_callback_pointer(FDI_PTI_CALLBACK_INTERFACE* p);
    // The installed analyser; null before the first set_callback_pointer.
    static FDI_PTI_CALLBACK_INTERFACE* get_installed();
};

class FDI_DELAY_ESTIMATOR_INTERFACE : public FDI_TIMING_MODEL {
  public:
    // The record of one wire class: the first four fields are its key.
    struct WIRECLASS_KEY {
        std::uint16_t length = 0;
        std::int16_t num_fanouts = 0;
        DEV_ELEMENT_ENUM type = DEV_ELEMENT_INVALID;
        int pti_wireclass = -1;
        int weight = 0;
        CDB_UNATENESS_ENUM unateness = static_cast<CDB_UNATENESS_ENUM>(0);
        FDI_DELAY max_wire_delay;
        FDI_DELAY avg_driver_delay;
        FDI_DELAY linear_delay;
        int max_delay_fanout = -1;
        std::vector<int> logical_fanout_delays;
    };
    struct WIRECLASS_KEY_HASH_OPS {
        static std::uint32_t hash(const WIRECLASS_KEY& k) noexcept;
        static bool equal(const WIRECLASS_KEY& a, const WIRECLASS_KEY& b) noexcept;
        static bool less_than(const WIRECLASS_KEY& a, const WIRECLASS_KEY& b) noexcept;
    };
    // How the fan-out counts of each analyser wire class were seen: 0xFFFF
    // none seen, 0xFFFE different counts seen.
    struct PTI_WIRECLASS_USAGE {
        static constexpr std::uint16_t UNSEEN = 0xFFFF;
        static constexpr std::uint16_t CONFLICT = 0xFFFE;
        int num_pti_wireclasses = 0;
        std::vector<std::uint16_t> redundant_fanout_counts;
        PTI_WIRECLASS_USAGE() = default;
        explicit PTI_WIRECLASS_USAGE(int n)
            : num_pti_wireclasses(n), redundant_fanout_counts(static_cast<std::size_t>(n > 0 ? n : 0), UNSEEN) {}
        void combine(const PTI_WIRECLASS_USAGE& other);
    };
    using WIRECLASS_HASH = KTL_HASH_LITE<WIRECLASS_KEY, int, WIRECLASS_KEY_HASH_OPS>;

    // Takes over `body`. Family, speed grade or corner 0, or kind -1, is "not
    // given": then all four come from the current device and the body's name.
    FDI_DELAY_ESTIMATOR_INTERFACE(const FDI_TIMING_MODEL_BODY* body, DEV_FAMILY_ENUM family, DEV_SPEED_ENUM speed,
                                  dat_timing_models kind, DEV_TIMING_MODEL_ENUM corner);
    ~FDI_DELAY_ESTIMATOR_INTERFACE() override;

    // ------------------------------------------------------------ construction
    void generate_vpr_wireclasses();
    PTI_WIRECLASS_USAGE collect_vpr_wireclasses_new(bool debug);
    PTI_WIRECLASS_USAGE collect_vpr_wireclasses_old(bool debug);
    void generate_aggregate_data();
    void identify_logical_fanout_delays(int max_logical_pos, std::vector<int>& fanout_load_pos,
                                        std::vector<int>& logical) const;

    // ------------------------------------------------------------ accessors
    const FDI_DELAY& get_base_delay(int wc) const;
    const WIRECLASS_KEY& get_wireclass_key(int wc) const;
    const FDI_DELAY& get_avg_driver_delay_ref(int wc) const;
    const FDI_DELAY& get_fdi_max_wire_delay(int wc) const;
    std::uint64_t get_hash() const;
    std::size_t get_memory_usage() const;
    std::string wire_class_key_to_string(const WIRECLASS_KEY& key) const;
    const FDI_TIMING_MODEL_BODY* get_body() const { return m_body; }
    const WIRECLASS_HASH& get_wireclass_hash() const { return m_wireclass_hash; }
    const std::vector<int>& get_fdi_to_pti_wireclass_map() const { return m_fdi_to_pti_wireclass_map; }
    const KTL_HASH_LITE<FDI_ELEMENT_PAIR, FDI_DELAY, FDI_ELEMENT_PAIR::OPS>& get_switch_delay_table() const {
        return m_switch_delays;
    }
    const KTL_HASH_LITE<FDI_ELEMENT_PAIR, FDI_DELAY, FDI_ELEMENT_PAIR::OPS>& get_fanout_delay_table() const {
        return m_fanout_delays;
    }
    const KTL_HASH_LITE<DEV_ELEMENT_ENUM, FDI_DELAY>& get_avg_fanout_delay_table() const { return m_avg_fanout_delays; }
    const KTL_HASH_LITE<DEV_ELEMENT_ENUM, std::vector<float>>& get_element_positional_delay_table() const {
        return m_element_positional_delay_hash;
    }

    // ------------------------------------------------------------ the analyser's callbacks
    void get_pti_avg_driver_delay(TDB_RE_HOP& out, int pti_wc) const;
    bool get_pti_gid_to_gid_delay(TDB_RE_HOP& wire, TDB_RE_HOP& driver, unsigned from, unsigned to,
                                  unsigned from_fanin) const;
    int get_pti_wire_class(unsigned gid, unsigned fanin) const;
    void get_pti_wire_class_details(int pti_wc, DEV_ELEMENT_ENUM& kind, int& driver_type, int& fanout_count,
                                    int& total) const;
    bool get_pti_wire_class_fanout_delay(TDB_RE_HOP& wire, TDB_RE_HOP& driver, int pti_wc, int fanout,
                                         int dst_pti_wc) const;
    void get_pti_fanout_delay(FDI_DELAY& out, int pti_wc, int fanout, std::vector<PTI_FANOUT_INFO> list) const;
    int get_pti_load_model(int a, int b) const;
    int get_pti_wire_class_from_fdi_wire_class(int wc) const;

    // ------------------------------------------------------------ queries over the callbacks
    bool get_wire_max_delay(unsigned gid, TDB_RE_HOP& out, unsigned fanin, bool add_fanin_driver, bool use_wire,
                            bool add_fanout_driver, bool use_max_delay_fanout) const;
    int get_pti_wire_class_max_delay(int pti_wc, TDB_RE_HOP& max_hop, TDB_RE_HOP& driver_hop,
                                     std::vector<int>& fanout_delays_ps, bool add_driver) const;
    FDI_DELAY get_gid_to_gid_delay(unsigned from, unsigned to, unsigned from_fanin, bool add_wire,
                                   bool add_driver) const;
    FDI_DELAY get_pti_estimator_delay(const FDI_PATH& path) const;
    bool compute_switch_delay_wc_api_fdi(FDI_DELAY& out, int src_wc, int fanout, int dst_wc, int dst_pti,
                                         bool zero_source, bool debug) const;
    FDI_DELAY compute_fanout_delay(int pti_wc, int fanout, int fanout_count) const;
    FDI_DELAY get_fdi_style_delay(const FDI_PATH& path, bool pass_thru) const;
    FDI_DELAY compute_switch_delay(unsigned src, int fanout, FDI_DELAY& base, unsigned fanin, bool add_shared,
                                   bool debug, bool no_wc_api) const;
    bool compute_switch_delay_wc_api_passthru(int src_pti, int fanout, int dst_pti, FDI_DELAY& out,
                                              const FDI_DELAY& base, const FDI_DELAY& unused) const;
    bool compute_switch_delay_gid_api_fdi(FDI_DELAY& out, unsigned src, unsigned dst, int src_wc, int dst_wc,
                                          int dst_pti, bool debug) const;
    FDI_DELAY get_wm_path_delay(unsigned src, unsigned wire_mux, unsigned dst, unsigned fanin, bool debug) const;
    FDI_DELAY get_gid_to_gid_linear_sum(unsigned a, unsigned b) const;

    // ------------------------------------------------------------ FDI_TIMING_MODEL
    FDI_DELAY get_delay(const FDI_PATH& path) const override;
    FDI_DELAY get_typical_delay(const FDI_WIRE_DESCRIPTION& wire, const FDI_WIRE_DESCRIPTION& other) const override;
    FDI_CELL_DELAY get_cell_delay(FDI_CELL_DELAY_TYPE type, FDI_CELL_DELAY_SUBTYPE subtype) const override;
    bool is_delay_estimator_loaded() const override { return true; }
    bool is_ddb_fully_sampled() const override { return true; }
    int get_wire_class_for_gid(unsigned gid) const override;
    int get_max_wire_class_id() const override { return m_wireclass_count; }
    FDI_DELAY get_avg_driver_delay(int wc) const override;
    FDI_DELAY get_avg_driver_delay(unsigned gid, unsigned fanin) const override;
    int get_switch_delays(unsigned gid, std::vector<std::vector<FDI_DELAY>>& delays,
                          std::vector<DEV_DIRECTION_ENUM>& directions) const override;
    const FDI_DELAY& get_element_delay(DEV_ELEMENT_ENUM kind) const override;
    FDI_DELAY compute_gid_to_gid_delta(unsigned src, unsigned dst, unsigned fanin, unsigned wire_mux,
                                       bool add_shared) const override;
    using FDI_TIMING_MODEL::get_gid_to_gid_delta;
    FDI_DELAY get_switch_delay(unsigned src, int fanout, int direction_index, int option,
                               const std::vector<short>* positions) const override;
    void get_switch_delays(unsigned src, std::vector<FDI_DELAY>& out) const override;
    using FDI_TIMING_MODEL::get_switch_delays;
    const FDI_DELAY& get_wcid_based_switch_delay(int from_wcid, int to_wcid) const override;
    FDI_DELAY get_average_fanout_delay(DEV_ELEMENT_ENUM kind) const override;
    FDI_DELAY get_fanout_delay(DEV_ELEMENT_ENUM src, DEV_ELEMENT_ENUM dst) const override;
    FDI_DELAY get_fanout_delay(unsigned src_gid, unsigned fanout_gid) const override;
    FDI_DELAY get_re_to_re_switch_delay(DEV_ELEMENT_ENUM src, DEV_ELEMENT_ENUM dst) const override;
    CDB_UNATENESS_ENUM get_unateness(int wcid) const override;
    FDI_DELAY get_wire_class_delay(int wcid) const override;
    FDI_DELAY get_driver_and_wire_delay(unsigned gid, unsigned unused) const override;
    FDI_DELAY get_delay_to_fanout(unsigned src_gid, unsigned fanout_gid) const override;
    bool get_switch_key(std::tuple<int, int, short>& key, unsigned from_gid, unsigned to_gid, short driver,
                        unsigned dst_fanin) const override;
    int get_wire_fragging_wireclass_id(unsigned) const override { return -1; }
    bool operator==(const FDI_TIMING_MODEL& other) const override;
    bool write_to_file(const std::string& path) const override { return m_body->write_to_file(path); }
    void write_to_device_folder(DEV_DEVICE_ENUM device, dat_timing_models kind, DEV_TIMING_MODEL_ENUM corner,
                                const std::string& text) const override {
        m_body->write_to_device_folder(device, kind, corner, text);
    }
    const std::vector<int>& get_lookahead_local_map() const override { return m_body->get_lookahead_local_map(); }
    const std::vector<float>& get_lookahead_local_data() const override { return m_body->get_lookahead_local_data(); }
    bool is_fake_model() const override { return m_body->is_fake_model(); }
    // Whether gid's element sources a block input: it belongs to a placement
    // block and the routing graph classifies it as a block-input source.
    bool is_source_blc_wire(unsigned gid) const;
    // One direction (0) and neutral ratios: the estimator has no positional
    // fragging data. Always true.
    int get_fragging_ratios_interface(unsigned gid, unsigned load_gid,
                                      std::vector<std::vector<POSITION_FRAGGING_RATIOS>>& ratios,
                                      std::vector<DEV_DIRECTION_ENUM>& directions) const override;

    // The average over the analyser's connections from classes of kind `src`
    // into classes of kind `dst` of one sample operation; all 1e30 without a
    // sample.
    using PAIR_SAMPLE = FDI_DELAY (FDI_DELAY_ESTIMATOR_INTERFACE::*)(int src_wc, int src_pti, int dst_pti,
                                                                     int fanout) const;
    FDI_DELAY get_wire_class_intersection_avg(DEV_ELEMENT_ENUM src, DEV_ELEMENT_ENUM dst, PAIR_SAMPLE sample) const;
    FDI_DELAY get_fanout_delay_avg_helper(int src_wc, int src_pti, int dst_pti, int fanout) const;
    FDI_DELAY get_switch_delay_avg_helper(int src_wc, int src_pti, int dst_pti, int fanout) const;

    // Questions of the sampled tables that the estimator does not answer:
    // each is an internal error.
    bool get_connecting_switch(int from_wcid, int to_wcid, FDI_SWITCH_ID* key) const override;
    const FDI_WIRE_CLASSIFICATION& get_wireclass_info(int wcid) const override;
    const FDI_DELAY& get_driver_switch_delay(DEV_ROUTING_SWITCH_ENUM driver) const override;
    FDI_DELAY get_typical_special_columns_delay(SPECIAL_COLUMN_WIRES wires, SPECIAL_COLUMN_WIRES_DELAY_OPTIONS option,
                                                bool placer) const override;
    FDI_DELAY get_typical_special_column_buffer_intrinsic_delay(
        SPECIAL_COLUMN_WIRES wires, SPECIAL_COLUMN_WIRES_DELAY_OPTIONS option) const override;
    void describe_wire_class_for_vpr(int wcid, DEV_ELEMENT_ENUM* wire_type, short* driver_type, short* length,
                                     float* rc, int* index) const override;

    // Text dumps (fdi_debug_dump.cpp): the wire-class and element echo files
    // in the working folder, one wire's report and the gids of a class.
    void dump_data_to_debug_file(const std::string& name) const override;
    void dump_wire_debug_details(std::stringstream& out, unsigned gid, bool show) const override;
    void dump_wireclass_list_of_gid(std::stringstream& out, int wcid) const override;

    // Scaling factors (fdi_delay_estimator_scaling.cpp): the body's samples
    // when it has them, else one sample per wire class of the route type
    // with the class's linear delay. The sample classes of a route type are
    // recorded once (m_scaling_type_wireclasses), under that route type's
    // own once-flag, and read only after its ready flag says so: models are
    // shared by threads.
    int get_num_scaling_factor_delays(DYGR_FITTER_DELAY_INFO::SCALING_FACTOR_ROUTE_TYPE route_type) const override;
    const FDI_DELAY& get_scaling_factor_delay(DYGR_FITTER_DELAY_INFO::SCALING_FACTOR_ROUTE_TYPE route_type,
                                              int sample) const override;
    FDI_TAPI_DELAY compute_scaling_factors(const FDI_TIMING_MODEL* scaled_model, FDI_DELAY::EDGE edge,
                                           DYGR_FITTER_DELAY_INFO::SCALING_FACTOR_ROUTE_TYPE route_type,
                                           CDB_PWR_TILE_SETTING_ENUM power) const override;
    // The recorded sample classes of a route type (empty until recorded).
    const std::vector<int>& get_scaling_type_wireclasses(int route_type) const {
        return m_scaling_type_wireclasses[static_cast<std::size_t>(route_type)];
    }

    static CFG_INI_BOOL m_use_delay_estimator_path_delay;
    static CFG_INI_BOOL m_use_fanin_knowledge_for_pti_wc;
    static CFG_INI_BOOL m_pass_thru_to_estimator;
    static CFG_INI_BOOL m_use_wc_api;

  private:
    void construct(DEV_FAMILY_ENUM family, DEV_SPEED_ENUM speed, dat_timing_models kind, DEV_TIMING_MODEL_ENUM corner);
    FDI_DELAY hop_delay(const TDB_RE_HOP& hop) const;
    const DYGR_ROUTE_ELEMENT* element_of(unsigned gid) const;
    void record_fanout_count(PTI_WIRECLASS_USAGE& usage, int pti, unsigned count, unsigned gid) const;
    // The key of element gid of `kind`; `element`(length, fan-out count)
    // reads the element's length and fan-out count when the key needs them.
    template <class ELEMENT>
    bool make_key(unsigned gid, const ELEMENT& element, DEV_ELEMENT_ENUM kind, bool wire_mux,
                  PTI_WIRECLASS_USAGE& usage, WIRECLASS_KEY& key) const;
    void add_new_class(const WIRECLASS_KEY& key);
    std::string gid_name(unsigned gid) const;
    // The switch delay of a regular fanout edge from the classes of both
    // ends through the analyser's class answers (the common setting of
    // compute_switch_delay); false: the edge needs the analyser's gid answer.
    bool class_switch_delay(FDI_DELAY& out, int swc, int sp, int fanout, int dwc, int dp, bool debug) const;
    // get_gid_to_gid_delta(src, dst) of a regular fanout edge in the common
    // setting (class answers, no debug output, no acquisition counting),
    // from the routing-graph tables and the kept class answers; false: not
    // that case, the general form answers.
    bool tabled_gid_to_gid_delta(unsigned src, unsigned dst, bool add_shared, FDI_DELAY& out) const;
    // The tables when the common setting holds; null: the general form answers.
    FDI_RDE_LOCAL const FDI_QUERY_TABLES* tabled_queries() const;
    // tabled_gid_to_gid_delta of the edge in `slot` with its source's class
    // `swc` known; `dwc` is set to the destination's class when it is asked.
    // `entry` is class_cache_entry(slot.to), `word` its class word as read.
    FDI_RDE_LOCAL bool tabled_hop(const FDI_QUERY_TABLES::SLOT& slot, int swc, int& dwc, bool add_shared,
                                  FDI_DELAY& out, std::uint32_t* entry, std::uint32_t word) const;
    // get_base_delay, get_wireclass_key and
    // get_pti_wire_class_from_fdi_wire_class, for the path loop.
    FDI_RDE_LOCAL const FDI_DELAY& base_delay(int wc) const;
    FDI_RDE_LOCAL const WIRECLASS_KEY& wireclass_key(int wc) const;
    FDI_RDE_LOCAL int pti_class_of_fdi_class(int wc) const;
    // The routing-graph tables of the gid queries, made on first use; null:
    // the queries read the route information.
    const FDI_QUERY_TABLES* query_tables() const;
    // The remembered answer of get_wire_class_for_gid for gid, by route-graph
    // id: 0 not yet asked, else the class + 2, with CLASS_CACHE_MUX set when
    // the element is a wire multiplexer. Null for a gid outside the graph, or
    // while another analyser than the one the answers came from is installed.
    static constexpr std::uint32_t CLASS_CACHE_MUX = 0x80000000u;
    // Each gid has a record of four words (16 aligned bytes, so that the
    // records of a large die stay in the caches as long as they can): the
    // class word, then the analyser's classes of the element driven from the
    // last fanins asked (up to three), each as one word of the fanin's
    // distance from gid (high half, a signed 16-bit number) and that class +
    // 2 (low half; 0: not asked; the ways fill in order). An answer whose
    // fanin lies farther away or whose class does not fit is not remembered.
    static constexpr std::size_t CLASS_CACHE_STRIDE = 4;
    static constexpr std::size_t FANIN_CLASS_WAYS = CLASS_CACHE_STRIDE - 1;
    FDI_RDE_LOCAL std::uint32_t* class_cache_entry(unsigned gid) const;
    // The analyser's class of gid driven from fanin; the answers for the
    // last fanins asked are remembered beside the class (see
    // CLASS_CACHE_STRIDE).
    FDI_RDE_LOCAL int fanin_pti_wire_class(unsigned gid, unsigned fanin, std::uint32_t* entry) const;
    // The class word of a class-cache entry (0: none or not asked).
    static std::uint32_t class_word(const std::uint32_t* entry) {
        return entry == nullptr
                   ? 0u
                   : std::atomic_ref<std::uint32_t>(*const_cast<std::uint32_t*>(entry)).load(std::memory_order_relaxed);
    }
    // Whether gid's element is a wire multiplexer, from its class word (see
    // class_word) when it has one.
    FDI_RDE_LOCAL bool is_wire_mux_gid(unsigned gid, std::uint32_t word) const;

    const FDI_TIMING_MODEL_BODY* m_body = nullptr;
    bool m_get_delay_debug = false;
    void* m_routing_annotator = nullptr;
    std::shared_ptr<FDI_FAMILY_INFO> m_fdi_family_info;
    WIRECLASS_HASH m_wireclass_hash;
    mutable std::array<std::vector<int>, 2> m_scaling_type_wireclasses;
    mutable std::array<std::once_flag, 2> m_scaling_type_once;
    mutable std::array<std::atomic<bool>, 2> m_scaling_type_ready{};
    // The sample classes of a route type in the hash's order.
    std::vector<int> scaling_sample_classes(int route_type) const;
    KTL_HASH_LITE<DEV_ELEMENT_ENUM, FDI_DELAY> m_element_delay_hash;
    KTL_HASH_LITE<DEV_ELEMENT_ENUM, std::vector<float>> m_element_positional_delay_hash;
    std::vector<const WIRECLASS_KEY*> m_fdi_wireclass_keys;
    std::vector<int> m_fdi_to_pti_wireclass_map;
    int m_wireclass_count = 0;
    KTL_HASH_LITE<DEV_ELEMENT_ENUM, FDI_DELAY> m_avg_fanout_delays;
    KTL_HASH_LITE<FDI_ELEMENT_PAIR, FDI_DELAY, FDI_ELEMENT_PAIR::OPS> m_fanout_delays;
    KTL_HASH_LITE<FDI_ELEMENT_PAIR, FDI_DELAY, FDI_ELEMENT_PAIR::OPS> m_switch_delays;
    bool m_return_zero_for_bad_queries = true;
    bool m_driver_included_in_linear_delay = true;
    bool m_compute_scaling_factors_on_the_fly = false;
    // The path delays ask for the class of each element of a path several
    // times: each answer is kept (see class_cache_entry); racing first
    // askers store the same value. The words are zero pages of the system
    // until first written (nothing is cleared at construction; a heap block
    // of this size would be cleared whenever the allocator reuses freed
    // room) and are read and written through std::atomic_ref.
    struct CLASS_CACHE_UNMAP {
        std::size_t bytes;  // value-initialized with the pointer: 0
        void operator()(std::uint32_t* words) const;
    };
    std::unique_ptr<std::uint32_t[], CLASS_CACHE_UNMAP> m_class_cache;
    std::size_t m_class_cache_size = 0;
    const void* m_class_cache_analyser = nullptr;
    // The flat tables of the routing graph (fdi_query_tables.h), without
    // the body's classes: a query finds an edge's fanout index in them.
    FDI_QUERY_TABLES_CACHE m_query_tables;
    const std::vector<int> m_no_classes;
    // The switch delays of class_switch_delay that need no gid answer, kept
    // per (source class, fanout index, destination class, the analyser's
    // class of the destination from the source): an open table of packed
    // keys (0: free), written under the mutex and read without it; a full
    // table keeps nothing more. The answers are those of the analyser the
    // class cache follows and are used only while it is installed.
    struct KEPT_SWITCH_DELAYS {
        static constexpr std::size_t SIZE = std::size_t{1} << 14;
        // A place holds the key (read and written through std::atomic_ref)
        // and its answer beside it, so that a hit reads one place. The
        // places are zero pages of the system until first written: a new
        // estimator neither clears nor fills them.
        struct PLACE {
            std::uint64_t key;
            float delay[FDI_DELAY::NUM_VALUES];
        };
        KEPT_SWITCH_DELAYS();
        ~KEPT_SWITCH_DELAYS();
        KEPT_SWITCH_DELAYS(const KEPT_SWITCH_DELAYS&) = delete;
        KEPT_SWITCH_DELAYS& operator=(const KEPT_SWITCH_DELAYS&) = delete;
        PLACE* places = nullptr;
        std::mutex mutex;
        std::size_t used = 0;
        static std::size_t place(std::uint64_t key) {
            return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 50);
        }
        // Whether `key` is kept; its answer is then copied to `out`.
        FDI_RDE_LOCAL bool find(std::uint64_t key, FDI_DELAY& out) const;
        void keep(std::uint64_t key, const FDI_DELAY& delay);
    };
    mutable KEPT_SWITCH_DELAYS m_kept_switch_delays;
};

// The acquisition counters of the switch-delay queries, in the order the
// destructor prints them (0 .. 9); 0 for any other index.
std::uint32_t fdi_rde_acquisition_counter(int i);

// The picosecond value of a delay float (the sentinel -3e38 gives
// -2147483647).
int fdi_rde_to_ps(float v);

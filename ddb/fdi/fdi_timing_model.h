// The family timing model: the routing delays of one device family at one
// speed grade and timing corner, and the interface through which every
// routing-delay question is asked.
//
// Model
// -----
// FDI_TIMING_MODEL is abstract. Its derived classes are the table store
// filled by the sampling process and read back from storage
// (FDI_TIMING_MODEL_BODY, fdi_timing_model_body.h), a fake model with fixed
// delays and the routing delay estimator that wraps a body. Programs hold a
// model as a pointer to a constant FDI_TIMING_MODEL and call its constant
// virtual operations; a model is built and filled in one thread and only
// read afterwards, by any number of threads.
//
// Every virtual operation has one of four base behaviours: none (the derived
// class defines it), an internal error (the operation is not defined for
// that kind of model: the "IE" forms of fdi_sys.h), a fixed default, or a
// small computation through other virtual operations (get_delay_to_fanout,
// get_driver_and_wire_delay, get_switch_key). The switch query between two
// gids of a routing path, asked millions of times by a router, is the one
// non-virtual front: it reads the switch deltas a model has installed
// (a body does once it has made them) inline in the caller and asks the
// model's compute_gid_to_gid_delta for every other case.
//
// Every model owns the parasitic routing-delay corner of its timing corner
// (m_dspf_delay_corner), empty until load_dspf_data attaches it; the
// per-fanout switch delays of the routing-delay data (get_trd_switch_delays)
// and the redundancy-tax adjustments (get_shared_adjustments) come from it.
//
// Delays are FDI_DELAY values in seconds; s_zero_delay (all 0) and
// s_invalid_delay (all 1e30, missing) are the two shared answers.
//
//     const FDI_TIMING_MODEL& model = ...;
//     FDI_PATH path;
//     path << src_gid << dst_gid;
//     FDI_DELAY d = model.get_delay(path);
//     if (d.is_missing()) ...
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "ddb/dspf/dspf_delay_corner.h"
#include "ddb/fdi/fdi_check.h"
#include "ddb/fdi/fdi_query_tables.h"
#include "ddb/fdi/fdi_types.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/msg/msg_debug.h"
#include "platform/pdb/pdb_object.h"
#include "platform/pdb/pdb_thunk.h"
#include "tsm/tdb/tapi_timing_edge_delays.h"
#include "tsm/tdb/tdb_timing_model.h"

class FDI_TIMING_MODEL : public PDB_VIRTUAL_OBJECT {
  public:
    FDI_TIMING_MODEL();
    ~FDI_TIMING_MODEL() override;
    FDI_TIMING_MODEL(const FDI_TIMING_MODEL&) = delete;
    FDI_TIMING_MODEL& operator=(const FDI_TIMING_MODEL&) = delete;

    // Persistence of the base part: nothing of it is stored.
    void serialize(PDB_SEGMENT& segment) override;
    const PDB_VIRTUAL_THUNK_INFO* pdb_thunk_info() const override;
    const void* pdb_this_ptr() const override { return this; }
    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment);
    static const PDB_ABSTRACT_CLASS_THUNK<FDI_TIMING_MODEL> s_thunk;

    virtual bool is_delay_estimator_loaded() const { return false; }
    virtual bool write_to_file(const std::string& path) const;
    virtual bool operator==(const FDI_TIMING_MODEL& other) const;
    virtual FDI_DELAY get_delay(const FDI_PATH& path) const = 0;
    virtual FDI_DELAY get_special_columns_delta(SPECIAL_COLUMN_WIRES wires,
                                                SPECIAL_COLUMN_WIRES_DELAY_OPTIONS option) const;
    virtual FDI_DELAY get_typical_special_columns_delay(SPECIAL_COLUMN_WIRES wires,
                                                        SPECIAL_COLUMN_WIRES_DELAY_OPTIONS option, bool placer) const;
    virtual FDI_DELAY get_typical_special_column_buffer_intrinsic_delay(
        SPECIAL_COLUMN_WIRES wires, SPECIAL_COLUMN_WIRES_DELAY_OPTIONS option) const;
    virtual FDI_DELAY get_typical_delay(const FDI_WIRE_DESCRIPTION& wire, const FDI_WIRE_DESCRIPTION& other) const = 0;
    // The switch delay of the edge from `from` to `to`; `fanin`, when not
    // 0xFFFFFFFF, is the element before `from` (it selects the source's
    // direction). A model that has installed its tabled switch deltas
    // (set_tabled_switches) answers the common case here, inline in the
    // caller's loop; every other case is the model's compute_gid_to_gid_delta.
    FDI_DELAY get_gid_to_gid_delta(unsigned from, unsigned to, unsigned fanin, unsigned unused, bool flag) const {
        if (const FDI_TABLED_DELTAS* deltas = m_tabled_switches.load(std::memory_order_acquire); deltas != nullptr) {
            if (const FDI_DELAY* whole = deltas->whole_delay(from, to, fanin, m_shared_adjustments_enabled);
                whole != nullptr)
                return *whole;
        }
        return compute_gid_to_gid_delta(from, to, fanin, unused, flag);
    }
    virtual FDI_DELAY get_gid_to_gid_delta(unsigned from, unsigned to, int direction_index) const;
    virtual FDI_CELL_DELAY get_cell_delay(FDI_CELL_DELAY_TYPE type, FDI_CELL_DELAY_SUBTYPE subtype) const = 0;
    virtual CDB_UNATENESS_ENUM get_unateness(int wcid) const;
    virtual void dump_wire_debug_details(std::stringstream& out, unsigned gid, bool flag) const;
    virtual void dump_wireclass_list_of_gid(std::stringstream& out, int wcid) const;
    virtual void dump_wire_fragging_wireclass_list_of_gid(std::stringstream& out, int wcid) const;
    virtual std::vector<unsigned> dump_wireclass_list_of_gid_into_vector(int wcid) const;
    virtual int get_wire_fragging_wireclass_id(unsigned gid) const;
    virtual std::string get_wc_string(int wcid) const;

    // Setters of the sampling process (the body's, fdi_timing_model_body.h).
    virtual void set_linear_delay(int wcid, CDB_PWR_TILE_SETTING_ENUM power, const FDI_TAPI_DELAY& delay);
    virtual void set_switch_delay(const FDI_SWITCH_ID& id, CDB_PWR_TILE_SETTING_ENUM power, int src_wcid, int dst_wcid,
                                  int src_wf_wcid, int dst_wf_wcid, int sample_count, int load_position,
                                  int dst_load_position, const FDI_TAPI_DELAY& delay, unsigned src_gid,
                                  unsigned dst_gid, DEV_DIRECTION_ENUM src_direction, DEV_DIRECTION_ENUM dst_direction);
    virtual void set_unateness(int wcid, CDB_UNATENESS_ENUM unateness);
    virtual void set_positional_delay(DEV_ELEMENT_ENUM kind, int position, const FDI_TAPI_DELAY& delay);
    virtual void set_positional_delay_per_wc(int wcid, int position, const FDI_TAPI_DELAY& delay);
    virtual void set_positional_delay_per_wf_wc(int wf_wcid, int position, const FDI_TAPI_DELAY& delay,
                                                DEV_DIRECTION_ENUM direction);
    virtual void set_fanout_delay(DEV_ELEMENT_ENUM from, DEV_ELEMENT_ENUM to, CDB_PWR_TILE_SETTING_ENUM power,
                                  const FDI_TAPI_DELAY& delay);
    virtual void set_cell_delay(FDI_CELL_DELAY_TYPE type, FDI_CELL_DELAY_SUBTYPE subtype,
                                CDB_PWR_TILE_SETTING_ENUM power, const TAPI_TIMING_EDGE_DELAYS& delays,
                                CDB_UNATENESS_ENUM unateness);
    virtual void add_scaling_ratio(DYGR_FITTER_DELAY_INFO::SCALING_FACTOR_ROUTE_TYPE route_type,
                                   CDB_PWR_TILE_SETTING_ENUM power, const FDI_TAPI_DELAY& delay, int index);
    virtual void set_scaling_ratio_count(DYGR_FITTER_DELAY_INFO::SCALING_FACTOR_ROUTE_TYPE route_type, int count);
    virtual FDI_TAPI_DELAY compute_scaling_factors(const FDI_TIMING_MODEL* reference, FDI_DELAY::EDGE edge,
                                                   DYGR_FITTER_DELAY_INFO::SCALING_FACTOR_ROUTE_TYPE route_type,
                                                   CDB_PWR_TILE_SETTING_ENUM power) const;
    virtual void set_ddb_is_fully_sampled();
    virtual bool is_ddb_fully_sampled() const;
    virtual void finalize_data(bool flag);
    virtual void write_to_device_folder(DEV_DEVICE_ENUM device, dat_timing_models kind, DEV_TIMING_MODEL_ENUM corner,
                                        const std::string& text) const;
    virtual void dump_data_to_debug_file(const std::string& suffix) const;
    virtual bool is_fake_model() const { return false; }

    // The delay of the gid's wire class (get_wire_class_delay of
    // get_wire_class_for_gid); the second argument is not used.
    virtual FDI_DELAY get_driver_and_wire_delay(unsigned gid, unsigned unused) const;
    virtual FDI_DELAY get_wire_class_delay(int wcid) const;
    virtual int get_wire_class_for_gid(unsigned gid) const;
    virtual int get_max_wire_class_id() const;
    virtual FDI_DELAY get_re_to_re_switch_delay(DEV_ELEMENT_ENUM src, DEV_ELEMENT_ENUM dst) const;
    virtual std::vector<bool> get_wire_class_index_for_connection(DEV_ELEMENT_ENUM from, DEV_ELEMENT_ENUM to) const;
    virtual const std::vector<int>& get_lookahead_local_map() const;
    virtual const std::vector<float>& get_lookahead_local_data() const;
    virtual int get_fragging_ratios_interface(unsigned gid, unsigned to_gid,
                                              std::vector<std::vector<POSITION_FRAGGING_RATIOS>>& ratios,
                                              std::vector<DEV_DIRECTION_ENUM>& directions) const;
    // Does nothing: `delays` is left as it was.
    virtual void get_switch_delays(unsigned gid, std::vector<FDI_DELAY>& delays) const;
    virtual int get_switch_delays(unsigned gid, std::vector<std::vector<FDI_DELAY>>& delays,
                                  std::vector<DEV_DIRECTION_ENUM>& directions) const;
    virtual FDI_DELAY get_switch_delay(unsigned gid, int fanout_index, int direction_index, int option,
                                       const std::vector<short>* positions) const;
    virtual FDI_DELAY get_fanout_delay(DEV_ELEMENT_ENUM src, DEV_ELEMENT_ENUM dst) const;
    virtual const FDI_DELAY& get_element_delay(DEV_ELEMENT_ENUM kind) const;
    virtual FDI_DELAY get_avg_driver_delay(unsigned gid, unsigned fanout) const;
    virtual FDI_DELAY get_avg_driver_delay(int wcid) const;
    // Source class, destination class and driver into `key`; always true.
    virtual bool get_switch_key(std::tuple<int, int, short>& key, unsigned from_gid, unsigned to_gid, short driver,
                                unsigned unused) const;
    // The driver and wire delay of the source plus the gid-to-gid delta into
    // the fanout; a missing wire delay comes back unchanged.
    virtual FDI_DELAY get_delay_to_fanout(unsigned src_gid, unsigned fanout_gid) const;
    virtual const FDI_DELAY& get_scaling_factor_delay(DYGR_FITTER_DELAY_INFO::SCALING_FACTOR_ROUTE_TYPE route_type,
                                                      int index) const;
    virtual int get_num_scaling_factor_delays(DYGR_FITTER_DELAY_INFO::SCALING_FACTOR_ROUTE_TYPE route_type) const;
    virtual void describe_wire_class_for_vpr(int wcid, DEV_ELEMENT_ENUM* wire_type, short* driver_type, short* length,
                                             float* rc, int* index) const;
    virtual const FDI_DELAY& get_wcid_based_switch_delay(int from_wcid, int to_wcid) const;
    virtual FDI_DELAY get_average_fanout_delay(DEV_ELEMENT_ENUM kind) const;
    virtual FDI_DELAY get_fanout_delay(unsigned src_gid, unsigned fanout_gid) const;
    virtual const FDI_DELAY& get_driver_switch_delay(DEV_ROUTING_SWITCH_ENUM driver) const;
    virtual const FDI_WIRE_CLASSIFICATION& get_wireclass_info(int wcid) const;
    virtual bool get_connecting_switch(int from_wcid, int to_wcid, FDI_SWITCH_ID* key) const;
    virtual const char* get_fdi_ddb_key() const;

    // Binds the model to the current device's die and routing graph
    // (internal errors "m_die_info", "m_route_info").
    void init_device_ptrs();
    // The redundancy-tax adjustment of the fanout edge into values 0..3 of
    // `delay`, in seconds; false, `delay` untouched, when the adjustments are
    // off or the edge has no redundancy-tax data.
    bool get_shared_adjustments(FDI_DELAY& delay, unsigned gid, int fanout_index) const;

    // Routing-delay data of the model's corner.
    bool load_dspf_data(DEV_SPEED_ENUM speed, dat_timing_models kind, DEV_TIMING_MODEL_ENUM corner);
    bool get_trd_switch_delays(unsigned gid, std::vector<FDI_DELAY>& result) const;
    FDI_DELAY get_fdi_delay_from_dspf_or_autofill(unsigned gid, int fanout_index, bool assert_on_missing,
                                                  DSPF_DATA_MODE mode) const;

    // ---------------------------------------------------------------- the loader (fdi_timing_model_loader.cpp)
    // The model of (device, kind, corner) from the process-wide cache, loaded
    // from the device folder when no consumer holds it. `real_model` and
    // `fully_sampled` (may be null) receive !is_fake_model() and
    // is_ddb_fully_sampled(); `persist` keeps the model loaded without
    // consumers; `ddb_load_only` asks for the plain body.
    static std::shared_ptr<const FDI_TIMING_MODEL> get_timing_model(DEV_DEVICE_ENUM device,
                                                                    dat_timing_models timing_model_type,
                                                                    DEV_TIMING_MODEL_ENUM operating_conditions,
                                                                    bool* real_model, bool* fully_sampled, bool persist,
                                                                    bool async, bool ddb_load_only);
    // One load from the device folder, owned by the caller.
    static FDI_TIMING_MODEL* load_timing_model(DEV_DEVICE_ENUM device, dat_timing_models timing_model_type,
                                               DEV_TIMING_MODEL_ENUM operating_conditions, bool* real_model,
                                               bool* fully_sampled, bool ddb_load_only);
    // Drops the cache's persistent reference of a model (all models for
    // DEV_DEVICE_INVALID, kind -1 and DEV_TIMING_MODEL_INVALID).
    static void fdi_allow_timing_model_unload(DEV_DEVICE_ENUM device, dat_timing_models timing_model_type,
                                              DEV_TIMING_MODEL_ENUM operating_conditions, bool ddb_load_only,
                                              bool keep_default_corner);
    static bool is_fdi_loaded(bool* delay_estimator_loaded);
    static void preload_persistant_default_timing_model();
    // The device prefix and the corner suffix of a model file: the file is
    // prefix + suffix + ".ddb".
    static std::pair<std::string, std::string> get_fdi_file_details(DEV_DEVICE_ENUM device,
                                                                    dat_timing_models timing_model_type,
                                                                    DEV_TIMING_MODEL_ENUM timing_model, bool full_path,
                                                                    const char* suffix);
    static bool is_delay_estimator_enabled();
    // The body itself, or a new estimator that owns it.
    static FDI_TIMING_MODEL* wrap_in_delay_estimator_interface(FDI_TIMING_MODEL_BODY* body, DEV_FAMILY_ENUM family,
                                                               DEV_SPEED_ENUM speed, dat_timing_models kind,
                                                               DEV_TIMING_MODEL_ENUM corner, bool force_full);
    static FDI_TIMING_MODEL_BODY* construct_timing_model(
        const std::vector<FDI_WIRE_CLASSIFICATION>& wire_classes, const std::vector<int>& gid_to_wc,
        const std::vector<FDI_WIRE_FRAGGING_CLASSIFICATION>& wire_fragging_classes,
        const std::vector<int>& gid_to_wf_wc, dat_timing_models kind);
    // Prefetch on a TBB task (setting fdi_allow_async_loading, read at load).
    static void get_timing_model_async(DEV_DEVICE_ENUM device, dat_timing_models timing_model_type,
                                       DEV_TIMING_MODEL_ENUM operating_conditions, bool ddb_load_only, bool persist);
    static void wait_for_timing_model_async_loads(DEV_DEVICE_ENUM device, dat_timing_models timing_model_type,
                                                  DEV_TIMING_MODEL_ENUM operating_conditions, bool ddb_load_only);
    static FDI_TIMING_MODEL* load_fake_timing_model(DEV_DEVICE_ENUM device, dat_timing_models kind,
                                                    DEV_TIMING_MODEL_ENUM corner);
    // A model file named by the caller (fdi_serialization.cpp): a name ending
    // in ".ddb" is the project-database form, any other the binary form.
    // Null when the file cannot be used; `build` (may be null) receives the
    // build text of a binary file.
    static FDI_TIMING_MODEL* load_timing_model_from_file(const char* file_name, std::string* build);
    // True; a key (41 bytes) other than this build's is an internal error
    // unless fdi_ddb_bypass_key_check (default on) lets it pass.
    bool check_fdi_ddb_key(const char* key) const;

    static const FDI_DELAY s_zero_delay;
    static const FDI_DELAY s_invalid_delay;
    static std::atomic<std::uint32_t> trd_delay_hit_count;
    static std::atomic<std::uint32_t> trd_delay_miss_count;

    const DYGR_DIE_INFO* m_die_info = nullptr;
    const DYGR_ROUTE_INFO* m_route_info = nullptr;
    DSPF_DELAY_CORNER m_dspf_delay_corner;
    bool m_shared_adjustments_enabled = false;
    bool m_trd_delays_enabled = false;
    bool m_dspf_autofill_trait = false;
    bool m_check_trd_acquisition = false;

  protected:
    // What get_gid_to_gid_delta answers past the installed deltas.
    virtual FDI_DELAY compute_gid_to_gid_delta(unsigned from, unsigned to, unsigned fanin, unsigned unused,
                                               bool flag) const;
    // The deltas get_gid_to_gid_delta reads before it asks the model (null:
    // none). A model installs them once they exist, for the settings they
    // name, and removes them before it changes or drops them; not while
    // another thread queries the model.
    void set_tabled_switches(const FDI_TABLED_DELTAS* deltas) const {
        m_tabled_switches.store(deltas, std::memory_order_release);
    }

  private:
    mutable std::atomic<const FDI_TABLED_DELTAS*> m_tabled_switches{nullptr};
};

// The workaround banner of a query, once per process per call site.
#define FDI_HACK_BANNER(tracking_case, description) \
    MSG_HACK_WARNING(FDI_MODULE_TAG, FDI_SOURCE_UNIT, "fdi", (tracking_case), (description))

// The timing-model interface's base part: its internal-error bodies, the
// operations computed through other virtual operations, the device binding,
// the shared adjustments and the routing-delay data of the model's corner.
#include "ddb/fdi/fdi_timing_model.h"

#include <cstdio>
#include <mutex>

#include "ddb/dspf/dspf_delay_corner_manager.h"
#include "ddb/fdi/fdi_sys.h"
#include "platform/cfg/cfg.h"
#include "platform/dev/dev_family_manager.h"
#include "platform/dev/dev_operating_conditions.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg_vdebug_impl.h"

// Supplies the base behaviour behind each timing model. Most operations here end in an internal
// error until a derived model defines them, while a few are built from other operations or return
// a neutral value. load_dspf_data picks the corner for the current device and sets the flags that
// get_trd_switch_delays and get_shared_adjustments test before they touch m_dspf_delay_corner.
// init_device_ptrs supplies the route info that turns a gid into its element and fanout count.
// Table values are in picoseconds and are scaled to seconds on the way out.
#define FDI_SOURCE_UNIT "ddb/fdi/fdi_timing_model"

namespace {
MEM_INITIALIZER s_mem_initializer("FDI_DATA");
}  // namespace

// Both counters are static, so they add up over all models in the process. Being atomic, they can
// be raised from the const get_trd_switch_delays on several threads without losing counts.
std::atomic<std::uint32_t> FDI_TIMING_MODEL::trd_delay_hit_count{0};
std::atomic<std::uint32_t> FDI_TIMING_MODEL::trd_delay_miss_count{0};

FDI_TIMING_MODEL::FDI_TIMING_MODEL() = default;

FDI_TIMING_MODEL::~FDI_TIMING_MODEL() {
    // The setting is read once, when the first model is destroyed; a later change to it has no
    // effect on this message.
    static const bool s_loader_debug = cfg_is_on("fdi_get_timing_model_loader_debug", false);
    if (s_loader_debug) msg_vdebug_impl(MSG_D_LEVEL_2, "FDI_TIMING_MODEL d_tor");
    // The printed totals are those of the whole process, not of this one object, so with several
    // checked models each destructor prints a running sum.
    if (m_check_trd_acquisition)
        msg_vdebug_impl(MSG_D_LEVEL_2, "get_trd_switch_delays obtained %d delays & missed %d delays",
                        static_cast<int>(trd_delay_hit_count.load()), static_cast<int>(trd_delay_miss_count.load()));
}

// ---------------------------------------------------------------- the internal-error bodies
bool FDI_TIMING_MODEL::write_to_file(const std::string&) const { fdi_not_defined_a("write_to_file"); }
// Comparing two models through the base raises an internal error and does not yield false, so a
// derived model must define equality before it can be compared.
bool FDI_TIMING_MODEL::operator==(const FDI_TIMING_MODEL&) const {
    fdi_not_defined_text("== Not defined on FDI_TIMING_MODEL derived class");
}
// The value-returning bodies need no return statement because the fdi_not_defined helpers are
// declared noreturn. A helper that could return would make these bodies undefined behaviour.
FDI_DELAY FDI_TIMING_MODEL::get_special_columns_delta(SPECIAL_COLUMN_WIRES, SPECIAL_COLUMN_WIRES_DELAY_OPTIONS) const {
    fdi_not_defined_a("get_special_columns_delta");
}
FDI_DELAY FDI_TIMING_MODEL::get_typical_special_columns_delay(SPECIAL_COLUMN_WIRES, SPECIAL_COLUMN_WIRES_DELAY_OPTIONS,
                                                              bool) const {
    fdi_not_defined_a("get_typical_special_columns_delay");
}
FDI_DELAY FDI_TIMING_MODEL::get_typical_special_column_buffer_intrinsic_delay(
    SPECIAL_COLUMN_WIRES, SPECIAL_COLUMN_WIRES_DELAY_OPTIONS) const {
    fdi_not_defined_a("get_typical_special_column_buffer_intrinsic_delay");
}
FDI_DELAY FDI_TIMING_MODEL::compute_gid_to_gid_delta(unsigned, unsigned, unsigned, unsigned, bool) const {
    fdi_not_defined_a("get_gid_to_gid_delta");
}
FDI_DELAY FDI_TIMING_MODEL::get_gid_to_gid_delta(unsigned, unsigned, int) const {
    fdi_not_defined_a("get_gid_to_gid_delta");
}
CDB_UNATENESS_ENUM FDI_TIMING_MODEL::get_unateness(int) const { fdi_not_defined_a("get_unateness"); }
void FDI_TIMING_MODEL::dump_wire_debug_details(std::stringstream&, unsigned, bool) const {
    fdi_not_defined_a("dump_wire_debug_details");
}
void FDI_TIMING_MODEL::dump_wireclass_list_of_gid(std::stringstream&, int) const {
    fdi_not_defined_a("dump_wireclass_list_of_gid");
}
void FDI_TIMING_MODEL::dump_wire_fragging_wireclass_list_of_gid(std::stringstream&, int) const {
    fdi_not_defined_a("dump_wire_fragging_wireclass_list_of_gid");
}
std::vector<unsigned> FDI_TIMING_MODEL::dump_wireclass_list_of_gid_into_vector(int) const {
    fdi_not_defined_a("dump_wireclass_list_of_gid_into_vector");
}
int FDI_TIMING_MODEL::get_wire_fragging_wireclass_id(unsigned) const {
    fdi_not_defined_a("get_wire_fragging_wireclass_id");
}
std::string FDI_TIMING_MODEL::get_wc_string(int) const { fdi_not_defined_a("get_wc_string"); }

// The setters from here on fail loudly and do not ignore the data, so a builder that fills a model
// lacking the operation stops at the first value it tries to store.
void FDI_TIMING_MODEL::set_linear_delay(int, CDB_PWR_TILE_SETTING_ENUM, const FDI_TAPI_DELAY&) {
    fdi_not_defined_text("set_linear_delay on FDI_TIMING_MODEL derived class is not defined");
}
void FDI_TIMING_MODEL::set_switch_delay(const FDI_SWITCH_ID&, CDB_PWR_TILE_SETTING_ENUM, int, int, int, int, int, int,
                                        int, const FDI_TAPI_DELAY&, unsigned, unsigned, DEV_DIRECTION_ENUM,
                                        DEV_DIRECTION_ENUM) {
    fdi_not_defined_text("set_switch_delay on FDI_TIMING_MODEL derived class is not defined");
}
void FDI_TIMING_MODEL::set_unateness(int, CDB_UNATENESS_ENUM) {
    fdi_not_defined_text("set_unateness on FDI_TIMING_MODEL derived class is not defined");
}
void FDI_TIMING_MODEL::set_positional_delay(DEV_ELEMENT_ENUM, int, const FDI_TAPI_DELAY&) {
    fdi_not_defined_text("set_positional_delay on FDI_TIMING_MODEL derived class is not defined");
}
void FDI_TIMING_MODEL::set_positional_delay_per_wc(int, int, const FDI_TAPI_DELAY&) {
    fdi_not_defined_text("set_positional_delay_per_wc on FDI_TIMING_MODEL derived class is not defined");
}
void FDI_TIMING_MODEL::set_positional_delay_per_wf_wc(int, int, const FDI_TAPI_DELAY&, DEV_DIRECTION_ENUM) {
    fdi_not_defined_text("set_positional_delay_per_wf_wc on FDI_TIMING_MODEL derived class is not defined");
}
void FDI_TIMING_MODEL::set_fanout_delay(DEV_ELEMENT_ENUM, DEV_ELEMENT_ENUM, CDB_PWR_TILE_SETTING_ENUM,
                                        const FDI_TAPI_DELAY&) {
    fdi_not_defined_text("set_fanout_delay on FDI_TIMING_MODEL derived class is not defined");
}
void FDI_TIMING_MODEL::set_cell_delay(FDI_CELL_DELAY_TYPE, FDI_CELL_DELAY_SUBTYPE, CDB_PWR_TILE_SETTING_ENUM,
                                      const TAPI_TIMING_EDGE_DELAYS&, CDB_UNATENESS_ENUM) {
    fdi_not_defined_text("set_cell_delay on FDI_TIMING_MODEL derived class is not defined");
}
void FDI_TIMING_MODEL::add_scaling_ratio(DYGR_FITTER_DELAY_INFO::SCALING_FACTOR_ROUTE_TYPE, CDB_PWR_TILE_SETTING_ENUM,
                                         const FDI_TAPI_DELAY&, int) {
    fdi_not_defined_text("add_scaling_ratio on FDI_TIMING_MODEL derived class is not defined");
}
void FDI_TIMING_MODEL::set_scaling_ratio_count(DYGR_FITTER_DELAY_INFO::SCALING_FACTOR_ROUTE_TYPE, int) {
    fdi_not_defined_text("set_scaling_ratio_count on FDI_TIMING_MODEL derived class is not defined");
}
FDI_TAPI_DELAY FDI_TIMING_MODEL::compute_scaling_factors(const FDI_TIMING_MODEL*, FDI_DELAY::EDGE,
                                                         DYGR_FITTER_DELAY_INFO::SCALING_FACTOR_ROUTE_TYPE,
                                                         CDB_PWR_TILE_SETTING_ENUM) const {
    fdi_not_defined_text("compute_scaling_factors on FDI_TIMING_MODEL derived class is not defined");
}
void FDI_TIMING_MODEL::set_ddb_is_fully_sampled() {
    fdi_not_defined_text("set_ddb_is_fully_sampled on FDI_TIMING_MODEL derived class is not defined");
}
bool FDI_TIMING_MODEL::is_ddb_fully_sampled() const {
    fdi_not_defined_text("is_ddb_fully_sampled on FDI_TIMING_MODEL derived class is not defined");
}
void FDI_TIMING_MODEL::finalize_data(bool) {
    fdi_not_defined_text("finalize_data on FDI_TIMING_MODEL derived class is not defined");
}
void FDI_TIMING_MODEL::write_to_device_folder(DEV_DEVICE_ENUM, dat_timing_models, DEV_TIMING_MODEL_ENUM,
                                              const std::string&) const {
    fdi_not_defined_text("write_to_device_folder on FDI_TIMING_MODEL derived class  is not defined");
}
void FDI_TIMING_MODEL::dump_data_to_debug_file(const std::string&) const {
    fdi_not_defined_text("dump_data_to_debug_file on FDI_TIMING_MODEL derived class is not defined");
}

// get_driver_and_wire_delay calls this operation and get_wire_class_for_gid. A derived model has
// to define both, or override get_driver_and_wire_delay itself, before that delay or
// get_delay_to_fanout can be used.
FDI_DELAY FDI_TIMING_MODEL::get_wire_class_delay(int) const { fdi_not_defined_a("get_wire_class_delay"); }
int FDI_TIMING_MODEL::get_wire_class_for_gid(unsigned) const { fdi_not_defined_a("get_wire_class_for_gid"); }
int FDI_TIMING_MODEL::get_max_wire_class_id() const { fdi_not_defined_text("get_max_wire_class_id not defined"); }
FDI_DELAY FDI_TIMING_MODEL::get_re_to_re_switch_delay(DEV_ELEMENT_ENUM, DEV_ELEMENT_ENUM) const {
    fdi_not_defined_a("get_re_to_re_switch_delay");
}
std::vector<bool> FDI_TIMING_MODEL::get_wire_class_index_for_connection(DEV_ELEMENT_ENUM, DEV_ELEMENT_ENUM) const {
    fdi_not_defined_a("get_wire_class_index_for_connection");
}
// The reference-returning operations rely on the noreturn helper as well: no placeholder object
// exists here for a caller to bind to.
const std::vector<int>& FDI_TIMING_MODEL::get_lookahead_local_map() const {
    fdi_not_defined_a("get_lookahead_local_map");
}
const std::vector<float>& FDI_TIMING_MODEL::get_lookahead_local_data() const {
    fdi_not_defined_a("get_lookahead_local_data");
}
int FDI_TIMING_MODEL::get_fragging_ratios_interface(unsigned, unsigned,
                                                    std::vector<std::vector<POSITION_FRAGGING_RATIOS>>&,
                                                    std::vector<DEV_DIRECTION_ENUM>&) const {
    fdi_not_defined_a("get_fragging_ratios_interface");
}
// Unlike the three-argument overload below, this one does nothing and raises no error. The
// caller's vector keeps its size and contents, so a caller cannot take the return as proof that
// delays were filled in.
void FDI_TIMING_MODEL::get_switch_delays(unsigned, std::vector<FDI_DELAY>&) const {}
int FDI_TIMING_MODEL::get_switch_delays(unsigned, std::vector<std::vector<FDI_DELAY>>&,
                                        std::vector<DEV_DIRECTION_ENUM>&) const {
    fdi_not_defined_a("get_switch_delays");
}
// get_trd_switch_delays falls back to this operation for outputs of kind 310 that have no table
// data, so a model that loads a corner for such elements must define it.
FDI_DELAY FDI_TIMING_MODEL::get_switch_delay(unsigned, int, int, int, const std::vector<short>*) const {
    fdi_not_defined_a("get_switch_delay");
}
FDI_DELAY FDI_TIMING_MODEL::get_fanout_delay(DEV_ELEMENT_ENUM, DEV_ELEMENT_ENUM) const {
    fdi_not_defined_a("get_fanout_delay");
}
const FDI_DELAY& FDI_TIMING_MODEL::get_element_delay(DEV_ELEMENT_ENUM) const { fdi_not_defined_a("get_element_delay"); }
// Both average-driver overloads answer with the zero delay and do not fail, so a model without
// this data can still be summed over; the result then just carries no driver part.
FDI_DELAY FDI_TIMING_MODEL::get_avg_driver_delay(unsigned, unsigned) const { return s_zero_delay; }
FDI_DELAY FDI_TIMING_MODEL::get_avg_driver_delay(int) const { return s_zero_delay; }
const FDI_DELAY& FDI_TIMING_MODEL::get_scaling_factor_delay(DYGR_FITTER_DELAY_INFO::SCALING_FACTOR_ROUTE_TYPE,
                                                            int) const {
    fdi_not_defined_a("get_scaling_factor_delay");
}
int FDI_TIMING_MODEL::get_num_scaling_factor_delays(DYGR_FITTER_DELAY_INFO::SCALING_FACTOR_ROUTE_TYPE) const {
    fdi_not_defined_a("get_num_scaling_factor_delays");
}
void FDI_TIMING_MODEL::describe_wire_class_for_vpr(int, DEV_ELEMENT_ENUM*, short*, short*, float*, int*) const {
    fdi_not_defined_a("describe_wire_class_for_vpr");
}
const FDI_DELAY& FDI_TIMING_MODEL::get_wcid_based_switch_delay(int, int) const {
    fdi_not_defined_a("get_wcid_based_switch_delay");
}
FDI_DELAY FDI_TIMING_MODEL::get_average_fanout_delay(DEV_ELEMENT_ENUM) const {
    fdi_not_defined_a("get_average_fanout_delay");
}
FDI_DELAY FDI_TIMING_MODEL::get_fanout_delay(unsigned, unsigned) const { fdi_not_defined_a("get_fanout_delay"); }
const FDI_DELAY& FDI_TIMING_MODEL::get_driver_switch_delay(DEV_ROUTING_SWITCH_ENUM) const {
    fdi_not_defined_a("get_driver_switch_delay");
}
const FDI_WIRE_CLASSIFICATION& FDI_TIMING_MODEL::get_wireclass_info(int) const {
    fdi_not_defined_a("get_wireclass_info");
}
bool FDI_TIMING_MODEL::get_connecting_switch(int, int, FDI_SWITCH_ID*) const {
    fdi_not_defined_a("get_connecting_switch");
}
const char* FDI_TIMING_MODEL::get_fdi_ddb_key() const { fdi_not_defined_text("get_fdi_ddb_key not defined"); }

// ---------------------------------------------------------------- computed through other operations
FDI_DELAY FDI_TIMING_MODEL::get_driver_and_wire_delay(unsigned gid, unsigned) const {
    // Goes from gid to wire class to delay, so two gids of the same class get the same result
    // here. The second argument is ignored in this base version.
    return get_wire_class_delay(get_wire_class_for_gid(gid));
}

FDI_DELAY FDI_TIMING_MODEL::get_delay_to_fanout(unsigned src_gid, unsigned fanout_gid) const {
    // The second argument is an all-ones filler for a parameter the base version ignores; an
    // override that reads it will receive this value.
    FDI_DELAY d = get_driver_and_wire_delay(src_gid, 0xFFFFFFFFu);
    // Slot 0 alone decides whether the delay is missing. The marker has to be returned untouched,
    // because adding the delta to it would give a number that callers could no longer recognise as
    // missing.
    if (d[0] == FDI_MISSING_DELAY_VALUE) return d;
    d += get_gid_to_gid_delta(src_gid, fanout_gid, 0xFFFFFFFFu, 0xFFFFFFFFu, true);
    return d;
}

bool FDI_TIMING_MODEL::get_switch_key(std::tuple<int, int, short>& key, unsigned from_gid, unsigned to_gid,
                                      short driver, unsigned) const {
    // The key holds the wire classes of both ends plus the driver, not the gids. Connections whose
    // ends share classes and driver therefore share one key: two different gids of class 7, each
    // driving class 9 with driver 0, both give (7, 9, 0).
    std::get<0>(key) = get_wire_class_for_gid(from_gid);
    std::get<1>(key) = get_wire_class_for_gid(to_gid);
    std::get<2>(key) = driver;
    // The base version has no failing case of its own; the return value matters only for overrides
    // that cannot form a key.
    return true;
}

// ---------------------------------------------------------------- the device and the corner
void FDI_TIMING_MODEL::init_device_ptrs() {
    msg_vdebug_impl(MSG_D_LEVEL_2, "[FDI_TIMING_MODEL] Initializing device pointers");
    // The pointers follow the device that is current at this moment. They are not refreshed by a
    // later device change, so this has to be called again after one.
    m_die_info = dygr_get_die_info(DMGR_UTILITY::get_current_device());
    // Checked before the next line dereferences it; the route info obtained from it gets its own
    // check for the same reason.
    FDI_CHECK(m_die_info != nullptr, "m_die_info");
    m_route_info = m_die_info->get_route_info();
    FDI_CHECK(m_route_info != nullptr, "m_route_info");
}

// Returns true only when it has written an adjustment. On false the caller's delay is left as it
// was, so it must not be read as an adjustment unless the caller set it beforehand.
bool FDI_TIMING_MODEL::get_shared_adjustments(FDI_DELAY& delay, unsigned gid, int fanout_index) const {
    if (!m_shared_adjustments_enabled) return false;
    const DSPF_DELAY redtax = m_dspf_delay_corner.get_redtax_by_dygr_index(gid, fanout_index, nullptr);
    // A record without data carries a sentinel maximum rise: no adjustment.
    const float max_rise = redtax.get_max_rise();
    // Two distinct sentinel values count as no data. The exact comparison works only while the
    // record holds these very float constants, so they must be tested before any scaling is
    // applied.
    if (max_rise == -3e38f || max_rise == -2.9e38f) return false;
    // The tables give picoseconds; a delay holds seconds.
    delay[0] = redtax.get_max_rise() * 1e-12f;
    // The slot order is max rise, max fall, min rise, min fall. A table value of 250 becomes
    // 2.5e-10 s. Only slots 0 to 3 are written here, while get_fdi_delay_from_dspf_or_autofill
    // also fills 4 to 7.
    delay[1] = redtax.get_max_fall() * 1e-12f;
    delay[2] = redtax.get_min_rise() * 1e-12f;
    delay[3] = redtax.get_min_fall() * 1e-12f;
    return true;
}

// Chooses the corner in steps: resolve the device, test its traits, translate the timing-model
// enum to voltage and temperature, then check and take the corner. Returns true only if a corner
// was loaded; the two enable flags are set on every path that returns.
bool FDI_TIMING_MODEL::load_dspf_data(DEV_SPEED_ENUM speed, dat_timing_models kind, DEV_TIMING_MODEL_ENUM corner) {
    // Both switches are static and so are read once, on the first load. Later loads in the same
    // process see the same values even if the settings change.
    static const bool s_enable_trd = cfg_is_on("fdi_enable_trd_delays", true);
    static const bool s_enable_shared = cfg_is_on("fdi_enable_shared_adjustments", true);
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    // A missing device or missing basic info gives the invalid enum here, so that the check
    // further down reports it and no null pointer is followed.
    const DEV_DEVICE_ENUM current = device != nullptr && device->get_basic_info() != nullptr
                                        ? device->get_basic_info()->get_device_enum()
                                        : DEV_DEVICE_INVALID;
    DEV_PART_MANAGER parts;
    // An invalid enum is passed through and not looked up in the part manager.
    const DEV_DEVICE_ENUM base = current == DEV_DEVICE_INVALID ? current : parts.get_base_device_of(current);
    // The traits are tested on the base device where there is one, and on the device itself
    // otherwise. The check that follows can therefore fail only if both are invalid.
    const DEV_DEVICE_ENUM dev_enum = base != DEV_DEVICE_INVALID ? base : current;
    FDI_CHECK(dev_enum != DEV_DEVICE_INVALID, "dev_enum != DEV_DEVICE_INVALID");

    bool result = false;
    if (s_enable_trd && parts.test_device_trait_of(dev_enum, DEV_DEVICE_TRAIT_USES_TIMING_ROUTING_DELAYS)) {
        // Set before the corner is known to exist, because the diagnostic output below prints this
        // state. The failing branch takes it back.
        m_trd_delays_enabled = true;
        // Needs both the setting and the device trait. This is still provisional: the loaded
        // corner must also support the RED_TAX mode.
        m_shared_adjustments_enabled =
            s_enable_shared &&
            parts.test_device_trait_of(dev_enum, DEV_DEVICE_TRAIT_USES_DETAILED_REDTAX_WITH_DSPF_ROUTING_MODELS);
        m_check_trd_acquisition = cfg_is_on("fdi_check_trd_acquisition", false);
        if (m_check_trd_acquisition)
            msg_vdebug_impl(MSG_D_LEVEL_2,
                            "Enabling DEBUG mode for get_trd_switch_delays - missing delays will be echoed.");
        m_dspf_autofill_trait = parts.test_device_trait_of(dev_enum, DEV_DEVICE_TRAIT_ROUTING_DELAY_AUTOFILL);
        DSPF_DELAY_CORNER_MANAGER* manager = DSPF_DELAY_CORNER_MANAGER::get_dspf_delay_corner_manager();
        DEV_VOLTAGE_ENUM voltage = DEV_VOLTAGE_INVALID;
        int temperature = 0;
        // Fills voltage and temperature from the timing-model enum. Together with speed and grade
        // revision they form the key used for both check_corner and get_corner, so the two calls
        // must be given the same four values.
        DEV_OPERATING_CONDITIONS().get_vt_from_timing_model_enum(corner, &voltage, &temperature);
        const DEV_GRADE_REVISION_ENUM revision = DMGR_UTILITY::get_grade_revision_enum_for_model(kind);
        // The check comes before get_corner because the result of get_corner is dereferenced at
        // once.
        if (!manager->check_corner(speed, voltage, temperature, revision)) {
            std::printf("Debug FDI_DATA: DEV_DEVICE_TRAIT_USES_DETAILED_REDTAX_WITH_DSPF_ROUTING_MODELS is %sabled\n",
                        m_shared_adjustments_enabled ? "en" : "dis");
            std::printf("Debug FDI_DATA: DEV_DEVICE_TRAIT_USES_TIMING_ROUTING_DELAYS is %sabled\n",
                        m_trd_delays_enabled ? "en" : "dis");
            // Flushed right away so that the trait state is already visible if the failure below
            // ends the run.
            std::fflush(stdout);
            // This setting is read afresh on each failed check, unlike the static switches above.
            if (!cfg_is_on("fdi_bypass_dspf_corner_check", false))
                FDI_FAIL(
                    "TRD check_corner failed - check traits and TRD data to confirm successful build and "
                    "configuration.To bypass this please use fdi_bypass_dspf_corner_check=on");
            // With the bypass on, both flags must be cleared: they are all that keeps
            // get_trd_switch_delays and get_shared_adjustments from querying a corner that was not
            // loaded. The result stays false.
            m_trd_delays_enabled = false;
            m_shared_adjustments_enabled = false;
            msg_vdebug_impl(MSG_D_LEVEL_2,
                            "fdi_bypass_dspf_corner_check detected - disabled TRD and shared adjustment (because "
                            "it's hopeless)");
        } else {
            m_dspf_delay_corner = std::move(*manager->get_corner(speed, voltage, temperature, revision));
            // This can only switch the adjustments off, never on. A corner without RED_TAX data
            // still counts as loaded, so the function returns true with routing delays on and
            // adjustments off.
            if (m_shared_adjustments_enabled)
                m_shared_adjustments_enabled = m_dspf_delay_corner.is_data_mode_supported(DSPF_DATA_MODE_RED_TAX);
            result = true;
        }
    } else {
        // Cleared explicitly so that flags left by an earlier successful load do not survive a
        // load for a device without the trait.
        m_trd_delays_enabled = false;
        m_shared_adjustments_enabled = false;
    }

    // The messages depend on the final flags, so they must come after all branches above. When the
    // flag is off, the setting is tested first to tell a user's choice from a missing trait or
    // corner.
    if (m_trd_delays_enabled)
        msg_vdebug_impl(MSG_D_LEVEL_2, "Loaded TRD delays and will use them in get_trd_switch_delays");
    else if (!s_enable_trd)
        msg_vdebug_impl(MSG_D_LEVEL_2, "TRD delays are not enabled - fdi_enable_trd_delays is off");
    else
        msg_vdebug_impl(MSG_D_LEVEL_2, "TRD delays are not supported - trait disabled or corner load failed");
    if (m_shared_adjustments_enabled)
        msg_vdebug_impl(MSG_D_LEVEL_2, "Loaded Shared Adjustment data (RED_TAX)");
    else if (s_enable_shared)
        msg_vdebug_impl(MSG_D_LEVEL_2,
                        "Shared Adjustments are disabled - trait is disabled, corner load failed or RED_TAX TRD mode "
                        "is not supported");
    else
        msg_vdebug_impl(MSG_D_LEVEL_2, "Shared Adjustments are disabled - fdi_enable_shared_adjustments is off");
    return result;
}

// Turns one table record into a delay, and never reports missing data to its caller: a record with
// a sentinel yields the fixed autofill value. Callers that need to detect a gap must test the data
// mode first, as get_trd_switch_delays does for several kinds.
FDI_DELAY FDI_TIMING_MODEL::get_fdi_delay_from_dspf_or_autofill(unsigned gid, int fanout_index, bool assert_on_missing,
                                                                DSPF_DATA_MODE mode) const {
    const DSPF_DELAY d =
        m_dspf_delay_corner.get_routing_delay_by_dygr_index(gid, fanout_index, assert_on_missing, mode);
    const float max_rise = d.get_max_rise();
    // Same two sentinels as in get_shared_adjustments, but here the answer is a substitute of
    // 1.23e-10 s, that is 123 ps, and not a refusal. Without this test the sentinel would be
    // scaled into a huge negative delay.
    if (max_rise == -3e38f || max_rise == -2.9e38f) {
        static const FDI_DELAY s_autofill(1.23e-10f);
        return s_autofill;
    }
    FDI_DELAY result;
    // The lookup takes no power argument, so both groups of four slots receive the same numbers. A
    // maximum rise of 80 ps is stored as 8e-11 in slot 0 and, for power 1, in slot 1 * 4 + 0 = 4.
    for (int power = 0; power < 2; ++power) {
        result[power * 4 + 0] = d.get_max_rise() * 1e-12f;
        result[power * 4 + 1] = d.get_max_fall() * 1e-12f;
        result[power * 4 + 2] = d.get_min_rise() * 1e-12f;
        result[power * 4 + 3] = d.get_min_fall() * 1e-12f;
    }
    return result;
}

namespace {
// Kinds whose fanouts all share the data mode of fanout 0. The gap at 318 between the two ranges
// is deliberate in effect: 318 is handled with 311 in the fixed-mode branch of
// get_trd_switch_delays, and adding it here would take it away from there.
bool is_one_mode_kind(int kind) {
    return kind == 301 || (kind >= 312 && kind <= 317) || (kind >= 319 && kind <= 322) || kind == 2465 || kind == 2466;
}
}  // namespace

// Fills one delay per fanout of the element, with the source chosen by its kind. The caller must
// size the vector to the fanout count beforehand. On true each entry has been written; on false
// none has been touched, so the caller can fill the vector by other means.
bool FDI_TIMING_MODEL::get_trd_switch_delays(unsigned gid, std::vector<FDI_DELAY>& result) const {
    static const bool s_echo = m_check_trd_acquisition;
    // Leaves before the size check, so a vector of the wrong size goes unnoticed while routing
    // delays are off.
    if (!m_trd_delays_enabled) return false;
    DYGR_ROUTE_INFO_SINGLETON_MANAGER::get_instance().check_active();
    // If the route info or the element is missing, the fanout count and the kind are both 0. The
    // vector must then be empty, and the last branch returns false.
    const DYGR_ROUTE_ELEMENT* re = m_route_info != nullptr ? m_route_info->get_route_element(gid) : nullptr;
    const unsigned num_fanouts = re != nullptr ? re->get_fanout_size() : 0;
    // The loops below index the vector up to the fanout count without resizing it, so a shorter
    // vector would be written past its end.
    FDI_CHECK(result.size() == num_fanouts, "result_vec.size() == num_fanouts");
    const int kind = re != nullptr ? static_cast<int>(re->get_element_enum()) : 0;
    // A lambda, so that the name is built only when a message needs it. It is called only where
    // there is at least one fanout, which implies that m_route_info is not null.
    const auto name = [&] { return gid == 0xFFFFFFFFu ? std::string("Illegal GID") : m_route_info->get_re_name(gid); };
    const bool flag = m_dspf_autofill_trait;
    if (is_one_mode_kind(kind)) {
        // Nothing needs filling, so this counts as success, but it returns before the hit counter.
        // It also keeps the next line from asking for fanout 0 of an element that has none.
        if (num_fanouts == 0) return true;
        const DSPF_DATA_MODE mode = m_dspf_delay_corner.get_data_mode_by_dygr_index(gid, 0);
        // DSPF_DATA_MODE_MAX is treated as no data. Since fanout 0 speaks for the whole element,
        // the refusal comes before the first write, and a miss is counted once per element here,
        // not per output.
        if (mode == DSPF_DATA_MODE_MAX) {
            if (s_echo) {
                msg_vdebug_impl(MSG_D_LEVEL_2,
                                "[get_trd_switch_delays] %s is missing data from CCT falling back to FDI",
                                name().c_str());
                ++trd_delay_miss_count;
            }
            return false;
        }
        for (unsigned i = 0; i < num_fanouts; ++i)
            result[i] = get_fdi_delay_from_dspf_or_autofill(gid, static_cast<int>(i), flag, mode);
    } else if (kind == 310) {
        // The mode is looked up for each output, so sources can mix within one element. With three
        // outputs and data missing for output 1, entries 0 and 2 come from the tables and entry 1
        // from get_switch_delay.
        for (unsigned i = 0; i < num_fanouts; ++i) {
            const DSPF_DATA_MODE mode = m_dspf_delay_corner.get_data_mode_by_dygr_index(gid, static_cast<int>(i));
            if (mode == DSPF_DATA_MODE_MAX) {
                result[i] = get_switch_delay(gid, static_cast<int>(i), 0, -1, nullptr);
                if (s_echo) {
                    msg_vdebug_impl(MSG_D_LEVEL_2,
                                    "[get_trd_switch_delays] ROWCLK %s is missing data for output %d - filled from FDI",
                                    name().c_str(), static_cast<int>(i));
                    ++trd_delay_miss_count;
                }
            } else {
                result[i] = get_fdi_delay_from_dspf_or_autofill(gid, static_cast<int>(i), flag, mode);
            }
        }
    } else if (kind == 311 || kind == 318) {
        // The mode is fixed, so no gap is detected or counted as a miss: an output whose record
        // holds a sentinel gets the autofill value.
        for (unsigned i = 0; i < num_fanouts; ++i)
            result[i] = get_fdi_delay_from_dspf_or_autofill(gid, static_cast<int>(i), flag, DSPF_DATA_MODE_CLOCKS);
    } else if (kind == 2509) {
        // Without fanouts this kind reports false, whereas the kinds above report true. Callers
        // must not read false as proof that table data was expected.
        if (num_fanouts == 0) return false;
        for (unsigned i = 0; i < num_fanouts; ++i) {
            const DSPF_DATA_MODE mode = m_dspf_delay_corner.get_data_mode_by_dygr_index(gid, static_cast<int>(i));
            if (mode == DSPF_DATA_MODE_MAX) {
                // A gap is filled with the zero delay and get_switch_delay is not called, so the
                // output adds nothing to a path and the element as a whole still succeeds.
                result[i] = s_zero_delay;
                if (s_echo) {
                    msg_vdebug_impl(MSG_D_LEVEL_2,
                                    "[get_trd_switch_delays] REDMUX %s is missing data for output %d - filled from FDI",
                                    name().c_str(), static_cast<int>(i));
                    ++trd_delay_miss_count;
                }
            } else {
                result[i] = get_fdi_delay_from_dspf_or_autofill(gid, static_cast<int>(i), flag, mode);
            }
        }
    } else {
        return false;
    }
    // Counts successful calls, not outputs. An element with four outputs, one of them missing,
    // adds one hit and one miss, so the two totals are not shares of a common sum.
    if (s_echo) ++trd_delay_hit_count;
    return true;
}

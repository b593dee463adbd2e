// TBLD_CONSTANTS_INTERFACE: the named timing constants of one device.
//
// A constant is a name (upper case), a type (STRING, FLOAT, BOOL) and a value,
// defined per corner key; each type has its own map (corner key -> name ->
// value), so one name may be a text and a float at once. Lookups are plain
// two-level finds: no wildcard or grade-revision fallback at lookup time (the
// table reader stores each constant under every corner key it selects).
//
//     auto c = TBLD_CONSTANTS_INTERFACE::obtain_instance(DEV_DEVICE_SYN_W930);
//     bool redtax = c->get_bool_constant_with_default(TBLD_CONSTANTS_INTERFACE::APPLY_RCT_SCALING_TO_REDTAX,
//                                                     corner, false);
//
// Filling (initialize): the installed archive "ddb_<device>_timing_constants.ddb",
// the archive of "tbld_dynamic_constants_ddb" (it may only add constants), then
// the table of "tbld_dynamic_constants_csv" (a row replaces a constant only
// with OVERWRITE "YES").
#pragma once

#include "ddb/tbld/tbld_utils.h"
#include "platform/pdb/pdb_object.h"
#include "platform/pdb/pdb_thunk.h"

#include <memory>
#include <ostream>
#include <string>

struct THR_MUTEX;

class TBLD_CONSTANTS_INTERFACE : public PDB_OBJECT {
  public:
    enum TYPE_ENUM : std::uint32_t { STRING = 0, FLOAT = 1, BOOL = 2 };

    template <class V>
    using NAME_MAP = KTL_HASH_LITE<std::string, V>;
    template <class V>
    using CORNER_MAP = KTL_HASH_LITE<TBLD_CORNER_KEY, NAME_MAP<V>, TBLD_KEY_OPS>;
    template <class V>
    using DDB_MAP = KTL_HASH_LITE<std::string, NAME_MAP<V>>;

    // The constant names of the system (each static's value is its own name).
    static const std::string RCT_METAL, POWER_RCT_METAL, CCT_METAL, CLOCK_RANDOM_NUM_SIGMA_SETUP,
        CLOCK_RANDOM_NUM_SIGMA_HOLD, CLOCK_RANDOM_SIGMA, CLOCK_SPATIAL_NUM_SIGMA_SETUP, CLOCK_SPATIAL_NUM_SIGMA_HOLD,
        CLOCK_SPATIAL_SIGMA, APPLY_RCT_SCALING_TO_REDTAX, CLOCK_SKEW_PENALTY_SETUP, CLOCK_SKEW_THRESHOLD_SETUP,
        CLOCK_SKEW_PENALTY_HOLD, CLOCK_SKEW_THRESHOLD_HOLD;

    TBLD_CONSTANTS_INTERFACE();
    explicit TBLD_CONSTANTS_INTERFACE(DEV_DEVICE_ENUM device);
    TBLD_CONSTANTS_INTERFACE(DEV_DEVICE_ENUM device, const std::string& csv_path, const std::string& dump_path);

    static std::shared_ptr<TBLD_CONSTANTS_INTERFACE> obtain_instance(DEV_DEVICE_ENUM device);
    void initialize(DEV_DEVICE_ENUM device);
    DEV_DEVICE_ENUM get_device() const { return m_device; }
    bool is_initialized() const { return m_initialized; }

    // ------------------------------------------------------------ lookups
    void get_string_constant_if_exists(const std::string& name, const TBLD_CORNER_KEY& key, std::string& out) const;
    void get_string_constant(const std::string& name, const TBLD_CORNER_KEY& key, std::string& out) const;
    float get_float_constant(const std::string& name, const TBLD_CORNER_KEY& key) const;
    bool get_bool_constant(const std::string& name, const TBLD_CORNER_KEY& key) const;
    bool get_bool_constant_with_default(const std::string& name, const TBLD_CORNER_KEY& key, bool default_value) const;
    bool has_constants() const;
    std::uint64_t get_memory_usage() const;

    // ------------------------------------------------------------ reading and writing
    void parse_constants_file(DEV_DEVICE_ENUM device, const std::string& csv_path, const std::string& dump_path,
                              bool grade_revision_flag);
    // Converts `value` by `type` and stores it under the override rules.
    // `line` names the table row (0: none) for a value that does not convert.
    void update_constant(const TBLD_CORNER_KEY& key, TYPE_ENUM type, const std::string& name, const std::string& value,
                         bool overwrite, const std::string& file = std::string(), int line = 0);
    template <class V>
    static void update_constant(CORNER_MAP<V>& map, const TBLD_CORNER_KEY& key, const std::string& name, const V& value,
                                bool debug, bool overwrite);
    void dump_constants(std::ostream& out) const;
    void save_constants_map(const std::string& path);
    void load_constants_map(DEV_DEVICE_ENUM device, const std::string& path);
    void append_constants_from_ddb(DEV_DEVICE_ENUM device, const std::string& path);

    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<TBLD_CONSTANTS_INTERFACE> s_thunk;

    static CFG_INI_BOOL s_use_timing_constants;
    static CFG_INI_BOOL s_debug_dynamic_constants;
    static CFG_INI_BOOL s_dump_dynamic_constants;
    static CFG_INI_STRING s_dynamic_constants_csv;
    static CFG_INI_STRING s_dynamic_constants_ddb;

  private:
    friend struct TBLD_TEST_ACCESS;  // tests build archives with keys no save writes
    void check_lookup(bool apply_text, bool need_constants) const;

    CORNER_MAP<std::string> m_string_map;
    DDB_MAP<std::string> m_ddb_string_map;
    CORNER_MAP<float> m_float_map;
    DDB_MAP<float> m_ddb_float_map;
    CORNER_MAP<bool> m_bool_map;
    DDB_MAP<bool> m_ddb_bool_map;
    DEV_DEVICE_ENUM m_device = DEV_DEVICE_INVALID;
    bool m_initialized = false;

    static std::shared_ptr<TBLD_CONSTANTS_INTERFACE> s_constants_inst;
    static THR_MUTEX* s_init_mutex;
};

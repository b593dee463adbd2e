// The delay corner manager's stored data: the maps from the suite's timing
// corners (Velmora corner strings) to extraction corners, scale-factor and
// sigma-factor ids, and the factors themselves, per data mode and element
// kind. Its corner lookups follow with the delay corner; here are its
// stored form and the load-time state of its unit.
//
// `dspf_trd_corner_manager_mutex` is re-entrant (platform/thr/thr.h) and
// guards the process-wide manager, its device and its cache of loaded tables.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ddb/dspf/dspf_fwd.h"
#include "ktl/ktl_hash_set_lite.h"

#include "ddb/dspf/dspf_delay_scale_factor.h"
#include "ddb/dspf/dspf_sigma_factor.h"
#include "ktl/ktl_hash_lite_sys.h"
#include "platform/dev/dev_fwd.h"
#include "platform/pdb/pdb_fwd.h"
#include "platform/pdb/pdb_object.h"
#include "platform/thr/thr_fwd.h"

extern THR_MUTEX* const dspf_trd_corner_manager_mutex;
// "dspf_override_cct_corner", read once when the library is loaded.
bool dspf_override_cct_corner();

class DSPF_DELAY_CORNER;
class DSPF_DELAY_CORNER_MANAGER;
// The process's manager (null until loaded); guarded by the mutex above.
extern DSPF_DELAY_CORNER_MANAGER* dspf_trd_corner_manager;

class DSPF_DELAY_CORNER_MANAGER : public PDB_OBJECT {
  public:
    template <class V>
    using BY_NAME = KTL_HASH_LITE<std::string, V>;
    template <class V>
    using BY_KIND = KTL_HASH_LITE<DEV_ELEMENT_ENUM, V>;
    using LOADED_TABLE = std::pair<std::shared_ptr<DSPF_DELAY_INFO>, std::weak_ptr<DSPF_DELAY_INFO>>;

    DSPF_DELAY_CORNER_MANAGER() = default;
    DSPF_DELAY_CORNER_MANAGER(const DSPF_DELAY_CORNER_MANAGER&) = delete;
    DSPF_DELAY_CORNER_MANAGER& operator=(const DSPF_DELAY_CORNER_MANAGER&) = delete;
    // Under the manager lock: the process's manager pointer becomes null, so
    // the next request loads afresh.
    ~DSPF_DELAY_CORNER_MANAGER();

    // The process's manager, loaded on first call for the base device of the
    // current device; a later change of device does not reload it.
    static DSPF_DELAY_CORNER_MANAGER* get_dspf_delay_corner_manager();
    // Reads the current family's corner-mapping archive; the caller owns the
    // manager, which serves `device`.
    static DSPF_DELAY_CORNER_MANAGER* load_corner_manager(DEV_DEVICE_ENUM device);
    // Records the device once; a second setting is an internal error.
    void set_device_enum(DEV_DEVICE_ENUM device);
    DEV_DEVICE_ENUM get_device_enum() const { return m_device_enum; }

    // "<device> <speed> <voltage> <temperature> <grade revision>"; the
    // default (tblp) corner is the device's debug name alone.
    std::string get_velmora_corner_string_from_enums(DEV_SPEED_ENUM speed, DEV_VOLTAGE_ENUM voltage, int temperature,
                                                     DEV_GRADE_REVISION_ENUM grade_revision) const;
    bool check_corner(const std::string& corner) const;
    bool check_corner(DEV_SPEED_ENUM speed, DEV_VOLTAGE_ENUM voltage, int temperature,
                      DEV_GRADE_REVISION_ENUM grade_revision) const;
    bool check_tblp_corner() const;
    // A full corner of the manager's device is mapped (the bare device key
    // does not count).
    bool is_current_device_supported() const;
    // Every device the mapping names, each once.
    KTL_HASH_SET_LITE<DEV_DEVICE_ENUM> get_list_of_supported_devices() const;
    // Internal error naming the first invalid field of the five.
    void assert_valid_velmora_corner(const std::string& device, const std::string& speed, const std::string& voltage,
                                     const std::string& temperature, const std::string& grade_revision) const;
    // The text of that error; empty when the five are valid.
    std::string velmora_corner_problem(const std::string& device, const std::string& speed, const std::string& voltage,
                                       const std::string& temperature, const std::string& grade_revision) const;

    // The delay corner of a corner string (the mapping under `second_name`
    // when that is mapped), its tables loaded once and cached by extraction
    // corner; by operating conditions (with "dspf_override_cct_corner" on,
    // the CCT_METAL timing constant of the conditions is the second name);
    // the device's default corner. An unmapped corner is an internal error:
    // check it first.
    std::unique_ptr<DSPF_DELAY_CORNER> get_corner(const std::string& corner, const std::string& second_name);
    std::unique_ptr<DSPF_DELAY_CORNER> get_corner(DEV_SPEED_ENUM speed, DEV_VOLTAGE_ENUM voltage, int temperature,
                                                  DEV_GRADE_REVISION_ENUM grade_revision);
    std::unique_ptr<DSPF_DELAY_CORNER> get_tblp_corner();
    // Some mapped corner of the device (the lowest of its keys in byte
    // order); null when the mapping holds none.
    std::unique_ptr<DSPF_DELAY_CORNER> get_any_corner();

    // Releases the cache's shared references (under the lock, on the process's
    // manager if any); with `keep_default_tables` the entries
    // "physrep_delays_tblp" and "physrep_delays_red_tax" keep theirs. The
    // entries and their weak references stay.
    static void clear_loaded_corners(bool keep_default_tables);
    void clear_loaded_corners_internal(bool keep_default_tables);
    // The cache, one line per entry, on standard output.
    void print_loaded_corners() const;

    // The factor files. Each reads its file into the maps below and then
    // dumps what it holds; a malformed line is an internal error, a value
    // field stof cannot read raises stof's own error. Before either leaves
    // the reader, one line on standard error names the file and the line.
    void parse_scale_factors(const char* path);
    void parse_sigma_factors(const char* path);
    // Records one scale factor; an id recorded before is an internal error.
    void add_scale_factor(const std::string& id, const DSPF_DELAY_SCALE_FACTOR& factor, TRD_SCALE_CLASS scale_class,
                          DEV_ELEMENT_ENUM dev_elem);
    // Comma-separated id lists: the scale list must name at least one
    // factor, every id of either list a recorded factor.
    void assert_valid_scale_factor_list(const std::string& list) const;
    void assert_valid_sigma_factor_list(const std::string& list) const;
    // The texts of those checks' errors, and of create_merged_scale_factor's
    // for a list without an overall factor; empty when the list passes.
    std::string scale_factor_list_problem(const std::string& list) const;
    std::string sigma_factor_list_problem(const std::string& list) const;
    std::string merged_scale_factor_problem(const std::string& list) const;
    // Level-2 debug dumps of the recorded factors.
    void dump_scale_factors() const;
    void dump_sigma_factors() const;

    // Merged factors of an id list: the list's overall factors multiplied
    // into one, recorded under their sorted ids joined by ","; the same per
    // device element for its element factors; a sigma list only sorted.
    std::string create_merged_scale_factor(const std::string& list);
    BY_KIND<std::string> get_dev_elem_scale_factor_list_from_overall(const std::string& list);
    std::string create_sorted_sigma_factor(const std::string& list) const;

    // Compiles a family's corner-mapping file into the per-corner tables
    // (the factor files read first) and writes the whole manager as the
    // archive `output_path` once every line is recorded. A file that does
    // not open is the read error "Failed to open file: <path>: <why>", a
    // refused line "Cannot read <path> at line <n>: <text>" (the line's own
    // error text; one line on standard error also names the file and the
    // line); no archive is written then. An unknown family and a missing
    // output path are internal errors.
    void parse_velmora_corner_to_ice_corner_mappings_to_ddb(const char* mapping_path, const char* output_path,
                                                            const char* family_name);
    // Level-2 debug dump of the four per-corner id maps.
    void dump_corner_mapping_debug() const;

    // Whole decimal number, as strtol reads it to the end of the text.
    static bool is_integer(const std::string& text);

    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<DSPF_DELAY_CORNER_MANAGER> s_thunk;

    // Not stored: the device served (set once).
    DEV_DEVICE_ENUM m_device_enum{};
    bool m_device_enum_set = false;
    BY_NAME<BY_NAME<std::string>> m_velmora_corner_to_ice_corners;
    BY_NAME<BY_NAME<std::string>> m_velmora_corner_to_scale_factor_ids;
    BY_NAME<BY_NAME<BY_KIND<std::string>>> m_velmora_corner_to_scale_factor_ids_by_dev_elem;
    BY_NAME<BY_NAME<std::string>> m_velmora_corner_to_sigma_factor_ids;
    BY_NAME<DSPF_DELAY_SCALE_FACTOR> m_scale_factors;
    BY_NAME<BY_NAME<DSPF_DELAY_SCALE_FACTOR>> m_velmora_corner_to_scale_factors;
    BY_NAME<BY_NAME<BY_KIND<DSPF_DELAY_SCALE_FACTOR>>> m_velmora_corner_to_scale_factors_by_dev_elem;
    BY_NAME<DSPF_SIGMA_FACTOR> m_sigma_factors;
    BY_NAME<BY_NAME<DSPF_SIGMA_FACTOR>> m_velmora_corner_to_sigma_factors;
    // Not stored: the cache of loaded tables, keyed by extraction corner.
    BY_NAME<LOADED_TABLE> m_loaded_corners;
    BY_NAME<TRD_SCALE_CLASS> m_scale_factor_id_to_class;
    BY_NAME<DEV_ELEMENT_ENUM> m_scale_factor_id_to_dev_elem;
    BY_NAME<TRD_SIGMA_CLASS> m_sigma_factor_id_to_class;
};

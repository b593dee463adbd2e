// TBLD_SCALING_INTERFACE: the delay scaling records of one device.
//
// A record (SCALING) holds four values for maximum/minimum, rising/falling
// delays: factors (MULTIPLICATIVE) or offsets in seconds (ADDITIVE; the table
// gives picoseconds). Records are stored per element key (corner key,
// element kind, annotator) in six slots, one per delay portion CELL, WIRE,
// TSU, TH, TCO, ALL, or per molecule key (corner key, cell type, annotator)
// in four slots MOLECULE, MOLECULE_TSU, MOLECULE_TH, MOLECULE_TCO. A slot is
// a pair of lists: the MULTIPLICATIVE records, then the ADDITIVE ones.
// Element 0 means no element ("NONE"); s_dev_element_all (the generic element
// count) means all elements ("ALL").
//
//     auto s = TBLD_SCALING_INTERFACE::obtain_instance(DEV_DEVICE_SYN_W930);
//     const auto& mult = s->get_scaling_list(TBLD_SCALING_INTERFACE::ELEMENT_KEY{corner, DEV_ELEMENT_H_WIRE,
//                                            TBLD_SCALING_INTERFACE::RCT}, TBLD_SCALING_INTERFACE::WIRE,
//                                            TBLD_SCALING_INTERFACE::MULTIPLICATIVE);
//
// Filling (initialize): the installed archive "ddb_<device>_timing_scalings.ddb"
// (unless "tbld_disable_prebuilt_scalings"), the archive of
// "tbld_dynamic_scaling_ddb", then the table of "tbld_dynamic_scaling_csv".
// Overwriting records replace the first same-named record of their list;
// after a table read every list is sorted and duplicates are removed.
#pragma once

#include "ddb/tbld/tbld_utils.h"
#include "platform/ksym/ksym.h"
#include "platform/pdb/pdb_object.h"
#include "platform/pdb/pdb_thunk.h"
#include "tsm/tdb/pti_block_scale_factors.h"

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

struct THR_MUTEX;

class TBLD_SCALING_INTERFACE : public PDB_OBJECT {
  public:
    enum TYPE_ENUM : std::uint32_t { ADDITIVE = 0, MULTIPLICATIVE = 1 };
    enum ANNOTATOR_ENUM : std::uint32_t { BCM = 0, RCT, TRD, CCT, REDTAX, XTALK, DUNMISTCT, ANNOTATOR_COUNT };
    enum APPLY_TO_ENUM : std::uint32_t {
        CELL = 0,
        WIRE,
        TSU,
        TH,
        TCO,
        ALL,
        MOLECULE,
        MOLECULE_TSU,
        MOLECULE_TH,
        MOLECULE_TCO,
        APPLY_TO_COUNT
    };

    struct SCALING : public PDB_OBJECT {
        float max_rise_scale = 1.0f;
        float max_fall_scale = 1.0f;
        float min_rise_scale = 1.0f;
        float min_fall_scale = 1.0f;
        TYPE_ENUM type = MULTIPLICATIVE;
        PTI_DELAY_SCALE_FACTOR_TYPE sparse_type = PTI_NONE;
        std::string name;
        bool overwrite = false;

        // "%s - %s (Max Rise:%.4g, Max Fall:%.4g, Min Rise:%.4g, Min Fall:%.4g, Sparse Type: %s)"
        std::string to_string() const;
        bool operator==(const SCALING& other) const;
        // Field by field in declaration order.
        bool operator<(const SCALING& other) const;
        void operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment);
        static const PDB_CLASS_THUNK<SCALING> s_thunk;
    };

    using SCALING_LIST = std::vector<SCALING>;
    // first: MULTIPLICATIVE records, second: ADDITIVE records.
    using SLOT = std::pair<SCALING_LIST, SCALING_LIST>;
    using SLOT_LIST = std::vector<SLOT>;
    using CELL_TYPE = KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>;
    using ELEMENT_KEY = std::tuple<TBLD_CORNER_KEY, DEV_ELEMENT_ENUM, ANNOTATOR_ENUM>;
    using MOLECULE_KEY = std::tuple<TBLD_CORNER_KEY, CELL_TYPE, ANNOTATOR_ENUM>;
    using ELEMENT_MAP = KTL_HASH_LITE<ELEMENT_KEY, SLOT_LIST, TBLD_KEY_OPS>;
    using MOLECULE_MAP = KTL_HASH_LITE<MOLECULE_KEY, SLOT_LIST, TBLD_KEY_OPS>;
    using DDB_MAP = KTL_HASH_LITE<std::string, SLOT_LIST>;

    static constexpr std::uint32_t s_element_slots = 6;
    static constexpr std::uint32_t s_molecule_slots = 4;
    static const DEV_ELEMENT_ENUM s_dev_element_none;
    static const DEV_ELEMENT_ENUM s_dev_element_all;

    // ------------------------------------------------------------ construction
    TBLD_SCALING_INTERFACE();
    // Filled by initialize(device).
    explicit TBLD_SCALING_INTERFACE(DEV_DEVICE_ENUM device);
    // Filled from exactly this table (grade-revision flag off); no archive, no setting.
    TBLD_SCALING_INTERFACE(DEV_DEVICE_ENUM device, const std::string& csv_path, const std::string& dump_path);

    // The shared instance for `device` (0: the current device's base device).
    static std::shared_ptr<TBLD_SCALING_INTERFACE> obtain_instance(DEV_DEVICE_ENUM device);
    void initialize(DEV_DEVICE_ENUM device);
    DEV_DEVICE_ENUM get_device() const { return m_device; }
    bool is_initialized() const { return m_initialized; }

    // ------------------------------------------------------------ names and keys
    static const char* get_enum_string(ANNOTATOR_ENUM value);
    static const char* get_enum_string(APPLY_TO_ENUM value);
    static const char* get_enum_string(TYPE_ENUM value);
    static std::string get_key_string(const ELEMENT_KEY& key);
    static std::string get_key_string(const MOLECULE_KEY& key);
    // Empty when the element token names no element kind of the device
    // database (or one that converts to 0): such a key applies to nothing.
    static std::optional<ELEMENT_KEY> split_key_string(const std::string& text);
    static MOLECULE_KEY split_molecule_key_string(const std::string& text);

    // ------------------------------------------------------------ lookups
    const SLOT_LIST& get_scalings(const ELEMENT_KEY& key) const;
    const SLOT_LIST& get_scalings(const MOLECULE_KEY& key) const;
    const SCALING_LIST& get_scaling_list(const ELEMENT_KEY& key, std::uint32_t slot, TYPE_ENUM type) const;
    const SCALING_LIST& get_scaling_list(const MOLECULE_KEY& key, std::uint32_t slot, TYPE_ENUM type) const;

    // ------------------------------------------------------------ reading and writing
    void parse_scaling_file(DEV_DEVICE_ENUM device, const std::string& csv_path, const std::string& dump_path,
                            bool grade_revision_flag);
    template <class MAP, class KEY>
    void update_scaling(MAP& map, const KEY& key, std::uint32_t slot, std::uint32_t slot_count, const SCALING& record);
    static bool try_overwrite(SCALING_LIST& list, const SCALING& record);
    void dump_scalings(std::ostream& out) const;
    void save_scaling_map(const std::string& path);
    void load_scaling_map(DEV_DEVICE_ENUM device, const std::string& path);
    void append_scalings_from_ddb(DEV_DEVICE_ENUM device, const std::string& path);

    const ELEMENT_MAP& element_map() const { return m_scale_map; }
    const MOLECULE_MAP& molecule_map() const { return m_molecule_scale_map; }

    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<TBLD_SCALING_INTERFACE> s_thunk;

    // Settings.
    static CFG_INI_BOOL s_use_dynamic_scaling;
    static CFG_INI_BOOL s_disable_prebuilt_scalings;
    static CFG_INI_BOOL s_debug_dynamic_scaling;
    static CFG_INI_BOOL s_dump_dynamic_scaling;
    static CFG_INI_STRING s_dynamic_scaling_csv;
    static CFG_INI_STRING s_dynamic_scaling_ddb;

  private:
    friend struct TBLD_TEST_ACCESS;  // tests build archives with keys no save writes
    void check_initialized() const;
    void merge_archive(DEV_DEVICE_ENUM device, const std::string& path, bool load);
    std::uint64_t approximate_size() const;

    ELEMENT_MAP m_scale_map;
    MOLECULE_MAP m_molecule_scale_map;
    DDB_MAP m_ddb_scale_map;
    DDB_MAP m_ddb_molecule_scale_map;
    DEV_DEVICE_ENUM m_device = DEV_DEVICE_INVALID;
    bool m_initialized = false;
    SLOT_LIST m_empty_slots;
    SCALING_LIST m_empty_list;

    static std::shared_ptr<TBLD_SCALING_INTERFACE> s_scaling_inst;
    static THR_MUTEX* s_init_mutex;
};

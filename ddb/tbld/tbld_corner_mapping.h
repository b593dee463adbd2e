// TBLD_CORNER_MAPPING: for one family, which cell-library and parasitics
// corner each block's timing is taken from.
//
// A mapping key is (corner key, device, block name); device 1047 stands for
// every device and grade revision 36 for every revision (both "ALL" in key
// strings "<corner key string> : <device> <block>"). A record (CORNER_INFO)
// names the library PVT corner, the library metal corner, the SPEF metal
// corner and the SPEF temperature. Block groups (group name -> block names,
// lower case) come from a JSON block-group file or from the archives, and
// the table's BLOCK column names groups ("a|b", or "!a" for every group but a).
//
//     auto m = TBLD_CORNER_MAPPING::obtain_instance(DEV_FAMILY_WYVERNEL_II);
//     const auto& info = m->get_corner_mappings({corner, DEV_DEVICE_SYN_W930, "lab"});
//
// Filling (initialize): the installed archive "ddb_<family>_tbld_corner_mapping.ddb"
// (its entries of the current device and of the ALL device, restamped to
// the current device and part), the archive of "tbld_dynamic_corners_ddb",
// then the table of "tbld_dynamic_corners_csv" for every device of the family.
#pragma once

#include "ddb/tbld/tbld_utils.h"
#include "platform/pdb/pdb_object.h"
#include "platform/pdb/pdb_thunk.h"

#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

struct THR_MUTEX;

class TBLD_CORNER_MAPPING : public PDB_OBJECT {
  public:
    struct CORNER_INFO : public PDB_OBJECT {
        std::string lib_pvt_corner;
        std::string lib_metal_corner;
        std::string spef_metal_corner;
        std::int32_t spef_temperature = 0;

        bool operator==(const CORNER_INFO& o) const {
            return lib_pvt_corner == o.lib_pvt_corner && lib_metal_corner == o.lib_metal_corner &&
                   spef_metal_corner == o.spef_metal_corner && spef_temperature == o.spef_temperature;
        }
        void operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment);
        static const PDB_CLASS_THUNK<CORNER_INFO> s_thunk;
    };
    using KEY = std::tuple<TBLD_CORNER_KEY, DEV_DEVICE_ENUM, std::string>;
    using CORNER_MAP = KTL_HASH_LITE<KEY, CORNER_INFO, TBLD_KEY_OPS>;
    using DDB_MAP = KTL_HASH_LITE<std::string, CORNER_INFO>;
    using BLOCK_GROUPS = KTL_HASH_LITE<std::string, std::vector<std::string>>;

    static const std::string KSPC, CCT, CHAINCT, REDCT, CLKREDCT, DUNMISTCT, UFICT, REDTAX, XTALK;

    TBLD_CORNER_MAPPING();
    explicit TBLD_CORNER_MAPPING(DEV_FAMILY_ENUM family);
    TBLD_CORNER_MAPPING(DEV_FAMILY_ENUM family, const std::string& csv_path, const std::string& block_group_path,
                        const std::string& dump_path);

    static std::shared_ptr<TBLD_CORNER_MAPPING> obtain_instance(DEV_FAMILY_ENUM family);
    void initialize(DEV_FAMILY_ENUM family);
    DEV_FAMILY_ENUM get_family() const { return m_family; }
    bool is_initialized() const { return m_initialized; }

    static std::string get_key_string(const KEY& key);
    static KEY split_key_string(const std::string& text);

    const CORNER_INFO& get_corner_mappings(const KEY& key) const;
    void update_corner(const KEY& key, const CORNER_INFO& info, bool overwrite);

    void parse_corner_mapping_file(DEV_FAMILY_ENUM family, const std::string& csv_path,
                                   const std::string& block_group_path, const std::string& dump_path,
                                   bool grade_revision_flag);
    void dump_corners(std::ostream& out) const;
    void save_corner_map(const std::string& path);
    void load_corner_map(DEV_FAMILY_ENUM family, const std::string& path);
    void append_corners_from_ddb(DEV_FAMILY_ENUM family, const std::string& path);

    const CORNER_MAP& corner_map() const { return m_corner_map; }
    const BLOCK_GROUPS& block_groups() const { return m_block_groups; }

    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<TBLD_CORNER_MAPPING> s_thunk;

    static CFG_INI_BOOL s_use_corner_mapping;
    static CFG_INI_BOOL s_debug_corner_mapping;
    static CFG_INI_BOOL s_dump_corner_mapping;
    static CFG_INI_STRING s_dynamic_corners_csv;
    static CFG_INI_STRING s_dynamic_corners_ddb;

  private:
    friend struct TBLD_TEST_ACCESS;  // tests build archives with keys no save writes
    void read_block_groups(const std::string& path);

    CORNER_MAP m_corner_map;
    DDB_MAP m_ddb_corner_map;
    BLOCK_GROUPS m_block_groups;
    DEV_FAMILY_ENUM m_family = DEV_FAMILY_INVALID;
    bool m_initialized = false;

    static std::shared_ptr<TBLD_CORNER_MAPPING> s_corner_mappings_inst;
    static THR_MUTEX* s_init_mutex;
};

// The timing database of a device family and the debug record of a model:
// the classes and their stored members.
//
// A timing database (DCALC_TIMING_DATABASE) holds what adjusts the block
// models of one family: named edge matchers (a pair of pin patterns that
// selects edges), named timing modifiers and modifier collections, and per
// corner (device, speed grade, voltage, temperature, IP type, version, grade
// revision) the modifier collection and the target model of that corner. The
// database owns its matchers, modifiers and collections; corners point into
// its collections. Its loading, family resolution and lookups belong to the
// timing-database layer; here are the members it stores, in stored order.
//
// The debug record (DCALC_DEBUG_DDB) keeps the parasitic detail networks of
// a model that a debugging run asked to keep; it owns them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_fwd.h"
#include "ktl/ktl_hash_lite_sys.h"
#include "ktl/ktl_hash_set_lite.h"
#include "ktl/ktl_ops.h"
#include "platform/dev/dev_fwd.h"
#include "platform/ksym/ksym.h"
#include "platform/pdb/pdb_fwd.h"
#include "platform/pdb/pdb_object.h"

#include "platform/dev/dev_fwd.h"

class DCALC_TIMING_MODIFIER;
class DCALC_TIMING_MODIFIER_COLLECTION;
struct DCALC_TIMING_NET_DETAILS;

// The key of a corner of the timing database.
class DCALC_TIMING_BLOCK_CORNER_KEY : public PDB_OBJECT {
  public:
    std::uint32_t m_device = 0;
    std::uint32_t m_speedgrade = 0;
    std::uint32_t m_voltage = 0;
    std::int32_t m_temperature = 0xDEAD;
    KSYM m_ip_type;
    std::uint8_t m_version = 9;
    std::uint32_t m_grade_revision = 0;

    bool operator==(const DCALC_TIMING_BLOCK_CORNER_KEY& other) const {
        return m_device == other.m_device && m_speedgrade == other.m_speedgrade && m_voltage == other.m_voltage &&
               m_temperature == other.m_temperature && m_ip_type == other.m_ip_type && m_version == other.m_version &&
               m_grade_revision == other.m_grade_revision;
    }
    // The key's hash operations (the corner map's policy): each field in
    // order folded in by h ^= f + 0x9E3779B9 + (h << 6) + (h >> 2).
    static std::uint32_t hash(const DCALC_TIMING_BLOCK_CORNER_KEY& key);
    static bool equal(const DCALC_TIMING_BLOCK_CORNER_KEY& a, const DCALC_TIMING_BLOCK_CORNER_KEY& b) { return a == b; }

    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<DCALC_TIMING_BLOCK_CORNER_KEY> s_thunk;
};

// What a corner uses: its modifiers (a collection of the database) and the
// name of its target model.
class DCALC_TIMING_BLOCK_CORNER_VALUE : public PDB_OBJECT {
  public:
    DCALC_TIMING_MODIFIER_COLLECTION* m_modifiers = nullptr;
    KSYM m_target_model;

    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<DCALC_TIMING_BLOCK_CORNER_VALUE> s_thunk;
};

// A named pair of pin patterns selecting edges (source and destination pin).
class DCALC_TIMING_EDGE_MATCHER {
  public:
    std::string m_name;
    std::string m_src_pin_regex;
    std::string m_dst_pin_regex;

    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<DCALC_TIMING_EDGE_MATCHER> s_thunk;
};

class DCALC_TIMING_DATABASE : public PDB_OBJECT {
  public:
    using CORNER_MAP =
        KTL_HASH_LITE<DCALC_TIMING_BLOCK_CORNER_KEY, DCALC_TIMING_BLOCK_CORNER_VALUE, DCALC_TIMING_BLOCK_CORNER_KEY>;

    DCALC_TIMING_DATABASE() = default;
    // Deletes the matchers, modifiers and collections the database owns.
    ~DCALC_TIMING_DATABASE();
    DCALC_TIMING_DATABASE(const DCALC_TIMING_DATABASE&) = delete;
    DCALC_TIMING_DATABASE& operator=(const DCALC_TIMING_DATABASE&) = delete;

    std::uint32_t m_family = 0;
    KTL_HASH_LITE<std::string, DCALC_TIMING_EDGE_MATCHER*> m_matchers;
    KTL_HASH_LITE<std::string, DCALC_TIMING_MODIFIER*> m_modifiers;
    KTL_HASH_LITE<std::string, DCALC_TIMING_MODIFIER_COLLECTION*> m_modifier_collections;
    CORNER_MAP m_corners;
    KTL_HASH_SET_LITE<KSYM> m_all_netlist_types;

    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<DCALC_TIMING_DATABASE> s_thunk;

    // ---- installed model files (dcalc_timing_modules_cache.cpp)
    // The family whose installed files serve `family`, first rule that
    // applies: VERSION_FAMILY_OVERRIDE with dcalc_use_jd_models_for_br on
    // turns family 28 into 48 (the workaround banner once per process);
    // family 50 without a data folder becomes 15; a non-empty `override_text`
    // that names a family gives that family, one that names none a debug
    // warning and `family` unchanged; otherwise `family`.
    static DEV_FAMILY_ENUM get_overridden_family_enum(DEV_FAMILY_ENUM family, DCALC_TIMING_DB_VERSION_ENUM version,
                                                      const std::string& override_text);
    // Fills `path` with the installed archive of `model_name` without its
    // extension: the data folder of the family (resolved as above unless
    // `no_override`), then the lower-cased "ddb_<family>_<model>_model".
    // DEV_FAMILY_INVALID, given or resolved, is an internal error.
    static bool get_default_timing_model_installed_file(DEV_FAMILY_ENUM family, const char* model_name,
                                                        std::string& path, bool no_override,
                                                        DCALC_TIMING_DB_VERSION_ENUM version);
};

class DCALC_DEBUG_DDB {
  public:
    DCALC_DEBUG_DDB() = default;
    // Deletes the detail networks it keeps.
    ~DCALC_DEBUG_DDB();
    DCALC_DEBUG_DDB(const DCALC_DEBUG_DDB&) = delete;
    DCALC_DEBUG_DDB& operator=(const DCALC_DEBUG_DDB&) = delete;

    std::vector<DCALC_TIMING_NET_DETAILS*> m_nets_debug;

    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<DCALC_DEBUG_DDB> s_thunk;
};

// The timing database of a device family and the debug record of a model.
//
// Model
// -----
// A timing database (DCALC_TIMING_DATABASE) says, for every block type and
// timing corner, which block model serves the corner and which modifiers
// adjust its delays. A corner key (DCALC_TIMING_BLOCK_CORNER_KEY) is device,
// speed grade, voltage, temperature, block type, version and grade revision;
// device 0 with grade revision 0 is the wildcard key that stands for every
// device and grade revision of the other five fields. The value
// (DCALC_TIMING_BLOCK_CORNER_VALUE) is the corner's modifier collection and
// the name of its target model.
//
// The database owns its named edge matchers (a pair of pin patterns), its
// named modifiers and its modifier collections; a collection is filed under
// the names of its modifiers and shared by every corner with that list, and
// corners point into the collections. It is filled once, from a text file
// (load_from_txt) or from its stored form, and read-only afterwards: lookups
// take no lock and several threads may use one database.
//
// Every lookup tries the exact key first, then its wildcard form:
//
//     DCALC_TIMING_DATABASE db;
//     db.initialize(DEV_FAMILY_JADEON);
//     db.load_from_txt("corners.txt");   // a refused file: its read error, thrown; db unchanged
//     const DCALC_TIMING_DATABASE::CORNER* corner = db.get_corner(key);   // null when none
//     DCALC_TIMING_DB_VERSION_ENUM v = db.get_default_version(model, ip_type);
//
// Text form (load_from_txt): a record file (dcalc_netlist_parser.h) of
//     MATCHER,EDGE,<name>,<source pin pattern>,<destination pin pattern>
//     MODIFIER,<kind>,<name>,<max rise>,<min rise>,<max fall>,<min fall>[,<matcher>...]
//     CORNER,<device>,<speed>,<voltage>,<temperature>,<block type>,<version>,<grade revision>,<target model>
//     SCALING,<rule name>,<regular expression>[,<modifier>...]
// Records of one keyword are taken in file order, the keywords in the order
// above. Values are numbers (strtod's syntax, the whole field) that stay
// finite in single precision; delays and times are given in seconds and
// kept in nanoseconds. A SCALING rule gives its modifiers to every corner whose scaling key
// (get_scaling_key) contains a match of its expression. After loading, the
// corners that differ only in device and grade revision and agree on target
// model and collection are collapsed into one wildcard corner, which a CORNER
// record gives with "*" for both device and grade revision. save_to_txt
// writes every corner as a CORNER record, its modifier names after the
// target model (none for a corner without modifiers): load_from_txt reads
// the corners and their target models back, not the modifiers, whose
// MODIFIER records are not written.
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

// An operating point a netlist manager serves; with a block type and a
// version it forms a corner key.
struct DCALC_TIMING_MODEL {
    std::uint32_t m_device = 0;
    std::uint32_t m_speedgrade = 0;
    std::uint32_t m_voltage = 0;
    std::int32_t m_temperature = DCALC_INVALID_TEMPERATURE;
    std::uint32_t m_grade_revision = 0;

    bool operator==(const DCALC_TIMING_MODEL& other) const = default;
};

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

    // Appends the seven texts in member order: device ("*" for 0), speed
    // grade, voltage, temperature, block type, version, grade revision ("*"
    // for 0); device-database debug names.
    void get_strings(std::vector<std::string>& texts) const;
    // The same texts joined by single blanks in the order device, block type,
    // speed grade, voltage, temperature, grade revision, version: what SCALING
    // patterns are searched in, and how messages name a corner.
    std::string get_scaling_key() const;
    // Pushes one "CORNER" record of the seven texts of get_strings.
    void save_corner_data(DCALC_NETLIST_PARSER& records) const;
    // The key of an operating point for a block type and version, and the
    // operating point of a key (its block type and version dropped).
    static DCALC_TIMING_BLOCK_CORNER_KEY of_model(const DCALC_TIMING_MODEL& model, KSYM ip_type, int version);
    DCALC_TIMING_MODEL get_model() const;

    // Temperatures by name: "n55" -55, "n45", "n40", "0", "85", "100", "110",
    // "125"; any other name (and null) is DCALC_INVALID_TEMPERATURE, which,
    // like any value outside the table, prints as "DCALC_INVALID_TEMPERATURE".
    static std::int32_t to_temperature_enum(const char* name);
    static const char* get_debug_string(std::int32_t temperature);
    // Versions by name: "1" is 0, "VERSION_HS" 1 ... "VERSION_DEFAULT" 8; any
    // other name (and null) is VERSION_DEFAULT, and a value outside 0 .. 8
    // prints as "VERSION_DEFAULT". Names match exactly.
    static DCALC_TIMING_DB_VERSION_ENUM to_dcalc_version_enum(const char* name);
    // What a key read from a corner line names that no model can match: "speed
    // grade", "voltage" or "temperature of the table" (an unknown name, read
    // as that kind's invalid value); null when it names all three.
    const char* unknown_condition() const;
    static const char* get_debug_string(DCALC_TIMING_DB_VERSION_ENUM version);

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
    // A corner entry, key and value; it stays where it is while the database lives.
    using CORNER = CORNER_MAP::value_type;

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

    void initialize(DEV_FAMILY_ENUM family) { m_family = static_cast<std::uint32_t>(family); }

    // ---- text form (dcalc_timing_database.cpp)
    // Fills an initialised database from a timing-database text file (see
    // above) and answers true; a second file adds to what the first gave.
    // The file is taken whole or not at all: every record is checked before
    // anything enters the database. A refused record (too few fields, an
    // unknown kind, a value that is no number, a name defined twice or not
    // defined, a corner without a real device or grade revision or already
    // held, a bad expression) is printed on stdout, each one; then the load
    // is the read error of the first of them by line (dcalc_read_failed:
    // "Cannot read <file> at line N: <message>", posted and thrown), as is a
    // file the record store cannot read (line 0: missing, a folder, a FIFO, a
    // device; a line past 1 MiB), and the database is left as it was.
    bool load_from_txt(const char* path);
    // Writes the corner listing; false when the file cannot be written
    // whole, with the system's reason in `failure` when given.
    bool save_to_txt(const char* path, std::string* failure = nullptr) const;
    // Appends the corner of every distinct CORNER record of the netlist file
    // `file`, in record order, found as get_corner finds it. The records come
    // from the user's file, so a record of fewer than seven fields ("Invalid
    // file format for type (CORNER)") or a corner the database lacks ("Corner
    // not found: <scaling key>") is the file's read error at the record's
    // line (dcalc_read_failed), not a fault of the system; nothing is then
    // appended.
    void load_corner_data(const DCALC_NETLIST_PARSER& records, std::vector<const CORNER*>& corners,
                          const std::string& file) const;

    // ---- lookups (dcalc_timing_database.cpp): the exact key, then its wildcard
    const CORNER* get_corner(const DCALC_TIMING_BLOCK_CORNER_KEY& key) const;
    // Clears `corners`, then appends the corner found for every model, block
    // type and version, in that nesting; VERSION_ANY tries 0 .. 8 in order.
    void get_corners(const std::vector<DCALC_TIMING_MODEL>& models, std::vector<const CORNER*>& corners,
                     const std::vector<KSYM>& ip_types, DCALC_TIMING_DB_VERSION_ENUM version) const;
    void get_corners(const std::vector<DCALC_TIMING_MODEL>& models, std::vector<const CORNER*>& corners, KSYM ip_type,
                     DCALC_TIMING_DB_VERSION_ENUM version) const;
    // The highest version with a corner for the model and block type;
    // VERSION_ANY when there is none.
    DCALC_TIMING_DB_VERSION_ENUM get_default_version(const DCALC_TIMING_MODEL& model, KSYM ip_type) const;
    // Some corner of the block type (the first in table order, taken at its
    // default version); null when the block type has none.
    const CORNER* get_any_corner(KSYM ip_type) const;
    // Replaces the corner table by its collapse: the corners sharing a
    // wildcard key that agree on collection and target model become that
    // wildcard corner; a group that disagrees keeps its full keys.
    void collapse_corner_map_by_device_and_grade();

    // ---- modifier collections (dcalc_timing_modifier_collection.cpp)
    // Gives the corner the collection of these modifiers, made on first use
    // and filed under their names joined with "-". When that name is filed
    // for another list of modifiers (names holding "-" can meet), the
    // collection is filed under the names joined with ",", which no record
    // field holds. A corner that has a collection is the internal error
    // "modifiers already initialized for corner".
    void add_modifiers(DCALC_TIMING_BLOCK_CORNER_VALUE& value,
                       const std::vector<const DCALC_TIMING_MODIFIER*>& modifiers);

    // ---- families and installed model files
    // The family of that name; DEV_FAMILY_INVALID when there is none.
    // (dcalc_timing_database.cpp)
    static DEV_FAMILY_ENUM get_family_enum(const char* name);
    // (dcalc_timing_modules_cache.cpp)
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
    // The same in the family's debug data folder, with "_debug" after the
    // lower-cased name. (dcalc_timing_database.cpp)
    static bool get_default_timing_debug_model_installed_file(DEV_FAMILY_ENUM family, const char* model_name,
                                                              std::string& path, bool no_override,
                                                              DCALC_TIMING_DB_VERSION_ENUM version);
    // `result` becomes `file_name` + "_debug"; true.
    static bool get_debug_timing_model_file_name_from_model_file_name(std::string file_name, std::string& result);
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

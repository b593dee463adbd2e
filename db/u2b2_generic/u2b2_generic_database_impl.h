// The mapping database of one kind of atom: which configuration-block (BCM)
// attributes and ports realise the atom's parameters and ports.
//
// Model
// -----
// DATABASE is the polymorphic base; it holds nothing. Its two forms:
// - DATABASE_IMPL_IOSS holds the whole map in nested containers, filled from
//   a JSON map and stored as a ".ddb" archive:
//     m_attributes         top block -> BLC path -> parameter -> value text -> setting
//                          (value "" holds the parameter's attribute without a value)
//     m_unused_attributes  top block -> BLC path -> settings for an unused location
//     m_ports              top block -> BLC path -> port -> bit -> port-map kind -> item
//     m_blocks             top block -> block paths to solve
// - DATABASE_IMPL_CDFI is a named handle on a read-only SQLite mapping file
//   copied into memory; its content is read by selects (the query objects).
// A PATH_AND_NAME addresses one configuration item by a block path below the
// configured block and a name; a FULL_BCM_SETTING is an attribute with an
// optional value, an enumerated value (a BCM symbol) or a bit vector.
//
// Ownership: an IOSS database owns its containers by value; a CDFI database
// owns its SQL_DATABASE, whose destruction closes the connection. Both belong
// to the atom database that made or read them. Queries reach their form with
// the dynamic_cast_to_* operations, null for the other form.
//
// Equality: IOSS databases compare member by member, hash maps whatever their
// iteration order; CDFI databases compare by name only.
//
//     DATABASE_IMPL_IOSS db;
//     PATH_AND_NAME attr(KSYM_PATH(), "sub/mode");                 // path sub, name mode
//     db.m_attributes[top]["X1Y1"][param][""] = FULL_BCM_SETTING(attr);
//
// The installed mapping files of a device: JSON maps, their ".ddb" archives
// and the SQLite mapping files, all in the device-level data folder of the
// device's base device (of the device itself when it has none). The SQLite
// name honours the setting u2b2_generic_sql_json_db_custom_path: when set,
// the file is looked for in that folder and must exist there.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "ktl/ktl_bool_vector.h"
#include "platform/dev/dev_fwd.h"
#include "platform/ksym/ksym.h"
#include "platform/ksym/ksym_path.h"
#include "platform/pdb/pdb_object.h"
#include "platform/pdb/pdb_thunk.h"
#include "platform/u2b2/u2b2_port_map_type.h"

namespace U2B2_GENERIC {

class SQL_DATABASE;
class DATABASE_IMPL_IOSS;
class DATABASE_IMPL_CDFI;

using BCM_SYMBOL = KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>;

// One configuration item: a block path below the configured block and a name.
class PATH_AND_NAME {
  public:
    static constexpr std::uint32_t s_class_id = 0x9327AE2Au;

    PATH_AND_NAME() = default;
    // The text is split at every "/": each piece but the last extends the
    // path, the last is the name.
    PATH_AND_NAME(const KSYM_PATH& path, const std::string& text);

    bool operator==(const PATH_AND_NAME& other) const { return sub_path == other.sub_path && name == other.name; }
    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_ANY_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<PATH_AND_NAME> s_thunk;

    KSYM_PATH sub_path;
    BCM_SYMBOL name;
};

// An attribute and the value to give it: a BCM symbol (alternative 0) or a
// bit vector (alternative 1); no value when the setting carries none.
class FULL_BCM_SETTING {
  public:
    static constexpr std::uint32_t s_class_id = 0xE1F5F10Bu;
    using VALUE = std::optional<std::variant<BCM_SYMBOL, KTL_BOOL_VECTOR>>;

    FULL_BCM_SETTING() = default;
    explicit FULL_BCM_SETTING(PATH_AND_NAME attr, VALUE val = std::nullopt)
        : attribute(std::move(attr)), value(std::move(val)) {}

    bool operator==(const FULL_BCM_SETTING& other) const;
    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_ANY_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<FULL_BCM_SETTING> s_thunk;

    PATH_AND_NAME attribute;
    VALUE value;
};

class DATABASE : public PDB_VIRTUAL_OBJECT {
  public:
    static constexpr std::uint32_t s_class_id = 0x3C71AAA7u;

    ~DATABASE() override = default;
    void serialize(PDB_SEGMENT& segment) override;
    const PDB_VIRTUAL_THUNK_INFO* pdb_thunk_info() const override { return &s_thunk; }
    const void* pdb_this_ptr() const override { return this; }
    virtual DATABASE_IMPL_IOSS* dynamic_cast_to_DATABASE_IMPL_IOSS() { return nullptr; }
    virtual const DATABASE_IMPL_IOSS* dynamic_cast_to_DATABASE_IMPL_IOSS() const { return nullptr; }
    virtual DATABASE_IMPL_CDFI* dynamic_cast_to_DATABASE_IMPL_CDFI() { return nullptr; }
    virtual const DATABASE_IMPL_CDFI* dynamic_cast_to_DATABASE_IMPL_CDFI() const { return nullptr; }
    virtual DATABASE* dynamic_cast_to_DATABASE() { return this; }
    virtual const DATABASE* dynamic_cast_to_DATABASE() const { return this; }
    virtual bool operator==(const DATABASE& /*other*/) const { return false; }

    // The base part stores nothing.
    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_ANY_SEG_BASE>& /*segment*/) {}
    static const PDB_CLASS_THUNK<DATABASE> s_thunk;
};

class DATABASE_IMPL_IOSS : public DATABASE {
  public:
    static constexpr std::uint32_t s_class_id = 0x45AB7608u;

    using ATTRIBUTE_VALUES = std::unordered_map<std::string, FULL_BCM_SETTING>;
    using ATTRIBUTE_PARAMS = std::unordered_map<KSYM, ATTRIBUTE_VALUES>;
    using ATTRIBUTE_LOCATIONS = std::map<std::string, ATTRIBUTE_PARAMS>;
    using ATTRIBUTES = std::unordered_map<KSYM, ATTRIBUTE_LOCATIONS>;
    using UNUSED_LOCATIONS = std::map<std::string, std::vector<FULL_BCM_SETTING>>;
    using UNUSED_ATTRIBUTES = std::unordered_map<KSYM, UNUSED_LOCATIONS>;
    using PORT_KINDS = std::map<U2B2_PORT_MAP_TYPE_ENUM, PATH_AND_NAME>;
    using PORT_INDEXES = std::unordered_map<std::uint16_t, PORT_KINDS>;
    using PORT_PORTS = std::unordered_map<KSYM, PORT_INDEXES>;
    using PORT_LOCATIONS = std::map<std::string, PORT_PORTS>;
    using PORTS = std::unordered_map<KSYM, PORT_LOCATIONS>;
    using BLOCKS = std::unordered_map<KSYM, std::vector<KSYM_PATH>>;

    ~DATABASE_IMPL_IOSS() override = default;
    void serialize(PDB_SEGMENT& segment) override;
    const PDB_VIRTUAL_THUNK_INFO* pdb_thunk_info() const override { return &s_thunk; }
    const void* pdb_this_ptr() const override { return this; }
    DATABASE_IMPL_IOSS* dynamic_cast_to_DATABASE_IMPL_IOSS() override { return this; }
    const DATABASE_IMPL_IOSS* dynamic_cast_to_DATABASE_IMPL_IOSS() const override { return this; }
    bool operator==(const DATABASE& other) const override;

    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_ANY_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<DATABASE_IMPL_IOSS> s_thunk;

    // Adds the JSON map at `path` to what the database holds (it is never
    // cleared first). A file that does not open is only a debug line; the
    // JSON library's parse errors pass to the caller (a document nested
    // deeper than 64 levels is one too, before the parser reaches it); a
    // value that does not read (a missing member, an index that is no
    // unsigned 16-bit number, a bit text with a character other than 0 and
    // 1, an unknown attribute type or port direction) is the read error
    // (MSG_READ_ERROR_EXCEPTION) naming the file and the value's JSON path.
    // See u2b2_generic_database_json.cpp.
    void read_from_json(const std::string& path);

    // <folder>/<mapping name>_atom2bcm_map.json
    static std::string get_json_filename(DEV_DEVICE_ENUM device, KSYM name);
    // <folder>/<mapping name>_atom2bcm_map, without the ".ddb" extension:
    // the archive the atom database reads.
    static std::string get_pdb_filename(DEV_DEVICE_ENUM device, KSYM name);
    // <folder>/<base device>_<atom basic type>_u2b2 (the device's debug name,
    // its base device's where it has one; the basic type of this map): the
    // device-level file a map read from JSON is stored under for `device`.
    // Opens no file and tests nothing.
    std::string get_pdb_filename(DEV_DEVICE_ENUM device) const;

    KSYM m_atom_basic_type;  // upper case
    KSYM m_atom_type;        // upper case
    KSYM m_bcm_type;         // a BCM symbol
    ATTRIBUTES m_attributes;
    UNUSED_ATTRIBUTES m_unused_attributes;
    PORTS m_ports;
    BLOCKS m_blocks;
};

class DATABASE_IMPL_CDFI : public PDB_OBJECT, public DATABASE {
  public:
    static constexpr std::uint32_t s_class_id = 0xADA53348u;

    DATABASE_IMPL_CDFI();
    ~DATABASE_IMPL_CDFI() override;
    void serialize(PDB_SEGMENT& segment) override;
    const PDB_VIRTUAL_THUNK_INFO* pdb_thunk_info() const override { return &s_thunk; }
    const void* pdb_this_ptr() const override { return this; }
    DATABASE_IMPL_CDFI* dynamic_cast_to_DATABASE_IMPL_CDFI() override { return this; }
    const DATABASE_IMPL_CDFI* dynamic_cast_to_DATABASE_IMPL_CDFI() const override { return this; }
    bool operator==(const DATABASE& other) const override;

    // Stores only the (empty) base part: the name and the connection are not kept.
    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_ANY_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<DATABASE_IMPL_CDFI> s_thunk;

    // <folder>/u2b2_generic_<mapping name>_sql.db, or the custom folder's
    // file of that name (which must exist).
    static std::string get_sql_filename(DEV_DEVICE_ENUM device, KSYM name);

    std::string m_name;
    std::unique_ptr<SQL_DATABASE> m_sql_db;
};

}  // namespace U2B2_GENERIC

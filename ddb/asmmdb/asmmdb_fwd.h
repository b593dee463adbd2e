// Forward declarations, id types and enumerations of the assembler device
// model, for headers that only pass these around.
//
// ASMMDB_ITYPE_SECTOR_ID and ASMMDB_ITYPE_FACTORY_REGISTRY are declared here
// with the enumerations the printers need; their implementations (the
// sector ids of a sector plan in asmmdb_type_device.h, the type-factory
// registry) live with the device and the registry.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// An interned hierarchical name: an index into the ASMMDB_SYMBOLS table that
// produced it (asmmdb_symbols.h). Index 0 is the null symbol.
class ASMMDB_SYMBOL {
  public:
    constexpr ASMMDB_SYMBOL() = default;
    constexpr explicit ASMMDB_SYMBOL(std::uint32_t index) : m_index(index) {}

    constexpr std::uint32_t get_index() const { return m_index; }
    constexpr bool is_null() const { return m_index == 0; }

    friend constexpr bool operator==(ASMMDB_SYMBOL a, ASMMDB_SYMBOL b) { return a.m_index == b.m_index; }
    friend constexpr bool operator<(ASMMDB_SYMBOL a, ASMMDB_SYMBOL b) { return a.m_index < b.m_index; }

  private:
    std::uint32_t m_index = 0;
};

class ASMMDB_ITRANSPORT;
class ASMMDB_ISYMBOLS;
class ASMMDB_SYMBOLS;
class ASMMDB_SEGMENTS;
class IASMMDB;
class ASMMDB;
class ASMMDB_ITYPE_FACTORY;
class ASMMDB_TYPE_FACTORY;
class ASMMDB_ITYPE_BLOCK;
class ASMMDB_ITYPE_BLOCKS;
class ASMMDB_ITYPE_AVALUE;
class ASMMDB_ITYPE_ATTRIBUTE;
class ASMMDB_TYPE_ATTRIBUTE;
class ASMMDB_TYPE_BIT;
class ASMMDB_TYPE_ABIT;
class ASMMDB_ITYPE_ABIT;
class ASMMDB_ITYPE_ABITS;
class ASMMDB_TYPE_ABITS;
template <typename RECORD>
class ASMMDB_ITYPE_TABLE;
using ASMMDB_ITYPE_ATTRIBUTES = ASMMDB_ITYPE_TABLE<ASMMDB_TYPE_ATTRIBUTE>;
using ASMMDB_ITYPE_BITS = ASMMDB_ITYPE_TABLE<ASMMDB_TYPE_BIT>;
class ASMMDB_ITYPE_A2BS;
class ASMMDB_TYPE_A2BS;
class ASMMDB_ITYPE_ALIASES;
class ASMMDB_TYPE_ALIASES;
class ASMMDB_ITYPE_ABITS_PREFIXES;
class ASMMDB_ITYPE_ABITS_MASK;
// A sector of a device's sector plan, and one placed block of a
// configuration space in it (declared with the masks that read them,
// asmmdb_type_a2b.h).
class ASMMDB_ITYPE_SECTOR;
class ASMMDB_TYPE_SECTOR;
class ASMMDB_ITYPE_PBLOCK;
// Devices of a factory (asmmdb_type_device.h).
class ASMMDB_ITYPE_DEVICE;
class ASMMDB_ITYPE_DEVICES;
class ASMMDB_ITYPE_DEVICE_INFO_SETTABLE;
class ASMMDB_TYPE_SECTOR_PLAN;

// The event interface of the device-description readers, over text names or symbols.
namespace ASMMDB_LISTENERS {
template <typename NAME>
class ASMMDB_IPARSE_LISTENER;
}  // namespace ASMMDB_LISTENERS

// A one-word set of configuration name spaces (IASMMDB::NSPACE_TYPE): bit n
// is set when name space n is a member.
using ASMMDB_NSPACE_SET = std::uint32_t;

// The identity of one sector: its kind and its two grid coordinates.
class ASMMDB_ITYPE_SECTOR_ID {
  public:
    enum SECTOR_TYPE : std::uint32_t {
        CORE = 0,
        HSSI = 1,
        IO = 2,
        AIB = 3,
        UIB = 4,
        ESRAM = 5,
        HBM = 6,
        GPIO = 7,
        PIO = 8,
        SDM = 9,
        DIB = 10,
        ICA = 11,
        HNOC = 12,
        MAX_TYPE = 13,
    };

    virtual ~ASMMDB_ITYPE_SECTOR_ID() = default;
    virtual SECTOR_TYPE get_type() const = 0;
    virtual std::int32_t get_x0() const = 0;
    virtual std::int32_t get_x1() const = 0;
    virtual ASMMDB_SYMBOL get_dunmist_type() const = 0;
    // The kind's lower-case name ("core", "hssi", ...; "unknown" for others).
    virtual const char* get_sector_type_name() const = 0;
};

// The process-wide registry of type factories per device name, of parts with
// their device, family and programming-file status, and of the layout flags
// the model reads when it builds sectors (asmmdb_get_type_factory_registry).
class ASMMDB_ITYPE_FACTORY_REGISTRY {
  public:
    enum POF_STATUS : std::uint32_t { UNKNOWN = 0, DISABLED = 1, INTERNAL = 2, ENABLED = 3 };
    // The stored form of a type-factory file.
    enum FILETYPE : std::uint32_t { ASMM_DDB = 0, ASMM_BIN = 1, PROTOBUF = 2 };

    virtual ~ASMMDB_ITYPE_FACTORY_REGISTRY() = default;
    // Destroys every registered factory and forgets every device and part;
    // the layout flags return to false (the unit-test flag stays).
    virtual void release_registered_devices() = 0;
    // The device names, ascending.
    virtual std::vector<std::string> get_registered_devices() const = 0;
    // The parts of that device (exact name), ascending.
    virtual std::vector<std::string> get_registered_parts(const std::string& device_name) const = 0;
    // UNKNOWN for a part not registered.
    virtual POF_STATUS get_registered_pof_status(const std::string& part_name) const = 0;
    // The part's device name, valid while the part stays registered; for an
    // unknown part null, after "CANNOT FIND PART <part>" on the standard output.
    virtual const char* get_registered_device_name(const std::string& part_name) const = 0;
    // The part's family name, or null.
    virtual const char* get_registered_family_name(const std::string& part_name) const = 0;
    // The device's factory, read from its file on first use.
    virtual ASMMDB_ITYPE_FACTORY* get_registered_type_factory(const std::string& device_name) = 0;
    // Registers a built factory under each of its device names; takes ownership.
    virtual void register_type_factory(ASMMDB_ITYPE_FACTORY* factory) = 0;
    // Registers the file the device's factory is read from when first asked for.
    virtual void register_type_factory_file(const std::string& device_name, const std::string& file_name,
                                            FILETYPE file_type) = 0;
    // Records a part; a part already registered keeps its first record.
    virtual void register_part_name(const std::string& family_name, const std::string& device_name,
                                    const std::string& part_name, POF_STATUS pof_status) = 0;
    // Both allowed only while no factory is registered.
    virtual void set_device_layout(bool badd_major, bool spare_rows) = 0;
    virtual void set_unit_test(bool unit_test) = 0;
    virtual bool is_badd_major() const = 0;
    virtual bool has_spare_rows() const = 0;
    virtual bool is_unit_test() const = 0;
};

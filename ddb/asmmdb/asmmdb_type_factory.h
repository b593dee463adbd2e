// The type factory: the type model of one device family's configuration
// memory, as the assembler sees it.
//
// A factory owns its symbol table and its block types. A block type has an
// attribute table (each attribute enumerated or a bit field), a bit table
// and an address-bit table (bits placed in a configuration name space, with
// the block's bounds). Every table is an ASMMDB_TYPE_COLLECTION: items in
// insertion order, indexed by name, closed once its description is read.
// A second add of a known name merges into the stored item (an attribute or
// bit may gain its bcm2bits index; an address bit gains attributes); the
// first declaration's value type wins. The readers' builder fills a factory,
// then marks it initialized, after which it is read only.
//
//     std::unique_ptr<ASMMDB_ITYPE_FACTORY> factory(asmmdb_create_type_factory());
//     auto& plain = static_cast<ASMMDB_TYPE_FACTORY&>(*factory);
//     ASMMDB_SYMBOL lab = factory->get_symbols()->insert("lab");
//     auto* block = static_cast<ASMMDB_TYPE_BLOCK*>(plain.add_block(lab));
//     block->m_attributes.m_collection.add(ASMMDB_TYPE_ATTRIBUTE::make_bits(name, 4, -1));
//
// Positions are signed; -1 is "not found". A checked access with a position
// out of range throws std::out_of_range; an operation a class does not offer
// is the internal error "Illegal Usage".
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ddb/asmmdb/asmmdb_check.h"
#include "ddb/asmmdb/asmmdb_symbols.h"
#include "ddb/asmmdb/asmmdb_type_a2b.h"
#include "ddb/asmmdb/asmmdb_type_bounds.h"
#include "ddb/asmmdb/asmmdb_util.h"
#include "ktl/ktl_dense_hash.h"

#define ASMMDB_TYPE_FACTORY_UNIT "ddb/asmmdb/asmmdb_type_factory"

// A client's own pointer on a table or value type; never owned or read here.
class ASMMDB_ITYPE_ANNOTATION {
  public:
    virtual void* get_annotation() const = 0;
    virtual void set_annotation(void* annotation) = 0;
    virtual ~ASMMDB_ITYPE_ANNOTATION() = default;
};

class ASMMDB_TYPE_ANNOTATION {
  public:
    void* get_annotation() const { return m_annotation; }
    void set_annotation(void* annotation) { m_annotation = annotation; }

  private:
    void* m_annotation = nullptr;
};

// The merge of a second add of a known name: by item type (asmmdb_type_factory.cpp).
class ASMMDB_TYPE_ATTRIBUTE;
class ASMMDB_TYPE_BIT;
class ASMMDB_TYPE_ABIT;
void asmmdb_type_merge(ASMMDB_TYPE_ATTRIBUTE& stored, const ASMMDB_TYPE_ATTRIBUTE& added);
void asmmdb_type_merge(ASMMDB_TYPE_BIT& stored, const ASMMDB_TYPE_BIT& added);
void asmmdb_type_merge(ASMMDB_TYPE_ABIT& stored, const ASMMDB_TYPE_ABIT& added);
// Owned heap objects (block types, physical blocks) are never merged.
template <typename T>
void asmmdb_type_merge(std::unique_ptr<T>&, const std::unique_ptr<T>&) {
    ASMMDB_FAIL_IN(ASMMDB_TYPE_FACTORY_UNIT, "Illegal Usage");
}

// An ordered table of named type records, by value or owned pointers.
template <typename ITEM>
class ASMMDB_TYPE_COLLECTION {
  public:
    int get_nindex() const { return static_cast<int>(m_items.size()); }
    int get_index(ASMMDB_SYMBOL name) const {
        auto const it = m_index.find(name.get_index());
        return it == m_index.end() ? -1 : it->second;
    }
    // Checked access: std::out_of_range for a position not in the table.
    const ITEM& get(int position) const { return m_items.at(checked(position)); }
    ITEM& get_settable(int position) { return m_items.at(checked(position)); }

    // Appends `item` under its name, or merges it into the item of that name.
    void add(ITEM item) {
        ASMMDB_CHECK_IN(ASMMDB_TYPE_FACTORY_UNIT, !m_closed, "!m_closed");
        auto const [it, fresh] = m_index.insert_impl(name_of(item).get_index(), get_nindex());
        if (fresh) {
            m_items.push_back(std::move(item));
        } else {
            asmmdb_type_merge(m_items[std::size_t(it->second)], item);
        }
    }
    // add(ITEM(args...)) for an item named `name`, built where it will lie
    // when the name is new: a new item is not built aside and then moved,
    // whose move would read back its pieces before their stores land.
    template <typename... ARGS>
    void emplace(ASMMDB_SYMBOL name, ARGS&&... args) {
        ASMMDB_CHECK_IN(ASMMDB_TYPE_FACTORY_UNIT, !m_closed, "!m_closed");
        auto const [it, fresh] = m_index.insert_impl(name.get_index(), get_nindex());
        if (fresh) {
            m_items.emplace_back(std::forward<ARGS>(args)...);
        } else {
            asmmdb_type_merge(m_items[std::size_t(it->second)], ITEM(std::forward<ARGS>(args)...));
        }
    }
    // Takes `item` into ownership (collections of owned pointers).
    template <typename T>
    void addPtr(T* item) {
        add(ITEM(item));
    }

    // Makes room for `count` more items without regrowing on the way; a
    // later reserve or add past it still grows geometrically.
    void reserve(std::size_t count) {
        std::size_t const needed = m_items.size() + count;
        if (needed <= m_items.capacity() || needed > std::size_t(INT32_MAX)) return;
        m_items.reserve(std::max(needed, 2 * m_items.capacity()));
        m_index.grow_if_necessary(static_cast<std::uint32_t>(needed));
    }

    void close() { m_closed = true; }
    bool is_closed() const { return m_closed; }

  private:
    static std::size_t checked(int position) {
        return position < 0 ? std::size_t(-1) : std::size_t(position);  // -1 fails the checked access
    }
    template <typename T>
    static ASMMDB_SYMBOL name_of(const T& item) {
        return item.get_name();
    }
    template <typename T>
    static ASMMDB_SYMBOL name_of(const std::unique_ptr<T>& item) {
        return item->get_name();
    }

    // Position by symbol index: only looked up, never walked.
    KTL::DENSE_HASH<std::uint32_t, int> m_index;
    // A large table (a block's millions of bits) comes in huge pages: it is
    // touched once through, and first-touch faults of small pages cost more
    // than filling it.
    std::vector<ITEM, ASMMDB_LARGE_ALLOCATOR<ITEM>> m_items;
    bool m_closed = false;
};

// ---------------------------------------------------------------- value types and records

class ASMMDB_ITYPE_AVALUE : public ASMMDB_ITYPE_ANNOTATION {
  public:
    enum AVALUE_TYPE : std::uint32_t { AVALUE_ENUM = 0, AVALUE_BITS = 1 };

    virtual AVALUE_TYPE get_type() const = 0;
    virtual int get_width() const = 0;
    virtual int get_nvalues() const = 0;
    virtual ASMMDB_SYMBOL get_value(int position) const = 0;
    virtual int get_index(ASMMDB_SYMBOL value) const = 0;
};

// An enumerated value type: its value names in declared order, looked up by name.
class ASMMDB_TYPE_AVALUE_ENUM final : public ASMMDB_ITYPE_AVALUE {
  public:
    ASMMDB_TYPE_AVALUE_ENUM() = default;
    explicit ASMMDB_TYPE_AVALUE_ENUM(std::vector<ASMMDB_SYMBOL> values);

    void* get_annotation() const override { return m_annotation.get_annotation(); }
    void set_annotation(void* annotation) override { m_annotation.set_annotation(annotation); }
    AVALUE_TYPE get_type() const override { return AVALUE_ENUM; }
    int get_width() const override;
    int get_nvalues() const override { return static_cast<int>(m_values.size()); }
    ASMMDB_SYMBOL get_value(int position) const override;
    // The smallest position of the value of that name, or -1.
    int get_index(ASMMDB_SYMBOL value) const override;

    ASMMDB_TYPE_ANNOTATION m_annotation;
    std::vector<ASMMDB_SYMBOL> m_values;
    std::vector<std::pair<ASMMDB_SYMBOL, int>> m_index;  // sorted by name, then position
};

// A bit-field value type of a width.
class ASMMDB_TYPE_AVALUE_BITS final : public ASMMDB_ITYPE_AVALUE {
  public:
    explicit ASMMDB_TYPE_AVALUE_BITS(int width = -1) : m_width(width) {}

    void* get_annotation() const override { return m_annotation.get_annotation(); }
    void set_annotation(void* annotation) override { m_annotation.set_annotation(annotation); }
    AVALUE_TYPE get_type() const override { return AVALUE_BITS; }
    int get_width() const override { return m_width; }
    int get_nvalues() const override;
    ASMMDB_SYMBOL get_value(int position) const override;
    int get_index(ASMMDB_SYMBOL value) const override;

    ASMMDB_TYPE_ANNOTATION m_annotation;
    int m_width;
};

class ASMMDB_ITYPE_ATTRIBUTE {
  public:
    virtual ~ASMMDB_ITYPE_ATTRIBUTE() = default;
    virtual ASMMDB_SYMBOL get_name() const = 0;
    virtual const ASMMDB_ITYPE_AVALUE& get_avalue() const = 0;
    virtual int get_bcm2bits_index() const = 0;
};

// One configuration attribute of a block type.
class ASMMDB_TYPE_ATTRIBUTE final : public ASMMDB_ITYPE_ATTRIBUTE {
  public:
    static constexpr int k_ENUM = 1;
    static constexpr int k_BITS = 2;

    static ASMMDB_TYPE_ATTRIBUTE make_enum(ASMMDB_SYMBOL name, std::vector<ASMMDB_SYMBOL> values, int bcm2bits_index);
    static ASMMDB_TYPE_ATTRIBUTE make_bits(ASMMDB_SYMBOL name, int width, int bcm2bits_index);

    ASMMDB_SYMBOL get_name() const override { return m_name; }
    const ASMMDB_ITYPE_AVALUE& get_avalue() const override;
    int get_bcm2bits_index() const override { return m_bcm2bits_index; }

    ASMMDB_SYMBOL m_name;
    int m_value_kind = 0;
    ASMMDB_TYPE_AVALUE_ENUM m_enum;
    ASMMDB_TYPE_AVALUE_BITS m_bits;
    int m_bcm2bits_index = -1;
};

class ASMMDB_ITYPE_BIT {
  public:
    virtual ~ASMMDB_ITYPE_BIT() = default;
    virtual ASMMDB_SYMBOL get_name() const = 0;
    virtual int get_bcm2bits_index() const = 0;
};

// One named configuration bit of a block type.
class ASMMDB_TYPE_BIT final : public ASMMDB_ITYPE_BIT {
  public:
    ASMMDB_TYPE_BIT(ASMMDB_SYMBOL name, int bcm2bits_index) : m_bcm2bits_index(bcm2bits_index), m_name(name) {}

    ASMMDB_SYMBOL get_name() const override { return m_name; }
    int get_bcm2bits_index() const override { return m_bcm2bits_index; }

    int m_bcm2bits_index;
    ASMMDB_SYMBOL m_name;
};

class ASMMDB_ITYPE_ABIT {
  public:
    virtual ~ASMMDB_ITYPE_ABIT() = default;
    virtual ASMMDB_SYMBOL get_name() const = 0;
    virtual const ASMMDB_TYPE_BPOS& get_bpos() const = 0;
    virtual bool is_inverted() const = 0;
    virtual bool is_borrowed() const = 0;
    virtual IASMMDB::NSPACE_TYPE get_nspace() const = 0;
    virtual int get_nattributes() const = 0;
    virtual ASMMDB_SYMBOL get_attribute(int position) const = 0;
};

// One address bit of a block type: a bit placed in a name space, serving attributes.
class ASMMDB_TYPE_ABIT final : public ASMMDB_ITYPE_ABIT {
  public:
    ASMMDB_TYPE_ABIT(ASMMDB_TYPE_BPOS bpos, bool inverted, std::vector<ASMMDB_SYMBOL> attributes,
                     IASMMDB::NSPACE_TYPE nspace, ASMMDB_SYMBOL name, bool borrowed)
        : m_bpos(bpos), m_inverted(inverted), m_borrowed(borrowed), m_nspace(nspace), m_name(name) {
        if (attributes.size() == 1) {
            m_first = attributes.front();
            m_nfirst = 1;
        } else {
            m_more = std::move(attributes);
        }
    }
    // A bit serving one attribute, which needs no list.
    ASMMDB_TYPE_ABIT(ASMMDB_TYPE_BPOS bpos, bool inverted, ASMMDB_SYMBOL attribute, IASMMDB::NSPACE_TYPE nspace,
                     ASMMDB_SYMBOL name, bool borrowed)
        : m_bpos(bpos),
          m_first(attribute),
          m_inverted(inverted),
          m_nfirst(1),
          m_borrowed(borrowed),
          m_nspace(nspace),
          m_name(name) {}

    ASMMDB_SYMBOL get_name() const override { return m_name; }
    const ASMMDB_TYPE_BPOS& get_bpos() const override { return m_bpos; }
    bool is_inverted() const override { return m_inverted; }
    bool is_borrowed() const override { return m_borrowed; }
    IASMMDB::NSPACE_TYPE get_nspace() const override { return m_nspace; }
    int get_nattributes() const override { return int(m_nfirst) + static_cast<int>(m_more.size()); }
    ASMMDB_SYMBOL get_attribute(int position) const override;
    // Appends the attributes of `other` after this bit's own, in order.
    void append_attributes(const ASMMDB_TYPE_ABIT& other);

    // Laid out in one cache line. The attributes in order: m_first when
    // m_nfirst is 1, then m_more.
    ASMMDB_TYPE_BPOS m_bpos;
    ASMMDB_SYMBOL m_first;
    bool m_inverted;
    std::uint8_t m_nfirst = 0;
    bool m_borrowed;
    IASMMDB::NSPACE_TYPE m_nspace;
    std::vector<ASMMDB_SYMBOL> m_more;
    ASMMDB_SYMBOL m_name;
};
static_assert(sizeof(ASMMDB_TYPE_ABIT) <= 64, "an address bit fits a cache line");

// ---------------------------------------------------------------- the tables of a block type

// The common interface of a block type's tables of records.
template <typename RECORD>
class ASMMDB_ITYPE_TABLE : public ASMMDB_ITYPE_ANNOTATION {
  public:
    virtual int get_nindex() const = 0;
    virtual int get_index(ASMMDB_SYMBOL name) const = 0;
    virtual const RECORD& get(int position) const = 0;
    // The name of the block type the table belongs to.
    virtual ASMMDB_SYMBOL get_type() const = 0;
};

// A table of records held by value in a collection.
template <typename INTERFACE, typename RECORD>
class ASMMDB_TYPE_TABLE : public INTERFACE {
  public:
    explicit ASMMDB_TYPE_TABLE(ASMMDB_SYMBOL type) : m_type(type) {}

    void* get_annotation() const override { return m_annotation.get_annotation(); }
    void set_annotation(void* annotation) override { m_annotation.set_annotation(annotation); }
    int get_nindex() const override { return m_collection.get_nindex(); }
    int get_index(ASMMDB_SYMBOL name) const override { return m_collection.get_index(name); }
    const RECORD& get(int position) const override { return m_collection.get(position); }
    ASMMDB_SYMBOL get_type() const override { return m_type; }

    ASMMDB_TYPE_ANNOTATION m_annotation;
    ASMMDB_SYMBOL m_type;
    ASMMDB_TYPE_COLLECTION<RECORD> m_collection;
};

class ASMMDB_ITYPE_ABITS : public ASMMDB_ITYPE_TABLE<ASMMDB_TYPE_ABIT> {
  public:
    virtual const ASMMDB_ITYPE_BBOUNDS& get_bbounds() const = 0;
};

using ASMMDB_TYPE_ATTRIBUTES = ASMMDB_TYPE_TABLE<ASMMDB_ITYPE_ATTRIBUTES, ASMMDB_TYPE_ATTRIBUTE>;
using ASMMDB_TYPE_BITS = ASMMDB_TYPE_TABLE<ASMMDB_ITYPE_BITS, ASMMDB_TYPE_BIT>;

class ASMMDB_TYPE_ABITS final : public ASMMDB_TYPE_TABLE<ASMMDB_ITYPE_ABITS, ASMMDB_TYPE_ABIT> {
  public:
    using ASMMDB_TYPE_TABLE::ASMMDB_TYPE_TABLE;
    const ASMMDB_ITYPE_BBOUNDS& get_bbounds() const override { return m_bbounds; }
    // A new prefix index over this table, `depth` prefixes per bit (all when
    // negative); the caller owns it and must destroy it before the table.
    ASMMDB_ITYPE_ABITS_PREFIXES* create_prefixes(const ASMMDB_ISYMBOLS& symbols, int depth) const {
        return new ASMMDB_TYPE_ABITS_PREFIXES(symbols, *this, depth);
    }

    ASMMDB_TYPE_BBOUNDS m_bbounds;
};

// ---------------------------------------------------------------- block types and the factory

class ASMMDB_ITYPE_BLOCK {
  public:
    virtual ~ASMMDB_ITYPE_BLOCK() = default;
    virtual ASMMDB_SYMBOL get_name() const = 0;
    virtual const ASMMDB_ITYPE_ATTRIBUTES& get_attributes_type() const = 0;
    virtual const ASMMDB_ITYPE_BITS& get_bits_type() const = 0;
    virtual const ASMMDB_ITYPE_ABITS& get_abits_type() const = 0;
    virtual const ASMMDB_ITYPE_A2BS& get_a2bs_type() const = 0;
    virtual const ASMMDB_ITYPE_ALIASES& get_aliases_type() const = 0;
};

// One block type with its tables; a copy is deep.
class ASMMDB_TYPE_BLOCK final : public ASMMDB_ITYPE_BLOCK {
  public:
    explicit ASMMDB_TYPE_BLOCK(ASMMDB_SYMBOL name)
        : m_name(name), m_attributes(name), m_bits(name), m_abits(name), m_a2bs(name), m_aliases(name) {}
    // A deep copy: the copy's mappings and aliases refer to the copy's own tables.
    ASMMDB_TYPE_BLOCK(const ASMMDB_TYPE_BLOCK& other);
    ASMMDB_TYPE_BLOCK& operator=(const ASMMDB_TYPE_BLOCK&) = delete;

    ASMMDB_SYMBOL get_name() const override { return m_name; }
    const ASMMDB_ITYPE_ATTRIBUTES& get_attributes_type() const override { return m_attributes; }
    const ASMMDB_ITYPE_BITS& get_bits_type() const override { return m_bits; }
    const ASMMDB_ITYPE_ABITS& get_abits_type() const override { return m_abits; }
    const ASMMDB_ITYPE_A2BS& get_a2bs_type() const override { return m_a2bs; }
    const ASMMDB_ITYPE_ALIASES& get_aliases_type() const override { return m_aliases; }

    ASMMDB_SYMBOL m_name;
    ASMMDB_TYPE_ATTRIBUTES m_attributes;
    ASMMDB_TYPE_BITS m_bits;
    ASMMDB_TYPE_ABITS m_abits;
    ASMMDB_TYPE_A2BS m_a2bs;
    ASMMDB_TYPE_ALIASES m_aliases;
};

class ASMMDB_ITYPE_BLOCKS {
  public:
    virtual ~ASMMDB_ITYPE_BLOCKS() = default;
    virtual int get_nindex() const = 0;
    virtual int get_index(ASMMDB_SYMBOL name) const = 0;
    virtual const ASMMDB_ITYPE_BLOCK* get(int position) const = 0;
    virtual const ASMMDB_ITYPE_BLOCK* get_by_name(ASMMDB_SYMBOL name) const = 0;
};

// The block types of a factory, owned; never closed.
class ASMMDB_TYPE_BLOCKS final : public ASMMDB_ITYPE_BLOCKS {
  public:
    int get_nindex() const override { return m_collection.get_nindex(); }
    int get_index(ASMMDB_SYMBOL name) const override { return m_collection.get_index(name); }
    const ASMMDB_ITYPE_BLOCK* get(int position) const override { return m_collection.get(position).get(); }
    const ASMMDB_ITYPE_BLOCK* get_by_name(ASMMDB_SYMBOL name) const override;

    ASMMDB_TYPE_COLLECTION<std::unique_ptr<ASMMDB_TYPE_BLOCK>> m_collection;
};

class ASMMDB_ITYPE_DEVICES {
  public:
    virtual ~ASMMDB_ITYPE_DEVICES() = default;
    virtual int get_nindex() const = 0;
    // The first device of that name, by a scan in insertion order; -1 for none.
    virtual int get_index(ASMMDB_SYMBOL name) const = 0;
    virtual const ASMMDB_ITYPE_DEVICE* get(int position) const = 0;
    virtual const ASMMDB_ITYPE_DEVICE* get_by_name(ASMMDB_SYMBOL name) const = 0;
};

// The devices of a factory, owned, in insertion order.
class ASMMDB_TYPE_DEVICES final : public ASMMDB_ITYPE_DEVICES {
  public:
    ASMMDB_TYPE_DEVICES();
    ~ASMMDB_TYPE_DEVICES() override;
    int get_nindex() const override { return int(m_devices.size()); }
    int get_index(ASMMDB_SYMBOL name) const override;
    const ASMMDB_ITYPE_DEVICE* get(int position) const override;
    const ASMMDB_ITYPE_DEVICE* get_by_name(ASMMDB_SYMBOL name) const override;

    std::vector<std::unique_ptr<ASMMDB_ITYPE_DEVICE>> m_devices;
};

class ASMMDB_ITYPE_FACTORY {
  public:
    virtual ~ASMMDB_ITYPE_FACTORY() = default;
    // Fills the factory from a recorded parse-event file.
    virtual void serialize_read(const char* path, ASMMDB_ITYPE_FACTORY_REGISTRY::FILETYPE file_type) = 0;
    virtual ASMMDB_ISYMBOLS* get_symbols() = 0;
    virtual ASMMDB_SYMBOL get_family() = 0;
    virtual ASMMDB_LISTENERS::ASMMDB_IPARSE_LISTENER<const char*>* get_parse_listener_cstr() = 0;
    virtual ASMMDB_LISTENERS::ASMMDB_IPARSE_LISTENER<ASMMDB_SYMBOL>* get_parse_listener_sym() = 0;
    virtual const ASMMDB_ITYPE_BLOCKS* get_block_types() const = 0;
    virtual const ASMMDB_ITYPE_DEVICES* get_device_types() const = 0;
    virtual void create_cleanup() = 0;
};

// The plain factory: its tables and the add operations of the builder. It
// offers no parse listeners and reads no files ("Illegal Usage").
class ASMMDB_TYPE_FACTORY final : public ASMMDB_ITYPE_FACTORY {
  public:
    ASMMDB_TYPE_FACTORY();
    ~ASMMDB_TYPE_FACTORY() override;

    void serialize_read(const char* path, ASMMDB_ITYPE_FACTORY_REGISTRY::FILETYPE file_type) override;
    ASMMDB_ISYMBOLS* get_symbols() override { return m_symbols.get(); }
    ASMMDB_SYMBOL get_family() override { return m_family; }
    ASMMDB_LISTENERS::ASMMDB_IPARSE_LISTENER<const char*>* get_parse_listener_cstr() override;
    ASMMDB_LISTENERS::ASMMDB_IPARSE_LISTENER<ASMMDB_SYMBOL>* get_parse_listener_sym() override;
    const ASMMDB_ITYPE_BLOCKS* get_block_types() const override { return &m_blocks; }
    const ASMMDB_ITYPE_DEVICES* get_device_types() const override { return &m_devices; }
    void create_cleanup() override {}

    bool is_initialized() const { return m_initialized; }
    // The block type of that name, created when new; refused once initialized.
    ASMMDB_ITYPE_BLOCK* add_block(ASMMDB_SYMBOL name);
    // The device of a registered ICD device name (its information's device
    // name), created on first use; refused once initialized.
    ASMMDB_ITYPE_DEVICE* add_device(ASMMDB_SYMBOL icd_device);

    bool m_initialized = false;
    std::unique_ptr<ASMMDB_ISYMBOLS> m_symbols;
    ASMMDB_TYPE_BLOCKS m_blocks;
    ASMMDB_TYPE_DEVICES m_devices;
    // The builder registers each ICD device name's information here before
    // add_device; a device owns the information it was made from, and the
    // factory deletes those no device took.
    std::map<ASMMDB_SYMBOL, ASMMDB_ITYPE_DEVICE_INFO_SETTABLE*> m_icd_device_name_to_device_info;
    ASMMDB_SYMBOL m_family;
};

// The one registry, built at load and emptied at exit.
class ASMMDB_TYPE_FACTORY_REGISTRY final : public ASMMDB_ITYPE_FACTORY_REGISTRY {
  public:
    struct REGISTERED_TF {
        std::string m_file_name;  // empty for a factory registered as an object
        std::unique_ptr<ASMMDB_ITYPE_FACTORY> m_type_factory;
        FILETYPE m_file_type = ASMM_DDB;
    };
    struct PART_INFO {
        std::string m_device_name;
        std::string m_family_name;
        POF_STATUS m_pof_status = UNKNOWN;
    };

    static ASMMDB_TYPE_FACTORY_REGISTRY s_instance;

    ASMMDB_TYPE_FACTORY_REGISTRY() = default;
    ~ASMMDB_TYPE_FACTORY_REGISTRY() override;
    ASMMDB_TYPE_FACTORY_REGISTRY(const ASMMDB_TYPE_FACTORY_REGISTRY&) = delete;
    ASMMDB_TYPE_FACTORY_REGISTRY& operator=(const ASMMDB_TYPE_FACTORY_REGISTRY&) = delete;

    void release_registered_devices() override;
    std::vector<std::string> get_registered_devices() const override;
    std::vector<std::string> get_registered_parts(const std::string& device_name) const override;
    POF_STATUS get_registered_pof_status(const std::string& part_name) const override;
    const char* get_registered_device_name(const std::string& part_name) const override;
    const char* get_registered_family_name(const std::string& part_name) const override;
    ASMMDB_ITYPE_FACTORY* get_registered_type_factory(const std::string& device_name) override;
    void register_type_factory(ASMMDB_ITYPE_FACTORY* factory) override;
    void register_type_factory_file(const std::string& device_name, const std::string& file_name,
                                    FILETYPE file_type) override;
    void register_part_name(const std::string& family_name, const std::string& device_name,
                            const std::string& part_name, POF_STATUS pof_status) override;
    void set_device_layout(bool badd_major, bool spare_rows) override;
    void set_unit_test(bool unit_test) override;
    bool is_badd_major() const override { return m_badd_major; }
    bool has_spare_rows() const override { return m_has_spare_rows; }
    bool is_unit_test() const override { return m_unit_test; }

  private:
    std::vector<REGISTERED_TF> m_type_factories;
    std::map<std::string, std::size_t> m_devices;
    std::map<std::string, PART_INFO> m_parts;
    bool m_badd_major = false;
    bool m_has_spare_rows = false;
    bool m_unit_test = false;
};

// The process-wide registry.
ASMMDB_ITYPE_FACTORY_REGISTRY* asmmdb_get_type_factory_registry();

// A new, empty type factory with a new symbol table; the caller owns it.
ASMMDB_ITYPE_FACTORY* asmmdb_create_type_factory();

// "Enum{<value> ...}" or "Bits{<width>}".
std::ostream& operator<<(std::ostream& os, const ASMMDB_ITYPE_AVALUE& avalue);
// "<name> : <value type>".
std::ostream& operator<<(std::ostream& os, const ASMMDB_ITYPE_ATTRIBUTE& attribute);
// The address bit's name.
std::ostream& operator<<(std::ostream& os, const ASMMDB_ITYPE_ABIT& abit);
// "{\ntype = <type>\nbbounds = <bounds>\n{\n<bit>\n...}}\n".
std::ostream& operator<<(std::ostream& os, const ASMMDB_ITYPE_ABITS& abits);

// Attribute-to-bit maps, address-bit prefixes and masks, and aliases of a
// block type.
//
// ASMMDB_TYPE_A2BS holds one mapping per attribute of its block (mapping i
// belongs to attribute i): the block's bits that encode the attribute and
// either the value bit feeding each (DIRECT) or a bit pattern per enumerated
// value (CUSTOM); get_custom_value reads a pattern back to its value. The
// builder calls init, the adds, then close, which requires every attribute
// to be mapped.
//
// ASMMDB_TYPE_ABITS_PREFIXES groups a block's address bits under the leading
// segments of their names: a bit belongs to a prefix when its name is the
// prefix or continues it after a "/" (top/a holds top/a/x, not top/ab/q).
// A mask selects the bits of chosen prefixes and hands out their data
// positions in one placed block of one sector.
//
// ASMMDB_TYPE_ALIASES lists the bits that several mappings use and the
// address bits that share one position.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <tuple>
#include <vector>

#include "ddb/asmmdb/asmmdb_fwd.h"
#include "ddb/asmmdb/asmmdb_util.h"

// The masks ask a placed block (ASMMDB_ITYPE_PBLOCK) for the data positions
// of its type's address bits in a sector (ASMMDB_ITYPE_SECTOR); both are in
// asmmdb_type_device.h.
class ASMMDB_TYPE_PBLOCK_CRAM;

class ASMMDB_ITYPE_A2B {
  public:
    virtual ~ASMMDB_ITYPE_A2B() = default;
    virtual int get_type() const = 0;
    virtual const ASMMDB_ITYPE_ATTRIBUTE* get_attribute() const = 0;
    virtual const ASMMDB_ITYPE_AVALUE* get_avalue() const = 0;
    virtual const std::vector<std::uint32_t>& get_bit_indexes() const = 0;
    virtual const std::vector<std::uint32_t>& get_vec_indexes() const = 0;
    // The first enumerated value whose pattern matches `bits`, or -1.
    virtual int get_custom_value_index(const std::vector<bool>& bits) const = 0;
    virtual const std::vector<IASMMDB::BIT_VALUE>& get_custom_bit_values(int value_index) const = 0;
};

// One attribute's mapping to bits.
class ASMMDB_TYPE_A2B final : public ASMMDB_ITYPE_A2B {
  public:
    enum KIND : int { MISSING = 0, CUSTOM = 1, DIRECT = 2 };

    int get_type() const override { return m_type; }
    const ASMMDB_ITYPE_ATTRIBUTE* get_attribute() const override { return m_attribute; }
    const ASMMDB_ITYPE_AVALUE* get_avalue() const override { return m_avalue; }
    const std::vector<std::uint32_t>& get_bit_indexes() const override { return m_bit_indexes; }
    const std::vector<std::uint32_t>& get_vec_indexes() const override { return m_vec_indexes; }
    int get_custom_value_index(const std::vector<bool>& bits) const override;
    const std::vector<IASMMDB::BIT_VALUE>& get_custom_bit_values(int value_index) const override;

    int m_type = MISSING;
    std::vector<std::uint32_t> m_bit_indexes;
    std::vector<std::vector<IASMMDB::BIT_VALUE>> m_custom_bit_values;
    int m_width = 0;
    std::vector<std::uint32_t> m_vec_indexes;
    const ASMMDB_ITYPE_ATTRIBUTE* m_attribute = nullptr;
    const ASMMDB_ITYPE_AVALUE* m_avalue = nullptr;
};

class ASMMDB_ITYPE_A2BS {
  public:
    virtual ~ASMMDB_ITYPE_A2BS() = default;
    virtual int get_nindex() const = 0;
    virtual int get_index(ASMMDB_SYMBOL attribute) const = 0;
    virtual const ASMMDB_ITYPE_A2B& get(int position) const = 0;
    virtual std::vector<ASMMDB_SYMBOL> get_bit_names(const ASMMDB_ITYPE_A2B& a2b) const = 0;
    virtual ASMMDB_SYMBOL get_custom_value(const ASMMDB_ITYPE_A2B& a2b, const std::vector<bool>& bits) const = 0;
    virtual const std::vector<IASMMDB::BIT_VALUE>& get_custom_bit_values(const ASMMDB_ITYPE_A2B& a2b,
                                                                         ASMMDB_SYMBOL value) const = 0;
};

// The attribute-to-bit table of a block type.
class ASMMDB_TYPE_A2BS final : public ASMMDB_ITYPE_A2BS {
  public:
    explicit ASMMDB_TYPE_A2BS(ASMMDB_SYMBOL type) : m_type(type) {}

    int get_nindex() const override { return static_cast<int>(m_a2bs.size()); }
    int get_index(ASMMDB_SYMBOL attribute) const override;
    const ASMMDB_ITYPE_A2B& get(int position) const override;
    std::vector<ASMMDB_SYMBOL> get_bit_names(const ASMMDB_ITYPE_A2B& a2b) const override;
    ASMMDB_SYMBOL get_custom_value(const ASMMDB_ITYPE_A2B& a2b, const std::vector<bool>& bits) const override;
    const std::vector<IASMMDB::BIT_VALUE>& get_custom_bit_values(const ASMMDB_ITYPE_A2B& a2b,
                                                                 ASMMDB_SYMBOL value) const override;

    // One MISSING mapping per attribute of `block`.
    void init(const ASMMDB_ITYPE_FACTORY* factory, const ASMMDB_ITYPE_BLOCK& block);
    void add_attribute(ASMMDB_SYMBOL attribute, const std::vector<ASMMDB_SYMBOL>& bits);
    void add_value_direct(ASMMDB_SYMBOL attribute, int width, const std::vector<std::uint32_t>& vec_indexes);
    void add_value_custom(ASMMDB_SYMBOL attribute, ASMMDB_SYMBOL value, const std::vector<IASMMDB::BIT_VALUE>& bits);
    // Checks that every mapping is complete.
    void close() const;

    ASMMDB_SYMBOL m_type;
    const ASMMDB_ITYPE_ATTRIBUTES* m_attributes = nullptr;
    const ASMMDB_ITYPE_BITS* m_bits = nullptr;
    std::vector<ASMMDB_TYPE_A2B> m_a2bs;

  private:
    ASMMDB_TYPE_A2B& mapping_of(ASMMDB_SYMBOL attribute);
};

class ASMMDB_ITYPE_ABITS_MASK {
  public:
    virtual ~ASMMDB_ITYPE_ABITS_MASK() = default;
    virtual void set_pblock(const ASMMDB_ITYPE_SECTOR* sector, const ASMMDB_ITYPE_PBLOCK* pblock) = 0;
    virtual void clear_prefixes() = 0;
    virtual void add_prefix(int prefix) = 0;
    virtual void close_prefixes() = 0;
    // The next collected position; all ones after the last.
    virtual ASMMDB_TYPE_DPOS next_dpos() = 0;
};

class ASMMDB_ITYPE_ABITS_PREFIXES {
  public:
    virtual ~ASMMDB_ITYPE_ABITS_PREFIXES() = default;
    virtual const std::vector<std::string>& get_prefixes() const = 0;
    // A new mask with nothing selected; the caller owns it.
    virtual ASMMDB_ITYPE_ABITS_MASK* create_mask() const = 0;
};

class ASMMDB_TYPE_ABITS_PREFIXES final : public ASMMDB_ITYPE_ABITS_PREFIXES {
  public:
    using ABIT_INDEX = std::uint16_t;

    ASMMDB_TYPE_ABITS_PREFIXES(const ASMMDB_ISYMBOLS& symbols, const ASMMDB_TYPE_ABITS& abits, int depth);

    const std::vector<std::string>& get_prefixes() const override { return m_prefixes; }
    ASMMDB_ITYPE_ABITS_MASK* create_mask() const override;

    const ASMMDB_TYPE_ABITS& m_abits;
    std::vector<std::string> m_prefixes;
    std::vector<std::vector<ABIT_INDEX>> m_members;
};

class ASMMDB_TYPE_ABITS_MASK final : public ASMMDB_ITYPE_ABITS_MASK {
  public:
    explicit ASMMDB_TYPE_ABITS_MASK(const ASMMDB_TYPE_ABITS_PREFIXES& prefixes);

    void set_pblock(const ASMMDB_ITYPE_SECTOR* sector, const ASMMDB_ITYPE_PBLOCK* pblock) override;
    void clear_prefixes() override;
    void add_prefix(int prefix) override;
    void close_prefixes() override;
    ASMMDB_TYPE_DPOS next_dpos() override;

    const ASMMDB_TYPE_ABITS_PREFIXES& m_prefixes;
    const ASMMDB_ITYPE_SECTOR* m_sector = nullptr;
    const ASMMDB_ITYPE_PBLOCK* m_pblock = nullptr;
    // The block as its final class when it is a CRAM block: its bit
    // positions are then worked out inline.
    const ASMMDB_TYPE_PBLOCK_CRAM* m_cram_pblock = nullptr;
    std::vector<std::uint8_t> m_mask;
    std::vector<ASMMDB_TYPE_DPOS> m_positions;
    std::size_t m_cursor = 0;
};

class ASMMDB_ITYPE_ALIASES {
  public:
    // A bit that a mapping uses: its bit index, the attribute index and the
    // value bit of a direct mapping (-1 otherwise).
    struct BIT {
        std::int32_t m_bit_index;
        std::int32_t m_attribute_index;
        std::int32_t m_position;
        friend bool operator<(const BIT& a, const BIT& b) { return a.m_bit_index < b.m_bit_index; }
    };
    // An address bit's place: name space and two coordinates, and its index.
    struct ADDRESS {
        std::int32_t m_nspace;
        std::int32_t m_a;
        std::int32_t m_b;
        std::int32_t m_abit_index;
        friend bool operator<(const ADDRESS& x, const ADDRESS& y) {
            return std::tie(x.m_nspace, x.m_a, x.m_b) < std::tie(y.m_nspace, y.m_a, y.m_b);
        }
    };

    virtual ~ASMMDB_ITYPE_ALIASES() = default;
    virtual const ASMMDB_ITYPE_BLOCK* get_block() const = 0;
    // The bits used by more than one mapping entry, grouped by bit index.
    virtual std::vector<BIT> get_alias_bits() const = 0;
    // The unborrowed address bits sharing one place, grouped by place.
    virtual std::vector<ADDRESS> get_alias_addresses() const = 0;
};

class ASMMDB_TYPE_ALIASES final : public ASMMDB_ITYPE_ALIASES {
  public:
    explicit ASMMDB_TYPE_ALIASES(ASMMDB_SYMBOL type) : m_type(type) {}

    const ASMMDB_ITYPE_BLOCK* get_block() const override { return m_block; }
    std::vector<BIT> get_alias_bits() const override;
    std::vector<ADDRESS> get_alias_addresses() const override;

    void init(const ASMMDB_ITYPE_FACTORY* factory, const ASMMDB_ITYPE_BLOCK* block) {
        m_factory = factory;
        m_block = block;
    }

    ASMMDB_SYMBOL m_type;
    const ASMMDB_ITYPE_FACTORY* m_factory = nullptr;
    const ASMMDB_ITYPE_BLOCK* m_block = nullptr;
};

// "{ <attribute> [<bit> ...] " then "Custom\n" and one "[<value> ...]\n" per
// enumerated value, "Direct\nwidth = <w> vec_indexes = [<i> ...]" or
// "Missing ", and "}".
std::ostream& operator<<(std::ostream& os, const ASMMDB_TYPE_A2B& a2b);
// "{\n", one "   [<i>] = <mapping>\n" per mapping, "}".
std::ostream& operator<<(std::ostream& os, const ASMMDB_ITYPE_A2BS& a2bs);
// The bit aliases and the address aliases of a bound alias table, named
// through the block's tables.
std::ostream& operator<<(std::ostream& os, const ASMMDB_ITYPE_ALIASES& aliases);

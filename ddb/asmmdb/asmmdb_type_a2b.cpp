// Attribute-to-bit maps, address-bit prefixes and masks, aliases.
#include <algorithm>
#include <limits>
#include <set>

#include "ddb/asmmdb/asmmdb_check.h"
#include "ddb/asmmdb/asmmdb_type_device.h"
#include "ddb/asmmdb/asmmdb_type_factory.h"
#include "platform/mem/mem_initializer.h"

// These tables report as the type factory's unit does.
#define ASMMDB_SOURCE_UNIT ASMMDB_TYPE_FACTORY_UNIT

namespace {

// Builds and queries the tables that tie a block's attributes to bits, selects address bits by
// name prefix, and finds bits or places used more than once. A mapping table is filled in a fixed
// order: init() sizes it, add_attribute() gives a mapping its bits, an add_value call gives it a
// kind and its values, and close() checks the result. A mask is driven in rounds: set_pblock(),
// clear_prefixes(), add_prefix() for the wanted prefixes, close_prefixes(), then next_dpos() until
// it returns all ones. The tables keep pointers and references to the block's own tables, which
// must outlive them.
MEM_INITIALIZER s_mem_initializer("ASMMDB");

// Turns any negative position into the largest size_t, so the at() calls that use it throw
// std::out_of_range for it just as for a position past the end.
std::size_t checked(int position) { return position < 0 ? std::size_t(-1) : std::size_t(position); }

// Whether `name` is `prefix` or lies below it: the prefix followed by "/".
bool is_under(const std::string& name, const std::string& prefix) {
    // The sizes are compared first, so the character after the prefix is read only when the name
    // is longer than the prefix.
    return name.size() >= prefix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
           (name.size() == prefix.size() || name[prefix.size()] == '/');
}

// The records whose key occurs more than once, `records` sorted by that key.
template <typename RECORD>
std::vector<RECORD> repeated(std::vector<RECORD> records) {
    // A stable sort keeps records with equal keys in the order they were collected, so within a
    // group the attribute or address-bit indexes stay ascending.
    std::stable_sort(records.begin(), records.end());
    std::vector<RECORD> result;
    for (std::size_t i = 0; i < records.size();) {
        // Finds the end j of the run of records that share the key of record i. Sorted order means
        // that "not less" implies equal here. With keys 3, 3, 5 the first run is [0, 2) and is
        // copied whole; the run of 5 has length one and is dropped.
        std::size_t j = i + 1;
        while (j < records.size() && !(records[i] < records[j])) ++j;
        if (j - i > 1)
            result.insert(result.end(), records.begin() + std::ptrdiff_t(i), records.begin() + std::ptrdiff_t(j));
        i = j;
    }
    return result;
}

}  // namespace

// ---------------------------------------------------------------- one mapping

int ASMMDB_TYPE_A2B::get_custom_value_index(const std::vector<bool>& bits) const {
    ASMMDB_CHECK(m_type == CUSTOM, "m_type == ASMMDB_TYPE_A2B::CUSTOM");
    ASMMDB_CHECK(m_bit_indexes.size() == bits.size(), "m_bit_indexes.size() == bits.size()");
    // Patterns are tried in value order and the first match wins. A pattern entry that is neither
    // BIT_1 nor BIT_0 accepts either bit: with BIT_1 followed by such an entry, both 1,0 and 1,1
    // match. An empty pattern would match anything, which is why close() compares each pattern's
    // length with the number of bits.
    for (std::size_t v = 0; v < m_custom_bit_values.size(); ++v) {
        const std::vector<IASMMDB::BIT_VALUE>& pattern = m_custom_bit_values[v];
        bool match = true;
        for (std::size_t k = 0; k < pattern.size() && match; ++k) {
            bool const bit = k < bits.size() && bits[k];
            if (pattern[k] == IASMMDB::BIT_1) match = bit;
            if (pattern[k] == IASMMDB::BIT_0) match = !bit;
        }
        if (match) return int(v);
    }
    return -1;
}

const std::vector<IASMMDB::BIT_VALUE>& ASMMDB_TYPE_A2B::get_custom_bit_values(int value_index) const {
    return m_custom_bit_values.at(checked(value_index));
}

// ---------------------------------------------------------------- the table

int ASMMDB_TYPE_A2BS::get_index(ASMMDB_SYMBOL attribute) const {
    // Before init() there is no attribute table, so every attribute is reported as absent instead
    // of a null pointer being followed.
    return m_attributes == nullptr ? -1 : m_attributes->get_index(attribute);
}

const ASMMDB_ITYPE_A2B& ASMMDB_TYPE_A2BS::get(int position) const { return m_a2bs.at(checked(position)); }

// The names come in the mapping's own bit order, so name k goes with entry k of a pattern or of
// the vector indexes.
std::vector<ASMMDB_SYMBOL> ASMMDB_TYPE_A2BS::get_bit_names(const ASMMDB_ITYPE_A2B& a2b) const {
    std::vector<ASMMDB_SYMBOL> names;
    for (std::uint32_t index : a2b.get_bit_indexes()) names.push_back(m_bits->get(int(index)).get_name());
    return names;
}

ASMMDB_SYMBOL ASMMDB_TYPE_A2BS::get_custom_value(const ASMMDB_ITYPE_A2B& type_a2b,
                                                 const std::vector<bool>& bits) const {
    ASMMDB_CHECK(type_a2b.get_type() == ASMMDB_TYPE_A2B::CUSTOM, "type_a2b.get_type() == ASMMDB_TYPE_A2B::CUSTOM");
    ASMMDB_CHECK(type_a2b.get_bit_indexes().size() == bits.size(), "type_a2b.get_bit_indexes().size() == bits.size()");
    int const v = type_a2b.get_custom_value_index(bits);
    // A pattern's position is also the index of its enumerated value, because add_value_custom()
    // stores it there. Bits that match no pattern give a default-constructed symbol.
    return v == -1 ? ASMMDB_SYMBOL() : type_a2b.get_avalue()->get_value(v);
}

// The reverse of get_custom_value(). The reference points into the mapping, so it lasts only as
// long as the mapping and its patterns are left unchanged.
const std::vector<IASMMDB::BIT_VALUE>& ASMMDB_TYPE_A2BS::get_custom_bit_values(const ASMMDB_ITYPE_A2B& type_a2b,
                                                                               ASMMDB_SYMBOL value) const {
    ASMMDB_CHECK(type_a2b.get_type() == ASMMDB_TYPE_A2B::CUSTOM, "type_a2b.get_type() == ASMMDB_TYPE_A2B::CUSTOM");
    int const avalue_index = type_a2b.get_avalue()->get_index(value);
    ASMMDB_CHECK(avalue_index != -1, "avalue_index != -1");
    return type_a2b.get_custom_bit_values(avalue_index);
}

void ASMMDB_TYPE_A2BS::init(const ASMMDB_ITYPE_FACTORY*, const ASMMDB_ITYPE_BLOCK& block) {
    // Filling starts from an empty table; mappings already present would otherwise survive the
    // resize with their old contents.
    ASMMDB_CHECK(m_a2bs.size() == 0, "m_a2bs.size() == 0");
    m_attributes = &block.get_attributes_type();
    m_bits = &block.get_bits_type();
    m_a2bs.resize(std::size_t(m_attributes->get_nindex()));
}

// The adds find their mapping here, so an attribute the block does not have, or a call before
// init(), stops at the check.
ASMMDB_TYPE_A2B& ASMMDB_TYPE_A2BS::mapping_of(ASMMDB_SYMBOL attribute) {
    int const attribute_index = get_index(attribute);
    ASMMDB_CHECK(attribute_index != -1, "attribute_index != -1");
    return m_a2bs.at(checked(attribute_index));
}

// Must come before the add_value calls for the same attribute, since they compare their sizes with
// the bit list set here. The kind is left alone: a mapping that gets bits but no values stays
// MISSING and close() refuses it.
void ASMMDB_TYPE_A2BS::add_attribute(ASMMDB_SYMBOL attribute, const std::vector<ASMMDB_SYMBOL>& bits) {
    ASMMDB_TYPE_A2B& a2b = mapping_of(attribute);
    a2b.m_attribute = &m_attributes->get(get_index(attribute));
    a2b.m_avalue = &a2b.m_attribute->get_avalue();
    a2b.m_bit_indexes.assign(bits.size(), 0);
    for (std::size_t k = 0; k < bits.size(); ++k) {
        int const bit_index = m_bits->get_index(bits[k]);
        ASMMDB_CHECK(bit_index != -1, "bit_index != -1");
        a2b.m_bit_indexes[k] = std::uint32_t(bit_index);
    }
}

void ASMMDB_TYPE_A2BS::add_value_direct(ASMMDB_SYMBOL attribute, int width,
                                        const std::vector<std::uint32_t>& vec_indexes) {
    ASMMDB_TYPE_A2B& a2b = mapping_of(attribute);
    a2b.m_type = ASMMDB_TYPE_A2B::DIRECT;
    a2b.m_width = width;
    const ASMMDB_ITYPE_AVALUE& avalue = m_attributes->get(get_index(attribute)).get_avalue();
    ASMMDB_CHECK(avalue.get_width() == width, "avalue.get_width() == width");
    ASMMDB_CHECK(vec_indexes.size() == a2b.m_bit_indexes.size(), "vec_indexes.size() == a2b.m_bit_indexes.size()");
    // Entry k names the value bit carried by the block bit in entry k of the bit list. With bit
    // indexes 7, 9 and vector indexes 1, 0, block bit 7 carries value bit 1 and block bit 9
    // carries value bit 0.
    a2b.m_vec_indexes = vec_indexes;
}

// Called once per enumerated value, in any order; a second call for the same value replaces its
// pattern.
void ASMMDB_TYPE_A2BS::add_value_custom(ASMMDB_SYMBOL attribute, ASMMDB_SYMBOL value,
                                        const std::vector<IASMMDB::BIT_VALUE>& bit_values) {
    ASMMDB_TYPE_A2B& a2b = mapping_of(attribute);
    a2b.m_type = ASMMDB_TYPE_A2B::CUSTOM;
    const ASMMDB_ITYPE_AVALUE& avalue = m_attributes->get(get_index(attribute)).get_avalue();
    ASMMDB_CHECK(avalue.get_type() == ASMMDB_ITYPE_AVALUE::AVALUE_ENUM,
                 "avalue.get_type() == ASMMDB_ITYPE_AVALUE::AVALUE_ENUM");
    // The first value makes room for the patterns of all values. Those not yet given stay empty,
    // and that is how close() notices them.
    if (a2b.m_custom_bit_values.empty()) a2b.m_custom_bit_values.resize(std::size_t(avalue.get_nvalues()));
    int const value_index = avalue.get_index(value);
    ASMMDB_CHECK(value_index != -1, "value_index != -1");
    ASMMDB_CHECK(bit_values.size() == a2b.m_bit_indexes.size(), "bit_values.size() == a2b.m_bit_indexes.size()");
    a2b.m_custom_bit_values.at(checked(value_index)) = bit_values;
}

void ASMMDB_TYPE_A2BS::close() const {
    for (const ASMMDB_TYPE_A2B& a2b : m_a2bs) {
        switch (a2b.m_type) {
            case ASMMDB_TYPE_A2B::MISSING:
                ASMMDB_FAIL("Missing attribute");
            case ASMMDB_TYPE_A2B::CUSTOM:
                // A value that never got a pattern has length 0 here and fails the check whenever
                // the mapping has bits.
                for (const auto& bit_values : a2b.m_custom_bit_values) {
                    ASMMDB_CHECK(bit_values.size() == a2b.m_bit_indexes.size(),
                                 "bit_values.size() == a2b.m_bit_indexes.size()");
                }
                break;
            case ASMMDB_TYPE_A2B::DIRECT:
                ASMMDB_CHECK(a2b.m_bit_indexes.size() == a2b.m_vec_indexes.size(),
                             "a2b.m_bit_indexes.size() == a2b.m_vec_indexes.size()");
                break;
            default:
                ASMMDB_FAIL("should not reach here");
        }
    }
}

// ---------------------------------------------------------------- prefixes and masks

ASMMDB_TYPE_ABITS_PREFIXES::ASMMDB_TYPE_ABITS_PREFIXES(const ASMMDB_ISYMBOLS& symbols, const ASMMDB_TYPE_ABITS& abits,
                                                       int depth)
    : m_abits(abits) {
    // Members are stored as 16-bit indexes, so a larger table would make the cast to ABIT_INDEX
    // below wrap and select the wrong bits.
    ASMMDB_CHECK(abits.get_nindex() <= std::numeric_limits<ABIT_INDEX>::max(),
                 "abits.get_nindex() <= std::numeric_limits<ABIT_INDEX>::max()");
    std::vector<std::string> names;
    std::set<std::string> prefixes;
    // Limits how many prefixes each name contributes, counted from its longest one upwards. For
    // top/a/x, depth 0 or 1 records top/a, depth 2 also records top, and a negative depth goes on
    // until no "/" is left.
    int const per_bit = depth == 0 ? 1 : depth;
    for (int i = 0; i < abits.get_nindex(); ++i) {
        names.push_back(symbols.get_name(abits.get(i).get_name(), "/"));
        std::string text = names.back();
        for (int recorded = 0; per_bit < 0 || recorded < per_bit; ++recorded) {
            std::size_t const cut = text.rfind('/');
            if (cut == std::string::npos) break;
            text.resize(cut);
            prefixes.insert(text);
        }
    }
    // The set has removed duplicates and sorted the texts. A prefix's position in this list is the
    // number add_prefix() takes, and m_members runs parallel to it.
    m_prefixes.assign(prefixes.begin(), prefixes.end());
    m_members.resize(m_prefixes.size());
    // Membership is tested against all names, not just those that produced the prefix. At depth 1,
    // top/a/x and top/a/b/y give the prefixes top/a and top/a/b, and top/a holds both bits.
    for (std::size_t p = 0; p < m_prefixes.size(); ++p) {
        for (std::size_t i = 0; i < names.size(); ++i)
            if (is_under(names[i], m_prefixes[p])) m_members[p].push_back(ABIT_INDEX(i));
    }
}

// The mask refers back to this object, so it must not be used after the prefixes are gone.
ASMMDB_ITYPE_ABITS_MASK* ASMMDB_TYPE_ABITS_PREFIXES::create_mask() const { return new ASMMDB_TYPE_ABITS_MASK(*this); }

ASMMDB_TYPE_ABITS_MASK::ASMMDB_TYPE_ABITS_MASK(const ASMMDB_TYPE_ABITS_PREFIXES& prefixes)
    : m_prefixes(prefixes), m_mask(std::size_t(prefixes.m_abits.get_nindex()), 0) {
    // A round collects at most one position per address bit, so this room is enough for every
    // later close_prefixes().
    m_positions.reserve(m_mask.size());
}

void ASMMDB_TYPE_ABITS_MASK::set_pblock(const ASMMDB_ITYPE_SECTOR* sector, const ASMMDB_ITYPE_PBLOCK* pblock) {
    m_sector = sector;
    m_pblock = pblock;
    // The cast is done once per block, not once per bit. It gives null for another kind of block
    // or a null pointer, and close_prefixes() then uses the virtual call. Positions already
    // collected are not updated, so a new block or sector needs another close_prefixes().
    m_cram_pblock = dynamic_cast<const ASMMDB_TYPE_PBLOCK_CRAM*>(pblock);
}

void ASMMDB_TYPE_ABITS_MASK::clear_prefixes() {
    std::fill(m_mask.begin(), m_mask.end(), 0);
    // Moves the cursor past the old positions, so next_dpos() reports the end until
    // close_prefixes() has run again.
    m_cursor = m_positions.size();
}

void ASMMDB_TYPE_ABITS_MASK::add_prefix(int prefix) {
    // Marks are only ever set, so prefixes add up and a bit lying under two of them is still
    // handed out once.
    for (ASMMDB_TYPE_ABITS_PREFIXES::ABIT_INDEX index : m_prefixes.m_members.at(checked(prefix))) m_mask[index] = 1;
}

void ASMMDB_TYPE_ABITS_MASK::close_prefixes() {
    ASMMDB_CHECK(m_pblock != nullptr, "m_pblock");
    ASMMDB_CHECK(m_sector != nullptr, "m_sector");
    m_positions.clear();
    const ASMMDB_TYPE_ABITS& abits = m_prefixes.m_abits;
    // Walks the bits by index, so positions come out in address-bit order whatever the order of
    // the add_prefix() calls.
    for (std::size_t i = 0; i < m_mask.size(); ++i) {
        if (m_mask[i] == 0) continue;
        const ASMMDB_ITYPE_ABIT& abit = abits.get(int(i));
        // Borrowed bits and bits outside the CRAM and HIPI name spaces give no position even when
        // their prefix is selected.
        if (abit.is_borrowed() || (abit.get_nspace() != IASMMDB::CRAM && abit.get_nspace() != IASMMDB::HIPI)) continue;
        m_positions.push_back(m_cram_pblock != nullptr ? m_cram_pblock->get_bit_dpos(*m_sector, abit, int(i))
                                                       : m_pblock->get_bit_dpos(*m_sector, abit, int(i)));
    }
    m_cursor = 0;
}

ASMMDB_TYPE_DPOS ASMMDB_TYPE_ABITS_MASK::next_dpos() {
    // The cursor does not move at the end, so further calls keep returning all ones.
    if (m_cursor >= m_positions.size()) return ASMMDB_TYPE_DPOS{~std::uint64_t(0)};
    return m_positions[m_cursor++];
}

// ---------------------------------------------------------------- aliases

std::vector<ASMMDB_ITYPE_ALIASES::BIT> ASMMDB_TYPE_ALIASES::get_alias_bits() const {
    std::vector<BIT> records;
    const ASMMDB_ITYPE_A2BS& a2bs = m_block->get_a2bs_type();
    for (int a = 0; a < a2bs.get_nindex(); ++a) {
        const ASMMDB_ITYPE_A2B& a2b = a2bs.get(a);
        for (std::size_t k = 0; k < a2b.get_bit_indexes().size(); ++k) {
            std::int32_t const position =
                a2b.get_type() == ASMMDB_TYPE_A2B::DIRECT ? std::int32_t(a2b.get_vec_indexes().at(k)) : -1;
            // One record per use of a bit. Only the bit index is compared later, so a bit listed
            // twice in one mapping is reported as well as a bit shared by two attributes.
            records.push_back(BIT{std::int32_t(a2b.get_bit_indexes()[k]), a, position});
        }
    }
    return repeated(std::move(records));
}

std::vector<ASMMDB_ITYPE_ALIASES::ADDRESS> ASMMDB_TYPE_ALIASES::get_alias_addresses() const {
    std::vector<ADDRESS> records;
    const ASMMDB_ITYPE_ABITS& abits = m_block->get_abits_type();
    for (int i = 0; i < abits.get_nindex(); ++i) {
        const ASMMDB_ITYPE_ABIT& abit = abits.get(i);
        // Left out before the grouping, so an ordinary bit that shares its place only with
        // borrowed ones is not reported.
        if (abit.is_borrowed()) continue;
        const ASMMDB_TYPE_BPOS& pos = abit.get_bpos();
        ASMMDB_CHECK_IN("h/asmmdb_sys", pos.m_size == 1 || pos.m_size == 2, "m_size == 1");
        // Name space and both coordinates form the key; the size and the bit's index play no part
        // in the comparison.
        records.push_back(ADDRESS{std::int32_t(abit.get_nspace()), pos.m_a, pos.m_b, i});
    }
    return repeated(std::move(records));
}

// ---------------------------------------------------------------- printers

std::ostream& operator<<(std::ostream& os, const ASMMDB_TYPE_A2B& a2b) {
    os << "{ " << a2b.get_attribute()->get_name() << " "
       << "[";
    for (std::uint32_t index : a2b.get_bit_indexes()) os << index << " ";
    os << "] ";
    switch (a2b.get_type()) {
        case ASMMDB_TYPE_A2B::CUSTOM:
            os << "Custom\n";
            // Patterns are printed in value order without the value's name, so line n belongs to
            // enumerated value n, counted from 0.
            for (const auto& bit_values : a2b.m_custom_bit_values) {
                os << "[";
                for (IASMMDB::BIT_VALUE value : bit_values) os << value << " ";
                os << "]\n";
            }
            break;
        case ASMMDB_TYPE_A2B::DIRECT:
            os << "Direct\n"
               << "width = " << a2b.m_width << " "
               << "vec_indexes = [";
            for (std::uint32_t index : a2b.get_vec_indexes()) os << index << " ";
            os << "]";
            break;
        case ASMMDB_TYPE_A2B::MISSING:
            os << "Missing ";
            break;
        default:
            ASMMDB_FAIL_IN("ddb/asmmdb/asmmdb_util", "should not reach here");
    }
    return os << "}";
}

std::ostream& operator<<(std::ostream& os, const ASMMDB_ITYPE_A2BS& a2bs) {
    os << "{\n";
    // The cast to ASMMDB_TYPE_A2B is not checked at run time, so the table must hold mappings of
    // that class, as ASMMDB_TYPE_A2BS does.
    for (int i = 0; i < a2bs.get_nindex(); ++i)
        os << "   "
           << "[" << i << "] = " << static_cast<const ASMMDB_TYPE_A2B&>(a2bs.get(i)) << "\n";
    return os << "}";
}

std::ostream& operator<<(std::ostream& os, const ASMMDB_ITYPE_ALIASES& aliases) {
    // The table must have been given its block through init() before it is printed.
    const ASMMDB_ITYPE_BLOCK& block = *aliases.get_block();
    os << "{\n"
       << "   "
       << "bit_aliases = {\n";
    // The list is worked out afresh on each call. A record with bit 3, attribute 2 and no value
    // bit prints as the bit's name with (3), then the attribute's name with [-1](2).
    for (const ASMMDB_ITYPE_ALIASES::BIT& bit : aliases.get_alias_bits()) {
        os << "   "
           << "[" << block.get_bits_type().get(bit.m_bit_index).get_name() << "(" << bit.m_bit_index << ") "
           << block.get_attributes_type().get(bit.m_attribute_index).get_name() << "[" << bit.m_position << "]("
           << bit.m_attribute_index << ")]\n";
    }
    os << "   "
       << "}\n"
       << "   "
       << "address_aliases = {\n";
    // Bits sharing a place come on neighbouring lines with the same triple: address bits 4 and 12
    // at (0,5,7) give two lines that start with (0,5,7) and end in (4) and (12).
    for (const ASMMDB_ITYPE_ALIASES::ADDRESS& address : aliases.get_alias_addresses()) {
        os << "   "
           << "[ (" << address.m_nspace << "," << address.m_a << "," << address.m_b << ") "
           << block.get_abits_type().get(address.m_abit_index).get_name() << "(" << address.m_abit_index << ")]\n";
    }
    return os << "   "
              << "}\n"
              << "}"
              << "\n";
}

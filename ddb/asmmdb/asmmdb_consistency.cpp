// The consistency check of a device's description inputs against its model.
#include "ddb/asmmdb/asmmdb_consistency.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <cstdint>
#include <iostream>
#include <limits>
#include <memory>
#include <string_view>
#include <utility>

#include "ddb/asmmdb/asmmdb_check.h"
#include "ddb/asmmdb/asmmdb_name_convert.h"
#include "ddb/asmmdb/asmmdb_parse_factory.h"
#include "ddb/asmmdb/asmmdb_symbols.h"
#include "ddb/asmmdb/asmmdb_type_device.h"
#include "platform/mem/mem_initializer.h"

#define ASMMDB_SOURCE_UNIT "ddb/asmmdb/asmmdb_consistency"

namespace {

MEM_INITIALIZER s_mem_initializer("ASMMDB");

const char* const s_not_available = "NOT_AVAILABLE";

// A hash of a name's bytes, read eight at a time.
std::uint64_t name_hash(std::string_view name) {
    const char* p = name.data();
    std::size_t n = name.size();
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
    const auto mix = [&h](std::uint64_t word) {
        h = (h ^ word) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    };
    std::uint64_t word = 0;
    if (n >= 8) {
        for (; n > 8; p += 8, n -= 8) {
            std::memcpy(&word, p, 8);
            mix(word);
        }
        // The last eight bytes, overlapping the word before when fewer remain.
        std::memcpy(&word, p + n - 8, 8);
    } else {
        for (std::size_t i = 0; i < n; ++i) word |= std::uint64_t(static_cast<unsigned char>(p[i])) << (8 * i);
    }
    mix(word);
    return h * 0xC4CEB9FE1A85EC53ull;
}

// How many times each name of a list was counted: an open table of the
// list's names, which stays as it is while the table is used. A slot holds
// the lower half of a name's hash and the index of its first place in the
// list, so that the table is small and most misses compare no text; the
// counts lie by that index.
class NAME_COUNTS {
  public:
    explicit NAME_COUNTS(const ASMMDB_CONSISTENT::NAMES& names) : m_names(names), m_counts(names.size(), 0) {
        // (A slot keeps a place in 32 bits.)
        ASMMDB_CHECK(names.size() < std::numeric_limits<std::uint32_t>::max(), "names.size() < UINT32_MAX");
        std::size_t size = 16;
        while (size < 2 * names.size()) size *= 2;
        m_slots.resize(size);
        m_mask = size - 1;
        while ((std::size_t(1) << (64 - m_shift)) < size) --m_shift;
    }
    // Asks for the slot where a name of hash `hash` is looked for first.
    void prefetch(std::uint64_t hash) const { __builtin_prefetch(&m_slots[first_slot(hash)]); }
    // The count of the list's name `i`, shared by the names equal to it; 0
    // for a name first seen.
    std::uint32_t& at(std::size_t i) {
        const std::uint64_t hash = m_names.hash(i);
        const std::string_view name = m_names[i];
        const std::uint32_t tag = std::uint32_t(hash);
        for (std::size_t slot = first_slot(hash);; slot = (slot + 1) & m_mask) {
            SLOT& entry = m_slots[slot];
            if (entry.m_place == 0) {
                entry = SLOT{tag, std::uint32_t(i + 1)};
                ++m_distinct;
                return m_counts[i];
            }
            if (entry.m_tag == tag && m_names[entry.m_place - 1] == name) return m_counts[entry.m_place - 1];
        }
    }
    // The count of `name` of hash `hash`; null for a name not in the list.
    std::uint32_t* find(std::string_view name, std::uint64_t hash) {
        const std::uint32_t tag = std::uint32_t(hash);
        for (std::size_t slot = first_slot(hash);; slot = (slot + 1) & m_mask) {
            const SLOT& entry = m_slots[slot];
            if (entry.m_place == 0) return nullptr;
            if (entry.m_tag == tag && m_names[entry.m_place - 1] == name) return &m_counts[entry.m_place - 1];
        }
    }
    // The names counted, each once.
    std::size_t size() const { return m_distinct; }
    // The counts by the place of each name in the list: a name equal to one
    // before it has 0.
    const std::vector<std::uint32_t>& counts() const { return m_counts; }

  private:
    struct SLOT {
        std::uint32_t m_tag = 0;
        std::uint32_t m_place = 0;  // the name's index plus 1; 0: a free slot
    };
    // The upper bits of the hash, which its last multiplication mixed best,
    // choose the first slot.
    std::size_t first_slot(std::uint64_t hash) const { return std::size_t(hash >> m_shift); }

    const ASMMDB_CONSISTENT::NAMES& m_names;
    std::vector<std::uint32_t> m_counts;
    std::vector<SLOT> m_slots;
    std::size_t m_mask = 0;
    unsigned m_shift = 64;
    std::size_t m_distinct = 0;
};

// Calls `visit` with the index of each name of `names` in order. The slots
// of the names a few places ahead are asked for first, so that they arrive
// while the names before them are looked up.
template <class VISIT>
void for_each_prefetched(const NAME_COUNTS& counts, const ASMMDB_CONSISTENT::NAMES& names, VISIT visit) {
    constexpr std::size_t k_AHEAD = 16;
    const std::size_t size = names.size();
    for (std::size_t i = 0; i < std::min(k_AHEAD, size); ++i) counts.prefetch(names.hash(i));
    for (std::size_t i = 0; i < size; ++i) {
        if (i + k_AHEAD < size) counts.prefetch(names.hash(i + k_AHEAD));
        visit(i);
    }
}

// Sorts `names` ascending (byte-wise). Names that share a long prefix (UIDs
// of one kind) make every comparison of a plain sort walk it, so the names
// are ordered by the eight bytes after the prefix all of them share (a
// name's end reads as zero bytes). Each of those bytes is replaced by its
// rank among the values that byte takes in any name, in as few bits as the
// ranks need, which keeps the order and makes one short number of the
// eight; the numbers are sorted by a least significant digit first radix
// sort of 11-bit digits, which takes no branch per name. Only names equal
// in those bytes are then compared whole. Few names are sorted by
// comparison.
void sort_names(std::vector<std::string_view>& names) {
    const std::size_t size = names.size();
    if (size < 2) return;
    if (size <= 64 || size > std::numeric_limits<std::uint32_t>::max()) {
        std::sort(names.begin(), names.end());
        return;
    }
    const std::string_view front = names.front();
    std::size_t common = front.size();
    for (const std::string_view name : names) {
        const std::size_t shared = std::min(common, name.size());
        common = std::size_t(std::mismatch(name.data(), name.data() + shared, front.data()).first - name.data());
    }
    struct KEY {
        std::uint64_t m_bytes;
        std::uint32_t m_index;
    };
    // The eight bytes as one number, the first byte highest, and which
    // values each byte takes.
    std::vector<KEY> keys(size);
    std::array<std::array<std::uint8_t, 256>, 8> taken{};
    for (std::size_t i = 0; i < size; ++i) {
        const std::string_view name = names[i];
        std::uint64_t bytes = 0;
        if (name.size() >= common + 8) {
            std::memcpy(&bytes, name.data() + common, 8);
            if constexpr (std::endian::native == std::endian::little) bytes = __builtin_bswap64(bytes);
        } else {
            for (std::size_t at = common; at < name.size(); ++at)
                bytes |= std::uint64_t(static_cast<unsigned char>(name[at])) << (56 - 8 * (at - common));
        }
        keys[i] = KEY{bytes, std::uint32_t(i)};
        for (std::size_t b = 0; b < 8; ++b) taken[b][(bytes >> (56 - 8 * b)) & 0xFF] = 1;
    }
    // The rank of each value of each byte, placed where the byte's ranks
    // go in the short number: the last byte's in its lowest bits.
    std::array<std::array<std::uint64_t, 256>, 8> ranks;
    int total_bits = 0;
    for (std::size_t b = 8; b-- > 0;) {
        unsigned values = 0;
        for (std::size_t v = 0; v < 256; ++v) {
            ranks[b][v] = std::uint64_t(values) << total_bits;
            values += taken[b][v];
        }
        total_bits += values <= 1 ? 0 : int(std::bit_width(values - 1));
    }
    // Digits of at most 11 bits, as few passes as that allows.
    constexpr int k_MAX_DIGIT_BITS = 11;
    const int passes = (total_bits + k_MAX_DIGIT_BITS - 1) / k_MAX_DIGIT_BITS;
    const int digit_bits = passes == 0 ? 0 : (total_bits + passes - 1) / passes;
    const std::size_t digits = std::size_t(1) << digit_bits;
    const auto digit = [digit_bits, digits](std::uint64_t key, int pass) {
        return std::size_t(key >> (pass * digit_bits)) & (digits - 1);
    };
    std::vector<std::uint32_t> counts(std::size_t(passes) * digits, 0);
    for (KEY& key : keys) {
        std::uint64_t packed = 0;
        for (std::size_t b = 0; b < 8; ++b) packed |= ranks[b][(key.m_bytes >> (56 - 8 * b)) & 0xFF];
        key.m_bytes = packed;
        for (int pass = 0; pass < passes; ++pass) ++counts[std::size_t(pass) * digits + digit(packed, pass)];
    }
    std::vector<KEY> other(size);
    for (int pass = 0; pass < passes; ++pass) {
        std::uint32_t* const count = counts.data() + std::size_t(pass) * digits;
        if (count[digit(keys.front().m_bytes, pass)] == size) continue;
        std::uint32_t place = 0;
        for (std::size_t v = 0; v < digits; ++v) {
            const std::uint32_t n = count[v];
            count[v] = place;
            place += n;
        }
        for (const KEY& key : keys) other[count[digit(key.m_bytes, pass)]++] = key;
        keys.swap(other);
    }
    std::vector<std::string_view> sorted(size);
    for (std::size_t i = 0; i < size; ++i) sorted[i] = names[keys[i].m_index];
    // Runs of names equal in the eight bytes, in the order of their texts.
    for (std::size_t begin = 0; begin < size;) {
        std::size_t end = begin + 1;
        while (end < size && keys[end].m_bytes == keys[begin].m_bytes) ++end;
        if (end - begin > 1) std::sort(sorted.begin() + std::ptrdiff_t(begin), sorted.begin() + std::ptrdiff_t(end));
        begin = end;
    }
    names.swap(sorted);
}

// ASMMDB_CONSISTENT::similar, which the report calls in place.
bool agree_to_second_underscore(std::string_view a, std::string_view b) {
    // With the bytes before a's second underscore equal, b has its first
    // underscore where a has it and none other before that place, so its
    // second is there exactly when the place holds one.
    std::size_t second = 0;
    for (bool first = false;; ++second) {
        if (second == a.size()) return false;
        if (a[second] != '_') continue;
        if (first) break;
        first = true;
    }
    return b.size() > second && b[second] == '_' && std::memcmp(a.data(), b.data(), second) == 0;
}

// The part of `name` before its first ":" less the character before it;
// the whole name without a ":" or with ":" first.
std::string group_key(const std::string& name) {
    const std::size_t colon = name.find(':');
    if (colon == std::string::npos || colon == 0) return name;
    return name.substr(0, colon - 1);
}

std::string group_suffix(const std::string& name) {
    const std::size_t colon = name.find(':');
    return colon == std::string::npos ? name : name.substr(colon + 1);
}

// The part of `key` before its last "r" less the character before it; the
// whole key without an "r" or with "r" first.
std::string group_type(const std::string& key) {
    const std::size_t r = key.rfind('r');
    if (r == std::string::npos || r == 0) return key;
    return key.substr(0, r - 1);
}

}  // namespace

ASMMDB_CONSISTENT::ASMMDB_CONSISTENT(std::string source_name, std::string model_name, ASMMDB_ITYPE_FACTORY& factory)
    : m_source_name(std::move(source_name)),
      m_model_name(std::move(model_name)),
      m_factory(factory),
      m_name_convert(asmmdb_get_name_convert()),
      m_symbols(factory.get_symbols()) {
    ASMMDB_CHECK(m_symbols != nullptr, "m_symbols != NULL");
}

void ASMMDB_CONSISTENT::begin_parse() {
    std::cout << "\n=============================================="
              << "\nComparing " << m_source_name << " to " << m_model_name << "\n";
}

void ASMMDB_CONSISTENT::NAMES::add(std::string_view name) {
    // The hash reads the name where it was given: the copy's bytes, just
    // stored, would be read back before the stores complete.
    m_items.push_back(ITEM{m_text.size(), name_hash(name)});
    m_text.append(name);
    m_end = m_text.size();
}

void ASMMDB_CONSISTENT::NAMES::close() {
    const std::string_view name(m_text.data() + m_end, m_text.size() - m_end);
    m_items.push_back(ITEM{m_end, name_hash(name)});
    m_end = m_text.size();
}

void ASMMDB_CONSISTENT::NAMES::clear() {
    m_text.clear();
    m_items.clear();
    m_end = 0;
}

void ASMMDB_CONSISTENT::compare_sets(std::vector<std::string> source, std::vector<std::string> model,
                                     const std::string& context, PREDICATE similar_names) {
    NAMES source_names, model_names;
    source_names.reserve(source.size(), 0);
    for (const std::string& name : source) source_names.add(name);
    model_names.reserve(model.size(), 0);
    for (const std::string& name : model) model_names.add(name);
    compare_lists(source_names, model_names, false, context, similar_names);
}

void ASMMDB_CONSISTENT::compare_lists(const NAMES& source, const NAMES& model, bool model_once,
                                      const std::string& context, PREDICATE similar_names) {
    std::ostream& os = std::cout;
    // The multiset differences by counting the model's names instead of
    // sorting both lists: only the differences, which print, are sorted.
    NAME_COUNTS counts(model);
    for_each_prefetched(counts, model, [&](std::size_t i) {
        std::uint32_t& count = counts.at(i);
        count = model_once ? 1 : count + 1;
    });
    const std::size_t model_size = model_once ? counts.size() : model.size();
    if (source.empty()) {
        os << context << ":" << m_source_name << " has no names\n";
        os << context << ":" << m_model_name << " has " << model_size << " names\n";
        return;
    }
    if (model_size == 0) {
        os << context << ":" << m_model_name << " has no names\n";
        os << context << ":" << m_source_name << " has " << source.size() << " names\n";
        return;
    }
    // Whether a name is left over is no branch: a name the model lacks
    // counts down a spare count, and every name is written to the list, which
    // keeps those left over.
    std::vector<std::string_view> only_source(source.size());
    std::size_t nonly_source = 0;
    std::uint32_t spare = 0;
    for_each_prefetched(counts, source, [&](std::size_t i) {
        std::uint32_t* found = counts.find(source[i], source.hash(i));
        std::uint32_t& count = found != nullptr ? *found : spare;
        const bool matched = count != 0;
        count -= matched;
        only_source[nonly_source] = source[i];
        nonly_source += !matched;
    });
    only_source.resize(nonly_source);
    std::vector<std::string_view> only_model;
    for (std::size_t i = 0; i < model.size(); ++i)
        for (std::uint32_t n = counts.counts()[i]; n > 0; --n) only_model.push_back(model[i]);
    sort_names(only_source);
    sort_names(only_model);
    // The report of the differences is written in one call, from room sized
    // for every name; the check's own predicate is called in place.
    std::size_t room = 2 * (m_source_name.size() + m_model_name.size() + 32);
    for (const std::vector<std::string_view>* names : {&only_source, &only_model})
        for (const std::string_view name : *names) room += context.size() + name.size() + 5;
    const std::unique_ptr<char[]> text(new char[room]);
    char* end = text.get();
    const auto put = [&end](std::string_view piece) {
        std::memcpy(end, piece.data(), piece.size());
        end += piece.size();
    };
    const auto print = [&](const std::vector<std::string_view>& names, auto alike) {
        constexpr std::size_t k_AHEAD = 8;  // the texts come in another order than they lie
        bool eliding = false;
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (i + k_AHEAD < names.size()) __builtin_prefetch(names[i + k_AHEAD].data());
            if (i > 0 && alike(names[i - 1], names[i])) {
                if (!eliding) put(" ... ");
                eliding = true;
                continue;
            }
            put(context);
            *end++ = ':';
            put(names[i]);
            *end++ = ' ';
            eliding = false;
        }
    };
    const auto difference = [&](const std::vector<std::string_view>& names, const std::string& in,
                                const std::string& not_in) {
        if (names.empty()) return;
        put("\nIn ");
        put(in);
        put(" and not in ");
        put(not_in);
        put(" = {");
        if (similar_names == nullptr)
            print(names, [](std::string_view, std::string_view) { return false; });
        else if (similar_names == &ASMMDB_CONSISTENT::similar)
            print(names, [](std::string_view a, std::string_view b) { return agree_to_second_underscore(a, b); });
        else
            print(names, similar_names);
        put("}\n");
    };
    difference(only_source, m_source_name, m_model_name);
    difference(only_model, m_model_name, m_source_name);
    if (!only_source.empty() || !only_model.empty()) {
        os.write(text.get(), std::streamsize(end - text.get()));
        os << " (" << source.size() << "," << model_size << ") " << context << "\n";
    } else {
        os << "=(" << source.size() << ") " << context << "\n";
    }
}

bool ASMMDB_CONSISTENT::similar(std::string_view a, std::string_view b) { return agree_to_second_underscore(a, b); }

std::string ASMMDB_CONSISTENT::attribute_to_string(const char* name, std::uint32_t width, NAME_TYPE type) const {
    std::string text = type == NAME_AS_IS ? std::string(name) : m_name_convert->hier_to_flat_name(name);
    text += " (";
    text += std::to_string(width);
    text += ") ";
    return text;
}

std::string ASMMDB_CONSISTENT::attribute_to_string(const char* name, const std::vector<const char*>& values,
                                                   NAME_TYPE type) const {
    std::string text = type == NAME_AS_IS ? std::string(name) : m_name_convert->hier_to_flat_name(name);
    std::vector<std::string> sorted(values.begin(), values.end());
    std::sort(sorted.begin(), sorted.end());
    text += " {";
    for (const std::string& value : sorted) {
        text += value;
        text += " ";
    }
    text += "}";
    return text;
}

void ASMMDB_CONSISTENT::check_block(const ASMMDB_ITYPE_BLOCK* block) {
    if (block == nullptr) fail("Missing Block Type\n");
}

void ASMMDB_CONSISTENT::check_abit(const char* name) {
    m_abit = m_symbols->find(name);
    if (m_abit.is_null()) fail(std::string("Unknown Name: ") + name + "\n");
    if (m_block != nullptr && m_block->get_abits_type().get_index(m_abit) == -1)
        std::cout << "Block:" << m_block_name << " Unknown abit: " << name << "\n";
}

void ASMMDB_CONSISTENT::fail(const std::string& message) {
    std::cout << message;
    std::cout.flush();
    ASMMDB_FAIL("Illegal Usage");
}

bool ASMMDB_CONSISTENT::resolve_block(const std::string& name) {
    const ASMMDB_SYMBOL symbol = m_symbols->find(name);
    if (symbol.is_null()) return false;
    const ASMMDB_ITYPE_BLOCK* block = m_factory.get_block_types()->get_by_name(symbol);
    if (block == nullptr) return false;
    m_block_type = block->get_name();
    ASMMDB_CHECK(!m_block_type.is_null(), "!m_block_type.is_null()");
    m_block_name = m_symbols->get_name(m_block_type);
    m_block = block;
    return true;
}

void ASMMDB_CONSISTENT::clear_block() {
    m_block = nullptr;
    m_block_type = ASMMDB_SYMBOL();
    m_block_name = "<NULL>";
}

std::vector<std::string> ASMMDB_CONSISTENT::expected_abits() const {
    std::vector<std::string> names;
    if (m_block == nullptr) return names;
    const ASMMDB_ITYPE_ABITS& abits = m_block->get_abits_type();
    for (int i = 0; i < abits.get_nindex(); ++i) names.push_back(m_symbols->get_name(abits.get(i).get_name()));
    return names;
}

std::vector<std::string> ASMMDB_CONSISTENT::expected_attributes() const {
    std::vector<std::string> strings;
    if (m_block == nullptr) return strings;
    const ASMMDB_ITYPE_ATTRIBUTES& attributes = m_block->get_attributes_type();
    for (int i = 0; i < attributes.get_nindex(); ++i) {
        const ASMMDB_ITYPE_ATTRIBUTE& attribute = attributes.get(i);
        const std::string name = m_symbols->get_name(attribute.get_name());
        const ASMMDB_ITYPE_AVALUE& avalue = attribute.get_avalue();
        if (avalue.get_type() == ASMMDB_ITYPE_AVALUE::AVALUE_ENUM) {
            std::vector<std::string> texts;
            for (int v = 0; v < avalue.get_nvalues(); ++v) texts.push_back(m_symbols->get_name(avalue.get_value(v)));
            std::vector<const char*> values;
            for (const std::string& text : texts) values.push_back(text.c_str());
            strings.push_back(attribute_to_string(name.c_str(), values, NAME_AS_IS));
        } else if (avalue.get_type() == ASMMDB_ITYPE_AVALUE::AVALUE_BITS) {
            strings.push_back(attribute_to_string(name.c_str(), std::uint32_t(avalue.get_width()), NAME_AS_IS));
        } else {
            ASMMDB_FAIL("Illegal Usage");
        }
    }
    return strings;
}

const ASMMDB_ITYPE_PBLOCKS* ASMMDB_CONSISTENT::sector0_pblocks(const char* device) const {
    ASMMDB_CHECK(device != nullptr, "device != NULL");
    const ASMMDB_SYMBOL ds = m_symbols->find(device);
    ASMMDB_CHECK(!ds.is_null(), "!ds.is_null()");
    const ASMMDB_ITYPE_DEVICE* type = m_factory.get_device_types()->get_by_name(ds);
    if (type == nullptr) {
        std::cout << "Unknown device: " << device << "\n";
        return nullptr;
    }
    const ASMMDB_TYPE_SECTOR_PLAN* plan = type->get_plan();
    if (plan == nullptr || plan->get_sector_types().get_nindex() == 0) return nullptr;
    return &plan->get(0).get_pblocks();
}

void ASMMDB_CONSISTENT::uids_of(const char* device, NAMES& names) const {
    const ASMMDB_ITYPE_PBLOCKS* pblocks = sector0_pblocks(device);
    if (pblocks == nullptr) return;
    // Room for UIDs of up to 16 bytes, the common case.
    const std::size_t count = std::size_t(pblocks->get_nindex());
    names.reserve(names.size() + count, names.text().size() + 16 * count);
    // The model's own table gives a name's segments where they are, joined
    // into the list's buffer as get_name joins them; another table answers
    // through get_name.
    const auto* const table = dynamic_cast<const ASMMDB_SYMBOLS*>(m_symbols);
    std::vector<std::uint32_t> path;
    for (int i = 0; i < pblocks->get_nindex(); ++i) {
        const ASMMDB_ITYPE_PBLOCK* pblock = pblocks->get(i);
        if (pblock->is_spare_row()) continue;
        const ASMMDB_SYMBOL name = pblock->get_name();
        if (table == nullptr) {
            names.add(m_symbols->get_name(name));
            continue;
        }
        const ASMMDB_SEGMENTS& segments = table->get_segments();
        // (at() throws for a symbol outside the table.)
        const ASMMDB_SEGMENT& last =
            name.get_index() < segments.size() ? segments[name.get_index()] : segments.at(name);
        if (last.m_parent.get_index() == 0) {
            names.add(last.m_name);
            continue;
        }
        path.clear();
        for (std::uint32_t index = last.m_parent.get_index(), child = name.get_index();;) {
            path.push_back(child);
            if (index == 0) break;
            child = index;
            index = segments[index].m_parent.get_index();
        }
        std::string& text = names.text();
        for (auto it = path.rbegin(); it != path.rend(); ++it) {
            if (it != path.rbegin()) text += ASMMDB_SYMBOLS::k_DEFAULT_DELIMITER;
            text += std::string_view(segments[*it].m_name);
        }
        names.close();
    }
}

std::vector<std::string> ASMMDB_CONSISTENT::get_uids(const char* device) const {
    NAMES names;
    uids_of(device, names);
    NAME_COUNTS seen(names);
    std::vector<std::string_view> unique;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (seen.at(i)++ == 0) unique.push_back(names[i]);
    sort_names(unique);
    return std::vector<std::string>(unique.begin(), unique.end());
}

std::vector<std::string> ASMMDB_CONSISTENT::get_blocks(const char* device) const {
    std::set<std::string> names;
    if (const ASMMDB_ITYPE_PBLOCKS* pblocks = sector0_pblocks(device)) {
        for (int i = 0; i < pblocks->get_nindex(); ++i) {
            const std::string type = m_symbols->get_name(pblocks->get(i)->get_type());
            const ASMMDB_SYMBOL symbol = m_symbols->find(type);
            if (!symbol.is_null() && m_factory.get_block_types()->get_by_name(symbol) != nullptr) names.insert(type);
        }
    }
    return std::vector<std::string>(names.begin(), names.end());
}

// ---------------------------------------------------------------- bcm2bits

ASMMDB_CONSISTENT_BCM2BITS::ASMMDB_CONSISTENT_BCM2BITS(ASMMDB_ITYPE_FACTORY& factory)
    : ASMMDB_CONSISTENT("bcm2bits bit names", "ITYPE_ABITS", factory) {}

void ASMMDB_CONSISTENT_BCM2BITS::end_context() {
    if (m_in_attribute)
        m_in_attribute = false;
    else
        end_block();
}

void ASMMDB_CONSISTENT_BCM2BITS::add_bcm_bit(const char* bit, int) {
    check_block(m_block);
    check_abit(bit);
    m_bits.emplace_back(bit);
}

void ASMMDB_CONSISTENT_BCM2BITS::begin_block(const char* name) {
    if (!resolve_block(name)) clear_block();
    m_bits.clear();
}

void ASMMDB_CONSISTENT_BCM2BITS::end_block() {
    compare_sets(m_bits, expected_abits(), m_block_name, nullptr);
    clear_block();
}

// ---------------------------------------------------------------- DBCM

ASMMDB_CONSISTENT_DBCM::ASMMDB_CONSISTENT_DBCM(ASMMDB_ITYPE_FACTORY& factory, std::string device)
    : ASMMDB_CONSISTENT("DBCM UIDS", "ITYPE_DEVICE", factory), m_device(std::move(device)) {}

void ASMMDB_CONSISTENT_DBCM::add_bcm_attribute(const char* attribute, const std::vector<const char*>& values, int) {
    if (m_block != nullptr) m_attributes.push_back(attribute_to_string(attribute, values, NAME_AS_IS));
}

void ASMMDB_CONSISTENT_DBCM::add_bcm_attribute(const char* attribute, int width, int) {
    if (m_block != nullptr) m_attributes.push_back(attribute_to_string(attribute, std::uint32_t(width), NAME_AS_IS));
}

void ASMMDB_CONSISTENT_DBCM::add_rba_block_cram(const char*, const char* instance, int, int, int) {
    m_uids.add(instance);
}

void ASMMDB_CONSISTENT_DBCM::add_rba_block_eram(const char*, const char* instance, int, int, int, int, int) {
    m_uids.add(instance);
}

void ASMMDB_CONSISTENT_DBCM::add_rba_cram_rpi(const char*, const char* physical_bit, int, int) {
    m_interblock_names.emplace_back(physical_bit);
}

void ASMMDB_CONSISTENT_DBCM::begin_block(const char* name) {
    if (resolve_block(name)) {
        m_attributes.clear();
    } else {
        m_unknown_blocks += " ";
        m_unknown_blocks += name;
    }
}

void ASMMDB_CONSISTENT_DBCM::end_block() {
    if (m_block == nullptr) {
        if (!m_interblock_names.empty()) end_interblock();
        return;
    }
    compare_sets(m_attributes, expected_attributes(), m_block_name, nullptr);
    clear_block();
}

void ASMMDB_CONSISTENT_DBCM::end_interblock() {
    std::sort(m_interblock_names.begin(), m_interblock_names.end());
    std::vector<std::string> group;
    const auto start = [this](const std::string& key) {
        if (!resolve_block(group_type(key))) clear_block();
    };
    const auto close = [this, &group] {
        compare_sets(group, expected_abits(), m_block_name, nullptr);
        group.clear();
        clear_block();
    };
    std::string key = group_key(m_interblock_names.front());
    start(key);
    for (const std::string& name : m_interblock_names) {
        std::string name_key = group_key(name);
        if (name_key != key) {
            close();
            key = std::move(name_key);
            start(key);
        }
        group.push_back(group_suffix(name));
    }
    close();
}

void ASMMDB_CONSISTENT_DBCM::end_parse() {
    // The comparison needs no order, only the model's names once each.
    NAMES uids;
    uids_of(m_device.c_str(), uids);
    std::cout << "Unknown DBCM Blocks = {" << m_unknown_blocks << "} \n";
    compare_lists(m_uids, uids, true, std::string(), &ASMMDB_CONSISTENT::similar);
}

// ---------------------------------------------------------------- block RBA

ASMMDB_CONSISTENT_BLOCK_RBA::ASMMDB_CONSISTENT_BLOCK_RBA(ASMMDB_ITYPE_FACTORY& factory, std::string device)
    : ASMMDB_CONSISTENT("Fullchip block types", "ITYPE_ABITS", factory), m_device(std::move(device)) {}

void ASMMDB_CONSISTENT_BLOCK_RBA::add_rba_block_cram(const char* type, const char*, int, int, int) {
    ++m_nuids;
    m_block_names.insert(type);
}

void ASMMDB_CONSISTENT_BLOCK_RBA::add_rba_block_cff(const char* type, const char*, const std::vector<int>&) {
    ++m_nuids;
    m_block_names.insert(type);
}

void ASMMDB_CONSISTENT_BLOCK_RBA::end_parse() {
    const std::vector<std::string> blocks = get_blocks(m_device.c_str());
    std::ostream& os = std::cout;
    os << m_device << " has " << m_nuids << " uids, " << m_nmismatches << " block size mismatches\n";
    os << "Block types = {";
    for (const std::string& block : blocks) os << block << " ";
    os << "}\n";
    os << "Unknown Fullchip blocks = { ";
    for (const std::string& name : m_block_names) {
        const ASMMDB_SYMBOL symbol = m_symbols->find(name);
        if (symbol.is_null() || m_factory.get_block_types()->get_by_name(symbol) == nullptr) os << name << " ";
    }
    os << "}\n";
}

// ---------------------------------------------------------------- the check

namespace {

// Runs one pass: a control of its own with one reader, released with it.
void run_pass(ASMMDB_IPARSE_FACTORY& parsers, ASMMDB_CONSISTENT& listener, ASMMDB_IPARSE* reader, const char* source,
              const std::string* path) {
    const std::unique_ptr<ASMMDB_IPARSE> owned(reader);
    const std::unique_ptr<ASMMDB_IPARSE_CONTROL> control(parsers.create_parse_control());
    if (path != nullptr)
        control->add_file_source(source, *path, reader);
    else
        control->add_source(source, reader);
    control->set_parse_listener(&listener);
    control->execute();
}

}  // namespace

void db_asmm_check_consistency(ASMMDB_ITYPE_FACTORY& factory, const ASMMDB_IPARSE_LOCATOR& locator) {
    const std::unique_ptr<ASMMDB_IPARSE_FACTORY> pf(db_asmm_create_parse_factory());
    ASMMDB_CHECK(pf != nullptr, "pf != NULL");
    {
        ASMMDB_CONSISTENT_DBCM listener(factory, locator.get_device());
        run_pass(*pf, listener, pf->create_parser_dbcm(locator.get_dbcm_ddb()), "dbcm", nullptr);
    }
    {
        ASMMDB_CONSISTENT_BCM2BITS listener(factory);
        run_pass(*pf, listener,
                 pf->create_parser_bcm2bits(locator.get_family(), locator.get_device(), locator.get_bcm2bits_blocks()),
                 "bcm2bits", nullptr);
    }
    const std::string block_rba = locator.get_block_rba();
    if (locator.get_family() == "wyvernel" && block_rba != s_not_available) {
        ASMMDB_CONSISTENT_BLOCK_RBA listener(factory, locator.get_device());
        run_pass(*pf, listener, pf->create_parser_rba_fullchip(), "fullchip rba", &block_rba);
    }
}

// The symbol table: hashing, interning, lookup, names, dumps and the stored form.
#include "ddb/asmmdb/asmmdb_symbols.h"

#include <algorithm>
#include <ostream>

#include "ddb/asmmdb/asmmdb_check.h"
#include "platform/mem/mem_initializer.h"

#define ASMMDB_SOURCE_UNIT "ddb/asmmdb/asmmdb_symbols"

namespace {

MEM_INITIALIZER s_mem_initializer("ASMMDB");

constexpr std::uint32_t k_HASH_START = 0x811c9dc5u;
constexpr std::uint32_t k_HASH_PRIME = 16777619u;
constexpr const char* k_NULL_TEXT = "<DO NOT USE>";
// The most entries a stored form may ask for before its records arrive.
constexpr std::uint32_t k_MAX_RESERVE = 65536;

ASMMDB_ISYMBOLS* s_symbols = nullptr;

std::uint32_t hash_bytes(std::uint32_t h, std::string_view text) {
    for (char c : text) h = h * k_HASH_PRIME + static_cast<unsigned char>(c);
    return h;
}

}  // namespace

const std::string ASMMDB_SYMBOLS::k_DEFAULT_DELIMITER = "/";

// ---------------------------------------------------------------- segments

std::string ASMMDB_SEGMENTS::get_full_name(ASMMDB_SYMBOL symbol, std::string_view delimiter) const {
    // Gather the path bottom up (iteratively: a path may be deep), then join it top down.
    std::vector<std::uint32_t> path;
    std::size_t length = 0;
    for (std::uint32_t index = at(symbol).m_parent.get_index(), child = symbol.get_index();;) {
        path.push_back(child);
        length += m_entries[child].m_name.size() + delimiter.size();
        if (index == 0) break;
        child = index;
        index = m_entries[index].m_parent.get_index();
    }
    std::string name;
    name.reserve(length);
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        if (it != path.rbegin()) name.append(delimiter);
        name.append(m_entries[*it].m_name);
    }
    return name;
}

void ASMMDB_SEGMENTS::write(std::ostream& os, ASMMDB_SYMBOL symbol) const {
    os << get_full_name(symbol, ASMMDB_SYMBOLS::k_DEFAULT_DELIMITER);
}

// ---------------------------------------------------------------- the table

ASMMDB_SYMBOLS::ASMMDB_SYMBOLS() : m_buckets(16, 0) {
    m_symbols.push_back(ASMMDB_SEGMENT{k_NULL_TEXT, 0, k_HASH_START, ASMMDB_SYMBOL()});
}

ASMMDB_SYMBOLS::~ASMMDB_SYMBOLS() {
    // The printers read the process-wide table: never leave it naming this one.
    if (s_symbols == this) s_symbols = nullptr;
}

std::uint32_t ASMMDB_SYMBOLS::lookup(ASMMDB_SYMBOL parent, std::string_view segment, std::uint32_t hash) const {
    for (std::uint32_t index = m_buckets[hash & m_bucket_mask]; index != 0;) {
        const ASMMDB_SEGMENT& entry = m_symbols[index];
        if (entry.m_parent == parent && entry.m_name.size() == segment.size() &&
            std::string_view(entry.m_name) == segment) {
            return index;
        }
        index = entry.m_next;
    }
    return 0;
}

void ASMMDB_SYMBOLS::grow() {
    std::uint32_t const mask = 2 * m_bucket_mask + 1;
    std::vector<std::uint32_t> buckets(std::size_t(mask) + 1, 0);
    for (std::uint32_t old = 0; old <= m_bucket_mask; ++old) {
        for (std::uint32_t index = m_buckets[old]; index != 0;) {
            ASMMDB_SEGMENT& entry = m_symbols[index];
            std::uint32_t const next = entry.m_next;
            std::uint32_t& head = buckets[entry.m_hash & mask];
            entry.m_next = head;
            head = index;
            index = next;
        }
    }
    m_buckets.swap(buckets);
    m_bucket_mask = mask;
}

std::uint32_t ASMMDB_SYMBOLS::append(ASMMDB_SYMBOL parent, std::string_view segment, std::uint32_t hash) {
    if (m_symbols.size() > m_bucket_mask) grow();
    std::size_t const symbol_index = m_symbols.size();
    ASMMDB_CHECK(symbol_index <= 0xFFFFFFFFu, "symbol_index <= 0xFFFFFFFF");
    std::uint32_t& head = m_buckets[hash & m_bucket_mask];
    m_symbols.push_back(ASMMDB_SEGMENT{std::string(segment), head, hash, parent});
    head = static_cast<std::uint32_t>(symbol_index);
    return head;
}

namespace {

// Walks `name` segment by segment (split at `delimiter`; an empty delimiter
// makes the whole name one segment): `step(parent, segment)` answers the
// segment's symbol under its parent, 0 for none, which ends the walk.
template <class STEP>
std::uint32_t walk_segments(const std::string& name, const std::string& delimiter, STEP&& step) {
    std::string_view const text(name);
    std::uint32_t parent = 0;
    std::size_t position = 0;
    for (;;) {
        std::size_t const cut = delimiter.empty() ? std::string_view::npos : text.find(delimiter, position);
        std::string_view const segment =
            text.substr(position, cut == std::string_view::npos ? std::string_view::npos : cut - position);
        parent = step(parent, segment);
        if (parent == 0 || cut == std::string_view::npos) return parent;
        position = cut + delimiter.size();
    }
}

}  // namespace

ASMMDB_SYMBOL ASMMDB_SYMBOLS::insert(const std::string& name, const std::string& delimiter) {
    return ASMMDB_SYMBOL(walk_segments(name, delimiter, [this](std::uint32_t parent, std::string_view segment) {
        std::uint32_t const hash = hash_bytes(m_symbols[parent].m_hash, segment);
        std::uint32_t const index = lookup(ASMMDB_SYMBOL(parent), segment, hash);
        return index != 0 ? index : append(ASMMDB_SYMBOL(parent), segment, hash);
    }));
}

ASMMDB_SYMBOL ASMMDB_SYMBOLS::insert(const std::string& name) { return insert(name, k_DEFAULT_DELIMITER); }

ASMMDB_SYMBOL ASMMDB_SYMBOLS::find(const std::string& name, const std::string& delimiter) const {
    return ASMMDB_SYMBOL(walk_segments(name, delimiter, [this](std::uint32_t parent, std::string_view segment) {
        return lookup(ASMMDB_SYMBOL(parent), segment, hash_bytes(m_symbols[parent].m_hash, segment));
    }));
}

ASMMDB_SYMBOL ASMMDB_SYMBOLS::find(const std::string& name) const { return find(name, k_DEFAULT_DELIMITER); }

std::string ASMMDB_SYMBOLS::get_name(ASMMDB_SYMBOL symbol, const std::string& delimiter) const {
    return m_symbols.get_full_name(symbol, delimiter);
}

std::string ASMMDB_SYMBOLS::get_name(ASMMDB_SYMBOL symbol) const { return get_name(symbol, k_DEFAULT_DELIMITER); }

void ASMMDB_SYMBOLS::write(std::ostream& os) const {
    os << "{\n"
       << "m_symbols.size() = " << m_symbols.size() << "\n"
       << m_symbols << "}\n";
}

void ASMMDB_SYMBOLS::transport_write(ASMMDB_ITRANSPORT& transport) {
    transport.write_uint32(static_cast<std::uint32_t>(m_symbols.size()));
    for (std::uint32_t index = 1; index < m_symbols.size(); ++index) {
        transport.write_sym(m_symbols[index].m_parent);
        transport.write_str(m_symbols[index].m_name);
    }
    db_asmm_util_set_symbols(this);
}

void ASMMDB_SYMBOLS::transport_read(ASMMDB_ITRANSPORT& transport) {
    std::uint32_t const count = transport.read_uint32();
    // The count comes from a file: reserve a bounded room and let the
    // records that really arrive grow the table.
    m_symbols.reserve(m_symbols.size() + std::min(count, k_MAX_RESERVE));
    for (std::uint32_t record = 1; record < count; ++record) {
        ASMMDB_SYMBOL const parent = transport.read_sym();
        ASMMDB_CHECK(parent.get_index() < m_symbols.size(), "Illegal Usage");
        std::string const text = transport.read_str();
        std::uint32_t const hash = hash_bytes(m_symbols[parent.get_index()].m_hash, text);
        ASMMDB_CHECK(lookup(parent, text, hash) == 0, "Illegal Usage");
        append(parent, text, hash);
    }
    db_asmm_util_set_symbols(this);
}

// ---------------------------------------------------------------- free functions

ASMMDB_ISYMBOLS* db_asmm_create_symbols() {
    auto* symbols = new ASMMDB_SYMBOLS;
    // The null entry sits at index 0 and in no chain, so its text is found as the null symbol.
    ASMMDB_SYMBOL const sym = symbols->find(k_NULL_TEXT);
    ASMMDB_CHECK(sym.is_null(), "sym.is_null()");
    return symbols;
}

void db_asmm_util_set_symbols(ASMMDB_ISYMBOLS* symbols) { s_symbols = symbols; }

ASMMDB_ISYMBOLS* db_asmm_util_get_symbols() { return s_symbols; }

std::ostream& operator<<(std::ostream& os, ASMMDB_SYMBOL symbol) {
    if (s_symbols != nullptr) return os << s_symbols->get_name(symbol, ASMMDB_SYMBOLS::k_DEFAULT_DELIMITER);
    return os << "ASMMDB_SYMBOL(" << static_cast<std::int32_t>(symbol.get_index()) << ")";
}

std::ostream& operator<<(std::ostream& os, const ASMMDB_SEGMENTS& segments) {
    os << "{\n";
    for (std::uint32_t index = 0; index < segments.size(); ++index) {
        const ASMMDB_SEGMENT& entry = segments[index];
        os << index << ": " << entry.m_name << " " << static_cast<std::int32_t>(entry.m_parent.get_index()) << " ";
        segments.write(os, ASMMDB_SYMBOL(index));
        os << "\n";
    }
    return os << "}\n";
}

std::ostream& operator<<(std::ostream& os, const ASMMDB_SYMBOLS& symbols) {
    symbols.write(os);
    return os;
}

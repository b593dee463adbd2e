// MDB_LISTED_NAMES (see mdb_listed_names.h).
#include "sys/mdb/mdb_listed_names.h"

#include <algorithm>
#include <utility>

namespace {

constexpr std::size_t MDB_LISTED_LEAST_SLOTS = 16;

std::uint32_t mdb_mix(std::uint32_t h) {
    h ^= h >> 16;
    h *= 0x85ebca6bu;
    h ^= h >> 13;
    h *= 0xc2b2ae35u;
    h ^= h >> 16;
    return h;
}

// FNV-1a over the UTF-16 units of an already folded text.
std::uint32_t mdb_hash_folded(QString const& folded) {
    std::uint32_t h = 2166136261u;
    for (QChar const c : folded) h = (h ^ c.unicode()) * 16777619u;
    return mdb_mix(h);
}

std::size_t mdb_slots_for(std::size_t count) {
    std::size_t slot_count = MDB_LISTED_LEAST_SLOTS;
    while (slot_count / 2 < count) slot_count *= 2;
    return slot_count;
}

}  // namespace

// Plain ASCII names, most of a project's, fold on the way without a copy;
// any other name hashes its full case folding (what the ASCII way gives too).
std::uint32_t mdb_listed_hash(QString const& name) {
    std::uint32_t h = 2166136261u;
    for (QChar const c : name) {
        ushort u = c.unicode();
        if (u >= 0x80) return mdb_hash_folded(name.toCaseFolded());
        if (u >= 'A' && u <= 'Z') u = ushort(u + ('a' - 'A'));
        h = (h ^ u) * 16777619u;
    }
    return mdb_mix(h);
}

// Up to the first non-ASCII unit both texts fold one unit to one: a
// difference there is final. From it on, the full foldings are compared.
bool mdb_listed_same(QString const& a, QString const& b) {
    qsizetype const n = std::min(a.size(), b.size());
    QChar const* const pa = a.constData();
    QChar const* const pb = b.constData();
    for (qsizetype i = 0; i < n; ++i) {
        ushort ua = pa[i].unicode();
        ushort ub = pb[i].unicode();
        if (ua >= 0x80 || ub >= 0x80) return a.toCaseFolded() == b.toCaseFolded();
        if (ua >= 'A' && ua <= 'Z') ua = ushort(ua + ('a' - 'A'));
        if (ub >= 'A' && ub <= 'Z') ub = ushort(ub + ('a' - 'A'));
        if (ua != ub) return false;
    }
    if (a.size() == b.size()) return true;
    // One text is an ASCII prefix of the other: the rest folds to nothing
    // only if it is not ASCII.
    QString const& longer = a.size() > b.size() ? a : b;
    for (qsizetype i = n; i < longer.size(); ++i)
        if (longer.at(i).unicode() >= 0x80) return a.toCaseFolded() == b.toCaseFolded();
    return false;
}

std::size_t MDB_LISTED_NAMES::find(QString const& name, std::uint32_t hash) const {
    std::size_t const mask = m_entries.size() - 1;
    std::size_t slot = hash & mask;
    while (m_entries[slot].count != 0) {
        if (m_entries[slot].hash == hash && mdb_listed_same(m_entries[slot].name, name)) return slot;
        slot = (slot + 1) & mask;
    }
    return slot;
}

void MDB_LISTED_NAMES::grow(std::size_t slot_count) {
    std::vector<ENTRY> entries(slot_count);
    std::size_t const mask = slot_count - 1;
    for (ENTRY& entry : m_entries) {
        if (entry.count == 0) continue;
        std::size_t slot = entry.hash & mask;
        while (entries[slot].count != 0) slot = (slot + 1) & mask;
        entries[slot] = std::move(entry);
    }
    m_entries.swap(entries);
}

void MDB_LISTED_NAMES::reserve(std::size_t count) {
    std::size_t const slot_count = mdb_slots_for(count);
    if (slot_count > m_entries.size()) grow(slot_count);
}

bool MDB_LISTED_NAMES::contains(QString const& name) const {
    return !m_entries.empty() && m_entries[find(name, mdb_listed_hash(name))].count != 0;
}

bool MDB_LISTED_NAMES::insert_new(QString const& name) {
    reserve(m_size + 1);
    std::uint32_t const hash = mdb_listed_hash(name);
    ENTRY& entry = m_entries[find(name, hash)];
    if (entry.count != 0) return false;
    entry.name = name;
    entry.hash = hash;
    entry.count = 1;
    ++m_size;
    return true;
}

void MDB_LISTED_NAMES::add(QString const& name) {
    if (!insert_new(name)) ++m_entries[find(name, mdb_listed_hash(name))].count;
}

void MDB_LISTED_NAMES::remove_one(QString const& name) {
    if (m_entries.empty()) return;
    std::size_t hole = find(name, mdb_listed_hash(name));
    if (m_entries[hole].count == 0 || --m_entries[hole].count > 0) return;
    // Linear probing without markers: move back each later entry of the run
    // whose home slot does not lie between the hole and itself.
    std::size_t const mask = m_entries.size() - 1;
    for (std::size_t next = (hole + 1) & mask; m_entries[next].count != 0; next = (next + 1) & mask) {
        std::size_t const home = m_entries[next].hash & mask;
        bool const stays = hole <= next ? (hole < home && home <= next) : (hole < home || home <= next);
        if (stays) continue;
        m_entries[hole] = std::move(m_entries[next]);
        hole = next;
    }
    m_entries[hole] = ENTRY();
    --m_size;
}

void MDB_LISTED_NAMES::clear() {
    std::vector<ENTRY>().swap(m_entries);
    m_size = 0;
}

/*
 * Gathers the keys of trait-enabled objects by class while a segment is written or read, and
 * supports the bulk pass that follows. Both trackers append to a TYPE_COLLECTION, whose class
 * order and key order decide what a stored position means, so the two sides must collect alike.
 * The writing templates in the header use drop_transient_definitions to pick what is stored and
 * ENTRY_INDEX to turn a key back into its position. On reading, start must run before objects are
 * marked, because it creates the implementation that takes them.
 */
#include "dni/dtrait/dtrait_serialisation.h"

#include <exception>

#include "dni/dtrait/dtrait_fixed_hash.h"
#include "dni/dtrait/dtrait_type_enum.h"

namespace DTRAIT::DETAIL {

ARCHIVE_HEADER ARCHIVE_HEADER::current() {
    ARCHIVE_HEADER header;
    header.version = ARCHIVE_VERSION;
    header.value_type_names.assign(type_enum_to_name.begin(), type_enum_to_name.begin() + TYPE_ENUM_COUNT);
    return header;
}

// ---------------------------------------------------------------- entry index

ENTRY_INDEX::ENTRY_INDEX(const std::vector<std::uint64_t>& keys) {
    // The limit keeps each position below serialisation_entry_end, so a stored position can't be
    // mistaken for the end mark.
    if (!(keys.size() < serialisation_entry_end))
        serialisation_fail("entries.size() < serialisation_entry_end", __LINE__);
    m_size = static_cast<std::uint32_t>(keys.size());
    m_bucket_count = fixed_hash_bucket_count(m_size);
    m_bucket_starts.reset(new std::uint32_t[m_bucket_count]());
    m_slots.reset(new SLOT[m_size == 0 ? 1 : m_size]);
    std::unique_ptr<std::uint32_t[]> bucket_sizes(new std::uint32_t[m_bucket_count]());
    for (std::uint32_t i = 0; i < m_size; ++i) ++bucket_sizes[bucket_of(keys[i])];
    // Starts are the running totals; the last total must be the size.
    m_bucket_starts[0] = 0;
    // Turns counts into starts. Counts 2, 0, 3 give starts 0, 2, 2 and running totals 2, 2, 5; the
    // final total, 5, must equal the key count.
    for (std::uint32_t b = 1; b < m_bucket_count; ++b) {
        m_bucket_starts[b] = bucket_sizes[b - 1];
        bucket_sizes[b] += bucket_sizes[b - 1];
    }
    if (!(bucket_sizes[m_bucket_count - 1] == m_size)) {
        serialisation_fail("m_bucket_sizes[m_bucket_count - 1] == m_size", __LINE__);
    }
    // The totals have served their purpose; the array now counts the slots already filled in each
    // bucket. Without the clearing, slots would be written past their bucket.
    std::fill_n(bucket_sizes.get(), m_bucket_count, 0u);
    for (std::uint32_t i = 0; i < m_size; ++i) {
        const std::uint32_t b = bucket_of(keys[i]);
        m_slots[m_bucket_starts[b] + bucket_sizes[b]++] = SLOT{keys[i], i};
    }
}

std::optional<std::uint32_t> ENTRY_INDEX::find(std::uint64_t key) const {
    const std::uint32_t b = bucket_of(key);
    // The last bucket has no successor to mark its end, so it runs to m_size. An empty bucket has
    // equal bounds and skips the loop.
    const std::uint32_t last = b + 1 < m_bucket_count ? m_bucket_starts[b + 1] : m_size;
    for (std::uint32_t i = m_bucket_starts[b]; i < last; ++i) {
        if (m_slots[i].key == key) return m_slots[i].position;
    }
    return std::nullopt;
}

// ---------------------------------------------------------------- collections

void TYPE_COLLECTION::append(const KTL::CTTI::TYPE_INFO& type, std::uint64_t key) {
    // A run of one class skips the hash lookup. The null test covers the first call, when
    // m_last_type does not yet stand for a listed class.
    if (m_last_list == nullptr || !(m_last_type == type)) {
        auto it = m_entries.find(type);
        if (it == m_entries.end()) {
            it = m_entries.insert_impl(type, std::vector<std::uint64_t>()).first;
            m_type_order.push_back(type);
        }
        m_last_type = type;
        m_last_list = &it->second;  // nodes never move
    }
    m_last_list->push_back(key);
}

const std::vector<std::uint64_t>* TYPE_COLLECTION::find(const KTL::CTTI::TYPE_INFO& type) const {
    auto it = m_entries.find(type);
    return it == m_entries.end() ? nullptr : &it->second;
}

// ---------------------------------------------------------------- writing

SERIALISATION_TRACKER::SERIALISATION_TRACKER() : m_header(ARCHIVE_HEADER::current()) {}

SERIALISATION_TRACKER::~SERIALISATION_TRACKER() {
    if (!m_finalised && !m_abandoned && std::uncaught_exceptions() == 0) {
        serialisation_fail("Tracker has not yet been finalised!", __LINE__);
    }
}

void SERIALISATION_TRACKER::mark_for_bulk_serialisation(KTL::CTTI::TYPE_INFO type, unsigned long key) {
    // The bulk section is already written at this point, so a key added now would not reach the
    // archive.
    if (m_finalised) serialisation_fail("Tracker has already been finalised!", __LINE__);
    m_entries.append(type, key);
}

void drop_transient_definitions(const TRAIT_TABLE& table, std::vector<DEFINITION>& definitions) {
    const auto transient = [&table](const DEFINITION& d) { return table.definition_attributes(d).m_transient; };
    std::size_t first = 0;
    std::size_t last = definitions.size();
    while (true) {
        while (first != last && !transient(definitions[first])) ++first;
        if (first == last) break;
        // The range from last onward holds only transient definitions or ones swapped out, so the
        // cut at first loses nothing that must be stored. Survivors may change order: A*, B, C*, D
        // swaps A* with D, then stops at C* with first = 2, leaving D, B.
        --last;
        while (first != last && transient(definitions[last])) --last;
        if (first == last) break;
        std::swap(definitions[first], definitions[last]);
        ++first;
    }
    definitions.resize(first);
}

// ---------------------------------------------------------------- reading

DESERIALISATION_TRACKER_IMPL::~DESERIALISATION_TRACKER_IMPL() = default;

DESERIALISATION_TRACKER_V3_IMPL::DESERIALISATION_TRACKER_V3_IMPL() = default;
DESERIALISATION_TRACKER_V3_IMPL::~DESERIALISATION_TRACKER_V3_IMPL() = default;

void DESERIALISATION_TRACKER_V3_IMPL::mark_for_bulk_deserialisation(KTL::CTTI::TYPE_INFO type, unsigned long key) {
    m_entries.append(type, key);
}

void DESERIALISATION_TRACKER_V3_IMPL::reset_values(TRAIT_TABLE& table) const {
    // Works from the collected keys, not from a record of what was read, so it needs no knowledge
    // of where a read stopped.
    for (const KTL::CTTI::TYPE_INFO& type : m_entries.type_order()) {
        const std::vector<std::uint64_t>* keys = m_entries.find(type);
        if (keys == nullptr) continue;
        for (std::uint64_t key : *keys) table.reset_values_impl(type, key);
    }
}

DESERIALISATION_TRACKER_V1_IMPL::~DESERIALISATION_TRACKER_V1_IMPL() = default;

void DESERIALISATION_TRACKER_V1_IMPL::mark_for_bulk_deserialisation(KTL::CTTI::TYPE_INFO, unsigned long) {
    serialisation_fail("Bulk serialisation not supported in V1", __LINE__);
}

DESERIALISATION_TRACKER::~DESERIALISATION_TRACKER() {
    if (m_impl != nullptr && std::uncaught_exceptions() == 0) {
        serialisation_fail("Tracker has not yet been finalised!", __LINE__);
    }
}

void DESERIALISATION_TRACKER::start() {
    // The header starts out as the current version, so the stored one must be in place before this
    // test. Versions 0 and 1 pass false to the V1 reader, version 2 passes true.
    if (header.version <= 2) {
        m_impl = std::make_unique<DESERIALISATION_TRACKER_V1_IMPL>(header.version == 2);
    } else {
        m_impl = std::make_unique<DESERIALISATION_TRACKER_V3_IMPL>();
    }
}

void DESERIALISATION_TRACKER::mark_for_bulk_deserialisation(KTL::CTTI::TYPE_INFO type, unsigned long key) {
    // The pointer is null before start as well as after release, so marking too early also ends
    // here.
    if (m_impl == nullptr) serialisation_fail("Tracker has already been finalised!", __LINE__);
    m_impl->mark_for_bulk_deserialisation(type, key);
}

}  // namespace DTRAIT::DETAIL

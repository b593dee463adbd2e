// Bulk serialisation of dynamic traits: the trackers behind the trait archives
// of a persistence segment (dni/dtrait/dtrait_pdb_output_archive.h,
// dni/dtrait/dtrait_pdb_input_archive.h).
//
// Model
// -----
// While a segment's objects are written, every trait-enabled object is only
// collected: SERIALISATION_TRACKER::mark_for_bulk_serialisation appends its
// object key to the list of its class (the classes in the order of their first
// object). After the segment's last object, bulk_serialise writes, per class
// in that order, every definition of the class that is not transient and the
// values the collected objects hold for it, each value with the position of
// its object in the class's list (the entry index). Reading collects the read
// objects in the same order (DESERIALISATION_TRACKER_V3_IMPL) and hands each
// stored value to the object at the stored position.
//
// Stored layout, format version 3 (ARCHIVE_VERSION); texts and collections in
// the forms of platform/pdb/pdb_stl.h:
//   header (at the first trait-enabled object):
//     version (32-bit), the value type names (a collection of 7 texts)
//   bulk section (after the segment's objects), per class:
//     definition count D (32-bit), then D records:
//       category (32-bit), group (text), base name (text), transient (bool),
//       value type (32-bit, DTRAIT::TYPE_ENUM), has default (bool),
//       [default value], then pairs {entry index (32-bit), value} ended by
//       serialisation_entry_end (0xFFFFFFFF).
//   Values: BOOL, INT, LONG, FLOAT, DOUBLE as their transfers; STRING as a
//   32-bit string id (0, 1, ... in order of first use in the archive),
//   followed by the text on the id's first use; BYTE_ARRAY as a byte
//   collection. Defaults: as values, except that a STRING default is its text.
// Nothing names the classes or the number of objects: reading relies on
// collecting the same objects in the same order.
//
// The archives reach the segment through the CRTP bases OUTPUT_ARCHIVE<D> and
// INPUT_ARCHIVE<D>, which hold the trait table; the trackers call the
// archive's typed transfers (serialise / deserialise and their text and
// byte-array forms).
//
// Failures are internal errors (module "CDB_ATOM"); counts and positions read
// are checked before they are used, so a damaged bulk section ends the read
// with an error instead of a wrong or partial load.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "dni/dtrait/dtrait_string_pool.h"
#include "platform/gen/ktl_ctti.h"
#include "ktl/ktl_hash_lite_sys.h"
#include "platform/dtrait/dtrait_definition.h"
#include "platform/dtrait/dtrait_trait_table.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/pdb/pdb_errc.h"

namespace KTL::CTTI {

// Hash and equality of type identities for the hash containers.
struct TYPE_INFO_OPS {
    static std::uint32_t hash(const TYPE_INFO& info) noexcept { return info.hash; }
    static bool equal(const TYPE_INFO& a, const TYPE_INFO& b) noexcept { return a == b; }
};

}  // namespace KTL::CTTI

namespace DTRAIT {

namespace DETAIL {

inline constexpr std::uint32_t ARCHIVE_VERSION = 3;
inline constexpr std::uint32_t serialisation_entry_end = 0xFFFFFFFFu;

inline constexpr const char* SERIALISATION_UNIT = "h/dni/dtrait/dtrait_serialisation_sys";

[[noreturn]] inline void serialisation_fail(const char* text, int line) {
    MSG_INTERNAL_ERROR::report(text, "CDB_ATOM", SERIALISATION_UNIT, line);
}

// A stored value that no writer makes (an index, id or value type out of
// range): the archive is corrupt, and the read ends with the persistence
// service's corrupt-archive error, which the caller of the read sees.
[[noreturn]] inline void serialisation_corrupt(const char* text) { pdb_internal_error("%s", text); }

// The header of an archive: its format version and the names of the value types.
struct ARCHIVE_HEADER {
    std::uint32_t version = ARCHIVE_VERSION;
    std::vector<std::string> value_type_names;

    // Version 3 and the seven names of DTRAIT::DETAIL::type_enum_to_name.
    static ARCHIVE_HEADER current();
};

// Calls fn(std::integral_constant<TYPE_ENUM, E>{}) for the value type `type`
// (0 to 6); answers false without a call for any other number.
template <typename F>
bool visit_type_enum(std::uint32_t type, F&& fn) {
    switch (type) {
        case 0:
            fn(std::integral_constant<TYPE_ENUM, TYPE_ENUM::BOOL>{});
            return true;
        case 1:
            fn(std::integral_constant<TYPE_ENUM, TYPE_ENUM::INT>{});
            return true;
        case 2:
            fn(std::integral_constant<TYPE_ENUM, TYPE_ENUM::LONG>{});
            return true;
        case 3:
            fn(std::integral_constant<TYPE_ENUM, TYPE_ENUM::FLOAT>{});
            return true;
        case 4:
            fn(std::integral_constant<TYPE_ENUM, TYPE_ENUM::DOUBLE>{});
            return true;
        case 5:
            fn(std::integral_constant<TYPE_ENUM, TYPE_ENUM::STRING>{});
            return true;
        case 6:
            fn(std::integral_constant<TYPE_ENUM, TYPE_ENUM::BYTE_ARRAY>{});
            return true;
        default:
            return false;
    }
}

// The positions of the object keys of one class, found by key: built once
// over the class's key list (m keys) when its first definition needs it.
// b = the prime bucket count for m; the bucket of a key is its low 32 bits
// modulo b; the positions (each with its key) are grouped by bucket,
// ascending within a bucket, so a key collected twice is found at its first
// position.
class ENTRY_INDEX {
  public:
    explicit ENTRY_INDEX(const std::vector<std::uint64_t>& keys);
    ENTRY_INDEX(const ENTRY_INDEX&) = delete;
    ENTRY_INDEX& operator=(const ENTRY_INDEX&) = delete;

    // The first position of `key` in the key list, or nothing.
    std::optional<std::uint32_t> find(std::uint64_t key) const;
    std::uint32_t bucket_count() const { return m_bucket_count; }

  private:
    std::uint32_t bucket_of(std::uint64_t key) const { return static_cast<std::uint32_t>(key) % m_bucket_count; }

    // A position with its key beside it, so that a lookup reads one place.
    struct SLOT {
        std::uint64_t key;
        std::uint32_t position;
    };

    std::uint32_t m_size;
    std::uint32_t m_bucket_count;
    std::unique_ptr<std::uint32_t[]> m_bucket_starts;
    std::unique_ptr<SLOT[]> m_slots;
};

}  // namespace DETAIL

// The archive side of writing: the table whose values are written, and the
// archive's typed transfers (D::serialise and its text forms).
template <typename D>
class OUTPUT_ARCHIVE {
  public:
    const TRAIT_TABLE& table() const { return *m_table; }
    D& derived() { return static_cast<D&>(*this); }

  protected:
    explicit OUTPUT_ARCHIVE(const TRAIT_TABLE* table) : m_table(table) {}
    ~OUTPUT_ARCHIVE() = default;

  private:
    const TRAIT_TABLE* m_table;
};

// The archive side of reading: the table that receives definitions and
// values, and the archive's typed transfers (D::deserialise and its forms).
template <typename D>
class INPUT_ARCHIVE {
  public:
    TRAIT_TABLE& table() const { return *m_table; }
    D& derived() { return static_cast<D&>(*this); }

  protected:
    explicit INPUT_ARCHIVE(TRAIT_TABLE* table) : m_table(table) {}
    ~INPUT_ARCHIVE() = default;

  private:
    TRAIT_TABLE* m_table;
};

namespace DETAIL {

using TYPE_KEY_MAP = KTL_HASH_LITE<KTL::CTTI::TYPE_INFO, std::vector<std::uint64_t>, KTL::CTTI::TYPE_INFO_OPS>;

// The objects of a segment by class, in collection order.
class TYPE_COLLECTION {
  public:
    // Appends `key` to the list of `type` (a new class goes to the end of the type order).
    void append(const KTL::CTTI::TYPE_INFO& type, std::uint64_t key);
    const std::vector<KTL::CTTI::TYPE_INFO>& type_order() const { return m_type_order; }
    // The key list of `type`, or null.
    const std::vector<std::uint64_t>* find(const KTL::CTTI::TYPE_INFO& type) const;

  private:
    std::vector<KTL::CTTI::TYPE_INFO> m_type_order;
    TYPE_KEY_MAP m_entries;
    // The list appended to last (objects of one class often come in runs).
    KTL::CTTI::TYPE_INFO m_last_type;
    std::vector<std::uint64_t>* m_last_list = nullptr;
};

// ---------------------------------------------------------------- writing

class SERIALISATION_TRACKER {
  public:
    SERIALISATION_TRACKER();
    SERIALISATION_TRACKER(const SERIALISATION_TRACKER&) = delete;
    SERIALISATION_TRACKER& operator=(const SERIALISATION_TRACKER&) = delete;
    // A tracker that was never finalised is an internal error, unless an
    // exception is in flight or the tracker was abandoned.
    ~SERIALISATION_TRACKER();

    // Collects one object; after bulk_serialise an internal error.
    void mark_for_bulk_serialisation(KTL::CTTI::TYPE_INFO type, unsigned long key);

    // Writes the bulk section; once.
    template <typename ARCHIVE>
    void bulk_serialise(const TRAIT_TABLE& table, OUTPUT_ARCHIVE<ARCHIVE>& archive);

    // Lets the tracker go without its bulk section (a failed write).
    void abandon() { m_abandoned = true; }

    const ARCHIVE_HEADER& header() const { return m_header; }
    bool is_finalised() const { return m_finalised; }
    const TYPE_COLLECTION& entries() const { return m_entries; }

  private:
    template <TYPE_ENUM E, typename ARCHIVE>
    void write_value(ARCHIVE& archive, const typename TYPE_ENUM_TRAITS<E>::value_type& value);
    template <TYPE_ENUM E, typename ARCHIVE>
    void write_default(ARCHIVE& archive, const typename TYPE_ENUM_TRAITS<E>::value_type& value);
    template <TYPE_ENUM E, typename ARCHIVE>
    void write_definition(const TRAIT_TABLE& table, ARCHIVE& archive, const DEFINITION& definition,
                          const std::vector<std::uint64_t>& keys, std::optional<ENTRY_INDEX>& index);

    TYPE_COLLECTION m_entries;
    STRING_POOL<unsigned int, unsigned int, true> m_string_pool;
    ARCHIVE_HEADER m_header;
    bool m_finalised = false;
    bool m_abandoned = false;
};

// Drops the transient definitions: walking from the front, each transient
// definition is exchanged with the nearest non-transient one from the back;
// the list is cut after the last non-transient one (A*, B, C*, D gives D, B).
void drop_transient_definitions(const TRAIT_TABLE& table, std::vector<DEFINITION>& definitions);

template <TYPE_ENUM E, typename ARCHIVE>
void SERIALISATION_TRACKER::write_value(ARCHIVE& archive, const typename TYPE_ENUM_TRAITS<E>::value_type& value) {
    if constexpr (E == TYPE_ENUM::STRING) {
        const auto [id, fresh] = m_string_pool.intern(value);
        archive.serialise(static_cast<std::uint32_t>(id));
        if (fresh) archive.serialise_string(value);
    } else if constexpr (E == TYPE_ENUM::BYTE_ARRAY) {
        archive.serialise(std::span<const unsigned char>(value.data(), value.size()));
    } else {
        archive.serialise(value);
    }
}

template <TYPE_ENUM E, typename ARCHIVE>
void SERIALISATION_TRACKER::write_default(ARCHIVE& archive, const typename TYPE_ENUM_TRAITS<E>::value_type& value) {
    if constexpr (E == TYPE_ENUM::STRING) {
        archive.serialise_string(value);
    } else {
        write_value<E>(archive, value);
    }
}

template <TYPE_ENUM E, typename ARCHIVE>
void SERIALISATION_TRACKER::write_definition(const TRAIT_TABLE& table, ARCHIVE& archive, const DEFINITION& definition,
                                             const std::vector<std::uint64_t>& keys,
                                             std::optional<ENTRY_INDEX>& index) {
    // The definition part: whether a default follows, and the default.
    const auto default_value = table.default_value_impl<E>(definition);
    archive.serialise(default_value.has_value());
    if (default_value) write_default<E>(archive, *default_value);

    // The value block: walk the smaller side.
    const std::size_t n = table.definition_size_impl<E>(definition);
    if (!(n <= 0xFFFFFFFFu)) serialisation_fail("n <= 4294967295", __LINE__);
    const std::size_t m = keys.size();
    if (m < n) {
        for (std::size_t i = 0; i < m; ++i) {
            const auto value = table.get_value_impl<E>(definition, keys[i]);
            if (!value) continue;
            archive.serialise(static_cast<std::uint32_t>(i));
            write_value<E>(archive, *value);
        }
    } else if (n != 0) {
        if (!index) index.emplace(keys);
        table.value_range_impl<E>(definition, [&](std::uint64_t key, const auto& value) {
            const std::optional<std::uint32_t> position = index->find(key);
            if (!position) return;  // an object of another segment
            archive.serialise(*position);
            write_value<E>(archive, value);
        });
    }
    archive.serialise(serialisation_entry_end);
}

template <typename ARCHIVE>
void SERIALISATION_TRACKER::bulk_serialise(const TRAIT_TABLE& table, OUTPUT_ARCHIVE<ARCHIVE>& archive_base) {
    if (m_finalised) serialisation_fail("Tracker has already been finalised!", __LINE__);
    ARCHIVE& archive = archive_base.derived();
    for (const KTL::CTTI::TYPE_INFO& type : m_entries.type_order()) {
        std::vector<DEFINITION> definitions = table.all_definitions_impl(type);
        const std::vector<std::uint64_t>* keys = m_entries.find(type);
        if (keys == nullptr) serialisation_fail("iter != m_entries_pending_serialisation.end()", __LINE__);
        if (!(keys->size() < serialisation_entry_end)) {
            serialisation_fail("entries.size() < serialisation_entry_end", __LINE__);
        }
        drop_transient_definitions(table, definitions);
        archive.serialise(static_cast<std::uint32_t>(definitions.size()));

        std::optional<ENTRY_INDEX> index;  // built by the first definition that walks the table
        for (const DEFINITION& definition : definitions) {
            const DCL_TRAIT_NAME& name = table.definition_name(definition);
            archive.serialise(name.get_category());
            archive.serialise_name_text(name.get_group_str());
            archive.serialise_name_text(name.get_basename_str());
            archive.serialise(table.definition_attributes(definition).m_transient);
            const TYPE_ENUM type_enum = table.definition_type(definition);
            archive.serialise(static_cast<std::uint32_t>(type_enum));
            visit_type_enum(static_cast<std::uint32_t>(type_enum), [&](auto e) {
                write_definition<decltype(e)::value>(table, archive, definition, *keys, index);
            });
        }
    }
    m_finalised = true;
}

// ---------------------------------------------------------------- reading

class DESERIALISATION_TRACKER_IMPL {
  public:
    virtual ~DESERIALISATION_TRACKER_IMPL();
    virtual void mark_for_bulk_deserialisation(KTL::CTTI::TYPE_INFO type, unsigned long key) = 0;
};

// The reader of a version-3 archive.
class DESERIALISATION_TRACKER_V3_IMPL final : public DESERIALISATION_TRACKER_IMPL {
  public:
    DESERIALISATION_TRACKER_V3_IMPL();
    ~DESERIALISATION_TRACKER_V3_IMPL() override;

    void mark_for_bulk_deserialisation(KTL::CTTI::TYPE_INFO type, unsigned long key) override;

    // Reads the bulk section into the table; the number of values set.
    template <typename ARCHIVE>
    std::size_t bulk_deserialise(TRAIT_TABLE& table, INPUT_ARCHIVE<ARCHIVE>& archive);

    // Removes every value the table holds for the objects collected (undoes
    // a bulk read that failed part-way).
    void reset_values(TRAIT_TABLE& table) const;

    const TYPE_COLLECTION& entries() const { return m_entries; }

    // The fewest bytes a stored definition record takes: category, two text
    // lengths, three flags and numbers, the end mark.
    static constexpr std::size_t MIN_DEFINITION_BYTES = 4 + 4 + 4 + 1 + 4 + 1 + 4;

  private:
    template <TYPE_ENUM E, typename ARCHIVE>
    DEFINITION read_definition(TRAIT_TABLE& table, ARCHIVE& archive, const KTL::CTTI::TYPE_INFO& type,
                               DCL_TRAIT_NAME&& name, const DEFINITION_ATTRIBUTES& attributes, bool has_default);
    template <TYPE_ENUM E, typename ARCHIVE>
    std::size_t read_values(TRAIT_TABLE& table, ARCHIVE& archive, const DEFINITION& definition,
                            const std::vector<std::uint64_t>& keys);
    template <TYPE_ENUM E, typename ARCHIVE>
    typename TYPE_ENUM_TRAITS<E>::argument_type read_value(ARCHIVE& archive,
                                                           typename TYPE_ENUM_TRAITS<E>::value_type& scratch);

    TYPE_COLLECTION m_entries;
    KTL_HASH_LITE<std::uint32_t, std::string> m_strings;
};

// The reader of a legacy archive (versions 0 to 2): it takes no objects.
class DESERIALISATION_TRACKER_V1_IMPL final : public DESERIALISATION_TRACKER_IMPL {
  public:
    explicit DESERIALISATION_TRACKER_V1_IMPL(bool is_v2) : m_is_v2(is_v2) {}
    ~DESERIALISATION_TRACKER_V1_IMPL() override;

    void mark_for_bulk_deserialisation(KTL::CTTI::TYPE_INFO type, unsigned long key) override;
    bool is_v2() const { return m_is_v2; }

  private:
    std::vector<std::uint64_t> m_entries;
    KTL_HASH_LITE<std::uint32_t, std::string> m_strings;
    bool m_is_v2;
};

class DESERIALISATION_TRACKER {
  public:
    DESERIALISATION_TRACKER() = default;
    DESERIALISATION_TRACKER(const DESERIALISATION_TRACKER&) = delete;
    DESERIALISATION_TRACKER& operator=(const DESERIALISATION_TRACKER&) = delete;
    // A tracker whose implementation is still present is an internal error,
    // unless an exception is in flight (then it is released silently).
    ~DESERIALISATION_TRACKER();

    // Chooses the implementation for the header's version (read before).
    void start();
    // Collects one object; after finalising an internal error.
    void mark_for_bulk_deserialisation(KTL::CTTI::TYPE_INFO type, unsigned long key);
    // Releases the implementation without complaint (a failed read).
    void release() { m_impl.reset(); }

    ARCHIVE_HEADER header = ARCHIVE_HEADER::current();

    DESERIALISATION_TRACKER_IMPL* impl() const { return m_impl.get(); }
    // The version-3 implementation, or null.
    DESERIALISATION_TRACKER_V3_IMPL* v3() const { return dynamic_cast<DESERIALISATION_TRACKER_V3_IMPL*>(m_impl.get()); }

  private:
    std::unique_ptr<DESERIALISATION_TRACKER_IMPL> m_impl;
};

// Whether two defaults are the same: numbers bit for bit (so a NaN default
// matches itself), texts and byte arrays by length and bytes.
template <typename V>
bool same_default(const V& a, const V& b) {
    if constexpr (std::is_floating_point_v<V>) {
        return std::memcmp(&a, &b, sizeof(V)) == 0;
    } else {
        return a == b;
    }
}

template <TYPE_ENUM E, typename ARCHIVE>
typename TYPE_ENUM_TRAITS<E>::argument_type DESERIALISATION_TRACKER_V3_IMPL::read_value(
    ARCHIVE& archive, typename TYPE_ENUM_TRAITS<E>::value_type& scratch) {
    if constexpr (E == TYPE_ENUM::STRING) {
        std::uint32_t id = 0;
        archive.deserialise(id);
        auto it = m_strings.find(id);
        if (it == m_strings.end()) {
            // Ids are numbered in order of first use: a new id is the next one.
            if (!(id == m_strings.size())) serialisation_corrupt("id == m_strings.size()");
            const std::string& text = archive.deserialise_string();
            const auto res = m_strings.insert_impl(id, text);
            if (!res.second) serialisation_corrupt("res.second");
            it = res.first;
        }
        return std::string_view(it->second);
    } else if constexpr (E == TYPE_ENUM::BYTE_ARRAY) {
        return archive.deserialise_byte_array();
    } else {
        archive.deserialise(scratch);
        return scratch;
    }
}

template <TYPE_ENUM E, typename ARCHIVE>
DEFINITION DESERIALISATION_TRACKER_V3_IMPL::read_definition(TRAIT_TABLE& table, ARCHIVE& archive,
                                                            const KTL::CTTI::TYPE_INFO& type, DCL_TRAIT_NAME&& name,
                                                            const DEFINITION_ATTRIBUTES& attributes, bool has_default) {
    using VALUE_TYPE = typename TYPE_ENUM_TRAITS<E>::value_type;
    std::optional<VALUE_TYPE> default_value;
    if (has_default) {
        if constexpr (E == TYPE_ENUM::STRING) {
            default_value = archive.deserialise_string();
        } else if constexpr (E == TYPE_ENUM::BYTE_ARRAY) {
            const std::span<const unsigned char> bytes = archive.deserialise_byte_array();
            default_value.emplace(bytes.begin(), bytes.end());
        } else {
            VALUE_TYPE value{};
            archive.deserialise(value);
            default_value = value;
        }
    }

    if (const std::optional<DEFINITION> existing = table.find_definition_impl(type, name)) {
        const DEFINITION& def = *existing;
        if (!(table.definition_attributes(def).m_transient == attributes.m_transient)) {
            serialisation_fail("def.attributes() == attributes", __LINE__);
        }
        if (!(table.definition_type(def) == E)) serialisation_fail("def.type() == type", __LINE__);
        const auto default_opt = table.default_value_impl<E>(def);
        if (has_default) {
            if (!default_opt) serialisation_fail("default_opt", __LINE__);
            if (!same_default(*default_opt, *default_value))
                serialisation_fail("*default_opt == default_value", __LINE__);
        } else if (default_opt) {
            serialisation_fail("!table.default_value_impl<value_type::value>(def)", __LINE__);
        }
        return def;
    }
    if (has_default) {
        return table.find_or_create_definition_impl<E>(type, std::move(name), attributes, *default_value).first;
    }
    return table.find_or_create_definition_impl<E>(type, std::move(name), attributes).first;
}

template <TYPE_ENUM E, typename ARCHIVE>
std::size_t DESERIALISATION_TRACKER_V3_IMPL::read_values(TRAIT_TABLE& table, ARCHIVE& archive,
                                                         const DEFINITION& definition,
                                                         const std::vector<std::uint64_t>& keys) {
    typename TYPE_ENUM_TRAITS<E>::value_type scratch{};
    std::size_t count = 0;
    std::uint32_t index = 0;
    archive.deserialise(index);
    while (index != serialisation_entry_end) {
        if (!(index < keys.size())) serialisation_corrupt("index < entries.size()");
        table.set_value_impl<E>(definition, keys[index], read_value<E>(archive, scratch));
        ++count;
        archive.deserialise(index);
    }
    return count;
}

template <typename ARCHIVE>
std::size_t DESERIALISATION_TRACKER_V3_IMPL::bulk_deserialise(TRAIT_TABLE& table,
                                                              INPUT_ARCHIVE<ARCHIVE>& archive_base) {
    ARCHIVE& archive = archive_base.derived();
    std::size_t count = 0;
    for (const KTL::CTTI::TYPE_INFO& type : m_entries.type_order()) {
        std::uint32_t definition_count = 0;
        archive.deserialise(definition_count);
        const std::vector<std::uint64_t>* keys = m_entries.find(type);
        if (keys == nullptr) serialisation_fail("iter != m_entries_pending_deserialisation.end()", __LINE__);
        if (definition_count == 0) continue;
        // Each record takes bytes of its own: a count the rest of the stream
        // cannot hold is refused before anything is read for it.
        archive.check_count(definition_count, MIN_DEFINITION_BYTES);
        for (std::uint32_t d = 0; d < definition_count; ++d) {
            std::uint32_t category = 0;
            std::string group;
            std::string basename;
            archive.deserialise(category);
            archive.deserialise_name_text(group);
            archive.deserialise_name_text(basename);
            DCL_TRAIT_NAME name(category, std::move(group), std::move(basename));
            DEFINITION_ATTRIBUTES attributes;
            archive.deserialise(attributes.m_transient);
            std::uint32_t value_type = 0;
            archive.deserialise(value_type);
            bool has_default = false;
            archive.deserialise(has_default);
            const bool known = visit_type_enum(value_type, [&](auto e) {
                constexpr TYPE_ENUM E = decltype(e)::value;
                const DEFINITION definition =
                    read_definition<E>(table, archive, type, std::move(name), attributes, has_default);
                count += read_values<E>(table, archive, definition, *keys);
            });
            if (!known) serialisation_corrupt("value_type < DTRAIT::TYPE_ENUM_COUNT");
        }
    }
    return count;
}

}  // namespace DETAIL

}  // namespace DTRAIT

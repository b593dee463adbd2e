// The process-wide dynamic-trait table: named, typed values attached to single
// objects at run time and stored outside them.
//
// Model
// -----
// - A class of objects is named by its type identity (KTL::CTTI::TYPE_INFO).
//   An object is named by a 64-bit key that its class chooses (the address of
//   its trait-enabling part) and that stays fixed while it lives.
// - A definition belongs to one class and has a trait name (DCL_TRAIT_NAME),
//   a value kind (TYPE_ENUM), attributes and an optional default value.
//   find_or_create_definition_impl gives the same definition for the same
//   class and name on every call; asking for it with another kind is an
//   internal error. Definitions are never removed. A definition may carry a
//   default value, given when it is created (the form with a default); a
//   later call never changes it.
// - A value is filed under (definition, object key); the definition's class
//   completes the object's identity, so equal keys of two classes never mix.
//   Each object holds at most one value per definition; setting replaces.
//   Values are kept per object, so everything one object holds can be
//   listed (object_values_impl), copied to another object, or removed at once.
//
// Typed access: the template argument E picks the kind. Values go in as
// TYPE_ENUM_TRAITS<E>::argument_type (bool, int32_t, uint64_t, float, double,
// std::string_view, std::span<const unsigned char>) and come out as
// std::optional of TYPE_ENUM_TRAITS<E>::value_type (the same, with
// std::string and std::vector<unsigned char> for the last two: copies, so
// nothing handed out dangles when the object's values change). A definition
// used with a kind other than its own, or a definition this table does not
// know, is an internal error (module "DTRAIT").
//
// Threads
// -------
// Every operation is thread-safe. Objects hash to one of 64 shards, each with
// its own reader-writer lock; definition records are found by id without a
// lock. Changing values of ONE object from two threads at once is allowed by
// the table but its order is not defined.
//
// Usage
// -----
//     DTRAIT::TRAIT_TABLE& table = DTRAIT::GLOBAL_TRAIT_TABLE_ACCESSOR::get();
//     const KTL::CTTI::TYPE_INFO& type = KTL::CTTI::type_id<CDB_ATOM_NODE>();
//     auto [def, created] = table.find_or_create_definition_impl<DTRAIT::TYPE_ENUM::STRING>(
//         type, DCL_TRAIT_NAME(1, "A2C_METADATA", "BCM::LUT_MODE"), DTRAIT::DEFINITION_ATTRIBUTES{});
//     table.set_value_impl<DTRAIT::TYPE_ENUM::STRING>(def, key, "BCM::LUT6");
//     std::optional<std::string> v = table.get_value_impl<DTRAIT::TYPE_ENUM::STRING>(def, key);
//     table.copy_values_impl(type, key, clone_key);
//     std::size_t removed = table.reset_values_impl(type, key);
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <ranges>
#include <shared_mutex>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "platform/gen/ktl_ctti.h"
#include "platform/dtrait/dtrait_definition.h"
#include "platform/dtrait/dtrait_fwd.h"

namespace DTRAIT {

template <>
struct TYPE_ENUM_TRAITS<TYPE_ENUM::BOOL> {
    using value_type = bool;
    using argument_type = bool;
};
template <>
struct TYPE_ENUM_TRAITS<TYPE_ENUM::INT> {
    using value_type = std::int32_t;
    using argument_type = std::int32_t;
};
template <>
struct TYPE_ENUM_TRAITS<TYPE_ENUM::LONG> {
    using value_type = std::uint64_t;
    using argument_type = std::uint64_t;
};
template <>
struct TYPE_ENUM_TRAITS<TYPE_ENUM::FLOAT> {
    using value_type = float;
    using argument_type = float;
};
template <>
struct TYPE_ENUM_TRAITS<TYPE_ENUM::DOUBLE> {
    using value_type = double;
    using argument_type = double;
};
template <>
struct TYPE_ENUM_TRAITS<TYPE_ENUM::STRING> {
    using value_type = std::string;
    using argument_type = std::string_view;
};
template <>
struct TYPE_ENUM_TRAITS<TYPE_ENUM::BYTE_ARRAY> {
    using value_type = std::vector<unsigned char>;
    using argument_type = std::span<const unsigned char>;
};

// One stored value; the alternative's index is its TYPE_ENUM.
using VALUE = std::variant<bool, std::int32_t, std::uint64_t, float, double, std::string, std::vector<unsigned char>>;
static_assert(std::variant_size_v<VALUE> == TYPE_ENUM_COUNT);

class TRAIT_TABLE {
  public:
    using TYPE_INFO = KTL::CTTI::TYPE_INFO;
    using DEFINITION = DETAIL::DEFINITION;

    TRAIT_TABLE(const TRAIT_TABLE&) = delete;
    TRAIT_TABLE& operator=(const TRAIT_TABLE&) = delete;

    // {definition, created}: the definition of class `type` named `name`, made
    // with kind E and `attributes` when it does not exist yet.
    template <TYPE_ENUM E>
    std::pair<DEFINITION, bool> find_or_create_definition_impl(const TYPE_INFO& type, DCL_TRAIT_NAME&& name,
                                                               const DEFINITION_ATTRIBUTES& attributes) {
        return find_or_create_definition(type, E, std::move(name), attributes, nullptr);
    }
    // The same, with the default value a new definition is made with (an
    // existing definition keeps what it has).
    template <TYPE_ENUM E>
    std::pair<DEFINITION, bool> find_or_create_definition_impl(
        const TYPE_INFO& type, DCL_TRAIT_NAME&& name, const DEFINITION_ATTRIBUTES& attributes,
        typename TYPE_ENUM_TRAITS<E>::argument_type default_value) {
        const VALUE value = make_value<E>(default_value);
        return find_or_create_definition(type, E, std::move(name), attributes, &value);
    }

    // The definition of class `type` named `name`, if there is one (nothing is created).
    std::optional<DEFINITION> find_definition_impl(const TYPE_INFO& type, const DCL_TRAIT_NAME& name) const;

    // Stores the object's value of the definition, replacing an earlier one.
    template <TYPE_ENUM E>
    void set_value_impl(const DEFINITION& definition, std::uint64_t key,
                        typename TYPE_ENUM_TRAITS<E>::argument_type value) {
        set_value(definition, E, key, make_value<E>(value));
    }

    // The object's value of the definition, or nothing.
    template <TYPE_ENUM E>
    std::optional<typename TYPE_ENUM_TRAITS<E>::value_type> get_value_impl(const DEFINITION& definition,
                                                                           std::uint64_t key) const {
        VALUE value;
        if (!get_value(definition, E, key, value)) return std::nullopt;
        return std::get<static_cast<std::size_t>(E)>(std::move(value));
    }

    // The definition's default value, or nothing.
    template <TYPE_ENUM E>
    std::optional<typename TYPE_ENUM_TRAITS<E>::value_type> default_value_impl(const DEFINITION& definition) const {
        VALUE value;
        if (!default_value(definition, E, value)) return std::nullopt;
        return std::get<static_cast<std::size_t>(E)>(std::move(value));
    }

    // Removes the object's value of the definition; true when there was one.
    template <TYPE_ENUM E>
    bool reset_value_impl(const DEFINITION& definition, std::uint64_t key) {
        return reset_value(definition, E, key);
    }

    // How many objects hold a value of the definition.
    template <TYPE_ENUM E>
    std::size_t definition_size_impl(const DEFINITION& definition) const {
        return definition_size(definition, E);
    }

    // Calls fn(object key, value) for every value of the definition, in no
    // particular order. The values of one shard are copied before the calls,
    // so fn runs without a lock of the table held.
    template <TYPE_ENUM E, typename F>
    void value_range_impl(const DEFINITION& definition, F&& fn) const {
        for_each_value(definition, E, [&fn](std::uint64_t key, const VALUE& value) {
            fn(key, std::get<static_cast<std::size_t>(E)>(value));
        });
    }

    // Removes every value of one object of class `type`; the number removed.
    std::size_t reset_values_impl(const TYPE_INFO& type, std::uint64_t key);

    // Removes every value of each object of class `type` whose key is in
    // `keys` (a contiguous range of 64-bit keys, such as a fixed hash set);
    // the number of values removed. A key given twice is removed once.
    template <typename KEY_SET>
    requires std::ranges::contiguous_range<const KEY_SET> &&
        std::same_as<std::ranges::range_value_t<const KEY_SET>, std::uint64_t>
            std::size_t bulk_reset_values_impl(const TYPE_INFO& type, const KEY_SET& keys) {
        return bulk_reset_values(type,
                                 std::span<const std::uint64_t>(std::ranges::data(keys), std::ranges::size(keys)));
    }

    // Copies every value of object `source` to object `destination` (both of
    // class `type`), replacing the destination's values of the same
    // definitions and keeping its others; the number of values copied.
    std::size_t copy_values_impl(const TYPE_INFO& type, std::uint64_t source, std::uint64_t destination);

    // Every definition of class `type`, in creation order.
    std::vector<DEFINITION> all_definitions_impl(const TYPE_INFO& type) const;

    // Every value one object holds, in the order it was first set (a snapshot).
    std::vector<std::pair<DEFINITION, VALUE>> object_values_impl(const TYPE_INFO& type, std::uint64_t key) const;

    // The record behind a definition (DEFINITION::name()); internal error for
    // a definition this table does not know.
    const DCL_TRAIT_NAME& definition_name(const DEFINITION& definition) const;
    TYPE_ENUM definition_type(const DEFINITION& definition) const;
    const DEFINITION_ATTRIBUTES& definition_attributes(const DEFINITION& definition) const;

    // The permission check for enabling traits on a class (see
    // DETAIL::check_permissions_for_enabling_dtrait), and how often it ran.
    void check_permissions(const TYPE_INFO& type);
    std::size_t permission_check_count(const TYPE_INFO& type) const;

  private:
    friend class GLOBAL_TRAIT_TABLE_ACCESSOR;
    TRAIT_TABLE();
    ~TRAIT_TABLE();

    struct DEFINITION_RECORD;
    struct CLASS_RECORD;
    struct SHARD;
    struct NAME_KEY;
    struct NAME_KEY_HASH;

    template <TYPE_ENUM E>
    static VALUE make_value(typename TYPE_ENUM_TRAITS<E>::argument_type value) {
        constexpr auto index = static_cast<std::size_t>(E);
        if constexpr (E == TYPE_ENUM::STRING) {
            return VALUE(std::in_place_index<index>, value.data(), value.size());
        } else if constexpr (E == TYPE_ENUM::BYTE_ARRAY) {
            return VALUE(std::in_place_index<index>, value.begin(), value.end());
        } else {
            return VALUE(std::in_place_index<index>, value);
        }
    }

    std::pair<DEFINITION, bool> find_or_create_definition(const TYPE_INFO& type, TYPE_ENUM kind, DCL_TRAIT_NAME&& name,
                                                          const DEFINITION_ATTRIBUTES& attributes,
                                                          const VALUE* default_value);
    std::size_t definition_size(const DEFINITION& definition, TYPE_ENUM kind) const;
    void for_each_value(const DEFINITION& definition, TYPE_ENUM kind,
                        const std::function<void(std::uint64_t, const VALUE&)>& fn) const;
    // Counts a value added to or removed from the definition with this id.
    void count_value(std::uint64_t definition_id, int step) const;
    void set_value(const DEFINITION& definition, TYPE_ENUM kind, std::uint64_t key, VALUE&& value);
    bool get_value(const DEFINITION& definition, TYPE_ENUM kind, std::uint64_t key, VALUE& out) const;
    bool default_value(const DEFINITION& definition, TYPE_ENUM kind, VALUE& out) const;
    bool reset_value(const DEFINITION& definition, TYPE_ENUM kind, std::uint64_t key);
    std::size_t bulk_reset_values(const TYPE_INFO& type, std::span<const std::uint64_t> keys);

    const DEFINITION_RECORD& record(const DEFINITION& definition, int line) const;
    const DEFINITION_RECORD& typed_record(const DEFINITION& definition, TYPE_ENUM kind, int line) const;
    std::optional<std::uint32_t> find_class(const TYPE_INFO& type) const;
    std::uint32_t find_or_add_class(const TYPE_INFO& type);  // m_meta_mutex held for writing
    SHARD& shard_of(std::uint32_t class_id, std::uint64_t key) const;

    // Definition records by id, in chunks that never move: readers find a
    // record from its id without a lock.
    static constexpr std::size_t s_chunk_bits = 10;
    static constexpr std::size_t s_chunk_size = std::size_t{1} << s_chunk_bits;
    static constexpr std::size_t s_max_chunks = 4096;
    std::unique_ptr<std::atomic<DEFINITION_RECORD*>[]> m_chunks;
    std::atomic<std::uint64_t> m_definition_count{0};

    // Classes, definitions by name and each class's definitions.
    mutable std::shared_mutex m_meta_mutex;
    std::vector<std::unique_ptr<CLASS_RECORD>> m_classes;
    struct CLASS_NAME_HASH {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };
    std::unordered_map<std::string, std::uint32_t, CLASS_NAME_HASH, std::equal_to<>> m_class_ids;
    std::unique_ptr<std::unordered_map<NAME_KEY, std::uint64_t, NAME_KEY_HASH>> m_definitions_by_name;

    static constexpr std::size_t s_shard_count = 1024;
    std::unique_ptr<SHARD[]> m_shards;
};

// The process-wide table: the same one on every call, from any library. It
// is never destroyed, so objects dying in static destructors may still reset
// their values.
class GLOBAL_TRAIT_TABLE_ACCESSOR {
  public:
    static TRAIT_TABLE& get();
};

namespace DETAIL {

// Checks that objects of class `type` may carry traits; returns when they may.
// A refusal is reported by the service itself (an internal error): a class
// without a name cannot be told apart from others and is refused.
void check_permissions_for_enabling_dtrait(const KTL::CTTI::TYPE_INFO& type);

}  // namespace DETAIL

}  // namespace DTRAIT

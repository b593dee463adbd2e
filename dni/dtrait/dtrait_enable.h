// Dynamic-trait enablement: DTRAIT::BASIC_ENABLE<T>, the private base that
// lets objects of class T carry trait values.
//
// Model
// -----
// Trait values live in the process-wide trait table
// (DTRAIT::GLOBAL_TRAIT_TABLE_ACCESSOR::get()), filed under the class's type
// identity (KTL::CTTI::type_id<T>()) and an object key. The object itself
// holds one byte, the trait flag:
//   - 1 when the table may hold values for this object, 0 when it holds none.
//     It goes 0 -> 1 on the first value stored (and on a clone's copy), 1 -> 0
//     on reset_trait_values() or a bulk reset. Removing single values never
//     clears it.
//   - The object's key is the address of its BASIC_ENABLE<T> part, as an
//     unsigned 64-bit integer (trait_key()). For a class whose first base this
//     is, that is the object's own address; behind a virtual-table pointer it
//     is not. Every trait operation on one object uses this same key.
// The first construction of a T object runs the service's permission check
// for T once (a per-class byte, `s_checked`; two threads constructing the
// first objects at once may both run it).
// An object that dies, also through an exception in its constructor, leaves
// no values behind: the destructor resets them when the flag is set.
//
// Value protocol (one definition, one object), for members of T:
//   - set_trait_value<E>(def, v):  the modifiability check of T
//     (T::check_is_modifiable_or_die(), skipped for category-7 names), store,
//     then set the flag (also when the store throws);
//   - reset_trait_value<E>(def):   the check (unless category 7), remove; true if one was removed;
//   - get_trait_value<E>(def):     the stored value, else the definition's default; no check;
//   - copy_trait_values_from(src): the check, copy every value of src, set the flag.
// The caller makes its own modifiability check first where its protocol asks
// for one; the check here is the generic one.
//
// Threads: the flag's reset is an atomic compare-and-exchange, so a reset
// racing with itself removes the values once; setting values of one object
// from two threads at once is not supported.
//
// Usage
// -----
//     class WIDGET : private DTRAIT::BASIC_ENABLE<WIDGET> {
//     public:
//         ~WIDGET() { reset_trait_values(); }
//         void check_is_modifiable_or_die() const;
//         void set_note(const DTRAIT::DETAIL::DEFINITION& def, std::string_view text) {
//             check_is_modifiable_or_die();
//             set_trait_value<DTRAIT::TYPE_ENUM::STRING>(def, text);
//         }
//         using DTRAIT::BASIC_ENABLE<WIDGET>::bulk_reset_trait_values;
//     };
//     std::size_t removed = WIDGET::bulk_reset_trait_values(all_widgets);   // one table call
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "dni/dtrait/dtrait_fixed_hash.h"
#include "platform/gen/ktl_ctti.h"
#include "platform/dtrait/dtrait_definition.h"
#include "platform/dtrait/dtrait_trait_table.h"
#include "platform/msg/msg_internal_error.h"

namespace DTRAIT {

// The trait-name category whose definitions may be changed on objects that
// are not modifiable.
inline constexpr std::uint32_t UNCHECKED_CATEGORY = 7;

namespace DETAIL {

class PDB_INPUT_ARCHIVE;

// The trait flag of one object.
template <typename T>
class ENABLE_BASE {
  public:
    ENABLE_BASE(const ENABLE_BASE&) = delete;
    ENABLE_BASE& operator=(const ENABLE_BASE&) = delete;

    // Whether the trait table may hold values for this object.
    bool has_trait_flag() const { return m_trait_flag.load(std::memory_order_relaxed) != 0; }

  protected:
    ENABLE_BASE() = default;
    ~ENABLE_BASE() = default;

    void set_trait_flag() { m_trait_flag.store(1, std::memory_order_relaxed); }
    void clear_trait_flag() { m_trait_flag.store(0, std::memory_order_relaxed); }
    // 1 -> 0; true when the flag was set.
    bool exchange_trait_flag_from_set() {
        std::uint8_t expected = 1;
        return m_trait_flag.compare_exchange_strong(expected, 0);
    }

  private:
    // The trait archive reader sets the flag of every object it has read,
    // once it has handed the stored values to the table.
    friend class PDB_INPUT_ARCHIVE;

    std::atomic<std::uint8_t> m_trait_flag{0};
};

}  // namespace DETAIL

template <typename T>
class BASIC_ENABLE : public DETAIL::ENABLE_BASE<T> {
  public:
    BASIC_ENABLE() {
        if (s_checked.load(std::memory_order_relaxed) == 0) {
            DETAIL::check_permissions_for_enabling_dtrait(KTL::CTTI::type_id<T>());
            s_checked.store(1, std::memory_order_relaxed);
        }
    }
    ~BASIC_ENABLE() { reset_trait_values(); }

    // This object's key in the trait table.
    std::uint64_t trait_key() const { return reinterpret_cast<std::uintptr_t>(this); }

    // Removes all trait values of this object: the table's count, or 0
    // without asking the table when the flag was clear.
    std::size_t reset_trait_values() {
        if (!this->exchange_trait_flag_from_set()) return 0;
        return GLOBAL_TRAIT_TABLE_ACCESSOR::get().reset_values_impl(KTL::CTTI::type_id<T>(), trait_key());
    }

    // Removes the values of all objects in one table call; the number of
    // values removed. A null pointer is an internal error.
    static std::size_t bulk_reset_trait_values(const std::vector<T*>& objects) {
        for (T* ptr : objects) {
            if (ptr == nullptr) {
                MSG_INTERNAL_ERROR::report("ptr != nullptr", "CDB_ATOM", "dni/dtrait/dtrait_enable", __LINE__);
            }
            base_of(ptr)->clear_trait_flag();
        }
        // A plain key list, not a transforming view: some standard libraries'
        // views do not compile under every compiler this code builds with.
        std::vector<std::uint64_t> keys;
        keys.reserve(objects.size());
        for (T* ptr : objects) keys.push_back(base_of(ptr)->trait_key());
        const FIXED_HASH_SET<std::uint64_t> key_set(keys.begin(), keys.end());
        return GLOBAL_TRAIT_TABLE_ACCESSOR::get().bulk_reset_values_impl(KTL::CTTI::type_id<T>(), key_set);
    }

    // ---- value protocol (see the header comment)

    template <TYPE_ENUM E>
    void set_trait_value(const DETAIL::DEFINITION& definition, typename TYPE_ENUM_TRAITS<E>::argument_type value) {
        check_modifiable_unless_unchecked(definition);
        FLAG_ON_EXIT mark{this};
        GLOBAL_TRAIT_TABLE_ACCESSOR::get().set_value_impl<E>(definition, trait_key(), value);
    }

    template <TYPE_ENUM E>
    bool reset_trait_value(const DETAIL::DEFINITION& definition) {
        check_modifiable_unless_unchecked(definition);
        return GLOBAL_TRAIT_TABLE_ACCESSOR::get().reset_value_impl<E>(definition, trait_key());
    }

    template <TYPE_ENUM E>
    std::optional<typename TYPE_ENUM_TRAITS<E>::value_type> get_trait_value(
        const DETAIL::DEFINITION& definition) const {
        TRAIT_TABLE& table = GLOBAL_TRAIT_TABLE_ACCESSOR::get();
        auto value = table.get_value_impl<E>(definition, trait_key());
        if (!value) value = table.default_value_impl<E>(definition);
        return value;
    }

    // Copies every value of `source` onto this object (the clone); the number copied.
    std::size_t copy_trait_values_from(const BASIC_ENABLE& source) {
        self().check_is_modifiable_or_die();
        FLAG_ON_EXIT mark{this};
        return GLOBAL_TRAIT_TABLE_ACCESSOR::get().copy_values_impl(KTL::CTTI::type_id<T>(), source.trait_key(),
                                                                   trait_key());
    }

  private:
    // Sets the flag when the scope ends, normally or by an exception.
    struct FLAG_ON_EXIT {
        BASIC_ENABLE* object;
        ~FLAG_ON_EXIT() { object->set_trait_flag(); }
    };

    // T derives from this class privately, so the conversions between the
    // two are not accessible here; the C-style cast is the one conversion
    // that may cross an inaccessible base (and it adjusts the address).
    T& self() { return *(T*)(this); }                                            // NOLINT(google-readability-casting)
    static BASIC_ENABLE* base_of(T* object) { return (BASIC_ENABLE*)(object); }  // NOLINT(google-readability-casting)

    void check_modifiable_unless_unchecked(const DETAIL::DEFINITION& definition) {
        if (definition.name().get_category() != UNCHECKED_CATEGORY) self().check_is_modifiable_or_die();
    }

    static inline std::atomic<unsigned char> s_checked{0};
};

}  // namespace DTRAIT

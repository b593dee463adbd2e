// Hash and equality policies of the hash containers (KTL_HASH_LITE,
// KTL::DENSE_HASH_SET).
//
// A policy is a class with two static functions:
//     static std::uint32_t hash(const K&);         // or any unsigned type
//     static bool equal(const K&, const K&);
// The chained map takes hash modulo its prime bucket count; the dense set
// multiplies the hash by 37 and masks it with its power-of-two capacity.
//
// KTL_OPS<K> (the default) hashes
// - unsigned and other integral or enumeration keys as their own value
//   (truncated to 32 bits);
// - pointers as their address shifted right by 3 (heap objects are at least
//   8-byte aligned, so the low bits carry no information), truncated to 32 bits;
// - std::string with the shift-add-xor hash below;
// - id types (classes with a get_id() member, such as KSYM) as their id.
// KTL_OPS_USING_STD_HASH<K> hashes with std::hash<K> and compares with ==, for
// key types that bring their own std::hash specialisation.
//
//     KTL_HASH_LITE<const CDB_ATOM_ITERM*, int> edge_ids;          // KTL_OPS: address >> 3
//     KTL_HASH_LITE<EDGE, int, KTL_OPS_USING_STD_HASH<EDGE>> edges; // std::hash<EDGE>
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

#include "ktl/ktl_fwd.h"

template <typename K, typename ENABLE>
struct KTL_OPS {
    static std::uint32_t hash(const K& key) noexcept {
        if constexpr (std::is_pointer_v<K>) {
            return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(key) >> 3);
        } else if constexpr (std::is_integral_v<K> || std::is_enum_v<K>) {
            return static_cast<std::uint32_t>(key);
        } else if constexpr (requires { key.get_id(); }) {
            return static_cast<std::uint32_t>(key.get_id());
        } else {
            static_assert(std::is_pointer_v<K>,
                          "KTL_OPS has no hash for this key type: give the container a policy "
                          "(for example KTL_OPS_USING_STD_HASH<K>)");
            return 0;
        }
    }
    static bool equal(const K& a, const K& b) noexcept(noexcept(a == b)) { return a == b; }
};

// Strings: h = h ^ ((h << 5) + (h >> 2) + c) over the bytes taken as signed
// chars, in unsigned 32-bit arithmetic. Equal means equal length and bytes.
// A std::string_view is hashed and compared the same way, so string-keyed
// tables can be searched without building a key (KTL_HASH_LITE::find_as).
template <>
struct KTL_OPS<std::string, void> {
    static std::uint32_t hash(std::string_view key) noexcept {
        std::uint32_t h = 0;
        for (char ch : key) {
            const std::uint32_t c = static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(ch)));
            h ^= (h * 32u) + (h / 4u) + c;
        }
        return h;
    }
    static std::uint32_t hash(const std::string& key) noexcept { return hash(std::string_view(key)); }
    static bool equal(const std::string& a, const std::string& b) noexcept {
        return a.size() == b.size() && a.compare(0, a.size(), b) == 0;
    }
    static bool equal(const std::string& a, std::string_view b) noexcept { return std::string_view(a) == b; }
};

template <typename K>
struct KTL_OPS_USING_STD_HASH {
    static std::size_t hash(const K& key) noexcept(noexcept(std::hash<K>{}(key))) { return std::hash<K>{}(key); }
    static bool equal(const K& a, const K& b) noexcept(noexcept(a == b)) { return a == b; }
};

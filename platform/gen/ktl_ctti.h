// Compile-time type identities: a name and a hash for a C++ class, with no RTTI.
//
// A KTL::CTTI::TYPE_INFO names a class to services that keep per-class data
// outside the class, above all the dynamic-trait table, which files values
// under (class identity, object key). It holds
//   - `name`:   the class's name as g++ spells it in a function signature
//               ("CDB_ATOM_NODE", "NS::WIDGET", "BOX<int>"), NOT terminated by
//               a NUL character: the closing ']' of the signature text follows;
//   - `length`: the number of characters of the name;
//   - `hash`:   the CRC-32 of those characters (zlib's value; 0 for no characters).
//
// The name is cut out of the text of __PRETTY_FUNCTION__ inside the function
// template DETAIL::raw_name_impl<T>(), which g++ writes as
//   "const char* KTL::CTTI::DETAIL::raw_name_impl() [with T = " <name> "]"
// and clang as
//   "const char *KTL::CTTI::DETAIL::raw_name_impl() [T = " <name> "]".
// Both spell a class by its qualified name ("CDB_ATOM_NETLIST", "NS::WIDGET",
// "OUTER::INNER"), so the root type names that archives record are the same
// under either compiler; template arguments and anonymous namespaces are
// spelled each compiler's own way ("BOX<long int>" / "BOX<long>").
// The raw name cache of a class is a view of that text, which the compiler
// keeps in static storage: it is never destroyed, so identities stay valid
// while static destructors run (an object that dies then still finds its
// class). The TYPE_INFO pointing into it is cached once per class in
// type_id<T>(). Both are created under the language's thread-safe static
// initialisation, so every call from every thread answers the same
// reference. A type identity is never stored in files: its name pointer is
// only valid in this process.
//
// Two identities are equal when their name pointers are equal, or when their
// lengths, hashes and characters are equal (one class seen from two libraries).
//
//     const KTL::CTTI::TYPE_INFO& ti = KTL::CTTI::type_id<CDB_ATOM_ITERM>();
//     assert(ti.view() == "CDB_ATOM_ITERM" && ti.length == 14);
//     assert(ti.hash == GEN::CONSTEXPR::crc32("CDB_ATOM_ITERM"));
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/gen/gen_constexpr_crc.h"
#include "platform/msg/msg_internal_error.h"

namespace KTL::CTTI {

struct TYPE_INFO {
    const char* name = nullptr;
    std::uint32_t length = 0;
    std::uint32_t hash = 0;

    std::string_view view() const { return std::string_view(name, length); }

    friend bool operator==(const TYPE_INFO& a, const TYPE_INFO& b) {
        if (a.name == b.name) return a.length == b.length;
        return a.length == b.length && a.hash == b.hash && a.view() == b.view();
    }
};

namespace DETAIL {

// The signature text that names T. Keep the signature exactly as it is: the
// decorations below are this function's own text.
template <typename T>
const char* raw_name_impl() {
    return __PRETTY_FUNCTION__;
}

#if defined(__clang__)
constexpr std::string_view left_decoration() { return "const char *KTL::CTTI::DETAIL::raw_name_impl() [T = "; }
#else
constexpr std::string_view left_decoration() { return "const char* KTL::CTTI::DETAIL::raw_name_impl() [with T = "; }
#endif
constexpr std::string_view right_decoration() { return "]"; }

#if !defined(__clang__)
static_assert(left_decoration().size() == 57 && right_decoration().size() == 1);
#endif

// A new identity of T, computed from its (cached) signature text.
template <typename T>
TYPE_INFO type_id_impl() {
    static const std::string_view raw_name_cache(raw_name_impl<T>());
    if (!(raw_name_cache.size() >= left_decoration().size() + right_decoration().size())) {
        MSG_INTERNAL_ERROR::report("raw_name_cache.size() >= left_decoration().size() + right_decoration().size()",
                                   "CDB_ATOM", "h/ktl_ctti", __LINE__);
    }
    if (!(raw_name_cache.substr(0, left_decoration().size()) == left_decoration())) {
        MSG_INTERNAL_ERROR::report("raw_name_cache.substr(0, left_decoration().size()) == left_decoration()",
                                   "CDB_ATOM", "h/ktl_ctti", __LINE__);
    }
    TYPE_INFO info;
    info.name = raw_name_cache.data() + left_decoration().size();
    info.length =
        static_cast<std::uint32_t>(raw_name_cache.size() - left_decoration().size() - right_decoration().size());
    info.hash = GEN::CONSTEXPR::crc32(info.name, info.length);
    return info;
}

}  // namespace DETAIL

// The cached identity of T; the same reference on every call.
template <typename T>
const TYPE_INFO& type_id() {
    static const TYPE_INFO s_info = DETAIL::type_id_impl<T>();
    return s_info;
}

}  // namespace KTL::CTTI

// The stored form of text strings and standard containers.
//
// Every text and container that a persisted class stores goes through one of
// these serialisers; like the class serialisers each serves both directions:
// writing hands the size and the elements to the segment, reading resizes the
// container to the stored count and fills it.
//
//     segment.set_member("m_names", __LINE__);
//     m_names << segment;                 // std::vector<std::string>
//     PDB_XFR_MEMBER(segment, m_text);    // the same for a std::string: set_member("m_text"), m_text << segment
//
// Stored forms (a count is a 32-bit enumeration transfer; a group is begin
// group, its content, end group):
//
//   std::string                     count (the length); the characters
//   std::vector / std::list         count; group of the elements in order
//   vector of plain integers        count; group holding one raw block of count x size bytes
//   vector of pairs                 count; group of the elements, each a group of first, second
//   std::map                        count; group of the entries in key order, each key then value
//   std::unordered_map              count; group of the entries in iteration order
//   vector of vectors               count; group of the elements, each an inner vector
//   std::tuple (as an element)      a group of its members, no count
//
// Elements: integers, enumerations, floats and bools by their own transfer;
// pointers as object references with the entry T::s_thunk of the pointed-to
// class; pairs, strings and containers in their own forms; any other class by
// its member `operator<<(segment)` (a nested object that begins with
// begin_object). Member names: "Val" at the start of a sequence, "val" per
// element ("*itr" per element of a list), "obj_ref.first" / "obj_ref.second"
// in a pair, "std::get<0>(obj_ref)" for a tuple's first member and
// "std::get<N-1>(obj_ref)" for the others, "const_cast<Key&>((*itr).first)" / "pair1.first" for a map key
// written / read and "(*itr).second" for its value.
//
// Checks: a container of more than UINT_MAX elements cannot be written
// ("stsize <= UINT_MAX"); a count of PDB_MAX_COLLECTION_SIZE or more is
// refused in both directions ("size < PDB_MAX_COLLECTION_SIZE"), and reading
// refuses a count whose elements cannot fit in the bytes left, before anything
// is allocated (every element takes at least one byte). A map read with a key
// given twice ends the read ("size == (UINT)_map.size()"). Those go through
// pdb_internal_error, which ends the transfer with a PDB_ERRC error. A text
// of INT_MAX characters or more is an internal error of the writing module.
//
// These are templates and inline functions compiled into each library that
// uses them: the string serialiser has internal linkage and the templates
// hidden visibility, so each library keeps its own copy and reports under its
// own module tag (DD_MODULE_TAG, "PDB" where none is defined).
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/msg/msg_internal_error.h"
#include "platform/pdb/pdb_errc.h"
#include "platform/pdb/pdb_segment.h"

#ifdef DD_MODULE_TAG
#define PDB_STL_MODULE_TAG DD_MODULE_TAG
#else
#define PDB_STL_MODULE_TAG "PDB"
#endif

#define PDB_STL_LOCAL __attribute__((visibility("hidden")))

// The text-string serialiser.
static inline void operator<<(std::string& str, PDB_BASE_SEGMENT& segment) {
    if (!(str.size() < static_cast<unsigned int>(INT_MAX))) {
        MSG_INTERNAL_ERROR::report("str.size() < static_cast<unsigned int>((STL_NUMERIC_LIMITS(int)::max)())",
                                   PDB_STL_MODULE_TAG, "h/pdb_stl_sys", __LINE__);
    }
    std::uint32_t length = static_cast<std::uint32_t>(str.size());
    segment.xfr_enum32(&length);
    segment.xfr_chars(str, length);
}

template <class SEG>
concept PDB_SEGMENT_VIEW = std::is_base_of_v<PDB_BASE_SEGMENT, SEG>;

namespace pdb_stl_detail {

template <class T>
struct IS_PAIR : std::false_type {};
template <class A, class B>
struct IS_PAIR<std::pair<A, B>> : std::true_type {};
template <class T>
struct IS_TUPLE : std::false_type {};
template <class... E>
struct IS_TUPLE<std::tuple<E...>> : std::true_type {};

// Plain integers are stored as one raw block.
template <class T>
constexpr bool IS_PLAIN_INTEGER = std::is_integral_v<T> && !std::is_same_v<T, bool>;

// Transfers one element in its element form.
template <class SEG, class T>
PDB_STL_LOCAL void xfr_element(SEG& segment, T& value) {
    if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>) {
        segment.xfr(value);
    } else if constexpr (std::is_pointer_v<T>) {
        segment.xfr_ptr(value, std::remove_cv_t<std::remove_pointer_t<T>>::s_thunk);
    } else if constexpr (IS_PAIR<T>::value) {
        segment.begin_group();
        segment.set_member("obj_ref.first", __LINE__);
        xfr_element(segment, value.first);
        segment.set_member("obj_ref.second", __LINE__);
        xfr_element(segment, value.second);
        segment.end_group();
    } else if constexpr (IS_TUPLE<T>::value) {
        // A group without a count: the first member, then the others.
        segment.begin_group();
        std::apply(
            [&segment](auto&... members) {
                bool first = true;
                ((segment.set_member(first ? "std::get<0>(obj_ref)" : "std::get<N-1>(obj_ref)", __LINE__),
                  first = false, xfr_element(segment, members)),
                 ...);
            },
            value);
        segment.end_group();
    } else {
        value << segment;
    }
}

// Steps 1 to 4 of every collection: the size, its checks, the group begin.
template <class SEG>
PDB_STL_LOCAL std::uint32_t begin_collection(SEG& segment, std::size_t stsize, std::size_t min_element_bytes) {
    if (segment.is_writing() && !(stsize <= UINT_MAX)) pdb_internal_error("stsize <= UINT_MAX");
    std::uint32_t size = static_cast<std::uint32_t>(stsize);
    segment.xfr_enum32(&size);
    segment.check_collection_size(size, min_element_bytes);
    segment.begin_group();
    return size;
}

// A sequence (vector, list) of elements that are not plain integers.
template <class SEG, class C>
PDB_STL_LOCAL void xfr_sequence(SEG& segment, C& container, const char* element_name) {
    const std::uint32_t size = begin_collection(segment, container.size(), 1);
    if (segment.is_reading()) container.resize(size);
    const int outer = segment.m_element_index2;
    segment.m_element_index2 = segment.m_element_index;
    segment.m_element_index = 0;
    segment.set_member("Val", __LINE__);
    int index = 0;
    for (auto& element : container) {
        segment.m_element_index = index++;
        segment.set_member(element_name, __LINE__);
        xfr_element(segment, element);
    }
    segment.m_element_index = -1;
    segment.m_element_index2 = outer;
    segment.end_group();
}

// A map's collection form. A stored map that repeats a key reads back
// smaller than its count: `repeated_key` reports that (it does not return).
template <class SEG, class M, class REPORT>
PDB_STL_LOCAL void xfr_map(SEG& segment, M& map, REPORT&& repeated_key) {
    using KEY = typename M::key_type;
    const std::uint32_t size = begin_collection(segment, map.size(), 1);
    const int outer = segment.m_element_index2;
    segment.m_element_index2 = segment.m_element_index;
    segment.m_element_index = 0;
    if (segment.is_writing()) {
        int index = 0;
        for (auto itr = map.begin(); itr != map.end(); ++itr) {
            segment.m_element_index = index++;
            segment.set_member("const_cast<Key&>((*itr).first)", __LINE__);
            xfr_element(segment, const_cast<KEY&>((*itr).first));
            segment.set_member("(*itr).second", __LINE__);
            xfr_element(segment, (*itr).second);
        }
    } else {
        map.clear();
        if constexpr (requires { map.reserve(size); }) map.reserve(size);
        for (std::uint32_t i = 0; i < size; ++i) {
            segment.m_element_index = static_cast<int>(i);
            KEY key{};
            segment.set_member("pair1.first", __LINE__);
            xfr_element(segment, key);
            typename M::iterator itr;
            if constexpr (requires { map.key_comp(); }) {
                // Ascending keys are appended without a search.
                if (map.empty() || map.key_comp()(map.rbegin()->first, key)) {
                    itr = map.try_emplace(map.end(), std::move(key));
                } else {
                    itr = map.try_emplace(std::move(key)).first;
                }
            } else {
                itr = map.try_emplace(std::move(key)).first;
            }
            segment.set_member("(*itr).second", __LINE__);
            xfr_element(segment, (*itr).second);
        }
        if (size != map.size()) repeated_key();
    }
    segment.m_element_index = -1;
    segment.m_element_index2 = outer;
    segment.end_group();
}

}  // namespace pdb_stl_detail

template <PDB_SEGMENT_VIEW SEG, class T, class A>
PDB_STL_LOCAL void operator<<(std::vector<T, A>& vector, SEG& segment) {
    if constexpr (pdb_stl_detail::IS_PLAIN_INTEGER<T>) {
        // One raw block, no element steps.
        const std::uint32_t size = pdb_stl_detail::begin_collection(segment, vector.size(), sizeof(T));
        if (segment.is_reading()) vector.resize(size);
        const int outer = segment.m_element_index2;
        segment.m_element_index2 = segment.m_element_index;
        segment.m_element_index = 0;
        segment.set_member("Val", __LINE__);
        segment.xfr_bytes(vector.data(), static_cast<std::size_t>(size) * sizeof(T));
        segment.m_element_index = -1;
        segment.m_element_index2 = outer;
        segment.end_group();
    } else {
        pdb_stl_detail::xfr_sequence(segment, vector, "val");
    }
}

template <PDB_SEGMENT_VIEW SEG, class T, class A>
PDB_STL_LOCAL void operator<<(std::list<T, A>& list, SEG& segment) {
    pdb_stl_detail::xfr_sequence(segment, list, "*itr");
}

template <PDB_SEGMENT_VIEW SEG, class K, class V, class C, class A>
PDB_STL_LOCAL void operator<<(std::map<K, V, C, A>& map, SEG& segment) {
    pdb_stl_detail::xfr_map(segment, map, [] { pdb_internal_error("%s", "size == (UINT)_map.size()"); });
}

template <PDB_SEGMENT_VIEW SEG, class K, class V, class H, class E, class A>
PDB_STL_LOCAL void operator<<(std::unordered_map<K, V, H, E, A>& map, SEG& segment) {
    pdb_stl_detail::xfr_map(segment, map, [] { pdb_internal_error("%s", "size == (UINT)_hash_map.size()"); });
}

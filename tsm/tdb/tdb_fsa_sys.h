// TDB_FSA<E>: an immutable two-way table between an enumeration and its
// names.
//
// Model
// -----
// Built once from (value, name) pairs, with an invalid value and an invalid
// name that every failed lookup returns. The value table owns the names; the
// name table is keyed on those very texts (no second copy), compared as
// zero-terminated texts, exactly and case-sensitively.
//
// Invariants
// - Both tables hold the same pairs; no value and no name occurs twice.
// - The invalid pair is in the tables only when the pair list names it, and
//   then only as exactly that pair.
// - The table never changes after construction, so its name keys stay valid
//   for its whole life; lookups take no lock.
//
// Usage
// -----
//     static const TDB_FSA<COLOUR> s_colours(COLOUR_NONE, "none", {{COLOUR_RED, "red"}, {COLOUR_BLUE, "blue"}});
//     COLOUR c = s_colours.lookup_enum("red");          // COLOUR_RED; COLOUR_NONE for an unknown name
//     const char* name = s_colours.lookup_string(c);    // "red"; "none" for an unknown value
//     const std::string& text = s_colours.lookup_text(c); // the same, as the table's own text
//
// Errors
// ------
// A repeated value or name, or a pair that names only half of the invalid
// pair, is an internal error of unit "h/tdb_fsa_sys" under the module tag of
// the library that compiles the template (DD_MODULE_TAG; "TDB" where none is
// defined). The constructor is hidden, so each library reports under its own
// tag.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ktl/ktl_hash.h"
#include "ktl/ktl_hash_lite_sys.h"
#include "platform/gen/gen_string.h"
#include "platform/gen/ktl_sizing.h"
#include "platform/msg/msg_check.h"

#ifdef DD_MODULE_TAG
#define TDB_FSA_MODULE_TAG DD_MODULE_TAG
#else
#define TDB_FSA_MODULE_TAG "TDB"
#endif

template <typename E>
class TDB_FSA {
  public:
    __attribute__((visibility("hidden")))
    TDB_FSA(E def_enum, const char* def_string, const std::vector<std::pair<E, std::string>>& pairs)
        : m_def_enum(def_enum), m_def_string(def_string) {
        reserve(m_string_to_enum, pairs.size());
        reserve(m_enum_to_string, pairs.size());
        for (const auto& val : pairs) {
            const auto it = m_enum_to_string.insert_impl(val.first, val.second);
            MSG_CHECK(it.second, "it.second", TDB_FSA_MODULE_TAG, "h/tdb_fsa_sys");
            const std::string& str = it.first->second;
            MSG_CHECK(m_string_to_enum.insert_impl(str.c_str(), val.first).second,
                      "m_string_to_enum.insert(str.c_str(), val.first).second", TDB_FSA_MODULE_TAG, "h/tdb_fsa_sys");
            if (val.first == m_def_enum)
                MSG_CHECK(m_def_string == val.second, "m_def_string == val.second", TDB_FSA_MODULE_TAG,
                          "h/tdb_fsa_sys");
            if (val.second == m_def_string)
                MSG_CHECK(m_def_enum == val.first, "m_def_enum == val.first", TDB_FSA_MODULE_TAG, "h/tdb_fsa_sys");
        }
    }
    TDB_FSA(const TDB_FSA&) = delete;
    TDB_FSA& operator=(const TDB_FSA&) = delete;

    // The value of `name`, or the invalid value when the name is not in the table.
    E lookup_enum(const char* name) const {
        if (name == nullptr) return m_def_enum;
        const auto it = m_string_to_enum.find(name);
        return it == m_string_to_enum.end() ? m_def_enum : it->second;
    }
    // The name of `value`, or the invalid name when the value is not in the table.
    const char* lookup_string(E value) const { return lookup_text(value).c_str(); }
    // The same name as the table's own text, valid for the table's life.
    const std::string& lookup_text(E value) const {
        const auto it = m_enum_to_string.find(value);
        return it == m_enum_to_string.end() ? m_def_string : it->second;
    }

  private:
    // Sizes a table for n pairs at once when they would pass its growth limit.
    template <typename TABLE>
    static void reserve(TABLE& table, std::size_t n) {
        if (n <= table.grow_limit()) return;
        const std::uint64_t wanted = (static_cast<std::uint64_t>(n) * 5u + 3u) / 4u;
        table.resize_hash(ktl_hash_lite_get_next_prime(static_cast<unsigned>(wanted)));
    }

    KTL_HASH_LITE<const char*, E, KTL_CSTR_OPS> m_string_to_enum;
    KTL_HASH_LITE<E, std::string> m_enum_to_string;
    E m_def_enum;
    std::string m_def_string;
};

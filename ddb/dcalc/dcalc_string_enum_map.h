// DCALC_STRING_ENUM_MAP: a growable two-way map between integers and names.
//
// Model
// -----
// Pairs (value, name) in insertion order, with a hash table each way. Values
// are unique and names are unique (exact, case-sensitive); a pair is never
// changed or removed, only the whole map cleared. The map is persisted with
// the model that owns it (m_strings, m_enums, m_enum_to_string_hash,
// m_string_to_enum_hash, in this order).
//
//     DCALC_STRING_ENUM_MAP speeds;
//     speeds.add(5, "fast");
//     speeds.add(2, "slow");
//     speeds.get_enum("slow");                    // 2; an unknown name is an internal error
//     DCALC_STRING_ENUM_MAP picked;
//     speeds.filter("F*", picked);                // glob, case folded: picked holds (5, "fast")
//
// `filter` adds the matching pairs in the iteration order of the value table,
// so the target's insertion order (and its `get_default`, the value added
// last) follows that order. Lookups of names allocate nothing.
//
// Failures are internal errors of module "DCALC": a repeated value
// ("!exists(e)") or name ("!exists(string)"), an unknown value ("exists(e)")
// and an unknown name ("invalid enum", after "enum <name> is not valid" on
// standard output). No lock: a map is changed only while its owner is built
// or loaded.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ddb/dcalc/dcalc_fwd.h"
#include "ktl/ktl_hash_lite_sys.h"
#include "platform/pdb/pdb_fwd.h"

class DCALC_STRING_ENUM_MAP {
  public:
    DCALC_STRING_ENUM_MAP() = default;

    void add(int e, const std::string& string);
    // Adds every pair whose name matches the glob pattern, without regard to
    // case, to `target`; true when at least one matched.
    bool filter(const char* pattern, DCALC_STRING_ENUM_MAP& target) const;
    // Each name, in insertion order, as one line of standard output.
    void print() const;

    const std::string& get_string(int e) const;
    int get_enum(std::string_view string) const;
    bool exists(std::string_view string) const {
        return m_string_to_enum_hash.find_as(string) != m_string_to_enum_hash.end();
    }
    bool exists(const char* string) const { return exists(std::string_view(string)); }
    bool exists(const std::string& string) const { return exists(std::string_view(string)); }
    bool exists(int e) const { return m_enum_to_string_hash.contains(e); }

    const std::vector<std::string>& get_strings() const { return m_strings; }
    const std::vector<int>& get_enums() const { return m_enums; }
    // The value added last; the map must not be empty.
    int get_default() const { return m_enums.back(); }
    int get_enum_at_index(int index) const { return m_enums[index]; }
    const std::string& get_string_at_index(int index) const { return m_strings[index]; }
    int size() const { return static_cast<int>(m_enums.size()); }
    // Removes every pair; both tables go back to their initial size.
    void clear();

    // Stored form: the four members in order.
    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<DCALC_STRING_ENUM_MAP> s_thunk;

  private:
    std::vector<std::string> m_strings;
    std::vector<int> m_enums;
    KTL_HASH_LITE<int, std::string> m_enum_to_string_hash;
    KTL_HASH_LITE<std::string, int> m_string_to_enum_hash;
};

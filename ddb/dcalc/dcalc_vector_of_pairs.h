// DCALC_VECTOR_OF_PAIRS<K, V>: a small ordered table of (key, value) pairs
// searched linearly, for the attribute catalogues of a module's timing arcs
// (a few attributes per cell, where a hash table costs more than it saves).
// Appending does not check for duplicates; a lookup finds the first pair with
// the key.
#pragma once

#include <utility>
#include <vector>

#include "platform/msg/msg_internal_error.h"
#include "platform/pdb/pdb_fwd.h"

template <typename K, typename V>
class DCALC_VECTOR_OF_PAIRS {
  public:
    using value_type = std::pair<K, V>;
    using const_iterator = typename std::vector<value_type>::const_iterator;
    using iterator = typename std::vector<value_type>::iterator;

    const_iterator begin() const { return m_pairs.begin(); }
    const_iterator end() const { return m_pairs.end(); }
    // Values may change in place; the keys and their order stay.
    iterator begin() { return m_pairs.begin(); }
    iterator end() { return m_pairs.end(); }
    std::size_t size() const { return m_pairs.size(); }
    bool empty() const { return m_pairs.empty(); }

    void push_back(const K& key, const V& value) { m_pairs.emplace_back(key, value); }

    // The first pair with the key, or end().
    const_iterator find(const K& key) const {
        for (auto it = m_pairs.begin(); it != m_pairs.end(); ++it) {
            if (it->first == key) return it;
        }
        return m_pairs.end();
    }

    // The value of a key that must be present.
    const V& at(const K& key) const {
        const_iterator it = find(key);
        if (it == m_pairs.end()) {
            MSG_INTERNAL_ERROR::report("ENTRY DOES NOT EXIST IN THE PAIR VECTOR", "DCALC",
                                       "ddb/dcalc/dcalc_bcm_timing_common", __LINE__);
        }
        return it->second;
    }

    // Stored form: an object holding the pairs as one vector (member
    // "m_vec"), each pair a group of its two values.
    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<DCALC_VECTOR_OF_PAIRS> s_thunk;

  private:
    std::vector<value_type> m_pairs;
};

// KSYM_PROPERTY_TABLE: a small table of symbol-valued properties keyed by
// symbol, such as the unique id of a configuration block or the setting a
// translator chose for one atom port.
//
// A table is made by create() and owned by its caller, who deletes it
// through the virtual destructor. Setting a key again overwrites its value.
//
//     std::unique_ptr<KSYM_PROPERTY_TABLE> table(KSYM_PROPERTY_TABLE::create());
//     table->set_symbol_value(key, value);
//     if (table->has_value(key)) use(table->get_symbol_value(key));
//     std::vector<KSYM> keys;
//     table->get_keys(KSYM_PROPERTY_TABLE::SYMBOL_VALUES, keys);   // ascending ids
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "platform/ksym/ksym.h"

class KSYM_PROPERTY_TABLE {
  public:
    // The key-listing selector of the symbol-valued properties.
    static constexpr unsigned SYMBOL_VALUES = 4;

    // A new empty table; the caller owns it.
    static KSYM_PROPERTY_TABLE* create();
    virtual ~KSYM_PROPERTY_TABLE() = default;

    void set_symbol_value(KSYM key, KSYM value) { m_symbols[key] = value; }
    bool has_value(KSYM key) const { return m_symbols.find(key) != m_symbols.end(); }
    // The value of `key`; the null symbol when the key has none.
    KSYM get_symbol_value(KSYM key) const {
        auto it = m_symbols.find(key);
        return it == m_symbols.end() ? KSYM::NULL_VALUE : it->second;
    }
    bool erase(KSYM key) { return m_symbols.erase(key) != 0; }
    std::size_t size() const { return m_symbols.size(); }

    // Appends the keys of the properties that `selector` names, in ascending
    // id order: SYMBOL_VALUES lists the symbol-valued ones; every other
    // selector lists nothing (no other kind is held).
    void get_keys(unsigned selector, std::vector<KSYM>& keys) const;

  protected:
    KSYM_PROPERTY_TABLE() = default;

  private:
    std::map<KSYM, KSYM> m_symbols;
};

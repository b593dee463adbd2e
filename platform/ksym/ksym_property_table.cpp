// Symbol-valued property tables (see ksym_property_table.h).
#include "platform/ksym/ksym_property_table.h"

KSYM_PROPERTY_TABLE* KSYM_PROPERTY_TABLE::create() { return new KSYM_PROPERTY_TABLE(); }

void KSYM_PROPERTY_TABLE::get_keys(unsigned selector, std::vector<KSYM>& keys) const {
    if (selector != SYMBOL_VALUES) return;
    // The map orders its keys by id, hence the ascending order; entries already in the vector stay
    // in front.
    for (const auto& entry : m_symbols) keys.push_back(entry.first);
}

// The symbol tables of the device enumerations, built once from the .def
// tables and interned when the library is loaded.
#include "platform/dev/dsym.h"

#include "platform/dev/dev_atom_tables.h"
#include "platform/dev/dev_name_rows.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace {

// One enumeration: symbols by value (dense, null where a value is no
// enumerator) and values by symbol id.
class DSYM_TABLE {
  public:
    template <std::size_t N>
    DSYM_TABLE(KSYM_NAMESPACE_ENUM ns, const DEV_NAME_ROW (&rows)[N]) {
        const KSYM ns_sym = KSYM::from_id(static_cast<std::uint32_t>(ns));
        int max_value = -1;
        for (const DEV_NAME_ROW& row : rows) max_value = row.value > max_value ? row.value : max_value;
        m_by_value.resize(static_cast<std::size_t>(max_value + 1));
        for (const DEV_NAME_ROW& row : rows) {
            const KSYM sym = KSYM::use(ns_sym, row.text);
            m_by_value[static_cast<std::size_t>(row.value)] = sym;
            m_by_symbol.emplace(sym.get_id(), row.value);
        }
    }

    KSYM to_symbol(int value) const {
        if (value < 0 || static_cast<std::size_t>(value) >= m_by_value.size()) return KSYM::NULL_VALUE;
        return m_by_value[static_cast<std::size_t>(value)];
    }

    bool to_value(KSYM sym, int* value) const {
        if (sym.is_null()) return false;
        const auto it = m_by_symbol.find(sym.get_id());
        if (it == m_by_symbol.end()) return false;
        *value = it->second;
        return true;
    }

  private:
    std::vector<KSYM> m_by_value;
    std::unordered_map<std::uint32_t, int> m_by_symbol;
};

struct DSYM_TABLES {
    DSYM_TABLE input{KSYM_NAMESPACE_DB_INPUT_PORT_TYPE, dev_input_port_type_rows};
    DSYM_TABLE output{KSYM_NAMESPACE_DB_OUTPUT_PORT_TYPE, dev_output_port_type_rows};
    DSYM_TABLE atom_type{KSYM_NAMESPACE_CDB_ATOM_TYPE, dev_atom_type_rows};
    DSYM_TABLE basic_type{KSYM_NAMESPACE_CDB_ATOM_BASIC_TYPE, dev_atom_basic_type_rows};
    DSYM_TABLE element{KSYM_NAMESPACE_DEV_LOCATION_ELEMENT, dev_element_rows};
};

// Built on first use (from a static initialiser at the latest) and never
// destroyed: static destructors of other libraries may still convert.
const DSYM_TABLES& tables() {
    static const DSYM_TABLES* s_tables = new DSYM_TABLES();
    return *s_tables;
}

const DSYM_TABLE* table_of(KSYM_NAMESPACE_ENUM ns) {
    const DSYM_TABLES& t = tables();
    switch (ns) {
        case KSYM_NAMESPACE_DB_INPUT_PORT_TYPE:
            return &t.input;
        case KSYM_NAMESPACE_DB_OUTPUT_PORT_TYPE:
            return &t.output;
        case KSYM_NAMESPACE_CDB_ATOM_TYPE:
            return &t.atom_type;
        case KSYM_NAMESPACE_CDB_ATOM_BASIC_TYPE:
            return &t.basic_type;
        case KSYM_NAMESPACE_DEV_LOCATION_ELEMENT:
            return &t.element;
        default:
            return nullptr;
    }
}

// Intern every enumerator's symbol when the library is loaded.
[[maybe_unused]] const bool s_interned_at_load = (tables(), true);

}  // namespace

KSYM dsym_value_to_symbol(KSYM_NAMESPACE_ENUM ns, int value) {
    const DSYM_TABLE* table = table_of(ns);
    return table != nullptr ? table->to_symbol(value) : KSYM::NULL_VALUE;
}

bool dsym_symbol_to_value(KSYM_NAMESPACE_ENUM ns, KSYM sym, int* value) {
    const DSYM_TABLE* table = table_of(ns);
    return table != nullptr && value != nullptr && table->to_value(sym, value);
}

template <>
const std::vector<CDB_ATOM_TYPE>& dsym_get_enums<CDB_ATOM_TYPE>() {
    return dev_get_atom_types();
}

// Device symbols: the symbol form of the device database's enumerations.
//
// Every enumerator of DB_INPUT_PORT_TYPE, DB_OUTPUT_PORT_TYPE, CDB_ATOM_TYPE,
// CDB_ATOM_BASIC_TYPE and DEV_ELEMENT_ENUM is interned, when the library is
// loaded, as a symbol of that enumeration's predefined namespace (input port
// types 8, output port types 9, atom types 10, basic atom types 11, location
// elements 12). The symbol's text is the enumerator's text of its table
// ("DB_IPORT_DATAA", "DB_OPORT_COMBOUT", "WYVERNEL_FF", "LCELL_COMB", "FF").
// The conversions go both ways:
//
//     KSYM_SCOPED_SYMBOL<DB_INPUT_PORT_TYPE_NAMESPACE> s = dsym_enum_to_symbol(DB_DATA_A);
//     boost::optional<DB_INPUT_PORT_TYPE> t = dsym_symbol_to_enum(s);     // DB_DATA_A
//     boost::optional<CDB_ATOM_TYPE> a = dsym_symbol_to_enum<CDB_ATOM_TYPE>(some_ksym);
//     if (!a) ...                                                         // names no atom type
//
// - A value that is no enumerator converts to the null symbol; a symbol that
//   names no enumerator of the asked enumeration (another namespace's, a name
//   interned later, the null symbol) converts to no value. Reading an empty
//   optional is the caller's error; the system's code checks first and reports
//   "this->is_initialized()".
// - The largest enumerators mean "none" and have symbols of their own, so a
//   terminal made with "no port type" still has a symbol.
// - The symbol namespaces are not finalized: other code may intern further
//   names there (they simply name no enumerator).
//
// All functions are thread-safe; the tables are built once, before first use.
#pragma once

#include <vector>

#include <boost/optional.hpp>

#include "platform/dev/dev_fwd.h"
#include "platform/ksym/ksym.h"

// The symbol namespace of each enumeration that has symbols.
template <typename E>
struct DSYM_ENUM_TRAITS;
template <>
struct DSYM_ENUM_TRAITS<DB_INPUT_PORT_TYPE> {
    using NAMESPACE = DB_INPUT_PORT_TYPE_NAMESPACE;
};
template <>
struct DSYM_ENUM_TRAITS<DB_OUTPUT_PORT_TYPE> {
    using NAMESPACE = DB_OUTPUT_PORT_TYPE_NAMESPACE;
};
template <>
struct DSYM_ENUM_TRAITS<CDB_ATOM_TYPE> {
    using NAMESPACE = CDB_ATOM_TYPE_NAMESPACE;
};
template <>
struct DSYM_ENUM_TRAITS<CDB_ATOM_BASIC_TYPE> {
    using NAMESPACE = CDB_ATOM_BASIC_TYPE_NAMESPACE;
};
template <>
struct DSYM_ENUM_TRAITS<DEV_ELEMENT_ENUM> {
    using NAMESPACE = DEV_LOCATION_ELEMENT_NAMESPACE;
};

// The untyped lookups under the templates: the symbol of `value` in the table
// of namespace `ns` (null when `value` is no enumerator), and the value of
// `sym` (false when it names no enumerator of that table).
KSYM dsym_value_to_symbol(KSYM_NAMESPACE_ENUM ns, int value);
bool dsym_symbol_to_value(KSYM_NAMESPACE_ENUM ns, KSYM sym, int* value);

template <typename E>
KSYM_SCOPED_SYMBOL<typename DSYM_ENUM_TRAITS<E>::NAMESPACE> dsym_enum_to_symbol(E value) {
    using NS = typename DSYM_ENUM_TRAITS<E>::NAMESPACE;
    return KSYM_SCOPED_SYMBOL<NS>(dsym_value_to_symbol(NS::value, static_cast<int>(value)));
}

template <typename E>
boost::optional<E> dsym_symbol_to_enum(KSYM sym) {
    int value = 0;
    if (!dsym_symbol_to_value(DSYM_ENUM_TRAITS<E>::NAMESPACE::value, sym, &value)) return boost::none;
    return static_cast<E>(value);
}

// The forms that take the enumeration from the scoped symbol's namespace.
inline boost::optional<DB_INPUT_PORT_TYPE> dsym_symbol_to_enum(KSYM_SCOPED_SYMBOL<DB_INPUT_PORT_TYPE_NAMESPACE> sym) {
    return dsym_symbol_to_enum<DB_INPUT_PORT_TYPE>(sym.get_symbol());
}
inline boost::optional<DB_OUTPUT_PORT_TYPE> dsym_symbol_to_enum(KSYM_SCOPED_SYMBOL<DB_OUTPUT_PORT_TYPE_NAMESPACE> sym) {
    return dsym_symbol_to_enum<DB_OUTPUT_PORT_TYPE>(sym.get_symbol());
}
inline boost::optional<CDB_ATOM_TYPE> dsym_symbol_to_enum(KSYM_SCOPED_SYMBOL<CDB_ATOM_TYPE_NAMESPACE> sym) {
    return dsym_symbol_to_enum<CDB_ATOM_TYPE>(sym.get_symbol());
}
inline boost::optional<CDB_ATOM_BASIC_TYPE> dsym_symbol_to_enum(KSYM_SCOPED_SYMBOL<CDB_ATOM_BASIC_TYPE_NAMESPACE> sym) {
    return dsym_symbol_to_enum<CDB_ATOM_BASIC_TYPE>(sym.get_symbol());
}
inline boost::optional<DEV_ELEMENT_ENUM> dsym_symbol_to_enum(KSYM_SCOPED_SYMBOL<DEV_LOCATION_ELEMENT_NAMESPACE> sym) {
    return dsym_symbol_to_enum<DEV_ELEMENT_ENUM>(sym.get_symbol());
}

// The largest enumerator of a port-type enumeration: no port type, no usage.
template <typename E>
constexpr E dsym_get_max_enum();
template <>
constexpr DB_INPUT_PORT_TYPE dsym_get_max_enum<DB_INPUT_PORT_TYPE>() {
    return DB_MAX_INPUT_PORT_TYPE;
}
template <>
constexpr DB_OUTPUT_PORT_TYPE dsym_get_max_enum<DB_OUTPUT_PORT_TYPE>() {
    return DB_MAX_OUTPUT_PORT_TYPE;
}

// No atom type, no basic type, no WYSIWYG type.
constexpr CDB_ATOM_TYPE dsym_get_max_cdb_atom_type() { return CDB_ATOM_MAX_ENUM; }
constexpr CDB_ATOM_BASIC_TYPE dsym_get_max_cdb_atom_basic_type() { return CDB_ATOM_BASIC_MAX_ENUM; }
constexpr CDB_WYSIWYG_TYPE dsym_get_max_cdb_wysiwyg_type() { return CDB_WYSIWYG_MAX_ENUM; }

// Every enumerator of an enumeration, in the order of its table (the "none"
// enumerator included). Only atom types have the range.
template <typename E>
const std::vector<E>& dsym_get_enums();
template <>
const std::vector<CDB_ATOM_TYPE>& dsym_get_enums<CDB_ATOM_TYPE>();

// The generic placement element kind, one past the last real kind: the
// default element of atoms without a device-specific placement (blackboxes,
// boundary ports), and the bound of the valid kinds.
constexpr DEV_ELEMENT_ENUM dsym_get_generic_dev_element_enum() { return DEV_ELEMENT_GENERIC; }
// The largest value an element kind can hold (all ones); no kind has it, and
// code that reads kinds from outside data treats it as "no kind".
constexpr DEV_ELEMENT_ENUM dsym_get_max_dev_element_enum() { return static_cast<DEV_ELEMENT_ENUM>(0xFFFFu); }
// Every real element kind (1 .. DEV_ELEMENT_GENERIC - 1), in value order.
const std::vector<DEV_ELEMENT_ENUM>& dsym_get_dev_element_enums();

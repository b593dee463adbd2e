// The atom-definition catalogue: the definitions of the pure dynamic atom types.
//
// A pure dynamic atom type has no atom class of its own: the generic dynamic
// atom takes its ports, its virtual marks and its basic type from the type's
// definition. A definition (CDB_ATOM_DEFINITION) names its atom type, says
// whether atoms of the type are virtual, and lists its input and output port
// definitions (CDB_ATOM_DEFINITION_PORTS); each port definition
// (CDB_ATOM_PORT_DEFINITION) has the port's symbol, its WYSIWYG name and a
// virtual mark, which makes the terminals of that port virtual.
//
//     const CDB_ATOM_DEFINITIONS& defs = CDB_ATOM_DEFINITIONS::get_instance();
//     auto type_sym = dsym_enum_to_symbol(CDB_ATOM_GENERIC_DYNAMIC_MACRO_ENUM);
//     if (defs.is_pure_dynamic(type_sym)) {
//         const CDB_ATOM_DEFINITION* def = defs.get_definition(type_sym);
//         const CDB_ATOM_PORT_DEFINITION* port =
//             def->get_port_definitions()->find_input_port(dsym_enum_to_symbol(DB_IPORT_ENA));
//         bool is_virtual = port != nullptr && port->get_is_virtual();      // true
//         const char* wys = port->get_wys_name().cname();                  // "ena"
//     }
//
// The catalogue is built once from the device tables and never changes; the
// objects it hands out live until the process ends. Atom types that are not
// pure dynamic have no definition (get_definition answers null).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/dev/dev_fwd.h"
#include "platform/ksym/ksym.h"

class CDB_ATOM_PORT_DEFINITION {
  public:
    CDB_ATOM_PORT_DEFINITION(KSYM name, KSYM wys_name, bool is_virtual)
        : m_name(name), m_wys_name(wys_name), m_is_virtual(is_virtual) {}

    // The port's symbol (of the input or output port-type namespace).
    KSYM get_name() const { return m_name; }
    // The port's WYSIWYG name; its text is the name a netlist writes.
    KSYM get_wys_name() const { return m_wys_name; }
    // The virtual mark: terminals of this port are virtual.
    bool get_is_virtual() const { return m_is_virtual; }

  private:
    KSYM m_name;
    KSYM m_wys_name;
    bool m_is_virtual;
};

class CDB_ATOM_DEFINITION_PORTS {
  public:
    const std::vector<CDB_ATOM_PORT_DEFINITION>& get_input_ports() const { return m_input_ports; }
    const std::vector<CDB_ATOM_PORT_DEFINITION>& get_output_ports() const { return m_output_ports; }

    // The definition of the port with that symbol; null when the type has none.
    const CDB_ATOM_PORT_DEFINITION* find_input_port(KSYM port) const;
    const CDB_ATOM_PORT_DEFINITION* find_output_port(KSYM port) const;

  private:
    friend class CDB_ATOM_DEFINITIONS;
    std::vector<CDB_ATOM_PORT_DEFINITION> m_input_ports;
    std::vector<CDB_ATOM_PORT_DEFINITION> m_output_ports;
};

// A parameter of an atom definition: the name the definition lists it under
// (its WYSIWYG name), its data kind and its data record, whose symbol is the
// parameter's name in the generic parameter accessor's namespace (CGA_PARAM).
//
//   kind 0 bit vector, 1 enum, 2 bool, 3 unsigned, 4 integer, 5 string, 6 time
class CDB_ATOM_DEFINITION_PARAM_DATA {
  public:
    CDB_ATOM_DEFINITION_PARAM_DATA() = default;
    explicit CDB_ATOM_DEFINITION_PARAM_DATA(KSYM symbol) : m_symbol(symbol) {}
    KSYM get_symbol() const { return m_symbol; }

  private:
    KSYM m_symbol;
};

class CDB_ATOM_DEFINITION_PARAM {
  public:
    enum DATA_KIND : int { BITVEC = 0, ENUM = 1, BOOL = 2, UINT = 3, INT = 4, STRING = 5, TIME = 6 };

    CDB_ATOM_DEFINITION_PARAM(std::string name, int data_kind, CDB_ATOM_DEFINITION_PARAM_DATA data)
        : m_name(std::move(name)), m_data_kind(data_kind), m_data(data) {}

    const std::string& get_name() const { return m_name; }
    // The data kind; a loaded definition may carry a kind outside 0 .. 6.
    int get_data_kind() const { return m_data_kind; }
    const CDB_ATOM_DEFINITION_PARAM_DATA& get_data() const { return m_data; }

  private:
    std::string m_name;
    int m_data_kind;
    CDB_ATOM_DEFINITION_PARAM_DATA m_data;
};

class CDB_ATOM_DEFINITION {
  public:
    // The atom type's symbol.
    KSYM_SCOPED_SYMBOL<CDB_ATOM_TYPE_NAMESPACE> get_name() const { return m_name; }
    // The symbol of the type's basic type.
    KSYM_SCOPED_SYMBOL<CDB_ATOM_BASIC_TYPE_NAMESPACE> get_basic_type() const { return m_basic_type; }
    // Whether atoms of the type are virtual.
    bool get_is_virtual() const { return m_is_virtual; }
    // The port definitions; never null for a definition of the catalogue.
    const CDB_ATOM_DEFINITION_PORTS* get_port_definitions() const { return &m_ports; }
    // The parameters in definition order (none for the device tables' definitions).
    const std::vector<CDB_ATOM_DEFINITION_PARAM>& get_param_definitions() const { return m_params; }
    // Appends a parameter (a program that loads a family's definitions, tests).
    void add_param_definition(CDB_ATOM_DEFINITION_PARAM param) { m_params.push_back(std::move(param)); }

  private:
    friend class CDB_ATOM_DEFINITIONS;
    KSYM_SCOPED_SYMBOL<CDB_ATOM_TYPE_NAMESPACE> m_name;
    KSYM_SCOPED_SYMBOL<CDB_ATOM_BASIC_TYPE_NAMESPACE> m_basic_type;
    bool m_is_virtual = false;
    CDB_ATOM_DEFINITION_PORTS m_ports;
    std::vector<CDB_ATOM_DEFINITION_PARAM> m_params;
};

class CDB_ATOM_DEFINITIONS {
  public:
    // The process-wide catalogue.
    static const CDB_ATOM_DEFINITIONS& get_instance();

    // Whether the atom type (by its symbol) is pure dynamic.
    bool is_pure_dynamic(KSYM atom_type) const;
    // The definition of a pure dynamic type; null for any other symbol.
    const CDB_ATOM_DEFINITION* get_definition(KSYM atom_type) const;
    // The basic type of an atom type, as its symbol; null for a symbol that
    // names no atom type.
    KSYM_SCOPED_SYMBOL<CDB_ATOM_BASIC_TYPE_NAMESPACE> get_basic_type_for_atom_type(KSYM atom_type) const;

    // Families that support a pure dynamic type. The device tables give a
    // type no family; a program that loads a family's atom definitions
    // registers the family (for one part, or for every part with
    // DEV_PART_INVALID). Removing undoes one registration.
    static void add_family_support(KSYM atom_type, DEV_FAMILY_ENUM family, DEV_PART_ENUM part);
    static void remove_family_support(KSYM atom_type, DEV_FAMILY_ENUM family, DEV_PART_ENUM part);
    // Whether a registration covers the pure dynamic type in the family and part.
    bool is_supported_atom_type_for_family(KSYM_SCOPED_SYMBOL<CDB_ATOM_TYPE_NAMESPACE> atom_type,
                                           DEV_FAMILY_ENUM family, DEV_PART_ENUM part) const;
    // The first pure dynamic type (in table order) of the basic type that the
    // family and part support; the null symbol when there is none.
    KSYM_SCOPED_SYMBOL<CDB_ATOM_TYPE_NAMESPACE> get_atom_type_for_basic_type_and_family(
        KSYM_SCOPED_SYMBOL<CDB_ATOM_BASIC_TYPE_NAMESPACE> basic_type, DEV_FAMILY_ENUM family, DEV_PART_ENUM part) const;

    CDB_ATOM_DEFINITIONS(const CDB_ATOM_DEFINITIONS&) = delete;
    CDB_ATOM_DEFINITIONS& operator=(const CDB_ATOM_DEFINITIONS&) = delete;

  private:
    CDB_ATOM_DEFINITIONS();
    std::vector<CDB_ATOM_DEFINITION> m_definitions;
};

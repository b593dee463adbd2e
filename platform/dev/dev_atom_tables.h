// The per-atom-type records that the atom database view, the atom-definition
// catalogue and the database translator answer from. Internal to the device
// database: other code asks through those services.
//
// One record per atom type: its text, basic type, WYSIWYG type, whether it is a
// periphery type and whether it is pure dynamic, and for each direction its
// port table (the order of every port type, the port type of every order, the
// WYSIWYG port names, the number of ordered slots). A value that is no atom
// type gets an empty record (unknown, no ports). Records are built once, on
// first use, and never change.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/dev/dev_fwd.h"

// One row of dev_atom_ports.def.
struct DEV_ATOM_PORT_ROW {
    CDB_ATOM_TYPE m_atom_type;
    bool m_is_input;
    std::int32_t m_port_type;
    bool m_ordered;
    const char* m_wysiwyg_name;
    bool m_is_virtual;
};

// The ports of one direction of one atom type.
struct DEV_ATOM_PORT_TABLE {
    std::vector<std::int32_t> m_order_by_port;  // indexed by port type; -1: not a port of the type
    std::vector<std::int32_t> m_port_by_order;  // indexed by order
    std::vector<const char*> m_name_by_port;    // indexed by port type; null: not a port of the type
    unsigned m_num_ordered = 0;                 // the orders below this are ordered slots

    // -1 when `port_type` is not a port of the type.
    std::int32_t order_of(std::int32_t port_type) const {
        if (port_type < 0 || static_cast<std::size_t>(port_type) >= m_order_by_port.size()) return -1;
        return m_order_by_port[static_cast<std::size_t>(port_type)];
    }
    // `none` when `order` is no order of the type.
    std::int32_t port_of(std::int32_t order, std::int32_t none) const {
        if (order < 0 || static_cast<std::size_t>(order) >= m_port_by_order.size()) return none;
        return m_port_by_order[static_cast<std::size_t>(order)];
    }
    // "" when `port_type` is not a port of the type.
    const char* name_of(std::int32_t port_type) const {
        if (port_type < 0 || static_cast<std::size_t>(port_type) >= m_name_by_port.size()) return "";
        const char* name = m_name_by_port[static_cast<std::size_t>(port_type)];
        return name != nullptr ? name : "";
    }
};

struct DEV_ATOM_TYPE_INFO {
    bool m_known = false;
    const char* m_text = "";
    CDB_ATOM_BASIC_TYPE m_basic_type = CDB_ATOM_BASIC_MAX_ENUM;
    CDB_WYSIWYG_TYPE m_wysiwyg_type = CDB_WYSIWYG_MAX_ENUM;
    bool m_peripheral = false;
    bool m_pure_dynamic = false;
    DEV_ATOM_PORT_TABLE m_inputs;
    DEV_ATOM_PORT_TABLE m_outputs;
};

// The record of `type`; the empty record for a value that is no atom type.
__attribute__((visibility("hidden"))) const DEV_ATOM_TYPE_INFO& dev_get_atom_type_info(CDB_ATOM_TYPE type);
// The atom types of the table, in table order.
__attribute__((visibility("hidden"))) const std::vector<CDB_ATOM_TYPE>& dev_get_atom_types();
// All rows of dev_atom_ports.def, in table order.
__attribute__((visibility("hidden"))) const std::vector<DEV_ATOM_PORT_ROW>& dev_get_atom_port_rows();

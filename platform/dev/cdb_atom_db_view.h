// The atom database view: per-atom-type port tables and type properties.
//
// An atom type has a fixed set of input and output ports. Each port has an
// order: the ORDERED ports of a direction have the orders 0 .. n-1, which are
// the ordered (fixed-position) terminal slots of every atom of that type; the
// other ports of the type (buses, hierarchy-atom ports) have orders from n on
// and live in an atom's unordered slots. A port type that the atom type does
// not have has the illegal order (cdb_atom_db_port_order_is_legal is false).
// Orders are fixed for the process.
//
//     CDB_ATOM_DB_CDB_VIEW_PORT_TABLE table(CDB_ATOM_WYVERNEL_FF_ENUM);
//     int order = table.get_iport_order(DB_IPORT_DATAIN);           // 1
//     if (!cdb_atom_db_port_order_is_legal(order)) ...               // not a port of the type
//     DB_INPUT_PORT_TYPE t = table.get_iport_type(0);                 // DB_IPORT_CLK
//     const char* name = table.get_iport_name(DB_IPORT_DATAIN);      // "d"
//     unsigned slots = table.get_num_ordered_iports();               // 5
//
// A table is a pointer to the type's built-in record, so making one for every
// query costs one lookup; it may be copied freely. A value that is no atom
// type (the "no atom type" value included) has a table without ports.
#pragma once

#include <cstdint>

#include "platform/dev/dev_fwd.h"

struct DEV_ATOM_TYPE_INFO;

// The order of a port type that the atom type does not have.
inline constexpr int CDB_ATOM_DB_ILLEGAL_PORT_ORDER = -1;

// Whether `order` is the order of a real port (ordered or unordered).
constexpr bool cdb_atom_db_port_order_is_legal(int order) { return order >= 0; }

class CDB_ATOM_DB_CDB_VIEW_PORT_TABLE {
  public:
    explicit CDB_ATOM_DB_CDB_VIEW_PORT_TABLE(CDB_ATOM_TYPE atom_type);

    CDB_ATOM_TYPE get_atom_type() const { return m_atom_type; }

    // The order of a port type; CDB_ATOM_DB_ILLEGAL_PORT_ORDER when the type has no such port.
    int get_iport_order(DB_INPUT_PORT_TYPE port_type) const;
    int get_oport_order(DB_OUTPUT_PORT_TYPE port_type) const;

    // The port type of an order; the "no port type" value for an illegal order.
    DB_INPUT_PORT_TYPE get_iport_type(int order) const;
    DB_OUTPUT_PORT_TYPE get_oport_type(int order) const;

    // The WYSIWYG name of a port ("dataa", "q"); "" for a port the type does not have.
    // The text is static.
    const char* get_iport_name(DB_INPUT_PORT_TYPE port_type) const;
    const char* get_oport_name(DB_OUTPUT_PORT_TYPE port_type) const;

    // The number of ordered slots (orders below it are ordered), and of all ports.
    unsigned get_num_ordered_iports() const;
    unsigned get_num_ordered_oports() const;
    unsigned get_num_iports() const;
    unsigned get_num_oports() const;

  private:
    CDB_ATOM_TYPE m_atom_type;
    const DEV_ATOM_TYPE_INFO* m_info;
};

// Properties of atom types.
class CDB_ATOM_DB_CDB_VIEW {
  public:
    // Whether atoms of the type sit in the device periphery (the I/O cells).
    static bool atom_type_is_peripheral(CDB_ATOM_TYPE atom_type);
    // The basic type; the "no basic type" value for a value that is no atom type.
    static CDB_ATOM_BASIC_TYPE get_atom_basic_type(CDB_ATOM_TYPE atom_type);
};

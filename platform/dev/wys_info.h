// WYSIWYG type information: the names of the primitives a source netlist
// instantiates.
//
//     const char* name = WYS_INFO::get_string_name(CDB_WYSIWYG_JADEON_LCELL_COMB_ENUM, DEV_PHYS_IMPL_DEFAULT);
//     // "jadeon_lcell_comb"
//
// The name is the WYSIWYG table's text in lower case; every physical
// implementation has the same names. A value that is no WYSIWYG type answers
// "". The texts are static.
//
// The input-port map value of a WYSIWYG type's port tells how wide the port
// is: 0 when the type has no such port, 1 for a single-bit port (an ordered
// slot of the atom type's port table) and more than 1 for a bus (an
// unordered port). The synthetic tables keep no bus widths: every bus port
// reads as 32 bits wide.
//
//     WYS_INFO::get_input_port_map_value(CDB_WYSIWYG_WYVERNEL_RAM_BLOCK_ENUM, DB_IPORT_PORTADATAIN,
//                                        DEV_PHYS_IMPL_DEFAULT).get_width();       // 32
//
// The port map of a WYSIWYG type answers what a port name of the primitive
// (the WYSIWYG port names of the atom type's port table, in any case) stands
// for in one direction: a port of the atom (kind WYS_PORT_MAP_PORT, with its
// port type), the atom itself (WYS_PORT_MAP_ATOM: a name of the primitive
// that no terminal carries, such as an output pin's "pad"), or nothing
// (WYS_PORT_MAP_NONE).
//
//     WYS_INFO::get_port_map_value("Q", CDB_WYSIWYG_WYVERNEL_FF_ENUM, CDB_PORT_OUTPUT,
//                                  DEV_PHYS_IMPL_DEFAULT).get_output_port_type();    // DB_OPORT_REGOUT
//
// The whole port map of a WYSIWYG type lists every port of its atom type's
// port table, inputs first, each in table order: the port type, the
// direction (WYS_PORT_MAP_DIRECTION_INPUT or _OUTPUT) and the width (as
// above: 1 for an ordered port, 32 for a bus).
//
//     const WYS_PORT_MAP_ENTRY* map = WYS_INFO::get_port_map(type, impl);
//     for (std::size_t i = 0; i < WYS_INFO::get_port_map_size(type, impl); ++i) ...
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/dev/dev_fwd.h"

// The port-map entry of one port of a WYSIWYG type: its width (above) and
// its name, the WYSIWYG port name of the atom type's port table as the table
// spells it ("" when the type has no such port).
class WYS_INPUT_PORT_MAP_VALUE {
  public:
    explicit WYS_INPUT_PORT_MAP_VALUE(unsigned width = 0, const char* name = "") : m_width(width), m_name(name) {}
    unsigned get_width() const { return m_width; }
    const char* get_name() const { return m_name; }

  private:
    unsigned m_width;
    const char* m_name;
};

class WYS_OUTPUT_PORT_MAP_VALUE {
  public:
    explicit WYS_OUTPUT_PORT_MAP_VALUE(unsigned width = 0, const char* name = "") : m_width(width), m_name(name) {}
    unsigned get_width() const { return m_width; }
    const char* get_name() const { return m_name; }

  private:
    unsigned m_width;
    const char* m_name;
};

// Buried port types of atoms (points inside an atom that timing names); the
// synthetic tables define none.
enum DB_BURIED_PORT_TYPE : std::int32_t {
    DB_MAX_BURIED_PORT_TYPE = 0,
};

enum WYS_PORT_MAP_KIND : std::int32_t {
    WYS_PORT_MAP_NONE = 0,
    WYS_PORT_MAP_PORT = 1,
    WYS_PORT_MAP_ATOM = 2,
};

class WYS_PORT_MAP_VALUE {
  public:
    WYS_PORT_MAP_VALUE() = default;
    WYS_PORT_MAP_VALUE(WYS_PORT_MAP_KIND kind, std::int32_t port_type) : m_kind(kind), m_port_type(port_type) {}
    WYS_PORT_MAP_KIND get_kind() const { return m_kind; }
    // The port type of a WYS_PORT_MAP_PORT value of the output direction
    // (-1 for the other kinds).
    DB_OUTPUT_PORT_TYPE get_output_port_type() const { return static_cast<DB_OUTPUT_PORT_TYPE>(m_port_type); }
    DB_INPUT_PORT_TYPE get_input_port_type() const { return static_cast<DB_INPUT_PORT_TYPE>(m_port_type); }

  private:
    WYS_PORT_MAP_KIND m_kind = WYS_PORT_MAP_NONE;
    std::int32_t m_port_type = -1;
};

enum WYS_PORT_MAP_DIRECTION : std::int32_t {
    WYS_PORT_MAP_DIRECTION_INPUT = 0,
    WYS_PORT_MAP_DIRECTION_OUTPUT = 1,
};

struct WYS_PORT_MAP_ENTRY {
    std::int32_t m_port_type;
    WYS_PORT_MAP_DIRECTION m_direction;
    unsigned m_width;
};

class WYS_INFO {
  public:
    // The port map of the type (see above); a type without ports has size 0.
    // The entries are static.
    static const WYS_PORT_MAP_ENTRY* get_port_map(CDB_WYSIWYG_TYPE type, DEV_PHYS_IMPL_ENUM impl);
    static std::size_t get_port_map_size(CDB_WYSIWYG_TYPE type, DEV_PHYS_IMPL_ENUM impl);
    static WYS_PORT_MAP_VALUE get_port_map_value(const std::string& port, CDB_WYSIWYG_TYPE type,
                                                 CDB_PORT_TYPE direction, DEV_PHYS_IMPL_ENUM impl);
    static const char* get_string_name(CDB_WYSIWYG_TYPE type, DEV_PHYS_IMPL_ENUM impl);
    static WYS_INPUT_PORT_MAP_VALUE get_input_port_map_value(CDB_WYSIWYG_TYPE type, DB_INPUT_PORT_TYPE port,
                                                             DEV_PHYS_IMPL_ENUM impl);
    static WYS_OUTPUT_PORT_MAP_VALUE get_output_port_map_value(CDB_WYSIWYG_TYPE type, DB_OUTPUT_PORT_TYPE port,
                                                               DEV_PHYS_IMPL_ENUM impl);
    // The debug names of port types ("DB_IPORT_DATAA"); a buried port type
    // is "BURIED_PORT_<n>". Static texts.
    static const char* get_port_type_debug_string(DB_INPUT_PORT_TYPE port);
    static const char* get_port_type_debug_string(DB_OUTPUT_PORT_TYPE port);
    static const char* get_port_type_debug_string(DB_BURIED_PORT_TYPE port);
};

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
#pragma once

#include "platform/dev/dev_fwd.h"

class WYS_INPUT_PORT_MAP_VALUE {
public:
    explicit WYS_INPUT_PORT_MAP_VALUE(unsigned width = 0) : m_width(width) {}
    unsigned get_width() const { return m_width; }

private:
    unsigned m_width;
};

class WYS_INFO {
public:
    static const char* get_string_name(CDB_WYSIWYG_TYPE type, DEV_PHYS_IMPL_ENUM impl);
    static WYS_INPUT_PORT_MAP_VALUE get_input_port_map_value(CDB_WYSIWYG_TYPE type, DB_INPUT_PORT_TYPE port,
                                                             DEV_PHYS_IMPL_ENUM impl);
};

// The database translator: debug names of the device enumerations and the
// mapping between atom types and WYSIWYG types.
//
// A translator is a small temporary object; make one where it is needed:
//
//     DBS_TRANSLATOR translator;
//     std::printf("%s\n", translator.get_debug_string_name(DB_DATA_A));       // "DB_IPORT_DATAA"
//     std::printf("%s\n", translator.get_debug_string_name(CDB_ATOM_WYVERNEL_FF_ENUM)); // "WYVERNEL_FF"
//     CDB_ATOM_TYPE t = translator.get_atom_type_by_wysiwyg_type(CDB_WYSIWYG_WYVERNEL_FF_ENUM);
//
// Debug names are the enumerators' symbol texts; a value that is no
// enumerator answers "<unknown>". The texts are static. A WYSIWYG type without
// an atom type maps to the "no atom type" value and the other way round.
#pragma once

#include "platform/dev/dev_fwd.h"

class DBS_TRANSLATOR {
  public:
    const char* get_debug_string_name(DB_INPUT_PORT_TYPE port_type) const;
    const char* get_debug_string_name(DB_OUTPUT_PORT_TYPE port_type) const;
    const char* get_debug_string_name(CDB_ATOM_TYPE atom_type) const;
    // The name a user reads for an atom type; the synthetic tables give it the
    // type's symbol text ("PM_RX"), "<unknown>" for a value that is no atom type.
    const char* get_user_string_name(CDB_ATOM_TYPE atom_type) const;
    const char* get_debug_string_name(CDB_ATOM_BASIC_TYPE basic_type) const;
    const char* get_debug_string_name(CDB_WYSIWYG_TYPE wysiwyg_type) const;
    // Routing-element types (dev_cdb_re_types.cpp); the illegal type has a name too.
    const char* get_debug_string_name(CDB_RE_TYPE re_type) const;

    // The atom type of a WYSIWYG type; dsym_get_max_cdb_atom_type() when none.
    CDB_ATOM_TYPE get_atom_type_by_wysiwyg_type(CDB_WYSIWYG_TYPE wysiwyg_type) const;
    // The WYSIWYG type of an atom type; dsym_get_max_cdb_wysiwyg_type() when none.
    CDB_WYSIWYG_TYPE get_wysiwyg_type_by_atom_type(CDB_ATOM_TYPE atom_type) const;
};

// WYSIWYG type information: the names of the primitives a source netlist
// instantiates.
//
//     const char* name = WYS_INFO::get_string_name(CDB_WYSIWYG_JADEON_LCELL_COMB_ENUM, DEV_PHYS_IMPL_DEFAULT);
//     // "jadeon_lcell_comb"
//
// The name is the WYSIWYG table's text in lower case; every physical
// implementation has the same names. A value that is no WYSIWYG type answers
// "". The texts are static.
#pragma once

#include "platform/dev/dev_fwd.h"

class WYS_INFO {
public:
    static const char* get_string_name(CDB_WYSIWYG_TYPE type, DEV_PHYS_IMPL_ENUM impl);
};

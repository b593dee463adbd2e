// Location translators: the text of a placement location of a device part.
//
// A location is a placement element kind (DEV_ELEMENT_ENUM) and an index
// among the elements of that kind. The translator of a part writes it as
// "<element kind>_<index>":
//
//     const DLOC_TRANSLATOR* t = dloc_get_translator(part);
//     std::string text;
//     if (t != nullptr) t->get_location_string(DEV_ELEMENT_LCELL, 17, text, 0, 0);   // "LCELL_17"
//
// Every real part shares one synthetic translator; DEV_PART_INVALID has none
// (null). An element value that is no kind is written "<unknown>_<index>".
// Translators live until the process ends.
#pragma once

#include <cstdint>
#include <string>

#include "platform/dev/dev_fwd.h"

class DLOC_TRANSLATOR {
  public:
    // Replaces `out` with the location's text. `flags` and `options` select
    // other spellings; 0 and 0 give the plain one above (the only one kept).
    void get_location_string(DEV_ELEMENT_ENUM element, std::uint32_t index, std::string& out, int flags,
                             int options) const;
};

// The translator of `part`; null for DEV_PART_INVALID.
const DLOC_TRANSLATOR* dloc_get_translator(DEV_PART_ENUM part);

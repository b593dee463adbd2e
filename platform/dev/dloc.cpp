// The synthetic location translator shared by every part.
#include "platform/dev/dloc.h"

#include "platform/dev/dev_name_rows.h"

void DLOC_TRANSLATOR::get_location_string(DEV_ELEMENT_ENUM element, std::uint32_t index, std::string& out, int,
                                          int) const {
    const char* kind = "<unknown>";
    for (const DEV_NAME_ROW& row : dev_element_rows) {
        if (row.value == static_cast<int>(element)) kind = row.text;
    }
    out = kind;
    out += '_';
    out += std::to_string(index);
}

const DLOC_TRANSLATOR* dloc_get_translator(DEV_PART_ENUM part) {
    static const DLOC_TRANSLATOR s_translator;
    return part == DEV_PART_INVALID ? nullptr : &s_translator;
}

// Element descriptions: what the device database knows of each element kind.
//
// A description carries numbered data of the kind: integer datum 20
// (DEV_ELEMENT_DESC_INT_CATEGORY) is the kind's category, which routing code
// tests by number (DEV_ELEMENT_CATEGORY_ENUM), string datum 5
// (DEV_ELEMENT_DESC_STRING_NAME) is the kind's name, its symbol text, and
// string datum 1 (DEV_ELEMENT_DESC_STRING_WIRE_TYPE) the name of its wire
// type, which the synthetic descriptions take from the kind's name. Not
// every kind has every datum: kinds that are only placement blocks have no
// category.
//
//     const DEV_ELEMENT_DESC* d = device->get_basic_info()->get_element_by_enum(DEV_ELEMENT_H_WIRE);
//     if (d != nullptr && d->has_int_data(DEV_ELEMENT_DESC_INT_CATEGORY))
//         int category = d->get_int_data(DEV_ELEMENT_DESC_INT_CATEGORY);    // 4
//
// The descriptions are one process-wide table, the same for every device of
// the synthetic catalogue; they live until the process ends.
#pragma once

#include <string>

#include "platform/dev/dev_fwd.h"

// String datum 1 of a description: the kind's wire-type name.
inline constexpr DEV_ELEMENT_DESC_STRING_DATA_ENUM DEV_ELEMENT_DESC_STRING_WIRE_TYPE =
    static_cast<DEV_ELEMENT_DESC_STRING_DATA_ENUM>(1);

class DEV_ELEMENT_DESC {
  public:
    DEV_ELEMENT_DESC(DEV_ELEMENT_ENUM kind, const char* name, int category)
        : m_kind(kind), m_name(name), m_category(category) {}

    DEV_ELEMENT_ENUM get_element_enum() const { return m_kind; }
    // Whether the description has integer datum `key`; its value, 0 when it has none.
    bool has_int_data(DEV_ELEMENT_DESC_INT_DATA_ENUM key) const;
    int get_int_data(DEV_ELEMENT_DESC_INT_DATA_ENUM key) const;
    // String datum `key`; "" when the description has none.
    const std::string& get_string_data(DEV_ELEMENT_DESC_STRING_DATA_ENUM key) const;
    // Whether the description has string datum `key` (the synthetic
    // descriptions have datum 5, the name, and datum 1, the wire type).
    bool is_valid_string_enum(DEV_ELEMENT_DESC_STRING_DATA_ENUM key) const {
        return key == DEV_ELEMENT_DESC_STRING_NAME || key == DEV_ELEMENT_DESC_STRING_WIRE_TYPE;
    }

  private:
    DEV_ELEMENT_ENUM m_kind;
    std::string m_name;
    int m_category;  // < 0: none
};

// The description of element kind `kind`; null for a value that is no real
// kind (DEV_BASIC_INFO::get_element_by_enum answers the same for every device).
const DEV_ELEMENT_DESC* dev_get_element_desc(DEV_ELEMENT_ENUM kind);

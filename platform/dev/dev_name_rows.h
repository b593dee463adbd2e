// The (value, text) rows of the device enumerations, expanded once from their
// .def tables. Internal to the device database: the symbol tables and the
// translator's debug names are both built from these rows.
#pragma once

struct DEV_NAME_ROW {
    int value;
    const char* text;
};

inline constexpr DEV_NAME_ROW dev_input_port_type_rows[] = {
#define DEV_INPUT_PORT_TYPE(name, value, text) {value, text},
#include "platform/dev/dev_input_port_types.def"
#undef DEV_INPUT_PORT_TYPE
};
inline constexpr DEV_NAME_ROW dev_output_port_type_rows[] = {
#define DEV_OUTPUT_PORT_TYPE(name, value, text) {value, text},
#include "platform/dev/dev_output_port_types.def"
#undef DEV_OUTPUT_PORT_TYPE
};
inline constexpr DEV_NAME_ROW dev_atom_type_rows[] = {
#define DEV_ATOM_TYPE(name, value, text, basic, wysiwyg, peripheral, pure_dynamic) {value, text},
#include "platform/dev/dev_atom_types.def"
#undef DEV_ATOM_TYPE
};
inline constexpr DEV_NAME_ROW dev_atom_basic_type_rows[] = {
#define DEV_ATOM_BASIC_TYPE(name, value, text) {value, text},
#include "platform/dev/dev_atom_basic_types.def"
#undef DEV_ATOM_BASIC_TYPE
};
inline constexpr DEV_NAME_ROW dev_wysiwyg_type_rows[] = {
#define DEV_WYSIWYG_TYPE(name, value, text) {value, text},
#include "platform/dev/dev_wysiwyg_types.def"
#undef DEV_WYSIWYG_TYPE
};
inline constexpr DEV_NAME_ROW dev_element_rows[] = {
#define DEV_ELEMENT(name, value, text) {value, text},
#include "platform/dev/dev_elements.def"
#undef DEV_ELEMENT
};

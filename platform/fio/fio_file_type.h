// The file layer's file types as the shell's dialogs name them: a type's
// name and extension, and the text of a trait flag (a file-chooser filter
// for the all-bits flag).
//
//     afcq_create_filter("Tcl Script Files", {QString::fromStdString(fio_get_file_type_extension(226))});
//     fio_get_file_type_trait_string(FIO_FILE_TRAIT_ALL);   // "All Files (*.*)"
//
// Only the types the dialogs use are known here; any other has an empty
// name and extension. Thread-safe (constant tables).
#pragma once

#include <cstdint>
#include <string>

using FIO_FILE_TYPE = std::uint16_t;

// Every trait bit set: the text is the all-files filter.
inline constexpr long long FIO_FILE_TRAIT_ALL = -1;

// The type's display name; "" for an unknown type.
std::string fio_get_file_type_name(FIO_FILE_TYPE type);
// The type's extension without a dot ("tcl"); "" for an unknown type.
std::string fio_get_file_type_extension(FIO_FILE_TYPE type);
// The text of a trait flag: "All Files (*.*)" for FIO_FILE_TRAIT_ALL, ""
// for a flag that names no trait.
std::string fio_get_file_type_trait_string(long long flag);

// The file layer's file types as the shell's dialogs name them: a type's
// name and extension, and the text of a trait flag (a file-chooser filter
// for the all-bits flag).
//
//     afcq_create_filter("Tcl Script Files", {QString::fromStdString(fio_get_file_type_extension(226))});
//     fio_get_file_type_trait_string(FIO_FILE_TRAIT_ALL);   // "All Files (*.*)"
//
// Only the types the dialogs use are known here (29, 30, 36, 37, 226); any
// other has an empty name and extension and no trait. Thread-safe (constant tables).
#pragma once

#include <cstdint>
#include <string>

using FIO_FILE_TYPE = std::uint16_t;

// Every trait bit set: the text is the all-files filter.
inline constexpr long long FIO_FILE_TRAIT_ALL = -1;

// The trait flags, one a bit from bit 1 to bit 30. The categories of new
// files lie strictly between the new-file start marker (bit 21) and
// FIO_FILE_NEW_END_FILE_FLAG (bit 26): bits 22 to 25.
inline constexpr int FIO_FILE_TRAIT_FIRST_BIT = 1;
inline constexpr int FIO_FILE_TRAIT_LAST_BIT = 30;
inline constexpr long long FIO_FILE_NEW_START_FILE_FLAG = 1LL << 21;
inline constexpr long long FIO_FILE_NEW_DESIGN_FILE_FLAG = 1LL << 22;
inline constexpr long long FIO_FILE_NEW_MEMORY_FILE_FLAG = 1LL << 23;
inline constexpr long long FIO_FILE_NEW_DEBUG_FILE_FLAG = 1LL << 24;
inline constexpr long long FIO_FILE_NEW_OTHER_FILE_FLAG = 1LL << 25;
inline constexpr long long FIO_FILE_NEW_END_FILE_FLAG = 1LL << 26;

// The trait flag of `bit` (1 to 30); 0 outside.
long long fio_get_file_trait_flag(int bit);
// Whether file type `type` has trait `flag`.
bool fio_test_trait_of(FIO_FILE_TYPE type, long long flag);

// The type's display name; "" for an unknown type.
std::string fio_get_file_type_name(FIO_FILE_TYPE type);
// The type's extension without a dot ("tcl"); "" for an unknown type.
std::string fio_get_file_type_extension(FIO_FILE_TYPE type);
// The text of a trait flag: "All Files (*.*)" for FIO_FILE_TRAIT_ALL, the
// category's name for a new-file category, "" for a flag without a text.
std::string fio_get_file_type_trait_string(long long flag);

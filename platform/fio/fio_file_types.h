// The file-type service: kinds of files by extension, and the file types
// the file choosers offer with their trait flags, from one table
// (fio_file_types.def).
//
//     FIO_EXTENSION_TYPE_INFO::get_extension_type("KSF");   // FIO_EXTENSION_TYPE_KSF
//     afcq_create_filter(fio_get_file_type_name(FIO_FILE_TYPE_KSF), {fio_get_file_type_extension(FIO_FILE_TYPE_KSF)});
//     fio_get_file_type_trait_string(FIO_FILE_TRAIT_ALL);   // "All Files (*.*)"
//     fio_test_trait_of(FIO_FILE_TYPE_BDF, FIO_FILE_NEW_DESIGN_FILE_FLAG);   // true
//
// A file type is a number (the suite's); the table names the known ones.
// Pure lookups over constant tables; thread-safe.
#pragma once

// The extension kinds (FIO_EXTENSION_TYPE). Qt's moc reads the shell's
// headers, which name file types, and cannot parse the path layer's.
#ifndef Q_MOC_RUN
#include "platform/fio/fio_path.h"
#endif

#include <string>

using FIO_FILE_TYPE = int;

// Every trait bit set: its text is the all-files filter.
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

#define FIO_FILE_TYPE(name, number, extension, text, traits) inline constexpr FIO_FILE_TYPE name = number;
#include "platform/fio/fio_file_types.def"
#undef FIO_FILE_TYPE

class FIO_EXTENSION_TYPE_INFO {
  public:
    // The kind of an extension (with or without its dot, ASCII case
    // ignored); 0 for an extension of no kind or an empty one.
    static FIO_EXTENSION_TYPE get_extension_type(std::string const& extension);
};

// The same, as the file layer's free function.
FIO_EXTENSION_TYPE fio_get_extension_type(std::string const& extension);

class FIO_FILE_TYPE_INFO {
  public:
    // The file type of a file name by its extension (ASCII case ignored;
    // the first type of the table with it); 0 for none.
    static FIO_FILE_TYPE get_file_type(std::string const& file_name);
};

// The extension text a file name of the kind ends in, with its dot
// (".epe"); ".txt" for the text kind, "" for a kind without one.
std::string fio_get_extension_string(FIO_EXTENSION_TYPE type);

// The name a filter shows for a file type; "" for an unknown one.
const char* fio_get_file_type_name(FIO_FILE_TYPE type);
// The extension of a file type without its dot ("tcl"); "" for an unknown one.
const char* fio_get_file_type_extension(FIO_FILE_TYPE type);
// The file chooser's filter of a file type, "<name> (*.<extension>)"; ""
// for an unknown type. `all_files` adds ";;All Files (*.*)".
std::string fio_get_file_type_filter(FIO_FILE_TYPE type, bool all_files);
// The extension a file of the type is given when it has none ("csv").
const char* fio_get_default_extension_type(FIO_FILE_TYPE type);
// The text of a trait flag: "All Files (*.*)" for FIO_FILE_TRAIT_ALL, the
// category's name for a new-file category, "" for a flag without a text.
std::string fio_get_file_type_trait_string(long long flag);
// The trait flag of `bit` (1 to 30); 0 outside.
long long fio_get_file_trait_flag(int bit);
// Whether file type `type` has every bit of trait `flag` (never for 0).
bool fio_test_trait_of(FIO_FILE_TYPE type, long long flag);

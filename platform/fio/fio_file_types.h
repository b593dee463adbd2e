// The file-type service: kinds of files by extension and the file types the
// file choosers offer, from one table (fio_file_types.def).
//
//     FIO_EXTENSION_TYPE_INFO::get_extension_type("KSF");   // FIO_EXTENSION_TYPE_KSF
//     afcq_create_filter(fio_get_file_type_name(FIO_FILE_TYPE_KSF), {fio_get_file_type_extension(FIO_FILE_TYPE_KSF)});
//     fio_get_file_type_trait_string(FIO_FILE_TYPE_ALL);   // "All Files (*.*)"
//
// Pure lookups; thread-safe.
#pragma once

#include "platform/fio/fio_path.h"

#include <string>

enum FIO_FILE_TYPE : int {
    FIO_FILE_TYPE_ALL = 0,  // every file type: the all-files filter
#define FIO_FILE_TYPE(name, number, extension, text) name = number,
#include "platform/fio/fio_file_types.def"
#undef FIO_FILE_TYPE
};

class FIO_EXTENSION_TYPE_INFO {
  public:
    // The kind of an extension (with or without its dot, ASCII case
    // ignored); 0 for an extension of no kind or an empty one.
    static FIO_EXTENSION_TYPE get_extension_type(std::string const& extension);
};

// The extension text a file name of the kind ends in, with its dot
// (".epe"); ".txt" for the text kind, "" for a kind without one.
std::string fio_get_extension_string(FIO_EXTENSION_TYPE type);

// The name a filter shows for a file type; "" for an unknown one.
const char* fio_get_file_type_name(FIO_FILE_TYPE type);
// The extension of a file type without its dot; "" for an unknown one.
const char* fio_get_file_type_extension(FIO_FILE_TYPE type);
// A file chooser's filter of a file type ("Name (*.ext)"), and of every
// file for FIO_FILE_TYPE_ALL ("All Files (*.*)"); "" for an unknown one.
std::string fio_get_file_type_trait_string(FIO_FILE_TYPE type);

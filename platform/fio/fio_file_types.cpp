// The file-type service (see fio_file_types.h).
#include "platform/fio/fio_file_types.h"

#include <strings.h>

namespace {

struct FIO_EXTENSION_ROW {
    FIO_EXTENSION_TYPE kind;
    const char* extension;
};
constexpr FIO_EXTENSION_ROW s_extensions[] = {
#define FIO_EXTENSION(name, number, extension) {name, extension},
#include "platform/fio/fio_file_types.def"
#undef FIO_EXTENSION
};

struct FIO_FILE_TYPE_ROW {
    FIO_FILE_TYPE type;
    const char* extension;
    const char* name;
};
constexpr FIO_FILE_TYPE_ROW s_file_types[] = {
#define FIO_FILE_TYPE(name, number, extension, text) {name, extension, text},
#include "platform/fio/fio_file_types.def"
#undef FIO_FILE_TYPE
};

FIO_FILE_TYPE_ROW const* find_file_type(FIO_FILE_TYPE type) {
    for (FIO_FILE_TYPE_ROW const& row : s_file_types)
        if (row.type == type) return &row;
    return nullptr;
}

}  // namespace

FIO_EXTENSION_TYPE FIO_EXTENSION_TYPE_INFO::get_extension_type(std::string const& extension) {
    std::string const bare = !extension.empty() && extension.front() == '.' ? extension.substr(1) : extension;
    if (bare.empty()) return FIO_EXTENSION_TYPE(0);
    for (FIO_EXTENSION_ROW const& row : s_extensions)
        if (*row.extension != '\0' && strcasecmp(row.extension, bare.c_str()) == 0) return row.kind;
    return FIO_EXTENSION_TYPE(0);
}

std::string fio_get_extension_string(FIO_EXTENSION_TYPE type) {
    if (type == FIO_EXTENSION_TYPE_TEXT) return ".txt";
    const char* const extension = fio_get_extension(type);
    return *extension != '\0' ? std::string(".") + extension : std::string();
}

const char* fio_get_file_type_name(FIO_FILE_TYPE type) {
    FIO_FILE_TYPE_ROW const* row = find_file_type(type);
    return row != nullptr ? row->name : "";
}

const char* fio_get_file_type_extension(FIO_FILE_TYPE type) {
    FIO_FILE_TYPE_ROW const* row = find_file_type(type);
    return row != nullptr ? row->extension : "";
}

std::string fio_get_file_type_trait_string(FIO_FILE_TYPE type) {
    if (type == FIO_FILE_TYPE_ALL) return "All Files (*.*)";
    FIO_FILE_TYPE_ROW const* row = find_file_type(type);
    return row != nullptr ? std::string(row->name) + " (*." + row->extension + ")" : std::string();
}

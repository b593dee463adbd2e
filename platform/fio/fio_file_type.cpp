// The file layer's file types (see fio_file_type.h).
#include "platform/fio/fio_file_type.h"

namespace {

struct FIO_FILE_TYPE_ROW {
    FIO_FILE_TYPE type;
    const char* name;
    const char* extension;
};

constexpr FIO_FILE_TYPE_ROW s_types[] = {
    {226, "Tcl Script File", "tcl"},
};

FIO_FILE_TYPE_ROW const* fio_find_type(FIO_FILE_TYPE type) {
    for (FIO_FILE_TYPE_ROW const& row : s_types)
        if (row.type == type) return &row;
    return nullptr;
}

}  // namespace

std::string fio_get_file_type_name(FIO_FILE_TYPE type) {
    FIO_FILE_TYPE_ROW const* const row = fio_find_type(type);
    return row != nullptr ? row->name : "";
}

std::string fio_get_file_type_extension(FIO_FILE_TYPE type) {
    FIO_FILE_TYPE_ROW const* const row = fio_find_type(type);
    return row != nullptr ? row->extension : "";
}

std::string fio_get_file_type_trait_string(long long flag) {
    return flag == FIO_FILE_TRAIT_ALL ? "All Files (*.*)" : "";
}

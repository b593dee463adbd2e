// The file-type service (see fio_file_types.h).
#include "platform/fio/fio_file_types.h"

#include "platform/fio/fio_path_text.h"

#include <strings.h>

#include <cstddef>
#include <string_view>

namespace {

// Pairs an extension kind with its text for get_extension_type. The rows come from the .def in its
// order, and the scan stops at the first match, so order decides between kinds sharing an
// extension.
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
    // Kept so that get_file_type can compare against a string_view, which need not end in a NUL.
    std::size_t length;  // of `extension`
    const char* name;
    long long traits;
};
// `sizeof(extension) - 1` is the text length only while the .def gives string literals ("tcl" is 4
// bytes, so 3); a pointer there would yield the pointer's size.
constexpr FIO_FILE_TYPE_ROW s_file_types[] = {
#define FIO_FILE_TYPE(name, number, extension, text, traits) {name, extension, sizeof(extension) - 1, text, traits},
#include "platform/fio/fio_file_types.def"
#undef FIO_FILE_TYPE
};

struct FIO_TRAIT_TEXT {
    long long flag;
    const char* text;
};
constexpr FIO_TRAIT_TEXT s_trait_texts[] = {
    {FIO_FILE_NEW_DESIGN_FILE_FLAG, "Design Files"},
    {FIO_FILE_NEW_MEMORY_FILE_FLAG, "Memory Files"},
    {FIO_FILE_NEW_DEBUG_FILE_FLAG, "Verification/Debugging Files"},
    {FIO_FILE_NEW_OTHER_FILE_FLAG, "Other Files"},
};

FIO_FILE_TYPE_ROW const* find_file_type(FIO_FILE_TYPE type) {
    for (FIO_FILE_TYPE_ROW const& row : s_file_types)
        if (row.type == type) return &row;
    return nullptr;
}

}  // namespace

FIO_EXTENSION_TYPE FIO_EXTENSION_TYPE_INFO::get_extension_type(std::string const& extension) {
    // Drops one leading dot at most: ".KSF" and "KSF" both search for "KSF", while "." becomes
    // empty and gives 0.
    std::string const bare = !extension.empty() && extension.front() == '.' ? extension.substr(1) : extension;
    if (bare.empty()) return FIO_EXTENSION_TYPE(0);
    for (FIO_EXTENSION_ROW const& row : s_extensions)
        if (*row.extension != '\0' && strcasecmp(row.extension, bare.c_str()) == 0) return row.kind;
    return FIO_EXTENSION_TYPE(0);
}

FIO_FILE_TYPE FIO_FILE_TYPE_INFO::get_file_type(std::string const& file_name) {
    // The view points into `file_name`, so it is used only within this call.
    std::string_view const extension = fio_path_extension(file_name);
    if (extension.empty()) return 0;
    // Equal lengths are required first, since strncasecmp alone would let a row "v" match a name
    // ending in "vhd". The first row that fits wins.
    for (FIO_FILE_TYPE_ROW const& row : s_file_types)
        if (row.length == extension.size() && strncasecmp(row.extension, extension.data(), row.length) == 0)
            return row.type;
    return 0;
}

std::string fio_get_extension_string(FIO_EXTENSION_TYPE type) {
    // The text kind is answered before fio_get_extension is asked, so its result does not depend
    // on that lookup.
    if (type == FIO_EXTENSION_TYPE_TEXT) return ".txt";
    const char* const extension = fio_get_extension(type);
    return *extension != '\0' ? std::string(".") + extension : std::string();
}

// The result points at the table's constant text or at "", so it stays valid for the whole run and
// the caller must not free it.
const char* fio_get_file_type_name(FIO_FILE_TYPE type) {
    FIO_FILE_TYPE_ROW const* row = find_file_type(type);
    return row != nullptr ? row->name : "";
}

const char* fio_get_file_type_extension(FIO_FILE_TYPE type) {
    FIO_FILE_TYPE_ROW const* row = find_file_type(type);
    return row != nullptr ? row->extension : "";
}

std::string fio_get_file_type_filter(FIO_FILE_TYPE type, bool all_files) {
    FIO_FILE_TYPE_ROW const* row = find_file_type(type);
    if (row == nullptr) return "";
    std::string filter = std::string(row->name) + " (*." + row->extension + ")";
    // Qt file dialogs separate filters with ";;", so this appends a second choice after the type's
    // own.
    if (all_files) filter += ";;" + fio_get_file_type_trait_string(FIO_FILE_TRAIT_ALL);
    return filter;
}

const char* fio_get_default_extension_type(FIO_FILE_TYPE type) { return fio_get_file_type_extension(type); }

std::string fio_get_file_type_trait_string(long long flag) {
    if (flag == FIO_FILE_TRAIT_ALL) return "All Files (*.*)";
    // Needs an exact match: a mask of several categories has no text, nor does the start marker at
    // bit 21.
    for (FIO_TRAIT_TEXT const& row : s_trait_texts)
        if (row.flag == flag) return row.text;
    return "";
}

long long fio_get_file_trait_flag(int bit) {
    // The range test keeps a negative or oversized count away from the shift, which would be
    // undefined.
    return bit >= FIO_FILE_TRAIT_FIRST_BIT && bit <= FIO_FILE_TRAIT_LAST_BIT ? 1LL << bit : 0;
}

bool fio_test_trait_of(FIO_FILE_TYPE type, long long flag) {
    FIO_FILE_TYPE_ROW const* const row = find_file_type(type);
    // A mask of several bits passes only when the row has them all, so FIO_FILE_TRAIT_ALL asks for
    // every bit and not for just one.
    return row != nullptr && flag != 0 && (row->traits & flag) == flag;
}

FIO_EXTENSION_TYPE fio_get_extension_type(std::string const& extension) {
    return FIO_EXTENSION_TYPE_INFO::get_extension_type(extension);
}

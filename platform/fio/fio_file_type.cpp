// The file layer's file types (see fio_file_type.h).
#include "platform/fio/fio_file_type.h"

namespace {

// A known file type and its facts; both text getters and the trait test reach it through
// fio_find_type, a linear scan on `type`. `traits` is an OR of flags, 0 for a type in no category.
struct FIO_FILE_TYPE_ROW {
    FIO_FILE_TYPE type;
    const char* name;
    const char* extension;
    long long traits;
};

constexpr FIO_FILE_TYPE_ROW s_types[] = {
    {29, "Block Diagram File", "bdf", FIO_FILE_NEW_DESIGN_FILE_FLAG},
    {30, "Block Symbol File", "bsf", FIO_FILE_NEW_DESIGN_FILE_FLAG},
    {36, "Logic Analyser Session File", "lss", FIO_FILE_NEW_DEBUG_FILE_FLAG | FIO_FILE_NEW_OTHER_FILE_FLAG},
    {37, "Text Editor File", "txt", FIO_FILE_NEW_OTHER_FILE_FLAG},
    {226, "Tcl Script File", "tcl", 0},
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

FIO_FILE_TYPE_ROW const* fio_find_type(FIO_FILE_TYPE type) {
    for (FIO_FILE_TYPE_ROW const& row : s_types)
        if (row.type == type) return &row;
    return nullptr;
}

}  // namespace

std::string fio_get_file_type_name(FIO_FILE_TYPE type) {
    FIO_FILE_TYPE_ROW const* const row = fio_find_type(type);
    // The fallback must be "" and not null, because a std::string cannot be built from a null
    // pointer.
    return row != nullptr ? row->name : "";
}

std::string fio_get_file_type_extension(FIO_FILE_TYPE type) {
    FIO_FILE_TYPE_ROW const* const row = fio_find_type(type);
    return row != nullptr ? row->extension : "";
}

// Compares the whole value, so two categories joined by OR give "", as does a bit with no row.
std::string fio_get_file_type_trait_string(long long flag) {
    if (flag == FIO_FILE_TRAIT_ALL) return "All Files (*.*)";
    for (FIO_TRAIT_TEXT const& row : s_trait_texts)
        if (row.flag == flag) return row.text;
    return "";
}

long long fio_get_file_trait_flag(int bit) {
    // Bit 22 gives 4194304, the design-file flag; 0 and 31 give 0.
    return bit >= FIO_FILE_TRAIT_FIRST_BIT && bit <= FIO_FILE_TRAIT_LAST_BIT ? 1LL << bit : 0;
}

bool fio_test_trait_of(FIO_FILE_TYPE type, long long flag) {
    FIO_FILE_TYPE_ROW const* const row = fio_find_type(type);
    // Zero is refused separately because (traits & 0) == 0 would hold. Type 36 carries bits 24 and
    // 25: it passes for either or both, but not for 22 with 24.
    return row != nullptr && flag != 0 && (row->traits & flag) == flag;
}

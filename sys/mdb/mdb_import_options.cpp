// The defaults of an import for each kind of source, as one table.
#include "sys/mdb/mdb_import_options.h"

#include "platform/mem/mem_initializer.h"

namespace {

// Chooses and applies the preset options of an assignment import. mdb_import_default_case turns
// the file kind and the region mode into a case, and mdb_reset_default_value looks that case up in
// a constant table and copies its row into the caller's options. The functions keep no state
// between calls; the initial category selection is built separately and is not touched by a reset.
MEM_INITIALIZER s_mem_initializer("MDB");

// Promote is either a fixed value or follows whether the project is elaborated.
enum class PROMOTE { OFF, ON, ELABORATED };

struct MDB_IMPORT_DEFAULT_ROW {
    MDB_IMPORT_DEFAULT_CASE which;
    int import_kind;
    bool create_new, overwrite, replace_entity, region_update;
    bool global, instance, pins, back_annotated;
    PROMOTE promote;
};

constexpr bool on = true;
constexpr bool off = false;
// clang-format off
constexpr MDB_IMPORT_DEFAULT_ROW s_defaults[] = {
    //  case                                    kind                      new  over repl region glob inst pins back promote
    {MDB_IMPORT_DEFAULT_CASE::REGION_MODE,     MDB_IMPORT_KIND_INSTANCE, on,  on,  off, off,   off, on,  on,  on,  PROMOTE::ON},
    {MDB_IMPORT_DEFAULT_CASE::CSV,             MDB_IMPORT_KIND_INSTANCE, on,  on,  off, off,   off, off, off, off, PROMOTE::OFF},
    {MDB_IMPORT_DEFAULT_CASE::ENTITY_SETTINGS, MDB_IMPORT_KIND_ENTITY,   off, off, on,  off,   off, off, off, off, PROMOTE::OFF},
    {MDB_IMPORT_DEFAULT_CASE::SETTINGS_FILE,   MDB_IMPORT_KIND_INSTANCE, on,  on,  off, off,   off, on,  on,  on,  PROMOTE::ELABORATED},
};
// clang-format on

}  // namespace

MDB_CATEGORY_SELECTION mdb_initial_category_selection() {
    MDB_CATEGORY_SELECTION selection{};
    for (int category = 0; category < MDB_CATEGORY_COUNT; ++category)
        selection[category] = static_cast<std::uint8_t>(category);
    // Each entry starts as its own index, so entry 3 holds 3, while entry 2 ends up as 24.
    for (int const left_out : {2, 6, 11, 19}) selection[left_out] = MDB_CATEGORY_NOT_SELECTED;
    return selection;
}

bool mdb_is_csv_kind(FIO_EXTENSION_TYPE file_kind) {
    return file_kind == FIO_EXTENSION_TYPE_CSV || file_kind == FIO_EXTENSION_TYPE_ASSIGNMENT_CSV;
}

MDB_IMPORT_DEFAULT_CASE mdb_import_default_case(FIO_EXTENSION_TYPE file_kind, bool region_mode) {
    // Tested first because a region list has no file kind of its own to go by; a leftover CSV kind
    // must not switch instance and pin assignments off.
    if (region_mode) return MDB_IMPORT_DEFAULT_CASE::REGION_MODE;
    if (mdb_is_csv_kind(file_kind)) return MDB_IMPORT_DEFAULT_CASE::CSV;
    if (file_kind == FIO_EXTENSION_TYPE_ENTITY_SETTINGS) return MDB_IMPORT_DEFAULT_CASE::ENTITY_SETTINGS;
    if (file_kind == FIO_EXTENSION_TYPE_KSF) return MDB_IMPORT_DEFAULT_CASE::SETTINGS_FILE;
    return MDB_IMPORT_DEFAULT_CASE::UNCHANGED;
}

// UNCHANGED has no row, so the loop ends without a match and the options stay as they are. A new
// case needs a row here, or it behaves the same way.
void mdb_reset_default_value(MDB_IMPORT_OPTIONS& options, MDB_IMPORT_DEFAULT_CASE which, bool elaborated) {
    for (MDB_IMPORT_DEFAULT_ROW const& row : s_defaults) {
        if (row.which != which) continue;
        options.import_kind = row.import_kind;
        options.create_new = row.create_new;
        options.overwrite = row.overwrite;
        options.replace_entity = row.replace_entity;
        options.region_update = row.region_update;
        options.types.global = row.global;
        options.types.instance = row.instance;
        options.types.pins = row.pins;
        options.types.back_annotated = row.back_annotated;
        // With ELABORATED the caller's flag decides; otherwise the result is true just for ON.
        options.types.promote = row.promote == PROMOTE::ELABORATED ? elaborated : row.promote == PROMOTE::ON;
        // A wildcard typed for an earlier file would otherwise narrow the next import.
        options.types.instance_wildcard.clear();
        return;
    }
}

// The options of an assignment import: what is taken from the source and
// how imported assignments meet the existing ones.
//
// The Import Assignments dialog owns one MDB_IMPORT_OPTIONS for its life.
// Whenever the file kind changes (and when the dialog opens) it applies the
// kind's defaults (mdb_reset_default_value with the case of
// mdb_import_default_case); the Advanced Import Settings dialog
// (mdb_import_assignment_advance_dlg.h) edits a working copy of it, and the
// Assignment Categories dialog edits its category selection.
//
//     MDB_IMPORT_OPTIONS options;
//     mdb_reset_default_value(options, mdb_import_default_case(FIO_EXTENSION_TYPE_CSV, false), elaborated);
//     options.types.instance;   // false for a comma-separated-value file
//
// The category selection holds, for each settings-file category 0 to 22,
// its own number when the category is selected and MDB_CATEGORY_NOT_SELECTED
// (24) when it is not; entry 0 is never used.
#pragma once

#include "platform/fio/fio_path.h"

#include <array>
#include <cstdint>
#include <string>

// Import kinds.
inline constexpr int MDB_IMPORT_KIND_INSTANCE = 0;  // instance assignments from a lower-level entity
inline constexpr int MDB_IMPORT_KIND_ENTITY = 1;    // entity assignments from a lower-level entity
inline constexpr int MDB_IMPORT_KIND_GLOBAL = 2;    // global assignments from another project

inline constexpr int MDB_CATEGORY_COUNT = 23;
inline constexpr std::uint8_t MDB_CATEGORY_NOT_SELECTED = 24;
using MDB_CATEGORY_SELECTION = std::array<std::uint8_t, MDB_CATEGORY_COUNT>;
// Every category selected except 2, 6, 11 and 19.
MDB_CATEGORY_SELECTION mdb_initial_category_selection();

// What to take from the file.
struct MDB_IMPORT_TYPE {
    bool global = false;
    bool instance = true;
    bool pins = true;
    bool back_annotated = true;
    bool promote = true;
    std::string instance_wildcard;
};

struct MDB_IMPORT_OPTIONS {
    int import_kind = MDB_IMPORT_KIND_INSTANCE;
    bool create_new = false;      // added only where they do not exist yet
    bool overwrite = false;       // overwrite conflicting assignments
    bool replace_entity = false;  // entity assignments replace the current ones
    bool region_update = false;   // passed to the import; no control shows it
    bool options_confirmed = false;
    MDB_CATEGORY_SELECTION category_selection = mdb_initial_category_selection();
    MDB_IMPORT_TYPE types;
};

// The rows of the defaults table.
enum class MDB_IMPORT_DEFAULT_CASE { REGION_MODE, CSV, ENTITY_SETTINGS, SETTINGS_FILE, UNCHANGED };

// The case of a file kind (region mode wins over the kind).
MDB_IMPORT_DEFAULT_CASE mdb_import_default_case(FIO_EXTENSION_TYPE file_kind, bool region_mode);
// Whether the kind is one of the two comma-separated-value kinds.
bool mdb_is_csv_kind(FIO_EXTENSION_TYPE file_kind);

// Applies the defaults of `which`; promote follows `elaborated` for a
// settings file. The category selection and the confirmed flag stay.
void mdb_reset_default_value(MDB_IMPORT_OPTIONS& options, MDB_IMPORT_DEFAULT_CASE which, bool elaborated);

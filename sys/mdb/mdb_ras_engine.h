// The remove-assignments engine: clears assignments of the open project's
// current revision, by settings-file category (global and instance ones
// apart) or by assignment-editor category.
//
// The engine holds nothing; a caller creates one on the stack for a run.
// Every operation takes the revision's write lock and releases it itself,
// so two removals in a row hold it one after the other. It posts no user
// message; debug lines go out at level 2 under "MDB".
//
//     MDB_RAS_SELECTION selection;
//     selection.fill(ACF_FILE_CATEGORY_NOT_SELECTED);
//     selection[ACF_FILE_CATEGORY_SYNTHESIS + 1] = ACF_FILE_CATEGORY_SYNTHESIS;
//     MDB_RAS_ENGINE().remove_assignment_one_file_mode(selection, true, true);
//
// Selection: byte category + 1 holds the category when that category is to
// be cleared, ACF_FILE_CATEGORY_NOT_SELECTED (24) when not; byte 0 is not
// read. The device category (byte 1) does not remove: it sets the device
// to the family's automatic default part. The device, family and library
// assignments (MDB_RAS_PRESERVED) survive every category step.
//
// The obsolete removal borrows the last compilation's hierarchy from the
// database-UI manager and always gives it back.
//
// Clearing category 1 with instance removal also removes the back-annotation
// assignments (963, 964) and deletes the revision's routing-constraints
// file "<project dir>/<revision>.MDB_RAS_ROUTING_FILE_EXT". That file kind
// has no fixed extension in the file service, so the engine names it: an
// extension-less file of the revision's name is never touched.
#pragma once

#include "platform/acf/acf_assignment.h"

#include <array>
#include <cstdint>
#include <string>

class HDB_NAMESPACE;

using MDB_RAS_SELECTION = std::array<std::uint8_t, 24>;
using MDB_RAS_ASE_SELECTION = std::array<ASE_CATEGORY_ENUM, 10>;

// Variable types the category steps treat specially.
inline constexpr int MDB_RAS_DEVICE_VARIABLE = 707;
inline constexpr int MDB_RAS_FAMILY_VARIABLE = 383;
inline constexpr int MDB_RAS_LIBRARY_VARIABLE = 389;
inline constexpr int MDB_RAS_USER_LIBRARY_VARIABLE = 359;
inline constexpr int MDB_RAS_BACK_ANNOTATION_VARIABLES[] = {963, 964};
// The extension of the revision's routing-constraints file (kind 157).
inline constexpr const char* MDB_RAS_ROUTING_FILE_EXT = "rcf";

class MDB_RAS_ENGINE {
  public:
    MDB_RAS_ENGINE() {}

    // Removal by settings-file category.
    void remove_assignment_one_file_mode(MDB_RAS_SELECTION const& selection, bool remove_global, bool remove_instance);
    // Removes every assignment of each listed (non-zero) editor category.
    void remove_assignment_one_file_mode(MDB_RAS_ASE_SELECTION const& categories);
    // Removes the instance assignments whose source or target node the last
    // compilation's hierarchy no longer has (or holds flagged 1 and not 2).
    // Nothing without an open project or a compiled hierarchy.
    void remove_obsolete_assignmnet_one_file_mode();
    void remove_obsolete_assignment() { remove_obsolete_assignmnet_one_file_mode(); }
    // Whether `node`, below `prefix` (joined with one "|" unless either side
    // has it), is missing from `cap_inst` or flagged obsolete.
    bool is_assignment_obsolete(std::string node, HDB_NAMESPACE* cap_inst, std::string prefix);

    // Kept for the shell's older callers: do nothing.
    void remove_assignment(bool flag, ASE_CATEGORY_ENUM const* categories);
};

// The obsolete removal on a fresh engine.
void mdb_ras_tcl_remove_obsolete();
void mdb_ras_tcl_remove_assignment(bool flag, ASE_CATEGORY_ENUM const* categories);

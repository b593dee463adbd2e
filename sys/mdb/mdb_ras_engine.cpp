// The remove-assignments engine (see mdb_ras_engine.h).
#include "sys/mdb/mdb_ras_engine.h"

#include "platform/acf/acf_manager.h"
#include "platform/dev/dev_family_manager.h"
#include "platform/dev/dstr.h"
#include "platform/fio/fio_file_system.h"
#include "platform/fio/fio_path.h"
#include "platform/dbmui/dbmui_manager.h"
#include "platform/hdb/hdb_instance_name.h"
#include "platform/hdb/hdb_name_mgr.h"
#include "platform/hdb/hdb_namespace.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/shell/proj_project.h"
#include "sys/mdb/mdb_check.h"
#include "sys/mdb/mdb_dyn.h"

#include <vector>

// Removes assignments from the active revision in three ways: by settings-file category, by editor
// category, or by checking node names against a compiled hierarchy. Each run takes the manager's
// write lock, edits and unlocks; if the lock is refused, it removes nothing and the caller is not
// told. The settings-file run leans on the local helpers for the device reset, instance removal
// and routing clean-up. The obsolete run borrows the hierarchy, asks is_assignment_obsolete about
// the source and target of each instance assignment, and then gives the hierarchy back.
#define MDB_SOURCE_UNIT "sys/mdb/mdb_ras_engine"

namespace {

MEM_INITIALIZER s_mem_initializer("MDB");

// The borrow and the return of the hierarchy both pass this name, so the two calls must keep using
// the same string.
constexpr const char* MDB_RAS_OBSOLETE_USER = "MDB_RAS_ENGINE::remove_obsolete_assignmnet_one_file_mode";

bool mdb_ras_is(ACF_ASSIGNMENT const& a, int variable) { return a.get_type() == ACF_VARIABLE_TYPE_ENUM(variable); }

// Input parameters naming `a` (its variable, entity and section).
void mdb_ras_describe(ACF_MGR_INPUT_PARAMETERS& in, ACF_ASSIGNMENT const& a) {
    in.reset();
    in.set_variable_type(a.get_type());
    in.set_entity_name(a.get_entity_name(), true);
    in.set_section_identifier(a.get_section_identifier());
}

// Expects `in` to have been filled by mdb_ras_describe for the same assignment; it adds just the
// source and target that narrow the request to one instance assignment.
void mdb_ras_remove_instance(ACF_REVISION_MANAGER& acf, ACF_MGR_INPUT_PARAMETERS& in, ACF_ASSIGNMENT const& a) {
    in.set_from(a.get_source());
    in.set_to(a.get_target());
    acf.remove_instance_assignment(in);
}

// The device step: the device becomes the family's automatic default part.
void mdb_ras_reset_device(ACF_REVISION_MANAGER& acf) {
    msg_vdebug_impl(MSG_D_LEVEL_2, "remove device and family assignments");
    acf.reset_filters();
    DEV_FAMILY_ENUM const family = acf.get_project_family_enum();
    // Family and part are both checked before anything is written, so a project without a valid
    // family or default part keeps the device assignment it has.
    if (!dstr_is_valid_dev_family_enum(family)) return;
    DEV_PART_ENUM const part = DEV_FAMILY_MANAGER::get_auto_default_part_of(family);
    if (!dstr_is_valid_dev_part_enum(part)) return;
    ACF_MGR_INPUT_PARAMETERS in;
    in.reset();
    in.set_variable_type(ACF_VARIABLE_TYPE_ENUM(MDB_RAS_DEVICE_VARIABLE));
    in.set_value_string(dstr_get_user_string(part));
    acf.set_assignment(in);
}

// After category 1 with instance removal: the back-annotation assignments
// and the revision's routing-constraints file.
void mdb_ras_remove_routing(ACF_REVISION_MANAGER& acf) {
    // The calling loop has left its category filter set on the manager; it is cleared before the
    // removals below.
    acf.reset_filters();
    ACF_MGR_INPUT_PARAMETERS in;
    for (int const variable : MDB_RAS_BACK_ANNOTATION_VARIABLES) {
        // Each request names the variable alone; the reset keeps anything from the previous turn
        // out of it.
        in.reset();
        in.set_variable_type(ACF_VARIABLE_TYPE_ENUM(variable));
        acf.remove_assignment(in);
    }
    // The project path supplies the directory; base name and extension are replaced. For an active
    // revision "rev_a" the file is "rev_a.rcf" in the project directory.
    FIO_PATH path(acf.get_project_full_path());
    path.base(acf.get_active_revision_name());
    path.extension(MDB_RAS_ROUTING_FILE_EXT);
    FIO_FILE_SYSTEM::remove(path);
}

}  // namespace

void MDB_RAS_ENGINE::remove_assignment_one_file_mode(MDB_RAS_SELECTION const& selection, bool remove_global,
                                                     bool remove_instance) {
    ACF_REVISION_MANAGER* const acf = ACF_MANAGER::get_acf_manager();
    MDB_CHECK(acf != nullptr, "no acf mgr");
    if (!acf->write_lock(false)) return;
    std::vector<ACF_ASSIGNMENT*> assignments;
    ACF_MGR_INPUT_PARAMETERS in;
    // A category sits one position above its number, so category 4 is at position 5. Slot 0 stands
    // for no category and is passed over.
    for (size_t position = 1; position < selection.size(); ++position) {
        int const category = selection[position];
        if (category == ACF_FILE_CATEGORY_NOT_SELECTED) continue;
        // The device slot is dealt with before the two remove flags are looked at, so the device
        // is reset whatever they say.
        if (position == 1) {
            mdb_ras_reset_device(*acf);
            continue;
        }
        // The previous category's filter is dropped first, so the collection below is fetched
        // under this category's filter alone.
        acf->reset_filters();
        acf->set_file_category_filter(ACF_FILE_CATEGORY_ENUM(category));
        bool const keeps_libraries = category == 4 || category == 5;
        if (!keeps_libraries) msg_vdebug_impl(MSG_D_LEVEL_2, "set filter %i", int(position));
        acf->get_assignment_coll(nullptr, assignments, true);
        for (ACF_ASSIGNMENT* a : assignments) {
            // Presence is tested at each entry's turn, not once up front, because the loop removes
            // assignments while it walks the list.
            if (a == nullptr || !a->is_present()) continue;
            bool const device_or_family =
                mdb_ras_is(*a, MDB_RAS_DEVICE_VARIABLE) || mdb_ras_is(*a, MDB_RAS_FAMILY_VARIABLE);
            if (keeps_libraries) {
                if (device_or_family || mdb_ras_is(*a, MDB_RAS_LIBRARY_VARIABLE) ||
                    mdb_ras_is(*a, MDB_RAS_USER_LIBRARY_VARIABLE)) {
                    msg_vdebug_impl(MSG_D_LEVEL_2, "device family or library assignment perserved");
                    continue;
                }
                msg_vdebug_impl(MSG_D_LEVEL_2, "remove assignment from mapper and fitter varialbe %s, value %s",
                                a->get_variable_ui_name().c_str(), a->get_value().c_str());
            }
            // An assignment of a variable the manager does not know has no
            // type: input parameters of type 0 would name every assignment,
            // so that one is removed itself.
            bool const untyped = a->get_type() == ACF_VARIABLE_TYPE_ENUM(0);
            if (!untyped) mdb_ras_describe(in, *a);
            // In categories 4 and 5 the preserved variables were skipped above, so whatever gets
            // here may go. Elsewhere the test is made here: a global assignment of variable 707 in
            // category 6 yields false, and as the instance branch takes no global ones, it stays.
            bool const global_removable =
                keeps_libraries || (!device_or_family && !mdb_ras_is(*a, MDB_RAS_LIBRARY_VARIABLE));
            if (remove_global && a->is_global() && global_removable) {
                if (untyped)
                    a->remove();
                else
                    acf->remove_assignment(in);
            } else if (remove_instance && !a->is_global() && (keeps_libraries || !device_or_family)) {
                if (untyped)
                    a->remove();
                else
                    mdb_ras_remove_instance(*acf, in, *a);
            }
        }
        // This clears the category filter, which does no harm here: the walk is over and the next
        // turn sets its own.
        if (category == ACF_FILE_CATEGORY_PIN_LOCATION_ROUTING && remove_instance) mdb_ras_remove_routing(*acf);
    }
    acf->write_unlock(true);
}

void MDB_RAS_ENGINE::remove_assignment_one_file_mode(MDB_RAS_ASE_SELECTION const& categories) {
    ACF_REVISION_MANAGER* const acf = ACF_MANAGER::get_acf_manager();
    MDB_CHECK(acf != nullptr, "no acf mgr");
    if (!acf->write_lock(false)) return;
    // The array has a fixed length, so places without a category hold ASE_CATEGORY_NONE and are
    // skipped. The whole list is handled under a single write lock.
    for (ASE_CATEGORY_ENUM const category : categories)
        if (category != ASE_CATEGORY_NONE) acf->remove_all_assignments_of_ase_category(category);
    acf->write_unlock(true);
}

void MDB_RAS_ENGINE::remove_obsolete_assignmnet_one_file_mode() {
    PROJ_PROJECT* const project = mdb_get_current_project();
    DBMUI_MANAGER* const dbmui = DBMUI_MANAGER::get_dbmui_manager(0);
    MDB_CHECK(dbmui != nullptr, "dbmui != NULL");
    std::string const prefix = project != nullptr ? project->get_top_level_entity_name() : std::string();
    ACF_REVISION_MANAGER* const acf = ACF_MANAGER::get_acf_manager();
    MDB_CHECK(acf != nullptr, "no acf mgr");
    // The early returns here and just below happen while no hierarchy is held, so they have
    // nothing to give back.
    if (!acf->is_project_open()) return;
    HDB_NAMESPACE* const hierarchy =
        dbmui->get_hdb_cmp_action_pt_instance(MDB_RAS_OBSOLETE_USER, 0, false, nullptr, false, KHD_SNAPSHOT_INVALID);
    if (hierarchy == nullptr) return;
    if (acf->write_lock(false)) {
        ACF_MGR_INPUT_PARAMETERS in;
        // Type 0 names no particular variable, so the collection is not narrowed to one.
        in.set_variable_type(ACF_VARIABLE_TYPE_ENUM(0));
        std::vector<ACF_ASSIGNMENT*> assignments;
        acf->get_instance_assignment_coll(in, assignments);
        for (ACF_ASSIGNMENT* a : assignments) {
            if (a == nullptr || !a->is_present()) continue;
            // One obsolete end is enough to remove the assignment. An empty end is not looked up:
            // under prefix "top" it would become "top|", which is no node of the assignment.
            bool const obsolete =
                (!a->get_source().empty() && is_assignment_obsolete(a->get_source(), hierarchy, prefix)) ||
                (!a->get_target().empty() && is_assignment_obsolete(a->get_target(), hierarchy, prefix));
            if (obsolete) a->remove();
        }
        acf->write_unlock(true);
    }
    // Stands outside the lock branch, so the hierarchy is given back even when the write lock was
    // refused.
    dbmui->unget_hdb_cmp_action_pt_instance(MDB_RAS_OBSOLETE_USER);
}

bool MDB_RAS_ENGINE::is_assignment_obsolete(std::string node, HDB_NAMESPACE* cap_inst, std::string prefix) {
    MDB_CHECK(cap_inst != nullptr, "cap_inst != NULL");
    std::string name = std::move(node);
    if (!prefix.empty()) {
        // Prefix "top" with node "u1|r" gives "top|u1|r"; "top" with "|u1", or "top|" with "u1",
        // gives "top|u1". An empty prefix leaves the node name as it is.
        bool const joined = prefix.back() == '|' || (!name.empty() && name.front() == '|');
        name = prefix + (joined ? "" : "|") + name;
    }
    HDB_NAME_MGR* const names = hdb_get_current_name_mgr();
    if (names != nullptr) names->lock_curr_vector();
    HDB_INSTANCE_NAME const* const found = cap_inst->get_instance_name(name);
    if (names != nullptr) names->unlock_curr_vector();
    // A name that is not found is obsolete. One that is found is obsolete only with flag 1 set and
    // flag 2 clear; with both set, or with flag 1 clear, it counts as current.
    return found == nullptr || (found->check_flag(1) && !found->check_flag(2));
}

void mdb_ras_tcl_remove_obsolete() { MDB_RAS_ENGINE().remove_obsolete_assignmnet_one_file_mode(); }

void MDB_RAS_ENGINE::remove_assignment(bool /*flag*/, ASE_CATEGORY_ENUM const* /*categories*/) {}

void mdb_ras_tcl_remove_assignment(bool /*flag*/, ASE_CATEGORY_ENUM const* /*categories*/) {}

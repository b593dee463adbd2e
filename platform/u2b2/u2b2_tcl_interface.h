// The configuration-translation core as its Tcl packages drive it (stand-in):
// the core's one Tcl interface instance, the translator modules loaded for
// the current device, and the writing of the configuration databases.
//
// The interface instance lives from create_instance to destroy_instance; its
// chip entry (not owned, may be null) is the chip a translation run works on.
// Creating it again replaces the one before.
//
//     U2B2_TCL_INTERFACE::create_instance(chip);          // chip may be null
//     U2B2_TCL_INTERFACE* tcl = U2B2_TCL_INTERFACE::get_instance();
//     tcl->get_chip_entry();                              // chip
//     U2B2_TCL_INTERFACE::destroy_instance();             // get_instance() is null again
//
// Modules: u2b2_load_modules asks every enrolled registrar
// (U2B2_MODULE_REGISTRAR) for the current device's family and device
// (DMGR_UTILITY::get_current_device(); none loads nothing) and keeps, in
// registrar order, the modules they create; each load replaces the list of
// the one before and enables every module again.
//
//     u2b2_load_modules();
//     std::vector<KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>> types = u2b2_list_modules();   // their block types
//     u2b2_disable_module(types[0]);                      // true: it was loaded
//     u2b2_cdb_write_dbs();                               // recorded: u2b2_get_cdb_write_count() == 1
//
// One thread at a time, as the Tcl interpreter that drives it.
#pragma once

#include <vector>

#include "platform/ksym/ksym.h"

class CDB_CHIP_DB_ENTRY;

class U2B2_TCL_INTERFACE {
  public:
    // Makes the instance over `chip` (null allowed), replacing any instance.
    static void create_instance(CDB_CHIP_DB_ENTRY* chip);
    // Destroys the instance; none is no error.
    static void destroy_instance();
    // The instance; null when none exists.
    static U2B2_TCL_INTERFACE* get_instance();

    // The first virtual operation is the destructor, the second the chip entry.
    virtual ~U2B2_TCL_INTERFACE();
    virtual CDB_CHIP_DB_ENTRY* get_chip_entry() const;

    U2B2_TCL_INTERFACE(U2B2_TCL_INTERFACE const&) = delete;
    U2B2_TCL_INTERFACE& operator=(U2B2_TCL_INTERFACE const&) = delete;

  private:
    explicit U2B2_TCL_INTERFACE(CDB_CHIP_DB_ENTRY* chip) : m_chip(chip) {}
    CDB_CHIP_DB_ENTRY* m_chip;
};

// Loads the modules of the current device (see above).
void u2b2_load_modules();
// The block types of the loaded modules, in load order.
std::vector<KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>> u2b2_list_modules();
// Switches the loaded module of block type `bcm_type` off: true when one is
// loaded (disabled already or not), false otherwise.
bool u2b2_disable_module(KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> bcm_type);
// Whether the module of `bcm_type` was switched off since the last load.
bool u2b2_is_module_disabled(KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> bcm_type);
// Writes the configuration databases; the stand-in counts the calls.
void u2b2_cdb_write_dbs();
// Test API: the number of u2b2_cdb_write_dbs calls, and forgetting them.
int u2b2_get_cdb_write_count();
void u2b2_clear_cdb_write_count();

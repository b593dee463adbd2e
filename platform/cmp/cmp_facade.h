// The compiler facade: one compilation run's view of its project.
//
// Model
// -----
// A program of the compiler framework (platform/kexe) makes one facade for its
// run from the command line's project and revision. The facade knows
//
// - the project directory, as a directory path ending in "/" (so that its full
//   form, get_project_full_path(), names the directory with a trailing "/":
//   a file name appended directly lands inside it);
// - the project name and the revision name (texts; empty when not given);
// - the current revision namespace (CMP_REVISION_NAMESPACE): the revision's
//   name, the revision's options (assignments) and the compile statuses the
//   revision has reached; the design database hands it over when it loads a
//   design (set_revision_namespace);
// - the device family and part of the run, and the chip entry of the design
//   (CDB_CHIP_DB_ENTRY of platform/khd) once a design is loaded.
//
//     CMP_FACADE facade("/work/proj", "top", "top");
//     facade.get_project_full_path();                 // "/work/proj/"
//     facade.set_revision_namespace(ns, false);       // not owned
//     const HDB_DERIVED_OPTION<std::string>* family = HDB_DERIVED_OPTION<std::string>::get_single_option(
//         facade.get_current_revision_namespace()->get_option_interface(), ACF_VARIABLE_FAMILY, true);
//
// - the cap (top) instance of the compilation, whose database entries
//   (CDB_CMP_ENTRY::get_db_entries) hold the chip entry once a design is
//   loaded, and the operating conditions the project assigns:
//
//     CDB_DB_ENTRIES* entries = CDB_CMP_ENTRY::get_db_entries(facade.get_cap_instance());   // null before
//     CDB_CHIP_DB_ENTRY* chip = entries != nullptr ? entries->get_chip_db_entry() : nullptr;
//
// The facade owns nothing it is given (namespace, chip entry) unless
// set_revision_namespace is asked to take it; services that keep a facade
// forget it when it is destroyed (cmp_facade_add_destroy_hook). One thread
// uses a facade.
#pragma once

#include "platform/dev/dev_fwd.h"
#include "platform/fio/fio_path.h"
#include "platform/hdb/hdb_namespace.h"
#include "platform/hdb/hdb_option.h"

#include <memory>
#include <set>
#include <string>

class CDB_CHIP_DB_ENTRY;
class CMP_FACADE;

// The database entries of a compilation's cap instance: the chip entry of
// the design (not owned; null while no design is loaded).
class CDB_DB_ENTRIES {
  public:
    CDB_CHIP_DB_ENTRY* get_chip_db_entry() const { return m_chip_entry; }
    void set_chip_db_entry(CDB_CHIP_DB_ENTRY* chip_entry) { m_chip_entry = chip_entry; }

  private:
    CDB_CHIP_DB_ENTRY* m_chip_entry = nullptr;
};

// The cap (top) instance of a compilation. Its database entries exist once
// a design was attached (set_db_entries); not owned.
class CMP_CAP_INSTANCE {
  public:
    CDB_DB_ENTRIES* get_db_entries() const { return m_db_entries; }
    void set_db_entries(CDB_DB_ENTRIES* db_entries) { m_db_entries = db_entries; }

  private:
    CDB_DB_ENTRIES* m_db_entries = nullptr;
};

// The compilation entry's view of a cap instance's database entries.
class CDB_CMP_ENTRY {
  public:
    // The entries of `cap_instance`; null for a null instance or one without entries.
    static CDB_DB_ENTRIES* get_db_entries(const CMP_CAP_INSTANCE* cap_instance) {
        return cap_instance != nullptr ? cap_instance->get_db_entries() : nullptr;
    }
    // The entries recorded for a namespace, as they are (nothing is brought
    // up to date); null when none were recorded. A null entries pointer
    // removes the record.
    static CDB_DB_ENTRIES* get_db_entries_no_update(const HDB_NAMESPACE* ns);
    static void set_db_entries_of(const HDB_NAMESPACE* ns, CDB_DB_ENTRIES* db_entries);
};

// Operating conditions as a project assigns them: supply voltage in
// millivolts, junction temperature in degrees Celsius and the temperature
// grade (DEV_TEMPERATURE_GRADE_ENUM).
struct CMP_OPERATING_CONDITIONS {
    int m_voltage_mv = 0;
    int m_temperature = 0;
    int m_temperature_grade = 0;
};

// Compile statuses a revision can reach (the numbers the suite gives them).
enum CMP_COMPILE_STATUS : int {
    CMP_COMPILE_STATUS_SYNTHESIS = 1,
    CMP_COMPILE_STATUS_FIT = 4,
};

// A revision's namespace: its name, its options and its compile statuses.
class CMP_REVISION_NAMESPACE : public HDB_NAMESPACE {
  public:
    explicit CMP_REVISION_NAMESPACE(std::string name) : HDB_NAMESPACE(name), m_name(std::move(name)) {}

    // The revision name.
    const std::string& get_name() const { return m_name; }
    // The revision's assignments (read with HDB_DERIVED_OPTION::get_single_option).
    HDB_OPTION_INTERFACE* get_option_interface() { return &m_options; }
    const HDB_OPTION_INTERFACE* get_option_interface() const { return &m_options; }

    // Whether the revision has reached `status` (CMP_COMPILE_STATUS values).
    bool test_compile_status(int status) const { return m_statuses.count(status) != 0; }
    void set_compile_status(int status, bool reached);

  private:
    std::string m_name;
    HDB_OPTION_INTERFACE m_options;
    std::set<int> m_statuses;
};

// Services that keep a facade (the design-database root) register one hook
// at load; a facade calls every hook from its destructor, so no one keeps a
// destroyed facade.
using CMP_FACADE_DESTROY_HOOK = void (*)(CMP_FACADE* facade);
void cmp_facade_add_destroy_hook(CMP_FACADE_DESTROY_HOOK hook);

class CMP_FACADE {
  public:
    // `project_dir` is the project directory ("" for the current directory).
    CMP_FACADE(std::string const& project_dir, std::string project_name, std::string revision_name);
    ~CMP_FACADE();
    CMP_FACADE(CMP_FACADE const&) = delete;
    CMP_FACADE& operator=(CMP_FACADE const&) = delete;

    // The project directory as a directory path ("/work/proj/").
    const FIO_PATH& get_project_path() const { return m_project_path; }
    // The project directory made absolute, ending in "/".
    std::string get_project_full_path() const { return m_project_path.full_directory(); }
    const std::string& get_project_name() const { return m_project_name; }
    const std::string& get_revision_name() const { return m_revision_name; }
    // The name of the program that runs the compilation (an identifying text of the run).
    const std::string& get_exe_name() const { return m_exe_name; }
    void set_exe_name(std::string name) { m_exe_name = std::move(name); }

    // Makes `ns` the current revision namespace; `take_ownership` makes the
    // facade delete it when it is replaced or the facade goes.
    void set_revision_namespace(CMP_REVISION_NAMESPACE* ns, bool take_ownership);
    // The current revision namespace; null when none was set.
    CMP_REVISION_NAMESPACE* get_current_revision_namespace() const { return m_namespace; }

    DEV_FAMILY_ENUM get_device_family() const { return m_family; }
    void set_device_family(DEV_FAMILY_ENUM family) { m_family = family; }
    DEV_PART_ENUM get_part() const { return m_part; }
    void set_part(DEV_PART_ENUM part) { m_part = part; }

    // The chip entry of the loaded design; null before. Not owned.
    CDB_CHIP_DB_ENTRY* get_chip_entry() const { return m_chip_entry; }
    void set_chip_entry(CDB_CHIP_DB_ENTRY* chip_entry) { m_chip_entry = chip_entry; }

    // The compilation's cap instance: the facade's own unless another was
    // set (null: none). Not owned when set.
    CMP_CAP_INSTANCE* get_cap_instance() const { return m_cap_instance; }
    void set_cap_instance(CMP_CAP_INSTANCE* cap_instance) { m_cap_instance = cap_instance; }

    // The operating conditions the project's assignments give; null when it assigns none.
    const CMP_OPERATING_CONDITIONS* get_assigned_operating_conditions() const {
        return m_has_assigned_conditions ? &m_assigned_conditions : nullptr;
    }
    void set_assigned_operating_conditions(const CMP_OPERATING_CONDITIONS& conditions) {
        m_assigned_conditions = conditions;
        m_has_assigned_conditions = true;
    }

  private:
    FIO_PATH m_project_path;
    std::string m_project_name;
    std::string m_revision_name;
    std::string m_exe_name;
    CMP_REVISION_NAMESPACE* m_namespace = nullptr;
    std::unique_ptr<CMP_REVISION_NAMESPACE> m_owned_namespace;
    DEV_FAMILY_ENUM m_family = DEV_FAMILY_INVALID;
    DEV_PART_ENUM m_part = DEV_PART_INVALID;
    CDB_CHIP_DB_ENTRY* m_chip_entry = nullptr;
    CMP_CAP_INSTANCE m_own_cap_instance;
    CMP_CAP_INSTANCE* m_cap_instance = &m_own_cap_instance;
    CMP_OPERATING_CONDITIONS m_assigned_conditions;
    bool m_has_assigned_conditions = false;
};

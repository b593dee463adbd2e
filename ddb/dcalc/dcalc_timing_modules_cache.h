// DCALC_TIMING_MODULES_CACHE: the process-wide cache of the models read from
// ".ddb" archives.
//
// Model
// -----
// Three maps, each keyed by an archive's path without its extension:
// - common block models (DCALC_TIMING_MODULES), keyed by the installed path
//   of the model or by the caller's path;
// - per-corner block models (DCALC_PER_CORNER_TIMING_MODULES), each bound to
//   its common model, which it names by m_common_model_name; many corners
//   share one common model, read once;
// - timing databases (DCALC_TIMING_DATABASE).
// An object is read the first time somebody asks for it and is then shared by
// every later caller, in every thread. The cache owns what it returns.
//
//     DCALC_TIMING_MODULES_CACHE* cache = DCALC_TIMING_MODULES_CACHE::get_instance();
//     DCALC_PER_CORNER_TIMING_MODULES* corner =
//         cache->get_model("/models/lab_slow", false, DEV_FAMILY_INVALID, nullptr, VERSION_DEFAULT);
//     corner->get_timing_modules();   // the common model, read from its own archive
//     cache->delete_model("/models/lab_slow");   // gives back the reference get_model took
//
// Installed common models live in the family's data folder
// (DEV_FAMILY_MANAGER::get_ddb_fullpath_of) under the lower-cased file name
// "ddb_<family debug name>_<model>_model", after the family resolution of
// DCALC_TIMING_DATABASE::get_overridden_family_enum.
//
// Holders of per-corner models
// ----------------------------
// Every get_model takes a reference to the model it returns and delete_model
// gives one back; the model is freed when the last reference goes, and the
// next get_model reads its archive again. delete_model of a name that holds
// no model frees nothing. Common models and timing databases are freed only
// with the whole cache (delete_caches_explicitly with per_corner_only false,
// or at exit), so they outlive the corners bound to them.
//
// Threads
// -------
// The getters and delete_model may be called from any thread at once. A
// map's mutex is held only while an entry is found or inserted; an entry's
// own mutex is held for the whole check-and-read of that entry, so a second
// caller of one key waits and gets the same object, and different keys are
// read in parallel. Lookups of an object already read take no lock at all
// (a lock-free index over each map's entries). Lock order: a per-corner entry, then the common map, then
// a common entry; reading inside an entry's lock opens the "BCM" namespace
// through KSYM_MODIFY_NAMESPACE_SCOPE. Entries never move (KTL_HASH_LITE
// relinks its nodes when it grows), so an entry stays valid after the map's
// mutex is released. delete_caches_explicitly and the destructor take no lock:
// they run when nothing else uses the cache.
//
// Failures
// --------
// A missing or unreadable archive is the persistence service's exception
// (PDB_INVALID_PATH_ERRC for a missing file); it reaches the caller, and the
// entry stays empty and unlocked, so a later call reads again. Checks that
// fail are internal errors of module "DCALC".
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_timing_database.h"
#include "ktl/ktl_hash_lite_sys.h"
#include "platform/dev/dev_fwd.h"
#include "platform/thr/thr_fwd.h"

class DCALC_TIMING_MODULES;
class DCALC_PER_CORNER_TIMING_MODULES;

class DCALC_TIMING_MODULES_CACHE {
  public:
    // One map entry: its own lock and the object read from the archive (null
    // until the first read, and again after the last holder gave it back).
    template <class T>
    class DCALC_PDB_HANDLE {
      public:
        DCALC_PDB_HANDLE();
        // Entries are moved only into the map, before any other thread sees them.
        DCALC_PDB_HANDLE(DCALC_PDB_HANDLE&& other) noexcept;
        DCALC_PDB_HANDLE& operator=(DCALC_PDB_HANDLE&&) = delete;

        std::shared_ptr<THR_MUTEX> m_mutex;
        std::unique_ptr<T> m_object;
        // m_object once it is read, for lookups that take no lock; set after
        // the read and cleared before the object is freed, both under m_mutex.
        std::atomic<T*> m_loaded{nullptr};
        // References taken by get_model and not yet given back (per-corner
        // entries only). A lookup without the lock takes one only while
        // another is held, so a model at zero is never handed out.
        std::atomic<std::uint32_t> m_holders{0};
    };

    DCALC_TIMING_MODULES_CACHE();
    ~DCALC_TIMING_MODULES_CACHE();
    DCALC_TIMING_MODULES_CACHE(const DCALC_TIMING_MODULES_CACHE&) = delete;
    DCALC_TIMING_MODULES_CACHE& operator=(const DCALC_TIMING_MODULES_CACHE&) = delete;

    static DCALC_TIMING_MODULES_CACHE* get_instance();

    // The common model. With `installed`, `name` is a model name found in the
    // data folder of `family` after the family resolution; otherwise `name`
    // is the archive's path without extension and `family` and `version` are
    // not used. Null when the archive holds no model.
    DCALC_TIMING_MODULES* get_common_model(const char* name, bool installed, DEV_FAMILY_ENUM family,
                                           DCALC_TIMING_DB_VERSION_ENUM version);
    // The per-corner model read from `name` + ".ddb", bound to its common
    // model (asked for with `installed`, `family` and `version`). `debug_name`
    // (may be null) is the path of the model's debug side data, read only
    // when the model itself is read. Takes one reference to the model.
    DCALC_PER_CORNER_TIMING_MODULES* get_model(const char* name, bool installed, DEV_FAMILY_ENUM family,
                                               const char* debug_name, DCALC_TIMING_DB_VERSION_ENUM version);
    // Gives back one reference to the per-corner model of `name`, freeing it
    // with the last; the common model stays cached.
    void delete_model(const char* name);
    // Frees every per-corner model and, unless `per_corner_only`, every
    // common model and timing database. Takes no lock.
    void delete_caches_explicitly(bool per_corner_only);
    // The timing database read from `path` + ".ddb"; null when the read
    // yields none (the next call reads again).
    DCALC_TIMING_DATABASE* get_timing_db(const char* path);

  private:
    template <class T>
    using MAP = KTL_HASH_LITE<std::string, DCALC_PDB_HANDLE<T>>;

    // The entries of one map for lookups that take no lock: an open-addressed
    // table of pointers to the map's (stable) entries. Entries are added
    // under the map's mutex; a full table is copied into one twice its size,
    // and the old tables stay until the map is emptied, so a reader that
    // still walks one is safe.
    template <class T>
    class ENTRY_INDEX {
      public:
        using ENTRY = typename MAP<T>::value_type;

        ENTRY_INDEX();
        ~ENTRY_INDEX();
        ENTRY_INDEX(const ENTRY_INDEX&) = delete;
        ENTRY_INDEX& operator=(const ENTRY_INDEX&) = delete;

        // The entry of `key`, or null; any thread, no lock.
        DCALC_PDB_HANDLE<T>* find(const char* key) const;
        // Adds an entry just inserted into the map; under the map's mutex.
        void add(ENTRY* entry);
        // Forgets every entry; only when nothing else uses the cache.
        void clear();

      private:
        struct TABLE {
            std::size_t m_mask;
            std::unique_ptr<std::atomic<ENTRY*>[]> m_slots;
        };
        static void place(TABLE& table, ENTRY* entry);

        std::atomic<TABLE*> m_table{nullptr};
        std::vector<std::unique_ptr<TABLE>> m_tables;  // the current one last
        std::size_t m_count = 0;
    };

    // Reads a per-corner model into its empty entry (its lock held), with
    // its debug side data and its common model, and takes the first reference.
    DCALC_PER_CORNER_TIMING_MODULES* read_model(DCALC_PDB_HANDLE<DCALC_PER_CORNER_TIMING_MODULES>& entry,
                                                const char* name, bool installed, DEV_FAMILY_ENUM family,
                                                const char* debug_name, DCALC_TIMING_DB_VERSION_ENUM version);
    template <class T>
    DCALC_PDB_HANDLE<T>& find_or_insert_entry(MAP<T>& map, THR_MUTEX* map_mutex, ENTRY_INDEX<T>& index,
                                              const char* key);

    MAP<DCALC_TIMING_MODULES> m_common_models;
    std::unique_ptr<THR_MUTEX, void (*)(THR_MUTEX*)> m_common_models_mutex;
    MAP<DCALC_PER_CORNER_TIMING_MODULES> m_per_corner_models;
    std::unique_ptr<THR_MUTEX, void (*)(THR_MUTEX*)> m_per_corner_models_mutex;
    MAP<DCALC_TIMING_DATABASE> m_timing_dbs;
    std::unique_ptr<THR_MUTEX, void (*)(THR_MUTEX*)> m_timing_dbs_mutex;
    ENTRY_INDEX<DCALC_TIMING_MODULES> m_common_index;
    ENTRY_INDEX<DCALC_PER_CORNER_TIMING_MODULES> m_per_corner_index;
    ENTRY_INDEX<DCALC_TIMING_DATABASE> m_timing_db_index;
};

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
// every later caller, in every thread, while its archive stays as it was
// read. The cache owns what it returns.
//
//     DCALC_TIMING_MODULES_CACHE* cache = DCALC_TIMING_MODULES_CACHE::get_instance();
//     DCALC_PER_CORNER_TIMING_MODULES* corner =
//         cache->get_model("/models/lab_slow", false, DEV_FAMILY_INVALID, nullptr, VERSION_DEFAULT);
//     corner->get_timing_modules();   // the common model, read from its own archive
//     cache->delete_model("/models/lab_slow", corner);   // gives back the reference get_model took
//
// Installed common models live in the family's data folder
// (DEV_FAMILY_MANAGER::get_ddb_fullpath_of) under the lower-cased file name
// "ddb_<family debug name>_<model>_model", after the family resolution of
// DCALC_TIMING_DATABASE::get_overridden_family_enum.
//
// Archives that change
// ---------------------
// Each object is kept with the identity of the archive file it was read from
// (device, inode, size, modification and change times to the nanosecond,
// taken before the read). Every getter compares it with the file as it is
// now: a file that was replaced or rewritten since is read again, and the
// new object serves the callers from then on. While a command of the tool
// runs (a COMMAND_SCOPE is open), each file is looked at once: a getter of an
// object whose file was looked at since the command began takes the object
// as it is, so a command that loads many models looks at each archive once
// however often it asks; the next command looks again, so a flow run twice
// reads an archive changed in between again, as a fresh process would.
// Outside a command every getter looks at the file. A model bound to a common
// model whose archive changed is read again too, so it is bound to what the
// common archive holds now. forget_archive drops the object of a path at
// once: the manager calls it for every archive it writes, so a file
// rewritten within one tick of the file system's clock is read again as well.
// A file that is gone leaves its object as it was read (nothing newer exists).
// An object replaced so stays alive while anybody holds it (below) and is
// freed with its last holder, so a process that writes an archive again and
// again keeps only what is still held.
//
// Holders
// -------
// Every get_model takes a reference to the model it returns and delete_model
// gives one back, naming the model it got: the reference goes back to that
// object, whether it is still the one cached under the name or one replaced
// since. The model is freed when its last reference goes (a cached one's
// next get_model then reads its archive again). delete_model of a model the
// name does not hold, or holds no reference to, frees nothing.
// A common model is held by every per-corner model bound to it (until that
// model is freed) and by every take_common_model until give_back_common_model;
// a timing database by every take_timing_db until give_back_timing_db. The
// object cached under a name stays cached without holders (the next getter
// takes it as it is); one replaced since is freed when its last holder goes,
// at once when it has none. What get_common_model and get_timing_db return
// takes no reference: it is valid only until its archive is written again
// (forget_archive) or a getter finds the file changed, unless somebody holds
// it then; a caller that keeps it longer takes it (take_common_model,
// take_timing_db) and gives it back. hold_model and its kin add a reference
// to an object somebody holds already (what a netlist keeps of the models a
// manager loaded). Everything is freed with the whole cache
// (delete_caches_explicitly with per_corner_only false, or at exit).
//
// Threads
// -------
// The getters, delete_model and forget_archive may be called from any thread
// at once. A map's mutex is held only while an entry is inserted; entries are
// found through a lock-free index over each map. An entry's own mutex is held
// for the whole check-and-read of that entry, so a second caller of one key
// waits and gets the same object, and different keys are read in parallel;
// the archive's file is looked at (stat) before the lock is taken (the file
// of a per-corner model's debug record under it). delete_model finds the
// caller's model and gives its reference back under one hold of the entry's
// mutex, so a forget_archive or a re-read of a changed file on another
// thread comes wholly before or wholly after it. A command's scope is the
// process's: while one is open on any thread, getters on every thread (the
// command's own tasks among them) look at each file once. Lock order: a
// per-corner entry, then the common map, then a common entry; reading inside
// an entry's lock opens the "BCM" namespace through
// KSYM_MODIFY_NAMESPACE_SCOPE. Entries never move (KTL_HASH_LITE relinks its
// nodes when it grows), so an entry stays valid after the map's mutex is
// released. delete_caches_explicitly and the destructor take no lock: they
// run when nothing else uses the cache.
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
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ddb/dcalc/dcalc_timing_database.h"
#include "ktl/ktl_hash_lite_sys.h"
#include "platform/dev/dev_fwd.h"
#include "platform/thr/thr_fwd.h"

class DCALC_TIMING_MODULES;
class DCALC_PER_CORNER_TIMING_MODULES;

class DCALC_TIMING_MODULES_CACHE {
  public:
    // The identity of an archive file when it was read; `m_exists` false
    // for a path with no file.
    struct FILE_STAMP {
        bool m_exists = false;
        std::uint64_t m_device = 0;
        std::uint64_t m_inode = 0;
        std::int64_t m_size = 0;
        std::int64_t m_modified_ns = 0;
        std::int64_t m_changed_ns = 0;

        // The file `base` + ".ddb" as it is now.
        static FILE_STAMP of_archive(const std::string& base);
        bool operator==(const FILE_STAMP& other) const;
        bool operator!=(const FILE_STAMP& other) const { return !(*this == other); }
        // Whether an object read when the file was `*this` still shows the
        // file that is `now` (a file that is gone changes nothing).
        bool still(const FILE_STAMP& now) const { return !now.m_exists || *this == now; }
    };

    // One map entry: its own lock, the object read from the archive (null
    // until the first read, and again after the last holder gave it back)
    // with the file it was read from, and the objects read before it whose
    // archive changed since, kept for those that still hold them.
    template <class T>
    class DCALC_PDB_HANDLE {
      public:
        DCALC_PDB_HANDLE();
        // Entries are moved only into the map, before any other thread sees them.
        DCALC_PDB_HANDLE(DCALC_PDB_HANDLE&& other) noexcept = default;
        DCALC_PDB_HANDLE& operator=(DCALC_PDB_HANDLE&&) = delete;

        // An object read earlier, its holders and, for a per-corner model,
        // the key of the common model it is bound to.
        struct REPLACED {
            std::unique_ptr<T> m_object;
            std::uint32_t m_holders = 0;
            std::string m_bound_key;
        };
        // An object no longer held, for the caller to free (after giving
        // back the common model a per-corner one is bound to).
        struct FREED {
            std::unique_ptr<T> m_object;
            std::string m_bound_key;
        };

        // Moves the object into m_replaced, or, without a holder, out to be
        // freed (the caller holds m_mutex).
        FREED replace();
        // Gives back one holder of `object` (m_object or a replaced one);
        // returns a replaced object whose last holder went, and m_object
        // when `free_current` and its last holder went (the caller holds
        // m_mutex). An object the entry does not hold, or holds without a
        // holder, changes nothing.
        FREED give_back(const T* object, bool free_current);
        // One more holder of `object` (m_object or a replaced one) when it
        // has one already; false, changing nothing, otherwise (the caller
        // holds m_mutex).
        bool hold(const T* object);
        // The archive `key`'s file as a getter in `command` (0: none) looks
        // at it before it takes m_mutex, so that callers of one key look in
        // parallel; none when that command looked at it already.
        std::optional<FILE_STAMP> look(const char* key, std::uint64_t command) const;
        // Whether m_object still shows its archive `key` to a caller in
        // `command`: its files were looked at during that command already,
        // or they are as they were read (noted then as looked at). When not,
        // `stamp` holds the archive's file as it is now (`stamp` may hold it
        // already, from look). The caller holds m_mutex.
        bool current(const char* key, std::uint64_t command, std::optional<FILE_STAMP>& stamp);
        // Notes that the files of m_object were looked at during `command`
        // (0: none), and publishes m_object for looked_object. The caller
        // holds m_mutex. Stores only a change: lookups of one key in
        // parallel keep its line shared.
        void set_looked(std::uint64_t command) {
            T* const object = m_object.get();
            if (m_looked.m_object.load(std::memory_order_relaxed) != object) {
                m_looked.m_object.store(object, std::memory_order_release);
            }
            if (m_looked.m_command.load(std::memory_order_relaxed) != command) {
                m_looked.m_command.store(command, std::memory_order_release);
            }
        }
        // The object whose files `command` looked at already, taken without
        // the lock; null when there is none. Only for getters that take no
        // reference (common models and timing databases): what they return
        // stays valid while its archive is not written again.
        T* looked_object(std::uint64_t command) const {
            if (command == 0 || m_looked.m_command.load(std::memory_order_acquire) != command) return nullptr;
            return m_looked.m_object.load(std::memory_order_acquire);
        }

        std::shared_ptr<THR_MUTEX> m_mutex;
        std::unique_ptr<T> m_object;
        FILE_STAMP m_stamp;
        // The debug side data read with a per-corner model, and its file.
        std::string m_debug_name;
        FILE_STAMP m_debug_stamp;
        // Holders of m_object not yet given back.
        std::uint32_t m_holders = 0;
        // The key of the common model m_object is bound to (per-corner
        // entries).
        std::string m_bound_key;
        std::vector<REPLACED> m_replaced;
        // The command during which the files of m_object were last looked
        // at (0: none), and m_object then: written under m_mutex, read by
        // look and looked_object without it.
        struct LOOKED {
            LOOKED() = default;
            LOOKED(LOOKED&& other)
            noexcept
                : m_command(other.m_command.load(std::memory_order_relaxed)),
                  m_object(other.m_object.load(std::memory_order_relaxed)) {}
            std::atomic<std::uint64_t> m_command{0};
            std::atomic<T*> m_object{nullptr};
        } m_looked;
    };

    // One command of the tool: while any is open, each archive file is
    // looked at once per command (see "Archives that change"). Scopes nest;
    // each one opened begins a new command.
    class COMMAND_SCOPE {
      public:
        COMMAND_SCOPE();
        ~COMMAND_SCOPE();
        COMMAND_SCOPE(const COMMAND_SCOPE&) = delete;
        COMMAND_SCOPE& operator=(const COMMAND_SCOPE&) = delete;
    };

    DCALC_TIMING_MODULES_CACHE();
    ~DCALC_TIMING_MODULES_CACHE();
    DCALC_TIMING_MODULES_CACHE(const DCALC_TIMING_MODULES_CACHE&) = delete;
    DCALC_TIMING_MODULES_CACHE& operator=(const DCALC_TIMING_MODULES_CACHE&) = delete;

    static DCALC_TIMING_MODULES_CACHE* get_instance();

    // The common model. With `installed`, `name` is a model name found in the
    // data folder of `family` after the family resolution; otherwise `name`
    // is the archive's path without extension and `family` and `version` are
    // not used. Null when the archive holds no model. No reference is taken:
    // the model may be freed once its archive is written again (see
    // "Holders").
    DCALC_TIMING_MODULES* get_common_model(const char* name, bool installed, DEV_FAMILY_ENUM family,
                                           DCALC_TIMING_DB_VERSION_ENUM version);
    // get_common_model that also takes a reference to the model it returns
    // (none with null); `key` is set to the name to give it back by.
    DCALC_TIMING_MODULES* take_common_model(const char* name, bool installed, DEV_FAMILY_ENUM family,
                                            DCALC_TIMING_DB_VERSION_ENUM version, std::string& key);
    // Gives back one reference take_common_model took to `model` under `key`.
    void give_back_common_model(const std::string& key, const DCALC_TIMING_MODULES* model);
    // The per-corner model read from `name` + ".ddb", bound to its common
    // model (asked for with `installed`, `family` and `version`). `debug_name`
    // (may be null) is the path of the model's debug side data, read only
    // when the model itself is read. Takes one reference to the model.
    DCALC_PER_CORNER_TIMING_MODULES* get_model(const char* name, bool installed, DEV_FAMILY_ENUM family,
                                               const char* debug_name, DCALC_TIMING_DB_VERSION_ENUM version);
    // Gives back one reference to `model`, which get_model(`name`) returned
    // (the model now cached there, or one read before it whose archive
    // changed since), freeing it with the last; its common model stays
    // cached.
    void delete_model(const char* name, const DCALC_PER_CORNER_TIMING_MODULES* model);
    // One more reference to `model`, which get_model(`name`) returned and
    // somebody holds still (the model cached there, or one read before it),
    // given back by delete_model; the common model it is bound to stays
    // held with it. False, taking none, when the cache holds no such model.
    bool hold_model(const char* name, const DCALC_PER_CORNER_TIMING_MODULES* model);
    // The same for a common model held under `key` (the key
    // take_common_model gave) and a timing database held under `path`;
    // given back by give_back_common_model and give_back_timing_db.
    bool hold_common_model(const std::string& key, const DCALC_TIMING_MODULES* model);
    bool hold_timing_db(const char* path, const DCALC_TIMING_DATABASE* db);
    // Forgets the objects read from the archive `base` + ".ddb" (a model,
    // a common model or a timing database), which is being written: the
    // next getter reads the file again. Those who hold them keep them.
    void forget_archive(const std::string& base);
    // Frees every per-corner model and, unless `per_corner_only`, every
    // common model and timing database. Takes no lock.
    void delete_caches_explicitly(bool per_corner_only);
    // The timing database read from `path` + ".ddb"; null when the read
    // yields none (the next call reads again). No reference is taken, as
    // with get_common_model.
    DCALC_TIMING_DATABASE* get_timing_db(const char* path);
    // get_timing_db that also takes a reference to the database it returns
    // (none with null), and its give-back.
    DCALC_TIMING_DATABASE* take_timing_db(const char* path);
    void give_back_timing_db(const char* path, const DCALC_TIMING_DATABASE* db);

    // For tests: `pause` (when not empty) runs inside delete_model after it
    // found the caller's model and before it gives the reference back, with
    // the entry's mutex held. Set while no other thread uses the cache.
    void set_give_back_pause(std::function<void()> pause) { m_give_back_pause = std::move(pause); }
    // For tests: how many per-corner models of `name` the cache keeps (the
    // one cached there and those replaced whose holders have not all given
    // them back); the same for common models and timing databases.
    std::size_t models_kept(const char* name);
    std::size_t common_models_kept(const char* name);
    std::size_t timing_dbs_kept(const char* name);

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

    // Reads a per-corner model into its entry (its lock held; an object the
    // entry holds is replaced), with its debug side data and its common
    // model, and takes the first reference. `stamp` is the archive's file
    // before the read.
    DCALC_PER_CORNER_TIMING_MODULES* read_model(DCALC_PDB_HANDLE<DCALC_PER_CORNER_TIMING_MODULES>& entry,
                                                const char* name, const FILE_STAMP& stamp, bool installed,
                                                DEV_FAMILY_ENUM family, const char* debug_name,
                                                DCALC_TIMING_DB_VERSION_ENUM version);
    // The common model of `key` as get_common_model gives it; with `take`
    // the reference is taken under the entry's lock, and the object is never
    // one published for lock-free lookups.
    DCALC_TIMING_MODULES* common_model(const char* key, bool take);
    DCALC_TIMING_DATABASE* timing_db(const char* path, bool take);
    // Frees a per-corner model no longer held and gives back the common
    // model it is bound to.
    void free_corner(DCALC_PDB_HANDLE<DCALC_PER_CORNER_TIMING_MODULES>::FREED freed);
    // The command now running (0: none).
    std::uint64_t current_command() const {
        return m_open_commands.load(std::memory_order_acquire) != 0 ? m_command.load(std::memory_order_acquire) : 0;
    }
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
    // The last command begun, and how many scopes are open.
    std::atomic<std::uint64_t> m_command{0};
    std::atomic<std::uint32_t> m_open_commands{0};
    std::function<void()> m_give_back_pause;
};

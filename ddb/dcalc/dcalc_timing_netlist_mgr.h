// The timing netlist manager: the block timing models of one device family,
// their model archives and the timing database that maps corners to them.
//
// Model
// -----
// A manager files, by name, non-owning pointers to per-corner models
// (DCALC_PER_CORNER_TIMING_MODULES, one corner's arc data and nets) and to
// their common models (DCALC_TIMING_MODULES, the blocks, instances and pins
// all corners of a block share). Models read from archives belong to the
// process-wide cache (dcalc_timing_modules_cache.h); models made for building
// (create_timing_model, create_common_timing_model) belong to the caller.
// The manager holds one reference of the cache to every per-corner model it
// loaded (a second load of one it holds gives the new reference back at
// once), to every common model load_installed_common_model gave and to the
// cached timing database it reads, and gives them all back when it is
// destroyed, so what no holder keeps is freed, also what was read from an
// archive written again since. A model it forgets (remove_model) keeps its
// reference until then. Netlists hold references of their own (below), so
// a manager and its netlists may go in any order.
//
// The manager serves a list of operating points (DCALC_TIMING_MODEL) and
// works with at most one timing database (m_timing_db): its own local one,
// empty or read from a timing-database text, or one the cache read from an
// archive. Loading a model that is not installed records a corner for every
// operating point in that database. A cached database is shared by every
// manager of the process, so the first such write gives this manager its
// own copy of it (m_timing_db_copy) and the cached one stays as it was read.
//
//     DCALC_TIMING_NETLIST_MANAGER_IMPL mgr(DEV_FAMILY_JADEON);
//     mgr.load_model("/models/lab_slow", false, nullptr, VERSION_DEFAULT);   // files it, records corners
//     mgr.save_model("lab_slow", true, false, "/out/lab_slow", "/out/lab");  // two archives
//     mgr.install_model("lab_slow", true, true);       // into the family's data folders, with debug record
//
// Model archives
// --------------
// Each archive is the file <base>.ddb holding one root object. A saved
// per-corner model gives up to three: the model, its common model and, with
// the debug flag, its debug record (DCALC_DEBUG_DDB), which takes the detail
// networks of the nets that are neither high-accuracy nor moded. Those
// details are left out of the model archive and written to the debug
// archive; the live model gets them back once the archives are written.
// Archives are LZMA2-compressed by a two-thread encoder (preset 4 with a
// 256 KiB dictionary, or preset 7 with 16 MiB when the environment variable
// VMSU_RC is "1"), or stored plain when the setting disable_lzma_compression
// is on (the timing database is always compressed).
//
// Netlists
// --------
// A netlist is made for a netlist type and version with one corner per
// operating point (the corners' models loaded first, by load_timing_corner
// or load_corners, or else from the installed archives as it is built), or
// from a netlist text that names its corners or only its type
// (dcalc_timing_netlist_mgr_netlists.cpp). The caller owns it, and it holds
// what it reads until it is deleted, also after the manager is: a reference
// of the cache to each loaded per-corner model of its corners (which holds
// that model's common model) and to its own common model when loaded, one
// to the cached timing database the manager reads, and a share of the
// manager's own databases, which its corners point into. Models made for
// building (create_timing_model, create_common_timing_model) stay their
// caller's, who keeps them while a netlist over them lives. The facade
// hands out a multicorner netlist when the corners' common models differ;
// its corner netlists share what the netlist held.
//
//     DCALC_TIMING_NETLIST_MANAGER facade(DEV_FAMILY_JADEON, models, models[0]);
//     facade.load_timing_db();
//     facade.load_timing_corner(lab, VERSION_DEFAULT);
//     std::unique_ptr<DCALC_TIMING_NETLIST> netlist = facade.generate_netlist(lab, VERSION_DEFAULT);
//
// Threads
// -------
// The manager lock (m_mutex) guards the two model maps; load_model may run
// from several threads at once (load_corners runs it in a TBB parallel_for).
// The timing-database operations run in the thread that drives the manager.
#pragma once

#include <lzma.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "ddb/dcalc/dcalc_timing_database.h"
#include "ddb/dcalc/dcalc_timing_modules_interface.h"
#include "ktl/ktl_hash_lite_sys.h"
#include "ktl/ktl_hash_set_lite.h"
#include "platform/dev/dev_fwd.h"
#include "platform/ksym/ksym.h"
#include "platform/thr/thr_fwd.h"

class VELMORA_EXCEPTION;
class DCALC_TIMING_MODULES;
class DCALC_PER_CORNER_TIMING_MODULES;
class DCALC_TIMING_MODULES_CACHE;
class DCALC_TIMING_NETLIST;
class DCALC_TIMING_NETLIST_IMPL;

// The liblzma multithreaded encoder set up for model and timing-database
// archives: one LZMA2 filter at preset 7 with a 16 MiB dictionary when
// VMSU_RC is "1" (ASCII case ignored), else preset 4 with 256 KiB; 2
// threads, liblzma's block size, no timeout, CRC32. A preset liblzma rejects
// is an internal error. The options point into the object, which therefore
// neither copies nor moves.
// In a handler of `e`: a persistence error (an archive that is missing, or
// cannot be read or written) is posted as a message and its text returned
// as a user reads it; any other error passes on.
std::string dcalc_post_archive_error(const VELMORA_EXCEPTION& e);

class DCALC_MODEL_ARCHIVE_ENCODER {
  public:
    DCALC_MODEL_ARCHIVE_ENCODER();
    DCALC_MODEL_ARCHIVE_ENCODER(const DCALC_MODEL_ARCHIVE_ENCODER&) = delete;
    DCALC_MODEL_ARCHIVE_ENCODER& operator=(const DCALC_MODEL_ARCHIVE_ENCODER&) = delete;

    const lzma_mt& options() const { return m_options; }
    std::uint32_t preset() const { return m_preset; }

  private:
    std::uint32_t m_preset = 4;
    lzma_options_lzma m_lzma2{};
    lzma_filter m_filters[2]{};
    lzma_mt m_options{};
};

using DCALC_TIMING_CORNER = DCALC_TIMING_DATABASE::CORNER_MAP::value_type;

class DCALC_TIMING_NETLIST_MANAGER_IMPL {
  public:
    explicit DCALC_TIMING_NETLIST_MANAGER_IMPL(DEV_FAMILY_ENUM family);
    // Gives back the cache's references to the models it loaded, then frees
    // the maps (names only), the local database and its copy; cached
    // databases, and models made for building, stay with their owners.
    ~DCALC_TIMING_NETLIST_MANAGER_IMPL();
    DCALC_TIMING_NETLIST_MANAGER_IMPL(const DCALC_TIMING_NETLIST_MANAGER_IMPL&) = delete;
    DCALC_TIMING_NETLIST_MANAGER_IMPL& operator=(const DCALC_TIMING_NETLIST_MANAGER_IMPL&) = delete;

    // ---- string parsers (device-database and corner-key names)
    std::uint32_t get_device_from_string(const char* name) const;
    std::uint32_t get_speedgrade_from_string(const char* name) const;
    std::uint32_t get_voltage_from_string(const char* name) const;
    std::int32_t get_temperature_from_string(const char* name) const;
    DCALC_TIMING_DB_VERSION_ENUM get_version_from_string(const char* name) const;
    std::uint32_t get_grade_revision_from_string(const char* name) const;

    // ---- models
    // Gets the per-corner model `name` from the cache (an installed model
    // name, or an archive path without ".ddb"), files it and its common
    // model, and, when not installed, records one corner per operating point
    // in the timing database (made empty when there is none).
    void load_model(const char* name, bool installed, const char* debug_name, DCALC_TIMING_DB_VERSION_ENUM version);
    // Loads the family's installed model `name` (with its installed debug
    // record when `debug`); false, doing nothing, when an archive is missing.
    bool load_installed_model(const char* name, bool debug);
    DCALC_TIMING_MODULES* load_installed_common_model(const char* name);
    DCALC_PER_CORNER_TIMING_MODULES* get_model(const char* name) const;
    bool has_model(const char* name) const;
    // Forgets the filed per-corner model `name` (the model stays with its
    // owner, a loaded one held until the manager goes); false when none is
    // filed under that name.
    bool remove_model(const char* name);
    // Appends the names of the filed per-corner models (map order).
    void get_timing_models(std::vector<std::string>& names) const;
    // New, empty models for building; filed here, owned by the caller.
    DCALC_PER_CORNER_TIMING_MODULES* create_timing_model(const char* name, const char* common_name,
                                                         const std::string& common_key);
    DCALC_TIMING_MODULES* create_common_timing_model(const char* name, const std::string& corner_key, KSYM netlist_type,
                                                     const std::string& release_tag);
    // The manager serves exactly this operating point from now on.
    void set_timing_model(const DCALC_TIMING_MODEL& model);

    // ---- model archives
    // Saves the filed model `name` (and its common model with `with_common`)
    // to `file` and `common_file`, or, with no file, to the models' own names;
    // with `debug` its debug record goes to the model's path + "_debug".
    void save_model(const char* name, bool with_common, bool debug, const char* file, const char* common_file) const;
    // Writes the archives of `model`, of `common` when not null, and with
    // `debug` of the debug record split off the model (see the overview).
    void save_model(DCALC_PER_CORNER_TIMING_MODULES* model, DCALC_TIMING_MODULES* common, bool debug, const char* file,
                    const char* common_file, const std::string& debug_file) const;
    // Saves the filed model into the family's installed data folders. An
    // archive whose stream and encoder settings equal those of one this
    // process wrote (the save before it) is a copy of that file while the
    // file's bytes are still as written, else it is compressed again: the
    // same bytes either way.
    void install_model(const char* name, bool with_common, bool debug) const;

    // ---- corners
    // Loads the installed model of every corner (the database's family after
    // the model-family override, the corner's version), in parallel when
    // there are two or more; true.
    bool load_corners(const std::vector<const DCALC_TIMING_CORNER*>& corners, bool debug);
    // The operating points, with the current one appended when not listed.
    std::vector<DCALC_TIMING_MODEL> all_corners() const;
    // The versions, 8 down to 0 per operating point, whose corner of
    // `netlist_type` the database holds (exactly, or as its wildcard form);
    // the current operating point alone when the list finds none.
    std::vector<DCALC_TIMING_DB_VERSION_ENUM> get_all_versions_for_block(KSYM netlist_type) const;
    // Loads the corners of every operating point for every netlist type of
    // the database in `version` (VERSION_ANY: all), with their debug records.
    void load_timing_corner(DCALC_TIMING_DB_VERSION_ENUM version);
    // The same in every version, with debug records when `debug`.
    void load_timing_corner(bool debug);
    // Loads some corner of `netlist_type` and serves its operating point
    // alone; null, changing nothing, when the database has none.
    const DCALC_TIMING_CORNER* load_any_corner(KSYM netlist_type);
    // The common model of the current operating point's corner of
    // `netlist_type` with its version; version -1 picks the highest one the
    // database holds.
    DCALC_TIMING_MODULES_INTERFACE get_timing_modules_interface(KSYM netlist_type,
                                                                DCALC_TIMING_DB_VERSION_ENUM version) const;

    // ---- netlists (owned by the caller)
    // A netlist of `netlist_type` in `version` with one corner per operating
    // point.
    std::unique_ptr<DCALC_TIMING_NETLIST_IMPL> generate_netlist(KSYM netlist_type, DCALC_TIMING_DB_VERSION_ENUM version,
                                                                bool debug);
    // A netlist over `modules` with the given corners, one per operating
    // point; corners whose model is not filed are loaded from the installed
    // archives.
    std::unique_ptr<DCALC_TIMING_NETLIST_IMPL> generate_netlist(const DCALC_TIMING_MODULES_INTERFACE& modules,
                                                                const std::vector<const DCALC_TIMING_CORNER*>& corners,
                                                                bool debug);
    // Reads the netlist text `path` (its corners, or only its type) and
    // builds the netlist it describes; null, with the read error posted,
    // when nothing is at the path. A file that cannot be read to its end, or
    // whose records fit no corner or pin of the model, is the read failure
    // (dcalc_read_failed), and the manager's models stay as they were.
    std::unique_ptr<DCALC_TIMING_NETLIST_IMPL> load_netlist(const char* path, bool debug);
    // The netlist of records read from `file` (named in read errors).
    std::unique_ptr<DCALC_TIMING_NETLIST_IMPL> load_netlist(const std::string& file,
                                                            const DCALC_NETLIST_PARSER& records, bool debug);

    // ---- timing database
    // Uses the local database, empty, or read from the timing-database text
    // `path`; true. A text the reader refuses is its read error (thrown,
    // DCALC_TIMING_DATABASE::load_from_txt) with no database set and the
    // local one left empty, so the call can be repeated.
    bool create_timing_db(const char* path);
    // Uses the cache's database of the archive `path` (without ".ddb").
    bool load_timing_db(const char* path);
    // The family's installed database (after the corner-family override).
    bool load_installed_timing_db();
    // The archive (without ".ddb") that load_installed_timing_db reads.
    std::string installed_timing_db_file() const;
    // Writes the database in use to the archive `path`; false, with the
    // error posted, when the persistence service fails; then `failure`,
    // when given, is set to the posted text.
    bool save_timing_db(const char* path, std::string* failure = nullptr) const;
    // save_timing_db into the data folder of the database's own family;
    // false with no database. `installed`, when given, is set to the
    // archive written (without ".ddb").
    bool install_timing_db(std::string* failure = nullptr, std::string* installed = nullptr) const;

    const DCALC_TIMING_DATABASE* get_timing_db() const { return m_timing_db; }
    // The database to change: this manager's own, after copying a cached one
    // on the first change (other managers that read the same archive keep
    // seeing it as read). Null without a database.
    DCALC_TIMING_DATABASE* get_writable_timing_db() { return m_timing_db != nullptr ? &writable_timing_db() : nullptr; }
    DEV_FAMILY_ENUM get_family() const { return m_family; }
    const std::vector<DCALC_TIMING_MODEL>& get_timing_model_list() const { return m_timing_model_list; }
    const DCALC_TIMING_MODEL& get_current_timing_model() const { return m_current_timing_model; }

  private:
    // The database load_model may add corners to: this manager's own, after
    // copying a cached one on first use.
    DCALC_TIMING_DATABASE& writable_timing_db();
    // Applies the setting dcalc_override_timing_model_device to the models.
    void apply_device_override();
    // What `netlist`, made here, holds of what it reads (see "Netlists").
    std::shared_ptr<const void> netlist_holder(const DCALC_TIMING_NETLIST_IMPL& netlist) const;

    KTL_HASH_LITE<std::string, DCALC_TIMING_MODULES*> m_common_models;
    KTL_HASH_LITE<std::string, DCALC_PER_CORNER_TIMING_MODULES*> m_models;
    // The cache's reference held to each model loaded (one per model), and
    // to each common model load_installed_common_model gave, with the name
    // each was got by; under m_mutex.
    std::unordered_map<const DCALC_PER_CORNER_TIMING_MODULES*, std::string> m_references;
    std::unordered_map<const DCALC_TIMING_MODULES*, std::string> m_common_references;
    // The cached database load_timing_db took a reference to, and its path.
    const DCALC_TIMING_DATABASE* m_cached_timing_db = nullptr;
    std::string m_cached_timing_db_path;
    DCALC_TIMING_DATABASE* m_timing_db = nullptr;
    // Shared with the netlists made over them (netlist_holder).
    std::shared_ptr<DCALC_TIMING_DATABASE> m_local_timing_db = std::make_shared<DCALC_TIMING_DATABASE>();
    // This manager's copy of a cached database it added corners to.
    std::shared_ptr<DCALC_TIMING_DATABASE> m_timing_db_copy;
    DCALC_TIMING_MODULES_CACHE* m_cache;
    std::unique_ptr<THR_MUTEX, void (*)(THR_MUTEX*)> m_mutex;
    DEV_FAMILY_ENUM m_family;
    std::vector<DCALC_TIMING_MODEL> m_timing_model_list;
    DCALC_TIMING_MODEL m_current_timing_model;

    friend class DCALC_TIMING_NETLIST_MANAGER;
};

// The manager as the suite's timing programs use it: owns one
// implementation and counts the live managers of the process.
class DCALC_TIMING_NETLIST_MANAGER {
  public:
    DCALC_TIMING_NETLIST_MANAGER(DEV_FAMILY_ENUM family, const std::vector<DCALC_TIMING_MODEL>& models,
                                 const DCALC_TIMING_MODEL& current);
    ~DCALC_TIMING_NETLIST_MANAGER();
    DCALC_TIMING_NETLIST_MANAGER(const DCALC_TIMING_NETLIST_MANAGER&) = delete;
    DCALC_TIMING_NETLIST_MANAGER& operator=(const DCALC_TIMING_NETLIST_MANAGER&) = delete;

    // The family's installed timing database.
    bool load_timing_db();
    const KTL_HASH_SET_LITE<KSYM>& get_all_netlist_types() const;
    std::vector<DCALC_TIMING_DB_VERSION_ENUM> get_all_versions_for_block(KSYM netlist_type) const;

    std::uint32_t get_device_from_string(const char* name) const;
    std::uint32_t get_speedgrade_from_string(const char* name) const;
    std::uint32_t get_voltage_from_string(const char* name) const;
    std::int32_t get_temperature_from_string(const char* name) const;
    DCALC_TIMING_DB_VERSION_ENUM get_version_from_string(const char* name) const;
    std::uint32_t get_grade_revision_from_string(const char* name) const;

    // Loads the corners of every operating point, every type, every version.
    bool load_timing_corner();
    // Loads the corners of every operating point for `netlist_type` in
    // `version`.
    bool load_timing_corner(KSYM netlist_type, DCALC_TIMING_DB_VERSION_ENUM version);
    DCALC_TIMING_MODULES_INTERFACE get_timing_modules_interface(KSYM netlist_type,
                                                                DCALC_TIMING_DB_VERSION_ENUM version) const;
    // A netlist of `netlist_type` in `version`, one corner per operating
    // point; a multicorner netlist when the corners' common models differ.
    std::unique_ptr<DCALC_TIMING_NETLIST> generate_netlist(KSYM netlist_type, DCALC_TIMING_DB_VERSION_ENUM version);

    DCALC_TIMING_NETLIST_MANAGER_IMPL* get_impl() const { return m_manager_impl.get(); }

    // Frees every cached per-corner model and, unless `keep_common`, every
    // common model, also those a live netlist holds: for when no netlist
    // lives either. An internal error while any manager lives.
    static void unload_cell_models(bool keep_common);
    static int get_manager_count() { return s_manager_count.load(); }

  private:
    // The implementation of a forwarding member; `condition` is the text of
    // the internal error when there is none.
    DCALC_TIMING_NETLIST_MANAGER_IMPL& impl(const char* condition) const;

    std::unique_ptr<DCALC_TIMING_NETLIST_MANAGER_IMPL> m_manager_impl;
    static std::atomic<std::int32_t> s_manager_count;
};

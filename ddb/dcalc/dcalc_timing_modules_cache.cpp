// The process-wide timing-model cache and the installed-file paths of the
// timing database (see dcalc_timing_modules_cache.h).
#include "ddb/dcalc/dcalc_timing_modules_cache.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "ddb/dcalc/dcalc_bcm_timing_common.h"
#include "ddb/dcalc/dcalc_bcm_timing_nets.h"
#include "ddb/dcalc/dcalc_model_validation.h"
#include "ddb/dcalc/dcalc_per_corner_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_modules.h"
#include "ddb/dcalc/dcalc_scoped_lock.h"
#include "platform/dev/dev_family_manager.h"
#include "platform/dev/dstr.h"
#include "platform/ksym/ksym_modify_namespace_scope.h"
#include "platform/msg/msg_debug.h"
#include "ddb/dcalc/dcalc_check.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/pdb/pdb_archive.h"
#include "platform/thr/thr.h"

// Keeps one cached object per archive path for three kinds of data: common models, per-corner
// models and timing databases. A getter finds or creates the path's entry, compares the archive's
// file stamp with the one filed, and under the entry's own lock reads the archive again when they
// differ. Callers receive raw pointers, so entries count holders; an object that is replaced while
// held is set aside until its last holder gives it back. A per-corner model holds a reference on
// the common model it is bound to, and locks are taken in that order: per-corner entry first, then
// common entry. The first part also resolves which family's installed file stands for a requested
// model.
#define DCALC_SOURCE_UNIT "ddb/dcalc/dcalc_bcm_modules_cache"

namespace {

using SEG = PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>;

// The namespace that reading a model may add names to.
const KSYM s_bcm_namespace = bcm_namespace();

// The root object of the archive `base` + ".ddb", read through T's root
// transfer; null when the archive holds none. The persistence service throws
// for a missing or unreadable archive.
template <class T>
std::unique_ptr<T> read_root(const std::string& base) {
    PDB_ARCHIVE archive;
    archive.open(base.c_str());
    T* object = nullptr;
    pdb_read_ptr(archive, "", ".ddb", &pdb_xfr_ptr_func<SEG, T>, object, nullptr, DCALC_SOURCE_UNIT, __LINE__, "DCALC");
    archive.close();
    return std::unique_ptr<T>(object);
}

// Moves the net details of a model's debug side data into its nets. A record
// that gives one net's details to two nets is refused before any is moved
// (each net would own them).
void merge_debug_data(DCALC_PER_CORNER_TIMING_MODULES& model, DCALC_DEBUG_DDB& debug_data) {
    // Works on a sorted copy without nulls, because many nets may have no details and equal
    // pointers must become neighbours. Records {A, null, A} shrink to {A, A}, which adjacent_find
    // reports; {A, null, B} passes.
    std::vector<const DCALC_TIMING_NET_DETAILS*> given(debug_data.m_nets_debug.begin(), debug_data.m_nets_debug.end());
    given.erase(std::remove(given.begin(), given.end(), nullptr), given.end());
    std::sort(given.begin(), given.end());
    if (std::adjacent_find(given.begin(), given.end()) != given.end()) {
        DCALC_FAIL("each net's details given once");
    }
    DCALC_TIMING_NET_MANAGER& nets = model.m_net_manager;
    for (std::size_t i = 0; i < debug_data.m_nets_debug.size(); ++i) {
        const std::int32_t net_id = static_cast<std::int32_t>(i);
        // A record's position is its net id. The size test comes first, so an id that was narrowed
        // from a position above INT32_MAX is not used for the lookup.
        if (i > static_cast<std::size_t>(INT32_MAX) || !nets.is_valid_net_id(net_id)) {
            DCALC_FAIL("is_valid_net_id(net_id)");
        }
        // A reference to the slot, not a copy: once the net owns the details the slot is set to
        // null, so the side data no longer points at them even if a later record fails.
        DCALC_TIMING_NET_DETAILS*& details = debug_data.m_nets_debug[i];
        if (details == nullptr) continue;
        DCALC_TIMING_NET& net = nets.m_nets[i];
        if (net.m_net_details) DCALC_FAIL("!m_net_details");
        net.m_net_details.reset(details);
        details = nullptr;
    }
    debug_data.m_nets_debug.clear();
}

std::string to_lower(std::string text) {
    // std::tolower is undefined for negative arguments other than EOF, so each character is passed
    // as unsigned char.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Defined after s_bcm_namespace in the same unit, so it is constructed after the namespace handle
// that its reads use.
DCALC_TIMING_MODULES_CACHE s_inst;

}  // namespace

// ---------------------------------------------------------------- installed files

DEV_FAMILY_ENUM DCALC_TIMING_DATABASE::get_overridden_family_enum(DEV_FAMILY_ENUM family,
                                                                  DCALC_TIMING_DB_VERSION_ENUM version,
                                                                  const std::string& override_text) {
    // The first rule that applies wins: the model switch, then the missing-folder fallback, then
    // the override text, and finally the family itself. An override text therefore has no effect
    // on a family that one of the first two rules has already redirected.
    if (version == VERSION_FAMILY_OVERRIDE && s_dcalc_use_jd_models_for_br && family == DEV_FAMILY_BRAMBLERIDGE) {
        // Once per process, also when parallel corner loading resolves
        // families on several threads at once.
        static std::once_flag s_printed_once;
        std::call_once(s_printed_once, [] {
            // Starts false in the single run of this lambda; s_printed_once is what limits the
            // warning to once.
            bool printed = false;
            msg_print_hack_warning(&printed, "DCALC", DCALC_SOURCE_UNIT, __LINE__, "the timing-model owner", 430622,
                                   "Use Jadeon models for Bramble Ridge");
        });
        return DEV_FAMILY_JADEON;
    }
    if (family == DEV_FAMILY_WYVERNEL_II) {
        std::string folder;
        DEV_FAMILY_MANAGER::get_ddb_fullpath_of(family, folder);
        std::error_code ec;
        // The error_code overload reports failure by returning false instead of throwing, so a
        // folder that cannot be examined counts as missing and also leads to the fallback family.
        if (!std::filesystem::is_directory(folder, ec)) return DEV_FAMILY_WYVERNEL;
    }
    if (!override_text.empty()) {
        const DEV_FAMILY_ENUM named = DEV_FAMILY_MANAGER::get_family_enum_by_string(override_text);
        // An unknown name is not an error: it is reported as a debug message and the requested
        // family is kept.
        if (named != DEV_FAMILY_INVALID) return named;
        msg_vdebug_impl(MSG_D_LEVEL_2,
                        "Warning: Unrecognized family override '%s', expected an existing family with name in format "
                        "such as %s. Ignoring override.",
                        override_text.c_str(), dstr_get_user_string(DEV_FAMILY_JADEON).c_str());
    }
    return family;
}

// Builds the path without the ".ddb" ending, which read_root and FILE_STAMP::of_archive add
// themselves. The file is not checked for existence, and the result is true whenever the function
// returns. With no_override set, the missing-folder fallback is skipped along with the other
// redirections.
bool DCALC_TIMING_DATABASE::get_default_timing_model_installed_file(DEV_FAMILY_ENUM family, const char* model_name,
                                                                    std::string& path, bool no_override,
                                                                    DCALC_TIMING_DB_VERSION_ENUM version) {
    if (family == DEV_FAMILY_INVALID) DCALC_FAIL("family_enum != DEV_FAMILY_INVALID");
    const DEV_FAMILY_ENUM resolved =
        no_override ? family : get_overridden_family_enum(family, version, s_dcalc_override_timing_model_family);
    if (resolved == DEV_FAMILY_INVALID) DCALC_FAIL("family_enum != DEV_FAMILY_INVALID");
    DEV_FAMILY_MANAGER::get_ddb_fullpath_of(resolved, path);
    // The family services give the folder without a trailing separator.
    if (!path.empty() && path.back() != '/') path += '/';
    // Only the file name is lowered; the folder keeps its case. A debug string "FAM_A" with model
    // name "Slow" gives "ddb_fam_a_slow_model".
    path += to_lower(std::string("ddb_") + dstr_get_debug_string(resolved) + "_" + model_name + "_model");
    return true;
}

// ---------------------------------------------------------------- the entry index

template <class T>
DCALC_TIMING_MODULES_CACHE::ENTRY_INDEX<T>::ENTRY_INDEX() = default;

template <class T>
DCALC_TIMING_MODULES_CACHE::ENTRY_INDEX<T>::~ENTRY_INDEX() = default;

// Searches without a lock while add may run on another thread. The acquire load pairs with the
// release store in add, so a table seen here is seen with its slots filled. A miss is not final:
// the entry may have just gone into a newer table, which is why find_or_insert_entry looks again
// in the map under its mutex.
template <class T>
DCALC_TIMING_MODULES_CACHE::DCALC_PDB_HANDLE<T>* DCALC_TIMING_MODULES_CACHE::ENTRY_INDEX<T>::find(
    const char* key) const {
    const TABLE* table = m_table.load(std::memory_order_acquire);
    if (table == nullptr) return nullptr;
    const std::string_view text(key);
    // Linear probing that wraps through the mask, which works because table sizes are powers of
    // two. With mask 63, a hash that lands on slot 63 continues at 0, then 1. Entries are not
    // removed one by one, so the first empty slot proves the key absent.
    for (std::size_t i = std::hash<std::string_view>()(text) & table->m_mask;; i = (i + 1) & table->m_mask) {
        ENTRY* entry = table->m_slots[i].load(std::memory_order_acquire);
        if (entry == nullptr) return nullptr;
        if (entry->first == text) return &entry->second;
    }
}

// Takes the first free slot without looking for an equal key, so the caller must know that the key
// is new and the table must have room. Relaxed loads suffice because writers are serialized by the
// map's mutex; the release store makes the entry's key readable to a find that loads the slot.
template <class T>
void DCALC_TIMING_MODULES_CACHE::ENTRY_INDEX<T>::place(TABLE& table, ENTRY* entry) {
    std::size_t i = std::hash<std::string_view>()(entry->first) & table.m_mask;
    while (table.m_slots[i].load(std::memory_order_relaxed) != nullptr) i = (i + 1) & table.m_mask;
    table.m_slots[i].store(entry, std::memory_order_release);
}

template <class T>
void DCALC_TIMING_MODULES_CACHE::ENTRY_INDEX<T>::add(ENTRY* entry) {
    TABLE* table = m_table.load(std::memory_order_relaxed);
    // At most half full, so every probe ends at an empty slot.
    if (table == nullptr || 2 * (m_count + 1) > table->m_mask + 1) {
        // Sizes stay powers of two, starting at 64. The 32nd entry still fits, since 2 * 32 is not
        // above 64; the 33rd gives 66 and moves everything to a table of 128. make_unique
        // value-initializes the new slots, so they start null.
        const std::size_t size = table == nullptr ? 64 : 2 * (table->m_mask + 1);
        auto grown = std::make_unique<TABLE>(TABLE{size - 1, std::make_unique<std::atomic<ENTRY*>[]>(size)});
        if (table != nullptr) {
            for (std::size_t i = 0; i <= table->m_mask; ++i) {
                if (ENTRY* old = table->m_slots[i].load(std::memory_order_relaxed)) place(*grown, old);
            }
        }
        table = grown.get();
        // Earlier tables are kept as well, because a find on another thread may still be probing
        // one; they are freed in clear.
        m_tables.push_back(std::move(grown));
        place(*table, entry);
        // Published last, after the old entries and the new one are in place, so a reader that
        // loads this table misses none of them.
        m_table.store(table, std::memory_order_release);
    } else {
        place(*table, entry);
    }
    ++m_count;
}

template <class T>
void DCALC_TIMING_MODULES_CACHE::ENTRY_INDEX<T>::clear() {
    // Clearing frees the tables that find reads without a lock, so no other thread may be
    // searching the index at this time.
    m_table.store(nullptr, std::memory_order_relaxed);
    m_tables.clear();
    m_count = 0;
}

// ---------------------------------------------------------------- archive files

DCALC_TIMING_MODULES_CACHE::FILE_STAMP DCALC_TIMING_MODULES_CACHE::FILE_STAMP::of_archive(const std::string& base) {
    FILE_STAMP stamp;
    struct stat st {};
    // When stat fails for whatever reason, the default stamp is returned and no error is raised
    // here.
    if (::stat((base + ".ddb").c_str(), &st) != 0) return stamp;
    stamp.m_exists = true;
    stamp.m_device = static_cast<std::uint64_t>(st.st_dev);
    stamp.m_inode = static_cast<std::uint64_t>(st.st_ino);
    stamp.m_size = static_cast<std::int64_t>(st.st_size);
    // Seconds and nanoseconds are joined into one number, so 2 s and 5 ns become 2000000005. The
    // seconds are widened to 64 bits before the multiplication.
    stamp.m_modified_ns = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.m_changed_ns = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return stamp;
}

// Size and modification time alone can match after a file is swapped. The device and inode reveal
// a different file renamed into place, and the status-change time reveals a rewrite whose
// modification time was set back.
bool DCALC_TIMING_MODULES_CACHE::FILE_STAMP::operator==(const FILE_STAMP& other) const {
    return m_exists == other.m_exists && m_device == other.m_device && m_inode == other.m_inode &&
           m_size == other.m_size && m_modified_ns == other.m_modified_ns && m_changed_ns == other.m_changed_ns;
}

// ---------------------------------------------------------------- the cache

template <class T>
DCALC_TIMING_MODULES_CACHE::DCALC_PDB_HANDLE<T>::DCALC_PDB_HANDLE() : m_mutex(thr_mutex_create(), &thr_mutex_destroy) {}

// Empties the entry so that a new object can be filed; the caller must hold the entry's lock. An
// object with holders moves to m_replaced together with its count, so its pointers stay usable. An
// unheld one is returned, which lets the caller decide when it is destroyed. The bound key travels
// with the object because free_corner needs it later.
template <class T>
typename DCALC_TIMING_MODULES_CACHE::DCALC_PDB_HANDLE<T>::FREED
DCALC_TIMING_MODULES_CACHE::DCALC_PDB_HANDLE<T>::replace() {
    FREED freed;
    if (m_object && m_holders > 0) {
        m_replaced.push_back(REPLACED{std::move(m_object), m_holders, std::move(m_bound_key)});
    } else {
        freed = FREED{std::move(m_object), std::move(m_bound_key)};
    }
    m_object.reset();
    // A moved-from string has unspecified content, so it is cleared explicitly.
    m_bound_key.clear();
    m_holders = 0;
    m_stamp = FILE_STAMP();
    m_debug_name.clear();
    m_debug_stamp = FILE_STAMP();
    // Zero matches no command in look or current, so the next request examines the file again.
    set_looked(0);
    return freed;
}

// Gives back one reference, found by comparing pointers, so the object itself is not read. Null,
// unknown and unheld objects are ignored. free_current decides what happens when the current
// object loses its last holder: true hands it out for destruction, false leaves it cached with a
// count of zero.
template <class T>
typename DCALC_TIMING_MODULES_CACHE::DCALC_PDB_HANDLE<T>::FREED
DCALC_TIMING_MODULES_CACHE::DCALC_PDB_HANDLE<T>::give_back(const T* object, bool free_current) {
    FREED freed;
    if (object == nullptr) return freed;
    if (m_object.get() == object) {
        // Testing for zero first keeps the count from wrapping. From 2 it drops to 1 and returns;
        // from 1 it drops to 0 and goes on only if free_current is set.
        if (m_holders == 0 || --m_holders != 0 || !free_current) return freed;
        freed = FREED{std::move(m_object), std::move(m_bound_key)};
        m_object.reset();
        m_bound_key.clear();
        m_stamp = FILE_STAMP();
        set_looked(0);
        return freed;
    }
    const auto it = std::find_if(m_replaced.begin(), m_replaced.end(),
                                 [&](const REPLACED& earlier) { return earlier.m_object.get() == object; });
    if (it == m_replaced.end() || it->m_holders == 0) return freed;
    // A replaced object can no longer be handed out by a getter, so it leaves the entry with its
    // last holder, whatever free_current says.
    if (--it->m_holders == 0) {
        freed = FREED{std::move(it->m_object), std::move(it->m_bound_key)};
        m_replaced.erase(it);
    }
    return freed;
}

// Adds a reference only to an object that already has a holder. An unheld current object is
// refused, since replace may destroy it at any moment.
template <class T>
bool DCALC_TIMING_MODULES_CACHE::DCALC_PDB_HANDLE<T>::hold(const T* object) {
    if (object == nullptr) return false;
    if (m_object.get() == object) {
        if (m_holders == 0) return false;
        ++m_holders;
        return true;
    }
    const auto it = std::find_if(m_replaced.begin(), m_replaced.end(),
                                 [&](const REPLACED& earlier) { return earlier.m_object.get() == object; });
    if (it == m_replaced.end() || it->m_holders == 0) return false;
    ++it->m_holders;
    return true;
}

template <class T>
std::optional<DCALC_TIMING_MODULES_CACHE::FILE_STAMP> DCALC_TIMING_MODULES_CACHE::DCALC_PDB_HANDLE<T>::look(
    const char* key, std::uint64_t command) const {
    // Only a hint: current decides under the lock.
    if (command != 0 && m_looked.m_command.load(std::memory_order_relaxed) == command) return std::nullopt;
    // Callers do this before taking the entry's lock, so the file system access does not normally
    // keep other threads waiting.
    return FILE_STAMP::of_archive(key);
}

// Decides, under the entry's lock, whether the filed object may still be used. Whenever it returns
// false, `stamp` has been filled, and the callers rely on that when they dereference it. After
// true it may still be empty, because the first test answers without touching the file.
template <class T>
bool DCALC_TIMING_MODULES_CACHE::DCALC_PDB_HANDLE<T>::current(const char* key, std::uint64_t command,
                                                              std::optional<FILE_STAMP>& stamp) {
    if (m_object && command != 0 && m_looked.m_command.load(std::memory_order_relaxed) == command) return true;
    // Reached without a stamp when look trusted its hint but the object has since been dropped or
    // the mark has changed.
    if (!stamp) stamp = FILE_STAMP::of_archive(key);
    if (!m_object || !m_stamp.still(*stamp)) return false;
    // A model read with debug side data depends on two archives; a change to either makes it
    // stale.
    if (!m_debug_name.empty() && !m_debug_stamp.still(FILE_STAMP::of_archive(m_debug_name))) return false;
    // Marks the entry as checked, so further requests in the same command skip the file system.
    set_looked(command);
    return true;
}

DCALC_TIMING_MODULES_CACHE::COMMAND_SCOPE::COMMAND_SCOPE() {
    DCALC_TIMING_MODULES_CACHE& cache = *get_instance();
    // The new command first: a getter that sees the scope open sees it.
    cache.m_command.fetch_add(1, std::memory_order_acq_rel);
    cache.m_open_commands.fetch_add(1, std::memory_order_acq_rel);
}

DCALC_TIMING_MODULES_CACHE::COMMAND_SCOPE::~COMMAND_SCOPE() {
    // Only the number of open scopes goes down. The command number is not taken back, so marks
    // left by a finished command do not match a later one.
    get_instance()->m_open_commands.fetch_sub(1, std::memory_order_acq_rel);
}

// The maps' mutexes are separate from the mutex inside each entry, so a long archive read on one
// entry does not block lookups of other paths.
DCALC_TIMING_MODULES_CACHE::DCALC_TIMING_MODULES_CACHE()
    : m_common_models_mutex(thr_mutex_create(), &thr_mutex_destroy),
      m_per_corner_models_mutex(thr_mutex_create(), &thr_mutex_destroy),
      m_timing_dbs_mutex(thr_mutex_create(), &thr_mutex_destroy) {}

// Members go in reverse order: timing databases, then per-corner models, then
// the common models they point to.
DCALC_TIMING_MODULES_CACHE::~DCALC_TIMING_MODULES_CACHE() = default;

DCALC_TIMING_MODULES_CACHE* DCALC_TIMING_MODULES_CACHE::get_instance() { return &s_inst; }

// The map's entry for `key`, created empty when missing; the map's mutex is
// held only for the find or insert.
template <class T>
DCALC_TIMING_MODULES_CACHE::DCALC_PDB_HANDLE<T>& DCALC_TIMING_MODULES_CACHE::find_or_insert_entry(MAP<T>& map,
                                                                                                  THR_MUTEX* map_mutex,
                                                                                                  ENTRY_INDEX<T>& index,
                                                                                                  const char* key) {
    // Entries never move once inserted: one the index knows needs no lock.
    if (DCALC_PDB_HANDLE<T>* known = index.find(key)) return *known;
    DCALC_SCOPED_LOCK lock(map_mutex);
    std::string text(key);
    // Searched again under the mutex, because another thread may have inserted the key after the
    // index missed it.
    auto it = map.find(text);
    if (it == map.end()) {
        it = map.insert_impl(std::move(text), DCALC_PDB_HANDLE<T>()).first;
        index.add(&*it);
    }
    return it->second;
}

namespace {
// The key of a common model: its installed path, or the caller's path.
std::string common_key(const char* name, bool installed, DEV_FAMILY_ENUM family, DCALC_TIMING_DB_VERSION_ENUM version) {
    // Installed models are keyed by the resolved path, so requests that resolve to the same file
    // share one entry.
    if (!installed) return name;
    std::string installed_path;
    DCALC_TIMING_DATABASE::get_default_timing_model_installed_file(family, name, installed_path, false, version);
    return installed_path;
}
}  // namespace

// Takes no reference: unless someone else holds the model, the pointer lasts only until the entry
// is replaced or the cache is deleted. Use take_common_model to keep it longer.
DCALC_TIMING_MODULES* DCALC_TIMING_MODULES_CACHE::get_common_model(const char* name, bool installed,
                                                                   DEV_FAMILY_ENUM family,
                                                                   DCALC_TIMING_DB_VERSION_ENUM version) {
    return common_model(common_key(name, installed, family, version).c_str(), false);
}

// Counts the caller as a holder and returns the resolved key. The reference must be given back
// with that key, since resolving the name again could give another path if the override settings
// change in between.
DCALC_TIMING_MODULES* DCALC_TIMING_MODULES_CACHE::take_common_model(const char* name, bool installed,
                                                                    DEV_FAMILY_ENUM family,
                                                                    DCALC_TIMING_DB_VERSION_ENUM version,
                                                                    std::string& key) {
    key = common_key(name, installed, family, version);
    return common_model(key.c_str(), true);
}

void DCALC_TIMING_MODULES_CACHE::give_back_common_model(const std::string& key, const DCALC_TIMING_MODULES* model) {
    DCALC_PDB_HANDLE<DCALC_TIMING_MODULES>* entry = m_common_index.find(key.c_str());
    if (entry == nullptr) return;
    // Declared outside the locked block so that the model is destroyed after the mutex is
    // released.
    std::unique_ptr<DCALC_TIMING_MODULES> freed;
    {
        DCALC_SCOPED_LOCK lock(entry->m_mutex.get());
        freed = entry->give_back(model, false).m_object;
    }
}

DCALC_TIMING_MODULES* DCALC_TIMING_MODULES_CACHE::common_model(const char* key, bool take) {
    DCALC_PDB_HANDLE<DCALC_TIMING_MODULES>& entry =
        find_or_insert_entry(m_common_models, m_common_models_mutex.get(), m_common_index, key);
    const std::uint64_t command = current_command();
    // Taking a reference changes the holder count, which needs the lock, so only a plain get may
    // use this shortcut.
    if (!take) {
        if (DCALC_TIMING_MODULES* looked = entry.looked_object(command)) return looked;
    }
    std::optional<FILE_STAMP> stamp = entry.look(key, command);
    // Declared before the lock and therefore destroyed after it: the old model is torn down with
    // the mutex already released.
    std::unique_ptr<DCALC_TIMING_MODULES> freed;
    DCALC_SCOPED_LOCK lock(entry.m_mutex.get());
    if (!entry.current(key, command, stamp)) {
        KSYM_MODIFY_NAMESPACE_SCOPE scope(s_bcm_namespace);
        // Reading, checking and set-up all come before replace, so an exception in any of them
        // leaves the earlier model filed.
        std::unique_ptr<DCALC_TIMING_MODULES> model = read_root<DCALC_TIMING_MODULES>(key);
        // What the calculation indexes is checked before the model is filed
        // (the set-up reads every module's name from the string table).
        if (model) dcalc_validate_common_model(*model, std::string(key) + ".ddb");
        if (model) model->initialize_transient_members();
        freed = entry.replace().m_object;
        entry.m_object = std::move(model);
        // This stamp was taken before the read. If the file changes during the read, the filed
        // stamp is already out of date and a later check reads the archive again.
        entry.m_stamp = *stamp;
        entry.set_looked(command);
    }
    // An archive without a root object leaves the entry empty and returns null; no holder is
    // counted for it, and the next request reads again.
    if (take && entry.m_object) ++entry.m_holders;
    return entry.m_object.get();
}

// Each successful call counts one holder, to be given back through delete_model with the same
// name. The name is used as the path as it stands; `installed`, `family` and `version` serve to
// locate the common model.
DCALC_PER_CORNER_TIMING_MODULES* DCALC_TIMING_MODULES_CACHE::get_model(const char* name, bool installed,
                                                                       DEV_FAMILY_ENUM family, const char* debug_name,
                                                                       DCALC_TIMING_DB_VERSION_ENUM version) {
    DCALC_PDB_HANDLE<DCALC_PER_CORNER_TIMING_MODULES>& entry =
        find_or_insert_entry(m_per_corner_models, m_per_corner_models_mutex.get(), m_per_corner_index, name);
    const std::uint64_t command = current_command();
    std::optional<FILE_STAMP> stamp = entry.look(name, command);
    DCALC_SCOPED_LOCK lock(entry.m_mutex.get());
    const auto read = [&](const FILE_STAMP& now) {
        DCALC_PER_CORNER_TIMING_MODULES* model = read_model(entry, name, now, installed, family, debug_name, version);
        // Must follow read_model, whose call to replace resets the mark to zero.
        entry.set_looked(command);
        return model;
    };
    if (!entry.current(name, command, stamp)) return read(*stamp);
    // A cached model is bound already; its common model is still asked for
    // with the caller's arguments, as a model that was just read was. One
    // bound to a common model whose archive changed since is read again.
    const DCALC_TIMING_MODULES* common =
        get_common_model(entry.m_object->m_common_model_name.c_str(), installed, family, version);
    if (common == nullptr) DCALC_FAIL("timing_model != NULL && common_model != NULL");
    // Comparing addresses is enough: the cached model's reference keeps its common model alive, so
    // a newer one cannot occupy the same address.
    if (common != entry.m_object->m_timing_modules) {
        // Stamped afresh, because current may have returned true without filling `stamp`.
        return read(FILE_STAMP::of_archive(name));
    }
    ++entry.m_holders;
    return entry.m_object.get();
}

// Runs with the entry's lock held. The new model is read, given its debug details, bound and
// checked before the entry is touched, so a failure on the way leaves the earlier model in place.
// It returns with one holder, the caller.
DCALC_PER_CORNER_TIMING_MODULES* DCALC_TIMING_MODULES_CACHE::read_model(
    DCALC_PDB_HANDLE<DCALC_PER_CORNER_TIMING_MODULES>& entry, const char* name, const FILE_STAMP& stamp, bool installed,
    DEV_FAMILY_ENUM family, const char* debug_name, DCALC_TIMING_DB_VERSION_ENUM version) {
    std::unique_ptr<DCALC_PER_CORNER_TIMING_MODULES> timing_model;
    FILE_STAMP debug_stamp;
    {
        KSYM_MODIFY_NAMESPACE_SCOPE scope(s_bcm_namespace);
        timing_model = read_root<DCALC_PER_CORNER_TIMING_MODULES>(name);
        if (debug_name != nullptr) {
            // Stamped before reading, so a change made during the read is noticed by a later
            // check.
            debug_stamp = FILE_STAMP::of_archive(debug_name);
            std::unique_ptr<DCALC_DEBUG_DDB> debug_data = read_root<DCALC_DEBUG_DDB>(debug_name);
            DCALC_CHECK(debug_data != nullptr, "debug_data != nullptr");
            if (timing_model) merge_debug_data(*timing_model, *debug_data);
        }
    }
    std::string bound_key;
    DCALC_TIMING_MODULES* common = timing_model ? take_common_model(timing_model->m_common_model_name.c_str(),
                                                                    installed, family, version, bound_key)
                                                : nullptr;
    if (timing_model == nullptr || common == nullptr) {
        if (common != nullptr) give_back_common_model(bound_key, common);
        DCALC_FAIL("timing_model != NULL && common_model != NULL");
    }
    try {
        dcalc_validate_corner_model(*timing_model, *common, std::string(name) + ".ddb");
    } catch (...) {
        // The reference taken above belongs to a model that will not be filed. Without this it
        // would never be given back, and the common model would stay held.
        give_back_common_model(bound_key, common);
        throw;
    }
    timing_model->m_timing_modules = common;
    // Comes before the new fields are set, since replace clears them. The new model already holds
    // its common model, so if the old one shared it the count goes from 1 to 2 and back to 1,
    // without touching zero.
    free_corner(entry.replace());
    entry.m_object = std::move(timing_model);
    entry.m_bound_key = std::move(bound_key);
    entry.m_stamp = stamp;
    if (debug_name != nullptr) {
        entry.m_debug_name = debug_name;
        entry.m_debug_stamp = debug_stamp;
    }
    entry.m_holders = 1;
    return entry.m_object.get();
}

void DCALC_TIMING_MODULES_CACHE::free_corner(DCALC_PDB_HANDLE<DCALC_PER_CORNER_TIMING_MODULES>::FREED freed) {
    if (!freed.m_object) return;
    // Copied out before the per-corner model is destroyed. The common model is given back last,
    // because the per-corner model points to it until it is gone.
    const DCALC_TIMING_MODULES* common = freed.m_object->m_timing_modules;
    freed.m_object.reset();
    give_back_common_model(freed.m_bound_key, common);
}

// Gives back one reference from get_model or hold_model. With the last one the per-corner model is
// destroyed at once, unlike common models and timing databases, which stay cached when unheld. A
// pointer that the entry does not know is ignored.
void DCALC_TIMING_MODULES_CACHE::delete_model(const char* name, const DCALC_PER_CORNER_TIMING_MODULES* model) {
    // A name never asked for holds nothing to give back.
    DCALC_PDB_HANDLE<DCALC_PER_CORNER_TIMING_MODULES>* entry = m_per_corner_index.find(name);
    if (entry == nullptr || model == nullptr) return;
    // The model is found and its reference given back under one hold of the
    // lock: a forget_archive or a re-read on another thread cannot move it
    // between the two.
    DCALC_SCOPED_LOCK lock(entry->m_mutex.get());
    const bool held = entry->m_object.get() == model ||
                      std::any_of(entry->m_replaced.begin(), entry->m_replaced.end(),
                                  [&](const auto& earlier) { return earlier.m_object.get() == model; });
    if (!held) return;
    // An optional hook, run with the entry's lock held between the search and the release.
    if (m_give_back_pause) m_give_back_pause();
    free_corner(entry->give_back(model, true));
}

namespace {
// Shared by the three kinds of entry. A path the index does not know arrives as a null entry and
// gives false.
template <class ENTRY, class T>
bool hold_in(ENTRY* entry, const T* object) {
    if (entry == nullptr) return false;
    DCALC_SCOPED_LOCK lock(entry->m_mutex.get());
    return entry->hold(object);
}
}  // namespace

bool DCALC_TIMING_MODULES_CACHE::hold_model(const char* name, const DCALC_PER_CORNER_TIMING_MODULES* model) {
    return hold_in(m_per_corner_index.find(name), model);
}

bool DCALC_TIMING_MODULES_CACHE::hold_common_model(const std::string& key, const DCALC_TIMING_MODULES* model) {
    return hold_in(m_common_index.find(key.c_str()), model);
}

bool DCALC_TIMING_MODULES_CACHE::hold_timing_db(const char* path, const DCALC_TIMING_DATABASE* db) {
    return hold_in(m_timing_db_index.find(path), db);
}

namespace {
template <class ENTRY>
std::size_t kept(ENTRY* entry) {
    if (entry == nullptr) return 0;
    DCALC_SCOPED_LOCK lock(entry->m_mutex.get());
    // A current object plus two replaced ones that are still held count as 3. An unheld current
    // object counts too.
    return (entry->m_object ? 1 : 0) + entry->m_replaced.size();
}
}  // namespace

std::size_t DCALC_TIMING_MODULES_CACHE::models_kept(const char* name) { return kept(m_per_corner_index.find(name)); }

// Here the name must be the resolved key, as take_common_model returns it, not the short name of
// an installed model.
std::size_t DCALC_TIMING_MODULES_CACHE::common_models_kept(const char* name) { return kept(m_common_index.find(name)); }

std::size_t DCALC_TIMING_MODULES_CACHE::timing_dbs_kept(const char* name) { return kept(m_timing_db_index.find(name)); }

// Makes the next request for this path read the archive again, whatever its stamp. Held objects
// are only set aside, so their pointers remain valid until given back. The path is looked up in
// all three indexes, since its kind is not known here.
void DCALC_TIMING_MODULES_CACHE::forget_archive(const std::string& base) {
    // Entries never move: one found through the index is locked on its own.
    if (auto* entry = m_per_corner_index.find(base.c_str())) {
        DCALC_SCOPED_LOCK lock(entry->m_mutex.get());
        free_corner(entry->replace());
    }
    const auto forget = [](auto* entry) {
        if (entry == nullptr) return;
        DCALC_SCOPED_LOCK lock(entry->m_mutex.get());
        // The returned value is dropped, so an unheld object is destroyed here, still under the
        // lock.
        entry->replace();
    };
    forget(m_common_index.find(base.c_str()));
    forget(m_timing_db_index.find(base.c_str()));
}

// Deletes held objects too and takes no map lock, so no other thread may be using the cache and
// every pointer handed out from the deleted maps becomes invalid.
void DCALC_TIMING_MODULES_CACHE::delete_caches_explicitly(bool per_corner_only) {
    // Assigning a fresh map deletes every entry (objects, mutex share, key)
    // and returns the map to its initial size. The common models the
    // per-corner ones are bound to lose those holders first.
    if (per_corner_only) {
        // Needed only when the common models survive: each per-corner model, current or replaced,
        // owns one reference that would otherwise stay counted. In a full deletion the counts
        // vanish with the entries.
        for (auto& [name, entry] : m_per_corner_models) {
            if (entry.m_object) give_back_common_model(entry.m_bound_key, entry.m_object->m_timing_modules);
            for (const auto& earlier : entry.m_replaced)
                give_back_common_model(earlier.m_bound_key, earlier.m_object->m_timing_modules);
        }
    }
    // Each index is cleared before its map, because its slots point at the map's entries.
    m_per_corner_index.clear();
    m_per_corner_models = MAP<DCALC_PER_CORNER_TIMING_MODULES>();
    if (per_corner_only) return;
    m_common_index.clear();
    m_common_models = MAP<DCALC_TIMING_MODULES>();
    m_timing_db_index.clear();
    m_timing_dbs = MAP<DCALC_TIMING_DATABASE>();
}

// Takes no reference, so an unheld database may be destroyed when its entry is replaced;
// take_timing_db is the counted form.
DCALC_TIMING_DATABASE* DCALC_TIMING_MODULES_CACHE::get_timing_db(const char* path) { return timing_db(path, false); }

DCALC_TIMING_DATABASE* DCALC_TIMING_MODULES_CACHE::take_timing_db(const char* path) { return timing_db(path, true); }

void DCALC_TIMING_MODULES_CACHE::give_back_timing_db(const char* path, const DCALC_TIMING_DATABASE* db) {
    DCALC_PDB_HANDLE<DCALC_TIMING_DATABASE>* entry = m_timing_db_index.find(path);
    if (entry == nullptr) return;
    std::unique_ptr<DCALC_TIMING_DATABASE> freed;
    {
        DCALC_SCOPED_LOCK lock(entry->m_mutex.get());
        // With false, a current database that loses its last holder stays cached for the next
        // request; only a replaced one is handed out for destruction.
        freed = entry->give_back(db, false).m_object;
    }
}

// Follows the same steps as common_model, without a validation or set-up pass: stamp outside the
// lock, decide under it, and read before replacing, so a failed read keeps the earlier database.
DCALC_TIMING_DATABASE* DCALC_TIMING_MODULES_CACHE::timing_db(const char* path, bool take) {
    DCALC_PDB_HANDLE<DCALC_TIMING_DATABASE>& entry =
        find_or_insert_entry(m_timing_dbs, m_timing_dbs_mutex.get(), m_timing_db_index, path);
    const std::uint64_t command = current_command();
    if (!take) {
        if (DCALC_TIMING_DATABASE* looked = entry.looked_object(command)) return looked;
    }
    std::optional<FILE_STAMP> stamp = entry.look(path, command);
    // Outlives the lock below, so the replaced database is destroyed after the mutex is released.
    std::unique_ptr<DCALC_TIMING_DATABASE> freed;
    DCALC_SCOPED_LOCK lock(entry.m_mutex.get());
    if (!entry.current(path, command, stamp)) {
        std::unique_ptr<DCALC_TIMING_DATABASE> db;
        {
            KSYM_MODIFY_NAMESPACE_SCOPE scope(s_bcm_namespace);
            db = read_root<DCALC_TIMING_DATABASE>(path);
        }
        freed = entry.replace().m_object;
        entry.m_object = std::move(db);
        entry.m_stamp = *stamp;
        entry.set_looked(command);
    }
    if (take && entry.m_object) ++entry.m_holders;
    return entry.m_object.get();
}

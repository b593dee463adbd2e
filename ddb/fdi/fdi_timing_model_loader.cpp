// The process-wide timing-model cache and its loader: model file names, the
// read from the device folder, the estimator's wrapping, the routing-delay
// data, the persistence policy of loaded models, their release, and the
// asynchronous prefetch of models on TBB tasks.
//
// Lock order: l_mutex (loads, unloads, the loaded test) may be held while the
// cache's mutex or the asynchronous loader's mutex is taken, never the
// reverse, and those two are never held together. A synchronous request
// waits for the prefetches of its key before it takes l_mutex, because the
// prefetch tasks take l_mutex themselves.
#include <fcntl.h>
#include <unistd.h>

#include <boost/container_hash/hash.hpp>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

#include <tbb/task_group.h>

#include "ddb/fdi/fdi_binary_archive.h"
#include "ddb/fdi/fdi_delay_estimator_interface.h"
#include "ddb/fdi/fdi_fake_timing_model.h"
#include "ddb/fdi/fdi_timing_model.h"
#include "ddb/fdi/fdi_timing_model_body.h"
#include "ktl/ktl_shared_object_cache.h"
#include "platform/cfg/cfg.h"
#include "platform/cfg/cfg_ini.h"
#include "platform/cmp/cmp_facade.h"
#include "platform/dev/dev_family_manager.h"
#include "platform/dev/dev_path.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dev/dstr.h"
#include "platform/fac/kcu_facade_util.h"
#include "platform/fio/fio_file_system.h"
#include "platform/fio/osi_file.h"
#include "platform/gen/gen_string.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/pdb/pdb_archive.h"
#include "platform/pdb/pdb_errc.h"
#include "platform/thr/thr.h"
#include "platform/zoltra/zoltra_fmt.h"

// Turns a device, a model kind and a corner into a shared read-only timing model. A request first
// becomes a key, which is looked up in the cache under l_mutex; on a miss the file names are
// worked out, the file is read and checked, and the result may be wrapped in the delay estimator
// before it is inserted. After the insert, a policy step decides whether the cache keeps its own
// reference or leaves the model's lifetime to the callers. Prefetches run the same path inside a
// task, and the first synchronous requests afterwards settle the reference those tasks left
// behind.
#define FDI_SOURCE_UNIT "ddb/fdi/fdi_timing_model"

namespace {

// The device data traits the loader asks about (device database numbers).
constexpr int DEV_DEVICE_TRAIT_USES_DSPF_ROUTING_MODELS = 27;

// Identifies one cached model. The last field is part of the identity, so a table-only load and a
// full load of the same device, kind and corner are two separate entries, and releasing one leaves
// the other in place. The defaults are the invalid values, which the unload call also takes as its
// request for everything.
struct FDI_SHARED_OBJECT_CACHE_KEY {
    DEV_DEVICE_ENUM device = DEV_DEVICE_INVALID;
    dat_timing_models timing_model_type = DAT_INVALID_MODEL;
    DEV_TIMING_MODEL_ENUM operating_conditions = DEV_TIMING_MODEL_INVALID;
    bool ddb_load_only = false;
    // Must compare the same fields that the hash below mixes in. A field added to one and not to
    // the other would either split equal keys or merge different ones.
    bool operator==(const FDI_SHARED_OBJECT_CACHE_KEY& o) const {
        return device == o.device && timing_model_type == o.timing_model_type &&
               operating_conditions == o.operating_conditions && ddb_load_only == o.ddb_load_only;
    }
};

// The four fields in order through the 64-bit hash_combine step, from seed 0.
struct FDI_SHARED_OBJECT_CACHE_KEY_HASH {
    // The order of the combine steps matters, since hash_combine is not symmetric. Each field is
    // widened to 64 bits first, so the result does not depend on the underlying type of the
    // enumerations.
    std::size_t operator()(const FDI_SHARED_OBJECT_CACHE_KEY& k) const noexcept {
        std::size_t seed = 0;
        boost::hash_combine(seed, static_cast<std::int64_t>(k.device));
        boost::hash_combine(seed, static_cast<std::int64_t>(k.timing_model_type));
        boost::hash_combine(seed, static_cast<std::int64_t>(k.operating_conditions));
        boost::hash_combine(seed, static_cast<std::int64_t>(k.ddb_load_only));
        return seed;
    }
};

using MODEL_CACHE = KTL::SHARED_OBJECT_CACHE<const FDI_SHARED_OBJECT_CACHE_KEY, const FDI_TIMING_MODEL,
                                             FDI_SHARED_OBJECT_CACHE_KEY_HASH>;

// Scoped ownership of a THR_MUTEX: it is unlocked on every way out of the scope, including an
// exception thrown by a load. Copying is deleted because a second destructor would unlock the same
// mutex twice. The mutex itself is borrowed and must outlive the lock.
struct THR_LOCK {
    explicit THR_LOCK(THR_MUTEX* m) : mutex(m) { thr_mutex_lock(mutex); }
    ~THR_LOCK() { thr_mutex_unlock(mutex); }
    THR_LOCK(const THR_LOCK&) = delete;
    THR_LOCK& operator=(const THR_LOCK&) = delete;
    THR_MUTEX* mutex;
};

const char* yn(bool b) { return b ? "Y" : "N"; }

// The definition list is expanded to one case per corner, so a corner added there is accepted here
// without a change. A listed corner whose value is 0 is rejected, as is a number that is not in
// the list.
bool is_valid_corner(DEV_TIMING_MODEL_ENUM corner) {
    switch (corner) {
#define DEV_TIMING_MODEL(name, value, voltage, temperature) \
    case name:                                              \
        return (value) != 0;
#include "platform/dev/dev_timing_models.def"
#undef DEV_TIMING_MODEL
        default:
            return false;
    }
}

// The corner's name without the enumeration's prefix; "Invalid" for none.
std::string corner_string(DEV_TIMING_MODEL_ENUM corner) {
    switch (corner) {
// The 17 is the length of the text "DEV_TIMING_MODEL_", so a corner spelled DEV_TIMING_MODEL_X
// comes out as "X". Each name in the list must have at least 17 characters, because substr throws
// when the start lies beyond the end.
#define DEV_TIMING_MODEL(name, value, voltage, temperature) \
    case name:                                              \
        return (value) == 0 ? std::string("Invalid") : std::string(#name).substr(17);
#include "platform/dev/dev_timing_models.def"
#undef DEV_TIMING_MODEL
        default:
            return "Invalid";
    }
}

// A device without a debug string gives an empty text, not a null pointer, so the result can go
// straight into a std::string. The file name code checks for that empty text before it builds a
// path.
std::string device_string(DEV_DEVICE_ENUM device) {
    if (device == DEV_DEVICE_INVALID) return "Invalid";
    const char* s = dstr_get_debug_string(device);
    return s != nullptr ? s : "";
}

// Any result other than the invalid device also proves that the current device and its basic info
// are not null. The estimator test relies on this when it uses both pointers without a further
// check.
DEV_DEVICE_ENUM current_device_enum() {
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    return device != nullptr && device->get_basic_info() != nullptr ? device->get_basic_info()->get_device_enum()
                                                                    : DEV_DEVICE_INVALID;
}

// The family of a device, or of its base device when it has one.
DEV_FAMILY_ENUM family_of_base(DEV_DEVICE_ENUM device) {
    DEV_PART_MANAGER parts;
    const DEV_DEVICE_ENUM base = parts.get_base_device_of(device);
    return dev_get_family_of_device(base != DEV_DEVICE_INVALID ? base : device);
}

// The corner of the design's default timing model of `kind`; invalid when
// no design is compiled or its model cannot be made.
DEV_TIMING_MODEL_ENUM default_corner_of_design(dat_timing_models kind) {
    KCU_FACADE* facade = KCU_FACADE_UTIL::get_instance().get_facade();
    CMP_FACADE* cmp = facade != nullptr ? facade->get_cmp_facade() : nullptr;
    const TDB_TIMING_MODEL model = TDB_TIMING_MODEL::create_default_timing_model(cmp, kind, true);
    return model.is_initialized() ? model.get_corner() : DEV_TIMING_MODEL_INVALID;
}

// The test against the invalid corner comes first so that, with no usable design, an invalid
// corner passed in does not count as a match for an invalid default.
bool l_is_default_timing_model(dat_timing_models kind, DEV_TIMING_MODEL_ENUM corner) {
    const DEV_TIMING_MODEL_ENUM d = default_corner_of_design(kind);
    return d != DEV_TIMING_MODEL_INVALID && d == corner;
}

// Whether a file can be read as a model: a regular file that opens. A
// folder, a FIFO or a device counts as missing, and nothing waits on it.
bool readable_regular_file(const std::string& path) {
    const int fd = osi_open(path.c_str(), 0, 0);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

// ---------------------------------------------------------------- the asynchronous loader
class FDI_ASYNC_LOADER {
  public:
    // The prefetch state of one key. Entries stay in the map until the loader is destroyed, so a
    // task group can be reused by later requests for the same key.
    struct ENTRY {
        std::unique_ptr<tbb::task_group> m_task_group;
        // Counts requests that no synchronous consumer has matched yet, not tasks that are still
        // running. It goes up in request and down in consume, so a finished prefetch can still be
        // pending.
        std::uint32_t m_pending = 0;
        // Set by the first request that asks for persistence and not cleared afterwards. One such
        // request therefore keeps the cached reference for all other requests of that key.
        bool m_persist = false;
    };

    FDI_ASYNC_LOADER() : m_mutex(thr_mutex_create()) {}
    ~FDI_ASYNC_LOADER();
    FDI_ASYNC_LOADER(const FDI_ASYNC_LOADER&) = delete;
    FDI_ASYNC_LOADER& operator=(const FDI_ASYNC_LOADER&) = delete;

    void request(const FDI_SHARED_OBJECT_CACHE_KEY& key, bool persist);
    void wait(const FDI_SHARED_OBJECT_CACHE_KEY& key);
    // The bookkeeping of a consumer that reused the model of `key`: true when
    // the persistent reference made by the prefetch is to be dropped.
    bool consume(const FDI_SHARED_OBJECT_CACHE_KEY& key);

  private:
    // Guards m_map and the fields of its entries. It is held for bookkeeping only, not while tasks
    // are waited for.
    THR_MUTEX* m_mutex;
    std::unordered_map<FDI_SHARED_OBJECT_CACHE_KEY, std::unique_ptr<ENTRY>, FDI_SHARED_OBJECT_CACHE_KEY_HASH> m_map;
};

// Created at library load in this order; destroyed in reverse, so the
// asynchronous loader goes before the cache and the cache before l_mutex.
MEM_INITIALIZER s_mem_initializer("FDI_DATA");
// Serializes loads, unloads and the loaded test across the process. The pointer has no destructor
// of its own, so the object below gives the mutex a place in the destruction order.
THR_MUTEX* const l_mutex = thr_mutex_create();
struct MUTEX_RELEASE {
    ~MUTEX_RELEASE() { thr_mutex_destroy(l_mutex); }
} s_mutex_release;
MODEL_CACHE l_loaded_fdi_timing_model_cache;
// Read once at library load and constant from then on. When it is off, prefetch requests return at
// once and synchronous requests skip both the wait and the bookkeeping.
const bool l_allow_async_loading = cfg_is_on("fdi_allow_async_loading", false);
// Declared after the cache and the mutex release because its destructor waits for running tasks,
// and those tasks still use l_mutex and the cache.
FDI_ASYNC_LOADER l_async_loader;
CFG_INI_BOOL s_fdi_use_delay_estimator_model("fdi_use_delay_estimator_model", true);
CFG_INI_BOOL s_allow_hidden_speedgrades("sta_allow_hidden_speedgrades", false);

// Records the request and starts a task for it. The entry is created and counted under the mutex,
// so two threads that ask for the same key share one task group. The pending count is raised
// before the task starts, so a consumer that finds the loaded model also finds the request.
void FDI_ASYNC_LOADER::request(const FDI_SHARED_OBJECT_CACHE_KEY& key, bool persist) {
    tbb::task_group* group = nullptr;
    {
        THR_LOCK lock(m_mutex);
        std::unique_ptr<ENTRY>& entry = m_map[key];
        if (entry == nullptr) {
            entry = std::make_unique<ENTRY>();
            entry->m_task_group = std::make_unique<tbb::task_group>();
        }
        FDI_CHECK(entry->m_task_group != nullptr, "tg");
        // The raw pointer stays valid after the mutex is released: the group is owned by an entry
        // that is not erased before the loader's destructor.
        group = entry->m_task_group.get();
        if (persist) entry->m_persist = true;
        ++entry->m_pending;
    }
    const DEV_DEVICE_ENUM device = key.device;
    const dat_timing_models kind = key.timing_model_type;
    const DEV_TIMING_MODEL_ENUM corner = key.operating_conditions;
    // The task drops the pointer it gets back. The model stays loaded because passing async as
    // true makes the cache keep its own reference after a new load. The key's fields are copied
    // into the lambda, since the caller's key may be gone when the task runs.
    group->run([device, kind, corner] {
        FDI_TIMING_MODEL::get_timing_model(device, kind, corner, nullptr, nullptr, false, true, false);
    });
}

// Returns at once for a key that was not requested. Otherwise the mutex is released before the
// blocking wait. If it were held, a thread inside consume could own l_mutex and wait for this
// mutex, while the task waited for l_mutex and this thread for the task, and none could go on.
void FDI_ASYNC_LOADER::wait(const FDI_SHARED_OBJECT_CACHE_KEY& key) {
    tbb::task_group* group = nullptr;
    {
        THR_LOCK lock(m_mutex);
        const auto it = m_map.find(key);
        if (it == m_map.end() || it->second->m_task_group == nullptr) return;
        group = it->second->m_task_group.get();
    }
    // An exception of a task is rethrown here, to this waiter, and the group
    // is ready for further tasks; a cancelled group just returns.
    group->wait();
}

// Called with l_mutex held, after a cache hit. With two requests and no persistence, the count
// goes from 2 to 1 and the first consumer gets false, then from 1 to 0 and the second gets true
// and drops the reference. A third finds 0 and gets false, so the reference is not dropped again.
bool FDI_ASYNC_LOADER::consume(const FDI_SHARED_OBJECT_CACHE_KEY& key) {
    THR_LOCK lock(m_mutex);
    const auto it = m_map.find(key);
    if (it == m_map.end() || it->second->m_pending == 0) return false;
    ENTRY& entry = *it->second;
    --entry.m_pending;
    // The count is lowered before this test, so persistent prefetches also stop being reported as
    // unused at shutdown.
    if (entry.m_persist) return false;
    return entry.m_pending == 0;
}

// A count above 0 here means that a prefetch was requested more often than it was consumed, which
// is logged as wasted work.
FDI_ASYNC_LOADER::~FDI_ASYNC_LOADER() {
    for (auto& [key, entry] : m_map) {
        if (entry->m_pending != 0)
            msg_vdebug_impl(MSG_D_LEVEL_2, "~FDI_ASYNC_LOADER() Unused async pre-fetch for %s DAT_TIMING_MODEL:%d %s",
                            device_string(key.device).c_str(), static_cast<int>(key.timing_model_type),
                            corner_string(key.operating_conditions).c_str());
        if (entry->m_task_group != nullptr) {
            // Tasks not yet started are not run; running ones are waited for.
            entry->m_task_group->cancel();
            // The wait may rethrow an exception of a task. It is swallowed because an exception
            // that leaves a destructor ends the program, and at this point no caller is left to
            // handle it.
            try {
                entry->m_task_group->wait();
            } catch (...) {
            }
        }
    }
    // The task groups go while the mutex still exists. At this point each group has been waited
    // for, which TBB requires before a task_group is destroyed.
    m_map.clear();
    thr_mutex_destroy(m_mutex);
}

// The loader's debug settings, read at the first call.
struct LOADER_DEBUG {
    bool on = cfg_is_on("fdi_get_timing_model_loader_debug", false);
    bool only_new_loads = cfg_is_on("fdi_get_timing_model_loader_debug_only_new_loads", false);
    bool ignore_cell_delay_loads = cfg_is_on("fdi_get_timing_model_loader_debug_ignore_cell_delay_loads", false);
};
const LOADER_DEBUG& loader_debug() {
    // The object can be const without an initializer because each member has a default one. Later
    // changes to the settings have no effect on a running process.
    static const LOADER_DEBUG s_debug;
    return s_debug;
}

}  // namespace

// ---------------------------------------------------------------- file names
std::pair<std::string, std::string> FDI_TIMING_MODEL::get_fdi_file_details(DEV_DEVICE_ENUM device,
                                                                           dat_timing_models timing_model_type,
                                                                           DEV_TIMING_MODEL_ENUM timing_model,
                                                                           bool full_path, const char* suffix) {
    // The three checks reject an unknown device, a corner that is invalid or not listed, and a
    // kind outside DAT_SLOW_MODEL to DAT_TYPICAL_MODEL, before any of them is turned into text.
    FDI_CHECK(dstr_is_valid_dev_device_enum(device), "::dstr_is_valid_dev_device_enum(device)");
    FDI_CHECK(is_valid_corner(timing_model), "::dstr_is_valid_dev_timing_model_enum(timing_model)");
    FDI_CHECK(timing_model_type >= DAT_SLOW_MODEL && timing_model_type <= DAT_TYPICAL_MODEL,
              "timing_model_type >= DAT_MODEL_BEGIN && timing_model_type < DAT_MODEL_END");
    const DEV_FAMILY_ENUM own_family = dev_get_family_of_device(device);
    DEV_PART_MANAGER parts;
    const DEV_DEVICE_ENUM base = parts.get_base_device_of(device);
    // A device that has a base device uses the files of that base, so several devices can share
    // one set of model files. The name is lowered because file names may be case sensitive.
    const DEV_DEVICE_ENUM used = base != DEV_DEVICE_INVALID ? base : device;
    std::string dev_string = device_string(used);
    FDI_CHECK(!dev_string.empty(), "!device_string.empty()");
    gen_tolower(dev_string);
    DEV_FAMILY_ENUM family = dev_get_family_of_device(used);
    // For these two family numbers the folder is chosen by the device's own family, even when the
    // base device belongs to another. In all other cases the family follows the device whose name
    // is used.
    if (static_cast<int>(own_family) == 9 || static_cast<int>(own_family) == 15) family = own_family;
    FIO_PATH path;
    DEV_PATH::build_device_level_file_path(family, used, dev_string, path, false);
    // The first part is the device path or name, the second the corner text with the caller's
    // suffix. The extension is left out, and callers form the file name as first + second +
    // ".ddb".
    std::pair<std::string, std::string> result;
    result.first = full_path ? path.fullpath() : path.filename();
    std::string corner_text = DMGR_UTILITY::get_speed_grade_timing_model_string(timing_model_type, timing_model, false);
    gen_tolower(corner_text);
    result.second = corner_text + (suffix != nullptr ? suffix : "");
    const DEV_SPEED_ENUM speed = DMGR_UTILITY::get_speed_enum_for_model(timing_model_type);
    std::string speed_text = dstr_get_user_string(speed);
    gen_tolower(speed_text);
    // The decision is taken on the speed grade of the model kind, but the edit is made on the
    // finished second part, so it must come after the suffix has been appended.
    if (fdi_speed_grade_has_hssi_speed_grade(speed_text)) fdi_remove_hssi_speed_grade_from_string(&result.second);
    msg_vdebug_impl(MSG_D_LEVEL_2,
                    "[get_fdi_file_details] Based on speed_grade %s Device prefix: %s, Corner suffix: %s",
                    corner_text.c_str(), result.first.c_str(), result.second.c_str());
    return result;
}

// ---------------------------------------------------------------- the estimator
bool FDI_TIMING_MODEL::is_delay_estimator_enabled() {
    // Both settings are read once, at the first call. The rest is evaluated again each time,
    // because the answer depends on the current device.
    static const bool s_force = cfg_is_on("fdi_force_delay_estimator", false);
    static const bool s_require_dspf = cfg_is_on("fdi_require_dspf_for_rde", false);
    // Forcing wins over everything below, including the case of no current device, the family
    // exclusions and the trait test.
    if (s_force) return true;
    const DEV_DEVICE_ENUM current = current_device_enum();
    if (current == DEV_DEVICE_INVALID) return false;
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    const DEV_FAMILY_ENUM family = device->get_basic_info()->get_family_view().get_internal_family_enum();
    DEV_PART_MANAGER parts;
    const DEV_DEVICE_ENUM base_of = parts.get_base_device_of(current);
    const DEV_DEVICE_ENUM base = base_of != DEV_DEVICE_INVALID ? base_of : current;
    // The empty branch is deliberate in effect: this family skips the ini setting tested in the
    // last branch and goes straight on to the trait test. The two families in the next branch are
    // refused whatever that setting says.
    if (static_cast<int>(family) == 28) {
    } else if (static_cast<int>(family) == 50 || static_cast<int>(family) == 15) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "FDI Routing Delay Estimator not supported for this family!");
        return false;
    } else if (!s_fdi_use_delay_estimator_model.get()) {
        return false;
    }
    if (!s_require_dspf) return true;
    // Asked of the base device, when there is one, in line with the file names, which are also
    // built from the base.
    const bool has = parts.test_device_trait_of(base, DEV_DEVICE_TRAIT_USES_DSPF_ROUTING_MODELS);
    if (!has)
        msg_vdebug_impl(MSG_D_LEVEL_2,
                        "Delay estimator is enabled, but DEV_DEVICE_TRAIT_USES_DSPF_ROUTING_MODELS is not set for this "
                        "device %s",
                        device_string(base).c_str());
    return has;
}

// Returns either the body itself or a new wrapper around it, so the caller must treat the result
// as replacing the pointer it passed in. A body that is not fully sampled is wrapped only when the
// argument or the ini setting forces it.
FDI_TIMING_MODEL* FDI_TIMING_MODEL::wrap_in_delay_estimator_interface(FDI_TIMING_MODEL_BODY* body,
                                                                      DEV_FAMILY_ENUM family, DEV_SPEED_ENUM speed,
                                                                      dat_timing_models kind,
                                                                      DEV_TIMING_MODEL_ENUM corner, bool force_full) {
    if (!is_delay_estimator_enabled()) return body;
    if (!force_full) force_full = cfg_is_on("fdi_force_full_delay_estimator_for_all_corners", false);
    if (force_full || body->is_ddb_fully_sampled())
        return new FDI_DELAY_ESTIMATOR_INTERFACE(body, family, speed, kind, corner);
    msg_vdebug_impl(MSG_D_LEVEL_2,
                    "Not wrapping in the delay estimator interface as the ddb is partial - override with "
                    "fdi_force_full_delay_estimator_for_all_corners ini");
    return body;
}

FDI_TIMING_MODEL_BODY* FDI_TIMING_MODEL::construct_timing_model(
    const std::vector<FDI_WIRE_CLASSIFICATION>& wire_classes, const std::vector<int>& gid_to_wc,
    const std::vector<FDI_WIRE_FRAGGING_CLASSIFICATION>& wire_fragging_classes, const std::vector<int>& gid_to_wf_wc,
    dat_timing_models kind) {
    return new FDI_TIMING_MODEL_BODY(wire_classes, gid_to_wc, wire_fragging_classes, gid_to_wf_wc, kind);
}

FDI_TIMING_MODEL* FDI_TIMING_MODEL::load_fake_timing_model(DEV_DEVICE_ENUM device, dat_timing_models kind,
                                                           DEV_TIMING_MODEL_ENUM corner) {
    // Called for its argument checks and its log line. The names are dropped, since no file is
    // read for a fake model.
    get_fdi_file_details(device, kind, corner, true, "_fdi");
    return new FDI_FAKE_TIMING_MODEL();
}

// ---------------------------------------------------------------- one load
FDI_TIMING_MODEL* FDI_TIMING_MODEL::load_timing_model(DEV_DEVICE_ENUM device, dat_timing_models timing_model_type,
                                                      DEV_TIMING_MODEL_ENUM operating_conditions, bool* real_model,
                                                      bool* fully_sampled, bool ddb_load_only) {
    const auto [prefix, suffix] = get_fdi_file_details(device, timing_model_type, operating_conditions, true, "_fdi");
    const DEV_FAMILY_ENUM family = family_of_base(device);
    msg_vdebug_impl(MSG_D_LEVEL_2, "Family detected %s", dstr_get_debug_string(family));
    const std::string file = prefix + suffix + ".ddb";

    PDB_ARCHIVE archive;
    // The archive is opened with the device prefix alone. The corner suffix and the extension are
    // passed to the read below, and together they name the same file as the string built above.
    archive.open(prefix.c_str());
    std::unique_ptr<FDI_TIMING_MODEL> model;
    bool is_fully_sampled = false;
    bool is_real = false;
    try {
        // A folder or a FIFO in the file's place is no model file; the
        // persistence reader would wait on a FIFO.
        if (!readable_regular_file(file)) pdb_throw(pdb_invalid_path_errc(), file, "it is not a readable model file");
        FDI_TIMING_MODEL_BODY* read = nullptr;
        pdb_read_ptr(archive, suffix.c_str(), ".ddb",
                     &pdb_xfr_ptr_func<PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>, FDI_TIMING_MODEL_BODY>, read, nullptr,
                     FDI_SOURCE_UNIT, __LINE__, "FDI_DATA");
        // Ownership is taken straight after the read, so the checks below can throw without
        // leaking the body.
        std::unique_ptr<FDI_TIMING_MODEL_BODY> body(read);
        if (body == nullptr) pdb_throw(pdb_corrupt_archive_errc(), file, "the archive holds no timing model");
        // The order matters: the tables are checked as read, before the device pointers are set up
        // and the post-read steps work on them. The gid map test comes last, after both of those
        // steps.
        const std::string problem = body->loaded_tables_problem();
        if (!problem.empty()) pdb_throw(pdb_corrupt_archive_errc(), file, problem);
        body->init_device_ptrs(true);
        body->post_pdb_read_operations();
        if (!fdi_gid_maps_cover_the_die(*body))
            pdb_throw(pdb_corrupt_archive_errc(), file, "its gid map does not cover the device's routing elements");
        // Both flags are taken while the body is still reachable, because the move below leaves
        // the local pointer empty.
        is_fully_sampled = body->is_ddb_fully_sampled();
        is_real = !body->is_fake_model();
        model = std::move(body);
    } catch (const VELMORA_EXCEPTION& e) {
        // Only errors of the persistence layer are handled as a bad or missing file. Any other
        // exception passes through unchanged.
        if (!e.get_error().is_a<PDB_ERRC>()) throw;
        msg_post<VELMORA_ERRC>(e.get_error(), false, nullptr);
        // The error has been posted by now, and the settings pick one of three outcomes. The fake
        // model is tried first, then passing the error on to the caller, and with neither set the
        // load ends in an internal failure. A fake model reports that it is not real but is fully
        // sampled.
        if (cfg_is_on("fdi_fake_model_on_missing_file", false)) {
            msg_vdebug_impl(MSG_D_LEVEL_2,
                            "WARNING: No FDI timing model file found in the device folder for this timing corner "
                            "(looked for %s%s.ddb) - using a fake timing model instead",
                            prefix.c_str(), suffix.c_str());
            model = std::make_unique<FDI_FAKE_TIMING_MODEL>();
            is_real = false;
            is_fully_sampled = true;
        } else if (cfg_is_on("fdi_do_not_ie_on_missing_file", false)) {
            throw;
        } else {
            FDI_FAIL(ZOLTRA::fmt_sprintf("Failed to load device data file: %s%s required for the Velmora compiler",
                                         prefix.c_str(), suffix.c_str()));
        }
    }
    if (fully_sampled != nullptr) *fully_sampled = is_fully_sampled;
    if (real_model != nullptr) *real_model = is_real;
    const DEV_SPEED_ENUM speed = DMGR_UTILITY::get_speed_enum_for_model(timing_model_type);
    if (!ddb_load_only) {
        // The fake model carries none of the tables the estimator reads: it
        // is never wrapped.
        if (auto* body = dynamic_cast<FDI_TIMING_MODEL_BODY*>(model.get())) {
            // The unique_ptr must let go first. The wrapping may return the very same pointer, and
            // resetting an owner to the pointer it already holds would delete the object and keep
            // a dangling address.
            model.release();
            model.reset(
                wrap_in_delay_estimator_interface(body, family, speed, timing_model_type, operating_conditions, false));
        }
        // Partial models are left without this data. The call goes through the final object, so
        // when the body was wrapped it reaches the wrapper.
        if (is_fully_sampled) model->load_dspf_data(speed, timing_model_type, operating_conditions);
    }
    archive.close();
    return model.release();
}

// ---------------------------------------------------------------- the cache
std::shared_ptr<const FDI_TIMING_MODEL> FDI_TIMING_MODEL::get_timing_model(
    DEV_DEVICE_ENUM device, dat_timing_models timing_model_type, DEV_TIMING_MODEL_ENUM operating_conditions,
    bool* real_model, bool* fully_sampled, bool persist, bool async, bool ddb_load_only) {
    // Prefetch tasks come through here with async set and skip the wait. A task that waited for
    // its own group would wait for itself and not finish.
    if (l_allow_async_loading && !async)
        wait_for_timing_model_async_loads(device, timing_model_type, operating_conditions, ddb_load_only);
    THR_LOCK lock(l_mutex);
    // The setting is read once; whether the current device has the delay
    // estimator is asked at each call, as the current device may change.
    static const bool s_ddb_load_only_setting = cfg_is_on("fdi_ddb_load_only_allowed", true);
    const bool ddb_load_only_allowed = s_ddb_load_only_setting && is_delay_estimator_enabled();
    static const bool s_always_unload = cfg_is_on("fdi_always_unload_when_no_active_consumers", true);
    static const bool s_auto_persist = cfg_is_on("fdi_auto_persist_slow_default_corner", true);
    const LOADER_DEBUG& dbg = loader_debug();
    // A table-only request is honoured only if the setting and the estimator allow it. Otherwise
    // it becomes a full request before the key is built: with the estimator off, a request with
    // ddb_load_only true gets load_only false and shares the entry of the full model.
    const bool load_only = ddb_load_only && ddb_load_only_allowed;
    if (ddb_load_only && !ddb_load_only_allowed && dbg.on)
        msg_vdebug_impl(MSG_D_LEVEL_2,
                        "Consumer requested ddb_load_only but ignoring because fdi_ddb_load_only_allowed is not "
                        "permitted (by ini or lack of RDE support");
    const FDI_SHARED_OBJECT_CACHE_KEY key{device, timing_model_type, operating_conditions, load_only};
    std::shared_ptr<const FDI_TIMING_MODEL> model = l_loaded_fdi_timing_model_cache.lookup(key);
    // Each line of this block is for tracing. The stack trace is left out for a cache hit when
    // only new loads are of interest.
    const bool debug = dbg.on && !(dbg.ignore_cell_delay_loads && load_only);
    if (debug) {
        msg_vdebug_impl(MSG_D_LEVEL_2,
                        "FDI_TIMING_MODEL::get_timing_model called for %s DAT_TIMING_MODEL:%d %s (ddb_load_only: %s, "
                        "persist: %s, async: %s)",
                        device_string(device).c_str(), static_cast<int>(timing_model_type),
                        corner_string(operating_conditions).c_str(), load_only ? "ddb_only" : "full routing model",
                        yn(persist), yn(async));
        if (!(dbg.only_new_loads && model != nullptr))
            MSG_INTERNAL_ERROR::print_stack_trace("Attempting to load FDI", "FDI_DATA");
        msg_vdebug_impl(MSG_D_LEVEL_2, model != nullptr ? "    found existing FDI model attempting to reuse"
                                                        : "    loading FDI model from disk...");
    }
    if (model != nullptr) {
        if (real_model != nullptr) *real_model = !model->is_fake_model();
        if (fully_sampled != nullptr) *fully_sampled = model->is_ddb_fully_sampled();
        // The conditions are in this order so that consume, which lowers the count, runs for
        // synchronous consumers only. Releasing the cache's reference cannot destroy the model
        // here, as the local pointer still holds it.
        if (l_allow_async_loading && !async && l_async_loader.consume(key)) {
            l_loaded_fdi_timing_model_cache.release(key);
            msg_vdebug_impl(MSG_D_LEVEL_2, "    deleted persistent shared_ptr created by async load");
        }
        return model;
    }

    bool is_real = false;
    bool is_fully_sampled = false;
    // If the load throws, nothing has been inserted, the lock is released by its destructor, and a
    // later request tries again.
    model.reset(
        load_timing_model(device, timing_model_type, operating_conditions, &is_real, &is_fully_sampled, load_only));
    // The lookup above missed and l_mutex has been held since, so a refused insert means that the
    // cache's state is broken, not that another thread was faster.
    if (!l_loaded_fdi_timing_model_cache.insert(key, std::const_pointer_cast<FDI_TIMING_MODEL>(model)))
        FDI_FAIL("Failed to insert FDI_TIMING_MODEL in SHARED_OBJECT_CACHE!");
    // Any one of these reasons makes the cache keep its own reference. Without it the model lives
    // only as long as the callers' pointers: with all four false and a corner that is not the
    // default one, the entry is released below and the model goes with its last user.
    const bool keep_local_shared_ptr = persist || async || !s_always_unload || load_only;
    const bool is_default = l_is_default_timing_model(timing_model_type, operating_conditions);
    if (dbg.on) {
        msg_vdebug_impl(MSG_D_LEVEL_2, " - keep_local_shared_ptr %s", yn(keep_local_shared_ptr));
        msg_vdebug_impl(MSG_D_LEVEL_2, " - l_is_default_timing_model: %s", yn(is_default));
    }
    if (!keep_local_shared_ptr) {
        // The default corner is kept even though nobody asked for it. Keeping it takes no action,
        // since the insert already left the cache holding a reference.
        if (s_auto_persist && is_default) {
            if (dbg.on)
                msg_vdebug_impl(MSG_D_LEVEL_2,
                                "[get_timing_model] Auto persist of slow corner enabled - auto-persisting %s %s corner",
                                timing_model_type == DAT_SLOW_MODEL ? "SLOW" : "Not-slow",
                                corner_string(operating_conditions).c_str());
            if (!is_fully_sampled)
                msg_vdebug_impl(MSG_D_LEVEL_2,
                                "[get_timing_model] Auto persist of slow corner enabled, however it's not a fully "
                                "sampled ddb, so something is probably wrong");
        } else {
            if (dbg.on)
                msg_vdebug_impl(MSG_D_LEVEL_2, "Auto persist failed auto_persist_enabled: %s", yn(s_auto_persist));
            l_loaded_fdi_timing_model_cache.release(key);
        }
    }
    if (real_model != nullptr) *real_model = is_real;
    if (fully_sampled != nullptr) *fully_sampled = is_fully_sampled;
    return model;
}

void FDI_TIMING_MODEL::fdi_allow_timing_model_unload(DEV_DEVICE_ENUM device, dat_timing_models timing_model_type,
                                                     DEV_TIMING_MODEL_ENUM operating_conditions, bool ddb_load_only,
                                                     bool keep_default_corner) {
    // Declared before the lock on purpose. Locals are destroyed in reverse order, so the mutex is
    // unlocked first, and a model whose last reference is this one is torn down without blocking
    // other loads.
    std::shared_ptr<const FDI_TIMING_MODEL> dropped;  // released after l_mutex
    THR_LOCK lock(l_mutex);
    static const bool s_ddb_load_only_setting = cfg_is_on("fdi_ddb_load_only_allowed", true);
    const bool ddb_load_only_allowed = s_ddb_load_only_setting && is_delay_estimator_enabled();
    static const bool s_debug = cfg_is_on("fdi_get_timing_model_unloader_debug", false);
    static const bool s_unload_always = cfg_is_on("fdi_allow_timing_model_unload_always", false);
    // Must follow the same rule as in get_timing_model. If the two differed, the release would
    // look under another key and leave the wanted model loaded.
    const bool load_only = ddb_load_only && ddb_load_only_allowed;
    if (s_debug) {
        msg_vdebug_impl(MSG_D_LEVEL_2,
                        "FDI_TIMING_MODEL::fdi_allow_timing_model_unload called for %s DAT_TIMING_MODEL:%d %s (%s)",
                        device_string(device).c_str(), static_cast<int>(timing_model_type),
                        corner_string(operating_conditions).c_str(), load_only ? "ddb_only" : "full routing model");
        MSG_INTERNAL_ERROR::print_stack_trace("Attempting to release FDI", "FDI_DATA");
    }
    // All three arguments must be invalid to mean every model. This branch comes before the test
    // for the default corner, so keep_default_corner has no effect on it.
    if (device == DEV_DEVICE_INVALID && timing_model_type == DAT_INVALID_MODEL &&
        operating_conditions == DEV_TIMING_MODEL_INVALID) {
        if (s_debug)
            msg_vdebug_impl(MSG_D_LEVEL_2, "FDI_TIMING_MODEL::fdi_allow_timing_model_unload called for all models!");
        l_loaded_fdi_timing_model_cache.release_all();
        return;
    }
    if (s_debug) {
        FDI_CHECK(operating_conditions != DEV_TIMING_MODEL_INVALID, "operating_conditions != DEV_TIMING_MODEL_INVALID");
        msg_vdebug_impl(MSG_D_LEVEL_2,
                        "FDI_TIMING_MODEL::fdi_allow_timing_model_unload called for %s DAT_TIMING_MODEL:%d %s",
                        device_string(device).c_str(), static_cast<int>(timing_model_type),
                        corner_string(operating_conditions).c_str());
    }
    // The test against the invalid corner is needed because the design may have no default, in
    // which case an invalid argument would compare equal to it.
    if (keep_default_corner && !s_unload_always &&
        default_corner_of_design(timing_model_type) == operating_conditions &&
        operating_conditions != DEV_TIMING_MODEL_INVALID) {
        if (s_debug)
            msg_vdebug_impl(MSG_D_LEVEL_2,
                            "Not unloading %s DAT_TIMING_MODEL:%d %s model because it's the default slow corner (use "
                            "fdi_allow_timing_model_unload_always to force unload)",
                            device_string(device).c_str(), static_cast<int>(timing_model_type),
                            corner_string(operating_conditions).c_str());
        return;
    }
    // This gives up the cache's reference only. Consumers that still hold a pointer keep the model
    // alive until they drop it.
    dropped = l_loaded_fdi_timing_model_cache.release({device, timing_model_type, operating_conditions, load_only});
}

bool FDI_TIMING_MODEL::is_fdi_loaded(bool* delay_estimator_loaded) {
    THR_LOCK lock(l_mutex);
    const bool debug = loader_debug().on;
    if (!l_loaded_fdi_timing_model_cache.any_loaded()) {
        if (debug) {
            msg_vdebug_impl(MSG_D_LEVEL_2, "FDI_TIMING_MODEL::is_fdi_loaded - FDI timing model cache is empty");
            msg_vdebug_impl(MSG_D_LEVEL_2, "FDI_TIMING_MODEL::is_fdi_loaded: %s delay_estimator: %s", "N",
                            delay_estimator_loaded != nullptr ? yn(*delay_estimator_loaded) : "unknown");
        }
        return false;
    }
    if (delay_estimator_loaded != nullptr) {
        *delay_estimator_loaded = false;
        // One model with a loaded estimator is enough, so the search stops at the first. It runs
        // under l_mutex, which keeps other threads from loading or unloading through this class
        // meanwhile.
        for (const auto& m : l_loaded_fdi_timing_model_cache.live_objects())
            if (m->is_delay_estimator_loaded()) {
                *delay_estimator_loaded = true;
                break;
            }
    }
    if (debug)
        msg_vdebug_impl(MSG_D_LEVEL_2, "FDI_TIMING_MODEL::is_fdi_loaded: %s delay_estimator: %s", "Y",
                        delay_estimator_loaded != nullptr ? yn(*delay_estimator_loaded) : "unknown");
    return true;
}

// Loads the slow model of the current device ahead of its first use. A current device is required
// once preloading is enabled, and its absence fails the check.
void FDI_TIMING_MODEL::preload_persistant_default_timing_model() {
    static const bool s_preload = cfg_is_on("fdi_preload_persistant_default_timing_model", true);
    static const bool s_async = l_allow_async_loading;
    if (!s_preload) {
        msg_vdebug_impl(
            MSG_D_LEVEL_2,
            "FDI_TIMING_MODEL::preload_persistant_default_timing_model - DISABLED preloading default corner");
        return;
    }
    const DEV_DEVICE_ENUM device = current_device_enum();
    FDI_CHECK(device != DEV_DEVICE_INVALID, "device != DEV_DEVICE_INVALID");
    msg_vdebug_impl(MSG_D_LEVEL_2,
                    "FDI_TIMING_MODEL::preload_persistant_default_timing_model - preloading default corner");
    const DEV_TIMING_MODEL_ENUM corner = DMGR_UTILITY::get_loaded_timing_model_enum(DAT_SLOW_MODEL);
    const auto [prefix, suffix] = get_fdi_file_details(device, DAT_SLOW_MODEL, corner, true, "_fdi");
    const std::string file = prefix + suffix + ".ddb";
    // A missing file only skips the preload here. Going on to a load would run into the error
    // handling of load_timing_model, which by default ends in an internal failure.
    if (!FIO_FILE_SYSTEM::exists(FIO_PATH(file))) {
        msg_vdebug_impl(MSG_D_LEVEL_2,
                        "FDI_TIMING_MODEL::preload_persistant_default_timing_model - failed to find %s. Not preloading "
                        "anything",
                        file.c_str());
        return;
    }
    if (s_async)
        get_timing_model_async(device, DAT_SLOW_MODEL, corner, true, false);
    else
        get_timing_model(device, DAT_SLOW_MODEL, corner, nullptr, nullptr, true, false, false);
}

// ---------------------------------------------------------------- prefetch
void FDI_TIMING_MODEL::get_timing_model_async(DEV_DEVICE_ENUM device, dat_timing_models timing_model_type,
                                              DEV_TIMING_MODEL_ENUM operating_conditions, bool ddb_load_only,
                                              bool persist) {
    // With prefetching off this does nothing, and the model is loaded by the first synchronous
    // request instead.
    if (!l_allow_async_loading) return;
    const auto [prefix, suffix] = get_fdi_file_details(device, timing_model_type, operating_conditions, true, "_fdi");
    const std::string file = prefix + suffix + ".ddb";
    // Checked on the calling thread before anything is queued, so a missing file creates neither a
    // task nor a pending count. Otherwise the failure would surface later, in whichever thread
    // waits for the group.
    if (!FIO_FILE_SYSTEM::exists(FIO_PATH(file))) {
        msg_vdebug_impl(MSG_D_LEVEL_2,
                        "FDI_TIMING_MODEL::get_timing_model_async - failed to find %s. Not loading anything",
                        file.c_str());
        return;
    }
    l_async_loader.request({device, timing_model_type, operating_conditions, ddb_load_only}, persist);
}

// Must not be called with l_mutex held: the tasks being waited for need that mutex to finish. A
// failure inside a prefetch may be rethrown from here.
void FDI_TIMING_MODEL::wait_for_timing_model_async_loads(DEV_DEVICE_ENUM device, dat_timing_models timing_model_type,
                                                         DEV_TIMING_MODEL_ENUM operating_conditions,
                                                         bool ddb_load_only) {
    if (!l_allow_async_loading) return;
    l_async_loader.wait({device, timing_model_type, operating_conditions, ddb_load_only});
}

// The routing delay estimator: construction, its wire classes and aggregates,
// the analyser's callbacks and the queries built on them.
#include "ddb/fdi/fdi_delay_estimator_interface.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <new>

#include <boost/container_hash/hash.hpp>
#include <exception>
#include <tbb/blocked_range.h>
#include <tbb/enumerable_thread_specific.h>
#include <tbb/parallel_for.h>
#include <tbb/task_group.h>

#include "ddb/fdi/fdi_check.h"
#include "ktl/ktl_regexp.h"
#include "platform/cfg/cfg.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dev/dstr.h"
#include "platform/dev/dsym.h"
#include "platform/dev/udm_db.h"
#include "platform/dygr/dygr_udm_translator.h"
#include "platform/fio/fio_file_system.h"
#include "platform/gen/gen_profile_bins.h"
#include "platform/gen/gen_stopwatch.h"
#include "platform/mem/mem_huge_pages.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/zoltra/zoltra_fmt.h"

#define FDI_SOURCE_UNIT "ddb/fdi/fdi_delay_estimator_interface"

namespace {
MEM_INITIALIZER s_mem_initializer("FDI_DATA");
// The timing builder's setting object; the estimator does not read it.
CFG_INI_BOOL s_allow_hidden_speedgrades("sta_allow_hidden_speedgrades", false);

constexpr DEV_ELEMENT_ENUM WIRE_MUX = static_cast<DEV_ELEMENT_ENUM>(280);
// Doubles as "no element" and "fan-in not specified": class queries that pass it as the fan-in ask
// for the element's class without regard to what drives it, and path code uses it for the hop
// before the first wire.
constexpr unsigned NO_GID = 0xFFFFFFFFu;
// Marks a hop value that holds no delay. fdi_rde_to_ps recognises it by exact equality and
// get_wire_max_delay skips candidates that carry it, so it must reach both unchanged; adding or
// scaling it first would turn it into an ordinary, hugely negative number.
constexpr float SENTINEL = -3e38f;

// Stored with release and loaded with acquire, so a thread that sees the pointer also sees the
// callback object as it was built before being installed. The estimator loads it afresh for nearly
// each question, and class_cache_entry compares it with the analyser the caches were made for.
std::atomic<FDI_PTI_CALLBACK_INTERFACE*> s_fdi_pti_interface{nullptr};
std::atomic<int> echo_counter{0};

// The switch-delay echo file, shared by the process. Every line and the
// close are written under one lock, so an estimator that goes away while
// another still echoes leaves a null handle, never a closed one in use.
std::mutex s_echo_mutex;
std::FILE* get_switch_delays_echo_file = nullptr;

// The route information of the current device's die, or null.
const DYGR_ROUTE_INFO* current_route_info() {
    // Each link of the chain may be null and then the result is null. construct calls this before
    // its own checks of the device and die, so an absent device must not fail here; it merely
    // starts no mapping, and the later checks raise the error.
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    const DEV_DIE_INFO* info = device != nullptr ? device->get_die_info() : nullptr;
    const DYGR_DIE_INFO* die = info != nullptr ? info->get_dygr_die_info() : nullptr;
    return die != nullptr ? die->get_route_info() : nullptr;
}

// Anonymous pages of `bytes` for the class cache, in huge pages where the
// system gives them; null when they cannot be mapped.
void* map_class_cache_pages(std::size_t bytes) { return mem_map_huge_pages(bytes, false); }

// Maps the class cache's pages (left untouched) on a task of its own. The
// estimator starts it before it settles its identity, which the mapping does
// not need; spawning the task also wakes the arena's workers, which then are
// awake when the wire classes are collected rather than woken by that pass.
// Whoever takes the pages owns them; pages not taken are unmapped here.
class CLASS_CACHE_MAPPING {
  public:
    // Zero bytes start no task: m_words stays null and take(0) hands back null. Otherwise the task
    // writes m_words, which the other members may read only after waiting for m_group, because
    // nothing else orders that write against them.
    explicit CLASS_CACHE_MAPPING(std::size_t bytes) : m_bytes(bytes) {
        if (m_bytes == 0) return;
        m_group.run([this] { m_words = map_class_cache_pages(m_bytes); });
    }
    CLASS_CACHE_MAPPING(const CLASS_CACHE_MAPPING&) = delete;
    CLASS_CACHE_MAPPING& operator=(const CLASS_CACHE_MAPPING&) = delete;
    // Waiting comes first because the task captures this object and may still be storing m_words.
    // When construct throws between starting the mapping and taking it, this is where the pages go
    // back.
    ~CLASS_CACHE_MAPPING() {
        m_group.wait();
        mem_unmap_pages(m_words, m_bytes);
    }
    // The mapped pages when they are `bytes` long, else null (also when
    // the mapping failed).
    void* take(std::size_t bytes) {
        // After the wait the word pointer is settled. On a size mismatch it is left in place, so
        // the destructor unmaps it and the caller maps pages of its own; on a match it is nulled,
        // which moves ownership to the caller and keeps the destructor from unmapping pages in
        // use.
        m_group.wait();
        if (bytes != m_bytes) return nullptr;
        void* words = m_words;
        m_words = nullptr;
        return words;
    }

  private:
    const std::size_t m_bytes;
    void* m_words = nullptr;
    tbb::task_group m_group;
};

// FDI_DELAY::operator+= where the path loop can inline it (the same sums).
inline void add_delay(FDI_DELAY& to, const FDI_DELAY& d) {
    for (int i = 0; i < FDI_DELAY::NUM_VALUES; ++i) to[i] += d[i];
}

// Hops are handed to the analyser's callbacks as output arguments, so they start with zero delays
// and zero unateness. A callback that writes nothing then leaves a hop that adds nothing to a sum,
// rather than indeterminate values.
TDB_RE_HOP cleared_hop() {
    TDB_RE_HOP h;
    h.m_unateness = 0;
    h.m_max_rise_delay = h.m_max_fall_delay = h.m_min_rise_delay = h.m_min_fall_delay = 0.0f;
    return h;
}

// Gives a reference that is never null: with no callback installed the check fails instead. The
// destructor must not use it for that reason and loads the pointer itself. The pointer is read on
// each call, so a newly installed callback is picked up by the next question.
FDI_PTI_CALLBACK_INTERFACE& pti() {
    FDI_PTI_CALLBACK_INTERFACE* p = s_fdi_pti_interface.load(std::memory_order_acquire);
    FDI_CHECK(p != nullptr, "FDI PTI interface is not available");
    return *p;
}

const char* kind_name(DEV_ELEMENT_ENUM kind) { return dstr_get_debug_string(kind); }

const char* dat_model_name(dat_timing_models kind) {
    switch (static_cast<int>(kind)) {
        case 0:
            return "slow";
        case 1:
            return "fast";
        case 2:
            return "fastest_slow";
        case 3:
            return "typical";
        default:
            FDI_FAIL("Unknown DAT_TIMING_MODEL");
    }
}

// Copies the eight values into a plain array so that they can be hashed as a range; the result
// depends on the order of the values as well as on the values. get_hash uses it for each delay it
// folds in.
std::size_t delay_hash(const FDI_DELAY& d) {
    std::size_t h = 0;
    float values[8];
    for (int i = 0; i < 8; ++i) values[i] = d[i];
    boost::hash_combine(h, boost::hash_range(values, values + 8));
    return h;
}
}  // namespace

// These four settings are shared by all estimators of the process. get_delay looks at the
// path-delay setting first: when it is on, whole paths go to get_pti_estimator_delay, and the
// switch-delay settings below no longer matter for that query.
CFG_INI_BOOL FDI_DELAY_ESTIMATOR_INTERFACE::m_use_delay_estimator_path_delay("fdi_use_delay_estimator_path_delay",
                                                                             false);
CFG_INI_BOOL FDI_DELAY_ESTIMATOR_INTERFACE::m_use_fanin_knowledge_for_pti_wc("fdi_use_fanin_knowledge_for_rde", false);
CFG_INI_BOOL FDI_DELAY_ESTIMATOR_INTERFACE::m_pass_thru_to_estimator("fdi_use_delay_estimator_switch_delay", false);
// With this on, compute_switch_delay first asks for delays by wire class and only falls back to
// asking for the element pair. It is also a condition of the tabled fast route, since that route
// reproduces just the class-based form.
CFG_INI_BOOL FDI_DELAY_ESTIMATOR_INTERFACE::m_use_wc_api("fdi_rde_use_wc_api", true);

// Scales by 1e12 and rounds half away from zero, since the cast alone truncates. For 2.3e-12 the
// sum is 2.8 and the result 2; for 2.7e-12 it is 3.2 and 3; for -2.7e-12 it is -3.2 and -3. The
// sentinel becomes -2147483647, which loses each "greater than best" comparison, as those start
// from zero.
int fdi_rde_to_ps(float v) {
    if (v == SENTINEL) return -2147483647;
    const float scaled = v * 1e12f;
    return static_cast<int>(v >= 0.0f ? scaled + 0.5f : scaled - 0.5f);
}

// Declared ahead of its definition because compute_switch_delay_wc_api_fdi counts through it,
// while the counter it raises lives in a later unnamed namespace that is not yet visible there.
void fdi_rde_count_wcapi_false();

// ---------------------------------------------------------------- callback registration
void FDI_PTI_CALLBACK_INTERFACE::set_callback_pointer(FDI_PTI_CALLBACK_INTERFACE* p) {
    msg_vdebug_impl(MSG_D_LEVEL_2, "FDI_PTI_CALLBACK_INTERFACE callback pointer set");
    s_fdi_pti_interface.store(p, std::memory_order_release);
}

FDI_PTI_CALLBACK_INTERFACE* FDI_PTI_CALLBACK_INTERFACE::get_installed() {
    return s_fdi_pti_interface.load(std::memory_order_acquire);
}

// ---------------------------------------------------------------- key operations
std::uint32_t FDI_DELAY_ESTIMATOR_INTERFACE::WIRECLASS_KEY_HASH_OPS::hash(const WIRECLASS_KEY& k) noexcept {
    // The identity of a wire class is these four fields only, the same four that equal and
    // less_than compare. Weight, delays and unateness are changed through const_cast while the key
    // sits in the hash table; hashing or comparing one of them would leave entries in the wrong
    // bucket after such a change.
    std::size_t seed = 0;
    boost::hash_combine(seed, k.pti_wireclass);
    boost::hash_combine(seed, k.length);
    boost::hash_combine(seed, static_cast<std::uint16_t>(k.type));
    boost::hash_combine(seed, k.num_fanouts);
    return static_cast<std::uint32_t>(seed);
}

bool FDI_DELAY_ESTIMATOR_INTERFACE::WIRECLASS_KEY_HASH_OPS::equal(const WIRECLASS_KEY& a,
                                                                  const WIRECLASS_KEY& b) noexcept {
    return a.pti_wireclass == b.pti_wireclass && a.length == b.length && a.num_fanouts == b.num_fanouts &&
           a.type == b.type;
}

bool FDI_DELAY_ESTIMATOR_INTERFACE::WIRECLASS_KEY_HASH_OPS::less_than(const WIRECLASS_KEY& a,
                                                                      const WIRECLASS_KEY& b) noexcept {
    // A total order over the same fields as equal: two keys are neither less nor greater just when
    // they are equal. collect_vpr_wireclasses_new sorts by it before numbering, so class ids
    // follow from the keys and not from which thread met a key first.
    if (a.type != b.type) return a.type < b.type;
    if (a.pti_wireclass != b.pti_wireclass) return a.pti_wireclass < b.pti_wireclass;
    if (a.length != b.length) return a.length < b.length;
    return a.num_fanouts < b.num_fanouts;
}

// Merges another thread's fan-out counts into this one. UNSEEN gives way to the other side's value
// and CONFLICT absorbs it, so the outcome does not depend on the order of merging. For one class,
// 4 with UNSEEN gives 4, 4 with 4 gives 4, and 4 with 6 gives CONFLICT, which a later 4 cannot
// undo.
void FDI_DELAY_ESTIMATOR_INTERFACE::PTI_WIRECLASS_USAGE::combine(const PTI_WIRECLASS_USAGE& other) {
    FDI_CHECK(other.num_pti_wireclasses == num_pti_wireclasses, "other.num_pti_wireclasses == num_pti_wireclasses");
    for (std::size_t i = 0; i < redundant_fanout_counts.size(); ++i) {
        std::uint16_t& a = redundant_fanout_counts[i];
        const std::uint16_t b = other.redundant_fanout_counts[i];
        if (a == CONFLICT || b == CONFLICT)
            a = CONFLICT;
        else if (a == UNSEEN)
            a = b;
        else if (b != UNSEEN && b != a)
            a = CONFLICT;
    }
}

// ---------------------------------------------------------------- construction
FDI_DELAY_ESTIMATOR_INTERFACE::FDI_DELAY_ESTIMATOR_INTERFACE(const FDI_TIMING_MODEL_BODY* body, DEV_FAMILY_ENUM family,
                                                             DEV_SPEED_ENUM speed, dat_timing_models kind,
                                                             DEV_TIMING_MODEL_ENUM corner)
    : m_body(body) {
    // A failed check leaves no estimator: give back what was taken over.
    try {
        // The work is in construct so that this handler can cover it: the destructor does not run
        // for an object whose constructor throws. From here on the estimator owns the body, and a
        // failure therefore also deletes it; the caller must not delete the body after a failed
        // construction.
        construct(family, speed, kind, corner);
    } catch (...) {
        delete m_body;
        m_body = nullptr;
        // The annotator is non-null only once construct has obtained it from the callback, so a
        // failure before that point has nothing to release. The exception then goes on to the
        // caller unchanged.
        if (m_routing_annotator != nullptr) pti().release_routing_annotator(m_routing_annotator);
        throw;
    }
}

void FDI_DELAY_ESTIMATOR_INTERFACE::construct(DEV_FAMILY_ENUM family, DEV_SPEED_ENUM speed, dat_timing_models kind,
                                              DEV_TIMING_MODEL_ENUM corner) {
    const FDI_TIMING_MODEL_BODY* body = m_body;
    const DYGR_ROUTE_INFO* early_info = current_route_info();
    // Declared before the identity is worked out so that the mapping runs meanwhile. Being a
    // local, it gives back untaken pages at each exit from this function, including a throw. Its
    // size uses the route information found early; take compares it with the size wanted later and
    // rejects a mismatch.
    CLASS_CACHE_MAPPING mapping(
        early_info != nullptr ? early_info->get_num_elements() * CLASS_CACHE_STRIDE * sizeof(std::uint32_t) : 0);
    m_return_zero_for_bad_queries = cfg_is_on("fdi_return_zero_for_bad_queries", true);
    m_driver_included_in_linear_delay = cfg_is_on("fdi_rde_driver_included_in_linear_delay", true);
    m_compute_scaling_factors_on_the_fly = cfg_is_on("fdi_compute_scaling_factors_on_the_fly", false);
    // Without the driver in the linear delay, base_delay is the wire part alone, which the
    // class-based correction formulas do not allow for. That setting is therefore accepted only
    // together with pass-through mode, where the analyser's full delays are used.
    if (!m_driver_included_in_linear_delay && !m_pass_thru_to_estimator)
        FDI_FAIL("If fdi_rde_driver_included_in_linear_delay is off, fdi_use_delay_estimator_switch_delay must be on");
    const std::string& name = body->m_fdi_debug_file_name;

    // One missing item is enough to have the whole identity worked out again: family, speed, kind
    // and corner are all overwritten below, including those the caller did supply. The family
    // comes from the current device, the others from the body's debug file name or from defaults.
    if (static_cast<int>(family) == 0 || static_cast<int>(speed) == 0 || static_cast<int>(kind) == -1 ||
        static_cast<int>(corner) == 0) {
        msg_vdebug_impl(MSG_D_LEVEL_2,
                        "[FDI_DELAY_ESTIMATOR_INTERFACE] Family (%s), Speedgrade (%s), DAT Timing model (%s), DEV "
                        "Timing model (%s) not provided - will attempt to determine from provided FDI ddb",
                        static_cast<int>(family) != 0 ? "Y" : "N", static_cast<int>(speed) != 0 ? "Y" : "N",
                        static_cast<int>(kind) != -1 ? "Y" : "N", static_cast<int>(corner) != 0 ? "Y" : "N");
        const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
        FDI_CHECK(device != nullptr && device->get_basic_info() != nullptr, "basic_info");
        family = device->get_basic_info()->get_family_view().get_internal_family_enum();
        // Compiled once per thread; a search resets the previous match.
        thread_local KTL_REGEXP pattern("^-([^_]+)_(rev.*)_([^_]+_[^_]+)$", true);
        const bool matched = pattern.search(name, 0, name.size()) != KTL_REGEXP::not_found();
        if (!matched) {
            msg_vdebug_impl(MSG_D_LEVEL_2, "Failed to recognize FDI corner file name %s!!", name.c_str());
            msg_vdebug_impl(MSG_D_LEVEL_2, "Proceeding with default corner...may not work correctly");
            // An unrecognised name is not an error by itself. The device's own speed grade is
            // taken, and the timing model and corner follow from it; the comparison of names
            // further down still decides whether that guess fits the body.
            speed = DMGR_UTILITY::get_speed_enum_for_model(0);
            FDI_CHECK(static_cast<int>(speed) != 0, "speed_grade != DEV_SPEED_INVALID");
            kind = FDI_FAMILY_INFO::get_fitter_timing_model(family, speed);
            corner = DMGR_UTILITY::get_loaded_timing_model_enum(static_cast<int>(kind));
        } else {
            const auto g1 = pattern.group(1);
            const auto g3 = pattern.group(3);
            const std::string speed_text = name.substr(g1.first, g1.second - g1.first);
            const std::string corner_text = name.substr(g3.first, g3.second - g3.first);
            speed = dstr_get_dev_speed_enum_by_string(speed_text);
            kind = FDI_FAMILY_INFO::get_fitter_timing_model(family, speed);
            corner = dstr_get_dev_timing_model_enum_by_string(corner_text);
            msg_vdebug_impl(MSG_D_LEVEL_2, "Extracted timing model details (Speedgrade: %s, corner %s) from %s",
                            speed_text.c_str(), corner_text.c_str(), name.c_str());
        }
        msg_vdebug_impl(MSG_D_LEVEL_2,
                        "[FDI_DELAY_ESTIMATOR_INTERFACE] Detected Family [%s] Speed_grade [%s] DAT Model: [%s] "
                        "Timing model [%s]",
                        dstr_get_debug_string(family), dstr_get_debug_string(speed), dat_model_name(kind),
                        std::to_string(static_cast<int>(corner)).c_str());
    }
    msg_vdebug_impl(MSG_D_LEVEL_2, "Created a FDI_DELAY_ESTIMATOR_INTERFACE using FDI_TIMING_MODEL_BODY for %s",
                    name.c_str());
    // Builds the name that belongs to the settled identity and demands that it equal the body's.
    // This guards against pairing one corner's body with another corner's annotator, whether the
    // identity was passed in or deduced, and it runs before the annotator is requested.
    const std::string s = DMGR_UTILITY::get_speed_grade_timing_model_string(static_cast<int>(kind), corner, false);
    if (s != name)
        FDI_FAIL(ZOLTRA::fmt_sprintf("Timing model mismatch between FDI database %s and delay estimator %s!",
                                     name.c_str(), s.c_str()));
    FDI_PTI_CALLBACK_INTERFACE& analyser = pti();
    {
        GEN_PROFILE_BIN_SCOPE bin("FDI_RDE", "get_routing_annotator");
        m_routing_annotator = analyser.get_routing_annotator(family, speed, kind, corner);
    }
    // Read after the annotator exists but before the classes are generated, because make_key's
    // helpers, add_new_class and the delay queries all consult it for their tracing. It also
    // switches off the tabled route, which prints nothing.
    m_get_delay_debug = cfg_is_on("fdi_get_delay_debug", false);

    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    const DYGR_DIE_INFO* die = device != nullptr ? device->get_die_info()->get_dygr_die_info() : nullptr;
    FDI_CHECK(die != nullptr, "m_die_info");
    m_die_info = die;
    m_route_info = die->get_route_info();
    FDI_CHECK(m_route_info != nullptr, "m_route_info");
    m_fdi_family_info = FDI_FAMILY_INFO::get_instance(false, true);
    // The cache holds CLASS_CACHE_STRIDE words per route element, indexed by element id: the first
    // word is for the element's own class, the rest for classes seen from particular fan-ins.
    // Freshly mapped anonymous pages read as zero, so no pass over them is needed to mark the
    // entries as not asked.
    m_class_cache_size = m_route_info->get_num_elements();
    if (m_class_cache_size > 0) {  // all 0: not asked
        const std::size_t bytes = m_class_cache_size * CLASS_CACHE_STRIDE * sizeof(std::uint32_t);
        // Normally takes the pages mapped in the background. Null means that mapping failed or had
        // another size, and the mapping is then tried once more on this thread before construction
        // gives up with bad_alloc. The unique_ptr's deleter carries the byte count that unmapping
        // needs.
        void* words = mapping.take(bytes);
        if (words == nullptr) words = map_class_cache_pages(bytes);
        if (words == nullptr) throw std::bad_alloc();
        m_class_cache = std::unique_ptr<std::uint32_t[], CLASS_CACHE_UNMAP>(static_cast<std::uint32_t*>(words),
                                                                            CLASS_CACHE_UNMAP{bytes});
    }
    // The cached classes are answers of this analyser. class_cache_entry and tabled_queries
    // compare the installed callback with this pointer and bypass the caches when another one has
    // taken its place.
    m_class_cache_analyser = &analyser;

    // The order matters: the aggregates walk m_wireclass_hash and look classes up in
    // m_fdi_wireclass_keys, and both are filled by generate_vpr_wireclasses.
    generate_vpr_wireclasses();
    generate_aggregate_data();

    if (cfg_is_on("fdi_print_echo_files", false)) {
        // The counter is shared by the process, so that estimators for the same body do not write
        // to one name: the first uses the plain name, the second gets "_1" appended, the third
        // "_2".
        const int n = echo_counter.fetch_add(1);
        std::string echo_name = name;
        if (n > 0) echo_name += "_" + std::to_string(n);
        dump_data_to_debug_file(echo_name);
    }
    (void)get_memory_usage();
}

FDI_DELAY_ESTIMATOR_INTERFACE::~FDI_DELAY_ESTIMATOR_INTERFACE() {
    // The setting is read once per process, at the first destruction. The messages that follow
    // read the body's name, so they come before the body is deleted.
    static const bool debug = cfg_is_on("fdi_get_timing_model_loader_debug", false);
    msg_vdebug_impl(MSG_D_LEVEL_2, "FDI_DELAY_ESTIMATOR_INTERFACE dtor %s (fully sampled %s)",
                    m_body != nullptr ? m_body->m_fdi_debug_file_name.c_str() : "",
                    m_body != nullptr && m_body->is_ddb_fully_sampled() ? "Y" : "N");
    if (debug) MSG_INTERNAL_ERROR::print_stack_trace("dumping killer", FDI_MODULE_TAG);
    if (m_check_trd_acquisition) {
        // These counters belong to the process and not to this estimator, so the figures include
        // queries made through other estimators. The indices must keep the order of the list in
        // fdi_rde_acquisition_counter, because the message text names them by position.
        std::uint32_t c[10];
        for (int i = 0; i < 10; ++i) c[i] = fdi_rde_acquisition_counter(i);
        msg_vdebug_impl(MSG_D_LEVEL_2,
                        "TRD delays acquisition debug counters:\nnum_calls_to_compute_switch_delay: "
                        "%u\nnum_queries_with_no_wireclass: %u\nnum_queries_with_no_wireclasses_using_trd: "
                        "%u\nnum_queries_with_no_wireclasses_not_in_trd: "
                        "%u\nnum_queries_with_valid_wireclasses_to_wcapi_returning_false: "
                        "%u\nnum_queries_with_valid_wireclasses_to_wcapi_not_in_trd: "
                        "%u\nnum_queries_with_valid_wireclasses_using_trd: %u\ntrd_delay_delays_acquired: "
                        "%u\ntrd_delay_delays_acquired_old_flow: %u\nnum_different_delays: %u\n",
                        c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], c[9]);
    }
    delete m_body;
    m_body = nullptr;
    // The callback may already have been removed when an estimator dies, so the pointer is tested
    // rather than fetched through pti(), whose check would fail inside a destructor. In that case
    // there is no one to return the annotator to and the pointer is just dropped.
    if (FDI_PTI_CALLBACK_INTERFACE* p = s_fdi_pti_interface.load(std::memory_order_acquire))
        p->release_routing_annotator(m_routing_annotator);
    m_routing_annotator = nullptr;
    // The echo file is the process's: close it under the echo lock so that no
    // other estimator is mid-line.
    std::lock_guard<std::mutex> lock(s_echo_mutex);
    if (get_switch_delays_echo_file != nullptr) {
        std::fclose(get_switch_delays_echo_file);
        // Null makes later echo lines no-ops. The file is not opened again, as s_echo_file_opened
        // stays true.
        get_switch_delays_echo_file = nullptr;
    }
}

// ---------------------------------------------------------------- helpers
FDI_DELAY FDI_DELAY_ESTIMATOR_INTERFACE::hop_delay(const TDB_RE_HOP& hop) const {
    FDI_DELAY d;
    const float v[4] = {hop.m_max_rise_delay, hop.m_max_fall_delay, hop.m_min_rise_delay, hop.m_min_fall_delay};
    for (int i = 0; i < 4; ++i) d[i] = d[i + 4] = v[i];
    return d;
}

const DYGR_ROUTE_ELEMENT* FDI_DELAY_ESTIMATOR_INTERFACE::element_of(unsigned gid) const {
    // Checks that the route information is active before m_route_info is read. The pointer
    // returned can be null for an id without an element, and callers that go on to use it check
    // for that.
    DYGR_ROUTE_INFO_SINGLETON_MANAGER::get_instance().check_active();
    return m_route_info->get_route_element(gid);
}

std::string FDI_DELAY_ESTIMATOR_INTERFACE::gid_name(unsigned gid) const {
    return gid == NO_GID ? std::string("None") : m_route_info->get_element_name(gid);
}

// ---------------------------------------------------------------- forwarding
void FDI_DELAY_ESTIMATOR_INTERFACE::get_pti_avg_driver_delay(TDB_RE_HOP& out, int pti_wc) const {
    pti().pti_avg_driver_delay(m_routing_annotator, out, pti_wc);
}
bool FDI_DELAY_ESTIMATOR_INTERFACE::get_pti_gid_to_gid_delay(TDB_RE_HOP& wire, TDB_RE_HOP& driver, unsigned from,
                                                             unsigned to, unsigned from_fanin) const {
    return pti().pti_gid_to_gid_delay(m_routing_annotator, wire, driver, from, to, from_fanin);
}
int FDI_DELAY_ESTIMATOR_INTERFACE::get_pti_wire_class(unsigned gid, unsigned fanin) const {
    return pti().pti_wire_class(m_routing_annotator, gid, fanin);
}
void FDI_DELAY_ESTIMATOR_INTERFACE::get_pti_wire_class_details(int pti_wc, DEV_ELEMENT_ENUM& kind, int& driver_type,
                                                               int& fanout_count, int& total) const {
    pti().pti_wire_class_details(m_routing_annotator, pti_wc, kind, driver_type, fanout_count, total);
}
bool FDI_DELAY_ESTIMATOR_INTERFACE::get_pti_wire_class_fanout_delay(TDB_RE_HOP& wire, TDB_RE_HOP& driver, int pti_wc,
                                                                    int fanout, int dst_pti_wc) const {
    return pti().pti_wire_class_fanout_delay(m_routing_annotator, wire, driver, pti_wc, fanout, dst_pti_wc);
}
void FDI_DELAY_ESTIMATOR_INTERFACE::get_pti_fanout_delay(FDI_DELAY& out, int pti_wc, int fanout,
                                                         std::vector<PTI_FANOUT_INFO> list) const {
    TDB_RE_HOP hop = cleared_hop();
    pti().pti_fanout_delay(m_routing_annotator, hop, list, pti_wc, fanout);
    out = hop_delay(hop);
}
int FDI_DELAY_ESTIMATOR_INTERFACE::get_pti_load_model(int a, int b) const {
    return pti().pti_load_model(m_routing_annotator, a, b);
}
int FDI_DELAY_ESTIMATOR_INTERFACE::get_pti_wire_class_from_fdi_wire_class(int wc) const {
    return pti_class_of_fdi_class(wc);
}

// The invalid id maps to -1, the value used throughout for "no analyser class". A valid id can
// give -1 as well, since a multiplexer without an analyser class still gets a wire class of its
// own. Other ids must lie within the key table or the check in wireclass_key fails.
int FDI_DELAY_ESTIMATOR_INTERFACE::pti_class_of_fdi_class(int wc) const {
    if (wc == FDI_INVALID_WIRE_CLASS_ID) return -1;
    return wireclass_key(wc).pti_wireclass;
}

FDI_DELAY FDI_DELAY_ESTIMATOR_INTERFACE::get_avg_driver_delay(unsigned gid, unsigned fanin) const {
    TDB_RE_HOP hop = cleared_hop();
    get_pti_avg_driver_delay(hop, get_pti_wire_class(gid, fanin));
    return hop_delay(hop);
}

// ---------------------------------------------------------------- accessors
const FDI_DELAY& FDI_DELAY_ESTIMATOR_INTERFACE::get_base_delay(int wc) const { return base_delay(wc); }

// Gives the class's share of a path: average driver plus worst wire, or the worst wire alone when
// the driver is kept out. The invalid id yields a static zero, so the reference stays valid. Any
// other id is used as an index without a range check in this frequently called method, so callers
// must pass an id obtained from this estimator.
const FDI_DELAY& FDI_DELAY_ESTIMATOR_INTERFACE::base_delay(int wc) const {
    static const FDI_DELAY zero_delay(0.0f);
    if (wc == FDI_INVALID_WIRE_CLASS_ID) return zero_delay;
    const WIRECLASS_KEY& k = *m_fdi_wireclass_keys[static_cast<std::size_t>(wc)];
    return m_driver_included_in_linear_delay ? k.linear_delay : k.max_wire_delay;
}

const FDI_DELAY_ESTIMATOR_INTERFACE::WIRECLASS_KEY& FDI_DELAY_ESTIMATOR_INTERFACE::get_wireclass_key(int wc) const {
    return wireclass_key(wc);
}

// The checked way to a key: an invalid or out-of-range id fails rather than reading past the
// table. The table points at keys held inside m_wireclass_hash, so it is built after the last
// class has been inserted.
const FDI_DELAY_ESTIMATOR_INTERFACE::WIRECLASS_KEY& FDI_DELAY_ESTIMATOR_INTERFACE::wireclass_key(int wc) const {
    FDI_CHECK(wc != FDI_INVALID_WIRE_CLASS_ID, "wc != FDI_INVALID_WIRE_CLASS_ID");
    FDI_CHECK(wc >= 0 && static_cast<std::size_t>(wc) < m_fdi_wireclass_keys.size(),
              "wc < m_fdi_wireclass_keys.size()");
    return *m_fdi_wireclass_keys[static_cast<std::size_t>(wc)];
}

const FDI_DELAY& FDI_DELAY_ESTIMATOR_INTERFACE::get_avg_driver_delay_ref(int wc) const {
    return get_wireclass_key(wc).avg_driver_delay;
}
const FDI_DELAY& FDI_DELAY_ESTIMATOR_INTERFACE::get_fdi_max_wire_delay(int wc) const {
    return get_wireclass_key(wc).max_wire_delay;
}
FDI_DELAY FDI_DELAY_ESTIMATOR_INTERFACE::get_avg_driver_delay(int wc) const {
    return get_wireclass_key(wc).avg_driver_delay;
}

int FDI_DELAY_ESTIMATOR_INTERFACE::get_switch_delays(unsigned, std::vector<std::vector<FDI_DELAY>>&,
                                                     std::vector<DEV_DIRECTION_ENUM>&) const {
    FDI_FAIL("Bidirectional wire support is not ready yet");
}

const FDI_DELAY& FDI_DELAY_ESTIMATOR_INTERFACE::get_element_delay(DEV_ELEMENT_ENUM kind) const {
    const auto it = m_element_delay_hash.find(kind);
    // A kind for which no class was collected answers zero, not a missing delay; a path given by
    // element kinds thus simply gains nothing for such a hop.
    return it == m_element_delay_hash.end() ? s_zero_delay : it->second;
}

FDI_CELL_DELAY FDI_DELAY_ESTIMATOR_INTERFACE::get_cell_delay(FDI_CELL_DELAY_TYPE type,
                                                             FDI_CELL_DELAY_SUBTYPE subtype) const {
    return m_body->get_cell_delay(type, subtype);
}

// Folds the derived data into one value: the classes with their ids, the average tables, the
// positional ratios and the class maps. Combining is order dependent, so the result reflects the
// iteration order of the hash tables and the sequence of the blocks below; moving a block changes
// the hash even for equal data.
std::uint64_t FDI_DELAY_ESTIMATOR_INTERFACE::get_hash() const {
    std::size_t h = 0;
    for (const auto& [k, id] : m_wireclass_hash) {
        boost::hash_combine(h, delay_hash(k.avg_driver_delay));
        boost::hash_combine(h, k.length);
        boost::hash_combine(h, delay_hash(k.linear_delay));
        boost::hash_combine(h, boost::hash_range(k.logical_fanout_delays.begin(), k.logical_fanout_delays.end()));
        boost::hash_combine(h, k.max_delay_fanout);
        boost::hash_combine(h, delay_hash(k.max_wire_delay));
        boost::hash_combine(h, k.num_fanouts);
        boost::hash_combine(h, k.pti_wireclass);
        boost::hash_combine(h, static_cast<std::uint16_t>(k.type));
        boost::hash_combine(h, static_cast<int>(k.unateness));
        boost::hash_combine(h, k.weight);
        boost::hash_combine(h, id);
    }
    for (const auto& [kind, d] : m_avg_fanout_delays) {
        boost::hash_combine(h, static_cast<std::uint16_t>(kind));
        boost::hash_combine(h, delay_hash(d));
    }
    // The two pair tables have the same shape, so one loop serves both, fan-out delays before
    // switch delays. Each pair is first hashed on its own and then folded in ahead of its delay,
    // which ties the delay to its pair.
    for (const auto* table : {&m_fanout_delays, &m_switch_delays})
        for (const auto& [pair, d] : *table) {
            std::size_t ph = 0;
            boost::hash_combine(ph, static_cast<std::uint16_t>(pair.first));
            boost::hash_combine(ph, static_cast<std::uint16_t>(pair.second));
            boost::hash_combine(h, ph);
            boost::hash_combine(h, delay_hash(d));
        }
    for (const auto& [kind, d] : m_element_delay_hash) {
        boost::hash_combine(h, static_cast<std::uint16_t>(kind));
        boost::hash_combine(h, delay_hash(d));
    }
    for (const auto& [kind, v] : m_element_positional_delay_hash) {
        boost::hash_combine(h, static_cast<std::uint16_t>(kind));
        boost::hash_combine(h, boost::hash_range(v.begin(), v.end()));
    }
    boost::hash_combine(h, boost::hash_range(m_fdi_to_pti_wireclass_map.begin(), m_fdi_to_pti_wireclass_map.end()));
    for (const std::vector<int>& v : m_scaling_type_wireclasses)
        boost::hash_combine(h, boost::hash_range(v.begin(), v.end()));
    return static_cast<std::uint64_t>(h);
}

std::size_t FDI_DELAY_ESTIMATOR_INTERFACE::get_memory_usage() const {
    // Nothing is measured when debug messages are off, and 0 is returned. This also saves the walk
    // over all classes and the get_hash call below, so the call at the end of construction costs
    // little in normal runs.
    if (!MSG_D::debug_messages_enabled(FDI_MODULE_TAG)) return 0;
    std::size_t total = 0;
    auto table = [&](const char* name, std::uint32_t entries, std::uint32_t buckets, std::size_t node) {
        // An estimate, not the allocator's figure: a node per entry plus a pointer per bucket.
        // With 10 entries of 24 bytes, 16 buckets and 8-byte pointers this gives 240 + 128 = 368
        // bytes.
        const std::size_t bytes = entries * node + buckets * sizeof(void*);
        msg_vdebug_impl(MSG_D_LEVEL_2, "Memory of %s: %d bytes made up of %d entries (%d buckets)", name,
                        static_cast<int>(bytes), static_cast<int>(entries), static_cast<int>(buckets));
        total += bytes;
    };
    auto vec = [&](const char* name, std::size_t capacity_bytes, std::size_t entries) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "Memory of %s: %d bytes made up of %d entries", name,
                        static_cast<int>(capacity_bytes), static_cast<int>(entries));
        total += capacity_bytes;
    };
    const std::size_t ptr = sizeof(void*);
    table("m_wireclass_hash", m_wireclass_hash.size(), m_wireclass_hash.bucket_count(),
          sizeof(WIRECLASS_KEY) + sizeof(int) + ptr);
    std::size_t logical = 0;
    // The vectors inside the keys have storage of their own that sizeof(WIRECLASS_KEY) does not
    // include, so their capacity is added separately.
    for (const auto& entry : m_wireclass_hash) logical += entry.first.logical_fanout_delays.capacity() * sizeof(int);
    msg_vdebug_impl(MSG_D_LEVEL_2, "Memory of logical_fanout_delays for each wireclass: %d bytes",
                    static_cast<int>(logical));
    total += logical;
    table("m_element_delay_hash", m_element_delay_hash.size(), m_element_delay_hash.bucket_count(),
          sizeof(DEV_ELEMENT_ENUM) + sizeof(FDI_DELAY) + ptr);
    table("m_element_positional_delay_hash", m_element_positional_delay_hash.size(),
          m_element_positional_delay_hash.bucket_count(), sizeof(DEV_ELEMENT_ENUM) + sizeof(std::vector<float>) + ptr);
    table("m_avg_fanout_delays", m_avg_fanout_delays.size(), m_avg_fanout_delays.bucket_count(),
          sizeof(DEV_ELEMENT_ENUM) + sizeof(FDI_DELAY) + ptr);
    table("m_fanout_delays", m_fanout_delays.size(), m_fanout_delays.bucket_count(),
          sizeof(FDI_ELEMENT_PAIR) + sizeof(FDI_DELAY) + ptr);
    table("m_switch_delays", m_switch_delays.size(), m_switch_delays.bucket_count(),
          sizeof(FDI_ELEMENT_PAIR) + sizeof(FDI_DELAY) + ptr);
    vec("m_fdi_wireclass_keys", m_fdi_wireclass_keys.capacity() * ptr, m_fdi_wireclass_keys.size());
    vec("m_fdi_to_pti_wireclass_map", m_fdi_to_pti_wireclass_map.capacity() * sizeof(int),
        m_fdi_to_pti_wireclass_map.size());
    vec("m_scaling_type_wireclasses[0]", m_scaling_type_wireclasses[0].capacity() * sizeof(int),
        m_scaling_type_wireclasses[0].size());
    vec("m_scaling_type_wireclasses[1]", m_scaling_type_wireclasses[1].capacity() * sizeof(int),
        m_scaling_type_wireclasses[1].size());
    msg_vdebug_impl(MSG_D_LEVEL_2, "FDI Delay Estimator Interface memory use: %d bytes (hash: %u)",
                    static_cast<int>(total), static_cast<unsigned>(get_hash() & 0xFFFFFFFFu));
    return total;
}

// ---------------------------------------------------------------- wire classes
void FDI_DELAY_ESTIMATOR_INTERFACE::record_fanout_count(PTI_WIRECLASS_USAGE& usage, int p, unsigned count,
                                                        unsigned gid) const {
    // Class ids outside the analyser's count have no entry and are ignored; make_key may be called
    // with such an id. Within the range the first count is stored, a repeat changes nothing, and a
    // different count turns the entry into CONFLICT for good, so the debug message appears at most
    // once per class and record.
    if (p < 0 || static_cast<std::size_t>(p) >= usage.redundant_fanout_counts.size()) return;
    std::uint16_t& entry = usage.redundant_fanout_counts[static_cast<std::size_t>(p)];
    const auto c = static_cast<std::uint16_t>(count);
    if (entry == PTI_WIRECLASS_USAGE::UNSEEN)
        entry = c;
    else if (entry != PTI_WIRECLASS_USAGE::CONFLICT && entry != c) {
        if (m_get_delay_debug)
            msg_vdebug_impl(
                MSG_D_LEVEL_2, "Found a PTI wireclass %d (%s) with different redundant fanout counts: %d vs %d", p,
                gid_name(gid).c_str(), static_cast<int>(static_cast<std::int16_t>(entry)), static_cast<int>(count));
        entry = PTI_WIRECLASS_USAGE::CONFLICT;
    }
}

// Builds the identity key of one element and says whether the element has a class at all. The
// length and fan-out count come through a callable that is invoked only once an analyser class is
// known, so elements without one are never read. As a side effect the fan-out count is recorded in
// usage.
template <class ELEMENT>
bool FDI_DELAY_ESTIMATOR_INTERFACE::make_key(unsigned gid, const ELEMENT& element, DEV_ELEMENT_ENUM kind, bool wire_mux,
                                             PTI_WIRECLASS_USAGE& usage, WIRECLASS_KEY& key) const {
    const int p = get_pti_wire_class(gid, NO_GID);
    key = WIRECLASS_KEY();
    key.weight = 1;
    // No analyser class: only a multiplexer still gets a key, with everything but the type at its
    // default. All such multiplexers share that one key, and get_wire_class_for_gid must build the
    // same form to find it again.
    if (p == -1) {
        if (!wire_mux) return false;
        key.type = WIRE_MUX;
        return true;
    }
    int length = 0;
    unsigned fanouts = 0;
    element(length, fanouts);
    record_fanout_count(usage, p, fanouts, gid);
    DEV_ELEMENT_ENUM k = DEV_ELEMENT_ENUM(0);
    int driver = 0, count = 0, total = 0;
    get_pti_wire_class_details(p, k, driver, count, total);
    // The analyser must describe the class with the kind of the element that led to it. A mismatch
    // means the class numbering and the route information do not belong together, and the classes
    // derived from them would be meaningless, so this is fatal.
    if (k != kind)
        FDI_FAIL(ZOLTRA::fmt_sprintf(
            "Wireclass %d returned a wire type %s which doesn't match the GID %s used to look it up", p, kind_name(k),
            kind_name(kind)));
    FDI_CHECK(length <= 32766, "length < SHRT_MAX");
    // A negative length is stored as 0. After the check above the value fits both the 16-bit field
    // and the signed short that describe_wire_class_for_vpr hands out.
    key.length = static_cast<std::uint16_t>(length < 0 ? 0 : length);
    key.num_fanouts = static_cast<std::int16_t>(fanouts);
    key.type = kind;
    key.pti_wireclass = p;
    return true;
}

// Ids are dense and follow the order of insertion, so the class number equals its position in
// m_fdi_to_pti_wireclass_map. The key must not be in the table yet: the count and the map grow
// regardless of what the insertion does, and a duplicate would break that match.
void FDI_DELAY_ESTIMATOR_INTERFACE::add_new_class(const WIRECLASS_KEY& key) {
    FDI_CHECK(m_wireclass_count < INT_MAX, "m_wireclass_count < INT_MAX");
    m_wireclass_hash.insert({key, m_wireclass_count});
    m_fdi_to_pti_wireclass_map.push_back(key.pti_wireclass);
    if (m_get_delay_debug)
        msg_vdebug_impl(MSG_D_LEVEL_2, "[generate_vpr_wireclasses] Created new wireclass %d for pwc %d, %s Length %d",
                        m_wireclass_count, key.pti_wireclass, kind_name(key.type), static_cast<int>(key.length));
    ++m_wireclass_count;
}

FDI_DELAY_ESTIMATOR_INTERFACE::PTI_WIRECLASS_USAGE FDI_DELAY_ESTIMATOR_INTERFACE::collect_vpr_wireclasses_old(
    bool debug) {
    const int n = pti().pti_wire_class_count(m_routing_annotator, debug);
    if (debug)
        msg_vdebug_impl(MSG_D_LEVEL_2,
                        "[FDI_DELAY_ESTIMATOR_INTERFACE] generate_vpr_wireclasses from %d pti wireclasses", n);
    PTI_WIRECLASS_USAGE usage(n);
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    const DEV_BASIC_INFO* basic_info = device != nullptr ? device->get_basic_info() : nullptr;
    FDI_CHECK(basic_info != nullptr, "basic_info");
    const unsigned max_kind = static_cast<unsigned>(dsym_get_max_dev_element_enum());
    const unsigned generic = static_cast<unsigned>(dsym_get_generic_dev_element_enum());
    // Walks the kinds in ascending order, starting after 0, which stands for an invalid kind here,
    // and ending before the generic kind or the largest one. Ids are given in the order in which
    // new keys turn up in this walk.
    for (unsigned e = 1; e < max_kind && e < generic; ++e) {
        const auto kind = static_cast<DEV_ELEMENT_ENUM>(e);
        if (m_route_info->get_num_elements_of_kind(kind) == 0) continue;
        FDI_CHECK(basic_info->get_element_by_enum(kind) != nullptr, "wire_desc");
        const bool wire_mux = kind == WIRE_MUX;
        for (const auto& [gid, re] : m_route_info->gid_route_element_pairs(kind)) {
            WIRECLASS_KEY key;
            const auto element = [re = re](int& length, unsigned& fanouts) {
                FDI_CHECK(re != nullptr, "re");
                length = re->get_route_node().get_length();
                fanouts = re->get_fanout_size();
            };
            if (!make_key(gid, element, kind, wire_mux, usage, key)) continue;
            const auto it = m_wireclass_hash.find(key);
            // A key met again only gains weight. It is raised in place through const_cast, which
            // is allowed because the weight takes no part in hashing or comparing.
            if (it != m_wireclass_hash.end())
                ++const_cast<WIRECLASS_KEY&>(it->first).weight;
            else
                add_new_class(key);
        }
    }
    return usage;
}

FDI_DELAY_ESTIMATOR_INTERFACE::PTI_WIRECLASS_USAGE FDI_DELAY_ESTIMATOR_INTERFACE::collect_vpr_wireclasses_new(
    bool debug) {
    const int n = pti().pti_wire_class_count(m_routing_annotator, debug);
    if (debug)
        msg_vdebug_impl(MSG_D_LEVEL_2,
                        "[FDI_DELAY_ESTIMATOR_INTERFACE] generate_vpr_wireclasses from %d pti wireclasses", n);
    // One thread's record. A thread keeps, per analyser class, its short list
    // of (length, fan-out count) with a running weight, and the kind it last
    // checked the class against, so that neither a key hash nor the class's
    // details are needed per element; a class id outside the analyser's count
    // falls back to a key set. Per slot of the tile template it also
    // keeps the last (class, length, fan-out count) met with the weight not
    // yet added: in a regular tile a slot's element mostly repeats it, and
    // then nothing else is read or recorded.
    struct CLASS_COUNT {
        std::uint16_t length;
        std::int16_t num_fanouts;
        int weight;
    };
    struct SLOT_MEMO {
        int p = -1;  // none
        std::uint16_t length = 0;
        std::int16_t num_fanouts = 0;
        int weight = 0;
    };
    struct TLS {
        explicit TLS(int count)
            : usage(count),
              checked_kind(static_cast<std::size_t>(count > 0 ? count : 0), 0),
              classes(checked_kind.size()) {}
        PTI_WIRECLASS_USAGE usage;
        std::vector<std::uint16_t> checked_kind;        // by analyser class: the kind it matched, 0 none
        std::vector<std::vector<CLASS_COUNT>> classes;  // by analyser class, its counts
        std::vector<int> touched;                       // analyser classes with counts
        std::vector<SLOT_MEMO> memo;                    // by slot of the tile template
        // By slot: the memo's class when the memo is that of the slot's
        // regular tiles (its span's length and fan-out count) or -1 (no
        // analyser class), else INT_MIN; a regular tile whose classes all
        // equal these only adds weight to every slot's memo.
        std::vector<int> memo_key;
        std::vector<int> classes_of_run;  // the analyser's classes of a run of tiles
        int wire_mux_weight = 0;          // multiplexers without an analyser class
        WIRECLASS_HASH keys;

        void add(int p, std::uint16_t l, std::int16_t f, int w) {
            std::vector<CLASS_COUNT>& counts = classes[static_cast<std::size_t>(p)];
            // A class's list never becomes empty again once it has an entry, so each class is
            // entered in touched exactly once and the merge need not look at untouched classes.
            // The search below is linear because a class normally has few distinct combinations of
            // length and fan-out count.
            if (counts.empty()) touched.push_back(p);
            auto c = counts.begin();
            while (c != counts.end() && (c->length != l || c->num_fanouts != f)) ++c;
            if (c == counts.end())
                counts.push_back(CLASS_COUNT{l, f, w});
            else
                c->weight += w;
        }
        // Adds the weight kept in the memo of a slot of kind e.
        void retire(SLOT_MEMO& m, unsigned e) {
            // Kind 0 must be dropped here: settle adds the weight of regular tiles to each slot's
            // memo, including slots that are not collected. A memo without an analyser class
            // counts only for multiplexers; for other kinds its weight vanishes, as those elements
            // have no wire class.
            if (m.weight > 0 && e != 0) {
                if (m.p >= 0)
                    add(m.p, m.length, m.num_fanouts, m.weight);
                else if (e == static_cast<unsigned>(WIRE_MUX))
                    wire_mux_weight += m.weight;
            }
            // Only the weight is cleared. The memo keeps its class, length and fan-out count, so
            // further repeats can go on adding to it without being looked up again.
            m.weight = 0;
        }
        void flush(const std::vector<std::uint16_t>& slot_kind) {
            for (std::size_t slot = 0; slot < memo.size(); ++slot) retire(memo[slot], slot_kind[slot]);
        }
    };
    // A thread's record is made when the thread first asks for it and then serves all ranges that
    // thread works on, so memos and pending weights carry over from one range to the next until
    // flush.
    tbb::enumerable_thread_specific<TLS> tls([n] { return TLS(n); });
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    const DEV_BASIC_INFO* basic_info = device != nullptr ? device->get_basic_info() : nullptr;
    FDI_CHECK(basic_info != nullptr, "basic_info");
    const std::shared_ptr<const DYGR_UDM_TRANSLATOR> udm = DYGR_UDM_TRANSLATOR::obtain(device, nullptr);
    FDI_CHECK(udm != nullptr, "udm");
    const UDM_ROUTING::GRAPH& graph = udm->get_graph();
    const DYGR_ACTIVE_ROUTE_INFO& active = DYGR_ROUTE_INFO_SINGLETON_MANAGER::get_instance().get_active();
    FDI_PTI_CALLBACK_INTERFACE& analyser = pti();
    // A node's length and fan-out count are those of the translator's die
    // at the node's tile and slot (what its template-graph element answers),
    // read here without making the element: once per slot for the tiles
    // where they do not depend on the tile, per node elsewhere.
    const DYGR_ROUTE_INFO* tile_info = dygr_get_route_info(device);
    const std::size_t tile_elements = tile_info != nullptr ? tile_info->get_num_elements() : 0;
    const bool block_fanouts = tile_info != nullptr && tile_info->has_block_fanouts();
    const std::uint32_t slots_per_tile = static_cast<std::uint32_t>(graph.get_slots().size());
    const std::uint32_t nx = graph.get_nx();
    const std::uint64_t tiles = std::uint64_t{nx} * graph.get_ny();
    const unsigned max_kind = static_cast<unsigned>(dsym_get_max_dev_element_enum());
    const unsigned generic = static_cast<unsigned>(dsym_get_generic_dev_element_enum());
    // The kinds whose nodes are collected, ascending, and the kind of each
    // slot of the tile template (0: none). A kind the device database does
    // not describe stops the collection there: the kinds below it are still
    // collected and numbered first, and then its error is raised.
    std::vector<unsigned> kinds;
    unsigned undescribed = 0;
    std::vector<std::uint16_t> slot_kind(slots_per_tile, 0);
    for (unsigned e = 1; e < max_kind && e < generic; ++e) {
        const auto kind = static_cast<DEV_ELEMENT_ENUM>(e);
        if (m_route_info->get_num_elements_of_kind(kind) == 0) continue;
        // The check that the device describes the kind is postponed to the end of the method.
        // Stopping the loop here means that neither this kind nor a higher one gets a slot kind,
        // so the workers skip their nodes altogether.
        if (basic_info->get_element_by_enum(kind) == nullptr) {
            undescribed = e;
            break;
        }
        // The translator has its own key for a kind. A kind counted by the route information but
        // without nodes in the graph is left out, so kinds and slot_kind describe exactly what the
        // pass will visit.
        const std::uint32_t udm_key = udm->to_udm_dev_element(kind);
        if (graph.iter_nodes(udm_key).empty()) continue;
        kinds.push_back(e);
        for (const std::uint32_t slot : graph.get_key_slots(udm_key)) slot_kind[slot] = static_cast<std::uint16_t>(e);
    }
    std::vector<DYGR_ROUTE_INFO::SLOT_SPAN> spans(slots_per_tile);
    if (tile_info != nullptr)
        for (std::uint32_t slot = 0; slot < slots_per_tile; ++slot)
            if (slot_kind[slot] != 0) spans[slot] = tile_info->get_slot_span(slot);
    // The regular tiles: inside the span of every collected slot, with the
    // routing information valid and no block fan-outs, so that a slot's
    // length and fan-out count are those of its span in all of them. `care`
    // masks the collected slots.
    DYGR_ROUTE_INFO::SLOT_SPAN regular;
    std::vector<int> care(slots_per_tile, 0);
    const bool regular_die = tile_info != nullptr && !block_fanouts && active.is_valid();
    if (regular_die) {
        // Starts from the full range and narrows it by each collected slot's span, which gives
        // their intersection: spans reaching from 2 to 50 and from 0 to 40 in x leave 2 to 40.
        // Inside it no collected slot needs a test of its own.
        regular.x_lo = regular.y_lo = 0;
        regular.x_hi = regular.y_hi = UINT32_MAX;
        for (std::uint32_t slot = 0; slot < slots_per_tile; ++slot) {
            if (slot_kind[slot] == 0) continue;
            // All bits set for a collected slot, none for the others, so that a bitwise and keeps
            // or discards a difference without a branch.
            care[slot] = -1;
            const DYGR_ROUTE_INFO::SLOT_SPAN& span = spans[slot];
            regular.x_lo = std::max(regular.x_lo, span.x_lo);
            regular.x_hi = std::min(regular.x_hi, span.x_hi);
            regular.y_lo = std::max(regular.y_lo, span.y_lo);
            regular.y_hi = std::min(regular.y_hi, span.y_hi);
        }
    }
    // The collected slots of the tile template, ascending: the only ones
    // whose classes are asked.
    std::vector<std::uint32_t> collected;
    for (std::uint32_t slot = 0; slot < slots_per_tile; ++slot)
        if (slot_kind[slot] != 0) collected.push_back(slot);
    // The classes are asked for runs of whole tiles of about this many
    // elements.
    const std::uint64_t run_tiles = std::max<std::uint64_t>(1, 2048 / std::max<std::uint32_t>(1, slots_per_tile));

    // One node past its analyser class: what the per-node checks and
    // records make of it, given its length and fan-out count.
    const auto count_node = [&](TLS& local, SLOT_MEMO& memo, unsigned gid, unsigned e, int p, int length,
                                unsigned fanouts) {
        // The class id is used as an index at once, so callers must have checked that it lies in 0
        // to n - 1.
        const auto pc = static_cast<std::size_t>(p);
        // Most elements repeat their class's count: nothing to record.
        if (local.usage.redundant_fanout_counts[pc] != static_cast<std::uint16_t>(fanouts))
            record_fanout_count(local.usage, p, fanouts, gid);
        // The analyser is asked for a class's details once per thread and not once per element.
        // The kind stored here also steers the merge below, which picks up a class's counts under
        // the kind it was checked against.
        if (local.checked_kind[pc] != e) {
            DEV_ELEMENT_ENUM k = DEV_ELEMENT_ENUM(0);
            int driver = 0, count = 0, total = 0;
            get_pti_wire_class_details(p, k, driver, count, total);
            if (k != static_cast<DEV_ELEMENT_ENUM>(e))
                FDI_FAIL(
                    ZOLTRA::fmt_sprintf("Wireclass %d returned a wire type %s which doesn't "
                                        "match the GID %s used to look it up",
                                        p, kind_name(k), kind_name(static_cast<DEV_ELEMENT_ENUM>(e))));
            local.checked_kind[pc] = static_cast<std::uint16_t>(e);
        }
        FDI_CHECK(length <= 32766, "length < SHRT_MAX");
        const auto l = static_cast<std::uint16_t>(length < 0 ? 0 : length);
        const auto f = static_cast<std::int16_t>(fanouts);
        // The old memo's weight is handed over before the memo is overwritten; the other way round
        // those elements would be lost. The new memo starts at 1 for the node in hand. The checks
        // come earlier, so a node that fails leaves the memo as it was.
        local.retire(memo, e);
        memo = SLOT_MEMO{p, l, f, 1};
    };

    // All kinds in one pass over the nodes in graph order (tile by tile), so
    // that the analyser's per-element data is read once and in order. No
    // exception may leave a worker: each is kept with its kind, and the
    // error raised on this thread is one of the lowest kind that failed, as
    // when the kinds are collected one after the other: once a kind fails,
    // the nodes of higher kinds are no longer looked at, the lower ones still
    // are.
    std::mutex error_mutex;
    std::exception_ptr error;
    unsigned error_kind = UINT_MAX;
    // Read for every tile by all workers: on a line of its own.
    struct alignas(64) LIMIT {
        std::atomic<unsigned> value{UINT_MAX};
    } limit_line;
    std::atomic<unsigned>& kind_limit = limit_line.value;
    tbb::task_group_context context;
    // The workers read the die's figures from copies in the body rather
    // than through this frame.
    tbb::parallel_for(
        tbb::blocked_range<std::uint64_t>(0, tiles),
        [&, slots_per_tile, nx, tile_elements, block_fanouts, regular, regular_die, run_tiles,
         n](const tbb::blocked_range<std::uint64_t>& r) {
            // An error that belongs to no node (no memory for the record)
            // is raised before any kind is numbered.
            const auto keep = [&](unsigned e) {
                // Must run inside a catch block, since it takes the current exception. Only a
                // lower kind replaces what is stored. If kind 7 fails, the limit becomes 6; if
                // kind 4 fails later it takes over and the limit drops to 3; a failure of kind 5
                // after that is ignored. Kind 0 sets the limit to 0, which excludes each collected
                // kind.
                std::lock_guard<std::mutex> lock(error_mutex);
                if (e < error_kind) {
                    error_kind = e;
                    error = std::current_exception();
                    kind_limit.store(e == 0 ? 0 : e - 1, std::memory_order_relaxed);
                }
            };
            TLS* record = nullptr;
            try {
                record = &tls.local();
                // Sized on the thread's first range only. Assigning again for a later range would
                // throw away weights that have not yet been retired. Memo keys start at -1,
                // matching the empty memo's "no class".
                if (record->memo.size() != slots_per_tile) {
                    record->memo.assign(slots_per_tile, SLOT_MEMO());
                    record->memo_key.assign(slots_per_tile, -1);
                }
                if (record->classes_of_run.size() < run_tiles * slots_per_tile)
                    record->classes_of_run.resize(run_tiles * slots_per_tile);
            } catch (...) {
                keep(0);
                return;
            }
            TLS& local = *record;
            const std::uint16_t* kind_of = slot_kind.data();
            const DYGR_ROUTE_INFO::SLOT_SPAN* span_of = spans.data();
            const int* care_of = care.data();
            const std::uint32_t* const collected_of = collected.data();
            const std::uint32_t* const collected_end = collected_of + collected.size();
            FDI_PTI_CALLBACK_INTERFACE* const cb = &analyser;
            SLOT_MEMO* memo_of = local.memo.data();
            int* memo_key = local.memo_key.data();
            int* run_classes = local.classes_of_run.data();
            void* const annotator = m_routing_annotator;
            // The regular tiles met in a row whose weight is not yet in the
            // memos.
            int pending = 0;
            // Moves the pending regular tiles into the memos. It has to run before a memo can
            // change, because those tiles were counted as repeats of the memos as they then stood,
            // and once more at the end of the range, where pending goes out of scope.
            const auto settle = [&] {
                if (pending == 0) return;
                for (std::uint32_t s = 0; s < slots_per_tile; ++s) memo_of[s].weight += pending;
                pending = 0;
            };
            // The run of tiles whose classes are in run_classes; when the
            // analyser fails to answer a run, its nodes are asked one by one.
            std::uint64_t run_begin = r.begin(), run_end = r.begin();
            bool run_answered = false;
            std::uint64_t tile = r.begin();
            std::uint32_t slot = 0;
            auto x = static_cast<std::uint32_t>(tile % nx);
            auto y = static_cast<std::uint32_t>(tile / nx);
            // The outer loop exists only to re-enter the try block after a failure; without one,
            // the inner loop finishes the range in a single go. Tile, slot, x and y are kept
            // outside so that work resumes right after the node that failed.
            while (tile < r.end()) {
                try {
                    for (; tile < r.end(); ++tile) {
                        if (tile >= run_end) {
                            run_begin = tile;
                            // A run never crosses the end of the worker's range, and the next one
                            // begins where it ended. With tiles 10 to 24 and 6 tiles per run, the
                            // runs start at 10, 16 and 22, and the last is cut short.
                            run_end = std::min<std::uint64_t>(r.end(), tile + run_tiles);
                            try {
                                // Only the collected slots are asked; the others are never read.
                                for (std::uint64_t t = run_begin; t < run_end; ++t) {
                                    const auto first = static_cast<std::uint32_t>(t * slots_per_tile);
                                    // Results are stored by slot number and not packed, so they
                                    // line up with the memo keys. Entries of uncollected slots
                                    // hold leftovers, which the care mask and the kind test keep
                                    // from being used.
                                    int* const out = run_classes + (t - run_begin) * slots_per_tile;
                                    for (const std::uint32_t* c = collected_of; c != collected_end; ++c)
                                        out[*c] = cb->pti_wire_class(annotator, (first + *c) | 0x80000000u, NO_GID);
                                }
                                run_answered = true;
                            } catch (...) {
                                // The exception is dropped here on purpose: it does not say which
                                // node caused it. Asking the nodes singly below raises it again at
                                // the right node, with the kind that decides which error is
                                // reported.
                                run_answered = false;
                            }
                        }
                        const int* classes = run_classes + (tile - run_begin) * slots_per_tile;
                        // Relaxed order is enough, as the limit only saves work. A worker that
                        // sees it late visits some nodes too many, and keep decides under its lock
                        // which error stands.
                        const unsigned limit = kind_limit.load(std::memory_order_relaxed);
                        const auto tile_gid = static_cast<std::uint32_t>(tile * slots_per_tile);
                        // Whether a slot whose class repeats its memo's may only add weight
                        // where the tile is in the slot's span.
                        const bool repeats = run_answered && limit == UINT_MAX && regular_die &&
                                             tile_gid + slots_per_tile <= tile_elements;
                        // Only a tile taken from its first slot qualifies: when work resumes in
                        // the middle of a tile after a failure, the slots before it have been
                        // counted already, and adding the tile as a whole would count them twice.
                        if (slot == 0 && repeats && regular.contains(x, y)) {
                            // Gathers the differences of the whole tile without branching. Equal
                            // ids give 0 under exclusive or, while 12 and 9 give 5; the mask
                            // removes uncollected slots. A memo key of INT_MIN differs from -1 and
                            // from class ids of 0 and up, so a slot whose memo does not fit the
                            // regular tiles forces the detailed route.
                            int differ = 0;
                            for (std::uint32_t s = 0; s < slots_per_tile; ++s)
                                differ |= (classes[s] ^ memo_key[s]) & care_of[s];
                            if (differ == 0) {
                                ++pending;
                                // The tile's coordinates are advanced by hand to avoid a division
                                // per tile. The same step is needed at each place that moves to
                                // another tile, here, after the slot loop and after a failure;
                                // missing one would shift the span tests for the rest of the
                                // range.
                                if (++x == nx) {
                                    x = 0;
                                    ++y;
                                }
                                continue;
                            }
                        }
                        settle();
                        for (; slot < slots_per_tile; ++slot) {
                            const unsigned e = kind_of[slot];
                            if (e == 0 || e > limit) continue;
                            SLOT_MEMO& memo = memo_of[slot];
                            // The single-slot form of the tile test, for tiles where some other
                            // slot differs or the tile lies outside the common region. A slot
                            // without a class needs no span test, because neither its length nor
                            // its fan-out count is used.
                            if (repeats && classes[slot] == memo_key[slot] &&
                                (classes[slot] == -1 || span_of[slot].contains(x, y))) {
                                ++memo.weight;
                                continue;
                            }
                            const std::uint32_t id = tile_gid + slot;
                            const unsigned gid = id | 0x80000000u;
                            const int p =
                                run_answered ? classes[slot] : analyser.pti_wire_class(annotator, gid, NO_GID);
                            if (p == -1) {
                                // Entering a run of "no class": a memo holding a real class is
                                // retired first, then replaced by an empty one of weight 0 that
                                // the next line raises to 1. If the memo was already of that sort
                                // it only grows.
                                if (memo.p != -1) {
                                    local.retire(memo, e);
                                    memo = SLOT_MEMO{-1, 0, 0, 0};
                                }
                                ++memo.weight;
                                memo_key[slot] = -1;
                                continue;
                            }
                            // Checked only for nodes that have a class, just before their figures
                            // are read from the die. A node without a class needs neither the
                            // active route information nor a valid id there.
                            FDI_CHECK(active.is_valid(), "m_active.is_valid()");
                            FDI_CHECK(id < tile_elements, "re");
                            const DYGR_ROUTE_INFO::SLOT_SPAN& span = span_of[slot];
                            // Inside the slot's span the length and base fan-out count are those
                            // of the span, and only block fan-outs vary with the element. The
                            // class id must also be one the analyser counts, since count_node
                            // indexes by it.
                            if (p >= 0 && p < n && span.contains(x, y)) {
                                const unsigned fanouts =
                                    span.fanouts + (block_fanouts ? tile_info->get_block_fanout_count(id) : 0u);
                                // Compares in the form in which the memo stores the values, with a
                                // negative length as 0. The limit on the raw length sends an
                                // oversized one to count_node, whose check then fails, where the
                                // narrowed value might have matched by accident.
                                if (memo.p == p && memo.num_fanouts == static_cast<std::int16_t>(fanouts) &&
                                    memo.length == static_cast<std::uint16_t>(span.length < 0 ? 0 : span.length) &&
                                    span.length <= 32766) {
                                    ++memo.weight;
                                } else {
                                    // Cleared before count_node runs, as that may throw. The
                                    // slot's key then matches no class and cannot vouch for a memo
                                    // that was not updated. On success the line after this branch
                                    // sets the real key.
                                    memo_key[slot] = INT_MIN;
                                    count_node(local, memo, gid, e, p, span.length, fanouts);
                                }
                                // With block fan-outs the count differs between tiles even for the
                                // same class, so the key stays unmatched and each node takes the
                                // full comparison. Otherwise the memo now has the span's figures,
                                // and later tiles may be matched by class id alone.
                                memo_key[slot] = block_fanouts ? INT_MIN : p;
                                continue;
                            }
                            const auto element = [tile_info, x, y, slot, id](int& length, unsigned& fanouts) {
                                length = tile_info->get_node_length_in_tile(x, y, slot);
                                fanouts = tile_info->get_fanout_count_in_tile(x, y, slot, id);
                            };
                            if (p < 0 || p >= n) {
                                // A class id beyond the analyser's count cannot index the
                                // per-class vectors, so the full key is built and weighted in this
                                // thread's own key set. The slot's memo is left alone and keeps
                                // describing the last regular class.
                                WIRECLASS_KEY key;
                                if (!make_key(gid, element, static_cast<DEV_ELEMENT_ENUM>(e), false, local.usage, key))
                                    continue;
                                const auto found = local.keys.find(key);
                                if (found != local.keys.end())
                                    ++const_cast<WIRECLASS_KEY&>(found->first).weight;
                                else
                                    local.keys.insert({key, 0});
                                continue;
                            }
                            int length = 0;
                            unsigned fanouts = 0;
                            element(length, fanouts);
                            // Outside its span a slot's figures are read for this very tile. The
                            // memo made from them says nothing about regular tiles, so its key
                            // must not match a class there.
                            memo_key[slot] = INT_MIN;
                            count_node(local, memo, gid, e, p, length, fanouts);
                        }
                        slot = 0;
                        if (++x == nx) {
                            x = 0;
                            ++y;
                        }
                    }
                } catch (...) {
                    // Go on after the failed node with the lower kinds only.
                    keep(kind_of[slot]);
                    if (++slot == slots_per_tile) {
                        slot = 0;
                        ++tile;
                        if (++x == nx) {
                            x = 0;
                            ++y;
                        }
                    }
                }
            }
            settle();
        },
        tbb::auto_partitioner(), context);

    // The kinds in ascending order: each kind's keys of all threads sorted
    // and numbered, up to the first kind that failed.
    if (error != nullptr && error_kind == 0) std::rethrow_exception(error);
    for (TLS& local : tls) {
        // Weights still held in the memos join the per-class counts here. This must precede the
        // merge, which reads only those counts, the multiplexer weight and the key sets.
        local.flush(slot_kind);
        local.memo.clear();
    }
    for (const unsigned e : kinds) {
        // Kinds below the failing one were fully counted, because the limit let their nodes
        // through, and have been numbered by now. When nothing failed, error_kind is UINT_MAX and
        // matches no kind.
        if (e == error_kind) std::rethrow_exception(error);
        const auto kind = static_cast<DEV_ELEMENT_ENUM>(e);
        std::vector<WIRECLASS_KEY> merged;
        for (TLS& local : tls) {
            for (const int p : local.touched) {
                // Picks the classes that belong to the kind in hand. A class has one kind,
                // confirmed by the analyser's details when it was first counted, so it is merged
                // in just one round of the outer loop.
                if (local.checked_kind[static_cast<std::size_t>(p)] != e) continue;
                for (const CLASS_COUNT& c : local.classes[static_cast<std::size_t>(p)]) {
                    WIRECLASS_KEY key;
                    key.length = c.length;
                    key.num_fanouts = c.num_fanouts;
                    key.type = kind;
                    key.pti_wireclass = p;
                    key.weight = c.weight;
                    merged.push_back(key);
                }
            }
            // All multiplexers without an analyser class become one key with only type and weight
            // set, the same form that make_key builds for them in the other collection.
            if (kind == WIRE_MUX && local.wire_mux_weight > 0) {
                WIRECLASS_KEY key;
                key.type = WIRE_MUX;
                key.weight = local.wire_mux_weight;
                merged.push_back(key);
            }
            for (const auto& entry : local.keys)
                if (entry.first.type == kind) merged.push_back(entry.first);
        }
        // Which thread counted what varies between runs. Sorting puts the keys in a fixed order,
        // and so the ids handed out below are the same each time.
        std::sort(merged.begin(), merged.end(), WIRECLASS_KEY_HASH_OPS::less_than);
        // Equal keys of several threads meet here: the first creates the class and the others add
        // their weight. Weights 30 and 12 for the same key give one class of weight 42.
        for (const WIRECLASS_KEY& key : merged) {
            const auto it = m_wireclass_hash.find(key);
            if (it != m_wireclass_hash.end())
                const_cast<WIRECLASS_KEY&>(it->first).weight += key.weight;
            else
                add_new_class(key);
        }
    }
    if (error != nullptr) std::rethrow_exception(error);
    // Now that the kinds below it have been numbered, the check put off above is made and fails
    // for the kind the device does not describe.
    if (undescribed != 0)
        FDI_CHECK(basic_info->get_element_by_enum(static_cast<DEV_ELEMENT_ENUM>(undescribed)) != nullptr, "wire_desc");
    PTI_WIRECLASS_USAGE usage(n);
    for (const TLS& local : tls) usage.combine(local.usage);
    return usage;
}

// Runs once per estimator. It collects the classes with ids and weights, then fills in each
// class's delays from the analyser while summing per kind, and finally turns those sums into
// averages. Keys are completed in place inside the hash table, which works because only fields
// outside their identity are written.
void FDI_DELAY_ESTIMATOR_INTERFACE::generate_vpr_wireclasses() {
    GEN_PROFILE_BIN_SCOPE bin("FDI_RDE", "generate_vpr_wireclasses");
    static const bool debug = cfg_is_on("fdi_generate_vpr_wireclasses_debug", false);
    GEN_STOPWATCH watch;
    FDI_CHECK(m_wireclass_count == 0, "m_wireclass_count == 0");
    DYGR_ROUTE_INFO_SINGLETON_MANAGER& manager = DYGR_ROUTE_INFO_SINGLETON_MANAGER::get_instance();
    PTI_WIRECLASS_USAGE usage;
    if (manager.get_active_kind() == 2) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "generating_vpr_wireclasses on UDM native");
        usage = collect_vpr_wireclasses_new(debug);
    } else {
        usage = collect_vpr_wireclasses_old(debug);
    }
    int encountered = 0, conflicting = 0;
    for (const std::uint16_t c : usage.redundant_fanout_counts) {
        if (c != PTI_WIRECLASS_USAGE::UNSEEN) ++encountered;
        if (c == PTI_WIRECLASS_USAGE::CONFLICT) ++conflicting;
    }
    msg_vdebug_impl(MSG_D_LEVEL_2, "Finished wire classification generated %d classes in %s", m_wireclass_count,
                    watch.lap_str().c_str());

    // The pointers refer to keys inside m_wireclass_hash, so the table is sized and filled only
    // after the last class is in. The null entries let the loop below notice an id that is used
    // twice.
    m_fdi_wireclass_keys.assign(static_cast<std::size_t>(m_wireclass_count), nullptr);
    // By kind, up to the largest kind of a class (the kinds that are asked).
    std::size_t kind_count = 1;
    for (const auto& entry : m_wireclass_hash)
        kind_count = std::max(kind_count, static_cast<std::size_t>(entry.first.type) + 1);
    std::vector<int> weight_sum(kind_count, 0);
    std::vector<int> positional_count(weight_sum.size(), 0);
    int missing = 0;
    for (auto& entry : m_wireclass_hash) {
        WIRECLASS_KEY& k = const_cast<WIRECLASS_KEY&>(entry.first);
        const int w = entry.second;
        FDI_CHECK(w >= 0 && w < m_wireclass_count, "fwc >= 0 && fwc < m_wireclass_count");
        FDI_CHECK(m_fdi_wireclass_keys[static_cast<std::size_t>(w)] == nullptr,
                  "Multiple hash keys map to the same FDI WIRE CLASS ID");
        m_fdi_wireclass_keys[static_cast<std::size_t>(w)] = &k;
        const auto kind_index = static_cast<std::size_t>(k.type);
        // A multiplexer counts as having no delay of its own, whatever analyser class it may have.
        // Its weight is still summed, so the averaging below divides zero by it and leaves zero.
        if (k.type == WIRE_MUX) {
            k.max_wire_delay = k.avg_driver_delay = k.linear_delay = s_zero_delay;
            m_element_delay_hash[k.type] = s_zero_delay;
            weight_sum[kind_index] += k.weight;
            continue;
        }
        // One place per fan-out of the class. The size tells get_pti_wire_class_max_delay how many
        // fan-outs to examine; places it cannot fill stay 0.
        std::vector<int> fanout_delays(static_cast<std::size_t>(std::max<int>(k.num_fanouts, 0)), 0);
        TDB_RE_HOP wire = cleared_hop(), driver = cleared_hop();
        int r = get_pti_wire_class_max_delay(k.pti_wireclass, wire, driver, fanout_delays, false);
        // No fan-out gave a delay above zero. With a single fan-out the worst one can only be
        // index 0. Otherwise -1 is kept, which later makes get_wire_max_delay search the fan-outs
        // itself instead of using a remembered index.
        if (r == -1) {
            ++missing;
            r = k.num_fanouts == 1 ? 0 : -1;
        }
        k.max_delay_fanout = r;
        k.max_wire_delay = hop_delay(wire);
        // Taken in whole ps, like the fan-out delays it divides below, so that the fan-out with
        // the worst delay gets a ratio of exactly 1.
        const auto R = static_cast<float>(fdi_rde_to_ps(wire.m_max_rise_delay));
        k.avg_driver_delay = hop_delay(driver);
        const FDI_DELAY S = k.avg_driver_delay + k.max_wire_delay;
        k.linear_delay = m_driver_included_in_linear_delay ? S : k.max_wire_delay;
        const auto it = m_element_delay_hash.find(k.type);
        // The average per kind is weighted by the number of elements in each class, so the sums
        // are kept multiplied. Classes of 30 elements at 100 ps and 10 at 140 ps sum to 4400, and
        // 4400 / 40 = 110 ps comes out below. The sum takes driver plus wire even when the linear
        // delay leaves the driver out.
        if (it == m_element_delay_hash.end()) {
            m_element_delay_hash.insert({k.type, S * static_cast<float>(k.weight)});
            weight_sum[kind_index] = k.weight;
        } else {
            it->second += S * static_cast<float>(k.weight);
            weight_sum[kind_index] += k.weight;
        }
        // Only classes of the length the family prefers for the kind shape the positional profile.
        // The first condition matches the precondition of identify_logical_fanout_delays, which
        // fails for a length of at most 1 with fewer than two fan-outs.
        if ((fanout_delays.size() > 1 || k.length > 1) &&
            static_cast<int>(k.length) == m_fdi_family_info->get_preferred_length_override(k.type)) {
            identify_logical_fanout_delays(k.length, fanout_delays, k.logical_fanout_delays);
            std::vector<float> ratios(k.logical_fanout_delays.size());
            for (std::size_t i = 0; i < ratios.size(); ++i) {
                // Expresses each position as a share of the class's worst wire delay, so that
                // classes of different speed can be averaged: 40, 80 and 100 ps of 100 become 0.4,
                // 0.8 and 1. A worst delay of 0 would divide by zero and gives 1 instead.
                const float v = R == 0.0f ? 1.0f : static_cast<float>(k.logical_fanout_delays[i]) / R;
                // Written as a negated range test so that NaN fails too, which a test for "below 0
                // or above 1" would let through.
                if (!(v >= 0.0f && v <= 1.0f))
                    FDI_FAIL(ZOLTRA::fmt_sprintf("invalid positional delays %d / %f = %f for class %d",
                                                 k.logical_fanout_delays[i], static_cast<double>(R),
                                                 static_cast<double>(v), w));
                ratios[i] = v;
            }
            const auto pit = m_element_positional_delay_hash.find(k.type);
            if (pit == m_element_positional_delay_hash.end()) {
                if (debug) msg_vdebug_impl(MSG_D_LEVEL_2, "Adding %s to element_position_hash", kind_name(k.type));
                m_element_positional_delay_hash.insert({k.type, ratios});
                positional_count[kind_index] = 1;
            } else {
                // Adds position by position, over the shorter of the two lists. Here each class
                // counts once whatever its weight, and the total is divided by positional_count at
                // the end.
                for (std::size_t i = 0; i < ratios.size() && i < pit->second.size(); ++i) pit->second[i] += ratios[i];
                ++positional_count[kind_index];
            }
        }
        // Read after the callback has filled the driver hop. This is the value get_unateness
        // reports for the class; multiplexers leave the loop earlier and keep the key's default.
        k.unateness = static_cast<CDB_UNATENESS_ENUM>(driver.m_unateness);
    }
    for (auto& [kind, d] : m_element_delay_hash) {
        const int ws = weight_sum[static_cast<std::size_t>(kind)];
        // Skips the division for a kind without weight, which would otherwise divide by zero.
        if (ws <= 0) continue;
        d /= static_cast<float>(ws);
        msg_vdebug_impl(MSG_D_LEVEL_2, "Average delay of %s is %s", kind_name(kind), d.to_string().c_str());
    }
    for (auto& [kind, v] : m_element_positional_delay_hash) {
        const int c = positional_count[static_cast<std::size_t>(kind)];
        if (c <= 0) continue;
        for (float& x : v) x /= static_cast<float>(c);
    }
    if (debug) msg_vdebug_impl(MSG_D_LEVEL_2, "Class-level aggregate generation: %s", watch.lap_str().c_str());
    msg_vdebug_impl(MSG_D_LEVEL_2,
                    "[generate_vpr_wireclasses] Created %d wireclasses, encountered %d/%d PTI classes.\n%d had "
                    "different redundancy counts. %d were missing a linear delay",
                    m_wireclass_count, encountered, usage.num_pti_wireclasses, conflicting, missing);
    FDI_CHECK(m_fdi_to_pti_wireclass_map.size() == static_cast<std::size_t>(m_wireclass_count),
              "m_fdi_to_pti_wireclass_map.size() == m_wireclass_count");
}

// Reduces the load delays F to m + 1 values that stand for the positions along a wire, taking the
// values that follow the largest jumps. For m = 3 and F = 10, 40, 12, 40, 90 the distinct values
// are 10, 12, 40, 90 with jumps 2, 28, 50. This picks 90, 40, 12, pads with the last pick and
// sorts to 12, 12, 40, 90.
void FDI_DELAY_ESTIMATOR_INTERFACE::identify_logical_fanout_delays(int m, std::vector<int>& F,
                                                                   std::vector<int>& L) const {
    if (m <= 1 && F.size() < 2)
        FDI_FAIL(ZOLTRA::fmt_sprintf("max_logical_pos %d, fanout_load_pos.size %lu", m,
                                     static_cast<unsigned long>(F.size())));
    L.clear();
    // One more than the length. The caller gives only classes of the kind's preferred length, so
    // the ratio lists it adds up for a kind have the same size.
    const std::size_t n = static_cast<std::size_t>(m) + 1;
    std::vector<int> T = F;
    std::sort(T.begin(), T.end());
    T.erase(std::unique(T.begin(), T.end()), T.end());
    // Each jump is stored with the index of the value after it. The smallest value has no jump
    // before it and so is never picked through a gap.
    std::vector<std::pair<int, std::size_t>> gaps;
    for (std::size_t k = 1; k < T.size(); ++k) gaps.emplace_back(T[k] - T[k - 1], k);
    // The larger gap first; between equal gaps the smaller index, except that
    // index 1 comes after every other.
    std::sort(gaps.begin(), gaps.end(), [](const auto& a, const auto& b) {
        // Jumps of equal size 5 at indices 1, 2 and 3 are taken in the order 2, 3, 1. The rule for
        // index 1 stands before the plain comparison of indices, which would put it first.
        if (a.first != b.first) return a.first > b.first;
        if ((a.second == 1) != (b.second == 1)) return b.second == 1;
        return a.second < b.second;
    });
    // The padding value when there is no jump at all: with two or more loads of the same delay it
    // is that delay, so F = 7, 7 with m = 1 gives 7, 7. With fewer than two loads it is 0. Each
    // pick in the loop replaces it.
    int v = F.size() >= 2 ? F[0] : 0;
    for (const auto& gap : gaps) {
        if (L.size() >= n) break;
        L.push_back(T[gap.second]);
        v = T[gap.second];
    }
    while (L.size() < n) L.push_back(v);
    std::sort(L.begin(), L.end());
    if (L.size() != n) FDI_FAIL(ZOLTRA::fmt_sprintf("%d != %d", static_cast<int>(L.size()), static_cast<int>(n)));
}

void FDI_DELAY_ESTIMATOR_INTERFACE::describe_wire_class_for_vpr(int wc, DEV_ELEMENT_ENUM* type, short* driver_type,
                                                                short* length, float* delay, int* status) const {
    // With the zero-for-bad-queries setting the invalid id is answered with zeros and status -1.
    // Without it the same id fails the range check below, so callers can count on the status only
    // when the setting is on.
    if (m_return_zero_for_bad_queries && wc == FDI_INVALID_WIRE_CLASS_ID) {
        *type = DEV_ELEMENT_ENUM(0);
        *driver_type = 0;
        *length = 0;
        *delay = 0.0f;
        *status = -1;
        return;
    }
    // Any other id must name a class: reading past the key table has no answer.
    FDI_CHECK(wc >= 0 && wc < m_wireclass_count, "fwc >= 0 && fwc < m_wireclass_count");
    const WIRECLASS_KEY& k = *m_fdi_wireclass_keys[static_cast<std::size_t>(wc)];
    *type = k.type;
    *length = static_cast<short>(k.length);
    *delay = k.max_wire_delay[0];
    // The driver type is not kept in the key and is asked from the analyser. A class without an
    // analyser class has none and reports -1, still with status 0. The delay reported above is
    // value 0 of the wire part, the maximum rise, without the driver.
    const int p = get_pti_wire_class_from_fdi_wire_class(wc);
    if (p == -1) {
        *driver_type = -1;
    } else {
        DEV_ELEMENT_ENUM kind = DEV_ELEMENT_ENUM(0);
        int driver = 0, count = 0, total = 0;
        get_pti_wire_class_details(p, kind, driver, count, total);
        *driver_type = static_cast<short>(driver);
    }
    *status = 0;
}

std::string FDI_DELAY_ESTIMATOR_INTERFACE::wire_class_key_to_string(const WIRECLASS_KEY& k) const {
    // Defaults for a class that has no analyser class: the text then shows 0 fan-outs, driver type
    // -1 and a total of 0. "NumFanouts: a/b" sets the key's own count beside the analyser's.
    int f = 0, t = -1, c = 0;
    if (k.pti_wireclass != -1) {
        DEV_ELEMENT_ENUM kind = DEV_ELEMENT_ENUM(0);
        get_pti_wire_class_details(k.pti_wireclass, kind, t, f, c);
    }
    std::string text = ZOLTRA::fmt_sprintf(
        "%s PTIWC: %d (%d total) Driver Type: %d NumFanouts: %d/%d Length: %d Linear Delay: %s = Drv (%s) + Wire "
        "(%s) MaxDelayFanout: %d",
        kind_name(k.type), k.pti_wireclass, c, t, static_cast<int>(k.num_fanouts), f, static_cast<int>(k.length),
        k.linear_delay.to_string().c_str(), k.avg_driver_delay.to_string().c_str(),
        k.max_wire_delay.to_string().c_str(), k.max_delay_fanout);
    if (!k.logical_fanout_delays.empty()) {
        text += " Logical Fanout delays: [";
        for (const int d : k.logical_fanout_delays) text += std::to_string(d) + " ";
        text += "]";
    }
    return text;
}

// ---------------------------------------------------------------- aggregates
void FDI_DELAY_ESTIMATOR_INTERFACE::generate_aggregate_data() {
    GEN_PROFILE_BIN_SCOPE bin("FDI_RDE", "generate_aggregate_data");
    GEN_STOPWATCH watch;
    msg_vdebug_impl(MSG_D_LEVEL_2, "Generating aggregate data");
    KTL_HASH_LITE<FDI_ELEMENT_PAIR, int, FDI_ELEMENT_PAIR::OPS> switch_counts, fanout_counts;
    KTL_HASH_LITE<DEV_ELEMENT_ENUM, int> source_counts;
    for (const auto& [key, w] : m_wireclass_hash) {
        const int p = key.pti_wireclass;
        if (p == -1) continue;
        DEV_ELEMENT_ENUM s = DEV_ELEMENT_ENUM(0);
        int driver = 0, n = 0, total = 0;
        get_pti_wire_class_details(p, s, driver, n, total);
        // The number of fan-outs used is the analyser's and not the key's, as the questions below
        // go to the analyser by fan-out index.
        if (n <= 0) continue;
        for (int i = 0; i < n; ++i) {
            std::vector<int> list;
            pti().pti_fanout_wire_classes(m_routing_annotator, p, &list, i);
            for (const int f : list) {
                if (f == -1) continue;
                DEV_ELEMENT_ENUM d = DEV_ELEMENT_ENUM(0);
                int d_driver = 0, d_n = 0, d_total = 0;
                get_pti_wire_class_details(f, d, d_driver, d_n, d_total);
                const FDI_ELEMENT_PAIR pair{s, d};
                FDI_DELAY D;
                (void)compute_switch_delay_wc_api_fdi(D, w, i, -1, f, true, false);
                if (!D.is_missing()) {
                    // The first sample is inserted and later ones are added. Adding to a freshly
                    // made entry would not do, because a default FDI_DELAY is what this code
                    // returns for "no answer", not a zero to sum onto.
                    if (++switch_counts[pair] == 1) {
                        FDI_CHECK(m_switch_delays.insert({pair, D}).second,
                                  "m_switch_delays.insert(type_pair, switch_delay).second");
                    } else {
                        m_switch_delays[pair] += D;
                    }
                }
                // This delay depends on the class and the fan-out index only, yet it is added once
                // per following class. A fan-out with three possible followers therefore enters
                // the source kind's average three times.
                const FDI_DELAY F = compute_fanout_delay(p, i, -1);
                if (F.is_missing()) continue;
                if (++fanout_counts[pair] == 1)
                    FDI_CHECK(m_fanout_delays.insert({pair, F}).second,
                              "m_fanout_delays.insert(type_pair, delay).second");
                else
                    m_fanout_delays[pair] += F;
                if (++source_counts[s] == 1)
                    FDI_CHECK(m_avg_fanout_delays.insert({s, F}).second,
                              "m_avg_fanout_delays.insert(srcwc_type, delay).second");
                else
                    m_avg_fanout_delays[s] += F;
            }
        }
    }
    // No count here can be zero: a table entry is created in the same step that raises its count
    // to 1.
    for (auto& [pair, d] : m_switch_delays) d /= static_cast<float>(switch_counts[pair]);
    for (auto& [pair, d] : m_fanout_delays) d /= static_cast<float>(fanout_counts[pair]);
    for (auto& [kind, d] : m_avg_fanout_delays) d /= static_cast<float>(source_counts[kind]);
    msg_vdebug_impl(MSG_D_LEVEL_2, "Done generating aggregate data: %s", watch.lap_str().c_str());
}

// ---------------------------------------------------------------- queries over the callbacks
void FDI_DELAY_ESTIMATOR_INTERFACE::CLASS_CACHE_UNMAP::operator()(std::uint32_t* words) const {
    mem_unmap_pages(words, bytes);
}

// Finds the cache words of an element, or null when the cache cannot serve it: no cache, an id
// that is not a router's, an id past the end, or another analyser installed since construction.
// Callers take null as "ask the analyser and keep nothing", so the caches never change an answer.
std::uint32_t* FDI_DELAY_ESTIMATOR_INTERFACE::class_cache_entry(unsigned gid) const {
    if (m_class_cache == nullptr || !dygr_is_router_id(gid)) return nullptr;
    const std::size_t id = gid & ~DYGR_DIE_INFO_BODY::DYGR_ROUTE_INFO_ELEMENT_MASK;
    if (id >= m_class_cache_size) return nullptr;
    if (s_fdi_pti_interface.load(std::memory_order_acquire) != m_class_cache_analyser) return nullptr;
    return &m_class_cache[id * CLASS_CACHE_STRIDE];
}

// The class of an element as seen from one fan-in, kept in the words after the element's own. Each
// word pairs the id distance to the fan-in (upper half) with the class plus 2 (lower half). For
// gid 1000, fan-in 990 and class 5 the distance -10 is 0xFFF6 and the word 0xFFF60007; a hit
// returns 7 - 2 = 5.
int FDI_DELAY_ESTIMATOR_INTERFACE::fanin_pti_wire_class(unsigned gid, unsigned fanin, std::uint32_t* entry) const {
    const auto distance = static_cast<std::int32_t>(fanin - gid);
    // The tag has room for a signed 16-bit distance. A fan-in farther away would share its tag
    // with a near one and return that one's class, so such pairs are always asked directly.
    if (entry == nullptr || distance < INT16_MIN || distance > INT16_MAX) return get_pti_wire_class(gid, fanin);
    const std::uint32_t tag = static_cast<std::uint32_t>(static_cast<std::uint16_t>(distance)) << 16;
    std::uint32_t* ways = entry + 1;
    // The victim when all ways are in use; an empty way found by the loop is preferred.
    std::size_t replaced = fanin % FANIN_CLASS_WAYS;
    for (std::size_t w = 0; w < FANIN_CLASS_WAYS; ++w) {
        // Relaxed order suffices because tag and class travel in one word: a reader sees a
        // complete pair or an empty way. Two threads may overwrite each other's way, which costs
        // only another question later.
        const std::uint32_t v = std::atomic_ref<std::uint32_t>(ways[w]).load(std::memory_order_relaxed);
        if ((v & 0xFFFFu) == 0) {
            replaced = w;
            break;
        }
        if ((v & 0xFFFF0000u) == tag) return static_cast<int>(v & 0xFFFFu) - 2;
    }
    const int p = get_pti_wire_class(gid, fanin);
    // Class plus 2 has to fit in 16 bits: -1 is kept as 1 and the largest class that fits is
    // 65533. The offset keeps the lower half from being 0, which marks an empty way. Other answers
    // are returned without being kept.
    if (p >= -1 && p <= 0xFFFF - 2)
        std::atomic_ref<std::uint32_t>(ways[replaced])
            .store(tag | static_cast<std::uint32_t>(p + 2), std::memory_order_relaxed);
    return p;
}

bool FDI_DELAY_ESTIMATOR_INTERFACE::is_wire_mux_gid(unsigned gid, std::uint32_t word) const {
    // A kept word already carries the multiplexer flag, which saves the lookup in the route
    // information. Zero means the element has not been asked yet.
    if (word != 0) return (word & CLASS_CACHE_MUX) != 0;
    return m_route_info->get_dev_element_from_gid(gid) == WIRE_MUX;
}

// Maps an element to the class built at construction. The first call forms the key from the
// analyser's class, the length and the fan-out count and finds it in m_wireclass_hash; the answer
// is then kept in the element's cache word. Returns -1 for an element without an analyser class
// that is not a multiplexer.
int FDI_DELAY_ESTIMATOR_INTERFACE::get_wire_class_for_gid(unsigned gid) const {
    std::uint32_t* entry = class_cache_entry(gid);
    if (entry != nullptr) {
        const std::uint32_t v = std::atomic_ref<std::uint32_t>(*entry).load(std::memory_order_relaxed);
        if (v != 0) {
            // A miss checks through element_of that the route information is active, so a hit does
            // the same; whether the class was kept must not change when this fails.
            DYGR_ROUTE_INFO_SINGLETON_MANAGER::get_instance().check_active();
            return static_cast<int>(v & ~CLASS_CACHE_MUX) - 2;
        }
    }
    // Stores the class plus 2, with the multiplexer flag beside it, so that -1 becomes 1 and
    // differs from the untouched 0. Threads that race here compute the same word, so it does not
    // matter whose store lands last.
    const auto remember = [entry](int wc, bool mux) {
        if (entry != nullptr)
            std::atomic_ref<std::uint32_t>(*entry).store(
                static_cast<std::uint32_t>(wc + 2) | (mux ? CLASS_CACHE_MUX : 0u), std::memory_order_relaxed);
        return wc;
    };
    const int p = get_pti_wire_class(gid, NO_GID);
    const DYGR_ROUTE_ELEMENT* re = element_of(gid);
    FDI_CHECK(re != nullptr, "re");
    const bool mux = re->get_element_enum() == WIRE_MUX;
    WIRECLASS_KEY key;
    if (p == -1) {
        if (!mux) return remember(-1, false);
        // Leaves the other fields at their defaults, which is the key shared by multiplexers that
        // have no analyser class.
        key.type = WIRE_MUX;
    } else {
        key.length = static_cast<std::uint16_t>(re->get_route_node().get_length());
        key.num_fanouts = static_cast<std::int16_t>(re->get_fanout_size());
        key.type = re->get_element_enum();
        key.pti_wireclass = p;
    }
    // The key must exist, as the collection visited the route elements and formed keys from the
    // same fields. A miss therefore means that the analyser or the route information answers
    // differently than at construction, and it is fatal.
    const auto it = m_wireclass_hash.find(key);
    if (it == m_wireclass_hash.end())
        FDI_FAIL(ZOLTRA::fmt_sprintf("Failed to find FDI derived wireclass for %s. PTI WC %d, Length %d, NFanout %d",
                                     gid_name(gid).c_str(), p, static_cast<int>(key.length),
                                     static_cast<int>(key.num_fanouts)));
    return remember(it->second, mux);
}

// The largest delay of a wire over its fan-outs, put together from parts the flags select: the
// wire itself, the driver of the fan-out, and this wire's own driver as seen from its fan-in. If
// no fan-out yields a delay above zero, out keeps what the caller put in, so callers pass a
// cleared hop.
bool FDI_DELAY_ESTIMATOR_INTERFACE::get_wire_max_delay(unsigned gid, TDB_RE_HOP& out, unsigned fanin,
                                                       bool add_fanin_driver, bool use_wire, bool add_fanout_driver,
                                                       bool use_max_delay_fanout) const {
    TDB_RE_HOP fanin_driver = cleared_hop();
    if (add_fanin_driver) {
        TDB_RE_HOP w = cleared_hop();
        get_pti_gid_to_gid_delay(w, fanin_driver, fanin, gid, NO_GID);
    }
    const int p = get_pti_wire_class(gid, fanin);
    const DYGR_ROUTE_ELEMENT* re = element_of(gid);
    FDI_CHECK(re != nullptr, "re");
    const unsigned n = re->get_fanout_size();
    // One fan-out's share: the wire when wanted, plus the next driver when wanted. The hops are
    // added before any conversion to FDI_DELAY, which would drop the unateness.
    auto candidate_of = [&](const TDB_RE_HOP& c, const TDB_RE_HOP& e) {
        TDB_RE_HOP cand = use_wire ? c : cleared_hop();
        if (add_fanout_driver) cand.sum_with_unateness(e);
        return cand;
    };
    bool done = false;
    if (use_max_delay_fanout) {
        // The worst fan-out was found for the whole class at construction, so one question
        // replaces the search. An index of -1 means none was found then, and the loop below runs
        // after all. The class here is taken without regard to the fan-in, while p is for the
        // given one.
        const int m = get_wireclass_key(get_wire_class_for_gid(gid)).max_delay_fanout;
        if (m != -1) {
            TDB_RE_HOP c = cleared_hop(), e = cleared_hop();
            const unsigned f = re->get_fanout_incl_purely_redundant_edges(static_cast<unsigned>(m));
            get_pti_wire_class_fanout_delay(c, e, p, m, get_pti_wire_class(f, gid));
            out = candidate_of(c, e);
            done = true;
        }
    }
    if (!done) {
        int best = 0;
        TDB_RE_HOP c = cleared_hop(), e = cleared_hop();
        for (unsigned i = 0; i < n; ++i) {
            const unsigned f = re->get_fanout_incl_purely_redundant_edges(i);
            get_pti_wire_class_fanout_delay(c, e, p, static_cast<int>(i), get_pti_wire_class(f, gid));
            const TDB_RE_HOP cand = candidate_of(c, e);
            if (cand.m_max_rise_delay == SENTINEL) continue;
            const int ps = fdi_rde_to_ps(cand.m_max_rise_delay);
            // Compared in whole ps and strictly, so of equal candidates the first stays. Starting
            // from 0 means that candidates rounding to zero or less are never taken.
            if (ps > best) {
                best = ps;
                out = cand;
            }
        }
    }
    // The fan-in's part is the same for each fan-out, so it plays no role in choosing the worst
    // one and is added once at the end.
    if (add_fanin_driver) out.sum_with_unateness(fanin_driver);
    return true;
}

// Fills one delay per fan-out, in ps, and returns the index of the largest, with its hop in
// max_hop. The number of fan-outs examined is the size of the vector passed in. Delays of 30, 55,
// 55 and 20 return 1, as only a strictly larger one replaces the best; -1 means that none was
// above zero.
int FDI_DELAY_ESTIMATOR_INTERFACE::get_pti_wire_class_max_delay(int pti_wc, TDB_RE_HOP& max_hop, TDB_RE_HOP& driver_hop,
                                                                std::vector<int>& fanout_delays_ps,
                                                                bool add_driver) const {
    static const bool check_for_wireclasses_with_no_fanouts =
        cfg_is_on("fdi_check_for_wireclasses_with_no_fanouts", false);
    DEV_ELEMENT_ENUM kind = DEV_ELEMENT_ENUM(0);
    int driver = 0, f = 0, total = 0;
    get_pti_wire_class_details(pti_wc, kind, driver, f, total);
    const int k = static_cast<int>(fanout_delays_ps.size());
    get_pti_avg_driver_delay(driver_hop, pti_wc);
    if (f == 0) {
        if (check_for_wireclasses_with_no_fanouts)
            FDI_FAIL(ZOLTRA::fmt_sprintf(
                "PTI WC %d has no fanouts - we expect that this device should not have DSPF RC data", pti_wc));
        // A class without modelled fan-outs has only its driver delay, and it is reported for each
        // requested place. The swap moves it into max_hop and leaves the caller's cleared hop as
        // driver, so that a caller who adds driver and wire counts it once. The index returned is
        // the last place, or -1 when none was requested.
        std::fill(fanout_delays_ps.begin(), fanout_delays_ps.end(), fdi_rde_to_ps(driver_hop.m_max_rise_delay));
        std::swap(max_hop, driver_hop);
        return k - 1;
    }
    // The analyser must know at least as many fan-outs as are examined, since the loop asks for
    // them by index.
    FDI_CHECK(f >= k, "pti_fixed_delays || num_fanouts_to_search <= nfanouts");
    int best = 0, result = -1;
    TDB_RE_HOP w = cleared_hop(), d = cleared_hop();
    for (int i = 0; i < k; ++i) {
        // A fan-out the analyser cannot answer is skipped and its place in the vector keeps the
        // value the caller put there, 0 in the case of generate_vpr_wireclasses.
        if (!get_pti_wire_class_fanout_delay(w, d, pti_wc, i, -1)) continue;
        if (add_driver) w.sum_with_unateness(d);
        const int ps = fdi_rde_to_ps(w.m_max_rise_delay);
        fanout_delays_ps[static_cast<std::size_t>(i)] = ps;
        if (ps > best) {
            best = ps;
            result = i;
            max_hop = w;
        }
    }
    return result;
}

// The wire delay of one element up to the next and the delay of the next one's driver, added as
// the two flags say. Either end may be unset: get_pti_estimator_delay passes no source for the
// first wire, and the target may be a place block, which has no route element.
FDI_DELAY FDI_DELAY_ESTIMATOR_INTERFACE::get_gid_to_gid_delay(unsigned from, unsigned to, unsigned from_fanin,
                                                              bool add_wire, bool add_driver) const {
    if (m_get_delay_debug) {
        const std::string to_name = to == NO_GID                                     ? std::string("Invalid")
                                    : m_route_info->get_route_element(to) == nullptr ? std::string("Place block")
                                                                                     : gid_name(to);
        msg_vdebug_impl(MSG_D_LEVEL_2, "Calling get_gid_to_gid_delay for this path: %s %s %s",
                        from_fanin == NO_GID ? "Invalid" : gid_name(from_fanin).c_str(),
                        from == NO_GID ? "Invalid" : gid_name(from).c_str(), to_name.c_str());
    }
    TDB_RE_HOP w = cleared_hop(), d = cleared_hop();
    (void)get_pti_gid_to_gid_delay(w, d, from, to, from_fanin);
    if (m_get_delay_debug) {
        msg_vdebug_impl(MSG_D_LEVEL_2, " wire delay: %d %d %d %d", fdi_rde_to_ps(w.m_max_rise_delay),
                        fdi_rde_to_ps(w.m_min_rise_delay), fdi_rde_to_ps(w.m_max_fall_delay),
                        fdi_rde_to_ps(w.m_min_fall_delay));
        msg_vdebug_impl(MSG_D_LEVEL_2, " child_driver delay: %d %d %d %d", fdi_rde_to_ps(d.m_max_rise_delay),
                        fdi_rde_to_ps(d.m_min_rise_delay), fdi_rde_to_ps(d.m_max_fall_delay),
                        fdi_rde_to_ps(d.m_min_fall_delay));
    }
    FDI_DELAY result = s_zero_delay;
    if (add_wire) result += hop_delay(w);
    if (add_driver) result += hop_delay(d);
    if (m_get_delay_debug) msg_vdebug_impl(MSG_D_LEVEL_2, " Total: %s", result.to_string().c_str());
    return result;
}

// Sums a path directly from the analyser's delays instead of from classes and corrections. For
// wires A, B, C it asks for none to A, A to B, B to C with fan-in A, and then adds the tail of C
// with fan-in B. Entries without an id are passed over.
FDI_DELAY FDI_DELAY_ESTIMATOR_INTERFACE::get_pti_estimator_delay(const FDI_PATH& path) const {
    const FDI_PATH_DATA* data = path.m_data;
    FDI_CHECK(data != nullptr, "data != NULL");
    FDI_CHECK(!data->m_wires.empty(), "!data->m_wires.empty()");
    static const bool ignore_parent_info = cfg_is_on("fdi_get_pti_estimator_delay_ignore_grand_parent", false);
    FDI_DELAY result = s_zero_delay;
    unsigned prev = NO_GID, grand = NO_GID;
    for (std::size_t i = 0; i < data->m_wires.size(); ++i) {
        const unsigned g = data->m_wires[i].m_gid;
        if (g == NO_GID) continue;
        // After a multiplexer only the wire part of the hop is taken and the driver is left out,
        // except at index 1, where the multiplexer is the path's first wire.
        const bool wm = prev != NO_GID && i != 1 && m_route_info->get_dev_element_from_gid(prev) == WIRE_MUX;
        const FDI_DELAY D = get_gid_to_gid_delay(prev, g, grand, true, !wm);
        result += D;
        if (m_get_delay_debug) {
            msg_vdebug_impl(MSG_D_LEVEL_2, "* Hop %d: %s %s [%s]: %s", static_cast<int>(i), gid_name(grand).c_str(),
                            gid_name(prev).c_str(), gid_name(g).c_str(), D.to_string().c_str());
            msg_vdebug_impl(MSG_D_LEVEL_2, "\t\tPath total: %s", result.to_string().c_str());
        }
        // With the setting on, grand stays unset for the whole path, so each hop is asked without
        // its fan-in, and so is the tail.
        if (!ignore_parent_info) grand = prev;
        prev = g;
    }
    if (prev == NO_GID) return result;
    // The hops cover each wire only as far as the next one, so the last wire is still open. A wire
    // that is a block output is followed to its place block; otherwise its worst wire delay is
    // added, without drivers, as the last hop has already brought its driver.
    if (!is_source_blc_wire(prev)) {
        TDB_RE_HOP t = cleared_hop();
        get_wire_max_delay(prev, t, grand, false, true, false, false);
        result += hop_delay(t);
        if (m_get_delay_debug) msg_vdebug_impl(MSG_D_LEVEL_2, "*Wire tail delay: %s", hop_delay(t).to_string().c_str());
    } else {
        const unsigned b = m_route_info->get_blc_place_block_gid(prev);
        FDI_CHECK(b != NO_GID, "current != DEV_ILLEGAL_GLOBAL_ID");
        const FDI_DELAY e = get_gid_to_gid_delay(prev, b, grand, true, true);
        result += e;
        if (m_get_delay_debug) msg_vdebug_impl(MSG_D_LEVEL_2, "  Endpoint TLP delay: %s", e.to_string().c_str());
    }
    return result;
}

// How one connection differs from what the classes assume: the wire to this fan-out less the
// class's worst wire, plus the real driver less the average one. Wire 70 against 90 and driver 35
// against 30 give -20 + 5 = -15 ps. Adding base(src) and base(dst) swaps the assumed parts for the
// real ones. False leaves out untouched.
bool FDI_DELAY_ESTIMATOR_INTERFACE::compute_switch_delay_wc_api_fdi(FDI_DELAY& out, int swc, int fanout, int dwc,
                                                                    int dp, bool zero_source, bool debug) const {
    debug = debug || m_get_delay_debug;
    const int sp = get_pti_wire_class_from_fdi_wire_class(swc);
    if (sp == -1 || dp == -1) {
        if (debug) msg_vdebug_impl(MSG_D_LEVEL_2, "Pair is not modeled by wireclasses - returning");
        return false;
    }
    if (debug) msg_vdebug_impl(MSG_D_LEVEL_2, "%d %d -> %d %d Switch delay computation:", swc, sp, dwc, dp);
    TDB_RE_HOP w = cleared_hop(), d = cleared_hop();
    if (!get_pti_wire_class_fanout_delay(w, d, sp, fanout, dp)) {
        if (m_check_trd_acquisition) fdi_rde_count_wcapi_false();
        return false;
    }
    // With zero_source only the driver's difference remains, 5 ps in terms of the example above.
    // The averages by kind use this form.
    out = zero_source ? s_zero_delay : hop_delay(w) - get_wireclass_key(swc).max_wire_delay;
    FDI_DELAY avg;
    // The destination's average driver comes from its class when the caller knows it, else from
    // the analyser by class dp; the aggregates know only the latter.
    if (dwc != FDI_INVALID_WIRE_CLASS_ID) {
        avg = get_wireclass_key(dwc).avg_driver_delay;
    } else {
        TDB_RE_HOP a = cleared_hop();
        get_pti_avg_driver_delay(a, dp);
        avg = hop_delay(a);
    }
    out += hop_delay(d) - avg;
    if (debug) msg_vdebug_impl(MSG_D_LEVEL_2, "Switch delay: %s", out.to_string().c_str());
    return true;
}

// The delay of fan-out i when one other load is present as well. That load is the last fan-out, or
// the one before it when i is itself the last: of 5 fan-outs, i = 2 is paired with 4 and i = 4
// with 3. With fewer than two fan-outs there is no partner, and the default, missing delay comes
// back. An n of -1 means "ask the analyser".
FDI_DELAY FDI_DELAY_ESTIMATOR_INTERFACE::compute_fanout_delay(int p, int i, int n) const {
    FDI_DELAY result;
    if (n == -1) {
        DEV_ELEMENT_ENUM kind = DEV_ELEMENT_ENUM(0);
        int driver = 0, total = 0;
        get_pti_wire_class_details(p, kind, driver, n, total);
    }
    if (n < 2) return result;
    std::vector<PTI_FANOUT_INFO> list(1);
    list[0].fanout_index = i == n - 1 ? n - 2 : n - 1;
    get_pti_fanout_delay(result, p, i, list);
    return result;
}

// ---------------------------------------------------------------- path delay
FDI_DELAY FDI_DELAY_ESTIMATOR_INTERFACE::get_delay(const FDI_PATH& path) const {
    const FDI_PATH_DATA* data = path.m_data;
    FDI_CHECK(data != nullptr, "data != NULL");
    FDI_CHECK(!data->m_wires.empty(), "!data->m_wires.empty()");
    if (data->m_wires.front().m_gid == NO_GID) {
        FDI_DELAY result = s_zero_delay;
        for (const FDI_PATH_ELEMENT_DETAILS& hop : data->m_wires) {
            if (hop.m_gid != NO_GID) FDI_FAIL("Delay estimator doesn't support mixed GID/DEV_ELEMENT specified paths");
            result += get_element_delay(hop.m_element);
        }
        return result;
    }
    if (m_use_delay_estimator_path_delay) return get_pti_estimator_delay(path);
    return get_fdi_style_delay(path, m_pass_thru_to_estimator);
}

const FDI_DELAY& FDI_DELAY_ESTIMATOR_INTERFACE::get_wcid_based_switch_delay(int, int) const {
    FDI_FAIL("get_wcid_based_switch_delay is not supported for the delay estimator");
}

// ---------------------------------------------------------------- switch delays
namespace {
// Process-wide statistics, raised only while acquisition checking is on. They are independent of
// one another, so relaxed increments suffice.
std::atomic<std::uint32_t> num_calls_to_compute_switch_delay{0};
std::atomic<std::uint32_t> num_queries_with_no_wireclass{0};
std::atomic<std::uint32_t> num_queries_with_no_wireclasses_using_trd{0};
std::atomic<std::uint32_t> num_queries_with_no_wireclasses_not_in_trd{0};
std::atomic<std::uint32_t> num_queries_with_valid_wireclasses_to_wcapi_returning_false{0};
std::atomic<std::uint32_t> num_queries_with_valid_wireclasses_to_wcapi_not_in_trd{0};
std::atomic<std::uint32_t> num_queries_with_valid_wireclasses_using_trd{0};
std::atomic<std::uint32_t> trd_delay_delays_acquired{0};
std::atomic<std::uint32_t> trd_delay_delays_acquired_old_flow{0};
std::atomic<std::uint32_t> num_different_delays{0};
// Guarded by s_echo_mutex. It is set before the setting is read, so an unset option or a failed
// open is not tried again for each line.
bool s_echo_file_opened = false;

// Writes one echo line; the file is opened with the first line of the
// process when fdi_dump_switch_delays is on. Once closed it stays closed.
void write_echo_line(const std::string& line) {
    std::lock_guard<std::mutex> lock(s_echo_mutex);
    if (!s_echo_file_opened) {
        s_echo_file_opened = true;
        if (cfg_is_on("fdi_dump_switch_delays", false)) {
            msg_vdebug_impl(MSG_D_LEVEL_2, "Dumping switch delays to fdi_get_switch_delays_echo.txt");
            get_switch_delays_echo_file = FIO_FILE_SYSTEM::fopen(FIO_PATH("fdi_get_switch_delays_echo.txt"), "w");
            if (get_switch_delays_echo_file != nullptr) std::fputs("SRC\tDST & delay\n", get_switch_delays_echo_file);
        }
    }
    if (get_switch_delays_echo_file != nullptr) std::fprintf(get_switch_delays_echo_file, "%s\n", line.c_str());
}

void count(std::atomic<std::uint32_t>& counter) { counter.fetch_add(1, std::memory_order_relaxed); }
}  // namespace

void fdi_rde_count_wcapi_false() { count(num_queries_with_valid_wireclasses_to_wcapi_returning_false); }

std::uint32_t fdi_rde_acquisition_counter(int i) {
    // The order of this list is part of the contract: the estimator's destructor prints the values
    // by index next to fixed names. An index outside 0 to 9 answers 0.
    const std::atomic<std::uint32_t>* counters[] = {&num_calls_to_compute_switch_delay,
                                                    &num_queries_with_no_wireclass,
                                                    &num_queries_with_no_wireclasses_using_trd,
                                                    &num_queries_with_no_wireclasses_not_in_trd,
                                                    &num_queries_with_valid_wireclasses_to_wcapi_returning_false,
                                                    &num_queries_with_valid_wireclasses_to_wcapi_not_in_trd,
                                                    &num_queries_with_valid_wireclasses_using_trd,
                                                    &trd_delay_delays_acquired,
                                                    &trd_delay_delays_acquired_old_flow,
                                                    &num_different_delays};
    return i >= 0 && i < 10 ? counters[i]->load() : 0u;
}

// The pass-through form: the analyser's full wire plus driver delay less the source's base. A path
// that adds base(src) and this is left with the analyser's figure alone. The sum is made on hops,
// before hop_delay drops the unateness.
bool FDI_DELAY_ESTIMATOR_INTERFACE::compute_switch_delay_wc_api_passthru(int sp, int fanout, int dp, FDI_DELAY& out,
                                                                         const FDI_DELAY& base,
                                                                         const FDI_DELAY&) const {
    TDB_RE_HOP w = cleared_hop(), d = cleared_hop();
    if (!get_pti_wire_class_fanout_delay(w, d, sp, fanout, dp)) {
        if (m_get_delay_debug)
            msg_vdebug_impl(MSG_D_LEVEL_2, "Class %d -> fanout %d wireclass API not supported", sp, fanout);
        return false;
    }
    w.sum_with_unateness(d);
    out = hop_delay(w);
    out -= base;
    return true;
}

// The same correction as the class-based form, but the wire and driver delays are those of this
// pair of elements. It also copes with missing classes: without a source class nothing is taken
// off the wire, and without a destination class or analyser class nothing is taken off the driver.
bool FDI_DELAY_ESTIMATOR_INTERFACE::compute_switch_delay_gid_api_fdi(FDI_DELAY& out, unsigned src, unsigned dst,
                                                                     int swc, int dwc, int dp, bool debug) const {
    TDB_RE_HOP w = cleared_hop(), d = cleared_hop();
    if (!get_pti_gid_to_gid_delay(w, d, src, dst, NO_GID)) {
        if (debug || m_get_delay_debug)
            msg_vdebug_impl(MSG_D_LEVEL_2, "Unabled to obtain delay for pair - return false");
        return false;
    }
    out = hop_delay(w) - (swc == FDI_INVALID_WIRE_CLASS_ID ? s_zero_delay : get_wireclass_key(swc).max_wire_delay);
    FDI_DELAY avg = s_zero_delay;
    if (dwc != FDI_INVALID_WIRE_CLASS_ID) {
        avg = get_wireclass_key(dwc).avg_driver_delay;
    } else if (dp != -1) {
        TDB_RE_HOP a = cleared_hop();
        get_pti_avg_driver_delay(a, dp);
        avg = hop_delay(a);
    }
    out += hop_delay(d) - avg;
    return true;
}

// True means out holds an answer that depends on the classes and the fan-out index alone, which is
// what lets tabled_hop keep it under a key of just those. False sends the caller to the question
// about the element pair. The source must have an analyser class.
bool FDI_DELAY_ESTIMATOR_INTERFACE::class_switch_delay(FDI_DELAY& out, int swc, int sp, int fanout, int dwc, int dp,
                                                       bool debug) const {
    if (compute_switch_delay_wc_api_fdi(out, swc, fanout, dwc, dp, false, debug)) return true;
    DEV_ELEMENT_ENUM kind = DEV_ELEMENT_ENUM(0);
    int driver = 0, n = 0, total = 0;
    get_pti_wire_class_details(sp, kind, driver, n, total);
    // A source class for which the analyser lists no fan-outs has nothing to correct, and the
    // switch delay is zero. With fan-outs listed, the refusal was about this connection only.
    if (n != 0) return false;
    out = s_zero_delay;
    return true;
}

const FDI_QUERY_TABLES* FDI_DELAY_ESTIMATOR_INTERFACE::query_tables() const {
    if (m_route_info == nullptr || m_fdi_family_info == nullptr) return nullptr;
    return m_query_tables.get(*m_route_info, *m_fdi_family_info,
                              FDI_QUERY_TABLES::CLASS_MAPS{m_no_classes, m_no_classes});
}

FDI_DELAY_ESTIMATOR_INTERFACE::KEPT_SWITCH_DELAYS::KEPT_SWITCH_DELAYS() {
    // The pages start out as zero, and a key of 0 marks a free place, so the table needs no
    // initialising. Memory is used only for pages that are touched.
    void* block = mmap(nullptr, SIZE * sizeof(PLACE), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) throw std::bad_alloc();
    places = static_cast<PLACE*>(block);
}

FDI_DELAY_ESTIMATOR_INTERFACE::KEPT_SWITCH_DELAYS::~KEPT_SWITCH_DELAYS() { munmap(places, SIZE * sizeof(PLACE)); }

// Searches from the key's home place onward without a lock. The mask wraps the index round and
// needs SIZE to be a power of two. The key must not be 0; tabled_hop sees to that with its top
// bit. Places are never emptied, so the first free one proves that the key is absent.
bool FDI_DELAY_ESTIMATOR_INTERFACE::KEPT_SWITCH_DELAYS::find(std::uint64_t key, FDI_DELAY& out) const {
    for (std::size_t at = place(key);; at = (at + 1) & (SIZE - 1)) {
        // Acquire pairs with the release store in keep: whoever sees the key also sees the delay
        // written before it.
        const std::uint64_t k = std::atomic_ref<std::uint64_t>(places[at].key).load(std::memory_order_acquire);
        if (k == key) {
            for (int i = 0; i < FDI_DELAY::NUM_VALUES; ++i) out[i] = places[at].delay[i];
            return true;
        }
        if (k == 0) return false;
    }
}

void FDI_DELAY_ESTIMATOR_INTERFACE::KEPT_SWITCH_DELAYS::keep(std::uint64_t key, const FDI_DELAY& delay) {
    // Writers take turns, while readers take no lock. That works because a place is written once,
    // before its key appears, and never changed afterwards.
    std::lock_guard<std::mutex> lock(mutex);
    // A quarter stays free: a search always ends at a free place.
    if (used >= SIZE / 4 * 3) return;
    std::size_t at = place(key);
    for (;; at = (at + 1) & (SIZE - 1)) {
        const std::uint64_t k = std::atomic_ref<std::uint64_t>(places[at].key).load(std::memory_order_relaxed);
        if (k == key) return;  // another thread kept the same answer
        if (k == 0) break;
    }
    // The delay goes in first and the key last. In the reverse order a reader could match the key
    // and copy a delay that is only partly written.
    for (int i = 0; i < FDI_DELAY::NUM_VALUES; ++i) places[at].delay[i] = delay[i];
    ++used;
    std::atomic_ref<std::uint64_t>(places[at].key).store(key, std::memory_order_release);
}

const FDI_QUERY_TABLES* FDI_DELAY_ESTIMATOR_INTERFACE::tabled_queries() const {
    // The tabled route prints no trace, raises no counter and knows only the class-based form, so
    // it stands aside whenever a setting needs one of the others. It also requires the analyser
    // from which the kept answers came.
    if (m_get_delay_debug || m_check_trd_acquisition || m_pass_thru_to_estimator || !m_use_wc_api) return nullptr;
    if (s_fdi_pti_interface.load(std::memory_order_acquire) != m_class_cache_analyser) return nullptr;
    return query_tables();
}

// Tries to answer a direct connection from the tables and returns false when that cannot be done:
// the tables are off, the edge is not in them, or a class is unusable. The caller then takes the
// general route, which gives the same delay more slowly.
bool FDI_DELAY_ESTIMATOR_INTERFACE::tabled_gid_to_gid_delta(unsigned src, unsigned dst, bool add_shared,
                                                            FDI_DELAY& out) const {
    const FDI_QUERY_TABLES* tables = tabled_queries();
    if (tables == nullptr) return false;
    FDI_QUERY_TABLES::SLOT slot;
    if (!tables->find(src, dst, slot)) return false;
    int dwc = 0;
    const int swc = get_wire_class_for_gid(src);
    std::uint32_t* entry = class_cache_entry(dst);
    return tabled_hop(slot, swc, dwc, add_shared, out, entry, class_word(entry));
}

// Prices one edge the tables have found. The classes and the fan-out index form a key; a kept
// answer is used if there is one, else it is computed as compute_switch_delay would. dwc is set
// even when the method returns false, so a caller that goes on must not trust it. A word of 0
// means that dst's class is not kept yet.
bool FDI_DELAY_ESTIMATOR_INTERFACE::tabled_hop(const FDI_QUERY_TABLES::SLOT& slot, int swc, int& dwc, bool add_shared,
                                               FDI_DELAY& out, std::uint32_t* entry, std::uint32_t word) const {
    const unsigned src = slot.from, dst = slot.to;
    const int fanout = slot.fanout_index;
    // The same questions in the same order as compute_switch_delay; a kept
    // class is get_wire_class_for_gid's answer.
    if (word != 0) {
        DYGR_ROUTE_INFO_SINGLETON_MANAGER::get_instance().check_active();
        dwc = static_cast<int>(word & ~CLASS_CACHE_MUX) - 2;
    } else {
        dwc = get_wire_class_for_gid(dst);
    }
    const int sp = pti_class_of_fdi_class(swc);
    const int dp = fanin_pti_wire_class(dst, src, entry);
    // Each of the four numbers gets 15 bits in the key, and values that do not fit, or missing
    // classes, are left to the general route.
    constexpr int LIMIT = 0x7FFF;
    if (swc < 0 || dwc < 0 || sp < 0 || dp < 0 || swc >= LIMIT || dwc >= LIMIT || dp >= LIMIT || fanout >= LIMIT)
        return false;
    // The fan-out index is in bits 0 to 14, dp from 15, dwc from 30 and swc from 45. For dp = 7
    // and index 2 the low part is 7 * 32768 + 2 = 229378. Bit 63 is always set, so no key is 0,
    // the mark of a free place. sp is left out because it follows from swc.
    const std::uint64_t key = std::uint64_t{1} << 63 | static_cast<std::uint64_t>(swc) << 45 |
                              static_cast<std::uint64_t>(dwc) << 30 | static_cast<std::uint64_t>(dp) << 15 |
                              static_cast<std::uint64_t>(fanout);
    if (!m_kept_switch_delays.find(key, out)) {
        FDI_DELAY result;
        // Only a class-based answer is kept. The fallback depends on the two elements themselves,
        // and the key does not name them, so keeping it would hand one pair's delay to others of
        // the same classes.
        if (class_switch_delay(result, swc, sp, fanout, dwc, dp, false)) {
            m_kept_switch_delays.keep(key, result);
        } else {
            (void)compute_switch_delay_gid_api_fdi(result, src, dst, swc, dwc, dp, false);
        }
        out = result;
    }
    if (add_shared) {
        // The shared adjustment depends on the source element and not only on its class. It is
        // therefore added to the copy after the lookup and never becomes part of what is kept.
        FDI_DELAY adj = s_zero_delay;
        if (get_shared_adjustments(adj, src, fanout)) add_delay(out, adj);
    }
    return true;
}

// The correction to add between the base delays of src and its given fan-out. Pass-through mode
// takes the analyser's full delay less base; the class API compares with class averages; without
// that API the same comparison is put together from single wire and driver questions. no_wc_api
// skips the class question in pass-through mode. The shared adjustment comes last.
FDI_DELAY FDI_DELAY_ESTIMATOR_INTERFACE::compute_switch_delay(unsigned src, int fanout, FDI_DELAY& base, unsigned fanin,
                                                              bool add_shared, bool debug, bool no_wc_api) const {
    debug = debug || m_get_delay_debug;
    FDI_DELAY result;
    const DYGR_ROUTE_ELEMENT* re = element_of(src);
    FDI_CHECK(re != nullptr, "re");
    const unsigned dst = re->get_fanout_incl_purely_redundant_edges(static_cast<unsigned>(fanout));
    if (m_pass_thru_to_estimator) {
        bool done = false;
        if (m_use_wc_api && !no_wc_api) {
            const int sp = get_pti_wire_class(src, fanin);
            done = sp != -1 &&
                   compute_switch_delay_wc_api_passthru(sp, fanout, get_pti_wire_class(dst, src), result, base, base);
        }
        // Reached when the class question was not allowed, the source has no class, or the
        // analyser declined it. The pair of elements is then asked directly, and base is taken off
        // in the same way.
        if (!done) {
            TDB_RE_HOP w = cleared_hop(), d = cleared_hop();
            const bool ok = get_pti_gid_to_gid_delay(w, d, src, dst, fanin);
            if (m_check_trd_acquisition && !no_wc_api)
                count(ok ? trd_delay_delays_acquired : num_queries_with_no_wireclasses_not_in_trd);
            w.sum_with_unateness(d);
            result = hop_delay(w) - base;
        }
    } else if (m_use_wc_api) {
        const int swc = get_wire_class_for_gid(src);
        const int dwc = get_wire_class_for_gid(dst);
        const int sp = get_pti_wire_class_from_fdi_wire_class(swc);
        const int dp = get_pti_wire_class(dst, src);
        // With all four classes known the class-based answer is tried first, and the pair of
        // elements is asked only when that is refused.
        if (swc != -1 && dwc != -1 && sp != -1 && dp != -1) {
            if (debug)
                msg_vdebug_impl(MSG_D_LEVEL_2, "%s -> %s Switch delay computation (Parent %s):", gid_name(src).c_str(),
                                gid_name(dst).c_str(), gid_name(fanin).c_str());
            if (!class_switch_delay(result, swc, sp, fanout, dwc, dp, debug)) {
                const bool ok = compute_switch_delay_gid_api_fdi(result, src, dst, swc, dwc, dp, debug);
                if (m_check_trd_acquisition) {
                    if (ok) {
                        count(num_queries_with_valid_wireclasses_using_trd);
                        count(trd_delay_delays_acquired);
                    } else {
                        count(num_queries_with_valid_wireclasses_to_wcapi_not_in_trd);
                    }
                }
            }
        } else if (dp == -1 && dwc != -1) {
            // The destination has a class of its own but the analyser gives none for this edge, as
            // with multiplexers that have no analyser class. No question is asked and the result
            // stays the default, missing delay.
            if (m_check_trd_acquisition) count(num_queries_with_no_wireclass);
        } else {
            if (m_check_trd_acquisition) count(num_queries_with_no_wireclass);
            // Some other class is missing. The question by element pair does not depend on classes
            // and leaves out the reference values it cannot look up.
            const bool ok = compute_switch_delay_gid_api_fdi(result, src, dst, swc, dwc, dp, debug);
            if (m_check_trd_acquisition) {
                if (ok) {
                    count(num_queries_with_no_wireclasses_using_trd);
                    count(trd_delay_delays_acquired);
                } else {
                    msg_vdebug_impl(MSG_D_LEVEL_2, "%s to %s has no wireclasses and is not TRD modeled!",
                                    gid_name(src).c_str(), gid_name(dst).c_str());
                    count(num_queries_with_no_wireclasses_not_in_trd);
                }
            }
        }
    } else {
        const int sp = get_pti_wire_class(src, fanin);
        if (sp != -1) {
            TDB_RE_HOP dr = cleared_hop();
            // Without a known fan-in the source's driver is its class average, and the analyser's
            // class must agree with the one built at construction. With a fan-in the driver delay
            // of that very connection is used.
            if (fanin == NO_GID) {
                const int swc = get_wire_class_for_gid(src);
                if (sp != get_pti_wire_class_from_fdi_wire_class(swc))
                    FDI_FAIL(ZOLTRA::fmt_sprintf("%s FDI WC Info: %s PTI WC: %d", gid_name(src).c_str(),
                                                 wire_class_key_to_string(get_wireclass_key(swc)).c_str(), sp));
                get_pti_avg_driver_delay(dr, sp);
            } else {
                TDB_RE_HOP w = cleared_hop();
                get_pti_gid_to_gid_delay(w, dr, fanin, src, NO_GID);
            }
            TDB_RE_HOP sw = cleared_hop(), dd = cleared_hop();
            get_pti_wire_class_fanout_delay(sw, dd, sp, fanout, get_pti_wire_class(dst, src));
            // Source side: driver plus wire to this fan-out, less driver plus worst wire.
            // Destination side further down: its real driver plus worst wire, less its linear
            // delay. With 30 + 70 - 120 = -20 and 35 + 80 - 110 = 5 the switch delay is -15 ps.
            sw.sum_with_unateness(dr);
            if (fanin == NO_GID) {
                result = hop_delay(sw) - base;
            } else {
                // With a known fan-in the reference must be made with that same fan-in too; the
                // class base is an average over drivers and would not cancel the driver used
                // above.
                TDB_RE_HOP sl = cleared_hop();
                get_wire_max_delay(src, sl, fanin, true, true, false, true);
                result = hop_delay(sw) - hop_delay(sl);
            }
            TDB_RE_HOP dw = cleared_hop();
            get_wire_max_delay(dst, dw, src, false, true, false, true);
            dw.sum_with_unateness(dd);
            FDI_DELAY dl;
            if (fanin == NO_GID) {
                dl = get_base_delay(get_wire_class_for_gid(dst));
            } else {
                TDB_RE_HOP l = cleared_hop();
                get_wire_max_delay(dst, l, src, true, true, false, true);
                dl = hop_delay(l);
            }
            result += hop_delay(dw) - dl;
        }
    }
    if (debug) msg_vdebug_impl(MSG_D_LEVEL_2, "\tSwitch: %s", result.to_string().c_str());
    if (add_shared) {
        FDI_DELAY adj = s_zero_delay;
        if (get_shared_adjustments(adj, src, fanout)) {
            result += adj;
            if (debug) msg_vdebug_impl(MSG_D_LEVEL_2, "Shared adjustment: %s", adj.to_string().c_str());
        }
    }
    return result;
}

FDI_DELAY FDI_DELAY_ESTIMATOR_INTERFACE::get_switch_delay(unsigned src, int fanout, int, int,
                                                          const std::vector<short>*) const {
    // Only the source and the fan-out index matter here; the remaining parameters have no effect.
    // The answer assumes no particular fan-in and includes the shared adjustment.
    FDI_DELAY base = get_base_delay(get_wire_class_for_gid(src));
    return compute_switch_delay(src, fanout, base, NO_GID, true, false, false);
}

void FDI_DELAY_ESTIMATOR_INTERFACE::get_switch_delays(unsigned src, std::vector<FDI_DELAY>& out) const {
    const DYGR_ROUTE_ELEMENT* re = element_of(src);
    FDI_CHECK(re != nullptr, "re");
    const unsigned n = re->get_fanout_size();
    // An element without fan-outs leaves the caller's vector as it was; it is not cleared.
    if (n == 0) return;
    out.assign(n, FDI_DELAY());
    std::string echo;
    std::vector<FDI_DELAY> trd;
    bool compare = false;
    if (m_check_trd_acquisition) {
        echo = gid_name(src) + " ";
        trd.assign(n, FDI_DELAY());
        // When checking is on, the delays of the other acquisition route are fetched for
        // comparison. If they are not available for this element, the loop only records its own
        // results.
        compare = get_trd_switch_delays(src, trd);
        if (compare) count(trd_delay_delays_acquired_old_flow);
    }
    const int swc = get_wire_class_for_gid(src);
    FDI_DELAY base = get_base_delay(swc);
    // The analyser's class and the base are the same for each fan-out, so they are looked up once
    // here and reused in the loop.
    const int sp = swc == -1 ? -1 : get_pti_wire_class(src, NO_GID);
    for (unsigned i = 0; i < n; ++i) {
        if (m_check_trd_acquisition) count(num_calls_to_compute_switch_delay);
        const unsigned to = re->get_fanout_incl_purely_redundant_edges(i);
        // Outside pass-through with the class API, each fan-out is left to compute_switch_delay,
        // adjustment included. The combined mode is handled below, where it can reuse sp and count
        // the outcomes of the class question separately.
        if (!(m_pass_thru_to_estimator && m_use_wc_api)) {
            out[i] = compute_switch_delay(src, static_cast<int>(i), base, NO_GID, true, false, false);
            if (m_check_trd_acquisition) {
                if (compare) {
                    // A fan-out is counted as different once, at the first of its eight values
                    // that is off by more than 1e-12, hence the break.
                    for (int v = 0; v < 8; ++v)
                        if (std::abs(static_cast<double>(out[i][v]) - static_cast<double>(trd[i][v])) > 1e-12) {
                            msg_vdebug_impl(MSG_D_LEVEL_2, "%s %d -> %s Switch delays are different %s vs %s",
                                            gid_name(src).c_str(), static_cast<int>(re->get_element_enum()),
                                            gid_name(to).c_str(), out[i].to_string().c_str(),
                                            trd[i].to_string().c_str());
                            count(num_different_delays);
                            break;
                        }
                }
                echo += gid_name(to) + " " + ZOLTRA::fmt_sprintf("%.1f", static_cast<double>(out[i][0]) * 1e12) + " ";
            }
            continue;
        }
        bool ok = false;
        if (sp == -1) {
            if (m_check_trd_acquisition) count(num_queries_with_no_wireclass);
        } else {
            ok = compute_switch_delay_wc_api_passthru(sp, static_cast<int>(i), get_pti_wire_class(to, src), out[i],
                                                      base, base);
            if (!ok && m_check_trd_acquisition) count(num_queries_with_valid_wireclasses_to_wcapi_returning_false);
        }
        if (!ok) {
            // The class question has just failed or was impossible, so the last argument keeps
            // compute_switch_delay from asking it again and sends it straight to the pair of
            // elements. In this mode the shared adjustment is not added for either outcome.
            out[i] = compute_switch_delay(src, static_cast<int>(i), base, NO_GID, false, false, true);
            if (m_check_trd_acquisition && !out[i].is_missing())
                count(sp == -1 ? num_queries_with_no_wireclasses_using_trd
                               : num_queries_with_valid_wireclasses_using_trd);
        }
    }
    // The line collects all fan-outs of the source and is written in one call, so lines of
    // different threads do not mix.
    if (m_check_trd_acquisition) write_echo_line(echo);
}

// ---------------------------------------------------------------- connections and paths
FDI_DELAY FDI_DELAY_ESTIMATOR_INTERFACE::get_gid_to_gid_linear_sum(unsigned a, unsigned b) const {
    const int wa = get_wire_class_for_gid(a);
    const int wb = get_wire_class_for_gid(b);
    // Without a class for one of the ends there is no sum, and a missing delay is returned instead
    // of half of it.
    if (wa == -1 || wb == -1) return FDI_DELAY();
    return get_base_delay(wa) + get_base_delay(wb);
}

// The delay from src through multiplexer m to dst. In pass-through mode it is the analyser's delay
// from src to m less the base of src. Otherwise it is a full delay: the source's driver, the way
// to m including its driver, and the worst wire of dst; the caller still has to take the base
// delays off that.
FDI_DELAY FDI_DELAY_ESTIMATOR_INTERFACE::get_wm_path_delay(unsigned src, unsigned m, unsigned dst, unsigned fanin,
                                                           bool debug) const {
    debug = debug || m_get_delay_debug;
    if (m_pass_thru_to_estimator) {
        TDB_RE_HOP w = cleared_hop(), d = cleared_hop();
        get_pti_gid_to_gid_delay(w, d, src, m, fanin);
        d.sum_with_unateness(w);
        return hop_delay(d) - get_base_delay(get_wire_class_for_gid(src));
    }
    TDB_RE_HOP drv = cleared_hop();
    if (fanin == NO_GID) {
        get_pti_avg_driver_delay(drv, get_pti_wire_class(src, NO_GID));
    } else {
        TDB_RE_HOP w = cleared_hop();
        get_pti_gid_to_gid_delay(w, drv, fanin, src, NO_GID);
    }
    const FDI_DELAY G = get_gid_to_gid_delay(src, m, fanin, true, true);
    TDB_RE_HOP t = cleared_hop();
    get_wire_max_delay(dst, t, m, false, true, false, true);
    if (debug)
        msg_vdebug_impl(
            MSG_D_LEVEL_2,
            "get_wm_path_delay: from_wire driver (%s) from_wire & downstream driver delay (%s) to_wire_delay "
            "(%s)",
            hop_delay(drv).to_string().c_str(), G.to_string().c_str(), hop_delay(t).to_string().c_str());
    return hop_delay(drv) + G + hop_delay(t);
}

// The correction between two consecutive wires of a path. A direct edge is tried first, through
// the tables and then through compute_switch_delay. Failing that, or when the path named a
// multiplexer, the connection is priced through one. A missing delay is returned when the two
// wires do not connect.
FDI_DELAY FDI_DELAY_ESTIMATOR_INTERFACE::compute_gid_to_gid_delta(unsigned src, unsigned dst, unsigned fanin,
                                                                  unsigned wire_mux, bool add_shared) const {
    const bool debug = m_get_delay_debug;
    // An edge the tables find has a route element.
    FDI_DELAY tabled;
    if (wire_mux == NO_GID && tabled_gid_to_gid_delta(src, dst, add_shared, tabled)) return tabled;
    const DYGR_ROUTE_ELEMENT* re = element_of(src);
    FDI_CHECK(re != nullptr, "re");
    if (wire_mux == NO_GID) {
        const int e = re->find_fanout_edge(dst);
        if (e != -1) {
            FDI_DELAY base = get_base_delay(get_wire_class_for_gid(src));
            return compute_switch_delay(src, e, base, fanin, add_shared, debug, false);
        }
    }
    // Looks for a multiplexer among the fan-outs of src that leads on to dst and takes the first.
    // This search goes ahead of the multiplexer the caller named, which is used only when nothing
    // is found.
    unsigned m = NO_GID;
    for (auto it = m_route_info->begin_fanout_gids(src); it != m_route_info->end_fanout_gids(src); ++it) {
        const unsigned f = *it;
        if (m_route_info->get_dev_element_from_gid(f) != WIRE_MUX) continue;
        const DYGR_ROUTE_ELEMENT* fre = m_route_info->get_route_element(f);
        if (fre != nullptr && fre->find_fanout_edge(dst) != -1) {
            m = f;
            break;
        }
    }
    if (m == NO_GID) {
        if (wire_mux == NO_GID) {
            if (debug)
                msg_vdebug_impl(MSG_D_LEVEL_2, "Fail: GID's passed in do not connect over a wiremux %u to %u", src,
                                dst);
            return FDI_DELAY();
        }
        m = wire_mux;
    }
    const FDI_DELAY T = get_wm_path_delay(src, m, dst, fanin, debug);
    // The pass-through figure already has the source's base taken off, so it is returned as it is.
    // The other form is a full delay: with 260 ps and bases of 120 and 110 the difference is 30,
    // and a path that adds both bases ends at 260 again.
    if (m_pass_thru_to_estimator || T.is_missing()) return T;
    return T - get_gid_to_gid_linear_sum(src, dst);
}

// Sums base delays and the corrections between them. For A, multiplexer M, B it adds base(A), then
// the correction from A to B through M, then base(B); M adds nothing itself. With fan-in knowledge
// on, base delays give way to worst delays for the actual fan-in once two wires have gone by.
FDI_DELAY FDI_DELAY_ESTIMATOR_INTERFACE::get_fdi_style_delay(const FDI_PATH& path, bool pass_thru) const {
    const std::vector<FDI_PATH_ELEMENT_DETAILS>& wires = path.m_data->m_wires;
    unsigned prev = NO_GID, prev_fanin = NO_GID, mux = NO_GID;
    FDI_DELAY result = s_zero_delay;
    const std::size_t n = wires.size();
    // In the common setting a regular hop reads the tables and the kept
    // answers, with the class of each wire asked once (the answers of the
    // general form, in its order).
    const FDI_QUERY_TABLES* tables = pass_thru || m_use_fanin_knowledge_for_pti_wc ? nullptr : tabled_queries();
    // The path's kept classes (and table entries) are read one hop after
    // another: ask for all of their lines at once.
    if (m_class_cache != nullptr) {
        for (const FDI_PATH_ELEMENT_DETAILS& wire : wires) {
            // The id is checked against the cache size before the address is formed, since a path
            // may name elements that have no cache words.
            const std::size_t id = wire.m_gid & ~DYGR_DIE_INFO_BODY::DYGR_ROUTE_INFO_ELEMENT_MASK;
            if (dygr_is_router_id(wire.m_gid) && id < m_class_cache_size)
                __builtin_prefetch(&m_class_cache[id * CLASS_CACHE_STRIDE]);
            if (tables != nullptr) tables->prefetch(wire.m_gid);
        }
    }
    constexpr int UNKNOWN = INT_MIN;
    // The class of the previous wire, when known. INT_MIN serves as unknown because -1 is a real
    // answer, "no class".
    int prev_wc = UNKNOWN;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned g = wires[i].m_gid;
        if (g == NO_GID) FDI_FAIL("Delay estimator doesn't support mixed GID/DEV_ELEMENT specified paths");
        // The element's kept class, read once for the multiplexer test and
        // the hop.
        std::uint32_t* entry = class_cache_entry(g);
        const std::uint32_t word = class_word(entry);
        if (is_wire_mux_gid(g, word)) {
            // The multiplexer is only remembered. prev stays at the wire before it, so that the
            // next wire is priced against that wire with the multiplexer in between.
            mux = g;
            continue;
        }
        int g_wc = UNKNOWN;
        // The tables hold direct edges only, so this route needs a previous wire with a known
        // class and no multiplexer in between.
        if (tables != nullptr && prev != NO_GID && mux == NO_GID && prev_wc != UNKNOWN) {
            FDI_QUERY_TABLES::SLOT slot;
            FDI_DELAY hop;
            if (tables->find(prev, g, slot) && tabled_hop(slot, prev_wc, g_wc, true, hop, entry, word)) {
                add_delay(result, hop);
                // A successful tabled hop has rejected negative classes, so g_wc is a valid id for
                // base_delay, which does not check its range.
                add_delay(result, base_delay(g_wc));
                prev = g;
                prev_wc = g_wc;
                continue;
            }
            // A failed attempt may have set the class already. It is forgotten so that the general
            // route below decides it anew.
            g_wc = UNKNOWN;
        }
        auto avg_driver = [&] {
            TDB_RE_HOP h = cleared_hop();
            get_pti_avg_driver_delay(h, get_pti_wire_class(g, NO_GID));
            return hop_delay(h);
        };
        // In pass-through mode the corrections contain full wire and driver delays less base(src),
        // so the first wire's driver is covered by none of them and is added here. At the last
        // wire its average driver is taken off again. For A, B this leaves driver A, wire A,
        // driver B and the worst wire of B.
        if (prev == NO_GID && prev_fanin == NO_GID && pass_thru) result += avg_driver();
        if (prev != NO_GID) result += get_gid_to_gid_delta(prev, g, prev_fanin, mux, true);
        FDI_DELAY L;
        if (prev_fanin != NO_GID) {
            TDB_RE_HOP h = cleared_hop();
            // The worst delay of this wire with its real driver takes the place of the class's
            // base. The class is not looked up, so prev_wc ends as unknown and the next hop uses
            // the general route.
            get_wire_max_delay(g, h, prev, true, true, false, true);
            L = hop_delay(h);
        } else {
            g_wc = get_wire_class_for_gid(g);
            L = get_base_delay(g_wc);
        }
        if (pass_thru && m_driver_included_in_linear_delay && i == n - 1) result -= avg_driver();
        result += L;
        // Set before prev moves on, so that for the next wire it names the element before its
        // predecessor. Without the setting it stays unset and the corrections are asked without a
        // fan-in.
        if (m_use_fanin_knowledge_for_pti_wc) prev_fanin = prev;
        prev = g;
        prev_wc = g_wc;
        mux = NO_GID;
    }
    return result;
}

// ---------------------------------------------------------------- table queries
FDI_DELAY FDI_DELAY_ESTIMATOR_INTERFACE::get_average_fanout_delay(DEV_ELEMENT_ENUM kind) const {
    const auto it = m_avg_fanout_delays.find(kind);
    // A kind without samples answers zero here, whereas the two queries by pair below return a
    // missing delay, so that their callers can tell "no such connection seen" from "no delay".
    return it == m_avg_fanout_delays.end() ? s_zero_delay : it->second;
}

FDI_DELAY FDI_DELAY_ESTIMATOR_INTERFACE::get_fanout_delay(DEV_ELEMENT_ENUM src, DEV_ELEMENT_ENUM dst) const {
    const auto it = m_fanout_delays.find(FDI_ELEMENT_PAIR{src, dst});
    return it == m_fanout_delays.end() ? FDI_DELAY() : it->second;
}

FDI_DELAY FDI_DELAY_ESTIMATOR_INTERFACE::get_re_to_re_switch_delay(DEV_ELEMENT_ENUM src, DEV_ELEMENT_ENUM dst) const {
    const auto it = m_switch_delays.find(FDI_ELEMENT_PAIR{src, dst});
    return it == m_switch_delays.end() ? FDI_DELAY() : it->second;
}

FDI_DELAY FDI_DELAY_ESTIMATOR_INTERFACE::get_fanout_delay(unsigned src, unsigned dst) const {
    const DYGR_ROUTE_ELEMENT* re = element_of(src);
    FDI_CHECK(re != nullptr, "re");
    const int e = re->find_fanout_edge(dst);
    const int p = get_pti_wire_class(src, NO_GID);
    if (p == -1) return FDI_DELAY();
    // The fan-out's position comes from the route element, and the analyser's class is taken
    // without regard to the fan-in. The analyser is then asked for the class's number of fan-outs.
    return compute_fanout_delay(p, e, -1);
}

CDB_UNATENESS_ENUM FDI_DELAY_ESTIMATOR_INTERFACE::get_unateness(int wc) const {
    return get_wireclass_key(wc).unateness;
}

FDI_DELAY FDI_DELAY_ESTIMATOR_INTERFACE::get_wire_class_delay(int wc) const {
    // Out-of-range ids, negative ones included, never reach base_delay. The setting decides
    // whether such a query counts as zero or as an invalid delay that the caller can notice.
    if (wc < 0 || wc >= m_wireclass_count) return m_return_zero_for_bad_queries ? s_zero_delay : s_invalid_delay;
    return get_base_delay(wc);
}

FDI_DELAY FDI_DELAY_ESTIMATOR_INTERFACE::get_driver_and_wire_delay(unsigned gid, unsigned) const {
    const int wc = get_wire_class_for_gid(gid);
    if (wc == FDI_INVALID_WIRE_CLASS_ID) return s_invalid_delay;
    return get_wireclass_key(wc).linear_delay;
}

// The delay from the start of src up to where dst branches off. The estimator form is the source's
// average driver plus the wire to that fan-out, leaving the driver of dst aside. The other form
// adds the connection's correction to the class's linear delay. Missing classes give a missing or
// invalid delay.
FDI_DELAY FDI_DELAY_ESTIMATOR_INTERFACE::get_delay_to_fanout(unsigned src, unsigned dst) const {
    static const bool use_estimator_always = cfg_is_on("fdi_rde_use_estimator_for_partial_delays", false);
    if (m_pass_thru_to_estimator || use_estimator_always) {
        const int sp = get_pti_wire_class(src, NO_GID);
        const int dp = get_pti_wire_class(dst, src);
        if (sp == -1 || dp == -1) return FDI_DELAY();
        TDB_RE_HOP a = cleared_hop(), w = cleared_hop(), d = cleared_hop();
        get_pti_avg_driver_delay(a, sp);
        const DYGR_ROUTE_ELEMENT* re = element_of(src);
        FDI_CHECK(re != nullptr, "re");
        (void)get_pti_wire_class_fanout_delay(w, d, sp, re->find_fanout_edge(dst), dp);
        a.sum_with_unateness(w);
        return hop_delay(a);
    }
    // The linear delay must contain the driver, because this form has no other place where the
    // driver of src would be added.
    FDI_CHECK(m_driver_included_in_linear_delay, "m_driver_included_in_linear_delay");
    const FDI_DELAY D = get_driver_and_wire_delay(src, NO_GID);
    if (D.is_missing()) return D;
    return D + get_gid_to_gid_delta(src, dst, NO_GID, NO_GID, true);
}

// The plain mean over classes of the wanted kind, each class counting once whatever its weight. A
// length or tap position of -1 means "any". With a tap position the linear delay is scaled by that
// position's share of the worst wire; a class without logical delays is used unscaled. No match
// gives zero.
FDI_DELAY FDI_DELAY_ESTIMATOR_INTERFACE::get_typical_delay(const FDI_WIRE_DESCRIPTION& wire,
                                                           const FDI_WIRE_DESCRIPTION& srced_by) const {
    FDI_CHECK(wire.driver_type == -1, "wire.driver_type == DEV_ROUTING_SWITCH_INVALID");
    FDI_DELAY sum = s_zero_delay;
    int n = 0;
    for (const auto& entry : m_wireclass_hash) {
        const WIRECLASS_KEY& k = entry.first;
        if (k.type != wire.wire_type || (wire.length != -1 && wire.length != static_cast<int>(k.length))) continue;
        if (wire.tap_position == -1 || k.logical_fanout_delays.empty()) {
            if (!k.linear_delay.is_missing()) {
                sum += k.linear_delay;
                ++n;
            }
        } else if (wire.tap_position >= 0 &&
                   static_cast<std::size_t>(wire.tap_position) < k.logical_fanout_delays.size() &&
                   !k.max_wire_delay.is_missing() && !k.linear_delay.is_missing()) {
            // The position's delay is kept in whole ps, so the wire delay is brought to ps as
            // well; the 0.5 also keeps the divisor above zero for a wire delay of 0. For 40 of 100
            // ps the factor is 40 / 100.5 = 0.398, and a linear delay of 130 ps becomes about
            // 51.7.
            const auto f = static_cast<float>(
                static_cast<double>(k.logical_fanout_delays[static_cast<std::size_t>(wire.tap_position)]) /
                (static_cast<double>(k.max_wire_delay[0]) * 1e12 + 0.5));
            sum += k.linear_delay * f;
            ++n;
        }
    }
    FDI_CHECK(srced_by.wire_type == DEV_ELEMENT_ENUM(0), "srced_by.wire_type == DEV_ELEMENT_INVALID");
    if (n == 0) return s_zero_delay;
    sum /= static_cast<float>(n);
    return sum;
}

// Connections with the same source class, destination class as seen from its fan-in, and driver
// share a key. The fan-in defaults to src and can be overridden, for instance when another element
// lies between the two. False means that one side has no class, and key is then unchanged.
bool FDI_DELAY_ESTIMATOR_INTERFACE::get_switch_key(std::tuple<int, int, short>& key, unsigned src, unsigned dst,
                                                   short driver, unsigned dst_fanin) const {
    const int swc = get_wire_class_for_gid(src);
    if (swc == FDI_INVALID_WIRE_CLASS_ID) return false;
    const int dp = get_pti_wire_class(dst, dst_fanin != NO_GID ? dst_fanin : src);
    if (dp == -1) return false;
    key = std::make_tuple(swc, dp, driver);
    return true;
}

bool FDI_DELAY_ESTIMATOR_INTERFACE::operator==(const FDI_TIMING_MODEL& other) const {
    msg_vdebug_impl(MSG_D_LEVEL_2, "Comparing FDI_DELAY_ESTIMATORs");
    const auto* o = dynamic_cast<const FDI_DELAY_ESTIMATOR_INTERFACE*>(&other);
    if (o == nullptr) {
        msg_vdebug_impl(MSG_D_LEVEL_2,
                        "Attempting to compare a FDI_DELAY_ESTIMATOR_INTERFACE class with a different classes");
        return false;
    }
    msg_vdebug_impl(MSG_D_LEVEL_2, "Comparing underlying FDI_TIMING_MODEL_BODY's");
    // Two estimators count as equal when their bodies are equal. Derived data such as the classes
    // and averages is not compared, and an object of another model type is never equal.
    return m_body->operator==(*o->m_body);
}

// ---------------------------------------------------------------- fragging, pair averages, blocks
int FDI_DELAY_ESTIMATOR_INTERFACE::get_fragging_ratios_interface(
    unsigned gid, unsigned load_gid, std::vector<std::vector<POSITION_FRAGGING_RATIOS>>& ratios,
    std::vector<DEV_DIRECTION_ENUM>& directions) const {
    // The estimator has no scaling by position to offer, so each ratio is 1. One direction is
    // reported, with one entry for a given load or else one per fan-out of the element.
    constexpr POSITION_FRAGGING_RATIOS neutral{1.0f, 1.0f};
    directions.assign(1, static_cast<DEV_DIRECTION_ENUM>(0));
    ratios.resize(1);
    std::vector<POSITION_FRAGGING_RATIOS>& inner = ratios.front();
    if (load_gid != NO_GID) {
        // Only missing entries are filled in. Values the caller already had in the vector survive,
        // here as in the resize below.
        if (inner.empty())
            inner.push_back(neutral);
        else
            inner.resize(1);
    } else {
        const DYGR_ROUTE_ELEMENT* re = element_of(gid);
        FDI_CHECK(re != nullptr, "re");
        inner.resize(re->get_fanout_size(), neutral);
    }
    return 1;
}

// This helper and the next share the signature that get_wire_class_intersection_avg calls through
// a member pointer: source class, its analyser class, the follower's analyser class and the
// fan-out index. Each ignores the arguments it does not need.
FDI_DELAY FDI_DELAY_ESTIMATOR_INTERFACE::get_fanout_delay_avg_helper(int, int src_pti, int, int fanout) const {
    return compute_fanout_delay(src_pti, fanout, -1);
}

FDI_DELAY FDI_DELAY_ESTIMATOR_INTERFACE::get_switch_delay_avg_helper(int src_wc, int, int dst_pti, int fanout) const {
    FDI_DELAY result;
    (void)compute_switch_delay_wc_api_fdi(result, src_wc, fanout, -1, dst_pti, true, false);
    return result;
}

// Averages a chosen sample over the connections from one kind to another, walking classes,
// fan-outs and followers as generate_aggregate_data does, but on demand and for one pair. Missing
// samples do not count; with none left the answer is missing and not zero.
FDI_DELAY FDI_DELAY_ESTIMATOR_INTERFACE::get_wire_class_intersection_avg(DEV_ELEMENT_ENUM src, DEV_ELEMENT_ENUM dst,
                                                                         PAIR_SAMPLE sample) const {
    FDI_DELAY sum = s_zero_delay;
    int count = 0;
    std::vector<int> followers;
    for (const auto& [key, w] : m_wireclass_hash) {
        const int p = key.pti_wireclass;
        if (key.type != src || p == -1) continue;
        DEV_ELEMENT_ENUM kind = DEV_ELEMENT_ENUM(0);
        int driver = 0, n = 0, total = 0;
        get_pti_wire_class_details(p, kind, driver, n, total);
        for (int i = 0; i < n; ++i) {
            // The list is reused from one fan-out to the next, so it must be emptied before the
            // analyser fills it; otherwise earlier followers would be sampled again.
            followers.clear();
            pti().pti_fanout_wire_classes(m_routing_annotator, p, &followers, i);
            for (const int f : followers) {
                if (f == -1) continue;
                DEV_ELEMENT_ENUM fk = DEV_ELEMENT_ENUM(0);
                int fd = 0, fn = 0, ft = 0;
                get_pti_wire_class_details(f, fk, fd, fn, ft);
                if (fk != dst) continue;
                const FDI_DELAY d = (this->*sample)(w, p, f, i);
                if (d.is_missing()) continue;
                sum += d;
                ++count;
            }
        }
    }
    if (count == 0) return FDI_DELAY();
    sum /= static_cast<float>(count);
    if (!sum.is_missing())
        msg_vdebug_impl(MSG_D_LEVEL_2, "[get_wire_class_intersection_avg] %s to %s average: %s with %d samples",
                        kind_name(src), kind_name(dst), sum.to_string().c_str(), count);
    return sum;
}

bool FDI_DELAY_ESTIMATOR_INTERFACE::is_source_blc_wire(unsigned gid) const {
    // An element not tied to a place block is ruled out first. get_pti_estimator_delay relies on
    // this: after a true answer it expects the block's id to be valid.
    if (m_route_info->get_blc_place_block_gid(gid) == NO_GID) return false;
    const DYGR_ROUTE_ELEMENT* re = element_of(gid);
    if (re == nullptr) return false;
    // The graph's classification of the element: its block kind (16 bits)
    // and its port type (32 bits); 2 is a block output, which sources the
    // routing.
    DEV_ELEMENT_ENUM block_kind = DEV_ELEMENT_ENUM(0);
    BLC_PORT_TYPE port_type = BLC_PORT_TYPE_UNKNOWN;
    if (!m_route_info->get_blc_identifiers(re->get_element_enum(), re->get_index(), &block_kind, &port_type, nullptr))
        return false;
    return static_cast<std::int32_t>(port_type) == 2;
}

// ---------------------------------------------------------------- not answered by the estimator
// The sampled body's switch and driver tables and its special-column delays
// have no counterpart here: the analyser answers those questions.
bool FDI_DELAY_ESTIMATOR_INTERFACE::get_connecting_switch(int, int, FDI_SWITCH_ID*) const {
    FDI_FAIL("This should not be called for jadeon anymore - see FDI_PTI_CALLBACK_INTERFACE::pti_gid_to_gid_delay");
}
const FDI_WIRE_CLASSIFICATION& FDI_DELAY_ESTIMATOR_INTERFACE::get_wireclass_info(int) const {
    FDI_FAIL("This should not be called for jadeon anymore - see FDI_PTI_CALLBACK_INTERFACE::pti_wire_class_details");
}
const FDI_DELAY& FDI_DELAY_ESTIMATOR_INTERFACE::get_driver_switch_delay(DEV_ROUTING_SWITCH_ENUM) const {
    FDI_FAIL("This should not be called for jadeon anymore - see FDI_PTI_CALLBACK_INTERFACE::pti_avg_driver_delay");
}
FDI_DELAY FDI_DELAY_ESTIMATOR_INTERFACE::get_typical_special_columns_delay(SPECIAL_COLUMN_WIRES,
                                                                           SPECIAL_COLUMN_WIRES_DELAY_OPTIONS,
                                                                           bool) const {
    FDI_FAIL("This should not be called for jadeon anymore");
}
FDI_DELAY FDI_DELAY_ESTIMATOR_INTERFACE::get_typical_special_column_buffer_intrinsic_delay(
    SPECIAL_COLUMN_WIRES, SPECIAL_COLUMN_WIRES_DELAY_OPTIONS) const {
    FDI_FAIL("This should not be called for jadeon anymore");
}

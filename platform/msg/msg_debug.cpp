// The debug gate (levels from settings), debug lines and the workaround banner.
#include "platform/msg/msg_debug.h"

#include "platform/cfg/cfg.h"
#include "platform/msg/msg.h"
#include "platform/msg/msg_sink.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <shared_mutex>
#include <string_view>
#include <unordered_map>

namespace {

// Decides whether a debug line is written and passes the written ones to the sink. Levels come
// from settings and are kept in one shared table stamped with a settings generation; a reader
// compares the stamp with cfg_generation() and rebuilds the table when the two differ. A separate
// atomic remembers a generation at which every level was 0, so with debug output off a query takes
// no table lock. Lines are formatted only after the level test, except in the no-checking
// function, whose caller must have made that test.
constexpr std::string_view MSG_DEBUG_LEVEL_KEY = "msg_debug_level";
constexpr std::string_view MSG_DEBUG_LEVEL_PREFIX = "msg_debug_level_";

// On from this unit's static initialisation to its static destruction.
std::atomic<bool> s_initialized{false};
struct MSG_SERVICE_LIFETIME {
    MSG_SERVICE_LIFETIME() { s_initialized.store(true); }
    ~MSG_SERVICE_LIFETIME() { s_initialized.store(false); }
} const s_service_lifetime;

// Together with std::equal_to<>, is_transparent lets find() take a string_view, so a lookup builds
// no temporary std::string.
struct MSG_TAG_HASH {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

// The levels, as of settings generation `generation`.
struct MSG_DEBUG_LEVELS {
    std::shared_mutex mutex;
    uint64_t generation = 0;
    int global = 0;
    std::unordered_map<std::string, int, MSG_TAG_HASH, std::equal_to<>> per_module;
    // 0 stands for "not known to be off", which is why msg_debug_all_off tests for it. It is
    // atomic because it is read without the mutex.
    std::atomic<uint64_t> off_generation{0};  // the generation at which every level is 0

    int lookup(std::string_view tag) const {
        auto const it = per_module.find(tag);
        return it != per_module.end() ? it->second : global;
    }

    // The caller must hold the mutex exclusively, since readers walk the same map under the shared
    // lock.
    void rebuild(uint64_t g) {
        // data() serves as a C string here because the view covers a whole literal. Negative
        // levels become 0.
        global = std::max(0, cfg_get_int_value(MSG_DEBUG_LEVEL_KEY.data(), 0));
        per_module.clear();
        bool any = global > 0;
        for (std::string const& name : cfg_names_with_prefix(MSG_DEBUG_LEVEL_PREFIX)) {
            int const level = std::max(0, cfg_get_int_value(name.c_str(), global));
            // With msg_debug_level = 2 and msg_debug_level_TDB = 0, the map holds TDB -> 0:
            // lookup("TDB") gives 0 and an unlisted tag gives 2.
            per_module.emplace(name.substr(MSG_DEBUG_LEVEL_PREFIX.size()), level);
            any = any || level > 0;
        }
        generation = g;
        off_generation.store(any ? 0 : g, std::memory_order_release);
    }
};

MSG_DEBUG_LEVELS& msg_debug_levels() {
    static MSG_DEBUG_LEVELS* const s_levels = new MSG_DEBUG_LEVELS;  // leaked: usable at exit
    return *s_levels;
}

// Calls `read` with the levels, current with the settings store.
template <class READ>
auto msg_with_levels(READ read) {
    MSG_DEBUG_LEVELS& levels = msg_debug_levels();
    // Taken before the settings are read: if the generation moves on during a rebuild, the table
    // keeps the older stamp and the next call rebuilds it.
    uint64_t const g = cfg_generation();
    {
        std::shared_lock<std::shared_mutex> lock(levels.mutex);
        if (levels.generation == g) return read(levels);
    }
    std::unique_lock<std::shared_mutex> lock(levels.mutex);
    // Tested again because another thread may have rebuilt the table between the release of the
    // shared lock and this one.
    if (levels.generation != g) levels.rebuild(g);
    return read(levels);
}

// Whether every level is known to be 0 (the common case): no lock.
bool msg_debug_all_off() {
    uint64_t const off = msg_debug_levels().off_generation.load(std::memory_order_acquire);
    return off != 0 && off == cfg_generation();
}

}  // namespace

bool msg_is_initialized() { return s_initialized.load(std::memory_order_acquire); }

int msg_local_debug_level(const char* module_tag) {
    if (msg_debug_all_off()) return 0;
    std::string_view const tag = module_tag != nullptr ? module_tag : "";
    return msg_with_levels([tag](MSG_DEBUG_LEVELS const& levels) { return levels.lookup(tag); });
}

bool msg_local_debug_is_enabled(const char* module_tag, MSG_D_LEVEL level) {
    // Levels are never below 0, so level 0 passes whenever the service is initialised.
    return msg_is_initialized() && msg_local_debug_level(module_tag) >= int(level);
}

bool MSG_D::debug_messages_enabled() {
    if (!msg_is_initialized() || msg_debug_all_off()) return false;
    return msg_with_levels([](MSG_DEBUG_LEVELS const& levels) {
        // A positive global level is enough even if every listed module is 0, because unlisted
        // modules use it.
        if (levels.global > 0) return true;
        for (auto const& entry : levels.per_module)
            if (entry.second > 0) return true;
        return false;
    });
}

bool MSG_D::debug_messages_enabled(const char* module_tag) {
    return msg_local_debug_is_enabled(module_tag, MSG_D_LEVEL_1);
}

void msg_local_vdebug(const char* module_tag, MSG_D_LEVEL level, const char* format, va_list args) {
    if (format == nullptr || !msg_local_debug_is_enabled(module_tag, level)) return;
    msg_sink_debug(module_tag, level, msg_vformat(format, args));
}

void msg_local_vdebug_no_checking_impl(const char* module_tag, MSG_D_LEVEL level, const char* format, ...) {
    if (format == nullptr) return;
    va_list args;
    va_start(args, format);
    std::string text = msg_vformat(format, args);
    va_end(args);
    msg_sink_debug(module_tag, level, std::move(text));
}

void msg_print_hack_warning(bool* printed_flag, const char* module_tag, const char* file, int line, const char* person,
                            unsigned long long tracking_case, const char* description) {
    // The flag is taken before the level test, so a site first reached with level 2 off stays
    // silent even if the level is raised later.
    if (printed_flag == nullptr || std::atomic_ref<bool>(*printed_flag).exchange(true)) return;
    if (!msg_local_debug_is_enabled(module_tag, MSG_D_LEVEL_2)) return;
    auto const text = [](const char* s) { return s != nullptr ? s : ""; };
    // The level is not tested again per line, so a settings change cannot cut the banner short.
    msg_local_vdebug_no_checking_impl(module_tag, MSG_D_LEVEL_2, "****** HACK WARNING ******");
    msg_local_vdebug_no_checking_impl(module_tag, MSG_D_LEVEL_2,
                                      "\t%s(%d) contains a hack by %s and is tracked by case %llu", text(file), line,
                                      text(person), tracking_case);
    msg_local_vdebug_no_checking_impl(module_tag, MSG_D_LEVEL_2, "\tDescription: %s.", text(description));
    msg_local_vdebug_no_checking_impl(module_tag, MSG_D_LEVEL_2, "**** END HACK WARNING ****");
}

// Profiling bins: per-thread stacks of open bins over a process-wide table.
#include "platform/gen/gen_profile_bins.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>

namespace {

using CLOCK = std::chrono::steady_clock;

struct BIN {
    BIN(std::string module, std::string tag) : m_module(std::move(module)), m_tag(std::move(tag)) {}
    const std::string m_module;
    const std::string m_tag;
    std::atomic<std::uint64_t> m_calls{0};
    std::atomic<std::int64_t> m_nanoseconds{0};
};

std::string_view view_of(const char* text) { return text ? std::string_view(text) : std::string_view(); }

// The key orders by module, then tag: '\0' sorts before every other byte.
std::string key_of(std::string_view module, std::string_view tag) {
    std::string key;
    key.reserve(module.size() + 1 + tag.size());
    key.append(module).push_back('\0');
    key.append(tag);
    return key;
}

struct BIN_TABLE {
    std::mutex m_mutex;
    std::map<std::string, std::unique_ptr<BIN>> m_bins;  // bins are never removed

    BIN* get(std::string_view module, std::string_view tag) {
        std::string key = key_of(module, tag);
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_bins.find(key);
        if (it == m_bins.end()) {
            it = m_bins.emplace(std::move(key), std::make_unique<BIN>(std::string(module), std::string(tag))).first;
        }
        return it->second.get();
    }
};

// Never destroyed: tag texts handed out stay valid until the process ends,
// and bins may be closed by static destructors.
BIN_TABLE& bin_table() {
    static BIN_TABLE* s_table = new BIN_TABLE;
    return *s_table;
}

struct FRAME {
    BIN* m_bin;
    CLOCK::time_point m_start;
    bool m_accounted;  // within its limit: adds a call when closed
    bool m_timed;      // accounted and not inside another accounted opening of the same bin
};

// A thread's open bins. The main thread's thread_local objects are destroyed
// before the process's static objects, whose destructors may still open and
// close bins (a static netlist does). The flag below is trivially
// destructible, so it can be read at any time: once the thread's stack is
// gone, opening and closing bins does nothing on that thread.
thread_local bool s_stack_gone = false;

struct THREAD_STACK {
    std::vector<FRAME> m_frames;
    ~THREAD_STACK() { s_stack_gone = true; }
};

// The calling thread's stack; null once it was destroyed.
std::vector<FRAME>* thread_stack() {
    if (s_stack_gone) return nullptr;
    thread_local THREAD_STACK s_stack;
    return &s_stack.m_frames;
}

GEN_PROFILE_BIN_RECORD record_of(const BIN& bin) {
    GEN_PROFILE_BIN_RECORD record;
    record.m_module = bin.m_module;
    record.m_tag = bin.m_tag;
    record.m_calls = bin.m_calls.load(std::memory_order_relaxed);
    record.m_seconds = static_cast<double>(bin.m_nanoseconds.load(std::memory_order_relaxed)) * 1e-9;
    return record;
}

}  // namespace

void GEN_PROFILE_BINS::open_with_tag(const char* module, const char* tag, int limit, const char* /*extra*/) {
    std::vector<FRAME>* const frames = thread_stack();
    if (frames == nullptr) return;
    std::vector<FRAME>& stack = *frames;
    BIN* bin = bin_table().get(view_of(module), view_of(tag));
    const bool accounted = limit > 0 && stack.size() < static_cast<std::size_t>(limit);
    bool timed = accounted;
    for (const FRAME& frame : stack) {
        if (frame.m_bin == bin && frame.m_timed) timed = false;
    }
    stack.push_back(FRAME{bin, CLOCK::now(), accounted, timed});
}

void GEN_PROFILE_BINS::close(const char* tag) {
    const std::string_view wanted = view_of(tag);
    std::vector<FRAME>* const frames = thread_stack();
    if (frames == nullptr) return;
    std::vector<FRAME>& stack = *frames;
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        if (it->m_bin->m_tag != wanted) continue;
        if (it->m_accounted) {
            it->m_bin->m_calls.fetch_add(1, std::memory_order_relaxed);
            if (it->m_timed) {
                const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(CLOCK::now() - it->m_start);
                it->m_bin->m_nanoseconds.fetch_add(elapsed.count(), std::memory_order_relaxed);
            }
        }
        stack.erase(std::next(it).base());
        return;
    }
}

std::vector<GEN_PROFILE_BIN_RECORD> GEN_PROFILE_BINS::report() {
    BIN_TABLE& table = bin_table();
    std::lock_guard<std::mutex> lock(table.m_mutex);
    std::vector<GEN_PROFILE_BIN_RECORD> rows;
    rows.reserve(table.m_bins.size());
    for (const auto& entry : table.m_bins) rows.push_back(record_of(*entry.second));
    return rows;
}

GEN_PROFILE_BIN_RECORD GEN_PROFILE_BINS::find(const char* module, const char* tag) {
    BIN_TABLE& table = bin_table();
    const std::string key = key_of(view_of(module), view_of(tag));
    std::lock_guard<std::mutex> lock(table.m_mutex);
    auto it = table.m_bins.find(key);
    if (it != table.m_bins.end()) return record_of(*it->second);
    GEN_PROFILE_BIN_RECORD record;
    record.m_module = std::string(view_of(module));
    record.m_tag = std::string(view_of(tag));
    return record;
}

std::size_t GEN_PROFILE_BINS::open_depth() {
    const std::vector<FRAME>* const stack = thread_stack();
    return stack == nullptr ? 0 : stack->size();
}

GEN_PROFILE_BIN_SCOPE::GEN_PROFILE_BIN_SCOPE(const char* module, const char* tag) {
    GEN_PROFILE_BINS::open_with_tag(module, tag);
    m_tag = gen_profile_bin_get_current_bin();
}

GEN_PROFILE_BIN_SCOPE::~GEN_PROFILE_BIN_SCOPE() { GEN_PROFILE_BINS::close(m_tag); }

const char* gen_profile_bin_get_current_bin() {
    const std::vector<FRAME>* const stack = thread_stack();
    return stack == nullptr || stack->empty() ? nullptr : stack->back().m_bin->m_tag.c_str();
}

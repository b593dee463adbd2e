// Memory-accounting scopes: a never-destroyed registry of per-tag counters.
#include "platform/mem/mem_initializer.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

struct MEM_INITIALIZER::COUNTER {
    explicit COUNTER(std::string tag) : m_tag(std::move(tag)) {}
    const std::string m_tag;
    std::atomic<std::size_t> m_live{0};
};

namespace {

struct MEM_REGISTRY {
    std::mutex m_mutex;
    // std::less<> lets a look-up take a string_view without building a string.
    std::map<std::string, std::unique_ptr<MEM_INITIALIZER::COUNTER>, std::less<>> m_counters;
    std::atomic<std::size_t> m_total{0};

    // The counter of `tag`, created on first sight. Counters are never removed,
    // so the pointer stays valid for the life of the process.
    MEM_INITIALIZER::COUNTER* counter_of(std::string_view tag) {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_counters.find(tag);
        if (it == m_counters.end()) {
            it = m_counters.emplace(std::string(tag), std::make_unique<MEM_INITIALIZER::COUNTER>(std::string(tag)))
                     .first;
        }
        return it->second.get();
    }

    const MEM_INITIALIZER::COUNTER* find(std::string_view tag) {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_counters.find(tag);
        return it == m_counters.end() ? nullptr : it->second.get();
    }
};

// Created on first use and deliberately never destroyed: static scopes are
// destroyed at exit in any order, after this unit's own statics perhaps.
MEM_REGISTRY& mem_registry() {
    static MEM_REGISTRY* s_registry = new MEM_REGISTRY;
    return *s_registry;
}

std::string_view tag_view(const char* tag) { return tag ? std::string_view(tag) : std::string_view(); }

}  // namespace

MEM_INITIALIZER::MEM_INITIALIZER(const char* module_tag) : m_counter(mem_registry().counter_of(tag_view(module_tag))) {
    m_counter->m_live.fetch_add(1, std::memory_order_relaxed);
    mem_registry().m_total.fetch_add(1, std::memory_order_relaxed);
}

MEM_INITIALIZER::~MEM_INITIALIZER() {
    m_counter->m_live.fetch_sub(1, std::memory_order_relaxed);
    mem_registry().m_total.fetch_sub(1, std::memory_order_relaxed);
}

const char* MEM_INITIALIZER::get_module_tag() const { return m_counter->m_tag.c_str(); }

std::size_t mem_initializer_count(const char* tag) {
    const MEM_INITIALIZER::COUNTER* counter = mem_registry().find(tag_view(tag));
    return counter ? counter->m_live.load(std::memory_order_relaxed) : 0;
}

std::size_t mem_initializer_total() { return mem_registry().m_total.load(std::memory_order_relaxed); }

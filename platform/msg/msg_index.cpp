// Suppression of message ids (MSG_INDEX) and message-id registration (MSG_ID_REGISTRAR).
#include "platform/msg/msg.h"

#include "platform/cfg/cfg.h"
#include "platform/gen/gen_number.h"

#include <mutex>
#include <shared_mutex>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

// ---------------------------------------------------------------- MSG_INDEX

struct MSG_INDEX::DATA {
    // Guards both sets and the generation. Mutable, because is_suppressed is const but still has
    // to lock and may re-read the settings.
    mutable std::shared_mutex mutex;
    std::unordered_set<unsigned> suppressed;
    // The ids of the setting `msg_suppressed_ids`, as of settings generation `generation`.
    mutable uint64_t generation = 0;
    // Kept apart from `suppressed`, so a re-read does not lose ids suppressed by calls. An id in
    // either set counts as suppressed.
    mutable std::unordered_set<unsigned> from_settings;

    // Needs the exclusive lock, since it empties and refills a set that other threads search under
    // the shared one.
    void reread(uint64_t g) const {
        from_settings.clear();
        std::string const text = cfg_get_value("msg_suppressed_ids");
        const char* p = text.data();
        const char* const end = text.data() + text.size();
        // For "12,34" the first parse yields 12 and moves p to the comma, the comma fails and is
        // stepped over, and the next parse yields 34. Each pass advances p, which ends the loop.
        while (p < end) {
            GEN_NUMBER_RULES rules;
            rules.m_whole = false;
            const GEN_NUMBER<unsigned> id =
                gen_parse_number<unsigned>(std::string_view(p, static_cast<std::size_t>(end - p)), rules);
            if (id.ok()) {
                from_settings.insert(id.m_value);
                p += id.m_used;
            } else {
                ++p;  // separators (commas, white space) and anything else
            }
        }
        generation = g;
    }
};

MSG_INDEX::MSG_INDEX() : m_data(std::make_unique<DATA>()) {}
MSG_INDEX::~MSG_INDEX() = default;

MSG_INDEX& MSG_INDEX::get_default_index() {
    static MSG_INDEX* const s_index = new MSG_INDEX;  // leaked: usable at exit
    return *s_index;
}

bool MSG_INDEX::is_suppressed(unsigned id) const {
    uint64_t const g = cfg_generation();
    {
        std::shared_lock<std::shared_mutex> lock(m_data->mutex);
        if (m_data->generation == g) return m_data->suppressed.count(id) != 0 || m_data->from_settings.count(id) != 0;
    }
    std::unique_lock<std::shared_mutex> lock(m_data->mutex);
    // Another thread may have done the re-read while this one waited for the exclusive lock.
    if (m_data->generation != g) m_data->reread(g);
    return m_data->suppressed.count(id) != 0 || m_data->from_settings.count(id) != 0;
}

void MSG_INDEX::suppress(unsigned id) {
    std::unique_lock<std::shared_mutex> lock(m_data->mutex);
    m_data->suppressed.insert(id);
}

// Takes back only what suppress() added; an id listed in the setting stays suppressed.
void MSG_INDEX::unsuppress(unsigned id) {
    std::unique_lock<std::shared_mutex> lock(m_data->mutex);
    m_data->suppressed.erase(id);
}

void MSG_INDEX::clear() {
    std::unique_lock<std::shared_mutex> lock(m_data->mutex);
    // The ids from the setting are left in place here too.
    m_data->suppressed.clear();
}

// ---------------------------------------------------------------- id registration

namespace {

struct MSG_ID_ENTRY {
    unsigned kind = 0;
    unsigned count = 0;  // live registrations
};

struct MSG_ID_REGISTRY {
    std::mutex mutex;
    std::unordered_map<unsigned, MSG_ID_ENTRY> ids;
};

MSG_ID_REGISTRY& msg_id_registry() {
    // Leaked on purpose: registrars of every library are destroyed at exit in any order.
    static MSG_ID_REGISTRY* const s_registry = new MSG_ID_REGISTRY;
    return *s_registry;
}

}  // namespace

MSG_ID_REGISTRAR::MSG_ID_REGISTRAR(const unsigned* ids, const unsigned* kinds, size_t count) {
    // Must come before the assign, so that a null list becomes an empty range and the loop below
    // does nothing.
    if (ids == nullptr) count = 0;
    m_ids.assign(ids, ids + count);
    MSG_ID_REGISTRY& registry = msg_id_registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    for (size_t i = 0; i < count; ++i) {
        MSG_ID_ENTRY& entry = registry.ids[ids[i]];
        // The first live registration fixes the kind. If an id is registered as 2 and then as 0,
        // its count is 2 and its kind stays 2, whichever registrar goes first. Without a kinds
        // array the ids count as errors.
        if (entry.count++ == 0) entry.kind = kinds != nullptr ? kinds[i] : unsigned(MSG_KIND_ERROR);
    }
}

MSG_ID_REGISTRAR::~MSG_ID_REGISTRAR() {
    MSG_ID_REGISTRY& registry = msg_id_registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    // m_ids keeps duplicates, so an id listed twice is counted down twice, matching the
    // constructor. At 0 the entry goes, and a later registration sets the kind afresh.
    for (unsigned id : m_ids) {
        auto const it = registry.ids.find(id);
        if (it != registry.ids.end() && --it->second.count == 0) registry.ids.erase(it);
    }
}

bool msg_is_registered_id(unsigned id) { return msg_registered_kind(id) >= 0; }

// Returns -1 for an unknown id; msg_is_registered_id relies on real kinds being 0 or more.
int msg_registered_kind(unsigned id) {
    MSG_ID_REGISTRY& registry = msg_id_registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    auto const it = registry.ids.find(id);
    return it != registry.ids.end() ? int(it->second.kind) : -1;
}

// The shell's notices and notifications (see ntfq_notify.h).
#include "platform/shell/ntfq_notify.h"

#include "platform/shell/kui_frame.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

std::mutex& ntfq_mutex() {
    static std::mutex* s_mutex = new std::mutex;  // never destroyed
    return *s_mutex;
}

std::map<std::string, unsigned long>& ntfq_ids() {
    static auto* s_ids = new std::map<std::string, unsigned long>;
    return *s_ids;
}

std::vector<NTFQ_NOTIFY_TARGET*>& ntfq_targets() {
    static auto* s_targets = new std::vector<NTFQ_NOTIFY_TARGET*>;
    return *s_targets;
}

bool ntfq_is_live(NTFQ_NOTIFY_TARGET* target) {
    std::lock_guard lock(ntfq_mutex());
    auto const& targets = ntfq_targets();
    return std::find(targets.begin(), targets.end(), target) != targets.end();
}

}  // namespace

const NTFQ_NOTIFY_MAP_ENTRY NTFQ_NOTIFY_TARGET::s_entries[] = {{0, nullptr}};
const NTFQ_NOTIFY_MAP NTFQ_NOTIFY_TARGET::s_notify_map = {nullptr, NTFQ_NOTIFY_TARGET::s_entries};

NTFQ_NOTIFY_TARGET::NTFQ_NOTIFY_TARGET() {
    std::lock_guard lock(ntfq_mutex());
    ntfq_targets().push_back(this);
}

NTFQ_NOTIFY_TARGET::~NTFQ_NOTIFY_TARGET() {
    std::lock_guard lock(ntfq_mutex());
    auto& targets = ntfq_targets();
    targets.erase(std::remove(targets.begin(), targets.end(), this), targets.end());
}

const NTFQ_NOTIFY_MAP* NTFQ_NOTIFY_TARGET::get_notify_map() const { return &s_notify_map; }

const NTFQ_NOTIFY_MAP* NTFQ_NOTIFY_TARGET::get_base_notify_map() { return &s_notify_map; }

bool NTFQ_NOTIFY_TARGET::notify(unsigned long message_id, unsigned long param, bool flag) {
    if (message_id == 0) return false;
    for (const NTFQ_NOTIFY_MAP* map = get_notify_map(); map != nullptr; map = map->m_base_map) {
        for (const NTFQ_NOTIFY_MAP_ENTRY* entry = map->m_entries; entry != nullptr && entry->m_message_id != 0; ++entry)
            if (entry->m_message_id == message_id && entry->m_handler != nullptr)
                return entry->m_handler(this, param, flag);
    }
    return false;
}

unsigned long ntfq_get_message(const char* name) {
    if (name == nullptr || *name == '\0') return 0;
    std::lock_guard lock(ntfq_mutex());
    auto& ids = ntfq_ids();
    auto const found = ids.find(name);
    if (found != ids.end()) return found->second;
    unsigned long const id = static_cast<unsigned long>(ids.size()) + 1;
    ids.emplace(name, id);
    return id;
}

int ntfq_send_message_for_test(const char* name, unsigned long param, bool flag) {
    unsigned long const id = ntfq_get_message(name);
    std::vector<NTFQ_NOTIFY_TARGET*> targets;
    {
        std::lock_guard lock(ntfq_mutex());
        targets = ntfq_targets();
    }
    int handled = 0;
    // A handler may end other targets: each is checked before it is told.
    for (NTFQ_NOTIFY_TARGET* target : targets)
        if (ntfq_is_live(target) && target->notify(id, param, flag)) ++handled;
    return handled;
}

void ntfq_broadcast_notify(int notice, int argument) {
    kui_record_request("ntfq_broadcast_notify " + std::to_string(notice) + " " + std::to_string(argument));
}

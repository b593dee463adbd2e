// Source locations of names on messages, kept beside the messages.
#include "platform/hdb/hut_util.h"

#include <mutex>
#include <unordered_map>

#include "platform/hdb/hdb_instance_name.h"
#include "platform/hdb/hdb_namespace.h"
#include "platform/msg/msg.h"

namespace {

// Locations are gathered by walking from a name up through its ancestors, then appended to one
// process-wide table keyed by message address. Reads hand out a copy of the list, and clearing
// erases the entry. Each access to the map holds the table's mutex, while the walk over the names
// runs before the lock is taken.
struct HUT_LOCATION_TABLE {
    std::mutex m_mutex;
    std::unordered_map<const MSG_BASE*, std::vector<HUT_MSG_LOCATION>> m_by_msg;
};

// Never destroyed: messages may be handled during static destruction.
HUT_LOCATION_TABLE& table() {
    static HUT_LOCATION_TABLE* s_table = new HUT_LOCATION_TABLE();
    return *s_table;
}

}  // namespace

bool HUT_UTIL::add_iname_and_ancestors_location_to_msg(MSG_POST* msg, const HDB_INSTANCE_NAME* name) {
    if (msg == nullptr || name == nullptr) return false;
    std::vector<HUT_MSG_LOCATION> found;
    for (const HDB_INSTANCE_NAME* n = name; n != nullptr; n = n->get_parent_iname(true)) {
        if (const HDB_SOURCE_FILE* file = n->get_source_file()) {
            found.push_back({file->get_full_path(), n->get_short_hpath(HDB_HPATH_FORMAT_SHORT)});
        }
    }
    // Returning here keeps operator[] below from creating an empty entry for a message that gained
    // no location, so such a message needs no clearing.
    if (found.empty()) return false;
    HUT_LOCATION_TABLE& t = table();
    std::lock_guard<std::mutex> lock(t.m_mutex);
    std::vector<HUT_MSG_LOCATION>& list = t.m_by_msg[static_cast<const MSG_BASE*>(msg)];
    list.insert(list.end(), found.begin(), found.end());
    return true;
}

std::vector<HUT_MSG_LOCATION> HUT_UTIL::get_msg_locations(const MSG_BASE* msg) {
    HUT_LOCATION_TABLE& t = table();
    std::lock_guard<std::mutex> lock(t.m_mutex);
    const auto it = t.m_by_msg.find(msg);
    // The copy is made while the lock is still held, so a later add or clear cannot disturb the
    // caller's list.
    return it != t.m_by_msg.end() ? it->second : std::vector<HUT_MSG_LOCATION>();
}

void HUT_UTIL::clear_msg_locations(const MSG_BASE* msg) {
    HUT_LOCATION_TABLE& t = table();
    std::lock_guard<std::mutex> lock(t.m_mutex);
    t.m_by_msg.erase(msg);
}

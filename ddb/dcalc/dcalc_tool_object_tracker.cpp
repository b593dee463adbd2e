#include "ddb/dcalc/dcalc_tool_object_tracker.h"

#include <algorithm>
#include <cstdio>

#include "ddb/dcalc/dcalc_tool_object.h"
#include "platform/fio/fio_text_file.h"
#include "platform/msg/msg_internal_error.h"

namespace {
constexpr const char* UNIT = "ddb/dcalc/dcalc_tool_object_tracker";

// The next candidate for a taken id: its final digit d becomes d + 1 ("9"
// becomes "10"), or "_0" is appended.
std::string next_candidate(const std::string& id) {
    const char last = id.empty() ? '\0' : id.back();
    if (last >= '0' && last <= '9') return id.substr(0, id.size() - 1) + std::to_string(last - '0' + 1);
    return id + "_0";
}
}  // namespace

std::shared_ptr<DCALC_TOOL_OBJECT> dcalc_tool_share_object(DCALC_TOOL_OBJECT* obj) {
    if (obj == nullptr) return nullptr;
    if (std::shared_ptr<DCALC_TOOL_OBJECT> owned = obj->weak_from_this().lock()) return owned;
    return std::shared_ptr<DCALC_TOOL_OBJECT>(obj);
}

DCALC_OBJECT_CONTEXT_TRACKER::DCALC_OBJECT_CONTEXT_TRACKER(DCALC_TOOL_OBJECT* root) : m_root(root) { add(root); }

DCALC_OBJECT_CONTEXT_TRACKER::~DCALC_OBJECT_CONTEXT_TRACKER() {
    m_stack.clear();
    m_objects.clear();
}

bool DCALC_OBJECT_CONTEXT_TRACKER::add(DCALC_TOOL_OBJECT* obj) {
    if (obj == nullptr) return false;
    if (obj->get_id().empty()) obj->set_id("&" + std::to_string(m_next_id++));
    for (;;) {
        if (obj->get_id()[0] != '&') obj->set_id("&" + obj->get_id());
        const auto it = m_objects.find(obj->get_id());
        if (it == m_objects.end() || it->second.get() == obj) break;
        obj->set_id(next_candidate(obj->get_id()));
    }
    if (obj->get_id().find('-') != std::string::npos) {
        MSG_INTERNAL_ERROR::report("Object name cannot contain the character '-'", "DCALC", UNIT, __LINE__);
    }
    return init_object(obj);
}

bool DCALC_OBJECT_CONTEXT_TRACKER::init_object(DCALC_TOOL_OBJECT* obj) {
    if (obj == nullptr) return false;
    bool changed = false;
    if (m_stack.empty() || m_stack.back() != obj) {
        m_stack.push_back(obj);
        changed = true;
    }
    if (!m_objects.contains(obj->get_id())) {
        m_objects.insert_impl(obj->get_id(), dcalc_tool_share_object(obj));
        changed = true;
    }
    if (m_objects[obj->get_id()].get() != obj) {
        MSG_INTERNAL_ERROR::report("m_objects[obj->get_id()] == obj", "DCALC", UNIT, __LINE__);
    }
    return changed;
}

bool DCALC_OBJECT_CONTEXT_TRACKER::rename_object(const std::string& old_id, const std::string& new_id) {
    if (new_id.empty() || new_id[0] != '&') return false;
    if (new_id.find('-') != std::string::npos) return false;
    const auto it = m_objects.find(old_id);
    if (it == m_objects.end() || m_objects.contains(new_id)) return false;
    std::shared_ptr<DCALC_TOOL_OBJECT> obj = it->second;
    m_objects.erase(old_id);
    obj->set_id(new_id);
    m_objects.insert_impl(new_id, std::move(obj));
    return true;
}

bool DCALC_OBJECT_CONTEXT_TRACKER::delete_object(const std::string& id) {
    const auto it = m_objects.find(id);
    if (it == m_objects.end()) return false;
    DCALC_TOOL_OBJECT* const obj = it->second.get();
    // Every occurrence leaves the stack (an object may stand on it more than
    // once), and entries that now meet twice in a row are merged.
    m_stack.erase(std::remove(m_stack.begin(), m_stack.end(), obj), m_stack.end());
    m_stack.erase(std::unique(m_stack.begin(), m_stack.end()), m_stack.end());
    std::shared_ptr<DCALC_TOOL_OBJECT> released = std::move(it->second);
    m_objects.erase(id);
    return true;
}

std::string DCALC_OBJECT_CONTEXT_TRACKER::deletion_refusal(const std::string& id) const {
    const DCALC_TOOL_OBJECT* const obj = get_object(id);
    if (obj == nullptr) return {};
    const std::string named = "Object " + id + " (" + obj->get_object_type() + ") is not deleted: ";
    if (obj == m_root) {
        return named +
               "it is the session's root object, which every command without an object id starts from when nothing "
               "else is current; delete the objects made since instead (-get_objects lists them)";
    }
    // The innermost call is the delete command itself.
    for (std::size_t i = 0; i + 1 < m_calls_in_use.size(); ++i) {
        const CALL_IN_USE& call = m_calls_in_use[i];
        if (call.target == obj || call.run_object == obj) {
            return named + "the command -" + call.command +
                   " under way runs on it; delete it once that command has ended";
        }
    }
    return {};
}

bool DCALC_OBJECT_CONTEXT_TRACKER::holds(const DCALC_TOOL_OBJECT* obj) const {
    for (const auto& entry : m_objects) {
        if (entry.second.get() == obj) return true;
    }
    return false;
}

DCALC_OBJECT_CONTEXT_TRACKER::IN_USE::IN_USE(DCALC_OBJECT_CONTEXT_TRACKER& tracker, const DCALC_TOOL_OBJECT* target,
                                             const DCALC_TOOL_OBJECT* run_object, const std::string& command)
    : m_tracker(tracker) {
    m_tracker.m_calls_in_use.push_back({target, run_object, command});
}

DCALC_OBJECT_CONTEXT_TRACKER::IN_USE::~IN_USE() { m_tracker.m_calls_in_use.pop_back(); }

DCALC_TOOL_OBJECT* DCALC_OBJECT_CONTEXT_TRACKER::get_object(const std::string& id) const {
    const auto it = m_objects.find(id);
    return it == m_objects.end() ? nullptr : it->second.get();
}

void DCALC_OBJECT_CONTEXT_TRACKER::get_objects(std::vector<DCALC_TOOL_OBJECT*>& objects) const {
    for (const auto& entry : m_objects) objects.push_back(entry.second.get());
}

void DCALC_OBJECT_CONTEXT_TRACKER::get_objects(std::vector<std::string>& ids) const {
    for (const auto& entry : m_objects) ids.push_back(entry.first);
}

std::string DCALC_OBJECT_CONTEXT_TRACKER::unknown_object(const std::string& id) const {
    std::vector<std::string> ids;
    get_objects(ids);
    std::string text = "Object " + fio_text_excerpt(id) + " does not exist in memory. Valid object ids:\n ";
    for (const std::string& valid : ids) text += valid + "\n";
    return text;
}

DCALC_TOOL_OBJECT* DCALC_OBJECT_CONTEXT_TRACKER::current() const { return m_stack.empty() ? nullptr : m_stack.back(); }

DCALC_TOOL_OBJECT* DCALC_OBJECT_CONTEXT_TRACKER::parent() {
    if (m_stack.size() >= 2) m_stack.pop_back();
    return current();
}

DCALC_TOOL_OBJECT* DCALC_OBJECT_CONTEXT_TRACKER::reset() {
    if (m_stack.empty()) {
        m_stack.push_back(nullptr);
        return nullptr;
    }
    // Keeps the bottom entry (resize(1) has g++ -O3 report its growing path, never taken here).
    m_stack.erase(m_stack.begin() + 1, m_stack.end());
    return m_stack.front();
}

void DCALC_OBJECT_CONTEXT_TRACKER::print_stack() const {
    for (const DCALC_TOOL_OBJECT* obj : m_stack) {
        if (obj == nullptr) continue;
        std::printf("ID: %s\tNAME: %s\tTYPE: %s\n", obj->get_id().c_str(), obj->get_name().c_str(),
                    obj->get_object_type());
    }
}

// The report database's path and reports (see rdb_report.h).
#include "platform/rdb/rdb_report.h"

#include <map>
#include <mutex>
#include <tuple>
#include <utility>

namespace {

// Keeps the process-wide list of paths and map of reports, and builds and searches the object tree
// each report owns. A report is filled first, then handed to set_report_for_test, and get_report
// finds it by revision, label and snapshot; the recorded paths play no part in that lookup. One
// mutex guards both containers, but the tree methods take no lock.
std::mutex s_mutex;

// Built on first use, so it is ready even for a call made during static initialisation. The
// callers hold s_mutex while they use the reference.
std::vector<KDB_PATH>& rdb_paths() {
    static std::vector<KDB_PATH> s_paths;
    return s_paths;
}

using RDB_REPORT_KEY = std::tuple<std::string, int, int>;

std::map<RDB_REPORT_KEY, std::unique_ptr<RDB_REPORT>>& rdb_reports() {
    static std::map<RDB_REPORT_KEY, std::unique_ptr<RDB_REPORT>> s_reports;
    return s_reports;
}

}  // namespace

RDB_OBJECT::~RDB_OBJECT() = default;
RDB_CELL_OBJECT::~RDB_CELL_OBJECT() = default;
RDB_TABLE_OBJECT::~RDB_TABLE_OBJECT() = default;
RDB_FOLDER_OBJECT::~RDB_FOLDER_OBJECT() = default;

RDB_ROW_OBJECT::RDB_ROW_OBJECT(const std::vector<std::string>& texts) {
    m_cells.reserve(texts.size());
    for (const std::string& text : texts) m_cells.push_back(std::make_unique<RDB_CELL_OBJECT>(text));
}

RDB_OBJECT* RDB_FOLDER_OBJECT::find_object_recursively(const std::string& name) const {
    // An explicit stack of (folder, next child) keeps deep trees off the call stack.
    std::vector<std::pair<const RDB_FOLDER_OBJECT*, CHILDREN::const_iterator>> stack{{this, begin()}};
    while (!stack.empty()) {
        // These are references into the top stack entry, so neither may be used after
        // emplace_back, which can move the entries.
        auto& [folder, next] = stack.back();
        if (next == folder->end()) {
            stack.pop_back();
            continue;
        }
        // The position advances before any descent, so the search resumes at the next sibling once
        // the subfolder is popped.
        RDB_OBJECT* child = (next++)->get();
        // The name is tested before the kind, so a folder can itself be the match, ahead of
        // anything inside it.
        if (child->get_name() == name) return child;
        if (child->get_kind() == RDB_OBJECT_KIND_FOLDER) {
            const auto* sub = static_cast<const RDB_FOLDER_OBJECT*>(child);
            stack.emplace_back(sub, sub->begin());
        }
    }
    return nullptr;
}

RDB_FOLDER_OBJECT* RDB_FOLDER_OBJECT::add_folder(const std::string& name) {
    auto folder = std::make_unique<RDB_FOLDER_OBJECT>(name);
    // Taken before the move empties the unique_ptr; it stays valid when m_children grows, since
    // only the owning pointers are moved. Names are not checked for duplicates.
    RDB_FOLDER_OBJECT* const added = folder.get();
    m_children.push_back(std::move(folder));
    return added;
}

RDB_TABLE_OBJECT* RDB_FOLDER_OBJECT::add_table(const std::string& name) {
    auto table = std::make_unique<RDB_TABLE_OBJECT>(name);
    RDB_TABLE_OBJECT* const added = table.get();
    m_children.push_back(std::move(table));
    return added;
}

RDB_REPORT::RDB_REPORT(const std::string& main_folder_name)
    : m_main_folder(std::make_unique<RDB_FOLDER_OBJECT>(main_folder_name)) {}

RDB_REPORT::RDB_REPORT() = default;

RDB_REPORT::~RDB_REPORT() = default;

void RDB_REPORT::set_kdb_path(const KDB_PATH& path) {
    std::lock_guard lock(s_mutex);
    rdb_paths().push_back(path);
}

RDB_REPORT* RDB_REPORT::get_report(const char* revision, const RDB_REPORT_TYPE& type) {
    // Must come before the key is built, as a std::string cannot be made from a null pointer.
    if (revision == nullptr) return nullptr;
    std::lock_guard lock(s_mutex);
    const auto found = rdb_reports().find(RDB_REPORT_KEY(revision, type.get_label(), type.get_snapshot()));
    return found == rdb_reports().end() ? nullptr : found->second.get();
}

std::vector<KDB_PATH> RDB_REPORT::get_kdb_paths_for_test() {
    std::lock_guard lock(s_mutex);
    // Returns a copy made under the lock, so later calls to set_kdb_path do not affect the
    // caller's list.
    return rdb_paths();
}

void RDB_REPORT::set_report_for_test(const std::string& revision, const RDB_REPORT_TYPE& type,
                                     std::unique_ptr<RDB_REPORT> report) {
    std::lock_guard lock(s_mutex);
    const RDB_REPORT_KEY key(revision, type.get_label(), type.get_snapshot());
    // Erasing a key that is not there does nothing; storing under an existing key destroys the
    // earlier report and its tree.
    if (report == nullptr)
        rdb_reports().erase(key);
    else
        rdb_reports()[key] = std::move(report);
}

void RDB_REPORT::reset_for_test() {
    std::lock_guard lock(s_mutex);
    rdb_paths().clear();
    rdb_reports().clear();
}

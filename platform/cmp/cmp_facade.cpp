/*
 * Keeps two process-wide tables under one mutex, the facade destroy hooks and the database entries
 * recorded per namespace, and implements the facade and revision-namespace methods that do more
 * than read a field. A hook, once added, is called by each facade destroyed afterwards. Both
 * tables hold bare pointers and own nothing they point to.
 */
#include "platform/cmp/cmp_facade.h"

#include <mutex>
#include <unordered_map>
#include <vector>

namespace {
// Allocated and never freed, like the two tables below, so that a facade destroyed during static
// destruction still finds all three alive.
std::mutex& cmp_hook_mutex() {
    static auto* s_mutex = new std::mutex;
    return *s_mutex;
}
std::vector<CMP_FACADE_DESTROY_HOOK>& cmp_hooks() {
    static auto* s_hooks = new std::vector<CMP_FACADE_DESTROY_HOOK>;
    return *s_hooks;
}
// The database entries recorded per namespace.
std::unordered_map<const HDB_NAMESPACE*, CDB_DB_ENTRIES*>& cmp_namespace_entries() {
    static auto* s_entries = new std::unordered_map<const HDB_NAMESPACE*, CDB_DB_ENTRIES*>;
    return *s_entries;
}
}  // namespace

CDB_DB_ENTRIES* CDB_CMP_ENTRY::get_db_entries_no_update(const HDB_NAMESPACE* ns) {
    std::lock_guard<std::mutex> lock(cmp_hook_mutex());
    const auto it = cmp_namespace_entries().find(ns);
    return it != cmp_namespace_entries().end() ? it->second : nullptr;
}

void CDB_CMP_ENTRY::set_db_entries_of(const HDB_NAMESPACE* ns, CDB_DB_ENTRIES* db_entries) {
    std::lock_guard<std::mutex> lock(cmp_hook_mutex());
    if (db_entries == nullptr) {
        cmp_namespace_entries().erase(ns);
    } else {
        cmp_namespace_entries()[ns] = db_entries;
    }
}

void cmp_facade_add_destroy_hook(CMP_FACADE_DESTROY_HOOK hook) {
    if (hook == nullptr) return;
    std::lock_guard<std::mutex> lock(cmp_hook_mutex());
    for (auto h : cmp_hooks())
        if (h == hook) return;
    cmp_hooks().push_back(hook);
}

void CMP_REVISION_NAMESPACE::set_compile_status(int status, bool reached) {
    if (reached)
        m_statuses.insert(status);
    else
        m_statuses.erase(status);
}

CMP_FACADE::CMP_FACADE(std::string const& project_dir, std::string project_name, std::string revision_name)
    : m_project_path(project_dir.empty()         ? std::string("./")
                     : project_dir.back() == '/' ? project_dir
                                                 : project_dir + "/"),
      m_project_name(std::move(project_name)),
      m_revision_name(std::move(revision_name)) {}

CMP_FACADE::~CMP_FACADE() {
    // The hooks run from a copy, after the lock is released: a hook that called
    // cmp_facade_add_destroy_hook under the lock would wait for itself.
    std::vector<CMP_FACADE_DESTROY_HOOK> hooks;
    {
        std::lock_guard<std::mutex> lock(cmp_hook_mutex());
        hooks = cmp_hooks();
    }
    for (auto hook : hooks) hook(this);
}

void CMP_FACADE::set_revision_namespace(CMP_REVISION_NAMESPACE* ns, bool take_ownership) {
    // Passing the namespace already owned keeps it alive and owned, whatever take_ownership says.
    // Any other ns deletes the owned one first.
    if (m_owned_namespace.get() != ns) m_owned_namespace.reset(take_ownership ? ns : nullptr);
    m_namespace = ns;
}

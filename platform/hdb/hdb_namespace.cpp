// Namespaces: ownership of names, the name tables and the namespace tree.
#include "platform/hdb/hdb_namespace.h"

#include <algorithm>
#include <atomic>

#include "platform/dbmui/dbmui_manager.h"
#include "platform/hdb/hdb_instance_name.h"
#include "platform/hdb/hdb_name_mgr.h"
#include "platform/hdb/hdb_option.h"
#include "platform/hdb/hdb_registry.h"
#include "platform/msg/msg_internal_error.h"

unsigned HDB_SOURCE_COMPONENTS::add_source_file(std::string full_path, bool encrypted) {
    m_files.emplace_back(std::move(full_path), encrypted);
    return static_cast<unsigned>(m_files.size() - 1);
}

const HDB_SOURCE_FILE* HDB_SOURCE_COMPONENTS::get_source_file(unsigned index) const {
    return index < m_files.size() ? &m_files[index] : nullptr;
}

std::string& HDB_SHORT_NAME_DB::get_short_name(const HDB_INSTANCE_NAME* name, std::string& out) const {
    if (name != nullptr) out = name->get_unit_name();
    return out;
}

HDB_NAMESPACE::HDB_NAMESPACE(std::string revision) : m_revision(std::move(revision)) {
    m_action_pt_tree.m_namespace = this;
}

HDB_NAMESPACE* HDB_NAMESPACE::create(const char* revision, const char* top) {
    auto* ns = new HDB_NAMESPACE(revision != nullptr ? revision : "");
    auto* root = new HDB_INSTANCE_NAME(ns, nullptr, KSYM::use(hdb_get_unit_name_namespace(), ""), 0, nullptr);
    ns->adopt(root);
    ns->m_root = root;
    ns->m_action_pt_tree.m_base = root;
    if (top != nullptr && *top != '\0') {
        ns->m_action_pt_tree.m_base = HDB_INSTANCE_NAME::create_name(&ns->m_action_pt_tree, top, 0, 0, nullptr, false);
        // A top name that is no single unit name ("a|b") leaves the names below the root.
        if (ns->m_action_pt_tree.m_base == nullptr) ns->m_action_pt_tree.m_base = root;
    }
    return ns;
}

HDB_NAMESPACE* HDB_NAMESPACE::create_rooted_at(HDB_INSTANCE_NAME* rooted_at, const char* revision) {
    if (rooted_at == nullptr || rooted_at->get_namespace() == nullptr) return nullptr;
    auto* ns = new HDB_NAMESPACE(revision != nullptr ? revision : "");
    ns->m_parent = rooted_at->get_namespace();
    ns->m_root = rooted_at;
    ns->m_action_pt_tree.m_base = rooted_at;
    ns->m_parent->m_rooted_below.push_back(ns);
    return ns;
}

HDB_NAMESPACE::~HDB_NAMESPACE() {
    // Cut off the namespaces rooted below: they lose their root and their
    // topmost names their parents.
    for (HDB_NAMESPACE* below : m_rooted_below) {
        below->m_parent = nullptr;
        below->m_root = nullptr;
        below->m_action_pt_tree.m_base = nullptr;
        for (const auto& name : below->m_owned) {
            if (name->m_parent != nullptr && name->m_parent->m_namespace == this) name->m_parent = nullptr;
        }
    }
    // Leave the namespace above: its names no longer list ours as children.
    if (m_parent != nullptr) {
        auto& list = m_parent->m_rooted_below;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        for (const auto& name : m_owned) {
            if (name->m_parent != nullptr && name->m_parent->m_namespace != this)
                name->m_parent->remove_child(name.get());
        }
    }
    for (const auto& name : m_owned) hdb_registry_remove(name->m_name_id);
    m_owned.clear();
}

void HDB_NAMESPACE::adopt(HDB_INSTANCE_NAME* name) {
    m_owned.emplace_back(name);
    const unsigned id = hdb_registry_add(name);
    name->m_name_id = id;
    if (id >= m_names.size()) m_names.resize(static_cast<std::size_t>(id) + 1, nullptr);
    m_names[id] = name;
    if (name->m_parent != nullptr) name->m_parent->add_child(name);
}

HDB_INSTANCE_NAME* HDB_NAMESPACE::get_instance_name(unsigned name_id) const {
    return name_id < m_names.size() ? m_names[name_id] : nullptr;
}

HDB_INSTANCE_NAME* HDB_NAMESPACE::get_instance_name(const std::string& hpath) const {
    std::string path;
    for (HDB_INSTANCE_NAME* name : m_names)
        if (name != nullptr && name != m_root && name->get_short_hpath(path, HDB_HPATH_FORMAT_SHORT) == hpath)
            return name;
    return nullptr;
}

HDB_NAMESPACE* HDB_NAMESPACE::read_pdb(const std::string&, const std::string& revision, int, unsigned* flags) {
    if (flags != nullptr) *flags = 0;
    int const result = DBMUI_MANAGER::get_dbmui_manager(0)->get_compilation_result(revision);
    if (result < 0) return nullptr;
    HDB_NAMESPACE* const compiled = create(revision.c_str(), "");
    compiled->m_complete_successfully = result == 1;
    return compiled;
}

void HDB_NAMESPACE::get_all_generated_options(ACF_VARIABLE_TYPE_ENUM variable, std::list<HDB_OPTION>& options,
                                              bool) const {
    const HDB_NAME_MGR* mgr = hdb_get_current_name_mgr();
    const HDB_OPTION_INTERFACE* interface = mgr != nullptr ? mgr->get_option_interface() : nullptr;
    if (interface == nullptr) return;
    for (const auto& [name_id, value] : interface->find_name_options(variable)) {
        HDB_INSTANCE_NAME* target = get_instance_name(name_id);
        if (target != nullptr && target->get_namespace() == this)
            options.emplace_back(target, value->m_text.get_value());
    }
}

HDB_INSTANCE_NAME* HDB_NAMESPACE::get_design_root(bool must_exist) const {
    const HDB_NAMESPACE* top = this;
    while (top->m_parent != nullptr) top = top->m_parent;
    // A top-level namespace owns its root; a cut-off one has none.
    HDB_INSTANCE_NAME* root = (top->m_root != nullptr && top->m_root->get_namespace() == top) ? top->m_root : nullptr;
    if (root == nullptr && must_exist) {
        MSG_INTERNAL_ERROR::report("design_root != nullptr", "HDB", "hdb/hdb_namespace", __LINE__);
    }
    return root;
}

HDB_NAMESPACE* hdb_get_global_namespace() {
    static HDB_NAMESPACE* s_global = HDB_NAMESPACE::create("global", "");
    return s_global;
}

namespace {
std::atomic<bool> s_simple_name_mode{false};
}  // namespace

bool hdb_is_simple_name_mode() { return s_simple_name_mode.load(); }

void hdb_set_simple_name_mode(bool on) { s_simple_name_mode.store(on); }

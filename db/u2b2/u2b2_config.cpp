// Configuration tree nodes (see u2b2_config.h).
#include "db/u2b2/u2b2_config.h"

#include <array>
#include <cstdint>
#include <utility>

#include "db/u2b2/u2b2_check.h"
#include "platform/zoltra/zoltra_fmt.h"

// Implements the nodes of a configuration tree, in which each node owns its children and its
// property tables, while the netlist pointers and the device are only borrowed. create_hier_config
// grows a whole subtree from a device branch, and add_child links a single node by hand. Atoms and
// BLC routing-element ids are kept per node, and the manager singleton holds the reverse maps from
// id to node, which is why destruction and atom removal also go through it. Most walks over the
// tree use an explicit stack instead of recursion; reset and the destructor recurse. Locations are
// not stored in the node at all but passed on to the manager.
#define U2B2_SOURCE_UNIT "db/u2b2/u2b2_config"

namespace {

// The namespace check of the symbol service, reported as its own unit.
void check_bcm_symbol(KSYM sym) {
    // A null symbol belongs to no namespace and is let through.
    if (!sym.is_null()) ksym_check_namespace(sym, KSYM_NAMESPACE_BCM);
}

}  // namespace

// Gives a node with null symbols and no device, for which get_children_by_instance_type finds
// nothing.
U2B2_CONFIG::U2B2_CONFIG() : U2B2_CONFIG(BCM_SYMBOL(), BCM_SYMBOL(), nullptr) {}

U2B2_CONFIG::U2B2_CONFIG(BCM_SYMBOL module_type, BCM_SYMBOL type, const DBCM_DEVICE* device)
    : m_module_type(module_type), m_type(type), m_dbcm_device(device) {
    initialize();
}

// Readers of one node may run on several threads: the first table stored
// wins and a table made by a losing thread is freed.
KSYM_PROPERTY_TABLE* U2B2_CONFIG::make_properties() const {
    KSYM_PROPERTY_TABLE* made = KSYM_PROPERTY_TABLE::create();
    KSYM_PROPERTY_TABLE* expected = nullptr;
    // On failure the exchange loads the winner's pointer into expected, which is what gets
    // returned below. The acquire-release order makes the winner's finished table visible to the
    // threads that lose.
    if (m_properties.compare_exchange_strong(expected, made, std::memory_order_acq_rel)) return made;
    delete made;
    return expected;
}

U2B2_CONFIG::~U2B2_CONFIG() {
    U2B2_CFG_DB_MANAGER* mgr = U2B2_CFG_DB_MANAGER::get_or_create_instance();
    U2B2_CHECK(mgr != nullptr, "u2b2_cfg_db_mgr != NULL");
    // The manager's maps point back at this node, so its entries are cleared before the node goes
    // away; otherwise a later lookup by id would return a dangling pointer.
    for (unsigned atom_id : m_atoms) mgr->clear_id_to_config(atom_id);
    for (int id : m_blc_re_ids) mgr->clear_blc_re_id_to_config(id);
    for (auto& [name, child] : m_children) {
        // Runs this same destructor for the child, so the whole subtree is freed and unregistered.
        // Pointers to descendants are invalid afterwards.
        delete child;
        child = nullptr;
    }
    // Relaxed is enough because no other thread may still be using a node that is being destroyed.
    delete m_properties.load(std::memory_order_relaxed);
    for (auto& [atom_id, table] : m_atom_properties) delete table;
    for (auto& [port, table] : m_port_properties) delete table;
}

// Empties the contents of the node and its subtree but keeps the tree itself: children, names,
// types, instance ids and the node's own m_properties table survive. Pointers obtained earlier
// from the per-atom and per-port properties calls are dangling after this.
void U2B2_CONFIG::reset() {
    m_is_used = false;
    m_atoms.clear();
    forget_last_word();
    m_blc_re_ids.clear();
    // The map holds plain pointers, so the tables are deleted before the entries are cleared.
    for (auto& [atom_id, table] : m_atom_properties) delete table;
    m_atom_properties.clear(false, false);
    for (auto& [port, table] : m_port_properties) delete table;
    m_port_properties.clear(false, false);
    for (auto& [name, child] : m_children) child->reset();
    m_routing = nullptr;
    m_netlist_abstraction = nullptr;
    m_netlist_bridge = nullptr;
}

// ---------------------------------------------------------------- tree

void U2B2_CONFIG::add_child(BCM_SYMBOL name, U2B2_CONFIG* child) {
    // try_emplace leaves an existing child of that name in place, and the check then reports the
    // duplicate. On success this node owns the child.
    const bool added = m_children.try_emplace(name, child).second;
    U2B2_CHECK(added, "! child_exists(name)");
    child->m_parent = this;
    // Replaces whatever bridge the child had, throughout its subtree, even when this node's bridge
    // is null.
    child->set_netlist_bridge(m_netlist_bridge);
}

U2B2_CONFIG* U2B2_CONFIG::get_child(BCM_SYMBOL name) const {
    auto iter = m_children.find(name);
    // A missing name is a fatal error, not a null result, so callers must know that the child
    // exists.
    U2B2_CHECK(iter != m_children.end(), "iter != m_children.end()");
    return iter->second;
}

U2B2_CONFIG* U2B2_CONFIG::get_child(const KSYM_PATH& path) const {
    // An empty path returns this node itself, unlike get_descendant, which returns null for an
    // empty list.
    const U2B2_CONFIG* current = this;
    for (KSYM element : path.m_elements) {
        check_bcm_symbol(element);
        current = current->get_child(BCM_SYMBOL(element));
    }
    return const_cast<U2B2_CONFIG*>(current);
}

// Each name is looked up among the children of the node found before it: {"a", "b"} gives child b
// of child a. A name that is missing at any step fails in get_child.
U2B2_CONFIG* U2B2_CONFIG::get_descendant(std::vector<std::string> names) const {
    if (names.empty()) return nullptr;
    const U2B2_CONFIG* current = this;
    for (const std::string& name : names) {
        U2B2_CHECK(current != nullptr, "current");
        current = current->get_child(BCM_SYMBOL(name));
    }
    return const_cast<U2B2_CONFIG*>(current);
}

// Looks at direct children only and appends to out without clearing it.
void U2B2_CONFIG::get_children_by_type(BCM_SYMBOL type, std::vector<U2B2_CONFIG*>& out) const {
    for (const auto& [name, child] : m_children) {
        if (child->m_type == type) out.push_back(child);
    }
}

void U2B2_CONFIG::get_children_by_instance_type(BCM_SYMBOL type, std::vector<U2B2_CONFIG*>& out) const {
    if (m_dbcm_device == nullptr) return;
    for (const auto& [name, child] : m_children) {
        // The type compared is that of the device instance, not the child's own m_type. Children
        // for which the device returns no instance are passed over.
        const DBCM_INTENT_INSTANCE* instance = m_dbcm_device->get_intent_instance(child->m_instance_id);
        if (instance != nullptr && instance->get_type() == type) out.push_back(child);
    }
}

U2B2_CONFIG* U2B2_CONFIG::get_top_level_parent() {
    // A node without a parent is its own top level, so the result is never null.
    U2B2_CONFIG* node = this;
    while (node->m_parent != nullptr) node = node->m_parent;
    return node;
}

const U2B2_CONFIG* U2B2_CONFIG::get_top_level_parent() const {
    return const_cast<U2B2_CONFIG*>(this)->get_top_level_parent();
}

// Builds depth-first on an explicit stack: device trees are user-sized. A
// child's instance index and offsets are relative to its parent's branch and
// become absolute here; an offset undefined (-1) on either side stays.
void U2B2_CONFIG::create_hier_config(const DBCM_BRANCH& branch) {
    std::vector<std::pair<U2B2_CONFIG*, DBCM_BRANCH>> stack;
    stack.emplace_back(this, branch);
    std::vector<DBCM_BRANCH> children;
    std::array<std::uint32_t, 1024> checked_names{};  // by id modulo 1024; 0, the null symbol, needs no check
    while (!stack.empty()) {
        // The entry is moved out before the pop because the pushes below may reallocate the stack.
        auto [node, b] = std::move(stack.back());
        stack.pop_back();
        node->m_instance_id = b.get_instance_index();
        // A branch without a tree is a leaf: it keeps the instance id just set and gets no
        // children.
        if (b.m_tree == nullptr) continue;
        children.clear();
        b.m_tree->get_child_branches(b, children);
        auto add_offsets = [](std::vector<std::int32_t>& child, const std::vector<std::int32_t>& parent) {
            for (std::size_t i = 0; i < child.size() && i < parent.size(); ++i) {
                if (child[i] != -1 && parent[i] != -1) child[i] += parent[i];
            }
        };
        for (DBCM_BRANCH& child : children) {
            // Must precede the get_symbol call below, which takes the absolute index. With a
            // parent at 5, a child at 2 becomes 7; likewise an offset of 3 under a parent offset
            // of 10 becomes 13, while -1 under 10 stays -1.
            child.m_node += b.m_node;
            add_offsets(child.m_index_offsets, b.m_index_offsets);
            add_offsets(child.m_sub_offsets, b.m_sub_offsets);
        }
        // Push in reverse so that children are built in the returned order.
        const std::size_t first = stack.size();
        for (DBCM_BRANCH& child_branch : children) {
            const KSYM name = b.m_tree->get_symbol(child_branch.m_node);
            // A symbol's namespace never changes: each name is checked once per call.
            std::uint32_t& checked = checked_names[name.get_id() % checked_names.size()];
            // Ids 5 and 1029 share slot 5. A collision only overwrites the slot and costs a
            // repeated check; it cannot let an unchecked name pass, as the full id is compared.
            if (checked != name.get_id()) {
                check_bcm_symbol(name);
                checked = name.get_id();
            }
            auto* child = new U2B2_CONFIG(node->m_module_type, node->m_type, node->m_dbcm_device);
            // add_child for a new leaf: names usually come in ascending order,
            // so the end is tried first.
            const std::size_t before = node->m_children.size();
            // emplace_hint does not say whether it inserted, so the map's size before and after
            // tells. An unchanged size means that the name was taken and the new node has no owner
            // yet, hence the delete before the failure.
            node->m_children.emplace_hint(node->m_children.end(), BCM_SYMBOL(name), child);
            if (node->m_children.size() == before) {
                delete child;
                U2B2_FAIL("! child_exists(name)");
            }
            child->m_parent = node;
            child->m_netlist_bridge = node->m_netlist_bridge;
            stack.emplace_back(child, std::move(child_branch));
        }
        // Children a, b, c were pushed in that order; reversing just this part of the stack leaves
        // a on top, so a and its subtree are finished before b.
        std::reverse(stack.begin() + static_cast<std::ptrdiff_t>(first), stack.end());
    }
}

// ---------------------------------------------------------------- atoms

void U2B2_CONFIG::remove_atom(unsigned atom_id) {
    // Removing an atom is followed by forget_last_word, as in reset; keep the two together
    // wherever m_atoms loses entries.
    if (m_atoms.erase(atom_id)) forget_last_word();
    U2B2_CFG_DB_MANAGER::get_or_create_instance()->clear_id_to_config(atom_id);
}

void U2B2_CONFIG::add_atom_to_descendants(unsigned atom_id) {
    // The walk starts with this node, so it receives the atom too. Pushing the children in reverse
    // visits them in map order, parents before children.
    std::vector<U2B2_CONFIG*> stack{this};
    while (!stack.empty()) {
        U2B2_CONFIG* node = stack.back();
        stack.pop_back();
        node->add_atom(atom_id);
        for (auto it = node->m_children.rbegin(); it != node->m_children.rend(); ++it) stack.push_back(it->second);
    }
}

// Adds the atoms of this node and all its descendants to out, which is not cleared first. An atom
// held by several nodes appears once.
void U2B2_CONFIG::get_all_atoms(U2B2_ATOM_SET& out) const {
    std::vector<const U2B2_CONFIG*> stack{this};
    while (!stack.empty()) {
        const U2B2_CONFIG* node = stack.back();
        stack.pop_back();
        for (unsigned atom_id : node->m_atoms) out.insert(atom_id);
        for (auto it = node->m_children.rbegin(); it != node->m_children.rend(); ++it) stack.push_back(it->second);
    }
}

// Both the bridge and its atom netlist must be set before atoms can be asked for their type; a
// missing one is a fatal error.
U2B2_NETLIST::ATOM_NETLIST_ABSTRACTION* U2B2_CONFIG::checked_atom_netlist() const {
    const U2B2_NETLIST::ATOM_ROUTE_NETLIST_BRIDGE* bridge = m_netlist_bridge;
    U2B2_CHECK(bridge != nullptr, "bridge != NULL");
    U2B2_NETLIST::ATOM_NETLIST_ABSTRACTION* atom_netlist = bridge->get_atom_netlist();
    U2B2_CHECK(atom_netlist != nullptr, "atom_netlist != NULL");
    return atom_netlist;
}

unsigned U2B2_CONFIG::get_atom_of_type(BASIC_TYPE type) const {
    const U2B2_NETLIST::ATOM_NETLIST_ABSTRACTION* atom_netlist = checked_atom_netlist();
    // The value -1 as unsigned means "no such atom" and is returned when nothing matches, so
    // callers must test for it before using the result as an id.
    unsigned return_id = static_cast<unsigned>(-1);
    for (unsigned atom_id : m_atoms) {
        U2B2_NETLIST::U2B2_AUTO_PTR<U2B2_NETLIST::NODE> node = atom_netlist->get_node(atom_id);
        const BASIC_TYPE atom_type = node->get_basic_type();
        node.release();
        if (atom_type == type) {
            // At most one atom of the type is allowed per node. The loop runs on after a match so
            // that a second one is caught here.
            U2B2_CHECK(return_id == static_cast<unsigned>(-1), "return_id == -1");
            return_id = atom_id;
        }
    }
    return return_id;
}

bool U2B2_CONFIG::has_atom_of_type(BASIC_TYPE type) const {
    const U2B2_NETLIST::ATOM_NETLIST_ABSTRACTION* atom_netlist = checked_atom_netlist();
    for (unsigned atom_id : m_atoms) {
        U2B2_NETLIST::U2B2_AUTO_PTR<U2B2_NETLIST::NODE> node = atom_netlist->get_node(atom_id);
        // Stops at the first match, so unlike get_atom_of_type it accepts several atoms of the
        // same type.
        if (node->get_basic_type() == type) return true;
    }
    return false;
}

// ---------------------------------------------------------------- BLC routing-element ids

void U2B2_CONFIG::add_blc_re_id(int id) {
    m_blc_re_ids.insert(id);
    // Marks the node as used even if the id was already in the set; in this unit only reset turns
    // the flag off again.
    m_is_used = true;
}

void U2B2_CONFIG::add_blc_re_id_to_descendants(int id) {
    std::vector<U2B2_CONFIG*> stack{this};
    while (!stack.empty()) {
        U2B2_CONFIG* node = stack.back();
        stack.pop_back();
        node->add_blc_re_id(id);
        for (auto it = node->m_children.rbegin(); it != node->m_children.rend(); ++it) stack.push_back(it->second);
    }
}

void U2B2_CONFIG::get_all_blc_re_ids(std::unordered_set<int>& out) const {
    std::vector<const U2B2_CONFIG*> stack{this};
    while (!stack.empty()) {
        const U2B2_CONFIG* node = stack.back();
        stack.pop_back();
        out.insert(node->m_blc_re_ids.begin(), node->m_blc_re_ids.end());
        for (auto it = node->m_children.rbegin(); it != node->m_children.rend(); ++it) stack.push_back(it->second);
    }
}

// ---------------------------------------------------------------- property tables

KSYM_PROPERTY_TABLE* U2B2_CONFIG::properties(unsigned atom_id) {
    // The non-const form creates the table on first use, and the node owns it. The const form
    // below cannot create one and fails instead, so readers must ask only for atoms that already
    // have a table.
    if (auto it = m_atom_properties.find(atom_id); it != m_atom_properties.end()) return it->second;
    KSYM_PROPERTY_TABLE* table = KSYM_PROPERTY_TABLE::create();
    m_atom_properties.insert_impl(atom_id, table);
    return table;
}

const KSYM_PROPERTY_TABLE* U2B2_CONFIG::properties(unsigned atom_id) const {
    auto it = m_atom_properties.find(atom_id);
    if (it == m_atom_properties.end()) {
        U2B2_FAIL(ZOLTRA::fmt_sprintf("Could not get property table for atom %u", atom_id));
    }
    return it->second;
}

KSYM_PROPERTY_TABLE* U2B2_CONFIG::properties(const U2B2_LOGICAL_PORT& port) {
    // Same rule as for atoms, with the port as key: created on demand here, fatal when absent in
    // the const form.
    if (auto it = m_port_properties.find(port); it != m_port_properties.end()) return it->second;
    KSYM_PROPERTY_TABLE* table = KSYM_PROPERTY_TABLE::create();
    m_port_properties.insert_impl(port, table);
    return table;
}

const KSYM_PROPERTY_TABLE* U2B2_CONFIG::properties(const U2B2_LOGICAL_PORT& port) const {
    auto it = m_port_properties.find(port);
    if (it == m_port_properties.end()) {
        U2B2_FAIL(ZOLTRA::fmt_sprintf("Could not get property table for (%u,%s,%u)", port.m_atom_id,
                                      port.m_port_id.cname(), static_cast<unsigned>(port.m_port_offset)));
    }
    return it->second;
}

// ---------------------------------------------------------------- netlist pointers

void U2B2_CONFIG::set_netlist_bridge(U2B2_NETLIST::ATOM_ROUTE_NETLIST_BRIDGE* bridge) {
    // Set before the early return so that a leaf is covered; for other nodes the walk below sets
    // it again along with every descendant.
    m_netlist_bridge = bridge;
    if (m_children.empty()) return;  // a leaf (as every new child is): no walk
    std::vector<U2B2_CONFIG*> stack{this};
    while (!stack.empty()) {
        U2B2_CONFIG* node = stack.back();
        stack.pop_back();
        node->m_netlist_bridge = bridge;
        for (auto& [name, child] : node->m_children) stack.push_back(child);
    }
}

void U2B2_CONFIG::set_netlist_abstraction(U2B2_NETLIST::ATOM_NETLIST_ABSTRACTION* abstraction) {
    m_netlist_abstraction = abstraction;
    if (m_children.empty()) return;  // a leaf (as every new child is): no walk
    std::vector<U2B2_CONFIG*> stack{this};
    while (!stack.empty()) {
        U2B2_CONFIG* node = stack.back();
        stack.pop_back();
        node->m_netlist_abstraction = abstraction;
        for (auto& [name, child] : node->m_children) stack.push_back(child);
    }
}

// ---------------------------------------------------------------- locations

void U2B2_CONFIG::set_location(unsigned atom_id, const U2B2_COORD& location) {
    // Uses get_instance, which is checked for null, so a manager must already exist; the
    // destructor, by contrast, goes through get_or_create_instance.
    U2B2_CFG_DB_MANAGER* mgr = U2B2_CFG_DB_MANAGER::get_instance();
    U2B2_CHECK(mgr != nullptr, "mgr != NULL");
    U2B2_CHECK(!location.is_invalid(), "!location.is_invalid()");
    // Stored by atom id alone. Whether the atom belongs to this node is not checked, and any node
    // gives access to the same table.
    mgr->set_location(atom_id, location);
}

U2B2_COORD U2B2_CONFIG::get_location(unsigned atom_id, bool block_origin) const {
    const U2B2_CFG_DB_MANAGER* mgr = U2B2_CFG_DB_MANAGER::get_instance();
    U2B2_CHECK(mgr != nullptr, "mgr != NULL");
    return mgr->get_location(atom_id, block_origin);
}

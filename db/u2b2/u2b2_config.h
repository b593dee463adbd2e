// U2B2_CONFIG: one node of a configuration tree.
//
// Model
// -----
// A configuration tree stands for one configuration-block instance of the
// device configuration model (platform/dbcm) and its sub-blocks, as the
// translators see them. A translator module's configuration creator builds a
// root per block instance, grows the subtree from the model's branch
// (create_hier_config), registers the root by name in a layer store
// (U2B2_CFG_DB) and groups placed atoms into the nodes (add_atom).
//
// A node holds:
// - its module type (the creating module's block type) and its own BCM type;
// - its children by name symbol, ascending by symbol id (owned), and a
//   parent link (not owned);
// - the intent instance it stands for (m_instance_id, -1 for none) and the
//   device it belongs to (not owned);
// - its atoms, a sparse set of 64-bit words keyed by id / 64 (a word that
//   becomes zero is erased), and the BLC routing-element ids it owns;
// - its own property table and one per atom and per logical port (owned;
//   the per-key tables are KTL_HASH_LITE maps that allocate nothing until
//   their first insertion);
// - the netlist abstraction, the netlist bridge, the routing and a block
//   walker of the translation (none owned).
//
// The process-wide manager (U2B2_CFG_DB_MANAGER) keeps the reverse map atom
// -> node: add_atom writes the atom's entry, remove_atom and the destructor
// clear it; the destructor also clears the node's BLC routing-element ids
// there. A root is destroyed by its layer store; a child only by its
// parent's destructor.
//
// Usage
// -----
//     auto* root = new U2B2_CONFIG(module_type, block_type, device);
//     root->create_hier_config(device->get_tree()->get_branch(instance_id));
//     U2B2_CFG_DB_MANAGER::get_or_create_instance()->get_or_create(0)->add_config(name, root, false);
//     root->add_atom(atom_id);                        // the manager maps atom_id to root
//     KSYM_PROPERTY_TABLE* t = root->properties(atom_id);
//
// Threads: nothing here locks. One subtree is changed by one thread at a
// time; different nodes may be filled in parallel only with different atoms.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

#include "db/u2b2/u2b2_cfg_db_manager.h"
#include "ktl/ktl_hash_lite_sys.h"
#include "ktl/ktl_int_set.h"
#include "platform/dbcm/dbcm_device.h"
#include "platform/ksym/ksym.h"
#include "platform/ksym/ksym_path.h"
#include "platform/ksym/ksym_property_table.h"
#include "platform/u2b2/u2b2_port_map_db.h"
#include "suite/u2b2/u2b2_netlist.h"

class CDB_RE_ROUTING;
class U2B2_BLC_WALKER;

class U2B2_CONFIG {
  public:
    using BCM_SYMBOL = KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>;
    using BASIC_TYPE = KSYM_SCOPED_SYMBOL<CDB_ATOM_BASIC_TYPE_NAMESPACE>;
    using CHILDREN = std::map<BCM_SYMBOL, U2B2_CONFIG*>;
    using ATOM_PROPERTIES = KTL_HASH_LITE<unsigned, KSYM_PROPERTY_TABLE*, KTL_OPS<unsigned, void>>;
    using PORT_PROPERTIES = KTL_HASH_LITE<U2B2_LOGICAL_PORT, KSYM_PROPERTY_TABLE*, U2B2_LOGICAL_PORT_OPS>;

    U2B2_CONFIG();
    U2B2_CONFIG(BCM_SYMBOL module_type, BCM_SYMBOL type, const DBCM_DEVICE* device);
    virtual ~U2B2_CONFIG();
    U2B2_CONFIG(const U2B2_CONFIG&) = delete;
    U2B2_CONFIG& operator=(const U2B2_CONFIG&) = delete;

    // Empties what a translation run filled in over the whole subtree (atoms,
    // ids, per-atom and per-port tables, used flag, routing and netlist
    // pointers); keeps the tree, the own table and the manager's maps.
    virtual void reset();

    // ---- tree
    void add_child(BCM_SYMBOL name, U2B2_CONFIG* child);
    bool child_exists(BCM_SYMBOL name) const { return m_children.find(name) != m_children.end(); }
    U2B2_CONFIG* get_child(BCM_SYMBOL name) const;
    // The node at `path` below this one (this node for an empty path).
    U2B2_CONFIG* get_child(const KSYM_PATH& path) const;
    // The node at the names below this one; null for an empty list.
    U2B2_CONFIG* get_descendant(std::vector<std::string> names) const;
    void get_children_by_type(BCM_SYMBOL type, std::vector<U2B2_CONFIG*>& out) const;
    void get_children_by_instance_type(BCM_SYMBOL type, std::vector<U2B2_CONFIG*>& out) const;
    U2B2_CONFIG* get_top_level_parent();
    const U2B2_CONFIG* get_top_level_parent() const;
    // Builds the subtree of `branch` below this node (see u2b2_config.cpp).
    void create_hier_config(const DBCM_BRANCH& branch);
    const CHILDREN& get_children() const { return m_children; }
    U2B2_CONFIG* get_parent() const { return m_parent; }

    // ---- atoms
    // Inline: creators group atoms by the million.
    void add_atom(unsigned atom_id) {
        if ((atom_id >> 6) != m_last_word_key) [[unlikely]] {
            m_last_word = &m_atoms.insert_word(atom_id);
            m_last_word_key = atom_id >> 6;
        }
        *m_last_word |= U2B2_ATOM_SET::bit_of(atom_id);
        U2B2_CFG_DB_MANAGER::get_or_create_instance()->set_config(atom_id, this);
        m_is_used = true;
    }
    void remove_atom(unsigned atom_id);
    // add_atom on this node, then on every descendant in pre-order.
    void add_atom_to_descendants(unsigned atom_id);
    bool has_atom(unsigned atom_id) const { return m_atoms.contains(atom_id); }
    void get_all_atoms(U2B2_ATOM_SET& out) const;
    // The one atom of this node (not its descendants) of basic type `type`;
    // all ones when none.
    unsigned get_atom_of_type(BASIC_TYPE type) const;
    bool has_atom_of_type(BASIC_TYPE type) const;
    const U2B2_ATOM_SET& get_atoms() const { return m_atoms; }

    // ---- BLC routing-element ids (the manager's map is the caller's)
    void add_blc_re_id(int id);
    // Gives the node the mark of having content that add_atom and
    // add_blc_re_id give, without recording an atom or an id.
    void mark_used() { m_is_used = true; }
    void add_blc_re_id_to_descendants(int id);
    bool has_blc_re_id(int id) const { return m_blc_re_ids.find(id) != m_blc_re_ids.end(); }
    void get_all_blc_re_ids(std::unordered_set<int>& out) const;
    const std::unordered_set<int>& get_blc_re_ids() const { return m_blc_re_ids; }

    // ---- property tables
    KSYM_PROPERTY_TABLE* properties(unsigned atom_id);
    const KSYM_PROPERTY_TABLE* properties(unsigned atom_id) const;
    bool has_properties(unsigned atom_id) const { return m_atom_properties.find(atom_id) != m_atom_properties.end(); }
    KSYM_PROPERTY_TABLE* properties(const U2B2_LOGICAL_PORT& port);
    const KSYM_PROPERTY_TABLE* properties(const U2B2_LOGICAL_PORT& port) const;
    bool has_properties(const U2B2_LOGICAL_PORT& port) const {
        return m_port_properties.find(port) != m_port_properties.end();
    }
    // The node's own property table, made at its first use: most nodes of a
    // built tree never get a property, and the tree is built node by node.
    KSYM_PROPERTY_TABLE* get_properties() const {
        KSYM_PROPERTY_TABLE* table = m_properties.load(std::memory_order_acquire);
        return table != nullptr ? table : make_properties();
    }
    const ATOM_PROPERTIES& get_atom_properties() const { return m_atom_properties; }
    const PORT_PROPERTIES& get_port_properties() const { return m_port_properties; }

    // ---- netlist pointers (set over the whole subtree)
    void set_netlist_bridge(U2B2_NETLIST::ATOM_ROUTE_NETLIST_BRIDGE* bridge);
    U2B2_NETLIST::ATOM_ROUTE_NETLIST_BRIDGE* get_netlist_bridge() const { return m_netlist_bridge; }
    void set_netlist_abstraction(U2B2_NETLIST::ATOM_NETLIST_ABSTRACTION* abstraction);
    U2B2_NETLIST::ATOM_NETLIST_ABSTRACTION* get_netlist_abstraction() const { return m_netlist_abstraction; }

    // ---- locations, forwarded to the manager
    void set_location(unsigned atom_id, const U2B2_COORD& location);
    U2B2_COORD get_location(unsigned atom_id, bool block_origin) const;

    // ---- members other units read and write
    BCM_SYMBOL get_module_type() const { return m_module_type; }
    BCM_SYMBOL get_type() const { return m_type; }
    std::int32_t get_instance_id() const { return m_instance_id; }
    void set_instance_id(std::int32_t id) { m_instance_id = id; }
    const DBCM_DEVICE* get_dbcm_device() const { return m_dbcm_device; }
    bool is_used() const { return m_is_used; }
    const CDB_RE_ROUTING* get_routing() const { return m_routing; }
    void set_routing(const CDB_RE_ROUTING* routing) { m_routing = routing; }
    U2B2_BLC_WALKER* get_blc_walker() const { return m_blc_walker; }
    void set_blc_walker(U2B2_BLC_WALKER* walker) { m_blc_walker = walker; }

  private:
    // Clears what a node starts without (its property table comes at its first use).
    void initialize() { m_reserved = nullptr; }
    KSYM_PROPERTY_TABLE* make_properties() const;
    // The abstraction the type queries read; checks both pointers.
    U2B2_NETLIST::ATOM_NETLIST_ABSTRACTION* checked_atom_netlist() const;

    BCM_SYMBOL m_module_type;
    BCM_SYMBOL m_type;
    mutable std::atomic<KSYM_PROPERTY_TABLE*> m_properties{nullptr};
    CHILDREN m_children;
    U2B2_CONFIG* m_parent = nullptr;
    std::int32_t m_instance_id = -1;
    const DBCM_DEVICE* m_dbcm_device = nullptr;
    bool m_is_used = false;
    U2B2_ATOM_SET m_atoms;
    // The word of m_atoms that add_atom set a bit of last (atoms come in runs
    // of neighbouring ids) and its word index; a key no atom has after every
    // erase from m_atoms (forget_last_word).
    void forget_last_word() {
        m_last_word = nullptr;
        m_last_word_key = ~0u;
    }
    unsigned long long* m_last_word = nullptr;
    unsigned m_last_word_key = ~0u;
    std::unordered_set<int> m_blc_re_ids;
    ATOM_PROPERTIES m_atom_properties;
    PORT_PROPERTIES m_port_properties;
    U2B2_NETLIST::ATOM_NETLIST_ABSTRACTION* m_netlist_abstraction = nullptr;
    U2B2_NETLIST::ATOM_ROUTE_NETLIST_BRIDGE* m_netlist_bridge = nullptr;
    const CDB_RE_ROUTING* m_routing = nullptr;
    U2B2_BLC_WALKER* m_blc_walker = nullptr;
    void* m_reserved = nullptr;  // cleared by initialize; read by nothing yet
};

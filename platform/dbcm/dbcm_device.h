// The device configuration model: the tree of configuration-block instances
// of a device, the intent (block type) each instance realises, and the
// handles by which settings are addressed.
//
// Model
// -----
// A DBCM_TREE holds the device's block instances as nodes numbered from 0 in
// build order; node k is intent instance k of the device. Each node has a
// type, a name symbol (which becomes the configuration's name) and two lists
// of index offsets (-1: undefined). A DBCM_BRANCH is a node seen from its
// parent: its node number and offsets are relative to the parent's, so that
// a walk that adds the parent's values to a child's (U2B2_CONFIG's
// create_hier_config) gets the child's own. A branch of a leaf has no tree.
// The root branches (get_branch) carry absolute values.
//
// Each instance realises the intent of its type: the type's attribute
// definitions. The tree, the intent instances, the intents and their
// definitions are plain members of the device; a DBCM_DEVICE_BUILDER fills
// them (tests and benchmarks make devices so). A chip (dbcm_chip.h) holds
// the settings of one device's instances.
//
// A built device also has intent tables (dbcm_intent.h): every intent by
// its type's name, each with its attributes and its child intents (the
// intents of its sub-blocks, which form no cycle). write_to_pdb and
// read_from_pdb store a device's tree and intents in a persistence archive;
// the devices read stay until the process exits.
//
//     DBCM_DEVICE_BUILDER b;
//     int lab = b.add_node(-1, lab_type, lab_name);           // a root
//     b.add_node(lab, cell_type, cell_name, {0, 1}, {-1});    // its child
//     std::unique_ptr<DBCM_DEVICE> device = b.build();
//     DBCM_BRANCH root = device->get_tree()->get_branch(lab);
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "ktl/ktl_dense_hash.h"
#include "ktl/ktl_fwd.h"
#include "platform/ksym/ksym.h"

class DBCM_ATTRIBUTE;
class DBCM_INTENT;
class DBCM_TREE;
struct DBCM_INTENT_TABLES;
struct DBCM_SYMBOL_TEXT_OPS;
// The intent tables (platform/dbcm/dbcm_intent.h): the device's intents by
// name, an intent's attributes by name and its child intents by the name of
// the sub-block that realises them.
using DBCM_INTENT_TABLE = KTL_HASH_LITE<KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>, const DBCM_INTENT*, DBCM_SYMBOL_TEXT_OPS>;
using DBCM_ATTRIBUTE_TABLE = KTL_HASH_LITE<KSYM, const DBCM_ATTRIBUTE*, DBCM_SYMBOL_TEXT_OPS>;
using DBCM_CHILD_INTENT_TABLE = KTL_HASH_LITE<KSYM, const DBCM_INTENT*, DBCM_SYMBOL_TEXT_OPS>;
class DYGR_DIE_INFO;
class DYGR_ROUTE_INFO;

struct DBCM_BRANCH {
    const DBCM_TREE* m_tree = nullptr;  // null at a leaf
    std::int32_t m_node = -1;           // node number: the instance index
    std::vector<std::int32_t> m_index_offsets;
    std::vector<std::int32_t> m_sub_offsets;
    std::uint32_t m_flags = 0;

    std::int32_t get_instance_index() const { return m_node; }
};

class DBCM_TREE {
  public:
    static constexpr std::int32_t INVALID = -1;

    std::int32_t size() const { return static_cast<std::int32_t>(m_nodes.size()); }
    // Type and name symbol of node `node`; null symbols outside the tree.
    // (Inline: a reader asks them of every block.)
    KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> get_type(std::int32_t node) const {
        return contains(node) ? m_nodes[static_cast<std::size_t>(node)].m_type : KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>();
    }
    KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> get_symbol(std::int32_t node) const {
        return contains(node) ? m_nodes[static_cast<std::size_t>(node)].m_symbol : KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>();
    }
    // The branch of node `node` with absolute values (a leaf has no tree);
    // a node outside the tree gives the empty branch (node -1).
    DBCM_BRANCH get_branch(std::int32_t node) const;
    // Appends the branches of the children of `branch`'s node in build
    // order, each relative to `branch`; nothing for a branch outside the
    // tree or whose offsets are not the node's own.
    void get_child_branches(const DBCM_BRANCH& branch, std::vector<DBCM_BRANCH>& children) const;
    // The child of `node` named `name`; INVALID when none.
    std::int32_t get_child(std::int32_t node, KSYM name) const;
    // Appends the top-level instances (the children of node 0) in build order.
    void get_children(std::vector<std::int32_t>& ids) const;
    // Appends the names of the instance's path: node 0's first when
    // `with_root` is set, then each level below it down to the node. A level
    // without a name adds nothing; a node outside the tree adds nothing.
    void get_path(std::int32_t node, bool with_root, std::vector<KSYM>& path) const;
    std::int32_t get_parent(std::int32_t node) const {
        return contains(node) ? m_nodes[static_cast<std::size_t>(node)].m_parent : INVALID;
    }
    // The children of `node` in build order; empty outside the tree.
    const std::vector<std::int32_t>& get_child_ids(std::int32_t node) const;

  private:
    friend class DBCM_DEVICE_BUILDER;
    friend class DBCM_DEVICE_STORE;
    struct NODE {
        KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> m_type;
        KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> m_symbol;
        std::int32_t m_parent = INVALID;
        std::vector<std::int32_t> m_children;
        std::vector<std::int32_t> m_index_offsets;  // absolute
        std::vector<std::int32_t> m_sub_offsets;    // absolute
    };
    bool contains(std::int32_t node) const { return node >= 0 && node < size(); }
    DBCM_BRANCH branch_of(std::int32_t node, std::int32_t relative_to) const;

    std::vector<NODE> m_nodes;
    // (node, name id) -> child for nodes with many children (made by build),
    // so that a top-level block is found at once among thousands; one flat
    // table, so that a lookup reads one slot rather than a bucket and a node.
    KTL::DENSE_HASH<std::uint64_t, std::int32_t> m_wide_children;
};

// An attribute of an intent: custom (a symbol out of ordered legal values,
// with a default) or direct (a bit vector of a fixed width).
struct DBCM_ATTRIBUTE_DEFINITION {
    bool m_is_custom = true;
    std::vector<KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>> m_legal_values;  // custom, in order
    KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> m_default;                    // custom
    std::uint32_t m_width = 0;                                      // direct, in bits
    // The attribute's type symbol (a procedural attribute's is PROCEDURAL);
    // null unless the builder set one.
    KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> m_type;

    bool is_custom() const { return m_is_custom; }
    KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> get_type() const { return m_type; }
    KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> get_default() const { return m_default; }
    bool is_direct() const { return !m_is_custom; }
    std::uint32_t get_width() const { return m_width; }
    // Whether the attribute takes `value` as its symbol (custom attributes only).
    bool accepts(KSYM value) const;
};

// A block type of the device with its attribute definitions by name.
class DBCM_INTENT {
  public:
    KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> get_type() const { return m_type; }
    // The definition of attribute `name`; null when the intent has none.
    const DBCM_ATTRIBUTE_DEFINITION* get_attribute_definition(KSYM name) const;
    const std::map<KSYM, DBCM_ATTRIBUTE_DEFINITION>& get_attribute_definitions() const { return m_attributes; }
    // Whether the intent has a custom attribute `name`.
    bool is_valid_attribute(KSYM name) const {
        const DBCM_ATTRIBUTE_DEFINITION* def = get_attribute_definition(name);
        return def != nullptr && def->is_custom();
    }
    // Whether the custom attribute `name` takes `value`.
    bool accepts(KSYM name, KSYM value) const {
        const DBCM_ATTRIBUTE_DEFINITION* def = get_attribute_definition(name);
        return def != nullptr && def->accepts(value);
    }
    // The block type's classification (TIMING_MOLECULE for a timing
    // molecule); null unless the builder set one.
    KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> get_classification() const { return m_classification; }
    // The intent's attributes (one per definition) and child intents, by
    // name; empty before the device is built.
    const DBCM_ATTRIBUTE_TABLE& get_attribute_table() const;
    const DBCM_CHILD_INTENT_TABLE& get_child_intent_table() const;
    // The names of the block type's top-level ports of direction `direction`
    // (1 input, 2 output, 3 bidirectional) in the order given to the builder;
    // empty for a direction without ports. Not stored by write_to_pdb.
    const std::vector<std::string>& get_top_level_port_names(int direction) const;

  private:
    friend class DBCM_DEVICE_BUILDER;
    friend class DBCM_DEVICE_STORE;
    KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> m_type;
    KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> m_classification;
    std::map<int, std::vector<std::string>> m_top_level_ports;  // by direction
    std::map<KSYM, DBCM_ATTRIBUTE_DEFINITION> m_attributes;
    // (sub-block name, child intent type) in the order given to the builder.
    std::vector<std::pair<KSYM, KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>>> m_child_types;
    std::shared_ptr<const DBCM_INTENT_TABLES> m_tables;  // made by build
    // The definitions in m_attributes' order, made by build with m_tables:
    // one block to search where the tree would be walked node by node.
    std::vector<std::pair<KSYM, const DBCM_ATTRIBUTE_DEFINITION*>> m_attribute_index;
};

// One block instance of the device: its intent's type, its name and the
// intent (every type of the tree has one, maybe without attributes).
class DBCM_INTENT_INSTANCE {
  public:
    KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> get_type() const { return m_type; }
    KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> get_name() const { return m_name; }
    std::int32_t get_id() const { return m_id; }
    const DBCM_INTENT* get_intent() const { return m_intent; }
    const DBCM_ATTRIBUTE_DEFINITION* get_attribute_definition(KSYM name) const {
        return m_intent != nullptr ? m_intent->get_attribute_definition(name) : nullptr;
    }

  private:
    friend class DBCM_DEVICE_BUILDER;
    KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> m_type;
    KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> m_name;
    std::int32_t m_id = DBCM_TREE::INVALID;
    const DBCM_INTENT* m_intent = nullptr;
};

class DBCM_DEVICE {
  public:
    // The configuration model's name of configuration port `port_id`.
    std::string get_port_name(std::uint64_t port_id) const { return "IHC_PORT_" + std::to_string(port_id); }

    // The device's tree; never null.
    const DBCM_TREE* get_tree() const { return &m_tree; }
    // The intent instance of `instance_id`; null outside the device.
    const DBCM_INTENT_INSTANCE* get_intent_instance(std::int32_t instance_id) const;
    std::int32_t get_num_instances() const { return static_cast<std::int32_t>(m_instances.size()); }
    // The instance placed at atom location `location` (a placement gid);
    // DBCM_TREE::INVALID (all ones) when none.
    std::int32_t get_instance_id_at(std::uint32_t location) const;
    // The instance of the configuration tree at tile (x, y) and sub-location
    // z; DBCM_TREE::INVALID when none.
    std::int32_t get_instance_id_at(std::int32_t x, std::int32_t y, std::int32_t z) const;
    const DBCM_INTENT_INSTANCE* get_intent_instance_at(std::uint32_t location) const {
        return get_intent_instance(get_instance_id_at(location));
    }
    // The setting handle of (instance id, name): passed unchanged to the
    // port-map database.
    static std::int64_t get_setting_handle(std::int32_t instance_id, KSYM name) {
        return static_cast<std::int64_t>((static_cast<std::uint64_t>(static_cast<std::uint32_t>(instance_id)) << 32) |
                                         name.get_id());
    }

    // The top-level configuration blocks: the children of the tree's node 0,
    // in build order.
    const std::vector<std::int32_t>& get_top_level_block_ids() const { return m_top_level_blocks; }
    // Whether the top-level block named `name` is left out of the routing
    // translation's per-block walks (none unless the builder excluded it).
    bool is_excluded_top_level_block(KSYM name) const { return m_excluded_blocks.count(name) != 0; }
    // Whether block port `port_id` is itself the port of a reconfiguration
    // (RPI) mux (none unless the builder said so).
    bool is_rpi_port(std::int64_t port_id) const { return m_rpi_ports.count(port_id) != 0; }
    // The routing-graph emulator's name of the top-level block whose path
    // (without its leading "/") is `name`: the name itself unless the
    // builder set another.
    std::string get_emulator_block_name(KSYM name) const;
    // The instance's path from the tree's node 0: "/" then each name below
    // node 0 joined by `separator` ("/" for node 0 itself, "" outside the tree).
    std::string get_path_str(std::int32_t instance_id, char separator) const;
    // The instance at hierarchy path `path` ("/a/b" as get_path_str writes
    // it, the root left out, empty segments skipped); DBCM_TREE::INVALID
    // when a name is no child. Creates no symbol, so concurrent callers are
    // safe.
    std::int32_t get_instance_id(const std::string& path) const;

    // The block port id of port `port_name` of instance `instance_id`: the
    // target that port maps record (the same number as the setting handle).
    std::int64_t get_port_id(std::int32_t instance_id, KSYM port_name) const {
        return get_setting_handle(instance_id, port_name);
    }

    // The (x, y, z) at which the instance named `name` is placed
    // (place_instance_at); false, outputs untouched, when none is.
    bool get_instance_location(KSYM name, std::int32_t* x, std::int32_t* y, std::int32_t* z) const;
    // The configuration-model intent version of instance `instance_id`
    // ("" when none was given).
    const std::string& get_intent_version(std::int32_t instance_id) const;
    // Whether the instance named `name` is one the device realises (every
    // name unless the builder said otherwise).
    bool is_valid_instance(KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> name) const {
        return m_invalid_instances.count(name.get_symbol()) == 0;
    }

    // The device's intents by their type's name (every intent of the device,
    // each once); empty before the device is built.
    const DBCM_INTENT_TABLE& get_intent_table() const;

    // The stored form (platform/dbcm/dbcm_store.cpp): the tree, the intents
    // with their attribute definitions and child intents. Placements,
    // versions and the builder's top-level block settings are not stored.
    // Writing failures are the persistence service's (VELMORA_EXCEPTION).
    void write_to_pdb(const std::string& path) const;
    // Reads a device written by write_to_pdb. A missing, damaged or foreign
    // file (child intents in a cycle included) answers null; unless `quiet`
    // the persistence error is posted first. A device read stays until the
    // process exits; a file read again with the bytes of one of the last few
    // devices read answers that device.
    static const DBCM_DEVICE* read_from_pdb(const std::string& path, bool quiet);

  private:
    friend class DBCM_DEVICE_BUILDER;
    friend class DBCM_DEVICE_STORE;
    std::shared_ptr<const DBCM_INTENT_TABLE> m_intent_table;  // made by build
    std::map<std::int32_t, std::string> m_intent_versions;
    DBCM_TREE m_tree;
    std::vector<std::int32_t> m_top_level_blocks;
    std::unordered_set<KSYM> m_excluded_blocks;
    std::unordered_set<KSYM> m_invalid_instances;
    std::unordered_set<std::int64_t> m_rpi_ports;
    std::unordered_map<KSYM, std::string> m_emulator_block_names;
    std::vector<DBCM_INTENT_INSTANCE> m_instances;  // by instance id (tree node)
    std::map<KSYM, DBCM_INTENT> m_intents;          // by type
    std::map<std::uint32_t, std::int32_t> m_placements;
    std::map<std::tuple<std::int32_t, std::int32_t, std::int32_t>, std::int32_t> m_xyz_placements;
    // Made by build: the first (x, y, z) in m_xyz_placements of each instance name.
    std::unordered_map<KSYM, std::tuple<std::int32_t, std::int32_t, std::int32_t>> m_xyz_by_name;
};

// Builds a device node by node (parents before children).
class DBCM_DEVICE_BUILDER {
  public:
    DBCM_DEVICE_BUILDER() : m_device(std::make_unique<DBCM_DEVICE>()) {}
    // Adds a node under `parent` (-1: a root) and returns its number. The
    // offsets are the node's own (absolute) values; -1 entries are undefined.
    std::int32_t add_node(std::int32_t parent, KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> type,
                          KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> name, std::vector<std::int32_t> index_offsets = {},
                          std::vector<std::int32_t> sub_offsets = {});
    // Attribute definitions of the intent of `type` (made on first use).
    void add_custom_attribute(KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> type, KSYM name,
                              std::vector<KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>> legal_values,
                              KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> default_value);
    void add_direct_attribute(KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> type, KSYM name, std::uint32_t width);
    // The type symbol of an attribute added before; the classification of a type.
    void set_attribute_type(KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> type, KSYM name,
                            KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> attribute_type);
    void set_classification(KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> type, KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> classification);
    // Makes the intent of `type` (without attributes) when it has none yet.
    void add_intent(KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> type);
    // Gives the intent of `type` the child intent of `child_type` under the
    // sub-block name `name` (any namespace); both intents are made on first
    // use. A later child of the same name replaces the earlier one. Child
    // intents in a cycle are an internal error of build.
    void add_child_intent(KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> type, KSYM name,
                          KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> child_type);
    // Gives the intent of `type` (made on first use) a top-level port of
    // direction `direction` named `name`, after those given before.
    void add_top_level_port(KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> type, int direction, std::string name);
    // Top-level block queries (see DBCM_DEVICE).
    void exclude_top_level_block(KSYM name) { m_device->m_excluded_blocks.insert(name); }
    // The device answers no to is_valid_instance for `name`.
    void set_invalid_instance(KSYM name) { m_device->m_invalid_instances.insert(name); }
    // Block port `port_id` is an RPI mux's port itself.
    void set_rpi_port(std::int64_t port_id) { m_device->m_rpi_ports.insert(port_id); }
    void set_emulator_block_name(KSYM name, const std::string& emulator_name) {
        m_device->m_emulator_block_names[name] = emulator_name;
    }
    // Places instance `instance_id` at atom location `location`.
    void place_instance(std::int32_t instance_id, std::uint32_t location) {
        m_device->m_placements[location] = instance_id;
    }
    // Gives instance `instance_id` the intent version `version`.
    void set_intent_version(std::int32_t instance_id, std::string version) {
        m_device->m_intent_versions[instance_id] = std::move(version);
    }
    // Places instance `instance_id` at tile (x, y), sub-location z.
    void place_instance_at(std::int32_t instance_id, std::int32_t x, std::int32_t y, std::int32_t z) {
        m_device->m_xyz_placements[{x, y, z}] = instance_id;
    }
    // Adds a generated tree below `parent` (-1: a new root named `name`):
    // `depth` levels below the root, `fanout` children per node named "n0",
    // "n1", ... (BCM symbols), every node of type `type`, with offsets
    // {level, position among its siblings}. Returns the root's number.
    std::int32_t add_uniform_tree(KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> type, KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> name,
                                  int fanout, int depth);
    // Generates the top-level blocks of die `die` on an empty builder: one
    // root per two columns by one row of tiles, numbered (and so instance
    // ids) y * ((columns + 1) / 2) + x / 2, named "X<x>Y<y>" after its first
    // tile, each with a uniform subtree of `fanout` and `depth` below it (as
    // add_uniform_tree), every node of type `type`. Every placement block of
    // the die is placed at the root that CUT_DEV_DYGR_DBCM_UTIL's
    // get_top_level_dbcm_instance_id names for it. A die without placement
    // information or a builder that holds nodes is an internal error.
    // Returns the number of roots.
    std::int32_t add_die_top_level_blocks(const DYGR_DIE_INFO& die, KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> type, int fanout,
                                          int depth);
    // Generates the routing-mux blocks of a routing graph on an empty
    // builder, named as the routing-graph emulator's generated multiplexer
    // configurations name them once '.', '[', ']' and '$' are spelled out
    // ("_dot_", "_br", "_rb", "_dolsgn_"; see DYGR_KDL::MODEL::get_mux_config):
    //   node 0 "chip" (type chip_t), under it one top-level block
    //   "X<x>Y<y>" (type rt_tile_block) per tile holding routing elements;
    //   in a block, per wire kind "sb_dolsgn_<kind, lower case>" (type
    //   rt_sb, a container with powerdown_mode), per wire of that kind
    //   "wire_br<index>_rb_dot_mux" (type rt_wire_mux, or rt_wire_mux2 with
    //   two stages "st_br0_rb" and "st_br1_rb" of type rt_stage_mux for an
    //   index i with i % 8 == 2), and per clock mux "ck_dolsgn_<index>" (type rt_ck_mux).
    // Multiplexers take sel MUX_DIS (default) or MUX0_ .. MUX31_ (the clock
    // muxes CLKIN0 .. CLKIN31), powerdown_mode TRUE / FALSE and powermode_dc
    // POWERDOWN / POWERUP. Returns the number of top-level blocks.
    std::int32_t add_generated_routing_mux_blocks(const DYGR_ROUTE_INFO& route_info);
    // Whether the child intents given so far form a cycle.
    bool has_child_intent_cycle() const;
    // The device, with its intent tables; the builder is empty afterwards.
    std::unique_ptr<DBCM_DEVICE> build();

  private:
    // Adds `depth` uniform levels below `root`, level by level.
    void add_uniform_levels(std::int32_t root, KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> type, int fanout, int depth);

    std::unique_ptr<DBCM_DEVICE> m_device;
};

// Queries of the configuration model over a device.
struct DBCM {
    // Whether the intent version of instance `instance_id` of `device`
    // matches `pattern` (an ECMAScript regular expression) as a whole. A
    // null device or a bad pattern matches nothing.
    static bool intent_version_matches(const DBCM_DEVICE* device, std::int32_t instance_id, const std::string& pattern);
};

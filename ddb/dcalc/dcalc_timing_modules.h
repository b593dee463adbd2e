// The common block timing model: the corner-independent part of the timing
// model of one device block type.
//
// Model
// -----
// DCALC_TIMING_MODULES owns
// - the modules (DCALC_TIMING_BLOCK_INFO, keyed by the string id of their
//   name): the block types the block is made of. A module has pins (numbered
//   by creation order: the pin's ordinal), sub-instances of other modules
//   (numbered by addition order), its internal timing edges
//   (DCALC_TIMING_EDGE_MANAGER: one edge per distinct source pin, destination
//   pin, unateness and timing type) and its modes (DCALC_TIMING_ARCS);
// - the flattened hierarchy: one DCALC_TIMING_BLOCK_INSTANCE per instance,
//   created by create_block from the top module in depth-first pre-order. The
//   children of an instance have consecutive ids from m_first_child in
//   sub-instance ordinal order; its pin instances (DCALC_TIMING_PIN_HANDLE)
//   consecutive port ids from m_first_pin in pin ordinal order;
// - two name tables: m_string_database (module, pin and sub-instance names:
//   their ids are the module, pin and sub-instance ids) and
//   m_instance_name_db (full instance names: the id of an instance's name is
//   its instance id);
// - the full graph over the pin instances (node id = port id), the observable
//   ports, the block-type traits and a few identifying texts.
// Full names join their parts with a single "/", unescaped: a full pin-instance
// name is the full instance name, "/" and the pin name, and since both may
// hold "/" a name is resolved by trying its "/" from the right.
//
// Invariants: a module instantiates no module that (through others)
// instantiates it again: create_block stops with an internal error naming
// the module met again. Once post-processed the model is read-only and its
// const lookups may run on any number of threads; lookups of known names
// allocate nothing.
//
// Usage
// -----
//     DCALC_TIMING_MODULES model("lab", "rel", family, "key");
//     DCALC_TIMING_BLOCK_INFO* cell = model.create_module("cell");
//     DCALC_TIMING_PIN_ID a(cell->create_str_id("a")), z(cell->create_str_id("z"));
//     cell->create_pin(a, DCALC_PIN_TYPE_INPUT, true);
//     cell->create_pin(z, DCALC_PIN_TYPE_OUTPUT, true);
//     cell->add_edge({{}, a}, {{}, z}, CDB_POS_UNATE, DCALC_TIMING_TYPE_COMBINATIONAL, false);
//     DCALC_TIMING_BLOCK_INFO* top = model.create_module("top");
//     top->add_instance(cell, DCALC_TIMING_SUBINSTANCE_ID(top->create_str_id("u1")));
//     model.expand_hierarchy(top, "top");               // instances "top", "top/u1"
//     DCALC_PORT_ID p = model.get_pin_inst_id("top/u1/z");
#pragma once

#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ddb/dcalc/dcalc_bcm_type_traits.h"
#include "ddb/dcalc/dcalc_fwd.h"
#include "ddb/dcalc/dcalc_timing_arcs.h"
#include "ddb/dcalc/dcalc_timing_ids.h"
#include "kgl/kgl_adjacency_list.h"
#include "kgl/kgl_null_data.h"
#include "ktl/ktl_hash_lite_sys.h"
#include "ktl/ktl_hash_set_lite.h"
#include "platform/dev/dev_fwd.h"
#include "platform/pdb/pdb_fwd.h"
#include "tsm/tdb/tdb_delay_types.h"

class DCALC_NETLIST_PARSER;
class DCALC_TIMING_MODULES;
class DCALC_TIMING_BLOCK_INFO;

// The invalid timing type (-1 in the 8 bits of an edge).
inline constexpr DCALC_TIMING_TYPE_ENUM DCALC_TIMING_TYPE_UNKNOWN = static_cast<DCALC_TIMING_TYPE_ENUM>(0xFF);

// One pin of a module.
struct DCALC_TIMING_PIN_INFO {
    DCALC_TIMING_PIN_ID m_id;
    DCALC_PIN_TYPE_ENUM m_pin_type = DCALC_PIN_TYPE_ILLEGAL;
    bool m_liberty_pin : 1 = false;   // comes from a Liberty cell
    bool m_driver_pin : 1 = false;    // drives a signal (set by the module's edges)
    bool m_receiver_pin : 1 = false;  // receives a signal (set by the module's edges)

    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<DCALC_TIMING_PIN_INFO> s_thunk;
};

// What a timing edge is: unateness and timing type.
struct DCALC_TIMING_EDGE_INFO {
    std::int8_t m_unateness = CDB_POS_UNATE;  // a CDB_UNATENESS_ENUM
    DCALC_TIMING_TYPE_ENUM m_timing_type = DCALC_TIMING_TYPE_UNKNOWN;
    bool m_allow_half_unate = false;  // set when any addition of the edge asked for it

    // The attribute text of the edge in a DOT dump: " [color=blue]", ...
    const char* get_dot_string() const;

    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_ANY_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<DCALC_TIMING_EDGE_INFO> s_thunk;
};

// An edge of the full graph: the instance whose module holds the edge and the
// edge's id in that module (-1, -1: a wire edge between two pins of one net).
struct DCALC_TIMING_EDGE_RELATIVE_HANDLE {
    DCALC_INSTANCE_ID m_instance;
    DCALC_TIMING_EDGE_ID m_edge_id = -1;

    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_ANY_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<DCALC_TIMING_EDGE_RELATIVE_HANDLE> s_thunk;
};

// The timing edges of one module: a directed graph over the module's pins and
// its sub-instances' pins, one edge per distinct key.
class DCALC_TIMING_EDGE_MANAGER {
  public:
    // (destination pin, destination sub-instance, source pin, source
    // sub-instance, unateness, timing type).
    struct DCALC_EDGE_KEY {
        std::int32_t m_d[6] = {-1, -1, -1, -1, -1, -1};
        bool operator==(const DCALC_EDGE_KEY& other) const;

        void operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment);
        static const PDB_CLASS_THUNK<DCALC_EDGE_KEY> s_thunk;
    };
    struct EDGE_KEY_OPS {
        static std::uint32_t hash(const DCALC_EDGE_KEY& key) noexcept;
        static bool equal(const DCALC_EDGE_KEY& a, const DCALC_EDGE_KEY& b) noexcept { return a == b; }
    };
    struct EDGE_PIN_OPS {
        static std::uint32_t hash(const DCALC_TIMING_EDGE_PIN_ID& pin) noexcept;
        static bool equal(const DCALC_TIMING_EDGE_PIN_ID& a, const DCALC_TIMING_EDGE_PIN_ID& b) noexcept {
            return a.m_parent_inst.get_int_data() == b.m_parent_inst.get_int_data() &&
                   a.m_pin.get_int_data() == b.m_pin.get_int_data();
        }
    };
    using EDGE_GRAPH = KGL::ADJACENCY_LIST<int, DCALC_TIMING_EDGE_PIN_ID, DCALC_TIMING_EDGE_INFO>;

    // The edge of this key, created when new (the destination's node before
    // the source's); `created` tells which.
    DCALC_TIMING_EDGE_ID find_or_add_edge(const DCALC_TIMING_EDGE_PIN_ID& from, const DCALC_TIMING_EDGE_PIN_ID& to,
                                          CDB_UNATENESS_ENUM unateness, DCALC_TIMING_TYPE_ENUM timing_type,
                                          bool allow_half_unate, bool& created);

    bool has_edge_info(DCALC_TIMING_EDGE_ID id) const { return id >= 0 && id < m_edge_graph.get_num_edge_slots(); }
    const DCALC_TIMING_EDGE_INFO& get_edge_info(DCALC_TIMING_EDGE_ID id) const;
    const EDGE_GRAPH& get_edge_graph() const { return m_edge_graph; }
    // The edge graph's node of an edge pin, -1 when the pin has none.
    int find_node(const DCALC_TIMING_EDGE_PIN_ID& pin) const {
        const auto it = m_node_id_lookup.find(pin);
        return it == m_node_id_lookup.end() ? -1 : it->second;
    }
    int get_num_edges() const { return m_edge_graph.get_num_edge_slots(); }

    // "%s -> %s (%s %s)": source, destination, unateness, timing type.
    std::string get_edge_str(const DCALC_TIMING_STRING_DATABASE& strings, DCALC_TIMING_EDGE_ID id) const;

    // The memory report reads the lookup tables, the check of a read model every table.
    friend class DCALC_TIMING_MODULES;
    friend class DCALC_MODEL_VALIDATOR;

    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<DCALC_TIMING_EDGE_MANAGER> s_thunk;

    // The edge of this key, or -1; creates nothing (a builder working on a
    // loaded common model only looks its edges up).
    DCALC_TIMING_EDGE_ID find_edge(const DCALC_TIMING_EDGE_PIN_ID& from, const DCALC_TIMING_EDGE_PIN_ID& to,
                                   CDB_UNATENESS_ENUM unateness, DCALC_TIMING_TYPE_ENUM timing_type) const;

  private:
    DCALC_TIMING_EDGE_INFO& mutable_edge_info(DCALC_TIMING_EDGE_ID id);

    KTL_HASH_LITE<DCALC_EDGE_KEY, int, EDGE_KEY_OPS> m_edge_id_lookup;
    KTL_HASH_LITE<DCALC_TIMING_EDGE_PIN_ID, int, EDGE_PIN_OPS> m_node_id_lookup;
    EDGE_GRAPH m_edge_graph;
};

// One module of the model.
class DCALC_TIMING_BLOCK_INFO {
  public:
    DCALC_TIMING_BLOCK_INFO(DCALC_TIMING_MODULES* modules, DCALC_TIMING_BLOCK_ID id);
    // The module a stored one is read into: no model, id -1.
    DCALC_TIMING_BLOCK_INFO() : m_modules(nullptr) {}
    DCALC_TIMING_BLOCK_INFO(const DCALC_TIMING_BLOCK_INFO&) = delete;
    DCALC_TIMING_BLOCK_INFO& operator=(const DCALC_TIMING_BLOCK_INFO&) = delete;

    DCALC_TIMING_BLOCK_ID get_id() const { return m_id; }
    std::string get_module_name() const;
    const DCALC_TIMING_STRING_DATABASE& get_string_database() const;
    int create_str_id(const std::string& text);
    int get_str_id(std::string_view text) const;
    std::string get_pin_str(const DCALC_TIMING_EDGE_PIN_ID& pin) const;

    // Pins --------------------------------------------------------------
    // Creates a pin; an existing pin keeps its first definition (a conflicting
    // type is a build-time warning).
    void create_pin(DCALC_TIMING_PIN_ID pin, DCALC_PIN_TYPE_ENUM type, bool liberty_pin);
    // Appends the name of every pin, in the pin table's iteration order.
    void get_pins(std::vector<std::string>& names) const;
    // The description of a pin seen from inside the module (internal error when missing).
    const DCALC_TIMING_PIN_INFO* get_pin_info(const DCALC_TIMING_EDGE_PIN_ID& pin) const;
    // The description of one of the module's own pins, null when missing.
    const DCALC_TIMING_PIN_INFO* find_pin(DCALC_TIMING_PIN_ID pin) const;
    // The ordinal of one of the module's own pins, -1 when missing.
    int get_pin_ordinal(DCALC_TIMING_PIN_ID pin) const;
    int get_num_pins() const { return static_cast<int>(m_pins.size()); }
    const std::vector<int>& get_input_pins() const { return m_input_pins; }
    const std::vector<int>& get_output_pins() const { return m_output_pins; }

    // Sub-instances -----------------------------------------------------
    // False, changing nothing, when `sub` is already a sub-instance.
    bool add_instance(DCALC_TIMING_BLOCK_INFO* module, DCALC_TIMING_SUBINSTANCE_ID sub);
    DCALC_TIMING_EDGE_PIN_ID get_edge_pin_id(DCALC_TIMING_SUBINSTANCE_ID sub, DCALC_TIMING_PIN_ID pin) const;
    // The module that owns an edge pin: this one for a pin of its own, else the sub-instance's.
    const DCALC_TIMING_BLOCK_INFO* get_parent_block(const DCALC_TIMING_EDGE_PIN_ID& pin) const;
    int get_num_sub_instances() const { return static_cast<int>(m_sub_instances.size()); }
    const KTL_HASH_LITE<int, std::pair<int, DCALC_TIMING_BLOCK_INFO*>>& get_sub_instances() const {
        return m_sub_instances;
    }
    const KTL_HASH_LITE<int, std::pair<int, DCALC_TIMING_PIN_INFO>>& get_pin_table() const { return m_pins; }

    // Edges --------------------------------------------------------------
    // The edge of this key, created when new; a new edge that is not a wire
    // edge must join two Liberty pins of the module and flags them as driver
    // or receiver by its timing type.
    DCALC_TIMING_EDGE_ID add_edge(const DCALC_TIMING_EDGE_PIN_ID& from, const DCALC_TIMING_EDGE_PIN_ID& to,
                                  CDB_UNATENESS_ENUM unateness, DCALC_TIMING_TYPE_ENUM timing_type,
                                  bool allow_half_unate);
    const DCALC_TIMING_EDGE_MANAGER& get_edge_manager() const { return m_edge_manager; }

    DCALC_TIMING_ARCS& get_timing_arcs() { return m_timing_arcs; }
    const DCALC_TIMING_ARCS& get_timing_arcs() const { return m_timing_arcs; }
    bool is_liberty_module() const { return m_liberty_module; }
    void set_liberty_module(bool liberty) { m_liberty_module = liberty; }

    // MODULE, PIN (INPUT, then OUTPUT), SUBINSTANCE and arc records; `marker`
    // (null for none) is a second field of the MODULE record.
    void dump_description(DCALC_NETLIST_PARSER& parser, const char* marker) const;

    // The memory report reads the containers, the check of a read model every table.
    friend class DCALC_TIMING_MODULES;
    friend class DCALC_MODEL_VALIDATOR;

    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<DCALC_TIMING_BLOCK_INFO> s_thunk;

  private:
    DCALC_TIMING_MODULES* m_modules;
    KTL_HASH_LITE<int, std::pair<int, DCALC_TIMING_BLOCK_INFO*>> m_sub_instances;
    KTL_HASH_LITE<std::string, std::set<int>> m_attribute_to_sub_module_set;
    DCALC_TIMING_EDGE_MANAGER m_edge_manager;
    DCALC_TIMING_BLOCK_ID m_id;
    DCALC_TIMING_ARCS m_timing_arcs;
    KTL_HASH_LITE<int, std::pair<int, DCALC_TIMING_PIN_INFO>> m_pins;
    std::vector<int> m_input_pins;
    std::vector<int> m_output_pins;
    bool m_liberty_module = false;

  public:
    // Attribute name -> the string ids of the sub-block cells whose modes
    // set that attribute (filled by the Liberty builder's mode step).
    KTL_HASH_LITE<std::string, std::set<int>>& get_attribute_to_sub_module_set() {
        return m_attribute_to_sub_module_set;
    }
    const KTL_HASH_LITE<std::string, std::set<int>>& get_attribute_to_sub_module_set() const {
        return m_attribute_to_sub_module_set;
    }
};

// One instance of the flattened hierarchy.
struct DCALC_TIMING_BLOCK_INSTANCE {
    DCALC_TIMING_BLOCK_INFO* m_block = nullptr;
    float m_dir_derate = 1.0f;
    DCALC_INSTANCE_ID m_id;
    DCALC_INSTANCE_ID m_parent;
    DCALC_TIMING_SUBINSTANCE_ID m_child;
    DCALC_INSTANCE_ID m_first_child;
    DCALC_PORT_ID m_first_pin;

    const DCALC_TIMING_BLOCK_INFO* get_module() const;
    bool has_pin(DCALC_TIMING_PIN_ID pin) const;
    const DCALC_TIMING_PIN_INFO* get_pin_info(DCALC_TIMING_PIN_ID pin) const;
    // Appends the instance id of each child, in the module's sub-instance table order.
    void get_sub_ids(const DCALC_TIMING_MODULES& modules, std::vector<DCALC_INSTANCE_ID>& ids) const;

    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<DCALC_TIMING_BLOCK_INSTANCE> s_thunk;
};

// One pin instance.
struct DCALC_TIMING_PIN_HANDLE {
    DCALC_PORT_ID m_pin_inst_id;
    DCALC_TIMING_PIN_ID m_pin_id;
    DCALC_INSTANCE_ID m_block_inst_id;
    int m_net_id = -1;
    DCALC_PORT_ID m_physical_pin_id;
    bool m_logical = false;
    bool m_on_constraint_path = false;

    const DCALC_TIMING_PIN_INFO* get_info(const DCALC_TIMING_MODULES* modules) const;
    std::string get_pin_inst_str(const DCALC_TIMING_MODULES* modules) const;
    std::string get_instance_str(const DCALC_TIMING_MODULES* modules) const;
    std::string get_pin_id_str(const DCALC_TIMING_MODULES* modules) const;

    bool is_top_level_io_pin(const DCALC_TIMING_MODULES* modules) const;
    bool is_top_level_input_pin(const DCALC_TIMING_MODULES* modules) const;
    bool is_top_level_output_pin(const DCALC_TIMING_MODULES* modules) const;
    bool is_signal_driver(const DCALC_TIMING_MODULES* modules) const;
    bool is_signal_receiver(const DCALC_TIMING_MODULES* modules) const;
    bool is_liberty_pin(const DCALC_TIMING_MODULES* modules) const;
    bool is_internal_liberty_pin(const DCALC_TIMING_MODULES* modules) const;
    bool is_dangling_pin(const DCALC_TIMING_MODULES* modules) const;
    bool is_at_net_boundary(const DCALC_TIMING_MODULES* modules) const;
    // " (top level)", " (driver)", " (receiver)", " (dangling)", " (logical)",
    // " (output loaded)" as they apply, without a line end.
    void print_pin_flags(std::FILE* file, const DCALC_TIMING_MODULES* modules) const;

    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_ANY_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<DCALC_TIMING_PIN_HANDLE> s_thunk;
};

class DCALC_TIMING_MODULES {
  public:
    using FULL_GRAPH = KGL::ADJACENCY_LIST<int, KGL::NULL_DATA, DCALC_TIMING_EDGE_RELATIVE_HANDLE, KGL::DIRECTED_EDGE_T,
                                           KGL::DENSE_MAP_T>;

    // The edge information of every wire edge of the full graph.
    static const DCALC_TIMING_EDGE_INFO s_wire_edge_info;

    // The empty model a stored one is read into.
    DCALC_TIMING_MODULES();
    // The empty model a builder fills.
    DCALC_TIMING_MODULES(const std::string& sw_atom_type, const std::string& release_tag, DEV_FAMILY_ENUM family,
                         const std::string& built_model_key);
    ~DCALC_TIMING_MODULES();
    DCALC_TIMING_MODULES(const DCALC_TIMING_MODULES&) = delete;
    DCALC_TIMING_MODULES& operator=(const DCALC_TIMING_MODULES&) = delete;

    // Rebuilds the id-to-text views of both name tables.
    void initialize_transient_members();

    // Modules ------------------------------------------------------------
    // The module of this name, created (owned by the model) when new.
    DCALC_TIMING_BLOCK_INFO* create_module(const std::string& name);
    DCALC_TIMING_BLOCK_INFO* get_module_info(DCALC_TIMING_BLOCK_ID id) const;
    DCALC_TIMING_BLOCK_INFO* get_module_info(const char* name) const;
    bool has_module(std::string_view name) const;
    int get_str_id(std::string_view text) const { return m_string_database.get_id(text); }
    DCALC_TIMING_STRING_DATABASE& get_string_database() { return m_string_database; }
    const DCALC_TIMING_STRING_DATABASE& get_string_database() const { return m_string_database; }
    const DCALC_TIMING_STRING_DATABASE& get_instance_name_db() const { return m_instance_name_db; }
    bool is_unused_liberty_cell(const std::string& name) const { return m_unused_liberty_cells.contains(name); }
    std::string get_pin_id_str(DCALC_TIMING_PIN_ID pin) const { return pin.get_str(m_string_database); }

    // Hierarchy ----------------------------------------------------------
    // Expands the hierarchy from `top`: instance 0 named `top_name`, then
    // create_block(0, top, -1, the id of top_name).
    void expand_hierarchy(DCALC_TIMING_BLOCK_INFO* top, const std::string& top_name);
    // Expands instance `id` of `info` and its whole subtree.
    void create_block(DCALC_INSTANCE_ID id, const DCALC_TIMING_BLOCK_INFO* info, DCALC_INSTANCE_ID parent,
                      DCALC_TIMING_SUBINSTANCE_ID sub);
    DCALC_TIMING_BLOCK_INFO* get_top_module() const { return m_bcm_top_module; }
    // The modules by the string id of their names.
    const KTL_HASH_LITE<int, DCALC_TIMING_BLOCK_INFO*>& get_bcm_timing_modules() const { return m_bcm_timing_modules; }
    DCALC_INSTANCE_ID get_top_level_instance_id() const { return m_top_level_instance_id; }

    // Instances and pin instances -----------------------------------------
    const DCALC_TIMING_BLOCK_INSTANCE* get_instance(DCALC_INSTANCE_ID id) const;
    const DCALC_TIMING_PIN_HANDLE* get_pin_instance(DCALC_PORT_ID id) const;
    // For the net numbering, which writes the pins' net ids.
    DCALC_TIMING_PIN_HANDLE* get_pin_instance(DCALC_PORT_ID id) {
        return const_cast<DCALC_TIMING_PIN_HANDLE*>(std::as_const(*this).get_pin_instance(id));
    }
    int get_num_net_ids() const { return m_num_net_ids; }
    void set_num_net_ids(int count) { m_num_net_ids = count; }
    int get_num_instances() const { return static_cast<int>(m_instances.size()); }
    int get_num_pin_instances() const { return static_cast<int>(m_pin_instances.size()); }
    // The ids of the instances of a module, in creation order (null when none).
    const std::vector<int>* get_instances_of_block(DCALC_TIMING_BLOCK_ID id) const;
    std::string get_instance_name(DCALC_INSTANCE_ID parent, DCALC_TIMING_SUBINSTANCE_ID sub) const;
    DCALC_PORT_ID register_pin_id(DCALC_INSTANCE_ID instance, DCALC_TIMING_PIN_ID pin);
    std::string get_pin_inst_str(DCALC_PORT_ID id) const;
    DCALC_PORT_ID get_pin_inst_id_if_exists(std::string_view name) const;
    bool pin_exists(std::string_view name) const;
    DCALC_PORT_ID get_pin_inst_id(std::string_view name) const;
    // Appends the full name of every instance / pin instance, in id order.
    void get_instances(std::vector<std::string>& names) const;
    void get_pin_instances(std::vector<std::string>& names) const;
    void dump_pin_instances_description(DCALC_NETLIST_PARSER& parser) const;

    // Ports --------------------------------------------------------------
    bool load_logical_ports_string(const std::string& name);
    void mark_logical_ports(const std::vector<std::string>& names);
    const std::vector<std::string>& get_logical_port_names() const { return m_logical_port_names; }
    void add_observable_port(DCALC_PORT_ID port, const std::string& name, DCALC_SPECIAL_PORT_TYPE_ENUM type);
    bool check_node_type_matches(DCALC_PORT_ID port, DCALC_SPECIAL_PORT_TYPE_ENUM type) const;
    std::string get_user_visible_port_name(DCALC_PORT_ID port, DCALC_SPECIAL_PORT_TYPE_ENUM type) const;
    std::vector<DCALC_PORT_ID> get_all_preserve_port_ids() const;
    bool has_any_retimer_nodes() const;
    std::uint8_t get_carry_skip_type(DCALC_PORT_ID port) const;

    // Check waivers ------------------------------------------------------
    // Adds a waiver text (a regular expression searched in check keys).
    void add_check_waiver(const std::string& text) { m_check_waivers.insert(text); }
    const std::set<std::string>& get_check_waivers() const { return m_check_waivers; }
    // Whether a waiver matches the key: the name; the name with ":" and each
    // further argument; the name, ":" and the argument. Never throws: a waiver
    // that is no valid regular expression matches nothing.
    bool waive_check(const char* check_name) const;
    bool waive_check(const char* check_name, int count, ...) const;
    bool waive_check(const char* check_name, const char* argument) const;
    // Appends the ","-separated arguments of every waiver "name:arguments".
    void get_waiver_args(const char* check_name, std::vector<std::string>& args) const;

    // Identification and traits ------------------------------------------
    const DCALC_BCM_TYPE_TRAITS& get_bcm_traits() const { return m_bcm_traits; }
    DCALC_BCM_TYPE_TRAITS& get_bcm_traits() { return m_bcm_traits; }
    const std::string& get_sw_atom_type() const { return m_sw_atom_type; }
    const std::string& get_release_tag() const { return m_release_tag; }
    const std::string& get_built_model_key() const { return m_built_model_key; }
    DEV_FAMILY_ENUM get_family() const { return m_family; }
    float get_default_capacitive_decoupling_factor() const { return m_default_capacitive_decoupling_factor; }

    // Full graph and post-processing -----------------------------------------
    // A dynamic-IR derate of one instance, named by its path below the top
    // instance.
    struct DIR_DERATE {
        std::string m_instance_path;
        float m_derate = 1.0f;
        char m_marker = 0;
    };
    std::vector<DIR_DERATE>& get_dir_derates() { return m_dir_derates; }
    // Raises each named instance's derate to the record's factor when that is larger.
    void assign_dir_derates(const std::vector<DIR_DERATE>& derates);
    // The modules of latch cells (by name), rebuilt by initialize_transient_members.
    const std::vector<int>& get_latch_cells() const { return m_latch_cells; }
    // Finishes a built model once: the instance tree under the top module,
    // logical ports, the full graph, the physical pins, the mode mappings,
    // the pins on constraint paths and the net ids.
    void post_process(const std::string& top_module_name);
    // One node per pin instance (node id = port id) and one edge per
    // connection; net edges that reach no sink are pruned while
    // dcalc_remove_unreachable_net_edges is on.
    void build_graph();
    void find_pins_on_constraint_paths();
    // The pin a pin instance stands for: the nearest top-level pin or
    // driver of its net (see the .cpp for the order of preference).
    DCALC_PORT_ID find_physical_pin(DCALC_PORT_ID pin) const;
    std::vector<DCALC_TIMING_EDGE_ID> get_inter_fanin_edges(DCALC_INSTANCE_ID instance,
                                                            const DCALC_TIMING_EDGE_PIN_ID& pin) const;
    std::vector<DCALC_TIMING_EDGE_ID> get_exter_fanin_edges(DCALC_INSTANCE_ID instance, DCALC_TIMING_PIN_ID pin) const;
    void build_fanin_edges(const std::vector<DCALC_TIMING_EDGE_ID>& edges, DCALC_INSTANCE_ID instance, int to);
    bool traverse_net_to_receivers(DCALC_PORT_ID pin, std::vector<bool>& reached,
                                   KTL_HASH_SET_LITE<int>& visited) const;
    // "%d,%s,%s\n" per observable port; false when the file cannot be
    // written whole, with the system's reason in `failure` when given.
    bool dump_observable_ports(const std::string& file_name, std::string* failure = nullptr) const;
    // Adds the estimated memory of the model's containers to the report and
    // prints the number of modules made from Liberty cells.
    void dump_memory_usage(DCALC_MEMORY& memory) const;

    FULL_GRAPH& get_full_graph() { return m_full_graph; }
    const FULL_GRAPH& get_full_graph() const { return m_full_graph; }

    bool instance_exists(DCALC_INSTANCE_ID id) const;
    bool pin_exists(DCALC_PORT_ID id) const {
        return id.get_int_data() >= 0 && id.get_int_data() < static_cast<int>(m_pin_instances.size());
    }

    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<DCALC_TIMING_MODULES> s_thunk;

    // The port is in the table of observable ports, whatever its type.
    bool is_observable_port(DCALC_PORT_ID port) const { return m_observable_ports.contains(port.get_int_data()); }

    // The check of a model read from an archive reads every table.
    friend class DCALC_MODEL_VALIDATOR;

  private:
    // The pin instance of a split of `name` at `split`, or -1; `decided` is
    // set when both parts are known names.
    DCALC_PORT_ID resolve_split(std::string_view name, std::size_t split, bool& decided) const;
    bool waive_key(const std::string& key) const;
    void find_latch_cells();

    // Persisted
    DCALC_TIMING_BLOCK_INFO* m_bcm_top_module = nullptr;
    KTL_HASH_LITE<int, DCALC_TIMING_BLOCK_INFO*> m_bcm_timing_modules;
    std::vector<DCALC_TIMING_BLOCK_INSTANCE> m_instances;
    KTL_HASH_LITE<int, std::vector<int>> m_instances_of_block;
    DCALC_TIMING_STRING_DATABASE m_instance_name_db;
    std::vector<DCALC_TIMING_PIN_HANDLE> m_pin_instances;
    FULL_GRAPH m_full_graph;
    int m_num_net_ids = 0;
    KTL_HASH_LITE<int, std::pair<std::string, DCALC_SPECIAL_PORT_TYPE_ENUM>> m_observable_ports;
    float m_default_capacitive_decoupling_factor = 1.0f;
    std::string m_sw_atom_type;
    DEV_FAMILY_ENUM m_family{};
    std::string m_release_tag = "UNKNOWN";
    std::string m_built_model_key;
    KTL_HASH_SET_LITE<std::string> m_unused_liberty_cells;
    DCALC_BCM_TYPE_TRAITS m_bcm_traits;
    DCALC_INSTANCE_ID m_top_level_instance_id;
    DCALC_TIMING_STRING_DATABASE m_string_database;

    // Transient
    std::set<std::string> m_check_waivers;
    std::vector<std::string> m_logical_port_names;
    KTL_HASH_LITE<std::string, float> m_capacitive_decoupling_factors;
    std::vector<DIR_DERATE> m_dir_derates;
    std::vector<int> m_latch_cells;

  public:
    // Side inputs of the parasitics reader, filled by the Liberty builder
    // before it reads the SPEF file and handed to the reader (not
    // persisted): the coupling-capacitance factors by name, the hierarchy
    // strings (top module, SPEF design, instance prefix, ...) and the nets
    // to drop.
    KTL_HASH_LITE<std::string, float>& get_capacitive_decoupling_factors() { return m_capacitive_decoupling_factors; }
    void set_default_capacitive_decoupling_factor(float factor) { m_default_capacitive_decoupling_factor = factor; }
    std::vector<std::string>& get_spef_hierarchy() { return m_spef_hierarchy; }
    std::vector<std::string>& get_spef_droplist() { return m_spef_droplist; }
    const KTL_HASH_LITE<int, std::pair<std::string, DCALC_SPECIAL_PORT_TYPE_ENUM>>& get_observable_ports() const {
        return m_observable_ports;
    }

    // Unused Liberty cells: the builder marks the cells no netlist group
    // names; nothing removes a name.
    void add_unused_liberty_cell(const std::string& name) {
        if (!m_unused_liberty_cells.contains(name)) m_unused_liberty_cells.insert(name);
    }

  private:
    std::vector<std::string> m_spef_hierarchy;
    std::vector<std::string> m_spef_droplist;
};

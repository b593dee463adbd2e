// The device's hardware model as the device emulator and the KDL translator
// see it: ports of RTL modules that stand for the routing elements of the die.
//
// Model
// -----
// One table (DYGR_KDL::MODEL) is generated from the die's routing graph and
// shared by the two views of it:
//   - the device emulator (DYGR_KDL::EMULATOR) with its node interface
//     (NODE_API: ports by handle, DYGR_KDL::EM_HIER_NODE) and edge interface
//     (EDGE_API: one fanout edge at a time);
//   - the KDL translator (DYGR_KDL_TRANSLATOR) with its hierarchy
//     (UTIL::IHIERARCHY: port ids, cursors, the module view, timing
//     molecules, instance information and an edge finder).
//
// Per routing element the table holds a row (DYGR_KDL::ELEMENT_ROW): the RTL
// path, module name, port name and direction of the element's own port, and
// whether the element is in the model at all, has a port, is a multiplexer
// and how its output maps to the tile level. Generated rows:
//   path      "top/x<x>y<y>/<kind, lower case>_<index>/o"
//   module    "<KIND>_MUX(<fanin count>)" for an element with fanins (a
//             multiplexer), "<KIND>_DRIVER" otherwise
//   port      "o"; direction 0 (input) for logic-cell input pins, 1 otherwise
//   mapping   a multiplexer's output maps (port map kind 1) to the tile-level
//             port, which maps back to it; other elements have no mapped port.
// The ports of an element (its "slots"):
//   0         its own port (the multiplexer output, or the node of an element
//             that is no multiplexer): the row's path
//   1         the tile-level port its output maps to: the row's path with
//             the last "/" made "_" ("top/x1y2/h_wire_3_o"), module "tile"
//   2 + 2p    the input of its multiplexer that fanin p (in the routing
//             graph's fanin order) drives: the row's folder + "/i<p>"
//   3 + 2p    the tile-level port that input maps to: folder + "_i<p>"
// Per fanout edge the table holds the select indices of the multiplexer
// input it uses: (p / 4 + 1, p % 4 + 1) for fanin position p, or what a test
// set (any count). Element ids: the emulator's id of route-graph id r is
// 2^32 + r, the KDL gid 2^33 + r; a hierarchy port id is r * 2^24 + slot.
//
// Tests change the table through the model (set_element,
// set_select_indices, set_molecule, ...); both views answer from it at once.
//
// Usage
// -----
//     DYGR_SCOPED_DEVICE device;
//     auto emulator = DYGR_KDL::EMULATOR::obtain(device.get_device(), true);
//     auto nodes = emulator->get_node_api();
//     DYGR_KDL::EM_GID em = emulator->get_emulator_gid(gid, true);
//     DYGR_KDL::EM_HIER_NODE out = nodes->get_specific_mux_output(em);
//     std::string path = nodes->get_port_path(out);        // "top/x0y0/h_wire_0/o"
//
//     auto kdl = DYGR_KDL_TRANSLATOR::obtain_translator(device.get_device());
//     UTIL::IHIERARCHY& hierarchy = kdl->get_hierarchy();
//     UTIL::IHIERARCHY::PORT_ID port = hierarchy.get_port(kdl->convert_dev_global_id_to_kdl_gid(gid));
//
// Lifetime and threads: obtain() hands out one emulator (and one translator)
// per device while someone holds a share; both hold the model, which refers
// to the die's routing graph, so no share may outlive the die. Every query is
// thread-safe; interfaces, cursors, paths and edge finders belong to one thread.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <iosfwd>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/dev/dev_fwd.h"
#include "platform/ksym/ksym.h"

class DEV_DEVICE;
class DYGR_ROUTE_INFO;

// The hardware model's interned names: 32-bit symbols of the namespace "KDL".
namespace NS_SYMBOL {
class SYM {
  public:
    SYM() = default;
    // The symbol of `name`, interned.
    static SYM use(std::string_view name);
    std::uint32_t get_id() const { return m_sym.get_id(); }
    bool is_null() const { return m_sym.is_null(); }
    // The name; "" for the null symbol. Stable until exit.
    const char* get_name() const { return m_sym.cname(); }
    bool operator==(const SYM&) const = default;

  private:
    explicit SYM(KSYM sym) : m_sym(sym) {}
    KSYM m_sym;
};
}  // namespace NS_SYMBOL

namespace UTIL {
// The hierarchy's id of a routing element; all ones is none.
using GID64 = std::uint64_t;
inline constexpr GID64 GID64_NONE = ~GID64{0};
}  // namespace UTIL

namespace DYGR_KDL {

// The emulator's id of a routing element; all ones is none.
using EM_GID = std::uint64_t;
inline constexpr EM_GID EM_GID_NONE = ~EM_GID{0};

// The emulator's handle of a node or port: valid when the first word is not
// all ones (the default handle is invalid).
struct EM_HIER_NODE {
    std::uint64_t m_word1 = ~std::uint64_t{0};
    std::uint64_t m_word2 = ~std::uint64_t{0};
    bool valid() const { return m_word1 != ~std::uint64_t{0}; }
    bool operator==(const EM_HIER_NODE&) const = default;
};

// Kinds of port maps; kind 1 maps a port to the tile-level port it reaches.
enum PORT_MAP_TYPE : std::int32_t {
    PORT_MAP_TYPE_NONE = 0,
    PORT_MAP_TYPE_TILE = 1,
};

// How the output of an element maps (kind 1).
enum class PORT_MAPPING : std::uint8_t {
    NONE,       // no mapped port
    BACK,       // a tile-level port that maps back to the output
    ELSEWHERE,  // a tile-level port that maps back to another port (input 0)
};

// One element's row of the model (see the header's overview).
struct ELEMENT_ROW {
    std::string m_port_path;
    std::string m_module_name;
    std::string m_port_name;
    int m_direction = 1;     // 0 input, 1 output; any other value is neither
    bool m_in_model = true;  // false: the element has no emulator id and no KDL gid
    bool m_has_port = true;  // false: the element has no port of its own
    bool m_mux = false;      // its port is a multiplexer output
    PORT_MAPPING m_mapping = PORT_MAPPING::NONE;
};

// The flags of a row, without its names (what most queries need).
struct ELEMENT_FLAGS {
    bool m_in_model = true;
    bool m_has_port = true;
    bool m_mux = false;
    PORT_MAPPING m_mapping = PORT_MAPPING::NONE;
};

// What the model knows of one port.
struct PORT_INFO {
    std::string m_path;
    std::string m_module_name;
    std::string m_port_name;
    int m_direction = 1;
};

// Ports of the table: an element's route-graph id and a slot.
struct PORT_REF {
    std::uint32_t m_element = 0;
    std::uint32_t m_slot = 0;
    bool operator==(const PORT_REF&) const = default;
};
inline constexpr std::uint32_t SLOT_OUTPUT = 0;
inline constexpr std::uint32_t SLOT_MAPPED_OUTPUT = 1;
inline constexpr std::uint32_t SLOT_LIMIT = 1u << 24;  // slots per element

// Numbers standing for the two texts of a port's path split at its last
// "/" (NODE_API::get_inst_port_views): ports with equal folder keys have
// equal instance texts, ports with equal name keys equal port names. A
// caller that met a key before can reuse what it made of the text.
struct PORT_PATH_KEY {
    std::uint64_t m_word1 = 0;
    std::uint64_t m_word2 = 0;
    bool operator==(const PORT_PATH_KEY&) const = default;
};
struct PORT_PATH_KEYS {
    PORT_PATH_KEY m_folder;
    PORT_PATH_KEY m_name;
};

// A timing molecule of the hierarchy: two numbers and a list of port numbers;
// entry e stands for the port id m_base + e.
struct TIMING_MOLECULE {
    std::uint32_t m_number = 0;
    std::uint64_t m_base = 0;
    std::vector<std::uint32_t> m_ports;
};

// One multiplexer configuration of an edge: the top-level configuration
// block that holds it, the multiplexer's RTL instance path inside that block
// and the setting text that selects the edge's input. Default: empty.
struct CONFIG_DATA {
    KSYM m_top_block;
    std::string m_rtl_path;
    std::string m_setting;
    bool empty() const { return m_top_block.is_null() && m_rtl_path.empty() && m_setting.empty(); }
    void clear() { *this = CONFIG_DATA(); }
};

// A reader-writer lock whose readers spread over shards by thread, each on
// its own cache line, so that readers on many threads do not contend on one
// word; a writer takes every shard, in order.
class SPREAD_SHARED_MUTEX {
  public:
    void lock() {
        for (SHARD& s : m_shards) s.m_mutex.lock();
    }
    void unlock() {
        for (SHARD& s : m_shards) s.m_mutex.unlock();
    }
    void lock_shared() { m_shards[thread_shard()].m_mutex.lock_shared(); }
    void unlock_shared() { m_shards[thread_shard()].m_mutex.unlock_shared(); }

  private:
    static constexpr std::size_t SHARDS = 16;
    // The calling thread's shard (fixed for the thread's life).
    static std::size_t thread_shard();
    struct alignas(64) SHARD {
        std::shared_mutex m_mutex;
    };
    std::array<SHARD, SHARDS> m_shards;
};

class MODEL {
  public:
    explicit MODEL(const DYGR_ROUTE_INFO* route_info);
    MODEL(const MODEL&) = delete;
    MODEL& operator=(const MODEL&) = delete;

    const DYGR_ROUTE_INFO& get_route_info() const { return *m_route_info; }

    // Element rows, by device gid. A gid that names no element has the row of
    // an element outside the model.
    ELEMENT_ROW get_element(DEV_GLOBAL_ID gid) const;
    // Test API: replaces the row of element `gid` (an element of the die).
    void set_element(DEV_GLOBAL_ID gid, const ELEMENT_ROW& row);

    // Select indices of the fanout edge driver -> fanout; empty when it is no edge.
    std::vector<std::uint32_t> get_select_indices(DEV_GLOBAL_ID driver, DEV_GLOBAL_ID fanout) const;
    // Whether the edge between two route-graph ids (an edge of the die) has
    // select indices, without walking its fanins again.
    bool has_select_indices(std::uint32_t driver, std::uint32_t fanout) const;
    // Test API: the edge's select indices from now on (any count; empty: none).
    void set_select_indices(DEV_GLOBAL_ID driver, DEV_GLOBAL_ID fanout, std::vector<std::uint32_t> indices);

    // Multiplexer configurations of the fanout edge driver -> fanout (route-
    // graph ids; `position` the driver's fanin position), generated unless a
    // test set the edge's: an edge into a wire of kind K, index i, in tile
    // (x, y) has top-level block "X<x>Y<y>" (a BCM symbol) and path
    // "sb$<k>/wire[<i>].mux" (k: K in lower case) and setting
    // "mux[<position>]", except that the multiplexer of a wire with i % 8 == 2
    // has two stages instead,
    // sub-configurations "st[0]" with "mux[<position / 2>]" and "st[1]" with
    // "mux[<position % 2>]" (empty setting on the edge's own). An edge into
    // clock mux i has path "ck$<i>" and setting "clkin<position>"; other
    // edges have none (empty).
    void get_mux_config(std::uint32_t driver, std::uint32_t fanout, std::uint32_t position, CONFIG_DATA* config) const;
    std::uint32_t num_sub_mux_configs(std::uint32_t driver, std::uint32_t fanout) const;
    // Empty for an index at or past the count.
    void get_sub_mux_config(std::uint32_t driver, std::uint32_t fanout, std::uint32_t position, std::uint32_t index,
                            CONFIG_DATA* config) const;
    // Test API: the configurations of edge driver -> fanout (device gids) from now on.
    void set_mux_config(DEV_GLOBAL_ID driver, DEV_GLOBAL_ID fanout, const CONFIG_DATA& config,
                        std::vector<CONFIG_DATA> sub_configs = {});

    // Test API of the hierarchy's tables: the timing molecule of a port, the
    // sub-node offsets of (instance, port index), the number and flag of an
    // instance (0 and false unless set).
    void set_molecule(std::uint64_t port_id, TIMING_MOLECULE molecule);
    void set_subnode_offsets(std::uint32_t instance, std::uint32_t index, std::vector<std::uint64_t> offsets);
    void set_instance_info(std::uint32_t instance, int number, bool flag);
    std::optional<TIMING_MOLECULE> get_molecule(std::uint64_t port_id) const;
    std::optional<std::vector<std::uint64_t>> get_subnode_offsets(std::uint32_t instance, std::uint32_t index) const;
    int get_instance_number(std::uint32_t instance) const;
    bool get_instance_flag(std::uint32_t instance) const;

    // Element ids: the route-graph id of a device gid, emulator id or KDL gid
    // of an element in the model; false for none.
    bool element_of_gid(DEV_GLOBAL_ID gid, std::uint32_t* element) const;
    bool element_of_em_gid(EM_GID em, std::uint32_t* element) const;
    bool element_of_kdl_gid(UTIL::GID64 kgid, std::uint32_t* element) const;
    EM_GID em_gid_of(std::uint32_t element) const;
    UTIL::GID64 kdl_gid_of(std::uint32_t element) const;
    static DEV_GLOBAL_ID gid_of(std::uint32_t element);

    // The flags of the row of an element (a route-graph id below the element count).
    ELEMENT_FLAGS get_flags(std::uint32_t element) const;

    // Ports: whether `port` is a port of the table, and what it is.
    bool port_exists(PORT_REF port) const;
    bool get_port_info(PORT_REF port, PORT_INFO* info) const;
    // The port's path alone (get_port_info's m_path), built without the
    // port's other names; false when `port` is no port.
    bool get_port_path(PORT_REF port, std::string* path) const;
    // get_port_path of two ports (false for the first when it is no port,
    // and then its path is left as it was); the path of an element both
    // belong to is built once.
    bool get_port_paths(PORT_REF first, PORT_REF second, std::string* first_path, std::string* second_path) const;
    // The keys of the port's path texts (PORT_PATH_KEYS); false when `port`
    // is no port or its path is not one the keys describe (a test's row).
    bool get_port_path_keys(PORT_REF port, PORT_PATH_KEYS* keys) const;
    // Both ports' keys (false unless both have them); the numbers of an
    // element both belong to are read once.
    bool get_port_path_keys(PORT_REF first, PORT_REF second, PORT_PATH_KEYS* first_keys,
                            PORT_PATH_KEYS* second_keys) const;
    // The port of an RTL path (exact text); false when none.
    bool find_port(const std::string& path, PORT_REF* port) const;
    // The fanin position of `driver` at the multiplexer of `fanout`; false
    // when driver -> fanout is no edge of the die.
    bool fanin_position(std::uint32_t driver, std::uint32_t fanout, std::uint32_t* position) const;
    std::uint32_t fanin_count(std::uint32_t element) const;

    // The module table: the index of a module name (added at its first
    // appearance, from 0), and the symbol at an index (null when none).
    int module_index(const std::string& module_name) const;
    NS_SYMBOL::SYM module_at(int index) const;

  private:
    // The path of an element's output port; that path made the path of
    // another slot of the element (a port of the element).
    void element_path(std::uint32_t element, std::string* path) const;
    // The numbers of an element that its ports' path keys are made of: its
    // tile, and its kind and index.
    struct ELEMENT_KEY_WORDS {
        std::uint64_t m_tile = 0;
        std::uint64_t m_element = 0;
    };
    bool element_key_words(std::uint32_t element, ELEMENT_KEY_WORDS* words) const;
    static void slot_path_keys(const ELEMENT_KEY_WORDS& words, std::uint32_t slot, PORT_PATH_KEYS* keys);
    static void slot_path(std::uint32_t slot, std::string* path);
    ELEMENT_ROW generated_row(std::uint32_t element) const;
    void build_path_index() const;
    struct MUX_CONFIGS {
        CONFIG_DATA m_config;
        std::vector<CONFIG_DATA> m_sub_configs;
    };
    // What a test set for the edges into one element: newest first, each
    // entry kept until the model goes, so that readers need no lock.
    struct SET_MUX_CONFIGS {
        std::uint32_t m_driver = 0;
        MUX_CONFIGS m_configs;
        const SET_MUX_CONFIGS* m_next = nullptr;
    };
    // The configurations a test set for the edge; null when none.
    const MUX_CONFIGS* set_configs(std::uint32_t driver, std::uint32_t fanout) const;
    KSYM tile_block(int x, int y) const;

    const DYGR_ROUTE_INFO* m_route_info;
    std::uint32_t m_num_elements;
    // Each element's number of fan-ins (high word) and its first fan-in's
    // gid (low word), UNCOUNTED until first asked (the routing graph does
    // not change under a model).
    static constexpr std::uint64_t UNCOUNTED = ~std::uint64_t{0};
    std::unique_ptr<std::atomic<std::uint64_t>[]> m_fanin_counts;
    // The packed count and first fan-in of an element, counted when first asked.
    std::uint64_t fanins_of(std::uint32_t element) const;
    mutable SPREAD_SHARED_MUTEX m_mutex;  // readers share it; setters and the lazy path index take it alone
    std::atomic<bool> m_has_rows{false};  // whether m_rows holds any
    std::unordered_map<std::uint32_t, ELEMENT_ROW> m_rows;  // rows set by tests
    std::atomic<bool> m_has_select_indices{false};
    std::map<std::pair<DEV_GLOBAL_ID, DEV_GLOBAL_ID>, std::vector<std::uint32_t>> m_select_indices;
    std::atomic<bool> m_has_mux_configs{false};
    // By fanout: its newest entry (the table made, under m_mutex, before
    // m_has_mux_configs is set); the entries, added under m_mutex.
    std::unique_ptr<std::atomic<const SET_MUX_CONFIGS*>[]> m_mux_configs;
    std::deque<SET_MUX_CONFIGS> m_mux_config_entries;
    mutable std::once_flag m_tile_blocks_once;
    mutable std::vector<KSYM> m_tile_blocks;  // "X<x>Y<y>" by tile
    std::unordered_map<std::uint64_t, TIMING_MOLECULE> m_molecules;
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::vector<std::uint64_t>> m_subnode_offsets;
    std::unordered_map<std::uint32_t, std::pair<int, bool>> m_instance_info;
    mutable bool m_path_index_built = false;
    mutable std::unordered_map<std::string, PORT_REF> m_path_index;
    mutable std::vector<NS_SYMBOL::SYM> m_modules;
    mutable std::unordered_map<std::string, int> m_module_indices;
};

// The model of `device`, shared by its emulator and translator; null when
// the device is null or its die has no routing graph.
std::shared_ptr<MODEL> obtain_model(const DEV_DEVICE* device);

// The emulator's node interface: ports by handle.
class NODE_API {
  public:
    explicit NODE_API(std::shared_ptr<const MODEL> model) : m_model(std::move(model)) {}
    // The port of an RTL path (no leading "/"), or invalid.
    EM_HIER_NODE find_port_by_path(const std::string& path) const;
    // The element's multiplexer output; invalid when it is no multiplexer.
    EM_HIER_NODE get_specific_mux_output(EM_GID em) const;
    // The element's node when it is no multiplexer; invalid otherwise.
    EM_HIER_NODE get_non_mux_hier_node(EM_GID em) const;
    // The (block instance path, port name) of a port: its path split at the
    // last "/"; two empty texts for no port.
    std::pair<std::string, std::string> get_inst_port_pair(EM_HIER_NODE node) const;
    // get_inst_port_pair's two texts as views of the interface's own buffer,
    // valid until its next call; false, two empty views, for no port.
    bool get_inst_port_views(EM_HIER_NODE node, std::string_view* instance, std::string_view* port) const;
    // get_inst_port_views of two ports at once, each into a buffer of its
    // own (valid until the next path call); two ports of one
    // element have its path built once.
    struct INST_PORT_VIEWS {
        bool m_found = false;
        std::string_view m_instance;
        std::string_view m_port;
    };
    void get_inst_port_views(EM_HIER_NODE first, EM_HIER_NODE second, INST_PORT_VIEWS* first_views,
                             INST_PORT_VIEWS* second_views) const;
    // The keys of the two texts get_inst_port_views gives for `node`, made
    // without the texts; false when the port has none (then only the texts
    // tell).
    bool get_inst_port_keys(EM_HIER_NODE node, PORT_PATH_KEYS* keys) const;
    // Both nodes' keys, as get_inst_port_views(first, second, ...) gives
    // both texts; false unless both have them.
    bool get_inst_port_keys(EM_HIER_NODE first, EM_HIER_NODE second, PORT_PATH_KEYS* first_keys,
                            PORT_PATH_KEYS* second_keys) const;
    // The port `node` maps to (kind 1 only), or invalid.
    EM_HIER_NODE get_mapped_port(PORT_MAP_TYPE type, EM_HIER_NODE node) const;
    // The port a mapped port maps back to; a port that is not mapped gives
    // itself; invalid for no port.
    EM_HIER_NODE get_unmapped_port(EM_HIER_NODE node) const;
    // The emulator id of the element the port belongs to, or none.
    EM_GID get_emulator_gid(EM_HIER_NODE node) const;
    bool is_input(EM_HIER_NODE node) const;
    bool is_output(EM_HIER_NODE node) const;
    // "" for no port.
    std::string get_port_path(EM_HIER_NODE node) const;
    std::string get_module_name(EM_HIER_NODE node) const;
    std::string get_module_port_name(EM_HIER_NODE node) const;

  private:
    bool info(EM_HIER_NODE node, PORT_INFO* info) const;
    std::shared_ptr<const MODEL> m_model;
    // Where get_inst_port_pair and get_inst_port_views build a path (the
    // interface is one thread's).
    mutable std::string m_path;
    mutable std::string m_second_path;
};

// The emulator's edge interface: on one fanout edge, or on none.
class EDGE_API {
  public:
    explicit EDGE_API(std::shared_ptr<const MODEL> model) : m_model(std::move(model)) {}
    // Moves onto driver -> fanout when it is an edge of the model whose
    // configuration has select indices (the configuration-model test); two
    // none ids, or anything else, leave every edge.
    void update_edge(EM_GID driver, EM_GID fanout);
    // As update_edge, without the configuration-model test.
    void update_edge_without_kdl_bcm_test(EM_GID driver, EM_GID fanout);
    bool valid() const { return m_valid; }
    // The multiplexer input the edge drives and the multiplexer's output;
    // invalid without an edge.
    EM_HIER_NODE get_mux_input() const;
    EM_HIER_NODE get_mux_output() const;
    // The emulator ids of the edge's driver and fanout; none without an edge.
    EM_GID get_src() const;
    EM_GID get_dest() const;
    // The configuration of the multiplexer the edge goes through and of its
    // sub-multiplexers (MODEL::get_mux_config); empty and 0 without an edge.
    void get_mux_config(CONFIG_DATA& config) const;
    std::uint32_t num_sub_mux_configs() const;
    void get_sub_mux_config(std::uint32_t index, CONFIG_DATA& config) const;
    // The edge's select indices; empty without an edge.
    std::vector<std::uint32_t> get_select_indices() const;

  private:
    void move(EM_GID driver, EM_GID fanout, bool bcm_test);
    std::shared_ptr<const MODEL> m_model;
    bool m_valid = false;
    std::uint32_t m_driver = 0;
    std::uint32_t m_fanout = 0;
    std::uint32_t m_position = 0;
    // The last two edges of the routing graph the cursor found and their
    // fanin positions (the graph does not change under a model), so that a
    // caller going back and forth between two edges finds each once.
    struct FOUND {
        bool m_valid = false;
        std::uint32_t m_driver = 0;
        std::uint32_t m_fanout = 0;
        std::uint32_t m_position = 0;
    };
    std::array<FOUND, 2> m_found;
    std::uint32_t m_found_next = 0;  // the entry the next new edge replaces
};

class EMULATOR {
  public:
    EMULATOR(std::shared_ptr<MODEL> model, int mode) : m_model(std::move(model)), m_mode(mode) {}
    EMULATOR(const EMULATOR&) = delete;
    EMULATOR& operator=(const EMULATOR&) = delete;

    // The emulator of `device`, shared while someone holds it; null when the
    // device is null or has no routing graph. `with_device_model`: the caller
    // reads the hardware model (the synthetic emulator always has it, so both
    // values give the same emulator).
    static std::shared_ptr<EMULATOR> obtain(const DEV_DEVICE* device, bool with_device_model);

    // 0 when the emulator runs in no emulation mode. A new emulator runs in
    // mode 1 for a device described by a unified device model (device trait
    // 44), in mode 0 otherwise; tests set it.
    int get_mode() const { return m_mode; }
    void set_mode(int mode) { m_mode = mode; }

    std::unique_ptr<NODE_API> get_node_api() const;
    // An edge interface on driver -> fanout (update_edge's rules).
    std::unique_ptr<EDGE_API> get_edge_api(DEV_GLOBAL_ID driver, DEV_GLOBAL_ID fanout) const;
    // The emulator id of a device gid; none for a gid that names no element
    // or, with `in_model_only`, an element outside the model.
    EM_GID get_emulator_gid(DEV_GLOBAL_ID gid, bool in_model_only) const;
    // The device gid of an emulator id; DEV_ILLEGAL_GLOBAL_ID for none.
    DEV_GLOBAL_ID get_dygr_gid(EM_GID em) const;

    MODEL& get_model() { return *m_model; }

  private:
    std::shared_ptr<MODEL> m_model;
    int m_mode;
};

}  // namespace DYGR_KDL

namespace UTIL {

// The hierarchical view of the device model (the KDL translator's).
class IHIERARCHY {
  public:
    using PORT_ID = std::uint64_t;
    static constexpr PORT_ID PORT_NONE = ~PORT_ID{0};

    // An RTL port path.
    class IPATH {
      public:
        // Parses `text` (`flags` 0): the module index of the port it names,
        // -1 when it names no port (the path then holds nothing).
        int parse(const std::string& text, int flags);
        const std::string& get_text() const { return m_text; }

      private:
        friend class IHIERARCHY;
        explicit IPATH(const DYGR_KDL::MODEL* model) : m_model(model) {}
        const DYGR_KDL::MODEL* m_model;
        std::string m_text;
        PORT_ID m_port = PORT_NONE;
    };

    // The module and instance view: each element is an instance (its
    // route-graph id), a port's index in it its slot.
    class IMODULES {
      public:
        static constexpr int MODULE_INDEX_INVALID = -1;
        // The module at `index`; the null symbol for no module.
        NS_SYMBOL::SYM get_module(int index) const;
        std::unique_ptr<IPATH> new_path() const;
        PORT_ID get_port(const IPATH& path) const { return path.m_port; }
        // Fills `path` with the port's path; the module index of the port's
        // module, MODULE_INDEX_INVALID (path emptied) for no port.
        int get_path(IPATH& path, PORT_ID port) const;
        // The instance of a port and the port's index in it (all ones for no port).
        void get_instance(PORT_ID port, std::uint32_t* instance, std::uint32_t* index) const;
        // The node id of a port of an instance: the port id of that slot.
        std::uint64_t get_base_node(std::uint32_t instance, std::uint32_t index, PORT_ID port) const;
        // The port id of one entry of a timing molecule.
        PORT_ID get_molecule_port(std::uint32_t number, std::uint64_t base, std::uint32_t entry) const;

      private:
        friend class IHIERARCHY;
        explicit IMODULES(const DYGR_KDL::MODEL* model) : m_model(model) {}
        const DYGR_KDL::MODEL* m_model;
    };

    // Answers for the port it was placed on.
    class PORT_CURSOR {
      public:
        NS_SYMBOL::SYM get_name() const { return m_name; }
        NS_SYMBOL::SYM get_module() const { return m_module; }
        // 0 input, 1 output; -1 when placed on no port.
        int get_direction() const { return m_direction; }
        PORT_ID get_port() const { return m_port; }

      private:
        friend class IHIERARCHY;
        PORT_CURSOR() = default;
        PORT_ID m_port = PORT_NONE;
        NS_SYMBOL::SYM m_name;
        NS_SYMBOL::SYM m_module;
        int m_direction = -1;
    };

    // Finds fanout edges between two elements.
    class EDGE_FINDER {
      public:
        // Whether driver -> fanout is an edge (`flags` 0); on success the end
        // ports answer for it.
        bool find(GID64 driver, GID64 fanout, int flags);
        // Where the edge enters the fanout's multiplexer, and the driver's port
        // (none when the driver has no port).
        PORT_ID get_input_port() const { return m_input; }
        PORT_ID get_peer_port() const { return m_peer; }

      private:
        friend class IHIERARCHY;
        explicit EDGE_FINDER(const DYGR_KDL::MODEL* model) : m_model(model) {}
        const DYGR_KDL::MODEL* m_model;
        PORT_ID m_input = PORT_NONE;
        PORT_ID m_peer = PORT_NONE;
    };

    class TIMING_MOLECULES {
      public:
        // The molecule of a port; none unless a test set one.
        std::optional<DYGR_KDL::TIMING_MOLECULE> get_molecule(PORT_ID port) const {
            return m_model->get_molecule(port);
        }
        std::optional<std::vector<std::uint64_t>> get_subnode_offsets(std::uint32_t instance,
                                                                      std::uint32_t index) const {
            return m_model->get_subnode_offsets(instance, index);
        }

      private:
        friend class IHIERARCHY;
        explicit TIMING_MOLECULES(const DYGR_KDL::MODEL* model) : m_model(model) {}
        const DYGR_KDL::MODEL* m_model;
    };

    class INSTANCE_INFO {
      public:
        int get_number(std::uint32_t instance) const { return m_model->get_instance_number(instance); }
        bool get_flag(std::uint32_t instance) const { return m_model->get_instance_flag(instance); }

      private:
        friend class IHIERARCHY;
        explicit INSTANCE_INFO(const DYGR_KDL::MODEL* model) : m_model(model) {}
        const DYGR_KDL::MODEL* m_model;
    };

    explicit IHIERARCHY(const DYGR_KDL::MODEL* model)
        : m_model(model), m_modules(model), m_molecules(model), m_instance_info(model) {}
    IHIERARCHY(const IHIERARCHY&) = delete;
    IHIERARCHY& operator=(const IHIERARCHY&) = delete;

    static PORT_ID port_id(DYGR_KDL::PORT_REF port) {
        return std::uint64_t{port.m_element} * DYGR_KDL::SLOT_LIMIT + port.m_slot;
    }

    std::unique_ptr<PORT_CURSOR> new_port_cursor() const;
    void place_cursor(PORT_CURSOR& cursor, PORT_ID port) const;
    // The port of an element's output: its tile-level port when its
    // multiplexer output maps back from one, else its own port; none when it
    // has neither or `kgid` is none.
    PORT_ID get_port(GID64 kgid) const;
    // The element's own port (slot 0), or none.
    PORT_ID get_port_by_index(GID64 kgid) const;
    // The KDL gid of the element of `instance` when `port` is its port at `index`.
    GID64 get_gid(PORT_ID port, std::uint32_t instance, std::uint32_t index) const;
    // The KDL gid of the element a node (a port id) belongs to, or none.
    GID64 get_gid_of_node(std::uint64_t node) const;
    // "KGID(<route-graph id>)", "KGID(NONE)" for none.
    void print_gid(std::ostream& os, GID64 kgid) const;
    // Select indices of the multiplexer input `input` is on, reached from the
    // port `peer` is on (which must be the driver's); false when not found.
    bool get_sram_indices(const PORT_CURSOR& input, const PORT_CURSOR& peer, int* index1, int* index2) const;
    // Select indices of the multiplexer input `input` is on.
    bool get_sram_indices(const PORT_CURSOR& input, int* index1, int* index2) const;

    const IMODULES& get_modules() const { return m_modules; }
    std::unique_ptr<EDGE_FINDER> new_edge_finder() const;
    // `kind` 1: the timing molecules of routing (the only table).
    const TIMING_MOLECULES& get_timing_molecules(int /*kind*/) const { return m_molecules; }
    const INSTANCE_INFO& get_instance_info() const { return m_instance_info; }

  private:
    bool mux_input(const PORT_CURSOR& input, std::uint32_t* fanout, std::uint32_t* position) const;
    bool select_pair(std::uint32_t fanout, std::uint32_t position, int* index1, int* index2) const;

    const DYGR_KDL::MODEL* m_model;
    IMODULES m_modules;
    TIMING_MOLECULES m_molecules;
    INSTANCE_INFO m_instance_info;
};

// The path's text.
std::ostream& operator<<(std::ostream& os, const IHIERARCHY::IPATH& path);

}  // namespace UTIL

std::string util_path_to_string(const UTIL::IHIERARCHY::IPATH& path);

// The KDL translator of a device: converts between device gids and KDL gids
// and holds the hierarchy of the device model.
class DYGR_KDL_TRANSLATOR {
  public:
    explicit DYGR_KDL_TRANSLATOR(std::shared_ptr<DYGR_KDL::MODEL> model)
        : m_model(std::move(model)), m_hierarchy(m_model.get()) {}
    DYGR_KDL_TRANSLATOR(const DYGR_KDL_TRANSLATOR&) = delete;
    DYGR_KDL_TRANSLATOR& operator=(const DYGR_KDL_TRANSLATOR&) = delete;

    // The translator of `device`, shared while someone holds it; null when the
    // device is null or has no routing graph.
    static std::shared_ptr<DYGR_KDL_TRANSLATOR> obtain_translator(const DEV_DEVICE* device);

    // None for an element outside the model or a gid of no element.
    UTIL::GID64 convert_dev_global_id_to_kdl_gid(DEV_GLOBAL_ID gid) const;
    // DEV_ILLEGAL_GLOBAL_ID for none.
    DEV_GLOBAL_ID convert_kdl_gid_to_dev_global_id(UTIL::GID64 kgid) const;

    UTIL::IHIERARCHY& get_hierarchy() { return m_hierarchy; }
    DYGR_KDL::MODEL& get_model() { return *m_model; }

  private:
    std::shared_ptr<DYGR_KDL::MODEL> m_model;
    UTIL::IHIERARCHY m_hierarchy;
};

/*
 * Builds routing template graphs, packs per-gid data into tables of shared rows, and picks the
 * model and graph for a device. DEV_DEVICE::get_udm_db drives the last part: the device's trait
 * selects a static model, the die's first tile becomes the slot list of a graph, and a second
 * model carrying that graph is returned. Graphs and those second models sit in two process-wide
 * maps, each behind its own mutex. A model is keyed by its graph's address, so the graph has to be
 * looked up first and equal die shapes must yield the same graph object.
 */
#include "platform/dev/udm_db.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <tuple>

#include "platform/dev/dev_family_manager.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/genv/gen_data_path.h"

namespace UDM_ROUTING {

namespace {

constexpr char const* s_unit = "platform/dev/udm_db";

// Callers pass their own __LINE__, so the report names the failed test and not this helper. Code
// after a call relies on it not returning: slot_of, for one, goes on to index with the values it
// has just tested.
[[noreturn]] void udm_fail(char const* text, int line) { MSG_INTERNAL_ERROR::report(text, "UDM", s_unit, line); }

}  // namespace

GRAPH::GRAPH(std::uint16_t nx, std::uint16_t ny, std::vector<SLOT> slots)
    : m_nx(nx), m_ny(ny), m_slots(std::move(slots)) {
    // Coordinates up to 4095 just fill the 12 bits that a node word has for each of x and y.
    if (nx < 1 || nx > MAX_EXTENT || ny < 1 || ny > MAX_EXTENT) udm_fail("1 <= nx, ny <= 4096", __LINE__);
    if (m_slots.empty() || m_slots.size() > 0xFFFFu) udm_fail("1 <= slots <= 65535", __LINE__);
    for (SLOT const& slot : m_slots) {
        // A larger key or leaf would spill into the neighbouring field of the node word, or out of
        // its top.
        if (slot.m_key >= (1u << 15) || slot.m_leaf >= (1u << 24)) udm_fail("key < 2^15 && leaf < 2^24", __LINE__);
        m_num_keys = std::max<std::uint32_t>(m_num_keys, slot.m_key + 1u);
    }
    m_num_gids = std::uint64_t{nx} * ny * m_slots.size();
    m_slots_reciprocal = reciprocal(static_cast<std::uint32_t>(m_slots.size()));
    m_nx_reciprocal = reciprocal(nx);
    m_module_ports.reserve(m_num_keys);
    // Keys that no slot has get a port too, so that the vector can be indexed by key.
    // get_unfolded_inst_port hands out addresses of these elements, so the vector must not grow
    // after construction.
    for (std::uint32_t key = 0; key < m_num_keys; ++key) m_module_ports.emplace_back(nullptr, key);
    m_key_slots.resize(m_num_keys);
    m_leaf_slot.resize(m_num_keys);
    // Going through the slots in order keeps each key's list ascending. Slots (key 2, leaf 0), (5,
    // 0), (2, 1) give m_key_slots[2] = {0, 2}, m_leaf_slot[2] = {0, 2} and m_leaf_slot[5] = {1}.
    for (std::uint32_t s = 0; s < m_slots.size(); ++s) {
        SLOT const& slot = m_slots[s];
        m_key_slots[slot.m_key].push_back(s);
        std::vector<std::uint32_t>& leaves = m_leaf_slot[slot.m_key];
        // Leaf keys may have gaps; 0xFFFFFFFF marks a leaf without a slot, which slot_of tests
        // for. If two slots share key and leaf, the later one is kept here.
        if (leaves.size() <= slot.m_leaf) leaves.resize(slot.m_leaf + 1u, 0xFFFFFFFFu);
        leaves[slot.m_leaf] = s;
    }
}

std::vector<std::uint32_t> const& GRAPH::get_key_slots(std::uint32_t key) const {
    // Static because callers get a reference, and the ranges made by iter_nodes keep a pointer to
    // the list.
    static std::vector<std::uint32_t> const none;
    return key < m_key_slots.size() ? m_key_slots[key] : none;
}

std::uint32_t GRAPH::slot_of(NODE const& node) const {
    if (!node.is_valid() || node.get_key() >= m_leaf_slot.size() || node.get_x() >= m_nx || node.get_y() >= m_ny)
        udm_fail("node.is_valid()", __LINE__);
    std::vector<std::uint32_t> const& leaves = m_leaf_slot[node.get_key()];
    if (node.get_leaf() >= leaves.size() || leaves[node.get_leaf()] == 0xFFFFFFFFu)
        udm_fail("node.is_valid()", __LINE__);
    return leaves[node.get_leaf()];
}

GID GRAPH::gid_of(NODE const& node) const {
    std::uint32_t const slot = slot_of(node);
    // The inverse of GRAPH::locate. With nx = 10 and 3 slots, the node at x = 4, y = 2 in slot 1
    // has gid (2 * 10 + 4) * 3 + 1 = 73.
    return static_cast<GID>((std::uint64_t{node.get_y()} * m_nx + node.get_x()) * m_slots.size() + slot);
}

// A valid node must come from this graph, as its key is used as an index without a range test. The
// gid is passed on as given and not compared with the node.
UDM_UNFOLDED_INST_PORT GRAPH::get_unfolded_inst_port(NODE const& node, GID gid) const {
    return UDM_UNFOLDED_INST_PORT(node.is_valid() ? &m_module_ports[node.get_key()] : nullptr, gid);
}

namespace {

using ENTRY = LOOKUP_BY_NODE_FACTORY<unsigned>::ENTRY;
constexpr unsigned s_invalid = LOOKUP_BY_NODE_FACTORY<unsigned>::INVALID;

// The base of a leaf value or of an entry.
std::uint32_t& udm_base(std::uint32_t& value) { return value; }
// Only the base is made relative. The position in `second` is compared as it is, so two entry rows
// are shared only when they also lead to the same rows below.
std::uint32_t& udm_base(ENTRY& entry) { return entry.first; }

// Rows equal up to their base are stored once: the row is kept with its
// smallest base subtracted, and that base goes into the entry above it. A row
// without a value is not stored: its entry is (INVALID, 0).
template <class ROW, class TABLE>
ENTRY udm_intern_row(ROW row, std::map<ROW, std::uint32_t>& rows, TABLE& table) {
    // The leaf row {12, INVALID, 14} is stored as {0, INVALID, 2} with base 12; a later row {7,
    // INVALID, 9} finds that same stored row and gets base 7.
    std::uint32_t base = s_invalid;
    for (auto& item : row)
        if (udm_base(item) != s_invalid) base = std::min(base, udm_base(item));
    if (base == s_invalid) return {s_invalid, 0};
    // INVALID has to stay untouched, or a gap would turn into an ordinary value.
    for (auto& item : row)
        if (udm_base(item) != s_invalid) udm_base(item) -= base;
    // The table's size before the insertion is the new row's position. The map remembers it for
    // later equal rows, so a map may serve one table only. The row is copied to the table from the
    // map's key, because `row` has been moved from.
    auto [it, inserted] = rows.emplace(std::move(row), static_cast<std::uint32_t>(table.size()));
    if (inserted) table.insert(table.end(), it->first.begin(), it->first.end());
    return {base, it->second};
}

}  // namespace

void LOOKUP_BY_NODE_FACTORY<unsigned>::populate_internal_storage_helper(GRAPH const& graph,
                                                                        HEAP_STORAGE& storage) const {
    storage.m_values.clear();
    storage.m_entries.clear();
    // The slot of each (template key, leaf key); -1 for none.
    std::vector<std::vector<std::int64_t>> slot_of(graph.get_num_keys());
    // Leaf rows are indexed by leaf key and not by slot, so this turns the slot list round. As in
    // the graph's constructor, the later of two slots with the same keys wins.
    for (std::size_t s = 0; s < graph.get_slots().size(); ++s) {
        GRAPH::SLOT const& slot = graph.get_slots()[s];
        std::vector<std::int64_t>& leaves = slot_of[slot.m_key];
        if (leaves.size() <= slot.m_leaf) leaves.resize(slot.m_leaf + 1u, -1);
        leaves[slot.m_leaf] = static_cast<std::int64_t>(s);
    }
    std::uint64_t const slots = graph.get_slots().size();
    // One map for each table: leaf rows go to m_values, while key rows and y rows both go to
    // m_entries and share the second map.
    std::map<std::vector<std::uint32_t>, std::uint32_t> leaf_rows;
    std::map<std::vector<ENTRY>, std::uint32_t> entry_rows;
    std::vector<ENTRY> x_level;
    x_level.reserve(graph.get_nx());
    // Rows are built from the leaves up, since an entry needs the position of the row below it. x
    // is the outer loop because lookup starts at x, so the source is not asked for gids in
    // ascending order.
    for (std::uint64_t x = 0; x < graph.get_nx(); ++x) {
        std::vector<ENTRY> y_row;
        y_row.reserve(graph.get_ny());
        for (std::uint64_t y = 0; y < graph.get_ny(); ++y) {
            std::uint64_t const first_gid = (y * graph.get_nx() + x) * slots;
            std::vector<ENTRY> key_row;
            key_row.reserve(slot_of.size());
            // A key without slots yields an empty leaf row and the entry (INVALID, 0), which keeps
            // key_row indexed by key.
            for (std::vector<std::int64_t> const& leaves : slot_of) {
                std::vector<std::uint32_t> leaf_row(leaves.size(), s_invalid);
                for (std::size_t leaf = 0; leaf < leaves.size(); ++leaf)
                    if (leaves[leaf] >= 0)
                        leaf_row[leaf] = m_source.get_data(static_cast<GID>(first_gid + std::uint64_t(leaves[leaf])));
                key_row.push_back(udm_intern_row(std::move(leaf_row), leaf_rows, storage.m_values));
            }
            // Bases are made relative again at each level. If two keys have bases 7 and 12, the
            // key row stores 0 and 5 and passes 7 up. With a single tile, lookup finds the value
            // 14 as leaf 2 + x base 7 + y base 0 + key base 5.
            y_row.push_back(udm_intern_row(std::move(key_row), entry_rows, storage.m_entries));
        }
        x_level.push_back(udm_intern_row(std::move(y_row), entry_rows, storage.m_entries));
    }
    // Filled tables are never empty, so that `empty()` tells filled tables
    // from none also when no gid has a value.
    if (storage.m_values.empty()) storage.m_values.push_back(s_invalid);
    // The x entries were held back in x_level because interning kept appending to m_entries. They
    // go in last as one block, with their bases left absolute.
    storage.m_x_start = storage.m_entries.size();
    storage.m_entries.insert(storage.m_entries.end(), x_level.begin(), x_level.end());
}

}  // namespace UDM_ROUTING

UDM_PORT UDM_UNFOLDED_INST_PORT::get_unfolded_port(UDM_VIEW_TYPE_RANK rank) const {
    // The returned port points to a parent owned by the graph, or to none if this port was made
    // from an instance.
    if (rank.m_rank != UDM_VIEW_TYPE_MODULE) UDM_ROUTING::udm_fail("Unhandled", __LINE__);
    return UDM_PORT(m_module, m_gid);
}

std::string UDM_MODULE::get_name(const UDM_NAME_STYLE&) const { return m_name; }

UDM_UNFOLDED_INSTANCE::UDM_UNFOLDED_INSTANCE(std::string name, const UDM_UNFOLDED_INSTANCE& root,
                                             std::vector<std::string> port_names)
    : m_data(std::make_shared<const DATA>(DATA{std::move(name), std::string(), root.m_data, std::move(port_names)})) {}

// A null m_root is what marks a root. The instance gets no ports, so each port index gives an
// invalid port.
UDM_UNFOLDED_INSTANCE UDM_UNFOLDED_INSTANCE::make_root(std::string name, std::string uid) {
    return UDM_UNFOLDED_INSTANCE(std::make_shared<const DATA>(DATA{std::move(name), std::move(uid), nullptr, {}}));
}

std::string UDM_UNFOLDED_INSTANCE::get_name(const UDM_NAME_STYLE&) const {
    return m_data != nullptr ? m_data->m_name : std::string();
}

UDM_UNFOLDED_INSTANCE UDM_UNFOLDED_INSTANCE::get_ip_root_instance() const {
    if (m_data == nullptr) return UDM_UNFOLDED_INSTANCE();
    // Follows one link only, so the `root` given to the constructor should itself be a root. An
    // instance made with an invalid root counts as its own. The result shares the root's data and
    // so compares equal to it; separately made instances differ even under the same name.
    return UDM_UNFOLDED_INSTANCE(m_data->m_root != nullptr ? m_data->m_root : m_data);
}

UDM_INST_PORT UDM_UNFOLDED_INSTANCE::get_unfolded_inst_port_by_index(unsigned index) const {
    if (m_data == nullptr || index >= m_data->m_ports.size()) return UDM_INST_PORT();
    return UDM_INST_PORT(UDM_PORT(nullptr, index, m_data->m_ports[index]));
}

UDM_UNFOLDED_INSTANCE_ATTRIBUTES UDM_LEGACY_API::get_attributes(const UDM_UNFOLDED_INSTANCE& instance) const {
    return UDM_UNFOLDED_INSTANCE_ATTRIBUTES(instance.m_data != nullptr ? instance.m_data->m_uid : std::string());
}

const UDM_LEGACY_API* UDM_DB::get_legacy_api() const {
    static const UDM_LEGACY_API s_legacy_api;
    return &s_legacy_api;
}

const std::vector<UDM_MODULE>& UDM_DB::iter_modules(bool) const { return m_modules; }

// The devices with the trait all get the address of one static model, which udm_model_with_graph
// uses as part of its map key.
const UDM_DB* udm_get_device_model(DEV_DEVICE_ENUM device) {
    // Cell types "lab", "mlab", "m20k" (trait 1) and two modules that are no cell type.
    static const UDM_DB s_model({UDM_MODULE("lab", 1u << UDM_MODULE_TRAIT_CELL_TYPE), UDM_MODULE("io_ring", 0),
                                 UDM_MODULE("mlab", 1u << UDM_MODULE_TRAIT_CELL_TYPE),
                                 UDM_MODULE("m20k", 1u << UDM_MODULE_TRAIT_CELL_TYPE), UDM_MODULE("clock_tree", 0)});
    DEV_PART_MANAGER parts;
    return parts.test_device_trait_of(device, DEV_DEVICE_TRAIT_UDM) ? &s_model : nullptr;
}

namespace {

// The model of a device with the routing template graph of its die, made
// once per die shape and kept until the process exits.
const UDM_DB* udm_model_with_graph(const UDM_DB& model, const DYGR_ROUTE_INFO& die) {
    // Done before the lock below is taken, so the two mutexes are never held together.
    const UDM_ROUTING::GRAPH* graph = udm_get_die_routing_template_graph(die);
    if (graph == nullptr) return &model;
    static std::mutex s_mutex;
    static auto* s_models = new std::map<std::pair<const UDM_DB*, const UDM_ROUTING::GRAPH*>,
                                         std::unique_ptr<UDM_DB>>;  // never freed: see above
    std::lock_guard<std::mutex> lock(s_mutex);
    // A new key starts with a null pointer. If making the model throws, the entry stays null and
    // the next call tries again.
    std::unique_ptr<UDM_DB>& entry = (*s_models)[std::make_pair(&model, graph)];
    if (!entry) entry = std::make_unique<UDM_DB>(model.iter_modules(true), graph);
    return entry.get();
}

}  // namespace

const UDM_ROUTING::GRAPH* udm_get_die_routing_template_graph(const DYGR_ROUTE_INFO& die) {
    const std::uint64_t tiles = std::uint64_t(die.get_x_extent()) * std::uint64_t(die.get_y_extent());
    // These tests keep the modulo from dividing by zero, the casts to 16 bits from losing digits,
    // and the GRAPH constructor from raising an internal error over the extents. A die of 10 by 5
    // tiles with 150 elements has 3 per tile; with 151 it gets no graph.
    if (tiles == 0 || die.get_x_extent() > int(UDM_ROUTING::GRAPH::MAX_EXTENT) ||
        die.get_y_extent() > int(UDM_ROUTING::GRAPH::MAX_EXTENT) || die.get_num_elements() == 0 ||
        die.get_num_elements() % tiles != 0)
        return nullptr;
    const std::size_t per_tile = die.get_num_elements() / tiles;
    if (per_tile > 0xFFFFu) return nullptr;
    std::vector<UDM_ROUTING::GRAPH::SLOT> slots(per_tile);
    // The first tile's elements have the ids 0 to per_tile - 1. That the other tiles repeat them
    // is taken as given and not tested here.
    for (std::size_t s = 0; s < slots.size(); ++s) {
        const DYGR_ROUTE_ELEMENT* element = die.get_element_by_id(static_cast<DYGR_ROUTE_GRAPH_ID>(s));
        slots[s] = {static_cast<std::uint16_t>(element->get_element_enum()),
                    static_cast<std::uint32_t>(element->get_index())};
    }
    using KEY = std::tuple<int, int, std::vector<UDM_ROUTING::GRAPH::SLOT>>;
    static std::mutex s_mutex;
    static auto* s_graphs = new std::map<KEY, std::unique_ptr<UDM_ROUTING::GRAPH>>;  // never freed: see above
    // Held while the graph is built too, so that threads asking for the same shape at once get one
    // and the same graph.
    std::lock_guard<std::mutex> lock(s_mutex);
    KEY key(die.get_x_extent(), die.get_y_extent(), slots);
    const auto found = s_graphs->find(key);
    if (found != s_graphs->end()) return found->second.get();
    // Built before the map is touched: if the constructor throws, no null entry is left behind for
    // a later call to find and return.
    std::unique_ptr<UDM_ROUTING::GRAPH> graph = std::make_unique<UDM_ROUTING::GRAPH>(
        static_cast<std::uint16_t>(die.get_x_extent()), static_cast<std::uint16_t>(die.get_y_extent()), slots);
    std::unique_ptr<UDM_ROUTING::GRAPH>& entry = (*s_graphs)[key];
    entry = std::move(graph);
    return entry.get();
}

const UDM_DB* DEV_DEVICE::get_udm_db() const {
    // A device without basic info or without the trait has no model, and its die is then not
    // looked up.
    const UDM_DB* model = m_info != nullptr ? udm_get_device_model(m_info->get_device_enum()) : nullptr;
    if (model == nullptr) return nullptr;
    const DYGR_ROUTE_INFO* die = dygr_get_route_info(this);
    return die != nullptr ? udm_model_with_graph(*model, *die) : model;
}

bool DEV_PART_MANAGER::test_device_trait_of(DEV_DEVICE_ENUM device, int trait) const {
    // The Wyvernel II device is the synthetic database's model-described device.
    if (trait == DEV_DEVICE_TRAIT_64) return device == DEV_DEVICE_SYN_B610;
    if (trait == DEV_DEVICE_TRAIT_USES_TIMING_ROUTING_DELAYS) return device == DEV_DEVICE_SYN_W930;
    if (trait == DEV_DEVICE_TRAIT_USES_DETAILED_REDTAX_WITH_DSPF_ROUTING_MODELS) return device == DEV_DEVICE_SYN_W930;
    if (trait == DEV_DEVICE_TRAIT_ROUTING_DELAY_AUTOFILL) return false;
    if (trait == DEV_DEVICE_TRAIT_NO_PIN_TABLE) return device == DEV_DEVICE_SYN_B200;
    // 27: routing is modelled by parasitic (DSPF) data, as on the Wyvernel II device.
    if (trait == 27) return device == DEV_DEVICE_SYN_W930;
    // A trait not handled above also ends here and is false for every device.
    return trait == DEV_DEVICE_TRAIT_UDM && (device == DEV_DEVICE_SYN_W930 || device == DEV_DEVICE_SYN_B340);
}

// The device or family plays no part in these four functions: each overwrites `out` with the one
// normal or the one debug path.
void DEV_FAMILY_MANAGER::get_ddb_fullpath_of(DEV_DEVICE_ENUM, std::string& out) { out = gen_get_ddb_data_fullpath(); }

void DEV_FAMILY_MANAGER::get_ddb_fullpath_of(DEV_FAMILY_ENUM, std::string& out) { out = gen_get_ddb_data_fullpath(); }

void DEV_FAMILY_MANAGER::get_debug_ddb_fullpath_of(DEV_DEVICE_ENUM, std::string& out) {
    out = gen_get_debug_ddb_data_fullpath();
}

void DEV_FAMILY_MANAGER::get_debug_ddb_fullpath_of(DEV_FAMILY_ENUM, std::string& out) {
    out = gen_get_debug_ddb_data_fullpath();
}

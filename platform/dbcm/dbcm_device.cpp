// The device configuration model's tree and intent instances (see dbcm_device.h).
#include "platform/dbcm/dbcm_device.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include <cctype>
#include <map>

#include "ktl/ktl_regexp.h"
#include "platform/cut/cut_dev_dygr_dbcm_util.h"
#include "platform/dbcm/dbcm_intent.h"
#include "platform/dev/dstr.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/msg/msg_check.h"

// Holds a device as a tree of named nodes plus a parallel list of intent instances, so that one id
// indexes both. DBCM_DEVICE_BUILDER fills a device it owns through its add and set calls, and
// build() links each instance to its intent, derives the faster lookup tables and hands the device
// over. Until then the table getters answer empty tables, while child and attribute lookups work
// from the plain node lists and the attribute map. Ids follow the order of add_node calls, and the
// two generators that start from a die or a route graph require an empty tree because they rely on
// the first ids. Lookups that find nothing answer INVALID, null, false or an empty value.
#define DBCM_SOURCE_UNIT "platform/dbcm/dbcm_device"

// The reference points into the node itself, or to a shared empty list for an unknown node. Adding
// nodes can move the node storage, so don't hold the reference across add_node.
const std::vector<std::int32_t>& DBCM_TREE::get_child_ids(std::int32_t node) const {
    static const std::vector<std::int32_t> s_none;
    return contains(node) ? m_nodes[static_cast<std::size_t>(node)].m_children : s_none;
}

// Appends the children of node 0 only, and keeps what `ids` already holds. Other roots and their
// children are not reported.
void DBCM_TREE::get_children(std::vector<std::int32_t>& ids) const {
    const std::vector<std::int32_t>& top = get_child_ids(0);
    ids.insert(ids.end(), top.begin(), top.end());
}

// Appends names from the top down after whatever `path` already holds. Unnamed nodes are skipped.
// Without `with_root` only node 0 is left out: a root with another id still contributes its name.
void DBCM_TREE::get_path(std::int32_t node, bool with_root, std::vector<KSYM>& path) const {
    if (!contains(node)) return;
    // Counted first, then written from the node up into their places.
    std::size_t levels = 0;
    for (std::int32_t at = node; at != INVALID; at = m_nodes[static_cast<std::size_t>(at)].m_parent) {
        if (at == 0 && !with_root) break;
        if (!m_nodes[static_cast<std::size_t>(at)].m_symbol.is_null()) ++levels;
    }
    // With one name already in `path` and three levels to add, the size becomes 4 and the upward
    // walk fills slots 3, 2 and 1. Both walks must skip the same nodes, or slots would stay null
    // or existing names would be overwritten.
    std::size_t place = path.size() + levels;
    path.resize(place);
    for (std::int32_t at = node; at != INVALID; at = m_nodes[static_cast<std::size_t>(at)].m_parent) {
        if (at == 0 && !with_root) break;
        const KSYM name = m_nodes[static_cast<std::size_t>(at)].m_symbol;
        if (!name.is_null()) path[--place] = name;
    }
}

namespace {
// One shared empty set, so the table getters can return a reference even for an intent whose
// m_tables build() has not set yet.
const DBCM_INTENT_TABLES& no_tables() {
    static const DBCM_INTENT_TABLES s_none;
    return s_none;
}
}  // namespace

const DBCM_ATTRIBUTE_TABLE& DBCM_INTENT::get_attribute_table() const {
    return m_tables != nullptr ? m_tables->m_attributes : no_tables().m_attributes;
}

const DBCM_CHILD_INTENT_TABLE& DBCM_INTENT::get_child_intent_table() const {
    return m_tables != nullptr ? m_tables->m_children : no_tables().m_children;
}

// Empty until build() has installed the table.
const DBCM_INTENT_TABLE& DBCM_DEVICE::get_intent_table() const {
    static const DBCM_INTENT_TABLE s_none;
    return m_intent_table != nullptr ? *m_intent_table : s_none;
}

namespace {
// Nodes with more children than this are indexed by name.
constexpr std::size_t WIDE_NODE = 16;
// Puts the node in the upper 32 bits and the symbol id below, so the same name under two nodes
// gives two keys: node 2 with symbol id 5 becomes 2 * 2^32 + 5.
std::uint64_t child_key(std::int32_t node, KSYM name) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(node)) << 32) | name.get_id();
}
}  // namespace

// When siblings share a name, the first one added is the answer on both paths. INVALID stands for
// an unknown node as well as for an unknown name.
std::int32_t DBCM_TREE::get_child(std::int32_t node, KSYM name) const {
    if (!contains(node)) return INVALID;
    // A node with 16 children is scanned, one with 17 goes through the index. The emptiness test
    // covers a tree still being built: the index is filled by build(), and until then wide nodes
    // are scanned too.
    if (m_nodes[static_cast<std::size_t>(node)].m_children.size() > WIDE_NODE && !m_wide_children.empty()) {
        auto it = m_wide_children.find(child_key(node, name));
        return it == m_wide_children.end() ? INVALID : it->second;
    }
    for (std::int32_t child : m_nodes[static_cast<std::size_t>(node)].m_children) {
        if (m_nodes[static_cast<std::size_t>(child)].m_symbol == name) return child;
    }
    return INVALID;
}

// Values of `node` less those of `relative_to` (none: absolute); an entry
// undefined on either side stays as the node has it.
DBCM_BRANCH DBCM_TREE::branch_of(std::int32_t node, std::int32_t relative_to) const {
    DBCM_BRANCH branch;
    if (!contains(node)) return branch;
    const NODE& n = m_nodes[static_cast<std::size_t>(node)];
    // A leaf gets a null tree, so a branch carries the tree pointer only when its node has
    // children.
    branch.m_tree = n.m_children.empty() ? nullptr : this;
    branch.m_node = node;
    if (!n.m_index_offsets.empty()) branch.m_index_offsets = n.m_index_offsets;
    if (!n.m_sub_offsets.empty()) branch.m_sub_offsets = n.m_sub_offsets;
    // get_branch passes INVALID here and so leaves with absolute values. The subtraction below is
    // for get_child_branches.
    if (!contains(relative_to)) return branch;
    const NODE& base = m_nodes[static_cast<std::size_t>(relative_to)];
    branch.m_node -= relative_to;
    // Subtracts position by position, up to the shorter of the two lists. A child with offsets {2,
    // 3} under a parent with {1, 1} becomes {1, 2}, and {2, -1} becomes {1, -1}, since -1 marks an
    // undefined entry.
    auto relate = [](std::vector<std::int32_t>& own, const std::vector<std::int32_t>& parent) {
        for (std::size_t i = 0; i < own.size() && i < parent.size(); ++i) {
            if (own[i] != -1 && parent[i] != -1) own[i] -= parent[i];
        }
    };
    relate(branch.m_index_offsets, base.m_index_offsets);
    relate(branch.m_sub_offsets, base.m_sub_offsets);
    return branch;
}

DBCM_BRANCH DBCM_TREE::get_branch(std::int32_t node) const { return branch_of(node, INVALID); }

// A branch is the tree's only with the node's own values: one whose offsets
// were not made absolute as the tree gave them names no node, and has no
// children here.
void DBCM_TREE::get_child_branches(const DBCM_BRANCH& branch, std::vector<DBCM_BRANCH>& children) const {
    if (!contains(branch.m_node)) return;
    const NODE& node = m_nodes[static_cast<std::size_t>(branch.m_node)];
    if (branch.m_index_offsets != node.m_index_offsets || branch.m_sub_offsets != node.m_sub_offsets) return;
    for (std::int32_t child : m_nodes[static_cast<std::size_t>(branch.m_node)].m_children) {
        children.push_back(branch_of(child, branch.m_node));
    }
}

// A direct attribute accepts no symbol, even if a legal list was stored under its name earlier,
// because the kind is tested first. A custom attribute with an empty legal list accepts nothing
// either.
bool DBCM_ATTRIBUTE_DEFINITION::accepts(KSYM value) const {
    if (!m_is_custom) return false;
    for (KSYM legal : m_legal_values) {
        if (legal == value) return true;
    }
    return false;
}

// Uses the flat index once build() has set m_tables, and the attribute map before that. Null means
// that the intent has no attribute of this name. The pointer refers to the intent's own
// definition, so it is valid as long as the device.
const DBCM_ATTRIBUTE_DEFINITION* DBCM_INTENT::get_attribute_definition(KSYM name) const {
    if (m_tables != nullptr) {
        // A search without branches on the keys: callers ask for names in
        // no order a predictor would learn.
        std::size_t n = m_attribute_index.size();
        if (n == 0) return nullptr;
        const auto* base = m_attribute_index.data();
        // The index must be in ascending name order. If the name is present, it lies within the n
        // entries from `base` at each step. With 5 entries, n goes 5, 3, 2, 1, so three
        // comparisons leave one candidate. A name below all entries leaves `base` at the first,
        // and the equality test after the loop rejects it.
        while (n > 1) {
            const std::size_t half = n / 2;
            base = base[half].first <= name ? base + half : base;
            n -= half;
        }
        return base->first == name ? base->second : nullptr;
    }
    auto it = m_attributes.find(name);
    return it == m_attributes.end() ? nullptr : &it->second;
}

std::int32_t DBCM_DEVICE::get_instance_id_at(std::uint32_t location) const {
    auto it = m_placements.find(location);
    return it == m_placements.end() ? DBCM_TREE::INVALID : it->second;
}

std::int32_t DBCM_DEVICE::get_instance_id_at(std::int32_t x, std::int32_t y, std::int32_t z) const {
    auto it = m_xyz_placements.find({x, y, z});
    return it == m_xyz_placements.end() ? DBCM_TREE::INVALID : it->second;
}

// An instance's id is its position in m_instances, which add_node maintains, so no search is
// needed. The pointer refers into that vector and would not survive further growth of it.
const DBCM_INTENT_INSTANCE* DBCM_DEVICE::get_intent_instance(std::int32_t instance_id) const {
    if (instance_id < 0 || static_cast<std::size_t>(instance_id) >= m_instances.size()) return nullptr;
    return &m_instances[static_cast<std::size_t>(instance_id)];
}

// Returns the new node's id, which is the tree size before the call. The parent must have been
// added earlier: an unknown parent makes the node a root. Parents therefore have smaller ids than
// their children.
std::int32_t DBCM_DEVICE_BUILDER::add_node(std::int32_t parent, KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> type,
                                           KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> name,
                                           std::vector<std::int32_t> index_offsets,
                                           std::vector<std::int32_t> sub_offsets) {
    DBCM_TREE& tree = m_device->m_tree;
    const std::int32_t id = tree.size();
    DBCM_TREE::NODE node;
    node.m_type = type;
    node.m_symbol = name;
    node.m_parent = tree.contains(parent) ? parent : DBCM_TREE::INVALID;
    node.m_index_offsets = std::move(index_offsets);
    node.m_sub_offsets = std::move(sub_offsets);
    // Only the id is stored in the parent, so the push_back on the next line may move all nodes
    // without breaking the link.
    if (node.m_parent != DBCM_TREE::INVALID) tree.m_nodes[static_cast<std::size_t>(parent)].m_children.push_back(id);
    tree.m_nodes.push_back(std::move(node));
    DBCM_INTENT_INSTANCE instance;
    instance.m_type = type;
    instance.m_name = name;
    instance.m_id = id;
    // Must stay paired with the push onto m_nodes: the two lists share their indices. The
    // instance's intent is left for build() to fill in, so types can gain attributes after their
    // nodes exist.
    m_device->m_instances.push_back(instance);
    return id;
}

// Creates the intent on first mention of the type. Adding the same attribute again replaces its
// legal values and default, but keeps a type given by set_attribute_type.
void DBCM_DEVICE_BUILDER::add_custom_attribute(KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> type, KSYM name,
                                               std::vector<KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>> legal_values,
                                               KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> default_value) {
    DBCM_INTENT& intent = m_device->m_intents[type];
    intent.m_type = type;
    DBCM_ATTRIBUTE_DEFINITION& def = intent.m_attributes[name];
    def.m_is_custom = true;
    def.m_legal_values = std::move(legal_values);
    def.m_default = default_value;
}

// Turns an existing custom attribute of that name into a direct one. From then on accepts()
// refuses every symbol for it.
void DBCM_DEVICE_BUILDER::add_direct_attribute(KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> type, KSYM name, std::uint32_t width) {
    DBCM_INTENT& intent = m_device->m_intents[type];
    intent.m_type = type;
    DBCM_ATTRIBUTE_DEFINITION& def = intent.m_attributes[name];
    def.m_is_custom = false;
    def.m_width = width;
}

// May come before or after the call that adds the attribute, since each leaves the other's fields
// alone. Called alone, it still creates an entry for `name`.
void DBCM_DEVICE_BUILDER::set_attribute_type(KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> type, KSYM name,
                                             KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> attribute_type) {
    DBCM_INTENT& intent = m_device->m_intents[type];
    intent.m_type = type;
    intent.m_attributes[name].m_type = attribute_type;
}

void DBCM_DEVICE_BUILDER::set_classification(KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> type,
                                             KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> classification) {
    DBCM_INTENT& intent = m_device->m_intents[type];
    intent.m_type = type;
    intent.m_classification = classification;
}

// Falls back to the instance's own name when no emulator name is recorded.
std::string DBCM_DEVICE::get_emulator_block_name(KSYM name) const {
    auto it = m_emulator_block_names.find(name);
    return it == m_emulator_block_names.end() ? std::string(name.cname()) : it->second;
}

// The root's name is left out, so a root gives "/" while an unknown id gives an empty string. The
// leading character is '/' whatever the separator: with '.', nodes a and b below the root give
// "/a.b".
std::string DBCM_DEVICE::get_path_str(std::int32_t instance_id, char separator) const {
    if (instance_id < 0 || instance_id >= m_tree.size()) return std::string();
    std::vector<std::int32_t> chain;
    for (std::int32_t node = instance_id; node > 0 && m_tree.get_parent(node) != DBCM_TREE::INVALID;
         node = m_tree.get_parent(node)) {
        chain.push_back(node);
    }
    std::string path = "/";
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (it != chain.rbegin()) path += separator;
        path += m_tree.get_symbol(*it).get_symbol().cname();
    }
    return path;
}

// Reads what get_path_str writes with '/' for nodes below node 0, where the walk starts. Empty
// segments are skipped, so "/a//b/" and "a/b" name the same node, and "" and "/" both name node 0.
std::int32_t DBCM_DEVICE::get_instance_id(const std::string& path) const {
    const DBCM_TREE& tree = m_tree;
    if (tree.size() == 0) return DBCM_TREE::INVALID;
    const KSYM scope = KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>::get_namespace_symbol();
    std::int32_t node = 0;
    std::string::size_type begin = 0;
    while (begin < path.size()) {
        std::string::size_type end = path.find('/', begin);
        if (end == std::string::npos) end = path.size();
        if (end > begin) {
            const KSYM name = KSYM::get(scope, std::string_view(path).substr(begin, end - begin));
            // Stops here because a null name passed to get_child could match an unnamed child.
            if (name.is_null()) return DBCM_TREE::INVALID;
            node = tree.get_child(node, name);
            if (node == DBCM_TREE::INVALID) return DBCM_TREE::INVALID;
        }
        // For the last segment `end` is the path's size, so `begin` moves past it and the loop
        // ends.
        begin = end + 1;
    }
    return node;
}

// Can be repeated freely: an intent that exists already keeps its attributes, ports and children.
void DBCM_DEVICE_BUILDER::add_intent(KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> type) {
    m_device->m_intents[type].m_type = type;
}

// Keeps names in the order added for each direction, repeats included.
void DBCM_DEVICE_BUILDER::add_top_level_port(KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> type, int direction, std::string name) {
    add_intent(type);
    m_device->m_intents[type].m_top_level_ports[direction].push_back(std::move(name));
}

const std::vector<std::string>& DBCM_INTENT::get_top_level_port_names(int direction) const {
    static const std::vector<std::string> s_none;
    const auto it = m_top_level_ports.find(direction);
    return it == m_top_level_ports.end() ? s_none : it->second;
}

// Child names keep the order in which they were first added. Naming one again changes its type in
// place.
void DBCM_DEVICE_BUILDER::add_child_intent(KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> type, KSYM name,
                                           KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> child_type) {
    add_intent(type);
    // Registers the child type as well, because has_child_intent_cycle and build() look it up in
    // m_intents and use the result without testing it.
    add_intent(child_type);
    auto& children = m_device->m_intents[type].m_child_types;
    for (auto& child : children) {
        if (child.first == name) {
            child.second = child_type;
            return;
        }
    }
    children.emplace_back(name, child_type);
}

// Depth-first over the child-intent types with an explicit stack: a type met
// again while it is still on the path closes a cycle.
bool DBCM_DEVICE_BUILDER::has_child_intent_cycle() const {
    enum class STATE { NEW, ON_PATH, DONE };
    // A type not seen yet reads as NEW, because map::operator[] value-initializes the entry and
    // NEW is the enumerator with value 0.
    std::map<KSYM, STATE> state;
    for (const auto& [type, intent] : m_device->m_intents) {
        if (state[type] != STATE::NEW) continue;
        // (intent type, next child position)
        std::vector<std::pair<KSYM, std::size_t>> stack{{type, 0}};
        state[type] = STATE::ON_PATH;
        while (!stack.empty()) {
            // `at` and `next` refer into the stack's top entry, so neither may be used after the
            // pop or the emplace_back below. This is why the state is set before the pop and
            // `next` advances before the push.
            auto& [at, next] = stack.back();
            const auto found = m_device->m_intents.find(at);
            const auto& children = found->second.m_child_types;
            if (next == children.size()) {
                state[at] = STATE::DONE;
                stack.pop_back();
                continue;
            }
            const KSYM child = children[next++].second;
            STATE& child_state = state[child];
            // A type that lists itself as a child is caught here too. A shared child is no cycle:
            // with A to B, A to C and B to C, C is DONE by the time A reaches it and is passed
            // over.
            if (child_state == STATE::ON_PATH) return true;
            if (child_state == STATE::NEW) {
                child_state = STATE::ON_PATH;
                stack.emplace_back(child, 0);
            }
        }
    }
    return false;
}

// Instances find their intents here, whatever order they were added in.
std::unique_ptr<DBCM_DEVICE> DBCM_DEVICE_BUILDER::build() {
    for (DBCM_INTENT_INSTANCE& instance : m_device->m_instances) {
        DBCM_INTENT& intent = m_device->m_intents[instance.m_type];  // a type without attributes too
        intent.m_type = instance.m_type;
        instance.m_intent = &intent;
    }
    // Runs before the tables are made, so no child-intent table is built from types that contain
    // themselves.
    MSG_CHECK(!has_child_intent_cycle(), "child intents form no cycle", "DBCM", DBCM_SOURCE_UNIT);
    auto intent_table = std::make_shared<DBCM_INTENT_TABLE>();
    for (auto& [type, intent] : m_device->m_intents) {
        auto tables = std::make_shared<DBCM_INTENT_TABLES>();
        for (const auto& [name, definition] : intent.m_attributes) {
            // Each attribute is allocated separately, so the pointer put in the table stays valid
            // while the storage vector grows.
            tables->m_attribute_storage.push_back(std::make_unique<DBCM_ATTRIBUTE>(name, definition));
            tables->m_attributes.insert_impl(name, tables->m_attribute_storage.back().get());
        }
        for (const auto& [name, child_type] : intent.m_child_types)
            tables->m_children.insert_impl(name, &m_device->m_intents.find(child_type)->second);
        // From here on get_attribute_definition reads m_attribute_index instead of the map, so the
        // index has to be refilled before anyone asks this intent for an attribute.
        intent.m_tables = std::move(tables);
        intent.m_attribute_index.clear();
        for (const auto& [name, definition] : intent.m_attributes)
            intent.m_attribute_index.emplace_back(name, &definition);
        intent_table->insert_impl(intent.m_type, &intent);
    }
    m_device->m_intent_table = std::move(intent_table);
    DBCM_TREE& tree = m_device->m_tree;
    tree.m_wide_children.clear();
    for (std::int32_t node = 0; node < tree.size(); ++node) {
        const DBCM_TREE::NODE& n = tree.m_nodes[static_cast<std::size_t>(node)];
        // Must use the same limit as get_child. A node that get_child treats as wide but that was
        // skipped here would seem to have no children as soon as another node filled the index.
        if (n.m_children.size() <= WIDE_NODE) continue;
        // The first child of a name wins, as in the linear search.
        for (std::int32_t child : n.m_children)
            tree.m_wide_children.insert_impl(child_key(node, tree.m_nodes[static_cast<std::size_t>(child)].m_symbol),
                                             child);
    }
    // Keyed by the instance's own name, not its path. get_instance_location reads this table, so
    // it finds nothing before build().
    m_device->m_xyz_by_name.clear();
    for (const auto& [xyz, id] : m_device->m_xyz_placements)
        m_device->m_xyz_by_name.emplace(tree.get_symbol(id).get_symbol(), xyz);
    m_device->m_top_level_blocks.clear();
    if (tree.size() > 0) m_device->m_top_level_blocks = tree.m_nodes[0].m_children;
    std::unique_ptr<DBCM_DEVICE> device = std::move(m_device);
    // The builder starts over with an empty device, so it can be used again and ids begin at 0.
    m_device = std::make_unique<DBCM_DEVICE>();
    return device;
}

// Builds a root and `depth` levels below it, each node having `fanout` children. Fanout 2 and
// depth 3 give 1 + 2 + 4 + 8 = 15 nodes, and depth 0 gives the root alone.
std::int32_t DBCM_DEVICE_BUILDER::add_uniform_tree(KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> type,
                                                   KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> name, int fanout, int depth) {
    const std::int32_t root = add_node(-1, type, name, {0, 0}, {0});
    add_uniform_levels(root, type, fanout, depth);
    return root;
}

// New ids start at the current tree size, wherever `root` is. In a tree holding only root 0,
// fanout 2 and depth 2 give ids 1 and 2 on the first level, then 3 and 4 under node 1, and 5 and 6
// under node 2. Index offsets are {level, position among siblings} and the sub offset is the
// level.
void DBCM_DEVICE_BUILDER::add_uniform_levels(std::int32_t root, KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> type, int fanout,
                                             int depth) {
    std::vector<KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>> names;
    for (int i = 0; i < fanout; ++i) {
        std::string child = "n";
        child += std::to_string(i);
        // The names are made once and shared by all parents, so siblings differ in name but
        // cousins don't.
        names.emplace_back(child);
    }
    // Level by level, so nodes are numbered breadth-first.
    std::vector<std::int32_t> level{root};
    for (int d = 1; d <= depth; ++d) {
        std::vector<std::int32_t> next;
        next.reserve(level.size() * static_cast<std::size_t>(fanout));
        for (std::int32_t parent : level) {
            for (int i = 0; i < fanout; ++i) {
                next.push_back(add_node(parent, type, names[static_cast<std::size_t>(i)], {d, i}, {d}));
            }
        }
        level = std::move(next);
    }
}

// Returns the number of top-level blocks. These are separate roots, each with its own uniform tree
// below it.
std::int32_t DBCM_DEVICE_BUILDER::add_die_top_level_blocks(const DYGR_DIE_INFO& die,
                                                           KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> type, int fanout,
                                                           int depth) {
    const DYGR_PLACE_INFO* place = die.get_place_info();
    MSG_CHECK(place != nullptr, "die has placement information", "DBCM", DBCM_SOURCE_UNIT);
    // Root ids have to start at 0, as the placement loop compares the instance ids from the
    // utility with the root count and uses them as node ids.
    MSG_CHECK(m_device->m_tree.size() == 0, "top-level blocks are the first nodes", "DBCM", DBCM_SOURCE_UNIT);
    // Two placement columns share a block, rounded up: 5 columns give 3 blocks per row, named X0,
    // X2 and X4. The root for block column c in row y has id y * block_columns + c, so X2Y2 is 2 *
    // 3 + 1 = 7.
    const int block_columns = (place->get_num_columns() + 1) / 2;
    const int rows = place->get_num_rows();
    // Roots first, so that root k is instance k.
    for (int y = 0; y < rows; ++y) {
        for (int c = 0; c < block_columns; ++c) {
            const std::string name = "X" + std::to_string(2 * c) + "Y" + std::to_string(y);
            add_node(-1, type, KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>(name), {0, 0}, {0});
        }
    }
    const std::int32_t roots = m_device->m_tree.size();
    // Runs only after all roots exist. Growing each tree right after its root would put
    // descendants between the roots and shift the later root ids.
    for (std::int32_t root = 0; root < roots; ++root) add_uniform_levels(root, type, fanout, depth);
    const CUT_DEV_DYGR_DBCM_UTIL util(&die);
    for (DEV_GLOBAL_ID gid = 0; gid < place->get_num_all_blocks(); ++gid) {
        const DEV_GLOBAL_ID instance = util.get_top_level_dbcm_instance_id(gid);
        // Ids at or past the root count belong to no top-level block and are not placed.
        if (instance < static_cast<DEV_GLOBAL_ID>(roots)) place_instance(static_cast<std::int32_t>(instance), gid);
    }
    return roots;
}

// Builds a chip, tile, switch-group and mux hierarchy from the route graph's wire and clock-mux
// elements. Returns the number of tiles made, not the number of nodes. Tiles and groups are
// created when their first element turns up, so their ids follow router id order.
std::int32_t DBCM_DEVICE_BUILDER::add_generated_routing_mux_blocks(const DYGR_ROUTE_INFO& route_info) {
    using BCM = KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>;
    MSG_CHECK(m_device->m_tree.size() == 0, "routing-mux blocks are the first nodes", "DBCM", DBCM_SOURCE_UNIT);
    const BCM chip_t("chip_t"), tile_t("rt_tile_block"), sb_t("rt_sb"), mux_t("rt_wire_mux"), mux2_t("rt_wire_mux2"),
        stage_t("rt_stage_mux"), ck_t("rt_ck_mux");
    const KSYM sel = BCM("sel"), powerdown_mode = BCM("powerdown_mode"), powermode_dc = BCM("powermode_dc");
    // The first value doubles as the default below, so MUX_DIS must stay in front. The lists end
    // up with 33 mux values and 32 clock values.
    std::vector<BCM> mux_values{BCM("MUX_DIS")}, clk_values;
    for (int i = 0; i < 32; ++i) {
        mux_values.emplace_back("MUX" + std::to_string(i) + "_");
        clk_values.emplace_back("CLKIN" + std::to_string(i));
    }
    const std::vector<BCM> power{BCM("TRUE"), BCM("FALSE")}, dc{BCM("POWERDOWN"), BCM("POWERUP")};
    // mux2_t gets no `sel`: the selection of a two-stage mux is held by its two stage_t children.
    for (const BCM type : {mux_t, stage_t}) {
        add_custom_attribute(type, sel, mux_values, mux_values.front());
        add_custom_attribute(type, powerdown_mode, power, BCM("FALSE"));
    }
    add_custom_attribute(mux_t, powermode_dc, dc, BCM("POWERUP"));
    for (const BCM type : {sb_t, mux2_t}) add_custom_attribute(type, powerdown_mode, power, BCM("FALSE"));
    add_custom_attribute(ck_t, sel, clk_values, clk_values.front());
    add_custom_attribute(ck_t, powerdown_mode, power, BCM("FALSE"));

    // Becomes node 0, which the tile blocks below name as their parent. This is why the tree has
    // to be empty on entry.
    add_node(-1, chip_t, BCM("chip"));
    std::unordered_map<std::uint32_t, std::int32_t> blocks;                 // by tile
    std::map<std::pair<std::int32_t, DEV_ELEMENT_ENUM>, std::int32_t> sbs;  // by (block, kind)
    std::unordered_map<std::string, BCM> names;
    // The same few names recur in many tiles, so each text is turned into a symbol once and then
    // reused.
    const auto name = [&names](const std::string& text) {
        auto it = names.find(text);
        if (it == names.end()) it = names.emplace(text, BCM(text)).first;
        return it->second;
    };
    const BCM st0("st_br0_rb"), st1("st_br1_rb");
    const auto columns = static_cast<std::uint32_t>(route_info.get_x_extent());
    for (std::size_t id = 0; id < route_info.get_num_elements(); ++id) {
        const DEV_GLOBAL_ID gid = dygr_make_gid_from_router_id(static_cast<DYGR_ROUTE_GRAPH_ID>(id));
        const DYGR_ELEMENT_ROLE role = route_info.get_role(gid);
        if (role != DYGR_ROLE_WIRE && role != DYGR_ROLE_CLOCK_MUX) continue;
        const DYGR_ROUTE_ELEMENT* re = route_info.get_route_element(gid);
        // Numbers tiles row by row: with 100 columns, x 5 and y 2 give 205. The key is unique as
        // long as x stays below the column count.
        const std::uint32_t tile =
            static_cast<std::uint32_t>(re->get_y()) * columns + static_cast<std::uint32_t>(re->get_x());
        auto block = blocks.find(tile);
        if (block == blocks.end()) {
            const BCM block_name("X" + std::to_string(re->get_x()) + "Y" + std::to_string(re->get_y()));
            block = blocks.emplace(tile, add_node(0, tile_t, block_name)).first;
        }
        const std::string index = std::to_string(re->get_index());
        if (role == DYGR_ROLE_CLOCK_MUX) {
            // Clock muxes hang directly under the tile and belong to no switch group.
            add_node(block->second, ck_t, name("ck_dolsgn_" + index));
            continue;
        }
        const DEV_ELEMENT_ENUM kind = route_info.get_dev_element_from_gid(gid);
        auto sb = sbs.find({block->second, kind});
        if (sb == sbs.end()) {
            std::string lower = dstr_get_debug_string(kind);
            // The cast to unsigned char is needed because tolower is undefined for negative values
            // other than EOF, which a plain char may hold.
            for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            sb = sbs.emplace(std::make_pair(block->second, kind),
                             add_node(block->second, sb_t, name("sb_dolsgn_" + lower)))
                     .first;
        }
        const BCM mux_name = name("wire_br" + index + "_rb_dot_mux");
        // Indices 2, 10, 18 and so on get a two-stage mux with two children. The others, such as
        // 3, get a single mux with its own `sel`.
        if (re->get_index() % 8 != 2) {
            add_node(sb->second, mux_t, mux_name);
        } else {
            const std::int32_t mux = add_node(sb->second, mux2_t, mux_name);
            add_node(mux, stage_t, st0);
            add_node(mux, stage_t, st1);
        }
    }
    return static_cast<std::int32_t>(blocks.size());
}

const std::string& DBCM_DEVICE::get_intent_version(std::int32_t instance_id) const {
    static const std::string s_none;
    const auto it = m_intent_versions.find(instance_id);
    return it == m_intent_versions.end() ? s_none : it->second;
}

// The whole version must match, not a part of it. An instance without a recorded version is
// matched as empty text, so a pattern such as .* accepts it.
bool DBCM::intent_version_matches(const DBCM_DEVICE* device, std::int32_t instance_id, const std::string& pattern) {
    if (device == nullptr) return false;
    // Callers ask with one pattern over many instances: each thread keeps the
    // last pattern it compiled. A pattern that does not compile matches nothing.
    thread_local std::string s_pattern;
    thread_local std::optional<KTL_REGEXP> s_compiled;
    // The optional is tested as well as the text: s_pattern starts out empty, so a first call with
    // an empty pattern would otherwise find it equal and use an expression that was never
    // compiled.
    if (!s_compiled || s_pattern != pattern) {
        s_compiled.emplace(pattern, KTL_REGEXP_OPTIONS{.m_ecmascript = true});
        s_pattern = pattern;
    }
    return s_compiled->full_match(device->get_intent_version(instance_id));
}

// The three pointers must not be null. They are written only on success, so on false the caller's
// values are unchanged.
bool DBCM_DEVICE::get_instance_location(KSYM name, std::int32_t* x, std::int32_t* y, std::int32_t* z) const {
    const auto it = m_xyz_by_name.find(name);
    if (it == m_xyz_by_name.end()) return false;
    std::tie(*x, *y, *z) = it->second;
    return true;
}

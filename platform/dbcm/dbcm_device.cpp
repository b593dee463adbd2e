// The device configuration model's tree and intent instances (see dbcm_device.h).
#include "platform/dbcm/dbcm_device.h"

#include <cstddef>
#include <regex>
#include <string>
#include <utility>

#include "platform/cut/cut_dev_dygr_dbcm_util.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/msg/msg_check.h"

#define DBCM_SOURCE_UNIT "platform/dbcm/dbcm_device"

KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> DBCM_TREE::get_type(std::int32_t node) const {
    return contains(node) ? m_nodes[static_cast<std::size_t>(node)].m_type : KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>();
}

KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> DBCM_TREE::get_symbol(std::int32_t node) const {
    return contains(node) ? m_nodes[static_cast<std::size_t>(node)].m_symbol : KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>();
}

std::int32_t DBCM_TREE::get_parent(std::int32_t node) const {
    return contains(node) ? m_nodes[static_cast<std::size_t>(node)].m_parent : INVALID;
}

std::int32_t DBCM_TREE::get_child(std::int32_t node, KSYM name) const {
    if (!contains(node)) return INVALID;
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
    branch.m_tree = n.m_children.empty() ? nullptr : this;
    branch.m_node = node;
    branch.m_index_offsets = n.m_index_offsets;
    branch.m_sub_offsets = n.m_sub_offsets;
    if (!contains(relative_to)) return branch;
    const NODE& base = m_nodes[static_cast<std::size_t>(relative_to)];
    branch.m_node -= relative_to;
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

bool DBCM_ATTRIBUTE_DEFINITION::accepts(KSYM value) const {
    if (!m_is_custom) return false;
    for (KSYM legal : m_legal_values) {
        if (legal == value) return true;
    }
    return false;
}

const DBCM_ATTRIBUTE_DEFINITION* DBCM_INTENT::get_attribute_definition(KSYM name) const {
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

const DBCM_INTENT_INSTANCE* DBCM_DEVICE::get_intent_instance(std::int32_t instance_id) const {
    if (instance_id < 0 || static_cast<std::size_t>(instance_id) >= m_instances.size()) return nullptr;
    return &m_instances[static_cast<std::size_t>(instance_id)];
}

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
    if (node.m_parent != DBCM_TREE::INVALID) tree.m_nodes[static_cast<std::size_t>(parent)].m_children.push_back(id);
    tree.m_nodes.push_back(std::move(node));
    DBCM_INTENT_INSTANCE instance;
    instance.m_type = type;
    instance.m_name = name;
    instance.m_id = id;
    m_device->m_instances.push_back(instance);
    return id;
}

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

void DBCM_DEVICE_BUILDER::add_direct_attribute(KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> type, KSYM name, std::uint32_t width) {
    DBCM_INTENT& intent = m_device->m_intents[type];
    intent.m_type = type;
    DBCM_ATTRIBUTE_DEFINITION& def = intent.m_attributes[name];
    def.m_is_custom = false;
    def.m_width = width;
}

// Instances find their intents here, whatever order they were added in.
std::unique_ptr<DBCM_DEVICE> DBCM_DEVICE_BUILDER::build() {
    for (DBCM_INTENT_INSTANCE& instance : m_device->m_instances) {
        DBCM_INTENT& intent = m_device->m_intents[instance.m_type];  // a type without attributes too
        intent.m_type = instance.m_type;
        instance.m_intent = &intent;
    }
    std::unique_ptr<DBCM_DEVICE> device = std::move(m_device);
    m_device = std::make_unique<DBCM_DEVICE>();
    return device;
}

std::int32_t DBCM_DEVICE_BUILDER::add_uniform_tree(KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> type,
                                                   KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> name, int fanout, int depth) {
    const std::int32_t root = add_node(-1, type, name, {0, 0}, {0});
    add_uniform_levels(root, type, fanout, depth);
    return root;
}

void DBCM_DEVICE_BUILDER::add_uniform_levels(std::int32_t root, KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> type, int fanout,
                                             int depth) {
    std::vector<KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>> names;
    for (int i = 0; i < fanout; ++i) {
        std::string child = "n";
        child += std::to_string(i);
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

std::int32_t DBCM_DEVICE_BUILDER::add_die_top_level_blocks(const DYGR_DIE_INFO& die,
                                                           KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> type, int fanout,
                                                           int depth) {
    const DYGR_PLACE_INFO* place = die.get_place_info();
    MSG_CHECK(place != nullptr, "die has placement information", "DBCM", DBCM_SOURCE_UNIT);
    MSG_CHECK(m_device->m_tree.size() == 0, "top-level blocks are the first nodes", "DBCM", DBCM_SOURCE_UNIT);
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
    for (std::int32_t root = 0; root < roots; ++root) add_uniform_levels(root, type, fanout, depth);
    const CUT_DEV_DYGR_DBCM_UTIL util(&die);
    for (DEV_GLOBAL_ID gid = 0; gid < place->get_num_all_blocks(); ++gid) {
        const DEV_GLOBAL_ID instance = util.get_top_level_dbcm_instance_id(gid);
        if (instance < static_cast<DEV_GLOBAL_ID>(roots)) place_instance(static_cast<std::int32_t>(instance), gid);
    }
    return roots;
}

const std::string& DBCM_DEVICE::get_intent_version(std::int32_t instance_id) const {
    static const std::string s_none;
    const auto it = m_intent_versions.find(instance_id);
    return it == m_intent_versions.end() ? s_none : it->second;
}

bool DBCM::intent_version_matches(const DBCM_DEVICE* device, std::int32_t instance_id, const std::string& pattern) {
    if (device == nullptr) return false;
    try {
        return std::regex_match(device->get_intent_version(instance_id), std::regex(pattern));
    } catch (const std::regex_error&) {
        return false;
    }
}

bool DBCM_DEVICE::get_instance_location(KSYM name, std::int32_t* x, std::int32_t* y, std::int32_t* z) const {
    for (const auto& [xyz, id] : m_xyz_placements) {
        if (m_tree.get_symbol(id).get_symbol() != name) continue;
        std::tie(*x, *y, *z) = xyz;
        return true;
    }
    return false;
}

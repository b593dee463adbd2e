// Block ports of the die's routing graph (see dygr_block_ports.h).
#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/dygr/dygr_route_info.h"
#include "platform/msg/msg_internal_error.h"

namespace {

constexpr const char* DYGR_MODULE = "DYGR";
constexpr const char* DYGR_UNIT = "dygr/dygr_block_ports";

// Evaluates cond exactly once, which matters because one use below does its insertion inside the
// condition. The do/while form makes a use a single statement that takes its own semicolon, and
// __LINE__ gives the line of the use.
#define DYGR_BLOCK_CHECK(cond, text)                                                       \
    do {                                                                                   \
        if (!(cond)) MSG_INTERNAL_ERROR::report((text), DYGR_MODULE, DYGR_UNIT, __LINE__); \
    } while (false)

}  // namespace

// Built completely by add_block_instances and only read by the query methods. A null m_block_ports
// means that there are no block instances, and the queries then answer with false, zero, an
// illegal gid or an empty list.
struct DYGR_ROUTE_INFO::BLOCK_PORTS {
    // What a port element is called, independent of the tile: the same (kind, index) must mean the
    // same port wherever a block is placed.
    struct IDENTIFIERS {
        DEV_ELEMENT_ENUM m_block_kind;
        BLC_PORT_TYPE m_port_type;
        std::string m_name;
    };
    struct PORT {
        DEV_GLOBAL_ID m_block;
        bool m_top_level;
    };
    // Per port type, the block's ports in template order.
    using BLOCK = std::array<std::vector<std::pair<std::string, DEV_GLOBAL_ID>>, BLC_PORT_TYPE_COUNT>;

    std::map<std::pair<int, int>, IDENTIFIERS> m_identifiers;  // by (element kind, index)
    std::unordered_map<DEV_GLOBAL_ID, PORT> m_ports;           // by element gid
    std::unordered_map<DEV_GLOBAL_ID, BLOCK> m_blocks;         // by placement gid
    // Puts the source gid in the upper 32 bits and the target in the lower, so the edge (1, 2)
    // hashes 0x100000002 and its reverse (2, 1) hashes 0x200000001.
    struct EDGE_HASH {
        std::size_t operator()(const std::pair<DEV_GLOBAL_ID, DEV_GLOBAL_ID>& e) const noexcept {
            return std::hash<std::uint64_t>()((static_cast<std::uint64_t>(e.first) << 32) | e.second);
        }
    };
    std::unordered_set<std::pair<DEV_GLOBAL_ID, DEV_GLOBAL_ID>, EDGE_HASH> m_edges;  // every template edge, graph 1
    // Template edges that the grid's rules do not make, as route-graph ids
    // (a listed die takes them into its own edge lists instead).
    std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> m_extra_fanouts;
    // Both maps serve only while building: they are emptied once make_dense has copied them into
    // the arrays below.
    std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> m_extra_fanins;
    // Dense copies for the per-element queries, by route-graph id: the block
    // of each port (DEV_ILLEGAL_GLOBAL_ID for none) and the template edges
    // from each element (m_edge_targets[m_edge_offsets[id] .. m_edge_offsets[id + 1]]).
    std::vector<DEV_GLOBAL_ID> m_port_block;
    std::vector<std::uint32_t> m_edge_offsets;
    std::vector<DEV_GLOBAL_ID> m_edge_targets;
    // The extra fan-ins and fan-outs in the same layout (route-graph ids).
    std::vector<std::uint32_t> m_extra_offsets[2];  // [0] fan-outs, [1] fan-ins
    std::vector<std::uint32_t> m_extra_targets[2];
    // On the grid, the identifiers of each slot's (kind, index) (null for none).
    std::vector<const IDENTIFIERS*> m_slot_identifiers;
};

namespace {

// Lists by route-graph id in one array: targets[offsets[id] .. offsets[id + 1]].
void make_dense(const std::unordered_map<std::uint32_t, std::vector<std::uint32_t>>& lists, std::size_t count,
                std::vector<std::uint32_t>& offsets, std::vector<std::uint32_t>& targets) {
    // The extra entry at the end lets offsets[id + 1] close the range of the last id too. Ids in
    // lists must be below count.
    offsets.assign(count + 1, 0);
    // Each size is stored one place late so that the running sum turns it into the end of its
    // range. With count 3 and lists 0: {5, 6} and 2: {7}, the offsets go from 0, 2, 0, 1 to 0, 2,
    // 2, 3 and the targets are 5, 6, 7.
    for (const auto& [id, list] : lists) offsets[id + 1] = static_cast<std::uint32_t>(list.size());
    for (std::size_t i = 0; i < count; ++i) offsets[i + 1] += offsets[i];
    targets.resize(offsets[count]);
    // The map's iteration order does not matter, because each list is copied to its own range.
    for (const auto& [id, list] : lists) std::copy(list.begin(), list.end(), targets.begin() + offsets[id]);
}

}  // namespace

void DYGR_ROUTE_INFO::add_block_instances(const DYGR_PLACE_INFO& place) {
    // The result is built in a local object and stored in m_block_ports as the last step. Until
    // then extra_count gives 0, so edges recorded so far are not visible through it.
    DYGR_BLOCK_CHECK(m_block_ports == nullptr, "block instances are added once");
    if (m_params.m_block_instances.empty()) return;
    auto ports = std::make_shared<BLOCK_PORTS>();
    for (const DYGR_BLOCK_INSTANCE& instance : m_params.m_block_instances) {
        DYGR_BLOCK_CHECK(instance.m_template != nullptr, "block instance has a template");
        const DYGR_BLOCK_TEMPLATE& tmpl = *instance.m_template;
        const DYGR_PLACE_BLOCK* block = place.get_block(instance.m_place_block);
        DYGR_BLOCK_CHECK(block != nullptr, "block instance is on a placement block");
        DYGR_BLOCK_CHECK(block->get_element_enum() == tmpl.m_block_kind,
                         "block instance's placement block is of the template's kind");
        // This lookup has to come before the operator[] below, which would create the entry and
        // make the check fail for every instance.
        DYGR_BLOCK_CHECK(ports->m_blocks.find(instance.m_place_block) == ports->m_blocks.end(),
                         "one block instance per placement block");
        BLOCK_PORTS::BLOCK& of_block = ports->m_blocks[instance.m_place_block];
        // Runs parallel to tmpl.m_ports: the template's edges name their ends by position in that
        // list, and this turns a position into the element on this block's tile.
        std::vector<DEV_GLOBAL_ID> gids;
        gids.reserve(tmpl.m_ports.size());
        for (const DYGR_BLOCK_PORT_ELEMENT& port : tmpl.m_ports) {
            DYGR_BLOCK_CHECK(port.m_port_type >= 0 && port.m_port_type < BLC_PORT_TYPE_COUNT,
                             "block port type is 0 to 4");
            // The element at z 0 of the block's tile, else one at the block's own z.
            DEV_GLOBAL_ID gid = DEV_ILLEGAL_GLOBAL_ID;
            // The first z that gives an element wins: for a block at z 3 this tries 0, then 3. A
            // negative index leaves the loop at once with the illegal gid, which the check below
            // then reports.
            for (const int z : {0, block->get_z()}) {
                if (port.m_element_index < 0 || gid != DEV_ILLEGAL_GLOBAL_ID) break;
                gid = get_gid(port.m_element_kind, static_cast<std::uint32_t>(block->get_x()),
                              static_cast<std::uint32_t>(block->get_y()), static_cast<std::uint32_t>(z),
                              static_cast<std::uint32_t>(port.m_element_index));
            }
            DYGR_BLOCK_CHECK(gid != DEV_ILLEGAL_GLOBAL_ID, "block port element is an element of the block's tile");
            // The emplace both records the port and tests it: it fails to insert when another port
            // has already claimed the same element.
            DYGR_BLOCK_CHECK(
                ports->m_ports.emplace(gid, BLOCK_PORTS::PORT{instance.m_place_block, port.m_top_level}).second,
                "a routing element is the port of one block");
            // A later instance with the same (kind, index) does not overwrite the entry. It has to
            // agree with the first one in block kind, port type and name.
            const auto [it, added] = ports->m_identifiers.emplace(
                std::make_pair(static_cast<int>(port.m_element_kind), port.m_element_index),
                BLOCK_PORTS::IDENTIFIERS{tmpl.m_block_kind, port.m_port_type, port.m_name});
            DYGR_BLOCK_CHECK(added || (it->second.m_block_kind == tmpl.m_block_kind &&
                                       it->second.m_port_type == port.m_port_type && it->second.m_name == port.m_name),
                             "a port element (kind, index) names one port in every tile");
            // Names need to be unique only within a port type, so an input and an output list, for
            // example, may both hold the same name.
            auto& named = of_block[static_cast<std::size_t>(port.m_port_type)];
            DYGR_BLOCK_CHECK(
                std::none_of(named.begin(), named.end(), [&](const auto& p) { return p.first == port.m_name; }),
                "block port names are unique per port type");
            named.emplace_back(port.m_name, gid);
            gids.push_back(gid);
        }
        for (const auto& [from, to] : tmpl.m_edges) {
            DYGR_BLOCK_CHECK(from < gids.size() && to < gids.size() && from != to,
                             "block template edge joins two of its ports");
            const DEV_GLOBAL_ID a = gids[from];
            const DEV_GLOBAL_ID b = gids[to];
            // The edge is recorded before asking whether the graph already has it, so
            // is_block_edge also knows template edges that are ordinary graph edges. A repeated
            // edge stops here and is not added to the fan-outs twice.
            if (!ports->m_edges.emplace(a, b).second) continue;
            bool present = false;
            for (auto it = begin_fanout_gids(a), end = end_fanout_gids(a); it != end && !present; ++it) {
                present = *it == b;
            }
            if (present) continue;
            // Clearing the top bit of a routing element's gid leaves its route-graph id, which
            // indexes the per-element arrays.
            const std::uint32_t ia = a & 0x7fffffffu;
            const std::uint32_t ib = b & 0x7fffffffu;
            if (is_listed()) {
                // Regular fanouts come first in a listed element's list.
                std::vector<std::uint32_t>& fanouts = m_listed_fanouts[ia];
                // The new edge goes to the end of the regular part, and the count grows with it to
                // keep the split right. With 3 regular fan-outs and 2 others it lands at index 3,
                // the others move to 4 and 5, and the count becomes 4.
                fanouts.insert(fanouts.begin() + m_listed_regular[ia], ib);
                ++m_listed_regular[ia];
                m_listed_fanins[ib].push_back(ia);
            } else {
                // Both directions are recorded together, so that walking fan-ins finds the same
                // extra edges as walking fan-outs.
                ports->m_extra_fanouts[ia].push_back(ib);
                ports->m_extra_fanins[ib].push_back(ia);
            }
        }
    }
    const std::size_t count = m_num_elements;
    ports->m_port_block.assign(count, DEV_ILLEGAL_GLOBAL_ID);
    for (const auto& [gid, port] : ports->m_ports) ports->m_port_block[gid & 0x7fffffffu] = port.m_block;
    ports->m_edge_offsets.assign(count + 1, 0);
    // Counting one place late and then summing gives the start of each element's range, as in
    // make_dense; here the input is a flat set of edges and not lists by id.
    for (const auto& edge : ports->m_edges) ++ports->m_edge_offsets[(edge.first & 0x7fffffffu) + 1];
    for (std::size_t i = 0; i < count; ++i) ports->m_edge_offsets[i + 1] += ports->m_edge_offsets[i];
    ports->m_edge_targets.resize(ports->m_edges.size());
    // Write cursors, one per element, starting at the beginning of its range. They are a copy
    // because filling the targets advances them, while m_edge_offsets must keep the range starts.
    std::vector<std::uint32_t> next(ports->m_edge_offsets.begin(), ports->m_edge_offsets.end() - 1);
    for (const auto& edge : ports->m_edges) ports->m_edge_targets[next[edge.first & 0x7fffffffu]++] = edge.second;
    make_dense(ports->m_extra_fanouts, count, ports->m_extra_offsets[0], ports->m_extra_targets[0]);
    make_dense(ports->m_extra_fanins, count, ports->m_extra_offsets[1], ports->m_extra_targets[1]);
    ports->m_extra_fanouts.clear();
    ports->m_extra_fanins.clear();
    // On the grid an element's kind and index follow from its slot in the tile, so one table per
    // slot replaces a map lookup per query. The pointers stay valid because std::map does not move
    // its nodes and m_identifiers is not changed after this.
    if (!is_listed()) {
        ports->m_slot_identifiers.assign(m_slots_per_tile, nullptr);
        for (std::uint32_t s = 0; s < m_slots_per_tile; ++s) {
            const auto it = ports->m_identifiers.find(std::make_pair(int{m_slots[s].m_kind}, int{m_slots[s].m_index}));
            if (it != ports->m_identifiers.end()) ports->m_slot_identifiers[s] = &it->second;
        }
    }
    m_block_ports = std::move(ports);
}

std::uint32_t DYGR_ROUTE_INFO::extra_count(std::uint32_t id, bool fanin) const {
    if (m_block_ports == nullptr) return 0;
    const std::vector<std::uint32_t>& offsets = m_block_ports->m_extra_offsets[fanin ? 1 : 0];
    // offsets has one entry more than there are elements, so an id past the last element gives 0
    // and does not read beyond the array.
    return id + 1 < offsets.size() ? offsets[id + 1] - offsets[id] : 0;
}

DEV_GLOBAL_ID DYGR_ROUTE_INFO::extra_candidate(std::uint32_t id, std::uint32_t pos, bool fanin) const {
    // This also covers a null m_block_ports: extra_count is then 0, every pos is refused, and the
    // dereference below is not reached.
    if (pos >= extra_count(id, fanin)) return DEV_ILLEGAL_GLOBAL_ID;
    const std::uint32_t target =
        m_block_ports->m_extra_targets[fanin ? 1 : 0][m_block_ports->m_extra_offsets[fanin ? 1 : 0][id] + pos];
    return dygr_make_gid_from_router_id(static_cast<DYGR_ROUTE_GRAPH_ID>(target));
}

// True for every template edge, including those that the graph had already without the template.
// Direction counts: the reverse of an edge is a different edge.
bool DYGR_ROUTE_INFO::is_block_edge(DEV_GLOBAL_ID from, DEV_GLOBAL_ID to) const {
    if (m_block_ports == nullptr) return false;
    const std::uint32_t id = from & 0x7fffffffu;
    const std::vector<std::uint32_t>& offsets = m_block_ports->m_edge_offsets;
    if (!dygr_is_router_id(from) || id + 1 >= offsets.size()) return false;
    const auto first = m_block_ports->m_edge_targets.begin() + offsets[id];
    const auto last = m_block_ports->m_edge_targets.begin() + offsets[id + 1];
    // A linear search, since the targets of one element are stored in no particular order.
    return std::find(first, last, to) != last;
}

bool DYGR_ROUTE_INFO::get_blc_identifiers(DEV_ELEMENT_ENUM kind, int index, DEV_ELEMENT_ENUM* block_kind,
                                          BLC_PORT_TYPE* port_type, std::string* port_name) const {
    if (m_block_ports == nullptr) return false;
    // A match means that some placed template names this (kind, index). It does not tell whether a
    // block sits on a given tile; get_blc_place_block_gid answers that for a single element.
    const auto it = m_block_ports->m_identifiers.find(std::make_pair(static_cast<int>(kind), index));
    if (it == m_block_ports->m_identifiers.end()) return false;
    // Callers may pass null for results they do not need. When the method returns false, the
    // outputs are left as they were.
    if (block_kind != nullptr) *block_kind = it->second.m_block_kind;
    if (port_type != nullptr) *port_type = it->second.m_port_type;
    if (port_name != nullptr) *port_name = it->second.m_name;
    return true;
}

bool DYGR_ROUTE_INFO::get_blc_identifiers_of(DEV_GLOBAL_ID gid, DEV_ELEMENT_ENUM* block_kind, BLC_PORT_TYPE* port_type,
                                             const std::string** port_name) const {
    if (m_block_ports == nullptr) return false;
    std::uint32_t id = 0;
    if (!decode(gid, id)) return false;
    const BLOCK_PORTS::IDENTIFIERS* found = nullptr;
    // A listed die has no slot table, so the element itself is asked for its kind and index and
    // the map is searched.
    if (is_listed()) {
        const DYGR_ROUTE_ELEMENT* re = get_element_by_id(static_cast<DYGR_ROUTE_GRAPH_ID>(id));
        const auto it = m_block_ports->m_identifiers.find(
            std::make_pair(static_cast<int>(re->get_element_enum()), re->get_index()));
        if (it != m_block_ports->m_identifiers.end()) found = &it->second;
    } else {
        // Ids are laid out tile by tile, so the remainder is the slot within the tile: with 10
        // slots per tile, id 37 is slot 7. The entry is null for a slot that is no port.
        found = m_block_ports->m_slot_identifiers[id % m_slots_per_tile];
    }
    if (found == nullptr) return false;
    if (block_kind != nullptr) *block_kind = found->m_block_kind;
    if (port_type != nullptr) *port_type = found->m_port_type;
    // Hands out a pointer to the stored name without copying it, so the caller must not use it
    // beyond the lifetime of this object's block ports.
    if (port_name != nullptr) *port_name = &found->m_name;
    return true;
}

DEV_GLOBAL_ID DYGR_ROUTE_INFO::get_blc_place_block_gid(DEV_GLOBAL_ID gid) const {
    if (m_block_ports == nullptr || !dygr_is_router_id(gid)) return DEV_ILLEGAL_GLOBAL_ID;
    const std::uint32_t id = gid & 0x7fffffffu;
    // Elements that are no block's port hold the illegal gid in the array, the same answer as for
    // an id outside it.
    return id < m_block_ports->m_port_block.size() ? m_block_ports->m_port_block[id] : DEV_ILLEGAL_GLOBAL_ID;
}

bool DYGR_ROUTE_INFO::is_source_blc_wire(DEV_GLOBAL_ID gid) const {
    return get_blc_place_block_gid(gid) != DEV_ILLEGAL_GLOBAL_ID;
}

bool DYGR_ROUTE_INFO::is_top_level_port(DEV_GLOBAL_ID gid) const {
    // An override decides in both directions, so it can also turn a template's top-level port off.
    // It is consulted before the null check and therefore works without block instances too.
    if (!m_top_level_override.empty()) {
        const auto it = m_top_level_override.find(gid);
        if (it != m_top_level_override.end()) return it->second;
    }
    if (m_block_ports == nullptr) return false;
    const auto it = m_block_ports->m_ports.find(gid);
    return it != m_block_ports->m_ports.end() && it->second.m_top_level;
}

std::vector<std::string> DYGR_ROUTE_INFO::get_block_port_names(DEV_GLOBAL_ID block_gid, int type) const {
    std::vector<std::string> names;
    if (m_block_ports == nullptr || type < 0 || type >= BLC_PORT_TYPE_COUNT) return names;
    const auto it = m_block_ports->m_blocks.find(block_gid);
    if (it == m_block_ports->m_blocks.end()) return names;
    // Names come in template order, because ports were appended in that order when the instance
    // was added.
    for (const auto& [name, gid] : it->second[static_cast<std::size_t>(type)]) names.push_back(name);
    return names;
}

DEV_GLOBAL_ID DYGR_ROUTE_INFO::get_block_icd_port_gid(DEV_GLOBAL_ID block_gid, int type,
                                                      const std::string& name) const {
    if (m_block_ports == nullptr || type < 0 || type >= BLC_PORT_TYPE_COUNT) return DEV_ILLEGAL_GLOBAL_ID;
    const auto it = m_block_ports->m_blocks.find(block_gid);
    if (it == m_block_ports->m_blocks.end()) return DEV_ILLEGAL_GLOBAL_ID;
    // The search stays within one port type, as the same name may stand for a different element
    // under another type. At most one entry can match, since duplicates are refused when instances
    // are added.
    for (const auto& [port, gid] : it->second[static_cast<std::size_t>(type)]) {
        if (port == name) return gid;
    }
    return DEV_ILLEGAL_GLOBAL_ID;
}

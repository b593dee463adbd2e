// Erasing routing, cutting routing registers into the routing and taking them
// out again, and compaction of the routing store's node ids.
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "db/cdb_atom/cdb_atom_iterm.h"
#include "db/cdb_atom/cdb_atom_logical_port.h"
#include "db/cdb_atom/cdb_atom_netlist.h"
#include "db/cdb_atom/cdb_atom_node.h"
#include "db/cdb_atom/cdb_atom_oterm.h"
#include "db/cdb_re/cdb_re_check.h"
#include "db/cdb_re/cdb_re_routing_partition_sys.h"
#include "db/cdb_re/cdb_re_routing_sys.h"
#include "kgl/kgl_forest.h"
#include "ktl/ktl_dense_hash.h"
#include "ktl/ktl_small_vector.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/hipi/hipi_util.h"
#include "platform/mem/mem_initializer.h"

// A routing register that is cut in appears as two nodes: a sink for its input under the upstream
// routing, and a root for its output that carries the downstream routing. Splitting first collects
// the places to cut, then cuts each one and links its two nodes by id offset or map entry. Merging
// hangs the downstream routing back under the upstream node and erases the pair. Erasing and
// merging call each other, so a merge clears the register marks before it erases anything.
// Compaction renumbers nodes and therefore runs only when no register is cut in.
#define CDB_RE_SOURCE_UNIT "db/cdb_re/cdb_re_routing"

namespace {
// This unit's memory-accounting scope, opened when the library is loaded.
MEM_INITIALIZER s_mem_initializer("CDB_RE");

// The location index of an atom that is not placed.
constexpr std::uint32_t UNPLACED_LOCATION = 0xFFFFFFFFu;

// Bit 31 marks a gid, so 0x80000000 is the lowest one accepted. 0xFFFFFFFF also has the bit but
// means unplaced, hence the upper bound.
bool is_gid_location(std::uint32_t location) { return location >= 0x80000000u && location <= 0xFFFFFFFEu; }

// Removes one occurrence of id from a terminal's node list.
void remove_from_list(KTL_TINY_VECTOR<int>& list, int id) {
    int* const begin = list.begin();
    int* const end = list.end();
    int* const it = std::find(begin, end, id);
    if (it == end) return;
    // Shifting keeps the order of the remaining ids, which matters because callers take the front
    // of the list. Removing 7 from 4, 7, 9 gives 4, 9, 9, and the resize drops the last entry.
    std::copy(it + 1, end, it);
    list.resize(list.size() - 1);
}

}  // namespace

// The other nodes at which a register placed on the routing of its own
// output has to be cut in: for each sink node of the output's first fanout
// terminal, the nearest hyper-register location above it, unless that is
// the register's own location. Empty unless the register's own location
// (or, unplaced, no location at all) lies above at least one of them.
KTL_SMALL_VECTOR<int> get_other_6lut_leim_hipi_re_ids(const CDB_ATOM_NODE* atom, const CDB_RE_ROUTING& routing,
                                                      const DYGR_DIE_INFO* die_info) {
    KTL_SMALL_VECTOR<int> result;
    const CDB_ATOM_OTERM* const oterm = atom->get_output_term_by_type(CDB_RE_HIPI_OUTPUT_PORT_TYPE, 0);
    if (oterm == nullptr) return result;
    const CDB_ATOM_ITERM* const fanout = oterm->get_first_fanout(CDB_TRAVERSE::FLATTEN);
    if (fanout == nullptr) return result;
    const CDB_ATOM_ITERM* const iterm = atom->get_input_term_by_type(CDB_RE_HIPI_INPUT_PORT_TYPE, 0);
    // More than one input node means the register is cut in at several places already, so nothing
    // is left to find.
    if (iterm != nullptr &&
        routing.get_iterm_mappings(iterm, CDB_ATOM_LOGICAL_PORT(iterm), CDB_RE_ROUTING_HIPI_SPLIT()).size() > 1) {
        return result;
    }
    const KTL_TINY_VECTOR<int>& sinks =
        routing.get_iterm_mappings(fanout, CDB_ATOM_LOGICAL_PORT(fanout), CDB_RE_ROUTING_HIPI_SKIP());
    // With a single sink there is no second branch that could need a cut of its own.
    if (sinks.size() < 2) return result;

    const DYGR_ROUTE_INFO* const route_info = die_info->get_route_info();
    CDB_RE_CHECK(route_info != nullptr, "route_info");
    const DYGR_PLACE_INFO* const place_info = die_info->get_place_info();
    CDB_RE_CHECK(place_info != nullptr, "place_info");
    const HIPI::UTIL hipi(route_info);

    const std::uint32_t location = atom->get_location_index();
    const CDB_RE_ROUTING_HIPI_SKIP skip;
    bool own_location_found = false;
    for (const int sink : sinks) {
        int found = KGL::INVALID_ID;
        // The climb starts at the sink's parent and stops at the first hit, which makes it the
        // nearest hyper-register location.
        for (int a = routing.get_parent(sink, skip); a != KGL::INVALID_ID; a = routing.get_parent(a, skip)) {
            const CDB_RE_ROUTING_PAYLOAD payload = routing.get_payload(a);
            if (payload.is_routing_element() && hipi.is_hipi(payload.get_gid(), route_info, place_info)) {
                found = a;
                break;
            }
        }
        if (found == KGL::INVALID_ID) {
            // An unplaced register has no gid to compare, so a sink without any hyper-register
            // element above it stands for its own location.
            if (location == UNPLACED_LOCATION) own_location_found = true;
        } else if (routing.get_payload(found).get_gid() == location) {
            own_location_found = true;
        } else {
            result.push_back(found);
        }
    }
    // With own location A and nearest locations A and B, the result is the node of B. With B and C
    // the register is on neither path, and the list is emptied.
    if (!own_location_found) result.clear();
    return result;
}

// ---------------------------------------------------------------- erase

void CDB_RE_ROUTING::erase(id_type id) {
    // The terminal maps have to be cleared of the subtree while its nodes can still be read. A
    // store without a netlist goes straight to the forest erase.
    if (is_attached()) {
        KTL_SMALL_VECTOR<int> stack;
        stack.push_back(id);
        std::vector<int> leaves;
        while (!stack.empty()) {
            const int r = stack.back();
            stack.pop_back();
            if (r != id) {
                // Downstream routing of a register met on the way: its sinks
                // leave the maps only when the merge moved it into the
                // subtree that goes.
                bool inside = !m_forest.is_free(r);
                if (inside) {
                    int a = r;
                    while (a != KGL::INVALID_ID && a != id) a = m_forest.get_parent(a);
                    inside = a == id;
                }
                if (!inside) continue;
            }
            leaves.clear();
            // The leaves are copied first because the merges below move and erase nodes while the
            // loop runs.
            for (const int leaf : m_forest.leaf_ids(r)) leaves.push_back(leaf);
            for (const int leaf : leaves) {
                // A merge below may already have erased a later register input node.
                if (m_forest.is_free(leaf)) continue;
                const CDB_RE_ROUTING_NODE node = get_node(leaf);
                if (!node.is_input_atom_port()) continue;
                CDB_ATOM_ITERM* const iterm = m_atom_ports.get_iterm(node.get_id());
                if (!is_hipi_node(leaf)) {
                    auto it = m_iterm_map.find(iterm);
                    if (it == m_iterm_map.end()) continue;
                    remove_from_list(it->second, leaf);
                    // An emptied list is dropped with its key, so a terminal without sinks counts
                    // as unmapped.
                    if (it->second.empty()) m_iterm_map.erase(iterm);
                    continue;
                }
                // The partner and its children are taken before the merge, which clears the
                // pairing and moves the children. For a -> input and output -> b -> t, erasing a
                // pushes b, the merge hangs b under a, and the later visit to b removes sink t
                // from its map.
                const int output = get_corresponding_hipi_id(leaf);
                for (int c = m_forest.get_first_child(output); c != KGL::INVALID_ID; c = m_forest.get_next_sibling(c)) {
                    stack.push_back(c);
                }
                merge_at_routing_register(iterm, m_atom_ports.get_oterm(get_payload(output).m_id));
            }
        }
        // Sources are inserted as roots, so id itself is the node to test here. Its payload must
        // be read before the forest frees it.
        if (get_node(id).is_output_atom_port()) m_oterm_map.erase(m_atom_ports.get_oterm(get_payload(id).m_id));
    }
    // Read before the erase, since the link is gone with the node.
    const int parent = m_forest.get_parent(id);
    m_forest.erase(id);
    // A register that loses its last fanout leaves the routing.
    if (parent != KGL::INVALID_ID && m_forest.is_leaf(parent) && is_hipi_node(parent)) {
        // The output has no children left, so this merge only removes the register's nodes.
        // Erasing its input can in turn leave an upstream register without fanout, and a chain of
        // registers then disappears one by one.
        const int input = get_corresponding_hipi_id(parent);
        merge_at_routing_register(m_atom_ports.get_iterm(get_payload(input).m_id),
                                  m_atom_ports.get_oterm(get_payload(parent).m_id));
    }
}

// ---------------------------------------------------------------- routing registers

void CDB_RE_ROUTING::merge_at_routing_register(const CDB_ATOM_ITERM* hipi_iterm, const CDB_ATOM_OTERM* hipi_oterm) {
    // A register with either terminal unmapped is not cut in, so the call changes nothing.
    const auto output_it = m_oterm_map.find(hipi_oterm);
    if (output_it == m_oterm_map.end()) return;
    const auto inputs_it = m_iterm_map.find(hipi_iterm);
    if (inputs_it == m_iterm_map.end()) return;
    const int output = output_it->second;
    // A copy is needed because erasing each input edits this very list and finally removes its map
    // entry.
    const std::vector<int> inputs(inputs_it->second.begin(), inputs_it->second.end());
    if (inputs.empty()) return;
    // All downstream routing returns to the place of the first input. The branches of further
    // inputs merely lose their sink.
    const int parent = m_forest.get_parent(inputs.front());
    if (parent == KGL::INVALID_ID) return;

    auto unmark = [this](int node) {
        // The mark set grows only as far as the highest id paired so far, so a node may lie beyond
        // its end.
        if (node >= 0 && static_cast<std::uint32_t>(node) < m_is_hipi_node.size()) {
            m_is_hipi_node.set(static_cast<std::uint32_t>(node), false);
        }
        m_hipi_id_map.erase(node);
    };
    // The marks go first: erase would otherwise take a marked input for a register still to be
    // merged and come back here.
    unmark(output);
    for (const int input : inputs) unmark(input);
    m_num_hipi_registers -= 1;
    m_num_hipi_sinks -= static_cast<std::uint32_t>(inputs.size());

    // The children are listed before any moves, because moving one rewrites the sibling links this
    // loop follows.
    std::vector<int> children;
    for (int c = m_forest.get_first_child(output); c != KGL::INVALID_ID; c = m_forest.get_next_sibling(c)) {
        children.push_back(c);
    }
    for (const int c : children) m_forest.move_tree_under(parent, c);
    // By now the output has no children; erased any earlier, it would take the downstream routing
    // with it.
    erase(output);
    for (const int input : inputs) erase(input);
}

void CDB_RE_ROUTING::pair_routing_register_nodes(const id_type output, const id_type input) {
    const auto highest = static_cast<std::uint32_t>(std::max(output, input));
    // New bits start as false, so ids between the old end and the new one are not taken for
    // register nodes.
    if (m_is_hipi_node.size() <= highest) m_is_hipi_node.resize(highest + 1, false);
    m_is_hipi_node.set(static_cast<std::uint32_t>(output));
    m_is_hipi_node.set(static_cast<std::uint32_t>(input));

    CDB_RE_ROUTING_PORT_INFO& output_info = m_atom_ports.port_info[static_cast<std::size_t>(get_payload(output).m_id)];
    CDB_RE_ROUTING_PORT_INFO& input_info = m_atom_ports.port_info[static_cast<std::size_t>(get_payload(input).m_id)];
    // Adding its offset to a node's id gives the partner's id. For output 12 and input 5 the
    // distance is 7: the output stores -7 and the input 7.
    const int distance = output - input;
    if (distance >= -32767 && distance <= 32767) {
        output_info.m_hipi_offset = static_cast<std::int16_t>(-distance);
        input_info.m_hipi_offset = static_cast<std::int16_t>(distance);
    } else {
        // A distance that does not fit the 16-bit field, such as 39995 for ids 40000 and 5, is
        // replaced by a marker, and the partner is kept in m_hipi_id_map.
        output_info.m_hipi_offset = CDB_RE_ROUTING_PORT_INFO::HIPI_OFFSET_IN_MAP;
        input_info.m_hipi_offset = CDB_RE_ROUTING_PORT_INFO::HIPI_OFFSET_IN_MAP;
        // An id that has an entry keeps it, so an output with several inputs stays linked to the
        // first one entered here, while each input gets its own entry.
        if (m_hipi_id_map.find(output) == m_hipi_id_map.end()) m_hipi_id_map.insert_impl(output, input);
        if (m_hipi_id_map.find(input) == m_hipi_id_map.end()) m_hipi_id_map.insert_impl(input, output);
    }
}

void CDB_RE_ROUTING::split_at_routing_register(const CDB_ATOM_NODE* hipi, id_type id) {
    CDB_RE_CHECK(hipi->get_location_index() != UNPLACED_LOCATION, "Hyper-register must be placed");
    // The input sink takes the place of id under this parent, so a root cannot be cut, and the
    // parent must be read before id moves.
    const int parent = m_forest.get_parent(id);
    CDB_RE_CHECK(parent != KGL::INVALID_ID, "parent != KGL::INVALID_ID");
    const CDB_ATOM_ITERM* const hipi_iterm = hipi->get_input_term_by_type(CDB_RE_HIPI_INPUT_PORT_TYPE, 0);
    const CDB_ATOM_OTERM* const hipi_oterm = hipi->get_output_term_by_type(CDB_RE_HIPI_OUTPUT_PORT_TYPE, 0);
    CDB_RE_CHECK(hipi_iterm != nullptr && hipi_oterm != nullptr, "hipi_iterm && hipi_oterm");

    // A register that was cut in elsewhere returns its existing output node, so all its cuts share
    // one output.
    const int output = insert_source(hipi_oterm).first;
    if (m_forest.get_parent(id) == output) return;  // already cut in here
    // The element at the register's location goes below the output: P -> h -> x becomes P -> input
    // and output -> h -> x.
    m_forest.move_tree_under(output, id);
    const int input = insert_sink(parent, hipi_iterm);

    pair_routing_register_nodes(output, input);
    const int first = m_forest.get_first_child(output);
    // The output has exactly one child after the first cut, so the register is counted once while
    // each cut counts a sink. Two cuts give 1 register and 2 sinks, the amounts a merge subtracts
    // again.
    if (first != KGL::INVALID_ID && first == m_forest.get_last_child(output)) ++m_num_hipi_registers;
    ++m_num_hipi_sinks;
}

void CDB_RE_ROUTING::split_at_all_routing_registers() {
    if (!is_attached()) return;
    KTL::DENSE_HASH<unsigned int, const CDB_ATOM_NODE*> register_at;
    for (const CDB_ATOM_NODE* atom : m_atom_netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
        const std::uint32_t location = atom->get_location_index();
        if (!is_gid_location(location)) continue;
        const CDB_ATOM_OTERM* const oterm = atom->get_output_term_by_type(CDB_RE_HIPI_OUTPUT_PORT_TYPE, 0);
        if (oterm == nullptr) continue;
        // A register whose output is in the routing already is left alone, so a repeated call does
        // not cut it again.
        if (get_oterm_mapping(oterm, CDB_ATOM_LOGICAL_PORT(oterm), CDB_RE_ROUTING_HIPI_SPLIT()) != KGL::INVALID_ID) {
            continue;
        }
        register_at.insert_impl(location, atom);  // the first atom of a location keeps it
    }
    if (register_at.empty()) return;

    const DYGR_DIE_INFO* const die_info = dygr_get_die_info(DMGR_UTILITY::get_current_device());
    // The cuts are collected first and made afterwards. Cutting adds nodes and changes parents,
    // while the search for further locations reads the routing still uncut.
    std::vector<std::pair<const CDB_ATOM_NODE*, int>> splits;
    const int count = m_forest.num_node_ids();
    for (int n = 0; n < count; ++n) {
        if (m_forest.is_free(n)) continue;
        const CDB_RE_ROUTING_PAYLOAD payload = get_payload(n);
        if (!payload.is_routing_element()) continue;
        const auto it = register_at.find(payload.get_gid());
        if (it == register_at.end()) continue;
        splits.emplace_back(it->second, n);
        // Without die information only the register's own location is cut.
        if (die_info == nullptr) continue;
        for (const int other : get_other_6lut_leim_hipi_re_ids(it->second, *this, die_info)) {
            splits.emplace_back(it->second, other);
        }
    }
    // One node may be listed twice, when two sinks share a nearest location. The second attempt
    // finds it under the output already and returns.
    for (const auto& [atom, node] : splits) split_at_routing_register(atom, node);
}

// ---------------------------------------------------------------- compaction

// The holes are filled as the free stack hands them out: each free slot
// below the final size takes the highest live node; the renumbering itself
// is the forest's reindex, which moves those records and rewrites every link.
void CDB_RE_ROUTING::compress(std::vector<int>* moved) {
    // The register marks, offsets and id-map entries name node ids and are
    // not carried through the renumbering: registers must be merged first.
    CDB_RE_CHECK(m_num_hipi_registers == 0 && m_num_hipi_sinks == 0,
                 "m_num_hipi_registers == 0 && m_num_hipi_sinks == 0");
    std::vector<int> local;
    // Indexed by old node id: the entry is the new id of a moved node, and INVALID_ID for one that
    // kept its id or was free.
    std::vector<int>& moves = moved != nullptr ? *moved : local;
    const int count = m_forest.num_node_ids();
    moves.assign(static_cast<std::size_t>(count), KGL::INVALID_ID);
    const int live = m_forest.num_nodes();
    if (live == 0) {
        m_forest.clear();
    } else if (live < count) {
        const auto& records = m_forest.get_node_data();
        // Maps old ids to new ones. Live nodes start with their own id and free slots stay
        // INVALID_ID.
        std::vector<int> mapping(static_cast<std::size_t>(count), KGL::INVALID_ID);
        std::vector<bool> taken(static_cast<std::size_t>(count), false);
        for (int i = 0; i < count; ++i) {
            if (!records[static_cast<std::size_t>(i)].is_free()) mapping[static_cast<std::size_t>(i)] = i;
        }
        int highest = count - 1;
        for (int f = m_forest.free_list_head(); f != KGL::INVALID_ID;
             f = records[static_cast<std::size_t>(f)].next_sibling) {
            // Slots from live upwards vanish with the shrinking and need no filling. With 6 slots,
            // 3 and then 1 on the free stack and 4 live nodes, node 5 moves to 3 and node 4 to 1,
            // leaving ids 0 to 3.
            if (f >= live) continue;
            while (records[static_cast<std::size_t>(highest)].is_free() || taken[static_cast<std::size_t>(highest)]) {
                --highest;
            }
            mapping[static_cast<std::size_t>(highest)] = f;
            moves[static_cast<std::size_t>(highest)] = f;
            taken[static_cast<std::size_t>(highest)] = true;
            --highest;
        }
        m_forest.reindex(mapping);
    }

    if (is_attached()) {
        auto renumber = [&moves](int& node) {
            // Entries whose node did not move stay as they are. A target slot was free before, so
            // no renumbered id is itself the old id of another moved node.
            if (node >= 0 && static_cast<std::size_t>(node) < moves.size() &&
                moves[static_cast<std::size_t>(node)] != KGL::INVALID_ID) {
                node = moves[static_cast<std::size_t>(node)];
            }
        };
        for (auto& entry : m_oterm_map) renumber(entry.second);
        for (auto& entry : m_iterm_map) {
            for (int& node : entry.second) renumber(node);
        }
    }
    shrink_to_fit();
    m_merge_partition_gid_map.clear();

    // Sources left without routing go.
    std::vector<int> bare_sources;
    // The roots to drop are collected first, because erasing one would break the sibling chain
    // being walked.
    for (int root = m_forest.get_first_root(); root != KGL::INVALID_ID; root = m_forest.get_next_sibling(root)) {
        if (is_hipi_node(root)) continue;
        if (get_node(root).is_atom_port() && m_forest.is_leaf(root)) bare_sources.push_back(root);
    }
    // This follows the renumbering, so it can open new free slots, and an id in moves may name a
    // source that is now gone.
    for (const int root : bare_sources) erase(root);
}

// The path-copying steps of partition extraction: resolving drivers and
// sinks through routing registers hidden by the skip view, finding or
// creating the result tree of a net, and copying design paths into it
// whole, cut at the partition's owned wires or cut at a child blackbox.
#include <vector>

#include "db/cdb_atom/cdb_atom_blackbox.h"
#include "db/cdb_atom/cdb_atom_iterators.h"
#include "db/cdb_atom/cdb_atom_iterm.h"
#include "db/cdb_atom/cdb_atom_logical_port.h"
#include "db/cdb_atom/cdb_atom_netlist.h"
#include "db/cdb_atom/cdb_atom_node.h"
#include "db/cdb_atom/cdb_atom_oterm.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "db/cdb_re/cdb_re_check.h"
#include "db/cdb_re/cdb_re_routing_partition_sys.h"
#include "db/cdb_re/cdb_re_routing_sys.h"
#include "ktl/ktl_hash_set.h"
#include "platform/cfg/cfg.h"
#include "platform/hipi/hipi_util.h"
#include "platform/mem/mem_initializer.h"

#define CDB_RE_SOURCE_UNIT "db/cdb_re/cdb_re_routing"

namespace {

MEM_INITIALIZER s_mem_initializer("CDB_RE");

// Location index of a node without a location. resolve_driver and expand_sink test for it before
// asking is_hipi_location, so it never reaches the register lookup from there.
constexpr unsigned int NO_LOCATION = 0xFFFFFFFFu;
// Shared "nothing there" id: the parent query yields it at a root, which is what ends the upward
// walks, and the mapping and tree lookups use it for "not found".
constexpr int INVALID_ID = -1;

using SKIP = CDB_RE_ROUTING_HIPI_SKIP;

}  // namespace

// The arguments are evaluated only when m_debug is set, so they must not carry side effects. The
// macro reads a member and therefore works only inside this class's methods; the do/while makes it
// one statement after an if.
#define CDB_RE_DX_DEBUG(...)                                      \
    do {                                                          \
        if (m_debug) msg_vdebug_impl(MSG_D_LEVEL_2, __VA_ARGS__); \
    } while (false)

// The two sets and the netlist, route and place information are held as pointers, so they must
// outlive this object. Either set may be null; the methods treat null and empty alike, as not
// given. The debug switch is read once here, so a later configuration change has no effect on an
// existing object.
CDB_RE_ROUTING_PARTITION_COPY::CDB_RE_ROUTING_PARTITION_COPY(
    const CDB_RE_ROUTING& source, CDB_RE_ROUTING& result, CDB_ATOM_NETLIST* netlist,
    const KTL_HASH_SET_LITE<unsigned int>* owned_cross_partition_wires,
    const KTL_HASH_SET_LITE<int>* excluded_stub_gids, const DYGR_ROUTE_INFO* route_info,
    const DYGR_PLACE_INFO* place_info)
    : m_source(source),
      m_result(result),
      m_netlist(netlist),
      m_owned_cross_partition_wires(owned_cross_partition_wires),
      m_excluded_stub_gids(excluded_stub_gids),
      m_route_info(route_info),
      m_place_info(place_info),
      m_debug(cfg_is_on("cdb_re_routing_debug_extract_partition", false)) {}

bool CDB_RE_ROUTING_PARTITION_COPY::is_hipi_location(unsigned int location) const {
    // In unit test mode the range is inclusive at both ends: 1001 and 2000 count, 1000 and 2001 do
    // not. This comes before the null test so that tests need no route information.
    if (l_unit_test_mode) return location >= 1001u && location <= 2000u;
    if (m_route_info == nullptr) return false;
    const HIPI::UTIL util(m_route_info);
    return util.is_hipi(static_cast<DEV_GLOBAL_ID>(location), m_route_info, m_place_info);
}

// Climbs from a through the blackbox that holds each netlist until it meets b or runs out of
// parents. A netlist counts as within itself. With top holding mid and mid holding leaf, (leaf,
// top) is true and (top, leaf) is false. Both arguments are expected to be non-null.
bool CDB_RE_ROUTING_PARTITION_COPY::is_within(const CDB_ATOM_NETLIST* a, const CDB_ATOM_NETLIST* b) {
    if (a == b) return true;
    for (;;) {
        const CDB_ATOM_BLACKBOX* box = a->get_parent_blackbox();
        if (box == nullptr) return false;
        a = box->get_parent_netlist();
        CDB_RE_CHECK(a != nullptr, "alpha");
        if (a == b) return true;
    }
}

// Steps backwards from a register output to the driver of that register's input, repeating through
// chains of registers. It stops at the first output that is not on a register location or that has
// a mapping in the skip view. Null means that a register in the chain has an undriven input, so
// callers must handle it.
const CDB_ATOM_OTERM* CDB_RE_ROUTING_PARTITION_COPY::resolve_driver(const CDB_ATOM_OTERM* oterm) const {
    CDB_RE_CHECK(oterm != nullptr, "oterm");
    for (;;) {
        const CDB_ATOM_NODE* atom = oterm->get_my_node();
        const unsigned int location = atom->get_location_index();
        if (location == NO_LOCATION || !is_hipi_location(location)) return oterm;
        // A register output that the skip view still maps has its own routing there, so it is the
        // driver to use even though it sits on a register location.
        if (m_source.get_oterm_mapping(oterm, CDB_ATOM_LOGICAL_PORT(oterm), SKIP()) != INVALID_ID) return oterm;
        const CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(CDB_RE_HIPI_INPUT_PORT_TYPE, 0);
        CDB_RE_CHECK(iterm != nullptr, "iterm");
        oterm = iterm->get_source(CDB_TRAVERSE::LOCAL);
        if (oterm == nullptr) return nullptr;
    }
}

// Forward counterpart of resolve_driver: walks from a register input through the register's output
// to its fanout, until it reaches terminals that count as real sinks. The stack makes the order
// last-in first-out: a register feeding A then B gives B, A. A register whose output has no fanout
// adds nothing, so the result can be empty.
std::vector<CDB_ATOM_ITERM*> CDB_RE_ROUTING_PARTITION_COPY::expand_sink(CDB_ATOM_ITERM* first) const {
    CDB_RE_CHECK(first != nullptr, "iterm");
    // Most sinks feed no routing register: they are their own expansion,
    // without the walk's set and stack.
    if (first->get_port_type() != CDB_RE_HIPI_INPUT_PORT_TYPE) return {first};
    std::vector<CDB_ATOM_ITERM*> result;
    std::vector<CDB_ATOM_ITERM*> stack{first};
    KTL_HASH_SET<CDB_ATOM_ITERM*> visited;
    while (!stack.empty()) {
        CDB_ATOM_ITERM* iterm = stack.back();
        stack.pop_back();
        // A terminal reached by two paths is handled once, which keeps the result free of
        // duplicates and lets the walk end even if registers form a loop.
        if (!visited.insert(iterm).second) continue;
        if (iterm->get_port_type() != CDB_RE_HIPI_INPUT_PORT_TYPE) {
            result.push_back(iterm);
            continue;
        }
        if (!m_source.is_attached())
            ::MSG_INTERNAL_ERROR::report("m_atom_netlist", CDB_RE_MODULE_TAG, "h/cdb_re_routing_sys", __LINE__);
        const KTL_TINY_VECTOR<int>& mappings = m_source.get_iterm_mappings(iterm, CDB_ATOM_LOGICAL_PORT(iterm), SKIP());
        // A valid first mapping means the skip view still shows this input, so it is a sink in its
        // own right and the walk must not pass through it.
        if (!mappings.empty() && mappings[0] != INVALID_ID) {
            result.push_back(iterm);
            continue;
        }
        CDB_ATOM_NODE* atom = iterm->get_my_node();
        const unsigned int location = atom->get_location_index();
        CDB_ATOM_OTERM* out = nullptr;
        if (location != NO_LOCATION && is_hipi_location(location)) out = atom->get_preferred_oterm();
        if (out == nullptr) {
            // A register location without an output has nothing to pass the
            // signal on to: the input itself is the sink.
            result.push_back(iterm);
            continue;
        }
        for (CDB_ATOM_ITERM* fanout : out->fanout(CDB_TRAVERSE::LOCAL)) stack.push_back(fanout);
    }
    return result;
}

// Climbs parents in the skip view, so hidden registers do not end the climb. A node without a
// parent is returned as its own root.
int CDB_RE_ROUTING_PARTITION_COPY::design_root(int node) const {
    for (int parent = m_source.get_parent(node, SKIP()); parent != INVALID_ID;
         parent = m_source.get_parent(node, SKIP()))
        node = parent;
    return node;
}

// Returns the map from source gid to result node for one result tree, or null when the id is
// invalid or the tree has no map. The copy methods use it to find wires that are already copied
// and branch from them.
CDB_RE_ROUTING_PARTITION_COPY::gid_map_type* CDB_RE_ROUTING_PARTITION_COPY::gid_map_of(int result_root) {
    if (result_root == INVALID_ID) return nullptr;
    auto it = m_tree_gid_maps.find(result_root);
    return it == m_tree_gid_maps.end() ? nullptr : &it->second;
}

// Looks up the result tree that an earlier copy made for this net. A root that is an atom port is
// searched by driver first, then by source root id; other roots are searched by root id alone,
// since one driver can be passed along with differing roots. INVALID_ID means no tree exists yet.
int CDB_RE_ROUTING_PARTITION_COPY::find_result_tree(const CDB_ATOM_OTERM* oterm, int node) const {
    const int root = design_root(node);
    if (m_source.get_payload(root).is_atom_port()) {
        auto it = m_src_oterm_map.find(oterm);
        if (it != m_src_oterm_map.end() && it->second != INVALID_ID) return it->second;
    }
    auto it = m_root_id_map.find(root);
    return it == m_root_id_map.end() ? INVALID_ID : it->second;
}

// Creates the result root that matches the kind of source root and records it under the key that
// find_result_tree will search: the driver for an output port, otherwise the source root id. The
// driver may be null only in the second case.
int CDB_RE_ROUTING_PARTITION_COPY::create_result_tree(const CDB_ATOM_OTERM* oterm, int root) {
    const CDB_RE_ROUTING_NODE node = m_source.get_node(root);
    int id = INVALID_ID;
    if (node.is_output_atom_port()) {
        CDB_RE_CHECK(oterm != nullptr, "src_oterm");
        id = m_result.insert_source(oterm).first;
        m_src_oterm_map.insert({oterm, id});
    } else {
        const CDB_RE_ROUTING_PAYLOAD payload = m_source.get_payload(root);
        id = payload.is_virtual() ? m_result.insert_virtual_source()
                                  : m_result.append_child(INVALID_ID, static_cast<int>(payload.get_router_index()));
        m_root_id_map.insert({root, id});
    }
    CDB_RE_CHECK(id != INVALID_ID, "branch_id != KGL::INVALID_ID");
    // The map starts empty, and the root's own gid is not entered. Walks that climb to the root
    // therefore find the tree through find_result_tree and not through a gid match.
    m_tree_gid_maps.insert({id, gid_map_type()});
    return id;
}

// Adds a chain below branch_id, then its end. The path was collected from the sink upwards, so it
// is read backwards: path [c, b, a] gives branch, a, b, c. Each added wire is entered in gid_map
// so that later copies can branch from it. The path must not contain atom ports.
void CDB_RE_ROUTING_PARTITION_COPY::append_path(int branch_id, const std::vector<int>& path, gid_map_type& gid_map,
                                                const CDB_ATOM_ITERM* iterm, int node) {
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        const CDB_RE_ROUTING_PAYLOAD payload = m_source.get_payload(*it);
        CDB_RE_CHECK(!payload.is_atom_port(), "!node.is_atom_port()");
        if (payload.is_virtual()) {
            branch_id = m_result.insert_virtual_sink(branch_id);
        } else {
            branch_id = m_result.append_child(branch_id, static_cast<int>(payload.get_router_index()));
            gid_map.insert({payload.get_gid(), branch_id});
        }
    }
    CDB_RE_CHECK(branch_id != INVALID_ID, "branch_id != KGL::INVALID_ID");
    // With a terminal given, node is merely the terminal's own source node, so the sink is
    // inserted and node is not copied.
    if (iterm != nullptr) {
        m_result.insert_sink(branch_id, iterm);
        return;
    }
    const CDB_RE_ROUTING_PAYLOAD payload = m_source.get_payload(node);
    if (payload.is_virtual()) {
        // A virtual end has no gid to be recognised by, so each call inserts one. A wire end is
        // skipped if the tree already holds its gid.
        m_result.insert_virtual_sink(branch_id);
    } else if (payload.is_routing_element() && gid_map.find(payload.get_gid()) == gid_map.end()) {
        const int child = m_result.append_child(branch_id, static_cast<int>(payload.get_router_index()));
        gid_map.insert({payload.get_gid(), child});
    }
}

// Copies the whole path from the root down to node, reusing what is already there. For root r with
// wires a, b, c above a first sink, the path is [c, b, a] and a new tree is made. A second sink
// behind wire d, which hangs off b, stops at b's gid, so only d and the sink are added.
void CDB_RE_ROUTING_PARTITION_COPY::copy_path(const CDB_ATOM_OTERM* oterm, const CDB_ATOM_ITERM* iterm, int node) {
    const int r0 = find_result_tree(oterm, node);
    gid_map_type* gid_map = gid_map_of(r0);
    // The walk below reads the parent's payload at once, so node must have a parent in the skip
    // view; a root cannot be passed here.
    CDB_RE_CHECK(m_source.get_parent(node, SKIP()) != INVALID_ID, "branch_id != KGL::INVALID_ID");
    std::vector<int> path;
    int branch_id = INVALID_ID;
    // The walk starts above n: a sink's own node stands for the terminal
    // that append_path inserts, and a routing-element or virtual n is added
    // there as the end of the chain.
    for (int c = m_source.get_parent(node, SKIP());; c = m_source.get_parent(c, SKIP())) {
        const CDB_RE_ROUTING_PAYLOAD payload = m_source.get_payload(c);
        if (payload.is_routing_element() && gid_map != nullptr) {
            auto it = gid_map->find(payload.get_gid());
            // The match nearest the sink wins. Everything above it was copied when that wire was,
            // so the climb can stop.
            if (it != gid_map->end()) {
                branch_id = it->second;
                break;
            }
        }
        if (m_source.get_parent(c, SKIP()) == INVALID_ID) {
            branch_id = r0 != INVALID_ID ? r0 : create_result_tree(oterm, c);
            break;
        }
        path.push_back(c);
    }
    // The lookup before the walk gave null because the tree did not exist yet; after
    // create_result_tree its map does, so it is fetched again.
    if (gid_map == nullptr) gid_map = gid_map_of(branch_id);
    CDB_RE_CHECK(gid_map != nullptr, "branch_id != KGL::INVALID_ID");
    append_path(branch_id, path, *gid_map, iterm, node);
}

// Copies the part of a path near the sink and hangs it directly on the root where ownership ends.
// For wires w1, w2, w3 from root to an ordinary sink with w2 owned, the result is root, w2, w3,
// sink. Virtual nodes are passed over. Roots that are not atom ports take the full copy instead;
// otherwise iterm must be non-null.
void CDB_RE_ROUTING_PARTITION_COPY::copy_owned_path(const CDB_ATOM_OTERM* oterm, const CDB_ATOM_ITERM* iterm,
                                                    int node) {
    CDB_RE_CHECK(oterm != nullptr, "src_oterm");
    const int root = design_root(node);
    if (!m_source.get_payload(root).is_atom_port()) {
        copy_path(oterm, iterm, node);
        return;
    }
    const CDB_ATOM_NODE* dst_node = iterm->get_my_node();
    CDB_RE_CHECK(!dst_node->is_port(), "!dst_node->is_port()");
    const int r0 = find_result_tree(oterm, node);
    gid_map_type* gid_map = gid_map_of(r0);
    int branch_id = INVALID_ID;
    std::vector<int> path;
    const bool owned_given = m_owned_cross_partition_wires != nullptr && m_owned_cross_partition_wires->size() != 0;
    for (int c = m_source.get_parent(node, SKIP()); m_source.get_parent(c, SKIP()) != INVALID_ID;
         c = m_source.get_parent(c, SKIP())) {
        const CDB_RE_ROUTING_PAYLOAD payload = m_source.get_payload(c);
        if (!payload.is_routing_element()) continue;
        // Tested before ownership, so a wire that is already in the tree serves as the branch
        // point even if it is not owned.
        if (gid_map != nullptr) {
            auto it = gid_map->find(payload.get_gid());
            if (it != gid_map->end()) {
                branch_id = it->second;
                break;
            }
        }
        // The wire next to an ordinary sink is taken without being owned, because path is still
        // empty then. A box sink gets no such exception: if its nearest wire is not owned, path
        // stays empty and the sink goes straight onto the root.
        if ((!path.empty() || dst_node->is_box()) &&
            !(owned_given && m_owned_cross_partition_wires->exists(payload.get_gid()))) {
            // r0 may be invalid here when this is the net's first copy; the check after the loop
            // then creates the tree.
            branch_id = r0;
            break;
        }
        path.push_back(c);
    }
    if (branch_id == INVALID_ID) branch_id = create_result_tree(oterm, root);
    if (gid_map == nullptr) gid_map = gid_map_of(branch_id);
    CDB_RE_CHECK(gid_map != nullptr, "branch_id != KGL::INVALID_ID");
    append_path(branch_id, path, *gid_map, iterm, node);
}

// Copies a path that ends at a child blackbox, dropping the wires between the box and the nearest
// owned wire above it. The climb collects wires up to a copied wire or the root, a second pass
// filters them, and append_path attaches the rest with the box's terminal as sink.
void CDB_RE_ROUTING_PARTITION_COPY::copy_cross_partition_path(const CDB_ATOM_OTERM* driver, const CDB_ATOM_ITERM* iterm,
                                                              int node) {
    const CDB_ATOM_NODE* dst_node = iterm->get_my_node();
    CDB_RE_CHECK(dst_node->is_box(), "dst_node->is_box()");
    const int r0 = find_result_tree(driver, node);
    gid_map_type* gid_map = gid_map_of(r0);
    CDB_RE_DX_DEBUG("DX: cross partition path to box %d", static_cast<int>(dst_node->get_id()));

    const bool owned_given = m_owned_cross_partition_wires != nullptr && m_owned_cross_partition_wires->size() != 0;
    std::vector<int> full_path;
    int branch_id = INVALID_ID;
    bool need_to_filter_path = false;
    int traversal_id = node;
    if (m_source.get_parent(node, SKIP()) == INVALID_ID) {
        branch_id = r0;
    } else {
        // As in copy_path, the walk starts at n's parent: n is the sink's own node.
        for (int c = m_source.get_parent(node, SKIP()); c != INVALID_ID; c = m_source.get_parent(c, SKIP())) {
            traversal_id = c;
            const CDB_RE_ROUTING_PAYLOAD payload = m_source.get_payload(c);
            const bool is_wire = payload.is_routing_element();
            CDB_RE_DX_DEBUG("DX: found gid %u", is_wire ? payload.get_gid() : 0u);
            if (is_wire && gid_map != nullptr && branch_id == INVALID_ID) {
                auto it = gid_map->find(payload.get_gid());
                if (it != gid_map->end()) {
                    branch_id = it->second;
                    CDB_RE_DX_DEBUG("DX: found branch id %d", branch_id);
                }
            }
            if (is_wire && owned_given && m_owned_cross_partition_wires->exists(payload.get_gid())) {
                CDB_RE_DX_DEBUG("DX: found entry in owned_cross_partition_wires %u", payload.get_gid());
                // With the branch point known, reaching an owned wire ends the climb. Without one,
                // the wire marks the path for filtering and the climb goes on to find where to
                // attach it.
                if (branch_id != INVALID_ID) break;
                need_to_filter_path = true;
            }
            if (m_source.get_parent(c, SKIP()) == INVALID_ID) break;
            // Nodes from the branch point upwards are already in the result tree, so collecting
            // them would duplicate them.
            if (branch_id == INVALID_ID) {
                CDB_RE_DX_DEBUG("DX: adding node %d to full_path", c);
                full_path.push_back(c);
            }
        }
        if (branch_id == INVALID_ID) branch_id = r0;
    }

    std::vector<int> kept;
    // Filtering is on only until the first owned wire is kept. full_path runs from the box
    // upwards: with [w4, w3, w2, w1] and w3 owned, w4 is dropped and w3, w2, w1 stay, whether or
    // not w2 and w1 are owned. If no owned wire was collected, just the virtual nodes are dropped.
    bool filtering = need_to_filter_path;
    for (int e : full_path) {
        const CDB_RE_ROUTING_PAYLOAD payload = m_source.get_payload(e);
        CDB_RE_CHECK(!payload.is_atom_port(), "!node.is_atom_port()");
        CDB_RE_DX_DEBUG("DX: Consider node %d (is_routing_element=%d)", e, payload.is_virtual() ? 0 : 1);
        if (payload.is_virtual()) continue;
        if (filtering && !(owned_given && m_owned_cross_partition_wires->exists(payload.get_gid()))) continue;
        kept.push_back(e);
        filtering = false;
        CDB_RE_DX_DEBUG("DX: Added node %d with gid %u to full_path", e, payload.get_gid());
    }
    CDB_RE_DX_DEBUG("DX: Filtered path size=%u (original=%u), need_to_filter_path=%d",
                    static_cast<unsigned>(kept.size()), static_cast<unsigned>(full_path.size()),
                    need_to_filter_path ? 1 : 0);

    // Reached when the net has no tree yet. The climb then ran to the top, so traversal_id must be
    // the source root; it is node itself if node has no parent.
    if (branch_id == INVALID_ID) {
        CDB_RE_CHECK(m_source.get_parent(traversal_id, SKIP()) == INVALID_ID, "is_root(traversal_id)");
        CDB_RE_CHECK(gid_map == nullptr, "child_gid_map == nullptr");
        branch_id = create_result_tree(driver, traversal_id);
        gid_map = gid_map_of(branch_id);
    }
    // With nothing kept, no sink is inserted, though a tree created just above remains in the
    // result.
    if (kept.empty()) return;
    CDB_RE_CHECK(gid_map != nullptr, "branch_id != KGL::INVALID_ID");
    append_path(branch_id, kept, *gid_map, iterm, node);
}

// Copies the paths to the leaves below root that have no terminal driven within their own netlist.
// An input port in the driver's netlist is copied with its sink, one in a nested netlist is copied
// down to the wire above it, and one elsewhere is left out. Leaves that are not ports are copied
// as stubs.
void CDB_RE_ROUTING_PARTITION_COPY::copy_tree_leaves(const CDB_ATOM_OTERM* oterm, int root, bool use_copied_leaf_ids) {
    const CDB_ATOM_NETLIST* own_netlist = oterm->get_my_node()->get_parent_netlist();
    const bool excluded_given = m_excluded_stub_gids != nullptr && m_excluded_stub_gids->size() != 0;
    // Collected first: the copies below only write the result, but the leaf
    // walk should not interleave with them.
    std::vector<int> leaves;
    for (auto it = m_source.begin_leaf_ids(root, SKIP()); it != m_source.end_leaf_ids(SKIP()); ++it)
        leaves.push_back(*it);
    for (int leaf : leaves) {
        const CDB_RE_ROUTING_NODE node = m_source.get_node(leaf);
        if (node.is_atom_port()) {
            if (!node.is_input_atom_port()) continue;
            const CDB_ATOM_ITERM* iterm =
                m_source.get_atom_ports().ports.empty() ? nullptr : m_source.get_atom_ports().get_iterm(node.get_id());
            // A terminal with a local source is left out here; the leaves of interest are those
            // whose driver is not visible within their own netlist.
            if (iterm == nullptr || iterm->get_source(CDB_TRAVERSE::LOCAL) != nullptr) continue;
            const CDB_ATOM_NETLIST* netlist = iterm->get_my_node()->get_parent_netlist();
            if (netlist == own_netlist)
                copy_path(oterm, iterm, leaf);
            else if (is_within(netlist, own_netlist))
                copy_path(oterm, nullptr, m_source.get_parent(leaf, SKIP()));
            continue;
        }
        const CDB_RE_ROUTING_PAYLOAD payload = m_source.get_payload(leaf);
        const int parent = m_source.get_parent(leaf, SKIP());
        // A virtual leaf has no router index to test, so its parent wire stands in for it. If
        // neither is a wire, the exclusion does not apply. The excluded set is searched by router
        // index, while the tree maps use the payload's gid.
        int gid_owner = INVALID_ID;
        if (payload.is_routing_element())
            gid_owner = leaf;
        else if (parent != INVALID_ID && m_source.get_payload(parent).is_routing_element())
            gid_owner = parent;
        if (gid_owner != INVALID_ID && excluded_given &&
            m_excluded_stub_gids->exists(static_cast<int>(m_source.get_payload(gid_owner).get_router_index())))
            continue;
        // Remembers stubs across calls, so a leaf met again is not copied twice; this matters for
        // virtual leaves, which append_path cannot recognise. The test follows the exclusion, so
        // an excluded leaf is not recorded as copied. Port leaves do not get here.
        if (use_copied_leaf_ids && !m_copied_leaf_ids.insert(leaf).second) continue;
        copy_path(oterm, nullptr, leaf);
    }
}

// Hop trees from a design's routing: the builder of whole netlists and of
// single output terminals, the placing of input-terminal hops, and the
// association of input terminals the routing does not reach (pre-route
// runs), by device-family rules.
#include "db/cdb_atom/cdb_atom_iterm.h"
#include "db/cdb_atom/cdb_atom_logical_port.h"
#include "db/cdb_atom/cdb_atom_netlist.h"
#include "db/cdb_atom/cdb_atom_node.h"
#include "db/cdb_atom/cdb_atom_oterm.h"
#include "db/cdb_re/cdb_re_routing_sys.h"
#include "platform/dev/dev_element_desc.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dygr/dygr_route_info.h"
#include "tsm/tdb/tdb_check.h"
#include "suite/cut/cut_atom_util.h"
#include "tsm/tdb/tdb_annotations.h"
#include "tsm/tdb/tdb_corner.h"
#include "tsm/tdb/tdb_corner_manager.h"
#include "tsm/tdb/tdb_re_network_atom_manager.h"

#include <algorithm>
#include <string>
#include <vector>

// Copies the routing below an output terminal into a tree of hops in m_re_hops, each with a gid
// and an unateness, and binds terminals to their hops. For one terminal, create_re_tree finds the
// terminal's gids in the routing forest, groups the fanout by gid, and has create_children copy
// each subtree under a common root. Input terminals get their hops at the element they sit on or
// through a port group. In a pre-route run a further step handles terminals that still have no
// hop, so it must follow the walk. Corner delays and the creation callback come last.
#define TDB_SOURCE_UNIT "tsm/tdb/tdb_re_hop_manager"

namespace {

// Given to the hops made while a tree is built; change_re_hop_parent_for_unplaced_iterm copies the
// parent's value instead.
constexpr CDB_UNATENESS_ENUM BUILT_UNATENESS = static_cast<CDB_UNATENESS_ENUM>(2);

}  // namespace

// The element kind of a routing-element gid; 0 for a gid outside the
// routing-element range.
std::uint16_t get_dev_elem(const TDB_RE_NETWORK_ATOM_MANAGER& map, unsigned gid) {
    // Tree walks also pass the gid of the root hop, which is the driver's location and need not be
    // a routing element. The answer 0 is none of the fixed kinds tested here, so such hops simply
    // do not match.
    if (!tdb_is_re_gid(gid)) return 0;
    // Absent route info and a gid unknown to the routing graph both give null and end in the same
    // failure.
    const DYGR_ROUTE_ELEMENT* route_element =
        map.get_route_info() != nullptr ? map.get_route_info()->get_route_element(gid) : nullptr;
    if (route_element == nullptr) TDB_FAIL("route_element != 0");
    return static_cast<std::uint16_t>(route_element->get_element_enum());
}

// Whether the gid's element is one of the distributed clock-mux kinds.
bool is_dist_clk_mux_re(const TDB_RE_NETWORK_ATOM_MANAGER& map, unsigned gid) {
    static constexpr std::uint16_t KINDS[] = {312,  1341, 1343, 1345, 1347, 1349, 1351, 1353, 1355, 1358,
                                              1362, 1366, 1622, 1624, 1626, 1628, 1630, 1632, 1634, 1636,
                                              1653, 1655, 1657, 1716, 1718, 1720, 1722, 1814, 1815, 1816,
                                              1817, 1818, 1819, 1820, 1821, 1822, 1823, 1824, 1825, 1857};
    const std::uint16_t kind = get_dev_elem(map, gid);
    return std::find(std::begin(KINDS), std::end(KINDS), kind) != std::end(KINDS);
}

// ---------------------------------------------------------------- whole netlists
void TDB_RE_HOP_MANAGER::create_all_trees(CDB_ATOM_NETLIST* netlist, const CDB_RE_ROUTING& routing, bool is_pre_route,
                                          bool has_dem_res) {
    // Constructing the map may load die information, so one map serves every terminal of the
    // netlist.
    const TDB_RE_NETWORK_ATOM_MANAGER map(routing, is_pre_route, has_dem_res);
    // Both flags must be set before the first tree: create_re_tree and
    // connect_iterm_to_leaf_re_hop read these members, not the map's copies.
    m_is_pre_route = is_pre_route;
    m_has_dem_res = has_dem_res;
    for (CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
        // Empty terminal slots are skipped. The null corner manager means no corner's delays are
        // filled during this pass.
        for (CDB_ATOM_OTERM* oterm : atom->oterms())
            if (oterm != nullptr) create_re_tree(oterm, map, nullptr);
    }
}

// ---------------------------------------------------------------- one tree
void TDB_RE_HOP_MANAGER::create_re_tree(const CDB_ATOM_OTERM* oterm, const TDB_RE_NETWORK_ATOM_MANAGER& map,
                                        TDB_CORNER_MANAGER* corner_manager) {
    // A terminal that already has a tree is refused, so its old association must be gone before
    // the tree can be built again.
    if (m_oterm_to_re_hop.contains(oterm)) TDB_FAIL("!m_oterm_to_re_hop.exists(oterm)");
    std::vector<unsigned> gids;
    const bool ok = map.get_re_gid_from_atom_oterm(oterm, gids);
    // A driver with no location or no mapped port ends here, unless the design has DEM elements.
    // In that case the function goes on with an empty gid list, because the pre-route step can
    // still hang the fanout under a new root.
    if (!ok && !map.has_dem_res()) return;

    // The routing node below which each gid's subtree starts.
    std::vector<int> routing_nodes(gids.size(), TDB_ILLEGAL_ID);
    const CDB_RE_ROUTING& routing = map.get_routing();
    const int start = routing.get_oterm_mapping(oterm, CDB_ATOM_LOGICAL_PORT(oterm), CDB_RE_ROUTING_HIPI_SPLIT());
    const unsigned loc = oterm->get_my_node()->get_location_index();
    if (start != TDB_ILLEGAL_ID) {
        const CDB_RE_ROUTING::forest_type& forest = routing.get_forest();
        // Searches down from the terminal's own routing node, as the gids may lie several nodes
        // below it.
        std::vector<int> stack{start};
        while (!stack.empty()) {
            const int node = stack.back();
            stack.pop_back();
            const unsigned payload = static_cast<unsigned>(forest.get_node(node).m_id);
            // The first matching index is taken, so a gid listed twice gets its node at the first
            // copy only, and the second copy builds nothing.
            const auto found = std::find(gids.begin(), gids.end(), payload);
            if (found != gids.end()) {
                // A gid on a childless node counts only as the driver's own
                // location (a hyper-register driver).
                if (forest.get_first_child(node) != KGL::INVALID_ID || payload == loc)
                    routing_nodes[static_cast<std::size_t>(found - gids.begin())] = node;
                // Nothing below a matched node is searched, whether or not the node was accepted.
                // create_children walks that part itself, and a second start inside it would copy
                // the same routing twice.
                continue;
            }
            for (int child = forest.get_first_child(node); child != KGL::INVALID_ID;
                 child = forest.get_next_sibling(child))
                stack.push_back(child);
        }
    }

    GID_TO_ITERMS gid_to_iterms;
    // Groups the fanout so that create_children can look up the terminals of an element as it
    // enters it. A terminal without a gid can get a hop only from a port group or the pre-route
    // step.
    for (const CDB_ATOM_ITERM* iterm : oterm->fanout(CDB_TRAVERSE::FLATTEN)) {
        const unsigned gid = map.get_re_gid_from_atom_iterm(iterm);
        if (gid != TDB_INVALID_GID) gid_to_iterms[gid].push_back(iterm);
    }

    int root = TDB_ILLEGAL_ID;
    for (std::size_t i = 0; i < gids.size(); ++i) {
        if (routing_nodes[i] == TDB_ILLEGAL_ID) continue;
        // The root is made at the first gid that was found in the routing, and later gids share
        // it. With three gids of which only the second and third were found, the root appears at i
        // = 1 and gets two child subtrees.
        if (root == TDB_ILLEGAL_ID) {
            root = create_re_hop(loc, BUILT_UNATENESS, TDB_ILLEGAL_ID);
            set_oterm_for_re_hop(oterm, root);
        }
        create_children(oterm, root, gids[i], routing_nodes[i], map, gid_to_iterms);
    }
    // Runs after the walk because a terminal counts as dangling when it has no hop yet.
    if (m_is_pre_route) {
        create_dangling_iterm_associations(oterm, root, map, gid_to_iterms);
        // The step above may have made a root of its own for a driver without routing, so it is
        // looked up again before the final steps.
        if (root == TDB_ILLEGAL_ID) root = get_re_hop_for_oterm(oterm);
    }
    // Nothing was routed or attached, so neither the corners nor the callbacks hear of this
    // terminal.
    if (root == TDB_ILLEGAL_ID) return;
    // Delays are filled before the creation callback, so a listener sees them in place when a
    // corner manager was given.
    if (corner_manager != nullptr) {
        for (const auto& entry : corner_manager->get_corners())
            entry.second->m_re_hop_delays.populate_re_subtree(*this, root);
    }
    if (m_callbacks.any()) m_callbacks.created_re_tree(*this, root);
}

// Returns the hop made for gid itself. The stack top is always finished first, so a child's whole
// subtree is built before its next sibling is entered.
int TDB_RE_HOP_MANAGER::create_children(const CDB_ATOM_OTERM* oterm, int parent, unsigned gid, int routing_node,
                                        const TDB_RE_NETWORK_ATOM_MANAGER& map, const GID_TO_ITERMS& gid_to_iterms) {
    // Depth-first over an explicit stack: a route is as deep as its longest
    // chain of routing elements, too deep for the call stack. A frame is a
    // hop whose routing children are being walked; its input terminals get
    // their hops once all of its children are done.
    struct FRAME {
        int m_hop;
        // Points into gid_to_iterms, which must stay unchanged during the walk; null when no
        // terminal sits on the element.
        const std::vector<const CDB_ATOM_ITERM*>* m_iterms;
        int m_child;  // the next routing child to walk
    };
    const CDB_RE_ROUTING& routing = map.get_routing();
    const CDB_RE_ROUTING_HIPI_SKIP skip;
    std::vector<FRAME> stack;
    // Makes the hop for one element and, unless the walk ends there, pushes a frame so that the
    // loop below visits its routing children.
    const auto enter = [&](int parent_hop, unsigned element_gid, int node) {
        const int hop = create_re_hop(element_gid, BUILT_UNATENESS, parent_hop);
        const bool hipi = map.is_routing_hipi_gid(element_gid);
        const auto found = gid_to_iterms.find(element_gid);
        const std::vector<const CDB_ATOM_ITERM*>* iterms = found != gid_to_iterms.end() ? &found->second : nullptr;
        if (iterms != nullptr && parent_hop != TDB_ILLEGAL_ID && hipi) {
            // The registers on a hyper-register element end the walk there.
            for (const CDB_ATOM_ITERM* iterm : *iterms) create_iterm_re_hop(iterm, hop, map);
            // No frame is pushed, so routing nodes below this element get no hops.
            return hop;
        }
        stack.push_back({hop, iterms, routing.get_first_child(node, skip)});
        return hop;
    };
    // If this first element already ends the walk, the stack stays empty and the loop does not
    // run.
    const int first = enter(parent, gid, routing_node);
    while (!stack.empty()) {
        FRAME& frame = stack.back();
        if (frame.m_child == KGL::INVALID_ID) {
            if (frame.m_iterms != nullptr) {
                for (const CDB_ATOM_ITERM* iterm : *frame.m_iterms) create_iterm_re_hop(iterm, frame.m_hop, map);
            }
            stack.pop_back();
            continue;
        }
        const int child = frame.m_child;
        const int hop = frame.m_hop;
        // The frame moves on to the next sibling before enter is called, since a push may
        // reallocate the vector and leave the reference dangling.
        frame.m_child = routing.get_next_sibling(child, skip);
        // A child that is neither a routing element nor virtual gives no hop, and nothing below it
        // is visited.
        const CDB_RE_ROUTING_PAYLOAD payload = routing.get_payload(child);
        if (payload.is_routing_element()) {
            enter(hop, payload.get_gid(), child);  // may push a frame: `frame` is not used again here
        } else if (payload.is_virtual()) {
            // A port group: a leaf hop with the invalid gid per input port.
            std::vector<const CDB_ATOM_ITERM*> group;
            for (int port = routing.get_first_child(child, skip); port != KGL::INVALID_ID;
                 port = routing.get_next_sibling(port, skip)) {
                const CDB_RE_ROUTING_NODE port_node = routing.get_node(port);
                if (!port_node.is_atom_port() || !port_node.is_input_atom_port()) continue;
                group.push_back(routing.get_atom_ports().get_iterm(port_node.get_id()));
            }
            // A terminal hung here under the invalid gid may also be listed at an element's gid.
            // When that element's frame finishes, create_or_move_iterm_re_hop reuses the hop
            // instead of making a second one.
            connect_iterm_to_leaf_re_hop(oterm, map, gid_to_iterms, group, hop);
        }
    }
    return first;
}

// Returns the hop that stands for the terminal. For an atom at an ordinary location L and parent
// hop 7, that is a hop with gid L under 7; for a register on a hyper-register element it is hop 7
// itself.
int TDB_RE_HOP_MANAGER::create_iterm_re_hop(const CDB_ATOM_ITERM* iterm, int parent,
                                            const TDB_RE_NETWORK_ATOM_MANAGER& map) {
    TDB_CHECK(iterm, "iterm");
    const unsigned loc = iterm->get_my_node() != nullptr ? iterm->get_my_node()->get_location_index() : TDB_INVALID_GID;
    if (loc != TDB_INVALID_GID && !map.is_routing_hipi_gid(loc))
        return create_or_move_iterm_re_hop(iterm, loc, BUILT_UNATENESS, parent);
    // No location, or a hyper-register on a routing element: the terminal
    // is bound to the element's hop itself.
    if (parent == TDB_ILLEGAL_ID) TDB_FAIL("child_re_hop_id != KGL::INVALID_ID");
    set_re_hop_for_iterm(iterm, parent);
    return parent;
}

// Hangs terminals under parent with the invalid gid. Without DEM elements an illegal parent leaves
// them unattached; with DEM elements it stands for the driver's root, which is made when needed,
// and each hop is marked as DEM.
void TDB_RE_HOP_MANAGER::connect_iterm_to_leaf_re_hop(const CDB_ATOM_OTERM* oterm, const TDB_RE_NETWORK_ATOM_MANAGER&,
                                                      const GID_TO_ITERMS&,
                                                      const std::vector<const CDB_ATOM_ITERM*>& iterms, int parent) {
    for (const CDB_ATOM_ITERM* iterm : iterms) {
        if (!m_has_dem_res) {
            if (parent != TDB_ILLEGAL_ID) create_or_move_iterm_re_hop(iterm, TDB_INVALID_GID, BUILT_UNATENESS, parent);
            continue;
        }
        int under = parent;
        if (under == TDB_ILLEGAL_ID) {
            // Looked up for each terminal. If three terminals arrive and there is no root, the
            // first one creates it and the other two find it here.
            under = get_re_hop_for_oterm(oterm);
            if (under == TDB_ILLEGAL_ID) {
                under = create_re_hop(oterm->get_my_node()->get_location_index(), BUILT_UNATENESS, TDB_ILLEGAL_ID);
                set_oterm_for_re_hop(oterm, under);
            }
        }
        if (under == TDB_ILLEGAL_ID) TDB_FAIL("parent_re_hop != KGL::INVALID_ID");
        const int hop = create_or_move_iterm_re_hop(iterm, TDB_INVALID_GID, BUILT_UNATENESS, under);
        m_re_hops.get_node(hop).m_is_dem_re = true;
    }
}

// Keeps one hop per terminal: a first call creates it, and later calls move it and overwrite its
// gid and unateness.
int TDB_RE_HOP_MANAGER::create_or_move_iterm_re_hop(const CDB_ATOM_ITERM* iterm, unsigned gid,
                                                    CDB_UNATENESS_ENUM unateness, int parent) {
    const int existing = get_re_hop_for_iterm(iterm);
    if (existing == TDB_ILLEGAL_ID) {
        const int hop = create_re_hop(gid, unateness, parent);
        set_re_hop_for_iterm(iterm, hop);
        return hop;
    }
    // Fires while the hop still has its old parent and payload, so listeners can drop what they
    // hold for the old position.
    if (m_callbacks.any()) m_callbacks.deleted_re_tree(*this, existing);
    if (parent == TDB_ILLEGAL_ID) TDB_FAIL("parent_id != KGL::INVALID_ID");
    // Elsewhere the hop moves, keeping its id, term id and subtree, to the
    // end of the parent's children.
    if (parent != existing && m_re_hops.get_parent(existing) != parent) m_re_hops.move_tree_under(parent, existing);
    TDB_GID_UNATENESS_PAIR& payload = m_re_hops.get_node(existing);
    payload.m_gid = gid;
    payload.m_unateness = static_cast<std::uint8_t>(unateness);
    return existing;
}

// Unlike create_or_move_iterm_re_hop, this leaves the payload of an existing hop alone and fires
// no callback. new_parent must be a valid hop, because a new hop takes its unateness from it.
int TDB_RE_HOP_MANAGER::change_re_hop_parent_for_unplaced_iterm(const CDB_ATOM_ITERM* iterm, int new_parent) {
    const int existing = get_re_hop_for_iterm(iterm);
    if (existing != TDB_ILLEGAL_ID) {
        if (existing != new_parent && m_re_hops.get_parent(existing) != new_parent)
            m_re_hops.move_tree_under(new_parent, existing);
        return existing;
    }
    const int hop = create_re_hop(
        TDB_INVALID_GID, static_cast<CDB_UNATENESS_ENUM>(m_re_hops.get_node(new_parent).m_unateness), new_parent);
    m_re_hops.get_node(hop).m_is_dem_re = m_has_dem_res;
    set_re_hop_for_iterm(iterm, hop);
    return hop;
}

// ---------------------------------------------------------------- dangling input terminals
void TDB_RE_HOP_MANAGER::create_dangling_iterm_associations(const CDB_ATOM_OTERM* oterm, int root,
                                                            const TDB_RE_NETWORK_ATOM_MANAGER& map,
                                                            const GID_TO_ITERMS& gid_to_iterms) {
    const CDB_ATOM_NODE* driver = oterm->get_my_node();
    // Reads the fanout afresh at each call, so terminals attached by an earlier rule drop out of
    // the next list.
    const auto dangling = [this, oterm](auto&& accept) {
        std::vector<const CDB_ATOM_ITERM*> iterms;
        for (const CDB_ATOM_ITERM* iterm : oterm->fanout(CDB_TRAVERSE::FLATTEN))
            if (get_re_hop_for_iterm(iterm) == TDB_ILLEGAL_ID && accept(iterm)) iterms.push_back(iterm);
        return iterms;
    };
    const auto any = [](const CDB_ATOM_ITERM*) { return true; };
    // Tells a terminal's own hop from an open end of the route; both can be leaves of the tree.
    const auto is_iterm_hop = [this](int hop) { return get_iterm_for_re_hop(hop) != nullptr; };
    const DEV_FAMILY_ENUM family = map.get_family();
    const int family_value = static_cast<int>(family);

    if ((family_value == 15 || family_value == 50) && root != TDB_ILLEGAL_ID) {
        // Clock-leaf rule.
        if (driver->is_io_ibuf()) return;
        std::vector<const CDB_ATOM_ITERM*> iterms = dangling(any);
        int leaf = TDB_ILLEGAL_ID;
        // Takes the first leaf that is not a terminal's hop.
        for (int id : m_re_hops.leaf_ids(root))
            if (!is_iterm_hop(id)) {
                leaf = id;
                break;
            }
        // For this driver type the open leaf is only a starting point, and the hop found by
        // walking up from it replaces it.
        if (static_cast<int>(driver->get_basic_type()) == 4) {
            // From a start hop up to the root: the first clock mux after a
            // 659 element, else the first clock mux met.
            const auto walk = [this, &map](int start) {
                int candidate = TDB_ILLEGAL_ID;
                bool armed = false;
                for (int h = start; h != FOREST::invalid_id; h = m_re_hops.get_parent(h)) {
                    const unsigned gid = m_re_hops.get_node(h).m_gid;
                    if (candidate == TDB_ILLEGAL_ID && is_dist_clk_mux_re(map, gid)) {
                        if (armed) return h;
                        candidate = h;
                    }
                    if (get_dev_elem(map, gid) == 659) {
                        // Drops a mux met below the 659 element. Going up through mux A, 659 and
                        // mux B, A is remembered, then cleared, and B is returned. If no mux
                        // follows the 659 element, the walk returns the illegal id.
                        candidate = TDB_ILLEGAL_ID;
                        armed = true;
                    }
                }
                return candidate;
            };
            if (leaf != TDB_ILLEGAL_ID) {
                leaf = walk(leaf);
            } else {
                // Every leaf is a terminal's hop, so each is tried in turn until one has a
                // suitable mux above it.
                for (int id : m_re_hops.leaf_ids(root)) {
                    leaf = walk(id);
                    if (leaf != TDB_ILLEGAL_ID) break;
                }
            }
        }
        // The leaf may still be illegal here; the terminals then go under the root with DEM
        // elements, or stay unattached without them.
        connect_iterm_to_leaf_re_hop(oterm, map, gid_to_iterms, iterms, leaf);
    } else if ((family_value == 48 || family_value == 28) && root != TDB_ILLEGAL_ID) {
        // Global-input rule.
        std::vector<const CDB_ATOM_ITERM*> comb, hipi, other;
        for (const CDB_ATOM_ITERM* iterm : dangling(any)) {
            const unsigned global = iterm->get_global_type();
            // Terminals of these global types are left for the default step.
            if (global == 0 || global == 1 || global == 3 || global == 4) continue;
            const CDB_ATOM_NODE* atom = iterm->get_my_node();
            if (atom->is_lcell_comb())
                comb.push_back(iterm);
            else if (CUT_ATOM_UTIL::is_hipi_marked_reg(atom))
                hipi.push_back(iterm);
            else
                other.push_back(iterm);
        }
        std::uint16_t target = 318;
        if (family_value == 28 && map.get_route_info() != nullptr) {
            // The kind named "SCLKMUX_RE", when the device knows one and the
            // routing graph has elements of it.
            const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
            const DEV_ELEMENT_DESC* sclkmux = device != nullptr && device->get_basic_info() != nullptr
                                                  ? device->get_basic_info()->get_element_by_string("SCLKMUX_RE")
                                                  : nullptr;
            // The count test keeps 318 when the device names the kind but its routing graph has
            // none.
            if (sclkmux != nullptr && map.get_route_info()->get_num_elements_of_kind(sclkmux->get_element_enum()) > 0)
                target = static_cast<std::uint16_t>(sclkmux->get_element_enum());
        }
        bool armed = false;
        int a = TDB_ILLEGAL_ID;
        int b = TDB_ILLEGAL_ID;
        // Parents come before their children, so a and b each hold the first match in that order.
        // Once set, armed stays set for the rest of the walk, also in branches that are not below
        // the 315 element.
        for (int h : m_re_hops.pre_order_ids(root)) {
            const unsigned gid = m_re_hops.get_node(h).m_gid;
            const std::uint16_t kind = get_dev_elem(map, gid);
            if (kind == 315) armed = true;
            if (a == TDB_ILLEGAL_ID) {
                const int first = m_re_hops.get_first_child(h);
                const bool branches =
                    first != FOREST::invalid_id && m_re_hops.get_next_sibling(first) != FOREST::invalid_id;
                const bool open_leaf = first == FOREST::invalid_id && !is_iterm_hop(h);
                // A 315 element can be chosen itself, as it arms the test first. With 315 leading
                // only to X, and X having two children, a becomes X. A hop of the target kind
                // needs no arming.
                if (armed && (branches || open_leaf))
                    a = h;
                else if (kind == target)
                    a = h;
            }
            if (b == TDB_ILLEGAL_ID && kind == target) {
                // The route info is present here, because get_dev_elem fails without it for a
                // routing-element gid.
                const DYGR_ROUTE_ELEMENT* route_element = map.get_route_info()->get_route_element(gid);
                if (route_element == nullptr) TDB_FAIL("route_element != 0");
                // Starts at 0, so a query that writes nothing cannot pass for the value 2.
                int result = 0;
                map.get_route_info()->get_element_int_data(route_element->get_element_enum(),
                                                           route_element->get_index(), 0, &result, 0);
                if (result == 2) b = h;
            }
        }
        // A hyper-register input goes under the leaf that stands for its
        // register when the tree has one (the representative-leaf query);
        // without it the input joins the other list.
        other.insert(other.end(), hipi.begin(), hipi.end());
        connect_iterm_to_leaf_re_hop(oterm, map, gid_to_iterms, other, a);
        connect_iterm_to_leaf_re_hop(oterm, map, gid_to_iterms, comb, b);
    }
    // Default step: whatever is still dangling hangs under the root when the
    // design has DEM routing elements.
    connect_iterm_to_leaf_re_hop(oterm, map, gid_to_iterms, dangling(any), TDB_ILLEGAL_ID);
}

// The routing Tcl package's edit commands: remove_routing and insert_routing.
//
// Both change the store of the open modification context in place. Every test
// a command makes comes before its first change, so a failing call leaves the
// store, the element index and the modifier as they were. What a user names
// and what the tests read follows the skip view (routing registers hidden);
// the changes work on the forest as stored.
//
// remove_routing collects the gids to remove (a subtree, a single-in-single-out
// path or chain), then walks up from every leaf of the affected net. A removed
// element with nothing kept below it disappears; one with kept nodes below it
// is replaced by a virtual node (a gap) appended under the node above, which
// holds the kept nodes. insert_routing checks a chain of device elements
// against the device's connectivity and the routing, then inserts it above its
// destination (or above a virtual sink of the source for a dangling insertion)
// and removes the virtual node the chain filled.
#include <tcl.h>

#include <cstdint>
#include <string>
#include <vector>

#include "db/cdb_re/cdb_re_check.h"
#include "db/cdb_re/cdb_re_routing_modifier.h"
#include "db/cdb_re/cdb_re_routing_sys.h"
#include "db/cdb_re/cdb_re_routing_tcl.h"
#include "db/cdb_re/cdb_re_tcl_args_auto.h"
#include "ktl/ktl_dense_hash.h"
#include "ktl/ktl_dense_hash_set.h"
#include "platform/cfg/cfg.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/mem/mem_initializer.h"
#include "platform/tcl/atcl.h"
#include "platform/tcl/atcl_args.h"

#define CDB_RE_SOURCE_UNIT "db/cdb_re/cdb_re_routing_tcl"

using cdb_re_routing_tcl::get_gid_by_name;
using cdb_re_routing_tcl::get_gid_name;
using cdb_re_routing_tcl::get_net_name;
using cdb_re_routing_tcl::get_node_id_from_name;
using cdb_re_routing_tcl::is_connected;

namespace {
// This unit's memory-accounting scope, opened when the library is loaded.
MEM_INITIALIZER s_mem_initializer("CDB_RE");

constexpr CDB_RE_ROUTING_HIPI_SKIP SKIP{};
constexpr int NO_NODE = KGL::INVALID_ID;

// With `cdb_re_routing_tcl_debug` on, writes the store's skip view to
// "<stem><counter>.rt" in the working directory and counts the dump.
void write_debug_dump(const CDB_RE_ROUTING& routing, const char* stem, std::uint32_t& counter) {
    if (!cfg_is_on("cdb_re_routing_tcl_debug", false)) return;
    routing.debug_dump<CDB_RE_ROUTING_HIPI_SKIP>(std::string(stem) + std::to_string(counter) + ".rt");
    ++counter;
}

// The number of children of id in the stored forest, counted up to `limit`.
int count_children(const CDB_RE_ROUTING::forest_type& forest, int id, int limit) {
    int n = 0;
    for (int c = forest.get_first_child(id); c != NO_NODE && n < limit; c = forest.get_next_sibling(c)) ++n;
    return n;
}

// ---------------------------------------------------------------- remove_routing

// The upward walks of one remove_routing call over the tree of one net.
class CDB_RE_ROUTING_TCL_REMOVAL {
  public:
    CDB_RE_ROUTING_TCL_REMOVAL(CDB_RE_ROUTING_TCL_DATA& data, const KTL::DENSE_HASH_SET<unsigned int>& removal)
        : m_data(data), m_routing(data.m_routing), m_forest(data.m_routing.get_forest()), m_removal(removal) {}

    // Walks up from every leaf of root's tree (the leaves are listed before
    // anything changes).
    void run(int root) {
        std::vector<int> leaves;
        std::size_t count = 0;
        for (auto it = m_routing.begin_leaf_ids(root, SKIP); it != m_routing.end_leaf_ids(SKIP); ++it) ++count;
        leaves.reserve(count);
        for (auto it = m_routing.begin_leaf_ids(root, SKIP); it != m_routing.end_leaf_ids(SKIP); ++it) {
            leaves.push_back(*it);
        }
        for (const int leaf : leaves) walk(leaf);
    }

  private:
    // Takes a routing register whose output node is `output` (cur's parent)
    // back out of the routing: its input terminal is the one of the output
    // node's corresponding node.
    void merge_register(int output) {
        const CDB_RE_ROUTING_NODE out_node = m_routing.get_node(output);
        CDB_RE_CHECK(out_node.is_atom_port() && out_node.is_output_atom_port(),
                     "port_info[port_id].is_output_atom_port()");
        const int input = m_routing.get_corresponding_hipi_id(output);
        const CDB_RE_ROUTING_NODE in_node = m_routing.get_node(input);
        CDB_RE_CHECK(in_node.is_atom_port() && in_node.is_input_atom_port(), "port_info[port_id].is_input_atom_port()");
        const CDB_ATOM_ITERM* const iterm = m_routing.get_atom_ports().get_iterm(in_node.get_id());
        const CDB_ATOM_OTERM* const oterm = m_routing.get_atom_ports().get_oterm(out_node.get_id());
        m_data.m_modifier.merge_at_routing_register(iterm, oterm);
    }

    // Replaces `cur` (a removed element that still has children) by a holder
    // under its parent: the parent itself when it is virtual, else a new
    // virtual node appended as its last child. The holder takes cur's
    // children and absorbs the virtual nodes among its children. Returns the
    // holder.
    int replace_by_holder(int cur, int& marker) {
        const int p = m_forest.get_parent(cur);
        CDB_RE_CHECK(p != NO_NODE, "parent_id != KGL::INVALID_ID");
        const int h = m_routing.get_payload(p).is_virtual() ? p : m_routing.insert_virtual_sink(p);
        m_routing.reparent(h, cur);
        m_routing.erase(cur);

        m_children.clear();
        for (int c = m_forest.get_first_child(h); c != NO_NODE; c = m_forest.get_next_sibling(c)) {
            m_children.push_back(c);
        }
        for (const int v : m_children) {
            if (!m_routing.get_payload(v).is_virtual()) continue;
            if (v == marker) marker = h;
            m_routing.reparent(h, v);
            m_routing.erase(v);
        }
        return h;
    }

    void count_removed_element(int cur) {
        m_data.m_gid_to_node.erase(m_routing.get_payload(cur).get_gid());
        m_data.m_modifier.count_change_made(true);
    }

    bool all_children_visited(int id) const {
        for (int c = m_forest.get_first_child(id); c != NO_NODE; c = m_forest.get_next_sibling(c)) {
            if (!m_visited.contains(c)) return false;
        }
        return true;
    }

    // The walk of one leaf: up through the stored forest until a branch
    // point whose other branches are still to be walked, or the root.
    void walk(int leaf) {
        int cur = leaf;
        int came = NO_NODE;
        int marker = NO_NODE;
        int marker_parent = NO_NODE;
        if (m_routing.get_payload(leaf).is_virtual()) {
            marker = leaf;
            marker_parent = m_forest.get_parent(leaf);
        }
        while (cur != NO_NODE) {
            if (count_children(m_forest, cur, 2) >= 2) {
                if (came != NO_NODE) m_visited.insert(came);
                if (!all_children_visited(cur)) break;
            }
            if (!m_routing.get_payload(cur).is_routing_element()) {
                came = cur;
                cur = m_forest.get_parent(cur);
                continue;
            }
            const int parent = m_forest.get_parent(cur);
            if (parent != NO_NODE && m_routing.is_hipi_node(parent)) merge_register(parent);
            if (!m_removal.contains(m_routing.get_payload(cur).get_gid())) {
                came = cur;
                cur = m_forest.get_parent(cur);
                continue;
            }
            count_removed_element(cur);
            if (came == NO_NODE) {
                const int p = m_forest.get_parent(cur);
                m_routing.erase(cur);
                if (p == NO_NODE) break;
                cur = p;
                // p keeps other children: the walk goes on only when each of
                // them is a branch whose walk already stopped at p, as no
                // other walk will pass p then.
                if (m_forest.get_first_child(p) != NO_NODE) {
                    if (!all_children_visited(p)) break;
                    came = m_forest.get_last_child(p);
                }
            } else {
                const int h = replace_by_holder(cur, marker);
                came = h;
                cur = m_forest.get_parent(h);
            }
        }
        // A virtual sink whose branch went away is dropped when it ended up
        // beside other children.
        if (marker != NO_NODE) {
            const int q = m_forest.get_parent(marker);
            if (q != marker_parent && m_forest.get_first_child(marker) == NO_NODE && q != NO_NODE &&
                count_children(m_forest, q, 2) >= 2) {
                m_routing.erase(marker);
            }
        }
    }

    CDB_RE_ROUTING_TCL_DATA& m_data;
    CDB_RE_ROUTING& m_routing;
    const CDB_RE_ROUTING::forest_type& m_forest;
    const KTL::DENSE_HASH_SET<unsigned int>& m_removal;
    KTL::DENSE_HASH_SET<int> m_visited;
    // A holder's children while its virtual children are dissolved.
    std::vector<int> m_children;
};

// Adds the gid of `id` to the removal set when id is a routing element.
void add_if_element(const CDB_RE_ROUTING& routing, int id, KTL::DENSE_HASH_SET<unsigned int>& removal) {
    const CDB_RE_ROUTING_PAYLOAD payload = routing.get_payload(id);
    if (payload.is_routing_element()) removal.insert(payload.get_gid());
}

// ---------------------------------------------------------------- insert_routing

// The printed name of a node of the routing: its "re " or "net " name.
std::string printed_name(const CDB_RE_ROUTING_TCL_DATA& data, int id) {
    const CDB_RE_ROUTING_NODE node = data.m_routing.get_node(id);
    if (node.is_routing_element()) return get_gid_name(node.get_gid(), data.m_route_info);
    return get_net_name(node);
}

}  // namespace

int cdb_re_remove_routing(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const* objv) {
    static std::uint32_t counter = 0;

    ATCL_ARGS args;
    bool stop = false;
    const int status = cdb_re_init_remove_routing(&args, &stop, objc, objv);
    if (status != TCL_OK || stop) return status;
    CDB_RE_ROUTING_TCL_DATA* const data = cdb_re_get_routing_tcl_data();
    if (data == nullptr) return atcl_error_msg_impl(interp, "%s", CDB_RE_AUTO_CDB_RE_ROUTING_ERROR_NOT_INITIALIZED);
    CDB_RE_ROUTING& routing = data->m_routing;

    const char* const from_text = args.get_one_arg_option(CDB_RE_AUTO_ARGUMENT_FROM);
    const char* const to_text = args.get_one_arg_option(CDB_RE_AUTO_ARGUMENT_TO);
    if (from_text == nullptr && to_text == nullptr) {
        return atcl_error_msg_impl(interp, "%s", CDB_RE_AUTO_CDB_RE_ROUTING_ERROR_MISSING_FROM_OR_TO_ARGUMENT);
    }

    KTL::DENSE_HASH_SET<unsigned int> removal;
    int start = NO_NODE;
    int from = NO_NODE;
    if (from_text != nullptr) {
        from = get_node_id_from_name(from_text, *data, false);
        if (from == NO_NODE) {
            return atcl_error_msg_impl(interp, CDB_RE_AUTO_CDB_RE_ROUTING_ERROR_INVALID_NODE, from_text);
        }
    }
    if (to_text == nullptr) {
        // The whole subtree of -from.
        for (auto it = routing.begin_pre_order_ids(from, SKIP), end = routing.end_pre_order_ids(from, SKIP); it != end;
             ++it) {
            add_if_element(routing, *it, removal);
        }
        start = from;
    } else {
        const int to = get_node_id_from_name(to_text, *data, false);
        if (to == NO_NODE) return atcl_error_msg_impl(interp, CDB_RE_AUTO_CDB_RE_ROUTING_ERROR_INVALID_NODE, to_text);
        // Up from -to: to -from along a single-in-single-out path, or without
        // -from along the chain of only children.
        for (int cur = to;;) {
            add_if_element(routing, cur, removal);
            if (from != NO_NODE && cur == from) {
                start = from;
                break;
            }
            if (routing.get_prev_sibling(cur, SKIP) != NO_NODE || routing.get_next_sibling(cur, SKIP) != NO_NODE) {
                if (from != NO_NODE) {
                    return atcl_error_msg_impl(interp, CDB_RE_AUTO_CDB_RE_ROUTING_ERROR_NOT_SISO_PATH, from_text,
                                               to_text);
                }
                start = to;
                break;
            }
            cur = routing.get_parent(cur, SKIP);
            if (cur == NO_NODE) {
                if (from != NO_NODE) {
                    return atcl_error_msg_impl(interp, CDB_RE_AUTO_CDB_RE_ROUTING_ERROR_MISSING_PATH, from_text,
                                               to_text);
                }
                start = to;
                break;
            }
        }
    }

    // The net's root; a net driven by a routing element is left alone.
    int root = start;
    for (int p = routing.get_parent(root, SKIP); p != NO_NODE; p = routing.get_parent(root, SKIP)) root = p;
    if (!routing.get_payload(root).is_routing_element()) {
        CDB_RE_ROUTING_TCL_REMOVAL(*data, removal).run(root);
    }

    write_debug_dump(routing, "cdb_re_routing_tcl_remove_routing.", counter);
    return TCL_OK;
}

int cdb_re_insert_routing(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const* objv) {
    static std::uint32_t counter = 0;

    ATCL_ARGS args;
    bool stop = false;
    const int status = cdb_re_init_insert_routing(&args, &stop, objc, objv);
    if (status != TCL_OK || stop) return status;
    CDB_RE_ROUTING_TCL_DATA* const data = cdb_re_get_routing_tcl_data();
    if (data == nullptr) return atcl_error_msg_impl(interp, "%s", CDB_RE_AUTO_CDB_RE_ROUTING_ERROR_NOT_INITIALIZED);
    CDB_RE_ROUTING& routing = data->m_routing;
    const DYGR_ROUTE_INFO& route_info = data->m_route_info;
    const bool allow_dangling_sink = args.get_no_arg_option(CDB_RE_AUTO_ARGUMENT_ALLOW_DANGLING_SINK);

    // The node list: n >= 2 texts.
    Tcl_Obj* const list = args.get_tcl_obj_one_arg_option(CDB_RE_AUTO_ARGUMENT_NODE_LIST);
    int count = 0;
    Tcl_Obj** elements = nullptr;
    if (list == nullptr || Tcl_ListObjGetElements(nullptr, list, &count, &elements) != TCL_OK || count < 2) {
        return atcl_error_msg_impl(interp, "%s", CDB_RE_AUTO_CDB_RE_ROUTING_ERROR_INVALID_NODE_LIST);
    }
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const char* const text = Tcl_GetString(elements[i]);
        if (text == nullptr) {
            return atcl_error_msg_impl(interp, "%s", CDB_RE_AUTO_CDB_RE_ROUTING_ERROR_INVALID_NODE_LIST);
        }
        names.emplace_back(text);
    }
    const std::string& first_name = names.front();
    const std::string& last_name = names.back();

    // The chain: the middle elements, which must exist on the device.
    std::vector<std::uint32_t> chain;
    for (std::size_t i = 1; i + 1 < names.size(); ++i) {
        const std::uint32_t gid = get_gid_by_name(names[i], route_info);
        if (gid == DEV_ILLEGAL_GLOBAL_ID) {
            return atcl_error_msg_impl(interp, CDB_RE_AUTO_CDB_RE_ROUTING_ERROR_INVALID_ROUTING_NODE, names[i].c_str());
        }
        chain.push_back(gid);
    }
    // The destination: a node of the routing, or (dangling) one more device element.
    const int destination = get_node_id_from_name(last_name, *data, false);
    if (destination == NO_NODE) {
        if (!allow_dangling_sink) {
            return atcl_error_msg_impl(interp, CDB_RE_AUTO_CDB_RE_ROUTING_ERROR_INVALID_NODE, last_name.c_str());
        }
        const std::uint32_t gid = get_gid_by_name(last_name, route_info);
        if (gid == DEV_ILLEGAL_GLOBAL_ID) {
            return atcl_error_msg_impl(interp, CDB_RE_AUTO_CDB_RE_ROUTING_ERROR_INVALID_ROUTING_NODE,
                                       last_name.c_str());
        }
        chain.push_back(gid);
    }
    // Chain ids i and i + 1 are list elements i + 1 and i + 2.
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
        if (!is_connected(chain[i], chain[i + 1], route_info)) {
            return atcl_error_msg_impl(interp, CDB_RE_AUTO_CDB_RE_ROUTING_ERROR_DISCONNECTED_ROUTING_ELEMENTS,
                                       names[i + 1].c_str(), names[i + 2].c_str());
        }
    }
    // No element may be used twice: not one the routing holds, nor one the
    // chain names twice (the device has loops).
    KTL::DENSE_HASH_SET<unsigned int> in_chain;
    for (const std::uint32_t gid : chain) {
        if (data->m_gid_to_node.contains(gid) || !in_chain.insert(gid).second) {
            return atcl_error_msg_impl(interp, CDB_RE_AUTO_CDB_RE_ROUTING_ERROR_ROUTING_ALREADY_EXISTS,
                                       get_gid_name(gid, route_info).c_str());
        }
    }
    const int source = get_node_id_from_name(first_name, *data, false);
    if (source == NO_NODE) {
        return atcl_error_msg_impl(interp, CDB_RE_AUTO_CDB_RE_ROUTING_ERROR_INVALID_NODE, first_name.c_str());
    }
    const CDB_RE_ROUTING_PAYLOAD source_payload = routing.get_payload(source);
    if (source_payload.is_routing_element() && !chain.empty() &&
        !is_connected(source_payload.get_gid(), chain.front(), route_info)) {
        return atcl_error_msg_impl(interp, CDB_RE_AUTO_CDB_RE_ROUTING_ERROR_DISCONNECTED_ROUTING_ELEMENTS,
                                   names[0].c_str(), names[1].c_str());
    }

    int anchor = NO_NODE;
    if (destination != NO_NODE) {
        const CDB_RE_ROUTING_PAYLOAD destination_payload = routing.get_payload(destination);
        if (destination_payload.is_routing_element() && !chain.empty() &&
            !is_connected(chain.back(), destination_payload.get_gid(), route_info)) {
            return atcl_error_msg_impl(interp, CDB_RE_AUTO_CDB_RE_ROUTING_ERROR_DISCONNECTED_ROUTING_ELEMENTS,
                                       names[names.size() - 2].c_str(), last_name.c_str());
        }
        // The destination's driver: its parent, past virtual nodes.
        int driver = routing.get_parent(destination, SKIP);
        while (driver != NO_NODE && routing.get_payload(driver).is_virtual()) driver = routing.get_parent(driver, SKIP);
        if (driver == NO_NODE) {
            return atcl_error_msg_impl(interp, CDB_RE_AUTO_CDB_RE_ROUTING_ERROR_INVALID_DESTINATION_NODE,
                                       last_name.c_str());
        }
        if (driver != source) {
            return atcl_error_msg_impl(interp, CDB_RE_AUTO_CDB_RE_ROUTING_ERROR_MISMATCHED_SOURCE_NODE,
                                       printed_name(*data, driver).c_str(), last_name.c_str(), first_name.c_str());
        }
        anchor = destination;
    } else {
        // Dangling: above the source's first virtual child, or a new virtual sink.
        for (int c = routing.get_first_child(source, SKIP); c != NO_NODE; c = routing.get_next_sibling(c, SKIP)) {
            if (routing.get_payload(c).is_virtual()) {
                anchor = c;
                break;
            }
        }
        if (anchor == NO_NODE) {
            anchor = routing.insert_virtual_sink(source);
            data->m_modifier.count_change_made(false);
        }
    }

    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        anchor = routing.insert_wire_as_parent(anchor, static_cast<int>(*it));
        data->m_modifier.count_change_made(true);
        data->m_gid_to_node.insert_impl(*it, anchor);
    }
    // The chain fills the gap a virtual node marked: that node goes.
    const int above = routing.get_parent(anchor, SKIP);
    if (above != NO_NODE && routing.get_payload(above).is_virtual() &&
        routing.get_forest().get_parent(above) != NO_NODE) {
        data->m_modifier.erase_virtual_connection(above);
    }

    write_debug_dump(routing, "cdb_re_routing_tcl_insert_routing.", counter);
    return TCL_OK;
}

void CDB_RE_ROUTING_MODIFIER::count_change_made(bool routing_elements_changed) {
    count_change(routing_elements_changed);
}

// Component networks of the routing store and its network forms: the blc,
// crf and fcd networks (cached under the component-network lock), the
// canonical unified network, the legacy stitched network and the debug
// comparison of two component networks.
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "db/cdb_atom/cdb_atom_iterm.h"
#include "db/cdb_atom/cdb_atom_node.h"
#include "db/cdb_atom/cdb_atom_oterm.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/zoltra/zoltra_fmt.h"
#include "db/cdb_re/cdb_re_check.h"
#include "db/cdb_re/cdb_re_network_sys.h"
#include "db/cdb_re/cdb_re_routing_network_view.h"
#include "db/cdb_re/cdb_re_routing_sys.h"
#include "kgl/kgl_forest.h"
#include "ktl/ktl_dense_hash.h"
#include "ktl/ktl_dense_hash_set.h"
#include "platform/dev/dsym.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/gen/gen_profile_bins.h"
#include "platform/mem/mem_initializer.h"

#define CDB_RE_SOURCE_UNIT "db/cdb_re/cdb_re_routing"

namespace {
// This unit's memory-accounting scope, opened when the library is loaded.
MEM_INITIALIZER s_mem_initializer("CDB_RE");

using NETWORK = CDB_RE_ROUTING::network_type;
using STITCHED = KGL::FOREST<int, CDB_RE_STITCHED_NETWORK_NODE>;

// Debug-file counters of the extraction: store dumps and network exports.
unsigned long s_extract_dump_counter = 0;
unsigned long s_extract_export_counter = 0;

// Fixed part of the three networks' memory in the allocation lines.
constexpr std::uint32_t NETWORKS_FIXED_BYTES = 120;

std::uint32_t record_bytes(const NETWORK& network) {
    return static_cast<std::uint32_t>(network.get_node_data().capacity() * sizeof(NETWORK::node_data_type));
}

// Writes a network in the forest's default text form; a file that cannot be
// opened gets nothing.
void export_network_file(const std::string& file_name, const NETWORK& network) {
    std::ofstream os(file_name);
    if (!os) return;
    KGL::export_forest(os, network);
}

// Fills the empty `out` with the routing-element edges of graph type `type`
// of the store's skip view, roots and children in the order the pre-order
// walk first meets them.
void extract_component_network(const CDB_RE_ROUTING& routing, const DYGR_ROUTE_INFO* route_info, DYGR_GRAPH_TYPE type,
                               NETWORK& out) {
    if (route_info == nullptr) return;
    KTL::DENSE_HASH<int, int> node_of;  // store payload -> network node id
    cdb_re_routing_walk_skip_view(routing, [&](int x, int p) {
        if (p == KGL::INVALID_ID) return;
        const CDB_RE_ROUTING_PAYLOAD child = routing.get_payload(x);
        const CDB_RE_ROUTING_PAYLOAD parent = routing.get_payload(p);
        if (!child.is_routing_element() || !parent.is_routing_element()) return;
        if (route_info->get_top_level_graph_from_edge(parent.get_gid(), child.get_gid(), 0) != type) return;
        int component_parent_id = KGL::INVALID_ID;
        if (auto it = node_of.find(parent.m_id); it != node_of.end()) {
            component_parent_id = it->second;
        } else {
            component_parent_id = out.insert_root(static_cast<int>(parent.get_router_index()));
            node_of.insert_impl(parent.m_id, component_parent_id);
        }
        auto it = node_of.find(child.m_id);
        if (it == node_of.end()) {
            const int component_id = out.append_child(component_parent_id, static_cast<int>(child.get_router_index()));
            node_of.insert_impl(child.m_id, component_id);
            return;
        }
        const int component_id = it->second;
        const NETWORK& re_network = out;
        if (re_network.get_parent(component_id) != component_parent_id) {
            msg_vdebug_impl(MSG_D_LEVEL_2, "BAD! GID %u has existing parent %d that doesn't match current parent %d",
                            child.get_gid(), re_network.get_parent(component_id), component_parent_id);
            CDB_RE_FAIL("re_network.get_parent( component_id ) == component_parent_id");
        }
    });
}

// Closes the extraction's profile bin on every way out.
class EXTRACTION_PROFILE_BIN {
  public:
    EXTRACTION_PROFILE_BIN() { GEN_PROFILE_BINS::open_with_tag("CDB_RE", s_tag, 0x7fffffff, "CDB_RE_ROUTING"); }
    ~EXTRACTION_PROFILE_BIN() { GEN_PROFILE_BINS::close(s_tag); }
    EXTRACTION_PROFILE_BIN(const EXTRACTION_PROFILE_BIN&) = delete;
    EXTRACTION_PROFILE_BIN& operator=(const EXTRACTION_PROFILE_BIN&) = delete;

  private:
    static constexpr const char* s_tag = "CDB_RE_ROUTING::extract_component_networks";
};

// ------------------------------------------------------------ stitched nodes

// The port-type value of a record's symbol in the port-type namespace of E.
template <typename E, typename NS>
std::uint32_t port_type_value(KSYM port) {
    const KSYM_SCOPED_SYMBOL<NS> symbol(port);  // another namespace: "Symbol %s does not belong to namespace %s"
    const boost::optional<E> value = dsym_symbol_to_enum<E>(symbol.get_symbol());
    CDB_RE_CHECK(value.is_initialized(), "this->is_initialized()");
    return static_cast<std::uint32_t>(*value);
}

// The terminal of an atom-port record, null when the store has none bound.
const CDB_ATOM_NODE* atom_of_record(const CDB_RE_ROUTING& routing, const CDB_RE_ROUTING_NODE& node) {
    const int k = node.get_id();
    if (node.is_input_atom_port()) {
        const CDB_ATOM_ITERM* iterm = routing.get_atom_ports().get_iterm(k);
        return iterm != nullptr ? iterm->get_my_node() : nullptr;
    }
    if (node.is_output_atom_port()) {
        const CDB_ATOM_OTERM* oterm = routing.get_atom_ports().get_oterm(k);
        return oterm != nullptr ? oterm->get_my_node() : nullptr;
    }
    return nullptr;
}

bool is_port_or_box(const CDB_ATOM_NODE* atom) { return atom != nullptr && (atom->is_port() || atom->is_box()); }

// A node at which the legacy stitched network cuts: a virtual node, or an
// atom port whose terminal's atom is a hierarchy port or a blackbox.
bool is_cut_node(const CDB_RE_ROUTING& routing, int id) {
    const CDB_RE_ROUTING_NODE node = routing.get_node(id);
    if (node.is_virtual()) return true;
    if (!node.is_atom_port()) return false;
    return is_port_or_box(atom_of_record(routing, node));
}

CDB_RE_STITCHED_NETWORK_NODE to_stitched_node(const CDB_RE_ROUTING& routing, int id) {
    const CDB_RE_ROUTING_NODE node = routing.get_node(id);
    if (node.is_routing_element()) {
        return CDB_RE_STITCHED_NETWORK_NODE(node.get_gid(), CDB_RE_STITCHED_NETWORK_NODE::NO_PORT,
                                            CDB_RE_STITCHED_NETWORK_NODE::NO_LITERAL_INDEX);
    }
    if (node.is_input_atom_port()) {
        if (const CDB_ATOM_ITERM* iterm = routing.get_atom_ports().get_iterm(node.get_id())) {
            return CDB_RE_STITCHED_NETWORK_NODE(iterm);
        }
        const CDB_RE_ROUTING_PORT_INFO& info = node.get_port_info();
        return CDB_RE_STITCHED_NETWORK_NODE(
            info.m_atom_id, port_type_value<DB_INPUT_PORT_TYPE, DB_INPUT_PORT_TYPE_NAMESPACE>(info.m_port),
            static_cast<std::uint16_t>(info.m_literal_index));
    }
    if (node.is_output_atom_port()) {
        if (const CDB_ATOM_OTERM* oterm = routing.get_atom_ports().get_oterm(node.get_id())) {
            return CDB_RE_STITCHED_NETWORK_NODE(oterm);
        }
        const CDB_RE_ROUTING_PORT_INFO& info = node.get_port_info();
        return CDB_RE_STITCHED_NETWORK_NODE(
            info.m_atom_id,
            CDB_RE_STITCHED_NETWORK_NODE::NUM_INPUT_PORT_TYPES +
                port_type_value<DB_OUTPUT_PORT_TYPE, DB_OUTPUT_PORT_TYPE_NAMESPACE>(info.m_port),
            static_cast<std::uint16_t>(info.m_literal_index));
    }
    CDB_RE_FAIL("node.is_input_atom_port()");
}

// A new stitched tree from store node s: s's conversion as the last root,
// then s's skip-view subtree without virtual and cut nodes (and what lies
// below them); its routing elements enter `first_of` unless already there;
// the child lists below the root are sorted. Returns the new root.
int make_stitched_tree(const CDB_RE_ROUTING& routing, int s, STITCHED& out,
                       KTL::DENSE_HASH<unsigned int, int>& first_of) {
    const CDB_RE_ROUTING_HIPI_SKIP skip;
    const int root = out.insert_root(to_stitched_node(routing, s));
    // (store node, stitched node) pairs whose children are still to copy.
    std::vector<std::pair<int, int>> pending{{s, root}};
    while (!pending.empty()) {
        const auto [from, to] = pending.back();
        pending.pop_back();
        std::vector<std::pair<int, int>> children;
        for (int c = routing.get_first_child(from, skip); c != KGL::INVALID_ID; c = routing.get_next_sibling(c, skip)) {
            if (is_cut_node(routing, c)) continue;
            children.emplace_back(c, out.append_child(to, to_stitched_node(routing, c)));
        }
        // Depth first, first child first: the copies are numbered level by level
        // within each family, which keeps the walk iterative.
        for (auto it = children.rbegin(); it != children.rend(); ++it) pending.push_back(*it);
    }
    for (const int id : out.pre_order_ids(root)) {
        const CDB_RE_STITCHED_NETWORK_NODE& node = out.get_node(id);
        if (node.is_routing_element() && !first_of.contains(node.m_id)) first_of.insert_impl(node.m_id, id);
    }
    out.sort(out.child_ids_begin(root), out.child_ids_end(root), std::less<CDB_RE_STITCHED_NETWORK_NODE>(), true);
    return root;
}

// Whether the atom of an atom-port node with a terminal is a hierarchy port
// atom or a blackbox.
bool node_is_port_or_box(const CDB_RE_ROUTING& routing, int id) {
    const CDB_RE_ROUTING_NODE node = routing.get_node(id);
    return node.is_atom_port() && is_port_or_box(atom_of_record(routing, node));
}

}  // namespace

// ---------------------------------------------------------------- component networks

void CDB_RE_ROUTING::extract_component_networks() const {
    std::lock_guard<std::mutex> lock(m_component_networks_mutex);
    if (m_component_networks_extracted) return;
    EXTRACTION_PROFILE_BIN bin;

    if (CDB_RE_ROUTING_INI::debug_mode()) {
        debug_dump<CDB_RE_ROUTING_HIPI_SKIP>("extract_component_networks." +
                                             ZOLTRA::fmt_sprintf("%lu", s_extract_dump_counter) + ".rt");
        ++s_extract_dump_counter;
    }
    free_component_networks_without_locking();

    // In unit-test mode there is no routing graph: no edge qualifies.
    const DYGR_ROUTE_INFO* route_info = l_unit_test_mode ? nullptr : get_dygr_route_info();
    extract_component_network(*this, route_info, DYGR_GRAPH_TYPE_BLC, m_blc_network);
    extract_component_network(*this, route_info, DYGR_GRAPH_TYPE_CRF, m_crf_network);
    extract_component_network(*this, route_info, DYGR_GRAPH_TYPE_FCD, m_fcd_network);

    if (CDB_RE_ROUTING_INI::debug_mode()) {
        const std::string base =
            "extract_component_networks." + ZOLTRA::fmt_sprintf("%lu", s_extract_export_counter) + ".";
        export_network_file(base + "fcd", m_fcd_network);
        export_network_file(base + "crf", m_crf_network);
        export_network_file(base + "blc", m_blc_network);
        ++s_extract_export_counter;
    }

    m_component_networks_extracted = true;
    msg_vdebug_impl(
        MSG_D_LEVEL_2, "CDB_RE_ROUTING: component networks allocated: %u bytes, crf=%u, blc=%u, fcd=%u",
        record_bytes(m_crf_network) + record_bytes(m_blc_network) + record_bytes(m_fcd_network) + NETWORKS_FIXED_BYTES,
        static_cast<unsigned>(m_crf_network.num_nodes()), static_cast<unsigned>(m_blc_network.num_nodes()),
        static_cast<unsigned>(m_fcd_network.num_nodes()));
}

void CDB_RE_ROUTING::free_component_networks() const {
    std::lock_guard<std::mutex> lock(m_component_networks_mutex);
    free_component_networks_without_locking();
}

void CDB_RE_ROUTING::free_component_networks_without_locking() const {
    const std::uint32_t before =
        record_bytes(m_crf_network) + record_bytes(m_blc_network) + record_bytes(m_fcd_network) + NETWORKS_FIXED_BYTES;
    // Swapping with an empty forest releases the record storage as well.
    NETWORK().swap(m_crf_network);
    NETWORK().swap(m_blc_network);
    NETWORK().swap(m_fcd_network);
    m_component_networks_extracted = false;
    const std::uint32_t after =
        record_bytes(m_crf_network) + record_bytes(m_blc_network) + record_bytes(m_fcd_network) + NETWORKS_FIXED_BYTES;
    msg_vdebug_impl(MSG_D_LEVEL_2,
                    "CDB_RE_ROUTING: component networks freed: %u bytes left (was %u bytes), crf=%u, blc=%u, fcd=%u",
                    after, before, static_cast<unsigned>(m_crf_network.num_nodes()),
                    static_cast<unsigned>(m_blc_network.num_nodes()), static_cast<unsigned>(m_fcd_network.num_nodes()));
}

// ---------------------------------------------------------------- canonical unified network

CDB_RE_ROUTING::network_type CDB_RE_ROUTING::get_canonical_unified_network() const {
    NETWORK network = CDB_RE_NETWORK_VIEW<CDB_RE_ROUTING, KTL::ALWAYS_TRUE_FN>(*this).to_forest();
    const std::less<int> less;
    network.sort(network.root_ids_begin(), network.root_ids_end(), less, true);
    int q = network.get_first_root();
    if (q == KGL::INVALID_ID) return network;
    for (int r = network.get_next_sibling(q); r != KGL::INVALID_ID; r = network.get_next_sibling(r)) {
        if (network.get_node(r) != network.get_node(q)) {
            q = r;
            continue;
        }
        // Trees that start at the same element become one: q goes into r.
        if (network.is_leaf(r)) {
            network.reparent(r, q);
        } else if (!network.is_leaf(q)) {
            network.merge(network.child_ids_begin(r), network.child_ids_end(r), network.child_ids_begin(q),
                          network.child_ids_end(q), less);
        }
        network.erase(q);
        q = r;
    }
    return network;
}

// ---------------------------------------------------------------- legacy stitched network

KGL::FOREST<int, CDB_RE_STITCHED_NETWORK_NODE>* CDB_RE_ROUTING::get_legacy_stitched_network() const {
    auto out = std::make_unique<STITCHED>();
    KTL::DENSE_HASH<unsigned int, int> first_of;  // routing-element gid -> its first stitched node
    const CDB_RE_ROUTING_HIPI_SKIP skip;
    const std::less<CDB_RE_STITCHED_NETWORK_NODE> less;
    const int count = m_forest.num_node_ids();
    for (int i = 0; i < count; ++i) {
        if (m_forest.is_free(i) || is_hipi_node(i)) continue;
        if (!is_cut_node(*this, i)) {
            if (m_forest.is_root(i)) make_stitched_tree(*this, i, *out, first_of);
            continue;
        }
        for (int c = get_first_child(i, skip); c != KGL::INVALID_ID; c = get_next_sibling(c, skip)) {
            if (is_cut_node(*this, c)) continue;  // virtual nodes are cut nodes too
            const CDB_RE_ROUTING_PAYLOAD payload = get_payload(c);
            const auto it = payload.is_routing_element() ? first_of.find(payload.get_gid()) : first_of.end();
            if (it == first_of.end()) {
                make_stitched_tree(*this, c, *out, first_of);
                continue;
            }
            // The routing continues an element that is already there:
            // stitch the new tree in under that element's node.
            const int e = it->second;
            const int root = make_stitched_tree(*this, c, *out, first_of);
            if (out->is_leaf(e)) {
                out->reparent(e, root);
            } else if (!out->is_leaf(root)) {
                out->merge(out->child_ids_begin(e), out->child_ids_end(e), out->child_ids_begin(root),
                           out->child_ids_end(root), less);
            }
            out->erase(root);
        }
    }
    return out.release();
}

// ---------------------------------------------------------------- debug comparison

bool CDB_RE_ROUTING_INI::debug_compare_network(const char* name, KGL::FOREST<int, int> reference,
                                               KGL::FOREST<int, int> modified, const CDB_RE_ROUTING& routing) {
    const std::less<int> less;
    reference.sort(reference.root_ids_begin(), reference.root_ids_end(), less, true);
    modified.sort(modified.root_ids_begin(), modified.root_ids_end(), less, true);

    bool equal = true;
    {
        int a = reference.get_first_root();
        int b = modified.get_first_root();
        for (; a != KGL::INVALID_ID && b != KGL::INVALID_ID;
             a = reference.get_next_sibling(a), b = modified.get_next_sibling(b)) {
            if (reference.get_node(a) != modified.get_node(b) || !KGL::trees_are_equal(reference, a, modified, b)) {
                equal = false;
                break;
            }
        }
        if (a != KGL::INVALID_ID || b != KGL::INVALID_ID) equal = false;
    }

    bool result = true;
    if (!equal) {
        KTL::DENSE_HASH<int, int> modified_of;
        for (const int id : modified.node_ids()) {
            const bool insert_ok = modified_of.insert_impl(modified.get_node(id), id).second;
            if (!insert_ok) ::MSG_INTERNAL_ERROR::report("insert_ok", CDB_RE_MODULE_TAG, CDB_RE_SOURCE_UNIT, __LINE__);
        }
        KTL::DENSE_HASH<int, int> reference_of;
        for (const int id : reference.node_ids()) {
            const auto [it, inserted] = reference_of.insert_impl(reference.get_node(id), id);
            if (!inserted && !reference.is_root(id)) it->second = id;
        }

        // Routing elements on the routing of hierarchy port atoms and
        // blackboxes, as router indices: differences there are expected.
        // The trees of such sources (and of the sources that reach such a
        // sink) are taken whole below.
        KTL::DENSE_HASH_SET<int> ignored;
        KTL::DENSE_HASH_SET<int> port_roots;
        const CDB_RE_ROUTING_HIPI_SKIP skip;
        auto ignore_tree = [&](int top) {
            cdb_re_routing_walk_skip_subtree(routing, top, [&](int id, int) {
                const CDB_RE_ROUTING_PAYLOAD payload = routing.get_payload(id);
                if (payload.is_routing_element()) ignored.insert(static_cast<int>(payload.get_router_index()));
            });
        };
        cdb_re_routing_walk_skip_view(routing, [&](int id, int parent) {
            const CDB_RE_ROUTING_NODE node = routing.get_node(id);
            if (routing.get_first_child(id, skip) == KGL::INVALID_ID && node.is_input_atom_port() &&
                node_is_port_or_box(routing, id)) {
                for (int a = parent; a != KGL::INVALID_ID; a = routing.get_parent(a, skip)) {
                    const CDB_RE_ROUTING_NODE up = routing.get_node(a);
                    if (up.is_routing_element()) ignored.insert(static_cast<int>(up.get_router_index()));
                    if (up.is_output_atom_port()) port_roots.insert(a);
                }
            }
        });
        for (int root = routing.get_forest().get_first_root(); root != KGL::INVALID_ID;
             root = routing.get_forest().get_next_sibling(root)) {
            if (routing.is_hipi_node(root)) continue;
            const CDB_RE_ROUTING_NODE node = routing.get_node(root);
            if (!node.is_output_atom_port() || atom_of_record(routing, node) == nullptr) continue;
            if (node_is_port_or_box(routing, root) || port_roots.contains(root)) ignore_tree(root);
        }

        for (const int id : modified.node_ids()) {
            const int g = modified.get_node(id);
            const auto ref = reference_of.find(g);
            if (ref == reference_of.end()) {
                if (!ignored.contains(g)) result = false;
                continue;
            }
            const int p = modified.get_parent(id);
            const int rp = reference.get_parent(ref->second);
            if (p == KGL::INVALID_ID || rp == KGL::INVALID_ID) {
                if (p != rp) result = false;
            } else if (modified.get_node(p) != reference.get_node(rp)) {
                result = false;
            }
        }
    }

    const std::string suffix = name != nullptr ? name : "";
    export_network_file("ref." + suffix, reference);
    export_network_file("mod." + suffix, modified);
    return result;
}

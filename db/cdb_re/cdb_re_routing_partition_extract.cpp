// Partition extraction: the routing that one partition netlist sees of the
// design's store, built in an empty store in four passes over the partition
// netlist (its atoms, its child blackboxes, its boundary ports and, when
// asked for, the forced paths). The path-copying steps are those of
// CDB_RE_ROUTING_PARTITION_COPY (cdb_re_routing_partition_copy.cpp).
#include <string>
#include <vector>

#include "db/cdb_atom/cdb_atom_hier.h"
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
#include "platform/dev/dmgr_utility.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/hdb/hdb_instance_name.h"
#include "platform/mem/mem_initializer.h"

#define CDB_RE_SOURCE_UNIT "db/cdb_re/cdb_re_routing"

namespace {

MEM_INITIALIZER s_mem_initializer("CDB_RE");

constexpr int INVALID_ID = -1;
using SKIP = CDB_RE_ROUTING_HIPI_SKIP;
using COPY = CDB_RE_ROUTING_PARTITION_COPY;

// Numbers the debug dumps of the extractions of this process, from 0.
unsigned long s_debug_count = 0;

bool is_hierarchy_atom(const CDB_ATOM_NODE* atom) { return atom->is_port() || atom->is_box(); }

const CDB_ATOM_NETLIST* netlist_of(const CDB_ATOM_OTERM* oterm) { return oterm->get_my_node()->get_parent_netlist(); }
const CDB_ATOM_NETLIST* netlist_of(const CDB_ATOM_ITERM* iterm) { return iterm->get_my_node()->get_parent_netlist(); }

// One extraction call: the passes share the source, the result, the
// partition netlist and the path-copying context.
class EXTRACTION {
  public:
    EXTRACTION(const CDB_RE_ROUTING& source, CDB_RE_ROUTING& result, CDB_ATOM_NETLIST* netlist, COPY& copy)
        : m_source(source), m_result(result), m_netlist(netlist), m_copy(copy) {}

    void atom_pass();
    void blackbox_pass();
    void port_pass(bool owned_given);
    void forced_path_pass(const KTL_HASH_SET_LITE<int>& forced_path_gids);

  private:
    // The design nodes of a sink in the skip view (in list order), and the
    // design node of a source terminal or -1.
    const KTL_TINY_VECTOR<int>& mappings(const CDB_ATOM_ITERM* iterm) const {
        return m_source.get_iterm_mappings(iterm, CDB_ATOM_LOGICAL_PORT(iterm), SKIP());
    }
    int design_node(const CDB_ATOM_OTERM* oterm) const {
        return m_source.get_oterm_mapping(oterm, CDB_ATOM_LOGICAL_PORT(oterm), SKIP());
    }
    int design_root(int node) const {
        for (int parent = m_source.get_parent(node, SKIP()); parent != INVALID_ID;
             parent = m_source.get_parent(node, SKIP()))
            node = parent;
        return node;
    }
    bool is_inside(const CDB_ATOM_NETLIST* netlist) const { return COPY::is_within(netlist, m_netlist); }

    void undriven_sink(CDB_ATOM_NODE* atom, CDB_ATOM_ITERM* iterm);
    // Whether the sink f inside a child blackbox is reached from the driver
    // f1 through boundaries of netlists inside the partition.
    bool reached_through_partition(CDB_ATOM_ITERM* f) const;
    // The driver that a hierarchy atom's output stands for: the resolved
    // flattened source of the terminal on the other side of the boundary.
    const CDB_ATOM_OTERM* driver_behind(const CDB_ATOM_OTERM* oterm) const;

    const CDB_RE_ROUTING& m_source;
    CDB_RE_ROUTING& m_result;
    CDB_ATOM_NETLIST* m_netlist;
    COPY& m_copy;
};

// A sink without a real local driver (s0 null).
void EXTRACTION::undriven_sink(CDB_ATOM_NODE* atom, CDB_ATOM_ITERM* iterm) {
    for (const int n : mappings(iterm)) {
        const int root = design_root(n);
        const CDB_RE_ROUTING_NODE root_node = m_source.get_node(root);
        if (!root_node.is_atom_port()) {
            m_copy.copy_path(nullptr, iterm, n);
            continue;
        }
        if (!root_node.is_output_atom_port()) continue;
        const CDB_ATOM_OTERM* drv = m_source.get_atom_ports().get_oterm(root_node.get_id());
        if (drv == nullptr || is_inside(netlist_of(drv))) continue;
        // The signal comes from outside: it enters through the input of this
        // atom that the same flattened driver feeds (the last one decides).
        const CDB_ATOM_OTERM* entry = nullptr;
        for (CDB_ATOM_ITERM* other : atom->iterms()) {
            if (other != nullptr && other->get_source(CDB_TRAVERSE::FLATTEN) == drv)
                entry = other->get_source(CDB_TRAVERSE::LOCAL);
        }
        CDB_RE_CHECK(entry != nullptr, "bp");
        const int entry_root = m_result.insert_source(entry).first;
        const int parent = m_source.get_parent(n, SKIP());
        // The element that feeds the sink, then the sink. A sink that hangs
        // directly under a port (no element between) gets none: an atom-port
        // record index is no router index.
        int branch = entry_root;
        if (parent != INVALID_ID && !m_source.get_payload(parent).is_atom_port())
            branch = m_result.append_child(
                entry_root,
                static_cast<int>(static_cast<std::uint32_t>(m_source.get_payload(parent).m_id) & 0x7FFFFFFFu));
        m_result.insert_sink(branch, iterm);
    }
}

void EXTRACTION::atom_pass() {
    for (CDB_ATOM_NODE* atom : m_netlist->nodes(CDB_TRAVERSE::LOCAL)) {
        if (is_hierarchy_atom(atom)) continue;
        for (CDB_ATOM_ITERM* iterm : atom->iterms()) {
            if (iterm == nullptr) continue;
            const CDB_ATOM_OTERM* s0 = iterm->get_source(CDB_TRAVERSE::LOCAL);
            const CDB_ATOM_OTERM* s1 = iterm->get_source(CDB_TRAVERSE::FLATTEN);
            if (s0 == nullptr) {
                undriven_sink(atom, iterm);
            } else if (s0 == s1) {
                const CDB_ATOM_OTERM* driver = m_copy.resolve_driver(s0);
                if (driver != nullptr && is_hierarchy_atom(driver->get_my_node())) continue;
                for (const int n : mappings(iterm)) m_copy.copy_path(driver, iterm, n);
            }
            // Otherwise the signal arrives through a blackbox output or a
            // boundary port: the blackbox and port passes copy it.
        }
        for (CDB_ATOM_OTERM* oterm : atom->oterms()) {
            if (oterm == nullptr) continue;
            const int root = design_node(oterm);
            if (root != INVALID_ID) m_copy.copy_tree_leaves(oterm, root, false);
        }
    }
}

bool EXTRACTION::reached_through_partition(CDB_ATOM_ITERM* f) const {
    const CDB_ATOM_OTERM* f1 = f->get_source(CDB_TRAVERSE::FLATTEN);
    const CDB_ATOM_OTERM* f0 = f->get_source(CDB_TRAVERSE::LOCAL);
    if (f1 == f0) return true;
    if (f1 == nullptr || !is_inside(netlist_of(f1))) return false;
    for (const CDB_ATOM_ITERM* l = f;;) {
        const CDB_ATOM_OTERM* hier_oterm = l->get_source(CDB_TRAVERSE::LOCAL);
        if (hier_oterm == f1) return true;
        if (!is_inside(netlist_of(l))) return false;
        CDB_RE_CHECK(hier_oterm != nullptr, "hier_oterm");
        CDB_RE_CHECK(is_hierarchy_atom(hier_oterm->get_my_node()),
                     "hier_oterm->get_my_node()->is_port() || hier_oterm->get_my_node()->is_box()");
        l = cdb_hier_get_equivalent_iterm(hier_oterm);
        CDB_RE_CHECK(l != nullptr, "local_iterm");
    }
}

const CDB_ATOM_OTERM* EXTRACTION::driver_behind(const CDB_ATOM_OTERM* oterm) const {
    const CDB_ATOM_ITERM* other_side = cdb_hier_get_equivalent_iterm(oterm);
    if (other_side == nullptr) return nullptr;
    const CDB_ATOM_OTERM* source = other_side->get_source(CDB_TRAVERSE::FLATTEN);
    if (source == nullptr) return nullptr;
    return m_copy.resolve_driver(source);
}

void EXTRACTION::blackbox_pass() {
    for (CDB_ATOM_NODE* box : m_netlist->get_blackboxes()) {
        // Inputs: the paths from their drivers to the sinks inside the box.
        for (CDB_ATOM_ITERM* input : box->iterms()) {
            if (input == nullptr) continue;
            const CDB_ATOM_OTERM* source = input->get_source(CDB_TRAVERSE::LOCAL);
            if (source == nullptr) continue;
            const CDB_ATOM_OTERM* driver = m_copy.resolve_driver(source);
            CDB_RE_CHECK(driver != nullptr, "src_oterm");
            CDB_RE_CHECK(driver->get_my_node() != nullptr, "src_node");
            if (driver->get_my_node()->is_port()) continue;
            // A box without contents (or without the port inside) has no
            // sinks behind this input.
            CDB_ATOM_OTERM* hier_oterm = cdb_hier_get_equivalent_oterm(input);
            if (hier_oterm == nullptr) continue;
            for (CDB_ATOM_ITERM* f : hier_oterm->fanout(CDB_TRAVERSE::FLATTEN)) {
                if (!reached_through_partition(f)) continue;
                for (CDB_ATOM_ITERM* sink : m_copy.expand_sink(f))
                    for (const int n : mappings(sink)) m_copy.copy_cross_partition_path(driver, input, n);
            }
        }
        // Outputs: the nets that leave the box.
        for (CDB_ATOM_OTERM* output : box->oterms()) {
            if (output == nullptr) continue;
            const CDB_ATOM_OTERM* phys_oterm = nullptr;
            bool has_fanout = false;
            for (CDB_ATOM_ITERM* g : output->fanout(CDB_TRAVERSE::LOCAL)) {
                const CDB_ATOM_OTERM* flat_oterm = g->get_source(CDB_TRAVERSE::FLATTEN);
                CDB_RE_CHECK(!has_fanout || phys_oterm == flat_oterm, "phys_oterm == flat_oterm");
                has_fanout = true;
                phys_oterm = flat_oterm;
                CDB_RE_CHECK(phys_oterm != output, "phys_oterm != oterm");
                if (phys_oterm != nullptr && is_inside(netlist_of(phys_oterm))) {
                    for (CDB_ATOM_ITERM* sink : m_copy.expand_sink(g))
                        for (const int n : mappings(sink)) m_copy.copy_path(output, sink, n);
                } else {
                    // The signal passes through the box from outside the partition.
                    for (const int n : mappings(g)) m_copy.copy_owned_path(output, g, n);
                }
            }
            if (!has_fanout) phys_oterm = driver_behind(output);
            if (phys_oterm == nullptr || !is_inside(netlist_of(phys_oterm))) continue;
            const int root = design_node(phys_oterm);
            if (root != INVALID_ID) m_copy.copy_tree_leaves(output, root, true);
        }
    }
}

void EXTRACTION::port_pass(bool owned_given) {
    for (CDB_ATOM_NODE* port : m_netlist->nodes(CDB_TRAVERSE::LOCAL)) {
        if (!port->is_port()) continue;
        // Signals entering the partition.
        for (CDB_ATOM_OTERM* oterm : port->oterms()) {
            if (oterm == nullptr) continue;
            for (CDB_ATOM_ITERM* g : oterm->fanout(CDB_TRAVERSE::LOCAL)) {
                CDB_ATOM_NODE* fanout_node = g->get_my_node();
                if (fanout_node->is_port()) continue;
                if (!fanout_node->is_box()) {
                    for (CDB_ATOM_ITERM* sink : m_copy.expand_sink(g))
                        for (const int n : mappings(sink)) m_copy.copy_owned_path(oterm, sink, n);
                    continue;
                }
                if (!owned_given) {
                    const int root = m_result.insert_source(oterm).first;
                    m_result.insert_sink(root, g);
                    continue;
                }
                CDB_RE_CHECK(fanout_node->is_box(), "fanout_node->is_box()");
                CDB_ATOM_OTERM* inside = cdb_hier_get_equivalent_oterm(g);
                if (inside == nullptr) continue;
                for (CDB_ATOM_ITERM* f : inside->fanout(CDB_TRAVERSE::FLATTEN))
                    for (const int n : mappings(f)) m_copy.copy_owned_path(oterm, g, n);
            }
        }
        // Signals leaving the partition: the port's input under its driver's root.
        for (CDB_ATOM_ITERM* iterm : port->iterms()) {
            if (iterm == nullptr) continue;
            const CDB_ATOM_OTERM* source = iterm->get_source(CDB_TRAVERSE::LOCAL);
            if (source == nullptr) continue;
            const CDB_ATOM_OTERM* driver = m_copy.resolve_driver(source);
            CDB_RE_CHECK(driver != nullptr, "src_oterm");
            const int root = m_result.insert_source(driver).first;
            m_result.insert_sink(root, iterm);
        }
    }
}

void EXTRACTION::forced_path_pass(const KTL_HASH_SET_LITE<int>& forced_path_gids) {
    for (CDB_ATOM_NODE* atom : m_netlist->nodes(CDB_TRAVERSE::LOCAL)) {
        for (CDB_ATOM_OTERM* oterm : atom->oterms()) {
            if (oterm == nullptr) continue;
            const CDB_ATOM_OTERM* driver = is_hierarchy_atom(atom) ? driver_behind(oterm) : oterm;
            if (driver == nullptr) continue;
            const int root = design_node(driver);
            if (root == INVALID_ID) continue;
            for (auto it = m_source.begin_pre_order_ids(root, SKIP()); it != m_source.end_pre_order_ids(root, SKIP());
                 ++it) {
                const int x = *it;
                const CDB_RE_ROUTING_PAYLOAD payload = m_source.get_payload(x);
                if (m_source.get_first_child(x, SKIP()) == INVALID_ID || !payload.is_routing_element()) continue;
                if (forced_path_gids.exists(static_cast<int>(payload.get_router_index())))
                    m_copy.copy_path(oterm, nullptr, x);
            }
        }
    }
}

std::string instance_name_of(const CDB_ATOM_NETLIST* netlist) {
    const HDB_INSTANCE_NAME* name = netlist->get_instance_name();
    return name == nullptr ? std::string("?") : name->get_short_hpath(HDB_HPATH_FORMAT_SHORT);
}

}  // namespace

void CDB_RE_ROUTING::extract_partition(CDB_ATOM_NETLIST* netlist, CDB_RE_ROUTING& result,
                                       const KTL_HASH_SET_LITE<unsigned int>* owned_cross_partition_wires,
                                       const KTL_HASH_SET_LITE<int>* excluded_stub_gids,
                                       const KTL_HASH_SET_LITE<int>* forced_path_gids) const {
    CDB_RE_CHECK(result.size() == 0, "result.size() == 0");
    CDB_RE_CHECK(netlist != nullptr, "netlist");
    result.m_count = m_count;

    const DYGR_ROUTE_INFO* route_info = nullptr;
    const DYGR_PLACE_INFO* place_info = nullptr;
    if (!l_unit_test_mode) {
        route_info = get_dygr_route_info();
        place_info = get_dygr_die_info()->get_place_info();
        CDB_RE_CHECK(place_info != nullptr, "place_info");
    }

    {
        COPY copy(*this, result, netlist, owned_cross_partition_wires, excluded_stub_gids, route_info, place_info);
        EXTRACTION extraction(*this, result, netlist, copy);
        extraction.atom_pass();
        extraction.blackbox_pass();
        extraction.port_pass(owned_cross_partition_wires != nullptr);
        if (forced_path_gids != nullptr && forced_path_gids->size() != 0)
            extraction.forced_path_pass(*forced_path_gids);
    }

    if (!l_unit_test_mode) {
        msg_vdebug_impl(MSG_D_LEVEL_2,
                        "extract_partition: %u nodes in routing for netlist %s (total design routing=%u)",
                        result.size(), instance_name_of(netlist).c_str(), size());
    }
    if (CDB_RE_ROUTING_INI::debug_mode()) {
        const std::string k = std::to_string(s_debug_count);
        result.debug_dump<SKIP>("extract_partition." + k + ".child.rt");
        debug_dump<SKIP>("extract_partition." + k + ".parent.rt");
        ++s_debug_count;
    }
}

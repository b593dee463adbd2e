// Merging the routing of one design partition back into the design's store
// (the chip store): CDB_RE_ROUTING::merge_partition.
//
// The partition store is walked once in pre-order of its skip view. Routing
// elements are joined through m_merge_partition_gid_map (gid to chip node),
// which lives on from one merge to the next; sources and sinks on boundary
// ports and blackboxes are followed to the terminals that really drive or
// load them, so that a net split by a partition boundary comes back as one
// tree. An element that both stores hold with different drivers is a
// conflict: it is posted as a user error and the merge returns false.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "db/cdb_atom/cdb_atom_blackbox.h"
#include "db/cdb_atom/cdb_atom_hier.h"
#include "db/cdb_atom/cdb_atom_iterators.h"
#include "db/cdb_atom/cdb_atom_iterm.h"
#include "db/cdb_atom/cdb_atom_logical_port.h"
#include "db/cdb_atom/cdb_atom_netlist.h"
#include "db/cdb_atom/cdb_atom_node.h"
#include "db/cdb_atom/cdb_atom_oterm.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "db/cdb_re/cdb_re_check.h"
#include "db/cdb_re/cdb_re_msgs.h"
#include "db/cdb_re/cdb_re_routing_partition_sys.h"
#include "db/cdb_re/cdb_re_routing_state_sys.h"
#include "db/cdb_re/cdb_re_routing_sys.h"
#include "db/cdb_re/cdb_re_routing_tcl.h"
#include "ktl/ktl_hash_set_lite.h"
#include "ktl/ktl_small_vector.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg.h"

#define CDB_RE_SOURCE_UNIT "db/cdb_re/cdb_re_routing"

namespace {
// This unit's memory-accounting scope, opened when the library is loaded.
MEM_INITIALIZER s_mem_initializer("CDB_RE");

// Numbers the debug dumps of the merges of this process, from 0.
std::uint64_t s_merge_debug_count = 0;

using SKIP = CDB_RE_ROUTING_HIPI_SKIP;
using SPLIT = CDB_RE_ROUTING_HIPI_SPLIT;

// A placed routing register's location is a gid: -2 or below read as signed.
bool is_register_location(std::uint32_t location) { return location >= 0x80000000u && location <= 0xFFFFFFFEu; }

bool is_port_or_box(const CDB_ATOM_NODE* atom) { return atom != nullptr && (atom->is_box() || atom->is_port()); }

// The terminal that really drives `oterm`: across boundary ports and
// blackboxes to the driver outside, and past routing registers on the way
// to their own driver. A register whose input has no driver (or a loop of
// registers) ends the walk at the last register reached.
const CDB_ATOM_OTERM* resolve_boundary_source(const CDB_ATOM_OTERM* oterm) {
    CDB_RE_CHECK(oterm != nullptr, "oterm");
    while (is_port_or_box(oterm->get_my_node())) {
        const CDB_ATOM_ITERM* const crossing = cdb_hier_get_equivalent_iterm(oterm);
        if (crossing == nullptr) break;
        const CDB_ATOM_OTERM* source = crossing->get_source(CDB_TRAVERSE::FLATTEN);
        if (source == nullptr) break;
        KTL_SMALL_VECTOR<const CDB_ATOM_NODE*> registers;
        while (is_register_location(source->get_my_node()->get_location_index())) {
            const CDB_ATOM_NODE* const reg = source->get_my_node();
            bool seen = false;
            for (const CDB_ATOM_NODE* r : registers) seen = seen || r == reg;
            if (seen) break;
            registers.push_back(reg);
            const CDB_ATOM_ITERM* const input = reg->get_input_term_by_type(CDB_RE_HIPI_INPUT_PORT_TYPE, 0);
            CDB_RE_CHECK(input != nullptr, "iterm");
            const CDB_ATOM_OTERM* const driver = input->get_source(CDB_TRAVERSE::FLATTEN);
            if (driver == nullptr) break;
            source = driver;
        }
        oterm = source;
    }
    return oterm;
}

// The terminal of an atom-port node's record, or null when none is bound.
const CDB_ATOM_OTERM* record_oterm(const CDB_RE_ROUTING& routing, int id) {
    return routing.get_atom_ports().get_oterm(routing.get_payload(id).m_id);
}

const CDB_ATOM_ITERM* record_iterm(const CDB_RE_ROUTING& routing, int id) {
    return routing.get_atom_ports().get_iterm(routing.get_payload(id).m_id);
}

int chip_source_of(const CDB_RE_ROUTING& chip, const CDB_ATOM_OTERM* oterm) {
    return chip.get_oterm_mapping(oterm, CDB_ATOM_LOGICAL_PORT(oterm), SPLIT());
}

// Whether `id` lies in the stored subtree of `top` (`top` included).
bool is_in_stored_subtree(const CDB_RE_ROUTING& routing, int id, int top) {
    for (int a = id; a != KGL::INVALID_ID; a = routing.get_forest().get_parent(a)) {
        if (a == top) return true;
    }
    return false;
}

// Posts the error of a routing element driven differently in the two
// stores: with the location names of the element, its chip parent and its
// partition parent when the device can name them, else without locations.
void post_conflict(std::uint32_t element, std::uint32_t chip_parent, std::uint32_t partition_parent) {
    const DEV_DEVICE* const device = DMGR_UTILITY::get_current_device();
    DEV_DIE_INFO* const die = device != nullptr ? device->get_die_info() : nullptr;
    if (die != nullptr && die->load(4, "") && die->load(2, "")) {
        if (const DYGR_ROUTE_INFO* const route_info = CDB_RE_ROUTING::find_dygr_route_info()) {
            msg_post(MSG_CDB_RE::E::BAD_RE_INPUT(route_info->get_element_name(element),
                                                 route_info->get_element_name(chip_parent),
                                                 route_info->get_element_name(partition_parent)),
                     nullptr);
            return;
        }
    }
    msg_post(MSG_CDB_RE::E::BAD_RE_INPUT_NO_LOC(), nullptr);
}

void post_inconsistent_routing() { msg_post(MSG_CDB_RE::E::BAD_RE_INPUT_NO_LOC(), nullptr); }

// The working state of one merge of a partition store into the chip store.
class CDB_RE_PARTITION_MERGE {
  public:
    CDB_RE_PARTITION_MERGE(CDB_RE_ROUTING& chip, const CDB_RE_ROUTING& partition,
                           std::function<unsigned int(unsigned int)> translate)
        : m_chip(chip),
          m_partition(partition),
          m_gid_map(cdb_re_routing_state(chip).m_merge_partition_gid_map),
          m_translate(std::move(translate)),
          m_chip_is_top(chip.get_atom_netlist()->get_parent_blackbox() == nullptr) {}

    void collect_cross_partition_stubs();
    // Walks the partition store; false after a conflict (already posted).
    bool merge_nodes();
    void split_partition_registers();

  private:
    unsigned int key_of(CDB_RE_ROUTING_PAYLOAD payload) const {
        return m_translate ? m_translate(payload.get_gid()) : payload.get_gid();
    }
    int chip_parent_of(int n) const;
    bool merge_routing_element(int n);
    void merge_source(int n);
    void merge_sink(int n);
    void merge_virtual(int n);

    CDB_RE_ROUTING& m_chip;
    const CDB_RE_ROUTING& m_partition;
    KTL_HASH_LITE<unsigned int, int>& m_gid_map;
    std::function<unsigned int(unsigned int)> m_translate;
    bool m_chip_is_top;
    // Partition nodes between a boundary source and a sink: not copied.
    KTL_HASH_SET_LITE<int> m_cross_partition_stub;
    // Partition child of a virtual node -> the chip virtual node standing for it.
    KTL_HASH_LITE<int, int> m_virtual_child_map;
};

void CDB_RE_PARTITION_MERGE::collect_cross_partition_stubs() {
    const CDB_RE_ROUTING& p = m_partition;
    for (auto it = p.begin_leaf_ids(SKIP()); it != p.end_leaf_ids(SKIP()); ++it) {
        const int leaf = *it;
        if (!p.get_node(leaf).is_atom_port()) continue;
        const int s = p.get_parent(leaf, SKIP());
        if (s == KGL::INVALID_ID) continue;
        const int g = p.get_parent(s, SKIP());
        if (g == KGL::INVALID_ID || !p.get_node(g).is_output_atom_port()) continue;
        const CDB_ATOM_OTERM* const boundary = record_oterm(p, g);
        if (boundary != nullptr && is_port_or_box(boundary->get_my_node())) m_cross_partition_stub.insert(s);
    }
}

int CDB_RE_PARTITION_MERGE::chip_parent_of(int n) const {
    const int p = m_partition.get_parent(n, SKIP());
    // A partition root has nothing in the chip to hang under.
    if (p == KGL::INVALID_ID) return KGL::INVALID_ID;
    const CDB_RE_ROUTING_NODE parent = m_partition.get_node(p);
    if (parent.is_virtual()) {
        const auto it = m_virtual_child_map.find(n);
        return it != m_virtual_child_map.end() ? it->second : KGL::INVALID_ID;
    }
    if (parent.is_atom_port()) {
        CDB_RE_CHECK(parent.is_output_atom_port(), "other_parent.is_output_atom_port()");
        const int parent_id = chip_source_of(m_chip, resolve_boundary_source(record_oterm(m_partition, p)));
        CDB_RE_CHECK(parent_id != KGL::INVALID_ID, "parent_id != KGL::INVALID_ID");
        return parent_id;
    }
    // The parent's entry was made under its key (translated when a
    // translation is given), so it is found under that key.
    const auto it = m_gid_map.find(key_of(parent.get_payload()));
    if (it != m_gid_map.end()) {
        const int parent_id = it->second;
        CDB_RE_CHECK(parent_id != KGL::INVALID_ID, "parent_id != KGL::INVALID_ID");
        return parent_id;
    }
    CDB_RE_CHECK(m_cross_partition_stub.exists(p), "cross_partition_stub.exists( other_parent_id )");
    return KGL::INVALID_ID;
}

bool CDB_RE_PARTITION_MERGE::merge_routing_element(int n) {
    const CDB_RE_ROUTING_PAYLOAD payload = m_partition.get_payload(n);
    const unsigned int key = key_of(payload);
    const auto found = m_gid_map.find(key);
    if (found == m_gid_map.end()) {
        int id;
        if (m_partition.get_parent(n, SKIP()) == KGL::INVALID_ID) {
            id = cdb_re_routing_state(m_chip).m_forest.insert_root(payload);
        } else {
            id = m_chip.append_child(chip_parent_of(n), static_cast<int>(payload.get_router_index()));
        }
        m_gid_map.insert_impl(key, id);
        return true;
    }

    // The element is in the chip already: its drivers must agree.
    const int c = found->second;
    const int p = m_partition.get_parent(n, SKIP());
    if (p == KGL::INVALID_ID) return true;
    const CDB_RE_ROUTING_NODE other_parent = m_partition.get_node(p);
    const int q = m_chip.get_parent(c, SKIP());
    if (q == KGL::INVALID_ID) {
        // A chip wire without driver yet: hang it under the partition's driver.
        if (other_parent.is_routing_element()) {
            const auto find_it = m_gid_map.find(key_of(other_parent.get_payload()));
            CDB_RE_CHECK(find_it != m_gid_map.end(), "find_it != gid_map.end()");
            if (is_in_stored_subtree(m_chip, find_it->second, c) && find_it->second != c) {
                // The chip drives the partition's parent from this element:
                // moving it there would close a loop.
                msg_vdebug_impl(MSG_D_LEVEL_2, "BAD! GID %u would be moved below its own descendant GID %u",
                                payload.get_gid(), other_parent.get_gid());
                post_inconsistent_routing();
                return false;
            }
            cdb_re_routing_state(m_chip).m_forest.move_tree_under(find_it->second, c);
        } else {
            CDB_RE_CHECK(other_parent.is_output_atom_port(), "other_parent.is_output_atom_port()");
            const int root_id = chip_source_of(m_chip, resolve_boundary_source(record_oterm(m_partition, p)));
            CDB_RE_CHECK(root_id != KGL::INVALID_ID, "root_id != KGL::INVALID_ID");
            cdb_re_routing_state(m_chip).m_forest.move_tree_under(root_id, c);
        }
        return true;
    }

    if (other_parent.is_routing_element()) {
        const CDB_RE_ROUTING_NODE current_parent = m_chip.get_node(q);
        CDB_RE_CHECK(current_parent.is_routing_element(), "current_parent.is_routing_element()");
        if (other_parent.get_id() == current_parent.get_id()) return true;
        msg_vdebug_impl(MSG_D_LEVEL_2, "BAD! GID %u has parent %u in partition routing and parent %u in chip routing",
                        payload.get_gid(), other_parent.get_gid(), current_parent.get_gid());
        post_conflict(payload.get_gid(), current_parent.get_gid(), other_parent.get_gid());
        return false;
    }

    CDB_RE_CHECK(other_parent.is_output_atom_port(), "other_parent.is_output_atom_port()");
    int r = c;
    while (m_chip.get_forest().get_parent(r) != KGL::INVALID_ID) r = m_chip.get_forest().get_parent(r);
    const CDB_RE_ROUTING_NODE current_root = m_chip.get_node(r);
    CDB_RE_CHECK(current_root.is_output_atom_port(), "current_root.is_output_atom_port()");
    if (resolve_boundary_source(record_oterm(m_partition, p)) == record_oterm(m_chip, r)) return true;
    msg_vdebug_impl(MSG_D_LEVEL_2, "BAD! child root id %d maps to oterm on atom %d vs current root %d atom %d", p,
                    static_cast<int>(other_parent.get_port_info().m_atom_id), r,
                    static_cast<int>(current_root.get_port_info().m_atom_id));
    post_inconsistent_routing();
    return false;
}

void CDB_RE_PARTITION_MERGE::merge_source(int n) {
    const CDB_ATOM_OTERM* const driver = resolve_boundary_source(record_oterm(m_partition, n));
    if (chip_source_of(m_chip, driver) != KGL::INVALID_ID) return;
    if (m_chip_is_top) {
        // A partition source that only feeds boundaries has nothing of its
        // own to bring; a routing register is cut in from its element.
        bool only_boundary_loads = m_partition.get_first_child(n, SKIP()) != KGL::INVALID_ID;
        for (int c = m_partition.get_first_child(n, SKIP()); c != KGL::INVALID_ID && only_boundary_loads;
             c = m_partition.get_next_sibling(c, SKIP())) {
            const CDB_RE_ROUTING_NODE child = m_partition.get_node(c);
            const CDB_ATOM_ITERM* const iterm = child.is_input_atom_port() ? record_iterm(m_partition, c) : nullptr;
            only_boundary_loads = iterm != nullptr && is_port_or_box(iterm->get_my_node());
        }
        if (only_boundary_loads) return;
        if (is_register_location(driver->get_my_node()->get_location_index())) return;
    }
    m_chip.insert_source(driver);
}

void CDB_RE_PARTITION_MERGE::merge_sink(int n) {
    const CDB_ATOM_ITERM* const iterm = record_iterm(m_partition, n);
    if (iterm == nullptr) {
        if (CDB_RE_ROUTING_INI::debug_mode()) {
            const CDB_RE_ROUTING_PORT_INFO& record = m_partition.get_node(n).get_port_info();
            msg_vdebug_impl(MSG_D_LEVEL_2, "Warning: iport %d %s[%d] doesn't exist", static_cast<int>(record.m_atom_id),
                            record.m_port.cname(), static_cast<int>(record.m_literal_index));
        }
        return;
    }
    if (is_port_or_box(iterm->get_my_node())) return;
    const int parent = chip_parent_of(n);
    if (parent != KGL::INVALID_ID) m_chip.insert_sink(parent, iterm);
}

void CDB_RE_PARTITION_MERGE::merge_virtual(int n) {
    int v;
    if (m_partition.get_parent(n, SKIP()) == KGL::INVALID_ID) {
        v = m_chip.insert_virtual_source();
    } else {
        const int parent = chip_parent_of(n);
        if (parent == KGL::INVALID_ID) return;
        v = KGL::INVALID_ID;
        for (int c = m_chip.get_first_child(parent, SKIP()); c != KGL::INVALID_ID && v == KGL::INVALID_ID;
             c = m_chip.get_next_sibling(c, SKIP())) {
            if (m_chip.get_node(c).is_virtual()) v = c;
        }
        if (v == KGL::INVALID_ID) v = m_chip.insert_virtual_sink(parent);
    }
    for (int c = m_partition.get_first_child(n, SKIP()); c != KGL::INVALID_ID;
         c = m_partition.get_next_sibling(c, SKIP())) {
        m_virtual_child_map.insert_impl(c, v);
    }
}

bool CDB_RE_PARTITION_MERGE::merge_nodes() {
    const auto roots = m_partition.root_ids<SKIP>();
    if (roots.begin() == roots.end()) return true;
    const int first = *roots.begin();
    for (auto it = m_partition.begin_pre_order_ids(first, SKIP()); it != m_partition.end_pre_order_ids(SKIP()); ++it) {
        const int n = *it;
        if (m_cross_partition_stub.exists(n)) continue;
        const CDB_RE_ROUTING_NODE node = m_partition.get_node(n);
        if (node.is_routing_element()) {
            if (!merge_routing_element(n)) return false;
        } else if (node.is_output_atom_port()) {
            merge_source(n);
        } else if (node.is_input_atom_port()) {
            merge_sink(n);
        } else {
            CDB_RE_CHECK(node.is_virtual(), "node.is_virtual()");
            merge_virtual(n);
        }
    }
    return true;
}

void CDB_RE_PARTITION_MERGE::split_partition_registers() {
    const DEV_DEVICE* const device = DMGR_UTILITY::get_current_device();
    const DYGR_DIE_INFO* const die_info = dygr_get_die_info(device);
    for (const CDB_ATOM_NODE* atom : m_partition.get_atom_netlist()->nodes(CDB_TRAVERSE::LOCAL)) {
        const std::uint32_t location = atom->get_location_index();
        if (!is_register_location(location)) continue;
        const auto it = m_gid_map.find(location);
        if (it == m_gid_map.end()) continue;
        m_chip.split_at_routing_register(atom, it->second);
        if (die_info == nullptr) continue;
        for (const int other : get_other_6lut_leim_hipi_re_ids(atom, m_chip, die_info)) {
            m_chip.split_at_routing_register(atom, other);
        }
    }
}

}  // namespace

bool CDB_RE_ROUTING::merge_partition(const CDB_RE_ROUTING& other, std::function<unsigned int(unsigned int)> translate) {
    CDB_RE_CHECK(other.m_atom_netlist != nullptr, "other.m_atom_netlist");
    CDB_RE_CHECK(m_atom_netlist != nullptr, "m_atom_netlist");
    // The package may edit this store only once the merge has succeeded.
    cdb_re_clear_routing_for_tcl_modifications();
    if (other.m_count > m_count) m_count = other.m_count;

    const bool debug = CDB_RE_ROUTING_INI::debug_mode();
    const std::string dump_base = "merge_partition." + std::to_string(s_merge_debug_count);
    if (debug) {
        other.debug_dump<CDB_RE_ROUTING_HIPI_SKIP>(dump_base + ".child.rt");
        debug_dump<CDB_RE_ROUTING_HIPI_SKIP>(dump_base + ".parent.rt");
    }

    if (other.m_atom_netlist == m_atom_netlist) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "Clearing gid_map for top_partition (size was %u gids)",
                        m_merge_partition_gid_map.size());
        m_merge_partition_gid_map.clear();
    } else {
        for (const CDB_ATOM_NETLIST* netlist = other.m_atom_netlist; netlist != m_atom_netlist;) {
            const CDB_ATOM_BLACKBOX* const bbox = netlist->get_parent_blackbox();
            CDB_RE_CHECK(bbox != nullptr, "bbox");
            netlist = bbox->get_parent_netlist();
            CDB_RE_CHECK(netlist != nullptr, "other_netlist");
        }
    }

    if (m_merge_partition_gid_map.empty()) {
        for (const int id : node_ids<CDB_RE_ROUTING_HIPI_SKIP>()) {
            const CDB_RE_ROUTING_PAYLOAD payload = get_payload(id);
            if (payload.is_routing_element()) m_merge_partition_gid_map.insert_impl(payload.get_gid(), id);
        }
        msg_vdebug_impl(MSG_D_LEVEL_2, "Initialize m_merge_partition_gid_map for existing routing added %u gids...",
                        m_merge_partition_gid_map.size());
    }

    CDB_RE_PARTITION_MERGE merge(*this, other, std::move(translate));
    merge.collect_cross_partition_stubs();
    const bool merged = merge.merge_nodes();
    if (merged && m_atom_netlist->get_parent_blackbox() == nullptr) merge.split_partition_registers();
    // The routing changed outside the modifier: the cached networks are stale.
    free_component_networks();
    if (!merged) return false;

    if (debug) {
        debug_dump<CDB_RE_ROUTING_HIPI_SKIP>(dump_base + ".result.rt");
        ++s_merge_debug_count;
    }
    cdb_re_set_routing_for_tcl_modifications(*this);
    return true;
}

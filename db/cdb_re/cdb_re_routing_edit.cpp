// Building and editing a routing store: sources, sinks, routing elements and
// virtual nodes, the integer array notation of unit tests, the named nodes of
// a bak store, and rewriting atom-port records (see cdb_re_routing_sys.h).
//
// None of these operations counts as a modification (m_count is left alone),
// takes the component-network lock or frees the cached networks: they build
// routing that nobody has read yet, or the routing modifier counts for them.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "db/cdb_atom/cdb_atom_iterm.h"
#include "db/cdb_atom/cdb_atom_logical_port.h"
#include "db/cdb_atom/cdb_atom_node.h"
#include "db/cdb_atom/cdb_atom_oterm.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "db/cdb_re/cdb_re_check.h"
#include "db/cdb_re/cdb_re_routing_sys.h"
#include "ktl/ktl_hash_lite_sys.h"
#include "ktl/ktl_hash_set_lite.h"
#include "platform/ksym/ksym.h"
#include "platform/mem/mem_initializer.h"

// Each forest node carries one integer payload whose value tells its form: a router index with bit
// 31 set for a routing element, a non-negative index into a record array for an atom port or bak
// name, and -1 for a virtual node. The record forms append to port_info and create the node; the
// terminal forms first append the terminal to ports, then call the record form and enter the new
// id in m_oterm_map or m_iterm_map. While a netlist is attached, ports and port_info run in
// parallel, so one payload indexes both. The record edits go back from terminal to node to record
// by the same path.
#define CDB_RE_SOURCE_UNIT "db/cdb_re/cdb_re_routing"

namespace {
// This unit's memory-accounting scope, opened when the library is loaded.
MEM_INITIALIZER s_mem_initializer("CDB_RE");

// A router index stored as a payload: its gid (bit 31 set). A gid passed in
// already has the bit and stays as it is.
int element_payload(int router_index) {
    // Index 5 becomes 0x80000005, which is negative as an int and so cannot be mistaken for a
    // record index. Index 0x7FFFFFFF would become -1, the payload of a virtual node.
    return static_cast<int>(static_cast<std::uint32_t>(router_index) | 0x80000000u);
}

// Numbers the remap_atom_ids debug dumps of this process, from 0.
std::uint64_t s_remap_atom_ids_dump_count = 0;
}  // namespace

// ---------------------------------------------------------------- record forms

int CDB_RE_ROUTING::insert_source(int atom_id, KSYM port, short literal_index) {
    // The size is read before the push, so k is the position of the new record: with three records
    // present the new one is number 3, and the node's payload is 3.
    const int k = static_cast<int>(m_atom_ports.port_info.size());
    m_atom_ports.port_info.push_back(
        CDB_RE_ROUTING_PORT_INFO{static_cast<std::uint32_t>(atom_id), port, literal_index, 0});
    return m_forest.insert_root(CDB_RE_ROUTING_PAYLOAD{k});
}

// The parent goes straight to the forest, so it has to be an existing node; there is no fallback
// to a new root as in append_child.
int CDB_RE_ROUTING::insert_sink(int parent, int atom_id, KSYM port, short literal_index) {
    const int k = static_cast<int>(m_atom_ports.port_info.size());
    m_atom_ports.port_info.push_back(
        CDB_RE_ROUTING_PORT_INFO{static_cast<std::uint32_t>(atom_id), port, literal_index, 0});
    return m_forest.append_child(parent, CDB_RE_ROUTING_PAYLOAD{k});
}

// ---------------------------------------------------------------- terminal forms

std::pair<int, bool> CDB_RE_ROUTING::insert_source(const CDB_ATOM_OTERM* oterm) {
    // Without a netlist there is no lookup and ports stays empty, so a repeated terminal gets
    // another root while the map still names the first.
    if (m_atom_netlist != nullptr) {
        const CDB_ATOM_LOGICAL_PORT logical_port(oterm);
        // The lookup comes before either array grows, so a terminal that is in the routing already
        // adds no record. The false flag tells the caller that the node existed.
        const int existing = get_oterm_mapping(oterm, logical_port, CDB_RE_ROUTING_HIPI_SPLIT());
        if (existing != KGL::INVALID_ID) return {existing, false};
        // The terminal must land at the index that the record form takes next. With equal sizes n,
        // both new entries get position n; a difference would make payloads name the wrong
        // terminal.
        CDB_RE_CHECK(m_atom_ports.port_info.size() == m_atom_ports.ports.size(),
                     "m_atom_ports.port_info.size() == m_atom_ports.ports.size()");
        m_atom_ports.ports.push_back(const_cast<CDB_ATOM_OTERM*>(oterm));
    }
    const int id = insert_source(static_cast<int>(oterm->get_my_node()->get_id()), oterm->get_any_usage_as_symbol(),
                                 static_cast<short>(oterm->get_literal_index()));
    // A terminal that is mapped already keeps its first node.
    m_oterm_map.insert_impl(oterm, id);
    return {id, true};
}

// No existing node is looked up here, because an input terminal may be reached at several places.
// Each call adds a record and a node of its own.
int CDB_RE_ROUTING::insert_sink(int parent, const CDB_ATOM_ITERM* iterm) {
    if (m_atom_netlist != nullptr) {
        CDB_RE_CHECK(m_atom_ports.port_info.size() == m_atom_ports.ports.size(),
                     "m_atom_ports.port_info.size() == m_atom_ports.ports.size()");
        m_atom_ports.ports.push_back(const_cast<CDB_ATOM_ITERM*>(iterm));
    }
    const int id = insert_sink(parent, static_cast<int>(iterm->get_my_node()->get_id()),
                               iterm->get_any_usage_as_symbol(), static_cast<short>(iterm->get_literal_index()));
    // The first sink of a terminal creates its list. Later ones are appended, so the front stays
    // the oldest sink, which update_port_info relies on to pick its record.
    m_iterm_map[iterm].push_back(id);
    return id;
}

// ---------------------------------------------------------------- element and virtual nodes

int CDB_RE_ROUTING::append_child(int parent, int router_index) {
    const CDB_RE_ROUTING_PAYLOAD payload{element_payload(router_index)};
    // INVALID_ID as parent starts a new tree with the element as its root, which allows routing
    // that has no source yet.
    return parent == KGL::INVALID_ID ? m_forest.insert_root(payload) : m_forest.append_child(parent, payload);
}

int CDB_RE_ROUTING::insert_wire_as_parent(int id, int router_index) {
    // The new element goes between id and its present parent, so id must not be a root. The parent
    // has to be read before the move changes it.
    const int parent_id = m_forest.get_parent(id);
    CDB_RE_CHECK(parent_id != KGL::INVALID_ID, "parent_id != KGL::INVALID_ID");
    const int wire = m_forest.append_child(parent_id, CDB_RE_ROUTING_PAYLOAD{element_payload(router_index)});
    // The whole subtree of id moves along, while its former siblings stay where they are. For P
    // with children A and B, a wire W above A gives P the children B and W, with A under W.
    m_forest.move_tree_under(wire, id);
    return wire;
}

// The payload -1 is negative, so a test for payload >= 0, as in remap_atom_ids, passes over
// virtual nodes.
int CDB_RE_ROUTING::insert_virtual_source() { return m_forest.insert_root(CDB_RE_ROUTING_PAYLOAD{-1}); }

int CDB_RE_ROUTING::insert_virtual_sink(int parent) {
    return m_forest.append_child(parent, CDB_RE_ROUTING_PAYLOAD{-1});
}

// Works like insert_wire_as_parent, with a virtual node in place of the routing element.
int CDB_RE_ROUTING::insert_virtual_connection_as_parent(int id) {
    const int parent_id = m_forest.get_parent(id);
    CDB_RE_CHECK(parent_id != KGL::INVALID_ID, "parent_id != KGL::INVALID_ID");
    const int connection = m_forest.append_child(parent_id, CDB_RE_ROUTING_PAYLOAD{-1});
    m_forest.move_tree_under(connection, id);
    return connection;
}

// ---------------------------------------------------------------- whole-store building

void CDB_RE_ROUTING::create_from_array(const std::vector<int>& values) {
    const KSYM source_port = KSYM::use(KSYM::from_id(KSYM_NAMESPACE_DB_OUTPUT_PORT_TYPE), "DATAOUT");
    const KSYM sink_port = KSYM::use(KSYM::from_id(KSYM_NAMESPACE_DB_INPUT_PORT_TYPE), "IN");
    KTL_HASH_LITE<int, int> nodes_by_value;
    int current = KGL::INVALID_ID;
    for (const int value : values) {
        // The last decimal digit picks the kind: 1 a source, 2 a sink, anything else a routing
        // element. In 11, 20, 12, 20, 22 the source 11 gets child 20 with sink 12; the second 20
        // resumes at the same node, and sink 22 goes under it. A negative value leaves a remainder
        // of 0 or less and so counts as an element.
        switch (value % 10) {
            case 1: {
                const auto found = nodes_by_value.find(value);
                if (found != nodes_by_value.end()) {
                    // Naming a source again continues from its node, so a second branch can be
                    // written. This happens whatever node was current before.
                    current = found->second;
                } else {
                    current = insert_source(value, source_port, 0);
                    nodes_by_value.insert_impl(value, current);
                }
                break;
            }
            case 2:
                // A sink hangs under the node written before it; a sink at
                // the start or right after another sink has none.
                CDB_RE_CHECK(current != KGL::INVALID_ID, "current != KGL::INVALID_ID");
                insert_sink(current, value, sink_port, 0);
                current = KGL::INVALID_ID;
                break;
            default:
                if (current != KGL::INVALID_ID) {
                    current = append_child(current, value);
                    nodes_by_value.insert_impl(value, current);
                } else {
                    const auto found = nodes_by_value.find(value);
                    if (found != nodes_by_value.end()) {
                        current = found->second;
                    } else {
                        m_forest.insert_root(CDB_RE_ROUTING_PAYLOAD{element_payload(value)});
                        nodes_by_value.insert_impl(value, KGL::INVALID_ID);
                    }
                }
                break;
        }
    }
    l_unit_test_mode = true;
}

int CDB_RE_ROUTING::insert_net_for_bak(const std::string& name) {
    // The payload here indexes m_bak_port_info instead of port_info. Both kinds of index are
    // non-negative and look alike in a node, so one store may not hold both.
    CDB_RE_CHECK(m_atom_netlist == nullptr, "m_atom_netlist == nullptr");
    CDB_RE_CHECK(m_atom_ports.ports.empty(), "m_atom_ports.ports.empty()");
    CDB_RE_CHECK(m_atom_ports.port_info.empty(), "m_atom_ports.port_info.empty()");
    const int k = static_cast<int>(m_bak_port_info.size());
    m_bak_port_info.push_back(name);
    return m_forest.insert_root(CDB_RE_ROUTING_PAYLOAD{k});
}

// Equal names are not merged: each call adds its own entry and node. The checks of
// insert_net_for_bak are not repeated, and the parent must exist.
int CDB_RE_ROUTING::append_child_for_bak(int parent, const std::string& name) {
    const int k = static_cast<int>(m_bak_port_info.size());
    m_bak_port_info.push_back(name);
    return m_forest.append_child(parent, CDB_RE_ROUTING_PAYLOAD{k});
}

// ---------------------------------------------------------------- record edits

void CDB_RE_ROUTING::update_port_info(const CDB_ATOM_ITERM* iterm) {
    const auto found = m_iterm_map.find(iterm);
    if (found == m_iterm_map.end() || found->second.empty()) return;
    // The payload of an atom-port node is its record's index, so the record is replaced in place
    // and the node keeps its id and position.
    const int k = m_forest.get_node(found->second.front()).m_id;
    m_atom_ports.port_info[static_cast<std::size_t>(k)] = CDB_RE_ROUTING_PORT_INFO(CDB_ATOM_LOGICAL_PORT(iterm));
}

void CDB_RE_ROUTING::update_port_info(const CDB_ATOM_OTERM* oterm) {
    const auto found = m_oterm_map.find(oterm);
    if (found == m_oterm_map.end()) return;
    const int k = m_forest.get_node(found->second).m_id;
    m_atom_ports.port_info[static_cast<std::size_t>(k)] = CDB_RE_ROUTING_PORT_INFO(CDB_ATOM_LOGICAL_PORT(oterm));
}

void CDB_RE_ROUTING::remap_atom_ids(const KTL_HASH_LITE<int, int>& id_map) {
    // The dump is written before any record changes, so it shows the old atom ids. The counter
    // keeps the file names of successive calls apart.
    if (CDB_RE_ROUTING_INI::debug_mode()) {
        debug_dump<CDB_RE_ROUTING_HIPI_SKIP>("remap_atom_ids." + std::to_string(s_remap_atom_ids_dump_count) + ".rt");
        ++s_remap_atom_ids_dump_count;
    }
    // Records of live atom-port nodes; register port nodes keep their records.
    KTL_HASH_SET_LITE<int> used_records;
    for (const int id : node_ids<CDB_RE_ROUTING_HIPI_SKIP>()) {
        const int payload = m_forest.get_node(id).m_id;
        if (payload >= 0) used_records.insert_impl(payload);
    }
    const auto end_id_map = id_map.end();
    for (std::size_t k = 0; k < m_atom_ports.port_info.size(); ++k) {
        // Erasing a node leaves its record in port_info. Such leftovers are skipped, since their
        // atom ids may have no rule and would fail the check below.
        if (!used_records.contains(static_cast<int>(k))) continue;
        CDB_RE_ROUTING_PORT_INFO& record = m_atom_ports.port_info[k];
        const auto find_it = id_map.find(static_cast<int>(record.m_atom_id));
        // The missing id and the full rule list are logged ahead of the check, so they are there
        // to explain its failure.
        if (find_it == end_id_map) {
            msg_vdebug_impl(MSG_D_LEVEL_2, "DX: remap atom id missing rule for id=%d",
                            static_cast<int>(record.m_atom_id));
            for (const auto& rule : id_map) msg_vdebug_impl(MSG_D_LEVEL_2, "rule %d -> %d", rule.first, rule.second);
        }
        CDB_RE_CHECK(find_it != end_id_map, "find_it != end_id_map");
        // Each record is visited once and looked up by its old id, so rules do not chain: with 4
        // -> 7 and 7 -> 9, a record of atom 4 ends as 7, not 9.
        record.m_atom_id = static_cast<std::uint32_t>(find_it->second);
    }
}

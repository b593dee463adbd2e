// Binding a routing store to an atom netlist, and the checks of its routing
// against that netlist: attach_atom_netlist, update_atom_pointers,
// is_complete and is_consistent.
//
// The store names the terminals of its sources and sinks by atom-port records
// {atom id, port symbol, literal index}; only the records are persisted.
// Binding finds each record's live terminal through a table keyed by the same
// three values, built in one pass over the netlist's atoms. A bak store
// (nodes named by text) first has its names resolved to records.
//
// The checks write what they find as level-2 debug lines ("Incomplete
// Routing: ", "Inconsistent Routing: ", "Warning: ") and return false; with
// report-all they go on and write every problem, without it they stop at the
// first. They change nothing.
#include <cstdio>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "db/cdb_atom/cdb_atom_logical_port.h"
#include "db/cdb_atom/cdb_atom_netlist.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "db/cdb_re/cdb_re_check.h"
#include "db/cdb_re/cdb_re_routing_sys.h"
#include "platform/dev/wys_info.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/gen/gen_profile_bins.h"
#include "platform/hdb/hdb_instance_name.h"
#include "platform/mem/mem_initializer.h"

// Ties a store's atom-port records to live terminals and tests the routing against the netlist.
// Attaching fills ports entry by entry beside port_info, so a non-negative node payload indexes
// both, and builds the terminal maps if they are empty. Updating looks the terminals up again in
// the attached netlist and moves the map entries to the new pointers. The consistency check looks
// for repeats across the trees and hands atom-output sources to the per-source check, which
// compares sinks with their netlist drivers and so needs bound terminals. The completeness check
// looks at node kinds alone and needs no netlist.
#define CDB_RE_SOURCE_UNIT "db/cdb_re/cdb_re_routing"

namespace {
// This unit's memory-accounting scope, opened when the library is loaded.
MEM_INITIALIZER s_mem_initializer("CDB_RE");

// View tags that pick an overload: SKIP hides register port nodes, SPLIT shows them.
constexpr CDB_RE_ROUTING_HIPI_SKIP SKIP{};
constexpr CDB_RE_ROUTING_HIPI_SPLIT SPLIT{};

// ---------------------------------------------------------------- logical-port tables

// {atom id, port symbol, literal index}: the key of a record and of a terminal.
struct PORT_KEY {
    unsigned int atom_id;
    std::uint32_t port;
    std::uint16_t literal_index;
    bool operator==(const PORT_KEY&) const = default;
};

struct PORT_KEY_HASH {
    // The arithmetic wraps at 32 bits; keys whose hashes collide are still told apart by
    // operator==. Ports that differ only in literal index, 3 and 4 say, get hashes one apart.
    std::size_t operator()(const PORT_KEY& key) const noexcept {
        std::uint32_t h = key.atom_id + 0x100f0f1u;
        h = 257u * h + key.port;
        h = 257u * h + key.literal_index;
        return h;
    }
};

PORT_KEY port_key(const CDB_ATOM_LOGICAL_PORT& port) {
    return {port.get_atom_id(), port.get_port().get_id(), port.get_literal_index()};
}

// The record keeps the literal index signed while a terminal's key holds it unsigned. Casting back
// makes the two agree: 40000 is stored as -25536 and becomes 40000 again.
PORT_KEY port_key(const CDB_RE_ROUTING_PORT_INFO& info) {
    return {info.m_atom_id, info.m_port.get_id(), static_cast<std::uint16_t>(info.m_literal_index)};
}

// Every terminal of the atoms that `style` reaches, by logical port; the
// first terminal met keeps a shared key.
struct LOGICAL_PORT_TABLES {
    std::unordered_map<PORT_KEY, CDB_ATOM_ITERM*, PORT_KEY_HASH> iterms;
    std::unordered_map<PORT_KEY, CDB_ATOM_OTERM*, PORT_KEY_HASH> oterms;

    LOGICAL_PORT_TABLES(CDB_ATOM_NETLIST* netlist, CDB_TRAVERSE style) {
        for (CDB_ATOM_NODE* atom : netlist->nodes(style)) {
            for (CDB_ATOM_ITERM* iterm : atom->iterms())
                iterms.try_emplace(port_key(CDB_ATOM_LOGICAL_PORT(iterm)), iterm);
            for (CDB_ATOM_OTERM* oterm : atom->oterms())
                oterms.try_emplace(port_key(CDB_ATOM_LOGICAL_PORT(oterm)), oterm);
        }
    }
    // Null means that no visited atom has this port, because it is gone or because the traversal
    // style did not reach it.
    CDB_ATOM_ITERM* find_iterm(const CDB_RE_ROUTING_PORT_INFO& info) const {
        const auto it = iterms.find(port_key(info));
        return it != iterms.end() ? it->second : nullptr;
    }
    CDB_ATOM_OTERM* find_oterm(const CDB_RE_ROUTING_PORT_INFO& info) const {
        const auto it = oterms.find(port_key(info));
        return it != oterms.end() ? it->second : nullptr;
    }
};

// ---------------------------------------------------------------- check helpers

// Closes the check's profile bin on every way out.
class PROFILE_BIN {
  public:
    // Keeps the tag's address and not a copy, so the text must outlive the object, as a string
    // literal does.
    explicit PROFILE_BIN(const char* tag) : m_tag(tag) {
        GEN_PROFILE_BINS::open_with_tag("CDB_RE", tag, 0x7fffffff, "CDB_RE_ROUTING");
    }
    ~PROFILE_BIN() { GEN_PROFILE_BINS::close(m_tag); }
    PROFILE_BIN(const PROFILE_BIN&) = delete;
    PROFILE_BIN& operator=(const PROFILE_BIN&) = delete;

  private:
    const char* m_tag;
};

std::string node_id_text(const char* format, int id) {
    char text[96];
    std::snprintf(text, sizeof(text), format, id);
    return text;
}

}  // namespace

// ---------------------------------------------------------------- binding

void CDB_RE_ROUTING::attach_atom_netlist(CDB_ATOM_NETLIST* netlist, CDB_TRAVERSE style) {
    // Attaching the same netlist again does nothing, even with another style; update_atom_pointers
    // is the call that looks the terminals up anew.
    if (netlist == m_atom_netlist) return;
    // A bound store refuses any other netlist, null included; clear() resets the pointer and makes
    // a new binding possible.
    CDB_RE_CHECK(m_atom_netlist == nullptr, "m_atom_netlist == nullptr");
    // Set before the names are resolved, because resolve_bak_port_info walks m_atom_netlist.
    m_atom_netlist = netlist;
    if (netlist == nullptr) return;

    if (!m_bak_port_info.empty()) {
        CDB_RE_CHECK(m_atom_ports.port_info.empty(), "m_atom_ports.port_info.empty()");
        resolve_bak_port_info(style);
    }
    if (m_atom_ports.port_info.empty()) return;

    const LOGICAL_PORT_TABLES tables(netlist, style);
    auto& ports = m_atom_ports.ports;
    ports.clear();
    ports.reserve(m_atom_ports.port_info.size());
    // One entry is pushed for each record, null where nothing is found, so that ports[i] belongs
    // to port_info[i]. Skipping one would shift the terminals of the records after it.
    for (const CDB_RE_ROUTING_PORT_INFO& info : m_atom_ports.port_info) {
        if (info.is_input_atom_port()) {
            ports.push_back(tables.find_iterm(info));
        } else if (info.is_output_atom_port()) {
            ports.push_back(tables.find_oterm(info));
        } else {
            ports.push_back(nullptr);
        }
    }
    // A store read back from the database has records but no terminal maps:
    // rebuild them from the trees, or no terminal would find its routing.
    if (m_oterm_map.empty() && m_iterm_map.empty()) rebuild_terminal_maps();
}

// Needs ports filled for all records, as payloads index both tables. Sources are taken from roots
// and sinks from leaves, and a sink that occurs at several leaves collects them in walk order:
// leaves 7 and 12 on one iterm give the list {7, 12}. Register port nodes are entered too, since
// the walk uses the forest itself and not the skip view.
void CDB_RE_ROUTING::rebuild_terminal_maps() {
    const auto& port_info = m_atom_ports.port_info;
    const auto& ports = m_atom_ports.ports;
    for (const int root : m_forest.root_ids()) {
        const int root_payload = m_forest.get_node(root).m_id;
        if (root_payload >= 0 && port_info[root_payload].is_output_atom_port() && ports[root_payload] != nullptr) {
            m_oterm_map.insert_impl(static_cast<const CDB_ATOM_OTERM*>(ports[root_payload]), root);
        }
        for (const int leaf : m_forest.leaf_ids(root)) {
            const int payload = m_forest.get_node(leaf).m_id;
            // Routing elements and virtual leaves are negative and drop out before the index is
            // used. An unbound leaf is left out because operator[] would make an entry under a
            // null key.
            if (payload < 0 || !port_info[payload].is_input_atom_port() || ports[payload] == nullptr) continue;
            m_iterm_map[static_cast<const CDB_ATOM_ITERM*>(ports[payload])].push_back(leaf);
        }
    }
}

// Builds the text that a bak name must equal exactly: path, space, port name and, for a port wider
// than 1, the index. Index 2 of a port p of width 4 on atom a gives "a p[2]"; a port of width 1
// gives "a p".
std::string CDB_RE_ROUTING::get_bak_iterm_name(const CDB_ATOM_ITERM* iterm) {
    CDB_ATOM_NODE* const atom = iterm->get_my_node();
    std::string name = atom->get_string_hpath();
    name += ' ';
    std::string port;
    name += iterm->get_wysiwyg_port_name(&port);
    const WYS_INPUT_PORT_MAP_VALUE value = WYS_INFO::get_input_port_map_value(
        atom->get_wysiwyg_type(), atom->get_wysiwyg_input_type(iterm->get_any_usage_as()), DEV_PHYS_IMPL_DEFAULT);
    if (value.get_width() > 1) name += "[" + std::to_string(iterm->get_literal_index()) + "]";
    return name;
}

std::string CDB_RE_ROUTING::get_bak_oterm_name(const CDB_ATOM_OTERM* oterm) {
    const HDB_INSTANCE_NAME* iname = oterm->get_instance_name();
    return iname != nullptr ? iname->get_short_hpath(HDB_HPATH_FORMAT_SHORT) : std::string();
}

// Turns the name at each index into a record at the same index, so the payloads in the trees stay
// valid, then removes nodes whose names were not found. Where several inputs or several outputs
// share a name, the first one met is used.
void CDB_RE_ROUTING::resolve_bak_port_info(CDB_TRAVERSE style) {
    std::unordered_map<std::string, CDB_ATOM_ITERM*> iterm_names;
    std::unordered_map<std::string, CDB_ATOM_OTERM*> oterm_names;
    for (CDB_ATOM_NODE* atom : m_atom_netlist->nodes(style)) {
        // Terminals of port and box atoms are not entered, so a name that only they have counts as
        // missing.
        if (atom->is_port() || atom->is_box()) continue;
        for (CDB_ATOM_ITERM* iterm : atom->iterms()) {
            std::string name = get_bak_iterm_name(iterm);
            msg_vdebug_impl(MSG_D_LEVEL_2, "Adding iterm: %s", name.c_str());
            iterm_names.try_emplace(std::move(name), iterm);
        }
        for (CDB_ATOM_OTERM* oterm : atom->oterms()) {
            std::string name = get_bak_oterm_name(oterm);
            msg_vdebug_impl(MSG_D_LEVEL_2, "Adding oterm: %s", name.c_str());
            oterm_names.try_emplace(std::move(name), oterm);
        }
    }

    auto& port_info = m_atom_ports.port_info;
    port_info.assign(m_bak_port_info.size(), CDB_RE_ROUTING_PORT_INFO{});
    std::unordered_set<int> missing;
    for (std::size_t i = 0; i < m_bak_port_info.size(); ++i) {
        const std::string& name = m_bak_port_info[i];
        msg_vdebug_impl(MSG_D_LEVEL_2, "Looking up: %s", name.c_str());
        CDB_ATOM_LOGICAL_PORT port;
        // Outputs are searched first, so a name found in both tables becomes an output record.
        if (const auto o = oterm_names.find(name); o != oterm_names.end()) {
            port = CDB_ATOM_LOGICAL_PORT(o->second);
        } else if (const auto it = iterm_names.find(name); it != iterm_names.end()) {
            port = CDB_ATOM_LOGICAL_PORT(it->second);
        } else {
            missing.insert(static_cast<int>(i));
            continue;
        }
        CDB_RE_ROUTING_PORT_INFO& info = port_info[i];
        info.m_atom_id = port.get_atom_id();
        info.m_port = port.get_port();
        info.m_literal_index = static_cast<short>(port.get_literal_index());
        info.m_hipi_offset = 0;
    }

    if (!missing.empty()) {
        // A root that names nothing: its routing-element children become
        // roots of their own, the rest of its tree goes.
        std::vector<int> roots;
        for (const int root : root_ids<CDB_RE_ROUTING_HIPI_SKIP>()) {
            // Only atom-port payloads can be in missing: its indexes start at 0, while routing
            // elements and virtual nodes are negative.
            if (missing.count(m_forest.get_node(root).m_id) != 0) roots.push_back(root);
        }
        for (const int root : roots) {
            std::vector<int> elements;
            for (int c = get_first_child(root, SKIP); c != KGL::INVALID_ID; c = get_next_sibling(c, SKIP)) {
                if (get_node(c).is_routing_element()) elements.push_back(c);
            }
            for (const int element : elements) {
                const CDB_RE_ROUTING_PAYLOAD payload = m_forest.get_node(element);
                const int new_root = m_forest.insert_root(payload);
                m_forest.reparent(new_root, element);
            }
            // Erased last, after the routing to be kept has moved away. For a root with element
            // children A and B and an input port P, A and B live on as roots of their own and P
            // goes with the old root.
            m_forest.erase(root);
        }
        // A leaf that names nothing goes.
        std::vector<int> leaves;
        // Walked only now, so that leaves removed together with a root are not collected and
        // erased a second time.
        for (auto it = begin_leaf_ids(SKIP); *it != KGL::INVALID_ID; ++it) {
            if (missing.count(m_forest.get_node(*it).m_id) != 0) leaves.push_back(*it);
        }
        for (const int leaf : leaves) m_forest.erase(leaf);
    }
    m_bak_port_info.clear();
}

// Node ids and records stay as they are; only the terminal pointers and the map keys change. The
// old pointer in ports[i] is the key that finds the old map entry, whose nodes are then filed
// under the newly found terminal. This needs ports to be as long as port_info, which get_iterm and
// get_oterm check.
void CDB_RE_ROUTING::update_atom_pointers(CDB_TRAVERSE style) {
    if (m_atom_netlist == nullptr || m_atom_ports.port_info.empty()) return;
    const LOGICAL_PORT_TABLES tables(m_atom_netlist, style);
    decltype(m_oterm_map) oterm_map;
    decltype(m_iterm_map) iterm_map;
    auto& ports = m_atom_ports.ports;
    for (std::size_t i = 0; i < m_atom_ports.port_info.size(); ++i) {
        const CDB_RE_ROUTING_PORT_INFO& info = m_atom_ports.port_info[i];
        const int record = static_cast<int>(i);
        if (info.is_input_atom_port()) {
            CDB_ATOM_ITERM* const found = tables.find_iterm(info);
            // Several records may name one terminal. The first moves the node list out of the old
            // map, and without the contains test a later record would go back to a list already
            // moved from.
            if (found != nullptr && !iterm_map.contains(found)) {
                if (const auto old = m_iterm_map.find(m_atom_ports.get_iterm(record)); old != m_iterm_map.end()) {
                    iterm_map.insert_impl(found, std::move(old->second));
                }
            }
            // Overwritten only after the lookup above has used the old pointer. A terminal that is
            // no longer found leaves null here, and its map entry is not carried over.
            ports[i] = found;
        } else if (info.is_output_atom_port()) {
            CDB_ATOM_OTERM* const found = tables.find_oterm(info);
            if (found != nullptr && !oterm_map.contains(found)) {
                if (const auto old = m_oterm_map.find(m_atom_ports.get_oterm(record)); old != m_oterm_map.end()) {
                    oterm_map.insert_impl(found, old->second);
                }
            }
            ports[i] = found;
        } else {
            ports[i] = nullptr;
        }
    }
    m_oterm_map = std::move(oterm_map);
    m_iterm_map = std::move(iterm_map);

    if (CDB_RE_ROUTING_INI::debug_mode()) {
        static unsigned long s_dump_count = 0;
        char path[64];
        std::snprintf(path, sizeof(path), "update_atom_pointers.%lu.rt", s_dump_count++);
        debug_dump<CDB_RE_ROUTING_HIPI_SKIP>(std::string(path));
    }
}

// ---------------------------------------------------------------- checks

bool CDB_RE_ROUTING::is_complete(bool report_all) const {
    // A tree passes with at least one routing element and with virtual nodes only at its root or
    // leaves: the chain virtual, element, virtual is complete, while element, virtual, element is
    // not. A store without trees is complete.
    bool result = true;
    for (const int root : m_forest.root_ids()) {
        bool has_routing_element = false;
        for (const int id : m_forest.pre_order_ids(root)) {
            const CDB_RE_ROUTING_NODE node = get_node(id);
            if (node.is_routing_element()) has_routing_element = true;
            if (node.is_virtual() && !m_forest.is_root(id) && !m_forest.is_leaf(id)) {
                msg_vdebug_impl(MSG_D_LEVEL_2,
                                "Incomplete Routing: virtual node (routing node id %u) is not a source or sink",
                                static_cast<unsigned>(id));
                result = false;
                if (!report_all) return false;
            }
        }
        if (!has_routing_element) {
            msg_vdebug_impl(MSG_D_LEVEL_2, "Incomplete Routing: tree rooted at id %u contains no routing elements",
                            static_cast<unsigned>(root));
            result = false;
            if (!report_all) return false;
        }
    }
    return result;
}

// The node has to be an output port, which get_oterm enforces. A null terminal is an internal
// error and not a finding, because the checks cannot compare or name a source that is not bound.
const CDB_ATOM_OTERM* CDB_RE_ROUTING::checked_source_oterm(int id) const {
    const CDB_ATOM_OTERM* oterm = m_atom_ports.get_oterm(m_forest.get_node(id).m_id);
    if (oterm == nullptr) CDB_RE_FAIL(node_id_text("oterm node id %d has a NULL get_oterm()", id));
    return oterm;
}

bool CDB_RE_ROUTING::is_consistent(bool report_all) const {
    PROFILE_BIN bin("CDB_RE_ROUTING::is_consistent");
    const DYGR_ROUTE_INFO* route_info = l_unit_test_mode ? nullptr : get_dygr_route_info();

    bool result = true;
    // This set and the map below outlive the loop over the roots, so a repeat is found between
    // trees as well as within one.
    std::unordered_set<const CDB_ATOM_OTERM*> sources;
    std::unordered_map<int, int> element_nodes;  // payload -> first node that carried it
    for (const int root : m_forest.root_ids()) {
        const int payload = m_forest.get_node(root).m_id;
        if (m_forest.is_leaf(root)) {
            msg_vdebug_impl(MSG_D_LEVEL_2, "Inconsistent Routing: source does not have at least one sink:");
            if (payload == -1) {
                msg_vdebug_impl(MSG_D_LEVEL_2, "\tSource is a virtual node (routing node id %u)",
                                static_cast<unsigned>(root));
            } else if (payload >= 0 && m_atom_ports.port_info[payload].is_output_atom_port()) {
                msg_vdebug_impl(MSG_D_LEVEL_2, "\tSource is a oterm %s (routing node id %u)",
                                print_oterm_name(checked_source_oterm(root)).c_str(), static_cast<unsigned>(root));
            }
            result = false;
            if (!report_all) return false;
        }
        // Trees that start at a virtual node or a routing element get the sink test above and
        // nothing more; their elements are not entered in element_nodes either.
        if (payload < 0 || !m_atom_ports.port_info[payload].is_output_atom_port()) continue;

        const CDB_ATOM_OTERM* source = checked_source_oterm(root);
        if (!sources.insert(source).second) {
            msg_vdebug_impl(MSG_D_LEVEL_2, "Inconsistent Routing: oterm %s is not unique",
                            print_oterm_name(source).c_str());
            result = false;
            if (!report_all) return false;
        }
        for (const int id : m_forest.pre_order_ids(root)) {
            const int element = m_forest.get_node(id).m_id;
            if (!get_node(id).is_routing_element()) continue;
            // try_emplace keeps the first node, so each repeat is reported against it: nodes 5, 9
            // and 14 on one element give the pairs 9 and 5, then 14 and 5.
            const auto [it, inserted] = element_nodes.try_emplace(element, id);
            if (inserted) continue;
            // The payload is a signed int; the cast restores the id with bit 31 set, so
            // -2147483357 is printed as 2147483939 (0x80000123).
            const unsigned gid = static_cast<unsigned>(element);
            const std::string name = route_info != nullptr ? route_info->get_element_name(gid) : std::string();
            msg_vdebug_impl(MSG_D_LEVEL_2, "Inconsistent Routing: routing elements not unique:");
            msg_vdebug_impl(MSG_D_LEVEL_2, "\tRouting node id %u and %u were mapped to gid %u(%s) in CDB_RE_ROUTING",
                            static_cast<unsigned>(id), static_cast<unsigned>(it->second), gid, name.c_str());
            result = false;
            if (!report_all) return false;
        }
        if (!is_consistent(source, report_all)) {
            result = false;
            if (!report_all) return false;
        }
    }
    return result;
}

// Follows one source down to its sinks. A source without a node is not routed and counts as
// consistent. The lookup uses the split view, in which a register output is a source of its own;
// the skip view would give INVALID_ID for it and its routing would go untested.
bool CDB_RE_ROUTING::is_consistent(const CDB_ATOM_OTERM* source, bool report_all) const {
    const int source_id = get_oterm_mapping(source, CDB_ATOM_LOGICAL_PORT(source), SPLIT);
    if (source_id == KGL::INVALID_ID) return true;
    if (m_forest.is_leaf(source_id)) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "Inconsistent Routing: source does not have at least one sink:");
        msg_vdebug_impl(MSG_D_LEVEL_2, "\tSource is a oterm %s (routing node id %u)", print_oterm_name(source).c_str(),
                        static_cast<unsigned>(source_id));
        return false;
    }

    bool result = true;
    // A routing register: its routing must leave through the element it is placed on.
    const CDB_ATOM_NODE* atom = source->get_my_node();
    // Read as signed, an index of -2 or below has bit 31 set like a routing-element payload and
    // can be compared with m_id as it is. Zero and above, and -1, skip the placement test.
    const int location = static_cast<int>(atom->get_location_index());
    if (location <= -2) {
        bool matches = false;
        bool has_element_child = false;
        for (const int child : m_forest.child_ids(source_id)) {
            if (!get_node(child).is_routing_element()) continue;
            has_element_child = true;
            if (m_forest.get_node(child).m_id == location) matches = true;
        }
        // One matching child is enough, and a source with no element child passes, having no
        // routing to hold against the placement.
        if (has_element_child && !matches) {
            const HDB_INSTANCE_NAME* iname = atom->get_instance_name();
            const std::string name = iname != nullptr ? iname->get_short_hpath(HDB_HPATH_FORMAT_SHORT) : std::string();
            msg_vdebug_impl(MSG_D_LEVEL_2,
                            "Inconsistent Routing: HiPi atom %s with oterm node id %d does not have routing that "
                            "matches its placement at %u",
                            name.c_str(), source_id, static_cast<unsigned>(location));
            result = false;
            if (!report_all) return false;
        }
    }

    // Every sink must be driven by this source in the netlist too.
    // Depth first: children are pushed in order and the last pushed is taken next.
    std::vector<int> stack;
    const auto push_children = [&](int id) {
        for (const int child : m_forest.child_ids(id)) stack.push_back(child);
    };
    // The walk starts with the children because the source is an output port node, which the loop
    // would drop without looking below it.
    push_children(source_id);
    while (!stack.empty()) {
        const int id = stack.back();
        stack.pop_back();
        const CDB_RE_ROUTING_NODE node = get_node(id);
        if (node.is_routing_element()) {
            push_children(id);
            continue;
        }
        if (!node.is_input_atom_port()) continue;  // virtual: not visited below; output port: nothing
        const CDB_ATOM_ITERM* sink = m_atom_ports.get_iterm(m_forest.get_node(id).m_id);
        if (sink == nullptr) CDB_RE_FAIL(node_id_text("iterm node id %d has a NULL get_iterm()", id));
        const CDB_ATOM_OTERM* driver = sink->get_source(CDB_TRAVERSE::FLATTEN);
        if (driver != nullptr && driver->get_my_node()->is_port()) {
            // Through a hierarchy port atom: its own input names the driver. A
            // port atom without that input, or with it undriven, is left open:
            // the sink is not connected on the netlist.
            const CDB_ATOM_ITERM* port_input = driver->get_my_node()->get_input_term_by_type(DB_IPORT_DATAIN, 0);
            driver = port_input != nullptr ? port_input->get_source(CDB_TRAVERSE::FLATTEN) : nullptr;
        }
        // An unconnected sink is written as a warning and leaves the result as it is.
        if (driver == nullptr) {
            msg_vdebug_impl(MSG_D_LEVEL_2,
                            "Warning: iterm %s is driven by %s in the routing, but is not connected on the netlist",
                            print_iterm_name(sink).c_str(), print_oterm_name(source).c_str());
            continue;
        }
        // Compared by address, so ports must hold the netlist's current terminals; after its
        // objects change, update_atom_pointers has to run first.
        if (driver != source) {
            msg_vdebug_impl(MSG_D_LEVEL_2,
                            "Inconsistent Routing: iterm %s is connected to oterm %s in the atom netlist, but is "
                            "connected to oterm %s in routing",
                            print_iterm_name(sink).c_str(), print_oterm_name(driver).c_str(),
                            print_oterm_name(source).c_str());
            result = false;
            if (!report_all) return false;
        }
    }
    return result;
}

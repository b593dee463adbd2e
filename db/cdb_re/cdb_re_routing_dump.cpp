// Text dumps of a routing store, as stored or with routing-register port
// nodes hidden, and the display names of atom terminals
// (see cdb_re_routing_sys.h).
//
// The layout is fixed to the character: people and comparison tools read
// these files. Every line ends with a newline and a flush, so that a dump
// cut short by a crash still shows every finished line.
#include <cstdint>
#include <fstream>
#include <ostream>
#include <string>

#include "db/cdb_atom/cdb_atom_iterm.h"
#include "db/cdb_atom/cdb_atom_logical_port.h"
#include "db/cdb_atom/cdb_atom_netlist.h"
#include "db/cdb_atom/cdb_atom_node.h"
#include "db/cdb_atom/cdb_atom_oterm.h"
#include "db/cdb_re/cdb_re_check.h"
#include "db/cdb_re/cdb_re_network.h"
#include "db/cdb_re/cdb_re_routing_incremental_db.h"
#include "db/cdb_re/cdb_re_routing_sys.h"
#include "db/cdb_re/cdb_re_stitched_network_dump.h"
#include "platform/cfg/cfg.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/hdb/hdb_instance_name.h"
#include "platform/ksym/ksym.h"
#include "platform/mem/mem_initializer.h"

#define CDB_RE_SOURCE_UNIT "db/cdb_re/cdb_re_routing"

namespace {
// This unit's memory-accounting scope, opened when the library is loaded.
MEM_INITIALIZER s_mem_initializer("CDB_RE");

// cdb_re_routing_dump_mappings, read once per process by the first dump that
// reaches the mappings section.
bool dump_mappings_is_on() {
    static const bool s_on = cfg_is_on("cdb_re_routing_dump_mappings", true);
    return s_on;
}

// The routing graph the store's dumps name elements with: the current
// device's, or null when there is no current device (a current device must
// have a routing-graph die).
const DYGR_ROUTE_INFO* dump_route_info() {
    if (DMGR_UTILITY::get_current_device() == nullptr) return nullptr;
    return CDB_RE_ROUTING::get_dygr_die_info()->get_route_info();
}

bool is_in_namespace(KSYM symbol, KSYM_NAMESPACE_ENUM ns) {
    return !symbol.is_null() && symbol.get_namespace().get_id() == static_cast<std::uint32_t>(ns);
}

// The routing-element part of a node description: the element's name (and
// its second name) when a routing graph is at hand, then its gid and uid.
void write_element(std::ostream& os, int payload, const DYGR_ROUTE_INFO* route_info) {
    const DEV_GLOBAL_ID gid = static_cast<std::uint32_t>(payload);
    cdb_re_write_element_name(
        os, route_info, gid,
        route_info != nullptr ? std::optional<int>(static_cast<int>(gid & 0x7fffffffu)) : std::nullopt);
}

void write_iname(std::ostream& os, const CDB_ATOM_NODE* atom) {
    if (atom == nullptr) return;
    if (const HDB_INSTANCE_NAME* const name = atom->get_instance_name()) {
        os << " - iname: " << name->get_short_hpath(HDB_HPATH_FORMAT_SHORT);
    }
}

void end_line(std::ostream& os) { os << std::endl; }

// The heading of each tree of a dump: "Root #<k>" over a line of '=' that
// grows by one at roots 10, 100, 1000, ...
class ROOT_HEADINGS {
  public:
    void write(std::ostream& os, std::uint64_t k) {
        if (k == m_next_longer) {
            m_separator += '=';
            m_next_longer *= 10;
        }
        os << "Root #" << k;
        end_line(os);
        os << m_separator;
        end_line(os);
    }

  private:
    std::string m_separator = "=======";
    std::uint64_t m_next_longer = 10;
};

// The common start of an atom-port node's description: "Atom Id: ", its
// port, and " (removed from atom netlist)" when its atom is gone. Answers
// the terminal by which the atom is named next (`input` and `output` tell
// its port's direction), or null when nothing more is written. A store may
// name ports it keeps no record of (ports named in memory only, never
// stored): such a port is written by its number alone.
const void* write_atom_port_record(std::ostream& os, const CDB_RE_ROUTING_ATOM_PORTS& atom_ports, std::size_t k,
                                   const CDB_ATOM_NETLIST* netlist, bool& input, bool& output) {
    input = false;
    output = false;
    if (k >= atom_ports.port_info.size()) {
        os << "Atom port " << k << " (no port record)";
        return nullptr;
    }
    const CDB_RE_ROUTING_PORT_INFO& record = atom_ports.port_info[k];
    os << "Atom Id: " << record.m_atom_id;
    input = is_in_namespace(record.m_port, KSYM_NAMESPACE_DB_INPUT_PORT_TYPE);
    output = is_in_namespace(record.m_port, KSYM_NAMESPACE_DB_OUTPUT_PORT_TYPE);
    if (input || output) {
        os << (input ? " - iport " : " - oport ") << record.m_port.cname() << "[" << record.m_literal_index << "]";
    }
    if (netlist == nullptr) return nullptr;
    if (netlist->get_atom_by_id(record.m_atom_id) == nullptr) {
        os << " (removed from atom netlist)";
        return nullptr;
    }
    if (!netlist->uses_namespace() || k >= atom_ports.ports.size()) return nullptr;
    return atom_ports.ports[k];
}
}  // namespace

// ---------------------------------------------------------------- node descriptions

void CDB_RE_ROUTING::write_node_description(std::ostream& os, id_type id, const DYGR_ROUTE_INFO* route_info,
                                            bool register_line) const {
    const int payload = m_forest.get_node(id).m_id;
    if (payload == CDB_RE_ROUTING_PAYLOAD::VIRTUAL_ID) {
        os << "virtual";
        return;
    }
    if (payload < 0) {
        write_element(os, payload, route_info);
        if (!register_line) return;
        // An element the register drives: name the register it sits under.
        const id_type parent = m_forest.get_parent(id);
        if (parent == KGL::INVALID_ID || !is_hipi_node(parent)) return;
        const int parent_payload = m_forest.get_node(parent).m_id;
        if (parent_payload < 0 || static_cast<std::size_t>(parent_payload) >= m_atom_ports.port_info.size()) return;
        const std::size_t k = static_cast<std::size_t>(parent_payload);
        const CDB_RE_ROUTING_PORT_INFO& record = m_atom_ports.port_info[k];
        os << " - Routing Register Atom Id: " << record.m_atom_id;
        if (m_atom_netlist == nullptr || !m_atom_netlist->uses_namespace()) return;
        if (m_atom_netlist->get_atom_by_id(record.m_atom_id) == nullptr) {
            os << " (removed from atom netlist)";
        } else if (k < m_atom_ports.ports.size() && m_atom_ports.ports[k] != nullptr) {
            write_iname(os, static_cast<const CDB_ATOM_OTERM*>(m_atom_ports.ports[k])->get_my_node());
        }
        return;
    }
    const std::size_t k = static_cast<std::size_t>(payload);
    if (!m_bak_port_info.empty() && k < m_bak_port_info.size()) {
        os << m_bak_port_info[k];
        return;
    }
    bool input = false;
    bool output = false;
    const void* const term = write_atom_port_record(os, m_atom_ports, k, m_atom_netlist, input, output);
    if (term == nullptr) return;
    write_iname(os, input ? static_cast<const CDB_ATOM_ITERM*>(term)->get_my_node()
                          : static_cast<const CDB_ATOM_OTERM*>(term)->get_my_node());
}

// ---------------------------------------------------------------- the dumps

namespace {

constexpr bool is_split(CDB_RE_ROUTING_HIPI_SPLIT) { return true; }
constexpr bool is_split(CDB_RE_ROUTING_HIPI_SKIP) { return false; }

// The mappings section: for every atom of the netlist (flattened), its input
// terminals with the nodes each maps to, then its output terminals with
// their node.
template <typename VIEW>
void debug_dump_mappings(std::ostream& os, const CDB_ATOM_NETLIST& netlist, const CDB_RE_ROUTING& routing, VIEW view) {
    os << "\n\nMAPPINGS\n" << std::flush;
    for (const CDB_ATOM_NODE* atom : netlist.nodes(CDB_TRAVERSE::FLATTEN)) {
        for (const CDB_ATOM_ITERM* iterm : atom->iterms()) {
            const KTL_TINY_VECTOR<int>& ids = routing.get_iterm_mappings(iterm, CDB_ATOM_LOGICAL_PORT(iterm), view);
            os << atom->get_id() << ":INPUT:" << iterm->get_port_symbol().cname() << " {";
            for (std::size_t i = 0; i < ids.size(); ++i) os << (i == 0 ? "" : ", ") << ids[i];
            os << "}";
            end_line(os);
        }
        for (const CDB_ATOM_OTERM* oterm : atom->oterms()) {
            const int id = routing.get_oterm_mapping(oterm, CDB_ATOM_LOGICAL_PORT(oterm), view);
            os << atom->get_id() << ":OUTPUT:" << oterm->get_port_symbol().cname() << " {";
            if (id != KGL::INVALID_ID) os << id;
            os << "}";
            end_line(os);
        }
    }
}

}  // namespace

template <typename VIEW>
void CDB_RE_ROUTING::write_debug_dump(std::ostream& os) const {
    const VIEW view;
    const bool split = is_split(view);
    const DYGR_ROUTE_INFO* const route_info = dump_route_info();

    int num_nodes = m_forest.num_nodes();
    if (!split) num_nodes -= static_cast<int>(m_num_hipi_registers + m_num_hipi_sinks);
    int num_roots = 0;
    for ([[maybe_unused]] const int root : root_ids<VIEW>()) ++num_roots;
    os << "Num Node IDs: " << m_forest.num_node_ids();
    end_line(os);
    os << "Num Nodes: " << num_nodes;
    end_line(os);
    os << "Num Roots: " << num_roots;
    end_line(os);
    end_line(os);

    ROOT_HEADINGS headings;
    std::uint64_t k = 0;
    for (const int root : root_ids<VIEW>()) {
        headings.write(os, k);
        int previous = KGL::INVALID_ID;
        const auto end = end_pre_order_ids(root, view);
        for (auto it = begin_pre_order_ids(root, view); it != end; ++it) {
            const int id = *it;
            if (id != root) {
                const int parent = get_parent(id, view);
                if (parent != previous) {
                    os << "ID " << parent << ": ";
                    write_node_description(os, parent, route_info, !split);
                    os << " [repeat]";
                    end_line(os);
                }
            }
            os << "ID " << id << ": ";
            write_node_description(os, id, route_info, !split);
            end_line(os);
            previous = id;
        }
        end_line(os);
        end_line(os);
        ++k;
    }

    if (m_atom_netlist != nullptr && dump_mappings_is_on()) debug_dump_mappings(os, *m_atom_netlist, *this, view);

    os << "\n\n# of modifications made: " << m_count;
    end_line(os);
}

void CDB_RE_ROUTING::debug_dump(std::ostream& os, CDB_RE_ROUTING_HIPI_SKIP) const {
    write_debug_dump<CDB_RE_ROUTING_HIPI_SKIP>(os);
}

void CDB_RE_ROUTING::debug_dump(std::ostream& os, CDB_RE_ROUTING_HIPI_SPLIT) const {
    write_debug_dump<CDB_RE_ROUTING_HIPI_SPLIT>(os);
}

template <typename VIEW>
void CDB_RE_ROUTING::debug_dump(const std::string& path) const {
    std::ofstream file(path, std::ios::out | std::ios::trunc);
    if (!file.is_open()) return;
    debug_dump(file, VIEW());
}
template void CDB_RE_ROUTING::debug_dump<CDB_RE_ROUTING_HIPI_SKIP>(const std::string& path) const;

// ---------------------------------------------------------------- copies

namespace {

// The routing graph of the copy dumps: the current die's, when there is one.
const DYGR_ROUTE_INFO* copy_dump_route_info() { return CDB_RE_ROUTING::find_dygr_route_info(); }

// A copy's node: as a store node without the register line and without bak
// names, its atom ports named from the copy's own records and terminals.
void write_copy_node(std::ostream& os, int payload, const CDB_RE_ROUTING_ATOM_PORTS& atom_ports,
                     const CDB_ATOM_NETLIST* netlist, const DYGR_ROUTE_INFO* route_info) {
    if (payload == CDB_RE_ROUTING_PAYLOAD::VIRTUAL_ID) {
        os << "virtual";
        return;
    }
    if (payload < 0) {
        write_element(os, payload, route_info);
        return;
    }
    const std::size_t k = static_cast<std::size_t>(payload);
    bool input = false;
    bool output = false;
    const void* const term = write_atom_port_record(os, atom_ports, k, netlist, input, output);
    if (term == nullptr) return;
    if (input) {
        write_iname(os, static_cast<const CDB_ATOM_ITERM*>(term)->get_my_node());
    } else if (output) {
        // An output terminal may carry an instance name of its own.
        const auto* const oterm = static_cast<const CDB_ATOM_OTERM*>(term);
        if (const HDB_INSTANCE_NAME* const name = oterm->get_instance_name()) {
            os << " - iname: " << name->get_short_hpath(HDB_HPATH_FORMAT_SHORT);
        } else {
            write_iname(os, oterm->get_my_node());
        }
    }
}

// The forest layout over a compressed forest; id_text writes a node's id.
template <typename ID_TEXT>
void write_copy_dump(std::ostream& os, const KGL::COMPRESSED_FOREST<int, CDB_RE_ROUTING_PAYLOAD>& forest,
                     const CDB_RE_ROUTING_ATOM_PORTS& atom_ports, const CDB_ATOM_NETLIST* netlist, ID_TEXT id_text) {
    const DYGR_ROUTE_INFO* const route_info = copy_dump_route_info();
    os << "Num Node IDs: " << forest.num_nodes();
    end_line(os);
    os << "Num Nodes: " << forest.num_nodes();
    end_line(os);
    os << "Num Roots: " << forest.num_roots();
    end_line(os);
    end_line(os);
    ROOT_HEADINGS headings;
    std::uint64_t k = 0;
    for (KGL::CFID<int> root = forest.get_first_root(); root.is_valid(); root = forest.get_next_sibling(root), ++k) {
        headings.write(os, k);
        KGL::CFID<int> previous = KGL::CFID<int>::invalid();
        const auto end = forest.end_pre_order(root);
        for (auto it = forest.begin_pre_order(root); it != end; ++it) {
            const KGL::CFID<int> id = *it;
            if (!(id == root)) {
                const KGL::CFID<int> parent = forest.get_parent(id);
                if (!(parent == previous)) {
                    os << "ID ";
                    id_text(os, parent);
                    os << ": ";
                    write_copy_node(os, forest.get_node(parent).m_id, atom_ports, netlist, route_info);
                    os << " [repeat]";
                    end_line(os);
                }
            }
            os << "ID ";
            id_text(os, id);
            os << ": ";
            write_copy_node(os, forest.get_node(id).m_id, atom_ports, netlist, route_info);
            end_line(os);
            previous = id;
        }
        end_line(os);
        end_line(os);
    }
}

}  // namespace

void CDB_RE_ROUTING_READ_ONLY::debug_dump(std::ostream& os, const CDB_ATOM_NETLIST* netlist) const {
    write_copy_dump(os, m_forest, m_atom_ports, netlist,
                    [](std::ostream& out, KGL::CFID<int> id) { out << "{" << id.chain << "," << id.position << "}"; });
}

void CDB_RE_SPARSE_ROUTING::debug_dump(std::ostream& os, const CDB_ATOM_NETLIST* netlist) const {
    write_copy_dump(os, m_forest.get_forest(), m_atom_ports, netlist,
                    [this](std::ostream& out, KGL::CFID<int> id) { out << m_forest.get_id(id); });
}

// ---------------------------------------------------------------- terminal names

namespace {
std::string with_literal_index(std::string name, unsigned literal_index) {
    if (literal_index != 0) name += "[" + std::to_string(literal_index) + "]";
    return name;
}
}  // namespace

std::string print_oterm_name(const CDB_ATOM_OTERM* oterm) {
    if (l_unit_test_mode) return oterm->get_string_hpath();
    return with_literal_index(
        cdb_re_atom_short_path(oterm->get_my_node()) + "|" + oterm->get_any_usage_as_symbol().cname(),
        oterm->get_literal_index());
}

std::string print_iterm_name(const CDB_ATOM_ITERM* iterm) {
    if (l_unit_test_mode) return iterm->get_my_node()->get_string_hpath();
    return with_literal_index(
        cdb_re_atom_short_path(iterm->get_my_node()) + "|" + iterm->get_any_usage_as_symbol().cname(),
        iterm->get_literal_index());
}

// The routing store's data model: payload kinds, atom-port records, register
// pairing, the mapping queries, equality, clearing and the module settings.
#include "db/cdb_re/cdb_re_routing_tcl.h"
#include "db/cdb_re/cdb_re_routing_sys.h"

#include <new>
#include <utility>

#include "db/cdb_atom/cdb_atom_logical_port.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "db/cdb_re/cdb_re_check.h"
#include "platform/cfg/cfg.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/ksym/ksym_fwd.h"
#include "platform/mem/mem_initializer.h"

// Answers which routing nodes stand for a netlist terminal, compares, clears and shrinks a store,
// and holds the settings that switch its use. A node's payload selects its record: zero or more is
// an index into port_info, while a routing element is negative. Terminal lookups go from the
// terminal map to a node, from its payload to the record, and succeed only if that record matches
// the caller's logical port. The live pointers in ports run parallel to port_info and are filled
// when a netlist is attached, so the mapping queries and terminal getters need that to have
// happened first.
#define CDB_RE_SOURCE_UNIT "db/cdb_re/cdb_re_routing"

namespace {
MEM_INITIALIZER s_mem_initializer("CDB_RE");

// Checks of the inline header code report under the header's unit.
#define CDB_RE_ROUTING_SYS_CHECK(condition, text)                                                      \
    do {                                                                                               \
        if (!(condition)) [[unlikely]] {                                                               \
            ::MSG_INTERNAL_ERROR::report((text), CDB_RE_MODULE_TAG, "h/cdb_re_routing_sys", __LINE__); \
        }                                                                                              \
    } while (false)

bool symbol_in_namespace(KSYM symbol, KSYM_NAMESPACE_ENUM ns) {
    return !symbol.is_null() && symbol.get_namespace().get_id() == static_cast<std::uint32_t>(ns);
}

// The settings cache: filled on the first call of any CDB_RE_ROUTING_INI function.
struct ROUTING_SETTINGS {
    bool m_loaded = false;
    bool m_use_cdb_re_routing = true;
    bool m_debug_mode = false;
};
ROUTING_SETTINGS s_settings;

ROUTING_SETTINGS& settings() {
    if (!s_settings.m_loaded) {
        // Marked before the values are read: if a configuration read came back into this function,
        // it would get the defaults above instead of recursing without end.
        s_settings.m_loaded = true;
        s_settings.m_use_cdb_re_routing = cfg_is_on("cdb_re_routing_enabled", true);
        s_settings.m_debug_mode = cfg_is_on("cdb_re_routing_debug", false);
        msg_vdebug_impl(MSG_D_LEVEL_2, "Flow will use CDB_RE_ROUTING=%d", s_settings.m_use_cdb_re_routing ? 1 : 0);
    }
    return s_settings;
}

// Reallocates v to exactly its size when it has spare room; an allocation
// failure leaves it as it was.
template <typename V>
void shrink_vector(V& v) noexcept {
    if (v.capacity() == v.size()) return;
    try {
        // The range constructor allocates for the elements alone, and the swap hands the old
        // buffer to the temporary, which frees it. With 3 elements in room for 8, v ends up with a
        // buffer for 3. Pointers and iterators taken from v before are dead afterwards.
        V(v.begin(), v.end()).swap(v);
    } catch (const std::bad_alloc&) {
    }
}
}  // namespace

// When true, is_consistent leaves out the device's route information, so it runs without a current
// device and prints empty element names.
bool l_unit_test_mode = false;

// ---------------------------------------------------------------- records

CDB_RE_ROUTING_PORT_INFO::CDB_RE_ROUTING_PORT_INFO(const CDB_ATOM_LOGICAL_PORT& port)
    : m_atom_id(port.get_atom_id()),
      m_port(port.get_port()),
      m_literal_index(static_cast<std::int16_t>(port.get_literal_index())),
      m_hipi_offset(0) {}

bool CDB_RE_ROUTING_PORT_INFO::is_input_atom_port() const {
    return symbol_in_namespace(m_port, KSYM_NAMESPACE_DB_INPUT_PORT_TYPE);
}

bool CDB_RE_ROUTING_PORT_INFO::is_output_atom_port() const {
    return symbol_in_namespace(m_port, KSYM_NAMESPACE_DB_OUTPUT_PORT_TYPE);
}

// Both literal indexes are compared as 16-bit signed values, the form the record stores, so an
// index above 32767 still matches itself: 40000 is -25536 on both sides.
bool CDB_RE_ROUTING_PORT_INFO::matches(const CDB_ATOM_LOGICAL_PORT& port) const {
    return m_atom_id == port.get_atom_id() && m_port == port.get_port() &&
           m_literal_index == static_cast<std::int16_t>(port.get_literal_index());
}

// The record's kind has to be tested here because the static_cast below checks nothing at run
// time. The result can be null: binding stores null for a record whose terminal it did not find.
CDB_ATOM_ITERM* CDB_RE_ROUTING_ATOM_PORTS::get_iterm(int port_id) const {
    const auto index = static_cast<std::size_t>(port_id);
    CDB_RE_ROUTING_SYS_CHECK(port_id >= 0 && index < port_info.size() && port_info[index].is_input_atom_port(),
                             "port_info[port_id].is_input_atom_port()");
    // Before a netlist is attached ports is empty while port_info may not be, and this check stops
    // a read past its end.
    CDB_RE_ROUTING_SYS_CHECK(ports.size() == port_info.size(), "ports.size() == port_info.size()");
    return static_cast<CDB_ATOM_ITERM*>(ports[index]);
}

CDB_ATOM_OTERM* CDB_RE_ROUTING_ATOM_PORTS::get_oterm(int port_id) const {
    const auto index = static_cast<std::size_t>(port_id);
    CDB_RE_ROUTING_SYS_CHECK(port_id >= 0 && index < port_info.size() && port_info[index].is_output_atom_port(),
                             "port_info[port_id].is_output_atom_port()");
    CDB_RE_ROUTING_SYS_CHECK(ports.size() == port_info.size(), "ports.size() == port_info.size()");
    return static_cast<CDB_ATOM_OTERM*>(ports[index]);
}

// Routing elements (bit 31 set) and virtual nodes (-1) have negative payloads and give false, as
// does an index past the table: payload 5 with 3 records never reaches get_port_info.
bool CDB_RE_ROUTING_NODE::is_input_atom_port() const {
    return m_payload.m_id >= 0 && static_cast<std::size_t>(m_payload.m_id) < m_atom_ports->port_info.size() &&
           get_port_info().is_input_atom_port();
}

bool CDB_RE_ROUTING_NODE::is_output_atom_port() const {
    return m_payload.m_id >= 0 && static_cast<std::size_t>(m_payload.m_id) < m_atom_ports->port_info.size() &&
           get_port_info().is_output_atom_port();
}

// ---------------------------------------------------------------- settings

bool CDB_RE_ROUTING_INI::use_cdb_re_routing() { return settings().m_use_cdb_re_routing; }

// The call to settings() loads the configuration first if that has not happened yet; otherwise a
// later first load would overwrite the value set here.
void CDB_RE_ROUTING_INI::set_use_cdb_re_routing(bool use) {
    settings().m_use_cdb_re_routing = use;
    msg_vdebug_impl(MSG_D_LEVEL_2, "Flow will use CDB_RE_ROUTING=%d", use ? 1 : 0);
}

bool CDB_RE_ROUTING_INI::debug_mode() { return settings().m_debug_mode; }

// ---------------------------------------------------------------- the store

CDB_RE_ROUTING::CDB_RE_ROUTING() = default;
// The Tcl package must never reach a destroyed store.
CDB_RE_ROUTING::~CDB_RE_ROUTING() { cdb_re_forget_routing_for_tcl_modifications(this); }

// The node must carry an atom-port record, since its payload indexes port_info directly. The
// partner is stored as a distance: node 40 with offset -3 gives 37. One offset value,
// HIPI_OFFSET_IN_MAP, is reserved to say that the partner is in m_hipi_id_map instead, where a
// missing id throws std::out_of_range.
CDB_RE_ROUTING::id_type CDB_RE_ROUTING::get_corresponding_hipi_id(id_type id) const {
    const int payload = m_forest.get_node(id).m_id;
    const std::int16_t offset = m_atom_ports.port_info[static_cast<std::size_t>(payload)].m_hipi_offset;
    if (offset != CDB_RE_ROUTING_PORT_INFO::HIPI_OFFSET_IN_MAP) return id + offset;
    return m_hipi_id_map.at(id);
}

// Looks the terminal up by address, then confirms that the record at the found node names the same
// logical port. INVALID_ID covers an unknown terminal, a record that does not match and, with
// skip, a node that the skip view hides.
CDB_RE_ROUTING::id_type CDB_RE_ROUTING::oterm_mapping(const CDB_ATOM_OTERM* oterm, const CDB_ATOM_LOGICAL_PORT& port,
                                                      bool skip) const {
    CDB_RE_CHECK(m_atom_netlist != nullptr, "m_atom_netlist");
    const auto it = m_oterm_map.find(oterm);
    if (it == m_oterm_map.end()) return KGL::INVALID_ID;
    const int id = it->second;
    if (skip && is_hipi_node(id)) return KGL::INVALID_ID;
    const CDB_RE_ROUTING_PAYLOAD payload = m_forest.get_node(id);
    if (!payload.is_atom_port() || static_cast<std::size_t>(payload.m_id) >= m_atom_ports.port_info.size()) {
        return KGL::INVALID_ID;
    }
    return m_atom_ports.port_info[static_cast<std::size_t>(payload.m_id)].matches(port) ? id : KGL::INVALID_ID;
}

// Returns a reference into the store or to the shared empty list, so the caller must not hold it
// across changes to the map. The tests look at the first node alone and its answer stands for the
// whole list: with nodes {7, 12}, only node 7's record is matched against port.
const KTL_TINY_VECTOR<int>& CDB_RE_ROUTING::iterm_mappings(const CDB_ATOM_ITERM* iterm,
                                                           const CDB_ATOM_LOGICAL_PORT& port, bool skip) const {
    CDB_RE_CHECK(m_atom_netlist != nullptr, "m_atom_netlist");
    const auto it = m_iterm_map.find(iterm);
    if (it == m_iterm_map.end() || it->second.empty()) return m_empty_mappings;
    const int first = it->second.front();
    if (skip && is_hipi_node(first)) return m_empty_mappings;
    const CDB_RE_ROUTING_PAYLOAD payload = m_forest.get_node(first);
    if (!payload.is_atom_port() || static_cast<std::size_t>(payload.m_id) >= m_atom_ports.port_info.size()) {
        return m_empty_mappings;
    }
    return m_atom_ports.port_info[static_cast<std::size_t>(payload.m_id)].matches(port) ? it->second : m_empty_mappings;
}

CDB_RE_ROUTING::id_type CDB_RE_ROUTING::get_oterm_mapping(const CDB_ATOM_OTERM* oterm,
                                                          const CDB_ATOM_LOGICAL_PORT& port,
                                                          CDB_RE_ROUTING_HIPI_SPLIT) const {
    return oterm_mapping(oterm, port, false);
}

CDB_RE_ROUTING::id_type CDB_RE_ROUTING::get_oterm_mapping(const CDB_ATOM_OTERM* oterm,
                                                          const CDB_ATOM_LOGICAL_PORT& port,
                                                          CDB_RE_ROUTING_HIPI_SKIP) const {
    return oterm_mapping(oterm, port, true);
}

void CDB_RE_ROUTING::prefetch_iterm_mappings(const CDB_ATOM_ITERM* const* iterms, std::size_t count) const noexcept {
    // All bucket heads are asked for before any is read.
    for (std::size_t i = 0; i < count; ++i) {
        if (iterms[i] != nullptr) m_iterm_map.prefetch_bucket(iterms[i]);
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (iterms[i] != nullptr) m_iterm_map.prefetch_first_node(iterms[i]);
    }
}

const KTL_TINY_VECTOR<int>& CDB_RE_ROUTING::get_iterm_mappings(const CDB_ATOM_ITERM* iterm,
                                                               const CDB_ATOM_LOGICAL_PORT& port,
                                                               CDB_RE_ROUTING_HIPI_SPLIT) const {
    return iterm_mappings(iterm, port, false);
}

const KTL_TINY_VECTOR<int>& CDB_RE_ROUTING::get_iterm_mappings(const CDB_ATOM_ITERM* iterm,
                                                               const CDB_ATOM_LOGICAL_PORT& port,
                                                               CDB_RE_ROUTING_HIPI_SKIP) const {
    return iterm_mappings(iterm, port, true);
}

// The range test comes before is_free, which is then asked only about ids below num_node_ids. A
// register port node exists in the forest but counts as invalid here, as in the skip view.
bool CDB_RE_ROUTING::is_valid_node_id(id_type id) const noexcept {
    return id >= 0 && id < m_forest.num_node_ids() && !m_forest.is_free(id) && !is_hipi_node(id);
}

CDB_RE_ROUTING::id_type CDB_RE_ROUTING::get_first_iterm_mapping(const CDB_ATOM_ITERM* iterm,
                                                                const CDB_ATOM_LOGICAL_PORT& port,
                                                                CDB_RE_ROUTING_HIPI_SPLIT) const {
    const KTL_TINY_VECTOR<int>& nodes = iterm_mappings(iterm, port, false);
    return nodes.empty() ? KGL::INVALID_ID : nodes.front();
}

// Each link from device to die to routing die is checked by itself, so the error text names the
// link that is null.
const DYGR_DIE_INFO* CDB_RE_ROUTING::get_dygr_die_info() {
    const DEV_DEVICE* const dev_device = DMGR_UTILITY::get_current_device();
    CDB_RE_CHECK(dev_device != nullptr, "dev_device");
    const DEV_DIE_INFO* const di = dev_device->get_die_info();
    CDB_RE_CHECK(di != nullptr, "di");
    const DYGR_DIE_INFO* const dy = di->get_dygr_die_info();
    CDB_RE_CHECK(dy != nullptr, "dy");
    return dy;
}

const DYGR_ROUTE_INFO* CDB_RE_ROUTING::find_dygr_route_info() noexcept {
    return dygr_get_route_info(DMGR_UTILITY::get_current_device());
}

const DYGR_ROUTE_INFO* CDB_RE_ROUTING::get_dygr_route_info() {
    const DYGR_ROUTE_INFO* const route_info = get_dygr_die_info()->get_route_info();
    CDB_RE_CHECK(route_info != nullptr, "route_info");
    return route_info;
}

// Walks both root chains in step, so the order of the roots counts, while node ids may differ
// between the stores. Both must be attached to the same netlist, or both to none. The terminal
// maps and the live terminal pointers are not compared.
bool CDB_RE_ROUTING::operator==(const CDB_RE_ROUTING& other) const {
    int a = m_forest.get_first_root();
    int b = other.m_forest.get_first_root();
    while (a != KGL::INVALID_ID && b != KGL::INVALID_ID) {
        if (!(m_forest.get_node(a) == other.m_forest.get_node(b))) return false;
        if (!KGL::trees_are_equal(m_forest, a, other.m_forest, b)) return false;
        a = m_forest.get_next_sibling(a);
        b = other.m_forest.get_next_sibling(b);
    }
    if (a != b) return false;  // one root chain ended first
    if (m_atom_netlist != other.m_atom_netlist) return false;
    return m_atom_ports.port_info == other.m_atom_ports.port_info;
}

void CDB_RE_ROUTING::clear() {
    // The component networks are freed without their lock: clearing owns the store.
    free_component_networks_without_locking();

    m_forest.clear();
    m_atom_ports.port_info.clear();
    m_atom_ports.ports.clear();
    m_bak_port_info.clear();
    m_oterm_map = oterm_map_type();
    m_iterm_map = iterm_map_type();
    m_is_hipi_node = KTL_BOOL_VECTOR();
    m_hipi_id_map.clear();
    m_num_hipi_registers = 0;
    m_num_hipi_sinks = 0;
    // Back to null so that attach_atom_netlist can bind again, which it refuses while another
    // netlist is held.
    m_atom_netlist = nullptr;
    // Clearing a vector keeps its capacity; this step gives the memory back.
    shrink_to_fit();
}

void CDB_RE_ROUTING::reserve(std::size_t nodes, std::size_t records) {
    m_forest.reserve(nodes);
    m_atom_ports.port_info.reserve(records);
}

void CDB_RE_ROUTING::shrink_to_fit() {
    m_forest.shrink_to_fit();
    shrink_vector(m_atom_ports.port_info);
    shrink_vector(m_atom_ports.ports);
    // Copies only when there is clearly room to spare: 100 bits set the limit at 163, so 5 words
    // (160 bits) stay and 6 words (192 bits) are cut down. The product is formed in 64 bits so
    // that a large word count cannot wrap.
    if (static_cast<std::uint64_t>(m_is_hipi_node.allocated_words()) * 32u > m_is_hipi_node.size() + 63u) {
        try {
            KTL_BOOL_VECTOR copy(m_is_hipi_node.size());
            // Only set bits are carried over, so this relies on a new vector starting out all
            // clear.
            for (std::uint32_t i = 0; i < m_is_hipi_node.size(); ++i) {
                if (m_is_hipi_node.test(i)) copy.set(i);
            }
            m_is_hipi_node.swap(copy);
        } catch (const std::bad_alloc&) {
        }
    }
}

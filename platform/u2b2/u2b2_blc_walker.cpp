// The block walker stand-in: a replay of the script a test wrote for a
// configuration (see u2b2_blc_walker.h).
#include "platform/u2b2/u2b2_blc_walker.h"

#include <string>
#include <unordered_map>

#include "platform/dev/dsym.h"
#include "platform/u2b2/u2b2_thread_local_data.h"

namespace {

std::unordered_map<const U2B2_CONFIG*, U2B2_BLC_WALK_SCRIPT>& scripts() {
    static auto* const s_scripts = new std::unordered_map<const U2B2_CONFIG*, U2B2_BLC_WALK_SCRIPT>;  // never destroyed
    return *s_scripts;
}
int s_live_walkers = 0;
const U2B2_BLC_WALK_SCRIPT& empty_script() {
    static const U2B2_BLC_WALK_SCRIPT s_empty;
    return s_empty;
}

}  // namespace

std::string U2B2_ATOM_PORT::print() const {
    return "atom " + std::to_string(m_atom_id) + (m_is_input ? " in " : " out ") + std::to_string(m_port_type) + "[" +
           std::to_string(m_index) + "]";
}

U2B2_LOGICAL_PORT U2B2_ATOM_PORT::to_logical_port() const {
    U2B2_LOGICAL_PORT p;
    p.m_atom_id = m_atom_id;
    p.m_port_id = m_is_input ? dsym_enum_to_symbol(static_cast<DB_INPUT_PORT_TYPE>(m_port_type)).get_symbol()
                             : dsym_enum_to_symbol(static_cast<DB_OUTPUT_PORT_TYPE>(m_port_type)).get_symbol();
    p.m_port_offset = m_index;
    p.m_is_register = false;
    p.m_is_unregister = false;
    return p;
}

U2B2_BLC_WALKER::U2B2_BLC_WALKER() : m_script(&empty_script()) { ++s_live_walkers; }
U2B2_BLC_WALKER::~U2B2_BLC_WALKER() { --s_live_walkers; }

void U2B2_BLC_WALKER::set_script(const U2B2_CONFIG* config, U2B2_BLC_WALK_SCRIPT script) {
    scripts()[config] = std::move(script);
}
void U2B2_BLC_WALKER::clear_scripts() { scripts().clear(); }
int U2B2_BLC_WALKER::get_live_count() { return s_live_walkers; }

void U2B2_BLC_WALKER::prepare_to_walk_block(U2B2_CONFIG* config, CDB_CHIP_DB_ENTRY_WRAPPER*, const DBCM_DEVICE*) {
    const auto it = scripts().find(config);
    m_script = it != scripts().end() ? &it->second : &empty_script();
    m_had_routing = false;
    m_walked_ports.clear();
    m_top_level_ports.clear();
}

void U2B2_BLC_WALKER::replay(U2B2_CONFIG* config, const std::vector<U2B2_BLC_WALK_STEP>& steps,
                             U2B2_BLC_VISITOR* visitor) {
    for (const U2B2_BLC_WALK_STEP& s : steps) {
        switch (s.m_kind) {
            case U2B2_BLC_WALK_STEP::EDGE:
                m_had_routing = true;
                if (visitor->should_visit_edges()) {
                    visitor->visit_edge(config, s.m_from_path, s.m_from_port, s.m_from_index, s.m_to_path, s.m_to_port,
                                        s.m_to_index);
                }
                break;
            case U2B2_BLC_WALK_STEP::EDGE_INTO_ATOM:
                m_had_routing = true;
                visitor->visit_edge_into_atom(config, s.m_from_path, s.m_from_port, s.m_from_index,
                                              static_cast<DB_INPUT_PORT_TYPE>(s.m_port_type), s.m_port_index, s.m_atom);
                break;
            case U2B2_BLC_WALK_STEP::ATOM:
                visitor->visit_atom(config, s.m_block_path, s.m_atom);
                break;
            case U2B2_BLC_WALK_STEP::EDGE_FROM_ATOM:
                m_had_routing = true;
                visitor->visit_edge_from_atom(config, *s.m_atom, static_cast<DB_OUTPUT_PORT_TYPE>(s.m_port_type),
                                              s.m_port_index, s.m_to_path, s.m_to_port, s.m_to_index);
                break;
        }
    }
}

void U2B2_BLC_WALKER::walk_intrablock_routing_from_toplevel_port(U2B2_CONFIG* config, CDB_CHIP_DB_ENTRY_WRAPPER*,
                                                                 const DBCM_DEVICE*, const std::string& direction,
                                                                 const std::string& port_name,
                                                                 U2B2_BLC_VISITOR* visitor) {
    m_walked_ports.push_back(direction + ":" + port_name);
    const auto it = m_script->m_ports.find(port_name);
    if (it != m_script->m_ports.end()) replay(config, it->second, visitor);
}

void U2B2_BLC_WALKER::walk_intrablock_routing_from_oterms(U2B2_CONFIG* config, CDB_CHIP_DB_ENTRY_WRAPPER*,
                                                          const DBCM_DEVICE*, U2B2_BLC_VISITOR* visitor) {
    replay(config, m_script->m_oterm_steps, visitor);
    for (const U2B2_BLC_WALK_NON_DRIVING& nd : m_script->m_non_driving) {
        U2B2_OUTPUT_PORT_SET wanted;
        visitor->get_non_driving_oterms_of_interest(config, *nd.m_atom, wanted);
        U2B2_OUTPUT_PORT_SET found;
        for (const auto& oterm : nd.m_oterms) {
            if (wanted.exists(oterm)) found.insert(oterm);
        }
        if (found.size() != 0) visitor->visit_non_driving_oterms(config, *nd.m_atom, found);
    }
}

bool U2B2_BLC_WALKER::contained_in(std::string_view path, std::string_view kind, unsigned& index) const {
    for (const U2B2_BLC_WALK_CLUSTER& c : m_script->m_clusters) {
        if (c.m_path.size() > path.size() || c.m_kind != kind || path.compare(0, c.m_path.size(), c.m_path) != 0) {
            continue;
        }
        if (path.size() == c.m_path.size() || path[c.m_path.size()] == '/') {
            index = c.m_index;
            return true;
        }
    }
    return false;
}

void U2B2_BLC_WALKER::record_top_level_port_mapping(const U2B2_CONFIG*, const U2B2_ATOM_PORT& port,
                                                    const std::string& name) {
    m_top_level_ports[port].insert(name);
}

const U2B2_TOP_LEVEL_PORT_MAP& U2B2_BLC_WALKER::get_top_level_port_map(std::int32_t) const { return m_top_level_ports; }

U2B2_ATOM_PORT_SET U2B2_BLC_WALKER::get_unmapped_logical_ports(std::int32_t) const {
    U2B2_ATOM_PORT_SET ports;
    for (const U2B2_ATOM_PORT& p : m_script->m_unmapped) ports.insert(p);
    return ports;
}

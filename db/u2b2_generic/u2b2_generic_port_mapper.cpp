/*
 * Fills a U2B2_PORT_MAP_DB with links from the ports of a configuration's atoms to device setting
 * handles, in three separate passes: timing ports, registers and top-level ports. Each pass goes
 * through walk_atoms and walk_terms, which hand a callback one atom and then one terminal at a
 * time. The timing and register passes take their setting names from the atom database, while the
 * top-level pass tries the routing data first and falls back to the database. The accessor must
 * already hold an initialized ATOM_DATABASE, since walk_atoms checks for it before visiting
 * anything.
 */
#include "db/u2b2_generic/u2b2_generic_port_mapper.h"

#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "db/cdb_atom/cdb_atom_netlist.h"
#include "db/u2b2/u2b2_cfg_db_manager.h"
#include "db/u2b2/u2b2_config.h"
#include "db/u2b2_generic/u2b2_generic_check.h"
#include "db/u2b2_generic/u2b2_generic_top_port_search.h"
#include "db/u2b2_generic/u2b2_generic_utils.h"
#include "platform/cfg/cfg.h"
#include "platform/dbcm/dbcm_chip.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/u2b2/u2b2_port_map_db.h"
#include "suite/cut/cut_lcell_util.h"
#include "suite/u2b2/u2b2_netlist.h"

#define U2B2_GENERIC_SOURCE_UNIT "db/u2b2_generic/u2b2_generic_port_mapper"

namespace {

using namespace U2B2_GENERIC;

// Read once, when the library is loaded.
const bool s_force_timing_port_map = cfg_is_on("u2b2_generic_force_timing_port_map", false);
// Makes both overloads of requires_top_level_port_map answer true at once, so even unconnected
// ports go on to the routing and database lookups instead of being unmapped.
const bool s_force_top_level_port_map = cfg_is_on("u2b2_generic_force_top_level_port_map", false);
const bool s_unfinalize_cga_param_namespace = cfg_is_on("u2b2_generic_unfinalize_cga_param_namespace", false);

// Setting names are resolved relative to a configuration instance, so the same name under two
// instances is looked up separately. Callers must pass the configuration that owns the setting,
// which can be a child of the one being walked.
std::int64_t handle(const U2B2_CONFIG* config, KSYM name) {
    return DBCM_DEVICE::get_setting_handle(config->get_instance_id(), name);
}

// Reopens the parameter symbol namespace for the call when the setting asks.
class CGA_NAMESPACE_SCOPE {
  public:
    // The setting is a constant, so constructor and destructor always agree: either both change
    // the namespace or neither does.
    CGA_NAMESPACE_SCOPE() {
        if (s_unfinalize_cga_param_namespace) KSYM::finalize_namespace(cga_namespace(), false);
    }
    // Running this in a destructor finalizes the namespace again even when an exception, such as
    // the out_of_range from target_of, unwinds the walk.
    ~CGA_NAMESPACE_SCOPE() {
        if (s_unfinalize_cga_param_namespace) KSYM::finalize_namespace(cga_namespace(), true);
    }
    // A copy would finalize the namespace when it died, while the original scope still needed it
    // open.
    CGA_NAMESPACE_SCOPE(const CGA_NAMESPACE_SCOPE&) = delete;
    CGA_NAMESPACE_SCOPE& operator=(const CGA_NAMESPACE_SCOPE&) = delete;

  private:
    static KSYM cga_namespace() {
        return KSYM::use_namespace(ksym_get_debug_string(static_cast<KSYM_NAMESPACE_ENUM>(7)));
    }
};

// What every entry point needs of one atom.
struct ATOM_VISIT {
    unsigned atom_id;
    const CDB_ATOM_NODE* atom;
    // Must be tested before use. Its first member is passed as the leading argument to the query
    // methods of its second.
    DATABASE_AND_QUERY pair;
};

// Walks the configuration's atoms: `visit` is called per atom with the
// node's atom and its map's pair (empty when the map is unavailable).
template <typename VISIT>
void walk_atoms(const U2B2_CONFIG* config, ATOM_DATABASE_ACCESSOR& accessor, const char* bridge_text,
                const char* netlist_text, VISIT&& visit) {
    // The two text parameters let each entry point supply its own wording for the failed bridge
    // and netlist checks.
    const U2B2_NETLIST::ATOM_ROUTE_NETLIST_BRIDGE* bridge = config->get_netlist_bridge();
    U2B2_GENERIC_CHECK(bridge != nullptr, bridge_text);
    const U2B2_NETLIST::ATOM_NETLIST_ABSTRACTION* atom_netlist = bridge->get_atom_netlist();
    U2B2_GENERIC_CHECK(atom_netlist != nullptr, netlist_text);
    // Opened before the first database access and held until the last visit returns, so symbols
    // looked up inside the callbacks are covered too.
    const CGA_NAMESPACE_SCOPE scope;
    ATOM_DATABASE* atom_database = accessor.get_atom_database();
    U2B2_GENERIC_CHECK(atom_database != nullptr,
                       "Must initialize ATOM_DATABASE first, call U2B2_GENERIC::initialize_serial_data().");
    for (unsigned atom_id : config->get_atoms()) {
        // The node handle stays alive until the visit returns, because the atom pointer given to
        // the callback was obtained through it.
        const U2B2_NETLIST::U2B2_AUTO_PTR<U2B2_NETLIST::NODE> node = atom_netlist->get_node(atom_id);
        const CDB_ATOM_NODE* atom = node.get() != nullptr ? node->get_atom() : nullptr;
        U2B2_GENERIC_CHECK(atom != nullptr, "atom");
        // An empty pair is still passed on, because the callbacks differ: the timing and register
        // passes skip such an atom, while the top-level pass can still map it from routing data.
        visit(ATOM_VISIT{atom_id, atom, atom_database->query(node->get_type(), "", false)});
    }
}

// Inputs come before outputs, so whatever a callback records for an atom's inputs is already there
// when its outputs are handled. The callback is instantiated for both terminal types and must
// accept either pointer.
template <typename TERM_VISIT>
void walk_terms(const CDB_ATOM_NODE* atom, TERM_VISIT&& visit) {
    for (const CDB_ATOM_ITERM* iterm : atom->iterms()) visit(iterm);
    for (const CDB_ATOM_OTERM* oterm : atom->oterms()) visit(oterm);
}

// Counts as connected yet has no driving terminal. Callers treat such an input as having no real
// source.
bool is_tied(const CDB_ATOM_ITERM* iterm) { return iterm->is_connected(false) && iterm->get_source_raw() == nullptr; }

// Types 0, 1, 3 and 4 count as not global and every other value does: 2 gives true, 3 gives false,
// 5 gives true.
bool is_global(unsigned global_type) {
    return global_type != 0 && global_type != 1 && global_type != 3 && global_type != 4;
}

// The configuration an entry's path reaches: this one when its last element
// is the empty name. An empty path is an out-of-range error.
const U2B2_CONFIG* target_of(const U2B2_CONFIG* config, const KSYM_PATH& path) {
    if (path.m_elements.empty()) throw std::out_of_range("the port entry's sub_path is empty");
    if (std::string_view(path.m_elements.back().cname()).empty()) return config;
    return config->get_child(path);
}

// ---------------------------------------------------------------- registers

bool is_register_map(const CDB_ATOM_ITERM* iterm) {
    // An input earns a register mapping only when a real node drives it. Unconnected inputs, tied
    // inputs and inputs whose flattened source is a constant ground or VCC cell all give false,
    // which makes register_map_port record an unmapping instead.
    if (iterm == nullptr || !iterm->is_connected(false) || is_tied(iterm)) return false;
    const CDB_ATOM_OTERM* source = iterm->get_source(CDB_TRAVERSE::FLATTEN);
    if (source == nullptr || source->get_my_node() == nullptr) return false;
    return !CUT_LCELL_UTIL::node_is_comb_gnd_or_vcc(source->get_my_node());
}
bool is_register_map(const CDB_ATOM_OTERM* oterm) {
    return oterm != nullptr && cdb_is_connected(oterm, CDB_TRAVERSE::FLATTEN);
}

// Turns the path symbols into strings and resolves them from the given configuration. The check
// guards the callers, which use the result without testing it.
const U2B2_CONFIG* register_config(const U2B2_CONFIG* config, const KSYM_PATH& path) {
    std::vector<std::string> names;
    names.reserve(path.m_elements.size());
    for (KSYM element : path.m_elements) names.emplace_back(element.cname());
    const U2B2_CONFIG* found = config->get_descendant(std::move(names));  // none for an empty path
    U2B2_GENERIC_CHECK(found != nullptr, "reg_config");
    return found;
}

void do_register_map(U2B2_PORT_MAP_DB* port_maps, unsigned atom_id, const U2B2_CONFIG* reg_config, KSYM reg_name,
                     const std::string& sta_name) {
    port_maps->map(U2B2_LOGICAL_PORT_FACTORY::create_register_port(atom_id, sta_name, 0), handle(reg_config, reg_name),
                   U2B2_PORT_MAP_TYPE_TIMING);
}
// Unmapping is itself recorded through map(): an unregister port with an empty name is bound to
// the register's handle, rather than an entry being removed.
void do_register_unmap(U2B2_PORT_MAP_DB* port_maps, unsigned atom_id, const U2B2_CONFIG* reg_config, KSYM reg_name) {
    port_maps->map(U2B2_LOGICAL_PORT_FACTORY::create_unregister_port(atom_id, "", 0), handle(reg_config, reg_name),
                   U2B2_PORT_MAP_TYPE_TIMING);
}
// The STA name is interned in the REG_CLK_DATA namespace before it is stored. Data and clock
// registers may sit in different configurations, so each handle is built from its own one. Note
// the argument order of register_map: clock handle first, then data handle.
void do_data_clock_map(U2B2_PORT_MAP_DB* port_maps, unsigned atom_id, const U2B2_CONFIG* reg_config, KSYM reg_name,
                       const U2B2_CONFIG* clk_config, KSYM clk_name, const std::string& sta_name) {
    const KSYM name = KSYM::use(KSYM::use_namespace("REG_CLK_DATA"), sta_name);
    const std::int64_t data_handle = handle(reg_config, reg_name);
    const std::int64_t clock_handle = handle(clk_config, clk_name);
    port_maps->register_map(atom_id, name, clock_handle, data_handle);
}
void do_data_clock_unmap(U2B2_PORT_MAP_DB* port_maps, unsigned atom_id, const U2B2_CONFIG* reg_config, KSYM reg_name,
                         const U2B2_CONFIG* clk_config, KSYM clk_name) {
    const std::int64_t data_handle = handle(reg_config, reg_name);
    const std::int64_t clock_handle = handle(clk_config, clk_name);
    port_maps->unregister_map(atom_id, clock_handle, data_handle);
}

// Applies one register entry to one terminal. Type 1 deals with a single register, type 2 pairs a
// data register with its clock register, and other types leave the map unchanged. In both handled
// types the terminal's connectivity decides between mapping and unmapping.
template <typename TERM>
void register_map_port(U2B2_PORT_MAP_DB* port_maps, const U2B2_CONFIG* config, unsigned atom_id, const TERM* term,
                       const REGISTER_INFO& info) {
    // The bridge and netlist are used without a test here because walk_atoms has checked both
    // before any terminal is visited.
    const U2B2_NETLIST::ATOM_NETLIST_ABSTRACTION* abstraction = config->get_netlist_bridge()->get_atom_netlist();
    const U2B2_NETLIST::U2B2_AUTO_PTR<U2B2_NETLIST::NODE> node = abstraction->get_node(atom_id);
    U2B2_GENERIC_CHECK(node.get() != nullptr, "atom");
    std::string port_name;
    term->get_wysiwyg_port_name(&port_name);
    const U2B2_CONFIG* reg_config = register_config(config, info.register_name.sub_path);
    const KSYM reg_name = info.register_name.name;
    const bool mapped = is_register_map(term);
    if (info.register_map_type == 1) {
        if (mapped) {
            msg_vdebug_impl(MSG_D_LEVEL_2, "U2B Generic: do register map of port '%s' at '%s' to '%s'",
                            port_name.c_str(), reg_name.cname(), info.sta_name.c_str());
            do_register_map(port_maps, atom_id, reg_config, reg_name, info.sta_name);
        } else {
            msg_vdebug_impl(MSG_D_LEVEL_2, "U2B Generic: do register unmap of port '%s' at '%s'", port_name.c_str(),
                            reg_name.cname());
            do_register_unmap(port_maps, atom_id, reg_config, reg_name);
        }
    } else if (info.register_map_type == 2) {
        // Used only in the messages below; accessor "clk" with index 0 is shown as "clk[0]".
        const std::string clock = info.data_clk_port_accessor + "[" + std::to_string(info.data_clk_port_index) + "]";
        const U2B2_CONFIG* clk_config = register_config(config, info.data_clk_register_name.sub_path);
        const KSYM clk_name = info.data_clk_register_name.name;
        if (mapped) {
            msg_vdebug_impl(
                MSG_D_LEVEL_2, "U2B Generic: do data clock map of port '%s' at '%s' (with clock '%s' at '%s') to '%s'",
                port_name.c_str(), reg_name.cname(), clock.c_str(), clk_name.cname(), info.sta_name.c_str());
            do_data_clock_map(port_maps, atom_id, reg_config, reg_name, clk_config, clk_name, info.sta_name);
        } else {
            msg_vdebug_impl(MSG_D_LEVEL_2,
                            "U2B Generic: do data clock unmap of port '%s' at '%s' (with clock '%s' at '%s')",
                            port_name.c_str(), reg_name.cname(), clock.c_str(), clk_name.cname());
            do_data_clock_unmap(port_maps, atom_id, reg_config, reg_name, clk_config, clk_name);
        }
    }
}

// ---------------------------------------------------------------- top-level requirement

const U2B2_CFG_DB_MANAGER* checked_manager() {
    const U2B2_CFG_DB_MANAGER* mgr = U2B2_CFG_DB_MANAGER::get_instance();
    U2B2_GENERIC_CHECK(mgr != nullptr, "mgr");
    return mgr;
}

// The cast matters, because the test relies on negative values: an index that reads as -2
// qualifies, while -1 and ordinary indexes such as 12 do not.
bool at_routing_element(const CDB_ATOM_NODE* atom) {
    return static_cast<std::int32_t>(atom->get_location_index()) < -1;
}

// Decides whether an input's connection leaves its atom's own location. Forced and global inputs
// need a map, unconnected or tied ones do not. Otherwise the flattened source decides: a driver at
// a routing element or at a different location gives true, and one at the same location gives
// false.
bool requires_top_level_port_map(const CDB_ATOM_ITERM* iterm, OTERM_PREDICATE, ITERM_PREDICATE force_in) {
    if (s_force_top_level_port_map || force_in(iterm)) return true;
    if (iterm == nullptr) return false;
    if (!iterm->is_connected(false) || is_tied(iterm)) return false;
    if (is_global(iterm->get_global_type())) return true;
    const U2B2_CFG_DB_MANAGER* mgr = checked_manager();
    const CDB_ATOM_OTERM* source = iterm->get_source(CDB_TRAVERSE::FLATTEN);
    if (source == nullptr || source->get_my_node() == nullptr) return false;
    const CDB_ATOM_NODE* source_atom = source->get_my_node();
    if (at_routing_element(source_atom)) return true;
    return !(mgr->get_location(source_atom->get_id(), true) == mgr->get_location(iterm->get_my_node()->get_id(), true));
}

// The output counterpart looks at every flattened sink, and one qualifying sink is enough. With
// three sinks, two beside the driver and one elsewhere, the answer is true; with all three beside
// it, false.
bool requires_top_level_port_map(const CDB_ATOM_OTERM* oterm, OTERM_PREDICATE force_out, ITERM_PREDICATE) {
    if (s_force_top_level_port_map || force_out(oterm)) return true;
    if (!cdb_is_connected(oterm, CDB_TRAVERSE::FLATTEN)) return false;
    // Global sinks are looked for in a pass of their own, so that such an output is settled before
    // the configuration manager is needed.
    for (const CDB_ATOM_ITERM* sink : oterm->fanout(CDB_TRAVERSE::FLATTEN)) {
        if (is_global(sink->get_global_type())) return true;
    }
    const U2B2_CFG_DB_MANAGER* mgr = checked_manager();
    const U2B2_COORD own = mgr->get_location(oterm->get_my_node()->get_id(), true);
    std::vector<U2B2_COORD> locations;
    for (const CDB_ATOM_ITERM* sink : oterm->fanout(CDB_TRAVERSE::FLATTEN)) {
        const CDB_ATOM_NODE* atom = sink->get_my_node();
        // Tested before asking for a location, so a sink at a routing element settles the answer
        // without a location comparison.
        if (at_routing_element(atom)) return true;
        locations.push_back(mgr->get_location(atom->get_id(), true));
    }
    for (const U2B2_COORD& location : locations) {
        if (!(location == own)) return true;
    }
    return false;
}

// The overloads let generic terminal code pick the input or output lookup by pointer type. The
// location index is passed as signed, matching the reading in at_routing_element.
DEV_GLOBAL_ID port_gid(const DYGR_ROUTE_INFO* route_info, const CDB_ATOM_NODE* atom, const CDB_ATOM_ITERM* iterm) {
    return route_info->get_iport_gid(static_cast<std::int32_t>(atom->get_location_index()), iterm->get_port_type(),
                                     iterm->get_literal_index());
}
DEV_GLOBAL_ID port_gid(const DYGR_ROUTE_INFO* route_info, const CDB_ATOM_NODE* atom, const CDB_ATOM_OTERM* oterm) {
    return route_info->get_oport_gid(static_cast<std::int32_t>(atom->get_location_index()), oterm->get_port_type(),
                                     oterm->get_literal_index());
}

}  // namespace

namespace U2B2_GENERIC {

// Only fills gaps: a port that already has a timing mapping keeps it, so mappings made earlier
// take precedence over the database. Atoms without a database pair are left untouched.
void port_map_timing(U2B2_PORT_MAP_DB* port_maps, const U2B2_CONFIG* config, const DBCM_CHIP* /*chip*/,
                     ATOM_DATABASE_ACCESSOR& accessor) {
    walk_atoms(config, accessor, "bridge != nullptr", "atom_netlist != nullptr", [&](const ATOM_VISIT& a) {
        if (!a.pair) return;
        const std::string blc_path = UTILS::get_blc_instance_path(a.atom_id);
        walk_terms(a.atom, [&](const auto* term) {
            const U2B2_LOGICAL_PORT key = U2B2_LOGICAL_PORT_FACTORY::create(term);
            if (!port_maps->get(key, U2B2_PORT_MAP_TYPE_TIMING).empty()) return;
            if (!s_force_timing_port_map) {
                bool connected;
                // Decay strips the reference and const from *term, without which the comparison
                // with CDB_ATOM_ITERM would never match. Each terminal type has its own
                // connectivity test.
                if constexpr (std::is_same_v<std::decay_t<decltype(*term)>, CDB_ATOM_ITERM>) {
                    connected = term->is_connected(false);
                } else {
                    connected = cdb_is_connected(term, CDB_TRAVERSE::FLATTEN);
                }
                if (!connected) {
                    // Unconnected ports are unmapped without a database query, unless the force
                    // setting skips this whole test.
                    port_maps->unmap(key);
                    return;
                }
            }
            const PATH_AND_NAME* entry =
                a.pair->second->query_port(a.pair->first, config->get_type(), blc_path, key.m_port_id,
                                           key.m_port_offset, U2B2_PORT_MAP_TYPE_TIMING);
            // A missing entry is tolerated: it is logged and the port stays without a timing
            // mapping.
            if (entry == nullptr) {
                msg_vdebug_impl(MSG_D_LEVEL_3, "failed to find entry for port '%s'",
                                key.m_port_id.get_full_name().c_str());
                return;
            }
            // The setting may belong to a child configuration, so the handle is built from the
            // entry's target and not from the walked configuration.
            const U2B2_CONFIG* target = target_of(config, entry->sub_path);
            port_maps->map(key, handle(target, entry->name), U2B2_PORT_MAP_TYPE_TIMING);
        });
    });
}

// Unlike the timing pass, this does not filter out unconnected ports, because register_map_port
// needs to see them to record their unmapping. Ports without a register entry are passed over.
void register_map(U2B2_PORT_MAP_DB* port_maps, const U2B2_CONFIG* config, const DBCM_CHIP* /*chip*/,
                  ATOM_DATABASE_ACCESSOR& accessor) {
    // The handles are the chip's device's; that device's are the
    // configuration model's one form (DBCM_DEVICE::get_setting_handle).
    walk_atoms(config, accessor, "bridge", "atom_netlist", [&](const ATOM_VISIT& a) {
        if (!a.pair) return;
        const std::string blc_path = UTILS::get_blc_instance_path(a.atom_id);
        walk_terms(a.atom, [&](const auto* term) {
            const U2B2_LOGICAL_PORT key = U2B2_LOGICAL_PORT_FACTORY::create(term);
            const REGISTER_INFO* info = a.pair->second->query_register(a.pair->first, config->get_type(), blc_path,
                                                                       key.m_port_id, key.m_port_offset);
            if (info == nullptr) return;
            msg_vdebug_impl(MSG_D_LEVEL_3, "Found register map entry for port '%s'",
                            key.m_port_id.get_full_name().c_str());
            register_map_port(port_maps, config, a.atom_id, term, *info);
        });
    });
}

// Maps each required port from the first source that knows it: the routing network element, then
// the fanin or fanout search, then the atom database. The skip predicates leave existing mappings
// alone, whereas a port that turns out not to need a top-level map is actively unmapped.
void port_map_top_level(U2B2_PORT_MAP_DB* port_maps, const U2B2_CONFIG* config, const DBCM_CHIP* /*chip*/,
                        ATOM_DATABASE_ACCESSOR& accessor, ATOM_PREDICATE skip_atom, OTERM_PREDICATE force_out,
                        ITERM_PREDICATE force_in, OTERM_PREDICATE skip_out, ITERM_PREDICATE skip_in, bool record) {
    walk_atoms(config, accessor, "bridge != nullptr", "atom_netlist != nullptr", [&](const ATOM_VISIT& a) {
        if (skip_atom(a.atom)) return;
        const std::string blc_path = UTILS::get_blc_instance_path(a.atom_id);
        // Starts empty for each atom and is shared by its inputs and outputs. It gains symbols
        // only when record is set; otherwise the searches below always receive an empty set.
        std::set<KSYM> used;
        walk_terms(a.atom, [&](const auto* term) {
            constexpr bool is_input = std::is_same_v<std::decay_t<decltype(*term)>, CDB_ATOM_ITERM>;
            if constexpr (is_input) {
                if (skip_in(term)) return;
            } else {
                if (skip_out(term)) return;
            }
            const U2B2_LOGICAL_PORT key = U2B2_LOGICAL_PORT_FACTORY::create(term);
            if (!requires_top_level_port_map(term, force_out, force_in)) {
                port_maps->unmap(key);
                return;
            }
            const DYGR_ROUTE_INFO* route_info = l_get_route_info();
            const DEV_GLOBAL_ID gid = port_gid(route_info, a.atom, term);
            const std::int32_t element = l_get_single_top_blc_re_gid_from_cdb_re_network(gid, config, is_input);
            // -1 means that no single element was found, and the search moves on to the routing
            // neighbours.
            if (element != -1) {
                const std::string name = l_get_blc_port_name(static_cast<std::uint32_t>(element));
                msg_vdebug_impl(MSG_D_LEVEL_2, "Found through CDB_RE_NETWORK %s", name.c_str());
                const BCM_SYMBOL symbol(name);
                port_maps->map(key, handle(config, symbol), U2B2_PORT_MAP_TYPE_TOP_LEVEL);
                if (record) used.insert(symbol);
                return;
            }
            BCM_SYMBOL symbol;
            // An input is traced back through its fanin and an output forward through its fanout,
            // both starting from the port's own gid.
            if constexpr (is_input) {
                symbol = l_get_siso_top_level_port_gid(gid, &DYGR_ROUTE_INFO::begin_fanin_gids,
                                                       &DYGR_ROUTE_INFO::end_fanin_gids, used);
                msg_vdebug_impl(MSG_D_LEVEL_2, "Fanin: %s %d %u %s %d", key.m_port_id.cname(),
                                static_cast<int>(key.m_port_offset), static_cast<unsigned>(gid), symbol.cname(),
                                static_cast<int>(config->get_instance_id()));
            } else {
                symbol = l_get_siso_top_level_port_gid(gid, &DYGR_ROUTE_INFO::begin_fanout_gids,
                                                       &DYGR_ROUTE_INFO::end_fanout_gids, used);
            }
            if (!symbol.is_null()) {
                msg_vdebug_impl(MSG_D_LEVEL_2, "Found through DYGR_ROUTE_INFO %s", symbol.cname());
                port_maps->map(key, handle(config, symbol), U2B2_PORT_MAP_TYPE_TOP_LEVEL);
                if (record) used.insert(symbol);
                return;
            }
            // Tested only here because the two routing lookups do not need the database, so an
            // atom without a pair can still have been mapped above.
            if (!a.pair) return;
            const PATH_AND_NAME* entry =
                a.pair->second->query_port(a.pair->first, config->get_type(), blc_path, key.m_port_id,
                                           key.m_port_offset, U2B2_PORT_MAP_TYPE_TOP_LEVEL);
            if (entry == nullptr) {
                msg_vdebug_impl(MSG_D_LEVEL_3, "failed to find entry for port '%s'",
                                key.m_port_id.get_full_name().c_str());
                return;
            }
            port_maps->map(key, handle(config, entry->name), U2B2_PORT_MAP_TYPE_TOP_LEVEL);
            // Recorded like the routing results, so later terminals of this atom see database
            // names in the set as well.
            if (record) used.insert(entry->name);
        });
    });
}

}  // namespace U2B2_GENERIC

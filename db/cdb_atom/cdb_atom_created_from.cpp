// The created-from map of a netlist: which atom or output terminal a new one
// was made from, keyed by path, fed by duplicating tools and by the
// hierarchy database's created-from assignments.
//
// Chains of records (each value the key of the next record) may loop when
// assignments name each other; every walk below is bounded by the number of
// records, so a loop ends the walk at the last record before it repeats.

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>

#include "db/cdb_atom/cdb_atom_check.h"
#include "db/cdb_atom/cdb_atom_netlist.h"
#include "db/cdb_atom/cdb_atom_node.h"
#include "db/cdb_atom/cdb_atom_oterm.h"
#include "db/cdb_atom/cdb_atom_settings.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/cfg/cfg.h"
#include "platform/dev/wys_info.h"
#include "platform/gen/gen_string.h"
#include "platform/hdb/hdb_instance_name.h"
#include "platform/hdb/hdb_namespace.h"
#include "platform/hdb/hdb_option.h"

#define CDB_ATOM_SOURCE_UNIT "db/cdb_atom/cdb_atom_netlist"

namespace {

constexpr const char* s_no_netlist_for_namespace =
    "Could not find the CDB_ATOM_NETLIST for this namespace. This could be because a partition was added/removed "
    "but the namespace*->atom_netlist* map was not updated.";

bool created_from_debug() {
    static const bool s_debug = cfg_is_on("cdb_atom_created_from_debug", false);
    return s_debug;
}

bool multi_netlist_mode() { return hdb_is_simple_name_mode() && cdb_atom_multi_netlist_duplicate_nodes_enabled(); }

std::string short_path(const HDB_INSTANCE_NAME* name) { return name->get_short_hpath(HDB_HPATH_FORMAT_SHORT); }

std::string relative_path(const HDB_INSTANCE_NAME* name, const HDB_INSTANCE_NAME* root) {
    return name->get_hierarchy_path(root, false, HDB_HPATH_FORMAT_SHORT);
}

// The end of the chain from `start` (a key of `map`): the first value that
// is not a key. On a loop the walk stops when a key would repeat, giving the
// value that closes the loop.
const std::string& chain_end(const CDB_ATOM_NETLIST::CREATED_FROM_MAP& map, const std::string& start) {
    auto it = map.find(start);
    CDB_ATOM_CHECK(it != map.end(), "it != m_created_from_map.end()");
    std::unordered_set<std::string_view> visited{std::string_view(it->first)};
    for (;;) {
        const std::string& value = it->second;
        auto next = map.find(value);
        if (next == map.end() || !visited.insert(std::string_view(next->first)).second) return value;
        it = next;
    }
}

// Whether the chain from `start` (start included) meets `target`; bounded
// by the size of the map.
bool chain_contains(const CDB_ATOM_NETLIST::CREATED_FROM_MAP& map, const std::string& start,
                    const std::string& target) {
    const std::string* current = &start;
    for (std::size_t steps = 0; steps <= map.size(); ++steps) {
        if (*current == target) return true;
        auto it = map.find(*current);
        if (it == map.end()) return false;
        current = &it->second;
    }
    return false;
}

// The netlist whose namespace has `root` as its root name, from the
// namespace-to-netlist cache of `netlist`.
CDB_ATOM_NETLIST* netlist_of_root(const CDB_ATOM_NETLIST* netlist, const HDB_INSTANCE_NAME* root) {
    const auto& cache = netlist->get_namespace_to_atom_netlist_map();
    auto it = cache.find(root != nullptr ? short_path(root) : std::string());
    if (it == cache.end()) CDB_ATOM_FAIL(s_no_netlist_for_namespace);
    CDB_ATOM_CHECK(it->second != nullptr, "correct_netlist != nullptr");
    return it->second;
}

}  // namespace

void CDB_ATOM_NETLIST::add_new_atom_to_created_from_map(const HDB_INSTANCE_NAME* new_atom,
                                                        const HDB_INSTANCE_NAME* src_atom) {
    CDB_ATOM_CHECK(new_atom != nullptr, "new_atom");
    CDB_ATOM_CHECK(src_atom != nullptr, "src_atom");
    if (new_atom == src_atom) return;
    std::string new_path = short_path(new_atom);
    std::string src_path = short_path(src_atom);
    if (multi_netlist_mode()) {
        cache_namespace_to_atom_netlist_map();
        const HDB_NAMESPACE* const new_atom_namespace = new_atom->get_namespace();
        const HDB_NAMESPACE* const src_atom_namespace = src_atom->get_namespace();
        CDB_ATOM_CHECK(new_atom_namespace != nullptr, "m_namespace != nullptr");
        CDB_ATOM_CHECK(src_atom_namespace != nullptr, "m_namespace != nullptr");
        CDB_ATOM_CHECK(m_namespace != nullptr, "m_namespace != nullptr");
        CDB_ATOM_CHECK(src_atom_namespace == new_atom_namespace, "src_atom_namespace == new_atom_namespace");
        if (new_atom_namespace != m_namespace) {
            netlist_of_root(this, new_atom_namespace->get_root())->add_new_atom_to_created_from_map(new_atom, src_atom);
            return;
        }
        CDB_ATOM_CHECK(is_modifiable(), "CDB_ATOM_NETLIST model is read-only.");
        const HDB_INSTANCE_NAME* const root = m_namespace->get_root();
        new_path = relative_path(new_atom, root);
        src_path = relative_path(src_atom, root);
    }
    // A record that the source already derives from would close a loop.
    if (chain_contains(m_created_from_map, src_path, new_path)) return;
    auto existing = m_created_from_map.find(new_path);
    if (existing != m_created_from_map.end()) {
        if (created_from_debug()) {
            msg_vdebug_impl(MSG_D_LEVEL_2,
                            "CFM entry already exists for %s <- %s: removing old entry and adding new entry for %s...",
                            new_path.c_str(), existing->second.c_str(), short_path(src_atom).c_str());
        }
        m_created_from_map.erase(existing);
    }
    m_created_from_map.emplace(std::move(new_path), std::move(src_path));
}

namespace {

// An output pin: its pad outputs carry the pin's created-from records.
bool is_output_pin(const CDB_ATOM_NODE* atom) { return atom->is_pin() && atom->is_output(); }

// The output terminal of `type` (index 0) of an output pin, or the bus
// terminal of the same role when the pin has none of that type.
CDB_ATOM_OTERM* pin_output(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE type) {
    if (CDB_ATOM_OTERM* const oterm = atom->get_output_term_by_type(type, 0)) return oterm;
    if (!atom->implements(DB_OPORT_PADIO_BUS)) return nullptr;
    switch (type) {
        case DB_OPORT_PADOUT:
            return atom->get_output_term_by_type(DB_OPORT_PADIO_BUS, 21);
        case DB_OPORT_PADOUT_N:
            return atom->get_output_term_by_type(DB_OPORT_PADIO_BUS, 24);
        case DB_OPORT_PADOE:
            return atom->get_output_term_by_type(DB_OPORT_PADIO_BUS, 23);
        default:
            return nullptr;
    }
}

// The output terminal an assignment item with port name `port` (lower
// case) refers to, through the output port map of the atom's WYSIWYG type;
// null when the name stands for the atom itself or for a port the atom does
// not implement, or when the atom has no such terminal.
CDB_ATOM_OTERM* output_of_port(const CDB_ATOM_NODE* atom, const std::string& port) {
    const WYS_PORT_MAP_VALUE value =
        WYS_INFO::get_port_map_value(port, atom->get_wysiwyg_type(), CDB_PORT_OUTPUT, DEV_PHYS_IMPL_DEFAULT);
    if (value.get_kind() != WYS_PORT_MAP_PORT) return nullptr;
    const DB_OUTPUT_PORT_TYPE type = value.get_output_port_type();
    if (!atom->implements(type)) return nullptr;
    if (is_output_pin(atom)) return pin_output(atom, type);
    return atom->get_output_term_by_type(type, 0);
}

// The output terminal an assignment item without port name refers to.
CDB_ATOM_OTERM* default_output(const CDB_ATOM_NODE* atom) {
    if (atom->is_ff()) return atom->get_output_term_by_type(DB_OPORT_REGOUT, 0);
    if (is_output_pin(atom)) return atom->get_output_term_by_type(DB_OPORT_PADOUT, 0);
    return nullptr;
}

// The last level of a path: the text after its last "|".
std::string last_level(const std::string& path) {
    const std::string::size_type bar = path.rfind('|');
    return bar == std::string::npos ? path : path.substr(bar + 1);
}

void append_entry(std::string* out, const std::string& entry) {
    if (!out->empty()) out->append(", ");
    out->append(entry);
}

}  // namespace

void CDB_ATOM_NETLIST::build_created_from_map_from_hdb_assignments() {
    const bool multi = multi_netlist_mode();
    for (CDB_ATOM_NODE* const atom : m_node_list) {
        CDB_ATOM_CHECK(atom != nullptr, "atom != 0");
        HDB_INSTANCE_NAME* const iname = atom->get_instance_name();
        if (iname == nullptr) continue;
        const HDB_DERIVED_OPTION<std::string>* const option =
            HDB_DERIVED_OPTION<std::string>::get_single_option(iname, ACF_VARIABLE_CREATED_FROM, true);
        if (option == nullptr || option->get_value().empty()) continue;
        const std::string iname_path = short_path(iname);

        std::string remaining = option->get_value();
        while (!remaining.empty()) {
            const std::string::size_type start = remaining.find_first_not_of(' ');
            if (start == std::string::npos) break;  // nothing but blanks is left
            remaining.erase(0, start);
            const std::string::size_type comma = remaining.find(',');
            std::string item = remaining.substr(0, comma);
            if (comma == std::string::npos) {
                remaining.clear();
            } else {
                remaining.erase(0, comma + 1);
            }

            std::string port;
            std::string name;
            const std::string::size_type open = item.find('(');
            if (open != std::string::npos) {
                port = item.substr(0, open);
                gen_tolower(port);
                const std::string::size_type close = item.find(')', open + 1);
                if (close == std::string::npos) {
                    msg_vdebug_impl(MSG_D_LEVEL_2, "Ignoring bad created_from: %s", item.c_str());
                } else {
                    name = item.substr(open + 1, close - open - 1);
                }
            } else {
                name = item;
            }
            if (name.empty()) continue;

            CDB_ATOM_OTERM* const oterm = open != std::string::npos ? output_of_port(atom, port) : default_output(atom);
            const HDB_INSTANCE_NAME* target = iname;
            if (oterm != nullptr) {
                const HDB_INSTANCE_NAME* const oterm_name = oterm->get_instance_name();
                if (oterm_name != nullptr && short_path(oterm_name) != name) target = oterm_name;
            }
            if (target == iname && iname_path == name) continue;

            if (!multi) {
                m_created_from_map.try_emplace(short_path(target), name);
                continue;
            }
            const HDB_NAMESPACE* const target_namespace = target->get_namespace();
            CDB_ATOM_CHECK(target_namespace != nullptr, "m_namespace != nullptr");
            const HDB_INSTANCE_NAME* const root = target_namespace->get_root();
            CDB_ATOM_CHECK(root != nullptr, "root != nullptr");
            const HDB_INSTANCE_NAME* const cur_created_from_iname =
                root->find_in_descendants(name, false, HDB_SCOPE_HIERARCHY);
            CDB_ATOM_CHECK(cur_created_from_iname != nullptr, "cur_created_from_iname != nullptr");
            add_new_atom_to_created_from_map(target, cur_created_from_iname);
        }
    }
}

bool CDB_ATOM_NETLIST::get_created_from_name(const std::string* new_atom_name, std::string* orig_atom_name) {
    CDB_ATOM_CHECK(orig_atom_name != nullptr, "orig_atom_name");
    CDB_ATOM_CHECK(new_atom_name != nullptr, "new_atom_name");
    if (!multi_netlist_mode()) {
        if (m_created_from_map.find(*new_atom_name) == m_created_from_map.end()) return false;
        *orig_atom_name = chain_end(m_created_from_map, *new_atom_name);
        return true;
    }
    cache_namespace_to_atom_netlist_map();
    CDB_ATOM_CHECK(m_namespace != nullptr, "m_namespace != nullptr");
    const HDB_INSTANCE_NAME* const top_root_iname = m_namespace->get_design_root(false);
    CDB_ATOM_CHECK(top_root_iname != nullptr, "top_root_iname != nullptr");
    const HDB_INSTANCE_NAME* const new_atom_iname =
        top_root_iname->find_in_descendants(*new_atom_name, false, HDB_SCOPE_HIERARCHY);
    CDB_ATOM_CHECK(new_atom_iname != nullptr, "new_atom_iname != nullptr");
    const HDB_NAMESPACE* const name_space = new_atom_iname->get_namespace();
    CDB_ATOM_CHECK(name_space != nullptr, "m_namespace != nullptr");
    const HDB_INSTANCE_NAME* const root = name_space->get_root();
    const std::string key = relative_path(new_atom_iname, root);
    const CDB_ATOM_NETLIST* const owner = name_space == m_namespace ? this : netlist_of_root(this, root);
    if (owner->m_created_from_map.find(key) == owner->m_created_from_map.end()) return false;
    const std::string& end = chain_end(owner->m_created_from_map, key);
    // A source that no longer exists below the root cannot be named.
    const HDB_INSTANCE_NAME* const source =
        root != nullptr ? root->find_in_descendants(end, false, HDB_SCOPE_HIERARCHY) : nullptr;
    if (source == nullptr) return false;
    *orig_atom_name = short_path(source);
    return true;
}

bool CDB_ATOM_NETLIST::get_created_from_atom_name(CDB_ATOM_NODE* atom, std::string* src_atom_name) {
    CDB_ATOM_CHECK(src_atom_name != nullptr, "src_atom_name");
    CDB_ATOM_CHECK(atom != nullptr, "atom");
    src_atom_name->clear();
    std::string source;
    if (is_output_pin(atom)) {
        for (const DB_OUTPUT_PORT_TYPE type : {DB_OPORT_PADOUT, DB_OPORT_PADOUT_N, DB_OPORT_PADOE}) {
            if (!atom->implements(type)) continue;
            const CDB_ATOM_OTERM* const oterm = pin_output(atom, type);
            const HDB_INSTANCE_NAME* const name = oterm != nullptr ? oterm->get_instance_name() : nullptr;
            if (name == nullptr) continue;
            const std::string path = short_path(name);
            if (get_created_from_name(&path, &source)) {
                append_entry(src_atom_name, atom->get_output_port_string(type) + "(" + source + ")");
            }
        }
    } else {
        for (const CDB_ATOM_OTERM* const oterm : atom->oterms()) {
            const HDB_INSTANCE_NAME* const name = oterm != nullptr ? oterm->get_instance_name() : nullptr;
            if (name == nullptr) continue;
            const std::string path = short_path(name);
            if (get_created_from_name(&path, &source)) {
                append_entry(src_atom_name,
                             atom->get_output_port_string(oterm->get_any_usage_as()) + "(" + last_level(source) + ")");
            }
        }
    }
    if (atom->is_instance_name_unique()) {
        if (const HDB_INSTANCE_NAME* const name = atom->get_instance_name()) {
            const std::string path = short_path(name);
            if (get_created_from_name(&path, &source)) append_entry(src_atom_name, source);
        }
    }
    return !src_atom_name->empty();
}

// Name lookups of the netlist: the name-to-atom and boundary-port caches,
// atoms by instance name in each traversal style, the namespace-to-netlist
// cache of a hierarchy, and the unit-name map builder.
//
// The two name caches are built together, lazily, under the netlist's cache
// mutex, and dropped (their flag cleared) by every change of the atom set
// and by renaming an atom. The namespace cache is built once by its first
// user and kept.
#include <deque>
#include <map>
#include <string>

#include "db/cdb_atom/cdb_atom_blackbox.h"
#include "db/cdb_atom/cdb_atom_check.h"
#include "db/cdb_atom/cdb_atom_netlist.h"
#include "platform/gen/gen_profile_bins.h"
#include "platform/hdb/hdb_instance_name.h"
#include "platform/hdb/hdb_namespace.h"
#include "platform/msg/msg_debug.h"
#include "platform/thr/thr.h"

#define CDB_ATOM_SOURCE_UNIT "db/cdb_atom/cdb_atom_netlist"

namespace {

// Holds a platform mutex for its lifetime, so an internal error raised while
// a cache is built does not leave the netlist locked.
class CACHE_LOCK {
  public:
    explicit CACHE_LOCK(THR_MUTEX* mutex) : m_mutex(mutex) { thr_mutex_lock(m_mutex); }
    ~CACHE_LOCK() { thr_mutex_unlock(m_mutex); }
    CACHE_LOCK(const CACHE_LOCK&) = delete;
    CACHE_LOCK& operator=(const CACHE_LOCK&) = delete;

  private:
    THR_MUTEX* m_mutex;
};

const char* unit_name_of(const HDB_INSTANCE_NAME* name) { return name->get_unit_name_ksym().cname(); }

}  // namespace

// ---------------------------------------------------------------- name caches
void CDB_ATOM_NETLIST::cache_names() const {
    const CACHE_LOCK lock(m_cache_mutex);
    if (m_names_cached) return;
    const GEN_PROFILE_BIN_SCOPE bin("CDB_ATOM", "CDB_ATOM_NETLIST::cache_names");
    MSG_HACK_WARNING(CDB_ATOM_MODULE_TAG, CDB_ATOM_SOURCE_UNIT, "cdb_atom", 0ull,
                     "bp_name probably gets invalidated more than necessary (almost no one create/delete bp), it "
                     "should have it's own lock?");
    m_name_to_atom.clear();
    m_boundary_port_names.clear();
    for (CDB_ATOM_NODE* const atom : m_node_list) {
        CDB_ATOM_CHECK(atom != nullptr, "atom != 0");
        const HDB_INSTANCE_NAME* const name = atom->get_instance_name();
        m_name_to_atom[name] = atom;
        // A port without a name cannot be asked for by name.
        if (atom->is_port() && name != nullptr) m_boundary_port_names[unit_name_of(name)] = atom;
    }
    // Set last: a build that failed is redone by the next lookup.
    m_names_cached = true;
}

CDB_ATOM_NODE* CDB_ATOM_NETLIST::get_atom(const HDB_INSTANCE_NAME* name, CDB_TRAVERSE style) const {
    const CDB_ATOM_NETLIST* netlist = this;
    for (;;) {
        if (name == nullptr) return nullptr;
        const HDB_NAMESPACE* const name_space = netlist->get_namespace();
        netlist->cache_names();

        if (style == CDB_TRAVERSE::LOCAL || style == CDB_TRAVERSE::RAW) {
            CDB_ATOM_CHECK(name->get_namespace() != nullptr, "m_namespace != nullptr");
            if (name->get_namespace() != name_space) return nullptr;
            const auto found = netlist->m_name_to_atom.find(name);
            if (found == netlist->m_name_to_atom.end()) return nullptr;
            CDB_ATOM_NODE* const atom = found->second;
            if (style == CDB_TRAVERSE::LOCAL && atom->is_virtual()) return nullptr;
            return atom;
        }

        // The name's nearest ancestor (or the name itself) of this netlist's
        // namespace is an atom here; a deeper name lies inside that atom's
        // child netlist.
        const HDB_INSTANCE_NAME* ancestor = name;
        while (ancestor != nullptr) {
            CDB_ATOM_CHECK(ancestor->get_namespace() != nullptr, "m_namespace != nullptr");
            if (ancestor->get_namespace() == name_space) break;
            ancestor = ancestor->get_parent_iname(true);
        }
        if (ancestor == nullptr) return nullptr;
        CDB_ATOM_NODE* const atom = netlist->get_atom(ancestor, CDB_TRAVERSE::LOCAL);
        if (atom == nullptr) return nullptr;
        if (ancestor == name) return atom;
        if (!atom->is_box()) return nullptr;
        const CDB_ATOM_BLACKBOX* const bb = atom->cast_to_blackbox();
        if (bb == nullptr) return nullptr;
        netlist = bb->get_child_netlist();
        if (netlist == nullptr) return nullptr;
    }
}

CDB_ATOM_NODE* CDB_ATOM_NETLIST::get_boundary_port(const std::string& port_name) const {
    cache_names();
    const auto found = m_boundary_port_names.find(port_name);
    return found != m_boundary_port_names.end() ? found->second : nullptr;
}

// ---------------------------------------------------------------- namespace cache
void CDB_ATOM_NETLIST::cache_namespace_to_atom_netlist_map() {
    const CACHE_LOCK lock(m_cache_mutex);
    if (!m_namespace_to_netlist.empty()) return;
    const GEN_PROFILE_BIN_SCOPE bin("CDB_ATOM", "CDB_ATOM_NETLIST::cache_namespace_to_atom_netlist_map");
    // Built aside and moved in at the end: a failed build leaves the cache
    // empty, so the next caller builds again.
    std::map<std::string, CDB_ATOM_NETLIST*> cache;
    std::deque<CDB_ATOM_NETLIST*> pending{this};
    while (!pending.empty()) {
        CDB_ATOM_NETLIST* const netlist = pending.front();
        pending.pop_front();
        const HDB_NAMESPACE* const name_space = netlist->get_namespace();
        const HDB_INSTANCE_NAME* const root = name_space->get_root();
        cache[root != nullptr ? root->get_short_hpath(HDB_HPATH_FORMAT_SHORT) : std::string()] = netlist;
        for (CDB_ATOM_NODE* const node : netlist->m_blackboxes) {
            CDB_ATOM_BLACKBOX* const bb = node != nullptr ? node->cast_to_blackbox() : nullptr;
            CDB_ATOM_CHECK(bb, "bb");
            if (CDB_ATOM_NETLIST* const child = bb->get_child_netlist()) pending.push_back(child);
        }
    }
    m_namespace_to_netlist = std::move(cache);
}

// ---------------------------------------------------------------- unit-name map
void CDB_ATOM_NETLIST::build_atom_name_map(ATOM_NAME_MAP* names) const {
    CDB_ATOM_CHECK(names, "names");
    names->clear();
    for (CDB_ATOM_NODE* const atom : m_node_list) {
        CDB_ATOM_CHECK(atom != nullptr, "atom != 0");
        const HDB_INSTANCE_NAME* const name = atom->get_instance_name();
        // An atom without a name has no unit name to be found by.
        if (name != nullptr) names->try_emplace(unit_name_of(name), atom);
    }
}

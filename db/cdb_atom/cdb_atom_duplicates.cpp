// Duplicate output terminals from the created-from records (see
// cdb_atom_duplicates.h).
#include "db/cdb_atom/cdb_atom_duplicates.h"

#include <map>
#include <set>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "db/cdb_atom/cdb_atom_check.h"
#include "db/cdb_atom/cdb_atom_netlist.h"
#include "db/cdb_atom/cdb_atom_settings.h"
#include "db/cdb_atom/cdb_atom_utils.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "ktl/ktl_hash_lite_sys.h"
#include "platform/cfg/cfg.h"
#include "platform/gen/gen_profile_bins.h"
#include "platform/hdb/hdb_instance_name.h"
#include "platform/hdb/hdb_name_mgr.h"
#include "platform/hdb/hdb_namespace.h"

// Turns a netlist's created-from records, pairs of instance-name paths, into pairs of output
// terminals. The public method picks one of two routes by naming mode. In simple-name mode a
// helper resolves each path to an instance-name pointer, collects the matching terminals and pairs
// them by path. Otherwise paths become name ids, with made-up ids for paths that no longer
// resolve, and the pairing runs on integers. Both routes finish walking the atoms before they pair
// anything, because a source terminal may be met after its duplicate.
#define CDB_ATOM_SOURCE_UNIT "db/cdb_atom/cdb_atom_netlist"

namespace {

// The debug setting, read once per process for each implementation.
bool name_id_debug_enabled() {
    static const bool on = cfg_is_on("cdb_atom_created_from_debug", false);
    return on;
}
bool instance_name_debug_enabled() {
    static const bool on = cfg_is_on("cdb_atom_created_from_debug", false);
    return on;
}

// Implementation by instance-name pointers (simple-name mode): resolves the
// records of `created_from` below `name_space` and searches `netlist` with
// every netlist below it; appends to `dups`.
void build_list_of_duplicate_oterms_khd(CDB_ATOM_NETLIST& netlist,
                                        const CDB_ATOM_NETLIST::CREATED_FROM_MAP& created_from,
                                        const HDB_NAMESPACE* name_space, CDB_ATOM_DUPLICATE_OTERM_PAIRS& dups,
                                        bool follow_chains) {
    const bool debug = instance_name_debug_enabled();
    msg_vdebug_impl(MSG_D_LEVEL_2, "build_list_of_duplicate_oterms_khd(): %d entries in created_from_map",
                    static_cast<int>(created_from.size()));
    // Returning here first means a netlist without records needs no namespace, so the check below
    // applies only when there is something to resolve.
    if (created_from.empty()) return;

    CDB_ATOM_CHECK(name_space != nullptr, "m_namespace != nullptr");
    // The setting that makes the caller visit every netlist also widens the search from the design
    // root to the root of the namespace.
    const HDB_INSTANCE_NAME* const search_root =
        cdb_atom_multi_netlist_duplicate_nodes_enabled() ? name_space->get_root() : name_space->get_design_root(false);
    // A namespace cut off from the design has no root to search below.
    CDB_ATOM_CHECK(search_root != nullptr, "root_iname");

    // The values point at the strings inside created_from rather than at copies, so that map must
    // not change until the pairing at the end is done.
    std::map<HDB_INSTANCE_NAME*, const std::string*> dup_names;
    std::map<HDB_INSTANCE_NAME*, const std::string*> orig_names;
    for (const auto& [dup_path, orig_path] : created_from) {
        HDB_INSTANCE_NAME* const dup_iname = search_root->find_in_descendants(dup_path, false, HDB_SCOPE_HIERARCHY);
        HDB_INSTANCE_NAME* const orig_iname = search_root->find_in_descendants(orig_path, false, HDB_SCOPE_HIERARCHY);
        if (debug) {
            msg_vdebug_impl(MSG_D_LEVEL_2, "cfm: Found pair:");
            msg_vdebug_impl(MSG_D_LEVEL_2, "   dup %p: %s", static_cast<void*>(dup_iname), dup_path.c_str());
            msg_vdebug_impl(MSG_D_LEVEL_2, "   org %p: %s", static_cast<void*>(orig_iname), orig_path.c_str());
        }
        // Both names of a record must still exist in this mode. The id route instead accepts a
        // path that is gone and gives it an id of its own.
        CDB_ATOM_CHECK(dup_iname != nullptr, "dup_iname != nullptr");
        CDB_ATOM_CHECK(orig_iname != nullptr, "orig_iname != nullptr");
        dup_names[dup_iname] = &dup_path;
        orig_names[orig_iname] = &orig_path;
    }

    std::vector<std::pair<CDB_ATOM_OTERM*, const std::string*>> found_dups;
    // Keyed by path and not by name pointer, because the chain walk below moves from path to path
    // and needs the terminal of wherever it stops.
    std::map<std::string, CDB_ATOM_OTERM*> orig_oterms;
    CDB_ATOM_UTILS::for_each_atom(netlist, [&](CDB_ATOM_NODE& atom) {
        for (CDB_ATOM_OTERM* const oterm : atom.oterms()) {
            HDB_INSTANCE_NAME* const name = oterm->get_instance_name();
            if (name == nullptr) continue;
            // The two lookups are independent on purpose: with records A from B and B from C, the
            // terminal named B is a duplicate and also the source of A, so it must be entered in
            // both collections.
            if (const auto it = dup_names.find(name); it != dup_names.end()) {
                found_dups.emplace_back(oterm, it->second);
                if (debug) {
                    msg_vdebug_impl(MSG_D_LEVEL_2, "cfm: Found dup oterm %p (%s)", static_cast<void*>(oterm),
                                    it->second->c_str());
                }
            }
            if (const auto it = orig_names.find(name); it != orig_names.end()) {
                // If several terminals carry the same source name, the last one met is kept; the
                // id route keeps the first.
                orig_oterms[*it->second] = oterm;
                if (debug) {
                    msg_vdebug_impl(MSG_D_LEVEL_2, "cfm: Found org oterm %p (%s)", static_cast<void*>(oterm),
                                    it->second->c_str());
                }
            }
        }
    });

    for (const auto& [oterm, dup_path] : found_dups) {
        const auto dup_it = created_from.find(*dup_path);
        CDB_ATOM_CHECK(dup_it != created_from.end(), "dup_it != created_from.end()");
        const std::string* orig = &dup_it->second;
        if (debug) {
            msg_vdebug_impl(MSG_D_LEVEL_2, "cfm: Dup oterm %p (%s) has org %s", static_cast<void*>(oterm),
                            dup_path->c_str(), orig->c_str());
        }
        if (follow_chains) {
            // Records may run in a circle: the walk stops before a path it
            // has already met, pairing the duplicate with the last new one.
            std::unordered_set<std::string> met{*dup_path, *orig};
            // Each step looks up the current source as a duplicate in its own right. With A from
            // B, B from C and C from B, the walk for A starts at B, moves to C, then finds B
            // already met and stops, so A pairs with C.
            for (auto next = created_from.find(*orig); next != created_from.end(); next = created_from.find(*orig)) {
                if (!met.insert(next->second).second) break;
                orig = &next->second;
                if (debug) msg_vdebug_impl(MSG_D_LEVEL_2, "   Short circuiting to %s", orig->c_str());
            }
        }
        // The path is always the source side of some record, but a terminal with that name need
        // not have been met. Indexing then creates a null entry, and the duplicate is paired with
        // null.
        CDB_ATOM_OTERM* const source = orig_oterms[*orig];
        if (debug) msg_vdebug_impl(MSG_D_LEVEL_2, "   Org oterm: %p", static_cast<void*>(source));
        dups.emplace_back(oterm, source);
    }
}

// The id of the name at `path` below `root`; a path the design no longer
// holds gets a fresh id above every id in use (the same one for every record
// that names it), so chains through deleted objects still connect.
unsigned resolve_name_id(const HDB_NAME_MGR& mgr, const HDB_INSTANCE_NAME& root, const std::string& path,
                         KTL_HASH_LITE<std::string, unsigned int>& deleted_name_hash, unsigned& next_id,
                         const char* not_found_format) {
    if (const HDB_INSTANCE_NAME* const name = root.find_in_descendants(path, false, HDB_SCOPE_HIERARCHY)) {
        return mgr.get_iname_id(name);
    }
    // The counter advances only for a path not seen before. If it stands at 100 and the records
    // are X from Y and Y from Z, all deleted, X gets 100, Y 101 and Z 102; the second record finds
    // Y's 101 again, which keeps the chain joined.
    if (!deleted_name_hash.contains(path)) deleted_name_hash.insert_impl(path, next_id++);
    const auto name_hash_iter = deleted_name_hash.find(path);
    CDB_ATOM_CHECK(name_hash_iter != deleted_name_hash.end(), "name_hash_iter != deleted_name_hash.end()");
    const unsigned id = name_hash_iter->second;
    if (name_id_debug_enabled()) msg_vdebug_impl(MSG_D_LEVEL_2, not_found_format, path.c_str(), static_cast<int>(id));
    return id;
}

}  // namespace

void CDB_ATOM_NETLIST::build_list_of_duplicate_oterms(CDB_ATOM_DUPLICATE_OTERM_PAIRS* dups, bool follow_chains) {
    CDB_ATOM_CHECK(dups != nullptr, "dups");

    if (hdb_is_simple_name_mode()) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "Calling KHD version of build_list_of_duplicate_oterms");
        const GEN_PROFILE_BIN_SCOPE bin("CDB_ATOM", "CDB_ATOM_NETLIST::build_list_of_duplicate_oterms_khd");
        dups->clear();
        if (!cdb_atom_multi_netlist_duplicate_nodes_enabled()) {
            build_list_of_duplicate_oterms_khd(*this, m_created_from_map, m_namespace, *dups, follow_chains);
        } else {
            cache_namespace_to_atom_netlist_map();
            for (const auto& [root_path, netlist] : m_namespace_to_netlist) {
                build_list_of_duplicate_oterms_khd(*netlist, netlist->m_created_from_map, netlist->m_namespace, *dups,
                                                   follow_chains);
            }
        }
        return;
    }

    const GEN_PROFILE_BIN_SCOPE bin("CDB_ATOM", "CDB_ATOM_NETLIST::build_list_of_duplicate_oterms");
    if (m_created_from_map.empty()) return;
    const bool debug = name_id_debug_enabled();
    if (debug) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "build_list_of_duplicate_oterms(): %d entries in created_from_map",
                        static_cast<int>(m_created_from_map.size()));
    }

    const HDB_NAME_MGR* const hdb_mgr = hdb_get_current_name_mgr();
    CDB_ATOM_CHECK(hdb_mgr != nullptr, "hdb_mgr");
    const HDB_NAMESPACE* const cap = hdb_mgr->get_cap_namespace();
    CDB_ATOM_CHECK(cap != nullptr, "cap");
    const HDB_INSTANCE_NAME* const root_iname = cap->get_rooted_at();
    CDB_ATOM_CHECK(root_iname != nullptr, "root_iname");
    unsigned next_id = hdb_mgr->get_next_iname_id();

    // The maps start at ktl_hash_lite_get_next_prime(60) buckets.
    // Duplicate name id -> source name id; the first record of an id wins.
    KTL_HASH_LITE<unsigned int, unsigned int> src_map;
    KTL_HASH_LITE<std::string, unsigned int> deleted_name_hash;
    for (const auto& [dup_path, src_path] : m_created_from_map) {
        const unsigned dst_iname_id = resolve_name_id(*hdb_mgr, *root_iname, dup_path, deleted_name_hash, next_id,
                                                      "dst name %s not found, assigning id %d");
        // Zero must not enter the map, because the terminal walk below treats it as the mark of an
        // unnamed terminal.
        CDB_ATOM_CHECK(dst_iname_id != 0, "dst_iname_id != 0");
        const unsigned src_iname_id = resolve_name_id(*hdb_mgr, *root_iname, src_path, deleted_name_hash, next_id,
                                                      "src name %s not found, assigning id %d");
        CDB_ATOM_CHECK(src_iname_id != 0, "src_iname_id != 0");
        // Dropping a record whose two paths resolve to the same id keeps self-references out of
        // the map, which the check in the chain walk relies on.
        if (dst_iname_id != src_iname_id && !src_map.contains(dst_iname_id)) {
            src_map.insert_impl(dst_iname_id, src_iname_id);
        }
    }
    if (src_map.empty()) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "No entries in CFM resolve to names in the design!");
        return;
    }

    // Name id -> the first output terminal met with it.
    KTL_HASH_LITE<unsigned int, CDB_ATOM_OTERM*> oterm_map;
    // Duplicates are only noted during the walk, since oterm_map is complete only after the last
    // atom has been visited.
    std::vector<CDB_ATOM_OTERM*> dup_oterms;
    std::vector<unsigned> chain;
    std::unordered_set<unsigned> met;
    for (CDB_ATOM_NODE* const atom : m_node_list) {
        if (atom == nullptr) continue;
        for (CDB_ATOM_OTERM* const oterm : atom->oterms()) {
            const unsigned oterm_name_id = oterm->get_instance_name_id();
            if (oterm_name_id == 0) continue;
            // Done before the duplicate test, because a duplicate may itself be the source of
            // another terminal and must be findable as one.
            if (!oterm_map.contains(oterm_name_id)) oterm_map.insert_impl(oterm_name_id, oterm);
            const auto dup_it = src_map.find(oterm_name_id);
            if (dup_it == src_map.end()) continue;
            if (follow_chains) {
                const unsigned src = dup_it->second;
                CDB_ATOM_CHECK(src != oterm_name_id, "src != oterm_name_id");
                // Follow the records to the first id that is not a duplicate;
                // records may run in a circle, so the walk stops before an id
                // it has already met, at the last new one.
                chain.assign(1, oterm_name_id);
                met.clear();
                met.insert(oterm_name_id);
                met.insert(src);
                unsigned end = src;
                for (auto it = src_map.find(end); it != src_map.end(); it = src_map.find(end)) {
                    // With 5 from 6, 6 from 7 and 7 from 5, the walk for 5 starts with 5 and 6
                    // met, takes 7 as new, then sees 5 again and stops with end at 7.
                    if (!met.insert(it->second).second) break;
                    end = it->second;
                    chain.push_back(end);
                }
                // Every duplicate on the way now leads straight to the end
                // (never to itself).
                for (const unsigned id : chain) {
                    // In a circle the end has a record of its own. Redirecting that one would make
                    // it point to itself and trip the check above when its terminal is reached.
                    if (id == end) continue;
                    // The rewritten record carries the result out of this loop: the pairing below
                    // does a single lookup per duplicate and follows no chain itself.
                    if (const auto it = src_map.find(id); it != src_map.end()) it->second = end;
                }
            }
            dup_oterms.push_back(oterm);
        }
    }

    dups->clear();
    // Pairs come out in the reverse of the order in which the duplicates were met, whereas the
    // simple-name route keeps the walk order.
    for (auto it = dup_oterms.rbegin(); it != dup_oterms.rend(); ++it) {
        CDB_ATOM_OTERM* const oterm = *it;
        const unsigned oterm_name_id = oterm->get_instance_name_id();
        CDB_ATOM_CHECK(oterm_name_id > 0, "oterm_name_id > 0");
        const auto cfm_iter = src_map.find(oterm_name_id);
        const auto end_cfm_iter = src_map.end();
        CDB_ATOM_CHECK(cfm_iter != end_cfm_iter, "cfm_iter != end_cfm_iter");
        const unsigned original_name_id = cfm_iter->second;
        CDB_ATOM_CHECK(original_name_id > 0, "original_name_id > 0");
        const auto source_it = oterm_map.find(original_name_id);
        // An id made up for a deleted path matches no terminal, and neither does a name whose
        // terminal lies outside this netlist's own node list; both give a null source.
        dups->emplace_back(oterm, source_it != oterm_map.end() ? source_it->second : nullptr);
    }
}

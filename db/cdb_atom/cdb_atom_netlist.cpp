// The netlist container: the atom set and its changes, ownership, the id
// map, teardown, flags over all atoms, model and regions, the netlist
// notifier's holder, and re-initialisation after reading from storage.
#include "db/cdb_atom/cdb_atom_netlist.h"

#include <algorithm>
#include <vector>

#include "db/cdb_atom/cdb_atom_blackbox.h"
#include "db/cdb_atom/cdb_atom_check.h"
#include "db/cdb_atom/cdb_atom_constraints.h"
#include "db/cdb_atom/cdb_atom_hier.h"
#include "db/cdb_atom/cdb_atom_netlist_synth_info.h"
#include "db/cdb_atom/cdb_atom_notifier.h"
#include "db/cdb_atom/cdb_atom_settings.h"
#include "db/cdb_atom/cdb_atom_synth_data.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "dni/dtrait/dtrait_enable.h"
#include "ktl/ktl_dense_hash_set.h"
#include "ktl/ktl_hash_lite_sys.h"
#include "platform/cfg/cfg.h"
#include "platform/dev/cdb_atom_definitions.h"
#include "platform/gen/gen_dyn_flag.h"
#include "platform/gen/gen_profile_bins.h"
#include "platform/gen/ktl_sizing.h"
#include "platform/hdb/hdb_instance_name.h"
#include "platform/hdb/hdb_namespace.h"
#include "platform/kpt/kpt_transformation_manager.h"
#include "platform/mem/mem_initializer.h"
#include "platform/pdb/kdb_model.h"
#include "platform/thr/thr.h"

// Keeps a list of atoms with counters, a list of blackboxes and, while the netlist owns its atoms,
// a map from atom id to list position. Adding and removing check first, publish a PRE event,
// update these records and publish a POST event. Netlists linked below a blackbox share one map
// with the parent, so an id is unique in the whole hierarchy; linking merges the entries and
// unlinking splits them off. A netlist that does not own its atoms is a plain list without a map.
// After reading from storage the map, virtual flags and next free id are rebuilt.
#define CDB_ATOM_SOURCE_UNIT "db/cdb_atom/cdb_atom_netlist"

// The unit of the inline checks of the netlist (read-only, namespace).
#define CDB_ATOM_SYS_UNIT "h/cdb_atom_netlist_sys"

// ---------------------------------------------------------------- load-time set-up
namespace {

MEM_INITIALIZER s_mem_initializer("CDB_ATOM");

// Read when the library is loaded, whereas the two settings below are read at their first use. In
// both cases a later change of the configuration has no effect.
const bool s_cdb_enable_multi_netlist_duplicate_nodes = cfg_is_on("cdb_enable_multi_netlist_duplicate_nodes", true);

// The netlist notifier, created on first use and deleted at exit.
CDB_ATOM_NETLIST_NOTIFIER* s_notifier = nullptr;
// The destructor of the static object runs at exit. Resetting the pointer matters because a
// netlist destroyed even later still publishes, and get_notifier then makes a new notifier instead
// of using a deleted one.
struct NOTIFIER_OWNER {
    ~NOTIFIER_OWNER() {
        delete s_notifier;
        s_notifier = nullptr;
    }
} s_notifier_owner;

bool check_gnd_delete_enabled() {
    static const bool enabled = cfg_is_on("cdb_atom_check_gnd_delete", false);
    return enabled;
}

bool sanity_check_enabled() {
    static const bool enabled = cfg_is_on("cdb_enable_atom_netlist_sanity_check", false);
    return enabled;
}

// Goes through get_notifier, so an event published before anyone has registered creates the
// notifier rather than meeting a null pointer.
template <typename EVENT, typename... ARGS>
void publish(ARGS&&... args) {
    CDB_ATOM_NETLIST::get_notifier().publish<EVENT>(std::forward<ARGS>(args)...);
}

}  // namespace

bool cdb_atom_multi_netlist_duplicate_nodes_enabled() { return s_cdb_enable_multi_netlist_duplicate_nodes; }

CDB_ATOM_NETLIST_NOTIFIER& CDB_ATOM_NETLIST::get_notifier() {
    if (s_notifier == nullptr) s_notifier = new CDB_ATOM_NETLIST_NOTIFIER();
    return *s_notifier;
}

// ---------------------------------------------------------------- construction and teardown
CDB_ATOM_NETLIST::CDB_ATOM_NETLIST()
    : m_cache_mutex(thr_mutex_create()),
      m_id_atom_map(std::make_shared<ID_ATOM_MAP>()),
      m_own_all_nodes(true),
      m_modified_by_ace(false),
      m_uses_latch_info(false),
      m_in_verification_mode(false),
      m_eco_skip_vpr(false) {
    // Comes after all members are set, so observers receive an empty, owning netlist whose id map
    // already exists.
    publish<CDB_ATOM_NETLIST_OBS::NETLIST_CREATED>(*this);
}

// The order of the teardown matters. Observers are told while everything is intact, links to other
// netlists are cut while the atoms still know their netlist, constraints and traits go while the
// atoms still exist, and only then are the atoms deleted. A netlist that does not own its atoms
// skips all of the atom work.
CDB_ATOM_NETLIST::~CDB_ATOM_NETLIST() {
    publish<CDB_ATOM_NETLIST_OBS::NETLIST_DELETED>(*this);
    sanity_check(0);
    // A netlist under a blackbox is detached first.
    if (m_parent_blackbox != nullptr) m_parent_blackbox->set_child_netlist(nullptr);
    // Detaching must have cleared the back pointer by now. That happens in set_parent_blackbox,
    // which at the same time gives this netlist a map separate from the parent's.
    CDB_ATOM_CHECK(!m_parent_blackbox, "!m_parent_blackbox");
    CDB_ATOM_CHECK(m_own_all_nodes == (m_id_atom_map.get() != nullptr),
                   "m_own_all_nodes == (m_id_atom_map.get() != nullptr)");

    if (m_own_all_nodes) {
        CDB_ATOM_CONSTRAINT_TOOLS store(*CDB_CONSTRAINTS_MGR::get(this));
        // Objects whose trait flag is clear hold no trait values, so only
        // the flagged ones go to the bulk removal; the counts are of all.
        std::vector<CDB_ATOM_ITERM*> iterms;
        std::vector<CDB_ATOM_OTERM*> oterms;
        std::size_t num_iterms = 0;
        std::size_t num_oterms = 0;
        for (CDB_ATOM_NODE* const node : m_node_list) {
            CDB_ATOM_CHECK(node->get_parent_netlist() == this, "node->get_parent_netlist() == this");
            if (node->is_box()) {
                CDB_ATOM_BLACKBOX* const bb = node->cast_to_blackbox();
                CDB_ATOM_CHECK(bb != nullptr, "bb");
                // The child netlist survives; it is only unlinked.
                if (bb->get_child_netlist() != nullptr) bb->set_child_netlist(nullptr);
            }
            for (CDB_ATOM_ITERM* const iterm : node->iterms()) {
                ++num_iterms;
                if (iterm->has_trait_flag()) iterms.push_back(iterm);
            }
            for (CDB_ATOM_OTERM* const oterm : node->oterms()) {
                ++num_oterms;
                if (oterm->has_trait_flag()) oterms.push_back(oterm);
            }
            // Must follow the unlinking of the child, because set_parent_blackbox reads the
            // blackbox's parent netlist. The atom's map entry is left in place, since the whole
            // map is dropped at the end.
            node->set_parent_netlist(nullptr);
            // The constraints have to forget the atom and its terminals before the deletes below,
            // or they would keep targets that no longer exist. Here the netlist removes the
            // targets itself, while destroy_node demands that this was done beforehand.
            store.delete_target_from_all_constraints(CDB_CONSTRAINT_TARGET(static_cast<const CDB_ATOM_NODE*>(node)));
            for (const CDB_ATOM_ITERM* const iterm : node->citerms()) {
                store.delete_target_from_all_constraints(CDB_CONSTRAINT_TARGET(iterm));
            }
            for (const CDB_ATOM_OTERM* const oterm : node->coterms()) {
                store.delete_target_from_all_constraints(CDB_CONSTRAINT_TARGET(oterm));
            }
        }

        {
            GEN_PROFILE_BINS::open_with_tag("CDB_ATOM", "CDB_ATOM_NETLIST::bulk_destroy_trait_values", 0x7FFFFFFF);
            msg_vdebug_impl(MSG_D_LEVEL_2, "Perform bulk traits destruction of %lu atoms",
                            static_cast<unsigned long>(m_node_list.size()));
            std::vector<CDB_ATOM_NODE*> atoms;
            for (CDB_ATOM_NODE* const node : m_node_list) {
                if (node == nullptr) continue;
                node->check_is_modifiable_or_die();
                if (node->has_trait_flag()) atoms.push_back(node);
            }
            // Trait values are removed in one call per kind, while the objects they belong to
            // still exist. The vectors hold only plain pointers, so they are of no use after the
            // deletes.
            std::size_t destroyed = CDB_ATOM_NODE::bulk_reset_trait_values(atoms);
            msg_vdebug_impl(MSG_D_LEVEL_2, "Perform bulk traits destruction of %lu iterms",
                            static_cast<unsigned long>(num_iterms));
            destroyed += CDB_ATOM_ITERM::bulk_reset_trait_values(iterms);
            msg_vdebug_impl(MSG_D_LEVEL_2, "Perform bulk traits destruction of %lu oterms",
                            static_cast<unsigned long>(num_oterms));
            destroyed += CDB_ATOM_OTERM::bulk_reset_trait_values(oterms);
            msg_vdebug_impl(MSG_D_LEVEL_2, "Destroyed %llu trait values", static_cast<unsigned long long>(destroyed));
            GEN_PROFILE_BINS::close("CDB_ATOM_NETLIST::bulk_destroy_trait_values");
        }

        // Iterates by reference so that each slot becomes null as soon as its atom is gone and the
        // list never holds a pointer to a deleted atom while the rest are destroyed.
        for (CDB_ATOM_NODE*& node : m_node_list) {
            delete node;
            node = nullptr;
        }
    }

    // For a netlist that does not own its atoms this drops only the list entries; the atoms live
    // on.
    m_node_list.clear();
    m_created_from_map.clear();
    m_num_atoms = 0;
    m_num_non_virtual_atoms = 0;
    delete m_synth_info;
    m_synth_info = nullptr;
    // The transformation manager lives as long as the netlist.
    delete m_transformation_manager;
    m_transformation_manager = nullptr;

    // The mode flag decides whether the four register vectors are freed, so it must still have the
    // value it had when they were made.
    if (m_in_verification_mode) {
        delete m_inverted_register_vec;
        delete m_stuck_at_register_vec;
        delete m_merged_register_vec;
        delete m_duplicated_register_vec;
        m_inverted_register_vec = nullptr;
        m_stuck_at_register_vec = nullptr;
        m_merged_register_vec = nullptr;
        m_duplicated_register_vec = nullptr;
    }

    // Children are unlinked and this netlist is detached, so nobody else may hold the map. A count
    // of 2 would mean that another netlist still takes part in this hierarchy. Without ownership
    // there is no map and the check passes.
    CDB_ATOM_CHECK(!m_id_atom_map || m_id_atom_map.use_count() == 1,
                   "!m_id_atom_map || m_id_atom_map.use_count() == 1");
    m_id_atom_map.reset();
    thr_mutex_destroy(m_cache_mutex);
}

// ---------------------------------------------------------------- configurable object
// serialize, pdb_thunk_info: cdb_atom_netlist_pdb.cpp.

// ---------------------------------------------------------------- guards
void CDB_ATOM_NETLIST::check_modifiable_or_die() const {
    if (!is_modifiable()) [[unlikely]] {
        MSG_INTERNAL_ERROR::report("CDB_ATOM_NETLIST model is read-only.", CDB_ATOM_MODULE_TAG, CDB_ATOM_SYS_UNIT,
                                   __LINE__);
    }
}

// A netlist without a model counts as modifiable, so it can be built before a model is set.
// Afterwards the model is asked at every call, so its state may change over time.
bool CDB_ATOM_NETLIST::is_modifiable() const { return m_kdb_model == nullptr || !m_kdb_model->is_read_only(); }

// Does nothing unless the setting is on and the atom is the one that m_gnd_oterm belongs to.
// Callers run it before the PRE event, so a refused removal is not announced. Teardown of the
// whole netlist does not pass through here.
void CDB_ATOM_NETLIST::check_gnd_delete(const CDB_ATOM_NODE* node) const {
    if (!check_gnd_delete_enabled() || m_gnd_oterm == nullptr || m_gnd_oterm->get_my_node() != node) return;
    const HDB_INSTANCE_NAME* const name = node->get_instance_name();
    const std::string path = name != nullptr ? name->get_short_hpath(HDB_HPATH_FORMAT_SHORT) : std::string();
    CDB_ATOM_FAIL(ZOLTRA::fmt_sprintf("Netlist GND '%s' cannot be deleted.", path.c_str()));
}

// Callers run this after list and counters are updated and before the POST event, so an observer
// of that event already finds the status at 0. Without synthesis information there is nothing to
// reset.
void CDB_ATOM_NETLIST::note_atom_set_changed() {
    if (m_synth_info != nullptr) m_synth_info->set_atom_set_status(0);
}

// ---------------------------------------------------------------- atom set
void CDB_ATOM_NETLIST::check_add_preconditions(const CDB_ATOM_NODE* node, bool skip_name_check,
                                               const CDB_ATOM_NETLIST* leaving) const {
    // Only checks and changes nothing. `leaving` is the netlist that still holds the atom when
    // move_node asks in advance; null means that the atom must already be free.
    check_modifiable_or_die();
    CDB_ATOM_CHECK(node != nullptr, "node != 0");
    // A netlist that does not own its atoms has no parent links and no id map to protect, so the
    // remaining rules do not apply and an atom may be listed in several such netlists.
    if (!m_own_all_nodes) return;
    if (leaving == nullptr) {
        CDB_ATOM_CHECK(node->get_parent_netlist() == nullptr, "node->get_parent_netlist() == nullptr");
    }
    // An atom with name id 0 needs no namespace. Any other id must resolve in the namespace of
    // this netlist, not in that of the netlist the atom comes from.
    if (!skip_name_check && node->get_instance_name_id() != 0) {
        if (m_namespace == nullptr) {
            MSG_INTERNAL_ERROR::report("m_namespace != nullptr", CDB_ATOM_MODULE_TAG, CDB_ATOM_SYS_UNIT, __LINE__);
        }
        CDB_ATOM_CHECK(m_namespace->get_instance_name(node->get_instance_name_id()) != nullptr,
                       "get_namespace()->get_instance_name(node->get_instance_name_id())");
    }
    CDB_ATOM_CHECK(!node->has_invalid_id(), "!node->has_invalid_id()");
    // An atom leaving a netlist of the same hierarchy takes its entry along.
    const bool entry_leaves_with_atom = leaving != nullptr && leaving->m_id_atom_map == m_id_atom_map;
    if (!entry_leaves_with_atom) {
        // When atom 7 moves from a child netlist to its parent, the shared map holds 7 now, but
        // the removal erases it before add_node inserts it again. Between separate hierarchies an
        // entry 7 found here belongs to another atom, so the move is refused.
        CDB_ATOM_CHECK(!m_id_atom_map->contains(node->get_id()), "!atom_id_is_already_in_map");
    }
}

void CDB_ATOM_NETLIST::add_node(CDB_ATOM_NODE* node, bool skip_name_check) {
    // Every check runs before anything changes, so a refused atom leaves the
    // netlist as it was.
    check_add_preconditions(node, skip_name_check, nullptr);
    // At this point the atom is not yet in the list, the counters or the map. At the POST event it
    // is in all of them.
    publish<CDB_ATOM_NETLIST_OBS::PRE_NODE_ADDED>(*this, *node);
    m_node_list.push_back(node);
    if (!node->is_virtual()) ++m_num_non_virtual_atoms;
    ++m_num_atoms;
    if (m_own_all_nodes) {
        node->set_parent_netlist(this);
        // The atom was just appended, so the last position is its own. Keeping positions in the
        // map relies on a list whose iterators stay valid while other atoms come and go.
        insert_into_id_atom_map(std::prev(m_node_list.end()));
    }
    // The cached name maps do not know the new atom. Only the flag is dropped here, which marks
    // them as stale.
    if (m_names_cached) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "Invalidating netlist name maps");
        m_names_cached = false;
    }
    if (node->is_box()) m_blackboxes.push_back(node);
    note_atom_set_changed();
    publish<CDB_ATOM_NETLIST_OBS::POST_NODE_ADDED>(*this, *node);
}

// Takes the atom out of the ownership records but leaves it in m_node_list. The caller must erase
// the list entry afterwards, not before, because the map entry is checked against the position and
// the atom is read through it.
void CDB_ATOM_NETLIST::release_owned_atom(NODE_LIST_ITERATOR pos) {
    CDB_ATOM_NODE* const node = *pos;
    CDB_ATOM_CHECK(m_own_all_nodes, "m_own_all_nodes");
    // The child netlist is unlinked while the blackbox is still in this
    // netlist: unlinking takes the child's ids back out of this netlist's
    // hierarchy, which needs the blackbox's parent netlist.
    if (node->is_box()) {
        CDB_ATOM_BLACKBOX* const bb = node->cast_to_blackbox();
        CDB_ATOM_CHECK(bb != nullptr, "bb");
        if (bb->get_child_netlist() != nullptr) bb->set_child_netlist(nullptr);
    }
    erase_from_id_atom_map(pos);
    node->set_parent_netlist(nullptr);
}

// Links this netlist and everything below it to a blackbox, or unlinks it when given null. A
// parent with 10 atoms and a subtree with 4 share a map of 14 entries once linked, and have maps
// of 10 and 4 again once unlinked. Going straight from one blackbox to another is refused; the
// netlist must be unlinked in between.
void CDB_ATOM_NETLIST::set_parent_blackbox(CDB_ATOM_BLACKBOX* parent) {
    sanity_check(0);
    if (parent != nullptr) {
        // The blackbox must already point at this netlist, so its side of the link has to be set
        // before this call.
        CDB_ATOM_CHECK(parent->get_child_netlist() == this, "parent->get_child_netlist() == this");
    }
    // Repeating the current state does nothing, which includes unlinking a netlist that has no
    // blackbox.
    if (parent == m_parent_blackbox) return;

    // The netlists below this one, depth first in list order (a child where
    // its blackbox is met), with the number of non-null atoms of this
    // netlist and of them. `check_child` checks each child netlist met.
    const auto collect_subtree = [](CDB_ATOM_NETLIST* root, std::vector<CDB_ATOM_NETLIST*>* below,
                                    const auto& check_child) {
        std::size_t non_null_atoms = 0;
        // A lambda cannot name itself, so it receives itself as an argument in order to recurse.
        // The root is counted but not put into `below`.
        const auto walk = [&](const auto& self, CDB_ATOM_NETLIST* netlist) -> void {
            for (CDB_ATOM_NODE* const node : netlist->m_node_list) {
                if (node == nullptr) continue;
                ++non_null_atoms;
                if (!node->is_box()) continue;
                CDB_ATOM_BLACKBOX* const bbox = node->cast_to_blackbox();
                CDB_ATOM_CHECK(bbox, "bbox");
                CDB_ATOM_NETLIST* const child_netlist = bbox->get_child_netlist();
                if (child_netlist == nullptr) continue;
                below->push_back(child_netlist);
                self(self, child_netlist);
                // Runs after the descent, so when several netlists break the rule, the deepest one
                // on the path is reported first.
                check_child(child_netlist);
            }
        };
        walk(walk, root);
        return non_null_atoms;
    };

    if (m_parent_blackbox != nullptr) {
        // Unlinking: the subtree takes its atoms' entries out of the
        // hierarchy's shared map into a map of its own.
        CDB_ATOM_CHECK(!parent, "!parent");
        CDB_ATOM_CHECK(m_own_all_nodes, "m_own_all_nodes");
        CDB_ATOM_NETLIST* const parent_netlist = m_parent_blackbox->get_parent_netlist();
        CDB_ATOM_CHECK(parent_netlist, "parent_netlist");
        CDB_ATOM_CHECK(parent_netlist->m_own_all_nodes, "parent_netlist->m_own_all_nodes");
        CDB_ATOM_CHECK(parent_netlist->m_id_atom_map == m_id_atom_map,
                       "parent_netlist->m_id_atom_map == m_id_atom_map");

        // Every check runs before an entry moves, so a refused split leaves
        // the hierarchy as it was.
        std::vector<CDB_ATOM_NETLIST*> below;
        collect_subtree(this, &below, [parent_netlist](const CDB_ATOM_NETLIST* child_netlist) {
            CDB_ATOM_CHECK(child_netlist->m_id_atom_map, "child_netlist->m_id_atom_map");
            CDB_ATOM_CHECK(child_netlist->m_id_atom_map == parent_netlist->m_id_atom_map,
                           "child_netlist->m_id_atom_map == parent_netlist->m_id_atom_map");
        });
        // collect_subtree leaves the root out of its list, so it is put in front here; its own
        // atoms have to change maps too.
        std::vector<CDB_ATOM_NETLIST*> subtree{this};
        subtree.insert(subtree.end(), below.begin(), below.end());
        for (const CDB_ATOM_NETLIST* const netlist : subtree) {
            for (const CDB_ATOM_NODE* const node : netlist->m_node_list) {
                if (node != nullptr) CDB_ATOM_CHECK(!node->has_invalid_id(), "!node->has_invalid_id()");
            }
        }

        const std::shared_ptr<ID_ATOM_MAP> own_map = std::make_shared<ID_ATOM_MAP>();
        for (CDB_ATOM_NETLIST* const netlist : subtree) {
            for (NODE_LIST_ITERATOR pos = netlist->m_node_list.begin(); pos != netlist->m_node_list.end(); ++pos) {
                if (*pos == nullptr) continue;
                // The parent netlist serves only as the way to the shared map, so it can erase
                // entries of atoms at any depth. The stored positions stay valid, because the
                // atoms do not leave their own lists.
                parent_netlist->erase_from_id_atom_map(pos);
                const bool atom_id_is_already_in_map = !own_map->insert_impl((*pos)->get_id(), pos).second;
                CDB_ATOM_CHECK(!atom_id_is_already_in_map, "!atom_id_is_already_in_map");
            }
        }
        // Switched only when the new map is complete. From then on its holders are the netlists of
        // the subtree alone, which is what a later link checks.
        for (CDB_ATOM_NETLIST* const netlist : subtree) netlist->m_id_atom_map = own_map;
        m_parent_blackbox = nullptr;
    } else {
        // Linking: the subtree's entries join the parent netlist's map, which
        // the whole subtree then shares.
        CDB_ATOM_CHECK(m_own_all_nodes, "m_own_all_nodes");
        CDB_ATOM_CHECK(m_id_atom_map, "m_id_atom_map");
        CDB_ATOM_NETLIST* const parent_netlist = parent->get_parent_netlist();
        CDB_ATOM_CHECK(parent_netlist, "parent_netlist");
        CDB_ATOM_CHECK(parent_netlist->m_own_all_nodes, "parent_netlist->m_own_all_nodes");
        const std::shared_ptr<ID_ATOM_MAP> parent_map = parent_netlist->m_id_atom_map;
        CDB_ATOM_CHECK(parent_map, "parent_map");
        // An equal map would mean that this netlist already belongs to the parent's hierarchy, and
        // each id would then collide with itself.
        CDB_ATOM_CHECK(parent_map.get() != m_id_atom_map.get(), "parent_map.get() != m_id_atom_map.get()");

        // Every check runs before the parent's map changes, so a refused
        // join leaves both maps as they were.
        std::vector<CDB_ATOM_NETLIST*> below;
        const std::size_t non_null_atoms_in_netlist_subtree =
            collect_subtree(this, &below, [this](const CDB_ATOM_NETLIST* child_netlist) {
                CDB_ATOM_CHECK(child_netlist->m_id_atom_map.get() == m_id_atom_map.get(),
                               "child_netlist->m_id_atom_map.get() == m_id_atom_map.get()");
            });
        // Only this netlist and the netlists below it may hold the map.
        const bool m_id_atom_map_is_unique = static_cast<std::size_t>(m_id_atom_map.use_count()) == 1 + below.size();
        CDB_ATOM_CHECK(m_id_atom_map_is_unique, "m_id_atom_map_is_unique");
        const std::size_t atoms_in_map = m_id_atom_map->size();
        // Catches entries without an atom and atoms without an entry. With 4 atoms and 5 entries,
        // one entry has outlived its atom and would be carried into the parent's map.
        CDB_ATOM_CHECK(atoms_in_map == non_null_atoms_in_netlist_subtree,
                       "atoms_in_map == non_null_atoms_in_netlist_subtree");
        for (const auto& entry : *m_id_atom_map) {
            const bool atom_id_is_already_in_map = parent_map->contains(entry.first);
            CDB_ATOM_CHECK(!atom_id_is_already_in_map, "!atom_id_is_already_in_map");
        }

        // Each position belongs to the list of the atom's own netlist, so the merged map mixes
        // positions of different lists. The loop still reads the old map, so this netlist's
        // pointer must not be switched until it is done.
        for (const auto& entry : *m_id_atom_map) parent_netlist->insert_into_id_atom_map(entry.second);
        for (CDB_ATOM_NETLIST* const netlist : below) netlist->m_id_atom_map = parent_map;
        m_id_atom_map = parent_map;
        CDB_ATOM_CHECK(parent_map.get() == m_id_atom_map.get(), "parent_map.get() == m_id_atom_map.get()");
        m_parent_blackbox = parent;
    }
    sanity_check(0);
}

// Single removals, moves and destruction all come through here. The atom is not deleted but handed
// back, so the POST event can still pass it and the caller decides its fate.
bool CDB_ATOM_NETLIST::remove_node_by_iterator(NODE_LIST_ITERATOR pos) {
    check_modifiable_or_die();
    CDB_ATOM_CHECK(pos != m_node_list.end(), "pos != m_node_list.end()");
    CDB_ATOM_NODE* const node = *pos;
    check_gnd_delete(node);
    publish<CDB_ATOM_NETLIST_OBS::PRE_NODE_REMOVED>(*this, *node);
    // In a netlist that does not own its atoms the parent is null or another netlist, whose
    // records must not be touched.
    if (node->get_parent_netlist() == this) release_owned_atom(pos);
    if (node->is_box()) {
        const auto found = std::find(m_blackboxes.begin(), m_blackboxes.end(), node);
        CDB_ATOM_CHECK(found != m_blackboxes.end(), "find_iter != m_blackboxes.end()");
        m_blackboxes.erase(found);
    }
    --m_num_atoms;
    if (!node->is_virtual()) --m_num_non_virtual_atoms;
    // From here on `pos` is invalid; the event below uses the pointer read at the start.
    m_node_list.erase(pos);
    m_names_cached = false;
    note_atom_set_changed();
    publish<CDB_ATOM_NETLIST_OBS::POST_NODE_REMOVED>(*this, *node);
    return true;
}

bool CDB_ATOM_NETLIST::remove_node_by_iterator(const CDB_ATOM_ITERATOR<false>& pos) {
    // Checked before the position, because comparing iterators of two different lists has no
    // defined result.
    CDB_ATOM_CHECK(pos.get_current().netlist == this, "pos.m_current.netlist == this");
    CDB_ATOM_CHECK(pos.get_current().it != m_node_list.end(), "pos.m_current.it != m_node_list.end()");
    return remove_node_by_iterator(pos.get_current().it);
}

bool CDB_ATOM_NETLIST::remove_node(CDB_ATOM_NODE& node) {
    check_modifiable_or_die();
    // The shared map finds atoms of the whole hierarchy, so the parent must be compared before the
    // lookup. Otherwise an atom of a child netlist would yield a position in the child's list, to
    // be erased from this one.
    if (m_own_all_nodes && node.get_parent_netlist() != this) return false;
    const NODE_LIST_ITERATOR pos = get_node_iter(&node);
    if (pos == m_node_list.end()) return false;
    return remove_node_by_iterator(pos);
}

// Returns false without changing anything when both netlists are the same or the atom is not found
// here. A blackbox moved out of an owning netlist arrives without its child netlist, since the
// removal unlinks it.
bool CDB_ATOM_NETLIST::move_node(CDB_ATOM_NODE& node, CDB_ATOM_NETLIST& other, bool check_ownership) {
    if (check_ownership) {
        CDB_ATOM_CHECK(m_own_all_nodes == other.m_own_all_nodes, "m_own_all_nodes == other.m_own_all_nodes");
    }
    check_modifiable_or_die();
    if (&other == this) return false;
    const NODE_LIST_ITERATOR pos = get_node_iter(&node);
    if (pos == m_node_list.end()) return false;
    CDB_ATOM_CHECK(!m_own_all_nodes || node.get_parent_netlist() == this,
                   "!m_own_all_nodes || atom.get_parent_netlist() == this");
    // The destination must be able to take the atom before it leaves this
    // netlist: a refusal there would otherwise lose it.
    other.check_add_preconditions(&node, false, this);
    const bool remove_result = remove_node_by_iterator(pos);
    CDB_ATOM_CHECK(remove_result, "remove_result");
    // Repeats the checks, now without a leaving netlist. They still hold, because the removal has
    // cleared the parent and, within one hierarchy, freed the id in the shared map.
    other.add_node(&node, false);
    return true;
}

// Takes the caller's pointer by reference and sets it to null once the atom is deleted, so that
// variable does not dangle. Other copies of the pointer are the caller's concern.
bool CDB_ATOM_NETLIST::destroy_node(CDB_ATOM_NODE*& node) {
    CDB_ATOM_CHECK(node != nullptr, "atom != nullptr");
    const CDB_ATOM_NETLIST* const parent_netlist = node->get_parent_netlist();
    CDB_ATOM_CHECK(parent_netlist == nullptr || this == parent_netlist, "this == parent_netlist");
    // Asserted before the removal, so an atom that a constraint still names is reported while it
    // is in the netlist.
    CDB_ATOM_CONSTRAINT_TOOLS(*CDB_CONSTRAINTS_MGR::get()).assert_node_and_ports_not_in_any_constraint(node);
    const bool remove_result = remove_node(*node);
    // An atom that is not in this netlist stops here instead of being deleted.
    CDB_ATOM_CHECK(remove_result, "remove_result");
    delete node;
    node = nullptr;
    return true;
}

void CDB_ATOM_NETLIST::destroy_node(const CDB_ATOM_ITERATOR<false>& pos) {
    CDB_ATOM_CHECK(pos.get_current().netlist == this, "pos.m_current.netlist == this");
    CDB_ATOM_CHECK(pos.get_current().it != m_node_list.end(), "pos.m_current.it != m_node_list.end()");
    // Read before the removal, because the list entry that `pos` refers to is gone afterwards.
    CDB_ATOM_NODE* const node = *pos.get_current().it;
    CDB_ATOM_CONSTRAINT_TOOLS(*CDB_CONSTRAINTS_MGR::get()).assert_node_and_ports_not_in_any_constraint(node);
    remove_node_by_iterator(pos);
    if (node != nullptr) {
        // Matters for a netlist that does not own its atoms: an atom that another netlist owns
        // must not be deleted through this list, as the owner would keep a pointer to it.
        CDB_ATOM_CHECK(node->get_parent_netlist() == nullptr, "node->get_parent_netlist() == nullptr");
        delete node;
    }
}

// Takes all atoms that carry the removal mark out in one pass, without a lookup per atom. They are
// not deleted, so the caller must keep its own pointers to them or pick them up from the events.
void CDB_ATOM_NETLIST::remove_flagged_nodes() {
    check_modifiable_or_die();
    // Filtered before the main loop, because that loop clears the marks this test depends on.
    m_blackboxes.remove_if(
        [](const CDB_ATOM_NODE* node) { return (node->get_flags() & CDB_ATOM_NODE::REMOVAL_MARK) != 0; });
    for (NODE_LIST_ITERATOR pos = m_node_list.begin(); pos != m_node_list.end();) {
        CDB_ATOM_NODE* const node = *pos;
        if ((node->get_flags() & CDB_ATOM_NODE::REMOVAL_MARK) == 0) {
            ++pos;
            continue;
        }
        check_gnd_delete(node);
        publish<CDB_ATOM_NETLIST_OBS::PRE_NODE_REMOVED>(*this, *node);
        CDB_ATOM_CONSTRAINT_TOOLS(*CDB_CONSTRAINTS_MGR::get()).assert_node_and_ports_not_in_any_constraint(node);
        if (m_own_all_nodes && node->get_parent_netlist() == this) release_owned_atom(pos);
        // Cleared so that an atom which is added again later is not taken out by the next call.
        node->clear_flags(CDB_ATOM_NODE::REMOVAL_MARK);
        --m_num_atoms;
        if (!node->is_virtual()) --m_num_non_virtual_atoms;
        // Erasing invalidates the current position, so the walk goes on from the one that erase
        // returns.
        pos = m_node_list.erase(pos);
        note_atom_set_changed();
        publish<CDB_ATOM_NETLIST_OBS::POST_NODE_REMOVED>(*this, *node);
    }
    m_names_cached = false;
}

// Takes over the atom list, counters and blackboxes of `other`. When this netlist owns its atoms,
// ownership passes over as well: `other` keeps listing the same atoms but no longer owns them.
// Otherwise the list is merely copied and the ownership of `other` stays as it was.
void CDB_ATOM_NETLIST::assimilate(CDB_ATOM_NETLIST* other) {
    check_modifiable_or_die();
    CDB_ATOM_CHECK(other != nullptr, "other != nullptr");
    publish<CDB_ATOM_NETLIST_OBS::PRE_NETLIST_REPLACED>(*this);
    const bool was_owning = m_own_all_nodes;
    if (was_owning) {
        // An owning netlist must be empty, since its list is about to be overwritten and atoms in
        // it would be left without an owner.
        CDB_ATOM_CHECK(m_node_list.empty(), "m_node_list.empty()");
        set_own_all_nodes(false);
        // Has to happen before the copied list is adopted, because adoption demands that no atom
        // has a parent netlist.
        other->set_own_all_nodes(false);
    }
    if (other != this) {
        m_node_list = other->m_node_list;
        m_num_atoms = other->m_num_atoms;
        m_num_non_virtual_atoms = other->m_num_non_virtual_atoms;
        m_blackboxes = other->m_blackboxes;
    }
    // Gives this netlist a new id map, filled with positions in its own copy of the list; those of
    // `other` would point into the wrong list.
    if (was_owning) set_own_all_nodes(true);
    m_names_cached = false;
    publish<CDB_ATOM_NETLIST_OBS::POST_NETLIST_REPLACED>(*this);
}

void CDB_ATOM_NETLIST::set_own_all_nodes(bool own) {
    CDB_ATOM_CHECK(m_own_all_nodes == (m_id_atom_map.get() != nullptr),
                   "m_own_all_nodes == (m_id_atom_map.get() != nullptr)");
    // An owning netlist with atoms and an empty map is one that was read from storage and not yet
    // initialised by init_transient_members_after_deserialization. Its ownership cannot be
    // switched in that state, as there are no entries to take back.
    const bool netlist_owns_nodes_but_has_empty_id_atom_map =
        m_own_all_nodes && !m_node_list.empty() && m_id_atom_map->empty();
    CDB_ATOM_CHECK(!netlist_owns_nodes_but_has_empty_id_atom_map, "!netlist_owns_nodes_but_has_empty_id_atom_map");
    if (static_cast<bool>(m_own_all_nodes) == own) return;

    if (own) {
        // Every atom must be free and its id unused before any is adopted.
        for (const CDB_ATOM_NODE* const node : m_node_list) {
            if (node != nullptr) CDB_ATOM_CHECK(!node->get_parent_netlist(), "!node->get_parent_netlist()");
        }
        m_id_atom_map = std::make_shared<ID_ATOM_MAP>();
        m_names_cached = false;
        // Flag and map are both set before the loop, because insert_into_id_atom_map demands them.
        m_own_all_nodes = true;
        for (NODE_LIST_ITERATOR pos = m_node_list.begin(); pos != m_node_list.end(); ++pos) {
            if (*pos == nullptr) continue;
            (*pos)->set_parent_netlist(this);
            insert_into_id_atom_map(pos);
        }
        return;
    }

    // Only a netlist that stands alone can give up its atoms. A blackbox above or a child below
    // would mean a shared map, which works only among netlists that own their atoms.
    CDB_ATOM_CHECK(!m_parent_blackbox, "!m_parent_blackbox");
    m_names_cached = false;
    for (const CDB_ATOM_NODE* const node : m_node_list) {
        if (node == nullptr) continue;
        CDB_ATOM_CHECK(node->get_parent_netlist() == this, "node->get_parent_netlist() == this");
        if (node->is_box()) CDB_ATOM_CHECK(cdb_hier_get_child_netlist(node) == nullptr, "!child_netlist");
    }
    for (NODE_LIST_ITERATOR pos = m_node_list.begin(); pos != m_node_list.end(); ++pos) {
        if (*pos == nullptr) continue;
        // Erasing entry by entry, rather than only dropping the map, checks that each atom is
        // registered at its actual position.
        erase_from_id_atom_map(pos);
        (*pos)->set_parent_netlist(nullptr);
    }
    // The map goes together with the flag, which restores the rule that a map exists exactly while
    // the netlist owns its atoms.
    m_id_atom_map.reset();
    m_own_all_nodes = false;
}

// ---------------------------------------------------------------- ids
void CDB_ATOM_NETLIST::insert_into_id_atom_map(NODE_LIST_ITERATOR pos) {
    CDB_ATOM_CHECK(m_own_all_nodes && m_id_atom_map, "m_own_all_nodes && m_id_atom_map");
    const bool atom_id_is_already_in_map = !m_id_atom_map->insert_impl((*pos)->get_id(), pos).second;
    CDB_ATOM_CHECK(!atom_id_is_already_in_map, "!atom_id_is_already_in_map");
}

void CDB_ATOM_NETLIST::erase_from_id_atom_map(NODE_LIST_ITERATOR pos) {
    CDB_ATOM_CHECK(m_own_all_nodes && m_id_atom_map, "m_own_all_nodes && m_id_atom_map");
    const CDB_ATOM_NODE* const node = *pos;
    CDB_ATOM_CHECK(!node->has_invalid_id(), "!node->has_invalid_id()");
    const auto map_it = m_id_atom_map->find(node->get_id());
    CDB_ATOM_CHECK(map_it != m_id_atom_map->end(), "map_it != m_id_atom_map->end()");
    // The id alone is not enough: the entry must also point at this very position, or another
    // atom's entry would be erased.
    CDB_ATOM_CHECK(map_it->second == pos, "it == iter");
    m_id_atom_map->erase(map_it);
}

// Called when the atom already carries its new id, to move its map entry to the new key. For an
// atom renumbered from 5 to 9 the position is found under 5, 9 is tested to be free, then 5 is
// erased and 9 inserted with the same position.
void CDB_ATOM_NETLIST::notify_atom_id_changed(CDB_ATOM_ID old_id, CDB_ATOM_NODE* node) {
    CDB_ATOM_CHECK(m_id_atom_map, "m_id_atom_map");
    CDB_ATOM_CHECK(!CDB_ATOM_NODE::is_invalid_id(old_id), "!CDB_ATOM_NODE::is_invalid_id(old_id)");
    CDB_ATOM_CHECK(node, "node");
    CDB_ATOM_CHECK(!node->has_invalid_id(), "!node->has_invalid_id()");
    CDB_ATOM_CHECK(node->get_parent_netlist() == this, "node->get_parent_netlist() == this");
    const CDB_ATOM_ID new_id = node->get_id();
    CDB_ATOM_CHECK(new_id != old_id, "new_id != old_id");
    const auto map_it = m_id_atom_map->find(old_id);
    CDB_ATOM_CHECK(map_it != m_id_atom_map->end(), "map_it != m_id_atom_map->end()");
    // Copied because erasing the old entry invalidates `map_it`, while the position is still
    // needed for the new one.
    const NODE_LIST_ITERATOR pos = map_it->second;
    CDB_ATOM_CHECK(pos != m_node_list.end(), "it != m_node_list.end()");
    CDB_ATOM_CHECK(*pos == node, "*it == node");
    if (m_id_atom_map->contains(new_id)) {
        // The id is taken: the atom keeps its old id, so the map still
        // describes the netlist when the error is reported.
        node->m_id = old_id;
        CDB_ATOM_FAIL("!atom_id_is_already_in_map");
    }
    m_id_atom_map->erase(map_it);
    insert_into_id_atom_map(pos);
}

// Searches the whole hierarchy that shares the map, so the atom found may belong to another
// netlist than this one. A caller that needs a local atom must compare the parent netlist. An
// unknown id gives null.
CDB_ATOM_NODE* CDB_ATOM_NETLIST::get_atom_by_id(CDB_ATOM_ID id) const {
    CDB_ATOM_CHECK(m_own_all_nodes && m_id_atom_map, "m_own_all_nodes && m_id_atom_map");
    const auto map_it = m_id_atom_map->find(id);
    if (map_it == m_id_atom_map->end()) return nullptr;
    CDB_ATOM_NODE* const node = *map_it->second;
    CDB_ATOM_CHECK(node && node->get_id() == id, "node && node->get_id() == id");
    const CDB_ATOM_NETLIST* const node_netlist = node->get_parent_netlist();
    CDB_ATOM_CHECK(node_netlist, "node_netlist");
    CDB_ATOM_CHECK(node_netlist->m_id_atom_map == m_id_atom_map, "node_netlist->m_id_atom_map == m_id_atom_map");
    return node;
}

// An unknown id gives the end of this netlist's list. An atom of another netlist in the hierarchy
// gives a position in that netlist's list, which must not be used with this one, so callers check
// the parent as well.
CDB_ATOM_NETLIST::NODE_LIST_ITERATOR CDB_ATOM_NETLIST::get_node_iter_by_id(CDB_ATOM_ID id) {
    CDB_ATOM_CHECK(m_own_all_nodes && m_id_atom_map, "m_own_all_nodes && m_id_atom_map");
    const auto map_it = m_id_atom_map->find(id);
    if (map_it == m_id_atom_map->end()) return m_node_list.end();
    const CDB_ATOM_NODE* const node = *map_it->second;
    CDB_ATOM_CHECK(node && node->get_id() == id, "node && node->get_id() == id");
    return map_it->second;
}

CDB_ATOM_NETLIST::NODE_LIST_ITERATOR CDB_ATOM_NETLIST::get_node_iter(CDB_ATOM_NODE* node) {
    CDB_ATOM_CHECK(node, "node");
    if (m_own_all_nodes) {
        CDB_ATOM_CHECK(m_id_atom_map, "m_id_atom_map");
        // Looks up by id instead of by address, which spares a walk through the list.
        return get_node_iter_by_id(node->get_id());
    }
    // Without a map only a linear search is left, so single removals from a large netlist of this
    // kind cost time in proportion to its size.
    return std::find(m_node_list.begin(), m_node_list.end(), node);
}

// ---------------------------------------------------------------- queries
std::uint64_t CDB_ATOM_NETLIST::size(CDB_TRAVERSE style) const {
    // Two styles are answered from counters without a walk: with 10 atoms of which 2 are virtual,
    // RAW gives 10 and LOCAL gives 8. Other styles are counted by traversal.
    if (style == CDB_TRAVERSE::RAW) return m_num_atoms;
    if (style == CDB_TRAVERSE::LOCAL) return m_num_non_virtual_atoms;
    std::uint64_t count = 0;
    for ([[maybe_unused]] const CDB_ATOM_NODE* node : nodes(style)) ++count;
    return count;
}

// ---------------------------------------------------------------- flags over all atoms
void CDB_ATOM_NETLIST::set_all_flags(std::uint32_t mask) {
    check_modifiable_or_die();
    for (CDB_ATOM_NODE* const node : m_node_list) node->m_flags |= mask;
}

// The exception holds only when the mask equals one of the two values exactly; 0x10 together with
// another bit needs a modifiable netlist.
void CDB_ATOM_NETLIST::clear_all_flags(std::uint32_t mask) {
    // The visited marks of the checks and dumps may be cleared on a
    // read-only netlist.
    if (mask != 0x10 && mask != 0xF0000000u) check_modifiable_or_die();
    for (CDB_ATOM_NODE* const node : m_node_list) node->m_flags &= ~mask;
}

void CDB_ATOM_NETLIST::clear_all_flags() {
    check_modifiable_or_die();
    for (CDB_ATOM_NODE* const node : m_node_list) node->m_flags = 0;
}

// These flags live in the synthesis data of the outputs, not in the atom, so an atom without
// outputs is not marked at all.
void CDB_ATOM_NETLIST::set_all_node_flags(const GEN_DYN_FLAG& flag) {
    for (CDB_ATOM_NODE* const node : m_node_list) {
        for (CDB_ATOM_OTERM* const oterm : node->oterms()) oterm->create_synth_data()->m_dyn_flags |= flag.get_mask();
    }
}

void CDB_ATOM_NETLIST::clear_all_node_flags(const GEN_DYN_FLAG& flag) {
    for (CDB_ATOM_NODE* const node : m_node_list) {
        for (CDB_ATOM_OTERM* const oterm : node->oterms()) oterm->create_synth_data()->m_dyn_flags &= ~flag.get_mask();
    }
}

// ---------------------------------------------------------------- model and regions
void CDB_ATOM_NETLIST::init_transformation_manager() {
    // A second call keeps the existing manager and whatever it has gathered.
    if (m_transformation_manager == nullptr) m_transformation_manager = new KPT::TRANSFORMATION_MANAGER();
}

void CDB_ATOM_NETLIST::set_kdb_model(KDB_MODEL* model) {
    CDB_ATOM_CHECK(model != nullptr, "kdb_model != NULL");
    // Once set, the model can be set again to the same object but not exchanged or cleared here.
    CDB_ATOM_CHECK(m_kdb_model == nullptr || m_kdb_model == model, "m_kdb_model == NULL || m_kdb_model == kdb_model");
    m_kdb_model = model;
}

std::vector<CDB_ATOM_REGION> CDB_ATOM_NETLIST::get_compiler_placed_regions(CDB_ATOM_REGION_TYPE type) const {
    std::vector<CDB_ATOM_REGION> result;
    for (const CDB_ATOM_REGION& region : m_compiler_placed_regions) {
        if (region.type == type) result.push_back(region);
    }
    return result;
}

void CDB_ATOM_NETLIST::clear_compiler_placed_regions(CDB_ATOM_REGION_TYPE type) {
    std::erase_if(m_compiler_placed_regions, [type](const CDB_ATOM_REGION& region) { return region.type == type; });
}

// ---------------------------------------------------------------- names
HDB_NAMESPACE* CDB_ATOM_NETLIST::get_namespace() const {
    if (m_namespace == nullptr) {
        MSG_INTERNAL_ERROR::report("m_namespace != nullptr", CDB_ATOM_MODULE_TAG, CDB_ATOM_SYS_UNIT, __LINE__);
    }
    return m_namespace;
}

bool CDB_ATOM_NETLIST::set_namespace(HDB_NAMESPACE* name_space) {
    // A namespace can be set, repeated or cleared, but not replaced directly: going from one to
    // another takes a call with null in between. The atoms hold name ids that have meaning only
    // within one namespace.
    CDB_ATOM_CHECK(m_namespace == nullptr || m_namespace == name_space || name_space == nullptr,
                   "m_namespace == nullptr || m_namespace == name_space || name_space == nullptr");
    const bool had_namespace = m_namespace != nullptr;
    m_namespace = name_space;
    // Tells whether a namespace was there before the call, so repeating the same one also gives
    // true.
    return had_namespace;
}

void CDB_ATOM_NETLIST::set_synthesis_info(CDB_ATOM_NETLIST_SYNTH_INFO* info) {
    // The netlist owns the information and deletes the old object. The comparison keeps a repeated
    // call with the same pointer from deleting what is about to be stored.
    if (info != m_synth_info) delete m_synth_info;
    m_synth_info = info;
}

// ---------------------------------------------------------------- checks
bool CDB_ATOM_NETLIST::sanity_check(unsigned level) const {
    // The setting controls the checks of map and parents, while bit 0 of `level` controls the
    // recount below; neither needs the other. With the setting off, a call with level 0 does
    // nothing, so the structural changes can afford it at both ends.
    if (sanity_check_enabled()) {
        if (m_own_all_nodes) {
            CDB_ATOM_CHECK(m_id_atom_map, "m_id_atom_map");
            std::size_t cnt = 0;
            for (const CDB_ATOM_NODE* const node : m_node_list) {
                if (node == nullptr) continue;
                CDB_ATOM_CHECK(node->get_parent_netlist() == this, "node->get_parent_netlist() == this");
                CDB_ATOM_CHECK(!node->has_invalid_id(), "!node->has_invalid_id()");
                const auto it = m_id_atom_map->find(node->get_id());
                const bool atom_found_in_id_atom_map = it != m_id_atom_map->end();
                CDB_ATOM_CHECK(atom_found_in_id_atom_map, "atom_found_in_id_atom_map");
                CDB_ATOM_CHECK(*it->second == node, "*it == node");
                ++cnt;
            }
            // Sizes can be compared only while no other netlist shares the map. With 10 atoms here
            // and 4 in a linked child, the map has 14 entries though `cnt` is 10.
            if (m_id_atom_map.use_count() == 1) {
                CDB_ATOM_CHECK(m_id_atom_map->size() == cnt, "m_id_atom_map->size() == cnt");
            }
        } else {
            CDB_ATOM_CHECK(!m_id_atom_map, "!m_id_atom_map");
            for (const CDB_ATOM_NODE* const node : m_node_list) {
                if (node != nullptr) {
                    CDB_ATOM_CHECK(node->get_parent_netlist() != this, "node->get_parent_netlist() != this");
                }
            }
        }
    }
    if ((level & 1u) != 0) {
        std::uint64_t num = 0;
        std::uint64_t num_non_virtual = 0;
        for (const CDB_ATOM_NODE* const node : m_node_list) {
            CDB_ATOM_CHECK(node != nullptr, "node != nullptr");
            ++num;
            if (!node->is_virtual()) ++num_non_virtual;
        }
        CDB_ATOM_CHECK(m_num_atoms == num, "m_num_atoms == num");
        CDB_ATOM_CHECK(m_num_non_virtual_atoms == num_non_virtual, "m_num_non_virtual_atoms == num_non_virtual");
    }
    return true;
}

// ---------------------------------------------------------------- after reading from storage
void CDB_ATOM_NETLIST::init_transient_members_after_deserialization() {
    // Expects a netlist that is not linked to any other yet; the links between blackboxes and
    // child netlists are made afterwards.
    CDB_ATOM_CHECK(!m_parent_blackbox, "!m_parent_blackbox");
    if (m_own_all_nodes) {
        CDB_ATOM_CHECK(m_id_atom_map, "m_id_atom_map");
        // Filled only when empty, so a map that already has entries does not meet its own ids
        // again as duplicates.
        if (m_id_atom_map->empty()) {
            std::size_t cnt = 0;
            for (NODE_LIST_ITERATOR pos = m_node_list.begin(); pos != m_node_list.end(); ++pos) {
                if (*pos == nullptr) continue;
                // A child linked already would bring its atoms into a shared map, and the
                // comparison of sizes below would fail.
                if ((*pos)->is_box()) CDB_ATOM_CHECK(cdb_hier_get_child_netlist(*pos) == nullptr, "!child_netlist");
                insert_into_id_atom_map(pos);
                ++cnt;
            }
            CDB_ATOM_CHECK(m_id_atom_map->size() == cnt, "m_id_atom_map->size() == cnt");
        }
    }
    // The lutmask keys of the values read are known to the trait table only
    // (a process that never set them has none of them cached).
    sync_a2c_definitions_from_dtrait();
    init_virtual_after_deserialization();

    // Raise the process-wide next id above the stored ids.
    const CDB_ATOM_ID current_next_id = CDB_ATOM_NODE::get_next_id();
    CDB_ATOM_ID next_id = current_next_id;
    for (const CDB_ATOM_NODE* const node : m_node_list) {
        if (node == nullptr) continue;
        CDB_ATOM_CHECK(!node->has_invalid_id(), "!node->has_invalid_id()");
        // Equality counts too, since the counter is the id the next atom would get. Starting at 50
        // with stored ids 12, 80 and 64, the result is 81; with 50 as the highest stored id it is
        // 51.
        if (next_id <= node->get_id()) next_id = node->get_id() + 1;
    }
    // The counter only moves up. Stored ids that all lie below it change nothing, as atoms of
    // other netlists in the process may use the range between.
    if (next_id > current_next_id) {
        CDB_ATOM_NODE::reset_next_id(next_id);
        // While id changes are forbidden reset_next_id keeps the counter,
        // and the next new atom would take an id that a stored atom has.
        // Raising the counter reuses no id, so it is done regardless.
        if (CDB_ATOM_NODE::get_next_id() < next_id) CDB_ATOM_NODE::raise_next_id(next_id);
    }
}

// Remembers for each definition the names of its virtual ports, so the port definitions are
// scanned once per definition instead of once per atom. It lives as long as the setter.
struct CDB_ATOM_NETLIST::VIRTUAL_FLAG_SETTER::CACHE {
    using PORT_SET = KTL::DENSE_HASH_SET<KSYM>;
    CACHE() : ports(ktl_hash_lite_get_next_prime(60)) {}
    KTL_HASH_LITE<const CDB_ATOM_DEFINITION*, PORT_SET> ports;
};

CDB_ATOM_NETLIST::VIRTUAL_FLAG_SETTER::VIRTUAL_FLAG_SETTER() : m_cache(std::make_unique<CACHE>()) {}
// Defined here, where CACHE is a complete type, because the destructor of the unique_ptr member
// has to delete it.
CDB_ATOM_NETLIST::VIRTUAL_FLAG_SETTER::~VIRTUAL_FLAG_SETTER() = default;

// Sets the virtual flags of one atom and its terminals from the atom's definition. An atom without
// a definition keeps its flags.
void CDB_ATOM_NETLIST::VIRTUAL_FLAG_SETTER::apply(CDB_ATOM_NODE* const node) {
    using PORT_SET = CACHE::PORT_SET;
    const CDB_ATOM_DEFINITION* const definition = node->get_atom_definition();
    if (definition == nullptr) return;
    node->set_is_virtual(definition->get_is_virtual());
    auto found = m_cache->ports.find(definition);
    if (found == m_cache->ports.end()) {
        // Inputs and outputs go into one set, so a terminal is later matched by port name alone,
        // whatever its direction.
        PORT_SET virtual_ports;
        const CDB_ATOM_DEFINITION_PORTS* const ports = definition->get_port_definitions();
        CDB_ATOM_CHECK(ports != nullptr, "port_defs != nullptr");
        for (const CDB_ATOM_PORT_DEFINITION& port : ports->get_input_ports()) {
            if (port.get_is_virtual()) virtual_ports.insert(port.get_name());
        }
        for (const CDB_ATOM_PORT_DEFINITION& port : ports->get_output_ports()) {
            if (port.get_is_virtual()) virtual_ports.insert(port.get_name());
        }
        found = m_cache->ports.insert_impl(definition, std::move(virtual_ports)).first;
    }
    const PORT_SET& virtual_ports = found->second;
    // Empty sets are cached as well, so atoms whose definition has no virtual port leave here
    // without a walk over their terminals.
    if (virtual_ports.empty()) return;
    for (CDB_ATOM_OTERM* const oterm : node->oterms()) {
        // Terminals are only ever switched to virtual here, never back, whereas the atom's own
        // flag is assigned either way.
        if (virtual_ports.contains(oterm->get_port_symbol())) oterm->set_is_virtual(true);
    }
    for (CDB_ATOM_ITERM* const iterm : node->iterms()) {
        if (virtual_ports.contains(iterm->get_port_symbol())) iterm->set_is_virtual(true);
    }
}

void CDB_ATOM_NETLIST::init_virtual_after_deserialization() {
    // One setter serves the whole list so that atoms of the same kind share its cache: 1000 atoms
    // of 3 definitions lead to 3 scans of port definitions.
    VIRTUAL_FLAG_SETTER setter;
    for (CDB_ATOM_NODE* const node : m_node_list) {
        if (node != nullptr) setter.apply(node);
    }
}

// The configuration database manager (see u2b2_cfg_db_manager.h).
#include "db/u2b2/u2b2_cfg_db_manager.h"

#include <cstddef>
#include <unordered_set>

#include "db/place_db/place_db.h"
#include "db/u2b2/u2b2_cfg_db.h"
#include "db/u2b2/u2b2_check.h"
#include "db/u2b2/u2b2_config.h"
#include "platform/acf/acf_manager.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/hdb/hdb_name_mgr.h"
#include "platform/msg/msg_debug.h"
#include "platform/thr/thr.h"
#include "platform/zoltra/zoltra_fmt.h"

// Ties atoms, layers, configurations and device placement together for one design. Locating an
// atom updates three things in step: its table entry, its layer's atom set and the bit map of
// possibly located ids. A cursor on the last word written lets the inline set_location skip most
// of that work, so code that erases from a set, frees sets or resizes the tables must release the
// cursor first. Teardown deletes the layer stores before the tables, with this manager installed
// as the process-wide one.
#define U2B2_SOURCE_UNIT "db/u2b2/u2b2_cfg_db_manager"

U2B2_CFG_DB_MANAGER* U2B2_CFG_DB_MANAGER::s_instance = nullptr;
bool U2B2_CFG_DB_MANAGER::s_khd_mode = false;

// Installs a manager as the process-wide one and puts the former back.
class U2B2_CFG_DB_MANAGER::AS_INSTANCE {
  public:
    explicit AS_INSTANCE(U2B2_CFG_DB_MANAGER* mgr) : m_previous(swap_instance(mgr)) {}
    // When destroy_instance is deleting the installed manager, the former one is that same
    // manager, so this puts the same pointer back.
    ~AS_INSTANCE() { swap_instance(m_previous); }
    AS_INSTANCE(const AS_INSTANCE&) = delete;
    AS_INSTANCE& operator=(const AS_INSTANCE&) = delete;

  private:
    U2B2_CFG_DB_MANAGER* m_previous;
};

namespace {

void free_atom_sets(std::vector<U2B2_ATOM_SET*>& sets) {
    for (U2B2_ATOM_SET*& set : sets) {
        delete set;
        set = nullptr;
    }
}

}  // namespace

// ---------------------------------------------------------------- the process-wide manager

U2B2_CFG_DB_MANAGER* U2B2_CFG_DB_MANAGER::create_instance(bool khd_mode) {
    U2B2_CHECK(s_instance == nullptr, "Cannot create singleton twice");
    s_instance = new U2B2_CFG_DB_MANAGER();
    // The mode is static rather than part of a manager: swap_instance and destroy_instance leave
    // it unchanged.
    s_khd_mode = khd_mode;
    return s_instance;
}

U2B2_CFG_DB_MANAGER* U2B2_CFG_DB_MANAGER::swap_instance(U2B2_CFG_DB_MANAGER* mgr) {
    U2B2_CFG_DB_MANAGER* previous = s_instance;
    s_instance = mgr;
    return previous;
}

// The manager stays installed while it is destroyed, so that its
// configurations clear their atoms from it and no fresh manager is made.
void U2B2_CFG_DB_MANAGER::destroy_instance() {
    delete s_instance;
    s_instance = nullptr;
}

// ---------------------------------------------------------------- construction

U2B2_CFG_DB_MANAGER::U2B2_CFG_DB_MANAGER() {
    m_layer_atoms.resize(1, nullptr);
    m_mutex = thr_mutex_create();
    m_rw_sem = thr_rw_sem_create();
    set_device_info(nullptr);
    reset();
    MSG_HACK_WARNING(U2B2_MODULE_TAG, U2B2_SOURCE_UNIT, "", 0,
                     "configuration database manager keeps atom tables unlocked; fill different atoms per thread");
    // Comes after reset, which empties the id tables; sized earlier, they would be back at zero
    // entries and set_location would refuse every id.
    set_atom_netlist_size(256);
}

U2B2_CFG_DB_MANAGER::~U2B2_CFG_DB_MANAGER() {
    reset();
    thr_rw_sem_destroy(m_rw_sem);
    thr_mutex_destroy(m_mutex);
}

void U2B2_CFG_DB_MANAGER::free_layer_stores() {
    AS_INSTANCE as_instance(this);
    for (U2B2_CFG_DB*& db : m_layer_cfg_dbs) {
        delete db;
        db = nullptr;
    }
    m_layer_cfg_dbs.clear();
}

void U2B2_CFG_DB_MANAGER::reset() {
    // The stores go first, because the configurations they delete still clear their atoms in the
    // tables that the next step empties.
    free_layer_stores();
    reset_design_data();
}

// Leaves the layer stores alone but shrinks the id tables to nothing, so set_atom_netlist_size
// must run before the next set_location.
void U2B2_CFG_DB_MANAGER::reset_design_data() {
    // Must come first: the release writes into m_maybe_located, cleared below, and the cursor
    // points into a set about to lose its words.
    release_cursor();
    for (U2B2_ATOM_SET* set : m_layer_atoms) {
        // Takes the word nodes out before the sets are deleted, so that later insertions can reuse
        // them.
        if (set != nullptr) set->release_words(m_spare_words);
    }
    free_atom_sets(m_layer_atoms);
    m_num_layers = 1;
    m_id_to_location.clear();
    m_maybe_located.clear();
    m_id_to_config.clear();
    m_layer_atoms.assign(1, nullptr);
    m_blc_re_id_to_config.clear();
}

void U2B2_CFG_DB_MANAGER::set_device_info(const DEV_DEVICE* device) {
    if (device == nullptr) device = DMGR_UTILITY::get_current_device();
    // With no device at hand the placement information stays as it was; while it is null,
    // place_info_or_current looks up the current device on each call.
    if (device == nullptr) return;
    const DEV_DIE_INFO* die_info = device->get_die_info();
    U2B2_CHECK(die_info != nullptr, "die_info != NULL");
    const DYGR_DIE_INFO* dygr_die_info = die_info->get_dygr_die_info();
    U2B2_CHECK(dygr_die_info != nullptr, "dygr_die_info != NULL");
    m_place_info = dygr_die_info->get_place_info();
}

std::string U2B2_CFG_DB_MANAGER::get_revision_name() const { return current_revision_name(); }

std::string U2B2_CFG_DB_MANAGER::current_revision_name() {
    if (const HDB_NAME_MGR* name_mgr = hdb_get_current_name_mgr(); name_mgr != nullptr) {
        const HDB_COMPILER_INSTANCE* compiler = name_mgr->get_compiler_instance();
        // A name manager without a compiler instance is an error; the project settings are used
        // only when there is no name manager.
        U2B2_CHECK(compiler != nullptr, "Compiler instance is not available");
        return compiler->get_revision_name();
    }
    const ACF_REVISION_MANAGER* acf_man = ACF_MANAGER::get_acf_manager();
    U2B2_CHECK(acf_man != nullptr, "acf_man");
    return acf_man->get_revision_name();
}

// ---------------------------------------------------------------- layer stores

// Layers are never negative: a negative one would size the table from all
// ones, so it is refused.
U2B2_CFG_DB* U2B2_CFG_DB_MANAGER::get_or_create(int layer) {
    U2B2_CHECK(layer >= 0, "layer >= 0");
    const std::size_t index = static_cast<std::size_t>(layer);
    thr_mutex_lock(m_mutex);
    if (index >= m_layer_cfg_dbs.size()) {
        // Grows by half the old size beyond need. Asking for layers 0, 1 and 2 in turn gives sizes
        // 1, 2 and 4, so the table can hold null entries for layers nobody asked for.
        m_layer_cfg_dbs.resize(index + 1 + m_layer_cfg_dbs.size() / 2, nullptr);
    }
    if (m_layer_cfg_dbs[index] == nullptr) m_layer_cfg_dbs[index] = new U2B2_CFG_DB();
    U2B2_CFG_DB* db = m_layer_cfg_dbs[index];
    thr_mutex_unlock(m_mutex);
    return db;
}

U2B2_CFG_DB* U2B2_CFG_DB_MANAGER::get(int layer) {
    // A negative layer turns into a huge index, so it falls past the table and the answer is null.
    const std::size_t index = static_cast<std::size_t>(layer);
    thr_mutex_lock(m_mutex);
    U2B2_CFG_DB* db = index < m_layer_cfg_dbs.size() ? m_layer_cfg_dbs[index] : nullptr;
    thr_mutex_unlock(m_mutex);
    return db;
}

void U2B2_CFG_DB_MANAGER::destroy(int layer) {
    const std::size_t index = static_cast<std::size_t>(layer);
    thr_mutex_lock(m_mutex);
    // Unlocks on every way out of the scope, including the early return below.
    struct UNLOCK {
        THR_MUTEX* m_mutex;
        ~UNLOCK() { thr_mutex_unlock(m_mutex); }
    } unlock{m_mutex};
    if (index >= m_layer_cfg_dbs.size()) return;
    if (index < m_layer_atoms.size() && m_layer_atoms[index] != nullptr) {
        // Only the configuration slots are cleared; the atoms keep their locations and stay in the
        // layer's set.
        for (unsigned atom_id : *m_layer_atoms[index]) {
            U2B2_CHECK(m_id_to_config.size() > atom_id, "m_id_to_config.size() > atom_id");
            m_id_to_config[atom_id] = nullptr;
        }
    }
    U2B2_CFG_DB* cfg_db = m_layer_cfg_dbs[index];
    // A layer past the table is ignored, but a null entry inside it is an error. With a table of 4
    // whose last store was never made, destroy(4) returns and destroy(3) fails here.
    U2B2_CHECK(cfg_db != nullptr, "cfg_db");
    for (const auto& [name, config] : cfg_db->get_configs()) {
        if (config == nullptr) continue;
        std::unordered_set<int> ids;
        config->get_all_blc_re_ids(ids);
        for (int id : ids) {
            if (auto it = m_blc_re_id_to_config.find(id); it != m_blc_re_id_to_config.end()) it->second = nullptr;
        }
    }
    AS_INSTANCE as_instance(this);
    delete cfg_db;
    // The entry stays in the table, so get_or_create can put a new store there.
    m_layer_cfg_dbs[index] = nullptr;
}

// ---------------------------------------------------------------- atoms and locations

// Entries past the old size come back invalid; the bits of a shrunk last
// word stay as they were, which only sends those ids to the slow path.
void U2B2_CFG_DB_MANAGER::set_atom_netlist_size(unsigned count) {
    // Done at the old size, while the cursor's word index still fits. A cursor kept over a shrink
    // would let the inline path write past the table.
    release_cursor();
    m_id_to_location.resize(count, U2B2_COORD());
    // Rounds up to whole words: 256 ids take 4 words, 257 take 5.
    m_maybe_located.resize((std::size_t{count} + 63) / 64, 0);
    m_id_to_config.resize(count, nullptr);
}

void U2B2_CFG_DB_MANAGER::release_cursor() {
    // The cast keeps the key's low 32 bits, the word index, and drops the layer. The inline path
    // sets bits only in the layer's word, so this is where they reach the map.
    if (m_cursor_word != nullptr) m_maybe_located[static_cast<std::uint32_t>(m_cursor_key)] |= *m_cursor_word;
    m_cursor_word = nullptr;
    // A word index is at most 2^26 - 1, so its half of a key is never all ones and no atom can
    // match.
    m_cursor_key = ~std::uint64_t{0};
}

void U2B2_CFG_DB_MANAGER::set_location_slow(unsigned atom_id, U2B2_COORD location) {
    U2B2_CHECK(!location.is_invalid(), "!location.is_invalid()");
    U2B2_CHECK(location.get_layer() >= 0, "location.get_layer() >= 0");  // would index before the layer sets
    U2B2_CHECK(atom_id < m_id_to_location.size(), "atom_id < m_id_to_location.size()");
    // Needed before the map is read below, which would otherwise lack the bits set through the
    // cursor.
    release_cursor();
    U2B2_COORD& stored = m_id_to_location[atom_id];
    // The old layer is known only from the stored entry, so the atom leaves its former set before
    // the entry is overwritten.
    if (!stored.is_invalid()) remove_atom_from_layer(atom_id, stored.get_layer());
    stored = location;
    const int layer = location.get_layer();
    if (m_num_layers <= layer) {
        m_num_layers = layer + 1;
        m_layer_atoms.resize(static_cast<std::size_t>(m_num_layers), nullptr);
    }
    U2B2_ATOM_SET*& set = m_layer_atoms[static_cast<std::size_t>(layer)];
    if (set == nullptr) set = new U2B2_ATOM_SET();
    unsigned long long& word = set->insert_word(atom_id, m_spare_words);
    if (!m_spare_words.empty()) __builtin_prefetch(&m_spare_words.back().key(), 1);  // the next new word's
    const unsigned long long bit = U2B2_ATOM_SET::bit_of(atom_id);
    word |= bit;
    const std::size_t word_index = atom_id >> 6;
    unsigned long long& located = m_maybe_located[word_index];
    located |= bit;
    // A word that holds ids past the table (its last word), or ids that may
    // be located on another layer, gets no cursor.
    if ((word_index + 1) * 64 <= m_id_to_location.size() && (located & ~word) == 0) {
        m_cursor_word = &word;
        m_cursor_key = cursor_key(atom_id, layer);
    }
}

void U2B2_CFG_DB_MANAGER::clear_location(unsigned atom_id) {
    if (atom_id >= m_id_to_location.size()) return;
    U2B2_COORD& stored = m_id_to_location[atom_id];
    if (stored.is_invalid()) return;
    remove_atom_from_layer(atom_id, stored.get_layer());
    stored = U2B2_COORD();
    // Follows the removal, which releases the cursor; cleared earlier, the bit could be folded
    // back in from the cursor's word.
    m_maybe_located[atom_id >> 6] &= ~U2B2_ATOM_SET::bit_of(atom_id);
}

bool U2B2_CFG_DB_MANAGER::has_location(unsigned atom_id) const {
    return atom_id < m_id_to_location.size() && !m_id_to_location[atom_id].is_invalid();
}

const DYGR_PLACE_INFO* U2B2_CFG_DB_MANAGER::place_info_or_current() const {
    if (m_place_info != nullptr) return m_place_info;
    const DYGR_DIE_INFO* die = dygr_get_die_info(DMGR_UTILITY::get_current_device());
    return die != nullptr ? die->get_place_info() : nullptr;
}

U2B2_COORD U2B2_CFG_DB_MANAGER::get_location(unsigned atom_id, bool block_origin) const {
    const DYGR_PLACE_INFO* place_info = place_info_or_current();
    // Checked before the id is looked at, so placement information is required even when
    // block_origin is false or the id is past the table.
    U2B2_CHECK(place_info != nullptr, "place_info != nullptr");
    if (atom_id >= m_id_to_location.size()) return U2B2_COORD();
    const U2B2_COORD& stored = m_id_to_location[atom_id];
    if (stored.is_invalid() || !block_origin) return stored;
    const unsigned x = static_cast<unsigned>(stored.get_x());
    const unsigned y = static_cast<unsigned>(stored.get_y());
    const unsigned z = static_cast<unsigned>(stored.get_z());
    const std::int32_t gid = place_info->get_gid(0, stored.get_x(), stored.get_y(), stored.get_z());
    if (gid == -1) {
        U2B2_FAIL(
            ZOLTRA::fmt_sprintf("Could not get placement GID for atom %u (%u,%u,%u). Either it doesn't have a "
                                "GID or it has a routing GID.",
                                atom_id, x, y, z));
    }
    // Other negative values, those with the top bit set, are gids that do not belong to the
    // placer.
    if (gid < 0) {
        U2B2_FAIL(ZOLTRA::fmt_sprintf("GID %u is not a placer ID for atom %u (%u,%u,%u)", static_cast<unsigned>(gid),
                                      atom_id, x, y, z));
    }
    DEV_GLOBAL_ID block_gid = static_cast<DEV_GLOBAL_ID>(gid);
    if (place_info->is_gid_mapped(block_gid)) block_gid = place_info->get_mapped_gid(block_gid);
    const DYGR_PLACE_BLOCK* block = place_info->get_place_block(block_gid);
    if (block == nullptr) U2B2_FAIL(ZOLTRA::fmt_sprintf("Could not get place block for GID %u", block_gid));
    // The position is that of the block, after any gid mapping; the layer is still the atom's own,
    // as the block lookup uses none.
    return U2B2_COORD(block->get_x(), block->get_y(), block->get_z(), stored.get_layer());
}

std::int32_t U2B2_CFG_DB_MANAGER::get_global_id(unsigned atom_id, bool map_id) const {
    U2B2_CHECK(atom_id < m_id_to_location.size(), "atom_id < m_id_to_location.size()");
    const U2B2_COORD& stored = m_id_to_location[atom_id];
    if (stored.is_invalid()) {
        U2B2_FAIL(ZOLTRA::fmt_sprintf("Location not found for atom id %u, call set_atom_locations first.", atom_id));
    }
    // Uses the current device's placement information, not the m_place_info that get_location
    // prefers.
    const DYGR_DIE_INFO* die = dygr_get_die_info(DMGR_UTILITY::get_current_device());
    const DYGR_PLACE_INFO* place_info = die != nullptr ? die->get_place_info() : nullptr;
    U2B2_CHECK(place_info != nullptr, "place_info != nullptr");
    const std::int32_t gid = place_info->get_gid(0, stored.get_x(), stored.get_y(), stored.get_z());
    if (gid == -1) {
        U2B2_FAIL(ZOLTRA::fmt_sprintf("Could not get GID for atom %u at (%u,%u,%u)", atom_id,
                                      static_cast<unsigned>(stored.get_x()), static_cast<unsigned>(stored.get_y()),
                                      static_cast<unsigned>(stored.get_z())));
    }
    // A negative gid other than -1 is returned unmapped instead of being refused as in
    // get_location.
    if (map_id && gid >= 0 && place_info->is_gid_mapped(static_cast<DEV_GLOBAL_ID>(gid))) {
        return static_cast<std::int32_t>(place_info->get_mapped_gid(static_cast<DEV_GLOBAL_ID>(gid)));
    }
    return gid;
}

const U2B2_ATOM_SET* U2B2_CFG_DB_MANAGER::get_atoms_on_layer(int layer) const {
    // Valid layers run from 0 to m_num_layers - 1. The answer is null for a layer in that range
    // that has had no atom, so callers must test it.
    if (layer < 0 || layer >= m_num_layers) U2B2_FAIL(ZOLTRA::fmt_sprintf("%d %d", layer, m_num_layers));
    return m_layer_atoms[static_cast<std::size_t>(layer)];
}

// Touches the set only; set_location_slow and clear_location update the atom's table entry
// themselves right after. A layer outside the table is ignored.
void U2B2_CFG_DB_MANAGER::remove_atom_from_layer(unsigned atom_id, int layer) {
    if (layer < 0 || static_cast<std::size_t>(layer) >= m_layer_atoms.size()) return;
    if (U2B2_ATOM_SET* set = m_layer_atoms[static_cast<std::size_t>(layer)]; set != nullptr) {
        release_cursor();  // the erase may free the cursor's word
        set->erase(atom_id);
    }
}

// An atom without a location (layer -1) and a placement gid gets the
// placement database's atoms of the block, as a routing gid does.
void U2B2_CFG_DB_MANAGER::get_atoms_in_top_level_bcm(unsigned atom_id, unsigned bcm_gid, U2B2_ATOM_SET& out) const {
    if (bcm_gid == 0xFFFFFFFFu) return;
    // The sign bit separates the two kinds of gid: 0x80000000 is negative as a signed value and
    // goes straight to the placement database.
    if (static_cast<std::int32_t>(bcm_gid) >= 0) {
        const U2B2_COORD location = get_location(atom_id, true);
        // Layer 0 also falls through to the placement database; only layers from 1 up answer from
        // their own set, and a null set there adds nothing.
        if (location.get_layer() > 0) {
            if (const U2B2_ATOM_SET* set = get_atoms_on_layer(location.get_layer()); set != nullptr) {
                for (unsigned id : *set) out.insert(id);
            }
            return;
        }
    }
    std::vector<unsigned> ids;
    PLACE_DB::get()->get_atoms_in_bcm(bcm_gid, ids);
    // Atoms are added to what the caller's set already holds; it is not emptied first.
    for (unsigned id : ids) out.insert(id);
}

// ---------------------------------------------------------------- configurations

U2B2_CONFIG* U2B2_CFG_DB_MANAGER::get_config_for_blc_re_id(int id) const {
    auto it = m_blc_re_id_to_config.find(id);
    // Null means either an unknown id or one whose entry destroy has nulled; has_blc_re_id tells
    // whether an entry exists.
    return it == m_blc_re_id_to_config.end() ? nullptr : it->second;
}

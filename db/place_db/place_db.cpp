// The placement database's index: the instance, the id and coordinate model
// and every query.
#include "db/place_db/place_db.h"

#include "db/cdb_atom/cdb_atom_node.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "db/place_db/place_db_check.h"
#include "db/place_db/place_db_ntf_handler.h"
#include "platform/cfg/cfg.h"
#include "platform/cut/cut_dev_dygr_dbcm_util.h"
#include "platform/dbcm/dbcm_bundle.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/mem/mem_initializer.h"

// Keeps a two-level index of placed atoms, first by grid position and then by global id, and
// answers queries by id, location, cell, block or configuration block. The instance is built on
// the first call to get(), which reads the die model, installs the notification handler and then
// fills the index through update(). Lookups turn a global id into a position, pick that position's
// table and search or filter it. Insertion and removal derive the position the same way, so an
// entry can be found again only while its id still maps to the same position. Queries that fill a
// vector append to it without clearing it first.
#define PLACE_DB_SOURCE_UNIT "db/place_db/place_db"

namespace {

MEM_INITIALIZER s_mem_initializer("PLACE_DB");

// Read once at load.
const bool s_sync_place_db = cfg_is_on("sync_place_db", true);

// The top bit splits the id space: 0x00000005 is a placer id, 0x80000005 a route id.
constexpr bool is_placer_id(unsigned int gid) { return (gid & 0x80000000u) == 0; }
// The illegal id is ruled out explicitly because the top-bit test alone does not exclude it.
constexpr bool is_route_id(unsigned int gid) { return !is_placer_id(gid) && gid != DEV_ILLEGAL_GLOBAL_ID; }

// Clears a flag on every way out of a scope.
struct PLACE_DB_FLAG_SCOPE {
    // The flag is set to true here and to false at scope end, not restored to its earlier value,
    // so scopes on one flag must not be nested.
    explicit PLACE_DB_FLAG_SCOPE(bool& flag) : m_flag(flag) { m_flag = true; }
    ~PLACE_DB_FLAG_SCOPE() { m_flag = false; }
    PLACE_DB_FLAG_SCOPE(const PLACE_DB_FLAG_SCOPE&) = delete;
    PLACE_DB_FLAG_SCOPE& operator=(const PLACE_DB_FLAG_SCOPE&) = delete;
    bool& m_flag;
};

}  // namespace

// The tracker is defined before the instance so that, at exit, the instance
// (whose destructor destroys the tracker) goes first.
std::unique_ptr<PLACE_DB_NTF_HANDLER_TRACKER> g_place_db_ntf_handler_tracker;
std::unique_ptr<PLACE_DB> PLACE_DB::s_place_db;
bool PLACE_DB::s_constructing = false;

// ---------------------------------------------------------------- the instance

PLACE_DB* PLACE_DB::get() {
    // The instance is published only after its constructor has returned. Until then s_place_db is
    // still null, and s_constructing is what tells a nested call from a first one.
    if (s_place_db == nullptr) {
        // A caller that reaches here while the instance is being built (from
        // inside the design database's factory) would build a second one.
        PLACE_DB_CHECK(!s_constructing, "!is_constructing()");
        std::unique_ptr<PLACE_DB> db;
        try {
            // On an exception this scope unwinds before the catch body runs, so a later get() may
            // try the build again.
            PLACE_DB_FLAG_SCOPE constructing(s_constructing);
            db.reset(new PLACE_DB());
        } catch (...) {
            // A failed build (the root netlist cannot be loaded, two atoms on
            // one id) leaves no instance; its handler must not outlive it.
            g_place_db_ntf_handler_tracker.reset();
            // The caller sees the original exception. The destructor of PLACE_DB does not run for
            // an object whose constructor threw, which is why the tracker is dropped by hand
            // above.
            throw;
        }
        s_place_db = std::move(db);
        PLACE_DB_CHECK(is_initted(), "is_initted()");
    }
    return s_place_db.get();
}

// Reports the setting only; get() does not consult it and builds an instance either way.
bool PLACE_DB::enabled() { return s_sync_place_db; }

// Pointers obtained from get() dangle after this. The next get() builds a new instance and index
// from scratch.
void PLACE_DB::reset() { s_place_db.reset(); }

PLACE_DB::PLACE_DB() {
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    if (device != nullptr && device->get_basic_info() != nullptr) {
        int size = 0;
        // If the device has no such value, m_ale_size keeps its initial value.
        if (device->get_basic_info()->get_int_data(DEV_BASIC_INFO_INT_SLOTS_PER_LOGIC_ELEMENT, &size)) {
            m_ale_size = size;
        }
    }
    m_place_atom_log = cfg_is_on("place_atom_log", false);
    m_update_log = cfg_is_on("place_db_update_log", false);
    m_debug_unplaced_atom = cfg_is_on("place_db_debug_unplaced_atom", false);
    msg_vdebug_impl(MSG_D_LEVEL_2, "PLACE_DB: Initialize PLACE_DB singleton.");

    m_die_info = dygr_get_die_info(device);
    // Each of these pointers may stay null when the die model is absent, so the position and block
    // queries test them before use.
    if (m_die_info != nullptr) {
        m_place_info = m_die_info->get_place_info();
        m_place_hierarchy = m_place_info != nullptr ? m_place_info->get_place_hierarchy() : nullptr;
        m_route_info = m_die_info->get_route_info();
    }
    if (DBCM_BUNDLE* bundle = DBCM_BUNDLE_SINGLETON::get_bundle(); bundle != nullptr) {
        m_dbcm_util = cut_dev_obtain_dygr_dbcm_util(m_die_info, bundle->get_device());
    }

    // The old tracker is destroyed before the new one is constructed; a plain assignment would
    // have both alive for a moment.
    g_place_db_ntf_handler_tracker.reset();
    g_place_db_ntf_handler_tracker = std::make_unique<PLACE_DB_NTF_HANDLER_TRACKER>();
    g_place_db_ntf_handler_tracker->initialize();

    // Runs last because filling the index needs the place and route info set above to turn ids
    // into positions.
    update(false);
}

PLACE_DB::~PLACE_DB() {
    msg_vdebug_impl(MSG_D_LEVEL_2, "PLACE_DB: Destructing PLACE_DB singleton.");
    // The handler goes first, while the members of this instance still exist.
    g_place_db_ntf_handler_tracker.reset();
    m_dbcm_util.reset();
}

// ---------------------------------------------------------------- index maintenance

CDB_ATOM_NODE* PLACE_DB::insert_atom_at_gid(CDB_ATOM_NODE* atom, unsigned int gid) {
    PLACE_DB_CHECK(gid != DEV_ILLEGAL_GLOBAL_ID, "gid != DEV_ILLEGAL_GLOBAL_ID");
    // An id with no known position is filed under the unknown coordinates. Removal computes the
    // same key, so such an entry can still be found.
    const XY xy = get_xy_from_gid(gid);
    ATOM_TABLE& table = m_atoms_by_xy[xy];
    // An existing entry is left as it is. The returned atom is then the earlier holder, so a
    // caller detects a clash by comparing the result with the atom it passed.
    auto [it, inserted] = table.emplace(gid, atom);
    ++m_num_atoms;
    return it->second;
}

CDB_ATOM_NODE* PLACE_DB::remove_atom_at_gid(unsigned int gid) { return remove_atom_at_gid_if(gid, nullptr); }

// Returns null when nothing holds the id, otherwise the holder. A holder other than `atom` stays
// in the index and is still returned, so the caller must compare the result with `atom` to know
// whether it was removed.
CDB_ATOM_NODE* PLACE_DB::remove_atom_at_gid_if(unsigned int gid, const CDB_ATOM_NODE* atom) {
    PLACE_DB_CHECK(gid != DEV_ILLEGAL_GLOBAL_ID, "gid != DEV_ILLEGAL_GLOBAL_ID");
    if (m_atoms_by_xy.size() == 0) return nullptr;
    auto pos = m_atoms_by_xy.find(get_xy_from_gid(gid));
    if (pos == m_atoms_by_xy.end()) return nullptr;
    auto it = pos->second.find(gid);
    if (it == pos->second.end()) return nullptr;
    CDB_ATOM_NODE* const holder = it->second;
    // A null `atom` takes out whatever holds the id.
    if (atom != nullptr && holder != atom) return holder;
    // The position's table stays in the outer map even when this was its last entry, so an
    // existing table may be empty.
    pos->second.erase(it);
    --m_num_atoms;
    return holder;
}

// ---------------------------------------------------------------- positions

bool PLACE_DB::route_element_xy(unsigned int gid, XY& xy) const {
    if (m_route_info == nullptr) return false;
    DEV_GLOBAL_ID replacement = DEV_ILLEGAL_GLOBAL_ID;
    // From here on the replacement stands in for the id asked about: element, length and direction
    // all come from it.
    if (m_route_info->get_replacement_gid(gid, &replacement)) gid = replacement;
    const DYGR_ROUTE_ELEMENT* element = m_route_info->get_route_element(gid);
    if (element == nullptr) return false;
    unsigned int x = static_cast<unsigned int>(element->get_x());
    unsigned int y = static_cast<unsigned int>(element->get_y());
    const int length = m_route_info->get_element_length(gid);
    // Converts a length to the offset of the last cell covered: length 3 gives 2, while lengths 1,
    // 0 and below give 0, which also keeps the unsigned value from wrapping.
    const unsigned int d = length < 1 ? 0u : static_cast<unsigned int>(length - 1);
    // The position is the far end for directions 1 and 4: an element at (0, 0) of length 3 lands
    // on (2, 0) for direction 1 and (0, 2) for direction 4. Other directions keep the element's
    // own coordinates.
    switch (m_route_info->get_element_direction(gid)) {
        case 1:
            x += d;
            break;
        case 4:
            y += d;
            break;
        default:
            break;
    }
    xy = {x, y};
    return true;
}

// An id that cannot be resolved yields the unknown coordinates rather than an error.
// `is_composite` is optional and becomes true only for a placer block that says so; for route ids
// it is false.
PLACE_DB::XY PLACE_DB::get_xy_from_gid(unsigned int gid, bool* is_composite) const {
    XY xy{s_unknown_coordinate, s_unknown_coordinate};
    bool composite = false;
    if (gid == DEV_ILLEGAL_GLOBAL_ID) {
        // Not meaningful; the unknown position.
    } else if (is_placer_id(gid)) {
        const DYGR_PLACE_BLOCK* block = m_place_info != nullptr ? m_place_info->get_block(gid) : nullptr;
        if (block != nullptr) {
            xy = {static_cast<unsigned int>(block->get_x()), static_cast<unsigned int>(block->get_y())};
            composite = block->is_composite();
        }
    } else {
        // The result can be ignored: on failure xy is left untouched and still holds the unknown
        // coordinates.
        route_element_xy(gid, xy);
    }
    if (is_composite != nullptr) *is_composite = composite;
    return xy;
}

bool PLACE_DB::block_footprint(unsigned int gid, XY& xy, int& width, int& height) const {
    const DYGR_PLACE_BLOCK* block =
        m_place_info != nullptr && is_placer_id(gid) ? m_place_info->get_block(gid) : nullptr;
    // On failure the output arguments are not written, so callers must test the result before
    // using them.
    if (block == nullptr) return false;
    xy = {static_cast<unsigned int>(block->get_x()), static_cast<unsigned int>(block->get_y())};
    width = block->get_physical_implementation()->get_x_extent();
    height = block->get_physical_implementation()->get_y_extent();
    return true;
}

// An index of 0xFFFFFFFF selects the placement block at x, y, z. Another index selects a route
// element, which also needs a valid element kind and route info.
unsigned int PLACE_DB::get_global_id(const LOCATION& location) const {
    if (location.index == 0xFFFFFFFFu) {
        return m_place_info != nullptr ? m_place_info->get_block_id(location.x, location.y, location.z)
                                       : DEV_ILLEGAL_GLOBAL_ID;
    }
    if (location.elem != DEV_ELEMENT_INVALID && m_route_info != nullptr) {
        return m_route_info->get_gid(location.elem, location.x, location.y, location.z, location.index);
    }
    return DEV_ILLEGAL_GLOBAL_ID;
}

// ---------------------------------------------------------------- queries

unsigned int PLACE_DB::get_atom_gid(const CDB_ATOM_NODE* atom) const { return atom->get_location_index(); }

CDB_ATOM_NODE* PLACE_DB::get_atom(unsigned int gid) const {
    if (gid == DEV_ILLEGAL_GLOBAL_ID) return nullptr;
    return get_atom_internal(gid, get_xy_from_gid(gid));
}

CDB_ATOM_NODE* PLACE_DB::get_atom(const LOCATION& location) const {
    const unsigned int gid = get_global_id(location);
    if (gid == DEV_ILLEGAL_GLOBAL_ID) return nullptr;
    return get_atom_internal(gid, {location.x, location.y});
}

// Searches only the table of `xy`; an atom filed under another position is not found even if its
// id matches.
CDB_ATOM_NODE* PLACE_DB::get_atom_internal(unsigned int gid, const XY& xy) const {
    if (m_atoms_by_xy.size() == 0) return nullptr;
    auto pos = m_atoms_by_xy.find_impl(xy);
    if (pos == m_atoms_by_xy.end()) return nullptr;
    auto it = pos->second.find(gid);
    return it != pos->second.end() ? it->second : nullptr;
}

const PLACE_DB::ATOM_TABLE& PLACE_DB::get_atom_table_for_composite_gid(unsigned int gid) const {
    bool composite = false;
    const XY xy = get_xy_from_gid(gid, &composite);
    // Returning a shared empty table lets callers iterate without a null test. For a composite
    // block the table covers just the block's own position, not its whole footprint.
    if (!composite) return m_empty_atom_table;
    auto pos = m_atoms_by_xy.find_impl(xy);
    return pos != m_atoms_by_xy.end() ? pos->second : m_empty_atom_table;
}

void PLACE_DB::append_filtered(const ATOM_TABLE& table, std::vector<CDB_ATOM_NODE*>& atoms, ATOM_TYPE type) const {
    for (const auto& [gid, atom] : table) {
        // The kind is decided by the id under which the atom is filed, not by asking the atom.
        const bool keep = (type == PLACER_ATOMS && is_placer_id(gid)) ||
                          (type == ROUTE_ELEMENT_ATOMS && is_route_id(gid)) || type == ALL_ATOMS;
        if (keep) atoms.push_back(atom);
    }
}

void PLACE_DB::get_atoms_at_xy(const XY& xy, std::vector<CDB_ATOM_NODE*>& atoms, ATOM_TYPE type) const {
    auto pos = m_atoms_by_xy.find_impl(xy);
    if (pos != m_atoms_by_xy.end()) append_filtered(pos->second, atoms, type);
}

void PLACE_DB::get_atoms_at(unsigned int gid, std::vector<CDB_ATOM_NODE*>& atoms, ATOM_TYPE type) const {
    if (gid == DEV_ILLEGAL_GLOBAL_ID) return;
    bool composite = false;
    get_xy_from_gid(gid, &composite);
    if (!composite) {
        if (CDB_ATOM_NODE* atom = get_atom(gid); atom != nullptr) atoms.push_back(atom);
        return;
    }
    XY xy;
    int width = 0;
    int height = 0;
    if (!block_footprint(gid, xy, width, height)) return;
    // Walks the footprint column by column: a block at (4, 5), 2 wide and 3 high, visits (4, 5),
    // (4, 6), (4, 7), then (5, 5) to (5, 7).
    for (int c = 0; c < width; ++c) {
        for (int r = 0; r < height; ++r) {
            get_atoms_at_xy({xy.first + static_cast<unsigned int>(c), xy.second + static_cast<unsigned int>(r)}, atoms,
                            type);
        }
    }
}

void PLACE_DB::get_atoms_at(const XY& xy, std::vector<CDB_ATOM_NODE*>& atoms, ATOM_TYPE type) const {
    LOCATION location;
    location.x = xy.first;
    location.y = xy.second;
    const unsigned int gid = get_global_id(location);
    // With no block at the cell, this hands back the illegal id unchanged, and the first branch
    // below falls back to the cell's own table.
    const unsigned int base = get_base_gid_from_gid(gid);
    if (gid == DEV_ILLEGAL_GLOBAL_ID) {
        get_atoms_at_xy(xy, atoms, type);
    } else if (gid == base) {
        PLACE_DB_CHECK(is_placer_id(gid), "dygr_is_placer_id(gid)");
        bool composite = false;
        get_xy_from_gid(gid, &composite);
        if (composite) {
            get_atoms_at(gid, atoms, type);
        } else {
            get_atoms_at_xy(xy, atoms, type);
        }
    } else {
        // The block here is part of a larger one, so the query moves to the outermost block. If
        // that is composite, the result can include atoms from cells other than xy.
        get_atoms_at(base, atoms, type);
    }
}

unsigned int PLACE_DB::get_base_gid_from_gid(unsigned int gid) const {
    if (gid == DEV_ILLEGAL_GLOBAL_ID || m_place_hierarchy == nullptr) return gid;
    // Climbs to the outermost ancestor: with parents 30 to 20 to 10, id 30 gives 10. An id without
    // a parent, or a missing hierarchy, gives the id itself.
    for (unsigned int parent = m_place_hierarchy->get_parent_id(gid); parent != DEV_ILLEGAL_GLOBAL_ID;
         parent = m_place_hierarchy->get_parent_id(gid)) {
        gid = parent;
    }
    return gid;
}

unsigned int PLACE_DB::get_base_gid_from_atom(const CDB_ATOM_NODE* atom) const {
    unsigned int gid = atom->get_location_index();
    // A route id is first exchanged for the block at its position, and the climb starts from that
    // block. If there is none, the result is the illegal id.
    if (is_route_id(gid)) {
        const XY xy = get_xy_from_gid(gid);
        LOCATION location;
        location.x = xy.first;
        location.y = xy.second;
        gid = get_global_id(location);
    }
    return get_base_gid_from_gid(gid);
}

PLACE_DB::XY PLACE_DB::get_base_xy_from_atom(const CDB_ATOM_NODE* atom) const {
    const unsigned int base = get_base_gid_from_atom(atom);
    if (base == DEV_ILLEGAL_GLOBAL_ID) return {0xFFFFFFFFu, 0xFFFFFFFFu};
    return get_xy_from_gid(base);
}

void PLACE_DB::get_ale_atoms_of(unsigned int gid, std::vector<CDB_ATOM_NODE*>& atoms, bool half) const {
    if (!is_placer_id(gid) || m_place_info == nullptr || m_place_hierarchy == nullptr) return;
    const unsigned int parent = m_place_hierarchy->get_parent_id(gid);
    if (parent == DEV_ILLEGAL_GLOBAL_ID) return;
    const DYGR_PLACE_BLOCK* parent_block = m_place_info->get_block(parent);
    // Only direct children of a logic group are divided into logic elements; for other blocks
    // nothing is appended.
    if (parent_block == nullptr || parent_block->get_element_enum() != DYGR_ELEMENT_LOGIC_GROUP) return;
    const DYGR_PLACE_BLOCK* block = m_place_info->get_block(gid);
    if (block == nullptr) return;
    // A logic element of fewer than one slot (a device size below 2 for the
    // half form, or 0) has no z range.
    const int n = half ? m_ale_size / 2 : m_ale_size;
    if (n < 1) return;
    // Rounds z down to the start of its group. With m_ale_size 4, z 6 gives the range 4 to 7; the
    // half form has n 2 and gives 6 to 7.
    const int first = (block->get_z() / n) * n;
    auto pos =
        m_atoms_by_xy.find_impl({static_cast<unsigned int>(block->get_x()), static_cast<unsigned int>(block->get_y())});
    if (pos == m_atoms_by_xy.end()) return;
    for (const auto& [entry, atom] : pos->second) {
        // The same table also holds route elements filed at this cell, which have no block and so
        // no z to compare.
        if (!is_placer_id(entry)) continue;
        const DYGR_PLACE_BLOCK* b = m_place_info->get_block(entry);
        if (b == nullptr) continue;
        const int z = b->get_z();
        if (first <= z && z < first + n) atoms.push_back(atom);
    }
}

void PLACE_DB::get_ale_atoms_of(const CDB_ATOM_NODE* atom, std::vector<CDB_ATOM_NODE*>& atoms) const {
    get_ale_atoms_of(atom->get_location_index(), atoms, false);
}

void PLACE_DB::get_half_ale_atoms_of(const CDB_ATOM_NODE* atom, std::vector<CDB_ATOM_NODE*>& atoms) const {
    get_ale_atoms_of(atom->get_location_index(), atoms, true);
}

void PLACE_DB::get_atoms_in_bcm(unsigned int gid, std::vector<CDB_ATOM_NODE*>& atoms) const {
    // Configuration blocks are compared through the configuration utility;
    // without one (no configuration model loaded) no atom can be matched.
    if (gid == DEV_ILLEGAL_GLOBAL_ID || m_dbcm_util == nullptr) return;
    const XY xy = get_xy_from_gid(gid);
    // A gid the die does not know lies in no configuration block.
    if (xy.first == s_unknown_coordinate && xy.second == s_unknown_coordinate) return;
    // This id is the actual criterion. The column and row range computed below only limits which
    // cells are searched for atoms that share it.
    const unsigned int bcm = m_dbcm_util->get_top_level_dbcm_instance_id(gid);

    unsigned int first_column = 0;
    unsigned int first_row = 0;
    unsigned int columns = 0;
    unsigned int rows = 0;
    if (is_route_id(gid)) {
        first_row = xy.second;
        rows = 1;
        // The search takes in the neighbouring columns: x 5 starts at 4 and, with the extra column
        // below, covers 4, 5 and 6. At x 0 there is no left neighbour, and subtracting 1 would
        // wrap, so it starts at 0 and covers 0 and 1.
        first_column = xy.first == 0 ? 0u : xy.first - 1;
        columns = xy.first == 0 ? 1u : 2u;
        // m_route_info cannot be null here: a route id gets a known position only through it, and
        // unknown positions have already returned.
        const unsigned int bound = m_place_info != nullptr ? static_cast<unsigned int>(m_place_info->get_num_columns())
                                                           : static_cast<unsigned int>(m_route_info->get_x_extent());
        if (first_column < bound) ++columns;
    } else {
        // The search area is that of the footprint block, which may differ from the block asked
        // about.
        const unsigned int footprint =
            m_place_hierarchy != nullptr ? m_place_hierarchy->get_footprint_block_id(gid) : gid;
        XY origin;
        int width = 0;
        int height = 0;
        if (!block_footprint(footprint, origin, width, height) || width < 1) return;
        first_column = origin.first;
        first_row = origin.second;
        columns = static_cast<unsigned int>(width);
        rows = height < 1 ? 0u : static_cast<unsigned int>(height);
    }
    for (unsigned int c = 0; c < columns; ++c) {
        for (unsigned int r = 0; r < rows; ++r) {
            // Cells without a table, including any outside the die, are skipped.
            auto pos = m_atoms_by_xy.find_impl({first_column + c, first_row + r});
            if (pos == m_atoms_by_xy.end()) continue;
            for (const auto& [entry, atom] : pos->second) {
                if (m_dbcm_util->get_top_level_dbcm_instance_id(entry) == bcm) atoms.push_back(atom);
            }
        }
    }
}

// Yields the atoms' own ids from get_id(), not the global ids of their locations.
void PLACE_DB::get_atoms_in_bcm(unsigned int gid, std::vector<unsigned int>& atom_ids) const {
    std::vector<CDB_ATOM_NODE*> atoms;
    get_atoms_in_bcm(gid, atoms);
    for (const CDB_ATOM_NODE* atom : atoms) atom_ids.push_back(atom->get_id());
}

// PLACE_DB: the process-wide index of the design's atoms by placement location.
//
// Model
// -----
// Every placement location and routing element of the current die has a
// 32-bit global id (gid): ids with the top bit clear are placement blocks of
// the die's placement graph, 0x80000000 .. 0xFFFFFFFE are routing elements,
// and 0xFFFFFFFF (DEV_ILLEGAL_GLOBAL_ID) is no location. An atom's own
// location is its element kind and gid (CDB_ATOM_NODE::get_location_index).
//
// The index files each placed atom under the x/y position of its gid: a
// placement block's x/y, or a routing element's start tile, moved to its far
// end for the direction codes 1 (+x) and 4 (+y). One atom table (gid -> atom,
// in ascending gid order) exists per x/y position that ever received an atom,
// in a hash table keyed by (x, y) with the hash 7 * x + y. A position's table
// stays, possibly empty, until the next full rebuild. Gids the die does not
// know are filed under the fixed position (0xFFFFFFFF, 0xFFFFFFFF), which no
// real x/y query reaches, so insert, get and remove agree for them.
//
// The queries answer which atom sits on a gid, which atoms share an x/y
// position (filtered by placement or routing gids), a block's footprint, a
// logic element (m_ale_size z slots, or half of them), the top block of the
// placement hierarchy, and a configuration block. Results are appended to the
// caller's vector in ascending gid order per position; nothing is cleared.
//
// Ownership and lifetime: the index never owns atoms. PLACE_DB::get() builds
// the one instance on first use: it takes the current device's die, connects
// the notification handler (place_db_ntf_handler.h) when the setting
// sync_place_db was on at load, and rebuilds from the root atom netlist that
// the design database's root-netlist factory answers. From then on the
// handler keeps the index current as atoms of the root netlist are added,
// removed, deleted or moved. PLACE_DB::reset() drops the instance (also done
// when the root netlist is freed); the next get() builds a new one.
//
// Usage
// -----
//     PLACE_DB* db = PLACE_DB::get();
//     CDB_ATOM_NODE* atom = db->get_atom(gid);
//     std::vector<CDB_ATOM_NODE*> atoms;
//     db->get_atoms_at_xy({x, y}, atoms, PLACE_DB::PLACER_ATOMS);
//     std::vector<unsigned> ids;
//     db->get_atoms_in_bcm(gid, ids);
//
// Threads: one thread at a time uses the database and changes the netlist.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "ktl/ktl_hash_lite_sys.h"
#include "platform/dev/dev_fwd.h"

class CDB_ATOM_NETLIST;
class CDB_ATOM_NODE;
class CUT_DEV_DYGR_DBCM_UTIL;
class DYGR_DIE_INFO;
class DYGR_PLACE_HIERARCHY;
class DYGR_PLACE_INFO;
class DYGR_ROUTE_INFO;

// Hash and equality of an (x, y) key: 7 * x + y in unsigned 32-bit arithmetic.
struct PLACE_DB_XY_OPS {
    static std::uint32_t hash(const std::pair<unsigned int, unsigned int>& key) noexcept {
        return 7u * key.first + key.second;
    }
    static bool equal(const std::pair<unsigned int, unsigned int>& a,
                      const std::pair<unsigned int, unsigned int>& b) noexcept {
        return a == b;
    }
};

class PLACE_DB {
  public:
    using XY = std::pair<unsigned int, unsigned int>;
    using ATOM_TABLE = std::map<unsigned int, CDB_ATOM_NODE*>;
    using ATOMS_BY_XY = KTL_HASH_LITE<XY, ATOM_TABLE, PLACE_DB_XY_OPS>;

    // A location by coordinates; index 0xFFFFFFFF names a placement block.
    struct LOCATION {
        unsigned int x = 0;
        unsigned int y = 0;
        unsigned int z = 0;
        unsigned int index = 0xFFFFFFFFu;
        DEV_ELEMENT_ENUM elem = DEV_ELEMENT_INVALID;
    };

    // Filter of the x/y queries.
    enum ATOM_TYPE : int {
        PLACER_ATOMS = 0,         // atoms on placement ids
        ROUTE_ELEMENT_ATOMS = 1,  // atoms on routing-element ids
        ALL_ATOMS = 2,
    };

    // The position of gids the die does not know.
    static constexpr unsigned int s_unknown_coordinate = 0xFFFFFFFFu;

    // ---- the instance
    static PLACE_DB* get();
    static bool is_initted() { return s_place_db != nullptr; }
    // The setting sync_place_db as read at load.
    static bool enabled();
    static void reset();
    // Whether the instance is being built (its handlers then do nothing).
    static bool is_constructing() { return s_constructing; }

    ~PLACE_DB();
    PLACE_DB(const PLACE_DB&) = delete;
    PLACE_DB& operator=(const PLACE_DB&) = delete;

    // ---- index maintenance
    // Files `atom` under `gid` unless the gid is taken; returns the atom that
    // now holds it. Counts every call in m_num_atoms.
    CDB_ATOM_NODE* insert_atom_at_gid(CDB_ATOM_NODE* atom, unsigned int gid);
    // Takes `gid` out of the index; the atom that held it, or null.
    CDB_ATOM_NODE* remove_atom_at_gid(unsigned int gid);
    // The atom that holds `gid` (null: none), taken out of the index when it
    // is `atom`: one lookup for the test and the removal of a move.
    CDB_ATOM_NODE* remove_atom_at_gid_if(unsigned int gid, const CDB_ATOM_NODE* atom);

    // ---- rebuild, check, placement (place_db_update.cpp)
    // Rebuilds the index from the root netlist; nothing when already built
    // and `force` is false.
    void update(bool force);
    // Compares the root netlist with the index; debug output only.
    void check() const;
    // Moves `atom` in the index from `pre_gid` (its own location when
    // `use_atom_location`) to `gid`; with `use_atom_location` also sets the
    // atom's own location. False when another atom holds `gid`.
    bool place_atom(CDB_ATOM_NODE* atom, unsigned int gid, unsigned int pre_gid, bool use_atom_location);
    bool place_atom(CDB_ATOM_NODE* atom, const LOCATION& location);
    // Writes one placement record to the placement log.
    void l_log_place_atom(CDB_ATOM_NODE* atom, unsigned int gid) const;

    // ---- queries
    unsigned int get_atom_gid(const CDB_ATOM_NODE* atom) const;
    unsigned int get_global_id(const LOCATION& location) const;
    XY get_xy_from_gid(unsigned int gid, bool* is_composite = nullptr) const;
    CDB_ATOM_NODE* get_atom(unsigned int gid) const;
    CDB_ATOM_NODE* get_atom(const LOCATION& location) const;
    CDB_ATOM_NODE* get_atom_internal(unsigned int gid, const XY& xy) const;
    const ATOM_TABLE& get_atom_table_for_composite_gid(unsigned int gid) const;
    void get_atoms_at_xy(const XY& xy, std::vector<CDB_ATOM_NODE*>& atoms, ATOM_TYPE type) const;
    void get_atoms_at(unsigned int gid, std::vector<CDB_ATOM_NODE*>& atoms, ATOM_TYPE type) const;
    void get_atoms_at(const XY& xy, std::vector<CDB_ATOM_NODE*>& atoms, ATOM_TYPE type) const;
    unsigned int get_base_gid_from_gid(unsigned int gid) const;
    unsigned int get_base_gid_from_atom(const CDB_ATOM_NODE* atom) const;
    XY get_base_xy_from_atom(const CDB_ATOM_NODE* atom) const;
    void get_ale_atoms_of(unsigned int gid, std::vector<CDB_ATOM_NODE*>& atoms, bool half) const;
    void get_ale_atoms_of(unsigned int gid, std::vector<CDB_ATOM_NODE*>& atoms) const {
        get_ale_atoms_of(gid, atoms, false);
    }
    void get_half_ale_atoms_of(unsigned int gid, std::vector<CDB_ATOM_NODE*>& atoms) const {
        get_ale_atoms_of(gid, atoms, true);
    }
    void get_ale_atoms_of(const CDB_ATOM_NODE* atom, std::vector<CDB_ATOM_NODE*>& atoms) const;
    void get_half_ale_atoms_of(const CDB_ATOM_NODE* atom, std::vector<CDB_ATOM_NODE*>& atoms) const;
    void get_atoms_in_bcm(unsigned int gid, std::vector<CDB_ATOM_NODE*>& atoms) const;
    void get_atoms_in_bcm(unsigned int gid, std::vector<unsigned int>& atom_ids) const;

    // ---- state (read by the handler and by tests)
    CDB_ATOM_NETLIST* get_root_netlist() const { return m_root_netlist; }
    bool is_updated() const { return m_updated; }
    int get_num_atoms() const { return m_num_atoms; }
    int get_ale_size() const { return m_ale_size; }
    // The number of x/y positions that have an atom table.
    std::uint32_t get_num_positions() const { return m_atoms_by_xy.size(); }

  private:
    PLACE_DB();
    // The routing-element position rule; false when the die has no such element.
    bool route_element_xy(unsigned int gid, XY& xy) const;
    void append_filtered(const ATOM_TABLE& table, std::vector<CDB_ATOM_NODE*>& atoms, ATOM_TYPE type) const;
    // The footprint of block `gid`: its position and extents; false for no block.
    bool block_footprint(unsigned int gid, XY& xy, int& width, int& height) const;

    static std::unique_ptr<PLACE_DB> s_place_db;
    static bool s_constructing;

    const DYGR_DIE_INFO* m_die_info = nullptr;
    const DYGR_PLACE_INFO* m_place_info = nullptr;
    const DYGR_PLACE_HIERARCHY* m_place_hierarchy = nullptr;
    const DYGR_ROUTE_INFO* m_route_info = nullptr;
    CDB_ATOM_NETLIST* m_root_netlist = nullptr;
    int m_ale_size = 0;
    bool m_place_atom_log = false;
    bool m_update_log = false;
    bool m_debug_unplaced_atom = false;
    bool m_updated = false;
    int m_num_atoms = 0;
    ATOMS_BY_XY m_atoms_by_xy;
    ATOM_TABLE m_empty_atom_table;
    std::shared_ptr<CUT_DEV_DYGR_DBCM_UTIL> m_dbcm_util;
};

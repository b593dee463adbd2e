// U2B2_CFG_DB_MANAGER: the process-wide owner of the configuration side of
// one compiled design.
//
// Model
// -----
// The manager holds one layer store (U2B2_CFG_DB) per layer, made on demand;
// the location of every atom (U2B2_COORD: x, y, z, layer; layer -1 is no
// location) indexed by atom id, with one atom set per layer; the
// configuration that holds each atom (indexed by atom id); the configuration
// that owns each BLC routing-element id; and the placement information of
// the device, through which locations become placement global ids.
//
// Invariants
// - m_layer_atoms has exactly m_num_layers (>= 1) entries after construction,
//   reset, reset_design_data and every set_location.
// - An atom located through set_location on layer L is in the layer L set
//   and in no other.
// - m_id_to_location and m_id_to_config have the same size after
//   set_atom_netlist_size (256 after construction). set_config and
//   set_location need the id below it (size first); the reads and clears
//   ignore an id past it (get_config answers null).
//
// Ownership: the layer stores and atom sets belong to the manager; the
// configurations to the stores. The process-wide manager (s_instance) is
// freed only by destroy_instance; one taken out by swap_instance belongs to
// whoever received it. While a manager resets or destroys stores, or is
// destroyed, it is the process-wide one, so the configurations it deletes
// clear their atoms from it (not from another manager, nor a fresh one).
//
//     U2B2_CFG_DB_MANAGER* mgr = U2B2_CFG_DB_MANAGER::get_or_create_instance();
//     mgr->set_atom_netlist_size(netlist_atoms);
//     mgr->set_location(atom_id, U2B2_COORD(x, y, z, layer));
//     U2B2_CFG_DB* layer0 = mgr->get_or_create(0);
//     ...
//     U2B2_CFG_DB_MANAGER::destroy_instance();
//
// Threads: only the layer table is locked (get_or_create, get, destroy).
// set_config and clear_id_to_config write one slot each of a table that is
// not resized meanwhile; everything else is for one thread at a time.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "db/u2b2/u2b2_check.h"
#include "db/u2b2/u2b2_fwd.h"
#include "kgl/kgl_basic_coord.h"
#include "ktl/ktl_int_set.h"
#include "platform/pdb/pdb_object.h"
#include "platform/pdb/pdb_thunk.h"
#include "platform/thr/thr_fwd.h"

class CDB_RE_ROUTING;
class DBCM_DEVICE;
class DEV_DEVICE;
class DYGR_PLACE_INFO;
class DYGR_ROUTE_INFO;

// An atom location: x, y, z and layer; layer -1 means none. The default is
// the invalid coordinate {0, 0, 0, -1}.
class U2B2_COORD : public PDB_OBJECT {
  public:
    U2B2_COORD() { m_coord.m_data = {0, 0, 0, -1}; }
    U2B2_COORD(int x, int y, int z, int layer) { m_coord.m_data = {x, y, z, layer}; }

    int get_x() const { return m_coord[0]; }
    int get_y() const { return m_coord[1]; }
    int get_z() const { return m_coord[2]; }
    int get_layer() const { return m_coord[3]; }
    bool is_invalid() const { return m_coord[3] == -1; }

    bool operator==(const U2B2_COORD& o) const { return m_coord == o.m_coord; }

    // The stored form, both directions: the object, then "m_coord" (its
    // coordinate object with the 16 bytes of x, y, z and layer).
    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<U2B2_COORD> s_thunk;

    KGL::BASIC_COORD<4, int> m_coord;
};

// The database type of the configuration archive's file name.
inline constexpr const char* U2B2_CFG_DB_PDB_TYPE = "u2b2_db_cfg_db";

class U2B2_CFG_DB_MANAGER : public PDB_OBJECT {
  public:
    // ---- the process-wide manager
    static U2B2_CFG_DB_MANAGER* create_instance(bool khd_mode);
    static U2B2_CFG_DB_MANAGER* get_instance() { return s_instance; }
    static U2B2_CFG_DB_MANAGER* get_or_create_instance() {
        return s_instance != nullptr ? s_instance : create_instance(false);
    }
    // Installs `mgr` (may be null) and returns the one held before; nothing is destroyed.
    static U2B2_CFG_DB_MANAGER* swap_instance(U2B2_CFG_DB_MANAGER* mgr);
    static void destroy_instance();
    static bool is_khd_mode() { return s_khd_mode; }

    U2B2_CFG_DB_MANAGER();
    ~U2B2_CFG_DB_MANAGER();
    U2B2_CFG_DB_MANAGER(const U2B2_CFG_DB_MANAGER&) = delete;
    U2B2_CFG_DB_MANAGER& operator=(const U2B2_CFG_DB_MANAGER&) = delete;

    // ---- layer stores
    U2B2_CFG_DB* get_or_create(int layer);
    U2B2_CFG_DB* get(int layer);
    void destroy(int layer);
    int get_num_layers() const { return m_num_layers; }
    std::size_t get_layer_table_size() const { return m_layer_cfg_dbs.size(); }

    // ---- atoms and locations
    void set_atom_netlist_size(unsigned count);
    unsigned get_atom_netlist_size() const { return static_cast<unsigned>(m_id_to_location.size()); }
    // Inline: a location on the layer and in the 64-id word of the last
    // insertion into a layer set (the cursor) costs a compare; every other
    // case (and every refusal) goes through set_location_slow.
    void set_location(unsigned atom_id, U2B2_COORD location) {
        if (cursor_key(atom_id, location.get_layer()) == m_cursor_key) [[likely]] {
            *m_cursor_word |= U2B2_ATOM_SET::bit_of(atom_id);
            m_id_to_location[atom_id] = location;
            return;
        }
        set_location_slow(atom_id, location);
    }
    void clear_location(unsigned atom_id);
    bool has_location(unsigned atom_id) const;
    U2B2_COORD get_location(unsigned atom_id, bool block_origin) const;
    std::int32_t get_global_id(unsigned atom_id, bool map_id) const;
    const U2B2_ATOM_SET* get_atoms_on_layer(int layer) const;
    void remove_atom_from_layer(unsigned atom_id, int layer);
    void get_atoms_in_top_level_bcm(unsigned atom_id, unsigned bcm_gid, U2B2_ATOM_SET& out) const;

    // ---- configurations
    // Inline: every add_atom and remove_atom of a configuration writes here.
    void set_config(unsigned atom_id, U2B2_CONFIG* config) {
        U2B2_CHECK_IN("db/u2b2/u2b2_cfg_db_manager", atom_id < m_id_to_config.size(),
                      "atom_id < m_id_to_config.size()");
        m_id_to_config[atom_id] = config;
    }
    U2B2_CONFIG* get_config(unsigned atom_id) const {
        return atom_id < m_id_to_config.size() ? m_id_to_config[atom_id] : nullptr;
    }
    void clear_id_to_config(unsigned atom_id) {
        if (atom_id < m_id_to_config.size()) m_id_to_config[atom_id] = nullptr;
    }
    void set_config_for_blc_re_id(int id, U2B2_CONFIG* config) { m_blc_re_id_to_config[id] = config; }
    U2B2_CONFIG* get_config_for_blc_re_id(int id) const;
    void clear_blc_re_id_to_config(int id) { m_blc_re_id_to_config.erase(id); }
    bool has_blc_re_id(int id) const { return m_blc_re_id_to_config.count(id) != 0; }

    // ---- set-up and teardown
    void reset();
    void reset_design_data();
    void set_device_info(const DEV_DEVICE* device);
    const DYGR_PLACE_INFO* get_place_info() const { return m_place_info; }
    std::string get_revision_name() const;
    // The same, without a manager: the current compiler instance's revision,
    // else the project settings' one.
    static std::string current_revision_name();

    // ---- debug dumps (u2b2_cfg_db_manager_dump.cpp); they change nothing
    // The layers' configurations with their atoms (layer 1 on), the location
    // table, the atom-to-configuration table and the BLC id map; then flush.
    void dump_log(const DBCM_DEVICE* device, std::ofstream& out) const;
    // Per configuration with an instance, its BLC ids' routing-element names
    // (the ids are nodes of `routing`); `layer_store` is not read. An id that
    // is no live node of the store is written as "<id> (no routing node)".
    void dump_blc_re_id_to_config(const DBCM_DEVICE* device, const U2B2_CFG_DB* layer_store,
                                  const CDB_RE_ROUTING* routing, const DYGR_ROUTE_INFO* route_info,
                                  std::ostream& out) const;

    // ---- the configuration archive
    // Only the location table is stored: "<revision>_u2b2_db_cfg_db.cdb" in
    // the working directory, one pointer entry with an empty name and the
    // extension ".cdb". Writing stores the process-wide manager (internal
    // errors "!s_khd_mode", then "s_instance != NULL"); reading makes a new
    // process-wide manager from the archive (internal error "s_instance ==
    // NULL" when one exists) and leaves none on failure. Persistence errors
    // are posted, not passed on, except that a missing archive found by the
    // entry read is silent.
    static void write_to_pdb();
    static void read_from_pdb();
    // The stored form, both directions: the object, then "m_id_to_location":
    // the entry count, then each entry (atom id 0 first) as a U2B2_COORD.
    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<U2B2_CFG_DB_MANAGER> s_thunk;

  private:
    // Makes this manager the process-wide one for the life of the guard, so
    // that the configurations it deletes clear their atoms from it.
    class AS_INSTANCE;

    void set_location_slow(unsigned atom_id, U2B2_COORD location);
    void free_layer_stores();
    const DYGR_PLACE_INFO* place_info_or_current() const;

    std::vector<U2B2_CFG_DB*> m_layer_cfg_dbs;
    std::vector<U2B2_COORD> m_id_to_location;
    std::vector<U2B2_CONFIG*> m_id_to_config;
    std::unordered_map<int, U2B2_CONFIG*> m_blc_re_id_to_config;
    std::vector<U2B2_ATOM_SET*> m_layer_atoms;
    // One bit per entry of m_id_to_location, in words of 64 ids: a clear bit
    // means the entry is invalid, a set bit that it may be valid. The ids the
    // inline set_location locates are in the cursor word until the cursor is
    // released, which folds that word in (so a set bit may also be a layer
    // set's bit of an id whose entry a shrinking table dropped). A read
    // archive sets every bit.
    std::vector<unsigned long long> m_maybe_located;
    // The word of a layer set that set_location set a bit of last (locations
    // come in runs of neighbouring ids on one layer) and its key, layer and
    // word index (cursor_key). Set only for a word whose ids are all inside
    // the table and none of which may be located on another layer, so that
    // the inline path may locate any of them. Released before every erase
    // from a layer set, every freeing of the sets and every change of the
    // table size: then no word, and a key no atom has.
    static std::uint64_t cursor_key(unsigned atom_id, int layer) {
        return (std::uint64_t{static_cast<std::uint32_t>(layer)} << 32) | (atom_id >> 6);
    }
    void release_cursor();
    // The nodes of the layer sets' words that reset_design_data took from the
    // sets it freed; set_location_slow makes new words in them, so that a
    // design located again after a reset allocates no words. Freed with the
    // manager.
    std::vector<std::map<unsigned, unsigned long long>::node_type> m_spare_words;
    std::uint64_t m_cursor_key = ~std::uint64_t{0};
    unsigned long long* m_cursor_word = nullptr;
    int m_num_layers = 1;
    const DYGR_PLACE_INFO* m_place_info = nullptr;
    THR_MUTEX* m_mutex = nullptr;
    THR_RW_SEMAPHORE* m_rw_sem = nullptr;

    static U2B2_CFG_DB_MANAGER* s_instance;
    static bool s_khd_mode;
};

// CDB_ATOM_NETLIST: one level of an atom netlist.
//
// See db/cdb_atom/cdb_atom_netlist.h for the model and a usage example; this
// header declares the container.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "db/cdb_atom/cdb_atom_fwd.h"
#include "db/cdb_atom/cdb_atom_platform.h"
#include "ktl/ktl_hash_lite_sys.h"
#include "platform/pdb/cga_object.h"

// One compiler-placed region of a netlist. A new region has the box
// (1, 1, 0, 0) and type 2, as a region read back starts before its members
// are read.
struct CDB_ATOM_REGION {
    std::uint32_t name_id = 0;
    std::uint32_t bbox[4] = {1, 1, 0, 0};
    CDB_ATOM_REGION_TYPE type = static_cast<CDB_ATOM_REGION_TYPE>(2);

    // The stored form: name_id, the four box values, type
    // (cdb_atom_netlist_pdb.cpp).
    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_ANY_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<CDB_ATOM_REGION> s_thunk;
};

// The string hash of the name maps and of the created-from map: over the
// characters up to the first NUL, each taken as a signed byte,
// h = 17 * h + c from 0, in 64-bit unsigned arithmetic. The value is part of
// the interface (map iteration orders follow it), so it must not change.
struct STL_CASE_SENSITIVE_HASH_COMPARE {
    std::size_t operator()(const std::string& text) const noexcept { return hash(text.c_str()); }
    static std::uint64_t hash(const char* text) noexcept {
        std::uint64_t h = 0;
        for (const char* c = text; *c != '\0'; ++c) {
            h = 17 * h + static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<signed char>(*c)));
        }
        return h;
    }
};

struct CDB_DUMP_STRUCT;

template <typename ITER>
class CDB_ATOM_RANGE;

class CDB_ATOM_NETLIST : public CGA_OBJECT {
  public:
    using NODE_LIST = std::list<CDB_ATOM_NODE*>;
    using NODE_LIST_ITERATOR = NODE_LIST::iterator;
    using NODE_LIST_CONST_ITERATOR = NODE_LIST::const_iterator;
    // Atom id -> position in the list of the netlist that holds the atom.
    using ID_ATOM_MAP = KTL_HASH_LITE<CDB_ATOM_ID, NODE_LIST_ITERATOR>;
    using CREATED_FROM_MAP = std::unordered_map<std::string, std::string, STL_CASE_SENSITIVE_HASH_COMPARE>;
    using ATOM_RANGE = CDB_ATOM_RANGE<CDB_ATOM_ITERATOR<false>>;
    using CONST_ATOM_RANGE = CDB_ATOM_RANGE<CDB_ATOM_ITERATOR<true>>;

    // An empty owning netlist without model (modifiable) or namespace; fires
    // NETLIST_CREATED last.
    CDB_ATOM_NETLIST();
    CDB_ATOM_NETLIST(const CDB_ATOM_NETLIST&) = delete;
    CDB_ATOM_NETLIST& operator=(const CDB_ATOM_NETLIST&) = delete;
    // Fires NETLIST_DELETED first; an owning netlist deletes its atoms.
    ~CDB_ATOM_NETLIST() override;

    // ---- configurable object (the accessors are generated per member, see
    //      cdb_atom_netlist_members_auto.h)
    void serialize(PDB_SEGMENT& segment) override;
    const PDB_VIRTUAL_THUNK_INFO* pdb_thunk_info() const override;
    const void* pdb_this_ptr() const override { return this; }
    CGA_OBJTYPE_ENUM cga_object_type() const override { return CGA_OBJTYPE_CDB_ATOM_NETLIST; }
    void reset_to_default() override;
    bool get_bool_data(CGA_OBJECT_BOOL_DATA_ENUM key, bool* value) const override;
    bool set_bool_data(CGA_OBJECT_BOOL_DATA_ENUM key, bool value) override;
    bool get_hdbid_data(CGA_OBJECT_HDBID_DATA_ENUM key, unsigned* value) const override;
    bool set_hdbid_data(CGA_OBJECT_HDBID_DATA_ENUM key, unsigned value) override;
    bool get_int_data(CGA_OBJECT_INT_DATA_ENUM key, int* value) const override;
    bool set_int_data(CGA_OBJECT_INT_DATA_ENUM key, int value) override;
    bool get_uint_data(CGA_OBJECT_UINT_DATA_ENUM key, unsigned* value) const override;
    bool set_uint_data(CGA_OBJECT_UINT_DATA_ENUM key, unsigned value) override;
    // The netlist's persistence entry (registered by the netlist persistence).
    static const PDB_CLASS_THUNK<CDB_ATOM_NETLIST> s_thunk;
    // The stored form of the netlist's own members, both directions
    // (cdb_atom_netlist_pdb.cpp).
    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>& segment);

    // Key-indexed accessor tables of the configurable-object interface (an
    // empty entry is a key the netlist does not serve).
    using GET_BOOL_FUNC = bool (CDB_ATOM_NETLIST::*)(bool*) const;
    using SET_BOOL_FUNC = void (CDB_ATOM_NETLIST::*)(bool);
    using GET_HDBID_FUNC = unsigned (CDB_ATOM_NETLIST::*)(unsigned*) const;
    using SET_HDBID_FUNC = void (CDB_ATOM_NETLIST::*)(unsigned);
    using GET_INT_FUNC = int (CDB_ATOM_NETLIST::*)(int*) const;
    using SET_INT_FUNC = void (CDB_ATOM_NETLIST::*)(int);
    using GET_UINT_FUNC = unsigned (CDB_ATOM_NETLIST::*)(unsigned*) const;
    using SET_UINT_FUNC = void (CDB_ATOM_NETLIST::*)(unsigned);
    static const std::array<GET_BOOL_FUNC, CGA_OBJECT_BOOL_DATA_MAX> m_get_bool_funcs;
    static const std::array<SET_BOOL_FUNC, CGA_OBJECT_BOOL_DATA_MAX> m_set_bool_funcs;
    static const std::array<GET_HDBID_FUNC, CGA_OBJECT_HDBID_DATA_MAX> m_get_hdbid_funcs;
    static const std::array<SET_HDBID_FUNC, CGA_OBJECT_HDBID_DATA_MAX> m_set_hdbid_funcs;
    static const std::array<GET_INT_FUNC, CGA_OBJECT_INT_DATA_MAX> m_get_int_funcs;
    static const std::array<SET_INT_FUNC, CGA_OBJECT_INT_DATA_MAX> m_set_int_funcs;
    static const std::array<GET_UINT_FUNC, CGA_OBJECT_UINT_DATA_MAX> m_get_uint_funcs;
    static const std::array<SET_UINT_FUNC, CGA_OBJECT_UINT_DATA_MAX> m_set_uint_funcs;

    bool get_cga_object_bool_eco_skip_vpr(bool* value) const;
    void set_cga_object_bool_eco_skip_vpr(bool value);
    bool get_cga_object_bool_in_verification_mode(bool* value) const;
    void set_cga_object_bool_in_verification_mode(bool value);
    bool get_cga_object_bool_modified_by_ace(bool* value) const;
    void set_cga_object_bool_modified_by_ace(bool value);
    bool get_cga_object_bool_own_all_nodes(bool* value) const;
    void set_cga_object_bool_own_all_nodes(bool value);
    bool get_cga_object_bool_uses_latch_info(bool* value) const;
    void set_cga_object_bool_uses_latch_info(bool value);
    unsigned get_cga_object_hdbid_name_id(unsigned* value) const;
    void set_cga_object_hdbid_name_id(unsigned value);
    int get_cga_object_int_estimate_hle_comb_count(int* value) const;
    void set_cga_object_int_estimate_hle_comb_count(int value);
    unsigned get_cga_object_uint_last_saved_ace_position(unsigned* value) const;
    void set_cga_object_uint_last_saved_ace_position(unsigned value);

    // ---- atom set (each change requires is_modifiable())
    void add_node(CDB_ATOM_NODE* node, bool skip_name_check = false);
    bool remove_node_by_iterator(NODE_LIST_ITERATOR pos);
    bool remove_node_by_iterator(const CDB_ATOM_ITERATOR<false>& pos);
    bool remove_node(CDB_ATOM_NODE& node);
    bool move_node(CDB_ATOM_NODE& node, CDB_ATOM_NETLIST& other, bool check_ownership);
    bool destroy_node(CDB_ATOM_NODE*& node);
    void destroy_node(const CDB_ATOM_ITERATOR<false>& pos);
    void remove_flagged_nodes();
    void assimilate(CDB_ATOM_NETLIST* other);
    void set_own_all_nodes(bool own);
    bool owns_all_nodes() const { return m_own_all_nodes; }

    // ---- ids
    void insert_into_id_atom_map(NODE_LIST_ITERATOR pos);
    void erase_from_id_atom_map(NODE_LIST_ITERATOR pos);
    void notify_atom_id_changed(CDB_ATOM_ID old_id, CDB_ATOM_NODE* node);
    CDB_ATOM_NODE* get_atom_by_id(CDB_ATOM_ID id) const;
    NODE_LIST_ITERATOR get_node_iter_by_id(CDB_ATOM_ID id);
    NODE_LIST_ITERATOR get_node_iter(CDB_ATOM_NODE* node);
    bool is_node_iter_end(NODE_LIST_CONST_ITERATOR pos) const { return pos == m_node_list.end(); }
    // Whether this netlist and `other` share one id map.
    bool shares_id_atom_map_with(const CDB_ATOM_NETLIST& other) const {
        return m_id_atom_map != nullptr && m_id_atom_map == other.m_id_atom_map;
    }
    // Renumbers the atoms from `new_start_id` upwards in list order, calling
    // callback(old id, new id) for each before anything changes, rebuilds the
    // id map, maps the complement-id parameter of dynamic atoms to the new
    // ids and leaves the next-id counter above every id in use
    // (cdb_atom_synth_seed.cpp).
    void reindex_ids(unsigned int new_start_id, const std::function<void(unsigned int, unsigned int)>& callback);
    // The number of entries of the id map (shared by a whole hierarchy); 0
    // for a non-owning netlist.
    std::size_t id_atom_map_size() const { return m_id_atom_map != nullptr ? m_id_atom_map->size() : 0; }

    // ---- queries
    bool is_modifiable() const;
    std::uint64_t size(CDB_TRAVERSE style) const;
    const NODE_LIST& get_node_list() const { return m_node_list; }
    const NODE_LIST& get_blackboxes() const { return m_blackboxes; }
    NODE_LIST_ITERATOR begin_raw() { return m_node_list.begin(); }
    NODE_LIST_ITERATOR end_raw() { return m_node_list.end(); }
    ATOM_RANGE nodes(CDB_TRAVERSE style);
    CONST_ATOM_RANGE nodes(CDB_TRAVERSE style) const;
    static CDB_ATOM_NETLIST_NOTIFIER& get_notifier();

    // ---- flags over all atoms
    void set_all_flags(std::uint32_t mask);
    void clear_all_flags(std::uint32_t mask);
    void clear_all_flags();
    // ORs in (clears) the flag's mask in the dynamic-flag word of every
    // output terminal's synthesis data, creating the data where missing.
    void set_all_node_flags(const GEN_DYN_FLAG& flag);
    void clear_all_node_flags(const GEN_DYN_FLAG& flag);

    // ---- model, regions, ground terminal
    void set_kdb_model(KDB_MODEL* model);
    // Creates the transformation manager on the first call; kept for the
    // netlist's lifetime.
    void init_transformation_manager();
    KPT::TRANSFORMATION_MANAGER* get_transformation_manager() const { return m_transformation_manager; }
    KDB_MODEL* get_kdb_model() const { return m_kdb_model; }
    std::vector<CDB_ATOM_REGION> get_compiler_placed_regions(CDB_ATOM_REGION_TYPE type) const;
    void clear_compiler_placed_regions(CDB_ATOM_REGION_TYPE type);
    void add_compiler_placed_region(const CDB_ATOM_REGION& region) { m_compiler_placed_regions.push_back(region); }
    CDB_ATOM_OTERM* get_gnd_oterm() const { return m_gnd_oterm; }
    void set_gnd_oterm(CDB_ATOM_OTERM* oterm) { m_gnd_oterm = oterm; }

    // ---- names
    HDB_NAMESPACE* get_namespace() const;
    bool uses_namespace() const { return m_namespace != nullptr; }
    // Whether the netlist had a namespace before.
    bool set_namespace(HDB_NAMESPACE* name_space);
    std::uint32_t get_instance_name_id() const { return m_instance_name_id; }
    // The netlist's own name: set once (the same name again is accepted),
    // cleared with null / 0; it must come from the netlist's namespace.
    void set_instance_name(HDB_INSTANCE_NAME* name);
    void set_instance_name_id(std::uint32_t name_id);
    // Without a namespace the global name of the id; under a blackbox the
    // blackbox atom's name; else the id resolved in the namespace.
    HDB_INSTANCE_NAME* get_instance_name() const;
    bool names_are_cached() const { return m_names_cached; }
    void invalidate_name_caches() { m_names_cached = false; }
    // Name lookups (cdb_atom_netlist_names.cpp). The caches are built on
    // demand and dropped by every change of the atom set or of an atom name.
    using ATOM_NAME_MAP = std::unordered_map<std::string, CDB_ATOM_NODE*, STL_CASE_SENSITIVE_HASH_COMPARE>;
    // Makes the name-to-atom and boundary-port caches current.
    void cache_names() const;
    // The atom named `name`, or null. LOCAL and RAW look in this netlist
    // (LOCAL hides virtual atoms); FLATTEN descends through the blackboxes
    // on the name's path into their child netlists.
    CDB_ATOM_NODE* get_atom(const HDB_INSTANCE_NAME* name, CDB_TRAVERSE style) const;
    // The boundary port whose instance unit name is `port_name`, or null.
    CDB_ATOM_NODE* get_boundary_port(const std::string& port_name) const;
    // Builds, once, the map from the root path of each namespace of this
    // netlist and of every netlist below it to that netlist.
    void cache_namespace_to_atom_netlist_map();
    const std::map<std::string, CDB_ATOM_NETLIST*>& get_namespace_to_atom_netlist_map() const {
        return m_namespace_to_netlist;
    }
    // Fills `names` (cleared first) with every atom of the list under the
    // unit name of its instance name; the first atom of a name wins.
    void build_atom_name_map(ATOM_NAME_MAP* names) const;
    CDB_ATOM_BLACKBOX* get_parent_blackbox() const { return m_parent_blackbox; }
    // Links this netlist under `parent` (which must already name it as its
    // child), or unlinks it with null; called by
    // CDB_ATOM_BLACKBOX::set_child_netlist only.
    void set_parent_blackbox(CDB_ATOM_BLACKBOX* parent);

    // ---- synthesis information
    CDB_ATOM_NETLIST_SYNTH_INFO* get_synthesis_info() const { return m_synth_info; }
    void set_synthesis_info(CDB_ATOM_NETLIST_SYNTH_INFO* info);
    // Creates the synthesis information for this netlist with the three
    // arguments unless it has one (cdb_atom_synth_seed.cpp).
    void prepare_synthesis_info(bool is_partition, int partition_id, int debug_counter_start_at);

    // ---- checks
    bool sanity_check(unsigned level) const;
    // Walks from every input and output atom through all connections, checks
    // each atom reached, and reports atoms nothing reaches; one line on `os`
    // per finding. True when nothing was found.
    bool check_netlist(std::ostream& os);

    // ---- duplicate output terminals (cdb_atom_duplicates.cpp)
    // Fills *dups with (duplicate output terminal, output terminal it was
    // made from) for every terminal the created-from records name as a
    // duplicate; the source is null when no terminal carries its name. With
    // `follow_chains` a duplicate pairs with the first source of its record
    // chain, else with its record's own source.
    void build_list_of_duplicate_oterms(std::vector<std::pair<CDB_ATOM_OTERM*, CDB_ATOM_OTERM*>>* dups,
                                        bool follow_chains);

    // ---- register verification records (cdb_atom_verification.cpp); ids
    //      are instance-name ids. Recording needs verification mode.
    void initialize_verification_info();
    bool in_verification_mode() const { return m_in_verification_mode; }
    void record_register_inversion(unsigned int id);
    void record_stuck_at_register(unsigned int id, std::string value);
    void record_register_merge(unsigned int merged, unsigned int survivor);
    void record_register_duplication(unsigned int duplicated, unsigned int copy);
    // Appends every record of `other` (left unchanged) to this netlist's.
    void adopt_verification_info(CDB_ATOM_NETLIST* other);
    // Prints the records at debug level 2.
    void dump_verification_info();

    // ---- debug dumps (cdb_atom_dump.cpp)
    // "((CDB_ATOM_NETLIST*)<address>)" and the parent blackbox or " <root>".
    std::string ddump_short() const;
    // The netlist at `level` (0 short form, 1 one line, 2 and more the atoms
    // too), every line after `indent` blanks.
    virtual void ddump(std::ostream& os, unsigned long level, unsigned long indent) const;
    void ddump(unsigned long level) const;
    void ddump() const;
    // "Netlist is:" and every atom's dump_node.
    std::ostream& dump_netlist(std::ostream& os) const;
    // Every atom's dump_node into the request's text file.
    void dump_netlist(CDB_DUMP_STRUCT* request);
    void new_dump_netlist(CDB_DUMP_STRUCT* request);

    // ---- after reading from storage
    void init_transient_members_after_deserialization();
    void init_virtual_after_deserialization();
    // The same flags for one atom at a time, so that a walk over the atoms
    // read can set them on its way; the virtual ports of each definition are
    // looked up once per setter.
    class VIRTUAL_FLAG_SETTER {
      public:
        VIRTUAL_FLAG_SETTER();
        ~VIRTUAL_FLAG_SETTER();
        VIRTUAL_FLAG_SETTER(const VIRTUAL_FLAG_SETTER&) = delete;
        VIRTUAL_FLAG_SETTER& operator=(const VIRTUAL_FLAG_SETTER&) = delete;
        void apply(CDB_ATOM_NODE* node);

      private:
        struct CACHE;
        std::unique_ptr<CACHE> m_cache;
    };

    // ---- A2C definitions (cdb_atom_a2c.cpp)
    // Refills the process-wide lutmask definition cache from the trait table;
    // called after a netlist has been read from storage.
    static void sync_a2c_definitions_from_dtrait();

    // ---- created-from map (cdb_atom_created_from.cpp)
    // Records that `new_atom` (an atom or output terminal name) was created
    // from `src_atom`; a record that would close a chain into a loop is
    // dropped, a record for a name already recorded replaces it.
    void add_new_atom_to_created_from_map(const HDB_INSTANCE_NAME* new_atom, const HDB_INSTANCE_NAME* src_atom);
    // Adds the records described by the atoms' created-from assignments;
    // existing records stay.
    void build_created_from_map_from_hdb_assignments();
    // Whether `new_atom_name` has a record; on true `orig_atom_name` holds
    // the end of its chain.
    bool get_created_from_name(const std::string* new_atom_name, std::string* orig_atom_name);
    // The created-from summary of an atom's outputs and of the atom itself
    // ("q(src), atom_src"); whether it is non-empty.
    bool get_created_from_atom_name(CDB_ATOM_NODE* atom, std::string* src_atom_name);
    const CREATED_FROM_MAP& get_created_from_map() const { return m_created_from_map; }

  private:
    friend class CDB_ATOM_NODE;
    // Lets tests set up states the public operations refuse to make (such
    // as created-from records that run in a circle, as read from storage).
    friend struct CDB_ATOM_NETLIST_TEST_ACCESS;
    // Persistence (cdb_atom_netlist_pdb.cpp): the read guard checks the
    // structure a read made and releases what a failed read made.
    friend class CDB_ATOM_PDB_READ_GUARD;
    template <bool IS_CONST>
    friend class CDB_ATOM_ITERATOR;

    void check_modifiable_or_die() const;
    // The checks of add_node; `leaving` is the netlist the atom is being
    // moved out of (its parent link and, in one hierarchy, its id entry go
    // with it), or null.
    void check_add_preconditions(const CDB_ATOM_NODE* node, bool skip_name_check,
                                 const CDB_ATOM_NETLIST* leaving) const;
    void check_gnd_delete(const CDB_ATOM_NODE* node) const;
    // Takes a removed atom out of the netlist's ownership: id entry, parent
    // link, a blackbox's child netlist.
    void release_owned_atom(NODE_LIST_ITERATOR pos);
    void note_atom_set_changed();
    void sync_id_atom_map_with_ownership();

    HDB_NAMESPACE* m_namespace = nullptr;
    KDB_MODEL* m_kdb_model = nullptr;
    CDB_ATOM_BLACKBOX* m_parent_blackbox = nullptr;
    NODE_LIST m_node_list;
    CREATED_FROM_MAP m_created_from_map;
    std::map<std::string, CDB_ATOM_NETLIST*> m_namespace_to_netlist;
    std::vector<std::uint32_t>* m_inverted_register_vec = nullptr;
    std::vector<std::pair<std::uint32_t, std::string>>* m_stuck_at_register_vec = nullptr;
    std::vector<std::pair<std::uint32_t, std::uint32_t>>* m_merged_register_vec = nullptr;
    std::vector<std::pair<std::uint32_t, std::uint32_t>>* m_duplicated_register_vec = nullptr;
    CDB_ATOM_NETLIST_SYNTH_INFO* m_synth_info = nullptr;
    mutable std::unordered_map<std::string, CDB_ATOM_NODE*, STL_CASE_SENSITIVE_HASH_COMPARE> m_boundary_port_names;
    mutable std::map<const HDB_INSTANCE_NAME*, CDB_ATOM_NODE*> m_name_to_atom;
    mutable bool m_names_cached = false;
    THR_MUTEX* m_cache_mutex;
    NODE_LIST m_blackboxes;
    CDB_ATOM_OTERM* m_gnd_oterm = nullptr;
    std::vector<CDB_ATOM_REGION> m_compiler_placed_regions;
    KPT::TRANSFORMATION_MANAGER* m_transformation_manager = nullptr;
    std::shared_ptr<ID_ATOM_MAP> m_id_atom_map;
    std::uint64_t m_num_atoms = 0;
    std::uint64_t m_num_non_virtual_atoms = 0;
    std::uint32_t m_instance_name_id = 0;
    std::uint8_t m_own_all_nodes : 1;
    std::uint8_t m_modified_by_ace : 1;
    std::uint8_t m_uses_latch_info : 1;
    std::uint8_t m_in_verification_mode : 1;
    std::uint8_t m_eco_skip_vpr : 1;
    std::int32_t m_estimate_hle_comb_count = -1;
    std::uint32_t m_last_saved_ace_position = 0;
};

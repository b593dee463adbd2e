// The annotation stores a timing netlist owns beside its graph: routing-hop
// trees and their per-corner delays, detailed timing graphs, the
// time-borrowing database, PLL clock and jitter information, and the latch
// conversion log.
//
// These classes hold the members the graph code reads and keeps consistent
// when nodes and edges go away (drop a node's or an edge's entries, size
// per-corner stores), when another netlist is merged in (merge: entries of
// mapped old ids are copied under their new ids) and when ids are renumbered
// (reorder: entries follow their ids through the permutation); the
// annotation code that fills them and their stored forms are added with
// that code.
#pragma once

#include "ktl/ktl_hash_lite_sys.h"
#include "ktl/ktl_int_set.h"
#include "ktl/ktl_paged_vector_sys.h"
#include "platform/cfg/cfg.h"
#include "kgl/kgl_forest.h"
#include "platform/pdb/pdb_fwd.h"
#include "platform/pdb/pdb_object.h"
#include "tsm/tdb/tdb_cdb_link.h"
#include "tsm/tdb/tdb_chunked_vector.h"
#include "tsm/tdb/tdb_delay_types.h"
#include "tsm/tdb/tdb_detailed_timing_graph.h"
#include "tsm/tdb/tdb_fwd.h"
#include "tsm/tdb/tdb_id_mapper.h"
#include "tsm/tdb/tdb_memory.h"
#include "tsm/tdb/tdb_permutation.h"
#include "tsm/tdb/tdb_re_hop_delays.h"
#include "tsm/tdb/tdb_annotation_ids.h"
#include "tsm/tdb/tdb_detailed_timing_manager.h"
#include "tsm/tdb/tdb_borrow_db.h"
#include "tsm/tdb/tdb_pll_clock_info.h"
#include "tsm/tdb/tdb_jitter_info.h"
#include "tsm/tdb/tdb_convert_latches_log.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <ostream>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

class CDB_ATOM_ITERM;
class CDB_ATOM_OTERM;

class CDB_ATOM_NETLIST;
class CDB_ATOM_NODE;
class CDB_RE_ROUTING;
class FIO_PATH;
class HDB_INSTANCE_NAME;

// The stored form of a multimap of ints: the entry count (32-bit), then each
// entry's key and value as signed 32-bit integers; reading empties the map
// and inserts every entry, equal keys included.
void operator<<(std::unordered_multimap<int, int>& map, PDB_BASE_SEGMENT& segment);

// ---------------------------------------------------------------- routing hops
// Routing-element gids: all ones is none; a routing element's gid lies in
// 0x80000000..0xFFFFFFFE (an atom whose placement location lies there sits
// on a routing element).
inline constexpr unsigned TDB_INVALID_GID = 0xFFFFFFFFu;
inline constexpr bool tdb_is_re_gid(unsigned gid) { return gid >= 0x80000000u && gid != TDB_INVALID_GID; }

// The unateness of a hop whose unateness is not known (and of a free hop).
inline constexpr CDB_UNATENESS_ENUM TDB_UNKNOWN_UNATE = CDB_NON_UNATE;

// The payload of one routing hop: the gid of its routing element, its term
// id (on a root the oterm id, on any other hop the iterm id; -1 for none),
// its unateness (CDB_UNATENESS_ENUM) and two model flags. Two payloads are
// the same hop when their gid and DEM flag are equal.
struct TDB_GID_UNATENESS_PAIR {
    unsigned m_gid = TDB_INVALID_GID;
    int m_re_xterm_id = TDB_ILLEGAL_ID;
    std::uint8_t m_unateness = 0;
    bool m_is_dem_re = false;
    bool m_use_fdi_model = false;

    friend bool operator==(const TDB_GID_UNATENESS_PAIR& a, const TDB_GID_UNATENESS_PAIR& b) {
        return a.m_gid == b.m_gid && a.m_is_dem_re == b.m_is_dem_re;
    }
    // Stored form: "m_gid", "m_re_xterm_id", "m_unateness", "m_is_dem_re", "m_use_fdi_model".
    void operator<<(PDB_BASE_SEGMENT& segment);
    static const PDB_CLASS_THUNK<TDB_GID_UNATENESS_PAIR> s_thunk;
};

class TDB_RE_HOP_MANAGER;

// An observer of the hop store; every body is empty here.
class TDB_RE_HOP_CALLBACK {
  public:
    virtual ~TDB_RE_HOP_CALLBACK() = default;
    // A tree or subtree rooted at `hop` was made.
    virtual void created_re_tree(const TDB_RE_HOP_MANAGER&, int /*hop*/) {}
    // The subtree rooted at `hop` is about to be removed or rebuilt.
    virtual void deleted_re_tree(const TDB_RE_HOP_MANAGER&, int /*hop*/) {}
    // The netlist removed the tree of an oterm that leaves the atom netlist.
    virtual void deleted_oterm(const CDB_ATOM_OTERM*) {}
    // The same for an iterm whose hop was removed.
    virtual void deleted_iterm(const CDB_ATOM_ITERM*) {}
};

class TDB_RE_NETWORK_ATOM_MANAGER;

// The weights with which hop delays are interpolated between two corners
// (0 keeps the source corner's value, 1 the target's); supplied by the
// programs that interpolate. A gid of a free hop is TDB_INVALID_GID.
class TDB_CORNER_DELAY_INTERPOLATION_CALLBACK {
  public:
    virtual ~TDB_CORNER_DELAY_INTERPOLATION_CALLBACK() = default;
    virtual float get_interpolation_factor_for_root_re_hop(unsigned gid) const = 0;
    virtual float get_interpolation_factor_for_re_hop(unsigned parent_gid, unsigned gid) const = 0;
};

// (1 - t) * a + t * b.
inline float interpolate_float(float a, float b, float t) { return (1.0f - t) * a + t * b; }
// Field by field; the unset slew when any field of either slew is unset.
TDB_SLEW interpolate_slew(const TDB_SLEW& a, const TDB_SLEW& b, float t);

// The routing-element hop store of a timing netlist.
//
// One tree per driving atom output term (oterm): the root hop stands for the
// driving atom (its gid is the atom's placement location), the hops below it
// for the device routing elements of the net, in routing order, and the hops
// that carry an iterm id for the atom input terms (iterms) the net reaches.
// Hops are nodes of one forest addressed by int ids; erased ids are reused,
// most recently freed first, so an id is valid only while its hop lives.
//
// Terms bound to hops get dense term ids (TDB_RE_OTERM_ID on roots,
// TDB_RE_ITERM_ID on other hops), handed out from 0 and reused last-in
// first-out, so that the per-corner slew tables (TDB_RE_HOP_DELAYS) are plain
// vectors indexed by them. Invariants:
// - a root carries an oterm id or none, a non-root hop an iterm id or none,
//   and a non-root hop with an iterm id has no children;
// - m_oterm_to_re_hop maps o to h exactly when h is a root whose term id k
//   has m_re_oterm_id_to_oterm[k] == o (the same for iterms and non-roots);
// - an id below its free list's size that is not released names its term in
//   the table; a released id's entry is null.
// The maps and tables hold no ownership of atom terms. The store owns its
// two observers. Term pointers are not persisted: around a write the
// bindings become links (instance name, port type, literal index, hop id),
// and after a read post_process_after_pdb_read rebuilds maps and tables.
//
// Threads: none of its own; a store is used by one thread at a time.
class TDB_RE_HOP_MANAGER : public PDB_OBJECT {
  public:
    using FOREST = KGL::FOREST<int, TDB_GID_UNATENESS_PAIR>;
    using ATOM_MAP = KTL_HASH_LITE<HDB_INSTANCE_NAME*, CDB_ATOM_NODE*>;
    using GID_TO_ITERMS = KTL_HASH_LITE<unsigned, std::vector<const CDB_ATOM_ITERM*>>;
    using HOP_SET = KTL_INT_SET_T<int, std::map<int, unsigned long long>>;

    // The two observer slots, either of which may be empty; each operation
    // calls the first observer, then the second.
    struct ALL_CALLBACKS {
        std::unique_ptr<TDB_RE_HOP_CALLBACK> m_callback_1;
        std::unique_ptr<TDB_RE_HOP_CALLBACK> m_callback_2;

        bool any() const { return m_callback_1 != nullptr || m_callback_2 != nullptr; }
        void created_re_tree(const TDB_RE_HOP_MANAGER& mgr, int hop) const {
            if (m_callback_1) m_callback_1->created_re_tree(mgr, hop);
            if (m_callback_2) m_callback_2->created_re_tree(mgr, hop);
        }
        void deleted_re_tree(const TDB_RE_HOP_MANAGER& mgr, int hop) const {
            if (m_callback_1) m_callback_1->deleted_re_tree(mgr, hop);
            if (m_callback_2) m_callback_2->deleted_re_tree(mgr, hop);
        }
        void deleted_oterm(const CDB_ATOM_OTERM* oterm) const {
            if (m_callback_1) m_callback_1->deleted_oterm(oterm);
            if (m_callback_2) m_callback_2->deleted_oterm(oterm);
        }
        void deleted_iterm(const CDB_ATOM_ITERM* iterm) const {
            if (m_callback_1) m_callback_1->deleted_iterm(iterm);
            if (m_callback_2) m_callback_2->deleted_iterm(iterm);
        }
        // Destroys the first observer, then the second.
        void reset() {
            m_callback_1.reset();
            m_callback_2.reset();
        }
    };

    TDB_RE_HOP_MANAGER() = default;
    // A deep copy of hops, bindings, flags and links, without observers (the
    // owner sets m_netlist).
    TDB_RE_HOP_MANAGER(const TDB_RE_HOP_MANAGER& other);
    TDB_RE_HOP_MANAGER& operator=(const TDB_RE_HOP_MANAGER&) = delete;
    ~TDB_RE_HOP_MANAGER();

    // ------------------------------------------------------------ hops
    const FOREST& get_forest() const { return m_re_hops; }
    // The number of hop ids handed out (free ones included).
    int get_num_hops() const { return m_re_hops.num_node_ids(); }
    bool is_live_hop(int id) const { return id >= 0 && id < get_num_hops() && !m_re_hops.is_free(id); }
    // A new hop: a new last root when fanin_hop is TDB_ILLEGAL_ID, else the
    // new last child of fanin_hop (which must not be a non-root hop with a
    // term id). No observer is told.
    int create_re_hop(unsigned gid, CDB_UNATENESS_ENUM unateness, int fanin_hop);
    // The hop on the way to `id` that leaves the driving block: the ancestor
    // of `id` (or `id` itself) whose parent is its tree's root. A root
    // answers itself.
    int get_blc_output_re_hop_on_path_to(int id) const;

    // ------------------------------------------------------------ term bindings
    // Bind a term to a hop, handing out a fresh term id or moving the
    // term's id from the hop it was bound to.
    void set_oterm_for_re_hop(const CDB_ATOM_OTERM* oterm, int hop);
    void set_re_hop_for_iterm(const CDB_ATOM_ITERM* iterm, int hop);
    // The hop bound to the term, TDB_ILLEGAL_ID when none.
    int get_re_hop_for_iterm(const CDB_ATOM_ITERM* iterm) const;
    int get_re_hop_for_oterm(const CDB_ATOM_OTERM* oterm) const;
    // The oterm whose id a root hop carries; null for a hop with a parent or
    // without a term id.
    const CDB_ATOM_OTERM* get_oterm_for_re_hop(int hop) const;
    // The iterm whose id a non-root hop carries (an input-terminal hop); null otherwise.
    const CDB_ATOM_ITERM* get_iterm_for_re_hop(int hop) const;
    // Removes the hop subtree bound to the iterm without touching any
    // corner; nothing when the iterm has no hop.
    void erase_iterm_re_hop(const CDB_ATOM_ITERM* iterm);
    // Releases the term binding of every hop of the subtree of `hop` that
    // carries a term id (the hops themselves stay).
    void release_subtree_bindings(int hop);

    // ------------------------------------------------------------ queries
    // The gids from the iterm's hop up to its root (the iterm's first); empty
    // when the iterm has no hop.
    void get_intermediate_re_gids(const CDB_ATOM_ITERM* iterm, std::vector<unsigned>& gids) const;
    // The gid of the iterm's hop; TDB_INVALID_GID without one.
    unsigned get_re_gid_from_atom_iterm(const CDB_ATOM_ITERM* iterm) const;
    // The gids of the hops right below the oterm's hop; whether there are any.
    bool get_re_gid_from_atom_oterm(const CDB_ATOM_OTERM* oterm, std::vector<unsigned>& gids) const;
    // A hop for a hyper-register input driven by `oterm`: the parent of the
    // iterm's own hop, else that of the first register, at most ten back
    // along its chain, whose data input from `oterm` has a hop.
    int try_find_representative_leaf_re_hop_for_ff(const CDB_ATOM_OTERM* oterm, const CDB_ATOM_ITERM* iterm) const;
    // The only child of the oterm's hop on a routing element (a gid from
    // 0x80000000 to 0xFFFFFFFE); TDB_ILLEGAL_ID for none or several.
    int get_single_blc_output_re_hop_for_oterm(const CDB_ATOM_OTERM* oterm) const;

    // ------------------------------------------------------------ corner delays
    // Turns the own delays of every hop in `delays` into partial sums (each
    // parent first) and every non-root hop's unateness into its polarity
    // relative to its root.
    void compute_partial_sums(TDB_RE_HOP_DELAYS& delays);
    // Interpolates the subtree's delays and spreads (own delays, weighted by
    // the callback: 0 gives `from`, 1 keeps `to`) into `to`, then rebuilds its
    // partial sums. With `only`, hops outside it keep their records.
    void interpolate_re_tree_delays(const TDB_CORNER* from, TDB_CORNER* to,
                                    const TDB_CORNER_DELAY_INTERPOLATION_CALLBACK& callback, int root,
                                    const HOP_SET* only) const;
    // The same for the subtree's term slews.
    void interpolate_re_tree_slews(const TDB_CORNER* from, TDB_CORNER* to,
                                   const TDB_CORNER_DELAY_INTERPOLATION_CALLBACK& callback, int root,
                                   const HOP_SET* only) const;

    // ------------------------------------------------------------ tree construction
    // Builds the trees of every output terminal of the netlist (blackbox
    // child netlists included) from the routing store.
    void create_all_trees(CDB_ATOM_NETLIST* netlist, const CDB_RE_ROUTING& routing, bool is_pre_route,
                          bool has_dem_res);
    // Builds the tree of one output terminal; with a corner manager every
    // corner's hop delays get slots for the new tree.
    void create_re_tree(const CDB_ATOM_OTERM* oterm, const TDB_RE_NETWORK_ATOM_MANAGER& map,
                        TDB_CORNER_MANAGER* corner_manager);
    int create_children(const CDB_ATOM_OTERM* oterm, int parent, unsigned gid, int routing_node,
                        const TDB_RE_NETWORK_ATOM_MANAGER& map, const GID_TO_ITERMS& gid_to_iterms);
    int create_iterm_re_hop(const CDB_ATOM_ITERM* iterm, int parent, const TDB_RE_NETWORK_ATOM_MANAGER& map);
    void connect_iterm_to_leaf_re_hop(const CDB_ATOM_OTERM* oterm, const TDB_RE_NETWORK_ATOM_MANAGER& map,
                                      const GID_TO_ITERMS& gid_to_iterms,
                                      const std::vector<const CDB_ATOM_ITERM*>& iterms, int parent);
    int create_or_move_iterm_re_hop(const CDB_ATOM_ITERM* iterm, unsigned gid, CDB_UNATENESS_ENUM unateness,
                                    int parent);
    int change_re_hop_parent_for_unplaced_iterm(const CDB_ATOM_ITERM* iterm, int new_parent);
    // Places the fanout iterms the routing walk did not reach (pre-route runs).
    void create_dangling_iterm_associations(const CDB_ATOM_OTERM* oterm, int root,
                                            const TDB_RE_NETWORK_ATOM_MANAGER& map, const GID_TO_ITERMS& gid_to_iterms);

    // ------------------------------------------------------------ whole trees
    // Removes the subtree of `hop`: observers hear of it first, then every
    // corner's hop delays forget it; the iterm bindings of its non-root hops
    // are released (a root's oterm binding is the caller's).
    void delete_re_subtree(int hop, TDB_CORNER_MANAGER* corners);
    // Removes the oterm's tree and its binding (with the oterm id); nothing
    // when the oterm has no tree.
    void delete_re_tree(const CDB_ATOM_OTERM* oterm, TDB_CORNER_MANAGER* corners);
    // Brings the oterm's tree up to date with its tree in `fresh`: matched
    // hops keep their ids and delays, only differing subtrees are deleted or
    // copied. True when the trees were already equal.
    bool update_re_tree(const CDB_ATOM_OTERM* oterm, const TDB_RE_HOP_MANAGER& fresh, TDB_CORNER_MANAGER* corners);
    // One comparison step of update_re_tree: the delete pass, then the add pass.
    bool traverse_changed_re_tree(int old_re_hop_id, const TDB_RE_HOP_MANAGER& new_re_hops, int new_re_hop_id,
                                  TDB_CORNER_MANAGER* corners, bool add_pass);
    // Copies the oterm's tree of `source` and binds the oterm to the copy.
    void duplicate_re_tree(const TDB_RE_HOP_MANAGER& source, const CDB_ATOM_OTERM* oterm, TDB_CORNER_MANAGER* corners);
    // Copies a subtree of `source` under `parent` (TDB_ILLEGAL_ID: a new
    // root), gives it corner delays and tells the observers; the new hop.
    int duplicate_re_subtree(int parent, int source_hop, const TDB_RE_HOP_MANAGER& source, TDB_CORNER_MANAGER* corners);
    // The copy alone: gids and unateness; an input-terminal hop is made (or
    // the terminal's hop moved) without its children.
    int duplicate_re_subtree_recursive(int parent, int source_hop, const TDB_RE_HOP_MANAGER& source);
    // Copies the path from the oterm to the iterm of `source` as a new tree,
    // with childless stubs for the path hops' other routing-element children.
    void extract_oterm_iterm_path(const TDB_RE_HOP_MANAGER& source, const CDB_ATOM_OTERM* oterm,
                                  const CDB_ATOM_ITERM* iterm);
    // Copies the selected trees (root hop ids of the source) under new ids:
    // hops into `hops`, iterm ids into `iterm_ids`, oterm ids into `oterm_ids`.
    void merge(const TDB_RE_HOP_MANAGER& src, const KTL_INT_SET_T<int, std::map<int, unsigned long long>>& selected,
               TDB_ID_MAPPER& hops, TDB_ID_MAPPER& iterm_ids, TDB_ID_MAPPER& oterm_ids);

    // ------------------------------------------------------------ store upkeep
    // Empties forest, maps, tables, free lists and observers; clears
    // m_disable_crpr and m_fdi_model_requested (the run flags, the counter
    // and the links stay).
    void clear();
    void shrink_to_fit();
    void incr_reserve(double growth);
    // "RE hop topology", "RE hop iterms", "RE hop oterms" (each when not empty).
    void get_memory_usage(TDB_MEMORY& report) const;
    // The debug dump: counts, then every tree in pre-order.
    void dump_all_re_hops(const FIO_PATH& path) const;
    // The "re_hops" element of the netlist dump (tdb_encapsulated_netlist.cpp):
    // every hop in pre-order with its own share of the delays when `delays`
    // holds them. The file form writes the XML declaration first; a file
    // that cannot be opened gets only the debug line "Open failed: %s".
    void dump(std::ostream& os, const TDB_RE_HOP_DELAYS* delays, int options) const;
    void dump(FIO_PATH* path, const TDB_RE_HOP_DELAYS* delays, int options) const;
    // Orders the roots and every child list by routing-element name (a root
    // with children by its first child's); hop ids do not change.
    void sort_siblings_by_re_name();

    // ------------------------------------------------------------ persistence
    void init_tdb_cdb_links();
    void clear_tdb_cdb_links();
    void copy_tdb_cdb_links(const TDB_RE_HOP_MANAGER& other);
    void post_process_after_pdb_read(const ATOM_MAP& atoms, const CDB_RE_ROUTING& routing);
    // Stored form: "m_netlist" (reference), "m_re_hops" (the forest),
    // "m_re_oterm_id_free_list", "m_re_iterm_id_free_list", the five flags,
    // "m_cdb_re_routing_counter", "m_pdb_iterm_links", "m_pdb_oterm_links".
    void operator<<(PDB_BASE_SEGMENT& segment);
    static const PDB_CLASS_THUNK<TDB_RE_HOP_MANAGER> s_thunk;

    // The owning netlist (set by the netlist right after creating the store).
    TDB_NETLIST* m_netlist = nullptr;
    FOREST m_re_hops;
    KTL_HASH_LITE<const CDB_ATOM_OTERM*, int> m_oterm_to_re_hop;
    KTL_HASH_LITE<const CDB_ATOM_ITERM*, int> m_iterm_to_re_hop;
    std::vector<const CDB_ATOM_OTERM*> m_re_oterm_id_to_oterm;
    std::vector<const CDB_ATOM_ITERM*> m_re_iterm_id_to_iterm;
    TDB_FREE_LIST<int> m_re_oterm_id_free_list;
    TDB_FREE_LIST<int> m_re_iterm_id_free_list;
    // With it on the netlist's get_re_hop_for_crpr answers TDB_ILLEGAL_ID.
    bool m_disable_crpr = false;
    // Set by the tree builder: the run builds before routing exists and also
    // places the iterms the routing does not reach.
    bool m_is_pre_route = false;
    // Set by the tree builder: the design has DEM routing elements.
    bool m_has_dem_res = false;
    bool m_fdi_model_requested = false;
    // The corners keep delays only for hops that have them.
    bool m_re_delays_are_sparse = false;
    // The routing store's modification counter the trees correspond to.
    std::uint32_t m_cdb_re_routing_counter = 0;
    std::vector<TDB_CDB_LINK_TO_ITERM> m_pdb_iterm_links;
    std::vector<TDB_CDB_LINK_TO_OTERM> m_pdb_oterm_links;
    ALL_CALLBACKS m_callbacks;

  private:
    // The checks of a store just read: links in range, term ids below their
    // free lists' sizes. A damaged store ends the read.
    void check_after_pdb_read() const;
};
